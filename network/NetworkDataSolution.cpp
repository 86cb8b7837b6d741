/*
 * Keeps a solution's data points in two maps ordered by frequency, one for stored points and one
 * for interpolated points, and owns them together with the matrix entries and the noise solution.
 * A lookup tries the stored points, then the interpolated ones, and may finally build a new point
 * through an interpolation visitor and keep it for the next call. Changes to the whole solution
 * walk the maps point by point. The block form is written and read here as well, and a factory at
 * the end picks the class from the block's object type before reading the rest.
 */
#include "network/NetworkDataSolution.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "network/NetworkAssert.h"
#include "network/NetworkQuantityKind.h"
#include "network/NetworkTerminalSolution.h"
#include "network/NetworkVisitors.h"
#include "network/NoiseData.h"

// The position of a word is the enum value it stands for, and the block exchange is given the
// table with its length, so order and count have to follow the enum.
const wchar_t* const CNetworkDataSolution::kObjectTypeWords[5] = {L"None", L"Modal", L"Terminal", L"KreltModal",
                                                                   L"KreltTerminal"};
const wchar_t* const CNetworkDataSolution::kSolutionTypeWords[7] = {
    L"None", L"Adaptive", L"DiscreteSweep", L"CircuitData", L"InterpolateNeville", L"KreltFastSweep",
    L"KreltInterpolatingSweep"};
const wchar_t* const CNetworkDataSolution::kEMSweepRequestWords[8] = {
    L"None", L"Default", L"Any", L"All", L"EMFastSweep", L"EMInterpolatingSweep", L"EMDiscreteSweep",
    L"EMCircuitEquivalent"};

namespace {

// Shared by all solutions of the process. While it is null no visitor can be made, and
// FindDataPoint returns null where it would have interpolated.
CNetworkDataSolution::InterpolateVisitorFactory g_visitorFactory = nullptr;

}  // namespace

void CNetworkDataSolution::SetInterpolateVisitorFactory(InterpolateVisitorFactory factory)
{
    g_visitorFactory = factory;
}

CNetworkDataSolution::InterpolateVisitorFactory CNetworkDataSolution::GetInterpolateVisitorFactory()
{
    return g_visitorFactory;
}

CInterpolateVisitor* CNetworkDataSolution::MakeInterpolateVisitor(int kind)
{
    return g_visitorFactory != nullptr ? g_visitorFactory(kind) : nullptr;
}

CNetworkDataSolution::CNetworkDataSolution(const AString& name) : m_Name(name) {}

CNetworkDataSolution::~CNetworkDataSolution()
{
    // Points, entries and noise data belong to the solution, so pointers handed out by its getters
    // end with it.
    ClearDataPoints();
    ClearMatrixEntries();
    delete m_NoiseSolution;
}

AString CNetworkDataSolution::GetItemName() const
{
    return AString(L"SolutionData");
}

io::ReadError CNetworkDataSolution::DoDataExchange(io::CBlock& block, bool read)
{
    if (read)
        return Read(block);
    // This route leaves interpolated points out of the block, and a failed write is reported as a
    // partial result.
    return Write(block, false) ? io::kReadOK : io::kReadPartDropped;
}

