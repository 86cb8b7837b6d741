/*
 * Parses a circle name into a request, gathers the two-port data that request needs and evaluates
 * closed-form circle formulas on it. ComputeDesignCircles drives the path: the parsed kind decides
 * whether K or the noise curves are fetched, and ComputeDesignCircle then works on plain numbers
 * without touching the solution data. Load and source kinds share their formulas with S11 and S22
 * exchanged. An impossible circle may pass through the helpers as NaN or infinity, which the last
 * lines of ComputeDesignCircle turn into 0.
 */
#include "soldata/OrvelDesignCircles.h"

#include "soldata/OrvelSolutionData.h"

#include <cmath>
#include <string_view>

namespace {

using Kind = DesignCircleKind;

// A value text: a number (0 when it does not parse) with an optional unit; "db" in any case
// converts from decibels.
double CircleValue(const AString& text)
{
    double value = 0.0;
    AString unit;
    text.IsNumber(value, unit);
    // The divisor is 10, as for a power ratio: 3 db gives 10^0.3, about 1.995. With another unit
    // or none the number is taken as it stands.
    return unit.MatchNoCase(L"db") ? std::pow(10.0, value / 10.0) : value;
}

// A part that does not parse counts as 0 and leaves the other part of Γ intact.
double PartValue(std::wstring_view text)
{
    double value = 0.0;
    return AString::IsNumber(text, value) ? value : 0.0;
}

// Γ: [-]real, a sign character, "j", imaginary; 0 without a lower-case "j".
AComplex GammaValue(const AString& text)
{
    const std::wstring_view s(text);
    const size_t j = s.find(L'j');
    if (j == std::wstring_view::npos) return AComplex();
    // The leading minus is cut off here and applied to the real part later, so "-0.5-j0.3" parses
    // "0.5" and gives -0.5 - j0.3.
    const bool negativeReal = !s.empty() && s[0] == L'-';
    const size_t realStart = negativeReal ? 1 : 0;
    double re = 0.0, im = 0.0;
    if (j >= 1) {
        // The comparison also keeps the unsigned length from wrapping: in "-j0.3" the one minus is
        // both the first character and the sign before "j", so there is no real text to read.
        if (j - 1 > realStart) re = PartValue(s.substr(realStart, j - 1 - realStart));
        if (negativeReal) re = -re;
    }
    im = PartValue(s.substr(j + 1));
    if (j >= 1 && s[j - 1] == L'-') im = -im;
    return AComplex(re, im);
}

struct KindName {
    const wchar_t* name;
    Kind kind;
};
// One table per name form: a kind from the other table is not found, so a RHOL name without its
// gamma is refused.
constexpr KindName kGainKinds[] = {{L"GPCL", Kind::kGPCL}, {L"GPCS", Kind::kGPCS}, {L"GACL", Kind::kGACL},
                                   {L"GACS", Kind::kGACS}, {L"RCL", Kind::kRCL},   {L"RCS", Kind::kRCS}};
constexpr KindName kGammaKinds[] = {
    {L"RHOL", Kind::kRHOL}, {L"RHOS", Kind::kRHOS}, {L"MCL", Kind::kMCL}, {L"MCS", Kind::kMCS}};

template <size_t N>
Kind FindKind(const AString& text, const KindName (&table)[N])
{
    for (const KindName& k : table)
        if (text == k.name) return k.kind;
    return Kind::kNone;
}

// The squared magnitude, not the magnitude; the formulas below rely on that.
inline double Norm(const AComplex& a) { return a.re * a.re + a.im * a.im; }

// A circle of reflection coefficients; absent when its denominator is not a positive number.
struct Circle {
    AComplex centre;
    double radius = 0.0;
};

// The two-port's derived terms, computed once per call.
struct TwoPort {
    explicit TwoPort(const DesignCircleInputs& in)
        : s11(in.s11), s12(in.s12), s21(in.s21), s22(in.s22), delta(in.s11 * in.s22 - in.s12 * in.s21),
          n11(Norm(in.s11)), n22(Norm(in.s22)), nd(Norm(delta)), loop(ComplexAbs(in.s12 * in.s21)), k(in.k)
    {
    }
    // Loads of power gain g (Cp, rp), or 0 and 0 when Dp is not a positive number.
    Circle LoadPowerGain(double g) const { return GainCircle(g, n22, s22, s11); }
    // Sources of available gain g (Ca, ra).
    Circle SourceAvailableGain(double g) const { return GainCircle(g, n11, s11, s22); }

