// The product's design instance: its instance data (the DC display options), menus,
// clipboard and view hooks, script object, the design option commands and the DC bias
// display.
#include <gtest/gtest.h>

#include "module/BiasLabelText.h"
#include "module/DesignOptionCommands.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "script/OrvelSimScriptClasses.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/solution/HFSolution.h"
#include "platform/host/design/ViewDoc.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/ModuleState.h"
#include "platform/win/Unknown.h"
#include "ui/tools/DCDisplayOption.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "module/NoiseDeviceBlock.h"
#include "module/NoiseDeviceBlockDlg.h"
#include "netlist/CircuitDataBlocks.h"
#include "netlist/ModulationSource.h"
#include "netlist/NoiseBlocks.h"
#include "netlist/NportDataBlock.h"
#include "platform/host/core/BaseClipboard.h"
#include "platform/host/design/ImportDataItem.h"
#include "platform/host/design/NetlistViewer.h"
#include "platform/host/design/LayoutEditor.h"
#include "platform/host/design/SchematicEditor.h"
#include "platform/host/solution/ImportData.h"
#include "platform/host/solution/ImportDataCommands.h"
#include "platform/host/solution/SimulationSetup.h"
#include "setups/AlterDataBlockDlg.h"
#include "setups/LibraryBlockDlg.h"
#include "setups/OrvelSimAnalysisOptionsDlg.h"
#include "substrate/SubstrateDefDlg.h"
#include "ui/elements/IncludeNetlistDlg.h"
#include "ui/elements/ModulationSourceDlg.h"
#include "ui/elements/NportDataBlockDlg.h"
#include "ui/elements/TemperatureDataDlg.h"
#include <memory>
#include <string>
#include <typeinfo>

namespace {

// A failed read is reported through EXPECT, which does not stop the test, so the caller still gets
// whatever the block holds and its own checks go on from there.
io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

// Fixture for one desktop, one project and any number of designs. The designs are owned by the
// vector, while `design` and `instance` are plain pointers to the first design and its instance
// and must not be used once that design is gone.
class ProductInstanceTest : public ::testing::Test {
protected:
    // The order matters: the project has to be in the tree before an instance can be inserted
    // beneath it, and the design has to exist before it can create the instance.
    ProductInstanceTest() : project(L"P")
    {
        tree().InsertItem(&project, nullptr);
        design = MakeDesign(L"Amp");
        instance = Instantiate(*design);
    }
    // Designs hold pointers to the project and the desktop, so they are destroyed here while both
    // are still alive.
    ~ProductInstanceTest() override { designs.clear(); }

    // The vector keeps ownership and the caller gets a plain pointer. Growing the vector moves
    // only the unique_ptrs, so pointers handed out earlier stay valid until their design is popped
    // or the vector is cleared. Pass toBeRead as true for a design whose content will come from
    // ReadItem.
    COrvelSimDesign* MakeDesign(const wchar_t* name, bool toBeRead = false)
    {
        designs.push_back(std::make_unique<COrvelSimDesign>(nullptr, &project, name, toBeRead));
        designs.back()->SetDesktop(&desktop);
        return designs.back().get();
    }
    // Does the host's part of the work: the design creates the instance, the tree takes it under
    // the project, and only after a successful insert is the instance told through OnInsertItem. A
    // result of another kind fails an expectation and comes back as null.
    COrvelSimDesignInstance* Instantiate(COrvelSimDesign& d)
    {
        auto* i = dynamic_cast<COrvelSimDesignInstance*>(d.CreateDesignInstance(nullptr, nullptr, 0, 0));
        EXPECT_NE(i, nullptr);
        if (i && tree().InsertItem(i, &project)) i->OnInsertItem();
        return i;
    }
    CProjectTree& tree() { return *desktop.GetProjectTree(); }
    // Returns a reference, so the instance must still have its display options. After
    // SetDCDisplayOptions(nullptr) this helper cannot be used on that instance.
    COrvelDCDisplayOption& Options(COrvelSimDesignInstance* i)
    {
        auto* o = dynamic_cast<COrvelDCDisplayOption*>(i->GetDCDisplayOptions());
        EXPECT_NE(o, nullptr);
        return *o;
    }
    // Gives the design's whole saved text, so two states can be compared as strings and a test can
    // cut pieces out of the text before reading it back.
    std::string Saved(COrvelSimDesign& d)
    {
        io::CBlock block(L"Design");
        d.WriteItem(block, false, 0);
        return io::WriteBlockText(block);
    }
    // A design read from the text, as the host reopens a project.
    COrvelSimDesign* Reopen(const std::string& text)
    {
        // The design starts nameless and marked as to be read. Its instance is created by the read
        // and is not inserted in the project tree here; a test that needs tree rows has to do that
        // itself, as Show does.
        COrvelSimDesign* d = MakeDesign(L"", true);
        EXPECT_EQ(d->ReadItem(Parse(text), 0, nullptr), io::kReadOK);
        EXPECT_EQ(d->GetDesignInstances().size(), 1u);
        return d;
    }
    // Null both for a design without instances and for a first instance of another kind, so one
    // null check by the caller covers the two cases.
    COrvelSimDesignInstance* FirstInstance(COrvelSimDesign* d)
    {
        return d->GetDesignInstances().empty()
                   ? nullptr
                   : dynamic_cast<COrvelSimDesignInstance*>(d->GetDesignInstances()[0].get());
    }

