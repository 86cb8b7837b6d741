// The run framework with a recording product: the order of a run's operations, the ends
// of a run (failed start, user stop, silent engine, exceptions), queued and blocking runs.
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/solution/EngineManager.h"
#include "platform/host/solution/SimulationSetup.h"
#include "platform/host/ui/ProgressMonitor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What the product saw: one line per call, and the thread of each call.
struct Recorder {
    std::vector<std::string> calls;
    // Filled in step with calls, so the entry at one index belongs to the call at the same index.
    std::vector<std::thread::id> threads;
    std::vector<std::wstring> launched;  // netlists handed to Launch
    // Counts the requests themselves; Distinct() would fold two Stop calls in a row into one.
    int stops = 0;
    // Everything a run or manager does goes through here, so the one list shows the calls of both
    // in their true order.
    void Note(const std::string& call)
    {
        calls.push_back(call);
        threads.push_back(std::this_thread::get_id());
    }
    // The calls with repeats of one call in a row shown once (IsJobDone is polled).
    std::vector<std::string> Distinct() const
    {
        // Just neighbours are folded. Three polls, a Stop and one more poll give IsJobDone, Stop,
        // IsJobDone, so a poll after the stop stays visible however many came before it.
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (out.empty() || out.back() != c) out.push_back(c);
        return out;
    }
};

// How the product's run behaves.
struct Behaviour {
    // False makes GetRunNetlist refuse, which ends the run before an engine is asked for.
    bool netlist = true;
    bool bind = true;
    // False makes CreateEngine mark the run failed and return null.
    bool engine = true;
    HRESULT callbacks = S_OK;
    HRESULT launch = S_OK;
    bool throwAtLaunch = false;
    // With 3, the first two polls report progress and the third completes the run.
    int pollsUntilDone = 3;  // 0: never done (until stopped)
    bool silent = false;     // reports no progress
    // Applied by the poll that completes the run; a stopped run takes kRunStatusStopped from
    // Stop() instead.
    RunStatusType endStatus = kRunStatusSucceeded;
};

// An engine object of the product's own, in process.
class FakeEngine final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID, void** ppv) override
    {
        if (ppv) *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The count starts at 0, so whoever makes the object must call AddRef before handing it on.
    // The Release that brings it back to 0 deletes the object.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        const ULONG n = --refs;
        if (n == 0) delete this;
        return n;
    }
    // Open to the tests, which read it to see how many references are left.
    ULONG refs = 0;
};

// Plays the product's side of a run: each override notes its call and then behaves as the
// Behaviour says. What is not overridden, such as the engine pointer and the progress bar, stays
// with EngineRun, so the tests exercise the host's own driver.
class RecordingRun : public EngineRun {
public:
    // The behaviour is copied, so changing the manager's settings later does not touch a run
    // already made. The recorder is held by reference and must outlive the run.
    RecordingRun(EngineManager* manager, Recorder& recorder, const Behaviour& behaviour)
        : EngineRun(manager, SolutionVariationKey()), m_rec(recorder), m_how(behaviour)
    {
    }
    // Noted so that the expected lists can fix when the run is freed: after ReleaseCallbacks, as
    // their last entry.
    ~RecordingRun() override { m_rec.Note("~Run"); }

