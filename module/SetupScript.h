// The analysis-setup commands of the script module "SimSetup": the setup wizard for a new
// setup or on an existing one (played by whoever plays the user), and the netlist of one
// setup (the design instance's netlist with the setup's statements before its ".end").
#pragma once

#include "platform/host/design/DesignBase.h"

#include <vector>

class COrvelSimSetupMgr;

// Commands: "Wizard" (no argument): a new setup through the wizard; "WizardEdit" (name):
// the wizard on that setup; "Netlist" (name): that setup's netlist; "Sweeps" (name): that
// setup's sweeps, one "  name = text" line each, then its netlist sweep lines; "Outputs"
// (name): its output and noise-output quantities and their texts. Answers false with
// `handled` left false for any other command.
bool RunSetupScriptCommand(COrvelSimSetupMgr* setups, IDesignInstance* instance, const AString& command,
                           const std::vector<ScriptArgInfo>& arguments, AString& output, AString& error,
                           bool& handled);
