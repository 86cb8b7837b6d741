// The stand-in engine's scripted jobs: every step as the host sees it, the engine's log,
// bad scripts, stops, hangs and crashes.
#include "engine/tests/EngineProcess.h"

#include "platform/host/core/Block.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/core/Token.h"
#include "resultfile/sdf_reader_interface.h"
#include "resultfile/sdf_sequence.h"
#include "network/NetworkModalSolution.h"
#include "soldata/OrvelDesignCircles.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionNetwork.h"
#include "soldata/tests/smallsig_fixture.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using engine_test::EngineProcessTest;
using engine_test::ProgressRecorder;
using engine_test::SolutionRecorder;

// Takes the length from the string and not from a terminator, so a null inside the text would
// survive. The caller owns the result and gives it back with SysFreeString.
BSTR Bstr(const std::wstring& s) { return SysAllocStringLen(s.data(), static_cast<unsigned>(s.size())); }

// A file that does not exist reads as an empty string, because iterators over a stream that failed
// to open are at their end at once. Tests rely on this when they poll the log before the engine
// has written it.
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
        // The fixture takes a reference of its own on both recorders, so a test can still read
        // what they recorded after the engine has let go of them. TearDown gives the two
        // references back.
        progress = new ProgressRecorder();
        progress->AddRef();
        solution = new SolutionRecorder();
        solution->AddRef();
        netlist = dir / "DV1_S1_V1.cir";
        results = dir / "DV1_S1_V1.cir_temp.sdf";
    }
    void TearDown() override
    {
        // Tests that release the engine themselves set the pointer to null, which keeps this from
        // releasing it a second time.
        if (engine) engine->Release();
        progress->Release();
        solution->Release();
        // The variable belongs to the test process, so a script left in it would also be followed
        // by the job of a later test.
        unsetenv("TARVIC_ENGINE_SCRIPT");
        EngineProcessTest::TearDown();
    }

    // Starts a job following the script (none when empty).
    void Start(const std::string& script)
    {
        if (script.empty()) {
            unsetenv("TARVIC_ENGINE_SCRIPT");
        } else {
            // The stream is a temporary and closes at the end of the statement, so the script is
            // complete on disk before the engine is created. The variable too must be set before
            // that: a process receives its environment when it starts, and a later change here
            // would not reach it.
            std::ofstream(dir / "job.txt") << script;
            setenv("TARVIC_ENGINE_SCRIPT", (dir / "job.txt").c_str(), 1);
        }
        // The member is overwritten without a release. A test that starts several jobs therefore
        // releases the engine and sets the pointer to null at the end of each round.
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
    // Pumps messages on the test thread, where the engine's calls are served, until a done call
    // has stored its status. A negative status means that none has come. Before a second job in
    // one test the status must be set back to -1, or the wait ends at once with the earlier job's
    // status.
    bool WaitDone() { return PumpUntil([&]() { return progress->doneStatus >= 0; }); }
    std::string Log() { return ReadFile(fs::path(netlist.string() + ".log")); }
    // Unpacks the message recorded at position i. An index beyond the recorded messages fails the
    // test and returns an empty message, so the caller's further checks fail as well and nothing
    // is read past the end of the vector.
    BrevixMessage Message(std::size_t i)
    {
        BrevixMessage m;
        EXPECT_LT(i, progress->messages.size());
        if (i < progress->messages.size()) {
            EXPECT_TRUE(m.Unpack(AString(progress->messages[i])));
        }
        return m;
    }

    // Holds one reference while it is not null. Start sets it, and a test or TearDown releases it.
    IOrvelEngine* engine = nullptr;
    ProgressRecorder* progress = nullptr;
    SolutionRecorder* solution = nullptr;
    fs::path netlist, results;
    // The number StartJob gave the latest job; GetJobDone and StopJob take it.
    LONG job = 0;
};

// With the variable unset the job neither hangs nor succeeds: it posts one error message and ends
// with status 2, the same status a script that cannot be read gives.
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
    // The first line is valid and the second is not. The script is checked as a whole before its
    // first step runs, so the progress of 0.5 must never arrive.
    Start("progress 0.5\nwait soon\ndone 0\n");
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(progress->doneStatus, 2);
    ASSERT_EQ(progress->messages.size(), 1u);
    EXPECT_NE(Message(0).GetText1().find(L"line 2: bad wait 'soon'"), AString::npos);
    // Nothing of the script ran.
    EXPECT_EQ(progress->calls.front(), "progress 0.000000 Job 1 started");
    // The three calls are the start notice, the error message and the done call. A fourth would
    // mean that a step had run.
    EXPECT_EQ(progress->calls.size(), 3u);
}

