// The stand-in host's side of the simulator engine: it registers the engine built beside
// it (as an installer would), names the job script to the engines it starts, and runs a
// job by hand ("engine").
#pragma once

#include <string>
#include <vector>

namespace host {

// Registers tarvic-engine from the host's own folder in the registry, when it is there.
void RegisterEngineBesideHost();
// The job script every engine started from now on follows (an absolute path is passed).
void SetEngineScript(const std::string& path);

bool IsEngineCommand(const std::string& command);
int RunEngineCommand(const std::vector<std::string>& args);
const char* EngineCommandsUsage();

} // namespace host
