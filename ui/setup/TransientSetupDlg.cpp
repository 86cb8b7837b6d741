/*
 * Edits the step and stop times of a transient setup, each as a number field paired with a unit
 * box. LoadOwnFields prepares the fields and takes the texts from the setup, LoadControls shows
 * them, and ApplyOwnFields reads them back and stores them as a pair.
 */
#include "ui/setup/TransientSetupDlg.h"

#include "module/OrvelSimDesign.h"
#include "platform/host/values/ValueDesign.h"

IMPLEMENT_DYNCREATE(CTransientSetupDlg, OrvelSimSetupPP)

const wchar_t* const CTransientSetupDlg::kDefaultStep = L"0.1ns";
const wchar_t* const CTransientSetupDlg::kDefaultStop = L"10ns";

CTransientSetupDlg::CTransientSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup)
    : TAnalysisSetupPage(setup, instance, newSetup, IDD, L"Transient Analysis")
{
}

CTransientSetupDlg::~CTransientSetupDlg() = default;

void CTransientSetupDlg::DoDataExchange(CDataExchange* dx)
{
    OrvelSimSetupPP::DoDataExchange(dx);
    DDX_Control(dx, IDC_STEP, m_stepEdit);
    DDX_Control(dx, IDC_STEP_UNIT, m_stepUnit);
    DDX_Control(dx, IDC_STOP, m_stopEdit);
    DDX_Control(dx, IDC_STOP_UNIT, m_stopUnit);
}

void CTransientSetupDlg::LoadOwnFields()
{
    CTransientSetup* setup = GetKindSetup();
    // Created once and kept for later loads, because both edits hold a bare pointer to it.
    if (!m_validation) {
        auto* design = dynamic_cast<IValueDesign*>(setup->GetDesign());
        m_validation = std::make_unique<CValueValidation>(design ? design : PlainNumberDesign());
        m_validation->m_bVariablesAllowed = false;
    }
    m_stepEdit.AttachUnitCombo(&m_stepUnit, Units::kTime);
    // The three false flags exclude both limits and disallow an empty text.
    m_stepEdit.SetRange(m_validation.get(), AString(L"Time Step"), -1e30, 1e30, false, false, false, Units::kTime);
    m_stopEdit.AttachUnitCombo(&m_stopUnit, Units::kTime);
    m_stopEdit.SetRange(m_validation.get(), AString(L"Time Stop"), -1e30, 1e30, false, false, false, Units::kTime);
    const auto* pair = setup->GetStatementPair();
    // A setup without a statement pair starts from 0.1ns and 10ns.
    m_step = pair ? pair->first : AString(kDefaultStep);
    m_stop = pair ? pair->second : AString(kDefaultStop);
}

void CTransientSetupDlg::LoadControls()
{
    UpdateData(FALSE);
    // Set separately because DoDataExchange only binds these controls and carries no text for
    // them.
    m_stepEdit.SetValueText(m_step);
    m_stopEdit.SetValueText(m_stop);
}

bool CTransientSetupDlg::CheckPage() { return CheckValueFields({&m_stepEdit, &m_stopEdit}); }

void CTransientSetupDlg::ApplyOwnFields()
{
    // Without a window the loaded texts stand, so applying a page that was never shown stores them
    // unchanged.
    if (m_stepEdit.HasWindow()) {
        m_stepEdit.GetValueText(m_step);
        m_stopEdit.GetValueText(m_stop);
    }
    GetKindSetup()->SetStepStop(m_step, m_stop);
}
