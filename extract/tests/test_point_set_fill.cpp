// Point sets of a solution's extractor filled from a solved variation's result data: the
// curves of the families, their x values and running variables, the values in the report
// value's column, temperatures and project variables in the result data's form, and network
// quantities of designs whose ports need renormalisation.
#include "extract/tests/report_fixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "module/ModuleDesktop.h"
#include "network/NetworkModalSolution.h"
#include "soldata/OrvelSolutionNetwork.h"
#include "platform/host/core/Assert.h"
#include "platform/host/report/ReportCurves.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/SolutionFileManager.h"
#include "setups/AnalysisKind.h"
#include "setups/LNASetup.h"
#include "setups/OscillatorSetup.h"
#include "soldata/OrvelSolutionBaseData.h"

namespace {

using smallsig::Shape;
using cd = std::complex<double>;

class PointSetFillTest : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        PlacePort(L"P2", L"2");
        PlacePort(L"P1", L"1");
    }

    // A point set of the extractor over sweeps the test holds (name, values); the first is
    // the x axis.
    SolutionPointSet* MakePointSet(OrvelBaseSolution* solution, int domain,
                                   std::initializer_list<std::pair<const wchar_t*, std::vector<double>>> subsweeps)
    {
        std::vector<Subsweep> list;
        for (const auto& [name, values] : subsweeps) {
            sweeps.push_back(std::make_unique<Sweep>(AString(name), Units::kNoUnit));
            list.push_back(Subsweep{AString(name), values, sweeps.back().get()});
        }
        return solution->GetDataExtractor()->CreateSolutionPointSet(instance, solution->GetVersionID(),
                                                                    SimValueContext(domain), list);
    }

    // Activates the point set and fills a new value of the quantity (complex or real) on it.
    SimValue* Fill(OrvelBaseSolution* solution, SolutionPointSet* set, const wchar_t* quantity, bool complex)
    {
        OrvelSimDataExtractor* x = solution->GetDataExtractor();
        x->ResetPointIteration();
        EXPECT_TRUE(x->ActivatePointSet(set));
        auto value = std::make_unique<SimValue>(AString(quantity), complex ? 2 : 1, Units::kNoUnit,
                                                set->GetSimValueContext(), false);
        SimValue* filled = set->AddTrace(std::move(value))->GetSimValue();
        x->FillPointSetData(set, filled);
        return filled;
    }

    static std::vector<cd> Complexes(const SimValue* value)
    {
        const ComplexColumn* c = value->GetColumn().GetComplexColumn();
        return c ? c->GetValues() : std::vector<cd>();
    }
    static std::vector<double> Doubles(const SimValue* value)
    {
        const DoubleColumn* c = value->GetColumn().GetDoubleColumn();
        return c ? c->GetValues() : std::vector<double>();
    }

    std::vector<std::unique_ptr<Sweep>> sweeps;
};

const std::vector<double> kFrequencies{1e9, 2e9, 3e9};

