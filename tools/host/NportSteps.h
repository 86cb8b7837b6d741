// Design-script steps on N-port components: installing the automation server of another
// product of the environment, inserting a linked model of one through the design
// instance's commands (its dialog played by UI scripts), and a component's template.
#pragma once

#include <string>
#include <vector>

class DesignBase;

namespace host {

// Runs the step when `w[0]` names one of them; `handled` tells whether it did. False with
// `error` set when the step fails.
bool RunNportStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error);
// Steps that name no design: install-server PROGID.
bool RunNportServerStep(const std::vector<std::string>& w, bool& handled, std::string& error);

}  // namespace host
