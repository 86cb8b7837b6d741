// The module's one table of simulator-option prototypes: 57 options with their kinds,
// defaults, descriptions, engine keys and groups, made once when the module is loaded and
// freed when it is unloaded.
#pragma once

#include "setups/AnalysisOptions.h"

// Option groups: which ".OPTIONS" line an override is written on.
enum OptionGroup : int {
    kOptionGroupDC = 0,
    kOptionGroupHB = 1,
    kOptionGroupTransient = 2,
    kOptionGroupGeneral = 3,
    kOptionGroupOscillator = 4,
    kOptionGroupHB1Tone = 5,
    kOptionGroupHBnTone = 6,
    kOptionGroupEnvelope = 7,
};

inline constexpr int kAnalysisOptionCount = 57;

// The 57 prototypes in table order (prototype lookups walk them in this order).
CAnalysisOptions::OptionValue* const* AnalysisOptionTable();

// The kind of value an option of the table holds when it is a value with a unit (a unit type:
// the oscillator's sweep bounds are frequencies); Units::kAnyUnit for every other option.
int AnalysisOptionUnitType(const AString& name);
