// The one table of the fields that hold a value of a known kind and that the routes without
// a table of their own store into: a port's number, reference node and noise table, a
// load-pull tuner's values, an N-port data block's file, a substrate's dielectric values, a
// source's harmonic number. Each entry says the kind of the value, its range, whether it may
// be empty and whether it takes names and expressions, and for a list the count of its
// entries and the kind of each place. Every route of such a field (a step, an automation
// member, a dialog's control, a stored text read back) asks the entry before it stores, and
// the netlist asks it again of what a project holds; `value-kinds` lists the table whole,
// with the fields the sources, ports, options and setups describe in their own tables.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/values/ValueKind.h"

#include <cmath>
#include <vector>

class CCSCircuit;

enum class FieldType {
    kValue,   // a value of a unit kind (Units::kAnyUnit: any), a unit of its kind allowed
    kCount,   // a whole number written in decimal
    kNumber,  // a plain number written in decimal (no unit, no name)
    kNode,    // a node of the netlist: one word
    kFile,    // a file name
    kName,    // the name of an item the design holds (a block, a tuner): one word
    kChoice,  // one of the words a page's drop-down list offers (letter case aside)
};

// What one value (or one place of a list) takes.
struct FieldRule {
    FieldType type = FieldType::kValue;
    int unitType = -1;      // of a kValue: the unit type (Units::kAnyUnit for any kind)
    int defaultUnits = 0;   // the units of a bare number of a kValue (Units::kNoUnit: SI)
    double low = -HUGE_VAL;  // the range, in SI units; an infinite bound is none
    double high = HUGE_VAL;
    bool lowOpen = false;  // whether the bound itself is outside the range
    bool highOpen = false;
    bool emptyAllowed = false;
    ValueNames names = ValueNames::kNumberOnly;
    std::vector<const wchar_t*> choices;  // of a kChoice: the words it takes
};

struct FieldEntry {
    const wchar_t* item = L"";   // what holds the field ("port", "tuner IDEAL", "substrate" ...)
    const wchar_t* field = L"";  // the field as the item stores it ("pnum", "values", "H" ...)
    FieldRule rule;        // of the value; of a list, of each entry when `places` is empty
    // A list: the rule of each place in turn, the places repeating; the entries are a whole
    // number of rounds of the places, at least `minCount` and at most `maxCount` (0: no
    // bound). A list of one text separates its entries with `separator`.
    bool list = false;
    std::vector<FieldRule> places;
    int minCount = 0;
    int maxCount = 0;
    wchar_t separator = L',';
};

// A whole number written in decimal with an optional sign (nine digits at most), as a double.
bool ReadDecimalCount(const AString& text, double& count);

// The table's own entries, in the order `value-kinds` lists them.
const std::vector<FieldEntry>& FieldTable();
// The entry of that item and field (the field without regard to case); null for none.
const FieldEntry* FindFieldEntry(const AString& item, const AString& field);

// Why the text is not a value of the rule, read in the design's variables where the rule
// takes names: "'5ns' is not a length.", "'0' is below the least value 1.", "The value is
// empty."; empty when it is one.
AString FieldRuleFault(const CCSCircuit* design, const FieldRule& rule, const AString& text);
// Why the text cannot be stored in the field: "the H '5ns' is not a length." (a list of one
// text: its entries), naming the field and the text; empty when it can.
AString FieldFault(const CCSCircuit* design, const FieldEntry& entry, const AString& text);
// The same for a list given as its entries, one a text.
AString FieldListFault(const CCSCircuit* design, const FieldEntry& entry, const std::vector<AString>& entries);

// The words that describe a rule in the listing: "Length range=(0,inf) empty=no names=yes"
// (names=yes: names and expressions over them; names=constant: expressions of numbers, no
// name; names=no: a number only).
AString FieldRuleWords(const FieldRule& rule);
// The listing of the table: one line an entry, "field ITEM FIELD KIND range=... empty=...
// names=..." and for a list "count=...", "separator=..." ('blank' for a blank) and
// "places=KIND,KIND"; the item's blanks are '-'.
AString ListFieldTable();
// One line of the listing for a field another table describes.
AString FieldLine(const AString& item, const AString& field, const FieldRule& rule);
