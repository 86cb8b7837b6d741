/*
 * Fills a network data point at a frequency from the stored points of its solution, in one of two
 * ways. The rational visitor gathers one quantity at a time from the stored points, in the same
 * order as their ascending frequencies, passes it to a numerical helper and hands the result to
 * the point; its visits for richer kinds of point build on those for simpler ones. It takes the
 * target frequency and matrix size from the point, so both must be right before the visit. The
 * basis visitor has the solution's own interpolation basis evaluate the point, then derives
 * further matrices from that. When a visit returns false, the point may already hold some of the
 * new quantities.
 */
#include "network/NetworkInterpolateVisitors.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "network/KreltInterpolator.h"
#include "network/KreltModalData.h"
#include "network/KreltTerminalSolution.h"
#include "network/NetworkAssert.h"
#include "network/NetworkData.h"
#include "network/NetworkDataSolution.h"
#include "network/NetworkTerminalData.h"

namespace {

// Largest distance from a sample frequency at which the rational tableau returns the sample
// itself. It is absolute, in the unit of the stored frequencies, and does not scale with them.
constexpr double kExactHit = 1e-6;
// Magnitudes at or below this are not used as divisors in the three-point rational formula, where
// zero or equal values would give 0/0.
constexpr double kTiny = 1e-200;

// Counts by walking the same iterators as the gathering loops, so arrays sized by it match those
// loops. Interpolated points are not counted. The walk takes linear time, since map iterators are
// not random access.
int Count(const CNetworkDataSolution* solution)
{
    return static_cast<int>(std::distance(solution->DataPointsBegin(), solution->DataPointsEnd()));
}

// The stored frequencies of a solution in stored (ascending) order.
RealVector StoredFrequencies(const CNetworkDataSolution* solution)
{
    RealVector xa(Count(solution));
    int k = 0;
    for (auto it = solution->DataPointsBegin(); it != solution->DataPointsEnd(); ++it)
        xa[k++] = it->first;
    return xa;
}

// One entry per stored point: what get gives for it (null when the point has none).
template <typename T, typename Get>
std::vector<const T*> Gather(const CNetworkDataSolution* solution, Get get)
{
    // Entry k belongs to element k of StoredFrequencies, which is why a point without the quantity
    // leaves a null rather than being skipped. The pointers are borrowed from the points, so the
    // solution must not drop points while they are in use.
    std::vector<const T*> out;
    out.reserve(static_cast<size_t>(Count(solution)));
    for (auto it = solution->DataPointsBegin(); it != solution->DataPointsEnd(); ++it)
        out.push_back(get(it->second));
    return out;
}

// A null matrix gives false, so callers can test a gathered sample without checking the pointer
// first.
bool IsSquareOf(const ComplexMatrix* m, int n)
{
    return m != nullptr && m->Rows() == n && m->Cols() == n;
}

// The index of the sample frequency nearest x (the first of equal distances).
int Nearest(double x, const RealVector& xa)
{
    // Index 0 is also the answer when xa is empty or x is NaN, because then no distance compares
    // below best.
    int k = 0;
    double best = 1e32;
    for (int i = 0; i < xa.Size(); ++i) {
        const double d = std::fabs(x - xa[i]);
        if (d < best) {
            best = d;
            k = i;
        }
    }
    return k;
}

// Lagrange weights of the three samples centred on index k (clamped to [1, N−2]).
struct ThreePoint {
    int k = 0;
    double L0 = 0.0, L1 = 0.0, L2 = 0.0;
};

// Needs at least three distinct, ordered frequencies. For x = 2.2 and xa = {1, 2, 4, 8} the
// nearest index is 1, so the window is 1, 2, 4 and the weights are -0.12, 1.08 and 0.04. They sum
// to 1, so constant data is reproduced.
ThreePoint QuadraticWeights(double x, const RealVector& xa)
{
    ThreePoint w;
    int k = Nearest(x, xa);
    // Moves the centre inward at either end so that k-1 and k+1 exist. For x = 9 in {1, 2, 4, 8},
    // index 3 becomes 2 and the last three samples extrapolate.
    k = std::max(k, 1);
    k = std::min(k, xa.Size() - 2);
    const double x0 = xa[k - 1], x1 = xa[k], x2 = xa[k + 1];
    w.k = k;
    w.L0 = (x - x1) * (x - x2) / ((x0 - x1) * (x0 - x2));
    w.L1 = (x - x0) * (x - x2) / ((x1 - x0) * (x1 - x2));
    w.L2 = (x - x0) * (x - x1) / ((x2 - x0) * (x2 - x1));
    return w;
}

// Tests only the sizes and the first sample. The interpolators check the three samples they use
// themselves, so a null elsewhere in the list does no harm.
template <typename S>
bool ThreeSamplesPreconditions(const std::vector<const S*>& samples, const RealVector& xa)
{
    return static_cast<int>(samples.size()) == xa.Size() && xa.Size() >= 3 && samples[0] != nullptr;
}

// Gives 0 for an empty matrix. A NaN element is passed over, because std::max keeps its first
// argument when the comparison is false.
double LargestMagnitude(const ComplexMatrix& m)
{
    double largest = 0.0;
    for (int i = 0; i < m.Size(); ++i)
        largest = std::max(largest, ComplexAbs(m.Data()[i]));
    return largest;
}

// Rational interpolation of the gathered matrices into a fresh n×n matrix the caller owns;
// null on failure.
ComplexMatrix* RationalInto(double x, const CNevilleInterpolateVisitor::MatrixSamples& samples, const RealVector& xa,
                            int n)
{
    auto result = std::make_unique<ComplexMatrix>(n, n);
    ComplexMatrix error(n, n);
    if (!CNevilleInterpolateVisitor::InterpolateRational(x, samples, xa, *result, error))
        return nullptr;
    return result.release();
}

}  // namespace

