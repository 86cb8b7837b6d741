// Transforms between time and frequency, each timed against a plain reference loop of the same
// work in the same program:
// - real and complex forward transforms of 1,024 and 65,536 points through the plan cache
//   against FFTW used directly (a real-to-complex and a complex plan, each made once with
//   FFTW_MEASURE and once with FFTW_ESTIMATE, on arrays of their own; the half-complex plan the
//   cache made before as a third line), and what making each plan costs;
// - Fourier integration of 10^6 samples against 100 harmonics against a direct loop of the
//   closed-form integral of every linear interval;
// - min-max decimation of 10^7 samples to 1,000 bins against a direct loop over evenly spaced
//   bins.
#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "soldata/FftPlanCache.h"
#include "soldata/OrvelSolutionTransform.h"

namespace {

std::vector<double> RandomSignal(size_t n)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> v(n);
    for (double& x : v) x = u(random);
    return v;
}

// FFTW used directly, the reference of the wrapper: a plan made once, run on arrays of its own.
// Each is planned as the first plan of a process would be: FFTW_ESTIMATE takes up the wisdom
// that earlier FFTW_MEASURE plans of the program left (an estimated plan made after a measured
// one of its length runs as fast as the measured one), so the wisdom is forgotten before and
// after planning; the wrapper's plans, made on their first transform, inherit none either.
struct DirectPlan {
    DirectPlan(size_t length, bool complex, unsigned flags) : n(length)
    {
        in = fftw_alloc_complex(n);
        out = fftw_alloc_complex(n);
        const int size = static_cast<int>(n);
        fftw_forget_wisdom();
        plan = complex ? fftw_plan_dft_1d(size, in, out, FFTW_FORWARD, flags)
                       : fftw_plan_dft_r2c_1d(size, reinterpret_cast<double*>(in), out, flags);
        fftw_forget_wisdom();
        // Planning (FFTW_MEASURE) overwrites the arrays: the signal goes in afterwards.
        const std::vector<double> signal = RandomSignal(2 * n);
        std::copy(signal.begin(), signal.end(), reinterpret_cast<double*>(in));
    }
    ~DirectPlan()
    {
        fftw_destroy_plan(plan);
        fftw_free(in);
        fftw_free(out);
    }
    size_t n;
    fftw_complex* in;
    fftw_complex* out;
    fftw_plan plan;
};

