/*
 * Looks up frequency points of a multi-port solution and hands them out either as stored or with
 * renormalisation, de-embedding and terminal conversion applied. FindDataPoint gets the stored
 * point from the base class, and when the setup is active PostProcess builds or refreshes the copy
 * held in that point. Every setter of the setup raises m_SetupGeneration, and a lookup compares
 * this number with the one kept in the point to decide whether the copy is current. Port names and
 * mode counts mirror the matrix entries: BuildMatrixEntries derives the entries from them,
 * OnPortsChanged goes the other way.
 */
#include "network/NetworkModalSolution.h"

#include <typeinfo>

#include "network/NetworkAssert.h"
#include "network/NetworkTerminalData.h"
#include "network/NetworkVisitors.h"

CNetworkModalSolution::CNetworkModalSolution() : CNetworkDataSolution(AString())
{
    m_ObjectType = kObjectModal;
}

// Delegates to the default constructor for the object type, then numbers one matrix entry per
// (port, mode) pair. The two lists run in parallel: modes[i] belongs to portNames[i].
CNetworkModalSolution::CNetworkModalSolution(const std::vector<AString>& portNames, const std::vector<int>& modes)
    : CNetworkModalSolution()
{
    m_PortNames = portNames;
    m_NumberOfModes = modes;
    BuildMatrixEntries();
}

CNetworkModalSolution::~CNetworkModalSolution()
{
    m_Setup.reset();
    // The stored points delete their copies; the retired ones go with m_Retired.
}

// The base part is copied first, then the port lists and a deep copy of the setup, so neither
// solution sees later changes to the other's setup. The retired copies and the generation number
// are not copied.
void CNetworkModalSolution::Assign(const CNetworkModalSolution& other)
{
    if (&other == this)
        return;
    CNetworkDataSolution::Assign(other);
    m_HigherOrderMode = other.m_HigherOrderMode;
    m_MultiMode = other.m_MultiMode;
    m_PortNames = other.m_PortNames;
    m_NumberOfModes = other.m_NumberOfModes;
    m_PortTerminals = other.m_PortTerminals;
    m_Setup.reset(other.m_Setup ? new CNetworkPostprocSetup(*other.m_Setup) : nullptr);
}

// NewOfThisClass supplies an object of the derived class, but Assign is not virtual: fields added
// by a derived class need their own Clone. The caller owns the result.
CNetworkDataSolution* CNetworkModalSolution::Clone() const
{
    CNetworkModalSolution* copy = NewOfThisClass();
    copy->Assign(*this);
    return copy;
}

// A port index outside the list, negative ones included, gives 0 modes, so loops over the modes
// simply do nothing.
int CNetworkModalSolution::GetNumModes(int port) const
{
    if (port < 0 || static_cast<size_t>(port) >= m_NumberOfModes.size())
        return 0;
    return m_NumberOfModes[static_cast<size_t>(port)];
}

AString CNetworkModalSolution::GetMatrixEntryName(unsigned int matrix_index) const
{
    if (matrix_index >= m_MatrixEntries.size()) {
        NetworkReportAssert("NetworkModalSolution", 604, "(matrix_index < m_MatrixEntries.size())");
        return AString();
    }
    return m_MatrixEntries[matrix_index]->ModalEntryName;
}

// The same name is offered as modal entry, terminal entry and port name, and Mode 0 says that the
// query names no mode. Entries are tried in matrix order, so the first one wins when several
// match.
const NetworkMatrixEntry* CNetworkModalSolution::FindMatrixEntry(const AString& name, unsigned int index) const
{
    NetworkMatrixEntry query;
    query.ModalEntryName = name;
    query.TerminalEntryName = name;
    query.PortName = name;
    query.Mode = 0;
    query.MatrixIndex = index;
    for (const NetworkMatrixEntry* e : m_MatrixEntries)
        if (e->Matches(query))
            return e;
    return nullptr;
}

// Numbers the entries port by port, with modes counted from 1 and indexes from 0. Ports P1 with 2
// modes and P2 with 1 give (P1,1)=0, (P1,2)=1, (P2,1)=2, and m_MultiMode becomes true because of
// P1.
void CNetworkModalSolution::BuildMatrixEntries()
{
    ClearMatrixEntries();
    m_MultiMode = false;
    NETWORK_CHECK(m_PortNames.size() == m_NumberOfModes.size(), "m_PortNames.size() == m_NumberOfModes.size()");
    unsigned int k = 0;
    for (size_t i = 0; i < m_PortNames.size() && i < m_NumberOfModes.size(); ++i) {
        const int modes = m_NumberOfModes[i];
        if (modes > 1)
            m_MultiMode = true;
        // The room left is compared instead of the sum, so a huge mode count cannot overflow. With
        // k at 65000, 536 entries are left: a port of 600 modes ends the build, and the entries
        // made so far stay.
        if (!NETWORK_CHECK(modes <= kMaxEntries - static_cast<int>(k), "entries <= kMaxEntries"))
            break;
        for (int j = 1; j <= modes; ++j)
            m_MatrixEntries.push_back(new NetworkMatrixEntry(m_PortNames[i], j, k++));
    }
}

