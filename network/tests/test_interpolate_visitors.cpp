// The interpolation visitors: the rational tableau and the three-point formulas against closed
// forms, the rational visitor on network, modal and field-solver points, and the factory the
// solutions make their visitors through.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "krelt_fixtures.h"
#include "network/KreltInterpolator.h"
#include "network/KreltModalData.h"
#include "network/NetworkInterpolateVisitors.h"
#include "network_test_util.h"

using nettest::MaxDiff;
using nettest::ModalTestSolution;
using nettest::ModuleVisitors;

namespace {

// The formulas are static and are called through this short name; tests that need a visitor object
// create one under the full class name.
typedef CNevilleInterpolateVisitor V;

// Element (r, c) of a 2×2 matrix of degree-(1, 1) rational functions of x.
AComplex Bilinear(double x, int r, int c)
{
    // The numerator and denominator are linear in x with a fixed constant term below, which leaves
    // three free coefficients: three samples determine the function. Element (0, 0) is (0.3 +
    // 0.5x) / (1 + 0.2x), about 0.667 at x = 1. Its pole is at x = -5, and no element has one at a
    // positive x, where the tests sample.
    const AComplex a(0.3 + 0.1 * r, -0.2 * c), b(0.5, 0.1 * (r + c)), d(0.2 + 0.1 * c, 0.05 * r);
    return (a + x * b) / (AComplex(1.0) + x * d);
}

ComplexMatrix BilinearMatrix(double x)
{
    ComplexMatrix m(2, 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            m(r, c) = Bilinear(x, r, c);
    return m;
}

// Samples of BilinearMatrix at the frequencies (the storage and a pointer list into it).
struct MatrixTable {
    explicit MatrixTable(const std::vector<double>& f) : xa(static_cast<int>(f.size()))
    {
        for (size_t k = 0; k < f.size(); ++k) {
            xa[static_cast<int>(k)] = f[k];
            store.push_back(std::make_unique<ComplexMatrix>(BilinearMatrix(f[k])));
        }
        for (auto& m : store)
            samples.push_back(m.get());
    }
    RealVector xa;
    std::vector<std::unique_ptr<ComplexMatrix>> store;
    V::MatrixSamples samples;
};

ComplexVector Vec(std::initializer_list<AComplex> values)
{
    ComplexVector v(static_cast<int>(values.size()));
    int i = 0;
    for (const AComplex& a : values)
        v[i++] = a;
    return v;
}

}  // namespace

TEST(RationalTableau, ReproducesLowOrderRationalDataBetweenAndOutsideSamples)
{
    // The spacing is uneven on purpose, so a method that relied on a fixed step would miss the
    // closed form.
    const MatrixTable t({1.0, 1.7, 2.5, 3.1, 4.0});
    struct Case {
        double x;
        const char* what;
    } cases[] = {{1.35, "between the first two"}, {2.9, "middle"}, {3.999, "near the last"},
                 {0.4, "below the range"},       {5.2, "above the range"}};
    for (const Case& c : cases) {
        ComplexMatrix result(2, 2), error(2, 2);
        ASSERT_TRUE(V::InterpolateRational(c.x, t.samples, t.xa, result, error)) << c.what;
        EXPECT_LT(MaxDiff(result, BilinearMatrix(c.x)), 1e-11) << c.what;
        // The samples determine the function exactly, so the last correction of the tableau, and
        // with it the error, shrinks to rounding noise even outside the range.
        EXPECT_LT(MaxDiff(error, ComplexMatrix(2, 2)), 1e-9) << c.what;
    }
}

TEST(RationalTableau, ExactHitWithinToleranceGivesTheStoredValuesAndNoError)
{
    const MatrixTable t({1.0, 2.0, 3.0});
    // The error starts at 7 so that the zero expected below must have been written by the call.
    ComplexMatrix result(2, 2), error(2, 2, AComplex(7.0));
    // An offset of 5e-7 still counts as a hit and 2e-6 does not, so the limit lies between them. A
    // hit returns the sample bit for bit, hence the comparison with 0.0.
    ASSERT_TRUE(V::InterpolateRational(2.0 + 5e-7, t.samples, t.xa, result, error));
    EXPECT_EQ(MaxDiff(result, *t.store[1]), 0.0);
    EXPECT_EQ(MaxDiff(error, ComplexMatrix(2, 2)), 0.0);
    // Just outside the tolerance the tableau runs (and still lands near the sample).
    ASSERT_TRUE(V::InterpolateRational(2.0 + 2e-6, t.samples, t.xa, result, error));
    EXPECT_NE(MaxDiff(result, *t.store[1]), 0.0);
    EXPECT_LT(MaxDiff(result, BilinearMatrix(2.0 + 2e-6)), 1e-12);
}

TEST(RationalTableau, RefusesMissingOrRaggedSamplesAndMisfitResults)
{
    MatrixTable t({1.0, 2.0, 3.0});
    ComplexMatrix result(2, 2), error(2, 2);
    ComplexMatrix wide(2, 3), small(1, 1);
    {
        // The pointer list is copied so that the table stays whole for the checks that follow. The
        // bad entry is the second one, which shows that looking at the first sample alone would
        // not do.
        V::MatrixSamples s = t.samples;
        s[1] = &wide;
        EXPECT_FALSE(V::InterpolateRational(1.5, s, t.xa, result, error));
        s[1] = nullptr;
        EXPECT_FALSE(V::InterpolateRational(1.5, s, t.xa, result, error));
    }
    // The result is not resized to fit the samples: the caller has to supply the right size. The
    // two calls after this one pass no samples at all, and two frequencies for three samples.
    EXPECT_FALSE(V::InterpolateRational(1.5, t.samples, t.xa, small, error));
    EXPECT_FALSE(V::InterpolateRational(1.5, V::MatrixSamples(), RealVector(), result, error));
    RealVector twoFrequencies(2);
    EXPECT_FALSE(V::InterpolateRational(1.5, t.samples, twoFrequencies, result, error));
    // A single sample is the answer everywhere, with no error estimate.
    const MatrixTable one({2.0});
    // With one sample there is no neighbour to form a correction from, so even x = 9, far from the
    // sample at 2, gets its value.
    ASSERT_TRUE(V::InterpolateRational(9.0, one.samples, one.xa, result, error));
    EXPECT_EQ(MaxDiff(result, *one.store[0]), 0.0);
    EXPECT_EQ(MaxDiff(error, ComplexMatrix(2, 2)), 0.0);
}

TEST(RationalTableau, ConstantDataStaysConstant)
{
    // Equal samples: the offset of the second tableau column keeps the denominators apart.
    ComplexMatrix same(1, 1, AComplex(0.25, 0.0));
    // The target 1.5 hits no stored abscissa, so the tableau really runs, on differences that are
    // all zero. The offset may leave a trace in the result, hence 1e-9 and not equality.
    RealVector xa(3);
    xa[0] = 1.0, xa[1] = 2.0, xa[2] = 3.0;
    ComplexMatrix result(1, 1), error(1, 1);
    ASSERT_TRUE(V::InterpolateRational(1.5, {&same, &same, &same}, xa, result, error));
    EXPECT_NEAR(result(0, 0).re, 0.25, 1e-9);
    EXPECT_NEAR(result(0, 0).im, 0.0, 1e-9);
}

TEST(ThreePointFormulas, QuadraticIsExactForQuadraticsAndExtrapolates)
{
    auto q = [](double x, int i) { return AComplex(1.0 + i - 0.5 * x + 0.25 * x * x, 0.1 * i * x); };
    RealVector xa(5);
    std::vector<ComplexVector> store;
    for (int k = 0; k < 5; ++k) {
        // The abscissae are 0, 0.5, 2, 4.5 and 8. Any three samples fix a quadratic, so this test
        // holds whichever three are picked; the choice is tested separately below. The targets -1
        // and 10.5 lie outside, and 8 is a stored point.
        xa[k] = 0.5 * k * k;
        store.push_back(Vec({q(xa[k], 0), q(xa[k], 1)}));
    }
    V::VectorSamples s;
    for (auto& v : store)
        s.push_back(&v);
    for (double x : {-1.0, 0.2, 1.3, 4.4, 8.0, 10.5}) {
        ComplexVector r(2);
        ASSERT_TRUE(V::InterpolateQuadratic(x, r, s, xa)) << x;
        for (int i = 0; i < 2; ++i)
            EXPECT_LT(ComplexAbs(r[i] - q(x, i)), 1e-12) << x;
    }
    // The matrix form uses the same weights.
    ComplexMatrix a(1, 2), b(1, 2), c(1, 2), m(1, 2);
    // The list holds pointers to const, as the interface asks, while the matrices themselves are
    // not const, which makes the const_cast in the loop legal.
    const ComplexMatrix* ms[3] = {&a, &b, &c};
    RealVector x3(3);
    for (int k = 0; k < 3; ++k) {
        x3[k] = k;
        (*const_cast<ComplexMatrix*>(ms[k]))(0, 1) = q(k, 1);
    }
    ASSERT_TRUE(V::InterpolateQuadratic(1.7, m, V::MatrixSamples(ms, ms + 3), x3));
    EXPECT_LT(ComplexAbs(m(0, 1) - q(1.7, 1)), 1e-12);
    // Preconditions: three samples, a first sample, samples as wide as the result.
    ComplexVector r(2), shortOne(1);
    EXPECT_FALSE(V::InterpolateQuadratic(1.0, r, V::VectorSamples(s.begin(), s.begin() + 2), RealVector(2)));
    V::VectorSamples holes = s;
    holes[0] = nullptr;
    EXPECT_FALSE(V::InterpolateQuadratic(1.0, r, holes, xa));
    holes = s;
    // The target 0.6 lies just above abscissa 0.5, so the short vector is its nearest sample. Both
    // three-point formulas must refuse it instead of reading past its end.
    holes[1] = &shortOne;
    EXPECT_FALSE(V::InterpolateQuadratic(0.6, r, holes, xa));
    EXPECT_FALSE(V::InterpolateThreePointRational(0.6, r, holes, xa));
}

TEST(ThreePointFormulas, SampleChoiceAroundNegativeFrequencies)
{
    // Stored at −1, 0.5, 2 and 3.5, a target of 0.6: Lagrange uses −1, 0.5, 2, the rational
    // formula 0.5, 2, 3.5. Each is compared with the same formula over just those three.
    const double f[4] = {-1.0, 0.5, 2.0, 3.5};
    std::vector<ComplexVector> store;
    // The extra 40 lifts the sample at 3.5 off the line that the others follow, and the shift
    // below does the same for the one at -1. A formula that took in the wrong end sample would
    // therefore give a clearly different value.
    for (int k = 0; k < 4; ++k)
        store.push_back(Vec({AComplex(50.0 + 3.0 * f[k] + (k == 3 ? 40.0 : 0.0), 1.0 + f[k] * f[k])}));
    store[0][0] += AComplex(0.0, 25.0);  // the −1 sample is off any smooth curve
    V::VectorSamples all = {&store[0], &store[1], &store[2], &store[3]};
    RealVector xa(4);
    for (int k = 0; k < 4; ++k)
        xa[k] = f[k];
    // Cuts three neighbouring samples and their frequencies out of the full table: from = 0 gives
    // -1, 0.5, 2 and from = 1 gives 0.5, 2, 3.5. With just three samples there is no choice left
    // to the formula.
    auto three = [&](int from, V::VectorSamples& s, RealVector& x) {
        s.assign(all.begin() + from, all.begin() + from + 3);
        x = RealVector(3);
        for (int k = 0; k < 3; ++k)
            x[k] = f[from + k];
    };
    ComplexVector lagrange(1), lagrange3(1), rational(1), rational3(1);
    V::VectorSamples s;
    RealVector x;
    ASSERT_TRUE(V::InterpolateQuadratic(0.6, lagrange, all, xa));
    three(0, s, x);
    ASSERT_TRUE(V::InterpolateQuadratic(0.6, lagrange3, s, x));
    // The comparison is exact because the same arithmetic on the same three samples has to give
    // the same bits.
    EXPECT_EQ(lagrange[0], lagrange3[0]);
    ASSERT_TRUE(V::InterpolateThreePointRational(0.6, rational, all, xa));
    three(1, s, x);
    ASSERT_TRUE(V::InterpolateThreePointRational(0.6, rational3, s, x));
    EXPECT_EQ(rational[0], rational3[0]);
    EXPECT_NE(rational[0], lagrange[0]);
    // A stored frequency gives the stored value.
    ASSERT_TRUE(V::InterpolateThreePointRational(2.0, rational, all, xa));
    EXPECT_EQ(rational[0], store[2][0]);
}

TEST(ThreePointFormulas, RationalFormulaOnConstantsZerosAndSmoothData)
{
    RealVector xa(3);
    xa[0] = 1.0, xa[1] = 2.0, xa[2] = 3.0;
    // The first two cases allow no error at all. In the last one the samples of 1e-201 are so
    // small that dividing by them could overflow, so the result only has to be finite and within
    // 1e-200 of zero.
    struct Case {
        AComplex y0, y1, y2;
        double x;
        AComplex expected;
        double tolerance;
    } cases[] = {
        // Constants stay constant (the last level is skipped: T2 equals y1).
        {AComplex(50, 2), AComplex(50, 2), AComplex(50, 2), 2.6, AComplex(50, 2), 0.0},
        // Zeros: every correction that would divide by a sample is switched off.
        {AComplex(), AComplex(), AComplex(), 4.5, AComplex(), 0.0},
        {AComplex(1e-201), AComplex(1e-201), AComplex(), 2.5, AComplex(), 1e-200},
    };
    for (const Case& c : cases) {
        ComplexVector a = Vec({c.y0}), b = Vec({c.y1}), d = Vec({c.y2}), r(1);
        ASSERT_TRUE(V::InterpolateThreePointRational(c.x, r, {&a, &b, &d}, xa));
        EXPECT_TRUE(std::isfinite(r[0].re) && std::isfinite(r[0].im));
        EXPECT_LE(ComplexAbs(r[0] - c.expected), c.tolerance);
    }
    // A slowly varying impedance is followed closely between samples.
    auto z = [](double x) { return AComplex(50.0 + 0.4 * x, 0.2 * std::sqrt(x)); };
    ComplexVector a = Vec({z(1.0)}), b = Vec({z(2.0)}), d = Vec({z(3.0)}), r(1);
    ASSERT_TRUE(V::InterpolateThreePointRational(2.4, r, {&a, &b, &d}, xa));
    // The square root is no rational function, so the formula can only come near it; at 2.4 the
    // value is about 50.96 + 0.31i.
    EXPECT_LT(ComplexAbs(r[0] - z(2.4)), 1e-2);
}

TEST(RationalVisitor, FillsNetworkAndModalPointsThroughTheFactory)
{
    // Tests that reach a visitor through FindDataPoint keep this object for their whole body;
    // those that call a visitor directly do without it.
    ModuleVisitors visitors;
    ModalTestSolution sol(2);
    for (double f : {1.0, 1.6, 2.3, 3.0, 4.1}) {
        auto* p = static_cast<CNetworkModalData*>(sol.GetOrCreateDataPoint(f));
        // The heap matrix is passed with false and not deleted here. The vectors z and g are
        // locals of the loop body, gone after each pass, and are passed with true.
        p->SetSMatrix(new ComplexMatrix(BilinearMatrix(f)), false);
        ComplexVector z = Vec({AComplex(50.0 + f), AComplex(75.0 - f)}), g = Vec({AComplex(0.0, f), AComplex(0.1, f)});
        p->SetPortImpedance(&z, true);
        p->SetGamma(&g, true);
    }
    // The base solution fills S only: rational data between stored points, error as weight.
    CNetworkData* point = sol.FindDataPoint(2.7, 0.0, true);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetDataType(), CNetworkData::kInterpolated);
    ASSERT_NE(point->GetSMatrix(false), nullptr);
    EXPECT_LT(MaxDiff(*point->GetSMatrix(false), BilinearMatrix(2.7)), 1e-12);
    EXPECT_LT(point->GetWeight(), 1e-9);
    EXPECT_EQ(sol.FindDataPoint(2.7, 0.0, true), point);

