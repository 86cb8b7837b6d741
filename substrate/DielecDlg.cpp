/*
 * Runs the dialog pages that edit one dielectric part, each little more than a list of field
 * descriptions that drives binding, ranges, validation, loading and storing. Values pass from the
 * part into the edits on load and back on store; storing does not validate, so Validate is a
 * separate call to make first. Beside the fields a page keeps a reference, a kind and a name,
 * which applying a material or a stackup layer sets and the Edit button clears. Changing the
 * reference leaves the controls as they are until ShowReference runs. The owner is handed to the
 * fields while the dialog initialises, so it has to be set before that.
 */
#include "substrate/DielecDlg.h"

#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Layout.h"
#include "platform/host/materials/Material.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "substrate/DielecBase.h"
#include "substrate/SubstrateDef.h"
#include "substrate/SubstrateDefDlg.h"
#include "substrate/SubstrateSelect.h"

namespace {

// An ordinary finite number, so a field without a real upper limit goes through the same range
// arguments as one with a limit.
constexpr double kNoBound = 1e30;
constexpr int kAny = Units::kAnyUnit;
constexpr int kPlain = Units::kUnitless;

// Questions before a reference is dropped.
enum : unsigned {
    IDS_EDIT_MATERIAL_ONLY = 38583,
    IDS_EDIT_STACKUP_LAYER = 38584,
    IDS_EDIT_MATERIAL = 38585,
};

using Spec = CDielecBaseDlg::FieldSpec;

// The fields of the pages, in their order of validation.
constexpr Spec H{3052, 3024, kParamH, L"H", 0.0, false, kNoBound, false, true, kAny};
Spec Hu(bool required) { return {3046, 3053, kParamHU, L"Hu", 0.0, false, kNoBound, false, required, kAny}; }
// HL differs by page: the slotline requires it but accepts 0, the suspended stripline requires a
// value above 0, and the coplanar page lets it stay empty but still excludes 0.
Spec Hl(bool zeroAllowed, bool required)
{
    return {3064, 3067, kParamHL, L"HL", 0.0, zeroAllowed, kNoBound, false, required, kAny};
}
constexpr Spec B{3060, 3061, kParamB, L"B", 0.0, false, kNoBound, false, true, kAny};
constexpr Spec BL{3062, 3063, kParamBL, L"BL", 0.0, false, kNoBound, false, true, kAny};
// The minimum is included: 1 is in range, 0.99 is not.
Spec Er(int unitType) { return {3047, 0, kParamEr, L"Er", 1.0, true, kNoBound, false, true, unitType}; }
// Both ends are included, so 0 and 0.1 are in range and 0.11 is not; the field may stay empty.
Spec Tand(int unitType) { return {3048, 0, kParamTand, L"TAND", 0.0, true, 0.1, true, false, unitType}; }
constexpr Spec Tanm{3049, 0, kParamTanm, L"TANM", 0.0, true, 0.1, true, false, kPlain};
constexpr Spec MSat{3050, 0, kParamMSat, L"MSat", 0.0, true, kNoBound, false, false, kPlain};
constexpr Spec MRem{3051, 0, kParamMRem, L"MRem", 0.0, true, kNoBound, false, false, kPlain};
constexpr Spec Ur{3071, 0, kParamUr, L"Ur", 1.0, true, kNoBound, false, false, kAny};

// The value text of a material's property, as GetMaterialPropertyValue reads it.
bool GetMaterialPropertyText(const CMaterial* material, int id, AString& text)
{
    Value value;
    // A property the material lacks leaves the caller's text untouched.
    if (!GetMaterialPropertyValue(material, id, value)) return false;
    text = value.GetValueText();
    return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDielecBaseDlg, CDialog)
ON_BN_CLICKED(3056, OnEditReference)
ON_BN_CLICKED(3055, OnSelectSource)
END_MESSAGE_MAP()

CDielecBaseDlg::CDielecBaseDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CDielecBaseDlg::~CDielecBaseDlg() = default;

void CDielecBaseDlg::AddFields(const std::vector<FieldSpec>& specs)
{
    for (const FieldSpec& s : specs) {
        // Each field is allocated on its own because its edit and unit box are bound to windows
        // and the edit is given the unit box's address; growing the vector must not move them.
        auto f = std::make_unique<Field>();
        f->spec = s;
        m_fields.push_back(std::move(f));
    }
}

// Null when the page has no field for that record, which is how SetField comes to ignore such
// values.
CDielecBaseDlg::Field* CDielecBaseDlg::FindField(int param)
{
    for (auto& f : m_fields)
        if (f->spec.param == param) return f.get();
    return nullptr;
}

void CDielecBaseDlg::SetField(int param, const SValueParam& value)
{
    if (Field* f = FindField(param)) f->edit.SetValue(value);
}

void CDielecBaseDlg::DoDataExchange(CDataExchange* dx)
{
    for (auto& f : m_fields) {
        DDX_Control(dx, f->spec.control, f->edit);
        if (f->spec.unitBox) DDX_Control(dx, f->spec.unitBox, f->unit);
    }
}

BOOL CDielecBaseDlg::OnInitDialog()
{
    // The base call binds the edits and unit boxes through DoDataExchange, so it has to come
    // before they are set up below.
    CDialog::OnInitDialog();
    // Edit has nothing to drop until ShowReference finds a reference.
    if (CWnd* edit = GetDlgItem(IDC_EDIT)) edit->EnableWindow(FALSE);
    for (auto& f : m_fields) {
        const FieldSpec& s = f->spec;
        if (s.unitBox) f->edit.AttachUnitCombo(&f->unit, Units::kLength);
        f->edit.SetRange(m_owner, AString(s.name), s.minimum, s.maximum, s.minIncluded, s.maxIncluded, !s.required,
                         s.unitType);
    }
    return TRUE;
}

// Fields are checked in the order of the page's list, and those after the first failure are not
// checked, so reordering a list changes which error comes up first.
bool CDielecBaseDlg::ValidateFields()
{
    for (auto& f : m_fields)
        if (!f->edit.Validate()) return false;
    return true;
}

CDielecBase* CDielecBaseDlg::CreateDielectric()
{
    CDielecBase* part = CreateDielectricPart(GetKind(), m_owner);
    // Only what the page stores is overwritten; the other parameters keep what the factory gave
    // them. A null part from the factory is ignored here and returned as null.
    StoreToDielectric(part);
    return part;
}

int CDielecBaseDlg::GetReference(AString& name) const
{
    name = m_refName;
    return m_refKind;
}

void CDielecBaseDlg::SetReference(int kind, const AString& name)
{
    m_refKind = kind;
    m_refName = name;
}

void CDielecBaseDlg::ShowReference()
{
    AString name;
    const int kind = GetReference(name);
    // Material-only pages show even a stackup-layer kind under the material label, so at most one
    // of the two labels is visible; with kRefValue both are hidden and the fields can be edited.
    const bool material = kind == kRefMaterial || (kind == kRefStackupLayer && UsesMaterialReferenceOnly());
    const bool layer = kind == kRefStackupLayer && !UsesMaterialReferenceOnly();
    if (CWnd* label = GetDlgItem(IDC_MATERIAL_REFERENCE)) {
        if (material) label->SetWindowText(L"Material reference: " + name);
        label->ShowWindow(material ? SW_SHOW : SW_HIDE);
    }
    if (CWnd* label = GetDlgItem(IDC_LAYER_REFERENCE)) {
        if (layer) label->SetWindowText(L"Layer reference: " + name);
        label->ShowWindow(layer ? SW_SHOW : SW_HIDE);
    }
    // What a reference gives is not edited here.
    const bool shown = material || layer;
    // Pages differ in their controls, so an identifier the page lacks is skipped.
    for (int id : {IDC_ER, IDC_UR, IDC_TAND, IDC_TANM, IDC_MSAT, IDC_MREM})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(shown ? FALSE : TRUE);
    if (CWnd* edit = GetDlgItem(IDC_EDIT)) edit->EnableWindow(shown ? TRUE : FALSE);
    // A stackup layer gives the thickness as well; a material does not.
    for (int id : {IDC_H, IDC_B, IDC_H_UNIT, IDC_B_UNIT})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(layer ? FALSE : TRUE);
}

void CDielecBaseDlg::OnSelectSource()
{
    // The choice reaches this page through the owner, which forwards it to the page shown.
    CSubstrateSelect select(m_owner, CSubstrateSelect::kDielectric);
    if (select.DoModal() != IDOK) return;
    ShowReference();
    if (CWnd* edit = GetDlgItem(IDC_EDIT)) edit->EnableWindow(TRUE);
}

void CDielecBaseDlg::OnEditReference()
{
    AString name;
    const int kind = GetReference(name);
    unsigned question = 0;
    if (kind == kRefStackupLayer)
        question = UsesMaterialReferenceOnly() ? IDS_EDIT_MATERIAL_ONLY : IDS_EDIT_STACKUP_LAYER;
    else if (kind == kRefMaterial)
        question = IDS_EDIT_MATERIAL;
    // Plain values have no reference to drop, so the click ends without a question.
    if (!question) return;
    const AString text = FormatResString(question, name.c_str());
    if (CSubstrateDefDlg::AskUser(*this, text, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // Only the link is dropped: the values taken from the source stay in the fields and become
    // editable.
    SetReference(kRefValue, AString());
    ShowReference();
}

void CDielecBaseDlg::ApplyMaterial(const CMaterial* material, const SValueParam* thickness)
{
    if (!material) return;
    SetReference(kRefMaterial, material->GetName());
    struct Property {
        int id;
        // The setters are virtual, so the call through this pointer reaches the page's own
        // version, and a page without the field ignores the value.
        void (CDielecBaseDlg::*set)(const SValueParam&);
    };
    const Property properties[] = {{CMatProperty::kRelPermittivity, &CDielecBaseDlg::SetEr},
                                   {CMatProperty::kDielectricLossTangent, &CDielecBaseDlg::SetTAND},
                                   {CMatProperty::kMagneticLossTangent, &CDielecBaseDlg::SetTANM}};
    for (const Property& p : properties) {
        SValueParam value;
        // A property the material lacks keeps the field's present value instead of clearing it.
        if (!GetMaterialPropertyText(material, p.id, value.m_strValue)) continue;
        value.m_strValue = value.m_strValue.Trimmed();
        (this->*p.set)(value);
    }
    if (thickness) SetH(*thickness);
}

void CDielecBaseDlg::ApplyStackupLayer(IStackupLayer* layer)
{
    ILayerMakeup* makeup = layer ? layer->GetMakeup() : nullptr;
    if (!makeup || makeup->GetCount() < 1 || !m_owner) return;
    SValueParam thickness;
    thickness.m_strValue = makeup->GetThickness(0).GetValueText().Trimmed();
    const CMaterial* material = m_owner->FindMaterial(makeup->GetMaterialName(0));
    // Checked before anything is changed, so an unknown material leaves both the fields and the
    // reference as they were.
    if (!material) return;
    ApplyMaterial(material, &thickness);
    // Must follow ApplyMaterial, which has just recorded a material reference; in the opposite
    // order the layer reference would be overwritten. Material-only pages keep the material's
    // name.
    if (!UsesMaterialReferenceOnly()) SetReference(kRefStackupLayer, layer->GetName());
}

// ---------------------------------------------------------------------------------------
// Pages of one layer

CDielecSingleLayerDlg::CDielecSingleLayerDlg(UINT templateId, CWnd* parent, const std::vector<FieldSpec>& fields)
    : CDielecBaseDlg(templateId, parent)
{
    AddFields(fields);
}

void CDielecSingleLayerDlg::LoadFromDielectric(const CDielecBase* part)
{
    if (!part) return;
    for (auto& f : m_fields) f->edit.SetValue(part->Param(f->spec.param));
    // A one-layer page uses only the first of the part's layer references.
    SetReference(part->GetParams().refKinds[0], part->GetParams().refNames[0]);
}

void CDielecSingleLayerDlg::StoreToDielectric(CDielecBase* part)
{
    if (!part) return;
    for (auto& f : m_fields) f->edit.GetValue(part->Param(f->spec.param));
    AString name;
    // GetReference returns the kind and fills the name, so it has to run before the name is
    // stored.
    part->GetParams().refKinds[0] = GetReference(name);
    part->GetParams().refNames[0] = name;
}

void CDielecSingleLayerDlg::SetEr(const SValueParam& value) { SetField(kParamEr, value); }
void CDielecSingleLayerDlg::SetH(const SValueParam& value) { SetField(kParamH, value); }
void CDielecSingleLayerDlg::SetTAND(const SValueParam& value) { SetField(kParamTand, value); }
void CDielecSingleLayerDlg::SetTANM(const SValueParam& value) { SetField(kParamTanm, value); }

// Unlike the other one-layer pages, this one takes Er and TAND as unitless.
CDielecMicrostripDlg::CDielecMicrostripDlg(CWnd* parent)
    : CDielecSingleLayerDlg(3027, parent, {H, Hu(false), Er(kPlain), Tand(kPlain), Tanm, MSat, MRem})
{
}
CDielecStriplineDlg::CDielecStriplineDlg(CWnd* parent) : CDielecSingleLayerDlg(3028, parent, {B, Er(kAny), Tand(kAny)})
{
}
CDielecOffStriplineDlg::CDielecOffStriplineDlg(CWnd* parent)
    : CDielecSingleLayerDlg(3029, parent, {B, BL, Er(kAny), Tand(kAny)})
{
}
CDielecCopWaveguideDlg::CDielecCopWaveguideDlg(CWnd* parent)
    : CDielecSingleLayerDlg(3030, parent, {H, Hu(false), Hl(false, false), Er(kAny), Tand(kAny)})
{
}
CDielecGrCopWaveguideDlg::CDielecGrCopWaveguideDlg(CWnd* parent)
    : CDielecSingleLayerDlg(3031, parent, {H, Hu(false), Er(kAny), Tand(kAny)})
{
}
CDielecSusStriplineDlg::CDielecSusStriplineDlg(CWnd* parent)
    : CDielecSingleLayerDlg(3032, parent, {H, Hu(true), Hl(false, true), Er(kAny), Tand(kAny)})
{
}
CDielecSlotlineDlg::CDielecSlotlineDlg(CWnd* parent)
    : CDielecSingleLayerDlg(3033, parent, {H, Hu(true), Hl(true, true), Er(kAny), Tand(kAny)})
{
}
CDielecRectWaveguideDlg::CDielecRectWaveguideDlg(CWnd* parent)
    : CDielecSingleLayerDlg(3035, parent, {Er(kAny), Ur, Tand(kAny)})
{
}

void CDielecRectWaveguideDlg::LoadFromDielectric(const CDielecBase* part)
{
    CDielecSingleLayerDlg::LoadFromDielectric(part);
    // A waveguide is filled with a material, not placed in a stackup layer.
    AString name;
    // A layer reference found in the part becomes plain values here, and the next store writes
    // that back. A null part leaves the page's reference alone.
    if (part && GetReference(name) == kRefStackupLayer) SetReference(kRefValue, AString());
}

// ---------------------------------------------------------------------------------------
// The reference page

CDielecReferenceDlg::CDielecReferenceDlg(CWnd* parent) : CDielecBaseDlg(3149, parent) {}

void CDielecReferenceDlg::LoadFromDielectric(const CDielecBase* part)
{
    if (part) SetReference(part->GetParams().refKinds[0], part->GetParams().refNames[0]);
}

// With no value fields, only the first layer's reference is written; the part's parameters stay
// untouched.
void CDielecReferenceDlg::StoreToDielectric(CDielecBase* part)
{
    if (!part) return;
    AString name;
    part->GetParams().refKinds[0] = GetReference(name);
    part->GetParams().refNames[0] = name;
}
