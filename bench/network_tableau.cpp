// The rational tableau of the interpolation visitor: one n-port S matrix interpolated between
// N stored samples (N = 201 and 1,001; n = 4 and 16), beside a plain loop of the same
// tableau over std::complex in this program. The work grows as N²/2 tableau steps per element.
#include <benchmark/benchmark.h>

#include <complex>
#include <memory>
#include <vector>

#include "network/NetworkInterpolateVisitors.h"
#include "network_reference.h"

namespace {

// Times rational interpolation of a matrix at x = 1.3712345, once through the library visitor and
// once through a hand-written loop. Samples builds the input for both before timing starts: count
// matrices on an even grid from 1 to 3, plus the bare pointers the visitor takes. Both runs use
// the same grid sizes and pass through Steps, so their times per tableau step can be compared
// directly.
struct Samples {
    Samples(int count, int n) : xa(count)
    {
        for (int k = 0; k < count; ++k) {
            // The grid divides by count - 1, so count must be at least 2. With 201 samples the
            // step is 0.01, with 1,001 it is 0.002; x = 1.3712345 falls on neither grid.
            const double x = 1.0 + 2.0 * k / (count - 1);
            xa[k] = x;
            auto m = std::make_unique<ComplexMatrix>(n, n);
            for (int i = 0; i < n * n; ++i)
                m->Data()[i] = AComplex(0.3 + 0.01 * i, 0.1) / (AComplex(1.0, 0.2 * x) + AComplex(0.05 * i * x));
            // The bare pointer is taken before the move empties m. It stays valid while store
            // grows, because the vector moves the unique_ptrs and not the matrices.
            pointers.push_back(m.get());
            store.push_back(std::move(m));
        }
    }
    RealVector xa;
    std::vector<std::unique_ptr<ComplexMatrix>> store;
    CNevilleInterpolateVisitor::MatrixSamples pointers;
};

// Tableau steps per call (N(N−1)/2 per element) and the time of one.
void Steps(benchmark::State& state, int count, int n)
{
    const double steps = 0.5 * count * (count - 1) * n * n;
    state.counters["steps"] = steps;
    // The rate is steps per second over the whole run; inverting it leaves the seconds per step.
    state.counters["ns/step"] = benchmark::Counter(static_cast<double>(state.iterations()) * steps,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Tableau(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
    const Samples s(count, n);
    ComplexMatrix result(n, n), error(n, n);
    // Read after the samples and result matrices exist, so their allocations stay out of the
    // count.
    const long before = netbench::g_allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(CNevilleInterpolateVisitor::InterpolateRational(1.3712345, s.pointers, s.xa, result, error));
        benchmark::ClobberMemory();
    }
    // The two tableau columns are the only allocations of a call: none per element or step.
    state.counters["allocs/call"] =
        static_cast<double>(netbench::g_allocations.load() - before) / static_cast<double>(state.iterations());
    Steps(state, count, n);
}

// The same tableau written plainly over std::complex.
void BM_PlainTableau(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
    const Samples s(count, n);
    typedef std::complex<double> C;
    std::vector<C> c(static_cast<size_t>(count)), d(static_cast<size_t>(count));
    std::vector<C> out(static_cast<size_t>(n * n));
    const double x = 1.3712345;
    for (auto _ : state) {
        for (int e = 0; e < n * n; ++e) {
            int p = 0;
            double best = std::abs(x - s.xa[0]);
            for (int k = 0; k < count; ++k) {
                const AComplex v = s.pointers[static_cast<size_t>(k)]->Data()[e];
                const double dist = std::abs(x - s.xa[k]);
                // The strict comparison keeps the earlier sample on a tie.
                if (dist < best) {
                    best = dist;
                    p = k;
                }
                c[static_cast<size_t>(k)] = C(v.re, v.im);
                // The small offset keeps c and d apart. If neighbouring samples were both exactly
                // zero, w and dd below would both be zero and their quotient NaN.
                d[static_cast<size_t>(k)] = C(v.re + 1e-12, v.im);
            }
            C y = c[static_cast<size_t>(p)];
            for (int m = 1; m < count; ++m) {
                // Column m is written over column m - 1. Going upwards is what makes this work:
                // step i reads c[i + 1] before step i + 1 replaces it.
                for (int i = 0; i < count - m; ++i) {
                    const C w = c[static_cast<size_t>(i + 1)] - d[static_cast<size_t>(i)];
                    // h is zero only when x equals a sample position, which the chosen x avoids.
                    const double h = s.xa[i + m] - x;
                    const C t = (s.xa[i] - x) * d[static_cast<size_t>(i)] / h;
                    C dd = t - c[static_cast<size_t>(i + 1)];
                    dd = w / dd;
                    d[static_cast<size_t>(i)] = c[static_cast<size_t>(i + 1)] * dd;
                    c[static_cast<size_t>(i)] = t * dd;
                }
                // Steps through the tableau from the nearest sample, keeping p in range. For count
                // 201, p starts at 37: c[37] is added up to m = 126, then at m = 127 the test 74 <
                // 74 fails and d[36] is added.
                y += (2 * p < count - m) ? c[static_cast<size_t>(p)] : d[static_cast<size_t>(--p)];
            }
            out[static_cast<size_t>(e)] = y;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Steps(state, count, n);
}

}  // namespace

BENCHMARK(BM_Tableau)->Args({201, 4})->Args({1001, 4})->Args({201, 16})->Args({1001, 16})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTableau)
    ->Args({201, 4})
    ->Args({1001, 4})
    ->Args({201, 16})
    ->Args({1001, 16})
    ->Unit(benchmark::kMillisecond);
