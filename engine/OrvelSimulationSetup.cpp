#include "engine/OrvelSimulationSetup.h"

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "setups/OrvelSimSetupMgr.h"
#include "platform/host/core/IDServer.h"
#include "setups/OrvelSimSetup.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"

OrvelSimulationSetup::OrvelSimulationSetup(OrvelSolutionMgr* manager, const AString& name, bool)
    : m_manager(manager), m_name(name), m_id(id::invalidID), m_solution(std::make_unique<OrvelBaseSolution>(this))
{
}

OrvelSimulationSetup::~OrvelSimulationSetup() = default;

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

OrvelBaseSolution* OrvelSimulationSetup::GetISolution(const AString& name, bool)
{
    return name.EqualsNoCase(m_name) ? m_solution.get() : nullptr;
}

bool OrvelSimulationSetup::RunForInstance(DesignInstanceBase* instance, int& status, const AString& netlist, long,
                                          long, const AString&)
{
    if (netlist.IsEmpty()) {
        status = 1;
        return false;
    }
    RunRequest request;
    request.instance = instance;
    request.kind = RunRequest::kSingleSetup;
    request.setupId = m_id;
    DesignBase* design = instance ? instance->GetDesignBase() : nullptr;
    FactoryBase* factory = design ? design->GetFactory() : nullptr;
    EngineManager* engine = factory ? factory->GetEngineManager() : nullptr;
    AString reason = L"the product has no engine manager";
    if (engine && engine->StartRun(request, reason)) {
        status = 0;
        return true;
    }
    status = 2;
    IDesktop* desktop = instance ? instance->GetInstanceDesktop() : nullptr;
    if (MessageWindow* window = desktop ? desktop->GetMessageHandler() : nullptr) {
        BrevixMessage m(BrevixMessage::kError, 0, 0, 0, 0);
        m.SetMessageText(AString::Format(L"Analysis of setup '%s' of '%s' did not run: %s.", m_name,
                                         instance->GetInstanceName(), reason));
        window->Post(m);
    }
    return false;
}

void OrvelSimulationSetup::BuildQuantityCatalog(int type, bool) { m_catalogType = type; }

const std::set<AString>& OrvelSimulationSetup::GetQuantitySet(int) const
{
    static const std::set<AString> kNone;
    return kNone;
}
