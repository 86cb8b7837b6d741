// Stands for the host's solution manager of hierarchical designs (HierarchySolutionManager):
// the solution-manager base made on a design, with the setup lists and the solution request
// that products answer for their own designs.
#pragma once

#include <vector>

#include "platform/host/solution/BaseSolutionManager.h"

class ISolutionDefinition;

// Status of a run or of a requested solution.
enum RunStatusType : int {
    kRunStatusNotStarted = 0,
    kRunStatusQueued = 5,
    kRunStatusRunning = 6,
    // A run of an experiment that waits for its next step.
    kRunStatusWaiting = 7,
    kRunStatusSucceeded = 8,
    kRunStatusFailed = 9,
    kRunStatusStopped = 10,
};

class HierarchySolutionManager : public BaseSolutionManager {
public:
    explicit HierarchySolutionManager(IDesign* design) : BaseSolutionManager(design) {}

    // Appends the setups of the main table, then with `b` those of the second, with `a`
    // those of the third and fourth, each in id order; answers the list's size (0 at once,
    // nothing appended, when every selected table is empty).
    virtual unsigned GetISimulationSetupList(std::vector<ISimulationSetup*>& out, bool a, bool b);
    // The solution answering a definition for a design variation, running it when asked
    // to. The host's own managers hold no solutions of a definition: status 9, null.
    virtual ISolution* GetISolution(const AString& variationKey, ISolutionDefinition* definition,
                                    IDesignInstance* instance, RunStatusType& status, bool simulate);
};
