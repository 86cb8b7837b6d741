#include "ui/setup/HB1ToneSetupDlg.h"

#include "module/OrvelSimDesign.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/values/Value.h"
#include "setups/HB1ToneSetup.h"
#include "setups/SetupMessageBox.h"
#include "ui/setup/AddEditSweepDlg.h"

#include <climits>
#include <cwctype>

IMPLEMENT_DYNCREATE(CHB1ToneSetupDlg, OrvelSimSetupPP)

const wchar_t* const CHB1ToneSetupDlg::kMethods[2] = {L"HB", L"Shooting"};
const wchar_t* const CHB1ToneSetupDlg::kAutoRefine[2] = {L"No", L"Yes"};

bool CHB1ToneSetupDlg::s_toneCheckRunning = false;

namespace {

// Whether the text begins with an integer above 0, read as the C library's atoi reads:
// blanks, a sign, then the digits up to the first other character.
bool BeginsWithPositiveNumber(const AString& text)
{
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    bool nonZero = false;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) nonZero = nonZero || text[i] != L'0';
    return nonZero && !negative;
}

}  // namespace

CHB1ToneSetupDlg::CHB1ToneSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup)
    : TAnalysisSetupPage(setup, instance, newSetup, IDD, L"Harmonic Balance Analysis, 1-Tone")
{
    m_harmonicEdit.onLeave = [this](CWnd* newWnd) { OnHarmonicLeave(newWnd); };
    m_harmonicEdit.onChange = [this] { OnHarmonicChange(); };
    m_toneEdit.onLeave = [this](CWnd* newWnd) { OnToneLeave(newWnd); };
}

void CHB1ToneSetupDlg::DoDataExchange(CDataExchange* dx)
{
    OrvelSimSetupPP::DoDataExchange(dx);
    DDX_Control(dx, IDC_MAX_HARMONIC, m_harmonicEdit);
    DDX_Control(dx, IDC_MAX_HARMONIC_SPIN, m_harmonicSpin);
    DDX_Control(dx, IDC_TONE, m_toneEdit);
    DDX_Text(dx, IDC_MAX_HARMONIC, m_maxHarmonic);
    DDX_Text(dx, IDC_TONE, m_tone);
    DDX_CBString(dx, IDC_METHOD, m_method);
    DDX_CBString(dx, IDC_AUTO_REFINE, m_autoRefine);
}

void CHB1ToneSetupDlg::LoadOwnFields()
{
    CHB1ToneSetup* setup = GetKindSetup();
    m_harmonicSpin.SetRange(1, INT_MAX);
    m_harmonicSpin.SetBuddy(&m_harmonicEdit);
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

void CHB1ToneSetupDlg::OnHarmonicChange()
{
    const AString text = m_harmonicEdit.GetWindowText();
    // The field's own number shown again (the page loading its controls) is no edit.
    int shown = 0;
    if (!m_initialized || (text.IsNumber(shown) && shown == m_maxHarmonic)) return;
    if (BeginsWithPositiveNumber(text)) UpdateData(TRUE);
}

void CHB1ToneSetupDlg::OnToneLeave(CWnd* newWnd)
{
    if (!m_initialized || (newWnd && newWnd->GetDlgCtrlID() == IDCANCEL)) return;
    if (ToneIsValid()) return;
    ShowSetupMessage(this, IDS_INVALID_DATA, MB_OK);
    m_toneEdit.SetFocus();
}

bool CHB1ToneSetupDlg::ToneIsValid()
{
    CHB1ToneSetup* setup = GetKindSetup();
    if (!m_initialized || !setup || s_toneCheckRunning) return true;
    s_toneCheckRunning = true;
    std::unique_ptr<CCircuitValueScope> scope;
    IValueDesign* design = DesignValueScope(setup->GetDesign(), scope);
    CValueValidation validation(design ? design : PlainNumberDesign());
    validation.m_bVariablesAllowed = true;
    validation.m_bShowMessages = true;
    FloatValue value;
    const bool valid = validation.ParseFloatValue(m_toneEdit.GetWindowText(), value);
    s_toneCheckRunning = false;
    return valid;
}

void CHB1ToneSetupDlg::RefuseField(CWnd& edit)
{
    ShowSetupMessage(this, IDS_INVALID_DATA, MB_OK);
    GotoDlgCtrl(&edit);
}

bool CHB1ToneSetupDlg::CheckPage()
{
    if (m_maxHarmonic < 1) {
        RefuseField(m_harmonicEdit);
        return false;
    }
    if (!ToneIsValid()) {
        RefuseField(m_toneEdit);
        return false;
    }
    return true;
}

void CHB1ToneSetupDlg::ApplyOwnFields()
{
    CHB1ToneSetup* setup = GetKindSetup();
    setup->SetMaxHarmonic(m_maxHarmonic);
    setup->SetTone(m_tone);
    setup->SetMethod(m_method);
    setup->SetAutoRefineSolution(m_autoRefine);
}
