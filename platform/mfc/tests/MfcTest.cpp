/*
 * Runs command routing, menus, modal dialogs and the application class against small resource
 * tables held in memory. Loads look in the current module state, so a test must make g_state
 * current before it can find menu 7, dialog 50 or bitmap 9. DoModal passes the open dialog to the
 * driver installed at that moment, which plays the user, and OK brings the control values back
 * into the dialog's fields. Drivers are installed for a scope, so the scope object has to exist
 * before DoModal is called. Without a driver the dialog is cancelled.
 */
#include "platform/mfc/App.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"

#include <gtest/gtest.h>

namespace {

const MenuItemResource kGeneral[] = {{100, L"&First"}, {101, L"&Second"}};
const MenuItemResource kTop[] = {{0, L"General", kGeneral, 2}};
const MenuResource kMenus[] = {{7, kTop, 1}};
// Both static texts have the id -1, so that id cannot pick out one of them.
const ControlResource kControls[] = {
    {1, ControlKind::DefPushButton, L"OK"},    {2, ControlKind::PushButton, L"Cancel"},
    {10, ControlKind::CheckBox, L"Flag"},      {11, ControlKind::ComboBox, L""},
    {12, ControlKind::Edit, L""},              {13, ControlKind::PushButton, L"More"},
    {-1, ControlKind::Static, L"label"},       {-1, ControlKind::Static, L"other label"},
};
const DialogResource kDialogs[] = {{50, L"Sample", kControls, TARVIC_COUNT(kControls)}};
const BitmapResource kBitmaps[] = {{9, L"product"}};
// Each table is followed by its number of entries. Counts written as plain numbers must be changed
// by hand when a table grows.
const ResourceTable kResources{kMenus, 1, kDialogs, 1, kBitmaps, 1};
AFX_MODULE_STATE g_state{L"sample", nullptr, &kResources, nullptr, false};

// The handlers add 1, 10 and, in the derived class, 100, so the sum tells which of them ran: 111
// means each ran once.
class CSampleTarget : public CCmdTarget {
public:
    int commands = 0;
    bool enable = false;
    void OnFirst() { ++commands; }
    void OnUpdateFirst(CCmdUI* ui) { ui->Enable(enable); }
    void OnSecond() { commands += 10; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSampleTarget, CCmdTarget)
ON_COMMAND(100, OnFirst)
ON_UPDATE_COMMAND_UI(100, OnUpdateFirst)
ON_COMMAND(101, OnSecond)
END_MESSAGE_MAP()

class CDerivedTarget : public CSampleTarget {
public:
    void OnThird() { commands += 100; }
    DECLARE_MESSAGE_MAP()
};

// The second name is the class whose map is searched next. Commands 100 and 101 are reached only
// through it.
BEGIN_MESSAGE_MAP(CDerivedTarget, CSampleTarget)
ON_COMMAND(102, OnThird)
END_MESSAGE_MAP()

TEST(CmdTarget, MessageMapRoutesCommandsAndEnableState)
{
    CDerivedTarget t;
    EXPECT_TRUE(t.DoCommand(100));
    EXPECT_TRUE(t.DoCommand(101));
    EXPECT_TRUE(t.DoCommand(102)); // own map, then the base class's
    EXPECT_FALSE(t.DoCommand(103));
    EXPECT_EQ(t.commands, 111);

    CCmdUI first(100);
    // The return value says whether the command is known, not whether it is enabled: here it is
    // TRUE while the item stays disabled.
    EXPECT_TRUE(t.QueryCommandState(100, first));
    EXPECT_FALSE(first.m_bEnabled); // its update handler decides
    t.enable = true;
    EXPECT_TRUE(t.QueryCommandState(100, first));
    EXPECT_TRUE(first.m_bEnabled);
    CCmdUI second(101);
    EXPECT_TRUE(t.QueryCommandState(101, second));
    EXPECT_TRUE(second.m_bEnabled); // a handler and no update handler: enabled
    CCmdUI none(103);
    EXPECT_FALSE(t.QueryCommandState(103, none));
    EXPECT_FALSE(none.m_bEnabled);
}

TEST(Menu, LoadsFromTheCurrentModuleStateOnly)
{
    CMenu menu;
    EXPECT_FALSE(menu.LoadMenu(7)); // the program's own state has no such menu
    {
        // The state is current only until the end of this block; the check after the block sees
        // that it was put back. The loaded menu stays usable afterwards.
        AFX_MANAGE_STATE(&g_state);
        EXPECT_EQ(AfxGetModuleState(), &g_state);
        ASSERT_TRUE(menu.LoadMenu(7));
        EXPECT_FALSE(menu.LoadMenu(7)); // already loaded
        CBitmap bmp;
        EXPECT_TRUE(bmp.LoadBitmap(9));
        EXPECT_FALSE(CBitmap().LoadBitmap(8));
        // Command 101 sits in the submenu, yet it is found by its id from the top menu.
        EXPECT_TRUE(menu.SetMenuItemBitmaps(101, MF_BYCOMMAND, &bmp, &bmp));
        EXPECT_EQ(menu.FindItem(101)->checked, &bmp);
        EXPECT_FALSE(menu.SetMenuItemBitmaps(555, MF_BYCOMMAND, &bmp, &bmp));
    }
    EXPECT_NE(AfxGetModuleState(), &g_state);
    ASSERT_EQ(menu.GetMenuItemCount(), 1);
    EXPECT_EQ(menu.GetMenuString(0), L"General");
    // An entry that opens a submenu reports this value as its id, not the 0 in its resource.
    EXPECT_EQ(menu.GetMenuItemID(0), 0xFFFFFFFFu);
    CMenu* sub = menu.GetSubMenu(0);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetMenuItemID(1), 101u);
    EXPECT_EQ(sub->GetMenuString(0), L"&First");
    EXPECT_EQ(menu.GetSubMenu(5), nullptr);
    EXPECT_TRUE(menu.DestroyMenu());
    EXPECT_EQ(menu.GetMenuItemCount(), 0);
}

class CSampleDlg : public CDialog {
public:
    CSampleDlg() : CDialog(50) {}
    bool flag = false;
    AString choice;
    AString name;
    int more = 0;
    bool rejectNames = false;
    BOOL OnInitDialog() override
    {
        // The base class comes first, as it puts the fields into the controls. The combo box thus
        // gets its text before its list is filled.
        CDialog::OnInitDialog();
        auto* c = static_cast<CComboBox*>(GetDlgItem(11));
        c->AddString(L"Alpha");
        c->AddString(L"Beta");
        return TRUE;
    }
    // One function serves both directions, and m_bSaveAndValidate tells them apart. The name check
    // comes last so that it sees the text just read from control 12, and it is limited to saving
    // so that opening the dialog cannot fail.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Check(dx, 10, flag);
        DDX_CBString(dx, 11, choice);
        DDX_Text(dx, 12, name);
        if (dx->m_bSaveAndValidate && rejectNames && !name.empty()) dx->Fail();
    }
    void OnMore() { ++more; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSampleDlg, CDialog)
ON_BN_CLICKED(13, OnMore)
END_MESSAGE_MAP()

TEST(Dialog, WithoutTemplateInTheCurrentStateDoModalFails)
{
    CSampleDlg dlg;
    // Minus one differs from both IDOK and IDCANCEL, so a dialog that never opened is not taken
    // for a cancelled one.
    EXPECT_EQ(dlg.DoModal(), -1);
}

TEST(Dialog, BatchModeCancelsAndKeepsFields)
{
    AFX_MANAGE_STATE(&g_state);
    CSampleDlg dlg;
    dlg.flag = true;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL); // no driver installed
    CBatchUiDriver ok(IDOK);
    CScopedUiDriver scope(&ok);
    dlg.flag = true;
    dlg.choice = L"Beta";
    // With OK the fields go into the controls and back, so unchanged values here show that both
    // directions agree.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.flag);
    EXPECT_EQ(dlg.choice, L"Beta");
}

