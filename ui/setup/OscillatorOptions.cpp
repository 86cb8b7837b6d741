/*
 * Moves the oscillator options between an option set and the page's controls, with the chosen
 * initial guess deciding what is shown, checked and stored. Opening the page prepares the
 * validator, edits and lists before loading, because loading selects list entries. A saving
 * exchange brings the typed fields into the members, and StoreOptions then writes them out. The
 * two frequencies are the exception: their edits are read directly when storing, as the exchange
 * only validates them.
 */
#include "ui/setup/OscillatorOptions.h"

#include "module/OrvelSimDesign.h"
#include "setups/AnalysisOptions.h"
#include "platform/host/values/ValueDesign.h"
#include "setups/OrvelSimSetup.h"

const wchar_t* const COscillatorOptions::kTransient = L"transient";
const wchar_t* const COscillatorOptions::kFrequencySweep = L"freq_sweep";
// Copies the two pointers defined above, so those definitions must stay before it. Layout and
// storing compare against the same texts.
const wchar_t* const COscillatorOptions::kInitialGuessNames[kInitialGuessCount] = {
    COscillatorOptions::kFrequencySweep, COscillatorOptions::kTransient, L"dc"};
const wchar_t* const COscillatorOptions::kMethodNames[kMethodCount] = {L"newton", L"descent", L"damped_newton"};

namespace {

// The older whole-number form of the transient step.
const wchar_t* const kStepForm = L"osc_transient_numcyc";

void FillList(CComboBox& list, const wchar_t* const* names, int count)
{
    list.ResetContent();
    for (int i = 0; i < count; ++i)
        list.AddString(names[i]);
}

// The value of a frequency field's stored text; a text without unit is in unit code 90.
Value FrequencyValue(const AString& text)
{
    Value value(Units::kNoUnit);
    value.SetValueText(text, Units::kNoUnit);
    return value;
}

// The design whose variables the frequency fields would see: the option set's design.
IValueDesign* DesignOfOptions(CAnalysisOptions* options)
{
    // A null option set, or one that is not a setup, ends in the plain-number design, as does a
    // setup whose design offers no variables.
    const auto* setup = dynamic_cast<COrvelSimSetup*>(options);
    auto* design = setup ? dynamic_cast<IValueDesign*>(setup->GetDesign()) : nullptr;
    return design ? design : PlainNumberDesign();
}

} // namespace

COscillatorOptions::COscillatorOptions(CAnalysisOptions* options)
    : CAnalysisOptionsPage(IDD), m_start(kDefaultStart, Units::kNoUnit), m_end(kDefaultEnd, Units::kNoUnit),
      m_pOptions(options)
{
}

COscillatorOptions::~COscillatorOptions() = default;

BOOL COscillatorOptions::OnInitDialog()
{
    // The base call runs the first exchange, which ties the edit and list members to their
    // windows; everything below relies on that.
    CPropertyPage::OnInitDialog();
    // Made once and kept for later openings, because both edits are given its raw pointer.
    if (!m_validation) {
        m_validation = std::make_unique<CValueValidation>(DesignOfOptions(m_pOptions));
        m_validation->m_bVariablesAllowed = false;
    }
    m_startEdit.AttachUnitCombo(&m_startUnit, Units::kFrequency);
    m_startEdit.SetRange(m_validation.get(), AString(L"Freqstart"), -1e30, 1e30, true, true, false, Units::kFrequency);
    m_endEdit.AttachUnitCombo(&m_endUnit, Units::kFrequency);
    m_endEdit.SetRange(m_validation.get(), AString(L"Freqend"), -1e30, 1e30, true, true, false, Units::kFrequency);
    m_initialGuessList.onSelChange = [this] { ApplyLayout(); };
    // Filling empties a list first and so drops its selection; loading therefore comes last and
    // selects the entries again.
    FillList(m_initialGuessList, kInitialGuessNames, kInitialGuessCount);
    FillList(m_methodList, kMethodNames, kMethodCount);
    LoadFromOptions();
    return TRUE;
}

