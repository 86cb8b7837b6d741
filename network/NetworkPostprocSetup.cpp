/*
 * Holds what is to be done to the points of a solution: reference impedances per matrix entry,
 * de-embedding distances per port, the kind of characteristic impedance and the differential
 * pairs. Default lists come from SetDefaults, overrides from SetLocal, and GetRenormImpedances
 * merges the two impedance lists into a cached one. For each point, ApplyPortImpedances writes the
 * selected impedances into the point and lets the lists follow them. mNumPorts and mMatrixSize
 * give the nominal list lengths, but lists may be shorter, so readers check the size of each. The
 * setup owns its lists and pairs through raw pointers, and Write and Read carry it through a
 * block.
 */
#include "network/NetworkPostprocSetup.h"

#include "network/NetworkAssert.h"
#include "network/NetworkData.h"

// ============================================================================
// CKreltDifferentialPair
// ============================================================================

int CKreltDifferentialPair::Read(const io::CBlock& block)
{
    netio::ReadValue(block, L"PortName", PortName);
    netio::ReadValue(block, L"DiffName", DiffName);
    netio::ReadValue(block, L"PosTerminalIndex", PosTerminalIndex);
    netio::ReadValue(block, L"CommonName", CommonName);
    netio::ReadValue(block, L"NegTerminalIndex", NegTerminalIndex);
    // The values are read without single checks; the block's error state at the end decides for
    // all of them, 0 for success and -1 for failure.
    return block.Error(false) ? -1 : 0;
}

bool CKreltDifferentialPair::Write(io::CBlock& block)
{
    netio::WriteValue(block, L"PortName", PortName);
    netio::WriteValue(block, L"DiffName", DiffName);
    netio::WriteValue(block, L"PosTerminalIndex", PosTerminalIndex);
    netio::WriteValue(block, L"CommonName", CommonName);
    netio::WriteValue(block, L"NegTerminalIndex", NegTerminalIndex);
    return !block.Error(false);
}

bool CKreltDifferentialPair::IsEqual(const CKreltDifferentialPair& other) const
{
    return PortName == other.PortName && DiffName == other.DiffName && PosTerminalIndex == other.PosTerminalIndex &&
           CommonName == other.CommonName && NegTerminalIndex == other.NegTerminalIndex;
}

// ============================================================================
// CNetworkPostprocSetup
// ============================================================================

