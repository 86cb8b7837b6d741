/*
 * Takes one engine run from its netlist to a final status, waiting in a message loop while the
 * engine works, and deletes the run at the end. The start steps form a chain in which a failure
 * skips the rest, whereas the closing steps are each tried whatever happened before. The loop
 * watches for the job's end, a lost engine, a stop request and long silence, and gives a stopped
 * or finished job a limited time to report. The limit on calls to the engine is kept in the
 * driver, since the loop shortens it and the closing check reports it.
 */
#include "platform/host/solution/RunDriver.h"

#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/solution/EngineManager.h"
#include "platform/host/solution/EngineRun.h"
#include "platform/host/solution/SimulationSetup.h"
#include "platform/host/ui/ProgressMonitor.h"
#include "platform/win/ComBridge.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

AString ReasonOf(const std::exception_ptr& error)
{
    // Rethrowing is the way to get at the type of a held exception. One not derived from
    // std::exception has no text to ask for and gets the general wording.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return AString::FromUTF8(e.what());
    } catch (...) {
    }
    return AString(L"an unknown error");
}

AString CaptionOf(const EngineRun* run)
{
    const ISimulationSetup* setup = run->GetRequestedSetup();
    // Without a setup object the key stands in for the name, as in "Simulating setup 3 of 'Amp'".
    const AString what = setup ? AString::Format(L"'%s'", setup->GetName())
                               : AString::Format(L"setup %d", run->GetKey().GetSimSetupKey());
    const IDesignInstance* instance = run->GetDesignInstance();
    return AString::Format(L"Simulating %s of '%s'", what, instance ? instance->GetInstanceName() : AString());
}

} // namespace

void RunDriver::PostDriverMessage(EngineRun* run, int severity, const AString& text)
{
    BrevixMessage m(severity, 0, 0, 0, 0);
    m.SetMessageText(AString::Format(L"Run %ld: ", run->GetRunID()) + text);
    // Another kind of instance gives null here, and the message is then posted without project or
    // design.
    auto* base = dynamic_cast<DesignInstanceBase*>(run->GetDesignInstance());
    run->PostRunMessage(DesktopMessage(m, base ? base->GetIProject() : nullptr, base));
}

