// The dialog "Oscillator Design Analysis" that shows the result of an oscillator resonance
// search: it holds the "Oscillation Plot" report it is given (owned by its creator) while
// it runs modally; "&Close" ends it like OK.
#pragma once

#include "platform/mfc/Dialog.h"

class Report2D;

class COscillationPlot : public CDialog {
public:
    enum { IDD = 342, IDC_PLOT = 1541, IDC_RESONANCES = 1557, IDC_CLOSE = 8 };

    // (the report shown, the parent window or null)
    COscillationPlot(Report2D* report, CWnd* parent);

    Report2D* GetReport() const { return m_report; }

private:
    void OnCloseClicked() { EndDialog(IDOK); }

    Report2D* m_report;

    DECLARE_MESSAGE_MAP()
};
