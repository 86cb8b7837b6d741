/*
 * Interpolates complex network quantities over frequency with rational fits and picks the
 * frequencies at which a sweep needs its next samples. An added sample puts its frequency, divided
 * by a common scale, into one list shared by the kinds, and its values into per-kind, per-element
 * lists at the same index. Evaluating a kind builds its fits when they are absent or out of date
 * and converts the results back to the units of the samples. The adaptive class runs a loop on
 * top: set the range, ask for a frequency, add samples there, and ask again until it reports
 * convergence or a full store.
 */
#include "network/RationalFit.h"

#include <algorithm>
#include <cmath>

#include "network/RationalTrace.h"

namespace {

// Two normalised frequencies closer than this are one sample frequency.
constexpr double kSameFrequency = 1e-30;
// Impedance scale of kinds 1 to 3 (ohm).
constexpr double kImpedanceScale = 50.0;
// 2π / c: the free-space wavenumber per hertz.
constexpr double kWavenumberPerHertz = 2.0958450219516816e-8;
// A purely imaginary result: |Re| below this.
constexpr double kImaginaryOnly = 1e-6;
// The order in which the kinds are estimated.
constexpr int kEstimateOrder[InterpKindCount] = {0, 4, 1, 2, 3, 5, 6, 7};

bool IsFinite(const AComplex& v) { return std::isfinite(v.re) && std::isfinite(v.im); }

}  // namespace

// Loosens the filter with the distance of the last error from the tolerance: 0.1 doubles for each
// further factor of 0.04 the error needs to get down to the tolerance, up to 0.5. With tolerance
// 0.01 and last error 10, d starts at 0.4, then 0.016 (t = 0.2), then 0.00064 (t = 0.4), so the
// result is 0.4. The cap also ends the loop for a tolerance of 0, which d would not reach in a few
// steps.
double getFilterTolerance(double tolerance, double lastError)
{
    if (lastError <= tolerance)
        return 0.1;
    double t = 0.1;
    double d = 0.04 * lastError;
    if (d > tolerance) {
        for (;;) {
            if (t >= 0.5)
                break;
            d *= 0.04;
            t *= 2.0;
            if (d <= tolerance)
                break;
        }
    }
    t = std::min(t, 0.5);
    RationalTrace("getFilterTolerance", 0, "Filter tolerance = %g\n", t);
    return t;
}

// ---- InterpInterface --------------------------------------------------------

InterpInterface::InterpInterface(int capacity, int n, int generalRows, int generalCols)
    : capacity_(std::max(capacity, 0)),
      n_(std::max(n, 0)),
      generalRows_(std::max(generalRows, 0)),
      generalCols_(std::max(generalCols, 0))
{
    // AddValues divides vector samples by this scale before squaring them, and Evaluate multiplies
    // the root by it again, so both must see the same value.
    kinds_[InterpKindZpi].valueScale = AComplex(kImpedanceScale, 0.0);
    kinds_[InterpKindZpv].valueScale = AComplex(kImpedanceScale, 0.0);
    kinds_[InterpKindZvi].valueScale = AComplex(kImpedanceScale, 0.0);
}

InterpInterface::~InterpInterface() = default;

// Frequencies are stored normalised, so the scale is applied on the way out. An index out of range
// gives 0.0, which a caller cannot tell from a sample at 0 Hz.
double InterpInterface::GetSampleFrequency(int i) const
{
    if (i < 0 || i >= numFreqs_)
        return 0.0;
    return freqs_[i] * freqScale_;
}

