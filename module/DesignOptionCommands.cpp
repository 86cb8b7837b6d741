/*
 * Applies a setting to a circuit design or one of its items and keeps both the old and the new
 * state, so that undo and redo can switch between them. The integration and flag commands look
 * their design up again from the instance on each call, while the bias command works on the item
 * directly. DoIt has to run first, because the flag and bias commands save the old state there;
 * the integration command gets its old value from the caller. Instances are held as plain pointers
 * and not deleted here, so they must outlive the command.
 */
#include "module/DesignOptionCommands.h"

#include "module/CSCircuit.h"
#include "module/CSCircuitItem.h"
#include "module/IOrvelDesign.h"
#include "platform/host/core/Assert.h"
#include "platform/host/solution/HFSolution.h"
#include "platform/host/solution/BaseSolutionManager.h"

namespace {

// Runs in the constructors' base initialisers, before an instance can be checked: a null one gives
// a null project, and DoIt reports it later.
IProject* ProjectOf(DesignInstanceBase* instance)
{
    return instance ? instance->GetIProject() : nullptr;
}

IDesignEditorInstance* EditorOf(DesignInstanceBase* instance)
{
    return instance ? instance->GetIDesignEditorInstance() : nullptr;
}

}  // namespace

// ChangeIntegrationTypeCmd ------------------------------------------------------------------

ChangeIntegrationTypeCmd::ChangeIntegrationTypeCmd(DesignInstanceBase* instance, int newMethod, int oldMethod)
    : BrevixCommand(ProjectOf(instance), EditorOf(instance)), m_instance(instance), m_new(newMethod), m_old(oldMethod)
{
}

IOrvelDesign* ChangeIntegrationTypeCmd::GetDesign() const
{
    return dynamic_cast<IOrvelDesign*>(m_instance ? m_instance->GetDesignBase() : nullptr);
}

bool ChangeIntegrationTypeCmd::DoIt()
{
    IOrvelDesign* design = GetDesign();
    // A command that changes nothing fails, so it joins neither the undo history nor the
    // script record.
    if (!BRV_ASSERT_TEXT("ChangeIntegrationTypeCmd", design, "design")) return false;
    design->SetIntegrationMethod(m_new);
    // The design was found through m_instance and its design base, so neither can be null here.
    if (BaseSolutionManager* solutions = m_instance->GetDesignBase()->GetISolutionMgr()) {
        std::vector<ISolution*> valid;
        solutions->GetValidISolutionList(valid);
        for (ISolution* solution : valid)
            if (auto* hf = dynamic_cast<HFSolution*>(solution)) hf->IncrementPostProcessingVersion(this);
    }
    return true;
}

// The base step comes first here and last in RedoIt, so the two run in mirrored order.
bool ChangeIntegrationTypeCmd::UndoIt()
{
    BrevixCommand::UndoIt();
    if (IOrvelDesign* design = GetDesign()) design->SetIntegrationMethod(m_old);
    return true;
}

bool ChangeIntegrationTypeCmd::RedoIt()
{
    if (IOrvelDesign* design = GetDesign()) design->SetIntegrationMethod(m_new);
    return BrevixCommand::RedoIt();
}

void ChangeIntegrationTypeCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    arguments.emplace_back(AString(), static_cast<long>(m_old));
    arguments.emplace_back(AString(), static_cast<long>(m_new));
}

// Circuit flags --------------------------------------------------------------------------------

CircuitFlagCmd::CircuitFlagCmd(DesignInstanceBase* instance, bool value, const char* source)
    : BrevixCommand(ProjectOf(instance), EditorOf(instance)), m_instance(instance), m_new(value), m_source(source)
{
}

CCSCircuit* CircuitFlagCmd::GetDesign() const
{
    return dynamic_cast<CCSCircuit*>(m_instance ? m_instance->GetDesignBase() : nullptr);
}

// The sequence shared by the flag commands; a subclass supplies only GetFlag and SetFlag.
bool CircuitFlagCmd::DoIt()
{
    CCSCircuit* design = GetDesign();
    if (!BRV_ASSERT_TEXT(m_source, design, "ccs_circuit")) return false;
    // Undo gives back the value the flag had, also when the command did not change it.
    m_old = GetFlag(*design);
    // Tells undo and redo that m_old holds a value read from the design. Without it, undoing a
    // command that failed above would write the initial false into the flag.
    m_done = true;
    SetFlag(*design, m_new);
    // Runs even when the new value equals the old one.
    if (BaseSolutionManager* solutions = design->GetISolutionMgr()) solutions->Invalidate(this, 65535);
    return true;
}

