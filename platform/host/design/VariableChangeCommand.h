// Stands for the host's variable edit: one undoable command that sets the value text of a
// variable of a design (a design variable of its schematic) or of its project (a name
// beginning with "$"), or adds the variable when there is none of that name. Recorded as
// the script command "SetVariableValue" with the name and the value text.
#pragma once

#include "platform/host/core/Command.h"

class DesignBase;

class VariableChangeCommand : public BrevixCommand {
public:
    VariableChangeCommand(DesignBase* design, IDesignEditorInstance* editorInstance, const AString& name,
                          const AString& valueText);

    // Refuses (514, with the reason) a name that is no variable name, or a value text that
    // does not read in the variable's scope (the project's variables for a project
    // variable; the design variables before it, and the project's, for a design variable).
    bool PreDoIt() override;
    bool DoIt() override;
    AString GetUndoString() override { return AString(L"Change Variable"); }
    AString GetScriptCommand() override { return AString(L"SetVariableValue"); }
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;

    // Whether a variable of that name may be added: a letter or "_" first (after the "$" of
    // a project variable), then letters, digits and "_".
    static bool IsVariableName(const AString& name);
    static bool IsProjectVariableName(const AString& name) { return !name.IsEmpty() && name[0] == L'$'; }

private:
    DesignBase* m_design;
    AString m_name;
    AString m_text;
};
