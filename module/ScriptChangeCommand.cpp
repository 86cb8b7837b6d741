/*
 * Runs a script's change once as a command and leaves undo and redo to the base command; after
 * each of the three steps the folders are synchronised, whether or not the step succeeded.
 */
#include "module/ScriptChangeCommand.h"

#include "module/CSCircuit.h"
#include "module/CSCircuitItem.h"
#include "module/CSFolders.h"

CScriptChangeCommand::CScriptChangeCommand(CCSCircuit* design, const AString& module, const AString& undoText,
                                           std::function<bool(BrevixCommand*)> change)
    : BrevixCommand(design->GetIProject(), nullptr, module),
      m_design(design),
      m_undoText(undoText),
      m_change(std::move(change))
{
}

bool CScriptChangeCommand::DoIt()
{
    const bool ok = m_change && m_change(this);
    // Dropping the function also drops what its lambda captured: often references to locals of the
    // calling script method, which are gone by the time of an undo.
    m_change = nullptr;
    SyncFolders();
    return ok;
}

bool CScriptChangeCommand::UndoIt()
{
    const bool ok = BrevixCommand::UndoIt();
    SyncFolders();
    return ok;
}

bool CScriptChangeCommand::RedoIt()
{
    const bool ok = BrevixCommand::RedoIt();
    SyncFolders();
    return ok;
}

void CScriptChangeCommand::SyncDesignFolders(CCSCircuit* design)
{
    if (!design) return;
    for (const auto& instance : design->GetDesignInstances()) {
        auto* item = dynamic_cast<CCSCircuitItem*>(instance.get());
        // An instance of another class is skipped here; the data block folders are still
        // synchronised below.
        if (!item) continue;
        if (CCSPortItemFolder* ports = item->GetPortsFolder()) ports->SyncPortItems();
        if (CCSExcitationItemFolder* sources = item->GetExcitationsFolder()) sources->SyncSourceItems();
    }
    design->SyncDataBlockFolders();
}