    // Ends the run from the product's side: the flag makes the next IsJobDone answer true, the
    // status becomes stopped, and the manager is told that the analysis is done.
    void Stop() override
    {
        m_rec.Note("Stop");
        ++m_rec.stops;
        m_stopped = true;
        // Set before the manager is called, so that anything AnalysisIsDone reads from the run is
        // already its end state.
        SetStatus(kRunStatusStopped);
        GetEngineManager()->AnalysisIsDone(this);
    }
    // Stands in for an engine that works between polls. Each call is one step of the job: it
    // either reports progress and answers false, or completes the run and answers true.
    bool IsJobDone() override
    {
        m_rec.Note("IsJobDone");
        // Comes before the counting, so a stopped run does not complete a second time. Without it,
        // a run with pollsUntilDone 0 would keep answering false after the stop.
        if (m_stopped) return true;
        ++m_polls;
        if (m_how.pollsUntilDone > 0 && m_polls >= m_how.pollsUntilDone) {
            // The engine's done call: the product completes the run.
            SetStatus(m_how.endStatus);
            GetEngineManager()->AnalysisIsDone(this);
            return true;
        }
        // Poll 1 reports 0.25 and poll 2 reports 0.5. The fraction is not capped, so a run of 40
        // polls passes 1 from its fifth poll on. A silent run skips the report, which leaves the
        // watchdog nothing to go by.
        if (!m_how.silent) UpdateProgressBar(0.25 * m_polls, AString::Format(L"step %d", m_polls));
        return false;
    }
    // Noted and passed on, so the end status is the one the host's base class works out.
    RunStatusType SimulationIsDone() override
    {
        m_rec.Note("SimulationIsDone");
        return EngineRun::SimulationIsDone();
    }
    bool BindSimulationSetup(const SolutionVariationKey&) override
    {
        m_rec.Note("BindSimulationSetup");
        return m_how.bind;
    }
    void NotifyClientsOnCompletion() override { m_rec.Note("NotifyClientsOnCompletion"); }
    // Returns the engine with one reference, which passes to the caller. The flag is set to true
    // even when no engine is made, so the null return and the status are what tell of the failure.
    IUnknown* CreateEngine(IUnknown*, bool& flag) override
    {
        m_rec.Note("CreateEngine");
        flag = true;
        if (!m_how.engine) {
            SetStatus(kRunStatusFailed);
            return nullptr;
        }
        auto* engine = new FakeEngine();
        // Raises the count from 0 to the one reference that is handed out.
        engine->AddRef();
        return engine;
    }
    // Unlike CreateEngine and Launch, this leaves the status alone when it fails. The table still
    // expects a failed run, so the driver has to conclude that from the HRESULT.
    HRESULT CreateCallbacks() override
    {
        m_rec.Note("CreateCallbacks");
        return m_how.callbacks;
    }
    HRESULT ReleaseCallbacks() override
    {
        m_rec.Note("ReleaseCallbacks");
        return S_OK;
    }
    HRESULT Launch(const AString& netlist) override
    {
        m_rec.Note("Launch");
        // Recorded before the failures below, so a launch that throws or fails still shows which
        // netlist it was given.
        m_rec.launched.push_back(netlist);
        // The exception leaves the status untouched; that the run ends as failed is the work of
        // the driver that catches it.
        if (m_how.throwAtLaunch) throw std::runtime_error("launch went wrong");
        if (FAILED(m_how.launch)) SetStatus(kRunStatusFailed);
        return m_how.launch;
    }
    // The base class is called too, so the host's own end message is posted as in a real run.
    void PostEndOfRunMessage() override
    {
        m_rec.Note("PostEndOfRunMessage");
        EngineRun::PostEndOfRunMessage();
    }

private:
    Recorder& m_rec;
    Behaviour m_how;
    int m_polls = 0;
    bool m_stopped = false;
};

// The manager under test with two product hooks replaced: it makes recording runs and supplies
// their netlists. Queueing, pumping, stopping and cleaning up remain those of EngineManager.
class RecordingManager : public EngineManager {
public:
    explicit RecordingManager(Recorder& recorder) : EngineManager(nullptr), m_rec(recorder)
    {
        // These are starting values of this one manager. A test or a table case can still change
        // the limits before a run, as the watchdog cases do with engineSilence.
        GetRunLimits().pumpSlice = 1ms;
        GetRunLimits().endGrace = 200ms;
    }
    // Hands each run the behaviour as it stands at this moment, so settings have to be made before
    // the run is created. Null stands for a product that offers no runs.
    EngineRun* NewEngineRun() override { return makeRuns ? new RecordingRun(this, m_rec, how) : nullptr; }
    bool GetRunNetlist(IDesignInstance*, const SolutionVariationKey& key, ISimulationSetup*, EngineRun*,
                       AString& netlist) override
    {
        m_rec.Note("GetRunNetlist");
        if (!how.netlist) return false;
        // A netlist given by the caller is kept; just an empty one is filled in. Key 4 gives the
        // text "* setup 4", followed by the .end line.
        if (netlist.IsEmpty()) netlist = AString::Format(L"* setup %d\n.end\n", key.GetSimSetupKey());
        return true;
    }

