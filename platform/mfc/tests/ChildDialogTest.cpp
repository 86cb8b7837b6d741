// Child dialogs made from a template inside a dialog: placed from a group box, acting as
// controls of their host (DS_CONTROL: one focus, one Tab order), reached and recorded by
// the scripted driver; the picture control, a spin control's invalid position, combo
// entries from the template and closing from the title bar.
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/SpinButton.h"
#include "platform/mfc/Static.h"
#include "platform/mfc/UiDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const ControlResource kHostControls[] = {
    {10, ControlKind::Edit, L"", 5, 5, 50, 12},
    {11, ControlKind::DropList, L"One\nTwo\n", 5, 20, 50, 60},
    {12, ControlKind::GroupBox, L"Group", 20, 40, 200, 100},
    {13, ControlKind::Static, L""},
    {IDOK, ControlKind::DefPushButton, L"OK"},
    {IDCANCEL, ControlKind::PushButton, L"Cancel"},
};
const ControlResource kPageAControls[] = {
    {30, ControlKind::Edit, L"a"},
    {31, ControlKind::PushButton, L"Go"},
    {32, ControlKind::Edit, L""},
    {33, ControlKind::Custom, L""},
};
const ControlResource kPageBControls[] = {
    {40, ControlKind::Edit, L"b"},
};
const DialogResource kDialogs[] = {
    {80, L"Host", kHostControls, TARVIC_COUNT(kHostControls)},
    {81, L"", kPageAControls, TARVIC_COUNT(kPageAControls)},
    {82, L"", kPageBControls, TARVIC_COUNT(kPageBControls)},
};
const BitmapResource kBitmaps[] = {{90, L"picture"}};
const ResourceTable kResources{nullptr, 0, kDialogs, TARVIC_COUNT(kDialogs), kBitmaps, 1};
AFX_MODULE_STATE g_state{L"child", nullptr, &kResources, nullptr, false};

std::string Id(const CWnd* w) { return w ? std::to_string(w->GetDlgCtrlID()) : "none"; }

class CLogEdit : public CEdit {
public:
    std::vector<std::string>* log = nullptr;
    void OnKillFocus(CWnd* to) override
    {
        if (log) log->push_back(std::to_string(GetDlgCtrlID()) + " kill to " + Id(to));
    }
};

class CPageA : public CDialog {
public:
    CPageA() : CDialog(81) {}
    CLogEdit edit;
    CSpinButtonCtrl spin;
    int clicks = 0;
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, 30, edit);
        DDX_Control(dx, 33, spin);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        spin.SetBuddy(GetDlgItem(32));
        spin.SetRange(1, 5);
        spin.SetPos(2);
        return TRUE;
    }
    void OnGo() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPageA, CDialog)
ON_BN_CLICKED(31, OnGo)
END_MESSAGE_MAP()

class CHost : public CDialog {
public:
    CHost() : CDialog(80) {}
    CPageA a;
    CDialog b{82};
    CStatic picture;
    CBitmap bitmap;
    CLogEdit name;
    std::vector<std::string> log;
    int closes = 0;

    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, 10, name);
        DDX_Control(dx, 13, picture);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        name.log = &log;
        a.edit.log = &log;
        ModifyStyleEx(0, WS_EX_CONTROLPARENT);
        CRect group;
        GetDlgItem(12)->GetWindowRect(&group);
        ScreenToClient(&group);
        for (CDialog* page : {static_cast<CDialog*>(&a), &b}) {
            EXPECT_TRUE(page->Create(page->GetTemplateId(), this));
            page->SetWindowPos(GetDlgItem(11), group.left + 5, group.top + 12, 0, 0, SWP_NOSIZE);
            page->ModifyStyle(0, DS_CONTROL | WS_TABSTOP);
        }
        b.ShowWindow(SW_HIDE);
        EXPECT_TRUE(bitmap.LoadBitmap(90));
        picture.SetBitmap(&bitmap);
        return TRUE;
    }
    void OnClose() override
    {
        ++closes;
        CDialog::OnClose();
    }
};

