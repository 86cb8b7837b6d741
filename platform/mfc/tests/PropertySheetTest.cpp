/*
 * Runs property pages inside a host dialog under UI drivers that stand in for the user, and checks
 * tab switching, number exchange and combo box lists. Each test first makes g_state current, so
 * that template ids resolve to the tables here, then builds a CHostDlg and puts a driver in scope.
 * DoModal runs the host's OnInitDialog, which adds both pages and creates the sheet, and then lets
 * the driver act. Results are checked in the driver's callback, or after DoModal through the page
 * members and the driver's records.
 */
#include "platform/mfc/App.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/PropertySheet.h"
#include "platform/mfc/UiDriver.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

const ControlResource kHostControls[] = {
    {30, ControlKind::Edit, L""},
    {31, ControlKind::Static, L"", 20, 30, 200, 100},  // where the sheet goes
    {IDOK, ControlKind::DefPushButton, L"OK"},
    {IDCANCEL, ControlKind::PushButton, L"Cancel"},
};
// The drivers reach page controls through the host dialog by id alone, so ids must not repeat
// between the host and its pages.
const ControlResource kNumberControls[] = {
    {100, ControlKind::Edit, L""},  // a real
    {101, ControlKind::Edit, L""},  // an integer
    {104, ControlKind::CheckBox, L"Flag"},
};
// Only 102 has CBS_SORT, so the same AddString calls give two different orders.
const ControlResource kListControls[] = {
    {102, ControlKind::ComboBox, L"", 0, 0, 0, 0, CBS_SORT},
    {103, ControlKind::DropList, L""},
    {105, ControlKind::PushButton, L"Press"},
};
const DialogResource kDialogs[] = {
    {70, L"Host", kHostControls, TARVIC_COUNT(kHostControls)},
    {71, L"Numbers", kNumberControls, TARVIC_COUNT(kNumberControls)},
    {72, L"Lists", kListControls, TARVIC_COUNT(kListControls)},
};
const ResourceTable kResources{nullptr, 0, kDialogs, TARVIC_COUNT(kDialogs), nullptr, 0};
// The name becomes the caption of message boxes, as in "Sheets: Please enter an integer."
CWinApp g_app(L"Sheets");
AFX_MODULE_STATE g_state{L"sheets", nullptr, &kResources, &g_app, false};

class CNumberPage : public CPropertyPage {
public:
    CNumberPage() : CPropertyPage(71) {}
    // The defaults 1e-05 and 3 are also what the data exchange test expects back after a refused
    // text; change them together.
    double real = 1e-05;
    int whole = 3;
    bool flag = false;
    int activations = 0;
    BOOL OnSetActive() override
    {
        ++activations;
        return TRUE;
    }
    // The order matters: a text in 100 that does not read ends the exchange before whole and flag
    // are reached.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, 100, real);
        DDX_Text(dx, 101, whole);
        DDX_Check(dx, 104, flag);
    }
};

class CListPage : public CPropertyPage {
public:
    CListPage() : CPropertyPage(72) {}
    int presses = 0;
    BOOL OnInitDialog() override
    {
        CPropertyPage::OnInitDialog();
        // The strings are out of alphabetical order on purpose of the check: 102 must end as Gear,
        // ndf2, trapezoidal, while 103 keeps them as given.
        for (const wchar_t* s : {L"trapezoidal", L"Gear", L"ndf2"}) {
            static_cast<CComboBox*>(GetDlgItem(102))->AddString(s);
            static_cast<CComboBox*>(GetDlgItem(103))->AddString(s);
        }
        return TRUE;
    }
    void OnPress() { ++presses; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListPage, CPropertyPage)
ON_BN_CLICKED(105, OnPress)
END_MESSAGE_MAP()

// A dialog that embeds a sheet over its frame 31, 7 units up and left, like the option
// dialogs do.
class CHostDlg : public CDialog {
public:
    CHostDlg() : CDialog(70) {}
    // Members are destroyed in reverse order, so the sheet, which is given pointers to both pages,
    // goes before them.
    CNumberPage numbers;
    CListPage lists;
    CPropertySheet sheet;
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // The order of adding sets the tab indexes the tests click: numbers is 0, lists is 1.
        sheet.AddPage(&numbers);
        sheet.AddPage(&lists);
        sheet.EnableStackedTabs(FALSE);
        EXPECT_TRUE(sheet.Create(this, WS_CHILD | WS_VISIBLE, 0));
        CRect frame;
        GetDlgItem(31)->GetWindowRect(&frame);
        CPoint corner = frame.TopLeft();
        // GetWindowRect gives screen coordinates, but a child window is placed in its parent's
        // client coordinates. Frame 31 at (20, 30) thus puts the sheet at (13, 23); SWP_NOSIZE
        // makes the two zero sizes ignored.
        ScreenToClient(&corner);
        sheet.SetWindowPos(nullptr, corner.x - 7, corner.y - 7, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return TRUE;
    }
};

} // namespace

