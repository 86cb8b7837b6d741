/*
 * Holds field-solver network points and the solution that stores, interpolates and looks them up
 * by frequency. A point owns its characteristic impedances and terminal matrices through raw
 * pointers and falls back on its owner's preferred impedance when it has no port impedances of its
 * own. Lookups go through FindDataPoint, which can turn a stored point into its terminal form and
 * clean up S at 0 Hz; terminal forms hang on the point as its post-processed copy. Replaced copies
 * and points are retired to the solution, because callers may still hold them. An optional basis
 * is sampled from the stored points, so those must be in place, and already reordered, before the
 * basis is filled.
 */
#include "network/KreltModalData.h"
#include "network/KreltTerminalData.h"

#include <cmath>

#include "network/ConversionKernels.h"
#include "network/KreltInterpolator.h"
#include "network/NetworkAssert.h"
#include "network/NetworkQuantityKind.h"
#include "network/NetworkTerminalData.h"
#include "network/NetworkVisitors.h"

using namespace network_convert;

namespace {

// Replaces an owned pointer under either ownership rule. With copy the caller keeps value and held
// gets its contents; without copy held becomes value itself and the caller must not delete it. The
// result is a sole owner in held, which the destructor relies on.
template <class T>
void CopyOrTake(T*& held, T* value, bool copy)
{
    // Null clears the member in both modes, so assigning from a point that lacks a vector removes
    // it here too.
    if (value == nullptr) {
        delete held;
        held = nullptr;
    } else if (held == nullptr) {
        held = copy ? new T(*value) : value;
    } else if (copy) {
        // Assigning in place keeps the object's address, so pointers handed out by the getters
        // stay good after a copy.
        held->Assign(*value);
    } else if (held != value) {
        // Reached only when value is a different object. Passing back the pointer already held
        // falls through and changes nothing, which avoids deleting the object about to be kept.
        delete held;
        held = value;
    }
}

}  // namespace

// ============================================================================
// CKreltModalData
// ============================================================================

CKreltModalData::CKreltModalData(CNetworkDataSolution* owner, double frequency) : CNetworkModalData(owner, frequency)
{
}

CKreltModalData::CKreltModalData() = default;

// The raw pointers start out null through their initializers, so Assign allocates fresh copies
// here and the two points share none of these five members.
CKreltModalData::CKreltModalData(const CKreltModalData& other) : CNetworkModalData(other)
{
    Assign(other);
}

CKreltModalData::~CKreltModalData()
{
    delete m_Zpi;
    delete m_Zpv;
    delete m_Zvi;
    delete m_TerminalTMatrix;
    delete m_TerminalPMatrix;
}

// Deep copy: a member that is null in other is deleted here, and one present in both is
// overwritten in place. The self test comes first because the base part and five owned members
// would otherwise be copied onto themselves.
void CKreltModalData::Assign(const CKreltModalData& other)
{
    if (&other == this)
        return;
    CNetworkModalData::Assign(other);
    CopyOrTake(m_Zpi, other.m_Zpi, true);
    CopyOrTake(m_Zpv, other.m_Zpv, true);
    CopyOrTake(m_Zvi, other.m_Zvi, true);
    CopyOrTake(m_TerminalTMatrix, other.m_TerminalTMatrix, true);
    CopyOrTake(m_TerminalPMatrix, other.m_TerminalPMatrix, true);
}

// Dispatches on the dynamic type. From a point of another modal class just the base part is taken,
// and the characteristic impedances and terminal matrices held here stay as they were.
void CKreltModalData::AssignPoint(const CNetworkModalData& other)
{
    if (const auto* krelt = dynamic_cast<const CKreltModalData*>(&other))
        Assign(*krelt);
    else
        CNetworkModalData::Assign(other);
}

// Returns the member by reference, so that SetElement can receive the pointer itself and not just
// the vector. Any kind other than kZpv or kZvi yields Zpi, so callers filter the kind first.
ComplexVector*& CKreltModalData::VectorOf(int kind)
{
    return kind == kZpv ? m_Zpv : kind == kZvi ? m_Zvi : m_Zpi;
}

void CKreltModalData::SetZpi(ComplexVector* v, bool copy) { CopyOrTake(m_Zpi, v, copy); }
void CKreltModalData::SetZpv(ComplexVector* v, bool copy) { CopyOrTake(m_Zpv, v, copy); }
void CKreltModalData::SetZvi(ComplexVector* v, bool copy) { CopyOrTake(m_Zvi, v, copy); }

// Unlike CopyOrTake, a null M leaves the held matrix alone. Ownership of M passes to the point in
// one case: copy is false and nothing was held before. Just the row count is tested, so the column
// count may differ from the matrix size, and users of these matrices check the columns themselves.
void CKreltModalData::SetTerminalMatrix(ComplexMatrix*& held, ComplexMatrix* M, bool copy)
{
    if (M == nullptr || M->Rows() != GetMatrixSize())
        return;
    if (held != nullptr)
        held->Assign(*M);  // the caller keeps M
    else
        held = copy ? new ComplexMatrix(*M) : M;
}

void CKreltModalData::SetTerminalTMatrix(ComplexMatrix* M, bool copy) { SetTerminalMatrix(m_TerminalTMatrix, M, copy); }
void CKreltModalData::SetTerminalPMatrix(ComplexMatrix* M, bool copy) { SetTerminalMatrix(m_TerminalPMatrix, M, copy); }

// Unlike VectorOf, an unknown kind gives null here instead of Zpi.
const ComplexVector* CKreltModalData::GetCharImpedance(int kind) const
{
    return kind == kZpi ? m_Zpi : kind == kZpv ? m_Zpv : kind == kZvi ? m_Zvi : nullptr;
}

