// Circuit modal data: S, Y and Z with power waves on complex reference impedances Zr_i
// (R_i their real parts): S = R^-1/2·(I − Zr*·Y)·(I + Zr·Y)⁻¹·R^1/2.
#include <cmath>

#include "network/ConversionKernels.h"
#include "network/NetworkAssert.h"
#include "network/NetworkModalSolution.h"
#include "network/NetworkQuantityKind.h"

using namespace network_convert;

namespace {

// Fills planes 0, 1 with A(i, j) and planes 2, 3 with B(i, j) for the n×n system A·X = B and
// solves it: X in planes 2, 3. 0 done, 1 singular.
template <class FA, class FB>
int SolveFilled(int n, ConversionWorkspace& ws, FA a, FB b)
{
    ws.Reserve(n);
    double* ar = ws.Plane(0);
    double* ai = ws.Plane(1);
    double* br = ws.Plane(2);
    double* bi = ws.Plane(3);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const AComplex x = a(i, j);
            const AComplex y = b(i, j);
            ar[i * n + j] = x.re;
            ai[i * n + j] = x.im;
            br[i * n + j] = y.re;
            bi[i * n + j] = y.im;
        }
    return SolveSplit(ar, ai, br, bi, n, n);
}

// The solution X(i, j) of the last SolveFilled.
inline AComplex Solved(ConversionWorkspace& ws, int n, int i, int j)
{
    return AComplex(ws.Plane(2)[i * n + j], ws.Plane(3)[i * n + j]);
}

inline AComplex Delta(int i, int j, const AComplex& v)
{
    return i == j ? v : AComplex();
}

// w_i = √R_i and q_i = 1/w_i for references whose resistances are all positive (then
// √(R_j / R_k) = w_j·q_k and √|R_i·R_j| / R_i = w_j·q_i); false when one is not.
bool ResistanceRoots(const AComplex* zr, int n, double* w, double* q)
{
    for (int i = 0; i < n; ++i) {
        if (!(zr[i].re > 0.0))
            return false;
        w[i] = std::sqrt(zr[i].re);
        q[i] = 1.0 / w[i];
    }
    return true;
}

// √(R_j / R_k) (as written, also for resistances of either sign).
inline double RootRatio(const AComplex* zr, const double* w, const double* q, bool positive, int j, int k)
{
    return positive ? w[j] * q[k] : std::sqrt(zr[j].re / zr[k].re);
}

// S from Y: S·(I + A) = I − B, A(i, j) = (Zr_i / R_i)·√|R_i·R_j|·Y(i, j), B likewise with
// conj(Zr_i); solved as (I + A)ᵀ·Sᵀ = (I − B)ᵀ. S zero when singular.
int SFromY(const AComplex* Y, int n, const AComplex* zr, AComplex* S, ConversionWorkspace& ws)
{
    ws.Reserve(n);
    double* w = ws.Reals(0);
    double* q = ws.Reals(1);
    const bool positive = ResistanceRoots(zr, n, w, q);
    double* ar = ws.Plane(0);
    double* ai = ws.Plane(1);
    double* br = ws.Plane(2);
    double* bi = ws.Plane(3);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Element (j, i) of A and B: Y(j, i) scaled by √|R_j·R_i| / R_j.
            const double f = positive ? w[i] * q[j] : std::sqrt(std::fabs(zr[j].re * zr[i].re)) / zr[j].re;
            const AComplex t(Y[j * n + i].re * f, Y[j * n + i].im * f);
            const AComplex a = ComplexMultiply(zr[j], t);
            const AComplex b = ComplexMultiply(ComplexConj(zr[j]), t);
            const double d = i == j ? 1.0 : 0.0;
            ar[i * n + j] = d + a.re;
            ai[i * n + j] = a.im;
            br[i * n + j] = d - b.re;
            bi[i * n + j] = -b.im;
        }
    const int code = SolveSplit(ar, ai, br, bi, n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            S[i * n + j] = code == 0 ? Solved(ws, n, j, i) : AComplex();
    return code;
}