// Rebuilds the port lists from the entries by joining neighbours of the same port name: entries
// P1, P1, P2 give names {P1, P2} and counts {2, 1}. Only neighbours are joined, so the modes of a
// port must be consecutive. Without entries the lists stay as they are.
void CNetworkModalSolution::OnPortsChanged()
{
    m_MultiMode = false;
    if (m_MatrixEntries.empty())
        return;
    m_PortNames.clear();
    m_NumberOfModes.clear();
    for (const NetworkMatrixEntry* e : m_MatrixEntries) {
        if (!m_PortNames.empty() && e->PortName.Compare(m_PortNames.back()) == 0) {
            ++m_NumberOfModes.back();
            m_MultiMode = true;
        } else {
            m_PortNames.push_back(e->PortName);
            m_NumberOfModes.push_back(1);
        }
    }
}

// ---- post-processing -------------------------------------------------------

void CNetworkModalSolution::Retire(CNetworkData* copy)
{
    if (copy != nullptr)
        m_Retired.emplace_back(copy);
}

// Goes through stored and interpolated points alike. Releasing a copy from its point passes
// ownership to m_Retired, so deleting the point afterwards does not delete the copy.
void CNetworkModalSolution::RetireAllCopies()
{
    for (const PointMap* map : {&m_FrequencyMap, &m_InterpolatedMap})
        for (const auto& kv : *map)
            if (auto* m = dynamic_cast<CNetworkModalData*>(kv.second))
                Retire(m->ReleasePostProcessedData());
}

void CNetworkModalSolution::ClearPostprocessedData()
{
    // Every cached copy was made for an older generation: each is refreshed at its next
    // lookup, and nothing walks the points here.
    ++m_SetupGeneration;
}

std::unique_ptr<CNetworkPostprocSetup> CNetworkModalSolution::ExchangePostprocessing(
    std::unique_ptr<CNetworkPostprocSetup> setup)
{
    // After the swap the parameter holds the former setup, which the return moves out to the
    // caller. Null is possible in both directions.
    std::swap(m_Setup, setup);
    ClearPostprocessedData();
    return setup;
}

void CNetworkModalSolution::SetPostprocessing(const CNetworkPostprocSetup* setup)
{
    m_Setup.reset(setup != nullptr ? new CNetworkPostprocSetup(*setup) : nullptr);
    ClearPostprocessedData();
}

// Impedance pairs are indexed by matrix entry, distance pairs by port. A setup is created from the
// mode counts when none is held. SetLocal replaces both sets of overrides, so an empty list
// removes those given earlier.
void CNetworkModalSolution::SetRenormalizationAndDeembedding(const std::vector<std::pair<int, AComplex>>& impedances,
                                                             const std::vector<std::pair<int, double>>& distances)
{
    if (!m_Setup)
        m_Setup.reset(new CNetworkPostprocSetup(m_NumberOfModes));
    m_Setup->SetLocal(impedances, distances);
    ClearPostprocessedData();
}

// Without a setup the base class does the renormalisation. With one, only the setup's overrides
// change: element i becomes the override of matrix entry i, and the point data are left alone
// until a lookup.
bool CNetworkModalSolution::RenormalizeAll(const ComplexVector& impedances, bool withInterpolated)
{
    if (!m_Setup)
        return CNetworkDataSolution::RenormalizeAll(impedances, withInterpolated);
    std::vector<std::pair<int, AComplex>> list;
    for (int i = 0; i < impedances.Size(); ++i)
        list.emplace_back(i, impedances[i]);
    m_Setup->SetLocal(list, {});
    // The cached copies follow the new renormalisation at their next lookup.
    ClearPostprocessedData();
    return true;
}

CNetworkModalData* CNetworkModalSolution::MakeWorkingCopy(CNetworkModalData* point)
{
    // A copy of the point's own class (circuit points keep their power-wave conversions).
    auto* d = dynamic_cast<CNetworkModalData*>(CreateDataPointCopy(point));
    if (d != nullptr)
        d->SetOwner(this);
    return d;
}

CNetworkData* CNetworkModalSolution::MakeTerminalView(CNetworkModalData* d, CNetworkModalData*)
{
    CNetworkTerminalData* terminal = d->GetTerminalData(true);
    if (terminal == nullptr)
        return nullptr;
    // The copy owns a copy of d: it stays valid when d goes.
    auto* view = new CNetworkTerminalData(*terminal);
    view->SetOwner(this);
    return view;
}

