/*
 * Models a solution's matrices and vectors piecewise over frequency, with one rational fit for
 * each part of the band. A sample enters through AddSamplePoint, which builds missing fits, finds
 * the range and calls AddToRange; a full range is first halved by SplitRange, which sends the old
 * fit's values back through AddToRange. Evaluate finds the range in the same way and writes the
 * fit's values into the caller's point. Lower ends, upper ends, last samples and fits are parallel
 * lists, so one index serves all four. Read, Write and Assign carry settings, ranges and frequency
 * order but no fits, so samples must be added again before Evaluate can succeed.
 */
#include "network/KreltInterpolator.h"

#include <algorithm>
#include <cmath>

#include "network/KreltModalData.h"
#include "network/KreltTerminalData.h"
#include "network/NetworkAssert.h"

namespace {

// Frequencies within this relative distance are one frequency.
constexpr double kSameFrequency = 1e-6;
// Capacity of a range fit: its 20 samples and the one that makes it split.
constexpr int kFitCapacity = CKreltInterpolator::kRangeSamples + 1;
// Passes of the coarse-to-fine ordering: the finest step is the band over 2^16. Finer
// frequencies are appended in ascending order after the passes.
constexpr int kOrderPasses = 16;

// The difference is taken relative to b, and the callers pass the range border there. At b = 1e10
// the limit is 1e4, so 1.0000005e10 is the same frequency and 1.00001e10 is another one.
bool SameFrequency(double a, double b)
{
    return std::fabs((a - b) / b) < kSameFrequency;
}

// The data a field-solver point offers to the basis, by data kind: a modal point all seven,
// a terminal point S and its T and P matrices.
struct BasisKinds {
    CKreltModalData* modal = nullptr;
    CKreltTerminalData* terminal = nullptr;
    ComplexMatrix* matrices[InterpKindCount] = {};
    const ComplexVector* vectors[InterpKindCount] = {};

    // Needs a KindsOf call that returned true: only then is one of the two pointers set, and the
    // terminal branch uses its pointer unchecked.
    void SetT(ComplexMatrix* T) const
    {
        if (modal != nullptr)
            modal->SetTerminalTMatrix(T, true);
        else
            terminal->SetTMatrix(T, true);
    }
    void SetP(ComplexMatrix* P) const
    {
        if (modal != nullptr)
            modal->SetTerminalPMatrix(P, true);
        else
            terminal->SetPMatrix(P, true);
    }
};

// Field-solver modal and terminal points only; other points offer nothing (false). Members
// of another size than n (n×n matrices, vectors of n) are no data of the basis.
bool KindsOf(CNetworkData* point, int n, BasisKinds& kinds)
{
    // A member that is absent or of another size becomes null here. AddKinds passes over null
    // entries without reporting a failure, so a 2×2 T in a basis of size 3 is simply not sampled.
    auto square = [n](ComplexMatrix* m) { return m != nullptr && m->Rows() == n && m->Cols() == n ? m : nullptr; };
    auto sized = [n](const ComplexVector* v) { return v != nullptr && v->Size() == n ? v : nullptr; };
    auto* modal = dynamic_cast<CKreltModalData*>(point);
    if (modal == nullptr) {
        auto* terminal = dynamic_cast<CKreltTerminalData*>(point);
        if (terminal == nullptr)
            return false;
        // The vector entries stay null for a terminal point, which is how AddKinds comes to skip
        // the four vector kinds.
        kinds.terminal = terminal;
        kinds.matrices[InterpKindS] = square(terminal->GetSMatrix(false));
        kinds.matrices[InterpKindT] = square(terminal->GetTMatrix());
        kinds.matrices[InterpKindP] = square(terminal->GetPMatrix());
        return true;
    }
    kinds.modal = modal;
    kinds.matrices[InterpKindS] = square(modal->GetSMatrix(false));
    kinds.matrices[InterpKindT] = square(modal->GetTerminalTMatrix());
    kinds.matrices[InterpKindP] = square(modal->GetTerminalPMatrix());
    kinds.vectors[InterpKindZpi] = sized(modal->GetCharImpedance(CKreltModalData::kZpi));
    kinds.vectors[InterpKindZpv] = sized(modal->GetCharImpedance(CKreltModalData::kZpv));
    kinds.vectors[InterpKindZvi] = sized(modal->GetCharImpedance(CKreltModalData::kZvi));
    kinds.vectors[InterpKindGamma] = sized(modal->GetGamma());
    return true;
}

// The working copy a range split evaluates the old fit into: a point of the sample's own
// class carrying its data kinds (the owner's size included).
std::unique_ptr<CNetworkData> WorkingCopy(const CNetworkData* point)
{
    // Copying through the concrete class keeps the whole object, which a copy through the base
    // class would not. Any other class gives null, and SplitRange then stops before it has changed
    // a list.
    if (const auto* terminal = dynamic_cast<const CKreltTerminalData*>(point))
        return std::make_unique<CKreltTerminalData>(*terminal);
    if (const auto* modal = dynamic_cast<const CKreltModalData*>(point))
        return std::make_unique<CKreltModalData>(*modal);
    return nullptr;
}

// Flag bit of a data kind (kinds 0 to 6).
int FlagOf(int kind)
{
    // Kind 4 gives 0x10, so the numbering of the kinds and the bits of SampleFlags have to stay in
    // step.
    return 1 << kind;
}

// The flags of the kinds a fit holds samples of.
int FlagsHeld(const AdaptiveInterp& fit)
{
    // SplitRange uses this as its selection: the working copy may carry kinds from the new point
    // that the old fit never sampled, and those must not enter the halves. With samples of kinds 0
    // and 4 the result is 1 + 16 = 17.
    int flags = 0;
    for (int kind = InterpKindS; kind <= InterpKindP; ++kind)
        if (fit.SampleCount(kind) > 0)
            flags |= FlagOf(kind);
    return flags;
}

}  // namespace

