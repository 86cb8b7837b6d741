// Stands for the host's circuit manager of a project (the ICircuitMgr of its design manager)
// as scripts use it: the project's circuit designs found by name with their circuit
// identifiers, component definitions by name, and elements created in a circuit.
#pragma once

#include "platform/host/core/AString.h"

class HierarchyDesignBase;
class IComponent;
class IComponentDef;
class IDesignMgr;
class IDesktop;

class CCircuitManager {
public:
    // The circuit manager of the design manager's project; the desktop names the active
    // design (either may be null).
    CCircuitManager(IDesignMgr* designs, IDesktop* desktop) : m_designs(designs), m_desktop(desktop) {}

    // Definitions: the system symbol library's, then the placement symbols of the project's
    // circuit designs, by design name (ignoring case); null when none has the name.
    const IComponentDef* FindDefinition(const AString& name) const;
    // The circuit design of that name (ignoring case) and its circuit identifier (the
    // identifier of its first design instance, above 0); null when there is none.
    HierarchyDesignBase* FindCircuitDesign(const AString& name, long& circuitId) const;
    // A new element of the definition in the circuit of that identifier (0: the desktop's
    // active design), named `name` followed by `suffix` (`name` empty: the definition's
    // instance prefix, else "U", and the first free number), its properties set from the text
    // "NAME=TEXT;NAME=TEXT..." (a property the element has takes the text, another is added
    // as a text property). It is placed by one undoable command of the design, recorded as
    // the script command "CreateElement". Answers the element's identifier (the host numbers
    // the elements it creates 1, 2, 3, ... while it runs); 0 with the error code and text
    // filled when it cannot be made: an unknown circuit or definition 515, a name or property
    // text that cannot be used or a definition that would place the design in itself 514, a
    // name the circuit holds 531, a refused command its own code and text.
    long CreateElement(const AString& definition, const AString& name, const AString& properties, long circuitId,
                       const AString& suffix, AString& errorText, long& errorCode) const;

private:
    IDesignMgr* m_designs;
    IDesktop* m_desktop;
};
