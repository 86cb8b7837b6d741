// The column filler's value sources: transient windows and decimation, the spectrum and
// harmonic settings a report's context carries, design circles and renormalised network
// values that need a network solution, reference impedances of linked N-port pins, and the
// output variables of components linked to a field-solver design.
#include "extract/tests/instance_fixture.h"

#include <cmath>

#include "platform/host/core/Assert.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/report/Column.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/ui/ProgressMonitor.h"
#include "platform/host/values/VariableValues.h"
#include "soldata/SubsweepHandler.h"

namespace insttest {
namespace {

// The tests share one pattern: they script the data behind the extractor, position a sweep
// handler, run a single fill call on an instance, then check the filled vectors together with the
// record of what was asked for. Asked() is both input and record, since its spans and voltages
// steer the read while its lists collect the requests. These lists and the posted messages
// accumulate over a test, so a count is meaningful only relative to the last clear. The derived
// link fixture further down adds a linked component on top of the same setup.
class InstanceValuesTest : public InstanceTest {
protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        solution->SetVersionID(1);
        variation = AddVariation(L"", 1);
    }
    // An EXPECT is used because a fatal ASSERT cannot return from a function with a result. A
    // wrong count is therefore recorded as a failure and the first instance, or null, still comes
    // back. Callers dereference the result directly, and the cast is unchecked, so the definition
    // must produce an OrvelSolutionInstance.
    OrvelSolutionInstance* Instance(const ReportTypeSolutionDefinition& d)
    {
        std::vector<IContextedSolutionInstance*> made = Instances(d, 1);
        EXPECT_EQ(made.size(), 1u);
        return made.empty() ? nullptr : static_cast<OrvelSolutionInstance*>(made[0]);
    }
    // A handler of the definition at its first combination, with the primary's values set.
    std::unique_ptr<SubsweepHandler> Handler(const ReportTypeSolutionDefinition& d, SweepSet& s, Variable* primary,
                                             size_t columns)
    {
        // The handler is given the address of the definition and the sweep's own subsweeps, so
        // callers keep both in variables that outlive it.
        auto handler = std::make_unique<SubsweepHandler>(extractor, s.subsweeps, &d);
        // The combination is selected before it is applied, and the primary's column values come
        // last.
        EXPECT_TRUE(handler->SetCurrentCombination(0));
        EXPECT_TRUE(handler->ApplyCurrentCombination());
        // With zero columns the loop does not run, which is why the time and spectrum tests can
        // pass a null primary. The last argument is true for the first column only.
        for (size_t i = 0; i < columns; ++i) handler->SetColumnValue(primary, static_cast<int>(i), i == 0);
        return handler;
    }
    size_t Posted(int id, int library) { return Messages().CountById(id, library); }

