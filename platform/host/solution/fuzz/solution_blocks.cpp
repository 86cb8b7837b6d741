// Setup, solution and variation blocks of a damaged solution file read back by the solution
// manager: no crash and no leak; whatever is recreated belongs to a setup and solution of the
// tables; an answer of kReadOK means no stored variation was dropped (a file without the
// manager's definition block holds results saved before any definitions were: its
// variations wait in the file for the setups, and nothing is read); and what was read,
// written back and read again gives the same tables.
#include <cstddef>
#include <cstdint>
#include <list>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/host/solution/HFSolution.h"
#include "platform/host/solution/HierarchySolutionManager.h"
#include "platform/host/solution/SolutionVariation.h"
#include "platform/host/values/VariableValues.h"

namespace {

// A manager whose setups of any type other than the host's plain one are high-frequency
// setups, so that both kinds of creators are read through.
struct FuzzManager : HierarchySolutionManager {
    FuzzManager() : HierarchySolutionManager(nullptr) {}
    BaseSimulationSetup* CreateSimulationSetup(long id, long versionID, const AString& typeName) override
    {
        if (typeName.EqualsNoCase(AString(BaseSimulationSetup::kBaseSimSetupType)))
            return HierarchySolutionManager::CreateSimulationSetup(id, versionID, typeName);
        if (typeName.IsEmpty() || typeName.GetLength() > 64) return nullptr;
        auto* setup = new HFSimulationSetup(this, id, versionID);
        return AddSimulationSetup(id, AString(), setup, versionID) ? setup : nullptr;
    }
};

std::string Dump(const BaseSolutionManager& manager)
{
    std::ostringstream out;
    for (int table = 0; table < BaseSolutionManager::kTableCount; ++table) {
        for (const auto& [id, entry] : manager.GetSetupTable(table)) {
            const BaseSimulationSetup* setup = entry.setup;
            out << table << ' ' << id << ' ' << entry.name.UTF8() << '|' << setup->GetName().UTF8() << '|'
                << setup->GetVersionID() << ' ' << setup->GetSweepDefinitions().size() << ' '
                << (setup->GetDefaultSolution() ? setup->GetDefaultSolution()->GetID() : -1) << '\n';
            for (const auto& [solutionID, solution] : setup->GetSolutions()) {
                if (solution->GetISimulationSetup() != setup) __builtin_trap();
                out << ' ' << solutionID << ' ' << solution->GetName().UTF8() << '|' << solution->GetVersionID() << ' '
                    << solution->GetAliasVersion() << '\n';
                for (const auto& [index, variation] : solution->GetVariationTable()) {
                    if (variation->GetSolution() != solution) __builtin_trap();
                    out << "  " << index.GetVariation().UTF8() << '|' << index.GetVersionID() << ' '
                        << variation->IsVariationValid() << '\n';
                }
            }
        }
    }
    return out.str();
}

// Every variation block of a setup's solution that the tables lack.
int Dropped(const BaseSolutionManager& manager)
{
    std::list<AString> keys;
    manager.GetSolutionFileManager().IndexKeyList(keys, false);
    int dropped = 0;
    for (const AString& packed : keys) {
        SolutionVariationKey key;
        if (!key.Unpack(packed)) {
            ++dropped;
            continue;
        }
        if (key.GetSimSetupKey() < 0 || key.GetSolutionKey() == SolutionVariationKey::kInvalidID) continue;
        auto* solution = dynamic_cast<BaseSolution*>(manager.GetISolutionByID(key.GetSolutionKey(), true, true));
        if (!solution || !solution->GetBaseSolutionVariation(key.GetDesignVariationKey(), key.GetVersion()))
            ++dropped;
    }
    return dropped;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) return 0;
    FuzzManager manager;
    if (manager.GetSolutionFileManager().ReadText(std::string_view(reinterpret_cast<const char*>(data), size)) != 0)
        return 0;
    const io::ReadError read = manager.ReadSolutionDefinitions();
    if (read != io::kReadOK && read != io::kReadPartDropped) __builtin_trap();
    io::CBlock definition{AString(BaseSolutionManager::kDefinitionBlock)};
    const bool defined = manager.GetSolutionFileManager().LoadDefinition(definition) == SolutionFileManager::kOK;
    if (read == io::kReadOK && defined && Dropped(manager) != 0) __builtin_trap();
    const std::string first = Dump(manager);

    // Written back (definitions and every variation's block) and read again: the same.
    manager.WriteDefinitionBlock();
    manager.WriteSolutionDefinitions();
    for (int table = 0; table < BaseSolutionManager::kTableCount; ++table)
        for (const auto& [id, entry] : manager.GetSetupTable(table))
            for (const auto& [solutionID, solution] : entry.setup->GetSolutions())
                for (const auto& [index, variation] : solution->GetVariationTable()) variation->StoreVariationBlock();
    FuzzManager again;
    if (again.GetSolutionFileManager().ReadText(manager.GetSolutionFileManager().WriteText()) != 0) __builtin_trap();
    const io::ReadError reread = again.ReadSolutionDefinitions();
    if (reread != io::kReadOK && reread != io::kReadPartDropped) __builtin_trap();
    if (Dump(again) != first) __builtin_trap();
    return 0;
}
