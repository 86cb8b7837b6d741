// Design circles: the names, the degenerate cases, the circles checked against the defining
// properties of their points on random stable and unstable two-ports, and the whole path from a
// linear-network result.
#include "network/NetworkModalSolution.h"
#include "soldata/OrvelDesignCircles.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/tests/smallsig_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace smallsig;
using Kind = DesignCircleKind;

// C and A carry values between the module's AComplex and std::complex, so expected values can be
// worked out with the standard complex functions.
cd C(const AComplex& a) { return cd(a.re, a.im); }
AComplex A(const cd& c) { return AComplex(c.real(), c.imag()); }

TEST(DesignCircleNames, KindsParametersAndDecibels)
{
    struct Case {
        const wchar_t* name;
        bool parses;
        Kind kind;
        double value;
        cd gamma;
        double mismatch;
    };
    // A dB suffix is read as a power ratio, 10^(x/10): 3 dB becomes 10^0.3, about 1.995, and 10 dB
    // becomes exactly 10.
    const double db3 = std::pow(10.0, 0.3), db10 = 10.0, db2 = std::pow(10.0, 0.2);
    // The kind is case-sensitive and must match in full, while the unit may be "dB" or "db" and a
    // "W" leaves the number as it is. Unreadable numbers do not refuse the name: "junk" gives 0,
    // and "0.5-jx" keeps the real part with imaginary part 0. A gamma without a "j" is read as 0,
    // so "gamma=0.5" expects {}. A gamma part on a plain gain kind such as GPCL is refused.
    const Case cases[] = {
        {L"KCL", true, Kind::kKCL, 0, {}, 0},
        {L"KCS", true, Kind::kKCS, 0, {}, 0},
        {L"kcl", false, Kind::kNone, 0, {}, 0},
        {L"KCL ", false, Kind::kNone, 0, {}, 0},
        {L"GPCL(gain=3dB)", true, Kind::kGPCL, db3, {}, 0},
        {L"GPCL(gain=3db)", true, Kind::kGPCL, db3, {}, 0},
        {L"GPCL(gain=3)", true, Kind::kGPCL, 3, {}, 0},
        {L"GPCL(gain=3W)", true, Kind::kGPCL, 3, {}, 0},
        {L"GACS(gain=junk)", true, Kind::kGACS, 0, {}, 0},
        {L"RCS(gain=0.5)", true, Kind::kRCS, 0.5, {}, 0},
        {L"gpcl(gain=3)", false, Kind::kNone, 0, {}, 0},
        {L"XYZ(gain=3)", false, Kind::kNone, 0, {}, 0},
        {L"RHOL(gamma=0.5 gain=10dB)", true, Kind::kRHOL, db10, {}, 0},
        {L"RHOS(gamma=0.5-j0.3 gain=2)", true, Kind::kRHOS, 2, {0.5, -0.3}, 0},
        {L"RHOS(gamma=-0.5+j0.25 gain=2)", true, Kind::kRHOS, 2, {-0.5, 0.25}, 0},
        {L"RHOS(gamma=j0.25 gain=2)", true, Kind::kRHOS, 2, {0, 0.25}, 0},
        {L"RHOS(gamma=0.5-jx gain=2)", true, Kind::kRHOS, 2, {0.5, 0}, 0},
        {L"MCL(gamma=0+j0 gain=10dB)", true, Kind::kMCL, db10, {}, 0},
        {L"MCS(gamma=0.1+j0.2 gain=10dB mismatch=0.8)", true, Kind::kMCS, db10, {0.1, 0.2}, 0.8},
        {L"GPCL(gamma=0.1+j0.2 gain=10dB)", false, Kind::kNone, 0, {}, 0},
        {L"NC(value=2dB)", true, Kind::kNC, db2, {}, 0},
        {L"NC(value=2", false, Kind::kNone, 0, {}, 0},
        {L"", false, Kind::kNone, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AString(c.name).UTF8());
        DesignCircleRequest r;
        // No case expects -1, so finding it again after a refused name shows that the parser left
        // the value alone.
        r.value = -1;
        ASSERT_EQ(ParseDesignCircleName(c.name, r), c.parses);
        if (!c.parses) {
            EXPECT_EQ(r.value, -1);
            continue;
        }
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_DOUBLE_EQ(r.value, c.value);
        EXPECT_EQ(C(r.gamma), c.gamma);
        EXPECT_EQ(r.mismatch, c.mismatch);
    }
}

