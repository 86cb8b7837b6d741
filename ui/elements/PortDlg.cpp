#include "ui/elements/PortDlg.h"

#include "netlist/CSPort.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"

namespace {

// A reference impedance part as the user typed it: a number with an optional unit of
// resistance (ohm when none).
bool ParseImpedance(const AString& text, Value& value)
{
    value = Value(Units::kOhm);
    return !text.Trimmed().IsEmpty() && value.SetValueText(text.Trimmed(), Units::kOhm);
}

}  // namespace

CIPortDlg::CIPortDlg(COrvelSimPort* port, CWnd* parent) : CDialog(IDD, parent), m_port(port) {}

BOOL CIPortDlg::OnInitDialog()
{
    if (m_port) {
        SetWindowText(GetWindowText() + L" : " + m_port->GetName());
        m_number = AString::Format(L"%d", m_port->GetPortNumber());
        m_refNode = m_port->GetRefNodeDisplay();
        Value r(CCSPort::kImpedanceTextUnits), x(CCSPort::kImpedanceTextUnits);
        if (m_port->GetImpedanceValues(r, x)) {
            if (const Property* p = m_port->FindProperty(L"rz")) m_realZ = p->GetText();
            if (const Property* p = m_port->FindProperty(L"iz")) m_imagZ = p->GetText();
        } else {
            m_realZ = L"50";
            m_imagZ = L"0";
        }
        m_noise = m_port->IsNoiseEnabled();
        m_noiseTemp = m_port->GetNoiseTemperatureText();
    }
    return CDialog::OnInitDialog();
}

void CIPortDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_PORT_NUMBER, m_number);
    DDX_Text(dx, IDC_REF_NODE, m_refNode);
    DDX_Text(dx, IDC_REAL_Z, m_realZ);
    DDX_Text(dx, IDC_IMAG_Z, m_imagZ);
    DDX_Check(dx, IDC_NOISE, m_noise);
    DDX_Text(dx, IDC_NOISE_TEMP, m_noiseTemp);
}

void CIPortDlg::Refuse(int control, const AString& text)
{
    MessageBox(text, GetWindowText(), 0);
    if (CWnd* item = GetDlgItem(control)) GotoDlgCtrl(item);
}

bool CIPortDlg::CheckEntries()
{
    int number = 0;
    if (!m_number.Trimmed().IsNumber(number, 10) || number < 1) {
        Refuse(IDC_PORT_NUMBER, L"The port number must be a whole number of 1 or more.");
        return false;
    }
    const AString node = m_refNode.Trimmed();
    if (node.Contains(L" ") || node.Contains(L"\t")) {
        Refuse(IDC_REF_NODE, L"The reference node must be a net name without blanks, or Ground.");
        return false;
    }
    Value r, x;
    if (!ParseImpedance(m_realZ, r)) {
        Refuse(IDC_REAL_Z, L"The real part of the reference impedance must be a value such as 50 or 50ohm.");
        return false;
    }
    if (!ParseImpedance(m_imagZ, x)) {
        Refuse(IDC_IMAG_Z, L"The imaginary part of the reference impedance must be a value such as 0 or 10ohm.");
        return false;
    }
    if (m_noise && !m_noiseTemp.Trimmed().IsEmpty()) {
        Value t(Units::kKelvin);
        if (!t.SetValueText(m_noiseTemp.Trimmed(), Units::kKelvin)) {
            Refuse(IDC_NOISE_TEMP, L"The noise temperature must be a temperature such as 290 or 16.85cel.");
            return false;
        }
    }
    return true;
}

void CIPortDlg::OnOK()
{
    if (!UpdateData(TRUE) || !CheckEntries()) return;
    if (m_port) {
        int number = 0;
        m_number.Trimmed().IsNumber(number, 10);
        if (number != m_port->GetPortNumber()) m_port->SetPortNumber(number, nullptr);
        const AString node = m_refNode.Trimmed();
        if (node != m_port->GetRefNodeDisplay()) m_port->SetRefNode(node, nullptr);
        Value r, x;
        ParseImpedance(m_realZ, r);
        ParseImpedance(m_imagZ, x);
        double oldR = 0, oldX = 0;
        if (!m_port->GetImpedance(oldR, oldX) || oldR != r.GetValue() || oldX != x.GetValue())
            m_port->SetImpedance(r, x, nullptr);
        if (m_noise != m_port->IsNoiseEnabled()) m_port->SetNoiseEnabled(m_noise, nullptr);
        const AString temp = m_noiseTemp.Trimmed();
        if (m_noise && !temp.IsEmpty() && temp != m_port->GetNoiseTemperatureText())
            m_port->SetNoiseTemperature(temp, nullptr);
        AString text;
        m_port->BuildNetlistTemplate(text);
        m_port->SetNetlistTemplate(COrvelSimPort::GetTemplatePropertyName(), text, nullptr);
    }
    EndDialog(IDOK);
}
