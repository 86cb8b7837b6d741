/*
 * Edits a copy of the advanced harmonic-balance settings and shows only the fields that the chosen
 * methods use. Opening pushes m_settings into the controls, fills both lists from the name tables
 * and lets the selected entries decide what is visible; a later change of selection runs the same
 * layout methods. OK reads the controls back, brings both method names to the list's spelling and
 * resets the settings of the methods not chosen.
 */
#include "ui/setup/HBOptionsAdvanced.h"

const wchar_t* const CHBOptionsAdvanced::kTransient = L"transient";
const wchar_t* const CHBOptionsAdvanced::kFewerTonesTransient = L"fewer_tones_transient";
const wchar_t* const CHBOptionsAdvanced::kPseudoTransient = L"pseudo_transient";
// The transient kinds are entered through their constants, so the list text and the comparisons
// cannot drift apart. The count has to match the entries: a count too high would leave null
// pointers for FillList to add.
const wchar_t* const CHBOptionsAdvanced::kInitialGuessNames[kInitialGuessCount] = {
    L"dc", L"fewer_tones", CHBOptionsAdvanced::kFewerTonesTransient, CHBOptionsAdvanced::kTransient, L"zero",
};
const wchar_t* const CHBOptionsAdvanced::kContinuationNames[kContinuationCount] = {
    L"source_stepping_last_tone", CHBOptionsAdvanced::kPseudoTransient,
};

namespace {

// Rebuilds the list in table order and selects last, since there is no entry to select before the
// names are in.
void FillList(CComboBox& list, const wchar_t* const* names, int count, const AString& value)
{
    list.ResetContent();
    for (int i = 0; i < count; ++i)
        list.AddString(names[i]);
    SelectComboEntryByValue(list, value);
}

// The selected entry's text, empty when nothing is selected.
AString SelectedEntry(const CComboBox& list)
{
    AString text;
    // GetLBText needs a valid index. Without a selection the text stays empty, which equals none
    // of the method names, so the layout methods hide the dependent fields.
    if (list.GetCurSel() != CB_ERR)
        list.GetLBText(list.GetCurSel(), text);
    return text;
}

} // namespace

BOOL CHBOptionsAdvanced::OnInitDialog()
{
    CDialog::OnInitDialog();
    UpdateData(FALSE);
    // The layouts are also applied by hand after each list is filled, so the opening state does
    // not depend on a selection notice.
    m_initialGuess.onSelChange = [this] { ApplyInitialGuessLayout(); };
    m_continuation.onSelChange = [this] { ApplyContinuationLayout(); };
    FillList(m_initialGuess, kInitialGuessNames, kInitialGuessCount, m_settings.initialGuess);
    ApplyInitialGuessLayout();
    FillList(m_continuation, kContinuationNames, kContinuationCount, m_settings.continuation);
    ApplyContinuationLayout();
    m_nonlinearSpin.SetRange(0, 2);
    m_preconditionerSpin.SetRange(1, 3);
    return TRUE;
}

void CHBOptionsAdvanced::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_INITIAL_GUESS, m_initialGuess);
    DDX_Control(dx, IDC_CONTINUATION, m_continuation);
    DDX_Control(dx, IDC_STRONGLY_NONLINEAR_SPIN, m_nonlinearSpin);
    DDX_Control(dx, IDC_PRECONDITIONER_SPIN, m_preconditionerSpin);
    // The spin controls are paired with their edits when the controls are being filled; reading
    // them back needs no new pairing.
    if (!dx->m_bSaveAndValidate) {
        m_nonlinearSpin.SetBuddy(GetDlgItem(IDC_STRONGLY_NONLINEAR));
        m_preconditionerSpin.SetBuddy(GetDlgItem(IDC_PRECONDITIONER));
    }
    DDX_Text(dx, IDC_STRONGLY_NONLINEAR, m_settings.stronglyNonlinear);
    DDX_Text(dx, IDC_PRECONDITIONER, m_settings.preconditioner);
    DDX_Check(dx, IDC_MEMORY_OVER_SPEED, m_settings.memoryOverSpeed);
    DDX_Check(dx, IDC_POWER_OF_TWO, m_settings.powerOfTwo);
    DDX_CBString(dx, IDC_INITIAL_GUESS, m_settings.initialGuess);
    // The edits are exchanged whether shown or hidden, so a value left in a hidden one is read as
    // well. OnOK resets it afterwards.
    DDX_Text(dx, IDC_TRANSIENT_STOP_TIME, m_settings.transientStopTime);
    DDX_Text(dx, IDC_TRANSIENT_STEP, m_settings.transientStep);
    DDX_Text(dx, IDC_FEWER_TONES_STOP_TIME, m_settings.fewerTonesStopTime);
    DDX_Text(dx, IDC_FEWER_TONES_STEP, m_settings.fewerTonesStep);
    DDX_CBString(dx, IDC_CONTINUATION, m_settings.continuation);
    DDX_Text(dx, IDC_MAX_H, m_settings.maxH);
}

void CHBOptionsAdvanced::Show(int id, bool shown)
{
    // An id without a control is passed over.
    if (CWnd* w = GetDlgItem(id))
        w->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

void CHBOptionsAdvanced::ApplyInitialGuessLayout()
{
    // Asks the list itself, as m_settings follows only at the next exchange. With
    // "fewer_tones_transient" the two fewer-tones edits and both labels show; with "dc" all six
    // controls are hidden.
    const AString selected = SelectedEntry(m_initialGuess);
    const bool transient = selected == kTransient;
    const bool fewerTones = selected == kFewerTonesTransient;
    Show(IDC_TRANSIENT_STOP_TIME, transient);
    Show(IDC_TRANSIENT_STEP, transient);
    Show(IDC_FEWER_TONES_STOP_TIME, fewerTones);
    Show(IDC_FEWER_TONES_STEP, fewerTones);
    Show(IDC_STOP_TIME_LABEL, transient || fewerTones);
    Show(IDC_STEP_LABEL, transient || fewerTones);
}

void CHBOptionsAdvanced::ApplyContinuationLayout()
{
    const bool pseudoTransient = SelectedEntry(m_continuation) == kPseudoTransient;
    Show(IDC_MAX_H, pseudoTransient);
    Show(IDC_MAX_H_LABEL, pseudoTransient);
}

void CHBOptionsAdvanced::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // A list entry typed in another case is that entry: its settings must not be lost.
    m_settings.initialGuess = MatchListEntry(m_settings.initialGuess, kInitialGuessNames, kInitialGuessCount);
    m_settings.continuation = MatchListEntry(m_settings.continuation, kContinuationNames, kContinuationCount);
    // Relies on the spelling fixed just above. "transient" keeps its own two times and clears the
    // fewer-tones pair, while "zero" clears all four.
    if (m_settings.initialGuess != kTransient)
        m_settings.transientStopTime = m_settings.transientStep = 0;
    if (m_settings.initialGuess != kFewerTonesTransient)
        m_settings.fewerTonesStopTime = m_settings.fewerTonesStep = 0;
    // kDefaultMaxH and the initial value of maxH in HBAdvancedSettings are written separately,
    // both 5000, and have to stay equal.
    if (m_settings.continuation != kPseudoTransient)
        m_settings.maxH = kDefaultMaxH;
    EndDialog(IDOK);
}
