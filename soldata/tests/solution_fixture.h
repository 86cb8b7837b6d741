// Result files and an analysis data class of the solution-data tests and fuzz harness. The
// analysis class builds the base catalogue and sweep model, adds one list to the buckets
// "Time" and "Noise", and records which analysis the reader had current when asked for
// quantity information or a point count.
#pragma once

#include "resultfile/sdf_reader_interface.h"
#include "resultfile/testsupport/sdf_writer.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionBaseData.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/tests/envelope_fixture.h"
#include "soldata/tests/hb_fixture.h"
#include "soldata/tests/smallsig_fixture.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace soltest {

using namespace sdfw;

class TestAnalysisData : public OrvelSolutionBaseData {
public:
    TestAnalysisData(int index, orvel::sdf_reader_interface* reader, int kind)
        : OrvelSolutionBaseData(index, reader, kind)
    {
        BuildQuantityLists();
        LoadSweeps();
        AddQuantityList(L"Time", L"Probe", {L"Tp"});
        AddQuantityList(L"Noise", L"Noise Output", {L"NO(out)"});
        m_variable_names.push_back(L"F");
    }
    bool GetQuantityInfo(const AString& domain, const AString& quantity, bool& complex, AString& category) override
    {
        current = m_reader->get_current_analysis_type();
        return OrvelSolutionBaseData::GetQuantityInfo(domain, quantity, complex, category);
    }
    int GetSweepPointCount(const AString& analysis, const AString& domain, const AString& sweep) override
    {
        current = m_reader->get_current_analysis_type();
        return OrvelSolutionBaseData::GetSweepPointCount(analysis, domain, sweep);
    }
    std::string current; // type of the reader's current analysis at the last recorded call
};

template <int Kind>
OrvelSolutionBaseData* MakeTestData(int index, orvel::sdf_reader_interface* reader)
{
    return new TestAnalysisData(index, reader, Kind);
}

// Registers the test class for the upper-case types while it lives; the rows it replaced are
// restored afterwards.
class ScopedTestClasses {
public:
    ScopedTestClasses()
    {
        Replace("AC", MakeTestData<kAnalysisAC>);
        Replace("HB", MakeTestData<kAnalysisHB>);
        Replace("DC", MakeTestData<kAnalysisDC>);
        Replace("TRAN", MakeTestData<kAnalysisTRAN>);
        Replace("TV_NOISE", MakeTestData<kAnalysisTVNoise>);
        Replace("ENVELOPE", MakeTestData<kAnalysisEnvelope>);
    }
    ~ScopedTestClasses()
    {
        for (const auto& [type, maker] : m_previous) RegisterSolutionDataClass(type, maker);
    }
    ScopedTestClasses(const ScopedTestClasses&) = delete;
    ScopedTestClasses& operator=(const ScopedTestClasses&) = delete;

private:
    void Replace(const std::string& type, SolutionDataMaker maker)
    {
        m_previous.emplace_back(type, FindSolutionDataClass(type));
        RegisterSolutionDataClass(type, maker);
    }
    std::vector<std::pair<std::string, SolutionDataMaker>> m_previous;
};

inline sweep_def Sweep(const std::string& device, const std::string& parameter, std::vector<double> values,
                       const std::string& type = "LIST")
{
    sweep_def s;
    s.type = type;
    s.device = device;
    s.parameter = parameter;
    s.values = std::move(values);
    if (!s.values.empty()) {
        s.start = s.values.front();
        s.stop = s.values.back();
    }
    return s;
}

// One analysis: sweeps, the point table (one row of sweep values per point; none gives one
// point), element names and one sub-result with a 5 x 2 real matrix.
struct AnalysisShape {
    std::string type = "AC";
    uint32_t metadata = 0;
    std::vector<sweep_def> sweeps;
    std::vector<std::vector<double>> rows;
    std::vector<std::string> currents{"R1", "C1"};
    std::vector<std::string> voltages{"out", "in", "1"};
    std::vector<std::string> powers;
    std::vector<std::string> outputs;
    std::vector<uint32_t> strides; // the sweeps as a grid of the points
};

inline analysis_def MakeAnalysis(const AnalysisShape& shape)
{
    analysis_def a;
    a.type = shape.type;
    a.metadata = shape.metadata;
    a.sweeps = shape.sweeps;
    if (!shape.strides.empty()) a.strides = shape.strides;
    if (!shape.powers.empty()) a.categories.push_back({"POWR", {txts(shape.powers)}});
    if (!shape.outputs.empty()) a.categories.push_back({"OUTS", {txts(shape.outputs)}});
    if (shape.rows.empty()) {
        a.points_kind = analysis_def::empty_points;
    } else {
        a.points_kind = analysis_def::table;
        a.points = static_cast<uint32_t>(shape.rows.size());
        for (const auto& row : shape.rows) a.point_table.insert(a.point_table.end(), row.begin(), row.end());
    }
    a.default_currents = shape.currents;
    a.default_voltages = shape.voltages;
    sub_result_def sub;
    matrix_def m;
    m.array.sizes = {5, 2};
    for (int i = 0; i < 10; ++i) m.array.values.push_back(i);
    sub.matrices.push_back(m);
    a.subs.push_back(sub);
    return a;
}