namespace {

template <class V>
V* CopyOf(const V* v)
{
    return v != nullptr ? new V(*v) : nullptr;
}

// Takes ownership of value and frees what was held. Handing in the held pointer itself is a no-op,
// since deleting it would leave held pointing at freed memory.
template <class V>
void Replace(V*& held, V* value)
{
    if (held != value) {
        delete held;
        held = value;
    }
}

// Compares the first n values only. Null equals only null, and an index present in just one list
// is a difference: with n = 3, lists of 2 and 4 values differ at index 2, while lists of 3 and 5
// are equal if their first three values agree.
template <class V>
bool SameValues(const V* a, const V* b, int n)
{
    if ((a == nullptr) != (b == nullptr))
        return false;
    if (a == nullptr)
        return true;
    for (int i = 0; i < n; ++i) {
        const bool inA = i < a->Size();
        const bool inB = i < b->Size();
        if (inA != inB || (inA && !((*a)[i] == (*b)[i])))
            return false;
    }
    return true;
}

// The same rule for plain vectors: values past n are ignored, a value missing on one side only is
// a difference, and a negative n compares nothing.
template <class T>
bool SamePrefix(const std::vector<T>& a, const std::vector<T>& b, int n)
{
    for (size_t i = 0; i < static_cast<size_t>(n > 0 ? n : 0); ++i) {
        const bool inA = i < a.size();
        const bool inB = i < b.size();
        if (inA != inB || (inA && a[i] != b[i]))
            return false;
    }
    return true;
}

// Kinds other than kZpv and kZvi become "Zpi", so the written word is one that Read knows.
const wchar_t* CharImpedanceWord(int kind)
{
    return kind == CNetworkPostprocSetup::kZpv ? L"Zpv" : kind == CNetworkPostprocSetup::kZvi ? L"Zvi" : L"Zpi";
}

// A complex vector of n entries from consecutive (re, im) doubles of the item; null when absent.
ComplexVector* ReadComplexList(const io::CBlock& block, const wchar_t* name, int n)
{
    // Surplus doubles are ignored, and an incomplete pair at the end is not used. With n = 2 and
    // values {50, 0, 75}, entry 0 becomes 50 + 0j, while entry 1 would need a fourth double and
    // stays as constructed. The caller owns the vector.
    std::vector<double> values;
    if (!netio::AppendUnnamed(block, name, values))
        return nullptr;
    auto* v = new ComplexVector(n);
    for (int i = 0; i < n && 2 * static_cast<size_t>(i) + 1 < values.size(); ++i)
        (*v)[i] = AComplex(values[2 * static_cast<size_t>(i)], values[2 * static_cast<size_t>(i) + 1]);
    return v;
}

// The real counterpart, one double per entry. Null tells the caller that the block has no such
// list, which differs from a list with too few values.
RealVector* ReadRealList(const io::CBlock& block, const wchar_t* name, int n)
{
    std::vector<double> values;
    if (!netio::AppendUnnamed(block, name, values))
        return nullptr;
    auto* v = new RealVector(n);
    for (int i = 0; i < n && static_cast<size_t>(i) < values.size(); ++i)
        (*v)[i] = values[static_cast<size_t>(i)];
    return v;
}

// Writes 2n doubles, re before im, filling up a short vector with default values. A null vector
// writes nothing, so that reading the block finds the list absent again.
void WriteComplexList(io::CBlock& block, const wchar_t* name, const ComplexVector* v, int n)
{
    if (v == nullptr)
        return;
    std::vector<double> values;
    for (int i = 0; i < n; ++i) {
        const AComplex c = i < v->Size() ? (*v)[i] : AComplex();
        values.push_back(c.re);
        values.push_back(c.im);
    }
    netio::WriteUnnamed(block, name, values);
}

void WriteRealList(io::CBlock& block, const wchar_t* name, const RealVector* v, int n)
{
    if (v == nullptr)
        return;
    std::vector<double> values;
    for (int i = 0; i < n; ++i)
        values.push_back(i < v->Size() ? (*v)[i] : 0.0);
    netio::WriteUnnamed(block, name, values);
}

}  // namespace

// Assign frees what the pointers hold before replacing it, so it relies on the members having
// their initial values here.
CNetworkPostprocSetup::CNetworkPostprocSetup(const CNetworkPostprocSetup& other)
{
    Assign(other);
}

// Brings the mode counts into range and sums them to the matrix size: {2, -1, 3} becomes {2, 0, 3}
// with 5 entries. Each entry starts with kZpi and no port is marked in DoPortRenorm.
CNetworkPostprocSetup::CNetworkPostprocSetup(std::vector<int> modes)
{
    mNumPorts = static_cast<int>(modes.size() < static_cast<size_t>(kMaxCount) ? modes.size() : kMaxCount);
    modes.resize(static_cast<size_t>(mNumPorts));
    // Counts from stored blocks: the entry count stops at the largest a setup takes.
    for (int& m : modes) {
        if (m < 0)
            m = 0;
        // Comparing with the room left avoids overflow in the sum. Once the limit is reached, the
        // remaining ports get 0 modes.
        if (m > kMaxCount - mMatrixSize)
            m = kMaxCount - mMatrixSize;
        mMatrixSize += m;
    }
    Modes = std::move(modes);
    DoPortRenorm.assign(static_cast<size_t>(mNumPorts), false);
    PortCharImpeds.assign(static_cast<size_t>(mMatrixSize), kZpi);
}

CNetworkPostprocSetup::~CNetworkPostprocSetup()
{
    delete PortImpeds;
    delete DefaultImpeds;
    delete Impeds;
    delete m_Combined;
    delete DefaultDists;
    delete Dists;
    ClearPairs();
}