    // Kept as a member so that its address stays valid for every handler made during a test.
    const ReportTypeSolutionDefinition sweep{SimValueContext(rep::kDomainSweep)};
    OrvelSolutionVariation* variation = nullptr;
};

// ---- Transient reads ----------------------------------------------------------------------------

TEST_F(InstanceValuesTest, TransientDensityRequestsWindowAndDecimate)
{
    extractor->kind = kAnalysisTRAN;
    const ReportTypeSolutionDefinition time{SimValueContext(rep::kDomainTime)};
    // The scripted data cover 0 to 1e-6 with 1000 points. The cases below are chosen around these
    // numbers, so changing one of them changes which requests decimate and what step they give.
    Asked().spanStart = 0.0;
    Asked().spanEnd = 1e-6;
    Asked().sweepPoints = 1000;
    struct Case {
        const char* what;
        CSolutionDataDensity density;
        bool decimated;
        std::vector<double> limits;  // lower, upper, step of the decimated read
    };
    // The step is the effective window divided by the points asked. The request from -1e-6 to 2e-6
    // is first cut to 0..1e-6, and 100 points then give 1e-8. A start after the end counts as no
    // window, so 10 points over the whole span give 1e-7. The last two cases ignore the unusable
    // span and divide the window itself: (6e-7 - 2e-7) / 4 = 1e-7. Asking for 2000 points exceeds
    // the 1000 held and drops the request.
    const Case cases[] = {
        {"no density asked", CSolutionDataDensity(), false, {}},
        {"more points than the data hold: reset", CSolutionDataDensity(0.0, 1e-6, 2000, 0.0, false), false, {}},
        {"the no-decimation flag", CSolutionDataDensity(0.0, 1e-6, 100, 0.0, true), false, {}},
        {"window clipped to the data", CSolutionDataDensity(-1e-6, 2e-6, 100, 0.0, false), true, {0.0, 1e-6, 1e-8}},
        {"no window: the data's span", CSolutionDataDensity(1.0, 0.0, 10, 0.0, false), true, {0.0, 1e-6, 1e-7}},
        {"span wider than the window", CSolutionDataDensity(2e-7, 6e-7, 4, 1e-6, false), true, {2e-7, 6e-7, 1e-7}},
        {"negative span", CSolutionDataDensity(2e-7, 6e-7, 4, -1.0, false), true, {2e-7, 6e-7, 1e-7}},
    };
    SweepSet s;
    s.Add(L"Time", {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The records accumulate, so they are emptied for each case; otherwise the size checks
        // would count the reads of earlier cases.
        Asked().decimated.clear();
        Asked().real.clear();
        auto handler = Handler(time, s, nullptr, 0);
        std::vector<double> x, y;
        // Starts as the opposite of the expected answer, so a fill that leaves the flag unwritten
        // fails the check.
        bool decimated = !c.decimated;
        Instance(time)->FillRealValues(*handler, AString(L"K"), &c.density, y, x, &decimated, nullptr);
        EXPECT_EQ(decimated, c.decimated);
        if (c.decimated) {
            ASSERT_EQ(Asked().decimated.size(), 1u);
            ASSERT_EQ(Asked().decimated[0].size(), 3u);
            // The step comes from a floating-point division and may differ in its last bits. The
            // tolerance is ten orders of magnitude below the smallest step, 1e-8, so a wrong step
            // is still caught.
            for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(Asked().decimated[0][i], c.limits[i], 1e-18);
            EXPECT_TRUE(Asked().real.empty());
            // The returned abscissae must be the clipped bounds, not the bounds of the request:
            // the fourth case yields 0 and 1e-6, not -1e-6 and 2e-6.
            EXPECT_EQ(x, (std::vector<double>{c.limits[0], c.limits[1]}));
        } else {
            EXPECT_TRUE(Asked().decimated.empty());
            EXPECT_EQ(Asked().real.size(), 1u);  // the full curve
            EXPECT_EQ(y.size(), 3u);
        }
    }

    // Other analyses read their curves whole, whatever the request.
    extractor->kind = kAnalysisLNA;
    Asked().decimated.clear();
    auto handler = Handler(time, s, nullptr, 0);
    std::vector<double> x, y;
    // Preset to true so that the false expected below has to be written by the fill.
    bool decimated = true;
    // For a transient analysis this request would decimate, as 100 points are fewer than the 1000
    // held. Only the analysis kind makes the difference here.
    const CSolutionDataDensity dense(0.0, 1e-6, 100, 0.0, false);
    Instance(time)->FillRealValues(*handler, AString(L"K"), &dense, y, x, &decimated, nullptr);
    EXPECT_FALSE(decimated);
    EXPECT_TRUE(Asked().decimated.empty());
}

TEST_F(InstanceValuesTest, SpectrumSettingsComeFromTheContextAndMissingKeysGiveTheDefaults)
{
    extractor->kind = kAnalysisTRAN;
    design->SetIntegrationMethod(1);
    SimValueContext keyed(rep::kDomainSpectral);
    keyed.SetKeyValue(AString(L"TS"), 1e-9);
    keyed.SetKeyValue(AString(L"TE"), 5e-9);
    // The fractional values show that both counts are rounded to the nearest integer: 7.4 becomes
    // 7 and 511.5 becomes 512, where truncation would give 511.
    keyed.SetKeyValue(AString(L"MH"), 7.4);
    keyed.SetKeyValue(AString(L"NS"), 511.5);
    const ReportTypeSolutionDefinition spectral{keyed};
    SweepSet s;
    s.Add(L"Spectrum", {});
    auto handler = Handler(spectral, s, nullptr, 0);
    std::vector<double> x, y;
    Instance(spectral)->FillRealValues(*handler, AString(L"K"), nullptr, y, x, nullptr, nullptr);
    ASSERT_EQ(Asked().spectrum.size(), 1u);
    // The entries are the start, the end, the two rounded counts and, last, a 1 that matches the
    // integration method set on the design.
    EXPECT_EQ(Asked().spectrum[0], (std::vector<double>{1e-9, 5e-9, 7, 512, 1}));

    // A context without the keys (only the end given): the defaults, never unset values.
    SimValueContext partial(rep::kDomainSpectral);
    partial.SetKeyValue(AString(L"TE"), 2e-9);
    const ReportTypeSolutionDefinition bare{partial};
    auto second = Handler(bare, s, nullptr, 0);
    Instance(bare)->FillRealValues(*second, AString(L"K"), nullptr, y, x, nullptr, nullptr);
    // The spectrum record is not cleared in this test, so each expected size is the running total
    // of the requests so far.
    ASSERT_EQ(Asked().spectrum.size(), 2u);
    // Only the given end is taken over. The start falls back to 0 and the counts to 10 and 1000,
    // while the last entry still follows the design.
    EXPECT_EQ(Asked().spectrum[1], (std::vector<double>{0, 2e-9, 10, 1000, 1}));

    // Real values in the time domain take no spectrum settings; complex values in any domain do.
    const ReportTypeSolutionDefinition time{SimValueContext(rep::kDomainTime)};
    auto third = Handler(time, s, nullptr, 0);
    Instance(time)->FillRealValues(*third, AString(L"K"), nullptr, y, x, nullptr, nullptr);
    // The total stays at 2, which shows that the real read in the time domain sent no settings.
    EXPECT_EQ(Asked().spectrum.size(), 2u);
    std::vector<std::complex<double>> values;
    Instance(time)->FillComplexValues(*third, AString(L"S(2,1)"), values, x, 0, nullptr);
    EXPECT_EQ(Asked().spectrum.size(), 3u);
    // None of the reads of this transient analysis asked for harmonic periods.
    EXPECT_TRUE(Asked().cycles.empty());
}

TEST_F(InstanceValuesTest, HarmonicAnalysesTakeTheirPeriodsFromTheContext)
{
    // The 5 in the context is the number that must reach the data unchanged for the harmonic
    // kinds.
    const ReportTypeSolutionDefinition time{SimValueContext(rep::kDomainTime, 0, 5)};
    SweepSet s;
    s.Add(L"Time", {});
    // The last kind is the counterexample: with the same context and the same call it must request
    // no periods.
    for (int kind : {kAnalysisHB, kAnalysisTVNoise, kAnalysisOSC, kAnalysisPXF, kAnalysisEnvelope, kAnalysisLNA}) {
        extractor->kind = kind;
        Asked().cycles.clear();
        auto handler = Handler(time, s, nullptr, 0);
        std::vector<double> x, y;
        Instance(time)->FillRealValues(*handler, AString(L"K"), nullptr, y, x, nullptr, nullptr);
        EXPECT_EQ(Asked().cycles, kind == kAnalysisLNA ? std::vector<int>{} : std::vector<int>{5}) << kind;
    }
}

// ---- Network values -----------------------------------------------------------------------------

TEST_F(InstanceValuesTest, CirclesAndRenormalisedValuesWithoutANetworkSolutionPost24003)
{
    // The scripted data hold no admittance matrix: the variation builds no network solution.
    SweepSet s;
    Variable* f = s.Add(L"F", {1e9, 2e9});
    auto handler = Handler(sweep, s, f, 2);
    for (int type : {val::kComplexParam, val::kCircleParam, val::kRegionParam}) {
        SCOPED_TRACE(type);
        // The failing fill raises an assert by design. The capture is created anew for each type,
        // so the check below cannot be met by an assert of the previous pass.
        brv::ScopedAssertCapture asserts;
        Messages().Clear();
        Column* x = nullptr;
        EXPECT_FALSE(Instance(sweep)->FillQuantityColumn(*handler, AString(L"KCS"), nullptr, 5, false,
                                                         Column::CreateColumn(type, Units::kNoUnit), x, nullptr,
                                                         nullptr));
        // On failure no abscissa column is handed back, so the caller has nothing to release
        // through x.
        EXPECT_EQ(x, nullptr);
        EXPECT_TRUE(asserts.Has("Extracted no data", "OrvelSolutionInstance"));
        ASSERT_EQ(Posted(24003, 24000), 1u);
        const BrevixMessage& m = Messages().GetMessages().back().GetMessage();
        EXPECT_EQ(m.GetSeverity(), BrevixMessage::kError);
        EXPECT_EQ(m.GetIndex(), 4);
        EXPECT_EQ(m.GetArguments(), (std::vector<AString>{L"KCS", solution->GetGlobalSolutionName()}));
        // The flags run parallel to the arguments: 0 belongs to the quantity name and 1 to the
        // solution name.
        EXPECT_EQ(m.GetArgumentFlags(), (std::vector<int>{0, 1}));
    }
    // Circle and region columns of a quantity that is no circle stay empty, silently.
    Messages().Clear();
    std::vector<CircleData> circles;
    std::vector<double> xs;
    Instance(sweep)->FillCircleValues(*handler, AString(L"KCS"), circles, xs, 0);
    EXPECT_TRUE(circles.empty());
    EXPECT_EQ(Posted(24003, 24000), 0u);

    // A port with a complex reference makes network quantities of a linear analysis renormalised.
    product_testing::PlacePort(design, L"P1", L"1");
    product_testing::PlacePort(design, L"P2", L"2");
    PropList& p1 = design->GetSchematic().FindComponent(AString(L"P1"))->GetProps();
    // Together the two properties give the port a reference of 50 + 10j. The nonzero imaginary
    // part is what makes it complex.
    p1.ChangeProp(AString(L"rz"), AString(L"50"));
    p1.ChangeProp(AString(L"iz"), AString(L"10"));
    // A precondition of the checks below: without renormalisation the fill would take the plain
    // read, and an empty result would prove nothing about this path.
    ASSERT_TRUE(variation->NeedsPortRenormalization());
    std::vector<std::complex<double>> values;
    Instance(sweep)->FillComplexValues(*handler, AString(L"S(2,1)"), values, xs, 0, nullptr);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(Posted(24003, 24000), 1u);
    // Falling back to a plain read would return believable numbers for the wrong reference
    // impedance, so the fill has to fail without asking for the quantity at all.
    EXPECT_TRUE(Asked().complexNames.empty());  // not read plainly instead
}

// A linked N-port component of the design's catalogue.
struct LinkedNport {
    // The definition is declared before the component because the component is constructed with
    // its address. Pins are connected by index, so pin "1" sits on node a and pin "2" on node b,
    // an order the excitation values later depend on.
    LinkedNport() : definition(AString(L"NPORT"), {AString(L"1"), AString(L"2")}), component(AString(L"N1"), &definition)
    {
        component.ConnectPin(0, AString(L"a"));
        component.ConnectPin(1, AString(L"b"));
        link.SetNumberOfPorts(2);
        component.SetInterface(INportEngineData::kInterfaceId, static_cast<INportEngineData*>(&link));
    }
    CannedOutputVarDef Entry(const wchar_t* expression = L"")
    {
        CannedOutputVarDef def;
        def.expression = expression;
        def.kind = 1;
        // The entry points at this object's component, so a LinkedNport must stay in place for as
        // long as the catalogue is searched.
        def.owner = &component;
        return def;
    }
    CComponentDef definition;
    CComponent component;
    CKreltNportDataObject link;
};

TEST_F(InstanceValuesTest, PortReferenceValuesTakeTheEntryOfTheName)
{
    LinkedNport n;
    SweepSet s;
    Variable* f = s.Add(L"F", {1e9, 2e9});
    auto handler = Handler(sweep, s, f, 2);
    std::vector<double> x;
    std::vector<std::complex<double>> values;

    // No entry of the name: nothing, and no reference data asked.
    outputs[AString(L"Zo10")] = n.Entry();
    outputs[AString(L"AZo1x")] = n.Entry();
    EXPECT_FALSE(Instance(sweep)->FillPortReferenceValues(*handler, AString(L"Zo1"), x, values, nullptr));
    // The abscissae are filled from the primary sweep even though the call returns false.
    EXPECT_EQ(x, (std::vector<double>{1e9, 2e9}));
    EXPECT_TRUE(n.link.GetRequestedKeys().empty());

    // The entry of that very name, not the one of another component whose name holds it.
    LinkedNport other;
    outputs[AString(L"Zo1")] = n.Entry();
    outputs[AString(L"Zo10")] = other.Entry();
    // The link holds no reference data, so the call returns false even when the right entry is
    // found. The recorded keys, not the result, tell which component was chosen.
    EXPECT_FALSE(Instance(sweep)->FillPortReferenceValues(*handler, AString(L"Zo1"), x, values, nullptr));
    EXPECT_TRUE(other.link.GetRequestedKeys().empty());
    EXPECT_EQ(n.link.GetRequestedKeys().size(), 1u);  // the data of N1 were asked (it has none)

    // An entry holding the name whole ("Zo1" in "Zo1(N1)") serves when there is no exact one.
    outputs.erase(AString(L"Zo1"));
    outputs[AString(L"Zo1(N1)")] = n.Entry();
    EXPECT_FALSE(Instance(sweep)->FillPortReferenceValues(*handler, AString(L"Zo1"), x, values, nullptr));
    // The keys add up: one from the exact match above and one from this call.
    EXPECT_EQ(n.link.GetRequestedKeys().size(), 2u);
    EXPECT_TRUE(other.link.GetRequestedKeys().empty());

    // An entry without component is no N-port pin.
    outputs[AString(L"Zo2")] = CannedOutputVarDef();
    EXPECT_FALSE(Instance(sweep)->FillPortReferenceValues(*handler, AString(L"Zo2"), x, values, nullptr));
    // Still 2, so the entry without an owner led to no request.
    EXPECT_EQ(n.link.GetRequestedKeys().size(), 2u);
}

// ---- Dynamic-link values ------------------------------------------------------------------------

class DynamicLinkTest : public InstanceValuesTest {
protected:
    void SetUp() override
    {
        InstanceValuesTest::SetUp();
        outputs[AString(L"dynlnk_rE_Total(NPORT_N1)")] = n.Entry();
        n.link.SetLinkedVariable(AString(L"size"), AString(L"2mm"));
        // value = f/1e9 + 10 |V1| + 100 |V2| (+ theta in degrees when asked).
        n.link.SetOutputFunction([this](const CKreltNportDataObject::OutputRequest& r, double& value) {
            requests.push_back(r);
            value = r.frequency / 1e9;
            // The excitation is null for names without angle options, and the value is then the
            // frequency in GHz alone. Port i is weighted by 10^(i+1), so every port shows up
            // separately in the sum.
            if (r.excitation)
                for (size_t i = 0; i < r.excitation->size(); ++i)
                    value += std::pow(10.0, double(i + 1)) * std::abs((*r.excitation)[i]);
            // A false return stands for a missing value. The default of -1 matches none of the
            // frequencies used.
            return !(r.frequency == missingAt);
        });
        // At 1 GHz the value with excitation is 1 + 10 * 5 + 100 * 1 = 151. The voltages scale
        // with frequency, so at 2 GHz it is 2 + 10 * 10 + 100 * 2 = 302.
        Asked().voltages[AString(L"a")] = {3, 4};  // |V| = 5 at 1 GHz
        Asked().voltages[AString(L"b")] = {0, 1};
    }
    std::unique_ptr<SubsweepHandler> Frequencies(std::vector<double> f)
    {
        // The variable goes into the fixture's sweep set, which outlives the returned handler.
        // Each test calls this once, since a further call would add another F to the same set.
        Variable* primary = s.Add(L"F", f);
        return Handler(sweep, s, primary, f.size());
    }

    LinkedNport n;
    SweepSet s;
    std::vector<CKreltNportDataObject::OutputRequest> requests;
    double missingAt = -1;
};

TEST_F(DynamicLinkTest, WithoutOptionsOneCallOfTheDataObject)
{
    auto handler = Frequencies({1e9, 2e9});
    std::vector<double> x, y;
    ASSERT_TRUE(Instance(sweep)->FillDynamicLinkValues(*handler, AString(L"dynlnk_rE_Total(NPORT_N1)"), y, x, nullptr));
    EXPECT_EQ(x, (std::vector<double>{1e9, 2e9}));
    EXPECT_EQ(y, (std::vector<double>{1, 2}));
    // Without angles a single "values" call serves both frequencies, unlike the pair of calls per
    // frequency needed with angles.
    ASSERT_EQ(n.link.GetOutputCalls().size(), 1u);
    EXPECT_EQ(n.link.GetOutputCalls()[0].operation, AString(L"values"));
    // The complete key of the linked design: its variable added to the variation's.
    EXPECT_TRUE(n.link.GetOutputCalls()[0].key.Contains(AString(L"size='2mm'"))) << n.link.GetOutputCalls()[0].key.UTF8();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].variable, AString(L"rE_Total"));
    EXPECT_EQ(requests[0].excitation, nullptr);
    EXPECT_TRUE(Asked().complexNames.empty());  // no terminal voltage read

