/*
 * Loads families of curves from a made-up extractor by two roads, point sets and solution
 * instances, and checks the calls made and the records that come out. A Family gives both roads
 * the same x points and running values, so the number of curves is the product of the sizes of its
 * value lists. The point set road reads values point by point through the extractor, while the
 * instance road asks for them in one load. Point sets, traces and quantity ids have to exist
 * before a load that names them. The remaining tests cover refused loads, load requests and
 * refilling a point set.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/host/report/tests/curve_fixture.h"

namespace {

using curvetest::Family;
using curvetest::MadeUpExtractor;

// Copies the whole pattern one after another and keeps its inner order, so 3 calls repeated 6
// times give 18 entries and zero times gives an empty list.
std::vector<std::string> Repeat(std::vector<std::string> calls, size_t times)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), calls.begin(), calls.end());
    return out;
}

// Pins the exact call log, so a change in the order or number of extractor calls fails here even
// when the records stay right.
TEST(ReportCurveDriver, PointSetRoadCallsInOrder)
{
    MadeUpExtractor x;
    Family family(3, {{10, 20}});
    SolutionPointSet* set = x.CreateSolutionPointSet(nullptr, 1, SimValueContext(3), family.subsweeps);
    x.CreateTraceComponent(set, L"S(1,1)");
    x.CreateTraceComponent(set, L"V(out)");
    // Recording starts only after the set and its traces are made, which keeps the log to the
    // calls made by the driver.
    x.recording = true;
    std::vector<CurveRecord> records;
    ASSERT_TRUE(ReportCurveDriver(&x).LoadByPointSets({set}, records));

    std::vector<std::string> expected{"ResetPointIteration", "ActivatePointSet", "FillPointSetData", "FillPointSetData"};
    // Two running values of three x points each make 6 points. Every advance is followed by one
    // read per trace, complex for S(1,1) and real for V(out).
    const auto points = Repeat({"AdvancePointIndex", "GetComplexValueAtPoint", "GetRealValueAtPoint"}, 6);
    expected.insert(expected.end(), points.begin(), points.end());
    EXPECT_EQ(x.calls, expected);

    ASSERT_EQ(records.size(), 4u);  // two traces of two curves
    // Records run trace by trace with the curves inside: index 1 is the second curve of S(1,1), at
    // v1=20, and index 2 is the first curve of the second trace.
    EXPECT_EQ(records[1].quantity, AString(L"S(1,1)"));
    EXPECT_EQ(records[1].running, (std::vector<std::pair<AString, double>>{{L"v1", 20}}));
    EXPECT_EQ(records[1].x->GetDoubleColumn()->GetValues(), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(records[1].y->GetComplexColumn()->GetValues(),
              (std::vector<std::complex<double>>{{0, -2}, {2, -2}, {4, -2}}));
    EXPECT_EQ(records[2].y->GetDoubleColumn()->GetValues(), (std::vector<double>{1, 2, 3}));
}

TEST(ReportCurveDriver, InstanceRoadCallsInOrder)
{
    MadeUpExtractor x;
    // Two running variables with 2 and 3 values give 2 * 3 = 6 curves of 3 points.
    Family family(3, {{10, 20}, {1, 2, 3}});
    const std::set<long> ids{x.CreateQuantityID(L"S(1,1)"), x.CreateQuantityID(L"V(out)")};
    x.recording = true;
    std::vector<CurveRecord> records;
    ASSERT_TRUE(ReportCurveDriver(&x).LoadByInstances(ReportTypeSolutionDefinition(SimValueContext(3)), 1, ids,
                                                      family.vector, records));
    // A single LoadPointSetData serves all six curves and both quantities. A load per curve or per
    // quantity would show up as repeated entries.
    EXPECT_EQ(x.calls, (std::vector<std::string>{"GetExtractorCU", "GetSolutionInstances", "LoadPointSetData"}));
    EXPECT_EQ(records.size(), 12u);  // six curves of two quantities
}

// Guards the agreement between the two roads: whichever one a caller takes, the same family has to
// give equal records.
TEST(ReportCurveDriver, BothRoadsEndInTheSameRecords)
{
    MadeUpExtractor x;
    Family family(5, {{10, 20, 30}, {1, 2}});
    SolutionPointSet* set = x.CreateSolutionPointSet(nullptr, 1, SimValueContext(3), family.subsweeps);
    x.CreateTraceComponent(set, L"S(2,1)");
    x.CreateTraceComponent(set, L"V(out)");
    ReportCurveDriver driver(&x);
    std::vector<CurveRecord> a, b;
    ASSERT_TRUE(driver.LoadByPointSets({set}, a));
    const std::set<long> ids{x.CreateQuantityID(L"S(2,1)"), x.CreateQuantityID(L"V(out)")};
    ASSERT_TRUE(driver.LoadByInstances(ReportTypeSolutionDefinition(SimValueContext(3)), 1, ids, family.vector, b));
    ASSERT_EQ(a.size(), 12u);
    // Sorting takes the order of delivery out of the comparison, so only the contents have to
    // agree. The sorted list a is also the reference for the reloads below.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_TRUE(a == b);

    // Loading again: the fill finds the x values there and only appends to the columns;
    // after the point set's data are cleared it fills them anew. The records stay the same.
    for (bool clear : {false, true}) {
        if (clear) set->ClearData();
        std::vector<CurveRecord> again;
        ASSERT_TRUE(driver.LoadByPointSets({set}, again));
        // The count stays at 3 * 2 = 6 on both rounds; a fill that registered its curves again
        // would reach 12.
        EXPECT_EQ(set->GetCurveCount(), 6);
        std::sort(again.begin(), again.end());
        EXPECT_TRUE(again == a) << clear;
    }
}

// A load that cannot be done reports false rather than crashing, and the first two refusals are
// also checked to leave the record list empty.
TEST(ReportCurveDriver, WhatCannotBeLoaded)
{
    MadeUpExtractor x;
    std::vector<CurveRecord> records;
    ReportCurveDriver driver(&x);
    // A point set that is not activated, an empty request, no extractor at all.
    EXPECT_FALSE(driver.LoadByPointSets({nullptr}, records));
    Family family(2, {});
    EXPECT_FALSE(driver.LoadByInstances(ReportTypeSolutionDefinition(), 1, {}, SubsweepVector(), records));
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(ReportCurveDriver(nullptr).LoadByPointSets({}, records));
    EXPECT_FALSE(ReportCurveDriver(nullptr).LoadByInstances(ReportTypeSolutionDefinition(), 1, {}, family.vector,
                                                            records));
    // A plain extractor has neither a value parser nor a contexted extractor.
    HFSimDataExtractor plain;
    EXPECT_FALSE(ReportCurveDriver(&plain).LoadByPointSets({}, records));
    EXPECT_FALSE(ReportCurveDriver(&plain).LoadByInstances(ReportTypeSolutionDefinition(), 1, {}, family.vector,
                                                           records));
}

// Checks the small value types behind a contexted load: the step of a density, the search for
// extended information and the default answer of an instance.
TEST(ContextedExtraction, DensityAndLoadRequests)
{
    // The step is width over count, 10 / 5 = 2. A fourth argument of 20 takes the place of the
    // width and gives 20 / 5 = 4. An inverted range, or a count of 0, gives step 0.
    const struct { CSolutionDataDensity d; double step; } cases[] = {
        {CSolutionDataDensity(), 0},
        {CSolutionDataDensity(0, 10, 5, 0, false), 2},
        {CSolutionDataDensity(0, 10, 5, 20, false), 4},
        {CSolutionDataDensity(10, 0, 5, 0, false), 0},
        {CSolutionDataDensity(0, 10, 0, 0, true), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.d.GetStep(), c.step);
    CSolutionDataDensity d(0, 10, 5, 0, true);
    d.Reset();
    // After Reset the lower limit lies above the upper one, an inverted range like the one in the
    // fourth case, and the flag passed as true is off again.
    EXPECT_EQ(d.GetLowerLimit(), 1.0);
    EXPECT_EQ(d.GetUpperLimit(), 0.0);
    EXPECT_FALSE(d.IsNoDecimation());

    // The extended information found directly, through the interface query, or not at all.
    class Wrapper : public IPointsetLoadInfo {
    public:
        // Wrapper is not itself a PointsetExtendedLoadInfo, so the request can reach the inner one
        // only by asking through GetInterface.
        void* GetInterface(int id) override { return inner.GetInterface(id); }
        PointsetExtendedLoadInfo inner{std::make_unique<NullDefinition>(), {3}, SubsweepVector()};
    };
    PointsetLoadRequest direct(std::make_unique<PointsetExtendedLoadInfo>(nullptr, std::set<long>{1}, SubsweepVector()));
    ASSERT_NE(direct.GetExtendedLoadInfo(), nullptr);
    EXPECT_EQ(direct.GetExtendedLoadInfo()->GetQuantityIDs(), (std::set<long>{1}));
    PointsetLoadRequest wrapped(std::make_unique<Wrapper>());
    ASSERT_NE(wrapped.GetExtendedLoadInfo(), nullptr);
    // The first call hands the definition over to the caller, who must delete it, hence the
    // unique_ptr. The next call returns null, so the definition can be taken only once.
    std::unique_ptr<IClonableDefinition> taken(wrapped.GetExtendedLoadInfo()->GetQuantityDefinition());
    EXPECT_NE(taken, nullptr);
    EXPECT_EQ(wrapped.GetExtendedLoadInfo()->GetQuantityDefinition(), nullptr);
    EXPECT_EQ(PointsetLoadRequest(std::make_unique<IPointsetLoadInfo>()).GetExtendedLoadInfo(), nullptr);
    EXPECT_EQ(PointsetLoadRequest(nullptr).GetExtendedLoadInfo(), nullptr);

    // The plain instance loads nothing and says nothing was left out.
    class Plain : public IContextedSolutionInstance {
    public:
        long GetVersion() const override { return 0; }
        void GetDefinition(IDerivedDataDefinition*& d) const override { d = nullptr; }
        void GetVariableValues(VariableValues&) const override {}
        bool HasSolutionData(int, int) override { return false; }
        void ReleaseMemory() override {}
    } plain;
    // Starts as true so that the check below proves the call itself wrote false.
    bool decimated = true;
    EXPECT_FALSE(plain.LoadPointSetData(&decimated, nullptr, nullptr, direct, nullptr));
    EXPECT_FALSE(decimated);
}

}  // namespace

namespace {

// Follows two point sets of one extractor through listing, reloading and invalidating, then tries
// sets that the extractor does not hold.
TEST(BaseSimDataExtractor, ReloadInvalidateAndTraceNames)
{
    curvetest::MadeUpExtractor x;
    curvetest::Family family(4, {{1, 2}});
    SolutionPointSet* a = x.CreateSolutionPointSet(nullptr, 1, SimValueContext(3), family.subsweeps);
    SolutionPointSet* b = x.CreateSolutionPointSet(nullptr, 1, SimValueContext(3), family.subsweeps);
    x.CreateTraceComponent(a, L"S(1,1)");
    x.CreateTraceComponent(a, L"V(out)");
    x.CreateTraceComponent(b, L"V(out)");
    EXPECT_EQ(x.GetFirstSolutionPointSet(), a);
    EXPECT_EQ(x.GetLastSolutionPointSet(), b);
    std::vector<AString> names;
    x.GetAvailableTraces(names);
    // V(out) is a trace of both sets but is listed once.
    EXPECT_EQ(names, (std::vector<AString>{L"S(1,1)", L"V(out)"}));

    // A reload fills anew: curves once, each value a placeholder and its points.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(x.ReloadSolutionPointSetData(a));
        EXPECT_EQ(a->GetCurveCount(), 2);
        EXPECT_EQ(a->GetTraces()[0]->GetSimValue()->GetValueCount(), 1u + 2 * 4);
    }
    x.InvalidateSimValueCaches();
    EXPECT_FALSE(a->HasXValues());
    // Invalidating drops the placeholder too, so the count falls to 0 and not to 1.
    EXPECT_EQ(a->GetTraces()[1]->GetSimValue()->GetValueCount(), 0u);
    // Built directly and not through CreateSolutionPointSet, so x does not know it and refuses the
    // reload, as it does for null.
    SolutionPointSet foreign(nullptr, 1, SimValueContext(3));
    EXPECT_FALSE(x.ReloadSolutionPointSetData(&foreign));
    EXPECT_FALSE(x.ReloadSolutionPointSetData(nullptr));

    ValueState state;
    // The qualified name switches off virtual dispatch, so the base class's own parsing is tested
    // whatever the made-up extractor overrides.
    EXPECT_TRUE(x.BaseSimDataExtractor::GetValueStateFromText(L"S(2,2)", SimValueContext(3), state));
    EXPECT_EQ(state.GetParameterType(), val::kComplexParam);
    EXPECT_FALSE(x.BaseSimDataExtractor::GetValueStateFromText(L"X", SimValueContext(3), state));
}

}  // namespace