int InterpInterface::SampleCount(int kind) const { return IsKind(kind) ? kinds_[static_cast<size_t>(kind)].count : 0; }
int InterpInterface::ElementCount(int kind) const
{
    return IsKind(kind) ? kinds_[static_cast<size_t>(kind)].elements : 0;
}
double InterpInterface::Tolerance(int kind) const
{
    return IsKind(kind) ? kinds_[static_cast<size_t>(kind)].tolerance : 0.0;
}
bool InterpInterface::IsConverged(int kind) const
{
    return IsKind(kind) && kinds_[static_cast<size_t>(kind)].converged;
}
AComplex InterpInterface::ValueScale(int kind) const
{
    return IsKind(kind) ? kinds_[static_cast<size_t>(kind)].valueScale : AComplex(1.0, 0.0);
}
int InterpInterface::FitMethod(int kind) const { return IsKind(kind) ? kinds_[static_cast<size_t>(kind)].method : 0; }
// Method 0 is the one that BuildFits and FitAndEstimate accept; with another value both return
// RationalFitBadArgument.
void InterpInterface::SetFitMethod(int kind, int method)
{
    if (IsKind(kind))
        kinds_[static_cast<size_t>(kind)].method = method;
}
double InterpInterface::SignReference(int kind) const
{
    return IsKind(kind) ? kinds_[static_cast<size_t>(kind)].signReference : 0.0;
}
// Gives 1 for a positive and 0 for a negative imaginary sign, and -1 for an unknown kind or
// element. The flags come into being with the first add of a vector kind, so before it the answer
// is -1 too.
int InterpInterface::SignFlag(int kind, int element) const
{
    if (!IsKind(kind))
        return -1;
    const KindSamples& K = kinds_[static_cast<size_t>(kind)];
    if (element < 0 || static_cast<size_t>(element) >= K.signFlags.size())
        return -1;
    return K.signFlags[static_cast<size_t>(element)];
}

int InterpInterface::AddSample(int kind, double frequency, const ComplexVector* values)
{
    if (!IsVectorKind(kind) || values == nullptr)
        return RationalFitBadArgument;
    return AddValues(kind, frequency, values->Data(), values->Size(), 1);
}

int InterpInterface::AddMatrixSample(int kind, double frequency, const ComplexMatrix* values)
{
    if (!IsKind(kind) || IsVectorKind(kind) || values == nullptr)
        return RationalFitBadArgument;
    return AddValues(kind, frequency, values->Data(), values->Rows(), values->Cols());
}

// rows × cols values; a vector comes as rows = its length, cols = 1.
int InterpInterface::AddValues(int kind, double frequency, const AComplex* values, int rows, int cols)
{
    KindSamples& K = kinds_[static_cast<size_t>(kind)];
    const bool vectorKind = IsVectorKind(kind);
    const long given = static_cast<long>(rows) * cols;

    // Checks that need no stored state: a kind without elements, unusable values.
    long expected = 0;
    // A vector kind has no preset length: its first sample fixes the element count, and later
    // samples must match it.
    if (vectorKind)
        expected = K.elements > 0 ? K.elements : given;
    else if (kind == InterpKindGeneral)
        expected = static_cast<long>(generalRows_) * generalCols_;
    else
        expected = static_cast<long>(n_) * n_;
    if (expected <= 0 || !std::isfinite(frequency))
        return RationalFitBadArgument;
    if (given > 0 && values == nullptr)
        return RationalFitBadArgument;
    for (long i = 0; i < given; ++i) {
        if (!IsFinite(values[i]))
            return RationalFitBadArgument;
    }

    // The frequency: an existing one within the merge distance, else a new entry.
    if (freqs_.Size() == 0 && capacity_ > 0)
        freqs_.Allocate(capacity_);
    const double x = frequency / freqScale_;
    int index = -1;
    // The list is in order of arrival, not sorted, and an index stays valid for good because the
    // per-kind samples use it as well. Normalised values near 1 lie about 2e-16 apart as doubles,
    // so there the merge distance accepts equal values alone.
    for (int i = numFreqs_ - 1; i >= 0; --i) {
        if (std::fabs(x - freqs_[i]) < kSameFrequency) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        // Only a new frequency can find the store full; another kind, or a repeat, at a known
        // frequency is still accepted.
        if (numFreqs_ >= capacity_)
            return RationalFitFull;
        index = numFreqs_;
        freqs_[index] = x;
        ++numFreqs_;
    }

    // The kind's first add creates its lists and its result holder.
    if (K.elements == 0) {
        // Each element gets a list of full capacity, so a shared frequency index fits without
        // growing it. The filled marks tell which of those slots hold a sample of this kind.
        K.elements = static_cast<int>(expected);
        K.samples.assign(static_cast<size_t>(K.elements), ComplexVector(capacity_));
        K.filled.assign(static_cast<size_t>(capacity_), 0);
        if (vectorKind) {
            K.vector = std::make_unique<ComplexVector>(K.elements);
            K.signFlags.assign(static_cast<size_t>(K.elements), 1);
        } else if (kind == InterpKindGeneral) {
            K.matrix = std::make_unique<ComplexMatrix>(generalRows_, generalCols_);
        } else {
            K.matrix = std::make_unique<ComplexMatrix>(n_, n_);
        }
    }

    // Size check; the frequency stored above stays.
    if (vectorKind ? (cols != 1 || given != K.elements)
                   : (kind == InterpKindGeneral ? (rows != generalRows_ || cols != generalCols_)
                                                : (rows != n_ || cols != n_)))
        return RationalFitBadArgument;

    if (vectorKind) {
        // Squaring below loses the sign of the value, so the sign of a purely imaginary element is
        // noted here, at the one reference frequency of the kind. Without a sample there the flags
        // stay at 1, meaning positive.
        if (std::fabs(x - K.signReference) < kSameFrequency) {
            for (int e = 0; e < K.elements; ++e) {
                if (std::fabs(values[e].re) < kImaginaryOnly && values[e].im < 0.0)
                    K.signFlags[static_cast<size_t>(e)] = 0;
            }
        }
        for (int e = 0; e < K.elements; ++e) {
            // The fit works on the scaled square: with scale 50, a value of 100 is stored as (100
            // / 50)² = 4, and -25j as (-0.5j)² = -0.25.
            AComplex v = values[e];
            v /= K.valueScale;
            K.samples[static_cast<size_t>(e)][index] = v * v;
        }
    } else {
        for (int e = 0; e < K.elements; ++e)
            K.samples[static_cast<size_t>(e)][index] = values[e];
    }

    // A repeated add at one frequency replaces the values and is counted once.
    if (!K.filled[static_cast<size_t>(index)]) {
        K.filled[static_cast<size_t>(index)] = 1;
        ++K.count;
    }
    K.changed = true;
    return RationalFitDone;
}

