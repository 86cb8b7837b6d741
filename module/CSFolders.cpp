/*
 * Keeps the folders under a circuit design instance matched to the design, and passes their menu
 * commands on. The data block, port and source folders own their items and only lend them to the
 * project tree, so an item leaves the tree before it is destroyed. A sync compares a folder's
 * items with the list of the design's manager: items of vanished elements go, items for new ones
 * are appended. A folder has to stand in the tree before items are added to it, or they are kept
 * but not shown. The EM folder lists sub-instances it does not own.
 */
#include "module/CSFolders.h"

#include "module/CSCircuit.h"
#include "module/CSCircuitCmdTarget.h"
#include "module/CSCircuitItem.h"
#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "module/DataBlockItem.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/HostMenu.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/mfc/ModuleState.h"
#include "platform/host/solution/BaseSolutionManager.h"

#include <unordered_set>

// Common part ---------------------------------------------------------------------------

CProjectTree* CCSFolderBase::GetTree() const
{
    IDesktop* desktop = m_instance ? m_instance->GetInstanceDesktop() : nullptr;
    return desktop ? desktop->GetProjectTree() : nullptr;
}

// Fails when the instance has no desktop or the desktop no tree. OnInsertItem of the folder is not
// called here; a folder that depends on it makes the call itself, as InsertIntoEmTree does.
bool CCSFolderBase::InsertIntoTree()
{
    CProjectTree* tree = GetTree();
    return tree && tree->InsertItem(this, static_cast<IItem*>(m_instance));
}

void CCSFolderBase::SelectInstance()
{
    if (IDesktop* desktop = m_instance ? m_instance->GetInstanceDesktop() : nullptr)
        desktop->SelectDesignInstance(m_instance, 0);
}

bool CCSFolderBase::AddMenuEntries(unsigned menuId, CMenu& menu)
{
    if (!m_instance) return false;
    // Resources are looked up in the current module, so the switch to the instance's module has to
    // come before LoadMenu and the message text. The previous state comes back when the function
    // returns.
    AFX_MANAGE_STATE(m_instance->GetModuleState());
    CMenu loaded;
    if (!loaded.LoadMenu(menuId)) {
        if (IDesktop* desktop = m_instance->GetInstanceDesktop())
            desktop->MessageBox(LoadStringById(34506), AString(), MB_OK);
        return false;
    }
    InsertMenuItemsIntoBaseMenu(menu, loaded, menu.GetMenuItemCount());
    return true;
}

void CCSFolderBase::TakeOutOfTree(IItem* item)
{
    if (CProjectTree* tree = GetTree()) tree->RemoveItem(item);
}

void CCSFolderBase::PutIntoTree(IItem* item)
{
    CProjectTree* tree = GetTree();
    // An item goes in only under a folder that is itself in the tree, and it hears OnInsertItem
    // only after a successful insert. SyncOne refreshes an item that exists and does not insert it
    // again, so the folder must be inserted first.
    if (tree && tree->Contains(this) && tree->InsertItem(item, this)) item->OnInsertItem();
}

// "Data" ------------------------------------------------------------------------------

CCSDataBlockItemFolder::~CCSDataBlockItemFolder()
{
    // The items leave the tree before the folder they stand under, and while m_items still holds
    // them.
    RemoveAllItems();
    TakeOutOfTree(this);
}

int CCSDataBlockItemFolder::GetItemIcon()
{
    AFX_MANAGE_STATE(m_instance ? m_instance->GetModuleState() : AfxGetModuleState());
    return 617;
}

void CCSDataBlockItemFolder::InsertRightClickMenuItems(CMenu& menu, std::vector<CCmdTarget*>& targets)
{
    // The target is added only along with its menu entries. These commands go to the instance's
    // own target, whereas the excitation folder hands out its m_target.
    if (AddMenuEntries(static_cast<unsigned>(m_menuId), menu) && m_instance)
        if (CCmdTarget* target = m_instance->GetInstanceCmdTarget()) targets.push_back(target);
}

namespace {

// Either sign is enough: the type, or the item name compared without regard to case.
bool IsNportBlock(const CDataBlock* block)
{
    return block->GetType() == kNportDataType || block->GetItemName().EqualsNoCase(AString(L"NportData"));
}

}  // namespace

bool CCSDataBlockItemFolder::CanPasteItem(MUndoableObject* object)
{
    auto* block = dynamic_cast<CDataBlock*>(object);
    return block && block->CanPaste();
}

