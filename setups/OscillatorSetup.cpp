/*
 * Builds the netlist text and stored form of a one-tone oscillator analysis, and supplies the
 * noise lines, sweep lines and initial-guess test that the N-tone setup uses as well. The shared
 * functions take the setup as a base-class reference and ask it for its outputs, sweeps and
 * options, so they need nothing from a particular kind. The netlist is put together in a fixed
 * order: statement, tone, noise, sweeps, then the base class's text.
 */
#include "setups/OscillatorSetup.h"

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/values/Value.h"
#include "setups/MultiToneText.h"
#include "setups/OrvelSetupUIItem.h"
#include "setups/OrvelSimAnalysisOptions.h"

namespace {

const wchar_t* const kData = L"OscillatorData";
const wchar_t* const kHarmonicsText = L"HarmonicsText";

}  // namespace

bool OptionsAskForFrequencySweepGuess(COrvelSimSetup& setup)
{
    if (setup.GetOptionName().IsEmpty() || !setup.GetDataBlockMgr())
        return false;
    // The cast gives null when no block has that name or when the block found is of another kind;
    // either way the answer is false.
    auto* options = dynamic_cast<COrvelSimAnalysisOptions*>(setup.GetDataBlockMgr()->FindBlock(setup.GetOptionName()));
    const CAnalysisOptions::OptionValue* guess = options ? options->FindOverride(AString(L"osc_initial_guess")) : nullptr;
    return guess && guess->GetValueText() == AString(L"freq_sweep");
}

AString OscillatorNoiseLines(COrvelSimSetup& setup, bool noise, int harmonicNumber)
{
    if (!noise)
        return AString();
    AString lines = AString::Format(L"+ HARMONIC_NUMBER=%d \n", harmonicNumber);
    AString outputs;
    setup.GetNoiseOutputList(outputs);
    // A setup without outputs gets no NOISE_OUTPUT line at all, rather than one with empty
    // brackets.
    if (!outputs.IsEmpty())
        lines += L"+ NOISE_OUTPUT=[" + outputs + L"] \n";
    return lines;
}

AString OscillatorSweepLines(COrvelSimSetup& setup)
{
    AString noiseFrequency;
    AString others;
    std::vector<SweepDefinition*> sweeps;
    setup.GetSweepDefinitions(sweeps);
    for (SweepDefinition* definition : sweeps) {
        AString name = definition->GetVariableName();
        const bool isNoiseFrequency = name.EqualsNoCase(AString(val::kIntrinsicFNoi));
        // The netlist name differs from the variable's own: "$len" is written as "_$len". Only
        // this local copy changes.
        if (name.StartsWith(AString(L"$")))
            name.insert(0, L"_");
        std::vector<SweepRange> ranges;
        definition->GetSweepDataInStruct(ranges);
        // Skipping here, before "+ SWEEP" is added, keeps that heading from standing alone when no
        // sweep has data.
        if (ranges.empty())
            continue;
        AString line;
        // A lone range that is not a single point is written in range form. A lone single point,
        // or two or more ranges of any type, goes out as a list of points.
        if (ranges.size() == 1 && ranges[0].type != SweepRange::kSingle) {
            // No line break is added in this branch, so the range text has to bring its own; the
            // point list below gets one here.
            line = (isNoiseFrequency ? AString(L"+ ") : L"+ " + name + L" ") +
                   setup.GetRangeSweepText(*definition, ranges[0]);
        } else {
            AString points;
            if (!setup.GetPointListText(*definition, name, points))
                continue;
            line = (isNoiseFrequency ? AString(L"+") : L"+ " + name) + points + L"\n";
        }
        // The noise frequency goes in front of every line collected so far.
        if (isNoiseFrequency) {
            // With sweeps over "$len", "FNoi" and "W" in that order, the result is the noise line,
            // "+ SWEEP", the "_$len" line and the "W" line. Several noise-frequency sweeps come
            // out in reverse order, since each goes in front of the last.
            noiseFrequency = line + noiseFrequency;
            continue;
        }
        if (others.IsEmpty())
            others = L"+ SWEEP\n";
        others += line;
    }
    return noiseFrequency + others;
}

