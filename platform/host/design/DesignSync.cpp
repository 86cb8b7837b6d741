/*
 * Carries out two edits of a design, a rename and a paste of components, as undoable commands and
 * then lets the design react to them. In both, a free function creates the command, hands it to
 * ExecCommand and, once it has run, passes the same command to Synchronize. The paste names its
 * copies, adds them to the receiving schematic and records each original with its copy in a clone
 * context, which goes to one of the two designs at the end. A separate query looks an instance up
 * in the project tree.
 */
#include "platform/host/design/DesignSync.h"

#include <unordered_map>
#include <unordered_set>

#include "platform/host/core/I18n.h"
#include "platform/host/design/CircuitManager.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ProjectTree.h"

RenameDesignCommand::RenameDesignCommand(DesignBase* design, const AString& newName)
    : BrevixCommand(design ? design->GetIProject() : nullptr), m_design(design), m_newName(newName)
{
}

// Reads the old name at execution, not at construction, so that undo restores the name the design
// had when the command ran. A null design or an empty new name fails before anything is changed.
bool RenameDesignCommand::DoIt()
{
    if (!m_design || m_newName.IsEmpty()) return false;
    m_oldName = m_design->GetName();
    m_design->SetName(m_newName);
    AddInfo(RenameDesignCmdInfo::kInfoKey, new RenameDesignCmdInfo(m_oldName, m_newName));
    return true;
}

bool RenameDesignCommand::UndoIt()
{
    const bool ok = BrevixCommand::UndoIt();
    m_design->SetName(m_oldName);
    return ok;
}

bool RenameDesignCommand::RedoIt()
{
    const bool ok = BrevixCommand::RedoIt();
    m_design->SetName(m_newName);
    return ok;
}

// False has two causes: the command did not run, or it ran and the design refused it in
// Synchronize, in which case the rename is undone here.
bool RenameDesign(DesignBase& design, const AString& newName)
{
    auto* command = new RenameDesignCommand(&design, newName);
    if (!design.ExecCommand(command)) return false;
    // The command is the newest of the design's history now.
    if (design.Synchronize(command)) return true;
    // Undo names no command; it relies on the rename still being the newest entry of the history.
    design.Undo();
    return false;
}

