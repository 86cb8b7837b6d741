/*
 * Checks the SVG text of the plot writers by parsing it as XML and looking at its elements,
 * classes and coordinates, and by comparing whole pictures with stored golden files. Two builders
 * supply the fixed plots behind those files, so a change to a builder changes the expected
 * pictures too. The remaining tests cover the choice of axis ranges and the saving of a picture,
 * where a failed save must leave the folder as it was.
 */
#include "platform/host/ui/SvgPlot.h"

#include "platform/host/core/tests/FullDisk.h"

#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace {

namespace pt = boost::property_tree;

// Parses the picture as XML (throws on a malformed one) and answers its tree.
pt::ptree Parse(const std::string& text)
{
    std::istringstream in(text);
    pt::ptree tree;
    pt::read_xml(in, tree);
    return tree;
}

// Every element named `name` (at any depth) whose class attribute is `cls` (any when empty).
void Collect(const pt::ptree& node, const std::string& name, const std::string& cls, std::vector<pt::ptree>& out)
{
    for (const auto& [key, child] : node) {
        // A match is still searched for further matches inside it, and a parent is put before its
        // children. The results therefore come in document order, which the tests that index
        // markers or compare titles depend on.
        if (key == name && (cls.empty() || child.get<std::string>("<xmlattr>.class", "") == cls)) out.push_back(child);
        // property_tree keeps an element's attributes in a child keyed <xmlattr>; going into it
        // would report an attribute as an element of the same name.
        if (key != "<xmlattr>") Collect(child, name, cls, out);
    }
}

// Parses the text afresh at each call and returns copies, which outlive the parsed tree. Malformed
// text throws from here, so tests that expect trouble check Parse first.
std::vector<pt::ptree> Find(const std::string& svgText, const std::string& name, const std::string& cls = "")
{
    std::vector<pt::ptree> out;
    Collect(Parse(svgText), name, cls, out);
    return out;
}

// A missing attribute reads as an empty string, so a comparison with it fails instead of throwing.
std::string Attr(const pt::ptree& node, const char* name) { return node.get<std::string>(std::string("<xmlattr>.") + name, ""); }

svg::RectangularPlot TwoCurves()
{
    svg::RectangularPlot plot;
    plot.title = "dB(S(Port2,Port1))";
    plot.xName = "F";
    plot.xUnit = "GHz";
    plot.yName = "dB(S(2,1))";
    plot.yUnit = "dB";
    plot.curves.push_back({"dB(S(2,1)) W='1mm'", {1, 2, 3, 4}, {-3, -2.5, -4, -6}});
    plot.curves.push_back({"dB(S(2,1)) W='2mm'", {1, 2, 3, 4}, {-1, -1.5, -2, -8.5}});
    return plot;
}

svg::SmithPlot OneTraceAndCircle()
{
    svg::SmithPlot plot;
    plot.title = "S(Port1,Port1)";
    plot.traces.push_back({"S(1,1)", {0.5, 0.3, 0.0, -0.3}, {0.0, 0.4, 0.5, 0.2}});
    plot.circles.push_back({"StabCircle1", {0.2, -0.3}, 0.4});
    return plot;
}

// With TARVIC_UPDATE_GOLDEN set, the golden file is rewritten first and then compared, so that run
// accepts the new picture. A failed ASSERT leaves only this helper and not the calling test, which
// is why both callers make it their last step.
void CheckGolden(const std::string& text, const char* name)
{
    const std::string path = std::string(TARVIC_FOLDER_DIR) + "/tests/golden/" + name;
    if (std::getenv("TARVIC_UPDATE_GOLDEN")) {
        std::string error;
        ASSERT_TRUE(svg::SaveFile(path, text, error)) << error;
    }
    // Binary mode compares line ends as they are stored.
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing golden file " << path;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(golden.str(), text) << "the picture differs from " << path;
}

TEST(SvgPlot, RectangularPlotIsWellFormedWithAxesGridLegendAndOneLinePerCurve)
{
    const std::string text = svg::WriteRectangular(TwoCurves());
    ASSERT_NO_THROW(Parse(text));
    EXPECT_EQ(Find(text, "polyline").size(), 2u);
    EXPECT_FALSE(Find(text, "line").empty());  // grid and legend swatches
    std::vector<std::string> titles;
    for (const auto& t : Find(text, "text", "axis-title")) titles.push_back(t.data());
    EXPECT_EQ(titles, (std::vector<std::string>{"F [GHz]", "dB(S(2,1)) [dB]"}));
    const auto legend = Find(text, "g", "legend");
    ASSERT_EQ(legend.size(), 1u);
    std::vector<std::string> entries;
    for (const auto& [key, child] : legend[0])
        if (key == "text") entries.push_back(child.data());
    EXPECT_EQ(entries, (std::vector<std::string>{"dB(S(2,1)) W='1mm'", "dB(S(2,1)) W='2mm'"}));
    CheckGolden(text, "rectangular.svg");
}

