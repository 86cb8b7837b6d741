// Stands for the host report system's numbering of its built-in report categories: a
// category name, as the user-interface library spells it, to the category number.
#pragma once

#include "platform/host/core/AString.h"

namespace rep {

// The number of a built-in category by its name (ignoring case); 0 for any other name.
// Known: 3, 4, 5 (S, Y, Z parameters), 14 (P matrix), 26 (Gamma), 27 (port Zo), 33 to 38
// (T matrix and the terminal categories), 44 (VSWR), 75 and 76 (per-port real quantities), and
// the circuit categories 6 group delay, 7 - 9 ABCD, H and G parameters, 11 noise, 12 voltage,
// 13 current, 17 transducer gain, 20 reflection, 24 matching, 25 all quantities, 28 gain,
// 66 stability and 67 oscillator design.
int GetCategoryID(const AString& name);
// The name of a category number: the built-in names above, else the name a module
// registered with AddCustomCategory; empty for any other number.
AString GetCategoryName(int id);

} // namespace rep