void CNetworkDataSolution::Assign(const CNetworkDataSolution& other)
{
    // Without this exit a self-assignment would delete the very points and entries it is about to
    // copy.
    if (&other == this)
        return;
    m_SolutionType = other.m_SolutionType;
    m_ObjectType = other.m_ObjectType;
    m_AdaptivePass = other.m_AdaptivePass;
    m_EnergyError = other.m_EnergyError;
    m_Name = other.m_Name;
    ClearDataPoints();
    ClearMatrixEntries();
    for (const NetworkMatrixEntry* e : other.m_MatrixEntries)
        m_MatrixEntries.push_back(new NetworkMatrixEntry(*e));
    // AddDataPoint makes the copy, sets this solution as its owner and resets its weight to 0, so
    // weights are not carried over.
    for (const auto& kv : other.m_FrequencyMap)
        AddDataPoint(kv.second);
    // These go in by a separate path because AddDataPoint would file them among the stored points.
    for (const auto& kv : other.m_InterpolatedMap) {
        CNetworkData* copy = CreateDataPointCopy(kv.second);
        if (copy == nullptr)
            continue;
        copy->SetOwner(this);
        // The map owns the copy only if it took it; otherwise it has to be freed here.
        if (!StoreInterpolatedPoint(copy))
            delete copy;
    }
    delete m_NoiseSolution;
    // The noise data is copied in depth, so the two solutions share nothing; without noise data in
    // the source, this one ends up with none.
    m_NoiseSolution = other.m_NoiseSolution != nullptr ? new CNoiseDataSolution(*other.m_NoiseSolution) : nullptr;
}

void CNetworkDataSolution::ClearDataPoints()
{
    for (auto& kv : m_FrequencyMap)
        delete kv.second;
    m_FrequencyMap.clear();
    ClearInterpolatedPoints();
}

void CNetworkDataSolution::ClearInterpolatedPoints()
{
    for (auto& kv : m_InterpolatedMap)
        delete kv.second;
    m_InterpolatedMap.clear();
}

void CNetworkDataSolution::ClearMatrixEntries()
{
    for (NetworkMatrixEntry* e : m_MatrixEntries)
        delete e;
    m_MatrixEntries.clear();
}

// With copy false the solution takes over the passed objects and will delete them; with copy true
// the caller keeps its own. Null entries are skipped.
void CNetworkDataSolution::SetMatrixEntries(const std::vector<NetworkMatrixEntry*>& entries, bool copy)
{
    // Entries handed over may include ones this solution holds already: keep those alive.
    std::vector<NetworkMatrixEntry*> old;
    // The old entries are only set aside here and freed after the new list is built, so copies can
    // still be made from them.
    old.swap(m_MatrixEntries);
    for (NetworkMatrixEntry* e : entries) {
        if (e == nullptr)
            continue;
        m_MatrixEntries.push_back(copy ? new NetworkMatrixEntry(*e) : e);
    }
    for (NetworkMatrixEntry* e : old) {
        bool kept = false;
        if (!copy)
            for (NetworkMatrixEntry* k : m_MatrixEntries)
                kept = kept || k == e;
        if (!kept)
            delete e;
    }
    // The index of an entry is its position in the list, whatever it was before. Lookups that
    // return MatrixIndex rely on this.
    for (size_t i = 0; i < m_MatrixEntries.size(); ++i)
        m_MatrixEntries[i]->MatrixIndex = static_cast<unsigned int>(i);
    // Comes last, so that the hook sees the finished list with its new indexes.
    OnPortsChanged();
}

CNoiseDataSolution* CNetworkDataSolution::CreateNoiseSolution()
{
    // A noise solution already held is replaced by the new, empty one.
    delete m_NoiseSolution;
    m_NoiseSolution = new CNoiseDataSolution();
    // The solution stays the owner; the pointer is good until the next call or until the solution
    // is assigned or destroyed.
    return m_NoiseSolution;
}

// On success the solution owns the point. On false a point of the same frequency is there already
// and the new one still belongs to the caller.
bool CNetworkDataSolution::StorePoint(CNetworkData* point)
{
    const double f = point->GetFrequency();
    if (!m_FrequencyMap.emplace(f, point).second)
        return false;
    // A stored point supersedes an interpolated one at exactly the same frequency, so the latter
    // is freed.
    auto it = m_InterpolatedMap.find(f);
    if (it != m_InterpolatedMap.end()) {
        delete it->second;
        m_InterpolatedMap.erase(it);
    }
    return true;
}

