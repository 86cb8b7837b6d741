#include "setups/OrvelSimSetupCmds.h"

#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "platform/host/core/Assert.h"
#include "setups/OrvelSimSetupMgr.h"

#include <algorithm>

bool COrvelAddSimSetupCmd::DoIt() { return CAddDataBlockCmd::DoIt(); }

bool COrvelRemoveSimSetupCmd::DoIt()
{
    if (m_manager) {
        const auto& blocks = m_manager->GetDataBlocks();
        m_position = static_cast<size_t>(std::find(blocks.begin(), blocks.end(), m_block) - blocks.begin());
    }
    return CRemoveDataBlockCmd::DoIt();
}

bool COrvelRemoveSimSetupCmd::UndoIt()
{
    const bool ok = BrevixCommand::UndoIt();
    if (m_manager) {
        auto& blocks = m_manager->GetDataBlockList();
        auto it = std::find(blocks.begin(), blocks.end(), m_block);
        if (it != blocks.end() && m_position < blocks.size()) {
            blocks.erase(it);
            blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(m_position), m_block);
        }
    }
    SyncFolders();
    return ok;
}

bool COrvelRenameSimSetupCmd::DoIt()
{
    if (!m_block || !m_manager || m_target.IsEmpty()) return false;
    // The block's own name (in any letter case) is no clash; another block's is.
    if (!m_manager->IsNameAvailable(m_block, m_target)) return false;
    if (m_block->GetName() == m_target) return true;
    m_block->SetNameUndoable(m_target, this);
    CommonTail(2, 2);
    return true;
}

bool COrvelEditSimSetupCmd::DoIt()
{
    if (!CEditDataBlockCmd::DoIt()) return false;
    auto* manager = dynamic_cast<COrvelSimSetupMgr*>(m_block->GetDataBlockMgr());
    if (!BRV_ASSERT_TEXT("OrvelSimSetupCmd", manager, "mgr")) return true;
    manager->InvalidateDependentSimulationSetups(m_block, this);
    return true;
}
