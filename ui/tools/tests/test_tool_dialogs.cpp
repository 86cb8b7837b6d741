// The dialogs of the post-processing tools a design instance opens: the DC bias display
// options (generic and product), the Smith tool and the Monte Carlo report sheet.
#include <gtest/gtest.h>

#include "engine/OrvelSimSolutionMgr.h"
#include "extract/OrvelSimDataExtractor.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Folder.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "platform/host/ui/BrevixGrid.h"
#include "platform/host/ui/ChooserDialogs.h"
#include "platform/host/values/Sweep.h"
#include "setups/DCSetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "ui/tools/DCDisplayOption.h"
#include "ui/tools/DCDisplayOptionDlg.h"
#include "ui/tools/MonteCarloReportDlg.h"
#include "ui/tools/SmithTool.h"

namespace {

// Gives each test its own desktop, project, design and instance, so options changed by one test
// never reach the next. A dialog's modal loop runs inside DoModal while an installed driver plays
// the user, and the checks then look at what the dialog showed and at the options the instance
// holds.
class ToolDialogsTest : public ::testing::Test {
protected:
    // The desktop is set before the instance is created, so creation already finds it. The cast
    // gives null for an instance of another class, and the tests use the pointer without checking
    // it.
    ToolDialogsTest() : project(L"P"), design(nullptr, &project, L"Amp", false)
    {
        design.SetDesktop(&desktop);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design.CreateDesignInstance(nullptr, nullptr, 0, 0));
    }
    // Runs one dialog under the module's resources with a scripted user.
    UiDialogRecord Run(CDialog& dialog, const wchar_t* script, INT_PTR* result = nullptr)
    {
        // Makes the module's state current until the end of the scope, so that MFC looks up the
        // dialog template in the module's resources.
        AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
        CScriptedUiDriver driver;
        EXPECT_TRUE(driver.AddScript(AString(script)));
        // Declared after the driver, so it is destroyed first and the driver outlives its
        // installation.
        CScopedUiDriver scoped(&driver);
        const INT_PTR r = dialog.DoModal();
        if (result) *result = r;
        // The script must meet exactly one dialog; a test that opens a chooser or other nested
        // dialog uses RunAll instead.
        EXPECT_EQ(driver.Records().size(), 1u);
        // EXPECT_EQ does not stop the function, so an empty record stands in when no dialog ran,
        // rather than reading past the end.
        return driver.Records().empty() ? UiDialogRecord() : driver.Records()[0];
    }

    // Runs one dialog with scripts for it and the dialogs it opens; answers the records.
    std::vector<UiDialogRecord> RunAll(CDialog& dialog, std::vector<const wchar_t*> scripts)
    {
        AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
        CScriptedUiDriver driver;
        // A script that is not accepted is named in the failure, since several are added in one
        // go.
        for (const wchar_t* s : scripts) EXPECT_TRUE(driver.AddScript(AString(s))) << AString(s).UTF8();
        CScopedUiDriver scoped(&driver);
        dialog.DoModal();
        return driver.Records();
    }
    // A DC setup of the design with sweeps ("name=text" each).
    void AddDCSetup(const wchar_t* name, std::vector<std::pair<const wchar_t*, const wchar_t*>> sweeps)
    {
        auto* setup = new CDCSetup(&design, true);
        setup->SetName(name);
        for (const auto& [variable, text] : sweeps) setup->AddSweepDefinition(new SweepDefinition(variable, text));
        // ASSERT leaves only this helper, which must therefore return void; the calling test goes
        // on even if the setup was not added.
        ASSERT_TRUE(design.GetSetupMgr()->AddDataBlock(instance, setup));
    }
    // Refers to the instance's own object, so what a test writes here is what the next dialog
    // opens with. The reference cast throws std::bad_cast if the instance holds only the generic
    // options.
    COrvelDCDisplayOption& Options() { return dynamic_cast<COrvelDCDisplayOption&>(*instance->GetDCDisplayOptions()); }
    static CBrevixGrid& Grid(CDialog& dialog)
    {
        // Usable only while the dialog's controls exist, hence from inside a driver's callback,
        // and only on a dialog that has this grid: the result is dereferenced unchecked.
        return *dynamic_cast<CBrevixGrid*>(dialog.GetDlgItem(COrvelDCDisplayOptionDlg::IDC_SWEEP_GRID));
    }

