/*
 * Shows the metals of one stackup layer in a read-only grid and turns them back into a by-layer
 * part. Choosing a layer fills the grid from the stackup, while loading a part fills it from the
 * metals stored in that part. The select button's caption is the page's only record of the layer
 * name, and StoreToMetal reads both the name and the shown metals back from the controls. To edit
 * the metals, the user has the owner dialog convert them to the by-material kind.
 */
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Layout.h"
#include "substrate/SubsMetalPages.h"
#include "substrate/SubstrateDefDlg.h"
#include "substrate/SubstrateLayerSelect.h"

namespace {

enum : unsigned {
    IDS_UNKNOWN_LAYER = 38576,  // "Unknown Layer: %s."
    IDS_CONVERT = 38586,        // "Editing the properties of the metallization will remove ..."
    IDS_NO_METAL = 38587,       // "You have not assigned metal data."
};

enum Column { kMaterial = 0, kResistivity = 1, kThickness = 2, kUnit = 3 };

// The button's caption while no layer is chosen.
const wchar_t* const kNoLayer = L"(select)";

}  // namespace

BEGIN_MESSAGE_MAP(CSubsMetalInLayerDlg, CSubsMetalBaseDlg)
ON_BN_CLICKED(1012, OnSelectLayer)
ON_BN_CLICKED(3037, OnEditMetals)
END_MESSAGE_MAP()

CSubsMetalInLayerDlg::CSubsMetalInLayerDlg(CWnd* parent) : CSubsMetalBaseDlg(IDD, parent) {}

void CSubsMetalInLayerDlg::DoDataExchange(CDataExchange* dx)
{
    CSubsMetalBaseDlg::DoDataExchange(dx);
    DDX_Control(dx, IDC_GRID, m_grid);
}

BOOL CSubsMetalInLayerDlg::OnInitDialog()
{
    CSubsMetalBaseDlg::OnInitDialog();
    subs::SetUpMetalGrid(m_grid, kRows);
    m_grid.SetReadOnly(true);
    RoughnessEdit().SetPrevCtrlID(IDC_METAL_TYPE);
    ShowLayerName(AString());
    return FALSE;
}

AString CSubsMetalInLayerDlg::GetLayerName() const
{
    // The placeholder caption stands for no layer, so it is turned back into an empty name before
    // it can be stored.
    const AString caption = GetDlgItemText(IDC_SELECT);
    return caption.EqualsNoCase(AString(kNoLayer)) ? AString() : caption;
}

void CSubsMetalInLayerDlg::ShowLayerName(const AString& name)
{
    const bool chosen = !name.empty() && !name.EqualsNoCase(AString(kNoLayer));
    SetDlgItemText(IDC_SELECT, chosen ? name : AString(kNoLayer));
    if (CWnd* edit = GetDlgItem(IDC_EDIT)) edit->EnableWindow(chosen);
}

void CSubsMetalInLayerDlg::ClearGrid()
{
    // Rows and hidden metals go together: if the next load finds no layer, hidden metals left
    // behind would still be stored by StoreToMetal.
    subs::ResizeMetalGrid(m_grid, kRows);
    HiddenMetals().clear();
}

bool CSubsMetalInLayerDlg::LoadLayer(const AString& name)
{
    ClearGrid();
    // An empty name is a valid request for an empty grid, not an unknown layer.
    if (name.empty()) return true;
    CSubstrateDefDlg* owner = GetOwner();
    IStackupLayer* layer = owner ? owner->FindStackupLayer(name) : nullptr;
    if (!layer) {
        Ask(FormatResString(IDS_UNKNOWN_LAYER, name.c_str()), 0);
        return false;
    }
    std::vector<SMetalEntry> metals;
    ILayerMakeup* makeup = layer->GetMakeup();
    for (int i = 0; makeup && i < makeup->GetCount(); ++i) {
        SMetalEntry e;
        e.material = makeup->GetMaterialName(i);
        // The first material without a resistivity ends the loop: the metals before it are kept
        // and those after it are not looked at.
        if (!owner->GetMaterialResistivityText(e.material, e.met.m_strValue)) break;
        SValueParam thickness;
        thickness.m_strValue = makeup->GetThickness(i).GetValueText();
        AString number, unit;
        // Splits the text into number and unit for the two cells, then joins them the way
        // StoreToMetal does, so shown and hidden metals carry the same form.
        owner->ValidateParam(thickness, number, unit);
        e.thickness.m_strValue = ComposeValueText(number, unit);
        // Five metals fill rows 0 to 2, and all five go into the list, from which KeepHiddenMetals
        // takes the last two.
        if (i < kRows) {
            m_grid.SetCellText(i, kMaterial, e.material);
            m_grid.SetCellText(i, kResistivity, e.met.m_strValue);
            m_grid.SetCellText(i, kThickness, number);
            m_grid.SetCellText(i, kUnit, unit);
        }
        metals.push_back(e);
    }
    KeepHiddenMetals(metals, kRows);
    return true;
}

