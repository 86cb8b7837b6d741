/*
 * Holds the behaviour that circuit designs share: it owns the source, port and data-block
 * managers, reads and writes the data blocks, and keeps the instances' project-tree folders in
 * step with them. Stored blocks come in through ReadDataBlocks, which asks the virtual factory
 * methods for an object, attaches it to the manager and lets it read itself. What cannot be made
 * or read is put aside in the unread items, and WriteControlBlocks and WriteAppStationery put
 * those back on saving. Lookups go through the manager of this design and, in the hierarchy form,
 * of the designs around it. The managers can be absent, before they are set or after
 * DestroyAppData, so the methods test for null before using them.
 */
#include "module/CSCircuit.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "module/CSCircuitItem.h"
#include "module/CSDataBlockMgr.h"
#include "module/CSFolders.h"
#include "module/ScriptChangeCommand.h"
#include "module/DataBlock.h"
#include "module/namedvalue/NamedValue.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "module/NoiseDeviceBlock.h"
#include "module/NoiseDeviceBlockDlg.h"
#include "netlist/CircuitDataBlocks.h"
#include "netlist/ModulationSource.h"
#include "netlist/NoiseBlocks.h"
#include "netlist/NportDataBlock.h"
#include "substrate/SubstrateDef.h"
#include "substrate/SubstrateDefDlg.h"
#include "ui/elements/IncludeNetlistDlg.h"
#include "ui/elements/ModulationSourceDlg.h"
#include "ui/elements/NoiseSourceBlockDlg.h"
#include "ui/elements/NportDataBlockDlg.h"
#include "ui/elements/TemperatureDataDlg.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/LayoutEditor.h"
#include "platform/host/design/Project.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/mfc/Dialog.h"

// Null for a null circuit and also when the parent is a design of another kind, so a walk up the
// hierarchy ends at the first parent that is not a circuit.
CCSCircuit* GetParentCircuit(const CCSCircuit* circuit)
{
    return circuit ? dynamic_cast<CCSCircuit*>(circuit->GetParentDesign()) : nullptr;
}

// The innermost circuit comes first, so for A inside B inside C the chain of A is A, B, C. A null
// circuit gives an empty chain.
std::vector<CCSCircuit*> GetCircuitChain(const CCSCircuit* circuit)
{
    std::vector<CCSCircuit*> chain;
    for (auto* c = const_cast<CCSCircuit*>(circuit); c; c = GetParentCircuit(c)) {
        // A parent already in the chain means a cycle: with A inside B inside A the walk stops at
        // the second A and leaves A, B.
        if (std::find(chain.begin(), chain.end(), c) != chain.end()) break;
        chain.push_back(c);
    }
    return chain;
}

// The list is emptied before the manager is tested, so a false answer leaves no names from an
// earlier call. True with an empty list means that the manager has no ports to give.
bool CCSCircuit::GetPortNamesByNumber(std::vector<AString>& names) const
{
    names.clear();
    if (!m_portMgr) return false;
    std::vector<CCSPort*> ports;
    m_portMgr->GetPortsByNumber(ports);
    for (const CCSPort* port : ports) names.push_back(port->GetName());
    return true;
}

// The data-block manager is the one manager made here. The source and port managers stay null
// until SetSourceMgr and SetPortMgr are called.
CCSCircuit::CCSCircuit(FactoryBase* factory, IProject* project, const AString& name)
    : HierarchyDesignBase(factory, project, name), m_dataBlocks(new CCSDataBlockMgr(this))
{
    // The schematic's symbols come from the host's system library.
    GetSchematic().SetDefinitions(&GetSystemSymbolLibrary());
    // The schematic tells the design of the user's edits.
    GetSchematic().SetNotify(this);
    // A circuit design has a layout beside its schematic.
    AddEditor(std::make_unique<CLayoutEditor>(this));
}

