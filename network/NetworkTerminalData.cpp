/*
 * Holds the terminal view of a network at one frequency and converts between its S, Y and Z
 * matrices on request. A matrix already held is returned as it is; otherwise it is derived through
 * the modal point when one is linked, or else from the point's own matrices and port impedance.
 * The modal point is either borrowed or an owned copy, and the borrowed one takes precedence.
 * Renormalising and de-embedding rewrite S, and the order in which they read, replace and rebuild
 * the matrices matters, because getters do not recompute what is held.
 */
#include "network/NetworkTerminalData.h"

#include <cmath>
#include <memory>

#include "network/ComplexEigen.h"
#include "network/ConversionKernels.h"
#include "network/NetworkQuantityKind.h"
#include "network/NetworkVisitors.h"

using namespace network_convert;

CNetworkTerminalData::CNetworkTerminalData(CNetworkDataSolution* owner, double frequency)
    : CNetworkData(owner, frequency)
{
}

CNetworkTerminalData::CNetworkTerminalData() = default;

CNetworkTerminalData::CNetworkTerminalData(const CNetworkTerminalData& other) : CNetworkData(other)
{
    Assign(other);
}

CNetworkTerminalData::~CNetworkTerminalData()
{
    // m_ModalSource is not deleted here, because the point only borrows it.
    delete m_Gamma;
    delete m_PortImpedance;
    delete m_Transform;
    delete m_ModalCopy;
}

// Links the new point to a borrowed modal point. It uses AssignData rather than Assign, so no
// modal copy is made. The source has to outlive this point unless DetachModalSource is called
// first.
CNetworkTerminalData::CNetworkTerminalData(const CNetworkTerminalData& other, CNetworkModalData* source)
    : CNetworkData(other)
{
    AssignData(other);
    m_ModalSource = source;
}

void CNetworkTerminalData::AssignData(const CNetworkTerminalData& other)
{
    CNetworkData::Assign(other);
    SetMatrix(m_PortImpedance, other.m_PortImpedance, true);
    SetMatrix(m_Gamma, other.m_Gamma, true);
}

void CNetworkTerminalData::Assign(const CNetworkTerminalData& other)
{
    // Assigning a point to itself would otherwise turn its borrowed modal source into an owned
    // copy.
    if (&other == this)
        return;
    AssignData(other);
    // Follows the precedence of GetModalSource. The target gets its own copy even when the other
    // point only borrows, so it does not depend on how long that source lives.
    const CNetworkModalData* source = other.m_ModalSource != nullptr ? other.m_ModalSource : other.m_ModalCopy;
    m_ModalSource = nullptr;
    // The new copy is made before the old one is deleted, so m_ModalCopy still points to a live
    // object if copying throws.
    CNetworkModalData* copy = source != nullptr ? new CNetworkModalData(*source) : nullptr;
    delete m_ModalCopy;
    m_ModalCopy = copy;
}

void CNetworkTerminalData::SetGamma(ComplexMatrix* matrix, bool copy) { SetMatrix(m_Gamma, matrix, copy); }
void CNetworkTerminalData::SetPortImpedance(ComplexMatrix* matrix, bool copy)
{
    SetMatrix(m_PortImpedance, matrix, copy);
}
void CNetworkTerminalData::SetTransform(ComplexMatrix* matrix, bool copy) { SetMatrix(m_Transform, matrix, copy); }

// Takes ownership of the pointer; null drops the copy. Passing the pointer already held does
// nothing, since deleting it first would leave the member dangling.
void CNetworkTerminalData::SetModalCopy(CNetworkModalData* copy)
{
    if (copy != m_ModalCopy) {
        delete m_ModalCopy;
        m_ModalCopy = copy;
    }
}

// Swaps the borrowed modal point for an owned copy, which has to happen while the source still
// exists. Later derivations then run through the copy.
void CNetworkTerminalData::DetachModalSource()
{
    if (m_ModalSource == nullptr)
        return;
    SetModalCopy(new CNetworkModalData(*m_ModalSource));
    m_ModalSource = nullptr;
}

