// Design circles: the formulas of every circle kind over a 10,000-point two-port (random
// stable and unstable S parameters), one kind at a time and all thirteen in one pass, each
// against a plain reference loop of the same formulas written with std::complex and the
// trigonometric nearest-point form; and the whole ComputeDesignCircles path of one report point
// (name, network solution, curves of the result file) against reading the four S parameters
// straight from the solution's data point.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "network/NetworkData.h"
#include "network/NetworkModalSolution.h"
#include "network/NetworkQuantityKind.h"
#include "soldata/OrvelDesignCircles.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/tests/solution_fixture.h"

namespace {

using cd = std::complex<double>;
// Times the library's design-circle computation and a std::complex version of the same formulas on
// one shared set of random two-ports. Circle kinds are numbered by their position in kNames; the
// library side parses that name into a request, while Ref::Compute switches on the number and
// carries the name's parameters as literals. The last two benchmarks use a loaded solution file
// instead, comparing the full lookup by name with reading the S parameters from one data point.
// Sums of centre and radius exist only to keep the work from being optimised away.
constexpr size_t kPoints = 10000;

const std::vector<DesignCircleInputs>& TwoPorts()
{
    static const std::vector<DesignCircleInputs> points = [] {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> u(-1, 1);
        std::vector<DesignCircleInputs> out(kPoints);
        for (DesignCircleInputs& in : out) {
            // The ranges give a weak reverse path (s12) and a strong forward one (s21), with
            // reflections up to about 0.85 in magnitude, so k falls on both sides of 1.
            const cd s11(0.6 * u(random), 0.6 * u(random)), s12(0.2 * u(random), 0.2 * u(random));
            const cd s21(3 * u(random), 3 * u(random)), s22(0.6 * u(random), 0.6 * u(random));
            const cd delta = s11 * s22 - s12 * s21;
            in.s11 = AComplex(s11.real(), s11.imag());
            in.s12 = AComplex(s12.real(), s12.imag());
            in.s21 = AComplex(s21.real(), s21.imag());
            in.s22 = AComplex(s22.real(), s22.imag());
            // Rollett's stability factor. Ref takes it from here and does not work it out again,
            // so both sides use the same value.
            in.k = (1 - std::norm(s11) - std::norm(s22) + std::norm(delta)) / (2 * std::abs(s12 * s21));
            // The noise parameters are the same at every point, and the last case of Ref::Compute
            // repeats them as literals; change both together.
            in.fmin = 1.3;
            in.rn = 0.2;
            in.gopt = AComplex(0.3, 0.2);
        }
        return out;
    }();
    return points;
}

// The order is a contract: the index is the benchmark argument and the case number in
// Ref::Compute. Adding a name also means changing the ranges 0 to 12 and the factors of 13 below.
const wchar_t* const kNames[] = {L"KCL",
                                 L"KCS",
                                 L"GPCL(gain=2)",
                                 L"GPCS(gain=2)",
                                 L"GACL(gain=2)",
                                 L"GACS(gain=2)",
                                 L"RCL(gain=0.5)",
                                 L"RCS(gain=0.5)",
                                 L"RHOL(gamma=0.1-j0.2 gain=2)",
                                 L"RHOS(gamma=0.1-j0.2 gain=2)",
                                 L"MCL(gamma=0.1-j0.2 gain=2 mismatch=0.9)",
                                 L"MCS(gamma=0.1-j0.2 gain=2 mismatch=0.9)",
                                 L"NC(value=2dB)"};

// Called ahead of the timed loops, so parsing the name does not count towards the circle times.
DesignCircleRequest Request(const wchar_t* name)
{
    DesignCircleRequest r;
    ParseDesignCircleName(name, r);
    return r;
}

// One circle kind over every point; the sum keeps the work.
double AllPoints(const DesignCircleRequest& request)
{
    double sum = 0;
    for (const DesignCircleInputs& in : TwoPorts()) {
        AComplex centre;
        double radius = 0;
        bool inside = false;
        ComputeDesignCircle(request, in, centre, radius, inside);
        sum += centre.re + radius;
    }
    return sum;
}

void BM_CircleKind(benchmark::State& state)
{
    const DesignCircleRequest request = Request(kNames[state.range(0)]);
    for (auto _ : state) benchmark::DoNotOptimize(AllPoints(request));
    state.SetLabel(AString(kNames[state.range(0)]).UTF8());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPoints));
}
BENCHMARK(BM_CircleKind)->DenseRange(0, 12)->Unit(benchmark::kMicrosecond);

