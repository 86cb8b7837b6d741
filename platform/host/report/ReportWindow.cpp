/*
 * Turns the shown traces of a report into plot data and hands that to the SVG writer. Draw picks
 * the chart by the report's display type, has GetSmithPlot or GetRectangularPlot collect the
 * curves, and passes the result on; Save writes what Draw returns. Both collectors go through
 * ShownCurves and LegendOf, so they agree on which curves appear and how they are labelled. The
 * plot data is built afresh on each call, and the report is only read.
 */
#include "platform/host/report/ReportWindow.h"

#include "platform/host/report/Column.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/Trace.h"
#include "platform/host/values/Units.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

namespace {

// The legend text of a curve: its quantity and its running variables' values.
std::string LegendOf(const CurveRecord& curve)
{
    // With quantity S(2,1) and a running variable $w of 1 the text is "S(2,1) $w=1". The %g format
    // keeps six significant digits, so values differing only beyond those, such as 1.2345671 and
    // 1.2345672, get the same legend.
    std::string text = curve.quantity.UTF8();
    for (const auto& [name, value] : curve.running) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", value);
        text.append(" ").append(name.UTF8()).append("=").append(buf);
    }
    return text;
}

// The curves of the shown traces, trace by trace.
std::vector<const CurveRecord*> ShownCurves(const Report2D& report, std::vector<const Trace*>* traces = nullptr)
{
    // The pointers refer to curves held by the report's traces, so they must not outlive a change
    // to those traces.
    std::vector<const CurveRecord*> curves;
    for (const auto& trace : report.GetTraces()) {
        if (report.GetTraceFlag(trace->GetID()) == 0) continue;
        if (traces) traces->push_back(trace.get());
        for (const CurveRecord& c : trace->GetCurves()) curves.push_back(&c);
    }
    return curves;
}

// The real values of a column of doubles, or of the real parts of complex ones.
std::vector<double> RealValues(const Column* column)
{
    // A missing column, or one holding neither doubles nor complex numbers, gives an empty list.
    if (!column) return {};
    if (const DoubleColumn* d = column->GetDoubleColumn()) return d->GetValues();
    std::vector<double> values;
    if (const ComplexColumn* c = column->GetComplexColumn())
        for (const std::complex<double>& v : c->GetValues()) values.push_back(v.real());
    return values;
}

// Names joined in the order first met, each once.
std::string JoinOnce(const std::vector<std::string>& names)
{
    std::vector<std::string> seen;
    std::string text;
    for (const std::string& n : names) {
        // Empty names are dropped too, so they leave no stray commas: "F", "", "F", "P" gives "F,
        // P".
        if (n.empty() || std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
        seen.push_back(n);
        text += (text.empty() ? "" : ", ") + n;
    }
    return text;
}

// The unit text of a column's unit, and the values scaled to the unit that suits the
// largest of them (1e9 Hz shown as 1 GHz).
std::string ScaleToUnit(int units, std::vector<double>& values)
{
    // Without a real unit the values stay as they are and no unit text is returned.
    if (!Units::GetUnitDef(units) || units == Units::kNoUnit || units == Units::kNoneUnit) return std::string();
    // Only finite values take part, since one infinity would otherwise decide the unit for the
    // whole axis. With no finite value the largest stays 0.
    double largest = 0.0;
    for (double v : values)
        if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
    const int shown = Units::GetScaleUnits(largest, units);
    // Converted by way of SI, so the column's unit need not be the base unit: 2500 MHz is first
    // 2.5e9 Hz and then 2.5 if GHz is the unit chosen.
    for (double& v : values) v = Units::ConvertFromSI(Units::ConvertToSI(v, units), shown);
    return Units::GetUnitString(shown).UTF8();
}

bool StartsWith(const AString& name, const wchar_t* prefix)
{
    const std::string text = name.UTF8(), p = AString(prefix).UTF8();
    // The name must be longer than the prefix, so "Z(" alone does not match while "z(1,1)" does.
    // The length test also keeps std::equal within the text, as it is given no end for the second
    // range.
    return text.size() > p.size() && std::equal(p.begin(), p.end(), text.begin(),
                                                  [](char a, char b) {
                                                      return std::toupper(static_cast<unsigned char>(a)) ==
                                                             std::toupper(static_cast<unsigned char>(b));
                                                  });
}

// A complex value of the quantity as the reflection coefficient the chart shows.
std::complex<double> Reflection(const AString& quantity, std::complex<double> value)
{
    // The quantity's name alone decides the conversion: "Z(1,1)" is converted, while "S(1,1)"
    // falls through and is plotted as it stands.
    if (StartsWith(quantity, L"Z(")) return svg::ReflectionOf(value, ReportWindow::kSmithReference);
    if (StartsWith(quantity, L"Y(")) {
        // The impedance of the admittance; no admittance at all is an open, the right edge.
        if (value == std::complex<double>(0.0, 0.0)) return {1.0, 0.0};
        // An admittance of 0.02 siemens becomes 1 / 0.02 = 50 ohms, which equals the reference.
        // Zero is handled above because it has no finite reciprocal.
        return svg::ReflectionOf(1.0 / value, ReportWindow::kSmithReference);
    }
    return value;
}

}  // namespace

bool ReportWindow::IsSmithChart() const { return report_.GetDisplayType() == kSmithChartDisplay; }