// ---- numerical helpers ----------------------------------------------------------------------

bool CNevilleInterpolateVisitor::InterpolateRational(double x, const MatrixSamples& samples, const RealVector& xa,
                                                     ComplexMatrix& result, ComplexMatrix& error)
{
    // Runs the Bulirsch-Stoer rational tableau separately on each matrix element, through all N
    // samples. A single sample is returned unchanged with zero error. On a false return, result
    // and error may be partly written.
    const int N = static_cast<int>(samples.size());
    if (N == 0 || N != xa.Size() || samples[0] == nullptr)
        return false;
    const int n = samples[0]->Rows();
    if (!IsSquareOf(&result, n) || !IsSquareOf(&error, n))
        return false;
    // Checking every sample here lets the loops below index elements without further tests; one
    // missing or differently sized sample fails the whole interpolation.
    for (const ComplexMatrix* s : samples)
        if (!IsSquareOf(s, n))
            return false;
    // The tableau columns, allocated once and reused for every element.
    std::vector<AComplex> C(static_cast<size_t>(N)), D(static_cast<size_t>(N));
    const double* f = xa.Data();
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            const long e = static_cast<long>(r) * n + c;
            // p follows the sample nearest x; of two equally near, the lower index wins. The
            // tableau starts from that sample.
            int p = 0;
            double best = std::fabs(x - f[0]);
            bool exact = false;
            for (int k = 0; k < N; ++k) {
                const AComplex v = samples[static_cast<size_t>(k)]->Data()[e];
                const double d = std::fabs(x - f[k]);
                // Close to a sample the tableau would divide by a nearly zero frequency
                // difference, so the sample is copied and its error set to zero. The columns are
                // only partly filled at this point, hence the skip after the loop.
                if (d <= kExactHit) {
                    result.Data()[e] = v;
                    error.Data()[e] = AComplex();
                    exact = true;
                    break;
                }
                if (d < best) {
                    best = d;
                    p = k;
                }
                C[static_cast<size_t>(k)] = v;
                // The small offset keeps C and D apart, so that samples that are zero do not lead
                // to 0/0 in the first column.
                D[static_cast<size_t>(k)] = AComplex(v.re + 1e-12, v.im);
            }
            if (exact)
                continue;
            AComplex y = C[static_cast<size_t>(p)];
            AComplex correction;
            for (int m = 1; m < N; ++m) {
                // Column m has N-m entries, each joining samples i to i+m, and overwrites C and D
                // in place. With 1/x sampled as 1 and 0.5 at 1 and 2, x = 1.5 gives w = -0.5, t =
                // -1 and dd = 1/3. C[0] is then -1/3, and y goes from 1 to 0.6667, which is 1/1.5.
                for (int i = 0; i < N - m; ++i) {
                    const AComplex w = C[static_cast<size_t>(i + 1)] - D[static_cast<size_t>(i)];
                    const double h = f[i + m] - x;
                    if (h == 0.0)
                        return false;
                    const AComplex t = ComplexDivideByReal((f[i] - x) * D[static_cast<size_t>(i)], h);
                    AComplex dd = t - C[static_cast<size_t>(i + 1)];
                    // A zero denominator means the rational function has a pole at x, so there is
                    // no finite value to return.
                    if (dd.re == 0.0 && dd.im == 0.0)
                        return false;
                    dd = ComplexDivide(w, dd);
                    D[static_cast<size_t>(i)] = C[static_cast<size_t>(i + 1)] * dd;
                    C[static_cast<size_t>(i)] = t * dd;
                }
                // Chooses the correction that keeps the path centred on x in the shrinking column.
                // p - 1 cannot be negative: N - m is at least 1 here, so p = 0 takes the first
                // branch.
                if (2 * p < N - m) {
                    correction = C[static_cast<size_t>(p)];
                } else {
                    correction = D[static_cast<size_t>(p - 1)];
                    --p;
                }
                y += correction;
            }
            result.Data()[e] = y;
            // The last correction added serves as the error estimate of the element.
            error.Data()[e] = correction;
        }
    }
    return true;
}

