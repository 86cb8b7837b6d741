// The stand-in host's design commands: a project's circuit designs and their data
// blocks, driven through the module's script module "DataBlock" and the design's undo
// history, then saved into the project file.
#pragma once

#include "tools/host/ModuleLoader.h"

#include <string>
#include <vector>

namespace host {

// "design": tarvic-host design <project file> <script file>
bool IsDesignCommand(const std::string& command);
int RunDesignCommand(const ModuleLoader& module, const std::vector<std::string>& args);
const char* DesignCommandsUsage();

// Notes in the innermost outputfiles::DesignFileNotes the files the designs of the project at
// `path` name (for a command that writes over none of them); false, with `error` set, when the
// project cannot be read for them or a design of it did not read whole.
bool NoteProjectDesignFiles(const ModuleLoader& module, const std::string& path, std::string& error);

}  // namespace host
