// The modulation block's dialog, made by the design's edit-dialog factory: the pages of
// digital and other types, the stored values on them, type and filter changes, and the
// "name=value" texts, type and filter that OK leaves in the block.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "netlist/ModulationSource.h"
#include "platform/host/design/Project.h"
#include "platform/mfc/ModuleState.h"
#include "resources/FactoryResources.h"
#include "netlist/SourceModelCatalog.h"
#include "ui/elements/ModulationSourceDlg.h"
#include "ui/elements/tests/DescDlgDriver.h"

#include <algorithm>
#include <memory>

namespace {

class ModulationDlgTest : public ::testing::Test {
protected:
    // The initialisers run in member order: the project must exist before the design is built on
    // it, and the design before the block. The block is destroyed before the project for the same
    // reason.
    ModulationDlgTest() : project(L"P"), design(new COrvelSimDesign(nullptr, &project, L"D1", true)), block(design)
    {
        project.AddDesign(design);
        block.SetName(L"M");
    }
    // Plays the steps queued with driver.Add on a dialog fresh from the factory, so a step must be
    // added before the call. The scope is declared after the dialog and so gives the former driver
    // back before the dialog is destroyed.
    int Edit()
    {
        std::unique_ptr<CDialog> dlg(design->CreateEditDialog(&block));
        EXPECT_NE(dynamic_cast<CModulationSourceDlg*>(dlg.get()), nullptr);
        CScopedUiDriver scope(&driver);
        return static_cast<int>(dlg->DoModal());
    }
    // EXPECT is used because ASSERT cannot stand in a function that returns a value; the page kind
    // is printed to tell which page was not found.
    static CBaseDescPropPage& Page(CDialog& d, int kind)
    {
        CBaseDescPropPage* page = static_cast<CBaseDescDlg&>(d).FindPage(kind);
        EXPECT_NE(page, nullptr) << kind;
        return *page;
    }
    // In these grids column 0 holds the parameter names, column 1 the values and column 2 the
    // units.
    static std::vector<AString> Column(CDialog& d, int kind, int column)
    {
        std::vector<AString> cells;
        CBrevixGrid& grid = Page(d, kind).GetGrid();
        for (int row = 0; row < grid.GetRowCount(); ++row) cells.push_back(grid.GetCellText(row, column));
        return cells;
    }

    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
    CProject project;
    COrvelSimDesign* design;
    CModulationSource block;
    DescDlgDriver driver;
};

}  // namespace

