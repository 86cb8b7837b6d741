// The linear network analysis setup: its ".LNA" statement, its stored block, and what it
// takes from and compares with a host frequency solution definition.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/solution/HBLNAFreqSolutionDefinition.h"
#include "setups/LNASetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/tests/SetupsTestDesktop.h"

namespace {

io::CBlock Parse(const std::string& text)
{
    io::CBlock block;
    const io::CBlockReadResult r = io::ReadBlockText(text, block);
    EXPECT_TRUE(r.ok) << r.message;
    return block;
}

class LNASetupTest : public SetupsDesktopTest {
protected:
    LNASetupTest() : design(nullptr, &project, L"D", true) {}
    // The statement alone (no options, no alter block, no outputs).
    static AString Statement(CLNASetup& setup)
    {
        AString text;
        setup.GetNetlistText(text);
        return text;
    }
    // A setup block around the given "LinearFrequencyData" item text.
    static io::CBlock SetupBlock(const std::string& data, const std::string& rest = "")
    {
        const io::CBlock block = Parse("{ 'SimSetups'\n{ 'SimSetup'\n  Name='L'\n  " + data + "\n" + rest +
                                       "} 'SimSetup'\n} 'SimSetups'\n");
        const io::CBlockPtr own = block.FindBlock(L"SimSetup");
        return own ? *own : io::CBlock();
    }
    static std::string Written(CLNASetup& setup)
    {
        io::CBlock out(L"SimSetups");
        EXPECT_TRUE(setup.Write(out));
        return io::WriteBlockText(out);
    }

    CProject project{L"P"};
    COrvelSimDesign design;
};

TEST_F(LNASetupTest, FactoryRowAndWhatTheKindAnswers)
{
    std::unique_ptr<CDataBlock> made(design.CreateDataBlock(CLNASetup::kType));
    auto* setup = dynamic_cast<CLNASetup*>(made.get());
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GetType(), 16);
    std::unique_ptr<CDataBlock> byKeyword(design.CreateSetupForKeyword(L"LNA"));
    EXPECT_NE(dynamic_cast<CLNASetup*>(byKeyword.get()), nullptr);
    EXPECT_EQ(setup->GetAnalysisKind(), kAnalysisLNA);
    EXPECT_EQ(setup->GetTypeName(), AString(L"LinearFrequency"));
    EXPECT_EQ(setup->GetAddScriptCommand(), AString(L"AddLinearNetworkAnalysis"));
    EXPECT_EQ(setup->GetEditScriptCommand(), AString(L"EditLinearNetworkAnalysis"));

    std::vector<Variable*> variables;
    ASSERT_EQ(setup->GetIntrinsicVariables(variables), 2);
    ASSERT_NE(variables[0], nullptr);
    EXPECT_EQ(variables[0], Value::GetIntrinsicVariable(AString(L"F")));
    EXPECT_EQ(variables[1], Value::GetIntrinsicVariable(AString(L"Temp")));

    // Only the first two noise filter texts exist.
    setup->SetNoiseFilterText(L"a", 1);
    setup->SetNoiseFilterText(L"b", 2);
    setup->SetNoiseFilterText(L"c", 3);
    EXPECT_EQ(setup->GetNoiseFilterText(1), AString(L"a"));
    EXPECT_EQ(setup->GetNoiseFilterText(2), AString(L"b"));
    EXPECT_EQ(setup->GetNoiseFilterText(3), AString());
    EXPECT_EQ(setup->GetNoiseFilterText(0), AString());
}