RunStatusType RunDriver::Drive(EngineRun* run, AString netlist)
{
    // A null run is the one case with nothing to delete. Any other run is deleted before Drive
    // returns, so the caller must not use its pointer afterwards.
    if (!run) return kRunStatusFailed;
    // Each call of the product is guarded: an exception fails the run, never the host.
    auto guarded = [&](const wchar_t* step, auto&& call) -> bool {
        try {
            return call();
        } catch (...) {
            const AString reason = ReasonOf(std::current_exception());
            // Setting the status or posting the message can throw as well; that is swallowed so
            // that nothing leaves the handler.
            try {
                run->SetStatus(kRunStatusFailed);
                PostDriverMessage(run, BrevixMessage::kError,
                                  AString::Format(L"%s ended with an error: %s.", AString(step), reason));
            } catch (...) {
            }
            return false;
        }
    };

    // A monitor is made only for a run without a progress sink. It is local to this function, so
    // the run must let go of it before the function ends.
    std::unique_ptr<CQuotaProgressMonitor> monitor;
    if (!run->GetProgressSink()) {
        IDesignInstance* instance = run->GetDesignInstance();
        monitor = std::make_unique<CQuotaProgressMonitor>(instance ? instance->GetInstanceDesktop() : nullptr,
                                                          CaptionOf(run));
        run->SetProgressSink(monitor.get());
    }
    run->SetStatus(kRunStatusRunning);
    // Pump measures the engine's silence from the run's last activity, so activity is noted before
    // the steps begin.
    run->NoteEngineActivity();

    // The order matters: the engine is created for a bound setup, callbacks need the engine, and
    // the launch needs the netlist. A step that returns false without an exception does not set
    // the status here; that is made up for after the run.
    const bool launched =
        guarded(L"the netlist of the run",
                [&] {
                    if (m_manager.GetRunNetlist(run->GetDesignInstance(), run->GetKey(), run->GetRequestedSetup(), run,
                                                netlist))
                        return true;
                    PostDriverMessage(run, BrevixMessage::kError, AString(L"there is no netlist to simulate."));
                    return false;
                }) &&
        guarded(L"binding the setup",
                [&] {
                    if (run->BindSimulationSetup(run->GetKey())) return true;
                    PostDriverMessage(run, BrevixMessage::kError, AString(L"the setup of the run is not there."));
                    return false;
                }) &&
        guarded(L"creating the engine",
                [&] {
                    bool flag = false;
                    IUnknown* engine = run->CreateEngine(nullptr, flag);
                    if (!engine) return false;
                    // Has to come before the call limit is set, because BoundEngineCalls asks the
                    // run for its engine.
                    run->SetEngine(engine);
                    // No call waits longer for the engine's answer than the watchdog for its news
                    // (nor less than the grace a stopped job gets: a busy machine answers late).
                    BoundEngineCalls(run, std::max(m_limits.engineSilence, m_limits.endGrace));
                    return true;
                }) &&
        guarded(L"creating the callbacks", [&] { return SUCCEEDED(run->CreateCallbacks()); }) &&
        guarded(L"launching the engine", [&] { return SUCCEEDED(run->Launch(netlist)); });
    if (launched) {
        // An exception out of the loop ends only this step; the closing steps below still follow.
        guarded(L"running the engine", [&] {
            run->OnRunStarted();
            Pump(run);
            return true;
        });
    }

    guarded(L"checking the engine", [&] {
        IUnknown* engine = run->GetEngine();
        // An unanswered call overrides even a status of success, but not a stop the user or the
        // watchdog brought about.
        if (!engine || !win::com::HasTimedOut(engine)) return true;
        // This is the limit set last: the longer one from the start, or the shorter grace if the
        // run was stopped. A limit of 30000 ms prints as 30.
        const double seconds = std::chrono::duration<double>(m_callBound).count();
        PostDriverMessage(run, BrevixMessage::kError,
                          AString::Format(L"the simulator engine did not answer a call within %g s; the run failed "
                                          L"and the engine process was ended.",
                                          seconds));
        if (run->GetStatus() != kRunStatusStopped) run->SetStatus(kRunStatusFailed);
        return true;
    });
    // Catches what ended without a verdict, such as a start step that returned false or a loop
    // that gave up, so that the closing steps see a final status.
    if (!EngineRun::IsFinalStatus(run->GetStatus())) run->SetStatus(kRunStatusFailed);
    RunStatusType status = run->GetStatus();
    guarded(L"ending the run", [&] {
        status = run->SimulationIsDone();
        return true;
    });
    // The answer of SimulationIsDone counts only when it is final; otherwise the caller is told
    // that the run failed.
    if (!EngineRun::IsFinalStatus(status)) status = kRunStatusFailed;
    // The closing steps are guarded one by one, so an exception in one does not keep the next from
    // being tried.
    guarded(L"the end-of-run message", [&] {
        run->PostEndOfRunMessage();
        return true;
    });
    guarded(L"notifying the run's clients", [&] {
        run->NotifyClientsOnCompletion();
        return true;
    });
    guarded(L"releasing the callbacks", [&] { return SUCCEEDED(run->ReleaseCallbacks()); });
    // Has to precede the delete, as the manager is handed the run itself.
    m_manager.RunEnded(run);
    // Cleared only when the driver set it; a sink that came with the run is left alone.
    if (monitor) run->SetProgressSink(nullptr);
    delete run;
    return status;
}