    // Read when a run is made and again when its netlist is asked for, so a change between the two
    // reaches the netlist but not the run.
    Behaviour how;
    bool makeRuns = true;

private:
    Recorder& m_rec;
};

// A design instance shown on a desktop with a recording progress display.
class TestInstance : public IDesignInstance {
public:
    // The desktop is held by reference and has to outlive the instance.
    explicit TestInstance(CDesktop& desktop) : m_desktop(desktop) {}
    IDesign* GetIDesign() const override { return nullptr; }
    // This name turns up in the progress captions and in the messages that the tests compare.
    AString GetInstanceName() const override { return L"Amp"; }
    IDesktop* GetInstanceDesktop() override { return &m_desktop; }

private:
    CDesktop& m_desktop;
};

class RunDriverTest : public ::testing::Test {
protected:
    void SetUp() override { desktop.SetProgressDisplay(&display); }

    std::vector<AString> MessageTexts() const
    {
        std::vector<AString> out;
        // The cast is needed because this helper is const while the message handler is asked of a
        // non-const desktop; the list is just read.
        for (const DesktopMessage& m : const_cast<CDesktop&>(desktop).GetMessageHandler()->GetMessages())
            out.push_back(m.GetMessage().GetMessageText());
        return out;
    }
    // True for an empty record as well, so a test that relies on this should also check that calls
    // were made.
    bool AllOnThisThread() const
    {
        for (const std::thread::id& t : rec.threads)
            if (t != std::this_thread::get_id()) return false;
        return true;
    }

    // The order of these members matters: the instance is built from the desktop and the manager
    // from the recorder. Destruction runs backwards, so the manager goes before the recorder, into
    // which a run it still holds would note its end.
    CDesktop desktop;
    CRecordingProgressDisplay display;
    TestInstance instance{desktop};
    Recorder rec;
    RecordingManager manager{rec};
};

// Compared with Recorder::Distinct(), so the three polls of a default run appear as one IsJobDone.
const std::vector<std::string> kWholeRun = {
    "GetRunNetlist", "BindSimulationSetup",       "CreateEngine",     "CreateCallbacks", "Launch", "IsJobDone",
    "SimulationIsDone", "PostEndOfRunMessage", "NotifyClientsOnCompletion", "ReleaseCallbacks", "~Run"};

// One way for a run to end: arrange sets it up, the other fields are what must be seen afterwards.
struct RunCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; all they may change
    // comes in through the three arguments.
    void (*arrange)(Behaviour&, CRecordingProgressDisplay&, RunLimits&);
    std::vector<std::string> calls;  // distinct calls in order
    RunStatusType status;
    // The raw number of Stop calls, since the folded list cannot tell one from two in a row.
    int stops;
    const wchar_t* lastMessage;  // the end of the run in the message window
};

// Without an engine the run skips callbacks, launch and polling, yet goes through the same closing
// calls from SimulationIsDone to ~Run.
const std::vector<std::string> kNoPumping = {"GetRunNetlist", "BindSimulationSetup", "CreateEngine",
                                             "SimulationIsDone", "PostEndOfRunMessage", "NotifyClientsOnCompletion",
                                             "ReleaseCallbacks", "~Run"};

