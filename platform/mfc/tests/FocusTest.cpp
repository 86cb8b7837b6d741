#include "platform/mfc/Dialog.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const ControlResource kControls[] = {
    {-1, ControlKind::Static, L"Name"},       {20, ControlKind::Edit, L"first"},
    {21, ControlKind::DropList, L""},         {-1, ControlKind::GroupBox, L"group"},
    {22, ControlKind::Edit, L""},             {23, ControlKind::CheckBox, L"Flag"},
    {24, ControlKind::PushButton, L"More"},   {IDOK, ControlKind::DefPushButton, L"OK"},
    {IDCANCEL, ControlKind::PushButton, L"Cancel"},
};
const DialogResource kDialogs[] = {{60, L"Focus", kControls, TARVIC_COUNT(kControls)}};
const ResourceTable kResources{nullptr, 0, kDialogs, 1, nullptr, 0};
AFX_MODULE_STATE g_state{L"focus", nullptr, &kResources, nullptr, false};

std::string Id(CWnd* w) { return w ? std::to_string(w->GetDlgCtrlID()) : "none"; }

// An edit that writes down what it hears; it can keep the focus, swallow or change keys,
// and paint its text in a colour of its own.
class CLogEdit : public CEdit {
public:
    explicit CLogEdit(std::vector<std::string>& log) : m_log(log) {}
    bool keepFocus = false;   // takes the focus back when it loses it
    bool swallowTab = false;  // PreTranslateMessage swallows Tab
    bool enterAsTab = false;  // PreTranslateMessage turns Enter into Tab
    bool postChar = false;    // posts a '!' to itself when it loses the focus
    bool red = false;
    CBrush brush{RGB(1, 2, 3)};

    void OnSetFocus(CWnd* old) override { m_log.push_back(Tag() + " set from " + Id(old)); }
    void OnKillFocus(CWnd* to) override
    {
        m_log.push_back(Tag() + " kill to " + Id(to));
        if (postChar) PostMessage(WM_CHAR, L'!');
        if (keepFocus) SetFocus();
    }
    void OnChar(UINT ch, UINT repeat, UINT flags) override
    {
        m_log.push_back(Tag() + " char " + static_cast<char>(ch));
        CEdit::OnChar(ch, repeat, flags);
    }
    void OnChange() override { m_log.push_back(Tag() + " change " + GetWindowText().UTF8()); }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message != WM_KEYDOWN) return FALSE;
        if (enterAsTab && msg->wParam == static_cast<WPARAM>(VK_RETURN)) msg->wParam = static_cast<WPARAM>(VK_TAB);
        return swallowTab && msg->wParam == static_cast<WPARAM>(VK_TAB);
    }
    HBRUSH CtlColor(CDC* dc, UINT kind) override
    {
        EXPECT_EQ(kind, CTLCOLOR_EDIT);
        if (!red) return nullptr;
        dc->SetTextColor(RGB(255, 0, 0));
        dc->SetBkMode(TRANSPARENT);
        return &brush;
    }

private:
    std::string Tag() const { return std::string("e").append(std::to_string(GetDlgCtrlID())); }
    std::vector<std::string>& m_log;
};

class CFocusDlg : public CDialog {
public:
    CFocusDlg() : CDialog(60), first(log), second(log) {}
    std::vector<std::string> log;
    CLogEdit first, second;
    int more = 0;
    std::function<void(CFocusDlg&)> init;
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (init) init(*this);
        return TRUE;
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, 20, first);
        DDX_Control(dx, 22, second);
    }
    void OnMore() { ++more; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFocusDlg, CDialog)
ON_BN_CLICKED(24, OnMore)
END_MESSAGE_MAP()

void RunWith(CFocusDlg& dlg, const std::function<void(CFocusDlg&)>& body)
{
    AFX_MANAGE_STATE(&g_state);
    CFunctionUiDriver driver([&](CDialog&) { body(dlg); });
    CScopedUiDriver scope(&driver);
    dlg.DoModal();
}

