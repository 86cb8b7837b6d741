// The analysis-type question of the post-processing tools.
#include "extract/OrvelSimDataExtractor.h"

bool OrvelSimDataExtractor::IsOfAnalysisType(int type) const
{
    // The types are the report system's solution kinds: 1 transient, 7 linear network.
    return IsSolutionOfKind(type);
}