CCSCircuit::~CCSCircuit()
{
    // The undo history refers to the lists, and the instances show them: both go first.
    ClearCommandHistory();
    DestroyDesignInstances();
    // The explicit resets fix the order: sources, ports, then data blocks. Left to the language,
    // the members would go in reverse order of declaration, data blocks first, and only after this
    // body had finished.
    m_sourceMgr.reset();
    m_portMgr.reset();
    m_dataBlocks.reset();
    // The solution manager goes too (its working copy with it), so that the design's
    // results folder shows what the design leaves behind.
    SetSolutionManager(nullptr);
    RemoveEmptyResultsFolder();
}

void CCSCircuit::RemoveEmptyResultsFolder() const
{
    // The design's folder in the project's results folder goes with it when nothing was
    // left in it; a folder with files is the user's and stays. Paths are used whole: the
    // process's working directory is never changed.
    IProject* project = GetIProject();
    // Without a project the path is empty and the method returns below. The design name is tested
    // as well, because an empty one would make the path that of the results folder itself.
    const LongFileName results = project ? project->GetResultsFolder() : LongFileName();
    const AString name = BaseSolutionManager::DesignFileName(GetName());
    if (results.IsEmpty() || name.IsEmpty()) return;
    const std::filesystem::path folder(LongFileName(results.FilePath() + name).NativePath());
    // The overloads with an error code are used because this runs from the destructor, where an
    // escaping exception would end the program. The remove call refuses a directory that has
    // content, so a file that arrives after the emptiness test still keeps the folder.
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec) && std::filesystem::is_empty(folder, ec) && !ec)
        std::filesystem::remove(folder, ec);
}

bool CCSCircuit::WillDefChangeClearUndo(int kind, const AString& name, bool flag)
{
    return kind == 1 || HierarchyDesignBase::WillDefChangeClearUndo(kind, name, flag);
}

int CCSCircuit::GetSetupCapabilities(int kind) const
{
    if (kind == 1 || kind == 5) return 0x218;
    return kind == 2 ? 0x21F : 0x21D;
}

void CCSCircuit::SyncDataBlockFolders()
{
    for (const auto& instance : GetDesignInstances())
        if (auto* item = dynamic_cast<CCSCircuitItem*>(instance.get())) {
            // An instance may have no data folder; its analysis folder is rebuilt all the same.
            if (CCSDataBlockItemFolder* data = item->GetDataFolder()) data->SyncBlockItems();
            item->RebuildAnalysisFolder();
        }
}

void CCSCircuit::OnHistorySettled()
{
    CScriptChangeCommand::SyncDesignFolders(this);
}

void CCSCircuit::OnImportedDataChanged()
{
    for (const auto& instance : GetDesignInstances())
        if (auto* item = dynamic_cast<CCSCircuitItem*>(instance.get())) item->RefreshImportedDataItems();
}

// Takes ownership and deletes the manager held before. The argument must be allocated with new and
// must not be the manager already held, since reset would delete that one and keep its address.
void CCSCircuit::SetSourceMgr(CCSSourceMgr* manager)
{
    m_sourceMgr.reset(manager);
}

// The same ownership rule as for SetSourceMgr; null just drops the current manager.
void CCSCircuit::SetPortMgr(CCSPortMgr* manager)
{
    m_portMgr.reset(manager);
}

const ICircuitMgr* CCSCircuit::GetComponentLibrary()
{
    return GetSchematic().GetDefinitions();
}

void CCSCircuit::EditPortItem(CCSPort* port)
{
    for (const auto& instance : GetDesignInstances()) {
        auto* item = dynamic_cast<CCSCircuitItem*>(instance.get());
        if (!BRV_ASSERT_TEXT("CCSCircuit", item != nullptr, "pItem")) continue;
        CCSPortItemFolder* folder = item->GetPortsFolder();
        // The first folder that opens the item ends the search, so a design with several instances
        // shows one editor, not one for each.
        if (folder && folder->OpenPortItem(port)) return;
    }
}

