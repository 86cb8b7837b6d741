// Continued-fraction rational interpolation: recovery of known rational functions, the
// defining properties of the fit, and degenerate input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "network/ContinuedFraction.h"
#include "network/tests/rational_fixtures.h"

namespace {

using Fn = std::function<AComplex(const AComplex&)>;

// p(s)/q(s) with real coefficients, lowest power first.
Fn RationalFn(std::vector<double> num, std::vector<double> den)
{
    return [num, den](const AComplex& s) {
        auto poly = [&s](const std::vector<double>& c) {
            AComplex v;
            for (size_t i = c.size(); i-- > 0;)
                v = v * s + AComplex(c[i], 0.0);
            return v;
        };
        return poly(num) / poly(den);
    };
}

std::vector<double> Linspace(double a, double b, int n)
{
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = n == 1 ? a : a + (b - a) * i / (n - 1);
    return x;
}

using rational_fixtures::CoarseToFine;

std::vector<AComplex> Sample(const Fn& f, const std::vector<double>& w)
{
    std::vector<AComplex> v;
    for (double x : w)
        v.push_back(f(AComplex(0.0, x)));
    return v;
}

double MaxAbs(const std::vector<AComplex>& v)
{
    double m = 0.0;
    for (const AComplex& c : v)
        m = std::fmax(m, ComplexAbs(c));
    return m;
}

struct RecoveryCase {
    const char* name;
    Fn f;
    double lo, hi;
    int samples;
};

}  // namespace

// Samples of a rational function, taken from coarse to fine, are reproduced between the
// samples to near machine precision (relative to the function's peak in the band), whatever
// the number of samples beyond the function's order.
TEST(RationalInterpolator, RecoversRationalFunctionsBetweenSamples)
{
    const RecoveryCase cases[] = {
        {"first order", RationalFn({1.0}, {1.0, 0.5}), 0.1, 3.0, 8},
        {"third order low-pass", RationalFn({2.0, 0.3, 1.0}, {0.7, 2.0, 1.1, 1.0}), 0.2, 2.0, 12},
        {"band-pass, Q = 100", RationalFn({0.0, 0.01}, {1.0, 0.01, 1.0}), 0.5, 1.5, 15},
        {"two resonances", RationalFn({0.1, 0.4, 0.0, 0.3}, {1.0, 0.1, 3.0, 0.08, 1.5}), 0.3, 2.0, 20},
        {"two resonances, 200 samples", RationalFn({0.1, 0.4, 0.0, 0.3}, {1.0, 0.1, 3.0, 0.08, 1.5}), 0.3, 2.0,
         200},
        {"all-pass", RationalFn({1.0, -0.8, 0.3}, {1.0, 0.8, 0.3}), 0.05, 5.0, 16},
        {"low-pass, 1000 samples", RationalFn({2.0, 0.3, 1.0}, {0.7, 2.0, 1.1, 1.0}), 0.2, 2.0, 1000},
    };
    for (const RecoveryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> grid = Linspace(c.lo, c.hi, c.samples);
        std::vector<double> w;
        for (int i : CoarseToFine(c.samples))
            w.push_back(grid[static_cast<size_t>(i)]);
        const std::vector<AComplex> v = Sample(c.f, w);
        ContinuedFraction cf;
        ASSERT_EQ(cf.Fit(c.samples, w, v), 0);
        const std::vector<double> dense = Linspace(c.lo, c.hi, 4001);
        const double peak = MaxAbs(Sample(c.f, dense));
        double worst = 0.0;
        for (double x : dense) {
            const AComplex s(0.0, x);
            worst = std::fmax(worst, ComplexAbs(cf.Evaluate(s) - c.f(s)) / peak);
        }
        EXPECT_LT(worst, 1e-12);
    }
    // The fraction stops when the rest of the samples are exhausted: one level for first order.
    const std::vector<double> w = Linspace(0.1, 3.0, 8);
    ContinuedFraction cf;
    ASSERT_EQ(cf.Fit(8, w, Sample(RationalFn({1.0}, {1.0, 0.5}), w)), 0);
    EXPECT_EQ(cf.LevelCount(), 1);
}