// Weighs the three samples around x by their Lagrange weights. The caller sizes result, and
// samples may be longer, in which case their extra elements are ignored.
bool CNevilleInterpolateVisitor::InterpolateQuadratic(double x, ComplexVector& result, const VectorSamples& samples,
                                                      const RealVector& xa)
{
    if (!ThreeSamplesPreconditions(samples, xa))
        return false;
    const ThreePoint w = QuadraticWeights(x, xa);
    const ComplexVector* y[3] = {samples[static_cast<size_t>(w.k - 1)], samples[static_cast<size_t>(w.k)],
                                 samples[static_cast<size_t>(w.k + 1)]};
    for (const ComplexVector* s : y)
        if (s == nullptr || s->Size() < result.Size())
            return false;
    for (int i = 0; i < result.Size(); ++i)
        result[i] = w.L0 * (*y[0])[i] + w.L1 * (*y[1])[i] + w.L2 * (*y[2])[i];
    return true;
}

// Same scheme as for vectors, but the three matrices must match result exactly in rows and
// columns.
bool CNevilleInterpolateVisitor::InterpolateQuadratic(double x, ComplexMatrix& result, const MatrixSamples& samples,
                                                      const RealVector& xa)
{
    if (!ThreeSamplesPreconditions(samples, xa))
        return false;
    const ThreePoint w = QuadraticWeights(x, xa);
    const ComplexMatrix* y[3] = {samples[static_cast<size_t>(w.k - 1)], samples[static_cast<size_t>(w.k)],
                                 samples[static_cast<size_t>(w.k + 1)]};
    for (const ComplexMatrix* s : y)
        if (s == nullptr || s->Rows() != result.Rows() || s->Cols() != result.Cols())
            return false;
    for (int i = 0; i < result.Size(); ++i)
        result.Data()[i] = w.L0 * y[0]->Data()[i] + w.L1 * y[1]->Data()[i] + w.L2 * y[2]->Data()[i];
    return true;
}

