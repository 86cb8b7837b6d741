/*
 * Fits a rational function to complex samples by peeling off one continued-fraction level at a
 * time, then evaluates it alone or beside other fractions. Fit fills a_, b_ and node_, and
 * MakeLevelFactors derives w_, c_ and v_ from the nodes; all of them must agree with levels_
 * before an evaluation. Single and set evaluation share Step, run from the highest level down, and
 * end in Finish, which falls back to EvaluateStepwise. A ContinuedFractionSet copies the levels in
 * Assign, so Assign has to come before Evaluate. RatPolyInterpolator owns one fraction and
 * replaces it whole at each fit.
 */
#include "network/ContinuedFraction.h"

#include <algorithm>
#include <cmath>

namespace {

// Largest sample magnitude below which the whole function is taken as zero.
constexpr double kZeroFunction = 1e-30;
// Relative size below which a (normalised) sample counts as zero.
constexpr double kTinySample = 1e-14;

bool IsFinite(const AComplex& v) { return std::isfinite(v.re) && std::isfinite(v.im); }

AComplex Reciprocal(const AComplex& v) { return ComplexDivide(AComplex(1.0, 0.0), v); }

// Below and above these magnitudes a denominator is scaled before the final division.
constexpr double kSmallDenominator = 1e-150;
constexpr double kLargeDenominator = 1e150;

// The frequency s and its square, as the level steps use them.
struct StepFrequency {
    // Worked out once per evaluation instead of once per level; s = 3j gives s2r = -9 and s2i = 0.
    double sr, si, s2r, s2i;
    explicit StepFrequency(const AComplex& s)
        : sr(s.re), si(s.im), s2r(s.re * s.re - s.im * s.im), s2i(s.re * s.im + s.im * s.re)
    {
    }
};

// One level: P = w·s² + c + v·s, q = B + A·s, (N, D) := (D, q·D + P·N). T is double or a
// vector of doubles; on the imaginary axis (s.re = 0) the terms of s.re are left out.
template <bool Imaginary, class T>
inline void Step(const T& w, const T& c, const T& v, const T& b, const T& a, const StepFrequency& s, T& nr, T& ni,
                 T& dr, T& di)
{
    T pr, pi, qr, qi;
    // With s.re = 0 the square of s is real, so s2i drops out. For a node at 2 and s = 3j, pr = -9
    // + 4 = -5 and pi = 0.
    if constexpr (Imaginary) {
        pr = w * s.s2r + c;
        pi = v * s.si;
        qr = b;
        qi = a * s.si;
    } else {
        pr = w * s.s2r + c + v * s.sr;
        pi = w * s.s2i + v * s.si;
        qr = b + a * s.sr;
        qi = a * s.si;
    }
    // Both parts of the new D need the old N and D, so they are formed before either pair is
    // overwritten.
    const T tr = (qr * dr - qi * di) + (pr * nr - pi * ni);
    const T ti = (qr * di + qi * dr) + (pr * ni + pi * nr);
    nr = dr;
    ni = di;
    dr = tr;
    di = ti;
}

// Arithmetic on this type works element by element, which lets Step take it as T without a second
// version of the formula.
typedef double Pair __attribute__((vector_size(2 * sizeof(double))));

Pair LoadPair(const double* p)
{
    // The copy puts no alignment demand on p, which points into plain arrays of doubles; reading
    // through a Pair pointer would.
    Pair x;
    __builtin_memcpy(&x, p, sizeof x);
    return x;
}

void StorePair(double* p, const Pair& x)
{
    __builtin_memcpy(p, &x, sizeof x);
}

}  // namespace

ContinuedFraction::ContinuedFraction(int capacity)
{
    // A negative capacity would become a huge size_t in the cast. RatPolyInterpolator::Fit passes
    // its count here before that count has been checked.
    if (capacity > 0) {
        a_.reserve(static_cast<size_t>(capacity));
        b_.reserve(static_cast<size_t>(capacity));
        node_.reserve(static_cast<size_t>(capacity));
    }
}

// With no levels and scale_ = 0, Evaluate works out 0 / 1 times 0, which is the zero function.
void ContinuedFraction::Clear()
{
    a_.clear();
    b_.clear();
    node_.clear();
    w_.clear();
    c_.clear();
    v_.clear();
    levels_ = 0;
    factored_ = false;
    scale_ = 0.0;
}

