// The names a setup's print statement and noise output list take from its output-quantity
// catalogue, chosen by the setup's filter texts, and the warning about requested outputs the
// circuit does not offer.
#include <gtest/gtest.h>

#include <functional>

#include "catalog_fixture.h"
#include "engine/PrintNames.h"
#include "platform/host/core/Assert.h"
#include "setups/tests/SetupsTestDesktop.h"

using namespace catalog_testing;

namespace {

using PrintBench = TopBench;

// Only the first two filter texts are set. Index 0 drives the voltage, current and named output
// collectors, index 1 the noise one. Everything else keeps the defaults of Answers.
Answers Make(int kind, const wchar_t* outputs, const wchar_t* noise = L"")
{
    Answers a;
    a.kind = kind;
    a.filters[0] = outputs;
    a.filters[1] = noise;
    return a;
}

class PrintNames : public SetupsDesktopTest {
protected:
    // The warnings about missing outputs posted so far.
    std::vector<BrevixMessage> Missing()
    {
        // The list is gathered afresh on each call from all messages posted so far, so a test that
        // checks several calls has to clear Messages() between them.
        std::vector<BrevixMessage> found;
        // Messages with another id are skipped, so unrelated posts cannot upset the counts the
        // tests expect.
        for (const DesktopMessage& m : Messages().GetMessages())
            if (m.GetMessage().GetId() == 24004) found.push_back(m.GetMessage());
        return found;
    }
};

// Takes the report names, which are the keys, in the set's own order. Comparing the result with a
// vector therefore checks the order as well as the content.
std::vector<AString> Reports(const QuantitySet& set)
{
    std::vector<AString> names;
    for (const auto& entry : set) names.push_back(entry.first);
    return names;
}

TEST_F(PrintNames, VoltagesAndTheAllVoltagesRequest)
{
    // `all` is the value expected in the flag that CollectVoltagePrintNames sets, and `names` are
    // the report names it should add.
    struct Case {
        const char* what;
        std::function<void(PrintBench&)> build;
        Answers answers;
        std::vector<AString> names;
        bool all;
        std::vector<AString> missing;  // the warning's list, when one is expected
    };
    // One resistor from net out to ground, so V(out) is the only voltage the circuit has.
    auto plain = [](PrintBench& b) { CatalogProject::Place(b.top, L"R_1", b.res, {L"out", L"0"}); };
    const Case cases[] = {
        {"empty filter, no probes: nothing, all voltages not asked", plain, Make(kAnalysisAC, L""), {}, false, {}},
        {"empty filter with a current probe: all voltages asked",
         [&](PrintBench& b) {
             // The same circuit and empty filter as the case above. The added current probe alone
             // turns the expected flag from false to true.
             plain(b);
             CatalogProject::Place(b.top, L"3", b.iprobe, {L"out", L"x"});
         },
         Make(kAnalysisAC, L""), {}, true, {}},
        {"a filter without voltages asks for all of them", plain, Make(kAnalysisAC, L"I(R_1)"), {}, true, {}},
        {"V(out) and I(R_1) without voltage probes: the selected voltages", plain,
         Make(kAnalysisAC, L"V(out) I(R_1)"), {L"V(out)"}, false, {}},
        {"a voltage the circuit lacks is reported", plain, Make(kAnalysisAC, L"V(out)  V(nowhere)"), {L"V(out)"},
         false, {L"V(nowhere)"}},
        {"V(*) is offered when it matches a voltage", plain, Make(kAnalysisAC, L"V(*)"), {L"V(out)"}, false, {}},
        {"a voltage probe: the probe, and its net named by result is not missing",
         [&](PrintBench& b) {
             // The probe reports as V(Vx) while its result is the voltage of net out. The request
             // V(OUT) matches that result without regard to case, so only V(zz) is left for the
             // warning.
             plain(b);
             CatalogProject::Place(b.top, L"P1", b.vprobe, {L"out"})->GetProps().AddText(L"Name", L"Vx");
         },
         Make(kAnalysisAC, L"V(OUT) V(zz)"), {L"V(Vx)"}, false, {L"V(zz)"}},
    };
    for (const Case& c : cases) {
        // The message list outlives a case, and a warning left from the one before would be
        // counted again.
        Messages().Clear();
        PrintBench b;
        c.build(b);
        auto setup = b.p.Setup(b.top, c.answers);
        QuantitySet target;
        // The flag starts as the opposite of what is expected, so a call that leaves it untouched
        // fails the case.
        bool all = !c.all;
        EXPECT_TRUE(setup->CollectVoltagePrintNames(target, all, true)) << c.what;
        EXPECT_EQ(Reports(target), c.names) << c.what;
        EXPECT_EQ(all, c.all) << c.what;
        const auto warnings = Missing();
        if (c.missing.empty()) {
            EXPECT_TRUE(warnings.empty()) << c.what;
        } else {
            ASSERT_EQ(warnings.size(), 1u) << c.what;
            // The missing names arrive as one argument, the last, joined by a comma and a space.
            EXPECT_EQ(warnings[0].GetArguments().back(), AString::Join(c.missing, L", ")) << c.what;
        }
    }
}

TEST_F(PrintNames, CurrentsPinsOnlyAndTheMissingWarning)
{
    PrintBench b;
    CatalogProject::Place(b.top, L"R1", b.res, {L"out", L"0"});
    b.top.ports = {L"P1"};
    // Each of the four requests takes its own way: I(RES_R1) matches, I(Rx) matches nothing and is
    // reported, Ibad cannot be split, and V(out) is no current, so this collector passes over it.
    auto setup = b.p.Setup(b.top, Make(kAnalysisAC, L"I(RES_R1) I(Rx) Ibad V(out)"));
    QuantitySet target;
    // The capture has to exist before the call, since the malformed token Ibad raises an assertion
    // inside it.
    brv::ScopedAssertCapture asserts;
    EXPECT_TRUE(setup->CollectCurrentPrintNames(target, true));
    // The pin currents of the selected component; the port's plain I(P1) is left out.
    EXPECT_EQ(Reports(target), (std::vector<AString>{L"I1(RES_R1)", L"I2(RES_R1)"}));
    // The report name is built from the definition and the component id, the result name from the
    // netlist prefix and the id: RES_R1 against RR1.
    EXPECT_EQ(target[L"I1(RES_R1)"], AString(L"I1(RR1)"));
    // "Ibad" is not of the form x(y): asserted, neither added nor listed.
    EXPECT_TRUE(asserts.Has("comptokens.size() == 3", "OrvelBaseSimulationSetup"));
    const auto warnings = Missing();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].GetSeverity(), BrevixMessage::kWarning);
    EXPECT_EQ(warnings[0].GetLibrary(), 24000);
    EXPECT_EQ(warnings[0].GetIndex(), 5);
    EXPECT_EQ(warnings[0].GetElementKind(), 6);
    // The second argument tells the kind of output and the third lists the requests. Neither Ibad
    // nor V(out) appears in it.
    EXPECT_EQ(warnings[0].GetArguments(), (std::vector<AString>{L"S", L"output", L"I(Rx)"}));
    EXPECT_EQ(warnings[0].GetArgumentFlags(), (std::vector<int>{0, 1, 2}));

    // Without report: the names alone, no warning.
    Messages().Clear();
    QuantitySet again;
    EXPECT_TRUE(setup->CollectCurrentPrintNames(again, false));
    // Compares result names too, so switching the report off must not change what is collected.
    EXPECT_EQ(again, target);
    EXPECT_TRUE(Missing().empty());
}

