// A solution instance loading point sets: curves per quantity and combination of the secondary
// sweeps, requests it refuses, quantities it skips, one curve per column when the primary
// variable is not the report's x sweep, the setup's variation-key caches, and the column filler's
// x modes and complex values.
#include "extract/tests/instance_fixture.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "platform/host/core/Assert.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/report/Trace.h"
#include "platform/host/values/Variable.h"
#include "soldata/SubsweepHandler.h"
#include "network/PortRenormalizationTools.h"

namespace insttest {
namespace {

class InstanceLoadTest : public InstanceTest {
protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        solution->SetVersionID(1);
        AddVariation(L"", 1);
    }
    IContextedSolutionInstance* Only(const ReportTypeSolutionDefinition& d)
    {
        const auto made = Instances(d, 1);
        EXPECT_EQ(made.size(), 1u);
        return made.empty() ? nullptr : made[0];
    }
    long Id(const wchar_t* name) { return extractor->CreateQuantityID(AString(name)); }
    const ReportTypeSolutionDefinition sweep{SimValueContext(rep::kDomainSweep)};
};

TEST_F(InstanceLoadTest, LoadsEveryQuantityForEveryCombination)
{
    SweepSet s;
    s.Add(L"F", {1, 2, 3});
    s.Add(L"w", {1, 2});
    std::vector<CurveRecord> records;
    ASSERT_TRUE(Load(Only(sweep), sweep, {Id(L"K"), Id(L"S(2,1)")}, s.subsweeps, records));
    ASSERT_EQ(records.size(), 4u);
    std::sort(records.begin(), records.end());
    // K = 100 w + F along the sweep of F, one curve per value of w.
    EXPECT_EQ(records[0].quantity, AString(L"K"));
    EXPECT_EQ(records[0].running, (std::vector<std::pair<AString, double>>{{L"w", 1.0}}));
    EXPECT_EQ(Doubles(records[0].x.get()), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Doubles(records[0].y.get()), (std::vector<double>{101, 102, 103}));
    EXPECT_EQ(Doubles(records[1].y.get()), (std::vector<double>{201, 202, 203}));
    // S(2,1) = (w + F) - j F, the imaginary parts running out after two points.
    const ComplexColumn* s21 = records[3].y ? records[3].y->GetComplexColumn() : nullptr;
    ASSERT_NE(s21, nullptr);
    EXPECT_EQ(s21->GetValues(), (std::vector<std::complex<double>>{{3, -1}, {4, -2}, {5, 0}}));
    // The data were asked with the whole x sweep for each combination.
    ASSERT_EQ(Asked().realX.size(), 2u);
    EXPECT_EQ(Asked().realX[0], (std::vector<double>{1, 2, 3}));
}

// Curves of differing lengths, real and complex in turn, loaded twice through one instance:
// every column holds its own curve's values only, the second load as the first.
TEST_F(InstanceLoadTest, EveryCurveHoldsItsOwnValuesOnly)
{
    using Points = std::vector<std::complex<double>>;
    SweepSet s;
    s.Add(L"F", {1, 2, 3});
    s.Add(L"w", {1, 2, 3, 4});
    // w 2 holds F 2 only, w 3 nothing (no curve), the others every point.
    Asked().holds = [](double w, double x) { return w != 3 && (w != 2 || x == 2); };
    // K = 100 w + F; S(2,1) = (w + F) - j F with the imaginary parts of the first two points.
    auto expected = [](const AString& quantity, double w) {
        Points values;
        for (double x : {1.0, 2.0, 3.0}) {
            if (w == 3 || (w == 2 && x != 2)) continue;
            if (quantity == AString(L"K"))
                values.emplace_back(100 * w + x, 0.0);
            else
                values.emplace_back(w + x, values.size() < 2 ? -x : 0.0);
        }
        return values;
    };
    IContextedSolutionInstance* inst = Only(sweep);
    brv::ScopedAssertCapture asserts;  // w 3 extracts no data
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        std::vector<CurveRecord> records;
        ASSERT_TRUE(Load(inst, sweep, {Id(L"K"), Id(L"S(2,1)")}, s.subsweeps, records));
        ASSERT_EQ(records.size(), 6u);
        for (const CurveRecord& r : records) {
            ASSERT_EQ(r.running.size(), 1u);
            const double w = r.running[0].second;
            SCOPED_TRACE(r.quantity.UTF8() + " w " + std::to_string(w));
            Points values;
            if (const ComplexColumn* c = r.y ? r.y->GetComplexColumn() : nullptr) values = c->GetValues();
            for (double v : Doubles(r.y.get())) values.emplace_back(v, 0.0);
            EXPECT_EQ(values, expected(r.quantity, w));
            const std::vector<double> x = w == 2 ? std::vector<double>{2} : std::vector<double>{1, 2, 3};
            EXPECT_EQ(Doubles(r.x.get()), x);
        }
    }
}

