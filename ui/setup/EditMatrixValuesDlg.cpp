/*
 * Edits rows of integers in a grid while the caller sees them as comma-joined strings. Opening
 * splits the strings of m_rows into cells; from then on the buttons and grid events change the
 * grid alone, and OnOK joins the cells back into m_rows. Typed text passes through the grid's
 * validate event, which is answered through SetFireResult before the grid takes it.
 */
#include "ui/setup/EditMatrixValuesDlg.h"

#include "platform/host/design/Desktop.h"
#include "setups/SetupMessageBox.h"
#include "ui/setup/EditToneMaxkDlg.h"

namespace {

const wchar_t* const kDefaultCaption = L"Edit";

}  // namespace

BEGIN_MESSAGE_MAP(CEditMatrixValuesDlg, CDialog)
ON_BN_CLICKED(CEditMatrixValuesDlg::IDC_ADD_ROW, OnAddRow)
ON_BN_CLICKED(CEditMatrixValuesDlg::IDC_DELETE_ROW, OnDeleteRow)
END_MESSAGE_MAP()

CEditMatrixValuesDlg::CEditMatrixValuesDlg(IValueDesign* design, const AString& caption, int columns,
                                           const AString& columnPrefix, int defaultValue, bool zeroAllowed,
                                           bool negativeAllowed, CWnd* parent)
    : CDialog(IDD, parent), m_design(design), m_caption(caption), m_columns(columns), m_columnPrefix(columnPrefix),
      m_defaultValue(defaultValue), m_zeroAllowed(zeroAllowed), m_negativeAllowed(negativeAllowed)
{
    GivesBackWhenLeftAsOpened();
}

void CEditMatrixValuesDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_GRID, m_grid);
}

BOOL CEditMatrixValuesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_caption.IsEmpty() ? AString(kDefaultCaption) : m_caption);
    m_grid.SetEventHandler([this](int event, int row, int column) { OnGridEvent(event, row, column); });
    // Columns are appended below, so the grid starts from none. They must exist before the rows
    // are filled, because the splitting loop stops at the column count.
    m_grid.SetColumns({});
    m_grid.DeleteAllRows();
    for (int i = 1; i <= m_columns; ++i)
        m_grid.AddColumn(AString::Format(L"%s%d", m_columnPrefix.c_str(), i), m_grid.GetClientWidth() / 5);
    for (const AString& text : m_rows) {
        const int row = m_grid.AddRow();
        int column = 0;
        size_t start = 0;
        // With two columns, "4,5" has its comma at 1: the first cell gets "4", start becomes 2,
        // and the rest, "5", ends the loop. A shorter text leaves the remaining cells empty, and
        // text beyond the last column is not shown.
        while (column < m_grid.GetColumnCount()) {
            const size_t comma = text.find(L',', start);
            m_grid.SetCellText(row, column++, AString(text.substr(start, comma == AString::npos ? AString::npos
                                                                                              : comma - start)));
            if (comma == AString::npos) break;
            start = comma + 1;
        }
    }
    EnableDeleteRow(m_grid.GetSelectedRow() >= 0);
    return TRUE;
}

void CEditMatrixValuesDlg::EnableDeleteRow(bool enable)
{
    if (CWnd* button = GetDlgItem(IDC_DELETE_ROW)) button->EnableWindow(enable ? TRUE : FALSE);
}

void CEditMatrixValuesDlg::OnAddRow() { m_grid.AddRow(); }

void CEditMatrixValuesDlg::OnDeleteRow()
{
    const int row = m_grid.GetSelectedRow();
    if (row < 0) return;
    // One filled cell is enough to ask; a row of empty cells goes without a question.
    bool holdsText = false;
    for (int column = 0; column < m_grid.GetColumnCount() && !holdsText; ++column)
        holdsText = !m_grid.GetCellText(row, column).IsEmpty();
    if (holdsText && ShowSetupMessage(this, IDS_REMOVE_ROW, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    m_grid.DeleteRow(row);
    // The button stays disabled until a selection event reports a row again.
    EnableDeleteRow(false);
}

void CEditMatrixValuesDlg::OnGridEvent(int event, int row, int /*column*/)
{
    switch (event) {
    case CBrevixGrid::kCellEditedEvent:
        // Filling the last row offers a fresh one below it.
        if (row == m_grid.GetRowCount() - 1) m_grid.AddRow();
        break;
    case CBrevixGrid::kSelectionChangedEvent:
        EnableDeleteRow(row != -1);
        break;
    case CBrevixGrid::kDeleteRowEvent:
        // The event must name the selected row; for another row nothing is asked or deleted.
        if (row >= 0 && row == m_grid.GetSelectedRow() &&
            ShowSetupMessage(this, IDS_REMOVE_ROW_EVENT, MB_YESNO) == IDYES) {
            m_grid.DeleteRow(row);
            EnableDeleteRow(false);
        }
        break;
    case CBrevixGrid::kValidateEvent:
        // A fire result of 1 accepts the proposed text and 0 refuses it, after the message.
        if (IsEditorNumber(m_grid.GetProposedText(), m_zeroAllowed, m_negativeAllowed)) {
            m_grid.SetFireResult(1);
        } else {
            ShowSetupMessage(this, IDS_INVALID_DATA, MB_OK);
            m_grid.SetFireResult(0);
        }
        break;
    default:
        break;
    }
}

void CEditMatrixValuesDlg::OnOK()
{
    m_rows.clear();
    const AString defaultText = AString::Format(L"%d", m_defaultValue);
    for (int row = 0; row < m_grid.GetRowCount(); ++row) {
        AString joined;
        // Tracks whether the user filled anything, since the joined text cannot tell: with default
        // 0, the cells "1", "", "2" give "1,0,2", while three empty cells would give "0,0,0" and
        // the row is dropped.
        bool empty = true;
        for (int column = 0; column < m_grid.GetColumnCount(); ++column) {
            const AString cell = m_grid.GetCellText(row, column);
            if (column > 0) joined += L",";
            if (cell.IsEmpty()) {
                joined += defaultText;
            } else {
                joined += cell;
                empty = false;
            }
        }
        if (!empty) m_rows.push_back(joined);
    }
    // Comes last because it ends the dialog, and the cells are read from the live grid.
    CDialog::OnOK();
}
