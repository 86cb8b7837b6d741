#include "module/FieldTable.h"

#include "module/DataBlock.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/ui/FileSelect.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"

#include <cwchar>

namespace {

constexpr double kNone = HUGE_VAL;

FieldRule Count(double low)
{
    FieldRule r;
    r.type = FieldType::kCount;
    r.low = low;
    return r;
}

FieldRule Number(double low = -kNone, bool lowOpen = false)
{
    FieldRule r;
    r.type = FieldType::kNumber;
    r.low = low;
    r.lowOpen = lowOpen;
    return r;
}

FieldRule Node(bool emptyAllowed)
{
    FieldRule r;
    r.type = FieldType::kNode;
    r.emptyAllowed = emptyAllowed;
    return r;
}

// The name of an item the design holds; empty for none.
FieldRule Name()
{
    FieldRule r;
    r.type = FieldType::kName;
    r.emptyAllowed = true;
    return r;
}

FieldRule File()
{
    FieldRule r;
    r.type = FieldType::kFile;
    return r;
}

// A value of a kind read in the design's variables (names and expressions taken).
FieldRule Quantity(int unitType, double low, bool lowOpen, bool emptyAllowed)
{
    FieldRule r;
    r.type = FieldType::kValue;
    r.unitType = unitType;
    r.defaultUnits = Units::kNoUnit;
    r.low = low;
    r.lowOpen = lowOpen;
    r.emptyAllowed = emptyAllowed;
    r.names = ValueNames::kDefinedNames;
    return r;
}

FieldEntry One(const wchar_t* item, const wchar_t* field, FieldRule rule)
{
    FieldEntry e;
    e.item = item;
    e.field = field;
    e.rule = rule;
    return e;
}

FieldEntry List(const wchar_t* item, const wchar_t* field, std::vector<FieldRule> places, int minCount, int maxCount)
{
    FieldEntry e;
    e.item = item;
    e.field = field;
    e.rule = places.empty() ? FieldRule() : places.front();
    e.list = true;
    e.places = std::move(places);
    e.minCount = minCount;
    e.maxCount = maxCount;
    return e;
}

std::vector<FieldEntry> BuildTable()
{
    std::vector<FieldEntry> t;
    // A port: its number counts from 1; its reference node is one node of the netlist (none:
    // the ground); its noise table pairs of a frequency and a density, or a file of them.
    t.push_back(One(L"port", L"pnum", Count(1)));
    t.push_back(One(L"port", L"RefNode", Node(true)));
    t.push_back(List(L"port", L"noisedata",
                     {Quantity(Units::kFrequency, 0, false, false), Quantity(Units::kUnitless, -kNone, false, false)}, 2,
                     0));
    t.push_back(One(L"port", L"noisefile", File()));
    // A load-pull tuner's values, by its kind: pairs of a real and an imaginary part
    // (IDEAL), of a magnitude and an angle (IDEALA), or the ten values of a double slug,
    // written as the plain numbers they are; a tuner of no values writes an empty list.
    // A surface resistivity is a resistance (ohms per square).
    t.push_back(List(L"tuner IDEAL", L"values", {Number(), Number()}, 0, 0));
    t.push_back(List(L"tuner IDEALA", L"values", {Number(0), Number()}, 0, 0));
    t.push_back(List(L"tuner DBSLUG", L"values",
                     {Number(0, true), Number(), Number(0, true), Number(), Number(0), Number(0), Number(0), Number(0),
                      Number(0, true), Number()},
                     0, 10));
    // An N-port data block of its own names the file of its data.
    t.push_back(One(L"N-port data", L"file", File()));
    // A substrate's dielectric values (in the design's variables): thicknesses and heights
    // above zero, permittivities and permeability from 1, loss tangents and magnetisations
    // from 0; the optional ones may be empty.
    const wchar_t* const heights[] = {L"H", L"H2", L"H3", L"H4", L"H5"};
    for (const wchar_t* h : heights) t.push_back(One(L"substrate", h, Quantity(Units::kLength, 0, true, false)));
    t.push_back(One(L"substrate", L"HU", Quantity(Units::kLength, 0, true, true)));
    t.push_back(One(L"substrate", L"HL", Quantity(Units::kLength, 0, false, true)));
    t.push_back(One(L"substrate", L"B", Quantity(Units::kLength, 0, true, false)));
    t.push_back(One(L"substrate", L"BL", Quantity(Units::kLength, 0, true, false)));
    const wchar_t* const permittivities[] = {L"Er", L"Er2", L"Er3", L"Er4", L"Er5"};
    for (const wchar_t* er : permittivities) t.push_back(One(L"substrate", er, Quantity(Units::kUnitless, 1, false, false)));
    const wchar_t* const tangents[] = {L"TAND", L"TAND2", L"TAND3", L"TAND4", L"TAND5", L"TANM", L"MSat", L"MRem"};
    for (const wchar_t* tan : tangents) t.push_back(One(L"substrate", tan, Quantity(Units::kUnitless, 0, false, true)));
    t.push_back(One(L"substrate", L"Ur", Quantity(Units::kUnitless, 1, false, true)));
    // A substrate's metals: a resistivity in micro-ohm centimetres (empty where a material
    // gives it), a thickness and the roughness, none below zero.
    t.push_back(One(L"substrate", L"MET", Quantity(Units::kUnitless, 0, false, true)));
    t.push_back(One(L"substrate", L"T", Quantity(Units::kLength, 0, false, true)));
    t.push_back(One(L"substrate", L"Roughness", Quantity(Units::kLength, 0, false, true)));
    // A metal of a surface resistivity: the resistivity, its thickness and frequency.
    t.push_back(One(L"substrate", L"RS", Quantity(Units::kResistance, 0, false, true)));
    t.push_back(One(L"substrate", L"TS", Quantity(Units::kLength, 0, false, true)));
    t.push_back(One(L"substrate", L"F", Quantity(Units::kFrequency, 0, false, true)));
    // A source's harmonic number counts from 1; its noise table is a port's.
    t.push_back(One(L"source", L"hnum", Count(1)));
    t.push_back(List(L"source", L"noisedata",
                     {Quantity(Units::kFrequency, 0, false, false), Quantity(Units::kUnitless, -kNone, false, false)}, 2,
                     0));
    t.push_back(One(L"source", L"noisefile", File()));
    // The blocks a source names: its noise-source block and its modulation; a tuner source
    // its load-pull tuner; each empty for none.
    t.push_back(One(L"source", L"noise", Name()));
    t.push_back(One(L"source", L"mod", Name()));
    t.push_back(One(L"source", L"tuner", Name()));
    // A piecewise-linear source's points, blank-separated pairs of a time and a value ("0 0
    // 1n 1"); an IQ source's, triples of a time and the I and Q values; none for none.
    const FieldRule time = Quantity(Units::kTime, -kNone, false, false);
    const FieldRule level = Quantity(Units::kAnyUnit, -kNone, false, false);
    const FieldRule part = Quantity(Units::kUnitless, -kNone, false, false);
    for (const wchar_t* model : {L"source vpwl", L"source ipwl", L"source vspwl", L"source ispwl"}) {
        t.push_back(List(model, L"List", {time, level}, 0, 0));
        t.back().separator = L' ';
    }
    for (const wchar_t* model : {L"source VSSIQ", L"source PSSIQ"}) {
        t.push_back(List(model, L"List", {time, part, part}, 0, 0));
        t.back().separator = L' ';
    }
    return t;
}

}  // namespace

