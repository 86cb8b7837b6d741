// Multi-line edits (lines, the caret's line, replacing the selection), radio groups and
// the selection notification of combo boxes.
#include "platform/mfc/Dialog.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Template order matters: the group box between 32 and 33 ends the first radio group, so 30 to 32
// and 33 to 34 act separately.
const ControlResource kControls[] = {
    {30, ControlKind::RadioButton, L"a"}, {31, ControlKind::RadioButton, L"b"}, {32, ControlKind::RadioButton, L"c"},
    {-1, ControlKind::GroupBox, L"other"}, {33, ControlKind::RadioButton, L"x"}, {34, ControlKind::RadioButton, L"y"},
    {35, ControlKind::Edit, L""},          {36, ControlKind::DropList, L""},    {IDOK, ControlKind::DefPushButton, L"OK"},
};
const DialogResource kDialogs[] = {{70, L"Radio", kControls, TARVIC_COUNT(kControls)}};
const ResourceTable kResources{nullptr, 0, kDialogs, 1, nullptr, 0};
AFX_MODULE_STATE g_state{L"radio", nullptr, &kResources, nullptr, false};

class CNotifyCombo : public CComboBox {
public:
    int changes = 0;
    void OnSelChange() override { ++changes; }
};

class CRadioDlg : public CDialog {
public:
    CRadioDlg() : CDialog(70) {}
    CNotifyCombo combo;
    // Binding the member to control 36 is what lets a selection in the dialog reach the
    // OnSelChange override.
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 36, combo); }
};

// Runs the dialog with the given function acting as its user. The module state and the driver must
// both be in place before DoModal, which finds template 70 through the first and calls the
// function through the second while the dialog is open.
void RunWith(CDialog& dlg, const std::function<void(CDialog&)>& user)
{
    AFX_MAINTAIN_STATE2 state(&g_state);
    CFunctionUiDriver driver(user);
    CScopedUiDriver scope(&driver);
    dlg.DoModal();
}

TEST(RadioGroup, ClickUnchecksItsGroupOnly)
{
    CRadioDlg dlg;
    RunWith(dlg, [](CDialog& d) {
        d.CheckRadioButton(30, 32, 30);
        d.CheckDlgButton(33, BST_CHECKED);
        EXPECT_TRUE(d.ClickButton(32));
        EXPECT_EQ(d.GetCheckedRadioButton(30, 32), 32);
        EXPECT_EQ(d.IsDlgButtonChecked(30), BST_UNCHECKED);
        EXPECT_EQ(d.GetCheckedRadioButton(33, 34), 33);
        EXPECT_TRUE(d.ClickButton(34));
        EXPECT_EQ(d.GetCheckedRadioButton(33, 34), 34);
        EXPECT_EQ(d.GetCheckedRadioButton(30, 32), 32);
    });
}

TEST(MultiLineEdit, LinesCaretAndReplace)
{
    CRadioDlg dlg;
    RunWith(dlg, [](CDialog& d) {
        d.SetDlgItemText(35, L"one\r\ntwo\r\nthree\r\n");
        auto* edit = static_cast<CEdit*>(d.GetDlgItem(35));
        // Three line breaks make four lines, since the empty text after the last break counts as
        // one.
        EXPECT_EQ(edit->GetLineCount(), 4);
        EXPECT_EQ(edit->GetLine(1, 100), L"two");
        EXPECT_EQ(edit->GetLine(2, 3), L"thr");
        EXPECT_EQ(edit->GetLine(3, 100), L"");
        EXPECT_EQ(edit->GetLine(4, 100), L"");
        edit->SetSel(6, 6);
        EXPECT_EQ(edit->LineFromChar(-1), 1);
        EXPECT_EQ(edit->LineIndex(-1), 5);
        EXPECT_EQ(edit->LineIndex(2), 10);
        EXPECT_EQ(edit->LineIndex(9), -1);
        edit->SetSel(5, 10);
        edit->ReplaceSel(AString());
        EXPECT_EQ(edit->GetWindowText(), L"one\r\nthree\r\n");
        edit->ReplaceSel(L"new\r\n");
        EXPECT_EQ(edit->GetWindowText(), L"one\r\nnew\r\nthree\r\n");
        EXPECT_EQ(edit->LineFromChar(-1), 2);
    });
}

// The driver is set up by hand because the test reads its beep count after DoModal. Typing "1a2-"
// keeps 1 and 2 and beeps once each for the letter and the dash.
TEST(DigitsOnlyEdit, RefusesTypedCharactersOtherThanDigits)
{
    struct Beeps : CFunctionUiDriver {
        using CFunctionUiDriver::CFunctionUiDriver;
        int beeps = 0;
        void Beep(UINT) override { ++beeps; }
    };
    CRadioDlg dlg;
    AFX_MAINTAIN_STATE2 state(&g_state);
    Beeps driver([](CDialog& d) {
        d.GetDlgItem(35)->ModifyStyle(0, ES_NUMBER);
        EXPECT_TRUE(d.TypeChars(35, L"1a2-"));
        EXPECT_EQ(d.GetDlgItemText(35), L"12");
        // A text set as a whole (pasted) is taken as it is.
        EXPECT_TRUE(d.TypeText(35, L"x9"));
        EXPECT_EQ(d.GetDlgItemText(35), L"x9");
    });
    CScopedUiDriver scope(&driver);
    dlg.DoModal();
    EXPECT_EQ(driver.beeps, 2);
}

TEST(ComboBox, UserSelectionIsNotified)
{
    CRadioDlg dlg;
    RunWith(dlg, [&dlg](CDialog& d) {
        dlg.combo.AddString(L"a");
        dlg.combo.AddString(L"b");
        dlg.combo.SetCurSel(0);
        // A selection made by the program is silent; only the user's choice below raises the
        // count.
        EXPECT_EQ(dlg.combo.changes, 0);
        EXPECT_TRUE(d.SelectItem(36, L"b"));
        EXPECT_EQ(dlg.combo.changes, 1);
    });
}

} // namespace
