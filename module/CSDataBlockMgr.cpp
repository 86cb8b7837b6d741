/*
 * Holds the data blocks of a circuit design and turns requests to add, edit, remove, rename, cut,
 * copy or paste one into commands that the design executes. The methods that attach, detach,
 * insert or remove change the list itself, and the undoable ones leave a delta with the command
 * they are given. Name lookups ignore letter case and use a position cache that is checked at each
 * use, so changing the list does not require clearing it. Blocks still in the list are deleted
 * with the manager.
 */
#include "module/CSDataBlockMgr.h"

#include "module/CSCircuit.h"
#include "netlist/CircuitDataBlocks.h"
#include "module/DataBlock.h"
#include "module/DataBlockCommands.h"
#include "module/VectorDeltaState.h"
#include "module/ModuleDesktop.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/Factory.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Variable.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/DialogEdits.h"
#include "platform/mfc/ModuleState.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

CCSDataBlockMgr::CCSDataBlockMgr(CCSCircuit* design) : m_design(design) {}

CCSDataBlockMgr::~CCSDataBlockMgr()
{
    // Only blocks in the list are freed here; one that was detached earlier is no longer this
    // object's to delete.
    for (CDataBlock* block : m_blocks) delete block;
    m_blocks.clear();
}

bool CCSDataBlockMgr::WriteDataBlocks(io::CBlock& block)
{
    for (CDataBlock* b : m_blocks) b->Write(block);
    return true;
}

// Takes over the command. Without a design to run it the command is deleted here, so callers can
// pass a new one and must not touch it afterwards.
bool CCSDataBlockMgr::Exec(BrevixCommand* command)
{
    if (!m_design) {
        delete command;
        return false;
    }
    return m_design->ExecCommand(command);
}

bool CCSDataBlockMgr::AddDataBlock(IDesignInstance* instance, CDataBlock* block)
{
    return Exec(new CAddDataBlockCmd(instance, block, this));
}

bool CCSDataBlockMgr::EditDataBlock(IDesignInstance* instance, CDataBlock* block, CDataBlock* copy)
{
    return Exec(new CEditDataBlockCmd(instance, block, this, copy));
}

bool CCSDataBlockMgr::EditDataBlockFromDialog(IDesignInstance* instance, CDataBlock* block, CDataBlock* copy)
{
    if (EditDataBlock(instance, block, copy)) return true;
    // The reason is read right after the refusal, before another command can replace the
    // processor's last error.
    const AString why = m_design ? m_design->GetCommandProcessor().GetLastErrorText() : AString();
    if (MessageWindow* window = GetDesktopMessageHandler()) {
        const AString text = AString(L"The edit of '") + ShownText(block ? block->GetName() : AString()) +
                             L"' was refused" + (why.IsEmpty() ? AString() : AString(L": ") + why);
        BrevixMessage m(BrevixMessage::kError, 0, 0, 0, 0);
        m.AddArgument(text);
        m.SetMessageText(text);
        window->Post(m);
    }
    return false;
}

bool CCSDataBlockMgr::RemoveDataBlock(IDesignInstance* instance, CDataBlock* block)
{
    return Exec(new CRemoveDataBlockCmd(instance, block, this));
}

bool CCSDataBlockMgr::RenameDataBlock(IDesignInstance* instance, CDataBlock* block, AString newName)
{
    return Exec(new CRenameDataBlockCmd(instance, block, this, newName));
}

