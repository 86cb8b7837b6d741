/*
 * Keeps the design's list of analysis setups, option sets and alter blocks in step with the stored
 * block tree, the undo history and the host-side setups in the solution manager. Reading turns
 * stored items into blocks and puts what it cannot take into m_kept, which both writers append
 * again. Adding, editing, removing and renaming choose between the generic data-block commands and
 * the setup commands; the two wizards end in the setup commands as well. When a block has left the
 * list, OnRemoveDataBlock hands the command the delta states that undo needs. Setups and host-side
 * setups are matched by id, alter and option blocks by name without regard to case.
 */
#include "setups/OrvelSimSetupMgr.h"

#include "module/CSCircuit.h"
#include "module/DataBlock.h"
#include "module/namedvalue/NamedValue.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/core/Command.h"
#include "platform/host/core/IDServer.h"
#include "setups/OrvelSimSetup.h"
#include "setups/OrvelSimSetupCmds.h"
#include "setups/SetupMessageBox.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/mfc/DialogEdits.h"
#include "platform/mfc/ModuleState.h"
#include "module/OrvelSimDesignInstance.h"
#include "ui/setup/OrvelSimSetCoverPage.h"
#include "ui/setup/OrvelSimSetupPP.h"
#include "ui/setup/OrvelSimSetupWizardDlg.h"

#include <memory>

void COrvelSimSetupMgr::ReadSetups(const io::CBlock& simSetups)
{
    // Without this a second read would write the first read's kept items out again.
    m_kept.clear();
    for (auto it = simSetups.begin(); it != simSetups.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() != io::CBlock_item::kBlock) {
            m_kept.push_back(io::OwnedItem(*it));  // not a setup: written back as read
            continue;
        }
        const auto& sub = static_cast<const io::CBlock&>(*item);
        // Starts below the ids the test further down accepts, so a target left untouched sends the
        // block to m_kept.
        int type = -1;
        ReadNamedInt(sub, MakeNamedIntTarget(AString(L"DataBlockID"), type));
        AString name;
        ReadNamedAString(sub, MakeNamedAStringTarget(AString(L"Name"), name));
        // Setups and option blocks are "SimSetup" blocks, alter blocks "AlterData" blocks.
        const bool known = item->Name().CompareNoCase(AString(L"SimSetup")) == 0 ||
                           item->Name().CompareNoCase(AString(L"AlterData")) == 0;
        // Null has two sources, a block that fails the test and a type CreateAndAttach makes
        // nothing for; both end in m_kept.
        CDataBlock* made = (type >= 0 && known)
                               ? CreateAndAttach(type, name)
                               : nullptr;
        if (!made) {
            m_kept.push_back(io::OwnedItem(*it));
            continue;
        }
        // A kind stored under another block name than its own (an include block's id in a
        // setup's block) would be written under its own name, somewhere else in the list.
        if (made->GetItemName().CompareNoCase(item->Name()) != 0 || made->ReadFromBlock(sub) != 0) {
            // The block is already attached, so it leaves the list before the delete; otherwise
            // the list would keep a dangling pointer. A nonzero read result lands here too: the
            // stored form is kept whole instead of being rewritten from partly read fields.
            RemoveAndMarkDeleted(made);
            delete made;
            m_kept.push_back(io::OwnedItem(*it));
            continue;
        }
        made->ReadUndoableFromStorage();
    }
}

bool COrvelSimSetupMgr::WriteSetups(io::CBlock& simSetups)
{
    WriteDataBlocks(simSetups);
    // Kept items follow the blocks, so a mixed order is not preserved: a stored list of setup A,
    // unknown item X, setup B is written as A, B, X.
    for (const auto& kept : m_kept) simSetups.Append(kept);
    // Judges the whole block, so items it held before the call count as well.
    return !simSetups.Empty();
}

std::shared_ptr<io::CBlock> COrvelSimSetupMgr::MakeSetupsBlock(const AString& name)
{
    // The count is fixed now, but the function below may run later, while the file is written. It
    // fetches the list anew and checks the index, so a list that has become shorter adds nothing
    // for the lost places. It captures this manager, which therefore has to outlive the writing.
    const size_t count = GetDataBlocks().size();
    auto setups = io::MakeBlockOfParts(name, count, [this](size_t i, io::CBlock& into) {
        const List& blocks = GetDataBlocks();
        if (i < blocks.size()) blocks[i]->Write(into);
    });
    for (const auto& kept : m_kept) setups->Append(kept);
    // Every block writes its own named block: a list with blocks is never empty.
    return count == 0 && setups->Empty() ? nullptr : setups;
}

