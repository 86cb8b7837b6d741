/*
 * Builds rectangular plots and Smith charts as SVG text and saves them to a file. Both writers put
 * out the header and title, then the grid, then the curves and the legend, each mapping data to
 * picture units with its own pair of lambdas. A curve's colour and its legend row depend on the
 * same index, so both must be counted in the same order. SaveFile is separate: it takes any
 * finished text.
 */
#include "platform/host/ui/SvgPlot.h"

#include "platform/host/core/OutputFiles.h"
#include "platform/host/core/TabFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace svg {
namespace {

// The curve colours, in turn.
const char* const kPalette[] = {"#1f5fbf", "#c0392b", "#2e8b57", "#8e44ad", "#d35400", "#16a085", "#7f8c8d", "#b7950b"};
constexpr size_t kPaletteSize = sizeof(kPalette) / sizeof(kPalette[0]);

// Wraps around: with eight colours, index 8 gets the first one again.
const char* Colour(size_t index) { return kPalette[index % kPaletteSize]; }

// A coordinate with two decimals; never "-0.00".
std::string Num(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s(buf);
    // A small negative such as -0.004 rounds to "-0.00".
    if (s == "-0.00") s = "0.00";
    return s;
}

// A tick label: the shortest plain form of the value.
std::string Label(double v)
{
    // Computing a tick can leave a residue such as 1e-17 where zero is meant; without this the
    // label would show it.
    if (std::fabs(v) < 1e-12) v = 0.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string AxisTitle(const std::string& name, const std::string& unit)
{
    return unit.empty() ? name : name + " [" + unit + "]";
}

void Header(std::ostringstream& out)
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Num(kWidth) << "\" height=\"" << Num(kHeight)
        << "\" viewBox=\"0 0 " << Num(kWidth) << ' ' << Num(kHeight) << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
}

void Title(std::ostringstream& out, const std::string& title, double centreX)
{
    if (title.empty()) return;
    out << "<text class=\"title\" x=\"" << Num(centreX) << "\" y=\"30.00\" text-anchor=\"middle\" font-size=\"16\">"
        << Escape(title) << "</text>\n";
}

// The legend at the right of the plotting area: a swatch of the curve's colour and its text.
void Legend(std::ostringstream& out, const std::vector<std::string>& labels)
{
    if (labels.empty()) return;
    out << "<g class=\"legend\">\n";
    for (size_t i = 0; i < labels.size(); ++i) {
        // Rows are 20 units apart, the first at y = 60 and the second at y = 80.
        const double y = kPlotTop + 10.0 + 20.0 * static_cast<double>(i);
        out << "<line x1=\"" << Num(kPlotRight + 20.0) << "\" y1=\"" << Num(y) << "\" x2=\"" << Num(kPlotRight + 45.0)
            << "\" y2=\"" << Num(y) << "\" stroke=\"" << Colour(i) << "\" stroke-width=\"2\"/>"
            << "<text x=\"" << Num(kPlotRight + 50.0) << "\" y=\"" << Num(y + 4.0) << "\">" << Escape(labels[i])
            << "</text>\n";
    }
    out << "</g>\n";
}

// One curve as polylines through its finite points (a point standing alone gets a marker).
// `map` turns a data point into picture coordinates.
template <typename Map>
void Curve(std::ostringstream& out, const PlotCurve& curve, size_t index, Map map)
{
    out << "<g class=\"curve\" stroke=\"" << Colour(index) << "\" fill=\"none\" stroke-width=\"1.5\">\n";
    // If the lengths differ, the surplus values of the longer list are not drawn.
    const size_t n = std::min(curve.x.size(), curve.y.size());
    std::vector<std::pair<double, double>> run;
    // Writes the finite points gathered so far and empties the run. For y values 1, 2, NaN, 3 the
    // first two points become a polyline, and the 3 becomes a marker because a polyline of one
    // point would show no line.
    auto flush = [&]() {
        if (run.size() == 1) {
            out << "<circle class=\"marker\" cx=\"" << Num(run[0].first) << "\" cy=\"" << Num(run[0].second)
                << "\" r=\"3.00\" fill=\"" << Colour(index) << "\"/>\n";
        } else if (run.size() > 1) {
            out << "<polyline points=\"";
            for (size_t k = 0; k < run.size(); ++k) {
                if (k) out << ' ';
                out << Num(run[k].first) << ',' << Num(run[k].second);
            }
            out << "\"/>\n";
        }
        run.clear();
    };
    for (size_t k = 0; k < n; ++k) {
        if (!std::isfinite(curve.x[k]) || !std::isfinite(curve.y[k])) {
            flush();
            continue;
        }
        run.push_back(map(curve.x[k], curve.y[k]));
    }
    // The last run has no non-finite point after it to end it.
    flush();
    out << "</g>\n";
}

// Only widens the bounds it is given, so one pair can gather several curves. If no value is
// finite, the bounds stay as they were.
void Extent(const std::vector<double>& values, double& low, double& high)
{
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        low = std::min(low, v);
        high = std::max(high, v);
    }
}

}  // namespace

