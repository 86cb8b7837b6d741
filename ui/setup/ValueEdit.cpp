#include "ui/setup/ValueEdit.h"

#include "platform/host/core/StringTable.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/ValueKind.h"
#include "ui/setup/ValueParam.h"

namespace {

// Set while a value edit checks its text on a focus loss: the message box of a failed
// check takes the focus, and the focus loss it causes elsewhere must not check again.
bool g_checkRunning = false;

class CCheckRunning {
public:
    CCheckRunning() { g_checkRunning = true; }
    ~CCheckRunning() { g_checkRunning = false; }
    CCheckRunning(const CCheckRunning&) = delete;
    CCheckRunning& operator=(const CCheckRunning&) = delete;
};

// Keys of both controls of a field, before the dialog sees them: Enter becomes Tab; Tab
// and Shift+Tab record their direction and, with a target id, move the focus to that
// control of the parent or of the parent's parent (a key without a holder of the id is
// swallowed). Without a target the dialog's own navigation applies.
BOOL RouteFieldKey(CWnd& self, MSG* msg, int prevId, int nextId, int& direction)
{
    if (msg->message != WM_KEYDOWN) return FALSE;
    if (msg->wParam == static_cast<WPARAM>(VK_RETURN)) msg->wParam = static_cast<WPARAM>(VK_TAB);
    if (msg->wParam != static_cast<WPARAM>(VK_TAB)) return FALSE;
    const bool backward = GetKeyState(VK_SHIFT) < 0;
    direction = backward ? kTabBackward : kTabForward;
    const int target = backward ? prevId : nextId;
    if (target == -1) return FALSE;
    CWnd* holder = self.GetParent();
    CWnd* control = holder ? holder->GetDlgItem(target) : nullptr;
    if (!control && holder) {
        holder = holder->GetParent();
        control = holder ? holder->GetDlgItem(target) : nullptr;
    }
    if (!control) return TRUE;
    control->SetFocus();
    if (auto* dlg = dynamic_cast<CDialog*>(holder)) dlg->GotoDlgCtrl(control);
    return TRUE;
}

} // namespace

AString ComposeValueText(const AString& typed, const AString& boxUnit)
{
    // A scale letter without a unit is read in SI units, never scaled by the box's unit too.
    AString text = typed, unit = boxUnit;
    AString number, scaled;
    if (ReadScaleLetterInSI(text, Units::GetFullUnitType(unit, Units::kAnyUnit), number, scaled)) {
        text = number;
        unit = scaled;
    }
    AString composed;
    if (text.empty())
        composed = AString();
    else if (text.IsNumber())
        composed = text + unit;
    else if (unit.empty())
        composed = text;
    else
        composed = L"(" + text + L")" + unit;
    return composed.Trim();
}

// ---------------------------------------------------------------------------------------
// CUnitCombo

void CUnitCombo::FillUnits(int unitType, bool reset, bool unitlessTemperature)
{
    m_nUnitType = unitType;
    m_bUnitlessTemperature = unitlessTemperature;
    if (reset) {
        ResetContent();
        m_bEmptyInserted = false;
        AddString(AString());
    }
    if (!(unitlessTemperature && unitType == Units::kTemperature)) {
        std::vector<AString> choices;
        Units::GetTypeChoices(unitType, choices, true);
        for (const AString& c : choices) AddString(c);
    }
    SelectDefaultUnit();
    if (GetCount() == 0) Disable(true);
}

void CUnitCombo::SelectDefaultUnit()
{
    AString unit;
    if (!(m_bUnitlessTemperature && m_nUnitType == Units::kTemperature))
        unit = Units::GetUnitString(Units::GetDefaultUnits(m_nUnitType));
    SelectString(-1, unit);
}

int CUnitCombo::FindUnit(const AString& unitText) const
{
    if (unitText.empty()) return CB_ERR;
    const std::vector<AString>& entries = Items();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == unitText) return static_cast<int>(i);
    // Another spelling of a known unit finds the entry of that very unit only: "ghz" is
    // GHz, but "S" (siemens) is not "s" (seconds), nor "mH" MHz, nor "F" fah.
    if (const UnitDefinition* typed = Units::GetUnitDef(unitText, Units::kAnyUnit)) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].empty()) continue;
            const UnitDefinition* entry = Units::GetUnitDef(entries[i], Units::kAnyUnit);
            if (entry && entry->GetFullUnitType() == typed->GetFullUnitType()) return static_cast<int>(i);
        }
        return CB_ERR;
    }
    return FindStringExact(unitText);
}

