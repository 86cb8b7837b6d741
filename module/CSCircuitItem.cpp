/*
 * Implements a circuit design instance as it sits in the project tree, the project file and the
 * netlist. Insertion into the tree builds the host's analysis and results folders and the
 * instance's own folders, and the refresh methods then bring their rows in step with reports and
 * imported solutions. Planar EM sub-designs are kept in a separate folder made on demand, and the
 * lookup of sub-designs merges them with the host's list. Reading and writing go through the
 * host's part first, then the base data, then the product's hook. Netlist text is built afresh on
 * each request, while its viewers are cached by id.
 */
#include "module/CSCircuitItem.h"

#include "module/CSCircuit.h"
#include "module/CSFolders.h"
#include "module/CSDataBlockMgr.h"
#include "module/DesignConversions.h"
#include "netlist/CircuitNetlister.h"
#include "platform/host/values/Units.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Command.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/core/NameServer.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/HostMenu.h"
#include "platform/host/design/DesignParameters.h"
#include "platform/host/design/HostStrings.h"
#include "platform/host/design/ImportDataItem.h"
#include "platform/host/design/LayoutEditor.h"
#include "platform/host/design/NetlistViewer.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/design/SchematicEditor.h"
#include "platform/mfc/ModuleState.h"
#include "ui/tools/DCDisplayOption.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/ImportData.h"

#include <algorithm>
#include <unordered_set>

namespace {

const char* const kSource = "CSCircuitItem";

// Without a desktop or message window the error is dropped silently, so callers must still return
// their own failure result. The argument is optional: null posts the bare message.
void PostError(IDesktop* desktop, int id, int number, const AString* argument)
{
    MessageWindow* window = desktop ? desktop->GetMessageHandler() : nullptr;
    if (!window) return;
    BrevixMessage message(BrevixMessage::kError, 0, id, number, 6, AString(), AString());
    if (argument) message.AddArgument(*argument);
    window->Post(message);
}

}  // namespace

// The folder objects are made here but enter the tree only in OnInsertItem. The one command target
// made here serves whichever folder asks for registration.
CCSCircuitItem::CCSCircuitItem(CCSCircuit* design, const AString& name, const AString& text, IItem* parent, int id)
    : HierarchyDesignInstanceBase(design, name, text, parent, id), m_folders(this), m_design(design)
{
    m_folderCmdTarget = std::make_unique<CCSFolderCmdTarget>(this);
    m_dataFolder = std::make_unique<CCSDataBlockItemFolder>(this);
    m_excitationsFolder = std::make_unique<CCSExcitationItemFolder>(this);
    m_portsFolder = std::make_unique<CCSPortItemFolder>(this);
}

// The order is deliberate: the EM folder must still exist while its sub-instances are unlinked,
// since the loop reads its list, and the command target goes only after the folders.
CCSCircuitItem::~CCSCircuitItem()
{
    // The folders take their rows out of the tree with them.
    m_folders.Reset();
    m_importItems.clear();
    // EM sub-instances are not in the host's list: they forget their parent here.
    if (m_emFolder)
        for (IDesignInstance* sub : m_emFolder->GetInstances()) LinkParent(sub, nullptr);
    m_excitationsFolder.reset();
    m_portsFolder.reset();
    m_dataFolder.reset();
    m_emFolder.reset();
    m_folderCmdTarget.reset();
    m_viewers.clear();
}

// Defined here rather than in the header because replacing the pointer destroys the old options,
// which needs the complete type the header only forward-declares.
void CCSCircuitItem::SetDCDisplayOptions(std::unique_ptr<CDCDisplayOption> options)
{
    m_dcDisplayOptions = std::move(options);
}

// Names --------------------------------------------------------------------------------

bool CCSCircuitItem::IsInstanceNameValid(const AString& name)
{
    // A name the project reports is refused first, with its own message and no argument. Other
    // names, and every name when there is no project, go on to the character check.
    IProject* project = GetIProject();
    if (project && project->IsNameReported(name)) {
        PostError(GetInstanceDesktop(), 24638, 31, nullptr);
        return false;
    }
    return IsDesignNameAllowed(this, GetInstanceDesktop(), name);
}

