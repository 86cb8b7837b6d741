// Design-script steps on a design's modulation and noise-source blocks, driven through
// the design's "DataBlock" script module like the other data blocks.
#pragma once

#include <string>
#include <vector>

class DesignBase;

namespace host {

// Runs the step when `w[0]` names one of them: add-modulation D NAME TYPE FILTER [VALUE...],
// edit-modulation D NAME NEWNAME TYPE FILTER [VALUE...], add-noise D NAME [ROW...],
// edit-noise D NAME NEWNAME [ROW...]; `handled` tells whether it did. False with `error`
// set when the step fails.
bool RunDataBlockStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error);

}  // namespace host
