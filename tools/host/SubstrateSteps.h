// Design-script steps on substrate definitions and the project's materials: a definition
// added or edited from a file holding its "SubstrateData" block, the account of the
// definitions (kind, parameters, metals, layer stack and temporary materials), and the
// project's material list with its add, edit and remove.
#pragma once

#include <string>
#include <vector>

class CProject;
class DesignBase;

namespace host {

// Runs the step when `w[0]` names one of them (substrate-add, substrate-edit, substrates,
// materials, material-add, material-set, material-remove); `handled` tells whether it did.
// `find` answers the design of a name (null when there is none). False with `error` set
// when it fails.
bool RunSubstrateStep(CProject& project, DesignBase* (*find)(void* context, const std::string& name), void* context,
                      const std::vector<std::string>& w, bool& handled, std::string& error);

}  // namespace host
