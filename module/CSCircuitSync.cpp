// Keeping a circuit design in step after the host's commands: the check and hand-on of a
// new design name, the instances' folders, the layouts and the 3-D layout editor, the
// substrate bindings after data-block commands and the derived data after edits; changed
// project variables.
#include "module/CSCircuit.h"

#include "module/CSCircuitItem.h"
#include "module/CSFolders.h"
#include "module/DataBlock.h"
#include "module/DataBlockCommands.h"
#include "netlist/CSPort.h"
#include "netlist/CSPortMgr.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/DesignMessageHandler.h"
#include "platform/host/design/DesignSync.h"
#include "platform/host/design/Layout.h"
#include "platform/host/solution/DesignDerivedDataManager.h"

namespace {

constexpr const char* kSource = "CSCircuit";

// A null command gives false, so a synchronization without a command counts as an edit.
bool IsAnalysisCommand(const BrevixCommand* command)
{
    return dynamic_cast<const AnalyzeAllDesignCmd*>(command) || dynamic_cast<const AnalyzeSingleSetupsCmd*>(command);
}

}  // namespace

// Adds the circuits that place this one, directly or through others, to the caller's set. The
// result tells whether the set holds anything, including what the caller had put in before.
bool CCSCircuit::GatherEnclosingCircuits(std::set<CCSCircuit*>& circuits) const
{
    for (const auto& instance : GetDesignInstances()) {
        IHierarchyDesignInstance* hierarchy = AsHierarchyInstance(instance.get());
        IDesignInstance* parent = hierarchy ? hierarchy->GetParentDesignInstance() : nullptr;
        auto* design = dynamic_cast<CCSCircuit*>(parent ? parent->GetIDesign() : nullptr);
        // Each design once: a cycle of placements cannot loop.
        if (design && circuits.insert(design).second) design->GatherEnclosingCircuits(circuits);
    }
    return !circuits.empty();
}

bool CCSCircuit::Synchronize(BrevixCommand* command)
{
    const auto* rename =
        command ? dynamic_cast<const RenameDesignCmdInfo*>(command->GetInfo(RenameDesignCmdInfo::kInfoKey)) : nullptr;
    if (rename) {
        // The name is checked before anything is changed, so a refused rename returns false with
        // blocks, ports and folders untouched. The pending messages are flushed with the first
        // instance's editor, if there is one, as their context.
        if (!IsDesignNameAllowed(GetFirstCircuitItem(), GetDesktop(), rename->GetNewName())) {
            IDesignEditorInstance* editor =
                GetDesignInstances().empty() ? nullptr
                                             : dynamic_cast<IDesignEditorInstance*>(GetDesignInstances().front().get());
            GetIMessageHandler()->FlushMessages(48, true, BrevixCommandContext(GetIProject(), nullptr, editor));
            return false;
        }
        const AString& oldName = rename->GetOldName();
        const AString& newName = rename->GetNewName();
        // A rename to the same name passes the check but needs no hand-on.
        if (oldName != newName) {
            for (CDataBlock* block : GetDataBlocks()) block->ReservedNameChange(oldName, newName);
            // The ports' "term" names the design of their reference impedance: written anew
            // with the new name, outside the undo history.
            if (m_portMgr) {
                InitialReadCommand reread(GetIProject());
                for (CCSPort* port : m_portMgr->GetPorts()) {
                    const AString reference = port->GetRefImpedanceText();
                    if (!reference.IsEmpty()) port->SetTerm(reference, false, &reread);
                }
            }
            OnDesignRenamed(oldName, newName);
            // A set, so a circuit that places this design several times hears of the new name
            // once.
            std::set<CCSCircuit*> enclosing;
            GatherEnclosingCircuits(enclosing);
            for (CCSCircuit* design : enclosing) design->OnDesignRenamed(oldName, newName);
        }
    }
    for (const auto& instance : GetDesignInstances()) {
        auto* item = dynamic_cast<CCSCircuitItem*>(instance.get());
        if (!BRV_ASSERT_TEXT(kSource, item != nullptr, "item")) continue;
        if (!IsInstanceShownInTree(*this, item)) continue;
        if (CCSExcitationItemFolder* sources = item->GetExcitationsFolder()) sources->SyncSourceItems();
        if (CCSPortItemFolder* ports = item->GetPortsFolder()) ports->SyncPortItems();
        if (CCSDataBlockItemFolder* data = item->GetDataFolder()) data->SyncBlockItems();
        item->RebuildAnalysisFolder();
        item->RefreshResultsFolder();
    }
    // The editors follow unless the project is on hold.
    const bool onHold = GetIProject() && GetIProject()->IsOnHold();
    // A project on hold skips the editors only; the folders above and the updates below still run.
    if (!onHold) {
        for (const auto& instance : GetDesignInstances())
            if (ILayout* layout = FindEditorLayout(instance.get())) layout->Synchronize(command);
        // The member is used rather than GetEditor3D(), so synchronizing refreshes an existing 3-D
        // editor but never creates one.
        if (m_editor3D) m_editor3D->Refresh();
    }
    // The substrate bindings are brought up to date before the base class synchronizes, and only
    // after commands on data blocks.
    if (dynamic_cast<CDataBlockBaseCmd*>(command)) UpdateSubstratePropertiesForCommand(command);
    const bool result = HierarchyDesignBase::Synchronize(command);
    // The derived data is updated after the base class has synchronized, whatever its result, and
    // that result is still what the caller gets. The analysis commands are left out because they
    // solve the design rather than edit it.
    if (!IsAnalysisCommand(command)) GetDerivedDataManager()->CentralizedUpdateDerivedDataOnEdit();
    return result;
}

// Each instance is told about the variables and its properties before the design as a whole
// synchronizes with the same command.
void CCSCircuit::OnProjectVariablesChanged(BrevixCommand* command)
{
    for (const auto& instance : GetDesignInstances()) {
        if (auto* hierarchy = dynamic_cast<HierarchyDesignInstanceBase*>(instance.get()))
            hierarchy->ProjectVariablesHaveChanged(command);
        instance->PropertiesHaveChanged(command);
    }
    static_cast<IDesign*>(this)->Synchronize(command);
}

// Creates the 3-D editor on first use and keeps the pointer. If creation fails the pointer stays
// null, so the next call tries again; callers must be ready for null.
I3DLayoutEditor* CCSCircuit::GetEditor3D()
{
    if (m_editor3D) return m_editor3D;
    CAdditionalEditor* editor = InitializeAdditionalEditor(AString(CAdditionalEditor::kLayout3D));
    m_editor3D = editor ? static_cast<I3DLayoutEditor*>(editor->GetInterface(kI3DLayoutEditorId)) : nullptr;
    BRV_ASSERT_TEXT(kSource, m_editor3D != nullptr, "mIEditor3D");
    return m_editor3D;
}
