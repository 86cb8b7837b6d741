// Design-script steps on a design's oscillator setups: one-tone and N-tone oscillator
// analyses and resonant-frequency searches added and edited by script, each able to name
// the solution-options block whose option lines it writes.
#pragma once

#include "platform/host/design/DesignBase.h"

#include <string>
#include <vector>

namespace host {

// The steps of this file (see the step table, DesignSteps.cpp); false with `handled` left false when
// `w` is none of them.
bool RunOscillatorStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error);

}  // namespace host