void BM_AllCircleKinds(benchmark::State& state)
{
    std::vector<DesignCircleRequest> requests;
    for (const wchar_t* n : kNames) requests.push_back(Request(n));
    for (auto _ : state) {
        double sum = 0;
        for (const DesignCircleRequest& request : requests) sum += AllPoints(request);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPoints) * 13);
}
BENCHMARK(BM_AllCircleKinds)->Unit(benchmark::kMicrosecond);

// Reference: the same formulas, straight, with std::complex.
struct Ref {
    // d is initialised from the four S parameters and must stay declared after them, since members
    // are initialised in declaration order.
    cd s11, s12, s21, s22, d;
    double k;
    explicit Ref(const DesignCircleInputs& in)
        : s11(in.s11.re, in.s11.im), s12(in.s12.re, in.s12.im), s21(in.s21.re, in.s21.im), s22(in.s22.re, in.s22.im),
          d(s11 * s22 - s12 * s21), k(in.k)
    {
    }
    // Circle of constant gain g (a plain ratio, not dB) in the plane of the port whose reflection
    // is own. With own 0.5, other 0, s12 0.1, s21 2 and g 2: gn is 0.5, d is -0.2, dd is 1.105 and
    // k is 1.975, giving centre 0.226 and radius 0.710. When dd is not positive or not finite,
    // centre and radius stay zero.
    void Gain(double g, const cd& own, const cd& other, cd& c, double& r) const
    {
        const double gn = g / std::norm(s21), l = std::abs(s12 * s21);
        const double dd = 1 + gn * (std::norm(own) - std::norm(d));
        c = 0;
        r = 0;
        if (std::isfinite(dd) && dd > 0) {
            c = gn * std::conj(own - d * std::conj(other)) / dd;
            r = std::sqrt(1 - 2 * k * gn * l + gn * gn * l * l) / std::fabs(dd);
        }
    }
    // Goes from the centre towards gamma by one radius, which gives the closest point whether
    // gamma lies inside or outside. For c = 0.1, r = 0.5 and gamma = 0.1-j0.2 the result is
    // 0.1-j0.5. If gamma is the centre itself, atan2(0, 0) is 0 and the result is c + r.
    static cd Nearest(const cd& c, double r, const cd& gamma)
    {
        const double theta = std::atan2(gamma.imag() - c.imag(), gamma.real() - c.real());
        return c + r * cd(std::cos(theta), std::sin(theta));
    }
    // Adds one circle's centre (real part) and radius to sum. The gain of 2, the gamma and the
    // other constants repeat the parameters in kNames and must change with them.
    void Compute(int kind, double& sum) const
    {
        cd c, p;
        double r = 0;
        const cd gamma(0.1, -0.2);
        switch (kind) {
        case 0:
        case 1: {
            // The load circle is built around s22 and the source circle around s11; the formula is
            // otherwise symmetric.
            const cd& own = kind == 0 ? s22 : s11;
            const cd& other = kind == 0 ? s11 : s22;
            const double dd = std::norm(own) - std::norm(d);
            c = std::conj(own - d * std::conj(other)) / dd;
            r = std::abs(s12 * s21) / dd;
            break;
        }
        case 2: Gain(2, s22, s11, c, r); break;
        case 3:
        case 4: {
            cd cc;
            double rr;
            const bool load = kind == 3;
            // The gain circle is first found at the opposite port, then carried over to this one.
            Gain(2, load ? s22 : s11, load ? s11 : s22, cc, rr);
            const cd& a = load ? s11 : s22;
            const cd& b = load ? s22 : s11;
            // The map z to conj((a - d z) / (1 - b z)) turns a circle into a circle, but the image
            // of the centre is not the new centre, hence the rr * rr terms. ds is zero when the
            // circle runs through the pole 1 / b; the image is then a straight line, and c and r
            // stay zero.
            const double ds = std::norm(1.0 - b * cc) - rr * rr * std::norm(b);
            if (std::isfinite(ds) && ds != 0) {
                c = (std::conj(a - d * cc) * (1.0 - b * cc) - rr * rr * std::conj(d) * b) / ds;
                // The map's scale is |a b - d|, which reduces to |s12 s21| because d is s11 s22 -
                // s12 s21.
                r = rr * std::abs(s12 * s21) / std::fabs(ds);
            }
            break;
        }
        case 5: Gain(2, s11, s22, c, r); break;
        case 6:
        case 7: {
            const cd& own = kind == 6 ? s22 : s11;
            const cd& other = kind == 6 ? s11 : s22;
            // Points where the reflection seen at the other port has magnitude 0.5, squared here
            // to 0.25. With magnitude 1 the centre would be that of cases 0 and 1.
            const double dd = 0.25 * std::norm(own) - std::norm(d);
            c = std::conj(0.25 * own - d * std::conj(other)) / dd;
            r = 0.5 * std::abs(s12) * std::abs(s21) / std::fabs(dd);
            break;
        }
        case 8:
        case 9:
        case 10:
        case 11: {
            const bool source = kind == 8 || kind == 10;  // through the source available-gain circle
            cd cc;
            double rr;
            Gain(2, source ? s11 : s22, source ? s22 : s11, cc, rr);
            // From the gain circle only the point closest to gamma is used as the termination.
            p = Nearest(cc, rr, gamma);
            const cd& a = source ? s22 : s11;
            const cd& b = source ? s11 : s22;
            if (kind < 10) {
                // The conjugate of the reflection seen at the other port with p connected. It is a
                // single point, so r stays 0.
                c = std::conj(a + s12 * s21 * p / (1.0 - b * p));
            } else {
                // n / q is the reflection seen at the other port with p connected; keeping the two
                // apart saves dividing them.
                const cd q = 1.0 - b * p, n = a - d * p;
                const double A = 1 / (std::norm(q) - std::norm(n)), m = 0.9;
                // Circle of constant mismatch m around the conjugate match. With q = 1 and n =
                // 0.5, A is 1.333, the centre is 0.462 and the radius 0.243; with m = 1 it would
                // shrink to the conjugate match itself.
                c = q * std::conj(n) / (std::norm(n) + 1 / (A * m));
                r = std::sqrt(1 - m) / (1 + A * m * std::norm(n));
            }
            break;
        }
        default: {
            const cd gopt(0.3, 0.2);
            // 10^0.2 is the 2 dB of the name as a ratio and 1.3 the minimum noise factor. n comes
            // to 0.616, so the centre is 0.186+j0.124 and the radius 0.592.
            const double n = (std::pow(10.0, 0.2) - 1.3) * std::norm(1.0 + gopt) / (4 * 0.2);
            c = gopt / (n + 1);
            r = std::sqrt(n * n + n * (1 - std::norm(gopt))) / (n + 1);
        }
        }
        // A square root of a negative number in Gain, for example, yields NaN; without these two
        // lines one such point would turn the whole sum into NaN.
        if (!std::isfinite(c.real()) || !std::isfinite(c.imag())) c = 0;
        if (!std::isfinite(r)) r = 0;
        sum += c.real() + r;
    }
};

