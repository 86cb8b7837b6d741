// Kernels of the S, Y and Z conversions. They work in a ConversionWorkspace that is reused
// from one point of a sweep to the next, so a conversion allocates nothing but its result;
// the dense solves keep real and imaginary parts in separate planes so that their inner
// loops run on plain arrays of doubles. A reference matrix is either diagonal (element-wise
// roots, computed at every point: n square roots) or full (its square roots come from an
// eigen-decomposition, kept in the workspace for as long as the matrix does not change).
#pragma once

#include <vector>

#include "network/AComplex.h"
#include "network/ComplexMatrix.h"

namespace network_convert {

// The roots of a reference matrix Zr as the conversions use them: Zr^1/2 and Zr^-1/2,
// either as the diagonals of diagonal matrices (n elements each) or as full n×n matrices.
// A zero diagonal element has a zero inverse root (as the real power of the matrix gives).
struct ReferenceRoots {
    bool ok = false;
    bool diagonal = false;
    const AComplex* root = nullptr;
    const AComplex* inverseRoot = nullptr;
};

class ConversionWorkspace {
public:
    ConversionWorkspace();
    ~ConversionWorkspace();
    ConversionWorkspace(const ConversionWorkspace&) = delete;
    ConversionWorkspace& operator=(const ConversionWorkspace&) = delete;

    // Makes room for n×n conversions and n×m right-hand sides (n, m ≥ 0); the buffers only
    // ever grow. The planes hold n·max(n, m) elements, matrices n·n, vectors and reals n.
    void Reserve(int n, int m = 0);

    enum RootKind : int { kRoot = 1, kInverseRoot = 2 };
    // Roots of the n×n reference matrix zr (n = zr.Rows()); which says the roots needed
    // (kRoot, kInverseRoot or both). A diagonal zr gets element-wise roots; a full one its
    // cached roots (each computed once for each distinct matrix, a few matrices kept). The
    // pointers stay valid until the next call. Not ok when zr is not square or its
    // decomposition fails, as the matrix functions answer.
    ReferenceRoots RootsOf(const ComplexMatrix& zr, int which);

    // Number of eigen-decompositions made for full reference matrices (for tests).
    int RootComputations() const { return rootComputations_; }

    // ---- scratch storage of the kernels (n×n each after Reserve(n)) ----
    double* Plane(int slot) { return planes_[static_cast<size_t>(slot)].data(); }
    AComplex* Matrix(int slot) { return matrices_[static_cast<size_t>(slot)].data(); }
    AComplex* Vector(int slot) { return vectors_[static_cast<size_t>(slot)].data(); }
    double* Reals(int slot) { return reals_[static_cast<size_t>(slot)].data(); }

    static constexpr int kPlanes = 4;
    static constexpr int kMatrices = 2;
    static constexpr int kVectors = 3;
    static constexpr int kReals = 2;

private:
    struct CachedRoots {
        ComplexMatrix zr;
        ComplexMatrix root;
        ComplexMatrix inverseRoot;
        int computed = 0;  // RootKind bits computed
        int failed = 0;    // RootKind bits whose computation failed
    };
    static constexpr int kCachedRoots = 4;

    int capacityN_ = 0;
    int capacityPlane_ = 0;
    std::vector<double> planes_[kPlanes];
    std::vector<AComplex> matrices_[kMatrices];
    std::vector<AComplex> vectors_[kVectors];
    std::vector<double> reals_[kReals];
    CachedRoots cache_[kCachedRoots];
    int cacheNext_ = 0;
    int rootComputations_ = 0;
};

// Whether every element off the diagonal of the square matrix M is zero.
bool IsDiagonal(const ComplexMatrix& M);

// Solves A·X = B in place of B for the n×n split-complex A (planes ar, ai) and the n×m
// split-complex B (planes br, bi), all row-major; A is overwritten by its LU factors.
// Partial pivoting by the largest modulus, reciprocal pivots. 0 done, 1 singular (a zero
// pivot: B is then left part-solved, the caller sets the answer).
int SolveSplit(double* ar, double* ai, double* br, double* bi, int n, int m);

// out := ±(I + s·M)⁻¹·(I − s·M) for the n×n M (s = ±1; the minus sign with negate), then
// out(j, k) scaled by f_j·f_k when f is not null (out may be M). On a singular system out
// is zero and the result 1, else 0.
int Cayley(const AComplex* M, int n, double s, const AComplex* f, bool negate, AComplex* out,
           ConversionWorkspace& ws);

// The renormalisation of S to a new diagonal reference: ȳ = (I + S)⁻¹·(I − S),
// ȳ'(j, k) = ȳ(j, k)·d_j·d_k, S' = (I + ȳ')⁻¹·(I − ȳ'), written to out (may be S).
// 0 done; 1 when I + S is singular (out untouched: the caller takes the general path);
// 2 when I + ȳ' is singular (out zero).
int RenormalizeDiagonal(const AComplex* S, int n, const AComplex* d, AComplex* out, ConversionWorkspace& ws);

// out := M⁻¹ for the n×n M; out zero and 1 when M is singular.
int InvertInto(const AComplex* M, int n, AComplex* out, ConversionWorkspace& ws);

// out(j, k) = M(j, k)·(r_j·r_k) for n×n M; out may be M.
void ScaleSymmetric(const AComplex* M, int n, const AComplex* r, AComplex* out);

// out := A·B·A for n×n matrices (out must not be A or B); uses the workspace's matrix 1.
void Sandwich(const AComplex* A, const AComplex* B, int n, AComplex* out, ConversionWorkspace& ws);

// The workspace of this thread, for code that converts without a solution at hand.
ConversionWorkspace& ThreadWorkspace();

}  // namespace network_convert
