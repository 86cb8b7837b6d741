/*
 * Lists the setups of the selected tables in a fixed order, and answers each solution request with
 * a failed status and null.
 */
#include "platform/host/solution/HierarchySolutionManager.h"

#include "platform/host/design/Factory.h"

unsigned HierarchySolutionManager::GetISimulationSetupList(std::vector<ISimulationSetup*>& out, bool a, bool b)
{
    const int order[] = {kMainTable, kSecondTable, kThirdTable, kFourthTable};
    bool any = false;
    for (int table : order) {
        const bool selected = table == kMainTable || (table == kSecondTable ? b : a);
        if (!selected) continue;
        for (const auto& [id, entry] : GetSetupTable(table)) {
            out.push_back(entry.setup);
            any = true;
        }
    }
    // Counts entries the caller's list already held: two before and three appended give 5, but two
    // before and none appended give 0.
    return any ? static_cast<unsigned>(out.size()) : 0u;
}

ISolution* HierarchySolutionManager::GetISolution(const AString&, ISolutionDefinition*, IDesignInstance*,
                                                  RunStatusType& status, bool)
{
    status = kRunStatusFailed;
    return nullptr;
}
