/*
 * Keeps a grid's texts, locks and cell attributes in three parallel row tables, next to per-column
 * lists of titles, widths and flags, and plays a user's actions on that state. Driver strings are
 * parsed into row and column numbers and passed to the click and typing methods, which check
 * window state and bounds, change the selection or cell, and report through the one event handler.
 * Typed text waits as a pending edit until EndEditing has put it to the handler. Selection, focus,
 * highlight and edit positions are plain row indexes, so code that removes or moves rows must
 * correct or clear them. Handlers may change the rows during an event, so indexes are checked
 * again where they are used afterwards.
 */
#include "platform/host/ui/BrevixGrid.h"

#include <algorithm>
#include <utility>

// Replaces the titles and resets widths, hidden flags, column locks and justification to 0.
// Existing rows stay: cells whose index still exists keep their text, lock and attributes, cells
// past the new count are dropped, and new ones start empty and unlocked.
void CBrevixGrid::SetColumns(const std::vector<AString>& titles)
{
    m_titles = titles;
    m_widths.assign(titles.size(), 0);
    m_hidden.assign(titles.size(), 0);
    m_lockedColumns.assign(titles.size(), 0);
    m_justification.assign(titles.size(), 0);
    for (auto& row : m_rows)
        row.resize(titles.size());
    for (auto& row : m_locked)
        row.resize(titles.size());
    for (auto& row : m_cells)
        row.resize(titles.size());
}

AString CBrevixGrid::GetColumnTitle(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_titles[column] : AString();
}

// Every per-column list and every row of the three tables must grow here together. IsCell tests a
// column only against the title count, and other methods then index the remaining lists without a
// further check.
int CBrevixGrid::AddColumn(const AString& title, int width)
{
    m_titles.push_back(title);
    m_widths.push_back(width);
    m_hidden.push_back(0);
    m_lockedColumns.push_back(0);
    m_justification.push_back(0);
    for (auto& row : m_rows)
        row.emplace_back();
    for (auto& row : m_locked)
        row.push_back(0);
    for (auto& row : m_cells)
        row.emplace_back();
    return GetColumnCount() - 1;
}

void CBrevixGrid::SetColumnTitle(int column, const AString& title)
{
    if (column >= 0 && column < GetColumnCount())
        m_titles[column] = title;
}

void CBrevixGrid::AdoptWindow(const CWnd& from)
{
    CWnd::AdoptWindow(from);
    const AString text = from.GetWindowText();
    // Without text the current columns are kept; going on would replace them with a single
    // untitled column.
    if (text.empty())
        return;
    std::vector<AString> titles;
    size_t start = 0;
    for (;;) {
        // Splits at each line feed: "A\nB" gives two titles, and a line feed at the end adds an
        // empty last title. A npos result marks the last piece, which is added before the loop
        // ends.
        const size_t end = text.find(L'\n', start);
        titles.emplace_back(text.substr(start, end == AString::npos ? AString::npos : end - start));
        if (end == AString::npos)
            break;
        start = end + 1;
    }
    SetColumns(titles);
}

void CBrevixGrid::SetColumnWidth(int column, int width)
{
    if (column >= 0 && column < GetColumnCount())
        m_widths[column] = width;
}

int CBrevixGrid::GetColumnWidth(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_widths[column] : 0;
}

// The three row tables grow together and stay the same length. The new row has no cell locks of
// its own, but a locked column still covers it because IsCellLocked also looks at the column flag.
int CBrevixGrid::AddRow()
{
    m_rows.emplace_back(m_titles.size());
    m_locked.emplace_back(m_titles.size(), 0);
    m_cells.emplace_back(m_titles.size());
    return GetRowCount() - 1;
}