    // Members are initialised in declaration order and nd is computed from the member delta, so
    // delta must stay declared before nd.
    AComplex s11, s12, s21, s22, delta;
    double n11, n22, nd, loop, k;

private:
    // Solves for the circle of gain g with g normalised by |S21|². With S11 = S22 = 0, S12 = 0.1,
    // S21 = 2, K = 2.6 and g = 2, gn is 0.5, loop 0.2 and d 0.98, which gives centre 0 and radius
    // 0.7 / 0.98, about 0.714.
    Circle GainCircle(double g, double nOwn, const AComplex& own, const AComplex& other) const
    {
        const double gn = g / Norm(s21);
        const double d = 1.0 + gn * (nOwn - nd);
        Circle c;
        // S21 = 0 makes gn infinite or NaN and so d not finite; the zero circle is returned then.
        if (std::isfinite(d) && d > 0.0) {
            c.centre = gn * ComplexConj(own - delta * ComplexConj(other)) / d;
            // A gain that no termination reaches makes the root's argument negative, and the
            // radius becomes NaN while the centre stays finite.
            c.radius = std::sqrt(1.0 - 2.0 * k * gn * loop + gn * gn * loop * loop) / std::fabs(d);
        }
        return c;
    }
};

// The point of the circle nearest to gamma: C + r·e^(jθ), θ the angle of gamma − C.
AComplex NearestPoint(const Circle& c, const AComplex& gamma)
{
    const double dx = gamma.re - c.centre.re, dy = gamma.im - c.centre.im;
    const double d = std::sqrt(dx * dx + dy * dy);
    // Scales the offset to the radius: centre 0.2, radius 0.3 and gamma 0.8 give 0.5. The rule
    // holds for a gamma inside the circle too.
    if (d > 0.0 && std::isfinite(d)) return AComplex(c.centre.re + c.radius * dx / d, c.centre.im + c.radius * dy / d);
    // Reached when gamma is the centre itself, where every point is equally near and atan2(0, 0) =
    // 0 picks the one at angle 0, or when the distance is not finite.
    const double theta = std::atan2(dy, dx);
    return AComplex(c.centre.re + c.radius * std::cos(theta), c.centre.im + c.radius * std::sin(theta));
}

// The image of the circle c of one port's reflections in the other port's plane, conjugated:
// w = (a - Δ·Γ) / (1 - b·Γ) for Γ on c (a, b = S11, S22 for the input, S22, S11 for the output).
void ConjugateImage(const TwoPort& t, const Circle& c, const AComplex& a, const AComplex& b, AComplex& centre,
                    double& radius)
{
    const AComplex q = AComplex(1.0) - b * c.centre;
    const double r2 = c.radius * c.radius;
    const double d = Norm(q) - r2 * Norm(b);
    // d is 0 when the circle passes through the pole 1/b, whose image is a line and not a circle.
    // The outputs keep their values, so callers set them to 0 first.
    if (!std::isfinite(d) || d == 0.0) return;
    centre = (ComplexConj(a - t.delta * c.centre) * q - r2 * (ComplexConj(t.delta) * b)) / d;
    // The factor loop comes from a·b - Δ = S12·S21. d is negative when the pole lies inside the
    // circle, hence the absolute value.
    radius = c.radius * t.loop / std::fabs(d);
}

// Mismatch circle M against the reflection (a - Δ·P) / (1 - b·P).
void MismatchCircle(const TwoPort& t, const AComplex& p, const AComplex& a, const AComplex& b, double m,
                    AComplex& centre, double& radius)
{
    const AComplex q = AComplex(1.0) - b * p;
    const AComplex n = a - t.delta * p;
    const double nn = Norm(n);
    // With ρ = n / q the two results equal M·conj(ρ) / (1 - (1 - M)|ρ|²) and √(1 - M)·(1 - |ρ|²) /
    // (1 - (1 - M)|ρ|²). For ρ = 0.5 and M = 0.5 they are about 0.286 and 0.606; M = 1 shrinks the
    // circle to the point conj(ρ).
    const double A = 1.0 / (Norm(q) - nn);
    centre = q * ComplexConj(n) / (nn + 1.0 / (A * m));
    radius = std::sqrt(1.0 - m) / (1.0 + A * m * nn);
}

} // namespace

