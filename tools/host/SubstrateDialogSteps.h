// Design-script step on a substrate definition's edit dialog, played by UI scripts.
#pragma once

#include <string>
#include <vector>

class CDesktop;
class DesignBase;

namespace host {

// substrate-dialog D NAME UISCRIPT...: runs the definition's dialog through the design's
// "DataBlock" script module, prints how each dialog ended (problems, message boxes) and,
// when the edit was committed, the definition's block as the edit command recorded it and
// its netlist statement; the desktop's message boxes shown meanwhile as well. `handled`
// tells whether `w[0]` named the step; false with `error` set when it fails.
bool RunSubstrateDialogStep(DesignBase* design, CDesktop& desktop, const std::vector<std::string>& w, bool& handled,
                            std::string& error);

}  // namespace host
