// The product's engine manager, engine run and progress callback on a recording engine
// double: solver information, run netlists, launch, completion, stop, co-simulation
// slaves, engine messages and the lifetime of the callback objects.
#include "engine/tests/EngineRunFixture.h"

#include "engine/OrvelProgressInterface.h"
#include "engine/OrvelSolutionInterface.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/DesignMessageHandler.h"
#include "platform/win/ComError.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <limits>
#include <list>
#include <sys/resource.h>

namespace {

using namespace run_test;

// Drives runs through their whole life while a recording double stands for the simulator. The
// manager makes the run, Launch writes the netlist and calls StartJob, and the test then plays the
// engine: it leaves a result file beside the netlist and calls the run's progress object. Done or
// Stop ends the run once, and the tests read the outcome from the run's status, the manager's
// counters, the posted messages and the report updates. Callback objects must exist before a
// launch. The fixture's host, instance and desktop are shared by the cases of a test, so loops
// clear or unregister what a case left behind.
BSTR Bstr(const std::wstring& s) { return SysAllocStringLen(s.data(), static_cast<unsigned>(s.size())); }
// The length comes from the BSTR itself, so embedded zeros survive, and a null string reads as
// empty.
std::wstring Text(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }
// Gives a message in the packed text form in which the engine sends it; the caller frees the
// string.
BSTR Packed(const BrevixMessage& m)
{
    const AString t = m.Pack();
    return Bstr(std::wstring(t));
}

class EngineRunTest : public RunFixture {};

}  // namespace

// Experiments 2, 3, 4 and 6 store an entry, even an empty one, while 0 and 5 store none. Only 6
// also sets the second flag of the recorded call.
TEST_F(EngineRunTest, SimulateStoresSolverInformationByExperiment)
{
    struct Case {
        int experiment;
        std::vector<SolutionVariationKey> keys;
        bool stored;
        std::vector<AString> names;
        bool secondFlag;
    };
    // Only the variable names of a key are stored, in the order of its text: this one gives w and
    // l, without their values.
    const SolutionVariationKey swept(static_cast<int>(host->GetID()), L"w='2mm' l='3mm'");
    // A key without a valid setup adds no name, though the entry itself is still stored.
    const SolutionVariationKey noSetup(SolutionVariationKey::kInvalidID, L"w='2mm'");
    const Case cases[] = {
        {2, {}, true, {}, false},
        {3, {}, true, {}, false},
        {4, {}, true, {}, false},
        {6, {}, true, {}, true},
        {0, {}, false, {}, false},
        {5, {}, false, {}, false},
        {2, {swept}, true, {L"w", L"l"}, false},
        {6, {swept}, true, {L"w", L"l"}, true},
        {3, {noSetup}, true, {}, false},
    };
    for (const Case& c : cases) {
        // A new manager for each case, so that an entry stored by one case cannot answer for the
        // next.
        COrvelEngineMgr own(nullptr);
        long runId = 0;
        own.Simulate(instance, c.keys, false, false, runId, false, static_cast<id::Experiment>(c.experiment), AString(),
                     0, 0);
        // The marker shows that a failed lookup leaves the caller's list alone, whereas a stored
        // entry replaces it, even with nothing.
        std::vector<AString> names{L"untouched"};
        EXPECT_EQ(own.GetSolverInfo(instance, names), c.stored) << c.experiment;
        EXPECT_EQ(names, c.stored ? c.names : std::vector<AString>{L"untouched"}) << c.experiment;
        EXPECT_EQ(own.GetLastSimulateCall().secondFlag, c.secondFlag) << c.experiment;
    }
}

TEST_F(EngineRunTest, ExperimentSixKeepsTheNamesOfARunningStep)
{
    const SolutionVariationKey first(static_cast<int>(host->GetID()), L"w='2mm'");
    const SolutionVariationKey second(static_cast<int>(host->GetID()), L"l='1mm'");
    // Run id 0 names no run, so this first call stores the name w without regard to any run's
    // status.
    long none = 0;
    manager->Simulate(instance, {first}, false, false, none, false, static_cast<id::Experiment>(6), AString(), 0, 0);
    SlaveEngineRun* slave = manager->CreateSlaveEngineRun(L"tran");
    auto* step = dynamic_cast<COrvelEngineRun*>(slave);
    ASSERT_NE(step, nullptr);
    // Simulate takes the run id by reference, so the id is kept here and the variable is set again
    // before each later call.
    const long stepId = step->GetRunID();
    long runId = stepId;
    EXPECT_EQ(manager->FindEngineRun(runId), step);

    // A found run that is not waiting: the names stay, the second flag is set all the same.
    step->SetStatus(kRunStatusRunning);
    manager->Simulate(instance, {second}, false, false, runId, false, static_cast<id::Experiment>(6), AString(), 0, 0);
    std::vector<AString> names;
    ASSERT_TRUE(manager->GetSolverInfo(instance, names));
    EXPECT_EQ(names, std::vector<AString>{L"w"});
    EXPECT_TRUE(manager->GetLastSimulateCall().secondFlag);
    // A waiting one: replaced.
    runId = stepId;
    // Only the status differs from the call before, and now l takes the place of w.
    step->SetStatus(kRunStatusWaiting);
    manager->Simulate(instance, {second}, false, false, runId, false, static_cast<id::Experiment>(6), AString(), 0, 0);
    ASSERT_TRUE(manager->GetSolverInfo(instance, names));
    EXPECT_EQ(names, std::vector<AString>{L"l"});
    // A found run without stored names is reported.
    manager->ForgetSolverInfo(instance);
    runId = stepId;
    step->SetStatus(kRunStatusRunning);
    // Collects failed assertions while it lives, so the test can look for the expected one by its
    // text.
    brv::ScopedAssertCapture asserts;
    manager->Simulate(instance, {second}, false, false, runId, false, static_cast<id::Experiment>(6), AString(), 0, 0);
    EXPECT_TRUE(asserts.Has("infoIter != mCurrentPellarinSolverInfo.end()"));
    // The test owns the slave run. Deleting it must also remove it from the manager's table, or a
    // lookup would return a dangling pointer.
    delete step;
    EXPECT_EQ(manager->FindEngineRun(stepId), nullptr) << "a slave run leaves the manager's table when it goes";
}