CKreltInterpolator::CKreltInterpolator(int matrixSize) : m_MatrixSize(matrixSize)
{
    NETWORK_CHECK(matrixSize > 0, "matSize > 0");
}

CKreltInterpolator::CKreltInterpolator(const CKreltInterpolator& other) : m_MatrixSize(other.m_MatrixSize)
{
    Assign(other);
}

CKreltInterpolator::~CKreltInterpolator() = default;

// The range lists and the sequence are taken over only when the source counts at least one range.
// Otherwise they stay empty, and the first sample creates a single range over the band.
void CKreltInterpolator::Assign(const CKreltInterpolator& other)
{
    if (&other == this)
        return;
    m_MatrixSize = other.m_MatrixSize;
    m_ErrorTolerance = other.m_ErrorTolerance;
    m_MaxBasisSize = other.m_MaxBasisSize;
    m_BasisSize = other.m_BasisSize;
    m_LowSampleFreq = other.m_LowSampleFreq;
    m_HighSampleFreq = other.m_HighSampleFreq;
    m_NumSamples = other.m_NumSamples;
    m_NumRanges = other.m_NumRanges;
    m_RangeLow.clear();
    m_RangeHigh.clear();
    m_RangeLast.clear();
    m_FreqSequence.clear();
    if (other.m_NumRanges > 0) {
        m_RangeLow = other.m_RangeLow;
        m_RangeHigh = other.m_RangeHigh;
        m_RangeLast = other.m_RangeLast;
        m_FreqSequence = other.m_FreqSequence;
    }
    // The fits are rebuilt from the samples added next.
    m_Fits.clear();
    // One null entry per range keeps the fit list parallel to the others; the cleared flag makes
    // the next AddSamplePoint fill the entries.
    m_Fits.resize(m_RangeLow.size());
    m_FitsReady = false;
}

int CKreltInterpolator::UsableRanges() const
{
    // The shortest list and the count limit the result, so an index below it is valid in all four
    // lists. A count of 3 with lists of 2 gives 2, and a negative count gives 0.
    const size_t lists = std::min({m_RangeLow.size(), m_RangeHigh.size(), m_RangeLast.size(), m_Fits.size()});
    return static_cast<int>(std::min(lists, static_cast<size_t>(std::max(m_NumRanges, 0))));
}

// Accepts any index, including the −1 that FindRange returns without ranges, and gives null for
// it.
AdaptiveInterp* CKreltInterpolator::GetRangeFit(int i) const
{
    return i >= 0 && i < static_cast<int>(m_Fits.size()) ? m_Fits[static_cast<size_t>(i)].get() : nullptr;
}

