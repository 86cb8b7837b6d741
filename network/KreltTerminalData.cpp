/*
 * Turns a modal solution point into a terminal one and keeps the matrices that result. Convert
 * copies T and P, combines rows of T for differential pairs, solves for R and then fills S, Y, Z
 * and the port impedance; these steps need an R that was solved from the same T they are given.
 * Afterwards Y, Z or a renormalised S can be computed from the held S and its reference
 * impedances. Where a step passes on the code of a solve or inversion, NoteSolve ties it to the
 * quantity concerned. The point owns T and P through raw pointers, so Assign copies them deeply.
 */
#include "network/KreltTerminalData.h"

#include "network/KreltModalData.h"
#include "network/NetworkAssert.h"
#include "network/NetworkPostprocSetup.h"
#include "network/NetworkQuantityKind.h"
#include "network/NetworkVisitors.h"

namespace {

ComplexMatrix Identity(int n)
{
    ComplexMatrix I;
    I.SetIdentity(n);
    return I;
}

ComplexMatrix ConjugateTranspose(const ComplexMatrix& A)
{
    ComplexMatrix H(A.Cols(), A.Rows());
    for (int i = 0; i < A.Rows(); ++i)
        for (int j = 0; j < A.Cols(); ++j)
            H(j, i) = ComplexConj(A(i, j));
    return H;
}

// diag(z)^(1/2) or, with inverse, diag(z)^(-1/2) (a zero root gives infinities).
ComplexVector RootScale(const ComplexVector& z, bool inverse)
{
    // An entry of 4 gives 2, or 0.5 with inverse. The root is tested before dividing, so a zero
    // root does not reach ComplexDivide.
    ComplexVector r(z.Size());
    for (int i = 0; i < z.Size(); ++i) {
        const AComplex s = ComplexSqrt(z[i]);
        if (!inverse)
            r[i] = s;
        else if (s.re == 0.0 && s.im == 0.0)
            r[i] = AComplex(AComplex_limits<double>::kInfinity, AComplex_limits<double>::kInfinity);
        else
            r[i] = ComplexDivide(AComplex(1.0), s);
    }
    return r;
}

// diag(d)·M and M·diag(d).
ComplexMatrix ScaleRows(const ComplexVector& d, const ComplexMatrix& M)
{
    ComplexMatrix R(M);
    for (int i = 0; i < M.Rows(); ++i)
        for (int j = 0; j < M.Cols(); ++j)
            R(i, j) = d[i] * M(i, j);
    return R;
}

ComplexMatrix ScaleCols(const ComplexMatrix& M, const ComplexVector& d)
{
    ComplexMatrix R(M);
    for (int i = 0; i < M.Rows(); ++i)
        for (int j = 0; j < M.Cols(); ++j)
            R(i, j) = M(i, j) * d[j];
    return R;
}

// A⁻¹·B, the zero matrix when A cannot be solved; code, when given, is or-ed with the
// solve's code (0 when solved), for the derivation it belongs to to note.
ComplexMatrix Solve(const ComplexMatrix& A, const ComplexMatrix& B, int* code = nullptr)
{
    ComplexMatrix X(A.Cols(), B.Cols());
    const int r = SolveLinear(A, B, X);
    if (code != nullptr)
        *code |= r;
    return X;
}

bool IsSquare(const ComplexMatrix* M, int n)
{
    return M != nullptr && M->Rows() == n && M->Cols() == n;
}

// (I + S)⁻¹·(I − S) and (I − S)⁻¹·(I + S).
ComplexMatrix Cayley(const ComplexMatrix& S, bool plusFirst, int* code = nullptr)
{
    // Both factors are built from the same S and so commute: the result equals (I − S)·(I + S)⁻¹,
    // or the reverse. For a 1×1 S of 0.5, plusFirst gives 0.5/1.5 = 1/3, an admittance relative to
    // the reference; otherwise the result is 3, the matching impedance.
    const ComplexMatrix I = Identity(S.Rows());
    const ComplexMatrix plus = AddComplexMatrices(I, S), minus = SubtractComplexMatrices(I, S);
    return plusFirst ? Solve(plus, minus, code) : Solve(minus, plus, code);
}

}  // namespace

