// Stands for the host's grid control (CBrevixGrid): rows of cell texts under titled
// columns, a selected row and the cell being edited, kept as plain state a UI driver works.
#pragma once

#include <functional>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/mfc/Dialog.h"

class CBrevixGrid : public CWnd {
public:
    // The event the grid raises when the user selects a cell (arguments: row, column), or
    // clears the selection by a click below the rows (arguments: -1, -1).
    static constexpr int kSelectionChangedEvent = 4;
    // The user asks to delete the selected row (the Delete key; arguments: row, -1).
    static constexpr int kDeleteRowEvent = 2;
    // After the user changed a cell's text (arguments: row, column).
    static constexpr int kCellEditedEvent = 1;
    // Before a typed text enters a cell (arguments: row, column; the text is
    // GetProposedText): the handler refuses it with SetFireResult(0).
    static constexpr int kValidateEvent = 22;
    // A double click into a cell (arguments: row, column).
    static constexpr int kDoubleClickEvent = 3;
    // The button of a button cell (cell type 7) was pressed (arguments: row, column).
    static constexpr int kCellActionEvent = 5;
    // A click on a column title of a grid whose titles report clicks (SetNoSortHeader(false);
    // arguments: -1, column).
    static constexpr int kColumnTitleEvent = 11;
    // Before the grid handles a click into a cell (arguments: row, column): the selection
    // is still the one before the click.
    static constexpr int kBeforeClickEvent = 10;
    using EventHandler = std::function<void(int dispatchId, int row, int column)>;

    CBrevixGrid() = default;

    void SetColumns(const std::vector<AString>& titles);
    // Appends a column with its title and width (every row gets an empty cell); answers
    // its index.
    int AddColumn(const AString& title, int width);
    int GetColumnCount() const { return static_cast<int>(m_titles.size()); }
    AString GetColumnTitle(int column) const;
    void SetColumnTitle(int column, const AString& title);
    void SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    // The width inside the grid's border and its margin left of the first column.
    int GetClientWidth() const { return m_clientWidth; }
    void SetClientWidth(int width) { m_clientWidth = width; }
    int GetLeftMargin() const { return m_leftMargin; }
    // Hides the margin left of the first column (it takes no width then).
    void HideLeftMargin() { m_leftMargin = 0; }

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    // Appends an empty row; answers its index.
    int AddRow();
    // False for a row that does not exist. The selection and the cell being edited follow.
    bool DeleteRow(int row);
    void DeleteAllRows();
    AString GetCellText(int row, int column) const;
    bool SetCellText(int row, int column, const AString& text);

    // -1 when no row is selected; selecting -1 clears the selection.
    int GetSelectedRow() const { return m_selected; }
    bool SelectRow(int row);
    // Every selected row in ascending order (the user may select several).
    std::vector<int> GetSelectedRows() const;
    // Selects these rows (rows that do not exist are left out); false when none is left.
    bool SelectRows(const std::vector<int>& rows);
    // Scrolls so that the row is shown; the first row shown.
    void EnsureRowVisible(int row);
    int GetTopRow() const { return m_topRow; }
    // Starts editing a cell; -1, -1 when no cell is being edited.
    bool StartEditing(int row, int column);
    int GetEditRow() const { return m_editRow; }
    int GetEditColumn() const { return m_editColumn; }

    // Locked cells refuse the user's typing; the lock follows its row.
    bool SetCellLocked(int row, int column, bool locked);
    bool IsCellLocked(int row, int column) const;
    // A locked column refuses the user's typing in every row, those added later included.
    void SetColumnLocked(int column, bool locked);
    bool IsColumnLocked(int column) const;
    // A hidden column keeps its texts but is not shown.
    void SetColumnHidden(int column, bool hidden);
    bool IsColumnHidden(int column) const;
    // Moves a row (its texts and locks) to the position; the selection and the highlight
    // are cleared. False for a row or position that does not exist.
    bool MoveRow(int from, int to);
    // The row drawn highlighted (-1 none); highlighting a row also selects and shows it.
    void HighlightRow(int row);
    int GetHighlightedRow() const { return m_highlighted; }
    // A double click into a cell: its row is selected and the double-click event raised.
    bool DoubleClickCell(int row, int column);

    // Cell types: 0 plain text, 4 a check box, 6 a drop-down of choices, 7 a text with a
    // button that raises the cell-action event. A drop-down cell takes only one of its
    // choices, a button or check-box cell no typing.
    enum CellType : int { kTextCell = 0, kCheckBoxCell = 4, kDropDownCell = 6, kButtonCell = 7 };
    bool SetCellType(int row, int column, int type);
    int GetCellType(int row, int column) const;
    // The choices of a drop-down cell, separated by commas (",a,b": an empty choice first).
    bool SetCellChoices(int row, int column, const AString& choices);
    std::vector<AString> GetCellChoices(int row, int column) const;
    // A disabled cell is drawn grey and takes no typing nor button press.
    bool SetCellEnabled(int row, int column, bool enabled);
    bool IsCellEnabled(int row, int column) const;
    // A pointer the grid's owner keeps with a cell (null until set); it follows its row
    // when rows move and goes with it. The grid does not own what it points to.
    bool SetCellData(int row, int column, void* data);
    void* GetCellData(int row, int column) const;
    // The state of a check-box cell, and the mark it gets once the user clicked it (its
    // owner may set or clear the mark as well).
    bool SetCellCheck(int row, int column, bool checked);
    bool GetCellCheck(int row, int column) const;
    bool SetCellUserSet(int row, int column, bool userSet);
    bool IsCellUserSet(int row, int column) const;
    // A read-only grid takes no typing nor button press in any cell.
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsReadOnly() const { return m_readOnly; }
    void SetBorderStyle(int style) { m_borderStyle = style; }
    // Whether clicks on the column titles are kept from the dialog (the default).
    void SetNoSortHeader(bool noSort) { m_noSortHeader = noSort; }
    bool IsNoSortHeader() const { return m_noSortHeader; }
    // The colour of the cell texts.
    void SetTextColor(COLORREF color) { m_textColor = color; }
    COLORREF GetTextColor() const { return m_textColor; }
    int GetBorderStyle() const { return m_borderStyle; }
    // Text justification of a column's cells: 0 left, 1 right, 2 centre.
    void SetColumnJustification(int column, int justification);
    int GetColumnJustification(int column) const;
    // The cell with the keyboard focus (its row becomes the selected row); -1, -1 none.
    bool SetFocusCell(int row, int column);
    int GetFocusRow() const { return m_focusRow; }
    int GetFocusColumn() const { return m_focusColumn; }
    // Ends the edit in progress: its text is proposed (validation event) and, unless
    // refused, committed (edit event). False when the handler refused it; the edit then
    // stays open. True when no edit is open.
    bool EndEditing();
    bool HasPendingEdit() const { return m_pending; }