TEST_F(LNASetupTest, StatementForms)
{
    CComponentDef currentProbe(L"iprobe", {L"1", L"2"});
    currentProbe.SetInstancePrefix(L"I");
    currentProbe.SetTypeText(L"IProbe");
    design.GetSchematic().AddComponent(L"12", &currentProbe);

    const struct {
        const char* what;
        bool groupDelay;
        bool noise;
        const wchar_t* outputs;  // custom noise outputs
        const wchar_t* probe;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> sweeps;
        const wchar_t* statement;
    } cases[] = {
        {"plain", false, false, L"", L"", {{L"F", L"LIN 1 2 0.5"}}, L".LNA 1 2 0.5\n+ FLAG='LNA'\n\n"},
        {"group delay", true, false, L"", L"", {{L"F", L"LIN 1 2 0.5"}},
         L".LNA 1 2 0.5\n+ FLAG='LNAG'\n+ GROUP_DELAY_PERT=0.001\n\n"},
        {"noise alone", false, true, L"", L"", {{L"F", L"LIN 1 2 0.5"}}, L".LNA 1 2 0.5\n+ FLAG='LNAN'\n\n"},
        {"both with outputs and probe", true, true, L"v(a) v(b)", L"IProbe_12", {{L"F", L"LIN 1 2 0.5"}},
         L".LNA 1 2 0.5\n+ FLAG='LNAGN'\n+ GROUP_DELAY_PERT=0.001\n+ NOISE_OUTPUT=[v(a),v(b)] \n"
         L"+ IPROBE=[V12] \n\n"},
        {"further sweeps", false, false, L"", L"", {{L"f", L"LIN 1 2 0.5"}, {L"$x", L"LIN 0 1 0.5"}, {L"y", L"3 4"}},
         L".LNA 1 2 0.5\n+ FLAG='LNA'\n+ SWEEP\n+ _$x 0 1 0.5\n+ y POI 2 3 4\n\n"},
        {"frequency points", false, false, L"", L"", {{L"F", L"1 2 3"}}, L".LNA  POI 3 1 2 3\n+ FLAG='LNA'\n\n"},
        // Wherever the frequency sweep stands, its points open the statement.
        {"frequency not first", false, false, L"", L"", {{L"x", L"5"}, {L"F", L"1 2"}},
         L".LNA  POI 2 1 2\n+ FLAG='LNA'\n+ SWEEP\n+ x POI 1 5\n\n"},
        {"no frequency", false, false, L"", L"", {{L"x", L"5"}}, L".LNA \n+ FLAG='LNA'\n+ SWEEP\n+ x POI 1 5\n\n"},
        {"no sweep at all", false, false, L"", L"", {}, L".LNA \n+ FLAG='LNA'\n\n"},
    };
    for (const auto& c : cases) {
        CLNASetup setup(&design);
        setup.SetGroupDelay(c.groupDelay);
        setup.SetNoise(c.noise);
        setup.SetNoiseFilterText(c.outputs, 2);
        setup.SetInputProbe(c.probe);
        for (const auto& [name, data] : c.sweeps)
            setup.AddSweepDefinition(new SweepDefinition(name, data));
        EXPECT_EQ(Statement(setup), AString(c.statement)) << c.what;
    }
}

TEST_F(LNASetupTest, WriteReadWriteAndCopiesKeepEveryField)
{
    CLNASetup setup(&design);
    setup.SetName(L"LNA1");
    setup.SetGroupDelay(true);
    setup.SetGroupDelayPerturbation(0.25);
    setup.SetNoise(true);
    setup.SetInputProbe(L"Port1");
    setup.AddSweepDefinition(new SweepDefinition(L"F", L"LIN 1GHz 2GHz 0.5GHz"));
    setup.AddSweepDefinition(new SweepDefinition(L"x", L"1 2"));
    const std::string text = Written(setup);
    EXPECT_NE(text.find("LinearFrequencyData(true, 0.25, true, 'Port1')"), std::string::npos) << text;

    const io::CBlockPtr own = Parse(text).FindBlock(L"SimSetup");
    ASSERT_TRUE(own);
    CLNASetup read(&design);
    EXPECT_EQ(read.ReadFromBlock(*own), io::kReadOK);
    EXPECT_EQ(read.GetName(), AString(L"LNA1"));
    EXPECT_TRUE(read.GetGroupDelay());
    EXPECT_EQ(read.GetGroupDelayPerturbation(), 0.25);
    EXPECT_TRUE(read.GetNoise());
    // The stored setup has no noise outputs: its input probe goes.
    EXPECT_EQ(read.GetInputProbe(), AString());
    EXPECT_FALSE(read.HasInputNoiseProbe());

    // Write, read, write gives the same text.
    setup.SetInputProbe(L"");
    const std::string first = Written(setup);
    CLNASetup again(&design);
    ASSERT_EQ(again.ReadFromBlock(*Parse(first).FindBlock(L"SimSetup")), io::kReadOK);
    EXPECT_EQ(Written(again), first);

    setup.SetInputProbe(L"Port1");
    std::unique_ptr<MUndoableObject> copy(setup.Clone());
    auto* cloned = static_cast<CLNASetup*>(copy.get());
    EXPECT_EQ(cloned->GetName(), AString(L"LNA1"));
    EXPECT_EQ(cloned->GetGroupDelayPerturbation(), 0.25);
    EXPECT_TRUE(cloned->GetGroupDelay());
    EXPECT_TRUE(cloned->GetNoise());
    EXPECT_EQ(cloned->GetInputProbe(), AString(L"Port1"));
    EXPECT_EQ(Written(*cloned), Written(setup));
}

