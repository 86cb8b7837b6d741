/*
 * Provides the matrix steps for Cayley transforms, renormalisation, inversion and reference roots,
 * with scratch memory held in a ConversionWorkspace. The solving kernels reserve the workspace,
 * load the left-hand matrix into planes 0 and 1 and the right-hand sides into planes 2 and 3, run
 * SolveSplit, which leaves the solution in planes 2 and 3, and copy it out. They share these
 * planes, so each solve overwrites what an earlier one left there. RootsOf keeps its results in
 * two workspace vectors or in a cache, apart from the planes.
 */
#include "network/ConversionKernels.h"

#include <algorithm>
#include <cmath>

#include "network/ComplexEigen.h"

namespace network_convert {

ConversionWorkspace::ConversionWorkspace() = default;
ConversionWorkspace::~ConversionWorkspace() = default;

// Buffers grow and are not shrunk. Growing may move them, so pointers into the workspace have to
// be fetched after this call, as the kernels below do.
void ConversionWorkspace::Reserve(int n, int m)
{
    if (n < 0 || m < 0)
        return;
    // Large enough for the n×n matrix as well as the n×m right-hand sides: n = 2 and m = 5 need 10
    // elements.
    const int plane = n * std::max(n, m);
    if (plane > capacityPlane_) {
        for (auto& p : planes_)
            p.resize(static_cast<size_t>(plane));
        capacityPlane_ = plane;
    }
    if (n > capacityN_) {
        for (auto& mat : matrices_)
            mat.resize(static_cast<size_t>(n) * static_cast<size_t>(n));
        for (auto& v : vectors_)
            v.resize(static_cast<size_t>(n));
        for (auto& r : reals_)
            r.resize(static_cast<size_t>(n));
        capacityN_ = n;
    }
}

// Tests for exact zeros without a tolerance. A NaN off the diagonal compares unequal to zero, so
// such a matrix is not diagonal.
bool IsDiagonal(const ComplexMatrix& M)
{
    const int n = M.Rows();
    const AComplex* m = M.Data();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < M.Cols(); ++j)
            if (i != j && (m[static_cast<long>(i) * M.Cols() + j].re != 0.0 ||
                           m[static_cast<long>(i) * M.Cols() + j].im != 0.0))
                return false;
    return true;
}

namespace {

// The comparison has no tolerance: a reference matrix that differs slightly gets a cache entry of
// its own.
bool SameMatrix(const ComplexMatrix& a, const ComplexMatrix& b)
{
    if (a.Rows() != b.Rows() || a.Cols() != b.Cols())
        return false;
    const AComplex* x = a.Data();
    const AComplex* y = b.Data();
    for (int k = 0; k < a.Size(); ++k)
        if (x[k] != y[k])
            return false;
    return true;
}

}  // namespace

// For a diagonal matrix both roots are returned as n elements, whatever which asks for; otherwise
// they are full matrices owned by a cache entry. The pointers last until a later call reuses those
// vectors or that entry.
ReferenceRoots ConversionWorkspace::RootsOf(const ComplexMatrix& zr, int which)
{
    ReferenceRoots r;
    const int n = zr.Rows();
    if (n <= 0 || zr.Cols() != n)
        return r;
    if (IsDiagonal(zr)) {
        // What the matrix functions give for a diagonal matrix, element by element.
        Reserve(n);
        AComplex* root = Vector(0);
        AComplex* inverse = Vector(1);
        const AComplex* z = zr.Data();
        for (int i = 0; i < n; ++i) {
            const AComplex zi = z[static_cast<long>(i) * n + i];
            if (!IsEigenInputElement(zi))
                return r;
            root[i] = ComplexSqrt(zi);
            // A zero element gets the inverse root 0 in place of a division by zero; an element of
            // 4 gives 2 and 0.5.
            inverse[i] = (zi.re == 0.0 && zi.im == 0.0) ? AComplex() : ComplexDivide(AComplex(1.0), root[i]);
        }
        r.ok = true;
        r.diagonal = true;
        r.root = root;
        r.inverseRoot = inverse;
        return r;
    }
    CachedRoots* entry = nullptr;
    // An entry with computed = 0 holds no root yet and is passed over.
    for (auto& c : cache_)
        if (c.computed != 0 && SameMatrix(c.zr, zr)) {
            entry = &c;
            break;
        }
    if (entry == nullptr) {
        // Entries are replaced in turn, the oldest first. Both bit masks are reset, or the roots
        // of the previous matrix would pass for those of the new one.
        entry = &cache_[cacheNext_];
        cacheNext_ = (cacheNext_ + 1) % kCachedRoots;
        entry->zr.Assign(zr);
        entry->computed = 0;
        entry->failed = 0;
    }
    // Each root is computed when first asked for: a call for kRoot followed by one for both kinds
    // computes just the inverse root the second time.
    for (int kind : {kRoot, kInverseRoot}) {
        if ((which & kind) == 0 || (entry->computed & kind) != 0)
            continue;
        ++rootComputations_;
        const bool ok = kind == kRoot ? ComplexMatrixSqrt(zr, entry->root)
                                      : ComplexMatrixPower(zr, entry->inverseRoot, -0.5);
        // Set on failure too, so a root that failed is not tried again while the entry stays in
        // the cache.
        entry->computed |= kind;
        if (!ok)
            entry->failed |= kind;
    }
    // A failure counts only for the kinds asked for; a failed inverse root does not block a call
    // for the root.
    if ((entry->failed & which) != 0)
        return r;
    r.ok = true;
    r.root = (which & kRoot) != 0 ? entry->root.Data() : nullptr;
    r.inverseRoot = (which & kInverseRoot) != 0 ? entry->inverseRoot.Data() : nullptr;
    return r;
}

