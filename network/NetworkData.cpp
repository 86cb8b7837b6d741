/*
 * Holds the S, Y and Z matrices of one frequency point and converts between them on demand. The
 * base class stores and copies the matrices; the modal class adds Gamma, port impedances and a
 * terminal transform, and with these derives a missing matrix, de-embeds, renormalises and builds
 * a terminal equivalent. A derived matrix stays held until something deletes it, so code that
 * changes S or the port impedances must also rebuild what depends on them. Matrix size and mode
 * counts come from the owning solution, and without an owner the size is 0. A failed solve sets a
 * bit in m_SingularDerivations and is reported, and the calculation goes on.
 */
#include "network/NetworkData.h"

#include <cmath>

#include "network/ConversionKernels.h"
#include "network/NetworkDataSolution.h"
#include "network/NetworkMatrixEntry.h"
#include "network/NetworkQuantityKind.h"
#include "network/NetworkTerminalData.h"
#include "network/NetworkVisitors.h"

namespace network_convert {

// Only the diagonal is written, so the result relies on a new ComplexMatrix starting out as zero.
ComplexMatrix Diagonal(const ComplexVector& v)
{
    const int n = v.Size();
    ComplexMatrix d(n, n);
    for (int i = 0; i < n; ++i)
        d.Data()[static_cast<long>(i) * n + i] = v.Data()[i];
    return d;
}

// Computes I + sign·M: every element is scaled first, then 1 is added on the diagonal. With sign
// -1, a diagonal element 0.2 becomes -0.2 and then 0.8.
ComplexMatrix IdentityPlus(const ComplexMatrix& M, double sign)
{
    const int n = M.Rows();
    ComplexMatrix r(n, M.Cols());
    const AComplex* m = M.Data();
    AComplex* d = r.Data();
    for (int k = 0; k < M.Size(); ++k)
        d[k] = AComplex(sign * m[k].re, sign * m[k].im);
    for (int i = 0; i < n && i < M.Cols(); ++i)
        d[static_cast<long>(i) * M.Cols() + i].re += 1.0;
    return r;
}

// Computes M + sign·I. Here the sign belongs to the identity, whereas in IdentityPlus it belongs
// to M.
ComplexMatrix PlusIdentity(const ComplexMatrix& M, double sign)
{
    ComplexMatrix r(M);
    AComplex* d = r.Data();
    for (int i = 0; i < M.Rows() && i < M.Cols(); ++i)
        d[static_cast<long>(i) * M.Cols() + i].re += sign;
    return r;
}

// M and out must both already be n by n, with n the length of s, because only raw element pointers
// are passed on.
void MultiplyByRoots(const ComplexMatrix& M, const ComplexVector& s, ComplexMatrix& out)
{
    ScaleSymmetric(M.Data(), s.Size(), s.Data(), out.Data());
}

void DivideByRoots(const ComplexMatrix& M, const ComplexVector& s, ComplexMatrix& out)
{
    DivideSymmetric(M.Data(), s.Size(), s.Data(), out.Data());
}

// Divides element (j, k) by s_j·s_k. With s = (2, 5), element (0, 1) is divided by 10 and element
// (1, 1) by 25.
void DivideSymmetric(const AComplex* M, int n, const AComplex* s, AComplex* out)
{
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) {
            // The element is copied before out is written, so out may be the same array as M;
            // GetYZMatrix relies on this when it divides in place.
            AComplex v = M[j * n + k];
            ComplexDivideAssign(v, ComplexMultiply(s[j], s[k]));
            out[j * n + k] = v;
        }
}

}  // namespace network_convert

using namespace network_convert;

// ============================================================================
// CNetworkData
// ============================================================================

const wchar_t* const CNetworkData::kDataTypeWords[4] = {L"None", L"Interpolated", L"Extrapolated", L"ExactPoint"};

CNetworkData::CNetworkData(CNetworkDataSolution* owner, double frequency) : m_Owner(owner), m_Frequency(frequency)
{
}

CNetworkData::CNetworkData() = default;

// Assign leaves the owner alone, so that a point can take values from another solution's point; a
// copy-constructed point takes the owner as well.
CNetworkData::CNetworkData(const CNetworkData& other) : io::CStreamio_block_object()
{
    Assign(other);
    m_Owner = other.m_Owner;
}

// The point owns its three matrices, but only refers to its solution, which is not deleted here.
CNetworkData::~CNetworkData()
{
    delete m_SMatrix;
    delete m_YMatrix;
    delete m_ZMatrix;
}

