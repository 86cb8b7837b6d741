// Stand-in for the host's frequency solution definition of a harmonic-balance or linear
// network analysis: its definition block with the "Data" item (group delay, perturbation, noise).
#pragma once

#include <vector>

#include "platform/host/core/Block.h"
#include "platform/host/solution/Definitions.h"

class CHBLNAFreqSolutionDefinition : public FrequencySolutionDefinition {
public:
    CHBLNAFreqSolutionDefinition() : CHBLNAFreqSolutionDefinition(false, 0.1, false) {}
    CHBLNAFreqSolutionDefinition(bool groupDelay, double perturbation, bool noise);
    // A definition whose block came from elsewhere (a stored definition).
    explicit CHBLNAFreqSolutionDefinition(io::CBlock block) : m_block(std::move(block)) {}

    CHBLNAFreqSolutionDefinition* Clone() const override { return new CHBLNAFreqSolutionDefinition(*this); }
    AString GetDefinitionTypeName() const override { return AString(L"HBLNAFrequency"); }
    // The frequency definition's content and the same definition block.
    bool IsSameDefinition(const ISolutionDefinition& other) const override;

    // The definition block; its "Data" function item holds group delay (bool),
    // perturbation (real, percent) and noise (bool).
    const io::CBlock& GetDefinitionBlock() const { return m_block; }
    // Replaces the "Data" item by one with the given values.
    void SetData(bool groupDelay, double perturbation, bool noise);
    // Replaces the "Data" item by the harmonic-balance form: the highest harmonic of every
    // tone (integer), an options text and the tones (strings).
    void SetHarmonicBalanceData(int maxHarmonic, const AString& options, const std::vector<AString>& tones);

private:
    io::CBlock m_block{AString(L"Definition")};
};
