// Stands for the drawing of the host's 2-D report window: a report's curves drawn as an SVG
// picture, either a rectangular plot or a Smith chart.
#pragma once

#include <complex>
#include <string>
#include <vector>

namespace svg {

// One curve: its legend text (the quantity and the values of the curve's running variables)
// and its points. Points whose x or y is not finite are left out (the line breaks there).
struct PlotCurve {
    std::string label;
    std::vector<double> x;
    std::vector<double> y;
};

// A rectangular plot: both axes linear, each with its name and unit.
struct RectangularPlot {
    std::string title;
    std::string xName;
    std::string xUnit;
    std::string yName;
    std::string yUnit;
    std::vector<PlotCurve> curves;
};

// A circle on a Smith chart (a stability or gain circle, a region): its centre as a
// reflection coefficient and its radius in the same measure.
struct SmithCircle {
    std::string label;
    std::complex<double> centre;
    double radius = 0.0;
};

// A Smith chart: traces given as reflection coefficients (x the real part, y the imaginary
// part), and circles.
struct SmithPlot {
    std::string title;
    std::vector<PlotCurve> traces;
    std::vector<SmithCircle> circles;
};

// The picture's size and the plotting area inside it (user units of the SVG).
inline constexpr double kWidth = 720.0;
inline constexpr double kHeight = 520.0;
inline constexpr double kPlotLeft = 80.0;
inline constexpr double kPlotTop = 50.0;
inline constexpr double kPlotRight = 520.0;
inline constexpr double kPlotBottom = 450.0;
// The Smith chart's centre and radius.
inline constexpr double kSmithCentreX = 300.0;
inline constexpr double kSmithCentreY = 260.0;
inline constexpr double kSmithRadius = 200.0;

// An axis range rounded outwards to whole steps of 1, 2 or 5 times a power of ten, with the
// step; an empty or non-finite range becomes 0 .. 1, a single value a range around it.
struct AxisRange {
    double low = 0.0;
    double high = 1.0;
    double step = 0.2;
};
AxisRange NiceRange(double low, double high);

// The reflection coefficient of an impedance against a real reference impedance.
std::complex<double> ReflectionOf(std::complex<double> impedance, double reference);

std::string WriteRectangular(const RectangularPlot& plot);
std::string WriteSmith(const SmithPlot& plot);

// Writes the text to the file through a temporary file beside it (a link at its name is
// replaced, not written through); false, with `error` set to "<file>: <cause>", when the
// file cannot be written, which leaves nothing new behind.
bool SaveFile(const std::string& path, const std::string& text, std::string& error);

// Text made safe for an SVG text node or attribute value.
std::string Escape(const std::string& text);

}  // namespace svg