// Interpolates each element by a rational function through three neighbouring samples, falling
// back to a polynomial last step where that correction is smaller. It needs three samples even
// when x equals a stored frequency.
bool CNevilleInterpolateVisitor::InterpolateThreePointRational(double x, ComplexVector& result,
                                                               const VectorSamples& samples, const RealVector& xa)
{
    if (!ThreeSamplesPreconditions(samples, xa))
        return false;
    const int N = xa.Size();
    int firstNonNegative = -1;
    int k = 0;
    double best = 1e32;
    for (int i = 0; i < N; ++i) {
        if (firstNonNegative < 0 && xa[i] >= 0.0)
            firstNonNegative = i;
        const double d = std::fabs(x - xa[i]);
        if (d < best) {
            best = d;
            k = i;
            // Only an exactly equal frequency returns the sample itself, which also keeps the
            // differences used as divisors below from being zero.
            if (d == 0.0) {
                const ComplexVector* s = samples[static_cast<size_t>(i)];
                if (s == nullptr || s->Size() < result.Size())
                    return false;
                for (int j = 0; j < result.Size(); ++j)
                    result[j] = (*s)[j];
                return true;
            }
        }
    }
    // When the sweep starts at negative frequencies, moves the window up so that its lowest sample
    // is the first non-negative one. For {-2, -1, 0, 1, 2, 3} and x = 0.4, k goes from 2 to 3 and
    // the window is 0, 1, 2. The upper clamp below can still pull it back.
    if (xa[0] < 0.0 && firstNonNegative >= 0 && k < firstNonNegative + 1)
        k = firstNonNegative + 1;
    k = std::max(k, 1);
    k = std::min(k, N - 2);
    const ComplexVector* y[3] = {samples[static_cast<size_t>(k - 1)], samples[static_cast<size_t>(k)],
                                 samples[static_cast<size_t>(k + 1)]};
    for (const ComplexVector* s : y)
        if (s == nullptr || s->Size() < result.Size())
            return false;
    const double d0 = x - xa[k - 1], d1 = x - xa[k], d2 = x - xa[k + 1];
    if (d0 == 0.0 || d1 == 0.0 || d2 == 0.0)
        return false;
    // Samples 1, 2, 4 at frequencies 1, 2, 4 with x = 2.5 give ratios 3, -1/3 and -1. Then T1 = 4,
    // T2 = 16/7, v = -6 and R = 3/14, so the value is 2.5, as expected for data on a straight
    // line.
    const double r01 = d0 / d1, r12 = d1 / d2, r02 = d0 / d2;
    const AComplex one(1.0);
    for (int i = 0; i < result.Size(); ++i) {
        const AComplex y0 = (*y[0])[i], y1 = (*y[1])[i], y2 = (*y[2])[i];
        AComplex T1 = y1;
        // T1 joins the lower two samples and T2 the upper two. A vanishing upper sample cannot be
        // divided by, so it is taken as the estimate itself.
        if (ComplexAbs(y1) > kTiny) {
            const AComplex u = ComplexDivide(y1 - y0, y1);
            T1 = y1 + ComplexDivide(y1 - y0, r01 * (one - u) - one);
        }
        AComplex T2 = y2;
        if (ComplexAbs(y2) > kTiny) {
            const AComplex u = ComplexDivide(y2 - y1, y2);
            T2 = y2 + ComplexDivide(y2 - y1, r12 * (one - u) - one);
        }
        AComplex value = T2;
        // When T2 equals the middle sample, T2 is already the answer. Constant data ends here:
        // samples of 50 give T1 = T2 = 50.
        if (ComplexAbs(T2 - y1) > kTiny) {
            const AComplex v = ComplexDivide(T2 - T1, T2 - y1);
            const AComplex R = ComplexDivide(T2 - T1, r02 * (one - v) - one);
            // The same step without the rational term, as in Neville's polynomial scheme. The
            // smaller of the two corrections is applied; in the example above 0.214 beats 0.857,
            // so the rational one is.
            const double pd = r02 - 1.0;
            const double Pmag = pd == 0.0 ? HUGE_VAL : ComplexAbs(T2 - T1) / std::fabs(pd);
            // A NaN correction counts as infinitely large, so it loses to the polynomial one.
            const double Rmag = std::isnan(ComplexAbs(R)) ? HUGE_VAL : ComplexAbs(R);
            if (Rmag < Pmag)
                value = T2 + R;
            else if (pd != 0.0)
                value = T2 + ComplexDivideByReal(T2 - T1, pd);
            else
                value = AComplex(HUGE_VAL, HUGE_VAL);
        }
        result[i] = value;
    }
    return true;
}

