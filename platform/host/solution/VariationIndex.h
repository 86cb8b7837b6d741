// Stands for the host's index of the stored variations of a solution (VariationIDIndex) and
// the parameter sweeps a stored variation holds: what a design lists of a solved solution.
#pragma once

#include <map>
#include <vector>

#include "platform/host/core/AString.h"

// One stored variation: its design-variation key text and its version. Ordered by the text
// (compared with case), then by the version.
class VariationIDIndex {
public:
    VariationIDIndex(const AString& variation, long version) : m_variation(variation), m_version(version) {}
    const AString& GetVariation() const { return m_variation; }
    long GetVersionID() const { return m_version; }
    bool operator<(const VariationIDIndex& other) const
    {
        const int c = m_variation.compare(other.m_variation);
        return c != 0 ? c < 0 : m_version < other.m_version;
    }
    bool operator==(const VariationIDIndex& other) const
    {
        return m_variation == other.m_variation && m_version == other.m_version;
    }

private:
    AString m_variation;
    long m_version;
};

// A parameter sweep of a solved variation: the swept variable and its value texts. An
// excluded sweep takes no part in the listing of the variations.
class ParameterSweep {
public:
    ParameterSweep(const AString& variable, std::vector<AString> values, bool excluded = false)
        : m_variable(variable), m_values(std::move(values)), m_excluded(excluded) {}
    const AString& GetVariableName() const { return m_variable; }
    const std::vector<AString>& GetValueTexts() const { return m_values; }
    bool IsExcluded() const { return m_excluded; }

private:
    AString m_variable;
    std::vector<AString> m_values;
    bool m_excluded;
};

// What the host keeps of one stored variation: its parameter sweeps (none for a variation
// solved at one point).
class StoredVariationData {
public:
    void AddParameterSweep(const ParameterSweep& sweep) { m_sweeps.push_back(sweep); }
    // The parameter sweeps of the variation, in the order stored.
    const std::vector<ParameterSweep>& GetParameterSweeps() const { return m_sweeps; }

private:
    std::vector<ParameterSweep> m_sweeps;
};

// The stored variations of a solution, ordered by their index.
using StoredVariations = std::map<VariationIDIndex, StoredVariationData>;
