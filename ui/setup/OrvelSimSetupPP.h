// The common part of the setup wizard's analysis pages: the setup the page edits, its
// sweeps grid, its output and noise-output quantities, the solution-options block and the
// additional options, the alter block, the load-pull switch and settings, and the wizard
// steps Back (applies the page) and Finish (the grid's checks, the page's check, the cover
// page's name check, then the page applied to its setup). Each analysis kind's page
// derives from it.
#pragma once

#include "platform/host/ui/BrevixGrid.h"
#include "platform/mfc/SpinButton.h"
#include "setups/OrvelSimLoadPullSettings.h"
#include "ui/setup/OrvelSimSetupWizardDlg.h"
#include "ui/tools/Node.h"

#include <initializer_list>
#include <memory>
#include <vector>

class COrvelSimSetup;
class CValueEdit;
class ICircuit;
class IDesignInstance;
class SimulationSetupDataMgr;

class OrvelSimSetupPP : public CWizardPage {
public:
    // (dialog id, design instance, whether the cover page created the setup in this run)
    OrvelSimSetupPP(UINT templateId, IDesignInstance* instance, bool newSetup)
        : CWizardPage(templateId), m_instance(instance), m_newSetup(newSetup)
    {
        InitSweepGrid();
    }
    ~OrvelSimSetupPP() override;

    // The common controls (each present or not on a kind's page).
    enum {
        IDC_OUTPUTS = 1157,
        IDC_EDIT_OUTPUTS = 1159,
        IDC_HARMONIC_OUTPUTS = 1170,
        IDC_ALTER_BLOCK = 1244,
        IDC_ALTER_GROUP = 1245,
        IDC_ALTER_LABEL = 1250,
        IDC_OPTION_NAME = 1251,
        IDC_SELECT_OPTIONS = 1524,
        IDC_ADDITIONAL_OPTIONS = 1252,
        IDC_EDIT_ADDITIONAL = 1525,
        IDC_NOISE_OUTPUTS = 1214,
        IDC_EDIT_NOISE_OUTPUTS = 1213,
        IDC_ENABLE_LOAD_PULL = 1277,
        IDC_LOAD_PULL_SETTINGS = 1377,
    };
    // The alter-block entry that names none.
    static const wchar_t* const kNoAlterBlock;  // "<None>"

    // The page's own check at Finish.
    virtual bool CheckPage() { return true; }
    // The wizard title the page shows; empty keeps the title.
    virtual AString GetTitleText() { return AString(); }
    virtual COrvelSimSetup* GetSetup() { return nullptr; }
    // Binds a setup of the page's kind (null for another kind); answers what it bound.
    virtual COrvelSimSetup* SetSetup(COrvelSimSetup*) { return nullptr; }
    // Writes the page into its setup: the kinds write the name, their fields and the
    // enabled flag.
    virtual void ApplyToSetup();
    virtual void GetMaxHarmonics(std::vector<int>&) {}
    // The output kind of the noise-output chooser (1 noise outputs, 3 device noise outputs).
    virtual int GetNoiseOutputKind() { return 1; }

    // The output chooser on the output nodes, and on the noise nodes.
    virtual void EditOutputQuantities();
    virtual void EditNoiseOutputs();
    // The options-block choice, and the additional options in the host's netlist-text dialog.
    virtual void SelectOptions();
    virtual void EditAdditionalOptions();
    // "Enable Load Pull" clicked, and "Settings...".
    void OnEnableLoadPull();
    void OnLoadPullSettings();

    // What the page shows and applies.
    const AString& GetOutputText() const { return m_outputText; }
    const AString& GetHarmonicText() const { return m_harmonicText; }
    // 0: other noise outputs, 1: "Custom", 2: device noise outputs.
    const AString& GetNoiseText(int which) const { return m_noiseTexts[which]; }
    const AString& GetNoiseSummary() const { return m_noiseSummary; }
    bool HasNoiseOutputs() const { return !m_noiseNodes.empty(); }
    const AString& GetOptionName() const { return m_optionName; }
    const AString& GetAdditionalOptions() const { return m_additionalOptions; }
    const AString& GetAlterSelection() const { return m_alterSelection; }
    bool IsLoadPullEnabled() const { return m_loadPullEnabled; }
    const OrvelSimLoadPullSettings& GetLoadPullSettings() const { return m_loadPull; }

