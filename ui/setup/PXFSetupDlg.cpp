/*
 * Moves a setup's tones, solver settings and sidebands into working copies, lets sub-dialogs
 * change them, and writes them back on apply. LoadOwnFields fills the copies and UpdateEnabling
 * derives the controls from them. A changed tone count passes through OnEditTones, which keeps
 * both sideband lists in step with it. The radio buttons and m_explicit change together in
 * ChooseForm.
 */
#include "ui/setup/PXFSetupDlg.h"

#include <memory>

#include "module/OrvelSimDesign.h"
#include "ui/setup/AddEditSweepDlg.h"
#include "ui/setup/EditMatrixValuesDlg.h"
#include "platform/mfc/DialogEdits.h"

IMPLEMENT_DYNCREATE(CPXFSetupDlg, OrvelSimSetupPP)

BEGIN_MESSAGE_MAP(CPXFSetupDlg, OrvelSimSetupPP)
ON_BN_CLICKED(SMultiToneFields::IDC_EDIT_TONES, OnEditTones)
ON_BN_CLICKED(SSteadyStateFields::IDC_EDIT_REL_HARM, OnEditRelHarmNums)
ON_BN_CLICKED(CPXFSetupDlg::IDC_EDIT_MAX_SIDEBANDS, OnEditMaxSidebands)
ON_BN_CLICKED(CPXFSetupDlg::IDC_EDIT_SIDEBANDS, OnEditSidebands)
ON_BN_CLICKED(CPXFSetupDlg::IDC_MAX_SIDEBAND_FORM, OnMaxSidebandForm)
ON_BN_CLICKED(CPXFSetupDlg::IDC_SIDEBAND_FORM, OnSidebandForm)
END_MESSAGE_MAP()

CPXFSetupDlg::CPXFSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup)
    : TAnalysisSetupPage(setup, instance, newSetup, IDD, L"Periodic Transfer Function")
{
    // The list is a member of the page, so the captured pointer stays valid as long as the
    // callback.
    m_typeList.onSelChange = [this] { m_fields.OnAnalysisTypeChanged(*this); };
}

CPXFSetupDlg::~CPXFSetupDlg() = default;

void CPXFSetupDlg::DoDataExchange(CDataExchange* dx)
{
    OrvelSimSetupPP::DoDataExchange(dx);
    // Attaching the list to m_typeList is what brings its selection changes to onSelChange.
    DDX_Control(dx, SSteadyStateFields::IDC_ANALYSIS_TYPE, m_typeList);
    m_fields.Exchange(dx);
}

void CPXFSetupDlg::LoadOwnFields()
{
    CPXFSetup* setup = GetKindSetup();
    m_fields.Load(*setup, *this);
    m_maxSidebands = setup->GetMaxSidebands();
    m_sidebands = setup->GetSidebands();
    // A setup stored without its tone count starts with one sideband of each form, unless
    // it holds its own: the page never puts its defaults in place of the setup's lists.
    if (setup->GetNumberOfTones() == 0) {
        // The setup's own count is tested because Load has already replaced a zero count on the
        // page.
        if (m_maxSidebands.empty()) m_maxSidebands.assign(1, AString(L"0"));
        if (m_sidebands.empty()) m_sidebands.assign(1, AString(L"0"));
    }
    // Several tones override the stored form: a setup with two tones opens in the explicit form
    // even when its flag is off.
    m_explicit = setup->GetUseExplicitSidebands() || m_fields.multi.tones.count > 1;
}

void CPXFSetupDlg::UpdateEnabling()
{
    m_fields.EnableControls(*this);
    // The stored form is shown first, since OfferMaxSidebandForm may then overrule it.
    ChooseForm(m_explicit);
    OfferMaxSidebandForm();
}

void CPXFSetupDlg::ChooseForm(bool explicitSidebands)
{
    m_explicit = explicitSidebands;
    CheckDlgButton(IDC_MAX_SIDEBAND_FORM, explicitSidebands ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_SIDEBAND_FORM, explicitSidebands ? BST_CHECKED : BST_UNCHECKED);
    if (CWnd* button = GetDlgItem(IDC_EDIT_MAX_SIDEBANDS)) button->EnableWindow(explicitSidebands ? FALSE : TRUE);
    if (CWnd* button = GetDlgItem(IDC_EDIT_SIDEBANDS)) button->EnableWindow(explicitSidebands ? TRUE : FALSE);
}

void CPXFSetupDlg::OfferMaxSidebandForm()
{
    const bool one = m_fields.multi.tones.count == 1;
    // Going back to one tone enables the radio button again but leaves the explicit form chosen
    // until the user switches.
    if (!one) ChooseForm(true);
    if (CWnd* radio = GetDlgItem(IDC_MAX_SIDEBAND_FORM)) radio->EnableWindow(one ? TRUE : FALSE);
}

void CPXFSetupDlg::OnEditTones()
{
    const int before = m_fields.EditTones(GetKindSetup(), *this);
    if (before < 0) return;
    const int count = m_fields.multi.tones.count;
    // From one tone to three, "4" becomes "4", "0", "0" here, and the sideband vector "2" becomes
    // "2,0,0" below.
    if (static_cast<int>(m_maxSidebands.size()) != count) ResizeToneList(m_maxSidebands, count, L"0");
    // Fewer tones drop the last values of every sideband vector.
    ResizeSidebandVectors(m_sidebands, count - before);
    OfferMaxSidebandForm();
}

void CPXFSetupDlg::OnEditMaxSidebands()
{
    m_fields.EditPerToneNumbers(GetKindSetup(), *this, L"Edit MaxSidebands", L"MaxSidebands", 0, false,
                                m_maxSidebands);
}

void CPXFSetupDlg::OnEditSidebands()
{
    CPXFSetup* setup = GetKindSetup();
    // Declared before the editor so that it is destroyed after it.
    std::unique_ptr<CCircuitValueScope> scope;
    CEditMatrixValuesDlg editor(DesignValueScope(setup ? setup->GetDesign() : nullptr, scope),
                                AString(L"Edit Sidebands"), m_fields.multi.tones.count, AString(L"F"), 0, true, true,
                                this);
    editor.m_rows = m_sidebands;
    // Left as it opened, the editor's OK would only fill empty cells with its default.
    if (editor.DoModal() != IDOK || IsLeftAsOpened(editor)) return;
    m_sidebands = editor.m_rows;
}

void CPXFSetupDlg::ApplyOwnFields()
{
    CPXFSetup* setup = GetKindSetup();
    m_fields.ApplyTones(*setup);
    // Both lists are stored whichever form is chosen, so switching the form discards neither.
    setup->SetMaxSidebands(m_maxSidebands);
    setup->SetSidebands(m_sidebands);
    setup->SetUseExplicitSidebands(IsDlgButtonChecked(IDC_SIDEBAND_FORM) == BST_CHECKED);
    m_fields.ApplySolver(*setup);
}

BOOL CPXFSetupDlg::OnWizardFinish()
{
    return CheckSweepDefined(*this) ? OrvelSimSetupPP::OnWizardFinish() : FALSE;
}
