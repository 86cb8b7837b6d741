// The design instance's command target: enable and check rules over prepared states, the
// Analyze road, the analysis of one setup, the netlist browser and the dialogs it opens.
#include <gtest/gtest.h>

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "netlist/CircuitDataBlocks.h"
#include "module/DataBlockItem.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Folder.h"
#include "platform/host/design/NetlistViewer.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/values/VariableValues.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "platform/win/Registry.h"
#include "setups/HB1ToneSetup.h"
#include "setups/LNASetup.h"
#include "setups/OrvelSetupUIItem.h"
#include "setups/OrvelSimSetupMgr.h"
#include "ui/tools/DCDisplayOption.h"

#include <functional>

namespace {

using Target = COrvelSimDesignInstanceCmdTarget;

// Shared fixture holding one project with a design "Amp" and one instance of it, already placed in
// the project tree. Tests add designs, setups and tree items through the helpers, send commands
// through target() and read the effects back from the fake desktop, the design and the instance.
class InstanceCommandsTest : public ::testing::Test {
protected:
    InstanceCommandsTest() : project(L"P")
    {
        // The project goes in as a root first, because Instantiate inserts instances beneath it
        // when no parent is given.
        tree().InsertItem(&project, nullptr);
        design = MakeDesign(L"Amp");
        instance = Instantiate(*design);
    }
    // Clearing here destroys the designs while the tree items, the project and the desktop still
    // exist. Left to member order, the items would go first, since they are declared last.
    ~InstanceCommandsTest() override { designs.clear(); }

    // The vector owns the design. The returned raw pointer stays valid when later designs are
    // added, because growing the vector moves only the unique_ptrs and not the designs.
    COrvelSimDesign* MakeDesign(const wchar_t* name)
    {
        designs.push_back(std::make_unique<COrvelSimDesign>(nullptr, &project, name, false));
        designs.back()->SetDesktop(&desktop);
        return designs.back().get();
    }
    // The design owns the new instance, and the caller only borrows it. OnInsertItem runs only
    // once the tree has accepted the item. A failed creation is reported by EXPECT and null is
    // returned, so the caller carries on with a null pointer.
    COrvelSimDesignInstance* Instantiate(COrvelSimDesign& d, IItem* parent = nullptr)
    {
        auto* i = dynamic_cast<COrvelSimDesignInstance*>(d.CreateDesignInstance(nullptr, nullptr, 0, 0));
        EXPECT_NE(i, nullptr);
        if (i && tree().InsertItem(i, parent ? parent : &project)) i->OnInsertItem();
        return i;
    }
    CProjectTree& tree() { return *desktop.GetProjectTree(); }
    // A null argument stands for the fixture's own instance, which is why the case table can pass
    // nullptr for most rows.
    Target& target(COrvelSimDesignInstance* i = nullptr) { return *(i ? i : instance)->GetProductCmdTarget(); }
    // Separates two results: whether the target knows the command at all, which is expected here,
    // and the enabled and checked state, which is returned for the test to judge.
    CCmdUI State(UINT id, COrvelSimDesignInstance* i = nullptr)
    {
        CCmdUI ui(id);
        EXPECT_TRUE(target(i).QueryCommandState(id, ui)) << id;
        return ui;
    }
    // A setup added through the setup manager's command (with its host-side setup).
    CDataBlock* AddSetup(COrvelSimDesign& d, int type, const wchar_t* name)
    {
        // The block gets its name and owner before the setup manager sees it. The manager is given
        // the design's first instance, so the design must have been through Instantiate
        // beforehand; front() on an empty list is undefined.
        CDataBlock* block = d.CreateDataBlock(type);
        block->SetName(name);
        block->SetOwnerDesign(&d);
        EXPECT_TRUE(d.GetSetupMgr()->AddDataBlock(d.GetDesignInstances().front().get(), block));
        return block;
    }
    CHB1ToneSetup* AddHBSetup(COrvelSimDesign& d, const wchar_t* name)
    {
        // Yields null if the design's factory returns some other class for this type number.
        return dynamic_cast<CHB1ToneSetup*>(AddSetup(d, CHB1ToneSetup::kType, name));
    }
    // A tree item of a setup under the instance's "Analysis" folder (the item is owned here).
    CDataBlockItem* ShowSetupItem(CDataBlock* block)
    {
        // The fixture keeps ownership and the tree receives a plain pointer, so the item has to
        // stay in this vector for as long as the tree may reach it.
        items.push_back(std::make_unique<CDataBlockItem>(instance, block));
        tree().InsertItem(items.back().get(), instance->GetAnalysisFolder());
        return items.back().get();
    }
    // Counts on the "Amp" design only; work done in other designs does not show here.
    size_t UndoCount() { return design->GetCommandProcessor().GetUndoCount(); }

