// How the extractor understands a quantity name by analysis kind and domain: catalogue names real
// or complex, decibel kinds, the radio-frequency and network names no catalogue lists, the domain
// and function lists, and the sim-value operations on the classification.
#include "extract/tests/quantity_lists_fixture.h"

#include <memory>

#include "extract/OrvelQuantityNames.h"
#include "network/NetworkDataPostProcessor.h"
#include "platform/host/core/Assert.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/report/SimValue.h"
#include "setups/DCSetup.h"
#include "setups/EnvelopeSetup.h"
#include "setups/HB1ToneSetup.h"
#include "setups/LNASetup.h"
#include "setups/OscillatorSetup.h"
#include "setups/PXFSetup.h"
#include "setups/TVNoiseSetup.h"
#include "setups/TransientSetup.h"

namespace quantity_lists_test {
namespace {

using namespace quantity_names;

// Outcome of one classification, used both for what the extractor returned and for what a table
// row expects. Rows are brace-initialised by position, so the order of the fields is part of every
// table: {true, 1, 8, 0} reads as known, parameter type 1 (real), unit type 8, decibel kind 0.
struct Classified {
    bool known;
    int parameterType;
    int unitType;
    int dbType;
};

// Bundles the flag and the three output arguments of ClassifyQuantityName into one value, so that
// a test can compare a name's whole classification against a table row.
Classified Classify(OrvelSimDataExtractor& x, const wchar_t* name, int domain)
{
    // The starting values differ from those of the known rows in ClassificationByTable, whose
    // decibel kinds are 0 or 1 and whose parameter and unit types are not 0. An output the
    // extractor forgot to write for a known name therefore shows up as a mismatch there.
    Classified c{false, 0, 0, 9};
    c.known = x.ClassifyQuantityName(AString(name), c.parameterType, c.unitType, c.dbType, domain);
    return c;
}

TEST_F(QuantityListsTest, CatalogueNamesAreRealOrComplexByAnalysisAndDomain)
{
    // The index is the number of the quantity set, and each name is put in one set only. A name
    // that is found thus also proves which set the extractor went to.
    answers.sets[11] = Names({L"IQ(V(a))<1>", L"Ich(V(a))<1>", L"Qch(V(a))<1>"});
    answers.sets[8] = Names({L"NF(V(o))", L"CG(V(o))", L"ONoise(V(o))", L"NO(V(o))"});
    answers.sets[2] = Names({L"V(a)<1>"});
    answers.sets[0] = Names({L"V(a)"});
    answers.sets[4] = Names({L"P(Port1)"});
    OrvelSimDataExtractor* envelope = AddSetup<CEnvelopeSetup>(L"Env1");
    OrvelSimDataExtractor* tv = AddSetup<CTVNoiseSetup>(L"TV1");
    OrvelSimDataExtractor* hb = AddSetup<CHB1ToneSetup>(L"HB1");
    OrvelSimDataExtractor* dc = AddSetup<CDCSetup>(L"DC1");
    ASSERT_TRUE(envelope && tv && hb && dc);
    // The category is what the question is asked with, not necessarily the set that answers. For
    // the harmonic setup, category 0 in domain 3 finds V(a)<1>, which only set 2 holds, and misses
    // V(a) of set 0; in domain 1 the same category finds V(a) again. The DC setup reads set 0 even
    // in domain 3.
    const struct {
        OrvelSimDataExtractor* x;
        int category;
        const wchar_t* name;
        int domain;
        bool found;
        int parameterType;
    } cases[] = {
        // Envelope I/Q in the time domain: "IQ" complex, the other forms real.
        {envelope, 11, L"IQ(V(a))<1>", 1, true, 2},
        {envelope, 11, L"Ich(V(a))<1>", 1, true, 1},
        {envelope, 11, L"Qch(V(a))<1>", 1, true, 1},
        // The noise domain of time-varying noise: figures and conversion gains real.
        {tv, 8, L"NF(V(o))", kNoiseDomain, true, 1},
        {tv, 8, L"CG(V(o))", kNoiseDomain, true, 1},
        {tv, 8, L"ONoise(V(o))", kNoiseDomain, true, 2},
        {tv, 8, L"NO(V(o))", kNoiseDomain, true, 2},
        // A harmonic analysis in the sweep domain reads the harmonic-indexed set.
        {hb, 0, L"V(a)<1>", 3, true, 2},
        {hb, 0, L"V(a)", 3, false, 0},
        {hb, 0, L"V(a)", 1, true, 1},
        {hb, 4, L"P(Port1)", 2, true, 1},
        {dc, 0, L"V(a)", 3, true, 1},
        {dc, 0, L"V(b)", 3, false, 0},
    };
    for (const auto& c : cases) {
        int type = 0;
        EXPECT_EQ(c.x->IsCatalogQuantity(c.category, AString(c.name), type, c.domain), c.found)
            << c.name << " " << c.domain;
        // The type is compared only for names that are found; the 0 in the other rows just fills
        // the column.
        if (c.found) {
            EXPECT_EQ(type, c.parameterType) << c.name << " " << c.domain;
        }
    }
    // Harmonic analyses map currents, powers and gains to their indexed sets, everything else
    // to the indexed voltages; envelope in the spectral domain too.
    answers.sets[3] = Names({L"I(R1)<1>"});
    // Sets 3 and 7 are filled after the extractors were made and queried, and the lookups below
    // must still see them. Category 1 has to lead to set 3, category 6 to set 7 and category 12 to
    // set 2.
    answers.sets[7] = Names({L"TG(a,b)<1,F1>"});
    EXPECT_EQ(hb->GetQuantitySetForContext(1, kTimeFrequencyDomain).count(AString(L"I(R1)<1>")), 1u);
    EXPECT_EQ(hb->GetQuantitySetForContext(6, 6).count(AString(L"TG(a,b)<1,F1>")), 1u);
    EXPECT_EQ(hb->GetQuantitySetForContext(12, 3).count(AString(L"V(a)<1>")), 1u);
    EXPECT_EQ(envelope->GetQuantitySetForContext(0, 2).count(AString(L"V(a)<1>")), 1u);
    // The counterpart to the harmonic cases: for a DC analysis category 0 stays with the plain
    // voltages of set 0.
    EXPECT_EQ(dc->GetQuantitySetForContext(0, 3).count(AString(L"V(a)")), 1u);
}

TEST_F(QuantityListsTest, ClassificationByTable)
{
    answers.sets[0] = Names({L"V(a)"});
    answers.sets[1] = Names({L"I(R1)"});
    answers.sets[4] = Names({L"P(Port1)"});
    answers.sets[6] = Names({L"TG(Port2,Port1)"});
    answers.sets[9] = Names({L"gm(Q1)"});
    OrvelSimDataExtractor* tran = AddSetup<CTransientSetup>(L"Tran1");
    ASSERT_NE(tran, nullptr);
    // The first five names come from the sets filled above. Zo(Port1), dynlnk_rE(S1), NF, YOPT and
    // KCS are in none of them, so they must be recognised by the name itself. V(b) has the form of
    // a voltage but is in no set, which leaves it unknown, as is the empty name.
    const struct {
        const wchar_t* name;
        Classified expected;
    } cases[] = {
        {L"V(a)", {true, 1, 9, 1}},
        {L"I(R1)", {true, 1, 10, 1}},
        {L"P(Port1)", {true, 1, 8, 0}},
        {L"TG(Port2,Port1)", {true, 1, 15, 0}},
        {L"gm(Q1)", {true, 1, 15, 1}},       // the default output set of a transient analysis
        {L"Zo(Port1)", {true, 2, 1, 1}},     // a characteristic impedance
        {L"dynlnk_rE(S1)", {true, 1, 15, 1}},
        {L"NF", {true, 1, 15, 0}},
        {L"YOPT", {true, 2, 15, 1}},
        {L"KCS", {true, 5, 15, 1}},
        {L"V(b)", {false, 0, 0, 9}},
        {L"", {false, 0, 0, 9}},
    };
    for (const auto& c : cases) {
        const Classified got = Classify(*tran, c.name, 1);
        EXPECT_EQ(got.known, c.expected.known) << c.name;
        // For an unknown name only the flag counts; the other three numbers in its row are not
        // compared.
        if (!c.expected.known) continue;
        EXPECT_EQ(got.parameterType, c.expected.parameterType) << c.name;
        EXPECT_EQ(got.unitType, c.expected.unitType) << c.name;
        EXPECT_EQ(got.dbType, c.expected.dbType) << c.name;
    }
    // The value state leaves impedance and link names out, and gives unknown names type 0.
    const ValueState power = tran->GetQuantityValueStateInContext(AString(L"P(Port1)"), 1);
    // The arguments after the units are unit type, decibel kind and parameter type, so the last
    // two stand in the opposite order to Classified: P(Port1) is {true, 1, 8, 0} in the table and
    // 8, 0, 1 here.
    EXPECT_EQ(power, ValueState(Units::GetDefaultUnits(8), 8, 0, 1));
    EXPECT_EQ(tran->GetQuantityValueStateInContext(AString(L"Zo(Port1)"), 1),
              ValueState(Units::GetDefaultUnits(15), 15, 1, 0));
    // Filled with recognisable values first, because this overload reports an unknown name by
    // returning false and must then leave the caller's state as it was. The overload above has no
    // such flag and returns a state in either case.
    ValueState state(1, 2, 1, 2);
    EXPECT_FALSE(tran->GetQuantityValueStateInContext(AString(L"V(b)"), SimValueContext(1), state));
    EXPECT_EQ(state, ValueState(1, 2, 1, 2));
    EXPECT_TRUE(tran->GetQuantityValueStateInContext(AString(L"V(a)"), SimValueContext(1), state));
    EXPECT_EQ(state.GetUnitType(), 9);
}

TEST_F(QuantityListsTest, NetworkNamesNeedThePostProcessorToKnowThem)
{
    OrvelSimDataExtractor* lna = AddSetup<CLNASetup>(L"LNA1");
    ASSERT_NE(lna, nullptr);
    // No port: no port network solution, no post-processor, no network names.
    EXPECT_FALSE(Classify(*lna, L"GD21", 3).known);
    EXPECT_FALSE(Classify(*lna, L"RHO1", 3).known);
    EXPECT_FALSE(lna->IsNetworkQuantityWithPrefix(AString(L"GD21"), AString(L"GD"), true));

    PlacePorts(2);
    // The lookups above ran while the design had no port. Dropping what the extractor keeps from
    // that time lets the same names be judged again with two ports in place.
    lna->InvalidateCachedVersion();
    const Classified gd = Classify(*lna, L"GD21", 3);
    EXPECT_TRUE(gd.known);
    EXPECT_EQ(gd.parameterType, 1);
    EXPECT_EQ(gd.unitType, kGroupDelayUnitType);
    const Classified rho = Classify(*lna, L"RHO1", 3);
    EXPECT_TRUE(rho.known);
    EXPECT_EQ(rho.parameterType, 2);
    // The name is in lower case and must be recognised all the same.
    const Classified rtl = Classify(*lna, L"rtl2", 3);
    EXPECT_TRUE(rtl.known);
    EXPECT_EQ(rtl.parameterType, 1);
    // A network name proper: the post-processor's category and complexity.
    const Classified s = Classify(*lna, L"S(Port1,Port2)", 3);
    EXPECT_TRUE(s.known);
    EXPECT_EQ(s.parameterType, 2);
    EXPECT_EQ(s.unitType, 15);
    // The prefix must be followed by something.
    EXPECT_FALSE(lna->IsNetworkQuantityWithPrefix(AString(L"GD"), AString(L"GD"), true));
}

TEST_F(QuantityListsTest, DecibelKinds)
{
    OrvelSimDataExtractor* osc = AddSetup<COscillatorSetup>(L"Osc1");
    OrvelSimDataExtractor* hb = AddSetup<CHB1ToneSetup>(L"HB1");
    ASSERT_TRUE(osc && hb);
    // The kind depends on the analysis as well as the name: NO(x) is 0 for the oscillator and 1
    // for the harmonic setup, while plain NO is 1 for both. NF gives 0 with or without an
    // argument. Case matters here, since GT gives 0 and gt gives 1. Kind 0 is the one P(Port1)
    // has, whose sim value answers IsDBPower with true.
    const struct {
        const wchar_t* name;
        int osc, hb;
    } cases[] = {
        {L"NO(x)", 0, 1}, {L"P(a)", 0, 0},   {L"TG(a,b)", 0, 0}, {L"NF", 0, 0},   {L"NF(x)", 0, 0},
        {L"GT", 0, 0},    {L"FMIN", 0, 0},   {L"V(a)", 1, 1},    {L"NO", 1, 1},   {L"gt", 1, 1},
    };
    for (const auto& c : cases) {
        int db = 9;
        osc->GetQuantityDBType(AString(c.name), db);
        EXPECT_EQ(db, c.osc) << c.name;
        hb->GetQuantityDBType(AString(c.name), db);
        EXPECT_EQ(db, c.hb) << c.name;
    }
    int unit = 0;
    // The lookup goes by the category's name, so each number is turned into its name first.
    // Categories 12, 13 and 14 give 9, 10 and 8, the unit types that ClassificationByTable expects
    // for V(a), I(R1) and P(Port1). The number 999 ends at 15, the same unit type as category 3.
    const struct {
        int category;
        int unit;
    } units[] = {{12, 9}, {13, 10}, {14, 8}, {4, 2}, {5, 1}, {3, 15}, {999, 15}};
    for (const auto& u : units) {
        OrvelSimDataExtractor::GetUnitTypeForCategoryName(rep::GetCategoryName(u.category), unit);
        EXPECT_EQ(unit, u.unit) << u.category;
    }
}

TEST_F(QuantityListsTest, DomainsByAnalysisAndReportType)
{
    OrvelSimDataExtractor* dc = AddSetup<CDCSetup>(L"DC1");
    OrvelSimDataExtractor* hb = AddSetup<CHB1ToneSetup>(L"HB1");
    OrvelSimDataExtractor* osc = AddSetup<COscillatorSetup>(L"Osc1");
    OrvelSimDataExtractor* envelope = AddSetup<CEnvelopeSetup>(L"Env1");
    OrvelSimDataExtractor* lna = AddSetup<CLNASetup>(L"LNA1");
    OrvelSimDataExtractor* pxf = AddSetup<CPXFSetup>(L"PXF1");
    ASSERT_TRUE(dc && hb && osc && envelope && lna && pxf);
    // Turns the names into domain numbers so that the expectations can be written as numbers. The
    // vectors are compared element by element, so the order in which the domains are listed is
    // checked too, and the returned count must match the list, which starts empty.
    auto domains = [](OrvelSimDataExtractor* x, int reportType) {
        std::vector<AString> names;
        const int count = x->GetDomainNames(names, reportType);
        EXPECT_EQ(count, static_cast<int>(names.size()));
        std::vector<int> ids;
        for (const AString& n : names) ids.push_back(OrvelSimDataExtractor::GetDomainIdOfName(n));
        return ids;
    };
    EXPECT_EQ(domains(dc, 0), (std::vector<int>{9}));
    EXPECT_EQ(domains(lna, 0), (std::vector<int>{}));
    EXPECT_EQ(domains(hb, 0), (std::vector<int>{2, 1}));
    EXPECT_EQ(domains(hb, kLoadPullReport), (std::vector<int>{6}));
    EXPECT_EQ(domains(osc, 0), (std::vector<int>{2, 1}));
    EXPECT_EQ(domains(pxf, kEyeDiagramReport), (std::vector<int>{1, kTransferFunctionDomain}));
    // The same extractors are asked again after the answers change, so a domain list must follow
    // the current answers and not the first call. With the sweep and noise present, DC goes from
    // domain 9 to 3, LNA from none to 3, and the oscillator keeps 2 and 1 in front and gains three
    // more.
    answers.sweeps.emplace_back(AString(L"F"), AString(L"LIN 1GHz 2GHz 1GHz"));
    answers.noise = true;
    answers.frequencySweepGuess = true;
    EXPECT_EQ(domains(dc, 0), (std::vector<int>{3}));
    EXPECT_EQ(domains(lna, 0), (std::vector<int>{3}));
    EXPECT_EQ(domains(osc, 0), (std::vector<int>{2, 1, 3, kOscillatorDomain, kNoiseDomain}));
    EXPECT_EQ(domains(envelope, 0), (std::vector<int>{1, kTimeFrequencyDomain, kTransientTimeDomain, 2, 3}));
    EXPECT_EQ(domains(envelope, kConstellationReport), (std::vector<int>{1}));
}

TEST_F(QuantityListsTest, FunctionNamesByReportType)
{
    OrvelSimDataExtractor* hb = AddSetup<CHB1ToneSetup>(L"HB1");
    ASSERT_NE(hb, nullptr);
    const ValueState complexState(Units::kNoUnit, 15, 1, 2), realState(Units::kNoUnit, 15, 1, 1),
        unknownState(Units::kNoUnit, 15, 1, 0);
    std::vector<AString> names;
    EXPECT_EQ(hb->GetFunctionNames(names, complexState, kEyeDiagramReport, 1), 2);
    EXPECT_EQ(names, (std::vector<AString>{rep::GetFunctionName(17), rep::GetFunctionName(26)}));
    // Emptied between calls so that the next comparison sees the names of that call alone.
    names.clear();
    EXPECT_EQ(hb->GetFunctionNames(names, realState, kEyeDiagramReport, 1), 1);
    EXPECT_EQ(names, (std::vector<AString>{L"<none>"}));
    names.clear();
    EXPECT_EQ(hb->GetFunctionNames(names, unknownState, kEyeDiagramReport, 1), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(hb->GetFunctionNames(names, complexState, kConstellationReport, 1), 1);
    // A load-pull Smith chart lists what the base lists for a rectangular plot.
    std::vector<AString> loadPull, base;
    hb->GetFunctionNames(loadPull, complexState, kLoadPullReport, rep::kSmithChart);
    // The qualified call bypasses the override and asks the base class directly, with the
    // rectangular plot in place of the Smith chart.
    hb->HFSimDataExtractor::GetFunctionNames(base, complexState, kLoadPullReport, rep::kRectangularPlot);
    EXPECT_EQ(loadPull, base);
    // Keeps the comparison above from passing on two empty lists or on a lone entry.
    EXPECT_GT(base.size(), 1u);
}

TEST_F(QuantityListsTest, SimValuesFromTheClassification)
{
    answers.sets[4] = Names({L"P(Port1)"});
    answers.sets[0] = Names({L"V(a)"});
    OrvelSimDataExtractor* tran = AddSetup<CTransientSetup>(L"Tran1");
    ASSERT_NE(tran, nullptr);
    // The extractor hands back a raw pointer that the caller owns, hence the unique_ptr. For a
    // name it cannot classify it returns null, as checked below.
    std::unique_ptr<SimValue> made(tran->CreateSimValueForQuantity(AString(L"P(Port1)"), SimValueContext(1)));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetParameterType(), val::kDoubleParam);
    EXPECT_EQ(made->GetUnits(), Units::GetDefaultUnits(8));
    EXPECT_TRUE(made->IsDBPower());
    EXPECT_EQ(tran->CreateSimValueForQuantity(AString(L"nothing"), SimValueContext(1)), nullptr);

    // Only complex power and gain values become real; a list without them stays as it is.
    auto& values = tran->GetSimValues();
    // Each of these two values meets just one of the conditions: V(a) is complex but no power or
    // gain, and P(Port1) is a power but already real. Neither may be touched.
    values.push_back(std::make_unique<SimValue>(AString(L"V(a)"), true));
    values.push_back(std::make_unique<SimValue>(AString(L"P(Port1)"), false));
    // Plain pointers kept to compare identity: an unchanged value must remain the same object in
    // the same place, not be swapped for an equal one.
    const SimValue* first = values[0].get();
    const SimValue* second = values[1].get();
    tran->ConvertPowerSimValues();
    EXPECT_EQ(values[0].get(), first);
    EXPECT_EQ(values[1].get(), second);
    // This one meets both conditions, being complex and a gain, even with its name in lower case.
    // Its context (3, 0) and ID 42 are chosen to be recognisable, since the real value that takes
    // its place must carry over name, ID and context.
    values.push_back(std::make_unique<SimValue>(AString(L"tg(Port2,Port1)"), val::kComplexParam, Units::kNoUnit,
                                                SimValueContext(3, 0), true, 42));
    tran->ConvertPowerSimValues();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].get(), first);
    EXPECT_EQ(values[2]->GetParameterType(), val::kDoubleParam);
    EXPECT_EQ(values[2]->GetQuantityName(), AString(L"tg(Port2,Port1)"));
    EXPECT_EQ(values[2]->GetID(), 42);
    EXPECT_TRUE(values[2]->IsDBPower());
    EXPECT_EQ(values[2]->GetSimValueContext(), SimValueContext(3, 0));
    values.clear();
}

