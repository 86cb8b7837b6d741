/*
 * Lets the user pick either a stackup layer or a project material and passes the pick to the owner
 * dialog. Entry 0 of the combo, "none", means the material edit counts; a later entry is a layer
 * and disables the edit. OnStackupSelChange keeps the two in line, OnSelectMaterial switches back
 * to "none", and OnOK reads the combo first and only then the edit, which must pass CheckMaterial.
 * Without an owner the list holds just "none" and no material passes the check.
 */
#include "substrate/SubstrateSelect.h"

#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Layout.h"
#include "platform/host/materials/Material.h"
#include "platform/host/materials/MaterialSelectDlg.h"
#include "substrate/SubstrateDefDlg.h"

namespace {

enum : unsigned {
    IDS_TITLE = 38537,            // "Select Dielectric"
    IDS_NOT_A_DIELECTRIC = 38589,  // "The selected material '%s' is not a valid dielectric material."
    IDS_NO_MATERIAL = 38590,      // "Please select a material."
};

// Layer kind of a dielectric layer.
constexpr int kDielectricLayer = 1;

// The brush of a layer's fill-pattern code: 1 solid, 2-7 hatched, any other hollow.
CBrush PatternBrush(int pattern, COLORREF color)
{
    // Indexed by pattern - 2, so the order counts: code 2 draws HS_BDIAGONAL, code 7 HS_VERTICAL.
    static constexpr int kHatches[] = {HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS, HS_FDIAGONAL, HS_HORIZONTAL, HS_VERTICAL};
    CBrush brush;
    if (pattern == 1)
        brush.CreateSolidBrush(color);
    else if (pattern >= 2 && pattern <= 7)
        brush.CreateHatchBrush(kHatches[pattern - 2], color);
    else
        brush.CreateStockObject(HOLLOW_BRUSH);
    return brush;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSubstrateSelect, CDialog)
ON_BN_CLICKED(3111, OnSelectMaterial)
END_MESSAGE_MAP()

CSubstrateSelect::CSubstrateSelect(CSubstrateDefDlg* owner, int kind) : CDialog(IDD, owner), m_owner(owner), m_kind(kind)
{
    m_stackup.onSelChange = [this] { OnStackupSelChange(); };
}

void CSubstrateSelect::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_STACKUP, m_stackup);
    DDX_Control(dx, IDC_MATERIAL, m_material);
}

BOOL CSubstrateSelect::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(LoadStringById(IDS_TITLE));
    // The count includes "none", so more than 1 means a dielectric layer exists and the first one
    // is preselected.
    m_stackup.SetCurSel(FillStackupCombo() > 1 ? 1 : 0);
    OnStackupSelChange();
    return TRUE;
}

int CSubstrateSelect::FillStackupCombo()
{
    m_stackup.ResetContent();
    // Added first, with null data: OnOK and OnDrawItem take index 0 as no layer and cast the data
    // of later entries to IStackupLayer.
    m_stackup.SetItemDataPtr(m_stackup.AddString(AString(L"none")), nullptr);
    CLayoutLayers* stackup = m_owner ? m_owner->GetStackup() : nullptr;
    if (stackup)
        for (IStackupLayer* layer : stackup->GetLayersByTypes({0, 1, 2}))
            if (layer->GetKind() == kDielectricLayer) m_stackup.SetItemDataPtr(m_stackup.AddString(layer->GetName()), layer);
    return m_stackup.GetCount();
}

void CSubstrateSelect::OnStackupSelChange()
{
    // With no selection (-1) the edit stays as it is.
    const int sel = m_stackup.GetCurSel();
    if (sel > 0) {
        m_material.SetWindowText(AString());
        m_material.EnableWindow(FALSE);
    } else if (sel == 0) {
        m_material.EnableWindow(TRUE);
    }
}

