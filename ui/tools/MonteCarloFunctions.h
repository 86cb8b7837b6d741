// Statistics of the trials of a Monte Carlo report trace, one value per x point of a common
// grid: minimum, maximum, running average, midrange ("Mean") and, at one chosen point, the
// histogram of the trial values. The plot page keeps one statistic of each kind and a plain
// BaseFunction as the store of the common x grid.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/core/AString.h"

class Trace;

class BaseFunction {
public:
    virtual ~BaseFunction() = default;

    // The number of values.
    virtual size_t count() const { return mVals.size(); }
    virtual bool isEmpty() const { return mVals.empty(); }
    // Drops the values and clears the computed flag.
    virtual void reset();
    // Folds one trial in. The plain statistic replaces its values with the trial's (the grid
    // store keeps the common x values this way).
    virtual void accumulate(const std::vector<double>& vals);
    // The display name ("" for the plain statistic).
    virtual AString name() const { return AString(); }

    const std::vector<double>& values() const { return mVals; }
    // Set once the statistic was drawn for the current report.
    bool isComputed() const { return mComputed; }
    void setComputed(bool computed) { mComputed = computed; }

protected:
    // Every accumulate but the histogram's takes trials of as many values as it holds; a
    // trial of another length is reported ("mVals.size() == vals.size()") and left out.
    bool SameLength(const std::vector<double>& vals) const;

    std::vector<double> mVals;
    bool mComputed = false;
};

class MinFunction : public BaseFunction {
public:
    void accumulate(const std::vector<double>& vals) override;
    AString name() const override { return AString(L"Min"); }
};

class MaxFunction : public BaseFunction {
public:
    void accumulate(const std::vector<double>& vals) override;
    AString name() const override { return AString(L"Max"); }
};

// The running average of the trials.
class AvgFunction : public BaseFunction {
public:
    void reset() override;
    void accumulate(const std::vector<double>& vals) override;
    AString name() const override { return AString(L"Avg"); }
    uint32_t trials() const { return mCount; }

private:
    uint32_t mCount = 0;
};

// The midrange of the trials: halfway between their minimum and maximum (not their average).
class MeanFunction : public BaseFunction {
public:
    void reset() override;
    void accumulate(const std::vector<double>& vals) override;
    AString name() const override { return AString(L"Mean"); }

private:
    MaxFunction mMax;
    MinFunction mMin;
};

// Keeps every trial value of every point; Compute turns the values of one point into the
// outline of their histogram (values: the heights, xOutline: the x values).
class HistogramFunction : public BaseFunction {
public:
    void reset() override;
    void accumulate(const std::vector<double>& vals) override;
    AString name() const override { return AString(L"Histogram"); }

    // Replaces values and xOutline with the outline of the histogram of the trial values at
    // `point` over `bins` bins: four points per bin, (e_k, 0), (e_k, n_k), (e_k+1, n_k),
    // (e_k+1, 0). A point outside the data is reported ("index >= 0 && index <
    // mAllData.size()") and leaves both empty, as do bins below 1 and a point without values.
    void Compute(int bins, int point);
    const std::vector<double>& xOutline() const { return mXOutline; }
    const std::vector<std::vector<double>>& allData() const { return mAllData; }

private:
    std::vector<std::vector<double>> mAllData;
    std::vector<double> mXOutline;
};

// Reads the trials (the curves) of one report trace onto a common grid and folds them into
// the statistics whose computed flag is clear. Each curve is resampled linearly to N equally
// spaced x values between the first and last x of the first curve (clipped to the curve's
// own range), N being the first curve's point count, at most the screen's width in pixels.
// `xGrid` takes the grid of the first curve when it is empty; when then no statistic is
// pending the collection ends. False, with nothing changed, when the trace has no curves or
// the first has no points; x and y must be real ("xType == val::kDoubleParam && yType ==
// val::kDoubleParam").
bool CollectTrials(const Trace& trace, const std::vector<BaseFunction*>& statistics, BaseFunction& xGrid);