bool IsDesignNameAllowed(CCSCircuitItem* item, IDesktop* desktop, const AString& name)
{
    AString disallowed;
    if (item) {
        // The macro switches the module state until the closing brace, so both strings load under
        // the instance's module and the caller's state is back before the name check. Without an
        // item the disallowed set stays empty.
        AFX_MANAGE_STATE(item->GetModuleState());
        disallowed = LoadHostString(kHostStringInstanceNameChars) + LoadStringById(60581);
    }
    LocalNameServer names;
    names.SetCharsToDisallow(disallowed);
    AString reason;
    if (names.IsNameValid(name, reason)) return true;
    PostError(desktop, 24637, 30, &reason);
    return false;
}

// Posts nothing, unlike the design name check: the caller gets the text and shows it. On success
// `error` is left untouched.
bool IsValidSetupName(const AString& name, AString& error)
{
    LocalNameServer names;
    names.SetCharsToDisallow(LoadStringById(60582));
    AString reason;
    if (names.IsNameValid(name, reason)) return true;
    error = LoadStringById(38610) + reason;
    return false;
}

// Tree -----------------------------------------------------------------------------------

void CCSCircuitItem::TakeFoldersOutOfTree()
{
    m_excitationsFolder->RemoveAllItems();
    m_portsFolder->RemoveAllItems();
    m_dataFolder->RemoveAllItems();
}

void CCSCircuitItem::FillFolders()
{
    if (CCSExcitationItemFolder* f = m_excitationsFolder.get()) f->SyncSourceItems();
    if (CCSPortItemFolder* f = m_portsFolder.get()) f->SyncPortItems();
    if (CCSDataBlockItemFolder* f = m_dataFolder.get()) f->SyncBlockItems();
}

void CCSCircuitItem::OnInsertItem()
{
    // A repeated insertion starts clean: rows leave the folders and the host folders are dropped
    // before they are made again, so nothing appears twice.
    TakeFoldersOutOfTree();
    m_folders.Reset();
    {
        // Covers only the two CreateFolder calls; the braces end the switch before the base class
        // and the folders run.
        AFX_MANAGE_STATE(GetModuleState());
        m_folders.CreateFolder(612, kHostStringAnalysisFolder, 4, kAnalysisFolderId, 0, false, false);
        m_folders.CreateFolder(619, kHostStringResultsFolder, 5, kResultsFolderId, 0, false, false);
    }
    m_excitationsFolder->InsertIntoTree();
    m_portsFolder->InsertIntoTree();
    m_dataFolder->InsertIntoTree();
    HierarchyDesignInstanceBase::OnInsertItem();
    // An EM folder may have been made before the instance was in the tree, when GetEmDesignFolder
    // could not insert it. It is inserted now, and its sub-instances are added again so that they
    // get their rows.
    if (m_emFolder) {
        m_emFolder->InsertIntoEmTree();
        for (IDesignInstance* sub : m_emFolder->GetInstances()) m_emFolder->AddInstance(sub, true);
    }
    // Rows are filled only now that the folders exist in the tree. Imported-data rows come last
    // because they go into the analysis folder, which the product's rebuild hook has just filled.
    FillFolders();
    RefreshResultsFolder();
    RebuildAnalysisFolder();
    RefreshImportedDataItems();
}

void CCSCircuitItem::OnDeleteInstance()
{
    // Viewers are asked to close before the host handles the deletion, while the instance they
    // show is still whole.
    CloseNetlistViewers();
    HierarchyDesignInstanceBase::OnDeleteInstance();
}

void CCSCircuitItem::PropertiesHaveChanged(BrevixCommand* command)
{
    // The design hears of the change before the host's own handling, with this instance named as
    // its origin.
    if (m_design) m_design->OnPropertyChange(command, this);
    HierarchyDesignInstanceBase::PropertiesHaveChanged(command);
}

// The folder is not looked at: one shared target answers for them all. Without a desktop the
// answer is false.
bool CCSCircuitItem::RegisterFolderCmdTarget(AFolder*)
{
    IDesktop* desktop = GetInstanceDesktop();
    return desktop && desktop->RegisterFolderCmdTarget(m_folderCmdTarget.get());
}

