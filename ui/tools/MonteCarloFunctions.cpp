/*
 * Folds the trials of a Monte Carlo trace into per-point statistics and turns the trial values of
 * one point into a histogram outline. CollectTrials drives the work: it resamples the curves onto
 * one grid and passes their y values to the statistics not yet marked computed. Minimum, maximum,
 * average and midrange are up to date after each trial, while the histogram only stores values
 * until Compute picks a point. Statistics and grid store must be reset together before another
 * report is read, because a filled grid is kept as it is.
 */
#include "ui/tools/MonteCarloFunctions.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/host/core/Assert.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/Trace.h"
#include "platform/mfc/Gdi.h"
#include "soldata/OrvelSolutionTransform.h"

namespace {

const char kSource[] = "MonteCarloFunctions";

}  // namespace

// Clearing the flag matters as much as clearing the values: CollectTrials passes over a statistic
// still marked computed.
void BaseFunction::reset()
{
    mVals.clear();
    mComputed = false;
}

void BaseFunction::accumulate(const std::vector<double>& vals)
{
    mVals = vals;
}

bool BaseFunction::SameLength(const std::vector<double>& vals) const
{
    return BRV_ASSERT_TEXT(kSource, mVals.size() == vals.size(), "mVals.size() == vals.size()");
}

void MinFunction::accumulate(const std::vector<double>& vals)
{
    // Empty means no trial yet: the first one is taken whole and fixes the length that later
    // trials must have.
    if (mVals.empty()) {
        mVals = vals;
        return;
    }
    if (!SameLength(vals)) return;
    for (size_t k = 0; k < mVals.size(); ++k)
        if (vals[k] < mVals[k]) mVals[k] = vals[k];
}

void MaxFunction::accumulate(const std::vector<double>& vals)
{
    if (mVals.empty()) {
        mVals = vals;
        return;
    }
    if (!SameLength(vals)) return;
    for (size_t k = 0; k < mVals.size(); ++k)
        if (mVals[k] < vals[k]) mVals[k] = vals[k];
}

void AvgFunction::reset()
{
    BaseFunction::reset();
    mCount = 0;
}

void AvgFunction::accumulate(const std::vector<double>& vals)
{
    if (mVals.empty()) {
        mVals = vals;
        ++mCount;
        return;
    }
    // A trial of another length is left out, and not counted.
    if (!SameLength(vals)) return;
    const double n = static_cast<double>(mCount);
    // The old average is weighted by the trials behind it: 2 and 4 give 3, then 9 gives (9 + 3 *
    // 2) / 3 = 5.
    for (size_t k = 0; k < mVals.size(); ++k) mVals[k] = (vals[k] + mVals[k] * n) / (n + 1.0);
    ++mCount;
}

void MeanFunction::reset()
{
    mMax.reset();
    mMin.reset();
    BaseFunction::reset();
}

void MeanFunction::accumulate(const std::vector<double>& vals)
{
    // The midrange is rebuilt from both extremes after each trial: 1, 2 and 9 give (1 + 9) * 0.5 =
    // 5, where the average would be 4.
    mMax.accumulate(vals);
    mMin.accumulate(vals);
    const std::vector<double>& lo = mMin.values();
    const std::vector<double>& hi = mMax.values();
    if (lo.size() != hi.size()) return;
    mVals.resize(lo.size());
    for (size_t k = 0; k < mVals.size(); ++k) mVals[k] = (lo[k] + hi[k]) * 0.5;
}

void HistogramFunction::reset()
{
    mAllData.clear();
    mXOutline.clear();
    BaseFunction::reset();
}

void HistogramFunction::accumulate(const std::vector<double>& vals)
{
    // One list per grid point, each holding that point's value from every trial; mVals stays empty
    // until Compute.
    if (mAllData.empty()) mAllData.resize(vals.size());
    // Points the first trial did not have are not kept.
    const size_t n = std::min(vals.size(), mAllData.size());
    for (size_t k = 0; k < n; ++k) mAllData[k].push_back(vals[k]);
}