// Loads of differing shapes (more or fewer curves, longer or shorter) through one instance, the
// columns of each made in the memory of the load before: every load gives its own values.
TEST_F(InstanceLoadTest, LoadsOfDifferingShapesEachGiveTheirOwnValues)
{
    using Points = std::vector<std::complex<double>>;
    struct Shape {
        std::vector<double> f, w;
    };
    const Shape shapes[] = {{{1, 2, 3}, {1, 2, 3, 4}},
                            {SweepSet::Ramp(7, 1.0, 1.0), {2}},
                            {{2}, {1, 2, 3, 4, 5}},
                            {SweepSet::Ramp(40, 0.5, 1.0), {1, 2}},
                            {{1, 2, 3}, {1, 2, 3, 4}}};
    IContextedSolutionInstance* inst = Only(sweep);
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.f.size());
        SweepSet s;
        s.Add(L"F", shape.f);
        s.Add(L"w", shape.w);
        std::vector<CurveRecord> records;
        ASSERT_TRUE(Load(inst, sweep, {Id(L"K"), Id(L"S(2,1)")}, s.subsweeps, records));
        ASSERT_EQ(records.size(), 2 * shape.w.size());
        for (const CurveRecord& r : records) {
            ASSERT_EQ(r.running.size(), 1u);
            const double w = r.running[0].second;
            SCOPED_TRACE(r.quantity.UTF8() + " w " + std::to_string(w));
            // K = 100 w + F; S(2,1) = (w + F) - j F with the imaginary parts of the first two points.
            Points expected, values;
            for (double x : shape.f)
                expected.push_back(r.quantity == AString(L"K") ? Points::value_type(100 * w + x, 0.0)
                                                               : Points::value_type(w + x, expected.size() < 2 ? -x : 0.0));
            if (const ComplexColumn* c = r.y ? r.y->GetComplexColumn() : nullptr) values = c->GetValues();
            for (double v : Doubles(r.y.get())) values.emplace_back(v, 0.0);
            EXPECT_EQ(values, expected);
            EXPECT_EQ(Doubles(r.x.get()), shape.f);
        }
    }
}

TEST_F(InstanceLoadTest, RequestsWithoutLoadInformationOrSweepsLoadNothing)
{
    IContextedSolutionInstance* inst = Only(sweep);
    std::vector<CurveRecord> records;
    CurveRecordSink sink(records, &NameOf, extractor);

    // A load request whose object offers no extended load information.
    PointsetLoadRequest bare(std::make_unique<IPointsetLoadInfo>());
    bool decimated = true;
    EXPECT_FALSE(inst->LoadPointSetData(&decimated, nullptr, &sink, bare, nullptr));
    EXPECT_FALSE(decimated);

    brv::ScopedAssertCapture asserts;
    PointsetLoadRequest none = Request(sweep, {Id(L"K")}, SubsweepVector());
    EXPECT_FALSE(inst->LoadPointSet(&sink, none, nullptr));
    EXPECT_TRUE(asserts.Has("No sweeps!", "OrvelSolutionInstance"));
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(Asked().real.empty());

    // A variation without result data loads nothing either.
    AddVariation(L"w='4'", 1, false);
    const auto all = Instances(sweep, 1);
    ASSERT_EQ(all.size(), 2u);
    SweepSet s;
    s.Add(L"F", {1});
    EXPECT_FALSE(Load(all[1], sweep, {Id(L"K")}, s.subsweeps, records));
    EXPECT_TRUE(records.empty());
}