void CUnitCombo::SelectUnit(const AString&, const AString& unitText)
{
    if (unitText.empty()) {
        SetCurSel(0);
        return;
    }
    const int at = FindUnit(unitText);
    if (at == CB_ERR)
        SelectDefaultUnit();
    else
        SetCurSel(at);
}

bool CUnitCombo::OffersUnit(const AString& unitText) const { return unitText.empty() || FindUnit(unitText) != CB_ERR; }

AString CUnitCombo::GetSelectedUnit() const
{
    AString unit;
    if (GetCurSel() != CB_ERR) GetLBText(GetCurSel(), unit);
    return unit;
}

void CUnitCombo::Disable(bool clear)
{
    if (!HasWindow() || !IsWindowEnabled()) return;
    if (clear) {
        if (!m_bSelSaved) {
            m_nSavedSel = GetCurSel();
            m_bSelSaved = true;
        }
        AString first;
        GetLBText(0, first);
        if (GetCount() == 0 || !first.empty()) {
            InsertString(0, AString());
            m_bEmptyInserted = true;
        }
        SetCurSel(0);
    } else {
        m_bSelSaved = false;
    }
    EnableWindow(FALSE);
}

void CUnitCombo::Enable(bool restore)
{
    if (!HasWindow() || IsWindowEnabled()) return;
    AString first;
    GetLBText(0, first);
    if (m_bEmptyInserted && GetCount() > 0 && first.empty()) {
        DeleteString(0);
        SelectDefaultUnit();
        m_bEmptyInserted = false;
    }
    if (GetCount() == 0) return;
    EnableWindow(TRUE);
    if (restore && m_bSelSaved) {
        SetCurSel(m_nSavedSel);
        m_bSelSaved = false;
    }
}

BOOL CUnitCombo::PreTranslateMessage(MSG* msg)
{
    int direction = kTabNone;
    return RouteFieldKey(*this, msg, m_nPrevCtrlID, m_nNextCtrlID, direction);
}

// ---------------------------------------------------------------------------------------
// CValueEdit

CValueEdit::CValueEdit() : m_crBackground(GetSysColor(COLOR_WINDOW)), m_brBackground(m_crBackground) {}

bool CValueEdit::IsCheckRunning() { return g_checkRunning; }

bool CValueEdit::ShowsMessages() const { return m_pValidator && m_pValidator->m_bShowMessages; }

void CValueEdit::AttachUnitCombo(CUnitCombo* combo, int unitType, bool unitlessTemperature)
{
    m_pUnitCombo = combo;
    if (!combo) return;
    combo->FillUnits(unitType, true, unitlessTemperature);
    combo->SetCurSel(0);
}

void CValueEdit::SetRange(CValueValidation* validator, const AString& name, double minimum, double maximum,
                          bool minInclusive, bool maxInclusive, bool emptyAllowed, int unitType)
{
    m_pValidator = validator;
    Init(name, minimum, maximum, minInclusive, maxInclusive, emptyAllowed, unitType);
}

void CValueEdit::SetRangeFrom(CValueValidation* validator, const SValueRange* range)
{
    m_pValidator = validator;
    if (range) static_cast<SValueRange&>(*this) = *range;
}

bool CValueEdit::SetValueText(const AString& text)
{
    AString value = text;
    AString unit;
    bool ok = m_pValidator ? m_pValidator->ValidateQuietly(value, unit) : true;
    if (m_pUnitCombo && !m_pUnitCombo->OffersUnit(unit)) {
        // A stored unit the box does not list stays with its number in the edit, with the
        // empty unit: shown as stored, never turned into the box's default unit.
        if (!(m_pValidator && m_pValidator->KeepsUnlistedUnit(unit))) ok = false;
        value = ComposeValueText(value, unit);
        unit.clear();
    }
    SetWindowText(value);
    if (m_pUnitCombo) m_pUnitCombo->SelectUnit(value, unit);
    m_bTextSaved = false;
    return ok;
}

bool CValueEdit::SetValue(const SValueParam& param) { return SetValueText(param.m_strValue); }

bool CValueEdit::GetValueText(AString& text)
{
    AString value = GetWindowText();
    AString unit = m_pUnitCombo ? m_pUnitCombo->GetSelectedUnit() : AString();
    bool ok = m_pValidator ? m_pValidator->ValidateQuietly(value, unit) : true;
    if (m_pUnitCombo && !m_pUnitCombo->OffersUnit(unit) && !(m_pValidator && m_pValidator->KeepsUnlistedUnit(unit)))
        ok = false;
    text = ComposeValueText(value, unit);
    return ok;
}

bool CValueEdit::GetValue(SValueParam& param)
{
    AString text;
    const bool ok = GetValueText(text);
    param.m_strValue = text.Trimmed();
    return ok;
}