TEST(ChildDialog, PlacedAfterAControlSharingFocusAndTabOrder)
{
    AFX_MAINTAIN_STATE2 state(&g_state);
    CHost host;
    CFunctionUiDriver driver([&](CDialog& d) {
        // Placement relative to the group box, styles and the Tab place.
        CRect r;
        host.a.GetWindowRect(&r);
        host.ScreenToClient(&r);
        EXPECT_EQ(r.TopLeft(), CPoint(25, 52));
        EXPECT_EQ(host.a.GetStyle() & (DS_CONTROL | WS_TABSTOP | WS_CHILD), DS_CONTROL | WS_TABSTOP | WS_CHILD);
        EXPECT_EQ(host.GetExStyle() & WS_EX_CONTROLPARENT, WS_EX_CONTROLPARENT);
        EXPECT_EQ(host.GetChildTabAnchor(&host.a), 11);
        EXPECT_EQ(host.GetShownChildDialogs(), std::vector<CDialog*>{&host.a});
        // The template's combo entries; the picture.
        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(11));
        EXPECT_EQ(combo->Items(), (std::vector<AString>{L"One", L"Two"}));
        EXPECT_EQ(combo->GetCurSel(), CB_ERR);
        EXPECT_EQ(host.picture.GetBitmapId(), 90u);

        // Tab walks the host's controls and the shown page's after the combo.
        EXPECT_TRUE(d.FocusControl(11));
        std::vector<std::string> walk;
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(d.PressKey(VK_TAB));
            walk.push_back(Id(CWnd::GetFocus()));
        }
        EXPECT_EQ(walk, (std::vector<std::string>{"30", "31", "32", "33", "1"}));
        EXPECT_TRUE(d.PressKey(VK_TAB, true));
        EXPECT_EQ(CWnd::GetFocus(), &host.a.spin);
        // A click into the page takes the host's focus; leaving it tells the page's control.
        host.log.clear();
        EXPECT_TRUE(d.FocusControl(30));
        EXPECT_EQ(d.GetFocusedControl(), &host.a.edit);
        EXPECT_TRUE(d.FocusControl(10));
        EXPECT_TRUE(d.FocusControl(30));
        EXPECT_TRUE(d.FocusControl(IDCANCEL));
        EXPECT_EQ(host.log, (std::vector<std::string>{"30 kill to 10", "10 kill to 30", "30 kill to 2"}));
        EXPECT_EQ(host.a.GetFocusedControl(), nullptr);
        // Enter on a page button clicks it; elsewhere the host's default button.
        EXPECT_TRUE(d.FocusControl(31));
        EXPECT_TRUE(d.PressKey(VK_RETURN));
        EXPECT_EQ(host.a.clicks, 1);
        // A hidden page is neither reached nor visited.
        host.a.ShowWindow(SW_HIDE);
        host.b.ShowWindow(SW_SHOW);
        EXPECT_FALSE(d.ClickButton(31));
        EXPECT_TRUE(d.TypeText(40, L"typed"));
        EXPECT_EQ(host.b.GetDlgItemText(40), L"typed");
        EXPECT_TRUE(d.FocusControl(11));
        EXPECT_TRUE(d.PressKey(VK_TAB));
        EXPECT_EQ(CWnd::GetFocus(), host.b.GetDlgItem(40));
        // The spin control's buddy with a text it cannot show is an invalid position.
        BOOL error = FALSE;
        EXPECT_EQ(host.a.spin.GetPos32(&error), 2);
        EXPECT_FALSE(error);
        host.a.GetDlgItem(32)->SetWindowText(L"9");
        EXPECT_EQ(host.a.spin.GetPos32(&error), 5);
        EXPECT_TRUE(error);
        host.a.GetDlgItem(32)->SetWindowText(L"x");
        host.a.spin.GetPos32(&error);
        EXPECT_TRUE(error);
        d.ClickButton(IDOK);
    });
    CScopedUiDriver scope(&driver);
    EXPECT_EQ(host.DoModal(), IDOK);
    EXPECT_FALSE(host.a.HasWindow());
    EXPECT_FALSE(host.b.HasWindow());
    EXPECT_TRUE(host.GetShownChildDialogs().empty());
}

TEST(ChildDialog, ScriptedDriverReachesAndRecordsTheShownPage)
{
    AFX_MAINTAIN_STATE2 state(&g_state);
    CHost host;
    CScriptedUiDriver driver;
    ASSERT_TRUE(driver.AddScript(AString(L"text 30=new; select 33=up; click 31; text 40=hidden; close")));
    CScopedUiDriver scope(&driver);
    EXPECT_EQ(host.DoModal(), IDCANCEL);
    ASSERT_EQ(driver.Records().size(), 1u);
    const UiDialogRecord& r = driver.Records()[0];
    EXPECT_EQ(r.texts.at(30), L"a");
    EXPECT_TRUE(r.visible.at(30));
    EXPECT_TRUE(r.enabled.at(31));
    EXPECT_EQ(r.texts.count(40), 0u);  // the hidden page is not recorded
    EXPECT_EQ(r.lists.at(11), (std::vector<AString>{L"One", L"Two"}));
    // Only the action on the hidden page's control failed; close ended the dialog.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], L"control 40 did not take the action");
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(host.a.clicks, 1);
    AString error;
    EXPECT_FALSE(CScriptedUiDriver::ParseScript(AString(L"close 3"), *std::make_unique<UiScript>(), &error));
}

}  // namespace
