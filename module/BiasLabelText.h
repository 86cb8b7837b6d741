// The label texts of the DC bias display: values formatted with the display options'
// precision in a scaled unit, and the texts per net, per component and per component
// terminal built from the bias value maps of a design instance.
#pragma once

#include "platform/host/core/AString.h"

#include <map>
#include <vector>

class CDCDisplayOption;
class ICircuit;
class IComponent;

// A voltage (volts) or current (amperes) as label text: "%0.<p>g" with the voltage or
// current precision p of the options ("%g" when p is 0 or without options) in the unit that
// scales the value; exactly 0 reads "0V" or "0mA".
AString FormatBiasValue(double value, bool voltage, const CDCDisplayOption* options);

// Node voltages keyed by net name: one text per net of the schematic (unknown nets are
// skipped).
void BuildNodeVoltageTexts(const ICircuit& circuit, const std::map<AString, double>& voltages,
                           const CDCDisplayOption* options, std::map<AString, AString>& texts);

// Branch currents: keys of fewer than four comma-separated fields name the component in
// their second field ("I,R1,").
void BuildBranchCurrentTexts(const ICircuit& circuit, const std::map<AString, double>& currents,
                             const CDCDisplayOption* options, std::map<const IComponent*, AString>& texts);

// Terminal currents: keys of four fields or more name the component in their second field
// and the terminal by its number from 1 in the third field, else by name in the first
// field after its first character. A key without a terminal labels every terminal of a
// component that has no texts yet.
void BuildTerminalCurrentTexts(const ICircuit& circuit, const std::map<AString, double>& currents,
                               const CDCDisplayOption* options,
                               std::map<const IComponent*, std::vector<AString>>& texts);
