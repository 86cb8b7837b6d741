// The modeless noise-contributor viewer of one analysis setup and one design instance: the
// noise sources of the circuit ranked by their contribution at a noise output device (at a
// spot frequency or integrated over the sweep, as powers or roots), a summary line with the
// total, the format dialog, the export of the table as a text file. Its owner (the setup's
// tree item) opens it, points it at another setup, refreshes it after a run and closes it;
// once its window has gone it tells the owner (with its format) and deletes itself.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/mfc/Dialog.h"
#include "ui/tools/NoiseContributorData.h"
#include "ui/tools/NoiseContributorDlgOwner.h"

#include <vector>

class CBrevixGrid;
class IDesignInstance;
class OrvelSimulationSetup;

class NoiseContributorDlg : public CDialog, public INoiseContributorViewer {
public:
    enum {
        IDD = 1134,
        IDC_GRID = 1272,
        IDC_SUMMARY = 1273,
        IDC_FORMAT = 1274,
        IDC_SELECT_IN_SCHEMATIC = 1275,
        IDC_SHOW_SCHEMATIC_SELECTION = 1276,
        IDC_EXPORT = 1277,
    };

    // A viewer with its window open (format: the process-wide default, then `saved` when
    // given), or null when the window cannot be made.
    static NoiseContributorDlg* Open(NoiseContributorDlgOwner* owner, IDesignInstance* instance,
                                     OrvelSimulationSetup* setup, bool allowSchematicSelection,
                                     const NoiseContributorFormat* saved);

    ~NoiseContributorDlg() override;

    BOOL OnInitDialog() override;
    // "Done" and the window's close request end the viewer.
    void OnOK() override;
    void OnCancel() override;

    // INoiseContributorViewer.
    void ShowOnTop() override;
    void Retarget(OrvelSimulationSetup* setup) override;
    void Refresh() override;
    void RequestClose() override;

    // The user's column-title click: sorts by that column (again: the other way round).
    void SortByColumn(int column);
    // Writes the summary line, the column titles and the shown rows to a text file; false
    // (with a message box) when the file cannot be written.
    bool ExportTo(const AString& path);

    OrvelSimulationSetup* GetSetup() const { return m_setup; }
    bool AllowsSchematicSelection() const { return m_allowSchematicSelection; }
    const NoiseContributorFormat& GetFormat() const { return m_format; }
    const std::vector<NoiseContributorRow>& GetRows() const { return m_rows; }
    const std::vector<SweepCombination>& GetCombinations() const { return m_combinations; }
    double GetPowerTotal() const { return m_powerTotal; }
    double GetRootTotal() const { return m_rootTotal; }
    int GetSortColumn() const { return m_sortColumn; }
    bool IsSortAscending() const { return m_sortAscending; }
    bool IsDataAvailable() const { return m_dataAvailable; }
    bool HasAnalysisError() const { return m_analysisError; }
    // The summary line as it is shown.
    AString BuildSummary() const;

private:
    NoiseContributorDlg(NoiseContributorDlgOwner* owner, IDesignInstance* instance, OrvelSimulationSetup* setup,
                        bool allowSchematicSelection, const NoiseContributorFormat* saved);
    CBrevixGrid* Grid() const;
    // Corrects the format's indices against the data (see the class comment of each step).
    void Validate();
    // Reads the contributions into rows (sorted by value, largest first, at most maxElements).
    void Load();
    // The grid's rows from the rows.
    void Fill();
    void WriteSummary();
    void UpdateButtons();
    void UpdateColumnColors();
    void OnGridEvent(int event, int row, int column);
    void OnFormat();
    void OnExport();
    void OnSelectInSchematic();
    void OnShowSchematicSelection();
    const SweepCombination& CurrentCombination() const;
    // Ends the window and tells the owner (once).
    void EndViewer();

    NoiseContributorDlgOwner* m_owner;
    IDesignInstance* m_instance;
    OrvelSimulationSetup* m_setup;
    bool m_allowSchematicSelection;
    NoiseContributorFormat m_format;
    std::vector<SweepCombination> m_combinations;
    std::vector<NoiseContributorRow> m_rows;
    double m_powerTotal = 0;
    double m_rootTotal = 0;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    bool m_isCurrent = false;
    bool m_dataAvailable = false;
    bool m_noDevices = true;
    bool m_analysisError = false;
    std::unique_ptr<CBrevixGrid> m_grid;

    DECLARE_MESSAGE_MAP()
};