// Returns a pointer to a member, not a copy: writing through it changes either the port impedances
// or the characteristic impedance chosen. Without a CKreltModalSolution as owner the choice is
// Zpi, and the result is null when the chosen vector is not held.
ComplexVector* CKreltModalData::GetPortImpedance()
{
    if (m_PortImpedance != nullptr)
        return m_PortImpedance;
    const auto* solution = dynamic_cast<const CKreltModalSolution*>(m_Owner);
    const int preferred = solution != nullptr ? solution->GetPreferredImpedance() : kZpi;
    return preferred == kZpi ? m_Zpi : preferred == kZpv ? m_Zpv : m_Zvi;
}

// A held S is returned whether or not references exist. Deriving one is left to the base class,
// and is tried only if GetPortImpedance finds references; otherwise the answer is null. The Y and
// Z getters follow the same rule.
ComplexMatrix* CKreltModalData::GetSMatrix(bool derive)
{
    if (m_SMatrix != nullptr || !derive)
        return m_SMatrix;
    return GetPortImpedance() != nullptr ? CNetworkModalData::GetSMatrix(true) : nullptr;
}

ComplexMatrix* CKreltModalData::GetYMatrix(bool derive)
{
    if (m_YMatrix != nullptr || !derive)
        return m_YMatrix;
    return GetPortImpedance() != nullptr ? CNetworkModalData::GetYMatrix(true) : nullptr;
}

ComplexMatrix* CKreltModalData::GetZMatrix(bool derive)
{
    if (m_ZMatrix != nullptr || !derive)
        return m_ZMatrix;
    return GetPortImpedance() != nullptr ? CNetworkModalData::GetZMatrix(true) : nullptr;
}

// Routes a value by quantity kind: network matrices go to the base class, the members of this
// class are written through SetElement, which gets the matrix size n along with the pointer. An
// unknown kind, or a matrix size below 1, is refused with false.
bool CKreltModalData::SetMatrixValue(int kind, const AComplex& value, int row, int col)
{
    const int n = GetMatrixSize();
    if (n < 1)
        return false;
    switch (kind) {
    case kNQ_S:
    case kNQ_Y:
    case kNQ_Z:
    case kNQ_VSWR: return CNetworkModalData::SetMatrixValue(kind, value, row, col);
    case kNQ_PortImpedance: SetPortImpedanceValue(row, value); return true;
    case kNQ_Gamma: SetGammaValue(row, value); return true;
    case kZpi:
    case kZpv:
    case kZvi: SetElement(VectorOf(kind), n, row, value); return true;
    case kNQ_TMatrix: SetElement(m_TerminalTMatrix, n, row, col, value); return true;
    case kNQ_PMatrix: SetElement(m_TerminalPMatrix, n, row, col, value); return true;
    default: return false;
    }
}

// The reading counterpart of SetMatrixValue. A missing vector or matrix, an index outside it or an
// unknown kind gives a default AComplex instead of an error, so a caller can't tell absent data
// from a stored zero.
AComplex CKreltModalData::GetQuantityValue(int kind, int row, int col)
{
    const int n = GetMatrixSize();
    if (n < 1)
        return AComplex();
    switch (kind) {
    case kNQ_S:
    case kNQ_Y:
    case kNQ_Z:
    case kNQ_Gamma:
    case kNQ_VSWR: return CNetworkModalData::GetQuantityValue(kind, row, col);
    // Read through GetPortImpedance, so a point without port impedances of its own reports the
    // owner's preferred characteristic impedance.
    case kNQ_PortImpedance: {
        const ComplexVector* z = GetPortImpedance();
        return z != nullptr && row >= 0 && row < z->Size() ? (*z)[row] : AComplex();
    }
    case kZpi:
    case kZpv:
    case kZvi: {
        const ComplexVector* v = VectorOf(kind);
        return v != nullptr && row >= 0 && row < v->Size() ? (*v)[row] : AComplex();
    }
    case kNQ_TMatrix:
    case kNQ_PMatrix: {
        const ComplexMatrix* m = kind == kNQ_TMatrix ? m_TerminalTMatrix : m_TerminalPMatrix;
        return m != nullptr && row >= 0 && row < m->Rows() && col >= 0 && col < m->Cols() ? (*m)(row, col)
                                                                                          : AComplex();
    }
    default: return AComplex();
    }
}

