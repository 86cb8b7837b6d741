/*
 * Creates circuit elements for scripts and keeps the tree of design instances in step with them.
 * CreateElement settles the circuit, definition, name, properties and identifier, then hands a
 * command to the design, which places the component and after it one instance tree under each
 * instance of the circuit's design. The tree functions recurse through the designs' instances, and
 * DesignEncloses is asked beforehand because a design placed within itself would have no finite
 * tree. FindElement later finds the component again by scanning the project's schematics for the
 * identifier.
 */
#include "platform/host/design/CircuitManager.h"

#include "platform/host/core/Command.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignMgr.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Project.h"

#include <algorithm>

namespace {

// The command that places a created element: the component is placed and the design told,
// as a pasted component is; an element of a design's symbol also gets an instance of that
// design under every instance of the circuit's design, as a placed sub-design has. Undo
// takes both out again, redo brings them back.
class CreateElementCommand : public BrevixCommand {
public:
    CreateElementCommand(HierarchyDesignBase* design, const AString& name, const IComponentDef* def, PropList props,
                         long elementId, std::vector<ScriptArgInfo> arguments)
        : BrevixCommand(design->GetIProject()),
          m_design(design),
          m_name(name),
          m_def(def),
          m_props(std::move(props)),
          m_elementId(elementId),
          m_arguments(std::move(arguments))
    {
    }
    // The component comes first and is pasted with this command as its owner, so that the base
    // class can undo and redo it; the instances are this class's own business. If a parent cannot
    // get its instance, those already made for other parents are taken back before the failure is
    // reported.
    bool DoIt() override
    {
        m_placed = m_design->GetSchematic().PasteComponent(m_name, m_def, m_props, this);
        if (!m_placed) {
            SetError(531, AString(L"An element named ") + m_name + L" already exists");
            return false;
        }
        m_placed->SetElementId(m_elementId);
        if (PlaceInstances()) return true;
        SetError(515, AString(L"The design placed by ") + m_name + L" makes no instance");
        RemoveInstances();
        return false;
    }
    // Runs against the order of DoIt: the instances go while the component that stands for them is
    // still placed, then the base class takes the component out.
    bool UndoIt() override
    {
        RemoveInstances();
        return BrevixCommand::UndoIt();
    }
    bool RedoIt() override
    {
        // The component returns before its instances. PlaceInstances stands first in the result so
        // that it runs even when the base class reports failure. It makes new instances, so
        // pointers to those from before the undo must not be kept.
        const bool ok = BrevixCommand::RedoIt();
        return PlaceInstances() && ok;
    }
    AString GetUndoString() override { return AString(L"Create Element"); }
    AString GetScriptCommand() override { return AString(L"CreateElement"); }
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override { arguments = m_arguments; }
    CComponent* GetPlaced() const { return m_placed; }

private:
    // The instances of the placed design, one under each instance of the circuit's design.
    bool PlaceInstances()
    {
        // A definition that stands for no hierarchical design needs no instances, which counts as
        // success.
        auto* placed = dynamic_cast<HierarchyDesignBase*>(m_def->GetDefinitionDesign());
        if (!placed) return true;
        // The parents are gathered before any instance is made, so the second loop does not depend
        // on a list that creation may change. A circuit design with two instances gets two new
        // trees, one under each.
        std::vector<IHierarchyDesignInstance*> parents;
        for (const auto& instance : m_design->GetDesignInstances())
            if (IHierarchyDesignInstance* h = AsHierarchyInstance(instance.get())) parents.push_back(h);
        for (IHierarchyDesignInstance* parent : parents) {
            IDesignInstance* made = AddDesignInstanceTree(placed, m_name, parent);
            if (!made) return false;
            // Recorded at once, so that RemoveInstances can clean up if a later parent fails.
            m_instances.push_back(made);
        }
        return true;
    }
    // Emptying the list drops pointers that no longer lead anywhere, makes a second call harmless
    // and lets redo start afresh.
    void RemoveInstances()
    {
        for (IDesignInstance* instance : m_instances) DeleteDesignInstanceTree(instance);
        m_instances.clear();
    }

