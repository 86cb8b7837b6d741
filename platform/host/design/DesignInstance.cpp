/*
 * Implements the design instances of a project: one placement of a design, with its layout,
 * circuit instance, reports and menus, and the hierarchy layer that nests instances inside one
 * another. Nested instances refer to each other by plain pointers, a list of subs in the parent
 * and a parent pointer in the sub, and inserting, removing and destroying keep the two sides in
 * step. The desktop's project tree mirrors that nesting, so the same calls insert or remove tree
 * items. The desktop is found through the design and then cached. Reading a block stores a
 * parent's id without linking the parent.
 */
#include "platform/host/design/DesignInstance.h"

#include "platform/host/design/DesignBase.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Layout.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/schematic/Schematic.h"

#include <algorithm>

namespace {

// Null stands for both "no desktop" and "desktop without a tree", so callers need one test before
// they touch the tree.
CProjectTree* TreeOf(IDesktop* desktop)
{
    return desktop ? desktop->GetProjectTree() : nullptr;
}

// The instances of the design of `instance` (the instance alone when its design keeps none).
std::vector<IDesignInstance*> InstancesOfDesign(IDesignInstance* instance)
{
    std::vector<IDesignInstance*> all;
    if (auto* design = dynamic_cast<DesignBase*>(instance->GetIDesign()))
        for (const auto& each : design->GetDesignInstances()) all.push_back(each.get());
    // An instance that its design does not list is added here, so the result holds at least the
    // instance itself, also when it has no design.
    if (std::find(all.begin(), all.end(), instance) == all.end()) all.push_back(instance);
    return all;
}

}  // namespace

// GetInterface hands back an untyped pointer, so this cast is right only while the class answering
// the id returns exactly an IHierarchyDesignInstance*. An instance that does not answer the id
// gives null.
IHierarchyDesignInstance* AsHierarchyInstance(IDesignInstance* instance)
{
    return instance ? static_cast<IHierarchyDesignInstance*>(instance->GetInterface(kIHierarchyDesignInstanceId))
                    : nullptr;
}

// Tells whether placing `instance` under `parent` would make a design contain itself. It first
// gathers the designs at or above the parent, then walks down from the placed instance looking for
// one of them. Example: design A holds an instance of B, and another instance of A is to go under
// that B. The upward walk gathers B and A, the downward walk starts at A, and the answer is true.
bool WouldEncloseItself(IDesignInstance* parent, IDesignInstance* instance)
{
    if (!parent || !instance) return false;
    if (parent == instance) return true;
    // The designs at or above the parent, through every instance of each.
    std::vector<IDesign*> above;
    // Instances already handled are skipped, so both walks end even when one instance is reached
    // along several paths or the links already form a loop.
    std::vector<IDesignInstance*> visited;
    std::vector<IDesignInstance*> pending{parent};
    while (!pending.empty()) {
        IDesignInstance* at = pending.back();
        pending.pop_back();
        if (std::find(visited.begin(), visited.end(), at) != visited.end()) continue;
        visited.push_back(at);
        if (at->GetIDesign() && std::find(above.begin(), above.end(), at->GetIDesign()) == above.end())
            above.push_back(at->GetIDesign());
        // The check is about designs, not single placements: a parent found through a sibling
        // instance of the same design counts as much as the one above `at`.
        for (IDesignInstance* same : InstancesOfDesign(at))
            if (IHierarchyDesignInstance* h = AsHierarchyInstance(same); h && h->GetParentDesignInstance())
                pending.push_back(h->GetParentDesignInstance());
        if (IHierarchyDesignInstance* h = AsHierarchyInstance(at); h && h->GetParentDesignInstance())
            pending.push_back(h->GetParentDesignInstance());
    }
    // The designs at or below the placed instance, through every instance of each.
    visited.clear();
    pending.assign(1, instance);
    while (!pending.empty()) {
        IDesignInstance* at = pending.back();
        pending.pop_back();
        if (std::find(visited.begin(), visited.end(), at) != visited.end()) continue;
        visited.push_back(at);
        // The pointer comparison catches the parent itself when it has no design and so added
        // nothing to `above`.
        if (at == parent || (at->GetIDesign() && std::find(above.begin(), above.end(), at->GetIDesign()) != above.end()))
            return true;
        // GetSubDesignInstances appends to the list it is given, so it can feed the pending work
        // directly.
        for (IDesignInstance* same : InstancesOfDesign(at))
            if (IHierarchyDesignInstance* h = AsHierarchyInstance(same)) h->GetSubDesignInstances(pending);
    }
    return false;
}