COscillatorSetup::COscillatorSetup(COrvelSimDesign* design, bool)
    : COrvelSimSetup(design, design ? design->GetSetupMgr() : nullptr)
{
    SetIconId(kIconId);
    SetType(kType);
}

MUndoableObject* COscillatorSetup::Clone()
{
    return CloneKind(this);
}

void COscillatorSetup::Assign(MUndoableObject* source)
{
    auto* other = AssignKindBase<COscillatorSetup>(source);
    if (!other)
        return;
    m_tone = other->m_tone;
    m_maxHarmonic = other->m_maxHarmonic;
    m_harmonicNumber = other->m_harmonicNumber;
    m_noise = other->m_noise;
    m_harmonicsText = other->m_harmonicsText;
    m_noiseFilterTexts = other->m_noiseFilterTexts;
}

void COscillatorSetup::GetStatementTexts(std::vector<StatementText>& texts) const
{
    AddToneStatementTexts(texts, {m_tone});
}

void COscillatorSetup::GetNetlistText(AString& text)
{
    // The single harmonic is a plain number on the keyword line, ".OSC MAXK=7 " with the default,
    // where the N-tone setup writes a bracketed list on a line of its own.
    text += GetNetlistKeyword() + AString::Format(L" MAXK=%d \n", m_maxHarmonic);
    text += L"+ TONES=" + ToneNetlistText(m_tone) + L"\n";
    text += OscillatorNoiseLines(*this, m_noise, m_harmonicNumber);
    GetSweepLines(text);
    COrvelSimSetup::GetNetlistText(text);
}

int AppendOscillatorIntrinsics(std::vector<Variable*>& variables)
{
    variables.push_back(Value::GetIntrinsicVariable(AString(val::kIntrinsicFNoi)));
    variables.push_back(Value::GetIntrinsicVariable(AString(val::kIntrinsicTemp)));
    // The size counts what the caller had put in before: a vector of three entries returns 5.
    return static_cast<int>(variables.size());
}

bool COscillatorSetup::Write(io::CBlock& block)
{
    io::CBlock own = BeginKindBlock();
    io::CBlock_func data{AString(kData)};
    // The order is highest harmonic, tone, noise, noise harmonic, and ReadFromBlock must ask for
    // them in the same order.
    data << io::CBlock_value(m_maxHarmonic) << io::CBlock_value(m_tone) << io::CBlock_value(m_noise)
         << io::CBlock_value(m_harmonicNumber);
    own << data;
    own << io::CBlock_named_value(AString(kHarmonicsText), io::CBlock_value(m_harmonicsText));
    return EndKindBlock(own, block);
}

io::ReadError COscillatorSetup::ReadFromBlock(const io::CBlock& block)
{
    ReadBaseItemsAndName(block);

    const io::CBlock_func* data = FindFunctionItem(block, AString(kData));
    if (!data)
        return io::kReadPartDropped;
    // If the tone argument does not read, the highest harmonic has already been taken, while the
    // tone, the noise switch and the noise harmonic keep their values.
    ArgumentReader read(*data);
    read(m_maxHarmonic);
    read(m_tone);
    read(m_noise);
    read(m_harmonicNumber);

    if (const io::CBlock_named_value* text = block.FindValue(AString(kHarmonicsText)))
        text->Value().Query(m_harmonicsText);
    // An item that merely ends early passes: with two arguments stored, the noise fields keep
    // their values and the read succeeds. An item with no arguments fails.
    if (!read.AllRead())
        return io::kReadPartDropped;
    ReadSweepDefinitions(block);
    return io::kReadOK;
}

IItem* COscillatorSetup::CreateTreeItem(CCSCircuitItem* instance)
{
    return new COrvelSimSetupItem(instance, this);
}

void COscillatorSetup::GetValueTexts(std::vector<ValueText>& texts) const
{
    texts.push_back({L"tone", {m_tone}, Units::kFrequency});
    texts.push_back(CountField(L"highest harmonic", CountText(m_maxHarmonic), 1));
    texts.push_back({L"noise harmonic", CountText(m_harmonicNumber), Units::kNoUnit, FieldKind::kCount});
}
