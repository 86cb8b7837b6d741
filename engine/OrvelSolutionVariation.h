// A solved variation of a product solution: the host's variation with the result data of its
// run (loaded on use, released when asked), the name of its netlist file, and the port
// reference solutions that the renormalisation of its network data uses, one per combination
// of the setup's swept variables other than frequency.
#pragma once

#include <memory>

#include "engine/OrvelBaseSolution.h"
#include "network/PortRenormalizationTools.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/solution/SolutionVariation.h"

class OrvelSolutionData;

class OrvelSolutionVariation : public SolutionVariation {
public:
    OrvelSolutionVariation(BaseSolution* solution, const AString& key, long version);
    ~OrvelSolutionVariation() override;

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

    // The result data of the variation's run (owned), or null while none is loaded.
    OrvelSolutionData* GetSolutionData() const { return m_data.get(); }
    void SetSolutionData(std::unique_ptr<OrvelSolutionData> data);
    // Releases the loaded result data; the next use loads it again.
    void UnloadSolutionData();

    // The netlist file of the variation's run: "DV<variation id>_S<solution>_V<version>.cir"
    // in the design's temp folder, where all solutions of a setup use the default solution's
    // id and version, so that they share one set of files. An empty name without a solution.
    LongFileName GetNetlistFile() const;

private:
    PortRenormalization::ReferenceMap m_portImpedances;
    std::unique_ptr<OrvelSolutionData> m_data;
};