// Takes ownership in either case and may delete the argument, so callers must go on with the
// returned pointer.
CNetworkData* CNetworkDataSolution::KeepInterpolatedPoint(CNetworkData* point)
{
    point->SetDataType(CNetworkData::kInterpolated);
    auto inserted = m_InterpolatedMap.emplace(point->GetFrequency(), point);
    if (!inserted.second)
        delete point;  // one is there already: it stays the answer
    return inserted.first->second;
}

// Unlike KeepInterpolatedPoint, this neither marks the data type nor frees a refused point; on
// false the caller has to.
bool CNetworkDataSolution::StoreInterpolatedPoint(CNetworkData* point)
{
    return m_InterpolatedMap.emplace(point->GetFrequency(), point).second;
}

CNetworkData* CNetworkDataSolution::AddDataPoint(const CNetworkData* point)
{
    // NaN compares false with every number, which would break the ordering the map depends on, so
    // it is kept out.
    if (point == nullptr || std::isnan(point->GetFrequency()))
        return nullptr;
    auto it = m_FrequencyMap.find(point->GetFrequency());
    // An existing point is returned unchanged; the data of the argument is not merged into it.
    if (it != m_FrequencyMap.end())
        return it->second;
    // The argument is copied and stays with the caller; the returned copy belongs to the solution.
    CNetworkData* copy = CreateDataPointCopy(point);
    if (copy == nullptr)
        return nullptr;
    copy->SetOwner(this);
    copy->SetWeight(0.0);
    StorePoint(copy);
    return copy;
}

CNetworkData* CNetworkDataSolution::GetOrCreateDataPoint(double frequency)
{
    if (std::isnan(frequency))
        return nullptr;
    auto it = m_FrequencyMap.find(frequency);
    if (it != m_FrequencyMap.end())
        return it->second;
    // A new point enters the map before it is returned, so a second call with the same frequency
    // gives the same object.
    CNetworkData* point = CreateDataPoint(frequency);
    if (point == nullptr)
        return nullptr;
    point->SetOwner(this);
    StorePoint(point);
    return point;
}

bool CNetworkDataSolution::RemoveDataPoint(double frequency)
{
    // The match is exact, without tolerance. If both maps hold the frequency, one call removes
    // only the stored point.
    auto it = m_FrequencyMap.find(frequency);
    if (it != m_FrequencyMap.end()) {
        delete it->second;
        m_FrequencyMap.erase(it);
        return true;
    }
    it = m_InterpolatedMap.find(frequency);
    if (it != m_InterpolatedMap.end()) {
        delete it->second;
        m_InterpolatedMap.erase(it);
        return true;
    }
    return false;
}

int CNetworkDataSolution::GetNumModes(int) const
{
    // The port argument is ignored: this class answers one mode for any port.
    return 1;
}

const NetworkMatrixEntry* CNetworkDataSolution::FindMatrixEntryByName(const AString& name) const
{
    // Three separate passes give the kinds of name a rank: a port name anywhere in the list beats
    // a modal entry name, which beats a terminal entry name. A single loop would let an earlier
    // entry win on a weaker match.
    for (const NetworkMatrixEntry* e : m_MatrixEntries)
        if (e->PortName.EqualsNoCase(name))
            return e;
    for (const NetworkMatrixEntry* e : m_MatrixEntries)
        if (e->ModalEntryName.EqualsNoCase(name))
            return e;
    for (const NetworkMatrixEntry* e : m_MatrixEntries)
        if (e->TerminalEntryName.EqualsNoCase(name))
            return e;
    return nullptr;
}

const NetworkMatrixEntry* CNetworkDataSolution::GetMatrixEntry(unsigned int i) const
{
    // Out of range gives null, which callers use as the sign for no entry; GetMatrixEntryName also
    // raises an assertion.
    return i < m_MatrixEntries.size() ? m_MatrixEntries[i] : nullptr;
}

AString CNetworkDataSolution::GetMatrixEntryName(unsigned int matrix_index) const
{
    if (matrix_index >= m_MatrixEntries.size()) {
        NetworkReportAssert("NetworkDataSolution", 352, "(matrix_index < m_MatrixEntries.size())");
        return AString();
    }
    return m_MatrixEntries[matrix_index]->PortName;
}