void BM_CircleKindReference(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const auto& points = TwoPorts();
    for (auto _ : state) {
        double sum = 0;
        // Ref is rebuilt for each kind and point, so d is computed anew each time and not shared
        // between kinds.
        for (const DesignCircleInputs& in : points) Ref(in).Compute(kind, sum);
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(AString(kNames[state.range(0)]).UTF8());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPoints));
}
BENCHMARK(BM_CircleKindReference)->DenseRange(0, 12)->Unit(benchmark::kMicrosecond);

void BM_AllCircleKindsReference(benchmark::State& state)
{
    const auto& points = TwoPorts();
    for (auto _ : state) {
        double sum = 0;
        for (int kind = 0; kind < 13; ++kind)
            for (const DesignCircleInputs& in : points) Ref(in).Compute(kind, sum);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPoints) * 13);
}
BENCHMARK(BM_AllCircleKindsReference)->Unit(benchmark::kMicrosecond);

// The whole path of one report point on the linear-network seed file.
struct PathFixture {
    PathFixture() : file(soltest::LinearNetworkFile()), data(AString(file.path()))
    {
        data.Load();
        NetworkSweepTable table{{L"F", {1e9, 2e9, 3e9, 4e9, 5e9}}, {L"w", {1}}};
        solutions = BuildNetworkSolutionsPerVariation(L"w='1'", L"LNA", L"Sweep", {}, table, {L"P1", L"P2"}, true, data);
    }
    // data is constructed from the path of file, so file must be declared first; it is also
    // destroyed last.
    sdfw::temp_file file;
    OrvelSolutionData data;
    NetworkSolutionMap solutions;
};

