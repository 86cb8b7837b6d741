/*
 * Edits the dialog's own copy of the settings, m_settings. OnInitDialog fills the controls from
 * that copy, partly through the exchanged text members and partly by direct calls for the ports,
 * the gamma buttons and the grid. OnOK reads them back in order and stops at the first bad field
 * through Refuse, which leaves the dialog open. Fields read before a refusal are already in the
 * copy, so it is complete only once OK has closed the dialog.
 */
#include "setups/OrvelSimLoadPullSettingsDlg.h"

#include "module/ModuleDesktop.h"
#include "platform/host/core/I18n.h"
#include "platform/host/core/Message.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/values/Units.h"
#include "setups/OrvelSimSetup.h"

namespace {

// Frame widths of a dialog and of a window border, as the system reports them.
constexpr int kDialogFrameWidth = 3;
constexpr int kBorderWidth = 1;

AString NumberText(double value) { return i18n::MakeNumberString("%-g", value); }

bool PlainNumber(const AString& text, double& value) { return text.IsNumber(value); }

}  // namespace

BEGIN_MESSAGE_MAP(OrvelSimLoadPullSettingsDlg, CDialog)
ON_BN_CLICKED(OrvelSimLoadPullSettingsDlg::IDC_ADD_ROW, OnAddRow)
ON_BN_CLICKED(OrvelSimLoadPullSettingsDlg::IDC_REMOVE_ROW, OnRemoveRow)
END_MESSAGE_MAP()

OrvelSimLoadPullSettingsDlg::OrvelSimLoadPullSettingsDlg(COrvelSimSetup* setup,
                                                         const OrvelSimLoadPullSettings& settings, CWnd* parent)
    : CDialog(IDD, parent), m_setup(setup), m_settings(settings)
{
}

// The port list, the two gamma buttons and the grid's cells are not exchanged here. OnInitDialog
// and OnOK move their contents themselves.
void OrvelSimLoadPullSettingsDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_GRID, m_grid);
    DDX_Text(dx, IDC_TUNER_FREQS, m_tunerFreqs);
    DDX_Text(dx, IDC_REF_REAL, m_refReal);
    DDX_Text(dx, IDC_REF_IMAG, m_refImag);
    DDX_Text(dx, IDC_DC_RES, m_dcRes);
    DDX_Text(dx, IDC_DEF_REAL, m_defReal);
    DDX_Text(dx, IDC_DEF_IMAG, m_defImag);
}

void OrvelSimLoadPullSettingsDlg::SizeGridColumns()
{
    m_grid.SetColumns({L"Frequency", L"Real Impedance", L"Imag Impedance"});
    // Takes 2 * 3 + 6 * 1 = 12 pixels and the left margin off the client width. The last column
    // gets what the division leaves over: 400 wide with a margin of 20 gives 368, split into 122,
    // 122 and 124.
    const int width =
        m_grid.GetClientWidth() - 2 * kDialogFrameWidth - 6 * kBorderWidth - m_grid.GetLeftMargin();
    m_grid.SetColumnWidth(0, width / 3);
    m_grid.SetColumnWidth(1, width / 3);
    m_grid.SetColumnWidth(2, width - 2 * (width / 3));
}

void OrvelSimLoadPullSettingsDlg::FillPortList()
{
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_PORT));
    if (!combo || !m_setup)
        return;
    combo->ResetContent();
    const std::vector<AString> ports = m_setup->GetDesignPortNames();
    for (const AString& port : ports)
        combo->AddString(port);
    if (ports.empty()) {
        combo->EnableWindow(FALSE);
        return;
    }
    combo->EnableWindow(TRUE);
    // The port of that name, else the first starting with it (both ignoring case), else
    // the first port: a prefix search alone would take "Port10" for "Port1".
    const AString& wanted = m_settings.GetPortName();
    // With the ports "Port10" and "Port1", a stored "port1" finds index 1 here. A stored "Port"
    // matches no entry exactly and goes on to the prefix loop, which stops at index 0.
    int index = wanted.empty() ? CB_ERR : combo->FindStringExact(wanted);
    for (int i = 0; index == CB_ERR && !wanted.empty() && i < static_cast<int>(ports.size()); ++i) {
        if (ports[i].Left(wanted.GetLength()).EqualsNoCase(wanted))
            index = i;
    }
    // The prefix loop counts positions in `ports`, while this call counts entries of the combo
    // box. The two agree only as long as the box keeps the order in which the ports were added.
    combo->SetCurSel(index == CB_ERR ? 0 : index);
}

