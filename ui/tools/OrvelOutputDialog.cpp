/*
 * Runs the dialog in which the user picks output nodes from a tree, with a list of the chosen
 * names beside it. The selected flag on each node is the real choice: tree clicks, Add and Delete
 * work on it, the list mirrors it by output name, and OnOK collects the flagged nodes. m_nodeList
 * holds the nodes of the tree as last built and has to be sorted again after each change, since
 * FindNode does a binary search in it. The derived dialog supplies the tree for its kind of output
 * through CreateTree.
 */
#include "ui/tools/OrvelOutputDialog.h"

#include "module/ModuleDesktop.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "ui/tools/OrvelNode.h"
#include "ui/tools/OutputTreeCtrl.h"

#include <algorithm>

namespace {

// The keys, defaults, ids, m_show and m_hide are all indexed by the enum below, so a new order has
// to be made in each of them.
const wchar_t* const kFilterKeys[4] = {L"InOut", L"Input", L"Output", L"SubCircuits"};
constexpr int kFilterDefaults[4] = {1, 0, 1, 0};
const int kFilterIds[4] = {COutputDialog::IDC_SHOW_INOUTS, COutputDialog::IDC_SHOW_INPUTS,
                           COutputDialog::IDC_SHOW_OUTPUTS, COutputDialog::IDC_SUBCIRCUITS};
enum { kInOuts, kInputs, kOutputs, kSubCircuits };
constexpr WPARAM kDeleteKey = 0x2E;

// FindNode compares in the same case-insensitive way; its binary search fails if the two orders
// differ.
bool NameLess(const CNode* a, const CNode* b) { return a->GetOutputName().CompareNoCase(b->GetOutputName()) < 0; }

}  // namespace

std::unique_ptr<CNode> CopyOutputNode(const CNode& node)
{
    // The dynamic type decides the copy: copying a COrvelNode as a plain CNode would lose its
    // instance path.
    const auto* product = dynamic_cast<const COrvelNode*>(&node);
    return product ? std::make_unique<COrvelNode>(*product) : std::make_unique<CNode>(node);
}

BEGIN_MESSAGE_MAP(COutputDialog, CResizableDialog)
ON_BN_CLICKED(COutputDialog::IDC_SHOW_OUTPUTS, OnFilterChanged)
ON_BN_CLICKED(COutputDialog::IDC_SHOW_INPUTS, OnFilterChanged)
ON_BN_CLICKED(COutputDialog::IDC_SHOW_INOUTS, OnFilterChanged)
ON_BN_CLICKED(COutputDialog::IDC_SUBCIRCUITS, OnFilterChanged)
ON_BN_CLICKED(COutputDialog::IDC_ADD, OnAdd)
ON_BN_CLICKED(COutputDialog::IDC_ADD_CUSTOM, OnAddCustom)
ON_BN_CLICKED(COutputDialog::IDC_DELETE, OnDelete)
END_MESSAGE_MAP()

COutputDialog::COutputDialog(IDesignInstance* instance, bool hideInOuts, bool hideInputs, bool hideOutputs,
                             bool hideSubCircuits, bool allowCustom, CWnd* parent)
    : CResizableDialog(IDD, parent), m_instance(instance),
      m_hide{hideInOuts, hideInputs, hideOutputs, hideSubCircuits}, m_allowCustom(allowCustom)
{
    m_findEdit.onChange = [this] { OnFindChanged(); };
    if (IDesktop* desktop = GetDesktop())
        for (int i = 0; i < 4; ++i)
            m_show[i] = desktop->GetRegistryInt(0, SettingsSection(), kFilterKeys[i], kFilterDefaults[i]) != 0;
}

COutputDialog::~COutputDialog() = default;

AString COutputDialog::SettingsSection() const
{
    AString product = L"Tarvic";
    auto* design = m_instance ? dynamic_cast<DesignBase*>(m_instance->GetIDesign()) : nullptr;
    if (design && design->GetFactory() && !design->GetFactory()->GetProductName().IsEmpty())
        product = design->GetFactory()->GetProductName();
    return product + L"\\Output dialog setting";
}

COutputTreeCtrl* COutputDialog::CreateTree() { return new COutputTreeCtrl; }

bool COutputDialog::IsSingleSelection() const { return m_tree && m_tree->IsSingleSelection(); }

// The images are taken as three equal groups, normal, pushed and disabled, and the first of a
// group is returned, counted from 1. A count of 12 would give 1, 5 and 9. Disabled wins over
// pushed.
int COutputDialog::GetDeleteImage(bool pushed, bool disabled)
{
    if (disabled) return 2 * kDeleteImageCount / 3 + 1;
    return pushed ? kDeleteImageCount / 3 + 1 : 1;
}