// Metadata entries: PARAMETERS/analysis_id and PORT_INFO/impedances (complex pairs).
inline chunk IdEntry(const std::string& id)
{
    return structure({{"PARAMETERS", structure({{"analysis_id", txts({id})}})}});
}

inline chunk PortEntry(const std::vector<std::pair<double, double>>& impedances, bool big = true)
{
    return structure({{"PORT_INFO", structure({{"impedances", cdbl(impedances, big)}})}});
}

// A file of the analyses; metadata entries after a filler entry 0 (so entry k is metadata k).
inline bytes MakeFile(const std::vector<analysis_def>& analyses, const std::vector<chunk>& entries = {})
{
    file_def f;
    f.analyses = analyses;
    f.metadata.push_back(structure({{"filler", rdbl({0}, true)}}));
    for (const chunk& c : entries) f.metadata.push_back(c);
    return write(f);
}

// A file of four analyses for the fuzz seeds and the host: an AC analysis with a named id, a
// swept point table and port impedances; a harmonic-balance analysis with a Monte Carlo sweep;
// a transient analysis without sweeps; and one of a type the module does not know.
inline bytes SampleSolutionFile(bool big)
{
    AnalysisShape ac;
    ac.type = "AC";
    ac.metadata = 1;
    ac.sweeps = {Sweep("", "w", {1, 2}), Sweep("R1", "r", {10, 20, 30})};
    for (double r : {10.0, 20.0, 30.0})
        for (double w : {1.0, 2.0}) ac.rows.push_back({w, r});
    ac.powers = {"Port2", "Port1"};
    ac.outputs = {"Q1.gm"};
    AnalysisShape hb;
    hb.type = "HB";
    hb.sweeps = {Sweep("", "trial", {0, 1, 2, 3}, "MONTE_CARLO")};
    hb.rows = {{3}, {1}, {3}, {2}};
    AnalysisShape tran;
    tran.type = "TRAN";
    AnalysisShape other;
    other.type = "ac";
    file_def f;
    f.big_endian = big;
    f.analyses = {MakeAnalysis(ac), MakeAnalysis(hb), MakeAnalysis(tran), MakeAnalysis(other)};
    f.metadata.push_back(structure({{"filler", rdbl({0}, big)}}));
    f.metadata.push_back(structure({{"PARAMETERS", structure({{"analysis_id", txts({"Sweep1"})}})},
                                    {"PORT_INFO", structure({{"impedances", cdbl({{50, 0}, {75, -5}}, big)}})}}));
    return write(f);
}

// A transient analysis over [0, 1e-6] ("tstop" 1e-6): one point of 41 time steps of order 1
// holding the current I(R1) = 1e-3 sin and the voltages out = cos(2 pi 2e6 t) and in = 0.
inline bytes TransientFile()
{
    constexpr uint32_t n = 41;
    file_def f;
    f.metadata.push_back(structure({{"filler", rdbl({0}, true)}}));
    f.metadata.push_back(structure({{"PARAMETERS", structure({{"tstop", rdbl({1e-6}, true)}})}}));
    f.metadata.push_back(structure({{"order", ints(std::vector<int32_t>(n, 1), true)}}));
    analysis_def a;
    a.type = "TRAN";
    a.metadata = 1;
    a.points_kind = analysis_def::empty_points;
    a.default_currents = {"R1"};
    a.default_voltages = {"out", "in"};
    sub_result_def sub;
    sub.metadata = 2;
    matrix_def m;
    m.array.sizes = {n, 3};
    std::vector<double> times;
    for (uint32_t i = 0; i < n; ++i) times.push_back(1e-6 * i / (n - 1));
    for (double t : times) m.array.values.push_back(1e-3 * std::sin(2 * 3.141592653589793 * 2e6 * t));
    for (double t : times) m.array.values.push_back(std::cos(2 * 3.141592653589793 * 2e6 * t));
    for (uint32_t i = 0; i < n; ++i) m.array.values.push_back(0);
    m.axes = {rdbl(times, true)};
    sub.matrices.push_back(m);
    a.subs.push_back(sub);
    f.analyses.push_back(a);
    return write(f);
}

