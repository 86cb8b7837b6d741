// Design-script step on a substrate's metallization: its dialog played by UI scripts that
// choose the metal kind and pick a project material, a stackup layer or a resistivity,
// then the definition's metals and layer stack as they stand.
#pragma once

#include <string>
#include <vector>

class CDesktop;
class DesignBase;

namespace host {

// substrate-metal D NAME UISCRIPT...: as substrate-dialog, then the account of the
// definition (under its new name when the dialog renamed it). `handled` tells whether
// `w[0]` named the step; false with `error` set when it fails.
bool RunSubstrateMetalStep(DesignBase* design, CDesktop& desktop, const std::vector<std::string>& w, bool& handled,
                           std::string& error);

}  // namespace host
