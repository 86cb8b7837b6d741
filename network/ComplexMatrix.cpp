/*
 * Manages the owned element array and does the arithmetic, factorisation and solving on it.
 * Rejected dimensions or a failed allocation collapse the matrix to 0×0 with a null array, so
 * loops bounded by the stored size do nothing. There are two separate routes to a solution.
 * LUFactor overwrites a matrix with its factors and LUSolve then uses them with the same pivots,
 * while InvertMatrix and SolveLinear copy their input into split real and imaginary planes and
 * leave it intact. Those two clear their output first, so a failure leaves zeros there.
 */
#include "network/ComplexMatrix.h"

#include "network/ConversionKernels.h"

#include <algorithm>
#include <climits>
#include <new>
#include <utility>

ComplexMatrix::ComplexMatrix(int m, int n, const AComplex& value)
{
    Allocate(m, n);
    Fill(value);
}

ComplexMatrix::ComplexMatrix(const ComplexMatrix& other)
{
    Allocate(other.rows_, other.cols_);
    CopyFrom(other.v_);
}

ComplexMatrix::ComplexMatrix(ComplexMatrix&& other) noexcept
    : rows_(other.rows_), cols_(other.cols_), size_(other.size_), v_(other.v_)
{
    // The source must give up the pointer, or both destructors would delete the same array.
    other.rows_ = other.cols_ = other.size_ = 0;
    other.v_ = nullptr;
}

ComplexMatrix& ComplexMatrix::operator=(const ComplexMatrix& other)
{
    Assign(other);
    return *this;
}

ComplexMatrix& ComplexMatrix::operator=(ComplexMatrix&& other) noexcept
{
    // Without this test a self-move would delete the array and then keep pointing at it.
    if (this != &other) {
        delete[] v_;
        rows_ = other.rows_;
        cols_ = other.cols_;
        size_ = other.size_;
        v_ = other.v_;
        other.rows_ = other.cols_ = other.size_ = 0;
        other.v_ = nullptr;
    }
    return *this;
}

ComplexMatrix::~ComplexMatrix()
{
    delete[] v_;
}

void ComplexMatrix::Allocate(int m, int n)
{
    // The old elements are gone even when the new dimensions are refused below.
    delete[] v_;
    v_ = nullptr;
    // The product is tested by division so that it cannot overflow: for 50000×50000, INT_MAX /
    // 50000 is 42949, less than 50000, and the shape is refused. The m == 0 case avoids dividing
    // by zero.
    if (!NETWORK_CHECK(m >= 0 && n >= 0, "m >= 0 && n >= 0") ||
        !NETWORK_CHECK(m == 0 || n <= INT_MAX / m, "m * n <= INT_MAX")) {
        rows_ = cols_ = size_ = 0;
        return;
    }
    rows_ = m;
    cols_ = n;
    size_ = m * n;
    // A shape such as 0×5 keeps its dimensions but has no array.
    if (size_ == 0)
        return;
    v_ = new (std::nothrow) AComplex[static_cast<size_t>(size_)];
    if (!NETWORK_CHECK(v_ != nullptr, "v_ != 0"))
        rows_ = cols_ = size_ = 0;
}

void ComplexMatrix::Fill(const AComplex& value)
{
    std::fill(v_, v_ + size_, value);
}

void ComplexMatrix::CopyFrom(const AComplex* array)
{
    if (array != nullptr && size_ > 0)
        std::copy(array, array + size_, v_);
}

void ComplexMatrix::Free()
{
    delete[] v_;
    v_ = nullptr;
    rows_ = cols_ = size_ = 0;
}

void ComplexMatrix::Assign(const ComplexMatrix& other)
{
    // Freeing storage shared with other would destroy the source before it is copied.
    if (this == &other || (v_ != nullptr && v_ == other.v_))
        return;
    // Shapes are compared, not sizes, so assigning a 3×2 matrix to a 2×3 one reallocates although
    // both hold 6 elements.
    if (rows_ != other.rows_ || cols_ != other.cols_) {
        Free();
        Allocate(other.rows_, other.cols_);
    }
    CopyFrom(other.v_);
}

void ComplexMatrix::SetZero(int m, int n)
{
    if (rows_ != m || cols_ != n)
        Allocate(m, n);
    Fill(AComplex());
}

void ComplexMatrix::SetIdentity(int n)
{
    SetZero(n, n);
    // The bound is rows_ and not n, because a failed allocation leaves 0 rows.
    for (int i = 0; i < rows_; ++i)
        v_[static_cast<long>(i) * cols_ + i] = AComplex(1.0, 0.0);
}

ComplexMatrix& ComplexMatrix::operator+=(const ComplexMatrix& other)
{
    if (!NETWORK_CHECK(rows_ == other.rows_ && cols_ == other.cols_, "rows_ == m.rows_ && cols_ == m.cols_"))
        return *this;
    for (int k = 0; k < size_; ++k)
        v_[k] += other.v_[k];
    return *this;
}