void CCSCircuitItem::InsertFolderMenu(AFolder* folder, CMenu& menu, int position)
{
    if (!folder) return;
    // Zero means "no menu of ours": folders other than analysis and results leave the base menu as
    // it was.
    unsigned menuId = 0;
    if (folder->GetFolderId() == kAnalysisFolderId) menuId = 609;
    if (folder->GetFolderId() == kResultsFolderId) menuId = 610;
    if (menuId == 0) return;
    AFX_MANAGE_STATE(GetModuleState());
    CMenu loaded;
    if (!loaded.LoadMenu(menuId)) {
        if (IDesktop* desktop = GetInstanceDesktop()) desktop->MessageBox(LoadStringById(34506), AString(), MB_OK);
        return;
    }
    InsertMenuItemsIntoBaseMenu(menu, loaded, position);
}

// Works in two passes. Children of the folder that are not current reports are removed, then each
// report with another parent, or none, is moved in. Reports already in place are not touched.
// Anything else put into this folder therefore disappears at the next refresh.
void CCSCircuitItem::RefreshResultsFolder()
{
    AFolder* results = GetResultsFolder();
    CProjectTree* tree = GetInstanceDesktop() ? GetInstanceDesktop()->GetProjectTree() : nullptr;
    if (!results || !tree) return;
    std::vector<IItem*> reportItems;
    for (const auto& report : GetReports()) reportItems.push_back(report.get());
    for (IItem* child : tree->GetChildren(results))
        if (std::find(reportItems.begin(), reportItems.end(), child) == reportItems.end()) tree->RemoveItem(child);
    for (IItem* report : reportItems)
        if (tree->GetParent(report) != results) {
            tree->RemoveItem(report);
            results->InsertItem(report);
        }
}

void CCSCircuitItem::TakeImportDataItemsOutOfTree()
{
    CProjectTree* tree = GetInstanceDesktop() ? GetInstanceDesktop()->GetProjectTree() : nullptr;
    if (!tree) return;
    for (const auto& item : m_importItems) tree->RemoveItem(item.get());
}

void CCSCircuitItem::RefreshImportedDataItems()
{
    AFolder* analysis = GetAnalysisFolder();
    CProjectTree* tree = GetInstanceDesktop() ? GetInstanceDesktop()->GetProjectTree() : nullptr;
    BaseSolutionManager* manager = m_design ? m_design->GetISolutionMgr() : nullptr;
    // The folder object may exist without being in the tree, so both are tested. The rows are then
    // destroyed, not kept, and a later call makes them anew from the manager.
    if (!analysis || !tree || !tree->Contains(analysis) || !manager) {
        TakeImportDataItemsOutOfTree();
        m_importItems.clear();
        return;
    }
    std::vector<ImportDataSolution*> solutions;
    for (ImportDataSetup* setup : manager->GetImportedData())
        if (ImportDataSolution* solution = setup->GetImportDataSolution()) solutions.push_back(solution);
    // A row is only compared with the manager's solutions before it is asked anything: its
    // solution may have been destroyed since (a command history trimmed, a project read).
    for (auto it = m_importItems.begin(); it != m_importItems.end();) {
        ImportDataItem* item = it->get();
        const bool known = std::find(solutions.begin(), solutions.end(), item->GetSolution()) != solutions.end();
        // A row whose solution is known but which sits outside the current folder is dropped too;
        // the loop below then finds its solution not shown and makes a new row. With solutions A,
        // B, C and rows B and X, X is removed, B refreshed, and A and C are added.
        if (known && tree->GetParent(item) == analysis) {
            item->Refresh();
            tree->RefreshItem(item);
            ++it;
            continue;
        }
        // Out of the tree first, then erased: erasing destroys the item, and the tree must not be
        // left holding its pointer.
        tree->RemoveItem(item);
        it = m_importItems.erase(it);
    }
    for (ImportDataSolution* solution : solutions) {
        const bool shown = std::any_of(m_importItems.begin(), m_importItems.end(),
                                       [&](const auto& item) { return item->GetSolution() == solution; });
        if (shown) continue;
        auto item = std::make_unique<ImportDataItem>(solution);
        // The row is kept only when the folder took it. Otherwise it is destroyed here, and the
        // next refresh tries again.
        if (analysis->InsertItem(item.get())) m_importItems.push_back(std::move(item));
    }
}

// The folder is inserted at once only if this instance is already in the tree; otherwise
// OnInsertItem does it. Use FindEmDesignFolder to ask without creating one.
CEmDesignFolder* CCSCircuitItem::GetEmDesignFolder()
{
    if (!m_emFolder) {
        m_emFolder = std::make_unique<CEmDesignFolder>(this);
        CProjectTree* tree = GetInstanceDesktop() ? GetInstanceDesktop()->GetProjectTree() : nullptr;
        if (tree && tree->Contains(this)) m_emFolder->InsertIntoEmTree();
    }
    return m_emFolder.get();
}

