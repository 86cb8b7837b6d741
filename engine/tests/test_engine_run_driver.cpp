// The host's run driver with real stand-in engine processes: a product run that starts the
// engine through the COM bridge, a job that completes, fails, stays silent or dies.
#include "engine/tests/EngineProcess.h"

#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/solution/EngineManager.h"
#include "platform/host/ui/ProgressMonitor.h"

#include <algorithm>
#include <chrono>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using engine_test::EngineProcessTest;

// Allocates from an explicit length, so the text needs no terminator. The caller owns the result
// and has to give it to SysFreeString, as Launch does.
BSTR Bstr(const std::wstring& s) { return SysAllocStringLen(s.data(), static_cast<unsigned>(s.size())); }

class ProcessRun;

// What the run of the product saw, and on which threads.
struct Seen {
    // Names of the calls in order, with direct repeats folded into one entry. Three IsJobDone
    // polls followed by Done leave two entries here but four in threads, so polling doesn't swamp
    // the order the tests look at.
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
    int stops = 0;
    void Note(const std::string& call)
    {
        if (calls.empty() || calls.back() != call) calls.push_back(call);
        threads.push_back(std::this_thread::get_id());
    }
};

// The engine's progress callbacks, handed on to the run.
class RunProgress : public win::com::RefCounted<IOrvelProgressInterface> {
public:
    explicit RunProgress(ProcessRun* run) : m_run(run) {}
    HRESULT Progress(double fraction, BSTR text) override;
    HRESULT Done(LONG status) override;
    HRESULT Message(BSTR packed) override;
    HRESULT GetMessageText(BSTR*) override { return S_OK; }
    HRESULT CosimNotify(LONG) override { return S_OK; }

private:
    // Not owned. The run holds a counted reference to this object, so a counted pointer back would
    // make a cycle.
    ProcessRun* m_run;
};

// A product's run on the stand-in engine, as small as the driver needs it.
class ProcessRun : public EngineRun {
public:
    ProcessRun(EngineManager* manager, Seen& seen, fs::path netlist)
        : EngineRun(manager, SolutionVariationKey()), m_seen(seen), m_netlist(std::move(netlist))
    {
    }
    // Covers a run that is destroyed without ReleaseCallbacks. That method sets the pointer to
    // null, so the reference is not given back twice.
    ~ProcessRun() override
    {
        if (m_progress) m_progress->Release();
    }

    // The downcast holds because CreateEngine hands out an IOrvelEngine. The result is null while
    // there is no engine, which Stop and IsJobDone check for.
    IOrvelEngine* Engine() const { return static_cast<IOrvelEngine*>(GetEngine()); }
    Seen& Record() { return m_seen; }

    // Tells the engine first, then sets the status, then reports to the manager, so the manager
    // finds the final status already in place. The result of StopJob is ignored, so the run ends
    // as stopped even if the engine no longer answers.
    void Stop() override
    {
        m_seen.Note("Stop");
        ++m_seen.stops;
        if (Engine()) Engine()->StopJob(GetJobNumber(), 0);
        SetStatus(kRunStatusStopped);
        GetEngineManager()->AnalysisIsDone(this);
    }
    // Without an engine there is nothing to wait for, so the job counts as done. A failed call
    // counts as not done: an engine that has died is not taken here for one that finished.
    bool IsJobDone() override
    {
        m_seen.Note("IsJobDone");
        if (!Engine()) return true;
        LONG done = 0;
        return SUCCEEDED(Engine()->GetJobDone(GetJobNumber(), &done)) && done;
    }
    IUnknown* CreateEngine(IUnknown*, bool& flag) override
    {
        m_seen.Note("CreateEngine");
        flag = true;
        void* p = nullptr;
        HRESULT hr = CoCreateInstanceForCoSimulation(kOrvelEngineProgId, CLSID_OrvelEngine, nullptr,
                                                     kOrvelEngineClassContext, IOrvelEngine::kIid, &p);
        if (FAILED(hr)) {
            SetStatus(kRunStatusFailed);
            return nullptr;
        }
        // The object was asked for by IOrvelEngine::kIid, so the untyped pointer can be cast
        // straight to that interface.
        return static_cast<IOrvelEngine*>(p);
    }
    HRESULT CreateCallbacks() override
    {
        m_seen.Note("CreateCallbacks");
        m_progress = new RunProgress(this);
        // The run's own reference, which keeps the callback object alive until ReleaseCallbacks or
        // the destructor gives it back.
        m_progress->AddRef();
        return S_OK;
    }
    HRESULT ReleaseCallbacks() override
    {
        m_seen.Note("ReleaseCallbacks");
        if (m_progress) m_progress->Release();
        m_progress = nullptr;
        return S_OK;
    }
    // The engine gets file paths, not the netlist text. The text is therefore written first, and
    // the temporary stream closes the file at the end of its statement, before StartJob can have
    // it read.
    HRESULT Launch(const AString& netlist) override
    {
        m_seen.Note("Launch");
        std::ofstream(m_netlist) << netlist.UTF8();
        BSTR n = Bstr(m_netlist.wstring());
        BSTR p = Bstr(L"project");
        BSTR r = Bstr(m_netlist.wstring() + L"_temp.sdf");
        LONG job = 0;
        const HRESULT hr = Engine()->StartJob(m_progress, nullptr, n, p, r, &job);
        SysFreeString(n);
        SysFreeString(p);
        SysFreeString(r);
        // Stop and IsJobDone address the job by this number. If StartJob fails without writing
        // one, it is 0.
        SetJobNumber(job);
        if (FAILED(hr)) SetStatus(kRunStatusFailed);
        return hr;
    }
    // The engine's done call.
    void OnDone(LONG status)
    {
        m_seen.Note("Done");
        // Only status 2 means failure: a script's "done 2" gives a failed run, while "done 0" or
        // another value gives a succeeded one. The status is set before the manager is told.
        SetStatus(status == 2 ? kRunStatusFailed : kRunStatusSucceeded);
        GetEngineManager()->AnalysisIsDone(this);
    }

private:
    Seen& m_seen;
    fs::path m_netlist;
    RunProgress* m_progress = nullptr;
};