CKreltTerminalData::CKreltTerminalData(CNetworkDataSolution* owner, double frequency)
    : CNetworkTerminalData(owner, frequency)
{
}

CKreltTerminalData::CKreltTerminalData() = default;

CKreltTerminalData::CKreltTerminalData(const CKreltTerminalData& other) : CNetworkTerminalData(other)
{
    m_Size = other.m_Size;
    Assign(other);
}

CKreltTerminalData::CKreltTerminalData(CKreltModalData* modal)
{
    // A null modal gives an empty vector here, and Convert then stops at its own check, leaving an
    // empty point.
    const int n = modal != nullptr ? modal->GetMatrixSize() : 0;
    Convert(modal, ComplexVector(n, AComplex(50.0)), nullptr);
}

CKreltTerminalData::CKreltTerminalData(CKreltModalData* modal, const ComplexVector& referenceImpedances,
                                       const std::vector<CKreltDifferentialPair*>& pairs)
{
    Convert(modal, referenceImpedances, &pairs);
}

CKreltTerminalData::~CKreltTerminalData()
{
    delete m_T;
    delete m_P;
}

void CKreltTerminalData::Convert(CKreltModalData* modal, const ComplexVector& z,
                                 const std::vector<CKreltDifferentialPair*>* pairs)
{
    if (!NETWORK_CHECK(modal != nullptr, "baseData != 0"))
        return;
    const bool hasT = NETWORK_CHECK(modal->GetTerminalTMatrix() != nullptr, "baseData->GetTMatrix() != 0");
    const bool hasP = NETWORK_CHECK(modal->GetTerminalPMatrix() != nullptr, "baseData->GetPMatrix() != 0");
    // Source, frequency and size are set before the matrices are checked, so a point whose T or P
    // is unusable still knows where it belongs.
    SetModalSource(modal);
    SetFrequency(modal->GetFrequency());
    m_Size = modal->GetMatrixSize();
    const int n = m_Size;
    // Matrices of another size than the modal point's solution are not used.
    if (!hasT || !hasP || !IsSquare(modal->GetTerminalTMatrix(), n) || !IsSquare(modal->GetTerminalPMatrix(), n))
        return;
    m_T = new ComplexMatrix(*modal->GetTerminalTMatrix());
    m_P = new ComplexMatrix(*modal->GetTerminalPMatrix());
    // Has to come before R is solved: R depends on T, and the changed T carries the pairs into
    // every matrix computed below.
    if (pairs != nullptr && !pairs->empty())
        ApplyDifferentialPairs(n, *pairs);
    ComplexMatrix* Sm = modal->GetSMatrix(false);
    ComplexMatrix work;
    // Without an n×n modal S, or without one impedance per terminal, S, Y and Z are left unset;
    // the port impedance needs only T and P and is still computed.
    if (IsSquare(Sm, n) && z.Size() == n) {
        ComplexMatrix R;
        ComputeTerminalR(R);
        ComputeTerminalS(R, *Sm, *m_T, z, work);
        ComputeTerminalY(R, *Sm, *m_T, work);
        ComputeTerminalZ(R, *Sm, *m_T, work);
        ComputePortImpedanceMatrix(*m_T, *m_P, &R, work);
    } else {
        ComputePortImpedanceMatrix(*m_T, *m_P, nullptr, work);
    }
}

// Allocates on first use and afterwards hands back the same object, so a recomputed matrix keeps
// its address.
ComplexMatrix& CKreltTerminalData::Held(ComplexMatrix*& held, int n)
{
    if (held == nullptr)
        held = new ComplexMatrix(n, n);
    return *held;
}

void CKreltTerminalData::ComputeTerminalR(ComplexMatrix& R) const
{
    if (m_T == nullptr || m_P == nullptr) {
        R.SetZero(0, 0);
        return;
    }
    // Solving T^H·R = P^H gives R without forming an inverse. For a 1×1 T = 1 and P = 0.02, R is
    // 0.02 and T·R⁻¹ is 50.
    R = Solve(ConjugateTranspose(*m_T), ConjugateTranspose(*m_P));
}

