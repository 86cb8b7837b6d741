// The sub-sweep handler over a point-set load of n x n secondary combinations (Pin, Temp)
// over a 1,001-point frequency sweep: every combination applied, its 1,001 primary columns
// set, temperatures converted, one extraction filed, and finally the curves emitted.
// Three programs run the same loads (CPU time, so that a busy machine does not count):
// - the handler, including the data read (making the extracted x and y columns);
// - the data read alone, to subtract: handler time = handler - data read;
// - a plain reference loop of the same work on the same columns: the secondary values of
//   the combination, the primary values into an x vector, the y column kept per combination,
//   the x column compared with the last one, and every curve handed on.
// The per-combination counter shows whether filing slows down as curves accumulate.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/host/report/Column.h"
#include "setups/AnalysisKind.h"
#include "soldata/SubsweepHandler.h"
#include "soldata/tests/subsweep_fixture.h"

namespace {

constexpr size_t kPrimary = 1001;

struct CountingReceiver : IPointSetReceiver {
    void AddCurve(const VariableValues&, const std::map<TraceKey, Column*>& y,
                  const std::map<TraceKey, std::vector<bool>>&, const Column* x, void*) override
    {
        points += static_cast<size_t>(y.begin()->second->GetCount()) + static_cast<size_t>(x->GetCount());
    }
    size_t points = 0;
};

// The data read of one combination: the extraction's x and y columns.
void ReadColumns(int combination, const std::vector<double>& xs, std::vector<double>& y,
                 std::unique_ptr<DoubleColumn>& x, std::unique_ptr<DoubleColumn>& yColumn)
{
    y[0] = static_cast<double>(combination);
    x = std::make_unique<DoubleColumn>(Units::kGHz);
    x->SetValues(xs);
    yColumn = std::make_unique<DoubleColumn>(Units::kNoUnit);
    yColumn->SetValues(y);
}

void SetCounter(benchmark::State& state, size_t n)
{
    state.counters["per_combination"] = benchmark::Counter(
        static_cast<double>(n * n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SubsweepHandlerLoad(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    FixedKindExtractor extractor(kAnalysisHB);
    SweepSet set;
    set.Add(L"F", SweepSet::Ramp(kPrimary, 1e6, 1e9), Units::kGHz);
    set.Add(L"Pin", SweepSet::Ramp(n, 0.5, -20));
    set.Add(L"Temp", SweepSet::Ramp(n, 1.0, 250));
    const ReportTypeSolutionDefinition definition{SimValueContext(3)};
    std::vector<double> y(kPrimary, 1.0);
    for (auto _ : state) {
        CountingReceiver receiver;
        SubsweepHandler h(&extractor, set.subsweeps, &definition);
        Variable* primary = h.GetSweepVariable(0);
        for (int c = 0; c < h.GetCombinationCount(); ++c) {
            h.SetCurrentCombination(c);
            h.ApplyCurrentCombination();
            for (int i = 0; i < static_cast<int>(kPrimary); ++i) h.SetColumnValue(primary, i, false);
            h.ConvertTemperaturesFromSI();
            std::unique_ptr<DoubleColumn> x, yColumn;
            ReadColumns(c, h.GetXColumnValues(), y, x, yColumn);
            h.AddCurve(true, nullptr, x.release(), yColumn.release());
        }
        h.EmitCurves(false, &receiver, nullptr);
        benchmark::DoNotOptimize(receiver.points);
    }
    SetCounter(state, n);
}
BENCHMARK(BM_SubsweepHandlerLoad)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_SubsweepDataRead(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<double> xs = SweepSet::Ramp(kPrimary, 1e6, 1e9);
    std::vector<double> y(kPrimary, 1.0);
    for (auto _ : state) {
        for (size_t c = 0; c < n * n; ++c) {
            std::unique_ptr<DoubleColumn> x, yColumn;
            ReadColumns(static_cast<int>(c), xs, y, x, yColumn);
            benchmark::DoNotOptimize(yColumn.get());
        }
    }
    SetCounter(state, n);
}
BENCHMARK(BM_SubsweepDataRead)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_SubsweepReferenceLoad(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<double> primary = SweepSet::Ramp(kPrimary, 1e6, 1e9);
    const std::vector<double> pin = SweepSet::Ramp(n, 0.5, -20);
    const std::vector<double> temp = SweepSet::Ramp(n, 1.0, 250);
    std::vector<double> y(kPrimary, 1.0);
    std::vector<double> xValues;
    for (auto _ : state) {
        std::vector<std::unique_ptr<DoubleColumn>> xColumns;
        std::vector<std::pair<size_t, std::unique_ptr<DoubleColumn>>> curves(n * n);
        for (size_t c = 0; c < n * n; ++c) {
            const double p = pin[c % n];
            const double t = Units::ConvertFromSI(temp[(c / n) % n], Units::kCelsius);
            benchmark::DoNotOptimize(p);
            benchmark::DoNotOptimize(t);
            xValues.clear();
            double current = 0;
            for (size_t i = 0; i < kPrimary; ++i) {
                current = primary[i];
                xValues.push_back(current);
            }
            benchmark::DoNotOptimize(current);
            std::unique_ptr<DoubleColumn> x, yColumn;
            ReadColumns(static_cast<int>(c), xValues, y, x, yColumn);
            if (xColumns.empty() || !xColumns.back()->IsEqual(*x)) xColumns.push_back(std::move(x));
            curves[c] = {xColumns.size() - 1, std::move(yColumn)};
        }
        size_t points = 0;
        for (auto& [xi, yc] : curves) points += static_cast<size_t>(yc->GetCount() + xColumns[xi]->GetCount());
        curves.clear();
        benchmark::DoNotOptimize(points);
    }
    SetCounter(state, n);
}
BENCHMARK(BM_SubsweepReferenceLoad)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