TEST(Focus, MovesWithKillThenSetAndCanBeTakenBack)
{
    CFocusDlg dlg;
    RunWith(dlg, [](CFocusDlg& d) {
        // The first control that takes the focus has it when the dialog opens.
        EXPECT_EQ(d.GetFocusedControl(), &d.first);
        EXPECT_EQ(CWnd::GetFocus(), &d.first);
        d.log.clear();
        EXPECT_TRUE(d.FocusControl(22));
        EXPECT_EQ(d.log, (std::vector<std::string>{"e20 kill to 22", "e22 set from 20"}));
        EXPECT_FALSE(d.FocusControl(-1));  // a static text takes no focus
        EXPECT_EQ(d.GetFocusedControl(), &d.second);

        // A control that takes the focus back cancels the move and swallows the click.
        d.second.keepFocus = true;
        d.log.clear();
        EXPECT_FALSE(d.ClickButton(24));
        EXPECT_EQ(d.more, 0);
        EXPECT_EQ(d.GetFocusedControl(), &d.second);
        EXPECT_EQ(d.log, (std::vector<std::string>{"e22 kill to 24", "e22 set from 24"}));
        d.second.keepFocus = false;
        EXPECT_TRUE(d.ClickButton(24));
        EXPECT_EQ(d.more, 1);
        EXPECT_EQ(d.GetFocusedControl(), d.GetDlgItem(24));

        // Disabled and hidden controls take no focus.
        d.GetDlgItem(23)->EnableWindow(FALSE);
        EXPECT_FALSE(d.FocusControl(23));
    });
    // Bound member controls lose their window with the dialog.
    EXPECT_FALSE(dlg.first.HasWindow());
    EXPECT_EQ(dlg.first.SetFocus(), nullptr);
    EXPECT_EQ(CWnd::GetFocus(), nullptr);
}

TEST(Focus, KeysAreSeenByTheControlThenTheDialogNavigates)
{
    CFocusDlg dlg;
    RunWith(dlg, [](CFocusDlg& d) {
        auto focus = [&] { return d.GetFocusedControl()->GetDlgCtrlID(); };
        // Tab and Shift+Tab in template order over controls that take the focus, round.
        std::vector<int> forward, backward;
        for (int i = 0; i < 7; ++i) {
            d.PressKey(VK_TAB);
            forward.push_back(focus());
        }
        EXPECT_EQ(forward, (std::vector<int>{21, 22, 23, 24, IDOK, IDCANCEL, 20}));
        for (int i = 0; i < 2; ++i) {
            d.PressKey(VK_TAB, true);
            backward.push_back(focus());
        }
        EXPECT_EQ(backward, (std::vector<int>{IDCANCEL, IDOK}));
        d.GetDlgItem(21)->ShowWindow(SW_HIDE);
        d.GetDlgItem(22)->EnableWindow(FALSE);
        d.FocusControl(20);
        d.PressKey(VK_TAB);
        EXPECT_EQ(focus(), 23);
        EXPECT_EQ(GetKeyState(VK_SHIFT), 0);  // Shift is let go after the key

        // Tab into an edit selects its text.
        d.GetDlgItem(22)->EnableWindow(TRUE);
        d.second.SetWindowText(L"abc");
        d.FocusControl(20);
        d.first.swallowTab = true;
        d.PressKey(VK_TAB);
        EXPECT_EQ(focus(), 20);  // swallowed
        d.first.swallowTab = false;
        d.PressKey(VK_TAB);
        EXPECT_EQ(focus(), 22);
        int a = 0, b = 0;
        d.second.GetSel(a, b);
        EXPECT_EQ(a, 0);
        EXPECT_EQ(b, 3);

        // The control may change the key: Enter handled as Tab.
        d.second.enterAsTab = true;
        d.PressKey(VK_RETURN);
        EXPECT_EQ(focus(), 23);
        // Enter elsewhere clicks the default button; on a push button, that button.
        EXPECT_EQ(d.GetDefID(), IDOK);
        d.PressKey(VK_TAB);
        EXPECT_EQ(focus(), 24);
        EXPECT_EQ(d.GetDefID(), 24);  // the dialog was told the button has the focus
        d.PressKey(VK_RETURN);
        EXPECT_EQ(d.more, 1);
        d.PressKey(VK_TAB, true);
        EXPECT_EQ(focus(), 23);
        EXPECT_EQ(d.GetDefID(), IDOK);  // back to the template's default button
        EXPECT_FALSE(d.HasEnded());
        d.PressKey(VK_RETURN);
        EXPECT_TRUE(d.HasEnded());
        EXPECT_EQ(d.GetResult(), IDOK);
        EXPECT_FALSE(d.PressKey(VK_TAB));  // an ended dialog takes no keys
    });
}

