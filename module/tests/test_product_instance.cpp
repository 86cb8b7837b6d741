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

namespace {

io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

class ProductInstanceTest : public ::testing::Test {
protected:
    ProductInstanceTest() : project(L"P")
    {
        tree().InsertItem(&project, nullptr);
        design = MakeDesign(L"Amp");
        instance = Instantiate(*design);
    }
    ~ProductInstanceTest() override { designs.clear(); }

    COrvelSimDesign* MakeDesign(const wchar_t* name, bool toBeRead = false)
    {
        designs.push_back(std::make_unique<COrvelSimDesign>(nullptr, &project, name, toBeRead));
        designs.back()->SetDesktop(&desktop);
        return designs.back().get();
    }
    COrvelSimDesignInstance* Instantiate(COrvelSimDesign& d)
    {
        auto* i = dynamic_cast<COrvelSimDesignInstance*>(d.CreateDesignInstance(nullptr, nullptr, 0, 0));
        EXPECT_NE(i, nullptr);
        if (i && tree().InsertItem(i, &project)) i->OnInsertItem();
        return i;
    }
    CProjectTree& tree() { return *desktop.GetProjectTree(); }
    COrvelDCDisplayOption& Options(COrvelSimDesignInstance* i)
    {
        auto* o = dynamic_cast<COrvelDCDisplayOption*>(i->GetDCDisplayOptions());
        EXPECT_NE(o, nullptr);
        return *o;
    }
    std::string Saved(COrvelSimDesign& d)
    {
        io::CBlock block(L"Design");
        d.WriteItem(block, false, 0);
        return io::WriteBlockText(block);
    }
    // A design read from the text, as the host reopens a project.
    COrvelSimDesign* Reopen(const std::string& text)
    {
        COrvelSimDesign* d = MakeDesign(L"", true);
        EXPECT_EQ(d->ReadItem(Parse(text), 0, nullptr), io::kReadOK);
        EXPECT_EQ(d->GetDesignInstances().size(), 1u);
        return d;
    }
    COrvelSimDesignInstance* FirstInstance(COrvelSimDesign* d)
    {
        return d->GetDesignInstances().empty()
                   ? nullptr
                   : dynamic_cast<COrvelSimDesignInstance*>(d->GetDesignInstances()[0].get());
    }

    CDesktop desktop;
    CProject project;
    std::vector<std::unique_ptr<COrvelSimDesign>> designs;
    COrvelSimDesign* design;
    COrvelSimDesignInstance* instance;
};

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
    desktop.SetRegistryInt(0, kTarvicBiasDisplaySection, L"Voltage Precision", 5);
    COrvelSimDesign* d = MakeDesign(L"Fresh");
    COrvelSimDesignInstance* fresh = Instantiate(*d);
    EXPECT_EQ(Options(fresh).m_voltagePrecision, 5) << "a new instance starts from the desktop defaults";

    io::CBlock own(fresh->GetInstanceBlockName());
    EXPECT_EQ(fresh->ReadInstanceData(own), io::kReadMissing);
    EXPECT_EQ(Options(fresh).m_voltagePrecision, 5);
    // The instance's whole read is not spoilt by an older block without the options.
    EXPECT_EQ(fresh->Read(own), io::kReadOK);

    std::string text = Saved(*d);
    const size_t at = text.find("$begin 'DCDisplayOption'");
    ASSERT_NE(at, std::string::npos);
    text.erase(at, text.find("$end 'DCDisplayOption'") + 23 - at);
    COrvelSimDesign* old = Reopen(text);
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
    auto* solutions = new SolvedManager;
    design->SetSolutionManager(solutions);
    design->SetIntegrationMethod(1);
    CommandProcessor& commands = design->GetCommandProcessor();
    ASSERT_TRUE(instance->ExecCommand(instance->MakeChangeIntegrationTypeCmd(0, 1)));
    EXPECT_EQ(design->GetIntegrationMethod(), 0);
    EXPECT_EQ(solutions->hf.GetPostProcessingVersion(), 1);
    EXPECT_EQ(solutions->hf2.GetPostProcessingVersion(), 1);
    ASSERT_EQ(commands.GetScriptRecord().size(), 1u);
    const ScriptCommandRecord& record = commands.GetScriptRecord()[0];
    EXPECT_EQ(record.command, L"IntegrationType");
    ASSERT_EQ(record.arguments.size(), 2u);
    int old = -1, now = -1;
    EXPECT_TRUE(record.arguments[0].GetValue(old));
    EXPECT_TRUE(record.arguments[1].GetValue(now));
    EXPECT_EQ(old, 1);
    EXPECT_EQ(now, 0);
    EXPECT_TRUE(record.arguments[0].GetName().IsEmpty());
    EXPECT_EQ(commands.GetUndoText(), L"IntegrationType");

