#include "ui/setup/OrvelSimSetupWizardDlg.h"

#include <utility>

BOOL CWizardPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_initialized = true;
    return TRUE;
}

BOOL CWizardPage::OnSetActive()
{
    if (!m_wizard) return TRUE;
    const int index = m_wizard->GetPageIndex(this);
    const bool last = index == m_wizard->GetPageCount() - 1;
    unsigned flags = 0;
    if (index > 0) flags |= PSWIZB_BACK;
    flags |= last ? PSWIZB_FINISH : PSWIZB_NEXT;
    m_wizard->SetWizardButtons(flags);
    return TRUE;
}

BEGIN_MESSAGE_MAP(COrvelSimSetupWizardDlg, CDialog)
ON_BN_CLICKED(COrvelSimSetupWizardDlg::ID_WIZBACK, OnBack)
ON_BN_CLICKED(COrvelSimSetupWizardDlg::ID_WIZNEXT, OnNext)
ON_BN_CLICKED(COrvelSimSetupWizardDlg::ID_WIZFINISH, OnFinish)
END_MESSAGE_MAP()

COrvelSimSetupWizardDlg::COrvelSimSetupWizardDlg(COrvelSimSetup* setup, CCSCircuit* design, CWnd* parent)
    : CDialog(IDD, parent), m_setup(setup), m_design(design)
{
}

COrvelSimSetupWizardDlg::~COrvelSimSetupWizardDlg()
{
    // The pages may go before the wizard: the sheet forgets them first.
    m_sheet.RemoveAllPages();
}

void COrvelSimSetupWizardDlg::AddPage(CPropertyPage* page)
{
    if (!page || m_sheet.GetPageIndex(page) >= 0) return;
    m_sheet.AddPage(page);
    if (auto* wizardPage = dynamic_cast<CWizardPage*>(page)) wizardPage->SetWizard(this);
}

void COrvelSimSetupWizardDlg::SetWizardButtons(unsigned flags)
{
    m_buttons = flags;
    ApplyButtons();
}

void COrvelSimSetupWizardDlg::ApplyButtons()
{
    if (!IsRunning()) return;
    const std::pair<int, unsigned> buttons[] = {
        {ID_WIZBACK, PSWIZB_BACK}, {ID_WIZNEXT, PSWIZB_NEXT}, {ID_WIZFINISH, PSWIZB_FINISH}};
    for (const auto& [id, flag] : buttons)
        if (CWnd* button = GetDlgItem(id)) button->EnableWindow((m_buttons & flag) ? TRUE : FALSE);
}

void COrvelSimSetupWizardDlg::SetTitle(const AString& title)
{
    m_title = title;
    if (IsRunning()) SetWindowText(title);
}

INT_PTR COrvelSimSetupWizardDlg::DoModal()
{
    const INT_PTR result = CDialog::DoModal();
    m_sheet.DestroyWindow();
    return result;
}

BOOL COrvelSimSetupWizardDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_title);
    // The pages take the frame's place; the first page shown sets the buttons.
    if (!m_sheet.Create(this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CONTROLPARENT)) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    ApplyButtons();
    return TRUE;
}

CWizardPage* COrvelSimSetupWizardDlg::ActiveWizardPage() const
{
    return dynamic_cast<CWizardPage*>(m_sheet.GetActivePage());
}

void COrvelSimSetupWizardDlg::OnBack()
{
    CWizardPage* page = ActiveWizardPage();
    const int index = m_sheet.GetActiveIndex();
    if (index <= 0 || (page && page->OnWizardBack() != CWizardPage::kMove)) return;
    m_sheet.SetActivePage(index - 1);
}

void COrvelSimSetupWizardDlg::OnNext()
{
    CWizardPage* page = ActiveWizardPage();
    if (page && page->OnWizardNext() != CWizardPage::kMove) return;
    // The page may have added the page that follows it.
    const int index = m_sheet.GetActiveIndex();
    if (index + 1 < m_sheet.GetPageCount()) m_sheet.SetActivePage(index + 1);
}

void COrvelSimSetupWizardDlg::OnFinish()
{
    CWizardPage* page = ActiveWizardPage();
    if (page && !page->OnWizardFinish()) return;
    EndDialog(ID_WIZFINISH);
}

void COrvelSimSetupWizardDlg::OnCancel()
{
    for (int i = 0; i < m_sheet.GetPageCount(); ++i)
        if (auto* page = dynamic_cast<CWizardPage*>(m_sheet.GetPage(i))) page->OnWizardCancel();
    EndDialog(IDCANCEL);
}
