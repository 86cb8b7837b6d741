/*
 * Runs one transient options page in an embedded sheet: DoModal makes the page and hands it over,
 * OnInitDialog creates the sheet at the placeholder, and OnOK closes the dialog only after the
 * sheet has confirmed.
 */
#include "ui/setup/CosimulationOptionsDlg.h"

#include "ui/setup/TransientOptions.h"

#include <memory>

CCosimulationOptionsDlg::CCosimulationOptionsDlg(CAnalysisOptions* options, CWnd* parent)
    : CDialog(IDD, parent), m_options(options)
{
}

INT_PTR CCosimulationOptionsDlg::DoModal()
{
    if (!m_options) return IDCANCEL;
    auto page = std::make_unique<CTransientOptions>(m_options);
    m_sheet.RemoveAllPages();
    m_sheet.AddPage(page.get());
    const INT_PTR result = CDialog::DoModal();
    // The sheet must let go of the page before the unique_ptr destroys it on return.
    m_sheet.RemoveAllPages();
    return result;
}

BOOL CCosimulationOptionsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(AString(L"Cosimulation Options"));
    for (int id : {IDC_NAME_LABEL, IDC_NAME})
        if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
    CRect frame;
    if (CWnd* placeholder = GetDlgItem(IDC_SHEET_FRAME)) placeholder->GetWindowRect(&frame);
    m_sheet.CreateEmbedded(this, frame);
    return TRUE;
}

void CCosimulationOptionsDlg::OnOK()
{
    // A page field that does not read keeps the dialog open, nothing written.
    if (!m_sheet.OnOK()) return;
    EndDialog(IDOK);
}
