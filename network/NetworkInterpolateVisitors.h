// The interpolation visitors a network solution makes to fill a point at a frequency where it
// stores none: the rational visitor interpolates from the stored points themselves (S and the
// terminal matrices through a rational tableau over every stored point, impedance and
// propagation vectors through three-point formulas), the basis visitor evaluates the
// interpolating-sweep basis of a field-solver solution.
#pragma once

#include <vector>

#include "network/ComplexMatrix.h"
#include "network/ComplexVector.h"
#include "network/NetworkVisitors.h"

class CNevilleInterpolateVisitor : public CInterpolateVisitor {
public:
    typedef std::vector<const ComplexMatrix*> MatrixSamples;
    typedef std::vector<const ComplexVector*> VectorSamples;

    CNevilleInterpolateVisitor() = default;

    int InterpolationKind() const override { return kRationalKind; }
    bool VisitNetworkData(CNetworkDataSolution* solution, CNetworkData* point) override;
    bool VisitTerminalData(CNetworkDataSolution* solution, CNetworkData* point) override;
    bool VisitModalData(CNetworkDataSolution* solution, CNetworkData* point) override;
    bool VisitKreltModalData(CNetworkDataSolution* solution, CNetworkData* point) override;
    // Field-solver terminal solutions are interpolated through their basis only.
    bool VisitKreltTerminalData(CNetworkDataSolution*, CNetworkData*) override { return false; }

    // Rational-function tableau at x through every sample, element by element; result and
    // error must be n×n with n the first sample's row count, and every sample n×n. A sample
    // within 1e-6 of x gives its own element and error 0. False on a pole (a zero
    // denominator), a missing sample or a sample of another shape.
    static bool InterpolateRational(double x, const MatrixSamples& samples, const RealVector& xa,
                                    ComplexMatrix& result, ComplexMatrix& error);
    // Three-point Lagrange interpolation around the sample nearest x (the first or last three
    // samples extrapolate). Needs as many samples as frequencies, at least 3, a first sample,
    // and the three used samples of the result's size.
    static bool InterpolateQuadratic(double x, ComplexVector& result, const VectorSamples& samples,
                                     const RealVector& xa);
    static bool InterpolateQuadratic(double x, ComplexMatrix& result, const MatrixSamples& samples,
                                     const RealVector& xa);
    // Three-point rational extrapolation with a polynomial fallback on the last level, using
    // samples at non-negative frequencies where there are such; the same preconditions.
    static bool InterpolateThreePointRational(double x, ComplexVector& result, const VectorSamples& samples,
                                              const RealVector& xa);
};

class CKreltInterpolateVisitor : public CInterpolateVisitor {
public:
    CKreltInterpolateVisitor() = default;

    int InterpolationKind() const override { return kBasisKind; }
    bool VisitNetworkData(CNetworkDataSolution* solution, CNetworkData* point) override;
    bool VisitKreltModalData(CNetworkDataSolution* solution, CNetworkData* point) override;
    bool VisitKreltTerminalData(CNetworkDataSolution* solution, CNetworkData* point) override;
    bool VisitModalData(CNetworkDataSolution*, CNetworkData*) override { return false; }
    bool VisitTerminalData(CNetworkDataSolution*, CNetworkData*) override { return false; }
};

// The visitor factory of the network solutions: kind 0 the rational visitor, 1 the basis
// visitor, else null. Installed when the module loads.
CInterpolateVisitor* MakeNetworkInterpolateVisitor(int kind);
