// The modeless noise-contributor viewer of one analysis setup: the setup it shows and the
// noise contributors of its results. Its owner (the setup's tree item) opens it, points it
// at the setup, refreshes it after a run and closes it; once its window has gone it tells
// the owner and deletes itself.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/mfc/Dialog.h"
#include "ui/tools/NoiseContributorDlgOwner.h"

class IDesignInstance;
class OrvelSimulationSetup;

class CNoiseContributorDlg : public CDialog, public INoiseContributorViewer {
public:
    enum { IDD = 3310, IDC_SETUP = 3311, IDC_CONTRIBUTORS = 3312 };

    // A viewer with its window open, or null when the window cannot be made.
    static CNoiseContributorDlg* Open(NoiseContributorDlgOwner* owner, IDesignInstance* instance,
                                      OrvelSimulationSetup* setup, bool allowSchematicSelection);

    ~CNoiseContributorDlg() override = default;

    BOOL OnInitDialog() override;
    // The user closes the window: the owner hears of it; the object, still in use by the
    // click that closed it, goes when the next viewer opens or closes.
    void OnCancel() override;

    // INoiseContributorViewer.
    void ShowOnTop() override;
    void Retarget(OrvelSimulationSetup* setup) override;
    void Refresh() override;
    void RequestClose() override;

    OrvelSimulationSetup* GetSetup() const { return m_setup; }
    bool AllowsSchematicSelection() const { return m_allowSchematicSelection; }

private:
    CNoiseContributorDlg(NoiseContributorDlgOwner* owner, IDesignInstance* instance, OrvelSimulationSetup* setup,
                         bool allowSchematicSelection);
    // Ends the window and tells the owner (once).
    void EndViewer();

    NoiseContributorDlgOwner* m_owner;
    IDesignInstance* m_instance;
    OrvelSimulationSetup* m_setup;
    bool m_allowSchematicSelection;
};