    // The design and the definition are held by plain pointer and must outlive the command, which
    // may wait in the undo history.
    HierarchyDesignBase* m_design;
    AString m_name;
    const IComponentDef* m_def;
    PropList m_props;
    long m_elementId;
    std::vector<ScriptArgInfo> m_arguments;
    CComponent* m_placed = nullptr;
    std::vector<IDesignInstance*> m_instances;  // owned by their designs
};

// Accepts 1 to 200 ASCII letters, digits and underscores. The explicit ranges do not depend on the
// locale, so an accented letter fails; a leading digit passes.
bool IsPlainName(const AString& name)
{
    if (name.empty() || name.size() > 200) return false;
    return std::all_of(name.begin(), name.end(), [](wchar_t c) {
        return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
    });
}


// "NAME=TEXT;NAME=TEXT..." into the list; false, with `why` set, for a part without a plain
// name or a text that would break a netlist line (the text itself is not repeated).
bool ApplyPropertyText(const AString& text, PropList& props, AString& why)
{
    // With "R=50;;C=2" the parts end at 4, 5 and 9: the first sets R, the empty one is skipped,
    // the last sets C and moves start to 10, past the size of 9, which ends the loop. An empty
    // text is accepted and changes nothing.
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L';', start);
        if (end == AString::npos) end = text.size();
        const AString part(text.substr(start, end - start));
        start = end + 1;
        if (part.Trimmed().empty()) continue;
        const size_t eq = part.find(L'=');
        const AString name = eq == AString::npos ? AString() : AString(part.substr(0, eq)).Trimmed();
        // Only the first '=' splits, so A=x=y gives A the text x=y. The name is trimmed, but the
        // text keeps its spaces.
        const AString value(eq == AString::npos ? AString() : AString(part.substr(eq + 1)));
        // Parts before a refused one have already been applied, so a caller must discard the list
        // on false, as CreateElement does.
        if (eq == AString::npos || !IsPlainName(name)) {
            why = AString(L"a part without a plain property name before '='");
            return false;
        }
        if (HasControlCharacter(value)) {
            why = AString(L"the text of property ") + name + L" holds a control character";
            return false;
        }
        if (Property* p = props.Find(name))
            p->SetText(value);
        else
            props.AddText(name, value);
    }
    return true;
}

}  // namespace

namespace {

// The project's designs (the design alone when it belongs to no project of this host).
std::vector<HierarchyDesignBase*> ProjectDesignsOf(HierarchyDesignBase* design)
{
    std::vector<HierarchyDesignBase*> designs;
    if (auto* project = dynamic_cast<CProject*>(design->GetIProject()))
        for (const auto& d : project->GetDesigns())
            if (auto* h = dynamic_cast<HierarchyDesignBase*>(d.get())) designs.push_back(h);
    if (designs.empty()) designs.push_back(design);
    return designs;
}

// The first design instance's identifier of a design, 0 when it has none.
long CircuitIdOf(const HierarchyDesignBase* design)
{
    // An instance that is no DesignInstanceBase also gives 0, which callers take as no circuit.
    const auto& instances = design->GetDesignInstances();
    auto* first = instances.empty() ? nullptr : dynamic_cast<const DesignInstanceBase*>(instances.front().get());
    return first ? first->GetInstanceId() : 0;
}

}  // namespace

const IComponentDef* CCircuitManager::FindDefinition(const AString& name) const
{
    // The system library wins, so a project design with the same name as a system symbol cannot be
    // reached through here.
    if (const IComponentDef* def = GetSystemSymbolLibrary().FindDefinition(name)) return def;
    auto* design = m_designs ? dynamic_cast<HierarchyDesignBase*>(m_designs->FindDesign(name)) : nullptr;
    return design ? design->GetPlacementSymbol() : nullptr;
}

HierarchyDesignBase* CCircuitManager::FindCircuitDesign(const AString& name, long& circuitId) const
{
    // A design found by name but without a numbered instance is still answered as null, with
    // circuitId set to 0.
    auto* design = m_designs ? dynamic_cast<HierarchyDesignBase*>(m_designs->FindDesign(name)) : nullptr;
    circuitId = design ? CircuitIdOf(design) : 0;
    return circuitId > 0 ? design : nullptr;
}