void CCSDataBlockItemFolder::PasteItem(MUndoableObject* object)
{
    CCSCircuit* design = m_instance ? m_instance->GetCircuit() : nullptr;
    CCSDataBlockMgr* mgr = design ? design->GetDataBlockMgr() : nullptr;
    auto* block = dynamic_cast<CDataBlock*>(object);
    // An N-port block is dropped here without a message, whatever CanPasteItem answered for it.
    if (!mgr || !block || IsNportBlock(block)) return;
    // The paste runs for this folder's instance: the clipboard's object is a data block,
    // never a design instance.
    mgr->PasteDataBlock(m_instance, block);
}

void CCSDataBlockItemFolder::RemoveAllItems()
{
    for (auto& item : m_items) TakeOutOfTree(item.get());
    m_items.clear();
}

// Does not look for an item the block already has; SyncBlockItems calls it only for blocks without
// one. The returned pointer belongs to the folder and stays valid while m_items grows, because the
// vector moves the owning pointers and not the items.
CDataBlockItem* CCSDataBlockItemFolder::AddBlockItem(CDataBlock* block)
{
    m_items.push_back(std::make_unique<CDataBlockItem>(m_instance, block));
    CDataBlockItem* item = m_items.back().get();
    PutIntoTree(item);
    return item;
}

void CCSDataBlockItemFolder::RemoveBlockItem(CDataBlock* block)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if ((*it)->GetBlock() != block) continue;
        TakeOutOfTree(it->get());
        // The erase destroys the item and invalidates the iterator, so the loop ends here.
        m_items.erase(it);
        return;
    }
}

void CCSDataBlockItemFolder::SyncBlockItems()
{
    CProjectTree* tree = GetTree();
    if (tree)
        for (auto& item : m_items) {
            tree->RefreshItem(item.get());
            tree->UpdateItem(item.get());
        }
    // Without a design the empty list is used, so every item is removed. The port and source
    // folders differ: without a manager they leave their items alone.
    CCSCircuit* design = m_instance ? m_instance->GetCircuit() : nullptr;
    static const std::vector<CDataBlock*> none;
    const std::vector<CDataBlock*>& blocks = design ? design->GetDataBlocks() : none;
    std::unordered_set<const CDataBlock*> toAdd(blocks.begin(), blocks.end());
    // Items whose block is still listed stay, in their order; the others go.
    size_t kept = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        // The erase both tests for the block and ticks it off, so a second item for the same block
        // would count as gone. With items A, B, C and blocks A, C, D, A stays in slot 0, C is
        // swapped into slot 1 and B ends up behind it; kept is 2 and toAdd is left with D alone,
        // which is appended below.
        if (toAdd.erase(m_items[i]->GetBlock()) != 0) {
            if (kept != i) std::swap(m_items[kept], m_items[i]);
            ++kept;
        }
    }
    for (size_t i = kept; i < m_items.size(); ++i) TakeOutOfTree(m_items[i].get());
    m_items.resize(kept);
    if (toAdd.empty()) return;
    for (CDataBlock* block : blocks)
        if (toAdd.count(block) != 0) AddBlockItem(block);
}

// "Ports" and "Excitations" -------------------------------------------------------------

template <class Element, class ElementItem>
void CCSElementFolder<Element, ElementItem>::RemoveAllItems()
{
    for (auto& item : m_items) TakeOutOfTree(item.get());
    m_items.clear();
    m_index.clear();
}

template <class Element, class ElementItem>
ElementItem* CCSElementFolder<Element, ElementItem>::FindItem(const Element* element) const
{
    auto it = m_index.find(element);
    return it == m_index.end() ? nullptr : it->second->get();
}

template <class Element, class ElementItem>
ElementItem* CCSElementFolder<Element, ElementItem>::AddItem(Element* element)
{
    if (!element) return nullptr;
    if (ElementItem* existing = FindItem(element)) return existing;
    m_items.push_back(std::make_unique<ElementItem>(m_instance, element, GetElementTarget()));
    // The index stores list iterators, which stay valid when other items are added or erased.
    // Replacing the list by a vector would break this.
    m_index[element] = std::prev(m_items.end());
    ElementItem* item = m_items.back().get();
    PutIntoTree(item);
    return item;
}

template <class Element, class ElementItem>
void CCSElementFolder<Element, ElementItem>::RemoveItem(const Element* element)
{
    // The element serves only as a key and is not dereferenced. The item is destroyed through the
    // iterator in the index, so the index entry has to be erased last.
    auto it = m_index.find(element);
    if (it == m_index.end()) return;
    TakeOutOfTree(it->second->get());
    m_items.erase(it->second);
    m_index.erase(it);
}