PathFixture& Path()
{
    static PathFixture fixture;
    return fixture;
}

void BM_ComputeDesignCirclesPath(benchmark::State& state)
{
    PathFixture& f = Path();
    // The report point carries the sweep variable F as well, while the design variation holds only
    // w.
    const Variation point{{L"w", 1}, {L"F", 3e9}}, design{{L"w", 1}};
    const wchar_t* name = state.range(0) == 0 ? L"KCL" : L"GPCL(gain=10dB)";
    for (auto _ : state) {
        AComplex centre;
        double radius = 0;
        bool inside = false;
        // The name goes in as text on each pass, unlike the requests parsed beforehand in the
        // benchmarks above.
        if (!ComputeDesignCircles(L"LNA", L"Sweep", name, L"F", point, design, {3e9}, L"w='1'", f.solutions, f.data,
                                  centre, radius, inside))
            state.SkipWithError("no circle");
        benchmark::DoNotOptimize(radius);
    }
    state.SetLabel(AString(name).UTF8());
}
BENCHMARK(BM_ComputeDesignCirclesPath)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Reference: the four S parameters straight from the solution's point, then the formulas.
void BM_ComputeDesignCirclesPathReference(benchmark::State& state)
{
    PathFixture& f = Path();
    // Relies on the fixture having produced at least one solution, since the first map entry is
    // dereferenced.
    CNetworkModalSolution& solution = *f.solutions.begin()->second;
    const DesignCircleRequest request = Request(L"KCL");
    for (auto _ : state) {
        CNetworkData* p = solution.FindDataPoint(3e9, 1e-5, true, false);
        // Only the S parameters are filled in: the stability circle depends on nothing else, as
        // cases 0 and 1 of Ref::Compute show. The figure therefore compares with argument 0 of the
        // path benchmark.
        DesignCircleInputs in;
        in.s11 = p->GetQuantityValue(kNQ_S, 0, 0);
        in.s12 = p->GetQuantityValue(kNQ_S, 0, 1);
        in.s21 = p->GetQuantityValue(kNQ_S, 1, 0);
        in.s22 = p->GetQuantityValue(kNQ_S, 1, 1);
        AComplex centre;
        double radius = 0;
        bool inside = false;
        ComputeDesignCircle(request, in, centre, radius, inside);
        benchmark::DoNotOptimize(radius);
    }
}
BENCHMARK(BM_ComputeDesignCirclesPathReference)->Unit(benchmark::kMicrosecond);

}  // namespace
