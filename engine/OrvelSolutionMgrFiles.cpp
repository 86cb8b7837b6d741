// The solution manager's hand-over to the variations' own file operations at a save and when
// a design instance takes over another variation's results.
#include "engine/OrvelSimSolutionMgr.h"

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSolutionVariation.h"

// The variations name their netlist files from the manager's folders whenever asked, and no
// run leaves result files yet: there is nothing to rename, place or copy.

void OrvelSolutionMgr::RefreshFileNames(OrvelBaseSolution& /*solution*/) {}

bool OrvelSolutionMgr::PlaceResultFiles(OrvelBaseSolution& /*solution*/, const std::list<AString>& /*current*/,
                                        const std::list<AString>& /*other*/, bool /*deleteOthers*/)
{
    return true;
}

void OrvelSolutionMgr::ClearActiveVariation(OrvelBaseSolution& /*solution*/) {}

void OrvelSolutionMgr::CopyResultFiles(OrvelSolutionVariation& /*target*/, const OrvelSolutionVariation& /*source*/) {}