    EXPECT_TRUE(design->Undo());
    EXPECT_EQ(design->GetIntegrationMethod(), 1);
    EXPECT_TRUE(design->Redo());
    EXPECT_EQ(design->GetIntegrationMethod(), 0);
    EXPECT_EQ(solutions->hf.GetPostProcessingVersion(), 1) << "only the do step refreshes post-processing";
}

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
        auto* solutions = new BaseSolutionManager;
        design->SetSolutionManager(solutions);
        CommandProcessor& commands = design->GetCommandProcessor();
        commands.ClearScriptRecord();
        f.set(*design, false);
        ASSERT_TRUE(instance->ExecCommand(f.make(*instance, true)));
        EXPECT_TRUE(f.get(*design));
        EXPECT_EQ(solutions->GetInvalidationCount(), 1);
        EXPECT_EQ(solutions->GetLastInvalidationMask(), 65535u);
        EXPECT_EQ(commands.GetUndoText(), f.command);
        ASSERT_EQ(commands.GetScriptRecord().size(), 1u);
        EXPECT_EQ(commands.GetScriptRecord()[0].command, f.command);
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
        EXPECT_TRUE(design->Undo());
        EXPECT_TRUE(f.get(*design));
    }
}

TEST_F(ProductInstanceTest, CommandsOnADesignOfAnotherKindFailAndLeaveNoRecord)
{
    DesignBase other(nullptr, &project, L"Other");
    other.SetDesktop(&desktop);
    HierarchyDesignInstanceBase foreign(&other, L"Other");
    struct Case {
        BrevixCommand* command;
        const char* check;
        const char* source;
    };
    const Case cases[] = {
        {new ChangeIntegrationTypeCmd(&foreign, 0, 1), "design", "ChangeIntegrationTypeCmd"},
        {new ChangeRunERCCmd(&foreign, true), "ccs_circuit", "ChangeRunERCCmd"},
        {new ChangeSparamDefinitionCmd(&foreign, true), "ccs_circuit", "ChangeSparamDefinitionCmd"},
    };
    for (const Case& c : cases) {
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
        instance->GetNodeVoltages() = {{L"in", 1.23456}, {L"out", 0.0}, {L"0", 0.25}, {L"nowhere", 7.0}};
        instance->GetBranchCurrents() = {{L"I,R1,", 0.0012}, {L"I,Q1,2,x", 0.001}};
        instance->SetBiasValuesLoaded(true);
    }
    CSchematicLabelEditor& Editor() { return *design->GetSchematic().GetLabelEditor(); }
    const CCircuit& Schematic() { return design->GetSchematic(); }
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
        o.m_voltagePrecision = o.m_currentPrecision = c.precision;
        EXPECT_EQ(FormatBiasValue(c.value, c.voltage, c.precision < 0 ? nullptr : &o), c.text)
            << c.value << " precision " << c.precision;
    }
}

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
    BuildTerminalCurrentTexts(Schematic(), {{L"I,Q1,1,x", 0.001}, {L"I,Q1,3,y", 0.002}, {L"I,Q1,,z", 0.5}},
                              nullptr, terminals);
    EXPECT_EQ(terminals[q1], (Terminals{L"1mA", L"500mA", L"2mA"}));
    terminals.clear();
    {
        brv::ScopedAssertCapture asserts;  // "4a" reads as terminal 4 of three
        BuildTerminalCurrentTexts(Schematic(), {{L"I,Q1,1,x", 0.001}, {L"I,Q1,3,y", 0.002}, {L"I,Q1,4a,z", 0.5}},
                                  nullptr, terminals);
        EXPECT_EQ(asserts.Count(), 1u);
    }
    EXPECT_EQ(terminals[q1], (Terminals{L"1mA", L"", L"2mA"}));

    // A terminal beyond the component's count is reported, for the first key as for later ones.
    for (const std::map<AString, double>& currents :
         {std::map<AString, double>{{L"I,R1,5,x", 0.001}},
          std::map<AString, double>{{L"I,R1,1,a", 0.001}, {L"I,R1,3,b", 0.002}},
          std::map<AString, double>{{L"I,R1,99999999999999999999,x", 0.001}}}) {
        brv::ScopedAssertCapture asserts;
        std::map<const IComponent*, Terminals> texts;
        BuildTerminalCurrentTexts(Schematic(), currents, nullptr, texts);
        EXPECT_EQ(asserts.Count("terminal < numTerms", "CSCircuitItem"), 1u);
        for (const auto& [component, list] : texts) EXPECT_EQ(list.size(), 2u);
    }
}

