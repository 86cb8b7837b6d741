#include "ui/tools/MonteCarloReportDlg.h"

#include "engine/OrvelSimSolutionMgr.h"
#include "module/CSCircuitItem.h"

CMonteCarloReportDlg::CMonteCarloReportDlg(CCSCircuitItem* instance, OrvelSolutionMgr* solutions,
                                           IItem* resultsFolder, CWnd* parent)
    : CDialog(IDD, parent), m_instance(instance), m_solutions(solutions), m_results(resultsFolder)
{
}

BOOL CMonteCarloReportDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The host-side setups keep no solutions yet, so none offers Monte Carlo trials.
    if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SOLUTIONS))) list->ResetContent();
    return TRUE;
}

void CMonteCarloReportDlg::OnOK()
{
    if (!UpdateData(TRUE)) return;
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SOLUTIONS));
    if (m_instance && list && list->GetCurSel() >= 0)
        m_instance->DoCreateNewReport(m_results, 2, AString(L"Monte Carlo Plot "));
    EndDialog(IDOK);
}