// A linear-network analysis of an amplifier two-port over 5 frequencies, swept over "w" (1 and
// 2), with 50-ohm ports "P1" and "P2", its stability factor and noise parameters.
inline bytes LinearNetworkFile()
{
    smallsig::Shape shape;
    shape.frequencies = {1e9, 2e9, 3e9, 4e9, 5e9};
    shape.sweep = {1, 2};
    shape.impedances = {{50, 0}, {50, 0}};
    shape.noiseOutputNames = {"out"};
    shape.y = [](size_t p, size_t f, int i, int j) {
        const smallsig::cd y[2][2] = {{{0.01, 0.004}, {-0.0005, -0.0002}}, {{0.08, -0.02}, {0.006, 0.003}}};
        return y[i][j] * (1.0 + 0.1 * double(f) + 0.05 * double(p));
    };
    shape.k = [](size_t p, size_t f) { return 0.8 + 0.1 * double(f) + 0.2 * double(p); };
    return smallsig::File(shape);
}

// A two-tone envelope analysis over six time steps of mixed integration orders: products
// stored with negative frequencies, a conjugate of F1 among them, and envelopes that vary in
// every harmonic and element.
inline bytes EnvelopeSeedFile()
{
    envtest::EnvelopeShape s;
    s.maxK = {1, 1};
    s.tones = {1e8, 1.1e8};
    s.times = {0, 2e-7, 4e-7, 6e-7, 8e-7, 1e-6};
    s.orders = {0, 1, 2, 2, 3, 1};
    s.currents = {"R1", "L1"};
    s.voltages = {"out", "in"};
    s.value = [](size_t e, size_t h, size_t k) {
        return envtest::Complex(1.0 / double(1 + h) + 0.1 * double(e) + 0.05 * double(k), 0.02 * double(k) - 0.1 * double(h));
    };
    return envtest::EnvelopeFile(s);
}

// The committed fuzz seeds: (name, bytes).
inline std::vector<std::pair<std::string, bytes>> SolutionSeedFiles()
{
    std::vector<std::pair<std::string, bytes>> out;
    out.emplace_back("analyses_be", SampleSolutionFile(true));
    out.emplace_back("analyses_le", SampleSolutionFile(false));
    AnalysisShape grid;
    grid.sweeps = {Sweep("", "f", {1, 2, 3}), Sweep("", "v", {0, 5})};
    grid.strides = {1, 3};
    for (double v : {0.0, 5.0})
        for (double f : {1.0, 2.0, 3.0}) grid.rows.push_back({f, v});
    out.emplace_back("grid", MakeFile({MakeAnalysis(grid)}));
    // Harmonic-balance lines: matrix 1 of point 0 holds the mixing indices of 3 lines x 2 tones.
    AnalysisShape hb;
    hb.type = "HB";
    analysis_def spectral = MakeAnalysis(hb);
    matrix_def mixing;
    mixing.number = 1;
    mixing.array.type = "INT ";
    mixing.array.sizes = {3, 2};
    mixing.array.values = {0, 1, -1, 0, 0, 1};
    spectral.subs[0].matrices.push_back(mixing);
    out.emplace_back("spectral", MakeFile({spectral}));
    out.emplace_back("transient", TransientFile());
    out.emplace_back("linear_network", LinearNetworkFile());
    // A two-tone harmonic-balance analysis with "max_k", powers and input powers.
    hbtest::HBShape twoTone;
    twoTone.maxK = {1, 1};
    twoTone.tones = {2e6, 1e6};
    twoTone.powers = {"out", "in"};
    twoTone.inputPowers = {"in"};
    // Products DC, F2, F1, ...: the transducer gain TG(out,in)<F1,F1> is (4 + 2j) / 2.
    twoTone.columns = {{{1, 0}, {0.5, 0.5}}, {{0.25, 0}, {1, 0.5}, {0.5, -1}}, {}, {{1, 0}, {2, 1}, {4, 2}},
                       {{1, 0}, {1, 0}, {2, 0}}};
    out.emplace_back("harmonic_balance", hbtest::HBFile(twoTone));
    // A transfer-function analysis of two points, one with a nested operating point.
    hbtest::TVShape pxf;
    pxf.type = "PXF";
    pxf.sidebands = {1, -1, 0, 1};
    pxf.inputs = {"in"};
    pxf.tones = {1e6, 2e6};
    pxf.nested = {true, false};
    pxf.frequencies = {1e3, 2e3};
    pxf.outputs = {"lower", "upper"};
    pxf.probes = {"out"};
    pxf.tf = [](size_t p, size_t f, int i, int) { return hbtest::Complex(0.5 + 0.25 * double(f + p), i == 0 ? -0.5 : 0.5); };
    out.emplace_back("transfer_function", hbtest::TVFile(pxf));
    out.emplace_back("tv_noise", hbtest::TVFile(hbtest::TVNoiseShape()));
    out.emplace_back("oscillator", envtest::OscillatorFile(envtest::OscillatorShape{}));
    out.emplace_back("envelope", EnvelopeSeedFile());
    return out;
}

} // namespace soltest
