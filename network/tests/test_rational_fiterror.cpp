// Fit error estimate: agreement with a brute-force dense evaluation of the same error, the
// element filter, the integrators and the failure codes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "network/FitError.h"
#include "network/RationalTrace.h"
#include "platform/host/core/Assert.h"

namespace {

using DataFn = std::function<AComplex(int element, double x)>;

// Collects the trace lines while it lives.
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

RealVector MakeReal(const std::vector<double>& x)
{
    RealVector v(static_cast<int>(x.size()));
    for (size_t i = 0; i < x.size(); ++i)
        v[static_cast<int>(i)] = x[i];
    return v;
}

ElementSampleLists MakeSamples(int elements, const std::vector<double>& F, const DataFn& f)
{
    ElementSampleLists E;
    for (int e = 0; e < elements; ++e) {
        ComplexVector v(static_cast<int>(F.size()));
        for (size_t i = 0; i < F.size(); ++i)
            v[static_cast<int>(i)] = f(e, F[i]);
        E.push_back(std::move(v));
    }
    return E;
}

AComplex Delay(double amplitude, double tau, double x)
{
    return AComplex(amplitude * std::cos(tau * x), -amplitude * std::sin(tau * x));
}

AComplex Resonance(double q, double x)  // s/q / (s² + s/q + 1) at s = jx
{
    const AComplex s(0.0, x);
    return (s * (1.0 / q)) / (s * s + s * (1.0 / q) + AComplex(1.0, 0.0));
}

struct EstimateCase {
    const char* name;
    int elements;
    DataFn data;
    std::vector<double> F;
    std::vector<int> P;  // empty: all of F
    std::vector<int> R;
    double valueScale;
    double filterTolerance;
};

// The same error computed the long way: independent fits, composite Simpson integration of
// |A − B| with many panels per interval, the largest over all elements.
struct BruteForce {
    double error = 0.0;
    double suggested = 0.0;
    double largest = 0.0;
    double runnerUp = 0.0;  // the second largest interval integral
};

BruteForce Dense(const EstimateCase& c, const ElementSampleLists& E)
{
    const int m = c.P.empty() ? static_cast<int>(c.F.size()) : static_cast<int>(c.P.size());
    std::vector<double> sorted;
    for (int k = 0; k < m; ++k)
        sorted.push_back(c.F[static_cast<size_t>(c.P.empty() ? k : c.P[static_cast<size_t>(k)])]);
    std::sort(sorted.begin(), sorted.end());
    std::vector<ContinuedFraction> A(static_cast<size_t>(c.elements)), B(static_cast<size_t>(c.elements));
    for (int e = 0; e < c.elements; ++e) {
        std::vector<AComplex> v;
        for (int i = 0; i < E[static_cast<size_t>(e)].Size(); ++i)
            v.push_back(E[static_cast<size_t>(e)][i] / c.valueScale);
        A[static_cast<size_t>(e)].Fit(m, c.F, v, c.P);
        B[static_cast<size_t>(e)].Fit(static_cast<int>(c.R.size()), c.F, v, c.R);
    }
    BruteForce out;
    std::vector<double> W(sorted.size() - 1, 0.0);
    const int panels = 4000;
    for (int e = 0; e < c.elements; ++e) {
        auto err = [&](double x) {
            return ComplexAbs(A[static_cast<size_t>(e)].EvaluateAt(x) - B[static_cast<size_t>(e)].EvaluateAt(x));
        };
        for (size_t i = 0; i + 1 < sorted.size(); ++i) {
            const double a = sorted[i], b = sorted[i + 1], h = (b - a) / panels;
            double sum = err(a) + err(b);
            for (int k = 1; k < panels; ++k)
                sum += err(a + k * h) * (k % 2 ? 4.0 : 2.0);
            W[i] = std::fmax(W[i], sum * h / 3.0);
        }
    }
    size_t worst = 0;
    for (size_t i = 1; i < W.size(); ++i)
        if (W[i] > W[worst])
            worst = i;
    for (size_t i = 0; i < W.size(); ++i)
        if (i != worst)
            out.runnerUp = std::fmax(out.runnerUp, W[i]);
    out.suggested = 0.5 * (sorted[worst] + sorted[worst + 1]);
    out.largest = W[worst];
    for (size_t i = 0; i < W.size(); ++i)
        out.error = std::fmax(out.error, W[i] / (sorted[i + 1] - sorted[i]));
    return out;
}

}  // namespace