TEST_F(PrintNames, NamedOutputsReportOtherTokens)
{
    PrintBench b;
    CatalogProject::Place(b.top, L"R1", b.res, {L"out", L"0"});
    // V(out) and I(R1) have the form of voltages and currents, which the other collectors deal
    // with. Only gm(Q9) counts as missing here.
    auto setup = b.p.Setup(b.top, Make(kAnalysisAC, L"V(out) I(R1) gm(Q9)"));
    // The set starts with an entry of its own to show that the collector adds to what it is given
    // and does not clear it.
    QuantitySet target{{L"keep", L"keep"}};
    EXPECT_TRUE(setup->CollectNamedOutputPrintNames(target, true));
    EXPECT_EQ(Reports(target), std::vector<AString>{L"keep"});  // nothing removed, no device properties here
    const auto warnings = Missing();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].GetArguments().back(), AString(L"gm(Q9)"));
}

TEST_F(PrintNames, NoiseOutputsFromTheInnerPairs)
{
    // An empty `missing` means that no warning may be posted. `expected` holds full pairs, so the
    // result names are checked as well.
    struct Case {
        const char* what;
        Answers answers;
        bool select;
        QuantitySet expected;
        AString missing;
    };
    // The probe gives the catalogue an ONoise(out) entry of its own, yet the collected set is
    // expected to hold only the V(out) that the filter names.
    auto tvNoise = [](const wchar_t* noise) {
        Answers a = Make(kAnalysisTVNoise, L"", noise);
        a.outputProbe = L"out";
        a.outputProbeNetlist = L"VOUT";
        return a;
    };
    const Case cases[] = {
        {"noise filter V(out) with NO(V(out)) in the set", Make(kAnalysisLNA, L"", L"V(out)"), true,
         {{L"V(out)", L"v(out)"}}, {}},
        {"time-varying noise without NO( entries uses ONoise(", tvNoise(L"V(out)"), true, {{L"V(out)", L"v(out)"}}, {}},
        {"a token the set lacks is reported as noise output", Make(kAnalysisLNA, L"", L"V(out) V(gone)"), true,
         {{L"V(out)", L"v(out)"}}, L"V(gone)"},
        {"without select nothing is added or reported", Make(kAnalysisLNA, L"", L"V(gone)"), false, {}, {}},
    };
    for (const Case& c : cases) {
        Messages().Clear();
        PrintBench b;
        CatalogProject::Place(b.top, L"R1", b.res, {L"out", L"0"});
        auto setup = b.p.Setup(b.top, c.answers);
        QuantitySet target;
        EXPECT_TRUE(setup->CollectNoiseOutputNames(target, c.select)) << c.what;
        // The wrapper is stripped from both sides of a catalogue pair: NO(V(out)) with NO(v(out))
        // is collected as V(out) with v(out).
        EXPECT_EQ(target, c.expected) << c.what;
        const auto warnings = Missing();
        if (c.missing.IsEmpty()) {
            EXPECT_TRUE(warnings.empty()) << c.what;
        } else {
            ASSERT_EQ(warnings.size(), 1u) << c.what;
            EXPECT_EQ(warnings[0].GetArguments(), (std::vector<AString>{L"S", L"noise output", c.missing})) << c.what;
        }
    }
}

