/*
 * Ties one circuit design instance to the product: its tree rows, menus, script objects, clipboard
 * rule, option commands and netlist text. Most calls look up the design through GetCircuit or
 * GetOrvelSimDesign and fall back to a neutral result when there is none, so callers need not
 * check first. The instance owns the command target that menus route to and the rows of the
 * "Analysis" folder; the tree and the base class only point at them, which fixes the order of
 * teardown. RebuildAnalysisFolder brings those rows into line with the blocks of the setup
 * manager. GetGlobalNetText walks the instances below this one to write the statements for global
 * nets.
 */
#include "module/OrvelSimDesignInstance.h"

#include "platform/host/design/EditorServices.h"

#include "engine/OrvelEngineMgr.h"
#include "module/CSFolders.h"
#include "module/DesignOptionCommands.h"
#include "module/OrvelSimDesign.h"
#include "script/OrvelSimScriptClasses.h"
#include "netlist/CircuitNetlister.h"
#include "netlist/IProductNetlist.h"
#include "netlist/NameGroups.h"
#include "platform/host/core/Assert.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/HostMenu.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/design/ViewDoc.h"
#include "platform/host/values/Units.h"
#include "platform/mfc/ModuleState.h"
#include "setups/AlterDataBlock.h"
#include "setups/OrvelSetupUIItem.h"
#include "setups/OrvelSimAnalysisOptions.h"
#include "setups/OrvelSimSetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "ui/tools/DCDisplayOption.h"
#include "platform/host/solution/BaseSolutionManager.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>

// The command target is built and registered before Initialize runs, and the display options come
// last. The base gets a bare pointer to the target while m_target keeps ownership, so the two must
// be set and cleared together, as the destructor does.
COrvelSimDesignInstance::COrvelSimDesignInstance(CCSCircuit* design, const AString& name, const AString& text,
                                                 IItem* parent, BrevixCommand* command, bool initialize)
    : CCSCircuitItem(design, name, text, parent, 0)
{
    SetTreeIcon(1100);
    if (CCSDataBlockItemFolder* data = GetDataFolder()) data->SetMenuId(1199);
    SetContextMenuIds(101, 102);
    m_target = std::make_unique<COrvelSimDesignInstanceCmdTarget>(this);
    SetInstanceCmdTarget(m_target.get());
    Initialize(command, initialize);
    SetDCDisplayOptions(std::make_unique<COrvelDCDisplayOption>(GetInstanceDesktop()));
}

COrvelSimDesignInstance::~COrvelSimDesignInstance()
{
    // The tree holds no row it does not own: each goes out of it before it is destroyed.
    if (AFolder* folder = GetAnalysisFolder())
        if (CProjectTree* tree = folder->GetTree())
            for (const auto& item : m_setupItems) tree->RemoveItem(item.get());
    // The rows are destroyed only after the loop above took them out of the tree, and before the
    // general clean-up. Swapping these steps would leave the tree pointing at freed rows.
    m_setupItems.clear();
    // Called from this destructor's body, while the members and overrides of this class are still
    // in place; once a base destructor runs, virtual calls no longer reach them.
    DoCleanUp();
    // Nothing routes to the command target once it is gone.
    SetInstanceCmdTarget(nullptr);
}

void COrvelSimDesignInstance::OnDeleteInstance()
{
    // The engine manager knows this instance by its address, so it is told to forget it before the
    // base handles the deletion. A missing design or factory, or an engine manager of another
    // class, just skips that step; the base call is made regardless.
    DesignBase* design = GetDesignBase();
    FactoryBase* factory = design ? design->GetFactory() : nullptr;
    if (auto* engines = factory ? dynamic_cast<COrvelEngineMgr*>(factory->GetEngineManager()) : nullptr)
        engines->ForgetSolverInfo(this);
    CCSCircuitItem::OnDeleteInstance();
}

AFX_MODULE_STATE* COrvelSimDesignInstance::GetModuleState()
{
    // Gives the state of the module this code is linked into. Code that loads menus puts it into
    // AFX_MANAGE_STATE so that resource ids are looked up here and not in the host's resources.
    return AfxGetStaticModuleState();
}

