// The noise-source block's edit dialog: its name and its noise data rows, one a line.
#pragma once

#include "platform/mfc/Dialog.h"

class CNoiseSourceBlock;

class CNoiseSourceDlg : public CDialog {
public:
    enum { IDD = 1159, IDC_NAME = 1710, IDC_ROWS = 1711 };

    explicit CNoiseSourceDlg(CNoiseSourceBlock* block, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CNoiseSourceBlock* m_block;
};