namespace {

// The first point of the map, in ascending frequency, within t of f.
CNetworkData* FirstWithin(const CNetworkDataSolution::PointMap& points, double f, double t)
{
    // Start a little below f − t so that rounding in the subtraction cannot skip a match;
    // the exact test below decides.
    auto it = points.lower_bound(f - t - std::fabs(f - t) * 1e-15);
    for (; it != points.end(); ++it) {
        const double d = std::fabs(it->first - f);
        // The lowest match wins, not the nearest: with f = 10 and t = 1, points at 9.2 and 10.1
        // give 9.2.
        if (d <= t)
            return it->second;
        // Beyond f the distance only grows, so once a point above f fails, no later one can match.
        if (it->first > f)
            break;
    }
    return nullptr;
}

}  // namespace

CNetworkData* CNetworkDataSolution::FindDataPoint(double f, double tolerance, bool interpolate)
{
    // Without stored points the answer is null, even if interpolated ones are held.
    if (m_FrequencyMap.empty() || std::isnan(f))
        return nullptr;
    const double t = FrequencyTolerance(f, tolerance);
    // The tolerance is zero only when no positive value results, as for f = 0 with a tolerance of
    // 0; then the lookup is an exact one.
    if (t != 0.0) {
        // Stored points are searched first, so one within the tolerance is preferred to an
        // interpolated point that lies closer.
        if (CNetworkData* p = FirstWithin(m_FrequencyMap, f, t))
            return p;
        if (CNetworkData* p = FirstWithin(m_InterpolatedMap, f, t))
            return p;
    } else {
        auto it = m_FrequencyMap.find(f);
        if (it != m_FrequencyMap.end())
            return it->second;
        it = m_InterpolatedMap.find(f);
        if (it != m_InterpolatedMap.end())
            return it->second;
    }
    if (!interpolate)
        return nullptr;
    int kind = -1;
    // Picks the visitor kind from the solution type. Types not listed keep -1 and are not
    // interpolated; a discrete sweep takes part only if AllowsDiscreteInterpolation agrees.
    switch (m_SolutionType) {
    case kDiscreteSweep: kind = AllowsDiscreteInterpolation() ? 0 : -1; break;
    case kInterpolateNeville: kind = 0; break;
    case kKreltFastSweep:
    case kKreltInterpolatingSweep: kind = 1; break;
    default: break;
    }
    if (kind < 0)
        return nullptr;
    // The visitor lives for this one call; the pointer frees it on each return path.
    std::unique_ptr<CInterpolateVisitor> visitor(MakeInterpolateVisitor(kind));
    if (!visitor)
        return nullptr;
    return InterpolateAt(f, visitor.get(), false);
}

double CNetworkDataSolution::FrequencyTolerance(double frequency, double tolerance)
{
    // The larger of a relative and an absolute limit: at 1e9 the relative part is 1, so a
    // tolerance of 0 gives 1 and a tolerance of 5 gives 5.
    return std::max(frequency * 1e-9, tolerance);
}

bool CNetworkDataSolution::FindIndistinctPoints(double& low, double& high) const
{
    for (auto it = m_FrequencyMap.begin(); it != m_FrequencyMap.end(); ++it) {
        auto next = std::next(it);
        if (next == m_FrequencyMap.end())
            break;
        // Comparing neighbours is enough because the map is sorted: if two points are too close,
        // the upper one is at least as close to the point just below it. The lowest such pair is
        // reported, and low and high stay untouched on false.
        if (next->first - it->first <= FrequencyTolerance(next->first)) {
            low = it->first;
            high = next->first;
            return true;
        }
    }
    return false;
}

