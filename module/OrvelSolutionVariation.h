// A solved variation of a product solution: the host's variation with the port reference
// solutions that the renormalisation of its network data uses, one per combination of the
// setup's swept variables other than frequency.
#pragma once

#include "engine/OrvelBaseSolution.h"
#include "network/PortRenormalizationTools.h"
#include "platform/host/solution/SolutionVariation.h"

class OrvelSolutionVariation : public HFSolutionVariation {
public:
    using HFSolutionVariation::HFSolutionVariation;

    // The variation's solution as a product solution, or null.
    OrvelBaseSolution* GetOrvelSolution() const { return dynamic_cast<OrvelBaseSolution*>(GetSolution()); }
    // Replaces the port reference solutions; results computed with earlier ones are out of
    // date, so the variation is invalidated first when it held any.
    void SetPortImpedances(PortRenormalization::ReferenceMap impedances)
    {
        if (!m_portImpedances.empty()) Invalidate();
        m_portImpedances = std::move(impedances);
    }
    const PortRenormalization::ReferenceMap& GetPortImpedances() const { return m_portImpedances; }

private:
    PortRenormalization::ReferenceMap m_portImpedances;
};
