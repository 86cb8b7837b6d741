// The setup wizard's page of an oscillator resonant-frequency search: the oscillator tones
// with their highest harmonics, the frequency range and its number of steps, and the search
// run at once while the wizard is open, its "Oscillation Plot" report shown and, when asked
// for, added to the design instance's results when the wizard finishes.
#pragma once

#include <memory>

#include "platform/host/core/Block.h"
#include "setups/OscResonantFrequencySetup.h"
#include "ui/setup/AnalysisSetupPage.h"
#include "ui/setup/PageTones.h"
#include "ui/setup/ValueEdit.h"

class Report2D;

// The report definition a resonance search's run shows: "Oscillation Plot" with the probe
// current's two traces over the spectrum in the oscillator report domain.
io::CBlock BuildOscillationPlotBlock();

class COscResonantFrequencySetupDlg : public TAnalysisSetupPage<COscResonantFrequencySetup> {
    DECLARE_DYNCREATE(COscResonantFrequencySetupDlg)

public:
    enum {
        IDD = 520,
        IDC_TONE_COUNT = 1255,
        IDC_EDIT_TONES = 1254,
        IDC_FREQUENCY_START = 1265,
        IDC_FREQUENCY_START_UNIT = 1262,
        IDC_FREQUENCY_END = 1260,
        IDC_FREQUENCY_END_UNIT = 1263,
        IDC_STEPS = 1261,
        IDC_ADD_REPORT = 1374,
        IDC_RUN = 1375,
        IDC_ABORT = 1376,
    };
    enum { IDS_REPORT_FAILED = 55549, IDS_SIMULATION_FAILED = 55550 };
    // The report domain of the oscillator results.
    static constexpr int kOscillatorDomain = 55802;
    static const wchar_t* const kCaption;  // "Edit Oscillator Tones/Max Harmonic number"

    COscResonantFrequencySetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup);
    // Empty: no setup, no instance.
    COscResonantFrequencySetupDlg() : COscResonantFrequencySetupDlg(nullptr, nullptr, false) {}
    // Deletes a report it still owns.
    ~COscResonantFrequencySetupDlg() override;

    // The tones' highest harmonics in map order (0 for one that is no integer).
    void GetMaxHarmonics(std::vector<int>& harmonics) override { AppendMaxHarmonics(m_tones.maxk, harmonics); }
    // Both frequency fields must pass their check (the first that does not keeps the page).
    bool CheckPage() override;
    void DoDataExchange(CDataExchange* dx) override;
    // The common Finish; then, whatever it answered, a report the page owns goes to the
    // instance's results when "Add Report to Project Tree" is ticked.
    BOOL OnWizardFinish() override;

    // Run: the page applied to its setup, which runs (under a name of its own when the
    // wizard edits a copy of a setup of the manager) on the instance's netlist; on success
    // the report is made and shown, else the failure is said. The manager, the setup's
    // name and its host setup's id are as before afterwards.
    void Run();
    // Asks the engine manager of the design's factory to stop the instance's runs.
    void Abort();

    const SPageTones& GetTones() const { return m_tones; }
    Report2D* GetOwnedReport() const { return m_report.get(); }
    CValueValidation* GetValidation() const { return m_validation.get(); }

protected:
    // The validator (once), the frequency fields' units and ranges, the tones (one "F1" at
    // "1Ghz" with 7 when the setup has none), the steps, the range and the report flag.
    void LoadOwnFields() override;
    void LoadControls() override;
    // The count shown only; Abort and the report box off.
    void UpdateEnabling() override;
    // The tones (count, map, list), the frequency range as the fields show it, the steps
    // and the report flag.
    void ApplyOwnFields() override;

private:
    void OnEditTones();
    void OnRunClicked() { Run(); }
    void OnAbortClicked() { Abort(); }
    // The run proper (between the manager's changes and their undoing): true when it gave
    // a solution of the module; the status is the run's.
    bool RunSearch(int& status, class OrvelBaseSolution*& solution);
    void MakeAndShowReport(OrvelBaseSolution* solution);
    void EnableControl(int id, bool on);

    std::unique_ptr<CValueValidation> m_validation;
    CValueEdit m_startEdit;
    CValueEdit m_endEdit;
    CUnitCombo m_startUnit;
    CUnitCombo m_endUnit;
    AString m_start;
    AString m_end;
    // The search's tones are optional: they go into the setup when it had some or the
    // user changed them, never as the editor's defaults alone.
    SPageTones m_tones;
    int m_steps = 1000;
    bool m_addReport = false;
    std::unique_ptr<Report2D> m_report;

    DECLARE_MESSAGE_MAP()
};