void BM_FftRealWrapper(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<double> in = RandomSignal(n);
    std::vector<double> out(n);
    FftPlanCache& fft = FftPlanCache::Instance();
    fft.RealForward(in.data(), in.size(), out.data());
    for (auto _ : state) {
        fft.RealForward(in.data(), in.size(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FftRealWrapper)->Arg(1024)->Arg(65536);

void BM_FftDirect(benchmark::State& state, bool complex, unsigned flags)
{
    DirectPlan p(static_cast<size_t>(state.range(0)), complex, flags);
    for (auto _ : state) {
        fftw_execute(p.plan);
        benchmark::DoNotOptimize(p.out);
    }
}
BENCHMARK_CAPTURE(BM_FftDirect, real_measure, false, FFTW_MEASURE)->Arg(1024)->Arg(65536);
BENCHMARK_CAPTURE(BM_FftDirect, real_estimate, false, FFTW_ESTIMATE)->Arg(1024)->Arg(65536);

// The half-complex kind the wrapper planned before, for comparison.
void BM_FftRealR2HCDirect(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> signal = RandomSignal(size_t(n));
    double* in = fftw_alloc_real(size_t(n));
    double* out = fftw_alloc_real(size_t(n));
    fftw_forget_wisdom();
    fftw_plan plan = fftw_plan_r2r_1d(n, in, out, FFTW_R2HC, FFTW_ESTIMATE);
    std::copy(signal.begin(), signal.end(), in);
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}
BENCHMARK(BM_FftRealR2HCDirect)->Arg(1024)->Arg(65536);

void BM_FftComplexWrapper(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<double> signal = RandomSignal(2 * n);
    std::vector<std::complex<double>> in(n), out(n);
    for (size_t i = 0; i < n; ++i) in[i] = {signal[2 * i], signal[2 * i + 1]};
    FftPlanCache& fft = FftPlanCache::Instance();
    fft.ComplexForward(in.data(), n, out.data());
    for (auto _ : state) {
        fft.ComplexForward(in.data(), n, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FftComplexWrapper)->Arg(1024)->Arg(65536);

BENCHMARK_CAPTURE(BM_FftDirect, complex_measure, true, FFTW_MEASURE)->Arg(1024)->Arg(65536);
BENCHMARK_CAPTURE(BM_FftDirect, complex_estimate, true, FFTW_ESTIMATE)->Arg(1024)->Arg(65536);

// What making one plan costs (with no wisdom of earlier plans).
void BM_FftPlanning(benchmark::State& state, bool complex, unsigned flags)
{
    const size_t n = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        DirectPlan p(n, complex, flags);
        benchmark::DoNotOptimize(p.plan);
    }
}
BENCHMARK_CAPTURE(BM_FftPlanning, real_measure, false, FFTW_MEASURE)
    ->Arg(1024)->Arg(65536)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_FftPlanning, real_estimate, false, FFTW_ESTIMATE)
    ->Arg(1024)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FftPlanning, complex_measure, true, FFTW_MEASURE)
    ->Arg(1024)->Arg(65536)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_FftPlanning, complex_estimate, true, FFTW_ESTIMATE)
    ->Arg(1024)->Arg(65536)->Unit(benchmark::kMillisecond);

// 10^6 uneven time steps over 10 periods of 1 MHz, linear intervals; harmonics 0 .. 100.
struct Waveform {
    Waveform()
    {
        const size_t n = 1000000;
        const double T = 10e-6;
        std::mt19937 random(5);
        std::uniform_real_distribution<double> jitter(0.5, 1.5);
        double t = 0;
        for (size_t i = 0; i < n; ++i) {
            x.push_back(t);
            y.push_back(std::sin(2 * std::numbers::pi * 1e6 * t) + 0.2 * std::cos(2 * std::numbers::pi * 3e6 * t));
            orders.push_back(i == 0 ? 0 : 1);
            t += jitter(random) * T / double(n);
        }
        length = x.back() - x.front();
        for (int k = 0; k <= 100; ++k) frequencies.push_back(k / length);
    }
    std::vector<double> x, y, frequencies;
    std::vector<int32_t> orders;
    double length = 0;
};

const Waveform& Wave()
{
    static const Waveform w;
    return w;
}

void BM_FourierIntegrate(benchmark::State& state)
{
    const Waveform& w = Wave();
    std::vector<double> re, im;
    for (auto _ : state) {
        FourierIntegrate(w.x, w.orders, w.y, w.x.front(), w.length, w.frequencies, re, im);
        benchmark::DoNotOptimize(re.data());
    }
}
BENCHMARK(BM_FourierIntegrate)->Unit(benchmark::kMillisecond)->Iterations(2);

// Reference: the closed-form integral of b (t - a) exp(-j omega t) over every linear interval,
// exp evaluated at every sample for every frequency.
void BM_FourierIntegrateReference(benchmark::State& state)
{
    using C = std::complex<double>;
    const Waveform& w = Wave();
    std::vector<double> re(w.frequencies.size()), im(w.frequencies.size());
    for (auto _ : state) {
        for (size_t k = 0; k < w.frequencies.size(); ++k) {
            const double omega = 2 * std::numbers::pi * w.frequencies[k];
            C sum = 0;
            C E1 = std::polar(1.0, -omega * w.x[0]);
            for (size_t i = 1; i < w.x.size(); ++i) {
                const double t1 = w.x[i - 1], t2 = w.x[i];
                const C E2 = std::polar(1.0, -omega * t2);
                // Line through the two samples as y1 (t - t2)/(t1 - t2) + y2 (t - t1)/(t2 - t1).
                const double b1 = w.y[i - 1] / (t1 - t2), b2 = w.y[i] / (t2 - t1);
                if (omega == 0) {
                    sum += b1 * ((t2 * t2 - t1 * t1) / 2 - t2 * (t2 - t1)) + b2 * ((t2 * t2 - t1 * t1) / 2 - t1 * (t2 - t1));
                } else {
                    const C j(0, 1);
                    auto term = [&](double b, double a) {
                        return j * b / omega * (t2 * E2 - t1 * E1 - (a + j / omega) * (E2 - E1));
                    };
                    sum += term(b1, t2) + term(b2, t1);
                }
                E1 = E2;
            }
            const double scale = (k == 0 ? 1.0 : 2.0) / w.length;
            re[k] = sum.real() * scale;
            im[k] = sum.imag() * scale;
        }
        benchmark::DoNotOptimize(re.data());
    }
}
BENCHMARK(BM_FourierIntegrateReference)->Unit(benchmark::kMillisecond)->Iterations(2);

// 10^7 samples, evenly spaced over [0, 1).
struct LongTrace {
    LongTrace()
    {
        const size_t n = 10000000;
        std::vector<double> noise = RandomSignal(n);
        x.resize(n);
        y.resize(n);
        orders.assign(n, 1);
        for (size_t i = 0; i < n; ++i) {
            x[i] = double(i) / double(n);
            y[i] = std::sin(40 * x[i]) + 0.1 * noise[i];
        }
    }
    std::vector<double> x, y;
    std::vector<int32_t> orders;
};

const LongTrace& Trace()
{
    static const LongTrace t;
    return t;
}

void BM_DecimateMinMax(benchmark::State& state)
{
    const LongTrace& t = Trace();
    const double width = (t.x.back() - t.x.front()) / 999;
    std::vector<double> ox, oy;
    for (auto _ : state) {
        DecimateMinMax(t.x, t.y, t.orders, t.x.front(), t.x.back(), width, ox, oy);
        benchmark::DoNotOptimize(ox.data());
    }
    state.counters["points"] = double(ox.size());
}
BENCHMARK(BM_DecimateMinMax)->Unit(benchmark::kMillisecond);

// Reference: one pass with the bin of every sample computed from its time.
void BM_DecimateMinMaxReference(benchmark::State& state)
{
    const LongTrace& t = Trace();
    const double a = t.x.front(), width = (t.x.back() - a) / 999;
    std::vector<double> lo(1000), hi(1000);
    std::vector<size_t> iLo(1000), iHi(1000);
    for (auto _ : state) {
        std::fill(iLo.begin(), iLo.end(), SIZE_MAX);
        for (size_t i = 0; i < t.x.size(); ++i) {
            const size_t b = std::min<size_t>(999, size_t((t.x[i] - a) / width + 0.5));
            if (iLo[b] == SIZE_MAX || t.y[i] < lo[b]) lo[b] = t.y[i], iLo[b] = i;
            if (iLo[b] == i || t.y[i] > hi[b]) hi[b] = t.y[i], iHi[b] = i;
        }
        benchmark::DoNotOptimize(lo.data());
        benchmark::DoNotOptimize(hi.data());
    }
}
BENCHMARK(BM_DecimateMinMaxReference)->Unit(benchmark::kMillisecond);

} // namespace