void CKreltTerminalData::ComputeTerminalS(const ComplexMatrix& R, const ComplexMatrix& Sm, const ComplexMatrix& T,
                                          const ComplexVector& z, ComplexMatrix& work)
{
    const int n = T.Rows();
    // With modal waves a and b = Sm·a, the terminal voltages are T·(a + b) and the currents R·(a −
    // b). A is what S would be for Sm = 0, up to the scaling by M. Example: T = 1, R = 0.02 and z
    // = 150 give z·R = 3 and A = (1 − 3)/(1 + 3) = −0.5, the reflection of 50 Ω seen from 150 Ω.
    const ComplexMatrix ZR = ScaleRows(z, R);
    int code = 0;
    const ComplexMatrix A = Solve(AddComplexMatrices(T, ZR), SubtractComplexMatrices(T, ZR), &code);
    // M carries the reference scaling: S = M·G·M⁻¹. In the 1×1 case M cancels out; with several
    // terminals it does not, since the references may differ and T and R mix the modes.
    const ComplexMatrix M =
        AddComplexMatrices(ScaleRows(RootScale(z, true), T), ScaleRows(RootScale(z, false), R));
    const ComplexMatrix I = Identity(n);
    // G := (A + Sm)·(I + A·Sm)^-1, through its transpose-free form G·(I + A·Sm) = A + Sm.
    const ComplexMatrix lhs = AddComplexMatrices(I, MultiplyMatrices(A, Sm));
    ComplexMatrix lhsInverse, MInverse;
    // A singular system leaves zeros, which are no result: noted as derivations note them.
    NoteSolve(kNQ_S, code | InvertMatrix(lhs, lhsInverse) | InvertMatrix(M, MInverse));
    work = MultiplyMatrices(AddComplexMatrices(A, Sm), lhsInverse);
    Held(m_SMatrix, n) = MultiplyMatrices(MultiplyMatrices(M, work), MInverse);
}

void CKreltTerminalData::ComputeTerminalY(const ComplexMatrix& R, const ComplexMatrix& Sm, const ComplexMatrix& T,
                                          ComplexMatrix& work)
{
    ComplexMatrix TInverse;
    NoteSolve(kNQ_Y, InvertMatrix(T, TInverse));
    // From V = T·(a + b) and I = R·(a − b), Y = R·(I + Sm)⁻¹·(I − Sm)·T⁻¹. No reference impedance
    // enters. With T = 1, R = 0.02 and Sm = 0.5 this is 0.02/3 = 1/150.
    work = MultiplyMatrices(R, Cayley(Sm, true));
    Held(m_YMatrix, T.Rows()) = MultiplyMatrices(work, TInverse);
}

void CKreltTerminalData::ComputeTerminalZ(const ComplexMatrix& R, const ComplexMatrix& Sm, const ComplexMatrix& T,
                                          ComplexMatrix& work)
{
    ComplexMatrix RInverse;
    NoteSolve(kNQ_Z, InvertMatrix(R, RInverse));
    // The counterpart of Y with the roles of T and R exchanged, so here R is the matrix to invert.
    // The same numbers give 1·3/0.02 = 150.
    work = MultiplyMatrices(T, Cayley(Sm, false));
    Held(m_ZMatrix, T.Rows()) = MultiplyMatrices(work, RInverse);
}

void CKreltTerminalData::ComputePortImpedanceMatrix(const ComplexMatrix& T, const ComplexMatrix&,
                                                    const ComplexMatrix* R, ComplexMatrix& work)
{
    ComplexMatrix own;
    // R is then computed from the held m_T and m_P, not from the arguments, so a caller passing
    // null must pass the held T for the product to be consistent.
    if (R == nullptr) {
        ComputeTerminalR(own);
        R = &own;
    }
    ComplexMatrix RInverse;
    NoteSolve(kNQ_PortImpedance, InvertMatrix(*R, RInverse));
    work = MultiplyMatrices(T, RInverse);
    SetPortImpedance(&work, true);
}