TEST_F(ModulationDlgTest, ShowsTheStoredValuesOnTheDigitalPages)
{
    ASSERT_TRUE(block.SetModulationType(9));  // QAM
    ASSERT_TRUE(block.SetFilter(1));          // Gaussian
    // The texts cover a value for the Parameters page, one for the Filter page, one for Channel
    // Meas with a bare prefix as its unit, and two without "=", one of which is the name of a real
    // parameter.
    block.SetValues({L"br=1MHz", L"lpfc=3MHz", L"bw2=1k", L"garbage", L"iasc"});
    driver.Add(CModulationSourceDlg::IDD, [](CDialog& d) {
        auto& dlg = static_cast<CModulationSourceDlg&>(d);
        EXPECT_EQ(d.GetWindowText(), AString(L"Modulation Source"));
        EXPECT_EQ(d.GetDlgItemText(CModulationSourceDlg::IDC_NAME), AString(L"M"));
        auto* types = static_cast<CComboBox*>(d.GetDlgItem(CModulationSourceDlg::IDC_TYPE));
        EXPECT_EQ(types->GetCount(), 23);
        // The position in the list is the type number itself, so type 9 is entry 9.
        EXPECT_EQ(types->GetCurSel(), 9);
        EXPECT_EQ(dlg.GetTabTitles(), (std::vector<AString>{L"Parameters", L"Filter", L"Channel Meas", L"Diagram"}));
        CBrevixGrid& params = Page(d, CBaseDescPropPage::kParametersPage).GetGrid();
        const int br = DescDlgDriver::RowOf(params, L"br");
        EXPECT_EQ(params.GetCellText(br, 1), AString(L"1"));
        EXPECT_EQ(params.GetCellText(br, 2), AString(L"MHz"));
        // Defaults in the unit that reads best; a stored text without "=" gives no value.
        const int iasc = DescDlgDriver::RowOf(params, L"iasc");
        EXPECT_EQ(params.GetCellText(iasc, 1), AString(L"1"));
        // Pages are counted from 0 in the order of the tab titles, so page 1 is Filter and page 2
        // Channel Meas.
        DescDlgDriver::Play(d, L"page 1");
        auto& filter = static_cast<CModSourcePropPage&>(Page(d, CBaseDescPropPage::kFilterPage));
        EXPECT_EQ(filter.GetFilterCombo().GetCount(), 4);  // "IS-95 FIR" only for IS-95
        EXPECT_EQ(filter.GetFilterCombo().GetCurSel(), 1);
        // The rows follow the chosen filter: Gaussian needs lpfc alone, so the two other filter
        // parameters have no row here and must not be in the block after OK.
        EXPECT_EQ(Column(d, CBaseDescPropPage::kFilterPage, 0), (std::vector<AString>{L"lpfc"}));
        EXPECT_EQ(filter.GetGrid().GetCellText(0, 1), AString(L"3"));
        DescDlgDriver::Play(d, L"page 2");
        // "bw1/bw" and "fs1/fs" are not "BW1" and "FS1".
        EXPECT_EQ(Column(d, CBaseDescPropPage::kChannelMeasPage, 0),
                  (std::vector<AString>{L"bw2", L"bw3", L"fs2", L"fs3"}));
        EXPECT_EQ(Column(d, CBaseDescPropPage::kChannelMeasPage, 1)[0], AString(L"1"));
        // The stored "1k" names no unit. It is split into the value 1 and the prefix, which is
        // shown with the parameter's own unit as kHz.
        EXPECT_EQ(Column(d, CBaseDescPropPage::kChannelMeasPage, 2)[0], AString(L"kHz"));
        // Control 1385 is the name field, and click 1 presses the button with the number of IDOK.
        DescDlgDriver::Play(d, L"text 1385=Q1; click 1");
    });
    ASSERT_EQ(Edit(), IDOK);
    EXPECT_EQ(block.GetName(), AString(L"Q1"));
    EXPECT_EQ(block.GetFilter(), 1);
    EXPECT_TRUE(block.GetEditedFlag());
    const std::vector<AString>& values = block.GetValues();
    EXPECT_NE(std::find(values.begin(), values.end(), AString(L"br=1MHz")), values.end());
    EXPECT_NE(std::find(values.begin(), values.end(), AString(L"lpfc=3MHz")), values.end());
    // Rows left as they opened keep the block's own texts, and what no row shows stays.
    EXPECT_NE(std::find(values.begin(), values.end(), AString(L"bw2=1k")), values.end());
    EXPECT_NE(std::find(values.begin(), values.end(), AString(L"garbage")), values.end());
    for (const AString& v : values)
        EXPECT_FALSE(v.StartsWith(L"lpfn=") || v.StartsWith(L"lpfr=")) << v.UTF8();  // not used by Gaussian
}

