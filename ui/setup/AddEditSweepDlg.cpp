/*
 * Edits the sweep of one variable as a list of text lines, each a single value or a keyword with
 * three fields. Add checks the entry fields and appends a line; Remove takes a line out of the
 * list and back into the fields. On opening, the stored text is split into lines, and OK joins
 * them with blanks again after checking each. The variable chosen decides the units on offer and
 * whether the offset box applies. The derived dialog supplies the design's variable scope and puts
 * the setup's intrinsic variables first.
 */
#include "ui/setup/AddEditSweepDlg.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "module/ModuleDesktop.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/ValueKind.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/ValueText.h"
#include "setups/OrvelSimSetup.h"
#include "setups/SetupMessageBox.h"

namespace {

// Indexed by m_kind, which is also the distance of a kind's radio button from IDC_KIND_SINGLE. The
// order here, the button ids and the numbers from GetSweepType must stay in step.
const wchar_t* const kKindKeywords[] = {L"", L"LIN", L"LINC", L"DEC", L"OCT", L"ESTP"};
constexpr unsigned IDS_INVALID_SWEEP = 60575;
constexpr unsigned IDS_STEP_TOO_BIG = 60580;

// A design that offers no variables: the editor parses plain numbers only.
IValueDesign* OrPlainValues(IValueDesign* design)
{
    return design ? design : PlainNumberDesign();
}

// The kind a line's keyword selects, kSingle for a single value.
int KindOfLine(const AString& line, AString& rest)
{
    const size_t blank = line.find(L' ');
    if (blank != AString::npos) {
        const int type = SweepDefinition::GetSweepType(line.substr(0, blank));
        if (type > 0) {
            rest = AString(line.substr(blank + 1)).Trimmed();
            return type;
        }
    }
    rest = line;
    return CAddEditSweepDlg::kSingle;
}

// Runs of blanks count as one separator, so the result holds no empty tokens: " a  b " gives "a"
// and "b".
std::vector<AString> SplitAtBlanks(const AString& text)
{
    std::vector<AString> tokens;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && valtext::IsBlank(text[i])) ++i;
        size_t j = i;
        while (j < text.size() && !valtext::IsBlank(text[j])) ++j;
        // After trailing blanks i is already at the end and j equals i; without this test an empty
        // token would be added.
        if (j > i) tokens.emplace_back(text.substr(i, j - i));
        i = j;
    }
    return tokens;
}

} // namespace

BEGIN_MESSAGE_MAP(CAddEditSweepDlg, CResizableDialog)
ON_BN_CLICKED(CAddEditSweepDlg::IDC_KIND_SINGLE, OnKindSingle)
ON_BN_CLICKED(CAddEditSweepDlg::IDC_KIND_SINGLE + 1, OnKindLinearStep)
ON_BN_CLICKED(CAddEditSweepDlg::IDC_KIND_SINGLE + 2, OnKindLinearCount)
ON_BN_CLICKED(CAddEditSweepDlg::IDC_KIND_SINGLE + 3, OnKindDecade)
ON_BN_CLICKED(CAddEditSweepDlg::IDC_KIND_SINGLE + 4, OnKindOctave)
ON_BN_CLICKED(CAddEditSweepDlg::IDC_KIND_EXPONENTIAL, OnKindExponential)
ON_BN_CLICKED(CAddEditSweepDlg::IDC_ADD, OnAdd)
ON_BN_CLICKED(CAddEditSweepDlg::IDC_REMOVE, OnRemove)
ON_BN_CLICKED(CAddEditSweepDlg::IDC_DELETE, OnDelete)
END_MESSAGE_MAP()

CAddEditSweepDlg::CAddEditSweepDlg(IValueDesign* design, OrvelSimulationSetup* simSetup, bool offsetCapable,
                                   std::vector<AString> reservedNames, UINT templateId, CWnd* parent)
    : CResizableDialog(templateId, parent), CValueValidation(OrPlainValues(design)), m_reserved(std::move(reservedNames)),
      m_simSetup(simSetup), m_offsetCapable(offsetCapable)
{
}

