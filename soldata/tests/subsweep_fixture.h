// Sub-sweep requests for the handler's tests and benchmark: variables with sweeps of given
// values, and an extractor whose analysis kind and Monte Carlo trials a test chooses.
#pragma once

#include <memory>
#include <vector>

#include "extract/OrvelSimDataExtractor.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/values/SubsweepVector.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Variable.h"

class FixedKindExtractor : public OrvelSimDataExtractor {
public:
    explicit FixedKindExtractor(int kind) : OrvelSimDataExtractor(nullptr), kind_(kind) {}
    int GetAnalysisKind() const override { return kind_; }
    void GetMonteCarloValues(TrialTable& table) const override { table = trials; }
    TrialTable trials;

private:
    int kind_;
};

// Owns the variables and sweeps a request's sub-sweeps point at.
class SweepSet {
public:
    Variable* Add(const wchar_t* name, std::vector<double> values, int units = Units::kNoUnit)
    {
        variables_.push_back(std::make_unique<Variable>(AString(name), 0.0, units));
        sweeps_.push_back(std::make_unique<Sweep>(variables_.back().get(), units));
        for (double v : values) sweeps_.back()->AddValue(v, units);
        subsweeps.Add(*sweeps_.back());
        return variables_.back().get();
    }
    // n values 0, 1, ... n-1 scaled by `step`.
    static std::vector<double> Ramp(size_t n, double step = 1.0, double start = 0.0)
    {
        std::vector<double> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = start + step * static_cast<double>(i);
        return v;
    }

    SubsweepVector subsweeps;

private:
    std::vector<std::unique_ptr<Variable>> variables_;
    std::vector<std::unique_ptr<Sweep>> sweeps_;
};