    // Through the column filler: a dynamic-link name is real.
    Column* column = Column::CreateColumn(val::kDoubleParam, Units::kNoUnit);
    Column* xs = nullptr;
    ASSERT_TRUE(Instance(sweep)->FillQuantityColumn(*handler, AString(L"dynlnk_rE_Total(NPORT_N1)"), nullptr, 0, false,
                                                    column, xs, nullptr, nullptr));
    // After a successful fill the test owns both the column it passed in and the abscissa column
    // it got back.
    std::unique_ptr<Column> yc(column), xc(xs);
    EXPECT_EQ(Doubles(yc.get()), (std::vector<double>{1, 2}));
}

TEST_F(DynamicLinkTest, TheCatalogueNameOfALinkedOutputIsFoundByItsExpression)
{
    // The catalogue keeps a linked output under its plain name, "dynlnk_" + name its expression.
    outputs.clear();
    outputs[AString(L"rE_Total(NPORT_N1)")] = n.Entry(L"dynlnk_rE_Total(NPORT_N1)");
    auto handler = Frequencies({1e9});
    std::vector<double> x, y;
    // The asked name carries angle options that the catalogue entry lacks, so the options must
    // play no part in the lookup.
    ASSERT_TRUE(Instance(sweep)->FillDynamicLinkValues(*handler, AString(L"rE_Total(NPORT_N1,theta=0deg,phi=90deg)"),
                                                       y, x, nullptr));
    EXPECT_EQ(y.size(), 1u);
    // No entry by either: false.
    outputs.clear();
    outputs[AString(L"other")] = n.Entry(L"dynlnk_other");
    // The entry has the same working owner as before, so the false result can only come from the
    // name not being found.
    EXPECT_FALSE(Instance(sweep)->FillDynamicLinkValues(*handler, AString(L"dynlnk_rE_Total(NPORT_N1)"), y, x, nullptr));
}

