// The names and numbers by which a circuit's netlist tells its items apart, checked where a
// component's property sets them (a design step, the property editor, a port's edit, a
// script): every route passes the one check, as the list's kinds of value are (see
// ComponentValueKinds.h).
//   "ID"             the component's name in its statement: one word that the templates do
//                    not read again, and no other component's name or "ID";
//   "pnum"           a port's number: no other port's number (a text that is no whole
//                    number is left to the check of the value's kind);
//   "InterfacePort"  a port's name in its statements: no other port's;
//   "RefNode"        a port's reference node: a word that the templates do not read again.
// Names are compared letter case aside, as the engine compares them.
#pragma once

#include "platform/host/core/AString.h"

class CCSCircuit;
class IComponent;

// Why `text` cannot be the value of the property `name` of `component` (a component of
// `design`'s schematic); empty when it can, and for any other property.
AString CheckComponentNameText(const CCSCircuit* design, const IComponent* component, const AString& name,
                               const AString& text);

// Why a new component of `design`'s schematic cannot be named `text` (as its "ID" is
// checked); empty when it can.
AString CheckNewComponentNameText(const CCSCircuit* design, const AString& text);

// The name a component's statement goes by: its "ID", else its definition's, else its own name.
AString StatementNameOf(const IComponent* component);

// Warns (to the desktop's messages) of the components of the design's schematic that share a
// name, letter case aside, and of the ports that share a number, as a design read back from
// a file written by hand may hold them: the netlist refuses them until they are told apart.
void WarnOfSharedNames(CCSCircuit* design);