namespace {

// Copies the source's values into the held object (made when there is none), or deletes
// the held object when there is no source.
template <class T>
void CopyInto(T*& held, const T* source)
{
    if (source == nullptr) {
        delete held;
        held = nullptr;
    } else if (held != nullptr) {
        held->Assign(*source);
    } else {
        held = new T(*source);
    }
}

// A null value deletes the held object; copy copies the values, else ownership is taken.
template <class T>
void SetHeld(T*& held, T* value, bool copy)
{
    if (value == nullptr) {
        delete held;
        held = nullptr;
    } else if (copy) {
        // In copy mode the caller keeps its object. Otherwise the point takes it over and deletes
        // it later, so it must come from new and have no other owner.
        CopyInto(held, static_cast<const T*>(value));
    } else if (value != held) {
        // Passing the object that is already held must not reach this delete, or the point would
        // keep a pointer to freed memory.
        delete held;
        held = value;
    }
}

}  // namespace

void CNetworkData::Assign(const CNetworkData& other)
{
    if (&other == this)
        return;
    m_Frequency = other.m_Frequency;
    m_SDerived = other.m_SDerived;
    m_YDerived = other.m_YDerived;
    m_ZDerived = other.m_ZDerived;
    m_Weight = other.m_Weight;
    m_SingularDerivations = other.m_SingularDerivations;
    CopyInto(m_SMatrix, other.m_SMatrix);
    CopyInto(m_YMatrix, other.m_YMatrix);
    CopyInto(m_ZMatrix, other.m_ZMatrix);
}

void CNetworkData::SetMatrix(ComplexMatrix*& held, ComplexMatrix* matrix, bool copy)
{
    SetHeld(held, matrix, copy);
}

// The size n matters only when the matrix is first made; a matrix already held keeps its size
// whatever n says.
void CNetworkData::SetElement(ComplexMatrix*& held, int n, int row, int col, const AComplex& value)
{
    if (held == nullptr)
        held = new ComplexMatrix(n, n);
    (*held)(row, col) = value;
}

void CNetworkData::SetElement(ComplexVector*& held, int n, int index, const AComplex& value)
{
    if (held == nullptr)
        held = new ComplexVector(n);
    (*held)[index] = value;
}

void CNetworkData::SetSMatrix(ComplexMatrix* matrix, bool copy) { SetMatrix(m_SMatrix, matrix, copy); }
void CNetworkData::SetYMatrix(ComplexMatrix* matrix, bool copy) { SetMatrix(m_YMatrix, matrix, copy); }
void CNetworkData::SetZMatrix(ComplexMatrix* matrix, bool copy) { SetMatrix(m_ZMatrix, matrix, copy); }

int CNetworkData::GetMatrixSize() const
{
    return m_Owner != nullptr ? m_Owner->GetMatrixSize() : 0;
}

const NetworkMatrixEntry* CNetworkData::GetMatrixEntry(int i) const
{
    // The sign is tested before the cast, since -1 would turn into a huge unsigned index.
    if (m_Owner == nullptr || i < 0)
        return nullptr;
    return m_Owner->GetMatrixEntry(static_cast<unsigned>(i));
}

// The base class has nothing to derive from, so it ignores the flag and returns the held matrix,
// which may be null.
ComplexMatrix* CNetworkData::GetSMatrix(bool) { return m_SMatrix; }
ComplexMatrix* CNetworkData::GetYMatrix(bool) { return m_YMatrix; }
ComplexMatrix* CNetworkData::GetZMatrix(bool) { return m_ZMatrix; }

bool CNetworkData::SetMatrixValue(int kind, const AComplex& value, int row, int col)
{
    const int n = GetMatrixSize();
    if (m_Owner == nullptr || n <= 0)
        return false;
    ComplexMatrix** target = nullptr;
    switch (kind) {
    case kNQ_S: target = &m_SMatrix; break;
    case kNQ_Y: target = &m_YMatrix; break;
    case kNQ_Z: target = &m_ZMatrix; break;
    // VSWR is calculated from S when it is read, so a value given for it is accepted but not
    // stored.
    case kNQ_VSWR: return true;
    default: return false;
    }
    SetElement(*target, n, row, col, value);
    return true;
}

