// The FFT checked the way FFT libraries check themselves: linearity, impulse response and time
// shift on random data, then closed forms and agreement with exact Fourier integration.
#include "soldata/FftPlanCache.h"
#include "soldata/OrvelSolutionTransform.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using C = std::complex<double>;

const size_t kLengths[] = {1,  2,  3,  4,  5,   6,   7,   8,   9,   10,   11,   12,   13,   16,   17,  31,
                           32, 60, 61, 64, 97, 100, 127, 128, 255, 256, 509, 1000, 1021, 1024, 2048, 4093, 4096};

// The full spectrum of a real sequence from the half-complex output.
std::vector<C> RealSpectrum(const std::vector<double>& x)
{
    const size_t n = x.size();
    std::vector<double> h(n);
    EXPECT_TRUE(FftPlanCache::Instance().RealForward(x.data(), n, h.data()));
    std::vector<C> X(n);
    X[0] = h[0];
    for (size_t k = 1; k <= n / 2; ++k) {
        X[k] = C(h[k], k < n - k ? h[n - k] : 0.0);
        X[n - k] = std::conj(X[k]);
    }
    return X;
}

std::vector<C> ComplexSpectrum(const std::vector<C>& x)
{
    std::vector<C> X(x.size());
    EXPECT_TRUE(FftPlanCache::Instance().ComplexForward(x.data(), x.size(), X.data()));
    return X;
}

double MaxError(const std::vector<C>& a, const std::vector<C>& b)
{
    double e = 0;
    for (size_t i = 0; i < a.size(); ++i) e = std::max(e, std::abs(a[i] - b[i]));
    return e;
}

C Twiddle(size_t k, size_t s, size_t n)
{
    return std::polar(1.0, -2.0 * std::numbers::pi * double((k * s) % n) / double(n));
}

TEST(Fft, LinearityImpulseAndShiftOnRandomData)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> u(-1, 1);
    for (size_t n : kLengths) {
        SCOPED_TRACE(n);
        const double tol = 1e-13 * n * std::log2(double(n) + 1) + 1e-14;
        std::vector<C> x(n), y(n);
        std::vector<double> xr(n), yr(n);
        for (size_t i = 0; i < n; ++i) {
            x[i] = C(u(random), u(random));
            y[i] = C(u(random), u(random));
            xr[i] = u(random);
            yr[i] = u(random);
        }
        const C a(0.7, -0.2), b(-1.3, 0.4);
        const double ar = 0.7, br = -1.3;

        // Linearity.
        std::vector<C> sum(n);
        std::vector<double> sumr(n);
        for (size_t i = 0; i < n; ++i) {
            sum[i] = a * x[i] + b * y[i];
            sumr[i] = ar * xr[i] + br * yr[i];
        }
        std::vector<C> X = ComplexSpectrum(x), Y = ComplexSpectrum(y), S = ComplexSpectrum(sum);
        std::vector<C> Xr = RealSpectrum(xr), Yr = RealSpectrum(yr), Sr = RealSpectrum(sumr);
        std::vector<C> expected(n), expectedr(n);
        for (size_t k = 0; k < n; ++k) {
            expected[k] = a * X[k] + b * Y[k];
            expectedr[k] = ar * Xr[k] + br * Yr[k];
        }
        EXPECT_LT(MaxError(S, expected), tol);
        EXPECT_LT(MaxError(Sr, expectedr), tol);

        // Impulse at 0: all ones; real and complex transforms agree on real data.
        std::vector<C> impulse(n, 0.0);
        impulse[0] = 1.0;
        EXPECT_LT(MaxError(ComplexSpectrum(impulse), std::vector<C>(n, 1.0)), tol);
        std::vector<double> impulser(n, 0.0);
        impulser[0] = 1.0;
        EXPECT_LT(MaxError(RealSpectrum(impulser), std::vector<C>(n, 1.0)), tol);
        EXPECT_LT(MaxError(RealSpectrum(xr), ComplexSpectrum(std::vector<C>(xr.begin(), xr.end()))), tol);

        // Time shift by s: bin k turns by exp(-2 pi j k s / n).
        const size_t s = (n / 3 + 1) % n;
        std::vector<C> shifted(n);
        std::vector<double> shiftedr(n);
        for (size_t i = 0; i < n; ++i) {
            shifted[(i + s) % n] = x[i];
            shiftedr[(i + s) % n] = xr[i];
        }
        std::vector<C> turned(n), turnedr(n);
        for (size_t k = 0; k < n; ++k) {
            turned[k] = X[k] * Twiddle(k, s, n);
            turnedr[k] = Xr[k] * Twiddle(k, s, n);
        }
        EXPECT_LT(MaxError(ComplexSpectrum(shifted), turned), tol);
        EXPECT_LT(MaxError(RealSpectrum(shiftedr), turnedr), tol);
    }
}

