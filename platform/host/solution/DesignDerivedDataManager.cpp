#include "platform/host/solution/DesignDerivedDataManager.h"

int DesignDerivedDataManager::GetRegistrationCount(long solutionID) const
{
    const auto found = m_registrations.find(solutionID);
    return found == m_registrations.end() ? 0 : found->second;
}

bool DesignDerivedDataManager::OnNewSolution(long solutionID, const AString& variationKey)
{
    if (!m_hook || !IsRegistered(solutionID)) return false;
    m_hook(solutionID, variationKey);
    return true;
}