    // Members are destroyed in reverse order, so the desktop and the project outlive the designs,
    // which were given pointers to both.
    CDesktop desktop;
    CProject project;
    std::vector<std::unique_ptr<COrvelSimDesign>> designs;
    // Both pointers are borrowed: the design belongs to the vector above, and the instance belongs
    // to the design.
    COrvelSimDesign* design;
    COrvelSimDesignInstance* instance;
    std::vector<std::unique_ptr<CDataBlockItem>> items;
};

TEST_F(InstanceCommandsTest, EnableAndCheckRulesOverPreparedStates)
{
    COrvelSimDesign* filter = MakeDesign(L"Filter");
    COrvelSimDesignInstance* sub = Instantiate(*filter, instance);
    // Sits below "Amp" in the tree and is also linked as its sub-design, so the bias rules can be
    // compared between a top-level instance and a nested one.
    instance->InsertSubDesignInstance(sub);

    struct Case {
        const char* state;
        std::function<void()> prepare;
        UINT id;
        // Null means the fixture's instance; otherwise the command state is asked from this one.
        COrvelSimDesignInstance* on;
        bool enabled;
        int checked;
    };
    // The rows run in order on one set of objects, and their effects add up. A row with an empty
    // prepare relies on what earlier rows did: "bias shown" for Update Bias needs the row before
    // it, which called SetBiasShown. Moving or removing a row can therefore change the result of
    // later ones.
    const std::vector<Case> cases = {
        {"fresh design", [] {}, Target::kAnalyze, nullptr, true, 0},
        {"fresh design", [] {}, Target::kSetTemperature, nullptr, true, 0},
        {"fresh design", [] {}, Target::kSmithTool, nullptr, false, 0},
        {"fresh design", [] {}, Target::kSmithToolNotImplemented, nullptr, false, 0},
        {"fresh design", [] {}, Target::kBrowseLogFile, nullptr, false, 0},
        {"fresh design", [] {}, Target::kMonteCarloPlot, nullptr, false, 0},
        {"fresh design", [] {}, Target::kDeleteAllReports, nullptr, false, 0},
        {"fresh design", [] {}, Target::kAccumulateReports, nullptr, true, 0},
        {"fresh design", [] {}, Target::kShowDCBias, nullptr, true, 0},
        {"fresh design", [] {}, Target::kUpdateBias, nullptr, false, 0},
        {"fresh design", [] {}, Target::kDCDisplayOptions, nullptr, true, 0},
        {"fresh design", [] {}, Target::kInsertKreltNport, nullptr, false, 0},
        {"fresh design", [] {}, Target::kInsertZarnModel, nullptr, false, 0},
        {"fresh design", [] {}, Target::kInsertPellowModel, nullptr, false, 0},
        {"fresh design", [] {}, Target::kNoiseContributors, nullptr, true, 0},
        {"sub-instance without bias values", [] {}, Target::kShowDCBias, sub, false, 0},
        {"sub-instance without bias values", [] {}, Target::kDCDisplayOptions, sub, false, 0},
        {"sub-instance with bias values", [&] { sub->GetNodeVoltages()[L"n1"] = 1.0; }, Target::kShowDCBias, sub,
         true, 0},
        {"sub-instance shown", [&] { sub->SetBiasShown(true); }, Target::kUpdateBias, sub, false, 0},
        {"bias shown", [&] { instance->SetBiasShown(true); }, Target::kShowDCBias, nullptr, true, 1},
        {"bias shown", [] {}, Target::kUpdateBias, nullptr, true, 0},
        {"one report", [&] { instance->DoCreateNewReport(instance->GetResultsFolder()); }, Target::kDeleteAllReports,
         nullptr, true, 0},
        {"accumulating", [&] { design->SetAccumulateMode(true); }, Target::kAccumulateReports, nullptr, true, 1},
        {"HB setup with host setup", [&] { AddHBSetup(*design, L"HB1"); }, Target::kSmithTool, nullptr, true, 0},
        {"HB setup with host setup", [] {}, Target::kSmithToolNotImplemented, nullptr, true, 0},
        {"Pellow registered",
         [] {
             // Writing this class registration is enough to enable the Pellow command, while the
             // Krelt command, asked in the next row, stays disabled.
             win::Registry::Instance().SetString(win::RootKey::ClassesRoot, L"Pellow.Application\\CLSID", L"",
                                                 L"{5D1A2E40-7B31-4C0E-9A10-3B42116F2099}");
         },
         Target::kInsertPellowModel, nullptr, true, 0},
        {"Pellow registered", [] {}, Target::kInsertKreltNport, nullptr, false, 0},
    };
    for (const Case& c : cases) {
        // Preparation must come directly before the query, as later rows change the same design
        // and would spoil an earlier expectation if all were prepared up front.
        c.prepare();
        const CCmdUI ui = State(c.id, c.on);
        EXPECT_EQ(ui.m_bEnabled, c.enabled) << c.state << ": " << c.id;
        EXPECT_EQ(ui.m_nCheck, c.checked) << c.state << ": " << c.id;
    }
    // The registry is a singleton that outlives the fixture, so the key is removed to keep later
    // tests from finding Pellow registered. The checks above use EXPECT and do not leave the test
    // early, so a failed row still reaches this cleanup.
    win::Registry::Instance().DeleteTree(win::RootKey::ClassesRoot, L"Pellow.Application");
    // The sub-instance belongs to the "Filter" design, so the link from "Amp" is cut before the
    // designs are destroyed.
    instance->RemoveSubDesignInstance(sub);
}

TEST_F(InstanceCommandsTest, AnalyzeWithoutSetupAsksAndRunsNothing)
{
    // Cancel goes first and OK second on the same desktop. The message count must still be zero
    // after both, so neither answer may start a run.
    for (int answer : {IDCANCEL, IDOK}) {
        // The answer has to be queued before the command, because the box is answered during
        // DoCommand.
        desktop.QueueMessageBoxAnswer(answer);
        // The wizard takes the state of the design's factory; these designs have none.
        AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
        // A fresh driver in each pass keeps the records apart: none are expected for Cancel and
        // exactly one for OK.
        CScriptedUiDriver driver;
        CScopedUiDriver scoped(&driver);
        ASSERT_TRUE(target().DoCommand(Target::kAnalyze));
        ASSERT_FALSE(desktop.GetAskedBoxes().empty());
        EXPECT_TRUE(desktop.GetAskedBoxes().back().text.StartsWith(L"You must set up an analysis first."));
        EXPECT_EQ(desktop.GetAskedBoxes().back().type, MB_OKCANCEL);
        EXPECT_EQ(desktop.GetMessageHandler()->GetCount(), 0u) << "no run was handed on";
        if (answer == IDCANCEL) {
            EXPECT_TRUE(driver.Records().empty()) << "no wizard on Cancel";
        } else {
            ASSERT_EQ(driver.Records().size(), 1u) << "the wizard opens on OK";
            EXPECT_EQ(driver.Records()[0].templateId, 3010u);
        }
    }
    // Opening the wizard alone must not leave a setup behind.
    EXPECT_EQ(design->GetSetupMgr()->GetDataBlocks().size(), 0u);
}

TEST_F(InstanceCommandsTest, AnalyzeWithOnlyOptionBlocksStillAsksForASetup)
{
    // This block is stored by the setup manager like a setup but cannot be analysed. It shows that
    // Analyze has to look at the kind of block and not merely at whether the manager's list is
    // empty.
    CDataBlock* options = design->CreateDataBlock(8);
    ASSERT_NE(options, nullptr);
    options->SetName(L"Options");
    options->SetOwnerDesign(design);
    ASSERT_TRUE(design->GetSetupMgr()->AddDataBlock(instance, options));
    ASSERT_TRUE(target().DoCommand(Target::kAnalyze));
    ASSERT_EQ(desktop.GetAskedBoxes().size(), 1u);
    EXPECT_EQ(desktop.GetMessageHandler()->GetCount(), 0u);
}

TEST_F(InstanceCommandsTest, AnalyzeAnnouncesInstancesThenRunsAllOrNominalSetups)
{
    COrvelSimDesign* filter = MakeDesign(L"Filter");
    COrvelSimDesignInstance* sub = Instantiate(*filter, instance);
    instance->InsertSubDesignInstance(sub);
    CHB1ToneSetup* hb = AddHBSetup(*design, L"HB1");
    CDataBlockItem* item = ShowSetupItem(hb);

    // The kind is the phrase expected in the run's error message, and it tells which set of setups
    // was chosen.
    struct Case {
        const char* selection;
        IItem* selected;
        const wchar_t* kind;
    };
    // Only the Analysis folder narrows the run to the nominal setups. Selecting a single setup
    // item still runs them all; running just one is a separate command.
    for (const Case& c : {Case{"nothing", nullptr, L"all setups"}, Case{"the design", instance, L"all setups"},
                          Case{"a setup item", item, L"all setups"},
                          Case{"the Analysis folder", instance->GetAnalysisFolder(), L"the nominal setups"}}) {
        tree().SelectItem(c.selected);
        // Messages are cleared for each pass so that exactly one is expected below. The announced
        // runs are not cleared, so their count is remembered instead: a pass starting at 2 must
        // end at 4, with its own entries at 2 and 3.
        desktop.GetMessageHandler()->Clear();
        const size_t announced = desktop.GetAnnouncedRuns().size();
        ASSERT_TRUE(target().DoCommand(Target::kAnalyze));
        ASSERT_EQ(desktop.GetAnnouncedRuns().size(), announced + 2) << c.selection;
        // Order matters: the instance itself is announced before its sub-design instance.
        EXPECT_EQ(desktop.GetAnnouncedRuns()[announced], static_cast<IDesignInstance*>(instance));
        EXPECT_EQ(desktop.GetAnnouncedRuns()[announced + 1], static_cast<IDesignInstance*>(sub));
        // No engine stands behind the run framework: the run ends with an error saying so.
        ASSERT_EQ(desktop.GetMessageHandler()->GetCount(), 1u) << c.selection;
        const DesktopMessage& m = desktop.GetMessageHandler()->GetMessages().back();
        EXPECT_EQ(m.GetMessage().GetSeverity(), BrevixMessage::kError);
        // For the Analysis folder the text must begin with "Analysis of the nominal setups of
        // 'Amp' did not run:".
        EXPECT_TRUE(m.GetMessage().GetMessageText().StartsWith(AString(L"Analysis of ") + c.kind +
                                                              L" of 'Amp' did not run:"))
            << c.selection;
    }
    // With a setup present, none of the four selections may bring up the question about a missing
    // analysis.
    EXPECT_TRUE(desktop.GetAskedBoxes().empty());
    instance->RemoveSubDesignInstance(sub);
}

TEST_F(InstanceCommandsTest, AnalyzeOneSetupNeedsItsHostSetup)
{
    CHB1ToneSetup* hb = AddHBSetup(*design, L"HB1");
    CDataBlockItem* item = ShowSetupItem(hb);
    tree().SelectItem(item);
    ASSERT_TRUE(target().DoCommand(Target::kAnalyzeSetup));
    // One announcement here, against two in the test above, because this instance has no
    // sub-design.
    EXPECT_EQ(desktop.GetAnnouncedRuns().size(), 1u);
    ASSERT_EQ(desktop.GetMessageHandler()->GetCount(), 1u);
    // The message names the host setup's ID, which is found through the block's own setup ID. It
    // has to be read before RemoveSimulationSetup below takes the host setup away.
    const long id = design->GetSolutionMgr()->FindSimulationSetup(hb->GetSimSetupID())->GetID();
    EXPECT_TRUE(desktop.GetMessageHandler()->GetLastMessageText().StartsWith(
        AString::Format(L"Analysis of setup %ld of 'Amp' did not run:", id)));

    hb->RemoveSimulationSetup();
    // The command still reports itself as handled; only the unchanged counts show that it did
    // nothing.
    ASSERT_TRUE(target().DoCommand(Target::kAnalyzeSetup));
    EXPECT_EQ(desktop.GetAnnouncedRuns().size(), 1u) << "nothing happens without a host setup";
    EXPECT_EQ(desktop.GetMessageHandler()->GetCount(), 1u);

    // With the design selected there is no setup item to analyse, and this too must be handled
    // quietly.
    tree().SelectItem(instance);
    ASSERT_TRUE(target().DoCommand(Target::kAnalyzeSetup));
    EXPECT_EQ(desktop.GetAnnouncedRuns().size(), 1u);
}

TEST_F(InstanceCommandsTest, BrowseNetlistShowsTheWholeNetlistOrTheSetups)
{
    COrvelSimDesign* other = MakeDesign(L"Other");
    COrvelSimDesignInstance* otherInstance = Instantiate(*other);
    CHB1ToneSetup* hb = AddHBSetup(*design, L"HB1");
    CDataBlockItem* item = ShowSetupItem(hb);

    // Another design's instance is selected, which is no setup item, so the command falls back to
    // this instance's whole netlist.
    tree().SelectItem(otherInstance);
    ASSERT_TRUE(target().DoCommand(Target::kBrowseNetlist));
    // The key -1 stands for the whole netlist; a setup's viewer is kept under its host setup ID.
    CNetlistViewer* whole = instance->GetNetlistViewer(-1);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetShowCount(), 1);
    EXPECT_EQ(whole->GetText(), instance->GetInstanceNetlistText(0));

