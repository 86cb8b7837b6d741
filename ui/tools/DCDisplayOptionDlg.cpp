#include "ui/tools/DCDisplayOptionDlg.h"

#include "module/CSCircuitItem.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/design/Desktop.h"
#include "setups/AnalysisKind.h"
#include "setups/OrvelSimSetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "ui/tools/DCDisplayOption.h"

#include <memory>

// Generic dialog ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDCDisplayOptionDlg, CDialog)
ON_BN_CLICKED(CDCDisplayOptionDlg::IDC_DEFAULT, OnDefault)
ON_BN_CLICKED(CDCDisplayOptionDlg::IDC_SET_TO_DEFAULT, OnSetToDefault)
ON_BN_CLICKED(CDCDisplayOptionDlg::IDC_SHOW_VOLTAGES, OnUserChange)
ON_BN_CLICKED(CDCDisplayOptionDlg::IDC_SHOW_CURRENTS, OnUserChange)
END_MESSAGE_MAP()

CDCDisplayOptionDlg::CDCDisplayOptionDlg(CCSCircuitItem* instance, UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_instance(instance)
{
}

const wchar_t* CDCDisplayOptionDlg::GetSettingsSection() const { return kCircuitBiasDisplaySection; }

CDCDisplayOption* CDCDisplayOptionDlg::NewRecord() const
{
    return new CDCDisplayOption(m_instance ? m_instance->GetInstanceDesktop() : nullptr);
}

void CDCDisplayOptionDlg::LoadFrom(const CDCDisplayOption& options)
{
    m_fontFace = options.m_fontFace;
    m_fontStyle = options.m_fontStyle;
    m_fontSize = options.m_fontSize;
    if (options.m_currentPrecision != 0) m_currentPrecision = options.m_currentPrecision;
    if (options.m_voltagePrecision != 0) m_voltagePrecision = options.m_voltagePrecision;
    m_showCurrents = options.m_showCurrents;
    m_showVoltages = options.m_showVoltages;
    m_voltageColor = options.m_voltageColor;
    m_currentColor = options.m_currentColor;
}

void CDCDisplayOptionDlg::SaveTo(CDCDisplayOption& options)
{
    options.m_useDefault = m_useDefault;
    options.m_fontFace = m_fontFace;
    options.m_fontStyle = m_fontStyle;
    options.m_fontSize = m_fontSize;
    options.m_currentPrecision = m_currentPrecision < 2 ? 2 : m_currentPrecision;
    options.m_voltagePrecision = m_voltagePrecision < 2 ? 2 : m_voltagePrecision;
    options.m_showCurrents = m_showCurrents;
    options.m_showVoltages = m_showVoltages;
    options.m_voltageColor = m_voltageColor;
    options.m_currentColor = m_currentColor;
}

BOOL CDCDisplayOptionDlg::OnInitDialog()
{
    if (CDCDisplayOption* options = m_instance ? m_instance->GetDCDisplayOptions() : nullptr) LoadFrom(*options);
    CDialog::OnInitDialog();
    UpdateData(FALSE);
    return TRUE;
}

void CDCDisplayOptionDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_SHOW_CURRENTS, m_showCurrents);
    DDX_Check(dx, IDC_SHOW_VOLTAGES, m_showVoltages);
    DDX_Text(dx, IDC_CURRENT_PRECISION, m_currentPrecision);
    DDX_Text(dx, IDC_VOLTAGE_PRECISION, m_voltagePrecision);
    DDX_Text(dx, IDC_FONT_SIZE, m_fontSize);
    DDX_Text(dx, IDC_FONT_FACE, m_fontFace);
    DDX_Text(dx, IDC_FONT_STYLE, m_fontStyle);
}

void CDCDisplayOptionDlg::OnDefault()
{
    UpdateData(TRUE);
    std::unique_ptr<CDCDisplayOption> defaults(NewRecord());
    defaults->LoadSettings(AString(GetSettingsSection()));
    LoadFrom(*defaults);
    UpdateData(FALSE);
    m_useDefault = true;
}

void CDCDisplayOptionDlg::OnSetToDefault()
{
    if (!UpdateData(TRUE)) return;
    std::unique_ptr<CDCDisplayOption> values(NewRecord());
    SaveTo(*values);
    values->SaveSettings(AString(GetSettingsSection()));
    m_useDefault = true;
}

void CDCDisplayOptionDlg::OnOK()
{
    if (!UpdateData(TRUE) || !CheckBeforeSave()) return;
    if (CDCDisplayOption* options = m_instance ? m_instance->GetDCDisplayOptions() : nullptr) SaveTo(*options);
    EndDialog(IDOK);
}

// Product dialog ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COrvelDCDisplayOptionDlg, CDCDisplayOptionDlg)
ON_BN_CLICKED(COrvelDCDisplayOptionDlg::IDC_USE_EXISTING_SETUP, OnUseExistingSetup)
ON_BN_CLICKED(COrvelDCDisplayOptionDlg::IDC_SHOW_PROBES_ONLY, OnUserChange)
ON_BN_CLICKED(COrvelDCDisplayOptionDlg::IDC_SHOW_TOP_LEVEL, OnUserChange)
END_MESSAGE_MAP()