void HistogramFunction::Compute(int bins, int point)
{
    mVals.clear();
    mXOutline.clear();
    if (!BRV_ASSERT_TEXT(kSource, point >= 0 && static_cast<size_t>(point) < mAllData.size(),
                         "index >= 0 && index < mAllData.size()"))
        return;
    const std::vector<double>& data = mAllData[static_cast<size_t>(point)];
    if (bins < 1 || data.empty()) return;

    double hi = -std::numeric_limits<double>::max() / 2;
    double lo = std::numeric_limits<double>::max();
    for (double v : data) {
        if (!(v < hi)) hi = v;
        if (!(lo < v)) lo = v;
    }
    const size_t n = static_cast<size_t>(bins);
    const double width = (hi - lo) / bins;
    std::vector<double> edges(n + 1);
    for (size_t k = 0; k <= n; ++k) edges[k] = lo + static_cast<double>(k) * width;
    // Set exactly, since rounding in lo + n * width could leave the largest value above the last
    // edge and so outside the drawn bins.
    edges[n] = hi;
    std::vector<double> counts(n + 1, 0.0);
    // The first matching bin wins, so a value on an inner edge counts in the lower bin. Values 1,
    // 2, 3, 5 in 2 bins give edges 1, 3, 5 and counts 3 and 1. If all values are equal, the width
    // is 0 and they all land in the first bin.
    for (double v : data)
        for (size_t k = 0; k <= n; ++k)
            if (v >= edges[k] && (k == n || v <= edges[k + 1])) {
                counts[k] += 1.0;
                break;
            }

    mVals.reserve(4 * n);
    mXOutline.reserve(4 * n);
    for (size_t k = 0; k < n; ++k) {
        const double points[4][2] = {
            {edges[k], 0.0}, {edges[k], counts[k]}, {edges[k + 1], counts[k]}, {edges[k + 1], 0.0}};
        for (const auto& p : points) {
            mXOutline.push_back(p[0]);
            mVals.push_back(p[1]);
        }
    }
}

namespace {

// The values of a real column; null for a missing column or one of another kind.
const std::vector<double>* RealValues(const Column* column)
{
    const DoubleColumn* d = column ? column->GetDoubleColumn() : nullptr;
    return d ? &d->GetValues() : nullptr;
}

}  // namespace

bool CollectTrials(const Trace& trace, const std::vector<BaseFunction*>& statistics, BaseFunction& xGrid)
{
    const std::vector<CurveRecord>& families = trace.GetCurves();
    if (families.empty() || !families.front().x || !families.front().y) return false;
    const int xType = families.front().x->GetParameterType();
    const int yType = families.front().y->GetParameterType();
    if (!BRV_ASSERT_TEXT("MonteCarloPlotPage", xType == val::kDoubleParam && yType == val::kDoubleParam,
                         "xType == val::kDoubleParam && yType == val::kDoubleParam"))
        return false;
    const std::vector<double>* firstX = RealValues(families.front().x.get());
    if (!firstX || firstX->empty()) return false;

    const size_t points = firstX->size();
    const double lo = firstX->front();
    const double hi = (*firstX)[points - 1];
    const int screen = GetSystemMetrics(SM_CXFULLSCREEN);
    // 5000 points on a screen 1920 pixels wide give a grid of 1920; without a usable width the
    // point count stands.
    const size_t count = screen > 0 ? std::min(points, static_cast<size_t>(screen)) : points;
    const bool pending = std::any_of(statistics.begin(), statistics.end(),
                                     [](const BaseFunction* f) { return f && !f->isComputed(); });

    std::vector<double> gridX;
    std::vector<double> gridY;
    std::vector<int32_t> orders;
    for (const CurveRecord& family : families) {
        const std::vector<double>* xs = RealValues(family.x.get());
        const std::vector<double>* ys = RealValues(family.y.get());
        gridX.clear();
        gridY.clear();
        // A curve lacking a real column leaves gridY empty, which a statistic already holding
        // values rejects by its length check.
        if (xs && ys) {
            orders.assign(xs->size(), 1);
            ResampleUniform(*xs, *ys, orders, lo, hi, count, gridX, gridY);
        }
        if (xGrid.isEmpty()) {
            xGrid.accumulate(gridX);
            if (!pending) break;
        }
        for (BaseFunction* f : statistics)
            if (f && !f->isComputed()) f->accumulate(gridY);
    }
    return true;
}