bool CircuitFlagCmd::UndoIt()
{
    BrevixCommand::UndoIt();
    if (CCSCircuit* design = GetDesign(); design && m_done) SetFlag(*design, m_old);
    return true;
}

bool CircuitFlagCmd::RedoIt()
{
    if (CCSCircuit* design = GetDesign(); design && m_done) SetFlag(*design, m_new);
    return BrevixCommand::RedoIt();
}

void CircuitFlagCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    arguments.emplace_back(AString(), m_new);
}

// The base keeps the source name as a bare pointer for its assertion, so it must be a string that
// outlives the command, such as a literal.
ChangeRunERCCmd::ChangeRunERCCmd(DesignInstanceBase* instance, bool value)
    : CircuitFlagCmd(instance, value, "ChangeRunERCCmd")
{
}

bool ChangeRunERCCmd::GetFlag(const CCSCircuit& design) const { return design.GetRunERCBeforeSimulation(); }

void ChangeRunERCCmd::SetFlag(CCSCircuit& design, bool value) const { design.SetRunERCBeforeSimulation(value); }

ChangeSparamDefinitionCmd::ChangeSparamDefinitionCmd(DesignInstanceBase* instance, bool value)
    : CircuitFlagCmd(instance, value, "ChangeSparamDefinitionCmd")
{
}

bool ChangeSparamDefinitionCmd::GetFlag(const CCSCircuit& design) const
{
    return design.GetUseCircuitSparamDefinition();
}

void ChangeSparamDefinitionCmd::SetFlag(CCSCircuit& design, bool value) const
{
    design.SetUseCircuitSparamDefinition(value);
}

// DisplayBiasPointInfoCmd ------------------------------------------------------------------------

DisplayBiasPointInfoCmd::DisplayBiasPointInfoCmd(int mode, CCSCircuitItem* instance)
    : BrevixCommand(ProjectOf(instance), EditorOf(instance)), m_newMode(mode), m_instance(instance)
{
}

bool DisplayBiasPointInfoCmd::DoIt()
{
    if (!BRV_ASSERT_TEXT("DisplayBiasPointInfoCmd", m_instance, "inst")) return false;
    // The old state has to be read before ApplyBiasDisplay, which works on the same item.
    m_oldMode = m_instance->GetBiasDisplayMode();
    m_voltageLabels = m_instance->GetVoltageLabels();
    m_currentLabels = m_instance->GetCurrentLabels();
    m_shownBefore = m_instance->GetAppliedBiasShown();
    m_instance->ApplyBiasDisplay(this, m_newMode);
    // Read only after the display was applied, so that redo can restore the resulting switch
    // without applying the mode again.
    m_shownAfter = m_instance->GetBiasShown();
    return true;
}

// The swap is its own inverse: after DoIt the item holds the new lists and the command the old
// ones, undo exchanges them and redo exchanges them back. It must therefore run exactly once per
// undo or redo, and it relies on the getters giving references to the item's own lists.
void DisplayBiasPointInfoCmd::SwapLabels()
{
    m_instance->GetVoltageLabels().swap(m_voltageLabels);
    m_instance->GetCurrentLabels().swap(m_currentLabels);
}

bool DisplayBiasPointInfoCmd::UndoIt()
{
    if (!m_instance) return false;
    SwapLabels();
    m_instance->SetBiasDisplayMode(m_oldMode);
    // The switch goes back to what it was when the display was last shown before this
    // command, whether the command came from the switch or from an update.
    m_instance->SetBiasShown(m_shownBefore);
    // The next command's DoIt reads this value as its m_shownBefore, so it is kept equal to the
    // switch.
    m_instance->SetAppliedBiasShown(m_shownBefore);
    // Comes last, once the labels, the mode and both switch values are back in place.
    m_instance->RefreshBiasView();
    return true;
}

bool DisplayBiasPointInfoCmd::RedoIt()
{
    if (!m_instance) return false;
    SwapLabels();
    m_instance->SetBiasDisplayMode(m_newMode);
    m_instance->SetBiasShown(m_shownAfter);
    m_instance->SetAppliedBiasShown(m_shownAfter);
    m_instance->RefreshBiasView();
    return true;
}

void DisplayBiasPointInfoCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    arguments.emplace_back(AString(), static_cast<long>(m_newMode));
}