TEST(PropertySheet, EmbeddedPagesAreReachedOnlyWhileShown)
{
    AFX_MANAGE_STATE(&g_state);
    CHostDlg dlg;
    dlg.MoveWindow(300, 200, 400, 300);
    CFunctionUiDriver driver([&](CDialog& d) {
        CRect placed;
        dlg.sheet.GetWindowRect(&placed);
        // Host at (300, 200), plus the frame's (20, 30), less 7 each way.
        EXPECT_EQ(placed.TopLeft(), CPoint(313, 223));
        // Only the first page has a window until another is shown.
        EXPECT_TRUE(dlg.numbers.IsRunning());
        EXPECT_FALSE(dlg.lists.IsRunning());
        EXPECT_EQ(dlg.numbers.GetTitle(), L"Numbers");
        CRect edit;
        dlg.numbers.GetDlgItem(100)->GetWindowRect(&edit);
        EXPECT_EQ(edit.TopLeft(), CPoint(313, 223));  // page at the sheet's corner
        EXPECT_TRUE(d.TypeText(101, L"12"));
        EXPECT_FALSE(d.ClickButton(105));  // on a page not shown
        EXPECT_TRUE(d.ClickTab(1));
        EXPECT_TRUE(dlg.lists.IsRunning());
        EXPECT_FALSE(dlg.numbers.IsWindowVisible());
        EXPECT_EQ(dlg.numbers.whole, 12);  // read when it was left
        // Control 101 belongs to the page that has just been hidden, so the text is refused and
        // whole stays 12.
        EXPECT_FALSE(d.TypeText(101, L"13"));
        EXPECT_TRUE(d.ClickButton(105));
        EXPECT_EQ(dlg.lists.presses, 1);
        EXPECT_TRUE(d.ClickTab(0));
        // Once when the sheet first showed the page and once on this return.
        EXPECT_EQ(dlg.numbers.activations, 2);
        EXPECT_FALSE(d.ClickTab(2));
        // A field that does not read keeps its page shown.
        EXPECT_TRUE(d.TypeText(100, L"abc"));
        EXPECT_FALSE(d.ClickTab(1));
        EXPECT_EQ(dlg.sheet.GetActiveIndex(), 0);
        EXPECT_EQ(dlg.numbers.GetFocusedControl(), dlg.numbers.GetDlgItem(100));
        // Cancel still ends the dialog, although field 100 holds a text that does not read.
        d.ClickButton(IDCANCEL);
    });
    CScopedUiDriver scope(&driver);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(dlg.numbers.IsRunning());
    EXPECT_FALSE(dlg.lists.IsRunning());
    EXPECT_FALSE(dlg.sheet.HasWindow());
}

TEST(PropertySheet, ScriptedUsersClickTabsByIndex)
{
    AFX_MANAGE_STATE(&g_state);
    CScriptedUiDriver driver;
    AString error;
    // Three steps must fail: 101 is on the hidden page, there is no tab 5, and "x" is no integer,
    // so the last "page 1" is refused with a message box. The final click on OK (1) still ends the
    // host with IDOK.
    ASSERT_TRUE(driver.AddScript(L"page 1; click 105; text 101=4; page 5; page 0; text 101=x; page 1; click 1", &error))
        << error.UTF8();
    // The page command needs an index; a temporary driver keeps this bad script out of the one
    // that runs.
    EXPECT_FALSE(CScriptedUiDriver().AddScript(L"page", &error));
    CHostDlg dlg;
    CScopedUiDriver scope(&driver);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.lists.presses, 1);
    const UiDialogRecord& r = driver.Records().back();
    EXPECT_EQ(r.errors, (std::vector<AString>{L"control 101 did not take the action", L"tab 5 could not be shown",
                                               L"tab 1 could not be shown"}));
    EXPECT_EQ(r.messageBoxes, std::vector<AString>{L"Sheets: Please enter an integer."});
}