TEST_F(PrintNames, ANoiseTokenOfAnotherShapeIsNeitherAddedNorReported)
{
    PrintBench b;
    CatalogProject::Place(b.top, L"R1", b.res, {L"out", L"0"});
    // The token vout has no parentheses and V(a)(b) has one pair too many. Neither splits into
    // three parts, so each raises one assertion.
    auto setup = b.p.Setup(b.top, Make(kAnalysisLNA, L"", L"vout V(a)(b)"));
    QuantitySet target;
    brv::ScopedAssertCapture asserts;
    setup->CollectNoiseOutputNames(target, true);
    EXPECT_TRUE(target.empty());
    EXPECT_EQ(asserts.Count("comptokens.size() == 3", "OrvelBaseSimulationSetup"), 2u);
    EXPECT_TRUE(Missing().empty());
}

TEST_F(PrintNames, TheWarningAndTheKindCaptions)
{
    PrintBench b;
    auto setup = b.p.Setup(b.top, Make(kAnalysisAC, L""));
    // An empty list posts nothing, so a collector that misses no output can call this without a
    // check.
    setup->ReportMissingOutputs(AString(), 0);
    EXPECT_TRUE(Missing().empty());
    setup->ReportMissingOutputs(L"x(y)", 3);
    ASSERT_EQ(Missing().size(), 1u);
    EXPECT_EQ(Missing()[0].GetArguments()[1], AString(L"noise device output"));
    // The position in the array is the kind. Kind 4, just past the last one, and -1, just before
    // the first, both give an empty caption.
    const wchar_t* const captions[] = {L"Output", L"Noise Output", L"Noise Custom Output", L"Noise Device Output", L""};
    for (int kind = 0; kind < 5; ++kind) EXPECT_EQ(GetOutputKindName(kind), AString(captions[kind])) << kind;
    EXPECT_EQ(GetOutputKindName(-1), AString());
}

}  // namespace