TEST_F(PointSetFillTest, FamiliesMakeOneCurvePerCombinationFirstSweepFastest)
{
    OrvelBaseSolution* solution = AddSetup<CLNASetup>(L"LNA1");
    Shape shape;
    shape.grid = {{"w", {1, 2, 3}}, {"n", {10, 20}}};
    ASSERT_NE(Solve(solution, shape), nullptr);
    SolutionPointSet* set = MakePointSet(solution, 3, {{L"F", kFrequencies}, {L"w", {1, 2, 3}}, {L"n", {10, 20}}});
    // S(P2,P1) is read as S21.
    const SimValue* s21 = Fill(solution, set, L"S(P2,P1)", true);

    ASSERT_EQ(set->GetCurveCount(), 6);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(set->GetCurveXValues(c), kFrequencies);
    EXPECT_EQ(set->GetRunningVariable(1), (std::vector<double>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(set->GetRunningVariable(2), (std::vector<double>{10, 10, 10, 20, 20, 20}));
    // The leading placeholder, then three values per curve in curve order; curve 4 is the
    // second value of both sweeps, the stored point 1 + 3 * 1.
    const std::vector<cd> values = Complexes(s21);
    ASSERT_EQ(values.size(), 1u + 6 * 3);
    EXPECT_EQ(values[0], cd(0, 0));
    for (size_t f = 0; f < 3; ++f) EXPECT_EQ(values[1 + 4 * 3 + f], shape.s(4, f, 1, 0)) << f;
    EXPECT_EQ(values[1 + 0 * 3 + 2], shape.s(0, 2, 1, 0));

    // A second value on the same point set fills only its column.
    const SimValue* k = Fill(solution, set, L"K", false);
    EXPECT_EQ(set->GetCurveCount(), 6);
    const std::vector<double> ks = Doubles(k);
    ASSERT_EQ(ks.size(), 1u + 6 * 3);
    EXPECT_EQ(ks[1 + 5 * 3 + 1], shape.k(5, 1));

    // A value the data lack keeps the curves' places: not known at every point.
    brv::ScopedAssertCapture asserts;
    const std::vector<double> missing = Doubles(Fill(solution, set, L"nothing", false));
    ASSERT_EQ(missing.size(), 1u + 6 * 3);
    EXPECT_TRUE(std::all_of(missing.begin() + 1, missing.end(), [](double v) { return std::isnan(v); }));

    // The report's own road reads the curves back point by point.
    std::vector<CurveRecord> records;
    ReportCurveDriver driver(solution->GetDataExtractor());
    set->ClearData();
    ASSERT_TRUE(driver.LoadByPointSets({set}, records));
    ASSERT_EQ(records.size(), 18u);
    EXPECT_EQ(records[4].running, (std::vector<std::pair<AString, double>>{{L"w", 2}, {L"n", 20}}));
}

TEST_F(PointSetFillTest, WithoutResultsNothingIsActivatedOrFilled)
{
    OrvelBaseSolution* solution = AddSetup<CLNASetup>(L"LNA1");
    OrvelSimDataExtractor* x = solution->GetDataExtractor();
    SolutionPointSet* set = MakePointSet(solution, 3, {{L"F", kFrequencies}});
    // No variation for the instance's key, then one without a result file.
    EXPECT_FALSE(x->ActivatePointSet(set));
    solution->CreateSolutionVariation(instance->GetCurrentVariationKey(), solution->GetVersionID());
    EXPECT_FALSE(x->ActivatePointSet(set));
    SimValue value(L"K", false);
    x->FillPointSetData(set, &value);
    EXPECT_EQ(value.GetValueCount(), 0u);
    EXPECT_EQ(set->GetCurveCount(), 0);
    // The point set of another version of the solution finds no variation either.
    ASSERT_NE(Solve(solution, Shape()), nullptr);
    SolutionPointSet* other = x->CreateSolutionPointSet(instance, solution->GetVersionID() + 1, SimValueContext(3), {});
    EXPECT_FALSE(x->ActivatePointSet(other));
    EXPECT_TRUE(x->ActivatePointSet(set));
    EXPECT_EQ(x->GetCurrentSolutionPointSet(), set);
}

TEST_F(PointSetFillTest, CurveOfAQuantityTheDataLackHasNoPoint)
{
    OrvelBaseSolution* solution = AddSetup<CLNASetup>(L"LNA1");
    ASSERT_NE(Solve(solution, Shape()), nullptr);
    SolutionPointSet* set = MakePointSet(solution, 3, {{L"F", kFrequencies}, {L"w", {1, 2}}});
    brv::ScopedAssertCapture asserts;
    const SimValue* missing = Fill(solution, set, L"nothing", false);
    // Both curves counted (the family stays whole), none with a made-up point.
    ASSERT_EQ(set->GetCurveCount(), 2);
    EXPECT_TRUE(set->GetCurveXValues(0).empty());
    EXPECT_TRUE(set->GetCurveXValues(1).empty());
    EXPECT_EQ(Doubles(missing), (std::vector<double>{0.0}));
    EXPECT_EQ(set->GetRunningVariable(1), (std::vector<double>{1, 2}));
}

TEST_F(PointSetFillTest, FamilyWithoutValuesMakesNoCurve)
{
    OrvelBaseSolution* solution = AddSetup<CLNASetup>(L"LNA1");
    Shape shape;
    shape.grid = {{"w", {1, 2}}, {"n", {10}}};
    ASSERT_NE(Solve(solution, shape), nullptr);
    SolutionPointSet* set =
        MakePointSet(solution, 3, {{L"F", kFrequencies}, {L"w", {1, 2}}, {L"m", {}}, {L"n", {10}}});
    const SimValue* s = Fill(solution, set, L"S(P1,P1)", true);
    EXPECT_EQ(set->GetCurveCount(), 0);
    EXPECT_TRUE(Complexes(s).empty());
    // The family before the empty one is set, empty; none after it.
    EXPECT_EQ(set->GetRunningVariableCount(), 2u);
    EXPECT_TRUE(set->GetRunningVariable(1).empty());
}

TEST_F(PointSetFillTest, FamilyOfMoreCurvesThanASweepHasPointsIsNotFilled)
{
    OrvelBaseSolution* solution = AddSetup<CLNASetup>(L"LNA1");
    ASSERT_NE(Solve(solution, Shape()), nullptr);
    std::vector<double> thousand(1000);
    for (size_t k = 0; k < thousand.size(); ++k) thousand[k] = double(k);
    SolutionPointSet* set =
        MakePointSet(solution, 3, {{L"F", kFrequencies}, {L"a", thousand}, {L"b", thousand}, {L"c", {1, 2}}});
    const SimValue* s = Fill(solution, set, L"S(P1,P1)", true);
    EXPECT_EQ(set->GetCurveCount(), 0);
    EXPECT_EQ(set->GetRunningVariableCount(), 0u);
    EXPECT_EQ(s->GetValueCount(), 0u);
}

TEST_F(PointSetFillTest, TemperaturesGoToTheDataInTheirUnitAndBackInSI)
{
    OrvelBaseSolution* solution = AddSetup<CLNASetup>(L"LNA1");
    Shape shape;
    shape.grid = {{"Temp", {25, 35}}};
    ASSERT_NE(Solve(solution, shape), nullptr);
    const double k25 = Units::ConvertToSI(25, Units::kCelsius), k35 = Units::ConvertToSI(35, Units::kCelsius);

    // As the x axis: the frequency of the curve is a family value.
    SolutionPointSet* primary = MakePointSet(solution, 3, {{L"Temp", {k35, k25}}, {L"F", {2e9}}});
    const SimValue* k = Fill(solution, primary, L"K", false);
    ASSERT_EQ(primary->GetCurveCount(), 1);
    ASSERT_EQ(primary->GetCurveXValues(0).size(), 2u);
    EXPECT_NEAR(primary->GetCurveXValues(0)[0], k35, 1e-9);
    EXPECT_NEAR(primary->GetCurveXValues(0)[1], k25, 1e-9);
    EXPECT_EQ(Doubles(k), (std::vector<double>{0.0, shape.k(1, 1), shape.k(0, 1)}));

    // As a family: its running variable keeps the data's unit.
    SolutionPointSet* family = MakePointSet(solution, 3, {{L"F", kFrequencies}, {L"Temp", {k25, k35}}});
    const SimValue* s = Fill(solution, family, L"S(P1,P2)", true);
    ASSERT_EQ(family->GetCurveCount(), 2);
    ASSERT_EQ(family->GetRunningVariable(1).size(), 2u);
    EXPECT_NEAR(family->GetRunningVariable(1)[0], 25, 1e-9);
    EXPECT_NEAR(family->GetRunningVariable(1)[1], 35, 1e-9);
    EXPECT_EQ(Complexes(s)[1 + 3 + 2], shape.s(1, 2, 0, 1));
}

TEST_F(PointSetFillTest, ProjectVariableFamilyIsReadUnderItsDataName)
{
    OrvelBaseSolution* solution = AddSetup<CLNASetup>(L"LNA1");
    Shape shape;
    shape.grid = {{"_$w", {1, 2}}};
    ASSERT_NE(Solve(solution, shape), nullptr);
    SolutionPointSet* set = MakePointSet(solution, 3, {{L"F", kFrequencies}, {L"$w", {2, 1}}});
    const SimValue* s = Fill(solution, set, L"S(P1,P1)", true);
    const std::vector<cd> values = Complexes(s);
    ASSERT_EQ(values.size(), 7u);
    EXPECT_EQ(values[1], shape.s(1, 0, 0, 0));
    EXPECT_EQ(values[4], shape.s(0, 0, 0, 0));
}

// Oscillator results the tests script: along an x axis every curve has the value 1 per x
// value; without one it has the x and y values set here. The oscillation frequency of a point
// is 1 GHz times its "w"; the calls are counted. Registered for "OSC" while a test lives.
class ScriptedData : public OrvelSolutionBaseData {
public:
    ScriptedData(int index, orvel::sdf_reader_interface* reader) : OrvelSolutionBaseData(index, reader, kAnalysisOSC)
    {
        BuildQuantityLists();
        LoadSweeps();
    }
    int GetRealCurve(const AString&, const AString&, const Variation&, const AString&, const std::vector<double>& xValues,
                     std::vector<double>& xOut, std::vector<double>& yOut) override
    {
        xOut = xValues.empty() ? x : xValues;
        yOut = xValues.empty() ? y : std::vector<double>(xValues.size(), 1.0);
        return static_cast<int>(yOut.size());
    }
    int GetOscillationFrequencies(const Variation& variation, std::vector<double>& values) override
    {
        ++calls;
        const auto w = variation.find(AString(L"w"));
        values.assign(1, 1e9 * (w == variation.end() ? 0.0 : w->second));
        return 1;
    }
    static OrvelSolutionBaseData* Make(int index, orvel::sdf_reader_interface* reader)
    {
        return new ScriptedData(index, reader);
    }
    static inline int calls = 0;
    static inline std::vector<double> x, y;
};

class ScopedScriptedData {
public:
    ScopedScriptedData() : previous_(FindSolutionDataClass("OSC"))
    {
        RegisterSolutionDataClass("OSC", ScriptedData::Make);
        ScriptedData::calls = 0;
    }
    ~ScopedScriptedData() { RegisterSolutionDataClass("OSC", previous_); }
    ScopedScriptedData(const ScopedScriptedData&) = delete;
    ScopedScriptedData& operator=(const ScopedScriptedData&) = delete;

private:
    SolutionDataMaker previous_;
};

Shape OscillatorShape()
{
    Shape shape;
    shape.type = "OSC";
    shape.grid = {{"w", {1, 2}}};
    return shape;
}

TEST_F(PointSetFillTest, PointSetWithoutSubsweepsIsOneCurve)
{
    const ScopedScriptedData scripted;
    OrvelBaseSolution* solution = AddSetup<COscillatorSetup>(L"OSC1");
    ASSERT_NE(Solve(solution, OscillatorShape()), nullptr);
    struct Case {
        const char* what;
        std::vector<double> x, y;
        std::vector<double> curveX, column;
    };
    const Case cases[] = {
        {"x values from the data", {5, 6}, {1, 2}, {5, 6}, {0, 1, 2}},
        {"a value without x", {}, {7}, {1.0}, {0, 7}},
        {"no value", {}, {}, {}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedData::x = c.x;
        ScriptedData::y = c.y;
        SolutionPointSet* set = MakePointSet(solution, 3, {});
        const SimValue* value = Fill(solution, set, L"K", false);
        ASSERT_EQ(set->GetCurveCount(), 1);
        EXPECT_EQ(set->GetCurveXValues(0), c.curveX);
        EXPECT_EQ(Doubles(value), c.column);
        EXPECT_EQ(set->GetRunningVariableCount(), 0u);
    }
}

TEST_F(PointSetFillTest, OscillatorCurvesGetOneProbeFrequencyLabelPerRegion)
{
    const ScopedScriptedData scripted;
    OrvelBaseSolution* solution = AddSetup<COscillatorSetup>(L"OSC1");
    ASSERT_NE(Solve(solution, OscillatorShape()), nullptr);
    OrvelBaseSimulationSetup::TextCache& labels = solution->GetSimulationSetup()->GetVariationKeyCache();

    // In the design context, none.
    SolutionPointSet* design = MakePointSet(solution, 3, {{L"F", {1, 2}}, {L"w", {1, 2}}});
    Fill(solution, design, L"K", false);
    EXPECT_EQ(ScriptedData::calls, 0);
    EXPECT_TRUE(labels.empty());

    SolutionPointSet* spectrum = MakePointSet(solution, 2, {{L"F", {1, 2}}, {L"w", {1, 2}}});
    Fill(solution, spectrum, L"K", false);
    EXPECT_EQ(ScriptedData::calls, 2);
    const std::vector<const Subsweep*> subsweeps = spectrum->GetSubsweepList();
    const AString first = rep::GetGenericRegionNameForGivenIndex(0, 1, subsweeps, true);
    const AString second = rep::GetGenericRegionNameForGivenIndex(1, 1, subsweeps, true);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[first], AString::Format(L"Probe Frequency = %f", 1e9));
    EXPECT_EQ(labels[second], AString::Format(L"Probe Frequency = %f", 2e9));
    // A second value of the point set adds no label; another point set over the same regions
    // finds them made.
    Fill(solution, spectrum, L"K", false);
    SolutionPointSet* again = MakePointSet(solution, 2, {{L"F", {1, 2}}, {L"w", {1, 2}}});
    Fill(solution, again, L"K", false);
    EXPECT_EQ(ScriptedData::calls, 2);
}

class RenormalisedFillTest : public PointSetFillTest {
protected:
    // An LNA setup over F whose port P1 has a complex reference (50 + 10j ohm).
    void SetUp() override
    {
        PointSetFillTest::SetUp();
        design->GetSchematic().FindComponent(AString(L"P1"))->GetProps().ChangeProp(AString(L"iz"), AString(L"10"));
        // The design variable w is part of the instance's variation.
        instance->SetCurrentVariationKey(L"w='1'");
    }
    size_t Posted24003() { return Messages().CountById(24003, 24000); }
};

TEST_F(RenormalisedFillTest, NetworkQuantitiesComeFromRenormalisedSolutions)
{
    OrvelBaseSolution* solution = AddSetup<CLNASetup>(L"LNA1", {{L"F", L"LIN 1GHz 3GHz 1GHz"}, {L"w", L"1 2"}});
    Shape shape;
    shape.grid = {{"w", {1, 2}}};
    OrvelSolutionVariation* variation = Solve(solution, shape);
    ASSERT_NE(variation, nullptr);
    ASSERT_TRUE(variation->NeedsPortRenormalization());
    SolutionPointSet* set = MakePointSet(solution, 3, {{L"F", kFrequencies}, {L"w", {1, 2}}});
    const SimValue* s21 = Fill(solution, set, L"S(P2,P1)", true);

    const std::vector<cd> values = Complexes(s21);
    ASSERT_EQ(values.size(), 7u);
    // The variation's cached solutions, renormalised, give the values; the file's own
    // 50-ohm solutions would not.
    NetworkSweepTable table{{L"F", kFrequencies}, {L"w", {1, 2}}};
    const NetworkSolutionMap unrenormalised =
        BuildNetworkSolutionsPerVariation(L"w='1'", L"LNA", L"Sweep", {}, table, {L"P1", L"P2"}, false,
                                          *variation->GetSolutionData());
    for (size_t c = 0; c < 2; ++c) {
        const Variation at{{L"w", double(c + 1)}};
        std::vector<AComplex> cached, raw;
        ASSERT_TRUE(EvaluateNetworkQuantity(L"w='1'", variation->GetNetworkCache(), L"S21", at, L"F", kFrequencies, cached));
        ASSERT_TRUE(EvaluateNetworkQuantity(L"w='1'", unrenormalised, L"S21", at, L"F", kFrequencies, raw));
        for (size_t f = 0; f < 3; ++f) {
            EXPECT_EQ(values[1 + 3 * c + f], cd(cached[f].re, cached[f].im)) << c << " " << f;
            EXPECT_GT(std::abs(values[1 + 3 * c + f] - cd(raw[f].re, raw[f].im)), 1e-3) << c << " " << f;
        }
    }
    EXPECT_EQ(set->GetCurveXValues(1), kFrequencies);
    // One solution per value of w, cached by the variation and kept in its saved block.
    EXPECT_EQ(variation->GetNetworkCache().size(), 2u);
    io::CBlock saved(variation->GetSolutionVariationKey().Pack());
    ASSERT_EQ(design->GetSolutionMgr()->GetSolutionFileManager().LoadSingleBlock(saved), 0);
    EXPECT_TRUE(saved.FindBlock(L"Cache"));
    EXPECT_EQ(Posted24003(), 0u);
}

TEST_F(RenormalisedFillTest, FailedRenormalisationShowsNoValuesAndIsPostedOnce)
{
    // Without a frequency sweep in the setup the variation has no port references.
    OrvelBaseSolution* solution = AddSetup<CLNASetup>(L"LNA1");
    Shape shape;
    shape.grid = {{"w", {1, 2}}};
    OrvelSolutionVariation* variation = Solve(solution, shape);
    SolutionPointSet* set = MakePointSet(solution, 3, {{L"F", kFrequencies}, {L"w", {1, 2}}});
    const SimValue* s21 = Fill(solution, set, L"S(P2,P1)", true);
    EXPECT_EQ(Posted24003(), 1u);
    EXPECT_EQ(Complexes(s21), (std::vector<cd>{cd(0, 0)}));
    ASSERT_EQ(set->GetCurveCount(), 2);
    EXPECT_TRUE(set->GetCurveXValues(0).empty());
    EXPECT_TRUE(variation->GetNetworkCache().empty());
}

TEST_F(RenormalisedFillTest, QuantityTheSolutionsCannotEvaluateIsReadFromTheDataWithOneError)
{
    OrvelBaseSolution* solution = AddSetup<CLNASetup>(L"LNA1", {{L"F", L"LIN 1GHz 3GHz 1GHz"}});
    Shape shape;
    shape.grid = {{"w", {1, 2}}};
    ASSERT_NE(Solve(solution, shape), nullptr);
    SolutionPointSet* set = MakePointSet(solution, 3, {{L"F", kFrequencies}, {L"w", {1, 2}}});
    brv::ScopedAssertCapture asserts;
    const SimValue* gopt = Fill(solution, set, L"GOPT", true);
    EXPECT_EQ(Posted24003(), 1u);
    const std::vector<cd> values = Complexes(gopt);
    ASSERT_EQ(values.size(), 7u);
    EXPECT_EQ(values[1 + 3 + 2], shape.gopt(1, 2));
}

TEST(PointSetValues, MissingImaginaryPartsAreNotKnown)
{
    std::vector<std::complex<double>> out{{9, 9}};
    OrvelSimDataExtractor::CombineComplexParts({1, 2, 3}, {4}, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], std::complex<double>(1, 4));
    EXPECT_EQ(out[1].real(), 2);
    EXPECT_TRUE(std::isnan(out[1].imag()));
    EXPECT_TRUE(std::isnan(out[2].imag()));
    OrvelSimDataExtractor::CombineComplexParts({}, {1}, out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