TEST_F(QuantityListsTest, PointValuesReadAtThePointIndexAndZeroPastTheEnd)
{
    OrvelSimDataExtractor* tran = AddSetup<CTransientSetup>(L"Tran1");
    ASSERT_NE(tran, nullptr);
    SimValue real(AString(L"V(a)"), false);
    // The cast relies on the flag given to the constructor: false makes a value with a
    // DoubleColumn, true one with a ComplexColumn. Casting to the other type would be undefined
    // behaviour.
    static_cast<DoubleColumn&>(real.GetColumn()).AppendValues({1.5, 2.5});
    SimValue cplx(AString(L"S11"), true);
    static_cast<ComplexColumn&>(cplx.GetColumn()).AppendValues({{1, 2}, {3, 4}});
    tran->ResetPointIteration();
    // One step after the reset puts the index at 1, the second entry: 2.5 and 3+4i. The next step
    // moves it to 2, just past the two stored entries, where both reads give zero.
    tran->AdvancePointIndex();
    EXPECT_EQ(tran->GetRealValueAtPoint(&real), 2.5);
    EXPECT_EQ(tran->GetComplexValueAtPoint(&cplx), std::complex<double>(3, 4));
    tran->AdvancePointIndex();
    EXPECT_EQ(tran->GetRealValueAtPoint(&real), 0.0);
    EXPECT_EQ(tran->GetComplexValueAtPoint(&cplx), std::complex<double>(0, 0));
    // Not a sim value: reported, and read as having no values.
    std::vector<std::string> reported;
    // Answering Continue lets the read carry on after the failed assertion, so that its return
    // value can be checked as well. The handler holds a reference to the local list and has to be
    // replaced before that list goes away.
    const brv::AssertHandler previous = brv::SetAssertHandler([&](const brv::AssertReport& r) {
        reported.push_back(r.expression);
        return brv::AssertAnswer::Continue;
    });
    FloatValue plain(3.0, Units::kNoUnit);
    EXPECT_EQ(tran->GetRealValueAtPoint(&plain), 0.0);
    EXPECT_EQ(tran->GetRealValueAtPoint(nullptr), 0.0);
    brv::SetAssertHandler(previous);
    // One report for the value of another class and one for the null pointer.
    EXPECT_EQ(reported, (std::vector<std::string>{"simValue", "simValue"}));
}