// ---- rational visitor -------------------------------------------------------------------------

bool CNevilleInterpolateVisitor::VisitNetworkData(CNetworkDataSolution* solution, CNetworkData* point)
{
    if (solution == nullptr || point == nullptr)
        return false;
    // The first stored point decides whether S can be interpolated at all; a null at a later point
    // makes the interpolation fail.
    const MatrixSamples S = Gather<ComplexMatrix>(solution, [](CNetworkData* p) { return p->GetSMatrix(true); });
    if (S.empty() || S[0] == nullptr)
        return false;
    const int n = point->GetMatrixSize();
    auto result = std::make_unique<ComplexMatrix>(n, n);
    ComplexMatrix error(n, n);
    if (!InterpolateRational(point->GetFrequency(), S, StoredFrequencies(solution), *result, error))
        return false;
    // Release with false hands the matrix to the point. Elsewhere in this visitor true goes with
    // objects that stay with the caller.
    point->SetSMatrix(result.release(), false);
    // The weight records the worst element's error estimate, and is 0 when the point lies on a
    // stored frequency.
    point->SetWeight(LargestMagnitude(error));
    return true;
}

// Starts with S as for a plain point, then runs the same tableau over the gamma and port impedance
// matrices. The return value reports on those two; either is passed over when the first stored
// point lacks it.
bool CNevilleInterpolateVisitor::VisitTerminalData(CNetworkDataSolution* solution, CNetworkData* point)
{
    auto* terminal = dynamic_cast<CNetworkTerminalData*>(point);
    if (solution == nullptr || terminal == nullptr)
        return false;
    VisitNetworkData(solution, point);
    const RealVector xa = StoredFrequencies(solution);
    const MatrixSamples gamma = Gather<ComplexMatrix>(solution, [](CNetworkData* p) -> const ComplexMatrix* {
        auto* t = dynamic_cast<CNetworkTerminalData*>(p);
        return t != nullptr ? t->GetGammaMatrix() : nullptr;
    });
    const MatrixSamples impedance = Gather<ComplexMatrix>(solution, [](CNetworkData* p) -> const ComplexMatrix* {
        auto* t = dynamic_cast<CNetworkTerminalData*>(p);
        return t != nullptr ? t->GetPortImpedanceMatrix() : nullptr;
    });
    const int n = point->GetMatrixSize();
    const double x = point->GetFrequency();
    // Both matrices are computed before either is stored, so a failure in one leaves the point's
    // gamma and impedance as they were.
    std::unique_ptr<ComplexMatrix> newGamma, newImpedance;
    if (!gamma.empty() && gamma[0] != nullptr) {
        newGamma.reset(RationalInto(x, gamma, xa, n));
        if (!newGamma)
            return false;
    }
    if (!impedance.empty() && impedance[0] != nullptr) {
        newImpedance.reset(RationalInto(x, impedance, xa, n));
        if (!newImpedance)
            return false;
    }
    if (newGamma)
        terminal->SetGamma(newGamma.release(), false);
    if (newImpedance)
        terminal->SetPortImpedance(newImpedance.release(), false);
    return true;
}