bool ParseDesignCircleName(const AString& name, DesignCircleRequest& request)
{
    if (name == L"KCL" || name == L"KCS") {
        // Each branch resets the request once the kind is known, so a reused request keeps no
        // gamma or mismatch from an earlier name and a refused name changes nothing.
        request = DesignCircleRequest();
        request.kind = name == L"KCL" ? Kind::kKCL : Kind::kKCS;
        return true;
    }
    std::vector<AString> captures;
    if (name.Match(L"*(gain=*)", captures, true) && captures.size() == 2) {
        const Kind kind = FindKind(captures[0], kGainKinds);
        if (kind == Kind::kNone) return false;
        request = DesignCircleRequest();
        request.kind = kind;
        request.value = CircleValue(captures[1]);
        return true;
    }
    captures.clear();
    // The longer form is tried first because the shorter pattern would also accept such a name and
    // take the mismatch text into the gain.
    bool gamma = name.Match(L"*(gamma=* gain=* mismatch=*)", captures, true) && captures.size() == 4;
    if (!gamma) {
        captures.clear();
        gamma = name.Match(L"*(gamma=* gain=*)", captures, true) && captures.size() == 3;
    }
    if (gamma) {
        const Kind kind = FindKind(captures[0], kGammaKinds);
        if (kind == Kind::kNone) return false;
        request = DesignCircleRequest();
        request.kind = kind;
        request.gamma = GammaValue(captures[1]);
        request.value = CircleValue(captures[2]);
        if (captures.size() == 4) request.mismatch = CircleValue(captures[3]);
        return true;
    }
    captures.clear();
    if (name.Match(L"NC(value=*)", captures, true) && captures.size() == 1) {
        request = DesignCircleRequest();
        request.kind = Kind::kNC;
        request.value = CircleValue(captures[0]);
        return true;
    }
    return false;
}

bool DesignCircleNeedsK(DesignCircleKind kind)
{
    // These are the kinds that go through GainCircle, the one formula that reads K. The others
    // must not ask for it, or a missing K curve would fail them needlessly.
    switch (kind) {
    case Kind::kGPCL:
    case Kind::kGPCS:
    case Kind::kGACL:
    case Kind::kGACS:
    case Kind::kRHOL:
    case Kind::kRHOS:
    case Kind::kMCL:
    case Kind::kMCS: return true;
    default: return false;
    }
}

bool DesignCircleNeedsNoise(DesignCircleKind kind) { return kind == Kind::kNC; }

void ComputeDesignCircle(const DesignCircleRequest& request, const DesignCircleInputs& in, AComplex& centre,
                         double& radius, bool& inside)
{
    const TwoPort t(in);
    const double g = request.value;
    switch (request.kind) {
    case Kind::kKCL:
    case Kind::kKCS: {
        const bool load = request.kind == Kind::kKCL;
        const AComplex& own = load ? t.s22 : t.s11;
        const AComplex& other = load ? t.s11 : t.s22;
        const double d = (load ? t.n22 : t.n11) - t.nd;
        centre = ComplexConj(own - t.delta * ComplexConj(other)) / d;
        radius = t.loop / d;
        // The flag is only ever set to true, so the caller has to pass it in as false.
        if (d < 0.0) inside = true;
        break;
    }
    case Kind::kGPCL:
    case Kind::kGACS: {
        const Circle c = request.kind == Kind::kGPCL ? t.LoadPowerGain(g) : t.SourceAvailableGain(g);
        centre = c.centre;
        radius = c.radius;
        break;
    }
    case Kind::kGPCS:
        centre = AComplex();
        radius = 0.0;
        ConjugateImage(t, t.LoadPowerGain(g), t.s11, t.s22, centre, radius);
        break;
    case Kind::kGACL:
        centre = AComplex();
        radius = 0.0;
        ConjugateImage(t, t.SourceAvailableGain(g), t.s22, t.s11, centre, radius);
        break;
    case Kind::kRCL:
    case Kind::kRCS: {
        centre = AComplex();
        radius = 0.0;
        const bool load = request.kind == Kind::kRCL;
        const double rho2 = g * g;
        // For ρ = 1 this denominator and the centre become those of the stability circle. d is 0
        // when |Δ| equals ρ times the own reflection's magnitude, and the zeros set above remain.
        const double d = rho2 * (load ? t.n22 : t.n11) - t.nd;
        if (std::isfinite(d) && d != 0.0) {
            const AComplex& own = load ? t.s22 : t.s11;
            const AComplex& other = load ? t.s11 : t.s22;
            centre = ComplexConj(rho2 * own - t.delta * ComplexConj(other)) / d;
            radius = g * ComplexAbs(t.s12) * ComplexAbs(t.s21) / std::fabs(d);
        }
        break;
    }
    case Kind::kRHOL: {
        // The source is fixed first, as the point of the gain circle nearest the requested Γ; the
        // output reflection it causes is then conjugated. The radius is not assigned here.
        const AComplex p = NearestPoint(t.SourceAvailableGain(g), request.gamma);
        centre = ComplexConj(t.s22 + t.s12 * t.s21 * p / (AComplex(1.0) - t.s11 * p));
        break;
    }
    case Kind::kRHOS: {
        const AComplex p = NearestPoint(t.LoadPowerGain(g), request.gamma);
        centre = ComplexConj(t.s11 + t.s12 * t.s21 * p / (AComplex(1.0) - t.s22 * p));
        break;
    }
    case Kind::kMCL:
        MismatchCircle(t, NearestPoint(t.SourceAvailableGain(g), request.gamma), t.s22, t.s11, request.mismatch,
                       centre, radius);
        break;
    case Kind::kMCS:
        MismatchCircle(t, NearestPoint(t.LoadPowerGain(g), request.gamma), t.s11, t.s22, request.mismatch, centre,
                       radius);
        break;
    case Kind::kNC: {
        // F = 2, Fmin = 1.5, Rn = 0.5 and Γopt = 0 give n = 0.25, centre 0 and radius about 0.447.
        // At F = Fmin, n is 0 and the circle is the point Γopt.
        const double n = (g - in.fmin) * Norm(AComplex(1.0) + in.gopt) / (4.0 * in.rn);
        centre = in.gopt / (n + 1.0);
        radius = std::sqrt(n * n + n * (1.0 - Norm(in.gopt))) / (n + 1.0);
        break;
    }
    case Kind::kNone: break;
    }
    // Runs after every kind, so it also clears a non-finite value the caller passed in and the
    // kind did not overwrite.
    if (!std::isfinite(centre.re) || !std::isfinite(centre.im)) centre = AComplex();
    if (!std::isfinite(radius)) radius = 0.0;
}

