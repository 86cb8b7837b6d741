// The periodic transfer function setup: its ".TV_NOISE" statement with the probe, sideband
// and "+ PXF=1" lines, its sideband list and its stored block.
#include <gtest/gtest.h>

#include "netlist/CSPortMgr.h"
#include "setups/PXFSetup.h"
#include "setups/tests/SetupKindTest.h"

namespace {

using setup_testing::ParseBlock;
using setup_testing::SetupBlock;
using setup_testing::Texts;

class PXFTest : public SetupKindTest<CPXFSetup> {};

// The factory hands back a plain data block pointer that the test owns, so the cast proves that
// kType makes this very class. The assertion after it stops the test before a null pointer would
// be used.
TEST_F(PXFTest, NewSetupStatementAndFactoryRow)
{
    std::unique_ptr<CDataBlock> made(design.CreateDataBlock(CPXFSetup::kType));
    auto* setup = dynamic_cast<CPXFSetup*>(made.get());
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GetType(), 25);
    EXPECT_EQ(setup->GetAnalysisKind(), kAnalysisPXF);
    EXPECT_EQ(setup->GetTypeName(), AString(L"PXF"));
    EXPECT_EQ(setup->GetOptionGroup(), 5);
    EXPECT_EQ(setup->GetAddScriptCommand(), AString(L"AddPXFSetup"));
    EXPECT_FALSE(setup->IsNoiseEnabled());
    EXPECT_FALSE(setup->HasInputNoiseProbe());
    std::vector<Variable*> variables;
    // The call both fills the vector and returns how many variables there are. The name F comes
    // first, and it is the shared intrinsic object itself that is expected, not a copy, since the
    // pointers are compared.
    EXPECT_EQ(setup->GetIntrinsicVariables(variables), 2);
    EXPECT_EQ(variables[0], Value::GetIntrinsicVariable(AString(L"F")));

    setup->SetName(L"X1");
    // With no sweep added the statement is still complete: "LIN 1 0 0" stands in the sweep's
    // place, and message 24021 is posted exactly once.
    EXPECT_EQ(Statement(*setup), AString(L".TV_NOISE\n+ LIN 1 0 0\n+ PXF=1\n\n"));
    EXPECT_EQ(Messages().GetCount(), 1u);
    EXPECT_EQ(Messages().CountById(24021), 1u);

    // The noise filter texts are numbered from 1 to 3. Writing number 4 is dropped without
    // disturbing text 3, and reading 0 or 4 gives an empty string.
    for (int number : {1, 2, 3})
        setup->SetNoiseFilterText(AString::Format(L"t%d", number), number);
    setup->SetNoiseFilterText(L"lost", 4);
    EXPECT_EQ(setup->GetNoiseFilterText(3), AString(L"t3"));
    EXPECT_EQ(setup->GetNoiseFilterText(4), AString());
    EXPECT_EQ(setup->GetNoiseFilterText(0), AString());
}