// Tries the cached position, then rebuilds the cache and tries again, and last compares name by
// name. A name that is not found therefore costs a full pass over the list.
CCSDataBlockMgr::List::const_iterator CCSDataBlockMgr::FindByName(const AString& name) const
{
    const std::wstring key = name.Lower();
    // A cached position counts only if it is within the list and the block there still has the
    // name. If "sub" was cached at 2 and block 0 has since gone, position 2 holds another block or
    // none, and the cache is rebuilt.
    const auto at = [&](std::size_t position) {
        return position < m_blocks.size() && m_blocks[position]->GetName().CompareNoCase(name) == 0;
    };
    if (auto it = m_namePositions.find(key); it != m_namePositions.end() && at(it->second))
        return m_blocks.begin() + static_cast<std::ptrdiff_t>(it->second);
    // The list or its names changed since: the first block of each name, from the list.
    m_namePositions.clear();
    // emplace leaves an existing key alone, so the first of several equal names keeps the entry.
    for (std::size_t i = 0; i < m_blocks.size(); ++i) m_namePositions.emplace(m_blocks[i]->GetName().Lower(), i);
    if (auto it = m_namePositions.find(key); it != m_namePositions.end() && at(it->second))
        return m_blocks.begin() + static_cast<std::ptrdiff_t>(it->second);
    // Names that lower-case alike only when compared letter by letter.
    return std::find_if(m_blocks.begin(), m_blocks.end(),
                        [&](const CDataBlock* b) { return b->GetName().CompareNoCase(name) == 0; });
}

CDataBlock* CCSDataBlockMgr::FindBlock(const AString& name) const
{
    auto it = FindByName(name);
    return it == m_blocks.end() ? nullptr : *it;
}

bool CCSDataBlockMgr::IsNameUnique(const AString& name) const
{
    return FindByName(name) == m_blocks.end();
}

bool CCSDataBlockMgr::IsNameAvailable(const CDataBlock* edited, const AString& name) const
{
    auto it = FindByName(name);
    if (it == m_blocks.end()) return true;
    // A block may keep its own name, also in another letter case: for an edited "Sub1", asking for
    // "SUB1" finds that same block. With no edited block, a name in use is not available.
    return edited && (*it)->GetName() == edited->GetName();
}

// Appends the first free counter to a taken name: with blocks "Sub" and "Sub1", "Sub" becomes
// "Sub2". Reserved names are not considered here; MakeFreeName does that.
void CCSDataBlockMgr::MakeUniqueName(AString& name) const
{
    if (IsNameUnique(name)) return;
    // The taken names once, in one letter case; at most one more candidate than there
    // are blocks can be taken.
    std::unordered_set<std::wstring> taken;
    for (const CDataBlock* b : m_blocks) taken.insert(b->GetName().Lower());
    const std::wstring base = name.Lower();
    for (size_t counter = 1; counter <= m_blocks.size() + 1; ++counter) {
        const std::wstring suffix = std::to_wstring(counter);
        // The set rejects most taken names without a list search; IsNameUnique then catches names
        // that match only in the letter-by-letter comparison.
        if (!taken.count(base + suffix) && IsNameUnique(name + AString(suffix))) {
            name += suffix;
            return;
        }
    }
}

void CCSDataBlockMgr::MakeFreeName(AString& name) const
{
    if (IsNameUnique(name) && !IsNameReserved(name)) return;
    // The name followed by the first counter whose name no block has and none reserves. Each
    // counter passed over is one block's name or one reserved name, so the search ends.
    std::unordered_set<std::wstring> taken;
    for (const CDataBlock* b : m_blocks) taken.insert(b->GetName().Lower());
    const AString base = name;
    for (size_t counter = 1;; ++counter) {
        const AString candidate = base + AString(std::to_wstring(counter));
        // The counter is always added to the original name, not to the last candidate. If "Sub" is
        // taken and "Sub1" is reserved, the result is "Sub2".
        if (!taken.count(candidate.Lower()) && IsNameUnique(candidate) && !IsNameReserved(candidate)) {
            name = candidate;
            return;
        }
    }
}

bool CCSDataBlockMgr::Contains(const CDataBlock* block) const
{
    return std::find(m_blocks.begin(), m_blocks.end(), block) != m_blocks.end();
}

bool CCSDataBlockMgr::DeleteDataBlock(IDesignInstance* instance, CDataBlock* block)
{
    if (!block) return false;
    return RemoveDataBlock(instance, block);
}

