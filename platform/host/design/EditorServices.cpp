/*
 * Reads, tests and changes the design variables of a circuit, and supplies a few services of
 * designs and instances. Adding or setting a variable works on a copy of the list: the finished
 * copy replaces the circuit's list, and a delta state with the lists before and after goes to the
 * command for undo and redo. Applying a variation also works on copies but takes no command, so it
 * records no undo step. CheckDesignVariableText leaves the circuit unchanged and can be called
 * first to learn whether a text reads.
 */
#include "platform/host/design/EditorServices.h"

#include <memory>
#include <utility>

#include "platform/host/core/Command.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/ModuleDispatch.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Property.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/Variable.h"

namespace {

PropList CopyOf(const PropList* list)
{
    PropList out;
    if (list) list->GetAllProps(out);
    return out;
}

// The circuit's design variables become the list; the values of its components, which may
// refer to the variables the old list defined, are read again in the new scope (with the
// project's variables).
void ReplaceDesignVariables(CCircuit* circuit, PropList variables, IVariableServer* project)
{
    // SetVariableLists takes all three lists at once, so the local variables and design parameters
    // are handed back as copies to keep them.
    circuit->SetVariableLists(std::move(variables), CopyOf(circuit->GetLocalVariables()),
                              CopyOf(circuit->GetDesignParameters()));
    // The scope must be asked for after the lists are replaced, since the components are to be
    // read with the new variables.
    VariableNameSpace names(circuit->GetVariableScope(), 0, 1);
    names.AddVariableServer(project);
    // Setting a property to its own text looks idle, but it is what makes the text be read again.
    // Properties that are not ValueProp are left alone.
    for (size_t i = 0; i < circuit->GetComponentCount(); ++i)
        for (const auto& prop : circuit->GetComponent(i)->GetProps())
            if (dynamic_cast<ValueProp*>(prop.get())) prop->SetText(prop->GetText());
}

IVariableServer* ProjectVariablesOf(const BrevixCommand* command)
{
    IProject* project = command ? command->GetIProject() : nullptr;
    return project ? project->GetProjectVariables() : nullptr;
}

// The circuit's variable lists before and after a change: undo and redo set them again.
class DesignVariablesDelta : public BrevixDeltaState {
public:
    DesignVariablesDelta(CCircuit* circuit, PropList before, PropList after, IVariableServer* project)
        : m_circuit(circuit), m_project(project), m_before(std::move(before)), m_after(std::move(after)) {}
    bool UndoIt() override
    {
        Apply(m_before);
        return BrevixDeltaState::UndoIt();
    }
    bool RedoIt() override
    {
        Apply(m_after);
        return BrevixDeltaState::RedoIt();
    }

private:
    // Copies the stored list, because the replacement consumes what it is given and the same delta
    // may be undone and redone many times.
    void Apply(const PropList& variables) { ReplaceDesignVariables(m_circuit, CopyOf(&variables), m_project); }

    CCircuit* m_circuit;
    IVariableServer* m_project = nullptr;
    PropList m_before;
    PropList m_after;
};

}  // namespace

namespace valueutils {

IVariableServer* GetProjectVariableServer(const DesignBase* design)
{
    IProject* project = design ? design->GetIProject() : nullptr;
    return project ? project->GetProjectVariables() : nullptr;
}

}  // namespace valueutils

bool AddDesignVariableProperties(ICircuit* circuit, const PropList& props, uint32_t changeFlags,
                                 BrevixCommand* command)
{
    auto* c = dynamic_cast<CCircuit*>(circuit);
    if (!c || !command) return false;
    PropList before = CopyOf(c->GetDesignVariables());
    PropList after = CopyOf(c->GetDesignVariables());
    for (const auto& p : props) {
        Property* added = after.Add(std::unique_ptr<Property>(p->Clone()));
        added->SetFlags(added->GetFlags() | changeFlags);
    }
    // The delta copies the new list before the next line moves it away. The change itself is made
    // here directly; the delta serves only later undo and redo.
    auto delta = std::make_unique<DesignVariablesDelta>(c, std::move(before), CopyOf(&after), ProjectVariablesOf(command));
    ReplaceDesignVariables(c, std::move(after), ProjectVariablesOf(command));
    command->AddDeltaState(delta.release());
    return true;
}

