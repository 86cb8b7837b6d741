/*
 * Moves the harmonic-balance options between an option set, the page's members and its controls.
 * LoadFromOptions fills the members and ends by showing them, DoDataExchange carries them to and
 * from the edits, and StoreOptions writes them back. Each current option name read on loading is
 * also written on storing, while the three older forms are only removed. The advanced settings
 * have no controls here: OnAdvanced changes the copy in m_advanced, and the set learns of it when
 * StoreOptions runs.
 */
#include "ui/setup/HBOptions.h"

#include "setups/AnalysisOptions.h"

namespace {

// The older whole-number options and the options that replaced them.
const wchar_t* const kStopTimeForm = L"hb_stoptime";
const wchar_t* const kStepForm = L"hb_stop";
const wchar_t* const kFewerTonesStepForm = L"hb_fttrannumcycles";

} // namespace

BEGIN_MESSAGE_MAP(CHBOptions, CAnalysisOptionsPage)
ON_BN_CLICKED(CHBOptions::IDC_ADVANCED, OnAdvanced)
END_MESSAGE_MAP()

void CHBOptions::DoDataExchange(CDataExchange* dx)
{
    CAnalysisOptionsPage::DoDataExchange(dx);
    DDX_Text(dx, IDC_ABSTOL, m_abstol);
    DDX_Text(dx, IDC_VNTOL, m_vntol);
    DDX_Text(dx, IDC_RELTOL, m_reltol);
    DDX_Text(dx, IDC_TRTOL, m_trtol);
    DDX_Text(dx, IDC_LIMIT_STEP, m_limitStep);
    DDX_Text(dx, IDC_ALPHA, m_alpha);
    DDX_Text(dx, IDC_BETA, m_beta);
    DDX_Text(dx, IDC_CMIN, m_cmin);
    DDX_Text(dx, IDC_MAX_ITER, m_maxIter);
    DDX_Text(dx, IDC_LINEAR_SOLVER_MAX_ITER, m_linearSolverMaxIter);
}

void CHBOptions::LoadFromOptions()
{
    LoadOption(m_pOptions, L"hb_abstol", m_abstol);
    LoadOption(m_pOptions, L"hb_vntol", m_vntol);
    LoadOption(m_pOptions, L"hb_reltol", m_reltol);
    LoadOption(m_pOptions, L"hb_trtol", m_trtol);
    LoadOption(m_pOptions, L"hb_limitstep", m_limitStep);
    // m_alpha and m_beta carry hb_gmin and hb_gshunt. StoreOptions uses the same pairing, so both
    // methods have to change together.
    LoadOption(m_pOptions, L"hb_gmin", m_alpha);
    LoadOption(m_pOptions, L"hb_gshunt", m_beta);
    LoadOption(m_pOptions, L"hb_cmin", m_cmin);
    LoadOption(m_pOptions, L"hb_maxiter", m_maxIter);
    LoadOption(m_pOptions, L"hb_linsolvmaxiter", m_linearSolverMaxIter);
    HBAdvancedSettings& a = m_advanced;
    LoadOption(m_pOptions, L"hb_stnonln", a.stronglyNonlinear);
    LoadOption(m_pOptions, L"hb_preconditioner", a.preconditioner);
    LoadOption(m_pOptions, L"hb_memoverspeed", a.memoryOverSpeed);
    LoadOption(m_pOptions, L"hb_poweroftwo_single", a.powerOfTwo);
    LoadOption(m_pOptions, L"hb_initguess", a.initialGuess);
    LoadOption(m_pOptions, L"hb_tstoptime", a.transientStopTime);
    // The older form feeds the same member as hb_tstoptime above, so the dialog and StoreOptions
    // deal with a single value.
    LoadReplacedOption(m_pOptions, kStopTimeForm, a.transientStopTime);
    LoadOption(m_pOptions, L"hb_tstep", a.transientStep);
    LoadReplacedOption(m_pOptions, kStepForm, a.transientStep);
    LoadOption(m_pOptions, L"hb_ftstoptime", a.fewerTonesStopTime);
    LoadOption(m_pOptions, L"hb_ftstep", a.fewerTonesStep);
    LoadReplacedOption(m_pOptions, kFewerTonesStepForm, a.fewerTonesStep);
    LoadOption(m_pOptions, L"hb_continuation", a.continuation);
    LoadOption(m_pOptions, L"hb_maxh", a.maxH);
    // A method stored in another case than its list entry is that method.
    a.initialGuess = MatchListEntry(a.initialGuess, CHBOptionsAdvanced::kInitialGuessNames,
                                    CHBOptionsAdvanced::kInitialGuessCount);
    // Later code compares these names with the list constants by ==, so they need the list's
    // spelling before StoreOptions or the dialog uses them.
    a.continuation = MatchListEntry(a.continuation, CHBOptionsAdvanced::kContinuationNames,
                                    CHBOptionsAdvanced::kContinuationCount);
    // Has to come last: it copies the members into the edits, and a value loaded after it would
    // not be shown.
    UpdateData(FALSE);
}