CNetworkModalData* CNetworkTerminalData::GetModalSource(bool)
{
    return m_ModalSource != nullptr ? m_ModalSource : m_ModalCopy;
}

// Needs a linked modal point, which GetMatrix checks. The modal matrix is requested before the own
// one is tested, because that request may already fill this point's matrix; only an entry still
// null is transformed here. The result is null when neither way yields a matrix.
ComplexMatrix* CNetworkTerminalData::DeriveThroughModal(int kind)
{
    CNetworkModalData* modal = GetModalSource(false);
    // An owned modal copy belongs to the same network as this point, whatever solution it came from.
    if (modal == m_ModalCopy)
        m_ModalCopy->SetOwner(m_Owner);
    ComplexMatrix* modalMatrix = kind == kNQ_S   ? modal->GetSMatrix(true)
                                 : kind == kNQ_Y ? modal->GetYMatrix(true)
                                                 : modal->GetZMatrix(true);
    ComplexMatrix*& own = HeldMatrix(kind);
    // A modal point whose matrix was already held refreshes nothing (and an owned modal
    // copy refreshes its own terminal view): the matrix is transformed here, so that a
    // stored modal matrix is not reported as zero.
    if (own == nullptr && modalMatrix != nullptr && modal->GetTransformMatrix() != nullptr) {
        own = new ComplexMatrix();
        modal->TransformToTerminal(*modalMatrix, own);
    }
    return own;
}

// S from Y: y = Zr^1/2·Y·Zr^1/2, S = (I + y)⁻¹·(I − y); from Z: z = Zr^-1/2·Z·Zr^-1/2,
// S = (z + I)⁻¹·(z − I). Without Zr (or when its square root fails) no S.
ComplexMatrix* CNetworkTerminalData::DeriveS()
{
    const int n = GetMatrixSize();
    ComplexMatrix* zr = IfSquare(m_PortImpedance, n);
    if (zr == nullptr || n <= 0)
        return nullptr;
    ComplexMatrix* Y = IfSquare(m_YMatrix, n);
    ComplexMatrix* Z = IfSquare(m_ZMatrix, n);
    ConversionWorkspace& ws = Workspace();
    ws.Reserve(n);
    if (Y == nullptr && Z == nullptr) {
        m_SMatrix = new ComplexMatrix(n, n);
        return m_SMatrix;
    }
    // Y wins when both Y and Z are held, and only the root that the chosen matrix needs is
    // requested.
    const ReferenceRoots roots = ws.RootsOf(*zr, Y != nullptr ? ConversionWorkspace::kRoot : ConversionWorkspace::kInverseRoot);
    if (!roots.ok)
        return nullptr;
    const AComplex* r = Y != nullptr ? roots.root : roots.inverseRoot;
    const AComplex* M = Y != nullptr ? Y->Data() : Z->Data();
    AComplex* scaled = ws.Matrix(0);
    if (roots.diagonal)
        ScaleSymmetric(M, n, r, scaled);
    else
        Sandwich(r, M, n, scaled, ws);
    auto* result = new ComplexMatrix(n, n);
    // The same (I + m)⁻¹·(I − m) serves both sources, and the flag set for Z flips its sign. With
    // Zr = 50 and Z = 100, z = 2 gives (1 − 2)/(1 + 2) = −1/3, so S = 1/3.
    NoteSolve(kNQ_S, Cayley(scaled, n, 1.0, nullptr, Y == nullptr, result->Data(), ws));
    m_SMatrix = result;
    return m_SMatrix;
}

