// What the listings of result data share: the analysis a listing shows, the variations it
// walks (every combination of the values of the analysis's sweeps, the first sweep turning
// fastest) and how it prints numbers.
#pragma once

#include "soldata/OrvelSolutionBaseData.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class OrvelSolutionData;

struct SweepCombination {
    std::vector<std::pair<AString, double>> values; // in sweep order
    Variation point;                                // sweep name -> value
    std::string label;                              // "name=value ..." (empty without sweeps)
};

// The loaded analysis a listing shows: the named one (without regard to case) when `accept`
// takes it, else, without a name, the first in file order that `accept` takes. Null when there
// is none; `name` is then unchanged.
OrvelSolutionBaseData* FindListedAnalysis(OrvelSolutionData& data, const AString& analysis,
                                          const std::function<bool(OrvelSolutionBaseData&)>& accept, AString& name);

// One combination without sweeps; sweeps without values are left out.
std::vector<SweepCombination> SweepCombinations(OrvelSolutionData& data, const AString& analysis);

// A number as the listings print it (%.10g).
std::string ListingNumber(double v);
