// The module's host-side setup of one analysis: the face through which the host's solution
// and run frameworks see a setup of a circuit design. It keeps the setup's default solution
// (remembered in the solution file by its id), the named output variables stored with the
// setup in the project file, the output-quantity catalogue and two text caches per setup
// version, prepares the solution variations of a run and hands a ready netlist to the engine
// manager. The analysis-dependent questions have neutral answers here; the product's setup
// answers them from the setup's data block.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/QuantityCatalog.h"
#include "soldata/OrvelSolutionData.h"
#include "platform/host/core/AString.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/solution/HierarchySolutionManager.h"
#include "platform/host/solution/SimulationSetup.h"
#include "platform/host/values/VariableValues.h"

class EngineManager;
class IOrvelDesign;
class ISolutionDefinition;
class OrvelBaseSolution;
class OrvelDesignDataExtractor;
class OrvelSolutionMgr;

class OrvelBaseSimulationSetup : public HierarchySimulationSetup {
public:
    using TextCache = std::map<AString, AString>;
    using CannedOutputs = std::map<AString, CannedOutputVarDef>;

    // A new setup of a name, and a stored one recreated with the host's two numbers (its id
    // and version). Neither makes a solution.
    OrvelBaseSimulationSetup(BaseSolutionManager* manager, const AString& name);
    OrvelBaseSimulationSetup(BaseSolutionManager* manager, long a, long b);
    ~OrvelBaseSimulationSetup() override;

    // The default solution (null before one is made or found; the setup owns it through its
    // solution table). The solution's destructor makes the setup forget it.
    OrvelBaseSolution* GetSolution() const { return m_solution; }
    void ForgetSolution();
    IOrvelDesign* GetDesign() const { return m_design; }
    // The solution manager as the product's, or null.
    OrvelSolutionMgr* GetSolutionManager() const;
    OrvelDesignDataExtractor* GetDesignDataExtractor() const { return m_extractor.get(); }
    // The handle a solution keeps of its setup (null once the setup is gone).
    const std::shared_ptr<OrvelBaseSimulationSetup*>& GetSelfHandle() const { return m_self; }

    // Solutions made by the host's creation hooks; each becomes the default solution.
    BaseSolution* CreateSolution(long a, long b) override;
    // The host's AddSolution; the default solution becomes the host base's default too.
    bool AddSolution(BaseSolution* solution, BrevixCommand* command) override;
    void CreateDefaultSolution(const AString& name) override;

    // Prepares the run for the instance's current design variation: every solution's
    // variation of the key at the solution's version unloads its data, or is made. Then the
    // run goes to the run framework (the list is the host's and is not passed on). Without an
    // instance: an assertion and 5003.
    int StartSingleSimulation(IDesignInstance* instance, long a, long b, const std::vector<long>* list) override;
    // The preparation alone, for a design-variation key.
    void PrepareRunVariations(const AString& key);

    // A ready netlist run for an instance (the three values are the run framework's and are
    // not used). An empty netlist: status 1, no run. Otherwise the default solution's
    // variation of the instance's key is prepared and the netlist, with the setup's
    // statements, goes to the engine manager of the instance's design for that variation.
    // The non-blocking form answers 0 once the run is queued, and the failed status (9)
    // when no run could be made; the blocking form sets the run's final status and answers
    // the default solution.
    int SimulateWithNetlist(IDesignInstance* instance, const AString& netlist) override;
    ISolution* SimulateWithNetlist(IDesignInstance* instance, int& status, const AString& netlist);

    // The definition block: the host's items and "DefaultSol", the default solution's id
    // (the invalid id without one).
    io::ReadError ReadDefinitionBlock(const io::CBlock& block) override;
    bool WriteDefinitionBlock(io::CBlock& block) override;
    using HierarchySimulationSetup::WriteDefinitionBlock;
    // The setup's part of the project file: the "CannedOutputVar" block of named output
    // variables, then the host's part.
    io::ReadError DesignFileRead(const io::CBlock& block) override;
    bool DesignFileWrite(io::CBlock& block) override;

    // The same sweep definitions, in order, for a setup of the module; the host's test for others.
    bool IsEqual(const ISimulationSetup* other) const override;
    // The intrinsic variable of a report domain (time, spectrum, the load-pull pair, the
    // budget index, the index), then the host's; answers the list's length.
    int GetVariables(std::vector<Variable*>& variables, int a, int domain) override;
    // No solution answers a definition here.
    virtual ISolution* FindSolutionForDefinition(const ISolutionDefinition* definition, long& result);
    // Appends the default solution (null without one); answers the list's length.
    unsigned AppendDefaultSolution(std::vector<ISolution*>& solutions) const;
    virtual int GetIntrinsicVariables(std::vector<Variable*>& variables);

    // The product's questions about the analysis, with neutral answers.
    virtual void InsertIntoNetlist(AString& netlist);
    virtual int GetAnalysisKind();
    // 0 the outputs to print, 1 the noise outputs, 2 custom noise outputs, 3 device noise outputs.
    virtual AString GetOutputFilterText(int filter);
    virtual AString GetHarmonicsText();
    virtual bool IsGroupDelayEnabled();
    virtual bool IsNoiseEnabled();
    virtual bool HasInputNoiseProbe();
    virtual bool UsesFrequencySweepInitialGuess();
    virtual bool IsLoadPullEnabled();
    virtual void GetMaxHarmonics(std::vector<int>& harmonics);
    virtual void GetSidebandList(std::vector<AString>& sidebands);
    virtual void GetInputProbeNames(AString& name, AString& netlistName, bool& namesPort);
    virtual void GetOutputProbeNames(AString& name, AString& netlistName);

