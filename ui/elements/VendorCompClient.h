// The "Choose Model" button of a vendor component's "VComp" property: the component's
// definition carries the maker's model list ("ModelList"), and choosing a model writes the
// model's values into the component's properties of the same names.
#pragma once

#include "platform/host/schematic/Property.h"

class DesignBase;
class IComponent;

class CVendorCompClient : public IButtonPropClient {
public:
    CVendorCompClient(DesignBase* design, IComponent* component) : m_design(design), m_component(component) {}

    IButtonPropClient* Clone() const override { return new CVendorCompClient(*this); }
    AString GetClientKind() const override { return AString(L"VendorComp"); }
    // The button holds no value of its own.
    AString GetText() const override { return AString(); }
    void SetText(const AString&) override {}
    AString GetButtonText(const ButtonProp*) const override { return AString(L"Choose Model"); }
    void PrepareToWriteButtonProp(ButtonProp* button) override;
    // Without a design (a property of the definition) nothing happens. Otherwise the model
    // list of the component's definition is shown; after OK the chosen model's values go
    // into the component's properties named by the columns (a "Tolerance" column after "C",
    // "L" or "R" sets that value's statistical tolerance), as one undoable property change.
    IButtonPropClient* OnClickButton(ButtonProp* button) override;
    // The changes the chosen values make to a copy of the component's properties (`props`
    // is changed): one per column property the component has. Tolerances are set on
    // variable properties only.
    static std::vector<PropChange> ApplyModel(PropList& props, const std::vector<AString>& columns,
                                              const std::vector<AString>& chosen);

    DesignBase* GetDesign() const { return m_design; }
    void SetDesign(DesignBase* design) { m_design = design; }
    IComponent* GetComponent() const { return m_component; }
    // The column names of the component's model list: the fields of its first record, each
    // trimmed and unquoted, "Model Name" read as "Model"; none without a ";".
    static std::vector<AString> GetModelColumns(const AString& modelList);

private:
    DesignBase* m_design;
    IComponent* m_component;
};
