// Design-script steps on a design's reports: "Analyze" on the design with its runs driven to
// their end, a report made the way the report dialog makes it (a reporter set up by the
// step's words, checked first against what the setup's solution has, whose traces the
// solution's data extractor creates), and the listing of the
// design's reports with their traces and the settings the traces carry.
#pragma once

#include "platform/host/design/DesignBase.h"

#include <string>
#include <vector>

namespace host {

// The steps of this file (see the step table, DesignSteps.cpp); false with `handled` left false when `w` is
// none of them.
bool RunReportStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error);

}  // namespace host