TEST_F(PXFTest, StatementForms)
{
    // Port1 must be a known port for the first case: its name in filter text 3 then becomes the
    // probe RPort1, and V(out) from the custom outputs is not used.
    design.GetSchematic().AddComponent(L"Port1");
    design.GetPortMgr()->ReadFromBlock(ParseBlock("{ 'Design'\nportmgr('Port1')\n} 'Design'\n"));
    // The common head of the table's statements: the sweep F holds the single value "3", so it is
    // written as POI with a count of 1 and then the value.
    const AString f = L".TV_NOISE\n+ POI 1 3\n";
    const struct {
        const char* what;
        const wchar_t* probe;        // noise filter text 3
        const wchar_t* noiseOutputs;  // custom noise outputs (noise filter text 2)
        // Tones that are numbers are written out in full, 2GHz as 2000000000, while a name such as
        // f3 is put in quotes. Several tones share one bracket, separated by spaces.
        std::vector<AString> tones;
        const wchar_t* steadyState;
        // Selects which sideband list is written. When it is true and the explicit list is empty,
        // no line appears at all: there is no falling back to the maximum "2" that the same case
        // sets.
        bool explicitSidebands;
        std::vector<AString> sidebands;
        std::vector<AString> maxSidebands;
        // One entry without tones is written as RELHARMNUM=[1], and two entries beside a tone as
        // RELHARMVEC=[1,0].
        std::vector<AString> relHarm;
        AString statement;
    } cases[] = {
        {"probe from the port, not the outputs", L"Port1", L"V(out)", {}, L"", false, {}, Texts({L"2"}), {},
         f + L"+ PROBE=[RPort1] \n+ MAXSIDEBAND=[2] \n+ AUTO_REFINE_SOLUTION=Yes\n+ PXF=1\n\n"},
        {"probe from the noise outputs", L"", L"V(out) V(in)", {}, L"", false, {}, {}, {},
         f + L"+ PROBE=[V(out),V(in)] \n+ AUTO_REFINE_SOLUTION=Yes\n+ PXF=1\n\n"},
        {"explicit sidebands without entries: no sideband line", L"", L"", {}, L"", true, {}, Texts({L"2"}), {},
         f + L"+ AUTO_REFINE_SOLUTION=Yes\n+ PXF=1\n\n"},
        {"explicit sidebands", L"", L"", {}, L"", true, Texts({L"-1", L"1"}), Texts({L"2"}), Texts({L"1"}),
         f + L"+ RELHARMNUM=[1] \n+ SIDEBANDS=[-1,1] \n+ AUTO_REFINE_SOLUTION=Yes\n+ PXF=1\n\n"},
        {"one tone under HB", L"", L"", Texts({L"2GHz"}), L"hb", false, {}, {}, Texts({L"1", L"0"}),
         f + L"+ SS_MAXK=[7] \n+ SS_TONES=[2000000000] \n+ RELHARMVEC=[1,0] \n+ SS_ANALYSIS=hb\n+ METHOD=Shooting\n"
             L"+ AUTO_REFINE_SOLUTION=Yes\n+ PXF=1\n\n"},
        {"three tones", L"", L"", Texts({L"1", L"2", L"f3"}), L"", false, {}, {}, {},
         f + L"+ SS_MAXK=[7] \n+ SS_TONES=[1 2 'f3'] \n+ AUTO_REFINE_SOLUTION=Yes\n+ TRIM_TOL=0.25\n+ PXF=1\n\n"},
        {"oscillator steady state", L"", L"", Texts({L"1"}), L"OSC", false, {}, {}, {},
         f + L"+ SS_MAXK=[7] \n+ SS_TONES=[1] \n+ SS_ANALYSIS=OSC\n+ PXF=1\n\n"},
    };
    // A new setup for each case keeps values of one case out of the next statement.
    for (const auto& c : cases) {
        CPXFSetup setup(&design);
        // The setup takes over the sweep made here, so nothing deletes it in the test.
        setup.AddSweepDefinition(new SweepDefinition(L"F", L"3"));
        setup.SetNoiseFilterText(c.probe, 3);
        setup.SetNoiseFilterText(c.noiseOutputs, 2);
        setup.SetTones(c.tones);
        // Only F1 gets a value, so SS_MAXK has a single entry even in the case with three tones.
        // Without tones neither SS_ line is written.
        if (!c.tones.empty())
            setup.SetMaxkMap({{L"F1", L"7"}});
        setup.SetSmallSignalAnalysis(c.steadyState);
        setup.SetUseExplicitSidebands(c.explicitSidebands);
        setup.SetSidebands(c.sidebands);
        setup.SetMaxSidebands(c.maxSidebands);
        setup.SetRelHarmNums(c.relHarm);
        // Method, auto refine and trim tolerance are set alike in every case, so the expected
        // texts show when each is written. METHOD appears only under hb, TRIM_TOL only with three
        // tones, and AUTO_REFINE_SOLUTION is left out under OSC.
        setup.SetMethod(L"Shooting");
        setup.SetAutoRefineSolution(L"Yes");
        setup.SetTrimTolerance(0.25);
        EXPECT_EQ(Statement(setup), c.statement) << c.what;
    }

    // The frequency sweep first, the parameter lines before the other sweeps.
    CPXFSetup swept(&design);
    // The parameter sweep is added first on purpose, to show that the order of adding does not
    // decide the order of writing. F loses its LIN word in the head line, while $v gets an
    // underscore before its name and a count: "1 2" becomes "POI 2 1 2".
    swept.AddSweepDefinition(new SweepDefinition(L"$v", L"1 2"));
    swept.AddSweepDefinition(new SweepDefinition(L"F", L"LIN 1 2 0.5"));
    EXPECT_EQ(Statement(swept), AString(L".TV_NOISE\n+ 1 2 0.5\n+ PXF=1\n+ SWEEP\n+ _$v POI 2 1 2\n\n"));
}