// Works on normalized impedances: S becomes z, z is rescaled from the old references to the new
// ones, and the result goes back to S. For one port with S = 0, Zold = 50 and Znew = 200, d is
// 0.5, z goes from 1 to 0.25, and S' = (0.25 - 1) / (0.25 + 1) = -0.6.
bool CKreltModalData::Renormalize(const ComplexVector& impedances)
{
    const int n = GetMatrixSize();
    const ComplexVector* old = GetPortImpedance();
    // Nothing changes unless the whole operation can be done (S included).
    if (n <= 0 || old == nullptr || old->Size() != n || impedances.Size() != n || IfSquare(m_SMatrix, n) == nullptr)
        return false;
    ConversionWorkspace& ws = Workspace();
    ws.Reserve(n);
    // The new references are gathered in the workspace first, because old may be m_PortImpedance
    // itself, which is overwritten at the end.
    AComplex* next = ws.Vector(0);
    AComplex* d = ws.Vector(1);  // √Zold / √Znew
    AComplex* t = ws.Vector(2);  // √(Znew / Zold)
    for (int i = 0; i < n; ++i) {
        // An entry of negligible modulus would make the divisions below meaningless, so it keeps
        // the old reference. Its d and t then come out as 1 and that entry is not rescaled.
        next[i] = ComplexAbs(impedances[i]) > 1e-10 ? impedances[i] : (*old)[i];
        const AComplex so = ComplexSqrt((*old)[i]);
        const AComplex sn = ComplexSqrt(next[i]);
        d[i] = ComplexDivide(so, sn);
        t[i] = ComplexSqrt(ComplexDivide(next[i], (*old)[i]));
    }
    // Column c of T is multiplied by t[c]; going from 50 to 200 doubles it. The row count is free,
    // but the column count must be n because t has one factor per entry.
    if (m_TerminalTMatrix != nullptr && m_TerminalTMatrix->Cols() == n) {
        AComplex* T = m_TerminalTMatrix->Data();
        for (int r = 0; r < m_TerminalTMatrix->Rows(); ++r)
            for (int c = 0; c < n; ++c)
                T[r * n + c] = ComplexMultiply(T[r * n + c], t[c]);
    }
    // z' = (I − S)⁻¹·(I + S) scaled by √Zold_j·√Zold_k / (√Znew_j·√Znew_k); S' = (z' + I)⁻¹·(z' − I).
    AComplex* z = ws.Matrix(0);
    // The intermediate z lives in a workspace matrix, so the second step can write its result
    // straight over the held S.
    Cayley(m_SMatrix->Data(), n, -1.0, d, false, z, ws);
    NoteSolve(kNQ_S, Cayley(z, n, 1.0, nullptr, true, m_SMatrix->Data(), ws));
    // When the old references came from a characteristic impedance, the point gets its own vector
    // here. From then on GetPortImpedance returns it, and Zpi, Zpv and Zvi keep their values.
    if (m_PortImpedance == nullptr)
        m_PortImpedance = new ComplexVector(n);
    for (int i = 0; i < n; ++i)
        (*m_PortImpedance)[i] = next[i];
    return true;
}

// A terminal copy already held is returned as it is, even with create true, whichever method built
// it and whatever references it was built with.
CNetworkTerminalData* CKreltModalData::GetTerminalData(bool create)
{
    if (auto* held = dynamic_cast<CNetworkTerminalData*>(m_PostProcessed))
        return held;
    if (!create)
        return nullptr;
    return HoldTerminalCopy(new CKreltTerminalData(this));
}

// A held terminal copy wins over the arguments: pairs and referenceImpedances matter only when a
// new one is built. A post-processed copy of another kind is retired before the T matrix is
// tested, so it is gone from the point even when the result is null.
CNetworkTerminalData* CKreltModalData::MakeKreltTerminalData(const std::vector<CKreltDifferentialPair*>& pairs,
                                                             const ComplexVector& referenceImpedances, bool create)
{
    if (auto* held = dynamic_cast<CNetworkTerminalData*>(m_PostProcessed))
        return held;
    if (!create)
        return nullptr;
    RetireCopy();
    if (m_TerminalTMatrix == nullptr)
        return nullptr;
    return HoldTerminalCopy(new CKreltTerminalData(this, referenceImpedances, pairs));
}

CKreltTerminalData* CKreltModalData::StoredTerminalData()
{
    const int n = GetMatrixSize();
    // Passes on a matrix only if it is n by n, else null, so a matrix of another size counts as
    // absent in the terminal point.
    auto sized = [n](ComplexMatrix* M) { return M != nullptr && M->Rows() == n && M->Cols() == n ? M : nullptr; };
    // Gathers the stored matrices in a local point first; either the held terminal point is
    // refreshed from it or a heap copy is made. Copies are requested from the setters, so this
    // point keeps its own matrices.
    CKreltTerminalData fresh(m_Owner, GetFrequency());
    fresh.SetSMatrix(sized(m_SMatrix), true);
    fresh.SetYMatrix(sized(m_YMatrix), true);
    fresh.SetZMatrix(sized(m_ZMatrix), true);
    fresh.SetPMatrix(sized(m_TerminalPMatrix), true);
    // A terminal form converted from this point has it as its modal source: not one of these.
    auto* held = dynamic_cast<CKreltTerminalData*>(m_PostProcessed);
    if (held != nullptr && held->GetModalSource() == nullptr) {
        held->Assign(fresh);
        held->SetOwner(m_Owner);
        return held;
    }
    auto* terminal = new CKreltTerminalData(fresh);
    HoldTerminalCopy(terminal);
    return terminal;
}

// Detaches the post-processed copy before passing it on, so that the point no longer owns it. With
// an owner of another class, or none, the copy is deleted at once and pointers to it become
// invalid.
void CKreltModalData::RetireCopy()
{
    CNetworkData* old = ReleasePostProcessedData();
    // A caller may still hold the copy: the solution keeps it until it goes.
    if (auto* solution = dynamic_cast<CKreltModalSolution*>(m_Owner))
        solution->RetireCopy(old);
    else
        delete old;
}

// Takes ownership of terminal. The previous copy is retired first, so setting the new one does not
// decide the fate of an object a caller may hold.
CNetworkTerminalData* CKreltModalData::HoldTerminalCopy(CKreltTerminalData* terminal)
{
    RetireCopy();
    terminal->SetOwner(m_Owner);
    SetPostProcessedData(terminal);
    return terminal;
}