TEST(Dialog, ScriptedDriverActsAsAUser)
{
    AFX_MANAGE_STATE(&g_state);
    CScriptedUiDriver driver;
    CScopedUiDriver scope(&driver);
    // Scripts queue up and each DoModal uses one, in the order added. Click 1 is OK and click 13
    // reaches OnMore.
    ASSERT_TRUE(driver.AddScript(L"dialog 50: check 10=1; text 11=gamma; click 13; text 12=abc; click 1"));
    ASSERT_TRUE(driver.AddScript(L"check 10=1; click 1")); // ends without change: the box is ticked already
    ASSERT_TRUE(driver.AddScript(L"click 13"));            // not ended: Cancel

    CSampleDlg dlg;
    dlg.choice = L"Alpha";
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.flag);
    // The text is not in the list; this kind of combo box takes free text.
    EXPECT_EQ(dlg.choice, L"gamma");
    EXPECT_EQ(dlg.name, L"abc");
    EXPECT_EQ(dlg.more, 1);
    ASSERT_EQ(driver.Records().size(), 1u);
    const UiDialogRecord& r = driver.Records()[0];
    EXPECT_EQ(r.title, L"Sample");
    EXPECT_EQ(r.texts.at(11), L"Alpha"); // state when handed over
    EXPECT_EQ(r.checks.at(10), 0);
    EXPECT_EQ(r.lists.at(11), (std::vector<AString>{L"Alpha", L"Beta"}));
    EXPECT_EQ(r.result, IDOK);
    EXPECT_TRUE(r.errors.empty());

    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.flag);
    dlg.name.clear();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The third script clicked 13 before the dialog was cancelled, and that click still counts.
    EXPECT_EQ(dlg.more, 2);
    // No script left: the default answer.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(driver.Records().back().scripted);
}