// Every check comes before the command runs, so a refusal by one of them leaves the schematic as
// it was. The error arguments are written only on failure; callers must go by the returned
// identifier.
long CCircuitManager::CreateElement(const AString& definition, const AString& name, const AString& properties,
                                    long circuitId, const AString& suffix, AString& errorText, long& errorCode) const
{
    // Returns 0, which cannot be mistaken for an element because identifiers start at 1.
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
        // A circuit identifier is looked up only in the project of the active design, so without
        // an active design it finds nothing.
        auto* project = dynamic_cast<CProject*>(active->GetIProject());
        for (size_t i = 0; project && i < project->GetDesigns().size(); ++i)
            if (auto* d = dynamic_cast<HierarchyDesignBase*>(project->GetDesigns()[i].get()); d && CircuitIdOf(d) == circuitId)
                design = d;
    }
    if (!design) return fail(515, AString::Format(L"No circuit %ld", circuitId));
    const IComponentDef* def = FindDefinition(definition);
    if (!def) return fail(515, AString(L"Unknown component definition: ") + definition);
    // The definition's design is the outer one here: if A already places B, putting A into B is
    // refused, while putting B into A once more is allowed. A definition without a design passes.
    if (DesignEncloses(def->GetDefinitionDesign(), design))
        return fail(514, AString(L"The design ") + design->GetName() + L" would contain itself");
    CCircuit& schematic = design->GetSchematic();
    AString id = name + suffix;
    if (name.empty()) {
        const AString prefix = def->GetInstancePrefix().empty() ? AString(L"U") : def->GetInstancePrefix();
        id.clear();
        // The empty id forces the first round. With prefix R and no suffix, R1 and R2 taken, the
        // loop stops at R3. The suffix is part of the name looked up, so numbers are counted
        // separately for each suffix.
        for (long n = 1; id.empty() || schematic.FindComponent(id); ++n) id = prefix + AString::Format(L"%ld", n) + suffix;
    }
    // Checked on the finished name, so a bad prefix or suffix is caught too. A name with a control
    // character is not repeated in the message.
    if (!IsPlainName(id))
        return fail(514, HasControlCharacter(id) ? AString(L"Bad element name: it holds a control character")
                                                 : AString(L"Bad element name: ") + id);
    if (schematic.FindComponent(id)) return fail(531, AString(L"An element named ") + id + L" already exists");
    PropList props;
    // The defaults go in first so that the given text can override them.
    def->GetDefaultProps().GetAllProps(props);
    if (AString why; !ApplyPropertyText(properties, props, why)) return fail(514, AString(L"Bad property text: ") + why);
    // The element's identifier: above every identifier the project's components keep.
    long elementId = 1;
    // All designs of the project are scanned because FindElement searches across them and stops at
    // the first match. If the highest identifier is 7 in another design, the new element gets 8.
    for (HierarchyDesignBase* d : ProjectDesignsOf(design)) {
        const CCircuit& circuit = d->GetSchematic();
        for (size_t i = 0; i < circuit.GetComponentCount(); ++i)
            if (auto* c = dynamic_cast<const CComponent*>(circuit.GetComponent(i)))
                elementId = std::max(elementId, c->GetElementId() + 1);
    }
    // The recorded name is the finished one, with any number and suffix, so the script line states
    // the name the element really got. The command must not be touched after ExecCommand, which
    // takes it over.
    auto* command = new CreateElementCommand(
        design, id, def, std::move(props), elementId,
        {ScriptArgInfo(L"Definition", definition), ScriptArgInfo(L"Name", id), ScriptArgInfo(L"Properties", properties)});
    if (!design->ExecCommand(command)) {
        // The refused command is gone; the design's command processor keeps its error.
        const CommandProcessor& commands = design->GetCommandProcessor();
        // A refusal that left no code or text of its own still has to give the caller a nonzero
        // code and a message.
        return fail(commands.GetLastErrorCode() ? commands.GetLastErrorCode() : 515,
                    commands.GetLastErrorText().empty() ? AString(L"The element cannot be placed")
                                                        : commands.GetLastErrorText());
    }
    return elementId;
}

