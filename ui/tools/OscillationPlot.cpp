/*
 * Presents the result of an oscillator search in a dialog. On opening it first takes the drawing
 * from the report window into a plot, then works out the resonance list from the columns of the
 * report's two traces. Plot and list share just the report pointer, which is kept but not deleted
 * here, so the report must outlive the dialog.
 */
#include "ui/tools/OscillationPlot.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "platform/host/core/Assert.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/ReportWindow.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"

namespace {

const char kSource[] = "OscillationPlot";
constexpr double kTiny = 1e-100;

// The real values of a column of the trace's first curve (y, else x): a real column's own; of a
// complex column (the probe quantity as the result gives it), its real or imaginary parts, the
// part the trace shows. False, reported, when the trace has no such column.
bool TraceColumn(const Trace& trace, bool y, bool imaginary, std::vector<double>& values)
{
    values.clear();
    const std::vector<CurveRecord>& curves = trace.GetCurves();
    const Column* column = curves.empty() ? nullptr : (y ? curves.front().y : curves.front().x).get();
    const DoubleColumn* real = column ? column->GetDoubleColumn() : nullptr;
    // Complex values are accepted for y alone. A complex x column leaves both pointers null and is
    // reported like a missing one.
    const ComplexColumn* complex = column && y ? column->GetComplexColumn() : nullptr;
    if (!BRV_ASSERT_TEXT(kSource, real != nullptr || complex != nullptr, "column")) return false;
    if (real) {
        values = real->GetValues();
        return true;
    }
    for (const std::complex<double>& v : complex->GetValues()) values.push_back(imaginary ? v.imag() : v.real());
    return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(COscillationPlot, CResizableDialog)
ON_BN_CLICKED(COscillationPlot::IDC_CLOSE, OnCloseClicked)
END_MESSAGE_MAP()

COscillationPlot::COscillationPlot(Report2D* report, CWnd* parent) : CResizableDialog(IDD, parent), m_report(report)
{
}

COscillationPlot::~COscillationPlot() = default;

BOOL COscillationPlot::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    CreatePlot();
    FillResonanceList();
    return TRUE;
}

void COscillationPlot::CreatePlot()
{
    m_plot = std::make_unique<svg::RectangularPlot>();
    if (CWnd* frame = GetDlgItem(IDC_PLOT)) frame->GetWindowRect(&m_plotRect);
    if (m_report) *m_plot = ReportWindow(*m_report).GetRectangularPlot();
}

void COscillationPlot::OnSize(UINT type, int width, int height)
{
    CResizableDialog::OnSize(type, width, height);
    // Windows can send a size message while the dialog is still being created, before CreatePlot
    // has run.
    if (!m_plot) return;
    m_plotRect.right = std::max(width, m_plotRect.left);
    m_plotRect.bottom = std::max(height, m_plotRect.top);
}

bool COscillationPlot::FindResonantFrequencies(const std::vector<double>& x, const std::vector<double>& re,
                                               const std::vector<double>& im, std::vector<double>& found)
{
    found.clear();
    const size_t count = x.size();
    if (!BRV_ASSERT_TEXT(kSource, count == re.size() && count == im.size(),
                         "count == re.size() && count == im.size()"))
        return false;
    // Each interval is tested by itself. With x from 10 to 14 and im from -1 to 3, d is 4 and t is
    // 0.75, so the frequency is 14 - 0.75 * 4 = 11.
    for (size_t i = 1; i < count; ++i) {
        const double a = im[i - 1];
        const double b = im[i];
        if (!(a * b < 0 || std::fabs(a) < kTiny || std::fabs(b) < kTiny)) continue;
        const double d = std::fabs(b - a);
        // t is the share of the interval to go back from point i. An end value of zero gives t = 0
        // or 1, the point itself; two ends that are almost equal would divide by nearly zero, so
        // the middle is taken.
        const double t = d > kTiny ? std::fabs(b) / d : 0.5;
        const double real = re[i] - t * (re[i] - re[i - 1]);
        if (!(real < 0)) continue;
        found.push_back(x[i] - t * (x[i] - x[i - 1]));
    }
    return true;
}

AString COscillationPlot::FormatFrequency(double hertz)
{
    const FloatValue value(hertz, Units::GetScaleUnits(hertz, Units::kFrequencyDefault));
    return value.GetValueText();
}

void COscillationPlot::FillResonanceList()
{
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RESONANCES));
    if (!list) return;
    list->ResetContent();
    // The list is already emptied here, so an early return leaves it blank. The "No resonant
    // frequency" line therefore means that a search ran and found nothing.
    if (!m_report || m_report->GetTraces().size() != 2) return;
    // The real part first, the imaginary part second.
    const Trace& first = *m_report->GetTraces()[0];
    const Trace& second = *m_report->GetTraces()[1];
    std::vector<double> x, re, im;
    if (!TraceColumn(first, false, false, x) || !TraceColumn(first, true, false, re) ||
        !TraceColumn(second, true, true, im))
        return;
    std::vector<double> frequencies;
    if (!FindResonantFrequencies(x, re, im, frequencies)) return;
    for (double f : frequencies) list->AddString(FormatFrequency(f));
    if (frequencies.empty()) list->AddString(AString(L"No resonant frequency"));
}