TEST(RationalFitError, AgreesWithDenseEvaluation)
{
    const std::vector<double> seven = {0.5, 1.5, 1.0, 0.75, 1.25, 0.625, 1.375};
    const EstimateCase cases[] = {
        {"resonance behind a delay, 7 samples, newest left out", 1,
         [](int, double x) { return Resonance(5.0, x) * Delay(1.0, 1.5, x); },
         {0.5, 1.5, 1.0, 0.75}, {}, {0, 1, 2}, 1.0, 0.0},
        {"2x2 delay lines, 7 samples", 4,
         [](int e, double x) { return Delay(1.0 - 0.2 * e, 2.0 + e, x); }, seven, {}, {0, 1, 2, 3, 4, 5}, 1.0, 0.0},
        {"2x2 delay lines scaled by 3 with value scale 3", 4,
         [](int e, double x) { return Delay(3.0 * (1.0 - 0.2 * e), 2.0 + e, x); }, seven, {}, {0, 1, 2, 3, 4, 5},
         3.0, 0.0},
        {"three samples, two intervals", 2,
         [](int e, double x) { return Delay(1.0, 1.0 + e, x) * AComplex(0.5, 0.1); }, {0.2, 2.0, 1.1}, {}, {0, 1},
         1.0, 0.0},
        {"4x4, selection out of order, filter off", 16,
         [](int e, double x) { return Delay(0.5 + 0.03 * e, 1.0 + 0.25 * e, x) + Resonance(8.0, x * (0.9 + 0.01 * e)); },
         {0.3, 0.9, 1.8, 0.6, 1.2, 1.5, 0.45, 2.1, 0.75}, {2, 0, 4, 1, 3, 6, 5}, {2, 0, 4, 1, 3, 6}, 1.0, 0.0},
        {"reduced set without the middle sample", 1,
         [](int, double x) { return Resonance(20.0, x) * Delay(1.0, 2.0, x); },
         {0.5, 1.5, 1.0, 0.8, 1.2, 0.9, 1.1}, {}, {0, 1, 3, 4, 5, 6}, 1.0, 0.0},
    };
    for (const EstimateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ElementSampleLists E = MakeSamples(c.elements, c.F, c.data);
        const RealVector F = MakeReal(c.F);
        const int m = c.P.empty() ? static_cast<int>(c.F.size()) : static_cast<int>(c.P.size());
        ratPoly_method est;
        est.SetValueScale(AComplex(c.valueScale, 0.0));
        est.SetFilterTolerance(c.filterTolerance);
        ASSERT_EQ(est.Estimate(m, c.P, F, E, static_cast<int>(c.R.size()), c.R), 0);
        const BruteForce ref = Dense(c, E);
        ASSERT_GT(ref.error, 1e-8);  // every case has a real difference between its fits
        EXPECT_NEAR(est.Error(), ref.error, 2e-3 * ref.error);
        EXPECT_NEAR(est.LargestIntervalError(), ref.largest, 2e-3 * ref.largest);
        if (ref.largest > 1.01 * ref.runnerUp) {
            EXPECT_DOUBLE_EQ(est.SuggestedFrequency(), ref.suggested);
        }
        // The caller's samples are left as they were.
        const ElementSampleLists again = MakeSamples(c.elements, c.F, c.data);
        for (int e = 0; e < c.elements; ++e)
            for (int i = 0; i < again[static_cast<size_t>(e)].Size(); ++i)
                EXPECT_EQ(E[static_cast<size_t>(e)][i], again[static_cast<size_t>(e)][i]);
    }
}

// A kind whose two fits agree has an error at rounding level: the estimate converges quickly.
TEST(RationalFitError, ExactFitsGiveNegligibleError)
{
    const std::vector<double> F = {0.5, 1.5, 1.0, 0.75, 1.25};
    const ElementSampleLists E = MakeSamples(4, F, [](int e, double x) { return Resonance(2.0 + e, x); });
    ratPoly_method est;
    const std::vector<int> R = {0, 1, 2, 3};
    ASSERT_EQ(est.Estimate(MakeReal(F), E, 4, R), 0);
    EXPECT_LT(est.Error(), 1e-12);
    EXPECT_EQ(est.FrequencyCount(), 5);
    EXPECT_EQ(est.SortedFrequencies(), (std::vector<double>{0.5, 0.75, 1.0, 1.25, 1.5}));
}

// A test estimator whose difference of fits is a designed function of frequency.
class DesignedError : public ratPoly_method {
public:
    std::function<double(double, int)> fn;
    double ErrorAt(double x, int e) const override { return fn(x, e); }
    void SetSorted(std::vector<double> s) { sorted_ = std::move(s); }
};

// The suggestion follows the largest integral; the error, the largest integral per unit
// frequency, which may lie in another (narrower) interval.
TEST(RationalFitError, SuggestionAndErrorMayComeFromDifferentIntervals)
{
    DesignedError est;
    est.fn = [](double x, int) { return x < 1.0 ? 1.0 : 2.0; };
    const std::vector<double> F = {0.0, 1.1, 1.0};
    const ElementSampleLists E = MakeSamples(1, F, [](int, double x) { return AComplex(1.0, x); });
    ASSERT_EQ(est.Estimate(MakeReal(F), E, 2, std::vector<int>{0, 1}), 0);
    EXPECT_DOUBLE_EQ(est.SuggestedFrequency(), 0.5);
    EXPECT_NEAR(est.LargestIntervalError(), 1.0, 1e-12);
    EXPECT_NEAR(est.Error(), 2.0, 1e-9);
}

