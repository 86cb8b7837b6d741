/*
 * Carries out adding, removing, cutting, renaming, editing and pasting data blocks as undoable
 * commands. Changes to the list go through a CDataBlockListDelta, which undo and redo replay,
 * while rename and edit register the block itself for undo before they touch it. After a change,
 * CommonTail informs the block, records the command info, invalidates solutions and syncs the
 * folders; undo and redo sync the folders again. Ownership of a block moves between command and
 * list, so the order of steps in InsertBlock and RemoveFromList matters.
 */
#include "module/DataBlockCommands.h"

#include "module/CSCircuit.h"
#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "module/VectorDeltaState.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/solution/BaseSolutionManager.h"

namespace {

// Runs while the base class is being constructed, so a null instance or a design of another kind
// must give a null project instead of failing.
IProject* ProjectOf(IDesignInstance* instance)
{
    if (!instance) return nullptr;
    auto* design = dynamic_cast<DesignBase*>(instance->GetIDesign());
    return design ? design->GetIProject() : nullptr;
}

// Constructors read the name before DoIt has checked the block, so a null block gives an empty
// name here.
AString NameOf(const CDataBlock* block) { return block ? block->GetName() : AString(); }

}  // namespace

// The list is restored first, and the flags change only if that worked. Undoing an insertion marks
// the block as deleted, and undoing a removal marks it as live again.
bool CDataBlockListDelta::UndoIt()
{
    if (!ManagedVectorDeltaState<CDataBlock>::UndoIt()) return false;
    Mark(mInserted, true);
    Mark(mRemoved, false);
    if (m_manager) m_manager->KeepReadOrder();
    return true;
}

// The mirror of UndoIt: inserted blocks become live again and removed ones deleted.
bool CDataBlockListDelta::RedoIt()
{
    if (!ManagedVectorDeltaState<CDataBlock>::RedoIt()) return false;
    Mark(mInserted, false);
    Mark(mRemoved, true);
    if (m_manager) m_manager->KeepReadOrder();
    return true;
}

// The callers leave the old name empty for an add and the new name empty for a remove; rename and
// edit give both.
void CDataBlkCompDelta::Init(IDesignInstance* instance, int kind, const AString& oldName, const AString& newName)
{
    BRV_ASSERT_TEXT("DataBlockCmd", instance, "design_inst");
    m_instance = instance;
    m_kind = kind;
    m_oldName = oldName;
    m_newName = newName;
}

CCSCircuit* CDataBlkCompDelta::GetCircuit() const
{
    return m_instance ? dynamic_cast<CCSCircuit*>(m_instance->GetIDesign()) : nullptr;
}

CDataBlockBaseCmd::CDataBlockBaseCmd(IDesignInstance* instance, CDataBlock* block, CCSDataBlockMgr* manager)
    : BrevixCommand(ProjectOf(instance), dynamic_cast<IDesignEditorInstance*>(instance),
                    manager ? manager->GetBlockName() : AString()),
      m_instance(instance),
      m_block(block),
      m_manager(manager)
{
}

// The ownership flag is still set when an insertion never ran or was refused, and then nobody else
// would free the block.
CDataBlockBaseCmd::~CDataBlockBaseCmd()
{
    // A block the list holds is the list's, even when it was handed to an add again.
    if (m_ownsBlock && !(m_manager && m_manager->Contains(m_block))) delete m_block;
}

bool CDataBlockBaseCmd::InsertBlock()
{
    // A block already in the list would be listed twice (and deleted twice).
    if (!m_block || !m_manager || m_manager->Contains(m_block)) return false;
    // The delta is applied here and then handed to the command, so undo finds the change already
    // made and only has to reverse it.
    auto* delta = new CDataBlockListDelta(m_manager->GetDataBlockList());
    delta->KeepOrderOf(m_manager);
    delta->AddInserted(m_block);
    delta->Apply(delta->GetInserted(), {});
    m_block->SetUndoableDeleted(false);
    AddDeltaState(delta);
    // The flag stays false even after an undo takes the block out of the list, so the destructor
    // leaves the block alone then too.
    m_ownsBlock = false;
    m_manager->KeepReadOrder();
    return true;
}

void CDataBlockBaseCmd::InvalidateSolutions()
{
    // The instance's design comes first; the manager's design is the fallback when there is no
    // instance or its design is of another kind.
    DesignBase* design = m_instance ? dynamic_cast<DesignBase*>(m_instance->GetIDesign()) : nullptr;
    if (!design && m_manager) design = m_manager->GetDesign();
    if (BaseSolutionManager* solutions = design ? design->GetISolutionMgr() : nullptr)
        solutions->Invalidate(this, 0xFFFF);
}

