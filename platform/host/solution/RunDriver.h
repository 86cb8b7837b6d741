// Stands for the host's run driver: takes one run of a product from its netlist to its end
// on the calling thread, serving the engine's calls while it waits, with a watchdog for a
// silent engine and a bound on every wait for an engine that is gone or does not answer.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/solution/HierarchySolutionManager.h"

#include <chrono>

class EngineManager;
class EngineRun;

// The limits the host sets for its runs.
struct RunLimits {
    // The watchdog stops a run whose engine reported nothing for this long; no call of the
    // engine waits longer for its answer (nor less than the end grace).
    std::chrono::milliseconds engineSilence{std::chrono::minutes(10)};
    // After a stop, or once the engine says the job is done, how long the driver still waits
    // for the job's end and its done call.
    std::chrono::milliseconds endGrace{std::chrono::seconds(5)};
    // How long one wait for the engine's calls lasts before the driver looks again.
    std::chrono::milliseconds pumpSlice{20};
};

class RunDriver {
public:
    RunDriver(EngineManager& manager, const RunLimits& limits) : m_manager(manager), m_limits(limits) {}

    // Drives the run (taken over, deleted at the end): GetRunNetlist, BindSimulationSetup,
    // CreateEngine, CreateCallbacks, Launch; then serves the engine until IsJobDone; then
    // SimulationIsDone, PostEndOfRunMessage, NotifyClientsOnCompletion, ReleaseCallbacks.
    // Answers the run's final status. Nothing it calls may throw past it.
    RunStatusType Drive(EngineRun* run, AString netlist);

private:
    // Serves the engine until the job is done, the run was stopped and its grace ran out,
    // or the engine is gone.
    void Pump(EngineRun* run);
    void PostDriverMessage(EngineRun* run, int severity, const AString& text);
    // How long a call of a remote engine may wait for its answer from now on: a call left
    // unanswered fails, and ends the engine process.
    void BoundEngineCalls(EngineRun* run, std::chrono::milliseconds bound);

    EngineManager& m_manager;
    RunLimits m_limits;
    std::chrono::milliseconds m_callBound{0};
};
