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

// The property service's change of one design variable: the value text of the circuit's
// design variable of that name becomes `text`, or a variable of that name and text is
// appended when the circuit has none; one undoable step of the command. The circuit's
// component values are read again in the new variable scope, so that what refers to the
// variable sees its new value. False (nothing changed) without a command or for a circuit
// that keeps no variables.
bool SetDesignVariableText(ICircuit* circuit, const AString& name, const AString& text, BrevixCommand* command);
// Whether `text` reads as the value of the circuit's design variable `name` (an existing
// variable in the scope of the variables before it, a new one in the scope of all of them,
// both with the project's variables); false with `error` saying why.
bool CheckDesignVariableText(const ICircuit* circuit, const AString& name, const AString& text,
                             IVariableServer* project, AString& error);

// The host's copy of the schematic of one circuit instance into the circuit of another (its
// components, nets and variable lists); false when either has no circuit the stand-in can
// copy.
bool CopyCircuitInstance(const ICircuitInstance* from, ICircuitInstance* to);