// De-embedding comes first, while the working copy is still on its port impedances, and
// renormalisation follows. Terminal setups leave after the first step.
void CNetworkModalSolution::ApplyModalSteps(CNetworkModalData* stored, CNetworkModalData* d)
{
    CNetworkPostprocSetup& setup = *m_Setup;
    // The S matrix is asked of the stored point without deriving it, so a point that holds none
    // skips this step.
    if (setup.IsDeembedding() && stored->GetSMatrix(false) != nullptr && setup.GetDeembedDistances() != nullptr) {
        const RealVector& dist = *setup.GetDeembedDistances();
        // The buffer is a member reused from lookup to lookup. Its contents are rewritten here
        // each time and mean nothing between calls.
        ComplexVector& distances = m_Distances;
        distances.Resize(dist.Size());
        for (int i = 0; i < dist.Size(); ++i)
            distances[i] = AComplex(dist[i]);
        d->DeembedByDistance(distances, setup.LosslessDeembed, !IsFieldSolverPoint(stored));
    }
    if (!setup.IsModal)
        return;
    const ComplexVector* z = setup.GetRenormImpedances();
    if (setup.IsRenormalizing() && d->GetPortImpedance() != nullptr && z != nullptr)
        d->Renormalize(*z);
}

CNetworkData* CNetworkModalSolution::PostProcess(CNetworkModalData* stored, CNetworkData* target)
{
    CNetworkPostprocSetup& setup = *m_Setup;
    // This writes the port impedances into the stored point itself, so it must come before any
    // copy is made: the copy then starts from the impedances the setup selects.
    setup.ApplyPortImpedances(stored);
    // Modal output into a held copy of the point's class: refreshed in place.
    auto* held = dynamic_cast<CNetworkModalData*>(target);
    // The exact classes must agree. A cast alone would also accept a derived class, and
    // AssignPoint would then refresh an object of another kind than a new copy would have.
    if (setup.IsModal && held != nullptr && typeid(*held) == typeid(*stored)) {
        held->AssignPoint(*stored);
        held->SetOwner(this);
        ApplyModalSteps(stored, held);
        return held;
    }
    std::unique_ptr<CNetworkModalData> d(MakeWorkingCopy(stored));
    if (!d)
        return nullptr;
    ApplyModalSteps(stored, d.get());
    if (setup.IsModal)
        return d.release();
    std::unique_ptr<CNetworkData> view(MakeTerminalView(d.get(), stored));
    auto* heldView = dynamic_cast<CNetworkTerminalData*>(target);
    auto* fresh = dynamic_cast<CNetworkTerminalData*>(view.get());
    // Without a held view of the same exact class, the new view is handed over as it is. Otherwise
    // its contents are copied into the held one, so pointers given out earlier remain good, and
    // the new view is deleted on return.
    if (heldView == nullptr || fresh == nullptr || typeid(*heldView) != typeid(*fresh))
        return view.release();
    heldView->AssignPoint(*fresh);
    heldView->SetOwner(this);
    return heldView;
}

CNetworkData* CNetworkModalSolution::FindDataPoint(double frequency, double tolerance, bool interpolate)
{
    return FindDataPoint(frequency, tolerance, interpolate, false);
}

CNetworkData* CNetworkModalSolution::FindDataPoint(double frequency, double tolerance, bool interpolate,
                                                   bool unprocessed)
{
    CNetworkData* point = CNetworkDataSolution::FindDataPoint(frequency, tolerance, interpolate);
    // An inactive setup changes nothing, so the stored point itself is returned and no copy is
    // made.
    if (point == nullptr || !m_Setup || unprocessed || !m_Setup->IsActive())
        return point;
    auto* stored = dynamic_cast<CNetworkModalData*>(point);
    if (stored == nullptr)
        return nullptr;
    CNetworkData* cached = stored->GetPostProcessedData();
    // Both conditions count: a missing copy is made even when the generation matches, so a point
    // whose processing gave null is tried again at each lookup.
    if (cached != nullptr && stored->GetPostProcessedGeneration() == m_SetupGeneration)
        return cached;
    CNetworkData* result = PostProcess(stored, cached);
    // PostProcess returns the cached pointer itself when it refreshed it in place. Retiring or
    // setting it again in that case would upset its ownership.
    if (result != cached) {
        // A copy of another kind: the old one stays valid, aside.
        Retire(stored->ReleasePostProcessedData());
        stored->SetPostProcessedData(result);
    }
    stored->SetPostProcessedGeneration(m_SetupGeneration);
    return result;
}