TEST_F(DynamicLinkTest, AnglesExciteThePortsAtEachFrequency)
{
    auto handler = Frequencies({1e9, 2e9});
    std::vector<double> x, y;
    ASSERT_TRUE(Instance(sweep)->FillDynamicLinkValues(
        *handler, AString(L"dynlnk_rE_Total(NPORT_N1,theta=0deg,phi=90deg)"), y, x, nullptr));
    EXPECT_EQ(x, (std::vector<double>{1e9, 2e9}));
    // f/1e9 + 10 |V(a)| + 100 |V(b)|, the voltages growing with f.
    EXPECT_EQ(y, (std::vector<double>{1 + 50 + 100, 2 + 100 + 200}));
    // Per frequency: the terminal voltages, the excitation, the value.
    EXPECT_EQ(Asked().complexNames, (std::vector<AString>{L"V(a)", L"V(b)", L"V(a)", L"V(b)"}));
    const auto& calls = n.link.GetOutputCalls();
    // Two calls for each of the two frequencies. The excitation must precede the value, because
    // the value is computed for the excitation sent last.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].operation, AString(L"excitation"));
    EXPECT_EQ(calls[1].operation, AString(L"value"));
    EXPECT_TRUE(calls[1].key.EndsWith(AString(L" Theta='0deg' Phi='90deg' Freq='1000000000Hz'"))) << calls[1].key.UTF8();
    // The key of the value extends the key of the excitation: angles and frequency are appended to
    // the shared start.
    EXPECT_TRUE(calls[1].key.StartsWith(calls[0].key));
    EXPECT_TRUE(calls[3].key.EndsWith(AString(L" Freq='2000000000Hz'"))) << calls[3].key.UTF8();
}

