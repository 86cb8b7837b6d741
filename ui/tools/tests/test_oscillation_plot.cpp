// The oscillation plot: the resonance search over the real and imaginary parts of the probe
// quantity, its list, and the plot of the report it is given.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/host/core/Assert.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/Report2D.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "ui/tools/OscillationPlot.h"

namespace {

using Values = std::vector<double>;

// One search: `x`, `re` and `im` run in parallel, one entry per frequency point, and `found` lists
// the expected crossings in the order they are met along `x`.
struct ResonanceCase {
    const char* what;
    Values x, re, im;
    Values found;
};

TEST(OscillationResonance, CrossingsWithANegativeRealPart)
{
    // Each step's crossing is placed by linear interpolation of the imaginary part, and the real
    // part is judged at that same spot. From {-1, 3} over 0 to 10 the crossing lies a quarter of
    // the way along, at 2.5, where the real part is -2.5, so it counts. With real parts {-1, 5}
    // and a crossing at 5 the real part is 2, so it is dropped although the step starts negative.
    const ResonanceCase cases[] = {
        {"a crossing halfway", {1e9, 2e9}, {-1, -3}, {-2, 2}, {1.5e9}},
        {"a positive real part at the crossing", {1e9, 2e9}, {1, 3}, {-2, 2}, {}},
        {"a zero at a point is found from both sides", {1, 2, 3}, {-1, -1, -1}, {1, 0, -1}, {2, 2}},
        {"no sign change", {1, 2}, {-1, -1}, {3, 1}, {}},
        {"read linearly between the points", {0, 10}, {-5, 5}, {-1, 3}, {2.5}},
        {"real part read at the crossing", {0, 10}, {-1, 5}, {-1, 1}, {}},
        {"one point", {1}, {-1}, {0}, {}},
        {"no points", {}, {}, {}, {}},
    };
    for (const ResonanceCase& c : cases) {
        Values found;
        EXPECT_TRUE(COscillationPlot::FindResonantFrequencies(c.x, c.re, c.im, found)) << c.what;
        // Stops here on a wrong count, since the loop below indexes the expected list by the size
        // of the found one.
        ASSERT_EQ(found.size(), c.found.size()) << c.what;
        for (size_t i = 0; i < found.size(); ++i) EXPECT_DOUBLE_EQ(found[i], c.found[i]) << c.what;
    }
}

TEST(OscillationResonance, ListsOfDifferentLengthsAreReported)
{
    brv::ScopedAssertCapture asserts;
    // Starts with a leftover value, so that the check for an empty list shows the failing call
    // clears its output.
    Values found{7};
    EXPECT_FALSE(COscillationPlot::FindResonantFrequencies({1, 2}, {-1, -1}, {-1}, found));
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(asserts.Has("count == re.size() && count == im.size()", "OscillationPlot"));
}

TEST(OscillationResonance, FrequencyLinesUseTheUnitThatSuitsThem)
{
    EXPECT_EQ(COscillationPlot::FormatFrequency(1.5e9), L"1.5GHz");
    EXPECT_EQ(COscillationPlot::FormatFrequency(250e6), L"250MHz");
}

// A 2-D trace of "Spectrum" against one quantity with one curve of real columns (none when
// `x` is empty).
std::unique_ptr<Trace> CurveTrace(const Values& x, const Values& y, int function)
{
    auto trace = std::make_unique<Trace2D>(nullptr, TraceComponent(L"Spectrum", 0, 0, false, Units::kNoUnit),
                                           TraceComponent(L"I(Probe)", 0, function, false, Units::kNoUnit));
    // A trace without curves serves the missing-column case and the test that attaches complex
    // curves itself.
    if (x.empty()) return trace;
    CurveRecord c;
    c.quantity = L"I(Probe)";
    auto xs = std::make_unique<DoubleColumn>(Units::kFrequencyDefault);
    xs->SetValues(x);
    auto ys = std::make_unique<DoubleColumn>(Units::kNoUnit);
    ys->SetValues(y);
    c.x = std::move(xs);
    c.y = std::move(ys);
    std::vector<CurveRecord> curves;
    curves.push_back(std::move(c));
    trace->SetCurves(std::move(curves), false);
    return trace;
}

// Copies of what the dialog showed, taken while it was open, because the dialog is gone once
// `Show` returns. `curves` stays 0 when there is no plot.
struct Shown {
    std::vector<AString> lines;
    size_t curves = 0;
    CRect plot;
    CRect resized;
};

// Runs the dialog on the report and closes it, after a resize to 800 x 600.
Shown Show(Report2D* report)
{
    AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
    Shown shown;
    // Everything is read before the click that closes the dialog, and the first plot rectangle
    // before the resize changes it.
    CFunctionUiDriver driver([&](CDialog& dlg) {
        auto& plot = dynamic_cast<COscillationPlot&>(dlg);
        if (auto* list = dynamic_cast<CComboBox*>(dlg.GetDlgItem(COscillationPlot::IDC_RESONANCES)))
            shown.lines = list->Items();
        if (plot.GetPlot()) shown.curves = plot.GetPlot()->curves.size();
        shown.plot = plot.GetPlotRect();
        plot.ResizeTo(800, 600);
        shown.resized = plot.GetPlotRect();
        EXPECT_TRUE(dlg.ClickButton(COscillationPlot::IDC_CLOSE));
    });
    // The driver has to be in place before `DoModal`, since its callback is what clicks the close
    // button.
    CScopedUiDriver scoped(&driver);
    COscillationPlot dialog(report, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    return shown;
}

TEST(OscillationPlotDialog, ListsTheResonancesOfTheReportsTwoTraces)
{
    Report2D report;
    const Values x = {1e9, 1.5e9, 2e9, 2.5e9};
    // The imaginary part changes sign in the first step, at 1.25e9 where the real part is -1.5,
    // and in the last, at 2.25e9 where it is -3.5. The middle step from 2 to 1 gives nothing.
    report.AddTrace(CurveTrace(x, {-1, -2, -3, -4}, 26));
    report.AddTrace(CurveTrace(x, {-2, 2, 1, -1}, 17));
    report.SetTraceFlags({{1, 1}, {2, 1}});
    const Shown shown = Show(&report);
    // Sorted by text.
    EXPECT_EQ(shown.lines, (std::vector<AString>{L"1.25GHz", L"2.25GHz"}));
    EXPECT_EQ(shown.curves, 2u);
    EXPECT_EQ(shown.plot, CRect(7, 7, 307, 207));
    // The top left corner stays put while the right and bottom edges move to the new size.
    EXPECT_EQ(shown.resized.left, 7);
    EXPECT_EQ(shown.resized.top, 7);
    EXPECT_EQ(shown.resized.right, 800);
    EXPECT_EQ(shown.resized.bottom, 600);
}

// The traces of a search's report as a run gives them: each curve the probe quantity's complex
// values; the first trace shows their real parts, the second their imaginary parts.
TEST(OscillationPlotDialog, ComplexCurvesGiveTheirRealAndImaginaryParts)
{
    Report2D report;
    const Values x = {1e9, 1.5e9, 2e9};
    for (int function : {26, 17}) {
        std::unique_ptr<Trace> trace = CurveTrace({}, {}, function);
        CurveRecord c;
        c.quantity = L"I(Probe)";
        auto xs = std::make_unique<DoubleColumn>(Units::kFrequencyDefault);
        xs->SetValues(x);
        auto ys = std::make_unique<ComplexColumn>(Units::kNoUnit);
        // The imaginary parts -2, 0, 2 are zero exactly at the middle point, which both
        // neighbouring steps find, so the list shows 1.5GHz twice.
        ys->SetValues({{-1, -2}, {-2, 0}, {-3, 2}});
        c.x = std::move(xs);
        c.y = std::move(ys);
        std::vector<CurveRecord> curves;
        curves.push_back(std::move(c));
        trace->SetCurves(std::move(curves), false);
        report.AddTrace(std::move(trace));
    }
    report.SetTraceFlags({{1, 1}, {2, 1}});
    brv::ScopedAssertCapture asserts;
    EXPECT_EQ(Show(&report).lines, (std::vector<AString>{L"1.5GHz", L"1.5GHz"}));
    EXPECT_EQ(asserts.Count(), 0u);
}

TEST(OscillationPlotDialog, ReportsOfAnotherShapeGiveNoLines)
{
    const Values x = {1e9, 2e9};
    {
        Report2D none;
        EXPECT_TRUE(Show(&none).lines.empty());
        // Even without a report the dialog opens and closes with IDOK, as `Show` checks.
        EXPECT_TRUE(Show(nullptr).lines.empty());
    }
    {
        Report2D one;
        one.AddTrace(CurveTrace(x, {-1, -1}, 26));
        EXPECT_TRUE(Show(&one).lines.empty()) << "one trace: no search and no 'No resonant frequency'";
    }
    {
        Report2D positive;
        // Here the search does run: the crossing at 1.5e9 has a real part of 2 and is rejected,
        // which gives the message line instead of an empty list.
        positive.AddTrace(CurveTrace(x, {1, 3}, 26));
        positive.AddTrace(CurveTrace(x, {-2, 2}, 17));
        EXPECT_EQ(Show(&positive).lines, std::vector<AString>{L"No resonant frequency"});
    }
    {
        brv::ScopedAssertCapture asserts;
        Report2D missing;
        missing.AddTrace(CurveTrace(x, {-1, -1}, 26));
        missing.AddTrace(CurveTrace({}, {}, 17));
        EXPECT_TRUE(Show(&missing).lines.empty());
        EXPECT_TRUE(asserts.Has("column", "OscillationPlot"));
    }
    {
        brv::ScopedAssertCapture asserts;
        Report2D uneven;
        uneven.AddTrace(CurveTrace(x, {-1, -1}, 26));
        // Two real parts against three imaginary ones: the search fails, so the list lacks even
        // the message line.
        uneven.AddTrace(CurveTrace({1e9, 2e9, 3e9}, {-2, 2, 3}, 17));
        EXPECT_TRUE(Show(&uneven).lines.empty());
        EXPECT_TRUE(asserts.Has("count == re.size() && count == im.size()"));
    }
}

}  // namespace
