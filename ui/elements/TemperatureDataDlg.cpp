/*
 * Edits one temperature data block: its name, a value with unit, and the step and stop texts of a
 * linear sweep. The constructor and OnInitDialog copy the block's state into the dialog, and OnOK
 * writes it back after its checks have passed, so a refused or cancelled dialog leaves the block
 * as it was. A null block is allowed: the dialog then opens on default values and OK stores
 * nothing.
 */
#include "ui/elements/TemperatureDataDlg.h"

#include "module/CSCircuit.h"
#include "netlist/CircuitDataBlocks.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "ui/elements/BlockDialogName.h"

namespace {

const wchar_t* const kDefaultTemperature = L"25cel";
const wchar_t* const kValueLabel = L"Temperature";
const wchar_t* const kBelowAbsoluteZero = L"ERROR: Temperature is less than absolute zero";

}  // namespace

BEGIN_MESSAGE_MAP(CTemperatureDataDlg, CDialog)
ON_BN_CLICKED(CTemperatureDataDlg::IDC_SINGLE_VALUE, OnSingleValue)
ON_BN_CLICKED(CTemperatureDataDlg::IDC_LINEAR_STEP, OnLinearStep)
END_MESSAGE_MAP()

CTemperatureDataDlg::CTemperatureDataDlg(CTemperatureData* block, CWnd* parent) : CDialog(IDD, parent), m_block(block)
{
    if (!m_block) return;
    m_name = m_block->GetName();
    m_step = m_block->GetStepText();
    m_stop = m_block->GetStopText();
}

CTemperatureDataDlg::~CTemperatureDataDlg() = default;

void CTemperatureDataDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_VALUE, m_value);
    DDX_Control(dx, IDC_UNIT, m_unit);
    DDX_Text(dx, IDC_NAME, m_name);
    DDX_Text(dx, IDC_STEP, m_step);
    DDX_Text(dx, IDC_STOP, m_stop);
}

BOOL CTemperatureDataDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CCSCircuit* design = m_block ? m_block->GetOwnerDesign() : nullptr;
    // Only numbers with an optional unit: a temperature over design variables is refused.
    m_validation = std::make_unique<CValueValidation>(DesignValueScope(design, m_scope));
    m_validation->m_bVariablesAllowed = false;
    m_value.AttachUnitCombo(&m_unit, Units::kTemperature, false);
    // The control is handed a raw pointer, so the validation is kept in a member and not in a
    // local of this method. The wide limits leave absolute zero to OnOK.
    m_value.SetRange(m_validation.get(), AString(kValueLabel), -1e30, 1e30, false, false, false, Units::kAnyUnit);
    const AString value = m_block ? m_block->GetValueText() : AString();
    m_value.SetValueText(value.empty() ? AString(kDefaultTemperature) : value);
    const bool step = m_block && m_block->GetMode() == 1;
    CheckRadioButton(IDC_SINGLE_VALUE, IDC_LINEAR_STEP, step ? IDC_LINEAR_STEP : IDC_SINGLE_VALUE);
    // In step mode the label keeps its text from the dialog template.
    if (!step) SetDlgItemText(IDC_VALUE_LABEL, AString(kValueLabel));
    return TRUE;
}

void CTemperatureDataDlg::OnSingleValue() { SetDlgItemText(IDC_VALUE_LABEL, AString(kValueLabel)); }

void CTemperatureDataDlg::OnOK()
{
    if (!UpdateData(TRUE)) return;
    if (!CheckBlockName(this, m_block, m_name)) return;
    if (!m_value.Validate()) return;
    AString text;
    m_value.GetValueText(text);
    FloatValue value;
    m_validation->ParseFloatValue(text, value);
    // Temperatures are held in kelvin.
    if (Units::ConvertFromSI(value.GetValue(), Units::kKelvin) < 0) {
        MessageBox(AString(kBelowAbsoluteZero), AString(), MB_OK);
        return;
    }
    if (m_block) {
        m_block->SetName(m_name);
        m_block->SetMode(GetCheckedRadioButton(IDC_SINGLE_VALUE, IDC_LINEAR_STEP) == IDC_LINEAR_STEP ? 1 : 0);
        m_block->SetValueText(text);
        // The sweep texts are stored in single-value mode too, so they are still there when the
        // user goes back to a linear step.
        m_block->SetSweepTexts(m_step, m_stop);
    }
    CDialog::OnOK();
}
