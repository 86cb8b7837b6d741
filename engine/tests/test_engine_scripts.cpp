// The stand-in engine's scripted jobs: every step as the host sees it, the engine's log,
// bad scripts, stops, hangs and crashes.
#include "engine/tests/EngineProcess.h"

#include "platform/host/core/Message.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using engine_test::EngineProcessTest;
using engine_test::ProgressRecorder;
using engine_test::SolutionRecorder;

BSTR Bstr(const std::wstring& s) { return SysAllocStringLen(s.data(), static_cast<unsigned>(s.size())); }

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One engine with one job run from a script; the test thread is the host's.
class ScriptedJobTest : public EngineProcessTest {
protected:
    void SetUp() override
    {
        EngineProcessTest::SetUp();
        ASSERT_EQ(RegisterEngine(), 0u);
        progress = new ProgressRecorder();
        progress->AddRef();
        solution = new SolutionRecorder();
        solution->AddRef();
        netlist = dir / "DV1_S1_V1.cir";
        results = dir / "DV1_S1_V1.cir_temp.sdf";
    }
    void TearDown() override
    {
        if (engine) engine->Release();
        progress->Release();
        solution->Release();
        unsetenv("TARVIC_ENGINE_SCRIPT");
        EngineProcessTest::TearDown();
    }

    // Starts a job following the script (none when empty).
    void Start(const std::string& script)
    {
        if (script.empty()) {
            unsetenv("TARVIC_ENGINE_SCRIPT");
        } else {
            std::ofstream(dir / "job.txt") << script;
            setenv("TARVIC_ENGINE_SCRIPT", (dir / "job.txt").c_str(), 1);
        }
        engine = CreateEngine();
        ASSERT_NE(engine, nullptr);
        BSTR n = Bstr(netlist.wstring());
        BSTR p = Bstr(L"project");
        BSTR r = Bstr(results.wstring());
        ASSERT_EQ(engine->StartJob(progress, solution, n, p, r, &job), S_OK);
        SysFreeString(n);
        SysFreeString(p);
        SysFreeString(r);
    }
    bool WaitDone() { return PumpUntil([&]() { return progress->doneStatus >= 0; }); }
    std::string Log() { return ReadFile(fs::path(netlist.string() + ".log")); }
    BrevixMessage Message(std::size_t i)
    {
        BrevixMessage m;
        EXPECT_LT(i, progress->messages.size());
        if (i < progress->messages.size()) {
            EXPECT_TRUE(m.Unpack(AString(progress->messages[i])));
        }
        return m;
    }

    IOrvelEngine* engine = nullptr;
    ProgressRecorder* progress = nullptr;
    SolutionRecorder* solution = nullptr;
    fs::path netlist, results;
    LONG job = 0;
};

TEST_F(ScriptedJobTest, WithoutAScriptTheJobSaysSoAndFails)
{
    Start("");
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(progress->doneStatus, 2);
    ASSERT_EQ(progress->messages.size(), 1u);
    BrevixMessage m = Message(0);
    EXPECT_EQ(m.GetSeverity(), BrevixMessage::kError);
    EXPECT_NE(m.GetText1().find(L"does not simulate"), AString::npos);
}

TEST_F(ScriptedJobTest, ABadScriptEndsTheJobWithItsLine)
{
    Start("progress 0.5\nwait soon\ndone 0\n");
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(progress->doneStatus, 2);
    ASSERT_EQ(progress->messages.size(), 1u);
    EXPECT_NE(Message(0).GetText1().find(L"line 2: bad wait 'soon'"), AString::npos);
    // Nothing of the script ran.
    EXPECT_EQ(progress->calls.front(), "progress 0.000000 Job 1 started");
    EXPECT_EQ(progress->calls.size(), 3u);
}

TEST_F(ScriptedJobTest, StepsReachTheHostInOrderOnItsThread)
{
    Start("progress 0.25 \"Solving\"\n"
          "message warning 24002 \"File\" \"a\\tb\"\n"
          "raw \"not packed \\u{263A}\"\n"
          "text error 7 \"ask\"\n"
          "error 4 double:2.5 \"Port1\"\n"
          "error 5\n"
          "cosim 11\n"
          "wait 5\n"
          "done 3\n");
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(progress->doneStatus, 3);
    const std::vector<std::string> expected = {"progress 0.000000 Job 1 started", "progress 0.250000 Solving", "message",
                                               "message", "text request", "message", "cosim 11", "done 3"};
    EXPECT_EQ(progress->calls, expected);
    for (auto id : progress->threads) EXPECT_EQ(id, std::this_thread::get_id());

    BrevixMessage m = Message(0);
    EXPECT_EQ(m.GetSeverity(), 0);
    EXPECT_EQ(m.GetIndex(), 24002);
    EXPECT_EQ(m.GetText1(), AString(L"File"));
    EXPECT_EQ(m.GetArguments(), std::vector<AString>{AString(L"a\tb")});
    EXPECT_EQ(progress->messages[1], L"not packed \u263A"); // sent unchanged
    // The error record, through the error-code table: host number 4 of library 7000.
    m = Message(2);
    EXPECT_EQ(m.GetSeverity(), 1);
    EXPECT_EQ(m.GetIndex(), 4);
    EXPECT_EQ(m.GetId(), 7000);
    ASSERT_EQ(m.GetArguments().size(), 2u);
    EXPECT_EQ(m.GetArguments()[1], AString(L"Port1"));

    const std::string log = Log();
    EXPECT_NE(log.find("step 1 (line 1): progress 0.25 \"Solving\""), std::string::npos) << log;
    EXPECT_NE(log.find("error code 5 has no host message"), std::string::npos) << log;
    EXPECT_NE(log.find("step 9 (line 9): done 3"), std::string::npos) << log;
    // The text request's reply, as the host localised it.
    EXPECT_NE(log.find("-> 0x00000000 text \"localised ask\""), std::string::npos) << log;
    LONG done = 0;
    EXPECT_EQ(engine->GetJobDone(job, &done), S_OK);
    EXPECT_EQ(done, 1);
}

