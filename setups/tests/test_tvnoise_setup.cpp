// The time-varying noise setup: its ".TV_NOISE" statement, its stored block, and the
// tone-set readers the multi-tone kinds share.
#include <gtest/gtest.h>

#include "setups/TVNoiseSetup.h"
#include "setups/tests/SetupKindTest.h"

namespace {

using setup_testing::ParseBlock;
using setup_testing::SetupBlock;
using setup_testing::Texts;

class TVNoiseTest : public SetupKindTest<CTVNoiseSetup> {};

// The setup is made through the design's factory by its type number, so the test covers the
// registration of the kind as well as its answers.
TEST_F(TVNoiseTest, FactoryRowAndWhatTheKindAnswers)
{
    std::unique_ptr<CDataBlock> made(design.CreateDataBlock(CTVNoiseSetup::kType));
    auto* setup = dynamic_cast<CTVNoiseSetup*>(made.get());
    // Ends the test when the factory gives null or another kind, as the next lines dereference the
    // pointer.
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GetType(), 20);
    EXPECT_EQ(setup->GetAnalysisKind(), kAnalysisTVNoise);
    EXPECT_EQ(setup->GetTypeName(), AString(L"TVNoise"));
    EXPECT_TRUE(setup->IsNoiseEnabled());
    std::vector<Variable*> variables;
    EXPECT_EQ(setup->GetIntrinsicVariables(variables), 2);
    EXPECT_EQ(variables[0], Value::GetIntrinsicVariable(AString(L"F")));

    // Tone order, not entry order nor text order: "F2" comes before "F10".
    setup->SetMaxkMap({{L"F10", L"9"}, {L"F1", L"3"}, {L"F2", L"5"}});
    std::vector<int> harmonics;
    setup->GetMaxHarmonics(harmonics);
    // F10 is entered first yet comes last: entry order would give 9, 3, 5 and text order (F1, F10,
    // F2) would give 3, 9, 5.
    EXPECT_EQ(harmonics, (std::vector<int>{3, 5, 9}));
}