svg::RectangularPlot ReportWindow::GetRectangularPlot() const
{
    svg::RectangularPlot plot;
    plot.title = report_.GetTitle().UTF8();
    std::vector<const Trace*> traces;
    // The traces are collected as well because the axis names come from their components, while
    // values and units come from the curves.
    const std::vector<const CurveRecord*> curves = ShownCurves(report_, &traces);
    std::vector<std::string> xNames, yNames;
    for (const Trace* t : traces) {
        if (const TraceComponent* x = t->GetXComponent()) xNames.push_back(x->GetQuantityName().UTF8());
        if (const TraceComponent* y = t->GetYComponent()) yNames.push_back(y->GetQuantityName().UTF8());
    }
    plot.xName = JoinOnce(xNames);
    // The x values of all curves share the unit chosen for the largest of them.
    int xUnits = Units::kNoUnit, yUnits = Units::kNoUnit;
    bool complexY = false;
    std::vector<double> allX;
    // A first pass settles the units and whether any y is complex, before values are gathered. The
    // first unit other than kNoUnit is taken for each axis.
    for (const CurveRecord* c : curves) {
        if (!c->x || !c->y) continue;
        if (xUnits == Units::kNoUnit) xUnits = c->x->GetUnits();
        if (yUnits == Units::kNoUnit) yUnits = c->y->GetUnits();
        complexY = complexY || c->y->GetComplexColumn();
    }
    for (const CurveRecord* c : curves) {
        if (!c->x || !c->y) continue;
        svg::PlotCurve curve;
        curve.label = LegendOf(*c);
        curve.x = RealValues(c->x.get());
        if (const DoubleColumn* d = c->y->GetDoubleColumn()) {
            curve.y = d->GetValues();
        } else if (const ComplexColumn* z = c->y->GetComplexColumn()) {
            // A complex value is plotted by its magnitude: 3 + 4i is drawn at 5.
            for (const std::complex<double>& v : z->GetValues()) curve.y.push_back(std::abs(v));
        } else {
            // Leaving here, before the x values are appended, keeps allX in step with plot.curves;
            // the loop that hands back the scaled values relies on that.
            continue;  // circles and regions have no place on a rectangular plot
        }
        allX.insert(allX.end(), curve.x.begin(), curve.x.end());
        plot.curves.push_back(std::move(curve));
    }
    // Scale every curve's x by the unit that suits all of them.
    std::vector<double> scaled = allX;
    plot.xUnit = ScaleToUnit(xUnits, scaled);
    // Scaled values are handed back in the order they were appended. For curves of 3 and 2 points,
    // entries 0 to 2 go to the first and 3 to 4 to the second.
    size_t at = 0;
    for (svg::PlotCurve& curve : plot.curves)
        for (double& x : curve.x) x = scaled[at++];
    plot.yName = JoinOnce(yNames);
    if (complexY && !plot.yName.empty()) plot.yName = "mag(" + plot.yName + ")";
    // The y values are not rescaled, so the axis shows the column's own unit.
    if (Units::GetUnitDef(yUnits) && yUnits != Units::kNoUnit && yUnits != Units::kNoneUnit)
        plot.yUnit = Units::GetUnitString(yUnits).UTF8();
    return plot;
}

svg::SmithPlot ReportWindow::GetSmithPlot() const
{
    svg::SmithPlot plot;
    plot.title = report_.GetTitle().UTF8();
    for (const CurveRecord* c : ShownCurves(report_)) {
        // Only y is needed here: on a Smith chart a point's place comes from the value itself, and
        // x is not drawn.
        if (!c->y) continue;
        const std::string label = LegendOf(*c);
        if (const CircleColumn* circles = dynamic_cast<const CircleColumn*>(c->y.get())) {
            for (const CircleData& circle : circles->GetValues())
                plot.circles.push_back(svg::SmithCircle{label, circle.center, circle.radius});
            continue;
        }
        if (const RegionColumn* regions = dynamic_cast<const RegionColumn*>(c->y.get())) {
            for (const RegionData& region : regions->GetValues()) {
                // A region without outline points is drawn by its circle. This test also
                // guarantees that front() below has a point to return.
                if (region.outline.empty()) {
                    plot.circles.push_back(svg::SmithCircle{label, region.center, region.radius});
                    continue;
                }
                svg::PlotCurve outline;
                outline.label = label;
                for (const std::complex<double>& p : region.outline) {
                    outline.x.push_back(p.real());
                    outline.y.push_back(p.imag());
                }
                // The outline is closed.
                outline.x.push_back(region.outline.front().real());
                // Repeating the first point makes an outline of 4 points a line of 5 that ends
                // where it began.
                outline.y.push_back(region.outline.front().imag());
                plot.traces.push_back(std::move(outline));
            }
            continue;
        }
        svg::PlotCurve curve;
        curve.label = label;
        if (const ComplexColumn* z = c->y->GetComplexColumn()) {
            for (const std::complex<double>& v : z->GetValues()) {
                // Each value is converted on its own; the real part of the result goes across and
                // the imaginary part up.
                const std::complex<double> g = Reflection(c->quantity, v);
                curve.x.push_back(g.real());
                curve.y.push_back(g.imag());
            }
        } else if (const DoubleColumn* d = c->y->GetDoubleColumn()) {
            curve.x = d->GetValues();
            // Real values lie on the horizontal axis, so y is filled with as many zeros as there
            // are values.
            curve.y.assign(curve.x.size(), 0.0);
        }
        plot.traces.push_back(std::move(curve));
    }
    return plot;
}

std::string ReportWindow::Draw() const
{
    // Only the plot that is needed gets built. Any display type other than kSmithChartDisplay is
    // drawn as a rectangular plot.
    return IsSmithChart() ? svg::WriteSmith(GetSmithPlot()) : svg::WriteRectangular(GetRectangularPlot());
}

bool ReportWindow::Save(const std::string& path, std::string& error) const
{
    // The picture is drawn anew from the report's present state, so a save after a change shows
    // that change.
    return svg::SaveFile(path, Draw(), error);
}