// Tells whether the kind has a sample at each of the first m entries of P, or at frequencies 0 to
// m - 1 when P is empty. The caller must have checked the kind; m = 0 gives true.
bool InterpInterface::HasSamples(int kind, int m, SampleIndexList P) const
{
    const KindSamples& K = kinds_[static_cast<size_t>(kind)];
    if (!P.empty() && P.size() < static_cast<size_t>(m))
        return false;
    for (int k = 0; k < m; ++k) {
        const int idx = P.empty() ? k : P[static_cast<size_t>(k)];
        if (idx < 0 || idx >= numFreqs_ || static_cast<size_t>(idx) >= K.filled.size() ||
            !K.filled[static_cast<size_t>(idx)])
            return false;
    }
    return true;
}

// ---- InterpManager ----------------------------------------------------------

InterpManager::~InterpManager() = default;

// Fits each element over the frequencies at which this kind has samples. The old fits and their
// set are dropped first, so after a failure the list is empty and the next Evaluate tries again
// instead of using outdated fits.
int InterpManager::BuildFits(int kind)
{
    KindSamples& K = kinds_[static_cast<size_t>(kind)];
    std::vector<RatPolyInterpolator>& fits = fits_[static_cast<size_t>(kind)];
    fits.clear();
    sets_[static_cast<size_t>(kind)].Assign(nullptr, 0);
    if (K.method != 0)
        return RationalFitBadArgument;
    std::vector<int> used;
    // The frequency list is shared, so a kind may have gaps in it: with four frequencies and
    // samples at 0, 2 and 3, used is {0, 2, 3}.
    for (int i = 0; i < numFreqs_; ++i) {
        if (K.filled[static_cast<size_t>(i)])
            used.push_back(i);
    }
    const std::span<const double> freqs(freqs_.Data(), static_cast<size_t>(freqs_.Size()));
    fits.resize(static_cast<size_t>(K.elements));
    for (int e = 0; e < K.elements; ++e) {
        const ComplexVector& samples = K.samples[static_cast<size_t>(e)];
        const int code = fits[static_cast<size_t>(e)].Fit(
            static_cast<int>(used.size()), freqs,
            std::span<const AComplex>(samples.Data(), static_cast<size_t>(samples.Size())), used);
        if (code != 0) {
            fits.clear();
            return code;
        }
    }
    std::vector<const ContinuedFraction*> fractions;
    for (const RatPolyInterpolator& fit : fits)
        fractions.push_back(fit.Fraction());
    sets_[static_cast<size_t>(kind)].Assign(fractions.data(), static_cast<int>(fractions.size()));
    K.changed = false;
    return RationalFitDone;
}

