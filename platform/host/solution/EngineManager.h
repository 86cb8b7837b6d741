// Stands for the host's run framework (EngineManager with its face IEngineManager): makes a
// product's runs for design variations, keeps track of them by id, queues them for the
// host's event loop or drives them at once on the calling thread (see RunDriver.h).
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/solution/EngineRun.h"
#include "platform/host/solution/RunDriver.h"
#include "platform/host/values/VariableValues.h"

#include <deque>
#include <map>
#include <vector>

class FactoryBase;
class IDesignInstance;
class ISimulationSetup;
class SimulationJob;

namespace id {
// The host's experiment kinds (parametric, optimisation, ...): products compare the codes.
enum Experiment : int { kNoExperiment = 0 };
}  // namespace id

// One run the host's run framework hands to the engine manager: the design instance and
// which of its setups (all, the nominal ones, or the one with the id).
struct RunRequest {
    enum Kind : int { kAllSetups = 0, kNominalSetups = 1, kSingleSetup = 2 };
    IDesignInstance* instance = nullptr;
    int kind = kAllSetups;
    long setupId = -1;
};

class IEngineManager {
public:
    virtual ~IEngineManager() = default;
    // Makes a run per variation key and queues them (the flags, texts and numbers are the
    // host's); runId: in, a run of an earlier step of an experiment; out, the first new run's
    // id. False when no run was queued.
    virtual bool Simulate(IDesignInstance* instance, const std::vector<SolutionVariationKey>& keys, bool a,
                          bool secondFlag, long& runId, bool b, id::Experiment experiment, const AString& text,
                          long c, long d) = 0;
    // The tracked run of an id, or null.
    virtual EngineRun* FindEngineRun(long runId) const = 0;
    // A run tells the manager that its analysis is over.
    virtual void AnalysisIsDone(EngineRun* run) = 0;
    // A run of a setup on a ready netlist: queued (answers kRunStatusQueued, or
    // kRunStatusFailed when none could be made), or driven to its end (answers its final status).
    virtual RunStatusType Analyze(IDesignInstance* instance, ISimulationSetup* setup, const AString& netlist,
                                  const SolutionVariationKey& key, SimulationJob* job, bool experiment,
                                  long* runId) = 0;
    virtual RunStatusType AnalyzeBlocking(IDesignInstance* instance, ISimulationSetup* setup,
                                          const AString& netlist, const SolutionVariationKey& key,
                                          SimulationJob* job, bool experiment, long* runId) = 0;
};

// The product's engine manager derives from it; the factory base owns and deletes it.
class EngineManager : public IEngineManager {
public:
    // One run's end, as the manager saw it.
    struct FinishedRun {
        long runId = 0;
        IDesignInstance* instance = nullptr;
        SolutionVariationKey key;
        RunStatusType status = kRunStatusNotStarted;
        int analysisDoneCalls = 0;
    };

    explicit EngineManager(FactoryBase* factory) : m_factory(factory) {}
    // Deletes the runs still queued (never started).
    virtual ~EngineManager();
    EngineManager(const EngineManager&) = delete;
    EngineManager& operator=(const EngineManager&) = delete;
    FactoryBase* GetFactory() const { return m_factory; }

