#include "ui/setup/HB1ToneSetupDlg.h"

#include "setups/HB1ToneSetup.h"
#include "platform/host/design/Desktop.h"
#include "setups/SetupMessageBox.h"

#include <iterator>

IMPLEMENT_DYNCREATE(CHB1ToneSetupDlg, OrvelSimSetupPP)

const wchar_t* const CHB1ToneSetupDlg::kMethods[2] = {L"HB", L"Shooting"};
const wchar_t* const CHB1ToneSetupDlg::kAutoRefine[2] = {L"No", L"Yes"};

namespace {

// Fills a list of fixed words and selects the first entry that begins with the stored
// text (ignoring case), else the first entry, whose text the field then takes.
template <size_t N>
void FillAndSelect(CComboBox* list, const wchar_t* const (&words)[N], AString& text)
{
    if (!list) return;
    list->ResetContent();
    for (const wchar_t* word : words) list->AddString(AString(word));
    int index = text.IsEmpty() ? CB_ERR : list->FindString(-1, text);
    if (index == CB_ERR) index = 0;
    list->SetCurSel(index);
    list->GetLBText(index, text);
}

}  // namespace

CHB1ToneSetupDlg::CHB1ToneSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup)
    : OrvelSimSetupPP(IDD, instance, newSetup)
{
    CHB1ToneSetupDlg::SetSetup(setup);
    m_harmonicEdit.onLeave = [this](CWnd* newWnd) { OnHarmonicLeave(newWnd); };
}

COrvelSimSetup* CHB1ToneSetupDlg::GetSetup() { return m_setup; }

COrvelSimSetup* CHB1ToneSetupDlg::SetSetup(COrvelSimSetup* setup)
{
    m_setup = dynamic_cast<CHB1ToneSetup*>(setup);
    return m_setup;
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

BOOL CHB1ToneSetupDlg::OnInitDialog()
{
    OrvelSimSetupPP::OnInitDialog();
    if (!m_setup) return TRUE;
    m_method = m_setup->GetMethod();
    m_autoRefine = m_setup->GetAutoRefineSolution();
    FillAndSelect(dynamic_cast<CComboBox*>(GetDlgItem(IDC_METHOD)), kMethods, m_method);
    FillAndSelect(dynamic_cast<CComboBox*>(GetDlgItem(IDC_AUTO_REFINE)), kAutoRefine, m_autoRefine);
    m_maxHarmonic = m_setup->GetMaxHarmonic();
    m_tone = m_setup->GetTone();
    UpdateData(FALSE);
    return TRUE;
}

BOOL CHB1ToneSetupDlg::OnSetActive()
{
    OrvelSimSetupPP::OnSetActive();
    if (GetWizard()) GetWizard()->SetTitle(AString(L"Harmonic Balance Analysis, 1-Tone"));
    return TRUE;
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

void CHB1ToneSetupDlg::ApplyToSetup()
{
    OrvelSimSetupPP::ApplyToSetup();
    if (!m_setup) return;
    if (!m_name.IsEmpty()) m_setup->SetName(m_name);
    ApplySweeps(m_setup);
    m_setup->SetMaxHarmonic(m_maxHarmonic);
    m_setup->SetTone(m_tone);
    m_setup->SetMethod(m_method);
    m_setup->SetAutoRefineSolution(m_autoRefine);
    m_setup->SetAnalysisEnabled(m_enabled);
}