std::unique_ptr<AdaptiveInterp> CKreltInterpolator::NewFit(double low, double high) const
{
    return std::make_unique<AdaptiveInterp>(low, high, m_MatrixSize, m_ErrorTolerance, kFitCapacity);
}

// ---- block form ---------------------------------------------------------------

bool CKreltInterpolator::Write(io::CBlock& block)
{
    netio::WriteValue(block, L"ErrorTolerance", m_ErrorTolerance);
    netio::WriteValue(block, L"MaxBasisSize", m_MaxBasisSize);
    netio::WriteValue(block, L"BasisSize", m_BasisSize);
    netio::WriteValue(block, L"LowSampleFreq", m_LowSampleFreq);
    netio::WriteValue(block, L"HighSampleFreq", m_HighSampleFreq);
    netio::WriteValue(block, L"NumSamples", m_NumSamples);
    if (!m_FreqSequence.empty())
        netio::WriteValue(block, L"LastBasisFreq", m_FreqSequence.back());
    if (m_NumRanges > 0) {
        netio::WriteValue(block, L"NumRanges", m_NumRanges);
        std::vector<double> ranges;
        const int n = UsableRanges();
        // The order low, high, last is the one Read relies on when it takes the numbers apart
        // again.
        for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
            ranges.push_back(m_RangeLow[i]);
            ranges.push_back(m_RangeHigh[i]);
            ranges.push_back(m_RangeLast[i]);
        }
        netio::WriteUnnamed(block, L"Ranges", ranges);
        // A sequence made by OrderSampleFrequencies can be longer than the basis. Of 30 entries
        // with BasisSize 12, the first 12 are written.
        const size_t count = std::min(m_FreqSequence.size(), static_cast<size_t>(std::max(m_BasisSize, 0)));
        netio::WriteUnnamed(block, L"FreqSequence",
                            std::vector<double>(m_FreqSequence.begin(), m_FreqSequence.begin() + static_cast<long>(count)));
    }
    return true;
}

io::ReadError CKreltInterpolator::Read(const io::CBlock& block)
{
    netio::ReadValue(block, L"ErrorTolerance", m_ErrorTolerance);
    netio::ReadValue(block, L"MaxBasisSize", m_MaxBasisSize);
    netio::ReadValue(block, L"BasisSize", m_BasisSize);
    netio::ReadValue(block, L"LowSampleFreq", m_LowSampleFreq);
    netio::ReadValue(block, L"HighSampleFreq", m_HighSampleFreq);
    netio::ReadValue(block, L"NumSamples", m_NumSamples);
    // Emptied before the arguments are checked, so a refused block leaves no range behind:
    // UsableRanges then gives 0 and FindRange −1.
    m_RangeLow.clear();
    m_RangeHigh.clear();
    m_RangeLast.clear();
    m_FreqSequence.clear();
    m_Fits.clear();
    m_FitsReady = false;
    if (const io::CBlock_func* ranges = block.FindFunc(AString(L"Ranges"))) {
        // Every argument is one number of a triple: anything else would shift the triples.
        std::vector<double> values;
        for (io::CBlock_func::const_iterator it = ranges->begin(); !it.AtEnd();) {
            double v = 0.0;
            if (!io::QueryUnamedValues(it, v))
                return io::kReadBadData;
            values.push_back(v);
        }
        if (values.size() % 3 != 0)
            return io::kReadBadData;
        const size_t triples = values.size() / 3;
        // Six numbers are two triples, so the count has to be 2. Both are compared before any
        // triple is stored.
        int numRanges = 1;
        netio::ReadValue(block, L"NumRanges", numRanges);
        if (numRanges < 0 || static_cast<size_t>(numRanges) != triples)
            return io::kReadBadData;
        for (size_t k = 0; k < triples; ++k) {
            m_RangeLow.push_back(values[3 * k]);
            m_RangeHigh.push_back(values[3 * k + 1]);
            m_RangeLast.push_back(values[3 * k + 2]);
        }
        m_NumRanges = numRanges;
    } else {
        // One range over the band; NumRanges stays as it is until the first sample.
        m_RangeLow.push_back(m_LowSampleFreq);
        m_RangeHigh.push_back(m_HighSampleFreq);
        m_RangeLast.push_back(0.0);
    }
    // The entries are null until AddSamplePoint builds the fits, so Evaluate returns false up to
    // then.
    m_Fits.resize(m_RangeLow.size());
    netio::AppendUnnamed(block, L"FreqSequence", m_FreqSequence);
    return io::kReadOK;
}

