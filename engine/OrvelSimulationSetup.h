// The host-side setup of one analysis of a design: registered with the design's solution
// manager under a numeric id that stays with the design's analysis setup across save and
// reopen, and named like that setup.
#pragma once

#include <memory>
#include <set>

#include "platform/host/core/AString.h"
#include "platform/host/design/Factory.h"

class BrevixCommand;
class COrvelSimDesignInstance;
class COrvelSimSetup;
class DesignInstanceBase;
class OrvelBaseSolution;
class OrvelSolutionMgr;

class OrvelSimulationSetup : public BaseSimulationSetup {
public:
    // (solution manager, the analysis setup's name, flag); registered by the caller
    // through the manager's AddSimulation, which gives it its id. Makes its default solution.
    OrvelSimulationSetup(OrvelSolutionMgr* manager, const AString& name, bool flag);
    ~OrvelSimulationSetup() override;
    OrvelSimulationSetup(const OrvelSimulationSetup&) = delete;
    OrvelSimulationSetup& operator=(const OrvelSimulationSetup&) = delete;

    long GetID() const { return m_id; }
    void SetID(long id) { m_id = id; }
    const AString& GetName() const { return m_name; }
    void SetName(const AString& name) { m_name = name; }
    OrvelSolutionMgr* GetSolutionMgr() const { return m_manager; }

    // The analysis setup it belongs to was renamed: it follows the new name.
    void SolutionWasRenamed(const AString& oldName, const AString& newName);
    // Makes the extra solutions of the analysis' alterations. Designs hold no alter
    // blocks yet, so there are none; counted for the callers' tests.
    void UpdateAlterSolutions(BrevixCommand* command);
    int GetAlterUpdateCount() const { return m_alterUpdates; }

    // The names the run prints, collected into ascending sets. The selections they come
    // from belong to the output catalogue, which this build does not hold yet: every set
    // stays empty and the all-voltages flag clear.
    virtual void CollectVoltagePrintNames(std::set<AString>& names, bool& allVoltages, bool flag);
    virtual void CollectCurrentPrintNames(std::set<AString>& names, bool flag);
    virtual void CollectNamedOutputPrintNames(std::set<AString>& names, bool flag);
    virtual void CollectNoiseOutputNames(std::set<AString>& names, bool flag);

    // The design's analysis setup of this name (null when the design holds none).
    COrvelSimSetup* GetSimSetup() const;
    // The run's netlist: an empty text becomes the instance's netlist written for this
    // setup (its analysis's load-pull reaches the port statements);
    // then the analysis setup puts its piece before the last ".end". Answers the text's
    // length (0 when the instance gave no netlist).
    int BuildSetupNetlistText(COrvelSimDesignInstance* instance, AString& text);

    // The default solution (owned; null when none), and the solution of a name: the
    // default one goes by the setup's name (ignoring case). `create` is the host's flag
    // for making a missing solution; no other solution is made here.
    OrvelBaseSolution* GetSolution() const { return m_solution.get(); }
    virtual OrvelBaseSolution* GetISolution(const AString& name, bool create);

    // The run of this setup for a design instance, returning once it has ended: an empty
    // netlist text answers status 1 and runs nothing; otherwise the run goes to the engine
    // manager of the instance's design factory (`first` and `second` are the host's
    // numbers, `options` its run options). A run that cannot start is posted as an error
    // naming the setup, the instance and the reason, with status 2. True for status 0.
    virtual bool RunForInstance(DesignInstanceBase* instance, int& status, const AString& netlist, long first,
                                long second, const AString& options);

    // The output-quantity catalogue of a type for the current design variation (the
    // top-level flag keeps it to the top-level circuit), and its name sets (0 node
    // voltages, 1 currents, ...). The catalogue's sources are not part of this build: it
    // stays empty, and every set is empty.
    virtual void BuildQuantityCatalog(int type, bool topLevelOnly);
    virtual const std::set<AString>& GetQuantitySet(int kind) const;
    int GetCatalogType() const { return m_catalogType; }
    // Drops the catalogue of the current version (the design changed): the next use builds
    // it again.
    void RemoveCatalog()
    {
        m_catalogType = -1;
        ++m_catalogRemovals;
    }
    int GetCatalogRemovalCount() const { return m_catalogRemovals; }

private:
    OrvelSolutionMgr* m_manager;
    AString m_name;
    long m_id;
    int m_alterUpdates = 0;
    int m_catalogType = -1;
    int m_catalogRemovals = 0;
    std::unique_ptr<OrvelBaseSolution> m_solution;
};