AComplex CNetworkData::GetQuantityValue(int kind, int row, int col)
{
    const int n = GetMatrixSize();
    if (m_Owner == nullptr || n < 1)
        return AComplex();
    ComplexMatrix* m = nullptr;
    switch (kind) {
    case kNQ_S: m = GetSMatrix(true); break;
    case kNQ_Y: m = GetYMatrix(true); break;
    case kNQ_Z: m = GetZMatrix(true); break;
    // VSWR depends on the diagonal element of the row alone, and col is ignored. A magnitude of
    // 0.5 gives 1.5 / 0.5 = 3.
    case kNQ_VSWR: {
        ComplexMatrix* s = GetSMatrix(true);
        if (s == nullptr)
            return AComplex();
        const double mag = ComplexAbs((*s)(row, row));
        // Near total reflection the quotient would blow up, so it is replaced by 200000, about
        // what the formula gives at a distance of 1e-5 from 1. A magnitude clearly above 1 still
        // goes through the formula and gives a negative result: 1.5 yields -5.
        if (std::fabs(mag - 1.0) < 1e-5)
            return AComplex(200000.0, 0.0);
        return AComplex((1.0 + mag) / (1.0 - mag), 0.0);
    }
    default: return AComplex();
    }
    if (m == nullptr)
        return AComplex();
    return (*m)(row, col);
}

// These operations need Gamma or port impedances, which a base point does not hold, so they report
// failure and change nothing.
bool CNetworkData::DeembedByDistance(const ComplexVector&, bool, bool) { return false; }
bool CNetworkData::DeembedByDelay(const ComplexVector&) { return false; }
bool CNetworkData::Renormalize(const ComplexVector&) { return false; }

bool CNetworkData::Accept(CInterpolateVisitor* visitor, CNetworkDataSolution* solution)
{
    return visitor != nullptr && visitor->VisitNetworkData(solution, this);
}

// The kind serves as a bit mask here: success clears its bit and failure sets it, so the mask
// shows the latest outcome for each kind and a later good solve removes an earlier failure.
void CNetworkData::NoteSolve(int kind, int code)
{
    if (code == 0) {
        m_SingularDerivations &= ~kind;
        return;
    }
    m_SingularDerivations |= kind;
    NETWORK_CHECK(code == 0, kind == kNQ_S   ? "derivation of S: singular system"
                             : kind == kNQ_Y ? "derivation of Y: singular system"
                             : kind == kNQ_Z ? "derivation of Z: singular system"
                                             : "derivation of the port impedances: singular system");
}

// Returns a reference to the pointer itself, so callers can allocate or clear the matrix through
// it. Anything other than S or Y selects Z, so only these three kinds should be passed.
ComplexMatrix*& CNetworkData::HeldMatrix(int kind)
{
    return kind == kNQ_S ? m_SMatrix : kind == kNQ_Y ? m_YMatrix : m_ZMatrix;
}

bool& CNetworkData::DerivedFlag(int kind)
{
    return kind == kNQ_S ? m_SDerived : kind == kNQ_Y ? m_YDerived : m_ZDerived;
}

void CNetworkData::NoteInverse(int kind, const ComplexMatrix& M, ComplexMatrix& inverse)
{
    const int n = M.Rows();
    inverse.SetZero(M.Cols(), n);
    // An empty or non-square matrix has no inverse; it is recorded with the non-zero code 2, like
    // a failed solve, and the inversion is not tried.
    if (n == 0 || M.Cols() != n) {
        NoteSolve(kind, 2);
        return;
    }
    NoteSolve(kind, InvertInto(M.Data(), n, inverse.Data(), Workspace()));
}

// Multiplies element (j, k) by e_j·e_k, so a diagonal element takes its factor twice. Both
// de-embedding methods move the reference planes this way. Returns false, with S untouched, when S
// is missing or does not match the length of e.
bool CNetworkData::ScaleS(const ComplexVector& e)
{
    const int n = e.Size();
    ComplexMatrix* s = IfSquare(m_SMatrix, n);
    if (s == nullptr || n == 0)
        return false;
    AComplex* d = s->Data();
    const AComplex* ev = e.Data();
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) {
            AComplex& v = d[static_cast<long>(j) * n + k];
            v = ComplexMultiply(ComplexMultiply(v, ev[j]), ev[k]);
        }
    return true;
}

// ============================================================================
// CNetworkModalData
// ============================================================================

CNetworkModalData::CNetworkModalData(CNetworkDataSolution* owner, double frequency) : CNetworkData(owner, frequency)
{
}

CNetworkModalData::CNetworkModalData() = default;

// The base part is default-constructed because Assign copies the base values too.
CNetworkModalData::CNetworkModalData(const CNetworkModalData& other) : CNetworkData()
{
    Assign(other);
    m_Owner = other.m_Owner;
}

CNetworkModalData::~CNetworkModalData()
{
    delete m_DerivedTerminalData;
    delete m_PostProcessed;
    delete m_Gamma;
    delete m_PortImpedance;
    delete m_TerminalTransform;
}