bool CValueEdit::CheckText(bool& changed, bool& empty)
{
    changed = false;
    empty = false;
    m_bValid = true;
    if (!m_pValidator) return true;
    AString text = GetWindowText().Trimmed();
    AString unit = m_pUnitCombo ? m_pUnitCombo->GetSelectedUnit() : AString();
    const AString typed = text;
    bool ok = m_pValidator->Validate(text, unit, *this);
    // A typed unit of another kind than the box's would be swapped for the box's default
    // unit: refused, and the typed text kept for the user to mend; unless the validator
    // keeps such a unit in the edit, with no unit in the box.
    if (ok && m_pUnitCombo && !m_pUnitCombo->OffersUnit(unit)) {
        if (m_pValidator->KeepsUnlistedUnit(unit)) {
            text = ComposeValueText(text, unit);
            unit.clear();
        } else {
            m_pValidator->SetLastError(LoadStringById(IDS_VALUE_UNIT_TYPE));
            ok = false;
        }
    }
    empty = text.empty();
    // An empty text is never drawn red.
    m_bValid = empty || ok;
    Invalidate();
    UpdateWindow();
    if (ok) {
        SetWindowText(text);
        if (m_pUnitCombo) {
            changed = !text.EqualsNoCase(typed);
            m_pUnitCombo->SelectUnit(text, unit);
        }
    } else if (ShowsMessages()) {
        m_pValidator->ShowError();
        SetSel(0, -1);
        SetFocus();
    }
    return ok;
}

bool CValueEdit::Validate()
{
    bool changed = false, empty = false;
    return CheckText(changed, empty);
}

void CValueEdit::Disable(bool clear)
{
    if (!HasWindow() || !IsWindowEnabled()) return;
    EnableWindow(FALSE);
    if (clear) {
        if (!m_bTextSaved) {
            m_strSavedText = GetWindowText();
            m_bTextSaved = true;
        }
        SetWindowText(AString());
    } else {
        m_bTextSaved = false;
    }
    if (m_pUnitCombo) m_pUnitCombo->Disable(clear);
}

void CValueEdit::Enable(bool restore)
{
    if (!HasWindow() || IsWindowEnabled()) return;
    EnableWindow(TRUE);
    if (restore && m_bTextSaved) {
        m_bTextSaved = false;
        SetWindowText(m_strSavedText);
    }
    if (m_pUnitCombo && !GetWindowText().empty()) m_pUnitCombo->Enable(restore);
}

BOOL CValueEdit::ShowWindow(int cmd)
{
    const BOOL was = CEdit::ShowWindow(cmd);
    if (m_pUnitCombo) m_pUnitCombo->ShowWindow(cmd);
    return was;
}

void CValueEdit::OnKillFocus(CWnd* newWnd)
{
    CEdit::OnKillFocus(newWnd);
    const int direction = m_nTabDirection;
    // The direction belongs to this one focus loss, whatever happens below.
    m_nTabDirection = kTabNone;
    // A red field left again without typing shows no second message; and no check runs
    // inside another one.
    if (!m_bValid || g_checkRunning) return;
    CCheckRunning running;
    bool changed = false, empty = false;
    if (direction != kTabNone) {
        if (CheckText(changed, empty)) {
            // A text the check rewrote (a typed unit moved into the box) or an empty one
            // needs no unit: Tab passes over the box.
            if (m_pUnitCombo && direction == kTabForward && newWnd == m_pUnitCombo && (changed || empty))
                m_pUnitCombo->PostMessage(WM_KEYDOWN, static_cast<WPARAM>(VK_TAB), 0);
        } else if (ShowsMessages()) {
            SetFocus();
        }
        return;
    }
    // Toward Cancel nothing is checked.
    if (newWnd && newWnd->GetDlgCtrlID() == IDCANCEL) return;
    if (!CheckText(changed, empty) && ShowsMessages()) SetFocus();
}

void CValueEdit::OnChar(UINT ch, UINT repeat, UINT flags)
{
    m_bValid = true;
    CEdit::OnChar(ch, repeat, flags);
}

void CValueEdit::OnChange()
{
    m_bValid = true;
    if (m_pUnitCombo) m_pUnitCombo->Enable(true);
}

BOOL CValueEdit::PreTranslateMessage(MSG* msg)
{
    return RouteFieldKey(*this, msg, m_nPrevCtrlID, m_nNextCtrlID, m_nTabDirection);
}

HBRUSH CValueEdit::CtlColor(CDC* dc, UINT)
{
    if (m_bValid) return nullptr;
    dc->SetTextColor(RGB(255, 0, 0));
    dc->SetBkMode(TRANSPARENT);
    return &m_brBackground;
}
