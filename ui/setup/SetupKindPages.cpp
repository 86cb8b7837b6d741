#include "ui/setup/SetupKindPages.h"

#include "setups/OrvelSimSetup.h"

CKindSetupPage::CKindSetupPage(UINT templateId, int blockType, const wchar_t* title)
    : OrvelSimSetupPP(templateId, nullptr, false), m_blockType(blockType), m_title(title)
{
}

COrvelSimSetup* CKindSetupPage::SetSetup(COrvelSimSetup* setup)
{
    m_setup = setup && setup->GetType() == m_blockType ? setup : nullptr;
    return m_setup;
}

void CKindSetupPage::ApplyToSetup()
{
    OrvelSimSetupPP::ApplyToSetup();
    if (!m_setup) return;
    if (!m_name.IsEmpty()) m_setup->SetName(m_name);
    ApplySweeps(m_setup);
    m_setup->SetAnalysisEnabled(m_enabled);
}

BOOL CKindSetupPage::OnSetActive()
{
    OrvelSimSetupPP::OnSetActive();
    if (GetWizard()) GetWizard()->SetTitle(AString(m_title));
    return TRUE;
}

// (class, dialog id, type code, wizard title)
#define TARVIC_KIND_SETUP_PAGE_IMPL(className, templateId, blockType, title) \
    IMPLEMENT_DYNCREATE(className, CKindSetupPage)                          \
    className::className() : CKindSetupPage(templateId, blockType, title) {}

TARVIC_KIND_SETUP_PAGE_IMPL(CTransientSetupDlg, 257, 10, L"Transient Analysis")
TARVIC_KIND_SETUP_PAGE_IMPL(CDCSetupDlg, 111, 15, L"DC Analysis")
TARVIC_KIND_SETUP_PAGE_IMPL(CLNASetupDlg, 113, 16, L"Linear Network Analysis, Frequency Domain")
TARVIC_KIND_SETUP_PAGE_IMPL(CHBnToneSetupDlg, 509, 17, L"Harmonic Balance Analysis, N-Tone")
TARVIC_KIND_SETUP_PAGE_IMPL(CTVNoiseSetupDlg, 512, 20, L"TV Noise Analysis")
TARVIC_KIND_SETUP_PAGE_IMPL(COscillatorSetupDlg, 513, 21, L"Oscillator Analysis")
TARVIC_KIND_SETUP_PAGE_IMPL(COscillatorNtoneSetupDlg, 519, 23, L"Oscillator N-Tone Analysis")
TARVIC_KIND_SETUP_PAGE_IMPL(COscResonantFrequencySetupDlg, 520, 24, L"Oscillator Resonant Frequency Search")
TARVIC_KIND_SETUP_PAGE_IMPL(CPXFSetupDlg, 521, 25, L"Periodic Transfer Function")
TARVIC_KIND_SETUP_PAGE_IMPL(CEnvelopeSetupDlg, 523, 26, L"Envelope Analysis")