// The cases differ in where the run breaks off, but the tail is the same in all: SimulationIsDone,
// PostEndOfRunMessage, NotifyClientsOnCompletion, ReleaseCallbacks, ~Run. ReleaseCallbacks comes
// even when CreateCallbacks failed or was not reached, so a product must cope with that.
const RunCase kRunCases[] = {
    {"whole run", [](Behaviour&, CRecordingProgressDisplay&, RunLimits&) {}, kWholeRun, kRunStatusSucceeded, 0,
     L"Run 1: simulation of setup 4 (w=2) of 'Amp' completed."},
    {"job failed", [](Behaviour& b, CRecordingProgressDisplay&, RunLimits&) { b.endStatus = kRunStatusFailed; },
     kWholeRun, kRunStatusFailed, 0, L"Run 1: simulation of setup 4 (w=2) of 'Amp' failed."},
    {"engine cannot be created", [](Behaviour& b, CRecordingProgressDisplay&, RunLimits&) { b.engine = false; },
     kNoPumping, kRunStatusFailed, 0, L"Run 1: simulation of setup 4 (w=2) of 'Amp' failed."},
    {"launch fails",
     [](Behaviour& b, CRecordingProgressDisplay&, RunLimits&) { b.launch = E_FAIL; },
     {"GetRunNetlist", "BindSimulationSetup", "CreateEngine", "CreateCallbacks", "Launch", "SimulationIsDone",
      "PostEndOfRunMessage", "NotifyClientsOnCompletion", "ReleaseCallbacks", "~Run"},
     kRunStatusFailed, 0, L"Run 1: simulation of setup 4 (w=2) of 'Amp' failed."},
    {"callbacks cannot be made",
     [](Behaviour& b, CRecordingProgressDisplay&, RunLimits&) { b.callbacks = E_OUTOFMEMORY; },
     {"GetRunNetlist", "BindSimulationSetup", "CreateEngine", "CreateCallbacks", "SimulationIsDone",
      "PostEndOfRunMessage", "NotifyClientsOnCompletion", "ReleaseCallbacks", "~Run"},
     kRunStatusFailed, 0, L"Run 1: simulation of setup 4 (w=2) of 'Amp' failed."},
    {"no netlist",
     [](Behaviour& b, CRecordingProgressDisplay&, RunLimits&) { b.netlist = false; },
     {"GetRunNetlist", "SimulationIsDone", "PostEndOfRunMessage", "NotifyClientsOnCompletion", "ReleaseCallbacks",
      "~Run"},
     kRunStatusFailed, 0, L"Run 1: simulation of setup 4 (w=2) of 'Amp' failed."},
    {"user stops while it pumps",
     [](Behaviour& b, CRecordingProgressDisplay& d, RunLimits&) {
         // The job would not finish by itself, so the cancel request at the second progress update
         // is what ends it. The IsJobDone after Stop is the poll that finds the run stopped.
         b.pollsUntilDone = 0;
         d.RequestCancelAtUpdate(2);
     },
     {"GetRunNetlist", "BindSimulationSetup", "CreateEngine", "CreateCallbacks", "Launch", "IsJobDone", "Stop",
      "IsJobDone", "SimulationIsDone", "PostEndOfRunMessage", "NotifyClientsOnCompletion", "ReleaseCallbacks", "~Run"},
     kRunStatusStopped, 1, L"Run 1: simulation of setup 4 (w=2) of 'Amp' was stopped."},
    {"silent engine",
     [](Behaviour& b, CRecordingProgressDisplay&, RunLimits& l) {
         // With no end and no progress report, nothing but the 30 ms silence limit can end this
         // run. The driver then asks for the stop itself, through the same Stop call as a user's
         // cancel.
         b.pollsUntilDone = 0;
         b.silent = true;
         l.engineSilence = 30ms;
     },
     {"GetRunNetlist", "BindSimulationSetup", "CreateEngine", "CreateCallbacks", "Launch", "IsJobDone", "Stop",
      "IsJobDone", "SimulationIsDone", "PostEndOfRunMessage", "NotifyClientsOnCompletion", "ReleaseCallbacks", "~Run"},
     kRunStatusStopped, 1, L"Run 1: simulation of setup 4 (w=2) of 'Amp' was stopped."},
    {"busy engine is not stopped by the watchdog",
     [](Behaviour& b, CRecordingProgressDisplay&, RunLimits& l) {
         // The same 30 ms limit as for the silent engine, but here 39 of the 40 polls report
         // progress. Each report has to start the silence anew; if the limit counted from the
         // launch, a long and busy run could be stopped.
         b.pollsUntilDone = 40;
         l.engineSilence = 30ms;
     },
     kWholeRun, kRunStatusSucceeded, 0, L"Run 1: simulation of setup 4 (w=2) of 'Amp' completed."},
    {"product throws",
     [](Behaviour& b, CRecordingProgressDisplay&, RunLimits&) { b.throwAtLaunch = true; },
     {"GetRunNetlist", "BindSimulationSetup", "CreateEngine", "CreateCallbacks", "Launch", "SimulationIsDone",
      "PostEndOfRunMessage", "NotifyClientsOnCompletion", "ReleaseCallbacks", "~Run"},
     kRunStatusFailed, 0, L"Run 1: simulation of setup 4 (w=2) of 'Amp' failed."},
};

