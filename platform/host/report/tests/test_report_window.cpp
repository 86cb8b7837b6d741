/*
 * Checks how a report turns its traces into a picture, from the plot data a ReportWindow derives
 * to the SVG text and the saved file. Each test builds a WindowFixture, adds traces of hand-made
 * curve records and then wraps the report in a ReportWindow. The display type given to the fixture
 * decides the path: the Smith chart type is read through GetSmithPlot, types 1 and 2 through
 * GetRectangularPlot. The plot structures are compared with numbers worked out by hand, while the
 * drawn text is only searched for a few telling words.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <memory>

#include "platform/host/report/Column.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/ReportWindow.h"
#include "platform/host/report/Trace.h"
#include "platform/host/values/Units.h"
#include "platform/host/report/tests/curve_records.h"

namespace {

using Complex = std::complex<double>;

TraceComponent Named(const wchar_t* name) { return TraceComponent(name, 0, 0, false, Units::kNoUnit); }

// The values are in the unit passed. The k of Units::kHz is the prefix of the constants, as in
// kVolt, and not kilo: 1e9 with it is one gigahertz.
std::unique_ptr<Column> Doubles(const std::vector<double>& values, int units)
{
    auto c = std::make_unique<DoubleColumn>(units);
    c->SetValues(values);
    return c;
}

using curverecords::Curve;
using curverecords::ValuesOf;

// A report of the display type and title; each trace (x "F", y its quantity) shown unless
// listed in `hidden`.
struct WindowFixture {
    Report2D report;

    // The title goes in through a settings block, so it takes the same path as settings read from
    // a block. The check is an EXPECT because a constructor cannot use the ASSERT macros, which
    // return from the function.
    WindowFixture(int displayType, const wchar_t* title)
    {
        report.SetDisplayType(displayType);
        io::CBlock settings(L"Report2D");
        settings << io::CBlock_named_value(L"Title", io::CBlock_value(AString(title)));
        AString error;
        EXPECT_TRUE(report.ReadSettings(settings, error));
    }

    long Add(const wchar_t* quantity, std::vector<CurveRecord> curves, bool shown = true)
    {
        auto trace = std::make_unique<Trace2D>(nullptr, Named(L"F"), Named(quantity));
        trace->SetCurves(std::move(curves), false);
        // The report owns the trace from here on, so the id is the only handle the fixture keeps.
        const long id = report.AddTrace(std::move(trace));
        report.SetTraceFlags({{id, shown ? 1 : 0}});
        return id;
    }
};

const std::vector<double> kHertz = {1e9, 2e9, 3e9};

TEST(ReportWindow, RectangularPlotScalesXAndShowsMagnitudesPerCurve)
{
    WindowFixture f(1, L"Gain");
    std::vector<CurveRecord> curves;
    // Two curves of one quantity that differ only in w, so their labels must carry the value of w
    // to tell them apart.
    curves.push_back(Curve(L"S(2,1)", {{AString(L"w"), 1.0}}, Doubles(kHertz, Units::kHz),
                           ValuesOf<ComplexColumn>(std::vector<Complex>{{3, 4}, {0, 2}, {-1, 0}})));
    curves.push_back(Curve(L"S(2,1)", {{AString(L"w"), 2.5}}, Doubles(kHertz, Units::kHz),
                           ValuesOf<ComplexColumn>(std::vector<Complex>{{1, 0}, {0, 1}, {0, -1}})));
    f.Add(L"S(2,1)", std::move(curves));
    std::vector<CurveRecord> hidden;
    hidden.push_back(Curve(L"S(1,1)", {}, Doubles(kHertz, Units::kHz), Doubles({9, 9, 9}, Units::kNoUnit)));
    f.Add(L"S(1,1)", std::move(hidden), false);

    const ReportWindow window(f.report);
    ASSERT_FALSE(window.IsSmithChart());
    const svg::RectangularPlot plot = window.GetRectangularPlot();
    EXPECT_EQ(plot.title, "Gain");
    EXPECT_EQ(plot.xName, "F");
    // The unit follows the size of the values: 1e9 to 3e9 hertz become 1 to 3 with the unit GHz.
    EXPECT_EQ(plot.xUnit, "GHz");
    // Complex values have no place on a real axis, so their magnitude is plotted and the axis name
    // says so.
    EXPECT_EQ(plot.yName, "mag(S(2,1))");
    ASSERT_EQ(plot.curves.size(), 2u);  // the hidden trace is not drawn
    EXPECT_EQ(plot.curves[0].label, "S(2,1) w=1");
    EXPECT_EQ(plot.curves[1].label, "S(2,1) w=2.5");
    EXPECT_EQ(plot.curves[0].x, (std::vector<double>{1, 2, 3}));
    // The magnitudes of 3+4i, 2i and -1: the square root of 9+16 is 5, then 2 and 1.
    EXPECT_EQ(plot.curves[0].y, (std::vector<double>{5, 2, 1}));
    EXPECT_EQ(plot.curves[1].x, (std::vector<double>{1, 2, 3}));

    const std::string picture = window.Draw();
    EXPECT_NE(picture.find("F [GHz]"), std::string::npos);
    EXPECT_NE(picture.find("S(2,1) w=2.5"), std::string::npos);
    EXPECT_EQ(picture.find("S(1,1)"), std::string::npos);
    // The Smith chart test looks for the same word and expects it, so the two tests together show
    // that the display type changes the drawing.
    EXPECT_EQ(picture.find("unit-circle"), std::string::npos);
}

TEST(ReportWindow, RealValuesKeepTheirUnitAndMissingColumnsAreSkipped)
{
    WindowFixture f(2, L"");
    std::vector<CurveRecord> curves;
    // The largest time, 1e-6 s, selects microseconds, so x becomes 0 and 1. The voltages up to 1.5
    // stay in volts.
    curves.push_back(Curve(L"V(out)", {}, Doubles({0.0, 1e-6}, Units::kSecond), Doubles({0.5, 1.5}, Units::kVolt)));
    // This curve has no x column. It must drop out alone and leave the first curve of the same
    // trace in the plot.
    curves.push_back(Curve(L"V(out)", {}, nullptr, Doubles({1.0}, Units::kVolt)));
    f.Add(L"V(out)", std::move(curves));
    const svg::RectangularPlot plot = ReportWindow(f.report).GetRectangularPlot();
    EXPECT_EQ(plot.xUnit, "us");
    EXPECT_EQ(plot.yName, "V(out)");
    EXPECT_EQ(plot.yUnit, "V");
    ASSERT_EQ(plot.curves.size(), 1u);
    EXPECT_EQ(plot.curves[0].x, (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(plot.curves[0].y, (std::vector<double>{0.5, 1.5}));
}

TEST(ReportWindow, SmithChartShowsReflectionsCirclesAndRegions)
{
    WindowFixture f(ReportWindow::kSmithChartDisplay, L"test title");
    std::vector<CurveRecord> s;
    s.push_back(Curve(L"S(Port1,Port1)", {}, Doubles({1e9, 2e9}, Units::kHz),
                      ValuesOf<ComplexColumn>(std::vector<Complex>{{0.2, -0.1}, {0.5, 0.5}})));
    f.Add(L"S(Port1,Port1)", std::move(s));
    // A 50-ohm load and an open, as impedances and as admittances.
    std::vector<CurveRecord> z;
    // 1e300 ohms stands for the open. It is finite, but its square overflows a double, so the
    // expected result also needs a conversion that does not go through that square.
    z.push_back(Curve(L"Z(1,1)", {}, Doubles({1e9, 2e9}, Units::kHz),
                      ValuesOf<ComplexColumn>(std::vector<Complex>{{50, 0}, {1e300, 0}})));
    f.Add(L"Z(1,1)", std::move(z));
    std::vector<CurveRecord> y;
    y.push_back(Curve(L"Y(1,1)", {}, Doubles({1e9, 2e9}, Units::kHz),
                      ValuesOf<ComplexColumn>(std::vector<Complex>{{0.02, 0}, {0, 0}})));
    f.Add(L"Y(1,1)", std::move(y));
    std::vector<CurveRecord> one;
    one.push_back(Curve(L"1", {}, Doubles({1e9}, Units::kHz), Doubles({1.0}, Units::kNoUnit)));
    f.Add(L"1", std::move(one));
    std::vector<CurveRecord> circles;
    // A circle has no x column and is still drawn, unlike a curve of the rectangular plot.
    circles.push_back(Curve(L"GPC", {{AString(L"Gain"), 10}}, nullptr,
                            ValuesOf<CircleColumn>(std::vector<CircleData>{{{0.3, 0.1}, 0.4}})));
    f.Add(L"GPC", std::move(circles));
    std::vector<CurveRecord> regions;
    // One curve holds both shapes of a region: a round one with centre and radius but no corners,
    // and a polygon of three corners with radius zero.
    regions.push_back(Curve(L"Stable", {}, nullptr,
                            ValuesOf<RegionColumn>(std::vector<RegionData>{
                                {{}, {0.0, 0.5}, 0.25, true},
                                {{{0, 0}, {0.5, 0}, {0.5, 0.5}}, {}, 0.0, false}})));
    f.Add(L"Stable", std::move(regions));

    const ReportWindow window(f.report);
    ASSERT_TRUE(window.IsSmithChart());
    const svg::SmithPlot plot = window.GetSmithPlot();
    EXPECT_EQ(plot.title, "test title");
    // S, Z, Y, the constant and the polygon give one trace each. The gain circle and the round
    // region are counted under circles instead.
    ASSERT_EQ(plot.traces.size(), 5u);
    EXPECT_EQ(plot.traces[0].x, (std::vector<double>{0.2, 0.5}));
    EXPECT_EQ(plot.traces[0].y, (std::vector<double>{-0.1, 0.5}));
    // Z: the 50-ohm load at the centre, the open at the right edge.
    EXPECT_NEAR(plot.traces[1].x[0], 0.0, 1e-12);
    // The reflection is (z-1)/(z+1) with z = Z/50: 50 ohms gives 0/2 = 0, and a huge z gives 1
    // within rounding.
    EXPECT_NEAR(plot.traces[1].x[1], 1.0, 1e-12);
    // Y: 20 mS is the 50-ohm load; no admittance at all is the open.
    EXPECT_NEAR(plot.traces[2].x[0], 0.0, 1e-12);
    // For admittances it is (1-y)/(1+y) with y = 50Y: 0.02 S gives y = 1 and so 0, while Y = 0
    // gives 1.
    EXPECT_NEAR(plot.traces[2].x[1], 1.0, 1e-12);
    EXPECT_EQ(plot.traces[3].x, (std::vector<double>{1.0}));
    // A real value is a point on the real axis, so its imaginary part is drawn as 0.
    EXPECT_EQ(plot.traces[3].y, (std::vector<double>{0.0}));
    // The region's outline is closed.
    EXPECT_EQ(plot.traces[4].x, (std::vector<double>{0, 0.5, 0.5, 0}));
    // Three corners make four points, since the first is repeated at the end.
    EXPECT_EQ(plot.traces[4].y, (std::vector<double>{0, 0, 0.5, 0}));
    ASSERT_EQ(plot.circles.size(), 2u);
    EXPECT_EQ(plot.circles[0].label, "GPC Gain=10");
    EXPECT_EQ(plot.circles[0].centre, Complex(0.3, 0.1));
    EXPECT_DOUBLE_EQ(plot.circles[0].radius, 0.4);
    // The round region comes after the gain circle, in the order the traces were added.
    EXPECT_EQ(plot.circles[1].centre, Complex(0.0, 0.5));

    const std::string picture = window.Draw();
    EXPECT_NE(picture.find("unit-circle"), std::string::npos);
    EXPECT_NE(picture.find("S(Port1,Port1)"), std::string::npos);
}

TEST(ReportWindow, SaveWritesThePictureOrSaysWhyNot)
{
    WindowFixture f(1, L"Empty");
    const ReportWindow window(f.report);
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "report_window_test";
    // A run that stopped at the ASSERT below leaves the directory behind; create_directories
    // accepts one that exists.
    std::filesystem::create_directories(dir);
    std::string error;
    ASSERT_TRUE(window.Save((dir / "empty.svg").string(), error)) << error;
    // A report without traces still gives a drawing, so the file must hold more than a few bytes.
    EXPECT_GT(std::filesystem::file_size(dir / "empty.svg"), 100u);
    // The folder "missing" was not made, and Save is expected to fail with a message rather than
    // create it.
    EXPECT_FALSE(window.Save((dir / "missing" / "x.svg").string(), error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(dir);
}

}  // namespace
