// The data extractors of a design's solutions, as the post-processing tools list them.
#include "engine/OrvelSimSolutionMgr.h"

unsigned OrvelSolutionMgr::GetDataExtractors(std::vector<ISimDataExtractor*>& out, unsigned reportType, bool flag)
{
    // The report face's list: the setups' solutions in setup order, filtered by report type.
    return GetISimDataExtractors(out, reportType, flag);
}
