// Adaptive rational fitting of network data: recovery of rational network data by an
// adaptive sweep, termination on data that cannot be fitted, the data kinds' scaling and sign
// rules, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "network/RationalFit.h"
#include "network/RationalTrace.h"
#include "network/tests/rational_fixtures.h"

namespace {

using rational_fixtures::kTwoPi;

AComplex Jw(double f) { return AComplex(0.0, kTwoPi * f); }

// A two-port series R-L-C between 50-ohm ports.
ComplexMatrix SeriesRlc(double f)
{
    const AComplex s = Jw(f);
    const AComplex z = AComplex(5.0, 0.0) + s * 5e-9 + AComplex(1.0, 0.0) / (s * 1e-12);
    const AComplex d = z + AComplex(100.0, 0.0);
    ComplexMatrix S(2, 2);
    S(0, 0) = z / d;
    S(1, 1) = z / d;
    S(0, 1) = AComplex(100.0, 0.0) / d;
    S(1, 0) = AComplex(100.0, 0.0) / d;
    return S;
}

ComplexMatrix FourPort(double f) { return rational_fixtures::CoupledFourPort(f); }

// Characteristic impedances and propagation constants of two lossy lines.
ComplexVector LineImpedance(double f)
{
    ComplexVector z(2);
    for (int k = 0; k < 2; ++k) {
        const AComplex s = Jw(f);
        const AComplex series = AComplex(2.0 + k, 0.0) + s * (2.5e-7 * (1 + k));
        const AComplex shunt = AComplex(1e-4, 0.0) + s * 1e-10;
        z[k] = ComplexSqrt(series / shunt);
    }
    return z;
}

ComplexVector LineGamma(double f)
{
    ComplexVector g(2);
    for (int k = 0; k < 2; ++k) {
        const AComplex s = Jw(f);
        const AComplex series = AComplex(2.0 + k, 0.0) + s * (2.5e-7 * (1 + k));
        const AComplex shunt = AComplex(1e-4, 0.0) + s * 1e-10;
        g[k] = ComplexSqrt(series * shunt);
    }
    return g;
}

double MaxDiff(const ComplexMatrix& a, const ComplexMatrix& b)
{
    double m = 0.0;
    for (int i = 0; i < a.Rows(); ++i)
        for (int j = 0; j < a.Cols(); ++j)
            m = std::fmax(m, ComplexAbs(a(i, j) - b(i, j)));
    return m;
}

double MaxRelDiff(const ComplexVector& a, const ComplexVector& b)
{
    double m = 0.0;
    for (int i = 0; i < a.Size(); ++i)
        m = std::fmax(m, ComplexAbs(a[i] - b[i]) / ComplexAbs(b[i]));
    return m;
}

// Runs an adaptive sweep: asks for the next frequency and samples there, at most `most`
// times. Returns the last code; samples counts the samples taken.
int Sweep(AdaptiveInterp& fit, const std::function<void(double)>& sample, int most, int& samples)
{
    samples = 0;
    for (int i = 0; i < most; ++i) {
        double f = 0.0;
        const int code = fit.NextFrequency(f);
        if (code != RationalFitNeedSample)
            return code;
        sample(f);
        ++samples;
    }
    return -1;
}

class TraceCapture {
public:
    TraceCapture()
    {
        previous_ = SetRationalTraceSink(
            [this](const char* function, int, const std::string& text) { lines_.push_back(std::string(function) + ": " + text); });
    }
    ~TraceCapture() { SetRationalTraceSink(previous_); }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    RationalTraceSink previous_;
    std::vector<std::string> lines_;
};

}  // namespace

