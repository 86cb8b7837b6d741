// Property sheets in wizard mode: pages shown one after the other behind Back, Next,
// Finish and Cancel, pages added and taken out while the wizard runs, the buttons the
// pages offer, the title, and the modal run's answer.
#include "platform/mfc/App.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/PropertySheet.h"
#include "platform/mfc/UiDriver.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const ControlResource kStepControls[] = {
    {200, ControlKind::Edit, L""},
};
// A frame of the module's own, with texts of its own.
const ControlResource kFrameControls[] = {
    {210, ControlKind::Static, L"", 7, 7, 300, 200},
    {ID_WIZBACK, ControlKind::PushButton, L"< Back"},
    {ID_WIZNEXT, ControlKind::DefPushButton, L"Next >"},
    {ID_WIZFINISH, ControlKind::PushButton, L"Done"},
    {IDCANCEL, ControlKind::PushButton, L"Cancel"},
};
const DialogResource kDialogs[] = {
    {81, L"", kStepControls, TARVIC_COUNT(kStepControls)},
    {82, L"", kStepControls, TARVIC_COUNT(kStepControls)},
    {83, L"", kStepControls, TARVIC_COUNT(kStepControls)},
    {90, L"", kFrameControls, TARVIC_COUNT(kFrameControls)},
};
const ResourceTable kResources{nullptr, 0, kDialogs, TARVIC_COUNT(kDialogs), nullptr, 0};
CWinApp g_app(L"Wizards");
AFX_MODULE_STATE g_state{L"wizards", nullptr, &kResources, &g_app, false};

// A step of a wizard whose answers and reactions the test sets.
class CStepPage : public CPropertyPage {
public:
    explicit CStepPage(UINT id) : CPropertyPage(id) {}
    AString text;
    DWORD buttons = PSWIZB_BACK | PSWIZB_NEXT;
    LRESULT next = 0;
    LRESULT back = 0;
    BOOL finish = TRUE;
    BOOL cancel = TRUE;
    int resets = 0;
    std::function<void()> onNext;
    BOOL OnSetActive() override
    {
        GetSheet()->SetWizardButtons(buttons);
        GetSheet()->SetTitle(AString(L"Step ") + AString(std::to_wstring(GetTemplateId())));
        return TRUE;
    }
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 200, text); }
    LRESULT OnWizardNext() override
    {
        if (onNext) onNext();
        return next;
    }
    LRESULT OnWizardBack() override { return back; }
    BOOL OnWizardFinish() override { return finish; }
    BOOL OnQueryCancel() override { return cancel; }
    void OnReset() override { ++resets; }
};

struct Wizard {
    CStepPage first{81}, second{82}, third{83};
    CPropertySheet sheet;
    Wizard()
    {
        sheet.SetWizardMode();
        sheet.AddPage(&first);
        sheet.AddPage(&second);
        first.buttons = PSWIZB_NEXT;
        second.buttons = PSWIZB_BACK | PSWIZB_FINISH;
    }
};

}  // namespace

TEST(WizardSheet, PagesFollowEachOtherAndFinishEndsTheRun)
{
    AFX_MANAGE_STATE(&g_state);
    Wizard w;
    w.sheet.SetFrameTemplate(90);
    CScriptedUiDriver driver;
    ASSERT_TRUE(driver.AddScript(L"text 200=a; click 12323; click 12325; click 12324; text 200=b; click 12323; "
                                 L"click 12324; click 12324; click 12325"));
    CScopedUiDriver scope(&driver);
    EXPECT_EQ(w.sheet.DoModal(), ID_WIZFINISH);
    const UiDialogRecord& r = driver.Records().back();
    EXPECT_EQ(r.templateId, 90u);
    EXPECT_EQ(r.title, AString(L"Step 81"));
    EXPECT_EQ(r.texts.at(ID_WIZFINISH), AString(L"Done"));
    // Back and Finish on the first page and Next on the last do not react.
    EXPECT_EQ(r.errors, (std::vector<AString>{L"control 12323 did not take the action",
                                               L"control 12325 did not take the action",
                                               L"control 12324 did not take the action"}));
    EXPECT_EQ(r.result, ID_WIZFINISH);
    EXPECT_EQ(w.first.text, AString(L"a"));   // read when it was left
    EXPECT_EQ(w.second.text, AString(L"b"));
    EXPECT_FALSE(w.first.IsRunning());
    EXPECT_FALSE(w.second.IsRunning());
    EXPECT_EQ(w.first.resets + w.second.resets, 0);
}

