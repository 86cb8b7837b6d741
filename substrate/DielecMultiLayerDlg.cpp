/*
 * Runs a dialog page on which one set of H, Er and TAND fields serves several dielectric layers,
 * selected with a spin control. Values live in m_layers, and the fields hold those of layer
 * m_current until GoToLayer copies them back and shows another layer. Leaving a layer by the spin
 * control requires valid fields; Validate walks through all layers. LoadFromDielectric and
 * StoreToDielectric exchange the whole set with the part. The flag m_changing keeps position
 * changes made by the code from being taken for the user's.
 */
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "substrate/DielecBase.h"
#include "substrate/DielecDlg.h"
#include "substrate/SubstrateDefDlg.h"

namespace {

constexpr double kNoBound = 1e30;
constexpr int kAny = Units::kAnyUnit;

// One row per visible field, not per layer. The names are placeholders that ShowLayer replaces
// with numbered ones such as "Er2". Of the three, only the loss tangent has a real upper limit,
// 0.1.
const CDielecBaseDlg::FieldSpec kLayerFields[] = {
    {3052, 3024, kParamH, L"H", 0.0, false, kNoBound, false, true, kAny},
    {3047, 0, kParamEr, L"Er", 1.0, true, kNoBound, false, true, kAny},
    {3048, 0, kParamTand, L"TAND", 0.0, true, 0.1, true, false, kAny},
};

// Turns the owner's messages off for a check, and back on after it.
class CQuietChecks {
public:
    // With quiet false, or without a validation object, m_validation is null and neither
    // constructor nor destructor touches the flag. Otherwise the earlier setting is saved before
    // it is switched off, so messages that were already off stay off afterwards.
    CQuietChecks(CValueValidation* validation, bool quiet)
        : m_validation(quiet ? validation : nullptr), m_was(validation && validation->m_bShowMessages)
    {
        if (m_validation) m_validation->m_bShowMessages = false;
    }
    ~CQuietChecks()
    {
        if (m_validation) m_validation->m_bShowMessages = m_was;
    }
    // A copy would restore the flag a second time, possibly while another check is still meant to
    // be quiet.
    CQuietChecks(const CQuietChecks&) = delete;
    CQuietChecks& operator=(const CQuietChecks&) = delete;

private:
    CValueValidation* m_validation;
    bool m_was;
};

}  // namespace

CDielecMultiLayerDlg::CDielecMultiLayerDlg(UINT templateId, CWnd* parent, int layers)
    : CDielecBaseDlg(templateId, parent), m_layers(static_cast<size_t>(layers))
{
    AddFields({std::begin(kLayerFields), std::end(kLayerFields)});
    // The starting thickness is one unit of the default length, taken through SI because
    // FloatValue is given the SI number together with the unit to show.
    const AString oneUnit =
        FloatValue(Units::ConvertToSI(1.0, Units::kLengthDefault), Units::kLengthDefault).GetValueText();
    for (Layer& l : m_layers) {
        l.h.m_strValue = oneUnit;
        l.er.m_strValue = AString(L"1.0");
        l.tand.m_strValue = AString(L"0.0");
    }
    // Until this is set, the edit's change notice finds no page and does nothing.
    m_layerEdit.page = this;
}

CDielecMultiLayerDlg::~CDielecMultiLayerDlg() = default;

void CDielecMultiLayerDlg::CLayerEdit::OnChange()
{
    if (page) page->OnLayerChange();
}

void CDielecMultiLayerDlg::DoDataExchange(CDataExchange* dx)
{
    CDielecBaseDlg::DoDataExchange(dx);
    DDX_Control(dx, IDC_LAYER, m_layerEdit);
    DDX_Control(dx, IDC_LAYER_SPIN, m_spin);
}

BOOL CDielecMultiLayerDlg::OnInitDialog()
{
    CDielecBaseDlg::OnInitDialog();
    // Attaching the buddy and setting range and position can alter the edit's text, which would
    // call OnLayerChange before the page is ready.
    m_changing = true;
    m_spin.SetBuddy(&m_layerEdit);
    m_spin.SetRange(1, GetLayerCount());
    m_spin.SetPos(m_current);
    m_changing = false;
    return TRUE;
}