// Fills the S-parameters and derives K from them; std::norm is the squared magnitude. For S11 = 0,
// S12 = 0.5, S21 = 1, S22 = 0.5, Δ is -0.5 and K = (1 - 0 - 0.25 + 0.25) / (2 · 0.5) = 1. The
// noise fields keep their defaults until a test sets them. S12·S21 = 0 divides by zero, so a
// caller with such a two-port must set K itself.
DesignCircleInputs Inputs(cd s11, cd s12, cd s21, cd s22)
{
    DesignCircleInputs in;
    in.s11 = A(s11);
    in.s12 = A(s12);
    in.s21 = A(s21);
    in.s22 = A(s22);
    const cd delta = s11 * s22 - s12 * s21;
    in.k = (1 - std::norm(s11) - std::norm(s22) + std::norm(delta)) / (2 * std::abs(s12 * s21));
    return in;
}

// The 7s are marks: a centre or radius still at 7 after a call was not written by the computation.
struct Result {
    AComplex centre{7, 7};
    double radius = 7;
    bool inside = false;
};

// Parses the name and computes its circle in one step. The parse check is an EXPECT because
// gtest's ASSERT macros cannot be used in a function that returns a value, so after a failed parse
// the computation still runs.
Result Circle(const wchar_t* name, const DesignCircleInputs& in)
{
    DesignCircleRequest r;
    EXPECT_TRUE(ParseDesignCircleName(name, r)) << AString(name).UTF8();
    Result out;
    ComputeDesignCircle(r, in, out.centre, out.radius, out.inside);
    return out;
}

TEST(DesignCircleFormulas, DegenerateAndBoundaryCases)
{
    // S11 = 0: Δ = -S12·S21, |Δ| = 0.5 = |S22|.
    const DesignCircleInputs equal = Inputs(0, 0.5, 1, 0.5);
    // The load stability circle divides by |S22|² - |Δ|², here 0.25 - 0.25 = 0. The expected
    // answer is a point at the origin instead of an infinite circle.
    Result r = Circle(L"KCL", equal);
    EXPECT_EQ(C(r.centre), cd(0, 0));
    EXPECT_EQ(r.radius, 0);
    EXPECT_FALSE(r.inside);
    // |S22| < |Δ|: the radius keeps its sign and the stable region is inside.
    r = Circle(L"KCL", Inputs(0, 0.5, 1, 0.3));
    // Here |S22|² - |Δ|² = 0.09 - 0.25 = -0.16, so the radius 0.5 / -0.16 is about -3.1. Code that
    // draws or samples this circle needs the absolute value.
    EXPECT_LT(r.radius, 0);
    EXPECT_TRUE(r.inside);
    // A gain too high for the load circle: |Δ| > |S22| makes Dp <= 0.
    const DesignCircleInputs strong = Inputs(cd(0.9, 0), cd(0.5, 0), cd(2, 0), cd(0.1, 0));
    // Δ = 0.09 - 1 = -0.91 and the gain over |S21|² is 5 / 4 = 1.25, so Dp = 1 + 1.25 · (0.01 -
    // 0.8281), about -0.02.
    r = Circle(L"GPCL(gain=5)", strong);
    EXPECT_EQ(C(r.centre), cd(0, 0));
    EXPECT_EQ(r.radius, 0);
    r = Circle(L"GPCS(gain=5)", strong);
    // The source circle is the load circle seen through the conjugate input reflection. A load
    // circle shrunk to the load 0 gives an input reflection of S11, hence conj(S11).
    EXPECT_EQ(C(r.centre), std::conj(C(strong.s11)));
    EXPECT_EQ(r.radius, 0);
    const DesignCircleInputs amp = Inputs(cd(0.3, -0.2), cd(0.05, 0.01), cd(2.0, 1.0), cd(-0.6, 0.1));
    // A unilateral two-port has no reflection-magnitude circle.
    DesignCircleInputs unilateral = Inputs(cd(0.3, 0.1), 0, cd(3, 0), cd(0.2, -0.4));
    // With S12 = 0 the helper's division gives an infinite K; a finite one makes the missing
    // feedback the only special thing about this case.
    unilateral.k = 2;
    // Without S12 the input reflection is S11 for every load, so no set of loads can bring its
    // magnitude to the requested 1.
    r = Circle(L"RCL(gain=1)", unilateral);
    EXPECT_EQ(r.radius, 0);
    // Without a "j" Γ is 0: the source point nearest the origin.
    const Result ga = Circle(L"GACS(gain=2)", amp);
    // The point p below is only meaningful on a real circle, so the test stops here if there is
    // none.
    ASSERT_GT(ga.radius, 0);
    const cd ca = C(ga.centre);
    // Going from the centre towards the origin by one radius reaches the nearest point, whether
    // the origin lies inside or outside the circle.
    const cd p = ca - ga.radius * ca / std::abs(ca);
    r = Circle(L"RHOL(gamma=0.5 gain=2)", amp);
    const cd s11 = C(amp.s11), s12 = C(amp.s12), s21 = C(amp.s21), s22 = C(amp.s22);
    // The expected centre is the conjugate of the output reflection seen with source p, which is
    // the load that matches the output.
    const cd want = std::conj(s22 + s12 * s21 * p / (1.0 - s11 * p));
    EXPECT_NEAR(std::abs(C(r.centre) - want), 0, 1e-12);
    EXPECT_EQ(r.radius, 7);  // not written
    // Without a mismatch part M = 0: centre 0, radius 1.
    r = Circle(L"MCL(gamma=0+j0 gain=2)", amp);
    // A mismatch of 0 means no power is transferred, which holds for loads with |Γ| = 1, so the
    // circle is the unit circle.
    EXPECT_NEAR(std::abs(C(r.centre)), 0, 1e-15);
    EXPECT_DOUBLE_EQ(r.radius, 1);
    // Noise at Fmin itself: the point Γopt.
    DesignCircleInputs noisy = amp;
    // This is the number "2dB" parses to, so the excess noise F - Fmin is zero and the circle
    // shrinks to a point.
    noisy.fmin = std::pow(10.0, 0.2);
    noisy.rn = 0.4;
    noisy.gopt = AComplex(0.3, -0.2);
    r = Circle(L"NC(value=2dB)", noisy);
    EXPECT_EQ(C(r.centre), cd(0.3, -0.2));
    EXPECT_EQ(r.radius, 0);
    // Non-numbers in the inputs never leave a non-finite circle.
    DesignCircleInputs broken = amp;
    broken.k = std::nan("");
    r = Circle(L"GACS(gain=2)", broken);
    // Only finiteness is required here; the values themselves are left open.
    EXPECT_TRUE(std::isfinite(r.centre.re) && std::isfinite(r.centre.im) && std::isfinite(r.radius));
}

