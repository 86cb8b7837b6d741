/*
 * Checks the reading of numbers with units into SI values, the unit table, the choice of a unit
 * that suits a value's size, and the writing of values as text. Real and complex texts have
 * separate readers, and each is tested with texts it must take and texts it must refuse. Some
 * tests change the global writing mode or number format, and these settings have to be back in
 * place before the test ends, since later tests write texts too.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"

namespace {

TEST(Units, TextToFloatGivesSIValues)
{
    // The default unit counts only when the text names none: 2 with kGHz is 2e9. A scale letter
    // multiplies without being a unit, so 10k reports kNoUnit. Case matters where it tells two
    // readings apart: 1F is a farad, 1f is 1e-15. Some units need more than a factor: 32fah is (32
    // - 32) * 5/9 + 273.15, and 30dBm is 10^(30/10) mW = 1 W.
    struct Case {
        const wchar_t* text;
        int defaultUnits;
        double si;
        int explicitUnits;
    } cases[] = {
        {L"2GHz", Units::kNoUnit, 2e9, Units::kGHz},
        {L"2e9", Units::kNoUnit, 2e9, Units::kNoUnit},
        {L"2", Units::kGHz, 2e9, Units::kNoUnit},
        {L" 1.5 MHz ", Units::kNoUnit, 1.5e6, Units::kMHz},
        {L"1ghz", Units::kNoUnit, 1e9, Units::kGHz},
        {L"-3mm", Units::kNoUnit, -3e-3, Units::kMilliMeter},
        {L"10k", Units::kNoUnit, 1e4, Units::kNoUnit},
        {L"4.7p", Units::kNoUnit, 4.7e-12, Units::kNoUnit},
        {L"1F", Units::kNoUnit, 1.0, Units::kFarad},
        {L"1f", Units::kNoUnit, 1e-15, Units::kNoUnit},
        {L"25cel", Units::kNoUnit, 298.15, Units::kCelsius},
        {L"32fah", Units::kNoUnit, 273.15, Units::kFahrenheit},
        {L"30dBm", Units::kNoUnit, 1.0, Units::kDBm},
        {L"0dBW", Units::kNoUnit, 1.0, Units::kDBW},
        {L"1e-3", Units::kNoUnit, 1e-3, Units::kNoUnit},
    };
    for (const Case& c : cases) {
        // Neither start value is an expected result, so an output that was never written fails the
        // checks.
        double si = -1;
        Units::FullUnitType ex = Units::kInvalidUnits;
        ASSERT_TRUE(Units::TextToFloat(c.text, si, c.defaultUnits, &ex)) << AString(c.text).UTF8();
        EXPECT_NEAR(si, c.si, std::fabs(c.si) * 1e-12) << AString(c.text).UTF8();
        EXPECT_EQ(ex, c.explicitUnits) << AString(c.text).UTF8();
    }
}

TEST(Units, TextToFloatRefusesBadTexts)
{
    // 1e400 is beyond a double by itself, while 1e308T overflows only once the letter multiplies
    // it by 1e12. The form (1) belongs to the expression and complex readers.
    for (const wchar_t* t : {L"", L"abc", L"1GHzz", L"1..2", L"--1", L"1 2", L"GHz", L"1e", L"1$", L"(1)", L"1e400", L"1e308T"}) {
        double si = 7;
        EXPECT_FALSE(Units::TextToFloat(t, si, Units::kNoUnit)) << AString(t).UTF8();
        // A refused text leaves the caller's value untouched.
        EXPECT_EQ(si, 7);
    }
}

TEST(Units, GHzAndPlainNumberGiveTheSameExactValue)
{
    double a = 0, b = 0;
    ASSERT_TRUE(Units::TextToFloat(L"2GHz", a, Units::kNoUnit));
    ASSERT_TRUE(Units::TextToFloat(L"2e9", b, Units::kNoUnit));
    EXPECT_EQ(a, b);
    ASSERT_TRUE(Units::TextToFloat(L"0.1GHz", a, Units::kNoUnit));
    EXPECT_EQ(a, 1e8);
}

TEST(Units, DecimalTextsGiveExactSIValues)
{
    // A decimal text in a decimal unit is the same double as the text written in SI units.
    struct Case {
        const wchar_t* text;
        double si;
    } cases[] = {
        {L"1.5mm", 1.5e-3},      {L"2.2pF", 2.2e-12},    {L"0.3GHz", 3e8},      {L"4.7k", 4.7e3},
        {L"123.456um", 123.456e-6}, {L"-0.7nH", -0.7e-9}, {L"3.3e-2MHz", 3.3e4}, {L"0.1fF", 0.1e-15},
        {L"9.99ms", 9.99e-3},    {L"1.1u", 1.1e-6},
    };
    for (const Case& c : cases) {
        double si = 0;
        ASSERT_TRUE(Units::TextToFloat(c.text, si, Units::kNoUnit)) << AString(c.text).UTF8();
        // Compared without tolerance: reading the digits and then multiplying by an inexact factor
        // such as 1e-3 rounds twice and can miss the last bit.
        EXPECT_EQ(si, c.si) << AString(c.text).UTF8();
        Value v(c.text, Units::kNoUnit);
        EXPECT_EQ(v.GetValue(), c.si) << AString(c.text).UTF8();
        // The leading 0+ makes the text an expression, whose constants must reach the same double.
        Value e(AString(L"0+") + c.text, Units::kNoUnit);
        EXPECT_EQ(e.GetValue(), c.si) << AString(c.text).UTF8();
    }
    double si = 0;
    // The same holds when the unit comes from the default and not from the text.
    ASSERT_TRUE(Units::TextToFloat(L"1.5", si, Units::kMilliMeter));
    EXPECT_EQ(si, 1.5e-3);
}

TEST(Units, ConversionsRoundTrip)
{
    for (int u : {Units::kGHz, Units::kCelsius, Units::kFahrenheit, Units::kDBm, Units::kDBW, Units::kMil,
                  Units::kDegree, Units::kKelvin}) {
        const double x = 12.5;
        // A tolerance is needed here, since the decibel units pass through a power and a
        // logarithm.
        EXPECT_NEAR(Units::ConvertFromSI(Units::ConvertToSI(x, u), u), x, 1e-9) << u;
    }
    EXPECT_DOUBLE_EQ(Units::ConvertToSI(0, Units::kCelsius), 273.15);
    EXPECT_DOUBLE_EQ(Units::ConvertFromSI(1e-3, Units::kDBm), 0.0);
    EXPECT_DOUBLE_EQ(Units::ConvertToSI(1, Units::kFrequencyDefault), 1.0);
}

TEST(Units, TableLookups)
{
    EXPECT_EQ(Units::GetFullUnitType(L"GHz", 15), Units::kGHz);
    EXPECT_EQ(Units::GetFullUnitType(L"", 15), Units::kNoUnit);
    // The second argument limits the search, so a known unit of another type is not found.
    EXPECT_EQ(Units::GetFullUnitType(L"GHz", Units::kTime), Units::kInvalidUnits);
    EXPECT_EQ(Units::GetFullUnitType(L"nope", 15), Units::kInvalidUnits);
    EXPECT_EQ(Units::ConvertToUnitType(Units::kGHz), Units::kFrequency);
    EXPECT_EQ(Units::ConvertToUnitType(Units::kNoUnit), Units::kUnitless);
    EXPECT_EQ(Units::ConvertToUnitType(Units::kCelsius), Units::kTemperature);
    EXPECT_EQ(Units::ConvertToUnitType(Units::kDB), Units::kDecibel);
    EXPECT_EQ(Units::ConvertToUnitType(Units::kVolt), Units::kVoltage);
    EXPECT_EQ(Units::ConvertToUnitType(Units::kAmpere), Units::kCurrent);
    EXPECT_EQ(Units::ConvertToUnitType(Units::kOhm), Units::kResistance);
    EXPECT_EQ(Units::ConvertToUnitType(Units::kSiemens), Units::kConductance);
    EXPECT_EQ(Units::ConvertToUnitType(Units::kFrequencyDefault), Units::kFrequency);
    EXPECT_EQ(Units::GetDefaultUnits(Units::kFrequency), Units::kHz);
    EXPECT_EQ(Units::GetDefaultUnits(Units::kUnitless), Units::kNoUnit);
    // An invalid unit gives way to the second argument.
    EXPECT_EQ(Units::CalcFullUnitType(Units::kInvalidUnits, Units::kNoUnit), Units::kNoUnit);
    EXPECT_EQ(Units::GetUnitType(Units::GetUnitTypeString(Units::kTime)), Units::kTime);
    EXPECT_TRUE(Units::GetUnitDef(Units::kGHz)->HasSimpleFactorConversion());
    // Celsius needs an offset of 273.15, so a factor alone cannot convert it.
    EXPECT_FALSE(Units::GetUnitDef(Units::kCelsius)->HasSimpleFactorConversion());
    // Numbers outside the table give nullptr, so a caller with an unchecked unit must test the
    // result.
    EXPECT_EQ(Units::GetUnitDef(999), nullptr);
    EXPECT_EQ(Units::GetUnitDef(-5), nullptr);
}

TEST(Units, TypeChoicesAreOrderedAndIndexed)
{
    std::vector<AString> names;
    EXPECT_EQ(Units::GetTypeChoices(Units::kFrequency, names, true), 5);
    EXPECT_EQ(names.front(), L"Hz");
    EXPECT_EQ(names.back(), L"THz");
    // The order is the table's own and not alphabetical.
    EXPECT_EQ(Units::GetTypeChoices(Units::kTemperature, true), L"cel,kel,fah");
    EXPECT_EQ(Units::GetTypeChoices(Units::kUnitless, true), L"");
    // Counted from 0 within the unit's type: Hz, kHz, MHz, GHz.
    EXPECT_EQ(Units::GetTypeIndex(Units::kGHz), 3);
    EXPECT_EQ(Units::GetTypeIndex(Units::kInvalidUnits), -1);
}

TEST(Units, ScaleUnitsPickTheUnitThatSuitsTheSize)
{
    // The unit passed in tells the kind of quantity and need not be the one returned. Past either
    // end of the scale the end unit is kept: 2e-15 A is 0.002 pA and 5e15 Hz is 5000 THz. Zero has
    // no size and gets the SI unit, a negative value is judged by its magnitude, and cel, degrees
    // and mil stay as they are.
    EXPECT_EQ(Units::GetScaleUnits(2e9, Units::kHz), Units::kGHz);
    EXPECT_EQ(Units::GetScaleUnits(2.5e6, Units::kFrequencyDefault), Units::kMHz);
    EXPECT_EQ(Units::GetScaleUnits(999, Units::kGHz), Units::kHz);
    EXPECT_EQ(Units::GetScaleUnits(1e-3, Units::kVolt), Units::kMilliV);
    EXPECT_EQ(Units::GetScaleUnits(2e-15, Units::kAmpere), Units::kPicoA);
    EXPECT_EQ(Units::GetScaleUnits(0.0, Units::kGHz), Units::kHz);
    EXPECT_EQ(Units::GetScaleUnits(300, Units::kCelsius), Units::kCelsius);
    EXPECT_EQ(Units::GetScaleUnits(5, Units::kNoUnit), Units::kNoUnit);
    EXPECT_EQ(Units::GetScaleUnits(-2e-3, Units::kMeter), Units::kMilliMeter);
    EXPECT_EQ(Units::GetScaleUnits(1.0, Units::kDegree), Units::kDegree);
    EXPECT_EQ(Units::GetScaleUnits(1e-3, Units::kMil), Units::kMil);
    EXPECT_EQ(Units::GetScaleUnits(5e15, Units::kHz), Units::kTHz);
}

TEST(Units, FloatToTextFollowsTheWriteUnitsMode)
{
    EXPECT_EQ(Units::FloatToText(2e9, Units::kGHz), L"2GHz");
    EXPECT_EQ(Units::FloatToText(298.15, Units::kCelsius), L"25cel");
    {
        MustWriteUnitsScope off(false);
        // The number is still converted to GHz; only the unit is left off, so the reader of such a
        // text must know it.
        EXPECT_EQ(Units::FloatToText(2e9, Units::kGHz), L"2");
    }
    // The scope object restored the mode when its block ended.
    EXPECT_TRUE(Units::GetMustWriteUnits());
    // The format is global, so the old one is kept and put back below.
    const AString previous = Units::SetDefaultDoubleFormat(L"%-.15g");
    EXPECT_EQ(Units::FloatToText(1e9, Units::kNoUnit), L"1000000000");
    Units::SetDefaultDoubleFormat(L"%n%s");  // unusable formats fall back to the default
    EXPECT_EQ(Units::FloatToText(0.1, Units::kNoUnit), L"0.1");
    Units::SetDefaultDoubleFormat(previous);
    // Needs 17 significant digits: with fewer, the text would read back as 0.3, a different
    // double.
    EXPECT_EQ(Units::FloatToText(0.1 + 0.2, Units::kNoUnit), L"0.30000000000000004");
}

TEST(Units, ComplexTextsRoundTripWithoutComma)
{
    // Either part may be absent, and a lone j is an imaginary part of 1. A unit after the
    // parentheses scales both parts: (50+1j)kOhm is 5e4 and 1e3.
    struct Case {
        const wchar_t* text;
        double re, im;
    } cases[] = {
        {L"50", 50, 0},       {L"50+2j", 50, 2},   {L"50-2.5j", 50, -2.5}, {L"-3j", 0, -3},
        {L"j", 0, 1},         {L"1 + j2", 1, 2},   {L"(1, 2)", 1, 2},      {L"(1,-2)", 1, -2},
        {L"(50+1j)kOhm", 5e4, 1e3},
    };
    for (const Case& c : cases) {
        std::complex<double> z;
        ASSERT_TRUE(Units::TextToComplex(c.text, z, Units::kNoUnit)) << AString(c.text).UTF8();
        EXPECT_DOUBLE_EQ(z.real(), c.re);
        EXPECT_DOUBLE_EQ(z.imag(), c.im);
        const AString t = Units::ComplexToText(z, Units::kNoUnit);
        EXPECT_EQ(t.Find(L','), -1);
        std::complex<double> back;
        ASSERT_TRUE(Units::TextToComplex(t, back, Units::kNoUnit)) << t.UTF8();
        // Exact equality, so the written text must carry each part in full precision.
        EXPECT_EQ(back, z);
    }
    std::complex<double> z;
    // 1+2 is refused although it is a valid sum: this reader takes one real and one imaginary part
    // and does no arithmetic.
    for (const wchar_t* bad : {L"", L"1+", L"1+2", L"(1,2", L"1+2jj", L"(1,2)xx", L"a+bj", L"1e999j", L"((1,2))"})
        EXPECT_FALSE(Units::TextToComplex(bad, z, Units::kNoUnit)) << AString(bad).UTF8();
    // Refused for the default unit alone, as a text of this form reads with kNoUnit above.
    EXPECT_FALSE(Units::TextToComplex(L"1+2j", z, Units::kCelsius));
}

}  // namespace