// Switches the dialog to editing an existing sweep and has to be called before it opens, since
// OnInitDialog reads the preset name, text and mode. The results start out equal to the presets.
void CAddEditSweepDlg::SetSweep(const AString& name, const AString& sweepText, bool offset)
{
    m_resultName = m_presetName = name;
    m_resultText = m_presetText = sweepText;
    m_offset = offset;
    m_editMode = true;
    GivesBackWhenLeftAsOpened();
}

// The return value tells whether the offset has a meaning for the selected variable; offset is
// written in both cases.
bool CAddEditSweepDlg::GetOffset(bool& offset) const
{
    offset = m_offset;
    return m_offsetApplies;
}

// Adds to what the list already holds and lets the first of two equal names win, ignoring case.
// Entries passed in therefore hide design or editor variables, and those hide project variables.
// The editor's variables are used just when the design has none of its own to offer.
void CAddEditSweepDlg::AppendVariables(std::vector<Variable*>& variables)
{
    std::vector<Variable*> found;
    if (VariableServer* design = m_pIDesign->GetDesignVariables())
        design->GetVariables(found);
    else if (IVariableServer* editor = m_pIDesign->GetEditorVariableServer())
        editor->GetVariables(found);
    if (VariableServer* project = m_pIDesign->GetProjectVariables()) project->GetVariables(found);
    for (Variable* v : found) {
        const bool known = std::any_of(variables.begin(), variables.end(),
                                       [v](const Variable* w) { return w->GetName().EqualsNoCase(v->GetName()); });
        if (!known) variables.push_back(v);
    }
}

// UpdateData(TRUE) in OnAdd and OnOK comes through here, which is how the check box reaches
// m_offset. The edit fields are bound as controls and their text is read directly.
void CAddEditSweepDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_VARIABLE, m_variableList);
    DDX_Control(dx, IDC_START, m_start);
    DDX_Control(dx, IDC_STOP, m_stop);
    DDX_Control(dx, IDC_STEP, m_step);
    DDX_Control(dx, IDC_COUNT, m_count);
    DDX_Control(dx, IDC_START_UNIT, m_startUnit);
    DDX_Control(dx, IDC_STOP_UNIT, m_stopUnit);
    DDX_Control(dx, IDC_STEP_UNIT, m_stepUnit);
    DDX_Control(dx, IDC_VALUES, m_values);
    DDX_Check(dx, IDC_OFFSET, m_offset);
}