void COscillatorOptions::DoDataExchange(CDataExchange* dx)
{
    CAnalysisOptionsPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_FREQUENCY_START, m_startEdit);
    DDX_Control(dx, IDC_FREQUENCY_START_UNIT, m_startUnit);
    DDX_Control(dx, IDC_FREQUENCY_END, m_endEdit);
    DDX_Control(dx, IDC_FREQUENCY_END_UNIT, m_endUnit);
    DDX_Control(dx, IDC_INITIAL_GUESS, m_initialGuessList);
    DDX_Control(dx, IDC_NONLINEAR_METHOD, m_methodList);
    DDX_Text(dx, IDC_STOP_TIME, m_stopTime);
    DDX_Text(dx, IDC_STEP, m_step);
    DDX_Text(dx, IDC_NUMBER_OF_STEPS, m_numberOfSteps);
    DDX_CBString(dx, IDC_INITIAL_GUESS, m_initialGuess);
    DDX_CBString(dx, IDC_NONLINEAR_METHOD, m_nonlinearMethod);
    DDX_Check(dx, IDC_RESULT_AS_INITIAL_GUESS, m_resultAsInitialGuess);
    if (!dx->m_bSaveAndValidate || dx->m_failed)
        return;
    // A list entry typed in another case is that entry: its settings must not be lost.
    m_initialGuess = MatchListEntry(m_initialGuess, kInitialGuessNames, kInitialGuessCount);
    m_nonlinearMethod = MatchListEntry(m_nonlinearMethod, kMethodNames, kMethodCount);
    // Frequency texts matter only for the sweep. With "transient" or "dc" their fields are hidden,
    // and a bad text there must not block the page.
    if (m_initialGuess != kFrequencySweep)
        return;
    for (auto [id, edit] : {std::pair{IDC_FREQUENCY_START, &m_startEdit}, std::pair{IDC_FREQUENCY_END, &m_endEdit}}) {
        // Names the field to blame before it is checked. The return after a failure keeps the end
        // field from being checked once the start field has failed.
        dx->PrepareEditCtrl(id);
        if (!edit->Validate()) {
            dx->Fail();
            return;
        }
    }
}

void COscillatorOptions::LoadFromOptions()
{
    LoadOption(m_pOptions, L"osc_transient_stoptime", m_stopTime);
    LoadOption(m_pOptions, L"osc_transient_step", m_step);
    // Reads the older option into the same member after the current one, so its value can live on
    // under the current name when the page is stored.
    LoadReplacedOption(m_pOptions, kStepForm, m_step);
    LoadOption(m_pOptions, L"osc_freq_swp_start", m_start);
    LoadOption(m_pOptions, L"osc_freq_swp_end", m_end);
    LoadOption(m_pOptions, L"osc_freq_swp_numsteps", m_numberOfSteps);
    LoadOption(m_pOptions, L"osc_initial_guess", m_initialGuess);
    LoadOption(m_pOptions, L"osc_nonlinear_method", m_nonlinearMethod);
    // The flag is kept as a number in the options: 0 clears the box, any other value ticks it.
    int resultAsGuess = 0;
    LoadOption(m_pOptions, L"osc_result_as_ig", resultAsGuess);
    m_resultAsInitialGuess = resultAsGuess != 0;
    UpdateData(FALSE);
    // Without windows only the members are loaded; OnInitDialog loads again once the controls
    // exist.
    if (!m_startEdit.HasWindow())
        return;
    {
        // The stored texts keep their units.
        MustWriteUnitsScope units(true);
        m_startEdit.SetValueText(m_start.GetValueText());
        m_endEdit.SetValueText(m_end.GetValueText());
    }
    // Must come before ApplyLayout, which goes by the list's selection and not by the member.
    SelectComboEntryByValue(m_initialGuessList, m_initialGuess);
    ApplyLayout();
    SelectComboEntryByValue(m_methodList, m_nonlinearMethod);
}

