// Stand-in for the host's frequency solution definition of a harmonic-balance or linear
// network analysis: its definition block with the "Data" item (group delay, perturbation, noise).
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/host/core/Block.h"
#include "platform/host/values/Sweep.h"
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

    // What a setup made for the definition takes: its name, the keyword of its analysis
    // ("LNA" or "HB"), its sweep definitions (shared by copies of the definition) and the
    // design variables it needs (name, value in the variables' base unit).
    const AString& GetName() const { return m_name; }
    void SetName(const AString& name) { m_name = name; }
    const AString& GetAnalysisKeyword() const { return m_keyword; }
    void SetAnalysisKeyword(const AString& keyword) { m_keyword = keyword; }
    void AddSweepDefinition(const SweepDefinition& sweep) { m_sweeps.push_back(std::make_shared<SweepDefinition>(sweep)); }
    std::vector<SweepDefinition*> GetSweepDefinitions() const;
    void AddDesignVariable(const AString& name, double value) { m_variables.emplace_back(name, value); }
    const std::vector<std::pair<AString, double>>& GetDesignVariables() const { return m_variables; }

private:
    io::CBlock m_block{AString(L"Definition")};
    AString m_name{L"Setup"};
    AString m_keyword{L"LNA"};
    std::vector<std::shared_ptr<SweepDefinition>> m_sweeps;
    std::vector<std::pair<AString, double>> m_variables;
};