void CNetworkModalData::Assign(const CNetworkModalData& other)
{
    if (&other == this)
        return;
    CNetworkData::Assign(other);
    CopyInto(m_Gamma, other.m_Gamma);
    CopyInto(m_PortImpedance, other.m_PortImpedance);
    CopyInto(m_TerminalTransform, other.m_TerminalTransform);
    delete m_DerivedTerminalData;
    m_DerivedTerminalData = nullptr;
    // The copy of the terminal equivalent derives from this point, not from other.
    if (other.m_DerivedTerminalData != nullptr)
        m_DerivedTerminalData = new CNetworkTerminalData(*other.m_DerivedTerminalData, this);
    // Post-processed data is not copied. What was held here belonged to the old values, so it is
    // dropped and GetEffectiveData returns the point itself again.
    delete m_PostProcessed;
    m_PostProcessed = nullptr;
}

void CNetworkModalData::SetPostProcessedData(CNetworkData* data)
{
    if (data != m_PostProcessed) {
        delete m_PostProcessed;
        m_PostProcessed = data;
    }
}

// Ownership passes to the caller, and clearing the pointer keeps the destructor from deleting the
// data as well.
CNetworkData* CNetworkModalData::ReleasePostProcessedData()
{
    CNetworkData* data = m_PostProcessed;
    m_PostProcessed = nullptr;
    return data;
}

CNetworkData* CNetworkModalData::GetEffectiveData()
{
    return m_PostProcessed != nullptr ? m_PostProcessed : this;
}

void CNetworkModalData::SetGamma(ComplexVector* vector, bool copy) { SetHeld(m_Gamma, vector, copy); }
void CNetworkModalData::SetPortImpedance(ComplexVector* vector, bool copy) { SetHeld(m_PortImpedance, vector, copy); }

// Without an owner the size is 0, so the value is dropped silently, as it is for an index outside
// 0 to n - 1.
void CNetworkModalData::SetGammaValue(int index, const AComplex& value)
{
    const int n = GetMatrixSize();
    if (n <= 0 || index < 0 || index >= n)
        return;
    if (m_Gamma == nullptr)
        m_Gamma = new ComplexVector(n);
    (*m_Gamma)[index] = value;
}

void CNetworkModalData::SetPortImpedanceValue(int index, const AComplex& value)
{
    const int n = GetMatrixSize();
    if (n <= 0 || index < 0 || index >= n)
        return;
    if (m_PortImpedance == nullptr)
        m_PortImpedance = new ComplexVector(n);
    (*m_PortImpedance)[index] = value;
}

void CNetworkModalData::SetTransformMatrix(const ComplexMatrix& matrix)
{
    CopyInto(m_TerminalTransform, &matrix);
}

// Computes T·M·T⁻¹. With no transform or no target it does nothing, so R keeps its earlier
// contents.
void CNetworkModalData::TransformToTerminal(const ComplexMatrix& M, ComplexMatrix* R) const
{
    if (m_TerminalTransform == nullptr || R == nullptr)
        return;
    const ComplexMatrix& T = *m_TerminalTransform;
    ComplexMatrix Tinv;
    NETWORK_CHECK(InvertMatrix(T, Tinv) == 0, "terminal transform: singular or not square");
    *R = MultiplyMatrices(MultiplyMatrices(T, M), Tinv);
}

namespace {

// s_j = √zp_j for the n port impedances.
void RootImpedances(const ComplexVector& zp, int n, AComplex* s)
{
    for (int j = 0; j < n; ++j)
        s[j] = ComplexSqrt(zp[j]);
}

// q_j = 1/s_j; false (q unusable) when a root is zero.
bool ReciprocalRoots(const AComplex* s, int n, AComplex* q)
{
    for (int j = 0; j < n; ++j) {
        if (s[j].re == 0.0 && s[j].im == 0.0)
            return false;
        q[j] = ComplexDivide(AComplex(1.0), s[j]);
    }
    return true;
}

}  // namespace

// The workspace is shared scratch memory, so a result that must outlive the calculation goes into
// a matrix of the point, not into a workspace slot.
ConversionWorkspace& CNetworkData::Workspace() const
{
    return m_Owner != nullptr ? m_Owner->GetWorkspace() : ThreadWorkspace();
}