    tree().SelectItem(item);
    ASSERT_TRUE(target().DoCommand(Target::kBrowseNetlist));
    const long id = design->GetSolutionMgr()->FindSimulationSetup(hb->GetSimSetupID())->GetID();
    CNetlistViewer* own = instance->GetNetlistViewer(static_cast<int>(id));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetShowCount(), 1);
    EXPECT_NE(own->GetText().Find(L".end"), -1);

    // The item stays selected but its host setup is gone. Neither count may rise, so the command
    // must not fall back to the whole netlist as it does for a selection that is no setup.
    hb->RemoveSimulationSetup();
    ASSERT_TRUE(target().DoCommand(Target::kBrowseNetlist));
    EXPECT_EQ(own->GetShowCount(), 1) << "a setup without host setup shows nothing";
    EXPECT_EQ(whole->GetShowCount(), 1);
}

TEST_F(InstanceCommandsTest, SetTemperatureEditsTheFirstBlockAndCancelledDialogsLeaveNoUndo)
{
    auto* first = new CTemperatureData(design);
    first->SetName(L"T1");
    ASSERT_TRUE(design->GetDataBlockMgr()->AddDataBlock(instance, first));
    // Both baselines are taken after the first block is added, so its own traces do not count
    // against the cancelled dialogs.
    const size_t blocks = design->GetDataBlocks().size();
    const size_t undo = UndoCount();
    CBatchUiDriver cancel;
    CScopedUiDriver scoped(&cancel);
    // One temperature block already exists, so that command opens it for editing, while the others
    // would add something new. A block created before its dialog and not taken back on Cancel
    // would raise the count by one.
    for (UINT id : {Target::kSetTemperature, Target::kAddLibrary, Target::kAddNetlistFile, Target::kAddSubstrate,
                    Target::kAddSolutionOptions}) {
        ASSERT_TRUE(target().DoCommand(id));
        EXPECT_EQ(design->GetDataBlocks().size(), blocks) << id;
        EXPECT_EQ(UndoCount(), undo) << id;
    }
}