// With E = {2, 0, 1}, new entry 0 is old entry 2 and the new M(0, 1) is the old M(2, 0). Port
// impedances move along with the other vectors. Members that are null or not of size n are
// skipped.
void CKreltModalData::ReorderEntries(const std::vector<int>& E)
{
    const int n = static_cast<int>(E.size());
    for (ComplexMatrix* M : {m_SMatrix, m_YMatrix, m_ZMatrix, m_TerminalPMatrix, m_TerminalTMatrix}) {
        if (M == nullptr || M->Rows() != n || M->Cols() != n)
            continue;
        // The permuted matrix is built apart and then assigned, since permuting in place would
        // read elements already overwritten. The vectors below are copied first for the same
        // reason.
        ComplexMatrix R(n, n);
        for (int t = 0; t < n; ++t)
            for (int i = 0; i < n; ++i)
                R(t, i) = (*M)(E[static_cast<size_t>(t)], E[static_cast<size_t>(i)]);
        M->Assign(R);
    }
    for (ComplexVector* v : {m_Zpi, m_Zpv, m_Zvi, m_Gamma, m_PortImpedance}) {
        if (v == nullptr || v->Size() != n)
            continue;
        const ComplexVector old(*v);
        for (int i = 0; i < n; ++i)
            (*v)[i] = old[E[static_cast<size_t>(i)]];
    }
}

// ============================================================================
// Complex-matrix operations
// ============================================================================

namespace {

// Shared body of the sum and the difference, with sign as the factor on B. The elements are walked
// as one flat array, which is valid only because both shapes were found equal first.
ComplexMatrix Combine(const ComplexMatrix& A, const ComplexMatrix& B, double sign)
{
    ComplexMatrix R(A.Rows(), A.Cols());
    if (!NETWORK_CHECK(B.Rows() == A.Rows() && B.Cols() == A.Cols(), "B.rows == A.rows && B.cols == A.cols"))
        return R;
    for (int k = 0; k < A.Size(); ++k)
        R.Data()[k] = AComplex(A.Data()[k].re + sign * B.Data()[k].re, A.Data()[k].im + sign * B.Data()[k].im);
    return R;
}

}  // namespace

ComplexMatrix SubtractComplexMatrices(const ComplexMatrix& A, const ComplexMatrix& B)
{
    return Combine(A, B, -1.0);
}

ComplexMatrix AddComplexMatrices(const ComplexMatrix& A, const ComplexMatrix& B)
{
    return Combine(A, B, 1.0);
}

// Each row of M is summed against v, with elements read in row-major order. The size test comes
// before the loops because they index v up to M's column count.
ComplexVector MultiplyComplexMatrixVector(const ComplexMatrix& M, const ComplexVector& v)
{
    ComplexVector r(M.Rows());
    if (!NETWORK_CHECK(v.Size() == M.Cols(), "v.n == M.cols"))
        return r;
    for (int i = 0; i < M.Rows(); ++i) {
        AComplex s;
        for (int j = 0; j < M.Cols(); ++j)
            s += ComplexMultiply(M.Data()[static_cast<long>(i) * M.Cols() + j], v[j]);
        r[i] = s;
    }
    return r;
}

void ScaleComplexVector(ComplexVector& v, const AComplex& c)
{
    for (AComplex& x : v)
        x = ComplexMultiply(x, c);
}

// ============================================================================
// CKreltModalSolution
// ============================================================================

CKreltModalSolution::CKreltModalSolution()
{
    m_ObjectType = kObjectKreltModal;
}

// Defined here, where the interpolator's full type is included: the header only declares it, and a
// unique_ptr member needs the complete type to delete it.
CKreltModalSolution::~CKreltModalSolution() = default;

// The base part goes first, because rebuilding the basis needs this solution's own stored points
// and matrix size. The local setup is duplicated, not shared.
void CKreltModalSolution::Assign(const CKreltModalSolution& other)
{
    if (&other == this)
        return;
    CNetworkModalSolution::Assign(other);
    m_PreferredImpedance = other.m_PreferredImpedance;
    m_LastSolvedFreq = other.m_LastSolvedFreq;
    m_ModalData = other.m_ModalData;
    m_LocalSetup.reset(other.m_LocalSetup ? new CNetworkPostprocSetup(*other.m_LocalSetup) : nullptr);
    m_Basis.reset();
    if (other.m_Basis) {
        m_Basis = std::make_unique<CKreltInterpolator>(GetMatrixSize());
        m_Basis->Assign(*other.m_Basis);
        // Samples are added again from the points stored in this solution, so the basis does not
        // depend on the points of other. Its ranges are not completed here.
        RebuildInterpolationBasis(false);
    }
}

CNetworkDataSolution* CKreltModalSolution::Clone() const
{
    auto* copy = new CKreltModalSolution();
    copy->Assign(*this);
    return copy;
}

void CKreltModalSolution::SetInterpolationBasis(CKreltInterpolator* basis)
{
    m_Basis.reset(basis);
}

// ---- interpolation basis ----------------------------------------------------------

CNetworkData* CKreltModalSolution::StoredSample(double f) const
{
    auto it = m_FrequencyMap.find(f);
    if (it == m_FrequencyMap.end()) {
        NetworkReportAssert("KreltModalSolution", 607, "dataIter != m_FrequencyMap.end()");
        return nullptr;
    }
    return it->second;
}

// Replaces the basis by a copy of itself and adds every stored sample of its sequence again. A
// frequency without a stored point is reported by StoredSample and skipped.
void CKreltModalSolution::RebuildInterpolationBasis(bool finish)
{
    if (!m_Basis)
        return;
    const bool wasEmpty = m_Basis->OrderSequenceFromPoints(m_FrequencyMap);
    // A copy of the sequence is kept because the basis object it came from is destroyed on the
    // next line, and samples are then added while the loop runs.
    const std::vector<double> sequence = m_Basis->GetFreqSequence();
    m_Basis = std::make_unique<CKreltInterpolator>(*m_Basis);
    for (double f : sequence)
        if (CNetworkData* point = StoredSample(f))
            m_Basis->AddSamplePoint(point, CKreltInterpolator::kSampleAll, false);
    if (wasEmpty && finish) {
        int status = 0;
        m_Basis->UpdateRanges(status, false);
    }
}

