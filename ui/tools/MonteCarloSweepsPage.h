// The "Sweeps" page of the Monte Carlo report sheet: the solutions that hold Monte Carlo
// trials, the report domains of the chosen one, its sweeps with a grid of each sweep's values
// to tick, and the report context (number of cycles of a harmonic analysis; start time, stop
// time and maximum harmonics of a transient one).
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/ui/BrevixGrid.h"
#include "platform/mfc/DialogResizer.h"
#include "platform/mfc/PropertySheet.h"
#include "platform/mfc/SpinButton.h"
#include "ui/tools/MonteCarloReportDlg.h"

class CMonteCarloSweepsPage : public CPropertyPage {
public:
    enum { IDD = 1139 };
    enum {
        IDC_SOLUTION = 1542,
        IDC_DOMAIN = 1019,
        IDC_SWEEP_LIST = 1546,
        IDC_VALUE_GRID = 1543,
        IDC_SELECT_ALL = 1544,
        IDC_INVERT = 1545,
        IDC_CONTEXT = 1028,
        IDC_CYCLES_LABEL = 1031,
        IDC_CYCLES = 1029,
        IDC_CYCLES_SPIN = 1030,
        IDC_START_LABEL = 1032,
        IDC_START = 1035,
        IDC_START_UNITS = 1038,
        IDC_STOP_LABEL = 1033,
        IDC_STOP = 1036,
        IDC_STOP_UNITS = 1039,
        IDC_HARMONICS_LABEL = 1034,
        IDC_HARMONICS = 1037,
        IDC_HARMONICS_SPIN = 1040,
    };
    // The name of the sweep of the Monte Carlo trials, and what its list entry adds.
    static constexpr const wchar_t* kMonteCarloSweep = L"MonteCarlo";
    static constexpr const wchar_t* kMonteCarloSuffix = L" Sweeps";

    explicit CMonteCarloSweepsPage(CMonteCarloReportDlg& sheet);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Leaving the page and OK commit the current sweep's selection and the context.
    BOOL OnKillActive() override;
    void OnOK() override;

    // The page was given a new size: it keeps at least the first size above 10 by 10 it was
    // given, and the list, the grid and the two buttons follow it.
    void OnSize(UINT type, int width, int height);
    CSize GetMinimumSize() const { return m_sizer.GetMinimumSize(); }

    int GetSolutionIndex() const { return m_solutionIndex; }
    int GetCurrentSweep() const { return m_currentSweep; }
    CBrevixGrid& GetGrid() { return m_grid; }
    // Whether the context controls are shown for the selected solution and domain, and
    // whether they are those of a harmonic analysis (cycles) or of a transient one.
    bool IsContextShown() const { return m_contextShown; }

private:
    void OnSolutionChange();
    void OnDomainChange();
    void OnSweepChange() { ShowSweep(); }
    void OnSelectAll();
    void OnInvertSelection();
    void OnGridEvent(int dispatchId, int row, int column);

    void FillDomains();
    void RebuildSweeps();
    void ShowSweep();
    void CommitSelection();
    void CommitContext();
    void ShowContextControls();
    // Ticks (1) or clears (0) a row's check box; -1 flips it.
    void SetRowCheck(int row, int check);
    bool IsRowChecked(int row) const;
    void EnableSelectionButtons(bool enable);

    CMonteCarloReportDlg& m_sheet;
    CMonteCarloComboBox m_solutions;
    CMonteCarloComboBox m_domains;
    CMonteCarloComboBox m_sweepList;
    CBrevixGrid m_grid;
    CSpinButtonCtrl m_cycleSpin;
    CSpinButtonCtrl m_harmonicSpin;
    CMonteCarloPageSizer m_sizer;
    bool m_contextShown = false;

    int m_solutionIndex = -1;
    int m_currentSweep = -1;
    AString m_startTime = L"0";
    AString m_stopTime = L"10";
    int m_maxHarmonics = 100;
    int m_numCycles = 2;

    DECLARE_MESSAGE_MAP()
};