TEST_F(InstanceLoadTest, QuantitiesTheDataCannotServeAreSkipped)
{
    SweepSet s;
    s.Add(L"F", {1, 2});
    brv::ScopedAssertCapture asserts;
    std::vector<CurveRecord> records;
    Messages().Clear();
    ASSERT_TRUE(Load(Only(sweep), sweep, {Id(L"Missing"), Id(L"Unclassified"), Id(L"K")}, s.subsweeps, records));
    // A quantity the result does not hold is told the user, not the program's checks.
    EXPECT_FALSE(asserts.Has("Quantity not present!", "OrvelSolutionInstance"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].quantity, AString(L"K"));
    size_t told = 0;
    for (const DesktopMessage& d : Messages().GetMessages()) {
        const BrevixMessage& m = d.GetMessage();
        if (m.GetArguments().empty() || m.GetArguments().front() != AString(L"Missing")) continue;
        ++told;
        EXPECT_EQ(m.GetSeverity(), BrevixMessage::kError);
        EXPECT_NE(m.GetMessageText().find(L"holds no such quantity"), AString::npos) << m.GetMessageText().UTF8();
    }
    EXPECT_EQ(told, 1u);

    // A name the data do not list but a filler computes is accepted, then classified.
    cu->known.erase(AString(L"Zo(P1)"));
    brv::ScopedAssertCapture second;
    records.clear();
    ASSERT_TRUE(Load(Only(sweep), sweep, {Id(L"Zo(P1)")}, s.subsweeps, records));
    EXPECT_TRUE(second.Has("Quantity not valid!", "OrvelSolutionInstance"));
    EXPECT_FALSE(second.Has("Quantity not present!", "OrvelSolutionInstance"));
    EXPECT_TRUE(records.empty());

    // A quantity the result holds that the design offers no longer (a report kept from
    // before the design changed) is told the user, not the program's checks.
    cu->known.erase(AString(L"K"));
    brv::ScopedAssertCapture third;
    records.clear();
    Messages().Clear();
    ASSERT_TRUE(Load(Only(sweep), sweep, {Id(L"K"), Id(L"S(2,1)")}, s.subsweeps, records));
    EXPECT_EQ(third.Count(), 0u);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].quantity, AString(L"S(2,1)"));
    bool unoffered = false;
    for (const DesktopMessage& d : Messages().GetMessages())
        if (!d.GetMessage().GetArguments().empty() && d.GetMessage().GetArguments().front() == AString(L"K"))
            unoffered = d.GetMessage().GetSeverity() == BrevixMessage::kError &&
                        d.GetMessage().GetMessageText().find(L"offers no such quantity") != AString::npos;
    EXPECT_TRUE(unoffered);
}

TEST_F(InstanceLoadTest, APrimaryThatIsNotTheReportSweepGivesOneCurvePerColumn)
{
    SweepSet s;
    s.Add(L"q", {1, 2, 3});  // no design variable: the variation does not fix it
    std::vector<CurveRecord> records;
    ASSERT_TRUE(Load(Only(sweep), sweep, {Id(L"K")}, s.subsweeps, records));
    // One extraction per column, each with that column's value alone.
    ASSERT_EQ(Asked().real.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Lookup(Asked().real[i], L"q"), double(i + 1));
        EXPECT_EQ(Asked().realX[i], std::vector<double>{double(i + 1)});
    }
    // The curves share the x column of the sweep and join into one.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Doubles(records[0].y.get()), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Doubles(records[0].x.get()), (std::vector<double>{1, 2, 3}));

    // The design variable w is fixed by the variation: each column is a curve at its own x.
    SweepSet fixed;
    fixed.Add(L"w", {1, 2});
    records.clear();
    ASSERT_TRUE(Load(Only(sweep), sweep, {Id(L"K")}, fixed.subsweeps, records));
    ASSERT_EQ(records.size(), 2u);
    std::sort(records.begin(), records.end(), [](const CurveRecord& a, const CurveRecord& b) {
        return Doubles(a.x.get()) < Doubles(b.x.get());
    });
    EXPECT_EQ(Doubles(records[0].x.get()), std::vector<double>{1});
    EXPECT_EQ(Doubles(records[1].y.get()), std::vector<double>{202});
}