bool CKreltModalSolution::FillInterpolatedPoints()
{
    if (!m_Basis)
        return false;
    std::unique_ptr<CInterpolateVisitor> visitor(MakeInterpolateVisitor(CInterpolateVisitor::kBasisKind));
    if (!visitor)
        return false;
    const int N = m_Basis->GetNumSamples();
    const double low = m_Basis->GetLowSampleFreq();
    // N grid points have N - 1 gaps: from 1 to 2 GHz with N = 5 the step is 0.25 GHz. A
    // single-point grid uses step 0, which avoids dividing by zero.
    const double step = N > 1 ? (m_Basis->GetHighSampleFreq() - low) / (N - 1) : 0.0;
    bool all = true;
    for (int i = 0; i < N; ++i) {
        const double f = low + i * step;
        if (m_InterpolatedMap.count(f) != 0)
            continue;
        // The smart pointer frees the point if the visitor fails; on success release hands it over
        // to the interpolated points.
        std::unique_ptr<CNetworkData> point(CreateDataPoint(f));
        if (!visitor->VisitKreltModalData(this, point.get())) {
            all = false;  // an empty point is no interpolated point
            continue;
        }
        point->SetDataType(CNetworkData::kInterpolated);
        StoreInterpolatedPoint(point.release());
    }
    return all;
}

double CKreltModalSolution::BasisLowEnd() const
{
    return m_Setup && m_Setup->ExtrapToDC ? 0.0 : m_Basis->GetLowSampleFreq();
}

int CKreltModalSolution::GetNumPoints() const
{
    return m_Basis ? m_Basis->GetNumSamples() : static_cast<int>(m_FrequencyMap.size());
}

// Frequencies are appended to out, which is not cleared, and the result is the size of out. A
// caller wanting just this solution's count must pass an empty vector.
int CKreltModalSolution::GetFrequencies(std::vector<double>& out, bool withInterpolated) const
{
    if (!m_Basis || !withInterpolated) {
        for (const auto& kv : m_FrequencyMap)
            out.push_back(kv.first);
        return static_cast<int>(out.size());
    }
    const double low = BasisLowEnd();
    const double high = m_Basis->GetHighSampleFreq();
    const int N = m_Basis->GetNumSamples();
    // The loop stops one short and the end is pushed as the exact high value, so rounding can't
    // shift it. From 0 to 10 with N = 5 this gives 0, 2.5, 5, 7.5 and 10. With N of 1 or less the
    // loop, and with it the division, is skipped and just high is added.
    for (int i = 0; i <= N - 2; ++i)
        out.push_back(low + i * (high - low) / (N - 1));
    out.push_back(high);
    return static_cast<int>(out.size());
}

int CKreltModalSolution::GetInterpolatedFrequencies(std::vector<double>& out) const
{
    return GetFrequencies(out, true);
}

// The result says whether the solution type interpolates; low and high are set either way, to 0
// without stored points. The upper end is the last stored frequency, also when there is a basis.
bool CKreltModalSolution::GetInterpolationRange(double& low, double& high) const
{
    if (m_FrequencyMap.empty()) {
        low = high = 0.0;
    } else {
        low = m_Basis ? BasisLowEnd() : m_FrequencyMap.begin()->first;
        high = m_FrequencyMap.rbegin()->first;
    }
    return m_SolutionType == kInterpolateNeville || m_SolutionType == kKreltFastSweep ||
           m_SolutionType == kKreltInterpolatingSweep;
}

CNetworkData* CKreltModalSolution::InterpolateAt(double frequency, CInterpolateVisitor* visitor, bool)
{
    if (visitor == nullptr)
        return nullptr;
    const int kind = visitor->InterpolationKind();
    // With a basis the visitor must be of the basis kind. Without one, Neveille-type data accepts
    // any visitor kind, while a discrete sweep accepts just the rational kind.
    if (m_Basis ? kind != CInterpolateVisitor::kBasisKind
                : !(m_SolutionType == kInterpolateNeville ||
                    (m_SolutionType == kDiscreteSweep && kind == CInterpolateVisitor::kRationalKind)))
        return nullptr;
    std::unique_ptr<CNetworkData> point(CreateDataPoint(frequency));
    if (!visitor->VisitKreltModalData(this, point.get()))
        return nullptr;
    return KeepInterpolatedPoint(point.release());
}

// Builds the terminal form on the working point d and then cuts every tie to it, since d goes away
// and the caller keeps the view. Points of another class, or a solution without a setup, are left
// to the base class.
CNetworkData* CKreltModalSolution::MakeTerminalView(CNetworkModalData* d, CNetworkModalData* stored)
{
    auto* krelt = dynamic_cast<CKreltModalData*>(d);
    if (krelt == nullptr || !m_Setup)
        return CNetworkModalSolution::MakeTerminalView(d, stored);
    const int n = GetMatrixSize();
    // Starts at 50 ohms and takes over the setup's values that are not negligible. For three
    // entries and setup impedances {75, 0} the references become {75, 50, 50}.
    ComplexVector reference(n, AComplex(50.0));
    if (const ComplexVector* z = m_Setup->GetRenormImpedances())
        for (int i = 0; i < n && i < z->Size(); ++i)
            if (ComplexAbs((*z)[i]) > 1e-10)
                reference[i] = (*z)[i];
    CNetworkTerminalData* view = krelt->MakeKreltTerminalData(m_Setup->DiffPairs, reference, true);
    if (view == nullptr)
        return nullptr;
    // The working copy goes with this lookup: the view keeps nothing of it.
    krelt->ReleasePostProcessedData();
    view->SetModalSource(nullptr);
    view->SetOwner(this);
    return view;
}