namespace {

bool Finite(const AComplex& a) { return std::isfinite(a.re) && std::isfinite(a.im); }

// The first value of a real curve at the point; false when there is none or it is not finite.
bool FirstReal(OrvelSolutionData& data, const AString& analysis, const AString& domain, const wchar_t* quantity,
               const Variation& point, const AString& sweep, const std::vector<double>& values, double& out)
{
    std::vector<double> x, y;
    data.GetRealCurve(analysis, domain, quantity, point, sweep, values, x, y);
    // Only the first value counts, since the curve is asked for at a single report point.
    if (y.empty() || !std::isfinite(y.front())) return false;
    out = y.front();
    return true;
}

} // namespace

bool ComputeDesignCircles(const AString& analysis, const AString& domain, const AString& circleName,
                          const AString& primarySweep, const Variation& point, const Variation& designPoint,
                          const std::vector<double>& pointValues, const AString& variationKey,
                          const NetworkSolutionMap& solutions, OrvelSolutionData& data, AComplex& centre,
                          double& radius, bool& inside)
{
    DesignCircleRequest request;
    if (!ParseDesignCircleName(circleName, request)) return false;
    DesignCircleInputs in;
    // The pointers and the names below run in the same order; the loop pairs them by index.
    AComplex* const s[] = {&in.s11, &in.s12, &in.s21, &in.s22};
    const wchar_t* const names[] = {L"S11", L"S12", L"S21", L"S22"};
    if (solutions.empty()) return false;
    NetworkQuantityEvaluator evaluator(variationKey, solutions);
    std::vector<AComplex> values;
    for (int i = 0; i < 4; ++i) {
        values.clear();
        if (!evaluator.Evaluate(names[i], designPoint, primarySweep, pointValues, values) ||
            values.empty() || !Finite(values.front()))
            return false;
        *s[i] = values.front();
    }
    // All inputs are collected in the local `in` before the outputs are written, which is why an
    // early return leaves them untouched.
    if (DesignCircleNeedsK(request.kind) &&
        !FirstReal(data, analysis, domain, L"K", point, primarySweep, pointValues, in.k))
        return false;
    if (DesignCircleNeedsNoise(request.kind)) {
        if (!FirstReal(data, analysis, domain, L"FMIN", point, primarySweep, pointValues, in.fmin) ||
            !FirstReal(data, analysis, domain, L"RN", point, primarySweep, pointValues, in.rn))
            return false;
        std::vector<double> x, re, im;
        data.GetComplexCurve(analysis, domain, L"GOPT", point, primarySweep, pointValues, x, re, im);
        if (re.empty() || im.empty() || !std::isfinite(re.front()) || !std::isfinite(im.front())) return false;
        in.gopt = AComplex(re.front(), im.front());
    }
    ComputeDesignCircle(request, in, centre, radius, inside);
    return true;
}