bool CCSDataBlockMgr::CutDataBlock(IDesignInstance* instance, CDataBlock* block)
{
    if (!block) return false;
    return Exec(new CCutDataBlockCmd(instance, block, this));
}

bool CCSDataBlockMgr::CopyDataBlock(IDesignInstance* instance, CDataBlock* block)
{
    if (!block) return false;
    return Exec(new CCopyDataBlockCmd(instance, block, this));
}

bool CCSDataBlockMgr::PasteDataBlock(IDesignInstance* instance, MUndoableObject* clipboardObject)
{
    if (!clipboardObject) return false;
    // A clone is pasted, so the clipboard object stays as it was and can be pasted again.
    MUndoableObject* clone = clipboardObject->Clone();
    CDataBlock* block = dynamic_cast<CDataBlock*>(clone);
    if (!block) {
        // Nothing can be pasted: say so.
        delete clone;
        return false;
    }
    // The copy takes a free name: neither a block's nor a reserved one.
    AString name = block->GetName();
    // The name and the owner are settled before the command is made, so the block enters it in its
    // final form.
    MakeFreeName(name);
    block->SetName(name);
    block->SetOwnerDesign(m_design);
    return Exec(new CPasteDataBlockCmd(instance, block, this));
}

CDataBlock* CCSDataBlockMgr::CreateDataBlock(IDesignInstance* instance, int type, const AString& baseName)
{
    if (!m_design) return nullptr;
    AString name = baseName;
    // The free name is chosen before the dialog opens, so the dialog already works on a block with
    // that name.
    MakeFreeName(name);
    CDataBlock* block = m_design->CreateDataBlock(type);
    if (!block) return nullptr;
    block->SetName(name);
    block->SetOwnerDesign(m_design);
    // On 2 no command has the block yet, so it is deleted here. Both 1 and 3 go on to add it.
    if (RunEditDialog(block) == 2) {
        delete block;
        return nullptr;
    }
    // The add command owns the block until the list takes it; a refused add frees it.
    if (!AddDataBlock(instance, block)) return nullptr;
    return block;
}

// 3: OK on the dialog the user left as it opened (an edit applies nothing then; a new block
// is made as the dialog showed it).
int CCSDataBlockMgr::RunEditDialog(CDataBlock* block)
{
    if (!m_design || !block) return 2;
    FactoryBase* factory = m_design->GetFactory();
    // MFC looks up dialog resources through the current module state, so the switch must come
    // before the dialog is created. It lasts until this method returns.
    AFX_MANAGE_STATE(factory ? factory->GetModuleState() : AfxGetModuleState());
    std::unique_ptr<CDialog> dialog(m_design->CreateEditDialog(block));
    if (!dialog) return 2;
    // The dialog reads its values in the design's variables, as the steps read them.
    VariableNameSpace scope(1, 1, 0);
    if (ICircuit* circuit = m_design->GetICircuit()) scope.AddVariableServer(circuit->GetVariableScope());
    if (dialog->DoModal() != IDOK) return 2;
    return IsLeftAsOpened(*dialog) ? 3 : 1;
}

void CCSDataBlockMgr::GetNetlistText(IProductNetlist* netlist, AString& text)
{
    for (CDataBlock* b : m_blocks) {
        // Include blocks are left to GetIncludeText, so a block that is not excluded appears in
        // just one of the two texts.
        if (dynamic_cast<CIncludeNetlist*>(b) || b->IsExcludedFromNetlist()) continue;
        AString piece;
        b->GetNetlistText(netlist, piece);
        text += piece;
        text += AString(L"\n");
    }
}

void CCSDataBlockMgr::GetIncludeText(AString& text)
{
    for (CDataBlock* b : m_blocks) {
        if (!dynamic_cast<CIncludeNetlist*>(b) || b->IsExcludedFromNetlist()) continue;
        AString piece;
        b->GetNetlistText(piece);
        text += piece;
        text += AString(L"\n");
    }
}

