// Stands for the host's definition interfaces (IClonableDefinition, ISolutionDefinition,
// IDerivedDataDefinition) and its plain definitions (NullDefinition, FrequencySolutionDefinition):
// what a solution request or a report's derived data is asked for.
#pragma once

#include <vector>

#include "platform/host/core/AString.h"

class IClonableDefinition {
public:
    virtual ~IClonableDefinition() = default;
    // A new copy of the definition (the caller owns it).
    virtual IClonableDefinition* Clone() const = 0;
};

// What a solution request asks for (the frequencies of a linked design's data, ...).
class ISolutionDefinition : public virtual IClonableDefinition {
public:
    // The definition's kind ("Null", "Frequency", ...).
    virtual AString GetDefinitionTypeName() const = 0;
    // Same kind and same content.
    virtual bool IsSameDefinition(const ISolutionDefinition& other) const = 0;
};

// What a report's derived data is made for: the key of the solution instances a variation
// keeps for it.
class IDerivedDataDefinition : public virtual IClonableDefinition {
public:
    virtual AString GetDefinitionTypeName() const = 0;
    // A strict order of definitions (by kind, then content), for keyed tables.
    virtual bool IsLess(const IDerivedDataDefinition& other) const = 0;
};

// The definition that asks for nothing in particular: any solution, the plain derived data.
class NullDefinition : public ISolutionDefinition, public IDerivedDataDefinition {
public:
    NullDefinition* Clone() const override { return new NullDefinition(*this); }
    AString GetDefinitionTypeName() const override { return AString(L"Null"); }
    bool IsSameDefinition(const ISolutionDefinition& other) const override
    {
        return dynamic_cast<const NullDefinition*>(&other) != nullptr;
    }
    bool IsLess(const IDerivedDataDefinition& other) const override
    {
        return GetDefinitionTypeName() < other.GetDefinitionTypeName();
    }
};

// A request for network data at listed frequencies (Hz), with the sweep kind to take them from.
class FrequencySolutionDefinition : public ISolutionDefinition {
public:
    // Sweep kinds, in the order of their names ("None", "Default", "Any", "All",
    // "EMFastSweep", "EMInterpolatingSweep", "EMDiscreteSweep", "EMCircuitEquivalent").
    enum SweepKind : int {
        kNone = 0,
        kDefault = 1,
        kAny = 2,
        kAll = 3,
        kEMFastSweep = 4,
        kEMInterpolatingSweep = 5,
        kEMDiscreteSweep = 6,
        kEMCircuitEquivalent = 7,
    };

    FrequencySolutionDefinition() = default;
    FrequencySolutionDefinition(std::vector<double> frequencies, int sweepKind)
        : m_frequencies(std::move(frequencies)), m_sweepKind(sweepKind)
    {
    }
    FrequencySolutionDefinition* Clone() const override { return new FrequencySolutionDefinition(*this); }
    AString GetDefinitionTypeName() const override { return AString(L"Frequency"); }
    // Same kind of definition, same frequencies (exactly) and sweep kind.
    bool IsSameDefinition(const ISolutionDefinition& other) const override;

    const std::vector<double>& GetFrequencies() const { return m_frequencies; }
    int GetSweepKind() const { return m_sweepKind; }
    // The sweep kind of a name (compared exactly); kDefault for a name not among them.
    static int SweepKindOfName(const AString& name);

private:
    std::vector<double> m_frequencies;
    int m_sweepKind = kDefault;
};
