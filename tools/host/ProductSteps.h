// Design-script steps on the product's design services: the ports' names and reference
// impedances, the export of the design's frequency sweeps (what the exporter receives) and
// the copy of the design's first instance into a new design.
#pragma once

#include <string>
#include <vector>

class DesignBase;

namespace host {

// Runs the step when `w[0]` names one of them (port-names, export-sweeps, copy-instance);
// `handled` tells whether it did. False with `error` set when it fails.
bool RunProductStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error);

}  // namespace host