// Modal gamma and impedance are vectors, one element per matrix row, and use three-point formulas.
// So at least three stored points are needed here, while the S tableau manages with fewer.
bool CNevilleInterpolateVisitor::VisitModalData(CNetworkDataSolution* solution, CNetworkData* point)
{
    auto* modal = dynamic_cast<CNetworkModalData*>(point);
    if (solution == nullptr || modal == nullptr)
        return false;
    VisitNetworkData(solution, point);
    const RealVector xa = StoredFrequencies(solution);
    const VectorSamples gamma = Gather<ComplexVector>(solution, [](CNetworkData* p) -> const ComplexVector* {
        auto* m = dynamic_cast<CNetworkModalData*>(p);
        return m != nullptr ? m->GetGamma() : nullptr;
    });
    const VectorSamples impedance = Gather<ComplexVector>(solution, [](CNetworkData* p) -> const ComplexVector* {
        auto* m = dynamic_cast<CNetworkModalData*>(p);
        return m != nullptr ? m->GetPortImpedance() : nullptr;
    });
    const MatrixSamples transform = Gather<ComplexMatrix>(solution, [](CNetworkData* p) -> const ComplexMatrix* {
        auto* m = dynamic_cast<CNetworkModalData*>(p);
        return m != nullptr ? m->GetTransformMatrix() : nullptr;
    });
    const int n = point->GetMatrixSize();
    const double x = point->GetFrequency();

    auto z = std::make_unique<ComplexVector>(n);
    // Port impedance is the one quantity a modal point must get: without it the visit fails before
    // gamma and the transform are tried.
    if (!InterpolateThreePointRational(x, *z, impedance, xa))
        return false;
    modal->SetPortImpedance(z.release(), false);

    // Gamma is optional but all or nothing. If one stored point lacks it, it is skipped without
    // failing the visit.
    bool everyGamma = !gamma.empty();
    for (const ComplexVector* g : gamma)
        everyGamma = everyGamma && g != nullptr;
    if (everyGamma) {
        auto g = std::make_unique<ComplexVector>(n);
        if (!InterpolateQuadratic(x, *g, gamma, xa))
            return false;
        modal->SetGamma(g.release(), false);
    }

    // The transform is best effort: it is tried when some point has one and set only if the first
    // point and the three points around x have it in matching size.
    bool anyTransform = false;
    for (const ComplexMatrix* t : transform)
        anyTransform = anyTransform || t != nullptr;
    if (anyTransform) {
        ComplexMatrix t(n, n);
        if (InterpolateQuadratic(x, t, transform, xa))
            modal->SetTransformMatrix(t);
    }
    return true;
}

// Completes the modal part first, then adds the three characteristic impedances by quadratic
// interpolation and the terminal P and T matrices by the rational tableau. A quantity missing at
// the first stored point is skipped.
bool CNevilleInterpolateVisitor::VisitKreltModalData(CNetworkDataSolution* solution, CNetworkData* point)
{
    auto* krelt = dynamic_cast<CKreltModalData*>(point);
    if (krelt == nullptr || !VisitModalData(solution, point))
        return false;
    const RealVector xa = StoredFrequencies(solution);
    const int n = point->GetMatrixSize();
    const double x = point->GetFrequency();
    const int kinds[3] = {CKreltModalData::kZpi, CKreltModalData::kZvi, CKreltModalData::kZpv};
    for (int kind : kinds) {
        const VectorSamples v = Gather<ComplexVector>(solution, [kind](CNetworkData* p) -> const ComplexVector* {
            auto* m = dynamic_cast<CNetworkModalData*>(p);
            return m != nullptr ? m->GetCharImpedance(kind) : nullptr;
        });
        if (v.empty() || v[0] == nullptr)
            continue;
        ComplexVector r(n);
        if (!InterpolateQuadratic(x, r, v, xa))
            return false;
        // r is a local that ends with this pass, so it is handed over with true and not released
        // to the point.
        switch (kind) {
        case CKreltModalData::kZpi: krelt->SetZpi(&r, true); break;
        case CKreltModalData::kZvi: krelt->SetZvi(&r, true); break;
        default: krelt->SetZpv(&r, true); break;
        }
    }
    // Pass 0 handles P and pass 1 handles T. If T fails, P has already been set on the point.
    for (int which = 0; which < 2; ++which) {
        const MatrixSamples m = Gather<ComplexMatrix>(solution, [which](CNetworkData* p) -> const ComplexMatrix* {
            auto* k = dynamic_cast<CKreltModalData*>(p);
            if (k == nullptr)
                return nullptr;
            return which == 0 ? k->GetTerminalPMatrix() : k->GetTerminalTMatrix();
        });
        if (m.empty() || m[0] == nullptr)
            continue;
        std::unique_ptr<ComplexMatrix> r(RationalInto(x, m, xa, n));
        if (!r)
            return false;
        if (which == 0)
            krelt->SetTerminalPMatrix(r.get(), true);
        else
            krelt->SetTerminalTMatrix(r.get(), true);
    }
    return true;
}

// ---- basis visitor ----------------------------------------------------------------------------

