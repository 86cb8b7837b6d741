/*
 * Runs a modal dialog over one options block that the caller owns. DoModal builds the option pages
 * for a single run and lends them to the sheet, OnInitDialog embeds that sheet in the window and
 * picks the first page, and OnOK checks the name, lets the sheet store its pages and writes the
 * name to the block last. The view-only flag has to be set before DoModal, which passes it on to
 * the pages.
 */
#include "setups/OrvelSimAnalysisOptionsDlg.h"

#include "setups/OrvelSimSetupMgr.h"
#include "platform/host/design/Desktop.h"
#include "setups/AnalysisKind.h"
#include "setups/OrvelSimAnalysisOptions.h"
#include "setups/SetupMessageBox.h"
#include "ui/setup/DCOptions.h"
#include "ui/setup/GeneralOptions.h"
#include "ui/setup/HBOptions.h"
#include "ui/setup/OscillatorOptions.h"
#include "ui/setup/TransientOptions.h"

COrvelSimAnalysisOptionsDlg::COrvelSimAnalysisOptionsDlg(COrvelSimAnalysisOptions* block, int analysisKind,
                                                         CWnd* parent)
    : CDialog(IDD, parent), m_block(block), m_analysisKind(analysisKind)
{
    // The starting name is kept apart from the edited text, so that OnOK can accept an unchanged
    // name without asking IsNameFree.
    if (m_block)
        m_keptName = m_nameText = m_block->GetName();
}

// The results index the pages in the order DoModal adds them, so the two must change together:
// kAnalysisLNA gives 2, the DC page, and an unlisted kind gives 0, the general page.
int COrvelSimAnalysisOptionsDlg::PageForAnalysisKind(int kind)
{
    switch (kind) {
    case kAnalysisHB: case kAnalysisTVNoise: case kAnalysisPXF: case kAnalysisEnvelope: return 1;
    case kAnalysisTRAN: return 3;
    case kAnalysisDC: case kAnalysisLNA: return 2;
    case kAnalysisOSC: return 4;
    default: return 0;
    }
}

INT_PTR COrvelSimAnalysisOptionsDlg::DoModal()
{
    if (!m_block)
        return IDCANCEL;
    std::vector<std::unique_ptr<CAnalysisOptionsPage>> pages;
    pages.push_back(std::make_unique<CGeneralOptions>(m_block));
    pages.push_back(std::make_unique<CHBOptions>(m_block));
    pages.push_back(std::make_unique<CDCOptions>(m_block));
    pages.push_back(std::make_unique<CTransientOptions>(m_block));
    pages.push_back(std::make_unique<COscillatorOptions>(m_block));
    m_sheet.RemoveAllPages();
    for (auto& page : pages) {
        page->SetViewOnly(m_viewOnly);
        m_sheet.AddPage(page.get());
    }
    const INT_PTR result = CDialog::DoModal();
    // The sheet holds plain pointers into `pages`, so it must be emptied before the vector
    // destroys them on return.
    m_sheet.RemoveAllPages();  // the pages go with the run
    return result;
}

void COrvelSimAnalysisOptionsDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_NAME, m_nameText);
}

BOOL COrvelSimAnalysisOptionsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    UpdateData(FALSE);
    CRect frame;
    if (CWnd* placeholder = GetDlgItem(IDC_SHEET_FRAME))
        placeholder->GetWindowRect(&frame);
    m_sheet.CreateEmbedded(this, frame);
    m_sheet.SetActivePage(PageForAnalysisKind(m_analysisKind));
    if (m_viewOnly) {
        if (CWnd* name = GetDlgItem(IDC_NAME))
            name->EnableWindow(FALSE);
        SetWindowText(GetWindowText() + L" (view only)");
    }
    return TRUE;
}

bool COrvelSimAnalysisOptionsDlg::IsNameFree(const AString& name) const
{
    COrvelSimSetupMgr* manager = m_block ? dynamic_cast<COrvelSimSetupMgr*>(m_block->GetDataBlockMgr()) : nullptr;
    // The setups share their names with the design's imported items.
    if (manager && manager->IsImportedDataName(name))
        return false;
    if (!m_namesInUse)
        return !manager || manager->IsNameUnique(name);
    for (const AString& used : *m_namesInUse) {
        if (used.EqualsNoCase(name))
            return false;
    }
    // A block of the options type with this name is no clash here, since the list already stands
    // for the names in use.
    const CDataBlock* other = manager ? manager->GetByName(name) : nullptr;
    return !other || other->GetType() == kAnalysisOptionsType;
}

void COrvelSimAnalysisOptionsDlg::OnOK()
{
    if (m_viewOnly) {
        EndDialog(IDOK);
        return;
    }
    UpdateData(TRUE);
    const AString name = m_nameText.Trimmed();
    if (!name.IsLabel() || (!name.EqualsNoCase(m_keptName) && !IsNameFree(name))) {
        ShowSetupMessage(this, IDS_INVALID_NAME, MB_OK);
        GotoDlgCtrl(GetDlgItem(IDC_NAME));
        return;
    }
    // A page field that does not read keeps the dialog open, nothing written.
    if (!m_sheet.OnOK())
        return;
    // Reached only after the sheet has accepted its pages, so a refused page leaves the block's
    // name as it was.
    m_block->SetName(name);
    EndDialog(IDOK);
}