bool CKreltModalSolution::IsFieldSolverPoint(const CNetworkData* point) const
{
    return dynamic_cast<const CKreltModalData*>(point) != nullptr;
}

CNetworkData* CKreltModalSolution::CreateDataPoint(double frequency)
{
    return new CKreltModalData(this, frequency);
}

CNetworkData* CKreltModalSolution::CreateEmptyDataPoint()
{
    return new CKreltModalData();
}

// A field-solver source is copied in full and then given this solution as owner, because the copy
// constructor takes its data from a point that may belong elsewhere. From any other class just the
// CNetworkData part is taken, through a qualified call that bypasses overrides. A null source
// yields an empty point.
CNetworkData* CKreltModalSolution::CreateDataPointCopy(const CNetworkData* source)
{
    if (source == nullptr)
        return CreateEmptyDataPoint();
    if (const auto* krelt = dynamic_cast<const CKreltModalData*>(source)) {
        auto* copy = new CKreltModalData(*krelt);
        copy->SetOwner(this);
        return copy;
    }
    auto* point = new CKreltModalData(this, source->GetFrequency());
    point->CNetworkData::Assign(*source);
    return point;
}

// The first stored point stands for the whole sweep. It is looked up through FindDataPoint, so any
// conversion to terminal form is taken into account; with ModalData false a point that is found
// counts as terminal data whatever its class.
bool CKreltModalSolution::IsDiscreteTerminalSweep()
{
    if (m_SolutionType != kDiscreteSweep || m_FrequencyMap.empty())
        return false;
    CNetworkData* first = FindDataPoint(m_FrequencyMap.begin()->first, 1e-5, true);
    return first != nullptr && (dynamic_cast<CNetworkTerminalData*>(first) != nullptr || !m_ModalData);
}

// Many means 20 points or more.
bool CKreltModalSolution::IsDiscreteWithManyPoints()
{
    return IsDiscreteTerminalSweep() && m_FrequencyMap.size() > 19;
}

// Needs at least 500 stored points and a first frequency of exactly 0. Every later gap is compared
// with the first one to an absolute tolerance of 1e-5.
bool CKreltModalSolution::IsUniformSweepFromDC()
{
    if (!IsDiscreteTerminalSweep() || m_FrequencyMap.size() <= 499)
        return false;
    std::vector<double> f;
    GetFrequencies(f, true);
    if (f.size() < 2 || f[0] != 0.0)
        return false;
    const double step = f[1] - f[0];
    for (size_t i = 2; i < f.size(); ++i)
        if (std::fabs((f[i] - f[i - 1]) - step) > 1e-5)
            return false;
    return true;
}

bool CKreltModalSolution::Accept(CNetworkSolutionVisitor* visitor, void* argument)
{
    return visitor != nullptr && visitor->VisitKreltModalSolution(this, argument);
}

// Turns the vector into (entry index, impedance) pairs and passes them on with an empty second
// list, so the work is done by SetRenormalizationAndDeembedding. The second parameter is ignored.
bool CKreltModalSolution::RenormalizeAll(const ComplexVector& impedances, bool)
{
    std::vector<std::pair<int, AComplex>> list;
    for (int i = 0; i < impedances.Size(); ++i)
        list.emplace_back(i, impedances[i]);
    SetRenormalizationAndDeembedding(list, {});
    return true;
}

// Without a basis the stored points are changed in place. With one, the solution turns into a
// discrete sweep and loses its basis, so it can't go back to interpolating. A false result after
// the switch means some point could not be de-embedded, not that the solution was left unchanged.
bool CKreltModalSolution::DeembedAllByDistance(const ComplexVector& distances, bool lossless, bool)
{
    bool all = true;
    if (!m_Basis) {
        // Every stored point, distances as they are.
        for (const auto& kv : m_FrequencyMap)
            all = kv.second->DeembedByDistance(distances, lossless, false) && all;
        ClearPostprocessedData();
        return all;
    }
    // The basis' output grid becomes a discrete sweep of de-embedded points. Points handed
    // out before (stored, interpolated, and their copies) stay valid until the solution goes.
    for (auto& kv : m_InterpolatedMap)
        Retire(kv.second);
    // Points interpolated earlier may lie off the grid, and would become stored points below if
    // they stayed in the map.
    m_InterpolatedMap.clear();
    if (!FillInterpolatedPoints()) {
        // Nothing replaces the stored points: they and the basis stay.
        for (auto& kv : m_InterpolatedMap)
            Retire(kv.second);
        m_InterpolatedMap.clear();
        return false;
    }
    // The call stands to the left of && so that it runs for every point even after one has failed;
    // the other order would skip the rest.
    for (const auto& kv : m_InterpolatedMap)
        all = kv.second->DeembedByDistance(distances, lossless, false) && all;
    RetireAllCopies();
    for (auto& kv : m_FrequencyMap)
        Retire(kv.second);
    // The swap makes the de-embedded grid the stored points and leaves the old ones in the other
    // map. Those were retired just before, so clearing the map does not lose them.
    m_FrequencyMap.swap(m_InterpolatedMap);
    m_InterpolatedMap.clear();
    m_Basis.reset();
    m_SolutionType = kDiscreteSweep;
    ClearPostprocessedData();
    return all;
}

