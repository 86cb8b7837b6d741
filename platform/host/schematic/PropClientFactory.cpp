/*
 * Makes the client for a stored button property and lets a property list serve its variable
 * properties as Variable objects, which stay owned by the properties in the list.
 */
#include "platform/host/schematic/PropClientFactory.h"

#include "platform/host/schematic/Property.h"

std::unique_ptr<IButtonPropClient> PropClientFactory::CreateClient(const AString& kind, const AString& text) const
{
    if (kind.EqualsNoCase(L"FileName")) return std::make_unique<FileNameButtonPropClient>(text);
    return std::make_unique<StoredButtonPropClient>(kind, text);
}

// A property list as a variable server.

Property* PropList::AddVariableProp(const Variable& variable, uint32_t flags)
{
    const Value& value = variable.GetVariableValue();
    auto prop = std::make_unique<ValueProp>(variable.GetName(), value.GetValueText(), value.GetDefaultUnits(),
                                            Property::kVariable);
    prop->SetFlags(flags);
    // Add replaces a property of the same name, which ends the life of variables handed out for
    // the old one.
    return Add(std::move(prop));
}

Variable* PropList::ResolveVariable(const AString& name) const
{
    for (const auto& p : m_props) {
        // The match is on GetName, the variable's name, which can differ from the property name
        // that Find uses.
        if (p->GetKind() != Property::kVariable || !p->GetName().EqualsNoCase(name)) continue;
        if (auto* v = dynamic_cast<ValueProp*>(p.get())) return v->GetOptiVariableForEdit();
    }
    return nullptr;
}

void PropList::GetVariables(std::vector<Variable*>& variables) const
{
    for (const auto& p : m_props)
        if (p->GetKind() == Property::kVariable)
            if (auto* v = dynamic_cast<ValueProp*>(p.get())) variables.push_back(v->GetOptiVariableForEdit());
}