TEST_F(RunDriverTest, RunsEndAsTheTableSays)
{
    for (const RunCase& c : kRunCases) {
        SCOPED_TRACE(c.name);
        // Recorder, manager and desktop are new for each case, which is why the run id is 1 each
        // time and the message window holds messages of this run alone.
        Recorder r;
        RecordingManager m(r);
        CDesktop d;
        CRecordingProgressDisplay shown;
        d.SetProgressDisplay(&shown);
        TestInstance inst(d);
        // Must come before AnalyzeBlocking: the run copies the behaviour when it is made, so a
        // later change would not reach it.
        c.arrange(m.how, shown, m.GetRunLimits());
        long runId = 0;
        // No setup object is passed, so the messages name the setup by the key's number and add
        // its variation: "setup 4 (w=2)".
        const RunStatusType status =
            m.AnalyzeBlocking(&inst, nullptr, AString(), SolutionVariationKey(4, L"w=2"), nullptr, false, &runId);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(runId, 1);
        // The list ends with ~Run, so the run is already freed when AnalyzeBlocking returns; the
        // checks below therefore use the manager's record of finished runs.
        EXPECT_EQ(r.Distinct(), c.calls);
        EXPECT_EQ(r.stops, c.stops);
        ASSERT_FALSE(d.GetMessageHandler()->GetMessages().empty());
        EXPECT_EQ(d.GetMessageHandler()->GetLastMessageText(), AString(c.lastMessage));
        ASSERT_EQ(m.GetFinishedRuns().size(), 1u);
        EXPECT_EQ(m.GetFinishedRuns()[0].status, c.status);
        // The id stays in the finished record but no longer leads to a run object.
        EXPECT_EQ(m.FindEngineRun(runId), nullptr);
        // A launched run is shown under its caption from start to end.
        ASSERT_FALSE(shown.GetLines().empty());
        // The caption opens even for runs that fail before the launch, and the last line shows
        // that it is closed again whatever ended the run.
        EXPECT_EQ(shown.GetLines().front(), AString(L"open Simulating setup 4 of 'Amp'"));
        EXPECT_EQ(shown.GetLines().back(), AString(L"close Simulating setup 4 of 'Amp'"));
        // Product code is called on the thread that asked for the run, also when the run fails or
        // is stopped.
        for (const std::thread::id& t : r.threads) EXPECT_EQ(t, std::this_thread::get_id());
    }
}

TEST_F(RunDriverTest, AWholeRunShowsItsProgressAndCallsTheManagerOnce)
{
    const RunStatusType status =
        manager.AnalyzeBlocking(&instance, nullptr, AString(L"* given\n.end\n"), SolutionVariationKey(3, L""), nullptr,
                                false, nullptr);
    EXPECT_EQ(status, kRunStatusSucceeded);
    // The netlist the run was given is the one launched (the product does not replace it).
    ASSERT_EQ(rec.launched.size(), 1u);
    EXPECT_EQ(rec.launched[0], L"* given\n.end\n");
    // The run reports its end once, in the last poll; the driver must not add a report of its own.
    EXPECT_EQ(manager.GetFinishedRuns()[0].analysisDoneCalls, 1);
    // Three polls give two updates, because the third completes the run without reporting
    // progress.
    EXPECT_EQ(display.GetLines(),
              (std::vector<AString>{L"open Simulating setup 3 of 'Amp'", L"update Simulating setup 3 of 'Amp' 0.250 step 1",
                                    L"update Simulating setup 3 of 'Amp' 0.500 step 2",
                                    L"close Simulating setup 3 of 'Amp'"}));
    EXPECT_TRUE(AllOnThisThread());
}

