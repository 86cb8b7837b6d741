// The design-script step that opens a setup's noise-contributor viewer as the user does (the
// setup's item selected in the "Analysis" folder, then "Show Noise Contributors"), plays it
// with a UI script and prints what it shows and what the schematic editors have selected.
#pragma once

#include <string>
#include <vector>

class CDesktop;
class CProjectTree;
class DesignBase;

namespace host {

// noise-viewer D SETUP [UISCRIPT...]: false with `handled` left false when `w` is another step.
bool RunNoiseViewerStep(DesignBase* design, CDesktop& desktop, CProjectTree& tree, const std::vector<std::string>& w,
                        bool& handled, std::string& error);

}  // namespace host