// The base lookup finds or interpolates the point; two adjustments follow. Stored terminal data is
// converted when there is no setup, and S is cleaned up at 0 Hz for sweeps with a setup. A
// discrete sweep turns interpolation off whatever the caller asks.
CNetworkData* CKreltModalSolution::FindDataPoint(double frequency, double tolerance, bool interpolate, bool unprocessed)
{
    if (m_SolutionType == kDiscreteSweep)
        interpolate = false;
    CNetworkData* p = CNetworkModalSolution::FindDataPoint(frequency, tolerance, interpolate, unprocessed);
    // Terminal data stored as such (ModalData false) is handed out as a terminal point
    // (the stored point itself when asked for unprocessed).
    if (p != nullptr && !m_Setup && !m_ModalData && !unprocessed)
        if (auto* krelt = dynamic_cast<CKreltModalData*>(p))
            p = krelt->StoredTerminalData();
    const bool sweep = m_SolutionType == kKreltFastSweep || m_SolutionType == kKreltInterpolatingSweep;
    // Applies to a lookup at exactly 0 Hz when the lowest stored frequency is above it, so a
    // stored 0 Hz point keeps its values.
    if (p != nullptr && sweep && m_Setup && frequency == 0.0 && !m_FrequencyMap.empty() &&
        frequency < m_FrequencyMap.begin()->first) {
        if (ComplexMatrix* S = p->GetSMatrix(false)) {
            const double tol = m_Setup->DCSnapTolerance;
            // The held S is edited in place, so the change stays with the point. The imaginary
            // part is dropped even when snapping is off. With a tolerance of 0.01, 0.995 becomes
            // 1, -0.004 becomes 0 and 0.5 stays.
            for (int k = 0; k < S->Size(); ++k) {
                AComplex& v = S->Data()[k];
                v.im = 0.0;
                if (!m_Setup->DoDCSnapping)
                    continue;
                if (std::fabs(v.re - 1.0) <= tol)
                    v.re = 1.0;
                else if (std::fabs(v.re + 1.0) <= tol)
                    v.re = -1.0;
                else if (std::fabs(v.re) <= tol)
                    v.re = 0.0;
            }
        }
    }
    return p;
}

// Answers for a terminal setup; without a setup, or with a modal one, the result is null. Without
// port terminals a multi-mode solution gives null, and otherwise the point goes out as found.
CNetworkData* CKreltModalSolution::GetDataPoint(double frequency, double tolerance, bool interpolate)
{
    if (!m_Setup || m_Setup->IsModal)
        return nullptr;
    if (m_PortTerminals.empty() && m_MultiMode)
        return nullptr;
    CNetworkData* p = FindDataPoint(frequency, tolerance, m_SolutionType != kDiscreteSweep && interpolate, false);
    if (p == nullptr)
        return nullptr;
    auto* krelt = dynamic_cast<CKreltModalData*>(p);
    if (m_PortTerminals.empty() || krelt == nullptr)
        return p;
    // A modal point with a T matrix is converted to its terminal form. Without that matrix no
    // terminal form can be built, so modal data gives null, while data already stored in terminal
    // form is returned directly.
    if (krelt->GetTerminalTMatrix() != nullptr)
        return m_ModalData ? krelt->GetTerminalData(true) : p;
    return m_ModalData ? nullptr : p;
}

// The base part is written first, and its failure stops everything. The basis and the local setup
// get blocks of their own if they exist and their own Write succeeds.
bool CKreltModalSolution::Write(io::CBlock& block, bool withInterpolated)
{
    if (!CNetworkModalSolution::Write(block, withInterpolated))
        return false;
    netio::WriteValue(block, L"ModalData", m_ModalData);
    netio::WriteValue(block, L"LastSolvedFreq", m_LastSolvedFreq);
    // Stored by name, so the file does not depend on the enum values. Any kind other than kZpi and
    // kZpv is written as Zvi, matching the fallback in GetPortImpedance.
    netio::WriteValue(block, L"PreferredImpedance",
                      AString(m_PreferredImpedance == CKreltModalData::kZpi   ? L"Zpi"
                              : m_PreferredImpedance == CKreltModalData::kZpv ? L"Zpv"
                                                                              : L"Zvi"));
    if (m_Basis) {
        io::CBlockPtr basis{AString(L"InterpolationBasis")};
        if (m_Basis->Write(*basis))
            block << basis;
    }
    if (m_LocalSetup) {
        io::CBlockPtr local{AString(L"LocalPostprocessing")};
        if (m_LocalSetup->Write(*local))
            block << local;
    }
    return true;
}

io::ReadError CKreltModalSolution::Read(const io::CBlock& block)
{
    return ReadReordered(block, CKreltInterpolator::kSampleAll, nullptr, nullptr);
}