bool CBrevixGrid::DeleteRow(int row)
{
    if (row < 0 || row >= GetRowCount())
        return false;
    m_rows.erase(m_rows.begin() + row);
    m_locked.erase(m_locked.begin() + row);
    m_cells.erase(m_cells.begin() + row);
    // The additional selected rows are dropped rather than renumbered; only m_selected is carried
    // over below.
    m_extraSelected.clear();
    // A position on the deleted row is cleared, and one below it moves up with its row: with focus
    // on row 5, deleting row 3 leaves it on row 4. A position of -1 passes both tests unchanged,
    // since row is at least 0 here.
    if (m_focusRow == row)
        m_focusRow = m_focusColumn = -1;
    else if (m_focusRow > row)
        --m_focusRow;
    if (m_highlighted == row)
        m_highlighted = -1;
    else if (m_highlighted > row)
        --m_highlighted;
    if (m_selected == row)
        m_selected = -1;
    else if (m_selected > row)
        --m_selected;
    // Deleting the row under edit also discards the text typed so far. An edit further down keeps
    // its pending text and follows its row to the new index.
    if (m_editRow == row) {
        m_editRow = m_editColumn = -1;
        m_pending = false;
    } else if (m_editRow > row)
        --m_editRow;
    // Keeps the first shown row within the rows that are left, or at 0 when none remain.
    m_topRow = std::min(m_topRow, std::max(GetRowCount() - 1, 0));
    return true;
}

void CBrevixGrid::DeleteAllRows()
{
    m_rows.clear();
    m_locked.clear();
    m_cells.clear();
    m_pending = false;
    m_focusRow = m_focusColumn = -1;
    m_highlighted = -1;
    m_extraSelected.clear();
    m_selected = m_editRow = m_editColumn = -1;
    m_topRow = 0;
}

bool CBrevixGrid::IsCell(int row, int column) const
{
    return row >= 0 && row < GetRowCount() && column >= 0 && column < GetColumnCount();
}

AString CBrevixGrid::GetCellText(int row, int column) const { return IsCell(row, column) ? m_rows[row][column] : AString(); }

bool CBrevixGrid::SetCellText(int row, int column, const AString& text)
{
    if (!IsCell(row, column))
        return false;
    m_rows[row][column] = text;
    return true;
}

// Accepts -1 as "no row" and reduces a multiple selection to this one row. No event is raised
// here; the click methods do that themselves.
bool CBrevixGrid::SelectRow(int row)
{
    if (row < -1 || row >= GetRowCount())
        return false;
    m_selected = row;
    m_extraSelected.clear();
    return true;
}

