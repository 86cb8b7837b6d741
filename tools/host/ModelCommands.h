// The stand-in host's behavioural-model command: reads a stream-form model file through the
// module, lists it and writes it back; lists network solutions and their quantities.
#pragma once

#include "tools/host/ModuleLoader.h"

#include <string>
#include <vector>

namespace host {

// "enmf": tarvic-host enmf <file> [--nmf OUT | --compile [--at X,...]]; "nmf": tarvic-host nmf <file>;
// "network": tarvic-host network <file> [--at F,... --raw | --quantity NAME | --list];
// tarvic-host network pack <file> [--binary]; tarvic-host network unpack <file>
bool IsModelCommand(const std::string& command);
int RunModelCommand(const ModuleLoader& module, const std::vector<std::string>& args);
const char* ModelCommandsUsage();

} // namespace host
