// Stands for the host's derived-data manager of a design (DesignDerivedDataManager): the
// solutions whose new results feed the reports' derived data, and the hand-over of new data
// to the report framework, which installs its hook here.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "platform/host/core/AString.h"

class IDerivedDataDefinition;
class IDesignInstance;
class IProgressMonitor;
class VariableValues;

// New data of a solution as the manager hands them to the design's reports.
struct NewSolutionData {
    long solutionID = 0;
    const IDerivedDataDefinition* definition = nullptr;
    const VariableValues* values = nullptr;
    long version = 0;
    // Null: every trace of the solution; else only the traces whose variation holds the
    // filter's assignments ("name=value" joined by ",").
    const AString* filter = nullptr;
    IProgressMonitor* monitor = nullptr;
};

// The design's reports as the manager serves them: what they recompute for new data and in
// the accumulate pass. The report framework installs it; the manager owns it, so the
// reports go with the design.
class IDerivedDataClient {
public:
    virtual ~IDerivedDataClient() = default;
    // Answers how many traces were recomputed.
    virtual int OnNewSolution(const NewSolutionData& data) = 0;
    // The pass over the reports of an instance (null: of every instance) after the
    // accumulate mode changed; `mask` selects display types by bit (-1: all). Answers how
    // many traces were recomputed.
    virtual int AccumulateAllReports(IDesignInstance* instance, bool on, int mask) = 0;
    // The instance is about to go: what the reports keep of it goes first.
    virtual void OnDeleteInstance(IDesignInstance* instance) = 0;
};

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

    // The design's reports (see IDerivedDataClient).
    void SetClient(std::unique_ptr<IDerivedDataClient> client) { m_client = std::move(client); }
    IDerivedDataClient* GetClient() const { return m_client.get(); }
    // The host's hand-over after a run: the new data of a registered solution go to the
    // design's reports (filtered: only to traces whose variation matches `filterText`); the
    // two flags are the host's and are passed on unread. False when the solution is not
    // registered or no reports are installed.
    bool OnNewSolution(long solutionID, const IDerivedDataDefinition& definition, const VariableValues& values,
                       long version, bool filtered, const AString* filterText, bool flagA, IProgressMonitor* monitor,
                       bool flagB);
    // The accumulate pass over the reports (see IDerivedDataClient); 0 without reports.
    int AccumulateAllReports(IDesignInstance* instance, bool on, int mask);
    void OnDeleteInstance(IDesignInstance* instance)
    {
        if (m_client) m_client->OnDeleteInstance(instance);
    }

private:
    std::map<long, int> m_registrations;
    NewSolutionHook m_hook;
    int m_editUpdates = 0;
    std::unique_ptr<IDerivedDataClient> m_client;
};