void COrvelSimDesignInstance::InsertFolderMenu(AFolder* folder, CMenu& menu, int position)
{
    // Only the analysis folder gets the product's menu; a null folder or one with another id is
    // left to the base.
    if (!folder || folder->GetFolderId() != kAnalysisFolderId) {
        CCSCircuitItem::InsertFolderMenu(folder, menu, position);
        return;
    }
    // The switch lasts until the function returns, so it covers the menu load as well as the
    // failure message.
    AFX_MANAGE_STATE(GetModuleState());
    CMenu loaded;
    if (!loaded.LoadMenu(503)) {
        if (IDesktop* desktop = GetInstanceDesktop()) desktop->MessageBox(LoadStringById(34506), AString(), MB_OK);
        return;
    }
    InsertMenuItemsIntoBaseMenu(menu, loaded, position, true);
}

bool COrvelSimDesignInstance::BuildNetlist(AString& text, int optionKind, SolutionVariationKey* key,
                                           VariableServer* variables, BaseSimulationSetup* setup)
{
    // Declared before the netlister, so the units setting holds for its whole life and is undone
    // after it is destroyed.
    MustWriteUnitsScope units(true);
    CircuitNetlister netlister(this, variables, optionKind, key, setup);
    // Kind 0 leaves the netlister's default for variation values; any other kind turns them on.
    if (optionKind != 0) netlister.SetUseVariationValues(true);
    text = netlister.GetNetlist();
    // Warnings are posted whether or not a text came out. One warning is enough to make the result
    // false, yet the text built so far stays in the caller's string.
    PostNetlistWarnings(netlister.GetWarnings(), 24008);
    // An empty text is a netlist that was not built (a name it cannot write).
    return !text.IsEmpty() && netlister.GetWarnings().empty();
}

io::ReadError COrvelSimDesignInstance::ReadInstanceData(const io::CBlock& block)
{
    // Reading looks for a child block by this name, while WriteInstanceData hands the parent block
    // to the options. The name must therefore agree on both sides.
    io::CBlockPtr own = block.FindBlock(L"DCDisplayOption");
    CDCDisplayOption* options = GetDCDisplayOptions();
    if (!own || !options) return io::kReadMissing;
    return options->ReadFromBlock(*own);
}

bool COrvelSimDesignInstance::WriteInstanceData(io::CBlock& block)
{
    CDCDisplayOption* options = GetDCDisplayOptions();
    return options && options->WriteToBlock(block);
}

// Menus, views and script object ---------------------------------------------------------------

bool COrvelSimDesignInstance::GetMenu(int kind, CMenu& menu, std::vector<CCmdTarget*>& targets)
{
    // Kind 1 adds the product's target and leaves the menu to the base, kind 5 is the menu for an
    // active report, kind 6 merges several menus; other kinds give false.
    if (kind == 1) {
        targets.push_back(m_target.get());
        return DesignInstanceBase::GetMenu(1, menu, targets);
    }
    if (kind == 5) {
        IDesktop* desktop = GetInstanceDesktop();
        IViewDoc* view = desktop ? desktop->GetActiveDocument() : nullptr;
        // The cast is unchecked: it relies on interface 4 of a view being an IReport. A view that
        // also answers to interface 16 gets no menu.
        auto* report = view ? static_cast<IReport*>(view->GetViewInterface(4)) : nullptr;
        if (!report || view->GetViewInterface(16)) return false;
        // Display types 2 and 5 alone have this menu. The target is added after the load
        // succeeded, so a false return from this branch leaves the target list as it was.
        const int type = report->GetDisplayType();
        if (type != 2 && type != 5) return false;
        AFX_MANAGE_STATE(GetModuleState());
        if (!menu.LoadMenu(2000)) return false;
        targets.push_back(m_target.get());
        return true;
    }
    if (kind != 6) return false;
    CMenu host;
    // The base fills its menu before the module state is switched below, so it runs under the
    // caller's state.
    const bool hostItems = DesignInstanceBase::GetMenu(6, host, targets) && host.GetMenuItemCount() > 0;
    {
        // The inner braces end the switch right after the load, before the host's items are
        // merged.
        AFX_MANAGE_STATE(GetModuleState());
        if (!BRV_ASSERT_TEXT("OrvelSimDesignInstance", menu.LoadMenu(1104), "Failed in loading")) return false;
    }
    if (hostItems) {
        CMenu* popup = menu.GetSubMenu(0);
        if (BRV_ASSERT_TEXT("OrvelSimDesignInstance", popup, "subMenu != 0")) {
            // The host's items go in one position before this command's: found at 5, they are
            // inserted at 4. If the command is absent, -1 is passed.
            const int browse = FindMenuPosWithID(*popup, 34410);
            InsertMenuItemsIntoBaseMenu(*popup, host, browse < 0 ? -1 : browse - 1);
            CMenu tuning;
            if (GetTuningMenu(tuning)) {
                // Looked up only now, because the insertion above may have shifted the entries.
                // The tuning items go right after the command: found at 7, they are inserted at 8.
                const int analyze = FindMenuPosWithID(*popup, 38454);
                InsertMenuItemsIntoBaseMenu(*popup, tuning, analyze < 0 ? -1 : analyze + 1);
            }
            CMenu results;
            if (GetOptiResultsMenu(results)) {
                // Searched afresh for the same reason, since the tuning items may have moved this
                // entry too.
                const int import = FindMenuPosWithID(*popup, 38456);
                InsertMenuItemsIntoBaseMenu(*popup, results, import < 0 ? -1 : import + 1);
            }
        }
    }
    targets.push_back(m_target.get());
    return true;
}

