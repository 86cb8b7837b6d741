#include "network/NetworkTerminalData.h"

#include <cmath>

#include "network/ComplexEigen.h"
#include "network/NetworkQuantityKind.h"
#include "network/NetworkVisitors.h"

using namespace network_convert;

namespace {

void CopyOrTake(ComplexMatrix*& held, ComplexMatrix* matrix, bool copy)
{
    if (matrix == nullptr) {
        delete held;
        held = nullptr;
    } else if (held == nullptr) {
        held = copy ? new ComplexMatrix(*matrix) : matrix;
    } else if (copy) {
        held->Assign(*matrix);
    } else if (held != matrix) {
        delete held;
        held = matrix;
    }
}

}  // namespace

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
    delete m_Gamma;
    delete m_PortImpedance;
    delete m_Transform;
    delete m_ModalCopy;
}

CNetworkTerminalData::CNetworkTerminalData(const CNetworkTerminalData& other, CNetworkModalData* source)
    : CNetworkData(other)
{
    AssignData(other);
    m_ModalSource = source;
}

void CNetworkTerminalData::AssignData(const CNetworkTerminalData& other)
{
    CNetworkData::Assign(other);
    CopyOrTake(m_PortImpedance, other.m_PortImpedance, true);
    CopyOrTake(m_Gamma, other.m_Gamma, true);
}

void CNetworkTerminalData::Assign(const CNetworkTerminalData& other)
{
    if (&other == this)
        return;
    AssignData(other);
    const CNetworkModalData* source = other.m_ModalSource != nullptr ? other.m_ModalSource : other.m_ModalCopy;
    m_ModalSource = nullptr;
    CNetworkModalData* copy = source != nullptr ? new CNetworkModalData(*source) : nullptr;
    delete m_ModalCopy;
    m_ModalCopy = copy;
}

void CNetworkTerminalData::SetGamma(ComplexMatrix* matrix, bool copy) { CopyOrTake(m_Gamma, matrix, copy); }
void CNetworkTerminalData::SetPortImpedance(ComplexMatrix* matrix, bool copy)
{
    CopyOrTake(m_PortImpedance, matrix, copy);
}
void CNetworkTerminalData::SetTransform(ComplexMatrix* matrix, bool copy) { CopyOrTake(m_Transform, matrix, copy); }

void CNetworkTerminalData::SetModalCopy(CNetworkModalData* copy)
{
    if (copy != m_ModalCopy) {
        delete m_ModalCopy;
        m_ModalCopy = copy;
    }
}

CNetworkModalData* CNetworkTerminalData::GetModalSource(bool)
{
    return m_ModalSource != nullptr ? m_ModalSource : m_ModalCopy;
}

ComplexMatrix* CNetworkTerminalData::DeriveThroughModal(int kind)
{
    CNetworkModalData* modal = GetModalSource(false);
    // An owned modal copy belongs to the same network as this point, whatever solution it came from.
    if (modal == m_ModalCopy)
        m_ModalCopy->SetOwner(m_Owner);
    ComplexMatrix* modalMatrix = kind == kNQ_S   ? modal->GetSMatrix(true)
                                 : kind == kNQ_Y ? modal->GetYMatrix(true)
                                                 : modal->GetZMatrix(true);
    ComplexMatrix*& own = kind == kNQ_S ? m_SMatrix : kind == kNQ_Y ? m_YMatrix : m_ZMatrix;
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
    ComplexMatrix result(n, n);
    if (Y != nullptr) {
        ComplexMatrix root;
        if (!ComplexMatrixSqrt(*zr, root))
            return nullptr;
        const ComplexMatrix y = MultiplyMatrices(MultiplyMatrices(root, *Y), root);
        NoteSolve(kNQ_S, SolveLinear(IdentityPlus(y, 1.0), IdentityPlus(y, -1.0), result));
    } else if (Z != nullptr) {
        ComplexMatrix invRoot;
        if (!ComplexMatrixPower(*zr, invRoot, -0.5))
            return nullptr;
        const ComplexMatrix z = MultiplyMatrices(MultiplyMatrices(invRoot, *Z), invRoot);
        NoteSolve(kNQ_S, SolveLinear(PlusIdentity(z, 1.0), PlusIdentity(z, -1.0), result));
    }
    m_SMatrix = new ComplexMatrix(std::move(result));
    return m_SMatrix;
}

// Y from S: y = (I + S)⁻¹·(I − S), Y = Zr^-1/2·y·Zr^-1/2 (Y = y without Zr); else Y = Z⁻¹.
ComplexMatrix* CNetworkTerminalData::DeriveY()
{
    const int n = GetMatrixSize();
    if (n <= 0)
        return nullptr;
    ComplexMatrix* S = IfSquare(m_SMatrix, n);
    ComplexMatrix* Z = IfSquare(m_ZMatrix, n);
    ComplexMatrix result(n, n);
    if (S != nullptr) {
        ComplexMatrix y;
        NoteSolve(kNQ_Y, SolveLinear(IdentityPlus(*S, 1.0), IdentityPlus(*S, -1.0), y));
        if (m_PortImpedance != nullptr) {
            ComplexMatrix* zr = IfSquare(m_PortImpedance, n);
            ComplexMatrix invRoot;
            if (zr == nullptr || !ComplexMatrixPower(*zr, invRoot, -0.5))
                return nullptr;
            result = MultiplyMatrices(MultiplyMatrices(invRoot, y), invRoot);
        } else {
            result = std::move(y);
        }
    } else if (Z != nullptr) {
        ComplexMatrix I;
        I.SetIdentity(n);
        NoteSolve(kNQ_Y, SolveLinear(*Z, I, result));
    }
    m_YMatrix = new ComplexMatrix(std::move(result));
    return m_YMatrix;
}