    // The order matters: the design is built with the project's address and given the desktop's,
    // so both are declared before it and are destroyed after it.
    CDesktop desktop;
    CProject project;
    COrvelSimDesign design;
    // Obtained from the design in the constructor; the fixture never deletes it.
    COrvelSimDesignInstance* instance = nullptr;
};

// A precision of 0 typed for the current is stored as 2, the lowest kept, while the voltage's 5 is
// shown and stays. An edit confirmed with OK also leaves the use-default flag off.
TEST_F(ToolDialogsTest, GenericDCOptionsShowTheRecordAndStorePrecisionsOfAtLeastTwo)
{
    CDCDisplayOption& options = *instance->GetDCDisplayOptions();
    options.m_voltagePrecision = 5;
    options.m_fontFace = L"Courier";
    {
        CDCDisplayOptionDlg dialog(instance, CDCDisplayOptionDlg::IDD, nullptr);
        INT_PTR result = 0;
        const UiDialogRecord r = Run(dialog, L"dialog 340: text 1547=0; click 1550; click 1", &result);
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(r.texts.at(1546), L"5");
        EXPECT_EQ(r.texts.at(1542), L"Courier");
    }
    EXPECT_EQ(options.m_currentPrecision, 2);
    EXPECT_FALSE(options.m_showVoltages);
    EXPECT_FALSE(options.m_useDefault);
    {
        CDCDisplayOptionDlg dialog(instance, CDCDisplayOptionDlg::IDD, nullptr);
        // The refused text must not reach the options: the 5 stored earlier is still there
        // afterwards.
        const UiDialogRecord r = Run(dialog, L"dialog 340: text 1546=x; click 1");
        EXPECT_FALSE(r.messageBoxes.empty()) << "a precision that is not an integer is refused";
    }
    EXPECT_EQ(options.m_voltagePrecision, 5);
}

TEST_F(ToolDialogsTest, SetToDefaultThenCancelChangesTheDesktopDefaultsOnly)
{
    auto& options = dynamic_cast<COrvelDCDisplayOption&>(*instance->GetDCDisplayOptions());
    // A copy, not a reference, so it still holds the old values if the dialog writes to the live
    // options.
    const COrvelDCDisplayOption before(options);
    COrvelDCDisplayOptionDlg dialog(instance, COrvelDCDisplayOptionDlg::IDD, nullptr);
    // Control 1559 stores the edited values as defaults before button 2, IDCANCEL, discards them
    // for this instance. So 9 has to turn up in the desktop's defaults and nowhere else.
    Run(dialog, L"dialog 333: text 1546=9; click 1173; click 1559; click 2");
    EXPECT_EQ(options.m_voltagePrecision, before.m_voltagePrecision);
    EXPECT_TRUE(options == before);
    // Options built from the desktop take its current defaults, which is how the test reads them
    // back.
    COrvelDCDisplayOption fresh(&desktop);
    EXPECT_EQ(fresh.m_voltagePrecision, 9);
    EXPECT_NE(fresh.m_showProbesOnly, before.m_showProbesOnly);
}