// A whole number written in decimal with an optional sign, as a double.
bool ReadDecimalCount(const AString& text, double& count)
{
    const AString t = text.Trimmed();
    size_t digits = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        const wchar_t c = t[i];
        if (i == 0 && (c == L'-' || c == L'+')) continue;
        if (c < L'0' || c > L'9') return false;
        ++digits;
    }
    if (digits == 0 || digits > 9) return false;
    count = std::wcstod(t.c_str(), nullptr);
    return true;
}

namespace {

AString BoundText(double bound)
{
    return AString::Format(L"%g", bound);
}

// Why the number is outside the rule's range; empty when it is inside.
AString RangeFault(const FieldRule& rule, double number, const AString& shown)
{
    if (std::isfinite(rule.low) && (number < rule.low || (rule.lowOpen && number == rule.low)))
        return shown + (rule.lowOpen ? L" is not above " : L" is below the least value ") + BoundText(rule.low) + L".";
    if (std::isfinite(rule.high) && (number > rule.high || (rule.highOpen && number == rule.high)))
        return shown + (rule.highOpen ? L" is not below " : L" is above the greatest value ") + BoundText(rule.high) + L".";
    return AString();
}

AString KindName(const FieldRule& rule)
{
    switch (rule.type) {
    case FieldType::kCount:
        return AString(L"Count");
    case FieldType::kNumber:
        return AString(L"Number");
    case FieldType::kNode:
        return AString(L"Node");
    case FieldType::kFile:
        return AString(L"File");
    case FieldType::kName:
        return AString(L"Name");
    case FieldType::kChoice:
        return AString(L"Choice");
    case FieldType::kValue:
        break;
    }
    return rule.unitType == Units::kAnyUnit ? AString(L"Any") : Units::GetUnitTypeString(rule.unitType);
}

// What a value takes besides a number: "yes" names and expressions over them, "constant"
// expressions of numbers only, "no" neither.
AString NamesWord(const FieldRule& rule)
{
    if (rule.type != FieldType::kValue) return AString(L"no");
    switch (rule.names) {
    case ValueNames::kDefinedNames: return AString(L"yes");
    case ValueNames::kConstantExpressions: return AString(L"constant");
    case ValueNames::kNumberOnly: break;
    }
    return AString(L"no");
}

AString RangeWord(const FieldRule& rule)
{
    if (rule.type == FieldType::kChoice) {
        AString words;
        for (const wchar_t* c : rule.choices) words += (words.IsEmpty() ? AString() : AString(L"|")) + c;
        return words;
    }
    if (!std::isfinite(rule.low) && !std::isfinite(rule.high)) return AString(L"any");
    return AString(rule.lowOpen || !std::isfinite(rule.low) ? L"(" : L"[") +
           (std::isfinite(rule.low) ? BoundText(rule.low) : AString(L"-inf")) + L"," +
           (std::isfinite(rule.high) ? BoundText(rule.high) : AString(L"inf")) +
           (rule.highOpen || !std::isfinite(rule.high) ? L")" : L"]");
}

AString Dashed(const wchar_t* text)
{
    AString s(text);
    s.Replace(AString(L" "), AString(L"-"));
    return s;
}

}  // namespace

