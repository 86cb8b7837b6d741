// Network solutions of linear-network results: one per variation, one per combination of a
// report's swept variables, and network quantities evaluated on them, checked against S
// parameters computed here from the stored Y matrices.
#include "network/NetworkData.h"
#include "network/NetworkModalSolution.h"
#include "network/NetworkQuantityKind.h"
#include "network/NetworkVisitors.h"
#include "network/NoiseData.h"
#include "platform/host/core/Assert.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionNetwork.h"
#include "soldata/tests/smallsig_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace {

using namespace smallsig;
using M2 = std::array<std::array<cd, 2>, 2>;

struct Loaded {
    // Members are constructed in declaration order, so the file is written before data gets its
    // path, and it is destroyed after data. Load runs in the body, once both exist.
    explicit Loaded(const Shape& shape) : file(File(shape)), data(AString(file.path())) { loaded = data.Load(); }
    temp_file file;
    OrvelSolutionData data;
    bool loaded = false;
};

// Power-wave S of a two-port from its Y and complex reference impedances, by the textbook
// route: Z = Y^-1, S = F·(Z - Zr*)·(Z + Zr)^-1·F^-1 with F = diag(1 / (2·sqrt(Re Zr))).
M2 PowerWaveS(const M2& y, const std::array<cd, 2>& zr)
{
    auto inverse = [](const M2& m) {
        const cd det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
        return M2{{{m[1][1] / det, -m[0][1] / det}, {-m[1][0] / det, m[0][0] / det}}};
    };
    auto product = [](const M2& a, const M2& b) {
        M2 c{};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j];
        return c;
    };
    const M2 z = inverse(y);
    M2 minus = z, plus = z;
    for (int i = 0; i < 2; ++i) {
        // Zr is diagonal, so only the diagonal of Z changes. The conjugate belongs to the
        // numerator alone; with real references the two matrices differ just in the sign of Zr.
        minus[i][i] -= std::conj(zr[i]);
        plus[i][i] += zr[i];
    }
    M2 s = product(minus, inverse(plus));
    // Multiplying by F on the left and F^-1 on the right scales element (i, j) by F(i) / F(j), and
    // the factor 2 cancels. The diagonal is unchanged; for references of 25 and 75 ohms s[0][1] is
    // scaled by sqrt(75) / sqrt(25) = 1.73. Both real parts must be positive.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) s[i][j] *= std::sqrt(zr[j].real()) / std::sqrt(zr[i].real());
    return s;
}

// Evaluates the shape's own Y function at a grid point and a frequency index, so the expected S
// never passes through the code under test.
M2 StoredY(const Shape& shape, size_t point, size_t f)
{
    M2 y{};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) y[i][j] = shape.y(point, f, i, j);
    return y;
}

void ExpectClose(const AComplex& got, const cd& want)
{
    // The error is relative to want. The floor avoids 0 / 0 when want is zero, and then a result
    // of even 1e-20 fails; a NaN fails too, since its comparison is false.
    const double scale = std::max(std::abs(want), 1e-300);
    EXPECT_LT(std::abs(cd(got.re, got.im) - want) / scale, 1e-10) << got.re << "+j" << got.im << " vs " << want;
}

Shape GridShape()
{
    Shape shape;
    // Two values of a and three of b make six points, and GridPoint turns a pair into its index:
    // (2, 20) is 1 + 2 * 1 = 3.
    shape.grid = {{"a", {1, 2}}, {"b", {10, 20, 30}}};
    shape.frequencies = {1e9, 2e9};
    shape.impedances = {{50, 0}, {50, 0}};
    return shape;
}

// The grid point index of (a, b): a turns fastest.
size_t GridPoint(double a, double b) { return size_t(a - 1) + 2 * size_t(b / 10 - 1); }