TEST_F(RunDriverTest, AStopAsksTheProductOnceAndASilentEngineIsNamed)
{
    manager.how.pollsUntilDone = 0;
    manager.how.silent = true;
    // The limit shows up in the message in seconds: 20 ms becomes "0.02 s".
    manager.GetRunLimits().engineSilence = 20ms;
    EXPECT_EQ(manager.AnalyzeBlocking(&instance, nullptr, AString(), SolutionVariationKey(1, L""), nullptr, false, nullptr),
              kRunStatusStopped);
    EXPECT_EQ(rec.stops, 1);
    const std::vector<AString> texts = MessageTexts();
    // The first message is the watchdog's warning with the reason, the second is the usual message
    // about the end of the run.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], L"Run 1: the simulator engine reported nothing for 0.02 s; the run is stopped.");
    EXPECT_EQ(desktop.GetMessageHandler()->GetMessages()[0].GetMessage().GetSeverity(), BrevixMessage::kWarning);

    // A stop asked through the manager while the run is queued reaches the product once too.
    rec = Recorder();
    // The behaviour is still silent and without an end. A limit of a minute keeps the watchdog out
    // of it, so the stop asked below is what ends this run.
    manager.GetRunLimits().engineSilence = std::chrono::minutes(1);
    long runId = 0;
    EXPECT_EQ(manager.Analyze(&instance, nullptr, AString(), SolutionVariationKey(1, L""), nullptr, false, &runId),
              kRunStatusQueued);
    EXPECT_TRUE(manager.StopRun(runId));
    // An id that belongs to no run is answered with false, and the queued run is not affected.
    EXPECT_FALSE(manager.StopRun(runId + 100));
    // A run stopped while it waited still counts as processed: it goes through the queue and
    // leaves a record.
    EXPECT_EQ(manager.ProcessQueuedRuns(), 1);
    EXPECT_EQ(rec.stops, 1);
    EXPECT_EQ(manager.GetFinishedRuns().back().status, kRunStatusStopped);
}