TEST_F(ToolDialogsTest, ProductDCOptionsWithoutDCSetupsDisableTheSetupChoice)
{
    // Each variable starts at a value the checks below reject, so a callback that never ran cannot
    // pass for a correct dialog.
    bool readOnly = false;
    int rows = -1, check = -1;
    bool enabled = true;
    // The control states are read in the callback because the windows are gone once DoModal
    // returns.
    CFunctionUiDriver user([&](CDialog& d) {
        readOnly = Grid(d).IsReadOnly();
        rows = Grid(d).GetRowCount();
        check = d.IsDlgButtonChecked(COrvelDCDisplayOptionDlg::IDC_USE_EXISTING_SETUP);
        enabled = d.GetDlgItem(COrvelDCDisplayOptionDlg::IDC_USE_EXISTING_SETUP)->IsWindowEnabled();
        // Changes an unrelated option before OK, so the dialog has an edit to store while the
        // setup fields must still come out empty.
        d.ClickButton(COrvelDCDisplayOptionDlg::IDC_SHOW_TOP_LEVEL);
        d.ClickButton(IDOK);
    });
    {
        AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
        CScopedUiDriver scoped(&user);
        COrvelDCDisplayOptionDlg dialog(instance, COrvelDCDisplayOptionDlg::IDD, nullptr);
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    EXPECT_EQ(check, BST_UNCHECKED);
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(rows, 0);
    auto& options = dynamic_cast<COrvelDCDisplayOption&>(*instance->GetDCDisplayOptions());
    EXPECT_FALSE(options.m_useExistingDCSetup);
    EXPECT_TRUE(options.m_dcSetupName.IsEmpty());
    EXPECT_TRUE(options.m_sweepValues.empty());
}

// The sweep grid of the chosen DC setup: one row per definition that gives a sweep, the
// stored value shown as stored (offered or not), read-only while no setup is used; another
// setup empties the values, and reopening restores those of the names it sweeps too.
TEST_F(ToolDialogsTest, ProductDCOptionsSweepValuesOfTheChosenSetup)
{
    // "LIN 1" gives no sweep, so x gets no row and OP shows two rows, Temp and F, out of its three
    // definitions.
    AddDCSetup(L"OP", {{L"Temp", L"25cel 50cel 75cel"}, {L"x", L"LIN 1"}, {L"F", L"1GHz 2GHz"}});
    AddDCSetup(L"OP2", {{L"Temp", L"0cel 100cel"}});
    COrvelDCDisplayOption& options = Options();
    options.m_useExistingDCSetup = true;
    options.m_dcSetupName = L"OP";
    // 42cel is not among OP's 25, 50 and 75, yet the row must show it; 2GHz is one of the offered
    // values.
    options.m_sweepValues = {{L"Temp", L"42cel"}, {L"F", L"2GHz"}};

    std::vector<std::pair<AString, AString>> opened, switched;
    std::vector<AString> tempChoices;
    bool readOnlyUnticked = false, typedUnticked = true;
    CFunctionUiDriver user([&](CDialog& d) {
        auto& dlg = dynamic_cast<COrvelDCDisplayOptionDlg&>(d);
        opened = dlg.GetSweepRows();
        // Column 0 holds the names and column 1 the values; Temp offers three choices, one for
        // each value of its sweep.
        tempChoices = Grid(d).GetCellChoices(0, 1);
        EXPECT_FALSE(Grid(d).IsReadOnly());
        EXPECT_FALSE(Grid(d).TypeIntoCell(0, 0, L"y"));  // the names are never edited
        d.ClickButton(COrvelDCDisplayOptionDlg::IDC_USE_EXISTING_SETUP);
        readOnlyUnticked = Grid(d).IsReadOnly();
        // 25cel is one of the offered values, so only the read-only state can be the reason for
        // refusing it.
        typedUnticked = Grid(d).TypeIntoCell(0, 1, L"25cel");
        d.ClickButton(COrvelDCDisplayOptionDlg::IDC_USE_EXISTING_SETUP);
        // Both setups sweep Temp, but the value stored for OP is not carried over: the row comes
        // up empty.
        EXPECT_TRUE(d.SelectItem(COrvelDCDisplayOptionDlg::IDC_SETUP_LIST, L"OP2"));
        switched = dlg.GetSweepRows();
        // Guards the index 1 below. In a lambda ASSERT returns from the callback alone, so on
        // failure OK is not clicked here.
        ASSERT_EQ(Grid(d).GetCellChoices(0, 1).size(), 2u);
        // Picks the grid's own text for the second value, so the test does not depend on how the
        // grid spells it.
        EXPECT_TRUE(Grid(d).TypeIntoCell(0, 1, Grid(d).GetCellChoices(0, 1)[1]));
        EXPECT_FALSE(Grid(d).TypeIntoCell(0, 1, L"42cel"));  // only the sweep's values
        d.ClickButton(IDOK);
    });
    {
        AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
        CScopedUiDriver scoped(&user);
        COrvelDCDisplayOptionDlg dialog(instance, COrvelDCDisplayOptionDlg::IDD, nullptr);
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    using Rows = std::vector<std::pair<AString, AString>>;
    EXPECT_EQ(opened, (Rows{{L"Temp", L"42cel"}, {L"F", L"2GHz"}}));
    EXPECT_EQ(tempChoices.size(), 3u);
    EXPECT_TRUE(readOnlyUnticked);
    EXPECT_FALSE(typedUnticked);
    EXPECT_EQ(switched, (Rows{{L"Temp", L""}}));
    EXPECT_EQ(options.m_dcSetupName, L"OP2");
    // Only Temp remains: the F value belonged to OP and is dropped on OK. The size check also
    // comes before at(), which throws for a missing key.
    ASSERT_EQ(options.m_sweepValues.size(), 1u);
    const AString chosen = options.m_sweepValues.at(L"Temp");
    EXPECT_FALSE(chosen.empty());
    EXPECT_FALSE(options.m_useDefault);

    // Reopened on OP2: its value comes back; OK keeps it.
    options.m_sweepValues[L"F"] = L"1GHz";
    // The F value just added has no sweep in OP2, so it must neither appear as a row nor survive
    // OK.
    CFunctionUiDriver again([&](CDialog& d) {
        opened = dynamic_cast<COrvelDCDisplayOptionDlg&>(d).GetSweepRows();
        d.ClickButton(IDOK);
    });
    {
        AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
        CScopedUiDriver scoped(&again);
        COrvelDCDisplayOptionDlg dialog(instance, COrvelDCDisplayOptionDlg::IDD, nullptr);
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    EXPECT_EQ(opened, (Rows{{L"Temp", chosen}}));
    // The leftover F entry is gone, since OK stores just the values of the rows shown.
    EXPECT_EQ(options.m_sweepValues, (std::map<AString, AString>{{L"Temp", chosen}}));
}

// The stored DC setup is found by its own name, whatever setup of a longer name comes
// first; a stored name that only begins a setup's name still finds the first it begins.
TEST_F(ToolDialogsTest, ProductDCOptionsFindTheStoredSetupByItsName)
{
    // Added before OP on purpose: a search by beginning alone would stop at OP2 when asked for OP.
    AddDCSetup(L"OP2", {{L"F", L"1GHz 2GHz"}});
    AddDCSetup(L"OP", {{L"Temp", L"25cel 50cel"}});
    struct Case {
        const wchar_t* stored;
        const wchar_t* selected;
        std::vector<std::pair<AString, AString>> rows;
    };
    // "op" finds OP, so case is ignored. "O" equals neither name but begins both, and OP2 wins as
    // the first added.
    const Case cases[] = {
        {L"OP", L"OP", {{L"Temp", L"50cel"}}},
        {L"op", L"OP", {{L"Temp", L"50cel"}}},
        {L"OP2", L"OP2", {{L"F", L"2GHz"}}},
        {L"O", L"OP2", {{L"F", L"2GHz"}}},
    };
    for (const Case& c : cases) {
        // Set anew for each case, because OK in the previous one replaced the name and removed the
        // value of the other setup.
        COrvelDCDisplayOption& options = Options();
        options.m_useExistingDCSetup = true;
        options.m_dcSetupName = c.stored;
        // Values for both setups are stored, so the row that appears tells which setup was found:
        // Temp for OP, F for OP2.
        options.m_sweepValues = {{L"Temp", L"50cel"}, {L"F", L"2GHz"}};
        std::vector<std::pair<AString, AString>> opened;
        AString shown;
        CFunctionUiDriver user([&](CDialog& d) {
            opened = dynamic_cast<COrvelDCDisplayOptionDlg&>(d).GetSweepRows();
            shown = d.GetDlgItemText(COrvelDCDisplayOptionDlg::IDC_SETUP_LIST);
            d.ClickButton(IDOK);
        });
        {
            AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
            CScopedUiDriver scoped(&user);
            COrvelDCDisplayOptionDlg dialog(instance, COrvelDCDisplayOptionDlg::IDD, nullptr);
            EXPECT_EQ(dialog.DoModal(), IDOK);
        }
        SCOPED_TRACE(AString(c.stored).UTF8());
        EXPECT_EQ(shown, AString(c.selected));
        EXPECT_EQ(opened, c.rows);
        // OK without a change keeps the setup shown and its own values.
        EXPECT_EQ(options.m_dcSetupName, AString(c.selected));
        // The value of the setup not chosen must be gone, so the map is compared whole, not by
        // key.
        EXPECT_EQ(options.m_sweepValues, (std::map<AString, AString>(c.rows.begin(), c.rows.end())));
    }
}

// "&Select" and the swatches: the choosers open on the dialog's font and colours; OK takes
// what they chose and clears the use-default flag, Cancel changes nothing.
TEST_F(ToolDialogsTest, FontAndColourChoosers)
{
    struct Case {
        const char* what;
        // The first script drives the options dialog and the rest its choosers in the order they
        // open. Where a chooser refuses a value, its first OK leaves it open and the following
        // click 2 cancels it.
        std::vector<const wchar_t*> scripts;
        const wchar_t* face;
        const wchar_t* style;
        int size;
        // A COLORREF keeps red in the lowest byte, then green, then blue. The default 128 is thus
        // red 128 alone, and 16711807 is 255 * 65536 + 127, or red 127, green 0, blue 255; hence
        // the red parts "128" and "127" expected below.
        unsigned voltageColor;
        unsigned currentColor;
        // The scripts click 1560 first, which leaves the flag set if nothing else happens; false
        // therefore shows that a chooser's OK cleared it.
        bool useDefault;
        const wchar_t* openedRed = nullptr;  // the colour chooser's red part when it opened
    } cases[] = {
        {"a font chosen",
         {L"dialog 333: click 1560; click 1545; click 1",
          L"dialog 30130: select 1136=Courier New; select 1137=Bold Italic; text 1138=12; click 1"},
         L"Courier New", L"Bold Italic", 12, 128, 16711807, false},
        {"the font chooser cancelled",
         {L"dialog 333: click 1560; click 1545; click 1", L"dialog 30130: select 1136=Tahoma; text 1138=20; click 2"},
         L"Arial", L"Regular", 8, 128, 16711807, true},
        {"a size the chooser refuses",
         {L"dialog 333: click 1560; click 1545; click 1", L"dialog 30130: text 1138=0; click 1; click 2"},
         L"Arial", L"Regular", 8, 128, 16711807, true},
        {"both colours chosen",
         {L"dialog 333: click 1560; click 1549; click 1548; click 1", L"dialog 30140: text 706=1; text 707=2; text 708=3; click 1",
          L"dialog 30140: text 706=255; text 707=255; text 708=0; click 1"},
         L"Arial", L"Regular", 8, RGB(1, 2, 3), RGB(255, 255, 0), false, L"128"},
        {"the colour chooser cancelled",
         {L"dialog 333: click 1560; click 1549; click 1", L"dialog 30140: text 706=1; click 2"},
         L"Arial", L"Regular", 8, 128, 16711807, true, L"128"},
        {"a colour part the chooser refuses",
         {L"dialog 333: click 1560; click 1548; click 1", L"dialog 30140: text 706=256; click 1; click 2"},
         L"Arial", L"Regular", 8, 128, 16711807, true, L"127"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COrvelDCDisplayOptionDlg dialog(instance, COrvelDCDisplayOptionDlg::IDD, nullptr);
        const std::vector<UiDialogRecord> records = RunAll(dialog, c.scripts);
        // A chooser's record comes before that of the dialog it ran over.
        ASSERT_EQ(records.size(), c.scripts.size());
        EXPECT_EQ(records.back().templateId, UINT(COrvelDCDisplayOptionDlg::IDD));
        EXPECT_EQ(records.back().result, IDOK);
        const COrvelDCDisplayOption& options = Options();
        EXPECT_EQ(options.m_fontFace, c.face);
        EXPECT_EQ(options.m_fontStyle, c.style);
        EXPECT_EQ(options.m_fontSize, c.size);
        EXPECT_EQ(options.m_voltageColor, c.voltageColor);
        EXPECT_EQ(options.m_currentColor, c.currentColor);
        EXPECT_EQ(options.m_useDefault, c.useDefault);
        // The choosers opened on the defaults.
        const UiDialogRecord& chooser = records[0];
        // The record holds the texts from the opening, not those the script entered: Arial is
        // expected even where Courier New is then selected. With two colour choosers only the
        // first, for the voltage, is looked at.
        if (chooser.templateId == CFontDialog::IDD) {
            EXPECT_EQ(chooser.texts.at(CFontDialog::IDC_FACE), L"Arial");
            EXPECT_EQ(chooser.texts.at(CFontDialog::IDC_STYLE), L"Regular");
            EXPECT_EQ(chooser.texts.at(CFontDialog::IDC_SIZE), L"8");
        } else {
            EXPECT_EQ(chooser.texts.at(CColorDialog::IDC_RED), c.openedRed);
        }
        // Back to the desktop's defaults, so the next case again starts from Arial, 8 and the two
        // default colours.
        Options() = COrvelDCDisplayOption(&desktop);
    }
}

// Each swatch is painted with its colour, again after a choice.
TEST_F(ToolDialogsTest, SwatchesArePaintedWithTheirColours)
{
    COrvelDCDisplayOption& options = Options();
    options.m_voltageColor = RGB(10, 20, 30);
    options.m_currentColor = RGB(40, 50, 60);
    COLORREF voltage = 0, current = 0, chosen = 0;
    // One callback serves both dialogs: clicking the swatch opens the colour chooser, which calls
    // it again before the click returns. The template id tells the two calls apart.
    CFunctionUiDriver user([&](CDialog& d) {
        if (d.GetTemplateId() == CColorDialog::IDD) {
            // Only green is typed. Red 40 and blue 60 must come from the colour the chooser opened
            // with, which gives RGB(40, 200, 60).
            d.TypeText(CColorDialog::IDC_GREEN, L"200");
            d.ClickButton(IDOK);
            return;
        }
        voltage = d.GetDlgItem(CDCDisplayOptionDlg::IDC_VOLTAGE_COLOR)->GetPaintedColors().background;
        current = d.GetDlgItem(CDCDisplayOptionDlg::IDC_CURRENT_COLOR)->GetPaintedColors().background;
        d.ClickButton(CDCDisplayOptionDlg::IDC_CURRENT_COLOR);
        // The click returns once the chooser has closed, so this reads the swatch as repainted
        // with the new colour.
        chosen = d.GetDlgItem(CDCDisplayOptionDlg::IDC_CURRENT_COLOR)->GetPaintedColors().background;
        d.ClickButton(IDCANCEL);
    });
    AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
    CScopedUiDriver scoped(&user);
    COrvelDCDisplayOptionDlg dialog(instance, COrvelDCDisplayOptionDlg::IDD, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(voltage, RGB(10, 20, 30));
    EXPECT_EQ(current, RGB(40, 50, 60));
    EXPECT_EQ(chosen, RGB(40, 200, 60));
    EXPECT_EQ(options.m_currentColor, RGB(40, 50, 60));  // the dialog was cancelled
}

TEST_F(ToolDialogsTest, SmithToolListsItsSolutionsOnOneCircuit)
{
    OrvelSimDataExtractor a(nullptr);
    OrvelSimDataExtractor b(nullptr);
    // The extractors are declared before the tool, which is given their addresses, and so outlive
    // it. The first one listed is current at the start.
    CTarvicSmithTool tool({&a, &b}, nullptr, instance, nullptr);
    EXPECT_EQ(tool.GetCurrentExtractor(), &a);
    EXPECT_FALSE(tool.IsMultiCircuit());
    INT_PTR result = 0;
    const UiDialogRecord r = Run(tool, L"dialog 262: click 1501", &result);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(r.title, L"Smith Tool");
    // One entry for each of the two extractors, though both count as a single circuit.
    EXPECT_EQ(r.lists.at(1502).size(), 2u);
    EXPECT_EQ(r.texts.at(1440), L"ZRef: 50.00+j0.00");

    // Quotes are added around a name with a space in it; a plain name such as LNA comes back
    // unchanged.
    EXPECT_EQ(CSmithTool::QuoteCircuitName(L"Low Noise"), L"\"Low Noise\"");
    EXPECT_EQ(CSmithTool::QuoteCircuitName(L"LNA"), L"LNA");
}

// OK is accepted even with no trials to report on, and the instance's list of reports stays empty.
TEST_F(ToolDialogsTest, MonteCarloSheetWithoutTrialsMakesNoReport)
{
    CMonteCarloReportDlg sheet(instance, design.GetSolutionMgr(), instance->GetResultsFolder(), nullptr);
    AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
    CScriptedUiDriver driver;
    // This script names no dialog number, unlike those of the other tests, and just clicks button
    // 1, which is IDOK.
    EXPECT_TRUE(driver.AddScript(AString(L"click 1")));
    CScopedUiDriver scoped(&driver);
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(instance->GetReports().empty());
}

}  // namespace