TEST_F(DynamicLinkTest, AMissingValueIsSkippedWithAWarningAndACancelStops)
{
    auto handler = Frequencies({1e9, 2e9, 3e9});
    missingAt = 2e9;
    std::vector<double> x, y;
    // A missing value does not fail the fill. Its frequency is left out of x and y alike, so the
    // two stay the same length and keep matching by index.
    ASSERT_TRUE(Instance(sweep)->FillDynamicLinkValues(*handler, AString(L"dynlnk_rE_Total(NPORT_N1,theta=0,phi=0)"),
                                                       y, x, nullptr));
    EXPECT_EQ(x, (std::vector<double>{1e9, 3e9}));
    EXPECT_EQ(y.size(), 2u);
    ASSERT_EQ(Posted(20026, 20000), 1u);
    const BrevixMessage& warning = Messages().GetMessages().back().GetMessage();
    EXPECT_EQ(warning.GetSeverity(), BrevixMessage::kWarning);
    EXPECT_EQ(warning.GetIndex(), 49);
    ASSERT_EQ(warning.GetArguments().size(), 2u);
    EXPECT_EQ(warning.GetArguments()[0], AString(L"rE_Total"));
    // The second argument ends with the skipped frequency, so the warning identifies the point
    // that is missing.
    EXPECT_TRUE(warning.GetArguments()[1].EndsWith(AString(L" Freq='2000000000Hz'")));

    // A frequency whose terminal has no voltage is skipped without a word.
    Messages().Clear();
    missingAt = -1;
    // With node b gone none of the three frequencies can be excited. The call still succeeds and
    // both results are empty.
    Asked().voltages.erase(AString(L"b"));
    x.clear();
    y.clear();
    ASSERT_TRUE(Instance(sweep)->FillDynamicLinkValues(*handler, AString(L"dynlnk_rE_Total(NPORT_N1,theta=0,phi=0)"),
                                                       y, x, nullptr));
    EXPECT_TRUE(x.empty());
    EXPECT_TRUE(y.empty());
    EXPECT_EQ(Messages().GetCount(), 0u);

    // Cancelled before the second frequency: 20025, false, the values so far kept.
    struct CancelAfter : IProgressMonitor {
        // The first poll answers no and the second yes, so exactly one frequency is completed. The
        // counter is mutable because the interface declares this method const.
        bool IsCancelled() const override { return ++asked > 1; }
        void SetMessage(const AString& text) override { messages.push_back(text); }
        mutable int asked = 0;
        std::vector<AString> messages;
    } progress;
    Asked().voltages[AString(L"b")] = {0, 1};
    x.clear();
    y.clear();
    EXPECT_FALSE(Instance(sweep)->FillDynamicLinkValues(*handler, AString(L"dynlnk_rE_Total(NPORT_N1,theta=0,phi=0)"),
                                                        y, x, &progress));
    EXPECT_EQ(y.size(), 1u);
    EXPECT_EQ(x, (std::vector<double>{1e9}));
    ASSERT_EQ(Posted(20025, 20000), 1u);
    EXPECT_EQ(Messages().GetMessages().back().GetMessage().GetArguments(), (std::vector<AString>{L"rE_Total"}));
    // The cancelled second frequency adds no progress text of its own.
    ASSERT_EQ(progress.messages.size(), 1u);
    EXPECT_TRUE(progress.messages[0].StartsWith(AString(L"Extracting data for rE_Total, parameters = ")));
}