TEST_F(EngineRunTest, AStoppedRunAnswersFalseWithoutReachingTheHost)
{
    // The stop comes before Simulate, so the refusal rests on the state of the run named by the
    // id, not on the instance or the key.
    auto run = MakeRun();
    run->Stop();
    long runId = run->GetRunID();
    const size_t queued = manager->GetQueuedRunCount();
    EXPECT_FALSE(manager->Simulate(instance, {Key()}, false, false, runId, false, static_cast<id::Experiment>(2),
                                   AString(), 0, 0));
    // The unchanged queue length shows that the refusal came before the host was asked.
    EXPECT_EQ(manager->GetQueuedRunCount(), queued);
    std::vector<AString> names;
    EXPECT_FALSE(manager->GetSolverInfo(instance, names)) << "nothing stored for a refused call";
    // A run that is not stopped goes on to the host, which queues a run of the key.
    auto live = MakeRun();
    runId = live->GetRunID();
    EXPECT_TRUE(manager->Simulate(instance, {Key()}, false, false, runId, false, id::kNoExperiment, AString(), 0, 0));
    EXPECT_EQ(manager->GetQueuedRunCount(), queued + 1);
}

TEST_F(EngineRunTest, RunNetlistsByRunAndSetup)
{
    // Derives from the same base but is not the product's run class; the manager must notice this
    // before it uses the run as its own.
    struct OtherRun : EngineRun {
        OtherRun() : EngineRun(nullptr, SolutionVariationKey()) {}
    } other;
    // Declared outside the loop so that it outlives the runs, which tell their master when they
    // go.
    RecordingMaster master;
    struct Case {
        const char* what;
        bool ownRun;
        bool stopped;
        bool withMaster;
        int setupId;
        const wchar_t* given;
        bool answer;
        bool built;
    };
    // A netlist that is already filled is accepted as it is, even with the unknown setup 999. Only
    // an empty one is built by the setup, so there an unknown setup makes the call fail.
    const int setup = static_cast<int>(host->GetID());
    const Case cases[] = {
        {"filled, slave", true, false, true, setup, L"given", true, false},
        {"filled, unknown setup, slave", true, false, true, 999, L"given", true, false},
        {"filled, no master", true, false, false, setup, L"given", true, false},
        {"empty", true, false, false, setup, L"", true, true},
        {"unknown setup", true, false, false, 999, L"", false, false},
        {"stopped", true, true, false, setup, L"given", false, false},
        {"another class", false, false, false, setup, L"", false, false},
    };
    for (const Case& c : cases) {
        auto run = MakeRun(false);
        if (c.stopped) run->Stop();
        if (c.withMaster) run->SetMasterRun(&master);
        AString netlist(c.given);
        brv::ScopedAssertCapture asserts;
        const SolutionVariationKey key(c.setupId, instance->GetCurrentVariationKey());
        EXPECT_EQ(manager->GetRunNetlist(instance, key, nullptr, c.ownRun ? static_cast<EngineRun*>(run.get()) : &other, netlist), c.answer)
            << c.what;
        // A built netlist is recognised by its closing .end; in the other cases, refusals
        // included, the caller's text must come back unchanged.
        if (c.built)
            EXPECT_TRUE(netlist.Contains(AString(L".end"))) << c.what << ": " << netlist.UTF8();
        else
            EXPECT_EQ(netlist, AString(c.given)) << c.what;
        // Only a run of the wrong class is a programming error and asserts. A stopped run and an
        // unknown setup are ordinary refusals.
        EXPECT_EQ(asserts.Count() != 0, !c.ownRun) << c.what;
    }
}

TEST_F(EngineRunTest, LaunchWritesTheNetlistAndStartsTheJob)
{
    // An empty argument leaves no result file, which does not matter here because the job is never
    // completed.
    auto run = Launched("");
    ASSERT_EQ(engine->starts.size(), 1u);
    const LongFileName netlist(run->GetNetlistPath());
    EXPECT_EQ(netlist.GetFileName().Left(3), AString(L"DV1"));
    EXPECT_EQ(Read(run->GetNetlistPath()), "* netlist\n.end\n");
    EXPECT_EQ(AString(engine->starts[0].netlist), AString::FromUTF8(netlist.NativePath()));
    // The engine writes to a name of its own, the netlist's path with _temp.sdf added, so an
    // earlier .sdf result stays untouched while the job runs.
    EXPECT_EQ(engine->starts[0].results, engine->starts[0].netlist + L"_temp.sdf");
    EXPECT_EQ(engine->starts[0].project, L"P");
    EXPECT_EQ(run->GetJobNumber(), 17);
    // The cast gives the interface pointer within the object, which is the one the engine received
    // in StartJob.
    EXPECT_EQ(engine->progress, static_cast<IOrvelProgressInterface*>(run->GetProgressObject()));
    EXPECT_EQ(engine->solution, static_cast<IOrvelSolutionInterface*>(run->GetSolutionObject()));
    ASSERT_EQ(run->GetVariations().size(), 1u);
    EXPECT_EQ(run->GetVariations()[0]->GetSolution(), host->GetSolution());
    // A start the engine refuses is shown with the error's text.
    engine->startResult = E_OUTOFMEMORY;
    auto refused = MakeRun();
    EXPECT_EQ(refused->CreateCallbacks(), S_OK);
    EXPECT_EQ(refused->Launch(AString(L".end\n")), E_OUTOFMEMORY);
    ASSERT_EQ(Posted(24536).size(), 1u);
    EXPECT_EQ(Posted(24536)[0].GetArguments(), std::vector<AString>{AString(_com_error(E_OUTOFMEMORY).ErrorMessage())});
}