void CCSDataBlockMgr::GetLibraryText(AString&)
{
    // No block kind of this module is a circuit-layer library block.
}

void CCSDataBlockMgr::AttachDataBlock(CDataBlock* block)
{
    // Appends without sorting, marking or recording anything for undo.
    m_blocks.push_back(block);
}

// Takes the block out without deleting it. Only null gives false; a block that is not in the list
// counts as detached.
bool CCSDataBlockMgr::DetachDataBlock(CDataBlock* block)
{
    if (!block) return false;
    auto it = std::find(m_blocks.begin(), m_blocks.end(), block);
    if (it != m_blocks.end()) m_blocks.erase(it);
    return true;
}

// Makes a block directly, without dialog, command or undo record. The name is used as given, so
// the caller must see that it is free.
CDataBlock* CCSDataBlockMgr::CreateAndAttach(int type, const AString& name)
{
    if (!m_design) return nullptr;
    CDataBlock* block = m_design->CreateDataBlock(type);
    if (!block) return nullptr;
    block->SetName(name);
    block->SetOwnerDesign(m_design);
    m_blocks.push_back(block);
    return block;
}

bool CCSDataBlockMgr::AttachAndMarkNotDeleted(CDataBlock* block)
{
    if (!block) return false;
    m_blocks.push_back(block);
    block->SetUndoableDeleted(false);
    return true;
}

bool CCSDataBlockMgr::RemoveAndMarkDeleted(CDataBlock* block)
{
    const bool ok = DetachDataBlock(block);
    // ok is false for a null block, so the pointer is used only when there is one.
    if (ok) block->SetUndoableDeleted(true);
    return ok;
}

bool CCSDataBlockMgr::InsertDataBlock(CDataBlock* block, BrevixCommand* command)
{
    if (!block) return false;
    // An undoable command gets a delta that is first applied to the list and then handed over, so
    // the command's record matches a change already made. Otherwise the block is just appended.
    if (command && command->IsUndoable()) {
        auto* delta = new CDataBlockListDelta(m_blocks);
        delta->KeepOrderOf(this);
        delta->AddInserted(block);
        delta->Apply(delta->GetInserted(), {});
        block->SetUndoableDeleted(false);
        command->AddDeltaState(delta);
    } else {
        AttachAndMarkNotDeleted(block);
    }
    KeepReadOrder();
    return true;
}

void CCSDataBlockMgr::KeepReadOrder()
{
    // The order is kept only for the manager that the design itself uses for its blocks.
    if (!m_design || m_design->GetDataBlockMgr() != this) return;
    // The sort is stable, so blocks of equal rank keep their order: A, B, C, D with ranks 2, 1, 2,
    // 1 become B, D, A, C.
    std::stable_sort(m_blocks.begin(), m_blocks.end(), [this](const CDataBlock* a, const CDataBlock* b) {
        return m_design->GetDataBlockReadRank(a) < m_design->GetDataBlockReadRank(b);
    });
}

bool CCSDataBlockMgr::RemoveDataBlockUndoable(CDataBlock* block, BrevixCommand* command)
{
    if (!block) return false;
    // Removal here exists only as an undoable step, so a command is required to hold the record.
    if (!BRV_ASSERT_TEXT("CSDataBlockMgr", command, "cmd")) return false;
    // A block that is not in the list is not ours to give to the command's record.
    if (!Contains(block)) return false;
    auto* delta = new CDataBlockListDelta(m_blocks);
    delta->KeepOrderOf(this);
    delta->AddRemoved(block);
    // The delta takes the block out of the list but does not free it here; the block is then
    // marked deleted and its record goes to the command.
    delta->Apply({}, delta->GetRemoved());
    block->SetUndoableDeleted(true);
    command->AddDeltaState(delta);
    return true;
}