int CNetworkDataSolution::GetNumPoints() const
{
    // Not a sum: as soon as one interpolated point exists, only the interpolated ones are counted.
    return m_InterpolatedMap.empty() ? static_cast<int>(m_FrequencyMap.size())
                                     : static_cast<int>(m_InterpolatedMap.size());
}

void CNetworkDataSolution::GetFrequencyRange(double& low, double& high) const
{
    // The range covers stored points only; with none, both ends are 0.
    if (m_FrequencyMap.empty()) {
        low = high = 0.0;
        return;
    }
    low = m_FrequencyMap.begin()->first;
    high = m_FrequencyMap.rbegin()->first;
}

int CNetworkDataSolution::GetFrequencies(std::vector<double>& out, bool withInterpolated) const
{
    // Frequencies are appended, and the returned number is the size of out, including what the
    // caller had in it before.
    if (!withInterpolated || m_InterpolatedMap.empty()) {
        for (const auto& kv : m_FrequencyMap)
            out.push_back(kv.first);
        return static_cast<int>(out.size());
    }
    auto a = m_FrequencyMap.begin();
    auto b = m_InterpolatedMap.begin();
    // Merges two ascending lists into one. A frequency in both maps is emitted once because both
    // iterators advance: 1, 3 and 2, 3 give 1, 2, 3.
    while (a != m_FrequencyMap.end() || b != m_InterpolatedMap.end()) {
        if (b == m_InterpolatedMap.end() || (a != m_FrequencyMap.end() && a->first < b->first)) {
            out.push_back((a++)->first);
        } else if (a == m_FrequencyMap.end() || b->first < a->first) {
            out.push_back((b++)->first);
        } else {
            out.push_back(a->first);
            ++a;
            ++b;
        }
    }
    return static_cast<int>(out.size());
}

int CNetworkDataSolution::GetInterpolatedFrequencies(std::vector<double>& out) const
{
    for (const auto& kv : m_InterpolatedMap)
        out.push_back(kv.first);
    return static_cast<int>(out.size());
}

bool CNetworkDataSolution::GetInterpolationRange(double& low, double& high) const
{
    // The range is filled in whether or not the solution type permits interpolation; the return
    // value tells the latter.
    GetFrequencyRange(low, high);
    return m_SolutionType == kInterpolateNeville || m_SolutionType == kKreltFastSweep ||
           m_SolutionType == kKreltInterpolatingSweep;
}

bool CNetworkDataSolution::IsUniformSweepFromDC()
{
    if (m_SolutionType != kDiscreteSweep || m_FrequencyMap.empty())
        return false;
    if (GetDataPoint(m_FrequencyMap.begin()->first, 0.0, true) == nullptr)
        return false;
    // At least 500 stored points are required before the spacing is examined.
    if (m_FrequencyMap.size() <= 499)
        return false;
    std::vector<double> f;
    GetFrequencies(f, true);
    if (f.size() < 2 || f[0] != 0.0)
        return false;
    const double step = f[1] - f[0];
    // Each gap is compared with the first one, with an absolute limit of 1e-5 in the unit of the
    // map's frequencies.
    for (size_t i = 2; i < f.size(); ++i)
        if (std::fabs((f[i] - f[i - 1]) - step) > 1e-5)
            return false;
    return true;
}

bool CNetworkDataSolution::IsDiscreteWithManyPoints()
{
    if (m_SolutionType != kDiscreteSweep || m_FrequencyMap.empty())
        return false;
    if (GetDataPoint(m_FrequencyMap.begin()->first, 0.0, true) == nullptr)
        return false;
    // Twenty points are the smallest number that qualifies.
    return m_FrequencyMap.size() > 19;
}

bool CNetworkDataSolution::Accept(CNetworkSolutionVisitor* visitor, void* argument)
{
    return visitor != nullptr && visitor->VisitNetworkDataSolution(this, argument);
}