TEST_F(InstanceLoadTest, SecondaryTemperaturesAreConvertedOncePerCurve)
{
    SweepSet s;
    s.Add(L"w", {1, 2});
    s.Add(L"Temp", {300.15});
    std::vector<CurveRecord> records;
    ASSERT_TRUE(Load(Only(sweep), sweep, {Id(L"K")}, s.subsweeps, records));
    ASSERT_EQ(Asked().real.size(), 2u);
    for (const Variation& v : Asked().real) EXPECT_NEAR(Lookup(v, L"Temp"), 27.0, 1e-9);
}

TEST_F(InstanceLoadTest, OscillatorProbeFrequenciesAreCachedPerCombinationKey)
{
    extractor->kind = kAnalysisOSC;
    const ReportTypeSolutionDefinition spectral{SimValueContext(rep::kDomainSpectral)};
    SweepSet s;
    s.Add(L"F", {1});
    s.Add(L"w", {1, 2, 3});
    std::vector<CurveRecord> records;
    ASSERT_TRUE(Load(Only(spectral), spectral, {Id(L"K")}, s.subsweeps, records));
    // Only the combinations that oscillate (w above 1.5), from their first frequency.
    OrvelBaseSimulationSetup::TextCache& probes = solution->GetSimulationSetup()->GetVariationKeyCache();
    std::set<AString> texts;
    for (const auto& [key, text] : probes) texts.insert(text);
    EXPECT_EQ(texts, (std::set<AString>{L"Probe Frequency = 2000000000.000000", L"Probe Frequency = 3000000000.000000"}));
    EXPECT_EQ(probes.size(), 2u);
    // Known keys are not asked again, and an entry is never overwritten.
    const int asked = Asked().oscillation;
    probes.begin()->second = AString(L"kept");
    ASSERT_TRUE(Load(Only(spectral), spectral, {Id(L"K")}, s.subsweeps, records));
    EXPECT_EQ(Asked().oscillation, asked + 1);  // only w = 1 again
    EXPECT_EQ(probes.begin()->second, AString(L"kept"));

    // The sweep domain does not probe.
    probes.clear();
    ASSERT_TRUE(Load(Only(sweep), sweep, {Id(L"K")}, s.subsweeps, records));
    EXPECT_TRUE(probes.empty());
    EXPECT_TRUE(solution->GetSimulationSetup()->GetSecondVariationKeyCache().empty());
}

TEST_F(InstanceLoadTest, MonteCarloTrialsMapEachCombinationKeyToItsTrialValues)
{
    extractor->AddLocalVariable(AString(L"seed"));
    extractor->trials = {{AString(L"seed"), {10, 20}}};
    SweepSet s;
    s.Add(L"F", {1});
    s.Add(L"MonteCarlo", {0, 1});
    std::vector<CurveRecord> records;
    ASSERT_TRUE(Load(Only(sweep), sweep, {Id(L"K")}, s.subsweeps, records));
    OrvelBaseSimulationSetup::TextCache& trials = solution->GetSimulationSetup()->GetSecondVariationKeyCache();
    ASSERT_EQ(trials.size(), 2u);
    for (const auto& [key, text] : trials) {
        EXPECT_TRUE(key.Contains(AString(L"MonteCarlo"))) << key.UTF8();
        EXPECT_TRUE(text.Contains(AString(L"seed"))) << text.UTF8();
    }
    std::set<AString> texts;
    for (const auto& [key, text] : trials) texts.insert(text);
    EXPECT_EQ(texts.size(), 2u);
    EXPECT_TRUE(solution->GetSimulationSetup()->GetVariationKeyCache().empty());
}

