/*
 * Checks how port reference impedances are gathered from port settings, expanded over swept
 * variables, built into one reference solution per variable combination and applied to network
 * data. The key text ties the steps together: a reference solution and a data solution belong
 * together when their map keys are equal. Later tests therefore build the references first and
 * then apply them to solutions stored under the same keys. Expected failures are watched through a
 * scoped assertion capture, which looks for the text of the failed expression. Two further groups
 * cover reading references from a linked block's data and picking the first usable quantity id
 * from a report data extractor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "network/CoSimulationExportVisitor.h"
#include "network/NetworkQuantityKind.h"
#include "network/PortRenormalizationTools.h"
#include "krelt_fixtures.h"
#include "network_test_util.h"
#include "platform/host/core/Assert.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/report/SimDataExtractor.h"

using namespace nettest;
namespace pr = PortRenormalization;

namespace {

// Looks up port i's diagonal entry at exactly f, with zero tolerance and no interpolation, so a
// point that was not stored shows as a failure. The function returns a value, which rules out
// ASSERT_NE; the -1 - j1 fallback avoids following a null pointer and matches none of the
// impedances expected here.
AComplex RefAt(CNetworkModalSolution& s, double f, int i)
{
    CNetworkData* p = s.FindDataPoint(f, 0.0, false);
    EXPECT_NE(p, nullptr);
    return p != nullptr ? p->GetQuantityValue(kNQ_PortImpedance, i, i) : AComplex(-1.0, -1.0);
}

// Key text of a combination: "name=value" pairs joined with blanks.
AString KeyOf(const pr::Combination& c)
{
    std::wstring key;
    // The pairs come in the combination's own order, so equal combinations give equal keys. Each
    // pair ends with a blank, the last one too: w at 2.0 becomes "w=2.000000 ".
    for (const auto& [name, value] : c)
        key += std::wstring(name.c_str()) + L"=" + std::to_wstring(value) + L" ";
    return AString(key);
}

}  // namespace

// Resistance and reactance come first, then the inverted admittance, then 50 ohms. For example 1 /
// (0.01 + j0.01) = (0.01 - j0.01) / 0.0002 = 50 - j50. The reference text does not change a port's
// own impedance, but it makes the port count as complex.
TEST(PortRenormalization, OwnReferenceAndComplexPorts)
{
    struct Case {
        const char* what;
        double r, x, g, b;
        const wchar_t* refText;
        AComplex own;
        bool complex;
    };
    // Expected for an admittance of 1e-200, whose square, 1e-400, is below the range of a double
    // and becomes zero.
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"75 ohms", 75, 0, 0, 0, L"", {75, 0}, false},
        {"50 + j1 ohms", 50, 1, 0, 0, L"", {50, 1}, true},
        {"admittance 0.02 S", 0, 0, 0.02, -0.0, L"", {50, 0}, false},
        {"admittance 0.01 + j0.01 S", 0, 0, 0.01, 0.01, L"", {50, -50}, true},
        {"impedance wins over admittance", 30, 0, 0.02, 0, L"", {30, 0}, false},
        {"nothing given", 0, 0, 0, 0, L"", {50, 0}, false},
        {"pin reference text", 0, 0, 0, 0, L"NP;NP1(A)", {50, 0}, true},
        {"underflowing admittance", 0, 0, 1e-200, 0, L"", {inf, inf}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pr::PortReferenceSetting p;
        p.r = c.r, p.x = c.x, p.g = c.g, p.b = c.b;
        p.refImpedanceText = AString(c.refText);
        const AComplex own = pr::OwnReferenceImpedance(p);
        // Infinity minus infinity is NaN, so a comparison by difference and tolerance could not
        // pass; both parts are tested for being infinite instead.
        if (std::isinf(c.own.re)) {
            EXPECT_TRUE(std::isinf(own.re) && std::isinf(own.im));
        } else {
            ExpectC(own, c.own, 1e-12);
        }
        // The port is judged alone and after a real 75-ohm port.
        pr::PortReferenceSetting plain;
        // With a real port in front, the second check below shows that the scan goes on past the
        // first entry.
        plain.r = 75;
        EXPECT_EQ(pr::AnyPortHasComplexReference({p}), c.complex);
        EXPECT_EQ(pr::AnyPortHasComplexReference({plain, p}), c.complex);
    }
    EXPECT_FALSE(pr::AnyPortHasComplexReference({}));
}

// With three values of a and two of b, entry i holds a's value i % 3 and b's value i / 3. Entry 5
// thus takes index 2 of a (30) and index 1 of b (2), although b is listed first in the input.
TEST(PortRenormalization, SweepCombinationsOdometer)
{
    // The first name in order ("a" before "b", case mattering: "B" before "a") changes fastest.
    const pr::SweptValues swept = {{AString(L"b"), {1, 2}}, {AString(L"a"), {10, 20, 30}}};
    const auto combos = pr::SweepCombinations(swept);
    // The fatal form ends the test on a wrong count, so the fixed indexes below stay inside the
    // vector.
    ASSERT_EQ(combos.size(), 6u);
    EXPECT_EQ(combos[0], (pr::Combination{{AString(L"a"), 10}, {AString(L"b"), 1}}));
    EXPECT_EQ(combos[1], (pr::Combination{{AString(L"a"), 20}, {AString(L"b"), 1}}));
    EXPECT_EQ(combos[5], (pr::Combination{{AString(L"a"), 30}, {AString(L"b"), 2}}));
    const auto upper = pr::SweepCombinations({{AString(L"a"), {1, 2}}, {AString(L"B"), {5, 6}}});
    ASSERT_EQ(upper.size(), 4u);
    // B sorts before a, so B moves first and entry 1 is B=6, a=1. An order that ignored case would
    // give a=2, B=5 here.
    EXPECT_EQ(upper[1], (pr::Combination{{AString(L"B"), 6}, {AString(L"a"), 1}}));
    // A variable without values is not swept (no endless odometer, no empty index).
    const auto withEmpty = pr::SweepCombinations({{AString(L"a"), {}}, {AString(L"w"), {3, 4}}});
    // Counting the empty list as a factor would give 0 * 2 = 0 combinations. The variable is
    // dropped instead, and its name is missing from the results too.
    ASSERT_EQ(withEmpty.size(), 2u);
    EXPECT_EQ(withEmpty[1], (pr::Combination{{AString(L"w"), 4}}));
    // No swept variable: the one base combination.
    const auto none = pr::SweepCombinations({});
    // The single empty combination matters to callers: a design without sweeps still gets one
    // reference solution, which ApplyMissingAndShortReferences relies on when it takes
    // refs.begin().
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(none[0].empty());
}

// Each of the four ports gets its reference from another source: port 0 from its own admittance,
// port 1 from pin values, port 2 from a termination block, and port 3 from its own impedance after
// its pin values are refused.
TEST(PortRenormalization, BuildReferenceSolutions)
{
    const std::vector<double> freqs = {1e9, 2e9, 3e9};
    // A one-port termination block with port impedances at 1 and 3 GHz only.
    CNetworkModalSolution term(Ports(1), {1});
    term.GetOrCreateDataPoint(1e9)->SetMatrixValue(kNQ_PortImpedance, AComplex(40, 5), 0, 0);
    term.GetOrCreateDataPoint(3e9)->SetMatrixValue(kNQ_PortImpedance, AComplex(60, -5), 0, 0);

    pr::PortReferenceInputs in;
    in.names = Ports(4);
    pr::PortReferenceSetting admittance;
    admittance.g = 0.02;
    // The 75 and 25 + j3 ohms of ports 1 and 2 must not show up in the first build, because a pin
    // value or a termination block takes precedence over a port's own impedance.
    in.impedances = {pr::OwnReferenceImpedance(admittance), AComplex(75, 0), AComplex(25, 3), AComplex(50, 0)};
    in.terminations[2] = &term;

    const pr::SweptValues swept = {{AString(L"w"), {1.0, 2.0}}};
    std::vector<AString> asked;
    // Stands in for the lookup of linked pin data. It receives a combination's key and the whole
    // frequency list and answers with values by zero-based port index. It returns a value, so only
    // the non-fatal EXPECT macros can be used inside.
    auto pins = [&](const AString& key, const std::vector<double>& at) {
        EXPECT_EQ(at, freqs);
        asked.push_back(key);
        pr::PinReferenceValues v;
        v[1] = {AComplex(10, 1), AComplex(20, 2), AComplex(30, 3)};
        v[3] = {AComplex(99, 9)};  // not one value per frequency: the port keeps its own
        return v;
    };
    pr::ReferenceMap refs;
    EXPECT_TRUE(pr::BuildReferenceSolutions(in, freqs, swept, KeyOf, pins, refs));
    ASSERT_EQ(refs.size(), 2u);
    // Two requests for two combinations and three frequencies: the pin values are fetched once per
    // combination, not once per frequency.
    EXPECT_EQ(asked.size(), 2u);
    for (auto& [key, sol] : refs) {
        SCOPED_TRACE(key.c_str());
        ASSERT_NE(sol, nullptr);
        EXPECT_EQ(sol->GetNumPorts(), 4);
        EXPECT_EQ(sol->GetNumFrequencies(), 3);
        for (size_t k = 0; k < freqs.size(); ++k) {
            ExpectC(RefAt(*sol, freqs[k], 0), AComplex(50, 0), 1e-12);
            // The pin values rise with the frequency index: k = 0, 1, 2 gives 10 + j1, 20 + j2 and
            // 30 + j3, so a shifted or repeated index would be noticed.
            ExpectC(RefAt(*sol, freqs[k], 1), AComplex(10.0 * (k + 1), 1.0 * (k + 1)));
            ExpectC(RefAt(*sol, freqs[k], 3), AComplex(50, 0));
        }
        // Port 2 is compared only at 1 and 3 GHz, where the termination block has stored points;
        // its value at 2 GHz is left open.
        ExpectC(RefAt(*sol, 1e9, 2), AComplex(40, 5));
        ExpectC(RefAt(*sol, 3e9, 2), AComplex(60, -5));
    }
    EXPECT_EQ(refs.count(KeyOf({{AString(L"w"), 2.0}})), 1u);

    // No frequency, no port: nothing built, and true.
    pr::ReferenceMap empty;
    // The pins callback expects the full frequency list, so calling it with the empty one would
    // fail the test as well.
    EXPECT_TRUE(pr::BuildReferenceSolutions(in, {}, swept, KeyOf, pins, empty));
    EXPECT_TRUE(pr::BuildReferenceSolutions(pr::PortReferenceInputs(), freqs, swept, KeyOf, pins, empty));
    EXPECT_TRUE(empty.empty());
    // A rebuild replaces an existing entry.
    CNetworkModalSolution* before = refs.begin()->second.get();
    EXPECT_TRUE(pr::BuildReferenceSolutions(in, freqs, swept, KeyOf, nullptr, refs));
    EXPECT_EQ(refs.size(), 2u);
    EXPECT_NE(refs.begin()->second.get(), before);
    // Without a pin callback, port 1 falls back to its own 75 ohms.
    ExpectC(RefAt(*refs.begin()->second, 2e9, 1), AComplex(75, 0));
}

// Starts from known impedance matrices, applies complex references and compares the resulting S
// with PowerWaveS computed directly from the same matrices. Later steps change the references to
// real 50 ohms and then apply those once more.
TEST(PortRenormalization, ApplyGivesPowerWaveS)
{
    const int n = 3;
    const std::vector<double> freqs = {1e9, 2e9};
    pr::PortReferenceInputs in;
    in.names = Ports(n);
    in.impedances = {AComplex(30, 12), AComplex(75, -20), AComplex(50, 0)};
    pr::ReferenceMap refs, real50;
    const pr::SweptValues swept = {{AString(L"v"), {1.0, 2.0}}};
    ASSERT_TRUE(pr::BuildReferenceSolutions(in, freqs, swept, KeyOf, nullptr, refs));
    // The same sweep and key function give real50 the same keys as refs, so either map can be
    // applied to the same solutions.
    pr::PortReferenceInputs in50 = in;
    in50.impedances.assign(n, AComplex(50, 0));
    ASSERT_TRUE(pr::BuildReferenceSolutions(in50, freqs, swept, KeyOf, nullptr, real50));

    ComplexVector zr(n), z50(n);
    for (int i = 0; i < n; ++i) {
        zr[i] = in.impedances[static_cast<size_t>(i)];
        z50[i] = AComplex(50, 0);
    }
    // Holds the solutions for the whole test, as the solution map below stores plain pointers to
    // them.
    std::vector<std::unique_ptr<CCircuitNetworkModalSolution>> owned;
    pr::SolutionMap solutions;
    std::map<double, ComplexMatrix> zOf;
    unsigned seed = 3;
    for (const auto& entry : refs) {
        owned.push_back(std::make_unique<CCircuitNetworkModalSolution>(in.names, std::vector<int>(n, 1)));
        for (double f : freqs) {
            ComplexMatrix Z = RandomMatrix(n, seed++, 10.0);
            // Adds 60, 65 and 70 ohms plus j3 to the diagonal, so the three ports differ and the
            // matrix to be inverted does not consist of random values alone.
            for (int i = 0; i < n; ++i)
                Z[i][i] += AComplex(60.0 + 5 * i, 3.0);
            CNetworkData* p = owned.back()->GetOrCreateDataPoint(f);
            p->SetYMatrix(new ComplexMatrix(Inverse(Z)), false);
            // One map holds the matrices of both solutions. The ordinal times 1e10 keeps them
            // apart, as the frequencies stay at or below 2e9: the first solution uses 1.1e10 and
            // 1.2e10, the second 2.1e10 and 2.2e10. The lookup in checkS must form the key by the
            // same expression to hit the exact double.
            zOf.emplace(f + 1e10 * static_cast<double>(owned.size()), Z);
        }
        solutions[entry.first] = owned.back().get();
    }
    // The counter s follows the order of the solution map and has to match the order in which the
    // loop over refs created the solutions. A failed ASSERT in here leaves only the lambda, not
    // the test.
    auto checkS = [&](const ComplexVector& z, double tol) {
        size_t s = 0;
        for (auto& [key, sol] : solutions) {
            ++s;
            for (double f : freqs) {
                CNetworkData* p = sol->FindDataPoint(f, 0.0, false, true);
                ASSERT_NE(p, nullptr);
                // Drops the stored S, so GetSMatrix(true) has to derive it from the remaining data
                // under the references now in force instead of handing back an earlier result.
                p->SetSMatrix(nullptr, false);
                EXPECT_LT(RelDiff(*p->GetSMatrix(true), PowerWaveS(zOf.at(f + 1e10 * static_cast<double>(s)), z)), tol);
            }
        }
    };
    {
        brv::ScopedAssertCapture capture;
        ASSERT_TRUE(pr::ApplyReferenceImpedances(solutions, refs));
        // Both keys have a reference solution, so applying them must not raise an assertion.
        EXPECT_EQ(capture.Count(), 0u);
    }
    checkS(zr, 1e-12);
    // There and back: the real 50-ohm references give the 50-ohm S again.
    ASSERT_TRUE(pr::ApplyReferenceImpedances(solutions, real50));
    checkS(z50, 1e-12);
    // A real 50-ohm reference leaves a 50-ohm point's data as it was.
    CNetworkData* p = solutions.begin()->second->FindDataPoint(1e9, 0.0, false, true);
    // Copied by value, because a later call may replace or rewrite the matrix behind the pointer.
    const ComplexMatrix before = *p->GetSMatrix(true);
    ASSERT_TRUE(pr::ApplyReferenceImpedances(solutions, real50));
    // The difference must be exactly zero. Converting the matrix to another representation and
    // back would normally leave rounding errors, so the point has to be left untouched when its
    // references already match.
    EXPECT_EQ(RelDiff(*p->GetSMatrix(true), before), 0.0);
}

// Covers references that do not fit the data: fewer ports than the solution has, no point near a
// frequency, no entry for a key, and a null solution. The first three fall back to 50 ohms and
// still count as success; only the null makes the call return false.
TEST(PortRenormalization, ApplyMissingAndShortReferences)
{
    const std::vector<double> freqs = {1e9};
    pr::PortReferenceInputs in;
    in.names = Ports(2);
    in.impedances = {AComplex(20, 1), AComplex(30, 2)};
    pr::ReferenceMap refs;
    ASSERT_TRUE(pr::BuildReferenceSolutions(in, freqs, {}, KeyOf, nullptr, refs));
    const AString key = refs.begin()->first;

    // A solution with more ports than the design: the extra port gets 50 ohms, nothing
    // is read past the two-port reference vector.
    CNetworkModalSolution wide(Ports(3), {1, 1, 1});
    wide.GetOrCreateDataPoint(1e9);
    wide.GetOrCreateDataPoint(5e9);  // no reference point near 5 GHz: 50 ohms
    CNetworkModalSolution other(Ports(3), {1, 1, 1});
    other.GetOrCreateDataPoint(1e9);
    pr::SolutionMap solutions = {{key, &wide}, {AString(L"zz unknown"), &other}};
    {
        brv::ScopedAssertCapture capture;
        EXPECT_TRUE(pr::ApplyReferenceImpedances(solutions, refs));
        // The unknown key is reported through this assertion although the call returns true, and
        // all three ports of that solution then get 50 ohms.
        EXPECT_TRUE(capture.Has("!\"Should be there\"", "PortRenormalizationTools"));
    }
    ExpectC(RefAt(wide, 1e9, 0), AComplex(20, 1));
    ExpectC(RefAt(wide, 1e9, 1), AComplex(30, 2));
    ExpectC(RefAt(wide, 1e9, 2), AComplex(50, 0));
    for (int i = 0; i < 3; ++i)
        ExpectC(RefAt(other, 1e9, i), AComplex(50, 0));

    // A null solution in the map: reported, and false.
    pr::SolutionMap broken = {{key, &wide}, {AString(L"zz"), nullptr}};
    brv::ScopedAssertCapture capture;
    // One null entry is enough for false, even with a valid solution under the other key.
    EXPECT_FALSE(pr::ApplyReferenceImpedances(broken, refs));
    EXPECT_TRUE(capture.Has("!\"Corrupted map\"", "PortRenormalizationTools"));
    pr::SolutionMap none;
    EXPECT_TRUE(pr::ApplyReferenceImpedances(none, refs));
}

// A reference resolves only as component(pin) with one "(" and one ")", the latter at the very
// end, and text in both places. Quotes around it are removed first, and a leading quote without
// its partner is accepted too.
TEST(PortRenormalization, SplitPinReference)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* key;  // null: does not resolve
        const wchar_t* pin;
    };
    const Case cases[] = {
        {L"NPort;NP1(A)", L"NPort;NP1", L"A"},
        {L"\"NPort;NP1(Port_2)\"", L"NPort;NP1", L"Port_2"},
        {L"\"NPort;NP1(A)", L"NPort;NP1", L"A"},
        {L"NPort;NP1 A", nullptr, nullptr},       // no parentheses
        {L"NPort;NP1(A", nullptr, nullptr},       // missing ")"
        {L"NPort;NP1A)", nullptr, nullptr},       // missing "("
        {L"NPort;NP1((A))", nullptr, nullptr},    // doubled
        {L"NPort;NP1)A(", nullptr, nullptr},      // reversed
        {L"NPort;NP1(A)B", nullptr, nullptr},     // text after ")"
        {L"NPort;NP1(A)(B)", nullptr, nullptr},
        {L"NPort;NP1()", nullptr, nullptr},       // empty pin name
        {L"(A)", nullptr, nullptr},               // empty component
        {L"", nullptr, nullptr},
        {L"\"\"", nullptr, nullptr},
        {L"\"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(AString(c.text).UTF8()));
        // Both outputs start with old text, so the checks below show that a failed split clears
        // them rather than leaving them as they were.
        AString key(L"stale"), pin(L"stale");
        const bool ok = pr::SplitPinReference(AString(c.text), key, pin);
        EXPECT_EQ(ok, c.key != nullptr);
        EXPECT_EQ(key, AString(c.key ? c.key : L""));
        EXPECT_EQ(pin, AString(c.pin ? c.pin : L""));
    }
    AString key, pin;
    // Composing and splitting must stay inverse to each other: Def, Inst and P1 become
    // "Def;Inst(P1)", which splits into the key "Def;Inst" and the pin "P1".
    const AString made = pr::MakePinReference(AString(L"Def"), AString(L"Inst"), AString(L"P1"));
    EXPECT_EQ(made, AString(L"Def;Inst(P1)"));
    ASSERT_TRUE(pr::SplitPinReference(made, key, pin));
    EXPECT_EQ(key, AString(L"Def;Inst"));
    EXPECT_EQ(pin, AString(L"P1"));
}

// For each port a resolving pin reference is taken first, then a termination block with a
// solution, and otherwise the port's own impedance remains. Both result maps use zero-based port
// indexes and hold only the ports to which they apply.
TEST(PortRenormalization, GatherPortReferenceInputs)
{
    CNetworkModalSolution block(Ports(1), {1});
    const std::map<AString, CNetworkDataSolution*> onePorts = {{AString(L"Load"), &block},
                                                               {AString(L"Empty"), nullptr}};
    auto setting = [](const wchar_t* name, double r, const wchar_t* ref, const wchar_t* term) {
        pr::PortReferenceSetting p;
        p.name = AString(name);
        p.r = r;
        p.refImpedanceText = AString(ref);
        p.term = AString(term);
        return p;
    };
    const std::vector<pr::PortReferenceSetting> ports = {
        setting(L"P1", 0, L"NP;NP1(A)", L"Load"),  // pin reference wins over term
        setting(L"P2", 75, L"NP;NP1 A", L"Load"),  // does not resolve: the term block
        setting(L"P3", 0, L"", L"load"),           // term names match with case
        setting(L"P4", 0, L"", L"Empty"),          // a block without solution
        setting(L"P5", 0, L"NP;Gone(A)", L""),     // unknown component: own impedance
    };
    // Decides whether a reference text leads to a known component. Only "NP;NP1" is known here, so
    // P5's well-formed "NP;Gone(A)" is refused as well as P2's malformed text.
    auto resolves = [](const AString& text) {
        AString key, pin;
        return pr::SplitPinReference(text, key, pin) && key == AString(L"NP;NP1");
    };
    const pr::PortReferenceInputs in = pr::GatherPortReferenceInputs(ports, onePorts, resolves);
    EXPECT_EQ(in.names, (std::vector<AString>{L"P1", L"P2", L"P3", L"P4", L"P5"}));
    ASSERT_EQ(in.impedances.size(), 5u);
    ExpectC(in.impedances[1], AComplex(75, 0));
    ExpectC(in.impedances[4], AComplex(50, 0));
    EXPECT_EQ(in.pinReferences, (std::map<int, AString>{{0, AString(L"NP;NP1(A)")}}));
    // Only P2 at index 1 is left: P1 uses its pin, P3's "load" differs in case, P4's block is null
    // and P5 names none.
    EXPECT_EQ(in.terminations, (std::map<int, CNetworkDataSolution*>{{1, &block}}));
    // Without a resolver no pin reference resolves.
    const pr::PortReferenceInputs none = pr::GatherPortReferenceInputs(ports, onePorts, nullptr);
    EXPECT_TRUE(none.pinReferences.empty());
    // P1 now falls back to its termination like P2, so two ports refer to the Load block.
    EXPECT_EQ(none.terminations.size(), 2u);
}

// The values for one pin can come from a solution object or from packed text, and both ways must
// agree with a direct lookup. The pin is a zero-based port index, so pin 1 reads the diagonal
// entry (1, 1).
TEST(PortRenormalization, NportReferenceValues)
{
    ModuleVisitors visitors;
    // A linked two-port's data with pin impedances at 1 to 4 GHz.
    CNetworkModalSolution nport(Ports(2, L"A"), {1, 1});
    nport.SetSolutionType(CNetworkDataSolution::kInterpolateNeville);
    for (double f : {1e9, 2e9, 3e9, 4e9}) {
        auto* p = static_cast<CNetworkModalData*>(nport.GetOrCreateDataPoint(f));
        p->SetGammaValue(0, AComplex(0.1, f / 1e8));
        p->SetGammaValue(1, AComplex(0.2, f / 1e8));
        p->SetSMatrix(new ComplexMatrix(RandomMatrix(2, static_cast<unsigned>(f / 1e9), 0.3)), false);
        p->SetMatrixValue(kNQ_PortImpedance, AComplex(40 + f / 1e8, 2), 0, 0);
        p->SetMatrixValue(kNQ_PortImpedance, AComplex(60 + f / 1e8, -f / 1e9), 1, 1);
    }
    const std::vector<double> freqs = {1e9, 1.5e9, 2e9};
    std::vector<AComplex> expected;
    // The expected values come from the solution's own lookup, with a 1e-5 Hz tolerance and
    // interpolation allowed. 1.5 GHz has no stored point; with the linear data above it gives 60 +
    // 15 = 75 and -1.5.
    for (double f : freqs) {
        CNetworkData* p = nport.FindDataPoint(f, 1e-5, true);
        ASSERT_NE(p, nullptr);
        expected.push_back(p->GetQuantityValue(kNQ_PortImpedance, 1, 1));
    }
    ExpectC(expected[1], AComplex(75, -1.5), 1e-6);  // halfway between the two points
    // The visitor leaves the whole solution as text in m_PackedText, which serves below as the
    // packed input and, cut in half, as a damaged one.
    CCoSimulationExportVisitor pack(false, false);
    ASSERT_TRUE(nport.Accept(&pack));
    const AString packed = pack.m_PackedText;

    std::vector<AComplex> values;
    ASSERT_TRUE(pr::NportReferenceValues(&nport, AString(), 1, freqs, values));
    ASSERT_EQ(values.size(), 3u);
    ExpectC(values[0], AComplex(70, -1));
    for (size_t k = 0; k < freqs.size(); ++k)
        ExpectC(values[k], expected[k]);
    // Served as packed text: unpacked, and interpolated the same way.
    values.clear();
    // The packed text is used when the solution pointer is null. The comparison below allows 1e-9,
    // since the numbers have passed through text.
    ASSERT_TRUE(pr::NportReferenceValues(nullptr, packed, 1, freqs, values));
    ASSERT_EQ(values.size(), 3u);
    for (size_t k = 0; k < freqs.size(); ++k)
        ExpectC(values[k], expected[k], 1e-9);

    struct Case {
        const char* what;
        CNetworkDataSolution* solution;
        AString packed;
        int pin;
        // Text of the expression expected to fail, which tells apart the stage that refused the
        // input.
        const char* assertion;
    };
    const Case failures[] = {
        {"no data", nullptr, AString(), 0, "!\"No data\""},
        {"damaged packed text", nullptr, AString(L"not a solution"), 0, "pNDS"},
        {"truncated packed text", nullptr, AString(std::wstring(packed.c_str()).substr(0, packed.size() / 2)), 0, "ndsol"},
        {"unknown pin", &nport, AString(), -1, "data"},
        {"pin past the ports", &nport, AString(), 2, "data"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.what);
        // A new capture for each case keeps an assertion raised by an earlier case from satisfying
        // the check.
        brv::ScopedAssertCapture capture;
        // Two old values are put in first, so an empty vector afterwards proves that a failure
        // clears the output.
        values.assign(2, AComplex(1, 1));
        EXPECT_FALSE(pr::NportReferenceValues(c.solution, c.packed, c.pin, freqs, values));
        EXPECT_TRUE(values.empty());
        EXPECT_TRUE(capture.Has(c.assertion, "PortRenormalizationTools"));
    }
}

namespace {

// A data extractor of the test's own: contexts, categories and quantities by report type,
// ids of the quantities it knows.
struct TestExtractor : BaseSimDataExtractor {
    std::map<int, std::vector<AString>> contexts;
    std::map<AString, std::vector<AString>> categories;  // by context
    std::map<AString, std::vector<AString>> quantities;  // by category
    std::map<AString, long> ids;
    // Records the order of the id requests. It is mutable because GetQuantityId is a const
    // override.
    mutable std::vector<AString> asked;

    void GetContexts(int type, std::vector<AString>& out) const override
    {
        // For an unknown type the output is left as the caller passed it, neither filled nor
        // cleared; the two name methods below do the same.
        if (contexts.count(type))
            out = contexts.at(type);
    }
    void GetCategoryNames(int, const AString& context, std::vector<AString>& out) const override
    {
        if (categories.count(context))
            out = categories.at(context);
    }
    void GetQuantityNames(int, const AString&, const AString& category, std::vector<AString>& out) const override
    {
        if (quantities.count(category))
            out = quantities.at(category);
    }
    long GetQuantityId(const AString& quantity, const ReportTypeSolutionDefinition&, int argument) const override
    {
        asked.push_back(quantity);
        // Adding the argument to the stored id makes it visible in the result: id 40 with argument
        // 2 gives 42, which shows that the argument was passed through.
        return ids.count(quantity) ? ids.at(quantity) + argument : GetInvalidId();
    }
};

ReportTypeSolutionDefinition DefinitionOfType(int type)
{
    ReportTypeSolutionDefinition def;
    def.SetReportType(type);
    return def;
}

}  // namespace

// The search goes through the categories of the first context in order and stops at the first
// valid id. The category without quantities is passed over, S(1,1) has no id, and S(2,1) gives 42,
// so Y(1,1) is not asked for.
TEST(PortRenormalization, FindFirstValidQuantityId)
{
    TestExtractor x;
    x.contexts[3] = {AString(L"Sweep"), AString(L"Other")};
    x.categories[AString(L"Sweep")] = {AString(L"Empty"), AString(L"S"), AString(L"Y")};
    x.categories[AString(L"Other")] = {AString(L"Z")};
    x.quantities[AString(L"S")] = {AString(L"S(1,1)"), AString(L"S(2,1)")};
    x.quantities[AString(L"Y")] = {AString(L"Y(1,1)")};
    x.quantities[AString(L"Z")] = {AString(L"Z(1,1)")};
    x.ids[AString(L"S(2,1)")] = 40;
    x.ids[AString(L"Y(1,1)")] = 50;
    x.ids[AString(L"Z(1,1)")] = 60;
    const ReportTypeSolutionDefinition def = DefinitionOfType(3);
    EXPECT_EQ(FindFirstValidQuantityId(x, def, 2), 42);
    EXPECT_EQ(x.asked, (std::vector<AString>{L"S(1,1)", L"S(2,1)"}));
    // Only the first context counts; with no valid id there, the invalid id.
    x.ids.erase(AString(L"S(2,1)"));
    x.ids.erase(AString(L"Y(1,1)"));
    // Z(1,1) in the second context still has id 60, so a search that went on to that context would
    // return 60 here.
    EXPECT_EQ(FindFirstValidQuantityId(x, def, 0), id::invalidID);
    // A report type without contexts asks for nothing.
    x.asked.clear();
    EXPECT_EQ(FindFirstValidQuantityId(x, DefinitionOfType(7), 0), id::invalidID);
    EXPECT_TRUE(x.asked.empty());
}

// Covers the overload that takes sweep definitions and a variable text as base key. It finds the
// frequency sweep in the list, takes it out and expands the remaining sweeps into one reference
// solution per combination.
TEST(PortRenormalization, BuildFromSweepDefinitions)
{
    VariableServer design;
    design.AddVariable(std::make_unique<Variable>(AString(L"w"), 1.0));
    pr::PortReferenceInputs in;
    in.names = Ports(2);
    in.impedances = {AComplex(50, 0), AComplex(25, 5)};
    SweepDefinition freq(AString(L"FREQ"), AString(L"1e9 2e9 3e9"));
    SweepDefinition w(AString(L"w"), AString(L"1 2"));
    SweepDefinition nothing(AString(L"w2"), AString(L"LIN 1"));  // gives no sweep
    // The list holds pointers to local objects, so the function may remove an entry but must not
    // delete it.
    std::vector<SweepDefinition*> defs = {&w, &freq, &nothing};
    pr::ReferenceMap refs;
    EXPECT_TRUE(pr::BuildReferenceSolutions(in, &design, AString(L"w='1' len='3mm'"), defs, nullptr, refs));
    EXPECT_EQ(defs, (std::vector<SweepDefinition*>{&w, &nothing}));
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs.begin()->first, AString(L"w='1' len='3mm'"));
    // In each key only the swept variable's value is replaced in the base text; len stays as it
    // was given.
    EXPECT_EQ(refs.rbegin()->first, AString(L"w='2' len='3mm'"));
    for (auto& [key, sol] : refs) {
        SCOPED_TRACE(key.UTF8());
        EXPECT_NE(key.find(L"len="), std::wstring::npos);
        EXPECT_EQ(sol->GetNumFrequencies(), 3);
        ExpectC(RefAt(*sol, 3e9, 1), AComplex(25, 5));
    }
    // Without a frequency sweep nothing is built and the list stays.
    pr::ReferenceMap none;
    std::vector<SweepDefinition*> noFreq = {&w};
    EXPECT_TRUE(pr::BuildReferenceSolutions(in, &design, AString(), noFreq, nullptr, none));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(noFreq.size(), 1u);
    // A swept variable the key does not name still gives distinct keys.
    std::vector<SweepDefinition*> again = {&freq, &w};
    EXPECT_TRUE(pr::BuildReferenceSolutions(in, &design, AString(), again, nullptr, none));
    // If w were missing from the keys, its second value would replace the first entry and only one
    // would remain.
    EXPECT_EQ(none.size(), 2u);
}

// Applying references must choose the same point as FindDataPoint with a 1e-5 Hz tolerance and
// interpolation. Where that lookup returns null, the port gets 50 ohms.
TEST(PortRenormalization, ApplyFindsReferencesAsALookupWould)
{
    ModuleVisitors visitors;
    // References stored at 1, 2 and 3 GHz (interpolation allowed); data points on, near,
    // between and outside them, each given what a lookup of its frequency gives.
    pr::ReferenceMap refs;
    refs[AString(L"k")] = std::make_unique<CNetworkModalSolution>(Ports(2), std::vector<int>{1, 1});
    CNetworkModalSolution& reference = *refs[AString(L"k")];
    reference.SetSolutionType(CNetworkDataSolution::kInterpolateNeville);
    for (double f : {1e9, 2e9, 3e9}) {
        CNetworkData* p = reference.GetOrCreateDataPoint(f);
        p->SetMatrixValue(kNQ_PortImpedance, AComplex(f / 1e8, -f / 1e9), 0, 0);
        p->SetMatrixValue(kNQ_PortImpedance, AComplex(50 + f / 1e9, 1), 1, 1);
    }
    // The offsets lie on both sides of the 1e-5 Hz tolerance: 4e-6, 1e-6 and 9e-6 are inside it,
    // 2e-5 is outside. A double near 3e9 has steps of about 5e-7, so even the smallest offset
    // survives.
    const std::vector<double> freqs = {0.5e9, 1e9 + 4e-6, 1.5e9, 2e9, 2e9 + 2e-5, 3e9 - 1e-6, 3e9 + 9e-6, 4e9};
    CNetworkModalSolution data(Ports(2), {1, 1});
    for (double f : freqs)
        data.GetOrCreateDataPoint(f);
    pr::SolutionMap solutions = {{AString(L"k"), &data}};
    {
        brv::ScopedAssertCapture capture;
        ASSERT_TRUE(pr::ApplyReferenceImpedances(solutions, refs));
    }
    for (double f : freqs) {
        SCOPED_TRACE(f);
        CNetworkData* expected = reference.FindDataPoint(f, 1e-5, true);
        for (int i = 0; i < 2; ++i) {
            const AComplex want = expected != nullptr ? expected->GetQuantityValue(kNQ_PortImpedance, i, i)
                                                      : AComplex(50, 0);
            ExpectC(RefAt(data, f, i), want, 1e-9);
        }
    }
    ExpectC(RefAt(data, 1e9 + 4e-6, 0), AComplex(10, -1));  // the stored point within 1e-5 Hz
    ExpectC(RefAt(data, 3e9 + 9e-6, 1), AComplex(53, 1));
}