    // The names "<type>_<id>" of the components of the design's schematic that the
    // schematic does not leave out: with `includeProbes` the current probes ("IPROBE"), and
    // those whose netlist prefix begins with one of `letters` (ignoring case); each once.
    void ListNoiseProbes(std::vector<AString>& names, const AString& letters, bool includeProbes);

    // The points of a sweep text, its values parsed with the design's variables and units
    // (-1 for an invalid text).
    int CountSweepPoints(const AString& text) const;
    // Takes the "dB" suffixes off the text's values; the number taken off, -1 for a text
    // whose keyword lacks its three values (left as typed).
    static int NormalizeSweepText(AString& text);

    // The sweeps grid: a row per swept variable (columns name, sweep text and the hidden
    // sync group number), edited between LoadSweeps and ApplySweeps.
    enum { kSweepNameColumn = 0, kSweepTextColumn = 1, kSweepSyncColumn = 2 };
    // The grid's controls on every kind's page: the grid, the spin control that moves a
    // row, and the buttons Add, Remove, Edit and Sync.
    enum {
        IDC_SWEEP_GRID = 1336,
        IDC_SWEEP_SPIN = 1392,
        IDC_ADD_SWEEP = 1123,
        IDC_REMOVE_SWEEP = 1124,
        IDC_EDIT_SWEEP = 1186,
        IDC_SYNC_SWEEP = 1125,
    };
    CBrevixGrid& GetSweepGrid() { return m_sweepGrid; }
    // The setup's sweeps fill rows 0, 1, 2 ... in order, rows added as needed; further
    // rows stay.
    void LoadSweeps(COrvelSimSetup* setup);
    // Rows whose text counts no point are refused with a message and left out; every
    // applied sweep is remembered. Nothing happens before the grid was loaded (a page
    // whose window was never made keeps its setup's sweeps).
    void ApplySweeps(COrvelSimSetup* setup);
    bool AreSweepsLoaded() const { return m_sweepsLoaded; }
    // The sweep editor for a new sweep; AddSweepText takes its result.
    void AddSweep();
    void AddSweepText(const AString& name, const AString& text);
    // The sweep editor on the selected row (ignored when `flag` is set).
    void EditSweep(bool flag = false);
    void RemoveSweeps();
    void MoveSweep(int delta);
    void OnSweepSelectionChanged();
    void OnSweepCellChanged(int row, int column);
    void SyncSweeps();
    int GetNextSyncGroup() const;
    void RenumberSyncGroups();
    bool AreSweepCellsFilled() const;
    // An empty name asks whether the grid has any row.
    bool HasSweepRow(const AString& name) const;
    // Variables a kind page sweeps itself: their rows cannot be removed by the user, and
    // moved only when movable.
    void RegisterFixedVariable(const AString& name, bool movable = true);
    int AddFixedSweepRow(const AString& name, int position, bool registerName, bool movable);
    void RemoveSweepRow(const AString& name);
    bool IsFixedVariable(const AString& name, bool* movable = nullptr) const;
    // Names that may not be swept (the sweep keywords).
    virtual std::vector<AString> GetSweepKeywords() const;
    // The state of the grid's buttons.
    bool IsEditSweepEnabled() const { return m_editEnabled; }
    bool IsRemoveSweepEnabled() const { return m_removeEnabled; }
    bool IsSyncSweepEnabled() const { return m_syncEnabled; }
    const AString& GetSyncCaption() const { return m_syncCaption; }

    IDesignInstance* GetInstance() const { return m_instance; }
    bool IsNewSetup() const { return m_newSetup; }
    // What a page made empty by its runtime class is constructed with: the design
    // instance and the new-setup flag (the setup is bound with SetSetup).
    void SetInstance(IDesignInstance* instance, bool newSetup)
    {
        m_instance = instance;
        m_newSetup = newSetup;
    }