// Sub-design instances ------------------------------------------------------------------

void CCSCircuitItem::InsertSubDesignInstance(IDesignInstance* instance)
{
    if (!BRV_ASSERT_TEXT(kSource, instance, "instance")) return;
    auto* design = dynamic_cast<DesignBase*>(instance->GetIDesign());
    // Both conditions count: the type name, compared without regard to case, and a circuit
    // instance behind the sub-design. A planar EM design without one is handled by the host like
    // any other.
    const bool planarEm = design && design->GetDesignTypeName().EqualsNoCase(AString(L"Planar EM")) &&
                          GetDesignInstanceICircuitInstance(instance) != nullptr;
    if (!planarEm) {
        HierarchyDesignInstanceBase::InsertSubDesignInstance(instance);
        return;
    }
    // An instance must not become its own child, since that would make the hierarchy circular.
    if (instance == static_cast<IDesignInstance*>(this)) return;
    // The host's list does not hold EM sub-instances, so the parent link is set by hand; the
    // removal and the destructor undo it.
    LinkParent(instance, this);
    GetEmDesignFolder()->AddInstance(instance, true);
}

void CCSCircuitItem::RemoveSubDesignInstance(IDesignInstance* instance)
{
    if (!BRV_ASSERT_TEXT(kSource, instance, "instance")) return;
    // The folder's answer decides the route: false means the instance was not an EM one, and the
    // host's list handles it. The parent link is cleared only if it still points here, so a
    // sub-instance already given to another parent keeps its new link.
    if (m_emFolder && m_emFolder->RemoveInstance(instance, true)) {
        if (auto* sub = dynamic_cast<HierarchyDesignInstanceBase*>(instance);
            sub && sub->GetParentDesignInstance() == static_cast<IDesignInstance*>(this))
            LinkParent(instance, nullptr);
        return;
    }
    HierarchyDesignInstanceBase::RemoveSubDesignInstance(instance);
}

void CCSCircuitItem::GetSubDesignInstances(std::vector<IDesignInstance*>& list)
{
    // Entries the caller already had in the list are kept and not compared. With two entries on
    // arrival, the search for duplicates starts at index 2, so an EM sub-instance is left out only
    // if the host has just added it.
    const size_t first = list.size();
    HierarchyDesignInstanceBase::GetSubDesignInstances(list);
    if (!m_emFolder) return;
    for (IDesignInstance* sub : m_emFolder->GetInstances())
        if (std::find(list.begin() + static_cast<std::ptrdiff_t>(first), list.end(), sub) == list.end())
            list.push_back(sub);
}

CCSCircuit* CCSCircuitItem::FindDesignOfComponent(const IComponent* component)
{
    if (!component) return nullptr;
    // Taking from the front and putting sub-instances back at the front gives depth-first order:
    // for a root with subs A and B, where A holds C, the visit is root, A, C, B. The `seen` list
    // stops repeated work and endless loops when an instance turns up more than once.
    std::vector<IDesignInstance*> pending{this};
    std::vector<IDesignInstance*> seen;
    while (!pending.empty()) {
        IDesignInstance* at = pending.front();
        pending.erase(pending.begin());
        if (std::find(seen.begin(), seen.end(), at) != seen.end()) continue;
        seen.push_back(at);
        auto* item = dynamic_cast<CCSCircuitItem*>(at);
        if (!item) continue;
        if (CCSCircuit* design = item->GetCircuit()) {
            const ICircuit* schematic = design->GetICircuit();
            for (size_t i = 0; schematic && i < schematic->GetComponentCount(); ++i)
                if (schematic->GetComponent(i) == component) return design;
        }
        std::vector<IDesignInstance*> subs;
        item->GetSubDesignInstances(subs);
        pending.insert(pending.begin(), subs.begin(), subs.end());
    }
    return nullptr;
}

// Project file ----------------------------------------------------------------------------

AString CCSCircuitItem::GetInstanceBlockName() const
{
    return m_design ? m_design->GetInstanceBlockNameOf(false) : AString();
}

AString CCSCircuitItem::GetAltInstanceBlockName() const
{
    return m_design ? m_design->GetInstanceBlockNameOf(true) : AString();
}

