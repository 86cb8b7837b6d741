#include "ui/setup/HBnToneSetupDlg.h"


IMPLEMENT_DYNCREATE(CHBnToneSetupDlg, OrvelSimSetupPP)

const wchar_t* const CHBnToneSetupDlg::kMethods[2] = {L"HB", L"Shooting"};
const wchar_t* const CHBnToneSetupDlg::kAutoRefine[2] = {L"No", L"Yes"};

BEGIN_MESSAGE_MAP(CHBnToneSetupDlg, OrvelSimSetupPP)
ON_BN_CLICKED(CHBnToneSetupDlg::IDC_EDIT_TONES, OnEditTones)
END_MESSAGE_MAP()

CHBnToneSetupDlg::CHBnToneSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup)
    : TAnalysisSetupPage(setup, instance, newSetup, IDD, L"Harmonic Balance Analysis, N-Tone")
{
}

CHBnToneSetupDlg::~CHBnToneSetupDlg() = default;

void CHBnToneSetupDlg::DoDataExchange(CDataExchange* dx)
{
    OrvelSimSetupPP::DoDataExchange(dx);
    DDX_Text(dx, IDC_TONE_COUNT, m_tones.count);
    DDX_CBString(dx, IDC_METHOD, m_method);
    DDX_CBString(dx, IDC_AUTO_REFINE, m_autoRefine);
    DDX_Text(dx, IDC_TRIM_TOLERANCE, m_trimTolerance);
}

void CHBnToneSetupDlg::LoadOwnFields()
{
    CHBnToneSetup* setup = GetKindSetup();
    m_method = setup->GetMethod();
    m_autoRefine = setup->GetAutoRefineSolution();
    FillFixedWords(dynamic_cast<CComboBox*>(GetDlgItem(IDC_METHOD)), kMethods, m_method);
    FillFixedWords(dynamic_cast<CComboBox*>(GetDlgItem(IDC_AUTO_REFINE)), kAutoRefine, m_autoRefine);
    m_trimTolerance = setup->GetTrimTolerance();
    m_tones.maxk = setup->GetMaxkMap();
    m_tones.tones = setup->GetTones();
    m_tones.count = setup->GetNumberOfTones();
    m_tones.StartWithOneToneWhenEmpty();
}

void CHBnToneSetupDlg::UpdateEnabling()
{
    EnableToneControls(*this, m_tones.count, IDC_TONE_COUNT, IDC_METHOD, IDC_TRIM_TOLERANCE);
}

void CHBnToneSetupDlg::OnEditTones()
{
    m_tones.EditOnPage(GetKindSetup(), *this, IDC_TONE_COUNT, IDC_METHOD, IDC_TRIM_TOLERANCE);
}

void CHBnToneSetupDlg::ApplyOwnFields()
{
    CHBnToneSetup* setup = GetKindSetup();
    setup->SetNumberOfTones(m_tones.count);
    setup->SetMaxkMap(m_tones.maxk);
    setup->SetTones(m_tones.tones);
    setup->SetMethod(m_method);
    setup->SetAutoRefineSolution(m_autoRefine);
    setup->SetTrimTolerance(m_trimTolerance);
}