template <class Element, class ElementItem>
bool CCSElementFolder<Element, ElementItem>::OpenItem(const Element* element)
{
    ElementItem* item = FindItem(element);
    if (!item) return false;
    item->OnDoubleClickItem();
    return true;
}

template <class Element, class ElementItem>
std::vector<ElementItem*> CCSElementFolder<Element, ElementItem>::GetItemList() const
{
    std::vector<ElementItem*> list;
    for (const auto& item : m_items) list.push_back(item.get());
    return list;
}

template <class Element, class ElementItem>
void CCSElementFolder<Element, ElementItem>::SyncOne(Element* element, bool held)
{
    if (!held) {
        RemoveItem(element);
    } else if (ElementItem* item = FindItem(element)) {
        if (CProjectTree* tree = GetTree()) tree->RefreshItem(item);
    } else {
        AddItem(element);
    }
}

// Looks the element up in the manager's current list instead of trusting the caller, so one call
// serves after an add, a change or a removal. Without a manager nothing is touched.
template <class Element, class ElementItem>
bool CCSElementFolder<Element, ElementItem>::SyncSingle(Element* element, bool)
{
    std::vector<Element*> elements;
    if (!GetElements(elements)) return false;
    bool held = false;
    for (Element* e : elements) held = held || e == element;
    SyncOne(element, held);
    return false;
}

// With items for P1 and P2 and a manager that holds P3 and P2, P1 is removed, P3 gets a new item
// and P2 is refreshed. The items then stand as P2, P3: new ones go to the end, whatever their
// place in the manager's list.
template <class Element, class ElementItem>
void CCSElementFolder<Element, ElementItem>::SyncAll()
{
    std::vector<Element*> elements;
    if (!GetElements(elements)) return;
    const std::unordered_set<const Element*> held(elements.begin(), elements.end());
    // First the items of elements the manager no longer holds, then every element in order.
    std::vector<Element*> gone;
    // The vanished elements are collected first because SyncOne erases from m_items, which would
    // invalidate the iterator of this loop.
    for (const auto& item : m_items) {
        Element* e = item->GetElement();
        if (held.count(e) == 0) gone.push_back(e);
    }
    for (Element* e : gone) SyncOne(e, false);
    for (Element* e : elements) SyncOne(e, true);
}

AString CCSPortItemFolder::GetItemText()
{
    AFX_MANAGE_STATE(m_instance ? m_instance->GetModuleState() : AfxGetModuleState());
    return AString(L"Ports");
}

int CCSPortItemFolder::GetItemIcon()
{
    AFX_MANAGE_STATE(m_instance ? m_instance->GetModuleState() : AfxGetModuleState());
    return 604;
}

CCmdTarget* CCSPortItemFolder::GetItemCmdTarget()
{
    return m_instance ? m_instance->GetInstanceCmdTarget() : nullptr;
}

// False and an empty list mean different things to a sync: false leaves the items as they are,
// while true with no ports removes them all.
bool CCSPortItemFolder::GetElements(std::vector<CCSPort*>& elements) const
{
    CCSCircuit* design = m_instance ? m_instance->GetCircuit() : nullptr;
    CCSPortMgr* mgr = design ? design->GetPortMgr() : nullptr;
    if (!mgr) return false;
    elements = mgr->GetPorts();
    return true;
}

CCSExcitationItemFolder::CCSExcitationItemFolder(CCSCircuitItem* instance) : CCSElementFolder(instance)
{
    m_target.SetDesignInstance(instance);
}

AString CCSExcitationItemFolder::GetItemText()
{
    AFX_MANAGE_STATE(m_instance ? m_instance->GetModuleState() : AfxGetModuleState());
    return LoadStringById(34505);
}

int CCSExcitationItemFolder::GetItemIcon()
{
    AFX_MANAGE_STATE(m_instance ? m_instance->GetModuleState() : AfxGetModuleState());
    return 602;
}

void CCSExcitationItemFolder::InsertRightClickMenuItems(CMenu& menu, std::vector<CCmdTarget*>& targets)
{
    // The entries of the excitation menu, with the folder's own target for their commands.
    if (AddMenuEntries(605, menu)) targets.push_back(&m_target);
}

bool CCSExcitationItemFolder::GetElements(std::vector<CCSSource*>& elements) const
{
    CCSCircuit* design = m_instance ? m_instance->GetCircuit() : nullptr;
    CCSSourceMgr* mgr = design ? design->GetSourceMgr() : nullptr;
    if (!mgr) return false;
    elements = mgr->GetSources();
    return true;
}

// The template's member functions are defined in this source file, so other sources can link only
// against the instantiations made here. A folder for another element type needs its own line,
// placed after the definitions.
template class CCSElementFolder<CCSPort, CCSPortItem>;
template class CCSElementFolder<CCSSource, CCSSourceItem>;

