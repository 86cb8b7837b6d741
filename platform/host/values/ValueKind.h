// The one reading of a value text as a value of one kind (a frequency, a time, a
// temperature, a resistance ...), shared by every route that takes such a value: the value
// fields of the dialogs with their unit boxes, the grid cells, the design steps and the
// automation calls. What one route refuses, the others refuse for the same reason.
#pragma once

#include "platform/host/core/AString.h"

class Value;

// Why a text is not a value of a kind.
enum class ValueKindFault {
    kNone = 0,
    kEmpty,       // no text (or only blanks)
    kNotFinite,   // nan, inf or a number beyond the range of a double
    kUnreadable,  // neither a number with an optional unit nor an expression in the scope at hand
    kOtherKind,   // its unit is of another kind ("5ns" for a frequency, "3F" for a temperature)
    kNotNumber,   // a name or an expression where the field takes a number only
    kNamed,       // a name, or an expression over names, where the field takes no name
};

// What a field of a kind takes besides a number with an optional unit: nothing more (a
// number only), expressions of numbers without a name ("2*1GHz": a constant), or expressions
// whose names are variables in the scope at hand (a name no variable has does not read). Each
// field says which once, and every route of the field reads its values so.
enum class ValueNames {
    kNumberOnly,
    kDefinedNames,
    kConstantExpressions,
};

// A plain number with a scale letter and no unit ("3G", "-4.7m") read where the unit of
// the value is `units` (a unit of a kind): the letter scales the kind's SI unit, never
// that unit once more: 3G in a GHz field is 3e9 Hz, 3k in a mil field 3 km. Gives the
// text of the number and the unit that keep the value exact: the unit of the kind whose
// scale is the letter's ("3" and "GHz" for 3G, "3" and "nm" for 3n as a length), else the
// number with its exponent in the SI unit ("3e9" and "meter" for 3G as a length). False,
// with nothing given, for any other text, for no unit and for a kind without SI unit.
bool ReadScaleLetterInSI(const AString& text, int units, AString& number, AString& unit);

// Whether the text (blanks around allowed) is one of the words of a number that is not
// finite: nan, inf or infinity, in any case, with or without a sign.
bool IsNonFiniteWord(const AString& text);

// The whole text (blanks around allowed) as a number written in decimal: no hexadecimal, no
// nan or inf, nothing beyond the range of a double, as the number and count fields take it.
// False otherwise.
bool ReadDecimalNumber(const AString& text, double& number);

// Reads the text as a value of `unitType` (Units::kAnyUnit: of any kind) through the
// installed value parser and the variable scopes at hand; a bare number takes
// `defaultUnits`, a scale letter is read as ReadScaleLetterInSI says. The value read goes
// into `value` when one is given and the text reads (also when its kind is another).
// With ValueNames::kNumberOnly a name or an expression is refused (kNotNumber); with
// ValueNames::kConstantExpressions a name or an expression over names (kNamed).
ValueKindFault ReadValueOfKind(const AString& text, int unitType, int defaultUnits, Value* value = nullptr,
                               ValueNames names = ValueNames::kDefinedNames);

// The fault of a value read already: an explicit unit of another kind than `unitType`
// (none for Units::kAnyUnit, and none for a value without explicit unit), or a constant
// that is not finite.
ValueKindFault FaultOfKind(const Value& value, int unitType);

// The text that tells the fault, naming the value: "'5ns' is not a frequency.",
// "'nan' is not a finite number.", "'1+' cannot be read as a temperature.", "'1/2' is not a
// number: the field takes no name or expression.", "'w*2' is not a number: the field takes
// no name (an expression of numbers only).", and for an
// empty text "The <what> is empty." (`what` names the field, "temperature"). Empty for
// kNone.
AString ValueKindFaultText(ValueKindFault fault, const AString& text, int unitType, const AString& what);
