// Stands for the window in which the host shows a 2-D report: it draws the report's shown
// traces, one line per curve, as a picture (an SVG file here): a Smith chart for display type 5,
// else a rectangular plot.
#pragma once

#include <string>

#include "platform/host/ui/SvgPlot.h"

class Report2D;

class ReportWindow {
public:
    static constexpr int kSmithChartDisplay = 5;
    // The reference impedance of the Smith chart, in ohms.
    static constexpr double kSmithReference = 50.0;

    explicit ReportWindow(const Report2D& report) : report_(report) {}

    bool IsSmithChart() const;
    // What the window draws. Rectangular: x the curves' x column (in the unit that suits its
    // values), y the real values, or the magnitude of complex ones; circle and region values
    // are not drawn there. Smith chart: complex values as reflection coefficients (impedances
    // "Z(...)" and admittances "Y(...)" converted against the reference), real values on
    // the real axis, circles as circles, regions by their outline or their circle. Each
    // curve's legend holds its quantity and the values of its running variables.
    svg::RectangularPlot GetRectangularPlot() const;
    svg::SmithPlot GetSmithPlot() const;
    // The picture of the report as drawn now.
    std::string Draw() const;
    // Draws the picture into the file; false, with `error` set, when it cannot be written.
    bool Save(const std::string& path, std::string& error) const;

private:
    const Report2D& report_;
};
