#include "ui/setup/OrvelSimSetupPP.h"

#include "platform/host/core/Assert.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Project.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/ValueDesign.h"
#include "setups/OrvelSimSetup.h"
#include "ui/setup/AddEditSweepDlg.h"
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

void OrvelSimSetupPP::DoDataExchange(CDataExchange* dx)
{
    CWizardPage::DoDataExchange(dx);
    if (GetDlgItem(IDC_SWEEP_GRID)) DDX_Control(dx, IDC_SWEEP_GRID, m_sweepGrid);
    if (GetDlgItem(IDC_SWEEP_SPIN)) DDX_Control(dx, IDC_SWEEP_SPIN, m_sweepSpin);
}

BOOL OrvelSimSetupPP::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    COrvelSimSetup* setup = GetSetup();
    if (!setup) return TRUE;
    if (!IsBound()) {
        m_name = setup->GetName();
        m_enabled = setup->IsAnalysisEnabled();
    }
    LoadSweeps(setup);
    m_editEnabled = m_removeEnabled = m_syncEnabled = false;
    m_syncCaption = L"Sync";
    UpdateSweepButtons();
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
    std::unique_ptr<CCircuitValueScope> scope;
    IValueDesign* design = DesignValueScope(m_instance ? dynamic_cast<DesignBase*>(m_instance->GetIDesign()) : nullptr,
                                            scope);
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
