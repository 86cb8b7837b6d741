/*
 * Estimates how far two rational fits of the same sampled data, one on m samples and one on b, lie
 * apart between the sample frequencies. Fit builds both fits for each matrix element, then
 * setFilter uses a coarse Simpson integration to pick the elements worth measuring. Estimate
 * integrates the difference of those elements accurately over each interval between sorted
 * frequencies, and derives an error figure and a suggested next frequency. The integrators see the
 * fits just through ErrorAt, so the fits and the element count must be in place before they run.
 */
#include "network/FitError.h"

#include <algorithm>
#include <cmath>

#include "platform/host/core/Assert.h"
#include "network/RationalTrace.h"

namespace {

// Elements up to this count are always measured.
constexpr int kUnfilteredElements = 9;
// Simpson integration of the filter: relative accuracy and most stages.
constexpr double kFilterEps = 0.1;
// Four stages use at most 9 points per interval (2, then 1, 2 and 4 new ones), which keeps the
// filter cheap.
constexpr int kFilterStages = 4;
// Romberg integration of the estimate: stages, points extrapolated, relative accuracy.
constexpr int kRombergStages = 14;
constexpr int kRombergPoints = 5;
constexpr double kRombergEps = 0.001;

}  // namespace

// Neville's interpolation: evaluates at x the polynomial through n points. The caller supplies c
// and d as work space for n values each. On success dy holds the last correction added, which
// serves as the error estimate; for n = 1 it stays 0.
bool neville_polint(const double* xa, const double* ya, int n, double* c, double* d, double x, double& y,
                    double& dy)
{
    y = 0.0;
    dy = 0.0;
    if (!BRV_ASSERT_TEXT("AdaptiveInterp", xa != nullptr && ya != nullptr && c != nullptr && d != nullptr,
                         "xa != 0 && ya != 0 && c != 0 && d != 0"))
        return false;
    if (n <= 0)
        return false;
    int ns = 0;
    double dif = std::fabs(x - xa[0]);
    for (int i = 0; i < n; ++i) {
        const double dift = std::fabs(x - xa[i]);
        if (dift < dif) {
            ns = i;
            dif = dift;
        }
        c[i] = ya[i];
        d[i] = ya[i];
    }
    // Starts from the sample nearest to x. The index is then lowered to point into the shrinking
    // correction table, and may become -1, which the ns + 1 below allows for.
    y = ya[ns--];
    for (int m = 1; m < n; ++m) {
        for (int i = 0; i < n - m; ++i) {
            const double ho = xa[i] - x;
            const double hp = xa[i + m] - x;
            const double w = c[i + 1] - d[i];
            double den = ho - hp;
            // Two equal abscissas would divide by zero. y then holds an incomplete sum, so callers
            // must heed the false result.
            if (den == 0.0)
                return false;
            den = w / den;
            d[i] = hp * den;
            c[i] = ho * den;
        }
        // Takes the correction that keeps the path through the table centred on x. When the last
        // of 5 points is nearest, ns is 3 and 2 * 4 < 4 fails, so the path follows d.
        if (2 * (ns + 1) < n - m) {
            dy = c[ns + 1];
        } else {
            dy = d[ns];
            --ns;
        }
        y += dy;
    }
    return true;
}

// ---- reflectExplor ----------------------------------------------------------

IntegrationResult reflectExplor::IntegrateSimpson(int element, double a, double b, double eps,
                                                  int mostStages) const
{
    // Stage n takes 2^(n-2) new points: more than 30 stages would not finish anyway.
    mostStages = std::min(mostStages, 30);
    const double width = b - a;
    // The huge start values prevent early acceptance: stage 1 gives s near 3.3e29, stage 2 the
    // first real Simpson value, so with a tolerance of 0.1 stage 3 is the earliest that can pass.
    double tPrev = -1e30;  // T0
    double sPrev = -1e30;  // S0
    double t = 0.0;
    double s = 0.0;
    for (int n = 1; n <= mostStages; ++n) {
        if (n == 1) {
            t = width * (ErrorAt(a, element) + ErrorAt(b, element)) / 2.0;
        } else {
            // The new points are the midpoints of the k current intervals, so averaging their sum
            // with the old t gives the trapezoid rule at half the spacing without evaluating
            // earlier points again.
            const long k = 1L << (n - 2);
            const double step = width / static_cast<double>(k);
            double sum = 0.0;
            for (long i = 0; i < k; ++i)
                sum += ErrorAt(a + (static_cast<double>(i) + 0.5) * step, element);
            t = (t + step * sum) / 2.0;
        }
        s = (4.0 * t - tPrev) / 3.0;
        // Below 0.001 the test becomes absolute, so integrals close to zero can converge. A NaN
        // fails the comparison and ends as a failed result.
        if (std::fabs(s - sPrev) < eps * std::fmax(std::fabs(sPrev), 0.001))
            return {s, false};
        tPrev = t;
        sPrev = s;
    }
    return {s, true};
}

