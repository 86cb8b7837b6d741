#include "ui/tools/OrvelOutputDialog.h"

#include "module/ModuleDesktop.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "ui/tools/OrvelNode.h"

namespace {

const wchar_t* const kFilterKeys[4] = {L"InOut", L"Input", L"Output", L"SubCircuits"};
constexpr int kFilterDefaults[4] = {1, 0, 1, 0};
const int kFilterIds[4] = {COrvelOutputDialog::IDC_SHOW_INOUTS, COrvelOutputDialog::IDC_SHOW_INPUTS,
                           COrvelOutputDialog::IDC_SHOW_OUTPUTS, COrvelOutputDialog::IDC_SUBCIRCUITS};

// "Q(x)": the quantity and the name in parentheses; false for any other text.
bool SplitQuantity(const AString& text, AString& quantity, AString& name)
{
    const size_t open = text.find(L'(');
    if (open == AString::npos || open == 0 || text.size() < open + 3 || text.back() != L')') return false;
    quantity = AString(text.substr(0, open));
    name = AString(text.substr(open + 1, text.size() - open - 2));
    return name.find_first_of(L"()") == AString::npos;
}

}  // namespace

std::unique_ptr<CNode> CopyOutputNode(const CNode& node)
{
    const auto* product = dynamic_cast<const COrvelNode*>(&node);
    return product ? std::make_unique<COrvelNode>(*product) : std::make_unique<CNode>(node);
}

BEGIN_MESSAGE_MAP(COrvelOutputDialog, CResizableDialog)
ON_BN_CLICKED(COrvelOutputDialog::IDC_SHOW_OUTPUTS, OnFilterChanged)
ON_BN_CLICKED(COrvelOutputDialog::IDC_SHOW_INPUTS, OnFilterChanged)
ON_BN_CLICKED(COrvelOutputDialog::IDC_SHOW_INOUTS, OnFilterChanged)
ON_BN_CLICKED(COrvelOutputDialog::IDC_SUBCIRCUITS, OnFilterChanged)
ON_BN_CLICKED(COrvelOutputDialog::IDC_ADD, OnAdd)
ON_BN_CLICKED(COrvelOutputDialog::IDC_ADD_CUSTOM, OnAddCustom)
ON_BN_CLICKED(COrvelOutputDialog::IDC_DELETE, OnDelete)
END_MESSAGE_MAP()

COrvelOutputDialog::COrvelOutputDialog(IDesignInstance* instance, OrvelSimSetupPP* page, bool hideInOuts,
                                       bool hideInputs, bool hideOutputs, bool hideSubCircuits, bool allowCustom,
                                       int outputKind, CWnd* parent)
    : CResizableDialog(IDD, parent), m_instance(instance), m_page(page), m_outputKind(outputKind),
      m_hide{hideInOuts, hideInputs, hideOutputs, hideSubCircuits}, m_allowCustom(allowCustom)
{
    m_findEdit.onChange = [this] { OnFindChanged(); };
    if (IDesktop* desktop = GetDesktop())
        for (int i = 0; i < 4; ++i)
            m_show[i] = desktop->GetRegistryInt(0, SettingsSection(), kFilterKeys[i], kFilterDefaults[i]) != 0;
}

COrvelOutputDialog::~COrvelOutputDialog() = default;

AString COrvelOutputDialog::SettingsSection() const
{
    AString product = L"Tarvic";
    auto* design = m_instance ? dynamic_cast<DesignBase*>(m_instance->GetIDesign()) : nullptr;
    if (design && design->GetFactory() && !design->GetFactory()->GetProductName().IsEmpty())
        product = design->GetFactory()->GetProductName();
    return product + L"\\Output dialog setting";
}

void COrvelOutputDialog::SetSelectedNodes(const std::vector<CNode*>& nodes)
{
    m_nodes.clear();
    for (const CNode* node : nodes) {
        if (!node) continue;
        m_nodes.push_back(CopyOutputNode(*node));
        m_nodes.back()->SetSelected(true);
    }
}

void COrvelOutputDialog::GetSelectedNodes(std::vector<CNode*>& nodes) const
{
    nodes.insert(nodes.end(), m_result.begin(), m_result.end());
}

