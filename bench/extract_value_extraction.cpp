// A solution instance's column filler on large curves: the real and the complex values of a
// quantity of 100,000 frequencies (linear network results), and the decimated read of a
// transient voltage of 10^6 samples into 1,000 intervals. Beside each a plain loop does the
// same work straight on the result data: the curve read into standard vectors, and the
// minimum and maximum of each interval. Counters: points, and heap allocations per point.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/network_reference.h"  // the counting allocator (netbench::g_allocations)
#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSolutionVariation.h"
#include "extract/OrvelSimDataExtractor.h"
#include "extract/OrvelSimDataExtractorCU.h"
#include "extract/OrvelSolutionInstance.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/ContextedExtraction.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/values/SubsweepVector.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Variable.h"
#include "resultfile/sdf_reader_interface.h"
#include "resultfile/testsupport/sdf_writer.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/SubsweepHandler.h"
#include "soldata/tests/smallsig_fixture.h"

namespace {

// Used three ways: the length of the stored curve, the number of sweep values requested, and the
// point count ReportColumn checks against. Both sides stay in step when it changes.
constexpr int kFrequencies = 100000;
constexpr uint32_t kSamples = 1000000;
// Serves as the tstop parameter, the end of the time axis and the upper end of the decimated
// range, so the request covers the whole stored curve.
constexpr double kStop = 1e-4;
// Each interval is 1e-4 / 1000 = 1e-7 s, a tenth of a cosine period and about 1,000 samples.
constexpr int kIntervals = 1000;

class BenchSetup : public OrvelBaseSimulationSetup {
public:
    BenchSetup(OrvelSimSolutionMgr* manager, const AString& name, int kind)
        : OrvelBaseSimulationSetup(manager, name), kind_(kind)
    {
    }
    int GetAnalysisKind() override { return kind_; }

private:
    int kind_;
};

// The extractor of the setup's analysis kind (it has no setup data block of the design).
class BenchExtractor : public OrvelSimDataExtractor {
public:
    BenchExtractor(OrvelSimSolutionMgr* manager, OrvelBaseSolution* solution, int kind)
        : OrvelSimDataExtractor(manager, solution), kind_(kind)
    {
    }
    int GetAnalysisKind() const override { return kind_; }

private:
    int kind_;
};

// The instance of one variation whose result data are the file given.
struct Bench {
    // Builds from the bottom up, because each object takes raw pointers to the ones before it. The
    // reader is opened on the member file, not on the argument, since callers pass a temporary
    // that is gone after construction.
    Bench(int kind, const sdfw::bytes& bytes) : setup(&manager, AString(L"S1"), kind), file(bytes)
    {
        solution = std::make_unique<OrvelBaseSolution>(&setup, 1L, 1L);
        // Handed to the solution as a raw pointer. Bench keeps the pointer for the handlers and
        // does not delete it.
        extractor = new BenchExtractor(&manager, solution.get(), kind);
        solution->SetDataExtractor(extractor);
        cu = std::make_unique<OrvelSimDataExtractorCU>(solution.get());
        variation = static_cast<OrvelSolutionVariation*>(solution->CreateSolutionVariation(AString(), 1));
        auto data = std::make_unique<OrvelSolutionData>(AString(L"bench.sdf"));
        // Load comes before the hand-over: after the move below, data is empty and the result is
        // reached through the variation.
        data->Load(orvel::open_sdf_reader(file.data(), file.size()));
        variation->SetSolutionData(std::move(data));
        instance = std::make_unique<OrvelSolutionInstance>(cu.get(), variation, solution.get(), nullptr);
    }
    // Releases in reverse order of construction, as the instance holds pointers to cu and the
    // solution, and cu to the solution. The file bytes, setup and manager are members declared
    // earlier, so they are destroyed after this body has run.
    ~Bench()
    {
        instance.reset();
        cu.reset();
        solution.reset();
    }
    // Declaration order matters from here to setup: the design takes the project's address, the
    // manager the design's, and the setup the manager's.
    CProject project{L"P"};
    COrvelSimDesign design{nullptr, &project, L"Amp", false};
    OrvelSimSolutionMgr manager{&design};
    BenchSetup setup;
    sdfw::bytes file;
    std::unique_ptr<OrvelBaseSolution> solution;
    OrvelSimDataExtractor* extractor = nullptr;  // the solution's
    std::unique_ptr<OrvelSimDataExtractorCU> cu;
    OrvelSolutionVariation* variation = nullptr;
    std::unique_ptr<OrvelSolutionInstance> instance;
};

// ---- 100,000 frequencies ------------------------------------------------------------------------

std::vector<double> Frequencies()
{
    std::vector<double> f(kFrequencies);
    // Runs from 1 GHz to 1e9 + 1e4 * 99999 = 1.99999 GHz. These are whole numbers that a double
    // holds exactly, so repeated calls give identical values for the file, the sweep and the
    // reference.
    for (int i = 0; i < kFrequencies; ++i) f[size_t(i)] = 1e9 + 1e4 * i;
    return f;
}

Bench& NetworkBench()
{
    // Built on the first call and kept until the program ends, so creating and loading the file
    // stays outside the timed loops. It is constructed in place because Bench holds addresses of
    // its own members and can be neither copied nor moved.
    static Bench bench(kAnalysisLNA, [] {
        smallsig::Shape shape;
        shape.frequencies = Frequencies();
        shape.noise = false;
        return smallsig::File(shape);
    }());
    return bench;
}

// The handler of a sweep-domain report along all frequencies.
struct SweepHandler {
    // Selects and applies combination 0 first, then gives the frequency variable one column value
    // per row, with the flag true for row 0 alone.
    explicit SweepHandler(Bench& b) : handler(b.extractor, Subsweeps(), &definition)
    {
        handler.SetCurrentCombination(0);
        handler.ApplyCurrentCombination();
        for (int i = 0; i < kFrequencies; ++i) handler.SetColumnValue(&frequency, i, i == 0);
    }
    // Runs once, from the handler's initializer. It adds to the members rather than replacing
    // them, so another call would add the frequencies again.
    SubsweepVector& Subsweeps()
    {
        for (double f : Frequencies()) sweep.AddValue(f, Units::kFrequencyDefault);
        subsweeps.Add(sweep);
        return subsweeps;
    }
    ReportTypeSolutionDefinition definition{SimValueContext(rep::kDomainSweep)};
    Variable frequency{AString(L"F"), 0.0, Units::kFrequencyDefault};
    Sweep sweep{&frequency, Units::kFrequencyDefault};
    SubsweepVector subsweeps;
    // Must stay the last member: its initializer calls Subsweeps(), which uses sweep and
    // subsweeps, and it takes the address of definition.
    SubsweepHandler handler;
};

// The counters of a column of 100,000 points: allocations per point and time per point.
void ReportColumn(benchmark::State& state, bool complex, long long allocations, long long points)
{
    // Catches a short curve, and also a run that failed in its first iteration, where points is
    // still 0.
    if (points != kFrequencies) state.SkipWithError("curve incomplete");
    state.SetLabel(complex ? "complex S21" : "real K");
    // The lower bound of 1 avoids a division by zero when no points were read.
    state.counters["allocs/point"] = double(allocations) / double(std::max<long long>(points, 1));
    // The rate is points times iterations over time, and kInvert turns it into seconds per point:
    // 2 ms for 100,000 points gives 2e-8, or 20 ns.
    state.counters["ns/point"] =
        benchmark::Counter(double(points), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_InstanceColumn(benchmark::State& state)
{
    Bench& b = NetworkBench();
    SweepHandler h(b);
    const bool complex = state.range(0) == 1;
    const AString name(complex ? L"S21" : L"K");
    long long allocations = 0, points = 0;
    for (auto _ : state) {
        // The difference is overwritten in each pass, so the last iteration's count is reported
        // and one-time allocations of the first pass drop out once there are several.
        const long before = netbench::g_allocations.load();
        Column* column = Column::CreateColumn(complex ? val::kComplexParam : val::kDoubleParam, Units::kNoUnit);
        // Starts as null so that the delete below does nothing if the call sets no x column.
        Column* x = nullptr;
        if (!b.instance->FillQuantityColumn(h.handler, name, nullptr, 0, false, column, x, nullptr, nullptr)) {
            state.SkipWithError("no values");
            break;
        }
        // The count has to be read before the column is deleted. Both deletes are part of the
        // measured time.
        points = column->GetCount();
        delete column;
        delete x;
        allocations = netbench::g_allocations.load() - before;
    }
    ReportColumn(state, complex, allocations, points);
}
BENCHMARK(BM_InstanceColumn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reference: the same curve read straight from the result data into standard vectors.
void BM_InstanceColumnReference(benchmark::State& state)
{
    Bench& b = NetworkBench();
    const std::vector<double> frequencies = Frequencies();
    OrvelSolutionData* data = b.variation->GetSolutionData();
    const bool complex = state.range(0) == 1;
    const AString analysis(L"LNA"), domain(L"Sweep"), x(L"F"), name(complex ? L"S21" : L"K");
    // Declared outside the loop so that their capacity can be reused between iterations.
    std::vector<double> xs, re, im;
    std::vector<std::complex<double>> values;
    long long allocations = 0, points = 0;
    for (auto _ : state) {
        const long before = netbench::g_allocations.load();
        if (complex) {
            data->GetComplexCurve(analysis, domain, name, {}, x, frequencies, xs, re, im);
            values.clear();
            values.reserve(re.size());
            // Where im is shorter than re, the missing imaginary parts become 0.
            for (size_t i = 0; i < re.size(); ++i) values.emplace_back(re[i], i < im.size() ? im[i] : 0.0);
            points = static_cast<long long>(values.size());
        } else {
            data->GetRealCurve(analysis, domain, name, {}, x, frequencies, xs, re);
            points = static_cast<long long>(re.size());
        }
        benchmark::DoNotOptimize(values.data());
        allocations = netbench::g_allocations.load() - before;
    }
    ReportColumn(state, complex, allocations, points);
}
BENCHMARK(BM_InstanceColumnReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- Decimated transient read -------------------------------------------------------------------

// 10^6 samples of a 1 MHz cosine over 100 us ("tstop" 100 us).
sdfw::bytes TransientFile()
{
    using namespace sdfw;
    file_def f;
    f.metadata.push_back(structure({{"filler", rdbl({0}, true)}}));
    f.metadata.push_back(structure({{"PARAMETERS", structure({{"tstop", rdbl({kStop}, true)}})}}));
    // The analysis and its sub result refer to these metadata blocks by number (1 and 2 below), so
    // pushing them in another order changes what each refers to.
    f.metadata.push_back(structure({{"order", ints(std::vector<int32_t>(kSamples, 1), true)}}));
    analysis_def a;
    a.type = "TRAN";
    a.metadata = 1;
    a.points_kind = analysis_def::empty_points;
    a.default_voltages = {"out"};
    sub_result_def sub;
    sub.metadata = 2;
    matrix_def m;
    m.array.sizes = {kSamples, 1};
    // Computes each sample from its index with the same time formula as the axis below. Sample
    // 2500 lies at about 2.5e-7 s, a quarter period, so its value is close to 0.
    m.array.generate = [](uint64_t i, int) {
        return std::cos(2 * std::numbers::pi * 1e6 * (kStop * double(i) / (kSamples - 1)));
    };
    std::vector<double> times(kSamples);
    // Dividing by kSamples - 1 puts the first sample at 0 and the last at kStop.
    for (uint32_t i = 0; i < kSamples; ++i) times[i] = kStop * double(i) / (kSamples - 1);
    m.axes = {rdbl(times, true)};
    sub.matrices.push_back(m);
    a.subs.push_back(sub);
    f.analyses.push_back(a);
    return write(f);
}

Bench& TransientBench()
{
    static Bench bench(kAnalysisTRAN, TransientFile());
    return bench;
}

void BM_DecimatedTransient(benchmark::State& state)
{
    Bench& b = TransientBench();
    const ReportTypeSolutionDefinition definition{SimValueContext(rep::kDomainTime)};
    SubsweepVector none;
    Variable time(AString(L"Time"), 0.0, Units::kSecond);
    // Gets no values, unlike the frequency sweep above: the range and the interval count are
    // passed in through density.
    Sweep empty(&time, Units::kSecond);
    none.Add(empty);
    SubsweepHandler handler(b.extractor, none, &definition);
    handler.SetCurrentCombination(0);
    handler.ApplyCurrentCombination();
    const CSolutionDataDensity density(0.0, kStop, kIntervals, 0.0, false);
    std::vector<double> x, y;
    bool decimated = false;
    for (auto _ : state) {
        x.clear();
        y.clear();
        b.instance->FillRealValues(handler, AString(L"V(out)"), &density, y, x, &decimated, nullptr);
        benchmark::DoNotOptimize(y.data());
    }
    // Allows a minimum and a maximum per interval plus two points: 2,002 points pass, 2,003 fail.
    if (!decimated || y.empty() || y.size() > 2 * kIntervals + 2)
        state.SkipWithError(decimated ? "decimated curve of the wrong size" : "not decimated");
    state.counters["points out"] = double(y.size());
    state.counters["ns/sample"] =
        benchmark::Counter(double(kSamples), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DecimatedTransient)->Unit(benchmark::kMillisecond);

// Reference: the samples read straight from the reader, then the minimum and maximum of each
// of the 1,000 intervals in one plain pass (the times read once, as the data cache them).
void BM_DecimatedTransientReference(benchmark::State& state)
{
    const sdfw::bytes& file = TransientBench().file;
    auto reader = orvel::open_sdf_reader(file.data(), file.size());
    reader->select_analysis(0);
    std::vector<double> times, y, xOut, yOut;
    reader->axis_doubles(0, 0, 0, times, 0, UINT32_MAX);
    const double step = kStop / kIntervals;
    for (auto _ : state) {
        reader->get_voltage_values(0, 0, "out", y);
        xOut.clear();
        yOut.clear();
        size_t i = 0;
        // If the two lengths differ, just the samples that have both a time and a value are used.
        const size_t n = std::min(times.size(), y.size());
        while (i < n) {
            // Truncation gives the interval number, as times are not negative: 2.5e-7 / 1e-7 falls
            // in interval 2. Grouping neighbours this way relies on ascending times.
            const auto interval = static_cast<long long>(times[i] / step);
            size_t lo = i, hi = i;
            size_t j = i + 1;
            for (; j < n && static_cast<long long>(times[j] / step) == interval; ++j) {
                // The strict comparisons keep the earliest sample among equal values.
                if (y[j] < y[lo]) lo = j;
                if (y[j] > y[hi]) hi = j;
            }
            // Puts the two extremes in time order. In interval 0 the cosine falls from 1 to about
            // 0.81, so hi is sample 0, lo is sample 999, and the maximum is written first.
            const size_t a = std::min(lo, hi), c = std::max(lo, hi);
            xOut.push_back(times[a]);
            yOut.push_back(y[a]);
            // With a single sample or a constant interval both indices are equal, and one point is
            // written instead of a duplicate.
            if (c != a) {
                xOut.push_back(times[c]);
                yOut.push_back(y[c]);
            }
            // j is at least i + 1, so the loop always advances. Intervals without samples produce
            // no output.
            i = j;
        }
        benchmark::DoNotOptimize(yOut.data());
    }
    state.counters["points out"] = double(yOut.size());
    state.counters["ns/sample"] =
        benchmark::Counter(double(kSamples), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DecimatedTransientReference)->Unit(benchmark::kMillisecond);

}  // namespace