// Romberg integration on the midpoint rule, which never evaluates the interval ends. Each stage
// triples the points, so the old midpoints remain usable: stage 2 adds 1/6 and 5/6 of the width to
// the existing 1/2. The first convergence test comes at stage 5, after 81 evaluations; all 14
// stages would take 1,594,323.
IntegrationResult reflectExplor::IntegrateRomberg(int element, double a, double b) const
{
    double h[kRombergStages + 1];
    double sums[kRombergStages];
    double c[kRombergPoints];
    double d[kRombergPoints];
    const double width = b - a;
    double mid = 0.0;  // the running midpoint sum
    double ss = 0.0;
    double dss = 0.0;
    h[0] = 1.0;
    long k = 1;  // 3^(n-2) from stage 2 on
    for (int j = 0; j < kRombergStages; ++j) {
        const int n = j + 1;
        if (n == 1) {
            mid = width * ErrorAt(0.5 * (a + b), element);
        } else {
            const double delta = width / (3.0 * static_cast<double>(k));
            double sum = 0.0;
            for (long i = 0; i < k; ++i) {
                const double x = a + 0.5 * delta + 3.0 * delta * static_cast<double>(i);
                sum += ErrorAt(x, element);
                sum += ErrorAt(x + 2.0 * delta, element);
            }
            mid = (mid + width / static_cast<double>(k) * sum) / 3.0;
            k *= 3;
        }
        // A value that is no longer finite will not converge: stop at once.
        if (!std::isfinite(mid))
            return {0.0, true};
        sums[j] = mid;
        if (n >= kRombergPoints) {
            const int first = j + 1 - kRombergPoints;
            // Extrapolates the last five sums to step size zero.
            if (!neville_polint(&h[first], &sums[first], kRombergPoints, c, d, 0.0, ss, dss))
                return {0.0, true};
            if (std::fabs(dss) < kRombergEps * std::fmax(std::fabs(ss), 0.001))
                return {ss, false};
        }
        // The midpoint rule's error runs in even powers of the step, so h stands for the squared
        // step: a third of the step is a ninth of h.
        h[j + 1] = h[j] / 9.0;
    }
    return {ss, true};
}

// Chooses the elements to measure by their largest integral over one interval, relative to the
// largest of all elements. With up to nine elements kept_ stays empty, which Estimate takes to
// mean all of them.
void reflectExplor::setFilter(int count)
{
    if (count <= kUnfilteredElements)
        return;
    kept_.clear();
    std::vector<double> largest(static_cast<size_t>(count), 0.0);
    std::vector<char> isKept(static_cast<size_t>(count), 0);
    for (int e = 0; e < count; ++e) {
        double M = 0.0;
        for (size_t i = 0; i + 1 < sorted_.size(); ++i) {
            const IntegrationResult r = IntegrateSimpson(e, sorted_[i], sorted_[i + 1], kFilterEps, kFilterStages);
            if (r.failed) {
                // Not known to be small: the element is measured.
                M = 0.0;
                kept_.push_back(e);
                isKept[static_cast<size_t>(e)] = 1;
                break;
            }
            M = std::fmax(M, r.value);
        }
        largest[static_cast<size_t>(e)] = M;
    }
    double Mx = 0.0;
    for (double M : largest)
        Mx = std::fmax(Mx, M);

    if (Mx != 0.0 || !kept_.empty()) {
        for (int e = 0; e < count; ++e) {
            if (isKept[static_cast<size_t>(e)])
                continue;  // each element is kept once
            // If filterTolerance_ were 0.1 and Mx 2.0, elements below 0.2 would be dropped. When
            // Mx is 0 but some integration failed, there is no usable yardstick and everything is
            // kept.
            const bool keep = Mx == 0.0 || !(largest[static_cast<size_t>(e)] / Mx < filterTolerance_);
            if (keep) {
                kept_.push_back(e);
                isKept[static_cast<size_t>(e)] = 1;
            }
        }
        RationalTrace("reflectExplor::setFilter", 0, "%% entries being kept = %g\n",
                      100.0 * static_cast<double>(kept_.size()) / static_cast<double>(count));
    } else {
        // No difference was found anywhere, so element 0 alone stands for the rest; an empty list
        // would make Estimate measure them all.
        kept_.assign(1, 0);
    }
}

// ---- ratPoly_method ---------------------------------------------------------

double ratPoly_method::ErrorAt(double x, int element) const
{
    if (element < 0 || element >= elements_)
        return 0.0;
    const size_t e = static_cast<size_t>(element);
    return ComplexAbs(a_[e].EvaluateAt(x) - b_[e].EvaluateAt(x));
}

double ratPoly_method::MagnitudeAt(double x, int element) const
{
    if (element < 0 || element >= elements_)
        return 0.0;
    return ComplexAbs(a_[static_cast<size_t>(element)].EvaluateAt(x));
}

