/*
 * Passes new solution data on to the reports, for registered solutions only. One OnNewSolution
 * serves the hook with a variation key, the other the installed client with a full record; neither
 * calls the other.
 */
#include "platform/host/solution/DesignDerivedDataManager.h"

int DesignDerivedDataManager::GetRegistrationCount(long solutionID) const
{
    const auto found = m_registrations.find(solutionID);
    return found == m_registrations.end() ? 0 : found->second;
}

bool DesignDerivedDataManager::OnNewSolution(long solutionID, const AString& variationKey)
{
    // Calling an empty std::function would throw, hence the test of the hook.
    if (!m_hook || !IsRegistered(solutionID)) return false;
    m_hook(solutionID, variationKey);
    return true;
}

bool DesignDerivedDataManager::OnNewSolution(long solutionID, const IDerivedDataDefinition& definition,
                                             const VariableValues& values, long version, bool filtered,
                                             const AString* filterText, bool, IProgressMonitor* monitor, bool)
{
    if (!m_client || !IsRegistered(solutionID)) return false;
    // The record points at the caller's arguments, so a client that needs them after this call
    // must copy what they hold.
    NewSolutionData data;
    data.solutionID = solutionID;
    data.definition = &definition;
    data.values = &values;
    data.version = version;
    // A filtered update without a text has nothing to match: every trace is taken.
    data.filter = filtered && filterText ? filterText : nullptr;
    data.monitor = monitor;
    m_client->OnNewSolution(data);
    return true;
}

int DesignDerivedDataManager::AccumulateAllReports(IDesignInstance* instance, bool on, int mask)
{
    return m_client ? m_client->AccumulateAllReports(instance, on, mask) : 0;
}