void CCSCircuit::EditSourceItem(CCSSource* source)
{
    for (const auto& instance : GetDesignInstances()) {
        auto* item = dynamic_cast<CCSCircuitItem*>(instance.get());
        if (!BRV_ASSERT_TEXT("CCSCircuit", item != nullptr, "pItem")) continue;
        CCSExcitationItemFolder* folder = item->GetExcitationsFolder();
        if (folder && folder->OpenSourceItem(source)) return;
    }
}

void* CCSCircuit::GetInterface(int kind)
{
    // The cast must come before the conversion to void*. With several base classes the
    // IDesignExport part can lie at another address than the object itself, and the caller can
    // cast the result back only to IDesignExport.
    if (kind == kIDesignExportId) return static_cast<IDesignExport*>(this);
    return HierarchyDesignBase::GetInterface(kind);
}

// Follows the order of the destructor, history and instances before managers. The destructor may
// still run afterwards: resetting an empty pointer does nothing.
void CCSCircuit::DestroyAppData()
{
    ClearCommandHistory();
    DestroyDesignInstances();
    m_sourceMgr.reset();
    m_portMgr.reset();
    m_dataBlocks.reset();
}

const std::vector<CDataBlock*>& CCSCircuit::GetDataBlocks() const
{
    // The function returns a reference, so the empty answer needs a list that outlives the call.
    static const std::vector<CDataBlock*> none;
    return m_dataBlocks ? m_dataBlocks->GetDataBlocks() : none;
}

// Without a manager there is nothing to clash with, so every name counts as unique.
bool CCSCircuit::IsDataBlockNameUnique(const AString& name) const
{
    return !m_dataBlocks || m_dataBlocks->IsNameUnique(name);
}

// With this default the reader gets no object and keeps each stored item unread. A derived design
// overrides it for the types it knows.
CDataBlock* CCSCircuit::CreateDataBlock(int)
{
    return nullptr;
}

CDataBlock* CCSCircuit::CreateStoredDataBlock(int type, const AString&)
{
    return CreateDataBlock(type);
}

// The first matching class wins. A new block class with its own dialog needs a line here, placed
// before the line of any class it derives from, or the base class's dialog would open.
CDialog* CCSCircuit::CreateEditDialog(CDataBlock* block)
{
    if (auto* include = dynamic_cast<CIncludeNetlist*>(block)) return new CIncludeNetlistDlg(include, nullptr);
    if (auto* substrate = dynamic_cast<CSubstrateDef*>(block)) return new CSubstrateDefDlg(substrate, nullptr);
    if (auto* temperature = dynamic_cast<CTemperatureData*>(block)) return new CTemperatureDataDlg(temperature, nullptr);
    if (auto* noise = dynamic_cast<CNoiseSourceBlock*>(block)) return new CNoiseSourceBlockDlg(noise, nullptr);
    if (auto* device = dynamic_cast<CNoiseDeviceBlock*>(block)) return new CNoiseDeviceBlockDlg(device, nullptr);
    if (auto* modulation = dynamic_cast<CModulationSource*>(block)) return new CModulationSourceDlg(modulation, nullptr);
    if (auto* nport = dynamic_cast<CNportDataBlock*>(block)) return new CNportDataBlockDlg(nport, nullptr);
    return nullptr;
}

void CCSCircuit::CloseAllWindows()
{
    for (const auto& instance : GetDesignInstances()) {
        auto* item = dynamic_cast<CCSCircuitItem*>(instance.get());
        if (BRV_ASSERT_TEXT("CSCircuit", item != nullptr, "item")) item->CloseNetlistViewers();
    }
    DesignBase::CloseAllWindows();
}