TEST_F(EngineRunTest, LaunchWithoutAFileNameOrAWritableFileCallsNoEngine)
{
    struct Case {
        const char* what;
        bool bindSetup;
        bool blockNetlist;
        HRESULT result;
        size_t errors;
    };
    const Case cases[] = {
        {"no setup, no master", false, false, E_FAIL, 0},
        {"netlist file cannot be written", true, true, E_FAIL, 1},
    };
    for (const Case& c : cases) {
        desktop.GetMessageHandler()->Clear();
        auto run = MakeRun();
        // An empty key takes the setup away again, and without a setup or a master there is
        // nothing to derive a file name from.
        if (!c.bindSetup) run->BindSimulationSetup(SolutionVariationKey());
        // The file name depends on prepared variations, so they are made first; the name asked for
        // next is then the one the launch will use.
        host->PrepareRunVariations(instance->GetCurrentVariationKey());
        const LongFileName file = host->GetNetlistFileName(instance->GetCurrentVariationKey(), 0);
        // Opening a folder for writing fails with EISDIR whatever the user's rights, whereas a
        // write-protected file would not stop a privileged user.
        if (c.blockNetlist) fs::create_directories(file.NativePath());  // a folder in its place
        EXPECT_EQ(run->Launch(AString(L".end\n")), c.result) << c.what;
        // The netlist must be on disk before StartJob, so a failure to write it ends the launch
        // before the engine hears of it.
        EXPECT_TRUE(engine->starts.empty()) << c.what;
        EXPECT_EQ(Posted(24536).size(), c.errors) << c.what;
        // Why, under the module's name.
        if (c.errors && !Posted(24536).empty()) {
            EXPECT_EQ(Posted(24536)[0].GetMessageText(), AString(L"Tarvic 24536: The netlist file '") + file.FilePath() +
                                                             L"' could not be written: " +
                                                             AString::FromUTF8(std::strerror(EISDIR)) + L".");
        }
    }
    // Without setup and instance there is nothing to launch.
    auto bare = std::unique_ptr<EngineRun>(manager->NewEngineRun());
    // This is not an error: the call answers S_OK although no job was started.
    EXPECT_EQ(bare->Launch(AString(L".end\n")), S_OK);
}

TEST_F(EngineRunTest, DoneCompletesTheRunByItsStatus)
{
    const std::string good = GoodResults();
    // Inverting all bits of the byte guarantees that it differs from the original, whatever its
    // value.
    std::string damaged = good;
    damaged[9] = static_cast<char>(~damaged[9]);  // a byte of the file's header
    struct Case {
        const char* what;
        // Only status 2 means failure. Another value, such as 3, is treated like 0, and the result
        // file then decides.
        LONG status;
        std::string written;  // the engine's result file ("": none)
        RunStatusType end;
        bool placed;
        size_t reportUpdates;
        size_t engineErrors;  // 24536: no result file at all
        size_t unreadable;    // 24002: a result file that does not load
    };
    const Case cases[] = {
        {"succeeded", 0, good, kRunStatusSucceeded, true, 1, 0, 0},
        {"other status", 3, good, kRunStatusSucceeded, true, 1, 0, 0},
        {"failed", 2, good, kRunStatusFailed, false, 0, 0, 0},
        {"no result file", 0, "", kRunStatusFailed, false, 0, 1, 0},
        {"cut result file", 0, good.substr(0, 100), kRunStatusFailed, false, 0, 0, 1},
        {"damaged header", 0, damaged, kRunStatusFailed, false, 0, 0, 1},
        {"not a result file", 0, "result data", kRunStatusFailed, false, 0, 0, 1},
    };
    for (const Case& c : cases) {
        updates.clear();
        desktop.GetMessageHandler()->Clear();
        auto run = Launched(c.written);
        // The stream is a temporary and closes at the end of the statement, so the earlier result
        // is complete on disk before Done runs.
        std::ofstream(Native(run->GetNetlistPath() + L".sdf")) << "old results";
        // The display keeps its lines across the cases, so the progress texts are counted as a
        // difference.
        const int opened = Opened(L"Updating reports...");
        EXPECT_EQ(run->GetProgressObject()->Done(c.status), S_OK);
        EXPECT_EQ(run->GetStatus(), c.end) << c.what;
        EXPECT_EQ(Read(run->GetNetlistPath() + L".sdf"), c.placed ? c.written : std::string("old results")) << c.what;
        // The manager must hear of the end exactly once, whether the run succeeded or failed.
        EXPECT_EQ(manager->GetAnalysisDoneCount(run->GetRunID()), 1) << c.what;
        ASSERT_EQ(updates.size(), c.reportUpdates) << c.what;
        EXPECT_EQ(Opened(L"Updating reports...") - opened, static_cast<int>(c.reportUpdates)) << c.what;
        EXPECT_EQ(Posted(24536).size(), c.engineErrors) << c.what;
        // Posted searches by another number than the one GetId returns: these messages are found
        // under 3 and answer 24002.
        const std::vector<BrevixMessage> unreadable = Posted(3);
        ASSERT_EQ(unreadable.size(), c.unreadable) << c.what;
        if (c.unreadable) {
            // The message names the engine's file and what is wrong with it.
            EXPECT_EQ(unreadable[0].GetId(), 24002);
            EXPECT_EQ(unreadable[0].GetSeverity(), BrevixMessage::kError);
            ASSERT_EQ(unreadable[0].GetArguments().size(), 2u) << c.what;
            EXPECT_EQ(unreadable[0].GetArguments()[0], run->GetNetlistPath() + L"_temp.sdf") << c.what;
            EXPECT_FALSE(unreadable[0].GetArguments()[1].IsEmpty()) << c.what;
        }
        const long solution = host->GetSolution()->GetID();
        // The solution is registered as derived data only when the reports were updated, so a
        // failed run must leave it unregistered.
        EXPECT_EQ(design->GetDerivedDataManager()->IsRegistered(solution), c.reportUpdates != 0) << c.what;
        if (!updates.empty()) {
            EXPECT_EQ(updates[0].solutionID, solution);
            EXPECT_FALSE(updates[0].filtered);
        }
        // All cases share one solution; a registration left over from a success would spoil the
        // check of the next failing case.
        design->GetDerivedDataManager()->UnregisterSolution(solution);
        // A second done call of the same job changes nothing.
        EXPECT_EQ(run->GetProgressObject()->Done(0), S_OK);
        EXPECT_EQ(run->GetStatus(), c.end) << c.what;
        EXPECT_EQ(manager->GetAnalysisDoneCount(run->GetRunID()), 1) << c.what;
    }
    // No temporary copy is left beside the result file.
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(Native(Launched()->GetNetlistPath())).parent_path()))
        files += entry.path().filename().string().rfind(".DV", 0) == 0;
    EXPECT_EQ(files, 0u);
}

