// The edit dialog of a temperature block: its name, single value or linear step, the
// temperature as a value with unit, and the step and stop texts. It edits the copy the
// block's edit cycle hands it and writes into it only when every check has passed.
#pragma once

#include "platform/mfc/Dialog.h"
#include "ui/setup/AddEditSweepDlg.h"
#include "ui/setup/ValueEdit.h"

#include <memory>

class CTemperatureData;

class CTemperatureDataDlg : public CDialog {
public:
    enum {
        IDD = 184,
        IDC_SINGLE_VALUE = 1313,
        IDC_LINEAR_STEP = 1314,
        IDC_VALUE_LABEL = 1315,
        IDC_NAME = 1319,
        IDC_VALUE = 1320,
        IDC_STOP = 1321,
        IDC_STEP = 1322,
        IDC_UNIT = 1561,
    };

    CTemperatureDataDlg(CTemperatureData* block, CWnd* parent = nullptr);
    ~CTemperatureDataDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Refuses, with the dialog kept open: an empty name, a name another block holds, a
    // value the check refuses, a temperature below absolute zero. Then the block takes the
    // name, kind, value text, step and stop.
    void OnOK() override;
    void OnSingleValue();
    void OnLinearStep() {}

    DECLARE_MESSAGE_MAP()

private:
    CTemperatureData* m_block;
    AString m_name;
    AString m_step;
    AString m_stop;
    CValueEdit m_value;
    CUnitCombo m_unit;
    std::unique_ptr<CCircuitValueScope> m_scope;
    std::unique_ptr<CValueValidation> m_validation;
};
