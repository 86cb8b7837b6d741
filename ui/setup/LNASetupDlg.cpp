#include "ui/setup/LNASetupDlg.h"

#include "module/OrvelSimDesign.h"
#include "platform/host/schematic/Schematic.h"

IMPLEMENT_DYNCREATE(CLNASetupDlg, OrvelSimSetupPP)

BEGIN_MESSAGE_MAP(CLNASetupDlg, OrvelSimSetupPP)
ON_BN_CLICKED(CLNASetupDlg::IDC_GROUP_DELAY, OnGroupDelayClicked)
ON_BN_CLICKED(CLNASetupDlg::IDC_NOISE, OnNoiseClicked)
END_MESSAGE_MAP()

namespace {

void Enable(CWnd* w, bool on)
{
    if (w) w->EnableWindow(on ? TRUE : FALSE);
}

}  // namespace

CComboBox* CLNASetupDlg::ProbeList() const { return dynamic_cast<CComboBox*>(GetDlgItem(IDC_INPUT_PROBE)); }

void CLNASetupDlg::DoDataExchange(CDataExchange* dx)
{
    OrvelSimSetupPP::DoDataExchange(dx);
    // The switches first: their rules hold even when the perturbation is refused.
    DDX_Check(dx, IDC_GROUP_DELAY, m_groupDelay);
    DDX_Check(dx, IDC_NOISE, m_noise);
    DDX_Text(dx, IDC_PERTURBATION, m_perturbation);
    CComboBox* list = ProbeList();
    if (dx->m_failed || !list) return;
    if (dx->m_bSaveAndValidate) {
        const int selected = list->GetCurSel();
        m_inputProbe.clear();
        if (selected != CB_ERR) list->GetLBText(selected, m_inputProbe);
    } else {
        list->SetCurSel(m_inputProbe.IsEmpty() ? CB_ERR : list->FindStringExact(m_inputProbe));
    }
}

void CLNASetupDlg::AddFixedVariables()
{
    if (IsNewSetup())
        AddFixedSweepRow(L"F", 0, true, true);
    else
        RegisterFixedVariable(L"F", true);
}

void CLNASetupDlg::LoadOwnFields()
{
    CLNASetup* setup = GetKindSetup();
    m_groupDelay = setup->IsGroupDelayEnabled();
    m_perturbation = setup->GetGroupDelayPerturbation();
    m_noise = setup->IsNoiseEnabled();
    m_inputProbe.clear();
    CComboBox* list = ProbeList();
    if (!list) return;
    list->ResetContent();
    COrvelSimDesign* design = setup->GetDesign();
    if (const ICircuit* circuit = design ? design->GetICircuit() : nullptr)
        for (const IComponent* port : circuit->GetPortSet()) list->AddString(port->GetInstanceName());
    std::vector<AString> probes;
    ListNoiseProbes(probes, L"VIR", false);
    for (const AString& probe : probes) list->AddString(probe);
    // The stored name selects its own entry only: a name that is no longer there (or
    // only begins another one) selects nothing.
    const AString stored = setup->GetInputProbe();
    const int index = stored.IsEmpty() ? CB_ERR : list->FindStringExact(stored);
    if (index != CB_ERR) list->GetLBText(index, m_inputProbe);
}

void CLNASetupDlg::EnableGroupDelayControls()
{
    Enable(GetDlgItem(IDC_PERTURBATION_LABEL), m_groupDelay);
    Enable(GetDlgItem(IDC_PERTURBATION), m_groupDelay);
}

void CLNASetupDlg::EnableNoiseControls()
{
    for (int id : {int(IDC_NOISE_LABEL), int(IDC_NOISE_OUTPUTS), int(IDC_EDIT_NOISE_OUTPUTS)}) Enable(GetDlgItem(id), m_noise);
}

void CLNASetupDlg::EnableInputProbe()
{
    const bool outputs = HasNoiseOutputs();
    const bool on = m_noise && outputs;
    Enable(GetDlgItem(IDC_INPUT_PROBE_LABEL), on);
    Enable(GetDlgItem(IDC_INPUT_PROBE), on);
    if (outputs) return;
    if (CComboBox* list = ProbeList()) list->SetCurSel(CB_ERR);
    m_inputProbe.clear();
}

void CLNASetupDlg::UpdateEnabling()
{
    EnableGroupDelayControls();
    EnableNoiseControls();
    EnableInputProbe();
}

void CLNASetupDlg::OnGroupDelayClicked()
{
    UpdateData(TRUE);
    EnableGroupDelayControls();
}

void CLNASetupDlg::OnNoiseClicked()
{
    UpdateData(TRUE);
    EnableNoiseControls();
    EnableInputProbe();
}

void CLNASetupDlg::EditNoiseOutputs()
{
    OrvelSimSetupPP::EditNoiseOutputs();
    EnableInputProbe();
}

void CLNASetupDlg::ApplyOwnFields()
{
    CLNASetup* setup = GetKindSetup();
    setup->SetGroupDelay(m_groupDelay);
    setup->SetGroupDelayPerturbation(m_perturbation);
    setup->SetNoise(m_noise);
    setup->SetInputProbe(m_inputProbe);
}
