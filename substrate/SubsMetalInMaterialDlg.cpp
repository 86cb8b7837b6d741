/*
 * Lets the user edit up to three metals in a grid, each a project material or a typed resistivity,
 * with a thickness. LoadFromMetal fills the rows and keeps a copy of the entries with an edited
 * flag per row. Grid events set the flag and pass the change to OnCellAction, and Validate and
 * StoreToMetal then treat loaded rows without the flag as unchanged. A row that names a material
 * takes its resistivity from it and has that cell locked. Validate should run before StoreToMetal,
 * because it closes an open cell editor and checks the values.
 */
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/materials/Material.h"
#include "platform/host/materials/MaterialSelectDlg.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "substrate/SubsMetalPages.h"
#include "substrate/SubstrateDefDlg.h"

#include <algorithm>
#include <cstddef>

namespace {

enum : unsigned {
    IDS_PROPERTY_UNDEFINED = 38578,  // "Property '%s' is not defined in Material '%s'."
    IDS_NOT_A_METAL = 38588,         // "The selected material '%s' is not a valid metal material."
};

}  // namespace

BEGIN_MESSAGE_MAP(CSubsMetalInMaterialDlg, CSubsMetalBaseDlg)
ON_BN_CLICKED(1048, OnClearMaterial)
END_MESSAGE_MAP()

CSubsMetalInMaterialDlg::CSubsMetalInMaterialDlg(CWnd* parent) : CSubsMetalBaseDlg(IDD, parent)
{
    // Each column has two ranges that differ in one flag. The optional one checks a cell during
    // editing; the required one is used by Validate for rows in use.
    m_resistivityOptional.Init(AString(L"Resistivity"), 0.0, 1e30, true, false, true, Units::kAnyUnit);
    m_resistivityRequired.Init(AString(L"Resistivity"), 0.0, 1e30, true, false, false, Units::kAnyUnit);
    m_thicknessOptional.Init(AString(L"Thickness"), 0.0, 1e30, true, false, true, Units::kAnyUnit);
    m_thicknessRequired.Init(AString(L"Thickness"), 0.0, 1e30, true, false, false, Units::kAnyUnit);
}

void CSubsMetalInMaterialDlg::DoDataExchange(CDataExchange* dx)
{
    CSubsMetalBaseDlg::DoDataExchange(dx);
    DDX_Control(dx, IDC_GRID, m_grid);
}

BOOL CSubsMetalInMaterialDlg::OnInitDialog()
{
    CSubsMetalBaseDlg::OnInitDialog();
    subs::SetUpMetalGrid(m_grid, kRows);
    m_grid.SetEventHandler([this](int event, int row, int column) { OnGridEvent(event, row, column); });
    for (int row = 0; row < kRows; ++row) SetUpRow(row);
    if (CWnd* clear = GetDlgItem(IDC_CLEAR_MATERIAL)) clear->EnableWindow(FALSE);
    RoughnessEdit().SetPrevCtrlID(IDC_METAL_TYPE);
    return FALSE;
}

void CSubsMetalInMaterialDlg::SetUpRow(int row)
{
    m_grid.SetCellType(row, kMaterial, CBrevixGrid::kButtonCell);
    m_grid.SetCellType(row, kUnit, CBrevixGrid::kTextCell);
    m_grid.SetCellEnabled(row, kUnit, false);
}

void CSubsMetalInMaterialDlg::SetUnitCell(int row, const AString& unit)
{
    if (m_grid.GetCellType(row, kUnit) != CBrevixGrid::kDropDownCell) {
        m_grid.SetCellType(row, kUnit, CBrevixGrid::kDropDownCell);
        // The leading comma puts a blank choice first, for a thickness without a unit.
        m_grid.SetCellChoices(row, kUnit, L"," + Units::GetTypeChoices(Units::kLength));
    }
    m_grid.SetCellEnabled(row, kUnit, true);
    // A blank unit is kept, but one that is not a length, such as GHz, gives way to the default
    // length unit.
    const bool length = unit.empty() || Units::GetUnitDef(unit, Units::kLength) != nullptr;
    m_grid.SetCellText(row, kUnit, length ? unit : Units::GetUnitString(Units::GetDefaultUnits(Units::kLength)));
}

void CSubsMetalInMaterialDlg::ClearRow(int row)
{
    // The lock on the resistivity cell is left as it is; a caller that empties a row with a
    // material must unlock it, as OnClearMaterial does.
    for (int column : {kMaterial, kResistivity, kThickness}) m_grid.SetCellText(row, column, AString());
    SetUnitCell(row, AString());
}