HRESULT RunProgress::Progress(double fraction, BSTR text)
{
    m_run->Record().Note("Progress");
    m_run->UpdateProgressBar(fraction, AString(std::wstring(text, SysStringLen(text))));
    return S_OK;
}

HRESULT RunProgress::Done(LONG status)
{
    m_run->OnDone(status);
    return S_OK;
}

HRESULT RunProgress::Message(BSTR packed)
{
    m_run->Record().Note("Message");
    BrevixMessage m;
    // Text that can't be unpacked is dropped, yet the engine still gets S_OK and the call is still
    // recorded.
    if (m.Unpack(AString(std::wstring(packed, SysStringLen(packed))))) m_run->PostRunMessage(DesktopMessage(m, nullptr, nullptr));
    return S_OK;
}

class ProcessManager : public EngineManager {
public:
    // dir: the test's folder, set once the test has begun.
    ProcessManager(Seen& seen, const fs::path& dir) : EngineManager(nullptr), m_seen(seen), m_dir(dir)
    {
        GetRunLimits().pumpSlice = 10ms;
    }
    EngineRun* NewEngineRun() override { return new ProcessRun(this, m_seen, m_dir / "DV1_S1_V1.cir"); }

private:
    Seen& m_seen;
    // A reference, because the manager is built together with the fixture, before the folder is
    // known. The path is read only when NewEngineRun makes a run.
    const fs::path& m_dir;
};

// The least a design instance can offer the driver. The name "Amp" comes back in the captions and
// messages the tests compare.
class TestInstance : public IDesignInstance {
public:
    explicit TestInstance(CDesktop& desktop) : m_desktop(desktop) {}
    IDesign* GetIDesign() const override { return nullptr; }
    AString GetInstanceName() const override { return L"Amp"; }
    IDesktop* GetInstanceDesktop() override { return &m_desktop; }

private:
    CDesktop& m_desktop;
};

class EngineRunDriverTest : public EngineProcessTest {
protected:
    void SetUp() override
    {
        EngineProcessTest::SetUp();
        // A fatal check: if registration fails, googletest skips the test body instead of starting
        // runs without an engine.
        ASSERT_EQ(RegisterEngine(), 0u);
        desktop.SetProgressDisplay(&display);
    }
    void TearDown() override
    {
        // The variable belongs to the whole process and would otherwise carry this test's script
        // over to the next one.
        unsetenv("TARVIC_ENGINE_SCRIPT");
        EngineProcessTest::TearDown();
    }
    // Writes the script and publishes its path before the run starts, since the engine is only
    // created during AnalyzeBlocking. The call returns when the run has ended, so took covers the
    // whole run. A repeated call overwrites both the file and the variable.
    RunStatusType Run(const std::string& script)
    {
        std::ofstream(dir / "job.txt") << script;
        setenv("TARVIC_ENGINE_SCRIPT", (dir / "job.txt").c_str(), 1);
        started = std::chrono::steady_clock::now();
        const RunStatusType status = manager.AnalyzeBlocking(&instance, nullptr, AString(L"* amp\n.end\n"),
                                                             SolutionVariationKey(1, L""), nullptr, false, nullptr);
        took = std::chrono::steady_clock::now() - started;
        return status;
    }
    bool AllOnThisThread() const
    {
        for (const std::thread::id& t : seen.threads)
            if (t != std::this_thread::get_id()) return false;
        return true;
    }

    CDesktop desktop;
    CRecordingProgressDisplay display;
    TestInstance instance{desktop};
    Seen seen;
    // Declared after seen because it keeps a reference to it; members are destroyed in reverse, so
    // the manager goes first.
    ProcessManager manager{seen, dir};
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::duration took{};
};