TEST(Focus, PostedMessagesArriveAfterTheUserAction)
{
    CFocusDlg dlg;
    RunWith(dlg, [](CFocusDlg& d) {
        d.first.postChar = true;
        d.log.clear();
        d.FocusControl(22);
        // The kill-focus handler posted; the character came once the focus had moved.
        EXPECT_EQ(d.log, (std::vector<std::string>{"e20 kill to 22", "e22 set from 20", "e20 char !",
                                                   "e20 change first!"}));
        d.first.postChar = false;
        // A posted Tab key-down goes the way of a pressed one, from the window it is for.
        d.FocusControl(20);
        d.first.PostMessage(WM_KEYDOWN, VK_TAB);
        EXPECT_EQ(d.GetFocusedControl(), &d.first);  // not yet delivered
        d.PumpMessages();
        EXPECT_EQ(d.GetFocusedControl()->GetDlgCtrlID(), 21);
    });
    EXPECT_FALSE(dlg.first.PostMessage(WM_KEYDOWN, VK_TAB));  // no window any more
}

TEST(Focus, TypingAndTextChangesAreSeparateNotifications)
{
    CFocusDlg dlg;
    RunWith(dlg, [](CFocusDlg& d) {
        d.log.clear();
        EXPECT_TRUE(d.TypeChars(20, L"ab"));
        EXPECT_EQ(d.first.GetWindowText(), L"firstab");
        EXPECT_EQ(d.log, (std::vector<std::string>{"e20 char a", "e20 change firsta", "e20 char b",
                                                   "e20 change firstab"}));
        // A selection is replaced by what is typed; select-all scrolls into view.
        const int scrolls = d.first.GetScrollIntoViewCount();
        d.first.SetSel(0, -1);
        EXPECT_EQ(d.first.GetScrollIntoViewCount(), scrolls + 1);
        d.first.SetSel(1, 3, TRUE);
        EXPECT_EQ(d.first.GetScrollIntoViewCount(), scrolls + 1);
        d.TypeChars(20, L"X");
        EXPECT_EQ(d.first.GetWindowText(), L"fXstab");
        // A text set by the program changes too, without characters.
        d.log.clear();
        d.first.SetWindowText(L"new");
        EXPECT_EQ(d.log, (std::vector<std::string>{"e20 change new"}));
        // Typing stops when another control keeps the focus.
        d.first.keepFocus = true;
        EXPECT_FALSE(d.TypeChars(22, L"q"));
        EXPECT_EQ(d.second.GetWindowText(), L"");
    });
}

TEST(Focus, ColourRequestsAreRecordedAndRedFieldsReported)
{
    AFX_MANAGE_STATE(&g_state);
    CScriptedUiDriver driver;
    CScopedUiDriver scope(&driver);
    ASSERT_TRUE(driver.AddScript(L"focus 22; type 22=x; focus 24"));
    CFocusDlg dlg;
    dlg.init = [](CFocusDlg& d) { d.second.red = true; };
    dlg.DoModal();
    const UiDialogRecord& r = driver.Records().at(0);
    EXPECT_EQ(r.red, std::vector<int>{22});
    EXPECT_EQ(r.focus, 24);
    EXPECT_TRUE(r.errors.empty());
    const CWnd::PaintedColors& p = dlg.second.GetPaintedColors();
    EXPECT_TRUE(p.custom);
    EXPECT_EQ(p.text, RGB(255, 0, 0));
    EXPECT_EQ(p.bkMode, TRANSPARENT);
    EXPECT_EQ(p.background, RGB(1, 2, 3));
    EXPECT_GE(p.paints, 2);  // when shown and after each change
    EXPECT_FALSE(dlg.first.GetPaintedColors().custom);
    EXPECT_EQ(dlg.first.GetPaintedColors().background, GetSysColor(COLOR_WINDOW));
}