TEST(Fft, ClosedForms)
{
    for (size_t n : {8u, 15u, 1024u, 4093u}) {
        SCOPED_TRACE(n);
        const double tol = 1e-11 * n;
        std::vector<double> constant(n, 2.5), ramp(n), sine(n);
        const size_t m = 3;
        for (size_t t = 0; t < n; ++t) {
            ramp[t] = double(t);
            sine[t] = std::sin(2 * std::numbers::pi * double(m * t) / double(n));
        }
        std::vector<C> Xc = RealSpectrum(constant), Xr = RealSpectrum(ramp), Xs = RealSpectrum(sine);
        for (size_t k = 0; k < n; ++k) {
            EXPECT_LT(std::abs(Xc[k] - (k == 0 ? C(2.5 * n) : C(0))), tol) << k;
            // sum of t w^t = -n / (1 - w) for w = exp(-2 pi j k / n) != 1.
            const C ramped = k == 0 ? C(n * (n - 1) / 2.0) : -double(n) / (1.0 - Twiddle(k, 1, n));
            EXPECT_LT(std::abs(Xr[k] - ramped), tol * n) << k;
            const C sined = k == m ? C(0, -0.5 * n) : (k == n - m ? C(0, 0.5 * n) : C(0));
            EXPECT_LT(std::abs(Xs[k] - sined), tol) << k;
        }
    }
}

TEST(Fft, OnePlanPerLengthAndKind)
{
    FftPlanCache& fft = FftPlanCache::Instance();
    std::vector<double> x(777, 1.0), h(777);
    std::vector<C> c(777, 1.0), X(777);
    const size_t before = fft.PlanCount();
    ASSERT_TRUE(fft.RealForward(x.data(), x.size(), h.data()));
    EXPECT_EQ(fft.PlanCount(), before + 1);
    ASSERT_TRUE(fft.ComplexForward(c.data(), c.size(), X.data()));
    EXPECT_EQ(fft.PlanCount(), before + 2);
    for (int i = 0; i < 5; ++i) {
        fft.RealForward(x.data(), x.size(), h.data());
        fft.ComplexForward(c.data(), c.size(), X.data());
        fft.RealForward(h.data(), h.size(), h.data()); // in place through the cache's buffers
    }
    EXPECT_EQ(fft.PlanCount(), before + 2);
    EXPECT_FALSE(fft.RealForward(x.data(), 0, h.data()));
    EXPECT_EQ(fft.PlanCount(), before + 2);
}

TEST(Fft, AgreesWithFourierIntegrationOnBandLimitedSignals)
{
    // One period T of a signal with harmonics 0 .. 5, sampled at N points per period. The FFT of
    // the samples and the exact integral of their cubic interpolant give the same coefficients.
    const double T = 1e-6;
    const size_t N = 1024;
    auto signal = [&](double t) {
        double v = 0.3;
        for (int h = 1; h <= 5; ++h) v += std::cos(2 * std::numbers::pi * h * t / T + h) / h;
        return v;
    };
    std::vector<double> samples(N);
    for (size_t i = 0; i < N; ++i) samples[i] = signal(T * double(i) / N);
    std::vector<C> X = RealSpectrum(samples);
    std::vector<double> freqs, re, im;
    for (int h = 0; h <= 8; ++h) freqs.push_back(h / T);
    // The first three intervals lack samples for a cubic: integrate from sample 3 on over one
    // period, which gives the same coefficients for a signal of period T.
    std::vector<double> x2, y2;
    std::vector<int32_t> o2;
    for (size_t i = 0; i <= N + 3; ++i) {
        x2.push_back(T * double(i) / N);
        y2.push_back(signal(x2.back()));
        o2.push_back(i == 0 ? 0 : (i < 3 ? int32_t(i) : 3));
    }
    ASSERT_EQ(FourierIntegrate(x2, o2, y2, x2[3], T, freqs, re, im), freqs.size());
    for (int h = 0; h <= 8; ++h) {
        const C fromFft = X[h] / double(N) * (h == 0 ? 1.0 : 2.0);
        EXPECT_NEAR(re[h], fromFft.real(), 1e-7) << h; // the cubic interpolant's own error
        EXPECT_NEAR(im[h], fromFft.imag(), 1e-7) << h;
    }
}