// A result file that loads but does not answer the setup: another analysis kind, the kind
// without what its reports read, an analysis type the engine does not write. Each fails the
// run with the unreadable-result message saying what is missing; the earlier result stays.
TEST_F(EngineRunTest, OnlyAResultOfTheSetupsOwnAnalysisReplacesTheEarlierOne)
{
    auto bytes = [](const sdfw::bytes& b) { return std::string(b.begin(), b.end()); };
    // Network matrices, noise and stability factor are all switched off, so the file has the right
    // analysis type but nothing its reports could use.
    smallsig::Shape noMatrices;
    noMatrices.withY = false;
    noMatrices.withS = false;
    noMatrices.noise = false;
    noMatrices.withK = false;
    smallsig::Shape ac;
    ac.type = "AC";
    // The design has the ports P1 and P2.
    auto ported = [&](std::vector<std::string> ports) {
        smallsig::Shape shape;
        shape.ports = std::move(ports);
        shape.noise = false;
        shape.withK = false;
        return bytes(smallsig::File(shape));
    };
    // Puts one odd value into an otherwise ordinary file, away from the first entry, so a check of
    // the first value alone would miss it.
    auto valued = [&](double sValue, double yValue, double k) {
        smallsig::Shape shape;
        // S21 at the second frequency, Y at the third.
        shape.s = [=](size_t, size_t f, int i, int j) {
            // The indices start at 0: f == 1 is the second frequency, and row 1 with column 0 is
            // S21. Every other entry is 0.1.
            return smallsig::cd(f == 1 && i == 1 && j == 0 ? sValue : 0.1, 0);
        };
        shape.y = [=](size_t, size_t f, int, int) { return smallsig::cd(0.02, f == 2 ? yValue : 0); };
        shape.k = [=](size_t, size_t) { return k; };
        return bytes(smallsig::File(shape));
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::string written;
        // Holds only the beginning of the expected explanation.
        const char* problem;  // "": the run succeeds
    };
    // Ports are compared by count, then by name and order. Upper and lower case do not matter, but
    // swapped ports are refused because matrix entries are addressed by port number. S and Y must
    // be finite, while an infinite stability factor is allowed.
    const Case cases[] = {
        {"a network analysis", GoodResults(), ""},
        {"a DC analysis", bytes(sdfw::single_point_file("DC")), "it holds analysis DC, the setup reads LNA"},
        {"an AC analysis", bytes(smallsig::File(ac)), "it holds analysis AC, the setup reads LNA"},
        {"one port", ported({"P1"}), "it holds 1 port, the design has 2"},
        {"three ports", ported({"P1", "P2", "P3"}), "it holds 3 ports, the design has 2"},
        {"other ports", ported({"A", "B"}), "it holds ports A, B, the design has P1, P2"},
        {"the ports swapped", ported({"P2", "P1"}), "it numbers its ports P2, P1, the design P1, P2"},
        {"the ports in other case", ported({"p1", "p2"}), ""},
        {"S not a number", valued(nan, 0, 2), "its LNA analysis LNA holds a value of S that is not a number"},
        {"Y infinite", valued(0.5, -inf, 2), "its LNA analysis LNA holds an infinite value of Y"},
        {"a stability factor without a finite value", valued(0.5, 0, inf), ""},
        {"no frequencies", bytes(sdfw::single_point_file("LNA")), "its LNA analysis LNA holds no frequencies"},
        {"no network matrix", bytes(smallsig::File(noMatrices)), "its LNA analysis LNA holds no network matrix"},
        {"a type the engine does not write", bytes(sdfw::single_point_file("XNA")),
         "its analysis 1 is of type 'XNA', which the simulator engine does not write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        updates.clear();
        desktop.GetMessageHandler()->Clear();
        brv::ScopedAssertCapture asserts;
        auto run = Launched(c.written);
        std::ofstream(Native(run->GetNetlistPath() + L".sdf")) << "old results";
        EXPECT_EQ(run->GetProgressObject()->Done(0), S_OK);
        const bool takes = *c.problem == 0;
        EXPECT_EQ(run->GetStatus(), takes ? kRunStatusSucceeded : kRunStatusFailed);
        EXPECT_EQ(Read(run->GetNetlistPath() + L".sdf"), takes ? c.written : std::string("old results"));
        EXPECT_EQ(updates.size(), takes ? 1u : 0u);
        const std::vector<BrevixMessage> unreadable = Posted(3);
        ASSERT_EQ(unreadable.size(), takes ? 0u : 1u);
        if (!takes) {
            EXPECT_EQ(unreadable[0].GetId(), 24002);
            ASSERT_EQ(unreadable[0].GetArguments().size(), 2u);
            EXPECT_EQ(unreadable[0].GetArguments()[0], run->GetNetlistPath() + L"_temp.sdf");
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix; the message may go on after it.
            EXPECT_EQ(unreadable[0].GetArguments()[1].UTF8().rfind(c.problem, 0), 0u)
                << unreadable[0].GetArguments()[1].UTF8();
        }
        // Told the user, never the program's checks.
        EXPECT_EQ(asserts.Count(), 0u);
        design->GetDerivedDataManager()->UnregisterSolution(host->GetSolution()->GetID());
    }
}

// A result file that cannot be put in place (a file system that refuses the copy: here a
// file-size limit below the file's size): the run fails, says why under the module's name,
// and the earlier result stays whole.
TEST_F(EngineRunTest, AResultThatCannotBePutInPlaceSaysWhy)
{
    const std::string good = GoodResults();
    auto run = Launched(good);
    std::ofstream(Native(run->GetNetlistPath() + L".sdf")) << "old results";
    desktop.GetMessageHandler()->Clear();
    constexpr rlim_t kLimit = 1024;
    // The file must be larger than the limit, or the copy would succeed and the test would prove
    // nothing.
    ASSERT_GT(good.size(), kLimit);
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default SIGXFSZ ends the process. Once it is ignored, the write fails with EFBIG, which
    // is the error the run has to report.
    void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = before;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    limited.rlim_cur = kLimit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The engine still gets S_OK: the failure belongs to the run and is shown to the user, not
    // returned to the caller.
    EXPECT_EQ(run->GetProgressObject()->Done(0), S_OK);
    // The limit applies to the whole process, so it is lifted before the checks, whose own output
    // could otherwise be cut off.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);

    EXPECT_EQ(run->GetStatus(), kRunStatusFailed);
    EXPECT_EQ(Read(run->GetNetlistPath() + L".sdf"), "old results");
    EXPECT_TRUE(updates.empty());
    const std::vector<BrevixMessage> placed = Posted(24536);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].GetSeverity(), BrevixMessage::kError);
    EXPECT_EQ(placed[0].GetMessageText(),
              AString(L"Tarvic 24536: The simulator engine's result file '") + run->GetNetlistPath() +
                  L"_temp.sdf' could not be put in place: " + AString::FromUTF8(std::strerror(EFBIG)) + L".");
    // No temporary copy is left beside the result file.
    for (const auto& entry : fs::directory_iterator(fs::path(Native(run->GetNetlistPath())).parent_path()))
        EXPECT_NE(entry.path().filename().string().rfind(".DV", 0), 0u) << entry.path();
}

