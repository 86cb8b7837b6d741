// The host-side setup of one analysis of a design as the host's solution and run frameworks
// see it: it answers their questions about the analysis from the design's analysis setup of
// the same name (its data block, found, not kept), makes the setup's solutions, keeps one
// extra solution per entry of the alter block the analysis names, and produces the netlist
// text of a run.
#pragma once

#include "engine/OrvelBaseSimulationSetup.h"

class BrevixCommand;
class COrvelSimSetup;
class DesignInstanceBase;
class SolutionVariationKey;

class OrvelSimulationSetup : public OrvelBaseSimulationSetup {
public:
    // A stored setup recreated by the host (its id and version); no solution is made.
    OrvelSimulationSetup(BaseSolutionManager* manager, long id, long versionID);
    // A new setup of a name with its default solution, registered in its table.
    OrvelSimulationSetup(BaseSolutionManager* manager, const AString& name);
    ~OrvelSimulationSetup() override;
    OrvelSimulationSetup(const OrvelSimulationSetup&) = delete;
    OrvelSimulationSetup& operator=(const OrvelSimulationSetup&) = delete;

    // Solutions of the product's kind; each becomes the default solution.
    BaseSolution* CreateSolution(long id, long versionID) override;
    void CreateDefaultSolution(const AString& name) override;

    // Forwarded to the data block, with neutral answers without one.
    int GetIntrinsicVariables(std::vector<Variable*>& variables) override;
    AString GetSimSetupTypeName() const override;
    void InsertIntoNetlist(AString& netlist) override;
    int GetAnalysisKind() override;
    AString GetOutputFilterText(int filter) override;
    AString GetHarmonicsText() override;
    bool IsGroupDelayEnabled() override;
    bool IsNoiseEnabled() override;
    bool HasInputNoiseProbe() override;
    bool UsesFrequencySweepInitialGuess() override;
    bool IsLoadPullEnabled() override;
    void GetMaxHarmonics(std::vector<int>& harmonics) override;
    void GetSidebandList(std::vector<AString>& sidebands) override;
    void GetInputProbeNames(AString& name, AString& netlistName, bool& namesPort) override;
    void GetOutputProbeNames(AString& name, AString& netlistName) override;
    // The data block's sweep definitions (none without one).
    std::vector<const SweepDefinition*> GetSweepDefinitions() const override;
    // For a harmonic-balance or linear network frequency definition: the first solution, in
    // id order, whose MatchesDefinition answers 0 (`result` holds the last answer). Null,
    // `result` untouched, for other definitions.
    ISolution* FindSolutionForDefinition(const ISolutionDefinition* definition, long& result) override;

    // The design's analysis setup of this setup's name (ignoring case), or null.
    COrvelSimSetup* GetSimSetup() const;
    // Whether the data block's data match the definition; false without a data block.
    bool MatchesDefinitionData(const ISolutionDefinition* definition) const;
    // The run's netlist: an empty netlist of a product instance becomes the instance's
    // netlist for the key (variation values used when `experimentKind` is not 0) with the
    // setup's statements before its last ".end"; a netlist passed in filled stays as it is.
    // Answers its length.
    int BuildRunNetlist(IDesignInstance* instance, AString& netlist, int experimentKind,
                        const SolutionVariationKey& key);
    // The alter solutions follow the alter block the data block names: one solution named
    // "<setup>_<entry>" per entry, the others deleted (the default solution stays). With a
    // command the changes are undoable.
    void UpdateAlterSolutions(BrevixCommand* command);

    // The analysis setup it belongs to was renamed: it follows the new name, and so do its
    // alter solutions' names.
    void SolutionWasRenamed(const AString& oldName, const AString& newName);

    // The run of a ready netlist of this setup for a design instance, returning once it has
    // ended: an empty netlist text answers status 1 and runs nothing; otherwise the default
    // solution's variation is prepared and the engine manager of the instance's design
    // factory runs it (`first` and `second` are the host's numbers, `options` its run
    // options). Status 0 for a run that succeeded, else 2; without an engine manager an
    // error naming the setup and the instance is posted. True for status 0.
    virtual bool RunForInstance(DesignInstanceBase* instance, int& status, const AString& netlist, long first,
                                long second, const AString& options);

    // The solution of a name: the default one goes by the setup's name (ignoring case).
    // `create` is the host's flag for making a missing solution; none is made here.
    virtual OrvelBaseSolution* GetISolution(const AString& name, bool create);
};