// ---- the dense solve --------------------------------------------------------

namespace {

// y -= l·x over m split-complex elements.
inline void SubtractScaled(double* __restrict yr, double* __restrict yi, const double* __restrict xr,
                           const double* __restrict xi, double lr, double li, int m)
{
    // The x and y rows must not overlap, as __restrict promises the compiler. The callers pass two
    // different rows.
    for (int c = 0; c < m; ++c) {
        const double pr = lr * xr[c] - li * xi[c];
        const double pi = lr * xi[c] + li * xr[c];
        yr[c] -= pr;
        yi[c] -= pi;
    }
}

// y *= l over m split-complex elements.
inline void ScaleRow(double* __restrict yr, double* __restrict yi, double lr, double li, int m)
{
    for (int c = 0; c < m; ++c) {
        // Both products need the old element, so they are complete before either part is stored.
        const double r = lr * yr[c] - li * yi[c];
        const double i = lr * yi[c] + li * yr[c];
        yr[c] = r;
        yi[c] = i;
    }
}

// The row at or below j holding the largest modulus in column j; -1 when all are zero
// (their squared moduli, as the modulus itself, vanish).
int PivotRow(const double* ar, const double* ai, int n, int j)
{
    int p = j;
    double t = ar[j * n + j] * ar[j * n + j] + ai[j * n + j] * ai[j * n + j];
    for (int i = j + 1; i < n; ++i) {
        const double v = ar[i * n + j] * ar[i * n + j] + ai[i * n + j] * ai[i * n + j];
        // The strict comparison keeps the upper row on a tie, which saves a swap.
        if (v > t) {
            p = i;
            t = v;
        }
    }
    // A NaN column goes on (and spreads NaN), as the general factorisation does.
    return t <= 0.0 ? -1 : p;
}

}  // namespace