// Takes copies, so the caller's nodes are neither kept nor changed. Null entries are skipped, and
// a second call replaces the earlier nodes.
void COutputDialog::SetSelectedNodes(const std::vector<CNode*>& nodes)
{
    m_preselected.clear();
    for (const CNode* node : nodes) {
        if (!node) continue;
        m_preselected.push_back(CopyOutputNode(*node));
        m_preselected.back()->SetSelected(true);
    }
}

// Appends to nodes without clearing it. The pointers are those that OnOK collected from the tree,
// not copies.
void COutputDialog::GetSelectedNodes(std::vector<CNode*>& nodes) const
{
    nodes.insert(nodes.end(), m_result.begin(), m_result.end());
}

void COutputDialog::DoDataExchange(CDataExchange* dx)
{
    CResizableDialog::DoDataExchange(dx);
    for (int i = 0; i < 4; ++i) DDX_Check(dx, kFilterIds[i], m_show[i]);
    DDX_Control(dx, IDC_FIND, m_findEdit);
    DDX_Text(dx, IDC_FIND, m_find);
}

CComboBox* COutputDialog::List() const { return dynamic_cast<CComboBox*>(GetDlgItem(IDC_LIST)); }

void COutputDialog::SortNodeList() { std::stable_sort(m_nodeList.begin(), m_nodeList.end(), NameLess); }

void COutputDialog::ApplyFilter()
{
    // SetFilter takes inputs, outputs, in-outs and sub-circuits, which is not the order of m_show.
    m_tree->SetFilter(m_show[kInputs] != 0, m_show[kOutputs] != 0, m_show[kInOuts] != 0, m_show[kSubCircuits] != 0);
}

BOOL COutputDialog::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    // A dialog of an earlier run leaves nothing behind.
    m_result.clear();
    m_nodeList.clear();
    m_tree.reset(CreateTree());
    // The dialog cannot work without its tree control, so it ends as cancelled; m_tree is reset so
    // that the null checks in the handlers catch this.
    if (!m_tree || !m_tree->SubclassDlgItem(IDC_TREE, this)) {
        m_tree.reset();
        EndDialog(IDCANCEL);
        return FALSE;
    }
    m_tree->onParentMessage = [this](UINT message, WPARAM wParam, LPARAM lParam) {
        return OnTreeMessage(message, wParam, lParam);
    };
    m_tree->onSelChanged = [this](HTREEITEM item) { OnTreeSelChanged(item); };
    UpdateData(FALSE);
    // Hiding only takes the check box out of view; the remembered state of that filter still
    // applies to the tree.
    for (int i = 0; i < 4; ++i)
        if (m_hide[i])
            if (CWnd* w = GetDlgItem(kFilterIds[i])) w->ShowWindow(SW_HIDE);
    if (CWnd* w = GetDlgItem(IDC_ADD_CUSTOM)) w->ShowWindow(m_allowCustom ? SW_SHOW : SW_HIDE);
    ApplyFilter();
    std::vector<CNode*> preselected;
    for (const auto& node : m_preselected) preselected.push_back(node.get());
    m_tree->Initialize(m_instance, m_nodeList, preselected);
    SortNodeList();
    // Every chosen output is listed, also one that a filter hides in the tree.
    std::vector<CNode*> chosen;
    m_tree->CollectSelected(chosen);
    if (CComboBox* list = List())
        for (CNode* node : chosen)
            if (list->FindStringExact(node->GetOutputName()) == CB_ERR) list->AddString(node->GetOutputName());
    EnableAddButtons(false);
    // The flags say how each control follows a change of the dialog's size: the tree stretches
    // both ways, while the list only widens and keeps its height.
    const struct {
        const wchar_t* name;
        int id;
        unsigned how;
    } items[] = {
        {L"Ok", IDOK, CDlgItemResizer::kMoveX | CDlgItemResizer::kMoveY},
        {L"Cancel", IDCANCEL, CDlgItemResizer::kMoveX | CDlgItemResizer::kMoveY},
        {L"Find", IDC_FIND, CDlgItemResizer::kMoveY | CDlgItemResizer::kSizeX},
        {L"FindStatic", IDC_FIND_LABEL, CDlgItemResizer::kMoveY},
        {L"Add", IDC_ADD, CDlgItemResizer::kMoveX | CDlgItemResizer::kMoveY},
        {L"AddCustom", IDC_ADD_CUSTOM, CDlgItemResizer::kMoveX | CDlgItemResizer::kMoveY},
        {L"Tree", IDC_TREE, CDlgItemResizer::kSizeX | CDlgItemResizer::kSizeY},
        {L"TreeStatic", IDC_TREE_GROUP, CDlgItemResizer::kSizeX | CDlgItemResizer::kSizeY},
        {L"List", IDC_LIST, CDlgItemResizer::kSizeX},
        {L"ListStatic", IDC_LIST_GROUP, CDlgItemResizer::kSizeX},
        {L"Delete", IDC_DELETE, CDlgItemResizer::kMoveX},
    };
    for (const auto& item : items) m_resizer.Add(item.name, item.id, item.how);
    return TRUE;
}