bool CCSCircuitItem::ApplyDesignVariation(const std::vector<const Property*>& variables)
{
    // The setups are collected before the values are applied, so the map shows the setup table as
    // it stood then. Entries without a setup are skipped, and without a manager the map is empty.
    std::map<long, ISimulationSetup*> setups;
    if (BaseSolutionManager* manager = m_design ? m_design->GetISolutionMgr() : nullptr)
        for (const auto& [id, entry] : manager->GetSetupTable())
            if (entry.setup) setups[id] = entry.setup;
    PropList properties;
    // The list takes ownership of what is added, so it gets clones; the caller's properties stay
    // its own. Null entries are skipped.
    for (const Property* variable : variables)
        if (variable) properties.Add(std::unique_ptr<Property>(variable->Clone()));
    const AString key = CDesignParameters::BuildVariationKeyUsingPropertyNames(properties);
    const bool applied = HierarchyDesignInstanceBase::ApplyDesignVariation(variables);
    if (applied) {
        // A variation the host refused has no side effects here: no notification and no
        // synchronisation.
        NotifySolutionManager(key, setups);
        InitialReadCommand reread(GetIProject());
        if (m_design) static_cast<IDesign*>(m_design)->Synchronize(&reread);
    }
    return applied;
}

io::ReadError CCSCircuitItem::Read(const io::CBlock& block)
{
    // Without a solution manager the check is reported and the instance still reads, with
    // no traces on offer: its stored data is not lost.
    BaseSolutionManager* solutions = m_design ? m_design->GetISolutionMgr() : nullptr;
    BRV_ASSERT_TEXT(kSource, solutions, "solMgr");
    std::vector<AString> traces;
    // The traces must be gathered before the base data is read, since that reading takes them as
    // input.
    if (solutions) solutions->GetAvailableTraces(traces);
    const io::ReadError hostResult = HierarchyDesignInstanceBase::Read(block);
    const io::ReadError baseResult = ReadBaseInstanceData(block, traces);
    RefreshResultsFolder();
    ReadInstanceData(block);
    // The instance keeps this property only while its design has it too; a copy read from the file
    // without a counterpart in the design is dropped.
    if (GetProps().Find(AString(L"CircuitNetlist")) &&
        (!m_design || !m_design->GetDesignProps().Find(AString(L"CircuitNetlist"))))
        GetProps().Remove(AString(L"CircuitNetlist"));
    // Both readings run whatever the first returned. If both fail, the host's error is the one
    // reported.
    return hostResult != io::kReadOK ? hostResult : baseResult;
}

bool CCSCircuitItem::Write(io::CBlock& block, int readMethod)
{
    // All parts go into one block of the instance's own, which is nested in the caller's block at
    // the end. The two results are held separately so that a failed host part does not skip the
    // base part; the block is added even then.
    io::CBlock own(GetInstanceBlockName());
    const bool hostOk = HierarchyDesignInstanceBase::Write(own, readMethod);
    const bool baseOk = WriteBaseInstanceData(own, readMethod);
    WriteInstanceData(own);
    block << own;
    return hostOk && baseOk;
}

// Netlist -----------------------------------------------------------------------------------

namespace {

template <class Collect>
AString HierarchyText(CCSCircuitItem& self, IProductNetlist* netlist, Collect collect)
{
    // If the dialect does not need this instance as a sub-circuit, the whole text is empty,
    // sub-designs included.
    if (!netlist || !netlist->IsSubcircuitNeeded(self.GetCircuitInstance())) return AString();
    // Each design's lines once (a file included twice would define its models twice), the
    // sub-designs' first, then the instance's own design.
    AString text;
    CCSCircuit* own = self.GetCircuit();
    // The own design is marked as done from the start, so a sub-instance of the same design cannot
    // put its lines early; they come once, at the end.
    std::unordered_set<CCSCircuit*> done{own};
    std::vector<IDesignInstance*> subs;
    self.GetSubDesignInstances(subs);
    for (IDesignInstance* sub : subs) {
        auto* item = dynamic_cast<CCSCircuitItem*>(sub);
        CCSCircuit* design = item ? item->GetCircuit() : nullptr;
        // The insertion into `done` must stay the last condition. If one instance of a design is
        // not needed as a sub-circuit but a second one is, the first does not mark the design and
        // the second still contributes its lines.
        if (design && design->GetDataBlockMgr() && netlist->IsSubcircuitNeeded(item->GetCircuitInstance()) &&
            done.insert(design).second)
            collect(*design->GetDataBlockMgr(), text);
    }
    if (own && own->GetDataBlockMgr()) collect(*own->GetDataBlockMgr(), text);
    return text;
}

}  // namespace