// Reflections of a two-port with the other port terminated.
struct TwoPort {
    cd s11, s12, s21, s22;
    // Reflection at one port with the given termination on the other. These direct definitions
    // share no code with the circle formulas, so they can check them.
    cd In(cd load) const { return s11 + s12 * s21 * load / (1.0 - s22 * load); }
    cd Out(cd source) const { return s22 + s12 * s21 * source / (1.0 - s11 * source); }
    // Power delivered to the load over power entering the input, which does not depend on the
    // source. With load 0 it reduces to |S21|² / (1 - |S11|²).
    double PowerGain(cd load) const
    {
        return std::norm(s21) * (1 - std::norm(load)) / (std::norm(1.0 - s22 * load) * (1 - std::norm(In(load))));
    }
    // The mirror image for the source side: available output power over available source power,
    // independent of the load. With source 0 it is |S21|² / (1 - |S22|²).
    double AvailableGain(cd source) const
    {
        return std::norm(s21) * (1 - std::norm(source)) / (std::norm(1.0 - s11 * source) * (1 - std::norm(Out(source))));
    }
};

// Fraction of the available power that passes between two facing reflections. It is 1 when b =
// conj(a), as for 0.5 and 0.5, 0.75 for 0.5 and 0, and 0 when either magnitude is 1.
double Mismatch(cd a, cd b) { return (1 - std::norm(a)) * (1 - std::norm(b)) / std::norm(1.0 - a * b); }

// Samples twelve points at angles 0.3 to 5.8 rad, less than a full turn, so none repeats. The
// absolute radius is needed because a stability circle's radius may be negative.
std::vector<cd> PointsOn(const Result& r)
{
    std::vector<cd> points;
    for (int k = 0; k < 12; ++k) points.push_back(C(r.centre) + std::abs(r.radius) * std::polar(1.0, 0.3 + k * 0.5));
    return points;
}