// Each level takes sample j as its node, matches it with B and A, and solves the level's equation
// for the remainder at the later samples. Samples of 1/(1 + s) at frequencies 0, 1 and 2 give
// level 0 with node 0, B = 1, A = 0 and remainders 1 and 1; level 1 has node 1, B = 1, A = 0 and
// leaves 0, so two levels are enough.
int ContinuedFraction::Fit(int count, std::span<const double> freqs, std::span<const AComplex> values,
                           std::span<const int> index)
{
    // Cleared ahead of the checks, so a return of 4 does not leave the previous fit behind.
    Clear();
    if (count < 0)
        return 4;
    const size_t n = static_cast<size_t>(count);
    // A longer index is accepted; its entries past count are not read.
    if (!index.empty() && index.size() < n)
        return 4;

    std::vector<AComplex> s(n);
    std::vector<double> w(n);
    for (size_t k = 0; k < n; ++k) {
        const long idx = index.empty() ? static_cast<long>(k) : index[k];
        if (idx < 0 || static_cast<size_t>(idx) >= freqs.size() || static_cast<size_t>(idx) >= values.size())
            return 4;
        s[k] = values[static_cast<size_t>(idx)];
        w[k] = freqs[static_cast<size_t>(idx)];
        if (!IsFinite(s[k]) || !std::isfinite(w[k]))
            return 4;
    }
    a_.reserve(n);
    b_.reserve(n);
    node_.reserve(n);

    // Normalise by the largest sample; an all-zero quantity is the zero function.
    double scale = 0.0;
    for (const AComplex& v : s)
        scale = std::fmax(scale, ComplexAbs(v));
    // levels_ and scale_ are still zero from Clear, so returning here is enough.
    if (scale < kZeroFunction)
        return 0;
    // Finish and EvaluateStepwise multiply by this again.
    scale_ = scale;
    for (AComplex& v : s)
        v = ComplexDivideByReal(v, scale);

    // A zero at s = 0 is carried as a factor s. Further samples at frequency 0 repeat that
    // point and are dropped; they would make the division below undefined.
    for (size_t k = 0; k < s.size(); ++k) {
        if (w[k] == 0.0 && ComplexAbs(s[k]) <= kTinySample) {
            factored_ = true;
            std::vector<AComplex> s2;
            std::vector<double> w2;
            for (size_t i = 0; i < s.size(); ++i) {
                if (i == k || w[i] == 0.0)
                    continue;
                // Samples of s·g(s) become samples of g: at frequency 2, 2j/(1 + 2j) turns into
                // 1/(1 + 2j). The factor s is put back at evaluation.
                s2.push_back(s[i] / AComplex(0.0, w[i]));
                w2.push_back(w[i]);
            }
            s.swap(s2);
            w.swap(w2);
            // The swap has changed s.size() and removed the samples at frequency 0, so the search
            // must not go on.
            break;
        }
    }

    // Can be smaller than count once samples at frequency 0 have been dropped.
    const size_t N = s.size();
    for (size_t j = 0; j < N; ++j) {
        double c = 0.0;
        for (size_t k = j; k < N; ++k)
            c = std::fmax(c, ComplexAbs(s[k]));
        // The levels made so far already account for the remaining samples, so a function of low
        // order ends with fewer levels than samples.
        if (c <= kTinySample)
            break;
        // After such a skip the level number lags behind j, which is why the level arrays grow by
        // push_back.
        if (ComplexAbs(s[j]) <= kTinySample * c)
            continue;  // no level; the later samples stay as they are

        // At the node P is zero, so B + jA·wj must equal 1/s[j] with real A and B. For 1/s[j] = 1
        // + 4j at wj = 2 this gives B = 1 and A = 2.
        const AComplex inv = Reciprocal(s[j]);
        const double B = inv.re;
        const double wj = w[j];
        const double A = wj != 0.0 ? inv.im / wj : 0.0;
        for (size_t k = j + 1; k < N; ++k) {
            if (ComplexAbs(s[k]) <= kTinySample * c) {
                s[k] = AComplex();
                continue;
            }
            const double wk = w[k];
            // What is left of 1/s[k] is P times the next level's value. At frequency wk, P is the
            // real number wj² − wk², or j·wk for a node at 0, and dividing by it gives the sample
            // for the next level.
            const AComplex rest = Reciprocal(s[k]) - AComplex(B, A * wk);
            AComplex next;
            if (wj != 0.0) {
                const double d = wj * wj - wk * wk;
                // A repeated frequency (or its mirror) cannot be fitted a second time: dropped.
                next = d != 0.0 ? ComplexDivideByReal(rest, d) : AComplex();
            } else {
                next = wk != 0.0 ? rest / AComplex(0.0, wk) : AComplex();
            }
            // A quotient that overflows is set to zero here, so that no infinity or NaN enters the
            // next level.
            s[k] = IsFinite(next) ? next : AComplex();
        }
        a_.push_back(A);
        b_.push_back(B);
        node_.push_back(wj);
        ++levels_;
    }
    // The early returns above skip this with no levels made and the factor arrays empty, which
    // also agree.
    MakeLevelFactors();
    return 0;
}