TEST(Focus, MemberControlsBindOnceAndOnlyToTheirKind)
{
    CFocusDlg dlg;
    // A member bound while the dialog runs must outlive the run.
    CComboBox combo;
    RunWith(dlg, [&combo](CFocusDlg& d) {
        EXPECT_TRUE(d.first.HasWindow());
        EXPECT_EQ(d.GetDlgItem(20), &d.first);
        EXPECT_EQ(d.first.GetWindowText(), L"first");  // took over the template's text
        EXPECT_EQ(d.first.GetParent(), &d);
        // Once bound, exchanges keep the binding.
        EXPECT_TRUE(d.UpdateData(TRUE));
        EXPECT_EQ(d.GetDlgItem(20), &d.first);
        CLogEdit stray(d.log);
        EXPECT_FALSE(stray.SubclassDlgItem(20, &d));   // bound to another member already
        EXPECT_FALSE(stray.SubclassDlgItem(21, &d));   // a drop list is no edit
        EXPECT_FALSE(stray.SubclassDlgItem(99, &d));   // no such control
        EXPECT_TRUE(combo.SubclassDlgItem(21, &d));
        EXPECT_EQ(d.GetDlgItem(21), &combo);
        combo.AddString(L"one");
        combo.AddString(L"two");
        combo.AddString(L"three");
        d.FocusControl(21);
        EXPECT_EQ(CWnd::GetFocus(), &combo);
        // Typing into a drop-down list selects by first letter, round.
        std::vector<int> picked;
        for (wchar_t c : AString(L"ttTox")) {
            d.TypeChars(21, AString(c));
            picked.push_back(combo.GetCurSel());
        }
        EXPECT_EQ(picked, (std::vector<int>{1, 2, 1, 0, 0}));
        EXPECT_EQ(d.MessageBox(L"text", L"caption", MB_ICONERROR), IDOK);
    });
}

TEST(Focus, FailedExchangeGivesThePreparedControlTheFocus)
{
    struct CCheckingDlg : CFocusDlg {
        void DoDataExchange(CDataExchange* dx) override
        {
            CFocusDlg::DoDataExchange(dx);
            dx->PrepareEditCtrl(22);
            if (dx->m_bSaveAndValidate && second.GetWindowText().empty()) {
                MessageBox(L"The second text is empty.", L"Check", MB_ICONERROR | MB_TOPMOST);
                dx->Fail();
            }
        }
    } dlg;
    AFX_MANAGE_STATE(&g_state);
    CScriptedUiDriver driver;
    CScopedUiDriver scope(&driver);
    ASSERT_TRUE(driver.AddScript(L"type 20=z; click 1"));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    const UiDialogRecord& r = driver.Records().at(0);
    EXPECT_EQ(r.focus, 22);
    EXPECT_EQ(r.messageBoxes, std::vector<AString>{L"Check: The second text is empty."});
}

TEST(Focus, ScriptStepsForFocusAndKeys)
{
    UiScript s;
    AString err;
    ASSERT_TRUE(CScriptedUiDriver::ParseScript(L"focus 20; type 20=a=b; tab; shift+tab; enter", s, &err));
    ASSERT_EQ(s.actions.size(), 5u);
    EXPECT_EQ(s.actions[0].kind, UiAction::Focus);
    EXPECT_EQ(s.actions[0].id, 20);
    EXPECT_EQ(s.actions[1].kind, UiAction::Type);
    EXPECT_EQ(s.actions[1].value, L"a=b");
    EXPECT_EQ(s.actions[2].kind, UiAction::Key);
    EXPECT_EQ(s.actions[3].value, L"shift+tab");
    EXPECT_EQ(s.actions[4].value, L"enter");
    for (const wchar_t* bad : {L"focus", L"focus x", L"type 20", L"tab 20", L"Tab", L"shift+tab 1", L"focus 20=1"})
        EXPECT_FALSE(CScriptedUiDriver::ParseScript(bad, s, &err)) << AString(bad).UTF8();
}

} // namespace