TEST(BuildNetworkSolution, OneStoredPointPerFrequencyAndTwoPortNoise)
{
    // The one-port and three-port cases get no noise solution; the two-port cases do. With two
    // GOPT values for three frequencies the noise solution still exists but holds no records.
    struct Case {
        const char* what;
        std::vector<std::string> ports;
        std::optional<size_t> noiseSamples;
        bool circuit;
        bool noiseSolution;
        size_t noiseRecords;
    };
    const Case cases[] = {
        {"one port without noise", {"P1"}, std::nullopt, false, false, 0},
        {"two ports with noise", {"P1", "P2"}, std::nullopt, true, true, 3},
        {"GOPT one value short", {"P1", "P2"}, 2, false, true, 0},
        {"three ports", {"P1", "P2", "P3"}, std::nullopt, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shape shape;
        shape.ports = c.ports;
        shape.noiseSamples = c.noiseSamples;
        Loaded f(shape);
        std::vector<AString> ports;
        for (const std::string& p : c.ports) ports.push_back(AString::FromUTF8(p));
        auto solution = BuildNetworkSolution(L"LNA", L"Sweep", {}, shape.frequencies, ports, c.circuit, f.data);
        ASSERT_NE(solution, nullptr);
        EXPECT_EQ(dynamic_cast<CCircuitNetworkModalSolution*>(solution.get()) != nullptr, c.circuit);
        EXPECT_EQ(solution->GetNumPorts(), int(ports.size()));
        EXPECT_EQ(solution->GetMatrixSize(), int(ports.size()));
        EXPECT_EQ(solution->GetNumFrequencies(), 3);
        for (size_t k = 0; k < 3; ++k) {
            CNetworkData* point = solution->FindDataPoint(shape.frequencies[k], 0, false, true);
            ASSERT_NE(point, nullptr);
            ComplexMatrix* y = point->GetYMatrix(false);
            ASSERT_NE(y, nullptr);
            const cd want = shape.y(0, k, int(ports.size()) - 1, 0);
            EXPECT_EQ((*y)(int(ports.size()) - 1, 0), AComplex(want.real(), want.imag()));
        }
        CNoiseDataSolution* noise = solution->GetNoiseSolution();
        ASSERT_EQ(noise != nullptr, c.noiseSolution);
        if (!noise) continue;
        ASSERT_EQ(noise->Records().size(), c.noiseRecords);
        for (size_t k = 0; k < c.noiseRecords; ++k) {
            double fmin = 0, mag = 0, angle = 0, rn = 0;
            ASSERT_NE(noise->GetNoiseData(shape.frequencies[k]), nullptr);
            noise->GetNoiseData(shape.frequencies[k])->GetValues(fmin, mag, angle, rn);
            // FMIN is stored as a plain ratio and the record gives it in dB, so 2 becomes 3.01.
            // GOPT is split into magnitude and angle in degrees, so a stored j becomes 1 at 90,
            // and RN is passed through.
            EXPECT_DOUBLE_EQ(fmin, 10 * std::log10(shape.fmin(0, k)));
            EXPECT_DOUBLE_EQ(mag, std::abs(shape.gopt(0, k)));
            EXPECT_DOUBLE_EQ(angle, std::arg(shape.gopt(0, k)) * 180 / std::numbers::pi);
            EXPECT_DOUBLE_EQ(rn, shape.rn(0, k));
        }
    }
}

TEST(BuildNetworkSolution, OnlyFrequenciesWithAYMatrixGetAPoint)
{
    Shape shape;
    shape.withY = false;
    Loaded f(shape);
    brv::ScopedAssertCapture asserts;
    // With no Y matrix at any frequency there is no point to hold, and the result is null rather
    // than an empty solution. The failure is also reported through an assert, which the capture
    // records.
    EXPECT_EQ(BuildNetworkSolution(L"LNA", L"Sweep", {}, shape.frequencies, {L"P1", L"P2"}, true, f.data), nullptr);
    EXPECT_TRUE(asserts.Has("!\"Couldn't find Y matrix data in file\"", "OrvelSolutionUtility"));
    // A frequency the file does not hold gets no point (never one made of another frequency's
    // matrix); the frequencies it holds do.
    Loaded g(Shape{});
    // 4 GHz is not among the stored frequencies, so a solution is still made but holds 1 GHz
    // alone.
    auto partial = BuildNetworkSolution(L"LNA", L"Sweep", {}, {1e9, 4e9}, {L"P1", L"P2"}, true, g.data);
    ASSERT_NE(partial, nullptr);
    std::vector<double> held;
    partial->GetFrequencies(held, false);
    EXPECT_EQ(held, std::vector<double>{1e9});
}

TEST(NetworkQuantities, SFromTheStoredYWithRealAndComplexReferences)
{
    // Equal real references leave the scaling at 1, unequal ones exercise the square roots, and
    // complex ones tell Zr from its conjugate.
    for (const auto& impedances : {std::vector<std::pair<double, double>>{{50, 0}, {50, 0}},
                                   std::vector<std::pair<double, double>>{{25, 0}, {75, 0}},
                                   std::vector<std::pair<double, double>>{{50, 10}, {30, -20}}}) {
        SCOPED_TRACE(impedances[1].second);
        Shape shape;
        shape.impedances = impedances;
        // Y(2,1) and Y(1,2) differ, -0.05 against -0.001 in the real part, so a transposed matrix
        // fails. The diagonal grows with the frequency index, so a value taken from the wrong
        // point fails: Y(1,1) is 0.024 + 0.01j at the first and 0.028 + 0.01j at the second.
        shape.y = [](size_t, size_t f, int i, int j) {
            const double g = 0.004 * (1 + double(f));
            return i == j ? cd(0.02 + g, 0.01 * (i + 1)) : cd(i == 1 ? -0.05 : -0.001, 0.002 * (f + 1));
        };
        Loaded f(shape);
        NetworkSolutionMap map;
        map.emplace(AString(), BuildNetworkSolution(L"LNA", L"Sweep", {}, shape.frequencies, {L"P1", L"P2"}, true, f.data));
        const std::array<cd, 2> zr{cd(impedances[0].first, impedances[0].second),
                                   cd(impedances[1].first, impedances[1].second)};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                std::vector<AComplex> values;
                const AString name = AString::Format(L"S(%d,%d)", i + 1, j + 1);
                ASSERT_TRUE(EvaluateNetworkQuantity(L"", map, name, {}, L"F", shape.frequencies, values));
                ASSERT_EQ(values.size(), 3u);
                for (size_t k = 0; k < 3; ++k) ExpectClose(values[k], PowerWaveS(StoredY(shape, 0, k), zr)[i][j]);
            }
    }
}

