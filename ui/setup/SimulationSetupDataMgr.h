// The sweeps the setup pages remember for the whole process: the sweep last used for each
// variable name, which a new setup starts from. Never written into a project.
#pragma once

#include "platform/host/core/AString.h"

#include <memory>
#include <vector>

class SweepDefinition;

class SimulationSetupDataMgr {
public:
    SimulationSetupDataMgr();
    ~SimulationSetupDataMgr();
    SimulationSetupDataMgr(const SimulationSetupDataMgr&) = delete;
    SimulationSetupDataMgr& operator=(const SimulationSetupDataMgr&) = delete;

    // The store of the process.
    static SimulationSetupDataMgr& Instance();

    // The remembered definition of the variable whose name equals the name exactly (letter
    // case counts), or null. The store keeps it.
    const SweepDefinition* FindSweep(const AString& variableName) const;
    // Copies the definition's sweep text and its offset flag into the store's definition of
    // that variable, made first when there is none. The caller keeps its definition.
    void RememberSweep(const SweepDefinition& definition);
    // Forgets every remembered sweep.
    void Clear();
    std::size_t GetCount() const { return m_sweeps.size(); }

private:
    std::vector<std::unique_ptr<SweepDefinition>> m_sweeps;
};
