/*
 * Manages a frequency sweep of terminal points together with its differential pairs, reference
 * impedances and an optional interpolation basis. The basis is fed from the points in
 * m_FrequencyMap, so Assign, Read and RenormalizeAll put those points in place first and then add
 * them to the basis again by frequency. New points come from the basis when there is one, either
 * through CreateDataPoint or through a visitor in InterpolateAt. The pairs also decide the names
 * of the matrix entries, which is why Read builds the entries last. At start-up the class
 * registers a factory for its object kind.
 */
#include "network/KreltTerminalSolution.h"

#include <string>

#include "network/KreltInterpolator.h"
#include "network/KreltModalData.h"
#include "network/NetworkAssert.h"
#include "network/NetworkBlockIO.h"
#include "network/NetworkInterpolateVisitors.h"
#include "network/NetworkPostprocSetup.h"
#include "network/NetworkVisitors.h"

CKreltTerminalSolution::CKreltTerminalSolution()
{
    m_ObjectType = kObjectKreltTerminal;
}

CKreltTerminalSolution::~CKreltTerminalSolution()
{
    ClearPairs();
}

void CKreltTerminalSolution::ClearPairs()
{
    for (CKreltDifferentialPair* p : m_DiffPairs)
        delete p;
    m_DiffPairs.clear();
}

void CKreltTerminalSolution::AddDiffPair(CKreltDifferentialPair* pair)
{
    // The solution takes ownership; ClearPairs deletes the pair. Entries already built keep their
    // names until BuildTerminalEntries runs again.
    if (pair != nullptr)
        m_DiffPairs.push_back(pair);
}

void CKreltTerminalSolution::SetInterpolationBasis(CKreltInterpolator* basis)
{
    // Takes ownership of basis and deletes the one held before; null simply removes it.
    m_Basis.reset(basis);
}

void CKreltTerminalSolution::Assign(const CKreltTerminalSolution& other)
{
    if (&other == this)
        return;
    // Comes first because the rebuild below looks up its samples in this solution's
    // m_FrequencyMap.
    CNetworkTerminalSolution::Assign(other);
    ClearPairs();
    // Pairs are cloned, since each solution deletes its own; sharing the pointers would delete
    // them twice.
    for (const CKreltDifferentialPair* p : other.m_DiffPairs)
        m_DiffPairs.push_back(new CKreltDifferentialPair(*p));
    m_ReferenceImpedance = other.m_ReferenceImpedance;
    m_Basis.reset();
    if (other.m_Basis) {
        m_Basis = std::make_unique<CKreltInterpolator>(GetMatrixSize());
        m_Basis->Assign(*other.m_Basis);
        // Adds this solution's own points to the copied basis in place of relying on those of
        // other.
        RebuildInterpolationBasis(false);
    }
}

CNetworkDataSolution* CKreltTerminalSolution::Clone() const
{
    auto* copy = new CKreltTerminalSolution();
    copy->Assign(*this);
    return copy;
}

bool CKreltTerminalSolution::Accept(CNetworkSolutionVisitor* visitor, void* argument)
{
    return visitor != nullptr && visitor->VisitKreltTerminalSolution(this, argument);
}

bool CKreltTerminalSolution::Write(io::CBlock& block, bool withInterpolated)
{
    if (!CNetworkTerminalSolution::Write(block, withInterpolated))
        return false;
    io::CBlockPtr pairs{AString(L"DifferentialPairs")};
    for (CKreltDifferentialPair* p : m_DiffPairs) {
        io::CBlockPtr one{AString(L"Pair")};
        if (!p->Write(*one))
            return false;
        *pairs << one;
    }
    block << pairs;
    // Impedances are flattened to real and imaginary parts in turn: 50 and 75+5i are written as
    // 50, 0, 75, 5. Read relies on this order.
    std::vector<double> values;
    for (int i = 0; i < m_ReferenceImpedance.Size(); ++i) {
        values.push_back(m_ReferenceImpedance[i].re);
        values.push_back(m_ReferenceImpedance[i].im);
    }
    netio::WriteUnnamed(block, L"ReferenceImpedance", values);
    if (m_Basis) {
        io::CBlockPtr basis{AString(L"InterpolationBasis")};
        if (m_Basis->Write(*basis))
            block << basis;
    }
    return true;
}