const std::vector<FieldEntry>& FieldTable()
{
    static const std::vector<FieldEntry> table = BuildTable();
    return table;
}

const FieldEntry* FindFieldEntry(const AString& item, const AString& field)
{
    for (const FieldEntry& e : FieldTable())
        if (item.EqualsNoCase(AString(e.item)) && field.EqualsNoCase(AString(e.field))) return &e;
    return nullptr;
}

AString FieldRuleFault(const CCSCircuit* design, const FieldRule& rule, const AString& text)
{
    const AString shown = L"'" + ShownText(text) + L"'";
    if (text.Trimmed().IsEmpty()) return rule.emptyAllowed ? AString() : AString(L"The value is empty.");
    if (HasControlCharacter(text)) return shown + L" holds a line break or another control character.";
    switch (rule.type) {
    case FieldType::kCount: {
        double count = 0;
        if (IsNonFiniteWord(text)) return shown + L" is not a finite number.";
        if (!ReadDecimalCount(text, count)) return shown + L" is not a whole number.";
        return RangeFault(rule, count, shown);
    }
    case FieldType::kNumber: {
        double number = 0;
        if (IsNonFiniteWord(text)) return shown + L" is not a finite number.";
        if (!ReadDecimalNumber(text, number)) return shown + L" is not a number written in decimal.";
        return RangeFault(rule, number, shown);
    }
    case FieldType::kNode:
        // As a port's net is placed: one word of the netlist, no blank or quote in it.
        if (text.find_first_of(L" \t\"'") != AString::npos) return shown + L" is not one node: it holds a blank or a quote.";
        return AString();
    case FieldType::kName:
        // One word, as an item is named: no blank or quote in it.
        if (text.find_first_of(L" \t\"'") != AString::npos) return shown + L" is not one name: it holds a blank or a quote.";
        return AString();
    case FieldType::kFile: {
        const AString fault = CFileSelect::FileNameTextFault(text);
        return fault.IsEmpty() ? fault : shown + L" cannot be a file name: " + fault + L".";
    }
    case FieldType::kChoice: {
        AString offered;
        for (const wchar_t* c : rule.choices) {
            if (text.EqualsNoCase(AString(c))) return AString();
            offered += (offered.IsEmpty() ? AString() : AString(L", ")) + L"'" + c + L"'";
        }
        return shown + L" is not one of " + offered + L".";
    }
    case FieldType::kValue:
        break;
    }
    Value value(rule.defaultUnits);
    ValueKindFault fault = ReadValueInDesign(design, text, rule.unitType, rule.defaultUnits, rule.names, &value);
    // An expression with its unit after a blank, as a value taken from a stackup is written
    // ("2*(0.8) mm"): the expression in that unit.
    const AString trimmed = text.Trimmed();
    const size_t blank = trimmed.rfind(L' ');
    if (fault == ValueKindFault::kUnreadable && blank != AString::npos && rule.unitType != Units::kAnyUnit) {
        const AString unit(trimmed.substr(blank + 1));
        if (!unit.IsEmpty() && Units::GetUnitDef(unit, rule.unitType))
            fault = ReadValueInDesign(design, L"(" + AString(trimmed.substr(0, blank)) + L")" + unit, rule.unitType,
                                      rule.defaultUnits, rule.names, &value);
    }
    if (fault != ValueKindFault::kNone) {
        AString why = ValueKindFaultText(fault, text, rule.unitType, AString());
        // The reader quotes the text as given; a control character has been refused above.
        return why;
    }
    // A value over names is checked as the variables stand now.
    const double si = value.GetValue();
    if (!std::isfinite(si)) return shown + L" is not a finite number.";
    return RangeFault(rule, si, shown);
}