// Y from S: y = (I + S)⁻¹·(I − S), Y = Zr^-1/2·y·Zr^-1/2 (Y = y without Zr); else Y = Z⁻¹.
// Z from S: z = (I − S)⁻¹·(I + S), Z = Zr^1/2·z·Zr^1/2 (Z = z without Zr); else Z = Y⁻¹.
ComplexMatrix* CNetworkTerminalData::DeriveYZ(int kind)
{
    const bool toY = kind == kNQ_Y;
    ComplexMatrix*& own = HeldMatrix(kind);
    const int n = GetMatrixSize();
    if (n <= 0)
        return nullptr;
    ComplexMatrix* S = IfSquare(m_SMatrix, n);
    ComplexMatrix* inverseOf = IfSquare(HeldMatrix(toY ? kNQ_Z : kNQ_Y), n);
    ConversionWorkspace& ws = Workspace();
    ws.Reserve(n);
    // Owned locally until the end, so the early return frees it and leaves the member null.
    auto result = std::make_unique<ComplexMatrix>(n, n);
    if (S != nullptr) {
        // The sign swaps the roles of I + S and I − S. For S = 1/3 and Zr = 50, Y is (2/3)/(4/3) =
        // 0.5 divided by 50, so 0.01, while Z is 2 times 50, so 100.
        const double sign = toY ? 1.0 : -1.0;
        if (m_PortImpedance != nullptr) {
            ComplexMatrix* zr = IfSquare(m_PortImpedance, n);
            const ReferenceRoots roots =
                zr != nullptr ? ws.RootsOf(*zr, toY ? ConversionWorkspace::kInverseRoot : ConversionWorkspace::kRoot)
                              : ReferenceRoots();
            if (!roots.ok) {
                // The solve still runs, into scratch space, so that its status is noted for this
                // kind although no matrix is stored.
                NoteSolve(kind, Cayley(S->Data(), n, sign, nullptr, false, ws.Matrix(0), ws));
                return nullptr;
            }
            const AComplex* r = toY ? roots.inverseRoot : roots.root;  // Zr^-1/2 for Y, Zr^1/2 for Z
            // A diagonal reference lets the solve apply the roots itself; a full one needs the
            // normalised result in scratch space first, then a product with the root on both
            // sides.
            if (roots.diagonal) {
                NoteSolve(kind, Cayley(S->Data(), n, sign, r, false, result->Data(), ws));
            } else {
                NoteSolve(kind, Cayley(S->Data(), n, sign, nullptr, false, ws.Matrix(0), ws));
                Sandwich(r, ws.Matrix(0), n, result->Data(), ws);
            }
        } else {
            NoteSolve(kind, Cayley(S->Data(), n, sign, nullptr, false, result->Data(), ws));
        }
    } else if (inverseOf != nullptr) {
        NoteInverse(kind, *inverseOf, *result);
    }
    own = result.release();
    return own;
}

ComplexMatrix* CNetworkTerminalData::GetMatrix(int kind, bool derive)
{
    ComplexMatrix* held = HeldMatrix(kind);
    if (held != nullptr || !derive)
        return held;
    // Marks the matrix as derived before any attempt, so the flag is set even if the derivation
    // returns null. Callers that need the earlier flag have to read it before calling.
    DerivedFlag(kind) = true;
    if (GetModalSource(false) != nullptr)
        return DeriveThroughModal(kind);
    return kind == kNQ_S ? DeriveS() : DeriveYZ(kind);
}

ComplexMatrix* CNetworkTerminalData::GetSMatrix(bool derive) { return GetMatrix(kNQ_S, derive); }
ComplexMatrix* CNetworkTerminalData::GetYMatrix(bool derive) { return GetMatrix(kNQ_Y, derive); }
ComplexMatrix* CNetworkTerminalData::GetZMatrix(bool derive) { return GetMatrix(kNQ_Z, derive); }

bool CNetworkTerminalData::SetMatrixValue(int kind, const AComplex& value, int row, int col)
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
        SetElement(kind == kNQ_PortImpedance ? m_PortImpedance : m_Gamma, n, row, col, value);
        return true;
    }
    default: return false;
    }
}

