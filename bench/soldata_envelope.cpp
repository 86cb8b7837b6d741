// Envelope quantities, each timed against a plain reference loop of the same work in the same
// program:
// - the "Transient Time" waveform of an envelope of 10 lines (one tone, harmonics 0 .. 9) over
//   10^4 envelope time steps, drawn at 10^5 output samples, against a direct loop that walks
//   the output times, interpolates every line's envelope linearly and sums the carriers;
// - the two-sided spectrum of a 4,096-sample envelope around one harmonic (read, resampled and
//   transformed through the FFT's cached complex plan) against a direct loop that resamples the
//   samples held in memory and makes and destroys a complex plan for every transform; the
//   quantity's run fails when any plan is made after the length's first transform. The
//   transform and reordering alone through the cached plan are timed as well.
#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

#include "resultfile/sdf_reader_interface.h"
#include "setups/AnalysisKind.h"
#include "soldata/FftPlanCache.h"
#include "soldata/OrvelSolutionEnvelopeQuantity.h"
#include "soldata/tests/envelope_fixture.h"

namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;

constexpr size_t kWaveSteps = 10000;    // envelope time steps
constexpr double kWaveSpan = 1e-4;      // seconds: 10^5 output samples at 1e-9 s
constexpr int kLines = 10;              // DC and harmonics 1 .. 9 of 1e8 Hz
constexpr size_t kSpectrumSamples = 4096;

Complex EnvelopeValue(size_t h, size_t k)
{
    const double phase = 2e-3 * double(k) * double(h + 1);
    return Complex(std::cos(phase) / double(h + 1), std::sin(phase) / double(h + 2));
}

struct EnvelopeData {
    EnvelopeData(size_t samples, double span, int harmonics)
    {
        envtest::EnvelopeShape s;
        s.maxK = {harmonics - 1};
        s.tones = {1e8};
        s.times.resize(samples);
        for (size_t k = 0; k < samples; ++k) s.times[k] = span * double(k) / double(samples - 1);
        s.currents = {};
        s.voltages = {"out"};
        s.value = [](size_t, size_t h, size_t k) { return EnvelopeValue(h, k); };
        times = s.times;
        file = envtest::EnvelopeFile(s);
        reader = orvel::open_sdf_reader(file.data(), file.size());
        reader->select_analysis(0);
    }
    std::unique_ptr<OrvelSolutionQuantity> Quantity(const wchar_t* domain) const
    {
        return std::unique_ptr<OrvelSolutionQuantity>(
            CreateSolutionQuantity(L"V(out)", L"Voltage", domain, kAnalysisEnvelope, reader.get()));
    }
    std::vector<double> times;
    sdfw::bytes file;
    std::unique_ptr<orvel::sdf_reader_interface> reader;
};

void BM_EnvelopeTransientWaveform(benchmark::State& state)
{
    const EnvelopeData data(kWaveSteps, kWaveSpan, kLines);
    auto q = data.Quantity(L"Transient Time");
    std::vector<double> t, v;
    for (auto _ : state) {
        if (q->GetTimeWaveform(0, t, v, 1) < 100000) state.SkipWithError("unexpected sample count");
        benchmark::DoNotOptimize(v.data());
    }
    state.counters["samples"] = double(v.size());
}
BENCHMARK(BM_EnvelopeTransientWaveform)->Unit(benchmark::kMillisecond);

// The same waveform from the envelopes held in memory: sequential output times, the interval
// found by walking, linear interpolation of every line, the carriers summed.
void BM_EnvelopeTransientWaveformReference(benchmark::State& state)
{
    const EnvelopeData data(kWaveSteps, kWaveSpan, kLines);
    const std::vector<double>& tr = data.times;
    std::vector<Complex> lines(size_t(kLines) * kWaveSteps);
    for (int h = 0; h < kLines; ++h)
        for (size_t k = 0; k < kWaveSteps; ++k) lines[size_t(h) * kWaveSteps + k] = EnvelopeValue(size_t(h), k);
    const double step = 0.1 / 1e8;
    std::vector<double> t, v;
    for (auto _ : state) {
        t.clear();
        v.clear();
        size_t i = 1;
        for (size_t n = 0;; ++n) {
            const double time = tr.front() + double(n) * step;
            if (time > tr.back()) break;
            while (i + 1 < tr.size() && tr[i] < time) ++i;
            const double u = (time - tr[i - 1]) / (tr[i] - tr[i - 1]);
            double value = 0;
            for (int h = 0; h < kLines; ++h) {
                const Complex* line = lines.data() + size_t(h) * kWaveSteps;
                const Complex a = line[i - 1] + u * (line[i] - line[i - 1]);
                value += h == 0 ? a.real() : 2 * (a * std::polar(1.0, 2 * kPi * 1e8 * double(h) * time)).real();
            }
            t.push_back(time);
            v.push_back(value);
        }
        benchmark::DoNotOptimize(v.data());
    }
    state.counters["samples"] = double(v.size());
}
BENCHMARK(BM_EnvelopeTransientWaveformReference)->Unit(benchmark::kMillisecond);