CNetworkData* CNetworkDataSolution::InterpolateAt(double f, CInterpolateVisitor* visitor, bool extrapolate)
{
    double low = 0.0, high = 0.0;
    if (visitor == nullptr || !GetInterpolationRange(low, high))
        return nullptr;
    // The ends of the range do not count as inside: for a range of 1 to 10, f = 10 is refused
    // unless extrapolate is set.
    if (!((low < f && f < high) || extrapolate))
        return nullptr;
    CNetworkData* p = CreateDataPoint(f);
    if (p == nullptr)
        return nullptr;
    p->SetOwner(this);
    // The visitor fills in the new point; if it fails, the point has not reached a map yet and is
    // freed here.
    if (!visitor->VisitNetworkData(this, p)) {
        delete p;
        return nullptr;
    }
    // The point may be deleted in favour of one held already, so p must not be used after this
    // call.
    return KeepInterpolatedPoint(p);
}

template <typename F>
bool CNetworkDataSolution::ForEachPoint(bool withInterpolated, F f)
{
    bool all = true;
    for (auto& kv : m_FrequencyMap)
        all = f(kv.second) && all;
    if (withInterpolated)
        for (auto& kv : m_InterpolatedMap)
            all = f(kv.second) && all;
    return all;
}

bool CNetworkDataSolution::DeembedAllByDistance(const ComplexVector& distances, bool lossless, bool withInterpolated)
{
    return ForEachPoint(withInterpolated,
                        [&](CNetworkData* p) { return p->DeembedByDistance(distances, lossless, true); });
}

bool CNetworkDataSolution::DeembedAllByLength(const ComplexVector& lengths, const ComplexVector& permittivities,
                                              bool withInterpolated)
{
    // Refused before any point is touched, since the loop pairs the vectors element by element.
    if (lengths.Size() != permittivities.Size())
        return false;
    ComplexVector delays(lengths.Size());
    for (int i = 0; i < lengths.Size(); ++i)
        delays[i] = ComplexMultiply(ComplexMultiply(lengths[i], ComplexSqrt(permittivities[i])),
                                    AComplex(3.3356409519815204e-9, 0.0));
    return DeembedAllByDelay(delays, withInterpolated);
}

bool CNetworkDataSolution::DeembedAllByDelay(const ComplexVector& delays, bool withInterpolated)
{
    return ForEachPoint(withInterpolated, [&](CNetworkData* p) { return p->DeembedByDelay(delays); });
}

bool CNetworkDataSolution::DeriveAll(int kind, bool withInterpolated)
{
    // Other kinds are rejected before the walk, which lets the lambda treat whatever is neither S
    // nor Y as Z.
    if (kind != kNQ_S && kind != kNQ_Y && kind != kNQ_Z)
        return false;
    return ForEachPoint(withInterpolated, [kind](CNetworkData* p) {
        // The getter is called for its effect on the point; the matrix is not used here, and null
        // counts as failure for that point.
        ComplexMatrix* m = kind == kNQ_S ? p->GetSMatrix(true) : kind == kNQ_Y ? p->GetYMatrix(true) : p->GetZMatrix(true);
        return m != nullptr;
    });
}

bool CNetworkDataSolution::RenormalizeAll(const ComplexVector& impedances, bool withInterpolated)
{
    return ForEachPoint(withInterpolated, [&](CNetworkData* p) { return p->Renormalize(impedances); });
}

// ---- block form ----

bool CNetworkDataSolution::WritePoints(io::CBlock& block, const wchar_t* name, const PointMap& points)
{
    // The list is filled apart from the block and added only at the end, so a point that fails to
    // write leaves no half-finished list behind. Points come out in ascending frequency.
    io::CBlockPtr list{AString(name)};
    for (const auto& kv : points) {
        io::CBlockPtr child(kv.second->GetItemName());
        if (!kv.second->Write(*child))
            return false;
        *list << child;
    }
    block << list;
    return true;
}