TEST(NetworkQuantities, NameOptionsApplyForTheOneEvaluation)
{
    Shape shape;
    shape.impedances = {{50, 0}, {50, 0}};
    Loaded f(shape);
    NetworkSolutionMap map;
    map.emplace(AString(), BuildNetworkSolution(L"LNA", L"Sweep", {}, shape.frequencies, {L"P1", L"P2"}, true, f.data));
    std::vector<AComplex> plain, renormalised, again;
    ASSERT_TRUE(EvaluateNetworkQuantity(L"", map, L"S(1,1)", {}, L"F", {2e9}, plain));
    // Zo=75 replaces the stored 50 ohms at both ports for this call. The third call repeats the
    // first to show that nothing of it stays behind in the shared solution.
    ASSERT_TRUE(EvaluateNetworkQuantity(L"", map, L"S(1,1,Zo=75)", {}, L"F", {2e9}, renormalised));
    ASSERT_TRUE(EvaluateNetworkQuantity(L"", map, L"S(1,1)", {}, L"F", {2e9}, again));
    ExpectClose(plain[0], PowerWaveS(StoredY(shape, 0, 1), {cd(50), cd(50)})[0][0]);
    ExpectClose(renormalised[0], PowerWaveS(StoredY(shape, 0, 1), {cd(75), cd(75)})[0][0]);
    EXPECT_EQ(again[0], plain[0]);
    EXPECT_EQ(map.begin()->second->GetPostprocessing(), nullptr);
}

TEST(NetworkQuantities, FailuresAndMissingPoints)
{
    Shape shape;
    Loaded f(shape);
    NetworkSolutionMap map;
    std::vector<AComplex> values;
    EXPECT_FALSE(EvaluateNetworkQuantity(L"", map, L"S(2,1)", {}, L"F", {1e9}, values));
    map.emplace(AString(), BuildNetworkSolution(L"LNA", L"Sweep", {}, shape.frequencies, {L"P1", L"P2"}, true, f.data));
    EXPECT_FALSE(EvaluateNetworkQuantity(L"", map, L"Q(9,9)", {}, L"F", {1e9}, values));
    EXPECT_FALSE(EvaluateNetworkQuantity(L"", map, L"S(3,1)", {}, L"F", {1e9}, values));
    EXPECT_TRUE(values.empty());
    // A variation the map does not hold.
    brv::ScopedAssertCapture asserts;
    EXPECT_FALSE(EvaluateNetworkQuantity(L"w='3'", map, L"S(2,1)", {}, L"F", {1e9}, values));
    EXPECT_TRUE(asserts.Has("itmap != the_map.end()", "OrvelSolutionUtility"));
    // A frequency without a point: NaN + jNaN, and still true.
    ASSERT_TRUE(EvaluateNetworkQuantity(L"", map, L"S(2,1)", {}, L"F", {1e9, 1.5e9}, values));
    // Without the x argument the output keeps one value for one requested frequency, so the gap
    // must be filled.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_FALSE(std::isnan(values[0].re));
    EXPECT_TRUE(std::isnan(values[1].re) && std::isnan(values[1].im));
    EXPECT_TRUE(asserts.Has("data", "OrvelSolutionUtility"));
    // Asked for the frequencies it holds: those it lacks are left out, each value at its own.
    std::vector<AComplex> held;
    std::vector<double> x;
    // With the x argument the gap at 1.5 GHz is dropped instead, and x tells which frequencies
    // remain. The request's order is kept, 3 GHz before 1 GHz, so held[1] is the 1 GHz value.
    ASSERT_TRUE(EvaluateNetworkQuantity(L"", map, L"S(2,1)", {}, L"F", {3e9, 1.5e9, 1e9}, held, &x));
    EXPECT_EQ(x, (std::vector<double>{3e9, 1e9}));
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[1], values[0]);
}