// Carries a newly derived modal matrix over to the terminal equivalent, if one exists. Without
// this step the terminal side would keep values from before the derivation.
void CNetworkModalData::RefreshTerminal(int kind)
{
    if (m_DerivedTerminalData == nullptr || m_TerminalTransform == nullptr)
        return;
    ComplexMatrix* source = HeldMatrix(kind);
    if (source == nullptr)
        return;
    const int n = GetMatrixSize();
    // The terminal matrices are asked for with derive off, so that this only finds what is held
    // and does not start a derivation on the terminal side.
    ComplexMatrix* target = kind == kNQ_S   ? m_DerivedTerminalData->GetSMatrix(false)
                            : kind == kNQ_Y ? m_DerivedTerminalData->GetYMatrix(false)
                                            : m_DerivedTerminalData->GetZMatrix(false);
    if (target == nullptr) {
        target = new ComplexMatrix(n, n);
        if (kind == kNQ_S)
            m_DerivedTerminalData->SetSMatrix(target, false);
        else if (kind == kNQ_Y)
            m_DerivedTerminalData->SetYMatrix(target, false);
        else
            m_DerivedTerminalData->SetZMatrix(target, false);
    }
    TransformToTerminal(*source, target);
}

// Derives S from Y, or from Z when no fitting Y is held. With a port impedance of 50 and Y = 0.01,
// ȳ is 0.5 and S = 0.5 / 1.5 = 1/3.
ComplexMatrix* CNetworkModalData::GetSMatrix(bool derive)
{
    if (!derive || m_SMatrix != nullptr)
        return m_SMatrix;
    if (m_YMatrix == nullptr && m_ZMatrix == nullptr)
        return nullptr;
    const int n = GetMatrixSize();
    m_SDerived = true;
    // S is held from here on, even if the port impedances turn out to be missing or of another
    // size. Later calls return this same matrix, so it must be deleted before S can be derived
    // again.
    m_SMatrix = new ComplexMatrix(n, n);
    const ComplexVector* zp = PortImpedanceOfSize(n);
    ComplexMatrix* Y = IfSquare(m_YMatrix, n);
    ComplexMatrix* Z = IfSquare(m_ZMatrix, n);
    if (zp != nullptr && n > 0 && (Y != nullptr || Z != nullptr)) {
        ConversionWorkspace& ws = Workspace();
        ws.Reserve(n);
        AComplex* s = ws.Vector(0);
        RootImpedances(*zp, n, s);
        AComplex* scaled = ws.Matrix(0);
        if (Y != nullptr) {
            // ȳ = s_j·Y·s_k; (I + ȳ)·S = (I − ȳ)
            ScaleSymmetric(Y->Data(), n, s, scaled);
            NoteSolve(kNQ_S, Cayley(scaled, n, 1.0, nullptr, false, m_SMatrix->Data(), ws));
        } else {
            // z̄ = Z / (s_j·s_k); (z̄ + I)·S = (z̄ − I) = −(I − z̄)
            DivideSymmetric(Z->Data(), n, s, scaled);
            NoteSolve(kNQ_S, Cayley(scaled, n, 1.0, nullptr, true, m_SMatrix->Data(), ws));
        }
    }
    RefreshTerminal(kNQ_S);
    return m_SMatrix;
}

// Y: (I + S)·ȳ = (I − S), Y = ȳ / (s_j·s_k); Z: (I − S)·z̄ = (I + S), Z = z̄·s_j·s_k.
// Without S or port impedances, the inverse of the other one.
ComplexMatrix* CNetworkModalData::GetYZMatrix(int kind, bool derive)
{
    const bool toY = kind == kNQ_Y;
    ComplexMatrix*& own = HeldMatrix(kind);
    ComplexMatrix* other = HeldMatrix(toY ? kNQ_Z : kNQ_Y);
    if (!derive || own != nullptr)
        return own;
    if (m_SMatrix == nullptr && other == nullptr)
        return nullptr;
    const int n = GetMatrixSize();
    DerivedFlag(kind) = true;
    own = new ComplexMatrix(n, n);
    const ComplexVector* zp = PortImpedanceOfSize(n);
    ComplexMatrix* S = IfSquare(m_SMatrix, n);
    ComplexMatrix* inverseOf = IfSquare(other, n);
    // S is preferred as the source. With S = 1/3 and a port impedance of 50, z̄ = (4/3) / (2/3) =
    // 2 and Z = 100; for Y the roots enter as reciprocals, giving 0.5 / 50 = 0.01.
    if (S != nullptr && zp != nullptr && n > 0) {
        ConversionWorkspace& ws = Workspace();
        ws.Reserve(n);
        AComplex* s = ws.Vector(0);
        RootImpedances(*zp, n, s);
        const double sign = toY ? 1.0 : -1.0;
        if (!toY) {
            NoteSolve(kind, Cayley(S->Data(), n, sign, s, false, own->Data(), ws));
        } else if (AComplex* q = ws.Vector(1); ReciprocalRoots(s, n, q)) {
            NoteSolve(kind, Cayley(S->Data(), n, sign, q, false, own->Data(), ws));
        } else {
            // A zero root: the division gives infinite elements, as it says.
            NoteSolve(kind, Cayley(S->Data(), n, sign, nullptr, false, own->Data(), ws));
            DivideSymmetric(own->Data(), n, s, own->Data());
        }
    } else if (inverseOf != nullptr && n > 0) {
        NoteInverse(kind, *inverseOf, *own);
    }
    RefreshTerminal(kind);
    return own;
}