    // A page nobody bound takes the name and enabled state of its setup; a bound page
    // keeps what it was given (a "Disable this analysis" chosen on the cover page before
    // the page was first shown is not lost).
    // The common initialisation: the output and noise nodes and their texts, the options
    // names, the name and enabled state (unless the cover page bound the page), the alter
    // blocks, the sweeps grid and the load-pull switch.
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Applies the page before going back.
    LRESULT OnWizardBack() override;
    // Stays on the page for an empty grid cell (34510), a sweep of more than 1e6 points
    // (60578) or of none ("Invalid sweep"); warns of sweeps of several segments (message
    // 24000 of the module's library) and goes on.
    BOOL OnWizardFinish() override;

protected:
    // The setup when one is bound, else the assertion "simSetup" and null.
    COrvelSimSetup* CheckedSetup();
    // Finish's check of the page's value fields, in order: the first that fails its check
    // takes the focus and the answer is false. Fields of a page never loaded pass.
    bool CheckValueFields(std::initializer_list<CValueEdit*> fields);
    // Fills the emptied sweeps grid at initialisation: the setup's sweeps by default.
    virtual void InitSweepRows(COrvelSimSetup* setup) { LoadSweeps(setup); }

    // The sweep buttons (the grid's double click and the spin control reach the page
    // through the grid and the spin control themselves).
    void OnAddSweepClicked() { AddSweep(); }
    void OnEditSweepClicked() { EditSweep(); }
    void OnRemoveSweepClicked() { RemoveSweeps(); }
    void OnSyncSweepClicked() { SyncSweeps(); }
    void OnEditOutputsClicked() { EditOutputQuantities(); }
    void OnEditNoiseOutputsClicked() { EditNoiseOutputs(); }
    void OnSelectOptionsClicked() { SelectOptions(); }
    void OnEditAdditionalClicked() { EditAdditionalOptions(); }
    DECLARE_MESSAGE_MAP()

private:
    void InitSweepGrid();
    // Shows the state of Edit, Remove and Sync (and the Sync caption) on the page.
    void UpdateSweepButtons();
    // The output and noise texts from the nodes.
    void BuildOutputTexts();
    // Runs the output chooser of that kind on the nodes; true when they were replaced.
    bool ChooseNodes(std::vector<std::unique_ptr<CNode>>& nodes, bool noise, int outputKind);
    void InitAlterBlocks(COrvelSimSetup* setup);
    void InitLoadPull(COrvelSimSetup* setup);
    // Finish's checks of the grid; false (with the message shown) to stay on the page.
    bool CheckSweepsAtFinish();
    int FindSweepRow(const AString& name, bool ignoreCase) const;
    int GetSyncGroup(int row) const;
    void SetRowSync(int row, int group);
    void AppendSweepRow(const AString& name, const AString& text);
    void ShowSweepError(const AString& text);

    IDesignInstance* m_instance;
    bool m_newSetup;
    CBrevixGrid m_sweepGrid;
    CSpinButtonCtrl m_sweepSpin;
    bool m_sweepsLoaded = false;
    struct FixedVariable {
        AString name;
        bool movable;
    };
    std::vector<FixedVariable> m_fixed;
    bool m_sweepBusy = false;
    bool m_editEnabled = false;
    bool m_removeEnabled = false;
    bool m_syncEnabled = false;
    AString m_syncCaption = L"Sync";

    std::vector<std::unique_ptr<CNode>> m_outputNodes;
    std::vector<std::unique_ptr<CNode>> m_noiseNodes;
    bool m_outputsChanged = false;
    bool m_noiseChanged = false;
    AString m_outputText;
    AString m_harmonicText;
    AString m_noiseTexts[3];
    AString m_noiseSummary;
    AString m_optionName;
    AString m_additionalOptions;
    AString m_alterSelection = kNoAlterBlock;
    bool m_loadPullEnabled = false;
    OrvelSimLoadPullSettings m_loadPull;
};

// The names ListNoiseProbes gives for the components of a schematic.
void ListNoiseProbeNames(const ICircuit& circuit, std::vector<AString>& names, const AString& letters,
                         bool includeProbes);

// Adds or removes the load-pull impedance rows after the load-pull settings changed.
void UpdateLoadPullSweeps(OrvelSimSetupPP& page, const OrvelSimLoadPullSettings& settings,
                          SimulationSetupDataMgr& store);
