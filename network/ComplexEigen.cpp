/*
 * Passes a square matrix through a chain of LAPACK calls: balance, reduce to Hessenberg form,
 * build the unitary factor, iterate to Schur form, then optionally recover eigenvectors and undo
 * the balancing. The steps share the index range and scale factors that balancing produces, so
 * their order is fixed, and a non-zero info ends the chain. The project's matrices are row-major
 * and LAPACK's are column-major, hence a transpose on the way in and another on the way out. The
 * square root and power apply a scalar function to the eigenvalues and rebuild a matrix from the
 * result.
 */
#include "network/ComplexEigen.h"

#include <cmath>
#include <cstddef>
#include <vector>

// The Fortran LAPACK routines; each character argument has a hidden length argument.
extern "C" {
void zgebal_(const char* job, const int* n, AComplex* a, const int* lda, int* ilo, int* ihi, double* scale,
             int* info, std::size_t job_len);
void zgehrd_(const int* n, const int* ilo, const int* ihi, AComplex* a, const int* lda, AComplex* tau,
             AComplex* work, const int* lwork, int* info);
void zunghr_(const int* n, const int* ilo, const int* ihi, AComplex* a, const int* lda, const AComplex* tau,
             AComplex* work, const int* lwork, int* info);
void zhseqr_(const char* job, const char* compz, const int* n, const int* ilo, const int* ihi, AComplex* h,
             const int* ldh, AComplex* w, AComplex* z, const int* ldz, AComplex* work, const int* lwork, int* info,
             std::size_t job_len, std::size_t compz_len);
void ztrevc_(const char* side, const char* howmny, const int* select, const int* n, AComplex* t, const int* ldt,
             AComplex* vl, const int* ldvl, AComplex* vr, const int* ldvr, const int* mm, int* m, AComplex* work,
             double* rwork, int* info, std::size_t side_len, std::size_t howmny_len);
void zgebak_(const char* job, const char* side, const int* n, const int* ilo, const int* ihi, const double* scale,
             const int* m, AComplex* v, const int* ldv, int* info, std::size_t job_len, std::size_t side_len);
}

static_assert(sizeof(AComplex) == 2 * sizeof(double), "AComplex must be laid out as a Fortran COMPLEX*16");

void CallZHSEQR(const char* job, const char* compz, const int* n, const int* ilo, const int* ihi, AComplex* h,
                const int* ldh, AComplex* w, AComplex* z, const int* ldz, AComplex* work, const int* lwork,
                int* info)
{
    zhseqr_(job, compz, n, ilo, ihi, h, ldh, w, z, ldz, work, lwork, info, 1, 1);
}

void CallZTREVC(const char* side, const char* howmny, const int* select, const int* n, AComplex* t,
                const int* ldt, AComplex* vl, const int* ldvl, AComplex* vr, const int* ldvr, const int* mm,
                int* m, AComplex* work, double* rwork, int* info)
{
    ztrevc_(side, howmny, select, n, t, ldt, vl, ldvl, vr, ldvr, mm, m, work, rwork, info, 1, 1);
}

void CallZGEBAK(const char* job, const char* side, const int* n, const int* ilo, const int* ihi,
                const double* scale, const int* m, AComplex* v, const int* ldv, int* info)
{
    zgebak_(job, side, n, ilo, ihi, scale, m, v, ldv, info, 1, 1);
}

bool IsEigenInputElement(const AComplex& a)
{
    // Squares stay finite under this bound: 1e150 squared is 1e300, below the double limit of
    // about 1.8e308, while 1e155 squared would overflow.
    return std::isfinite(a.re) && std::isfinite(a.im) && std::fabs(a.re) <= 1e150 && std::fabs(a.im) <= 1e150;
}

void TransposeComplexMatrix(ComplexMatrix& result, const ComplexMatrix& source)
{
    const int m = source.Rows();
    const int n = source.Cols();
    // result must be a different object from source, because it is cleared here before the
    // elements are read.
    result.SetZero(n, m);
    const AComplex* s = source.Data();
    AComplex* r = result.Data();
    // For a 2×3 source, element (0, 2) sits at index 2 and lands at 2·2 + 0 = 4 in the 3×2 result.
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j)
            r[static_cast<long>(j) * m + i] = s[static_cast<long>(i) * n + j];
}

