#include "setups/OrvelSimSetupCmds.h"

#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "platform/host/core/Assert.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "module/OrvelSimDesign.h"
#include "setups/OrvelSimAnalysisOptions.h"
#include "setups/OrvelSimSetup.h"
#include "setups/OrvelSimSetupMgr.h"

#include <algorithm>

COrvelAddSimSetupCmd::~COrvelAddSimSetupCmd() = default;

namespace {

// Refuses (531) a name an imported item of the design has: setups and imported items share
// the solution manager's names. True when the name is free of them.
bool RefuseImportedName(BrevixCommand* command, CCSDataBlockMgr* manager, const AString& name)
{
    auto* setups = dynamic_cast<COrvelSimSetupMgr*>(manager);
    if (!setups || !setups->IsImportedDataName(name)) return true;
    command->SetError(kCmdAlreadyExists, AString(L"The name '") + name + AString(L"' is taken"));
    return false;
}

// Refuses (9) an analysis setup holding a value its field's kind does not take
// (COrvelSimSetup::GetValueError), whatever route made it: a page, the wizard, a design
// step, a script. An options block checks each value as it is set. True when none.
bool RefuseValueError(BrevixCommand* command, const CDataBlock* block)
{
    const auto* setup = dynamic_cast<const COrvelSimSetup*>(block);
    if (!setup || dynamic_cast<const COrvelSimAnalysisOptions*>(block)) return true;
    const AString why = setup->GetValueError();
    if (why.IsEmpty()) return true;
    command->SetError(kCmdArgumentsRejected, why);
    return false;
}

}  // namespace

bool COrvelAddSimSetupCmd::DoIt()
{
    if (m_block && !RefuseImportedName(this, m_manager, m_block->GetName())) return false;
    if (!RefuseValueError(this, m_block)) return false;
    return CAddDataBlockCmd::DoIt();
}

OrvelSolutionMgr* COrvelAddSimSetupCmd::Solutions() const
{
    auto* design = m_manager ? dynamic_cast<COrvelSimDesign*>(m_manager->GetDesign()) : nullptr;
    return design ? design->GetSolutionMgr() : nullptr;
}

bool COrvelAddSimSetupCmd::UndoIt()
{
    const bool ok = CAddDataBlockCmd::UndoIt();
    auto* setup = dynamic_cast<COrvelSimSetup*>(m_block);
    if (OrvelSolutionMgr* solutions = Solutions(); setup && solutions)
        m_hostSetup = solutions->TakeSimulationSetup(setup->GetSimSetupID());
    return ok;
}

bool COrvelAddSimSetupCmd::RedoIt()
{
    const bool ok = CAddDataBlockCmd::RedoIt();
    if (OrvelSolutionMgr* solutions = Solutions(); m_hostSetup && solutions)
        solutions->RestoreSimulationSetup(std::move(m_hostSetup));
    return ok;
}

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
    if (!m_block || !m_manager) return false;
    if (m_target.Trimmed().IsEmpty()) {
        SetError(kCmdArgumentsRejected, AString(L"Name cannot be empty."));
        return false;
    }
    if (const AString why = DataBlockNameFault(m_target); !why.IsEmpty()) {
        SetError(kCmdArgumentsRejected, why);
        return false;
    }
    // The block's own name (in any letter case) is no clash; another block's is, and so is
    // an imported item's.
    if (!m_target.EqualsNoCase(m_block->GetName()) && !RefuseImportedName(this, m_manager, m_target)) return false;
    if (!m_manager->IsNameAvailable(m_block, m_target)) {
        SetError(kCmdAlreadyExists, AString(L"The name '") + m_target + AString(L"' is taken"));
        return false;
    }
    if (m_block->GetName() == m_target) return true;
    m_block->SetNameUndoable(m_target, this);
    CommonTail(2, 2);
    return true;
}

bool COrvelEditSimSetupCmd::DoIt()
{
    // A new name (the copy's) that an imported item has is refused.
    const AString& newName = GetDelta().GetNewName();
    if (m_block && !newName.IsEmpty() && !newName.EqualsNoCase(m_block->GetName()) &&
        !RefuseImportedName(this, m_manager, newName))
        return false;
    if (!RefuseValueError(this, GetCopy())) return false;
    if (!CEditDataBlockCmd::DoIt()) return false;
    auto* manager = dynamic_cast<COrvelSimSetupMgr*>(m_block->GetDataBlockMgr());
    if (!BRV_ASSERT_TEXT("OrvelSimSetupCmd", manager, "mgr")) return true;
    manager->InvalidateDependentSimulationSetups(m_block, this);
    return true;
}