    // Declared first so that it is constructed before, and destroyed after, the project and the
    // designs that point to it.
    CDesktop desktop;
    CProject project;
    std::vector<std::unique_ptr<COrvelSimDesign>> designs;
    COrvelSimDesign* design;
    COrvelSimDesignInstance* instance;
};

// Sets the options away from one another's values, saves, reopens and compares three ways: field
// by field to name a lost field, by operator== for the object, and by the saved text for whatever
// is written but not listed here.
TEST_F(ProductInstanceTest, DCDisplayOptionsSurviveSaveAndReopenButNotTheShownFlag)
{
    COrvelDCDisplayOption& o = Options(instance);
    o.m_useDefault = false;
    o.m_showCurrents = false;
    o.m_voltagePrecision = 6;
    o.m_voltageColor = 4242;
    o.m_fontFace = L"Courier";
    o.m_fontSize = 12;
    o.m_showProbesOnly = true;
    o.m_showTopLevelResults = false;
    o.m_useExistingDCSetup = true;
    o.m_dcSetupName = L"DC1";
    o.m_sweepValues = {{L"Vdd", L"3.3"}, {L"Vg", L"-0.5"}};
    // Switched on before saving, so that finding it off after the reopen shows that the flag did
    // not travel with the options.
    instance->SetBiasShown(true);

    const std::string first = Saved(*design);
    EXPECT_NE(first.find("DCDisplayOption"), std::string::npos);
    COrvelSimDesign* again = Reopen(first);
    COrvelSimDesignInstance* reopened = FirstInstance(again);
    ASSERT_NE(reopened, nullptr);
    EXPECT_FALSE(reopened->GetBiasShown()) << "a reopened instance starts with the display off";
    const COrvelDCDisplayOption& r = Options(reopened);
    EXPECT_FALSE(r.m_useDefault);
    EXPECT_FALSE(r.m_showCurrents);
    EXPECT_EQ(r.m_voltagePrecision, 6);
    EXPECT_EQ(r.m_voltageColor, 4242u);
    EXPECT_EQ(r.m_fontFace, L"Courier");
    EXPECT_EQ(r.m_fontSize, 12);
    EXPECT_TRUE(r.m_showProbesOnly);
    EXPECT_FALSE(r.m_showTopLevelResults);
    EXPECT_TRUE(r.m_useExistingDCSetup);
    EXPECT_EQ(r.m_dcSetupName, L"DC1");
    EXPECT_EQ(r.m_sweepValues, o.m_sweepValues);
    EXPECT_TRUE(r == o);
    // Write, read, write gives the same text.
    EXPECT_EQ(Saved(*again), first);
}

TEST_F(ProductInstanceTest, InstanceBlockWithoutDCDisplayOptionKeepsTheDefaults)
{
    // The registry value has to be in place before the instance is created, because a new instance
    // takes its options from the desktop at that point. The fixture's own instance was made
    // earlier and plays no part here.
    desktop.SetRegistryInt(0, kTarvicBiasDisplaySection, L"Voltage Precision", 5);
    COrvelSimDesign* d = MakeDesign(L"Fresh");
    COrvelSimDesignInstance* fresh = Instantiate(*d);
    EXPECT_EQ(Options(fresh).m_voltagePrecision, 5) << "a new instance starts from the desktop defaults";

    // An empty block with the instance's own block name stands for data without options.
    // ReadInstanceData answers kReadMissing for it and leaves the precision at 5, while the full
    // Read of the same block still answers kReadOK.
    io::CBlock own(fresh->GetInstanceBlockName());
    EXPECT_EQ(fresh->ReadInstanceData(own), io::kReadMissing);
    EXPECT_EQ(Options(fresh).m_voltagePrecision, 5);
    // The instance's whole read is not spoilt by an older block without the options.
    EXPECT_EQ(fresh->Read(own), io::kReadOK);

    std::string text = Saved(*d);
    const size_t at = text.find("{ 'DCDisplayOption'");
    ASSERT_NE(at, std::string::npos);
    // Cuts from the opening tag through the line break after the closing tag. With the opening tag
    // at 100 and that line break at 180, the length is 180 + 1 - 100 = 81, which removes
    // characters 100 to 180 and leaves the blocks around them intact.
    text.erase(at, text.find('\n', text.find("} 'DCDisplayOption'")) + 1 - at);
    COrvelSimDesign* old = Reopen(text);
    // The registry still says 5, so the reopened instance shows that value although its text no
    // longer carries any options.
    EXPECT_EQ(Options(FirstInstance(old)).m_voltagePrecision, 5);
}

// Design option commands --------------------------------------------------------------------

// A solution manager that holds valid solutions, as after runs.
class SolvedManager : public BaseSolutionManager {
public:
    void GetValidISolutionList(std::vector<ISolution*>& list) override
    {
        list = {&hf, &other, &hf2};
    }
    HFSolution hf, hf2;
    BaseSolution other;  // a solution of no high-frequency kind
};

TEST_F(ProductInstanceTest, IntegrationTypeRecordsOldThenNewAndRefreshesPostProcessing)
{
    // Handed to the design and not deleted by the test. The local pointer is kept only to look at
    // the two solutions afterwards.
    auto* solutions = new SolvedManager;
    design->SetSolutionManager(solutions);
    design->SetIntegrationMethod(1);
    CommandProcessor& commands = design->GetCommandProcessor();
    // The first argument is the value to set and the second the one it replaces, 1 as set above.
    // The script record holds them the other way round: the command made with (0, 1) is recorded
    // as 1, then 0.
    ASSERT_TRUE(instance->ExecCommand(instance->MakeChangeIntegrationTypeCmd(0, 1)));
    EXPECT_EQ(design->GetIntegrationMethod(), 0);
    EXPECT_EQ(solutions->hf.GetPostProcessingVersion(), 1);
    EXPECT_EQ(solutions->hf2.GetPostProcessingVersion(), 1);
    ASSERT_EQ(commands.GetScriptRecord().size(), 1u);
    const ScriptCommandRecord& record = commands.GetScriptRecord()[0];
    EXPECT_EQ(record.command, L"IntegrationType");
    ASSERT_EQ(record.arguments.size(), 2u);
    // Start at -1, a value the command never records here, so an argument that is not converted
    // cannot pass for one of the real values 0 and 1.
    int old = -1, now = -1;
    EXPECT_TRUE(record.arguments[0].GetValue(old));
    EXPECT_TRUE(record.arguments[1].GetValue(now));
    EXPECT_EQ(old, 1);
    EXPECT_EQ(now, 0);
    // Arguments are recorded by position, without a name.
    EXPECT_TRUE(record.arguments[0].GetName().IsEmpty());
    EXPECT_EQ(commands.GetUndoText(), L"IntegrationType");

    EXPECT_TRUE(design->Undo());
    EXPECT_EQ(design->GetIntegrationMethod(), 1);
    EXPECT_TRUE(design->Redo());
    EXPECT_EQ(design->GetIntegrationMethod(), 0);
    // Undo and redo have both run by now, so a refresh in either of them would have raised the
    // version to 2 or 3.
    EXPECT_EQ(solutions->hf.GetPostProcessingVersion(), 1) << "only the do step refreshes post-processing";
}

// Both flags follow the same rules, so each is described by its command name and three functions,
// and the body runs once per flag. The lambdas capture nothing, which is what lets them be stored
// as plain function pointers.
TEST_F(ProductInstanceTest, CircuitFlagCommandsInvalidateOnDoAndRestoreOnUndo)
{
    struct Flag {
        const wchar_t* command;
        BrevixCommand* (*make)(COrvelSimDesignInstance&, bool);
        bool (*get)(const COrvelSimDesign&);
        void (*set)(COrvelSimDesign&, bool);
    };
    const Flag flags[] = {
        {L"RunERCBeforeSimulation", [](COrvelSimDesignInstance& i, bool v) { return i.MakeChangeRunERCCmd(v); },
         [](const COrvelSimDesign& d) { return d.GetRunERCBeforeSimulation(); },
         [](COrvelSimDesign& d, bool v) { d.SetRunERCBeforeSimulation(v); }},
        {L"UseCircuitSparameterDefinition",
         [](COrvelSimDesignInstance& i, bool v) { return i.MakeChangeSparamDefinitionCmd(v); },
         [](const COrvelSimDesign& d) { return d.GetUseCircuitSparamDefinition(); },
         [](COrvelSimDesign& d, bool v) { d.SetUseCircuitSparamDefinition(v); }},
    };
    for (const Flag& f : flags) {
        SCOPED_TRACE(AString(f.command).UTF8());
        // A new manager for each flag starts its invalidation count at zero. The script record
        // belongs to the design and carries over from the flag before, so it is cleared separately
        // below.
        auto* solutions = new BaseSolutionManager;
        design->SetSolutionManager(solutions);
        CommandProcessor& commands = design->GetCommandProcessor();
        commands.ClearScriptRecord();
        // Gives the command a known old value: false before, true after the do step, false again
        // after undo.
        f.set(*design, false);
        ASSERT_TRUE(instance->ExecCommand(f.make(*instance, true)));
        EXPECT_TRUE(f.get(*design));
        EXPECT_EQ(solutions->GetInvalidationCount(), 1);
        // 65535 is 0xFFFF, that is, the sixteen low bits all set.
        EXPECT_EQ(solutions->GetLastInvalidationMask(), 65535u);
        EXPECT_EQ(commands.GetUndoText(), f.command);
        ASSERT_EQ(commands.GetScriptRecord().size(), 1u);
        EXPECT_EQ(commands.GetScriptRecord()[0].command, f.command);
        // Starts as the opposite of the expected value, so the check also fails when GetValue
        // leaves it untouched.
        bool recorded = false;
        EXPECT_TRUE(commands.GetScriptRecord()[0].arguments.at(0).GetValue(recorded));
        EXPECT_TRUE(recorded);

        EXPECT_TRUE(design->Undo());
        EXPECT_FALSE(f.get(*design));
        EXPECT_EQ(solutions->GetInvalidationCount(), 1) << "undo invalidates nothing further";
        EXPECT_TRUE(design->Redo());
        EXPECT_TRUE(f.get(*design));
        EXPECT_EQ(solutions->GetInvalidationCount(), 1);

        // A command that sets the value the flag already has leaves it as it was on undo.
        ASSERT_TRUE(instance->ExecCommand(f.make(*instance, true)));
        // Undo has to put back the remembered old value, here true. An undo that merely flipped
        // the flag would end at false and fail this check.
        EXPECT_TRUE(design->Undo());
        EXPECT_TRUE(f.get(*design));
    }
}

// Each command is built for an instance whose design is not a circuit of this product. It has to
// report the failed check, return false and leave neither an undo step nor a script record.
TEST_F(ProductInstanceTest, CommandsOnADesignOfAnotherKindFailAndLeaveNoRecord)
{
    DesignBase other(nullptr, &project, L"Other");
    other.SetDesktop(&desktop);
    // Declared after the design it belongs to, so it is destroyed first. The commands below keep
    // referring to it while they run.
    HierarchyDesignInstanceBase foreign(&other, L"Other");
    struct Case {
        BrevixCommand* command;
        const char* check;
        const char* source;
    };
    // The check text differs by command: the integration type command reports "design", the two
    // circuit flag commands report "ccs_circuit".
    const Case cases[] = {
        {new ChangeIntegrationTypeCmd(&foreign, 0, 1), "design", "ChangeIntegrationTypeCmd"},
        {new ChangeRunERCCmd(&foreign, true), "ccs_circuit", "ChangeRunERCCmd"},
        {new ChangeSparamDefinitionCmd(&foreign, true), "ccs_circuit", "ChangeSparamDefinitionCmd"},
    };
    for (const Case& c : cases) {
        // Made anew in each pass, so a report left by the command before cannot satisfy the check
        // for this one.
        brv::ScopedAssertCapture asserts;
        EXPECT_FALSE(other.ExecCommand(c.command)) << c.source;
        EXPECT_TRUE(asserts.Has(c.check, c.source)) << c.source;
    }
    EXPECT_FALSE(other.GetCommandProcessor().CanUndo());
    EXPECT_TRUE(other.GetCommandProcessor().GetScriptRecord().empty());
}

// DC bias display --------------------------------------------------------------------------------

class BiasDisplayTest : public ProductInstanceTest {
protected:
    BiasDisplayTest()
    {
        CCircuit& schematic = design->GetSchematic();
        CComponent* r1 = schematic.AddComponent(L"R1");
        r1->AddPin(L"1", L"in");
        r1->AddPin(L"2", L"out");
        CComponent* q1 = schematic.AddComponent(L"Q1");
        q1->AddPin(L"b", L"in");
        q1->AddPin(L"c", L"out");
        q1->AddPin(L"e", L"0");
        Options(instance).m_voltagePrecision = 4;
        // Three of the four voltages belong to nets with pins. No pin is on "nowhere", so its
        // value must not produce a label.
        instance->GetNodeVoltages() = {{L"in", 1.23456}, {L"out", 0.0}, {L"0", 0.25}, {L"nowhere", 7.0}};
        // The two key shapes: "I,R1," names a component's branch current, "I,Q1,2,x" the current
        // into the second terminal of Q1.
        instance->GetBranchCurrents() = {{L"I,R1,", 0.0012}, {L"I,Q1,2,x", 0.001}};
        // The values above are written by hand, so the instance has to be told that they count as
        // loaded.
        instance->SetBiasValuesLoaded(true);
    }
    CSchematicLabelEditor& Editor() { return *design->GetSchematic().GetLabelEditor(); }
    const CCircuit& Schematic() { return design->GetSchematic(); }
    // An id without a label yields "?" instead of being skipped, so the list keeps its length and
    // a comparison shows which label is missing.
    std::vector<AString> LabelTexts(const std::vector<int>& ids)
    {
        std::vector<AString> texts;
        for (int id : ids) {
            const CSchematicLabel* label = Editor().FindLabel(id);
            texts.push_back(label ? label->text : AString(L"?"));
        }
        return texts;
    }
};

// Precision counts significant digits: 1.23456 at 4 gives 1.235V. Precision 0 formats like no
// options at all, with six digits, so 0.0123456789 becomes 12.3457mV. A very large precision ends
// at seventeen digits, as the 1/3 case shows. Zero skips the scaling and reads 0V or 0mA.
TEST_F(BiasDisplayTest, NumberFormats)
{
    CDCDisplayOption o(static_cast<IDesktop*>(nullptr));
    o.m_voltagePrecision = 4;
    o.m_currentPrecision = 4;
    struct Case {
        double value;
        bool voltage;
        int precision;  // -1: no options
        const wchar_t* text;
    };
    const Case cases[] = {
        {1.23456, true, 4, L"1.235V"},   {0.0, true, 4, L"0V"},           {0.0, false, 4, L"0mA"},
        {0.0, false, -1, L"0mA"},        {0.00123456, false, 4, L"1.235mA"}, {1.23456, true, 0, L"1.23456V"},
        {0.0123456789, true, 0, L"12.3457mV"}, {-2.5e-6, false, 3, L"-2.5uA"}, {1.23456, true, -1, L"1.23456V"},
        {1.0 / 3.0, true, 1000, L"333.33333333333331mV"},
    };
    for (const Case& c : cases) {
        // Both precisions get the case's value, so a case does not depend on which of the two the
        // formatter picks. For -1 the options are not passed at all, and the value set here has no
        // effect.
        o.m_voltagePrecision = o.m_currentPrecision = c.precision;
        EXPECT_EQ(FormatBiasValue(c.value, c.voltage, c.precision < 0 ? nullptr : &o), c.text)
            << c.value << " precision " << c.precision;
    }
}

// Runs both builders over the same keys to show which one takes a key: the short form goes to the
// branch texts, the form with a fourth field to the terminal texts, and a key never ends up in
// both.
TEST_F(BiasDisplayTest, BranchAndTerminalKeys)
{
    const IComponent* r1 = Schematic().FindComponent(L"R1");
    const IComponent* q1 = Schematic().FindComponent(L"Q1");
    using Terminals = std::vector<AString>;
    struct Case {
        const wchar_t* key;
        std::map<const IComponent*, AString> branches;
        std::map<const IComponent*, Terminals> terminals;
    };
    const Case cases[] = {
        {L"I,R1,", {{r1, L"1mA"}}, {}},
        {L"I,R1", {{r1, L"1mA"}}, {}},
        {L"I,Nope,", {}, {}},
        {L"I", {}, {}},
        {L"I,Q1,2,x", {}, {{q1, Terminals{L"", L"1mA", L""}}}},
        {L"Ib,Q1,,x", {}, {{q1, Terminals{L"1mA", L"", L""}}}},
        {L"Ie,Q1,0,x", {}, {{q1, Terminals{L"", L"", L"1mA"}}}},
        {L"I,Q1,,x", {}, {{q1, Terminals{L"1mA", L"1mA", L"1mA"}}}},
        {L"Iz,Q1,,x", {}, {}},
        {L"I,Nope,1,x", {}, {}},
        {L"I,Q1,-7,x", {}, {{q1, Terminals{L"1mA", L"1mA", L"1mA"}}}},
    };
    for (const Case& c : cases) {
        const std::map<AString, double> currents{{c.key, 0.001}};
        std::map<const IComponent*, AString> branches;
        std::map<const IComponent*, Terminals> terminals;
        BuildBranchCurrentTexts(Schematic(), currents, nullptr, branches);
        BuildTerminalCurrentTexts(Schematic(), currents, nullptr, terminals);
        EXPECT_EQ(branches, c.branches) << AString(c.key).UTF8();
        EXPECT_EQ(terminals, c.terminals) << AString(c.key).UTF8();
    }

    // Keys go in text order: a key without a terminal first labels every terminal, later
    // keys fill their own; once the component has texts, a key without one changes nothing.
    std::map<const IComponent*, Terminals> terminals;
    // A comma sorts before the digits, so "I,Q1,,z" comes first and writes 500mA to all three
    // terminals. Keys 1 and 3 then overwrite theirs with 1mA and 2mA, and the middle terminal
    // keeps 500mA.
    BuildTerminalCurrentTexts(Schematic(), {{L"I,Q1,1,x", 0.001}, {L"I,Q1,3,y", 0.002}, {L"I,Q1,,z", 0.5}},
                              nullptr, terminals);
    EXPECT_EQ(terminals[q1], (Terminals{L"1mA", L"500mA", L"2mA"}));
    // The builder treats a component that already has texts differently, so texts left from the
    // run above would change the next result.
    terminals.clear();
    {
        brv::ScopedAssertCapture asserts;  // "4a" reads as terminal 4 of three
        BuildTerminalCurrentTexts(Schematic(), {{L"I,Q1,1,x", 0.001}, {L"I,Q1,3,y", 0.002}, {L"I,Q1,4a,z", 0.5}},
                                  nullptr, terminals);
        EXPECT_EQ(asserts.Count(), 1u);
    }
    // The out-of-range key changes nothing: terminals 1 and 3 hold their own values and the middle
    // one stays empty.
    EXPECT_EQ(terminals[q1], (Terminals{L"1mA", L"", L"2mA"}));

    // A terminal beyond the component's count is reported, for the first key as for later ones.
    for (const std::map<AString, double>& currents :
         {std::map<AString, double>{{L"I,R1,5,x", 0.001}},
          std::map<AString, double>{{L"I,R1,1,a", 0.001}, {L"I,R1,3,b", 0.002}},
          std::map<AString, double>{{L"I,R1,99999999999999999999,x", 0.001}}}) {
        // R1 has two terminals, so 5 and 3 are both out of range, and the twenty-digit number does
        // not even fit a 64-bit integer. Each must lead to exactly one report, and a list that
        // exists must still have two entries.
        brv::ScopedAssertCapture asserts;
        std::map<const IComponent*, Terminals> texts;
        BuildTerminalCurrentTexts(Schematic(), currents, nullptr, texts);
        EXPECT_EQ(asserts.Count("terminal < numTerms", "CSCircuitItem"), 1u);
        for (const auto& [component, list] : texts) EXPECT_EQ(list.size(), 2u);
    }
}

// Covers the full path from the loaded values to the labels: texts, order, kinds, colours and
// fonts, then the grouping, and then what remains when the voltages, the switch and finally the
// options are taken away.
TEST_F(BiasDisplayTest, ModeThreeGroupsAndLabels)
{
    instance->SetBiasShown(true);
    ASSERT_TRUE(instance->ShowBiasPointInfo());
    EXPECT_EQ(instance->GetBiasDisplayMode(), 3);
    // Labels follow the text order of the net names: 0, in, out. That gives 250mV, 1.235V and 0V,
    // with nothing for "nowhere".
    EXPECT_EQ(LabelTexts(instance->GetVoltageLabels()), (std::vector<AString>{L"250mV", L"1.235V", L"0V"}));
    EXPECT_EQ(LabelTexts(instance->GetCurrentLabels()), (std::vector<AString>{L"1mA", L"1.2mA"}));
    const CSchematicLabel* terminal = Editor().FindLabel(instance->GetCurrentLabels()[0]);
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(terminal->kind, CSchematicLabel::kTerminalCurrent);
    // Counted from 0 here, while the key "I,Q1,2,x" counts from 1.
    EXPECT_EQ(terminal->terminal, 1);
    EXPECT_EQ(terminal->color, 16711807u);
    EXPECT_EQ(terminal->fontName, Options(instance).m_fontFace);
    EXPECT_EQ(terminal->fontSize, static_cast<double>(Options(instance).m_fontSize));
    EXPECT_EQ(Editor().FindLabel(instance->GetVoltageLabels()[0])->color, 128u);
    // Five labels were placed, but the editor is refreshed once for the whole display and not per
    // label.
    EXPECT_EQ(Editor().GetRefreshCount(), 1);

    std::vector<std::vector<int>> groups;
    instance->GetBiasLabelGroups(groups);
    // Three voltage and two current labels make three groups of 2, 2 and 1. A current label joins
    // a voltage label's group as its second member, so the last voltage label stands alone.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].size(), 2u);
    EXPECT_EQ(groups[1].size(), 2u);
    EXPECT_EQ(groups[2].size(), 1u);
    EXPECT_EQ(groups[0][1], instance->GetCurrentLabels()[0]);

    // Currents only: one group per current label.
    Options(instance).m_showVoltages = false;
    // Changing an option does not touch the labels by itself; the display has to be asked for
    // again before the groups reflect it.
    ASSERT_TRUE(instance->ShowBiasPointInfo());
    // The same vector is passed again without being cleared, and the result is still exact, so the
    // call replaces the old content and does not append to it.
    instance->GetBiasLabelGroups(groups);
    EXPECT_EQ(groups, (std::vector<std::vector<int>>{{instance->GetCurrentLabels()[0]}, {instance->GetCurrentLabels()[1]}}));

    // Mask 0 stores mode 0 and no groups.
    instance->SetBiasShown(false);
    ASSERT_TRUE(instance->ShowBiasPointInfo());
    EXPECT_EQ(instance->GetBiasDisplayMode(), 0);
    instance->GetBiasLabelGroups(groups);
    EXPECT_TRUE(groups.empty());

    // Without display options nothing is shown.
    instance->SetDCDisplayOptions(nullptr);
    // Asks for mask 3, voltages and currents, yet gets 0 back: without options there is nothing to
    // say how a label should look.
    EXPECT_EQ(instance->ApplyBiasDisplay(nullptr, 3), 0);
    EXPECT_EQ(instance->GetBiasDisplayMode(), 0);
}

// Walks through the modes 1, 3 and 0 and back. The mode is a mask in which voltages count 1 and
// currents add 2. Each display command has to carry the mode, the label ids and the switch from
// before and after it, since undo and redo restore them and do not work them out again.
TEST_F(BiasDisplayTest, UndoRestoresModeLabelsAndSwitchRedoPlacesNothing)
{
    Options(instance).m_showCurrents = false;
    instance->SetBiasShown(true);
    ASSERT_TRUE(instance->ShowBiasPointInfo());
    // A copy of the ids, not a reference, so it still holds the first state after later commands
    // have replaced the instance's list.
    const std::vector<int> voltagesOnly = instance->GetVoltageLabels();
    EXPECT_EQ(instance->GetBiasDisplayMode(), 1);

    Options(instance).m_showCurrents = true;
    ASSERT_TRUE(instance->ShowBiasPointInfo());
    EXPECT_EQ(instance->GetBiasDisplayMode(), 3);
    const std::vector<int> both = instance->GetVoltageLabels();
    const std::vector<int> currents = instance->GetCurrentLabels();
    // Taken after the second display, as the mark for the redo below: if redo placed its labels
    // again, the count would go beyond this.
    const size_t placed = Editor().GetLabelCount();
    EXPECT_EQ(design->GetCommandProcessor().GetScriptRecord().back().command, L"DisplayBiasPointInfo");
    EXPECT_EQ(design->GetCommandProcessor().GetUndoText(), L"Display Bias Point Info");

    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(instance->GetBiasDisplayMode(), 1);
    EXPECT_EQ(instance->GetVoltageLabels(), voltagesOnly);
    EXPECT_TRUE(instance->GetCurrentLabels().empty());
    EXPECT_TRUE(instance->GetBiasShown()) << "an update does not change the switch";
    ASSERT_TRUE(design->Redo());
    EXPECT_EQ(instance->GetBiasDisplayMode(), 3);
    EXPECT_EQ(instance->GetVoltageLabels(), both);
    EXPECT_EQ(instance->GetCurrentLabels(), currents);
    EXPECT_EQ(Editor().GetLabelCount(), placed) << "redo places no labels";

    // The switch: undoing the command that followed switching the display off switches it on.
    instance->SetBiasShown(false);
    // SetBiasShown is not a command, so it leaves no undo step of its own. The display command
    // that follows takes the change with it, and that is why undoing this one command turns the
    // switch back on.
    ASSERT_TRUE(instance->ShowBiasPointInfo());
    EXPECT_EQ(instance->GetBiasDisplayMode(), 0);
    ASSERT_TRUE(design->Undo());
    EXPECT_TRUE(instance->GetBiasShown());
    EXPECT_EQ(instance->GetBiasDisplayMode(), 3);
    ASSERT_TRUE(design->Redo());
    EXPECT_FALSE(instance->GetBiasShown());
    // And back to the very first state: the display off, as the instance started.
    while (design->GetCommandProcessor().CanUndo()) design->Undo();
    // The switch was turned on before the first command ran, so that command must have recorded
    // the earlier off state for undo to arrive here.
    EXPECT_FALSE(instance->GetBiasShown());
    EXPECT_EQ(instance->GetBiasDisplayMode(), 0);
    EXPECT_TRUE(instance->GetVoltageLabels().empty());
}

// An update runs the analysis when it is forced by its argument or when the display is on and no
// values are loaded. The three calls below take these cases in turn: missing values, loaded
// values, and loaded values with a forced run.
TEST_F(BiasDisplayTest, UpdateRunsTheAnalysisOnlyWhenValuesAreMissing)
{
    struct Counting : COrvelSimDesignInstance {
        using COrvelSimDesignInstance::COrvelSimDesignInstance;
        // The circuit instance's own rule (the product's update computes on every update
        // that shows something; its tests are with the bias computation).
        void UpdateBiasDisplay(bool run) override { CCSCircuitItem::UpdateBiasDisplay(run); }
        // Replaces the real analysis with a counter that reports success. It loads no values, so
        // the test sets the loaded flag by hand between the calls.
        bool RunDCBiasAnalysis() override
        {
            ++runs;
            return true;
        }
        int runs = 0;
    };
    // Handed to the design by the next call and not deleted here. It is a second instance beside
    // the fixture's, with a loaded flag and a mode of its own.
    auto* counting = new Counting(design, L"Amp2", AString(), nullptr, nullptr, false);
    design->AddDesignInstance(counting);
    counting->SetBiasShown(true);
    counting->UpdateBiasDisplay(false);
    EXPECT_EQ(counting->runs, 1) << "shown, but no values loaded";
    counting->SetBiasValuesLoaded(true);
    counting->UpdateBiasDisplay(false);
    EXPECT_EQ(counting->runs, 1);
    counting->UpdateBiasDisplay(true);
    EXPECT_EQ(counting->runs, 2);
    // The mode follows from the switch and the options alone: this instance has no voltages or
    // currents to label, and the mode is 3 all the same.
    EXPECT_EQ(counting->GetBiasDisplayMode(), 3);
}

// Menus, clipboard, views, script object ------------------------------------------------------

TEST_F(ProductInstanceTest, PasteTakesCircuitDesignsWithCaseAndPlanarEmWithout)
{
    struct Case {
        const wchar_t* product;
        bool ok;
    };
    for (const Case c : {Case{L"Tarvic Circuit", true}, Case{L"tarvic circuit", false}, Case{L"TARVIC CIRCUIT", false},
                         Case{L"Planar EM", true}, Case{L"planar em", true}, Case{L"PLANAR EM", true},
                         Case{L"Planar", false}, Case{L"", false}}) {
        ClipboardInfo clipboard(c.product, nullptr);
        EXPECT_EQ(instance->CanPasteClipboard(clipboard), c.ok) << AString(c.product).UTF8();
    }
}

// The commands of a menu's first popup, as text ("-" for a separator).
std::vector<AString> PopupItems(const CMenu& menu)
{
    std::vector<AString> items;
    // Null when the menu has no popup; the loop condition tests it, so such a menu gives an empty
    // list. An item id of 0 is how a separator is told from a command.
    const CMenu* popup = menu.GetSubMenu(0);
    for (int i = 0; popup && i < popup->GetMenuItemCount(); ++i)
        items.push_back(popup->GetMenuItemID(i) == 0 ? AString(L"-") : popup->GetMenuString(i));
    return items;
}

// Returns the first match with the items directly before and after it, to check where an entry was
// merged in. A text that is absent, first or last gives an empty list, so the comparison fails
// instead of reading past the ends.
std::vector<AString> Around(const std::vector<AString>& items, const wchar_t* text)
{
    auto it = std::find(items.begin(), items.end(), AString(text));
    if (it == items.end() || it == items.begin() || it + 1 == items.end()) return {};
    return {*(it - 1), *it, *(it + 1)};
}

TEST_F(ProductInstanceTest, DesignMenuMergesTheHostMenus)
{
    CMenu plain;
    std::vector<CCmdTarget*> targets;
    {
        // Without host items the menu is 1104 as it stands, even with a tuning menu on offer.
        desktop.SetHostMenuItems(kHostTuningMenu, {{7100, L"Tuning..."}});
        // The tuning item was registered just above, yet it must not appear: the other host menus
        // are merged only when the host also has items for menu 6 itself.
        ASSERT_TRUE(instance->GetMenu(6, plain, targets));
        CMenu resource;
        // Makes the instance's module the current one, so LoadMenu looks for 1104 in that module's
        // resources. The previous state comes back at the closing brace, which is why this part
        // has a block of its own.
        AFX_MANAGE_STATE(instance->GetModuleState());
        ASSERT_TRUE(resource.LoadMenu(1104));
        EXPECT_EQ(plain.Dump(), resource.Dump());
        EXPECT_EQ(targets, (std::vector<CCmdTarget*>{instance->GetProductCmdTarget()}));
    }

    desktop.SetHostMenuItems(6, {{7001, L"Host A"}, {7002, L"Host B"}});
    desktop.SetHostMenuItems(kHostOptiResultsMenu, {{7200, L"Optimization Results"}});
    CMenu merged;
    targets.clear();
    ASSERT_TRUE(instance->GetMenu(6, merged, targets));
    const std::vector<AString> items = PopupItems(merged);
    // The four extra entries are Host A, Host B, Tuning and Optimization Results. The total leaves
    // no room for an additional separator.
    EXPECT_EQ(items.size(), PopupItems(plain).size() + 4);
    EXPECT_EQ(Around(items, L"Host B"), (std::vector<AString>{L"Host A", L"Host B", L"-"}));
    EXPECT_EQ(Around(items, L"Bro&wse Netlist"), (std::vector<AString>{L"-", L"Bro&wse Netlist", L"Analy&ze"}));
    EXPECT_EQ(Around(items, L"Tuning..."), (std::vector<AString>{L"Analy&ze", L"Tuning...", L"&Import Solution..."}));
    EXPECT_EQ(Around(items, L"Optimization Results"),
              (std::vector<AString>{L"&Import Solution...", L"Optimization Results", L"-"}));
    EXPECT_EQ(merged.GetMenuString(0), L"&Tarvic Circuit");
    EXPECT_TRUE(instance->GetSupportsNonCachingGetMenu());
}

// The report menu depends on the active view: display types 2 and 5 get it, 0 and 3 do not, and an
// extra interface of 16 takes it away even for type 2, while 7 makes no difference.
TEST_F(ProductInstanceTest, ReportViewAndContextMenus)
{
    struct Case {
        int displayType;
        int extraInterface;
        bool offered;
    };
    for (const Case c : {Case{2, 0, true}, Case{5, 0, true}, Case{3, 0, false}, Case{0, 0, false}, Case{2, 16, false},
                         Case{5, 7, true}}) {
        // Lives for one pass only. The desktop keeps just the pointer, so every pass sets its own
        // view as the active document.
        CReportView view(c.displayType, c.extraInterface);
        desktop.SetActiveDocument(&view);
        CMenu menu;
        std::vector<CCmdTarget*> targets;
        EXPECT_EQ(instance->GetMenu(5, menu, targets), c.offered) << c.displayType << " " << c.extraInterface;
        EXPECT_EQ(targets.size(), c.offered ? 1u : 0u);
        if (c.offered) {
            EXPECT_EQ(menu.GetMenuString(0), L"&Report2D");
            EXPECT_EQ(PopupItems(menu), (std::vector<AString>{L"Smith Tool..."}));
        }
    }
    // The views of the loop are gone, so the desktop must not go on pointing to the last one. No
    // active document is also a case in itself: menu 5 is then refused.
    desktop.SetActiveDocument(nullptr);
    CMenu none;
    std::vector<CCmdTarget*> targets;
    EXPECT_FALSE(instance->GetMenu(5, none, targets));
    EXPECT_FALSE(instance->GetMenu(3, none, targets));
    // The context menu is the host's, served by the instance's command target.
    EXPECT_FALSE(instance->GetMenu(1, none, targets));
    // The call returned false because the host has no items yet, but the command target was added
    // even so. It is the only entry, which also shows that the refused menus 5 and 3 added none.
    EXPECT_EQ(targets, (std::vector<CCmdTarget*>{instance->GetProductCmdTarget()}));
    desktop.SetHostMenuItems(1, {{7300, L"Rename"}});
    CMenu context;
    EXPECT_TRUE(instance->GetMenu(1, context, targets));
    EXPECT_EQ(context.GetMenuString(0), L"Rename");
}

// Enabling a report view makes it the active report; a view of another kind changes nothing,
// whether enabled or disabled. Disabling a report view clears the active report even if another
// one is active: here `first` is disabled while `second` is active, and the result is null.
TEST_F(ProductInstanceTest, ActiveReportFollowsReportViews)
{
    CReportView first(2), second(5);
    struct OtherView : IViewDoc {
    } schematic;
    EXPECT_EQ(instance->GetActiveReport(), nullptr);
    instance->EnableUI(&first);
    EXPECT_EQ(instance->GetActiveReport(), &first);
    instance->EnableUI(&schematic);
    EXPECT_EQ(instance->GetActiveReport(), &first);
    instance->EnableUI(&second);
    EXPECT_EQ(instance->GetActiveReport(), &second);
    instance->DisableUI(&schematic);
    EXPECT_EQ(instance->GetActiveReport(), &second);
    instance->DisableUI(&first);
    EXPECT_EQ(instance->GetActiveReport(), nullptr);
    // The list of enabled views is kept apart from the active report: `second` is still enabled
    // although no report is active any more.
    EXPECT_EQ(instance->GetEnabledViews(), (std::vector<IViewDoc*>{&second}));
}

TEST_F(ProductInstanceTest, ScriptObjectAndSolutionManagerNotification)
{
    IUnknown* script = instance->GetScriptObject();
    ASSERT_NE(script, nullptr);
    // Used to look inside the object only. It points to the same object as `script`, so it is dead
    // as soon as the reference is released below.
    auto* bound = dynamic_cast<COrvelSimScript*>(script);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->GetDesignInstance(), static_cast<IDesignEditorInstance*>(instance));
    EXPECT_EQ(script->Release(), 0u) << "the caller holds the one reference";