void RunDriver::BoundEngineCalls(EngineRun* run, std::chrono::milliseconds bound)
{
    IUnknown* engine = run->GetEngine();
    // An engine that is not reached through a proxy gets no limit, and m_callBound then keeps its
    // former value.
    if (!engine || !win::com::IsProxy(engine)) return;
    // A limit of zero or less becomes 1 ms. The upper clamp below keeps a very long one from
    // wrapping round when it is narrowed to a DWORD.
    m_callBound = std::max(bound, std::chrono::milliseconds(1));
    win::com::SetCallTimeout(engine, static_cast<DWORD>(std::min<std::chrono::milliseconds::rep>(
                                         m_callBound.count(), std::numeric_limits<DWORD>::max())));
}

void RunDriver::Pump(EngineRun* run)
{
    const long id = run->GetRunID();
    IUnknown* engine = run->GetEngine();
    const bool remote = engine && win::com::IsProxy(engine);
    // Each flag is set once and marks when its time point below becomes meaningful, so neither
    // time is compared before it was taken.
    bool stopped = false;
    bool jobDone = false;
    Clock::time_point stopAt;
    Clock::time_point doneAt;
    for (;;) {
        if (run->IsJobDone()) {
            // The engine may say the job is done before its done call has been served.
            if (m_manager.GetAnalysisDoneCount(id) > 0 || !run->GetEngine()) return;
            // The grace runs from the first round that finds the job done. Until it is over the
            // loop goes on pumping, which gives the late done call its chance to arrive.
            if (!jobDone) {
                jobDone = true;
                doneAt = Clock::now();
            } else if (Clock::now() - doneAt > m_limits.endGrace) {
                PostDriverMessage(run, BrevixMessage::kError, AString(L"the engine ended its job without reporting its end."));
                return;
            }
        }
        if (remote && !win::com::IsConnected(engine)) {
            // Has to run before the count is read, since the done call may still be waiting among
            // the messages. An engine that reported its end, or was told to stop, is not treated
            // as lost.
            win::com::PumpMessages(0);  // what it said before it went
            // An engine that did not answer is told of by the driver once the run is over.
            if (m_manager.GetAnalysisDoneCount(id) == 0 && !stopped && !win::com::HasTimedOut(engine))
                run->OnEngineLost();
            return;
        }
        // A request made while the run cannot be stopped yet is not dropped: it is looked at again
        // in each round.
        if (!stopped && run->CanStop() && (run->IsStopRequested() || run->IsProgressCancelled())) {
            stopped = true;
            stopAt = Clock::now();
            // Set before Stop, so that the stop call itself is held to the shorter limit.
            BoundEngineCalls(run, m_limits.endGrace);  // after a stop the driver waits no longer
            run->Stop();
        } else if (!stopped && run->AllowEngineTimeoutCheck() &&
                   Clock::now() - run->GetLastActivity() > m_limits.engineSilence) {
            const double seconds = std::chrono::duration<double>(m_limits.engineSilence).count();
            PostDriverMessage(run, BrevixMessage::kWarning,
                              AString::Format(L"the simulator engine reported nothing for %g s; the run is stopped.",
                                              seconds));
            stopped = true;
            // From here a silent run is handled like a cancelled one, with the same grace for the
            // engine to end its job.
            stopAt = Clock::now();
            BoundEngineCalls(run, m_limits.endGrace);
            run->Stop();
        }
        // With a grace of 10 s, an engine still busy 10 s after the stop is given up and the loop
        // ends; one that finishes in time leaves through the job-done test at the top.
        if (stopped && Clock::now() - stopAt > m_limits.endGrace) {
            PostDriverMessage(run, BrevixMessage::kError, AString(L"the engine did not end its job after the stop."));
            return;
        }
        // The engine's calls come in through these messages, so the loop has to pump between its
        // checks; the slice sets how soon the checks come round again.
        win::com::PumpMessages(static_cast<DWORD>(m_limits.pumpSlice.count()));
    }
}