bool CNetworkDataSolution::Write(io::CBlock& block, bool withInterpolated)
{
    int objectType = m_ObjectType;
    int solutionType = m_SolutionType;
    // Read does not take this value back; CreateNetworkSolution uses it to choose the class before
    // calling Read.
    io::DoDataExchangeEnum(block, false, AString(L"ObjectType"), 0, 5, kObjectTypeWords, objectType, 0);
    io::DoDataExchangeEnum(block, false, AString(L"SolutionType"), 0, 7, kSolutionTypeWords, solutionType, 0);
    netio::WriteValue(block, L"Name", m_Name);
    netio::WriteValue(block, L"AdaptivePass", m_AdaptivePass);
    // Empty parts are left out of the block altogether, and Read treats each as optional.
    if (!m_FrequencyMap.empty() && !WritePoints(block, L"Frequencies", m_FrequencyMap))
        return false;
    if (!m_MatrixEntries.empty()) {
        io::CBlockPtr ports{AString(L"Ports")};
        for (const NetworkMatrixEntry* e : m_MatrixEntries) {
            io::CBlock_func port(AString(L"Port"));
            if (!e->Write(port))
                return false;
            *ports << port;
        }
        block << ports;
    } else {
        // The energy error is stored only when there are no ports, and Read looks for it under the
        // same condition; the two have to be changed together.
        netio::WriteValue(block, L"EnergyError", m_EnergyError);
    }
    if (withInterpolated && !m_InterpolatedMap.empty() &&
        !WritePoints(block, L"InterpolatedFrequencies", m_InterpolatedMap))
        return false;
    // A failure here or above returns at once and leaves the block partly filled, so the caller
    // should discard it.
    if (m_NoiseSolution != nullptr) {
        io::CBlockPtr noise{AString(L"NoiseSolution")};
        if (!m_NoiseSolution->Write(*noise, false))
            return false;
        block << noise;
    }
    return true;
}

io::ReadError CNetworkDataSolution::ReadPoints(const io::CBlock& list, bool interpolated)
{
    io::ReadError result = io::kReadOK;
    for (auto it = list.begin(); it != list.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() != io::CBlock_item::kBlock)
            continue;
        CNetworkData* point = CreateEmptyDataPoint();
        if (point == nullptr)
            continue;
        // The owner is set before the point reads itself, so the solution is already reachable
        // from it at that stage.
        point->SetOwner(this);
        const io::ReadError r = point->Read(static_cast<const io::CBlock&>(*item));
        // Any other error ends the read. The failed point is freed, while those stored earlier
        // stay in the map.
        if (r != io::kReadOK && r != io::kReadPartDropped) {
            delete point;
            return r;
        }
        // A point kept without a matrix or vector that did not read is not the point the
        // block holds: the read is not whole.
        if (r == io::kReadPartDropped)
            result = io::kReadPartDropped;
        // A point without a usable frequency cannot be kept in the frequency order.
        if (std::isnan(point->GetFrequency())) {
            delete point;
            result = io::kReadPartDropped;
            continue;
        }
        // The first point of a frequency wins. A later duplicate is freed, and only among the
        // stored points does it turn the result into a partial one.
        const bool stored = interpolated ? StoreInterpolatedPoint(point) : StorePoint(point);
        if (!stored) {
            delete point;
            if (!interpolated)
                result = io::kReadPartDropped;
        }
    }
    return result;
}