AComplex CNetworkTerminalData::GetQuantityValue(int kind, int row, int col)
{
    const int n = GetMatrixSize();
    if (n < 1)
        return AComplex();
    switch (kind) {
    case kNQ_S:
    case kNQ_Y:
    case kNQ_Z:
    case kNQ_VSWR: return CNetworkData::GetQuantityValue(kind, row, col);
    case kNQ_PortImpedance: return m_PortImpedance != nullptr ? (*m_PortImpedance)(row, col) : AComplex();
    case kNQ_Gamma: return m_Gamma != nullptr ? (*m_Gamma)(row, col) : AComplex();
    default: return AComplex();
    }
}

// Rebuilds only the matrices already held; the others stay null until requested. Without a modal
// point, S takes precedence in DeriveYZ, so Y is not computed from the outdated Z.
void CNetworkTerminalData::RederiveYZ()
{
    for (int kind : {kNQ_Y, kNQ_Z}) {
        ComplexMatrix*& held = HeldMatrix(kind);
        if (held == nullptr)
            continue;
        // Saved because GetMatrix sets the flag, which would turn a stored matrix into a derived
        // one.
        const bool derived = DerivedFlag(kind);
        delete held;
        held = nullptr;
        (void)(kind == kNQ_Y ? GetYMatrix(true) : GetZMatrix(true));
        DerivedFlag(kind) = derived;
    }
}

bool CNetworkTerminalData::DeembedByDelay(const ComplexVector& delays)
{
    const int n = GetMatrixSize();
    if (delays.Size() != n || IfSquare(m_SMatrix, n) == nullptr)
        return false;
    const double w = 6.283185307179586 * m_Frequency;
    ComplexVector e(n);
    // Only the real part of a delay counts. At 1 GHz a delay of 0.25 ns is a quarter turn, so e is
    // 0 + 1j.
    for (int i = 0; i < n; ++i)
        e[i] = AComplex(std::cos(w * delays[i].re), std::sin(w * delays[i].re));
    MultiplyByRoots(*m_SMatrix, e, *m_SMatrix);
    RederiveYZ();
    return true;
}

bool CNetworkTerminalData::DeembedTerminalsByDistance(const ComplexVector& distances, bool lossless)
{
    const int n = GetMatrixSize();
    if (IfSquare(m_Gamma, n) == nullptr || distances.Size() != n || IfSquare(m_SMatrix, n) == nullptr)
        return false;
    const double k = m_Frequency * 2.0958450219516816e-8;
    ComplexVector e(n);
    for (int i = 0; i < n; ++i) {
        AComplex si;
        // Gamma is a full matrix, so the exponent of terminal i sums its row over the distances of
        // all terminals.
        for (int j = 0; j < n; ++j)
            si += ComplexMultiply((*m_Gamma)[i][j], AComplex(k * distances[j].re, 0.0));
        // Without the real part the factor has magnitude 1, so only the phase changes.
        if (lossless)
            si.re = 0.0;
        const double amplitude = std::exp(si.re);
        e[i] = AComplex(amplitude * std::cos(si.im), amplitude * std::sin(si.im));
    }
    MultiplyByRoots(*m_SMatrix, e, *m_SMatrix);
    RederiveYZ();
    return true;
}

bool CNetworkTerminalData::RederiveS(bool hadStoredS)
{
    // S has to be cleared first, or GetSMatrix would return the old one. Callers obtain Y under
    // the old reference beforehand, and DeriveS then applies the new one to it.
    delete m_SMatrix;
    m_SMatrix = nullptr;
    GetSMatrix(true);
    // The renormalised S replaces stored data; it is written like the S it replaces.
    if (hadStoredS && m_SMatrix != nullptr)
        m_SDerived = false;
    return m_SMatrix != nullptr;
}