void CNetworkPostprocSetup::ClearPairs()
{
    for (CKreltDifferentialPair* p : DiffPairs)
        delete p;
    DiffPairs.clear();
}

// The merged list is only a cache: the next GetRenormImpedances builds it again from the current
// lists. Pointers returned by that method earlier end here.
void CNetworkPostprocSetup::DiscardCombined()
{
    delete m_Combined;
    m_Combined = nullptr;
}

CNetworkPostprocSetup& CNetworkPostprocSetup::Assign(const CNetworkPostprocSetup& other)
{
    // Without this test, ClearPairs would empty the very list that is copied from afterwards.
    if (&other == this)
        return *this;
    mNumPorts = other.mNumPorts;
    mMatrixSize = other.mMatrixSize;
    IsModal = other.IsModal;
    DoRenorm = other.DoRenorm;
    DoDeembed = other.DoDeembed;
    UseZpiOnly = other.UseZpiOnly;
    // Each list is copied before the old one is freed, and the two setups share no memory
    // afterwards.
    Replace(PortImpeds, CopyOf(other.PortImpeds));
    Replace(DefaultImpeds, CopyOf(other.DefaultImpeds));
    Replace(Impeds, CopyOf(other.Impeds));
    Replace(DefaultDists, CopyOf(other.DefaultDists));
    Replace(Dists, CopyOf(other.Dists));
    LosslessDeembed = other.LosslessDeembed;
    Modes = other.Modes;
    DoPortRenorm = other.DoPortRenorm;
    PortCharImpeds = other.PortCharImpeds;
    ImpedMultiplier = other.ImpedMultiplier;
    ClearPairs();
    for (const CKreltDifferentialPair* p : other.DiffPairs)
        DiffPairs.push_back(new CKreltDifferentialPair(*p));
    ExtrapToDC = other.ExtrapToDC;
    DoDCSnapping = other.DoDCSnapping;
    DCSnapTolerance = other.DCSnapTolerance;
    // A copy marks the same entries explicit as its original (the flags are not stored).
    m_ExplicitEntries = other.m_ExplicitEntries;
    // The merged list held so far belongs to the former values. It is dropped, not copied, and
    // built again on demand.
    DiscardCombined();
    return *this;
}

// Compares flags, counts and default lists, with floating-point values compared exactly. The
// overrides Impeds and Dists and the explicit flags take no part, so two setups that differ only
// there are equal.
bool CNetworkPostprocSetup::IsEqual(const CNetworkPostprocSetup& o) const
{
    if (mNumPorts != o.mNumPorts || mMatrixSize != o.mMatrixSize || IsModal != o.IsModal || DoRenorm != o.DoRenorm ||
        DoDeembed != o.DoDeembed || LosslessDeembed != o.LosslessDeembed || UseZpiOnly != o.UseZpiOnly ||
        ExtrapToDC != o.ExtrapToDC || DoDCSnapping != o.DoDCSnapping || DCSnapTolerance != o.DCSnapTolerance ||
        ImpedMultiplier != o.ImpedMultiplier)
        return false;
    if (!SameValues(PortImpeds, o.PortImpeds, mMatrixSize) || !SameValues(DefaultImpeds, o.DefaultImpeds, mMatrixSize) ||
        !SameValues(DefaultDists, o.DefaultDists, mNumPorts))
        return false;
    if (!SamePrefix(Modes, o.Modes, mNumPorts) || !SamePrefix(DoPortRenorm, o.DoPortRenorm, mNumPorts) ||
        !SamePrefix(PortCharImpeds, o.PortCharImpeds, mMatrixSize))
        return false;
    if (DiffPairs.size() != o.DiffPairs.size())
        return false;
    // Pairs are compared by position, so the same pairs in another order make the setups unequal.
    for (size_t i = 0; i < DiffPairs.size(); ++i)
        if (!DiffPairs[i]->IsEqual(*o.DiffPairs[i]))
            return false;
    return true;
}

