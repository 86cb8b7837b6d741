// The option sheet and pages outside the options block dialog: a sheet never created or
// cancelled, view-only pages, a bad field on a page not shown, and drop-down values.
#include <gtest/gtest.h>

#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "setups/AnalysisOptionTable.h"
#include "ui/setup/AnalysisOptionsSheet.h"
#include "ui/setup/DCOptions.h"
#include "ui/setup/GeneralOptions.h"
#include "ui/setup/TransientOptions.h"

namespace {

// A dialog (the options block dialog's template) that embeds a DC and a transient page
// over its frame 1533.
class CSheetHostDlg : public CDialog {
public:
    explicit CSheetHostDlg(CAnalysisOptions* options) : CDialog(675), dc(options), transient(options)
    {
        // The order of adding fixes the page numbers the tests rely on: the DC page is 0 and the
        // transient page is 1.
        sheet.AddPage(&dc);
        sheet.AddPage(&transient);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        CRect frame;
        GetDlgItem(1533)->GetWindowRect(&frame);
        // The result is kept for the test to check after the run, since the dialog opens whether
        // or not the sheet could be made.
        created = sheet.CreateEmbedded(this, frame);
        return TRUE;
    }
    void OnOK() override
    {
        // The sheet decides whether the dialog may close. A false from it leaves the dialog open,
        // so the user can correct the field and press OK again.
        if (sheet.OnOK())
            EndDialog(IDOK);
    }
    // The sheet is given the addresses of both pages, so they are declared before it and destroyed
    // after it.
    CDCOptions dc;
    CTransientOptions transient;
    CAnalysisOptionsSheet sheet;
    bool created = false;
};

class AnalysisOptionsSheetTest : public ::testing::Test {
protected:
    // With the prototype table set, an option without an override still has a value to read, such
    // as 200 for dc_maxiter.
    AnalysisOptionsSheetTest() { options.SetPrototypeTable(AnalysisOptionTable(), kAnalysisOptionCount); }
    CAnalysisOptions options;
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
};

} // namespace

TEST_F(AnalysisOptionsSheetTest, NothingIsWrittenWithoutWindowsWhenCancelledOrViewOnly)
{
    // Pages whose windows were never made have nothing to confirm.
    CGeneralOptions general(&options);
    CAnalysisOptionsSheet sheet;
    sheet.AddPage(&general);
    // With no parent the sheet is not created, and OK must still succeed and write nothing.
    EXPECT_FALSE(sheet.CreateEmbedded(nullptr, CRect()));
    EXPECT_TRUE(sheet.OnOK());
    EXPECT_TRUE(options.GetOverrides().empty());
    EXPECT_FALSE(CAnalysisOptionsSheet().CreateEmbedded(&general, CRect()));

    // Variant 0 is a normal run, 1 a cancelled sheet and 2 view-only pages. All three must close
    // with IDOK; they differ only in what reaches the option set.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        CSheetHostDlg dlg(&options);
        dlg.sheet.SetCancelled(variant == 1);
        dlg.dc.SetViewOnly(variant == 2);
        dlg.transient.SetViewOnly(variant == 2);
        CScriptedUiDriver driver;
        // The script fills one field on each page, turning to page 1 in between, and then clicks
        // 1, which is IDOK.
        ASSERT_TRUE(driver.AddScript(L"text 2065=7; page 1; text 2075=4; click 1"));
        CScopedUiDriver scope(&driver);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(dlg.created);
        EXPECT_TRUE(driver.Records().back().errors.empty());
        int maxIter = 0;
        options.GetValue(L"dc_maxiter", maxIter);
        EXPECT_EQ(maxIter, variant == 0 ? 7 : 200);
        // One override per typed field makes two in variant 0, so fields left alone are not
        // stored.
        EXPECT_EQ(options.GetOverrides().size(), variant == 0 ? 2u : 0u);
        // The option set is shared by the three rounds. Without this the two overrides of variant
        // 0 would still be there when variant 1 expects none.
        options.ClearOverrides();
    }
}

TEST_F(AnalysisOptionsSheetTest, BadFieldOnAPageNotShownBringsItForward)
{
    CSheetHostDlg dlg(&options);
    CFunctionUiDriver user([&](CDialog& d) {
        EXPECT_TRUE(d.ClickTab(1));
        EXPECT_TRUE(d.TypeText(CTransientOptions::IDC_RELTOL, L"0.002"));
        // A text put into the hidden DC page by code is read only when OK reads every page.
        dlg.dc.GetDlgItem(CDCOptions::IDC_MAX_CON_ITER)->SetWindowText(L"many");
        d.ClickButton(IDOK);
        EXPECT_FALSE(d.HasEnded());
        EXPECT_EQ(dlg.sheet.GetActiveIndex(), 0);
        EXPECT_EQ(dlg.dc.GetFocusedControl(), dlg.dc.GetDlgItem(CDCOptions::IDC_MAX_CON_ITER));
        // The transient page held a valid 0.002, yet it is not stored either: one bad field holds
        // back the values of both pages.
        EXPECT_TRUE(options.GetOverrides().empty());
        EXPECT_TRUE(d.TypeText(CDCOptions::IDC_MAX_CON_ITER, L"600"));
        d.ClickButton(IDOK);
    });
    CScopedUiDriver scope(&user);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    int conIter = 0;
    double reltol = 0;
    options.GetValue(L"dc_maxconiter", conIter);
    options.GetValue(L"ts_reltol", reltol);
    EXPECT_EQ(conIter, 600);
    EXPECT_EQ(reltol, 0.002);
}

TEST_F(AnalysisOptionsSheetTest, DropDownShowsTheFirstEntryBeginningWithTheValue)
{
    struct Case {
        const wchar_t* value;
        int selected;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {L"", CB_ERR, L""},        {L"TRAP", 2, L"trapezoidal"}, {L"euler", CB_ERR, L"euler"},
        {L"n", 1, L"ndf2"},        {L"gear2", CB_ERR, L"gear2"},
    };
    CComboBox combo(1, ControlKind::ComboBox);
    for (const wchar_t* entry : {L"gear", L"ndf2", L"trapezoidal"})
        combo.AddString(entry);
    for (const Case& c : cases) {
        // Each case starts from a selected entry, so a result of CB_ERR proves that the old
        // selection was cleared and not just left alone.
        combo.SetCurSel(0);
        // The entry must begin with the value, ignoring case: "TRAP" finds trapezoidal, but
        // "gear2" does not find the shorter gear. A value without a match is shown as text with
        // nothing selected, and an empty value matches no entry.
        SelectComboEntryByValue(combo, c.value);
        EXPECT_EQ(combo.GetCurSel(), c.selected) << AString(c.value).UTF8();
        EXPECT_EQ(combo.GetWindowText(), c.shown) << AString(c.value).UTF8();
    }
}
