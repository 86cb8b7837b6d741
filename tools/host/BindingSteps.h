// Design-script steps on the schematic as the user edits it, each edit told to the design:
// components placed and deleted, port components brought back, property edits through the
// property editor; components whose properties name data blocks (a substrate, noise-device
// data, a file, a vendor model) and what those properties show; sub-designs.
#pragma once

#include <string>
#include <vector>

class DesignBase;

namespace host {

// Runs the step when `w[0]` names one of them; `handled` tells whether it did. `find`
// answers the design of a name (null when there is none). False with `error` set when it
// fails.
bool RunBindingStep(DesignBase* design, DesignBase* (*find)(void* context, const std::string& name), void* context,
                    const std::vector<std::string>& w, bool& handled, std::string& error);

}  // namespace host
