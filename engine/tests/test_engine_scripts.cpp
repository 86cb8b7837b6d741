// The stand-in engine's scripted jobs: every step as the host sees it, the engine's log,
// bad scripts, stops, hangs and crashes.
#include "engine/tests/EngineProcess.h"

#include "platform/host/core/Block.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/Token.h"
#include "resultfile/sdf_reader_interface.h"

#include <cmath>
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

TEST_F(ScriptedJobTest, TheHostMayReleaseTheEngineInsideACallback)
{
    Start("progress 0.5\ndone 0\n");
    HANDLE process = win::com::GetServerProcess(engine);
    progress->onDone = [&]() {
        engine->Release(); // the last reference: the connection ends while its call is served
        engine = nullptr;
    };
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(engine, nullptr);
    DWORD code = 1;
    EXPECT_TRUE(IsProcessDone(process, &code));
    CloseHandle(process);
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

// Every quantity kind and sweep form written by a script reads back through the reader.
TEST_F(ScriptedJobTest, ResultFilesReadBackThroughTheReader)
{
    for (const char* order : {"", " little-endian"}) {
        progress->doneStatus = -1;
        Start(std::string("result") + order + "\n"
              "analysis LNA \"Sweep1\"\n"
              "sweep F linear 1e9 3e9 3\n"
              "sweep Vb values 0 5\n"
              "voltage Vlist real values 1 2 3 4 5 6\n"
              "voltage Vconst real constant 2.5\n"
              "current Ilin real linear 1 1e-9\n"
              "voltage Vpole real pole 3 1e9\n"
              "analysis HB\n"
              "sweep Pin values -10 0\n"
              "voltage Clist complex values 1 -1 2 -2\n"
              "voltage Cconst complex constant 0.5 0.25\n"
              "current Clin complex linear 1 2\n"
              "voltage Cpole complex pole 2 -10\n"
              "analysis DC\n"
              "voltage Vdc real constant 1.5\n"
              "end\n"
              "done 0\n");
        ASSERT_TRUE(WaitDone());
        ASSERT_EQ(progress->doneStatus, 0);
        std::unique_ptr<orvel::sdf_reader_interface> r;
        ASSERT_NO_THROW(r = orvel::open_sdf_reader(results.string())) << Log();
        EXPECT_EQ(r->get_byte_order(), *order ? 0 : 1);
        ASSERT_EQ(r->get_analysis_count(), 3u);
        EXPECT_EQ(r->get_analysis_type(0), "LNA");
        EXPECT_EQ(r->get_analysis_type(2), "DC");

        const struct {
            std::uint32_t analysis;
            const char* name;
            bool current;
            std::vector<double> re, im;
        } cases[] = {
            {0, "Vlist", false, {1, 2, 3, 4, 5, 6}, {}},
            {0, "Vconst", false, {2.5, 2.5, 2.5, 2.5, 2.5, 2.5}, {}},
            {0, "Ilin", true, {2, 3, 4, 2, 3, 4}, {}},
            // |3 / (1 + j f / 1e9)| at f = 1, 2, 3 GHz
            {0, "Vpole", false, {3 / std::sqrt(2.0), 3 / std::sqrt(5.0), 3 / std::sqrt(10.0), 3 / std::sqrt(2.0),
                                 3 / std::sqrt(5.0), 3 / std::sqrt(10.0)}, {}},
            {1, "Clist", false, {1, 2}, {-1, -2}},
            {1, "Cconst", false, {0.5, 0.5}, {0.25, 0.25}},
            {1, "Clin", true, {-19, 1}, {0, 0}},
            // 2 / (1 + j Pin / -10) at Pin = -10 and 0: 2 / (1 + j) = 1 - j, and 2
            {1, "Cpole", false, {1, 2}, {-1, 0}},
            {2, "Vdc", false, {1.5}, {}},
        };
        for (const auto& c : cases) {
            ASSERT_NE(r->select_analysis(c.analysis), nullptr);
            std::vector<double> re, im;
            if (c.current)
                r->get_current_values(0, 0, c.name, re, im);
            else
                r->get_voltage_values(0, 0, c.name, re, im);
            ASSERT_EQ(re.size(), c.re.size()) << c.name << order;
            for (std::size_t i = 0; i < re.size(); ++i) EXPECT_NEAR(re[i], c.re[i], 1e-12 * (1 + std::fabs(c.re[i]))) << c.name << i;
            if (!c.im.empty()) {
                ASSERT_EQ(im.size(), c.im.size()) << c.name;
                for (std::size_t i = 0; i < im.size(); ++i) EXPECT_NEAR(im[i], c.im[i], 1e-12) << c.name << i;
            }
        }
        // Sweeps: the grid's values and its points, the first sweep fastest.
        r->select_analysis(0);
        std::vector<double> values;
        r->get_sweep_values(values, 1);
        EXPECT_EQ(values, (std::vector<double>{0, 5}));
        EXPECT_EQ(r->get_point_count(), 6u);
        r->get_point_values(4, values);
        EXPECT_EQ(values, (std::vector<double>{2e9, 5}));
        // The named analysis carries its id in its metadata entry; the others have none.
        const std::uint32_t entry = r->get_analysis_metadata();
        EXPECT_EQ(entry, 1u);
        std::vector<std::string> ids;
        r->member_values(r->structure_index(entry, "PARAMETERS"), "analysis_id", ids);
        EXPECT_EQ(ids, std::vector<std::string>{"Sweep1"});
        r->select_analysis(2);
        EXPECT_EQ(r->get_point_count(), 1u);
        EXPECT_EQ(r->get_analysis_metadata(), 2u); // the entry count: none
        engine->Release();
        engine = nullptr;
    }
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
    EXPECT_NE(log.find("length 7; binary network data: does not unpack"), std::string::npos) << log;
}

// Binary network data in the record form as the module packs it: a header item, one matrix
// entry per port and one record per stored frequency (keyword, parenthesis, the frequency, six
// flags and the values, without separators), in the host's binary token encoding.
std::wstring PackedTwoPort(int frequencies)
{
    io::CToken_ostring out(0, true);
    out.BeginBlock(AString(L"SolutionData"));
    io::CBlock_func header(AString(L"A"));
    header << io::CBlock_value(1) << io::CBlock_value(0) << io::CBlock_value(AString(L"two")) << io::CBlock_value(0);
    out << header;
    out.EndRecord();
    io::CBlock entries(AString(L"Ps"));
    for (int port = 0; port < 2; ++port) {
        io::CBlock_func p(AString(L"P"));
        p << io::CBlock_value(AString(L"P")) << io::CBlock_value(AString(L"F")) << io::CBlock_value(AString(L"P1"))
          << io::CBlock_value(1) << io::CBlock_value(AString(L"1")) << io::CBlock_value(AString(L"")) << io::CBlock_value(port);
        entries << p;
    }
    out << entries;
    out.BeginBlock(AString(L"Fs"));
    for (int f = 0; f < frequencies; ++f) {
        out.Keyword(L"F");
        out.Symbol(L'(');
        out << 1e9 * (f + 1);
        for (int flag : {1, 0, 0, 0, 0, 0}) out << flag;
        for (int v = 0; v < 8; ++v) out << 0.125 * v;
        out.Symbol(L')');
        out.EndRecord();
    }
    out.EndBlock(AString(L"Fs"));
    out.EndBlock(AString(L"SolutionData"));
    return out.Str();
}

TEST_F(ScriptedJobTest, BinaryNetworkDataRepliesAreUnpackedAndCounted)
{
    solution->reply = PackedTwoPort(3);
    Start("export \"Design1\" \"\" Default 1 \"a=1\" \"1e9 2e9 3e9\" binary\n");
    ASSERT_TRUE(WaitDone());
    const std::string log = Log();
    EXPECT_NE(log.find("; binary network data: 2 ports, 3 frequencies"), std::string::npos) << log;
}

TEST_F(ScriptedJobTest, TruncatedBinaryNetworkDataDoesNotUnpack)
{
    std::wstring cut = PackedTwoPort(3);
    cut.resize(cut.size() / 2);
    solution->reply = cut;
    Start("export \"Design1\" \"\" Default 1 \"a=1\" \"1e9\" binary\ndone 0\n");
    ASSERT_TRUE(WaitDone());
    EXPECT_NE(Log().find("; binary network data: does not unpack"), std::string::npos) << Log();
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
        }
        // The job's thread notes the stop in its own time.
        EXPECT_TRUE(PumpUntil([&]() { return Log().find("stopped") != std::string::npos; })) << Log();
        if (!asked) {
            win::com::PumpMessages(100);
            EXPECT_EQ(progress->doneStatus, -1);
        }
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
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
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
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)); // not the call's long wait
    DWORD code = 0;
    EXPECT_TRUE(WaitProcess(process, code));
    CloseHandle(process);
}

} // namespace
