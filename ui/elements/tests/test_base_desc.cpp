// The unit a description dialog shows a catalogue default in.
#include <gtest/gtest.h>

#include "netlist/SourceModelCatalog.h"
#include "platform/host/values/Units.h"
#include "ui/elements/BaseDescDlg.h"

// A value of 2.5e9 is expected in GHz, where it reads 2.5, and not in MHz, where it reads 2500.
// The sign plays no part in the choice, and zero takes the default unit of its kind.
TEST(BaseDesc, BestDisplayUnitGivesTheSmallestShownValueOfAtLeastOne)
{
    struct Case {
        double si;
        int unitKind;
        int unit;
    };
    const Case cases[] = {
        {2.5e9, Units::kFrequency, Units::kGHz},
        {-2.5e9, Units::kFrequency, Units::kGHz},
        {3.6864e6, Units::kFrequency, Units::kMHz},
        {0, Units::kFrequency, Units::GetDefaultUnits(Units::kFrequency)},
        {0.5, Units::kFrequency, Units::kHz},  // no unit reaches 1: the first
        {2.5, Units::kUnitless, Units::kNoUnit},
    };
    for (const Case& c : cases) EXPECT_EQ(BestDisplayUnit(c.si, c.unitKind), c.unit) << c.si << " " << c.unitKind;
}

// The unit affects only the display: br is expected in MHz, where it reads 3.6864, yet GetValue
// still returns 3686400.
TEST(BaseDesc, DefaultValueOfShowsTheDefaultInItsBestUnit)
{
    // A fatal check, because the pointer is dereferenced in the lines below.
    const SourceModelDescriptor* gsm = TheSourceModelCatalog.FindModel(L"GSM", L"MODULATE");
    ASSERT_NE(gsm, nullptr);
    const Value br = DefaultValueOf(*gsm->FindParam(L"br"));
    EXPECT_EQ(br.GetDefaultUnits(), Units::kMHz);
    EXPECT_DOUBLE_EQ(br.GetValue(), 3686400.0);
    const Value bt = DefaultValueOf(*gsm->FindParam(L"bt"));
    EXPECT_EQ(bt.GetDefaultUnits(), Units::kNoUnit);
    EXPECT_DOUBLE_EQ(bt.GetValue(), 0.5);
}