TEST_F(PXFTest, SidebandList)
{
    const struct {
        bool explicitSidebands;
        // Only the first entry counts: "3" and "9" give -3 to 3. Text that is no number reads as 0
        // and lists just the carrier "0", while a negative maximum or no entry gives an empty
        // list.
        std::vector<AString> maxSidebands;
        std::vector<AString> expected;
    } cases[] = {
        {false, Texts({L"3", L"9"}), Texts({L"-3", L"-2", L"-1", L"0", L"1", L"2", L"3"})},
        {false, Texts({L"0"}), Texts({L"0"})},
        {false, Texts({L"x"}), Texts({L"0"})},
        {false, Texts({L"-2"}), {}},
        {false, Texts({L"-99999999999999999999"}), {}},
        {false, {}, {}},
        {true, Texts({L"3"}), Texts({L"5", L"-5"})},
    };
    for (const auto& c : cases) {
        CPXFSetup setup(&design);
        setup.SetUseExplicitSidebands(c.explicitSidebands);
        // The explicit list is set in every case but comes out only when the flag asks for it, and
        // then in its stored order, 5 before -5.
        setup.SetSidebands(Texts({L"5", L"-5"}));
        setup.SetMaxSidebands(c.maxSidebands);
        std::vector<AString> list;
        setup.GetSidebandList(list);
        EXPECT_EQ(list, c.expected);
    }

    // A huge stored maximum gives a bounded list, not one past all memory.
    for (const wchar_t* huge : {L"2147483647", L"99999999999999999999"}) {
        CPXFSetup setup(&design);
        setup.SetMaxSidebands(Texts({huge}));
        std::vector<AString> list;
        setup.GetSidebandList(list);
        // A maximum of n lists -n to n, which makes 2n + 1 entries, here with n cut to
        // kMaxListedSideband. The second text does not even fit a 64-bit integer, so the limit
        // must also hold when the number itself overflows.
        ASSERT_EQ(list.size(), 2u * CPXFSetup::kMaxListedSideband + 1);
        EXPECT_EQ(list.front(), AString::Format(L"%d", -CPXFSetup::kMaxListedSideband));
    }
}

TEST_F(PXFTest, WriteReadWriteAndCloneKeepEveryField)
{
    CPXFSetup setup(&design);
    setup.SetName(L"X1");
    setup.SetNumberOfTones(2);
    setup.SetMaxkMap({{L"F1", L"5"}, {L"F2", L"3"}});
    setup.SetTones(Texts({L"1GHz", L"f2"}));
    setup.SetRelHarmNums(Texts({L"1", L"0"}));
    setup.SetMaxSidebands(Texts({L"4"}));
    setup.SetSidebands(Texts({L"-1", L"1"}));
    // Both sideband lists are filled although the flag selects one, because the block has to store
    // the two of them whichever is in use.
    setup.SetUseExplicitSidebands(true);
    setup.SetSmallSignalAnalysis(L"HB");
    setup.SetMethod(L"HB");
    setup.SetAutoRefineSolution(L"No");
    setup.SetTrimTolerance(0.5);
    setup.SetHarmonicsText(L"h");
    setup.AddSweepDefinition(new SweepDefinition(L"F", L"1 2"));
    const std::string first = Written(setup);
    // The arguments go by position: number of tones, steady state analysis, explicit sideband
    // flag, method, auto refine and trim tolerance.
    EXPECT_NE(first.find("PXFData(2, 'HB', true, 'HB', 'No', 0.5)"), std::string::npos) << first;
    EXPECT_NE(first.find("PXFMaxkValues('F1', '5', 'F2', '3')"), std::string::npos) << first;
    EXPECT_NE(first.find("PXFMaxSideband('4')"), std::string::npos) << first;
    EXPECT_NE(first.find("PXFSideband('-1', '1')"), std::string::npos) << first;

    CPXFSetup read(&design);
    ASSERT_EQ(read.ReadFromBlock(*ParseBlock(first).FindBlock(L"SimSetup")), io::kReadOK);
    // Comparing whole written texts checks each stored item at once, here after reading and below
    // after cloning.
    EXPECT_EQ(Written(read), first);
    std::unique_ptr<MUndoableObject> copy(read.Clone());
    EXPECT_EQ(Written(*static_cast<CPXFSetup*>(copy.get())), first);
    // (The statement gives the setup its host-side setup, and with it an id.)
    EXPECT_EQ(Statement(read), Statement(setup));
}