TEST_F(InstanceCommandsTest, DCDisplayOptionsOkStoresAndCancelLeavesTheRecord)
{
    // The cast is to a reference, so a record of another class throws and fails the test instead
    // of giving a null pointer.
    auto& options = dynamic_cast<COrvelDCDisplayOption&>(*instance->GetDCDisplayOptions());
    // A copy, since the reference follows the live record and would compare equal to itself after
    // any change.
    const COrvelDCDisplayOption before(options);
    {
        CScriptedUiDriver driver;
        // Changes two controls and then clicks button 2, which is IDCANCEL, so there are real
        // edits for Cancel to discard.
        ASSERT_TRUE(driver.AddScript(L"dialog 333: text 1546=1; check 1551=0; click 2"));
        // Declared after the driver and so destroyed before it; the driver is uninstalled while it
        // still exists. Each block gets its own pair, which keeps Records() to a single dialog.
        CScopedUiDriver scoped(&driver);
        ASSERT_TRUE(target().DoCommand(Target::kDCDisplayOptions));
        ASSERT_EQ(driver.Records().size(), 1u);
        EXPECT_EQ(driver.Records()[0].title, L"DC display options");
    }
    EXPECT_TRUE(options == before);
    EXPECT_EQ(options.m_voltagePrecision, before.m_voltagePrecision);
    const size_t undo = UndoCount();
    {
        CScriptedUiDriver driver;
        // Button 1 is IDOK. The typed precision 1 lies below the lower limit and is raised to 2,
        // and the click on 1551 flips the option for showing currents.
        ASSERT_TRUE(driver.AddScript(L"dialog 333: text 1546=1; click 1551; click 1"));
        CScopedUiDriver scoped(&driver);
        ASSERT_TRUE(target().DoCommand(Target::kDCDisplayOptions));
    }
    EXPECT_EQ(options.m_voltagePrecision, 2) << "a precision below 2 is stored as 2";
    EXPECT_NE(options.m_showCurrents, before.m_showCurrents);
    EXPECT_EQ(UndoCount(), undo + 1) << "the display is shown again";
    // The existing-setup choice needs a DC setup: with none the check box is off and disabled.
    {
        CScriptedUiDriver driver;
        ASSERT_TRUE(driver.AddScript(L"dialog 333: click 1552; click 1"));
        CScopedUiDriver scoped(&driver);
        ASSERT_TRUE(target().DoCommand(Target::kDCDisplayOptions));
        // The driver records an error when the script clicks a control that is disabled, so a
        // non-empty list is the proof that the choice was unavailable.
        EXPECT_FALSE(driver.Records()[0].errors.empty());
    }
    EXPECT_FALSE(options.m_useExistingDCSetup);
}

