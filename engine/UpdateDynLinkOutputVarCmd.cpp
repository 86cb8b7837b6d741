/*
 * Switches a design's dynamic-link output variables flag as an undoable command. DoIt saves the
 * present value and applies the new one; UndoIt and RedoIt go through the same Apply, so each of
 * them also updates the simulation setups. The design is looked up from the instance on every call
 * instead of being kept.
 */
#include "engine/UpdateDynLinkOutputVarCmd.h"

#include "module/IOrvelDesign.h"
#include "platform/host/core/Assert.h"

namespace {

// The project of the instance's design: the command's context.
IProject* ProjectOf(IDesignEditorInstance* instance)
{
    IDesign* design = instance ? instance->GetIDesign() : nullptr;
    return design ? design->GetIProject() : nullptr;
}

}  // namespace

UpdateDynLinkOutputVarCmd::UpdateDynLinkOutputVarCmd(IDesignEditorInstance* instance, bool useDynLink)
    : BrevixCommand(ProjectOf(instance), instance), m_instance(instance), m_new(useDynLink)
{
}

IOrvelDesign* UpdateDynLinkOutputVarCmd::GetDesign() const
{
    IDesign* design = m_instance ? m_instance->GetIDesign() : nullptr;
    return dynamic_cast<IOrvelDesign*>(design);
}

void UpdateDynLinkOutputVarCmd::Apply(bool value)
{
    if (IOrvelDesign* design = GetDesign()) {
        design->SetDynLinkOutputVars(value);
        design->UpdateSimulationSetups();
    }
}

bool UpdateDynLinkOutputVarCmd::DoIt()
{
    IOrvelDesign* design = GetDesign();
    if (!BRV_ASSERT_TEXT("UpdateDynLinkOutputVarCmd", design, "design")) return false;
    // Read before Apply overwrites the flag, since UndoIt has no other source for the earlier
    // value.
    m_old = design->GetDynLinkOutputVars();
    Apply(m_new);
    return true;
}

bool UpdateDynLinkOutputVarCmd::UndoIt()
{
    BrevixCommand::UndoIt();
    Apply(m_old);
    return true;
}

bool UpdateDynLinkOutputVarCmd::RedoIt()
{
    Apply(m_new);
    BrevixCommand::RedoIt();
    return true;
}

void UpdateDynLinkOutputVarCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    arguments.emplace_back(AString(), m_new);
}