bool COrvelSimDesignInstance::CanPasteClipboard(const ClipboardInfo& clipboard)
{
    const AString& product = clipboard.GetProductName();
    // The first product name must match exactly, the second in any case.
    return product == AString(L"Tarvic Circuit") || product.EqualsNoCase(AString(L"Planar EM"));
}

void COrvelSimDesignInstance::EnableUI(IViewDoc* view)
{
    HierarchyDesignInstanceBase::EnableUI(view);
    // A view that is not a report leaves the remembered report as it was.
    if (auto* report = dynamic_cast<IReport*>(view)) m_activeReport = report;
}

void COrvelSimDesignInstance::DisableUI(IViewDoc* view)
{
    DesignInstanceBase::DisableUI(view);
    if (dynamic_cast<IReport*>(view)) m_activeReport = nullptr;
}

IUnknown* COrvelSimDesignInstance::GetScriptObject()
{
    CComObject<COrvelSimScript>* script = nullptr;
    if (FAILED(CComObject<COrvelSimScript>::CreateInstance(&script)) || !script) return nullptr;
    script->Init(this);
    // CreateInstance returns an ATL object with a reference count of zero; this call makes the one
    // reference that the caller receives and must release.
    script->AddRef();
    return static_cast<IOrvelSimScript*>(script);
}

IUnknown* COrvelSimDesignInstance::GetModuleDispatch(const AString& name)
{
    COrvelSimDesign* design = GetOrvelSimDesign();
    if (!design) return nullptr;
    // The design's script objects come first. The base's dispatch is asked only for a module the
    // design knows by name, so an unknown name gives null.
    if (IUnknown* script = design->GetScriptModuleDispatch(name, this)) return script;
    return design->GetIModuleByName(name) ? GetModuleIDispatch(name) : nullptr;
}

IDesignInstance* COrvelSimDesignInstance::CreateCopyInstance()
{
    COrvelSimDesign* design = GetOrvelSimDesign();
    auto* copy = dynamic_cast<DesignBase*>(design ? design->CreateDesignCopy() : nullptr);
    if (!copy) return nullptr;
    // Holds the copy until a project takes it, so the early return below destroys it.
    std::unique_ptr<DesignBase> owned(copy);
    InitialReadCommand command(GetIProject());
    auto* made = dynamic_cast<COrvelSimDesignInstance*>(copy->CreateDesignInstance(&command, nullptr, 0, 0));
    BRV_ASSERT_TEXT("OrvelSimDesignInstance", made != nullptr, "new_inst");
    IProject* project = copy->GetIProject();
    // A copy no project takes would be lost: it goes again.
    if (!BRV_ASSERT_TEXT("OrvelSimDesignInstance", project != nullptr, "ret")) return nullptr;
    // Ownership passes to the project here; the plain pointer stays usable for the steps that
    // follow.
    project->AddDesign(owned.release());
    // The control blocks, sources and ports are added only once the schematic copy succeeded.
    if (made && CopyCircuitInstance(GetCircuitInstance(), made->GetCircuitInstance()))
        if (auto* copied = dynamic_cast<COrvelSimDesign*>(copy)) copied->CopyElementsFrom(*design);
    return made;
}