// Every case sets the same method, refinement and trim tolerance, so the table shows when each is
// written: METHOD only with SS_ANALYSIS=hb, AUTO_REFINE_SOLUTION in all but the oscillator case,
// TRIM_TOL only with three tones and no oscillator.
TEST_F(TVNoiseTest, StatementForms)
{
    const AString tail = L"+ SAVEALLSIDEBANDS=no\n";
    // A sweep given as "LIN 1 2 0.5" is written without its LIN, and a plain list "1 2" as POI
    // with its count. Without a frequency sweep there is still a sweep line: LIN 1 0 0, or with $v
    // alone a single point named after that variable. A tone that reads as a number is written as
    // one (2GHz as 2000000000); other text goes in quotes and loses any quote inside it. One tone
    // gives RELHARMNUM, two give RELHARMVEC.
    const struct {
        const char* what;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> sweeps;
        std::vector<AString> tones;
        const wchar_t* steadyState;
        std::vector<AString> relHarm;
        AString statement;
        int message;  // 0: none
    } cases[] = {
        {"no sweep", {}, {}, L"", {}, L".TV_NOISE\n+ LIN 1 0 0\n" + tail + L"+ AUTO_REFINE_SOLUTION=Yes\n\n", 24021},
        {"only a design variable", {{L"$v", L"1 2"}}, {}, L"", {},
         L".TV_NOISE\n+ POI 1 _$v\n" + tail + L"+ AUTO_REFINE_SOLUTION=Yes\n+ SWEEP\n+ _$v POI 2 1 2\n\n", 24020},
        {"frequency after another sweep", {{L"x", L"5"}, {L"f", L"1 2"}}, {}, L"", {},
         L".TV_NOISE\n+ POI 2 1 2\n" + tail + L"+ AUTO_REFINE_SOLUTION=Yes\n+ SWEEP\n+ x POI 1 5\n\n", 0},
        {"one tone under HB", {{L"F", L"LIN 1 2 0.5"}}, Texts({L"2GHz"}), L"hb", Texts({L"1"}),
         L".TV_NOISE\n+ 1 2 0.5\n+ SS_MAXK=[7] \n+ SS_TONES=[2000000000] \n+ RELHARMNUM=[1] \n" + tail +
             L"+ SS_ANALYSIS=hb\n+ METHOD=Shooting\n+ AUTO_REFINE_SOLUTION=Yes\n\n",
         0},
        {"two tones", {{L"F", L"3"}}, Texts({L"2GHz", L"f2"}), L"", Texts({L"1", L"-1"}),
         L".TV_NOISE\n+ POI 1 3\n+ SS_MAXK=[7] \n+ SS_TONES=[2000000000 'f2'] \n+ RELHARMVEC=[1,-1] \n" + tail +
             L"+ AUTO_REFINE_SOLUTION=Yes\n\n",
         0},
        {"three tones", {{L"F", L"3"}}, Texts({L"1", L"2", L"a'b "}), L"", {},
         L".TV_NOISE\n+ POI 1 3\n+ SS_MAXK=[7] \n+ SS_TONES=[1 2 'ab '] \n" + tail +
             L"+ AUTO_REFINE_SOLUTION=Yes\n+ TRIM_TOL=0.25\n\n",
         0},
        {"oscillator", {{L"F", L"3"}}, Texts({L"1", L"2", L"3"}), L"OSC", {},
         L".TV_NOISE\n+ POI 1 3\n+ SS_MAXK=[7] \n+ SS_TONES=[1 2 3] \n" + tail + L"+ SS_ANALYSIS=OSC\n\n", 0},
    };
    for (const auto& c : cases) {
        // The message count is checked per case, so the messages of the case before must go first.
        Messages().Clear();
        CTVNoiseSetup setup(&design);
        setup.SetName(L"TV1");
        for (const auto& [name, data] : c.sweeps)
            setup.AddSweepDefinition(new SweepDefinition(name, data));
        setup.SetTones(c.tones);
        // The map keeps its single entry whatever the number of tones, which is why SS_MAXK is [7]
        // for two and three tones as well.
        if (!c.tones.empty())
            setup.SetMaxkMap({{L"F1", L"7"}});
        setup.SetSmallSignalAnalysis(c.steadyState);
        setup.SetRelHarmNums(c.relHarm);
        setup.SetMethod(L"Shooting");
        setup.SetAutoRefineSolution(L"Yes");
        setup.SetTrimTolerance(0.25);
        EXPECT_EQ(Statement(setup), c.statement) << c.what;
        // Counts messages of every id, so a second, unrelated warning fails the case too.
        EXPECT_EQ(Messages().GetCount(), c.message ? 1u : 0u) << c.what;
        if (c.message) {
            EXPECT_EQ(Messages().CountById(c.message), 1u) << c.what;
            // The variable as the user named it, then the setup.
            const std::vector<AString> arguments =
                c.message == 24020 ? Texts({L"$v", L"TV1"}) : Texts({L"TV1"});
            EXPECT_EQ(Messages().GetMessages().back().GetMessage().GetArguments(), arguments) << c.what;
            EXPECT_EQ(Messages().GetMessages().back().GetMessage().GetSeverity(), BrevixMessage::kWarning);
        }
    }
}

TEST_F(TVNoiseTest, WriteReadWriteKeepsEveryField)
{
    CTVNoiseSetup setup(&design);
    setup.SetName(L"TV1");
    setup.SetNumberOfTones(2);
    setup.SetMaxkMap({{L"F1", L"5"}, {L"F2", L"3"}});
    setup.SetTones(Texts({L"1GHz", L"1.1GHz"}));
    setup.SetRelHarmNums(Texts({L"1", L"0"}));
    setup.SetRefSidebands(Texts({L"2"}));
    setup.SetSaveAllSidebands(true);
    setup.SetSmallSignalAnalysis(L"HB");
    setup.SetMethod(L"HB");
    setup.SetAutoRefineSolution(L"No");
    setup.SetTrimTolerance(0.5);
    setup.SetOutputProbe(L"Port2");
    setup.SetInputProbe(L"Port1");
    setup.SetHarmonicsText(L"h");
    setup.AddSweepDefinition(new SweepDefinition(L"F", L"1 2"));
    const std::string first = Written(setup);
    // The round trip alone would also pass if a field were lost in both writing and reading; these
    // searches pin down the stored form, with the output probe ahead of the input probe.
    EXPECT_NE(first.find("TVNoiseData(2, 'Port2', 'Port1', '', '', 'HB', true, 'HB', 'No', 0.5)"), std::string::npos)
        << first;
    EXPECT_NE(first.find("TVNoiseMaxkValues('F1', '5', 'F2', '3')"), std::string::npos) << first;

    CTVNoiseSetup read(&design);
    ASSERT_EQ(read.ReadFromBlock(*ParseBlock(first).FindBlock(L"SimSetup")), io::kReadOK);
    EXPECT_EQ(Written(read), first);
    std::unique_ptr<MUndoableObject> copy(read.Clone());
    EXPECT_EQ(Written(*static_cast<CTVNoiseSetup*>(copy.get())), first);
}