// Writing both kinds of node as w·s² + c + v·s spares Step a branch, so one vector can hold
// fractions whose nodes differ in kind. A node at 2 gives 1, 4, 0. Has to run again whenever node_
// changes.
void ContinuedFraction::MakeLevelFactors()
{
    w_.resize(node_.size());
    c_.resize(node_.size());
    v_.resize(node_.size());
    for (size_t i = 0; i < node_.size(); ++i) {
        const bool atZero = node_[i] == 0.0;
        w_[i] = atZero ? 0.0 : 1.0;
        c_[i] = atZero ? 0.0 : node_[i] * node_[i];
        v_[i] = atZero ? 1.0 : 0.0;
    }
}

// Turns the last pair into a value with a single division, then restores the factor s and the
// scale. Being shared by both evaluation paths, it keeps their results equal.
inline AComplex ContinuedFraction::Finish(double nr, double ni, double dr, double di, const AComplex& s) const
{
    // The larger part of D measures its size. Within the two limits its square stays in the range
    // of a double (1e150 squared is 1e300); outside them N and D are both multiplied by 1/m, which
    // leaves the quotient as it was.
    const double m = std::fabs(dr) > std::fabs(di) ? std::fabs(dr) : std::fabs(di);
    AComplex t;
    if (m >= kSmallDenominator && m <= kLargeDenominator) {
        t = ComplexDivide(AComplex(nr, ni), AComplex(dr, di));
    } else if (m > 0.0 && std::isfinite(m)) {
        const double k = 1.0 / m;
        t = ComplexDivide(AComplex(nr * k, ni * k), AComplex(dr * k, di * k));
    } else {
        // Reached when D is zero, infinite or NaN by this measure.
        return EvaluateStepwise(s);
    }
    // N can leave the range of doubles while D stays inside it, so the quotient is tested as well.
    if (!IsFinite(t))
        return EvaluateStepwise(s);
    if (factored_)
        t = t * s;
    return t * scale_;
}

// The pair starts as 0 / 1, the value beyond the last level. For the two levels of 1/(1 + s) at s
// = 2j, level 1 gives (1, 1) and level 0 gives (1, 1 + 2j), hence 1/(1 + 2j).
AComplex ContinuedFraction::Evaluate(const AComplex& s) const
{
    const StepFrequency sf(s);
    double nr = 0.0, ni = 0.0, dr = 1.0, di = 0.0;
    // Tested once per call and not in each step. ContinuedFractionSet::Evaluate has to make the
    // same choice to agree bit for bit.
    if (s.re == 0.0) {
        for (int i = levels_ - 1; i >= 0; --i) {
            const size_t l = static_cast<size_t>(i);
            Step<true>(w_[l], c_[l], v_[l], b_[l], a_[l], sf, nr, ni, dr, di);
        }
    } else {
        for (int i = levels_ - 1; i >= 0; --i) {
            const size_t l = static_cast<size_t>(i);
            Step<false>(w_[l], c_[l], v_[l], b_[l], a_[l], sf, nr, ni, dr, di);
        }
    }
    return Finish(nr, ni, dr, di, s);
}

