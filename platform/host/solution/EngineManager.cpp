/*
 * Makes engine runs, queues or drives them, and keeps a record of how each ended. MakeRun prepares
 * and tracks every run; Simulate and Analyze then put it in the queue that ProcessQueuedRuns
 * empties, while AnalyzeBlocking drives it at once. The tracking map finds a run by id for stop
 * requests until RunEnded takes it out and stores a FinishedRun. StartRun turns a request into
 * keys for Simulate and words the error when nothing was queued.
 */
#include "platform/host/solution/EngineManager.h"

#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/SimulationSetup.h"

namespace {

// Failed before stopped before succeeded.
RunStatusType Worse(RunStatusType a, RunStatusType b)
{
    // Any status other than failed or stopped ranks 0, and a tie keeps the first argument.
    auto rank = [](RunStatusType s) { return s == kRunStatusFailed ? 2 : s == kRunStatusStopped ? 1 : 0; };
    return rank(b) > rank(a) ? b : a;
}

MessageWindow* MessagesOf(IDesignInstance* instance)
{
    IDesktop* desktop = instance ? instance->GetInstanceDesktop() : nullptr;
    return desktop ? desktop->GetMessageHandler() : nullptr;
}

} // namespace

EngineManager::~EngineManager()
{
    // Only runs still waiting in the queue are deleted here. Each leaves the tracking map first,
    // while its id can still be read.
    for (QueuedRun& queued : m_queue) {
        m_tracked.erase(queued.run->GetRunID());
        delete queued.run;
    }
}

EngineRun* EngineManager::MakeRun(IDesignInstance* instance, ISimulationSetup* setup, const SolutionVariationKey& key,
                                  bool experiment, int experimentKind)
{
    EngineRun* run = nullptr;
    // A throw while creating the run counts the same as getting no run, so callers have just null
    // to test for.
    try {
        run = CreateEngineRun(instance, key);
    } catch (...) {
        run = nullptr;
    }
    if (!run) return nullptr;
    run->SetRunID(m_runIds.NewUniqueID());
    run->SetDesignInstance(instance);
    run->SetKey(key);
    run->SetRequestedSetup(setup);
    run->SetExperiment(experiment, experimentKind);
    // A sink the run already has is kept; otherwise it gets the desktop's message window, which is
    // null without an instance or desktop.
    if (!run->GetMessageSink()) run->SetMessageSink(MessagesOf(instance));
    run->SetStatus(kRunStatusQueued);
    SetupTracking(true, run);
    return run;
}

bool EngineManager::Simulate(IDesignInstance* instance, const std::vector<SolutionVariationKey>& keys, bool a,
                             bool secondFlag, long& runId, bool b, id::Experiment experiment, const AString&, long, long)
{
    // The flags are only recorded; of these values, just the experiment also reaches the runs.
    m_lastSimulate = {a, secondFlag, b, static_cast<int>(experiment)};
    bool queued = false;
    for (const SolutionVariationKey& key : keys) {
        EngineRun* run = MakeRun(instance, nullptr, key, experiment != id::kNoExperiment, experiment);
        if (!run) continue;
        // The caller gets the id of the first run that could be made. If the first of three keys
        // gives no run, it is the second key's id; if none does, runId stays unchanged.
        if (!queued) runId = run->GetRunID();
        queued = true;
        m_queue.push_back({run, AString()});
        // The run is already in the queue, so a throw from this notification leaves it queued.
        try {
            run->OnRunQueued();
        } catch (...) {
        }
    }
    return queued;
}

EngineRun* EngineManager::FindEngineRun(long runId) const
{
    const auto found = m_tracked.find(runId);
    return found == m_tracked.end() ? nullptr : found->second;
}

void EngineManager::AnalysisIsDone(EngineRun* run)
{
    if (run) ++m_doneCalls[run->GetRunID()];
}

int EngineManager::GetAnalysisDoneCount(long runId) const
{
    // Uses find rather than operator[], so asking about an unknown id adds no entry.
    const auto found = m_doneCalls.find(runId);
    return found == m_doneCalls.end() ? 0 : found->second;
}

RunStatusType EngineManager::Analyze(IDesignInstance* instance, ISimulationSetup* setup, const AString& netlist,
                                     const SolutionVariationKey& key, SimulationJob*, bool experiment, long* runId)
{
    EngineRun* run = MakeRun(instance, setup, key, experiment, 0);
    if (!run) return kRunStatusFailed;
    if (runId) *runId = run->GetRunID();
    m_queue.push_back({run, netlist});
    try {
        run->OnRunQueued();
    } catch (...) {
    }
    return kRunStatusQueued;
}

RunStatusType EngineManager::AnalyzeBlocking(IDesignInstance* instance, ISimulationSetup* setup,
                                             const AString& netlist, const SolutionVariationKey& key,
                                             SimulationJob* job, bool experiment, long* runId)
{
    return AnalyzeBlocking(instance, setup, netlist, std::vector<SolutionVariationKey>{key}, job, experiment, runId);
}