TEST_F(EngineRunTest, StopTwiceStopsTheJobOnceAndADoneAfterItChangesNothing)
{
    auto run = Launched();
    run->Stop();
    run->Stop();
    // The double gave the job number 17, and two stops of the run lead to a single StopJob for it.
    EXPECT_EQ(engine->stops, (std::vector<std::pair<LONG, LONG>>{{17, 0}}));
    EXPECT_EQ(run->GetStatus(), kRunStatusStopped);
    EXPECT_EQ(manager->GetAnalysisDoneCount(run->GetRunID()), 1);
    // An engine may still report success after it was told to stop. The late call must not place a
    // result, update reports or count a second end.
    run->GetProgressObject()->Done(0);
    EXPECT_EQ(run->GetStatus(), kRunStatusStopped);
    EXPECT_EQ(manager->GetAnalysisDoneCount(run->GetRunID()), 1);
    EXPECT_TRUE(updates.empty());
    EXPECT_FALSE(LongFileName(run->GetNetlistPath() + L".sdf").Exists());
    // A stop after the job's end keeps the end.
    auto ended = Launched();
    ended->GetProgressObject()->Done(0);
    ended->Stop();
    EXPECT_EQ(ended->GetStatus(), kRunStatusSucceeded);
    // Still the one stop of the first run: a finished job is not stopped at the engine.
    EXPECT_EQ(engine->stops.size(), 1u);
}

TEST_F(EngineRunTest, SlaveRunsFollowTheirMaster)
{
    RecordingMaster master;
    // The run appends its file name directly to the folder, so the slash has to be part of it.
    master.folder = AString::FromUTF8((dir / "cosim").string()) + L"/";
    // Two colons show how the file name is made: only the first becomes an underscore, so
    // "Amp:1:x" gives "Amp_1:x_cosim.sph".
    instance->SetInstanceName(L"Amp:1:x");
    // The analysis name is accepted in any of the spellings used in these tests: "Tran", "TRAN"
    // and "tran".
    SlaveEngineRun* made = manager->CreateSlaveEngineRun(L"Tran");
    auto slave = std::unique_ptr<COrvelEngineRun>(dynamic_cast<COrvelEngineRun*>(made));
    ASSERT_NE(slave, nullptr);
    const long id = slave->GetRunID();
    slave->SetDesignInstance(instance);
    slave->SetMessageSink(desktop.GetMessageHandler());
    engine->AddRef();
    slave->SetEngine(engine);
    slave->SetMasterRun(&master);
    EXPECT_EQ(slave->GetMasterRun(), &master);
    ASSERT_EQ(slave->CreateCallbacks(), S_OK);
    ASSERT_EQ(slave->Launch(AString(L".end\n")), S_OK);
    // A slave writes into its master's folder, under a name made from the instance, not under the
    // DV name of an ordinary run.
    EXPECT_EQ(slave->GetNetlistPath(), master.folder + L"Amp_1:x_cosim.sph");
    EXPECT_EQ(Read(slave->GetNetlistPath()), ".end\n");
    // Notifications and values pass unchanged both ways.
    slave->GetProgressObject()->CosimNotify(-5);
    EXPECT_EQ(master.notifications, std::vector<long>{-5});
    // The double answers with twice the value, so 42 shows both that 21 reached the engine and
    // that its answer came back.
    EXPECT_EQ(slave->ForwardToEngine(21), 42);
    // Done(0) does not notify the master, Done(2) does.
    slave->GetProgressObject()->Done(0);
    EXPECT_EQ(master.finished, 0);
    // This run has callbacks but was never launched; completion with a failure must work without a
    // job or an engine.
    auto failed = std::unique_ptr<COrvelEngineRun>(dynamic_cast<COrvelEngineRun*>(manager->CreateSlaveEngineRun(L"TRAN")));
    failed->SetDesignInstance(instance);
    failed->SetMasterRun(&master);
    ASSERT_EQ(failed->CreateCallbacks(), S_OK);
    failed->GetProgressObject()->Done(2);
    EXPECT_EQ(master.finished, 1);
    EXPECT_EQ(failed->GetStatus(), kRunStatusFailed);
    // A stop tells the master, not the manager.
    auto stopped = std::unique_ptr<COrvelEngineRun>(dynamic_cast<COrvelEngineRun*>(manager->CreateSlaveEngineRun(L"Tran")));
    stopped->SetMasterRun(&master);
    // Stop works before any launch too: the master's count goes from 1 to 2, while the manager's
    // count for this run stays 0.
    stopped->Stop();
    EXPECT_EQ(master.finished, 2);
    EXPECT_EQ(stopped->GetStatus(), kRunStatusStopped);
    EXPECT_EQ(manager->GetAnalysisDoneCount(stopped->GetRunID()), 0);
    // Released runs tell their master.
    failed.reset();
    slave.reset();
    // The stopped run is still alive at this point, so only two releases have arrived.
    EXPECT_EQ(master.released.size(), 2u);
    EXPECT_EQ(master.released.back(), id);
    EXPECT_EQ(manager->FindEngineRun(id), nullptr);
}