// Tells whether a lookup has anything to do. A modal setup on Zpi alone, with multiplier 1 and no
// renormalisation, de-embedding or DC extrapolation, is inactive; a multiplier of 2 is enough to
// make it active. Without matrix entries there is nothing to work on, whatever the flags say.
bool CNetworkPostprocSetup::IsActive() const
{
    if (mMatrixSize == 0)
        return false;
    return DoRenorm || Impeds != nullptr || DoDeembed || Dists != nullptr || !IsModal || !UseZpiOnly || ExtrapToDC ||
           ImpedMultiplier != 1.0;
}

// Merges overrides and defaults once and keeps the result. An override of exactly 0 + 0j counts as
// unset: defaults {50, 50, 75} with overrides {0, 100, 0} give {50, 100, 75}. Without overrides
// the default list itself is returned, possibly null. The setup keeps ownership in each case.
const ComplexVector* CNetworkPostprocSetup::GetRenormImpedances()
{
    if (m_Combined != nullptr)
        return m_Combined;
    if (Impeds == nullptr)
        return DefaultImpeds;
    m_Combined = new ComplexVector(*Impeds);
    for (int i = 0; i < m_Combined->Size(); ++i) {
        AComplex& v = (*m_Combined)[i];
        if (v.re == 0.0 && v.im == 0.0 && DefaultImpeds != nullptr && i < DefaultImpeds->Size())
            v = (*DefaultImpeds)[i];
    }
    return m_Combined;
}

// Modes may be shorter than mNumPorts after a Read, so a port outside the list counts as having no
// modes.
int CNetworkPostprocSetup::GetModes(int port) const
{
    return port >= 0 && static_cast<size_t>(port) < Modes.size() ? Modes[static_cast<size_t>(port)] : 0;
}

// Entries without a stored kind use kZpi, the same kind the constructor assigns.
int CNetworkPostprocSetup::GetCharImpedanceKind(int entry) const
{
    return entry >= 0 && static_cast<size_t>(entry) < PortCharImpeds.size() ? PortCharImpeds[static_cast<size_t>(entry)]
                                                                            : kZpi;
}

bool CNetworkPostprocSetup::IsPortRenormFixed(int port) const
{
    return port >= 0 && static_cast<size_t>(port) < DoPortRenorm.size() && DoPortRenorm[static_cast<size_t>(port)];
}

void CNetworkPostprocSetup::ApplyPortImpedances(CNetworkModalData* point)
{
    if (!IsModal || point == nullptr)
        return;
    const int n = point->GetMatrixSize();
    int j = 0;
    // j counts matrix entries across all ports while k counts the modes of one. With modes {2, 1},
    // port 0 covers j = 0 and 1, and port 1 covers j = 2.
    for (int i = 0; i < mNumPorts; ++i) {
        for (int k = 0; k < GetModes(i); ++k, ++j) {
            // The point and the setup may differ in size; the smaller one ends the walk, since
            // entries are numbered without gaps.
            if (j >= n || j >= mMatrixSize)
                return;
            int kind = GetCharImpedanceKind(j);
            // A kind outside the three known ones is reported and then treated as Zpi, so the walk
            // continues.
            if (kind != kZpi && kind != kZpv && kind != kZvi) {
                NETWORK_CHECK(false, "0");
                kind = kZpi;
            }
            // Only field-solver points have characteristic impedances; other points stop here.
            const ComplexVector* source = point->GetCharImpedance(kind);
            if (source == nullptr || j >= source->Size())
                return;
            AComplex value = (*source)[j];
            // Real and imaginary part are scaled alike: 50 + 2j with multiplier 2 gives 100 + 4j.
            // The scaled value goes into the point and, where the conditions below hold, into the
            // lists.
            if (ImpedMultiplier != 1.0)
                value = AComplex(value.re * ImpedMultiplier, value.im * ImpedMultiplier);
            point->SetPortImpedanceValue(j, value);
            // An override that SetLocal did not mark as explicit follows the point's own
            // impedance, while a marked one keeps the caller's value. Where no flag is held for j,
            // the override is left alone as well.
            if (Impeds != nullptr && static_cast<size_t>(j) < m_ExplicitEntries.size() &&
                !m_ExplicitEntries[static_cast<size_t>(j)]) {
                if (j < Impeds->Size())
                    (*Impeds)[j] = value;
            } else if (DefaultImpeds != nullptr && !IsPortRenormFixed(i) && j < DefaultImpeds->Size()) {
                (*DefaultImpeds)[j] = value;
            }
        }
    }
}