    BaseSolutionManager* solutions = design->GetISolutionMgr();
    ASSERT_NE(solutions, nullptr);
    // An empty setup list is allowed; the manager still gets one notification with the instance
    // and the variation key.
    instance->NotifySolutionManager(L"w='2mm'", {});
    EXPECT_EQ(solutions->GetNotificationCount(), 1);
    EXPECT_EQ(solutions->GetLastNotification().instance, static_cast<IDesignInstance*>(instance));
    EXPECT_EQ(solutions->GetLastNotification().variationKey, AString(L"w='2mm'"));
}

TEST_F(ProductInstanceTest, DeletingAnInstanceWithCommandsInTheHistory)
{
    // The commands refer to the instance: the design clears its history before its
    // instances go, so nothing is left behind (the sanitizer build checks ownership).
    COrvelSimDesign* d = MakeDesign(L"Gone");
    COrvelSimDesignInstance* i = Instantiate(*d);
    i->SetBiasShown(true);
    ASSERT_TRUE(i->ShowBiasPointInfo());
    ASSERT_TRUE(i->ExecCommand(i->MakeChangeRunERCCmd(true)));
    // Leaves one command on the undo side and one on the redo side, so both halves of the history
    // refer to the instance when the design is deleted.
    ASSERT_TRUE(d->Undo());
    EXPECT_TRUE(d->GetCommandProcessor().CanRedo());
    // Removes the design made last, which is this test's own; the fixture's design comes before it
    // in the vector and stays.
    designs.pop_back();
}