AString CCSCircuitItem::GetHierarchyIncludeText(IProductNetlist* netlist)
{
    return HierarchyText(*this, netlist, [](CCSDataBlockMgr& m, AString& t) { m.GetIncludeText(t); });
}

AString CCSCircuitItem::GetHierarchyLibraryText(IProductNetlist* netlist)
{
    return HierarchyText(*this, netlist, [](CCSDataBlockMgr& m, AString& t) { m.GetLibraryText(t); });
}

bool CCSCircuitItem::BuildInstanceNetlist(AString& text, int option)
{
    // A named local, so the unit setting holds until the function returns and covers the
    // netlister's work.
    MustWriteUnitsScope units(true);
    CircuitNetlister netlister(this, nullptr, option, nullptr);
    text = netlister.GetNetlist();
    PostNetlistWarnings(netlister.GetWarnings(), 1);
    MessageWindow* window = GetInstanceDesktop() ? GetInstanceDesktop()->GetMessageHandler() : nullptr;
    if (window) window->SetCurrentContext(BrevixCommandContext(GetIProject(), nullptr, this, AString()));
    // A netlist with warnings answers false although `text` holds it; callers that want the text
    // regardless must look at `text`, not at the result.
    return !text.IsEmpty() && netlister.GetWarnings().empty();
}

void CCSCircuitItem::PostNetlistWarnings(const std::vector<AString>& warnings, int id)
{
    MessageWindow* window = GetInstanceDesktop() ? GetInstanceDesktop()->GetMessageHandler() : nullptr;
    if (!window) return;
    for (const AString& warning : warnings) {
        BrevixMessage message(BrevixMessage::kWarning, 0, 24464, id, 6, AString(), AString());
        message.AddArgument(warning);
        window->Post(message);
    }
}

AString CCSCircuitItem::GetInstanceNetlistText(int option)
{
    AString text;
    // The result is ignored on purpose: a netlist with warnings is still returned, and an empty
    // text means there is none.
    BuildInstanceNetlist(text, option);
    return text;
}

CNetlistViewer* CCSCircuitItem::GetNetlistViewer(int id)
{
    auto it = m_viewers.find(id);
    if (it != m_viewers.end()) return it->second.get();
    CNetlistViewerFactory* factory = DoGetDllFactoryInterface(AString(L"Netlist"), GetInstanceDesktop());
    // A missing or failing factory stores nothing in the map, so a later call tries again.
    if (!factory || !factory->Initialize(GetInstanceDesktop())) return nullptr;
    return (m_viewers[id] = factory->CreateViewer(GetIDesign())).get();
}

void CCSCircuitItem::BrowseNetlist()
{
    // The netlist is built before the viewer is sought, so its warnings are posted even when no
    // viewer can be shown.
    const AString text = GetInstanceNetlistText(0);
    CNetlistViewer* viewer = GetNetlistViewer(-1);
    if (!viewer || text.IsEmpty()) return;
    viewer->SetText(text);
    viewer->ShowForInstance(this);
}

// The viewers are only asked to close. They stay in the map, and GetNetlistViewer hands out the
// same ones again.
void CCSCircuitItem::CloseNetlistViewers()
{
    for (auto& [id, viewer] : m_viewers)
        if (viewer) viewer->Close();
}

bool CCSCircuitItem::OpenNamedEditor(const AString& name)
{
    IDesignEditor* editor = m_design ? m_design->GetEditorByName(name) : nullptr;
    if (!BRV_ASSERT_TEXT(kSource, editor != nullptr, "editor")) return false;
    // The editor is made current before it opens its view and stays current even if opening
    // answers false.
    m_design->SetCurrentEditor(editor);
    return editor->OpenInstanceView(this);
}

bool CCSCircuitItem::OpenSchematicEditor()
{
    return OpenNamedEditor(AString(CSchematicEditor::kName));
}

bool CCSCircuitItem::OpenLayoutEditor()
{
    return OpenNamedEditor(AString(CLayoutEditor::kName));
}
