// The stand-in host's side of the simulator engine: it registers the engine built beside
// it (as an installer would), names the job script to the engines it starts, and runs a
// job by hand ("engine").
#pragma once

#include <string>
#include <vector>

class EngineManager;

namespace host {

// Registers tarvic-engine from the host's own folder in the registry, when it is there.
void RegisterEngineBesideHost();
// The job script every engine started from now on follows (an absolute path is passed).
void SetEngineScript(const std::string& path);
// How long the runs wait for news of their engine before its watchdog stops them, and for
// the engine's answer to a call (the host's default when never set). False for a text that
// is not a positive number of seconds.
bool SetEngineSilence(const std::string& seconds);
// Gives the engine manager's runs the limits set.
void LimitEngineRuns(EngineManager& manager);

bool IsEngineCommand(const std::string& command);
int RunEngineCommand(const std::vector<std::string>& args);
const char* EngineCommandsUsage();

} // namespace host
