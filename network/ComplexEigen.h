// Eigenvalues and eigenvectors of general complex square matrices through the system
// LAPACK, and the matrix functions built on them: square root and real power of a
// diagonalisable matrix, each as V·diag(f(λ))·V⁻¹.
#pragma once

#include "network/AComplex.h"
#include "network/ComplexMatrix.h"
#include "network/ComplexVector.h"

// Whether an element may enter the decomposition: finite, neither part beyond 1e150 in
// modulus (larger ones would overflow the balancing sums inside LAPACK, whose error
// handler stops the process).
bool IsEigenInputElement(const AComplex& a);

// result[j][i] = source[i][j] (no conjugation); result becomes source.cols × source.rows.
void TransposeComplexMatrix(ComplexMatrix& result, const ComplexMatrix& source);

// Eigen-decomposition of the square matrix A. The eigenvalues go to w (resized to n);
// with wantVectors, the unit-norm right eigenvectors go to the columns of V. True when
// every LAPACK call succeeded. A matrix that is not square, empty, or holds non-finite or
// enormous elements is refused (false) before LAPACK sees it.
bool SolveComplexEigen(const ComplexMatrix& A, ComplexVector& w, ComplexMatrix& V, bool wantVectors,
                       bool balance, bool orthogonalize);

// R := A^(1/2); false (R unchanged) for a non-square matrix or a failed decomposition.
bool ComplexMatrixSqrt(const ComplexMatrix& A, ComplexMatrix& R);

// R := A^p; false (R unchanged) for a non-square matrix or a failed decomposition.
bool ComplexMatrixPower(const ComplexMatrix& A, ComplexMatrix& R, double p);

// z raised to e (principal branch); 0^e = 0 for every e, z^0 = 1 otherwise.
AComplex ComplexPow(const AComplex& z, const AComplex& e);

// Pass-throughs to the LAPACK routines with their hidden character lengths.
void CallZHSEQR(const char* job, const char* compz, const int* n, const int* ilo, const int* ihi, AComplex* h,
                const int* ldh, AComplex* w, AComplex* z, const int* ldz, AComplex* work, const int* lwork,
                int* info);
void CallZTREVC(const char* side, const char* howmny, const int* select, const int* n, AComplex* t,
                const int* ldt, AComplex* vl, const int* ldvl, AComplex* vr, const int* ldvr, const int* mm,
                int* m, AComplex* work, double* rwork, int* info);
void CallZGEBAK(const char* job, const char* side, const int* n, const int* ilo, const int* ihi,
                const double* scale, const int* m, AComplex* v, const int* ldv, int* info);