io::ReadError CKreltTerminalSolution::Read(const io::CBlock& block)
{
    io::ReadError result = CNetworkTerminalSolution::Read(block);
    // A partly dropped base read still leaves something to work with, so reading goes on and that
    // result is returned at the end.
    if (result != io::kReadOK && result != io::kReadPartDropped)
        return result;
    const int n = GetMatrixSize();
    io::CBlockPtr holder;
    if (const io::CBlock* pairs = netio::FindBlock(block, L"DifferentialPairs", holder)) {
        for (size_t i = 0; i < pairs->Size(); ++i) {
            const io::CBlock_item* it = pairs->ItemAt(i);
            if (it == nullptr || it->ItemKind() != io::CBlock_item::kBlock)
                continue;
            const auto* item = static_cast<const io::CBlock*>(it);
            auto* pair = new CKreltDifferentialPair();
            // The pair is not in the list yet, so it has to be deleted here. Pairs read before it
            // stay with the solution.
            if (pair->Read(*item) != 0) {
                delete pair;
                return io::kReadBadData;
            }
            m_DiffPairs.push_back(pair);
        }
    }
    // One (real, imaginary) pair per entry; values beyond the entries, or a last lone value,
    // belong to no entry and are not taken.
    std::vector<double> values;
    netio::AppendUnnamed(block, L"ReferenceImpedance", values);
    ComplexVector z(n);
    // Both halves must be present: five values with n = 3 fill z[0] and z[1], and z[2] keeps the
    // value the vector was created with.
    for (int i = 0; i < n && static_cast<size_t>(2 * i + 1) < values.size(); ++i)
        z[i] = AComplex(values[static_cast<size_t>(2 * i)], values[static_cast<size_t>(2 * i + 1)]);
    m_ReferenceImpedance = z;
    io::CBlockPtr basisHolder;
    if (const io::CBlock* basisBlock = netio::FindBlock(block, L"InterpolationBasis", basisHolder)) {
        m_Basis = std::make_unique<CKreltInterpolator>(n);
        // A basis that fails to read, or whose sample count lies outside [0, kMaxBasisSamples], is
        // dropped without failing the whole read. The solution still counts as an interpolating
        // sweep, because the block was present.
        if (m_Basis->Read(*basisBlock) != io::kReadOK || m_Basis->GetNumSamples() < 0 ||
            m_Basis->GetNumSamples() > CKreltModalSolution::kMaxBasisSamples)
            m_Basis.reset();
        m_SolutionType = kKreltInterpolatingSweep;
        if (m_Basis) {
            m_Basis->OrderSequenceFromPoints(m_FrequencyMap);
            // The samples read are counted in the basis already (BasisSize): counted again they
            // would be refused past half of MaxBasisSize and repeat the sequence.
            const std::vector<double> sequence = m_Basis->GetFreqSequence();
            for (double f : sequence) {
                auto it = m_FrequencyMap.find(f);
                if (NETWORK_CHECK(it != m_FrequencyMap.end(), "dataIter != m_FrequencyMap.end()"))
                    m_Basis->AddSamplePoint(it->second, CKreltInterpolator::kSampleAll, false);
            }
        }
    }
    // Needs the pairs read above, as they supply the differential and common names.
    BuildTerminalEntries();
    return result;
}

void CKreltTerminalSolution::BuildTerminalEntries()
{
    const std::vector<AString> names = PortNames();
    const std::vector<int>& modes = PortModes();
    const std::vector<AString>& terminals = PortTerminals();
    ClearMatrixEntries();
    int count = 0;
    for (size_t i = 0; i < names.size() && i < modes.size(); ++i) {
        const CKreltDifferentialPair* pair = nullptr;
        // A pair's terminal index is compared with the port index i, and the port name must agree
        // as well. The first match wins.
        for (const CKreltDifferentialPair* p : m_DiffPairs)
            if (p->PortName == names[i] &&
                (p->PosTerminalIndex == static_cast<int>(i) || p->NegTerminalIndex == static_cast<int>(i))) {
                pair = p;
                break;
            }
        AString name;
        // Follows the row order of ApplyDifferentialPairs: the positive terminal's row holds the
        // difference, the negative one's the common mode. A terminal in no pair is named
        // port:terminal, for example "A:1", or "A:" when no terminal name exists.
        if (pair != nullptr)
            name = pair->PosTerminalIndex == static_cast<int>(i) ? pair->DiffName : pair->CommonName;
        else
            name = AString(names[i] + L":" + (i < terminals.size() ? terminals[i] : AString()));
        for (int k = 0; k < modes[i]; ++k) {
            // Testing before each addition keeps the list at kMaxEntries or fewer; the entries
            // built so far remain.
            if (!NETWORK_CHECK(count < kMaxEntries, "entries <= kMaxEntries"))
                return;
            auto* entry = new NetworkMatrixEntry(names[i], k + 1, static_cast<unsigned int>(i));
            entry->TerminalEntryName = name;
            entry->ParameterName = name;
            m_MatrixEntries.push_back(entry);
            ++count;
        }
    }
}