// Counts the curves handed over and the columns they carry.
struct CountingSink : IPointSetReceiver {
    void AddCurve(const VariableValues&, const std::map<TraceKey, Column*>& y,
                  const std::map<TraceKey, std::vector<bool>>&, const Column*, void*) override
    {
        ++curves;
        columns += y.size();
    }
    int curves = 0;
    size_t columns = 0;
};

TEST_F(InstanceLoadTest, ARequestWithoutIdsLoadsTheFirstValidQuantityWithoutHandingItsData)
{
    product_testing::PlacePort(design, L"P1", L"1");
    product_testing::PlacePort(design, L"P2", L"2");
    OrvelSimDataExtractorCU* real = extractor->GetContextedExtractor();
    std::vector<IContextedSolutionInstance*> made;
    real->GetSolutionInstances(made, &sweep, 1);
    ASSERT_EQ(made.size(), 1u);
    SweepSet s;
    s.Add(L"F", {1, 2});
    s.Add(L"w", {1, 2, 3});
    PointsetLoadRequest request = Request(sweep, {}, s.subsweeps);
    CountingSink sink;
    ASSERT_TRUE(made[0]->LoadPointSet(&sink, request, nullptr));
    // The first quantity the lists offer, read under its result-data name, once per combination.
    ASSERT_EQ(Asked().complexNames.size(), 3u);
    EXPECT_EQ(Asked().complexNames[0], AString(L"S11"));
    // The sink learns the curves but gets no data of a quantity it did not ask for.
    EXPECT_EQ(sink.curves, 3);
    EXPECT_EQ(sink.columns, 0u);

}

TEST_F(InstanceLoadTest, ARequestWithoutIdsLoadsNothingWhenTheListsOfferNothing)
{
    // Without ports a linear network analysis offers no quantity.
    std::vector<IContextedSolutionInstance*> made;
    extractor->GetContextedExtractor()->GetSolutionInstances(made, &sweep, 1);
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(FindFirstValidQuantityId(*extractor, sweep, 1), id::invalidID);
    SweepSet s;
    s.Add(L"F", {1});
    PointsetLoadRequest request = Request(sweep, {}, s.subsweeps);
    CountingSink sink;
    EXPECT_FALSE(made[0]->LoadPointSet(&sink, request, nullptr));
    EXPECT_EQ(sink.curves, 0);
}

TEST_F(InstanceLoadTest, TheReportDriverLoadsThroughTheSolutionsInstances)
{
    product_testing::PlacePort(design, L"P1", L"1");
    product_testing::PlacePort(design, L"P2", L"2");
    AddVariation(L"w='3'", 1);
    SweepSet s;
    s.Add(L"F", {1, 2});
    ReportCurveDriver driver(extractor);
    std::vector<CurveRecord> records;
    ASSERT_TRUE(driver.LoadByInstances(sweep, 1, {Id(L"S(P1,P1)")}, s.subsweeps, records));
    // One curve per variation, named by the report's quantity, read under the data's name.
    ASSERT_EQ(records.size(), 2u);
    for (const CurveRecord& r : records) {
        EXPECT_EQ(r.quantity, AString(L"S(P1,P1)"));
        EXPECT_EQ(Doubles(r.x.get()), (std::vector<double>{1, 2}));
        ASSERT_TRUE(r.y && r.y->GetComplexColumn());
        EXPECT_EQ(r.y->GetCount(), 2);
    }
    EXPECT_EQ(Asked().complexNames, (std::vector<AString>{L"S11", L"S11"}));
}

// A point set without a sweep (a stored one of a domain its solution does not sweep) is not
// asked of the solution's instances: its traces get no curve and no check of the program fails.
TEST_F(InstanceLoadTest, APointSetWithoutASweepIsNotLoaded)
{
    product_testing::PlacePort(design, L"P1", L"1");
    SolutionPointSet* set = extractor->CreateSolutionPointSet(nullptr, 1, SimValueContext(rep::kDomainSweep), {});
    ASSERT_NE(set, nullptr);
    ASSERT_TRUE(set->GetSubsweeps().empty());
    const TraceComponent x(AString(L"F"), 0, 0, false, Units::kNoUnit);
    const TraceComponent y(AString(L"S(P1,P1)"), 0, 0, false, Units::kNoUnit);
    std::unique_ptr<Trace> trace(extractor->CreateTrace2D(set, x, y, false));
    ASSERT_NE(trace, nullptr);
    brv::ScopedAssertCapture asserts;
    EXPECT_EQ(DesignReports::UpdateTraces({trace.get()}, extractor, 0, 0, false), 1);
    EXPECT_EQ(asserts.Count(), 0u);
    EXPECT_TRUE(trace->GetCurves().empty());
    EXPECT_TRUE(Asked().complexNames.empty());
}

