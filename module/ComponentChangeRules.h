// How the properties of a circuit component go together as its design knows them, given to
// the component's property list (IPropChangeRules) so that every route that changes the list
// keeps them: a source's model parameter that a text adds takes the value kind of its model;
// a port's noise switch, its temperature as entered and as written and its template's noise
// part are one setting (COrvelSimPort::FollowNoiseChanges); an N-port component's data file
// is a name the netlist can write.
#pragma once

class CCSCircuit;
class IComponent;

// Gives the component's property list the design's rules; doing it again changes nothing.
void EquipComponentChangeRules(CCSCircuit* design, IComponent* component);