// An adaptive sweep over rational S data converges within the capacity, and the fit then
// reproduces the data everywhere in the band to near machine precision.
TEST(RationalAdaptiveFit, SweepRecoversRationalNetworks)
{
    struct Case {
        const char* name;
        int n;
        std::function<ComplexMatrix(double)> S;
    };
    const Case cases[] = {{"series RLC two-port", 2, SeriesRlc}, {"coupled-resonator four-port", 4, FourPort}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdaptiveInterp fit(1e9, 3e9, c.n, 1e-6);
        int samples = 0;
        const int code = Sweep(
            fit,
            [&](double f) {
                const ComplexMatrix S = c.S(f);
                ASSERT_EQ(fit.AddMatrixSample(InterpKindS, f, &S), 0);
            },
            40, samples);
        EXPECT_EQ(code, RationalFitConverged);
        EXPECT_LT(samples, 21);
        EXPECT_TRUE(fit.IsConverged(InterpKindS));
        double worst = 0.0;
        for (int k = 0; k <= 500; ++k) {
            const double f = 1e9 + 2e9 * k / 500.0;
            const ComplexMatrix* got = fit.EvaluateMatrix(InterpKindS, f);
            ASSERT_NE(got, nullptr);
            worst = std::fmax(worst, MaxDiff(*got, c.S(f)));
        }
        EXPECT_LT(worst, 1e-11);
        // Once converged it stays so.
        double f = 0.0;
        EXPECT_EQ(fit.NextFrequency(f), RationalFitConverged);
    }
}

// Impedances and propagation constants are fitted in squared form: lossy lines, whose
// squares are rational, come back to near machine precision, with the right branch.
TEST(RationalAdaptiveFit, SquaredKindsRecoverLineData)
{
    AdaptiveInterp fit(1e9, 3e9, 2, 1e-6);
    int samples = 0;
    const int code = Sweep(
        fit,
        [&](double f) {
            const ComplexVector z = LineImpedance(f), g = LineGamma(f);
            ASSERT_EQ(fit.AddSample(InterpKindZpi, f, &z), 0);
            ASSERT_EQ(fit.AddSample(InterpKindGamma, f, &g), 0);
        },
        40, samples);
    EXPECT_EQ(code, RationalFitConverged);
    EXPECT_NEAR(fit.ValueScale(InterpKindGamma).re, 3e9 * 2.0958450219516816e-8, 1e-12);
    for (double f : {1.0e9, 1.37e9, 2.0e9, 2.71e9, 3.0e9}) {
        const ComplexVector z = *fit.EvaluateVector(InterpKindZpi, f);
        const ComplexVector g = *fit.EvaluateVector(InterpKindGamma, f);
        EXPECT_LT(MaxRelDiff(z, LineImpedance(f)), 1e-12) << f;
        EXPECT_LT(MaxRelDiff(g, LineGamma(f)), 1e-12) << f;
        EXPECT_GT(g[0].re, 0.0);  // attenuation and phase constants both positive
        EXPECT_GT(g[0].im, 0.0);
    }
}

