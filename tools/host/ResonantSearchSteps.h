// Design-script steps on a design's resonant-frequency searches played through the setup
// wizard: the search run from its page on the engine, the oscillation plot it shows and the
// report the wizard's Finish adds to the design's reports.
#pragma once

#include "platform/host/design/DesignBase.h"

#include <string>
#include <vector>

class CDesktop;

namespace host {

// The steps of this file (see the step table, DesignSteps.cpp); false with `handled` left false
// when `w` is none of them.
bool RunResonantSearchStep(DesignBase* design, CDesktop& desktop, const std::vector<std::string>& w, bool& handled,
                           std::string& error);

}  // namespace host