void COrvelOutputDialog::DoDataExchange(CDataExchange* dx)
{
    CResizableDialog::DoDataExchange(dx);
    for (int i = 0; i < 4; ++i) DDX_Check(dx, kFilterIds[i], m_show[i]);
    DDX_Control(dx, IDC_FIND, m_findEdit);
    DDX_Text(dx, IDC_FIND, m_find);
}

BOOL COrvelOutputDialog::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    for (int i = 0; i < 4; ++i)
        if (m_hide[i])
            if (CWnd* w = GetDlgItem(kFilterIds[i])) w->ShowWindow(SW_HIDE);
    if (CWnd* w = GetDlgItem(IDC_ADD_CUSTOM)) w->ShowWindow(m_allowCustom ? SW_SHOW : SW_HIDE);
    if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_LIST)))
        for (const auto& node : m_nodes)
            if (node->IsSelected()) list->AddString(node->GetOutputName());
    EnableAddButtons();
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
    SetWindowText(GetOutputKindName(m_outputKind));
    return TRUE;
}

void COrvelOutputDialog::OnFilterChanged() { UpdateData(TRUE); }

void COrvelOutputDialog::EnableAddButtons()
{
    const bool any = !GetDlgItemText(IDC_FIND).IsEmpty();
    if (CWnd* w = GetDlgItem(IDC_ADD)) w->EnableWindow(any);
    if (CWnd* w = GetDlgItem(IDC_ADD_CUSTOM)) w->EnableWindow(any && !FindNode(GetDlgItemText(IDC_FIND)));
}

void COrvelOutputDialog::OnFindChanged() { EnableAddButtons(); }

CNode* COrvelOutputDialog::FindNode(const AString& outputName) const
{
    for (const auto& node : m_nodes)
        if (node->GetOutputName().EqualsNoCase(outputName)) return node.get();
    return nullptr;
}

void COrvelOutputDialog::Choose(CNode* node)
{
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_LIST));
    if (IsSingleSelection()) {
        for (const auto& other : m_nodes) other->SetSelected(false);
        if (list) list->ResetContent();
    }
    node->SetSelected(true);
    if (list && list->FindStringExact(node->GetOutputName()) == CB_ERR) list->AddString(node->GetOutputName());
}

void COrvelOutputDialog::OnAdd()
{
    const AString text = GetDlgItemText(IDC_FIND).Trimmed();
    if (text.IsEmpty()) return;
    CNode* node = FindNode(text);
    if (!node) {
        AString quantity, name;
        if (SplitQuantity(text, quantity, name))
            m_nodes.push_back(std::make_unique<COrvelNode>(m_instance, name, quantity));
        else
            m_nodes.push_back(
                std::make_unique<COrvelNode>(m_instance, text, m_outputKind == 1 || m_outputKind == 3 ? kNodeOwner : kNodeHarmonics));
        node = m_nodes.back().get();
    }
    Choose(node);
    EnableAddButtons();
}

void COrvelOutputDialog::OnAddCustom()
{
    const AString text = GetDlgItemText(IDC_FIND).Trimmed();
    if (text.IsEmpty() || FindNode(text)) return;
    m_nodes.push_back(std::make_unique<COrvelNode>(m_instance, text, kNodeCustom));
    Choose(m_nodes.back().get());
    EnableAddButtons();
}

void COrvelOutputDialog::OnDelete()
{
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_LIST));
    if (!list || list->GetCurSel() == CB_ERR) return;
    AString entry;
    list->GetLBText(list->GetCurSel(), entry);
    for (const auto& node : m_nodes)
        if (node->IsSelected() && node->GetOutputName().EqualsNoCase(entry)) {
            node->SetSelected(false);
            break;
        }
    list->DeleteString(list->GetCurSel());
}

void COrvelOutputDialog::OnOK()
{
    if (!UpdateData(TRUE)) return;
    if (IDesktop* desktop = GetDesktop())
        for (int i = 0; i < 4; ++i) desktop->SetRegistryInt(0, SettingsSection(), kFilterKeys[i], m_show[i] ? 1 : 0);
    m_result.clear();
    for (const auto& node : m_nodes)
        if (node->IsSelected()) m_result.push_back(node.get());
    EndDialog(IDOK);
}