namespace {

// The editor of a design's first instance as the paste sees it.
class InstanceEditor : public ISchematicEditor {
public:
    // Without an instance both pointers stay null, and an instance that is not a
    // DesignInstanceBase leaves just the circuit instance null.
    explicit InstanceEditor(DesignBase& design)
    {
        if (design.GetDesignInstances().empty()) return;
        m_instance = design.GetDesignInstances().front().get();
        if (auto* base = dynamic_cast<DesignInstanceBase*>(m_instance)) m_circuit = base->GetCircuitInstance();
    }
    ICircuitInstance* GetCircuitInstance() const override { return m_circuit; }
    IDesignInstance* GetDesignInstance() const override { return m_instance; }

private:
    IDesignInstance* m_instance = nullptr;
    ICircuitInstance* m_circuit = nullptr;
};

// Free names of a schematic's components: the first free name counted up from a name's
// number, each base remembering how far its names are known to be taken.
class ComponentNamer {
public:
    explicit ComponentNamer(const ICircuit& circuit)
    {
        for (size_t i = 0; i < circuit.GetComponentCount(); ++i)
            if (const IComponent* c = circuit.GetComponent(i)) m_taken.insert(c->GetInstanceName().Lower());
    }
    // With R1, R2 and R3 taken, and ParseName splitting R1 into R and 1, Next(R1) starts at 2,
    // passes 2 and 3 and returns R4; the range becomes [2, 5). Next(R2) would then start at 3,
    // which lies in that range, so it jumps to 5 and returns R5 without testing 3 and 4 again.
    AString Next(const AString& name)
    {
        AString base;
        long number = 0;
        i18n::ParseName(name, base, number);
        Range& range = m_ranges[base.Lower()];
        long n = number + 1;
        const bool inRange = range.next > range.from && n >= range.from && n < range.next;
        if (inRange) n = range.next;
        // A start outside the known range begins a new one and the old range is forgotten. That
        // can cost a longer search later but gives no wrong name, since m_taken still decides.
        if (!inRange) range.from = n;
        AString candidate;
        for (;; ++n) {
            candidate = base + AString::Format(L"%ld", n);
            // The insert tests and reserves in one step, so later copies in the same paste cannot
            // get this name. Lower case makes R1 and r1 the same name.
            if (m_taken.insert(candidate.Lower()).second) break;
        }
        range.next = n + 1;
        return candidate;
    }

private:
    struct Range {
        long from = 0;  // every number in [from, next) is taken
        long next = 0;
    };
    std::unordered_set<AString> m_taken;
    std::unordered_map<AString, Range> m_ranges;
};

class PasteComponentsCommand : public BrevixCommand {
public:
    // A failure is told in `error` (the design destroys a failed command at once).
    PasteComponentsCommand(HierarchyDesignBase& from, HierarchyDesignBase& to, const std::vector<AString>& names,
                           bool keepNames, AString& error)
        : BrevixCommand(to.GetIProject(), to.GetDesignInstances().empty()
                                              ? nullptr
                                              : dynamic_cast<IDesignEditorInstance*>(
                                                    to.GetDesignInstances().front().get())),
          m_from(from), m_to(to), m_names(names), m_keepNames(keepNames), m_error(error)
    {
    }
    bool DoIt() override
    {
        InstanceEditor origin(m_from), target(m_to);
        CloneContext context(&origin, nullptr, &target, nullptr);
        context.SetCommand(this);
        CCircuit& schematic = m_to.GetSchematic();
        ComponentNamer namer(schematic);
        std::unordered_set<IComponent*> taken;
        for (const AString& name : m_names) {
            IComponent* original = m_from.GetSchematic().FindComponent(name);
            if (!original) {
                m_error = AString(L"no component named '") + name + AString(L"'");
                return false;
            }
            // A selection holds a component once: the paste maps each original to one copy.
            if (!taken.insert(original).second) {
                m_error = AString(L"'") + name + AString(L"' is given twice; a paste copies a component once");
                return false;
            }
            // A component placing a design never goes into that design or one placed in it.
            if (DesignEncloses(original->GetDefinitionDesign(), &m_to)) {
                m_error = AString(L"'") + name + AString(L"' places the design '") +
                          dynamic_cast<HierarchyDesignBase*>(original->GetDefinitionDesign())->GetName() +
                          AString(L"', which is or encloses '") + m_to.GetName() + AString(L"'");
                return false;
            }
            const AString copyName = m_keepNames ? original->GetInstanceName() : namer.Next(original->GetInstanceName());
            if (m_keepNames && schematic.FindComponent(copyName)) {
                m_error = AString(L"'") + copyName + AString(L"' is taken in the receiving design");
                return false;
            }
            CComponent* copy = schematic.PasteComponent(copyName, original->GetDefinition(), original->GetProps(), this);
            if (!copy) {
                m_error = AString(L"'") + name + AString(L"' could not be pasted");
                return false;
            }
            context.AddCopy(original, copy);
        }
        HierarchyDesignBase& told = m_keepNames ? m_from : m_to;
        auto* hierarchy = static_cast<IHierarchyDesign*>(told.GetInterface(kIHierarchyDesignId));
        // A design without the hierarchy interface is not told, and the paste still succeeds.
        if (hierarchy) {
            if (m_keepNames)
                hierarchy->CloneElementsToDesign(&context);
            else
                hierarchy->CloneElementsFromDesign(&context);
        }
        return true;
    }
    AString GetUndoString() override { return AString(L"Paste"); }

private:
    HierarchyDesignBase& m_from;
    HierarchyDesignBase& m_to;
    std::vector<AString> m_names;
    bool m_keepNames;
    // The caller's string, held by reference: it may be written only while DoIt runs inside
    // PasteComponents, because the command can stay in the history after that call.
    AString& m_error;
};

}  // namespace

bool PasteComponents(HierarchyDesignBase& from, HierarchyDesignBase& to, const std::vector<AString>& names,
                     bool keepNames, AString& error)
{
    // Each kept name would already belong to its original, so this is refused before a command
    // exists.
    if (keepNames && &from == &to) {
        error = AString(L"copies cannot keep their names in the same design");
        return false;
    }
    error.clear();
    auto* command = new PasteComponentsCommand(from, to, names, keepNames, error);
    if (!to.ExecCommand(command)) {
        if (error.IsEmpty()) error = AString(L"the paste failed");
        return false;
    }
    // Executed, the command is the newest of the receiving design's history.
    to.Synchronize(command);
    return true;
}

bool IsInstanceShownInTree(const DesignBase& design, IDesignInstance* instance)
{
    IDesktop* desktop = design.GetDesktop();
    CProjectTree* tree = desktop ? desktop->GetProjectTree() : nullptr;
    if (!tree) return true;
    // An instance that is null or is no IItem counts as not shown, but only if there is a tree.
    auto* item = dynamic_cast<IItem*>(instance);
    return item && tree->Contains(item);
}
