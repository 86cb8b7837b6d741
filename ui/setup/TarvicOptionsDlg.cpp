/*
 * Holds the circuit options as plain members that the caller sets before the dialog runs and reads
 * afterwards. The integration method is kept as text, and its index is translated only in the
 * setter and getter.
 */
#include "ui/setup/TarvicOptionsDlg.h"

const wchar_t* const CTarvicOptionsDlg::kIntegrationNames[2] = {L"Fourier Integration", L"FFT"};

void CTarvicOptionsDlg::SetIntegrationMethod(int index)
{
    m_integration = (index == 0 || index == 1) ? AString(kIntegrationNames[index]) : AString();
}

void CTarvicOptionsDlg::GetIntegrationMethod(int& index) const
{
    AString text = m_integration.Trimmed();
    // Preset for a text that matches no name: after SetIntegrationMethod(5) the text is empty, and
    // this answers 1, not 5.
    index = 1;
    for (int i = 0; i < 2; ++i)
        if (text.EqualsNoCase(kIntegrationNames[i])) index = i;
}

BOOL CTarvicOptionsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_contextText.empty()) SetWindowText(GetWindowText() + L" : " + m_contextText);
    CWnd* item = GetDlgItem(IDC_INTEGRATION);
    // The kind is tested first because the static_cast below does no check of its own.
    if (item && item->GetKind() == ControlKind::ComboBox) {
        auto* combo = static_cast<CComboBox*>(item);
        combo->ResetContent();
        for (const wchar_t* name : kIntegrationNames) combo->AddString(name);
        combo->TypeText(m_integration);
    }
    return TRUE;
}

void CTarvicOptionsDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_SPARAM_DEF, m_sparamDef);
    DDX_Check(dx, IDC_RUN_ERC, m_runERC);
    DDX_Check(dx, IDC_DYNLINK, m_dynLink);
    DDX_CBString(dx, IDC_INTEGRATION, m_integration);
}
