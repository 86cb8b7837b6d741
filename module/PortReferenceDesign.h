// The design's side of port renormalisation: the reference settings of a circuit design's
// ports, its one-port N-port data blocks and linked N-port components gathered for a build
// of reference solutions, and the script module "PortReference" that lists the reference
// impedances of a design variation.
#pragma once

#include <vector>

#include "network/PortRenormalizationTools.h"
#include "platform/host/design/DesignBase.h"

class CCSCircuit;
class CCSPort;

namespace PortRenormalization {

// The reference settings of the design's ports, in the port manager's order.
std::vector<PortReferenceSetting> GetPortReferenceSettings(const CCSCircuit* design);
// The inputs of a build: the ports' settings, the one-port N-port data blocks' solutions by
// the blocks' item texts, and pin references that resolve among the design's components.
PortReferenceInputs GatherPortReferenceInputs(CCSCircuit* design);
// The port dialog's choices for a port: the pins of field-solver N-ports its component is
// connected to, as reference texts.
void CollectNportPortReferencesForPort(const CCSPort* port, std::vector<AString>& references);
// False when the design is not a circuit design.
bool AnyPortHasComplexReference(DesignBase* design);
// The reference solutions of a design variation (see the build on gathered inputs): pin
// references are read from the linked N-ports for each combination's key.
bool BuildReferenceSolutions(DesignBase* design, const AString& variationKey,
                             std::vector<SweepDefinition*>& definitions, ReferenceMap& refs);

}  // namespace PortRenormalization

// The script module "PortReference": "Names" lists the ports in port-number order, each
// with its own reference impedance ("<port> <real> <imaginary>"); "List" (variation key text, then sweep definitions as
// pairs of variable name and sweep text, one of them the frequency) lists, for every
// combination of the swept variables, each port's reference impedance per frequency:
//   variation <key>
//     <port> <frequency> <real> <imaginary>
class CPortReferenceScript : public IScriptModule {
public:
    explicit CPortReferenceScript(CCSCircuit* design) : m_design(design) {}
    bool RunScriptCommand(const AString& command, const std::vector<ScriptArgInfo>& arguments, AString& output,
                          AString& error) override;

private:
    CCSCircuit* m_design;
};
