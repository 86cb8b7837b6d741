/*
 * Ties the N-tone page to SMultiToneFields, which exchanges the page's own controls after the base
 * page's and handles the button that edits the tones.
 */
#include "ui/setup/HBnToneSetupDlg.h"

IMPLEMENT_DYNCREATE(CHBnToneSetupDlg, OrvelSimSetupPP)

BEGIN_MESSAGE_MAP(CHBnToneSetupDlg, OrvelSimSetupPP)
ON_BN_CLICKED(SMultiToneFields::IDC_EDIT_TONES, OnEditTones)
END_MESSAGE_MAP()

CHBnToneSetupDlg::CHBnToneSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup)
    : TAnalysisSetupPage(setup, instance, newSetup, IDD, L"Harmonic Balance Analysis, N-Tone")
{
}

void CHBnToneSetupDlg::DoDataExchange(CDataExchange* dx)
{
    OrvelSimSetupPP::DoDataExchange(dx);
    m_fields.Exchange(dx);
}