std::string Escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Bytes of 0x80 and above pass unchanged, which keeps UTF-8 text whole. The cast to
        // unsigned char below matters for this: where char is signed, such bytes are negative and
        // would be turned into spaces.
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // Control characters are not allowed in XML text; tabs and line ends are.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') out += ' ';
            else out += c;
        }
    }
    return out;
}

AxisRange NiceRange(double low, double high)
{
    AxisRange r;
    if (!std::isfinite(low) || !std::isfinite(high) || low > high) return r;
    if (low == high) {
        // Without padding the span, and so the step, would be zero. A lone 50 is padded to 45 ..
        // 55 and comes out as 44 .. 56 with step 2.
        const double pad = low == 0.0 ? 1.0 : std::fabs(low) * 0.1;
        low -= pad;
        high += pad;
    }
    const double raw = (high - low) / 5.0;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / mag;
    const double step = (norm <= 1.0 ? 1.0 : norm <= 2.0 ? 2.0 : norm <= 5.0 ? 5.0 : 10.0) * mag;
    // A span too wide for a double makes the step infinite; the default range is returned then.
    if (!std::isfinite(step) || step <= 0.0) return r;
    r.step = step;
    // The 1e-9 absorbs rounding in the division. In doubles 0.6 / 0.2 falls just under 3, and a
    // plain floor would start the axis at 0.4 instead of 0.6.
    r.low = std::floor(low / step + 1e-9) * step;
    r.high = std::ceil(high / step - 1e-9) * step;
    if (r.high <= r.low) r.high = r.low + step;
    return r;
}

std::complex<double> ReflectionOf(std::complex<double> impedance, double reference)
{
    const std::complex<double> sum = impedance + reference;
    if (std::abs(sum) == 0.0) return {-1.0, 0.0};  // a short against a zero reference
    // Tested before the division, which would turn infinity over infinity into NaN. A NaN
    // impedance takes this way too.
    if (!std::isfinite(impedance.real()) || !std::isfinite(impedance.imag())) return {1.0, 0.0};  // an open
    return (impedance - reference) / sum;
}