// The host's last hooks on a design instance: imported-data rows, design variations,
// edit dialogs, windows, editors, command bitmaps, the paste name and translation.
class DesignHooksTest : public ProductInstanceTest {
protected:
    // The second half of Instantiate, for an instance that already exists, such as one created by
    // reading a design. As there, OnInsertItem is called only after the tree has accepted the
    // instance.
    COrvelSimDesignInstance* Show(IDesignInstance* made)
    {
        auto* i = dynamic_cast<COrvelSimDesignInstance*>(made);
        EXPECT_NE(i, nullptr);
        if (i && tree().InsertItem(i, &project)) i->OnInsertItem();
        return i;
    }
    // The texts of the imported-data rows under the instance's "Analysis" folder.
    std::vector<AString> Rows(COrvelSimDesignInstance* i)
    {
        // The folder can hold other items too, so only children of the imported-data kind are
        // collected, in the order in which the tree lists them.
        std::vector<AString> texts;
        for (IItem* child : tree().GetChildren(i->GetAnalysisFolder()))
            if (dynamic_cast<ImportDataItem*>(child)) texts.push_back(child->GetItemText());
        return texts;
    }
    // Imports a table with the columns F and G and one row through a command, so it can be undone.
    // Returns the command's own answer: a second import under a name already in use gives false.
    bool Import(COrvelSimDesign& d, const wchar_t* name)
    {
        DataTableFormat format;
        AString error;
        EXPECT_TRUE(format.Read(Parse("{ 'T'\n ColumnNames('F', 'G')\n Row(1, 2)\n} 'T'\n"), error));
        return d.ExecCommand(new AddImportDataCmd(name, false, format, &d));
    }
    ImportDataSolution* Solution(COrvelSimDesign& d, const wchar_t* name)
    {
        return FindImportDataSolution(d.GetISolutionMgr(), name);
    }
    // Design variables of the schematic, name and text.
    void SetVariables(COrvelSimDesign& d, std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> values)
    {
        // Replaces the schematic's design variables as a whole; the two other lists passed along
        // are empty. Variables not named in the call are gone afterwards.
        PropList variables;
        for (const auto& [name, text] : values)
            variables.Add(std::make_unique<ValueProp>(name, text, Units::kNoUnit, Property::kVariable));
        d.GetSchematic().SetVariableLists(std::move(variables), PropList(), PropList());
    }
    AString VariableText(COrvelSimDesign& d, const wchar_t* name)
    {
        const Property* p = d.GetSchematic().GetDesignVariables()->Find(name);
        // A marker text for a variable that does not exist, so a missing variable cannot be
        // mistaken for one with an empty text.
        return p ? p->GetText() : AString(L"(none)");
    }
};