    // The modal visit adds port impedances and Gamma (linear data: reproduced).
    CNevilleInterpolateVisitor neville;
    // This point stands alone and is not entered in the solution, so the visitor is tested without
    // the lookup. At 3.5 the linear inputs give 50 + 3.5 = 53.5 for the first impedance and 0.1 +
    // 3.5i for the second Gamma.
    CNetworkModalData modal(&sol, 3.5);
    ASSERT_TRUE(neville.VisitModalData(&sol, &modal));
    ASSERT_NE(modal.GetPortImpedance(), nullptr);
    ASSERT_NE(modal.GetGamma(), nullptr);
    EXPECT_LT(ComplexAbs((*modal.GetGamma())[1] - AComplex(0.1, 3.5)), 1e-12);
    EXPECT_LT(ComplexAbs((*modal.GetPortImpedance())[0] - AComplex(53.5)), 1e-9);
    // No stored point has a transform matrix, so there is nothing to interpolate, and the visit
    // succeeds without one.
    EXPECT_EQ(modal.GetTransformMatrix(), nullptr);

    // A Gamma missing at one stored point: the new point has none, the visit still succeeds.
    static_cast<CNetworkModalData*>(sol.GetOrCreateDataPoint(1.6))->SetGamma(nullptr, false);
    CNetworkModalData noGamma(&sol, 3.5);
    ASSERT_TRUE(neville.VisitModalData(&sol, &noGamma));
    EXPECT_EQ(noGamma.GetGamma(), nullptr);

