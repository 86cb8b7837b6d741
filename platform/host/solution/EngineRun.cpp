/*
 * Carries the host-side behaviour of one run: its status, its reports and the single engine
 * reference it holds. Progress and messages both refresh the activity time before they go to their
 * sink, and they count as activity even when no sink is set. Stopping and losing the engine each
 * set a final status, but only stopping also tells the manager.
 */
#include "platform/host/solution/EngineRun.h"

#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/solution/EngineManager.h"
#include "platform/host/solution/SimulationSetup.h"
#include "platform/host/ui/ProgressMonitor.h"

EngineRun::EngineRun(EngineManager* manager, const SolutionVariationKey& key) : m_manager(manager), m_key(key) {}

EngineRun::~EngineRun() { ReleaseEngine(); }

void EngineRun::Stop()
{
    // The status is set first, so the manager finds a stopped run when it is called.
    m_status = kRunStatusStopped;
    if (m_manager) m_manager->AnalysisIsDone(this);
}

RunStatusType EngineRun::SimulationIsDone()
{
    m_text.Empty();
    return m_status;
}

void EngineRun::PostEndOfRunMessage()
{
    const ISimulationSetup* setup = m_setup;
    AString what = setup ? AString::Format(L"setup '%s'", setup->GetName())
                         : AString::Format(L"setup %d", m_key.GetSimSetupKey());
    if (!m_key.GetDesignVariationKey().IsEmpty()) what += AString(L" (") + m_key.GetDesignVariationKey() + L")";
    const AString instance = m_instance ? m_instance->GetInstanceName() : AString();
    int severity = BrevixMessage::kInfo;
    AString end = L"completed";
    if (m_status == kRunStatusStopped) {
        severity = BrevixMessage::kWarning;
        end = L"was stopped";
    } else if (m_status != kRunStatusSucceeded) {
        // Any status but succeeded or stopped lands here, so a run still marked queued (5) is
        // reported as failed.
        severity = BrevixMessage::kError;
        end = L"failed";
    }
    BrevixMessage m(severity, 0, 0, 0, 0);
    m.SetMessageText(AString::Format(L"Run %ld: simulation of %s of '%s' %s.", m_runId, what, instance, end));
    auto* base = dynamic_cast<DesignInstanceBase*>(m_instance);
    PostRunMessage(DesktopMessage(m, base ? base->GetIProject() : nullptr, base));
}

void EngineRun::OnEngineLost()
{
    m_status = kRunStatusFailed;
    BrevixMessage m(BrevixMessage::kError, 0, 0, 0, 0);
    m.SetMessageText(AString::Format(L"Run %ld: the simulator engine ended before its job was done.", m_runId));
    auto* base = dynamic_cast<DesignInstanceBase*>(m_instance);
    PostRunMessage(DesktopMessage(m, base ? base->GetIProject() : nullptr, base));
}

void EngineRun::UpdateProgressBar(double fraction, const AString& text)
{
    NoteEngineActivity();
    if (m_progressSink) m_progressSink->SetProgressAndMessage(fraction, text);
}

bool EngineRun::IsProgressCancelled() const { return m_progressSink && m_progressSink->IsCancelled(); }

void EngineRun::PostRunMessage(const DesktopMessage& message)
{
    NoteEngineActivity();
    if (m_messageSink) m_messageSink->Post(message);
}

void EngineRun::SetEngine(IUnknown* engine)
{
    // The run takes over the caller's reference without adding one. Setting the engine already
    // held must change nothing, since the release below would give up the very reference being
    // kept.
    if (engine == m_engine) return;
    ReleaseEngine();
    m_engine = engine;
}

void EngineRun::ReleaseEngine()
{
    IUnknown* engine = m_engine;
    // Cleared before the release, so a nested call finds null and cannot release twice.
    m_engine = nullptr;
    if (engine) engine->Release();
}

bool EngineRun::IsFinalStatus(RunStatusType status)
{
    return status == kRunStatusSucceeded || status == kRunStatusFailed || status == kRunStatusStopped;
}
