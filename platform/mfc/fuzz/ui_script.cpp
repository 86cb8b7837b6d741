// UI driver script text (given on the stand-in host's command line): parsed or refused, and
// a parsed script played on a small dialog whose controls exercise the focus model: an
// edit that keeps the focus while its text holds '!', one that posts itself a Tab key-down
// when it loses the focus with '~' in its text, a drop list, a check box and buttons.
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const ControlResource kControls[] = {
    {20, ControlKind::Edit, L""},          {21, ControlKind::DropList, L""},
    {22, ControlKind::Edit, L""},          {23, ControlKind::CheckBox, L"Flag"},
    {24, ControlKind::PushButton, L"More"}, {IDOK, ControlKind::DefPushButton, L"OK"},
    {IDCANCEL, ControlKind::PushButton, L"Cancel"},
};
const DialogResource kDialogs[] = {{60, L"Fuzz", kControls, TARVIC_COUNT(kControls)}};
const ResourceTable kResources{nullptr, 0, kDialogs, 1, nullptr, 0};
AFX_MODULE_STATE g_state{L"fuzz", nullptr, &kResources, nullptr, false};

class CStubbornEdit : public CEdit {
public:
    void OnKillFocus(CWnd*) override
    {
        if (GetWindowText().Find(L'!') >= 0) SetFocus();
        if (GetWindowText().Find(L'~') >= 0) PostMessage(WM_KEYDOWN, VK_TAB);
    }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN && msg->wParam == static_cast<WPARAM>(VK_RETURN))
            msg->wParam = static_cast<WPARAM>(VK_TAB);
        return FALSE;
    }
    HBRUSH CtlColor(CDC* dc, UINT) override
    {
        if (GetWindowText().Find(L'!') < 0) return nullptr;
        dc->SetTextColor(RGB(255, 0, 0));
        return &m_brush;
    }

private:
    CBrush m_brush{RGB(255, 255, 255)};
};

class CFuzzDlg : public CDialog {
public:
    CFuzzDlg() : CDialog(60) {}
    CStubbornEdit first, second;
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        static_cast<CComboBox*>(GetDlgItem(21))->AddString(L"one");
        return TRUE;
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, 20, first);
        DDX_Control(dx, 22, second);
        dx->PrepareEditCtrl(20);
        if (dx->m_bSaveAndValidate && first.GetWindowText().Find(L'!') >= 0) dx->Fail();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    UiScript script;
    AString error;
    if (!CScriptedUiDriver::ParseScript(AString::FromUTF8(std::string(reinterpret_cast<const char*>(data), size)),
                                        script, &error))
        return 0;
    AFX_MANAGE_STATE(&g_state);
    CScriptedUiDriver driver;
    CScopedUiDriver scope(&driver);
    script.templateId = 0;
    driver.AddScript(std::move(script));
    CFuzzDlg dlg;
    const INT_PTR result = dlg.DoModal();
    if (result != IDOK && result != IDCANCEL) std::abort();
    if (driver.Records().size() != 1 || CWnd::GetFocus() != nullptr || GetKeyState(VK_SHIFT) != 0) std::abort();
    return 0;
}