// S from Z with the same power waves: S = R^-1/2·(Z − Zr*)·(Z + Zr)⁻¹·R^1/2, solved as
// (Z + Zr)ᵀ·S'ᵀ = (Z − Zr*)ᵀ with S = R^-1/2·S'·R^1/2. (Scaling Z by |Zr_i·Zr_j|^-1/2 and
// solving with diag(Zr_i / R_i) agrees with this for real references only.)
int SFromZ(const AComplex* Z, int n, const AComplex* zr, AComplex* S, ConversionWorkspace& ws)
{
    const int code = SolveFilled(
        n, ws, [&](int i, int j) { return Z[j * n + i] + Delta(i, j, zr[i]); },
        [&](int i, int j) { return Z[j * n + i] - Delta(i, j, ComplexConj(zr[i])); });
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            S[i * n + j] = code == 0 ? Solved(ws, n, j, i) * std::sqrt(zr[j].re / zr[i].re) : AComplex();
    return code;
}

// Y (toY) or Z from S: Y = R^1/2·(S·Zr + Zr*)⁻¹·(I − S)·R^-1/2, Z = R^1/2·(I − S)⁻¹·(S·Zr + Zr*)·R^-1/2.
int YZFromS(const AComplex* S, int n, const AComplex* zr, bool toY, AComplex* out, ConversionWorkspace& ws)
{
    ws.Reserve(n);
    double* w = ws.Reals(0);
    double* q = ws.Reals(1);
    const bool positive = ResistanceRoots(zr, n, w, q);
    auto m = [&](int i, int j) { return ComplexMultiply(S[i * n + j], zr[j]) + Delta(i, j, ComplexConj(zr[i])); };
    auto d = [&](int i, int j) { return Delta(i, j, AComplex(1.0)) - S[i * n + j]; };
    const int code = toY ? SolveFilled(n, ws, m, d) : SolveFilled(n, ws, d, m);
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k)
            out[j * n + k] = code == 0 ? Solved(ws, n, j, k) * RootRatio(zr, w, q, positive, j, k) : AComplex();
    return code;
}

bool AnyZeroResistance(const ComplexVector& zp)
{
    for (int i = 0; i < zp.Size(); ++i)
        if (zp[i].re == 0.0)
            return true;
    return false;
}

}  // namespace

CCircuitNetworkModalData::CCircuitNetworkModalData(CNetworkDataSolution* owner, double frequency)
    : CNetworkModalData(owner, frequency)
{
}

CCircuitNetworkModalData::CCircuitNetworkModalData() = default;

CCircuitNetworkModalData::CCircuitNetworkModalData(const CCircuitNetworkModalData& other) : CNetworkModalData(other) {}

// A derivation while a terminal equivalent is cached is reported; the equivalent is then
// refreshed as modal points refresh theirs, so that it never shows a stale matrix.
void CCircuitNetworkModalData::CheckNoTerminal(int line) const
{
    if (m_DerivedTerminalData != nullptr)
        NetworkReportAssert("CircuitNetworkModalData", line, "m_DerivedTerminalData == 0");
}

ComplexMatrix* CCircuitNetworkModalData::GetSMatrix(bool derive)
{
    if (m_SMatrix != nullptr || !derive)
        return m_SMatrix;
    const int n = GetMatrixSize();
    const ComplexVector* zp = PortImpedanceOfSize(n);
    if (n <= 0 || zp == nullptr || AnyZeroResistance(*zp))
        return nullptr;
    m_SDerived = true;
    m_SMatrix = new ComplexMatrix(n, n);
    if (ComplexMatrix* Y = IfSquare(m_YMatrix, n))
        NoteSolve(kNQ_S, SFromY(Y->Data(), n, zp->Data(), m_SMatrix->Data(), Workspace()));
    else if (ComplexMatrix* Z = IfSquare(m_ZMatrix, n))
        NoteSolve(kNQ_S, SFromZ(Z->Data(), n, zp->Data(), m_SMatrix->Data(), Workspace()));
    CheckNoTerminal(141);
    RefreshTerminal(kNQ_S);
    return m_SMatrix;
}

ComplexMatrix* CCircuitNetworkModalData::GetYMatrix(bool derive)
{
    if (m_YMatrix != nullptr || !derive)
        return m_YMatrix;
    const int n = GetMatrixSize();
    m_YDerived = true;
    m_YMatrix = new ComplexMatrix(n, n);
    const ComplexVector* zp = PortImpedanceOfSize(n);
    if (ComplexMatrix* S = IfSquare(m_SMatrix, n); S != nullptr && zp != nullptr && n > 0)
        NoteSolve(kNQ_Y, YZFromS(S->Data(), n, zp->Data(), true, m_YMatrix->Data(), Workspace()));
    else if (ComplexMatrix* Z = IfSquare(m_ZMatrix, n); Z != nullptr && n > 0)
        NoteInverse(kNQ_Y, *Z, *m_YMatrix);
    CheckNoTerminal(219);
    RefreshTerminal(kNQ_Y);
    return m_YMatrix;
}