namespace {

bool FitForLapack(const ComplexMatrix& A)
{
    const AComplex* a = A.Data();
    for (int k = 0; k < A.Size(); ++k)
        if (!IsEigenInputElement(a[k]))
            return false;
    return true;
}

// Divides column j by its Euclidean length, so the column must be non-zero. A column (3, 4i) has
// sum 9 + 16 = 25 and is divided by 5.
void NormaliseColumn(ComplexMatrix& V, int j)
{
    const int n = V.Rows();
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        const AComplex& v = V[k][j];
        sum += v.re * v.re + v.im * v.im;
    }
    const double norm = std::sqrt(sum);
    for (int k = 0; k < n; ++k)
        V[k][j] = ComplexDivideByReal(V[k][j], norm);
}

}  // namespace

bool SolveComplexEigen(const ComplexMatrix& input, ComplexVector& w, ComplexMatrix& V, bool wantVectors,
                       bool balance, bool orthogonalize)
{
    const int n = input.Rows();
    if (n <= 0 || input.Cols() != n || !FitForLapack(input))
        return false;

    ComplexMatrix A;
    // LAPACK overwrites its input, so it gets this copy. Without the transpose it would decompose
    // the transposed matrix, which has the same eigenvalues but in general other eigenvectors.
    TransposeComplexMatrix(A, input);
    std::vector<double> scale(static_cast<size_t>(n), 0.0);
    std::vector<AComplex> tau(static_cast<size_t>(n > 1 ? n - 1 : 1));
    // One buffer serves the whole chain: the routines that take lwork need at least n elements,
    // and ztrevc, which takes no length, needs 2n.
    const int lwork = 32 * n;
    std::vector<AComplex> work(static_cast<size_t>(lwork));
    std::vector<AComplex> eig(static_cast<size_t>(n));
    int ilo = 0;
    int ihi = n;
    int info = 0;
    const int lda = n;

    // The same job must go to zgebal and later to zgebak, or the back-transformation would not
    // match the balancing that was done.
    const char* job = balance ? "B" : "N";
    zgebal_(job, &n, A.Data(), &lda, &ilo, &ihi, scale.data(), &info, 1);
    if (info != 0)
        return false;
    zgehrd_(&n, &ilo, &ihi, A.Data(), &lda, tau.data(), work.data(), &lwork, &info);
    if (info != 0)
        return false;
    // zgehrd leaves the Hessenberg matrix and the reflectors of the unitary factor together in A.
    // H keeps the former, since zunghr expands the reflectors over A.
    ComplexMatrix H(A);
    zunghr_(&n, &ilo, &ihi, A.Data(), &lda, tau.data(), work.data(), &lwork, &info);
    if (info != 0)
        return false;
    // With vectors, H becomes the full triangular Schur form and A accumulates the Schur vectors.
    // Without them only eigenvalues are computed and A is not used.
    CallZHSEQR(wantVectors ? "S" : "E", wantVectors ? "V" : "N", &n, &ilo, &ihi, H.Data(), &lda, eig.data(),
               A.Data(), &lda, work.data(), &lwork, &info);
    if (info != 0)
        return false;
    // From here on w holds the new eigenvalues even if a later step returns false; V is still
    // untouched until both eigenvector calls have succeeded.
    if (w.Size() != n)
        w.Resize(n);
    w.CopyFrom(eig.data());
    if (!wantVectors)
        return true;

    // With side R and howmny B, ztrevc reads neither VL nor select; they only fill the argument
    // list.
    ComplexMatrix VL(n, n);
    std::vector<double> rwork(static_cast<size_t>(n), 0.0);
    std::vector<int> select(static_cast<size_t>(n), 1);
    int m = 0;
    // B makes ztrevc multiply the triangular eigenvectors by the Schur vectors already in A,
    // giving eigenvectors of the balanced matrix.
    CallZTREVC("R", "B", select.data(), &n, H.Data(), &lda, VL.Data(), &lda, A.Data(), &lda, &n, &m, work.data(),
               rwork.data(), &info);
    if (info != 0)
        return false;
    CallZGEBAK(job, "R", &n, &ilo, &ihi, scale.data(), &n, A.Data(), &lda, &info);
    if (info != 0)
        return false;
    TransposeComplexMatrix(V, A);

    // Undoing the balancing changes column lengths, so normalising has to come after zgebak.
    for (int j = 0; j < n; ++j)
        NormaliseColumn(V, j);

    // Gram-Schmidt among eigenvectors whose eigenvalues differ by less than 1e-14; a combination
    // of vectors with one shared eigenvalue is again an eigenvector. With v_i = (1, 0) and v_j =
    // (0.6, 0.8), s is 0.6, v_j becomes (0, 0.8) and is rescaled to (0, 1).
    if (orthogonalize) {
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                if (!(ComplexAbs(w[j] - w[i]) < 1e-14))
                    continue;
                AComplex s;
                for (int k = 0; k < n; ++k)
                    s += ComplexMultiply(ComplexConj(V[k][i]), V[k][j]);
                if (ComplexAbs(s) >= 1e-14) {
                    for (int k = 0; k < n; ++k)
                        V[k][j] -= ComplexMultiply(s, V[k][i]);
                    NormaliseColumn(V, j);
                }
            }
        }
    }
    return true;
}