void CSubstrateSelect::OnSelectMaterial()
{
    // Done before the picker opens, so a cancelled pick still leaves the material edit in use.
    m_material.EnableWindow(TRUE);
    if (m_stackup.GetCount() > 0) m_stackup.SetCurSel(0);
    CMaterialDefMgr* materials = m_owner ? m_owner->GetMaterialManager() : nullptr;
    AString name;
    if (!materials || !SelectProjectMaterial(*materials, 1, m_material.GetWindowText().Trimmed(), name, this)) return;
    if (!name.empty()) {
        // A rejected material comes back as an empty name, which then clears the edit.
        CheckMaterial(name);
        m_material.SetWindowText(name);
    }
    // Refilling resets the combo, so "none" is selected again to keep the material as the source.
    if (FillStackupCombo() > 0) m_stackup.SetCurSel(0);
}

bool CSubstrateSelect::CheckMaterial(AString& name)
{
    CMaterialDefMgr* materials = m_owner ? m_owner->GetMaterialManager() : nullptr;
    const CMaterial* material = materials ? materials->FindMaterial(name) : nullptr;
    if (material && material->GetProperty(CMatProperty::kRelPermittivity)) return true;
    CSubstrateDefDlg::AskUser(*this, FormatResString(IDS_NOT_A_DIELECTRIC, name.c_str()), MB_ICONEXCLAMATION);
    // Emptied after the message, whose text needs the name.
    name.clear();
    return false;
}

void CSubstrateSelect::FocusMaterial()
{
    m_material.SetSel(0, -1);
    GotoDlgCtrl(&m_material);
}

void CSubstrateSelect::OnOK()
{
    const int sel = m_stackup.GetCurSel();
    if (sel > 0) {
        auto* layer = static_cast<IStackupLayer*>(m_stackup.GetItemDataPtr(sel));
        EndDialog(IDOK);
        if (m_owner) m_owner->ApplyStackupLayer(layer);
        return;
    }
    AString name = m_material.GetWindowText().Trimmed();
    if (name.empty()) {
        CSubstrateDefDlg::AskUser(*this, LoadStringById(IDS_NO_MATERIAL), MB_ICONEXCLAMATION);
        FocusMaterial();
        return;
    }
    // Only the local name is emptied on failure; the typed text stays in the edit, selected for
    // correction, and the dialog stays open.
    if (!CheckMaterial(name)) {
        FocusMaterial();
        return;
    }
    EndDialog(IDOK);
    if (m_owner) m_owner->ApplyMaterialByName(name);
}

void CSubstrateSelect::OnDrawItem(int controlId, DRAWITEMSTRUCT* item)
{
    if (controlId != IDC_STACKUP || !item || !item->hDC) {
        CDialog::OnDrawItem(controlId, item);
        return;
    }
    CDC& dc = *item->hDC;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const COLORREF background = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    dc.FillSolidRect(item->rcItem, background);
    dc.SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc.SetBkColor(background);
    const int index = static_cast<int>(item->itemID);
    // An item ID of -1, sent for an empty combo, ends here with just the background painted.
    if (index < 0 || index >= m_stackup.GetCount()) return;
    const int textTop = item->rcItem.top + 2;
    if (index == 0) {
        dc.TextOut(12, textTop, AString(L"none"));
        return;
    }
    const auto* layer = static_cast<const IStackupLayer*>(m_stackup.GetItemDataPtr(index));
    if (!layer) return;
    const CRect swatch(5, item->rcItem.top + 2, 65, item->rcItem.bottom - 2);
    CPen pen(PS_SOLID, 1, GetSysColor(selected ? COLOR_MENU : COLOR_WINDOWTEXT));
    // Rectangle fills with the selected brush; a hollow one leaves only the outline, and the
    // layer's pattern then goes inside it, one pixel in on each side.
    CBrush hollow;
    hollow.CreateStockObject(HOLLOW_BRUSH);
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&hollow);
    dc.Rectangle(swatch);
    const SLayerColor& c = layer->GetColor();
    const CBrush fill = PatternBrush(layer->GetPattern(), RGB(c.red, c.green, c.blue));
    dc.FillRect(CRect(swatch.left + 1, swatch.top + 1, swatch.right - 1, swatch.bottom - 1), &fill);
    // The old objects go back before pen and hollow are destroyed at the end of the function, as a
    // GDI object must not be deleted while selected.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    dc.TextOut(77, textTop, layer->GetName());
}
