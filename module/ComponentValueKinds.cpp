/*
 * Joins two checks behind the one interface a property list asks before it takes a text: the name
 * and number rules first, then the design's value check, with the first refusal returned.
 */
#include "module/ComponentValueKinds.h"

#include "module/CSCircuit.h"
#include "module/ComponentNames.h"
#include "platform/host/schematic/Schematic.h"

#include <memory>

namespace {

// The kinds of value of one component's properties (CCSCircuit::GetComponentPropValueKind),
// read in the design's variables.
class ComponentValueKinds : public IPropValueKinds {
public:
    ComponentValueKinds(const CCSCircuit* design, const IComponent* component) : m_design(design), m_component(component) {}
    AString CheckPropText(const PropList& list, const AString& name, const AString& text) const override
    {
        if (AString taken = CheckComponentNameText(m_design, m_component, name, text); !taken.IsEmpty()) return taken;
        return m_design->CheckComponentPropText(m_component, list, name, text);
    }

private:
    // Both pointers are borrowed, while the property list shares ownership of this object, so the
    // design must outlive any check made through the list.
    const CCSCircuit* m_design;
    const IComponent* m_component;
};

}  // namespace

void EquipComponentValueKinds(CCSCircuit* design, IComponent* component)
{
    if (design && component) component->GetProps().SetValueKinds(std::make_shared<ComponentValueKinds>(design, component));
}
