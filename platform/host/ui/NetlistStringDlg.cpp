#include "platform/host/ui/NetlistStringDlg.h"

#include "platform/mfc/ModuleState.h"

namespace {

const ControlResource kControls[] = {
    {NetlistStringDlg::IDC_TEXT, ControlKind::Edit, L""},
    {IDOK, ControlKind::DefPushButton, L"OK"},
    {IDCANCEL, ControlKind::PushButton, L"Cancel"},
};
const DialogResource kDialogs[] = {{NetlistStringDlg::IDD, L"Netlist Text", kControls, std::size(kControls)}};
const ResourceTable kResources{nullptr, 0, kDialogs, std::size(kDialogs), nullptr, 0};

AFX_MODULE_STATE* HostUiState()
{
    static AFX_MODULE_STATE state{L"host_ui", nullptr, &kResources, nullptr, false};
    return &state;
}

}  // namespace

NetlistStringDlg::NetlistStringDlg(const AString& text, CWnd* parent) : CDialog(IDD, parent), m_text(text) {}

INT_PTR NetlistStringDlg::DoModal()
{
    AFX_MANAGE_STATE(HostUiState());
    return CDialog::DoModal();
}

BOOL NetlistStringDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_TEXT, m_text);
    return TRUE;
}

void NetlistStringDlg::OnOK()
{
    m_text = GetDlgItemText(IDC_TEXT);
    CDialog::OnOK();
}