TEST_F(DesignHooksTest, ImportedDataRowsFollowTheCommandsTheirUndoAndRedo)
{
    EXPECT_TRUE(Rows(instance).empty());
    ASSERT_TRUE(Import(*design, L"Gain"));
    EXPECT_EQ(Rows(instance), (std::vector<AString>{L"Gain"}));
    // Asked again, the folder keeps one row per item.
    instance->RefreshImportedDataItems();
    EXPECT_EQ(Rows(instance), (std::vector<AString>{L"Gain"}));
    // Kept across the rename on purpose: the refresh count asked for this same pointer later shows
    // that the row was updated in place.
    ImportDataItem* row = instance->GetImportDataItems().front().get();
    EXPECT_EQ(row->GetSolution(), Solution(*design, L"Gain"));

    ASSERT_TRUE(design->ExecCommand(new RenameImportDataCmd(Solution(*design, L"Gain"), design, L"Gain2")));
    EXPECT_EQ(Rows(instance), (std::vector<AString>{L"Gain2"}));
    EXPECT_GE(tree().GetRefreshCount(row), 1) << "the renamed row is refreshed, not made again";

    // The history now holds import, rename and remove. The three undos below take them back in
    // reverse, so the row reads Gain2, then Gain, and then disappears.
    ASSERT_TRUE(design->ExecCommand(new RemoveImportDataCmd(Solution(*design, L"Gain2"), design)));
    EXPECT_TRUE(Rows(instance).empty());
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(Rows(instance), (std::vector<AString>{L"Gain2"}));
    ASSERT_TRUE(design->Undo());  // the rename
    EXPECT_EQ(Rows(instance), (std::vector<AString>{L"Gain"}));
    ASSERT_TRUE(design->Undo());  // the import
    EXPECT_TRUE(Rows(instance).empty());
    ASSERT_TRUE(design->Redo());
    EXPECT_EQ(Rows(instance), (std::vector<AString>{L"Gain"}));
    // A refused command changes nothing.
    EXPECT_FALSE(Import(*design, L"Gain"));
    EXPECT_EQ(Rows(instance), (std::vector<AString>{L"Gain"}));
}