// A result that holds a quantity at only some of the sweep's points: every value stands at
// its own point, the points it lacks stay empty, and the load says so once per quantity.
TEST_F(InstanceLoadTest, ResultsHoldingFewerPointsGiveEachCurveItsOwnPoints)
{
    using V = std::vector<double>;
    auto byRunning = [](std::vector<CurveRecord>& records) {
        std::sort(records.begin(), records.end());
    };
    // w = 2 lacks F = 2; w = 1 holds every point.
    Asked().holds = [](double w, double x) { return !(w == 2 && x == 2); };
    SweepSet s;
    s.Add(L"F", {1, 2, 3});
    s.Add(L"w", {1, 2});
    std::vector<CurveRecord> records;
    Messages().Clear();
    ASSERT_TRUE(Load(Only(sweep), sweep, {Id(L"K"), Id(L"S(2,1)")}, s.subsweeps, records));
    ASSERT_EQ(records.size(), 4u);
    byRunning(records);
    EXPECT_EQ(Doubles(records[0].x.get()), (V{1, 2, 3}));
    EXPECT_EQ(Doubles(records[0].y.get()), (V{101, 102, 103}));
    EXPECT_EQ(Doubles(records[1].x.get()), (V{1, 3}));
    EXPECT_EQ(Doubles(records[1].y.get()), (V{201, 203}));
    EXPECT_EQ(Doubles(records[3].x.get()), (V{1, 3}));
    ASSERT_NE(records[3].y->GetComplexColumn(), nullptr);
    EXPECT_EQ(records[3].y->GetComplexColumn()->GetValues(), (std::vector<std::complex<double>>{{3, -1}, {5, -3}}));
    // One warning for each quantity, naming it and the points it lacks.
    ASSERT_EQ(Messages().GetMessages().size(), 2u);
    const BrevixMessage& k = Messages().GetMessages().front().GetMessage();
    EXPECT_EQ(k.GetSeverity(), BrevixMessage::kWarning);
    EXPECT_EQ(k.GetArguments(), (std::vector<AString>{L"K", L"1"}));
    EXPECT_NE(k.GetMessageText().find(L"no value at 1 of the 3 sweep points"), AString::npos)
        << k.GetMessageText().UTF8();

    // The report's x axis is w and F a family sweep: a frequency the result lacks gives no
    // curve, and no curve takes another frequency's values.
    Asked().holds = [](double, double x) { return x != 2; };
    SweepSet across;
    across.Add(L"w", {1, 2});
    across.Add(L"F", {1, 2, 3});
    records.clear();
    ASSERT_TRUE(Load(Only(sweep), sweep, {Id(L"K")}, across.subsweeps, records));
    byRunning(records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].running, (std::vector<std::pair<AString, double>>{{L"F", 1.0}}));
    EXPECT_EQ(Doubles(records[0].y.get()), (V{101, 201}));
    EXPECT_EQ(records[1].running, (std::vector<std::pair<AString, double>>{{L"F", 3.0}}));
    EXPECT_EQ(Doubles(records[1].y.get()), (V{103, 203}));

    // A result holding every point: the sweep's own x column, no warning.
    Asked().holds = nullptr;
    Messages().Clear();
    records.clear();
    ASSERT_TRUE(Load(Only(sweep), sweep, {Id(L"K")}, s.subsweeps, records));
    ASSERT_EQ(records.size(), 2u);
    byRunning(records);
    EXPECT_EQ(Doubles(records[1].x.get()), (V{1, 2, 3}));
    EXPECT_TRUE(Messages().GetMessages().empty());
}