void CKreltTerminalSolution::RebuildInterpolationBasis(bool finish)
{
    if (!m_Basis)
        return;
    const bool wasEmpty = m_Basis->OrderSequenceFromPoints(m_FrequencyMap);
    // A copy by value, because the basis it comes from is replaced on the next line.
    const std::vector<double> sequence = m_Basis->GetFreqSequence();
    // make_unique finishes copying before the assignment releases the old basis, so the source is
    // still alive while it is read.
    m_Basis = std::make_unique<CKreltInterpolator>(*m_Basis);
    for (double f : sequence) {
        auto it = m_FrequencyMap.find(f);
        // A frequency without a point is skipped quietly, whereas Read checks for it.
        if (it != m_FrequencyMap.end())
            m_Basis->AddSamplePoint(it->second, CKreltInterpolator::kSampleAll, false);
    }
    // Ranges are updated only if OrderSequenceFromPoints returned true and the caller asked to
    // finish; the calls in this file pass false.
    if (wasEmpty && finish) {
        int status = 0;
        m_Basis->UpdateRanges(status, true);
    }
}

CNetworkData* CKreltTerminalSolution::InterpolateAt(double frequency, CInterpolateVisitor* visitor, bool)
{
    // The cast also yields null for a null visitor, so this one test covers both a missing and an
    // unsuitable visitor.
    if (!m_Basis || dynamic_cast<CKreltInterpolateVisitor*>(visitor) == nullptr)
        return nullptr;
    auto* point = new CKreltTerminalData(this, frequency);
    if (!visitor->VisitKreltTerminalData(this, point)) {
        delete point;
        return nullptr;
    }
    // Return what KeepInterpolatedPoint gives back rather than point itself, since the point is
    // handed over here.
    return KeepInterpolatedPoint(point);
}

bool CKreltTerminalSolution::RenormalizeAll(const ComplexVector& impedances, bool)
{
    // The order matters: the solved points are converted first, the basis is then rebuilt from the
    // converted values, and the interpolated points follow. A point without a usable S keeps its
    // data, and the result is true all the same.
    for (auto& kv : m_FrequencyMap)
        if (auto* p = dynamic_cast<CKreltTerminalData*>(kv.second))
            p->RenormalizeReference(m_ReferenceImpedance, impedances);
    if (m_Basis) {
        RebuildInterpolationBasis(false);
        for (auto& kv : m_InterpolatedMap)
            if (auto* p = dynamic_cast<CKreltTerminalData*>(kv.second))
                p->RenormalizeReference(m_ReferenceImpedance, impedances);
    }
    return true;
}

CNetworkData* CKreltTerminalSolution::CreateDataPointCopy(const CNetworkData* source)
{
    if (source == nullptr)
        return CreateEmptyDataPoint();
    CKreltTerminalData* copy = nullptr;
    // A terminal point is copied with its T and P. A modal point is converted at 50 Ω without
    // applying m_DiffPairs. Any other type gives null.
    if (const auto* terminal = dynamic_cast<const CKreltTerminalData*>(source))
        copy = new CKreltTerminalData(*terminal);
    else if (const auto* modal = dynamic_cast<const CKreltModalData*>(source))
        copy = new CKreltTerminalData(const_cast<CKreltModalData*>(modal));
    if (copy != nullptr)
        copy->SetOwner(this);
    return copy;
}

CNetworkData* CKreltTerminalSolution::CreateDataPoint(double frequency)
{
    auto* point = new CKreltTerminalData(this, frequency);
    // Without a basis the point is returned with no matrices computed; with one, a failed
    // evaluation deletes the point and returns null.
    if (m_Basis && !m_Basis->Evaluate(point)) {
        delete point;
        return nullptr;
    }
    return point;
}

CNetworkData* CKreltTerminalSolution::CreateEmptyDataPoint()
{
    return new CKreltTerminalData();
}

namespace {

CNetworkDataSolution* MakeKreltTerminalSolution()
{
    return new CKreltTerminalSolution();
}

// Initialising this constant performs the registration; the comma operator discards the call's
// result and yields true. It works only if this object file is linked into the program.
const bool g_registered =
    (RegisterNetworkSolutionClass(CNetworkDataSolution::kObjectKreltTerminal, MakeKreltTerminalSolution), true);

}  // namespace
