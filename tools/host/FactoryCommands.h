// The stand-in host's product-factory commands: it obtains the module's factory as the
// design environment does, initialises it with the host desktop, lists what the module
// added, registers the module's COM classes and edits the product defaults.
#pragma once

#include "tools/host/ModuleLoader.h"

#include <string>
#include <vector>

namespace host {

// "factory", "register", "unregister", "options", "exports".
bool IsFactoryCommand(const std::string& command);
// Runs one of them (args[0] is the command); answers the exit code.
int RunFactoryCommand(ModuleLoader& module, const std::vector<std::string>& args);
// The usage lines of the factory commands.
const char* FactoryCommandsUsage();

} // namespace host