TEST(SvgPlot, LineThroughOriginRunsFromCornerToCorner)
{
    svg::RectangularPlot plot;
    plot.xName = "x";
    plot.yName = "y";
    // The data fill the ranges 0 to 10 and 0 to 20 exactly, so the ends land on the corners of the
    // plot area: x runs from 80 to 520, and y from 450 at the bottom to 50 at the top. The point
    // (5, 10) is halfway along both, at 300 and 250.
    plot.curves.push_back({"y = 2x", {0, 2.5, 5, 7.5, 10}, {0, 5, 10, 15, 20}});
    const auto lines = Find(svg::WriteRectangular(plot), "polyline");
    ASSERT_EQ(lines.size(), 1u);
    const std::string points = Attr(lines[0], "points");
    EXPECT_EQ(points.substr(0, points.find(' ')), "80.00,450.00");                // bottom left
    EXPECT_EQ(points.substr(points.rfind(' ') + 1), "520.00,50.00");               // top right
    EXPECT_NE(points.find("300.00,250.00"), std::string::npos);                   // the middle
}

TEST(SvgPlot, SmithChartPlacesLoadsByTheirReflection)
{
    svg::SmithPlot plot;
    plot.traces.push_back({"matched", {svg::ReflectionOf(50.0, 50.0).real()}, {svg::ReflectionOf(50.0, 50.0).imag()}});
    // The usual formula (Z - Z0) / (Z + Z0) would divide infinity by infinity here, so an open end
    // needs its own answer of 1.
    const std::complex<double> open = svg::ReflectionOf({std::numeric_limits<double>::infinity(), 0.0}, 50.0);
    // The reflection misses 1 by about 1e-10, which vanishes in the two decimals written, so this
    // marker shares the place of the open one.
    const std::complex<double> nearOpen = svg::ReflectionOf(1e12, 50.0);
    plot.traces.push_back({"open", {open.real()}, {open.imag()}});
    plot.traces.push_back({"nearly open", {nearOpen.real()}, {nearOpen.imag()}});
    const std::complex<double> shorted = svg::ReflectionOf(0.0, 50.0);
    plot.traces.push_back({"short", {shorted.real()}, {shorted.imag()}});
    const std::string text = svg::WriteSmith(plot);
    const auto markers = Find(text, "circle", "marker");
    ASSERT_EQ(markers.size(), 4u);
    // The chart's centre is at 300, 260 and its radius is 200. A matched load reflects 0 and sits
    // in the centre, an open one reflects 1 and sits at 500, and a short reflects -1 and sits at
    // 100.
    const std::pair<std::string, std::string> expected[] = {
        {"300.00", "260.00"}, {"500.00", "260.00"}, {"500.00", "260.00"}, {"100.00", "260.00"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Attr(markers[i], "cx"), expected[i].first) << i;
        EXPECT_EQ(Attr(markers[i], "cy"), expected[i].second) << i;
    }
    const auto rim = Find(text, "circle", "unit-circle");
    ASSERT_EQ(rim.size(), 1u);
    EXPECT_EQ(Attr(rim[0], "r"), "200.00");
    EXPECT_EQ(Find(text, "circle", "resistance").size(), 5u);
    EXPECT_EQ(Find(text, "path", "reactance").size(), 10u);
}

TEST(SvgPlot, SmithChartDrawsCircleColumnsAndMatchesItsGolden)
{
    const std::string text = svg::WriteSmith(OneTraceAndCircle());
    const auto regions = Find(text, "circle", "region");
    ASSERT_EQ(regions.size(), 1u);
    // The centre (0.2, -0.3) goes to 300 + 0.2 * 200 = 340 and 260 + 0.3 * 200 = 320, since SVG's
    // y grows downwards; the radius 0.4 becomes 80.
    EXPECT_EQ(Attr(regions[0], "cx"), "340.00");
    EXPECT_EQ(Attr(regions[0], "cy"), "320.00");
    EXPECT_EQ(Attr(regions[0], "r"), "80.00");
    EXPECT_EQ(Find(text, "polyline").size(), 1u);
    CheckGolden(text, "smith.svg");
}