// The result points into the kind's own holder: the next call for the same kind overwrites it, and
// the caller must not delete it. Both pointers are null for an unknown kind, a kind without
// samples or a failed fit.
InterpResult InterpManager::Evaluate(int kind, double frequency)
{
    if (!IsKind(kind))
        return {};
    KindSamples& K = kinds_[static_cast<size_t>(kind)];
    if (K.count == 0)
        return {};
    std::vector<RatPolyInterpolator>& fits = fits_[static_cast<size_t>(kind)];
    // Built at the first evaluation, and again when samples came in since.
    if (fits.empty() || K.changed) {
        if (BuildFits(kind) != 0)
            return {};
    }
    const double x = frequency / freqScale_;
    AComplex* out = IsVectorKind(kind) ? K.vector->Data() : K.matrix->Data();
    // The fits are evaluated at the point jx on the imaginary axis, with x normalised by the same
    // scale as the stored frequencies.
    sets_[static_cast<size_t>(kind)].Evaluate(AComplex(0.0, x), out);
    for (int e = 0; e < K.elements; ++e) {
        AComplex v = out[e];
        if (IsVectorKind(kind)) {
            // The square of a + jb has the imaginary part 2ab, so a negative one means parts of
            // opposite sign. Setting it to 0 leaves a purely real or purely imaginary root.
            if (kind == InterpKindGamma && v.im < 0.0)
                v.im = 0.0;
            v = ComplexSqrt(v) * K.valueScale;
            // A square root fixes the value only up to its sign, so a purely imaginary result
            // takes the sign noted at the reference frequency. The stored -0.25 gives 0.5j or
            // -0.5j, times 50 is ±25j, and flag 0 selects -25j.
            if (std::fabs(v.re) < kImaginaryOnly) {
                const bool positive = K.signFlags[static_cast<size_t>(e)] != 0;
                if ((positive && v.im < 0.0) || (!positive && v.im > 0.0))
                    v.im = -v.im;
            }
        }
        out[e] = v;
    }
    if (IsVectorKind(kind))
        return {nullptr, K.vector.get()};
    return {K.matrix.get(), nullptr};
}

// ---- AdaptiveInterp ---------------------------------------------------------

AdaptiveInterp::AdaptiveInterp(double lo, double hi, int n, double tolerance, int capacity)
    : InterpManager(capacity, n, 0, 0), reduced_(static_cast<size_t>(std::max(capacity, 0)), 0)
{
    // The base gets a general matrix size of 0 × 0, for which AddValues returns
    // RationalFitBadArgument.
    SetRange(lo, hi, tolerance);
}

// Sets the scale to the middle of the band: 1e9 to 3e9 gives 2e9, so lo_ is 0.5 and hi_ is 1.5. A
// middle outside 1e-30 to 1e30 keeps the previous scale. Frequencies and values already stored are
// not converted, so the range must be set before the first sample is added.
void AdaptiveInterp::SetRange(double lo, double hi, double tolerance)
{
    reducedLen_ = 0;
    lastSuggestion_ = 0.0;
    lastError_ = 0.0;
    lastLargest_ = 0.0;
    const double mid = (lo + hi) / 2.0;
    if (mid > 1e-30 && mid < 1e30)
        freqScale_ = mid;
    lo_ = lo / freqScale_;
    hi_ = hi / freqScale_;
    if (lo_ > hi_)
        std::swap(lo_, hi_);
    // The reference frequencies are the band ends, which are also the first two suggestions of a
    // sweep, so a sweep that follows them supplies the signs early.
    for (int k = InterpKindZpi; k <= InterpKindZvi; ++k)
        kinds_[static_cast<size_t>(k)].signReference = lo_;
    kinds_[InterpKindGamma].signReference = hi_;
    // The free-space wavenumber at the upper band end; a range without one keeps scale 1.
    const double wavenumber = hi_ * freqScale_ * kWavenumberPerHertz;
    kinds_[InterpKindGamma].valueScale =
        std::isfinite(wavenumber) && wavenumber != 0.0 ? AComplex(wavenumber, 0.0) : AComplex(1.0, 0.0);
    for (KindSamples& K : kinds_)
        K.tolerance = tolerance;
}