TEST_F(EngineRunTest, ReplacingAMasterAndStoppingAsSlave)
{
    // Both masters are declared before the run and therefore outlive it, as its destructor still
    // calls the current one.
    RecordingMaster first, second;
    auto run = std::unique_ptr<COrvelEngineRun>(dynamic_cast<COrvelEngineRun*>(manager->CreateSlaveEngineRun(L"Tran")));
    run->SetMasterRun(&first);
    {
        brv::ScopedAssertCapture asserts;
        // Setting a second master trips an assertion, yet the change is carried out and the first
        // master is told.
        run->SetMasterRun(&second);
        EXPECT_TRUE(asserts.Has("m_MasterRun == 0"));
    }
    EXPECT_EQ(run->GetMasterRun(), &second);
    EXPECT_EQ(first.released, std::vector<long>{run->GetRunID()}) << "the replaced master lets the run go";
    engine->AddRef();
    run->SetEngine(engine);
    run->StopAsSlave();
    run->StopAsSlave();
    // After StopAsSlave an ordinary Stop finds the run already ended, so it neither reaches the
    // engine nor notifies the master.
    run->Stop();
    EXPECT_EQ(engine->stops.size(), 1u);
    EXPECT_EQ(run->GetStatus(), kRunStatusStopped);
    EXPECT_TRUE(run->IsStopped());
    // StopAsSlave counts the end with the manager although a master is set, unlike Stop, which in
    // that case tells the master only.
    EXPECT_EQ(manager->GetAnalysisDoneCount(run->GetRunID()), 1);
    EXPECT_EQ(second.finished, 0) << "a stop as slave does not notify the master";
    long runId = run->GetRunID();
    EXPECT_FALSE(manager->Simulate(instance, {Key()}, false, false, runId, false, id::kNoExperiment, AString(), 0, 0));
    run->SetEngine(nullptr);
    // Without an engine there is nobody to ask, and the answer is 0.
    EXPECT_EQ(run->ForwardToEngine(3), 0);
}

TEST_F(EngineRunTest, AnEngineThatNoLongerAnswersEndsTheRunAsFailed)
{
    auto run = Launched();
    engine->jobDone = 0;
    EXPECT_FALSE(run->IsJobDone());
    engine->jobDone = 1;
    EXPECT_TRUE(run->IsJobDone());
    // The engine's answer that the job is over does not finish the run; that is left to the Done
    // call.
    EXPECT_EQ(manager->GetAnalysisDoneCount(run->GetRunID()), 0) << "the query alone completes nothing";
    // A lost connection is different: no Done call can follow, so the query itself has to end the
    // run as failed.
    engine->doneResult = RPC_E_DISCONNECTED;
    EXPECT_TRUE(run->IsJobDone());
    // Asked again, the run keeps its answer without a second message or a second count, as the
    // checks below show.
    EXPECT_TRUE(run->IsJobDone());
    EXPECT_EQ(run->GetStatus(), kRunStatusFailed);
    EXPECT_EQ(manager->GetAnalysisDoneCount(run->GetRunID()), 1);
    const std::vector<BrevixMessage> errors = Posted(24536);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].GetSeverity(), BrevixMessage::kError);
    EXPECT_EQ(errors[0].GetLibrary(), 0);
    // The message is found under 24536, but its id is 7 in library 0.
    EXPECT_EQ(errors[0].GetId(), 7);
    EXPECT_EQ(errors[0].GetElementKind(), 6);
    EXPECT_EQ(errors[0].GetArguments(), std::vector<AString>{AString(_com_error(RPC_E_DISCONNECTED).ErrorMessage())});
    // A run without an engine counts as done, so a caller waiting for the job does not wait
    // forever.
    run->SetEngine(nullptr);
    EXPECT_TRUE(run->IsJobDone());
}

TEST_F(EngineRunTest, SolverInformationFiltersTheReportUpdate)
{
    project.ProjectVariables().AddVariable(AString(L"$w"), 1.0);
    project.ProjectVariables().AddVariable(AString(L"$l"), 1.0);
    // The current values differ from the key simulated below, so the test can tell which of the
    // two the filter takes.
    instance->SetCurrentVariationKey(L"$w='2' $l='3'");
    long none = 0;
    // Only the name $w is taken from this key. The filter gets its value from the current
    // variation, which gives "$w=2" and not "$w=1".
    const SolutionVariationKey named(static_cast<int>(host->GetID()), L"$w='1'");
    manager->Simulate(instance, {named}, false, false, none, false, static_cast<id::Experiment>(2), AString(), 0, 0);
    struct Case {
        bool experiment;
        bool filtered;
        const wchar_t* filter;
    };
    OrvelBaseSolution* solution = host->GetSolution();
    // Reads the progress flags during the report update itself; they are cleared again by the time
    // Done returns.
    probe = [&](ReportUpdate& u) {
        u.solutionFlag = solution->IsUpdateInProgress();
        OrvelSolutionVariation* v = solution->GetVariation(instance->GetCurrentVariationKey(), solution->GetVersionID());
        u.variationFlag = v && v->IsUpdateInProgress();
    };
    // The stored names are still there in the second case, but a run that is not an experiment
    // must ignore them and update without a filter.
    for (const Case& c : {Case{true, true, L"$w=2"}, Case{false, false, L""}}) {
        updates.clear();
        host->PrepareRunVariations(instance->GetCurrentVariationKey());
        auto run = MakeRun();
        run->SetExperiment(c.experiment, 2);
        ASSERT_EQ(run->CreateCallbacks(), S_OK);
        ASSERT_EQ(run->Launch(AString(L".end\n")), S_OK);
        // The launch is done by hand here, so the engine's result file has to be written before
        // Done looks for it.
        std::ofstream(Native(run->GetNetlistPath() + L"_temp.sdf")) << GoodResults();
        run->GetProgressObject()->Done(0);
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_EQ(updates[0].filtered, c.filtered);
        EXPECT_EQ(updates[0].filter, AString(c.filter));
        // The values name both variables in either case; only the filter is limited to the stored
        // names.
        EXPECT_TRUE(updates[0].values.Contains(AString(L"$w='2")) && updates[0].values.Contains(AString(L"$l='3")))
            << updates[0].values.UTF8();
        EXPECT_EQ(updates[0].solutionFlag, c.filtered) << "the flags are set around a filtered update only";
        EXPECT_EQ(updates[0].variationFlag, c.filtered);
        EXPECT_FALSE(solution->IsUpdateInProgress());
        EXPECT_EQ(solution->GetActiveVariation() != nullptr, c.experiment) << "an experiment's variation is active";
        run.reset();
        EXPECT_EQ(solution->GetActiveVariation(), nullptr) << "and forgotten with its run";
    }
    // The instance is deleted: what was stored for it goes too.
    const IDesignInstance* gone = instance;
    std::vector<AString> names;
    EXPECT_TRUE(manager->GetSolverInfo(gone, names));
    ASSERT_TRUE(design->DeleteDesignInstance(instance));
    instance = nullptr;
    EXPECT_FALSE(manager->GetSolverInfo(gone, names));
}