// The tolerance is relative for wanted values above 1 and an absolute 1e-10 below that, so small
// targets do not demand impossible precision. A NaN fails the comparison too.
void ExpectRelative(double got, double want, const char* what)
{
    EXPECT_LT(std::fabs(got - want), 1e-10 * std::max(1.0, std::fabs(want))) << what << ": " << got << " vs " << want;
}

TEST(DesignCircleFormulas, PointsOfEveryCircleHaveItsProperty)
{
    // The fixed seed makes runs repeatable, but the distribution's output may differ between
    // standard libraries, so nothing below may depend on particular two-ports.
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> unit(-1, 1);
    // Each part lies within ±scale, so the magnitude can reach scale · √2: up to 0.85 for S11 and
    // S22 below, which keeps both ports passive when the other is matched.
    auto reflection = [&](double scale) { return cd(unit(random), unit(random)) * scale; };
    int stable = 0, unstable = 0, loadCircles = 0, sourceCircles = 0;
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        const TwoPort t{reflection(0.6), reflection(0.3), reflection(4.0), reflection(0.6)};
        const DesignCircleInputs in = Inputs(t.s11, t.s12, t.s21, t.s22);
        // Unconditional stability needs both K > 1 and |Δ| < 1; K alone would count some unstable
        // two-ports as stable.
        const double delta = std::abs(t.s11 * t.s22 - t.s12 * t.s21);
        (in.k > 1 && delta < 1 ? stable : unstable) += 1;

        for (const cd g : PointsOn(Circle(L"KCL", in))) ExpectRelative(std::abs(t.In(g)), 1, "KCL |in|");
        for (const cd g : PointsOn(Circle(L"KCS", in))) ExpectRelative(std::abs(t.Out(g)), 1, "KCS |out|");
        for (const cd g : PointsOn(Circle(L"RCL(gain=0.7)", in))) ExpectRelative(std::abs(t.In(g)), 0.7, "RCL");
        // The decibel value is converted as a power ratio although it is compared with a
        // reflection magnitude: -3 dB means |out| = 10^-0.3, about 0.501.
        for (const cd g : PointsOn(Circle(L"RCS(gain=-3dB)", in)))
            ExpectRelative(std::abs(t.Out(g)), std::pow(10.0, -0.3), "RCS");

        // Gains below the two-port's |S21|² keep the gain circles real.
        const double g = 0.5 * std::norm(t.s21);
        // Seventeen significant digits bring a double back unchanged through the text, so the
        // parsed gain equals g and rounding cannot use up the 1e-10 tolerance.
        const AString gain = AString::Format(L"(gain=%.17g)", g);
        const Result gpcl = Circle((L"GPCL" + gain).c_str(), in);
        const Result gacs = Circle((L"GACS" + gain).c_str(), in);
        // A radius of 0 means that this two-port has no such circle at this gain. Its property
        // checks are skipped, and the counter records how many were really made.
        if (gpcl.radius > 0) {
            ++loadCircles;
            for (const cd l : PointsOn(gpcl)) ExpectRelative(t.PowerGain(l), g, "GPCL gain");
            // The load circle seen through the conjugate input reflection.
            const Result gpcs = Circle((L"GPCS" + gain).c_str(), in);
            for (const cd l : PointsOn(gpcl))
                ExpectRelative(std::abs(std::conj(t.In(l)) - C(gpcs.centre)), gpcs.radius, "GPCS");
        }
        if (gacs.radius > 0) {
            ++sourceCircles;
            for (const cd s : PointsOn(gacs)) ExpectRelative(t.AvailableGain(s), g, "GACS gain");
            const Result gacl = Circle((L"GACL" + gain).c_str(), in);
            for (const cd s : PointsOn(gacs))
                ExpectRelative(std::abs(std::conj(t.Out(s)) - C(gacl.centre)), gacl.radius, "GACL");
        }

        // Reflection points and mismatch circles from the point of the gain circle nearest Γ.
        const cd gamma(0.2, -0.1);
        // The name must spell the same Γ as the variable gamma, since nearest() works out the
        // expected point from that variable.
        const AString gammaName = AString::Format(L"(gamma=0.2-j0.1 gain=%.17g mismatch=0.9)", g);
        auto nearest = [&](const Result& c) {
            const cd d = gamma - C(c.centre);
            return C(c.centre) + c.radius * d / std::abs(d);
        };
        if (gacs.radius > 0) {
            const cd p = nearest(gacs);
            // Confirms that the chosen source really has the gain g before it serves as the
            // reference for RHOL and MCL.
            ExpectRelative(t.AvailableGain(p), g, "RHOL source on the circle");
            const Result rhol = Circle((L"RHOL" + gammaName).c_str(), in);
            EXPECT_LT(std::abs(C(rhol.centre) - std::conj(t.Out(p))), 1e-10 * std::max(1.0, std::abs(t.Out(p))));
            for (const cd l : PointsOn(Circle((L"MCL" + gammaName).c_str(), in)))
                ExpectRelative(Mismatch(l, t.Out(p)), 0.9, "MCL mismatch");
        }
        if (gpcl.radius > 0) {
            // The roles are swapped from here: p is a load on the power-gain circle, so the source
            // side is compared with the input reflection.
            const cd p = nearest(gpcl);
            const Result rhos = Circle((L"RHOS" + gammaName).c_str(), in);
            EXPECT_LT(std::abs(C(rhos.centre) - std::conj(t.In(p))), 1e-10 * std::max(1.0, std::abs(t.In(p))));
            for (const cd s : PointsOn(Circle((L"MCS" + gammaName).c_str(), in)))
                ExpectRelative(Mismatch(s, t.In(p)), 0.9, "MCS mismatch");
        }

        // Noise circle: F(Γs) = Fmin + 4·Rn·|Γs − Γopt|² / (|1 + Γopt|²·(1 − |Γs|²)).
        DesignCircleInputs noisy = in;
        noisy.fmin = 1.0 + 0.5 * std::fabs(unit(random));
        noisy.rn = 0.1 + 0.5 * std::fabs(unit(random));
        // The magnitude stays below 0.7 · √2, about 0.99, so Γopt is a passive source.
        const cd gopt = reflection(0.7);
        noisy.gopt = A(gopt);
        // Any value above Fmin leaves a positive excess noise and so a real circle; 1.4 times Fmin
        // is well clear of it.
        const double F = noisy.fmin * 1.4;
        for (const cd s : PointsOn(Circle(AString::Format(L"NC(value=%.17g)", F).c_str(), noisy))) {
            const double f = noisy.fmin + 4 * noisy.rn * std::norm(s - gopt) / (std::norm(1.0 + gopt) * (1 - std::norm(s)));
            ExpectRelative(f, F, "NC");
        }
    }
    // These minimums keep the test from passing with nothing checked, as would happen if the gain
    // circles came out with radius 0 or the two-ports were all of one stability class.
    EXPECT_GT(stable, 3);
    EXPECT_GT(unstable, 3);
    EXPECT_GT(loadCircles, 20);
    EXPECT_GT(sourceCircles, 20);
}