IComponent* CCircuitManager::FindElement(long elementId, HierarchyDesignBase** owner) const
{
    // The desktop's project, else the project of its active design.
    std::vector<HierarchyDesignBase*> designs;
    if (auto* project = m_desktop ? dynamic_cast<CProject*>(m_desktop->GetActiveProject()) : nullptr) {
        for (const auto& d : project->GetDesigns())
            if (auto* h = dynamic_cast<HierarchyDesignBase*>(d.get())) designs.push_back(h);
    } else if (auto* active = m_desktop ? dynamic_cast<HierarchyDesignBase*>(m_desktop->GetActiveDesign()) : nullptr) {
        designs = ProjectDesignsOf(active);
    }
    for (HierarchyDesignBase* d : designs) {
        const CCircuit& circuit = d->GetSchematic();
        // An identifier of 0 or below matches nothing, so components without a real one are not
        // found by accident.
        for (size_t i = 0; elementId > 0 && i < circuit.GetComponentCount(); ++i)
            if (auto* c = dynamic_cast<CComponent*>(circuit.GetComponent(i)); c && c->GetElementId() == elementId) {
                // Written only on a match; a caller that reads it after a null answer sees its own
                // earlier value.
                if (owner) *owner = d;
                return c;
            }
    }
    return nullptr;
}

// Searches depth first through the designs that the components stand for. Equal designs count as
// enclosing, so direct self-placement is caught as well. The depth limit of 64 ends the recursion
// with false.
bool DesignEncloses(const ISchematicDesign* outer, const ISchematicDesign* inner, int depth)
{
    if (!outer || depth > 64) return false;
    if (outer == inner) return true;
    auto* design = dynamic_cast<const HierarchyDesignBase*>(outer);
    if (!design) return false;
    const CCircuit& circuit = const_cast<HierarchyDesignBase*>(design)->GetSchematic();
    for (size_t i = 0; i < circuit.GetComponentCount(); ++i)
        if (DesignEncloses(circuit.GetComponent(i)->GetDefinitionDesign(), inner, depth + 1)) return true;
    return false;
}

IDesignInstance* AddDesignInstanceTree(HierarchyDesignBase* design, const AString& name, IHierarchyDesignInstance* parent,
                                       int depth)
{
    if (!design || !parent || depth > 64) return nullptr;  // placements never nest that deep
    // The model is taken before the new instance exists; in a design without instances the new one
    // could otherwise become its own model. Its children are listed beforehand for the same
    // reason.
    IDesignInstance* model = design->GetDesignInstances().empty() ? nullptr : design->GetDesignInstances().front().get();
    std::vector<IDesignInstance*> below;
    if (IHierarchyDesignInstance* h = AsHierarchyInstance(model)) h->GetSubDesignInstances(below);
    auto* instance = dynamic_cast<DesignInstanceBase*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
    if (!instance) return nullptr;
    instance->SetInstanceName(name);
    // A design is never placed inside itself: the instance made for it is taken back.
    if (WouldEncloseItself(dynamic_cast<IDesignInstance*>(parent), instance)) {
        design->DeleteDesignInstance(instance);
        return nullptr;
    }
    parent->InsertSubDesignInstance(instance);
    // Each child supplies only its design and name; what lies below it comes from the first
    // instance of that child's own design. A model with children X and Y thus gives the new
    // instance its own X and Y.
    IHierarchyDesignInstance* added = AsHierarchyInstance(instance);
    for (IDesignInstance* sub : below)
        if (!added || !AddDesignInstanceTree(dynamic_cast<HierarchyDesignBase*>(sub->GetIDesign()), sub->GetInstanceName(),
                                             added, depth + 1))
            return nullptr;
    return instance;
}

void DeleteDesignInstanceTree(IDesignInstance* instance)
{
    if (!instance) return;
    // The children are listed first because each recursive call takes one out of this instance.
    std::vector<IDesignInstance*> below;
    if (IHierarchyDesignInstance* h = AsHierarchyInstance(instance)) {
        h->GetSubDesignInstances(below);
        for (IDesignInstance* sub : below) DeleteDesignInstanceTree(sub);
        // Detached while still alive, so that the parent keeps no pointer to a destroyed instance.
        if (IHierarchyDesignInstance* parent = AsHierarchyInstance(h->GetParentDesignInstance()))
            parent->RemoveSubDesignInstance(instance);
    }
    // Comes last, since the design owns the instance and destroys it; the pointer is dead
    // afterwards.
    if (auto* design = dynamic_cast<DesignBase*>(instance->GetIDesign())) design->DeleteDesignInstance(instance);
}
