// Stands for the host's run base (EngineRun with its progress face IProgressBarCallback):
// one run of one setup on one design variation, driven by the host's run driver through
// the virtual operations a product overrides.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Message.h"
#include "platform/host/solution/HierarchySolutionManager.h"
#include "platform/host/values/VariableValues.h"
#include "platform/win/Guid.h"
#include "platform/win/Unknown.h"

#include <chrono>

class CCmdTarget;
class EngineManager;
class IDesignInstance;
class IProgressMonitor;
class ISimulationSetup;
class MessageWindow;

// What the engine's progress reaches on the host side.
class IProgressBarCallback {
public:
    virtual ~IProgressBarCallback() = default;
    // Shows how far the job is (0 to 1) and what it is doing.
    virtual void UpdateProgressBar(double fraction, const AString& text) = 0;
    // Whether the user pressed stop on the run's progress bar.
    virtual bool IsProgressCancelled() const = 0;
};

class EngineRun : public IProgressBarCallback {
public:
    using Clock = std::chrono::steady_clock;

    // (its manager, the variation it runs)
    EngineRun(EngineManager* manager, const SolutionVariationKey& key);
    // Releases the engine when it still holds one.
    virtual ~EngineRun();
    EngineRun(const EngineRun&) = delete;
    EngineRun& operator=(const EngineRun&) = delete;

    // The product's operations, with the host's behaviour.
    // Stops the run: status stopped, then the manager is told the analysis is done.
    virtual void Stop();
    virtual void Pause() {}
    virtual void Resume() {}
    virtual void SetSolvePriority(int /*priority*/) {}
    virtual void OnRunQueued() {}
    virtual void OnRunStarted() {}
    virtual bool IsRemoteRun() const { return false; }
    virtual bool CanStop() const { return true; }
    virtual bool IsDistributed() const { return false; }
    virtual bool UsesSharedResults() const { return false; }
    virtual bool NeedsLicense() const { return false; }
    // The run's entries of the host's run menu (none), and their command target (none).
    virtual bool GetCustomMenuInfo(std::vector<AString>& /*items*/) { return false; }
    virtual CCmdTarget* GetCommandTarget() { return nullptr; }
    // Whether the engine's job has ended: without an engine there is nothing to wait for.
    virtual bool IsJobDone() { return m_engine == nullptr; }
    // Whether the watchdog may stop the run when its engine stays silent.
    virtual bool AllowEngineTimeoutCheck() const { return true; }
    virtual bool NeedsReport2DUpdate() const { return true; }
    // The run has ended: the text member is emptied; answers the final status.
    virtual RunStatusType SimulationIsDone();
    // Binds the setup of the key; the host's runs need none.
    virtual bool BindSimulationSetup(const SolutionVariationKey& /*key*/) { return true; }
    // The interface the run's engine answers (none for the host's runs).
    virtual const GUID* GetEngineInterfaceId() const { return nullptr; }
    virtual void NotifyClientsOnCompletion() {}
    virtual int GetDefaultSolvePriority() const { return 0; }
    // The engine of the run, with one reference for the run (the driver keeps it in the
    // base); `flag` is set when the product made its own attempt. The host has no engine.
    virtual IUnknown* CreateEngine(IUnknown* /*server*/, bool& flag)
    {
        flag = false;
        return nullptr;
    }
    virtual HRESULT CreateCallbacks() { return S_OK; }
    virtual HRESULT ReleaseCallbacks() { return S_OK; }
    // Hands the netlist to the engine and starts its job; the host cannot.
    virtual HRESULT Launch(const AString& /*netlistText*/) { return E_NOTIMPL; }
    virtual HRESULT InitRemote() { return S_OK; }
    virtual void ReleaseInterfaces() {}
    // Shows the end of the run in its message sink: completed, failed or stopped.
    virtual void PostEndOfRunMessage();
    // The engine went away before its job was done: the host counts the run as failed.
    virtual void OnEngineLost();

    // IProgressBarCallback: to the progress sink; any engine report counts as a sign of life.
    void UpdateProgressBar(double fraction, const AString& text) override;
    bool IsProgressCancelled() const override;
    // The message sink: shows a message of the engine in the message window.
    void PostRunMessage(const DesktopMessage& message);

    EngineManager* GetEngineManager() const { return m_manager; }
    long GetRunID() const { return m_runId; }
    void SetRunID(long id) { m_runId = id; }
    IDesignInstance* GetDesignInstance() const { return m_instance; }
    void SetDesignInstance(IDesignInstance* instance) { m_instance = instance; }
    const SolutionVariationKey& GetKey() const { return m_key; }
    void SetKey(const SolutionVariationKey& key) { m_key = key; }
    // The setup the run was asked for (may be null: the product binds its own from the key).
    ISimulationSetup* GetRequestedSetup() const { return m_setup; }
    void SetRequestedSetup(ISimulationSetup* setup) { m_setup = setup; }
    long GetJobNumber() const { return m_job; }
    void SetJobNumber(long job) { m_job = job; }
    RunStatusType GetStatus() const { return m_status; }
    void SetStatus(RunStatusType status) { m_status = status; }
    bool IsExperiment() const { return m_experiment; }
    int GetExperimentKind() const { return m_experimentKind; }
    void SetExperiment(bool on, int kind)
    {
        m_experiment = on;
        m_experimentKind = kind;
    }
    // The host's free text of the run (SimulationIsDone empties it).
    const AString& GetText() const { return m_text; }
    void SetText(const AString& text) { m_text = text; }

    // Sinks (not owned): where messages and progress of the engine go.
    MessageWindow* GetMessageSink() const { return m_messageSink; }
    void SetMessageSink(MessageWindow* sink) { m_messageSink = sink; }
    IProgressMonitor* GetProgressSink() const { return m_progressSink; }
    void SetProgressSink(IProgressMonitor* sink) { m_progressSink = sink; }

    // The engine the run holds (one reference), set by the driver from CreateEngine.
    IUnknown* GetEngine() const { return m_engine; }
    void SetEngine(IUnknown* engine);
    void ReleaseEngine();

    // A stop asked by the host (the driver calls Stop once, on the run's thread).
    void RequestStop() { m_stopRequested = true; }
    bool IsStopRequested() const { return m_stopRequested; }
    // When the engine last reported anything (progress or a message).
    Clock::time_point GetLastActivity() const { return m_lastActivity; }
    void NoteEngineActivity() { m_lastActivity = Clock::now(); }
    // Whether the status is one a run ends with (succeeded, failed, stopped).
    static bool IsFinalStatus(RunStatusType status);

private:
    EngineManager* m_manager;
    long m_runId = 0;
    IDesignInstance* m_instance = nullptr;
    SolutionVariationKey m_key;
    ISimulationSetup* m_setup = nullptr;
    long m_job = 0;
    RunStatusType m_status = kRunStatusNotStarted;
    bool m_experiment = false;
    int m_experimentKind = 0;
    AString m_text;
    MessageWindow* m_messageSink = nullptr;
    IProgressMonitor* m_progressSink = nullptr;
    IUnknown* m_engine = nullptr;
    bool m_stopRequested = false;
    Clock::time_point m_lastActivity = Clock::now();
};
