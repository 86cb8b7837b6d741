#include "ui/setup/OrvelSimSetupPP.h"

#include "platform/host/core/Assert.h"
#include "setups/OrvelSimSetup.h"
#include "ui/setup/OrvelSimSetCoverPage.h"

COrvelSimSetup* OrvelSimSetupPP::CheckedSetup()
{
    COrvelSimSetup* setup = GetSetup();
    BRV_ASSERT_TEXT("OrvelSimSetupPP", setup != nullptr, "simSetup");
    return setup;
}

void OrvelSimSetupPP::ApplyToSetup() { CheckedSetup(); }

BOOL OrvelSimSetupPP::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    if (COrvelSimSetup* setup = GetSetup(); setup && !IsBound()) {
        m_name = setup->GetName();
        m_enabled = setup->IsAnalysisEnabled();
    }
    return TRUE;
}

BOOL OrvelSimSetupPP::OnSetActive()
{
    CWizardPage::OnSetActive();
    const AString title = GetTitleText();
    if (!title.IsEmpty() && GetWizard()) GetWizard()->SetTitle(title);
    return TRUE;
}

LRESULT OrvelSimSetupPP::OnWizardBack()
{
    if (!UpdateData(TRUE)) return kStay;
    ApplyToSetup();
    return kMove;
}

BOOL OrvelSimSetupPP::OnWizardFinish()
{
    if (!UpdateData(TRUE) || !CheckPage()) return FALSE;
    // The cover page checks the name once more (it may have been taken meanwhile).
    COrvelSimSetupWizardDlg* wizard = GetWizard();
    auto* cover = wizard ? dynamic_cast<OrvelSimSetCoverPage*>(wizard->GetPage(0)) : nullptr;
    if (cover && !cover->FinishCheck()) return FALSE;
    ApplyToSetup();
    return TRUE;
}