std::string WriteRectangular(const RectangularPlot& plot)
{
    // The bounds start inverted, so the first finite value sets both. With no finite value they
    // stay infinite and NiceRange gives 0 .. 1. The two axes are measured separately: an x value
    // counts even where its y is NaN and the point is not drawn.
    double xl = HUGE_VAL, xh = -HUGE_VAL, yl = HUGE_VAL, yh = -HUGE_VAL;
    for (const PlotCurve& c : plot.curves) {
        Extent(c.x, xl, xh);
        Extent(c.y, yl, yh);
    }
    const AxisRange xr = NiceRange(xl, xh);
    const AxisRange yr = NiceRange(yl, yh);
    // On an axis from 0 to 10, x = 5 lands at 80 + 0.5 * 440 = 300. NiceRange spreads a single
    // value, so a constant curve does not make the divisor zero.
    auto px = [&](double x) { return kPlotLeft + (x - xr.low) / (xr.high - xr.low) * (kPlotRight - kPlotLeft); };
    // SVG's y grows downwards, so the value is subtracted from the bottom edge: 5 on a 0 to 10
    // axis lands at 450 - 0.5 * 400 = 250.
    auto py = [&](double y) { return kPlotBottom - (y - yr.low) / (yr.high - yr.low) * (kPlotBottom - kPlotTop); };

    std::ostringstream out;
    Header(out);
    Title(out, plot.title, (kPlotLeft + kPlotRight) / 2.0);

    out << "<g class=\"grid\" stroke=\"#d8d8d8\" stroke-width=\"0.5\">\n";
    // Labels are gathered while the lines are written and put out in a group of their own, since
    // text inside the grid group would inherit its grey stroke.
    std::ostringstream labels;
    // Each tick is computed from its index, so rounding errors do not add up. The slack of a
    // millionth of a step keeps the last tick, and the bound of 100 ends the loop whatever the
    // range.
    for (int i = 0; i <= 100; ++i) {
        const double v = xr.low + i * xr.step;
        if (v > xr.high + xr.step * 1e-6) break;
        out << "<line x1=\"" << Num(px(v)) << "\" y1=\"" << Num(kPlotTop) << "\" x2=\"" << Num(px(v)) << "\" y2=\""
            << Num(kPlotBottom) << "\"/>\n";
        labels << "<text x=\"" << Num(px(v)) << "\" y=\"" << Num(kPlotBottom + 16.0) << "\" text-anchor=\"middle\">"
               << Label(v) << "</text>\n";
    }
    for (int i = 0; i <= 100; ++i) {
        const double v = yr.low + i * yr.step;
        if (v > yr.high + yr.step * 1e-6) break;
        out << "<line x1=\"" << Num(kPlotLeft) << "\" y1=\"" << Num(py(v)) << "\" x2=\"" << Num(kPlotRight) << "\" y2=\""
            << Num(py(v)) << "\"/>\n";
        labels << "<text x=\"" << Num(kPlotLeft - 6.0) << "\" y=\"" << Num(py(v) + 4.0) << "\" text-anchor=\"end\">"
               << Label(v) << "</text>\n";
    }
    out << "</g>\n";
    out << "<rect class=\"frame\" x=\"" << Num(kPlotLeft) << "\" y=\"" << Num(kPlotTop) << "\" width=\""
        << Num(kPlotRight - kPlotLeft) << "\" height=\"" << Num(kPlotBottom - kPlotTop)
        << "\" fill=\"none\" stroke=\"black\"/>\n";
    out << "<g class=\"ticks\">\n" << labels.str() << "</g>\n";
    out << "<text class=\"axis-title\" x=\"" << Num((kPlotLeft + kPlotRight) / 2.0) << "\" y=\""
        << Num(kPlotBottom + 38.0) << "\" text-anchor=\"middle\">" << Escape(AxisTitle(plot.xName, plot.xUnit))
        << "</text>\n";
    const double yTitleY = (kPlotTop + kPlotBottom) / 2.0;
    // Turned about its own anchor point, so the title stays centred on the height of the plotting
    // area.
    out << "<text class=\"axis-title\" x=\"24.00\" y=\"" << Num(yTitleY) << "\" text-anchor=\"middle\" transform=\"rotate(-90 24.00 "
        << Num(yTitleY) << ")\">" << Escape(AxisTitle(plot.yName, plot.yUnit)) << "</text>\n";

    std::vector<std::string> legend;
    for (size_t i = 0; i < plot.curves.size(); ++i) {
        Curve(out, plot.curves[i], i, [&](double x, double y) { return std::make_pair(px(x), py(y)); });
        // A curve without a label still gets its entry; leaving it out would shift the later rows
        // to wrong colours.
        legend.push_back(plot.curves[i].label);
    }
    Legend(out, legend);
    out << "</svg>\n";
    return out.str();
}