TEST(DataExchange, RealsAndIntegersReadOnlyWhenTheyAreNumbers)
{
    AFX_MANAGE_STATE(&g_state);
    struct Case {
        const wchar_t* text;
        bool real;         // the text is typed into the real field, else the integer field
        bool reads;
        double value;
    };
    // Blanks around a number are accepted, but an empty text or trailing letters are not. The
    // integer field also refuses "1.5" and "1e3", and 99999999999 because it is above the int
    // limit of 2147483647. The value of a refused case is not used.
    const Case cases[] = {
        {L"1e-9", true, true, 1e-9},      {L" 2.5 ", true, true, 2.5},   {L"-0", true, true, 0},
        {L"abc", true, false, 0},         {L"", true, false, 0},         {L"1.5mm", true, false, 0},
        {L"12", false, true, 12},         {L"-3", false, true, -3},      {L"1.5", false, false, 0},
        {L"1e3", false, false, 0},        {L"99999999999", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AString(c.text).UTF8());
        // A new dialog for each case, so that a refused text is compared with the defaults and not
        // with an earlier case's result.
        CHostDlg dlg;
        bool read = false;
        CFunctionUiDriver user([&](CDialog& d) {
            d.TypeText(c.real ? 100 : 101, c.text);
            read = dlg.numbers.UpdateData(TRUE) != FALSE;
            if (!read) {
                EXPECT_EQ(dlg.numbers.GetFocusedControl(), dlg.numbers.GetDlgItem(c.real ? 100 : 101));
            }
            d.EndDialog(IDOK);
        });
        CScopedUiDriver scope(&user);
        dlg.numbers.flag = true;
        dlg.DoModal();
        EXPECT_EQ(read, c.reads);
        if (c.reads) {
            EXPECT_EQ(c.real ? dlg.numbers.real : dlg.numbers.whole, c.value);
        } else {
            // The exchange stops at the field: it and the fields after it keep their values.
            EXPECT_EQ(c.real ? dlg.numbers.real : dlg.numbers.whole, c.real ? 1e-05 : 3);
            EXPECT_TRUE(dlg.numbers.flag);
        }
    }
}

TEST(DataExchange, RealsShowFifteenSignificantDigits)
{
    AFX_MANAGE_STATE(&g_state);
    // 0.1 + 0.2 is stored as about 0.30000000000000004, which rounds to 0.3 at fifteen digits.
    // -2.5e12 has thirteen digits and is written out, while 1e300 needs an exponent.
    const std::pair<double, const wchar_t*> shown[] = {
        {1e-05, L"1e-05"}, {0.001, L"0.001"}, {7.0, L"7"}, {1.0 / 3.0, L"0.333333333333333"},
        {0.1 + 0.2, L"0.3"}, {-2.5e12, L"-2500000000000"}, {1e300, L"1e+300"},
    };
    for (const auto& [value, text] : shown) {
        CHostDlg dlg;
        dlg.numbers.real = value;
        // The least int is the edge case for the sign: 2147483648 without it does not fit an int.
        dlg.numbers.whole = std::numeric_limits<int>::min();
        AString real, whole;
        CFunctionUiDriver user([&](CDialog&) {
            real = dlg.numbers.GetDlgItemText(100);
            whole = dlg.numbers.GetDlgItemText(101);
        });
        CScopedUiDriver scope(&user);
        dlg.DoModal();
        EXPECT_EQ(real, text);
        EXPECT_EQ(whole, L"-2147483648");
    }
}

TEST(ComboBox, SortedListsInsertInOrderAndSelectByPrefix)
{
    AFX_MANAGE_STATE(&g_state);
    CHostDlg dlg;
    CFunctionUiDriver user([&](CDialog& d) {
        // The lists page gets its window, and its lists their items, only when it is first shown.
        d.ClickTab(1);
        auto* sorted = static_cast<CComboBox*>(dlg.lists.GetDlgItem(102));
        auto* plain = static_cast<CComboBox*>(dlg.lists.GetDlgItem(103));
        EXPECT_EQ(sorted->Items(), (std::vector<AString>{L"Gear", L"ndf2", L"trapezoidal"}));
        EXPECT_EQ(plain->Items(), (std::vector<AString>{L"trapezoidal", L"Gear", L"ndf2"}));
        EXPECT_EQ(sorted->AddString(L"euler"), 0);
        // The prefix is matched ignoring case, and -1 searches from the top. With euler in front,
        // trapezoidal is at 3; adding beta at 0 then moves it to 4.
        EXPECT_EQ(sorted->SelectString(-1, L"TRAP"), 3);
        EXPECT_EQ(sorted->GetWindowText(), L"trapezoidal");
        EXPECT_EQ(sorted->AddString(L"beta"), 0);
        EXPECT_EQ(sorted->GetCurSel(), 4);  // the selection moves with its item
        EXPECT_EQ(plain->SelectString(-1, L"g"), 1);
        // A search that finds nothing returns CB_ERR and leaves the selection at 1.
        EXPECT_EQ(plain->SelectString(-1, L"x"), CB_ERR);
        EXPECT_EQ(plain->GetCurSel(), 1);
        // Typed text in the editable list is kept as typed.
        EXPECT_TRUE(d.TypeText(102, L"GEAR"));
        EXPECT_EQ(sorted->GetWindowText(), L"GEAR");
        // A drop list takes no typed text; its items can only be picked.
        EXPECT_FALSE(d.TypeText(103, L"ndf2"));
        EXPECT_TRUE(d.SelectItem(103, L"ndf2"));
        EXPECT_EQ(plain->GetCurSel(), 2);
    });
    CScopedUiDriver scope(&user);
    dlg.DoModal();
}