TEST_F(PXFTest, ReadingOlderAndDamagedBlocks)
{
    // A good sweep follows the items of every case, so the number of sweeps read at the end tells
    // whether reading got past them.
    const std::string sweep = "  { 'SweepDefinition'\n    Variable='F'\n    Data='1 2'\n  } 'SweepDefinition'\n";
    const struct {
        std::string items;
        io::ReadError result;
        // PXFData(2) alone gives one default tone, whereas two PXFMaxkValues pairs give two. A
        // count of 1 beside two stored tones keeps only the first, 3GHz.
        std::vector<AString> tones;
        // Only text arguments are taken, so ('2', 3) leaves "2", and the form PXFMaxSideband=2,
        // which is a value and not a call, is passed over.
        std::vector<AString> maxSidebands;
        // Arguments before the damaged one keep their effect: 'HB' survives the bad third argument
        // 'yes', but is not reached when the first is 'x'.
        const wchar_t* steadyState;
    } cases[] = {
        // Missing list items: the tone defaults, no sideband default.
        {"  PXFData(2)\n", io::kReadOK, Texts({L"1GHz"}), {}, L""},
        {"  PXFData(2, 'OSC')\n  PXFMaxkValues('F1', '3', 'F2', '4')\n  PXFMaxSideband('2', 3)\n", io::kReadOK,
         Texts({L"1GHz", L"1GHz"}), Texts({L"2"}), L"OSC"},
        {"  PXFData(1)\n  PXFTonesValues('3GHz', '4GHz')\n  PXFMaxSideband=2\n", io::kReadOK, Texts({L"3GHz"}), {}, L""},
        // Damaged arguments make the block unusable.
        {"  PXFData(1, 'HB', 'yes')\n", io::kReadPartDropped, Texts({L"1GHz"}), {}, L"HB"},
        {"  PXFData(1, 5)\n", io::kReadPartDropped, Texts({L"1GHz"}), {}, L""},
        {"  PXFData('x', 'HB')\n", io::kReadPartDropped, Texts({L"1GHz"}), {}, L""},
        {"  PXFData()\n", io::kReadPartDropped, Texts({L"1GHz"}), {}, L""},
        {"  PXFData=1\n", io::kReadPartDropped, {}, {}, L""},
    };
    for (const auto& c : cases) {
        CPXFSetup setup(&design);
        EXPECT_EQ(setup.ReadFromBlock(SetupBlock(c.items + sweep)), c.result) << c.items;
        EXPECT_EQ(setup.GetTones(), c.tones) << c.items;
        EXPECT_EQ(setup.GetMaxSidebands(), c.maxSidebands) << c.items;
        EXPECT_EQ(setup.GetSmallSignalAnalysis(), AString(c.steadyState)) << c.items;
        std::vector<SweepDefinition*> sweeps;
        // A block reported as partly dropped also loses its sweeps, although the sweep text itself
        // is good.
        EXPECT_EQ(setup.GetSweepDefinitions(sweeps), c.result == io::kReadOK ? 1 : 0) << c.items;
    }
}

}  // namespace
