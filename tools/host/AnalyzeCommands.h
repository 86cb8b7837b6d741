// The stand-in host's analysis commands: "Analyze" on a design, the analysis of one setup
// and the netlist browser of a setup item, given to the design instance's command target
// as the user gives them from the menus, and the list of every command of the design's
// menus with its state. The messages and message boxes on the way are shown.
#pragma once

#include "tools/host/ModuleLoader.h"

#include <string>
#include <vector>

namespace host {

// "analyze": tarvic-host analyze <project> <design> [--answer ok|cancel]
//            [setup NAME | netlist NAME | commands | bias | solutions | SETUP]
// With a setup's name alone the setup is analysed and, when its run succeeded, the project is
// saved with the solution (exit status 0 only then).
bool IsAnalyzeCommand(const std::string& command);
int RunAnalyzeCommand(const ModuleLoader& module, const std::vector<std::string>& args);
const char* AnalyzeCommandsUsage();

}  // namespace host