// Uses all stored frequencies. Each kind in use needs its sample at every one of them before this
// call, or FitAndEstimate returns RationalFitBadArgument. The frequency is one to solve only when
// the code is RationalFitNeedSample.
int AdaptiveInterp::NextFrequency(double& frequency)
{
    double g = 0.0;
    int code = SuggestFrequency(numFreqs_, {}, true, g);
    frequency = g * freqScale_;
    // Another sample is needed but none can be stored: say so rather than suggest one.
    if (code == RationalFitNeedSample && numFreqs_ >= capacity_)
        code = RationalFitFull;
    return code;
}

// Works on m selected samples, in normalised frequency. With rebuild the reduced set is made
// first; BuildReducedSet itself calls back without it, as it is then filling that set, and this
// keeps the two from recursing endlessly.
int AdaptiveInterp::SuggestFrequency(int m, SampleIndexList P, bool rebuild, double& g)
{
    g = 0.0;
    if (m < 0)
        return RationalFitBadArgument;
    if (m > capacity_)
        return RationalFitFull;
    if (m < 3) {
        // Too few samples for an estimate, so the points are fixed: for 1 to 3 GHz the upper end
        // 3, then the lower end 1, then the middle 2.
        g = m == 0 ? hi_ : (m == 1 ? lo_ : (lo_ + hi_) / 2.0);
        lastSuggestion_ = g;
        return RationalFitNeedSample;
    }
    // The selection is copied: it may be the reduced set itself.
    const std::vector<int> selection(P.begin(), P.end());
    const SampleIndexList sel(selection);
    if (rebuild) {
        const int code = BuildReducedSet(m, sel);
        if (code != 0)
            return code;
    } else if (capacity_ <= 0) {
        return RationalFitBadArgument;
    }
    const std::vector<int> reduced(reduced_.begin(), reduced_.begin() + reducedLen_);
    for (int kind : kEstimateOrder) {
        KindSamples& K = kinds_[static_cast<size_t>(kind)];
        // A converged kind is not estimated again until a rebuild of the sample order clears its
        // flag.
        if (K.count == 0 || K.converged)
            continue;
        const int code = FitAndEstimate(kind, m, sel, reduced);
        if (code != 0)
            return code;
        g = lastSuggestion_;
        // The first kind that misses its tolerance decides the next frequency, and the kinds after
        // it wait. Written as a negation so that a NaN error counts as not converged.
        if (!(lastError_ < K.tolerance))
            return RationalFitNeedSample;
        K.converged = true;
    }
    return RationalFitConverged;
}