TEST_F(EngineRunTest, EngineMessagesAndProgressReachTheHost)
{
    auto run = Launched();
    COrvelProgressInterface* progress = run->GetProgressObject();
    BSTR text = Bstr(L"solving");
    // No progress sink is set yet, and the call must succeed all the same.
    EXPECT_EQ(progress->Progress(0.25, text), S_OK);
    SysFreeString(text);
    CQuotaProgressMonitor monitor(&desktop, L"Run");
    run->SetProgressSink(&monitor);
    text = Bstr(L"half");
    progress->Progress(0.5, text);
    SysFreeString(text);
    // The monitor is declared after the run and is destroyed first, so the run must let go of it.
    run->SetProgressSink(nullptr);
    // The fraction 0.5 is shown with three decimals, after the name of the monitor.
    EXPECT_EQ(display.GetLines().back(), AString(L"update Run 0.500 half"));

    BrevixMessage m(BrevixMessage::kError, 7000, 3, 4099, 0, L"engine text");
    m.AddArgument(L"R1");
    BSTR packed = Packed(m);
    EXPECT_EQ(progress->Message(packed), S_OK);
    SysFreeString(packed);
    // The packed message must arrive with severity, id and arguments intact, while project and
    // design instance are added from the run.
    const DesktopMessage& shown = desktop.GetMessageHandler()->GetMessages().back();
    EXPECT_EQ(shown.GetMessage().GetSeverity(), BrevixMessage::kError);
    EXPECT_EQ(shown.GetMessage().GetId(), 4099);
    EXPECT_EQ(shown.GetMessage().GetArguments(), std::vector<AString>{L"R1"});
    EXPECT_EQ(shown.GetContext().GetProject(), &project);
    EXPECT_EQ(shown.GetContext().GetDesignInstance(), static_cast<IDesignEditorInstance*>(instance));

    // Without a design instance or a run the message is still shown, without its context.
    const size_t before = desktop.GetMessageHandler()->GetCount();
    // Takes the context away in two steps: first the run has no design instance, then the callback
    // object has no run.
    run->SetDesignInstance(nullptr);
    packed = Packed(m);
    progress->Message(packed);
    progress->SetRun(nullptr);
    progress->Message(packed);
    progress->SetRun(run.get());
    run->SetDesignInstance(instance);
    // Both messages were shown, so a missing context costs the user only the reference to the
    // design.
    EXPECT_EQ(desktop.GetMessageHandler()->GetCount(), before + 2);
    EXPECT_EQ(desktop.GetMessageHandler()->GetMessages().back().GetContext().GetProject(), nullptr);
    // A malformed text is dropped.
    BSTR bad = Bstr(L"not a packed message");
    progress->Message(bad);
    EXPECT_EQ(desktop.GetMessageHandler()->GetCount(), before + 2);

    // The text request: the message comes back with its localised text.
    BSTR asked = packed;
    EXPECT_EQ(progress->GetMessageText(&asked), S_OK);
    BrevixMessage back;
    ASSERT_TRUE(back.Unpack(AString(Text(asked))));
    EXPECT_EQ(back.GetMessageText(), desktop.GetMessageHandler()->GetMessageText(m));
    EXPECT_FALSE(back.GetMessageText().IsEmpty());
    EXPECT_EQ(back.GetId(), 4099);
    SysFreeString(asked);
    // A malformed one is left as it is.
    BSTR same = bad;
    EXPECT_EQ(progress->GetMessageText(&same), S_OK);
    // The pointer itself is unchanged, so the string still belongs to the caller and is freed
    // once, through its first name.
    EXPECT_EQ(same, bad);
    EXPECT_EQ(Text(same), L"not a packed message");
    SysFreeString(bad);
    EXPECT_EQ(progress->GetMessageText(nullptr), S_OK);
}

// The engine may hold its references longer than the run lives, so each callback object must drop
// its link to the run and keep answering.
TEST_F(EngineRunTest, CallbackObjectsOutliveTheirRunSafely)
{
    COrvelProgressInterface* progress = nullptr;
    IOrvelSolutionInterface* solution = nullptr;
    {
        auto run = Launched();
        progress = run->GetProgressObject();
        progress->AddRef();  // as the engine keeps it
        solution = run->GetSolutionObject();
        solution->AddRef();
        EXPECT_EQ(run->GetSolutionObject()->GetDesignInstance(), instance);
        // Releasing the callbacks cuts both directions: the run forgets the object, and the object
        // forgets the run.
        EXPECT_EQ(run->ReleaseCallbacks(), S_OK);
        EXPECT_EQ(run->GetProgressObject(), nullptr);
        EXPECT_EQ(progress->GetRun(), nullptr);
        ASSERT_EQ(run->CreateCallbacks(), S_OK);
        // The old object is still held by the extra reference, so its address cannot have been
        // reused for the new one.
        EXPECT_NE(run->GetProgressObject(), progress);
    }
    BSTR text = Bstr(L"late");
    // The run is gone by now. Notifications are accepted and lead nowhere, so a late engine call
    // does not fail.
    EXPECT_EQ(progress->Progress(1.0, text), S_OK);
    EXPECT_EQ(progress->Done(0), S_OK);
    EXPECT_EQ(progress->CosimNotify(3), S_OK);
    SysFreeString(text);
    LONG status = -1;
    BSTR reply = nullptr;
    // A request that needs an answer cannot be met without the run, so it fails and also sets the
    // status to 1.
    EXPECT_EQ(solution->ResolveComponentKey(nullptr, nullptr, nullptr, &reply, &status), E_FAIL);
    EXPECT_EQ(status, 1);
    // Zero shows that the test held the last reference and that the run gave back its own.
    EXPECT_EQ(progress->Release(), 0u);
    EXPECT_EQ(solution->Release(), 0u);
}

