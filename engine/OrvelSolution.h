// The solution a host-side setup makes: its default solution and one per entry of the alter
// block the analysis names, which carries the entry's name (kept as "AlterName" in the
// solution's definition block).
#pragma once

#include "engine/OrvelBaseSolution.h"

class CHBLNAFreqSolutionDefinition;

class OrvelSolution : public OrvelBaseSolution {
public:
    // A null setup is reported.
    OrvelSolution(OrvelBaseSimulationSetup* setup, long id, long versionID);
    OrvelSolution(OrvelBaseSimulationSetup* setup, const AString& name);
    ~OrvelSolution() override;

    const AString& GetAlterationName() const { return m_alterationName; }
    void SetAlterationName(const AString& name) { m_alterationName = name; }

    // 0 when the setup's analysis matches the definition's data, else 2.
    int MatchesDefinition(const CHBLNAFreqSolutionDefinition* definition) const;

    // The host's definition block and "AlterName"; a read that fails in the host's part
    // answers its error.
    io::ReadError ReadDefinitionBlock(const io::CBlock& block) override;
    bool WriteDefinitionBlock(io::CBlock& block) const override;

    // The default solution's analysis name; an alter solution's adds "_" and its entry's name.
    AString GetAnalysisName() const override;
    // A run is needed unless the setup's analysis is disabled: results already there do not
    // say whether the design changed since.
    bool NeedsToSimulate(const AString& key, long versionID) const override;
    // The solved variations the design lists (variations with swept design variables
    // expanded), then those of the table.
    void GetAvailableVariations(std::list<AString>& keys, long versionID) const override;
    using OrvelBaseSolution::GetAvailableVariations;

private:
    AString m_alterationName;
};
