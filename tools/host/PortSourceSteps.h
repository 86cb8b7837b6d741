// Design-script steps on the sources, noise and load-pull tuners of a design's ports,
// driven through the design's "Port" script module.
#pragma once

#include <string>
#include <vector>

class DesignBase;

namespace host {

// Runs the step when `w[0]` names one of them (port-source, port-remove-source,
// port-noise, port-tuner, port-template); `handled` tells whether it did. False with
// `error` set when the step fails.
bool RunPortSourceStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error);

}  // namespace host