TEST_F(EngineRunTest, TheSolutionInterfaceRefusesARequestItCannotRead)
{
    CComObject<COrvelSolutionInterface>* object = nullptr;
    ASSERT_EQ(CComObject<COrvelSolutionInterface>::CreateInstance(&object), S_OK);
    // CreateInstance returns the object with a reference count of zero, so it needs a reference
    // before anything else uses it.
    object->AddRef();
    BSTR design = Bstr(L"Other:Filter");
    BSTR data = nullptr;
    LONG status = 0;
    // The object was never given a run or a design. The failure shows in both the result and the
    // status, and the output string stays null.
    EXPECT_EQ(object->ExportComponentData(design, design, design, design, design, design, &data, &status), E_FAIL);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(data, nullptr);
    // Set back to 0, so that the next check proves this call wrote the status itself.
    status = 0;
    EXPECT_EQ(object->ResolveComponentKey(design, design, design, &data, &status), E_FAIL);
    EXPECT_EQ(status, 1);
    // Without a place for the status the call is refused with E_POINTER, a different code from the
    // failed request above.
    EXPECT_EQ(object->ResolveComponentKey(design, design, design, &data, nullptr), E_POINTER);
    void* face = nullptr;
    // A successful query adds a reference, which is released at once so that the final count can
    // reach zero.
    EXPECT_EQ(object->QueryInterface(IOrvelSolutionInterface::kIid, &face), S_OK);
    static_cast<IUnknown*>(face)->Release();
    SysFreeString(design);
    EXPECT_EQ(object->Release(), 0u);
}

TEST_F(EngineRunTest, CollectRunKeysListsTheProductSetups)
{
    RunRequest request;
    request.instance = instance;
    std::vector<SolutionVariationKey> keys;
    manager->CollectRunKeys(request, keys);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].GetSimSetupKey(), host->GetID());
    // A default file name would mean that no variation was prepared, so collecting the keys does
    // more than list them.
    EXPECT_NE(host->GetNetlistFileName(instance->GetCurrentVariationKey(), 0), LongFileName())
        << "the variations of the run are ready";
    request.kind = RunRequest::kSingleSetup;
    // An id that no setup has: the list stays empty and nothing else is offered in its place.
    request.setupId = host->GetID() + 100;
    keys.clear();
    manager->CollectRunKeys(request, keys);
    EXPECT_TRUE(keys.empty());
    request.setupId = host->GetID();
    manager->CollectRunKeys(request, keys);
    EXPECT_EQ(keys.size(), 1u);
}

TEST_F(EngineRunTest, CompletionTellsTheInstanceAndFlushesTheDesignMessages)
{
    struct Case {
        bool experiment;
        int kind;
        bool accumulates;
    };
    const long solution = host->GetSolution()->GetID();
    // Accumulation needs both an experiment and kind 4; the other two cases each lack one of
    // these.
    for (const Case& c : {Case{true, 4, true}, Case{true, 2, false}, Case{false, 4, false}}) {
        auto run = Launched();
        run->SetExperiment(c.experiment, c.kind);
        // The instance records its actions across all cases, so only those after this position
        // belong to the current run.
        const size_t actions = instance->GetHostActions().size();
        const int synchronizations = instance->GetSynchronizationCount();
        // One waiting message is needed for a flush, and the flush must report a count of 1.
        design->GetIMessageHandler()->AddMessage(BrevixMessage(BrevixMessage::kWarning, 0, 1, 2, 6));
        run->GetProgressObject()->Done(0);
        std::vector<AString> expected;
        // The two accumulate actions enclose the notification: the one with 32767 must come before
        // it and the one with -1 after it.
        if (c.accumulates) expected.push_back(L"AccumulateAllReports 1 32767");
        expected.push_back(AString::Format(L"NotifyChildrenOfNewSolutionData %ld", solution));
        if (c.accumulates) expected.push_back(L"AccumulateAllReports 1 -1");
        const std::vector<AString>& all = instance->GetHostActions();
        EXPECT_EQ(std::vector<AString>(all.begin() + static_cast<std::ptrdiff_t>(actions), all.end()), expected)
            << c.experiment << " " << c.kind;
        EXPECT_EQ(instance->GetSynchronizationCount(), synchronizations + 1);
        const DesignMessageHandler::Flush& flush = design->GetIMessageHandler()->GetFlushes().back();
        EXPECT_EQ(flush.code, 48);
        EXPECT_TRUE(flush.flag);
        EXPECT_EQ(flush.count, 1u);
        EXPECT_EQ(flush.context.GetProject(), &project);
        // The flush also empties the handler, so the next case starts without old messages.
        EXPECT_EQ(design->GetIMessageHandler()->GetMessageCount(), 0u);
    }
    // Without messages nothing is flushed.
    const size_t flushes = design->GetIMessageHandler()->GetFlushes().size();
    Launched()->GetProgressObject()->Done(0);
    EXPECT_EQ(design->GetIMessageHandler()->GetFlushes().size(), flushes);
}

TEST_F(EngineRunTest, OnlyASucceededJobRegistersItsVariation)
{
    // Looks in the solution file index for the packed key made of setup, variation, solution and
    // version; all four must match for it to count as stored.
    auto stored = [this] {
        std::list<AString> keys;
        design->GetSolutionMgr()->GetSolutionFileManager().IndexKeyList(keys, false);
        const OrvelBaseSolution* solution = host->GetSolution();
        const AString packed = SolutionVariationKey(static_cast<int>(host->GetID()), instance->GetCurrentVariationKey(),
                                                    static_cast<int>(solution->GetID()),
                                                    static_cast<int>(solution->GetVersionID()))
                                   .Pack();
        return std::find(keys.begin(), keys.end(), packed) != keys.end();
    };
    // The failed job comes first and uses the same variation, so the entry found later can only
    // come from the successful one.
    Launched()->GetProgressObject()->Done(2);
    EXPECT_FALSE(stored());
    Launched()->GetProgressObject()->Done(0);
    EXPECT_TRUE(stored());
}
