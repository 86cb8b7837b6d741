// The design-script step that shows a design's imported data: each item of its solution
// manager as the project keeps it.
#pragma once

#include <string>
#include <vector>

class DesignBase;

namespace host {

// imported D: per imported item (in id order) its name, kind and the block of its data.
// `handled` tells whether `w[0]` was "imported"; false with `error` set without a design.
bool RunImportDataStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error);

}  // namespace host