namespace {

// The solve for N×N systems with N right-hand sides when N > 0 (loops of known length, which
// the compiler unrolls), else for the n×n system with m right-hand sides.
template <int N>
int SolveSplitOf(double* ar, double* ai, double* br, double* bi, int nDynamic, int mDynamic)
{
    // Gaussian elimination with row pivoting that solves A·X = B in place: X replaces B, and A is
    // used up. On a return of 1 both are left partly reduced.
    const int n = N > 0 ? N : nDynamic;
    const int m = N > 0 ? N : mDynamic;
    for (int j = 0; j < n; ++j) {
        const int p = PivotRow(ar, ai, n, j);
        if (p < 0)
            return 1;
        if (p != j) {
            // In A the swap starts at column j, because the entries to its left are not read
            // again. The right-hand sides are swapped over their full width.
            std::swap_ranges(ar + j * n + j, ar + j * n + n, ar + p * n + j);
            std::swap_ranges(ai + j * n + j, ai + j * n + n, ai + p * n + j);
            std::swap_ranges(br + j * m, br + j * m + m, br + p * m);
            std::swap_ranges(bi + j * m, bi + j * m + m, bi + p * m);
        }
        // The reciprocal pivot replaces the pivot (back substitution multiplies by it).
        const double pr = ar[j * n + j];
        const double pi = ai[j * n + j];
        // 1/(pr + j·pi) is the conjugate divided by the squared modulus. A pivot of 3 + 4j gives e
        // = 0.04 and the reciprocal 0.12 − 0.16j.
        const double e = 1.0 / (pr * pr + pi * pi);
        const double rr = pr * e;
        const double ri = -pi * e;
        ar[j * n + j] = rr;
        ai[j * n + j] = ri;
        for (int i = j + 1; i < n; ++i) {
            const double xr = ar[i * n + j];
            const double xi = ai[i * n + j];
            const double lr = xr * rr - xi * ri;
            const double li = xr * ri + xi * rr;
            // Starts right of column j. The eliminated entries keep their old values, since back
            // substitution reads the diagonal and what lies above it.
            SubtractScaled(ar + i * n + j + 1, ai + i * n + j + 1, ar + j * n + j + 1, ai + j * n + j + 1, lr, li,
                           n - j - 1);
            SubtractScaled(br + i * m, bi + i * m, br + j * m, bi + j * m, lr, li, m);
        }
    }
    // Runs from the last row up, so rows k > i already hold their solution when row i subtracts
    // them; the stored reciprocal pivot then completes row i.
    for (int i = n - 1; i >= 0; --i) {
        for (int k = i + 1; k < n; ++k)
            SubtractScaled(br + i * m, bi + i * m, br + k * m, bi + k * m, ar[i * n + k], ai[i * n + k], m);
        ScaleRow(br + i * m, bi + i * m, ar[i * n + i], ai[i * n + i], m);
    }
    return 0;
}

}  // namespace

int SolveSplit(double* ar, double* ai, double* br, double* bi, int n, int m)
{
    if (n == m) {
        // Square systems up to size 4 get loops of fixed length; the steps are the same as in the
        // general case.
        switch (n) {
        case 1: return SolveSplitOf<1>(ar, ai, br, bi, n, m);
        case 2: return SolveSplitOf<2>(ar, ai, br, bi, n, m);
        case 3: return SolveSplitOf<3>(ar, ai, br, bi, n, m);
        case 4: return SolveSplitOf<4>(ar, ai, br, bi, n, m);
        default: break;
        }
    }
    return SolveSplitOf<0>(ar, ai, br, bi, n, m);
}

namespace {

// Planes 0, 1 := I + s·M; planes 2, 3 := I − s·M.
void LoadCayley(const AComplex* M, int n, double s, ConversionWorkspace& ws)
{
    // Fills the four planes from M before any result is written, which lets the callers pass the
    // same array for input and output.
    double* ar = ws.Plane(0);
    double* ai = ws.Plane(1);
    double* br = ws.Plane(2);
    double* bi = ws.Plane(3);
    const int nn = n * n;
    for (int k = 0; k < nn; ++k) {
        const double xr = s * M[k].re;
        const double xi = s * M[k].im;
        ar[k] = xr;
        ai[k] = xi;
        br[k] = -xr;
        bi[k] = -xi;
    }
    for (int i = 0; i < n; ++i) {
        ar[i * n + i] += 1.0;
        br[i * n + i] += 1.0;
    }
}

// out(j, k) := ±X(j, k)·(f_j·f_k) (f null: no scaling) from planes 2, 3.
void StoreSolution(int n, const AComplex* f, bool negate, AComplex* out, ConversionWorkspace& ws)
{
    const double* br = ws.Plane(2);
    const double* bi = ws.Plane(3);
    const double sign = negate ? -1.0 : 1.0;
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) {
            const AComplex x(sign * br[j * n + k], sign * bi[j * n + k]);
            out[j * n + k] = f != nullptr ? ComplexMultiply(x, ComplexMultiply(f[j], f[k])) : x;
        }
}

}  // namespace