TEST_F(ModulationDlgTest, TypeChangesKeepOrRebuildThePages)
{
    ASSERT_TRUE(block.SetModulationType(3));  // GSM
    block.SetValues({L"br=2MHz"});
    driver.Add(CModulationSourceDlg::IDD, [](CDialog& d) {
        auto& dlg = static_cast<CModulationSourceDlg&>(d);
        // Kept to compare addresses: after a change from one digital type to another the page must
        // be the same object, not a new one with equal contents.
        CBaseDescPropPage* params = dlg.GetPage(0);
        DescDlgDriver::Play(d, L"select 1302=GMSK");
        EXPECT_EQ(dlg.GetPage(0), params);  // the same pages, the value carried over
        // The page object stays but its model is exchanged, so the keyword must follow the new
        // type.
        EXPECT_EQ(params->GetModel()->GetKeyword(), AString(L"GMSK"));
        const int br = DescDlgDriver::RowOf(params->GetGrid(), L"br");
        EXPECT_EQ(params->GetGrid().GetCellText(br, 1), AString(L"2"));
        EXPECT_EQ(d.GetDlgItemText(CModulationSourceDlg::IDC_NAME), AString(L"M"));  // the name never follows
        DescDlgDriver::Play(d, L"select 1302=AM - Sinusoidal");
        EXPECT_EQ(dlg.GetTabTitles(), (std::vector<AString>{L"Parameters", L"Diagram"}));
        EXPECT_EQ(Column(d, CBaseDescPropPage::kParametersPage, 0),
                  (std::vector<AString>{L"amp", L"fmod", L"ref", L"type"}));
        // The grid is fetched anew because a change from a digital to an analog type rebuilds the
        // pages; `params` is not used from here on.
        CBrevixGrid& grid = dlg.GetPage(0)->GetGrid();
        // Row 3 is "type", the last of the four names above. Its value cell offers a fixed set of
        // choices and opens on DSB, which is not the first of them.
        EXPECT_EQ(grid.GetCellChoices(3, 1), (std::vector<AString>{L"AM", L"DSB", L"LSSB", L"USSB"}));
        EXPECT_EQ(grid.GetCellText(3, 1), AString(L"DSB"));
        DescDlgDriver::Play(d, L"text 1388=3,1=LSSB; select 1302=Pulse");
        // The list shows titles while the dialog and the page's model work with keywords: the
        // title "Pulse" belongs to the keyword SQUARE.
        EXPECT_EQ(dlg.GetTypeKeyword(), AString(L"SQUARE"));
        EXPECT_EQ(dlg.GetPage(0)->GetModel()->GetKeyword(), AString(L"SQUARE"));
        // LSSB is typed again after the return to AM, so the stored value does not depend on what
        // was typed before the change to Pulse.
        DescDlgDriver::Play(d, L"select 1302=AM - Sinusoidal; text 1388=3,1=LSSB; click 1");
    });
    ASSERT_EQ(Edit(), IDOK);
    EXPECT_EQ(block.GetModulationType(), 11);
    // Every parameter the page lists is written, defaults too.
    EXPECT_EQ(block.GetValues(), (std::vector<AString>{L"amp=1V", L"fmod=1MHz", L"ref=1V", L"type=LSSB"}));
}

TEST_F(ModulationDlgTest, TheIS95FilterIsOfferedOnlyForIS95)
{
    ASSERT_TRUE(block.SetModulationType(0));  // IS-95
    driver.Add(CModulationSourceDlg::IDD, [](CDialog& d) {
        DescDlgDriver::Play(d, L"page 1; select 1301=IS-95 FIR");
        auto& filter = static_cast<CModSourcePropPage&>(Page(d, CBaseDescPropPage::kFilterPage));
        // The four filters of the other digital types and the IS-95 one.
        EXPECT_EQ(filter.GetFilterCombo().GetCount(), 5);
        EXPECT_EQ(filter.GetGrid().GetRowCount(), 0);  // no row of the others' filters
        DescDlgDriver::Play(d, L"select 1301=Raised Cosine");
        // The rows change with the filter: none for IS-95 FIR, then lpfc and lpfr for Raised
        // Cosine.
        EXPECT_EQ(Column(d, CBaseDescPropPage::kFilterPage, 0), (std::vector<AString>{L"lpfc", L"lpfr"}));
        // IS-95 FIR is selected again first, so that the change to GSM takes away the very filter
        // that is in use. The selection then falls back to filter 0, whose rows are lpfc and lpfn.
        // The reference `filter` stays usable because a change between digital types keeps the
        // pages.
        DescDlgDriver::Play(d, L"select 1301=IS-95 FIR; select 1302=GSM");
        EXPECT_EQ(filter.GetFilterCombo().GetCount(), 4);
        EXPECT_EQ(filter.GetFilterIndex(), 0);
        EXPECT_EQ(Column(d, CBaseDescPropPage::kFilterPage, 0), (std::vector<AString>{L"lpfc", L"lpfn"}));
        DescDlgDriver::Play(d, L"click 1");
    });
    ASSERT_EQ(Edit(), IDOK);
    EXPECT_EQ(block.GetModulationType(), 3);
    EXPECT_EQ(block.GetFilter(), 0);
}

