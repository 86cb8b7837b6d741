// Stand-in for the host report system's list of a point set's sub-sweeps (SubsweepVector):
// the sweeps of a request in order, each with its variable, name and values.
#pragma once

#include <vector>

#include "platform/host/values/Sweep.h"

class Variable;

class SubsweepVector {
public:
    SubsweepVector() = default;

    void Add(const Subsweep& subsweep) { items_.push_back(subsweep); }
    // Adds the sub-sweep of a sweep (its name, its values when `withValues`).
    void Add(const Sweep& sweep, bool withValues = true) { items_.push_back(sweep.CreateSubsweep(withValues)); }
    void Clear() { items_.clear(); }

    int GetCount() const { return static_cast<int>(items_.size()); }
    // The sub-sweep at `index`, null for a bad index.
    const Subsweep* Get(int index) const;
    // The variable of the sub-sweep's sweep; null for a bad index or a sweep without one.
    Variable* GetVariable(int index) const;

private:
    std::vector<Subsweep> items_;
};