TEST_F(ScriptedJobTest, StepsReachTheHostInOrderOnItsThread)
{
    // One step of each kind, each on its own line, so that step numbers and line numbers agree in
    // the log. The four steps that post messages fill the recorder in this order: 0 is the packed
    // message, 1 the raw text, 2 the error with a table row, 3 the error without one. The text
    // request is recorded as a call but not among the messages.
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
    // Nine steps give nine calls by coincidence: the start notice comes on top, while the wait
    // step makes no call to the host.
    const std::vector<std::string> expected = {"progress 0.000000 Job 1 started", "progress 0.250000 Solving", "message",
                                               "message", "text request", "message", "message", "cosim 11", "done 3"};
    EXPECT_EQ(progress->calls, expected);
    // The host's objects are called on the thread that created the engine and pumps its messages,
    // so the recorders need no locks.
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
    // The two arguments are the double 2.5 and the text Port1. The second alone is compared, which
    // leaves the formatting of the number open.
    ASSERT_EQ(m.GetArguments().size(), 2u);
    EXPECT_EQ(m.GetArguments()[1], AString(L"Port1"));

    const std::string log = Log();
    EXPECT_NE(log.find("step 1 (line 1): progress 0.25 \"Solving\""), std::string::npos) << log;
    // A code without a row reaches the host all the same, as a text with its code.
    EXPECT_NE(log.find("error code 5 has no row: posted as a text"), std::string::npos) << log;
    m = Message(3);
    EXPECT_EQ(m.GetSeverity(), BrevixMessage::kError);
    EXPECT_EQ(m.GetText1(), AString(L"simulator engine error 5"));
    EXPECT_NE(log.find("step 9 (line 9): done 3"), std::string::npos) << log;
    // The text request's reply, as the host localised it.
    EXPECT_NE(log.find("-> 0x00000000 text \"localised ask\""), std::string::npos) << log;
    // The done call and the engine's own answer must agree: once the host has been told, asking
    // for the same job reports it as done.
    LONG done = 0;
    EXPECT_EQ(engine->GetJobDone(job, &done), S_OK);
    EXPECT_EQ(done, 1);
}

TEST_F(ScriptedJobTest, TheHostMayReleaseTheEngineInsideACallback)
{
    Start("progress 0.5\ndone 0\n");
    // The handle has to be taken before the job ends, because the callback below releases the
    // engine and clears the pointer. The test owns the handle and closes it.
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
    // The blank in the name makes the quotes around the path in the copy step necessary.
    const fs::path source = dir / "given result.sdf";
    std::ofstream(source, std::ios::binary) << "0123456789";
    // The ten bytes are copied, then cut to 012345. The first damage step puts 65, the letter A,
    // at offset 2. The second gives no value and so inverts the bits of the byte at offset 0. The
    // third lies beyond the six bytes left, changes nothing and is logged. There is no done step,
    // so reaching the end of the script counts as done 0.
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
    // Both rounds expect the same values; they differ in the byte order of the written file, so a
    // value swapped wrongly on either side shows up in one of them.
    for (const char* order : {"", " little-endian"}) {
        progress->doneStatus = -1;
        // The first analysis has 3 frequencies times 2 bias values, so a list needs 6 numbers,
        // while a constant is repeated for each point. The linear form is offset plus slope times
        // the first sweep: 1 + 1e-9 * 1e9 = 2 for Ilin, and 1 + 2 * -10 = -19 for Clin. Complex
        // lists are given as pairs of real and imaginary part. The last analysis has no sweep and
        // so one point.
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
        // Opening throws on a file it cannot read. The engine's log is printed then, since it
        // tells which step went wrong.
        ASSERT_NO_THROW(r = orvel::open_sdf_reader(results.string())) << Log();
        // The reader reports 0 for a little-endian file and 1 for the order used when the script
        // names none.
        EXPECT_EQ(r->get_byte_order(), *order ? 0 : 1);
        ASSERT_EQ(r->get_analysis_count(), 3u);
        EXPECT_EQ(r->get_analysis_type(0), "LNA");
        EXPECT_EQ(r->get_analysis_type(2), "DC");

        // An empty im means that the imaginary part is not compared, which is the case for the
        // real quantities.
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
            // The selection is state in the reader: the calls that follow read from the analysis
            // selected last, so it must come before them.
            ASSERT_NE(r->select_analysis(c.analysis), nullptr);
            std::vector<double> re, im;
            if (c.current)
                r->get_current_values(0, 0, c.name, re, im);
            else
                r->get_voltage_values(0, 0, c.name, re, im);
            ASSERT_EQ(re.size(), c.re.size()) << c.name << order;
            // The bound is absolute near zero and relative for large values: 1e-12 for an expected
            // 0, and 5e-12 for an expected 4.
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
        // Point numbers count from 0 with F running fastest, so 4 = 1 + 3 * 1 is the second
        // frequency, 2e9, at the second value of Vb, 5.
        r->get_point_values(4, values);
        EXPECT_EQ(values, (std::vector<double>{2e9, 5}));
        // The named analysis carries its id in its metadata entry; the others have none.
        const std::uint32_t entry = r->get_analysis_metadata();
        EXPECT_EQ(entry, 1u);
        std::vector<std::string> ids;
        r->member_values(r->structure_index(entry, "PARAMETERS"), "analysis_id", ids);
        EXPECT_EQ(ids, std::vector<std::string>{"Sweep1"});
        // An analysis without metadata returns the number of entries, one past the last valid
        // index. It must be compared with that count before it is used as an index.
        r->select_analysis(2);
        EXPECT_EQ(r->get_point_count(), 1u);
        EXPECT_EQ(r->get_analysis_metadata(), 2u); // the entry count: none
        engine->Release();
        engine = nullptr;
    }
}