bool CheckDesignVariableText(const ICircuit* circuit, const AString& name, const AString& text,
                             IVariableServer* project, AString& error)
{
    const PropList* variables = circuit ? circuit->GetDesignVariables() : nullptr;
    if (!variables) {
        error = AString(L"The design keeps no variables");
        return false;
    }
    // Read as the list reads it: in the scope of the entries before it.
    VariableServer earlier;
    VariableNameSpace names(&earlier, 0, 1);
    names.AddVariableServer(project);
    int units = Units::kNoUnit;
    // Stops at the named entry. With a, b and c in the list, a text for b may use a, but not b or
    // c unless the project defines them. A name not in the list passes every entry and keeps
    // kNoUnit, the same units with which SetDesignVariableText appends a new variable.
    for (const auto& prop : *variables) {
        auto* value = dynamic_cast<const ValueProp*>(prop.get());
        if (!value) continue;
        if (value->GetName().EqualsNoCase(name)) {
            units = value->GetDefaultUnits();
            break;
        }
        earlier.AddVariable(std::make_unique<Variable>(value->GetName(), value->GetText(), value->GetDefaultUnits()));
    }
    Value parsed(units);
    if (!parsed.SetValueText(text, units)) {
        error = AString(L"The value '") + text + AString(L"' of variable ") + name +
                AString(L" cannot be read: ") + val::GetLastParseError();
        return false;
    }
    return true;
}

// The text is stored without a report on whether it reads. A name held by a value property gets
// the new text in place; otherwise a variable without units is added.
bool SetDesignVariableText(ICircuit* circuit, const AString& name, const AString& text, BrevixCommand* command)
{
    auto* c = dynamic_cast<CCircuit*>(circuit);
    if (!c || !command) return false;
    PropList before = CopyOf(c->GetDesignVariables());
    PropList after = CopyOf(c->GetDesignVariables());
    if (Property* existing = after.Find(name); existing && dynamic_cast<ValueProp*>(existing)) existing->SetText(text);
    else after.Add(std::make_unique<ValueProp>(name, text, Units::kNoUnit, Property::kVariable));
    auto delta = std::make_unique<DesignVariablesDelta>(c, std::move(before), CopyOf(&after), ProjectVariablesOf(command));
    ReplaceDesignVariables(c, std::move(after), ProjectVariablesOf(command));
    command->AddDeltaState(delta.release());
    return true;
}

// Copies by writing the source circuit to a block in memory and reading it into the target, with
// the source's definitions. Two instances sharing one circuit give false, as that circuit would be
// read over itself.
bool CopyCircuitInstance(const ICircuitInstance* from, ICircuitInstance* to)
{
    const auto* source = dynamic_cast<const CCircuit*>(from ? from->GetCircuit() : nullptr);
    auto* target = dynamic_cast<CCircuit*>(to ? to->GetCircuit() : nullptr);
    if (!source || !target || source == target) return false;
    io::CBlock block(AString(L"Circuit"));
    source->WriteToBlock(block);
    AString error;
    return target->ReadFromBlock(block, source->GetDefinitions(), error);
}

// Host operations of designs and instances that the module's product services call.

void DesignBase::GetVariables(std::vector<Variable*>& variables, bool)
{
    variables.clear();
    ICircuit* circuit = GetICircuit();
    if (const IVariableServer* scope = circuit ? circuit->GetVariableScope() : nullptr) scope->GetVariables(variables);
}

IUnknown* DesignInstanceBase::GetModuleIDispatch(const AString& name)
{
    DesignBase* design = GetDesignBase();
    IScriptModule* module = design ? design->GetIModuleByName(name) : nullptr;
    return module ? new CHostModuleDispatch(module) : nullptr;
}

// Works in two passes: all entries are tested first and only then written to the copies, which
// replace the circuit's lists at the end. If x is fine and y is unknown or unreadable, the result
// is false and x keeps its old text too.
bool DesignInstanceBase::ApplyDesignVariation(const std::vector<const Property*>& variables)
{
    DesignBase* design = GetDesignBase();
    auto* circuit = dynamic_cast<CCircuit*>(design ? design->GetICircuit() : nullptr);
    if (!circuit) return false;
    PropList designVariables = CopyOf(circuit->GetDesignVariables());
    PropList localVariables = CopyOf(circuit->GetLocalVariables());
    {
        // The texts read in the schematic's scope as it is now.
        VariableNameSpace names(circuit->GetVariableScope(), 1, 1);
        for (const Property* variable : variables) {
            if (!variable) return false;
            Property* target = designVariables.Find(variable->GetName());
            if (!target) target = localVariables.Find(variable->GetName());
            auto* value = dynamic_cast<ValueProp*>(target);
            if (!value) return false;
            AString error;
            std::unique_ptr<ValueBase> parsed(ParseValueText(variable->GetText(), value->GetDefaultUnits(), nullptr, error));
            if (!parsed) return false;
        }
    }
    for (const Property* variable : variables) {
        Property* target = designVariables.Find(variable->GetName());
        if (!target) target = localVariables.Find(variable->GetName());
        // The target cannot be null here: the first pass found it by the same name in the same
        // copies.
        target->SetText(variable->GetText());
    }
    // The name space used for the test is closed by now, before the lists behind its scope are
    // replaced.
    circuit->SetVariableLists(std::move(designVariables), std::move(localVariables),
                              CopyOf(circuit->GetDesignParameters()));
    design->GetDependencyObject().NotifyChanged();
    return true;
}
