// Stands for the host's derived-data manager of a design (DesignDerivedDataManager): the
// solutions whose new results feed the reports' derived data, and the hand-over of new data
// to the report framework, which installs its hook here.
#pragma once

#include <functional>
#include <map>

#include "platform/host/core/AString.h"

class DesignDerivedDataManager {
public:
    // What the report framework does with the new data of a solution's variation.
    using NewSolutionHook = std::function<void(long solutionID, const AString& variationKey)>;

    // Registers a solution (again: counted); its new data go to the report framework.
    void RegisterSolution(long solutionID) { ++m_registrations[solutionID]; }
    void UnregisterSolution(long solutionID) { m_registrations.erase(solutionID); }
    bool IsRegistered(long solutionID) const { return m_registrations.count(solutionID) != 0; }
    // How often the solution was registered (0 when it is not).
    int GetRegistrationCount(long solutionID) const;

    void SetNewSolutionHook(NewSolutionHook hook) { m_hook = std::move(hook); }
    // New data of a variation of a solution: handed to the hook. False, nothing handed,
    // when the solution is not registered or no hook is installed.
    bool OnNewSolution(long solutionID, const AString& variationKey);
    // The host brings the derived data in step after an edit of the design (counted).
    void CentralizedUpdateDerivedDataOnEdit() { ++m_editUpdates; }
    int GetEditUpdateCount() const { return m_editUpdates; }

private:
    std::map<long, int> m_registrations;
    NewSolutionHook m_hook;
    int m_editUpdates = 0;
};