ComplexMatrix* CNetworkModalData::GetYMatrix(bool derive) { return GetYZMatrix(kNQ_Y, derive); }
ComplexMatrix* CNetworkModalData::GetZMatrix(bool derive) { return GetYZMatrix(kNQ_Z, derive); }

bool CNetworkModalData::SetMatrixValue(int kind, const AComplex& value, int row, int col)
{
    const int n = GetMatrixSize();
    if (n < 1)
        return false;
    switch (kind) {
    case kNQ_S:
    case kNQ_Y:
    case kNQ_Z:
    case kNQ_VSWR: return CNetworkData::SetMatrixValue(kind, value, row, col);
    case kNQ_PortImpedance:
    case kNQ_Gamma: {
        // Gamma and port impedance have one value per entry, held as the diagonal. Off-diagonal
        // values are accepted and ignored, so a caller can write a full matrix element by element.
        if (row != col)
            return true;
        SetElement(kind == kNQ_PortImpedance ? m_PortImpedance : m_Gamma, n, row, value);
        return true;
    }
    default: return false;
    }
}

AComplex CNetworkModalData::GetQuantityValue(int kind, int row, int col)
{
    const int n = GetMatrixSize();
    if (n < 1)
        return AComplex();
    switch (kind) {
    case kNQ_S:
    case kNQ_Y:
    case kNQ_Z:
    case kNQ_VSWR: return CNetworkData::GetQuantityValue(kind, row, col);
    case kNQ_PortImpedance: return m_PortImpedance != nullptr ? (*m_PortImpedance)[row] : AComplex();
    case kNQ_Gamma: return m_Gamma != nullptr ? (*m_Gamma)[row] : AComplex();
    case kNQ_TerminalS:
    case kNQ_TerminalY:
    case kNQ_TerminalZ:
    case kNQ_TerminalPortImpedance:
    // Reading a terminal quantity builds the terminal equivalent on first use; without a transform
    // there is none and the result is zero.
    case kNQ_TerminalGamma: {
        CNetworkTerminalData* terminal = GetTerminalData(true);
        if (terminal == nullptr)
            return AComplex();
        const int inner = kind == kNQ_TerminalS   ? kNQ_S
                          : kind == kNQ_TerminalY ? kNQ_Y
                          : kind == kNQ_TerminalZ ? kNQ_Z
                          : kind == kNQ_TerminalPortImpedance ? kNQ_PortImpedance
                                                              : kNQ_Gamma;
        return terminal->GetQuantityValue(inner, row, col);
    }
    default: return AComplex();
    }
}

CNetworkTerminalData* CNetworkModalData::GetTerminalData(bool create)
{
    if (m_DerivedTerminalData != nullptr || !create)
        return m_DerivedTerminalData;
    if (m_TerminalTransform == nullptr)
        return nullptr;
    const int n = GetMatrixSize();
    CNetworkTerminalData* terminal = new CNetworkTerminalData(m_Owner, m_Frequency);
    // The terminal data is owned by this point and refers back to it as its modal source. Gamma,
    // port impedance and S are transformed below; a Y or Z derived later arrives through
    // RefreshTerminal.
    m_DerivedTerminalData = terminal;
    terminal->SetModalSource(this);
    const ComplexMatrix& T = *m_TerminalTransform;
    ComplexMatrix Tinv;
    NETWORK_CHECK(InvertMatrix(T, Tinv) == 0, "terminal transform: singular or not square");
    auto similar = [&](const ComplexMatrix& M) { return new ComplexMatrix(MultiplyMatrices(MultiplyMatrices(T, M), Tinv)); };
    if (m_Gamma != nullptr && m_Gamma->Size() == T.Rows())
        terminal->SetGamma(similar(Diagonal(*m_Gamma)), false);
    if (m_PortImpedance != nullptr && m_PortImpedance->Size() == T.Rows())
        terminal->SetPortImpedance(similar(Diagonal(*m_PortImpedance)), false);
    if (IfSquare(m_SMatrix, T.Rows()) != nullptr)
        terminal->SetSMatrix(similar(*m_SMatrix), false);
    terminal->SetTransform(new ComplexMatrix(T), false);
    (void)n;
    return terminal;
}

