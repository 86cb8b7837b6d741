// Design-script steps on what a design keeps in step with the host: the rename of a design
// (checked by the design, taken back when it refuses), the paste of schematic components
// with their ports' sources and blocks within a design or into another one, transmission
// lines placed with a default substrate and layout layers made from a substrate.
#pragma once

#include <string>
#include <vector>

class DesignBase;

namespace host {

// Runs the step when `w[0]` names one of them (rename-design, paste, paste-keep,
// add-line-substrate, place-line, layout-layers); `handled`
// tells whether it did. `find` answers the design of a name (null when there is none). False
// with `error` set when it fails.
bool RunSyncStep(DesignBase* design, DesignBase* (*find)(void* context, const std::string& name), void* context,
                 const std::vector<std::string>& w, bool& handled, std::string& error);

}  // namespace host