void CNetworkPostprocSetup::ClearLocal()
{
    delete Dists;
    Dists = nullptr;
    // The merged list is built only from Impeds, so it has to go only when Impeds goes. The
    // explicit flags describe Impeds and are cleared with it.
    if (Impeds != nullptr) {
        delete Impeds;
        Impeds = nullptr;
        m_ExplicitEntries.clear();
        DiscardCombined();
    }
}

// Replaces all overrides; an empty list leaves that kind without any. With three entries, defaults
// {50, 50, 50} and the pair (1, 75), Impeds becomes {50, 75, 50} and the flags {false, true,
// false}. If an index occurs twice, the later value stands.
void CNetworkPostprocSetup::SetLocal(const std::vector<std::pair<int, AComplex>>& renormImpeds,
                                     const std::vector<std::pair<int, double>>& deembedDists)
{
    ClearLocal();
    if (!renormImpeds.empty()) {
        Impeds = DefaultImpeds != nullptr && DefaultImpeds->Size() > 0 ? new ComplexVector(*DefaultImpeds)
                                                                        : new ComplexVector(mMatrixSize);
        // Sized to mMatrixSize and not to Impeds, because the index check below uses mMatrixSize
        // and the flag is set even when Impeds is shorter.
        m_ExplicitEntries.assign(static_cast<size_t>(mMatrixSize), false);
        for (const auto& [index, value] : renormImpeds) {
            // An index out of range is reported and skipped, and the other pairs still apply.
            if (!NETWORK_CHECK(0 <= index, "0 <= renormImpeds[i].first") ||
                !NETWORK_CHECK(index < mMatrixSize, "renormImpeds[i].first < mMatrixSize"))
                continue;
            if (index < Impeds->Size())
                (*Impeds)[index] = value;
            m_ExplicitEntries[static_cast<size_t>(index)] = true;
        }
    }
    if (!deembedDists.empty()) {
        // Distances are indexed by port, not by matrix entry, and start from the default distances
        // where there are some.
        Dists = DefaultDists != nullptr && DefaultDists->Size() > 0 ? new RealVector(*DefaultDists)
                                                                    : new RealVector(mNumPorts);
        for (const auto& [port, distance] : deembedDists) {
            if (!NETWORK_CHECK(0 <= port, "0 <= deembedDists[i].first") ||
                !NETWORK_CHECK(port < mNumPorts, "deembedDists[i].first < mNumPorts"))
                continue;
            if (port < Dists->Size())
                (*Dists)[port] = distance;
        }
    }
}

// A list whose length differs from the setup's count is treated like null. With 3 matrix entries,
// a list of 2 impedances only removes the held defaults and turns DoRenorm off with them. The held
// lists are deleted before the arguments are copied, so the arguments must not be those lists.
void CNetworkPostprocSetup::SetDefaults(bool isModal, const ComplexVector* defaultImpeds, const RealVector* defaultDists)
{
    IsModal = isModal;
    // DoRenorm is switched off only together with a held list. Where there was none, the flag
    // keeps its value unless a new list turns it on.
    if (DefaultImpeds != nullptr) {
        delete DefaultImpeds;
        DefaultImpeds = nullptr;
        DoRenorm = false;
    }
    DiscardCombined();
    if (DefaultDists != nullptr) {
        delete DefaultDists;
        DefaultDists = nullptr;
        DoDeembed = false;
    }
    if (defaultImpeds != nullptr && defaultImpeds->Size() == mMatrixSize) {
        DefaultImpeds = new ComplexVector(*defaultImpeds);
        DoRenorm = true;
    }
    if (defaultDists != nullptr && defaultDists->Size() == mNumPorts) {
        DefaultDists = new RealVector(*defaultDists);
        DoDeembed = true;
    }
    // The overrides were started from the former defaults, so they do not outlive them.
    ClearLocal();
}