void COscillatorOptions::Show(int id, bool shown)
{
    if (CWnd* w = GetDlgItem(id))
        w->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

void COscillatorOptions::ApplyLayout()
{
    AString selected;
    // Asks the list itself because the member still holds the former guess while a selection
    // change is being handled. With nothing selected the text stays empty and both groups are
    // hidden.
    if (m_initialGuessList.GetCurSel() != CB_ERR)
        m_initialGuessList.GetLBText(m_initialGuessList.GetCurSel(), selected);
    const bool transient = selected == kTransient;
    const bool sweep = selected == kFrequencySweep;
    // The two guesses share one frame and two labels, so the captions change with the choice. For
    // "dc" both flags are false: the old captions stay but are hidden.
    if (transient || sweep) {
        SetDlgItemText(IDC_GUESS_FRAME, AString(transient ? L"Transient" : L"Frequency Sweep"));
        SetDlgItemText(IDC_FIRST_LABEL, AString(transient ? L"Stop time" : L"Frequency Start"));
        SetDlgItemText(IDC_SECOND_LABEL, AString(transient ? L"Step" : L"Frequency End"));
    }
    for (int id : {IDC_GUESS_FRAME, IDC_FIRST_LABEL, IDC_SECOND_LABEL})
        Show(id, transient || sweep);
    for (int id : {IDC_STOP_TIME, IDC_STEP})
        Show(id, transient);
    for (int id : {IDC_NUMBER_OF_STEPS_LABEL, IDC_FREQUENCY_START, IDC_FREQUENCY_END, IDC_NUMBER_OF_STEPS,
                   IDC_FREQUENCY_START_UNIT, IDC_FREQUENCY_END_UNIT})
        Show(id, sweep);
}

void COscillatorOptions::StoreOptions()
{
    // Settings of a guess that was not chosen are reset before storing. Going from a sweep of 2e9
    // to 3e9 in 500 steps to "transient" gives 1e9, 5e9 and 1000 again, passed on with a false
    // sweep flag.
    if (m_initialGuess != kFrequencySweep) {
        m_start = Value(kDefaultStart, Units::kNoUnit);
        m_end = Value(kDefaultEnd, Units::kNoUnit);
        m_numberOfSteps = kDefaultNumberOfSteps;
    } else {
        AString text;
        m_startEdit.GetValueText(text);
        m_start = FrequencyValue(text);
        m_endEdit.GetValueText(text);
        m_end = FrequencyValue(text);
    }
    // The same reset for the transient: a sweep or "dc" leaves stop time and step at 0.
    if (m_initialGuess != kTransient)
        m_stopTime = m_step = 0;
    const bool transient = m_initialGuess == kTransient;
    const bool sweep = m_initialGuess == kFrequencySweep;
    StoreOption(m_pOptions, L"osc_initial_guess", m_initialGuess);
    StoreOption(m_pOptions, L"osc_transient_stoptime", m_stopTime, transient);
    StoreOption(m_pOptions, L"osc_transient_step", m_step, transient);
    StoreOption(m_pOptions, L"osc_freq_swp_start", m_start, sweep);
    StoreOption(m_pOptions, L"osc_freq_swp_end", m_end, sweep);
    StoreOption(m_pOptions, L"osc_freq_swp_numsteps", m_numberOfSteps, sweep);
    StoreOption(m_pOptions, L"osc_nonlinear_method", m_nonlinearMethod);
    StoreOption(m_pOptions, L"osc_result_as_ig", m_resultAsInitialGuess ? 1 : 0);
    // Removed only after the step is stored under its current name; left in place, the older
    // option would be read again at the next load.
    if (m_pOptions)
        m_pOptions->RemoveOverride(AString(kStepForm));
}