bool CKreltTerminalData::ComputeYFromS(const ComplexVector& z)
{
    const int n = m_SMatrix != nullptr ? m_SMatrix->Rows() : 0;
    if (!NETWORK_CHECK(m_SMatrix != nullptr, "m_SMatrix != 0") || !IsSquare(m_SMatrix, n) || z.Size() != n)
        return false;
    // Scaling both sides by z^(-1/2) turns the relative admittance into a real one: S = 0.5 at 50
    // Ω gives (1/3)/50 = 1/150.
    const ComplexVector d = RootScale(z, true);
    int code = 0;
    Held(m_YMatrix, n) = ScaleCols(ScaleRows(d, Cayley(*m_SMatrix, true, &code)), d);
    NoteSolve(kNQ_Y, code);
    return true;
}

bool CKreltTerminalData::ComputeZFromS(const ComplexVector& z)
{
    const int n = m_SMatrix != nullptr ? m_SMatrix->Rows() : 0;
    if (!NETWORK_CHECK(m_SMatrix != nullptr, "m_SMatrix != 0") || !IsSquare(m_SMatrix, n) || z.Size() != n)
        return false;
    // Here the roots multiply instead: S = 0.5 at 50 Ω gives 3·50 = 150.
    const ComplexVector d = RootScale(z, false);
    int code = 0;
    Held(m_ZMatrix, n) = ScaleCols(ScaleRows(d, Cayley(*m_SMatrix, false, &code)), d);
    NoteSolve(kNQ_Z, code);
    return true;
}

void CKreltTerminalData::ApplyDifferentialPairs(int n, const std::vector<CKreltDifferentialPair*>& pairs)
{
    if (!IsSquare(m_T, n))
        return;
    ComplexMatrix D = Identity(n);
    for (const CKreltDifferentialPair* pair : pairs) {
        if (pair == nullptr)
            continue;
        const int p = pair->PosTerminalIndex, q = pair->NegTerminalIndex;
        if (p < 0 || p >= n || q < 0 || q >= n || p == q)
            continue;
        // D expresses the old rows through the new ones, so its inverse is applied: the block [0.5
        // 1; −0.5 1] inverts to [1 −1; 0.5 0.5]. Rows holding 3 and 1 become 2 (difference) and 2
        // (mean). P stays as it is; solving R from the new T then gives the matching currents,
        // (I_p − I_q)/2 in row p and I_p + I_q in row q.
        D(p, p) = AComplex(0.5);
        D(p, q) = AComplex(1.0);
        D(q, p) = AComplex(-0.5);
        D(q, q) = AComplex(1.0);
    }
    ComplexMatrix DInverse;
    if (InvertMatrix(D, DInverse) != 0)
        return;
    *m_T = MultiplyMatrices(DInverse, *m_T);
}

bool CKreltTerminalData::RenormalizeReference(const ComplexVector& z0, const ComplexVector& z1)
{
    const int n = m_SMatrix != nullptr ? m_SMatrix->Rows() : 0;
    if (!IsSquare(m_SMatrix, n) || n == 0 || z1.Size() != n || z0.Size() != n)
        return false;
    const ComplexVector d0 = RootScale(z0, true), h1 = RootScale(z1, false), d1 = RootScale(z1, true);
    int code = 0;
    // This Y is a local intermediate; the held m_YMatrix is not written, as admittance does not
    // depend on the reference.
    const ComplexMatrix Y = ScaleCols(ScaleRows(d0, Cayley(*m_SMatrix, true, &code)), d0);
    const ComplexMatrix YH = ScaleCols(Y, h1);
    ComplexMatrix left(n, n), right(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Solves (d1 + Y·h1)·S = d1 − Y·h1 with d1 = z1^(-1/2) and h1 = z1^(1/2). Example: S =
            // 0 at 50 Ω means Y = 0.02; for z1 = 150 the ratio is (1 − 3)/(1 + 3) = −0.5.
            const AComplex diag = i == j ? d1[i] : AComplex();
            left(i, j) = diag + YH(i, j);
            right(i, j) = diag - YH(i, j);
        }
    *m_SMatrix = Solve(left, right, &code);
    NoteSolve(kNQ_S, code);
    return true;
}

void CKreltTerminalData::Assign(const CKreltTerminalData& other)
{
    // Without this test the deletes below would destroy the very matrices about to be copied.
    if (&other == this)
        return;
    CNetworkTerminalData::Assign(other);
    delete m_T;
    delete m_P;
    m_T = other.m_T != nullptr ? new ComplexMatrix(*other.m_T) : nullptr;
    m_P = other.m_P != nullptr ? new ComplexMatrix(*other.m_P) : nullptr;
    m_Size = other.m_Size;
}

