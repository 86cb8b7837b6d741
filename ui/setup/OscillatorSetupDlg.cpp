/*
 * Holds the noise fields shared by the oscillator pages, and the page with a single tone. The
 * noise box drives both the related controls and the noise row in the sweep list. The tone is
 * checked when the focus leaves its edit and again in the page check, with one static flag keeping
 * the two from nesting.
 */
#include "ui/setup/OscillatorSetupDlg.h"

#include "platform/host/design/Desktop.h"
#include "setups/SetupMessageBox.h"

const wchar_t* const COscillatorNoiseFields::kNoiseVariable = L"FNoi";

COscillatorNoiseFields::COscillatorNoiseFields(OrvelSimSetupPP& page)
    : m_page(page), m_harmonic(page, IDC_HARMONIC, IDC_HARMONIC_SPIN, harmonicNumber)
{
}

void COscillatorNoiseFields::Exchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_NOISE, noise);
    m_harmonic.Exchange(dx);
}

void COscillatorNoiseFields::Switch()
{
    // Brings the box's new state into the noise flag before it is used; every other field of the
    // page is read along with it.
    m_page.UpdateData(TRUE);
    m_harmonic.Enable(noise);
    for (int id : {int(IDC_HARMONIC_LABEL), int(IDC_NOISE_LABEL), int(OrvelSimSetupPP::IDC_NOISE_OUTPUTS),
                   int(OrvelSimSetupPP::IDC_EDIT_NOISE_OUTPUTS)})
        if (CWnd* control = m_page.GetDlgItem(id)) control->EnableWindow(noise ? TRUE : FALSE);
    if (noise)
        m_page.AddFixedSweepRow(kNoiseVariable, 1, true, true);
    else
        m_page.RemoveSweepRow(kNoiseVariable);
}

IMPLEMENT_DYNCREATE(COscillatorSetupDlg, OrvelSimSetupPP)

BEGIN_MESSAGE_MAP(COscillatorSetupDlg, OrvelSimSetupPP)
ON_BN_CLICKED(COscillatorNoiseFields::IDC_NOISE, OnNoiseClicked)
END_MESSAGE_MAP()

bool COscillatorSetupDlg::s_toneCheckRunning = false;

COscillatorSetupDlg::COscillatorSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup)
    : TAnalysisSetupPage(setup, instance, newSetup, IDD, L"Oscillator Analysis")
{
    // The edit is a member of the page, so the captured pointer is valid as long as the edit is.
    m_toneEdit.onLeave = [this](CWnd* newWnd) { OnToneLeave(newWnd); };
}

COscillatorSetupDlg::~COscillatorSetupDlg() = default;

void COscillatorSetupDlg::DoDataExchange(CDataExchange* dx)
{
    OrvelSimSetupPP::DoDataExchange(dx);
    m_noise.Exchange(dx);
    m_maxHarmonicField.Exchange(dx);
    DDX_Control(dx, IDC_TONE, m_toneEdit);
    DDX_Text(dx, IDC_TONE, m_tone);
}

void COscillatorSetupDlg::LoadOwnFields()
{
    COscillatorSetup* setup = GetKindSetup();
    m_maxHarmonicField.InitSpin();
    m_maxHarmonic = setup->GetMaxHarmonic();
    m_noise.Load(*setup);
    m_tone = setup->GetTone();
}

void COscillatorSetupDlg::OnToneLeave(CWnd* newWnd)
{
    // Leaving for Cancel skips the check, so a bad tone cannot hold up someone who is abandoning
    // the page.
    if (!m_initialized || (newWnd && newWnd->GetDlgCtrlID() == IDCANCEL)) return;
    CheckTone();
}

// True also means there was nothing to check: page not initialized, no setup, or a check already
// under way. The flag is static, so it covers all instances of the page.
bool COscillatorSetupDlg::CheckTone()
{
    COscillatorSetup* setup = GetKindSetup();
    if (!m_initialized || !setup || s_toneCheckRunning) return true;
    // The message shown unless the check sets a more specific one.
    unsigned refusal = IDS_INVALID_DATA;
    if (CheckToneText(setup, m_toneEdit.GetWindowText(), s_toneCheckRunning, refusal)) return true;
    // The message may move the focus out of the edit again: no second check meanwhile.
    s_toneCheckRunning = true;
    // A refused text is replaced by the setup's tone in member and edit before the message
    // appears, so both agree again whatever the message does to the focus.
    m_tone = setup->GetTone();
    m_toneEdit.SetWindowText(m_tone);
    ShowSetupMessage(this, refusal, MB_OK);
    s_toneCheckRunning = false;
    return false;
}

bool COscillatorSetupDlg::CheckPage()
{
    // Stops at the first failure, so the tone is checked only when both harmonic checks pass.
    if (!m_maxHarmonicField.CheckAtFinish() || !m_noise.CheckAtFinish()) return false;
    if (CheckTone()) return true;
    GotoDlgCtrl(&m_toneEdit);
    return false;
}

void COscillatorSetupDlg::ApplyOwnFields()
{
    // Stores the members, not the control texts, so a saving exchange must have run before.
    COscillatorSetup* setup = GetKindSetup();
    setup->SetMaxHarmonic(m_maxHarmonic);
    m_noise.Apply(*setup);
    setup->SetTone(m_tone);
}
