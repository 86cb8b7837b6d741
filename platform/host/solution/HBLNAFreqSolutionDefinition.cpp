/*
 * Builds and compares the definition block, whose "Data" item takes one of two forms. Each setter
 * clears the whole block first, so the last one called decides the form.
 */
#include "platform/host/solution/HBLNAFreqSolutionDefinition.h"

CHBLNAFreqSolutionDefinition::CHBLNAFreqSolutionDefinition(bool groupDelay, double perturbation, bool noise)
{
    SetData(groupDelay, perturbation, noise);
}

void CHBLNAFreqSolutionDefinition::SetData(bool groupDelay, double perturbation, bool noise)
{
    // The block holds nothing but the "Data" item here.
    m_block.Clear();
    io::CBlock_func data{AString(L"Data")};
    data << io::CBlock_value(groupDelay) << io::CBlock_value(perturbation) << io::CBlock_value(noise);
    m_block << data;
}

void CHBLNAFreqSolutionDefinition::SetHarmonicBalanceData(int maxHarmonic, const AString& options,
                                                          const std::vector<AString>& tones)
{
    m_block.Clear();
    io::CBlock_func data{AString(L"Data")};
    // Values are told apart by position: with two tones the item holds four values, the tones
    // being the third and fourth.
    data << io::CBlock_value(maxHarmonic) << io::CBlock_value(options);
    for (const AString& tone : tones)
        data << io::CBlock_value(tone);
    m_block << data;
}

bool CHBLNAFreqSolutionDefinition::IsSameDefinition(const ISolutionDefinition& other) const
{
    // The cast is unchecked and relies on the base comparison, which runs first, to turn away
    // other types.
    return FrequencySolutionDefinition::IsSameDefinition(other) &&
           static_cast<const CHBLNAFreqSolutionDefinition&>(other).m_block == m_block;
}

std::vector<SweepDefinition*> CHBLNAFreqSolutionDefinition::GetSweepDefinitions() const
{
    std::vector<SweepDefinition*> sweeps;
    // The pointers stay owned by the definition and its copies.
    for (const auto& sweep : m_sweeps) sweeps.push_back(sweep.get());
    return sweeps;
}
