// Undoable change of a circuit design's dynamic-link output variables flag.
#pragma once

#include "platform/host/core/Command.h"
#include "platform/host/design/Project.h"

class IOrvelDesign;

class UpdateDynLinkOutputVarCmd : public BrevixCommand {
public:
    UpdateDynLinkOutputVarCmd(IDesignEditorInstance* instance, bool useDynLink);

    // Sets the flag and brings the design's simulation setups in line; a design that is not a
    // product design is reported (assertion "design") and fails. Undoing restores the value
    // the design had before (setting a value it already had changes nothing either way).
    bool DoIt() override;
    bool UndoIt() override;
    bool RedoIt() override;
    AString GetUndoString() override { return L"UpdateDynLinkOutputVar"; }
    AString GetScriptCommand() override { return L"UpdateDynLinkOutputVar"; }
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;

private:
    IOrvelDesign* GetDesign() const;
    void Apply(bool value);

    IDesignEditorInstance* m_instance;
    bool m_new;
    bool m_old = false;
};