void BM_EnvelopeSpectrum(benchmark::State& state)
{
    const EnvelopeData data(kSpectrumSamples, 1e-6, 2);
    auto q = data.Quantity(L"Spectral");
    std::vector<double> re, im;
    q->GetValuesAtIndices(0, re, im, {1});
    const size_t plans = FftPlanCache::Instance().PlanCount();
    for (auto _ : state) {
        re.clear();
        im.clear();
        if (q->GetValuesAtIndices(0, re, im, {1}) != kSpectrumSamples - 1) state.SkipWithError("unexpected count");
        benchmark::DoNotOptimize(re.data());
    }
    if (FftPlanCache::Instance().PlanCount() != plans) state.SkipWithError("a plan was made after the first transform");
    state.counters["plans_after_first"] = double(FftPlanCache::Instance().PlanCount() - plans);
}
BENCHMARK(BM_EnvelopeSpectrum)->Unit(benchmark::kMicrosecond);

// The same spectrum from the envelope held in memory: the samples resampled linearly on the
// even grid over their span (walking the intervals), a complex plan made for the transform and
// destroyed after it, the two-sided reordering.
void BM_EnvelopeSpectrumReference(benchmark::State& state)
{
    const size_t n = kSpectrumSamples;
    const EnvelopeData data(n, 1e-6, 2);
    const std::vector<double>& tr = data.times;
    std::vector<Complex> envelope(n);
    for (size_t k = 0; k < n; ++k) envelope[k] = EnvelopeValue(1, k);
    fftw_complex* in = fftw_alloc_complex(n);
    fftw_complex* out = fftw_alloc_complex(n);
    std::vector<double> re, im;
    const size_t half = n / 2;
    for (auto _ : state) {
        fftw_plan plan = fftw_plan_dft_1d(int(n), in, out, FFTW_FORWARD, FFTW_ESTIMATE);
        size_t i = 1;
        for (size_t k = 0; k < n; ++k) {
            const double t = tr.front() + double(k) * (tr.back() - tr.front()) / double(n - 1);
            while (i + 1 < n && tr[i] < t) ++i;
            const double u = (t - tr[i - 1]) / (tr[i] - tr[i - 1]);
            const Complex z = envelope[i - 1] + u * (envelope[i] - envelope[i - 1]);
            in[k][0] = z.real();
            in[k][1] = z.imag();
        }
        fftw_execute(plan);
        fftw_destroy_plan(plan);
        re.clear();
        im.clear();
        for (size_t j = half - 1; j >= 1; --j) {
            re.push_back(out[n - j][0] / double(n));
            im.push_back(out[n - j][1] / double(n));
        }
        for (size_t j = 0; j < half; ++j) {
            re.push_back(out[j][0] / double(n));
            im.push_back(out[j][1] / double(n));
        }
        benchmark::DoNotOptimize(re.data());
    }
    fftw_free(in);
    fftw_free(out);
}
BENCHMARK(BM_EnvelopeSpectrumReference)->Unit(benchmark::kMicrosecond);

// The transform and reordering alone: through the cached plan, and with a plan per call.
void BM_TwoSidedSpectrum(benchmark::State& state)
{
    std::vector<double> re(kSpectrumSamples), im(kSpectrumSamples), outRe, outIm;
    for (size_t k = 0; k < kSpectrumSamples; ++k) {
        re[k] = EnvelopeValue(1, k).real();
        im[k] = EnvelopeValue(1, k).imag();
    }
    for (auto _ : state) {
        outRe.clear();
        outIm.clear();
        TwoSidedSpectrum(re, im, outRe, outIm);
        benchmark::DoNotOptimize(outRe.data());
    }
}
BENCHMARK(BM_TwoSidedSpectrum)->Unit(benchmark::kMicrosecond);

} // namespace