DesignInstanceBase::DesignInstanceBase(IDesign* design, const AString& name, const AString& text, IItem* parent,
                                       int id)
    : m_design(design),
      m_name(name.IsEmpty() && design ? design->GetName() : name),
      m_text(text),
      m_parentItem(parent),
      m_id(id)
{
    // Looks the desktop up early so that the destructor finds it cached and need not ask the
    // design, which may be going itself.
    GetInstanceDesktop();
}

DesignInstanceBase::~DesignInstanceBase()
{
    // Uses the cached pointer rather than GetInstanceDesktop, which could call into the design
    // during teardown.
    if (CProjectTree* tree = TreeOf(m_desktop)) tree->RemoveItem(this);
}

DesignBase* DesignInstanceBase::GetDesignBase() const
{
    // DesignBase inherits IDesign virtually, so a static_cast down from IDesign would not compile.
    // The result is null for no design or one of another kind.
    return dynamic_cast<DesignBase*>(m_design);
}

IProject* DesignInstanceBase::GetIProject() const
{
    DesignBase* design = GetDesignBase();
    return design ? design->GetIProject() : nullptr;
}

// Retries on each call while no desktop is known; once one is found it stays, even if the design
// is given another desktop later.
IDesktop* DesignInstanceBase::GetInstanceDesktop()
{
    if (!m_desktop)
        if (DesignBase* design = GetDesignBase()) m_desktop = design->GetDesktop();
    return m_desktop;
}

// Each answer is cast to its interface before it becomes void*, because the bases of one object
// can lie at different addresses and the caller casts back to that same interface. Asking for the
// layout creates it when there is none.
void* DesignInstanceBase::GetInterface(int kind)
{
    if (kind == kICircuitInstanceId) return static_cast<ICircuitInstance*>(GetCircuitInstance());
    if (kind == kIDesignInstanceItemId) return static_cast<IItem*>(this);
    if (kind == kILayoutInterfaceId) return static_cast<ILayout*>(&GetLayout());
    return nullptr;
}

CLayout& DesignInstanceBase::GetLayout()
{
    if (!m_layout) m_layout = std::make_unique<CLayout>();
    return *m_layout;
}

CCircuitInstance* DesignInstanceBase::GetCircuitInstance()
{
    if (!m_circuitInstance) {
        DesignBase* design = GetDesignBase();
        ICircuit* circuit = design ? design->GetICircuit() : nullptr;
        // Nothing is cached without a circuit, so a later call succeeds once the design has one.
        if (!circuit) return nullptr;
        m_circuitInstance = std::make_unique<CCircuitInstance>(circuit, nullptr);
    }
    return m_circuitInstance.get();
}

void DesignInstanceBase::OnDeleteInstance()
{
    if (CProjectTree* tree = TreeOf(GetInstanceDesktop())) tree->RemoveItem(this);
}

void DesignInstanceBase::PropertiesHaveChanged(BrevixCommand*)
{
    ++m_propertyChanges;
}

void DesignInstanceBase::Initialize(BrevixCommand*, bool)
{
    m_initialized = true;
}

