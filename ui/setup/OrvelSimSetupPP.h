// The common part of the setup wizard's analysis pages: the setup the page edits, the
// wizard steps Back (applies the page) and Finish (the page's check, the cover page's name
// check, then the page applied to its setup). Each analysis kind's page derives from it.
#pragma once

#include "platform/host/ui/BrevixGrid.h"
#include "ui/setup/OrvelSimSetupWizardDlg.h"

#include <vector>

class COrvelSimSetup;
class IDesignInstance;
class OrvelSimLoadPullSettings;
class SimulationSetupDataMgr;

class OrvelSimSetupPP : public CWizardPage {
public:
    // (dialog id, design instance, whether the cover page created the setup in this run)
    OrvelSimSetupPP(UINT templateId, IDesignInstance* instance, bool newSetup)
        : CWizardPage(templateId), m_instance(instance), m_newSetup(newSetup)
    {
        InitSweepGrid();
    }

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
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Applies the page before going back.
    LRESULT OnWizardBack() override;
    BOOL OnWizardFinish() override;

protected:
    // The setup when one is bound, else the assertion "simSetup" and null.
    COrvelSimSetup* CheckedSetup();

    // The sweep buttons (the grid's double click and the spin control reach the page
    // through the grid and the spin control themselves).
    void OnAddSweepClicked() { AddSweep(); }
    void OnEditSweepClicked() { EditSweep(); }
    void OnRemoveSweepClicked() { RemoveSweeps(); }
    void OnSyncSweepClicked() { SyncSweeps(); }
    DECLARE_MESSAGE_MAP()

private:
    void InitSweepGrid();
    // Shows the state of Edit, Remove and Sync (and the Sync caption) on the page.
    void UpdateSweepButtons();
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
};

// Adds or removes the load-pull impedance rows after the load-pull settings changed.
void UpdateLoadPullSweeps(OrvelSimSetupPP& page, const OrvelSimLoadPullSettings& settings,
                          SimulationSetupDataMgr& store);
