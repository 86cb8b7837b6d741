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
    // the script command "CreateElement". An element of a design's placement symbol places
    // that design: an instance of it goes under every instance of the circuit's design, as
    // a placed sub-design has, and goes and comes back with the element on undo and redo.
    // Answers the element's identifier, which the component keeps (also in the project
    // file) and FindElement finds: one above every identifier the project's components
    // have. 0 with the error code and text filled when it cannot be made: an unknown circuit
    // or definition 515, a name or property text that cannot be used (a name that is not
    // plain, a text with a control character: HasControlCharacter) or a definition that
    // would place the design in itself 514, a name the circuit holds 531, a refused command
    // its own code and text.
    long CreateElement(const AString& definition, const AString& name, const AString& properties, long circuitId,
                       const AString& suffix, AString& errorText, long& errorCode) const;
    // The component of the desktop's project (else of its active design's project) that keeps
    // the element identifier, and its design in `owner` when given; null when none does.
    IComponent* FindElement(long elementId, HierarchyDesignBase** owner = nullptr) const;

private:
    IDesignMgr* m_designs;
    IDesktop* m_desktop;
};

class IDesignInstance;
class IHierarchyDesignInstance;
class ISchematicDesign;

// Whether the circuit of `outer` is `inner` or places it, at any depth: a component placing
// `outer` never goes into `inner`'s schematic.
bool DesignEncloses(const ISchematicDesign* outer, const ISchematicDesign* inner, int depth = 0);
// A new instance of `design` named `name` under `parent`, with the sub-instances the design's
// first instance has, each made again in turn (the hierarchy below a design is the same in
// each of its instances). Null when a design makes no instance.
IDesignInstance* AddDesignInstanceTree(HierarchyDesignBase* design, const AString& name, IHierarchyDesignInstance* parent,
                                       int depth = 0);
// Takes the instance out of its parent instance and destroys it, with every instance below it.
void DeleteDesignInstanceTree(IDesignInstance* instance);