// Expands values given per port into one value per matrix entry. With two modes on port 0 and one
// on port 1, (a, b) becomes (a, a, b). Without higher-order modes the values must already match
// the entry count. On failure perEntry is left as it was.
bool CNetworkModalData::PerEntryValues(const ComplexVector& given, ComplexVector& perEntry, bool acceptEntryCount) const
{
    const int n = GetMatrixSize();
    const bool multiMode = m_Owner != nullptr && m_Owner->HasHigherOrderModes();
    if (!multiMode || (acceptEntryCount && given.Size() == n)) {
        if (given.Size() != n)
            return false;
        perEntry.Assign(given);
        return true;
    }
    const int ports = m_Owner->GetNumPorts();
    if (given.Size() != ports)
        return false;
    int total = 0;
    for (int p = 0; p < ports; ++p) {
        const int modes = m_Owner->GetNumModes(p);
        // Comparing with the room left keeps the sum from overflowing and ensures that the fill
        // loop below cannot write past n entries.
        if (modes < 0 || modes > n - total)
            return false;
        total += modes;
    }
    if (total != n)
        return false;
    perEntry.Resize(n);
    int k = 0;
    for (int p = 0; p < ports; ++p) {
        const int modes = m_Owner->GetNumModes(p);
        for (int m = 0; m < modes; ++m)
            perEntry[k++] = given[p];
    }
    return true;
}

// Replaces a held Y or Z after S has changed; one that was not held stays absent. The old matrix
// has to go first, because the getters return a held matrix without deriving.
void CNetworkModalData::RederiveYZ()
{
    for (int kind : {kNQ_Y, kNQ_Z}) {
        ComplexMatrix*& held = HeldMatrix(kind);
        if (held == nullptr)
            continue;
        delete held;
        held = nullptr;
        (void)(kind == kNQ_Y ? GetYMatrix(true) : GetZMatrix(true));
        // The getter has just set the flag; it is cleared because the matrix takes the place of
        // one the point already held.
        DerivedFlag(kind) = false;
    }
}

// Multiplies S by e^(Gamma·d) at both ends of each element. A phase of π/2 on one entry gives e =
// i and so reverses the sign of its reflection element. Y and Z are rebuilt afterwards from the
// new S.
bool CNetworkModalData::DeembedByDistance(const ComplexVector& distances, bool lossless, bool relative)
{
    if (m_Gamma == nullptr)
        return false;
    ComplexVector d;
    if (!PerEntryValues(distances, d, false))
        return false;
    const int n = d.Size();
    if (m_Gamma->Size() != n || IfSquare(m_SMatrix, n) == nullptr)
        return false;
    const double k0 = m_Frequency * 2.0958450219516816e-8;
    ComplexVector e(n);
    for (int j = 0; j < n; ++j) {
        const AComplex g = (*m_Gamma)[j];
        const double dj = d[j].re;
        const double alpha = relative ? k0 * dj * g.re : dj * g.re;
        // With relative set, Gamma is scaled by k0, which grows with frequency; otherwise it is
        // used as it stands. The lossless option drops the amplitude factor and keeps only the
        // phase.
        const double beta = relative ? k0 * dj * g.im : dj * g.im;
        const double amplitude = lossless ? 1.0 : std::exp(alpha);
        e[j] = AComplex(amplitude * std::cos(beta), amplitude * std::sin(beta));
    }
    ScaleS(e);
    RederiveYZ();
    return true;
}

bool CNetworkModalData::DeembedByDelay(const ComplexVector& delays)
{
    if (m_Gamma == nullptr)
        return false;
    ComplexVector tau;
    if (!PerEntryValues(delays, tau, false))
        return false;
    const int n = tau.Size();
    if (IfSquare(m_SMatrix, n) == nullptr)
        return false;
    // A delay gives the pure phase 2π·f·tau, so magnitudes in S do not change. At 1 GHz, 0.25 ns
    // turns each factor by π/2.
    const double omega = m_Frequency * 6.283185307179586;
    ComplexVector e(n);
    for (int j = 0; j < n; ++j)
        e[j] = AComplex(std::cos(omega * tau[j].re), std::sin(omega * tau[j].re));
    ScaleS(e);
    RederiveYZ();
    return true;
}