// The whole path on a linear-network result: S from the variation's network solution, K and the
// noise parameters from the file.
struct CircleFile {
    explicit CircleFile(const Shape& s) : shape(s), file(File(s)), data(AString(file.path()))
    {
        // The data must be loaded before the network solution is built from it. The solution is
        // stored under the empty variation, the one looked up later with L"".
        data.Load();
        solutions.emplace(AString(), BuildNetworkSolution(L"LNA", L"Sweep", {}, shape.frequencies, {L"P1", L"P2"},
                                                          true, data));
    }
    // Asks for the circle at 2 GHz, index 1 of the default frequencies. The result says whether a
    // circle could be computed.
    bool Compute(const wchar_t* name, Result& r)
    {
        const Variation point{{L"F", 2e9}};
        return ComputeDesignCircles(L"LNA", L"Sweep", name, L"F", point, {}, {2e9}, L"", solutions, data, r.centre,
                                    r.radius, r.inside);
    }
    // The order of these members matters: they are constructed from top to bottom, so the file
    // exists before data takes its path, and destroyed in reverse, so data goes before the file.
    Shape shape;
    temp_file file;
    OrvelSolutionData data;
    NetworkSolutionMap solutions;
};

// An amplifier between 50-ohm ports whose admittances grow by 10 % of the first value per
// frequency step: at index 1, Y21 is 1.1 · (0.08 - 0.02j) = 0.088 - 0.022j.
Shape AmplifierShape()
{
    Shape shape;
    shape.impedances = {{50, 0}, {50, 0}};
    shape.y = [](size_t, size_t f, int i, int j) {
        const cd y[2][2] = {{cd(0.01, 0.004), cd(-0.0005, -0.0002)}, {cd(0.08, -0.02), cd(0.006, 0.003)}};
        return y[i][j] * (1.0 + 0.1 * double(f));
    };
    return shape;
}