// Answers with terminal data as soon as one port has more than one mode, for example mode counts
// {2, 1}. A point that is not modal data is returned as FindDataPoint gave it, and a
// higher-order-mode solution has no point to give.
CNetworkData* CNetworkModalSolution::GetDataPoint(double frequency, double tolerance, bool interpolate)
{
    if (m_HigherOrderMode)
        return nullptr;
    CNetworkData* point = FindDataPoint(frequency, tolerance, interpolate);
    if (m_MultiMode)
        if (auto* modal = dynamic_cast<CNetworkModalData*>(point))
            return modal->GetTerminalData(true);
    return point;
}

bool CNetworkModalSolution::Accept(CNetworkSolutionVisitor* visitor, void* argument)
{
    return visitor != nullptr && visitor->VisitModalSolution(this, argument);
}

// The new point belongs to this method until KeepInterpolatedPoint takes it. If the visitor cannot
// fill it, it is deleted here, so no half-filled point gets into the solution.
CNetworkData* CNetworkModalSolution::InterpolateAt(double frequency, CInterpolateVisitor* visitor, bool)
{
    if (visitor == nullptr)
        return nullptr;
    CNetworkData* point = CreateDataPoint(frequency);
    if (point == nullptr)
        return nullptr;
    point->SetOwner(this);
    if (!visitor->VisitModalData(this, point)) {
        delete point;
        return nullptr;
    }
    return KeepInterpolatedPoint(point);
}

CNetworkData* CNetworkModalSolution::CreateDataPoint(double frequency)
{
    return new CNetworkModalData(this, frequency);
}

CNetworkData* CNetworkModalSolution::CreateEmptyDataPoint()
{
    return new CNetworkModalData();
}

// A null source gives an empty point, modal data a full copy, and other data only the part that
// CNetworkData holds. A class derived from CNetworkModalData would come out as plain
// CNetworkModalData, so solutions with their own point class override this.
CNetworkData* CNetworkModalSolution::CreateDataPointCopy(const CNetworkData* source)
{
    if (source == nullptr)
        return CreateEmptyDataPoint();
    if (const auto* modal = dynamic_cast<const CNetworkModalData*>(source)) {
        auto* copy = new CNetworkModalData(*modal);
        copy->SetOwner(this);
        return copy;
    }
    auto* point = new CNetworkModalData(this, source->GetFrequency());
    point->CNetworkData::Assign(*source);
    return point;
}

// ---- block form --------------------------------------------------------------

bool CNetworkModalSolution::Write(io::CBlock& block, bool withInterpolated)
{
    if (!CNetworkDataSolution::Write(block, withInterpolated))
        return false;
    netio::WriteValue(block, L"HigherOrderMode", m_HigherOrderMode);
    if (!m_PortNames.empty())
        netio::WriteUnnamed(block, L"PortNames", m_PortNames);
    if (!m_NumberOfModes.empty())
        netio::WriteUnnamed(block, L"PortModes", m_NumberOfModes);
    if (!m_PortTerminals.empty())
        netio::WriteUnnamed(block, L"PortTerminals", m_PortTerminals);
    return true;
}

io::ReadError CNetworkModalSolution::Read(const io::CBlock& block)
{
    // Copies handed out from the points about to be dropped stay valid.
    RetireAllCopies();
    io::ReadError result = CNetworkDataSolution::Read(block);
    // A partly dropped read still goes on to the port lists and the setup. Any other failure
    // returns before they are touched.
    if (result != io::kReadOK && result != io::kReadPartDropped)
        return result;
    netio::ReadValue(block, L"HigherOrderMode", m_HigherOrderMode);
    netio::AppendUnnamed(block, L"PortNames", m_PortNames);
    netio::AppendUnnamed(block, L"PortModes", m_NumberOfModes);
    netio::AppendUnnamed(block, L"PortTerminals", m_PortTerminals);
    io::CBlockPtr holder;
    if (const io::CBlock* post = netio::FindBlock(block, L"Postprocessing", holder)) {
        // The setup is sized from the mode counts just read, so these must be read first. They
        // serve as its counts when the block gives none.
        CNetworkPostprocSetup setup(m_NumberOfModes);
        const int r = setup.Read(*post);
        result = r == 0 ? io::kReadOK : r == 1 ? io::kReadPartDropped : io::kReadBadData;
        SetPostprocessing(&setup);
    }
    // Comes last because matrix entries, where there are any, overrule the port names and mode
    // counts read above.
    OnPortsChanged();
    return result;
}

namespace {

CNetworkDataSolution* MakeModalSolution()
{
    return new CNetworkModalSolution();
}

// The comma expression runs the registration while static objects are initialised and then yields
// true. The constant exists only to trigger the call.
const bool g_registered = (RegisterModalSolutionClass(), true);

}  // namespace

void RegisterModalSolutionClass()
{
    RegisterNetworkSolutionClass(CNetworkDataSolution::kObjectModal, MakeModalSolution);
}
