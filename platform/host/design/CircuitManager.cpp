#include "platform/host/design/CircuitManager.h"

#include "platform/host/core/Command.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignMgr.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Project.h"

#include <algorithm>

namespace {

// The command that places a created element: the component is placed and the design told,
// as a pasted component is; undo takes it out again.
class CreateElementCommand : public BrevixCommand {
public:
    CreateElementCommand(HierarchyDesignBase* design, const AString& name, const IComponentDef* def, PropList props,
                         std::vector<ScriptArgInfo> arguments)
        : BrevixCommand(design->GetIProject()),
          m_design(design),
          m_name(name),
          m_def(def),
          m_props(std::move(props)),
          m_arguments(std::move(arguments))
    {
    }
    bool DoIt() override
    {
        m_placed = m_design->GetSchematic().PasteComponent(m_name, m_def, m_props, this);
        if (!m_placed) SetError(531, AString(L"An element named ") + m_name + L" already exists");
        return m_placed != nullptr;
    }
    AString GetUndoString() override { return AString(L"Create Element"); }
    AString GetScriptCommand() override { return AString(L"CreateElement"); }
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override { arguments = m_arguments; }
    CComponent* GetPlaced() const { return m_placed; }

private:
    HierarchyDesignBase* m_design;
    AString m_name;
    const IComponentDef* m_def;
    PropList m_props;
    std::vector<ScriptArgInfo> m_arguments;
    CComponent* m_placed = nullptr;
};

bool IsPlainName(const AString& name)
{
    if (name.empty() || name.size() > 200) return false;
    return std::all_of(name.begin(), name.end(), [](wchar_t c) {
        return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
    });
}

// Whether the circuit of `outer` is `inner` or places it, at any depth.
bool Encloses(const ISchematicDesign* outer, const ISchematicDesign* inner, int depth = 0)
{
    if (!outer || depth > 64) return false;
    if (outer == inner) return true;
    auto* design = dynamic_cast<const HierarchyDesignBase*>(outer);
    if (!design) return false;
    const CCircuit& circuit = const_cast<HierarchyDesignBase*>(design)->GetSchematic();
    for (size_t i = 0; i < circuit.GetComponentCount(); ++i)
        if (Encloses(circuit.GetComponent(i)->GetDefinitionDesign(), inner, depth + 1)) return true;
    return false;
}

// "NAME=TEXT;NAME=TEXT..." into the list; false for a part without a plain name or a text
// that would break a netlist line.
bool ApplyPropertyText(const AString& text, PropList& props)
{
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L';', start);
        if (end == AString::npos) end = text.size();
        const AString part(text.substr(start, end - start));
        start = end + 1;
        if (part.Trimmed().empty()) continue;
        const size_t eq = part.find(L'=');
        if (eq == AString::npos) return false;
        const AString name = AString(part.substr(0, eq)).Trimmed();
        const AString value(part.substr(eq + 1));
        if (!IsPlainName(name) || value.find_first_of(L"\r\n") != AString::npos) return false;
        if (Property* p = props.Find(name))
            p->SetText(value);
        else
            props.AddText(name, value);
    }
    return true;
}

}  // namespace

namespace {

// The elements this host has created so far.
long g_createdElements = 0;

// The first design instance's identifier of a design, 0 when it has none.
long CircuitIdOf(const HierarchyDesignBase* design)
{
    const auto& instances = design->GetDesignInstances();
    auto* first = instances.empty() ? nullptr : dynamic_cast<const DesignInstanceBase*>(instances.front().get());
    return first ? first->GetInstanceId() : 0;
}

}  // namespace

const IComponentDef* CCircuitManager::FindDefinition(const AString& name) const
{
    if (const IComponentDef* def = GetSystemSymbolLibrary().FindDefinition(name)) return def;
    auto* design = m_designs ? dynamic_cast<HierarchyDesignBase*>(m_designs->FindDesign(name)) : nullptr;
    return design ? design->GetPlacementSymbol() : nullptr;
}

HierarchyDesignBase* CCircuitManager::FindCircuitDesign(const AString& name, long& circuitId) const
{
    auto* design = m_designs ? dynamic_cast<HierarchyDesignBase*>(m_designs->FindDesign(name)) : nullptr;
    circuitId = design ? CircuitIdOf(design) : 0;
    return circuitId > 0 ? design : nullptr;
}

long CCircuitManager::CreateElement(const AString& definition, const AString& name, const AString& properties,
                                    long circuitId, const AString& suffix, AString& errorText, long& errorCode) const
{
    auto fail = [&](long code, const AString& text) {
        errorCode = code;
        errorText = text;
        return 0L;
    };
    // The circuit: the design whose first instance has the identifier, else the desktop's
    // active design.
    HierarchyDesignBase* design = nullptr;
    if (circuitId == 0) {
        design = m_desktop ? dynamic_cast<HierarchyDesignBase*>(m_desktop->GetActiveDesign()) : nullptr;
    } else if (auto* active = m_desktop ? dynamic_cast<DesignBase*>(m_desktop->GetActiveDesign()) : nullptr) {
        auto* project = dynamic_cast<CProject*>(active->GetIProject());
        for (size_t i = 0; project && i < project->GetDesigns().size(); ++i)
            if (auto* d = dynamic_cast<HierarchyDesignBase*>(project->GetDesigns()[i].get()); d && CircuitIdOf(d) == circuitId)
                design = d;
    }
    if (!design) return fail(515, AString::Format(L"No circuit %ld", circuitId));
    const IComponentDef* def = FindDefinition(definition);
    if (!def) return fail(515, AString(L"Unknown component definition: ") + definition);
    if (Encloses(def->GetDefinitionDesign(), design))
        return fail(514, AString(L"The design ") + design->GetName() + L" would contain itself");
    CCircuit& schematic = design->GetSchematic();
    AString id = name + suffix;
    if (name.empty()) {
        const AString prefix = def->GetInstancePrefix().empty() ? AString(L"U") : def->GetInstancePrefix();
        id.clear();
        for (long n = 1; id.empty() || schematic.FindComponent(id); ++n) id = prefix + AString::Format(L"%ld", n) + suffix;
    }
    if (!IsPlainName(id)) return fail(514, AString(L"Bad element name: ") + id);
    if (schematic.FindComponent(id)) return fail(531, AString(L"An element named ") + id + L" already exists");
    PropList props;
    def->GetDefaultProps().GetAllProps(props);
    if (!ApplyPropertyText(properties, props)) return fail(514, AString(L"Bad property text: ") + properties);
    auto* command = new CreateElementCommand(
        design, id, def, std::move(props),
        {ScriptArgInfo(L"Definition", definition), ScriptArgInfo(L"Name", id), ScriptArgInfo(L"Properties", properties)});
    if (!design->ExecCommand(command)) {
        // The refused command is gone; the design's command processor keeps its error.
        const CommandProcessor& commands = design->GetCommandProcessor();
        return fail(commands.GetLastErrorCode() ? commands.GetLastErrorCode() : 515,
                    commands.GetLastErrorText().empty() ? AString(L"The element cannot be placed")
                                                        : commands.GetLastErrorText());
    }
    return ++g_createdElements;
}