void CDataBlockBaseCmd::SyncFolders()
{
    CCSCircuit* design = m_instance ? dynamic_cast<CCSCircuit*>(m_instance->GetIDesign()) : nullptr;
    if (!design && m_manager) design = m_manager->GetDesign();
    if (!design) return;
    design->SyncDataBlockFolders();
    // Components that name a substrate definition follow what the command did to it.
    design->UpdateSubstratePropertiesForCommand(this);
}

// The folders are synced even when the base class reports failure, and its result is passed on
// unchanged.
bool CDataBlockBaseCmd::UndoIt()
{
    const bool ok = BrevixCommand::UndoIt();
    SyncFolders();
    return ok;
}

bool CDataBlockBaseCmd::RedoIt()
{
    const bool ok = BrevixCommand::RedoIt();
    SyncFolders();
    return ok;
}

// Needs a non-null block, so callers run it only after their own checks have passed. The block
// hears of the change first, so whatever it does in response comes before the solutions are
// invalidated and the folders synced.
void CDataBlockBaseCmd::CommonTail(int infoType, int infoSubtype, bool notifyManager)
{
    m_block->OnDataBlockCommand(this);
    AddInfo(14, new BrevixCommandInfo(infoType, infoSubtype));
    // Only the remove command asks for this notice; cut takes the block out of the list without
    // it. The manager told is the one the block itself names, which need not be the one given to
    // the command.
    if (notifyManager)
        if (CCSDataBlockMgr* mgr = m_block->GetDataBlockMgr()) mgr->OnRemoveDataBlock(this, m_block);
    InvalidateSolutions();
    SyncFolders();
}

// Add ---------------------------------------------------------------------------------

CAddDataBlockCmd::CAddDataBlockCmd(IDesignInstance* instance, CDataBlock* block, CCSDataBlockMgr* manager)
    : CDataBlockBaseCmd(instance, block, manager)
{
    OwnNewBlock();
    m_delta.Init(instance, CDataBlkCompDelta::kAdd, AString(), NameOf(block));
}

bool CAddDataBlockCmd::DoIt()
{
    // A null or already listed block stops here with nothing changed, and CommonTail, which would
    // dereference the block, is not reached.
    if (!InsertBlock()) return false;
    CommonTail(1, 16);
    return true;
}

AString CAddDataBlockCmd::GetScriptCommand()
{
    return m_block ? m_block->GetAddScriptCommand() : AString();
}

void CAddDataBlockCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    if (m_block) m_block->GetScriptArguments(arguments, this);
}

// Remove and cut ----------------------------------------------------------------------

namespace {

// Shared by remove and cut, and the counterpart of InsertBlock: the list change is applied, the
// block is flagged as deleted, and the delta then goes to the command so that undo can put the
// block back.
bool RemoveFromList(BrevixCommand* command, CCSDataBlockMgr* manager, CDataBlock* block)
{
    // Only a block of the list may go into the record that owns removed blocks.
    if (!block || !manager || !manager->Contains(block)) return false;
    auto* delta = new CDataBlockListDelta(manager->GetDataBlockList());
    delta->KeepOrderOf(manager);
    delta->AddRemoved(block);
    delta->Apply({}, delta->GetRemoved());
    block->SetUndoableDeleted(true);
    command->AddDeltaState(delta);
    return true;
}

}  // namespace

CRemoveDataBlockCmd::CRemoveDataBlockCmd(IDesignInstance* instance, CDataBlock* block, CCSDataBlockMgr* manager)
    : CDataBlockBaseCmd(instance, block, manager), m_name(NameOf(block))
{
    m_delta.Init(instance, CDataBlkCompDelta::kRemove, m_name, AString());
}

bool CRemoveDataBlockCmd::DoIt()
{
    if (!RemoveFromList(this, m_manager, m_block)) return false;
    CommonTail(1, 8, true);
    return true;
}

void CRemoveDataBlockCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    // The name was taken at construction, so the script line does not depend on the block after
    // its removal.
    arguments.emplace_back(AString(), m_name);
}

CCutDataBlockCmd::CCutDataBlockCmd(IDesignInstance* instance, CDataBlock* block, CCSDataBlockMgr* manager)
    : CDataBlockBaseCmd(instance, block, manager), m_name(NameOf(block))
{
    m_delta.Init(instance, CDataBlkCompDelta::kRemove, m_name, AString());
}

bool CCutDataBlockCmd::DoIt()
{
    if (!RemoveFromList(this, m_manager, m_block)) return false;
    CommonTail(1, 8);
    return true;
}

void CCutDataBlockCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    arguments.emplace_back(AString(), m_name);
}

// Rename ------------------------------------------------------------------------------

CRenameDataBlockCmd::CRenameDataBlockCmd(IDesignInstance* instance, CDataBlock* block, CCSDataBlockMgr* manager,
                                         const AString& newName)
    : CDataBlockBaseCmd(instance, block, manager), m_oldName(NameOf(block)), m_newName(newName)
{
    m_delta.Init(instance, CDataBlkCompDelta::kRename, m_oldName, m_newName);
}