ComplexMatrix& ComplexMatrix::operator-=(const ComplexMatrix& other)
{
    if (!NETWORK_CHECK(rows_ == other.rows_ && cols_ == other.cols_, "rows_ == m.rows_ && cols_ == m.cols_"))
        return *this;
    for (int k = 0; k < size_; ++k)
        v_[k] -= other.v_[k];
    return *this;
}

// The two bounds are checked separately so that the report tells which one failed. A 3×0 matrix
// also gets here with a valid i, because it has no array, and then nothing is reported.
void ComplexMatrix::BadRow(int i) const
{
    NETWORK_CHECK(0 <= i, "0 <= i");
    NETWORK_CHECK(i < rows_, "i < rows_");
}

// The reference is to a zeroed per-thread scratch element, so a write through it does not reach
// the matrix, and the next bad access on the thread resets it.
AComplex& ComplexMatrix::BadElement(int i, int j) const
{
    NETWORK_CHECK(0 <= i && i < rows_, "0 <= i && i < rows_");
    NETWORK_CHECK(0 <= j && j < cols_, "0 <= j && j < cols_");
    return network_detail::ScratchElement<AComplex>();
}

void MultiplyInto(const AComplex* a, const AComplex* b, int m, int inner, int n, AComplex* c)
{
    std::fill(c, c + static_cast<long>(m) * n, AComplex());
    // Row by row; every C(i, j) still accumulates its products in the order of k.
    for (int i = 0; i < m; ++i) {
        AComplex* ci = c + static_cast<long>(i) * n;
        const AComplex* ai = a + static_cast<long>(i) * inner;
        // Taking k outside j walks b and c along their rows, which are contiguous. For (1 2) times
        // the column (3, 4), k = 0 adds 3 and k = 1 adds 8, giving 11.
        for (int k = 0; k < inner; ++k) {
            const AComplex aik = ai[k];
            const AComplex* bk = b + static_cast<long>(k) * n;
            for (int j = 0; j < n; ++j)
                ci[j] += ComplexMultiply(aik, bk[j]);
        }
    }
}

ComplexMatrix MultiplyMatrices(const ComplexMatrix& A, const ComplexMatrix& B)
{
    const int m = A.Rows();
    const int inner = A.Cols();
    const int n = B.Cols();
    ComplexMatrix C(m, n);
    // C is already zero, which is also the right product when inner is 0. The size test keeps a
    // null array away from MultiplyInto.
    if (!NETWORK_CHECK(B.Rows() == inner, "B.rows == A.cols") || C.Size() == 0 || inner == 0)
        return C;
    MultiplyInto(A.Data(), B.Data(), m, inner, n, C.Data());
    return C;
}

// Ends with U on and above the diagonal and the multipliers of L below it; L's unit diagonal is
// not stored. For rows (1 2) and (4 6), the first pivot is row 2, the rows swap, the multiplier is
// 0.25 and the last element becomes 2 - 0.25·6 = 0.5, with pivots (2, 2). A return of 1 leaves A
// partly factored.
int LUFactor(ComplexMatrix& A, IndexVector& pivots)
{
    const int m = A.Rows();
    const int n = A.Cols();
    if (m == 0 || n == 0)
        return 0;
    if (pivots.Size() != m)
        pivots.Resize(m);
    // Resize can fail to allocate and leave the vector empty.
    if (pivots.Size() != m)
        return 1;
    AComplex* a = A.Data();
    int* piv = pivots.Data();
    const int mn = std::min(m, n);
    for (int j = 0; j < mn; ++j) {
        AComplex* aj = a + static_cast<long>(j) * n;
        int jp = j;
        double t = ComplexAbs(aj[j]);
        for (int i = j + 1; i < m; ++i) {
            const double v = ComplexAbs(a[static_cast<long>(i) * n + j]);
            if (v > t) {
                jp = i;
                t = v;
            }
        }
        piv[j] = jp + 1;
        if (t <= 0.0)
            return 1;
        // Whole rows are swapped, including the multipliers left of column j, because LUSolve
        // reads L in its final row order.
        if (jp != j)
            std::swap_ranges(aj, aj + n, a + static_cast<long>(jp) * n);
        if (j < m - 1) {
            AComplex r(1.0, 0.0);
            ComplexDivideAssign(r, aj[j]);
            for (int k = j + 1; k < m; ++k) {
                AComplex& akj = a[static_cast<long>(k) * n + j];
                akj = ComplexMultiply(akj, r);
            }
        }
        // At the last pivot either no rows remain below it or no columns remain to its right, so
        // there is nothing to update.
        if (j < mn - 1) {
            for (int i = j + 1; i < m; ++i) {
                AComplex* ai = a + static_cast<long>(i) * n;
                const AComplex aij = ai[j];
                for (int k = j + 1; k < n; ++k)
                    ai[k] -= ComplexMultiply(aij, aj[k]);
            }
        }
    }
    return 0;
}