// Fills an interpolated point with Y = 0.02 on the diagonal (S 0 at 50 ohms) and port impedances.
class FillingVisitor : public CInterpolateVisitor {
public:
    bool VisitModalData(CNetworkDataSolution*, CNetworkData* p) override
    {
        // Y = 0.02 gives Z = 50 ohms, so S = (50 - 50) / (50 + 50) = 0. The off-diagonal elements
        // are not set here.
        for (int i = 0; i < 2; ++i) {
            p->SetMatrixValue(kNQ_Y, AComplex(0.02), i, i);
            p->SetMatrixValue(kNQ_PortImpedance, AComplex(50), i, i);
        }
        return true;
    }
};

TEST(NetworkQuantities, AnInterpolatingSolutionFillsAMissingFrequency)
{
    CNetworkDataSolution::SetInterpolateVisitorFactory([](int) -> CInterpolateVisitor* { return new FillingVisitor(); });
    Shape shape;
    Loaded f(shape);
    NetworkSolutionMap map;
    map.emplace(AString(), BuildNetworkSolution(L"LNA", L"Sweep", {}, shape.frequencies, {L"P1", L"P2"}, true, f.data));
    // Without this type a frequency lacking a point gives NaN; with it the visitor gets to fill
    // 1.5 GHz.
    map.begin()->second->SetSolutionType(CNetworkDataSolution::kInterpolateNeville);
    std::vector<AComplex> values;
    // EXPECT rather than ASSERT, and no check of values yet: the factory is static, and an early
    // return here would skip the reset on the next line and leave it in place for later tests.
    EXPECT_TRUE(EvaluateNetworkQuantity(L"", map, L"S(1,1)", {}, L"F", {1.5e9}, values));
    CNetworkDataSolution::SetInterpolateVisitorFactory(nullptr);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0].re, 0.0, 1e-15);
    EXPECT_NEAR(values[0].im, 0.0, 1e-15);
}

