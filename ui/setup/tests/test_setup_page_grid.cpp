// The sweeps grid on the analysis pages of the setup wizard, played by UI scripts: sweeps
// added through the sweep editor as a dialog of its own (with the design's variables),
// typed into cells, synced, moved and removed, and the setup's sweeps after Finish.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Property.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "setups/DCSetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/tests/SetupsTestDesktop.h"
#include "ui/setup/AddEditSweepDlg.h"
#include "ui/setup/OrvelSimSetupWizardDlg.h"
#include "ui/setup/SimulationSetupDataMgr.h"

#include <string>

namespace {

// Drives the new-setup and edit wizards modally with scripted users and judges the result by the
// sweeps the setup manager holds once the wizard has closed. Scripts have to be queued before the
// wizard starts, because its call returns after the last dialog closes; the wizard takes the
// first, and the sweep editors it opens take the following ones in turn. The fixture supplies a
// design with the variables W and LIN, and empties the shared sweep store around each test so that
// no sweep carries over.
class SetupPageGridTest : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        SimulationSetupDataMgr::Instance().Clear();
        design = std::make_unique<COrvelSimDesign>(nullptr, &project, L"Amp", true);
        design->SetDesktop(&desktop);
        PropList variables;
        variables.AddValue(AString(L"W"), AString(L"2"));
        // LIN is also the sweep keyword, so the editor has to report it and leave it out of its
        // variable list.
        variables.AddValue(AString(L"LIN"), AString(L"1"));
        design->GetSchematic().SetVariableLists(std::move(variables), PropList(), PropList());
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        ASSERT_NE(instance, nullptr);
    }
    void TearDown() override
    {
        // The design goes first, while the desktop it was given and the project it points to still
        // exist.
        design.reset();
        SimulationSetupDataMgr::Instance().Clear();
        SetupsDesktopTest::TearDown();
    }
    COrvelSimSetupMgr& Setups() { return *design->GetSetupMgr(); }
    // The scripts (the wizard's first, then those of the dialogs it opens), run as a new
    // DC setup; answers the setup's sweeps "name=text[/sync]" joined by "; ".
    std::string RunNew(std::vector<const wchar_t*> scripts)
    {
        for (const wchar_t* s : scripts) EXPECT_TRUE(driver.AddScript(AString(s))) << AString(s).UTF8();
        Setups().RunNewSetupWizard(instance);
        return Sweeps(L"DC");
    }
    std::string Sweeps(const wchar_t* name)
    {
        auto* setup = dynamic_cast<COrvelSimSetup*>(Setups().FindBlock(name));
        // "(none)" tells a missing setup, or a block of another class, from a setup without
        // sweeps, which gives an empty string.
        if (!setup) return "(none)";
        std::vector<SweepDefinition*> sweeps;
        setup->GetSweepDefinitions(sweeps);
        std::string out;
        for (const SweepDefinition* d : sweeps) {
            if (!out.empty()) out += "; ";
            out.append(d->GetVariableName().UTF8()).append(1, '=').append(d->GetSweepText().UTF8());
            // Zero means the sweep belongs to no group; group 1 gives for example W=LINC 0 1 11/1.
            if (d->GetSyncNumber()) out.append(1, '/').append(std::to_string(d->GetSyncNumber()));
        }
        return out;
    }
    // Finds the first record of a template, so with two editor runs it is the earlier one; null if
    // that dialog was not shown.
    const UiDialogRecord* Record(UINT templateId)
    {
        for (const UiDialogRecord& r : driver.Records())
            if (r.templateId == templateId) return &r;
        return nullptr;
    }

    CProject project{L"P"};
    std::unique_ptr<COrvelSimDesign> design;
    COrvelSimDesignInstance* instance = nullptr;
    // Members are built in this order and destroyed in reverse: the state has to exist before its
    // address is taken below, and the driver before the scope that installs it.
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
    CScriptedUiDriver driver;
    CScopedUiDriver scope{&driver};
};

const wchar_t* const kToPage = L"select 3007=DC Analysis; click 12324; ";

TEST_F(SetupPageGridTest, SweepEditorOffersTheDesignsVariablesAndAddsRows)
{
    const std::string sweeps = RunNew({
        L"select 3007=DC Analysis; click 12324; click 1123; click 1123; click 12325",
        L"dialog 225: select 1144=W; click 1149; text 1154=1; text 1155=2; text 1163=11; click 1159; click 1",
        L"dialog 225: select 1144=Temp; click 1147; text 1154=25; click 1159; click 1",
    });
    // Start 1, stop 2 and count 11 become LINC 1 2 11, while the single value 25 takes the unit of
    // Temp.
    EXPECT_EQ(sweeps, "W=LINC 1 2 11; Temp=25cel");
    const UiDialogRecord* editor = Record(225);
    ASSERT_NE(editor, nullptr);
    // The setup's intrinsic variable first, then the design's; a reserved name is left out.
    EXPECT_EQ(editor->lists.at(1144), (std::vector<AString>{L"Temp", L"W"}));
    EXPECT_EQ(Messages().CountById(kHostMsgReservedSweepVariable, 0), 2u);  // once per editor run
    EXPECT_TRUE(editor->errors.empty());
    EXPECT_EQ(driver.Records().back().result, COrvelSimSetupWizardDlg::ID_WIZFINISH);
}

