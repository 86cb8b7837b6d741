/*
 * Shows the records of a model list as grid rows and keeps the cells of the row the user confirms.
 * The caller passes the column names separately, so the grid is filled from the second record on.
 * The base class's initialisation must run first, since its data exchange attaches the grid
 * control. OnOK copies the selected row before the dialog ends, and the caller reads it
 * afterwards.
 */
#include "ui/elements/VendorCompDlg.h"

#include <algorithm>

namespace {

// The width a column needs to show its title and its cells whole.
int IdealColumnWidth(const CBrevixGrid& grid, int column)
{
    // Width is estimated from the character count, not measured: a longest text of 6 characters
    // gives 42, and OnInitDialog adds 10 to make 52.
    constexpr int kCharWidth = 7;
    int chars = grid.GetColumnTitle(column).GetLength();
    for (int row = 0; row < grid.GetRowCount(); ++row) chars = std::max(chars, grid.GetCellText(row, column).GetLength());
    return chars * kCharWidth;
}

// A record's field without the line break that may follow the ";" before it.
AString WithoutLeadingLineBreak(AString field)
{
    int start = 0;
    while (start < field.GetLength() && (field[start] == L'\r' || field[start] == L'\n')) ++start;
    return start ? field.Mid(start) : field;
}

}  // namespace

CVendorCompDlg::CVendorCompDlg(CWnd* parent, const AString& modelList, const std::vector<AString>& columns,
                               const AString& current)
    : CResizableDialog(IDD, parent), m_modelList(modelList), m_columns(columns), m_current(current), m_chosen(columns.size())
{
}

void CVendorCompDlg::DoDataExchange(CDataExchange* dx)
{
    CResizableDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_GRID, m_grid);
}

void CVendorCompDlg::OnSize(UINT type, int width, int height)
{
    CResizableDialog::OnSize(type, width, height);
    CWnd* ok = GetDlgItem(IDOK);
    // A size message can arrive before the controls exist or the grid is attached; there is
    // nothing to lay out then.
    if (!ok || !m_grid.HasWindow()) return;
    constexpr int kMargin = 7;
    CRect button;
    ok->GetWindowRect(&button);
    ScreenToClient(&button);
    const int w = button.Width();
    const int h = button.Height();
    // For a 400 by 300 client area and a 75 by 23 button, the button goes to (162, 270). The grid
    // gets 386 by 256 and ends at 263, one margin above it.
    ok->MoveWindow((width - w) / 2, height - kMargin - h, w, h);
    m_grid.MoveWindow(kMargin, kMargin, std::max(0, width - 2 * kMargin), std::max(0, height - 3 * kMargin - h));
}

BOOL CVendorCompDlg::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    if (m_modelList.empty()) return TRUE;
    const std::vector<AString> records = m_modelList.Split(AString(L";"));
    m_grid.DeleteAllRows();
    m_grid.SetColumns({});
    m_grid.SetBorderStyle(1);
    m_grid.HideLeftMargin();
    m_grid.SetReadOnly(true);
    // The width of 0 is provisional; the real widths are set once the cells are filled.
    for (const AString& name : m_columns) m_grid.AddColumn(name, 0);
    const size_t columns = m_columns.size();
    // Starts at 1 because record 0 is the header. A blank record in the middle still gets a row;
    // only a blank last one is skipped.
    for (size_t r = 1; r < records.size(); ++r) {
        const AString record = WithoutLeadingLineBreak(records[r]);
        // A ";" that ends the list closes the last record; it opens no empty one.
        if (record.Trimmed().empty() && r + 1 == records.size()) continue;
        const int row = m_grid.AddRow();
        const std::vector<AString> fields = record.Split(AString(L","));
        // Fields beyond the last column are dropped, and a short record leaves its remaining cells
        // unset.
        for (size_t c = 0; c < columns && c < fields.size(); ++c)
            m_grid.SetCellText(row, static_cast<int>(c), WithoutLeadingLineBreak(fields[c]));
    }
    for (int c = 0; c < m_grid.GetColumnCount(); ++c) m_grid.SetColumnWidth(c, IdealColumnWidth(m_grid, c) + 10);
    if (m_current.empty()) {
        if (m_grid.GetRowCount() > 0) m_grid.SelectRow(0);
    } else {
        // The match is exact and stops at the first hit; without one, no row is selected here.
        for (int row = 0; row < m_grid.GetRowCount(); ++row)
            if (m_grid.GetCellText(row, 0) == m_current) {
                m_grid.SelectRow(row);
                m_grid.EnsureRowVisible(row);
                break;
            }
    }
    return TRUE;
}

void CVendorCompDlg::OnOK()
{
    const int row = m_grid.GetSelectedRow();
    if (row >= 0) {
        // The grid has no columns added when the model list was empty, so the smaller count bounds
        // the copy.
        const size_t columns = std::min(m_columns.size(), static_cast<size_t>(m_grid.GetColumnCount()));
        for (size_t c = 0; c < columns; ++c) m_chosen[c] = m_grid.GetCellText(row, static_cast<int>(c));
    }
    CResizableDialog::OnOK();
}

AString CVendorCompDlg::GetChosenValue(size_t column) const
{
    return column < m_chosen.size() ? m_chosen[column] : AString();
}
