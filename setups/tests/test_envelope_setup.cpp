// The envelope setup: its ".HB" statement with the envelope's lines, and its stored block
// in the current and the older layout.
#include <gtest/gtest.h>

#include "setups/EnvelopeSetup.h"
#include "setups/tests/SetupKindTest.h"

namespace {

using setup_testing::ParseBlock;
using setup_testing::SetupBlock;
using setup_testing::Texts;

// The shared fixture, given the setup class as its argument, provides the design as well as the
// Statement and Written helpers used below.
class EnvelopeTest : public SetupKindTest<CEnvelopeSetup> {};

TEST_F(EnvelopeTest, FactoryRowAndWhatTheKindAnswers)
{
    std::unique_ptr<CDataBlock> made(design.CreateDataBlock(CEnvelopeSetup::kType));
    auto* setup = dynamic_cast<CEnvelopeSetup*>(made.get());
    ASSERT_NE(setup, nullptr);
    // The setup is built through the constant but compared with the plain number, because that
    // number is stored in project files as DataBlockID and has to stay the same.
    EXPECT_EQ(setup->GetType(), 26);
    EXPECT_EQ(setup->GetAnalysisKind(), kAnalysisEnvelope);
    EXPECT_EQ(setup->GetTypeName(), AString(L"Envelope"));
    EXPECT_EQ(setup->GetOptionGroup(), 7);
    EXPECT_EQ(setup->GetAddScriptCommand(), AString(L"AddEnvelopeSetup"));
    EXPECT_EQ(setup->GetTimeStart(), AString(L"0"));
    std::vector<Variable*> variables;
    EXPECT_EQ(setup->GetIntrinsicVariables(variables), 1);
    // Without tones: no harmonic or tone line, the times and the method all the same.
    EXPECT_EQ(Statement(*setup), AString(L".HB\n+ STOP=1e-08\n+ ENVMETHOD=trap\n\n"));
}

TEST_F(EnvelopeTest, StatementForms)
{
    // The common body stops before the blank line that ends a statement, so the rows append it
    // themselves. It also shows the conversions: 1GHz is written as 1000000000 and the text 1e-8
    // as 1e-08.
    const AString defaults = L".HB\n+ MAXK=[7] \n+ TONES=[1000000000] \n+ STOP=1e-08\n+ ENVMETHOD=trap\n";
    const struct {
        const char* what;
        int tones;
        const wchar_t* start;
        const wchar_t* stop;
        const wchar_t* step;
        const wchar_t* bandwidth;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> sweeps;
        AString statement;
    } cases[] = {
        {"the defaults with one tone", 1, L"0", L"1e-8", L"", L"", {}, defaults + L"\n"},
        {"the start time is never written", 1, L"5n", L"1e-8", L"", L"", {}, defaults + L"\n"},
        {"step and bandwidth, all digits of the times", 1, L"0", L"1.23456789e-7", L"2.5e-10", L"10MHz", {},
         L".HB\n+ MAXK=[7] \n+ TONES=[1000000000] \n+ STOP=1.23456789e-07\n+ STEP=2.5e-10\n+ MODULATIONBW=10MHz\n"
         L"+ ENVMETHOD=trap\n\n"},
        {"parameters before the sweeps", 1, L"0", L"1e-8", L"", L"", {{L"$p", L"LIN 0 1 0.5"}, {L"y", L"4"}},
         L".HB\n+ MAXK=[7] \n+ TONES=[1000000000] \n+ STOP=1e-08\n+ ENVMETHOD=trap\n+ SWEEP\n+ _$p 0 1 0.5\n"
         L"+ y POI 1 4\n\n"},
    };
    // The harmonics and the tone are the same in these rows; what differs is the times, the
    // bandwidth and the sweeps. An empty step or bandwidth leaves its whole line out instead of
    // writing an empty value.
    for (const auto& c : cases) {
        CEnvelopeSetup setup(&design);
        setup.SetNumberOfTones(c.tones);
        setup.SetMaxkMap({{L"F1", L"7"}});
        setup.SetTones(Texts({L"1GHz"}));
        setup.SetTimeStart(c.start);
        setup.SetTimeStop(c.stop);
        setup.SetTimeStep(c.step);
        setup.SetModulationBandwidth(c.bandwidth);
        // Sweeps are written in the order they were added, under a single SWEEP line: the lone
        // range keeps its three numbers, while the single value 4 becomes "POI 1 4".
        for (const auto& [name, data] : c.sweeps)
            setup.AddSweepDefinition(new SweepDefinition(name, data));
        EXPECT_EQ(Statement(setup), c.statement) << c.what;
    }

    // The solver lines follow the tone count: the method with one tone only, the trim
    // tolerance from three tones on; the harmonics follow the tones past tone 9.
    const struct {
        int count;
        AString solver;
    } solvers[] = {
        {1, L"+ METHOD=Shooting\n+ AUTO_REFINE_SOLUTION=Yes\n"},
        {2, L"+ AUTO_REFINE_SOLUTION=Yes\n"},
        {3, L"+ AUTO_REFINE_SOLUTION=Yes\n+ TRIM_TOL=0.25\n"},
    };
    for (const auto& s : solvers) {
        CEnvelopeSetup setup(&design);
        setup.SetNumberOfTones(s.count);
        // F10 is there to show the order: compared as plain text it would come before F2 and give
        // [1,10,2], while the statement must read [1,2,10].
        setup.SetMaxkMap({{L"F1", L"1"}, {L"F2", L"2"}, {L"F10", L"10"}});
        // A tone that reads as a number with a unit is written as a plain number; one that does
        // not, such as f2, is written as a quoted expression.
        setup.SetTones(Texts({L"1GHz", L"f2"}));
        setup.SetMethod(L"Shooting");
        setup.SetAutoRefineSolution(L"Yes");
        setup.SetTrimTolerance(0.25);
        EXPECT_EQ(Statement(setup), L".HB\n+ MAXK=[1,2,10] \n+ TONES=[1000000000 'f2'] \n+ STOP=1e-08\n"
                                    L"+ ENVMETHOD=trap\n" + s.solver + L"\n")
            << s.count;
    }
}

TEST_F(EnvelopeTest, WriteReadWriteAndCloneKeepEveryField)
{
    // The values differ from the defaults where a default is seen in these tests, such as the
    // start time 0 and the method trap, so a field that is not read back shows up in the second
    // text.
    CEnvelopeSetup setup(&design);
    setup.SetName(L"Env");
    setup.SetNumberOfTones(2);
    setup.SetMaxkMap({{L"F1", L"5"}, {L"F2", L"3"}});
    setup.SetTones(Texts({L"1GHz", L"1.1GHz"}));
    setup.SetTimeStart(L"1ns");
    setup.SetTimeStop(L"100ns");
    setup.SetTimeStep(L"1ns");
    setup.SetModulationBandwidth(L"5MHz");
    setup.SetEnvelopeMethod(L"bdf2");
    setup.SetMethod(L"HB");
    setup.SetAutoRefineSolution(L"No");
    setup.SetTrimTolerance(0.5);
    setup.SetHarmonicsText(L"h");
    setup.AddSweepDefinition(new SweepDefinition(L"x", L"1 2"));
    const std::string first = Written(setup);
    // The data item is positional, so the order of these nine arguments is the stored format;
    // changing it would make existing projects read wrongly.
    EXPECT_NE(first.find("EnvelopeData(2, '1ns', '100ns', '1ns', '5MHz', 'bdf2', 'HB', 'No', 0.5)"), std::string::npos)
        << first;
    EXPECT_NE(first.find("EnvelopeMaxkValues('F1', '5', 'F2', '3')"), std::string::npos) << first;
    EXPECT_NE(first.find("EnvelopeTonesValues('1GHz', '1.1GHz')"), std::string::npos) << first;

    CEnvelopeSetup read(&design);
    // The parsed block is a temporary, but it lives until the whole comparison is done, so the
    // child reached through it stays valid during the read.
    ASSERT_EQ(read.ReadFromBlock(*ParseBlock(first).FindBlock(L"SimSetup")), io::kReadOK);
    EXPECT_EQ(Written(read), first);
    EXPECT_EQ(Statement(read), Statement(setup));
    std::unique_ptr<MUndoableObject> copy(read.Clone());
    // Cloning the setup that was read, and comparing with the first text, finds a field lost by
    // either step.
    EXPECT_EQ(Written(*static_cast<CEnvelopeSetup*>(copy.get())), first);
}

TEST_F(EnvelopeTest, ReadingOlderAndDamagedBlocks)
{
    // Appended after the row's items, so it is reached only when they read without damage; the
    // sweep count at the end of the loop relies on this.
    const std::string sweep = "  { 'SweepDefinition'\n    Variable='x'\n    Data='1 2'\n  } 'SweepDefinition'\n";
    // The default stop time is the text 1e-8, while a stored number 1e-8 is turned into 1e-08. The
    // spelling expected in a row thus tells whether the stop time was read or left at its default.
    const struct {
        std::string items;
        io::ReadError result;
        const wchar_t* start;
        const wchar_t* stop;
        MaxkMap maxk;
        // In these rows the tone list is as long as the harmonic map, whatever the count says. A
        // count of 3 with one harmonic gives one tone, three harmonics without stored tones give
        // 1GHz three times, and with one harmonic the second of two stored tones is cut off.
        std::vector<AString> tones;
        int count;
    } cases[] = {
        // Older projects: the times as numbers, no tone items.
        {"  EnvelopeData(1, 0, 1e-8, '', '', 'trap')\n", io::kReadOK, L"0", L"1e-08", {{L"F1", L"7"}},
         Texts({L"1GHz"}), 1},
        {"  EnvelopeData(3, 2.5e-9, 7)\n", io::kReadOK, L"2.5e-09", L"7", {{L"F1", L"7"}}, Texts({L"1GHz"}), 3},
        {"  EnvelopeData(3)\n  EnvelopeMaxkValues('F1', '3', 'F2', '4', 'F3', '5')\n", io::kReadOK, L"0", L"1e-8",
         {{L"F1", L"3"}, {L"F2", L"4"}, {L"F3", L"5"}}, Texts({L"1GHz", L"1GHz", L"1GHz"}), 3},
        {"  EnvelopeData(1)\n  EnvelopeTonesValues('3GHz', '4GHz')\n", io::kReadOK, L"0", L"1e-8", {{L"F1", L"7"}},
         Texts({L"3GHz"}), 1},
        // Damaged arguments make the block unusable.
        {"  EnvelopeData(1, true)\n", io::kReadPartDropped, L"0", L"1e-8", {{L"F1", L"7"}}, Texts({L"1GHz"}), 1},
        {"  EnvelopeData(1, '0', '1n', 5)\n", io::kReadPartDropped, L"0", L"1n", {{L"F1", L"7"}}, Texts({L"1GHz"}), 1},
        {"  EnvelopeData(1, '0', '1n', '', '', '', '', '', 'x')\n", io::kReadPartDropped, L"0", L"1n", {{L"F1", L"7"}},
         Texts({L"1GHz"}), 1},
        {"  EnvelopeData('x')\n", io::kReadPartDropped, L"0", L"1e-8", {{L"F1", L"7"}}, Texts({L"1GHz"}), 0},
        {"  EnvelopeData()\n", io::kReadPartDropped, L"0", L"1e-8", {{L"F1", L"7"}}, Texts({L"1GHz"}), 0},
        {"  EnvelopeData=1\n", io::kReadPartDropped, L"0", L"1e-8", {}, {}, 0},
    };
    for (const auto& c : cases) {
        CEnvelopeSetup setup(&design);
        // Arguments before the damaged one are kept: in (1, '0', '1n', 5) the stop time 1n stays,
        // although the block is reported as unusable. Where the count itself does not read, it
        // stays 0.
        EXPECT_EQ(setup.ReadFromBlock(SetupBlock(c.items + sweep)), c.result) << c.items;
        EXPECT_EQ(setup.GetTimeStart(), AString(c.start)) << c.items;
        EXPECT_EQ(setup.GetTimeStop(), AString(c.stop)) << c.items;
        EXPECT_EQ(setup.GetMaxkMap(), c.maxk) << c.items;
        EXPECT_EQ(setup.GetTones(), c.tones) << c.items;
        EXPECT_EQ(setup.GetNumberOfTones(), c.count) << c.items;
        std::vector<SweepDefinition*> sweeps;
        EXPECT_EQ(setup.GetSweepDefinitions(sweeps), c.result == io::kReadOK ? 1 : 0) << c.items;
    }
}

}  // namespace