// A network analysis and a one-tone analysis written by a script read back through the reader
// in the layout of the module's small-signal and harmonic-balance data.
TEST_F(ScriptedJobTest, NetworkAndToneResultsReadBackThroughTheReader)
{
    for (const char* order : {"", " little-endian"}) {
        SCOPED_TRACE(order);
        progress->doneStatus = -1;
        // Port P1 gives no impedance and gets 50, while P2 asks for 25, so a mix-up of the two
        // shows in Y. The second analysis gives Y in place of S. The third gives a voltage before
        // a current, although the file stores currents first, and leaves some harmonics out so
        // that their zeros can be checked.
        Start(std::string("result") + order + "\n"
              "analysis LNA \"LNA1\"\n"
              "sweep w values 1 2\n"
              "frequencies values 1e9 2e9 4e9\n"
              "port P1\n"
              "port P2 25\n"
              "s 1 1 constant 0.5\n"
              "s 2 2 pole 0.6 2e9\n"
              "voltage \"V(out)\" complex linear 0 1e-9\n"
              "analysis LNA\n"
              "frequencies values 1e9\n"
              "port P1\n"
              "y 1 1 constant 0.01\n"
              "analysis HB \"HB1\"\n"
              "sweep Pin values -10 0\n"
              "tone 1e9 2\n"
              "voltage out harmonic 1 complex linear 1 0.2\n"
              "voltage out real constant 5\n"
              "current Vdd harmonic 2 complex constant 0 1\n"
              "end\n"
              "done 0\n");
        ASSERT_TRUE(WaitDone());
        ASSERT_EQ(progress->doneStatus, 0) << Log();
        std::unique_ptr<orvel::sdf_reader_interface> r;
        ASSERT_NO_THROW(r = orvel::open_sdf_reader(results.string())) << Log();
        ASSERT_EQ(r->get_analysis_count(), 3u);
        using Complex = std::complex<double>;
        // Reads one whole matrix of a point. The stored size is in bytes and is divided by the
        // size of one complex number to get the element count. The dimensions found in the file
        // replace what the caller's vector held.
        auto matrix = [&](std::uint32_t sub, std::uint32_t m, std::vector<std::uint32_t>& dims) {
            std::vector<orvel::sdf::complex> values(r->matrix_size(sub, m) / sizeof(orvel::sdf::complex));
            EXPECT_TRUE(r->read_matrix_with_dims(sub, m, values.data(), values.size() * sizeof(orvel::sdf::complex), dims));
            std::vector<Complex> out;
            for (const orvel::sdf::complex& v : values) out.emplace_back(v.re, v.im);
            return out;
        };
        auto near = [](Complex a, Complex b) { return std::abs(a - b) < 1e-12 * (1 + std::abs(b)); };

        // Network data: at each of the two points the transfer functions (matrix 0 with the
        // frequency, output and port axes), then Y and S by the quantity names' category and index.
        ASSERT_NE(r->select_analysis(0), nullptr);
        EXPECT_EQ(r->get_point_count(), 2u);
        const std::vector<double> frequencies{1e9, 2e9, 4e9};
        // Each value of the sweep w has a block of its own. No quantity in the script depends on
        // w, so both blocks must hold the same numbers.
        for (std::uint32_t sub : {0u, 1u}) {
            std::vector<std::uint32_t> dims;
            std::vector<Complex> tf = matrix(sub, 0, dims);
            EXPECT_EQ(dims, (std::vector<std::uint32_t>{3, 1, 2}));
            std::vector<double> axis;
            r->axis_doubles(sub, 0, 0, axis, 0, UINT32_MAX);
            EXPECT_EQ(axis, frequencies);
            std::vector<std::string> labels;
            r->axis_strings(sub, 0, 1, labels);
            EXPECT_EQ(labels, std::vector<std::string>{"V(out)"});
            r->axis_strings(sub, 0, 2, labels);
            EXPECT_EQ(labels, (std::vector<std::string>{"P1", "P2"}));
            ASSERT_EQ(tf.size(), 6u);
            // The frequency runs fastest, so index 2 is the third frequency at the first port and
            // index 5 = 2 + 3 * 1 the same frequency at the second. The value is 0 + 1e-9 * 4e9 =
            // 4.
            EXPECT_TRUE(near(tf[2], 4.0)) << tf[2];
            EXPECT_TRUE(near(tf[5], 4.0)) << tf[5]; // the same from the second port
            // In category 0 the index 6 finds S and 4 finds Y. The result pairs a found flag with
            // the matrix number; the number means something only when the flag is set, which is
            // why both flags are asserted before the matrices are read.
            const auto [hasS, s] = r->find_matrix(sub, 0, 6);
            const auto [hasY, y] = r->find_matrix(sub, 0, 4);
            ASSERT_TRUE(hasS && hasY);
            std::vector<Complex> sv = matrix(sub, static_cast<std::uint32_t>(s), dims);
            EXPECT_EQ(dims, (std::vector<std::uint32_t>{3, 2, 2}));
            std::vector<Complex> yv = matrix(sub, static_cast<std::uint32_t>(y), dims);
            EXPECT_EQ(dims, (std::vector<std::uint32_t>{3, 2, 2}));
            for (std::size_t f = 0; f < 3; ++f) {
                // Element (f, i, j) at f + 3 (i + 2 j).
                const Complex s22 = 0.6 / Complex(1, frequencies[f] / 2e9);
                EXPECT_TRUE(near(sv[f], 0.5));
                EXPECT_TRUE(near(sv[f + 9], s22));
                // This is S of row 2, column 1, which the script does not give. It is stored as an
                // exact zero, so it is compared without a tolerance; the Y values are calculated
                // and need one.
                EXPECT_EQ(sv[f + 3], Complex());
                // Uncoupled ports: Y(i, i) = (1 - S(i, i)) / ((1 + S(i, i)) R_i).
                EXPECT_TRUE(near(yv[f], 0.5 / (1.5 * 50))) << yv[f];
                // The second port is normalised with its own 25, not with the 50 of the first.
                EXPECT_TRUE(near(yv[f + 9], (1.0 - s22) / ((1.0 + s22) * 25.0))) << yv[f + 9];
                EXPECT_TRUE(near(yv[f + 3], 0.0));
                EXPECT_TRUE(near(yv[f + 6], 0.0));
            }
        }
        std::vector<double> re, im;
        // The metadata entry is that of the selected analysis, so this has to run before the next
        // selection.
        r->member_values(r->structure_index(r->get_analysis_metadata(), "PORT_INFO"), "impedances", re, im);
        EXPECT_EQ(re, (std::vector<double>{50, 25}));
        EXPECT_EQ(im, (std::vector<double>{0, 0}));
        // Y given: S follows, (1 - Y R) / (1 + Y R) = 1/3.
        ASSERT_NE(r->select_analysis(1), nullptr);
        {
            // With Y = 0.01 and the default impedance of 50 the product Y R is 0.5, and S is 0.5 /
            // 1.5.
            const auto [hasS, s] = r->find_matrix(0, 0, 6);
            ASSERT_TRUE(hasS);
            std::vector<std::uint32_t> dims;
            std::vector<Complex> sv = matrix(0, static_cast<std::uint32_t>(s), dims);
            ASSERT_EQ(sv.size(), 1u);
            EXPECT_TRUE(near(sv[0], 1.0 / 3)) << sv[0];
        }

        // One tone: per point the harmonics 0..2 of every column (currents, then voltages) with
        // their frequencies as the axis, and their mixing indices as matrix 1.
        ASSERT_NE(r->select_analysis(2), nullptr);
        EXPECT_EQ(r->get_point_count(), 2u);
        for (std::uint32_t sub : {0u, 1u}) {
            std::vector<std::uint32_t> dims;
            std::vector<Complex> v = matrix(sub, 0, dims);
            EXPECT_EQ(dims, (std::vector<std::uint32_t>{3, 2}));
            const double pin = sub == 0 ? -10 : 0;
            // The first three values are the current of Vdd at harmonics 0 to 2, the next three
            // the voltage out. A line without a harmonic sets harmonic 0, here 5. The first
            // harmonic of out follows Pin: 1 + 0.2 * -10 = -1 at the first point and 1 at the
            // second. Harmonics the script does not set are zero.
            const std::vector<Complex> want{0, 0, Complex(0, 1), 5, 1 + 0.2 * pin, 0};
            ASSERT_EQ(v.size(), want.size());
            for (std::size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(near(v[i], want[i])) << sub << " " << i << " " << v[i];
            std::vector<double> axis;
            r->axis_doubles(sub, 0, 0, axis, 0, UINT32_MAX);
            EXPECT_EQ(axis, (std::vector<double>{0, 1e9, 2e9}));
            // Integers as stored, read through a buffer of doubles.
            ASSERT_EQ(r->matrix_size(sub, 1), 3 * sizeof(std::int32_t));
            // Two doubles offer 16 bytes for the 12 bytes of three integers. The bytes are then
            // copied into real integers, because reading the doubles through an integer pointer is
            // not allowed in C++.
            std::vector<double> buffer(2);
            EXPECT_TRUE(r->read_matrix_with_dims(sub, 1, buffer.data(), buffer.size() * sizeof(double), dims));
            EXPECT_EQ(dims, (std::vector<std::uint32_t>{3, 1}));
            std::vector<std::int32_t> indices(3);
            std::memcpy(indices.data(), buffer.data(), indices.size() * sizeof(std::int32_t));
            EXPECT_EQ(indices, (std::vector<std::int32_t>{0, 1, 2}));
        }
        const std::uint32_t parameters = r->structure_index(r->get_analysis_metadata(), "PARAMETERS");
        std::vector<std::int32_t> maxK;
        r->member_values(parameters, "max_k", maxK);
        EXPECT_EQ(maxK, std::vector<std::int32_t>{2});
        std::vector<double> tones;
        r->member_values(parameters, "tones", tones);
        EXPECT_EQ(tones, std::vector<double>{1e9});
        std::vector<std::string> ids;
        r->member_values(parameters, "analysis_id", ids);
        EXPECT_EQ(ids, std::vector<std::string>{"HB1"});
        engine->Release();
        engine = nullptr;
    }
}

// The stability factors, gains and matching reflections of two-ports, as the module's solution
// data reads them, against their closed forms; a one-port and a three-port have none.
TEST_F(ScriptedJobTest, TwoPortStabilityGainsAndNoiseReadBackThroughTheSolutionData)
{
    using Complex = std::complex<double>;
    // One set of S parameters, constant over frequency, with the stability the test expects. The
    // flag is checked against the closed forms below, so a case with a wrong flag fails by itself.
    struct TwoPort {
        const char* name;
        Complex s11, s12, s21, s22;
        bool stable;  // K > 1 and B1 > 0
    };
    const TwoPort cases[] = {
        {"stable", {0.2, -0.1}, {0.05, 0.02}, {2, 1}, {0.3, 0.2}, true},
        {"unstable", {0.7, -0.3}, {0.2, 0.1}, {3, -2}, {0.6, 0.4}, false},
        {"unilateral", {0.4, 0.1}, {0, 0}, {2.5, -1}, {0.5, -0.2}, true},
    };
    std::string script = "result\n";
    // std::to_string writes six decimals. The parameters above have two at most and survive the
    // trip through the script; a case with more than six would be rounded and miss the tolerance
    // of 1e-12.
    auto complex = [](Complex v) { return std::to_string(v.real()) + " " + std::to_string(v.imag()); };
    for (const TwoPort& c : cases) {
        script += std::string("analysis LNA \"") + c.name + "\"\nfrequencies values 1e9 2e9\nport P1\nport P2\n";
        script += "s 1 1 constant " + complex(c.s11) + "\ns 2 1 constant " + complex(c.s21) + "\ns 2 2 constant " +
                  complex(c.s22) + "\n";
        // The unilateral case leaves its zero S12 out of the script and so also covers an element
        // that was never given.
        if (c.s12 != Complex()) script += "s 1 2 constant " + complex(c.s12) + "\n";
    }
    // The noise line directly follows the last two-port and therefore belongs to the analysis
    // named unilateral; the stable one must show no noise quantities.
    script += "noise values 1.2 1.3 constant 0.25 constant 0.3 0.15\n"
              "analysis LNA \"one\"\nfrequencies values 1e9 2e9\nport P1\ns 1 1 constant 0.2 0\n"
              "analysis LNA \"three\"\nfrequencies values 1e9 2e9\nport P1\nport P2\nport P3\ns 2 1 constant 2 0\n"
              "end\ndone 0\n";
    Start(script);
    ASSERT_TRUE(WaitDone());
    ASSERT_EQ(progress->doneStatus, 0) << Log();
    OrvelSolutionData data(AString::FromUTF8(results.string()));
    ASSERT_TRUE(data.Load());
    const std::vector<double> frequencies{1e9, 2e9};
    // Reads a quantity over the two frequencies. The result is empty when the analysis does not
    // have it, which the last check of this test depends on.
    auto real = [&](const char* analysis, const wchar_t* name) {
        std::vector<double> x, y;
        data.GetRealCurve(AString::FromUTF8(analysis), L"Sweep", name, {}, L"F", frequencies, x, y);
        return y;
    };
    // The plain comparison comes first for infinite values: the difference of two infinities is
    // not a number, and the tolerance test would then be false.
    auto relative = [](double got, double want) {
        return got == want || std::abs(got - want) <= 1e-12 * std::abs(want);
    };
    for (const TwoPort& c : cases) {
        SCOPED_TRACE(c.name);
        // The closed forms.
        const Complex d = c.s11 * c.s22 - c.s12 * c.s21;
        const double a11 = std::norm(c.s11), a22 = std::norm(c.s22), a21 = std::norm(c.s21), ad = std::norm(d);
        // For the unilateral case the divisor is zero and the numerator positive, so K becomes
        // infinity, which is the expected result and not an error.
        const double k = (1 - a11 - a22 + ad) / (2 * std::abs(c.s12 * c.s21));
        const double b1 = 1 + a11 - a22 - ad;
        const double msg = std::abs(c.s21) / std::abs(c.s12);
        // The unilateral case must be tested first. There K and MSG are infinite, and the formula
        // with the square root would subtract infinity from infinity. When the two-port is not
        // stable the gain stops at MSG.
        const double gmax = c.s12 == Complex() ? a21 / ((1 - a11) * (1 - a22))
                            : k > 1 && b1 > 0  ? msg * (k - std::sqrt(k * k - 1))
                                               : msg;
        double upg = a21 / ((1 - a11) * (1 - a22));
        // The general form divides by S12, so the unilateral case keeps the value set above.
        if (c.s12 != Complex()) {
            const Complex r = c.s21 / c.s12;
            upg = std::norm(r - 1.0) / (2 * k * std::abs(r) - 2 * r.real());
        }
        const std::pair<const wchar_t*, double> expected[] = {
            {L"K", k},
            {L"B1", b1},
            {L"MU", (1 - a11) / (std::abs(c.s22 - d * std::conj(c.s11)) + std::abs(c.s12 * c.s21))},
            {L"MSG", msg},
            {L"GMAX", gmax},
            {L"GT", a21},
            {L"GP", a21 / (1 - a11)},
            {L"GA", a21 / (1 - a22)},
            {L"UPG", upg},
        };
        EXPECT_EQ(k > 1 && b1 > 0, c.stable);
        for (const auto& [name, want] : expected) {
            // The parameters do not vary with frequency, so both points must match the same closed
            // form.
            const std::vector<double> got = real(c.name, name);
            ASSERT_EQ(got.size(), 2u) << AString(name).UTF8();
            for (double g : got) EXPECT_TRUE(relative(g, want)) << AString(name).UTF8() << " " << g << " " << want;
        }
        if (!c.stable) {
            EXPECT_EQ(real(c.name, L"GMAX"), real(c.name, L"MSG"));
        }
        if (c.s12 == Complex()) {
            EXPECT_TRUE(std::isinf(real(c.name, L"K")[0]));
            EXPECT_TRUE(std::isinf(real(c.name, L"MSG")[0]));
            for (const wchar_t* gain : {L"GT", L"GP", L"GA"}) EXPECT_TRUE(std::isfinite(real(c.name, gain)[0]));
        }
        // The simultaneous conjugate match exists only for the stable ones.
        std::vector<double> x, re, im;
        EXPECT_EQ(data.GetComplexCurve(AString::FromUTF8(c.name), L"Sweep", L"GMS", {}, L"F", frequencies, x, re, im), 2);
        // An unstable two-port still returns a curve with its points, but their values are not
        // numbers. The test looks for that and not for an empty result.
        EXPECT_EQ(std::isnan(re[0]), !c.stable);
        // Without feedback the match at the source is the conjugate of S11, which gives a second
        // check that does not use the general formula.
        if (c.s12 == Complex()) {
            EXPECT_NEAR(re[0], c.s11.real(), 1e-12);
            EXPECT_NEAR(im[0], -c.s11.imag(), 1e-12);
        }
    }
    // The noise parameters as given, on the analysis that has them.
    EXPECT_EQ(real("unilateral", L"FMIN"), (std::vector<double>{1.2, 1.3}));
    EXPECT_EQ(real("unilateral", L"RN"), (std::vector<double>{0.25, 0.25}));
    std::vector<double> x, re, im;
    data.GetComplexCurve(L"unilateral", L"Sweep", L"GOPT", {}, L"F", frequencies, x, re, im);
    EXPECT_EQ(re, (std::vector<double>{0.3, 0.3}));
    EXPECT_EQ(im, (std::vector<double>{0.15, 0.15}));
    // The noise factor with a source at the port reference (0.25 normalised noise resistance).
    const std::vector<double> nf = real("unilateral", L"NF");
    ASSERT_EQ(nf.size(), 2u);
    const Complex gopt(0.3, 0.15);
    // The source reflection is zero here. The added term is 4 * 0.25 * 0.1125 / 1.7125, about
    // 0.0657, so the factors are about 1.2657 and 1.3657.
    for (size_t f = 0; f < 2; ++f)
        EXPECT_NEAR(nf[f], 1.2 + 0.1 * double(f) + 4 * 0.25 * std::norm(gopt) / std::norm(1.0 + gopt), 1e-12);
    std::vector<AString> noise;
    data.GetQuantityNames(L"unilateral", L"Sweep", L"Noise", noise);
    EXPECT_NE(std::find(noise.begin(), noise.end(), AString(L"FMIN")), noise.end());
    // The list is emptied as it is passed, so names from the call before cannot be taken for names
    // of this analysis.
    data.GetQuantityNames(L"stable", L"Sweep", L"Noise", noise = {});
    EXPECT_TRUE(noise.empty());

    // At GMAX the gain circles shrink to the points of the simultaneous conjugate match.
    NetworkSolutionMap solutions;
    solutions.emplace(AString(), BuildNetworkSolution(L"stable", L"Sweep", {}, frequencies, {L"P1", L"P2"}, true, data));
    // Index 1 is the point at 2e9, the frequency the circles are computed for below. The gain,
    // both matches and the circles must belong to the same point.
    const double gmax = real("stable", L"GMAX")[1];
    data.GetComplexCurve(L"stable", L"Sweep", L"GML", {}, L"F", frequencies, x, re, im);
    const Complex gml(re[1], im[1]);
    data.GetComplexCurve(L"stable", L"Sweep", L"GMS", {}, L"F", frequencies, x, re, im);
    const Complex gms(re[1], im[1]);
    for (const auto& [kind, match] : {std::pair{L"GPCL", gml}, std::pair{L"GACS", gms}}) {
        AComplex centre;
        // Starts at 1, far outside the bound, so a radius that is never set fails the check.
        double radius = 1;
        bool inside = false;
        // Seventeen significant digits carry a double through text unchanged. This matters here
        // because the radius grows with the square root of the distance from the maximum gain, so
        // a gain rounded to 1e-6 would already give a visible circle.
        const AString name = AString::Format(L"%s(gain=%.17g)", kind, gmax);
        ASSERT_TRUE(ComputeDesignCircles(L"stable", L"Sweep", name, L"F", {{L"F", 2e9}}, {}, {2e9}, L"", solutions, data,
                                         centre, radius, inside))
            << name.UTF8();
        // The bound is wider than that of the centre for the same reason: a rounding error near
        // 1e-16 in the gain becomes about 1e-8 in the radius.
        EXPECT_LT(std::abs(radius), 1e-6) << name.UTF8();
        EXPECT_NEAR(centre.Real(), match.real(), 1e-9) << name.UTF8();
        EXPECT_NEAR(centre.Imag(), match.imag(), 1e-9) << name.UTF8();
    }

    // A one-port and a three-port have none of them.
    brv::ScopedAssertCapture asserts;
    // The curves must be empty. Zeros or values that are not numbers would look like results that
    // these networks do not have.
    for (const char* other : {"one", "three"})
        for (const wchar_t* name : {L"K", L"B1", L"MU", L"MSG", L"GMAX", L"GT", L"GP", L"GA", L"UPG"})
            EXPECT_TRUE(real(other, name).empty()) << other << " " << AString(name).UTF8();
}

// A result file whose K column is shorter than its frequencies (another writer's, or a cut
// one) reads back as far as it goes: K where it is stored, nothing made up beyond.
TEST(TwoPortResults, AShortKColumnReadsAsFarAsItGoes)
{
    smallsig::Shape shape;
    sdfw::file_def f;
    // The filler takes metadata entry 0, so the description of the analysis becomes entry 1, the
    // number passed to Analysis below.
    f.metadata.push_back(sdfw::structure({{"filler", sdfw::rdbl({0}, true)}}));
    f.metadata.push_back(smallsig::Metadata(shape));
    f.analyses.push_back(smallsig::Analysis(shape, 1));
    const QuantityNameEntry* k = QuantityNameTable::Instance().Find(L"K");
    // K is found through the category and index of the name table, not by its position among the
    // matrices. It is then cut to one value, while the other matrices keep their sizes.
    for (sdfw::matrix_def& m : f.analyses[0].subs[0].matrices)
        if (m.letter == static_cast<std::uint32_t>(k->category) && m.number == static_cast<std::uint32_t>(k->index)) {
            m.array.sizes = {1, 1};
            m.array.values.resize(1);
        }
    // The process number in the name keeps test processes that run at the same time from writing
    // the same file.
    const fs::path path = fs::temp_directory_path() / ("tarvic-short-k-" + std::to_string(getpid()) + ".sdf");
    const sdfw::bytes bytes = sdfw::write(f);
    // The temporary stream closes with this statement, so the bytes are on disk before the file is
    // loaded.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    {
        // The inner block ends the life of the solution data before the file is removed.
        OrvelSolutionData data(AString::FromUTF8(path.string()));
        ASSERT_TRUE(data.Load());
        std::vector<double> x, y;
        data.GetRealCurve(L"LNA", L"Sweep", L"K", {}, L"F", shape.frequencies, x, y);
        // The curve is asked for at the frequencies of the shape but ends after the one stored
        // value; it is not filled up with zeros or a repeated value.
        EXPECT_EQ(y, std::vector<double>{shape.k(0, 0)});
    }
    fs::remove(path);
}

