/*
 * Shows a text in a modal dialog's edit and stores the edited text only on OK, so leaving by
 * Cancel keeps the text as it was.
 */
#include "platform/host/ui/NetlistStringDlg.h"

#include "platform/host/ui/HostUiState.h"

NetlistStringDlg::NetlistStringDlg(const AString& text, CWnd* parent) : CDialog(IDD, parent), m_text(text)
{
    GivesBackWhenLeftAsOpened();
}

INT_PTR NetlistStringDlg::DoModal()
{
    AFX_MANAGE_STATE(HostUiModuleState());
    return CDialog::DoModal();
}

BOOL NetlistStringDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_caption.IsEmpty()) SetWindowText(m_caption);
    SetDlgItemText(IDC_TEXT, m_text);
    return TRUE;
}

void NetlistStringDlg::OnOK()
{
    // Read before the base class ends the dialog.
    m_text = GetDlgItemText(IDC_TEXT);
    CDialog::OnOK();
}
