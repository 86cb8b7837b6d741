/*
 * Tests SValueRange and CValueValidation with GoogleTest: what a range contains and how it is
 * worded, how typed text splits into value and unit, and which message a refused value leaves.
 * Most tests give the validator a local TestDesign, whose known variables yield the expected
 * numbers. Some run many inputs through one validator, which also shows that an old error does not
 * carry over. Others check state shared outside the validator, such as the current parser and the
 * message box handler.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/host/core/Assert.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/ValueDesign.h"
#include "platform/host/values/Variable.h"
#include "ui/setup/ValueValidation.h"

namespace {

// A design with project and design variables; its error object is the parser's message.
class TestDesign : public IValueDesign {
public:
    // The expected numbers rest on these three: w is 2 mm, so 0.002 in SI; n is a bare 4; $len
    // sits on the project server. Changing w or n changes the results expected below.
    TestDesign()
    {
        design.AddVariable(L"w", L"2mm");
        design.AddVariable(L"n", 4.0);
        project.AddVariable(L"$len", L"1cm");
    }
    IVariableServer* GetProjectVariableServer() override { return &project; }
    IVariableServer* GetEditorVariableServer() override { return &design; }
    IVariableServer* GetHierarchyVariableServer() override { return nullptr; }
    VariableServer* GetDesignVariables() override { return &design; }
    VariableServer* GetProjectVariables() override { return &project; }
    bool GetParseErrorText(AString& text) override
    {
        if (!keepsErrors)
            return false;
        text = L"parse: " + val::GetLastParseError();
        return true;
    }
    VariableServer design, project;
    bool keepsErrors = true;
};

// The defaults give 0 <= x < 1e30 in any unit, with empty text refused, so a case spells out only
// what differs.
SValueRange Range(const wchar_t* name, double lo = 0, double hi = 1e30, bool loIn = true, bool hiIn = false,
                  bool empty = false, int unitType = Units::kAnyUnit)
{
    SValueRange r;
    r.Init(name, lo, hi, loIn, hiIn, empty, unitType);
    return r;
}

TEST(ValueRange, ContainsAndText)
{
    const SValueRange r = Range(L"Freq", 1, 10, true, false);
    EXPECT_TRUE(r.Contains(1));
    EXPECT_TRUE(r.Contains(9.99));
    EXPECT_FALSE(r.Contains(10));
    EXPECT_FALSE(r.Contains(0.5));
    // Ordered comparisons with NaN are all false, so a check written as "not below and not above"
    // would let it in.
    EXPECT_FALSE(r.Contains(std::nan("")));
    EXPECT_EQ(r.GetRangeText(), L"1 <= Freq < 10");
    EXPECT_EQ(Range(L"N", 0, 5, false, true).GetRangeText(), L"0 < N <= 5");
    EXPECT_EQ(SValueRange().GetRangeText(), L" >= 0");
    EXPECT_EQ(Range(L"X").GetRangeText(), L"X >= 0");
    EXPECT_EQ(Range(L"X", 0, 1e30, false).GetRangeText(), L"X > 0");
    EXPECT_EQ(Range(L"X", -1e30, 5, true, true).GetRangeText(), L"X <= 5");
    EXPECT_EQ(Range(L"X", -1e30, 1e30).GetRangeText(), L"-inf < X < inf");
    // A refused value beyond a bound at +-1e30 names the bounds; other values keep the text.
    EXPECT_EQ(Range(L"X", -1e30, 1e30, false, false).GetRangeText(1e40), L"-1e+30 < X < 1e+30");
    // 1e30 lies on an excluded bound and is refused, so the bounds are named. On the next line the
    // bound is included, the value is in range and the text keeps its infinities.
    EXPECT_EQ(Range(L"X", -1e30, 1e30, false, false).GetRangeText(1e30), L"-1e+30 < X < 1e+30");
    EXPECT_EQ(Range(L"X", -1e30, 1e30, true, true).GetRangeText(1e30), L"-inf < X < inf");
    EXPECT_EQ(Range(L"X").GetRangeText(-1), L"X >= 0");
    SValueRange d;
    EXPECT_FALSE(d.m_bEmptyAllowed);
    EXPECT_EQ(d.m_nUnitType, Units::kAnyUnit);
    EXPECT_TRUE(d.Contains(1e29));
    EXPECT_FALSE(d.Contains(1e30));
}

// Each row holds the typed text and the field's unit, then what both must become. A unit in the
// text beats the field's (1GHz against MHz), a unitless value such as 2*n takes the field's, and
// 2*w empties it, since scaling 0.004 by mm again would give a wrong length.
TEST(ValueValidation, SplitsTextAndUnit)
{
    TestDesign design;
    CValueValidation v(&design);
    struct Case {
        const wchar_t* text;
        const wchar_t* unit;
        const wchar_t* outText;
        const wchar_t* outUnit;
        int unitType;
    } cases[] = {
        {L" 1GHz ", L"MHz", L"1", L"GHz", Units::kFrequency},
        {L"5", L"GHz", L"5", L"GHz", Units::kFrequency},
        {L"5", L"", L"5", L"", Units::kUnitless},
        {L"2*n", L"mm", L"2*n", L"mm", Units::kLength},
        {L"2*w", L"mm", L"2*w", L"", Units::kUnitless},  // w has a unit: the value is SI already
        {L"(2*n)mm", L"", L"2*n", L"mm", Units::kLength},
        {L"$len+w", L"", L"$len+w", L"", Units::kUnitless},
        {L"", L"GHz", L"", L"", Units::kUnitless},
    };
    for (const Case& c : cases) {
        AString text = c.text, unit = c.unit;
        // Starts at a value no row expects, so a call that leaves the type unset fails.
        int unitType = -5;
        ASSERT_TRUE(v.ValidateValueText(text, unit, unitType)) << AString(c.text).UTF8() << v.GetLastError().UTF8();
        EXPECT_EQ(text, c.outText);
        EXPECT_EQ(unit, c.outUnit);
        EXPECT_EQ(unitType, c.unitType) << AString(c.text).UTF8();
    }
    EXPECT_TRUE(Units::GetMustWriteUnits());
}

// In numbers: 3GHz is 3e9 and fails against 2e9; 1ns is a time where a frequency is wanted, while
// 7 without a unit passes. -w is -0.002 and would fail >= 0 as a plain number, but it is an
// expression.
TEST(ValueValidation, RangeChecksAndMessages)
{
    TestDesign design;
    CValueValidation v(&design);
    struct Case {
        const wchar_t* text;
        const wchar_t* unit;
        SValueRange range;
        bool ok;
        const wchar_t* message;
    } cases[] = {
        {L"1GHz", L"", Range(L"Freq", 0, 2e9), true, L""},
        {L"3GHz", L"", Range(L"Freq", 0, 2e9), false, L"Invalid value range. It should be 0 <= Freq < 2e+09."},
        {L"-1", L"", Range(L"Count"), false, L"Invalid value range. It should be Count >= 0."},
        {L"", L"", Range(L"Stop"), false, L"'Stop' is empty."},
        {L"", L"", Range(L"Stop", 0, 1e30, true, false, true), true, L""},
        {L"1ns", L"", Range(L"Freq", 0, 1e30, true, false, false, Units::kFrequency), false, L"Invalid unit type."},
        {L"7", L"", Range(L"Freq", 0, 1e30, true, false, false, Units::kFrequency), true, L""},
        {L"-w", L"mm", Range(L"Width"), true, L""},  // an expression gets no range test
        {L"2*", L"", Range(L"Width"), false, L"Wrong expression in 'Width'.\nparse: The expression ends too early."},
        // Beyond a bound the text would leave out: both bounds named.
        {L"1e40", L"", Range(L"Start", -1e30, 1e30, false, false), false,
         L"Invalid value range. It should be -1e+30 < Start < 1e+30."},
        {L"-1e40", L"", Range(L"Start", -1e30, 5, false, true), false,
         L"Invalid value range. It should be -1e+30 < Start <= 5."},
        {L"1e40", L"", Range(L"Count"), false, L"Invalid value range. It should be 0 <= Count < 1e+30."},
        {L"6", L"", Range(L"Start", -1e30, 5, false, true), false, L"Invalid value range. It should be Start <= 5."},
        {L"1e29", L"", Range(L"Start", -1e30, 1e30, false, false), true, L""},
    };
    for (const Case& c : cases) {
        AString text = c.text, unit = c.unit;
        EXPECT_EQ(v.ValidateInRange(text, unit, c.range), c.ok) << AString(c.text).UTF8();
        // The message is compared on success too. One validator runs through the rows, so an
        // accepted row after a refused one shows that the old error was cleared.
        EXPECT_EQ(v.GetLastError(), c.message) << AString(c.text).UTF8();
    }
    design.keepsErrors = false;
    AString text = L"2*", unit;
    EXPECT_FALSE(v.ValidateInRange(text, unit, Range(L"W")));
    EXPECT_EQ(v.GetLastError(), L"Wrong expression in 'W'.\nInvalid data found.");
}

TEST(ValueValidation, OnlyNumbersWhenVariablesAreNotAllowed)
{
    TestDesign design;
    CValueValidation v(&design);
    v.m_bVariablesAllowed = false;
    AString text = L"2*w", unit;
    int type = 0;
    EXPECT_FALSE(v.ValidateValueText(text, unit, type));
    EXPECT_EQ(v.GetLastError(), L"Invalid value, only a number is accepted. ");
    // No variable here, yet it is refused: the operator makes it an expression.
    text = L"2*3";
    EXPECT_FALSE(v.ValidateValueText(text, unit, type));
    text = L"2GHz";
    EXPECT_TRUE(v.ValidateValueText(text, unit, type));
    EXPECT_EQ(unit, L"GHz");
    FloatValue f;
    EXPECT_FALSE(v.ParseFloatValue(L"n", f));
    EXPECT_EQ(f.GetValue(), 0.0);
}

TEST(ValueValidation, ValidationOffAcceptsAnythingUnchanged)
{
    TestDesign design;
    CValueValidation v(&design);
    v.m_bValidationOn = false;
    AString text = L"  ???  ", unit = L"GHz";
    EXPECT_TRUE(v.Validate(text, unit, Range(L"X")));
    EXPECT_EQ(text, L"  ???  ");
    EXPECT_EQ(unit, L"GHz");
    v.m_bValidationOn = true;
    EXPECT_FALSE(v.Validate(text, unit, Range(L"X")));
}

TEST(ValueValidation, CreatesUnknownVariablesOnlyWhenMessagesAreShown)
{
    TestDesign design;
    CValueValidation v(&design);
    AString text = L"q*2", unit;
    // A quiet check must leave no trace: q is not created, and the message switch is on again
    // afterwards.
    EXPECT_FALSE(v.ValidateQuietly(text, unit));
    EXPECT_EQ(design.design.ResolveVariable(L"q"), nullptr);
    EXPECT_TRUE(v.m_bShowMessages);
    int type = 0;
    EXPECT_TRUE(v.ValidateValueText(text, unit, type));
    EXPECT_NE(design.design.ResolveVariable(L"q"), nullptr);
    text = L"$p+1";
    EXPECT_TRUE(v.ValidateValueText(text, unit, type));
    EXPECT_NE(design.project.ResolveVariable(L"$p"), nullptr);
    // Neither may stay set after the calls: a pointer to something local to this test would dangle
    // once it returns.
    EXPECT_EQ(Value::GetValueParser(), nullptr);
    EXPECT_EQ(VariableNameSpace::Current(), nullptr);
}

TEST(ValueValidation, ParseFloatValue)
{
    TestDesign design;
    CValueValidation v(&design);
    FloatValue f(5.0, Units::kGHz);
    ASSERT_TRUE(v.ParseFloatValue(L"2GHz", f));
    EXPECT_EQ(f.GetValue(), 2e9);
    EXPECT_EQ(f.GetUnits(), Units::kGHz);
    ASSERT_TRUE(v.ParseFloatValue(L"w*2", f));
    EXPECT_DOUBLE_EQ(f.GetValue(), 4e-3);
    EXPECT_FALSE(v.ParseFloatValue(L"1+2j", f));
    // With messages off zz is not created as a variable, so the parse fails and the target ends at
    // 0.
    v.m_bShowMessages = false;
    EXPECT_FALSE(v.ParseFloatValue(L"zz", f));
    EXPECT_EQ(f.GetValue(), 0.0);
    // The caller owns the result, hence the unique_ptr. n has no unit and takes mm, so 4 becomes
    // 0.004.
    std::unique_ptr<Value> parsed(v.ParseValue(L"n", L"mm"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->GetExplicitUnits(), Units::kMilliMeter);
    EXPECT_DOUBLE_EQ(parsed->GetValue(), 4e-3);
    // w brings its own unit, so mm is not applied and the value stays 0.002.
    parsed.reset(v.ParseValue(L"w", L"mm"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->GetExplicitUnits(), Units::kNoUnit);
    EXPECT_DOUBLE_EQ(parsed->GetValue(), 2e-3);
}

TEST(ValueValidation, ShowsErrorsOnlyWithMessagesOn)
{
    TestDesign design;
    CValueValidation v(&design);
    std::vector<AString> shown;
    // The handler is static and the lambda refers to the local list, so the previous handler must
    // be put back before the test returns.
    auto previous = CValueValidation::SetMessageBoxHandler([&](const AString& t) { shown.push_back(t); });
    AString text, unit;
    v.ValidateInRange(text, unit, Range(L"Start"));
    v.ShowError();
    v.m_bShowMessages = false;
    v.ShowError();
    CValueValidation::SetMessageBoxHandler(previous);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], L"'Start' is empty.");
}

TEST(ValueValidation, NullDesignIsReportedAndStillChecks)
{
    // Must exist before the validator, whose constructor raises the assertion.
    brv::ScopedAssertCapture capture;
    CValueValidation v(nullptr);
    EXPECT_TRUE(capture.Has("pIDesign", "ValueValidation"));
    AString text = L"1GHz", unit;
    int type = 0;
    EXPECT_TRUE(v.ValidateValueText(text, unit, type));
    // Unlike 1GHz, this needs a variable, and without a design there is no parser message to
    // quote.
    text = L"w";
    EXPECT_FALSE(v.ValidateValueText(text, unit, type));
    EXPECT_EQ(v.GetLastError(), L"Invalid data found.");
}

}  // namespace