// Each malformed noise line ends the job naming its line, and no result file is written.
TEST_F(ScriptedJobTest, MalformedNoiseLinesEndTheJobWithTheirLine)
{
    const std::string network = "result\nanalysis LNA\nfrequencies values 1e9 2e9\nport P1\nport P2\n";
    // A bad value is reported with its own frequency: 0.9 is the second value of FMIN, hence
    // 2e+09. The reflection 0.8 + 0.6j has the magnitude 1, so the unit circle itself is already
    // refused. GOPT needs a pair for each frequency, so 3 numbers stand against 4.
    const struct {
        std::string script;
        const char* error;
    } cases[] = {
        {"result\nanalysis AC\nsweep F values 1\nnoise constant 1.5 constant 0.2 constant 0 0\nvoltage V real constant 1\nend\n",
         "line 4: 'noise' in an analysis without network data"},
        {"result\nanalysis LNA\nfrequencies values 1e9\nport P1\nnoise constant 1.5 constant 0.2 constant 0 0\nend\n",
         "line 5: noise parameters need exactly 2 ports, not 1"},
        {network + "port P3\nnoise constant 1.5 constant 0.2 constant 0 0\nend\n",
         "line 7: noise parameters need exactly 2 ports, not 3"},
        {network + "noise values 1.5 0.9 constant 0.2 constant 0 0\nend\n",
         "line 6: FMIN is a noise factor, not below 1 at F=2e+09"},
        {network + "noise constant 1.5 constant -0.1 constant 0 0\nend\n", "line 6: RN is negative at F=1e+09"},
        {network + "noise constant 1.5 constant 0.2 constant 0.8 0.6\nend\n",
         "line 6: GOPT lies outside the unit circle at F=1e+09"},
        {network + "noise values 1.5 constant 0.2 constant 0 0\nend\n", "line 6: quantity 'FMIN' has 1 values for 2"},
        {network + "noise constant 1.5 constant 0.2 values 0 0 0.1\nend\n",
         "line 6: quantity 'GOPT' has 3 values for 4 (re im pairs of 2 frequencies)"},
        {network + "noise constant 1.5 constant 0.2\nend\n", "line 6: 'noise' takes 3 forms (FMIN, RN and GOPT), not 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Everything the former round left is cleared. Without it the wait would end at once, the
        // message count would grow, and a result file from elsewhere could hide that this job
        // wrote none.
        progress->doneStatus = -1;
        progress->messages.clear();
        fs::remove(results);
        Start(c.script + "done 0\n");
        ASSERT_TRUE(WaitDone());
        EXPECT_EQ(progress->doneStatus, 2);
        ASSERT_EQ(progress->messages.size(), 1u);
        const BrevixMessage m = Message(0);
        EXPECT_NE(m.GetText1().find(AString::FromUTF8(c.error)), AString::npos) << m.GetText1().UTF8();
        // A sentence of its own, without library and number.
        EXPECT_EQ(MessageWindow().GetMessageText(m), m.GetText1());
        EXPECT_FALSE(fs::exists(results));
        engine->Release();
        engine = nullptr;
    }
}

// A network whose S leaves I + S singular has no Y: the job's result step fails and says so.
TEST_F(ScriptedJobTest, ANetworkWithoutYIsNotWritten)
{
    // With S = -1 the sum 1 + S is zero, and (1 - S) / ((1 + S) R) has no value.
    Start("result\nanalysis LNA\nfrequencies values 1e9\nport P1\ns 1 1 constant -1\nend\ndone 0\n");
    ASSERT_TRUE(WaitDone());
    EXPECT_NE(Log().find("Y does not follow from S at F=1e+09"), std::string::npos) << Log();
}

TEST_F(ScriptedJobTest, DataRequestsAreAnsweredByTheHostAndLogged)
{
    // The null in the middle makes the reply 3 + 1 + 3 = 7 characters long. The logged length of 7
    // shows that the text crosses the process boundary with its full length and is not cut at the
    // null.
    solution->reply = std::wstring(L"abc") + L'\0' + L"def";
    Start("export \"Design1\" \"\" Default 1 \"a=1\" \"1e9 2e9\"\n"
          "export \"Design1\" \"\" Default 1 \"a=1\" \"1e9 2e9\" binary\n"
          "resolve \"Design1:Circuit\" NPort1 \"\"\n");
    ASSERT_TRUE(WaitDone());
    // All three requests arrive, so a reply that does not unpack as binary data, as in the second
    // step, does not end the job.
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
    // The parts go out in a fixed nesting: the outer block, the header record, the port entries,
    // then the inner block with the frequency records. Both blocks must be closed in reverse
    // order, or the text does not unpack.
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
        // A two-port has four matrix elements, each with a real and an imaginary part, hence eight
        // numbers. Multiples of 0.125 are exact in binary.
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
    // The logged counts are those of the reply: two port entries and three frequency records.
    solution->reply = PackedTwoPort(3);
    Start("export \"Design1\" \"\" Default 1 \"a=1\" \"1e9 2e9 3e9\" binary\n");
    ASSERT_TRUE(WaitDone());
    const std::string log = Log();
    EXPECT_NE(log.find("; binary network data: 2 ports, 3 frequencies"), std::string::npos) << log;
}

TEST_F(ScriptedJobTest, TruncatedBinaryNetworkDataDoesNotUnpack)
{
    // Half of the text ends before the blocks are closed. The engine must notice this and log it,
    // not report the counts of what it could still read.
    std::wstring cut = PackedTwoPort(3);
    cut.resize(cut.size() / 2);
    solution->reply = cut;
    Start("export \"Design1\" \"\" Default 1 \"a=1\" \"1e9\" binary\ndone 0\n");
    ASSERT_TRUE(WaitDone());
    EXPECT_NE(Log().find("; binary network data: does not unpack"), std::string::npos) << Log();
}

// Runs one job that hangs and one in a long wait. In the second the after-stop line stands first
// and takes effect when the stop comes, not when it is read.
TEST_F(ScriptedJobTest, AStopEndsAHangingJobWithoutDoneUnlessAsked)
{
    for (const char* script : {"progress 0.1\nhang\n", "after-stop done 9\nprogress 0.1\nwait 60000\ndone 0\n"}) {
        progress->calls.clear();
        progress->doneStatus = -1;
        Start(script);
        // The start notice and the progress call make two, so the job has begun its script and has
        // not ended when it is stopped.
        ASSERT_TRUE(PumpUntil([&]() { return progress->calls.size() >= 2; }));
        LONG done = 0;
        EXPECT_EQ(engine->GetJobDone(job, &done), S_OK);
        EXPECT_EQ(done, 0);
        EXPECT_EQ(engine->CosimForward(4), 4); // a hanging job leaves the engine answering
        // The engine counts the job as done as soon as the stop returns, although the job's own
        // thread may still be running. That is why the log is polled further down.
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
        // The absence of a call can be shown only by serving messages a little longer: a late done
        // call would arrive in this time and change the status.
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
    // The first script kills the engine. In the second the flag makes the error record fatal, so
    // the progress step after it must not run.
    for (const char* script : {"progress 0.5\ncrash\n", "error 4 flags=32 1.0 x\nprogress 0.9\n"}) {
        progress->calls.clear();
        progress->messages.clear();
        Start(script);
        // The handle is taken while the engine lives; it gives access to the exit code after the
        // process has gone.
        HANDLE process = win::com::GetServerProcess(engine);
        ASSERT_NE(process, nullptr);
        DWORD code = 0;
        ASSERT_TRUE(PumpUntil([&]() { return IsProcessDone(process, &code); }));
        auto start = std::chrono::steady_clock::now();
        LONG done = 0;
        // A call to an engine that has ended returns an error quickly and does not block the host.
        EXPECT_EQ(engine->GetJobDone(job, &done), RPC_E_DISCONNECTED);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        if (std::string(script).starts_with("crash") || std::string(script).starts_with("progress")) {
            // A process killed by a signal reports 128 plus the signal number, which is 137 for
            // SIGKILL.
            EXPECT_EQ(code, 128u + SIGKILL);
        } else {
            EXPECT_EQ(code, 1u); // the fatal path ends the engine itself
            // The record reached the host before the engine ended; nothing after it ran.
            EXPECT_EQ(progress->messages.size(), 1u);
            EXPECT_EQ(progress->calls.back(), "message");
        }
        // The loss of the engine is not turned into a done call. The host learns of it from the
        // failing call above.
        EXPECT_EQ(progress->doneStatus, -1);
        CloseHandle(process);
        engine->Release();
        engine = nullptr;
    }
}

TEST_F(ScriptedJobTest, AnEngineKilledDuringAJobIsSeenAtOnce)
{
    Start("progress 0.1\nhang\n");
    // Two calls show that the job is running, so the kill hits an engine that is at work and not
    // one that is still starting.
    ASSERT_TRUE(PumpUntil([&]() { return progress->calls.size() >= 2; }));
    HANDLE process = win::com::GetServerProcess(engine);
    // The signal comes from the test and not from a script step, so the engine has no chance to
    // tell the host anything before it ends.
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