ComplexMatrix* CCircuitNetworkModalData::GetZMatrix(bool derive)
{
    if (m_ZMatrix != nullptr || !derive)
        return m_ZMatrix;
    const int n = GetMatrixSize();
    m_ZDerived = true;
    m_ZMatrix = new ComplexMatrix(n, n);
    const ComplexVector* zp = PortImpedanceOfSize(n);
    if (ComplexMatrix* Y = IfSquare(m_YMatrix, n); Y != nullptr && n > 0)
        NoteInverse(kNQ_Z, *Y, *m_ZMatrix);
    else if (ComplexMatrix* S = IfSquare(m_SMatrix, n); S != nullptr && zp != nullptr && n > 0)
        NoteSolve(kNQ_Z, YZFromS(S->Data(), n, zp->Data(), false, m_ZMatrix->Data(), Workspace()));
    CheckNoTerminal(298);
    RefreshTerminal(kNQ_Z);
    return m_ZMatrix;
}

// S to S' at new references through a Y kept in the workspace: two solves, no allocation.
bool CCircuitNetworkModalData::RenormalizeHeldS(const ComplexVector& z)
{
    const int n = GetMatrixSize();
    const ComplexVector* zp = PortImpedanceOfSize(n);
    if (n <= 0 || m_YMatrix != nullptr || m_DerivedTerminalData != nullptr || zp == nullptr ||
        IfSquare(m_SMatrix, n) == nullptr || z.Size() != n || AnyZeroResistance(*zp))
        return false;
    ConversionWorkspace& ws = Workspace();
    ws.Reserve(n);
    AComplex* next = ws.Vector(2);
    for (int i = 0; i < n; ++i) {
        next[i] = ComplexAbs(z[i]) > 1e-10 ? z[i] : (*zp)[i];
        if (next[i].re == 0.0)
            return false;  // no S at such references: the general path answers
    }
    AComplex* Y = ws.Matrix(0);
    if (YZFromS(m_SMatrix->Data(), n, zp->Data(), true, Y, ws) != 0)
        return false;  // singular: the general path gives its answer
    NoteSolve(kNQ_S, SFromY(Y, n, next, m_SMatrix->Data(), ws));
    for (int i = 0; i < n; ++i)
        (*m_PortImpedance)[i] = next[i];
    m_SDerived = false;
    return true;
}

// ============================================================================
// CCircuitNetworkModalSolution
// ============================================================================

CCircuitNetworkModalSolution::CCircuitNetworkModalSolution() = default;

CCircuitNetworkModalSolution::CCircuitNetworkModalSolution(const std::vector<AString>& portNames,
                                                           const std::vector<int>& modes)
    : CNetworkModalSolution(portNames, modes)
{
}

CNetworkData* CCircuitNetworkModalSolution::CreateDataPoint(double frequency)
{
    return new CCircuitNetworkModalData(this, frequency);
}

CNetworkData* CCircuitNetworkModalSolution::CreateEmptyDataPoint()
{
    return new CCircuitNetworkModalData();
}

CNetworkData* CCircuitNetworkModalSolution::CreateDataPointCopy(const CNetworkData* source)
{
    if (source == nullptr)
        return CreateEmptyDataPoint();
    if (const auto* circuit = dynamic_cast<const CCircuitNetworkModalData*>(source)) {
        auto* copy = new CCircuitNetworkModalData(*circuit);
        copy->SetOwner(this);
        return copy;
    }
    auto* point = new CCircuitNetworkModalData(this, source->GetFrequency());
    CNetworkData* from = const_cast<CNetworkData*>(source);
    if (from->GetYMatrix(false) == nullptr && from->GetZMatrix(false) == nullptr)
        from->GetYMatrix(true);
    if (const auto* modal = dynamic_cast<const CNetworkModalData*>(source))
        point->CNetworkModalData::Assign(*modal);
    else
        point->CNetworkData::Assign(*source);
    point->SetOwner(this);
    // The point derives S itself, with power waves.
    if (point->GetSMatrix(false) != nullptr)
        point->SetSMatrix(nullptr, false);
    return point;
}