// Fills reduced_ with m - 1 of the m selected samples, for the estimator to use beside the full
// selection. After a suggestion it drops one sample; without one, as when samples were added
// before the first request, it replays the sweep on the stored samples.
int AdaptiveInterp::BuildReducedSet(int m, SampleIndexList P)
{
    if (m <= 2)
        return RationalFitBadArgument;
    if (m > capacity_ || (!P.empty() && P.size() < static_cast<size_t>(m)))
        return RationalFitBadArgument;
    std::vector<int> selected;
    for (int k = 0; k < m; ++k) {
        const int idx = P.empty() ? k : P[static_cast<size_t>(k)];
        if (idx < 0 || idx >= numFreqs_)
            return RationalFitBadArgument;
        selected.push_back(idx);
    }

    // The selected sample nearest to x that is not yet taken (the first of equally near ones).
    auto nearest = [&](double x, const std::vector<char>& taken) {
        int best = -1;
        double dist = 0.0;
        for (int k = 0; k < m; ++k) {
            if (taken[static_cast<size_t>(k)])
                continue;
            const double dk = std::fabs(freqs_[selected[static_cast<size_t>(k)]] - x);
            if (best < 0 || dk < dist) {
                best = k;
                dist = dk;
            }
        }
        return best;
    };

    std::vector<char> taken(static_cast<size_t>(m), 0);
    if (lastSuggestion_ > 1e-30) {
        // Leave out the sample taken at the last suggestion.
        const int a = nearest(lastSuggestion_, taken);
        int len = 0;
        for (int k = 0; k < m; ++k) {
            if (k != a)
                reduced_[static_cast<size_t>(len++)] = selected[static_cast<size_t>(k)];
        }
        reducedLen_ = len;
        return RationalFitDone;
    }

    // Rebuild the order in which an adaptive sweep would have taken the samples.
    const int r0 = nearest(lo_, taken);
    taken[static_cast<size_t>(r0)] = 1;
    reduced_[0] = selected[static_cast<size_t>(r0)];
    const int r1 = nearest(hi_, taken);
    taken[static_cast<size_t>(r1)] = 1;
    reduced_[1] = selected[static_cast<size_t>(r1)];
    // While i samples are chosen, the reduced set is the first i - 1 of them. For m = 5 the loop
    // picks entries 2 and 3, and the length ends at 4, leaving one sample out.
    reducedLen_ = 1;
    for (int i = 2; i <= m - 2; ++i) {
        double g = 0.0;
        const int code =
            SuggestFrequency(i, SampleIndexList(reduced_.data(), static_cast<size_t>(i)), false, g);
        if (code == RationalFitFull || code == RationalFitBadArgument)
            return code;
        // An estimator failure on a subset does not stop the replay: it goes on with the free
        // sample nearest to 0.
        if (code != RationalFitConverged && code != RationalFitNeedSample)
            g = 0.0;
        const int next = nearest(g, taken);
        if (next < 0)
            return RationalFitBadArgument;
        taken[static_cast<size_t>(next)] = 1;
        reduced_[static_cast<size_t>(i)] = selected[static_cast<size_t>(next)];
        reducedLen_ = i;
    }
    reducedLen_ = m - 1;
    // The replay ran the estimates on subsets, so their errors and convergence flags must not
    // count for the full set.
    lastSuggestion_ = 0.0;
    lastError_ = 0.0;
    lastLargest_ = 0.0;
    for (KindSamples& K : kinds_)
        K.converged = false;
    return RationalFitDone;
}

// Estimates one kind and stores suggestion and error in the members that SuggestFrequency reads
// next. On failure those members keep their earlier values.
int AdaptiveInterp::FitAndEstimate(int kind, int m, SampleIndexList P, SampleIndexList R)
{
    if (!IsKind(kind) || m < 0)
        return RationalFitBadArgument;
    KindSamples& K = kinds_[static_cast<size_t>(kind)];
    if (m > numFreqs_ || m > K.count)
        return RationalFitBadArgument;
    if (!HasSamples(kind, m, P) || !HasSamples(kind, static_cast<int>(R.size()), R.empty() ? SampleIndexList() : R))
        return RationalFitBadArgument;
    if (K.method != 0)
        return RationalFitBadArgument;

    ratPoly_method estimator;
    if (kind != InterpKindS) {
        // Errors relative to the largest sample of the kind.
        double c = 0.0;
        // For vector kinds the stored samples are squares, so the scale is that of the squares.
        // InterpKindS skips this and keeps absolute errors.
        for (const ComplexVector& samples : K.samples) {
            for (int k = 0; k < m; ++k) {
                const int idx = P.empty() ? k : P[static_cast<size_t>(k)];
                c = std::fmax(c, ComplexAbs(samples[idx]));
            }
        }
        if (c > 1e-30)
            estimator.SetValueScale(AComplex(c, 0.0));
    }
    // lastError_ still holds the previous estimate here, possibly of another kind, so this must
    // come before it is overwritten below.
    estimator.SetFilterTolerance(getFilterTolerance(K.tolerance, lastError_));
    const int code = estimator.Estimate(m, P, freqs_, K.samples, static_cast<int>(R.size()), R);
    if (code != 0)
        return code;
    lastSuggestion_ = estimator.SuggestedFrequency();
    lastError_ = estimator.Error();
    lastKind_ = kind;
    lastLargest_ = estimator.LargestIntervalError();
    return RationalFitDone;
}