    // A field-solver terminal point is never filled by this visitor; the factory knows two kinds.
    EXPECT_FALSE(neville.VisitKreltTerminalData(&sol, &modal));
    std::unique_ptr<CInterpolateVisitor> none(MakeNetworkInterpolateVisitor(7));
    EXPECT_EQ(none, nullptr);
    std::unique_ptr<CInterpolateVisitor> basis(MakeNetworkInterpolateVisitor(1));
    EXPECT_EQ(basis->InterpolationKind(), CInterpolateVisitor::kBasisKind);
}

TEST(RationalVisitor, TwoStoredPointsServeSButNotModalData)
{
    ModalTestSolution sol(2);
    // Two samples are enough for the tableau that fills S, but the modal quantities go through a
    // three-point formula, which refuses fewer than three.
    for (double f : {1.0, 2.0}) {
        auto* p = static_cast<CNetworkModalData*>(sol.GetOrCreateDataPoint(f));
        p->SetSMatrix(new ComplexMatrix(BilinearMatrix(f)), false);
        ComplexVector z = Vec({AComplex(50.0), AComplex(50.0)});
        p->SetPortImpedance(&z, true);
    }
    CNevilleInterpolateVisitor neville;
    CNetworkModalData a(&sol, 1.5), b(&sol, 1.5);
    EXPECT_TRUE(neville.VisitNetworkData(&sol, &a));
    ASSERT_NE(a.GetSMatrix(false), nullptr);
    EXPECT_FALSE(neville.VisitModalData(&sol, &b));
    // No S at the first stored point (nothing to derive it from): no S anywhere.
    sol.GetOrCreateDataPoint(1.0)->SetSMatrix(nullptr, false);
    CNetworkModalData c(&sol, 1.5);
    EXPECT_FALSE(neville.VisitNetworkData(&sol, &c));
}