TEST(Dialog, FailedExchangeKeepsTheDialogOpen)
{
    AFX_MANAGE_STATE(&g_state);
    CScriptedUiDriver driver;
    CScopedUiDriver scope(&driver);
    // The first OK fails on "bad" and leaves the dialog open. The script then empties the field,
    // and the second OK succeeds.
    ASSERT_TRUE(driver.AddScript(L"text 12=bad; click 1; text 12=; click 1"));
    CSampleDlg dlg;
    dlg.rejectNames = true;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.name, L"");
}

TEST(Dialog, ScriptTextErrors)
{
    UiScript s;
    AString err;
    // The faults are an unknown verb, a missing id, a tick value other than 0 or 1, a missing
    // value, ids that are no numbers and a missing colon.
    for (const wchar_t* bad : {L"press 1", L"click", L"check 10=2", L"text 10", L"click x", L"dialog x: click 1",
                               L"dialog 5 click 1"})
        EXPECT_FALSE(CScriptedUiDriver::ParseScript(bad, s, &err)) << AString(bad).UTF8();
    // Outer blanks and the empty step between the semicolons are skipped, leaving two actions.
    ASSERT_TRUE(CScriptedUiDriver::ParseScript(L" select 11=Beta ;; click 1 ", s, &err));
    ASSERT_EQ(s.actions.size(), 2u);
    EXPECT_EQ(s.actions[0].kind, UiAction::Select);
    EXPECT_EQ(s.actions[0].value, L"Beta");
}

TEST(Dialog, HiddenOrDisabledControlsDoNotReact)
{
    AFX_MANAGE_STATE(&g_state);
    struct HidingDlg : CSampleDlg {
        BOOL OnInitDialog() override
        {
            CSampleDlg::OnInitDialog();
            GetDlgItem(10)->ShowWindow(SW_HIDE);
            GetDlgItem(12)->EnableWindow(FALSE);
            return TRUE;
        }
    } dlg;
    CScriptedUiDriver driver;
    CScopedUiDriver scope(&driver);
    // The steps on hidden 10 and disabled 12 are each logged as an error, and the script goes on.
    // The name "beta" matches without regard to case, and the field gets the list's spelling.
    ASSERT_TRUE(driver.AddScript(L"check 10=1; text 12=x; select 11=beta; click 1"));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(dlg.flag);
    EXPECT_EQ(dlg.name, L"");
    EXPECT_EQ(dlg.choice, L"Beta");
    EXPECT_EQ(driver.Records()[0].errors.size(), 2u);
    EXPECT_FALSE(driver.Records()[0].visible.at(10));
}

class CTestApp : public CWinApp {
public:
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

TEST(App, HelpCommandGoesToTheApplicationClass)
{
    CTestApp app;
    EXPECT_TRUE(app.DoCommand(ID_HELP));
    EXPECT_EQ(app.GetHelpRequestCount(), 1);
    AFX_MANAGE_STATE(&g_state);
    // The flag is set in the current module state, so g_state must be current first.
    AfxEnableControlContainer();
    EXPECT_TRUE(g_state.m_bControlContainer);
}

} // namespace
