// Curves pass through both roads without an allocation per point: the number of allocations
// of a load does not grow with the number of points.
#include <gtest/gtest.h>

#include "platform/host/report/tests/counting_new.h"
#include "platform/host/report/tests/curve_fixture.h"

namespace {

using curvetest::Family;
using curvetest::MadeUpExtractor;

// Allocations of one load of `points` points per curve on each road (two curves, two traces).
std::pair<long, long> CountLoads(size_t points)
{
    MadeUpExtractor x;
    Family family(points, {{1, 2}});
    SolutionPointSet* set = x.CreateSolutionPointSet(nullptr, 1, SimValueContext(3), family.subsweeps);
    x.CreateTraceComponent(set, L"S(1,1)");
    x.CreateTraceComponent(set, L"V(out)");
    const std::set<long> ids{x.CreateQuantityID(L"S(1,1)"), x.CreateQuantityID(L"V(out)")};
    const ReportTypeSolutionDefinition definition{SimValueContext(3)};
    ReportCurveDriver driver(&x);
    std::vector<CurveRecord> a, b;
    a.reserve(4);
    b.reserve(4);

    countingnew::Start();
    const bool okA = driver.LoadByPointSets({set}, a);
    const long byPointSets = countingnew::Stop();
    countingnew::Start();
    const bool okB = driver.LoadByInstances(definition, 1, ids, family.vector, b);
    const long byInstances = countingnew::Stop();
    EXPECT_TRUE(okA && okB);
    EXPECT_EQ(a.size(), 4u);
    EXPECT_EQ(b.size(), 4u);
    EXPECT_EQ(a[0].y->GetCount(), static_cast<int>(points));
    return {byPointSets, byInstances};
}

TEST(ReportCurveDriver, NoAllocationPerPointOnEitherRoad)
{
    CountLoads(10);  // first uses of the value and unit tables allocate once
    const auto small = CountLoads(1000);
    const auto large = CountLoads(100000);
    EXPECT_GT(small.first, 0);
    EXPECT_EQ(large.first, small.first);
    EXPECT_EQ(large.second, small.second);
}

}  // namespace