TEST_F(QuantityListsTest, CachedTextsAndOutputVariables)
{
    OrvelSimDataExtractor* osc = AddSetup<COscillatorSetup>(L"Osc1");
    OrvelSimDataExtractor* hb = AddSetup<CHB1ToneSetup>(L"HB1");
    ASSERT_TRUE(osc && hb);
    // Both setups get identical entries, so any difference in the texts below comes from the kind
    // of analysis. The first cache is the one that receives the probe frequency labels of
    // oscillator point sets.
    for (OrvelSimDataExtractor* x : {osc, hb}) {
        x->GetBaseSimulationSetup()->GetSecondVariationKeyCache()[AString(L"V(a)")] = AString(L"second");
        x->GetBaseSimulationSetup()->GetVariationKeyCache()[AString(L"V(a)")] = AString(L"first");
        x->GetBaseSimulationSetup()->GetSecondVariationKeyCache()[AString()] = AString(L"empty");
    }
    AString text(L"V(a)");
    osc->AppendCachedQuantityText(text);
    // The text from the second cache comes before the one from the first. Both are found under the
    // name as it was passed in: after the first append the text reads "V(a) second", which is no
    // key in either cache.
    EXPECT_EQ(text, AString(L"V(a) second first"));
    text = AString(L"V(a)");
    hb->AppendCachedQuantityText(text);
    EXPECT_EQ(text, AString(L"V(a) second"));
    text = AString();
    hb->AppendCachedQuantityText(text);
    // An empty name is looked up like any other, and the text found is then added without a
    // leading space.
    EXPECT_EQ(text, AString(L"empty"));

    CannedOutputVarDef push;
    push.expression = AString(L"V(a)*2");
    push.units = Units::GetDefaultUnits(9);
    push.unitClass = 9;
    answers.outputs[AString(L"Vpush")] = push;
    AString expression;
    ValueState state;
    // Without a post-processor (no port) nothing is defined.
    EXPECT_FALSE(hb->GetOutputVariableDefinition(expression, state, AString(L"Vpush")));
    PlacePorts(1);
    std::vector<AString> names;
    // Called for its effect, not for the names: after it the extractor has the post-processor that
    // the definition lookup below needs.
    hb->GetCategoryNames(names, 0, 3);
    ASSERT_NE(hb->GetNetworkDataPostProcessor(), nullptr);
    EXPECT_TRUE(hb->GetOutputVariableDefinition(expression, state, AString(L"Vpush")));
    EXPECT_EQ(expression, AString(L"V(a)*2"));
    // The unit class 9 of the definition becomes the unit type of the state; decibel kind and
    // parameter type are both 1, as for a plain real voltage.
    EXPECT_EQ(state, ValueState(Units::GetDefaultUnits(9), 9, 1, 1));
    EXPECT_FALSE(hb->GetOutputVariableDefinition(expression, state, AString(L"Other")));
}

}  // namespace
}  // namespace quantity_lists_test
