/*
 * Lets a page find the wizard that holds it and sets the wizard's buttons whenever a page becomes
 * active, judging by its place in the sheet.
 */
#include "ui/setup/OrvelSimSetupWizardDlg.h"

COrvelSimSetupWizardDlg* CWizardPage::GetWizard() const { return dynamic_cast<COrvelSimSetupWizardDlg*>(GetSheet()); }

BOOL CWizardPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_initialized = true;
    return TRUE;
}

BOOL CWizardPage::OnSetActive()
{
    CPropertySheet* sheet = GetSheet();
    if (!sheet) return TRUE;
    const int index = sheet->GetPageIndex(this);
    // A single page is both first and last, so it gets Finish without Back.
    const bool last = index == sheet->GetPageCount() - 1;
    DWORD flags = 0;
    if (index > 0) flags |= PSWIZB_BACK;
    flags |= last ? PSWIZB_FINISH : PSWIZB_NEXT;
    sheet->SetWizardButtons(flags);
    return TRUE;
}

COrvelSimSetupWizardDlg::COrvelSimSetupWizardDlg(COrvelSimSetup* setup, CWnd* parent)
    : m_setup(setup), m_parent(parent)
{
    SetWizardMode();
    SetFrameTemplate(IDD);
}
