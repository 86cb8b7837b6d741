/*
 * Carries an envelope setup's values between the setup object and the page's controls.
 * LoadOwnFields fills the tone fields, the integration method, the bandwidth and three time fields
 * that share one validator; ApplyOwnFields writes them back. CheckPage looks at the stop and step
 * times, since UpdateEnabling disables the start. The time edits are read directly with
 * GetValueText, while method and bandwidth pass through members that DoDataExchange fills.
 */
#include "ui/setup/EnvelopeSetupDlg.h"

#include "module/OrvelSimDesign.h"
#include "ui/setup/AddEditSweepDlg.h"

IMPLEMENT_DYNCREATE(CEnvelopeSetupDlg, OrvelSimSetupPP)

const wchar_t* const CEnvelopeSetupDlg::kIntegrationMethods[2] = {L"trap", L"bdf2"};

BEGIN_MESSAGE_MAP(CEnvelopeSetupDlg, OrvelSimSetupPP)
ON_BN_CLICKED(SMultiToneFields::IDC_EDIT_TONES, OnEditTones)
END_MESSAGE_MAP()

CEnvelopeSetupDlg::CEnvelopeSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup)
    : TAnalysisSetupPage(setup, instance, newSetup, IDD, L"Envelope Analysis")
{
}

// Defined here because m_scope points to a class the header merely declares, and unique_ptr needs
// the complete type to delete it.
CEnvelopeSetupDlg::~CEnvelopeSetupDlg() = default;

void CEnvelopeSetupDlg::DoDataExchange(CDataExchange* dx)
{
    OrvelSimSetupPP::DoDataExchange(dx);
    DDX_Control(dx, IDC_START, m_startEdit);
    DDX_Control(dx, IDC_START_UNIT, m_startUnit);
    DDX_Control(dx, IDC_STOP, m_stopEdit);
    DDX_Control(dx, IDC_STOP_UNIT, m_stopUnit);
    DDX_Control(dx, IDC_STEP, m_stepEdit);
    DDX_Control(dx, IDC_STEP_UNIT, m_stepUnit);
    m_fields.Exchange(dx);
    DDX_CBString(dx, IDC_INTEGRATION_METHOD, m_envelopeMethod);
    DDX_Text(dx, IDC_MODULATION_BANDWIDTH, m_modulationBandwidth);
}

void CEnvelopeSetupDlg::SetUpTimeField(CValueEdit& edit, CUnitCombo& unit, const wchar_t* name, const AString& text,
                                       bool emptyAllowed)
{
    edit.AttachUnitCombo(&unit, Units::kTime);
    // The three fields share the validator and the time unit; they differ in name, text and
    // whether they may be empty, which is allowed for the step alone.
    edit.SetRange(m_validation.get(), AString(name), -1e30, 1e30, false, false, emptyAllowed, Units::kTime);
    edit.SetValueText(text);
}

void CEnvelopeSetupDlg::LoadOwnFields()
{
    CEnvelopeSetup* setup = GetKindSetup();
    m_fields.Load(*setup, *this);
    m_envelopeMethod = setup->GetEnvelopeMethod();
    FillFixedWords(dynamic_cast<CComboBox*>(GetDlgItem(IDC_INTEGRATION_METHOD)), kIntegrationMethods,
                   m_envelopeMethod);
    m_modulationBandwidth = setup->GetModulationBandwidth();
    // Built on the first load and reused by later ones.
    if (!m_validation) {
        IValueDesign* design = DesignValueScope(setup->GetDesign(), m_scope);
        // Without a design to take values from, the check falls back to the plain-number design.
        m_validation = std::make_unique<CValueValidation>(design ? design : PlainNumberDesign());
        // Times must be literal values, unlike the tones in the tone editor, which may use
        // variables.
        m_validation->m_bVariablesAllowed = false;
    }
    SetUpTimeField(m_startEdit, m_startUnit, L"Time Start", setup->GetTimeStart());
    SetUpTimeField(m_stopEdit, m_stopUnit, L"Time Stop", setup->GetTimeStop());
    // An empty maximum step is the setup's own default: the statement then states none.
    SetUpTimeField(m_stepEdit, m_stepUnit, L"Time Step", setup->GetTimeStep(), true);
}

void CEnvelopeSetupDlg::UpdateEnabling()
{
    // The start of the window is shown, never edited.
    m_startEdit.EnableWindow(FALSE);
    m_startUnit.EnableWindow(FALSE);
    m_fields.EnableControls(*this);
}

// Finish checks the time fields the user edits as leaving them does (the start is shown only).
bool CEnvelopeSetupDlg::CheckPage() { return CheckValueFields({&m_stopEdit, &m_stepEdit}); }

void CEnvelopeSetupDlg::ApplyOwnFields()
{
    CEnvelopeSetup* setup = GetKindSetup();
    m_fields.Apply(*setup);
    AString time;
    // The disabled start field is written back too, from the text that LoadOwnFields put there.
    m_startEdit.GetValueText(time);
    setup->SetTimeStart(time);
    m_stopEdit.GetValueText(time);
    setup->SetTimeStop(time);
    m_stepEdit.GetValueText(time);
    setup->SetTimeStep(time);
    setup->SetModulationBandwidth(m_modulationBandwidth);
    setup->SetEnvelopeMethod(m_envelopeMethod);
}
