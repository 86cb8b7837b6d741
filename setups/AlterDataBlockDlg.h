// The "Alter Data" dialog: the alter block's name and its alterations in a grid (name in
// column 0, netlist text in column 1, edited in the host's netlist-text editor).
#pragma once

#include <vector>

#include "platform/host/ui/BrevixGrid.h"
#include "platform/mfc/Dialog.h"
#include "setups/AlterDataBlock.h"

class CAlterDataBlockDlg : public CDialog {
public:
    enum { IDD = 1130, IDC_NAME = 1293, IDC_GRID = 1241, IDC_ADD = 1242, IDC_DELETE = 1243 };
    enum { IDS_NAME_IN_USE = 34236, IDS_EMPTY_NAME = 55571, IDS_BAD_NAME = 55552 };

    explicit CAlterDataBlockDlg(CAlterDataBlock* block, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnAdd();
    void OnDelete();
    // The grid's events: a cell edited, a proposed cell text to validate.
    void OnGridEvent(int dispatchId, int row, int column);

    CBrevixGrid& GetGrid() { return m_grid; }
    const std::vector<CAlterDataBlock::Alteration>& GetWorkingList() const { return m_alterData; }

    DECLARE_MESSAGE_MAP()

private:
    void OnCellEdited(int row, int column);
    void OnValidate(int row, int column);

    CAlterDataBlock* m_block;
    std::vector<CAlterDataBlock::Alteration> m_alterData;
    CBrevixGrid m_grid;
};