// Needs A and pivots from an LUFactor call that returned 0. Continuing the example there with b =
// (5, 16): the swap gives (16, 5), forward elimination gives 5 - 0.25·16 = 1, and back
// substitution gives 1 / 0.5 = 2 and (16 - 6·2) / 4 = 1, so b ends as (1, 2).
int LUSolve(const ComplexMatrix& A, const IndexVector& pivots, ComplexVector& b)
{
    const int n = b.Size();
    if (n == 0)
        return 0;
    if (!NETWORK_CHECK(A.Rows() >= n && A.Cols() >= n && pivots.Size() >= n,
                       "A.rows >= n && A.cols >= n && pivots.n >= n"))
        return 0;
    // The row stride is A's own width, which may exceed n.
    const int ld = A.Cols();
    const AComplex* a = A.Data();
    AComplex* x = b.Data();
    const int* piv = pivots.Data();
    int ii = 0;  // 1-based first non-zero element of the permuted right-hand side
    for (int i = 1; i <= n; ++i) {
        int ip = piv[i - 1];
        // An out-of-range pivot is reported and treated as no interchange, which keeps the
        // accesses to x within bounds.
        if (!NETWORK_CHECK(ip >= 1 && ip <= n, "1 <= ip && ip <= n"))
            ip = i;
        AComplex s = x[ip - 1];
        x[ip - 1] = x[i - 1];
        // Leading zeros contribute nothing to the sums, so subtraction starts at the first
        // non-zero element; a right-hand side (0, 0, 1) needs none at all.
        if (ii != 0) {
            const AComplex* ai = a + static_cast<long>(i - 1) * ld;
            for (int j = ii; j <= i - 1; ++j)
                s -= ComplexMultiply(ai[j - 1], x[j - 1]);
        } else if (s.re != 0.0 || s.im != 0.0) {
            ii = i;
        }
        x[i - 1] = s;
    }
    // Works upwards, since row i needs the already solved x below it. Only this pass divides,
    // because L has a unit diagonal.
    for (int i = n; i >= 1; --i) {
        const AComplex* ai = a + static_cast<long>(i - 1) * ld;
        AComplex s = x[i - 1];
        for (int j = i + 1; j <= n; ++j)
            s -= ComplexMultiply(ai[j - 1], x[j - 1]);
        x[i - 1] = ComplexDivide(s, ai[i - 1]);
    }
    return 0;
}

namespace {

// X := A⁻¹·B for the n×n A and n×nc B through the split-complex solve; X (already sized
// and zero) stays zero when A is singular. 0 done, 1 singular.
int SolveThroughKernel(const ComplexMatrix& A, const AComplex* b, int nc, ComplexMatrix& X)
{
    const int n = A.Rows();
    network_convert::ConversionWorkspace& ws = network_convert::ThreadWorkspace();
    ws.Reserve(n, nc);
    double* ar = ws.Plane(0);
    double* ai = ws.Plane(1);
    double* br = ws.Plane(2);
    double* bi = ws.Plane(3);
    const AComplex* a = A.Data();
    for (long k = 0; k < static_cast<long>(n) * n; ++k) {
        ar[k] = a[k].re;
        ai[k] = a[k].im;
    }
    const long nb = static_cast<long>(n) * nc;
    for (long k = 0; k < nb; ++k) {
        // A null b stands for the identity, whose ones are set below; nc must then equal n.
        br[k] = b != nullptr ? b[k].re : 0.0;
        bi[k] = b != nullptr ? b[k].im : 0.0;
    }
    if (b == nullptr)
        for (int i = 0; i < n; ++i)
            br[static_cast<long>(i) * nc + i] = 1.0;
    if (network_convert::SolveSplit(ar, ai, br, bi, n, nc) != 0)
        return 1;
    AComplex* x = X.Data();
    // The solve returns the solution in the planes that held the right-hand side.
    for (long k = 0; k < nb; ++k)
        x[k] = AComplex(br[k], bi[k]);
    return 0;
}

}  // namespace

int InvertMatrix(const ComplexMatrix& A, ComplexMatrix& result)
{
    // result must not be A itself, since it is cleared before A is read.
    result.SetZero(A.Cols(), A.Rows());
    const int n = A.Rows();
    if (n == 0 || A.Cols() == 0 || n != A.Cols())
        return 2;
    return SolveThroughKernel(A, nullptr, n, result);
}

ComplexMatrix Inverse(const ComplexMatrix& A)
{
    ComplexMatrix result;
    InvertMatrix(A, result);
    return result;
}

int SolveLinear(const ComplexMatrix& A, const ComplexMatrix& B, ComplexMatrix& X)
{
    // X must be neither A nor B for the same reason. It has one row per column of A, as the
    // product A·X requires.
    X.SetZero(A.Cols(), B.Cols());
    const int n = A.Rows();
    if (n == 0 || A.Cols() == 0 || n != A.Cols())
        return 2;
    if (!NETWORK_CHECK(B.Rows() == n, "B.rows == A.rows"))
        return 2;
    return SolveThroughKernel(A, B.Data(), B.Cols(), X);
}
