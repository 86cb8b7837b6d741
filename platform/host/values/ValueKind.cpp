/*
 * Decides whether a typed text, or a value read already, belongs to one kind of unit, and words
 * the reason when it does not. A text goes through ReadValueOfKind: blanks and non-finite words
 * are turned away first, a bare scale letter is rewritten as a number with a unit, the value
 * parser reads the result, and FaultOfKind compares the kinds. The tests on real numbers and names
 * come last, and the first fault found is the one returned.
 */
#include "platform/host/values/ValueKind.h"

#include <cmath>
#include <cwchar>
#include <vector>

#include "platform/host/values/Expression.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/ValueText.h"

namespace {

// The unit of the type that scales its SI unit by exactly 10^pow10; null for none.
const UnitDefinition* UnitOfScale(int unitType, int pow10)
{
    std::vector<AString> names;
    Units::GetTypeChoices(unitType, names);
    for (const AString& name : names) {
        const UnitDefinition* d = Units::GetUnitDef(name, unitType);
        int k = 0;
        // GetUnitDef may answer with a unit spelled differently, so the definition must carry the
        // very name that was asked for.
        if (d && d->GetUnitString() == name && d->GetDecimalPower(k) && k == pow10)
            return d;
    }
    return nullptr;
}

// "frequency", "temperature": the kind as a word of a sentence.
AString KindWord(int unitType)
{
    if (unitType == Units::kAnyUnit || unitType == Units::kUnitless || unitType == Units::kNoUnitType)
        return AString(L"value");
    return Units::GetUnitTypeString(unitType).Lower();
}

AString Article(const AString& word)
{
    return !word.empty() && AString(L"aeiou").find(word[0]) != AString::npos ? AString(L"an ") : AString(L"a ");
}

}  // namespace

bool ReadScaleLetterInSI(const AString& text, int units, AString& number, AString& unit)
{
    const UnitDefinition* field = Units::GetUnitDef(units);
    if (!field || units == Units::kNoUnit)
        return false;
    valtext::NumberWithUnit nu;
    if (!valtext::ParseNumberWithUnit(std::wstring_view(text), nu) || !nu.prefixed || nu.prefixPow10 == 0)
        return false;
    const AString sign = nu.negative ? AString(L"-") : AString();
    if (const UnitDefinition* scaled = UnitOfScale(field->GetUnitType(), nu.prefixPow10)) {
        number = sign + nu.digits;
        unit = scaled->GetUnitString();
        return true;
    }
    const UnitDefinition* si = UnitOfScale(field->GetUnitType(), 0);
    if (!si)
        return false;
    // Moving the exponent in the text avoids a rounding: "3" with prefix power 9 becomes "3e9".
    number = sign + valtext::ShiftDecimalText(nu.digits, nu.prefixPow10);
    unit = si->GetUnitString();
    return true;
}

bool IsNonFiniteWord(const AString& text)
{
    AString word = text.Trimmed().Lower();
    // One sign is taken off, with the blanks after it, so "- inf" counts and "+-inf" does not.
    if (!word.empty() && (word[0] == L'+' || word[0] == L'-'))
        word = AString(word.substr(1)).Trimmed();
    return word == L"nan" || word == L"inf" || word == L"infinity";
}

bool ReadDecimalNumber(const AString& text, double& number)
{
    const AString t = text.Trimmed();
    // wcstod would accept hexadecimal and the non-finite words, so these are refused before it
    // runs.
    if (t.empty() || IsNonFiniteWord(t) || t.Lower().find(L'x') != AString::npos) return false;
    wchar_t* end = nullptr;
    number = std::wcstod(t.c_str(), &end);
    // The terminator test refuses trailing text and also a text with no number, where end stays at
    // the start of t. By then number has been overwritten even if the answer is false.
    return end && *end == L'\0' && std::isfinite(number);
}