BOOL CAddEditSweepDlg::OnInitDialog()
{
    // Has to come first, because it binds the controls that the rest of the method uses.
    CResizableDialog::OnInitDialog();
    m_resizer.Add(L"Variable", IDC_VARIABLE, CDlgItemResizer::kSizeX);
    m_resizer.Add(L"Values", IDC_VALUES, CDlgItemResizer::kSizeX | CDlgItemResizer::kSizeY);
    m_count.SetWindowText(m_countText);
    m_start.AttachUnitCombo(&m_startUnit, Units::kAnyUnit);
    m_stop.AttachUnitCombo(&m_stopUnit, Units::kAnyUnit);
    m_step.AttachUnitCombo(&m_stepUnit, Units::kAnyUnit, true);
    const wchar_t* names[] = {L"Start", L"Stop", L"Step", L"Count"};
    CSweepValueEdit* edits[] = {&m_start, &m_stop, &m_step, &m_count};
    for (int i = 0; i < 4; ++i) {
        edits[i]->SetRange(this, names[i], -1e30, 1e30, false, false, false, Units::kAnyUnit);
        edits[i]->onChange = [this] { UpdateAddButton(); };
    }
    // Checks stay silent while the dialog is in use; ValidateFields turns messages on for the
    // length of an Add.
    m_bShowMessages = false;
    m_bVariablesAllowed = false;

    AppendVariables(m_variables);
    // Reserved names are taken out and reported when there is a message window. erase returns the
    // next element, so the iterator is advanced by hand just for variables that stay.
    for (auto it = m_variables.begin(); it != m_variables.end();) {
        const AString& name = (*it)->GetName();
        const bool reserved = std::any_of(m_reserved.begin(), m_reserved.end(),
                                          [&name](const AString& r) { return r.EqualsNoCase(name); });
        if (!reserved) {
            ++it;
            continue;
        }
        if (MessageWindow* window = GetDesktopMessageHandler()) {
            BrevixMessage message(BrevixMessage::kInfo, 0, kHostMsgReservedSweepVariable, kHostMsgReservedSweepVariable, 0);
            message.AddArgument(name);
            window->Post(message);
        }
        it = m_variables.erase(it);
    }
    for (const Variable* v : m_variables) m_variableList.AddString(v->GetName());
    int selected = 0;
    if (m_editMode) {
        selected = m_variableList.FindStringExact(m_presetName);
        // The edited variable may be absent from the list, for example because it is reserved.
        // Adding its name lets the box show it; no Variable then matches, and the sweep is treated
        // as unitless.
        if (selected == CB_ERR) selected = m_variableList.AddString(m_presetName);
    }
    m_variableList.SetCurSel(selected);
    m_variableList.onSelChange = [this] { OnVariableChanged(); };

    m_values.onChange = [this] { OnValuesChanged(); };
    // OnDelete disables both buttons, and moving the focus into the list enables them again.
    m_values.onFocus = [this] {
        if (CWnd* w = GetDlgItem(IDC_REMOVE)) w->EnableWindow(TRUE);
        if (CWnd* w = GetDlgItem(IDC_DELETE)) w->EnableWindow(TRUE);
    };
    ShowSweepText(m_presetText);
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(!SweepDefinition::SplitSweepText(m_presetText).empty());

    CheckRadioButton(IDC_KIND_SINGLE, IDC_KIND_EXPONENTIAL, IDC_KIND_SINGLE + m_kind);
    CheckDlgButton(IDC_OFFSET, m_offset ? BST_CHECKED : BST_UNCHECKED);
    UpdateKindControls();
    // m_current is still null if it has not been set before, so this first call fills the units
    // without clearing the text shown above.
    OnVariableChanged();
    if (m_editMode) m_variableList.EnableWindow(FALSE);
    if (!m_offsetCapable)
        if (CWnd* w = GetDlgItem(IDC_OFFSET)) w->EnableWindow(FALSE);
    UpdateAddButton();
    m_start.SetFocus();
    // Set last, so that OnValuesChanged ignores changes made while the controls are being filled.
    m_initialized = true;
    // FALSE tells the dialog framework to keep the focus that was just set on the start field.
    return FALSE;
}

// Turns the stored one-line text into one line per segment: "LIN 1 5 1 7" becomes "LIN 1 5 1" and
// "7". CollectSweepText does the reverse.
AString CAddEditSweepDlg::FormatSweepLines(const AString& text)
{
    const std::vector<AString> tokens = SplitAtBlanks(text);
    AString lines;
    for (size_t i = 0; i < tokens.size(); ++i) {
        AString line = tokens[i];
        if (SweepDefinition::GetSweepType(tokens[i]) > 0) {
            // An incomplete last segment keeps what it has: the user sees it and OK
            // refuses it instead of losing it.
            const size_t end = std::min(tokens.size(), i + 4);
            for (size_t k = i + 1; k < end; ++k) line += L" " + tokens[k];
            // Stops on the last token used, as the loop's own increment moves on to the next
            // segment.
            i = end - 1;
        }
        lines += line + L"\r\n";
    }
    return lines;
}

void CAddEditSweepDlg::ShowSweepText(const AString& text) { m_values.SetWindowText(FormatSweepLines(text)); }

// Does not touch the radio buttons; OnRemove, which changes the kind from code, sets them itself.
void CAddEditSweepDlg::SelectKind(int kind)
{
    m_kind = kind;
    UpdateKindControls();
    UpdateAddButton();
}