// Changes the reference of S directly, without holding Y. It declines when Y or a terminal
// equivalent is held, since the general path handles those. A held Z needs no update because it
// does not depend on the reference.
bool CNetworkModalData::RenormalizeHeldS(const ComplexVector& z)
{
    const int n = GetMatrixSize();
    const ComplexVector* zp = PortImpedanceOfSize(n);
    if (n <= 0 || m_YMatrix != nullptr || m_DerivedTerminalData != nullptr || zp == nullptr ||
        IfSquare(m_SMatrix, n) == nullptr || z.Size() != n)
        return false;
    ConversionWorkspace& ws = Workspace();
    ws.Reserve(n);
    AComplex* d = ws.Vector(2);
    for (int i = 0; i < n; ++i) {
        const AComplex old = ComplexSqrt((*zp)[i]);
        if (old.re == 0.0 && old.im == 0.0)
            return false;
        // The factor is √(new / old): going from 50 to 200 gives 2. A new impedance of practically
        // zero means the entry keeps its old reference, hence the factor 1.
        d[i] = ComplexAbs(z[i]) > 1e-10 ? ComplexDivide(ComplexSqrt(z[i]), old) : AComplex(1.0);
    }
    const int code = RenormalizeDiagonal(m_SMatrix->Data(), n, d, m_SMatrix->Data(), ws);
    if (code == 1)
        return false;  // I + S singular: the general path gives its answer
    // The port impedances change only after the solve. If they changed earlier, a fallback to the
    // general path would derive Y from S with the wrong reference.
    for (int i = 0; i < n; ++i)
        if (ComplexAbs(z[i]) > 1e-10)
            (*m_PortImpedance)[i] = z[i];
    NoteSolve(kNQ_S, code == 0 ? 0 : 1);
    m_SDerived = false;
    return true;
}

bool CNetworkModalData::Renormalize(const ComplexVector& impedances)
{
    if (m_PortImpedance == nullptr)
        return false;
    if (m_YMatrix == nullptr && m_SMatrix != nullptr) {
        // S to S' through the diagonal reference change, Y never held. Values given per
        // entry are used as they stand.
        if (impedances.Size() == GetMatrixSize()) {
            if (RenormalizeHeldS(impedances))
                return true;
        } else if (ComplexVector z; PerEntryValues(impedances, z, true) && RenormalizeHeldS(z)) {
            return true;
        }
    }
    // Y does not depend on the reference, so it carries the network across the change. It must be
    // derived before the port impedances are overwritten. With Y = 0.01, going from 50 to 200
    // turns S = 1/3 into (1 - 2) / (1 + 2) = -1/3.
    ComplexMatrix* Y = GetYMatrix(true);
    if (Y == nullptr)
        return false;
    const int m = Y->Rows();
    ComplexVector z;
    if (!PerEntryValues(impedances, z, true) || z.Size() != m)
        return false;
    for (int i = 0; i < m && i < m_PortImpedance->Size(); ++i)
        if (ComplexAbs(z[i]) > 1e-10)
            (*m_PortImpedance)[i] = z[i];
    const bool hadS = m_SMatrix != nullptr;
    // S still belongs to the old reference and has to be deleted, or GetSMatrix would simply
    // return it. The new derivation also refreshes the terminal S.
    delete m_SMatrix;
    m_SMatrix = nullptr;
    GetSMatrix(true);
    // The terminal port impedance is the transformed diagonal of the modal one, so it has to
    // follow the new values; GetSMatrix refreshes only the terminal S.
    if (m_DerivedTerminalData != nullptr && m_TerminalTransform != nullptr &&
        m_PortImpedance->Size() == m_TerminalTransform->Rows()) {
        ComplexMatrix* zr = m_DerivedTerminalData->GetPortImpedanceMatrix();
        if (zr == nullptr) {
            const int n = GetMatrixSize();
            zr = new ComplexMatrix(n, n);
            m_DerivedTerminalData->SetPortImpedance(zr, false);
        }
        TransformToTerminal(Diagonal(*m_PortImpedance), zr);
    }
    if (hadS)
        m_SDerived = false;
    return m_SMatrix != nullptr;
}

// Selects the visitor's modal method in place of the general one used by the base class; a null
// visitor gives false.
bool CNetworkModalData::Accept(CInterpolateVisitor* visitor, CNetworkDataSolution* solution)
{
    return visitor != nullptr && visitor->VisitModalData(solution, this);
}
