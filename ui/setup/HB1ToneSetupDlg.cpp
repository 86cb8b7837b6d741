#include "ui/setup/HB1ToneSetupDlg.h"

#include "setups/HB1ToneSetup.h"
#include "platform/host/design/Desktop.h"
#include "setups/SetupMessageBox.h"

#include <iterator>

IMPLEMENT_DYNCREATE(CHB1ToneSetupDlg, OrvelSimSetupPP)

const wchar_t* const CHB1ToneSetupDlg::kMethods[2] = {L"HB", L"Shooting"};
const wchar_t* const CHB1ToneSetupDlg::kAutoRefine[2] = {L"No", L"Yes"};

CHB1ToneSetupDlg::CHB1ToneSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup)
    : TAnalysisSetupPage(setup, instance, newSetup, IDD, L"Harmonic Balance Analysis, 1-Tone")
{
    m_harmonicEdit.onLeave = [this](CWnd* newWnd) { OnHarmonicLeave(newWnd); };
}

void CHB1ToneSetupDlg::DoDataExchange(CDataExchange* dx)
{
    OrvelSimSetupPP::DoDataExchange(dx);
    DDX_Control(dx, IDC_MAX_HARMONIC, m_harmonicEdit);
    DDX_Text(dx, IDC_MAX_HARMONIC, m_maxHarmonic);
    DDX_Text(dx, IDC_TONE, m_tone);
    DDX_CBString(dx, IDC_METHOD, m_method);
    DDX_CBString(dx, IDC_AUTO_REFINE, m_autoRefine);
}

void CHB1ToneSetupDlg::LoadOwnFields()
{
    CHB1ToneSetup* setup = GetKindSetup();
    m_method = setup->GetMethod();
    m_autoRefine = setup->GetAutoRefineSolution();
    FillFixedWords(dynamic_cast<CComboBox*>(GetDlgItem(IDC_METHOD)), kMethods, m_method);
    FillFixedWords(dynamic_cast<CComboBox*>(GetDlgItem(IDC_AUTO_REFINE)), kAutoRefine, m_autoRefine);
    m_maxHarmonic = setup->GetMaxHarmonic();
    m_tone = setup->GetTone();
}

void CHB1ToneSetupDlg::OnHarmonicLeave(CWnd* newWnd)
{
    if (!m_initialized || (newWnd && newWnd->GetDlgCtrlID() == IDCANCEL)) return;
    const bool read = UpdateData(TRUE) != FALSE;
    if (read && m_maxHarmonic > 0) return;
    if (read) ShowSetupMessage(this, IDS_INVALID_DATA, MB_OK);
    m_harmonicEdit.SetFocus();
}

bool CHB1ToneSetupDlg::CheckPage()
{
    if (m_maxHarmonic > 0) return true;
    ShowSetupMessage(this, IDS_INVALID_DATA, MB_OK);
    if (CWnd* edit = GetDlgItem(IDC_MAX_HARMONIC)) GotoDlgCtrl(edit);
    return false;
}

void CHB1ToneSetupDlg::ApplyOwnFields()
{
    CHB1ToneSetup* setup = GetKindSetup();
    setup->SetMaxHarmonic(m_maxHarmonic);
    setup->SetTone(m_tone);
    setup->SetMethod(m_method);
    setup->SetAutoRefineSolution(m_autoRefine);
}