// The real transform gives the half-complex layout of FFTW's R2HC kind, in place too.
TEST(Fft, RealTransformMatchesTheHalfComplexTransform)
{
    std::mt19937 random(23);
    std::uniform_real_distribution<double> u(-1, 1);
    for (size_t n : {1, 2, 3, 4, 5, 7, 16, 17, 1000, 1024, 4093, 65536}) {
        SCOPED_TRACE(n);
        std::vector<double> signal(n);
        for (double& v : signal) v = u(random);
        double norm = 0;
        for (double v : signal) norm += v * v;
        const double tolerance = 1e-12 * std::sqrt(norm);

        std::vector<double> in(signal), expected(n);
        fftw_plan plan = fftw_plan_r2r_1d(int(n), in.data(), expected.data(), FFTW_R2HC, FFTW_ESTIMATE);
        ASSERT_NE(plan, nullptr);
        fftw_execute(plan);
        fftw_destroy_plan(plan);

        std::vector<double> out(n, 99.0);
        ASSERT_TRUE(FftPlanCache::Instance().RealForward(signal.data(), n, out.data()));
        std::vector<double> inPlace(signal);
        ASSERT_TRUE(FftPlanCache::Instance().RealForward(inPlace.data(), n, inPlace.data()));
        for (size_t k = 0; k < n; ++k) {
            ASSERT_NEAR(out[k], expected[k], tolerance) << k;
            ASSERT_EQ(inPlace[k], out[k]) << k;
        }
    }
}

// Whatever arrays the caller hands over (apart, the same, or either one off FFTW's alignment),
// the transforms give the same values and leave a separate input as it was.
TEST(Fft, EveryArrayLayoutGivesTheSameValues)
{
    struct Case {
        const char* what;
        size_t inOffset, outOffset;  // in doubles from an aligned start; the same array when equal
        bool same;
    };
    const Case cases[] = {
        {"apart, aligned", 0, 0, false}, {"in place, aligned", 0, 0, true},   {"input off alignment", 1, 0, false},
        {"output off alignment", 0, 1, false}, {"both off alignment", 1, 1, false}, {"in place off alignment", 1, 1, true},
    };
    std::mt19937 random(31);
    std::uniform_real_distribution<double> u(-1, 1);
    FftPlanCache& fft = FftPlanCache::Instance();
    for (size_t n : {1u, 7u, 64u, 1000u, 4096u}) {
        std::vector<double> signal(2 * n);
        for (double& v : signal) v = u(random);
        std::vector<C> complexExpected(n);
        std::vector<double> realExpected(n);
        const std::vector<C> complexSignal(reinterpret_cast<const C*>(signal.data()),
                                           reinterpret_cast<const C*>(signal.data()) + n);
        ASSERT_TRUE(fft.ComplexForward(complexSignal.data(), n, complexExpected.data()));
        ASSERT_TRUE(fft.RealForward(signal.data(), n, realExpected.data()));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " n " + std::to_string(n));
            // fftw_malloc aligns for FFTW's SIMD code; an odd double offset breaks that alignment.
            double* inArray = fftw_alloc_real(2 * n + 2);
            double* outArray = c.same ? inArray : fftw_alloc_real(2 * n + 2);
            double* in = inArray + c.inOffset;
            double* out = outArray + c.outOffset;

            std::copy(signal.begin(), signal.end(), in);
            ASSERT_TRUE(fft.ComplexForward(reinterpret_cast<C*>(in), n, reinterpret_cast<C*>(out)));
            for (size_t k = 0; k < n; ++k) ASSERT_EQ(reinterpret_cast<C*>(out)[k], complexExpected[k]) << k;
            if (!c.same) {
                ASSERT_TRUE(std::equal(signal.begin(), signal.end(), in));
            }

            std::copy(signal.begin(), signal.begin() + std::ptrdiff_t(n), in);
            ASSERT_TRUE(fft.RealForward(in, n, out));
            for (size_t k = 0; k < n; ++k) ASSERT_EQ(out[k], realExpected[k]) << k;
            if (!c.same) {
                ASSERT_TRUE(std::equal(signal.begin(), signal.begin() + std::ptrdiff_t(n), in));
            }

            fftw_free(inArray);
            if (!c.same) fftw_free(outArray);
        }
    }
}

} // namespace