// Each report leaves the tree before the list destroys it; the other order would hand the tree
// pointers to destroyed items.
void DesignInstanceBase::DoCleanUp()
{
    CProjectTree* tree = TreeOf(m_desktop);
    for (auto& report : m_reports)
        if (tree) tree->RemoveItem(report.get());
    m_reports.clear();
}

// The instance owns the report. The returned pointer survives further additions, since the list
// holds pointers, and ends with DoCleanUp. Names are not checked for duplicates.
CReportItem* DesignInstanceBase::AddReport(const AString& name, int displayType)
{
    m_reports.push_back(std::make_unique<CReportItem>(name, displayType));
    return m_reports.back().get();
}

// Adds the stored reports to those already present. A block without "Reports" is fine, as the
// writer leaves it out when there are none. Example: the items Report="Gain" and Report="" give
// one new report and the result 1.
io::ReadError DesignInstanceBase::ReadBaseInstanceData(const io::CBlock& block, const std::vector<AString>&)
{
    io::CBlockPtr reports = block.FindBlock(AString(L"Reports"));
    if (!reports) return io::kReadOK;
    io::ReadError result = io::kReadOK;
    for (auto it = reports->begin(); it != reports->end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        AString name;
        // The kind test has to come first: the cast to a named value further along is valid only
        // for items of that kind.
        const bool ok = item->ItemKind() == io::CBlock_item::kNamedValue &&
                        item->Name().EqualsNoCase(AString(L"Report")) &&
                        static_cast<const io::CBlock_named_value*>(item)->Value().Query(name) && !name.IsEmpty();
        if (ok)
            AddReport(name);
        else
            result = 1;  // read with changes: the item is dropped
    }
    return result;
}

bool DesignInstanceBase::WriteBaseInstanceData(io::CBlock& block, int)
{
    if (m_reports.empty()) return true;
    io::CBlock reports(AString(L"Reports"));
    for (const auto& r : m_reports) reports << io::CBlock_named_value(AString(L"Report"), io::CBlock_value(r->GetName()));
    block << reports;
    return true;
}

// Hierarchy -----------------------------------------------------------------------------

HierarchyDesignInstanceBase::~HierarchyDesignInstanceBase()
{
    // Subs are not destroyed here, only unlinked, so that their own destructors do not call back
    // into this instance.
    for (IDesignInstance* sub : m_subInstances)
        if (auto* h = dynamic_cast<HierarchyDesignInstanceBase*>(sub)) h->m_parentInstance = nullptr;
    m_subInstances.clear();
    if (IHierarchyDesignInstance* parent = AsHierarchyInstance(m_parentInstance)) {
        // Cleared before the parent is called. The call must happen in this destructor, while the
        // object still answers GetInterface for its tree item.
        m_parentInstance = nullptr;
        parent->RemoveSubDesignInstance(this);
    }
}

void* HierarchyDesignInstanceBase::GetInterface(int kind)
{
    if (kind == kIHierarchyDesignInstanceId) return static_cast<IHierarchyDesignInstance*>(this);
    return DesignInstanceBase::GetInterface(kind);
}

void HierarchyDesignInstanceBase::LinkParent(IDesignInstance* child, IDesignInstance* parent)
{
    if (auto* h = dynamic_cast<HierarchyDesignInstanceBase*>(child)) h->m_parentInstance = parent;
}

