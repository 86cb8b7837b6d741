#include "engine/OrvelSimulationSetup.h"

#include "platform/host/core/IDServer.h"

OrvelSimulationSetup::OrvelSimulationSetup(OrvelSolutionMgr* manager, const AString& name, bool)
    : m_manager(manager), m_name(name), m_id(id::invalidID)
{
}

void OrvelSimulationSetup::SolutionWasRenamed(const AString& oldName, const AString& newName)
{
    if (m_name == oldName)
        m_name = newName;
}

void OrvelSimulationSetup::UpdateAlterSolutions(BrevixCommand*) { ++m_alterUpdates; }
