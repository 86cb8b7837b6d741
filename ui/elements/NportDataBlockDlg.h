// The edit dialog of an N-port data block. It has no window of its own: a free block's data
// object shows its own dialog; a linked block's "Data" button is pressed, as the user would
// on the component.
#pragma once

#include "platform/mfc/Dialog.h"

class CNportDataBlock;

class CNportDataBlockDlg : public CDialog {
public:
    explicit CNportDataBlockDlg(CNportDataBlock* block, CWnd* parent = nullptr);
    // 1 (OK) or 0 from a free block's data dialog; 1 when a linked block's button gave new
    // data, else 2 (cancel); 2 when the block has no N-port data.
    INT_PTR DoModal() override;

private:
    CNportDataBlock* m_block;
};
