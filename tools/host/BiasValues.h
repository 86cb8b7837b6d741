// The stand-in host's view of a design instance's DC bias display: the labels the schematic
// editor holds for the instance's bias label groups, printed as the display shows them.
#pragma once

class IDesignInstance;

namespace host {

// Prints the node voltages ("node voltage NET: TEXT") and the branch and terminal currents
// ("branch current KEY: TEXT", KEY "I,COMPONENT," or "I,COMPONENT,PIN,") that the bias
// labels of the instance and of its sub-design instances show, in label order; instances
// without labels print nothing.
void PrintBiasValues(IDesignInstance* instance);

}  // namespace host
