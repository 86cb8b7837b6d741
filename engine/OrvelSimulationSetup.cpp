#include "engine/OrvelSimulationSetup.h"

#include "engine/OrvelSimSolutionMgr.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "setups/OrvelSimSetupMgr.h"
#include "platform/host/core/IDServer.h"
#include "setups/OrvelSimSetup.h"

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

void OrvelSimulationSetup::CollectVoltagePrintNames(std::set<AString>&, bool& allVoltages, bool)
{
    allVoltages = false;
}

void OrvelSimulationSetup::CollectCurrentPrintNames(std::set<AString>&, bool) {}

void OrvelSimulationSetup::CollectNamedOutputPrintNames(std::set<AString>&, bool) {}

void OrvelSimulationSetup::CollectNoiseOutputNames(std::set<AString>&, bool) {}

COrvelSimSetup* OrvelSimulationSetup::GetSimSetup() const
{
    if (!m_manager)
        return nullptr;
    auto* design = dynamic_cast<COrvelSimDesign*>(m_manager->GetDesign());
    if (!design || !design->GetSetupMgr())
        return nullptr;
    return dynamic_cast<COrvelSimSetup*>(design->GetSetupMgr()->GetByName(m_name));
}

int OrvelSimulationSetup::BuildSetupNetlistText(COrvelSimDesignInstance* instance, AString& text)
{
    if (text.IsEmpty() && instance)
        instance->BuildNetlist(text, 0, nullptr, nullptr, this);
    if (text.IsEmpty())
        return 0;
    if (COrvelSimSetup* setup = GetSimSetup())
        setup->InsertIntoNetlist(text);
    return text.GetLength();
}