void COrvelSimDesignInstance::NotifySolutionManager(const AString& variationKey,
                                                    const std::map<long, ISimulationSetup*>& setups)
{
    CCSCircuit* design = GetCircuit();
    if (BaseSolutionManager* solutions = design ? design->GetISolutionMgr() : nullptr)
        solutions->NotifyDesignInstance(this, variationKey, setups);
}

// Circuit options -----------------------------------------------------------------------------

AString COrvelSimDesignInstance::GetDesignName() const
{
    const CCSCircuit* design = GetCircuit();
    return design ? design->GetName() : AString();
}

bool COrvelSimDesignInstance::GetSparamDefinition() const
{
    const CCSCircuit* design = GetCircuit();
    return design && design->GetUseCircuitSparamDefinition();
}

int COrvelSimDesignInstance::GetIntegrationMethod() const
{
    const COrvelSimDesign* design = GetOrvelSimDesign();
    // Without a product design the answer is 1, the same value a new COrvelSimDesign starts with.
    return design ? design->GetIntegrationMethod() : 1;
}

bool COrvelSimDesignInstance::GetRunERC() const
{
    const CCSCircuit* design = GetCircuit();
    return design && design->GetRunERCBeforeSimulation();
}

bool COrvelSimDesignInstance::GetDynLinkOutputVars() const
{
    const COrvelSimDesign* design = GetOrvelSimDesign();
    return design && design->GetDynLinkOutputVars();
}

BrevixCommand* COrvelSimDesignInstance::MakeChangeSparamDefinitionCmd(bool value)
{
    // The non-throwing new gives null when memory runs out, so callers of the three Make functions
    // must expect a null command.
    return new (std::nothrow) ChangeSparamDefinitionCmd(this, value);
}

BrevixCommand* COrvelSimDesignInstance::MakeChangeIntegrationTypeCmd(int value, int oldValue)
{
    return new (std::nothrow) ChangeIntegrationTypeCmd(this, value, oldValue);
}

BrevixCommand* COrvelSimDesignInstance::MakeChangeRunERCCmd(bool value)
{
    return new (std::nothrow) ChangeRunERCCmd(this, value);
}

bool COrvelSimDesignInstance::ExecCommand(BrevixCommand* command)
{
    CCSCircuit* design = GetCircuit();
    if (!design) {
        // With no design to take the command, it is deleted here; the caller must not use it after
        // this call.
        delete command;
        return false;
    }
    return design->ExecCommand(command);
}

COrvelSimDesign* COrvelSimDesignInstance::GetOrvelSimDesign() const
{
    // Gives null both without a circuit and for a circuit of another class, so each caller tests
    // the result.
    return dynamic_cast<COrvelSimDesign*>(GetCircuit());
}

