// The stand-in host's report command: a report of a solved setup's quantities made through
// the report road, its traces printed as tables and drawn as pictures by the report window;
// the Smith tool's report on request.
#pragma once

#include "tools/host/ModuleLoader.h"

#include <string>
#include <vector>

namespace host {

// "report": tarvic-host report PROJECT DESIGN SETUP [QUANTITY ...] [--domain N] [--svg DIR] [--smith]
bool IsReportCommand(const std::string& command);
int RunReportCommand(const ModuleLoader& module, const std::vector<std::string>& args);
const char* ReportCommandUsage();

}  // namespace host