TEST_F(DynamicLinkTest, OptionValuesCannotAddOrChangeKeyEntries)
{
    // A value with quotes and "=" stays one entry's value.
    AString key(L"size='2mm'");
    // Written unescaped, this value would close its own quote and parse as a separate Freq entry,
    // giving three entries instead of two. The parse below must return the original text
    // unchanged.
    OrvelSolutionInstance::AppendKeyEntry(key, AString(L"Theta"), AString(L"0' Freq='1=2"));
    std::vector<std::pair<AString, AString>> entries;
    ASSERT_TRUE(varkey::Parse(key, entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1], (std::pair<AString, AString>{L"Theta", L"0' Freq='1=2"}));

    // Angle options that are no angles select nothing: no value, no call of the data object.
    auto handler = Frequencies({1e9});
    std::vector<double> x, y;
    // Each name pairs one malformed theta with a valid phi, so a single bad angle is enough to
    // reject the request.
    for (const wchar_t* name : {L"dynlnk_rE_Total(NPORT_N1,theta=0deg' Freq='5,phi=90deg)",
                                L"dynlnk_rE_Total(NPORT_N1,theta=0deg Freq,phi=90deg)"}) {
        SCOPED_TRACE(AString(name).UTF8());
        EXPECT_FALSE(Instance(sweep)->FillDynamicLinkValues(*handler, AString(name), y, x, nullptr));
        // The call record is not cleared between the names, so it must stay empty over both
        // passes.
        EXPECT_TRUE(n.link.GetOutputCalls().empty());
    }
    AString parameters;
    EXPECT_TRUE(OrvelSolutionInstance::BuildDynamicLinkParameters(AString(L"45deg"), AString(), parameters));
    // An empty angle is left out rather than written as an empty entry. The leading space allows
    // the text to be appended directly to an existing key.
    EXPECT_EQ(parameters, AString(L" Theta='45deg'"));
    EXPECT_FALSE(OrvelSolutionInstance::BuildDynamicLinkParameters(AString(L"1' x='2"), AString(), parameters));
}