// Gives the row a material and its derived resistivity. A name the project lacks empties the row
// and still returns true; false means the material has no bulk conductivity, and then the row is
// unchanged.
bool CSubsMetalInMaterialDlg::SetRowMaterial(int row, const AString& materialName)
{
    CSubstrateDefDlg* owner = GetOwner();
    AString name = materialName;
    AString resistivity;
    if (const CMaterial* material = owner ? owner->FindMaterial(name) : nullptr) {
        Value conductivity;
        if (!GetMaterialPropertyValue(material, CMatProperty::kBulkConductivity, conductivity)) {
            Ask(FormatResString(IDS_PROPERTY_UNDEFINED, CMatProperty::IDtoName(CMatProperty::kBulkConductivity).c_str(),
                                name.c_str()),
                0);
            return false;
        }
        const AString text = conductivity.GetValueText().Trimmed();
        double c = 0;
        // Resistivity is 1e8 divided by conductivity: 5e7 siemens per metre gives 2 micro-ohm
        // centimetres. An expression is wrapped instead of evaluated, so "2*s" becomes
        // "1.0e8/(2*s)", where the brackets keep the whole text under the division.
        resistivity = text.IsNumber(c) ? AString::Format(L"%lg", ResistivityToConductivity(c))
                                       : L"1.0e8/(" + text + L")";
    } else {
        name.clear();
    }
    m_grid.SetCellText(row, kMaterial, name);
    m_grid.SetCellText(row, kResistivity, resistivity);
    if (name.empty()) {
        m_grid.SetCellText(row, kThickness, AString());
        SetUnitCell(row, AString());
    }
    // A material sets the resistivity, so the cell is open only while the row names none.
    m_grid.SetCellEnabled(row, kResistivity, name.empty());
    return true;
}

void CSubsMetalInMaterialDlg::OnGridEvent(int event, int row, int column)
{
    if (row < 0 || row >= m_grid.GetRowCount()) return;
    CSubstrateDefDlg* owner = GetOwner();
    switch (event) {
    case CBrevixGrid::kCellActionEvent:
    case CBrevixGrid::kCellEditedEvent:
        // Set before the action runs, so the row counts as edited even if the user cancels the
        // material selection. The size test covers events before the first LoadFromMetal, when
        // there are no flags.
        if (static_cast<size_t>(row) < m_rowEdited.size()) m_rowEdited[static_cast<size_t>(row)] = true;
        OnCellAction(row, column);
        break;
    case CBrevixGrid::kValidateEvent: {
        const AString text = m_grid.GetProposedText();
        bool ok = true;
        if (owner && column == kResistivity)
            ok = owner->CheckValue(text, m_resistivityOptional, true);
        else if (owner && column == kThickness)
            ok = owner->CheckValueWithUnit(text, m_grid.GetCellText(row, kUnit), m_thicknessOptional, true);
        if (!ok) m_grid.SetFireResult(0);
        break;
    }
    case CBrevixGrid::kSelectionChangedEvent:
        if (CWnd* clear = GetDlgItem(IDC_CLEAR_MATERIAL))
            clear->EnableWindow(row < kRows && !m_grid.GetCellText(row, kMaterial).empty());
        break;
    default: break;
    }
}

void CSubsMetalInMaterialDlg::OnCellAction(int row, int column)
{
    CSubstrateDefDlg* owner = GetOwner();
    if (!owner) return;
    if (column == kMaterial) {
        CMaterialDefMgr* materials = owner->GetMaterialManager();
        AString name;
        if (!materials || !SelectProjectMaterial(*materials, 1, m_grid.GetCellText(row, kMaterial), name, this) ||
            name.empty())
            return;
        const CMaterial* material = owner->FindMaterial(name);
        // Bulk conductivity is what makes a material a metal here; without it no resistivity could
        // be derived, so the row keeps its old material.
        if (!material || !material->GetProperty(CMatProperty::kBulkConductivity)) {
            Ask(FormatResString(IDS_NOT_A_METAL, name.c_str()), MB_ICONEXCLAMATION);
            return;
        }
        if (SetRowMaterial(row, name))
            if (CWnd* clear = GetDlgItem(IDC_CLEAR_MATERIAL)) clear->EnableWindow(TRUE);
    } else if (column == kResistivity) {
        const AString text = m_grid.GetCellText(row, kResistivity).Trimmed();
        if (owner->CheckValue(text, m_resistivityOptional, false)) m_grid.SetCellText(row, kResistivity, text);
    } else if (column == kThickness) {
        const AString text = m_grid.GetCellText(row, kThickness).Trimmed();
        const AString unit = m_grid.GetCellText(row, kUnit);
        if (owner->CheckValueWithUnit(text, unit, m_thicknessOptional, false)) {
            m_grid.SetCellText(row, kThickness, text);
            SetUnitCell(row, unit);
        }
    }
}

void CSubsMetalInMaterialDlg::OnClearMaterial()
{
    const int row = m_grid.GetSelectedRow();
    if (row < 0 || row >= kRows) return;
    // Without the flag StoreToMetal would store the loaded metal again and the clearing would be
    // lost.
    if (static_cast<size_t>(row) < m_rowEdited.size()) m_rowEdited[static_cast<size_t>(row)] = true;
    ClearRow(row);
    m_grid.SetCellEnabled(row, kResistivity, true);
    if (CWnd* clear = GetDlgItem(IDC_CLEAR_MATERIAL)) clear->EnableWindow(FALSE);
}

