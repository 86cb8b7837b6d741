// The "Load Pull Settings" dialog: edits a copy of a setup's load-pull settings (port,
// tuner frequencies, gamma form, reference, dc and default impedances, and impedances at
// specific frequencies in a grid); the caller takes the copy back after OK.
#pragma once

#include "platform/host/ui/BrevixGrid.h"
#include "platform/mfc/Dialog.h"
#include "setups/OrvelSimLoadPullSettings.h"

class COrvelSimSetup;

class OrvelSimLoadPullSettingsDlg : public CDialog {
public:
    enum { IDD = 1140 };
    enum {
        IDC_PORT = 1278,
        IDC_TUNER_FREQS = 1378,
        IDC_GAMMA_MAG_ANG = 1303,
        IDC_GAMMA_REAL_IMAG = 1304,
        IDC_REF_REAL = 1305,
        IDC_REF_IMAG = 1306,
        IDC_DC_RES = 1307,
        IDC_DEF_REAL = 1308,
        IDC_DEF_IMAG = 1309,
        IDC_GRID = 1310,
        IDC_ADD_ROW = 1311,
        IDC_REMOVE_ROW = 1312,
    };
    // Indices of the module's messages (library 24000) that OK posts.
    enum { kNoFrequency = 9, kBadNumber = 24, kBadImaginary = 25, kBadFrequencies = 26, kBadGridRow = 27 };

    OrvelSimLoadPullSettingsDlg(COrvelSimSetup* setup, const OrvelSimLoadPullSettings& settings,
                                CWnd* parent = nullptr);

    const OrvelSimLoadPullSettings& GetSettings() const { return m_settings; }
    CBrevixGrid& GetGrid() { return m_grid; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnAddRow();
    void OnRemoveRow();
    // The grid's events; the selection event enables "Remove Row" when a row is selected.
    void OnGridEvent(int dispatchId, int row, int column);

    DECLARE_MESSAGE_MAP()

private:
    void SizeGridColumns();
    void FillPortList();
    void FillGrid();
    // Posts the error message of `index`, moves the focus to the control and answers false.
    bool Refuse(int index, int controlId);
    bool ReadComplex(int realId, int imagId, std::complex<double>& value);

    COrvelSimSetup* m_setup;
    OrvelSimLoadPullSettings m_settings;
    AString m_tunerFreqs;
    AString m_refReal;
    AString m_refImag;
    AString m_dcRes;
    AString m_defReal;
    AString m_defImag;
    CBrevixGrid m_grid;
};
