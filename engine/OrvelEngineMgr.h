// The product's engine manager: made by the product factory and owned by the host factory
// base from then on. It makes the product's runs, gives the host the netlist of a run,
// hands out co-simulation slave runs, and remembers for experiments which design variables
// each design instance varies (its solver information).
#pragma once

#include "engine/CircuitEngineManager.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/design/Factory.h"
#include "platform/host/solution/EngineManager.h"

#include <map>
#include <vector>

class COrvelEngineMgr : public EngineManager, public BrevixIDServer, public CircuitEngineManager {
public:
    explicit COrvelEngineMgr(FactoryBase* factory);
    ~COrvelEngineMgr() override;

    // A run id naming a stopped run of this product answers false without reaching the
    // host. For experiments 2, 3, 4 and 6 the names of the first key's variables become
    // the instance's solver information (see the source); experiment 6 always passes the
    // second flag as true.
    bool Simulate(IDesignInstance* instance, const std::vector<SolutionVariationKey>& keys, bool a, bool secondFlag,
                  long& runId, bool b, id::Experiment experiment, const AString& text, long c, long d) override;
    // A new COrvelEngineRun on this manager (null when it cannot be made).
    EngineRun* CreateEngineRun(IDesignInstance* instance, const SolutionVariationKey& key) override;
    EngineRun* NewEngineRun() override;
    // The netlist of a run of this product: a filled text of a slave run stays as it is;
    // otherwise the key's setup builds it for a product instance. False for a run of
    // another kind, a stopped run, or a setup that is not this product's.
    bool GetRunNetlist(IDesignInstance* instance, const SolutionVariationKey& key, ISimulationSetup* setup,
                       EngineRun* run, AString& netlist) override;
    // The setups of the design's solution manager (all, the active ones, or the one of
    // the id) at the instance's current variation.
    void CollectRunKeys(const RunRequest& request, std::vector<SolutionVariationKey>& keys) override;

    // CircuitEngineManager: the type must be "Tran" (ignoring case; another is reported
    // and the run made all the same). The run is tracked; the master deletes it.
    SlaveEngineRun* CreateSlaveEngineRun(const AString& cosimType) override;

    // The variable names stored for the instance: false, names untouched, when none are.
    bool GetSolverInfo(const IDesignInstance* instance, std::vector<AString>& names) const;
    // The instance is going: what was stored for it goes too.
    void ForgetSolverInfo(const IDesignInstance* instance) { mCurrentPellarinSolverInfo.erase(instance); }

private:
    std::map<const IDesignInstance*, std::vector<AString>> mCurrentPellarinSolverInfo;
};