namespace {

template <typename F>
bool ApplyMatrixFunction(const ComplexMatrix& A, ComplexMatrix& R, F f)
{
    const int n = A.Rows();
    if (A.Cols() != n)
        return false;
    ComplexVector w(n);
    ComplexMatrix V(n, n);
    if (!SolveComplexEigen(A, w, V, true, true, false))
        return false;
    ComplexMatrix D(n, n);
    for (int i = 0; i < n; ++i)
        D[i][i] = f(w[i]);
    // Eigenvectors of a general matrix need not be orthogonal, so a true inverse is used, not the
    // conjugate transpose. R is assigned last, which lets it be the same object as A.
    R = MultiplyMatrices(MultiplyMatrices(V, D), Inverse(V));
    return true;
}

}  // namespace

bool ComplexMatrixSqrt(const ComplexMatrix& A, ComplexMatrix& R)
{
    return ApplyMatrixFunction(A, R, [](const AComplex& l) { return ComplexSqrt(l); });
}

bool ComplexMatrixPower(const ComplexMatrix& A, ComplexMatrix& R, double p)
{
    // A zero eigenvalue stays 0 for every p, including zero and negative powers.
    return ApplyMatrixFunction(A, R, [p](const AComplex& l) { return ComplexPow(l, AComplex(p, 0.0)); });
}

AComplex ComplexPow(const AComplex& z, const AComplex& e)
{
    const double x = z.re, y = z.im;
    if (x == 0.0 && y == 0.0)
        return AComplex(0.0, 0.0);
    if (e.re == 0.0 && e.im == 0.0)
        return AComplex(1.0, 0.0);
    double modulus;
    // Dividing by the larger part keeps r within ±1, so nothing large is squared: parts of 1e200
    // each give r = 1 and a modulus near 1.414e200.
    if (std::fabs(x) >= std::fabs(y)) {
        const double r = y / x;
        modulus = std::fabs(x) * std::sqrt(r * r + 1.0);
    } else {
        const double r = x / y;
        modulus = std::fabs(y) * std::sqrt(r * r + 1.0);
    }
    const double L = std::log(modulus);
    const double theta = std::atan2(y, x);
    // The exponent is e·(L + iθ), split into its real part for M and its imaginary part for phi.
    // For z = -4 and e = 0.5, L = ln 4 and θ = π, so M = 2, phi = π/2 and the result is 2i up to
    // rounding.
    const double M = std::exp(e.re * L - e.im * theta);
    const double phi = e.im * L + e.re * theta;
    return AComplex(M * std::cos(phi), M * std::sin(phi));
}