// Step and count share one label, and one of the two fields is visible at a time. A single value
// keeps the step field in view but disabled, along with stop.
void CAddEditSweepDlg::UpdateKindControls()
{
    const bool single = m_kind == kSingle;
    const bool stepMode = m_kind == kLinearStep;
    if (single) {
        SetDlgItemText(IDC_START_LABEL, L"Value");
        SetDlgItemText(IDC_STOP_LABEL, AString());
        SetDlgItemText(IDC_STEP_LABEL, AString());
        m_step.ShowWindow(SW_SHOW);
        m_count.ShowWindow(SW_HIDE);
        m_stop.Disable(true);
        m_step.Disable(true);
    } else {
        SetDlgItemText(IDC_START_LABEL, L"Start");
        SetDlgItemText(IDC_STOP_LABEL, L"Stop");
        SetDlgItemText(IDC_STEP_LABEL, stepMode ? L"Step" : L"Count");
        m_stop.Enable(true);
        m_step.ShowWindow(stepMode ? SW_SHOW : SW_HIDE);
        m_count.ShowWindow(stepMode ? SW_HIDE : SW_SHOW);
        if (stepMode) m_step.Enable(true);
        m_count.EnableWindow(!stepMode);
    }
    // This can turn OK off but never on. With an invalid line in the list OK keeps its state,
    // since OnOK reports the error.
    if (AllLinesValid() && m_values.GetWindowText().Trimmed().empty())
        if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
}

// Tests just for text in the fields that the kind needs. Whether the text is a usable number is
// decided by ValidateFields when Add is pressed.
void CAddEditSweepDlg::UpdateAddButton()
{
    const auto filled = [](const CWnd& w) { return !w.GetWindowText().Trimmed().empty(); };
    bool enable = filled(m_start);
    if (m_kind != kSingle) enable = enable && filled(m_stop) && filled(m_kind == kLinearStep ? m_step : m_count);
    if (CWnd* add = GetDlgItem(IDC_ADD)) add->EnableWindow(enable);
}

int CAddEditSweepDlg::CurrentUnitType() const
{
    return m_current ? Units::ConvertToUnitType(m_current->GetUnits()) : Units::kUnitless;
}

// Finds the selected Variable by name and adapts the unit boxes, the fields and the offset box to
// it. A name without a Variable leaves m_current null.
void CAddEditSweepDlg::OnVariableChanged()
{
    const int sel = m_variableList.GetCurSel();
    AString name;
    if (sel != CB_ERR) m_variableList.GetLBText(sel, name);
    Variable* chosen = nullptr;
    for (Variable* v : m_variables)
        if (v->GetName().EqualsNoCase(name)) chosen = v;
    if (chosen != m_current) {
        // A real change of variable discards the lines entered for the old one, and OK goes off
        // with them. When there was no variable before, as on opening, the text is kept.
        if (m_current) {
            m_values.SetWindowText(AString());
            if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
        }
        m_current = chosen;
    }
    const int unitType = CurrentUnitType();
    m_startUnit.FillUnits(unitType, true, false);
    m_stopUnit.FillUnits(unitType, true, false);
    m_stepUnit.FillUnits(unitType, true, true);
    // The fields take the variable's kind of unit (any, for a variable without one); a
    // temperature step has no unit at all.
    const int rangeType = unitType == Units::kUnitless ? static_cast<int>(Units::kAnyUnit) : unitType;
    m_start.m_nUnitType = rangeType;
    m_stop.m_nUnitType = rangeType;
    m_step.m_nUnitType = unitType == Units::kTemperature ? static_cast<int>(Units::kUnitless) : rangeType;
    // The offset needs a caller that supports it and a variable in frequency units whose name is
    // not F1.
    m_offsetApplies = m_offsetCapable && name != L"F1" && name != L"f1" && unitType == Units::kFrequency;
    if (CWnd* w = GetDlgItem(IDC_OFFSET)) w->EnableWindow(m_offsetApplies);
}

