/*
 * Checks complex scalars, vectors and matrices against values worked out by hand and against
 * identities such as A·A⁻¹ = I. The cases share no mutable state: each builds its own operands,
 * and random matrices come from a fixed seed, so a failure repeats. Bad indices and shapes are
 * tried under a ScopedAssertCapture, made before the faulty call and then queried for what was
 * reported. Solver failures are checked twice, by return code and by a result that must be zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/host/core/Assert.h"

#include "network/AComplex.h"
#include "network/ComplexMatrix.h"
#include "network/ComplexVector.h"

namespace {

const double kInf = AComplex_limits<double>::kInfinity;

void ExpectNear(const AComplex& a, const AComplex& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.re, b.re, tol) << "(" << a.re << "," << a.im << ") vs (" << b.re << "," << b.im << ")";
    EXPECT_NEAR(a.im, b.im, tol) << "(" << a.re << "," << a.im << ") vs (" << b.re << "," << b.im << ")";
}

// The diagonal shift is added after all draws, so the same seed gives the same random part
// whatever diag is. The shift touches the real parts only.
ComplexMatrix RandomMatrix(int n, unsigned seed, double diag = 0.0)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ComplexMatrix m(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m[i][j] = AComplex(u(gen), u(gen));
    for (int i = 0; i < n; ++i)
        m[i][i] += AComplex(diag, 0.0);
    return m;
}

// Also accepts a matrix that is not square, where the ones are expected at equal row and column
// index.
double MaxDiffFromIdentity(const ComplexMatrix& m)
{
    double worst = 0.0;
    for (int i = 0; i < m.Rows(); ++i)
        for (int j = 0; j < m.Cols(); ++j)
            worst = std::max(worst, ComplexAbs(m[i][j] - AComplex(i == j ? 1.0 : 0.0)));
    return worst;
}

// Compares exactly, without a tolerance. A matrix without elements counts as all zero, which the
// empty case of InverseFailures relies on.
bool AllZero(const ComplexMatrix& m)
{
    for (int k = 0; k < m.Size(); ++k)
        if (m.Data()[k] != AComplex())
            return false;
    return true;
}

TEST(ComplexArithmetic, DivisionRules)
{
    AComplex a(1, 0);
    // Division by a complex or a real zero sets both parts to infinity, even though the numerator
    // here has no imaginary part.
    a /= AComplex(0, 0);
    EXPECT_EQ(a.re, kInf);
    EXPECT_EQ(a.im, kInf);
    AComplex b = AComplex(3, 4) / 0.0;
    EXPECT_EQ(b.re, kInf);
    EXPECT_EQ(b.im, kInf);
    EXPECT_EQ(AComplex(3, 4) / 2.0, AComplex(1.5, 2));
    // (-8 + 6i)·(3 − 4i) = 50i, and divided by |3 + 4i|² = 25 that is 2i. The operator form below
    // must agree.
    ExpectNear(ComplexDivide(AComplex(-8, 6), AComplex(3, 4)), AComplex(0, 2));
    AComplex c(-8, 6);
    c /= AComplex(3, 4);
    ExpectNear(c, AComplex(0, 2));
    // The plain quotient makes no test: a zero divisor gives non-finite parts, not infinity by rule.
    AComplex q = ComplexDivide(AComplex(1, 0), AComplex(0, 0));
    EXPECT_FALSE(std::isfinite(q.re));
}

TEST(ComplexArithmetic, ProductsAndScaling)
{
    EXPECT_EQ(AComplex(0, 2) * AComplex(3, 4), AComplex(-8, 6));
    EXPECT_EQ(AComplex(5, 0) * AComplex(3, 4), AComplex(15, 20));
    // Real left factor: no cross term, so an infinite imaginary part of b does not make NaN of re.
    AComplex p = ComplexMultiply(AComplex(2, 0), AComplex(1, kInf));
    EXPECT_EQ(p.re, 2.0);
    AComplex m(0, 2);
    m *= AComplex(3, 4);
    EXPECT_EQ(m, AComplex(-8, 6));
    EXPECT_EQ(ComplexScaleByInt(-3, AComplex(1, 2)), AComplex(-3, -6));
    EXPECT_EQ(AComplex(1, 2) + AComplex(3, 5), AComplex(4, 7));
    EXPECT_EQ(AComplex(1, 2) - AComplex(3, 5), AComplex(-2, -3));
}

TEST(ComplexArithmetic, SquareRoot)
{
    // The cases cover zero, both real half-axes, both imaginary half-axes and a point on either
    // side of the real axis. The root with non-negative real part is expected, its imaginary part
    // taking the sign of the input's: -3 − 4i gives 1 − 2i, whose square is 1 − 4 − 4i.
    struct Case {
        AComplex in, out;
    } cases[] = {
        {{0, 0}, {0, 0}},
        {{-4, 0}, {0, 2}},
        {{0, 4}, {std::sqrt(2.0), std::sqrt(2.0)}},
        {{-3, -4}, {1, -2}},
        {{3, 4}, {2, 1}},
        {{4, 0}, {2, 0}},
        {{0, -4}, {std::sqrt(2.0), -std::sqrt(2.0)}},
    };
    for (const Case& c : cases) {
        ExpectNear(ComplexSqrt(c.in), c.out, 1e-14);
        AComplex r = ComplexSqrt(c.in);
        ExpectNear(r * r, c.in, 1e-13);
    }
}

TEST(ComplexArithmetic, PowIntAndTrig)
{
    EXPECT_EQ(PowInt(2, 10), 1024.0);
    EXPECT_EQ(PowInt(2, -2), 0.25);
    EXPECT_EQ(PowInt(0, 0), 1.0);
    EXPECT_EQ(PowInt(3, 1), 3.0);
    EXPECT_EQ(PowInt(-2, 3), -8.0);
    // The exponent is the smallest int, whose negation does not fit in an int, so a power routine
    // cannot simply flip its sign. It is written as a difference because 2147483648 is no int
    // literal.
    EXPECT_EQ(PowInt(1.0, -2147483647 - 1), 1.0);
    AComplex z(0.3, -0.7);
    ExpectNear(ComplexCos(z), AComplex(std::cos(0.3) * std::cosh(-0.7), -std::sin(0.3) * std::sinh(-0.7)));
    // The cosine was checked against its closed form above, so this identity then tests the sine.
    AComplex s = ComplexSin(z), c = ComplexCos(z);
    ExpectNear(s * s + c * c, AComplex(1, 0), 1e-14);
}

TEST(ComplexVectorTest, AllocationCopyAndAssign)
{
    ComplexVector v(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(v[i], AComplex());
    v.Fill(AComplex(1, 2));
    ComplexVector w(v);
    EXPECT_EQ(w.Size(), 3);
    // Parentheses count from one and brackets from zero: w(3) is the last of three elements, the
    // same as w[2].
    EXPECT_EQ(w(3), AComplex(1, 2));
    ComplexVector x(5, AComplex(7, 0));
    // Assign takes over the size of the source, so five elements become three. Assigning a vector
    // to itself must leave it whole.
    x.Assign(v);
    EXPECT_EQ(x.Size(), 3);
    EXPECT_EQ(x[2], AComplex(1, 2));
    x.Assign(x);
    EXPECT_EQ(x.Size(), 3);
    IndexVector p(4, 0);
    p.Resize(2);
    EXPECT_EQ(p.Size(), 2);
    RealVector r(2, 1.5);
    EXPECT_EQ(r(1) + r(2), 3.0);
}

TEST(ComplexVectorTest, OutOfRangeIndexStaysInsideMemory)
{
    brv::ScopedAssertCapture capture;
    ComplexVector v(2, AComplex(1, 1));
    // Indices come through volatile so the compiler cannot see them (it would warn at -O3).
    volatile int below = -1, past = 2, zero = 0, three = 3;
    // Brackets are tried just below and just past 0..1, parentheses just outside 1..2. Each of the
    // four limits has its own assertion text, checked below, and neither real element may change.
    v[below] = AComplex(9, 9);
    v[past] = AComplex(9, 9);
    v(zero) = AComplex(9, 9);
    v(three) = AComplex(9, 9);
    EXPECT_EQ(v[0], AComplex(1, 1));
    EXPECT_EQ(v[1], AComplex(1, 1));
    EXPECT_TRUE(capture.Has("0<=i", "ComplexVector"));
    EXPECT_TRUE(capture.Has("i < n_", "ComplexVector"));
    EXPECT_TRUE(capture.Has("1<=i", "ComplexVector"));
    EXPECT_TRUE(capture.Has("i <= n_", "ComplexVector"));
    EXPECT_EQ(v[5], AComplex());  // the scratch element reads as zero
    ComplexVector empty;
    EXPECT_EQ(empty[0], AComplex());
    ComplexMatrix m(2, 2);
    m[2][0] = AComplex(1, 1);
    // Elements are stored row by row, so column 2 of row 0 would land on element [1][0] if only
    // the flat position were checked. AllZero catches such a spill.
    m[0][2] = AComplex(1, 1);
    m(-1, 0) = AComplex(1, 1);
    EXPECT_TRUE(AllZero(m));
}

TEST(ComplexMatrixTest, ShapeFillCopy)
{
    ComplexMatrix m(2, 3, AComplex(1, -1));
    EXPECT_EQ(m.Rows(), 2);
    EXPECT_EQ(m.Cols(), 3);
    EXPECT_EQ(m.Size(), 6);
    EXPECT_EQ(m[1][2], AComplex(1, -1));
    // The copy has its own storage: changing c must not show in m.
    ComplexMatrix c(m);
    c[0][0] = AComplex(5, 5);
    EXPECT_EQ(m[0][0], AComplex(1, -1));
    ComplexMatrix d(4, 4);
    d.Assign(m);
    EXPECT_EQ(d.Rows(), 2);
    EXPECT_EQ(d.Cols(), 3);
    EXPECT_EQ(d[1][1], AComplex(1, -1));
    d += m;
    EXPECT_EQ(d[1][1], AComplex(2, -2));
    // At [0][0] d holds 2 − 2i after the sum, and c holds 5 + 5i there, which leaves -3 − 7i.
    d -= c;
    EXPECT_EQ(d[0][0], AComplex(-3, -7));
    ComplexMatrix wrong(3, 3);
    brv::ScopedAssertCapture capture;
    d += wrong;  // reported, unchanged
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_EQ(d[0][0], AComplex(-3, -7));
    // A shape with no elements still keeps its row count.
    ComplexMatrix z(1, 0);
    EXPECT_EQ(z.Rows(), 1);
    EXPECT_EQ(z.Cols(), 0);
    EXPECT_EQ(z.Size(), 0);
}

TEST(ComplexMatrixTest, Multiply)
{
    ComplexMatrix a(2, 3), b(3, 1);
    // Values fill the matrix row by row: a has the rows (1, i, 2) and (0, 1+i, -1). The expected
    // sums below leave out the zero product of the second row.
    AComplex av[] = {{1, 0}, {0, 1}, {2, 0}, {0, 0}, {1, 1}, {-1, 0}};
    AComplex bv[] = {{1, 1}, {2, 0}, {0, -1}};
    a.CopyFrom(av);
    b.CopyFrom(bv);
    ComplexMatrix c = MultiplyMatrices(a, b);
    ASSERT_EQ(c.Rows(), 2);
    ASSERT_EQ(c.Cols(), 1);
    ExpectNear(c[0][0], AComplex(1, 1) + AComplex(0, 2) + AComplex(0, -2));
    ExpectNear(c[1][0], AComplex(2, 2) + AComplex(0, 1));
    brv::ScopedAssertCapture capture;
    // On a mismatch the result still has the rows of the first factor and the columns of the
    // second, filled with zeros.
    ComplexMatrix bad = MultiplyMatrices(a, a);  // inner dimensions differ
    EXPECT_TRUE(capture.Has("B.rows == A.cols"));
    EXPECT_EQ(bad.Rows(), 2);
    EXPECT_EQ(bad.Cols(), 3);
    EXPECT_TRUE(AllZero(bad));
}

TEST(ComplexMatrixTest, LUPivotingKeepsFirstRowOnTies)
{
    ComplexMatrix a(2, 2);
    a[0][0] = 1;
    a[0][1] = 2;
    a[1][0] = 1;
    a[1][1] = 3;
    IndexVector piv(2, 0);
    EXPECT_EQ(LUFactor(a, piv), 0);
    // Both candidates in the first column are 1, so the first row stays and its one-based pivot is
    // 1. The factors replace a: the multiplier is 1/1 = 1 and the last element 3 − 1·2 = 1.
    EXPECT_EQ(piv(1), 1);
    EXPECT_EQ(a[1][0], AComplex(1));
    EXPECT_EQ(a[1][1], AComplex(1));
    ComplexMatrix empty;
    IndexVector untouched(3, 7);
    // An empty matrix counts as success, and the pivot vector keeps its old size.
    EXPECT_EQ(LUFactor(empty, untouched), 0);
    EXPECT_EQ(untouched.Size(), 3);
}

TEST(ComplexMatrixTest, InverseFailures)
{
    struct Case {
        int rows, cols;
        bool singular;
        // Code 2 stands for an empty or non-square matrix, 1 for a singular one; the 3 by 3 matrix
        // of ones has rank 1.
        int code;
    } cases[] = {{0, 0, false, 2}, {2, 3, false, 2}, {3, 3, true, 1}};
    for (const Case& c : cases) {
        ComplexMatrix a(c.rows, c.cols, AComplex(1, 0));
        // The result starts with the wrong shape and non-zero values, so the checks show that a
        // failure still reshapes it to cols by rows and clears it.
        ComplexMatrix r(5, 5, AComplex(3, 3));
        EXPECT_EQ(InvertMatrix(a, r), c.code);
        EXPECT_EQ(r.Rows(), c.cols);
        EXPECT_EQ(r.Cols(), c.rows);
        EXPECT_TRUE(AllZero(r));
        ComplexMatrix inv = Inverse(a);
        EXPECT_TRUE(AllZero(inv));
        ComplexMatrix x;
        EXPECT_EQ(SolveLinear(a, ComplexMatrix(c.rows, 2, AComplex(1)), x), c.code);
        EXPECT_TRUE(AllZero(x));
    }
}

TEST(ComplexMatrixTest, InverseOfPermutationNeedsRowSwap)
{
    // The first pivot position holds zero, so elimination must swap the rows. The matrix is its
    // own inverse.
    ComplexMatrix a(2, 2);
    a[0][1] = 1;
    a[1][0] = 1;
    ComplexMatrix r;
    ASSERT_EQ(InvertMatrix(a, r), 0);
    EXPECT_EQ(r[0][0], AComplex());
    EXPECT_EQ(r[0][1], AComplex(1));
    EXPECT_EQ(r[1][0], AComplex(1));
    EXPECT_EQ(r[1][1], AComplex());
}

TEST(ComplexMatrixTest, InverseAndSolveOfRandomMatrices)
{
    for (int n : {1, 2, 4, 16, 64}) {
        ComplexMatrix a = RandomMatrix(n, 1000u + n, 2.0);
        ComplexMatrix inv = Inverse(a);
        EXPECT_LT(MaxDiffFromIdentity(MultiplyMatrices(a, inv)), 1e-12) << n;
        EXPECT_LT(MaxDiffFromIdentity(MultiplyMatrices(inv, a)), 1e-12) << n;
        ComplexMatrix b = RandomMatrix(n, 7u + n);
        ComplexMatrix x;
        ASSERT_EQ(SolveLinear(a, b, x), 0);
        // The residual A·X − B is measured, so no exact X has to be known.
        ComplexMatrix ax = MultiplyMatrices(a, x);
        ax -= b;
        double worst = 0;
        for (int k = 0; k < ax.Size(); ++k)
            worst = std::max(worst, ComplexAbs(ax.Data()[k]));
        EXPECT_LT(worst, 1e-12) << n;
    }
}

TEST(ComplexMatrixTest, LUSolveGuardsShapes)
{
    brv::ScopedAssertCapture capture;
    ComplexMatrix a(2, 2);
    IndexVector piv(2, 1);
    ComplexVector b(3, AComplex(1));
    // The return value is 0 here although the lengths differ, so the assertion report is what
    // signals the refusal.
    EXPECT_EQ(LUSolve(a, piv, b), 0);  // reported; b untouched
    EXPECT_EQ(b[2], AComplex(1));
    ComplexMatrix x;
    EXPECT_EQ(SolveLinear(ComplexMatrix(2, 2, AComplex(1)), ComplexMatrix(3, 1), x), 2);
    // One report comes from LUSolve and one from SolveLinear, which also returns 2.
    EXPECT_EQ(capture.Count(), 2u);
    // Pivots out of range are reported and replaced, never used as indices.
    ComplexMatrix id(2, 2);
    id[0][0] = 1;
    id[1][1] = 1;
    IndexVector wild(2, 0);
    wild[0] = 99;
    wild[1] = -4;
    ComplexVector rhs(2, AComplex(3));
    // The factors are the identity, so the right-hand side must come back as 3. The two bad pivots
    // add two reports to the earlier two.
    EXPECT_EQ(LUSolve(id, wild, rhs), 0);
    EXPECT_EQ(rhs[1], AComplex(3));
    EXPECT_EQ(capture.Count(), 4u);
}

}  // namespace