TEST_F(InstanceCommandsTest, ReportsNotesAndHostDialogs)
{
    // The command is a toggle: two calls switch accumulation on and off again, which leaves the
    // host actions "1" and then "0".
    ASSERT_TRUE(target().DoCommand(Target::kAccumulateReports));
    ASSERT_TRUE(target().DoCommand(Target::kAccumulateReports));
    EXPECT_FALSE(design->GetAccumulateMode());
    EXPECT_EQ(design->GetHostActions(),
              (std::vector<AString>{L"AccumulateAllReports 1", L"AccumulateAllReports 0"}));

    ASSERT_TRUE(target().DoCommand(Target::kCreateReport));
    ASSERT_TRUE(target().DoCommand(Target::kCreateReport));
    // Both places must agree, the instance's own list and the tree under the results folder,
    // before and after the deletion.
    ASSERT_EQ(instance->GetReports().size(), 2u);
    EXPECT_EQ(instance->GetReports()[1]->GetName(), L"Report2");
    EXPECT_EQ(tree().GetChildCount(instance->GetResultsFolder()), 2u);
    ASSERT_TRUE(target().DoCommand(Target::kDeleteAllReports));
    EXPECT_TRUE(instance->GetReports().empty());
    EXPECT_EQ(tree().GetChildCount(instance->GetResultsFolder()), 0u);

    // Only one text is queued, so the first call takes it and the second finds nothing.
    desktop.QueueEditedText(L"bias at 5 V");
    ASSERT_TRUE(target().DoCommand(Target::kEditNotes));
    ASSERT_TRUE(target().DoCommand(Target::kEditNotes));  // cancelled: the notes stay
    EXPECT_EQ(instance->GetUserNotes(), L"bias at 5 V");

    for (UINT id : {Target::kDesignProperties, Target::kPassedParameters, Target::kSchematicEditor,
                    Target::kLayoutEditor, Target::k3DViewer, Target::kCloseEditors})
        ASSERT_TRUE(target().DoCommand(id));
    // Six commands leave only four actions here, since the schematic and layout editors open
    // views, checked just below, instead. The whole list is compared, so an added, missing or
    // reordered action fails.
    EXPECT_EQ(instance->GetHostActions(),
              (std::vector<AString>{L"ShowDefinitionPropertyDialog 29 -1", L"ShowPropDialog 29 -1",
                                    L"OpenEditor layout3d", L"CloseAdditionalViews"}));
    // The two editors opened their views of the instance; the layout one, opened last, is current.
    EXPECT_EQ(design->GetEditorByName(L"SchematicEditor")->GetCurrentInstance(), static_cast<IDesignInstance*>(instance));
    EXPECT_EQ(design->GetEditorByName(L"LayoutEditor")->GetCurrentInstance(), static_cast<IDesignInstance*>(instance));
    EXPECT_EQ(design->GetCurrentEditor(), design->GetEditorByName(L"LayoutEditor"));

    // Smith tool without any solution: the user is told a simulation must come first.
    ASSERT_TRUE(target().DoCommand(Target::kSmithTool));
    ASSERT_FALSE(desktop.GetAskedBoxes().empty());
    // Only the last box is read, as the desktop keeps every question asked so far in the test.
    EXPECT_EQ(desktop.GetAskedBoxes().back().text, L"A simulation must be performed for Smith Tool.");
    // A failed planar EM insertion shows the host's text.
    ASSERT_TRUE(target().DoCommand(Target::kAddPlanarEM));
    EXPECT_NE(desktop.GetAskedBoxes().back().text.Find(L"Planar EM"), -1);
    EXPECT_EQ(tree().GetSelectedItem(), static_cast<IItem*>(instance));
}