TEST_F(SetupPageGridTest, CellsSyncMovesAndRemovalsThroughTheScript)
{
    struct Case {
        const char* what;
        const wchar_t* page;  // the steps on the DC page before Finish
        const char* sweeps;
        int problems;  // actions the page refused
    };
    // The editor fills W and Temp with 11 points each, which is what lets the two rows form group
    // 1. In the first case the typed text replaces W's and loses its dB units; in the last, the
    // editor reopened on row 0 appends 5 to LINC 0 1 11.
    const Case cases[] = {
        {"a typed cell is normalised", L"click 1123; text 1336=0,1=LIN -10dB 10dB 1dB", "W=LIN -10 10 1", 0},
        {"two rows of one count synced", L"click 1123; click 1123; select 1336=0,1; click 1125",
         "W=LINC 0 1 11/1; Temp=LINC 0cel 1cel 11/1", 0},
        {"a synced cell refuses typing", L"click 1123; click 1123; select 1336=0,1; click 1125; text 1336=0,1=5",
         "W=LINC 0 1 11/1; Temp=LINC 0cel 1cel 11/1", 1},
        {"the spin control moves the selected row", L"click 1123; click 1123; select 1336=1; select 1392=up",
         "Temp=LINC 0cel 1cel 11; W=LINC 0 1 11", 0},
        {"remove the selected row", L"click 1123; click 1123; select 1336=0; click 1124", "Temp=LINC 0cel 1cel 11", 0},
        {"edit through a double click", L"click 1123; select 1336=double 0", "W=LINC 0 1 11 5", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A driver per case drops scripts left unplayed: the first case opens one editor and would
        // otherwise hand its second script to the next case.
        CScriptedUiDriver user;
        CScopedUiDriver inner(&user);
        ASSERT_TRUE(user.AddScript(AString(kToPage) + c.page + L"; click 12325"));
        // Every editor run adds a linear count 0 to 1 for a variable; the double click's run
        // adds the single value 5 to the row it edits.
        const bool dbl = AString(c.page).find(L"double") != AString::npos;
        ASSERT_TRUE(user.AddScript(L"dialog 225: select 1144=W; text 1154=0; text 1155=1; text 1163=11; click 1159; click 1"));
        ASSERT_TRUE(user.AddScript(dbl ? L"dialog 225: click 1147; text 1154=5; click 1159; click 1"
                                       : L"dialog 225: select 1144=Temp; text 1154=0; text 1155=1; text 1163=11; "
                                         L"click 1159; click 1"));
        Setups().RunNewSetupWizard(instance);
        EXPECT_EQ(Sweeps(L"DC"), c.sweeps);
        size_t problems = 0;
        for (const UiDialogRecord& r : user.Records()) problems += r.errors.size();
        EXPECT_EQ(problems, static_cast<size_t>(c.problems));
        // Undo takes the setup back so that the next case finds the name DC free and reads its own
        // sweeps, not these.
        if (Setups().FindBlock(L"DC")) {
            ASSERT_TRUE(design->Undo());
        }
    }
}

TEST_F(SetupPageGridTest, EditKeepsTheSweepsAndButtonsFollowTheSelection)
{
    ASSERT_TRUE(driver.AddScript(AString(kToPage) + L"click 12325"));
    Setups().RunNewSetupWizard(instance);
    auto* dc = dynamic_cast<COrvelSimSetup*>(Setups().FindBlock(L"DC"));
    ASSERT_NE(dc, nullptr);
    dc->AddSweepDefinition(new SweepDefinition(L"W", L"LIN 1 2 0.5"));
    dc->AddSweepDefinition(new SweepDefinition(L"Temp", L"25 50"));

    // Nothing selected: Edit, Remove and Sync are off; one row selected: Edit and Remove.
    CFunctionUiDriver reader([&](CDialog& dlg) {
        ASSERT_NE(dlg.FindEmbeddedDialog(1336), nullptr);
        // The buttons are children of the page embedded in the wizard, so their state is asked
        // there, while selections go through the wizard.
        CDialog* page = dlg.FindEmbeddedDialog(1336);
        EXPECT_FALSE(page->GetDlgItem(1186)->IsWindowEnabled());
        EXPECT_FALSE(page->GetDlgItem(1124)->IsWindowEnabled());
        EXPECT_FALSE(page->GetDlgItem(1125)->IsWindowEnabled());
        EXPECT_TRUE(dlg.SelectItem(1336, L"1"));
        EXPECT_TRUE(page->GetDlgItem(1186)->IsWindowEnabled());
        EXPECT_TRUE(page->GetDlgItem(1124)->IsWindowEnabled());
        // Sync is offered for two rows although LIN 1 2 0.5 has 3 points and 25 50 has 2; the
        // counts are compared when it is clicked.
        EXPECT_TRUE(dlg.SelectItem(1336, L"0,1"));
        EXPECT_FALSE(page->GetDlgItem(1186)->IsWindowEnabled());
        EXPECT_TRUE(page->GetDlgItem(1125)->IsWindowEnabled());
        EXPECT_EQ(page->GetDlgItemText(1125), L"Sync");
        dlg.ClickButton(COrvelSimSetupWizardDlg::ID_WIZFINISH);
    });
    {
        CScopedUiDriver inner(&reader);
        EXPECT_TRUE(Setups().EditSetupWithWizard(instance, dc));
    }
    // Texts set directly on the setup come back as they were: 25 50 gains no cel, unlike a value
    // entered through the editor.
    EXPECT_EQ(Sweeps(L"DC"), "W=LIN 1 2 0.5; Temp=25 50");
}

}  // namespace
