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
    AComplex Evaluate(const AComplex& s) const;
    // The value at s = j·x.
    AComplex EvaluateAt(double x) const { return Evaluate(AComplex(0.0, x)); }
    // out[k] := fractions[k]->Evaluate(s) for k < count (a null fraction gives 0), with the
    // same result bit for bit; the fractions' chains are interleaved, which is faster.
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
    std::vector<double> a_;
    std::vector<double> b_;
    std::vector<double> node_;
    int levels_ = 0;
    bool factored_ = false;
    double scale_ = 0.0;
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