void CSubsMetalInMaterialDlg::LoadFromMetal(const CSubsMetalBase* part)
{
    const auto* metals = dynamic_cast<const CSubsMetalInMaterial*>(part);
    if (!metals) return;
    CSubstrateDefDlg* owner = GetOwner();
    m_grid.SetReadOnly(false);
    subs::ResizeMetalGrid(m_grid, kRows);
    for (int row = 0; row < kRows; ++row) {
        SetUpRow(row);
        ClearRow(row);
    }
    const auto& list = metals->GetList();
    for (int row = 0; row < kRows && static_cast<size_t>(row) < list.size(); ++row) {
        const SMetalEntry& e = list[static_cast<size_t>(row)];
        m_grid.SetCellText(row, kMaterial, e.material);
        m_grid.SetCellEnabled(row, kResistivity, e.material.empty());
        m_grid.SetCellText(row, kResistivity, e.met.m_strValue);
        AString number, unit;
        if (owner)
            owner->ValidateParam(e.thickness, number, unit);
        else
            number = e.thickness.m_strValue;
        m_grid.SetCellText(row, kThickness, number);
        SetUnitCell(row, unit);
    }
    KeepHiddenMetals(list, kRows);
    // Only entries that were read get a copy. With two metals the third row has none, so
    // StoreToMetal builds it from its cells even when it is not edited.
    m_loadedRows.assign(list.begin(), list.begin() + std::min<std::ptrdiff_t>(kRows, static_cast<std::ptrdiff_t>(list.size())));
    m_rowEdited.assign(kRows, false);
    RoughnessEdit().SetValue(part->Roughness());
}

// With all flags set, Validate checks each filled row and StoreToMetal ignores the loaded copies.
void CSubsMetalInMaterialDlg::TakeAsEdited() { m_rowEdited.assign(kRows, true); }

void CSubsMetalInMaterialDlg::StoreToMetal(CSubsMetalBase* part)
{
    auto* metals = dynamic_cast<CSubsMetalInMaterial*>(part);
    if (!metals) return;
    std::vector<SMetalEntry> list;
    for (int row = 0; row < m_grid.GetRowCount(); ++row) {
        const auto r = static_cast<size_t>(row);
        // An untouched row gives back its loaded entry, reference kind included, so the split into
        // number and unit for display cannot alter the stored text.
        if (r < m_loadedRows.size() && r < m_rowEdited.size() && !m_rowEdited[r]) {
            list.push_back(m_loadedRows[r]);
            continue;
        }
        SMetalEntry e;
        e.material = m_grid.GetCellText(row, kMaterial);
        e.met.m_strValue = m_grid.GetCellText(row, kResistivity).Trimmed();
        // A number and its unit with a blank between; an expression with a unit as
        // "(expression)unit", which evaluates ("2*w um" would not).
        const AString thickness = m_grid.GetCellText(row, kThickness).Trimmed();
        const AString unit = m_grid.GetCellText(row, kUnit);
        // "1.4" with "mil" gives "1.4 mil", while "2*w" with "um" gives "(2*w)um".
        e.thickness.m_strValue = thickness.IsNumber() || unit.empty() ? (thickness + L" " + unit).Trimmed()
                                                                      : ComposeValueText(thickness, unit);
        e.referenceKind = kRefValue;
        list.push_back(e);
    }
    // Emptied rows are stored as blank entries, so a fourth metal stays fourth even if a row
    // before it was cleared.
    list.insert(list.end(), HiddenMetals().begin(), HiddenMetals().end());
    metals->SetMetals(list);
    RoughnessEdit().GetValue(part->Roughness());
}

bool CSubsMetalInMaterialDlg::Validate()
{
    // Commits the cell being edited first; otherwise the checks below would read its old text. A
    // refused edit stops the whole check.
    if (!m_grid.EndEditing()) return false;
    CSubstrateDefDlg* owner = GetOwner();
    if (!owner) return CSubsMetalBaseDlg::Validate();
    for (int row = 0; row < m_grid.GetRowCount(); ++row) {
        // A row the user left as it was read is stored as it was read.
        const auto r = static_cast<size_t>(row);
        if (r < m_loadedRows.size() && r < m_rowEdited.size() && !m_rowEdited[r]) continue;
        const AString resistivity = m_grid.GetCellText(row, kResistivity).Trimmed();
        const AString thickness = m_grid.GetCellText(row, kThickness);
        // An empty row is allowed, and a grid with no metal at all passes too, unlike on the layer
        // page.
        if (resistivity.empty() && thickness.empty()) continue;
        // A row naming a material takes its resistivity from the material: its cell is not
        // the user's to fill.
        const bool named = !m_grid.GetCellText(row, kMaterial).Trimmed().empty();
        if (!named && !owner->CheckValue(resistivity, m_resistivityRequired, true)) {
            subs::FocusMetalCell(m_grid, row, kResistivity);
            return false;
        }
        // Reached by rows with either value, so a resistivity of 1.7 with no thickness fails here
        // and the focus moves to the thickness cell.
        if (!owner->CheckValueWithUnit(thickness, m_grid.GetCellText(row, kUnit), m_thicknessRequired, true)) {
            subs::FocusMetalCell(m_grid, row, kThickness);
            return false;
        }
    }
    return CSubsMetalBaseDlg::Validate();
}
