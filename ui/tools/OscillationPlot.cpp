#include "ui/tools/OscillationPlot.h"

BEGIN_MESSAGE_MAP(COscillationPlot, CDialog)
ON_BN_CLICKED(COscillationPlot::IDC_CLOSE, OnCloseClicked)
END_MESSAGE_MAP()

COscillationPlot::COscillationPlot(Report2D* report, CWnd* parent) : CDialog(IDD, parent), m_report(report) {}