namespace {

constexpr unsigned kInUseQuestion = 38635;

// Analysis setups answer false here, so a caller that wants them on the setup commands has to test
// for them itself, as AddDataBlock does. Null answers false too.
bool UsesSetupCommands(const CDataBlock* block)
{
    return block && (block->GetType() == kAnalysisOptionsType || block->GetType() == kAlterBlockType);
}

// Setups that lost the name of a removed alter block: undo gives each its name back.
class CAlterNameClearDelta : public BrevixDeltaState {
public:
    explicit CAlterNameClearDelta(const std::vector<COrvelSimSetup*>& setups)
    {
        // The names are saved before Clear empties them; in the other order undo would restore
        // empty names. Constructing the delta is thus what performs the first clearing.
        for (COrvelSimSetup* setup : setups) m_names.emplace_back(setup, setup->GetAlterBlockName());
        Clear();
    }
    bool UndoIt() override
    {
        for (auto& [setup, name] : m_names) setup->SetAlterBlockName(name);
        return BrevixDeltaState::UndoIt();
    }
    bool RedoIt() override
    {
        Clear();
        return BrevixDeltaState::RedoIt();
    }

private:
    void Clear()
    {
        // Empties the setups' names but leaves the saved ones alone, so undo and redo can
        // alternate repeatedly.
        for (auto& entry : m_names) entry.first->SetAlterBlockName(AString());
    }
    std::vector<std::pair<COrvelSimSetup*, AString>> m_names;
};

// A removed setup's host-side setup: out of the solution manager while the setup is out
// of the list, back under its own id (with its solutions) when undo returns the setup.
class CHostSetupRemovalDelta : public BrevixDeltaState {
public:
    CHostSetupRemovalDelta(OrvelSolutionMgr* solutions, long id) : m_solutions(solutions), m_id(id)
    {
        // The first removal happens here, in the constructor, so creating the delta already takes
        // the host-side setup out of the manager.
        m_taken = m_solutions->TakeSimulationSetup(m_id);
    }
    bool UndoIt() override
    {
        // Ownership goes back to the manager, and m_taken stays empty until a redo.
        m_solutions->RestoreSimulationSetup(std::move(m_taken));
        return BrevixDeltaState::UndoIt();
    }
    bool RedoIt() override
    {
        // Fetched again by id, since the object has belonged to the manager since the undo.
        m_taken = m_solutions->TakeSimulationSetup(m_id);
        return BrevixDeltaState::RedoIt();
    }

private:
    OrvelSolutionMgr* m_solutions;
    long m_id;
    // Filled while the removal is in force. A delta destroyed in that state destroys the host-side
    // setup with it.
    std::unique_ptr<OrvelSimulationSetup> m_taken;
};

}  // namespace

bool COrvelSimSetupMgr::AddDataBlock(IDesignInstance* instance, CDataBlock* block)
{
    // Setups are added by the setup command too: its undo takes the host-side setup along.
    if (!UsesSetupCommands(block) && !dynamic_cast<COrvelSimSetup*>(block))
        return CCSDataBlockMgr::AddDataBlock(instance, block);
    // The command can still refuse before the block joins the list: for a name an imported item
    // has, or for a field value that GetValueError rejects.
    return Exec(new COrvelAddSimSetupCmd(instance, block, this));
}

bool COrvelSimSetupMgr::EditDataBlock(IDesignInstance* instance, CDataBlock* block, CDataBlock* copy)
{
    // A new name an imported item has is refused by the setup command.
    const bool importedName = block && copy && !copy->GetName().EqualsNoCase(block->GetName()) &&
                              IsImportedDataName(copy->GetName());
    if (!UsesSetupCommands(block) && !importedName) return CCSDataBlockMgr::EditDataBlock(instance, block, copy);
    return Exec(new COrvelEditSimSetupCmd(instance, block, this, copy));
}

