// The variations of a loaded analysis as its listings walk them: every combination of the
// values of its sweeps, the first sweep turning fastest.
#pragma once

#include "soldata/OrvelSolutionBaseData.h"

#include <string>
#include <utility>
#include <vector>

class OrvelSolutionData;

struct SweepCombination {
    std::vector<std::pair<AString, double>> values; // in sweep order
    Variation point;                                // sweep name -> value
    std::string label;                              // "name=value ..." (empty without sweeps)
};

// One combination without sweeps; sweeps without values are left out.
std::vector<SweepCombination> SweepCombinations(OrvelSolutionData& data, const AString& analysis);

// A number as the listings print it (%.10g).
std::string ListingNumber(double v);
