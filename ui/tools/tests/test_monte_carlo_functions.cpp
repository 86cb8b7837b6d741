// The statistics of Monte Carlo trials and the collection of a trace's trials onto a common
// grid.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/host/core/Assert.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/Trace.h"
#include "ui/tools/MonteCarloFunctions.h"

namespace {

using Values = std::vector<double>;

// One row feeds its trials in order to all four statistics. The expected vectors hold one value
// per grid point, not one per trial. "mean" is the midrange: for trials 0, 0 and 6 it is (0 + 6) /
// 2 = 3, while "avg" is 6 / 3 = 2.
struct StatisticsCase {
    const char* what;
    std::vector<Values> trials;
    Values min, max, avg, mean;
};

TEST(MonteCarloStatistics, FoldTrialsPointByPoint)
{
    const StatisticsCase cases[] = {
        {"one trial is every statistic", {{4, -1, 2}}, {4, -1, 2}, {4, -1, 2}, {4, -1, 2}, {4, -1, 2}},
        {"two trials", {{1, 5}, {3, 1}}, {1, 1}, {3, 5}, {2, 3}, {2, 3}},
        {"a third trial", {{1, 5}, {3, 1}, {2, 3}}, {1, 1}, {3, 5}, {2, 3}, {2, 3}},
        // The midrange is not the average.
        {"midrange and average differ", {{0}, {0}, {6}}, {0}, {6}, {2}, {3}},
    };
    for (const StatisticsCase& c : cases) {
        MinFunction min;
        MaxFunction max;
        AvgFunction avg;
        MeanFunction mean;
        // Base pointers let the loop below feed each trial to all four, so they see the same
        // trials in the same order.
        std::vector<BaseFunction*> all = {&min, &max, &avg, &mean};
        for (const Values& trial : c.trials)
            for (BaseFunction* f : all) f->accumulate(trial);
        EXPECT_EQ(min.values(), c.min) << c.what;
        EXPECT_EQ(max.values(), c.max) << c.what;
        EXPECT_EQ(avg.values(), c.avg) << c.what;
        EXPECT_EQ(mean.values(), c.mean) << c.what;
        // trials() counts the trials taken in, while count() on the next line is the number of
        // points in the result.
        EXPECT_EQ(avg.trials(), c.trials.size()) << c.what;
        EXPECT_EQ(mean.count(), c.mean.size()) << c.what;
    }
}

TEST(MonteCarloStatistics, NamesResetAndTheGridStore)
{
    MinFunction min;
    MaxFunction max;
    AvgFunction avg;
    MeanFunction mean;
    HistogramFunction histogram;
    BaseFunction grid;
    // The plain base class stands in the table too: it has an empty name and serves as the grid
    // store.
    const std::pair<BaseFunction*, const wchar_t*> named[] = {
        {&min, L"Min"}, {&max, L"Max"}, {&avg, L"Avg"}, {&mean, L"Mean"}, {&histogram, L"Histogram"}, {&grid, L""}};
    for (const auto& [f, name] : named) {
        EXPECT_EQ(f->name(), AString(name));
        EXPECT_TRUE(f->isEmpty());
        f->accumulate({7, 9});
        f->accumulate({1, 2});
        f->setComputed(true);
        f->reset();
        EXPECT_TRUE(f->isEmpty()) << AString(name).UTF8();
        // A reset clears the computed flag as well, so a later collection would fill the statistic
        // again.
        EXPECT_FALSE(f->isComputed());
        // After a reset the next trial is the first again.
        f->accumulate({5, 6});
        // The histogram is left out because its values() is an outline made by Compute, which this
        // loop does not call.
        if (f != &histogram) {
            EXPECT_EQ(f->values(), (Values{5, 6})) << AString(name).UTF8();
        }
    }
    // Two trials came before the reset and one after it, so 1 rather than 3 shows that the divisor
    // of the average starts again.
    EXPECT_EQ(avg.trials(), 1u);
    // The grid store keeps the last values it was given.
    grid.accumulate({1, 2, 3});
    EXPECT_EQ(grid.values(), (Values{1, 2, 3}));
}

TEST(MonteCarloStatistics, ATrialOfAnotherLengthIsReportedAndLeftOut)
{
    // Captures the assertions raised below, so that they can be counted at the end.
    brv::ScopedAssertCapture asserts;
    MinFunction min;
    AvgFunction avg;
    MeanFunction mean;
    for (BaseFunction* f : std::vector<BaseFunction*>{&min, &avg, &mean}) {
        // The first trial fixes the length at two points. The next two would pull the minimum down
        // to 0 or 1 if any of their values were used.
        f->accumulate({2, 4});
        f->accumulate({0, 0, 0});
        f->accumulate({1});
        EXPECT_EQ(f->count(), 2u);
    }
    EXPECT_EQ(min.values(), (Values{2, 4}));
    EXPECT_EQ(avg.values(), (Values{2, 4}));
    // A refused trial must not raise the trial count either, or the average would be divided by
    // too much.
    EXPECT_EQ(avg.trials(), 1u);
    EXPECT_EQ(mean.values(), (Values{2, 4}));
    // Two refused trials in each of three statistics make at least six reports.
    EXPECT_GE(asserts.Count("mVals.size() == vals.size()"), 6u);
}

// x and y are the expected outline, four points per bin: up the left edge, across at the height of
// the count, and down the right edge.
struct HistogramCase {
    const char* what;
    std::vector<double> trials;  // one value per trial at point 0
    int bins;
    Values x, y;
};

TEST(MonteCarloHistogram, OutlineOfOnePoint)
{
    // In the first row, 1 to 4 over 3 bins gives the edges 1, 2, 3, 4. The value 2 lies on an
    // inner edge and joins 1 in the lower bin, so the counts are 2, 1, 1. Equal values give bins
    // of no width, hence the repeated 5 in the second row.
    const HistogramCase cases[] = {
        {"values on the inner edges count in the lower bin",
         {1, 2, 3, 4},
         3,
         {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4},
         {0, 2, 2, 0, 0, 1, 1, 0, 0, 1, 1, 0}},
        {"equal values all fall in the first bin", {5, 5, 5}, 2, {5, 5, 5, 5, 5, 5, 5, 5}, {0, 3, 3, 0, 0, 0, 0, 0}},
        {"one bin holds everything", {3, -1, 2}, 1, {-1, -1, 3, 3}, {0, 3, 3, 0}},
    };
    for (const HistogramCase& c : cases) {
        HistogramFunction h;
        // The second point holds ten times the value, so an outline taken from the wrong point
        // would show in x.
        for (double v : c.trials) h.accumulate({v, v * 10});
        h.Compute(c.bins, 0);
        EXPECT_EQ(h.xOutline(), c.x) << c.what;
        EXPECT_EQ(h.values(), c.y) << c.what;
        EXPECT_EQ(h.count(), static_cast<size_t>(4 * c.bins)) << c.what;
    }
}

TEST(MonteCarloHistogram, FiveBinsGiveTwentyPointsAndBinsCanChange)
{
    HistogramFunction h;
    for (int t = 0; t < 10; ++t) h.accumulate({double(t), double(t * t)});
    // The data is kept by point first and trial second: two points with ten values each.
    ASSERT_EQ(h.allData().size(), 2u);
    EXPECT_EQ(h.allData()[1].size(), 10u);
    h.Compute(5, 1);
    EXPECT_EQ(h.count(), 20u);
    // The outline runs from the smallest to the largest value of the chosen point, here the
    // squares 0 to 81.
    EXPECT_EQ(h.xOutline().front(), 0.0);
    EXPECT_EQ(h.xOutline().back(), 81.0);
    // Again from the values kept, with other bins.
    h.Compute(2, 1);
    EXPECT_EQ(h.count(), 8u);
}

TEST(MonteCarloHistogram, PointsOutsideTheDataAndShorterTrialsAreSafe)
{
    brv::ScopedAssertCapture asserts;
    HistogramFunction h;
    // With no trials kept, even point 0 is out of range. This is the first of the three assertions
    // counted below.
    h.Compute(3, 0);
    EXPECT_TRUE(h.isEmpty());
    h.accumulate({1, 2});
    h.accumulate({3});        // a shorter trial adds to its points only
    h.accumulate({4, 5, 6});  // a longer one: the extra point is not kept
    ASSERT_EQ(h.allData().size(), 2u);
    EXPECT_EQ(h.allData()[0], (Values{1, 3, 4}));
    // The list of a point skips trials that lack it, so its index is not a trial number: the 5
    // came from the third trial.
    EXPECT_EQ(h.allData()[1], (Values{2, 5}));
    for (int point : {-1, 2}) {
        h.Compute(3, point);
        EXPECT_TRUE(h.isEmpty());
        EXPECT_TRUE(h.xOutline().empty());
    }
    EXPECT_EQ(asserts.Count("index >= 0 && index < mAllData.size()"), 3u);
    // Point 0 exists here, so only the bin count of zero can keep the outline empty.
    h.Compute(0, 0);
    EXPECT_TRUE(h.isEmpty());
}

// A trace whose curves are the trials given, x and y real unless told otherwise.
std::unique_ptr<Trace2D> TrialTrace(const std::vector<std::pair<Values, Values>>& trials, bool complexY = false)
{
    auto trace = std::make_unique<Trace2D>(nullptr, TraceComponent(L"F", 0, 0, false, Units::kNoUnit),
                                           TraceComponent(L"V(out)", 0, 0, false, Units::kNoUnit));
    std::vector<CurveRecord> curves;
    for (const auto& [x, y] : trials) {
        CurveRecord c;
        c.quantity = L"V(out)";
        auto xs = std::make_unique<DoubleColumn>(Units::kHz);
        xs->SetValues(x);
        c.x = std::move(xs);
        if (complexY) {
            auto ys = std::make_unique<ComplexColumn>(Units::kNoUnit);
            // The imaginary part is zero: it is the type of the column, not its values, that makes
            // the trace unusable for collecting.
            for (double v : y) ys->AppendValue({v, 0});
            c.y = std::move(ys);
        } else {
            auto ys = std::make_unique<DoubleColumn>(Units::kNoUnit);
            ys->SetValues(y);
            c.y = std::move(ys);
        }
        curves.push_back(std::move(c));
    }
    trace->SetCurves(std::move(curves), false);
    return trace;
}

TEST(MonteCarloCollect, TrialsAreResampledOntoTheFirstTrialsGrid)
{
    // The second trial has other x points: it is read at the first one's grid.
    auto trace = TrialTrace({{{0, 1, 2}, {1, 3, 5}}, {{0, 2}, {3, 1}}});
    MinFunction min;
    MaxFunction max;
    BaseFunction grid;
    ASSERT_TRUE(CollectTrials(*trace, {&min, &max}, grid));
    EXPECT_EQ(grid.values(), (Values{0, 1, 2}));
    // At x = 1 the second trial lies halfway between 3 and 1 and reads 2. The trials are then {1,
    // 3, 5} and {3, 2, 1}, compared point by point.
    EXPECT_EQ(min.values(), (Values{1, 2, 1}));
    EXPECT_EQ(max.values(), (Values{3, 3, 5}));
}

TEST(MonteCarloCollect, OnlyStatisticsNotYetComputedCollect)
{
    auto trace = TrialTrace({{{0, 1}, {1, 5}}, {{0, 1}, {3, 1}}});
    MinFunction min;
    AvgFunction avg;
    BaseFunction grid;
    // Values that no trial of this trace could give, so that any collecting into a computed
    // statistic would show.
    min.accumulate({-7, -7});
    min.setComputed(true);
    ASSERT_TRUE(CollectTrials(*trace, {&min, &avg}, grid));
    EXPECT_EQ(min.values(), (Values{-7, -7}));
    EXPECT_EQ(avg.values(), (Values{2, 3}));
    // Nothing pending: an empty grid store still takes the grid, nothing else changes.
    avg.setComputed(true);
    BaseFunction second;
    ASSERT_TRUE(CollectTrials(*trace, {&min, &avg}, second));
    EXPECT_EQ(second.values(), (Values{0, 1}));
    // Still the two trials of the first call: a computed statistic is not fed a second time.
    EXPECT_EQ(avg.trials(), 2u);
}

TEST(MonteCarloCollect, TracesWithoutUsableDataChangeNothing)
{
    brv::ScopedAssertCapture asserts;
    MinFunction min;
    BaseFunction grid;
    // No curves, then a curve without points, then a complex y: three ways to fail, and the last
    // one also raises the assertion checked below.
    EXPECT_FALSE(CollectTrials(*TrialTrace({}), {&min}, grid));
    EXPECT_FALSE(CollectTrials(*TrialTrace({{{}, {}}}), {&min}, grid));
    EXPECT_FALSE(CollectTrials(*TrialTrace({{{0, 1}, {1, 2}}}, true), {&min}, grid));
    EXPECT_TRUE(asserts.Has("xType == val::kDoubleParam && yType == val::kDoubleParam", "MonteCarloPlotPage"));
    EXPECT_TRUE(min.isEmpty());
    EXPECT_TRUE(grid.isEmpty());
}

TEST(MonteCarloCollect, AOnePointFamilyContributesWhatResamplingGives)
{
    // One point cannot be resampled: the empty trial is the first, the next is copied.
    auto trace = TrialTrace({{{1}, {4}}, {{1}, {6}}});
    MaxFunction max;
    BaseFunction grid;
    // The answer is true although nothing was stored, so success alone does not promise a grid
    // with points.
    EXPECT_TRUE(CollectTrials(*trace, {&max}, grid));
    EXPECT_TRUE(grid.isEmpty());
    EXPECT_TRUE(max.isEmpty());
}

TEST(MonteCarloCollect, GridIsAtMostAsWideAsTheScreen)
{
    Values x(5000), y(5000);
    // y = 2x is a straight line, so a value read between two samples must still be twice its x.
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = double(i);
        y[i] = 2.0 * double(i);
    }
    auto trace = TrialTrace({{x, y}});
    AvgFunction avg;
    BaseFunction grid;
    ASSERT_TRUE(CollectTrials(*trace, {&avg}, grid));
    // The 5000 points are cut to 1920, and both ends of the range are kept.
    ASSERT_EQ(grid.count(), 1920u);
    EXPECT_EQ(grid.values().front(), 0.0);
    EXPECT_DOUBLE_EQ(grid.values().back(), 4999.0);
    EXPECT_DOUBLE_EQ(avg.values()[100], 2.0 * grid.values()[100]);
}

}  // namespace
