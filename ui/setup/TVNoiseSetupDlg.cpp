/*
 * Moves a time-varying noise setup into the page's controls, keeps those controls consistent
 * during editing and writes the result back. Tones, kind and solver values go through the shared
 * m_fields, while the reference sidebands and the save flag are members of the page itself. The
 * probe choices have no member: they exist only as list selections, made on load and read again on
 * apply.
 */
#include "ui/setup/TVNoiseSetupDlg.h"

IMPLEMENT_DYNCREATE(CTVNoiseSetupDlg, OrvelSimSetupPP)

BEGIN_MESSAGE_MAP(CTVNoiseSetupDlg, OrvelSimSetupPP)
ON_BN_CLICKED(SMultiToneFields::IDC_EDIT_TONES, OnEditTones)
ON_BN_CLICKED(SSteadyStateFields::IDC_EDIT_REL_HARM, OnEditRelHarmNums)
ON_BN_CLICKED(CTVNoiseSetupDlg::IDC_EDIT_REF_SIDEBANDS, OnEditRefSidebands)
END_MESSAGE_MAP()

CTVNoiseSetupDlg::CTVNoiseSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup)
    : TAnalysisSetupPage(setup, instance, newSetup, IDD, L"TV Noise Analysis")
{
    // The handler captures this, which holds because the list is a member and goes away with the
    // page.
    m_typeList.onSelChange = [this] { m_fields.OnAnalysisTypeChanged(*this); };
}

CTVNoiseSetupDlg::~CTVNoiseSetupDlg() = default;

void CTVNoiseSetupDlg::DoDataExchange(CDataExchange* dx)
{
    OrvelSimSetupPP::DoDataExchange(dx);
    DDX_Control(dx, SSteadyStateFields::IDC_ANALYSIS_TYPE, m_typeList);
    m_fields.Exchange(dx);
    DDX_Check(dx, IDC_SAVE_ALL_SIDEBANDS, m_saveAllSidebands);
}

void CTVNoiseSetupDlg::FillProbeLists()
{
    auto* output = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OUTPUT_PROBE));
    auto* input = dynamic_cast<CComboBox*>(GetDlgItem(IDC_INPUT_PROBE));
    auto* referred = dynamic_cast<CComboBox*>(GetDlgItem(IDC_INPUT_REFERRED));
    auto add = [](CComboBox* list, const std::vector<AString>& names) {
        if (!list) return;
        for (const AString& name : names) list->AddString(name);
    };
    // A reload starts from empty lists, otherwise each call would append the same names again. The
    // stored probes can be selected only after all names are in.
    for (CComboBox* list : {output, input, referred})
        if (list) list->ResetContent();
    CTVNoiseSetup* setup = GetKindSetup();
    const std::vector<AString> ports = setup->GetDesignPortNames();
    add(output, ports);
    add(input, ports);
    add(referred, ports);
    std::vector<AString> names;
    ListNoiseProbes(names, AString(L"VIR"), false);
    add(referred, names);
    add(output, names);
    // Emptied between queries so that one list's names cannot carry over into the next list.
    names.clear();
    ListNoiseProbes(names, AString(), true);
    add(output, names);
    names.clear();
    ListNoiseProbes(names, AString(L"VI"), false);
    add(input, names);
    auto select = [](CComboBox* list, const AString& name) {
        // A setup without a stored probe leaves its list unselected, which SelectedText later
        // reads back as an empty name.
        if (list && !name.IsEmpty()) list->SelectString(-1, name);
    };
    select(output, setup->GetOutputProbe());
    select(input, setup->GetInputProbe());
    select(referred, setup->GetInputReferredNoiseProbe());
}

void CTVNoiseSetupDlg::LoadOwnFields()
{
    CTVNoiseSetup* setup = GetKindSetup();
    m_fields.Load(*setup, *this);
    FillProbeLists();
    m_refSidebands = setup->GetRefSidebands();
    // Without a tone count, one reference sideband 1, unless the setup holds its own.
    if (setup->GetNumberOfTones() == 0 && m_refSidebands.empty()) m_refSidebands.assign(1, AString(L"1"));
    m_saveAllSidebands = setup->GetSaveAllSidebands();
}

void CTVNoiseSetupDlg::UpdateEnabling()
{
    m_fields.EnableControls(*this);
    // Brings the members in line with the controls after EnableControls has run.
    UpdateData(TRUE);
    UpdateInputReferred();
}

void CTVNoiseSetupDlg::UpdateInputReferred()
{
    const bool noise = !GetNoiseSummary().IsEmpty();
    if (CWnd* label = GetDlgItem(IDC_INPUT_REFERRED_LABEL)) label->EnableWindow(noise ? TRUE : FALSE);
    if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_INPUT_REFERRED))) {
        list->EnableWindow(noise ? TRUE : FALSE);
        // Clearing the selection also clears the stored probe: SelectedText then gives an empty
        // text, and ApplyOwnFields passes that to the setup.
        if (!noise) list->SetCurSel(CB_ERR);
    }
}

void CTVNoiseSetupDlg::EditNoiseOutputs()
{
    OrvelSimSetupPP::EditNoiseOutputs();
    UpdateInputReferred();
}

void CTVNoiseSetupDlg::OnEditTones()
{
    // A negative result leaves the reference sidebands as they are.
    if (m_fields.EditTones(GetKindSetup(), *this) < 0) return;
    const int count = m_fields.multi.tones.count;
    // Keeps one reference sideband per tone. With 2 entries and a tone count now 3, the list is
    // resized to 3; with equal counts the user's entries are not touched.
    if (static_cast<int>(m_refSidebands.size()) != count) ResizeToneList(m_refSidebands, count, L"1");
}

void CTVNoiseSetupDlg::OnEditRefSidebands()
{
    m_fields.EditPerToneNumbers(GetKindSetup(), *this, L"Edit RefSidebands", L"RefSidebands", 1, true,
                                m_refSidebands);
}

AString CTVNoiseSetupDlg::SelectedText(int id)
{
    // Stays empty when the control is absent, is no combo box or has no selection.
    AString text;
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(id));
    if (list && list->GetCurSel() != CB_ERR) list->GetLBText(list->GetCurSel(), text);
    return text;
}

void CTVNoiseSetupDlg::ApplyOwnFields()
{
    CTVNoiseSetup* setup = GetKindSetup();
    // Probes are read straight from the lists, so the controls must still exist here; the
    // sidebands and the flag come from the members.
    setup->SetOutputProbe(SelectedText(IDC_OUTPUT_PROBE));
    setup->SetInputProbe(SelectedText(IDC_INPUT_PROBE));
    setup->SetInputReferredNoiseProbe(SelectedText(IDC_INPUT_REFERRED));
    m_fields.ApplyTones(*setup);
    setup->SetRefSidebands(m_refSidebands);
    setup->SetSaveAllSidebands(m_saveAllSidebands);
    m_fields.ApplySolver(*setup);
}

BOOL CTVNoiseSetupDlg::OnWizardFinish()
{
    return CheckSweepDefined(*this) ? OrvelSimSetupPP::OnWizardFinish() : FALSE;
}
