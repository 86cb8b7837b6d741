/*
 * Builds the key text of a variation from a property list, one entry per value or variable
 * property in list order, so reordering the list changes the key.
 */
#include "platform/host/design/DesignParameters.h"

#include <cstdio>
#include <memory>

#include "platform/host/schematic/Property.h"
#include "platform/host/values/VariableValues.h"

AString CDesignParameters::BuildVariationKey(const PropList& parameters)
{
    AString key;
    for (const auto& prop : parameters) {
        if (prop->GetKind() != Property::kValue && prop->GetKind() != Property::kVariable) continue;
        AString error;
        const auto* valueProp = dynamic_cast<const ValueProp*>(prop.get());
        const int units = valueProp ? valueProp->GetDefaultUnits() : Units::kNoUnit;
        // Text that does not parse gives null here and enters the key unchanged.
        std::unique_ptr<ValueBase> value(ParseValueText(prop->GetText(), units, nullptr, error));
        AString text = prop->GetText();
        if (value) {
            char buf[32];
            // Equal numbers get equal text: unitless "0.50" and "0.5" both become "0.5". The
            // longest %.15g result fits the 32 characters.
            std::snprintf(buf, sizeof buf, "%.15g", value->GetValue());
            text = AString(buf);
        }
        varkey::AppendEntry(key, prop->GetName(), text);
    }
    return key;
}

// Passes the text on unparsed, so "0.50" and "0.5" stay different.
AString CDesignParameters::BuildVariationKeyUsingPropertyNames(const PropList& properties)
{
    AString key;
    for (const auto& prop : properties)
        if (prop->GetKind() == Property::kValue || prop->GetKind() == Property::kVariable)
            varkey::AppendEntry(key, prop->PropertyName(), prop->GetText());
    return key;
}