TEST_F(TVNoiseTest, ReadingOlderAndDamagedBlocks)
{
    // The same good sweep ends every block, so the sweep count tells whether reading went through:
    // one after kReadOK, none after kReadPartDropped.
    const std::string sweep = "  { 'SweepDefinition'\n    Variable='F'\n    Data='1 2'\n  } 'SweepDefinition'\n";
    // The sidebands show how far a damaged block was read: in TVNoiseData(1, 5) the count is good
    // and gives one default sideband although the 5 then fails the read, while 'x' as the count
    // gives none. The tones follow the maxk entries: without a maxk item the list 3GHz, 4GHz is
    // cut to one, and two entries without tones give 1GHz twice.
    const struct {
        std::string items;
        io::ReadError result;
        std::vector<AString> tones;
        std::vector<AString> sidebands;
        const wchar_t* inputReferred;
    } cases[] = {
        // Without tone items: F1 -> 7 and one tone; one "1" sideband per tone.
        {"  TVNoiseData(3)\n", io::kReadOK, Texts({L"1GHz"}), Texts({L"1", L"1", L"1"}), L""},
        {"  TVNoiseData(1, '', '', '', 'P1')\n  TVNoiseRefSideband('2')\n", io::kReadOK, Texts({L"1GHz"}), Texts({L"2"}),
         L""},  // no noise outputs: the input-referred probe goes
        {"  TVNoiseData(1)\n  TVNoiseTonesValues('3GHz', '4GHz')\n", io::kReadOK, Texts({L"3GHz"}), Texts({L"1"}), L""},
        {"  TVNoiseData(2)\n  TVNoiseMaxkValues('F1', '3', 'F2', '4')\n", io::kReadOK, Texts({L"1GHz", L"1GHz"}),
         Texts({L"1", L"1"}), L""},
        // A tone count beyond reason gives a bounded default list.
        {"  TVNoiseData(2147483647)\n", io::kReadOK, Texts({L"1GHz"}), std::vector<AString>(1000, AString(L"1")), L""},
        {"  TVNoiseData(1, 5)\n", io::kReadPartDropped, Texts({L"1GHz"}), Texts({L"1"}), L""},
        {"  TVNoiseData('x', '')\n", io::kReadPartDropped, Texts({L"1GHz"}), {}, L""},
        {"  TVNoiseData()\n", io::kReadPartDropped, Texts({L"1GHz"}), {}, L""},
        {"  TVNoiseData=1\n", io::kReadPartDropped, {}, {}, L""},
        // A tone item of the wrong kind makes the block unusable, as a damaged argument does.
        {"  TVNoiseData(1)\n  TVNoiseMaxkValues='h'\n", io::kReadPartDropped, {}, Texts({L"1"}), L""},
        {"  TVNoiseData(1)\n  TVNoiseTonesValues=2\n", io::kReadPartDropped, {}, Texts({L"1"}), L""},
    };
    for (const auto& c : cases) {
        CTVNoiseSetup setup(&design);
        EXPECT_EQ(setup.ReadFromBlock(SetupBlock(c.items + sweep)), c.result) << c.items;
        EXPECT_EQ(setup.GetTones(), c.tones) << c.items;
        EXPECT_EQ(setup.GetRefSidebands(), c.sidebands) << c.items;
        EXPECT_EQ(setup.GetInputReferredNoiseProbe(), AString(c.inputReferred)) << c.items;
        std::vector<SweepDefinition*> sweeps;
        EXPECT_EQ(setup.GetSweepDefinitions(sweeps), c.result == io::kReadOK ? 1 : 0) << c.items;
    }
}

// The messages are not cleared between builds, so the count must grow by one each time; a setup
// that remembered having warned would stay at 1.
TEST_F(TVNoiseTest, EveryNetlistBuildWarnsAgain)
{
    CTVNoiseSetup setup(&design);
    setup.SetName(L"TV1");
    for (size_t build = 1; build <= 3; ++build) {
        Statement(setup);
        EXPECT_EQ(Messages().CountById(24021), build);
    }
    // 24020 goes with a setup swept over a design variable only; this one has no sweep at all.
    EXPECT_EQ(Messages().CountById(24020), 0u);
}