// Z from S: z = (I − S)⁻¹·(I + S), Z = Zr^1/2·z·Zr^1/2 (Z = z without Zr); else Z = Y⁻¹.
ComplexMatrix* CNetworkTerminalData::DeriveZ()
{
    const int n = GetMatrixSize();
    if (n <= 0)
        return nullptr;
    ComplexMatrix* S = IfSquare(m_SMatrix, n);
    ComplexMatrix* Y = IfSquare(m_YMatrix, n);
    ComplexMatrix result(n, n);
    if (S != nullptr) {
        ComplexMatrix z;
        NoteSolve(kNQ_Z, SolveLinear(IdentityPlus(*S, -1.0), IdentityPlus(*S, 1.0), z));
        if (m_PortImpedance != nullptr) {
            ComplexMatrix* zr = IfSquare(m_PortImpedance, n);
            ComplexMatrix root;
            if (zr == nullptr || !ComplexMatrixSqrt(*zr, root))
                return nullptr;
            result = MultiplyMatrices(MultiplyMatrices(root, z), root);
        } else {
            result = std::move(z);
        }
    } else if (Y != nullptr) {
        ComplexMatrix I;
        I.SetIdentity(n);
        NoteSolve(kNQ_Z, SolveLinear(*Y, I, result));
    }
    m_ZMatrix = new ComplexMatrix(std::move(result));
    return m_ZMatrix;
}

ComplexMatrix* CNetworkTerminalData::GetSMatrix(bool derive)
{
    if (m_SMatrix != nullptr || !derive)
        return m_SMatrix;
    m_SDerived = true;
    if (GetModalSource(false) != nullptr)
        return DeriveThroughModal(kNQ_S);
    return DeriveS();
}

ComplexMatrix* CNetworkTerminalData::GetYMatrix(bool derive)
{
    if (m_YMatrix != nullptr || !derive)
        return m_YMatrix;
    m_YDerived = true;
    if (GetModalSource(false) != nullptr)
        return DeriveThroughModal(kNQ_Y);
    return DeriveY();
}

ComplexMatrix* CNetworkTerminalData::GetZMatrix(bool derive)
{
    if (m_ZMatrix != nullptr || !derive)
        return m_ZMatrix;
    m_ZDerived = true;
    if (GetModalSource(false) != nullptr)
        return DeriveThroughModal(kNQ_Z);
    return DeriveZ();
}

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
        ComplexMatrix*& m = kind == kNQ_PortImpedance ? m_PortImpedance : m_Gamma;
        if (m == nullptr)
            m = new ComplexMatrix(n, n);
        (*m)(row, col) = value;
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

void CNetworkTerminalData::RederiveYZ()
{
    if (m_YMatrix != nullptr) {
        const bool derived = m_YDerived;
        delete m_YMatrix;
        m_YMatrix = nullptr;
        GetYMatrix(true);
        m_YDerived = derived;
    }
    if (m_ZMatrix != nullptr) {
        const bool derived = m_ZDerived;
        delete m_ZMatrix;
        m_ZMatrix = nullptr;
        GetZMatrix(true);
        m_ZDerived = derived;
    }
}

bool CNetworkTerminalData::DeembedByDelay(const ComplexVector& delays)
{
    const int n = GetMatrixSize();
    if (delays.Size() != n || IfSquare(m_SMatrix, n) == nullptr)
        return false;
    const double w = 6.283185307179586 * m_Frequency;
    ComplexVector e(n);
    for (int i = 0; i < n; ++i)
        e[i] = AComplex(std::cos(w * delays[i].re), std::sin(w * delays[i].re));
    AComplex* s = m_SMatrix->Data();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            s[i * n + j] = ComplexMultiply(s[i * n + j], ComplexMultiply(e[i], e[j]));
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
        for (int j = 0; j < n; ++j)
            si += ComplexMultiply((*m_Gamma)[i][j], AComplex(k * distances[j].re, 0.0));
        if (lossless)
            si.re = 0.0;
        const double amplitude = std::exp(si.re);
        e[i] = AComplex(amplitude * std::cos(si.im), amplitude * std::sin(si.im));
    }
    AComplex* s = m_SMatrix->Data();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            s[i * n + j] = ComplexMultiply(s[i * n + j], ComplexMultiply(e[i], e[j]));
    RederiveYZ();
    return true;
}

bool CNetworkTerminalData::RederiveS(bool hadStoredS)
{
    delete m_SMatrix;
    m_SMatrix = nullptr;
    GetSMatrix(true);
    // The renormalised S replaces stored data; it is written like the S it replaces.
    if (hadStoredS && m_SMatrix != nullptr)
        m_SDerived = false;
    return m_SMatrix != nullptr;
}

bool CNetworkTerminalData::Renormalize(const ComplexVector& impedances)
{
    if (m_SMatrix == nullptr)
        return false;
    ComplexMatrix* Y = GetYMatrix(true);
    if (Y == nullptr || impedances.Size() != Y->Rows())
        return false;
    if (m_PortImpedance == nullptr)
        return true;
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
    CopyOrTake(m_PortImpedance, const_cast<ComplexMatrix*>(&M), true);
    return RederiveS(storedS);
}

bool CNetworkTerminalData::Accept(CInterpolateVisitor* visitor, CNetworkDataSolution* solution)
{
    return visitor != nullptr && visitor->VisitTerminalData(solution, this);
}