// ---- evaluation ------------------------------------------------------------------

int CKreltInterpolator::FindRange(double f) const
{
    // Relies on the ranges being in ascending order: the first upper end that reaches f decides.
    // With ranges 1–2 and 2–3, f = 2 gives 0 because a border belongs to the lower range, 2.5
    // gives 1, 0.5 gives 0 and 5 gives 1.
    const int n = UsableRanges();
    for (int i = 0; i < n; ++i) {
        const double upper = m_RangeHigh[static_cast<size_t>(i)];
        if (f < upper || SameFrequency(f, upper))
            return i;
    }
    return n - 1;
}

bool CKreltInterpolator::Evaluate(CNetworkData* point)
{
    if (!NETWORK_CHECK(point != nullptr, "data != 0"))
        return false;
    const int i = FindRange(point->GetFrequency());
    AdaptiveInterp* fit = GetRangeFit(i);
    if (fit == nullptr)
        return false;
    return EvaluateFit(*fit, point);
}

// The fit is a parameter because SplitRange also evaluates a fit that is no longer in the list.
// Kinds without samples are passed over, and the point keeps what it had for them.
bool CKreltInterpolator::EvaluateFit(AdaptiveInterp& fit, CNetworkData* point)
{
    if (!NETWORK_CHECK(point != nullptr, "data != 0"))
        return false;
    BasisKinds kinds;
    if (!KindsOf(point, m_MatrixSize, kinds))
        return false;
    // The point must take matrices of the basis' size.
    if (point->GetMatrixSize() != m_MatrixSize)
        return false;
    const double f = point->GetFrequency();
    // A missing S result is passed over, whereas a missing result of a later kind ends the
    // evaluation with false. The point receives a new matrix, not the one the fit returned.
    if (fit.SampleCount(InterpKindS) > 0)
        if (ComplexMatrix* S = fit.Evaluate(InterpKindS, f).matrix)
            point->SetSMatrix(new ComplexMatrix(*S), false);
    if (fit.SampleCount(InterpKindP) > 0) {
        // Never below the band: P keeps its value at the lower end there.
        ComplexMatrix* P = fit.Evaluate(InterpKindP, std::max(f, m_LowSampleFreq)).matrix;
        if (P == nullptr)
            return false;
        kinds.SetP(P);
    }
    if (fit.SampleCount(InterpKindT) > 0) {
        ComplexMatrix* T = fit.Evaluate(InterpKindT, f).matrix;
        if (T == nullptr)
            return false;
        kinds.SetT(T);
    }
    // The vectors are modal data only: a terminal point offers none and the fit holds none.
    CKreltModalData* modal = kinds.modal;
    for (int kind : {InterpKindZpi, InterpKindZpv, InterpKindZvi, InterpKindGamma}) {
        if (modal == nullptr || fit.SampleCount(kind) == 0)
            continue;
        ComplexVector* v = fit.Evaluate(kind, f).vector;
        if (v == nullptr)
            return false;
        switch (kind) {
        case InterpKindZpi: modal->SetZpi(v, true); break;
        case InterpKindZpv: modal->SetZpv(v, true); break;
        case InterpKindZvi: modal->SetZvi(v, true); break;
        default: modal->SetGamma(v, true); break;
        }
    }
    return true;
}

// ---- samples -----------------------------------------------------------------------

