// Design-script steps on a design's co-simulation options and library references, and the
// commands of a design's menu run as the user runs them (their dialogs played by UI scripts).
#pragma once

#include "platform/host/design/DesignBase.h"

#include <functional>
#include <string>
#include <vector>

class CDesktop;

namespace host {

// The steps of this file (see the step table, DesignSteps.cpp); false with `handled` left false
// when `w` is none of them. `find` answers the design of a name, or null.
bool RunLibraryCosimStep(CDesktop& desktop, const std::function<DesignBase*(const std::string&)>& find,
                         const std::vector<std::string>& w, bool& handled, std::string& error);

}  // namespace host