// Solves (I + s·M)·X = I − s·M and stores ±X, scaled by f_j·f_k when f is given. For n = 1, s = 1
// and M = 3 this is (1 − 3)/(1 + 3) = −0.5, or 0.5 with negate. A singular I + s·M gives zeros and
// a return of 1.
int Cayley(const AComplex* M, int n, double s, const AComplex* f, bool negate, AComplex* out,
           ConversionWorkspace& ws)
{
    if (n <= 0)
        return 0;
    ws.Reserve(n);
    LoadCayley(M, n, s, ws);
    if (SolveSplit(ws.Plane(0), ws.Plane(1), ws.Plane(2), ws.Plane(3), n, n) != 0) {
        std::fill(out, out + n * n, AComplex());
        return 1;
    }
    StoreSolution(n, f, negate, out, ws);
    return 0;
}

// Applies the Cayley transform, scales its result by d_j·d_k, and applies the transform again. For
// n = 1, S = 0 and d = 2 the steps are 1, 4 and (1 − 4)/(1 + 4) = −0.6. A return of 1 means the
// first solve failed and out was not written; 2 means the second failed and out was set to zero.
int RenormalizeDiagonal(const AComplex* S, int n, const AComplex* d, AComplex* out, ConversionWorkspace& ws)
{
    if (n <= 0)
        return 0;
    ws.Reserve(n);
    LoadCayley(S, n, 1.0, ws);
    double* ar = ws.Plane(0);
    double* ai = ws.Plane(1);
    double* br = ws.Plane(2);
    double* bi = ws.Plane(3);
    if (SolveSplit(ar, ai, br, bi, n, n) != 0)
        return 1;
    // ȳ' = ȳ·d_j·d_k; planes 0, 1 := I + ȳ', planes 2, 3 := I − ȳ'.
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) {
            // The element is read from planes 2, 3 before they are overwritten. Planes 0, 1 are
            // free again, as the first solve has used up its matrix.
            const AComplex y = ComplexMultiply(AComplex(br[j * n + k], bi[j * n + k]), ComplexMultiply(d[j], d[k]));
            ar[j * n + k] = y.re;
            ai[j * n + k] = y.im;
            br[j * n + k] = -y.re;
            bi[j * n + k] = -y.im;
        }
    for (int i = 0; i < n; ++i) {
        ar[i * n + i] += 1.0;
        br[i * n + i] += 1.0;
    }
    if (SolveSplit(ar, ai, br, bi, n, n) != 0) {
        std::fill(out, out + n * n, AComplex());
        return 2;
    }
    StoreSolution(n, nullptr, false, out, ws);
    return 0;
}

// Solves M·X = I. M is copied into the planes first, so out may be the same array as M; a singular
// M gives zeros and a return of 1.
int InvertInto(const AComplex* M, int n, AComplex* out, ConversionWorkspace& ws)
{
    if (n <= 0)
        return 0;
    ws.Reserve(n);
    double* ar = ws.Plane(0);
    double* ai = ws.Plane(1);
    double* br = ws.Plane(2);
    double* bi = ws.Plane(3);
    for (int k = 0; k < n * n; ++k) {
        ar[k] = M[k].re;
        ai[k] = M[k].im;
        br[k] = 0.0;
        bi[k] = 0.0;
    }
    for (int i = 0; i < n; ++i)
        br[i * n + i] = 1.0;
    if (SolveSplit(ar, ai, br, bi, n, n) != 0) {
        std::fill(out, out + n * n, AComplex());
        return 1;
    }
    StoreSolution(n, nullptr, false, out, ws);
    return 0;
}

// Multiplies M from both sides by the diagonal matrix of r without forming that matrix. With r =
// (2, 3), element (0, 1) is multiplied by 6.
void ScaleSymmetric(const AComplex* M, int n, const AComplex* r, AComplex* out)
{
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k)
            out[j * n + k] = ComplexMultiply(M[j * n + k], ComplexMultiply(r[j], r[k]));
}

// Forms A·B·A in two products. Matrix(1) takes the intermediate A·B, so neither input may lie
// there.
void Sandwich(const AComplex* A, const AComplex* B, int n, AComplex* out, ConversionWorkspace& ws)
{
    ws.Reserve(n);
    AComplex* t = ws.Matrix(1);
    MultiplyInto(A, B, n, n, n, t);
    MultiplyInto(t, A, n, n, n, out);
}

// One workspace per thread, kept until the thread ends, so buffers and cached roots carry over
// between calls without locking. Code on the same thread that calls this shares its contents.
ConversionWorkspace& ThreadWorkspace()
{
    static thread_local ConversionWorkspace workspace;
    return workspace;
}

}  // namespace network_convert