io::ReadError CNetworkDataSolution::Read(const io::CBlock& block)
{
    io::CBlock& exchange = const_cast<io::CBlock&>(block);  // a read exchange leaves the block as it is
    io::DoDataExchangeEnum(exchange, true, AString(L"SolutionType"), 0, 7, kSolutionTypeWords, m_SolutionType, 0);
    netio::ReadValue(block, L"AdaptivePass", m_AdaptivePass);
    netio::ReadValue(block, L"Name", m_Name);
    // The old content goes first, otherwise old points would win over points of the same frequency
    // in the block. A read that fails later therefore leaves a partly loaded solution, not the
    // former one.
    ClearDataPoints();
    ClearMatrixEntries();

    io::CBlockPtr holder;
    if (const io::CBlock* ports = netio::FindBlock(block, L"Ports", holder)) {
        for (auto it = ports->begin(); it != ports->end(); ++it) {
            const io::CBlock_item* item = io::CBlock::Item(it);
            // Ports are function items while points are blocks; items of another sort are passed
            // over.
            if (item->ItemKind() != io::CBlock_item::kFunc)
                continue;
            NetworkMatrixEntry* entry = new NetworkMatrixEntry();
            const int r = entry->Read(static_cast<const io::CBlock_func&>(*item));
            // A partly read port is kept without affecting the result. On a real error the entry
            // is not in the list yet, so it is freed by hand.
            if (r != io::kReadOK && r != io::kReadPartDropped) {
                delete entry;
                return r;
            }
            m_MatrixEntries.push_back(entry);
        }
    } else {
        netio::ReadValue(block, L"EnergyError", m_EnergyError);
    }

    io::ReadError result = io::kReadOK;
    if (const io::CBlock* list = netio::FindBlock(block, L"Frequencies", holder)) {
        // Only this list decides between a full and a partial result; partial reads of the
        // interpolated points or of the noise data are accepted without a trace in the return
        // value.
        result = ReadPoints(*list, false);
        if (result != io::kReadOK && result != io::kReadPartDropped)
            return result;
    }
    if (const io::CBlock* list = netio::FindBlock(block, L"InterpolatedFrequencies", holder)) {
        const io::ReadError r = ReadPoints(*list, true);
        if (r != io::kReadOK && r != io::kReadPartDropped)
            return r;
    }
    if (const io::CBlock* noise = netio::FindBlock(block, L"NoiseSolution", holder)) {
        // The object is created on demand, when the block does carry noise data.
        if (m_NoiseSolution == nullptr)
            m_NoiseSolution = new CNoiseDataSolution();
        const io::ReadError r = m_NoiseSolution->Read(*noise);
        if (r != io::kReadOK && r != io::kReadPartDropped)
            return r;
    }
    return result;
}

// ---- factory ----

namespace {

// Indexed by object type. Slot 0 stands for no type and stays null, because registration refuses
// it.
NetworkSolutionMaker g_makers[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};

CNetworkDataSolution* MakeTerminalSolution()
{
    return new CNetworkTerminalSolution();
}

}  // namespace

void RegisterNetworkSolutionClass(int objectType, NetworkSolutionMaker maker)
{
    // A type outside 1 to 4 is ignored. A second registration replaces the first, and passing null
    // takes it back.
    if (objectType >= 1 && objectType <= 4)
        g_makers[objectType] = maker;
}

CNetworkDataSolution* CreateNetworkSolution(const io::CBlock& block, io::ReadError* read)
{
    // Set in advance, so the caller sees this value when no solution could be made at all.
    if (read != nullptr)
        *read = io::kReadMissing;
    int type = CNetworkDataSolution::kObjectNone;
    io::DoDataExchangeEnum(const_cast<io::CBlock&>(block), true, AString(L"ObjectType"), 0, 5,
                           CNetworkDataSolution::kObjectTypeWords, type, 0);
    NetworkSolutionMaker maker = nullptr;
    // Terminal solutions have a built-in maker that is used until another is registered; the
    // remaining types need a registered one.
    if (type == CNetworkDataSolution::kObjectTerminal && g_makers[type] == nullptr)
        maker = MakeTerminalSolution;
    else if (type >= 1 && type <= 4)
        maker = g_makers[type];
    if (maker == nullptr)
        return nullptr;
    CNetworkDataSolution* solution = maker();
    if (solution != nullptr) {
        // The solution is returned even if reading failed, so the caller has to look at the read
        // result as well as the pointer, and it is the caller who deletes the object.
        const io::ReadError result = solution->Read(block);
        if (read != nullptr)
            *read = result;
    }
    return solution;
}
