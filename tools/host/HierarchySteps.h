// Design-script steps that build a design hierarchy: a design's parameters, a component with a netlist template of
// its own, a sub-design placed as an instance in another design with its ports on nets, and
// the parameter values of one instance.
#pragma once

#include <string>
#include <vector>

class DesignBase;

namespace host {

// Runs the step when `w[0]` names one of them (design-param, place-component,
// place-instance, instance-param); `handled` tells whether it did. `find` answers the design of a name
// (null when there is none). False with `error` set when it fails.
bool RunHierarchyStep(DesignBase* design, DesignBase* (*find)(void* context, const std::string& name), void* context,
                      const std::vector<std::string>& w, bool& handled, std::string& error);

}  // namespace host