std::string WriteSmith(const SmithPlot& plot)
{
    // The reflection 1 + 0j lands at x = 500 and 0 + 1j at y = 60; the imaginary axis points up,
    // against SVG's y.
    auto gx = [](double re) { return kSmithCentreX + kSmithRadius * re; };
    auto gy = [](double im) { return kSmithCentreY - kSmithRadius * im; };

    std::ostringstream out;
    Header(out);
    Title(out, plot.title, kSmithCentreX);

    out << "<g class=\"smith-grid\" fill=\"none\" stroke=\"#b0b0b0\" stroke-width=\"0.75\">\n";
    out << "<circle class=\"unit-circle\" cx=\"" << Num(kSmithCentreX) << "\" cy=\"" << Num(kSmithCentreY) << "\" r=\""
        << Num(kSmithRadius) << "\" stroke=\"black\"/>\n";
    out << "<line x1=\"" << Num(gx(-1.0)) << "\" y1=\"" << Num(gy(0.0)) << "\" x2=\"" << Num(gx(1.0)) << "\" y2=\""
        << Num(gy(0.0)) << "\"/>\n";
    const double steps[] = {0.2, 0.5, 1.0, 2.0, 5.0};
    std::ostringstream labels;
    // Constant resistance r: the circle of centre r/(1+r) and radius 1/(1+r).
    for (double r : steps) {
        // For r = 1 the centre is 0.5, so x = 400 with radius 100: the circle runs from the
        // chart's centre to the open at x = 500.
        out << "<circle class=\"resistance\" cx=\"" << Num(gx(r / (1.0 + r))) << "\" cy=\"" << Num(gy(0.0)) << "\" r=\""
            << Num(kSmithRadius / (1.0 + r)) << "\"/>\n";
        // (r - 1) / (r + 1) is where the circle crosses the real axis on its left, which for r = 1
        // is the chart's centre.
        labels << "<text x=\"" << Num(gx((r - 1.0) / (r + 1.0)) + 2.0) << "\" y=\"" << Num(gy(0.0) - 3.0) << "\">"
               << Label(r) << "</text>\n";
    }
    // Constant reactance x: the part inside the unit circle of the circle of centre (1, 1/x) and
    // radius 1/|x|, from the rim (the reflection of j x) to the open at (1, 0).
    for (double x : steps) {
        for (double sign : {1.0, -1.0}) {
            const double xs = sign * x;
            const std::complex<double> rim = ReflectionOf({0.0, xs}, 1.0);
            // The part inside the rim is less than half a circle, so the large-arc flag is 0. The
            // sweep flag changes with the sign to bend the arc inwards: for x = 1 it goes from
            // (300, 60) to (500, 260) around (500, 60).
            out << "<path class=\"reactance\" d=\"M " << Num(gx(rim.real())) << ' ' << Num(gy(rim.imag())) << " A "
                << Num(kSmithRadius / x) << ' ' << Num(kSmithRadius / x) << " 0 0 " << (sign > 0 ? 0 : 1) << ' '
                << Num(gx(1.0)) << ' ' << Num(gy(0.0)) << "\"/>\n";
            // The factor 1.06 moves the label 12 units outside the rim.
            labels << "<text x=\"" << Num(gx(rim.real() * 1.06)) << "\" y=\"" << Num(gy(rim.imag() * 1.06) + 4.0)
                   << "\" text-anchor=\"middle\">" << Label(xs) << "</text>\n";
        }
    }
    out << "</g>\n";
    out << "<g class=\"smith-labels\" font-size=\"9\" fill=\"#606060\">\n" << labels.str() << "</g>\n";

    std::vector<std::string> legend;
    // Runs on from the traces into the circles, just as the legend entries do.
    size_t index = 0;
    for (const PlotCurve& trace : plot.traces) {
        Curve(out, trace, index++, [&](double re, double im) { return std::make_pair(gx(re), gy(im)); });
        legend.push_back(trace.label);
    }
    for (const SmithCircle& c : plot.circles) {
        if (!std::isfinite(c.centre.real()) || !std::isfinite(c.centre.imag()) || !std::isfinite(c.radius) ||
            c.radius < 0.0) {
            // A circle that cannot be drawn still uses up its colour and legend row, so the
            // circles after it keep matching theirs.
            ++index;
            legend.push_back(c.label);
            continue;
        }
        out << "<circle class=\"region\" cx=\"" << Num(gx(c.centre.real())) << "\" cy=\"" << Num(gy(c.centre.imag()))
            << "\" r=\"" << Num(kSmithRadius * c.radius) << "\" fill=\"none\" stroke=\"" << Colour(index++)
            << "\" stroke-dasharray=\"4 2\"/>\n";
        legend.push_back(c.label);
    }
    Legend(out, legend);
    out << "</svg>\n";
    return out.str();
}

// A non-empty text from Refusal ends the call before anything is written and becomes part of the
// error.
bool SaveFile(const std::string& path, const std::string& text, std::string& error)
{
    // A picture is a file of its own: a link at its name is replaced, never written through,
    // and it is never a file the command reads or a project keeps.
    if (const std::string refusal = outputfiles::Refusal(path); !refusal.empty()) {
        error = "the picture " + refusal + "; nothing was written";
        return false;
    }
    return tabfile::WriteAtomically(path, text, &error, tabfile::LinkAtPath::kReplace);
}

}  // namespace svg
