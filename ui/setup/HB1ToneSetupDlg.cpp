/*
 * Edits one tone, its highest harmonic, and two word lists for method and refinement. The tone is
 * checked by ToneIsValid both when its field loses the focus and at Finish, so the two agree on
 * what is accepted. LoadOwnFields remembers the words shown in the lists, and ApplyOwnFields
 * compares against them to decide whether to write.
 */
#include "ui/setup/HB1ToneSetupDlg.h"

#include "module/OrvelSimDesign.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/values/Value.h"
#include "setups/HB1ToneSetup.h"
#include "setups/SetupMessageBox.h"
#include "ui/setup/AddEditSweepDlg.h"
#include "ui/setup/PageTones.h"

IMPLEMENT_DYNCREATE(CHB1ToneSetupDlg, OrvelSimSetupPP)

const wchar_t* const CHB1ToneSetupDlg::kMethods[2] = {L"HB", L"Shooting"};
const wchar_t* const CHB1ToneSetupDlg::kAutoRefine[2] = {L"No", L"Yes"};

bool CHB1ToneSetupDlg::s_toneCheckRunning = false;

CHB1ToneSetupDlg::CHB1ToneSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup)
    : TAnalysisSetupPage(setup, instance, newSetup, IDD, L"Harmonic Balance Analysis, 1-Tone")
{
    m_toneEdit.onLeave = [this](CWnd* newWnd) { OnToneLeave(newWnd); };
}

void CHB1ToneSetupDlg::DoDataExchange(CDataExchange* dx)
{
    OrvelSimSetupPP::DoDataExchange(dx);
    m_harmonic.Exchange(dx);
    DDX_Control(dx, IDC_TONE, m_toneEdit);
    DDX_Text(dx, IDC_TONE, m_tone);
    DDX_CBString(dx, IDC_METHOD, m_method);
    DDX_CBString(dx, IDC_AUTO_REFINE, m_autoRefine);
}

void CHB1ToneSetupDlg::LoadOwnFields()
{
    CHB1ToneSetup* setup = GetKindSetup();
    m_harmonic.InitSpin();
    m_method = setup->GetMethod();
    m_autoRefine = setup->GetAutoRefineSolution();
    FillFixedWords(dynamic_cast<CComboBox*>(GetDlgItem(IDC_METHOD)), kMethods, m_method);
    FillFixedWords(dynamic_cast<CComboBox*>(GetDlgItem(IDC_AUTO_REFINE)), kAutoRefine, m_autoRefine);
    // Taken after the lists are filled, so that ApplyOwnFields compares with what the user saw on
    // opening.
    m_shownMethod = m_method;
    m_shownAutoRefine = m_autoRefine;
    m_keepsShown = EditsStoredSetup(setup);
    m_maxHarmonic = setup->GetMaxHarmonic();
    m_tone = setup->GetTone();
}

void CHB1ToneSetupDlg::OnToneLeave(CWnd* newWnd)
{
    // A null newWnd does not count as Cancel, so the tone is still checked then.
    if (!m_initialized || (newWnd && newWnd->GetDlgCtrlID() == IDCANCEL)) return;
    unsigned refusal = 0;
    if (ToneIsValid(refusal)) return;
    ShowSetupMessage(this, refusal, MB_OK);
    m_toneEdit.SetFocus();
}

bool CHB1ToneSetupDlg::ToneIsValid(unsigned& refusal)
{
    // Preset so that a refusal has a message id even where the check sets none of its own.
    refusal = IDS_INVALID_DATA;
    return !m_initialized || CheckToneText(GetKindSetup(), m_toneEdit.GetWindowText(), s_toneCheckRunning, refusal);
}

bool CHB1ToneSetupDlg::CheckPage()
{
    // The harmonic number comes first; if it fails, the tone is not checked and no second message
    // appears.
    if (!m_harmonic.CheckAtFinish()) return false;
    unsigned refusal = 0;
    if (!ToneIsValid(refusal)) {
        ShowSetupMessage(this, refusal, MB_OK);
        GotoDlgCtrl(&m_toneEdit);
        return false;
    }
    return true;
}

void CHB1ToneSetupDlg::ApplyOwnFields()
{
    CHB1ToneSetup* setup = GetKindSetup();
    setup->SetMaxHarmonic(m_maxHarmonic);
    setup->SetTone(m_tone);
    // On a stored setup an untouched list is not written: shown "HB" and left at "HB", SetMethod
    // is skipped, while choosing "Shooting" calls it. With m_keepsShown false the word is written
    // in either case.
    if (!m_keepsShown || m_method != m_shownMethod) setup->SetMethod(m_method);
    if (!m_keepsShown || m_autoRefine != m_shownAutoRefine) setup->SetAutoRefineSolution(m_autoRefine);
}
