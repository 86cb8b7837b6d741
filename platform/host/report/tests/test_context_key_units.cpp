// Key values of a report context that carry the unit they are shown in: kept, compared and
// written with the context, and read back; a stored unit the host does not know is refused.
#include <gtest/gtest.h>

#include "platform/host/report/ReportDefinition.h"
#include "platform/host/values/Units.h"

TEST(SimValueContext, KeyValuesKeepTheirUnits)
{
    SimValueContext context(2);
    context.SetKeyValue(L"TS", 2e-9, Units::kNanoSec);
    context.SetKeyValue(L"NS", 1024);
    double v = 0;
    int units = 0;
    ASSERT_TRUE(context.GetKeyValue(L"ts", v, units));
    EXPECT_EQ(v, 2e-9);
    EXPECT_EQ(units, Units::kNanoSec);
    ASSERT_TRUE(context.GetKeyValue(L"NS", v, units));
    EXPECT_EQ(units, Units::kNoUnit);
    EXPECT_FALSE(context.GetKeyValue(L"TE", v, units));

    SimValueContext other = context;
    other.SetKeyValue(L"TS", 2e-9, Units::kPicoSec);
    EXPECT_NE(other, context);
    // A plain value set again forgets the unit.
    other.SetKeyValue(L"TS", 2e-9);
    ASSERT_TRUE(other.GetKeyValue(L"TS", v, units));
    EXPECT_EQ(units, Units::kNoUnit);

    io::CBlock block(L"SimValueContext");
    context.Write(block);
    SimValueContext read;
    ASSERT_TRUE(read.Read(block));
    EXPECT_EQ(read, context);

    for (const char* text : {"Key('TS', 1.0, 9999)", "Key('TS', 1.0, 'ns')", "Key('TS', 1.0, 49, 1)"}) {
        io::CBlock bad;
        const std::string doc = std::string("{ 'SimValueContext'\nContext(2, 0, 2, 0, 1.0, 1.0)\n") + text +
                                "\n} 'SimValueContext'\n";
        ASSERT_TRUE(io::ReadBlockText(doc, bad).ok) << text;
        SimValueContext unchanged = context;
        EXPECT_FALSE(unchanged.Read(bad)) << text;
        EXPECT_EQ(unchanged, context) << text;
    }
}