bool CKreltInterpolator::AddSamplePoint(CNetworkData* point, int flags, bool countInBasis)
{
    if (!NETWORK_CHECK(point != nullptr, "data != 0"))
        return false;
    // First sample of a basis without counted ranges. Read may already have left one range in the
    // lists, so the band is entered only when they are empty; the resizing keeps the lists at one
    // entry each, matching the single fit.
    if (m_NumRanges <= 0) {
        m_NumRanges = 1;
        if (m_RangeLow.empty()) {
            m_RangeLow.push_back(m_LowSampleFreq);
            m_RangeHigh.push_back(m_HighSampleFreq);
            m_RangeLast.push_back(point->GetFrequency());
        }
        m_RangeLow.resize(1);
        m_RangeHigh.resize(1);
        m_RangeLast.resize(1);
        m_Fits.clear();
        m_Fits.push_back(NewFit(m_RangeLow[0], m_RangeHigh[0]));
        m_FitsReady = true;
    }
    // After Read or Assign the fits of all ranges are built at once, not just the one needed now,
    // because a sample on a border also goes to the neighbouring range.
    if (!m_FitsReady) {
        for (size_t i = 0; i < m_Fits.size(); ++i)
            if (!m_Fits[i] && i < m_RangeLow.size() && i < m_RangeHigh.size())
                m_Fits[i] = NewFit(m_RangeLow[i], m_RangeHigh[i]);
        m_FitsReady = true;
    }
    const int i = FindRange(point->GetFrequency());
    if (!NETWORK_CHECK(GetRangeFit(i) != nullptr, "interp != 0"))
        return false;
    return AddToRange(i, point, flags, true, countInBasis);
}

// Adds one sample to range i, splitting it first when it is full. SplitRange calls this again for
// the old samples with both switches off: they are already counted, and it deals with the border
// itself.
bool CKreltInterpolator::AddToRange(int i, CNetworkData* point, int flags, bool alsoNext, bool countInBasis)
{
    // The class is checked before counting, so a point of an unsuitable class does not use up a
    // place in the basis.
    BasisKinds kinds;
    if (!KindsOf(point, m_MatrixSize, kinds))
        return false;
    if (countInBasis) {
        // With the default limit of 50, the 51st counted sample is refused before the sequence or
        // a fit is touched.
        if (m_BasisSize >= m_MaxBasisSize)
            return false;
        ++m_BasisSize;
    }
    const double f = point->GetFrequency();
    // Grows the sequence only while it is shorter than the basis. With 4 entries and a BasisSize
    // just raised to 5, f becomes the fifth; a sequence that was read or ordered beforehand and is
    // long enough keeps its order.
    if (static_cast<long>(m_FreqSequence.size()) < m_BasisSize)
        m_FreqSequence.push_back(f);

    size_t r = static_cast<size_t>(i);
    if (m_Fits[r]->NumSampleFrequencies() >= kRangeSamples) {
        // Taken before the split, because SplitRange moves this range's upper end to the middle.
        const double mid = (m_RangeLow[r] + m_RangeHigh[r]) / 2.0;
        if (!SplitRange(i, point))
            return false;
        // Selects the half for the new sample: for a range 1–3, f = 2 stays in the lower half and
        // 2.5 goes to the upper. The limit is not tested again, so a half that received all 20 old
        // samples now gets its 21st, which the fit capacity allows for.
        if (!(f < mid || SameFrequency(f, mid)))
            ++r;
    } else if (alsoNext && i + 1 < UsableRanges() && SameFrequency(f, m_RangeLow[r + 1])) {
        // A sample at the next range's lower end belongs to both ranges.
        AddToRange(i + 1, point, flags, false, false);
    }
    const bool added = AddKinds(*m_Fits[r], point, flags);
    m_RangeLast[r] = f;
    return added;
}

bool CKreltInterpolator::AddKinds(AdaptiveInterp& fit, CNetworkData* point, int flags)
{
    BasisKinds kinds;
    if (!KindsOf(point, m_MatrixSize, kinds))
        return false;
    const double f = point->GetFrequency();
    bool ok = true;
    // The loop ends at the last kind, so the higher bits of kSampleAll have no effect. In both
    // calls ok stands last in the condition, so a kind is still added after an earlier one has
    // failed.
    for (int kind = InterpKindS; kind <= InterpKindP; ++kind) {
        if ((flags & FlagOf(kind)) == 0)
            continue;
        if (kinds.matrices[kind] != nullptr)
            ok = fit.AddMatrixSample(kind, f, kinds.matrices[kind]) == RationalFitDone && ok;
        else if (kinds.vectors[kind] != nullptr)
            ok = fit.AddSample(kind, f, kinds.vectors[kind]) == RationalFitDone && ok;
    }
    return ok;
}

