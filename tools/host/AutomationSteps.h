// The design-script step that drives a design as an automation script does: through the
// scripting object its first instance hands out, by member name, with variant arguments.
#pragma once

#include <string>
#include <vector>

class DesignBase;

namespace host {

// automation D [MODULE.]MEMBER ARG...: the member of the design's scripting object, or of
// its script module MODULE (looked up through the object's GetModule). Prints the
// call's command-error code, its error text and its result. `handled` tells whether
// `w[0]` was "automation"; false with `error` set when the call cannot be made.
bool RunAutomationStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error);

}  // namespace host
