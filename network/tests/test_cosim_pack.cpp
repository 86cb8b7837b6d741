/*
 * Builds network solutions with known contents, packs them into a string and unpacks that string
 * to compare both ends. The Full builders supply solutions of four classes; PackWith drives the
 * export visitor, Unpack turns the string into an owned solution, and ExpectSameSolution and
 * ExpectSameSetup compare it with its source. Tests of the reader start from the literal kPacked
 * instead and change a chosen piece of it with Replace, so a result can be traced to that piece.
 * Through the visitor, plain modal and terminal solutions travel as records and field-solver ones
 * in the block form of their class, so several checks branch on the class. Only text is read back
 * into solutions; the binary form is compared with it token by token.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "krelt_fixtures.h"
#include "network/CoSimulationExportVisitor.h"
#include "network/KreltModalData.h"
#include "network/KreltTerminalSolution.h"
#include "network/NetworkInterpolateVisitors.h"
#include "network/NetworkModalSolution.h"
#include "network/NetworkTerminalSolution.h"
#include "network_test_util.h"
#include "platform/host/core/Assert.h"

namespace {

using SolutionPtr = std::unique_ptr<CNetworkDataSolution>;

// UTF-8 lets the checks compare with plain literals and gives readable output on a mismatch.
std::string Narrow(const AString& s) { return s.UTF8(); }

// The packed string as a BSTR, unpacked and owned.
SolutionPtr Unpack(const AString& packed)
{
    // The length is passed explicitly, so a zero character inside a binary string does not cut the
    // BSTR short.
    BSTR b = SysAllocStringLen(packed.data(), static_cast<unsigned>(packed.size()));
    // The returned pointer belongs to the caller and goes straight into the unique_ptr. Null is an
    // ordinary result for a string that cannot be read, so callers check for it. The BSTR stays
    // ours and is freed right after.
    SolutionPtr s(UnpackNetworkSolution(b));
    SysFreeString(b);
    return s;
}
SolutionPtr Unpack(const std::string& utf8) { return Unpack(AString::FromUTF8(utf8)); }

// A refused visit is recorded with EXPECT, because ASSERT cannot be used in a function that
// returns a value. The text is handed on even then, so the caller's own checks still run.
AString PackWith(CNetworkDataSolution& s, bool binary, bool conjugate = false)
{
    CCoSimulationExportVisitor v(binary, conjugate);
    EXPECT_TRUE(s.Accept(&v));
    return v.m_PackedText;
}

// The line of the text that starts (after tabs) with prefix, or empty.
std::string LineStarting(const std::string& text, const std::string& prefix)
{
    size_t at = 0;
    while (at < text.size()) {
        // The last line may lack a newline; it then ends at the end of the text.
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        // This search can run past the current line. On a line of tabs only it stops at the
        // newline, and at the end of the text it gives npos; the test first < end turns both away.
        size_t first = text.find_first_not_of('\t', at);
        if (first < end && text.compare(first, prefix.size(), prefix) == 0)
            return text.substr(first, end - first);
        // Steps over the newline. After the last line this lies beyond size(), which ends the
        // loop.
        at = end + 1;
    }
    return std::string();
}

// One frequency with S alone and no post-processing setup, which gives the shortest record: the
// other matrices are absent and their flags are 0.
std::unique_ptr<CNetworkModalSolution> TwoPortSOnly()
{
    auto s = std::make_unique<CNetworkModalSolution>(std::vector<AString>{AString(L"P1"), AString(L"P2")},
                                                     std::vector<int>{1, 1});
    s->SetName(AString(L"two"));
    s->SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
    ComplexMatrix S(2, 2);
    S(0, 0) = AComplex(0.5, 0.0);
    S(0, 1) = AComplex(0.25, -0.125);
    S(1, 0) = AComplex(0.25, -0.125);
    // 1e-300 needs a three-digit exponent in the text and must not collapse to zero on the way.
    S(1, 1) = AComplex(-0.5, 1e-300);
    // S is a local that dies on return while the solution lives on, so it is passed with true to
    // be copied. The builders below pass matrices made with new and false, which hands them over.
    s->GetOrCreateDataPoint(1e9)->SetSMatrix(&S, true);
    return s;
}

// A modal solution of ports with the given modes, every record part at each frequency and an
// active post-processing setup.
std::unique_ptr<CNetworkModalSolution> FullModal(const std::vector<int>& modes, int frequencies)
{
    // One name per port, not per mode: modes {1, 2} give the two names Port1 and Port2 but three
    // matrix entries.
    std::vector<AString> names;
    for (size_t i = 0; i < modes.size(); ++i)
        names.push_back(AString(L"Port" + std::to_wstring(i + 1)));
    auto s = std::make_unique<CNetworkModalSolution>(names, modes);
    s->SetName(AString(L"full \u00e9"));
    s->SetSolutionType(CNetworkDataSolution::kAdaptive);
    s->SetAdaptivePass(3);
    // The matrix size is the sum of the modes, and it sizes the matrices and the vectors z and g
    // below.
    const int n = s->GetMatrixSize();
    for (int k = 0; k < frequencies; ++k) {
        // The added 0.1 makes the frequency 1000000000.1, which the text must carry with enough
        // digits, because frequencies are later compared exactly.
        auto* p = static_cast<CNetworkModalData*>(s->GetOrCreateDataPoint(1e9 * (k + 1) + 0.1));
        // Steps of 7 keep the seeds of neighbouring frequencies apart: k = 0 uses 1 to 4 and k = 1
        // uses 8 to 11, so a part read from the wrong record does not match by chance.
        const unsigned seed = static_cast<unsigned>(k * 7 + 1);
        p->SetSMatrix(new ComplexMatrix(nettest::RandomS(n, seed)), false);
        p->SetYMatrix(new ComplexMatrix(nettest::RandomMatrix(n, seed + 1, 0.02)), false);
        p->SetZMatrix(new ComplexMatrix(nettest::RandomMatrix(n, seed + 2, 50.0)), false);
        p->SetTransformMatrix(nettest::RandomMatrix(n, seed + 3));
        ComplexVector z(n), g(n);
        for (int i = 0; i < n; ++i) {
            // Sevenths here and thirds in Gamma have no finite decimal form, so the text has to
            // round them. The imaginary part is nonzero for every entry, which the conjugation
            // test relies on.
            z[i] = AComplex(50.0 + i, -3.0 * (i + 1) / 7.0);
            g[i] = AComplex(0.01 * i, 20.0 + k / 3.0);
        }
        p->SetPortImpedance(&z, true);
        p->SetGamma(&g, true);
    }
    // Renormalisation takes one impedance per matrix entry, while the distances below are one per
    // port. With modes {1, 2} that is three impedances and two distances, a difference
    // RoundTripsOfEveryKind depends on.
    std::vector<std::pair<int, AComplex>> impedances;
    for (int i = 0; i < n; ++i)
        impedances.emplace_back(i, AComplex(60.0 + i, 0.5 * i));
    std::vector<std::pair<int, double>> distances;
    for (int i = 0; i < static_cast<int>(modes.size()); ++i)
        distances.emplace_back(i, 0.001 * (i + 1));
    s->SetRenormalizationAndDeembedding(impedances, distances);
    // This value is written as the leading flag of the PD line, as in PD(false, ...).
    s->GetPostprocessing()->LosslessDeembed = false;
    return s;
}

// A terminal solution with n ports of one mode each. Unlike modal points, its points hold port
// impedance and Gamma as full n by n matrices instead of vectors with one value per entry.
std::unique_ptr<CNetworkTerminalSolution> FullTerminal(int n, int frequencies)
{
    auto s = std::make_unique<CNetworkTerminalSolution>();
    for (int i = 0; i < n; ++i)
        s->PortNames().push_back(AString(L"T" + std::to_wstring(i + 1)));
    s->PortModes().assign(static_cast<size_t>(n), 1);
    // Takes no arguments and works from the names and modes, so both lists must be filled before
    // this call.
    s->BuildMatrixEntries();
    s->SetName(AString(L"terminal"));
    s->SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
    for (int k = 0; k < frequencies; ++k) {
        auto* p = static_cast<CNetworkTerminalData*>(s->GetOrCreateDataPoint(2e9 * (k + 1)));
        const unsigned seed = static_cast<unsigned>(100 + k);
        p->SetSMatrix(new ComplexMatrix(nettest::RandomS(n, seed)), false);
        p->SetYMatrix(new ComplexMatrix(nettest::RandomMatrix(n, seed + 1, 0.02)), false);
        p->SetZMatrix(new ComplexMatrix(nettest::RandomMatrix(n, seed + 2, 50.0)), false);
        p->SetPortImpedance(new ComplexMatrix(nettest::RandomMatrix(n, seed + 3, 50.0)), false);
        p->SetGamma(new ComplexMatrix(nettest::RandomMatrix(n, seed + 4)), false);
    }
    return s;
}

// A field-solver modal solution of size 4. Only entries 0 and 3 get a renormalisation impedance
// and the distance list is empty, so the setup is only partly filled.
std::unique_ptr<CKreltModalSolution> FullKreltModal(int frequencies)
{
    auto s = nettest::KreltSolution(4);
    s->SetName(AString(L"krelt"));
    s->SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
    for (int k = 0; k < frequencies; ++k)
        nettest::RationalPoint(*s, 1e9 * (k + 1));
    std::vector<std::pair<int, AComplex>> impedances{{0, AComplex(40.0)}, {3, AComplex(70.0, 1.0)}};
    s->SetRenormalizationAndDeembedding(impedances, {});
    return s;
}

std::unique_ptr<CKreltTerminalSolution> FullKreltTerminal(int frequencies)
{
    auto s = std::make_unique<CKreltTerminalSolution>();
    // Port A stands twice, once for each of its terminals t1 and t2. The three lists run in
    // parallel by index and must have equal lengths before BuildTerminalEntries: three entries on
    // two ports.
    s->PortNames() = {AString(L"A"), AString(L"A"), AString(L"B")};
    s->PortModes() = {1, 1, 1};
    s->PortTerminals() = {AString(L"t1"), AString(L"t2"), AString(L"t3")};
    s->BuildTerminalEntries();
    // One reference impedance per terminal entry, so the length is 3 and not the number of ports.
    ComplexVector z(3, AComplex(50.0));
    s->SetReferenceImpedance(z);
    s->SetName(AString(L"kterminal"));
    s->SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
    for (int k = 0; k < frequencies; ++k) {
        auto* p = static_cast<CKreltTerminalData*>(s->GetOrCreateDataPoint(1e9 * (k + 1)));
        p->SetSMatrix(new ComplexMatrix(nettest::RandomS(3, 40 + k)), false);
        p->SetPortImpedance(new ComplexMatrix(nettest::RandomMatrix(3, 50 + k, 50.0)), false);
        p->SetGamma(new ComplexMatrix(nettest::RandomMatrix(3, 60 + k)), false);
    }
    return s;
}

// Relative agreement of two optional matrices (both absent, or both present and close).
void ExpectClose(const ComplexMatrix* a, const ComplexMatrix* b, const char* what, double f)
{
    // If just one side is null the comparison stops here, before anything is dereferenced. ASSERT
    // leaves only this helper; the caller goes on to its next part.
    ASSERT_EQ(a == nullptr, b == nullptr) << what << " at " << f;
    if (a != nullptr) {
        // The text has 15 decimals in scientific form, a relative rounding of at most 5e-16, so
        // 1e-14 leaves room for it while still catching a wrong value.
        EXPECT_LT(nettest::RelDiff(*a, *b), 1e-14) << what << " at " << f;
    }
}
void ExpectClose(const ComplexVector* a, const ComplexVector* b, const char* what, double f)
{
    ASSERT_EQ(a == nullptr, b == nullptr) << what << " at " << f;
    if (a != nullptr) {
        EXPECT_LT(nettest::RelDiff(*a, *b), 1e-14) << what << " at " << f;
    }
}

// Same name, type, pass and entries; the same stored frequencies with the same parts and
// values to the precision of the text form.
void ExpectSameSolution(CNetworkDataSolution& a, CNetworkDataSolution& b)
{
    // Field-solver terminal points keep no port impedances or Gamma in their block.
    const bool terminalParts = dynamic_cast<CKreltTerminalSolution*>(&a) == nullptr;
    EXPECT_EQ(Narrow(a.GetName()), Narrow(b.GetName()));
    EXPECT_EQ(a.GetSolutionType(), b.GetSolutionType());
    EXPECT_EQ(a.GetAdaptivePass(), b.GetAdaptivePass());
    // Must hold before the loop, which uses one index for the entries of both solutions.
    ASSERT_EQ(a.GetMatrixSize(), b.GetMatrixSize());
    for (int i = 0; i < a.GetMatrixSize(); ++i) {
        const NetworkMatrixEntry* x = a.GetMatrixEntry(static_cast<unsigned>(i));
        const NetworkMatrixEntry* y = b.GetMatrixEntry(static_cast<unsigned>(i));
        EXPECT_EQ(Narrow(x->PortName), Narrow(y->PortName));
        EXPECT_EQ(Narrow(x->ModalEntryName), Narrow(y->ModalEntryName));
        EXPECT_EQ(Narrow(x->TerminalEntryName), Narrow(y->TerminalEntryName));
        EXPECT_EQ(x->Mode, y->Mode);
    }
    // With equal counts the two iterators can advance together, although the loop tests only ia
    // for its end.
    ASSERT_EQ(a.GetNumFrequencies(), b.GetNumFrequencies());
    for (auto ia = a.DataPointsBegin(), ib = b.DataPointsBegin(); ia != a.DataPointsEnd(); ++ia, ++ib) {
        const double f = ia->first;
        // Compared exactly, unlike the matrices: the frequencies used here are short decimals that
        // the text reproduces to the last bit.
        EXPECT_EQ(f, ib->first);
        CNetworkData* p = ia->second;
        CNetworkData* q = ib->second;
        ExpectClose(p->GetSMatrix(false), q->GetSMatrix(false), "S", f);
        ExpectClose(p->GetYMatrix(false), q->GetYMatrix(false), "Y", f);
        ExpectClose(p->GetZMatrix(false), q->GetZMatrix(false), "Z", f);
        // S, Y and Z are reached through the base class; the other parts depend on the class of
        // the point. If p is modal, q must be modal too, or the comparison ends.
        if (auto* m = dynamic_cast<CNetworkModalData*>(p)) {
            auto* n = dynamic_cast<CNetworkModalData*>(q);
            ASSERT_NE(n, nullptr);
            ExpectClose(m->GetPortImpedance(), n->GetPortImpedance(), "port impedance", f);
            ExpectClose(m->GetGamma(), n->GetGamma(), "Gamma", f);
            ExpectClose(m->GetTransformMatrix(), n->GetTransformMatrix(), "transform", f);
        }
        auto* t = dynamic_cast<CNetworkTerminalData*>(p);
        if (t != nullptr && terminalParts) {
            auto* u = dynamic_cast<CNetworkTerminalData*>(q);
            ASSERT_NE(u, nullptr);
            ExpectClose(t->GetPortImpedanceMatrix(), u->GetPortImpedanceMatrix(), "port impedance", f);
            ExpectClose(t->GetGammaMatrix(), u->GetGammaMatrix(), "Gamma", f);
        }
    }
}

// Both arguments must be modal solutions, since the setup is reached through that class and the
// cast result is used directly. Both must also have a setup.
void ExpectSameSetup(CNetworkDataSolution& a, CNetworkDataSolution& b)
{
    auto* x = dynamic_cast<CNetworkModalSolution*>(&a)->GetPostprocessing();
    auto* y = dynamic_cast<CNetworkModalSolution*>(&b)->GetPostprocessing();
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(x->IsRenormalizing(), y->IsRenormalizing());
    EXPECT_EQ(x->IsDeembedding(), y->IsDeembedding());
    EXPECT_EQ(x->LosslessDeembed, y->LosslessDeembed);
    // The 0 only fills the frequency slot of the failure message, as a setup belongs to no
    // frequency.
    ExpectClose(x->GetRenormImpedances(), y->GetRenormImpedances(), "renormalisation", 0);
    const RealVector* dx = x->GetDeembedDistances();
    const RealVector* dy = y->GetDeembedDistances();
    ASSERT_EQ(dx == nullptr, dy == nullptr);
    if (dx != nullptr) {
        ASSERT_EQ(dx->Size(), dy->Size());
        // The distances are near 0.001, where neighbouring doubles lie about 2e-19 apart, so 1e-18
        // allows just a few rounding steps.
        for (int i = 0; i < dx->Size(); ++i)
            EXPECT_NEAR((*dx)[i], (*dy)[i], 1e-18);
    }
}

// A small packed string of kind 1 with two ports, one record and a post-processing block.
const char* const kPacked = R"({ 'SolutionData'
A(1, 2, 'h', -1)
{ 'Ps'
P('P1', 'P1', 'P1', 1, '', '', 0u)
P('P2', 'P2', 'P2', 1, '', '', 1u)
} 'Ps'
{ 'Fs'
F(1e9, 1, 0, 0, 0, 0, 0, 0.5, 0.0, 0.25, 0.0, 0.25, 0.0, 0.5, 0.0)
} 'Fs'
{ 'PP'
S=2
PR(50.0, 0.0, 60.0, 1.0)
PD(true, 0.001, 0.002)
} 'PP'
} 'SolutionData'
)";

// Changes the first occurrence only and works on a copy, so kPacked stays as it is. A pattern that
// is not found is recorded as a failure, which keeps a case from quietly running on the unchanged
// string.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(CoSimulationPack, TwoPortSOnlyRecordInRowOrder)
{
    auto s = TwoPortSOnly();
    const std::string text = Narrow(PackWith(*s, false));
    // After the frequency come six flags, the first of them for S, then a real and an imaginary
    // part per element: a 2 by 2 matrix gives 8 numbers, 15 arguments in all.
    EXPECT_EQ(LineStarting(text, "F("),
              "F(1.000000000000000e+09, 1, 0, 0, 0, 0, 0, 5.000000000000000e-01, 0.000000000000000e+00, "
              "2.500000000000000e-01, -1.250000000000000e-01, 2.500000000000000e-01, -1.250000000000000e-01, "
              "-5.000000000000000e-01, 1.000000000000000e-300)");
    // The header holds the kind (1 for modal), the solution type (2 for a discrete sweep), the
    // name and the adaptive pass, which is -1 as none was set.
    EXPECT_EQ(LineStarting(text, "A("), "A(1, 2, 'two', -1)");
    // rfind with position 0 can match only at the very start, so this checks a prefix without
    // scanning the text.
    EXPECT_EQ(text.rfind("{ 'SolutionData'\n", 0), 0u);
    EXPECT_NE(text.find("{ 'Ps'"), std::string::npos);
    // No active setup: no "PP" block.
    EXPECT_EQ(text.find("'PP'"), std::string::npos);
}

// Packing a solution without entries succeeds: the 'Ps' block is left out and 'Fs' is still
// written. The reader needs entries, so the same string unpacks to null.
TEST(CoSimulationPack, SolutionWithoutEntries)
{
    CNetworkModalSolution s;
    s.SetName(AString(L"empty"));
    const AString packed = PackWith(s, false);
    EXPECT_EQ(Narrow(packed).find("'Ps'"), std::string::npos);
    EXPECT_NE(Narrow(packed).find("{ 'Fs'"), std::string::npos);
    EXPECT_EQ(Unpack(packed), nullptr);
}

TEST(CoSimulationPack, InterpolatedPointsAreNotPacked)
{
    auto s = FullModal({1, 1}, 4);
    // An interpolating type and the factory below are set up before FindDataPoint is asked for
    // 1.5e9, a frequency between two stored ones.
    s->SetSolutionType(CNetworkDataSolution::kInterpolateNeville);
    // The factory is set on the class and not on this solution, so it stays in place for code that
    // runs later in the same process.
    CNetworkDataSolution::SetInterpolateVisitorFactory(MakeNetworkInterpolateVisitor);
    ASSERT_NE(s->FindDataPoint(1.5e9, 0.0, true, true), nullptr);
    // Makes sure that an interpolated point really exists; otherwise finding none after the round
    // trip would prove nothing.
    ASSERT_EQ(s->InterpolatedPoints().size(), 1u);
    SolutionPtr back = Unpack(PackWith(*s, false));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetNumFrequencies(), 4);
    EXPECT_TRUE(back->InterpolatedPoints().empty());
    std::vector<double> f;
    back->GetFrequencies(f, true);
    EXPECT_EQ(f, (std::vector<double>{1e9 + 0.1, 2e9 + 0.1, 3e9 + 0.1, 4e9 + 0.1}));
}

TEST(CoSimulationPack, ConjugateTouchesOnlyPortImpedances)
{
    auto s = FullModal({1, 1}, 1);
    // Both variants go through the text form and round alike, which is why the comparisons below
    // can ask for exact equality.
    SolutionPtr plain = Unpack(PackWith(*s, false, false));
    SolutionPtr conj = Unpack(PackWith(*s, false, true));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(conj, nullptr);
    auto* p = static_cast<CNetworkModalData*>(plain->DataPointsBegin()->second);
    auto* c = static_cast<CNetworkModalData*>(conj->DataPointsBegin()->second);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ((*c->GetPortImpedance())[i].re, (*p->GetPortImpedance())[i].re);
        EXPECT_EQ((*c->GetPortImpedance())[i].im, -(*p->GetPortImpedance())[i].im);
        // Without this the sign check above could pass on zeros, since 0.0 equals -0.0.
        EXPECT_NE((*p->GetPortImpedance())[i].im, 0.0);
    }
    // The unary plus turns each lambda into a plain function pointer. Lambdas have distinct types,
    // and the braced list needs one common type.
    for (auto get : {+[](CNetworkModalData* d) { return d->GetSMatrix(false); },
                     +[](CNetworkModalData* d) { return d->GetYMatrix(false); },
                     +[](CNetworkModalData* d) { return d->GetZMatrix(false); },
                     +[](CNetworkModalData* d) { return d->GetTransformMatrix(); }})
        EXPECT_EQ(nettest::RelDiff(*get(c), *get(p)), 0.0);
    EXPECT_EQ(nettest::RelDiff(*c->GetGamma(), *p->GetGamma()), 0.0);

    // Terminal records: every element of the port-impedance matrix.
    auto t = FullTerminal(2, 1);
    SolutionPtr tc = Unpack(PackWith(*t, false, true));
    ASSERT_NE(tc, nullptr);
    auto* orig = static_cast<CNetworkTerminalData*>(t->DataPointsBegin()->second);
    auto* read = static_cast<CNetworkTerminalData*>(tc->DataPointsBegin()->second);
    // Here the expected value comes from the solution in memory and not from a second unpacked
    // string, so the 1e-14 tolerance for the text applies again.
    std::unique_ptr<ComplexMatrix> expected(ConjugateCopy(*orig->GetPortImpedanceMatrix()));
    EXPECT_LT(nettest::RelDiff(*read->GetPortImpedanceMatrix(), *expected), 1e-14);
    EXPECT_LT(nettest::RelDiff(*read->GetGammaMatrix(), *orig->GetGammaMatrix()), 1e-14);
}

TEST(CoSimulationPack, FieldSolverTerminalUnchangedByTheVisit)
{
    auto s = FullKreltTerminal(2);
    // Copies by value, taken before the visit. Pointers into the solution would show any change on
    // both sides and hide it.
    std::vector<ComplexMatrix> before;
    for (auto it = s->DataPointsBegin(); it != s->DataPointsEnd(); ++it)
        before.push_back(*static_cast<CNetworkTerminalData*>(it->second)->GetPortImpedanceMatrix());
    const AString conjugated = PackWith(*s, false, true);
    SolutionPtr back = Unpack(conjugated);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(dynamic_cast<CKreltTerminalSolution*>(back.get()), nullptr);
    ExpectSameSolution(*s, *back);
    // The visited solution is restored exactly.
    size_t k = 0;
    // Both sides stay in memory and never pass through text, so a difference of exactly 0 can be
    // required.
    for (auto it = s->DataPointsBegin(); it != s->DataPointsEnd(); ++it, ++k)
        EXPECT_EQ(nettest::RelDiff(*static_cast<CNetworkTerminalData*>(it->second)->GetPortImpedanceMatrix(), before[k]),
                  0.0);
    // Field-solver terminal points do not keep their port-impedance matrices in their
    // block: the conjugated block form is the plain one.
    EXPECT_EQ(conjugated, PackWith(*s, false, false));
    EXPECT_EQ(Narrow(conjugated).find("PortImpedance"), std::string::npos);
}

TEST(CoSimulationPack, FieldSolverModalConjugatesAClone)
{
    auto s = FullKreltModal(1);
    auto* p = static_cast<CKreltModalData*>(s->DataPointsBegin()->second);
    // Copied by value because p points into the solution that is about to be visited.
    const ComplexVector zpi = *p->GetCharImpedance(CKreltModalData::kZpi);
    const ComplexMatrix S = *p->GetSMatrix(false);
    SolutionPtr back = Unpack(PackWith(*s, false, true));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(dynamic_cast<CKreltModalSolution*>(back.get()), nullptr);
    // The visited solution is untouched.
    EXPECT_EQ(nettest::RelDiff(*p->GetCharImpedance(CKreltModalData::kZpi), zpi), 0.0);
    EXPECT_EQ(nettest::RelDiff(*p->GetSMatrix(false), S), 0.0);
    // The packed one holds the conjugated impedances, S renormalised to them.
    auto* q = static_cast<CKreltModalData*>(back->DataPointsBegin()->second);
    std::unique_ptr<ComplexVector> conj(ConjugateCopy(zpi));
    EXPECT_LT(nettest::RelDiff(*q->GetCharImpedance(CKreltModalData::kZpi), *conj), 1e-15);
    // A lower bound: S has to differ clearly from the original, which shows that it was
    // renormalised to the conjugated impedances and not just carried over.
    EXPECT_GT(nettest::RelDiff(*q->GetSMatrix(false), S), 1e-6);
    // Post-processing travels in the block form.
    ExpectSameSetup(*s, *back);
}

TEST(CoSimulationPack, EntriesTakeTheirPositionAndParameterName)
{
    // A P item lists the modal entry name, terminal entry name, port name, mode, mode name,
    // terminal name and an index. The indices 7 and 9 written here are ignored: MatrixIndex comes
    // out as 0 and 1, the order of the items. ParameterName takes the second string.
    const std::string text = Replace(Replace(kPacked, "'P1', 'P1', 'P1', 1, '', '', 0u", "'m1', 't1', 'P1', 1, 'M', 'T', 7u"),
                                     "'P2', 'P2', 'P2', 1, '', '', 1u", "'m2', 't2', 'P2', 2, '', '', 9u");
    SolutionPtr s = Unpack(text);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetMatrixSize(), 2);
    const NetworkMatrixEntry* e0 = s->GetMatrixEntry(0);
    const NetworkMatrixEntry* e1 = s->GetMatrixEntry(1);
    EXPECT_EQ(Narrow(e0->ParameterName), "t1");
    EXPECT_EQ(Narrow(e1->ParameterName), "t2");
    EXPECT_EQ(Narrow(e0->TerminalEntryName), "t1");
    EXPECT_EQ(Narrow(e0->ModalEntryName), "m1");
    EXPECT_EQ(Narrow(e0->ModeName), "M");
    EXPECT_EQ(Narrow(e0->TerminalName), "T");
    EXPECT_EQ(e1->Mode, 2);
    EXPECT_EQ(e0->MatrixIndex, 0u);
    EXPECT_EQ(e1->MatrixIndex, 1u);
}

TEST(CoSimulationPack, PostprocessingListsOfTheWrongLength)
{
    // Entries for ports with modes (2, 1): matrix size 3, two ports.
    const std::string entries3 =
        "P('a', 'a', 'P1', 1, '', '', 0u)\nP('b', 'b', 'P1', 2, '', '', 1u)\nP('c', 'c', 'P2', 1, '', '', 2u)";
    // Three entries need a 3 by 3 complex matrix, so the record must carry 18 numbers or it would
    // be rejected before the lists matter.
    const std::string record3 = "F(1e9, 1, 0, 0, 0, 0, 0" + [] {
        std::string v;
        for (int k = 0; k < 18; ++k)
            v += ", 0.1";
        return v;
    }() + ")";
    // Entries, record and PP lists are swapped together, because the number of values in a record
    // must fit the number of entries.
    auto threeEntries = [&](const std::string& pp) {
        std::string t = Replace(kPacked, "P('P1', 'P1', 'P1', 1, '', '', 0u)\nP('P2', 'P2', 'P2', 1, '', '', 1u)", entries3);
        t = Replace(t, "F(1e9, 1, 0, 0, 0, 0, 0, 0.5, 0.0, 0.25, 0.0, 0.25, 0.0, 0.5, 0.0)", record3);
        return Replace(t, "S=2\nPR(50.0, 0.0, 60.0, 1.0)\nPD(true, 0.001, 0.002)", pp);
    };
    struct Case {
        const char* what;
        std::string text;
        bool renorm;
        bool deembed;
        bool lossless;
    };
    // S gives the length of both lists. PR counts only if S equals the number of entries, PD only
    // if S equals the number of ports. With three entries on two ports, S=3 therefore renormalises
    // without de-embedding and S=2 does the reverse. In the last case PD is one value short of S,
    // and both parts are still taken.
    const std::vector<Case> cases = {
        {"both fit", kPacked, true, true, true},
        {"no PD", Replace(kPacked, "PD(true, 0.001, 0.002)\n", ""), true, false, false},
        {"PD only", Replace(kPacked, "PR(50.0, 0.0, 60.0, 1.0)\n", ""), false, true, true},
        {"S entries, ports fewer", threeEntries("S=3\nPR(50.0, 0.0, 50.0, 0.0, 50.0, 0.0)\nPD(false, 0.1, 0.2, 0.3)"),
         true, false, false},
        {"S ports, entries more", threeEntries("S=2\nPR(50.0, 0.0, 50.0, 0.0)\nPD(true, 0.1, 0.2)"), false, true, true},
        {"short lists", Replace(kPacked, "PD(true, 0.001, 0.002)", "PD(true, 0.001)"), true, true, true},
    };
    for (const Case& c : cases) {
        SolutionPtr s = Unpack(c.text);
        ASSERT_NE(s, nullptr) << c.what;
        auto* modal = dynamic_cast<CNetworkModalSolution*>(s.get());
        ASSERT_NE(modal, nullptr) << c.what;
        CNetworkPostprocSetup* setup = modal->GetPostprocessing();
        ASSERT_NE(setup, nullptr) << c.what;
        EXPECT_EQ(setup->DoRenorm, c.renorm) << c.what;
        EXPECT_EQ(setup->DoDeembed, c.deembed) << c.what;
        EXPECT_EQ(setup->LosslessDeembed, c.lossless) << c.what;
    }
    SolutionPtr s = Unpack(std::string(kPacked));
    auto* setup = static_cast<CNetworkModalSolution*>(s.get())->GetPostprocessing();
    // The second elements show how the lists are split: PR into real and imaginary pairs, so 60.0
    // and 1.0 form one impedance, and PD with its flag not counted as a distance.
    EXPECT_EQ((*setup->GetRenormImpedances())[1], AComplex(60.0, 1.0));
    EXPECT_EQ((*setup->GetDeembedDistances())[1], 0.002);
}

TEST(CoSimulationPack, PostprocessingReadForModalKindOnly)
{
    // Kinds 1 and 3 give modal solutions, 2 and 4 terminal ones. Kind 3 passes the modal cast too,
    // but gets no setup from the PP block, which is skipped without failing the string.
    for (int kind : {1, 2, 3, 4}) {
        SolutionPtr s = Unpack(Replace(kPacked, "A(1,", "A(" + std::to_string(kind) + ","));
        ASSERT_NE(s, nullptr) << kind;
        auto* modal = dynamic_cast<CNetworkModalSolution*>(s.get());
        EXPECT_EQ(modal != nullptr, kind == 1 || kind == 3) << kind;
        if (modal != nullptr) {
            EXPECT_EQ(modal->GetPostprocessing() != nullptr, kind == 1) << kind;
        }
    }
    // The temporary solution lives until the end of this full expression, so the raw pointer is
    // valid for the cast.
    EXPECT_NE(dynamic_cast<CKreltTerminalSolution*>(Unpack(Replace(kPacked, "A(1,", "A(4,")).get()), nullptr);
}

TEST(CoSimulationPack, BlockFormFallsBackIntoItsClass)
{
    auto km = FullKreltModal(2);
    auto kt = FullKreltTerminal(2);
    SolutionPtr m = Unpack(PackWith(*km, false));
    SolutionPtr t = Unpack(PackWith(*kt, false));
    ASSERT_NE(dynamic_cast<CKreltModalSolution*>(m.get()), nullptr);
    ASSERT_NE(dynamic_cast<CKreltTerminalSolution*>(t.get()), nullptr);
    ExpectSameSolution(*km, *m);
    ExpectSameSolution(*kt, *t);
    // A block without a known ObjectType gives nothing.
    EXPECT_EQ(Unpack(std::string("{ 'SolutionData'\nObjectType='Other'\n} 'SolutionData'\n")), nullptr);
    // The capture must exist before the call, as it collects the assertion that an empty block
    // raises. The result is still null.
    brv::ScopedAssertCapture asserts;
    EXPECT_EQ(Unpack(std::string("{ 'SolutionData'\n} 'SolutionData'\n")), nullptr);
    EXPECT_TRUE(asserts.Has("!in.Empty()"));
}

TEST(CoSimulationPack, PrepareUnpackedSolution)
{
    // Null is accepted and does nothing.
    PrepareUnpackedSolution(nullptr);
    SolutionPtr one = Unpack(std::string(kPacked));
    ASSERT_NE(one, nullptr);
    PrepareUnpackedSolution(one.get());
    // A single frequency leaves nothing to interpolate between, so the discrete type stays. With
    // two frequencies, below, it becomes kInterpolateNeville.
    EXPECT_EQ(one->GetSolutionType(), CNetworkDataSolution::kDiscreteSweep);
    // Replacing the end tag puts a second record just before it. After the leading 1 come 13
    // zeros: five flags for absent parts and the eight numbers of S.
    SolutionPtr two = Unpack(Replace(kPacked, "} 'Fs'", "F(2e9, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)\n} 'Fs'"));
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->GetNumFrequencies(), 2);
    PrepareUnpackedSolution(two.get());
    EXPECT_EQ(two->GetSolutionType(), CNetworkDataSolution::kInterpolateNeville);
    // An interpolating type stays as it is.
    SolutionPtr fast = Unpack(Replace(Replace(kPacked, "A(1, 2,", "A(1, 5,"), "} 'Fs'",
                                      "F(2e9, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)\n} 'Fs'"));
    PrepareUnpackedSolution(fast.get());
    EXPECT_EQ(fast->GetSolutionType(), CNetworkDataSolution::kKreltFastSweep);
    // The differential pairs of a setup are removed.
    auto* setup = static_cast<CNetworkModalSolution*>(one.get())->GetPostprocessing();
    setup->DiffPairs.push_back(new CKreltDifferentialPair());
    PrepareUnpackedSolution(one.get());
    EXPECT_TRUE(setup->DiffPairs.empty());
}

TEST(CoSimulationPack, RoundTripsOfEveryKind)
{
    auto modal = FullModal({1, 2}, 3);
    auto terminal = FullTerminal(3, 2);
    auto kmodal = FullKreltModal(2);
    auto kterminal = FullKreltTerminal(2);
    // Through the visitor: record form for kinds 1 and 2, block form for 3 and 4.
    for (CNetworkDataSolution* s : std::vector<CNetworkDataSolution*>{modal.get(), terminal.get(), kmodal.get(), kterminal.get()}) {
        SolutionPtr back = Unpack(PackWith(*s, false));
        ASSERT_NE(back, nullptr) << Narrow(s->GetName());
        // typeid on the dereferenced pointers compares the exact classes. A dynamic_cast would
        // also accept a derived class.
        EXPECT_EQ(typeid(*back), typeid(*s));
        ExpectSameSolution(*s, *back);
    }
    // With one mode per port the number of entries equals the number of ports, so both lists have
    // the right length and the whole setup survives.
    auto single = FullModal({1, 1}, 1);
    ExpectSameSetup(*single, *Unpack(PackWith(*single, false)));
    // Ports of several modes: S counts entries, the setup holds one distance per port. The
    // list is padded with 0 (nothing is read past the distances) and, as its length is not
    // the port count, the unpacked solution does not de-embed.
    const std::string text = Narrow(PackWith(*modal, false));
    EXPECT_EQ(LineStarting(text, "PD("), "PD(false, 1.000000000000000e-03, 2.000000000000000e-03, 0.000000000000000e+00)");
    SolutionPtr multi = Unpack(text);
    CNetworkPostprocSetup* setup = static_cast<CNetworkModalSolution*>(multi.get())->GetPostprocessing();
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->DoRenorm);
    EXPECT_FALSE(setup->IsDeembedding());
    // The record form of every kind.
    for (CNetworkDataSolution* s : std::vector<CNetworkDataSolution*>{modal.get(), terminal.get(), kmodal.get(), kterminal.get()}) {
        // PackNetworkSolution writes only the contents. The caller sets the number format first
        // and opens and closes the surrounding block, without which the parser would not accept
        // the string.
        io::CToken_ostring out(0, false);
        out.SetPrecision(15);
        out.Scientific(true);
        out.BeginBlock(AString(L"SolutionData"));
        // Called directly, this gives the record form for field-solver solutions as well; through
        // the visitor they would take their block form.
        EXPECT_TRUE(PackNetworkSolution(s, false, false, out));
        out.EndBlock(AString(L"SolutionData"));
        SolutionPtr back(ParsePackedNetworkSolution(out.Str()));
        ASSERT_NE(back, nullptr) << Narrow(s->GetName());
        EXPECT_EQ(typeid(*back), typeid(*s));
        // Field-solver modal solutions are left out of the full comparison, since their record
        // holds only part of what a point stores. Port impedance and S are checked separately at
        // the end.
        if (dynamic_cast<CKreltModalSolution*>(s) == nullptr)
            ExpectSameSolution(*s, *back);
        // Packed again (field-solver solutions now in their block form), the entries stay.
        SolutionPtr again = Unpack(PackWith(*back, false));
        ASSERT_NE(again, nullptr) << Narrow(s->GetName());
        EXPECT_EQ(again->GetMatrixSize(), s->GetMatrixSize()) << Narrow(s->GetName());
        EXPECT_EQ(again->GetNumFrequencies(), s->GetNumFrequencies()) << Narrow(s->GetName());
    }
    // A field-solver modal point packs its preferred impedance as its port impedance.
    io::CToken_ostring out(0, false);
    out.SetPrecision(15);
    out.Scientific(true);
    out.BeginBlock(AString(L"SolutionData"));
    PackNetworkSolution(kmodal.get(), false, false, out);
    out.EndBlock(AString(L"SolutionData"));
    SolutionPtr back(ParsePackedNetworkSolution(out.Str()));
    ASSERT_NE(back, nullptr);
    auto* p = static_cast<CKreltModalData*>(kmodal->DataPointsBegin()->second);
    auto* q = static_cast<CKreltModalData*>(back->DataPointsBegin()->second);
    EXPECT_LT(nettest::RelDiff(*q->GetPortImpedance(), *p->GetCharImpedance(CKreltModalData::kZpi)), 1e-14);
    EXPECT_LT(nettest::RelDiff(*q->GetSMatrix(false), *p->GetSMatrix(false)), 1e-14);
}

TEST(CoSimulationPack, BinaryFormHoldsTheTextFormsTokens)
{
    auto modal = FullModal({2, 1}, 2);
    auto terminal = FullTerminal(2, 2);
    auto kterminal = FullKreltTerminal(1);
    for (CNetworkDataSolution* s : std::vector<CNetworkDataSolution*>{modal.get(), terminal.get(), kterminal.get()}) {
        const AString text = PackWith(*s, false);
        const AString binary = PackWith(*s, true);
        // Two readers walk the two forms in step, one in text mode and one in binary mode.
        io::CToken_istring tin(text, false), bin(binary, true);
        io::CToken t, b;
        size_t tokens = 0;
        // The binary form has no separators in its records; otherwise the same tokens.
        const bool record = dynamic_cast<CKreltTerminalSolution*>(s) == nullptr;
        for (;;) {
            bool gotT = tin.NextToken(t);
            // Drops a comma of the text only where the binary form has none at that place. For
            // "0.5, 0.25" the text yields number, comma, number and the binary form number,
            // number. NextIsSymbol only peeks, so the binary token is still there to be read.
            while (gotT && record && t.IsSymbol(L',') && !bin.NextIsSymbol(L','))
                gotT = tin.NextToken(t);
            const bool gotB = bin.NextToken(b);
            // Both streams must end at the same token; the check of gotT below then ends the loop
            // for both.
            ASSERT_EQ(gotT, gotB) << tokens;
            if (!gotT)
                break;
            ++tokens;
            ASSERT_EQ(t.Type(), b.Type()) << tokens << " " << Narrow(t.Describe()) << " / " << Narrow(b.Describe());
            if (t.Is(io::CToken::kDouble)) {
                // The tolerance scales with the value, so a zero has to match exactly.
                EXPECT_NEAR(t.Double(), b.Double(), 1e-14 * std::abs(b.Double())) << tokens;
            } else if (!t.Is(io::CToken::kEndBlock)) {
                EXPECT_EQ(Narrow(t.Describe()), Narrow(b.Describe())) << tokens;
            }
        }
        EXPECT_FALSE(bin.fail());
        // Guards against a loop that ends early and compares next to nothing.
        EXPECT_GT(tokens, 50u);
        // The unpacking side reads the text form only.
        EXPECT_EQ(Unpack(binary), nullptr);
    }
}

TEST(CoSimulationPack, OutputNeverGrowsWhilePacking)
{
    auto modal = FullModal({1, 2, 1}, 4);
    auto terminal = FullTerminal(3, 3);
    auto kmodal = FullKreltModal(2);
    auto names = FullModal({1, 1}, 1);
    // A quote, a backslash, a control character, the highest code point and a run of 200 delete
    // characters. Such characters can take more room in the output than in the name, which strains
    // the capacity estimate.
    names->SetName(AString(L"'\\\u0001\U0010ffff") + AString(200, L'\x7f'));
    for (CNetworkDataSolution* s : std::vector<CNetworkDataSolution*>{modal.get(), terminal.get(), kmodal.get(), names.get()}) {
        for (bool binary : {false, true}) {
            const size_t capacity = PackedNetworkSolutionCapacity(s, binary);
            io::CToken_ostring out(capacity, binary);
            // Read back from the stream, which may reserve more than was asked for. The later
            // comparison needs the real starting value.
            const size_t reserved = out.Capacity();
            out.SetPrecision(15);
            out.Scientific(true);
            out.BeginBlock(AString(L"SolutionData"));
            PackNetworkSolution(s, false, binary, out);
            out.EndBlock(AString(L"SolutionData"));
            // An unchanged capacity means that the buffer was never enlarged while packing.
            EXPECT_EQ(out.Capacity(), reserved) << Narrow(s->GetName()) << binary;
            EXPECT_LE(out.Bytes().size(), capacity);
            // A close bound, not a wasteful one.
            EXPECT_GT(out.Bytes().size() * 3, capacity) << binary;
        }
    }
}

TEST(CoSimulationPack, ReadPackedValueSkipsOneComma)
{
    // The input mixes single commas, a double comma and plain spaces, and ends in a word; the
    // reads below consume it from left to right.
    io::CToken_istring in(AString(L"'a', 5, 1.5,, 2 3.0, -4.0 x"), false);
    AString s;
    int i = 0;
    double d = 0.0;
    AComplex c;
    EXPECT_TRUE(ReadPackedValue(in, s));
    EXPECT_EQ(Narrow(s), "a");
    EXPECT_TRUE(ReadPackedValue(in, i));
    EXPECT_EQ(i, 5);
    EXPECT_TRUE(ReadPackedValue(in, d));
    EXPECT_EQ(d, 1.5);
    EXPECT_FALSE(ReadPackedValue(in, d));  // the second comma
    // The failed state lasts until it is cleared, so this has to come before the next read. The
    // extra comma is then taken out by hand.
    in.ClearFail();
    io::CToken comma;
    in.NextToken(comma);
    // A complex value takes two numbers. Here only a space separates them, and the integer 2 is
    // accepted as the real part.
    EXPECT_TRUE(ReadPackedValue(in, c));
    EXPECT_EQ(c, AComplex(2.0, 3.0));
    EXPECT_TRUE(ReadPackedValue(in, d));
    EXPECT_FALSE(ReadPackedValue(in, i));  // a word is no number
    // The failed read leaves the word in the stream, so after clearing the state it can still be
    // read as a string.
    in.ClearFail();
    EXPECT_TRUE(ReadPackedValue(in, s));
    EXPECT_EQ(Narrow(s), "x");
    EXPECT_FALSE(ReadPackedValue(in, s));  // the end
}

TEST(CoSimulationPack, ConjugateCopies)
{
    ComplexVector v(2);
    v[0] = AComplex(1.0, 2.0);
    v[1] = AComplex(-3.0, -0.0);
    std::unique_ptr<ComplexVector> cv(ConjugateCopy(v));
    EXPECT_EQ((*cv)[0], AComplex(1.0, -2.0));
    EXPECT_EQ((*cv)[1].re, -3.0);
    // -0.0 must become +0.0. Since the two compare equal, only the sign bit can show it.
    EXPECT_FALSE(std::signbit((*cv)[1].im));
    ComplexMatrix m(2, 3, AComplex(4.0, 5.0));
    std::unique_ptr<ComplexMatrix> cm(ConjugateCopy(m));
    EXPECT_EQ(cm->Rows(), 2);
    EXPECT_EQ(cm->Cols(), 3);
    EXPECT_EQ((*cm)(1, 2), AComplex(4.0, -5.0));
    // An empty vector gives an empty copy and not null, so the result can be dereferenced. The
    // unique_ptr frees it.
    EXPECT_EQ(std::unique_ptr<ComplexVector>(ConjugateCopy(ComplexVector()))->Size(), 0);
}

TEST(CoSimulationPack, VisitsOfNothing)
{
    brv::ScopedAssertCapture asserts;
    CCoSimulationExportVisitor v(false, false);
    // A marker text that shows whether a refused visit writes to the output; it has to survive all
    // three calls.
    v.m_PackedText = AString(L"before");
    EXPECT_FALSE(v.VisitNetworkDataSolution(nullptr));
    EXPECT_FALSE(v.VisitKreltModalSolution(nullptr));
    EXPECT_FALSE(v.VisitKreltTerminalSolution(nullptr));
    EXPECT_EQ(Narrow(v.m_PackedText), "before");
    EXPECT_TRUE(asserts.Has("!\"No data!\""));
    // Any streamable object packs itself.
    CNetworkPostprocSetup setup;
    auto s = TwoPortSOnly();
    // VisitObject takes the object's own Pack() text, not the record form the visitor otherwise
    // writes for such a solution.
    EXPECT_TRUE(v.VisitObject(s.get()));
    EXPECT_EQ(v.m_PackedText, s->Pack());
    // A null string unpacks to nothing.
    EXPECT_EQ(UnpackNetworkSolution(nullptr), nullptr);
}

TEST(CoSimulationUnpack, MalformedStringsGiveNothing)
{
    // Collects assertions raised while the malformed strings are read.
    brv::ScopedAssertCapture asserts;
    // The unchanged string must be readable; otherwise the cases below could fail for a reason
    // unrelated to their replacement.
    ASSERT_NE(Unpack(std::string(kPacked)), nullptr);
    // 3000 entries announce matrices of 3000 by 3000, nine million complex values each, while the
    // record sets all six flags and carries just two numbers. The string has to be rejected for
    // that mismatch.
    std::string manyEntries = "{ 'SolutionData'\nA(1, 2, 'h', -1)\n{ 'Ps'\n";
    for (int i = 0; i < 3000; ++i)
        manyEntries += "P('','','p" + std::to_string(i) + "',1,'','',0)\n";
    manyEntries += "} 'Ps'\n{ 'Fs'\nF(1e9, 1, 1, 1, 1, 1, 1, 0.5, 0.5)\n} 'Fs'\n} 'SolutionData'\n";
    struct Case {
        const char* what;
        std::string text;
    };
    // Most cases change one spot of kPacked. The record needs 8 values for S: "too few" leaves 6
    // and "too many" gives 9. The S cases cover lengths that are negative, very large, or larger
    // than the string could hold.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"not a block", "A(1, 2, 'h', -1)"},
        {"unknown kind", Replace(kPacked, "A(1,", "A(7,")},
        {"kind as text", Replace(kPacked, "A(1,", "A('1',")},
        {"header not a function item", Replace(kPacked, "A(1, 2, 'h', -1)", "A=1")},
        {"header cut short", Replace(kPacked, "A(1, 2, 'h', -1)", "A(1, 2)")},
        {"no entries", "{ 'SolutionData'\nA(1, 2, 'h', -1)\n{ 'Fs'\n} 'Fs'\n} 'SolutionData'\n"},
        {"entry cut short", Replace(kPacked, "'P2', 1, '', '', 1u)", "'P2', 1)")},
        {"entry mode as text", Replace(kPacked, "'P2', 1, '',", "'P2', 'x', '',")},
        {"non-numeric value", Replace(kPacked, "0.25, 0.0, 0.5", "0.25, 0.0, x")},
        {"too few values", Replace(kPacked, ", 0.5, 0.0)", ")")},
        {"too many values", Replace(kPacked, ", 0.5, 0.0)", ", 0.5, 0.0, 0.5)")},
        {"flags announce more", Replace(kPacked, "F(1e9, 1, 0,", "F(1e9, 1, 1,")},
        {"flag as text", Replace(kPacked, "F(1e9, 1, 0,", "F(1e9, 1, 'a',")},
        {"NaN frequency", Replace(kPacked, "F(1e9,", "F(nan,")},
        {"record without F", Replace(kPacked, "F(1e9,", "(1e9,")},
        {"Fs not closed", Replace(kPacked, "} 'Fs'\n", "")},
        {"Ps not closed", Replace(kPacked, "} 'Ps'\n", "")},
        {"SolutionData not closed", Replace(kPacked, "} 'SolutionData'\n", "")},
        {"block inside Fs", Replace(kPacked, "} 'Fs'", "{ 'X'\n} 'Fs'")},
        {"S negative", Replace(kPacked, "S=2", "S=-1")},
        {"S huge", Replace(kPacked, "S=2", "S=2000000000")},
        {"S beyond the string", Replace(kPacked, "S=2", "S=60000")},
        {"S as text", Replace(kPacked, "S=2", "S='2'")},
        {"PR non-numeric", Replace(kPacked, "PR(50.0,", "PR('x',")},
        {"PD flag non-numeric", Replace(kPacked, "PD(true,", "PD('x',")},
        {"PP not closed", Replace(kPacked, "} 'PP'\n", "")},
        {"entries announce huge matrices", manyEntries},
        {"binary tag", std::string("\x01\x0cSolutionData", 14)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Unpack(c.text), nullptr) << c.what;
    // Every cut of a packed string (short of its last line end) gives nothing.
    for (CNetworkDataSolution* s : std::vector<CNetworkDataSolution*>{FullModal({1, 2}, 2).release(), FullKreltTerminal(1).release()}) {
        // Takes back the pointer released into the list, so each solution is freed at the end of
        // its pass.
        SolutionPtr owner(s);
        const AString packed = PackWith(*s, false);
        ASSERT_NE(Unpack(packed), nullptr);
        // Limits the work to about 300 cuts however long the string is, and the + 1 keeps the step
        // from being 0. A string of 3000 characters gives a step of 11 and 273 cuts.
        const size_t step = packed.size() / 300 + 1;
        // The bound leaves out the cut that removes only the final newline, because that string
        // still holds the complete block.
        for (size_t cut = 0; cut + 1 < packed.size(); cut += step)
            EXPECT_EQ(Unpack(packed.substr(0, cut)), nullptr) << cut;
    }
}