// Imported data reaches the folder by more than one way: the instance is inserted in the tree and
// the project reports that it has loaded. Rows must appear once, in the order of import, whichever
// of them adds the rows.
TEST_F(DesignHooksTest, ImportedDataIsListedOnceAfterSaveAndReopen)
{
    ASSERT_TRUE(Import(*design, L"Gain"));
    ASSERT_TRUE(Import(*design, L"Phase"));
    io::CBlock block(L"Design");
    design->WriteItem(block, false, 0);
    COrvelSimDesign* reopened = MakeDesign(L"", true);
    ASSERT_EQ(reopened->ReadItem(Parse(io::WriteBlockText(block)), 0, nullptr), io::kReadOK);
    ASSERT_EQ(reopened->GetDesignInstances().size(), 1u);
    COrvelSimDesignInstance* shown = Show(reopened->GetDesignInstances().front().get());
    reopened->OnProjectLoaded();
    EXPECT_EQ(Rows(shown), (std::vector<AString>{L"Gain", L"Phase"}));
    // A folder made anew (the instance inserted again) still holds each row once.
    tree().RemoveItem(shown);
    ASSERT_TRUE(tree().InsertItem(shown, &project));
    shown->OnInsertItem();
    EXPECT_EQ(Rows(shown), (std::vector<AString>{L"Gain", L"Phase"}));
}

// Follows one variation through all it has to reach: the variables' texts, the values read through
// the scope, the manager's notification and current variation, and the instance's own key.
TEST_F(DesignHooksTest, ApplyingAVariationSetsTheVariablesAndNotifiesTheSolutionManager)
{
    SetVariables(*design, {{L"w", L"1mm"}, {L"len", L"1mm"}});
    BaseSolutionManager* solutions = design->GetISolutionMgr();
    ASSERT_NE(solutions, nullptr);
    // Handed to the manager under id 7. The notification below has to name this id although the
    // variation itself says nothing about setups.
    auto* setup = new BaseSimulationSetup(solutions, AString(L"Sweep"));
    ASSERT_TRUE(solutions->AddSimulationSetup(7, L"Sweep", setup));

    ValueProp w(L"w", L"2mm", Units::kNoUnit, Property::kVariable);
    ValueProp len(L"len", L"3mm", Units::kNoUnit, Property::kVariable);
    ASSERT_TRUE(instance->ApplyDesignVariation({&w, &len}));
    EXPECT_EQ(VariableText(*design, L"w"), AString(L"2mm"));
    EXPECT_EQ(VariableText(*design, L"len"), AString(L"3mm"));
    Variable* read = design->GetSchematic().GetVariableScope()->ResolveVariable(L"len");
    ASSERT_NE(read, nullptr);
    // The text 3mm reads as 0.003, so the scope works with the new text and does not return a
    // value computed before the change.
    EXPECT_DOUBLE_EQ(read->GetValue(), 3e-3);

    // The key lists the variables as name='text' with a space between them, in the order given and
    // not alphabetically: w stands before len.
    const AString key = L"w='2mm' len='3mm'";
    EXPECT_EQ(solutions->GetNotificationCount(), 1);
    EXPECT_EQ(solutions->GetLastNotification().instance, static_cast<IDesignInstance*>(instance));
    EXPECT_EQ(solutions->GetLastNotification().variationKey, key);
    EXPECT_EQ(solutions->GetLastNotification().setupIDs, (std::vector<long>{7}));
    ASSERT_NE(solutions->GetCurrentVariation(7), nullptr);
    EXPECT_EQ(*solutions->GetCurrentVariation(7), key);
    EXPECT_EQ(instance->GetCurrentVariationKey(), key) << "the instance's runs and reports use it";
}