TEST(RationalFitError, FailureCodes)
{
    const std::vector<double> f = {0.5, 1.0, 1.5, 2.0};
    const RealVector F = MakeReal(f);
    const ElementSampleLists E = MakeSamples(2, f, [](int e, double x) { return Delay(1.0, 1.0 + e, x); });
    struct Case {
        const char* name;
        int m;
        std::vector<int> P;
        int b;
        std::vector<int> R;
        bool noElements;
        int code;
    };
    const Case cases[] = {
        {"fewer samples than the reduced set", 2, {}, 3, {0, 1, 2}, false, 4},
        {"more samples than frequencies", 5, {}, 2, {0, 1}, false, 4},
        {"no elements", 3, {}, 2, {0, 1}, true, 4},
        {"selection index outside", 3, {0, 1, 7}, 2, {0, 1}, false, 4},
        {"reduced index outside", 3, {}, 2, {0, -1}, false, 4},
        {"reduced list shorter than its count", 3, {}, 2, {0}, false, 4},
        {"selection shorter than its count", 3, {0, 1}, 2, {0, 1}, false, 4},
        {"negative count", -1, {}, 0, {}, false, 4},
        {"valid", 3, {}, 2, {0, 1}, false, 0},
        {"no reduced samples", 3, {}, 0, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ratPoly_method est;
        EXPECT_EQ(est.Estimate(c.m, c.P, F, c.noElements ? ElementSampleLists() : E, c.b, c.R), c.code);
        if (c.code != 0) {
            EXPECT_EQ(est.Error(), 0.0);
        }
    }
    // An integrand that is not finite: 5 (numerical failure).
    DesignedError nan;
    nan.fn = [](double, int) { return std::numeric_limits<double>::quiet_NaN(); };
    EXPECT_EQ(nan.Estimate(F, E, 2, std::vector<int>{0, 1}), 5);
    // An integrand that overflows in one interval only.
    DesignedError inf;
    inf.fn = [](double x, int) { return x > 1.5 ? std::numeric_limits<double>::infinity() : 1.0; };
    EXPECT_EQ(inf.Estimate(F, E, 2, std::vector<int>{0, 1}), 5);
    // A zero value scale cannot normalise the samples: a bad argument, no infinities.
    ratPoly_method zero;
    zero.SetValueScale(AComplex());
    EXPECT_EQ(zero.Estimate(F, E, 2, std::vector<int>{0, 1}), 4);
}

TEST(RationalFitError, IntegratorsMatchKnownIntegrals)
{
    struct Case {
        const char* name;
        std::function<double(double)> f;
        double a, b, exact;
    };
    const double pi = std::acos(-1.0);
    const Case cases[] = {
        {"x^2", [](double x) { return x * x; }, 0.0, 1.0, 1.0 / 3.0},
        {"sin", [](double x) { return std::sin(x); }, 0.0, pi, 2.0},
        {"exp", [](double x) { return std::exp(x); }, -1.0, 2.0, std::exp(2.0) - std::exp(-1.0)},
        {"sqrt, steep at the end", [](double x) { return std::sqrt(x); }, 0.0, 1.0, 2.0 / 3.0},
        {"peak", [](double x) { return 1.0 / (1e-2 + (x - 0.3) * (x - 0.3)); }, 0.0, 1.0,
         10.0 * (std::atan(7.0) + std::atan(3.0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignedError est;
        est.fn = [&c](double x, int) { return c.f(x); };
        const IntegrationResult r = est.IntegrateRomberg(0, c.a, c.b);
        EXPECT_FALSE(r.failed);
        EXPECT_NEAR(r.value, c.exact, 1e-3 * std::fabs(c.exact));
        const IntegrationResult s = est.IntegrateSimpson(0, c.a, c.b, 1e-8, 20);
        EXPECT_FALSE(s.failed);
        EXPECT_NEAR(s.value, c.exact, 1e-6 * std::fabs(c.exact));
    }
    // Simpson with few stages gives up on a peaked integrand and says so.
    DesignedError est;
    est.fn = [](double x, int) { return 1.0 / (1e-6 + (x - 0.3) * (x - 0.3)); };
    EXPECT_TRUE(est.IntegrateSimpson(0, 0.0, 1.0, 0.1, 4).failed);
    // An all-zero integrand converges at the third stage.
    est.fn = [](double, int) { return 0.0; };
    const IntegrationResult z = est.IntegrateSimpson(0, 0.0, 1.0, 0.1, 4);
    EXPECT_FALSE(z.failed);
    EXPECT_EQ(z.value, 0.0);
}

TEST(RationalFitError, NevilleExtrapolation)
{
    // A cubic through five points is reproduced exactly at 0.
    const double xa[] = {1.0, 1.0 / 9, 1.0 / 81, 1.0 / 729, 1.0 / 6561};
    double ya[5];
    for (int i = 0; i < 5; ++i)
        ya[i] = 2.0 - 3.0 * xa[i] + 0.5 * xa[i] * xa[i] * xa[i];
    double c[5], d[5], y = 0, dy = 0;
    ASSERT_TRUE(neville_polint(xa, ya, 5, c, d, 0.0, y, dy));
    EXPECT_NEAR(y, 2.0, 1e-13);
    EXPECT_LT(std::fabs(dy), 1e-12);
    // Two equal abscissae.
    const double dup[] = {1.0, 0.5, 0.5};
    const double yd[] = {1.0, 2.0, 3.0};
    EXPECT_FALSE(neville_polint(dup, yd, 3, c, d, 0.0, y, dy));
    // Null arrays are reported.
    brv::ScopedAssertCapture capture;
    EXPECT_FALSE(neville_polint(nullptr, ya, 5, c, d, 0.0, y, dy));
    EXPECT_TRUE(capture.Has("xa != 0 && ya != 0 && c != 0 && d != 0", "AdaptiveInterp"));
}

// The element filter: with more than nine elements, elements whose difference of fits is
// small compared with the largest are left out.
TEST(RationalFitError, ElementFilter)
{
    const std::vector<double> f = {0.5, 1.5, 1.0, 0.75, 1.25, 0.625};
    const RealVector F = MakeReal(f);
    const std::vector<int> R = {0, 1, 2, 3, 4};
    // Nine elements: never filtered, nothing traced.
    {
        TraceCapture trace;
        const ElementSampleLists E = MakeSamples(9, f, [](int e, double x) { return Delay(1.0, 2.0 + e, x); });
        ratPoly_method est;
        est.SetFilterTolerance(0.1);
        ASSERT_EQ(est.Estimate(F, E, 5, R), 0);
        EXPECT_TRUE(est.KeptElements().empty());
        EXPECT_TRUE(trace.Lines().empty());
    }
    // Ten elements, four with a real difference and six constants: four are kept.
    {
        TraceCapture trace;
        const ElementSampleLists E = MakeSamples(10, f, [](int e, double x) {
            return e < 4 ? Delay(1.0 - 0.1 * e, 3.0, x) : AComplex(0.5 + 0.1 * e, 0.0);
        });
        ratPoly_method est;
        est.SetFilterTolerance(0.1);
        ASSERT_EQ(est.Estimate(F, E, 5, R), 0);
        EXPECT_EQ(est.KeptElements(), (std::vector<int>{0, 1, 2, 3}));
        ASSERT_EQ(trace.Lines().size(), 1u);
        EXPECT_EQ(trace.Lines()[0], "reflectExplor::setFilter: % entries being kept = 40\n");
        // The kept elements carry the whole error: it equals the unfiltered estimate.
        ratPoly_method all;
        all.SetFilterTolerance(0.0);
        ASSERT_EQ(all.Estimate(F, E, 5, R), 0);
        EXPECT_DOUBLE_EQ(est.Error(), all.Error());
    }
    // Ten elements whose two fits coincide: element 0 alone, no trace.
    {
        TraceCapture trace;
        const ElementSampleLists E =
            MakeSamples(10, f, [](int e, double) { return AComplex(0.1 * (e + 1), 0.0); });
        ratPoly_method est;
        est.SetFilterTolerance(0.1);
        ASSERT_EQ(est.Estimate(F, E, 5, R), 0);
        EXPECT_EQ(est.KeptElements(), (std::vector<int>{0}));
        EXPECT_TRUE(trace.Lines().empty());
        EXPECT_EQ(est.Error(), 0.0);
    }
    // An element whose filter integration fails is measured, once, even when every other
    // element has no difference at all.
    {
        TraceCapture trace;
        DesignedError est;
        est.fn = [](double x, int e) { return e == 3 ? 1.0 / (1e-9 + (x - 0.8) * (x - 0.8)) : 0.0; };
        est.SetSorted({0.5, 1.0, 1.5});
        est.SetFilterTolerance(0.1);
        est.setFilter(10);
        ASSERT_EQ(est.KeptElements().size(), 10u);
        EXPECT_EQ(est.KeptElements()[0], 3);
        ASSERT_EQ(trace.Lines().size(), 1u);
        EXPECT_EQ(trace.Lines()[0], "reflectExplor::setFilter: % entries being kept = 100\n");
    }
}