// "EM" ------------------------------------------------------------------------------

CEmDesignFolder::~CEmDesignFolder()
{
    TakeOutOfTree(this);
}

int CEmDesignFolder::GetItemIcon()
{
    // Takes the static module state, so unlike the other folders' icons this one does not depend
    // on the instance.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return 630;
}

bool CEmDesignFolder::InsertIntoEmTree()
{
    if (!InsertIntoTree()) return false;
    OnInsertItem();
    return true;
}

bool CEmDesignFolder::Holds(const IDesignInstance* instance) const
{
    for (const IDesignInstance* i : m_instances)
        if (i == instance) return true;
    return false;
}

// Listing and showing are separate steps. A call without the flag followed by one with it leaves a
// single entry in m_instances and then puts the item into the tree; a further call changes
// nothing, since the tree already contains the item.
void CEmDesignFolder::AddInstance(IDesignInstance* instance, bool intoTree)
{
    if (!instance) return;
    if (!Holds(instance)) m_instances.push_back(instance);
    if (!intoTree) return;
    if (auto* item = static_cast<IItem*>(instance->GetInterface(kIDesignInstanceItemId))) {
        CProjectTree* tree = GetTree();
        if (tree && tree->Contains(this) && !tree->Contains(item) && tree->InsertItem(item, this)) item->OnInsertItem();
    }
}

// With fromTree the instance is asked for its item and must still be alive; without it the pointer
// is only compared. After the erase the code uses the parameter, as the iterator is no longer
// valid.
bool CEmDesignFolder::RemoveInstance(IDesignInstance* instance, bool fromTree)
{
    for (auto it = m_instances.begin(); it != m_instances.end(); ++it) {
        if (*it != instance) continue;
        m_instances.erase(it);
        if (fromTree)
            if (auto* item = static_cast<IItem*>(instance->GetInterface(kIDesignInstanceItemId))) TakeOutOfTree(item);
        return true;
    }
    return false;
}

// Folder commands --------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CCSFolderCmdTarget, CCmdTarget)

BEGIN_MESSAGE_MAP(CCSFolderCmdTarget, CCmdTarget)
ON_COMMAND(38451, OnAddSolutionSetup)
ON_COMMAND(38460, OnAddSolutionOptions)
ON_UPDATE_COMMAND_UI(38460, OnUpdateAddSolutionOptions)
ON_COMMAND(38447, OnReservedFolderHook)
ON_COMMAND(38449, OnAddSubstrateDefinition)
ON_COMMAND(38452, OnNoEffect)
ON_COMMAND(38454, OnAnalyze)
END_MESSAGE_MAP()

namespace {

// Null for a missing instance or a target of another class; the handlers below then do nothing.
CCSCircuitCmdTarget* CircuitTarget(CCSCircuitItem* instance)
{
    return instance ? dynamic_cast<CCSCircuitCmdTarget*>(instance->GetInstanceCmdTarget()) : nullptr;
}

}  // namespace

void CCSFolderCmdTarget::OnAddSolutionSetup()
{
    if (CCSCircuitCmdTarget* t = CircuitTarget(m_instance)) t->AddSolutionSetup();
}

void CCSFolderCmdTarget::OnAddSolutionOptions()
{
    if (CCSCircuitCmdTarget* t = CircuitTarget(m_instance)) t->AddSolutionOptions();
}

void CCSFolderCmdTarget::OnUpdateAddSolutionOptions(CCmdUI* ui)
{
    if (ui) ui->Enable(m_instance && !m_instance->BlocksAddSolutionOptions());
}

void CCSFolderCmdTarget::OnReservedFolderHook()
{
    if (CCSCircuitCmdTarget* t = CircuitTarget(m_instance)) t->ReservedFolderHook();
}

void CCSFolderCmdTarget::OnAddSubstrateDefinition()
{
    if (CCSCircuitCmdTarget* t = CircuitTarget(m_instance)) t->AddSubstrateDefinition();
}

void CCSFolderCmdTarget::OnAnalyze()
{
    // The target check also covers a null m_instance, so it has to stand before the
    // IsTopLevelInstance call. Sub-instances are not analyzed from here.
    if (!CircuitTarget(m_instance) || !m_instance->IsTopLevelInstance()) return;
    CCSCircuit* design = m_instance->GetCircuit();
    if (BaseSolutionManager* solutions = design ? design->GetISolutionMgr() : nullptr)
        solutions->AnalyzeInstance(m_instance, 0, 0);
}
