// The solution manager's hand-over to the variations' own file operations at a save and when
// a design instance takes over another variation's results.
#include "engine/OrvelSimSolutionMgr.h"

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSolutionVariation.h"

namespace {

// Whether the variation's result file, when a run left one in the temp folder, is in the
// results folder as well.
bool ResultFileInPlace(const OrvelSolutionVariation& variation)
{
    const LongFileName temp(variation.GetTempFile().FilePath() + L".sdf");
    const LongFileName results(variation.GetResultsFile().FilePath() + L".sdf");
    return variation.GetTempFile().IsEmpty() || !temp.Exists() || results.Exists();
}

}  // namespace

void OrvelSolutionMgr::RefreshFileNames(OrvelBaseSolution& solution)
{
    solution.RefreshVariationFileNames();
}

bool OrvelSolutionMgr::PlaceResultFiles(OrvelBaseSolution& solution, const std::list<AString>& current,
                                        const std::list<AString>& other, bool deleteOthers)
{
    if (deleteOthers) solution.DeleteOtherResultFiles(other);
    solution.CopyCurrentResultFiles(current);
    // Only the default solution's variations own result files.
    if (!solution.IsDefaultSolution()) return true;
    bool placed = true;
    for (const AString& packed : current) {
        SolutionVariationKey key;
        if (!key.Unpack(packed)) continue;
        const OrvelSolutionVariation* variation = solution.GetVariation(key.GetDesignVariationKey(), key.GetVersion());
        placed = (!variation || ResultFileInPlace(*variation)) && placed;
    }
    return placed;
}

void OrvelSolutionMgr::ClearActiveVariation(OrvelBaseSolution& solution)
{
    solution.ClearActiveVariation();
}

void OrvelSolutionMgr::CopyResultFiles(OrvelSolutionVariation& target, const OrvelSolutionVariation& source)
{
    target.CopyResultFilesFrom(&source);
}