TEST_F(DesignHooksTest, ARefusedVariationChangesNothingAndNotifiesNobody)
{
    SetVariables(*design, {{L"w", L"1mm"}, {L"len", L"1mm"}});
    struct Case {
        const wchar_t* name;
        const wchar_t* text;
    };
    // Four ways to be refused: a variable the design does not have, a text that is no number, an
    // expression with an unknown name, and an unclosed bracket.
    const Case cases[] = {{L"width", L"2mm"}, {L"len", L"abc"}, {L"len", L"2*nothing"}, {L"len", L"(3"}};
    for (const Case& c : cases) {
        ValueProp w(L"w", L"2mm", Units::kNoUnit, Property::kVariable);
        ValueProp bad(c.name, c.text, Units::kNoUnit, Property::kVariable);
        // The valid w comes first in the list. If the variables were set one by one, w would
        // already be 2mm when the bad one is found, so everything has to be checked before
        // anything is set.
        EXPECT_FALSE(instance->ApplyDesignVariation({&w, &bad})) << c.name << "=" << AString(c.text).UTF8();
        EXPECT_EQ(VariableText(*design, L"w"), AString(L"1mm")) << "the valid one is not applied either";
        EXPECT_EQ(VariableText(*design, L"len"), AString(L"1mm"));
    }
    EXPECT_EQ(design->GetISolutionMgr()->GetNotificationCount(), 0);
    EXPECT_EQ(instance->GetCurrentVariationKey(), AString());
}

TEST_F(DesignHooksTest, NotificationPassesOverSetupsTheManagerDoesNotHold)
{
    BaseSolutionManager* solutions = design->GetISolutionMgr();
    auto* held = new BaseSimulationSetup(solutions, AString(L"Held"));
    ASSERT_TRUE(solutions->AddSimulationSetup(3, L"Held", held));
    // Built for the manager but never added to it, which is what makes it unknown there.
    BaseSimulationSetup stranger(solutions, AString(L"Stranger"));
    // Only the pair {3, held} matches what the manager holds. Setup 4 was never added, 5 has no
    // setup, and 6 names a held setup under an id that is not its own, so id and object must both
    // agree.
    instance->NotifySolutionManager(L"x='1'", {{3, held}, {4, &stranger}, {5, nullptr}, {6, held}});
    EXPECT_EQ(solutions->GetLastNotification().setupIDs, (std::vector<long>{3}));
    EXPECT_EQ(solutions->GetCurrentVariation(4), nullptr);
    EXPECT_EQ(solutions->GetCurrentVariation(6), nullptr);
    ASSERT_NE(solutions->GetCurrentVariation(3), nullptr);
    EXPECT_EQ(*solutions->GetCurrentVariation(3), AString(L"x='1'"));
}

// Asks for each block's dialog twice, once from the circuit base class and once from the product.
// The first seven kinds have a dialog in the base and the product gives the same one; analysis
// options, alter and library blocks get theirs from the product alone; a DC setup has none.
TEST_F(DesignHooksTest, EditDialogsOfTheBaseAndOfTheProduct)
{
    struct Case {
        std::unique_ptr<CDataBlock> block;
        const std::type_info* base;     // null: none
        const std::type_info* product;  // null: none
    };
    std::vector<Case> cases;
    // Takes ownership of the block at once. A Case holds a unique_ptr and cannot be copied, so the
    // table is filled by calls and not written as an initializer list.
    auto add = [&](CDataBlock* block, const std::type_info* base, const std::type_info* product) {
        cases.push_back({std::unique_ptr<CDataBlock>(block), base, product});
    };
    add(design->CreateDataBlock(kIncludeNetlistType), &typeid(CIncludeNetlistDlg), &typeid(CIncludeNetlistDlg));
    add(design->CreateDataBlock(kSubstrateDefType), &typeid(CSubstrateDefDlg), &typeid(CSubstrateDefDlg));
    add(design->CreateDataBlock(kTemperatureType), &typeid(CTemperatureDataDlg), &typeid(CTemperatureDataDlg));
    add(design->CreateDataBlock(CNoiseSourceBlock::kType), &typeid(CNoiseSourceBlockDlg), &typeid(CNoiseSourceBlockDlg));
    add(new CNoiseDeviceBlock(design), &typeid(CNoiseDeviceBlockDlg), &typeid(CNoiseDeviceBlockDlg));
    add(design->CreateDataBlock(CModulationSource::kType), &typeid(CModulationSourceDlg), &typeid(CModulationSourceDlg));
    add(design->CreateDataBlock(kNportDataType), &typeid(CNportDataBlockDlg), &typeid(CNportDataBlockDlg));
    add(design->CreateDataBlock(kAnalysisOptionsType), nullptr, &typeid(COrvelSimAnalysisOptionsDlg));
    add(design->CreateDataBlock(kAlterBlockType), nullptr, &typeid(CAlterDataBlockDlg));
    add(design->CreateDataBlock(kLibraryBlockType), nullptr, &typeid(CLibraryBlockDlg));
    add(design->CreateDataBlock(kDCSetupType), nullptr, nullptr);
    for (const Case& c : cases) {
        ASSERT_NE(c.block, nullptr);
        const std::string kind = typeid(*c.block).name();
        // The qualified name bypasses the virtual call, so this is the base class's answer even
        // though the object is the product's design.
        std::unique_ptr<CDialog> base(design->CCSCircuit::CreateEditDialog(c.block.get()));
        std::unique_ptr<CDialog> product(design->CreateEditDialog(c.block.get()));
        if (c.base) {
            // Has to stop the test here: applying typeid to a null pointer's target would throw.
            ASSERT_NE(base, nullptr) << kind;
            EXPECT_EQ(typeid(*base), *c.base) << kind;
        } else {
            EXPECT_EQ(base, nullptr) << kind;
        }
        if (c.product) {
            ASSERT_NE(product, nullptr) << kind;
            EXPECT_EQ(typeid(*product), *c.product) << kind;
        } else {
            EXPECT_EQ(product, nullptr) << kind;
        }
    }
}

TEST_F(DesignHooksTest, ClosingAllWindowsClosesTheNetlistViewersFirstAndOnlyOnce)
{
    CNetlistViewer* viewer = instance->GetNetlistViewer(-1);
    ASSERT_NE(viewer, nullptr);
    viewer->ShowForInstance(instance);
    ASSERT_TRUE(instance->OpenSchematicEditor());
    instance->OpenEditor(L"layout3d");
    design->CloseAllWindows();
    // The netlist viewer comes before the 3D layout editor although it was not the last one
    // opened. The schematic editor is not in this list; its closing shows in its current instance
    // being null.
    EXPECT_EQ(desktop.GetClosedWindows(), (std::vector<AString>{L"netlist of Amp", L"layout3d editor of Amp"}));
    EXPECT_FALSE(viewer->IsOpen());
    EXPECT_TRUE(instance->GetOpenEditors().empty());
    EXPECT_EQ(design->GetEditorByName(L"SchematicEditor")->GetCurrentInstance(), nullptr);
    design->CloseAllWindows();
    EXPECT_EQ(desktop.GetClosedWindows().size(), 2u) << "a second call closes nothing more";
    EXPECT_EQ(viewer->GetCloseCount(), 1);

    // An instance of another kind is reported, and the others still close.
    brv::ScopedAssertCapture asserts;
    design->AddDesignInstance(new DesignInstanceBase(design, L"Plain"));
    // Shown again so that there is something to close while the plain instance is in the design.
    // The close count goes from 1 to 2 in spite of the report.
    viewer->ShowForInstance(instance);
    design->CloseAllWindows();
    EXPECT_TRUE(asserts.Has("item", "CSCircuit"));
    EXPECT_EQ(viewer->GetCloseCount(), 2);
}

