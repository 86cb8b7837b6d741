/*
 * Checks how sweep texts become lists of points in SI units and how those points are written back
 * as text. The tables of texts go through Points, which parses into a fresh Sweep and gives an
 * empty vector on failure, so that an empty result stands for an error. Other tests build the
 * sweep with CreateSweep, which ties it to a variable, and the last ones exercise the definition
 * alone: its split into ranges and its round trip through an io::CBlock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/host/values/Sweep.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/Variable.h"

namespace {

std::vector<double> Points(const wchar_t* text, int units = Units::kNoUnit, AString* error = nullptr)
{
    SweepDefinition def(L"x", text);
    Sweep sweep(L"x", units);
    if (!def.ParseSweepData(sweep, true)) {
        // On success the caller's error text is left as it was.
        if (error)
            *error = def.GetLastError();
        return {};
    }
    return sweep.GetValues();
}

TEST(Sweep, LinearStepIncludesItsStopValue)
{
    const std::vector<double> p = Points(L"LIN 0 0.3 0.1");
    // In doubles 0.3 / 0.1 falls just below 3 and 3 * 0.1 just above 0.3. Four points with an
    // exact last one therefore need a count that tolerates rounding and a stop taken as written.
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p.back(), 0.3);
    EXPECT_EQ(Points(L"LIN 0 1 0.5"), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(Points(L"lin 1 0 -0.25").size(), 5u);
    EXPECT_EQ(Points(L"LIN 0 1 0.3").size(), 4u);  // 0 0.3 0.6 0.9: the stop is not a point
    // A zero step is accepted only because start and stop are equal; LIN 0 1 0 is an error below.
    EXPECT_EQ(Points(L"LIN 2 2 0"), (std::vector<double>{2}));
    EXPECT_EQ(Points(L"LIN 1GHz 2GHz 0.1GHz").size(), 11u);
    EXPECT_EQ(Points(L"LIN 1GHz 2GHz 0.1GHz").back(), 2e9);
}

TEST(Sweep, CountKinds)
{
    // DEC and OCT count points per decade or octave: DEC 1 1000 10 has 3 * 10 + 1 = 31 and OCT 1
    // 16 2 has 4 * 2 + 1 = 9. DEC 1 500 10 spans 2.69 decades, so it ends after 26 whole steps at
    // 10^2.6, about 398, and the stop is not added. LINC and ESTP give the total count. Segments
    // add up: LIN 0 1 0.5 7 DEC 1 10 2 has 3 + 1 + 3 = 7 points.
    struct Case {
        const wchar_t* text;
        size_t count;
        double first, last;
    } cases[] = {
        {L"LINC 1GHz 2GHz 11", 11, 1e9, 2e9},
        {L"LINC 5 5 1", 1, 5, 5},
        {L"DEC 1 1000 10", 31, 1, 1000},
        {L"DEC 1MHz 1GHz 1", 4, 1e6, 1e9},
        {L"DEC 1 500 10", 27, 1, std::pow(10.0, 2.6)},
        {L"OCT 1 16 2", 9, 1, 16},
        {L"OCT 16 1 1", 5, 16, 1},
        {L"ESTP 1 100 3", 3, 1, 100},
        {L"1 2 5", 3, 1, 5},
        {L"1,2,,5", 3, 1, 5},
        {L"LIN 0 1 0.5 7 DEC 1 10 2", 7, 0, 10},
    };
    for (const Case& c : cases) {
        const std::vector<double> p = Points(c.text);
        ASSERT_EQ(p.size(), c.count) << AString(c.text).UTF8();
        EXPECT_NEAR(p.front(), c.first, std::fabs(c.first) * 1e-12);
        EXPECT_NEAR(p.back(), c.last, std::fabs(c.last) * 1e-12) << AString(c.text).UTF8();
    }
    const std::vector<double> dec = Points(L"DEC 1 100 2");
    // Two points per decade make the ratio 10^(1/2), about 3.162.
    EXPECT_NEAR(dec[1], std::sqrt(10.0), 1e-12);
}

TEST(Sweep, BadTextsGiveAnError)
{
    // Besides malformed texts, this covers ranges with far too many points: LIN 0 1 1e-300 would
    // need about 1e300, and DEC 1e-300 1e300 1000000 spans 600 decades, so 6e8. A logarithmic
    // sweep cannot start at 0 or below.
    for (const wchar_t* t : {L"", L"LIN 0 1", L"LIN 0 1 -0.1", L"LIN 0 1 0", L"LINC 0 1 0", L"LINC 0 1 2.5",
                             L"DEC 0 10 5", L"DEC -1 10 5", L"OCT 1 2 x", L"ESTP 1 10 abc", L"1 2 zz",
                             L"LIN 0 1 1e-300", L"LINC 0 1 1e12", L"DEC 1e-300 1e300 1000000", L"1+2j",
                             L"LIN 0 inf 1"}) {
        AString error;
        EXPECT_TRUE(Points(t, Units::kNoUnit, &error).empty()) << AString(t).UTF8();
        EXPECT_FALSE(error.empty()) << AString(t).UTF8();
    }
}

TEST(Sweep, PointCapAndSubsweep)
{
    SweepDefinition big(L"x", L"LINC 0 1 1000001");
    Sweep sweep(L"x", Units::kNoUnit);
    // One point over a million exceeds the default cap, and the sweep stays empty.
    EXPECT_FALSE(big.ParseSweepData(sweep, true));
    EXPECT_EQ(sweep.GetCount(), 0);
    sweep.SetMaxPoints(10);
    EXPECT_TRUE(SweepDefinition(L"x", L"LINC 0 1 10").ParseSweepData(sweep, true));
    // The cap applies to the whole text, not to each segment: 10 + 1 = 11 points against 10.
    EXPECT_FALSE(SweepDefinition(L"x", L"LINC 0 1 10 5").ParseSweepData(sweep, true));
    EXPECT_FALSE(SweepDefinition(L"x", L"LIN 0 1 0.1").ParseSweepData(sweep, true));
    EXPECT_TRUE(SweepDefinition(L"x", L"LINC 0 1 5").ParseSweepData(sweep, true));
    EXPECT_TRUE(SweepDefinition(L"x", L"7").ParseSweepData(sweep, false));  // appends
    const Subsweep sub = sweep.CreateSubsweep(true);
    EXPECT_EQ(sub.name, L"x");
    // Five points from LINC 0 1 5 and the appended 7.
    EXPECT_EQ(sub.values.size(), 6u);
    // The subsweep refers to the sweep itself, so it must not be used after the sweep is gone.
    EXPECT_EQ(sub.sweep, &sweep);
    EXPECT_TRUE(sweep.CreateSubsweep(false).values.empty());
}

TEST(Sweep, TemperaturesStepInTheirOwnUnit)
{
    Variable* temp = Value::GetIntrinsicVariable(val::kIntrinsicTemp);
    ASSERT_NE(temp, nullptr);
    SweepDefinition def(val::kIntrinsicTemp, L"LIN 25 45 10");
    std::unique_ptr<Sweep> sweep(def.CreateSweep(nullptr));
    ASSERT_TRUE(sweep);
    ASSERT_EQ(sweep->GetCount(), 3);
    // Bare numbers take the variable's unit: 25 + 273.15 = 298.15. The step is a difference of 10
    // degrees, not the temperature 10cel, which would be 283.15.
    EXPECT_DOUBLE_EQ(sweep->GetValue(0), 298.15);
    EXPECT_DOUBLE_EQ(sweep->GetValue(2), 318.15);
    EXPECT_EQ(sweep->GetSingleValueText(1), L"35cel");
    std::vector<double> p = Points(L"LIN 0dBm 10dBm 5");
    ASSERT_EQ(p.size(), 3u);
    // The step is taken in dBm, so the middle point is 5 dBm, or 10^0.5 mW, and not the mean of
    // the two powers.
    EXPECT_NEAR(p[1], std::pow(10.0, 0.5) * 1e-3, 1e-15);
}

TEST(Sweep, ValueTextsReadBackToTheSameValues)
{
    SweepDefinition def(val::kIntrinsicF, L"LIN 1GHz 2GHz 0.25GHz 2.5e9");
    std::unique_ptr<Sweep> sweep(def.CreateSweep(nullptr));
    ASSERT_TRUE(sweep);
    EXPECT_EQ(sweep->GetVariable(), Value::GetIntrinsicVariable(L"F"));
    std::vector<AString> texts;
    // Five points from the LIN range and one single value.
    EXPECT_EQ(sweep->GetValuesText(texts), 6);
    EXPECT_EQ(texts[0], L"1GHz");
    // This value was written without a unit, and its text comes out in Hz.
    EXPECT_EQ(texts[5], L"2500000000Hz");
    for (int i = 0; i < sweep->GetCount(); ++i) {
        double si = 0;
        ASSERT_TRUE(Units::TextToFloat(texts[static_cast<size_t>(i)], si, Units::kNoUnit));
        EXPECT_EQ(si, sweep->GetValue(i));
    }
    EXPECT_EQ(sweep->GetSingleValueText(99), L"");
}

TEST(Sweep, VariablesOfTheServer)
{
    VariableServer design;
    design.AddVariable(L"w", L"2mm");
    design.AddVariable(L"n", 3.0);
    // With n = 3, the stop (n)mm is 3mm and the count is 3, giving 1, 2 and 3 mm.
    SweepDefinition def(L"w", L"LINC 1mm (n)mm n");
    std::unique_ptr<Sweep> sweep(def.CreateSweep(&design));
    ASSERT_TRUE(sweep) << def.GetLastError().UTF8();
    EXPECT_EQ(sweep->GetVariable(), design.ResolveVariable(L"w"));
    ASSERT_EQ(sweep->GetCount(), 3);
    EXPECT_DOUBLE_EQ(sweep->GetValue(2), 3e-3);
    SweepDefinition unknown(L"w", L"1 q");
    EXPECT_EQ(unknown.CreateSweep(&design), nullptr);
}

TEST(SweepDefinition, SegmentsAndTypeNames)
{
    // A keyword takes the three tokens after it and a token outside such a group is a single
    // value, so this text makes four ranges.
    SweepDefinition def(L"x", L"1GHz LINC 1 2 11 dec 1 10 5 3");
    std::vector<SweepRange> r;
    ASSERT_TRUE(def.GetSweepDataInStruct(r));
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].type, SweepRange::kSingle);
    EXPECT_EQ(r[0].start, L"1GHz");
    EXPECT_EQ(r[1].type, SweepRange::kLinearCount);
    EXPECT_EQ(r[1].step, L"11");
    EXPECT_EQ(r[2].type, SweepRange::kDecade);
    EXPECT_EQ(SweepDefinition::GetSweepTypeName(r[1].type), L"LINC");
    EXPECT_EQ(SweepDefinition::GetSweepTypeName(0), L"");
    EXPECT_EQ(SweepDefinition::GetSweepTypeName(99), L"");
    r.clear();
    EXPECT_FALSE(SweepDefinition(L"x", L"1 OCT 1 2").GetSweepDataInStruct(r));
    // OCT lacks its third argument, and the valid 1 before it is not handed out either.
    EXPECT_TRUE(r.empty());
    // Blanks and commas inside parentheses do not split, so a function call stays one token.
    const std::vector<AString> tokens = SweepDefinition::SplitSweepText(L" max(1, 2)\t3,4 ");
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0], L"max(1, 2)");
}

TEST(SweepDefinition, BlockRoundTripAndBadBlocks)
{
    SweepDefinition def(L"F", L"LIN 1GHz 2GHz 0.1GHz", 2);
    // The offset and the sync number 2 are set so that the comparison after reading covers them
    // too.
    def.SetOffset(true);
    io::CBlock block(SweepDefinition::GetDataKeyword());
    def.Write(block);
    const std::string text = io::WriteBlockText(block);
    io::CBlock back;
    ASSERT_TRUE(io::ReadBlockText(text, back).ok);
    SweepDefinition read;
    EXPECT_EQ(read.Read(back), io::kReadOK);
    EXPECT_EQ(read, def);
    std::unique_ptr<SweepDefinition> clone(def.Clone());
    EXPECT_EQ(*clone, def);
    clone->SetSyncNumber(0);
    EXPECT_NE(*clone, def);

    io::CBlock missing(SweepDefinition::GetDataKeyword());
    missing << io::CBlock_named_value(L"Variable", io::CBlock_value(AString(L"F")));
    EXPECT_EQ(read.Read(missing), io::kReadMissing);
    EXPECT_EQ(read.GetReadError(), io::kReadMissing);
    io::CBlock wrongType(SweepDefinition::GetDataKeyword());
    wrongType << io::CBlock_named_value(L"Variable", io::CBlock_value(3));
    wrongType << io::CBlock_named_value(L"Data", io::CBlock_value(AString(L"1")));
    EXPECT_EQ(read.Read(wrongType), io::kReadBadData);
    io::CBlock badSync(SweepDefinition::GetDataKeyword());
    badSync << io::CBlock_named_value(L"Variable", io::CBlock_value(AString(L"x")));
    badSync << io::CBlock_named_value(L"Data", io::CBlock_value(AString(L"1 2")));
    badSync << io::CBlock_named_value(L"Synchronize", io::CBlock_value(AString(L"two")));
    // A bad Synchronize entry is dropped while the rest is kept, unlike a missing Data or a
    // Variable of the wrong type, which fail the read.
    EXPECT_EQ(read.Read(badSync), io::kReadPartDropped);
    EXPECT_EQ(read.GetSweepText(), L"1 2");
}

}  // namespace