// Searches backwards for the latest entry, both ends included. For the sequence 1, 3, 2, 1.5 with
// BasisSize 3 and the range 1 to 2 the result is 2, as 1.5 lies beyond the counted entries.
double CKreltInterpolator::LastSampleIn(double low, double high) const
{
    const size_t count = std::min(m_FreqSequence.size(), static_cast<size_t>(std::max(m_BasisSize, 0)));
    for (size_t k = count; k-- > 0;)
        if (m_FreqSequence[k] >= low && m_FreqSequence[k] <= high)
            return m_FreqSequence[k];
    return 0.0;
}

bool CKreltInterpolator::SplitRange(int i, const CNetworkData* point)
{
    const size_t r = static_cast<size_t>(i);
    const double low = m_RangeLow[r];
    const double high = m_RangeHigh[r];
    const double mid = (low + high) / 2.0;
    // Made before the lists change, so a point that cannot be copied leaves the range as it was.
    std::unique_ptr<CNetworkData> copy = WorkingCopy(point);
    if (!copy)
        return false;

    // The old fit is moved out but stays alive to the end of the method, since it supplies the
    // samples for both halves.
    std::unique_ptr<AdaptiveInterp> old = std::move(m_Fits[r]);
    m_Fits[r] = NewFit(low, mid);
    // Each parallel list gets its new entry at i + 1, which keeps the ranges ascending and the
    // indices matched. A range 2–10 becomes 2–6 and 6–10.
    m_Fits.insert(m_Fits.begin() + i + 1, NewFit(mid, high));
    m_RangeLow.insert(m_RangeLow.begin() + i + 1, mid);
    m_RangeHigh[r] = mid;
    m_RangeHigh.insert(m_RangeHigh.begin() + i + 1, high);
    m_RangeLast.insert(m_RangeLast.begin() + i + 1, 0.0);
    m_RangeLast[r] = LastSampleIn(low, mid);
    m_RangeLast[r + 1] = LastSampleIn(mid, high);
    // UsableRanges is limited by this count; without the increment the last range could not be
    // reached.
    ++m_NumRanges;

    // The old fit's samples, evaluated back at their frequencies, go to the new ranges;
    // only the kinds the old fit held are added.
    const int flags = FlagsHeld(*old);
    for (int k = 0; k < old->NumSampleFrequencies(); ++k) {
        const double t = old->GetSampleFrequency(k);
        copy->SetFrequency(t);
        if (!EvaluateFit(*old, copy.get()))
            return false;
        // A sample at the middle goes to both halves, so the two fits share a sample at their
        // common border.
        const bool both = SameFrequency(t, mid);
        if ((both || t < mid) && !AddToRange(i, copy.get(), flags, false, false))
            return false;
        if ((both || t > mid) && !AddToRange(i + 1, copy.get(), flags, false, false))
            return false;
    }
    // The fit works in scaled frequencies, so the last sample is divided by its scale before it is
    // handed over.
    for (size_t k = r; k <= r + 1; ++k)
        m_Fits[k]->SetLastSuggestion(m_RangeLast[k] / m_Fits[k]->FrequencyScale());
    return true;
}

// ---- sample order and ranges ----------------------------------------------------------

bool CKreltInterpolator::OrderSequenceFromPoints(const std::map<double, CNetworkData*>& stored)
{
    if (!m_FreqSequence.empty())
        return false;
    std::vector<double> frequencies;
    frequencies.reserve(stored.size());
    // Only the keys are used, and the map delivers them in ascending order, as the ordering below
    // expects.
    for (const auto& kv : stored)
        frequencies.push_back(kv.first);
    OrderSampleFrequencies(frequencies);
    return true;
}