// Moves a unit typed behind the number into the unit box: "10GHz" becomes "10" with GHz selected,
// if the box offers GHz. Text without a unit, or that is no plain number, is left alone.
void CAddEditSweepDlg::SplitTypedUnit(CSweepValueEdit& edit, CUnitCombo& box)
{
    AString text = edit.GetWindowText().Trimmed();
    double number = 0;
    AString unit;
    if (!text.IsNumber(number, unit) || unit.empty()) return;
    const UnitDefinition* typed = Units::GetUnitDef(unit, Units::kAnyUnit);
    // A unit the box does not list stays with its number (the box would show its default).
    if (!typed || !box.OffersUnit(unit)) return;
    const UnitDefinition* shown = Units::GetUnitDef(box.GetSelectedUnit(), Units::kAnyUnit);
    const bool sameType = shown && shown->GetUnitType() == typed->GetUnitType();
    // A unit of another type than the one selected stays in the field, except for dB, which may
    // replace any type.
    if (!sameType && typed->GetFullUnitType() != Units::kDB) return;
    edit.SetWindowText(AString::Format(L"%.16g", number));
    box.SelectUnit(AString(), unit);
}

// Builds the value as written into the list. "5" with GHz selected gives "5GHz", while "5MHz" for
// a frequency variable is returned as typed, so that no second unit is appended.
AString CAddEditSweepDlg::FormatFieldValue(const AString& text, const CUnitCombo& box) const
{
    double number = 0;
    AString unit;
    if (text.IsNumber(number, unit) && !unit.empty()) {
        const UnitDefinition* def = Units::GetUnitDef(unit, Units::kAnyUnit);
        if (def && def->GetUnitType() == CurrentUnitType()) return text;
    }
    // A scale letter is read in SI units, as in every value field.
    AString digits, scaled;
    if (ReadScaleLetterInSI(text, Units::GetFullUnitType(box.GetSelectedUnit(), Units::kAnyUnit), digits, scaled))
        return digits + scaled;
    return text + box.GetSelectedUnit();
}