TEST(SvgPlot, UserTextIsEscapedAndBadPointsBreakTheLine)
{
    svg::RectangularPlot plot;
    plot.title = "a<b & \"c\"</text><script>";
    plot.xName = "F";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    plot.curves.push_back({"<g onload='x'>", {1, 2, 3, 4, 5}, {1, 2, nan, 4, 5}});
    plot.curves.push_back({"empty", {}, {}});
    // With one finite point there is no line to draw, so this curve must appear as a single
    // marker, while the empty curve adds nothing.
    plot.curves.push_back({"lone", {1, 2}, {nan, 3}});
    const std::string text = svg::WriteRectangular(plot);
    ASSERT_NO_THROW(Parse(text));
    EXPECT_EQ(text.find("<script>"), std::string::npos);
    EXPECT_EQ(Find(text, "polyline").size(), 2u);  // the first curve in two pieces
    EXPECT_EQ(Find(text, "circle", "marker").size(), 1u);
    // Parsing must give back the title exactly as it was set, so escaping changes the markup and
    // not what the reader sees.
    EXPECT_EQ(Find(text, "text", "title")[0].data(), plot.title);
}

TEST(SvgPlot, NiceRangesCoverTheDataInWholeSteps)
{
    struct Case {
        double low, high, expLow, expHigh, expStep;
    };
    // Ends move outwards to whole steps, so 0.13 to 0.87 becomes 0 to 1 in steps of 0.2. A single
    // value is widened to a range around it, and NaN or reversed infinite limits fall back to 0 to
    // 1.
    const Case cases[] = {
        {0, 10, 0, 10, 2},           {0, 20, 0, 20, 5},      {-6, -1, -6, -1, 1},
        {0.13, 0.87, 0, 1, 0.2},     {5, 5, 4.4, 5.6, 0.2},      {0, 0, -1, 1, 0.5},
        {1e9, 3e9, 1e9, 3e9, 5e8},   {NAN, 1, 0, 1, 0.2},    {HUGE_VAL, -HUGE_VAL, 0, 1, 0.2},
    };
    for (const Case& c : cases) {
        const svg::AxisRange r = svg::NiceRange(c.low, c.high);
        // The tolerance grows with the expected value, as a fixed 1e-9 would be finer than a
        // double can resolve near 1e9.
        EXPECT_NEAR(r.low, c.expLow, 1e-9 * std::max(1.0, std::fabs(c.expLow))) << c.low << ".." << c.high;
        EXPECT_NEAR(r.high, c.expHigh, 1e-9 * std::max(1.0, std::fabs(c.expHigh))) << c.low << ".." << c.high;
        EXPECT_NEAR(r.step, c.expStep, 1e-12 * std::max(1.0, c.expStep)) << c.low << ".." << c.high;
    }
}

TEST(SvgPlot, SavingToAMissingFolderFails)
{
    std::string error;
    EXPECT_FALSE(svg::SaveFile("/nonexistent-folder/x.svg", "<svg/>", error));
    EXPECT_EQ(error, "/nonexistent-folder/x.svg: No such file or directory");
}

// A picture replaces a link at its name (what the link points at stays); one that cannot be
// written whole leaves the old picture and no partial file.
TEST(SvgPlot, APictureReplacesALinkAndAFailedOneLeavesNothing)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("svg_save_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path other = dir / "other.txt";
    const std::filesystem::path picture = dir / "p.svg";
    std::string error;
    ASSERT_TRUE(svg::SaveFile(other.string(), "precious", error)) << error;
    std::filesystem::create_symlink(other, picture);
    ASSERT_TRUE(svg::SaveFile(picture.string(), "<svg/>", error)) << error;
    EXPECT_FALSE(std::filesystem::is_symlink(picture));
    auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(read(other), "precious");
    EXPECT_EQ(read(picture), "<svg/>");

    // A full disk (here a file-size limit) fails the write with its cause.
    bool ok = true, replaced = true;
    {
        // Both saves run inside this scope and their results are checked after it, so the limit
        // does not get in the way of reading files back or reporting.
        FullDisk full;
        ASSERT_TRUE(full.Held());
        ok = svg::SaveFile((dir / "new.svg").string(), std::string(100, 'x'), error);
        replaced = svg::SaveFile(picture.string(), std::string(100, 'y'), error);
    }
    EXPECT_FALSE(ok);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(error, picture.string() + ": File too large");
    EXPECT_FALSE(std::filesystem::exists(dir / "new.svg"));
    EXPECT_EQ(read(picture), "<svg/>");
    // The two entries are other.txt and p.svg. Counting them catches a leftover temporary file
    // whatever its name.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 2u);
    std::filesystem::remove_all(dir);
}

}  // namespace
