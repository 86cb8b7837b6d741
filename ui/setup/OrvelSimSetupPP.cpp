#include "ui/setup/OrvelSimSetupPP.h"

#include "platform/host/core/Assert.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Project.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/ValueDesign.h"
#include "setups/OrvelSimSetup.h"
#include "ui/setup/OrvelSimSetCoverPage.h"
#include "ui/setup/SweepGridText.h"
#include "ui/setup/ValueValidation.h"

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

int OrvelSimSetupPP::CountSweepPoints(const AString& text) const
{
    IValueDesign* design = m_instance ? dynamic_cast<IValueDesign*>(m_instance->GetIDesign()) : nullptr;
    if (!design) {
        // Without a design only plain values count.
        return CountSweepTextPoints(text, [](const AString& token, double& x) {
            FloatValue value;
            if (!value.SetValueText(token)) return false;
            x = value.GetValue();
            return true;
        });
    }
    CValueValidation validation(design);
    validation.m_bShowMessages = false;
    FloatValue value;
    return CountSweepTextPoints(text, [&](const AString& token, double& x) {
        if (!validation.ParseFloatValue(token, value)) return false;
        x = value.GetValue();
        return true;
    });
}

int OrvelSimSetupPP::NormalizeSweepText(AString& text) { return NormalizeSweepGridText(text); }