TEST_F(InstanceCommandsTest, BillOfMaterialsListsTheSchematicsComponents)
{
    design->GetSchematic().AddComponent(L"R1");
    design->GetSchematic().AddComponent(L"R2");
    CScriptedUiDriver driver;
    // No script is given; the driver is there to record the dialog, its template and its control
    // texts.
    CScopedUiDriver scoped(&driver);
    ASSERT_TRUE(target().DoCommand(Target::kBillOfMaterials));
    ASSERT_EQ(driver.Records().size(), 1u);
    EXPECT_EQ(driver.Records()[0].templateId, 680u);
    EXPECT_EQ(driver.Records()[0].texts.at(1258), L"Circuit: Amp");
}

// Catches the message boxes windows show.
struct BoxCatcher : IUiDriver {
    // Ends every dialog at once with Cancel, so a command that opens one unexpectedly cannot hang
    // the test.
    void RunDialog(CDialog& dlg) override { dlg.EndDialog(IDCANCEL); }
    // Keeps the text in order of appearance and answers OK.
    int MessageBox(const AString& text, const AString&, UINT) override
    {
        texts.push_back(text);
        return IDOK;
    }
    std::vector<AString> texts;
};

// A circuit target with nothing of the product's: its hooks are the base's.
struct PlainCircuitTarget : CCSCircuitCmdTarget {
    using CCSCircuitCmdTarget::CCSCircuitCmdTarget;
    void AddSolutionSetup() override {}
};