void CHBOptions::OnAdvanced()
{
    CHBOptionsAdvanced dialog(this);
    // Set before DoModal, because the dialog fills its controls from m_settings while it opens.
    dialog.m_settings = m_advanced;
    if (dialog.DoModal() != IDOK)
        return;
    m_advanced = dialog.m_settings;
}

void CHBOptions::StoreOptions()
{
    StoreOption(m_pOptions, L"hb_abstol", m_abstol);
    StoreOption(m_pOptions, L"hb_vntol", m_vntol);
    StoreOption(m_pOptions, L"hb_reltol", m_reltol);
    StoreOption(m_pOptions, L"hb_trtol", m_trtol);
    StoreOption(m_pOptions, L"hb_limitstep", m_limitStep);
    StoreOption(m_pOptions, L"hb_gmin", m_alpha);
    StoreOption(m_pOptions, L"hb_gshunt", m_beta);
    StoreOption(m_pOptions, L"hb_cmin", m_cmin);
    StoreOption(m_pOptions, L"hb_maxiter", m_maxIter);
    StoreOption(m_pOptions, L"hb_linsolvmaxiter", m_linearSolverMaxIter);
    const HBAdvancedSettings& a = m_advanced;
    StoreOption(m_pOptions, L"hb_stnonln", a.stronglyNonlinear);
    StoreOption(m_pOptions, L"hb_preconditioner", a.preconditioner);
    StoreOption(m_pOptions, L"hb_memoverspeed", a.memoryOverSpeed);
    StoreOption(m_pOptions, L"hb_poweroftwo_single", a.powerOfTwo);
    // These decide which dependent settings are forced into the set. With the guess "transient",
    // hb_tstoptime and hb_tstep are forced while hb_ftstoptime and hb_ftstep are not; with "dc"
    // none of the four is.
    const bool transient = a.initialGuess == CHBOptionsAdvanced::kTransient;
    const bool fewerTones = a.initialGuess == CHBOptionsAdvanced::kFewerTonesTransient;
    const bool pseudoTransient = a.continuation == CHBOptionsAdvanced::kPseudoTransient;
    StoreOption(m_pOptions, L"hb_initguess", a.initialGuess);
    StoreOption(m_pOptions, L"hb_tstoptime", a.transientStopTime, transient);
    StoreOption(m_pOptions, L"hb_tstep", a.transientStep, transient);
    StoreOption(m_pOptions, L"hb_ftstoptime", a.fewerTonesStopTime, fewerTones);
    StoreOption(m_pOptions, L"hb_ftstep", a.fewerTonesStep, fewerTones);
    StoreOption(m_pOptions, L"hb_continuation", a.continuation);
    StoreOption(m_pOptions, L"hb_maxh", a.maxH, pseudoTransient);
    // The older names go after their values were written under the current names. The set is
    // dereferenced here, so a page without one skips the removal.
    if (m_pOptions) {
        for (const wchar_t* older : {kFewerTonesStepForm, kStopTimeForm, kStepForm})
            m_pOptions->RemoveOverride(AString(older));
    }
}