COrvelDCDisplayOptionDlg::COrvelDCDisplayOptionDlg(CCSCircuitItem* instance, UINT templateId, CWnd* parent)
    : CDCDisplayOptionDlg(instance, templateId, parent)
{
}

const wchar_t* COrvelDCDisplayOptionDlg::GetSettingsSection() const { return kTarvicBiasDisplaySection; }

CDCDisplayOption* COrvelDCDisplayOptionDlg::NewRecord() const
{
    return new COrvelDCDisplayOption(GetInstance() ? GetInstance()->GetInstanceDesktop() : nullptr);
}

void COrvelDCDisplayOptionDlg::LoadFrom(const CDCDisplayOption& options)
{
    CDCDisplayOptionDlg::LoadFrom(options);
    const auto* own = dynamic_cast<const COrvelDCDisplayOption*>(&options);
    if (!own) return;
    m_showProbesOnly = own->m_showProbesOnly;
    m_showTopLevelResults = own->m_showTopLevelResults;
    m_useExistingDCSetup = own->m_useExistingDCSetup;
    m_dcSetupName = own->m_dcSetupName;
    m_sweepValues = own->m_sweepValues;
}

void COrvelDCDisplayOptionDlg::SaveTo(CDCDisplayOption& options)
{
    CDCDisplayOptionDlg::SaveTo(options);
    auto* own = dynamic_cast<COrvelDCDisplayOption*>(&options);
    if (!own) return;
    own->m_showProbesOnly = m_showProbesOnly;
    own->m_showTopLevelResults = m_showTopLevelResults;
    own->m_useExistingDCSetup = m_useExistingDCSetup;
    own->m_dcSetupName = m_dcSetupName;
    own->m_sweepValues = m_sweepValues;
}

BOOL COrvelDCDisplayOptionDlg::OnInitDialog()
{
    CDCDisplayOptionDlg::OnInitDialog();
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SETUP_LIST));
    auto* design = GetInstance() ? dynamic_cast<COrvelSimDesign*>(GetInstance()->GetCircuit()) : nullptr;
    if (list && design && design->GetSetupMgr())
        for (CDataBlock* block : design->GetSetupMgr()->GetDataBlocks())
            if (auto* setup = dynamic_cast<COrvelSimSetup*>(block); setup && setup->GetAnalysisKind() == kAnalysisDC)
                list->AddString(setup->GetName());
    if (list && !m_dcSetupName.IsEmpty()) list->SetCurSel(list->FindString(-1, m_dcSetupName));
    if (!list || list->GetCount() == 0) {
        CheckDlgButton(IDC_USE_EXISTING_SETUP, BST_UNCHECKED);
        if (CWnd* use = GetDlgItem(IDC_USE_EXISTING_SETUP)) use->EnableWindow(FALSE);
    }
    ApplySetupEnabling();
    return TRUE;
}

void COrvelDCDisplayOptionDlg::DoDataExchange(CDataExchange* dx)
{
    CDCDisplayOptionDlg::DoDataExchange(dx);
    DDX_Check(dx, IDC_SHOW_PROBES_ONLY, m_showProbesOnly);
    DDX_Check(dx, IDC_SHOW_TOP_LEVEL, m_showTopLevelResults);
    DDX_Check(dx, IDC_USE_EXISTING_SETUP, m_useExistingDCSetup);
    DDX_CBString(dx, IDC_SETUP_LIST, m_dcSetupName);
}

void COrvelDCDisplayOptionDlg::OnUseExistingSetup()
{
    ApplySetupEnabling();
}

void COrvelDCDisplayOptionDlg::ApplySetupEnabling()
{
    const bool on = IsDlgButtonChecked(IDC_USE_EXISTING_SETUP) == BST_CHECKED;
    if (CWnd* label = GetDlgItem(IDC_SETUP_LABEL)) label->EnableWindow(on);
    if (CWnd* list = GetDlgItem(IDC_SETUP_LIST)) list->EnableWindow(on);
    m_useDefault = false;
}

void COrvelDCDisplayOptionDlg::OnDefault()
{
    CDCDisplayOptionDlg::OnDefault();
    m_useExistingDCSetup = false;
    m_dcSetupName.Empty();
    m_sweepValues.clear();
    CheckDlgButton(IDC_USE_EXISTING_SETUP, BST_UNCHECKED);
}

bool COrvelDCDisplayOptionDlg::CheckBeforeSave()
{
    if (!m_useExistingDCSetup) {
        m_dcSetupName.Empty();
        return true;
    }
    if (!m_dcSetupName.IsEmpty()) return true;
    IDesktop* desktop = GetInstance() ? GetInstance()->GetInstanceDesktop() : nullptr;
    if (desktop) desktop->MessageBox(AString(L"Please choose the DC Setup name."), AString(), MB_OK);
    return false;
}