void COutputDialog::RepaintTree()
{
    if (m_tree) m_tree->Repaint();
}

void COutputDialog::OnFilterChanged()
{
    if (!m_tree) return;
    UpdateData(TRUE);
    ApplyFilter();
    // The old pointers are dropped before Rebuild refills the vector for the new filter. The list
    // of chosen names is not touched here.
    m_nodeList.clear();
    m_tree->Rebuild(m_nodeList);
    SortNodeList();
}

LRESULT COutputDialog::OnTreeMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != COutputTreeCtrl::kClickMessage || !m_tree) return 0;
    // With IDC_LIST in wParam the message only asks for a repaint; otherwise lParam points to the
    // key of the node concerned.
    if (static_cast<int>(wParam) == IDC_LIST) {
        RepaintTree();
        return 0;
    }
    const auto* key = reinterpret_cast<const AString*>(lParam);
    CNode* node = key ? m_tree->FindNodeByKey(*key) : nullptr;
    CComboBox* list = List();
    if (!node || !list) return 0;
    const AString name = node->GetOutputName();
    if (node->IsSelected()) {
        if (IsSingleSelection()) list->ResetContent();
        if (list->FindStringExact(name) == CB_ERR) list->AddString(name);
    } else if (const int index = list->FindStringExact(name); index != CB_ERR) {
        list->DeleteString(index);
    }
    return 1;
}

void COutputDialog::OnTreeSelChanged(HTREEITEM item)
{
    // While OnFindChanged moves the selection, the find field is left alone; otherwise the node's
    // full name would overwrite the text being typed.
    if (!m_findGuard) {
        CNode* node = m_tree ? m_tree->FindNode(item) : nullptr;
        SetDlgItemText(IDC_FIND, node ? node->GetOutputName() : AString());
    }
    EnableAddButtons(false);
}

void COutputDialog::EnableAddButtons(bool allowCustom)
{
    const bool any = !GetDlgItemText(IDC_FIND).IsEmpty();
    if (CWnd* w = GetDlgItem(IDC_ADD)) w->EnableWindow(any);
    if (CWnd* w = GetDlgItem(IDC_ADD_CUSTOM)) w->EnableWindow(any && allowCustom);
}

// Binary search, ignoring case, in the sorted m_nodeList; among equal names it gives the first,
// and null when there is none.
CNode* COutputDialog::FindNode(const AString& outputName) const
{
    auto it = std::lower_bound(m_nodeList.begin(), m_nodeList.end(), outputName, [](const CNode* node, const AString& name) {
        return node->GetOutputName().CompareNoCase(name) < 0;
    });
    return it != m_nodeList.end() && (*it)->GetOutputName().EqualsNoCase(outputName) ? *it : nullptr;
}

// A prefix test that ignores case: v(o becomes the pattern V(O*, which V(out) meets as V(OUT).
bool COutputDialog::MatchesPattern(const CNode& node, const AString& text)
{
    return node.GetOutputName().Upper().Match(text.Upper() + L"*");
}

// Selects in the tree the node named exactly, or else the first whose name starts with the text.
// The custom button is set last, because the selection change runs OnTreeSelChanged, which
// disables it.
void COutputDialog::OnFindChanged()
{
    const AString text = GetDlgItemText(IDC_FIND);
    if (text.IsEmpty() || !m_tree) {
        EnableAddButtons(false);
        return;
    }
    if (CWnd* w = GetDlgItem(IDC_ADD)) w->EnableWindow(TRUE);
    m_findGuard = true;
    CNode* exact = FindNode(text);
    if (exact) {
        if (exact->GetTreeItem()) m_tree->SelectItem(static_cast<HTREEITEM>(exact->GetTreeItem()));
    } else {
        for (CNode* node : m_nodeList)
            if (MatchesPattern(*node, text)) {
                m_tree->SelectItem(static_cast<HTREEITEM>(node->GetTreeItem()));
                break;
            }
    }
    m_findGuard = false;
    // A name the design has already is no typed-in output.
    if (CWnd* w = GetDlgItem(IDC_ADD_CUSTOM)) w->EnableWindow(!exact);
}

// In single selection the earlier choices are cleared first, both flags and list, so that one node
// remains; otherwise the node joins them. Callers repaint the tree afterwards.
void COutputDialog::Choose(CNode* node)
{
    CComboBox* list = List();
    if (IsSingleSelection()) {
        // One choice: the tree's current leaf and the list follow it.
        std::vector<CNode*> chosen;
        m_tree->CollectSelected(chosen);
        for (CNode* other : chosen) other->SetSelected(false);
        m_tree->MakeCurrent(node);
        if (list) list->ResetContent();
    }
    node->SetSelected(true);
    if (list && list->FindStringExact(node->GetOutputName()) == CB_ERR) list->AddString(node->GetOutputName());
}