std::vector<int> CBrevixGrid::GetSelectedRows() const
{
    std::vector<int> rows = m_extraSelected;
    if (m_selected >= 0)
        rows.push_back(m_selected);
    // Sorting has to come first because std::unique removes only neighbouring duplicates.
    // SelectRows with 4, 2, 4 stores 4 as the main row and 2, 4 as extras, which comes out here as
    // 2, 4.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool CBrevixGrid::SelectRows(const std::vector<int>& rows)
{
    std::vector<int> valid;
    for (int row : rows) {
        if (row >= 0 && row < GetRowCount())
            valid.push_back(row);
    }
    m_extraSelected.clear();
    // The first existing row in the caller's order becomes m_selected, the row used by the Delete
    // key and as the start of a Shift range. If no given row exists, the previous selection is
    // still cleared.
    m_selected = valid.empty() ? -1 : valid.front();
    if (!valid.empty())
        m_extraSelected.assign(valid.begin() + 1, valid.end());
    return !valid.empty();
}

void CBrevixGrid::EnsureRowVisible(int row)
{
    if (row < 0 || row >= GetRowCount())
        return;
    // Scrolls no further than needed. With 8 visible rows and row 0 on top, asking for row 10 sets
    // the top to 3, so rows 3 to 10 show; a row already in view changes nothing.
    if (row < m_topRow)
        m_topRow = row;
    else if (row >= m_topRow + m_visibleRows)
        m_topRow = row - m_visibleRows + 1;
}

// Records the position only. Whether the user may type there is checked by BeginTyping, which also
// sets the pending text.
bool CBrevixGrid::StartEditing(int row, int column)
{
    if (!IsCell(row, column))
        return false;
    m_editRow = row;
    m_editColumn = column;
    return true;
}

// The selection changes before the event, so the handler already reads the new row. The result
// tells whether the click was taken, and is true even when no handler is set.
bool CBrevixGrid::ClickCell(int row, int column)
{
    if (!IsWindowVisible() || !IsWindowEnabled() || !IsCell(row, column))
        return false;
    SelectRow(row);
    if (m_handler)
        m_handler(kSelectionChangedEvent, row, column);
    return true;
}

bool CBrevixGrid::ClickBelowRows()
{
    if (!IsWindowVisible() || !IsWindowEnabled())
        return false;
    SelectRow(-1);
    if (m_handler)
        m_handler(kSelectionChangedEvent, -1, -1);
    return true;
}

bool CBrevixGrid::ClickColumnTitle(int column)
{
    if (!IsWindowVisible() || !IsWindowEnabled() || m_noSortHeader || column < 0 || column >= GetColumnCount())
        return false;
    if (m_handler)
        m_handler(kColumnTitleEvent, -1, column);
    return true;
}

// The grid removes no row itself; it only reports the request, and the row goes when someone calls
// DeleteRow.
bool CBrevixGrid::PressDeleteKey()
{
    if (!IsWindowVisible() || !IsWindowEnabled() || m_selected < 0)
        return false;
    if (m_handler)
        m_handler(kDeleteRowEvent, m_selected, -1);
    return true;
}

bool CBrevixGrid::ClickRows(const std::vector<int>& rows)
{
    if (!IsWindowVisible() || !IsWindowEnabled() || rows.empty())
        return false;
    // All rows are checked before anything changes, so one bad row refuses the whole click and
    // leaves the selection alone, whereas SelectRows skips bad rows.
    for (int row : rows) {
        if (!IsCell(row, 0))
            return false;
    }
    SelectRows(rows);
    if (m_handler)
        m_handler(kSelectionChangedEvent, rows.front(), 0);
    return true;
}

// Depends on the cell's own enabled flag and the grid's read-only flag; cell and column locks are
// not consulted. Three events are raised in a fixed order: before-click with the old selection,
// selection-changed with the new one, and cell-edited once the box has toggled.
bool CBrevixGrid::ClickCheckBox(int row, int column)
{
    if (!IsWindowVisible() || !IsWindowEnabled() || m_readOnly || !IsCell(row, column) ||
        Cell(row, column)->type != kCheckBoxCell || !Cell(row, column)->enabled)
        return false;
    if (m_handler)
        m_handler(kBeforeClickEvent, row, column);
    if (!IsCell(row, column))  // the handler may have changed the rows
        return false;
    // Read only after the before-click event, so that changes the handler made to the selection or
    // the rows are taken into account.
    std::vector<int> rows = GetSelectedRows();
    // GetKeyState returns a negative value while the key is down. Ctrl adds the row to the
    // selection, and a row already selected stays selected, since GetSelectedRows removes the
    // duplicate.
    if (GetKeyState(VK_CONTROL) < 0) {
        rows.push_back(row);
    } else if (GetKeyState(VK_SHIFT) < 0 && m_selected >= 0) {
        rows.clear();
        // The range runs upwards whichever end was clicked: with row 5 selected, a Shift click on
        // row 2 selects 2, 3, 4 and 5.
        for (int r = std::min(m_selected, row); r <= std::max(m_selected, row); ++r)
            rows.push_back(r);
    } else {
        rows.assign(1, row);
    }
    SelectRows(rows);
    if (m_handler)
        m_handler(kSelectionChangedEvent, row, column);
    if (!IsCell(row, column))
        return false;
    // The pointer is taken only now because a handler that adds or removes rows can move the
    // storage of m_cells and leave an earlier pointer dangling.
    CellState* cell = Cell(row, column);
    cell->checked = !cell->checked;
    cell->userSet = true;
    if (m_handler)
        m_handler(kCellEditedEvent, row, column);
    return true;
}

// Sets the state from program code: no event is raised and the user-set mark stays as it was,
// unlike in ClickCheckBox.
bool CBrevixGrid::SetCellCheck(int row, int column, bool checked)
{
    CellState* cell = Cell(row, column);
    if (!cell)
        return false;
    cell->checked = checked;
    return true;
}

bool CBrevixGrid::GetCellCheck(int row, int column) const
{
    const CellState* cell = Cell(row, column);
    return cell && cell->checked;
}

bool CBrevixGrid::SetCellUserSet(int row, int column, bool userSet)
{
    CellState* cell = Cell(row, column);
    if (!cell)
        return false;
    cell->userSet = userSet;
    return true;
}

bool CBrevixGrid::IsCellUserSet(int row, int column) const
{
    const CellState* cell = Cell(row, column);
    return cell && cell->userSet;
}

namespace {

// A list of row numbers separated by commas; false for anything else.
bool ParseRows(const AString& text, std::vector<int>& rows)
{
    rows.clear();
    size_t start = 0;
    // Each pass takes the piece up to the next comma, or to the end of the text. For "0, 2" the
    // pieces are "0" and " 2", trimmed before conversion; start then becomes 5, past the size of
    // 4, and the loop ends. The <= lets a trailing comma produce one more, empty piece.
    while (start <= text.size()) {
        size_t comma = text.find(L',', start);
        if (comma == AString::npos)
            comma = text.size();
        int row = 0;
        if (!AString(text.substr(start, comma - start)).Trimmed().IsNumber(row))
            return false;
        rows.push_back(row);
        start = comma + 1;
    }
    return !rows.empty();
}

}  // namespace

// Words and prefixes are tried first, and what is left must be a plain list of rows. The result is
// that of the simulated action, so false can mean either unreadable text or a click the grid
// refused.
bool CBrevixGrid::OnDriverSelect(const AString& value)
{
    std::vector<int> rows;
    const AString text = value.Trimmed();
    if (text == L"none")
        return ClickBelowRows();
    if (text == L"delete")
        return PressDeleteKey();
    const AString button(L"button ");
    // ParseRows serves here for a "row,column" pair, hence the demand for exactly two numbers. The
    // size test requires something after the prefix.
    if (text.size() > button.size() && text.compare(0, button.size(), button) == 0)
        return ParseRows(AString(text.substr(button.size())), rows) && rows.size() == 2 &&
               PressCellButton(rows[0], rows[1]);
    for (const auto& [prefix, key] : {std::pair<const wchar_t*, int>{L"check ", 0}, {L"ctrl check ", VK_CONTROL},
                                      {L"shift check ", VK_SHIFT}}) {
        const AString word(prefix);
        if (text.size() <= word.size() || text.compare(0, word.size(), word) != 0)
            continue;
        // Must stay in scope until ClickCheckBox returns, because that method reads Ctrl and Shift
        // from the keyboard state. Plain "check" passes key 0 and false.
        CKeyHeld held(key, key != 0);
        return ParseRows(AString(text.substr(word.size())), rows) && rows.size() == 2 &&
               ClickCheckBox(rows[0], rows[1]);
    }
    const AString title(L"title ");
    if (text.size() > title.size() && text.compare(0, title.size(), title) == 0)
        return ParseRows(AString(text.substr(title.size())), rows) && rows.size() == 1 && ClickColumnTitle(rows[0]);
    const AString dbl(L"double ");
    if (text.size() > dbl.size() && text.compare(0, dbl.size(), dbl) == 0)
        return ParseRows(AString(text.substr(dbl.size())), rows) && rows.size() == 1 && DoubleClickCell(rows[0], 0);
    if (!ParseRows(text, rows))
        return false;
    // A single number is a plain click in column 0; several, as in "0,2", form one multiple
    // selection with one event.
    return rows.size() == 1 ? ClickCell(rows[0], 0) : ClickRows(rows);
}

bool CBrevixGrid::OnDriverText(const AString& value)
{
    const AString typing(L"typing ");
    const bool pending = value.size() > typing.size() && value.compare(0, typing.size(), typing) == 0;
    const AString rest = pending ? AString(value.substr(typing.size())) : value;
    // Only the first equals sign separates cell and text, so the text may contain more: "typing
    // 1,1=a=b" types "a=b" into row 1, column 1 and leaves it uncommitted.
    const size_t eq = rest.find(L'=');
    std::vector<int> cell;
    if (eq == AString::npos || !ParseRows(AString(rest.substr(0, eq)), cell) || cell.size() != 2)
        return false;
    const AString text(rest.substr(eq + 1));
    return pending ? BeginTyping(cell[0], cell[1], text) : TypeIntoCell(cell[0], cell[1], text);
}

// Begins and commits in one step. If BeginTyping fails because the handler refused an edit open in
// another cell, that earlier edit stays open.
bool CBrevixGrid::TypeIntoCell(int row, int column, const AString& text)
{
    if (!BeginTyping(row, column, text))
        return false;
    if (EndEditing())
        return true;
    // A refused text is dropped: the cell keeps its text and no edit stays open.
    m_pending = false;
    return false;
}

bool CBrevixGrid::BeginTyping(int row, int column, const AString& text)
{
    // IsCellEditable comes first because it proves that the cell exists; the Cell calls after it
    // are dereferenced without a null test.
    if (!IsWindowVisible() || !IsWindowEnabled() || !IsCellEditable(row, column) ||
        Cell(row, column)->type == kButtonCell || Cell(row, column)->type == kCheckBoxCell)
        return false;
    AString typed = text;
    // A drop-down matches without regard to case but stores the choice's own spelling: with
    // choices "On,Off", typing "off" enters "Off". Text that matches no choice is refused before
    // any other open edit is touched.
    if (Cell(row, column)->type == kDropDownCell) {
        const auto& choices = Cell(row, column)->choices;
        const auto it = std::find_if(choices.begin(), choices.end(),
                                     [&](const AString& c) { return c.CompareNoCase(text) == 0; });
        if (it == choices.end())
            return false;
        typed = *it;
    }
    // Typing into another cell first ends the edit in progress there.
    if (m_pending && (m_editRow != row || m_editColumn != column) && !EndEditing())
        return false;
    // The position is checked again because the events raised by EndEditing may have removed rows.
    // It also has to follow EndEditing, which still needs the old edit position.
    if (!StartEditing(row, column))
        return false;
    m_pending = true;
    m_pendingText = typed;
    return true;
}

bool CBrevixGrid::EndEditing()
{
    if (!m_pending)
        return true;
    // Position and text are copied because the handler may change the members while the events
    // run.
    const int row = m_editRow;
    const int column = m_editColumn;
    const AString text = m_pendingText;
    if (m_handler) {
        m_proposed = text;
        // Acceptance is the default, so a handler that gives no answer lets the text through, and
        // a refusal from an earlier edit does not carry over. Without a handler the text is
        // committed unchecked.
        m_fireResult = 1;
        m_handler(kValidateEvent, row, column);
        if (m_fireResult == 0)
            return false;
    }
    // Cleared before the edit event, so a handler that calls EndEditing from there finds no open
    // edit instead of committing a second time.
    m_pending = false;
    if (!IsCell(row, column))  // the handler may have changed the rows
        return false;
    m_rows[row][column] = text;
    if (m_handler)
        m_handler(kCellEditedEvent, row, column);
    return true;
}

bool CBrevixGrid::PressCellButton(int row, int column)
{
    if (!IsWindowVisible() || !IsWindowEnabled() || !IsCellEditable(row, column) ||
        Cell(row, column)->type != kButtonCell)
        return false;
    SelectRow(row);
    if (m_handler)
        m_handler(kCellActionEvent, row, column);
    return true;
}

// IsCell has to stay first: it keeps the later Cell call from returning null.
bool CBrevixGrid::IsCellEditable(int row, int column) const
{
    return IsCell(row, column) && !m_readOnly && !IsCellLocked(row, column) && Cell(row, column)->enabled;
}

// Returns null outside the grid, which the accessors below turn into false or a default. The
// pointer refers into m_cells and must not be kept across changes to rows or columns.
CBrevixGrid::CellState* CBrevixGrid::Cell(int row, int column)
{
    return IsCell(row, column) ? &m_cells[row][column] : nullptr;
}

const CBrevixGrid::CellState* CBrevixGrid::Cell(int row, int column) const
{
    return IsCell(row, column) ? &m_cells[row][column] : nullptr;
}

bool CBrevixGrid::SetCellType(int row, int column, int type)
{
    CellState* cell = Cell(row, column);
    if (!cell)
        return false;
    cell->type = type;
    return true;
}

// A cell that does not exist reports the text type too, so the result does not show whether the
// cell is there.
int CBrevixGrid::GetCellType(int row, int column) const
{
    const CellState* cell = Cell(row, column);
    return cell ? cell->type : kTextCell;
}

bool CBrevixGrid::SetCellChoices(int row, int column, const AString& choices)
{
    CellState* cell = Cell(row, column);
    if (!cell)
        return false;
    cell->choices.clear();
    size_t start = 0;
    for (;;) {
        const size_t comma = choices.find(L',', start);
        // Pieces are stored untrimmed: "a, b" gives a second choice with a leading space, and
        // BeginTyping compares against exactly that.
        cell->choices.emplace_back(choices.substr(start, comma == AString::npos ? AString::npos : comma - start));
        if (comma == AString::npos)
            break;
        start = comma + 1;
    }
    return true;
}

std::vector<AString> CBrevixGrid::GetCellChoices(int row, int column) const
{
    const CellState* cell = Cell(row, column);
    return cell ? cell->choices : std::vector<AString>();
}

bool CBrevixGrid::SetCellData(int row, int column, void* data)
{
    CellState* cell = Cell(row, column);
    if (!cell)
        return false;
    cell->data = data;
    return true;
}

void* CBrevixGrid::GetCellData(int row, int column) const
{
    const CellState* cell = Cell(row, column);
    return cell ? cell->data : nullptr;
}

bool CBrevixGrid::SetCellEnabled(int row, int column, bool enabled)
{
    CellState* cell = Cell(row, column);
    if (!cell)
        return false;
    cell->enabled = enabled;
    return true;
}

bool CBrevixGrid::IsCellEnabled(int row, int column) const
{
    const CellState* cell = Cell(row, column);
    return cell && cell->enabled;
}

void CBrevixGrid::SetColumnJustification(int column, int justification)
{
    if (column >= 0 && column < GetColumnCount())
        m_justification[column] = justification;
}

int CBrevixGrid::GetColumnJustification(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_justification[column] : 0;
}

bool CBrevixGrid::SetFocusCell(int row, int column)
{
    if (!IsCell(row, column))
        return false;
    // Moves the selection without an event and ends a multiple selection.
    SelectRow(row);
    m_focusRow = row;
    m_focusColumn = column;
    return true;
}

bool CBrevixGrid::SetCellLocked(int row, int column, bool locked)
{
    if (!IsCell(row, column))
        return false;
    m_locked[row][column] = locked ? 1 : 0;
    return true;
}

bool CBrevixGrid::IsCellLocked(int row, int column) const
{
    // A cell is locked by its own flag or by its column's. The two are stored apart, so unlocking
    // a column leaves cells that were locked individually still locked.
    return IsCell(row, column) && (m_locked[row][column] != 0 || m_lockedColumns[column] != 0);
}

void CBrevixGrid::SetColumnLocked(int column, bool locked)
{
    if (column >= 0 && column < GetColumnCount())
        m_lockedColumns[column] = locked ? 1 : 0;
}

bool CBrevixGrid::IsColumnLocked(int column) const
{
    return column >= 0 && column < GetColumnCount() && m_lockedColumns[column] != 0;
}

// Only a flag changes; column indexes do not shift, so callers keep addressing the other columns
// by the same numbers.
void CBrevixGrid::SetColumnHidden(int column, bool hidden)
{
    if (column >= 0 && column < GetColumnCount())
        m_hidden[column] = hidden ? 1 : 0;
}

bool CBrevixGrid::IsColumnHidden(int column) const
{
    return column >= 0 && column < GetColumnCount() && m_hidden[column] != 0;
}

bool CBrevixGrid::MoveRow(int from, int to)
{
    if (from < 0 || from >= GetRowCount() || to < 0 || to >= GetRowCount())
        return false;
    // The target is the row's index after the move, since the row is taken out first. Moving 0 to
    // 2 in A, B, C, D leaves B, C, D and then gives B, C, A, D. All three tables need the same
    // move, or texts would part from their locks and attributes.
    const auto move = [from, to](auto& rows) {
        auto row = std::move(rows[from]);
        rows.erase(rows.begin() + from);
        rows.insert(rows.begin() + to, std::move(row));
    };
    move(m_rows);
    move(m_locked);
    move(m_cells);
    // Stored positions are cleared rather than renumbered, and a pending edit is dropped with its
    // text.
    SelectRow(-1);
    m_highlighted = -1;
    m_editRow = m_editColumn = -1;
    m_focusRow = m_focusColumn = -1;
    m_pending = false;
    return true;
}

void CBrevixGrid::HighlightRow(int row)
{
    // An invalid row such as -1 only removes the highlight; selection and scroll position stay.
    if (row < 0 || row >= GetRowCount()) {
        m_highlighted = -1;
        return;
    }
    m_highlighted = row;
    SelectRow(row);
    EnsureRowVisible(row);
}

// Raises only the double-click event; the row is selected without a selection-changed event.
bool CBrevixGrid::DoubleClickCell(int row, int column)
{
    if (!IsWindowVisible() || !IsWindowEnabled() || !IsCell(row, column))
        return false;
    SelectRow(row);
    if (m_handler)
        m_handler(kDoubleClickEvent, row, column);
    return true;
}