bool CRenameDataBlockCmd::DoIt()
{
    if (!m_block || !m_manager) return false;
    if (m_newName.Trimmed().IsEmpty()) {
        SetError(kCmdArgumentsRejected, AString(L"Name cannot be empty."));
        return false;
    }
    if (const AString why = DataBlockNameFault(m_newName); !why.IsEmpty()) {
        SetError(kCmdArgumentsRejected, why);
        return false;
    }
    // Another block's name is refused; the block's own (in any letter case) changes nothing.
    if (!m_manager->IsNameAvailable(m_block, m_newName)) {
        SetError(kCmdAlreadyExists, AString(L"The name '") + m_newName + AString(L"' is taken"));
        return false;
    }
    // The check above let through only free names and the block's own, so a name that is not
    // unique here is its own. The command then succeeds with no undo record and no CommonTail.
    if (!m_manager->IsNameUnique(m_newName)) return true;
    // The block is registered for undo before its name changes; the other way round, undo would
    // bring back the new name.
    m_block->SetNameUndoable(m_newName, this);
    CommonTail(2, 2);
    return true;
}

void CRenameDataBlockCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    // After DoIt the block carries the new name, so the old one must come from the member saved at
    // construction.
    arguments.emplace_back(AString(), m_oldName);
    arguments.emplace_back(AString(), m_newName);
}

// Edit --------------------------------------------------------------------------------

CEditDataBlockCmd::CEditDataBlockCmd(IDesignInstance* instance, CDataBlock* block, CCSDataBlockMgr* manager,
                                     CDataBlock* copy)
    : CDataBlockBaseCmd(instance, block, manager), m_copy(copy), m_oldName(NameOf(block))
{
    m_delta.Init(instance, CDataBlkCompDelta::kEdit, m_oldName, NameOf(copy));
}

CEditDataBlockCmd::~CEditDataBlockCmd()
{
    // The copy is the command's whether or not DoIt succeeded; the block takes over its contents
    // through Assign, not the object.
    delete m_copy;
}

bool CEditDataBlockCmd::DoIt()
{
    if (!m_block || !m_copy || m_block == m_copy) return false;
    // A new name is one the block could be renamed to, whatever dialog or script gave it.
    const AString name = m_copy->GetName();
    // An unchanged name skips these checks, so a block whose existing name would be refused today
    // can still have its other values edited.
    if (name != m_block->GetName()) {
        AString why;
        if (name.Trimmed().IsEmpty())
            why = AString(L"Name cannot be empty.");
        else if (why = DataBlockNameFault(name); why.IsEmpty() && m_manager && !m_manager->IsNameAvailable(m_block, name))
            why = AString(L"The name '") + ShownText(name) + AString(L"' is taken");
        // The block's own objection is asked for only once the general name rules are met, so the
        // first reason found is the one reported.
        if (why.IsEmpty()) why = m_block->GetEditRenameRefusal(name);
        if (!why.IsEmpty()) {
            SetError(kCmdArgumentsRejected, why);
            return false;
        }
    }
    // This call is needed even when the name stays the same, because it registers the block for
    // undo. It must come before Assign, or undo would restore the edited contents.
    m_block->SetNameUndoable(name, this);
    m_block->Assign(m_copy);
    CommonTail(1, 4);
    return true;
}

AString CEditDataBlockCmd::GetScriptCommand()
{
    return m_block ? m_block->GetEditScriptCommand() : AString();
}

void CEditDataBlockCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    // The old name tells the script which block to edit; the arguments after it come from the copy
    // and so describe the new contents.
    arguments.emplace_back(AString(), m_oldName);
    if (m_copy) m_copy->GetScriptArguments(arguments, this);
}

// Copy and paste ----------------------------------------------------------------------

CCopyDataBlockCmd::CCopyDataBlockCmd(IDesignInstance* instance, CDataBlock* block, CCSDataBlockMgr* manager)
    : CDataBlockBaseCmd(instance, block, manager), m_name(NameOf(block))
{
    m_delta.Init(instance, CDataBlkCompDelta::kAdd, AString(), m_name);
}

void CCopyDataBlockCmd::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    arguments.emplace_back(AString(), m_name);
}

CPasteDataBlockCmd::CPasteDataBlockCmd(IDesignInstance* instance, CDataBlock* block, CCSDataBlockMgr* manager)
    : CDataBlockBaseCmd(instance, block, manager)
{
    OwnNewBlock();
    m_delta.Init(instance, CDataBlkCompDelta::kAdd, AString(), NameOf(block));
}

bool CPasteDataBlockCmd::DoIt()
{
    // Pasting follows the same path as adding, including the refusal of a block that the list
    // already holds.
    if (!InsertBlock()) return false;
    CommonTail(1, 16);
    return true;
}
