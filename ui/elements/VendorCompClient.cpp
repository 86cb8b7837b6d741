/*
 * Lets a user pick one row of a model table and turns its cells into property changes for a
 * component. A click reads the table text from the component's definition, takes the column names
 * from its first record, and runs the dialog with the component's present value as the starting
 * row. The chosen cells are applied to a local property list, and the resulting changes go to the
 * design as a single command.
 */
#include "ui/elements/VendorCompClient.h"

#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/PropChangeCommand.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/mfc/ModuleState.h"
#include "ui/elements/VendorCompDlg.h"

#include <string>

namespace {

// The statistical experiment and its tolerance attribute.
constexpr int kStatisticalExperiment = 4;
constexpr int kToleranceAttribute = 1;

// Case is ignored here, so a column "c" counts too, while the "Tolerance" heading after it must
// match exactly.
bool IsTolerancedValue(const AString& name)
{
    return name.CompareNoCase(AString(L"C")) == 0 || name.CompareNoCase(AString(L"L")) == 0 ||
           name.CompareNoCase(AString(L"R")) == 0;
}

}  // namespace

void CVendorCompClient::PrepareToWriteButtonProp(ButtonProp* button)
{
    if (button) button->SetExtraText(AString());
}

IButtonPropClient* CVendorCompClient::OnClickButton(ButtonProp*)
{
    if (!m_design || !m_component) return nullptr;
    PropList props(m_component->GetProps());
    const IComponentDef* definition = m_component->GetDefinition();
    const Property* list = definition ? definition->GetDefaultProps().Find(AString(L"ModelList")) : nullptr;
    const AString modelList = list ? list->GetText() : AString();
    const std::vector<AString> columns = GetModelColumns(modelList);
    AString current;
    // The first column's present text tells the dialog which row to select; it stays empty when
    // the component lacks that property.
    if (!columns.empty())
        if (const Property* first = props.Find(columns.front())) current = first->GetText();
    std::vector<AString> chosen;
    {
        // The module state must be switched before the dialog is built, so that its template is
        // looked up in this module. The braces restore the caller's state before the command runs.
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        CVendorCompDlg dialog(nullptr, modelList, columns, current);
        if (dialog.DoModal() != IDOK) return nullptr;
        chosen = dialog.GetChosenValues();
    }
    std::vector<PropChangeCommand::Server> servers(1);
    servers[0].component = m_component;
    servers[0].changes = ApplyModel(props, columns, chosen);
    if (servers[0].changes.empty()) return nullptr;
    IDesignInstance* instance =
        m_design->GetDesignInstances().empty() ? nullptr : m_design->GetDesignInstances().front().get();
    m_design->ExecCommand(new PropChangeCommand(m_design->GetIProject(), dynamic_cast<IDesignEditorInstance*>(instance),
                                                instance, std::move(servers)));
    return nullptr;
}

std::vector<PropChange> CVendorCompClient::ApplyModel(PropList& props, const std::vector<AString>& columns,
                                                      const std::vector<AString>& chosen)
{
    std::vector<PropChange> changes;
    for (size_t i = 0; i < columns.size(); ++i) {
        const AString value = i < chosen.size() ? chosen[i] : AString();
        Property* prop = props.Find(columns[i]);
        if (prop) prop->SetText(value);
        // With columns Model, C, Tolerance, the pass at i = 1 takes chosen[1] as the value of C
        // and chosen[2] as its tolerance.
        const bool tolerance = IsTolerancedValue(columns[i]) && i + 1 < columns.size() &&
                               columns[i + 1] == AString(L"Tolerance");
        if (tolerance) {
            const AString percent = i + 1 < chosen.size() ? chosen[i + 1] : AString();
            auto* variable = dynamic_cast<ValueProp*>(prop);
            // A blank tolerance cell leaves the present tolerance alone. The cast gives null for a
            // missing property as well as for one that is not a variable.
            if (!percent.empty() && variable)
                variable->GetOptiVariableForEdit()
                    ->GetAttributesForEdit(kStatisticalExperiment)
                    ->SetAttributeValue(kToleranceAttribute, percent);
        }
        if (prop) changes.emplace_back(prop->PropertyName(), prop, PropChange::kValueChanged);
        // Steps over the tolerance column, which would otherwise be looked up as a property of its
        // own.
        if (tolerance) ++i;
    }
    return changes;
}

std::vector<AString> CVendorCompClient::GetModelColumns(const AString& modelList)
{
    std::vector<AString> columns;
    const std::wstring text(modelList.c_str());
    const size_t end = text.find(L';');
    if (end == std::wstring::npos) return columns;
    const std::wstring header = text.substr(0, end);
    size_t start = 0;
    for (;;) {
        const size_t comma = header.find(L',', start);
        AString field(header.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start).c_str());
        // Spaces go first so that the quotes are at the ends: a field reading space, quote, Model
        // Name, quote becomes Model. A comma inside quotes still splits the field.
        field.Trim();
        std::wstring f(field.c_str());
        if (!f.empty() && f.front() == L'"') f.erase(0, 1);
        if (!f.empty() && f.back() == L'"') f.pop_back();
        AString name(f.c_str());
        if (name.CompareNoCase(AString(L"Model")) == 0 || name.CompareNoCase(AString(L"Model Name")) == 0)
            name = AString(L"Model");
        // An empty field is kept as a column, because a column's index must match the index of its
        // cell in every record.
        columns.push_back(name);
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    return columns;
}