void OrvelSimLoadPullSettingsDlg::FillGrid()
{
    m_grid.DeleteAllRows();
    for (const auto& [hz, z] : m_settings.GetFrequencyImpedanceMap()) {
        const int row = m_grid.AddRow();
        m_grid.SetCellText(row, 0, OrvelSimLoadPullSettings::FrequencyText(hz, false));
        m_grid.SetCellText(row, 1, NumberText(z.real()));
        m_grid.SetCellText(row, 2, NumberText(z.imag()));
    }
    // Leaves a blank row to type into. It adds nothing to the result if it stays blank, as OnOK
    // skips rows without a frequency.
    if (m_grid.GetRowCount() == 0)
        m_grid.AddRow();
}

BOOL OrvelSimLoadPullSettingsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();  // subclasses the grid (DoDataExchange)
    // The base call has to come first, since it attaches m_grid to its control. The handler
    // captures `this`, and the grid is a member, so the handler is not kept beyond the dialog.
    m_grid.SetEventHandler([this](int id, int row, int column) { OnGridEvent(id, row, column); });
    SizeGridColumns();
    FillPortList();
    m_tunerFreqs = m_settings.GetTunerFrequenciesText(false);
    // The two buttons are set as opposites, and OnOK reads only the real/imaginary one.
    CheckDlgButton(IDC_GAMMA_REAL_IMAG, m_settings.IsGammaRealImag() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_GAMMA_MAG_ANG, m_settings.IsGammaRealImag() ? BST_UNCHECKED : BST_CHECKED);
    m_dcRes = NumberText(m_settings.GetDCResistance());
    m_refReal = NumberText(m_settings.GetReferenceImpedance().real());
    m_refImag = NumberText(m_settings.GetReferenceImpedance().imag());
    m_defReal = NumberText(m_settings.GetDefaultTunerImpedance().real());
    m_defImag = NumberText(m_settings.GetDefaultTunerImpedance().imag());
    FillGrid();
    if (CWnd* remove = GetDlgItem(IDC_REMOVE_ROW))
        remove->EnableWindow(m_grid.GetSelectedRow() >= 0);
    // Pushes the text members set above into their controls, so it must follow the last of those
    // assignments.
    UpdateData(FALSE);
    return TRUE;
}

void OrvelSimLoadPullSettingsDlg::OnAddRow()
{
    const int row = m_grid.AddRow();
    m_grid.EnsureRowVisible(row);
    m_grid.StartEditing(row, 0);
    if (CWnd* remove = GetDlgItem(IDC_REMOVE_ROW))
        remove->EnableWindow(TRUE);
}

void OrvelSimLoadPullSettingsDlg::OnRemoveRow()
{
    const int row = m_grid.GetSelectedRow();
    if (row >= 0) {
        m_grid.DeleteRow(row);
        // Selects the row that moved up into the gap, or the new last row. After removing row 2 of
        // three, min(2, 1) selects row 1; after removing row 0, row 0 stays selected.
        if (m_grid.GetRowCount() > 0)
            m_grid.SelectRow(std::min(row, m_grid.GetRowCount() - 1));
    }
    if (m_grid.GetRowCount() == 0) {
        if (CWnd* remove = GetDlgItem(IDC_REMOVE_ROW))
            remove->EnableWindow(FALSE);
    }
}

void OrvelSimLoadPullSettingsDlg::OnGridEvent(int dispatchId, int, int)
{
    if (dispatchId != CBrevixGrid::kSelectionChangedEvent)
        return;
    // Asks the grid for its selection and does not rely on the event's row and column.
    if (CWnd* remove = GetDlgItem(IDC_REMOVE_ROW))
        remove->EnableWindow(m_grid.GetSelectedRow() >= 0);
}

