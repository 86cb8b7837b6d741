// A solution instance loading a point set of 100 Monte Carlo trials x 10 quantities x 1,000 or
// 10,000 frequencies from linear network results (one stored point per trial, each a sweep of
// the frequencies of the S and Y matrices of two ports, the stability factor and the noise
// parameters): 1,000 curves. Beside it a plain loop reads the same curves straight from the
// result data into standard vectors: reusing one vector for every curve (the complex curves
// as real and imaginary parts, or, "direct", read as complex values as the instance reads
// them), and keeping every curve in a vector of its own until all are read, as a load holds
// its columns
// (at 10,000 frequencies they take 150 MB, which the allocator may hand back to the system
// when they go and fault in afresh on the next load; the instance keeps that memory from one
// load to the next, and its "cold" line frees it before each load). Counters: curves, points,
// the time per point, heap allocations per point and curve, and page faults per load.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include <sys/resource.h>

#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSolutionVariation.h"
#include "extract/OrvelSimDataExtractor.h"
#include "extract/OrvelSimDataExtractorCU.h"
#include "extract/OrvelSolutionInstance.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
#include "platform/host/report/ContextedExtraction.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/SubsweepVector.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Variable.h"
#include "platform/host/values/VariableValues.h"
#include "resultfile/sdf_reader_interface.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/tests/smallsig_fixture.h"

namespace {

std::atomic<long long> g_allocations{0};

}  // namespace

// Every allocation is counted (replacing the global operators pairs malloc with free).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr int kTrials = 100;
constexpr int kQuantities = 10;

class BenchSetup : public OrvelBaseSimulationSetup {
public:
    using OrvelBaseSimulationSetup::OrvelBaseSimulationSetup;
    int GetAnalysisKind() override { return kAnalysisLNA; }
};

// Trials of the variable "seed", which the result data sweep (one stored point per trial).
class BenchExtractor : public OrvelSimDataExtractor {
public:
    using OrvelSimDataExtractor::OrvelSimDataExtractor;
    void GetMonteCarloValues(TrialTable& table) const override { table = trials; }
    TrialTable trials;
};

// Classifies the names the result data list (complex or real as the data store them) and
// takes report names as result names.
class BenchCU : public OrvelSimDataExtractorCU {
public:
    BenchCU(OrvelBaseSolution* solution, OrvelSolutionData* data) : OrvelSimDataExtractorCU(solution), data_(data) {}
    bool ClassifyQuantity(const AString& name, int, int& parameterType, int& unitType, int& dbKind) const override
    {
        bool complex = false;
        AString category;
        if (!data_->GetQuantityInfo(AString(L"LNA"), AString(L"Sweep"), name, complex, category)) return false;
        parameterType = complex ? 2 : 1;
        unitType = 15;
        dbKind = 1;
        return true;
    }
    AString GetResultQuantityName(const AString& name, int) const override { return name; }

private:
    OrvelSolutionData* data_;
};

struct Bench {
    CProject project{L"P"};
    COrvelSimDesign design{nullptr, &project, L"Amp", false};
    OrvelSimSolutionMgr manager{&design};
    BenchSetup setup{&manager, AString(L"LNA1")};
    std::unique_ptr<OrvelBaseSolution> solution;
    BenchExtractor* extractor = nullptr;
    std::unique_ptr<BenchCU> cu;
    sdfw::bytes file;
    OrvelSolutionVariation* variation = nullptr;
    OrvelSolutionInstance* instance = nullptr;
    std::vector<AString> names;
    std::set<long> ids;
    std::vector<double> frequencies;
    std::vector<double> trialValues;
    Variable frequency{AString(L"F"), 0.0, Units::kFrequencyDefault};
    Variable trial{AString(L"MonteCarlo"), 0.0, Units::kNoUnit};
    std::unique_ptr<Sweep> frequencySweep, trialSweep;
    SubsweepVector subsweeps;
    ReportTypeSolutionDefinition definition{SimValueContext(rep::kDomainSweep)};