// Both orders are checked in full before points, names or terminals are moved. Ports and entries
// have separate orders because a port may carry several modes, and so several entries.
bool CKreltModalSolution::Reorder(const std::vector<int>& P, const std::vector<int>& E)
{
    const int n = GetMatrixSize();
    const auto inRange = [](const std::vector<int>& order, size_t count, size_t limit) {
        if (order.size() != count)
            return false;
        for (int k : order)
            if (k < 0 || static_cast<size_t>(k) >= limit)
                return false;
        return true;
    };
    // The ports as the entries give them, to check P against.
    OnPortsChanged();
    // E must hold one index per entry, and P one per port name. E is also checked against the
    // terminal names, since it indexes them below.
    const size_t ports = m_PortNames.size();
    const size_t entries = static_cast<size_t>(n);
    if (!inRange(E, entries, entries) || !inRange(P, ports, ports) ||
        (!m_PortTerminals.empty() && !inRange(E, entries, m_PortTerminals.size())))
        return false;
    for (const auto& kv : m_FrequencyMap)
        if (auto* krelt = dynamic_cast<CKreltModalData*>(kv.second))
            krelt->ReorderEntries(E);
    // Names and mode counts are copied first because the loop overwrites them while reading. With
    // P = {1, 0} port 0 takes the name and mode count of old port 1.
    const std::vector<AString> names = m_PortNames;
    const std::vector<int> modes = m_NumberOfModes;
    for (size_t i = 0; i < ports; ++i) {
        m_PortNames[i] = names[static_cast<size_t>(P[i])];
        m_NumberOfModes[i] = modes[static_cast<size_t>(P[i])];
    }
    if (!m_PortTerminals.empty()) {
        const std::vector<AString> terminals = m_PortTerminals;
        // The list ends up with one name per entry, so names beyond that count are dropped. The
        // matrix entries hold their own copy of the name and are updated together with it.
        m_PortTerminals.resize(entries);
        for (size_t i = 0; i < entries; ++i) {
            m_PortTerminals[i] = terminals[static_cast<size_t>(E[i])];
            m_MatrixEntries[i]->TerminalName = m_PortTerminals[i];
        }
    }
    return true;
}

// The order of steps matters: the base read gives the points, these are reordered, and then the
// basis takes its samples from them. A dropped part does not stop the read, but any other failure
// returns before this class's own values are read.
io::ReadError CKreltModalSolution::ReadReordered(const io::CBlock& block, int partsMask,
                                                 const std::vector<int>* portOrder,
                                                 const std::vector<int>* entryOrder)
{
    io::ReadError result = CNetworkModalSolution::Read(block);
    // An entry order without a port order is ignored, while a port order without an entry order is
    // refused as bad data.
    if (portOrder != nullptr && (result == io::kReadOK || result == io::kReadPartDropped)) {
        // Orders come from outside: one index per port and per entry, each in range.
        if (entryOrder == nullptr || !Reorder(*portOrder, *entryOrder))
            result = io::kReadBadData;
    }
    if (result != io::kReadOK && result != io::kReadPartDropped)
        return result;
    // The default for blocks without the value; it must be set before the read so that a value
    // from an earlier read does not survive.
    m_ModalData = true;
    netio::ReadValue(block, L"ModalData", m_ModalData);
    netio::ReadValue(block, L"LastSolvedFreq", m_LastSolvedFreq);
    AString preferred;
    netio::ReadValue(block, L"PreferredImpedance", preferred);
    m_PreferredImpedance = preferred == AString(L"Zvi")   ? CKreltModalData::kZvi
                           : preferred == AString(L"Zpv") ? CKreltModalData::kZpv
                                                          : CKreltModalData::kZpi;
    io::CBlockPtr holder;
    if (const io::CBlock* basisBlock = netio::FindBlock(block, L"InterpolationBasis", holder)) {
        // An unreadable basis, or one with a sample count outside 0 to kMaxBasisSamples, is
        // dropped without failing the read. The solution type becomes an interpolating sweep
        // either way.
        m_Basis = std::make_unique<CKreltInterpolator>(GetMatrixSize());
        // An output grid beyond any sweep is no basis either.
        if (m_Basis->Read(*basisBlock) != io::kReadOK || m_Basis->GetNumSamples() < 0 ||
            m_Basis->GetNumSamples() > kMaxBasisSamples)
            m_Basis.reset();
        m_SolutionType = kKreltInterpolatingSweep;
        if (m_Basis) {
            // The sequence is ordered from the stored points even when partsMask is 0; in that
            // case no samples are added.
            m_Basis->OrderSequenceFromPoints(m_FrequencyMap);
            if (partsMask != 0) {
                const std::vector<double> sequence = m_Basis->GetFreqSequence();
                for (double f : sequence)
                    if (CNetworkData* point = StoredSample(f))
                        m_Basis->AddSamplePoint(point, partsMask, false);
            }
        }
    } else if (m_SolutionType == kSolutionNone) {
        m_SolutionType = kDiscreteSweep;
    }
    // The local setup is read only after a complete read, not when a part was dropped. A failure
    // here turns the whole result into bad data, though the points stay loaded.
    if (result == io::kReadOK) {
        if (const io::CBlock* local = netio::FindBlock(block, L"LocalPostprocessing", holder)) {
            m_LocalSetup = std::make_unique<CNetworkPostprocSetup>(m_NumberOfModes);
            const int r = m_LocalSetup->Read(*local);
            result = r == 0 ? io::kReadOK : io::kReadBadData;
        }
    }
    // Entries are numbered by position once any reordering is done, so that MatrixIndex agrees
    // with the rows and columns of the matrices.
    for (size_t i = 0; i < m_MatrixEntries.size(); ++i)
        m_MatrixEntries[i]->MatrixIndex = static_cast<unsigned int>(i);
    return result;
}

namespace {

CNetworkDataSolution* MakeKreltModalSolution()
{
    return new CKreltModalSolution();
}

// The initializer exists for its side effect: it registers the factory during static
// initialization, and the comma operator then supplies true as the value. The factory lets a
// solution be created from its object type alone.
const bool g_registered =
    (RegisterNetworkSolutionClass(CNetworkDataSolution::kObjectKreltModal, MakeKreltModalSolution), true);

}  // namespace
