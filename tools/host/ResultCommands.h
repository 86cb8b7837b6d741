// The stand-in host's result command: lists a simulator result file through the module, as
// the design environment's reports see it.
#pragma once

#include "tools/host/ModuleLoader.h"

#include <string>
#include <vector>

namespace host {

// "result": tarvic-host result <result file> [--curve NAME [--analysis A] [--domain D] |
//           --network NAME [--analysis A] | --circle NAME --at F [--analysis A] |
//           --export-enmf ANALYSIS [--nmf OUT]]
bool IsResultCommand(const std::string& command);
int RunResultCommand(const ModuleLoader& module, const std::vector<std::string>& args);
const char* ResultCommandsUsage();

} // namespace host
