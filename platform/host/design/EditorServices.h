// Stands for the host services a circuit design reaches through its design editor: the
// project's variable server (valueutils::GetProjectVariableServer), the editor's property
// service adding design variables, and the copy of a circuit instance's schematic into
// another circuit instance.
#pragma once

#include <cstdint>

#include "platform/host/core/AString.h"

class BrevixCommand;
class DesignBase;
class ICircuit;
class ICircuitInstance;
class IVariableServer;
class PropList;

namespace valueutils {
// The variables of the design's project, or null.
IVariableServer* GetProjectVariableServer(const DesignBase* design);
}  // namespace valueutils

// The property service's addition (change kind 3) of the properties to the circuit's design
// variables, each marked with the change flags; one undoable step of the command. False
// (nothing added) without a command or for a circuit that keeps no variables.
bool AddDesignVariableProperties(ICircuit* circuit, const PropList& props, uint32_t changeFlags,
                                 BrevixCommand* command);

// The host's copy of the schematic of one circuit instance into the circuit of another (its
// components, nets and variable lists); false when either has no circuit the stand-in can
// copy.
bool CopyCircuitInstance(const ICircuitInstance* from, ICircuitInstance* to);
