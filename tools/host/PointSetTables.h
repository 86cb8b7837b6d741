// The stand-in host's tables of a solved design's report curves: a point set of a setup's
// solution over its report sweeps, filled with report quantities, each curve printed as a
// table of its x values, the values of its family's sweeps and the quantity's values.
#pragma once

#include <string>
#include <vector>

class IDesignInstance;

namespace host {

// Fills the point set of the named setup (the frequency as x axis, the setup's other sweeps
// as the family) on the instance's variation with the quantities and prints every curve;
// false, with `error` set, without such a setup or without results.
bool PrintPointSetTables(IDesignInstance* instance, const std::string& setupName,
                         const std::vector<std::string>& quantities, std::string& error);

}  // namespace host