TEST(RationalVisitor, RaggedStoredMatricesFailTheInterpolation)
{
    ModalTestSolution sol(2);
    for (double f : {1.0, 2.0, 3.0})
        sol.GetOrCreateDataPoint(f)->SetSMatrix(new ComplexMatrix(BilinearMatrix(f)), false);
    CNevilleInterpolateVisitor neville;
    // A stored point whose S is of another size than the solution's matrices.
    sol.GetOrCreateDataPoint(2.0)->SetSMatrix(new ComplexMatrix(3, 3, AComplex(0.5)), false);
    CNetworkModalData p(&sol, 1.5);
    EXPECT_FALSE(neville.VisitNetworkData(&sol, &p));
    EXPECT_EQ(p.GetSMatrix(false), nullptr);
}

TEST(RationalVisitor, FieldSolverPointsBetweenStoredFrequencies)
{
    ModuleVisitors visitors;
    auto sol = nettest::KreltSolution(4);
    sol->SetSolutionType(CNetworkDataSolution::kInterpolateNeville);
    // Thirteen points from 1 to 3 GHz, about 167 MHz apart. The target of 1.93 GHz falls between k
    // = 5 (about 1.833 GHz) and k = 6 (2 GHz), so it cannot be answered by a stored point.
    for (int k = 0; k <= 12; ++k)
        nettest::RationalPoint(*sol, 1e9 + k * (2e9 / 12));
    const double f = 1.93e9;
    // The qualified name calls the base class version without virtual dispatch. The cast below
    // then checks that the point it made is of the field-solver type, which has the T and P
    // matrices and the impedances.
    CNetworkData* found = sol->CNetworkDataSolution::FindDataPoint(f, 0.0, true);
    auto* p = dynamic_cast<CKreltModalData*>(found);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->GetSMatrix(false), nullptr);
    EXPECT_LT(MaxDiff(*p->GetSMatrix(false), rational_fixtures::CoupledFourPort(f)), 1e-7);
    ASSERT_NE(p->GetTerminalTMatrix(), nullptr);
    EXPECT_LT(MaxDiff(*p->GetTerminalTMatrix(), nettest::RationalKrelt::T(f, 0.0)), 1e-9);
    EXPECT_LT(MaxDiff(*p->GetTerminalPMatrix(), nettest::RationalKrelt::T(f, 0.5)), 1e-9);
    ASSERT_NE(p->GetCharImpedance(CKreltModalData::kZvi), nullptr);
    // Impedances and Gamma are compared relative to their size, so the limit does not depend on
    // their scale; the matrices above are compared by absolute difference.
    EXPECT_LT(nettest::RelDiff(*p->GetCharImpedance(CKreltModalData::kZvi), nettest::RationalKrelt::Z(f, 50.0)),
              1e-12);
    ASSERT_NE(p->GetGamma(), nullptr);
    EXPECT_LT(nettest::RelDiff(*p->GetGamma(), nettest::RationalKrelt::Gamma(f)), 1e-12);
}