TEST(WizardSheet, StepsStayJumpAndChangeThePagesWhileRunning)
{
    AFX_MANAGE_STATE(&g_state);
    Wizard w;
    w.first.next = -1;
    w.second.finish = FALSE;
    std::vector<std::pair<AString, DWORD>> seen;
    CFunctionUiDriver user([&](CDialog& d) {
        auto shown = [&] { seen.emplace_back(d.GetWindowText(), w.sheet.GetWizardButtons()); };
        shown();
        EXPECT_FALSE(d.ClickTab(1));  // no tabs in a wizard
        d.ClickButton(ID_WIZNEXT);    // the page keeps the wizard on it
        shown();
        // Next adds a page and jumps to it by its template id.
        w.first.next = 83;
        w.first.onNext = [&] { w.sheet.AddPage(&w.third); };
        w.third.buttons = PSWIZB_BACK | PSWIZB_NEXT;
        d.ClickButton(ID_WIZNEXT);
        shown();
        EXPECT_EQ(w.sheet.GetActivePage(), &w.third);
        // The shown page taken out: the page before it takes its place and loses nothing.
        w.sheet.RemovePage(&w.third);
        EXPECT_FALSE(w.third.IsRunning());
        EXPECT_EQ(w.third.GetSheet(), nullptr);
        shown();
        d.ClickButton(ID_WIZFINISH);  // refused by the page
        shown();
        // A page that takes the page after it out on Next stays where it is.
        d.ClickButton(ID_WIZBACK);
        w.first.next = 0;
        w.first.onNext = [&] { w.sheet.RemovePage(1); };
        d.ClickButton(ID_WIZNEXT);
        shown();
        EXPECT_EQ(w.sheet.GetPageCount(), 1);
        d.ClickButton(IDCANCEL);
    });
    CScopedUiDriver scope(&user);
    EXPECT_EQ(w.sheet.DoModal(), IDCANCEL);
    const std::vector<std::pair<AString, DWORD>> expected = {
        {L"Step 81", PSWIZB_NEXT},
        {L"Step 81", PSWIZB_NEXT},
        {L"Step 83", PSWIZB_BACK | PSWIZB_NEXT},
        {L"Step 82", PSWIZB_BACK | PSWIZB_FINISH},
        {L"Step 82", PSWIZB_BACK | PSWIZB_FINISH},
        {L"Step 81", PSWIZB_NEXT},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(w.first.resets, 1);  // only the pages still in the sheet hear of the cancel
    EXPECT_EQ(w.second.resets, 0);
}

TEST(WizardSheet, CancelAsksTheShownPageAndTellsEveryPage)
{
    AFX_MANAGE_STATE(&g_state);
    Wizard w;
    w.second.cancel = FALSE;
    CScriptedUiDriver driver;
    ASSERT_TRUE(driver.AddScript(L"click 12324; click 2; click 12323; click 2; click 12324"));
    CScopedUiDriver scope(&driver);
    // The platform's own frame: the module has no template of that id.
    EXPECT_EQ(w.sheet.DoModal(), IDCANCEL);
    const UiDialogRecord& r = driver.Records().back();
    EXPECT_EQ(r.templateId, 0u);
    EXPECT_EQ(r.texts.at(ID_WIZBACK), AString(L"< Back"));
    EXPECT_EQ(r.texts.at(ID_WIZNEXT), AString(L"Next >"));
    EXPECT_EQ(r.errors, std::vector<AString>{L"dialog already ended before action on 12324"});
    EXPECT_EQ(w.first.resets, 1);
    EXPECT_EQ(w.second.resets, 1);
    EXPECT_EQ(w.sheet.GetFrame(), nullptr);
    // Without pages there is nothing to run.
    CPropertySheet empty;
    empty.SetWizardMode();
    EXPECT_EQ(empty.DoModal(), -1);
}

TEST(WizardSheet, BeepsAreRecordedAndPagesMayGoFirst)
{
    AFX_MANAGE_STATE(&g_state);
    CScriptedUiDriver driver;
    CScopedUiDriver scope(&driver);
    auto sheet = std::make_unique<CPropertySheet>();
    sheet->SetWizardMode();
    {
        CStepPage page(81);
        page.buttons = PSWIZB_NEXT;
        page.next = -1;
        page.onNext = [] { MessageBeep(0); };
        sheet->AddPage(&page);
        ASSERT_TRUE(driver.AddScript(L"click 12324; click 12324; click 2"));
        EXPECT_EQ(sheet->DoModal(), IDCANCEL);
        EXPECT_EQ(driver.Records().back().beeps, 2);
    }
    // The page went before its sheet and left it.
    EXPECT_EQ(sheet->GetPageCount(), 0);
    sheet.reset();
}

// A sheet that is no wizard runs in the platform's frame: its OK button ends the run and
// confirms the pages that have windows.
TEST(ModalSheet, OkConfirmsThePagesShown)
{
    AFX_MANAGE_STATE(&g_state);
    CPropertySheet sheet;
    CStepPage first(81), second(82);
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    first.SetModified();
    second.SetModified();
    CScriptedUiDriver driver;
    ASSERT_TRUE(driver.AddScript(L"text 200=x; click 1"));
    CScopedUiDriver scope(&driver);
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(driver.Records().back().errors.empty());
    EXPECT_EQ(first.text, AString(L"x"));
    EXPECT_FALSE(first.IsModified());
    EXPECT_TRUE(second.IsModified()) << "a page never shown has nothing to confirm";
}