TEST(NetworkSolutionsPerVariation, OneSolutionPerCombinationOfTheOtherSweeps)
{
    const Shape shape = GridShape();
    Loaded f(shape);
    NetworkSolutionMap existing;
    // The null solution is enough: the key alone marks this combination as already made.
    existing.emplace(AString(L"a='2' b='20'"), nullptr);
    NetworkSweepTable table{{L"Freq", shape.frequencies}, {L"a", {1, 2}}, {L"b", {10, 20, 30}}};
    // The call changes table: its frequency entry is taken out and the other sweeps stay. Six
    // combinations less the existing one leave 5, and the result holds just the new ones.
    NetworkSolutionMap made = BuildNetworkSolutionsPerVariation(L"a='1' b='10'", L"LNA", L"Sweep", existing, table,
                                                                {L"P1", L"P2"}, true, f.data);
    EXPECT_EQ(table.count(L"Freq"), 0u);
    EXPECT_EQ(table.size(), 2u);
    ASSERT_EQ(made.size(), 5u);
    EXPECT_EQ(made.count(L"a='2' b='20'"), 0u);
    for (double a : {1.0, 2.0})
        for (double b : {10.0, 20.0, 30.0}) {
            const AString key = AString::Format(L"a='%g' b='%g'", a, b);
            if (a == 2 && b == 20) continue;
            ASSERT_EQ(made.count(key), 1u) << key.UTF8();
            // Each solution holds its own point's data.
            CNetworkData* point = made[key]->FindDataPoint(2e9, 0, false, true);
            ASSERT_NE(point, nullptr);
            // (2, 30) is point 1 + 2 * 2 = 5, and index 1 is 2 GHz. Checking a key against its own
            // point shows that combinations are not swapped.
            const cd want = shape.y(GridPoint(a, b), 1, 0, 1);
            EXPECT_EQ((*point->GetYMatrix(false))(0, 1), AComplex(want.real(), want.imag()));
        }

    // Without a frequency entry nothing is made and the table stays.
    NetworkSweepTable noFrequency{{L"a", {1, 2}}, {L"f", shape.frequencies}};
    EXPECT_TRUE(BuildNetworkSolutionsPerVariation(L"a='1' b='10'", L"LNA", L"Sweep", {}, noFrequency, {L"P1", L"P2"},
                                                  true, f.data)
                    .empty());
    EXPECT_EQ(noFrequency.size(), 2u);
    // A variable without values has no combination.
    NetworkSweepTable emptySweep{{L"F", shape.frequencies}, {L"a", {}}, {L"b", {10}}};
    EXPECT_TRUE(BuildNetworkSolutionsPerVariation(L"a='1' b='10'", L"LNA", L"Sweep", {}, emptySweep, {L"P1", L"P2"},
                                                  true, f.data)
                    .empty());
    // Only the frequency: the variation itself (of a file holding that variation's point alone).
    Loaded single(Shape{});
    // With the frequency taken out no sweep remains, and the one empty combination leaves the
    // variation string as the key.
    NetworkSweepTable onlyF{{L"F", {1e9, 2e9, 3e9}}};
    NetworkSolutionMap one = BuildNetworkSolutionsPerVariation(L"a='2' b='30'", L"LNA", L"Sweep", {}, onlyF,
                                                               {L"P1", L"P2"}, true, single.data);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one.begin()->first, AString(L"a='2' b='30'"));
}

TEST(NetworkSolutionsPerVariation, QuantitiesAlongTheFrequencyOrASweptVariable)
{
    const Shape shape = GridShape();
    Loaded f(shape);
    NetworkSweepTable table{{L"F", shape.frequencies}, {L"a", {1, 2}}, {L"b", {10, 20, 30}}};
    NetworkSolutionMap map = BuildNetworkSolutionsPerVariation(L"a='1' b='10'", L"LNA", L"Sweep", {}, table,
                                                               {L"P1", L"P2"}, true, f.data);
    ASSERT_EQ(map.size(), 6u);
    const std::array<cd, 2> zr{cd(50), cd(50)};
    // Every entry a variable: the values are frequencies of variation (2, 20).
    std::vector<AComplex> values;
    // The entries a = 2 and b = 20 override those of the variation string, so the lookup goes to
    // a='2' b='20' and not to the nominal a='1' b='10'.
    ASSERT_TRUE(EvaluateNetworkQuantity(L"a='1' b='10'", map, L"S(2,1)", {{L"a", 2}, {L"b", 20}}, L"F",
                                        shape.frequencies, values));
    ASSERT_EQ(values.size(), 2u);
    for (size_t k = 0; k < 2; ++k) ExpectClose(values[k], PowerWaveS(StoredY(shape, GridPoint(2, 20), k), zr)[1][0]);
    // An entry that is no variable fixes the frequency; the values are those of "b".
    values.clear();
    // S21 is read as S(2,1). Here b is the running variable, so its values select different
    // solutions: b = 30 is point 5 and b = 10 is point 1, both at 2 GHz (index 1) and in the order
    // asked for.
    ASSERT_TRUE(EvaluateNetworkQuantity(L"a='1' b='10'", map, L"S21", {{L"a", 2}, {L"F", 2e9}}, L"b",
                                        {30, 10}, values));
    ASSERT_EQ(values.size(), 2u);
    ExpectClose(values[0], PowerWaveS(StoredY(shape, GridPoint(2, 30), 1), zr)[1][0]);
    ExpectClose(values[1], PowerWaveS(StoredY(shape, GridPoint(2, 10), 1), zr)[1][0]);
    // A value without a variation: false, the values before it kept.
    values.clear();
    brv::ScopedAssertCapture asserts;
    // b = 20 is evaluated first and kept. b = 40 has no solution, so the call stops there with
    // false and b = 10 adds nothing, which leaves one value.
    EXPECT_FALSE(EvaluateNetworkQuantity(L"a='1' b='10'", map, L"S21", {{L"a", 1}, {L"F", 1e9}}, L"b", {20, 40, 10},
                                         values));
    EXPECT_EQ(values.size(), 1u);
}

}  // namespace
