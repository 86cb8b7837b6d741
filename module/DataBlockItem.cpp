/*
 * Lets one tree row act for one data block. Text, icon and the may-I questions are answered by the
 * block, while delete, rename, cut and copy go to the manager reached through the row's instance
 * and its design. A row without a block shows empty text and icon 0, and without an instance or a
 * design the manager is null and those four do nothing.
 */
#include "module/DataBlockItem.h"

#include "module/CSCircuit.h"
#include "module/CSCircuitItem.h"
#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "platform/mfc/ModuleState.h"

CCSDataBlockMgr* CDataBlockItem::GetDataBlockMgr()
{
    CCSCircuit* design = m_instance ? m_instance->GetCircuit() : nullptr;
    return design ? design->GetDataBlockMgr() : nullptr;
}

AString CDataBlockItem::GetItemText()
{
    return m_block ? m_block->GetName() : AString();
}

int CDataBlockItem::GetItemIcon()
{
    if (!m_block) return 0;
    // The module state is switched before the icon id is asked for and restored on return; a row
    // without an instance keeps the current state.
    AFX_MANAGE_STATE(m_instance ? m_instance->GetModuleState() : AfxGetModuleState());
    return m_block->GetIconId();
}

void CDataBlockItem::OnDoubleClickItem()
{
    if (m_block) m_block->Edit(m_instance);
}

bool CDataBlockItem::CanDeleteItem()
{
    return !m_block || m_block->CanDelete();
}

void CDataBlockItem::OnDeleteItem()
{
    if (CCSDataBlockMgr* mgr = GetDataBlockMgr()) mgr->DeleteDataBlock(m_instance, m_block);
}

bool CDataBlockItem::CanRenameItem()
{
    return !m_block || m_block->CanRename();
}

bool CDataBlockItem::OnRenameItem(const AString& name, bool)
{
    if (name.IsEmpty()) return false;
    // A name the command refuses (one taken) leaves the block its own: the rename did not take.
    CCSDataBlockMgr* mgr = GetDataBlockMgr();
    return mgr && m_block && mgr->RenameDataBlock(m_instance, m_block, name);
}

void CDataBlockItem::OnCutItem()
{
    if (CCSDataBlockMgr* mgr = GetDataBlockMgr()) mgr->CutDataBlock(m_instance, m_block);
}

bool CDataBlockItem::CanCopyItem()
{
    return !m_block || m_block->CanCopy();
}

void CDataBlockItem::OnCopyItem()
{
    if (CCSDataBlockMgr* mgr = GetDataBlockMgr()) mgr->CopyDataBlock(m_instance, m_block);
}

MUndoableObject* CDataBlockItem::GetClipboardObject()
{
    return m_block;
}