TEST(ComputeDesignCircles, FromALinearNetworkResult)
{
    const Shape shape = AmplifierShape();
    CircleFile f(shape);
    DesignCircleInputs in;
    std::vector<AComplex> s;
    for (const auto& [name, target] : {std::pair{L"S11", &in.s11}, std::pair{L"S12", &in.s12},
                                       std::pair{L"S21", &in.s21}, std::pair{L"S22", &in.s22}}) {
        s.clear();
        ASSERT_TRUE(EvaluateNetworkQuantity(L"", f.solutions, name, {}, L"F", {2e9}, s));
        *target = s[0];
    }
    // Point 0, frequency index 1 is the 2 GHz sample, where the fixture's default functions give K
    // = 2.5, Fmin = 1.3, Rn = 0.31 and Γopt = 0.3 + 0.1j.
    in.k = shape.k(0, 1);
    in.fmin = shape.fmin(0, 1);
    in.rn = shape.rn(0, 1);
    in.gopt = A(shape.gopt(0, 1));
    for (const wchar_t* name : {L"KCL", L"KCS", L"GPCL(gain=10)", L"GACS(gain=10)", L"GPCS(gain=10)",
                                L"RCL(gain=0.5)", L"RHOS(gamma=0.1+j0.1 gain=10)", L"MCS(gamma=0+j0 gain=10 mismatch=0.5)",
                                L"NC(value=2)"}) {
        SCOPED_TRACE(AString(name).UTF8());
        Result got, want;
        ASSERT_TRUE(f.Compute(name, got));
        DesignCircleRequest r;
        ASSERT_TRUE(ParseDesignCircleName(name, r));
        ComputeDesignCircle(r, in, want.centre, want.radius, want.inside);
        // Exact equality is intended: the expected circle comes from ComputeDesignCircle with
        // inputs gathered by hand, so a difference points to how the full path collects its
        // inputs.
        EXPECT_EQ(got.centre, want.centre);
        EXPECT_EQ(got.radius, want.radius);
        EXPECT_EQ(got.inside, want.inside);
        // RHOS yields a point and leaves the radius at 7. For the other kinds this rules out that
        // both sides agree merely because neither wrote a radius.
        if (r.kind != Kind::kRHOS) {
            EXPECT_NE(got.radius, 7);
        }
    }
}

TEST(ComputeDesignCircles, MissingDataDrawsNoCircle)
{
    struct Case {
        const char* what;
        bool withK, noise, emptyMap, onePort;
        const wchar_t* name;
        bool ok;
    };
    // Each row takes away one ingredient and names a circle that needs it. The KCS row is the
    // counterpart: a stability circle follows from the S-parameters alone, so a missing K must not
    // stop it.
    const Case cases[] = {
        {"everything there", true, true, false, false, L"GPCL(gain=2)", true},
        {"no network solution", true, true, true, false, L"KCL", false},
        {"a name of no form", true, true, false, false, L"KCL ", false},
        {"a kind its form lacks", true, true, false, false, L"RHOX(gamma=0 gain=1)", false},
        {"no K for a gain circle", false, true, false, false, L"GPCL(gain=2)", false},
        {"no K needed for stability", false, true, false, false, L"KCS", true},
        {"no noise parameters", true, false, false, false, L"NC(value=2)", false},
        {"a one-port has no S12", true, true, false, true, L"KCL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shape shape = AmplifierShape();
        shape.withK = c.withK;
        shape.noise = c.noise;
        if (c.onePort) shape.ports = {"P1"};
        CircleFile f(shape);
        if (c.onePort) {
            // The constructor built a solution for P1 and P2. It is removed and rebuilt with P1
            // alone under the same key, so that S12 cannot be found.
            f.solutions.clear();
            f.solutions.emplace(AString(), BuildNetworkSolution(L"LNA", L"Sweep", {}, shape.frequencies, {L"P1"},
                                                                true, f.data));
        }
        if (c.emptyMap) f.solutions.clear();
        Result r;
        EXPECT_EQ(f.Compute(c.name, r), c.ok);
        if (!c.ok) {
            // A refused request must leave the caller's centre, radius and inside flag as they
            // were.
            EXPECT_EQ(r.centre, AComplex(7, 7));
            EXPECT_EQ(r.radius, 7);
            EXPECT_FALSE(r.inside);
        }
    }
}

}  // namespace