TEST_F(InstanceCommandsTest, CommandsThatSayTheyAreNotImplemented)
{
    BoxCatcher boxes;
    CScopedUiDriver scoped(&boxes);
    ASSERT_TRUE(target().DoCommand(Target::kSmithToolNotImplemented));
    // Its methods are called directly and not through DoCommand, so what runs is the base class's
    // behaviour without the product's overrides.
    PlainCircuitTarget plain(instance);
    plain.AddSolutionOptions();
    plain.ReservedFolderHook();
    plain.AddSubstrateDefinition();
    // Four calls must leave exactly two boxes, so at least two of them stay silent. The texts are
    // compared letter for letter, spelling included.
    EXPECT_EQ(boxes.texts, (std::vector<AString>{L"Not implemented.", L"Not inplemented yet!"}));
    EXPECT_EQ(design->GetDataBlocks().size(), 0u);
}

TEST_F(InstanceCommandsTest, NoiseContributorsOpenOneViewerPerSetupItem)
{
    CHB1ToneSetup* hb = AddHBSetup(*design, L"HB1");
    // Creates the instance's own setup items. ShowSetupItem would not do here, because it makes a
    // plain CDataBlockItem, and the viewer belongs to a COrvelSimSetupItem.
    instance->RebuildAnalysisFolder();
    COrvelSimSetupItem* item = nullptr;
    for (IItem* child : tree().GetChildren(instance->GetAnalysisFolder()))
        if (auto* setupItem = dynamic_cast<COrvelSimSetupItem*>(child)) item = setupItem;
    ASSERT_NE(item, nullptr);
    // Confirms that the item found stands for the new setup before the viewer checks rely on it.
    ASSERT_EQ(item->GetBlock(), static_cast<CDataBlock*>(hb));

    tree().SelectItem(instance);
    ASSERT_TRUE(target().DoCommand(Target::kNoiseContributors));
    EXPECT_FALSE(item->HasDlg()) << "no setup item selected: nothing";

    tree().SelectItem(item);
    ASSERT_TRUE(target().DoCommand(Target::kNoiseContributors));
    ASSERT_TRUE(item->HasDlg());
    INoiseContributorViewer* viewer = item->GetDlg();
    // A cast across from the viewer interface to the dialog class, possible only because one
    // object is both.
    auto* dialog = dynamic_cast<CDialog*>(viewer);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTemplateId(), 1134u);
    EXPECT_EQ(dialog->GetWindowText(), AString(L"Noise Contributors for ") + design->GetName());
    ASSERT_TRUE(target().DoCommand(Target::kNoiseContributors));
    EXPECT_EQ(item->GetDlg(), viewer) << "the open viewer is shown again";
    // Closing it by its own button leaves the owner without a viewer.
    EXPECT_TRUE(dialog->ClickButton(IDOK));
    // The item must forget the viewer when the dialog closes itself. From here on the test asks
    // only the item and no longer touches the earlier viewer or dialog pointers.
    EXPECT_FALSE(item->HasDlg());
    ASSERT_TRUE(target().DoCommand(Target::kNoiseContributors));
    EXPECT_TRUE(item->HasDlg());
    // The second way to close: the owner shuts the viewer, where before the dialog was closed by
    // its own button.
    item->CloseDlg();
    EXPECT_FALSE(item->HasDlg());
}