TEST_F(ModulationDlgTest, RowsAreCheckedAndFilesStoredQuoted)
{
    ASSERT_TRUE(block.SetModulationType(3));  // GSM: "len" is an integer of [1,INF)
    block.SetValues({L"len=2.7"});
    driver.Add(CModulationSourceDlg::IDD, [](CDialog& d) {
        CBrevixGrid& grid = Page(d, CBaseDescPropPage::kParametersPage).GetGrid();
        const int len = DescDlgDriver::RowOf(grid, L"len");
        const int bt = DescDlgDriver::RowOf(grid, L"bt");
        // The stored 2.7 is cut to 2, not rounded to 3.
        EXPECT_EQ(grid.GetCellText(len, 1), AString(L"2"));
        // A refused OK turns the row messages on: a real typed into an integer row is
        // refused at once (and shown truncated).
        DescDlgDriver::Play(d, AString::Format(L"text 1388=%d,1=0; click 1; text 1388=%d,1=2.5", bt, len));
        EXPECT_FALSE(d.HasEnded());
        EXPECT_EQ(grid.GetCellText(len, 1), AString(L"2"));
        // Click 2 is Cancel, which ends the dialog that the refused OK left open.
        DescDlgDriver::Play(d, L"click 2");
    });
    EXPECT_EQ(Edit(), IDCANCEL);
    // The order matters: the range message comes from OK, the integer message from the cell typed
    // after it.
    EXPECT_EQ(driver.boxes,
              (std::vector<AString>{L"Property bt has an invalid value.\nPlease enter a value in the range (0,INF)",
                                    L"Property len has a floating point value when it should be an integer value"}));
    EXPECT_EQ(block.GetValues(), (std::vector<AString>{L"len=2.7"}));  // Cancel: untouched

    struct Case {
        const wchar_t* typed;
        const wchar_t* stored;
    };
    // A path typed without quotes gets backslashes and quotes; one typed with quotes is stored
    // exactly as typed, forward slashes included.
    for (const Case& c : {Case{L"C:/data/wave.txt", L"file=\"C:\\data\\wave.txt\""},
                          Case{L"\"C:/data/wave.txt\"", L"file=\"C:/data/wave.txt\""}}) {
        ASSERT_TRUE(block.SetModulationType(12));  // AM - Waveform Input
        block.SetValues({});
        // The step captures the loop's case by reference, which works because Edit plays it within
        // the same pass.
        driver.Add(CModulationSourceDlg::IDD, [&](CDialog& d) {
            CBrevixGrid& grid = Page(d, CBaseDescPropPage::kParametersPage).GetGrid();
            const int file = DescDlgDriver::RowOf(grid, L"file");
            EXPECT_EQ(grid.GetCellText(file, 1), AString(L"<none>"));
            EXPECT_EQ(grid.GetCellType(file, 3), CBrevixGrid::kButtonCell);
            DescDlgDriver::Play(d, AString::Format(L"text 1388=%d,1=%s; click 1", file, c.typed));
        });
        ASSERT_EQ(Edit(), IDOK);
        const std::vector<AString>& values = block.GetValues();
        EXPECT_NE(std::find(values.begin(), values.end(), AString(c.stored)), values.end()) << AString(c.stored).UTF8();
    }
}
