// Design-script steps on the reference impedances of a design's ports: a linked
// field-solver N-port placed on the schematic (serving packed network data from a file),
// a component property set as the host's property editor sets it, and the list of each
// port's reference impedance per frequency for a design variation.
#pragma once

#include <string>
#include <vector>

class DesignBase;

namespace host {

// Runs the step when `w[0]` names one of them (place-nport, component-prop,
// port-references); `handled` tells whether it did. False with `error` set when it fails.
bool RunPortReferenceStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error);

}  // namespace host
