// The solution manager's hand-over to the variations' own file operations at a save and when
// a design instance takes over another variation's results.
#include "engine/OrvelSimSolutionMgr.h"

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSolutionVariation.h"

void OrvelSolutionMgr::RefreshFileNames(OrvelBaseSolution& solution)
{
    solution.RefreshVariationFileNames();
}

bool OrvelSolutionMgr::PlaceResultFiles(OrvelBaseSolution& solution, const std::list<AString>& current,
                                        const std::list<AString>& other, bool deleteOthers,
                                        std::vector<AString>& problems)
{
    if (deleteOthers) solution.DeleteOtherResultFiles(other);
    // Only the default solution's variations own result files.
    return solution.CopyCurrentResultFiles(current, &problems);
}

void OrvelSolutionMgr::ClearActiveVariation(OrvelBaseSolution& solution)
{
    solution.ClearActiveVariation();
}

void OrvelSolutionMgr::CopyResultFiles(OrvelSolutionVariation& target, const OrvelSolutionVariation& source)
{
    target.CopyResultFilesFrom(&source);
}
