// The co-simulation options dialog: the solution-options dialog's frame titled
// "Cosimulation Options", without the name field, holding one transient options page on the
// option set. OK applies the page to the set; Cancel leaves the set as it was.
#pragma once

#include "platform/mfc/Dialog.h"
#include "ui/setup/AnalysisOptionsSheet.h"

class CAnalysisOptions;

class CCosimulationOptionsDlg : public CDialog {
public:
    enum { IDD = 675, IDC_NAME = 1532, IDC_SHEET_FRAME = 1533, IDC_NAME_LABEL = 1563 };

    CCosimulationOptionsDlg(CAnalysisOptions* options, CWnd* parent);

    // Makes the page for the run and destroys it after; IDCANCEL without an option set.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // The embedded sheet; it holds its page while the dialog runs.
    const CAnalysisOptionsSheet& GetSheet() const { return m_sheet; }

private:
    CAnalysisOptions* m_options;
    CAnalysisOptionsSheet m_sheet;
};
