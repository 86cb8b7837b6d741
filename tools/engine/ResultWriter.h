// Writes the result file a job script describes, in the simulator's result-file format,
// through the shared writer of result files.
#pragma once

#include "tools/engine/JobScript.h"

#include <string>

namespace engine_tool {

// Each analysis: its type, its sweeps as a grid of points (the first sweep fastest) with the
// table of swept values, the analysis id in the metadata when it is named, and one
// sub-result whose matrix holds the quantities (currents first, then voltages; complex when
// any quantity is) at every point, a row per point; a DC or OP analysis (operating points)
// has a sub-result of one row per point; a network or tone analysis has a sub-result per point
// (an oscillator's with its oscillation frequencies and probe current, an envelope's over its
// times), and so has a transient analysis, over its times. False with a reason when the file
// cannot be written.
bool WriteResultFile(const ResultSpec& spec, const std::string& path, std::string& error);

} // namespace engine_tool