RunStatusType EngineManager::AnalyzeBlocking(IDesignInstance* instance, ISimulationSetup* setup,
                                             const AString& netlist, const std::vector<SolutionVariationKey>& keys,
                                             SimulationJob*, bool experiment, long* runId)
{
    // Without this test an empty list would be reported as succeeded, the starting value of worst.
    if (keys.empty()) return kRunStatusFailed;
    RunStatusType worst = kRunStatusSucceeded;
    bool first = true;
    for (const SolutionVariationKey& key : keys) {
        EngineRun* run = MakeRun(instance, setup, key, experiment, 0);
        if (!run) {
            // A key without a run makes the whole result failed, but the remaining keys are still
            // run.
            worst = kRunStatusFailed;
            continue;
        }
        // The id is handed out before Drive starts, so it is already set while the run is under
        // way.
        if (first && runId) *runId = run->GetRunID();
        first = false;
        // Runs go one after another and the worst status wins: succeeded, stopped, succeeded gives
        // stopped.
        worst = Worse(worst, RunDriver(*this, m_limits).Drive(run, netlist));
    }
    return worst;
}

void EngineManager::SetupTracking(bool on, EngineRun* run)
{
    if (!run) return;
    if (on)
        m_tracked[run->GetRunID()] = run;
    else if (FindEngineRun(run->GetRunID()) == run)
        m_tracked.erase(run->GetRunID());
}

bool EngineManager::GetRunNetlist(IDesignInstance*, const SolutionVariationKey&, ISimulationSetup*, EngineRun*,
                                  AString& netlist)
{
    // Nothing is fetched here: the answer just says whether the caller already has a netlist text.
    return !netlist.IsEmpty();
}

void EngineManager::CollectRunKeys(const RunRequest& request, std::vector<SolutionVariationKey>& keys)
{
    auto* instance = dynamic_cast<DesignInstanceBase*>(request.instance);
    const AString variation = instance ? instance->GetCurrentVariationKey() : AString();
    // A single setup is taken by its id without a look in the tables, so this works even when no
    // design can be reached.
    if (request.kind == RunRequest::kSingleSetup) {
        keys.emplace_back(static_cast<int>(request.setupId), variation);
        return;
    }
    DesignBase* design = instance ? instance->GetDesignBase() : nullptr;
    BaseSolutionManager* solutions = design ? design->GetISolutionMgr() : nullptr;
    if (!solutions) return;
    // Only the main setup table is read, in id order. Inactive setups are left out for
    // kNominalSetups alone.
    for (const auto& [setupId, entry] : solutions->GetSetupTable()) {
        if (!entry.setup) continue;
        if (request.kind == RunRequest::kNominalSetups && !entry.setup->IsActive()) continue;
        keys.emplace_back(static_cast<int>(setupId), variation);
    }
}

bool EngineManager::StartRun(const RunRequest& request, AString& error)
{
    KeepRequest(request);
    std::vector<SolutionVariationKey> keys;
    CollectRunKeys(request, keys);
    long runId = 0;
    if (!keys.empty() && Simulate(request.instance, keys, false, false, runId, false, id::kNoExperiment, AString(), 0, 0))
        return true;
    // Without runs of a product nothing can run; with them, the request named no setup.
    EngineRun* probe = keys.empty() ? NewEngineRun() : nullptr;
    error = probe ? AString(L"the design has no analysis setup to run")
                  : AString(L"no simulator engine is available to this build, so nothing was simulated");
    delete probe;
    return false;
}

int EngineManager::ProcessQueuedRuns()
{
    // A call made from within a driven run returns 0 at once; the outer loop picks up whatever
    // that run queued.
    if (m_processing) return 0;
    m_processing = true;
    int ran = 0;
    while (!m_queue.empty()) {
        QueuedRun next = m_queue.front();
        // Taken off the queue before it is driven, so the destructor cannot delete a run that
        // Drive has been given.
        m_queue.pop_front();
        RunDriver(*this, m_limits).Drive(next.run, next.netlist);
        ++ran;
    }
    m_processing = false;
    return ran;
}

bool EngineManager::StopRun(long runId)
{
    EngineRun* run = FindEngineRun(runId);
    if (!run) return false;
    // This only asks the run to stop; it stays tracked until its end is reported.
    run->RequestStop();
    return true;
}

int EngineManager::AbortSimulations(IDesignInstance* instance)
{
    int asked = 0;
    // Queued runs are tracked too and are asked as well. RequestStop must not untrack the run
    // here, since erasing the current entry would invalidate the loop's iterator.
    for (const auto& [id, run] : m_tracked) {
        if (run->GetDesignInstance() != instance) continue;
        run->RequestStop();
        ++asked;
    }
    return asked;
}

void EngineManager::RunEnded(EngineRun* run)
{
    FinishedRun end;
    end.runId = run->GetRunID();
    end.instance = run->GetDesignInstance();
    end.key = run->GetKey();
    end.status = run->GetStatus();
    // Read before the counter is erased below; otherwise the record would show 0.
    end.analysisDoneCalls = GetAnalysisDoneCount(end.runId);
    m_finished.push_back(end);
    SetupTracking(false, run);
    m_doneCalls.erase(end.runId);
}
