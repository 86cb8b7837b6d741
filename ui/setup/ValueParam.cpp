/*
 * Turns value texts into netlist assignments and moves them between a dialog control and a
 * FloatValue. SplitValueUnit parses a text into its number or expression and its unit,
 * FormatParamAssignment picks a spelling from that split, and GetNetlistText falls back on it when
 * no dialect is given. DDX_ValueText stands apart: it parses straight into the caller's FloatValue
 * and puts the old value back on a refusal.
 */
#include "ui/setup/ValueParam.h"

#include "netlist/IProductNetlist.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/values/Value.h"
#include "platform/mfc/Dialog.h"

namespace {

// An unparsed text inside braces: its own braces and line breaks would end the
// expression or the statement early.
AString BraceSafe(const AString& text)
{
    AString out = ReplaceControlChars(text);
    out.Replace(L'{', L'(');
    out.Replace(L'}', L')');
    return out;
}

} // namespace

bool SplitValueUnit(AString& text, AString& unit)
{
    text.Trim();
    Value value(Units::kNoUnit);
    if (!value.SetValueText(text, Units::kNoUnit)) return false;
    // Keeps the unit out of GetValueText while the scope lives, since the unit is returned on its
    // own.
    MustWriteUnitsScope units(false);
    text = value.GetValueText();
    unit = Units::GetUnitString(value.GetExplicitUnits());
    return true;
}

AString FormatParamAssignment(const AString& name, const AString& value)
{
    BRV_ASSERT_TEXT("ValueEdit", !name.empty(), "!name.empty()");
    AString text = value;
    AString unit;
    const bool parsed = SplitValueUnit(text, unit);
    // Tested after the split, which trims the text in place even when it fails.
    if (text.empty()) return AString();
    AString assigned;
    // Text "1" with unit "GHz" gives name=1GHz, "2*w" alone gives name={2*w}, and "2*w" with "mm"
    // gives name={(2*w)*1mm}; the inner parentheses make the unit factor apply to the whole
    // expression.
    if (!parsed)
        assigned = L"{" + BraceSafe(text) + L"}";
    else if (text.IsNumber())
        assigned = text + unit;
    else if (unit.empty())
        assigned = L"{" + text + L"}";
    else
        assigned = L"{(" + text + L")*1" + unit + L"}";
    return name + L"=" + assigned;
}

void SValueParam::SetName(const AString& name, bool flag1, bool flag2)
{
    m_strNetlistName = name;
    m_bFlag1 = flag1;
    m_bFlag2 = flag2;
}

AString SValueParam::GetNetlistText(IProductNetlist* netlist) const
{
    AString text;
    if (netlist) {
        const AString value = netlist->FormatValueText(m_strValue);
        if (!value.empty()) text = L" " + m_strNetlistName + L"=" + value;
    } else {
        const AString assignment = FormatParamAssignment(m_strNetlistName, m_strValue);
        if (!assignment.empty()) text = L" " + assignment;
    }
    // One parameter is one item of its statement, whatever the dialect let through.
    return ReplaceControlChars(text);
}

void DDX_ValueText(CDataExchange* dx, int id, FloatValue& value, const AString& format)
{
    CWnd* control = dx->m_pDlgWnd->GetDlgItem(id);
    if (!control) {
        dx->Fail();
        return;
    }
    if (!dx->m_bSaveAndValidate) {
        control->SetWindowText(value.GetValueText(format, true));
        return;
    }
    if (!control->IsWindowEnabled()) return;
    dx->PrepareEditCtrl(id);
    // The whole text: a cut expression could read as another valid value.
    const AString text = control->GetWindowText();
    if (value.GetUnitType() == Units::kNoUnitType) {
        dx->Fail();
        return;
    }
    // SetValueText can succeed and still leave another unit type behind, such as a length typed
    // for a frequency, so the old value is kept to undo that too.
    const FloatValue before = value;
    if (!value.SetValueText(text) || value.GetUnitType() != before.GetUnitType()) {
        value = before;
        dx->m_pDlgWnd->MessageBox(FormatResString(IDS_HOST_INVALID_VALUE, text),
                                  LoadStringById(IDS_HOST_INVALID_VALUE_CAPTION), MB_ICONERROR | MB_TOPMOST);
        dx->Fail();
    }
}