// Carries the value T itself from level to level, and marks an infinite T with pendingZero instead
// of storing it.
AComplex ContinuedFraction::EvaluateStepwise(const AComplex& s) const
{
    const AComplex s2 = s * s;
    AComplex t;
    bool pendingZero = false;
    for (int i = levels_ - 1; i >= 0; --i) {
        const double node = node_[static_cast<size_t>(i)];
        if (s.re == 0.0 && s.im == node) {
            // At a node the higher levels do not matter: the sample comes back.
            t = AComplex();
            pendingZero = false;
        } else if (pendingZero) {
            // The level below a zero denominator has the value 0.
            pendingZero = false;
            t = AComplex();
            continue;
        }
        const AComplex P = node != 0.0 ? s2 + AComplex(node * node, 0.0) : s;
        // d is the level's denominator. When it is zero the level's value is infinite, and the
        // next lower level, dividing by it, becomes 0 unless s lies at that level's node.
        const AComplex d = t * P + a_[static_cast<size_t>(i)] * s + AComplex(b_[static_cast<size_t>(i)], 0.0);
        if (d.re == 0.0 && d.im == 0.0) {
            t = AComplex();
            pendingZero = true;
        } else {
            t = Reciprocal(d);
        }
    }
    // No lower level is left to absorb the zero denominator, so the pole is returned as a large
    // finite number, still subject to the factor s and the scale.
    if (pendingZero)
        t = AComplex(1e30, 0.0);
    if (factored_)
        t = t * s;
    return t * scale_;
}

void ContinuedFraction::EvaluateMany(const ContinuedFraction* const* fractions, int count, const AComplex& s,
                                     AComplex* out)
{
    // Kept per thread so that its buffers are reused from call to call. Assign runs each time
    // because the fractions may have changed.
    thread_local ContinuedFractionSet set;
    set.Assign(fractions, count);
    set.Evaluate(s, out);
}

// ---- ContinuedFractionSet ---------------------------------------------------

void ContinuedFractionSet::Assign(const ContinuedFraction* const* fractions, int count)
{
    count_ = std::max(count, 0);
    // Rounds up to an even number, 3 to 4, since StepAll works on two fractions at a time. The
    // spare place holds null and its result is not read.
    width_ = (count_ + 1) / 2 * 2;
    levels_ = 0;
    fractions_.assign(static_cast<size_t>(width_), nullptr);
    for (int k = 0; k < count_; ++k) {
        fractions_[static_cast<size_t>(k)] = fractions[k];
        if (fractions[k] != nullptr)
            levels_ = std::max(levels_, fractions[k]->levels_);
    }
    const size_t size = static_cast<size_t>(levels_) * static_cast<size_t>(width_);
    for (std::vector<double>* v : {&a_, &b_, &w_, &c_, &v_})
        v->resize(size);
    start_.resize(static_cast<size_t>(width_));
    for (size_t k = 0; k < static_cast<size_t>(width_); ++k) {
        const ContinuedFraction* f = fractions_[k];
        const int own = f != nullptr ? f->levels_ : 0;
        // With 5 levels in the set and 2 of its own, a fraction passes 3 swaps: (1, 0), (0, 1),
        // (1, 0), (0, 1). It thus reaches its own top level with the pair Evaluate starts from.
        start_[k] = (levels_ - own) % 2 != 0 ? 1.0 : 0.0;
        for (int i = 0; i < levels_; ++i) {
            const size_t at = static_cast<size_t>(i) * static_cast<size_t>(width_) + k;
            if (i < own) {
                const size_t l = static_cast<size_t>(i);
                a_[at] = f->a_[l];
                b_[at] = f->b_[l];
                w_[at] = f->w_[l];
                c_[at] = f->c_[l];
                v_[at] = f->v_[l];
            } else {
                // A missing level swaps N and D: P = 1, q = 0.
                a_[at] = 0.0;
                b_[at] = 0.0;
                w_[at] = 0.0;
                c_[at] = 1.0;
                v_[at] = 0.0;
            }
        }
    }
    for (std::vector<double>* v : {&nr_, &ni_, &dr_, &di_})
        v->resize(static_cast<size_t>(width_));
}