    explicit Bench(int points)
    {
        smallsig::Shape shape;
        shape.frequencies.resize(size_t(points));
        for (int i = 0; i < points; ++i) shape.frequencies[size_t(i)] = 1e9 + 1e5 * i;
        frequencies = shape.frequencies;
        for (int t = 0; t < kTrials; ++t) trialValues.push_back(t);
        shape.grid = {{"seed", trialValues}};
        file = smallsig::File(shape);

        solution = std::make_unique<OrvelBaseSolution>(&setup, 1L, 1L);
        extractor = new BenchExtractor(&manager, solution.get());
        solution->SetDataExtractor(extractor);
        extractor->AddLocalVariable(AString(L"seed"));
        extractor->trials = {{AString(L"seed"), trialValues}};
        variation = static_cast<OrvelSolutionVariation*>(solution->CreateSolutionVariation(AString(), 1));
        auto data = std::make_unique<OrvelSolutionData>(AString(L"bench.sdf"));
        data->Load(orvel::open_sdf_reader(file.data(), file.size()));
        OrvelSolutionData* loaded = data.get();
        variation->SetSolutionData(std::move(data));
        cu = std::make_unique<BenchCU>(solution.get(), loaded);

        // Entries of the stored S, Y and noise matrices (complex), the stability factor and the
        // minimum noise figure (real).
        names = {L"S11", L"S12", L"S21", L"S22", L"Y11", L"Y21", L"INoise11", L"INoise22", L"K", L"FMIN"};
        for (const AString& name : names) ids.insert(extractor->CreateQuantityID(name));

        frequencySweep = std::make_unique<Sweep>(&frequency, Units::kFrequencyDefault);
        for (double f : frequencies) frequencySweep->AddValue(f, Units::kFrequencyDefault);
        trialSweep = std::make_unique<Sweep>(&trial, Units::kNoUnit);
        for (double t : trialValues) trialSweep->AddValue(t, Units::kNoUnit);
        subsweeps.Add(*frequencySweep);
        subsweeps.Add(*trialSweep);

        std::vector<IContextedSolutionInstance*> made;
        cu->GetSolutionInstances(made, &definition, 1);
        instance = made.empty() ? nullptr : static_cast<OrvelSolutionInstance*>(made.front());
    }
    ~Bench()
    {
        cu.reset();
        solution.reset();
    }
};

// The bench of results with that many frequencies (made once).
Bench& TheBench(int points)
{
    static std::map<int, std::unique_ptr<Bench>> benches;
    std::unique_ptr<Bench>& bench = benches[points];
    if (!bench) bench = std::make_unique<Bench>(points);
    return *bench;
}

// The process's page faults so far that took no disk read.
long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Counts what reaches the point-set sink.
struct Sink : IPointSetReceiver {
    void AddCurve(const VariableValues&, const std::map<TraceKey, Column*>& y, const std::map<TraceKey, std::vector<bool>>&,
                  const Column*, void*) override
    {
        for (const auto& [key, column] : y) {
            ++curves;
            points += column ? column->GetCount() : 0;
        }
    }
    long long curves = 0;
    long long points = 0;
};

// One load of the instance into the sink.
bool Load(Bench& b, Sink& sink)
{
    PointsetLoadRequest request(std::make_unique<PointsetExtendedLoadInfo>(
        std::unique_ptr<IClonableDefinition>(b.definition.Clone()), b.ids, b.subsweeps));
    bool decimated = false;
    const CSolutionDataDensity none;
    return b.instance->LoadPointSetData(&decimated, &none, &sink, request, nullptr);
}