void CCSCircuit::AttachEditorDependency()
{
    IDesignEditor* editor = GetDesignEditor();
    // GetInterface hands back an untyped pointer, so the cast is right only for the type that
    // belongs to the requested id; the two must be changed together.
    auto* holder = editor ? static_cast<IDependencyHolder*>(editor->GetInterface(kIDependencyHolderId)) : nullptr;
    DependencyObject* dependency = holder ? holder->GetDependencyObject() : nullptr;
    if (dependency) dependency->AddParent(&GetDependencyObject(), nullptr);
}

bool CCSCircuit::Translate(IDesign* target)
{
    const bool translated = HierarchyDesignBase::Translate(target);
    BRV_ASSERT_TEXT("CSCircuit", translated, "!\"HierarchyDesignBase::Translate failed\"");
    return translated;
}

CDataBlock* CCSCircuit::AddNewDataBlock(IDesignInstance* instance, int type, const AString& baseName)
{
    return m_dataBlocks ? m_dataBlocks->CreateDataBlock(instance, type, baseName) : nullptr;
}

// Each matching item ends in one of two ways: as a block in the manager, or as a kept copy among
// the unread items. The answer tells whether the design now differs from what was stored.
bool CCSCircuit::ReadDataBlocks(const io::CBlock& block, int type, const AString& itemName)
{
    if (!m_dataBlocks) return false;
    bool changed = false;
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        // The kind test also makes the static_cast below valid; items of other kinds or names are
        // skipped without being kept here.
        if (item->ItemKind() != io::CBlock_item::kBlock || item->Name().CompareNoCase(itemName) != 0) continue;
        const auto& sub = static_cast<const io::CBlock&>(*item);
        AString name;
        ReadNamedAString(sub, MakeNamedAStringTarget(AString(L"Name"), name));
        CDataBlock* made = CreateStoredDataBlock(type, item->Name());
        // This path leaves the changed flag alone, since the item is written back as it was read.
        if (!made) {
            // A kind this build does not make yet: kept as stored.
            KeepUnreadControlItem(sub);
            continue;
        }
        // The name and owner are set before the block enters the list, and it is in the list
        // before it reads its content. A failed read therefore has to take it out again.
        made->SetName(name);
        made->SetOwnerDesign(this);
        m_dataBlocks->AttachAndMarkNotDeleted(made);
        io::ReadError r = made->ReadFromBlock(sub);
        // A substrate definition answers 2 for items it missed but keeps and writes back
        // everything it read: it stays in the design.
        if (r == io::kReadMissing && type == GetSubstrateTypeCode()) r = io::kReadPartDropped;
        // Answers 0 and 1 keep the block, and 1 also marks the design as changed. Anything else,
        // such as -1 or an unconverted 2, drops it.
        if (r == -1 || (r != 0 && r != 1)) {
            // The manager must let go of the block before it is deleted, or its list would hold a
            // dangling pointer.
            m_dataBlocks->RemoveAndMarkDeleted(made);
            delete made;
            // The stored block is kept so that saving does not lose it.
            KeepUnreadControlItem(sub);
            changed = true;
            continue;
        }
        if (r == 1) changed = true;
        made->ReadUndoableFromStorage();
    }
    return changed;
}

// The sub-block is appended even when a data block failed to write; the failure shows only in the
// answer.
bool CCSCircuit::WriteControlBlocks(io::CBlock& block)
{
    io::CBlock control(AString(L"ControlBlocks"));
    const bool ok = m_dataBlocks ? m_dataBlocks->WriteDataBlocks(control) : true;
    for (const auto& kept : m_unreadControl) control.Append(kept);
    // Ordering comes after the kept items are added, so that they take their place among the
    // written blocks, and before the block is moved from below.
    OrderControlItems(control);
    block.Append(std::make_shared<io::CBlock>(std::move(control)));
    return ok;
}

void CCSCircuit::CreateDisplayItems()
{
    GetDisplayItemsManager().InsertItem(new SparamMatrixDisplayItem(-1, AString(), true));
}