void CDielecMultiLayerDlg::OnLayerChange()
{
    if (m_changing || !m_spin.HasWindow()) return;
    m_changing = true;
    BOOL invalid = FALSE;
    const int layer = m_spin.GetPos32(&invalid);
    // Text that yields no valid position is replaced by the position the control reports, so edit
    // and spin agree again.
    if (invalid) m_spin.SetPos(layer);
    if (layer != m_current) {
        bool ok = false;
        {
            // Only a change typed into the layer edit reports what stops it.
            CQuietChecks quiet(GetOwner(), CWnd::GetFocus() != &m_layerEdit);
            // The fields must be checked before GoToLayer, which stores them without any test of
            // its own.
            ok = ValidateFields();
        }
        if (ok) {
            GoToLayer(layer);
        } else {
            // The change is refused: the spin returns to the layer still shown, and the focused
            // edit is selected so that typing replaces its text.
            m_spin.SetPos(m_current);
            if (auto* focused = dynamic_cast<CEdit*>(CWnd::GetFocus())) focused->SetSel(0, -1);
        }
    }
    m_changing = false;
}

void CDielecMultiLayerDlg::GoToLayer(int layer)
{
    // The fields are read back while m_current still names the old layer; changing it first would
    // write them into the new one. Calling this with the current layer just stores the fields.
    Layer& was = Current();
    FindField(kParamH)->edit.GetValue(was.h);
    FindField(kParamEr)->edit.GetValue(was.er);
    FindField(kParamTand)->edit.GetValue(was.tand);
    m_current = layer;
    ShowLayer();
}

void CDielecMultiLayerDlg::ShowLayer()
{
    // The earlier flag is put back instead of false, because OnLayerChange may be the caller and
    // still needs its own guard.
    const bool changing = m_changing;
    m_changing = true;
    if (m_spin.HasWindow()) m_spin.SetPos(m_current);
    m_changing = changing;
    const AString labels[] = {AString::Format(L"H%d", m_current), AString::Format(L"Er%d", m_current),
                              AString::Format(L"TAND%d", m_current)};
    const int labelIds[] = {IDC_H_LABEL, IDC_ER_LABEL, IDC_TAND_LABEL};
    const int params[] = {kParamH, kParamEr, kParamTand};
    const Layer& l = Current();
    const SValueParam* values[] = {&l.h, &l.er, &l.tand};
    for (int i = 0; i < 3; ++i) {
        SetDlgItemText(labelIds[i], labels[i]);
        Field* f = FindField(params[i]);
        // Range messages then name the layer's own value, for example "H3".
        f->edit.SetRangeName(labels[i]);
        f->edit.SetValue(*values[i]);
    }
    ShowReference();
}

bool CDielecMultiLayerDlg::Validate()
{
    // The shown fields are checked first because the first GoToLayer stores them. A failure leaves
    // the faulty layer on the page: with layer 3 of 4 bad and layer 2 shown, the checks run 2, 1,
    // 2, 3 and stop there. Success ends on the last layer.
    if (!ValidateFields()) return false;
    for (int layer = 1; layer <= GetLayerCount(); ++layer) {
        GoToLayer(layer);
        if (!ValidateFields()) return false;
    }
    return true;
}

void CDielecMultiLayerDlg::LoadFromDielectric(const CDielecBase* part)
{
    if (!part) return;
    m_current = 1;
    for (int i = 0; i < GetLayerCount(); ++i) {
        Layer& l = m_layers[static_cast<size_t>(i)];
        l.h = part->Param(kParamH + i);
        l.er = part->Param(kParamEr + i);
        l.tand = part->Param(kParamTand + i);
        l.refKind = part->GetParams().refKinds[i];
        l.refName = part->GetParams().refNames[i];
    }
    // Not GoToLayer, which would overwrite the freshly loaded layer 1 with the old field contents.
    ShowLayer();
}

void CDielecMultiLayerDlg::StoreToDielectric(CDielecBase* part)
{
    if (!part) return;
    // Brings edits still in the fields into m_layers before the loop copies them.
    GoToLayer(m_current);
    DielectricParams& params = part->GetParams();
    for (int i = 0; i < GetLayerCount() && i < subs::kDielectricLayers; ++i) {
        const Layer& l = m_layers[static_cast<size_t>(i)];
        params.params[kParamH + i] = l.h;
        params.params[kParamEr + i] = l.er;
        params.params[kParamTand + i] = l.tand;
        // Each layer keeps the reference the page showed for it.
        params.refKinds[i] = l.refKind;
        params.refNames[i] = l.refName;
    }
}

void CDielecMultiLayerDlg::SetEr(const SValueParam& value) { SetField(kParamEr, value); }
void CDielecMultiLayerDlg::SetH(const SValueParam& value) { SetField(kParamH, value); }
void CDielecMultiLayerDlg::SetTAND(const SValueParam& value) { SetField(kParamTand, value); }

int CDielecMultiLayerDlg::GetReference(AString& name) const
{
    name = Current().refName;
    return Current().refKind;
}

void CDielecMultiLayerDlg::SetReference(int kind, const AString& name)
{
    // Goes straight to the shown layer's entry, so each layer keeps its own reference and nothing
    // has to be read back from a field.
    Current().refKind = kind;
    Current().refName = name;
}