// The fit passes through every sample, even of data that is not rational, and takes
// conjugate values at -jω.
TEST(RationalInterpolator, InterpolatesSamplesWithConjugateSymmetry)
{
    const std::vector<double> w = {0.3, 0.45, 0.5, 0.8, 1.0, 1.3, 1.7, 2.0};
    std::vector<AComplex> v;
    for (double x : w)  // a delay line with loss: not rational
        v.push_back(AComplex(std::exp(-0.2 * x) * std::cos(3 * x), -std::exp(-0.2 * x) * std::sin(3 * x)));
    ContinuedFraction cf;
    ASSERT_EQ(cf.Fit(static_cast<int>(w.size()), w, v), 0);
    for (size_t k = 0; k < w.size(); ++k) {
        const AComplex f = cf.EvaluateAt(w[k]);
        EXPECT_NEAR(f.re, v[k].re, 1e-13);
        EXPECT_NEAR(f.im, v[k].im, 1e-13);
    }
    for (double x : {0.37, 0.9, 1.55}) {
        const AComplex up = cf.Evaluate(AComplex(0.0, x));
        const AComplex down = cf.Evaluate(AComplex(0.0, -x));
        EXPECT_NEAR(up.re, down.re, 1e-12);
        EXPECT_NEAR(up.im, -down.im, 1e-12);
    }
}

TEST(RationalInterpolator, SmallSampleSets)
{
    // 0.5 + 0.2j at ω = 1 comes back at s = j.
    {
        const std::vector<double> w = {1.0};
        const std::vector<AComplex> v = {AComplex(0.5, 0.2)};
        ContinuedFraction cf;
        ASSERT_EQ(cf.Fit(1, w, v), 0);
        const AComplex f = cf.Evaluate(AComplex(0.0, 1.0));
        EXPECT_NEAR(f.re, 0.5, 1e-15);
        EXPECT_NEAR(f.im, 0.2, 1e-15);
        // One sample v at ω0: f(s) = 1/(B + A·s) with B + jAω0 = 1/v.
        ASSERT_EQ(cf.LevelCount(), 1);
        const AComplex inv = AComplex(1.0, 0.0) / (v[0] / cf.Scale());
        EXPECT_NEAR(cf.B(0), inv.re, 1e-15);
        EXPECT_NEAR(cf.A(0) * 1.0, inv.im, 1e-15);
        const AComplex at3 = cf.EvaluateAt(3.0) * (1.0 / cf.Scale());
        const AComplex expect = AComplex(1.0, 0.0) / AComplex(cf.B(0), cf.A(0) * 3.0);
        EXPECT_NEAR(at3.re, expect.re, 1e-14);
        EXPECT_NEAR(at3.im, expect.im, 1e-14);
    }
    // One sample at ω = 0 gives that constant.
    {
        const std::vector<double> w = {0.0};
        const std::vector<AComplex> v = {AComplex(-2.5, 0.0)};
        ContinuedFraction cf;
        ASSERT_EQ(cf.Fit(1, w, v), 0);
        for (double x : {0.0, 0.3, 7.0}) {
            const AComplex f = cf.EvaluateAt(x);
            EXPECT_DOUBLE_EQ(f.re, -2.5);
            EXPECT_DOUBLE_EQ(f.im, 0.0);
        }
    }
    // Samples all below 1e-30 give the zero function.
    {
        const std::vector<double> w = {0.5, 1.0, 2.0};
        const std::vector<AComplex> v = {AComplex(1e-31, 0.0), AComplex(0.0, -5e-31), AComplex()};
        ContinuedFraction cf;
        ASSERT_EQ(cf.Fit(3, w, v), 0);
        EXPECT_EQ(cf.LevelCount(), 0);
        EXPECT_EQ(cf.Scale(), 0.0);
        EXPECT_EQ(cf.EvaluateAt(1.0), AComplex());
    }
    // No samples at all: the zero function.
    {
        ContinuedFraction cf;
        ASSERT_EQ(cf.Fit(0, {}, {}), 0);
        EXPECT_EQ(cf.EvaluateAt(1.0), AComplex());
    }
}

