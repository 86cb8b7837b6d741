/*
 * Checks the reading of a field's text as a value of the kind of quantity the field holds.
 * ReadScaleLetterInSI settles what a bare scale letter means in a field that has a unit.
 * ReadValueOfKind answers with a ValueKindFault and hands out the Value when there is none, and
 * ValueKindFaultText turns a fault into a sentence. The ValueNames argument narrows what a field
 * takes, from names, to expressions of numbers, to plain numbers.
 */
#include <gtest/gtest.h>

#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/ValueKind.h"

namespace {

struct ScaleCase {
    const wchar_t* text;
    int units;
    const wchar_t* number;  // null: not read so
    const wchar_t* unit;
};

TEST(ValueKind, AScaleLetterInAFieldOfAScaledUnitIsReadInSIUnits)
{
    // The letter scales the SI unit and not the field's own: 3n in a millimetre field is 3 nm, not
    // 3e-9 mm. Where no unit carries that letter, the factor goes into the number and the SI unit
    // is used: 3G of length is 3e9 meter, 3m of frequency is 3e-3 Hz, and 1.5e-3G of time is
    // 1.5e-3 * 1e9 = 1.5e6 s.
    const ScaleCase cases[] = {
        {L"3G", Units::kGHz, L"3", L"GHz"},
        {L"3n", Units::kNanoSec, L"3", L"ns"},
        {L"3p", Units::kPicoSec, L"3", L"ps"},
        {L"3n", Units::kMilliMeter, L"3", L"nm"},
        {L"3m", Units::kMilliMeter, L"3", L"mm"},
        {L"3G", Units::kMilliMeter, L"3e9", L"meter"},
        {L"3m", Units::kGHz, L"3e-3", L"Hz"},
        {L"-4.7k", Units::kMHz, L"-4.7", L"kHz"},
        {L"1.5e-3G", Units::kNanoSec, L"1.5e6", L"s"},
        {L"3n", Units::kMicroMeter, L"3", L"nm"},
        {L"3G", Units::kHz, L"3", L"GHz"},
        {L"50G", Units::kOhm, L"50", L"GOhm"},
        {L"3k", Units::kCelsius, L"3e3", L"kel"},
        {L"3k", Units::kMil, L"3", L"km"},
        // No scale letter, or no unit: read as they always were.
        {L"3", Units::kGHz, nullptr, nullptr},
        {L"3GHz", Units::kGHz, nullptr, nullptr},
        {L"3ns", Units::kGHz, nullptr, nullptr},
        {L"2*x", Units::kGHz, nullptr, nullptr},
        {L"3G", Units::kNoUnit, nullptr, nullptr},
    };
    for (const ScaleCase& c : cases) {
        AString number, unit;
        const bool read = ReadScaleLetterInSI(c.text, c.units, number, unit);
        ASSERT_EQ(read, c.number != nullptr) << AString(c.text).UTF8();
        // The remaining checks need the two outputs, which are meaningful only after a successful
        // read.
        if (!read) continue;
        EXPECT_EQ(number, c.number) << AString(c.text).UTF8();
        EXPECT_EQ(unit, c.unit) << AString(c.text).UTF8();
        // The value is the letter's SI value, exactly.
        const Value plain(c.text, Units::kNoUnit), shown(number + unit, Units::kNoUnit);
        // Exact equality holds number and unit together to the letter's value: 3 and GHz must give
        // the same double as 3G.
        EXPECT_EQ(shown.GetValue(), plain.GetValue()) << AString(c.text).UTF8();
    }
}

// The field's kind and the unit for a bare number are given apart, as a field may fix a kind and
// have no default unit.
struct KindCase {
    const wchar_t* text;
    int unitType;
    int defaultUnits;
    ValueKindFault fault;
};

TEST(ValueKind, ATextIsReadAsAValueOfTheFieldsKind)
{
    using F = ValueKindFault;
    // Units combine as in physics: 1/5ns is a frequency, 2V/1mA a resistance and sqrt(4ns*4ns) a
    // time. In a sum or a max a bare number goes along with any unit, so max(1ns, 2) is a time,
    // but two different kinds cannot be read even where any unit is allowed. 3F is in farads and
    // so no temperature. kNotFinite covers written nan and inf, numbers too large for a double
    // such as 1e400, and results such as 1/0. A complex text is taken only under kAnyUnit.
    const KindCase cases[] = {
        {L"3G", Units::kFrequency, Units::kGHz, F::kNone},
        {L"3GHz", Units::kFrequency, Units::kGHz, F::kNone},
        {L"3ghz", Units::kFrequency, Units::kGHz, F::kNone},
        {L"3", Units::kFrequency, Units::kGHz, F::kNone},
        {L"5ns", Units::kFrequency, Units::kGHz, F::kOtherKind},
        {L"3F", Units::kTemperature, Units::kNoUnit, F::kOtherKind},
        {L"3F", Units::kFrequency, Units::kNoUnit, F::kOtherKind},
        {L"(2)ns", Units::kFrequency, Units::kNoUnit, F::kOtherKind},
        {L"", Units::kFrequency, Units::kNoUnit, F::kEmpty},
        {L"  ", Units::kTemperature, Units::kNoUnit, F::kEmpty},
        {L"nan", Units::kFrequency, Units::kNoUnit, F::kNotFinite},
        {L"-Inf", Units::kAnyUnit, Units::kNoUnit, F::kNotFinite},
        {L"infinity", Units::kTime, Units::kNoUnit, F::kNotFinite},
        {L"1e400", Units::kFrequency, Units::kNoUnit, F::kNotFinite},
        {L"1e400GHz", Units::kFrequency, Units::kNoUnit, F::kNotFinite},
        {L"2*", Units::kFrequency, Units::kNoUnit, F::kUnreadable},
        {L"nosuchname", Units::kFrequency, Units::kNoUnit, F::kUnreadable},
        {L"50+j10", Units::kResistance, Units::kOhm, F::kUnreadable},
        {L"50+j10", Units::kAnyUnit, Units::kOhm, F::kNone},
        {L"25cel", Units::kTemperature, Units::kNoUnit, F::kNone},
        {L"300kel", Units::kTemperature, Units::kNoUnit, F::kNone},
        {L"5ns", Units::kAnyUnit, Units::kNoUnit, F::kNone},
        // A constant expression is of the kind its constants' units give.
        {L"(5ns)", Units::kVoltage, Units::kVolt, F::kOtherKind},
        {L"2*5ns", Units::kVoltage, Units::kVolt, F::kOtherKind},
        {L"5ns+0", Units::kVoltage, Units::kVolt, F::kOtherKind},
        {L"(3F)", Units::kResistance, Units::kOhm, F::kOtherKind},
        {L"(5ns)", Units::kUnitless, Units::kNoUnit, F::kOtherKind},
        {L"(5ns)", Units::kTime, Units::kNoUnit, F::kNone},
        {L"2*5ns", Units::kTime, Units::kNoUnit, F::kNone},
        {L"1/5ns", Units::kFrequency, Units::kNoUnit, F::kNone},
        {L"1/5ns", Units::kTime, Units::kNoUnit, F::kOtherKind},
        {L"2V/1mA", Units::kResistance, Units::kOhm, F::kNone},
        {L"1V*1A", Units::kPower, Units::kWatt, F::kNone},
        {L"5ns*1V", Units::kVoltage, Units::kVolt, F::kOtherKind},
        {L"max(1ns, 2)", Units::kTime, Units::kNoUnit, F::kNone},
        {L"max(1ns, 2V)", Units::kTime, Units::kNoUnit, F::kUnreadable},
        {L"5ns+1V", Units::kAnyUnit, Units::kNoUnit, F::kUnreadable},
        {L"(5ns)GHz", Units::kAnyUnit, Units::kNoUnit, F::kOtherKind},
        {L"(2*3)GHz", Units::kFrequency, Units::kNoUnit, F::kNone},
        {L"(2*3)GHz", Units::kTime, Units::kNoUnit, F::kOtherKind},
        {L"(5)", Units::kVoltage, Units::kVolt, F::kNone},
        {L"2*2.5V", Units::kVoltage, Units::kVolt, F::kNone},
        {L"sqrt(4ns*4ns)", Units::kTime, Units::kNoUnit, F::kNone},
        {L"sin(2)", Units::kVoltage, Units::kVolt, F::kNone},
        {L"1/0", Units::kVoltage, Units::kVolt, F::kNotFinite},
    };
    for (const KindCase& c : cases) {
        Value value;
        EXPECT_EQ(ReadValueOfKind(c.text, c.unitType, c.defaultUnits, &value), c.fault) << AString(c.text).UTF8();
    }
    Value read;
    ASSERT_EQ(ReadValueOfKind(L"3G", Units::kFrequency, Units::kGHz, &read), F::kNone);
    // The letter replaces the default GHz and does not multiply it, which would give 3e18.
    EXPECT_EQ(read.GetValue(), 3e9);
    // A plain expression is in the field's unit; one over quantities with units in SI.
    for (const wchar_t* five : {L"(5)", L"2*2.5V", L"(5V)", L"10V/2"}) {
        // Stops at the first fault, since the value read would mean nothing after it.
        ASSERT_EQ(ReadValueOfKind(five, Units::kVoltage, Units::kVolt, &read), F::kNone) << AString(five).UTF8();
        EXPECT_DOUBLE_EQ(read.GetValue(), 5.0) << AString(five).UTF8();
    }
}

TEST(ValueKind, AFieldOfNumbersOnlyRefusesNamesAndExpressions)
{
    using F = ValueKindFault;
    Value read;
    // The form decides and not the result: (50)ohm has a constant value and the right unit, yet
    // its parentheses make it an expression.
    for (const wchar_t* text : {L"1/2", L"(5)", L"(50)ohm", L"2*25ohm"})
        EXPECT_EQ(ReadValueOfKind(text, Units::kResistance, Units::kOhm, &read, ValueNames::kNumberOnly), F::kNotNumber)
            << AString(text).UTF8();
    // A unit or a scale letter still counts as part of a plain number.
    for (const wchar_t* text : {L"50", L"50ohm", L"3k"})
        EXPECT_EQ(ReadValueOfKind(text, Units::kResistance, Units::kOhm, &read, ValueNames::kNumberOnly), F::kNone)
            << AString(text).UTF8();
    // The kind is told before the form: a time is no resistance, whatever its form.
    EXPECT_EQ(ReadValueOfKind(L"(5ns)", Units::kResistance, Units::kOhm, &read, ValueNames::kNumberOnly), F::kOtherKind);
    EXPECT_EQ(ValueKindFaultText(F::kNotNumber, L"1/2", Units::kResistance, AString()),
              L"'1/2' is not a number: the field takes no name or expression.");
}

TEST(ValueKind, AFieldOfConstantsTakesExpressionsOfNumbersAndNoName)
{
    using F = ValueKindFault;
    Value read;
    // Each text comes to 3 GHz by another way, for example 2 * 1.5 or 6 / 2, so one expected value
    // serves them all.
    for (const wchar_t* text : {L"2*1.5GHz", L"(3GHz)", L"3000MHz", L"3G", L"6GHz/2"}) {
        ASSERT_EQ(ReadValueOfKind(text, Units::kFrequency, Units::kGHz, &read, ValueNames::kConstantExpressions), F::kNone)
            << AString(text).UTF8();
        EXPECT_DOUBLE_EQ(read.GetValue(), 3e9) << AString(text).UTF8();
    }
    // A name the scope knows reads where names are taken, and is refused here.
    ASSERT_EQ(ReadValueOfKind(L"pi*1GHz", Units::kFrequency, Units::kGHz, &read), F::kNone);
    // pi never changes, but it is a name all the same, and this mode refuses names and not just
    // variables.
    EXPECT_EQ(ReadValueOfKind(L"pi*1GHz", Units::kFrequency, Units::kGHz, &read, ValueNames::kConstantExpressions),
              F::kNamed);
    // Here too the wrong kind is reported, just as in a field that takes names.
    EXPECT_EQ(ReadValueOfKind(L"5ns", Units::kFrequency, Units::kGHz, &read, ValueNames::kConstantExpressions),
              F::kOtherKind);
    EXPECT_EQ(ValueKindFaultText(F::kNamed, L"2*x", Units::kFrequency, AString()),
              L"'2*x' is not a number: the field takes no name (an expression of numbers only).");
}

TEST(ValueKind, TheFaultTextNamesTheValue)
{
    // The last argument is the field's name; when it is empty, the sentence speaks of the value
    // and its kind alone.
    EXPECT_EQ(ValueKindFaultText(ValueKindFault::kOtherKind, L"5ns", Units::kFrequency, AString()),
              L"'5ns' is not a frequency.");
    // The blank before nan is trimmed from the quoted text.
    EXPECT_EQ(ValueKindFaultText(ValueKindFault::kNotFinite, L" nan", Units::kTemperature, AString()),
              L"'nan' is not a finite number.");
    EXPECT_EQ(ValueKindFaultText(ValueKindFault::kUnreadable, L"1+", Units::kTemperature, AString()),
              L"'1+' cannot be read as a temperature.");
    // An empty text leaves nothing to quote, so the field's name becomes the subject.
    EXPECT_EQ(ValueKindFaultText(ValueKindFault::kEmpty, L"", Units::kTemperature, L"noise temperature"),
              L"The noise temperature is empty.");
    // No fault gives no sentence, so an empty result can be taken as no message to show.
    EXPECT_TRUE(ValueKindFaultText(ValueKindFault::kNone, L"3", Units::kTime, AString()).empty());
}

}  // namespace