int ratPoly_method::Fit(int m, SampleIndexList P, const RealVector& F, const ElementSampleLists& E, int b,
                        SampleIndexList R)
{
    // Earlier results are dropped before the arguments are checked. With elements_ at 0, ErrorAt
    // and MagnitudeAt answer 0 after a failed Fit.
    elements_ = 0;
    a_.clear();
    b_.clear();
    kept_.clear();
    sorted_.clear();
    m_ = 0;
    if (m < 0 || b < 0 || m < b)
        return 4;
    if (m > F.Size())
        return 4;
    if (!P.empty() && P.size() < static_cast<size_t>(m))
        return 4;
    if (R.size() < static_cast<size_t>(b))
        return 4;
    m_ = m;
    for (int k = 0; k < m; ++k) {
        // An empty P selects the first m frequencies; a longer P than needed is used up to its
        // first m entries.
        const int idx = P.empty() ? k : P[static_cast<size_t>(k)];
        if (idx < 0 || idx >= F.Size())
            return 4;
        sorted_.push_back(F[idx]);
    }
    // Just this copy is sorted, to give the integration intervals; the fits below take the samples
    // in the order of the selection.
    std::sort(sorted_.begin(), sorted_.end());

    const int count = static_cast<int>(E.size());
    if (count <= 0)
        return 4;
    a_.resize(static_cast<size_t>(count), ContinuedFraction(m));
    b_.resize(static_cast<size_t>(count), ContinuedFraction(b));

    const std::span<const double> freqs(F.Data(), static_cast<size_t>(F.Size()));
    const std::span<const int> selected = P.empty() ? std::span<const int>() : P.first(static_cast<size_t>(m));
    const std::span<const int> reduced = R.first(static_cast<size_t>(b));
    std::vector<AComplex> scaled;
    for (int e = 0; e < count; ++e) {
        // The samples are scaled into a copy: the caller's values stay untouched.
        const ComplexVector& samples = E[static_cast<size_t>(e)];
        scaled.resize(static_cast<size_t>(samples.Size()));
        for (int i = 0; i < samples.Size(); ++i) {
            AComplex v = samples[i];
            // Both fits use the same scaling, so errors and magnitudes come out in units of
            // valueScale_.
            v /= valueScale_;
            scaled[static_cast<size_t>(i)] = v;
        }
        const int codeA = a_[static_cast<size_t>(e)].Fit(m, freqs, scaled, selected);
        if (codeA != 0)
            return codeA;
        // An empty reduced list means no samples here, not "the first b".
        const int codeB = b == 0 ? b_[static_cast<size_t>(e)].Fit(0, freqs, scaled)
                                 : b_[static_cast<size_t>(e)].Fit(b, freqs, scaled, reduced);
        if (codeB != 0)
            return codeB;
    }
    // Must precede setFilter: ErrorAt answers 0 for indexes not below elements_, so the filter
    // would otherwise find no differences at all.
    elements_ = count;
    setFilter(count);
    return 0;
}

int ratPoly_method::Estimate(int m, SampleIndexList P, const RealVector& F, const ElementSampleLists& E, int b,
                             SampleIndexList R)
{
    error_ = 0.0;
    largestInterval_ = 0.0;
    suggested_ = 0.0;
    const int code = Fit(m, P, F, E, b, R);
    if (code != 0)
        return code;

    std::vector<int> measured = kept_;
    if (measured.empty()) {
        for (int e = 0; e < elements_; ++e)
            measured.push_back(e);
    }
    const size_t intervals = sorted_.size() > 1 ? sorted_.size() - 1 : 0;
    std::vector<double> W(intervals, 0.0);
    for (int e : measured) {
        for (size_t i = 0; i < intervals; ++i) {
            const IntegrationResult r = IntegrateRomberg(e, sorted_[i], sorted_[i + 1]);
            // An integral that did not converge ends the estimate with code 5, the three results
            // still at 0.
            if (r.failed)
                return 5;
            W[i] = std::fmax(W[i], r.value);
        }
    }
    size_t worst = 0;
    for (size_t i = 1; i < intervals; ++i) {
        if (W[i] > W[worst])
            worst = i;
    }
    if (intervals > 0) {
        // Bisects the interval with the largest integral, the first one on a tie. With intervals 1
        // to 2 and 2 to 6 and integrals 0.3 and 0.8, it suggests 4.
        suggested_ = 0.5 * (sorted_[worst] + sorted_[worst + 1]);
        largestInterval_ = W[worst];
    }
    for (size_t i = 0; i < intervals; ++i) {
        const double width = sorted_[i + 1] - sorted_[i];
        // Dividing by the width gives the mean error of an interval. In the same example these are
        // 0.3 and 0.2, so error_ is 0.3 and comes from a different interval than the suggestion.
        if (width > 0.0)  // a repeated frequency spans no interval
            error_ = std::fmax(error_, W[i] / width);
    }
    return 0;
}
