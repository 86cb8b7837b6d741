// The arithmetic of the matching elements against ZRef = 50 + j0: nominal values and display
// texts at a frequency, values typed back, and the guards at zero frequency and zero values.
#include "ui/tools/SmithMatching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Checks MatchArithmetic with tables of elements, each holding two values a and b and the point
// (fromR, fromX) it starts from. Two tests turn elements into text, as nominal values or as label,
// impedance and admittance, and two turn typed text back into a and b; the last covers comparison,
// number formatting and parsing. Resistances and reactances are normalized to 50 ohms, shunt parts
// hold admittances, and a line holds a length factor in a and ohms in b. Element() defaults the
// start point to 1 + j0 and the index to 1, so a row states only what matters to it.
MatchElement Element(int kind, float a, float b, float fromR = 1.0f, float fromX = 0.0f, int index = 1)
{
    return MatchElement{kind, index, a, b, fromR, fromX};
}

TEST(SmithMatchingArithmetic, NominalValuesAtAFrequency)
{
    const MatchArithmetic math;
    struct Case {
        MatchElement e;
        double f;
        const wchar_t* expected;
    };
    // A reactance of -1 is 50 ohms, so C = 1/(2π·1e9·50) = 3.18 pF, and L = 50/(2π·1e9) = 7.96 nH.
    // A shunt conductance of 0.5 reads 50/0.5 = 100 ohms. The transformer's a is an impedance
    // ratio and its text the turns ratio 1/√4 = 0.50. Where a division by zero would arise the
    // text shows 1000 of the unit.
    const Case cases[] = {
        {Element(kMatchStart, 1, -0.5), 1e9, L"50.00-25.00j"},
        {Element(kMatchStart, 0.5, 0.2), 1e9, L"25.00+10.00j"},
        {Element(kMatchSeriesRes, 2, 0), 1e9, L"100.00Ohm"},
        {Element(kMatchSeriesCap, 0, -1), 1e9, L"3.18pF"},
        {Element(kMatchSeriesInd, 0, 1), 1e9, L"7.96nH"},
        {Element(kMatchSeriesLine, 1.2f, 75), 1e9, L"75.0Ohm"},
        {Element(kMatchTransformer, 4, 0), 1e9, L"0.50"},
        {Element(kMatchShuntRes, 0.5f, 0), 1e9, L"100.00Ohm"},
        {Element(kMatchShuntCap, 0, -2), 1e9, L"6.37pF"},  // always shown positive
        {Element(kMatchShuntInd, 0, -1), 1e9, L"7.96nH"},
        // Guards: zero frequency, zero values.
        {Element(kMatchSeriesCap, 0, -1), 0, L"1000.00F"},
        {Element(kMatchSeriesCap, 0, 0), 1e9, L"1000.00F"},
        {Element(kMatchSeriesInd, 0, 1), 0, L"1000.00H"},
        {Element(kMatchShuntCap, 0, 1), 0, L"1000.00F"},
        {Element(kMatchShuntInd, 0, 0), 1e9, L"1000.00H"},
        {Element(kMatchShuntRes, 0, 0), 1e9, L"1.00kOhm"},
        {Element(kMatchTransformer, 0, 0), 1e9, L"1000.00"},
        {Element(kMatchNone, 1, 1), 1e9, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(math.GetElementValueText(c.e, c.f), c.expected) << "kind " << c.e.kind;
    // At zero frequency the factor would be infinite; a huge number that still fits a float stands
    // in for it, so later arithmetic stays finite.
    EXPECT_FLOAT_EQ(MatchArithmetic::HalfWavelengthFactor(0), 9.5e36f);
    // A zero reference is raised to 0.1, which keeps divisions by Z0 defined.
    EXPECT_FLOAT_EQ(MatchArithmetic(0, 0).Z0(), 0.1f);
}

TEST(SmithMatchingArithmetic, DisplayTexts)
{
    const MatchArithmetic math;
    struct Case {
        MatchElement e;
        const wchar_t* label;
        const wchar_t* impedance;
        const wchar_t* admittance;
    };
    // Small parts get more decimals (0.050, 0.0050), large ones an exponent, and zero reads 0.0.
    // For a shunt part the stored value is the admittance, so b = 2 gives the impedance -0.50j.
    // The transformer shows the change from its start point: (3 - 1)·(0.5 - 0.25j) = 1.00 - 0.50j.
    // A zero shunt conductance shows zero on both sides instead of dividing.
    const Case cases[] = {
        {Element(kMatchSeriesCap, 0, -1, 1, 0, 3), L"C3", L"0.0-1.00j", L"0.0+1.00j"},
        {Element(kMatchSeriesRes, 0.05f, 0), L"R1", L"0.050+0.0j", L"20.00+0.0j"},
        {Element(kMatchSeriesRes, 123456, 0), L"R1", L"1e+05+0.0j", L"8e-06+0.0j"},
        {Element(kMatchSeriesInd, 0, 0.005f), L"L1", L"0.0+0.0050j", L"0.0-200.00j"},
        {Element(kMatchShuntRes, 0.5f, 0), L"R1", L"2.00+0.0j", L"0.50+0.0j"},
        {Element(kMatchShuntRes, 0, 0), L"R1", L"0.0+0.0j", L"0.0+0.0j"},
        {Element(kMatchShuntCap, 0, 2), L"C1", L"0.0-0.50j", L"0.0+2.00j"},
        {Element(kMatchTransformer, 3, 0, 0.5f, -0.25f, 2), L"TR2", L"1.00-0.50j", L"0.80+0.40j"},
        {Element(kMatchStart, 1, -0.5, 1, -0.5, 0), L"Z0", L"1.00-0.50j", L"0.80+0.40j"},
        // A matched series line turns by half its angle: 0.6 rad.
        {Element(kMatchSeriesLine, 1.2f, 50), L"TL1", L"34.4 deg", L""},
        // A line without impedance: its angle alone gives the length (no 0/0).
        {Element(kMatchSeriesLine, 1.2f, 0), L"TL1", L"34.4 deg", L""},
    };
    for (const Case& c : cases) {
        const MatchArithmetic::Texts t = math.GetElementTexts(c.e, 1e9);
        EXPECT_EQ(t.label, c.label);
        EXPECT_EQ(t.impedance, c.impedance) << "kind " << c.e.kind;
        EXPECT_EQ(t.admittance, c.admittance) << "kind " << c.e.kind;
    }
}

TEST(SmithMatchingArithmetic, NominalValuesTypedBack)
{
    const MatchArithmetic math;
    struct Case {
        MatchElement e;
        const wchar_t* text;
        double f;
        float a;
        float b;
    };
    // Metres for each unit of a line's a, about 0.0239 at 1 GHz; a typed length of 0.01 m
    // therefore becomes a = 0.419.
    const float k1 = 3e8f / (2.0f * 6.2831852e9f);  // K at 1 GHz
    // The label before "=" is optional. 1 pF in shunt gives 2π·1e9·1e-12·50 = 0.314, and a turns
    // ratio of 0.5 gives 1/0.5² = 4 while the old b of 3 is cleared. Where the value would be
    // infinite it is limited to 1000 in magnitude, with the sign depending on the element and on
    // which input is zero.
    const Case cases[] = {
        {Element(kMatchSeriesCap, 0, 0), L"C1=3.18pF", 1e9, 0, -1.0008f},
        {Element(kMatchSeriesRes, 0, 0), L"100ohm", 1e9, 2, 0},
        {Element(kMatchSeriesRes, 7, 0), L"abc", 1e9, 0, 0},  // unreadable: 0
        {Element(kMatchSeriesInd, 0, 0), L"7.9577nH", 1e9, 0, 1},
        {Element(kMatchShuntCap, 0, 0), L"1pF", 1e9, 0, 0.314159f},
        {Element(kMatchShuntInd, 0, 0), L"7.9577nH", 1e9, 0, -1},
        {Element(kMatchShuntInd, 0, 0), L"1nH", 0, 0, 1000},
        {Element(kMatchSeriesCap, 0, 0), L"0", 1e9, 0, -1000},
        {Element(kMatchSeriesCap, 0, 0), L"1pF", 0, 0, 1000},
        {Element(kMatchShuntRes, 0, 0), L"0", 1e9, 1000, 0},
        {Element(kMatchShuntRes, 0, 0), L"25", 1e9, 2, 0},
        {Element(kMatchTransformer, 0, 3), L"TR1=0.5", 1e9, 4, 0},
        {Element(kMatchStart, 0, 0), L"Z0=50.00-25.00j", 1e9, 1, -0.5f},
        {Element(kMatchStart, 0, 0), L"75", 1e9, 1.5f, 0},
        // A line typed with its length, or with its impedance alone (the length kept).
        {Element(kMatchSeriesLine, 1.2f, 50), L"TL1=75ohm,0.01m", 1e9, 0.01f / k1, 75},
        {Element(kMatchSeriesLine, 1.2f, 50), L"TL1=50", 1e9, 1.2f, 50},
        {Element(kMatchNone, 3, 3), L"1", 1e9, 0, 0},
    };
    for (const Case& c : cases) {
        // Works on a copy so that kind and fromR can be compared with the untouched row
        // afterwards.
        MatchElement e = c.e;
        math.SetElementFromValueText(e, c.text, c.f);
        // The tolerance is relative for large values and absolute below 1: a limit value of 1000
        // may be off by 1, a value of 0.3 by 0.001. The rounding of 3.18pF needs this room.
        EXPECT_NEAR(e.a, c.a, 1e-3 * std::max(1.0f, std::fabs(c.a))) << "text " << AString(c.text).UTF8();
        EXPECT_NEAR(e.b, c.b, 1e-3 * std::max(1.0f, std::fabs(c.b))) << "text " << AString(c.text).UTF8();
        EXPECT_EQ(e.kind, c.e.kind);
        EXPECT_EQ(e.fromR, c.e.fromR);
    }
}

TEST(SmithMatchingArithmetic, TypedImpedancesAndAdmittances)
{
    const MatchArithmetic math;
    struct Case {
        MatchElement e;
        bool admittance;
        const wchar_t* text;
        float a;
        float b;
    };
    // Typed values are normalized already, so no 50 enters here. An entry of the other kind is
    // inverted: 1/(0.5j) = -2j for the series capacitor. The transformer undoes its display
    // formula, 1.5/0.5 + 1 = 4. The sign of a typed susceptance is dropped for the shunt capacitor
    // but kept for the shunt inductor.
    const Case cases[] = {
        {Element(kMatchSeriesCap, 0, 0), false, L"0-2j", 0, -2},
        {Element(kMatchSeriesCap, 0, 0), true, L"0+0.5j", 0, -2},
        {Element(kMatchShuntCap, 0, 0), false, L"0-2j", 0, 0.5f},
        {Element(kMatchShuntCap, 0, 0), true, L"0-0.5j", 0, 0.5f},  // the magnitude
        {Element(kMatchShuntInd, 0, 0), true, L"0-0.5j", 0, -0.5f},
        {Element(kMatchShuntRes, 0, 0), false, L"4", 0.25f, 0},
        {Element(kMatchShuntRes, 0, 0), true, L"0.25", 0.25f, 0},
        {Element(kMatchTransformer, 0, 0, 0.5f, 0), false, L"1.5+0j", 4, 0},
        {Element(kMatchSeriesRes, 0, 0), false, L"nonsense", 0, 0},
        // 30 degrees of a matched series line: twice the length.
        {Element(kMatchSeriesLine, 0, 50), false, L"30deg", 1.0472f, 50},
    };
    for (const Case& c : cases) {
        MatchElement e = c.e;
        if (c.admittance)
            math.ApplyAdmittanceText(e, c.text);
        else
            math.ApplyImpedanceText(e, c.text);
        EXPECT_NEAR(e.a, c.a, 1e-4) << AString(c.text).UTF8();
        EXPECT_NEAR(e.b, c.b, 1e-4) << AString(c.text).UTF8();
    }
}

TEST(SmithMatchingArithmetic, NearEqualityAndParts)
{
    EXPECT_TRUE(MatchArithmetic::IsZero(0.0f));
    // The test for zero is exact: even a tiny value is not taken as zero.
    EXPECT_FALSE(MatchArithmetic::IsZero(1e-30f));
    // A NaN never compares as equal, even with wide tolerances.
    EXPECT_FALSE(MatchArithmetic::IsNearlyEqual(std::nan(""), 0, 1, 1, 1));
    EXPECT_TRUE(MatchArithmetic::IsNearlyEqual(1.0, 1.0 + 1e-15, 1.0, 1e-14, 0));
    EXPECT_FALSE(MatchArithmetic::IsNearlyEqual(1.0, 1.1, 1.0, 0, 0));
    EXPECT_EQ(MatchArithmetic::FormatPart(0.05f, false), L"0.050");
    EXPECT_EQ(MatchArithmetic::FormatPart(123456.0f, false), L"1e+05");
    EXPECT_EQ(MatchArithmetic::FormatPart(0.0f, true), L"0.0");
    EXPECT_EQ(MatchArithmetic::FormatPart(-1.5f, false), L"-1.50");
    // Start values that neither text contains, so a parse that left its arguments alone would be
    // noticed.
    float re = 9, im = 9;
    MatchArithmetic::ParseComplexText(L"Z1=1-2j", re, im);
    EXPECT_FLOAT_EQ(re, 1);
    EXPECT_FLOAT_EQ(im, -2);
    // Unreadable text overwrites the earlier 1 and -2 with zeros instead of keeping them.
    MatchArithmetic::ParseComplexText(L"what", re, im);
    EXPECT_FLOAT_EQ(re, 0);
    EXPECT_FLOAT_EQ(im, 0);
}

}  // namespace