// Data that cannot be fitted within the tolerance ends the sweep through a code, never in an
// endless loop: the frequency list fills up (3), or a numerical failure is reported.
TEST(RationalAdaptiveFit, UnfittableDataEndsWithACode)
{
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 1e-3);
    struct Case {
        const char* name;
        std::function<ComplexMatrix(double)> S;
    };
    const Case cases[] = {
        {"long delay line", [](double f) {
             ComplexMatrix S(2, 2);
             const double phase = kTwoPi * f * 20.3e-9;  // 40 turns of phase across the band
             S(0, 1) = S(1, 0) = AComplex(std::cos(phase), -std::sin(phase));
             return S;
         }},
        {"noisy resonator", [&](double f) {
             ComplexMatrix S = SeriesRlc(f);
             for (int i = 0; i < 2; ++i)
                 for (int j = 0; j < 2; ++j)
                     S(i, j) += AComplex(noise(rng), noise(rng));
             return S;
         }},
        {"random data", [&](double) {
             ComplexMatrix S(2, 2);
             for (int i = 0; i < 2; ++i)
                 for (int j = 0; j < 2; ++j)
                     S(i, j) = AComplex(noise(rng) * 1e3, noise(rng) * 1e3);
             return S;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdaptiveInterp fit(1e9, 3e9, 2, 1e-6);
        int samples = 0;
        const int code = Sweep(
            fit,
            [&](double f) {
                const ComplexMatrix S = c.S(f);
                fit.AddMatrixSample(InterpKindS, f, &S);
            },
            100, samples);
        EXPECT_TRUE(code == RationalFitFull || code == RationalFitNumerical) << code;
        EXPECT_LE(samples, 21);
        // The fit of what was sampled is still usable.
        const ComplexMatrix* S = fit.EvaluateMatrix(InterpKindS, 1.5e9);
        ASSERT_NE(S, nullptr);
    }
}

TEST(RationalAdaptiveFit, SampleFrequencies)
{
    const ComplexMatrix S = SeriesRlc(1e9);
    // Without samples, the first three suggestions are the band ends and the middle.
    {
        AdaptiveInterp fit(1e9, 3e9, 2, 1e-6);
        const double expected[] = {3e9, 1e9, 2e9};
        for (double e : expected) {
            double f = 0.0;
            ASSERT_EQ(fit.NextFrequency(f), RationalFitNeedSample);
            EXPECT_DOUBLE_EQ(f, e);
            ASSERT_EQ(fit.AddMatrixSample(InterpKindS, f, &S), 0);
        }
        EXPECT_EQ(fit.NumSampleFrequencies(), 3);
        EXPECT_DOUBLE_EQ(fit.GetSampleFrequency(1), 1e9);
        EXPECT_EQ(fit.GetSampleFrequency(3), 0.0);
        EXPECT_EQ(fit.GetSampleFrequency(-1), 0.0);
    }
    // A sample within 1e-30 (normalised) of a stored frequency replaces its values.
    {
        AdaptiveInterp fit(1e9, 3e9, 2, 1e-6);
        ASSERT_EQ(fit.AddMatrixSample(InterpKindS, 1.5e9, &S), 0);
        const ComplexMatrix S2 = SeriesRlc(2e9);
        ASSERT_EQ(fit.AddMatrixSample(InterpKindS, 1.5e9 + 1e-22, &S2), 0);
        EXPECT_EQ(fit.NumSampleFrequencies(), 1);
        EXPECT_EQ(fit.SampleCount(InterpKindS), 1);
        // The new values are the ones fitted (a single sample reproduces itself there).
        EXPECT_LT(MaxDiff(*fit.EvaluateMatrix(InterpKindS, 1.5e9), S2), 1e-15);
    }
    // With capacity 21 a 22nd distinct frequency is refused, and nothing changes.
    {
        AdaptiveInterp fit(1e9, 3e9, 2, 1e-6);
        for (int k = 0; k < 21; ++k)
            ASSERT_EQ(fit.AddMatrixSample(InterpKindS, 1e9 + 1e8 * k, &S), 0);
        EXPECT_EQ(fit.AddMatrixSample(InterpKindS, 3.05e9, &S), RationalFitFull);
        EXPECT_EQ(fit.NumSampleFrequencies(), 21);
        EXPECT_EQ(fit.SampleCount(InterpKindS), 21);
        // A stored frequency is still accepted.
        EXPECT_EQ(fit.AddMatrixSample(InterpKindS, 1e9, &S), 0);
    }
}

TEST(RationalAdaptiveFit, RangeAndScales)
{
    AdaptiveInterp fit(3e9, 1e9, 2, 1e-4);  // reversed ends are swapped
    EXPECT_DOUBLE_EQ(fit.FrequencyScale(), 2e9);
    EXPECT_DOUBLE_EQ(fit.LowerBandEnd(), 0.5);
    EXPECT_DOUBLE_EQ(fit.UpperBandEnd(), 1.5);
    EXPECT_DOUBLE_EQ(fit.SignReference(InterpKindZpi), 0.5);
    EXPECT_DOUBLE_EQ(fit.SignReference(InterpKindGamma), 1.5);
    EXPECT_EQ(fit.ValueScale(InterpKindZvi), AComplex(50.0, 0.0));
    EXPECT_EQ(fit.ValueScale(InterpKindS), AComplex(1.0, 0.0));
    for (int k = 0; k < InterpKindCount; ++k)
        EXPECT_EQ(fit.Tolerance(k), 1e-4);
    // A range whose middle is not above 1e-30 keeps the scale it had.
    fit.SetRange(-1.0, 1.0, 1e-3);
    EXPECT_DOUBLE_EQ(fit.FrequencyScale(), 2e9);
    AdaptiveInterp zero(0.0, 0.0, 2, 1e-3);
    EXPECT_EQ(zero.FrequencyScale(), 1.0);
    EXPECT_EQ(zero.ValueScale(InterpKindGamma), AComplex(1.0, 0.0));  // no wavenumber at 0 Hz
}

// Vector kinds restore the sign of a purely imaginary result from the sample at the sign
// reference frequency; a propagation constant is clamped to Im >= 0 before the root.
TEST(RationalAdaptiveFit, SignRules)
{
    // A Zpi sample of 0 − 10j ohm at the lower band end: flag 0, evaluated as 0 − 10j.
    {
        AdaptiveInterp fit(1e9, 3e9, 1, 1e-6);
        ComplexVector z(1);
        z[0] = AComplex(0.0, -10.0);
        ASSERT_EQ(fit.AddSample(InterpKindZpi, 1e9, &z), 0);
        EXPECT_EQ(fit.SignFlag(InterpKindZpi, 0), 0);
        const ComplexVector* v = fit.EvaluateVector(InterpKindZpi, 2.2e9);
        ASSERT_NE(v, nullptr);
        EXPECT_NEAR((*v)[0].re, 0.0, 1e-12);
        EXPECT_NEAR((*v)[0].im, -10.0, 1e-12);
        // The same sample elsewhere keeps flag 1 and gives +10j.
        AdaptiveInterp other(1e9, 3e9, 1, 1e-6);
        ASSERT_EQ(other.AddSample(InterpKindZpi, 2e9, &z), 0);
        EXPECT_EQ(other.SignFlag(InterpKindZpi, 0), 1);
        EXPECT_NEAR((*other.EvaluateVector(InterpKindZpi, 2.2e9))[0].im, 10.0, 1e-12);
    }
    // A Gamma fit of (−1, −0.001) (squared, scaled) is clamped to −1: j times the scale.
    {
        AdaptiveInterp fit(1e9, 3e9, 1, 1e-6);
        const double k = fit.ValueScale(InterpKindGamma).re;
        ComplexVector g(1);
        g[0] = ComplexSqrt(AComplex(-1.0, -0.001)) * k;
        ASSERT_EQ(fit.AddSample(InterpKindGamma, 2e9, &g), 0);
        const ComplexVector* v = fit.EvaluateVector(InterpKindGamma, 2e9);
        ASSERT_NE(v, nullptr);
        EXPECT_NEAR((*v)[0].re, 0.0, 1e-12);
        EXPECT_NEAR((*v)[0].im, k, 1e-12);
    }
}

TEST(RationalAdaptiveFit, FilterToleranceSteps)
{
    TraceCapture trace;
    const double tol = 1e-4;
    struct Case {
        double err, expected;
    };
    const Case cases[] = {{0.0, 0.1}, {tol, 0.1}, {10 * tol, 0.1}, {25 * tol, 0.1}, {100 * tol, 0.2},
                          {625 * tol, 0.2}, {1000 * tol, 0.4}, {15625 * tol, 0.4}, {100000 * tol, 0.5},
                          {1e30, 0.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(getFilterTolerance(tol, c.err), c.expected) << c.err;
    // Traced only when the last error exceeds the tolerance.
    ASSERT_EQ(trace.Lines().size(), 8u);
    EXPECT_EQ(trace.Lines()[3], "getFilterTolerance: Filter tolerance = 0.2\n");
    // Not a number: the plain 0.1.
    EXPECT_DOUBLE_EQ(getFilterTolerance(tol, std::numeric_limits<double>::quiet_NaN()), 0.1);
}

// Bad arguments and inconsistent state give code 4 (or an empty evaluation), never a crash.
TEST(RationalAdaptiveFit, BadInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ComplexMatrix S = SeriesRlc(2e9);
    const ComplexVector z = LineImpedance(2e9);
    {
        AdaptiveInterp fit(1e9, 3e9, 2, 1e-6);
        EXPECT_EQ(fit.AddSample(InterpKindS, 2e9, &z), 4);              // a matrix kind as a vector
        EXPECT_EQ(fit.AddMatrixSample(InterpKindZpi, 2e9, &S), 4);      // a vector kind as a matrix
        EXPECT_EQ(fit.AddMatrixSample(8, 2e9, &S), 4);
        EXPECT_EQ(fit.AddMatrixSample(-1, 2e9, &S), 4);
        EXPECT_EQ(fit.AddSample(9, 2e9, &z), 4);
        EXPECT_EQ(fit.AddMatrixSample(InterpKindS, 2e9, nullptr), 4);
        EXPECT_EQ(fit.AddSample(InterpKindZpi, 2e9, nullptr), 4);
        EXPECT_EQ(fit.AddMatrixSample(InterpKindS, nan, &S), 4);
        EXPECT_EQ(fit.AddMatrixSample(InterpKindGeneral, 2e9, &S), 4);  // the general kind holds nothing here
        ComplexMatrix bad = S;
        bad(1, 0) = AComplex(nan, 0.0);
        EXPECT_EQ(fit.AddMatrixSample(InterpKindS, 2e9, &bad), 4);
        EXPECT_EQ(fit.NumSampleFrequencies(), 0);  // nothing of the above was stored
        const ComplexVector empty;
        EXPECT_EQ(fit.AddSample(InterpKindZpi, 2e9, &empty), 4);
        // A size mismatch keeps the frequency it stored.
        const ComplexMatrix three(3, 3);
        EXPECT_EQ(fit.AddMatrixSample(InterpKindS, 2e9, &three), 4);
        EXPECT_EQ(fit.NumSampleFrequencies(), 1);
        EXPECT_EQ(fit.SampleCount(InterpKindS), 0);
        ASSERT_EQ(fit.AddSample(InterpKindZpi, 2e9, &z), 0);
        const ComplexVector longer(3);
        EXPECT_EQ(fit.AddSample(InterpKindZpi, 2.5e9, &longer), 4);
        // Nothing to evaluate.
        EXPECT_FALSE(fit.Evaluate(InterpKindS, 2e9));
        EXPECT_FALSE(fit.Evaluate(InterpKindCount, 2e9));
        EXPECT_FALSE(fit.Evaluate(-3, 2e9));
        EXPECT_TRUE(fit.Evaluate(InterpKindZpi, 2e9));
    }
    // A kind with fewer samples than there are sample frequencies.
    {
        AdaptiveInterp fit(1e9, 3e9, 2, 1e-6);
        for (double f : {1e9, 2e9, 3e9})
            ASSERT_EQ(fit.AddSample(InterpKindZpi, f, &z), 0);
        ASSERT_EQ(fit.AddMatrixSample(InterpKindS, 1e9, &S), 0);
        double f = 0.0;
        EXPECT_EQ(fit.NextFrequency(f), 4);
    }
    // A fit method other than 0.
    {
        AdaptiveInterp fit(1e9, 3e9, 2, 1e-6);
        for (double f : {1e9, 2e9, 3e9})
            ASSERT_EQ(fit.AddMatrixSample(InterpKindS, f, &S), 0);
        fit.SetFitMethod(InterpKindS, 1);
        double f = 0.0;
        EXPECT_EQ(fit.NextFrequency(f), 4);
        EXPECT_EQ(fit.EvaluateMatrix(InterpKindS, 2e9), nullptr);
    }
    // Out-of-range requests of the lower-level operations.
    {
        AdaptiveInterp fit(1e9, 3e9, 2, 1e-6, 4);
        double g = 0.0;
        EXPECT_EQ(fit.SuggestFrequency(-1, {}, true, g), 4);
        EXPECT_EQ(fit.SuggestFrequency(5, {}, true, g), 3);
        EXPECT_EQ(fit.SuggestFrequency(3, {}, true, g), 4);  // three samples that are not there
        EXPECT_EQ(fit.BuildReducedSet(2, {}), 4);
        EXPECT_EQ(fit.FitAndEstimate(11, 3, {}, {}), 4);
        AdaptiveInterp none(1e9, 3e9, 2, 1e-6, 0);
        EXPECT_EQ(none.AddMatrixSample(InterpKindS, 2e9, &S), RationalFitFull);
    }
}

// Without a last suggestion the reduced set is rebuilt in the order an adaptive sweep would
// have taken the samples: the band ends first, and all samples but one.
TEST(RationalAdaptiveFit, RebuildsTheReducedSet)
{
    AdaptiveInterp fit(1e9, 3e9, 2, 1e-9);
    const double freqs[] = {1.2e9, 1.5e9, 2e9, 2.25e9, 1e9, 3e9, 2.8e9};
    for (double f : freqs) {
        const ComplexMatrix S = SeriesRlc(f);
        ASSERT_EQ(fit.AddMatrixSample(InterpKindS, f, &S), 0);
    }
    double f = 0.0;
    const int code = fit.NextFrequency(f);
    EXPECT_TRUE(code == RationalFitNeedSample || code == RationalFitConverged) << code;
    const SampleIndexList R = fit.ReducedSet();
    ASSERT_EQ(R.size(), 6u);
    EXPECT_EQ(R[0], 4);  // nearest to the lower band end (1 GHz)
    EXPECT_EQ(R[1], 5);  // nearest to the upper band end (3 GHz)
    std::vector<int> sorted(R.begin(), R.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // The basis names its last sample before asking: that sample is left out.
    fit.SetLastSuggestion(2.25e9 / fit.FrequencyScale());
    fit.NextFrequency(f);
    const SampleIndexList R2 = fit.ReducedSet();
    ASSERT_EQ(R2.size(), 6u);
    EXPECT_EQ(std::find(R2.begin(), R2.end(), 3), R2.end());
    // A selection of the samples is estimated on its own.
    double g = 0.0;
    const std::vector<int> some = {4, 5, 2, 0};
    const int partial = fit.SuggestFrequency(4, some, true, g);
    EXPECT_TRUE(partial == RationalFitNeedSample || partial == RationalFitConverged) << partial;
    EXPECT_EQ(fit.ReducedSet().size(), 3u);
}

// A converged range asked again after its range is set anew rebuilds its reduced set,
// forgets its converged flags and estimates again: still converged.
TEST(RationalAdaptiveFit, ConvergenceSurvivesARebuild)
{
    AdaptiveInterp fit(1e9, 3e9, 2, 1e-6);
    int samples = 0;
    ASSERT_EQ(Sweep(
                  fit,
                  [&](double f) {
                      const ComplexMatrix S = SeriesRlc(f);
                      fit.AddMatrixSample(InterpKindS, f, &S);
                  },
                  40, samples),
              RationalFitConverged);
    fit.SetRange(1e9, 3e9, 1e-6);
    EXPECT_EQ(fit.LastSuggestion(), 0.0);
    double f = 0.0;
    EXPECT_EQ(fit.NextFrequency(f), RationalFitConverged);
    EXPECT_LT(fit.LastError(), 1e-6);
    EXPECT_EQ(fit.LastEstimateKind(), InterpKindS);
    EXPECT_EQ(static_cast<int>(fit.ReducedSet().size()), samples - 1);
}

// Samples added after an evaluation take part in the next evaluation.
TEST(RationalAdaptiveFit, LaterSamplesRefreshTheFit)
{
    AdaptiveInterp fit(1e9, 3e9, 2, 1e-6);
    const ComplexMatrix a = SeriesRlc(1e9);
    ASSERT_EQ(fit.AddMatrixSample(InterpKindS, 1e9, &a), 0);
    ASSERT_NE(fit.EvaluateMatrix(InterpKindS, 2e9), nullptr);
    for (int k = 1; k <= 12; ++k) {
        const double f = 1e9 + 2e9 * k / 12.0;
        const ComplexMatrix S = SeriesRlc(f);
        ASSERT_EQ(fit.AddMatrixSample(InterpKindS, f, &S), 0);
    }
    EXPECT_LT(MaxDiff(*fit.EvaluateMatrix(InterpKindS, 2.1e9), SeriesRlc(2.1e9)), 1e-9);
    // A repeated add at one frequency is counted once.
    ASSERT_EQ(fit.AddMatrixSample(InterpKindS, 1e9, &a), 0);
    EXPECT_EQ(fit.SampleCount(InterpKindS), 13);
}