TEST_F(LNASetupTest, ReadingDamagedBlocks)
{
    const std::string sweep = "  { 'SweepDefinition'\n    Variable='F'\n    Data='1 2'\n  } 'SweepDefinition'\n";
    const struct {
        const char* data;
        io::ReadError result;
        bool groupDelay;
        double perturbation;
        bool noise;
        size_t sweeps;
    } cases[] = {
        {"LinearFrequencyData(true, 0.5, true, '')", io::kReadOK, true, 0.5, true, 1},
        {"LinearFrequencyData(true)", io::kReadOK, true, 0.1, false, 1},
        {"LinearFrequencyData(false, 2)", io::kReadOK, false, 2, false, 1},
        {"LinearFrequencyData(1, 2, 0)", io::kReadOK, true, 2, false, 1},
        {"LinearFrequencyData()", io::kReadPartDropped, false, 0.1, false, 0},
        {"LinearFrequencyData('x', 2, true)", io::kReadPartDropped, false, 0.1, false, 0},
        {"LinearFrequencyData(true, 'x', true)", io::kReadPartDropped, true, 0.1, false, 0},
        {"LinearFrequencyData(true, 2, 7)", io::kReadPartDropped, true, 2, false, 0},
        {"LinearFrequencyData(true, 2, true, 5)", io::kReadPartDropped, true, 2, true, 0},
        {"LinearFrequencyData=1", io::kReadPartDropped, false, 0.1, false, 0},
        {"Other(true)", io::kReadPartDropped, false, 0.1, false, 0},
    };
    for (const auto& c : cases) {
        const io::CBlock block = SetupBlock(c.data, sweep);
        CLNASetup setup(&design);
        EXPECT_EQ(setup.ReadFromBlock(block), c.result) << c.data;
        EXPECT_EQ(setup.GetName(), AString(L"L")) << c.data;
        EXPECT_EQ(setup.GetGroupDelay(), c.groupDelay) << c.data;
        EXPECT_EQ(setup.GetGroupDelayPerturbation(), c.perturbation) << c.data;
        EXPECT_EQ(setup.GetNoise(), c.noise) << c.data;
        std::vector<SweepDefinition*> sweeps;
        EXPECT_EQ(static_cast<size_t>(setup.GetSweepDefinitions(sweeps)), c.sweeps) << c.data;
    }
}

TEST_F(LNASetupTest, OlderGroupedSweepsAreReadAndWrittenInThePresentForm)
{
    const std::string grouped = "  { 'Sweeps'\n    { 'Sweep'\n      Variable='F'\n"
                                "      Data='LINC 1GHz 10GHz 91'\n    } 'Sweep'\n    { 'Sweep'\n"
                                "      Data='1'\n    } 'Sweep'\n    { 'Other'\n      Variable='x'\n"
                                "      Data='1'\n    } 'Other'\n  } 'Sweeps'\n";
    const std::string present = "  { 'SweepDefinition'\n    Variable='y'\n    Data='2'\n  } 'SweepDefinition'\n";
    const struct {
        const char* what;
        std::string rest;
        std::vector<AString> variables;
    } cases[] = {
        // A sweep without its variable is dropped; only "Sweep" blocks count.
        {"grouped only", grouped, {L"F"}},
        {"both forms: the present one holds", grouped + present, {L"y"}},
        {"present only", present, {L"y"}},
    };
    for (const auto& c : cases) {
        CLNASetup setup(&design);
        ASSERT_EQ(setup.ReadFromBlock(SetupBlock("LinearFrequencyData(false, 0.001, true, 'Port1')", c.rest)),
                  io::kReadOK)
            << c.what;
        std::vector<SweepDefinition*> sweeps;
        setup.GetSweepDefinitions(sweeps);
        std::vector<AString> variables;
        for (SweepDefinition* sweep : sweeps) variables.push_back(sweep->GetVariableName());
        EXPECT_EQ(variables, c.variables) << c.what;
    }
    CLNASetup setup(&design);
    ASSERT_EQ(setup.ReadFromBlock(SetupBlock("LinearFrequencyData(false, 0.001, true, 'Port1')", grouped)),
              io::kReadOK);
    const std::string text = Written(setup);
    EXPECT_EQ(text.find("Sweeps"), std::string::npos) << text;
    EXPECT_NE(text.find("Data='LINC 1GHz 10GHz 91'"), std::string::npos) << text;
    EXPECT_TRUE(Statement(setup).StartsWith(L".LNA LIN 91 1000000000 10000000000\n+ FLAG='LNAN'\n"))
        << Statement(setup).UTF8();

    // Reading into a setup that holds sweeps (a script's edit of a copy) replaces them.
    ASSERT_EQ(setup.ReadFromBlock(SetupBlock("LinearFrequencyData(false)", present)), io::kReadOK);
    std::vector<SweepDefinition*> sweeps;
    ASSERT_EQ(setup.GetSweepDefinitions(sweeps), 1);
    EXPECT_EQ(sweeps[0]->GetVariableName(), AString(L"y"));
}