// Gives both terminals of each pair their own impedance from PortImpeds again, in the overrides if
// there are any and otherwise in the defaults. Then the pairs are deleted.
void CNetworkPostprocSetup::RemoveDifferentialPairs()
{
    ComplexVector* target = Impeds != nullptr ? Impeds : DefaultImpeds;
    for (CKreltDifferentialPair* p : DiffPairs) {
        // Without the entries' own impedances (or for indexes outside them) the target stays.
        for (int index : {p->PosTerminalIndex, p->NegTerminalIndex})
            if (target != nullptr && PortImpeds != nullptr && index >= 0 && index < target->Size() &&
                index < PortImpeds->Size())
                (*target)[index] = (*PortImpeds)[index];
        delete p;
    }
    DiffPairs.clear();
}

// The result tells only whether the pairs could be written. The counts are written along with the
// lists because Read takes the list lengths from them.
bool CNetworkPostprocSetup::Write(io::CBlock& block)
{
    netio::WriteValue(block, L"NumPorts", mNumPorts);
    netio::WriteValue(block, L"MatrixSize", mMatrixSize);
    netio::WriteValue(block, L"IsModal", IsModal);
    netio::WriteValue(block, L"DoRenorm", DoRenorm);
    netio::WriteValue(block, L"DoDeembed", DoDeembed);
    netio::WriteValue(block, L"UseZpiOnly", UseZpiOnly);
    netio::WriteValue(block, L"LosslessDeembed", LosslessDeembed);
    netio::WriteValue(block, L"ImpedMultiplier", ImpedMultiplier);
    // Lists shorter than the counts are written to the counts (missing values as defaults).
    std::vector<int> modes;
    std::vector<bool> portRenorm;
    for (int i = 0; i < mNumPorts; ++i) {
        modes.push_back(GetModes(i));
        portRenorm.push_back(IsPortRenormFixed(i));
    }
    netio::WriteUnnamed(block, L"Modes", modes);
    WriteComplexList(block, L"PortImpeds", PortImpeds, mMatrixSize);
    WriteComplexList(block, L"DefaultImpeds", DefaultImpeds, mMatrixSize);
    WriteComplexList(block, L"Impeds", Impeds, mMatrixSize);
    WriteRealList(block, L"DefaultDists", DefaultDists, mNumPorts);
    WriteRealList(block, L"Dists", Dists, mNumPorts);
    netio::WriteUnnamed(block, L"DoPortRenorm", portRenorm);
    std::vector<AString> kinds;
    for (int j = 0; j < mMatrixSize; ++j)
        kinds.push_back(AString(CharImpedanceWord(GetCharImpedanceKind(j))));
    netio::WriteUnnamed(block, L"PortCharImpeds", kinds);
    bool ok = true;
    if (!DiffPairs.empty()) {
        io::CBlockPtr pairs{AString(L"DiffPairs")};
        for (CKreltDifferentialPair* p : DiffPairs) {
            io::CBlockPtr one{AString(L"Pair")};
            // After the first failure the remaining pairs are no longer filled in, but their
            // blocks are still added.
            if (ok && !p->Write(*one))
                ok = false;
            *pairs << one;
        }
        block << pairs;
    }
    // The three DC values are written only when extrapolation is on. Read resets them before
    // looking for them, so a block without them reads as off.
    if (ExtrapToDC) {
        netio::WriteValue(block, L"ExtrapToDC", ExtrapToDC);
        netio::WriteValue(block, L"DoDCSnapping", DoDCSnapping);
        netio::WriteValue(block, L"DCSnapTolerance", DCSnapTolerance);
    }
    return ok;
}