    // The text shown by the instance's "Browse Netlist" for this setup: an empty text
    // becomes the instance's netlist for the setup with the setup's statements before the
    // last ".end". A non-empty text, or no instance: nothing done. Answers the text's length.
    int BuildSetupNetlistText(IDesignInstance* instance, AString& text);
    // The netlist file of the default solution's variation of (key, version); an empty
    // name when there is no such variation.
    LongFileName GetNetlistFileName(const AString& variationKey, long version) const;

    // The named output variables read from the project file.
    const CannedOutputs& GetCannedOutputs() const { return m_canned; }
    // The named output variables of the current version's catalogue (what the project file
    // gets), building the catalogue when missing as GetQuantitySet does; an empty map when
    // it cannot be built.
    virtual const CannedOutputs& GetCatalogOutputVariables();

    // Two text caches of the report side, per setup version: the entry of the current
    // version, made empty when missing.
    TextCache& GetVariationKeyCache() { return m_firstCache[GetVersionID()]; }
    TextCache& GetSecondVariationKeyCache() { return m_secondCache[GetVersionID()]; }

    // The names the run prints, collected into ascending sets. The selections they come
    // from belong to the output catalogue, which this build does not hold yet: every set
    // stays empty and the all-voltages flag clear.
    virtual void CollectVoltagePrintNames(std::set<AString>& names, bool& allVoltages, bool flag);
    virtual void CollectCurrentPrintNames(std::set<AString>& names, bool flag);
    virtual void CollectNamedOutputPrintNames(std::set<AString>& names, bool flag);
    virtual void CollectNoiseOutputNames(std::set<AString>& names, bool flag);

    // The output-quantity catalogue of the current setup version, built by a walk over the
    // design hierarchy in a build mode (0 voltages, 1 currents, 2 both with ports, 3 - 5 the
    // same for probes only, 6 currents with device properties, 7 everything, 8 nothing; the
    // top-level flag keeps the walk out of sub-designs). It replaces the version's
    // catalogue; false, the catalogue unchanged, when the design has no circuit or no
    // instance to walk. Catalogues of other versions are dropped: nothing asks for them.
    virtual bool BuildQuantityCatalog(int mode, bool topLevelOnly);
    // A set of the current version's catalogue (kinds in QuantityCatalog.h), building the
    // catalogue when missing (mode 7 for DC and transient analyses, 2 otherwise, all
    // levels); an empty set when it cannot be built.
    virtual const QuantitySet& GetQuantitySet(int kind);
    // Whether the current version's catalogue found current probes (false without one).
    bool HasCurrentProbes() const;
    // The current version's catalogue, or null (nothing is built).
    const QuantityCatalog* FindCatalog() const;
    // The build mode of the current version's catalogue, -1 without one.
    int GetCatalogType() const;
    // Drops the catalogue of the current version (the design changed): the next use builds
    // it again.
    void RemoveCatalog();
    int GetCatalogRemovalCount() const { return m_catalogRemovals; }
    size_t GetCatalogCount() const { return m_catalogs.size(); }

    // The walk over the design hierarchy that fills a catalogue's collections: the top
    // level (no instance) is the design's circuit in its first instance; a sub-design
    // instance is walked as a level of its parent. False without circuit or instance. The
    // named output variables read from the project file are dropped by every walk.
    bool CollectProbeQuantities(ProbeQuantities& found, IDesignInstance* instance, int mode, bool topLevelOnly);

protected:
    // Stores the default solution (also as the host base's).
    void SetSolution(OrvelBaseSolution* solution);
    // The engine manager of the instance's design (through its factory), or null.
    virtual EngineManager* EngineManagerOf(IDesignInstance* instance);

    // The default solution's variation of the instance's key unloads its data, or is made;
    // answers that variation's key.
    SolutionVariationKey PrepareDefaultVariation(IDesignInstance* instance);

private:
    // The current version's catalogue, built when missing in the mode the analysis reports
    // with (7 for DC and transient analyses, 2 otherwise); null when it cannot be built.
    const QuantityCatalog* EnsureCatalog();
    // What the catalogue takes from the setup's answers and the design's ports.
    CatalogRequest MakeCatalogRequest(int mode);

    // What the setup's solutions hold of it: cleared when the setup goes, so that a
    // solution that outlives it (kept by an undo record) does not call back.
    std::shared_ptr<OrvelBaseSimulationSetup*> m_self;
    OrvelBaseSolution* m_solution = nullptr;
    IOrvelDesign* m_design = nullptr;
    std::unique_ptr<OrvelDesignDataExtractor> m_extractor;
    std::map<long, TextCache> m_firstCache;
    std::map<long, TextCache> m_secondCache;
    CannedOutputs m_canned;
    std::map<long, std::unique_ptr<QuantityCatalog>> m_catalogs;
    const QuantitySet m_emptyNames;
    const CannedOutputs m_emptyOutputs;
    int m_catalogRemovals = 0;
};
