// The design-script step that applies a design variation to a design's instance, as an
// optimiser hands one over.
#pragma once

#include <string>
#include <vector>

class DesignBase;

namespace host {

// apply-variation D VAR=VALUE...: prints the variation key and the instance's answer,
// then every setup of the design with its current variation. A variation the instance
// does not apply (an unknown variable, a value that does not read) is the step's error.
// `handled` tells whether `w[0]` was the step.
bool RunVariationStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error);

}  // namespace host
