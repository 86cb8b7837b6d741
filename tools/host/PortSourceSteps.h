// Design-script steps on the sources of a design and on the sources, noise and load-pull
// tuners of its ports, driven through the design's "Source" and "Port" script modules.
#pragma once

#include <string>
#include <vector>

class DesignBase;

namespace host {

// Runs the step when `w[0]` names one of them (port-source, port-remove-source,
// port-noise, port-tuner, port-template, sources, place-source, port-add-source,
// source-set, source-delete, source-rename, source-remove, import-spice,
// spice-definitions; the tree-item steps port-item-rename, port-item-delete (with the
// answer yes or no to the question), port-item-edit (UI scripts), port-item-select and
// the same for source-item, source-item-menu, block-item-edit (a data block's dialog);
// replay (a recorded command again));
// `handled` tells whether it did. False with `error` set when the step fails.
bool RunPortSourceStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error);

}  // namespace host
