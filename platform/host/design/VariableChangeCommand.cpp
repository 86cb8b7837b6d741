/*
 * Sets the text of a variable, or adds the variable, as a command that can be undone. The name
 * decides the path: project variables are changed in the project's VariableServer, others in the
 * design's circuit. PreDoIt must have succeeded before DoIt runs, because DoIt uses the design and
 * the variable server without testing them for null. Project changes record a
 * ProjectVariableDelta, while for design variables the command is handed to SetDesignVariableText.
 */
#include "platform/host/design/VariableChangeCommand.h"

#include <cwctype>
#include <memory>

#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/EditorServices.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Variable.h"

namespace {

VariableServer* ProjectVariables(IProject* project)
{
    // Gives null both without a project and when the project's variables are not a VariableServer.
    return project ? dynamic_cast<VariableServer*>(project->GetProjectVariables()) : nullptr;
}

// A project variable's value text changed, or the variable added: undo gives back the old
// text, or takes the added variable out (keeping it, so that redo puts the same one back).
class ProjectVariableDelta : public BrevixDeltaState {
public:
    ProjectVariableDelta(VariableServer* variables, const AString& name, bool added, const AString& before,
                         const AString& after)
        : m_variables(variables), m_name(name), m_added(added), m_before(before), m_after(after)
    {
    }
    bool UndoIt() override
    {
        // The delta owns the variable while the addition is undone; redo moves it back and leaves
        // m_taken empty for the next undo.
        if (m_added) m_taken = m_variables->TakeVariable(m_name);
        else SetText(m_before);
        return BrevixDeltaState::UndoIt();
    }
    bool RedoIt() override
    {
        if (m_added && m_taken) m_variables->AddVariable(std::move(m_taken));
        else SetText(m_after);
        return BrevixDeltaState::RedoIt();
    }

private:
    void SetText(const AString& text)
    {
        VariableNameSpace names(m_variables, 0, 1);
        // Passes the variable's present units along with the text. A variable that can no longer
        // be found is skipped.
        if (Variable* v = m_variables->ResolveVariable(m_name)) v->SetValueText(text, v->GetUnits());
    }

    VariableServer* m_variables;
    AString m_name;
    bool m_added;
    AString m_before;
    AString m_after;
    std::unique_ptr<Variable> m_taken;
};

}  // namespace

// A null design is accepted here, with a null project, and is refused later by PreDoIt.
VariableChangeCommand::VariableChangeCommand(DesignBase* design, IDesignEditorInstance* editorInstance,
                                             const AString& name, const AString& valueText)
    : BrevixCommand(design ? design->GetIProject() : nullptr, editorInstance), m_design(design), m_name(name),
      m_text(valueText)
{
}

bool VariableChangeCommand::IsVariableName(const AString& name)
{
    const size_t first = IsProjectVariableName(name) ? 1 : 0;
    // Refuses an empty name, and a project name that has nothing after its first character.
    if (name.size() <= first) return false;
    for (size_t i = first; i < name.size(); ++i) {
        const wchar_t c = name[i];
        const bool letter = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_';
        // Digits are allowed except in the first tested place: a1 passes and 1a does not.
        if (!letter && (i == first || c < L'0' || c > L'9')) return false;
    }
    return true;
}

bool VariableChangeCommand::PreDoIt()
{
    auto refuse = [this](const AString& text) {
        SetError(kCmdValueOutOfRange, text);
        return false;
    };
    if (!m_design) return refuse(AString(L"The variable belongs to no design"));
    if (!IsVariableName(m_name)) return refuse(AString(L"Invalid variable name: ") + m_name);
    for (wchar_t c : m_text)
        if (c < L' ' || c == 0x7f)
            return refuse(AString(L"The value of variable ") + m_name + AString(L" holds a control character"));
    if (IsProjectVariableName(m_name)) {
        VariableServer* variables = ProjectVariables(GetIProject());
        if (!variables) return refuse(AString(L"The project keeps no variables"));
        VariableNameSpace names(variables, 0, 1);
        Variable* existing = variables->ResolveVariable(m_name);
        // An existing variable keeps its units, while a new one is read without a unit.
        const int units = existing ? existing->GetUnits() : Units::kNoUnit;
        // The text is tried on a local value, so a text that cannot be read leaves the stored
        // variable unchanged.
        Value parsed(units);
        if (!parsed.SetValueText(m_text, units))
            return refuse(AString(L"The value '") + m_text + AString(L"' of variable ") + m_name +
                          AString(L" cannot be read: ") + val::GetLastParseError());
        // A value that uses the variable itself has none.
        if (existing && parsed.UsesVariable(existing))
            return refuse(AString(L"The value of variable ") + m_name + AString(L" refers to the variable itself"));
        return true;
    }
    AString error;
    if (!CheckDesignVariableText(m_design->GetICircuit(), m_name, m_text, ProjectVariables(GetIProject()), error))
        return refuse(error);
    return true;
}

bool VariableChangeCommand::DoIt()
{
    if (!IsProjectVariableName(m_name)) {
        if (!SetDesignVariableText(m_design->GetICircuit(), m_name, m_text, this)) return false;
        // The design's instances show what refers to the variables.
        for (const auto& instance : m_design->GetDesignInstances()) instance->PropertiesHaveChanged(this);
        return true;
    }
    VariableServer* variables = ProjectVariables(GetIProject());
    VariableNameSpace names(variables, 0, 1);
    if (Variable* existing = variables->ResolveVariable(m_name)) {
        // Read before the new text is set, since undo needs the old one.
        const AString before = existing->GetValueText();
        if (!existing->SetValueText(m_text, existing->GetUnits())) return false;
        // Recorded only after the change has succeeded, so a refused text leaves nothing to undo.
        AddDeltaState(new ProjectVariableDelta(variables, existing->GetName(), false, before, m_text));
    } else {
        if (!variables->AddVariable(m_name, m_text)) return false;
        // An added variable has no earlier text; undo takes it out instead of restoring one.
        AddDeltaState(new ProjectVariableDelta(variables, m_name, true, AString(), m_text));
    }
    m_design->OnProjectVariablesChanged(this);
    return true;
}

void VariableChangeCommand::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    // Both arguments go out without a name, so their order carries the meaning: variable name
    // first, then value text.
    arguments.emplace_back(AString(), m_name);
    arguments.emplace_back(AString(), m_text);
}
