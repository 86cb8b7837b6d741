// Curves of 100,000 points through the report system's two roads, one real and one complex
// trace (CPU time, so that a busy machine does not count):
// - point sets: activate, fill both traces, read every point through the value parser;
// - instances: the contexted load into a sink that keeps its records;
// - a plain reference loop of the same work: the values made into reserved columns, then
//   read back point by point into reserved record columns with a copy of the x values.
#include <benchmark/benchmark.h>

#include <complex>
#include <vector>

#include "platform/host/report/tests/curve_fixture.h"

namespace {

constexpr size_t kPoints = 100000;

void BM_PointSetRoad(benchmark::State& state)
{
    curvetest::MadeUpExtractor x;
    curvetest::Family family(kPoints, {});
    ReportCurveDriver driver(&x);
    for (auto _ : state) {
        SolutionPointSet* set = x.CreateSolutionPointSet(nullptr, 1, SimValueContext(3), family.subsweeps);
        x.CreateTraceComponent(set, L"S(1,1)");
        x.CreateTraceComponent(set, L"V(out)");
        std::vector<CurveRecord> records;
        driver.LoadByPointSets({set}, records);
        benchmark::DoNotOptimize(records.data());
        x.RemoveSolutionPointSet(set);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

void BM_InstanceRoad(benchmark::State& state)
{
    curvetest::MadeUpExtractor x;
    curvetest::Family family(kPoints, {});
    const std::set<long> ids{x.CreateQuantityID(L"S(1,1)"), x.CreateQuantityID(L"V(out)")};
    const ReportTypeSolutionDefinition definition{SimValueContext(3)};
    ReportCurveDriver driver(&x);
    for (auto _ : state) {
        std::vector<CurveRecord> records;
        driver.LoadByInstances(definition, 1, ids, family.vector, records);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

void BM_PlainReference(benchmark::State& state)
{
    curvetest::Family family(kPoints, {});
    const std::vector<double>& xs = family.subsweeps[0].values;
    const AString sName(L"S(1,1)"), vName(L"V(out)");
    for (auto _ : state) {
        std::vector<std::complex<double>> s;
        std::vector<double> v;
        s.reserve(xs.size());
        v.reserve(xs.size());
        for (double xv : xs) {
            s.push_back(curvetest::MadeUp(sName, 0, xv));
            v.push_back(curvetest::MadeUp(vName, 0, xv).real());
        }
        std::vector<double> x(xs);
        std::vector<std::complex<double>> ys;
        std::vector<double> yv;
        ys.reserve(xs.size());
        yv.reserve(xs.size());
        for (size_t p = 0; p < xs.size(); ++p) {
            ys.push_back(s[p]);
            yv.push_back(v[p]);
        }
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(ys.data());
        benchmark::DoNotOptimize(yv.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

BENCHMARK(BM_PointSetRoad)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_InstanceRoad)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PlainReference)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