TEST_F(DynamicLinkTest, TerminalsFollowTheDefinitionsPorts)
{
    std::vector<OrvelSolutionInstance::LinkTerminal> terminals;
    ASSERT_TRUE(OrvelSolutionInstance::CollectLinkTerminals(n.component, terminals));
    ASSERT_EQ(terminals.size(), 2u);
    // The pin name comes from the definition and the node from the component's connections. The
    // order matters: with the ports swapped, the 1 GHz value would be 1 + 10 * 1 + 100 * 5 = 511
    // instead of 151.
    EXPECT_EQ(terminals[1].pin, AString(L"2"));
    EXPECT_EQ(terminals[1].node, AString(L"b"));

    // A port pin on no node fails the collection (and the value); no excitation is sent.
    CComponent loose(AString(L"N2"), &n.definition);
    loose.ConnectPin(0, AString(L"a"));
    EXPECT_FALSE(OrvelSolutionInstance::CollectLinkTerminals(loose, terminals));
    // The vector still held two terminals from the successful call, so this shows that a failure
    // empties it instead of leaving old or partial entries.
    EXPECT_TRUE(terminals.empty());
    // Connecting the pin to an empty node name detaches it, which brings the linked component into
    // the same state as the loose one.
    n.component.ConnectPin(1, AString());
    auto handler = Frequencies({1e9});
    std::vector<double> x, y;
    EXPECT_FALSE(Instance(sweep)->FillDynamicLinkValues(*handler, AString(L"dynlnk_rE_Total(NPORT_N1,theta=0,phi=0)"),
                                                        y, x, nullptr));
    // All terminals are collected before the data object is called, so one unconnected pin
    // prevents even the excitation of the connected port.
    EXPECT_TRUE(n.link.GetOutputCalls().empty());
}

}  // namespace
}  // namespace insttest