TEST_F(InstanceCommandsTest, ExportSolutionShowsTheNetworkDataOfALinearNetworkSolution)
{
    auto* lna = dynamic_cast<CLNASetup*>(AddSetup(*design, CLNASetup::kType, L"LNA1"));
    ASSERT_NE(lna, nullptr);
    CHB1ToneSetup* hb = AddHBSetup(*design, L"HB1");
    CDataBlockItem* lnaItem = ShowSetupItem(lna);
    CDataBlockItem* hbItem = ShowSetupItem(hb);
    OrvelSimulationSetup* host = design->GetSolutionMgr()->FindSimulationSetup(lna->GetSimSetupID());
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->GetSolution(), nullptr);
    // Counts only the display dialog's actions, so other host actions on the instance do not
    // disturb the comparison.
    auto shown = [&] {
        size_t count = 0;
        for (const AString& action : instance->GetHostActions())
            count += action.StartsWith(L"ShowDisplayItemsDlg ") ? 1 : 0;
        return count;
    };
    // Enabled or not, the command does nothing where the export has no data to work on.
    auto expectOff = [&](const char* state) {
        // The ASSERT below leaves only this lambda when it fails; the test itself goes on to the
        // next state.
        EXPECT_FALSE(State(Target::kExportSolution).m_bEnabled) << state;
        const size_t before = shown();
        ASSERT_TRUE(target().DoCommand(Target::kExportSolution));
        EXPECT_EQ(shown(), before) << state;
    };

    // The right setup is selected, with a host setup and a solution, so the missing port is the
    // one thing that keeps the command off.
    tree().SelectItem(lnaItem);
    expectOff("a schematic without ports");
    AString output, error;
    // The port is placed through the script module, the same road a script would take, and it
    // stays in the schematic for all later states.
    IScriptModule* ports = design->GetScriptModule(AString(L"Port"));
    ASSERT_NE(ports, nullptr);
    ASSERT_TRUE(ports->RunScriptCommand(AString(L"PlacePort"), {ScriptArgInfo(AString(), AString(L"P1")),
                                                                ScriptArgInfo(AString(), AString(L"in"))},
                                        output, error))
        << error.UTF8();

    EXPECT_TRUE(State(Target::kExportSolution).m_bEnabled);
    // Set before the export so that this variation can be recognised in the packed key.
    instance->SetCurrentVariationKey(L"x='2mm'");
    // Version 5 is added before 3 so that the highest number and the last one added differ. An
    // export that simply took the last entry would give 3.
    host->GetSolution()->AddVersionWithData(5);
    host->GetSolution()->AddVersionWithData(3);
    ASSERT_TRUE(target().DoCommand(Target::kExportSolution));
    ASSERT_EQ(shown(), 1u);
    const AString action = instance->GetHostActions().back();
    // The action is this prefix followed by the packed key, so cutting off the prefix's length
    // leaves just the part that Unpack can read.
    const AString prefix = AString::Format(L"ShowDisplayItemsDlg %d ", SparamMatrixDisplayItem::GetItemIndex());
    ASSERT_TRUE(action.StartsWith(prefix)) << action.UTF8();
    SolutionVariationKey key;
    ASSERT_TRUE(key.Unpack(action.Mid(prefix.GetLength())));
    EXPECT_EQ(key.GetSimSetupKey(), host->GetID());
    EXPECT_EQ(key.GetDesignVariationKey(), AString(L"x='2mm'"));
    EXPECT_EQ(key.GetSolutionKey(), host->GetSolution()->GetID());
    // Without this, the comparison above would also pass if both IDs were invalid.
    EXPECT_NE(key.GetSolutionKey(), SolutionVariationKey::kInvalidID);
    EXPECT_EQ(key.GetVersion(), 5) << "the latest version with data";

    // The port is in place by now, so the remaining refusals come from the selection or the setup
    // and not from the schematic.
    tree().SelectItem(hbItem);
    expectOff("a harmonic-balance setup");
    tree().SelectItem(instance);
    expectOff("the design");
    tree().SelectItem(nullptr);
    expectOff("nothing selected");
    tree().SelectItem(lnaItem);
    // Done last, because it takes away the host setup that the checks above depend on.
    lna->RemoveSimulationSetup();
    expectOff("a setup without its host-side setup");
}

}  // namespace
