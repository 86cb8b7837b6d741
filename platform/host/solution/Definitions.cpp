/*
 * Compares frequency requests by content and turns a sweep-kind name into its number.
 */
#include "platform/host/solution/Definitions.h"

#include <typeinfo>

bool FrequencySolutionDefinition::IsSameDefinition(const ISolutionDefinition& other) const
{
    // The exact types must match before the static_cast is valid.
    if (typeid(other) != typeid(*this)) return false;
    const auto& o = static_cast<const FrequencySolutionDefinition&>(other);
    return o.m_sweepKind == m_sweepKind && o.m_frequencies == m_frequencies;
}

int FrequencySolutionDefinition::SweepKindOfName(const AString& name)
{
    // A name's index is its SweepKind value, so both orders must agree: "EMFastSweep" at index 4
    // gives kEMFastSweep.
    static const wchar_t* const kNames[] = {L"None",        L"Default",
                                            L"Any",         L"All",
                                            L"EMFastSweep", L"EMInterpolatingSweep",
                                            L"EMDiscreteSweep", L"EMCircuitEquivalent"};
    for (int kind = 0; kind < static_cast<int>(std::size(kNames)); ++kind)
        if (name == AString(kNames[kind])) return kind;
    return kDefault;
}