// Shortcut that rescales S directly for a diagonal reference, without forming Y. A held Z stays
// valid, since it does not depend on the reference. On false, the port impedance is unchanged and
// Renormalize takes the general path.
bool CNetworkTerminalData::RenormalizeHeldS(const ComplexVector& impedances)
{
    const int n = GetMatrixSize();
    if (n <= 0 || m_YMatrix != nullptr || GetModalSource(false) != nullptr || IfSquare(m_SMatrix, n) == nullptr ||
        impedances.Size() != n || IfSquare(m_PortImpedance, n) == nullptr || !IsDiagonal(*m_PortImpedance))
        return false;
    ConversionWorkspace& ws = Workspace();
    ws.Reserve(n);
    AComplex* d = ws.Vector(2);
    const AComplex* zr = m_PortImpedance->Data();
    for (int i = 0; i < n; ++i) {
        const AComplex zi = zr[i * n + i];
        // An impedance of magnitude 1e-10 or less keeps the terminal's present reference.
        const AComplex zn = ComplexAbs(impedances[i]) > 1e-10 ? impedances[i] : zi;
        // Elements the matrix functions refuse, and a zero reference, take the general path.
        if (!IsEigenInputElement(zi) || !IsEigenInputElement(zn) || (zi.re == 0.0 && zi.im == 0.0))
            return false;
        // Going from 50 to 200 ohms gives d = 2; an S of 0 at 50 ohms then has to become (50 −
        // 200)/(50 + 200) = −0.6.
        d[i] = ComplexDivide(ComplexSqrt(zn), ComplexSqrt(zi));
    }
    const int code = RenormalizeDiagonal(m_SMatrix->Data(), n, d, m_SMatrix->Data(), ws);
    if (code == 1)
        return false;  // I + S singular: the general path gives its answer
    // Updated only after the solve succeeded, because the general path still needs the old
    // reference to get Y from S.
    ComplexMatrix& z = *m_PortImpedance;
    for (int i = 0; i < n; ++i)
        if (ComplexAbs(impedances[i]) > 1e-10)
            z[i][i] = impedances[i];
    NoteSolve(kNQ_S, code == 0 ? 0 : 1);
    return true;
}

bool CNetworkTerminalData::Renormalize(const ComplexVector& impedances)
{
    if (m_SMatrix == nullptr)
        return false;
    if (RenormalizeHeldS(impedances))
        return true;
    // Y does not depend on the reference, so it carries the network across the change. It has to
    // be obtained before the port impedance is overwritten.
    ComplexMatrix* Y = GetYMatrix(true);
    if (Y == nullptr || impedances.Size() != Y->Rows())
        return false;
    if (m_PortImpedance == nullptr)
        return true;
    // Read now, because deriving S again sets the flag.
    const bool storedS = !m_SDerived;
    ComplexMatrix& zr = *m_PortImpedance;
    for (int i = 0; i < zr.Rows() && i < zr.Cols() && i < impedances.Size(); ++i)
        if (ComplexAbs(impedances[i]) > 1e-10)
            zr[i][i] = impedances[i];
    return RederiveS(storedS);
}

bool CNetworkTerminalData::RenormalizeToMatrix(const ComplexMatrix& M)
{
    if (m_SMatrix == nullptr)
        return false;
    ComplexMatrix* Y = GetYMatrix(true);
    if (Y == nullptr || M.Rows() != Y->Rows() || M.Cols() != Y->Cols())
        return false;
    const bool storedS = !m_SDerived;
    // Replaces the whole reference, small entries included, unlike Renormalize. M is copied, so
    // the cast does not lead to a change of the caller's matrix.
    SetMatrix(m_PortImpedance, const_cast<ComplexMatrix*>(&M), true);
    return RederiveS(storedS);
}

bool CNetworkTerminalData::Accept(CInterpolateVisitor* visitor, CNetworkDataSolution* solution)
{
    return visitor != nullptr && visitor->VisitTerminalData(solution, this);
}