TEST_F(BiasDisplayTest, ModeThreeGroupsAndLabels)
{
    instance->SetBiasShown(true);
    ASSERT_TRUE(instance->ShowBiasPointInfo());
    EXPECT_EQ(instance->GetBiasDisplayMode(), 3);
    EXPECT_EQ(LabelTexts(instance->GetVoltageLabels()), (std::vector<AString>{L"250mV", L"1.235V", L"0V"}));
    EXPECT_EQ(LabelTexts(instance->GetCurrentLabels()), (std::vector<AString>{L"1mA", L"1.2mA"}));
    const CSchematicLabel* terminal = Editor().FindLabel(instance->GetCurrentLabels()[0]);
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(terminal->kind, CSchematicLabel::kTerminalCurrent);
    EXPECT_EQ(terminal->terminal, 1);
    EXPECT_EQ(terminal->color, 16711807u);
    EXPECT_EQ(terminal->fontName, Options(instance).m_fontFace);
    EXPECT_EQ(terminal->fontSize, static_cast<double>(Options(instance).m_fontSize));
    EXPECT_EQ(Editor().FindLabel(instance->GetVoltageLabels()[0])->color, 128u);
    EXPECT_EQ(Editor().GetRefreshCount(), 1);

    std::vector<std::vector<int>> groups;
    instance->GetBiasLabelGroups(groups);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].size(), 2u);
    EXPECT_EQ(groups[1].size(), 2u);
    EXPECT_EQ(groups[2].size(), 1u);
    EXPECT_EQ(groups[0][1], instance->GetCurrentLabels()[0]);

    // Currents only: one group per current label.
    Options(instance).m_showVoltages = false;
    ASSERT_TRUE(instance->ShowBiasPointInfo());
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
    EXPECT_EQ(instance->ApplyBiasDisplay(nullptr, 3), 0);
    EXPECT_EQ(instance->GetBiasDisplayMode(), 0);
}

TEST_F(BiasDisplayTest, UndoRestoresModeLabelsAndSwitchRedoPlacesNothing)
{
    Options(instance).m_showCurrents = false;
    instance->SetBiasShown(true);
    ASSERT_TRUE(instance->ShowBiasPointInfo());
    const std::vector<int> voltagesOnly = instance->GetVoltageLabels();
    EXPECT_EQ(instance->GetBiasDisplayMode(), 1);

    Options(instance).m_showCurrents = true;
    ASSERT_TRUE(instance->ShowBiasPointInfo());
    EXPECT_EQ(instance->GetBiasDisplayMode(), 3);
    const std::vector<int> both = instance->GetVoltageLabels();
    const std::vector<int> currents = instance->GetCurrentLabels();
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
    ASSERT_TRUE(instance->ShowBiasPointInfo());
    EXPECT_EQ(instance->GetBiasDisplayMode(), 0);
    ASSERT_TRUE(design->Undo());
    EXPECT_TRUE(instance->GetBiasShown());
    EXPECT_EQ(instance->GetBiasDisplayMode(), 3);
    ASSERT_TRUE(design->Redo());
    EXPECT_FALSE(instance->GetBiasShown());
    // And back to the very first state: the display off, as the instance started.
    while (design->GetCommandProcessor().CanUndo()) design->Undo();
    EXPECT_FALSE(instance->GetBiasShown());
    EXPECT_EQ(instance->GetBiasDisplayMode(), 0);
    EXPECT_TRUE(instance->GetVoltageLabels().empty());
}