// Links both sides, gives the placing component its symbol, then updates the tree. Null, the
// instance itself and an instance already listed are ignored; longer loops are the concern of
// WouldEncloseItself, which is not called here.
void HierarchyDesignInstanceBase::InsertSubDesignInstance(IDesignInstance* instance)
{
    if (!instance || instance == this) return;
    if (std::find(m_subInstances.begin(), m_subInstances.end(), instance) != m_subInstances.end()) return;
    m_subInstances.push_back(instance);
    LinkParent(instance, this);
    // The component of the instance's name in this design's schematic places the
    // sub-design: it takes the sub-design's symbol (a component of a library definition
    // keeps its own).
    auto* design = dynamic_cast<HierarchyDesignBase*>(GetIDesign());
    auto* placed = dynamic_cast<HierarchyDesignBase*>(instance->GetIDesign());
    auto* component = design && placed ? dynamic_cast<CComponent*>(design->GetSchematic().FindComponent(instance->GetInstanceName()))
                                       : nullptr;
    if (component && (!component->GetDefinition() || component->GetDefinition()->GetDefinitionDesign()))
        component->BindDesignSymbol(placed->GetPlacementSymbol());
    CProjectTree* tree = TreeOf(GetInstanceDesktop());
    auto* item = static_cast<IItem*>(instance->GetInterface(kIDesignInstanceItemId));
    // If this instance is not in the tree yet, the sub waits: OnInsertItem adds it once this one
    // enters. Calling OnInsertItem on the inserted item brings in its own subs in turn.
    if (tree && item && tree->Contains(this) && tree->InsertItem(item, this)) item->OnInsertItem();
}

void HierarchyDesignInstanceBase::GetSubDesignInstances(std::vector<IDesignInstance*>& list)
{
    list.insert(list.end(), m_subInstances.begin(), m_subInstances.end());
}

void HierarchyDesignInstanceBase::RemoveSubDesignInstance(IDesignInstance* instance)
{
    auto it = std::find(m_subInstances.begin(), m_subInstances.end(), instance);
    if (it == m_subInstances.end()) return;
    m_subInstances.erase(it);
    // A child linked to another parent in the meantime keeps that newer link.
    if (auto* h = dynamic_cast<HierarchyDesignInstanceBase*>(instance); h && h->m_parentInstance == this)
        h->m_parentInstance = nullptr;
    auto* item = instance ? static_cast<IItem*>(instance->GetInterface(kIDesignInstanceItemId)) : nullptr;
    if (CProjectTree* tree = TreeOf(GetInstanceDesktop()); tree && item) tree->RemoveItem(item);
}

// Fills the tree from the top down, one level per call. Subs already in the tree are skipped, so a
// repeated call does not insert them twice.
void HierarchyDesignInstanceBase::OnInsertItem()
{
    CProjectTree* tree = TreeOf(GetInstanceDesktop());
    if (!tree) return;
    for (IDesignInstance* sub : m_subInstances) {
        auto* item = static_cast<IItem*>(sub->GetInterface(kIDesignInstanceItemId));
        if (item && !tree->Contains(item) && tree->InsertItem(item, this)) item->OnInsertItem();
    }
}

// Items that are missing leave the present values as they are, and an id of zero or less is
// ignored. The result 1 means the instance was read with something dropped; reading goes on after
// it.
io::ReadError HierarchyDesignInstanceBase::Read(const io::CBlock& block)
{
    io::ReadError result = io::kReadOK;
    AString name;
    if (const io::CBlock_named_value* v = block.FindValue(AString(L"InstanceName")); v && v->Value().Query(name))
        SetInstanceName(name);
    int id = 0;
    if (const io::CBlock_named_value* v = block.FindValue(AString(L"ID")); v && v->Value().Query(id) && id > 0)
        SetInstanceId(id);
    int parentId = 0;
    // Kept as a number only, since the parent may not have been read yet. A negative value becomes
    // 0, meaning no parent.
    if (const io::CBlock_named_value* v = block.FindValue(AString(L"ParentID")); v && v->Value().Query(parentId))
        m_storedParentId = parentId > 0 ? parentId : 0;
    if (io::CBlockPtr layout = block.FindBlock(AString(CLayout::kBlockName)))
        if (!GetLayout().ReadFromBlock(*layout)) result = 1;  // what reads is kept
    if (io::CBlockPtr props = block.FindBlock(AString(L"Properties"))) {
        // Read into a separate list first, so a failure halfway does not leave the instance with
        // part of the stored properties.
        PropList list;
        AString error;
        if (list.ReadFromBlock(*props, error))
            GetProps() = std::move(list);
        else
            result = 1;  // the properties are dropped; the rest of the instance reads
    }
    return result;
}