// A vanishing sample at frequency 0 becomes a factor s: the fit is zero at s = 0 and still
// passes through the other samples (here of a band-pass function that is 0 at DC).
TEST(RationalInterpolator, ZeroAtDcBecomesFactorS)
{
    const Fn f = RationalFn({0.0, 0.2}, {1.0, 0.05, 1.0});
    std::vector<double> w = Linspace(0.0, 2.0, 11);
    std::vector<AComplex> v = Sample(f, w);
    ContinuedFraction cf;
    ASSERT_EQ(cf.Fit(static_cast<int>(w.size()), w, v), 0);
    EXPECT_TRUE(cf.IsFactored());
    EXPECT_EQ(cf.EvaluateAt(0.0), AComplex());
    for (double x : Linspace(0.05, 2.0, 97)) {
        const AComplex d = cf.EvaluateAt(x) - f(AComplex(0.0, x));
        EXPECT_LT(ComplexAbs(d), 1e-12) << x;
    }
}

// Zero samples and zero denominators: no infinities leak out except the defined 1e30 of a
// pole, and the other samples still come back.
TEST(RationalInterpolator, ZeroSamplesAndZeroDenominators)
{
    // A sample that is exactly 0 makes no level; the rest are still interpolated.
    {
        const std::vector<double> w = {0.5, 1.0, 1.5, 2.0};
        const std::vector<AComplex> v = {AComplex(), AComplex(0.3, -0.1), AComplex(0.1, 0.4), AComplex(-0.2, 0.2)};
        ContinuedFraction cf;
        ASSERT_EQ(cf.Fit(4, w, v), 0);
        EXPECT_EQ(cf.LevelCount(), 3);
        for (size_t k = 1; k < w.size(); ++k) {
            const AComplex f = cf.EvaluateAt(w[k]);
            EXPECT_NEAR(f.re, v[k].re, 1e-14);
            EXPECT_NEAR(f.im, v[k].im, 1e-14);
        }
        for (double x : Linspace(0.0, 3.0, 61)) {
            const AComplex f = cf.EvaluateAt(x);
            EXPECT_TRUE(std::isfinite(f.re) && std::isfinite(f.im)) << x;
        }
    }
    // One sample -j at ω = 1: f(s) = 1/s, whose denominator is 0 at s = 0: the pole reads 1e30.
    {
        const std::vector<double> w = {1.0};
        const std::vector<AComplex> v = {AComplex(0.0, -1.0)};
        ContinuedFraction cf;
        ASSERT_EQ(cf.Fit(1, w, v), 0);
        ASSERT_EQ(cf.B(0), 0.0);
        const AComplex f = cf.EvaluateAt(0.0);
        EXPECT_EQ(f.re, 1e30);
        EXPECT_EQ(f.im, 0.0);
    }
    // A zero denominator in the inner level at s* = -B1/A1: the outer level reads 0 there.
    {
        const std::vector<double> w = {0.4, 1.0};
        const std::vector<AComplex> v = {AComplex(0.8, -0.3), AComplex(0.2, -0.5)};
        ContinuedFraction cf;
        ASSERT_EQ(cf.Fit(2, w, v), 0);
        ASSERT_EQ(cf.LevelCount(), 2);
        ASSERT_NE(cf.A(1), 0.0);
        const AComplex pole(-cf.B(1) / cf.A(1), 0.0);
        EXPECT_EQ(cf.Evaluate(pole), AComplex());
        EXPECT_LT(ComplexAbs(cf.Evaluate(pole + AComplex(1e-9, 0.0))), 1e-6);
    }
    // A zero sample among others (here 0 at ω = 2) forms no level and is not reproduced,
    // but the fit stays finite and the other samples come back.
    {
        const Fn g = RationalFn({1.0, 0.0, 0.25}, {1.0, 0.5, 1.0});
        const std::vector<double> w = {0.4, 1.0, 2.0, 3.0};
        const std::vector<AComplex> v = Sample(g, w);
        ASSERT_EQ(v[2], AComplex());
        ContinuedFraction cf;
        ASSERT_EQ(cf.Fit(4, w, v), 0);
        for (size_t k : {0u, 1u, 3u}) {
            const AComplex f = cf.EvaluateAt(w[k]);
            EXPECT_NEAR(f.re, v[k].re, 1e-13);
            EXPECT_NEAR(f.im, v[k].im, 1e-13);
        }
        const AComplex at2 = cf.EvaluateAt(2.0);
        EXPECT_TRUE(std::isfinite(at2.re) && std::isfinite(at2.im));
    }
}