// An exact name adds that node alone. Otherwise each node in m_nodeList that starts with the text
// is added, so V( adds V(in) and V(out) together; in single selection the first match ends the
// loop.
void COutputDialog::OnAdd()
{
    const AString text = GetDlgItemText(IDC_FIND);
    if (text.IsEmpty() || !m_tree) return;
    if (CNode* node = FindNode(text)) {
        Choose(node);
    } else {
        for (CNode* candidate : std::vector<CNode*>(m_nodeList))
            if (MatchesPattern(*candidate, text)) {
                Choose(candidate);
                if (IsSingleSelection()) break;
            }
    }
    RepaintTree();
}

void COutputDialog::OnAddCustom()
{
    const AString text = GetDlgItemText(IDC_FIND);
    if (text.IsEmpty() || !m_tree || FindNode(text)) return;
    const size_t before = m_nodeList.size();
    m_tree->AddCustom(text, m_nodeList);
    // The size shows whether AddCustom added a node. The new one is taken from the back, so it has
    // to be chosen before SortNodeList moves it.
    if (m_nodeList.size() > before) {
        Choose(m_nodeList.back());
        SortNodeList();
        if (CWnd* w = GetDlgItem(IDC_ADD_CUSTOM)) w->EnableWindow(FALSE);
    }
    RepaintTree();
}

void COutputDialog::OnDelete()
{
    CComboBox* list = List();
    if (!list || list->GetCurSel() == CB_ERR || !m_tree) return;
    AString entry;
    list->GetLBText(list->GetCurSel(), entry);
    // The tree's node map is searched, not m_nodeList, because the list can name an output that a
    // filter hides.
    for (const auto& [key, node] : m_tree->GetNodeMap())
        if (node->GetOutputName().EqualsNoCase(entry)) {
            node->SetSelected(false);
            break;
        }
    list->DeleteString(list->GetCurSel());
    RepaintTree();
}

BOOL COutputDialog::PreTranslateMessage(MSG* msg)
{
    // Only the list itself reacts to the Delete key; in the find field the key still edits the
    // text. The msg->hwnd test keeps a null window from matching a missing list.
    if (msg->message == WM_KEYDOWN && msg->wParam == kDeleteKey && msg->hwnd && msg->hwnd == List()) {
        OnDelete();
        return TRUE;
    }
    return CResizableDialog::PreTranslateMessage(msg);
}

// The filter states are stored only here, so Cancel leaves the remembered ones as they were.
void COutputDialog::OnOK()
{
    if (!UpdateData(TRUE)) return;
    if (IDesktop* desktop = GetDesktop())
        for (int i = 0; i < 4; ++i) desktop->SetRegistryInt(0, SettingsSection(), kFilterKeys[i], m_show[i] ? 1 : 0);
    m_result.clear();
    if (m_tree) m_tree->CollectSelected(m_result);
    EndDialog(IDOK);
}

// ---------------------------------------------------------------------------------------

COrvelOutputDialog::COrvelOutputDialog(IDesignInstance* instance, OrvelSimSetupPP* page, bool hideInOuts,
                                       bool hideInputs, bool hideOutputs, bool hideSubCircuits, bool allowCustom,
                                       int outputKind, CWnd* parent)
    : COutputDialog(instance, hideInOuts, hideInputs, hideOutputs, hideSubCircuits, allowCustom, parent),
      m_page(page), m_outputKind(outputKind)
{
    // OK on the tree left as it opened gives back the nodes it was given.
    GivesBackWhenLeftAsOpened();
}

// Called from the base OnInitDialog rather than its constructor, so m_page and m_outputKind are
// already set. The caller takes ownership of the tree.
COutputTreeCtrl* COrvelOutputDialog::CreateTree()
{
    COutputTreeCtrl* tree = nullptr;
    if (m_outputKind == 1 || m_outputKind == 3)
        tree = new COrvelNoiseOutputTreeCtrl(m_page, m_outputKind == 3);
    else
        tree = new COrvelOutputTreeCtrl(m_page);
    // The noise kinds draw the platform's check boxes, the device kind radio buttons. The
    // mode is set before the tree is filled, so that a preselected device is the one
    // choice from the start.
    if (m_outputKind == 1 || m_outputKind == 3) tree->SetMode(false, m_outputKind == 3);
    return tree;
}

BOOL COrvelOutputDialog::OnInitDialog()
{
    const BOOL shown = COutputDialog::OnInitDialog();
    // The tree is null when the base class has already ended the dialog.
    if (GetTree()) SetWindowText(GetOutputKindName(m_outputKind));
    return shown;
}