// A result holding none of the points asked for (a result of other frequencies, a sweep
// edited after the run): no curves, and the lacking-points warning of each quantity counts
// every point; a result without the solution's analysis says so. Nothing reaches the
// program's checks.
TEST_F(InstanceLoadTest, AResultWithoutTheAskedPointsOrAnalysisSaysSo)
{
    SweepSet s;
    s.Add(L"F", {1, 2, 3});
    s.Add(L"w", {1, 2});
    Asked().holds = [](double, double) { return false; };
    brv::ScopedAssertCapture asserts;
    std::vector<CurveRecord> records;
    Messages().Clear();
    ASSERT_TRUE(Load(Only(sweep), sweep, {Id(L"K"), Id(L"S(2,1)")}, s.subsweeps, records));
    EXPECT_TRUE(records.empty());
    ASSERT_EQ(Messages().GetMessages().size(), 2u);
    for (const DesktopMessage& d : Messages().GetMessages()) {
        const BrevixMessage& m = d.GetMessage();
        EXPECT_EQ(m.GetSeverity(), BrevixMessage::kWarning);
        ASSERT_EQ(m.GetArguments().size(), 2u);
        EXPECT_EQ(m.GetArguments()[1], AString(L"6"));
        EXPECT_NE(m.GetMessageText().find(L"no value at 6 of the 6 sweep points"), AString::npos)
            << m.GetMessageText().UTF8();
    }
    EXPECT_EQ(Messages().GetMessages()[0].GetMessage().GetArguments()[0], AString(L"K"));
    EXPECT_EQ(Messages().GetMessages()[1].GetMessage().GetArguments()[0], AString(L"S(2,1)"));
    EXPECT_EQ(asserts.Count(), 0u);

    // The variation's result holds a DC analysis only.
    Asked().holds = nullptr;
    auto* variation = dynamic_cast<OrvelSolutionVariation*>(solution->GetBaseSolutionVariation(AString(L""), 1));
    ASSERT_NE(variation, nullptr);
    const sdfw::bytes dc = sdfw::single_point_file("DC");
    auto data = std::make_unique<OrvelSolutionData>(AString(L"dc.sdf"));
    ASSERT_TRUE(data->Load(orvel::open_sdf_reader(dc.data(), dc.size())));
    variation->SetSolutionData(std::move(data));
    Messages().Clear();
    records.clear();
    ASSERT_TRUE(Load(Only(sweep), sweep, {Id(L"K")}, s.subsweeps, records));
    EXPECT_TRUE(records.empty());
    ASSERT_EQ(Messages().GetMessages().size(), 1u);
    const BrevixMessage& m = Messages().GetMessages()[0].GetMessage();
    EXPECT_EQ(m.GetSeverity(), BrevixMessage::kError);
    EXPECT_EQ(m.GetArguments().front(), AString(L"K"));
    EXPECT_NE(m.GetMessageText().find(L"the result holds no analysis LNA"), AString::npos) << m.GetMessageText().UTF8();
    EXPECT_EQ(asserts.Count(), 0u);
}

// The column filler on a handler set up by hand.
class ColumnFillTest : public InstanceLoadTest {
protected:
    OrvelSolutionInstance* Instance(const ReportTypeSolutionDefinition& d)
    {
        return static_cast<OrvelSolutionInstance*>(Only(d));
    }
};