// Degenerate input: repeated frequencies, mirrored frequencies, NaN and infinities, bad
// counts and indices. Answers are defined codes or finite functions, never a crash.
TEST(RationalInterpolator, DegenerateInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Repeated and mirrored frequencies: the repeat is dropped, the first sample is kept.
    {
        const std::vector<double> w = {0.5, 1.0, 1.0, -0.5, 2.0};
        const std::vector<AComplex> v = {AComplex(1, 0), AComplex(0.5, -0.5), AComplex(0.4, -0.6), AComplex(1, 0),
                                         AComplex(0.2, -0.4)};
        ContinuedFraction cf;
        ASSERT_EQ(cf.Fit(5, w, v), 0);
        for (size_t k : {0u, 1u, 4u}) {
            const AComplex f = cf.EvaluateAt(w[k]);
            EXPECT_NEAR(f.re, v[k].re, 1e-13);
            EXPECT_NEAR(f.im, v[k].im, 1e-13);
        }
        for (double x : Linspace(0.0, 3.0, 31)) {
            const AComplex f = cf.EvaluateAt(x);
            EXPECT_TRUE(std::isfinite(f.re) && std::isfinite(f.im)) << x;
        }
    }
    // Two samples at DC, the first of them zero: the factor s and no division by zero.
    {
        const std::vector<double> w = {0.0, 0.0, 1.0};
        const std::vector<AComplex> v = {AComplex(), AComplex(0.5, 0.0), AComplex(0.5, 0.5)};
        ContinuedFraction cf;
        ASSERT_EQ(cf.Fit(3, w, v), 0);
        EXPECT_TRUE(cf.IsFactored());
        const AComplex f = cf.EvaluateAt(1.0);
        EXPECT_NEAR(f.re, 0.5, 1e-14);
        EXPECT_NEAR(f.im, 0.5, 1e-14);
    }
    struct Bad {
        const char* name;
        int count;
        std::vector<double> w;
        std::vector<AComplex> v;
        std::vector<int> index;
    };
    const Bad bad[] = {
        {"NaN sample", 2, {0.5, 1.0}, {AComplex(nan, 0.0), AComplex(1, 0)}, {}},
        {"infinite sample", 2, {0.5, 1.0}, {AComplex(1, 0), AComplex(0.0, inf)}, {}},
        {"NaN frequency", 2, {nan, 1.0}, {AComplex(1, 0), AComplex(1, 0)}, {}},
        {"negative count", -1, {1.0}, {AComplex(1, 0)}, {}},
        {"count beyond the samples", 3, {0.5, 1.0}, {AComplex(1, 0), AComplex(1, 0)}, {}},
        {"index beyond the samples", 2, {0.5, 1.0}, {AComplex(1, 0), AComplex(1, 0)}, {0, 2}},
        {"negative index", 2, {0.5, 1.0}, {AComplex(1, 0), AComplex(1, 0)}, {-1, 0}},
        {"short index list", 2, {0.5, 1.0}, {AComplex(1, 0), AComplex(1, 0)}, {1}},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        ContinuedFraction cf;
        EXPECT_EQ(cf.Fit(b.count, b.w, b.v, b.index), 4);
        EXPECT_EQ(cf.LevelCount(), 0);
        EXPECT_EQ(cf.EvaluateAt(0.7), AComplex());
    }
}