AString COrvelSimDesignInstance::GetGlobalNetText(IProductNetlist* netlist)
{
    if (!netlist || !netlist->IsSubcircuitNeeded(GetCircuitInstance())) return AString();
    // This instance and every instance below it, each once.
    std::vector<IDesignInstance*> instances{this};
    std::unordered_set<IDesignInstance*> seen{this};
    // The list grows while it is walked, hence an index and not an iterator, which push_back could
    // invalidate. With A and B below this instance and C below both, the order is this, A, B, C,
    // and C is visited once.
    for (size_t i = 0; i < instances.size(); ++i)
        if (auto* item = dynamic_cast<CCSCircuitItem*>(instances[i])) {
            std::vector<IDesignInstance*> subs;
            item->GetSubDesignInstances(subs);
            for (IDesignInstance* sub : subs)
                if (sub && seen.insert(sub).second) instances.push_back(sub);
        }
    // Every global name once, sorted once; alias groups through their names.
    std::vector<AString> globals;
    // Alias groups; a group's place is that of its first name.
    CNameGroups aliases;
    for (IDesignInstance* instance : instances) {
        auto* item = dynamic_cast<CCSCircuitItem*>(instance);
        CCSCircuit* design = item ? item->GetCircuit() : nullptr;
        const ICircuit* circuit = design ? design->GetICircuit() : nullptr;
        // An instance whose subcircuit is not needed adds no names, but the instances below it
        // were already collected and are judged on their own.
        if (!circuit || !netlist->IsSubcircuitNeeded(item->GetCircuitInstance())) continue;
        std::vector<AString> names = circuit->GetGlobalNetNames();
        globals.reserve(globals.size() + names.size());
        for (AString& global : names) {
            // The net is looked up before the name is moved into the list, since the moved string
            // can no longer be relied on. Name "0" is kept out of the .global line, but its net
            // still goes through the alias step.
            const CNetInfo* net = circuit->FindGlobalNet(global);
            if (global != AString(L"0")) globals.push_back(std::move(global));
            if (!BRV_ASSERT_TEXT("OrvelSimDesignInstance", net, "in")) continue;
            // A net with fewer than two names in total has nothing to connect.
            if (net->globalNames.size() + net->assignedNames.size() < 2) continue;
            // SIZE_MAX means that no name of this net has been seen; every later name is joined to
            // the first, across both lists.
            size_t first = SIZE_MAX;
            for (const std::vector<AString>* list : {&net->globalNames, &net->assignedNames})
                for (const AString& n : *list) {
                    const size_t id = aliases.Add(n);
                    if (first == SIZE_MAX)
                        first = id;
                    else
                        aliases.Join(first, id);
                }
        }
    }
    if (globals.empty()) return AString();
    std::sort(globals.begin(), globals.end());
    globals.erase(std::unique(globals.begin(), globals.end()), globals.end());

    // Members of each group by root, in root order: the names' indices counted into one list.
    const size_t count = aliases.Size();
    std::vector<size_t> roots(count), starts(count + 1, 0);
    // A counting sort: sizes are tallied one place to the right, then summed into start positions.
    // Four names with roots 0, 1, 0, 1 give starts 0, 2, 4, 4, 4 and members 0, 2, 1, 3, so group
    // r fills the places from starts[r] up to starts[r + 1].
    for (size_t i = 0; i < count; ++i) ++starts[(roots[i] = aliases.Root(i)) + 1];
    for (size_t r = 0; r < count; ++r) starts[r + 1] += starts[r];
    std::vector<size_t> members(count);
    {
        // A copy serves as the write positions, because starts is needed unchanged below as the
        // limits of each group.
        std::vector<size_t> at(starts.begin(), starts.end() - 1);
        for (size_t i = 0; i < count; ++i) members[at[roots[i]]++] = i;
    }
    // Names go through the dialect's node-name rule: a name can never end the statement or
    // open an expression.
    auto legal = [&](const AString& name) {
        // The flag is required by the call but its result is not used. Both statements go through
        // this one helper, so a name is spelled alike in each.
        bool unchanged = true;
        return netlist->MakeLegalNodeName(name, unchanged);
    };
    // The 8 is ".global" plus the line end, and each global adds a space: "VDD" alone makes 12. An
    // alias stands in at most two lines, and 11 covers ".connect ", one space and the line end.
    // Legalised names may differ in length, so this is a reservation and not a limit.
    size_t length = 8;
    for (const AString& g : globals) length += g.size() + 1;
    for (size_t i = 0; i < count; ++i) length += 2 * aliases.Name(i).size() + 11;
    AString text;
    text.reserve(length);
    text += L".global";
    for (const AString& g : globals) {
        text += L' ';
        text += legal(g);
    }
    text += L'\n';
    AString previous;
    for (size_t r = 0; r < count; ++r) {
        if (starts[r + 1] - starts[r] < 2) continue;  // not a root, or a name alone
        const auto begin = members.begin() + static_cast<std::ptrdiff_t>(starts[r]);
        const auto end = members.begin() + static_cast<std::ptrdiff_t>(starts[r + 1]);
        // Sorts only this group's slice, by name, so the order of its lines does not depend on the
        // order in which the names were found.
        std::sort(begin, end, [&](size_t a, size_t b) { return aliases.Name(a) < aliases.Name(b); });
        previous = legal(aliases.Name(*begin));
        // Neighbours are chained, so n names take n - 1 lines: VCC, VDD and VPP give ".connect VCC
        // VDD" and ".connect VDD VPP".
        for (auto m = begin + 1; m != end; ++m) {
            AString name = legal(aliases.Name(*m));
            text += L".connect ";
            text += previous;
            text += L' ';
            text += name;
            text += L'\n';
            previous = std::move(name);
        }
    }
    return text;
}

