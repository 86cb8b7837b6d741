// The design-script steps of the host's hooks on a design's instance: a design variation
// applied as an optimiser hands one over, the design menu's editor commands and the
// schematic editor's view.
#pragma once

#include <string>
#include <vector>

class DesignBase;

namespace host {

// apply-variation D VAR=VALUE...: prints the variation key and the instance's answer,
// then every setup of the design with its current variation. A variation the instance
// does not apply (an unknown variable, a value that does not read) is the step's error.
// editor D schematic|layout: command 55503 (55504) on the instance; prints the editor made
// current and the instance it opened for. A design without that editor is the step's error.
// editor-view D: the schematic editor's view of the instance (its number of drawings and
// the design variables it shows); no view open is the step's error.
// `handled` tells whether `w[0]` was one of the steps.
bool RunInstanceHookStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error);

}  // namespace host
