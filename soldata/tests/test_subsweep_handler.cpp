/*
 * Checks a handler that splits a list of sub-sweeps into one primary sweep, moved to position 0,
 * and secondary sweeps whose values are stepped through as numbered combinations. The tests follow
 * the order of a load: select a combination, apply it, set primary columns one by one, add the
 * extracted columns under a trace key, then emit the gathered curves to a receiver. Applied values
 * can be read as a map by name and as variable values with or without Monte Carlo trials. Other
 * tests cover the sharing of x columns, the return of column memory to a pool, and input that is
 * reported and otherwise ignored.
 */
#include "soldata/SubsweepHandler.h"

#include <gtest/gtest.h>

#include "platform/host/core/Assert.h"
#include "platform/host/design/Report.h"
#include "platform/host/report/Column.h"
#include "setups/AnalysisKind.h"
#include "soldata/ColumnBufferPool.h"
#include "soldata/tests/subsweep_fixture.h"

namespace {

using Sweeps = std::vector<std::pair<const wchar_t*, size_t>>;

// Records every curve it is handed (copies of the columns it is shown).
struct RecordingReceiver : IPointSetReceiver {
    // Holds values instead of column pointers, because the handler releases its curves once they
    // are emitted and the tests look at the results afterwards.
    struct Curve {
        AString key;
        std::vector<double> x;
        std::map<TraceKey, std::vector<double>> y;
        std::map<TraceKey, std::vector<bool>> valid;
        void* extra = nullptr;
    };
    void AddCurve(const VariableValues& key, const std::map<TraceKey, Column*>& yColumns,
                  const std::map<TraceKey, std::vector<bool>>& validity, const Column* xColumn,
                  void* extra) override
    {
        Curve c;
        // The key names the variables that stay fixed along the curve, in the form Pin='1'; the
        // variable on the x axis is not part of it.
        c.key = key.GetVariationKey(false);
        // Columns of another type, or a null x column, leave the copy empty, so a test comparing
        // values fails instead of crashing.
        if (auto* x = dynamic_cast<const DoubleColumn*>(xColumn)) c.x = x->GetValues();
        for (const auto& [k, col] : yColumns)
            if (auto* d = dynamic_cast<const DoubleColumn*>(col)) c.y[k] = d->GetValues();
        c.valid = validity;
        c.extra = extra;
        curves.push_back(c);
    }
    std::vector<Curve> curves;
};

// The callers never delete the result: they pass it straight to RegisterXColumn or AddCurve, which
// take the column over.
DoubleColumn* Doubles(const std::vector<double>& v, int units = Units::kNoUnit)
{
    auto* c = new DoubleColumn(units);
    c->SetValues(v);
    return c;
}

TEST(SubsweepHandler, SplitsPrimaryAndSecondarySweeps)
{
    // Two rows of the table use these domain numbers, so they have to be registered before the
    // handlers are built. 4242 is not registered, which the unknown-domain row depends on.
    rep::AddCustomDomain(55803, L"Noise");
    rep::AddCustomDomain(55808, L"Time-Frequency");
    // Which sweep becomes primary depends on the domain and the analysis kind together. In domain
    // 3 a sweep named F wins wherever it stands, except for the two noise-like kinds, where F
    // stays secondary and the first sweep is taken.
    const struct {
        const char* what;
        int kind;
        int domain;
        Sweeps sweeps;
        // Index in the order the sweeps were given, while the variable in "first" is looked up
        // after the move to the front. For Pin, Freq, F the position is 2, yet F is then found at
        // 0.
        int primaryPosition;
        // Product of the secondary sweep lengths: F with 5, Pin with 3 and Temp with 2 values give
        // 3 * 2 = 6. With no secondary sweep the product is 1, so there is still one combination
        // to load.
        int combinations;
        const wchar_t* first;  // variable at position 0 after the split
        const wchar_t* xName;
        // The Time rows expect nanoseconds although their sweeps are added without a unit
        // argument, just like the F rows that expect no unit.
        int xUnits;
        bool sweepDomain;
        bool indexDomain;
    } cases[] = {
        {"frequency first", kAnalysisHB, 3, {{L"F", 5}, {L"Pin", 3}, {L"Temp", 2}}, 0, 6, L"F", L"F", Units::kNoUnit, true, false},
        {"frequency moved to front", kAnalysisHB, 3, {{L"Pin", 3}, {L"Freq", 1}, {L"F", 5}}, 2, 3, L"F", L"F", Units::kNoUnit, true, false},
        {"sweep domain, other first", kAnalysisDC, 3, {{L"Vdd", 4}, {L"Pin", 2}}, 0, 2, L"Vdd", L"Sweep", Units::kNoUnit, true, false},
        {"noise F is secondary", kAnalysisTVNoise, 3, {{L"Pin", 3}, {L"F", 5}}, 0, 5, L"Pin", L"Sweep", Units::kNoUnit, true, false},
        {"PXF F is secondary", kAnalysisPXF, 3, {{L"Pin", 3}, {L"f", 5}}, 0, 5, L"Pin", L"Sweep", Units::kNoUnit, true, false},
        {"oscillator noise Fnoi", kAnalysisOSC, 55803, {{L"Pin", 3}, {L"Fnoi", 4}}, 0, 4, L"Pin", L"Pin", Units::kNoUnit, false, false},
        {"time domain", kAnalysisTRAN, 1, {{L"Pin", 2}, {L"Time", 10}}, 1, 2, L"Time", L"Time", Units::kNanoSec, false, false},
        {"registered time domain", kAnalysisEnvelope, 55808, {{L"Time", 10}}, 0, 1, L"Time", L"Time", Units::kNanoSec, false, false},
        {"spectral domain", kAnalysisHB, 2, {{L"Spectrum", 7}, {L"Pin", 2}}, 0, 2, L"Spectrum", L"Spectrum", 0, false, false},
        {"index domain", kAnalysisDC, 9, {{L"Index", 4}, {L"Pin", 3}}, 0, 3, L"Index", L"Index", Units::kNoUnit, false, true},
        {"unknown domain", kAnalysisDC, 4242, {{L"Vdd", 4}, {L"Pin", 3}}, 0, 3, L"Vdd", L"Vdd", Units::kNoUnit, false, false},
        {"no values counts as one", kAnalysisHB, 3, {{L"F", 5}, {L"Pin", 0}, {L"Vdd", 2}}, 0, 2, L"F", L"F", Units::kNoUnit, true, false},
        {"no sweeps", kAnalysisHB, 3, {}, 0, 1, nullptr, L"Sweep", Units::kNoUnit, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FixedKindExtractor extractor(c.kind);
        SweepSet set;
        for (const auto& [name, n] : c.sweeps) set.Add(name, SweepSet::Ramp(n));
        ReportTypeSolutionDefinition definition{SimValueContext(c.domain)};
        SubsweepHandler h(&extractor, set.subsweeps, &definition);
        EXPECT_EQ(h.GetPrimaryPosition(), c.primaryPosition);
        EXPECT_EQ(h.GetCombinationCount(), c.combinations);
        // Without sweeps there is nothing at position 0, and the lookup has to answer null instead
        // of a variable whose name could be compared.
        if (c.first)
            EXPECT_EQ(h.GetSweepVariable(0)->GetName(), AString(c.first));
        else
            EXPECT_EQ(h.GetSweepVariable(0), nullptr);
        EXPECT_EQ(h.GetXName(), AString(c.xName));
        EXPECT_EQ(h.GetXUnits(), c.xUnits);
        EXPECT_EQ(h.IsSweepDomain(), c.sweepDomain);
        EXPECT_EQ(h.IsIndexDomain(), c.indexDomain);
        EXPECT_EQ(h.GetDomainID(), c.domain);
        // A new handler has no combination selected; -1 marks that state until
        // SetCurrentCombination is called.
        EXPECT_EQ(h.GetCurrentCombination(), -1);
    }
}

TEST(SubsweepHandler, CombinationSetsSecondaryValuesFirstFastest)
{
    FixedKindExtractor extractor(kAnalysisHB);
    SweepSet set;
    // The ramp runs 1e9, 2e9, 3e9, 4e9, 5e9, which the column checks further down rely on.
    set.Add(L"F", SweepSet::Ramp(5, 1e9, 1e9), Units::kGHz);
    Variable* pin = set.Add(L"Pin", {-10, 0, 10});
    Variable* temp = set.Add(L"Temp", {300, 350});
    ReportTypeSolutionDefinition definition{SimValueContext(3)};
    SubsweepHandler h(&extractor, set.subsweeps, &definition);
    EXPECT_EQ(h.GetXUnits(), Units::kGHz);

    // Nothing is selected yet, so applying fails. An index below the valid range is refused as
    // well.
    EXPECT_FALSE(h.ApplyCurrentCombination());
    EXPECT_FALSE(h.SetCurrentCombination(-2));
    // The combination number is the Pin index plus 3 times the Temp index, so the first secondary
    // sweep changes fastest. Number 4 is 1 + 3 * 1: Pin at index 1 is 0 and Temp at index 1 is
    // 350.
    const struct { int combination; double pin, temp; } rows[] = {{0, -10, 300}, {1, 0, 300}, {2, 10, 300}, {4, 0, 350}, {5, 10, 350}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.combination);
        ASSERT_TRUE(h.SetCurrentCombination(r.combination));
        ASSERT_TRUE(h.ApplyCurrentCombination());
        EXPECT_EQ(h.GetValueMap().at(AString(L"Pin")), r.pin);
        EXPECT_EQ(h.GetValueMap().at(AString(L"Temp")), r.temp);
        // Stops the test before the pointer is dereferenced in the next check.
        ASSERT_NE(h.GetValues().GetVariableValue(pin), nullptr);
        EXPECT_EQ(h.GetValues().GetVariableValue(pin)->GetValue(), r.pin);
        EXPECT_EQ(h.GetValues().GetVariableValue(temp)->GetValue(), r.temp);
        EXPECT_EQ(h.GetValuesWithTrials().GetVariableValue(pin)->GetValue(), r.pin);
        // Applying a combination sets secondary values only; F enters the map later, through
        // SetColumnValue.
        EXPECT_EQ(h.GetValueMap().count(AString(L"F")), 0u);
    }

    // Temperatures reach the extraction in the display unit; other values stay.
    h.ConvertTemperaturesFromSI();
    // Combination 5 is still applied from the last row, so Temp is 350 and becomes 350 - 273.15 =
    // 76.85. Pin stays 10, which shows that the conversion picks out the temperature.
    EXPECT_NEAR(h.GetValueMap().at(AString(L"Temp")), 76.85, 1e-9);
    EXPECT_EQ(h.GetValueMap().at(AString(L"Pin")), 10);

    // Primary columns accumulate in the x column values unless cleared.
    Variable* f = h.GetSweepVariable(0);
    // With false the value is appended to the x column values: index 0 adds 1e9 and index 3 adds
    // 4e9. With true, as further down, the earlier ones are dropped first.
    h.SetColumnValue(f, 0, false);
    h.SetColumnValue(f, 3, false);
    EXPECT_EQ(h.GetXColumnValues(), (std::vector<double>{1e9, 4e9}));
    // The map keeps one value per name, so it shows the column set last and not the whole list.
    EXPECT_EQ(h.GetValueMap().at(AString(L"F")), 4e9);
    h.SetColumnValue(f, 4, true);
    EXPECT_EQ(h.GetXColumnValues(), (std::vector<double>{5e9}));
    EXPECT_EQ(h.GetValues().GetVariableValue(f)->GetValue(), 5e9);

    // A column outside the primary sweep is reported and changes nothing.
    brv::ScopedAssertCapture capture;
    // F has five values, so index 5 is one past the end. Together with -1 and the null variable
    // that makes three reports, and the list must still hold only 5e9.
    h.SetColumnValue(f, 5, false);
    h.SetColumnValue(f, -1, false);
    h.SetColumnValue(nullptr, 0, false);
    EXPECT_EQ(capture.Count(), 3u);
    EXPECT_EQ(h.GetXColumnValues(), (std::vector<double>{5e9}));
}

TEST(SubsweepHandler, DollarNamesAreStoredWithUnderscore)
{
    FixedKindExtractor extractor(kAnalysisHB);
    SweepSet set;
    set.Add(L"F", {1, 2});
    set.Add(L"$wid", {3e-6, 5e-6});
    ReportTypeSolutionDefinition definition{SimValueContext(3)};
    SubsweepHandler h(&extractor, set.subsweeps, &definition);
    h.SetCurrentCombination(1);
    ASSERT_TRUE(h.ApplyCurrentCombination());
    // A name with a leading dollar sign gets an underscore in front in the map, so a lookup under
    // the sweep's own name finds nothing. Combination 1 selects the second value, 5e-6.
    EXPECT_EQ(h.GetValueMap().count(AString(L"$wid")), 0u);
    EXPECT_EQ(h.GetValueMap().at(AString(L"_$wid")), 5e-6);
}

TEST(SubsweepHandler, EqualConsecutiveXColumnsAreShared)
{
    FixedKindExtractor extractor(kAnalysisHB);
    SweepSet set;
    set.Add(L"F", {1, 2, 3});
    SubsweepHandler h(&extractor, set.subsweeps, nullptr);
    // Null files no column and answers the index of the last one, which is -1 while there is none.
    // The same call returns 3 further down, after four columns.
    EXPECT_EQ(h.RegisterXColumn(nullptr), -1);
    EXPECT_EQ(h.RegisterXColumn(Doubles({1, 2, 3})), 0);
    EXPECT_EQ(h.RegisterXColumn(Doubles({1, 2, 3})), 0);
    EXPECT_EQ(h.RegisterXColumn(Doubles({1, 2, 3}, Units::kGHz)), 1);  // another unit
    // A column that matches only the start of the previous one is a different column and gets its
    // own index.
    EXPECT_EQ(h.RegisterXColumn(Doubles({1, 2})), 2);
    EXPECT_EQ(h.RegisterXColumn(Doubles({1, 2, 3})), 3);  // only the last one is compared
    EXPECT_EQ(h.GetXColumnCount(), 4);
    // A curve whose x values the last column holds (the primary sweep's) files no x column of
    // its own; the answer follows the columns registered after.
    EXPECT_TRUE(h.LastXColumnHoldsPrimaryValues(Units::kNoUnit));
    // Values and unit both have to match. Asking for another unit and then again for the first
    // shows that one answer does not influence the next.
    EXPECT_FALSE(h.LastXColumnHoldsPrimaryValues(Units::kGHz));
    EXPECT_TRUE(h.LastXColumnHoldsPrimaryValues(Units::kNoUnit));
    EXPECT_EQ(h.RegisterXColumn(nullptr), 3);
    // Differs from the sweep values 1, 2, 3 in the last value only, so the whole column has to be
    // compared. The shorter column 1, 2 below checks the length in the same way.
    EXPECT_EQ(h.RegisterXColumn(Doubles({1, 2, 4})), 4);
    EXPECT_FALSE(h.LastXColumnHoldsPrimaryValues(Units::kNoUnit));
    EXPECT_EQ(h.RegisterXColumn(Doubles({1, 2})), 5);
    EXPECT_FALSE(h.LastXColumnHoldsPrimaryValues(Units::kNoUnit));
    EXPECT_EQ(h.RegisterXColumn(Doubles({1, 2, 3}, Units::kGHz)), 6);
    EXPECT_TRUE(h.LastXColumnHoldsPrimaryValues(Units::kGHz));
    EXPECT_FALSE(h.LastXColumnHoldsPrimaryValues(Units::kNoUnit));
    // With no x column registered the answer is false, even though the handler has a primary
    // sweep.
    SubsweepHandler none(&extractor, set.subsweeps, nullptr);
    EXPECT_FALSE(none.LastXColumnHoldsPrimaryValues(Units::kNoUnit));
}

// The load of a point set: every combination applied, its primary columns set, one
// extraction per trace component filed, then the curves emitted.
void LoadPointSet(SubsweepHandler& h, IPointSetReceiver& receiver, int traces,
                  double (*value)(const SubsweepHandler&, int trace, double x))
{
    // Position 0 is the primary sweep after the split, so this works wherever the sweep stood in
    // the given list.
    Variable* primary = h.GetSweepVariable(0);
    const std::vector<double>& xs = *h.GetSweepValues(0);
    for (int c = 0; c < h.GetCombinationCount(); ++c) {
        // Selecting only records the number; the values change with ApplyCurrentCombination, so
        // both calls are needed and in this order.
        h.SetCurrentCombination(c);
        ASSERT_TRUE(h.ApplyCurrentCombination());
        // Nothing here asks for the x values to be cleared, yet the check below expects exactly
        // one run of them for each combination. The list therefore has to start empty again when a
        // new combination is applied.
        for (int i = 0; i < static_cast<int>(xs.size()); ++i) h.SetColumnValue(primary, i, false);
        // Comes before the value function is called, so that the function reads temperatures in
        // the display unit, as an extraction would.
        h.ConvertTemperaturesFromSI();
        ASSERT_EQ(h.GetXColumnValues(), xs);
        for (int t = 0; t < traces; ++t) {
            std::vector<double> y;
            for (double x : xs) y.push_back(value(h, t, x));
            // The trace number plus one serves as an opaque key. Adding one keeps trace 0 from
            // becoming a null pointer, and the tests subtract it again to get the trace back.
            h.AddCurve(true, reinterpret_cast<IPointSetReceiver::TraceKey>(static_cast<intptr_t>(t + 1)),
                       Doubles(xs), Doubles(y));
        }
    }
    // Only the address travels through to the receiver. The variable is gone when this function
    // returns, so tests may compare the recorded pointer with null but must not read through it.
    int extra = 0;
    h.EmitCurves(false, &receiver, &extra);
}

double PinTimesX(const SubsweepHandler& h, int trace, double x)
{
    // Puts trace, Pin and x into separate decimal places so that a misplaced value can be
    // recognised: trace 1, Pin 2 and x 3 give 1000 + 20 + 3 = 1023.
    return 1000.0 * trace + h.GetValueMap().at(AString(L"Pin")) * 10 + x;
}

TEST(SubsweepHandler, LoadWithPrimaryFirstGivesOneCurvePerCombination)
{
    FixedKindExtractor extractor(kAnalysisHB);
    SweepSet set;
    set.Add(L"F", {1, 2, 3, 4, 5});
    set.Add(L"Pin", {1, 2, 3});
    ReportTypeSolutionDefinition definition{SimValueContext(3)};
    SubsweepHandler h(&extractor, set.subsweeps, &definition);
    RecordingReceiver r;
    LoadPointSet(h, r, 2, PinTimesX);

    ASSERT_EQ(r.curves.size(), 3u);
    // Each of the 3 combinations adds 2 traces with the same x values, so six registrations in a
    // row collapse into a single column.
    EXPECT_EQ(h.GetXColumnCount(), 1);
    EXPECT_EQ(h.GetCurveCount(), 0);  // handed on and released
    for (size_t i = 0; i < 3; ++i) {
        const auto& c = r.curves[i];
        EXPECT_EQ(c.key, AString(L"Pin='" + std::to_wstring(i + 1) + L"'"));
        EXPECT_EQ(c.x, (std::vector<double>{1, 2, 3, 4, 5}));
        ASSERT_EQ(c.y.size(), 2u);
        for (const auto& [k, y] : c.y) {
            // Undoes the key offset and repeats PinTimesX without x. Key 2 in the third curve
            // gives 1000 * (2 - 1) + 30 = 1030, so its values run from 1031 to 1035.
            const double base = 1000.0 * (reinterpret_cast<intptr_t>(k) - 1) + 10.0 * static_cast<double>(i + 1);
            EXPECT_EQ(y, (std::vector<double>{base + 1, base + 2, base + 3, base + 4, base + 5}));
            EXPECT_EQ(c.valid.at(k), std::vector<bool>(5, true));
        }
        EXPECT_NE(c.extra, nullptr);
    }
}

TEST(SubsweepHandler, LoadWithPrimaryLaterSpreadsOverTheFirstSweep)
{
    FixedKindExtractor extractor(kAnalysisHB);
    SweepSet set;
    set.Add(L"Pin", {1, 2, 3});
    set.Add(L"F", {1, 2, 3, 4, 5});
    ReportTypeSolutionDefinition definition{SimValueContext(3)};
    SubsweepHandler h(&extractor, set.subsweeps, &definition);
    // F supplies the values of one extraction, but Pin comes first and therefore becomes the x
    // axis of the curves. The three combinations are the three Pin values.
    ASSERT_EQ(h.GetPrimaryPosition(), 1);
    ASSERT_EQ(h.GetCombinationCount(), 3);
    RecordingReceiver r;
    LoadPointSet(h, r, 1, PinTimesX);

    // One curve over Pin per frequency, each point from one extraction.
    ASSERT_EQ(r.curves.size(), 5u);
    // The single x column now holds the Pin values and not the frequencies that LoadPointSet
    // passes in.
    EXPECT_EQ(h.GetXColumnCount(), 1);
    for (size_t d = 0; d < 5; ++d) {
        const auto& c = r.curves[d];
        EXPECT_EQ(c.key, AString(L"F='" + std::to_wstring(d + 1) + L"'"));
        EXPECT_EQ(c.x, (std::vector<double>{1, 2, 3}));
        ASSERT_EQ(c.y.size(), 1u);
        const double f = static_cast<double>(d + 1);
        // Each AddCurve call gives one point to each of the five curves. For F = 2 the three calls
        // bring 10 + 2, 20 + 2 and 30 + 2.
        EXPECT_EQ(c.y.begin()->second, (std::vector<double>{10 + f, 20 + f, 30 + f}));
        EXPECT_EQ(c.valid.begin()->second, std::vector<bool>(3, true));
    }
}

TEST(SubsweepHandler, SameKeyAppendsAndEmptyDataHidesColumns)
{
    FixedKindExtractor extractor(kAnalysisHB);
    SweepSet set;
    set.Add(L"F", {1, 2});
    SubsweepHandler h(&extractor, set.subsweeps, nullptr);
    h.SetCurrentCombination(0);
    h.ApplyCurrentCombination();
    // Any distinct pointer will do as a key, so the handler's own address is used.
    auto* key = reinterpret_cast<IPointSetReceiver::TraceKey>(&h);
    auto* c1 = new ComplexColumn(Units::kNoUnit);
    c1->AppendValues({{1, 1}, {2, 2}});
    h.AddCurve(true, key, Doubles({1, 2}), c1);
    auto* c2 = new ComplexColumn(Units::kNoUnit);
    c2->AppendValue({3, 3});
    // Same trace key and same combination, so this point continues the curve and makes it three
    // points long.
    h.AddCurve(true, key, Doubles({1, 2}), c2);
    {
        // A column of another kind cannot continue the curve.
        brv::ScopedAssertCapture capture;
        // Both the double column and the null column are reported, and the curve keeps its three
        // complex points, as the emitted values show later.
        h.AddCurve(true, key, Doubles({1, 2}), Doubles({7, 8}));
        h.AddCurve(true, key, Doubles({1, 2}), nullptr);
        EXPECT_EQ(capture.Count(), 2u);
    }
    struct : IPointSetReceiver {
        void AddCurve(const VariableValues&, const std::map<TraceKey, Column*>& y,
                      const std::map<TraceKey, std::vector<bool>>& v, const Column*, void*) override
        {
            ++calls;
            // The map is empty when the curves are emitted with their columns hidden, so the first
            // entry may only be read after this check.
            if (!y.empty()) values = dynamic_cast<ComplexColumn*>(y.begin()->second)->GetValues();
            flags = v.empty() ? 0 : v.begin()->second.size();
        }
        int calls = 0;
        std::vector<std::complex<double>> values;
        size_t flags = 0;
    } receiver;
    // Without a receiver nothing is handed on or released, so the same curve can still be emitted
    // by the next call.
    h.EmitCurves(false, nullptr, nullptr);  // no receiver: the curves stay
    EXPECT_EQ(h.GetCurveCount(), 1);
    h.EmitCurves(false, &receiver, nullptr);
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_EQ(receiver.values, (std::vector<std::complex<double>>{{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(receiver.flags, 3u);

    // Emitting ended the complex curve, so the same key now starts a new one and a double column
    // is accepted.
    h.AddCurve(true, key, Doubles({1, 2}), Doubles({7, 8}));
    // The receiver leaves its values untouched when it gets no columns, so without this reset the
    // old complex values would still be there and the check for emptiness would fail.
    receiver.values.clear();
    // With true the receiver is still called once for the curve, but with neither columns nor
    // validity flags.
    h.EmitCurves(true, &receiver, nullptr);
    EXPECT_EQ(receiver.calls, 2);
    EXPECT_TRUE(receiver.values.empty());
    EXPECT_EQ(receiver.flags, 0u);
    // Curves left unemitted are released with the handler.
    h.AddCurve(true, key, Doubles({1, 2}), Doubles({7, 8}));
}

// With a column pool the handler gives the memory of the y columns it is done with to the
// pool: those handed on and those appended to a curve; the pool hands it out again empty.
TEST(SubsweepHandler, ColumnsItIsDoneWithGiveTheirMemoryToThePool)
{
    FixedKindExtractor extractor(kAnalysisHB);
    SweepSet set;
    set.Add(L"F", {1, 2, 3, 4, 5});
    set.Add(L"Pin", {1, 2, 3});
    ReportTypeSolutionDefinition definition{SimValueContext(3)};
    ColumnBufferPool pool;
    {
        // The inner scope destroys the handler while the pool is still alive, because the handler
        // gives its remaining columns to the pool at that moment.
        SubsweepHandler h(&extractor, set.subsweeps, &definition);
        h.SetColumnPool(&pool);
        RecordingReceiver r;
        LoadPointSet(h, r, 2, PinTimesX);
        ASSERT_EQ(r.curves.size(), 3u);
        EXPECT_EQ(r.curves[2].y.begin()->second, (std::vector<double>{31, 32, 33, 34, 35}));
        // 3 combinations with 2 traces make 6 y columns; the x columns are not counted. Five
        // doubles each give the lower bound for the bytes, as a buffer may have spare capacity.
        EXPECT_EQ(pool.GetCount(), 6u);
        EXPECT_GE(pool.GetBytes(), 6 * 5 * sizeof(double));

        // A complex column continuing a curve; a circle column only goes.
        h.SetCurrentCombination(0);
        h.ApplyCurrentCombination();
        auto* key = reinterpret_cast<IPointSetReceiver::TraceKey>(&h);
        auto* first = new ComplexColumn(Units::kNoUnit);
        first->AppendValues({{1, 1}, {2, 2}});
        h.AddCurve(true, key, Doubles({1, 2}), first);
        auto* next = new ComplexColumn(Units::kNoUnit);
        next->AppendValues({{3, 3}, {4, 4}});
        h.AddCurve(true, key, Doubles({1, 2}), next);
        // Only the second column has come back, since its values were copied to the end of the
        // first. The first belongs to the open curve until the scope ends, which makes the count
        // 8.
        EXPECT_EQ(pool.GetCount(), 7u);
        // The pool takes the circle column without keeping a buffer for it, and null is ignored,
        // so the count stays at 7.
        pool.Recycle(new CircleColumn(Units::kNoUnit));
        pool.Recycle(nullptr);
        EXPECT_EQ(pool.GetCount(), 7u);
    }  // the curve left unemitted gives its column too
    EXPECT_EQ(pool.GetCount(), 8u);
    // Taking moves one buffer out of the pool, emptied but with its capacity kept. One complex and
    // one double buffer taken bring the count from 8 to 6.
    const std::vector<std::complex<double>> complexes = pool.TakeComplexes();
    EXPECT_TRUE(complexes.empty());
    EXPECT_GE(complexes.capacity(), 2u);
    const std::vector<double> doubles = pool.TakeDoubles();
    EXPECT_TRUE(doubles.empty());
    EXPECT_GE(doubles.capacity(), 5u);
    EXPECT_EQ(pool.GetCount(), 6u);
    pool.Clear();
    EXPECT_EQ(pool.GetCount(), 0u);
    EXPECT_EQ(pool.GetBytes(), 0u);
    // An empty pool hands out a plain new vector instead of failing.
    EXPECT_EQ(pool.TakeDoubles().capacity(), 0u);
}

TEST(SubsweepHandler, ShortYColumnIsReportedAndNotReadPast)
{
    FixedKindExtractor extractor(kAnalysisHB);
    SweepSet set;
    set.Add(L"Pin", {1, 2});
    set.Add(L"F", {1, 2, 3, 4});
    SubsweepHandler h(&extractor, set.subsweeps, nullptr);
    h.SetCurrentCombination(0);
    h.ApplyCurrentCombination();
    brv::ScopedAssertCapture capture;
    // F is not the first sweep, so each y value becomes a point of its own curve. Two values for
    // four frequencies may therefore start two curves and no more.
    h.AddCurve(true, nullptr, Doubles({1, 2, 3, 4}), Doubles({5, 6}));
    // Matches the text of the asserted expression, so rewording that condition in the handler
    // makes this check fail.
    EXPECT_TRUE(capture.Has("xData->GetCount() == yData->GetCount()", "SubsweepHandler"));
    EXPECT_EQ(h.GetCurveCount(), 2);  // points for the values the extraction gave
}

TEST(SubsweepHandler, MonteCarloSweepUsesTrialsWhenGiven)
{
    // A Monte Carlo sweep of three trials as primary axis, with and without trial values.
    for (bool withTrials : {false, true}) {
        SCOPED_TRACE(withTrials);
        FixedKindExtractor extractor(kAnalysisHB);
        Variable* r1 = extractor.AddLocalVariable(L"R1");
        // R1 has values for two of the three trials, and the second name belongs to no variable of
        // the extractor. Neither may disturb the load.
        if (withTrials) extractor.trials = {{L"R1", {50, 51}}, {L"Unknown", {1, 2, 3}}};
        SweepSet set;
        Variable* mc = set.Add(L"MonteCarlo", {1, 2, 3});
        set.Add(L"Pin", {7, 8});
        SubsweepHandler h(&extractor, set.subsweeps, nullptr);
        EXPECT_EQ(h.GetPrimaryPosition(), 0);
        EXPECT_EQ(h.GetCombinationCount(), 2);
        h.SetCurrentCombination(1);
        h.ApplyCurrentCombination();
        for (int i = 0; i < 3; ++i) h.SetColumnValue(mc, i, false);
        // The trial without a value shows its trial number.
        EXPECT_EQ(h.GetXColumnValues(), withTrials ? (std::vector<double>{50, 51, 3}) : (std::vector<double>{1, 2, 3}));
        // R1 is expected in the map even though the last column set is the third trial, for which
        // it has no value.
        EXPECT_EQ(h.GetValueMap().count(AString(L"R1")), withTrials ? 1u : 0u);
        // The sweep's own variable carries the trial number, and the R1 values are kept out of
        // this set; only the x values and the map show them.
        EXPECT_EQ(h.GetValues().GetVariableValue(mc)->GetValue(), 3);
        EXPECT_EQ(h.GetValues().GetVariableValue(r1), nullptr);
    }

    // As a secondary sweep, its trial values go to the values with trials only.
    FixedKindExtractor extractor(kAnalysisHB);
    Variable* r1 = extractor.AddLocalVariable(L"R1");
    extractor.trials = {{L"R1", {50, 51}}};
    SweepSet set;
    set.Add(L"F", {1, 2});
    Variable* mc = set.Add(L"MonteCarlo", {1, 2, 3});
    SubsweepHandler h(&extractor, set.subsweeps, nullptr);
    EXPECT_EQ(h.GetCombinationCount(), 3);
    // Combination 1 is the second trial and finds 51. Combination 2 is the third trial, which has
    // no value.
    const struct { int combination; bool hasTrial; double trial; } rows[] = {{1, true, 51}, {2, false, 0}};
    for (const auto& row : rows) {
        h.SetCurrentCombination(row.combination);
        h.ApplyCurrentCombination();
        EXPECT_EQ(h.GetValues().GetVariableValue(mc)->GetValue(), row.combination + 1);
        EXPECT_EQ(h.GetValues().GetVariableValue(r1), nullptr);
        EXPECT_EQ(h.GetValuesWithTrials().GetVariableValue(mc), nullptr);
        // The row without a trial follows the one with a trial, so this also checks that R1 from
        // the earlier combination does not linger in the map.
        EXPECT_EQ(h.GetValueMap().count(AString(L"R1")), row.hasTrial ? 1u : 0u);
        if (row.hasTrial) {
            EXPECT_EQ(h.GetValuesWithTrials().GetVariableValue(r1)->GetValue(), row.trial);
        }
    }
}

TEST(SubsweepHandler, SweepWithoutVariableTakesPartByName)
{
    FixedKindExtractor extractor(kAnalysisHB);
    Sweep freq(AString(L"F"), Units::kNoUnit);
    freq.AddValue(1, Units::kNoUnit);
    freq.AddValue(2, Units::kNoUnit);
    SubsweepVector v;
    // The null pointer means that this sub-sweep brings no variable, which leaves its name as the
    // only means of identifying it.
    v.Add(Subsweep{AString(L"Vdd"), {3, 4, 5}, nullptr});
    v.Add(freq);
    SubsweepHandler h(&extractor, v, nullptr);
    EXPECT_EQ(h.GetSweepCount(), 2);
    // Variables named after the sub-sweeps stand in; F is still the data's axis.
    EXPECT_EQ(h.GetPrimaryPosition(), 1);
    EXPECT_EQ(h.GetCombinationCount(), 3);
    // The lookup gives a real variable that bears the sub-sweep's name, so callers need no special
    // case for sweeps that came without one.
    EXPECT_EQ(h.GetSweepVariable(0)->GetName(), AString(L"F"));
    h.SetCurrentCombination(2);
    ASSERT_TRUE(h.ApplyCurrentCombination());
    // Vdd is the only secondary sweep, so the combination number is directly its index: 2 selects
    // the third value, 5.
    EXPECT_EQ(h.GetValueMap().at(AString(L"Vdd")), 5);
}

}  // namespace