TEST_F(LNASetupTest, DefinitionDataAppliesAndMatches)
{
    CLNASetup setup(&design);
    setup.SetInputProbe(L"P");
    setup.ApplyDefinitionData(CHBLNAFreqSolutionDefinition(true, 0.3, true).GetDefinitionBlock());
    EXPECT_TRUE(setup.GetGroupDelay());
    EXPECT_EQ(setup.GetGroupDelayPerturbation(), 0.3);
    EXPECT_TRUE(setup.GetNoise());
    EXPECT_EQ(setup.GetInputProbe(), AString(L"P"));

    // Stops at the first argument that does not read; what was read stays.
    const struct {
        const char* data;
        bool groupDelay;
        double perturbation;
        bool noise;
    } applied[] = {
        {"Data(false, 'x', false)", false, 0.3, true},
        {"Data('x', 1, false)", true, 0.3, true},
        {"Data=1", true, 0.3, true},
        {"Data(false, 4)", false, 4, true},
    };
    for (const auto& c : applied) {
        CLNASetup target(&design);
        target.ApplyDefinitionData(CHBLNAFreqSolutionDefinition(true, 0.3, true).GetDefinitionBlock());
        target.ApplyDefinitionData(Parse("{ 'Definition'\n  " + std::string(c.data) + "\n} 'Definition'\n"));
        EXPECT_EQ(target.GetGroupDelay(), c.groupDelay) << c.data;
        EXPECT_EQ(target.GetGroupDelayPerturbation(), c.perturbation) << c.data;
        EXPECT_EQ(target.GetNoise(), c.noise) << c.data;
    }

    const struct {
        const char* data;
        bool groupDelay;  // of the setup; perturbation 0.3, noise on
        bool matches;
    } matched[] = {
        {"Data(true, 0.3, true)", true, true},
        {"Data(true, 0.4, true)", true, false},
        {"Data(false, 0.4, true)", false, true},  // the perturbation counts only with group delay
        {"Data(false, 'x', true)", false, false},  // but must still read as a number
        {"Data(false, 0.3)", false, false},
        {"Data(false, 0.3, false)", false, false},
        {"Data(true, 0.3, true)", false, false},
        {"Data=1", false, false},
        {"Other(false, 0.3, true)", false, false},
    };
    for (const auto& c : matched) {
        CLNASetup candidate(&design);
        candidate.SetGroupDelay(c.groupDelay);
        candidate.SetGroupDelayPerturbation(0.3);
        candidate.SetNoise(true);
        EXPECT_EQ(candidate.MatchesDefinitionData(
                      Parse("{ 'Definition'\n  " + std::string(c.data) + "\n} 'Definition'\n")),
                  c.matches)
            << c.data;
    }
}

TEST_F(LNASetupTest, SetupManagerReadsGoodBlocksAndKeepsUnusableOnesAsStored)
{
    const io::CBlock block = Parse(
        "{ 'SimSetups'\n"
        "{ 'SimSetup'\n  DataBlockID=16\n  Name='Good'\n  LinearFrequencyData(true, 0.1, false, '')\n} 'SimSetup'\n"
        "{ 'SimSetup'\n  DataBlockID=16\n  Name='Bad'\n  LinearFrequencyData('x')\n} 'SimSetup'\n"
        "} 'SimSetups'\n");
    COrvelSimSetupMgr& setups = *design.GetSetupMgr();
    setups.ReadSetups(block);
    auto* good = dynamic_cast<CLNASetup*>(setups.GetByName(L"good"));
    ASSERT_NE(good, nullptr);
    EXPECT_TRUE(good->GetGroupDelay());
    EXPECT_EQ(setups.GetByName(L"Bad"), nullptr);
    io::CBlock out(L"SimSetups");
    ASSERT_TRUE(setups.WriteSetups(out));
    const std::string text = io::WriteBlockText(out);
    EXPECT_NE(text.find("LinearFrequencyData(true, 0.1, false, '')"), std::string::npos) << text;
    EXPECT_NE(text.find("LinearFrequencyData('x')"), std::string::npos) << text;
}

}  // namespace