ValueKindFault FaultOfKind(const Value& value, int unitType)
{
    const int explicitUnits = value.GetExplicitUnits();
    // No explicit unit counts as unitless, which the comparison below accepts for whatever kind is
    // asked.
    int kind = explicitUnits == Units::kNoUnit ? Units::kUnitless : Units::ConvertToUnitType(explicitUnits);
    if (const Expression* expression = value.GetExpression()) {
        // The arithmetic gives a quantity of the kind of its constants' units: (5ns) and 2*5ns
        // are times as 5ns is, (5) a plain number, and (5ns)GHz no value at all.
        const int result = expression->GetResultUnitType();
        if (result == Units::kInvalidUnitType)
            return ValueKindFault::kUnreadable;
        const bool ofKind = result != Units::kUnitless && result != Units::kAnyUnit;
        if (explicitUnits == Units::kNoUnit)
            kind = ofKind ? result : Units::kUnitless;
        else if (ofKind && result != kind)
            return ValueKindFault::kOtherKind;
    }
    if (unitType != Units::kAnyUnit && kind != Units::kUnitless && kind != unitType)
        return ValueKindFault::kOtherKind;
    // An expression over names is not evaluated here, as its result can change with the variables.
    if (value.IsConstant() && !std::isfinite(std::abs(value.GetComplexValue())))
        return ValueKindFault::kNotFinite;
    return ValueKindFault::kNone;
}

ValueKindFault ReadValueOfKind(const AString& text, int unitType, int defaultUnits, Value* value, ValueNames names)
{
    const AString trimmed = text.Trimmed();
    if (trimmed.empty()) {
        val::SetLastParseError(AString(L"The value is empty."));
        return ValueKindFault::kEmpty;
    }
    if (IsNonFiniteWord(trimmed)) {
        val::SetLastParseError(ValueKindFaultText(ValueKindFault::kNotFinite, trimmed, unitType, AString()));
        return ValueKindFault::kNotFinite;
    }
    AString typed = trimmed;
    AString number, unit;
    // In a GHz field "3G" becomes "3GHz"; handed on unchanged, the letter could be applied on top
    // of the field's unit.
    if (ReadScaleLetterInSI(trimmed, defaultUnits, number, unit))
        typed = number + unit;
    Value read(defaultUnits);
    if (!read.SetValueText(typed, defaultUnits)) {
        // A number beyond the doubles ("1e400") reads as no number at all.
        valtext::NumberWithUnit nu;
        double beyond = 0;
        const std::wstring_view view(trimmed);
        // ScanUnsignedNumber takes no sign, so a leading one is stepped over. For "1e400" it then
        // returns 5 with infinity, which tells an overflow from an unreadable text.
        size_t at = !view.empty() && (view[0] == L'+' || view[0] == L'-') ? 1 : 0;
        if (!valtext::ParseNumberWithUnit(view, nu) && valtext::ScanUnsignedNumber(view, at, beyond) != at &&
            !std::isfinite(beyond))
            return ValueKindFault::kNotFinite;
        return ValueKindFault::kUnreadable;
    }
    ValueKindFault fault = FaultOfKind(read, unitType);
    // A value of one kind is a real number.
    if (fault == ValueKindFault::kNone && unitType != Units::kAnyUnit && read.GetParameterType() != val::kDoubleParam)
        fault = ValueKindFault::kUnreadable;
    if (fault == ValueKindFault::kNone && names == ValueNames::kNumberOnly && read.IsExpression())
        fault = ValueKindFault::kNotNumber;
    if (fault == ValueKindFault::kNone && names == ValueNames::kConstantExpressions && !read.IsConstant())
        fault = ValueKindFault::kNamed;
    // Written for the faults found after a successful read too, kNotNumber and kNamed among them,
    // so callers must go by the returned fault. The early returns above leave it untouched.
    if (value)
        *value = read;
    return fault;
}

// The field name in what serves the empty text alone; the other faults quote the typed text.
AString ValueKindFaultText(ValueKindFault fault, const AString& text, int unitType, const AString& what)
{
    const AString kind = KindWord(unitType);
    const AString shown = L"'" + text.Trimmed() + L"'";
    switch (fault) {
    case ValueKindFault::kNone:
        return AString();
    case ValueKindFault::kEmpty:
        return L"The " + (what.empty() ? kind : what) + L" is empty.";
    case ValueKindFault::kNotFinite:
        return shown + L" is not a finite number.";
    case ValueKindFault::kUnreadable:
        return shown + L" cannot be read as " + Article(kind) + kind + L".";
    case ValueKindFault::kOtherKind:
        return shown + L" is not " + Article(kind) + kind + L".";
    case ValueKindFault::kNotNumber:
        return shown + L" is not a number: the field takes no name or expression.";
    case ValueKindFault::kNamed:
        return shown + L" is not a number: the field takes no name (an expression of numbers only).";
    }
    return AString();
}