void CKreltInterpolator::OrderSampleFrequencies(const std::vector<double>& L)
{
    if (!m_FreqSequence.empty())
        return;
    const double low = m_LowSampleFreq;
    const double high = m_HighSampleFreq;

    // On the sweep's grid of (High − Low)/1000 steps the comparisons are absolute, one
    // step wide; otherwise relative.
    double tau = kSameFrequency;
    bool absolute = false;
    // The second entry decides which comparison applies. For a band of 1 to 3 the step is 0.002:
    // 1.01 is step 5 of the grid and selects the absolute test, while 1.0105 falls between steps
    // and keeps the relative one.
    if (L.size() > 2) {
        const double h = (high - low) * 0.001;
        if (h > 0.0 && std::isfinite(h)) {
            const double k = std::trunc((L[1] - low) / h);
            if (std::fabs((L[1] - (low + k * h)) / L[1]) < 1e-6) {
                tau = h;
                absolute = true;
            }
        }
    }
    auto within = [&](double v, double ref, double tol) {
        return absolute ? std::fabs(v - ref) < tol : std::fabs(v - ref) < tol * std::fabs(ref);
    };
    auto inSequence = [&](double v) {
        for (double s : m_FreqSequence)
            if (within(v, s, tau))
                return true;
        return false;
    };

    // The entries by value (list order among equal ones), to find those near a grid point.
    std::vector<size_t> byValue(L.size());
    for (size_t k = 0; k < L.size(); ++k)
        byValue[k] = k;
    std::stable_sort(byValue.begin(), byValue.end(), [&](size_t a, size_t b) { return L[a] < L[b]; });
    std::vector<size_t> near;

    double d = high - low;
    // An empty, reversed or non-finite band skips the passes. With a step of 0 the grid point
    // would never move past the upper end and the inner loop would not finish; the entries are
    // then appended in list order at the end.
    const bool band = d > 0.0 && std::isfinite(d) && std::isfinite(low);
    for (int pass = 0; band && pass <= kOrderPasses; ++pass) {
        if (m_FreqSequence.size() >= L.size())
            return;
        bool appended = false;
        for (long t = 0;; ++t) {
            // Computed from the step number rather than by repeated addition, so rounding errors
            // do not build up along the band.
            const double u = low + static_cast<double>(t) * d;
            // The end test allows one tolerance beyond the upper end, so a grid point that
            // rounding puts slightly above it is still visited.
            if (absolute ? u - high > tau : u - high > tau * std::fabs(high))
                break;
            // Half width of the search window, equal to the tolerance that the test by within
            // applies below. The binary search only narrows the candidates.
            const double w = absolute ? tau + 1e-6 : (tau + 1e-6) * std::fabs(u);
            auto first = std::lower_bound(byValue.begin(), byValue.end(), u - w,
                                          [&](size_t k, double x) { return L[k] < x; });
            near.clear();
            for (auto it = first; it != byValue.end() && L[*it] <= u + w; ++it)
                near.push_back(*it);
            // The indices go back into list order, so among several entries near one grid point
            // the earliest is taken first, and inSequence can then hold back its close neighbours.
            std::sort(near.begin(), near.end());
            for (size_t k : near) {
                if (within(L[k], u, tau + 1e-6) && !inSequence(L[k])) {
                    m_FreqSequence.push_back(L[k]);
                    appended = true;
                }
            }
        }
        // A pass without a new entry ends the refinement even if entries remain. For 1, 1.25, 3 on
        // the band 1 to 3, the second pass finds nothing at 2, and 1.25 is appended below.
        if (!appended)
            break;
        d /= 2.0;
    }
    // Uses a fixed absolute distance instead of tau. Entries that the passes held back as too
    // close are therefore still added when they differ by 1e-6 or more, and exact duplicates are
    // not.
    for (double v : L) {
        bool held = false;
        for (double s : m_FreqSequence)
            held = held || std::fabs(v - s) < 1e-6;
        if (!held)
            m_FreqSequence.push_back(v);
    }
}

void CKreltInterpolator::UpdateRanges(int& status, bool estimate)
{
    // Set before the checks, so an early return leaves 0.
    status = 0;
    if (!NETWORK_CHECK(m_NumRanges > 0, "m_NumRanges > 0"))
        return;
    const int n = UsableRanges();
    for (int i = 0; i < n; ++i) {
        AdaptiveInterp* fit = GetRangeFit(i);
        // A null fit, as after Read without a sample since, ends the update here, before any range
        // is asked for a frequency.
        if (!NETWORK_CHECK(fit != nullptr, "interp != 0"))
            return;
        fit->SetLastSuggestion(m_RangeLast[static_cast<size_t>(i)] / fit->FrequencyScale());
    }
    if (!estimate)
        return;
    // Runs as a second loop, so each fit has received its last sample before the first one is
    // asked.
    for (int i = 0; i < n; ++i) {
        double next = 0.0;
        status = GetRangeFit(i)->NextFrequency(next);
    }
}