bool OrvelSimLoadPullSettingsDlg::Refuse(int index, int controlId)
{
    // The fourth argument follows from the index: kNoFrequency, 9, gives 24008.
    if (MessageWindow* window = GetDesktopMessageHandler())
        window->Post(BrevixMessage(BrevixMessage::kError, 24000, index, 24000 + index - 1, 0));
    if (IDesktop* desktop = GetDesktop())
        desktop->UpdateUserInterface();
    GotoDlgCtrl(GetDlgItem(controlId));
    return false;
}

// Reads the two controls directly and assigns `value` only when both parts are numbers. The index
// passed to Refuse tells which part failed.
bool OrvelSimLoadPullSettingsDlg::ReadComplex(int realId, int imagId, std::complex<double>& value)
{
    double re = 0, im = 0;
    if (!PlainNumber(GetDlgItemText(realId), re))
        return Refuse(kBadNumber, realId);
    if (!PlainNumber(GetDlgItemText(imagId), im))
        return Refuse(kBadImaginary, imagId);
    value = {re, im};
    return true;
}

void OrvelSimLoadPullSettingsDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The window text carries the port as it is spelled in the list, which matters because
    // IsValidForPorts compares exactly.
    if (CWnd* port = GetDlgItem(IDC_PORT))
        m_settings.SetPortName(port->GetWindowText());

    std::vector<AString> bad;
    const std::set<double> frequencies = OrvelSimLoadPullSettings::ParseFrequencies(m_tunerFreqs, &bad);
    if (!bad.empty()) {
        Refuse(kBadFrequencies, IDC_TUNER_FREQS);
        return;
    }
    // Needs its own test, because an empty text parses to an empty set without any bad entry.
    if (frequencies.empty()) {
        Refuse(kNoFrequency, IDC_TUNER_FREQS);
        return;
    }
    m_settings.SetTunerFrequencies(frequencies);
    m_settings.SetGammaRealImag(IsDlgButtonChecked(IDC_GAMMA_REAL_IMAG) == BST_CHECKED);

    double dcRes = 0;
    if (!PlainNumber(m_dcRes, dcRes)) {
        Refuse(kBadNumber, IDC_DC_RES);
        return;
    }
    m_settings.SetDCResistance(dcRes);
    std::complex<double> z;
    if (!ReadComplex(IDC_REF_REAL, IDC_REF_IMAG, z))
        return;
    m_settings.SetReferenceImpedance(z);
    if (!ReadComplex(IDC_DEF_REAL, IDC_DEF_IMAG, z))
        return;
    m_settings.SetDefaultTunerImpedance(z);

    // The rows are gathered in a separate map, so a bad row leaves the map in m_settings
    // unchanged.
    OrvelSimLoadPullSettings::FrequencyImpedanceMap map;
    for (int row = 0; row < m_grid.GetRowCount(); ++row) {
        const AString frequency = m_grid.GetCellText(row, 0).Trimmed();
        // Only the frequency decides whether a row counts; impedances typed beside an empty
        // frequency are ignored.
        if (frequency.empty())
            continue;
        double hz = 0, re = 0, im = 0;
        // The frequency goes through the unit parser and may be written as "2GHz", while the
        // impedances must be plain numbers.
        if (!Units::TextToFloat(frequency, hz, Units::kNoUnit) || !PlainNumber(m_grid.GetCellText(row, 1).Trimmed(), re) ||
            !PlainNumber(m_grid.GetCellText(row, 2).Trimmed(), im)) {
            Refuse(kBadGridRow, IDC_GRID);
            return;
        }
        // Two rows with the same frequency end as one entry, and the lower row wins.
        map[hz] = {re, im};
    }
    m_settings.SetFrequencyImpedanceMap(map);

    if (!m_settings.IsValid(m_setup)) {
        Refuse(kBadNumber, IDC_TUNER_FREQS);
        return;
    }
    CDialog::OnOK();
}
