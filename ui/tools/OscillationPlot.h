// The dialog "Oscillator Design Analysis" that shows the result of an oscillator resonance
// search: the "Oscillation Plot" report it is given (owned by its creator; its first trace
// the real part of the probe quantity over frequency, its second the imaginary part) drawn
// in its plot area, and the list of resonant frequencies, where the imaginary part crosses
// zero while the real part is negative. "&Close" ends it like OK.
#pragma once

#include <memory>
#include <vector>

#include "platform/host/ui/SvgPlot.h"
#include "platform/mfc/DialogResizer.h"

class Report2D;

class COscillationPlot : public CResizableDialog {
public:
    enum { IDD = 342, IDC_PLOT = 1541, IDC_RESONANCES = 1557, IDC_CLOSE = 8 };

    // (the report shown, the parent window or null)
    COscillationPlot(Report2D* report, CWnd* parent);
    ~COscillationPlot() override;

    BOOL OnInitDialog() override;

    Report2D* GetReport() const { return m_report; }
    // The plot drawn on opening (the curves of the report's traces), null before; and the
    // rectangle it covers, in the dialog's client coordinates.
    const svg::RectangularPlot* GetPlot() const { return m_plot.get(); }
    const CRect& GetPlotRect() const { return m_plotRect; }

    // The frequencies at which the imaginary part crosses (or touches) zero between two
    // neighbouring points with a negative real part at the crossing, read linearly between
    // the two points; a zero at a point is found from both intervals around it. False (and
    // nothing found), reported, when the three lists differ in length.
    static bool FindResonantFrequencies(const std::vector<double>& x, const std::vector<double>& re,
                                        const std::vector<double>& im, std::vector<double>& found);
    // Refills the list from the report: searched only for exactly two traces whose curves
    // have real columns of one length; "No resonant frequency" when the search finds none.
    void FillResonanceList();
    // The line of one resonant frequency: its value text in the frequency unit that suits it.
    static AString FormatFrequency(double hertz);

protected:
    // The plot keeps the frame's left and top and extends to the new right and bottom edges.
    void OnSize(UINT type, int width, int height) override;

private:
    void OnCloseClicked() { EndDialog(IDOK); }
    void CreatePlot();

    Report2D* m_report;
    std::unique_ptr<svg::RectangularPlot> m_plot;
    CRect m_plotRect;

    DECLARE_MESSAGE_MAP()
};