TEST_F(ScriptedJobTest, ResultFileStepsCopyCutAndDamage)
{
    const fs::path source = dir / "given result.sdf";
    std::ofstream(source, std::ios::binary) << "0123456789";
    Start("copy \"" + source.string() + "\"\ntruncate 6\ndamage 2 65\ndamage 0\ndamage 50\n");
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(progress->doneStatus, 0); // the end of the script
    const std::string expected = std::string(1, static_cast<char>(~'0')) + "1A345";
    EXPECT_EQ(ReadFile(results), expected);
    EXPECT_NE(Log().find("offset beyond the file's 6 bytes"), std::string::npos);
}

TEST_F(ScriptedJobTest, DataRequestsAreAnsweredByTheHostAndLogged)
{
    solution->reply = std::wstring(L"abc") + L'\0' + L"def";
    Start("export \"Design1\" \"\" Default 1 \"a=1\" \"1e9 2e9\"\n"
          "export \"Design1\" \"\" Default 1 \"a=1\" \"1e9 2e9\" binary\n"
          "resolve \"Design1:Circuit\" NPort1 \"\"\n");
    ASSERT_TRUE(WaitDone());
    ASSERT_EQ(solution->asked.size(), 3u);
    EXPECT_EQ(solution->asked[0], (std::vector<std::wstring>{L"Design1", L"", L"Default", L"1", L"a=1", L"1e9 2e9"}));
    EXPECT_EQ(solution->asked[2], (std::vector<std::wstring>{L"Design1:Circuit", L"NPort1", L""}));
    for (auto id : solution->threads) EXPECT_EQ(id, std::this_thread::get_id());
    const std::string log = Log();
    EXPECT_NE(log.find("status 0 hr 0x00000000 length 7\n"), std::string::npos) << log;
    EXPECT_NE(log.find("length 7; binary network data: unpacking not supported yet"), std::string::npos) << log;
}

TEST_F(ScriptedJobTest, AStopEndsAHangingJobWithoutDoneUnlessAsked)
{
    for (const char* script : {"progress 0.1\nhang\n", "after-stop done 9\nprogress 0.1\nwait 60000\ndone 0\n"}) {
        progress->calls.clear();
        progress->doneStatus = -1;
        Start(script);
        ASSERT_TRUE(PumpUntil([&]() { return progress->calls.size() >= 2; }));
        LONG done = 0;
        EXPECT_EQ(engine->GetJobDone(job, &done), S_OK);
        EXPECT_EQ(done, 0);
        EXPECT_EQ(engine->CosimForward(4), 4); // a hanging job leaves the engine answering
        EXPECT_EQ(engine->StopJob(job, 0), S_OK);
        EXPECT_EQ(engine->GetJobDone(job, &done), S_OK);
        EXPECT_EQ(done, 1);
        const bool asked = std::string(script).starts_with("after-stop");
        if (asked) {
            ASSERT_TRUE(WaitDone());
            EXPECT_EQ(progress->doneStatus, 9);
        } else {
            win::com::PumpMessages(100);
            EXPECT_EQ(progress->doneStatus, -1);
        }
        EXPECT_NE(Log().find("stopped"), std::string::npos);
        engine->Release();
        engine = nullptr;
    }
}

TEST_F(ScriptedJobTest, ACrashOrAFatalErrorEndsTheEngineNotTheHost)
{
    for (const char* script : {"progress 0.5\ncrash\n", "error 4 flags=32 1.0 x\nprogress 0.9\n"}) {
        progress->calls.clear();
        progress->messages.clear();
        Start(script);
        HANDLE process = win::com::GetServerProcess(engine);
        ASSERT_NE(process, nullptr);
        DWORD code = 0;
        ASSERT_TRUE(PumpUntil([&]() { return IsProcessDone(process, &code); }));
        auto start = std::chrono::steady_clock::now();
        LONG done = 0;
        EXPECT_EQ(engine->GetJobDone(job, &done), RPC_E_DISCONNECTED);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
        if (std::string(script).starts_with("crash") || std::string(script).starts_with("progress")) {
            EXPECT_EQ(code, 128u + SIGKILL);
        } else {
            EXPECT_EQ(code, 1u); // the fatal path ends the engine itself
            // The record reached the host before the engine ended; nothing after it ran.
            EXPECT_EQ(progress->messages.size(), 1u);
            EXPECT_EQ(progress->calls.back(), "message");
        }
        EXPECT_EQ(progress->doneStatus, -1);
        CloseHandle(process);
        engine->Release();
        engine = nullptr;
    }
}

TEST_F(ScriptedJobTest, AnEngineKilledDuringAJobIsSeenAtOnce)
{
    Start("progress 0.1\nhang\n");
    ASSERT_TRUE(PumpUntil([&]() { return progress->calls.size() >= 2; }));
    HANDLE process = win::com::GetServerProcess(engine);
    ASSERT_EQ(kill(static_cast<pid_t>(GetProcessId(process)), SIGKILL), 0);
    auto start = std::chrono::steady_clock::now();
    LONG done = 0;
    EXPECT_EQ(engine->GetJobDone(job, &done), RPC_E_DISCONNECTED);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    DWORD code = 0;
    EXPECT_TRUE(WaitProcess(process, code));
    CloseHandle(process);
}

} // namespace
