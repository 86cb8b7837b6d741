/*
 * Keeps one sweep definition per variable name in a process-wide list, searched linearly by
 * FindSweep and updated by RememberSweep.
 */
#include "ui/setup/SimulationSetupDataMgr.h"

#include "platform/host/values/Sweep.h"

// Defined here because the unique_ptr members need the complete SweepDefinition, which the header
// only declares.
SimulationSetupDataMgr::SimulationSetupDataMgr() = default;
SimulationSetupDataMgr::~SimulationSetupDataMgr() = default;

SimulationSetupDataMgr& SimulationSetupDataMgr::Instance()
{
    static SimulationSetupDataMgr store;
    return store;
}

const SweepDefinition* SimulationSetupDataMgr::FindSweep(const AString& variableName) const
{
    for (const auto& sweep : m_sweeps)
        if (sweep->GetVariableName() == variableName) return sweep.get();
    return nullptr;
}

void SimulationSetupDataMgr::RememberSweep(const SweepDefinition& definition)
{
    SweepDefinition* kept = nullptr;
    for (const auto& sweep : m_sweeps)
        if (sweep->GetVariableName() == definition.GetVariableName()) kept = sweep.get();
    if (!kept) {
        m_sweeps.push_back(std::make_unique<SweepDefinition>());
        kept = m_sweeps.back().get();
        kept->SetVariableName(definition.GetVariableName());
    }
    // An existing definition is updated in place, so a pointer from FindSweep shows the new text
    // and stays valid until Clear.
    kept->SetSweepText(definition.GetSweepText());
    kept->SetOffset(definition.IsOffset());
}

void SimulationSetupDataMgr::Clear() { m_sweeps.clear(); }