AString FieldListFault(const CCSCircuit* design, const FieldEntry& entry, const std::vector<AString>& entries)
{
    const AString head = AString(L"the ") + entry.field;
    if (!entry.list) {
        const AString why = FieldRuleFault(design, entry.rule, entries.empty() ? AString() : entries.front());
        return why.IsEmpty() ? why : head + L": " + why;
    }
    const size_t round = entry.places.empty() ? 1 : entry.places.size();
    const int count = static_cast<int>(entries.size());
    const bool whole = entries.size() % round == 0;
    if (!whole || count < entry.minCount || (entry.maxCount > 0 && count > entry.maxCount)) {
        AString want = round > 1 ? AString::Format(L"a whole number of groups of %d", static_cast<int>(round))
                                 : AString(L"entries");
        if (entry.minCount > 0) want += AString::Format(L", at least %d", entry.minCount);
        if (entry.maxCount > 0) want += AString::Format(L", at most %d", entry.maxCount);
        return head + AString::Format(L": %d ", count) + (count == 1 ? L"entry" : L"entries") + L"; it takes " + want +
               L".";
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const FieldRule& rule = entry.places.empty() ? entry.rule : entry.places[i % round];
        const AString why = FieldRuleFault(design, rule, entries[i]);
        if (!why.IsEmpty()) return head + AString::Format(L", entry %d: ", static_cast<int>(i + 1)) + why;
    }
    return AString();
}

AString FieldFault(const CCSCircuit* design, const FieldEntry& entry, const AString& text)
{
    if (!entry.list) {
        const AString why = FieldRuleFault(design, entry.rule, text);
        return why.IsEmpty() ? why : AString(L"the ") + entry.field + L": " + why;
    }
    if (HasControlCharacter(text))
        return AString(L"the ") + entry.field + L": '" + ShownText(text) +
               L"' holds a line break or another control character.";
    std::vector<AString> entries;
    if (!text.Trimmed().IsEmpty()) {
        size_t start = 0;
        while (true) {
            const size_t at = text.find(entry.separator, start);
            entries.emplace_back(text.substr(start, at == AString::npos ? AString::npos : at - start));
            if (at == AString::npos) break;
            start = at + 1;
        }
    }
    return FieldListFault(design, entry, entries);
}

AString FieldRuleWords(const FieldRule& rule)
{
    return KindName(rule) + L" range=" + RangeWord(rule) + L" empty=" + (rule.emptyAllowed ? L"yes" : L"no") +
           L" names=" + NamesWord(rule);
}

AString FieldLine(const AString& item, const AString& field, const FieldRule& rule)
{
    AString i = item, f = field;
    i.Replace(AString(L" "), AString(L"-"));
    f.Replace(AString(L" "), AString(L"-"));
    return AString(L"field ") + i + L" " + f + L" " + FieldRuleWords(rule) + L"\n";
}

AString ListFieldTable()
{
    AString out;
    for (const FieldEntry& e : FieldTable()) {
        if (!e.list) {
            out += FieldLine(AString(e.item), AString(e.field), e.rule);
            continue;
        }
        AString line = AString(L"field ") + Dashed(e.item) + L" " + Dashed(e.field) + L" List count=";
        const size_t round = e.places.empty() ? 1 : e.places.size();
        line += round > 1 ? AString::Format(L"%dn", static_cast<int>(round)) : AString(L"n");
        if (e.minCount > 0) line += AString::Format(L",min%d", e.minCount);
        if (e.maxCount > 0) line += AString::Format(L",max%d", e.maxCount);
        // (a blank separator is named: a line's words are blank-separated)
        line += e.separator == L' ' ? AString(L" separator=blank places=")
                                    : AString(L" separator='") + AString(1, e.separator) + L"' places=";
        for (size_t p = 0; p < round; ++p) {
            const FieldRule& r = e.places.empty() ? e.rule : e.places[p];
            AString words = FieldRuleWords(r);
            words.Replace(AString(L" "), AString(L":"));
            line += (p ? AString(L";") : AString()) + words;
        }
        out += line + L"\n";
    }
    return out;
}