TEST_F(DesignHooksTest, EditorCommandsMakeTheEditorCurrentAndOpenItForTheInstance)
{
    // A second instance of the same design, needed to see that an editor is opened for the
    // instance whose command was used.
    auto* second = Show(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
    ASSERT_NE(second, nullptr);
    IDesignEditor* schematic = design->GetEditorByName(L"SchematicEditor");
    IDesignEditor* layout = design->GetEditorByName(L"LayoutEditor");
    ASSERT_NE(schematic, nullptr);
    ASSERT_NE(layout, nullptr);
    struct Case {
        COrvelSimDesignInstance* on;
        UINT command;
        IDesignEditor* editor;
    };
    // The first and last case use the same command on different instances: the schematic editor
    // must move from `instance` to `second`, while the current editor goes from schematic to
    // layout and back.
    const Case cases[] = {{instance, 55503, schematic}, {second, 55504, layout}, {second, 55503, schematic}};
    for (const Case& c : cases) {
        ASSERT_TRUE(c.on->GetProductCmdTarget()->DoCommand(c.command)) << c.command;
        EXPECT_EQ(design->GetCurrentEditor(), c.editor) << c.command;
        EXPECT_EQ(c.editor->GetCurrentInstance(), static_cast<IDesignInstance*>(c.on)) << c.command;
        EXPECT_EQ(desktop.GetActiveDesignInstance(), static_cast<IDesignInstance*>(c.on)) << c.command;
    }
    // Making the schematic editor current again does not take the layout editor away from the
    // instance it was showing.
    EXPECT_EQ(layout->GetCurrentInstance(), static_cast<IDesignInstance*>(second));

    // A design without a layout editor reports it and opens nothing.
    ASSERT_TRUE(design->RemoveEditor(L"LayoutEditor"));
    IDesignInstance* active = desktop.GetActiveDesignInstance();  // its layout view closed with the editor
    brv::ScopedAssertCapture asserts;
    // After the report everything stays as it was: current editor, the instance it shows and the
    // desktop's active instance.
    EXPECT_FALSE(instance->OpenLayoutEditor());
    EXPECT_TRUE(asserts.Has("editor", "CSCircuitItem"));
    EXPECT_EQ(design->GetCurrentEditor(), schematic);
    EXPECT_EQ(schematic->GetCurrentInstance(), static_cast<IDesignInstance*>(second));
    EXPECT_EQ(desktop.GetActiveDesignInstance(), active);
}

// Attaching looks at the design's own editor and links it only if it offers a dependency object.
// Removing the schematic editor leaves the layout editor, which has none, and removing both leaves
// no editor; in both cases attaching quietly does nothing.
TEST_F(DesignHooksTest, TheEditorDependsOnTheDesignOnlyWhenItOffersADependencyObject)
{
    struct Case {
        const char* what;
        std::vector<const wchar_t*> removed;  // editors taken out of the design first
        bool attached;
    };
    const Case cases[] = {
        {"the schematic editor, the design's own", {}, true},
        {"the layout editor first, which has no dependency object", {CSchematicEditor::kName}, false},
        {"no editor", {CSchematicEditor::kName, CLayoutEditor::kName}, false},
    };
    for (const Case& c : cases) {
        COrvelSimDesign* d = MakeDesign(L"Other");
        for (const wchar_t* name : c.removed) ASSERT_TRUE(d->RemoveEditor(name)) << c.what;
        d->AttachEditorDependency();
        d->AttachEditorDependency();  // asked again, the editor keeps one parent
        const auto& dependents = d->GetDependencyObject().GetDependents();
        if (c.attached) {
            auto* editor = dynamic_cast<CSchematicEditor*>(d->GetDesignEditor());
            ASSERT_NE(editor, nullptr) << c.what;
            // Compares the whole list, so a second entry from the repeated attach call would fail
            // here.
            EXPECT_EQ(dependents, (std::vector<DependencyObject*>{editor->GetDependencyObject()})) << c.what;
        } else {
            EXPECT_TRUE(dependents.empty()) << c.what;
        }
        EXPECT_TRUE(Import(*d, L"Gain")) << c.what << ": the design still changes as before";
    }
}

// Follows the draw count: 1 for opening the view, still 1 after an import while nothing is
// attached, 2 after the variation once attached, and 3 after the undo.
TEST_F(DesignHooksTest, TheAttachedEditorRedrawsItsViewWhenTheDesignChanges)
{
    SetVariables(*design, {{L"w", L"1mm"}});
    auto* editor = dynamic_cast<CSchematicEditor*>(design->GetEditorByName(CSchematicEditor::kName));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(instance->OpenSchematicEditor());
    ASSERT_TRUE(Import(*design, L"Gain"));
    EXPECT_EQ(editor->GetDrawCount(instance), 1) << "not attached: drawn only when it opened";

    design->AttachEditorDependency();
    ValueProp w(L"w", L"2mm", Units::kNoUnit, Property::kVariable);
    ASSERT_TRUE(instance->ApplyDesignVariation({&w}));
    EXPECT_EQ(editor->GetShownVariables(instance), (std::vector<AString>{L"w=2mm"}));
    EXPECT_EQ(editor->GetDrawCount(instance), 2);
    ASSERT_TRUE(design->Undo());  // the import
    EXPECT_EQ(editor->GetDrawCount(instance), 3);
}

// AttachEditorDependency is not called here: joining the project has to do it. The link is checked
// from the editor's side, by its list of parents.
TEST_F(DesignHooksTest, ADesignJoiningItsProjectHasItsEditorDependOnIt)
{
    CProject other(L"Q");
    // Goes to the project with AddDesign and is not put in the fixture's vector, since it must not
    // have two owners.
    auto* joined = new COrvelSimDesign(nullptr, &other, L"Joined", false);
    other.AddDesign(joined);
    IDesignEditor* editor = joined->GetDesignEditor();
    ASSERT_NE(editor, nullptr);
    // GetInterface hands back an untyped pointer, so the type in the cast must be the one that
    // belongs to the id.
    auto* holder = static_cast<IDependencyHolder*>(editor->GetInterface(kIDependencyHolderId));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetDependencyObject()->GetParents(),
              (std::vector<DependencyObject*>{&joined->GetDependencyObject()}));
}

TEST_F(DesignHooksTest, DesignBitmapsChangeOnlyTheEntryOfTheSubCircuitCommand)
{
    // Pairs of command and bitmap. Only 55500 gets 1100; 55537 starts at 0 as well and must stay
    // there, which shows that empty entries are not filled in general, and 34410 keeps its 7.
    design->GetCommandBitmaps() = {{55537, 0}, {55500, 0}, {34410, 7}};
    design->LoadDesignBitmaps();
    EXPECT_EQ(design->GetCommandBitmaps(),
              (std::vector<std::pair<unsigned, unsigned>>{{55537, 0}, {55500, 1100}, {34410, 7}}));
}

TEST_F(DesignHooksTest, AFullReadResetsThePasteNameAndAPartialOneLeavesIt)
{
    BaseClipboard* clipboard = project.DesignMgr().GetClipboard();
    ASSERT_NE(clipboard, nullptr);
    // A known name to begin with, so that leaving it alone and resetting it can be told apart.
    clipboard->ResetPasteName(L"Earlier");
    const std::string text = "{ 'Design'\n name='Filter'\n} 'Design'\n";
    COrvelSimDesign* partial = MakeDesign(L"", true);
    // The second argument makes the difference: 1 reads the design in part and keeps the
    // clipboard's paste name, 0 reads it in full and resets the name to the one in the text.
    partial->ReadItem(Parse(text), 1, nullptr);
    EXPECT_EQ(clipboard->GetPasteName(), AString(L"Earlier"));
    COrvelSimDesign* full = MakeDesign(L"", true);
    full->ReadItem(Parse(text), 0, nullptr);
    EXPECT_EQ(clipboard->GetPasteName(), AString(L"Filter"));
}

TEST_F(DesignHooksTest, TranslationCopiesTheSchematicAndReportsAFailure)
{
    design->GetSchematic().AddComponent(L"R1");
    COrvelSimDesign* target = MakeDesign(L"Copy");
    EXPECT_TRUE(design->Translate(target));
    ASSERT_NE(target->GetSchematic().FindComponent(L"R1"), nullptr);

    brv::ScopedAssertCapture asserts;
    // A null target is answered with false and a report, not with a crash. The expected check text
    // begins with an exclamation mark because the message is itself the negated expression being
    // asserted.
    EXPECT_FALSE(design->Translate(nullptr));
    EXPECT_TRUE(asserts.Has("!\"HierarchyDesignBase::Translate failed\"", "CSCircuit"));
}

}  // namespace
