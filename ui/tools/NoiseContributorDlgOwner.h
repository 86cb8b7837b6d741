// The owner of one analysis setup's modeless noise-contributor viewer (the setup's
// project-tree item): it opens the viewer on first use, brings it back and points it at
// the setup later, refreshes it after new results and closes it when the owner goes.
#pragma once

#include "ui/tools/NoiseContributorData.h"

#include <memory>

class IDesignInstance;
class OrvelSimulationSetup;

// What an owner asks of its open viewer. When the viewer's window has gone (closed by
// the user or on request) the viewer tells its owner (NoiseContributorDlgOwner::
// OnViewerClosed) and then deletes itself.
class INoiseContributorViewer {
public:
    virtual ~INoiseContributorViewer() = default;
    // Shows the window normally and brings it to the top.
    virtual void ShowOnTop() = 0;
    // Shows the noise contributions of another host-side setup.
    virtual void Retarget(OrvelSimulationSetup* setup) = 0;
    // Reads the contributions again (after a run).
    virtual void Refresh() = 0;
    // Closes the window; returns once it has gone.
    virtual void RequestClose() = 0;
};

class NoiseContributorDlgOwner {
public:
    NoiseContributorDlgOwner() = default;
    // Closes an open viewer.
    virtual ~NoiseContributorDlgOwner();
    NoiseContributorDlgOwner(const NoiseContributorDlgOwner&) = delete;
    NoiseContributorDlgOwner& operator=(const NoiseContributorDlgOwner&) = delete;

    // An open viewer is shown on top and pointed at `setup`; otherwise a new viewer opens.
    // False when no viewer could be made.
    bool ShowDlg(IDesignInstance* instance, OrvelSimulationSetup* setup, bool allowSchematicSelection);
    // Refreshes the open viewer; nothing when none is open.
    void RefreshDlg();
    // Asks the open viewer to close. A viewer that does not report back is a consistency
    // check; the owner forgets it all the same.
    void CloseDlg();

    bool HasDlg() const { return m_viewer != nullptr; }
    INoiseContributorViewer* GetDlg() const { return m_viewer; }
    // Called by the viewer once its window has gone, with the format it had: the owner keeps
    // it for the next viewer it opens.
    void OnViewerClosed(INoiseContributorViewer* viewer, const NoiseContributorFormat* format = nullptr);
    // The format of the last viewer closed; null before one closed.
    const NoiseContributorFormat* GetSavedFormat() const { return m_savedFormat.get(); }

protected:
    // A new viewer, its window open, for the setup; null when none can be made (its
    // dialog template is not among the current resources).
    virtual INoiseContributorViewer* CreateViewer(IDesignInstance* instance, OrvelSimulationSetup* setup,
                                                  bool allowSchematicSelection);

private:
    INoiseContributorViewer* m_viewer = nullptr;
    std::unique_ptr<NoiseContributorFormat> m_savedFormat;
};