int CNetworkPostprocSetup::Read(const io::CBlock& block)
{
    // The counts go into locals first, so values out of range are rejected before any member has
    // changed. Counts absent from the block keep the values already held.
    int numPorts = mNumPorts;
    int matrixSize = mMatrixSize;
    netio::ReadValue(block, L"NumPorts", numPorts);
    netio::ReadValue(block, L"MatrixSize", matrixSize);
    if (numPorts < 0 || numPorts > kMaxCount || matrixSize < 0 || matrixSize > kMaxCount)
        return -1;
    mNumPorts = numPorts;
    mMatrixSize = matrixSize;
    netio::ReadValue(block, L"IsModal", IsModal);
    netio::ReadValue(block, L"DoRenorm", DoRenorm);
    netio::ReadValue(block, L"DoDeembed", DoDeembed);
    netio::ReadValue(block, L"UseZpiOnly", UseZpiOnly);
    netio::ReadValue(block, L"LosslessDeembed", LosslessDeembed);
    netio::ReadValue(block, L"ImpedMultiplier", ImpedMultiplier);
    // Emptied so that only the block's values remain. These three lists are required: if one is
    // missing the result is -1, with the setup already partly changed.
    Modes.clear();
    DoPortRenorm.clear();
    PortCharImpeds.clear();
    if (!netio::AppendUnnamed(block, L"Modes", Modes))
        return -1;
    // The impedance lists are optional. One that is absent from the block leaves the held list in
    // place, because Replace runs only for a vector that was read.
    for (auto [name, target] : {std::pair{L"PortImpeds", &PortImpeds}, std::pair{L"DefaultImpeds", &DefaultImpeds},
                                std::pair{L"Impeds", &Impeds}})
        if (ComplexVector* v = ReadComplexList(block, name, mMatrixSize))
            Replace(*target, v);
    // Must follow the loop above, which may have replaced either list that the merged one was
    // built from.
    DiscardCombined();
    for (auto [name, target] : {std::pair{L"DefaultDists", &DefaultDists}, std::pair{L"Dists", &Dists}})
        if (RealVector* v = ReadRealList(block, name, mNumPorts))
            Replace(*target, v);
    if (!netio::AppendUnnamed(block, L"DoPortRenorm", DoPortRenorm))
        return -1;
    std::vector<AString> kinds;
    if (!netio::AppendUnnamed(block, L"PortCharImpeds", kinds))
        return -1;
    for (const AString& k : kinds) {
        if (k == AString(L"Zpi"))
            PortCharImpeds.push_back(kZpi);
        else if (k == AString(L"Zpv"))
            PortCharImpeds.push_back(kZpv);
        else if (k == AString(L"Zvi"))
            PortCharImpeds.push_back(kZvi);
    }
    io::CBlockPtr pairs = block.FindBlock(AString(L"DiffPairs"));
    if (pairs) {
        for (auto it = pairs->begin(); it != pairs->end(); ++it) {
            // Items of the block that are not blocks themselves give null from the cast and are
            // passed over.
            const io::CBlock* item = dynamic_cast<const io::CBlock*>(io::CBlock::Item(it));
            if (item == nullptr)
                continue;
            auto* pair = new CKreltDifferentialPair();
            const int r = pair->Read(*item);
            // The pair is not yet in DiffPairs at this point, so it has to be deleted here; pairs
            // read before it stay in the list.
            if (r != 0 && r != 1) {
                delete pair;
                return r;
            }
            DiffPairs.push_back(pair);
        }
    }
    // Reset first, because Write leaves these values out when extrapolation is off and the held
    // ones would otherwise survive.
    ExtrapToDC = false;
    DoDCSnapping = false;
    DCSnapTolerance = 0.0;
    netio::ReadValue(block, L"ExtrapToDC", ExtrapToDC);
    netio::ReadValue(block, L"DoDCSnapping", DoDCSnapping);
    netio::ReadValue(block, L"DCSnapTolerance", DCSnapTolerance);
    return block.Error(false) ? -1 : 0;
}