    bool Simulate(IDesignInstance* instance, const std::vector<SolutionVariationKey>& keys, bool a, bool secondFlag,
                  long& runId, bool b, id::Experiment experiment, const AString& text, long c, long d) override;
    // The flags and experiment of the last Simulate call that reached the host.
    struct SimulateCall {
        bool a = false;
        bool secondFlag = false;
        bool b = false;
        int experiment = 0;
    };
    const SimulateCall& GetLastSimulateCall() const { return m_lastSimulate; }
    EngineRun* FindEngineRun(long runId) const override;
    void AnalysisIsDone(EngineRun* run) override;
    RunStatusType Analyze(IDesignInstance* instance, ISimulationSetup* setup, const AString& netlist,
                          const SolutionVariationKey& key, SimulationJob* job, bool experiment, long* runId) override;
    RunStatusType AnalyzeBlocking(IDesignInstance* instance, ISimulationSetup* setup, const AString& netlist,
                                  const SolutionVariationKey& key, SimulationJob* job, bool experiment,
                                  long* runId) override;
    // The same for several variations, one run after another; answers the worst status
    // (failed before stopped before succeeded), kRunStatusFailed when there is no key.
    RunStatusType AnalyzeBlocking(IDesignInstance* instance, ISimulationSetup* setup, const AString& netlist,
                                  const std::vector<SolutionVariationKey>& keys, SimulationJob* job,
                                  bool experiment, long* runId);
    // Starts (on) or ends (off) the tracking of a run by its id.
    void SetupTracking(bool on, EngineRun* run);

    // The product's part: its runs and their netlists. The host makes no runs.
    virtual EngineRun* CreateEngineRun(IDesignInstance* /*instance*/, const SolutionVariationKey& /*key*/)
    {
        return NewEngineRun();
    }
    virtual EngineRun* NewEngineRun() { return nullptr; }
    // The netlist of a run, asked before it is launched (netlist holds the text the run was
    // given, if any); false when there is none.
    virtual bool GetRunNetlist(IDesignInstance* instance, const SolutionVariationKey& key, ISimulationSetup* setup,
                               EngineRun* run, AString& netlist);
    // The variations a request runs: the setups of the design's solution manager (all, the
    // active ones, or the one of the id) at the instance's current variation.
    virtual void CollectRunKeys(const RunRequest& request, std::vector<SolutionVariationKey>& keys);

    // Starts the runs of a request (queued for the event loop); false with `error` saying
    // why when none could start. Every request is kept.
    virtual bool StartRun(const RunRequest& request, AString& error);
    const std::vector<RunRequest>& GetRunRequests() const { return m_requests; }

    // The host's event loop: drives the queued runs, oldest first, each to its end;
    // answers how many ran (0 when called again from inside a run).
    int ProcessQueuedRuns();
    size_t GetQueuedRunCount() const { return m_queue.size(); }
    // Asks a tracked run to stop (the driver calls its Stop); false for an unknown id.
    bool StopRun(long runId);
    // Asks every tracked run of the instance (of any of its setups) to stop; answers how
    // many were asked.
    virtual int AbortSimulations(IDesignInstance* instance);

    // The driver's limits (the watchdog's silence, the grace after a stop).
    RunLimits& GetRunLimits() { return m_limits; }
    // Runs that ended, oldest first.
    const std::vector<FinishedRun>& GetFinishedRuns() const { return m_finished; }
    int GetAnalysisDoneCount(long runId) const;

protected:
    void KeepRequest(const RunRequest& request) { m_requests.push_back(request); }
    // A new run id of the manager's run ids (for runs a product makes on its own).
    long NewRunID() { return m_runIds.NewUniqueID(); }

private:
    friend class RunDriver;
    struct QueuedRun {
        EngineRun* run = nullptr;
        AString netlist;
    };
    // A new run of the product for the key, set up and tracked; null when the product makes none.
    EngineRun* MakeRun(IDesignInstance* instance, ISimulationSetup* setup, const SolutionVariationKey& key,
                       bool experiment, int experimentKind);
    // The run ended (called by the driver before it deletes the run).
    void RunEnded(EngineRun* run);

    FactoryBase* m_factory;
    std::vector<RunRequest> m_requests;
    BrevixIDServer m_runIds;
    std::map<long, EngineRun*> m_tracked;
    std::map<long, int> m_doneCalls;
    std::deque<QueuedRun> m_queue;
    std::vector<FinishedRun> m_finished;
    RunLimits m_limits;
    bool m_processing = false;
    SimulateCall m_lastSimulate;
};