TEST_F(RunDriverTest, AnEmptyKeyListRunsNothing)
{
    EXPECT_EQ(manager.AnalyzeBlocking(&instance, nullptr, AString(L"x"), std::vector<SolutionVariationKey>{}, nullptr,
                                      false, nullptr),
              kRunStatusFailed);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_TRUE(manager.GetFinishedRuns().empty());
    // A value that no run is expected to have, so the check after the refused call shows that
    // runId was not written.
    long runId = -5;
    EXPECT_FALSE(manager.Simulate(&instance, {}, false, false, runId, false, id::kNoExperiment, AString(), 0, 0));
    EXPECT_EQ(runId, -5);
    EXPECT_EQ(manager.GetQueuedRunCount(), 0u);
    // Without runs of a product nothing runs either.
    manager.makeRuns = false;
    // NewEngineRun now returns null. The call fails without even asking for a netlist, as the
    // empty record below shows.
    EXPECT_EQ(manager.AnalyzeBlocking(&instance, nullptr, AString(L"x"), SolutionVariationKey(1, L""), nullptr, false,
                                      nullptr),
              kRunStatusFailed);
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(RunDriverTest, QueuedAndBlockingRunsOfTwoSetupsStayApart)
{
    // The setups have names, so captions and messages say 'HB1' and 'LNA1' where the other tests
    // show the number of the key.
    BaseSimulationSetup hb(nullptr, L"HB1");
    BaseSimulationSetup lna(nullptr, L"LNA1");
    long first = 0;
    long second = 0;
    EXPECT_EQ(manager.Analyze(&instance, &hb, AString(L"* hb\n"), SolutionVariationKey(1, L"a=1"), nullptr, false, &first),
              kRunStatusQueued);
    EXPECT_EQ(manager.Analyze(&instance, &lna, AString(L"* lna\n"), SolutionVariationKey(2, L"a=2"), nullptr, false,
                              &second),
              kRunStatusQueued);
    EXPECT_NE(first, second);
    // A queued run can be found by its id before it has started.
    EXPECT_NE(manager.FindEngineRun(first), nullptr);
    EXPECT_NE(manager.FindEngineRun(first), manager.FindEngineRun(second));
    EXPECT_TRUE(rec.calls.empty());  // nothing runs before the event loop
    // One call works off the whole queue and returns how many runs it ended; the second call finds
    // nothing left.
    EXPECT_EQ(manager.ProcessQueuedRuns(), 2);
    EXPECT_EQ(manager.ProcessQueuedRuns(), 0);
    EXPECT_EQ(manager.FindEngineRun(first), nullptr);

    long third = 0;
    // Uses the first setup again with another variation, to show that nothing of its earlier run
    // is carried over into this one.
    EXPECT_EQ(manager.AnalyzeBlocking(&instance, &hb, AString(L"* hb again\n"), SolutionVariationKey(1, L"a=3"), nullptr,
                                      false, &third),
              kRunStatusSucceeded);
    // The queue is served in the order of the Analyze calls, and the blocking run comes last
    // because the queue was emptied before it.
    EXPECT_EQ(rec.launched, (std::vector<std::wstring>{L"* hb\n", L"* lna\n", L"* hb again\n"}));
    const auto& done = manager.GetFinishedRuns();
    ASSERT_EQ(done.size(), 3u);
    EXPECT_EQ(done[0].runId, first);
    EXPECT_EQ(done[1].runId, second);
    EXPECT_EQ(done[2].runId, third);
    // The key is kept with each record, so a result can be matched to its variation after the run
    // object is gone.
    EXPECT_EQ(done[0].key, SolutionVariationKey(1, L"a=1"));
    EXPECT_EQ(done[1].key, SolutionVariationKey(2, L"a=2"));
    EXPECT_EQ(done[2].key, SolutionVariationKey(1, L"a=3"));
    for (const auto& end : done) EXPECT_EQ(end.analysisDoneCalls, 1);
    // Each run's progress went to its own caption.
    std::vector<AString> opened;
    // Find gives the position of the text, so 0 picks the lines that begin with "open "; updates
    // and closings are left out.
    for (const AString& line : display.GetLines())
        if (line.Find(L"open ") == 0) opened.push_back(line);
    EXPECT_EQ(opened, (std::vector<AString>{L"open Simulating 'HB1' of 'Amp'", L"open Simulating 'LNA1' of 'Amp'",
                                            L"open Simulating 'HB1' of 'Amp'"}));
    const std::vector<AString> texts = MessageTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], AString::Format(L"Run %ld: simulation of setup 'HB1' (a=1) of 'Amp' completed.", first));
    EXPECT_EQ(texts[1], AString::Format(L"Run %ld: simulation of setup 'LNA1' (a=2) of 'Amp' completed.", second));
    EXPECT_TRUE(AllOnThisThread());
}

TEST_F(RunDriverTest, SimulateQueuesARunPerKey)
{
    long runId = 0;
    // Two keys of one setup make two separate runs, while the caller gets a single id back; the
    // checks below look up that one.
    ASSERT_TRUE(manager.Simulate(&instance, {SolutionVariationKey(1, L"x=1"), SolutionVariationKey(1, L"x=2")}, false,
                                 false, runId, false, static_cast<id::Experiment>(2), AString(), 0, 0));
    EXPECT_EQ(manager.GetQueuedRunCount(), 2u);
    ASSERT_NE(manager.FindEngineRun(runId), nullptr);
    EXPECT_TRUE(manager.FindEngineRun(runId)->IsExperiment());
    // The experiment passed to Simulate as 2 is read back from the run as the plain number.
    EXPECT_EQ(manager.FindEngineRun(runId)->GetExperimentKind(), 2);
    EXPECT_EQ(manager.FindEngineRun(runId)->GetStatus(), kRunStatusQueued);
    EXPECT_EQ(manager.ProcessQueuedRuns(), 2);
    // The second record has the second variation, so the keys are run in the order of the list.
    ASSERT_EQ(manager.GetFinishedRuns().size(), 2u);
    EXPECT_EQ(manager.GetFinishedRuns()[1].key.GetDesignVariationKey(), L"x=2");
}