// Checks just the fields the kind uses and stops at the first failure. A linear step also has its
// direction and size compared with the range.
bool CAddEditSweepDlg::ValidateFields()
{
    // Restores the earlier message setting in its destructor, so each of the early returns below
    // leaves it as it was.
    struct MessagesOn {
        explicit MessagesOn(CValueValidation& v) : v_(v), was_(v.m_bShowMessages) { v_.m_bShowMessages = true; }
        ~MessagesOn() { v_.m_bShowMessages = was_; }
        CValueValidation& v_;
        bool was_;
    } on(*this);
    if (!m_start.Validate()) return false;
    if (m_kind == kSingle) return true;
    if (!m_stop.Validate()) return false;
    if (m_kind != kLinearStep) return m_count.Validate();
    if (!m_step.Validate()) return false;

    // Reads a field together with its unit box. An empty box is recorded as kNoUnit, which the
    // step conversion below depends on.
    const auto evaluate = [this](CSweepValueEdit& edit, CUnitCombo& box, double& si, int& units) {
        FloatValue value;
        const AString unit = box.GetSelectedUnit();
        if (!ParseFloatValue(ComposeValueText(edit.GetWindowText().Trimmed(), unit), value)) return false;
        si = value.GetValue();
        units = unit.empty() ? static_cast<int>(Units::kNoUnit) : Units::GetFullUnitType(unit, Units::kAnyUnit);
        return true;
    };
    double start = 0, stop = 0, step = 0;
    int startUnits = Units::kNoUnit, stopUnits = Units::kNoUnit, stepUnits = Units::kNoUnit;
    if (!evaluate(m_start, m_startUnit, start, startUnits) || !evaluate(m_stop, m_stopUnit, stop, stopUnits) ||
        !evaluate(m_step, m_stepUnit, step, stepUnits))
        return false;
    // Some units have an offset as well as a factor, so a step cannot be compared in SI. From 32
    // to 212 degrees Fahrenheit is 180 degrees but 100 kelvin. Start and stop go back to their own
    // unit; a step without a unit is already a plain number and is used as typed.
    if (const UnitDefinition* def = Units::GetUnitDef(startUnits); def && !def->HasSimpleFactorConversion()) {
        start = def->ConvertFromSI(start);
        stop = def->ConvertFromSI(stop);
        if (stepUnits != Units::kNoUnit) step = Units::ConvertFromSI(step, stepUnits);
    }
    const double d = std::fabs(step) - std::fabs(stop - start);
    // The sign of the step must lead from start to stop, and its size may equal the distance but
    // not exceed it. From 1 to 5 a step of 4 passes, 5 is too big and -1 points the wrong way.
    if ((step < 0 && start < stop) || (step > 0 && stop < start) || d > 1e-23) {
        ShowSetupMessage(this, IDS_STEP_TOO_BIG, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

// Writes a line such as "LIN 1GHz 5GHz 1GHz". The fields are validated before SplitTypedUnit
// rewrites them, so a refused entry stays as the user typed it.
void CAddEditSweepDlg::OnAdd()
{
    if (!UpdateData(TRUE) || !ValidateFields()) return;
    SplitTypedUnit(m_start, m_startUnit);
    AString line;
    const AString start = m_start.GetWindowText().Trimmed();
    if (m_kind == kSingle) {
        line = FormatFieldValue(start, m_startUnit);
    } else {
        SplitTypedUnit(m_stop, m_stopUnit);
        line = AString(kKindKeywords[m_kind]) + L" " + FormatFieldValue(start, m_startUnit) + L" " +
               FormatFieldValue(m_stop.GetWindowText().Trimmed(), m_stopUnit) + L" ";
        if (m_kind == kLinearStep) {
            SplitTypedUnit(m_step, m_stepUnit);
            line += FormatFieldValue(m_step.GetWindowText().Trimmed(), m_stepUnit);
        } else {
            // A count has no unit box and is copied without one.
            line += m_count.GetWindowText().Trimmed();
        }
    }
    AString text = m_values.GetWindowText();
    if (!text.empty() && text.size() >= 2 && text.substr(text.size() - 2) != L"\r\n") text += L"\r\n";
    m_values.SetWindowText(text + line + L"\r\n");
    // Selecting the whole start field lets the next value be typed straight over the old one.
    m_start.SetFocus();
    m_start.SetSel(0, -1);
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(TRUE);
}

// Takes a dB unit off before the general check and reports it afterwards: "10db" is checked as
// "10" and comes back with the unit "dB". The caller's text loses the suffix, whether or not the
// check succeeds.
bool CAddEditSweepDlg::Validate(AString& text, AString& unit, const SValueRange& range)
{
    const auto endsWithDb = [](const AString& t) {
        return t.size() >= 2 && AString(t.substr(t.size() - 2)).EqualsNoCase(L"db");
    };
    const bool db = unit.EqualsNoCase(L"db") || endsWithDb(text);
    if (unit.EqualsNoCase(L"db")) unit.clear();
    if (endsWithDb(text)) text.resize(text.size() - 2);
    const bool ok = CValueValidation::Validate(text, unit, range);
    if (db) unit = L"dB";
    return ok;
}

// An exact comparison is enough for units from Validate, which writes this one spelling whatever
// the user typed.
bool CAddEditSweepDlg::KeepsUnlistedUnit(const AString& unit) const { return unit == L"dB"; }

// An empty line is valid, an index outside the list is not. A keyword needs exactly three tokens
// that parse as numbers, so "LIN 1 5" fails.
bool CAddEditSweepDlg::ValidateLine(int index)
{
    if (index < 0 || index >= m_values.GetLineCount()) return false;
    const AString line = m_values.GetLine(index, INT_MAX).Trimmed();
    if (line.empty()) return true;
    AString rest;
    const int kind = KindOfLine(line, rest);
    FloatValue value;
    if (kind != kSingle) {
        const std::vector<AString> tokens = SplitAtBlanks(rest);
        if (tokens.size() != 3) return false;
        // The flag is shared with the other checks of this dialog, so it is put back after
        // parsing.
        const bool was = m_bVariablesAllowed;
        m_bVariablesAllowed = false;
        bool ok = true;
        for (const AString& token : tokens) ok = ok && ParseFloatValue(token, value);
        m_bVariablesAllowed = was;
        return ok;
    }
    // This module's designs take no variables in a single value.
    const bool was = m_bVariablesAllowed;
    m_bVariablesAllowed = false;
    const bool ok = ParseFloatValue(line, value);
    m_bVariablesAllowed = was;
    return ok;
}

bool CAddEditSweepDlg::AllLinesValid()
{
    for (int i = 0; i < m_values.GetLineCount(); ++i)
        if (!ValidateLine(i)) return false;
    return true;
}

// Joins the valid lines with blanks and returns false if one had to be skipped. text then still
// holds the valid ones, so callers must look at the result before using it.
bool CAddEditSweepDlg::CollectSweepText(AString& text)
{
    text.clear();
    bool all = true;
    for (int i = 0; i < m_values.GetLineCount(); ++i) {
        if (!ValidateLine(i)) {
            all = false;
            continue;
        }
        const AString line = m_values.GetLine(i, INT_MAX).Trimmed();
        if (line.empty()) continue;
        if (!text.empty()) text += L" ";
        text += line;
    }
    return all;
}

void CAddEditSweepDlg::OnValuesChanged()
{
    if (!m_initialized) return;
    AString text;
    const bool all = CollectSweepText(text);
    // OK goes off just for a list that is empty. It stays on with an invalid line, so that
    // pressing it brings up the message in OnOK.
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(!(all && text.empty()));
}

// Deletes the selected text, or the whole line with the caret when nothing is selected.
void CAddEditSweepDlg::OnDelete()
{
    if (CWnd* w = GetDlgItem(IDC_REMOVE)) w->EnableWindow(FALSE);
    if (CWnd* w = GetDlgItem(IDC_DELETE)) w->EnableWindow(FALSE);
    int a = 0, b = 0;
    m_values.GetSel(a, b);
    if (a == b) {
        // -1 asks the edit control for the line that holds the caret.
        const int line = m_values.LineFromChar(-1);
        const int begin = m_values.LineIndex(line);
        const int next = m_values.LineIndex(line + 1);
        // Ending at the start of the next line takes the line break along. The last line has no
        // next one, and -1 then selects to the end of the text.
        m_values.SetSel(begin, next < 0 ? -1 : next);
    }
    m_values.ReplaceSel(AString());
}

// Keeps the digits as they were written: "1.50GHz" gives "1.50" and "GHz". If the token is no
// number, both outputs are left empty.
bool CAddEditSweepDlg::SplitNumberAndUnit(const AString& token, AString& number, AString& unit)
{
    number.clear();
    unit.clear();
    double value = 0;
    AString rest;
    if (!token.IsNumber(value, rest)) return false;
    const AString trimmed = token.Trimmed();
    number = AString(trimmed.substr(0, trimmed.size() - rest.size())).Trimmed();
    unit = rest;
    return true;
}

// Undoes an Add: the current line leaves the list and its parts go back into the fields for
// changing.
void CAddEditSweepDlg::OnRemove()
{
    // The line has to be read before OnDelete takes it out of the control.
    const AString line = m_values.GetLine(m_values.LineFromChar(-1), INT_MAX).Trimmed();
    OnDelete();
    AString rest;
    const int kind = KindOfLine(line, rest);
    const auto fill = [](CSweepValueEdit& edit, CUnitCombo* box, const AString& token) {
        AString number, unit;
        SplitNumberAndUnit(token, number, unit);
        edit.SetWindowText(number);
        // A token without a unit leaves the box on its current selection.
        if (box && !unit.empty()) box->SelectUnit(number, unit);
    };
    if (kind == kSingle) {
        SelectKind(kSingle);
        fill(m_start, &m_startUnit, rest);
    } else {
        // The kind is set first, so that the fields about to be filled are shown and enabled.
        SelectKind(kind);
        const std::vector<AString> tokens = SplitAtBlanks(rest);
        if (!tokens.empty()) fill(m_start, &m_startUnit, tokens[0]);
        if (tokens.size() > 1) fill(m_stop, &m_stopUnit, tokens[1]);
        if (tokens.size() > 2) {
            if (kind == kLinearStep)
                fill(m_step, &m_stepUnit, tokens[2]);
            else
                m_count.SetWindowText(tokens[2]);
        }
    }
    CheckRadioButton(IDC_KIND_SINGLE, IDC_KIND_EXPONENTIAL, IDC_KIND_SINGLE + m_kind);
    // SelectKind ran this before the fields were filled, so the button state has to be worked out
    // again.
    UpdateAddButton();
}

// Saves the text and closes only if each line is valid; otherwise a message appears and the dialog
// stays open. In edit mode the name given to SetSweep is kept.
void CAddEditSweepDlg::OnOK()
{
    if (!UpdateData(TRUE)) return;
    if (!m_editMode) {
        const int sel = m_variableList.GetCurSel();
        m_resultName.clear();
        if (sel != CB_ERR) m_variableList.GetLBText(sel, m_resultName);
    }
    AString text;
    if (!CollectSweepText(text)) {
        ShowSetupMessage(this, IDS_INVALID_SWEEP, MB_OK | MB_ICONERROR);
        return;
    }
    m_resultText = text;
    EndDialog(IDOK);
}

// COrvelAddEditSweepDlg

COrvelAddEditSweepDlg::COrvelAddEditSweepDlg(COrvelSimSetup* setup, OrvelSimulationSetup* simSetup,
                                             bool offsetCapable, std::vector<AString> reservedNames,
                                             UINT templateId, CWnd* parent)
    : CAddEditSweepDlg(nullptr, simSetup, offsetCapable, std::move(reservedNames), templateId, parent), m_setup(setup)
{
    m_kind = kLinearCount;
    // The base class starts with plain numbers because it is given a null design, and the setup's
    // design replaces that here when there is one. m_scope keeps an adapter made for it alive
    // while m_pIDesign points to it.
    if (IValueDesign* scope = DesignValueScope(setup ? setup->GetDesign() : nullptr, m_scope)) m_pIDesign = scope;
}

COrvelAddEditSweepDlg::~COrvelAddEditSweepDlg() = default;

// Null without a design or circuit, in which case AppendVariables goes on to the project
// variables.
IVariableServer* CCircuitValueScope::GetEditorVariableServer()
{
    ICircuit* circuit = m_design ? m_design->GetICircuit() : nullptr;
    return circuit ? circuit->GetVariableScope() : nullptr;
}

// Uses the design itself if it implements IValueDesign, otherwise an adapter owned by the caller's
// scope. A scope that is already filled is returned unchanged, even for a different design, so
// keep one per design.
IValueDesign* DesignValueScope(DesignBase* design, std::unique_ptr<CCircuitValueScope>& scope)
{
    if (!design) return nullptr;
    if (auto* own = dynamic_cast<IValueDesign*>(design)) return own;
    if (!scope) scope = std::make_unique<CCircuitValueScope>(design);
    return scope.get();
}

void COrvelAddEditSweepDlg::AppendVariables(std::vector<Variable*>& variables)
{
    if (m_setup) m_setup->GetIntrinsicVariables(variables);
    // Null entries must go before the base class runs, because it compares the names of the
    // variables already in the list.
    variables.erase(std::remove(variables.begin(), variables.end(), nullptr), variables.end());
    CAddEditSweepDlg::AppendVariables(variables);
}

// The base class sets up the radio buttons first; the exponential one is then hidden, so this
// dialog does not offer that kind.
BOOL COrvelAddEditSweepDlg::OnInitDialog()
{
    const BOOL result = CAddEditSweepDlg::OnInitDialog();
    if (CWnd* w = GetDlgItem(IDC_KIND_EXPONENTIAL)) w->ShowWindow(SW_HIDE);
    return result;
}