TEST_F(ColumnFillTest, XModesAndXColumns)
{
    struct Case {
        int domain;
        bool xFromSweep;
        std::vector<double> x;
    };
    const Case cases[] = {
        {rep::kDomainIndex, false, {1, 2, 3}},  // index x
        {rep::kDomainSweep, false, {7, 7, 7}},  // fixed x: the primary's value
        {rep::kDomainSweep, true, {5, 6, 7}},   // the primary sweep's values
        {rep::kDomainTime, false, {5, 6, 7}},   // the values the data gave
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.domain * 10 + c.xFromSweep);
        const ReportTypeSolutionDefinition d{SimValueContext(c.domain)};
        SweepSet s;
        Variable* primary = s.Add(L"w", {5, 6, 7});
        SubsweepHandler handler(extractor, s.subsweeps, &d);
        ASSERT_TRUE(handler.SetCurrentCombination(0));
        ASSERT_TRUE(handler.ApplyCurrentCombination());
        // All three columns at once: the data give a point for each, the primary stays at 7.
        for (int i = 0; i < 3; ++i) handler.SetColumnValue(primary, i, i == 0);
        Column* column = Column::CreateColumn(1, Units::kNoUnit);
        Column* x = nullptr;
        ASSERT_TRUE(Instance(d)->FillQuantityColumn(handler, AString(L"K"), nullptr, 0, c.xFromSweep, column, x,
                                                    nullptr, nullptr));
        std::unique_ptr<Column> y(column), xs(x);
        EXPECT_EQ(Doubles(xs.get()), c.x);
        EXPECT_EQ(Doubles(y.get()), (std::vector<double>{705, 706, 707}));
    }
}

TEST_F(ColumnFillTest, ValuesTheResultHoldsAtSomePointsTakeTheirOwnX)
{
    using V = std::vector<double>;
    struct Case {
        const char* what;
        int type;
        std::function<bool(double, double)> holds;
        V x;
        size_t lacking;
    };
    const Case cases[] = {
        {"every point held: the sweep's values", val::kDoubleParam, nullptr, {1, 2, 3}, 0},
        {"the middle point lacking", val::kDoubleParam, [](double, double x) { return x != 2; }, {1, 3}, 1},
        {"complex values at one point", val::kComplexParam, [](double, double x) { return x == 2; }, {2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Asked().holds = c.holds;
        SweepSet s;
        Variable* primary = s.Add(L"F", {1, 2, 3});
        SubsweepHandler handler(extractor, s.subsweeps, &sweep);
        ASSERT_TRUE(handler.SetCurrentCombination(0));
        ASSERT_TRUE(handler.ApplyCurrentCombination());
        for (int i = 0; i < 3; ++i) handler.SetColumnValue(primary, i, i == 0);
        Column* column = Column::CreateColumn(c.type, Units::kNoUnit);
        Column* x = nullptr;
        const AString name(c.type == val::kDoubleParam ? L"K" : L"S(2,1)");
        ASSERT_TRUE(Instance(sweep)->FillQuantityColumn(handler, name, nullptr, 0, true, column, x, nullptr, nullptr));
        std::unique_ptr<Column> y(column), xs(x);
        EXPECT_EQ(Doubles(xs.get()), c.x);
        EXPECT_EQ(y->GetCount(), static_cast<int>(c.x.size()));
        if (c.type == val::kDoubleParam) {
            EXPECT_EQ(Doubles(y.get()), c.x);  // K = x here
        }
        EXPECT_EQ(handler.TakeLackingPoints(), std::make_pair(c.lacking, c.lacking ? size_t(3) : size_t(0)));
    }
}

TEST_F(ColumnFillTest, EmptyColumnsAreDroppedAndComplexPointsGetZeroX)
{
    brv::ScopedAssertCapture asserts;
    SweepSet s;
    s.Add(L"F", {});
    SubsweepHandler handler(extractor, s.subsweeps, &sweep);
    handler.SetCurrentCombination(0);
    handler.ApplyCurrentCombination();
    Column* x = nullptr;
    EXPECT_FALSE(Instance(sweep)->FillQuantityColumn(handler, AString(L"Missing"), nullptr, 0, false,
                                                     Column::CreateColumn(1, Units::kNoUnit), x, nullptr, nullptr));
    EXPECT_TRUE(asserts.Has("Extracted no data", "OrvelSolutionInstance"));
    EXPECT_EQ(x, nullptr);

    // Sweep-domain data without x values stand at x 0, one per value.
    Asked().complexWithoutX = true;
    std::vector<std::complex<double>> values;
    std::vector<double> xs;
    Instance(sweep)->FillComplexValues(handler, AString(L"S(2,1)"), values, xs, 0, nullptr);
    EXPECT_EQ(xs, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(values, (std::vector<std::complex<double>>{{1, -1}, {2, -2}, {3, 0}}));
}

}  // namespace
}  // namespace insttest