// Loads again and again as a report refreshing its curves does (the load before untimed): each
// makes its columns in the memory of the columns of the load before. `cold`: the kept memory is
// freed before each load (untimed), as for the first load of a report.
void BM_InstanceLoadPointSet(benchmark::State& state, bool cold)
{
    Bench& b = TheBench(int(state.range(0)));
    if (!b.instance || b.names.size() != size_t(kQuantities)) {
        state.SkipWithError("no instance or too few quantities");
        return;
    }
    Sink sink;
    Load(b, sink);
    long long allocations = 0;
    const long faultsBefore = MinorFaults();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            b.cu->ReleaseColumnPool();
            state.ResumeTiming();
        }
        sink = Sink();
        const long long before = g_allocations.load();
        benchmark::DoNotOptimize(Load(b, sink));
        allocations = g_allocations.load() - before;
    }
    state.counters["faults/iter"] = double(MinorFaults() - faultsBefore) / double(state.iterations());
    state.counters["curves"] = double(sink.curves);
    state.counters["points"] = double(sink.points);
    state.counters["allocs/point"] = sink.points ? double(allocations) / double(sink.points) : 0.0;
    state.counters["allocs/curve"] = sink.curves ? double(allocations) / double(sink.curves) : 0.0;
    state.counters["ns/point"] = benchmark::Counter(double(sink.points), benchmark::Counter::kIsIterationInvariantRate |
                                                                             benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_InstanceLoadPointSet, again, false)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_InstanceLoadPointSet, cold, true)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);

// The same curves read straight from the result data, one call per trial and quantity: the
// complex ones as real and imaginary parts made complex (`direct`: read as complex values).
void BM_PlainCurveLoop(benchmark::State& state, bool keep, bool direct)
{
    Bench& b = TheBench(int(state.range(0)));
    const std::vector<double>& frequencies = b.frequencies;
    OrvelSolutionData* data = b.variation->GetSolutionData();
    const AString analysis(L"LNA"), domain(L"Sweep"), x(L"F");
    std::vector<double> xs, re, im, reals;
    std::vector<std::complex<double>> values;
    long long points = 0, curves = 0, allocations = 0;
    const long faultsBefore = MinorFaults();
    for (auto _ : state) {
        points = curves = 0;
        const long long before = g_allocations.load();
        std::vector<std::vector<std::complex<double>>> keptComplex;
        std::vector<std::vector<double>> keptReal;
        for (const AString& name : b.names) {
            bool complex = false;
            AString category;
            data->GetQuantityInfo(analysis, domain, name, complex, category);
            for (double t : b.trialValues) {
                const Variation variation{{AString(L"seed"), t}};
                if (complex && direct) {
                    data->GetComplexCurveValues(analysis, domain, name, variation, x, frequencies, xs, values);
                    points += static_cast<long long>(values.size());
                    if (keep) keptComplex.push_back(values);
                } else if (complex) {
                    data->GetComplexCurve(analysis, domain, name, variation, x, frequencies, xs, re, im);
                    values.clear();
                    for (size_t i = 0; i < re.size(); ++i) values.emplace_back(re[i], i < im.size() ? im[i] : 0.0);
                    points += static_cast<long long>(values.size());
                    if (keep) keptComplex.push_back(values);
                } else {
                    data->GetRealCurve(analysis, domain, name, variation, x, frequencies, xs, reals);
                    points += static_cast<long long>(reals.size());
                    if (keep) keptReal.push_back(reals);
                }
                benchmark::DoNotOptimize(values.data());
                ++curves;
            }
        }
        allocations = g_allocations.load() - before;
    }
    state.counters["allocs/curve"] = curves ? double(allocations) / double(curves) : 0.0;
    state.counters["faults/iter"] = double(MinorFaults() - faultsBefore) / double(state.iterations());
    state.counters["points"] = double(points);
    state.counters["ns/point"] =
        benchmark::Counter(double(points), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_PlainCurveLoop, reused, false, false)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_PlainCurveLoop, kept, true, false)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_PlainCurveLoop, direct, false, true)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
