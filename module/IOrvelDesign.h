// The product interface of a circuit design: what the rest of the module asks of the
// product's design (setup-manager services, host-side setups, ports and their reference
// impedances, display items, design settings). The circuit design implements it.
#pragma once

#include <set>
#include <vector>

#include "netlist/IProductNetlist.h"
#include "network/AComplex.h"
#include "platform/host/core/AString.h"

class CHBLNAFreqSolutionDefinition;
class IComponent;
class ICircuit;
class IPellarin;
class OrvelBaseSolution;
class OrvelSimulationSetup;
class BaseSolutionVariation;

class IOrvelDesign {
public:
    virtual ~IOrvelDesign() = default;

    // 1. The host's display items of the design show themselves again.
    virtual void UpdateDisplayItemsUI() = 0;
    // 2. Adds the ids of the default solutions of the setups that have a host-side setup.
    virtual void CollectDefaultSolutionIDs(std::set<int>& ids) = 0;
    // 3. Adds the host-side setup id of every setup whose id is valid.
    virtual void CollectSimSetupIDs(std::set<int>& ids) = 0;
    // 4. Gives every setup that lacks one its host-side simulation setup, and brings the
    // names of those found in step with the setups (after loading).
    virtual void EnsureSimulationSetups() = 0;
    // 5. A new host-side setup the host recreates from its definition (the caller registers
    // it); null when memory runs out.
    virtual OrvelSimulationSetup* CreateSimulationSetup(const AString& name,
                                                       const CHBLNAFreqSolutionDefinition* definition) = 0;
    // 6. A new host-side setup of that name for the solution manager; the caller owns it.
    virtual OrvelSimulationSetup* CreateSimulationSetupForManager(const AString& name) = 0;
    // 7. The nets that shorting components join, as the netlister finds them.
    virtual void CollectShortedNets(const ICircuit* circuit, ShortedNetMap& shorted) = 0;
    // 8. The host's parametric and optimisation object of the design.
    virtual IPellarin* GetIPellarin() = 0;
    // 9. The ports in port-number order: their names and reference impedances (R + jX when
    // given, else 1/(G + jB) when given, else 50 ohms); the lists stay parallel.
    virtual void GetPortNamesAndImpedances(std::vector<AString>& names, std::vector<AComplex>& impedances) = 0;
    // 10. Whether the design is a system design: a circuit design never is.
    virtual bool IsSystemDesign() const = 0;
    // 11. The S-parameter matrix display item is validated again.
    virtual void ValidateSparamDisplayItem() = 0;
    // 12. The display items of the instances showing that variation take the solution's data.
    virtual void UpdateSparamDisplayData(OrvelBaseSolution* solution, const AString& variation) = 0;
    // 13. Whether S-parameters follow the circuit's definition.
    virtual bool GetUseCircuitSparamDefinition() const = 0;
    // 14. Prepares the port reference impedances of a solved variation of a product setup.
    virtual void UpdateVariationPortImpedances(BaseSolutionVariation* variation) = 0;
    // 15. Whether the port of that name (ignoring case) is a product port with sources.
    virtual bool PortHasSources(const AString& name) const = 0;
    // 16, 17. 0 "Fourier Integration", 1 "FFT".
    virtual int GetIntegrationMethod() const = 0;
    virtual void SetIntegrationMethod(int method) = 0;
    // 18, 19.
    virtual bool GetDynLinkOutputVars() const = 0;
    virtual void SetDynLinkOutputVars(bool on) = 0;
    // 20. The extension of the design's netlist files.
    virtual AString GetNetlistFileExtension() const { return AString(L"cir"); }
    // 21. The reference impedance of a linked N-port's pin per frequency (keyCompare is not
    // used); false, with values empty, when the data cannot be had (a design that links no
    // N-ports has none).
    virtual bool GetPortReferenceData(const AString& /*keyCompare*/, const AString& /*pinName*/,
                                      const std::vector<double>& /*frequencies*/, IComponent* /*component*/,
                                      std::vector<AComplex>& values)
    {
        values.clear();
        return false;
    }

    // Brings the host-side simulation setups in line with the design's setups.
    virtual void UpdateSimulationSetups() = 0;
};