CDataBlock* CCSCircuit::FindDataBlockByName(const AString& name) const
{
    return m_dataBlocks ? m_dataBlocks->FindBlock(name) : nullptr;
}

CDataBlock* CCSCircuit::FindDataBlockInHierarchy(const AString& name) const
{
    // Each design is visited once, so a cycle of parents cannot loop.
    std::vector<const CCSCircuit*> seen;
    for (const CCSCircuit* c = this; c; c = GetParentCircuit(c)) {
        for (const CCSCircuit* s : seen)
            if (s == c) return nullptr;
        seen.push_back(c);
        // The search goes from the inside out, so a block of this design hides one of the same
        // name in an enclosing design.
        if (CDataBlock* b = c->FindDataBlockByName(name)) return b;
    }
    return nullptr;
}

void CCSCircuit::FillDataBlockCombo(CComboBox* combo, int type)
{
    if (!combo) return;
    for (CDataBlock* b : GetDataBlocks())
        if (b->GetType() == type) combo->AddString(b->GetName());
}

bool CCSCircuit::WriteAppStationery(io::CBlock& block)
{
    io::CBlock common(AString(L"CommonMrlBnc"));
    for (CDataBlock* b : GetDataBlocks())
        if (auto* substrate = dynamic_cast<CSubstrateDef*>(b)) substrate->Write(common);
    // Substrate blocks kept as stored (a design that makes no substrate definitions).
    for (const auto& kept : m_unreadControl)
        if (kept->Name().CompareNoCase(AString(L"SubstrateData")) == 0) common.Append(kept);
    // The block is written even when it holds no substrate, and the reader accepts stationery
    // without it.
    block << common;
    return true;
}

bool CCSCircuit::ReadAppStationery(const io::CBlock& block)
{
    const io::CBlockPtr common = block.FindBlock(AString(L"CommonMrlBnc"));
    // Found reports on the lookup just made, so no other lookup may come between the two. The
    // answer of ReadDataBlocks is not passed on, and a definition that cannot be read joins the
    // unread items.
    if (common && block.Found()) ReadDataBlocks(*common, GetSubstrateTypeCode(), AString(L"SubstrateData"));
    return true;
}

bool CCSCircuit::IsDefinitionInUseInDesign(int kind, const AString& name)
{
    // Kind 1, the project's materials, are used by substrate definitions.
    if (kind != 1) return false;
    for (CDataBlock* b : GetDataBlocks())
        if (auto* substrate = dynamic_cast<CSubstrateDef*>(b); substrate && substrate->IsDefinitionInUse(kind, name))
            return true;
    return false;
}

// Adds to the caller's list without clearing it, so names collected from several designs can build
// up in one list.
void CCSCircuit::GetDefinitionsInUseInDesign(int kind, std::vector<AString>& names)
{
    if (kind == 1) {
        std::set<AString> used;
        for (CDataBlock* b : GetDataBlocks())
            if (auto* substrate = dynamic_cast<CSubstrateDef*>(b)) substrate->GetDefinitionsInUse(kind, used);
        // The set merges the substrates' names, and the test against the list ignores case. With
        // "Copper" already listed, used names "copper" and "FR4" add just "FR4".
        for (const AString& material : used)
            if (std::none_of(names.begin(), names.end(), [&](const AString& n) { return n.CompareNoCase(material) == 0; }))
                names.push_back(material);
        return;
    }
    // Kind 8 lists the N-port data of the N-port blocks and components, each name once;
    // having none is normal, not a broken invariant, so nothing is reported.
    if (kind != 8) return;
    // Duplicates are found here with the string's own equality, not with CompareNoCase as for
    // materials. A block without a data object adds nothing.
    VisitNportDataBlocks(this, [&](CNportDataBlock& block) {
        const CNportDataObject* object = block.GetDataObject();
        if (object && std::find(names.begin(), names.end(), object->GetName()) == names.end())
            names.push_back(object->GetName());
    });
}
