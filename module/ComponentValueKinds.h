// The kinds of value of a circuit component's properties as its design knows them (a
// source's model parameters, a port's impedance and noise temperature), given to the
// component's property list: the list's setters ask them before a text becomes a value, so
// every route that sets such a property (a design step, the property editor, a script)
// passes the one check.
#pragma once

class CCSCircuit;
class IComponent;

// Gives the component's property list the design's kinds of value; doing it again changes
// nothing.
void EquipComponentValueKinds(CCSCircuit* design, IComponent* component);