TEST(BasisVisitor, NeedsTheSolutionsBasis)
{
    auto sol = nettest::KreltSolution(2);
    sol->SetSolutionType(CNetworkDataSolution::kKreltInterpolatingSweep);
    CKreltInterpolateVisitor visitor;
    CKreltModalData p(sol.get(), 1e9);
    // The solution type alone is not enough: no basis has been set, so each of the three visits
    // must report failure.
    EXPECT_FALSE(visitor.VisitNetworkData(sol.get(), &p));
    EXPECT_FALSE(visitor.VisitModalData(sol.get(), &p));
    EXPECT_FALSE(visitor.VisitTerminalData(sol.get(), &p));
}

TEST(BasisVisitor, FieldSolverPointsFromTheBasis)
{
    ModuleVisitors visitors;
    auto sol = nettest::KreltSolution(4);
    sol->SetSolutionType(CNetworkDataSolution::kKreltInterpolatingSweep);
    auto* basis = new CKreltInterpolator(4);
    basis->SetSampleBand(1e9, 3e9);
    basis->SetNumSamples(21);
    // The solution takes the basis over, and the test never deletes it. The raw pointer is still
    // used to add samples and to evaluate, so sol has to outlive those uses.
    sol->SetInterpolationBasis(basis);
    // The order of k comes from CoarseToFine and need not be ascending; each sample must be
    // accepted, or the basis would lack part of the band.
    for (int k : rational_fixtures::CoarseToFine(13))
        ASSERT_TRUE(basis->AddSamplePoint(nettest::RationalPoint(*sol, 1e9 + 2e9 * k / 12),
                                          CKreltInterpolator::kSampleAll, true));
    // 2.05 GHz lies between the samples at 2 GHz (k = 6) and about 2.167 GHz (k = 7), so the value
    // has to come from the basis.
    const double f = 2.05e9;
    auto* p = dynamic_cast<CKreltModalData*>(sol->CNetworkDataSolution::FindDataPoint(f, 0.0, true));
    ASSERT_NE(p, nullptr);
    CKreltModalData direct(sol.get(), f);
    ASSERT_TRUE(basis->Evaluate(&direct));
    ASSERT_NE(p->GetSMatrix(false), nullptr);
    // The visitor must add nothing of its own: its S equals a direct evaluation of the same basis
    // bit for bit. The closed form is met only to within the accuracy of the fit.
    EXPECT_EQ(MaxDiff(*p->GetSMatrix(false), *direct.GetSMatrix(false)), 0.0);
    EXPECT_LT(MaxDiff(*p->GetSMatrix(false), rational_fixtures::CoupledFourPort(f)), 1e-6);
    // The rational visitor is refused by a solution with a basis.
    CNevilleInterpolateVisitor neville;
    // 2.15 GHz is neither a sample nor a point made earlier, so the null result comes from the
    // refusal and no existing point can hide it.
    EXPECT_EQ(sol->InterpolateAt(2.15e9, &neville, false), nullptr);
}