    void SetEventHandler(EventHandler handler) { m_handler = std::move(handler); }
    // The validation protocol: the text proposed for the cell, and the handler's answer
    // (1 accept, 0 refuse).
    const AString& GetProposedText() const { return m_proposed; }
    void SetFireResult(int result) { m_fireResult = result; }

    // What a user does: a click into a cell selects its row and raises the selection
    // event; typing proposes the text (validation event), and unless refused replaces the
    // cell's text and raises the edit event (a refused text is dropped). False for a cell
    // that does not exist or takes no typing, a grid that is hidden or disabled, or a
    // refused text.
    bool ClickCell(int row, int column);
    bool TypeIntoCell(int row, int column, const AString& text);
    // Types the text into the cell without committing it (EndEditing commits it); false
    // where typing is refused.
    bool BeginTyping(int row, int column, const AString& text);
    // Presses the button of a button cell: its row is selected and the cell-action event
    // raised. False for another cell, or one that takes no press.
    bool PressCellButton(int row, int column);
    // Clicks on several rows with Ctrl held: they become the selection and the selection
    // event is raised once (arguments: the first row, column 0).
    bool ClickRows(const std::vector<int>& rows);
    // A click on a check-box cell, with Ctrl or Shift held as the keyboard state says: the
    // before-click event, then the row joins the selection (Ctrl), the rows from the
    // selected one to it become the selection (Shift) or it alone is selected, with the
    // selection event; then the box toggles, gets the user-set mark and the cell event (1)
    // is raised. False for a cell that is no enabled check box, or a grid that is hidden,
    // disabled or read-only.
    bool ClickCheckBox(int row, int column);
    // A click below the last row clears the selection and raises the selection event with
    // row -1; the Delete key raises the delete event for the selected row (false when
    // none is selected).
    bool ClickBelowRows();
    // A click on a column title raises the title event when the titles report clicks;
    // false for a column that does not exist or titles that report nothing.
    bool ClickColumnTitle(int column);
    bool PressDeleteKey();

    // UI drivers: "select 1336=2" clicks row 2, "select 1336=0,2" rows 0 and 2 with Ctrl,
    // "select 1336=double 1" double-clicks row 1, "select 1336=none" clicks below the rows,
    // "select 1336=delete" presses Delete, "select 1336=title 3" clicks the title of column 3; "text 1336=1,1=LIN 1 2 0.5" types the text into
    // row 1, column 1, "text 1336=typing 1,1=2" types without committing, "select
    // 1336=button 1,0" presses the button of that cell, "select 1336=check 2,0" clicks the
    // check box of that cell ("ctrl check 2,0" and "shift check 2,0" with the key held).
    bool OnDriverSelect(const AString& value) override;
    bool OnDriverText(const AString& value) override;

protected:
    // A template's grid brings its column titles, one per line of its text.
    void AdoptWindow(const CWnd& from) override;

private:
    bool IsCell(int row, int column) const;
    // Whether the user may type into (or press) the cell now.
    bool IsCellEditable(int row, int column) const;
    // The grid's per-cell attributes, sized with the rows.
    struct CellState {
        int type = kTextCell;
        bool enabled = true;
        std::vector<AString> choices;
        void* data = nullptr;
        bool checked = false;
        bool userSet = false;
    };
    CellState* Cell(int row, int column);
    const CellState* Cell(int row, int column) const;

    std::vector<AString> m_titles;
    std::vector<int> m_widths;
    std::vector<std::vector<AString>> m_rows;
    std::vector<std::vector<char>> m_locked;  // per row and column
    std::vector<std::vector<CellState>> m_cells;  // per row and column
    std::vector<int> m_justification;          // per column
    bool m_readOnly = false;
    int m_borderStyle = 0;
    bool m_noSortHeader = true;
    COLORREF m_textColor = RGB(0, 0, 0);
    int m_focusRow = -1;
    int m_focusColumn = -1;
    bool m_pending = false;
    AString m_pendingText;
    std::vector<char> m_hidden;               // per column
    std::vector<char> m_lockedColumns;        // per column
    int m_highlighted = -1;
    int m_clientWidth = 400;
    int m_leftMargin = 20;
    int m_selected = -1;
    int m_topRow = 0;
    int m_editRow = -1;
    int m_editColumn = -1;
    int m_visibleRows = 8;
    std::vector<int> m_extraSelected;  // rows selected besides m_selected
    AString m_proposed;
    int m_fireResult = 1;
    EventHandler m_handler;
};
