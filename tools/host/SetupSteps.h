// Design-script steps on a design's analysis setups: the setup wizard played by UI
// scripts, setups of the scripted kinds (one-tone and N-tone harmonic balance, envelope,
// linear network, time-varying noise) added and edited by script, a setup's netlist, and
// the "Analysis" folder of the design's instance.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/design/DesignBase.h"

#include <string>
#include <vector>

class CDesktop;
class CProjectTree;
class CScriptedUiDriver;

namespace host {

// Runs a command of one of the design's script modules and prints what it answers; false
// with `error` set when it fails. `output` (when given) receives the answer as well.
bool RunScriptStep(DesignBase* design, const wchar_t* command, const std::vector<ScriptArgInfo>& args,
                   std::string& error, const wchar_t* module = L"DataBlock", AString* output = nullptr);

// A script word as an option value: an integer, a real number, true or false, else a text.
io::CBlock_value TypedScriptValue(const std::string& text);

// Queues the UI scripts w[first..] on the driver; false with `error` set when one does
// not parse.
bool AddUiScripts(CScriptedUiDriver& driver, const std::vector<std::string>& w, size_t first, std::string& error);
// How each dialog the driver ran ended (OK, Cancel or Finish), its problems and boxes.
void PrintDialogRecords(const CScriptedUiDriver& driver);

// The steps of this file (see SetupStepsUsage); false with `handled` left false when `w`
// is none of them.
bool RunSetupStep(DesignBase* design, CDesktop& desktop, CProjectTree& tree, const std::vector<std::string>& w,
                  bool& handled, std::string& error);
const char* SetupStepsUsage();

}  // namespace host