bool COrvelSimSetupMgr::RemoveDataBlock(IDesignInstance* instance, CDataBlock* block)
{
    // Every kind leaves through the setup command, the one the setups' tree items use.
    if (!block) return false;
    // The question comes before a command exists, so any answer but Yes leaves neither a change
    // nor an undo step. Alter blocks are removed without asking; OnRemoveDataBlock clears their
    // name from the setups that use them.
    if (block->GetType() == kAnalysisOptionsType && IsOptionBlockInUse(block->GetName()) &&
        ShowSetupMessage(nullptr, kInUseQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    return Exec(new COrvelRemoveSimSetupCmd(instance, block, this));
}

bool COrvelSimSetupMgr::RenameDataBlock(IDesignInstance* instance, CDataBlock* block, AString newName)
{
    if (!UsesSetupCommands(block) && !IsImportedDataName(newName))
        return CCSDataBlockMgr::RenameDataBlock(instance, block, newName);
    // Other kinds get here when an imported item has the new name. The command then refuses it,
    // unless it is the block's own name in another letter case.
    return Exec(new COrvelRenameSimSetupCmd(instance, block, this, newName));
}

bool COrvelSimSetupMgr::IsImportedDataName(const AString& name) const
{
    CCSCircuit* design = GetDesign();
    BaseSolutionManager* solutions = design ? design->GetISolutionMgr() : nullptr;
    // Without a design or a solution manager there is nothing to clash with, and the answer is
    // false.
    return solutions && solutions->FindImportedData(name) != nullptr;
}

bool COrvelSimSetupMgr::IsSetupNameFree(const CDataBlock* edited, const AString& name) const
{
    // The exemption for `edited` applies to the list check alone; an imported item with the same
    // name makes it not free even for the block that has it now.
    return IsNameAvailable(edited, name) && !IsImportedDataName(name);
}

bool COrvelSimSetupMgr::OnRemoveDataBlock(BrevixCommand* command, CDataBlock* block)
{
    if (!block) return true;
    auto* info = new BrevixCommandInfo(1, 8);
    if (auto* setup = dynamic_cast<COrvelSimSetup*>(block)) {
        auto* design = dynamic_cast<COrvelSimDesign*>(GetDesign());
        OrvelSolutionMgr* solutions = design ? design->GetSolutionMgr() : nullptr;
        const long id = setup->GetSimSetupID();
        if (solutions && solutions->FindSimulationSetup(id)) {
            info->AddDeletedElement(id);
            // With an undoable command the delta takes the host-side setup and holds it for undo;
            // otherwise it is deleted for good.
            if (command && command->IsUndoable())
                command->AddDeltaState(new CHostSetupRemovalDelta(solutions, id));
            else
                solutions->DeleteSimulationSetup(id, command);
        }
    } else {
        std::vector<COrvelSimSetup*> users;
        FindSetupsByAlterBlock(block->GetName(), users);
        if (!users.empty()) {
            // Creating the delta clears the alter names, so it has to precede the loop: the
            // host-side setups are then updated from setups that no longer name the removed block.
            auto* delta = new CAlterNameClearDelta(users);
            for (COrvelSimSetup* setup : users)
                if (OrvelSimulationSetup* host = setup->GetSimulationSetup()) host->UpdateAlterSolutions(command);
            // Without a command the delta is dropped, yet the names stay cleared, because its
            // destructor restores nothing.
            if (command) command->AddDeltaState(delta); else delete delta;
        }
    }
    if (command) command->AddInfo(6, info); else delete info;
    return true;
}

bool COrvelSimSetupMgr::RunNewSetupWizard(COrvelSimDesignInstance* instance)
{
    FactoryBase* factory = GetDesign() ? GetDesign()->GetFactory() : nullptr;
    // Switches MFC to the module that holds the dialog resources until the function returns, so it
    // has to come before the wizard and its pages are built. Without a factory the current state
    // is used.
    AFX_MANAGE_STATE(factory ? factory->GetModuleState() : AfxGetModuleState());
    COrvelSimSetupWizardDlg wizard(nullptr);
    OrvelSimSetCoverPage cover(instance);
    wizard.AddPage(&cover);
    if (wizard.DoModal() != COrvelSimSetupWizardDlg::ID_WIZFINISH) return false;
    COrvelSimSetup* setup = wizard.GetSetup();
    if (!BRV_ASSERT_TEXT("OrvelSimSetupMgr", setup != nullptr, "pSetup != 0")) return false;
    // The host-side setup was made under the name the setup had then.
    if (OrvelSimulationSetup* host = setup->GetSimulationSetup(); host && host->GetName() != setup->GetName())
        host->SetName(setup->GetName());
    return Exec(new COrvelAddSimSetupCmd(instance, setup, this));
}

bool COrvelSimSetupMgr::EditSetupWithWizard(COrvelSimDesignInstance* instance, COrvelSimSetup* setup, bool* changed)
{
    // Set first, so that the early returns below leave the caller a defined answer.
    if (changed) *changed = false;
    if (!setup) return false;
    FactoryBase* factory = GetDesign() ? GetDesign()->GetFactory() : nullptr;
    AFX_MANAGE_STATE(factory ? factory->GetModuleState() : AfxGetModuleState());
    // Done on the setup itself before cloning, so the copy the pages show starts from the resolved
    // quantities.
    setup->ResolveOutputQuantities(instance);
    // Owned here until the edit command takes it; cancelling, or finishing without changes,
    // destroys the copy and leaves the setup's fields alone.
    std::unique_ptr<COrvelSimSetup> copy(dynamic_cast<COrvelSimSetup*>(setup->Clone()));
    if (!copy) return false;
    COrvelSimSetupWizardDlg wizard(copy.get());
    OrvelSimSetCoverPage cover(instance);
    wizard.AddPage(&cover);
    OrvelSimSetupPP* page = cover.AddPageForSetup(copy.get());
    if (!page) return false;
    wizard.AddPage(page);
    wizard.SetActivePage(page);
    if (wizard.DoModal() != COrvelSimSetupWizardDlg::ID_WIZFINISH) return false;
    // Finish on the pages as they opened: the setup stays as it is.
    if (IsLeftAsOpened(wizard)) return true;
    // Tells about the pages, not about the outcome: it stays true when the command then refuses
    // the edit.
    if (changed) *changed = true;
    return Exec(new COrvelEditSimSetupCmd(instance, setup, setup->GetDataBlockMgr(), copy.release()));
}

bool COrvelSimSetupMgr::AddAlterBlock(IDesignInstance* instance)
{
    return CreateDataBlock(instance, kAlterBlockType, AString(L"AlterData")) != nullptr;
}

// Appends without clearing `setups` first. An empty `name` matches the setups that have no alter
// block.
void COrvelSimSetupMgr::FindSetupsByAlterBlock(const AString& name, std::vector<COrvelSimSetup*>& setups) const
{
    for (CDataBlock* block : GetDataBlocks()) {
        auto* setup = dynamic_cast<COrvelSimSetup*>(block);
        if (setup && setup->GetAlterBlockName().CompareNoCase(name) == 0) setups.push_back(setup);
    }
}

void COrvelSimSetupMgr::InvalidateDependentSimulationSetups(CDataBlock* block, BrevixCommand* command)
{
    std::vector<COrvelSimSetup*> setups;
    // A null block fails both branches, so nothing is updated.
    if (auto* setup = dynamic_cast<COrvelSimSetup*>(block))
        setups.push_back(setup);
    else if (block)
        FindSetupsByAlterBlock(block->GetName(), setups);
    for (COrvelSimSetup* setup : setups)
        if (OrvelSimulationSetup* host = setup->GetSimulationSetup()) host->UpdateAlterSolutions(command);
}

bool COrvelSimSetupMgr::IsOptionBlockInUse(const AString& name) const
{
    for (CDataBlock* block : GetDataBlocks()) {
        auto* setup = dynamic_cast<COrvelSimSetup*>(block);
        // Option blocks are setups by class, so the type test is needed to keep an option block's
        // own option name from counting as a use.
        if (setup && block->GetType() != kAnalysisOptionsType && setup->GetOptionName().CompareNoCase(name) == 0)
            return true;
    }
    return false;
}

void COrvelSimSetupMgr::CreateMissingSimulationSetups()
{
    auto* design = dynamic_cast<COrvelSimDesign*>(GetDesign());
    OrvelSolutionMgr* solutions = design ? design->GetSolutionMgr() : nullptr;
    if (!solutions) return;
    for (CDataBlock* block : GetDataBlocks()) {
        auto* setup = dynamic_cast<COrvelSimSetup*>(block);
        // Alter blocks are in the same list but have no host-side setup.
        if (!setup) continue;
        // One found may carry the name it had before a rename: a solution file is put in
        // place before its project file, and a save stopped between the two leaves it so.
        if (!solutions->FindSimulationSetup(setup->GetSimSetupID()))
            setup->CreateSimulationSetup();
        else
            solutions->FollowSetupName(setup->GetSimSetupID(), setup->GetName());
    }
}