// The setup starts with values in every list, and the block has no maxk, relative harmonic or
// sideband item. Those three must therefore fall back to their defaults (F1 -> 7, nothing, one
// "1") with none of the old values left beside them.
TEST_F(TVNoiseTest, ReadingIntoACopyReplacesItsToneSetListsAndSweeps)
{
    CTVNoiseSetup setup(&design);
    setup.SetMaxkMap({{L"F1", L"3"}, {L"F2", L"4"}});
    setup.SetTones(Texts({L"5GHz", L"6GHz"}));
    setup.SetRelHarmNums(Texts({L"1"}));
    setup.SetRefSidebands(Texts({L"2", L"2"}));
    setup.AddSweepDefinition(new SweepDefinition(L"F", L"9"));
    ASSERT_EQ(setup.ReadFromBlock(SetupBlock("  TVNoiseData(1)\n  TVNoiseTonesValues('3GHz')\n"
                                             "  { 'SweepDefinition'\n    Variable='F'\n    Data='1 2'\n"
                                             "  } 'SweepDefinition'\n")),
              io::kReadOK);
    EXPECT_EQ(setup.GetMaxkMap(), (MaxkMap{{L"F1", L"7"}}));
    EXPECT_EQ(setup.GetTones(), Texts({L"3GHz"}));
    EXPECT_TRUE(setup.GetRelHarmNums().empty());
    EXPECT_EQ(setup.GetRefSidebands(), Texts({L"1"}));
    std::vector<SweepDefinition*> sweeps;
    ASSERT_EQ(setup.GetSweepDefinitions(sweeps), 1);
    EXPECT_EQ(sweeps[0]->GetSweepText(), AString(L"1 2"));
}

TEST(ToneSetReaders, DefaultsAndDamagedItems)
{
    // When a name comes twice the first value wins (F1 stays 3, not 9), and a name without a value
    // is dropped. Without a maxk item the tones are cut to one, but with one three tones stay
    // beside a single entry. A number among the maxk strings brings back the whole default, so F2
    // is lost too. Only an item of the wrong form, such as M=1, gives 1, and both outputs then
    // stay empty.
    const struct {
        const char* items;
        int result;
        MaxkMap maxk;
        std::vector<AString> tones;
    } cases[] = {
        {"", 0, {{L"F1", L"7"}}, Texts({L"1GHz"})},
        {"  M('F2', '3', 'F1', '4')\n", 0, {{L"F1", L"4"}, {L"F2", L"3"}}, Texts({L"1GHz", L"1GHz"})},
        {"  L('2GHz', 5, '3GHz')\n", 0, {{L"F1", L"7"}}, Texts({L"2GHz"})},
        {"  M('F1', '3', 'F1', '9', 'F2')\n  L('2GHz', '3GHz', '4GHz')\n", 0, {{L"F1", L"3"}},
         Texts({L"2GHz", L"3GHz", L"4GHz"})},
        {"  M('F1', 3, 'F2', '4')\n", 0, {{L"F1", L"7"}}, Texts({L"1GHz"})},
        {"  M=1\n", 1, {}, {}},
        {"  L=1\n", 1, {}, {}},
    };
    for (const auto& c : cases) {
        const io::CBlock block = ParseBlock(std::string("{ 'S'\n") + c.items + "} 'S'\n");
        MaxkMap maxk;
        std::vector<AString> tones;
        EXPECT_EQ(ReadToneValues(block, L"M", L"L", maxk, tones), c.result) << c.items;
        EXPECT_EQ(maxk, c.maxk) << c.items;
        EXPECT_EQ(tones, c.tones) << c.items;
    }

    const io::CBlock block = ParseBlock("{ 'S'\n  A('x', 1, 'y')\n  B=2\n} 'S'\n");
    std::vector<AString> list = Texts({L"kept"});
    EXPECT_EQ(ReadStringList(block, L"A", list), 0);
    // Reading adds behind what the list already holds, and the number between 'x' and 'y' is
    // skipped without failing the call.
    EXPECT_EQ(list, Texts({L"kept", L"x", L"y"}));
    EXPECT_EQ(ReadStringList(block, L"B", list), 1);
    // A missing item gives 1 just as one of the wrong form does, and neither touches the list, as
    // the size below shows.
    EXPECT_EQ(ReadStringList(block, L"C", list), 1);
    EXPECT_EQ(list.size(), 3u);
}

}  // namespace