TEST_F(BiasDisplayTest, UpdateRunsTheAnalysisOnlyWhenValuesAreMissing)
{
    struct Counting : COrvelSimDesignInstance {
        using COrvelSimDesignInstance::COrvelSimDesignInstance;
        // The circuit instance's own rule (the product's update computes on every update
        // that shows something; its tests are with the bias computation).
        void UpdateBiasDisplay(bool run) override { CCSCircuitItem::UpdateBiasDisplay(run); }
        bool RunDCBiasAnalysis() override
        {
            ++runs;
            return true;
        }
        int runs = 0;
    };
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
    const CMenu* popup = menu.GetSubMenu(0);
    for (int i = 0; popup && i < popup->GetMenuItemCount(); ++i)
        items.push_back(popup->GetMenuItemID(i) == 0 ? AString(L"-") : popup->GetMenuString(i));
    return items;
}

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
        ASSERT_TRUE(instance->GetMenu(6, plain, targets));
        CMenu resource;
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
    EXPECT_EQ(items.size(), PopupItems(plain).size() + 4);
    EXPECT_EQ(Around(items, L"Host B"), (std::vector<AString>{L"Host A", L"Host B", L"-"}));
    EXPECT_EQ(Around(items, L"Bro&wse Netlist"), (std::vector<AString>{L"-", L"Bro&wse Netlist", L"Analy&ze"}));
    EXPECT_EQ(Around(items, L"Tuning..."), (std::vector<AString>{L"Analy&ze", L"Tuning...", L"&Import Solution..."}));
    EXPECT_EQ(Around(items, L"Optimization Results"),
              (std::vector<AString>{L"&Import Solution...", L"Optimization Results", L"-"}));
    EXPECT_EQ(merged.GetMenuString(0), L"&Tarvic Circuit");
    EXPECT_TRUE(instance->GetSupportsNonCachingGetMenu());
}

TEST_F(ProductInstanceTest, ReportViewAndContextMenus)
{
    struct Case {
        int displayType;
        int extraInterface;
        bool offered;
    };
    for (const Case c : {Case{2, 0, true}, Case{5, 0, true}, Case{3, 0, false}, Case{0, 0, false}, Case{2, 16, false},
                         Case{5, 7, true}}) {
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
    desktop.SetActiveDocument(nullptr);
    CMenu none;
    std::vector<CCmdTarget*> targets;
    EXPECT_FALSE(instance->GetMenu(5, none, targets));
    EXPECT_FALSE(instance->GetMenu(3, none, targets));
    // The context menu is the host's, served by the instance's command target.
    EXPECT_FALSE(instance->GetMenu(1, none, targets));
    EXPECT_EQ(targets, (std::vector<CCmdTarget*>{instance->GetProductCmdTarget()}));
    desktop.SetHostMenuItems(1, {{7300, L"Rename"}});
    CMenu context;
    EXPECT_TRUE(instance->GetMenu(1, context, targets));
    EXPECT_EQ(context.GetMenuString(0), L"Rename");
}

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
    EXPECT_EQ(instance->GetEnabledViews(), (std::vector<IViewDoc*>{&second}));
}

TEST_F(ProductInstanceTest, ScriptObjectAndSolutionManagerNotification)
{
    IUnknown* script = instance->GetScriptObject();
    ASSERT_NE(script, nullptr);
    auto* bound = dynamic_cast<COrvelSimScript*>(script);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->GetDesignInstance(), static_cast<IDesignEditorInstance*>(instance));
    EXPECT_EQ(script->Release(), 0u) << "the caller holds the one reference";

    BaseSolutionManager* solutions = design->GetISolutionMgr();
    ASSERT_NE(solutions, nullptr);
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
    ASSERT_TRUE(d->Undo());
    EXPECT_TRUE(d->GetCommandProcessor().CanRedo());
    designs.pop_back();
}

}  // namespace