struct ProcessCase {
    const char* name;
    const char* script;
    std::chrono::milliseconds silence;
    RunStatusType status;
    int stops;
    bool done;  // the engine's done call arrived
};

TEST_F(EngineRunDriverTest, JobsOfTheEngineEndTheRunAsTheTableSays)
{
    // In the silent case the engine would wait 20000 ms but the limit is 300 ms, so the host calls
    // Stop once and no done call arrives. In the last case the 200 ms wait is far below 60 s, so
    // the crash ends the run, not the limit.
    const ProcessCase cases[] = {
        {"completes", "progress 0.5 \"Solving\"\nmessage warning 5 \"careful\"\ndone 0\n", 60s, kRunStatusSucceeded, 0,
         true},
        {"fails", "progress 0.5\ndone 2\n", 60s, kRunStatusFailed, 0, true},
        {"silent engine", "progress 0.1\nwait 20000\ndone 0\n", 300ms, kRunStatusStopped, 1, false},
        {"engine dies", "progress 0.1\ncrash\n", 60s, kRunStatusFailed, 0, false},
        {"engine hangs and dies on its own", "progress 0.1\nwait 200\ncrash\n", 60s, kRunStatusFailed, 0, false},
    };
    for (const ProcessCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place, since the manager and its runs refer to this very object. Clearing
        // the messages as well keeps one case from passing on the results of the one before.
        seen = Seen();
        desktop.GetMessageHandler()->Clear();
        manager.GetRunLimits().engineSilence = c.silence;
        manager.GetRunLimits().endGrace = 5s;
        EXPECT_EQ(Run(c.script), c.status);
        EXPECT_EQ(seen.stops, c.stops);
        EXPECT_EQ(std::find(seen.calls.begin(), seen.calls.end(), "Done") != seen.calls.end(), c.done);
        // No run waits out the 60 s silence limit: the engine's end, or the short limit, ends it
        // (the bound leaves room for a loaded machine or a sanitizer build).
        EXPECT_LT(took, 30s);
        EXPECT_TRUE(AllOnThisThread());
        // The message window shows the end of the run.
        EXPECT_NE(desktop.GetMessageHandler()->GetLastMessageText().Find(L"Run "), -1);
        EXPECT_EQ(seen.calls.back(), "ReleaseCallbacks");
        // What the engine posted went to the message window before the end of the run.
        const auto& shown = desktop.GetMessageHandler()->GetMessages();
        const bool careful = std::any_of(shown.begin(), shown.end(), [](const DesktopMessage& m) {
            return m.GetMessage().GetText1() == AString(L"careful");
        });
        // Only the first script sends this message, so the other cases also prove that nothing was
        // left over.
        EXPECT_EQ(careful, std::string(c.name) == "completes");
    }
}

TEST_F(EngineRunDriverTest, ADeadEngineIsNamedAndASilentOneIsStoppedOnce)
{
    manager.GetRunLimits().engineSilence = 60s;
    EXPECT_EQ(Run("progress 0.2 \"Starting\"\ncrash\n"), kRunStatusFailed);
    const auto& messages = desktop.GetMessageHandler()->GetMessages();
    // Fatal, because the next line indexes from the end and needs two messages: the cause first,
    // then the run's closing line.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2].GetMessage().GetMessageText(),
              L"Run 1: the simulator engine ended before its job was done.");
    EXPECT_EQ(messages.back().GetMessage().GetMessageText(), L"Run 1: simulation of setup 1 of 'Amp' failed.");

    desktop.GetMessageHandler()->Clear();
    seen = Seen();
    manager.GetRunLimits().engineSilence = 200ms;
    EXPECT_EQ(Run("progress 0.1\nhang\n"), kRunStatusStopped);
    EXPECT_EQ(seen.stops, 1);
    // The same manager is used again, so the numbering goes on to Run 2 although the messages and
    // the record were cleared.
    EXPECT_EQ(desktop.GetMessageHandler()->GetLastMessageText(), L"Run 2: simulation of setup 1 of 'Amp' was stopped.");
}

TEST_F(EngineRunDriverTest, TheUserStopsARunningJob)
{
    // The display asks for the cancel at its second update, so the stop comes while the job is in
    // its 20 s wait. The 10 s bound below shows that the wait was cut short.
    display.RequestCancelAtUpdate(2);
    EXPECT_EQ(Run("progress 0.1\nwait 20000\ndone 0\n"), kRunStatusStopped);
    EXPECT_EQ(seen.stops, 1);
    EXPECT_LT(took, 10s);
    // The job's progress reached the display under the run's caption.
    EXPECT_EQ(display.GetLines().front(), AString(L"open Simulating setup 1 of 'Amp'"));
    EXPECT_EQ(display.GetLines().back(), AString(L"close Simulating setup 1 of 'Amp'"));
}

} // namespace
