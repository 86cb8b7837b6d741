// The Monte Carlo report sheet of a design instance: the solutions whose data hold Monte
// Carlo trials, from which the user makes a report in the instance's "Results" folder.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/mfc/Dialog.h"

class CCSCircuitItem;
class IItem;
class OrvelSolutionMgr;

class CMonteCarloReportDlg : public CDialog {
public:
    enum { IDD = 3300 };
    enum { IDC_SOLUTIONS = 3301 };

    CMonteCarloReportDlg(CCSCircuitItem* instance, OrvelSolutionMgr* solutions, IItem* resultsFolder, CWnd* parent);

    BOOL OnInitDialog() override;
    // On OK a Monte Carlo report of the chosen solution joins the "Results" folder.
    void OnOK() override;

private:
    CCSCircuitItem* m_instance;
    OrvelSolutionMgr* m_solutions;
    IItem* m_results;
};