void CSubsMetalInLayerDlg::OnSelectLayer()
{
    CSubstrateDefDlg* owner = GetOwner();
    CLayoutLayers* stackup = owner ? owner->GetStackup() : nullptr;
    if (!stackup) return;
    CSubstrateLayerSelect select(stackup, CSubstrateLayerSelect::kAllKinds, this);
    if (select.DoModal() != IDOK) return;
    const AString name = select.GetSelectedLayerName();
    LoadLayer(name);
    ShowLayerName(name);
}

void CSubsMetalInLayerDlg::OnEditMetals()
{
    if (Ask(LoadStringById(IDS_CONVERT), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    if (CSubstrateDefDlg* owner = GetOwner()) owner->ConvertLayerMetalToMaterial();
}

void CSubsMetalInLayerDlg::LoadFromMetal(const CSubsMetalBase* part)
{
    const auto* metals = dynamic_cast<const CSubsMetalInLayer*>(part);
    if (!metals) return;
    CSubstrateDefDlg* owner = GetOwner();
    ShowLayerName(metals->GetLayerName());
    m_grid.SetReadOnly(true);
    ClearGrid();
    const auto& list = metals->GetList();
    for (int row = 0; row < kRows && static_cast<size_t>(row) < list.size(); ++row) {
        const SMetalEntry& e = list[static_cast<size_t>(row)];
        // Without an owner to split it, the whole text stays in the thickness cell.
        AString number = e.thickness.m_strValue, unit;
        if (owner) owner->ValidateParam(e.thickness, number, unit);
        m_grid.SetCellText(row, kMaterial, e.material);
        m_grid.SetCellText(row, kResistivity, e.met.m_strValue);
        m_grid.SetCellText(row, kThickness, number);
        m_grid.SetCellText(row, kUnit, unit);
    }
    KeepHiddenMetals(list, kRows);
    RoughnessEdit().SetValue(part->Roughness());
}

void CSubsMetalInLayerDlg::StoreToMetal(CSubsMetalBase* part)
{
    auto* metals = dynamic_cast<CSubsMetalInLayer*>(part);
    if (!metals) return;
    metals->SetLayerName(GetLayerName());
    std::vector<SMetalEntry> list;
    for (int row = 0; row < m_grid.GetRowCount(); ++row) {
        SMetalEntry e;
        e.material = m_grid.GetCellText(row, kMaterial);
        e.met.m_strValue = m_grid.GetCellText(row, kResistivity).Trimmed();
        // An expression keeps its unit too: "(expression)unit".
        e.thickness.m_strValue = ComposeValueText(m_grid.GetCellText(row, kThickness).Trimmed(),
                                                  m_grid.GetCellText(row, kUnit));
        e.referenceKind = kRefValue;
        // Blank rows are added too. Their empty MET text marks them as absent, so one metal in a
        // three-row grid gives three entries of which one counts.
        list.push_back(e);
    }
    // Appended after the rows to keep the order in which the metals were read.
    list.insert(list.end(), HiddenMetals().begin(), HiddenMetals().end());
    metals->SetMetals(list);
    RoughnessEdit().GetValue(part->Roughness());
}

bool CSubsMetalInLayerDlg::Validate()
{
    // One row with a resistivity or a thickness is enough. The values are not range-checked, since
    // the user cannot type into this grid.
    int filled = 0;
    for (int row = 0; row < m_grid.GetRowCount(); ++row)
        if (!m_grid.GetCellText(row, kResistivity).Trimmed().empty() || !m_grid.GetCellText(row, kThickness).empty())
            ++filled;
    if (filled == 0) {
        Ask(LoadStringById(IDS_NO_METAL), 0);
        subs::FocusMetalCell(m_grid, 0, kResistivity);
        return false;
    }
    return CSubsMetalBaseDlg::Validate();
}
