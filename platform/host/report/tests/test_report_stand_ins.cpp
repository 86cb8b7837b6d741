/*
 * Checks the lookup of report domain names and the typed columns that hold curve values. Domains
 * are found by id, whether built in or registered at run time, and an unknown id gives an empty
 * name. Columns are made by type, filled by appending and compared by kind, units and values.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/host/design/Report.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/ReportDefinition.h"

namespace {

TEST(ReportDomains, HostDomainsAndRegisteredOnes)
{
    // Registration has to come before the lookups, since 77001 gets its name only from this call.
    rep::AddCustomDomain(77001, L"Custom Time");
    const struct { int id; const wchar_t* name; } cases[] = {
        {1, L"Time"}, {2, L"Spectral"}, {3, L"Sweep"}, {9, L"Index"}, {77001, L"Custom Time"}, {4, L""}, {-1, L""},
    };
    for (const auto& c : cases) EXPECT_EQ(rep::GetDomainName(c.id), AString(c.name)) << c.id;
    ReportTypeSolutionDefinition definition{SimValueContext(9, 2)};
    EXPECT_EQ(definition.GetSimValueContext().GetDomainID(), 9);
    EXPECT_EQ(definition.GetSimValueContext().GetCalculationType(), 2);
}

TEST(Column, CreateAppendCompare)
{
    const struct { int type; bool made; } kinds[] = {
        {val::kDoubleParam, true}, {val::kComplexParam, true}, {val::kCircleParam, true},
        {val::kRegionParam, true}, {val::kUnknownParam, false}, {4, false},
    };
    for (const auto& k : kinds) {
        // The caller owns the new column. A type without a column class gives null, which is why
        // the loop stops early for those.
        std::unique_ptr<Column> c(Column::CreateColumn(k.type, Units::kGHz));
        ASSERT_EQ(c != nullptr, k.made) << k.type;
        if (!c) continue;
        EXPECT_EQ(c->GetParameterType(), k.type);
        EXPECT_EQ(c->GetUnits(), Units::kGHz);
        EXPECT_EQ(c->GetCount(), 0);
        std::unique_ptr<Column> e(c->CreateEmpty());
        EXPECT_TRUE(c->IsEqual(*e));
    }

    CircleColumn circles(Units::kNoUnit);
    circles.AppendValues({{{0, 1}, 2}, {{1, 0}, 3}});
    CircleColumn more(Units::kNoUnit);
    // The arguments are start and count: one value from index 1 copies the second circle only.
    EXPECT_TRUE(more.AppendValuesOf(circles, 1, 1));
    EXPECT_EQ(more.GetValues(), (std::vector<CircleData>{{{1, 0}, 3}}));
    // Out of range or of another kind: nothing appended.
    EXPECT_FALSE(more.AppendValuesOf(circles, 1, 2));
    EXPECT_FALSE(more.AppendValuesOf(circles, 3, 0));
    RegionColumn regions(Units::kNoUnit);
    regions.AppendValue({{{0, 0}, {1, 1}}});
    EXPECT_FALSE(more.AppendValuesOf(regions, 0, 1));
    EXPECT_EQ(more.GetCount(), 1);
    EXPECT_FALSE(more.IsEqual(regions));

    DoubleColumn a(Units::kNoUnit), b(Units::kNoUnit), c(Units::kGHz);
    a.SetValues({1, 2});
    b.AppendValues({1, 2});
    c.SetValues({1, 2});
    EXPECT_TRUE(a.IsEqual(b));
    // Same values, other units: the units alone make the columns differ.
    EXPECT_FALSE(a.IsEqual(c));
    b.AppendValue(3);
    EXPECT_FALSE(a.IsEqual(b));
}

}  // namespace