TEST_F(RunDriverTest, ARunMadeOutsideTheQueueIsTrackedWhileAsked)
{
    // A co-simulation slave: made by the product for a master of another product and
    // tracked so the master's calls find it by its id.
    RecordingRun slave(&manager, rec, Behaviour());
    // The id is set by hand, as this run did not come from the manager's queue.
    slave.SetRunID(41);
    manager.SetupTracking(true, &slave);
    EXPECT_EQ(manager.FindEngineRun(41), &slave);
    // StopRun reaches a tracked run by its id just as it does a queued one, and leaves the request
    // on the run itself.
    EXPECT_TRUE(manager.StopRun(41));
    EXPECT_TRUE(slave.IsStopRequested());
    RecordingRun other(&manager, rec, Behaviour());
    // The same id on a different object: ending the tracking has to compare the run, not the
    // number, or one run could remove another.
    other.SetRunID(41);
    manager.SetupTracking(false, &other);  // not the tracked one: nothing changes
    EXPECT_EQ(manager.FindEngineRun(41), &slave);
    manager.SetupTracking(false, &slave);
    EXPECT_EQ(manager.FindEngineRun(41), nullptr);
    // Tracking does not queue the run, so the event loop would not try to start it.
    EXPECT_EQ(manager.GetQueuedRunCount(), 0u);
}

// Uses EngineRun itself instead of the recording run, to fix the defaults a product gets for the
// methods it does not override.
TEST(EngineRunBase, TheHostsRunHasNoEngineAndStopsAsAsked)
{
    Recorder rec;
    RecordingManager manager(rec);
    EngineRun run(&manager, SolutionVariationKey(2, L""));
    EXPECT_TRUE(run.IsJobDone());
    // Starts as true, so the false below proves that CreateEngine wrote it.
    bool flag = true;
    EXPECT_EQ(run.CreateEngine(nullptr, flag), nullptr);
    EXPECT_FALSE(flag);
    EXPECT_EQ(run.Launch(AString(L"x")), E_NOTIMPL);
    EXPECT_EQ(run.GetEngineInterfaceId(), nullptr);
    EXPECT_TRUE(run.AllowEngineTimeoutCheck());
    run.SetText(L"note");
    run.SetStatus(kRunStatusSucceeded);
    EXPECT_EQ(run.SimulationIsDone(), kRunStatusSucceeded);
    // The text set above is gone once SimulationIsDone has been called, while the status is
    // returned as it was.
    EXPECT_TRUE(run.GetText().IsEmpty());
    run.Stop();
    EXPECT_EQ(run.GetStatus(), kRunStatusStopped);
    // The base Stop reports to the manager as well, even for a run that was neither queued nor
    // tracked.
    EXPECT_EQ(manager.GetAnalysisDoneCount(run.GetRunID()), 1);
    // The engine it holds is released with it.
    auto* engine = new FakeEngine();
    // Two references: one for the run and one that keeps the object alive for the check below.
    engine->AddRef();
    engine->AddRef();
    // Takes over one of the references without adding its own. The count goes from 2 to 1 at
    // ReleaseEngine, and the Release at the end drops the last one and frees the engine.
    run.SetEngine(engine);
    run.ReleaseEngine();
    EXPECT_EQ(engine->refs, 1u);
    EXPECT_EQ(run.GetEngine(), nullptr);
    engine->Release();
}

} // namespace
