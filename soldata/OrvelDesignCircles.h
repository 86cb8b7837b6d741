// Radio-frequency design circles of a two-port at one report point: stability circles, power-
// and available-gain circles, constant reflection-magnitude circles, reflection points, mismatch
// circles and noise circles, each a centre (a reflection coefficient), a radius and, for the
// stability circles, whether the stable region is the circle's inside.
//
// Circle names (kinds and literals compare case-sensitively; a value is a number, optionally
// followed by a unit text, in decibels when that text is "db" in any case):
//   "KCL", "KCS"                                         load and source stability circles
//   GPCL|GPCS|GACL|GACS|RCL|RCS "(gain=" value ")"       gain or reflection-magnitude value
//   RHOL|RHOS|MCL|MCS "(gamma=" Γ " gain=" value [" mismatch=" value] ")"
//   "NC(value=" value ")"                                noise factor
// Γ is written as an optional "-", the real part, a sign character, "j" and the imaginary part
// (0.5-j0.3); a text without a lower-case "j" is 0.
#pragma once

#include "network/AComplex.h"
#include "platform/host/core/AString.h"
#include "soldata/OrvelSolutionBaseData.h"
#include "soldata/OrvelSolutionNetwork.h"

#include <vector>

class OrvelSolutionData;

enum class DesignCircleKind : int {
    kNone,
    kKCL,   // loads on the edge of input stability
    kKCS,   // sources on the edge of output stability
    kGPCL,  // loads of power gain g
    kGPCS,  // the GPCL circle in the source plane, through the conjugate of the input reflection
    kGACL,  // the GACS circle in the load plane, through the conjugate of the output reflection
    kGACS,  // sources of available gain g
    kRCL,   // loads whose input reflection has magnitude ρ
    kRCS,   // sources whose output reflection has magnitude ρ
    kRHOL,  // conjugate output reflection for the source of the GACS circle nearest Γ
    kRHOS,  // conjugate input reflection for the load of the GPCL circle nearest Γ
    kMCL,   // loads of mismatch factor M against the output reflection (source as for RHOL)
    kMCS,   // sources of mismatch factor M against the input reflection (load as for RHOS)
    kNC,    // sources of noise factor F
};

// A parsed circle name: the kind with its parameters (values already converted from decibels).
struct DesignCircleRequest {
    DesignCircleKind kind = DesignCircleKind::kNone;
    double value = 0.0;     // g, ρ or F
    AComplex gamma;         // Γ of RHOL, RHOS, MCL and MCS
    double mismatch = 0.0;  // M of MCL and MCS (0 when the name gives none)
};

// The two-port's data at the point: S parameters, the stability factor K and the noise
// parameters (Fmin a noise factor, Rn normalised, Γopt).
struct DesignCircleInputs {
    AComplex s11, s12, s21, s22;
    double k = 0.0;
    double fmin = 0.0, rn = 0.0;
    AComplex gopt;
};

// The kind and parameters of a circle name; false (request unchanged) for a name of no form or
// a kind its form does not have.
bool ParseDesignCircleName(const AString& name, DesignCircleRequest& request);
// Whether the kind's formulas use K, and the noise parameters.
bool DesignCircleNeedsK(DesignCircleKind kind);
bool DesignCircleNeedsNoise(DesignCircleKind kind);

// The circle's formulas. Writes what the kind gives: the gain and reflection-magnitude kinds
// always set centre and radius (0 and 0 when the circle does not exist); the stability kinds set
// both and the flag when the stable region is inside (D < 0); the reflection points only the
// centre. A centre or radius that is not finite (a degenerate circle) becomes 0.
void ComputeDesignCircle(const DesignCircleRequest& request, const DesignCircleInputs& in, AComplex& centre,
                         double& radius, bool& inside);

// The circle of a name at one report point: S11, S12, S21 and S22 from the variation's network
// solution (EvaluateNetworkQuantity with the design point, the primary sweep and the point
// values), K and the noise parameters from the analysis's curves at the point. False, the
// outputs untouched, when the name has no form or when data the circle needs are missing (no
// network solution, a quantity without a value, or one that is not finite).
bool ComputeDesignCircles(const AString& analysis, const AString& domain, const AString& circleName,
                          const AString& primarySweep, const Variation& point, const Variation& designPoint,
                          const std::vector<double>& pointValues, const AString& variationKey,
                          const NetworkSolutionMap& solutions, OrvelSolutionData& data, AComplex& centre,
                          double& radius, bool& inside);
