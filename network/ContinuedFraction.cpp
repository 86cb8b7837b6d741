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

}  // namespace

ContinuedFraction::ContinuedFraction(int capacity)
{
    if (capacity > 0) {
        a_.reserve(static_cast<size_t>(capacity));
        b_.reserve(static_cast<size_t>(capacity));
        node_.reserve(static_cast<size_t>(capacity));
    }
}

void ContinuedFraction::Clear()
{
    a_.clear();
    b_.clear();
    node_.clear();
    levels_ = 0;
    factored_ = false;
    scale_ = 0.0;
}

int ContinuedFraction::Fit(int count, std::span<const double> freqs, std::span<const AComplex> values,
                           std::span<const int> index)
{
    Clear();
    if (count < 0)
        return 4;
    const size_t n = static_cast<size_t>(count);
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
    if (scale < kZeroFunction)
        return 0;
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
                s2.push_back(s[i] / AComplex(0.0, w[i]));
                w2.push_back(w[i]);
            }
            s.swap(s2);
            w.swap(w2);
            break;
        }
    }

    const size_t N = s.size();
    for (size_t j = 0; j < N; ++j) {
        double c = 0.0;
        for (size_t k = j; k < N; ++k)
            c = std::fmax(c, ComplexAbs(s[k]));
        if (c <= kTinySample)
            break;
        if (ComplexAbs(s[j]) <= kTinySample * c)
            continue;  // no level; the later samples stay as they are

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
            const AComplex rest = Reciprocal(s[k]) - AComplex(B, A * wk);
            AComplex next;
            if (wj != 0.0) {
                const double d = wj * wj - wk * wk;
                // A repeated frequency (or its mirror) cannot be fitted a second time: dropped.
                next = d != 0.0 ? ComplexDivideByReal(rest, d) : AComplex();
            } else {
                next = wk != 0.0 ? rest / AComplex(0.0, wk) : AComplex();
            }
            s[k] = IsFinite(next) ? next : AComplex();
        }
        a_.push_back(A);
        b_.push_back(B);
        node_.push_back(wj);
        ++levels_;
    }
    return 0;
}

AComplex ContinuedFraction::Evaluate(const AComplex& s) const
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
        const AComplex d = t * P + a_[static_cast<size_t>(i)] * s + AComplex(b_[static_cast<size_t>(i)], 0.0);
        if (d.re == 0.0 && d.im == 0.0) {
            t = AComplex();
            pendingZero = true;
        } else {
            t = Reciprocal(d);
        }
    }
    if (pendingZero)
        t = AComplex(1e30, 0.0);
    if (factored_)
        t = t * s;
    return t * scale_;
}

void ContinuedFraction::EvaluateMany(const ContinuedFraction* const* fractions, int count, const AComplex& s,
                                     AComplex* out)
{
    constexpr int kBatch = 4;
    const AComplex s2 = s * s;
    for (int first = 0; first < count; first += kBatch) {
        const int k = std::min(kBatch, count - first);
        const ContinuedFraction* cf[kBatch] = {};
        AComplex t[kBatch];
        bool pendingZero[kBatch] = {};
        int top = 0;
        for (int q = 0; q < k; ++q) {
            cf[q] = fractions[first + q];
            if (cf[q] != nullptr)
                top = std::max(top, cf[q]->levels_);
        }
        // The same steps as Evaluate, level by level across the batch.
        for (int i = top - 1; i >= 0; --i) {
            for (int q = 0; q < k; ++q) {
                if (cf[q] == nullptr || i >= cf[q]->levels_)
                    continue;
                const double node = cf[q]->node_[static_cast<size_t>(i)];
                if (s.re == 0.0 && s.im == node) {
                    t[q] = AComplex();
                    pendingZero[q] = false;
                } else if (pendingZero[q]) {
                    pendingZero[q] = false;
                    t[q] = AComplex();
                    continue;
                }
                const AComplex P = node != 0.0 ? s2 + AComplex(node * node, 0.0) : s;
                const AComplex d = t[q] * P + cf[q]->a_[static_cast<size_t>(i)] * s +
                                   AComplex(cf[q]->b_[static_cast<size_t>(i)], 0.0);
                if (d.re == 0.0 && d.im == 0.0) {
                    t[q] = AComplex();
                    pendingZero[q] = true;
                } else {
                    t[q] = Reciprocal(d);
                }
            }
        }
        for (int q = 0; q < k; ++q) {
            if (cf[q] == nullptr) {
                out[first + q] = AComplex();
                continue;
            }
            AComplex v = t[q];
            if (pendingZero[q])
                v = AComplex(1e30, 0.0);
            if (cf[q]->factored_)
                v = v * s;
            out[first + q] = v * cf[q]->scale_;
        }
    }
}

// ---- RatPolyInterpolator --------------------------------------------------

RatPolyInterpolator::RatPolyInterpolator(const RatPolyInterpolator& other)
    : cf_(other.cf_ ? std::make_unique<ContinuedFraction>(*other.cf_) : nullptr)
{
}

RatPolyInterpolator& RatPolyInterpolator::operator=(const RatPolyInterpolator& other)
{
    if (this != &other)
        cf_ = other.cf_ ? std::make_unique<ContinuedFraction>(*other.cf_) : nullptr;
    return *this;
}

int RatPolyInterpolator::Fit(int count, std::span<const double> freqs, std::span<const AComplex> values,
                             std::span<const int> index)
{
    cf_ = std::make_unique<ContinuedFraction>(count);
    return cf_->Fit(count, freqs, values, index);
}

int RatPolyInterpolator::Fit(int count, const RealVector& freqs, const ComplexVector& values,
                             const IndexVector* index)
{
    std::span<const int> idx;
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
    if (result.Size() < n) {
        result.Free();
        result.Allocate(n);
    }
    for (int k = 0; k < n; ++k)
        result[k] = Evaluate(freqs[k]);
    return n;
}
