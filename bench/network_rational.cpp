// Rational fitting of network data: fitting a four-port over 1,000 frequency samples,
// evaluating the fitted model at 100,000 frequencies, the cost of one evaluation against the
// model order, and one adaptive error estimate.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "network/ContinuedFraction.h"
#include "network/RationalFit.h"
#include "network/tests/rational_fixtures.h"

namespace {

using rational_fixtures::kTwoPi;
constexpr double kLo = 1e9;
constexpr double kHi = 3e9;

using rational_fixtures::CoarseToFine;

ComplexMatrix FourPort(double f, bool delayed) { return rational_fixtures::CoupledFourPort(f, delayed); }

// Parallel arrays: S[k] belongs to f[k]. They keep the order in which the samples are fed to the
// fit, so f should not be assumed ascending.
struct Samples {
    std::vector<double> f;
    std::vector<ComplexMatrix> S;
};

// Each variant is computed at first use and kept, with an empty f marking one not yet built. Both
// stay alive side by side, so a reference to one survives a call for the other.
const Samples& FourPortSamples(bool delayed)
{
    static Samples plain, delay;
    Samples& out = delayed ? delay : plain;
    if (out.f.empty()) {
        const int n = 1000;
        for (int i : CoarseToFine(n)) {
            // Index 0 falls on kLo and index 999 on kHi, about 2.002 MHz apart.
            const double f = kLo + (kHi - kLo) * i / (n - 1);
            out.f.push_back(f);
            out.S.push_back(FourPort(f, delayed));
        }
    }
    return out;
}

// The largest level count among the element fits; an element without a fraction counts as 0. Call
// it after an evaluation, as the benchmarks here do.
int Levels(AdaptiveInterp& fit)
{
    int most = 0;
    for (const RatPolyInterpolator& r : fit.Fits(InterpKindS))
        most = std::max(most, r.Fraction() ? r.Fraction()->LevelCount() : 0);
    return most;
}

// Storing 1,000 samples of a four-port and fitting its 16 elements.
void BM_FitFourPort1000(benchmark::State& state)
{
    const bool delayed = state.range(0) != 0;
    const Samples& data = FourPortSamples(delayed);
    int levels = 0;
    for (auto _ : state) {
        // A new interpolator in each pass, so no fit is carried over from the last one.
        AdaptiveInterp fit(kLo, kHi, 4, 1e-6, 1000);
        for (size_t k = 0; k < data.f.size(); ++k)
            fit.AddMatrixSample(InterpKindS, data.f[k], &data.S[k]);
        benchmark::DoNotOptimize(fit.EvaluateMatrix(InterpKindS, 2e9));
        levels = Levels(fit);
    }
    state.counters["levels"] = levels;
    state.SetLabel(delayed ? "behind a line (not rational)" : "rational");
}
BENCHMARK(BM_FitFourPort1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The fitted four-port evaluated at 100,000 frequencies.
void BM_EvaluateFourPort100k(benchmark::State& state)
{
    const bool delayed = state.range(0) != 0;
    const Samples& data = FourPortSamples(delayed);
    AdaptiveInterp fit(kLo, kHi, 4, 1e-6, 1000);
    for (size_t k = 0; k < data.f.size(); ++k)
        fit.AddMatrixSample(InterpKindS, data.f[k], &data.S[k]);
    // The result is dropped on purpose: work done at the first evaluation then falls before the
    // timed loop.
    fit.EvaluateMatrix(InterpKindS, 2e9);
    const int points = 100000;
    double worst = 0.0;
    for (auto _ : state) {
        for (int k = 0; k < points; ++k) {
            // Midpoints of 100,000 equal steps, from 1e9 + 1e4 upwards. None meets a sample: that
            // would need 999 * (2k + 1) = 200000 * i, an odd number equal to an even one.
            const double f = kLo + (kHi - kLo) * (k + 0.5) / points;
            const ComplexMatrix* S = fit.EvaluateMatrix(InterpKindS, f);
            benchmark::DoNotOptimize(S);
        }
    }
    // Accuracy check outside the timing, on a different grid, against the exact four-port. The
    // counter keeps the largest error over all 16 elements.
    for (int k = 0; k < 997; ++k) {
        const double f = kLo + (kHi - kLo) * (k + 0.37) / 997;
        const ComplexMatrix* S = fit.EvaluateMatrix(InterpKindS, f);
        const ComplexMatrix ref = FourPort(f, delayed);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                worst = std::fmax(worst, ComplexAbs((*S)(i, j) - ref(i, j)));
    }
    state.counters["levels"] = Levels(fit);
    state.counters["max_abs_error"] = worst;
    // A rate inverted is time divided by matrices, in seconds: 50 ms for 100,000 matrices gives
    // 5e-7, shown as 500n.
    state.counters["ns_per_matrix"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * points,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(delayed ? "behind a line (not rational)" : "rational");
}
BENCHMARK(BM_EvaluateFourPort100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One element evaluation against the number of levels (linear).
void BM_EvaluateOrder(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<double> w;
    std::vector<AComplex> v;
    for (int i : CoarseToFine(n)) {
        const double x = 0.5 + 1.0 * i / std::max(n - 1, 1);
        w.push_back(x);
        // A pure delay, exp(-40jx), which turns about 6.4 times over the interval and is not a
        // rational function, so it gives the fraction something to resolve at each order.
        v.push_back(AComplex(std::cos(40.0 * x), -std::sin(40.0 * x)));
    }
    ContinuedFraction cf;
    cf.Fit(n, w, v);
    double x = 0.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cf.EvaluateAt(x));
        // Moves the argument so that successive calls differ; it wraps to 0.5 after about ten
        // million steps.
        x += 1e-7;
        if (x > 1.5)
            x = 0.5;
    }
    state.counters["levels"] = cf.LevelCount();
    // The fit decides how many levels it builds, so the cost is set against that count and not
    // against n.
    state.SetComplexityN(cf.LevelCount());
}
BENCHMARK(BM_EvaluateOrder)->RangeMultiplier(4)->Range(4, 1024)->Complexity(benchmark::oN);

// One adaptive step of a four-port range with 20 samples: the error estimate of every
// element and the next suggested frequency.
void BM_NextFrequencyFourPort(benchmark::State& state)
{
    const int m = static_cast<int>(state.range(0));
    AdaptiveInterp fit(kLo, kHi, 4, 1e-12, 21);
    for (int i : CoarseToFine(m)) {
        const double f = kLo + (kHi - kLo) * i / (m - 1);
        const ComplexMatrix S = FourPort(f, true);
        fit.AddMatrixSample(InterpKindS, f, &S);
    }
    // Divided by the scale because SetLastSuggestion is given a scaled frequency here, unlike
    // AddMatrixSample.
    const double last = fit.GetSampleFrequency(m - 1) / fit.FrequencyScale();
    int code = 0;
    for (auto _ : state) {
        // Restored in each pass, so every NextFrequency call starts from the same suggestion.
        fit.SetLastSuggestion(last);
        double f = 0.0;
        code = fit.NextFrequency(f);
        benchmark::DoNotOptimize(f);
    }
    state.counters["code"] = code;
}
BENCHMARK(BM_NextFrequencyFourPort)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