bool CKreltInterpolateVisitor::VisitNetworkData(CNetworkDataSolution* solution, CNetworkData* point)
{
    // The class of the solution, not of the point, picks the route. Any solution that is not modal
    // goes to the terminal visit, which fails its basis check if the class does not fit.
    if (dynamic_cast<CKreltModalSolution*>(solution) != nullptr)
        return VisitKreltModalData(solution, point);
    return VisitKreltTerminalData(solution, point);
}

// Needs a solution that already has its interpolation basis; the check fails both for a wrong
// class and for a missing basis.
bool CKreltInterpolateVisitor::VisitKreltModalData(CNetworkDataSolution* solution, CNetworkData* point)
{
    auto* krelt = dynamic_cast<CKreltModalSolution*>(solution);
    CKreltInterpolator* basis = krelt != nullptr ? krelt->GetInterpolationBasis() : nullptr;
    if (!NETWORK_CHECK(basis != nullptr, "interp != 0"))
        return false;
    auto* modal = dynamic_cast<CNetworkModalData*>(point);
    if (modal == nullptr)
        return false;
    // The first stored point serves as the model: Y and Z are requested for the new point only if
    // that one already holds them.
    bool firstHasY = false, firstHasZ = false;
    if (solution->DataPointsBegin() != solution->DataPointsEnd()) {
        CNetworkData* first = solution->DataPointsBegin()->second;
        firstHasY = first->GetYMatrix(false) != nullptr;
        firstHasZ = first->GetZMatrix(false) != nullptr;
    }
    if (!basis->Evaluate(point))
        return false;
    // Requested only after Evaluate has filled the point, and only if it has a port impedance.
    if (firstHasY && modal->GetPortImpedance() != nullptr)
        point->GetYMatrix(true);
    if (firstHasZ && modal->GetPortImpedance() != nullptr)
        point->GetZMatrix(true);
    return true;
}

// Evaluates the basis first, since the port impedance, Y and Z steps below all work from what the
// point holds afterwards.
bool CKreltInterpolateVisitor::VisitKreltTerminalData(CNetworkDataSolution* solution, CNetworkData* point)
{
    auto* terminal = dynamic_cast<CKreltTerminalSolution*>(solution);
    CKreltInterpolator* basis = terminal != nullptr ? terminal->GetInterpolationBasis() : nullptr;
    if (!NETWORK_CHECK(basis != nullptr, "interp != 0"))
        return false;
    auto* data = dynamic_cast<CKreltTerminalData*>(point);
    if (data == nullptr || !basis->Evaluate(point))
        return false;
    const int n = terminal->GetMatrixSize();
    ComplexMatrix* T = data->GetTMatrix();
    ComplexMatrix* P = data->GetPMatrix();
    // Both matrices must be present and match the solution's size; otherwise the port impedance
    // step is left out and the visit still succeeds.
    if (T != nullptr && P != nullptr && T->Rows() == n && T->Cols() == n && P->Rows() == n && P->Cols() == n) {
        ComplexMatrix work;
        data->ComputePortImpedanceMatrix(*T, *P, nullptr, work);
    }
    // Y and Z are both computed from S with the solution's reference impedance, so all three
    // matrices share one reference.
    if (data->GetSMatrix(false) != nullptr) {
        data->ComputeYFromS(terminal->GetReferenceImpedance());
        data->ComputeZFromS(terminal->GetReferenceImpedance());
    }
    return true;
}

// ---- factory ----------------------------------------------------------------------------------

CInterpolateVisitor* MakeNetworkInterpolateVisitor(int kind)
{
    // Each call makes a new visitor that the caller must delete; an unknown kind gives null.
    switch (kind) {
    case CInterpolateVisitor::kRationalKind: return new CNevilleInterpolateVisitor();
    case CInterpolateVisitor::kBasisKind: return new CKreltInterpolateVisitor();
    default: return nullptr;
    }
}

namespace {

// Exists for its initializer: the comma expression registers the factory during static
// initialization and yields true. The order between source files is unspecified, so static
// initializers elsewhere cannot count on the factory being set.
const bool g_visitorsInstalled =
    (CNetworkDataSolution::SetInterpolateVisitorFactory(MakeNetworkInterpolateVisitor), true);

}  // namespace
