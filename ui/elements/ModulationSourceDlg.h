// The modulation block's edit dialog: its name, modulation type and pulse-shaping filter
// (by their table names) and its values, blank-separated.
#pragma once

#include "platform/mfc/Dialog.h"

class CDataBlock;
class CModulationSource;

// What the data-block dialogs check before OK: a non-empty name no other block of the
// design has. False (and the user told) otherwise.
bool CheckDataBlockDialogName(CDialog& dialog, CDataBlock* block, const AString& name);

class CModulationSourceDlg : public CDialog {
public:
    enum { IDD = 1158, IDC_NAME = 1700, IDC_TYPE = 1701, IDC_FILTER = 1702, IDC_VALUES = 1703 };

    explicit CModulationSourceDlg(CModulationSource* block, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CModulationSource* m_block;
};