TEST(RationalInterpolator, InterpolatorInterface)
{
    const Fn f = RationalFn({2.0, 0.3, 1.0}, {0.7, 2.0, 1.1, 1.0});
    const std::vector<double> w = Linspace(0.2, 2.0, 9);
    const std::vector<AComplex> v = Sample(f, w);
    RealVector F(static_cast<int>(w.size()));
    ComplexVector V(static_cast<int>(v.size()));
    for (size_t k = 0; k < w.size(); ++k) {
        F[static_cast<int>(k)] = w[k];
        V[static_cast<int>(k)] = v[k];
    }
    // An index list picks the samples, in any order.
    IndexVector I(5, 0);
    const int picks[] = {8, 0, 4, 2, 6};
    for (int k = 0; k < 5; ++k)
        I[k] = picks[k];

    RatPolyInterpolator interp;
    EXPECT_EQ(interp.Evaluate(1.0), AComplex());  // nothing fitted yet
    Interpolator& base = interp;
    ASSERT_EQ(base.Fit(5, F, V, &I), 0);
    ASSERT_NE(interp.Fraction(), nullptr);
    EXPECT_EQ(interp.Fraction()->Node(0), w[8]);

    RealVector X(4, 0.0);
    for (int k = 0; k < 4; ++k)
        X[k] = 0.3 + 0.5 * k;
    ComplexVector out(2);  // too short: reallocated
    ASSERT_EQ(base.EvaluateAll(X, out), 4);
    ASSERT_EQ(out.Size(), 4);
    for (int k = 0; k < 4; ++k) {
        const AComplex d = out[k] - f(AComplex(0.0, X[k]));
        EXPECT_LT(ComplexAbs(d), 1e-12);
    }
    // A copy evaluates alike; a refit replaces the held fraction.
    const RatPolyInterpolator copy = interp;
    EXPECT_EQ(copy.Evaluate(0.77), interp.Evaluate(0.77));
    IndexVector shortList(2, 0);
    EXPECT_EQ(interp.Fit(5, F, V, &shortList), 4);
    EXPECT_EQ(interp.Evaluate(0.77), AComplex());
    EXPECT_NE(copy.Evaluate(0.77), AComplex());
}

// Evaluating several fractions together gives each one's own value, bit for bit, also at
// nodes, at poles and for fractions of different lengths.
TEST(RationalInterpolator, EvaluateManyMatchesEvaluate)
{
    std::vector<ContinuedFraction> fractions(7);
    const std::vector<double> w = {0.5, 1.5, 1.0, 0.75, 1.25, 0.0, 2.0};
    for (size_t k = 0; k < fractions.size(); ++k) {
        std::vector<AComplex> v;
        for (double x : w)
            v.push_back(AComplex(std::cos((k + 1) * x), -std::sin((k + 2) * x)) * (k == 3 ? 0.0 : 1.0));
        if (k == 5)
            v[5] = AComplex();  // zero at DC: the factor s
        ASSERT_EQ(fractions[k].Fit(static_cast<int>(1 + k % w.size()), w, v), 0);
    }
    std::vector<const ContinuedFraction*> ptrs;
    for (const ContinuedFraction& cf : fractions)
        ptrs.push_back(&cf);
    ptrs.push_back(nullptr);
    std::vector<AComplex> points = {AComplex(0.0, 0.5), AComplex(0.0, 1.0), AComplex(0.0, 0.0), AComplex(0.3, 0.7),
                                    AComplex(0.0, -1.25), AComplex(0.0, 3.7)};
    // The zero of the first fraction's denominator.
    points.push_back(AComplex(-fractions[0].B(0) / fractions[0].A(0), 0.0));
    for (const AComplex& s : points) {
        std::vector<AComplex> out(ptrs.size(), AComplex(9.0, 9.0));
        ContinuedFraction::EvaluateMany(ptrs.data(), static_cast<int>(ptrs.size()), s, out.data());
        for (size_t k = 0; k < fractions.size(); ++k)
            EXPECT_EQ(out[k], fractions[k].Evaluate(s)) << k << " at " << s.re << "+" << s.im << "j";
        EXPECT_EQ(out.back(), AComplex());
    }
}

// Samples close together (60 levels whose coefficients' products fall to 1e-125 and below):
// the values still come back at the samples, one by one and together.
TEST(RationalInterpolator, ClusteredSamples)
{
    for (double spacing : {1e-2, 1e-4, 1e-6}) {
        SCOPED_TRACE(spacing);
        std::vector<double> w;
        std::vector<AComplex> v;
        for (int k = 0; k < 60; ++k) {
            const double x = 1.0 + spacing * ((k * 7) % 60);
            w.push_back(x);
            v.push_back(AComplex(std::cos(5 * x) * std::exp(-x), -std::sin(5 * x)));
        }
        ContinuedFraction cf;
        ASSERT_EQ(cf.Fit(60, w, v), 0);
        const ContinuedFraction* one = &cf;
        for (size_t k = 0; k < w.size(); ++k) {
            const AComplex f = cf.EvaluateAt(w[k]);
            EXPECT_LT(ComplexAbs(f - v[k]), 1e-9) << k;
            AComplex many;
            ContinuedFraction::EvaluateMany(&one, 1, AComplex(0.0, w[k]), &many);
            EXPECT_EQ(many, f);
        }
    }
}
