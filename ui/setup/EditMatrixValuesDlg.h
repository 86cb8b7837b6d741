// The matrix editor of the multi-tone setup pages: rows of integers with one column per
// tone, each row handed over as its cells joined by ",". Empty cells of a row become the
// default value at OK; rows left all empty are dropped.
#pragma once

#include <vector>

#include "platform/host/ui/BrevixGrid.h"
#include "platform/mfc/Dialog.h"

class IValueDesign;

class CEditMatrixValuesDlg : public CDialog {
public:
    enum { IDD = 522, IDC_GRID = 1276, IDC_ADD_ROW = 1284, IDC_DELETE_ROW = 1285 };
    enum { IDS_INVALID_DATA = 38539, IDS_REMOVE_ROW = 38596, IDS_REMOVE_ROW_EVENT = 55551 };

    // (the design (kept), the caption (empty: "Edit"), the number of columns, the prefix
    // of the column titles ("F" gives "F1", "F2" ...), the value of empty cells, whether
    // the cells take 0 and negative numbers, the parent window)
    CEditMatrixValuesDlg(IValueDesign* design, const AString& caption, int columns, const AString& columnPrefix,
                         int defaultValue, bool zeroAllowed, bool negativeAllowed, CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Takes the rows from the grid, then ends the dialog.
    void OnOK() override;

    CBrevixGrid& GetGrid() { return m_grid; }
    IValueDesign* GetDesign() const { return m_design; }

    // Exchanged with the caller: each row's cells joined by ",".
    std::vector<AString> m_rows;

private:
    void OnAddRow();
    // Asks first when a cell of the selected row holds text.
    void OnDeleteRow();
    void OnGridEvent(int event, int row, int column);
    void EnableDeleteRow(bool enable);

    IValueDesign* m_design;
    AString m_caption;
    int m_columns;
    AString m_columnPrefix;
    int m_defaultValue;
    bool m_zeroAllowed;
    bool m_negativeAllowed;
    CBrevixGrid m_grid;

    DECLARE_MESSAGE_MAP()
};
