// Error estimate of the rational fit of one data kind over a frequency range.
//
// Every element of the kind is fitted twice, with all m samples and with a reduced set of
// samples; the magnitude of the difference of the two fits is integrated over each interval
// between neighbouring sample frequencies. The interval with the largest integral gives the
// suggested next frequency (its midpoint); the largest integral per unit frequency is the
// error. With more than nine elements, elements whose difference is small compared with the
// largest are left out of the interval integration.
//
// Result codes: 0 done, 4 bad count or index, 5 an integration that does not converge.
#pragma once

#include <span>
#include <vector>

#include "network/ComplexVector.h"
#include "network/ContinuedFraction.h"

// Sample values of one kind: one vector per element, entry i belonging to sample frequency i.
using ElementSampleLists = std::vector<ComplexVector>;
// A list of sample indices; an empty list passed as the selection means "samples 0 … m − 1".
using SampleIndexList = std::span<const int>;

// Value of an integral and whether its integration failed to converge.
struct IntegrationResult {
    double value = 0.0;
    bool failed = false;
};

// Polynomial interpolation through n points (xa, ya) evaluated at x by Neville's algorithm,
// starting at the abscissa nearest to x; dy is the last correction. c and d are work arrays
// of n entries. False for null arrays (reported) or two equal abscissae.
bool neville_polint(const double* xa, const double* ya, int n, double* c, double* d, double x, double& y,
                    double& dy);

class reflectExplor {
public:
    virtual ~reflectExplor() = default;

    // |A_e(j·x) − B_e(j·x)|: the difference of the two fits of element e at x.
    virtual double ErrorAt(double x, int element) const = 0;
    // |A_e(j·x)|.
    virtual double MagnitudeAt(double x, int element) const = 0;
    // Fits and estimates with the m samples selected by P (empty: 0 … m − 1) of the
    // frequencies F and element sample lists E, against the b samples listed in R.
    virtual int Estimate(int m, SampleIndexList P, const RealVector& F, const ElementSampleLists& E, int b,
                         SampleIndexList R) = 0;
    int Estimate(int m, const RealVector& F, const ElementSampleLists& E, int b, SampleIndexList R)
    {
        return Estimate(m, {}, F, E, b, R);
    }
    int Estimate(const RealVector& F, const ElementSampleLists& E, int b, SampleIndexList R)
    {
        return Estimate(F.Size(), {}, F, E, b, R);
    }

    // Chooses the kept elements for an element count above nine (see the header comment).
    void setFilter(int count);
    // Simpson integration of ErrorAt(·, element) over [a, b]: converged when two stages agree
    // within eps relative; failed after most stages (at most 30).
    IntegrationResult IntegrateSimpson(int element, double a, double b, double eps, int mostStages) const;
    // Romberg integration of ErrorAt(·, element) on the open interval (a, b), at most 14
    // stages of tripled midpoint sums extrapolated to zero step.
    IntegrationResult IntegrateRomberg(int element, double a, double b) const;

    int FrequencyCount() const { return m_; }
    const std::vector<double>& SortedFrequencies() const { return sorted_; }
    double Error() const { return error_; }
    double LargestIntervalError() const { return largestInterval_; }
    double SuggestedFrequency() const { return suggested_; }
    const AComplex& ValueScale() const { return valueScale_; }
    void SetValueScale(const AComplex& scale) { valueScale_ = scale; }
    const std::vector<int>& KeptElements() const { return kept_; }
    double FilterTolerance() const { return filterTolerance_; }
    void SetFilterTolerance(double tolerance) { filterTolerance_ = tolerance; }

protected:
    int m_ = 0;
    std::vector<double> sorted_;
    double error_ = 0.0;
    double largestInterval_ = 0.0;
    double suggested_ = 0.0;
    AComplex valueScale_{1.0, 0.0};
    std::vector<int> kept_;
    double filterTolerance_ = 0.0;
};

// The estimator by two continued-fraction fits per element.
class ratPoly_method : public reflectExplor {
public:
    using reflectExplor::Estimate;

    double ErrorAt(double x, int element) const override;
    double MagnitudeAt(double x, int element) const override;
    int Estimate(int m, SampleIndexList P, const RealVector& F, const ElementSampleLists& E, int b,
                 SampleIndexList R) override;

    // The two fits of every element (A with the m samples, B with the b samples), then the
    // filter. 0, or 4 for a bad count or index.
    int Fit(int m, SampleIndexList P, const RealVector& F, const ElementSampleLists& E, int b, SampleIndexList R);

    int ElementCount() const { return elements_; }
    const ContinuedFraction& FitA(int element) const { return a_[static_cast<size_t>(element)]; }
    const ContinuedFraction& FitB(int element) const { return b_[static_cast<size_t>(element)]; }

private:
    int elements_ = 0;
    std::vector<ContinuedFraction> a_;
    std::vector<ContinuedFraction> b_;
};
