// Rational interpolation of one complex network quantity over normalised frequency.
//
// A ContinuedFraction holds the function
//     f(s) = scale · (s when factored) · T0(s),
//     Ti(s) = 1 / (Bi + Ai·s + Pi(s)·Ti+1(s)),   TL(s) = 0,
// with Pi(s) = s² + ωi² for a node ωi ≠ 0 and Pi(s) = s for a node ωi = 0. Its coefficients
// are real, so the function takes conjugate values at ±jω. One level is made per sample; the
// fitted function passes through every sample it was fitted to.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "network/AComplex.h"
#include "network/ComplexVector.h"

class ContinuedFraction {
public:
    // Room for capacity levels (the record grows as needed).
    explicit ContinuedFraction(int capacity = 0);

    // Fits count samples: sample k is values[index[k]] at frequency freqs[index[k]], or
    // values[k] at freqs[k] when index is empty. Returns 0, or 4 for a bad count or index, or
    // a non-finite sample or frequency; on 4 the record is the zero function.
    int Fit(int count, std::span<const double> freqs, std::span<const AComplex> values,
            std::span<const int> index = {});

    // The value at the complex frequency s. Linear in the number of levels.
    //
    // The levels are taken from the top down as the pair (N, D) of T = N / D:
    // (N, D) := (D, (Bi + Ai·s)·D + Pi(s)·N) from (0, 1), so one division is made at the end
    // instead of one per level. A pair that gives no finite value (a denominator that
    // vanishes or leaves the range of doubles) is evaluated again level by level with
    // reciprocals.
    AComplex Evaluate(const AComplex& s) const;
    // The value at s = j·x.
    AComplex EvaluateAt(double x) const { return Evaluate(AComplex(0.0, x)); }
    // out[k] := fractions[k]->Evaluate(s) for k < count (a null fraction gives 0), with the
    // same result bit for bit, through a ContinuedFractionSet.
    static void EvaluateMany(const ContinuedFraction* const* fractions, int count, const AComplex& s,
                             AComplex* out);

    int LevelCount() const { return levels_; }
    bool IsFactored() const { return factored_; }
    double Scale() const { return scale_; }
    double A(int i) const { return a_[static_cast<size_t>(i)]; }
    double B(int i) const { return b_[static_cast<size_t>(i)]; }
    double Node(int i) const { return node_[static_cast<size_t>(i)]; }

    // Back to the zero function.
    void Clear();

private:
    friend class ContinuedFractionSet;

    // The value from the pair (N, D) = (nr + j·ni, dr + j·di) after the last level's step.
    AComplex Finish(double nr, double ni, double dr, double di, const AComplex& s) const;
    // The value level by level with reciprocals: also where a denominator vanishes.
    AComplex EvaluateStepwise(const AComplex& s) const;
    // The per-level factors of Pi(s) = w·s² + c + v·s (w, c, v = 1, ωi², 0 for a node
    // ωi ≠ 0 and 0, 0, 1 for a node at 0), made from the nodes.
    void MakeLevelFactors();

    std::vector<double> a_;
    std::vector<double> b_;
    std::vector<double> node_;
    std::vector<double> w_;
    std::vector<double> c_;
    std::vector<double> v_;
    int levels_ = 0;
    bool factored_ = false;
    double scale_ = 0.0;
};

// The levels of several fractions side by side (level by level, fraction by fraction), so
// that one evaluation steps all of them at once. Each fraction's value is the one its
// Evaluate gives, bit for bit. A fraction with fewer levels than the others starts below
// the top: its missing levels swap N and D, and it starts from (1, 0) when they are odd.
// The set keeps pointers to the fractions: they must stay as they are while it is used.
class ContinuedFractionSet {
public:
    void Assign(const ContinuedFraction* const* fractions, int count);
    int Count() const { return count_; }
    // out[k] := the value of fraction k at s (0 for a null fraction).
    void Evaluate(const AComplex& s, AComplex* out) const;

private:
    int count_ = 0;
    int width_ = 0;  // count_ rounded up to whole vectors
    int levels_ = 0;
    std::vector<double> a_, b_, w_, c_, v_;  // [level · width_ + fraction]
    std::vector<double> start_;              // per fraction: 1 when it starts from (1, 0)
    std::vector<const ContinuedFraction*> fractions_;
    mutable std::vector<double> nr_, ni_, dr_, di_;
};

// An interpolant of one complex quantity sampled at real normalised frequencies.
class Interpolator {
public:
    virtual int Fit(int count, const RealVector& freqs, const ComplexVector& values,
                    const IndexVector* index = nullptr) = 0;
    // result[k] := the value at s = j·freqs[k]; returns the number of frequencies.
    virtual int EvaluateAll(const RealVector& freqs, ComplexVector& result) const = 0;
    // The value at s = j·x.
    virtual AComplex Evaluate(double x) const = 0;
    virtual ~Interpolator() = default;
};

// Interpolant by one continued fraction.
class RatPolyInterpolator : public Interpolator {
public:
    RatPolyInterpolator() = default;
    RatPolyInterpolator(const RatPolyInterpolator& other);
    RatPolyInterpolator& operator=(const RatPolyInterpolator& other);
    RatPolyInterpolator(RatPolyInterpolator&&) noexcept = default;
    RatPolyInterpolator& operator=(RatPolyInterpolator&&) noexcept = default;

    // Replaces the held fit; returns the code of ContinuedFraction::Fit.
    int Fit(int count, const RealVector& freqs, const ComplexVector& values,
            const IndexVector* index = nullptr) override;
    int Fit(int count, std::span<const double> freqs, std::span<const AComplex> values,
            std::span<const int> index = {});
    int EvaluateAll(const RealVector& freqs, ComplexVector& result) const override;
    AComplex Evaluate(double x) const override;

    // The held fit, or null before the first fit.
    const ContinuedFraction* Fraction() const { return cf_.get(); }

private:
    std::unique_ptr<ContinuedFraction> cf_;
};
