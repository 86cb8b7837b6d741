#include "engine/OrvelSimSolutionMgr.h"

#include "engine/OrvelBaseSolution.h"
#include "module/CSCircuit.h"
#include "platform/host/values/Variable.h"
#include "platform/host/values/VariableValues.h"

namespace {
const wchar_t* const kExtractors = L"SimDataExtractors";
}

io::ReadError OrvelSolutionMgr::ReadFromDesignBlock(const io::CBlock& block, bool)
{
    m_collections.clear();
    m_extractors.clear();
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() == io::CBlock_item::kBlock && item->Name().CompareNoCase(AString(kExtractors)) == 0) {
            const auto& extractors = static_cast<const io::CBlock&>(*item);
            m_extractors.insert(m_extractors.end(), extractors.begin(), extractors.end());
        } else {
            m_collections.push_back(*it);
        }
    }
    return io::kReadOK;
}

bool OrvelSolutionMgr::DesignFileWrite(io::CBlock& block)
{
    for (const auto& item : m_extractors) block.Append(item);
    return !m_extractors.empty();
}

void OrvelSolutionMgr::WriteCollections(io::CBlock& block) const
{
    for (const auto& item : m_collections) block.Append(item);
}

bool OrvelSolutionMgr::WriteToDesignBlock(io::CBlock& block, bool)
{
    WriteCollections(block);
    io::CBlock extractors{AString(kExtractors)};
    DesignFileWrite(extractors);
    if (!extractors.Empty()) block << extractors;
    return !block.Empty();
}

void OrvelSolutionMgr::AddSimulation(OrvelSimulationSetup* setup, BrevixCommand*)
{
    if (!setup)
        return;
    setup->SetID(m_idServer.NewUniqueID());
    // Its solutions entered its table before it had an id: they are listed under it now.
    for (const auto& [id, solution] : setup->GetSolutions()) RegisterSolution(setup->GetID(), id, solution);
    m_setups.emplace_back(setup);
}

OrvelSimulationSetup* OrvelSolutionMgr::FindSimulationSetup(long id) const
{
    if (id == id::invalidID)
        return nullptr;
    for (const auto& setup : m_setups) {
        if (setup->GetID() == id)
            return setup.get();
    }
    return nullptr;
}

bool OrvelSolutionMgr::DeleteSimulationSetup(long id, BrevixCommand*)
{
    for (auto it = m_setups.begin(); it != m_setups.end(); ++it) {
        if ((*it)->GetID() == id) {
            m_setups.erase(it);
            return true;
        }
    }
    return false;
}

std::unique_ptr<OrvelSimulationSetup> OrvelSolutionMgr::TakeSimulationSetup(long id)
{
    for (auto it = m_setups.begin(); it != m_setups.end(); ++it) {
        if ((*it)->GetID() == id) {
            std::unique_ptr<OrvelSimulationSetup> taken = std::move(*it);
            m_setups.erase(it);
            return taken;
        }
    }
    return nullptr;
}

void OrvelSolutionMgr::RestoreSimulationSetup(std::unique_ptr<OrvelSimulationSetup> setup)
{
    // An id taken meanwhile would be listed twice: such a setup is not put back.
    if (setup && !FindSimulationSetup(setup->GetID()))
        m_setups.push_back(std::move(setup));
}

void OrvelSolutionMgr::SimulationSetupWasRenamed(const AString& oldName, const AString& newName)
{
    for (const auto& setup : m_setups)
        setup->SolutionWasRenamed(oldName, newName);
}

OrvelSimulationSetup* OrvelSolutionMgr::MakeSimulationSetup(const AString& name)
{
    if (m_setupMaker)
        if (OrvelSimulationSetup* setup = m_setupMaker(this, name)) return setup;
    return new OrvelSimulationSetup(this, name);
}

bool OrvelSolutionMgr::SelectBestVariations(BrevixCommand* command)
{
    if (m_setups.empty()) return false;
    std::vector<Variable*> variables;
    if (m_design) m_design->GetVariables(variables, true);
    for (const auto& setup : m_setups) {
        const OrvelBaseSolution* solution = setup->GetSolution();
        if (!solution) continue;
        std::vector<AString> available;
        solution->ListAvailableVariations(available, id::invalidID);
        const AString* best = available.empty() ? nullptr : solution->GetBestVariation(available.front(), false);
        if (!best) continue;
        // Results of a variation that does not name every variable cannot stand for the
        // design as it is now.
        for (const Variable* variable : variables) {
            AString value;
            bool isComplex = false;
            if (variable && !SolutionVariationKey::GetValueString(*best, variable->GetName(), value, isComplex)) {
                Invalidate(command, 0xffff);
                return true;
            }
        }
        break;
    }
    for (const auto& setup : m_setups) setup->RemoveCatalog();
    return true;
}
