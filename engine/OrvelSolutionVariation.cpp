#include "engine/OrvelSolutionVariation.h"

#include "engine/OrvelBaseSimulationSetup.h"
#include "module/IOrvelDesign.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "soldata/OrvelSolutionData.h"

OrvelSolutionVariation::OrvelSolutionVariation(BaseSolution* solution, const AString& key, long version)
    : SolutionVariation(solution, key, version)
{
}

OrvelSolutionVariation::~OrvelSolutionVariation() = default;

void OrvelSolutionVariation::SetSolutionData(std::unique_ptr<OrvelSolutionData> data) { m_data = std::move(data); }

void OrvelSolutionVariation::UnloadSolutionData() { m_data.reset(); }

LongFileName OrvelSolutionVariation::GetNetlistFile() const
{
    const OrvelBaseSolution* solution = GetOrvelSolution();
    const OrvelBaseSimulationSetup* setup = solution ? solution->GetSimulationSetup() : nullptr;
    BaseSolutionManager* manager = setup ? setup->GetISolutionMgr() : nullptr;
    if (!manager) return LongFileName();
    long solutionId = solution->GetID();
    long version = GetVersion();
    if (const OrvelBaseSolution* main = setup->GetSolution(); main && main != solution) {
        solutionId = main->GetID();
        version = main->GetVersionID();
    }
    const IOrvelDesign* design = setup->GetDesign();
    const AString extension = design ? design->GetNetlistFileExtension() : AString(L"cir");
    const AString base = AString::Format(L"DV%ld_S%ld_V%ld.%s", manager->GetVariationID(GetDesignVariationKey()),
                                         solutionId, version, extension);
    // The design's temp folder sits beside the working copy of its solution file.
    const LongFileName& workingCopy = manager->GetSolutionFileManager().GetWorkingCopy();
    const AString folder = workingCopy.IsEmpty() ? AString() : workingCopy.DirPath() + AString(L"temp/");
    return LongFileName(folder + base);
}