// "Analysis" folder ------------------------------------------------------------------------

namespace {

// Whether a row still shows the block of the list it points at (a block destroyed with
// its command may leave its address to a new block of another kind).
bool RowFitsBlock(IItem* item, CDataBlock* block)
{
    if (dynamic_cast<CAlterDataBlockItem*>(item)) return dynamic_cast<CAlterDataBlock*>(block) != nullptr;
    // Options blocks are tested apart from setups, so a plain setup row never accepts one, even if
    // the block also passes as a COrvelSimSetup.
    const bool options = dynamic_cast<COrvelSimAnalysisOptions*>(block) != nullptr;
    if (dynamic_cast<COrvelSimAnalysisOptionsItem*>(item)) return options;
    return !options && dynamic_cast<COrvelSimSetup*>(block) != nullptr;
}

}  // namespace

void COrvelSimDesignInstance::RebuildAnalysisFolder()
{
    AFolder* folder = GetAnalysisFolder();
    if (!folder) return;
    CProjectTree* tree = folder->GetTree();
    COrvelSimDesign* design = GetOrvelSimDesign();
    COrvelSimSetupMgr* setups = design ? design->GetSetupMgr() : nullptr;
    std::vector<CDataBlock*> blocks;
    if (setups) blocks = setups->GetDataBlocks();
    // Holds the listed blocks that have no row yet. The first loop strikes out each block whose
    // row stays; what is left gets new rows in the second. Without a design the list is empty and
    // every row goes.
    std::unordered_set<CDataBlock*> pending(blocks.begin(), blocks.end());

    // Rows of blocks still listed stay (back in the tree when it lost them); the others go.
    for (auto it = m_setupItems.begin(); it != m_setupItems.end();) {
        IItem* item = it->get();
        auto* row = dynamic_cast<CDataBlockItem*>(item);
        CDataBlock* block = row ? row->GetBlock() : nullptr;
        // The row's block may already be destroyed, so its address is only compared here;
        // RowFitsBlock looks into it once it is known to be listed. A second row for the same
        // block finds nothing and is removed.
        auto listed = block ? pending.find(block) : pending.end();
        if (listed != pending.end() && RowFitsBlock(item, block)) {
            pending.erase(listed);
            if (tree && !tree->Contains(item))
                folder->InsertItem(item);
            else if (tree)
                tree->UpdateItem(item);
            ++it;
            continue;
        }
        // Out of the tree first, as erase destroys the row. Erase also returns the next position,
        // which is why the loop header has no increment.
        if (tree) tree->RemoveItem(item);
        it = m_setupItems.erase(it);
    }

    // Blocks without a row get one, in list order.
    for (CDataBlock* block : blocks) {
        if (!pending.count(block)) continue;
        // The owner is set before the row is created from the block.
        block->SetOwnerDesign(design);
        IItem* item = nullptr;
        if (auto* setup = dynamic_cast<COrvelSimSetup*>(block))
            item = setup->CreateTreeItem(this);
        else if (auto* alter = dynamic_cast<CAlterDataBlock*>(block))
            item = alter->CreateTreeItem(this);
        // A block that is neither a setup nor an alter block, or that makes no item, stays without
        // a row.
        if (!item) continue;
        // The instance takes ownership before the folder shows the item.
        m_setupItems.emplace_back(item);
        folder->InsertItem(item);
    }

    // Both refreshes come after the rows are settled, as the dialogs are reached through
    // m_setupItems.
    RefreshResultsFolder();
    RefreshNoiseContributorDlgs();
}

void COrvelSimDesignInstance::RefreshNoiseContributorDlgs()
{
    // Rows of other kinds, such as those of alter blocks, fail the cast and are passed over.
    for (const auto& item : m_setupItems)
        if (auto* row = dynamic_cast<COrvelSimSetupItem*>(item.get())) row->RefreshDlg();
}