void CKreltTerminalData::AssignPoint(const CNetworkTerminalData& other)
{
    // A point of another type has no T or P to give, so just the base part is copied and this
    // point's T and P stay.
    if (const auto* krelt = dynamic_cast<const CKreltTerminalData*>(&other))
        Assign(*krelt);
    else
        CNetworkTerminalData::Assign(other);
}

void CKreltTerminalData::SetHeld(ComplexMatrix*& held, ComplexMatrix* M, bool copy, int n)
{
    if (M == nullptr || M->Rows() != n)
        return;
    if (held != nullptr)
        held->Assign(*M);  // the caller keeps M
    else
        held = copy ? new ComplexMatrix(*M) : M;
}

void CKreltTerminalData::SetTMatrix(ComplexMatrix* M, bool copy)
{
    SetHeld(m_T, M, copy, GetMatrixSize() > 0 ? GetMatrixSize() : m_Size);
}

void CKreltTerminalData::SetPMatrix(ComplexMatrix* M, bool copy)
{
    SetHeld(m_P, M, copy, GetMatrixSize() > 0 ? GetMatrixSize() : m_Size);
}

ComplexMatrix* CKreltTerminalData::GetSMatrix(bool)
{
    return m_SMatrix;
}

ComplexMatrix* CKreltTerminalData::GetYMatrix(bool derive)
{
    // The base class is asked to derive only when there is an S to start from; otherwise the held
    // pointer, possibly null, is returned.
    if (m_YMatrix != nullptr || !derive || m_SMatrix == nullptr)
        return m_YMatrix;
    return CNetworkTerminalData::GetYMatrix(true);
}

ComplexMatrix* CKreltTerminalData::GetZMatrix(bool derive)
{
    if (m_ZMatrix != nullptr || !derive || m_SMatrix == nullptr)
        return m_ZMatrix;
    return CNetworkTerminalData::GetZMatrix(true);
}

bool CKreltTerminalData::SetMatrixValue(int kind, const AComplex& value, int row, int col)
{
    const int n = GetMatrixSize();
    if (n < 1)
        return false;
    switch (kind) {
    case kNQ_S:
    case kNQ_Y:
    case kNQ_Z: return CNetworkData::SetMatrixValue(kind, value, row, col);
    case kNQ_PortImpedance: {
        ComplexMatrix* z = GetPortImpedanceMatrix();
        // A missing or wrongly sized matrix is replaced before the element is written, and z is
        // fetched again because the old pointer no longer applies. The caller keeps row and col
        // within [0, n).
        if (z == nullptr || z->Rows() != n || z->Cols() != n) {
            SetPortImpedance(new ComplexMatrix(n, n), false);
            z = GetPortImpedanceMatrix();
        }
        (*z)(row, col) = value;
        return true;
    }
    case kNQ_TMatrix: SetElement(m_T, n, row, col, value); return true;
    case kNQ_PMatrix: SetElement(m_P, n, row, col, value); return true;
    default: return false;
    }
}

AComplex CKreltTerminalData::GetQuantityValue(int kind, int row, int col)
{
    const int n = GetMatrixSize();
    if (n < 1)
        return AComplex();
    // Null or wrongly sized matrices read as zero instead of being indexed.
    auto at = [&](const ComplexMatrix* M) { return IsSquare(M, n) ? (*M)(row, col) : AComplex(); };
    switch (kind) {
    case kNQ_S:
    case kNQ_Y:
    case kNQ_Z:
    case kNQ_VSWR: return CNetworkData::GetQuantityValue(kind, row, col);
    case kNQ_PortImpedance: return at(GetPortImpedanceMatrix());
    case kNQ_TMatrix: return at(m_T);
    case kNQ_PMatrix: return at(m_P);
    default: return AComplex();
    }
}

bool CKreltTerminalData::Accept(CInterpolateVisitor* visitor, CNetworkDataSolution* solution)
{
    return visitor != nullptr && visitor->VisitKreltTerminalData(solution, this);
}
