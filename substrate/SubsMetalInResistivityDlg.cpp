/*
 * Edits a surface resistivity with its thickness and frequency through three value edits, each
 * tied to its own unit combo. Loading and storing pass the three values, and the base page's
 * roughness, between the edits and a metal part.
 */
#include "platform/host/values/Units.h"
#include "substrate/SubsMetalPages.h"
#include "substrate/SubstrateDefDlg.h"

CSubsMetalInResistivityDlg::CSubsMetalInResistivityDlg(CWnd* parent) : CSubsMetalBaseDlg(IDD, parent) {}

void CSubsMetalInResistivityDlg::DoDataExchange(CDataExchange* dx)
{
    CSubsMetalBaseDlg::DoDataExchange(dx);
    DDX_Control(dx, IDC_RS, m_rs);
    DDX_Control(dx, IDC_TS, m_ts);
    DDX_Control(dx, IDC_F, m_f);
    DDX_Control(dx, IDC_RS_UNIT, m_rsUnit);
    DDX_Control(dx, IDC_TS_UNIT, m_tsUnit);
    DDX_Control(dx, IDC_F_UNIT, m_fUnit);
}

BOOL CSubsMetalInResistivityDlg::OnInitDialog()
{
    CSubsMetalBaseDlg::OnInitDialog();
    struct Field {
        CValueEdit& edit;
        CUnitCombo& unit;
        int unitType;
        const wchar_t* name;
    };
    // The three rows differ in unit type and in the name handed to the range; the limits, 0 to
    // 1e30, are the same for each.
    const Field fields[] = {{m_rs, m_rsUnit, Units::kResistance, L"Surface Resistivity"},
                            {m_ts, m_tsUnit, Units::kLength, L"Thickness"},
                            {m_f, m_fUnit, Units::kFrequency, L"Frequency"}};
    for (const Field& f : fields) {
        f.edit.AttachUnitCombo(&f.unit, f.unitType);
        f.edit.SetRange(GetOwner(), AString(f.name), 0.0, 1e30, true, false, false, Units::kAnyUnit);
    }
    m_rs.SetPrevCtrlID(IDC_METAL_TYPE);
    // FALSE keeps the dialog manager from moving the focus to the first control.
    return FALSE;
}

void CSubsMetalInResistivityDlg::LoadFromMetal(const CSubsMetalBase* part)
{
    const auto* r = dynamic_cast<const CSubsMetalInResistivity*>(part);
    // A part of another class leaves the edits as they are, roughness included.
    if (!r) return;
    m_rs.SetValue(r->RS());
    m_ts.SetValue(r->TS());
    m_f.SetValue(r->F());
    RoughnessEdit().SetValue(part->Roughness());
}

void CSubsMetalInResistivityDlg::StoreToMetal(CSubsMetalBase* part)
{
    auto* r = dynamic_cast<CSubsMetalInResistivity*>(part);
    // A part of another class is left unchanged.
    if (!r) return;
    m_rs.GetValue(r->RS());
    m_ts.GetValue(r->TS());
    m_f.GetValue(r->F());
    RoughnessEdit().GetValue(part->Roughness());
}

bool CSubsMetalInResistivityDlg::Validate()
{
    // Stops at the first field that fails, so the base page's check runs last, on good values.
    return m_rs.Validate() && m_ts.Validate() && m_f.Validate() && CSubsMetalBaseDlg::Validate();
}