namespace {

// Rows are levels and are taken from the last to the first. The width must be even, as each step
// loads and stores two neighbouring fractions.
template <bool Imaginary>
void StepAll(int levels, int width, const double* a, const double* b, const double* w, const double* c,
             const double* v, const StepFrequency& s, double* nr, double* ni, double* dr, double* di)
{
    for (int i = levels - 1; i >= 0; --i) {
        const size_t row = static_cast<size_t>(i) * static_cast<size_t>(width);
        for (size_t k = 0; k < static_cast<size_t>(width); k += 2) {
            const size_t at = row + k;
            Pair Nr = LoadPair(nr + k), Ni = LoadPair(ni + k), Dr = LoadPair(dr + k), Di = LoadPair(di + k);
            Step<Imaginary>(LoadPair(w + at), LoadPair(c + at), LoadPair(v + at), LoadPair(b + at), LoadPair(a + at),
                            s, Nr, Ni, Dr, Di);
            StorePair(nr + k, Nr);
            StorePair(ni + k, Ni);
            StorePair(dr + k, Dr);
            StorePair(di + k, Di);
        }
    }
}

}  // namespace

// Writes the mutable work arrays although it is const, so one set can serve one evaluation at a
// time.
void ContinuedFractionSet::Evaluate(const AComplex& s, AComplex* out) const
{
    for (size_t k = 0; k < static_cast<size_t>(width_); ++k) {
        nr_[k] = start_[k];
        dr_[k] = 1.0 - start_[k];
        ni_[k] = 0.0;
        di_[k] = 0.0;
    }
    const StepFrequency sf(s);
    if (s.re == 0.0)
        StepAll<true>(levels_, width_, a_.data(), b_.data(), w_.data(), c_.data(), v_.data(), sf, nr_.data(),
                      ni_.data(), dr_.data(), di_.data());
    else
        StepAll<false>(levels_, width_, a_.data(), b_.data(), w_.data(), c_.data(), v_.data(), sf, nr_.data(),
                       ni_.data(), dr_.data(), di_.data());
    for (size_t k = 0; k < static_cast<size_t>(count_); ++k) {
        const ContinuedFraction* f = fractions_[k];
        // Finish reads the factor, the scale and, in its fallback, the levels from the fraction
        // itself and not from the copies made by Assign.
        out[k] = f != nullptr ? f->Finish(nr_[k], ni_[k], dr_[k], di_[k], s) : AComplex();
    }
}

// ---- RatPolyInterpolator --------------------------------------------------

RatPolyInterpolator::RatPolyInterpolator(const RatPolyInterpolator& other)
    : cf_(other.cf_ ? std::make_unique<ContinuedFraction>(*other.cf_) : nullptr)
{
}

RatPolyInterpolator& RatPolyInterpolator::operator=(const RatPolyInterpolator& other)
{
    // Copies the fraction, not the pointer, so a later fit of one interpolator leaves the other
    // alone.
    if (this != &other)
        cf_ = other.cf_ ? std::make_unique<ContinuedFraction>(*other.cf_) : nullptr;
    return *this;
}

int RatPolyInterpolator::Fit(int count, std::span<const double> freqs, std::span<const AComplex> values,
                             std::span<const int> index)
{
    // The new fraction replaces the old one before fitting; after an error code, evaluation
    // therefore gives zero.
    cf_ = std::make_unique<ContinuedFraction>(count);
    return cf_->Fit(count, freqs, values, index);
}

int RatPolyInterpolator::Fit(int count, const RealVector& freqs, const ComplexVector& values,
                             const IndexVector* index)
{
    std::span<const int> idx;
    // Checked before the conversion to a span, because ContinuedFraction::Fit reads an empty span
    // as "no index" and would take the samples in order.
    if (index != nullptr && index->Size() < count) {
        cf_ = std::make_unique<ContinuedFraction>();
        return 4;
    }
    if (index != nullptr)
        idx = std::span<const int>(index->Data(), static_cast<size_t>(index->Size()));
    return Fit(count, std::span<const double>(freqs.Data(), static_cast<size_t>(freqs.Size())),
               std::span<const AComplex>(values.Data(), static_cast<size_t>(values.Size())), idx);
}

AComplex RatPolyInterpolator::Evaluate(double x) const
{
    if (!cf_)
        return AComplex();
    return cf_->EvaluateAt(x);
}

int RatPolyInterpolator::EvaluateAll(const RealVector& freqs, ComplexVector& result) const
{
    const int n = freqs.Size();
    // A result that is already long enough keeps its size, and its elements past n keep their
    // values.
    if (result.Size() < n) {
        result.Free();
        result.Allocate(n);
    }
    for (int k = 0; k < n; ++k)
        result[k] = Evaluate(freqs[k]);
    return n;
}
