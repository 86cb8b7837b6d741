/*
 * Checks complex scalar powers, matrix square roots and powers, and the complex eigen solver.
 * Inputs are either small diagonal matrices, whose answers can be written by hand, or seeded
 * pseudo-random matrices, whose results are put back into the defining equation: A·v = w·v, s·s =
 * A, s·p = I. The helpers build those inputs and shrink a matrix difference to one number held
 * against a tolerance. The matrix calls report success as a bool, so a test asserts on it before
 * reading the output matrix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "network/ComplexEigen.h"

namespace {

void ExpectNear(const AComplex& a, const AComplex& b, double tol)
{
    EXPECT_NEAR(a.re, b.re, tol) << "(" << a.re << "," << a.im << ") vs (" << b.re << "," << b.im << ")";
    EXPECT_NEAR(a.im, b.im, tol) << "(" << a.re << "," << a.im << ") vs (" << b.re << "," << b.im << ")";
}

double MaxDiff(const ComplexMatrix& a, const ComplexMatrix& b)
{
    EXPECT_EQ(a.Rows(), b.Rows());
    EXPECT_EQ(a.Cols(), b.Cols());
    double worst = 0;
    // A shape mismatch is recorded above without stopping the test, so the loop stays within both
    // sizes and cannot read past the smaller matrix.
    for (int k = 0; k < a.Size() && k < b.Size(); ++k)
        worst = std::max(worst, ComplexAbs(a.Data()[k] - b.Data()[k]));
    return worst;
}

ComplexMatrix Diag(std::initializer_list<AComplex> values)
{
    const int n = static_cast<int>(values.size());
    ComplexMatrix m(n, n);
    int i = 0;
    for (const AComplex& v : values) {
        m[i][i] = v;
        ++i;
    }
    return m;
}

// A well-conditioned complex matrix with eigenvalues in the right half plane.
ComplexMatrix ImpedanceLike(int n, unsigned seed)
{
    // The fixed seed gives the same matrix on each run, so a failure can be reproduced from n and
    // the seed.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ComplexMatrix m(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m[i][j] = AComplex(5 * u(gen), 5 * u(gen));
    // The shift dominates the random part on the diagonal: element i gets a real part within 5 of
    // 50 + 10i, so element 0 lies between 45 and 55.
    for (int i = 0; i < n; ++i)
        m[i][i] += AComplex(50.0 + 10 * i, 3.0);
    return m;
}

TEST(ComplexPowTest, Cases)
{
    // A zero base gives zero for exponent 0 and for a negative exponent alike, not one or
    // infinity. Tolerance 0 demands the exact value.
    ExpectNear(ComplexPow(AComplex(0, 0), AComplex(0, 0)), AComplex(0, 0), 0);
    ExpectNear(ComplexPow(AComplex(0, 0), AComplex(-0.5, 0)), AComplex(0, 0), 0);
    ExpectNear(ComplexPow(AComplex(2, 0), AComplex(0, 0)), AComplex(1, 0), 0);
    // The principal branch is expected: -4 has angle pi, half of it is pi/2, giving 2i and not
    // -2i. Rounding in the angle leaves a tiny real part, hence the nonzero tolerance.
    ExpectNear(ComplexPow(AComplex(-4, 0), AComplex(0.5, 0)), AComplex(0, 2), 1e-15);
    ExpectNear(ComplexPow(AComplex(0, 3), AComplex(2, 0)), AComplex(-9, 0), 1e-14);
    ExpectNear(ComplexPow(AComplex(0, 1), AComplex(0, 1)), AComplex(std::exp(-M_PI / 2), 0), 1e-15);
}

TEST(ComplexEigenTest, DiagonalSqrtAndPower)
{
    ComplexMatrix a = Diag({4, 9});
    ComplexMatrix r;
    ASSERT_TRUE(ComplexMatrixSqrt(a, r));
    EXPECT_LT(MaxDiff(r, Diag({2, 3})), 1e-14);
    ASSERT_TRUE(ComplexMatrixPower(a, r, -0.5));
    EXPECT_LT(MaxDiff(r, Diag({0.5, 1.0 / 3.0})), 1e-14);
    ComplexMatrix m1(1, 1, AComplex(-1, 0));
    ASSERT_TRUE(ComplexMatrixSqrt(m1, r));
    ExpectNear(r[0][0], AComplex(0, 1), 1e-15);
}

TEST(ComplexEigenTest, ZeroEigenvalue)
{
    // A singular input must not fail. With exponent -0.5 the zero eigenvalue stays 0 while 4
    // becomes 0.5, as in a pseudo-inverse.
    ComplexMatrix a = Diag({0, 4});
    ComplexMatrix r;
    ASSERT_TRUE(ComplexMatrixSqrt(a, r));
    EXPECT_LT(MaxDiff(r, Diag({0, 2})), 1e-14);
    ASSERT_TRUE(ComplexMatrixPower(a, r, -0.5));
    EXPECT_LT(MaxDiff(r, Diag({0, 0.5})), 1e-14);
}

TEST(ComplexEigenTest, RefusesBadShapesAndValues)
{
    ComplexMatrix keep(1, 1, AComplex(7, 7));
    // The value 7+7i marks the output; after all the refused calls it must still be there, so a
    // failing call may not resize or clear its result.
    ComplexMatrix r(keep);
    EXPECT_FALSE(ComplexMatrixSqrt(ComplexMatrix(2, 3, AComplex(1)), r));
    EXPECT_FALSE(ComplexMatrixPower(ComplexMatrix(2, 3, AComplex(1)), r, 0.5));
    EXPECT_FALSE(ComplexMatrixSqrt(ComplexMatrix(), r));
    ComplexMatrix nan(2, 2, AComplex(1));
    nan[0][1] = AComplex(std::numeric_limits<double>::quiet_NaN(), 0);
    EXPECT_FALSE(ComplexMatrixSqrt(nan, r));
    ComplexMatrix inf(2, 2, AComplex(1));
    inf[1][1] = AComplex(0, std::numeric_limits<double>::infinity());
    EXPECT_FALSE(ComplexMatrixPower(inf, r, -0.5));
    // These entries are finite, but their squares (about 1e600) exceed the range of a double, so
    // the overflow during the calculation has to be reported as well.
    ComplexMatrix huge(2, 2, AComplex(1e300, 1e300));
    EXPECT_FALSE(ComplexMatrixSqrt(huge, r));
    EXPECT_EQ(r[0][0], AComplex(7, 7));
}

TEST(ComplexEigenTest, EigenpairsOfGeneralMatrices)
{
    for (int n : {1, 2, 3, 8, 24}) {
        ComplexMatrix a = ImpedanceLike(n, 40u + n);
        ComplexVector w(n);
        ComplexMatrix V;
        ASSERT_TRUE(SolveComplexEigen(a, w, V, true, true, false)) << n;
        ASSERT_EQ(w.Size(), n);
        ASSERT_EQ(V.Rows(), n);
        for (int j = 0; j < n; ++j) {
            double norm = 0;
            for (int k = 0; k < n; ++k)
                norm += V[k][j].re * V[k][j].re + V[k][j].im * V[k][j].im;
            EXPECT_NEAR(norm, 1.0, 1e-12);
            for (int i = 0; i < n; ++i) {
                // The sum relies on a default-constructed AComplex being zero.
                AComplex av;
                for (int k = 0; k < n; ++k)
                    av += a[i][k] * V[k][j];
                ExpectNear(av, w[j] * V[i][j], 1e-10);
            }
        }
        // With all three flags off, the eigenvalue call must succeed and leave the matrix argument
        // empty.
        ComplexVector only(n);
        ComplexMatrix untouched;
        ASSERT_TRUE(SolveComplexEigen(a, only, untouched, false, false, false));
        EXPECT_EQ(untouched.Size(), 0);
    }
}

TEST(ComplexEigenTest, SqrtSquaresBackAndPowerInvertsIt)
{
    for (int n : {2, 4, 16}) {
        ComplexMatrix a = ImpedanceLike(n, 7u * n);
        ComplexMatrix s, p;
        ASSERT_TRUE(ComplexMatrixSqrt(a, s));
        EXPECT_LT(MaxDiff(MultiplyMatrices(s, s), a), 1e-10 * 50) << n;
        ASSERT_TRUE(ComplexMatrixPower(a, p, -0.5));
        ComplexMatrix id;
        id.SetIdentity(n);
        EXPECT_LT(MaxDiff(MultiplyMatrices(s, p), id), 1e-12) << n;
    }
}

TEST(ComplexEigenTest, OrthogonalisesRepeatedEigenvalues)
{
    // Symmetric with a double eigenvalue 1: the eigenvectors of the repeated value come out orthonormal.
    ComplexMatrix a(3, 3);
    a[0][0] = 1;
    a[1][1] = 1;
    a[2][2] = 2;
    ComplexVector w(3);
    ComplexMatrix V;
    ASSERT_TRUE(SolveComplexEigen(a, w, V, true, false, true));
    // Conjugating the first factor gives the Hermitian product. Swapping i and j merely conjugates
    // it, so pairs with i < j are enough.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            AComplex s;
            for (int k = 0; k < 3; ++k)
                s += ComplexConj(V[k][i]) * V[k][j];
            EXPECT_LT(ComplexAbs(s), 1e-13);
        }
}

}  // namespace