bool HierarchyDesignInstanceBase::Write(io::CBlock& block, int)
{
    block << io::CBlock_named_value(AString(L"InstanceName"), io::CBlock_value(GetInstanceName()));
    block << io::CBlock_named_value(AString(L"ID"), io::CBlock_value(GetInstanceId()));
    // A parent id read but not linked (its parent is missing) goes back as it was read.
    auto* parent = dynamic_cast<DesignInstanceBase*>(m_parentInstance);
    // With a linked parent of id 7 this writes 7; with no link but a stored id of 12 it writes 12;
    // with neither it is 0 and the item is left out.
    const int parentId = parent ? parent->GetInstanceId() : m_storedParentId;
    if (parentId > 0) block << io::CBlock_named_value(AString(L"ParentID"), io::CBlock_value(parentId));
    if (!GetProps().Empty()) {
        io::CBlock props(AString(L"Properties"));
        GetProps().WriteToBlock(props);
        block << props;
    }
    // FindLayout is used because GetLayout would create a layout just to find it empty.
    if (const CLayout* layout = FindLayout(); layout && !layout->Empty()) layout->WriteToBlock(block);
    return true;
}

// Searches the direct subs only, ignoring case; of several with the same name the one inserted
// first wins.
IDesignInstance* HierarchyDesignInstanceBase::FindSubDesignInstance(const AString& name)
{
    std::vector<IDesignInstance*> list;
    GetSubDesignInstances(list);
    for (IDesignInstance* sub : list)
        if (sub && sub->GetInstanceName().EqualsNoCase(name)) return sub;
    return nullptr;
}

// Follows a dotted path down from this instance, which an empty path names. For "A.B" the first
// round takes "A" and moves start to 2; the second finds no further dot, takes the rest, "B", and
// ends. A part that matches nothing gives null. Since dots separate the parts, a sub with a dot in
// its name cannot be reached.
IDesignInstance* HierarchyDesignInstanceBase::ResolveInstancePath(const AString& path)
{
    IDesignInstance* at = this;
    if (path.IsEmpty()) return at;
    int start = 0;
    while (at) {
        const int dot = path.Find(L'.', start);
        const AString part = path.Mid(start, dot < 0 ? -1 : dot - start);
        auto* h = dynamic_cast<HierarchyDesignInstanceBase*>(at);
        at = h ? h->FindSubDesignInstance(part) : nullptr;
        if (dot < 0) break;
        start = dot + 1;
    }
    return at;
}

// The items come from the desktop, so without one the answer is false and the menu stays
// untouched.
bool DesignInstanceBase::GetMenu(int kind, CMenu& menu, std::vector<CCmdTarget*>&)
{
    IDesktop* desktop = GetInstanceDesktop();
    return desktop && desktop->GetHostMenuItems(kind, menu);
}

bool DesignInstanceBase::GetTuningMenu(CMenu& menu)
{
    IDesktop* desktop = GetInstanceDesktop();
    return desktop && desktop->GetHostMenuItems(kHostTuningMenu, menu);
}

bool DesignInstanceBase::GetOptiResultsMenu(CMenu& menu)
{
    IDesktop* desktop = GetInstanceDesktop();
    return desktop && desktop->GetHostMenuItems(kHostOptiResultsMenu, menu);
}

// A view is listed once however often it is enabled, so a single DisableUI undoes repeated calls.
// Null is ignored.
void DesignInstanceBase::EnableUI(IViewDoc* view)
{
    if (view && std::find(m_enabledViews.begin(), m_enabledViews.end(), view) == m_enabledViews.end())
        m_enabledViews.push_back(view);
}

void DesignInstanceBase::DisableUI(IViewDoc* view)
{
    m_enabledViews.erase(std::remove(m_enabledViews.begin(), m_enabledViews.end(), view), m_enabledViews.end());
}
