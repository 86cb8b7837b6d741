/*
 * Builds the check-box tree of a design's output quantities and keeps the selection apart from the
 * tree items. Fill walks the design level by level, FillLevel runs the sections a class names in
 * GetSections, and each quantity ends in AddLeaf, which stores a node under its key and, if the
 * filters allow, gives it a leaf. Nodes outlive the leaves, so Rebuild can delete all items, fill
 * again under other filters and still find what was ticked. The derived trees change the sections,
 * labels and node type through virtual methods. SetMode and SetFilter have to come before the fill
 * that should obey them.
 */
#include "ui/tools/OutputTreeCtrl.h"

#include "module/IOrvelDesign.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Factory.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "setups/AnalysisKind.h"
#include "setups/OrvelSimSetup.h"
#include "soldata/OrvelMixingProducts.h"
#include "ui/setup/OrvelSimSetupPP.h"
#include "ui/tools/InstanceHierarchy.h"
#include "ui/tools/OrvelNode.h"

#include <unordered_map>

namespace {

// The width of the check area in front of a label: the column images and the check image,
// 16 and 12 pixels wide, with a small gap; a blank of the tree's font is 4 pixels wide.
constexpr int kColumnImageWidth = 16;
constexpr int kCheckImageWidth = 12;
constexpr int kBlankWidth = 4;

constexpr int kStringNets = 60661;
constexpr int kStringVariables = 60660;
constexpr int kStringProjectVariables = 60662;
constexpr int kStringHarmonics = 55536;

// Loads a label from the string table; the fallback keeps a folder from having an empty label when
// the string is absent.
AString TableString(unsigned id, const wchar_t* fallback)
{
    const AString text = LoadStringById(id);
    return text.IsEmpty() ? AString(fallback) : text;
}

DesignBase* DesignOf(IDesignInstance* instance)
{
    return instance ? dynamic_cast<DesignBase*>(instance->GetIDesign()) : nullptr;
}

// The factory's product name wins, with the design type name as the substitute. CircuitOfLevel
// compares these names to decide whether a level belongs to the same product as its parent.
AString ProductNameOf(DesignBase* design)
{
    if (!design) return AString();
    if (FactoryBase* factory = design->GetFactory()) return factory->GetProductName();
    return design->GetDesignTypeName();
}

// The library kind of a component ("IPROBE", "RES"); its netlist name is the kind, "_"
// and its identifier.
AString KindOf(const IComponent& component)
{
    const IComponentDef* def = component.GetDefinition();
    return def ? def->GetTypeText() : AString();
}

// For kind "RES" and identifier "1" this gives "RES_1". A component without a definition has an
// empty kind, so its name starts with the underscore.
AString NetlistName(const IComponent& component) { return KindOf(component) + L"_" + component.GetInstanceName(); }

bool IsProbe(const IComponent& component)
{
    const AString kind = KindOf(component);
    return kind.EqualsNoCase(L"IPROBE") || kind.EqualsNoCase(L"VPROBE");
}

// The components on each net of a circuit, in placing order (each once per net).
using NetComponents = std::unordered_map<AString, std::vector<IComponent*>>;

// Maps net names to components so that FillNets need not scan the whole circuit for each net.
// Excluded components are in the index too; FillNets skips them itself.
NetComponents IndexNets(const ICircuit& circuit)
{
    NetComponents nets;
    for (size_t i = 0; i < circuit.GetComponentCount(); ++i) {
        IComponent* component = circuit.GetComponent(i);
        if (!component) continue;
        for (int p = 0; p < component->GetPinCount(); ++p) {
            const AString& net = component->GetPinNet(p);
            if (net.IsEmpty()) continue;
            auto& on = nets[net];
            // The pins of one component are visited in a row, so comparing with the last entry is
            // enough to keep a component with two pins on the same net from being listed twice.
            if (on.empty() || on.back() != component) on.push_back(component);
        }
    }
    return nets;
}

// The sub-design instance a component of the level places, or null.
IDesignInstance* PlacedInstance(IDesignInstance* level, const IComponent& component)
{
    return node_hierarchy::FindPlacedInstance(nullptr, level, component.GetInstanceName());
}

// Either sign is enough. A component with a definition design but no placed instance still counts
// as a sub-circuit: it is not listed as a device, and FillSubcircuit gets null and adds nothing.
bool IsSubcircuit(IDesignInstance* level, const IComponent& component)
{
    return component.GetDefinitionDesign() || PlacedInstance(level, component);
}

// Below the top level: whether a net that reaches a pin of the component placing the level
// leads somewhere in the parent. It does not when the parent-side connection is ground or
// joins no component but the placing one; a net that reaches no pin is not tested.
bool LeadsOutward(IDesignInstance* instance, const AString& net, const AString& merged)
{
    // Any link that cannot be followed (no parent circuit, no placing component, no matching pin,
    // an unnamed outer net) answers true, so a net is dropped only on positive evidence that it
    // ends at the boundary.
    IDesignInstance* parent = node_hierarchy::GetParent(instance);
    DesignBase* parentDesign = DesignOf(parent);
    ICircuit* outer = parentDesign ? parentDesign->GetICircuit() : nullptr;
    IComponent* placing = outer ? outer->FindComponent(instance->GetInstanceName()) : nullptr;
    if (!placing) return true;
    int pin = placing->FindPinByName(net);
    // The pin may carry the name of the net this one is shorted to, so the merged name gets a
    // second try.
    if (pin < 0 && merged != net) pin = placing->FindPinByName(merged);
    if (pin < 0) return true;
    const AString& outerNet = placing->GetPinNet(pin);
    if (outerNet.IsEmpty()) return true;
    if (outerNet == L"0") return false;
    for (size_t i = 0; i < outer->GetComponentCount(); ++i) {
        IComponent* other = outer->GetComponent(i);
        if (!other || other == placing || outer->IsComponentExcluded(other)) continue;
        for (int p = 0; p < other->GetPinCount(); ++p)
            if (other->GetPinNet(p) == outerNet) return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// COutputTreeCtrl

COutputTreeCtrl::COutputTreeCtrl()
{
    // With one column the check area is 16 + 12 + 4 = 32 pixels, which (32 + 3) / 4 = 8 blanks
    // cover; with the five extra the filler is 13 blanks long. The division rounds up, so a partly
    // covered blank counts as a whole one.
    m_checkWidth = m_columnCount * kColumnImageWidth + kCheckImageWidth + kBlankWidth;
    // Blanks until they cover the check area, then five more.
    const int blanks = (m_checkWidth + kBlankWidth - 1) / kBlankWidth + 5;
    m_filler = AString(static_cast<size_t>(blanks), L' ');
}

COutputTreeCtrl::~COutputTreeCtrl() = default;

void COutputTreeCtrl::SetFilter(bool showInputs, bool showOutputs, bool showInOuts, bool showSubCircuits)
{
    m_showInputs = showInputs;
    m_showOutputs = showOutputs;
    m_showInOuts = showInOuts;
    m_showSubCircuits = showSubCircuits;
}

void COutputTreeCtrl::SetMode(bool bitmapMode, bool singleSelection)
{
    m_bitmapMode = bitmapMode;
    m_singleSelection = singleSelection;
}

// Appends to the node list without clearing it, so the caller passes an empty one if it wants just
// the nodes of this fill. The custom nodes come last because AddCustom needs the folder that
// filling the top level may set; in a tree without such a folder they are ignored.
void COutputTreeCtrl::Fill(NodeList& nodes, const std::vector<CNode*>& custom)
{
    // Items of an earlier fill are gone: no node keeps one.
    for (auto& [key, node] : m_nodes) node->SetTreeItem(nullptr);
    m_shown.clear();
    m_customParent = nullptr;
    m_current = nullptr;
    FillLevel(0, TVI_ROOT, m_instance, nodes);
    for (CNode* node : custom)
        if (node->GetNodeType() == kNodeCustom) AddCustom(node->GetQuantityName(), nodes);
}

// Fills the tree and carries the selection flags of the given nodes over to the tree's own nodes,
// matched by key. Once Rebuild has set m_reuse, a further call does not fill again but just
// applies the flags. Given nodes without a match are skipped.
void COutputTreeCtrl::Initialize(IDesignInstance* instance, NodeList& nodes, const std::vector<CNode*>& preselected)
{
    // Has to be set before Fill, which starts from this instance.
    m_instance = instance;
    SetRedraw(FALSE);
    if (!m_reuse) Fill(nodes, preselected);
    for (CNode* wanted : preselected) {
        if (!wanted) continue;
        AString key = wanted->GetKey();
        // A node read from the project knows its instance only by its path.
        if (key.IsEmpty()) {
            if (const auto* product = dynamic_cast<const COrvelNode*>(wanted)) {
                // The path is resolved on a copy, so the caller's node stays as it was.
                COrvelNode resolved(*product);
                if (resolved.ResolveDesign(m_instance)) key = resolved.GetKey();
            }
        }
        CNode* node = FindNodeByKey(key);
        if (!node) continue;
        node->SetSelected(wanted->IsSelected());
        if (auto* item = static_cast<HTREEITEM>(node->GetTreeItem())) {
            // In single selection the last given node that has a leaf becomes the current one.
            if (m_singleSelection) m_current = item;
            EnsureVisible(item);
        }
    }
    SetRedraw(TRUE);
    Repaint();
}

// Fills the tree again, for example after SetFilter. Expansion is stored while the old items exist
// and restored once the new ones do. The selection lives in the nodes, so one whose leaf is now
// filtered out stays selected. Typed-in outputs are added again from the selected nodes, so an
// unticked one gets no new leaf.
void COutputTreeCtrl::Rebuild(NodeList& nodes)
{
    SetRedraw(FALSE);
    StoreExpansion(GetRootItem());
    // DeleteAllItems makes all item handles invalid, so the current one is dropped before the fill
    // can use it.
    m_current = nullptr;
    std::vector<CNode*> selected;
    CollectSelected(selected);
    DeleteAllItems();
    m_reuse = true;
    Fill(nodes, selected);
    // The current leaf of single selection is the selected one still shown.
    if (m_singleSelection)
        for (CNode* node : selected)
            if (node->GetTreeItem()) m_current = static_cast<HTREEITEM>(node->GetTreeItem());
    RestoreExpansion(GetRootItem());
    SetRedraw(TRUE);
    Repaint();
}

// Goes through all nodes, including those that have no leaf under the present filters.
void COutputTreeCtrl::CollectSelected(std::vector<CNode*>& selected) const
{
    for (const auto& [key, node] : m_nodes)
        if (node->IsSelected()) selected.push_back(node.get());
}

CNode* COutputTreeCtrl::FindNodeByKey(const AString& key) const
{
    auto it = m_nodes.find(key);
    return it == m_nodes.end() ? nullptr : it->second.get();
}

// Leaves carry a pointer to their key in m_nodes and folders carry none, so a folder gives null.
// The comparison with the node's own item rejects an item the node no longer belongs to.
CNode* COutputTreeCtrl::FindNode(HTREEITEM item) const
{
    const auto* key = reinterpret_cast<const AString*>(GetItemData(item));
    if (!key) return nullptr;
    CNode* node = FindNodeByKey(*key);
    return node && node->GetTreeItem() == item ? node : nullptr;
}

// Brings the check marks into line with the nodes' flags. Code that changes a flag directly on a
// node needs this call before the tree shows it.
void COutputTreeCtrl::Repaint()
{
    for (const auto& [key, node] : m_nodes)
        if (auto* item = static_cast<HTREEITEM>(node->GetTreeItem())) SetCheck(item, node->IsSelected());
    Invalidate();
}

// Builds the path from the item up to its root, so a leaf "V" of net "out" gives "Nets.out.V.".
// Trimming removes the filler blanks of leaf labels. Item handles change with each fill, while
// this text stays the same.
AString COutputTreeCtrl::ItemPath(HTREEITEM item) const
{
    AString path;
    for (HTREEITEM up = item; up; up = GetParentItem(up)) path = GetItemText(up).Trimmed() + L"." + path;
    return path;
}

// Keeps a state for items with children, one per path; siblings with the same label share an entry
// and the later one wins. Entries are overwritten but not removed here, so a folder that is
// filtered out for a while can get its state back.
void COutputTreeCtrl::StoreExpansion(HTREEITEM first)
{
    for (HTREEITEM item = first; item; item = GetNextSiblingItem(item)) {
        if (!ItemHasChildren(item)) continue;
        m_expansion[ItemPath(item)] = GetItemState(item, TVIS_EXPANDED) ? 1 : 0;
        StoreExpansion(GetChildItem(item));
    }
}

// A folder without a stored state is collapsed. Parents are handled before their children, down
// the whole tree.
void COutputTreeCtrl::RestoreExpansion(HTREEITEM first)
{
    for (HTREEITEM item = first; item; item = GetNextSiblingItem(item)) {
        if (!ItemHasChildren(item)) continue;
        auto it = m_expansion.find(ItemPath(item));
        Expand(item, it != m_expansion.end() && it->second ? TVE_EXPAND : TVE_COLLAPSE);
        RestoreExpansion(GetChildItem(item));
    }
}

// Returns null on a hidden level or under a null parent. That null passes down as the parent of
// further folders and leaves, so a whole branch stays out of the tree without checks in the
// callers. Folders keep the order of insertion, unlike leaves, which are sorted.
HTREEITEM COutputTreeCtrl::InsertFolder(HTREEITEM parent, const AString& label, int image)
{
    if (m_hidden > 0 || !parent) return nullptr;
    return InsertItem(label, image, image, parent, TVI_LAST);
}

void COutputTreeCtrl::FillSubcircuit(int level, HTREEITEM parent, IDesignInstance* sub, NodeList& nodes)
{
    // A level met again below itself (a damaged hierarchy) is not filled twice.
    if (!sub || !m_filling.insert(sub).second) return;
    if (m_showSubCircuits) {
        FillLevel(level + 1, InsertFolder(parent, GetSubcircuitLabel(sub), kImageSubcircuit), sub, nodes);
    } else {
        // Hidden, the level still makes its nodes: what was chosen in it stays chosen.
        ++m_hidden;
        FillLevel(level + 1, nullptr, sub, nodes);
        --m_hidden;
    }
    // Taken out again afterwards: the set holds just the chain of levels being filled at the
    // moment, not all those already seen.
    m_filling.erase(sub);
}

// All quantities pass through here. The node is stored first and the filters are applied after
// that, so a null result means that no leaf was made, not that the node is missing. If the key is
// already known, the candidate is dropped and the stored node is used.
HTREEITEM COutputTreeCtrl::AddLeaf(int level, HTREEITEM parent, const AString& label, int image,
                                   std::unique_ptr<CNode> candidate, NodeList& nodes, bool show)
{
    // Copied before the candidate is moved into the map, because the key is needed again below.
    const AString key = candidate->GetKey();
    auto it = m_nodes.find(key);
    // A node of the key is kept (with its selection) while the tree is rebuilt; in the
    // first build one of the key is there only when the key came up before in this fill.
    if (it == m_nodes.end()) it = m_nodes.emplace(key, std::move(candidate)).first;
    // The insertion into m_shown stands last in the test on purpose. A leaf refused by a filter
    // does not use up its key, so the same quantity can still be shown when it comes up again in
    // this fill.
    CNode* node = it->second.get();
    // A key gets one leaf per fill.
    if (!show || !parent || m_hidden > 0 || (level != 0 && !m_showSubCircuits) || !m_shown.insert(key).second)
        return nullptr;
    // The blanks widen the label by the check area, and TVI_SORT puts the leaf in alphabetical
    // order among its siblings.
    HTREEITEM item = InsertItem(label + m_filler, image, image, parent, TVI_SORT);
    if (!item) return nullptr;
    // The item points at the key inside the map entry, so the entry must stay in m_nodes as long
    // as the item exists.
    SetItemData(item, reinterpret_cast<DWORD_PTR>(&it->first));
    SetCheck(item, node->IsSelected());
    node->SetTreeItem(item);
    nodes.push_back(node);
    return item;
}

// The circuit to list for a level, or null to leave the level out. The top level is accepted
// whatever its product; a level below must have its parent's product name, ignoring case, so
// designs of another product placed inside this one add no quantities.
ICircuit* COutputTreeCtrl::CircuitOfLevel(int level, IDesignInstance* instance) const
{
    DesignBase* design = DesignOf(instance);
    ICircuit* circuit = design ? design->GetICircuit() : nullptr;
    if (!circuit || level == 0) return circuit;
    DesignBase* parent = DesignOf(node_hierarchy::GetParent(instance));
    return parent && ProductNameOf(design).EqualsNoCase(ProductNameOf(parent)) ? circuit : nullptr;
}

std::vector<int> COutputTreeCtrl::GetSections() const
{
    return {kSectionVariables, kSectionNets, kSectionComponents};
}

// The order from GetSections is the order of the folders in the tree. Both calls in the loop are
// virtual, so a derived tree changes the contents without repeating the walk.
void COutputTreeCtrl::FillLevel(int level, HTREEITEM parent, IDesignInstance* instance, NodeList& nodes)
{
    if (!CircuitOfLevel(level, instance)) return;
    for (int section : GetSections()) FillSection(level, parent, instance, nodes, section);
}

// Adds one section of a level. Project variables are taken at the top level alone, since they
// belong to the whole design, while local variables are listed at each level. Empty lists get no
// folder.
void COutputTreeCtrl::FillSection(int level, HTREEITEM parent, IDesignInstance* instance, NodeList& nodes, int section)
{
    ICircuit* circuit = CircuitOfLevel(level, instance);
    if (!circuit) return;
    switch (section) {
    case kSectionVariables: {
        const struct {
            const PropList* list;
            unsigned label;
            const wchar_t* fallback;
        } lists[] = {{level == 0 ? circuit->GetDesignVariables() : nullptr, kStringProjectVariables, L"Project Variables"},
                     {circuit->GetLocalVariables(), kStringVariables, L"Variables"}};
        for (const auto& list : lists) {
            if (!list.list || list.list->Empty()) continue;
            HTREEITEM folder = InsertFolder(parent, TableString(list.label, list.fallback), kImageVariables);
            for (const auto& prop : *list.list) {
                const ValueBase* value = prop->GetValueObject();
                AddNode(level, folder, instance, prop->PropertyName(), nodes, kNodeVariable,
                        value ? value->GetUnitType() : Units::kUnitless);
            }
        }
        break;
    }
    case kSectionNets:
        // The host gives nets no quantity properties of their own: a net lists none.
        break;
    case kSectionComponents:
        for (size_t i = 0; i < circuit->GetComponentCount(); ++i) {
            IComponent* component = circuit->GetComponent(i);
            if (!component || circuit->IsComponentExcluded(component) || component->GetComponentKind() != 0) continue;
            if (IsSubcircuit(instance, *component)) {
                // The sub-circuit's folder goes directly under this level's parent, beside the
                // component folders.
                FillSubcircuit(level, parent, PlacedInstance(instance, *component), nodes);
                continue;
            }
            const PropList* quantities = component->GetDevicePropList();
            if (!quantities || quantities->Empty()) continue;
            HTREEITEM folder = InsertFolder(parent, GetComponentLabel(*component), kImageComponent);
            for (const auto& prop : *quantities) AddComponentQuantity(level, folder, instance, *component, *prop, nodes);
        }
        break;
    default: break;
    }
}

void COutputTreeCtrl::AddNetQuantity(int level, HTREEITEM parent, IDesignInstance* instance, const AString& net,
                                     const Property& quantity, NodeList& nodes)
{
    const ValueBase* value = quantity.GetValueObject();
    // The outputs filter is passed as the show flag and not tested here: with outputs hidden the
    // node is still made, so its selection survives.
    AddLeaf(level, parent, quantity.PropertyName(), kImageQuantity,
            std::make_unique<CNode>(instance, net, quantity.PropertyName(), value ? value->GetUnitType() : Units::kUnitless),
            nodes, m_showOutputs);
}

// Variables, harmonics and typed-in outputs come this way. They follow none of the input and
// output filters; the level and sub-circuit rules of AddLeaf still hold.
void COutputTreeCtrl::AddNode(int level, HTREEITEM parent, IDesignInstance* instance, const AString& quantityName,
                              NodeList& nodes, int nodeType, int unitType)
{
    const int image = nodeType == kNodeVariable ? kImageVariables : nodeType == kNodeHarmonics ? kImageHarmonic
                      : nodeType == kNodeCustom                   ? kImageCustom
                                                                  : kImageQuantity;
    AddLeaf(level, parent, quantityName, image, std::make_unique<CNode>(instance, quantityName, nodeType, unitType), nodes,
            true);
}

void COutputTreeCtrl::AddComponentQuantity(int level, HTREEITEM parent, IDesignInstance* instance,
                                           IComponent& component, const Property& quantity, NodeList& nodes)
{
    // The host reports every quantity a component gives as one of its outputs.
    const ValueBase* value = quantity.GetValueObject();
    AddLeaf(level, parent, quantity.PropertyName(), kImageQuantity,
            std::make_unique<CNode>(instance, component.GetInstanceName(), component.GetInstanceName(),
                                    quantity.PropertyName(), value ? value->GetUnitType() : Units::kUnitless),
            nodes, m_showOutputs);
}

AString COutputTreeCtrl::GetComponentLabel(const IComponent& component) { return component.GetInstanceName(); }

// An instance "X1" placed in "Top" is labelled "Top:X1"; without a parent the label starts with
// the colon.
AString COutputTreeCtrl::GetSubcircuitLabel(IDesignInstance* instance)
{
    IDesignInstance* parent = node_hierarchy::GetParent(instance);
    const AString parentName = parent ? parent->GetInstanceName() : AString();
    return parentName + L":" + node_hierarchy::GetInstanceName(instance);
}

// Unticks the current leaf and forgets it. A handle that no longer leads to a node is just
// forgotten.
void COutputTreeCtrl::ClearCurrent()
{
    if (CNode* node = FindNode(m_current)) {
        node->SetSelected(false);
        SetCheck(m_current, FALSE);
    }
    m_current = nullptr;
}

// Moves the current position but does not tick the new leaf: the caller sets the node's flag and
// the check mark, as AddCustom does.
void COutputTreeCtrl::MakeCurrent(CNode* node)
{
    ClearCurrent();
    m_current = node ? static_cast<HTREEITEM>(node->GetTreeItem()) : nullptr;
}

// The message carries the item data, for a leaf the pointer to its key in m_nodes and not a copy.
// It is sent and not posted, so the parent has handled it when this returns.
void COutputTreeCtrl::NotifyParent(HTREEITEM item)
{
    SendParentMessage(kClickMessage, static_cast<WPARAM>(GetDlgCtrlID()), static_cast<LPARAM>(GetItemData(item)));
}

// Does nothing without a custom folder, so a tree whose sections set none takes no typed-in
// outputs. In multiple selection the leaf is just scrolled into view and its tick left alone; in
// single selection it becomes the ticked, current one and the parent is told.
void COutputTreeCtrl::AddCustom(const AString& text, NodeList& nodes)
{
    if (!m_instance || !CircuitOfLevel(0, m_instance) || !m_customParent || text.IsEmpty()) return;
    AddNode(0, m_customParent, m_instance, text, nodes, kNodeCustom, Units::kUnitless);
    CNode* node = nullptr;
    // AddNode returns nothing, so the node is looked up by type and text. This also finds one
    // added earlier, so typing the same text twice leads to the existing leaf.
    for (const auto& [key, candidate] : m_nodes)
        if (candidate->GetNodeType() == kNodeCustom && candidate->GetQuantityName() == text) node = candidate.get();
    auto* item = node ? static_cast<HTREEITEM>(node->GetTreeItem()) : nullptr;
    if (!item) return;
    EnsureVisible(item);
    if (!m_singleSelection) return;
    MakeCurrent(node);
    node->SetSelected(true);
    SetCheck(item, TRUE);
    NotifyParent(item);
}

// A click on the check image toggles the node; a click elsewhere on a leaf changes no tick but
// still reaches the parent. Folders go straight to the base class.
void COutputTreeCtrl::OnLButtonDown(HTREEITEM item, UINT hit)
{
    if (CNode* node = FindNode(item)) {
        if (hit == TVHT_ONITEMSTATEICON) {
            // Read before ClearCurrent, which may untick this very node. Read afterwards, a click
            // on the ticked leaf would tick it again and single selection could not be emptied.
            const bool tick = !node->IsSelected();
            if (m_singleSelection) {
                ClearCurrent();
                if (tick) m_current = item;
            }
            node->SetSelected(tick);
            SetCheck(item, tick);
        }
        // Sent after the flag is changed, so the parent sees the new selection.
        NotifyParent(item);
    }
    CTreeCtrl::OnLButtonDown(item, hit);
}

// ---------------------------------------------------------------------------------------
// COrvelOutputTreeCtrl

std::vector<int> COrvelOutputTreeCtrl::GetSections() const
{
    // Nets must come before components: the top level's FillNets sets m_topNets, and the
    // sub-circuits, which are reached from FillComponents, put their global nets into that folder.
    return {kSectionNets, kSectionComponents, kSectionHarmonics};
}

// The folder handle of an earlier fill is dropped at the top level, before any section can use it.
// The top instance is kept because global nets found further down are listed under it.
void COrvelOutputTreeCtrl::FillLevel(int level, HTREEITEM parent, IDesignInstance* instance, NodeList& nodes)
{
    if (level == 0) {
        m_topNets = nullptr;
        m_topInstance = instance;
    }
    COutputTreeCtrl::FillLevel(level, parent, instance, nodes);
}

void COrvelOutputTreeCtrl::FillSection(int level, HTREEITEM parent, IDesignInstance* instance, NodeList& nodes,
                                       int section)
{
    switch (section) {
    case kSectionNets: FillNets(level, parent, instance, nodes); break;
    case kSectionComponents: FillComponents(level, parent, instance, nodes); break;
    case kSectionHarmonics: FillHarmonics(level, parent, instance, nodes); break;
    default: COutputTreeCtrl::FillSection(level, parent, instance, nodes, section); break;
    }
}

// Lists a net with its voltage "V" unless it is ground, is shorted to ground, or touches no
// component that is in use. A net with a VPROBE is left out too, unless ListsProbedNets says
// otherwise. Below the top level, LeadsOutward also has to agree.
void COrvelOutputTreeCtrl::FillNets(int level, HTREEITEM parent, IDesignInstance* instance, NodeList& nodes)
{
    ICircuit* circuit = CircuitOfLevel(level, instance);
    if (!circuit) return;
    const std::vector<AString> nets = circuit->GetNetNames();
    if (nets.empty()) return;
    HTREEITEM folder = InsertFolder(parent, TableString(kStringNets, L"Nets"), kImageNets);
    if (level == 0) m_topNets = folder;
    ShortedNetMap shorted;
    if (auto* design = dynamic_cast<IOrvelDesign*>(DesignOf(instance))) design->CollectShortedNets(circuit, shorted);
    const NetComponents on = IndexNets(*circuit);
    for (const AString& net : nets) {
        if (net == L"0") continue;
        auto found = shorted.find(net);
        // A net that is not in the map of shorted nets stands for itself.
        const AString merged = found == shorted.end() ? net : found->second;
        if (merged == L"0") continue;
        auto components = on.find(net);
        if (components == on.end()) continue;
        bool connects = false, probed = false;
        for (IComponent* component : components->second) {
            if (circuit->IsComponentExcluded(component)) continue;
            connects = true;
            probed = probed || KindOf(*component).EqualsNoCase(L"VPROBE");
        }
        if (!connects || (probed && !ListsProbedNets())) continue;
        const CNetInfo* info = circuit->FindNetInfo(net);
        if (level > 0 && info && !info->globalNames.empty()) {
            // A global net is one net of the whole design: listed once, at the top.
            if (!m_topNets || !m_topInstance) continue;
            // Tested before the folder is made. AddLeaf would refuse a second leaf for the key,
            // but an empty net folder would already be in the tree.
            if (IsShown(COrvelNode(m_topInstance, net, L"V").GetKey())) continue;
            HTREEITEM netFolder = InsertFolder(m_topNets, net, kImageNet);
            // Level 0 and the top instance give the same key from whichever sub-circuit the global
            // net is met.
            AddQuantity(0, netFolder, m_topInstance, net, L"V", AString(), nodes, kNodeNet);
            continue;
        }
        if (level > 0 && !LeadsOutward(instance, net, merged)) continue;
        HTREEITEM netFolder = InsertFolder(folder, net, kImageNet);
        AddQuantity(level, netFolder, instance, net, L"V", AString(), nodes, kNodeNet);
    }
}

// Adds a component's folder with the current "I" in it. The result is null on a hidden level,
// which callers may pass on as a parent.
HTREEITEM COrvelOutputTreeCtrl::AddCurrentFolder(int level, HTREEITEM parent, IDesignInstance* instance,
                                                 const AString& name, const AString& componentId, NodeList& nodes)
{
    HTREEITEM folder = InsertFolder(parent, name, kImageComponent);
    AddQuantity(level, folder, instance, name, L"I", componentId, nodes, kNodeCompInst);
    return folder;
}

// Gives each device its current and, for DC and TRAN setups, its other quantities as well. Without
// a page or setup the kind is unknown and the current is all that is listed. Probes are passed
// over.
void COrvelOutputTreeCtrl::FillComponents(int level, HTREEITEM parent, IDesignInstance* instance, NodeList& nodes)
{
    ICircuit* circuit = CircuitOfLevel(level, instance);
    if (!circuit) return;
    COrvelSimSetup* setup = m_page ? m_page->GetSetup() : nullptr;
    const int kind = setup ? setup->GetAnalysisKind() : kAnalysisUnknown;
    const bool everyQuantity = kind == kAnalysisDC || kind == kAnalysisTRAN;
    for (size_t i = 0; i < circuit->GetComponentCount(); ++i) {
        IComponent* component = circuit->GetComponent(i);
        if (!component || circuit->IsComponentExcluded(component) || component->GetComponentKind() != 0) continue;
        if (IsSubcircuit(instance, *component)) {
            FillSubcircuit(level, parent, PlacedInstance(instance, *component), nodes);
            continue;
        }
        if (IsProbe(*component)) continue;
        HTREEITEM folder =
            AddCurrentFolder(level, parent, instance, GetComponentLabel(*component), component->GetInstanceName(), nodes);
        if (!everyQuantity) continue;
        // "I" is skipped in any letter case because AddCurrentFolder has already added it.
        if (const PropList* quantities = component->GetDevicePropList())
            for (const auto& prop : *quantities)
                if (!prop->PropertyName().EqualsNoCase(L"I"))
                    AddComponentQuantity(level, folder, instance, *component, *prop, nodes);
    }
}

// Harmonics belong to the analysis and not to a circuit, so they appear once, at the top, and need
// a setup page to give the highest orders. With no orders there is no folder.
void COrvelOutputTreeCtrl::FillHarmonics(int level, HTREEITEM parent, IDesignInstance* instance, NodeList& nodes)
{
    if (level != 0 || !m_page) return;
    std::vector<int> orders;
    m_page->GetMaxHarmonics(orders);
    if (orders.empty()) return;
    std::vector<AString> names;
    NameMixingProducts(static_cast<int>(orders.size()), orders, names);
    HTREEITEM folder = InsertFolder(parent, TableString(kStringHarmonics, L"Harmonics"), kImageHarmonics);
    for (const AString& name : names) AddNode(level, folder, instance, name, nodes, kNodeHarmonics, Units::kUnitless);
}

// Makes product nodes in place of the generic ones, also for sections that the base class fills.
// The unit type is not used, as the COrvelNode constructor called here takes none.
void COrvelOutputTreeCtrl::AddNode(int level, HTREEITEM parent, IDesignInstance* instance,
                                   const AString& quantityName, NodeList& nodes, int nodeType, int /*unitType*/)
{
    const int image = nodeType == kNodeHarmonics ? kImageHarmonic
                      : nodeType == kNodeCustom  ? kImageCustom
                      : nodeType == kNodeVariable ? kImageVariables
                                                  : kImageQuantity;
    AddLeaf(level, parent, quantityName, image, std::make_unique<COrvelNode>(instance, quantityName, nodeType), nodes,
            true);
}

// The node is named by the netlist name, such as "RES_1", and keeps the bare identifier "1" as its
// component id.
void COrvelOutputTreeCtrl::AddComponentQuantity(int level, HTREEITEM parent, IDesignInstance* instance,
                                                IComponent& component, const Property& quantity, NodeList& nodes)
{
    AddQuantity(level, parent, instance, NetlistName(component), quantity.PropertyName(), component.GetInstanceName(),
                nodes, kNodeCompInst);
}

// Net nodes are built without a component id, so the type decides which constructor runs. The leaf
// does not depend on the outputs filter.
void COrvelOutputTreeCtrl::AddQuantity(int level, HTREEITEM parent, IDesignInstance* instance, const AString& name,
                                       const AString& quantityName, const AString& componentId, NodeList& nodes,
                                       int nodeType)
{
    auto node = nodeType == kNodeNet ? std::make_unique<COrvelNode>(instance, name, quantityName)
                                     : std::make_unique<COrvelNode>(instance, name, componentId, quantityName);
    AddLeaf(level, parent, quantityName, kImageQuantity, std::move(node), nodes, true);
}

AString COrvelOutputTreeCtrl::GetComponentLabel(const IComponent& component) { return NetlistName(component); }

AString COrvelOutputTreeCtrl::GetSubcircuitLabel(IDesignInstance* instance)
{
    return node_hierarchy::GetOwnerName(instance) + L"/" + node_hierarchy::GetPlacingComponentId(instance);
}

// ---------------------------------------------------------------------------------------
// COrvelNoiseOutputTreeCtrl

std::vector<int> COrvelNoiseOutputTreeCtrl::GetSections() const
{
    // None of these sections descends into sub-circuits: FillSources takes the place of
    // FillComponents and skips them, so a fill lists the top level.
    return {kSectionNets, kSectionSources, kSectionOthers};
}

void COrvelNoiseOutputTreeCtrl::FillSection(int level, HTREEITEM parent, IDesignInstance* instance, NodeList& nodes,
                                            int section)
{
    switch (section) {
    case kSectionSources: FillSources(level, parent, instance, nodes); break;
    case kSectionOthers:
        // Typed-in outputs belong to the whole design: one "Others" folder, at the top.
        if (level == 0) SetCustomParent(InsertFolder(parent, L"Others", kImageOthers));
        break;
    default: COrvelOutputTreeCtrl::FillSection(level, parent, instance, nodes, section); break;
    }
}

// Lists the sources of a circuit, each with its current. In device mode a "Devices" folder comes
// first and gets one leaf per source, named after the source itself, beside the current folders.
void COrvelNoiseOutputTreeCtrl::FillSources(int level, HTREEITEM parent, IDesignInstance* instance, NodeList& nodes)
{
    ICircuit* circuit = CircuitOfLevel(level, instance);
    if (!circuit) return;
    HTREEITEM devices = m_deviceMode ? InsertFolder(parent, L"Devices", kImageDevices) : nullptr;
    for (size_t i = 0; i < circuit->GetComponentCount(); ++i) {
        IComponent* component = circuit->GetComponent(i);
        if (!component || circuit->IsComponentExcluded(component) || component->GetComponentKind() != 0) continue;
        if (IsSubcircuit(instance, *component)) continue;
        const IComponentDef* def = component->GetDefinition();
        const AString prefix = def ? def->GetInstancePrefix().Upper() : AString();
        // The first letter of the prefix decides, in either case: "v" becomes "V" and passes,
        // while "R" or an empty prefix does not.
        if (prefix.IsEmpty() || (prefix[0] != L'V' && prefix[0] != L'I')) continue;
        const AString name = NetlistName(*component);
        AddCurrentFolder(level, parent, instance, name, component->GetInstanceName(), nodes);
        // The owner node stands for the whole device and not for one of its quantities, so it is
        // built from the name alone.
        if (devices)
            AddLeaf(level, devices, name, kImageQuantity, std::make_unique<COrvelNode>(instance, name, kNodeOwner), nodes,
                    true);
    }
    // The host keeps no elements apart from the schematic's components.
}
