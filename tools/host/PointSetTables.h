// The stand-in host's tables of a solved design's report curves: a point set of a setup's
// solution over its report sweeps, filled with report quantities, each curve printed as a
// table of its x values, the values of its family's sweeps and the quantity's values.
#pragma once

#include "platform/host/values/Sweep.h"

#include <string>
#include <vector>

class IDesignInstance;
class ISimDataExtractor;
class MessageWindow;
class SimValueContext;
struct CurveRecord;

namespace host {

// Fills the point set of the named setup (the frequency as x axis, the setup's other sweeps
// as the family) on the instance's variation with the quantities and prints every curve;
// false, with `error` set, without such a setup or without results.
// The extractor's report sweeps in the context as sub-sweeps: the frequency first (the x
// axis), else the first sweep; the others make the family.
std::vector<Subsweep> ReportSubsweeps(ISimDataExtractor* extractor, const SimValueContext& context);
// One curve as a table: its quantity and running values, then per point x, the running
// values and the value ("nan" where it is not known).
void PrintCurveTable(const CurveRecord& curve);

// Prints the messages posted to the window from the `first` on, as "error: TEXT" (or
// "warning:", "info:"); answers the text of the first error among them, empty when none.
std::string PrintMessagesSince(const MessageWindow& window, size_t first);

bool PrintPointSetTables(IDesignInstance* instance, const std::string& setupName,
                         const std::vector<std::string>& quantities, std::string& error);

}  // namespace host
