// The extractor's lists on a design with ports: categories by analysis kind, the names of a
// category, the category and value state of a name, and report names rewritten into the names of
// the result data.
#include "extract/tests/quantity_lists_fixture.h"

#include "extract/OrvelQuantityNames.h"
#include "network/NetworkModalSolution.h"
#include "platform/host/report/SimValue.h"
#include "setups/EnvelopeSetup.h"
#include "setups/HB1ToneSetup.h"
#include "setups/LNASetup.h"
#include "setups/OscillatorSetup.h"
#include "setups/TVNoiseSetup.h"
#include "setups/TransientSetup.h"

namespace quantity_lists_test {
namespace {

using namespace quantity_names;

// Turns the listed category names into ids and keeps them as a vector, so the expected lists below
// check order as well as content. It also holds GetCategoryNames to returning the number of names
// it put into the vector.
std::vector<int> Categories(OrvelSimDataExtractor* x, int reportType, int domain)
{
    std::vector<AString> names;
    const int count = x->GetCategoryNames(names, reportType, domain);
    EXPECT_EQ(count, static_cast<int>(names.size()));
    return QuantityListsTest::Ids(names);
}

// GetQuantityNames takes the category by name, so the id is translated first. The vector starts
// empty, which means an empty result says the category listed nothing for that domain and report
// type.
std::vector<AString> CategoryNames(OrvelSimDataExtractor* x, int category, int domain, int reportType = 0)
{
    std::vector<AString> names;
    x->GetQuantityNames(names, rep::GetCategoryName(category), SimValueContext(domain), reportType);
    return names;
}

// Compares three lists: two ports with both settings on, two ports with both off in another
// domain, and three ports with the settings on again. The third port costs the list six ids, 7, 8,
// 9, 28, 66 and 24, which are offered for two ports.
TEST_F(QuantityListsTest, LinearNetworkCategoriesFollowThePortsAndSettings)
{
    answers.noise = true;
    answers.groupDelay = true;
    OrvelSimDataExtractor* lna = AddSetup<CLNASetup>(L"LNA1");
    ASSERT_NE(lna, nullptr);
    PlacePorts(2);
    EXPECT_EQ(Categories(lna, 0, 3), (std::vector<int>{12, 13, 3, 4, 5, 11, 55804, 55805, 6, 20, 44, 7, 8, 9, 28, 66,
                                                       24, 55810, 55813, 25}));
    // The domain changes from 3 to 1 together with the settings, so the five ids that drop out
    // (11, 55804, 55805, 6 and 55810) are the joint effect of both changes and cannot be put down
    // to the settings alone.
    answers.noise = false;
    answers.groupDelay = false;
    EXPECT_EQ(Categories(lna, 0, 1), (std::vector<int>{12, 13, 3, 4, 5, 20, 44, 7, 8, 9, 28, 66, 24, 55813, 25}));
    // Settings and domain return to those of the first list, which leaves the third port as the
    // only difference between the two.
    answers.noise = true;
    answers.groupDelay = true;
    PlacePort(AString(L"Port3"), AString(L"3"));
    // The extractor has already answered for two ports; without this call it could go on using
    // that state after the port is placed.
    lna->InvalidateCachedVersion();
    EXPECT_EQ(Categories(lna, 0, 3),
              (std::vector<int>{12, 13, 3, 4, 5, 11, 55804, 55805, 6, 20, 44, 55810, 55813, 25}));
}

TEST_F(QuantityListsTest, CategoriesByAnalysisKindAndDomain)
{
    OrvelSimDataExtractor* hb = AddSetup<CHB1ToneSetup>(L"HB1");
    OrvelSimDataExtractor* tran = AddSetup<CTransientSetup>(L"Tran1");
    OrvelSimDataExtractor* tv = AddSetup<CTVNoiseSetup>(L"TV1");
    OrvelSimDataExtractor* osc = AddSetup<COscillatorSetup>(L"Osc1");
    OrvelSimDataExtractor* envelope = AddSetup<CEnvelopeSetup>(L"Env1");
    ASSERT_TRUE(hb && tran && tv && osc && envelope);
    // The report type matters as much as the domain. For the envelope in domain 1, the
    // constellation report gets 55814 and 55815, the standard report gets 55811 and 55812 with 12
    // and 13, and the eye diagram gets only the first pair. In domain 2 the eye diagram is left
    // with 25 alone.
    const struct {
        OrvelSimDataExtractor* x;
        int reportType, domain;
        std::vector<int> expected;
    } cases[] = {
        {hb, 0, 3, {12, 13, 14, 17, 25}},
        {hb, 0, 1, {12, 13, 14, 25}},
        {tran, 0, 1, {12, 13, 14, 55801, 25}},
        {tv, 0, kNoiseDomain, {55804, 55805, 11, 55806, 25}},
        {tv, 0, kTransferFunctionDomain, {55800, 25}},
        {tv, 0, 6, {12, 13, 14, 17, 25}},
        {osc, 0, kOscillatorDomain, {67, 25}},
        {osc, 0, kNoiseDomain, {55804, 55805, 11, 55806, 25}},
        {osc, 0, 3, {67, 12, 13, 14, 17, 25}},
        {envelope, kConstellationReport, 1, {55814, 55815, 25}},
        {envelope, 0, 1, {55811, 55812, 12, 13, 25}},
        {envelope, kEyeDiagramReport, 1, {55811, 55812, 25}},
        {envelope, 0, 2, {12, 13, 25}},
        {envelope, kEyeDiagramReport, 2, {25}},
    };
    // Rows share extractors, so a failure prints the analysis name and domain. The report type is
    // not printed; envelope rows with the same domain are told apart by their expected lists.
    for (const auto& c : cases)
        EXPECT_EQ(Categories(c.x, c.reportType, c.domain), c.expected) << c.x->GetAnalysisName().UTF8() << " " << c.domain;
    // With noise on, the oscillator's noise domain offers the noise outputs alone.
    answers.noise = true;
    // The table already asked this extractor the same question, and no InvalidateCachedVersion
    // comes between. A changed setting must therefore show up without one: the list shrinks from
    // five ids to two.
    EXPECT_EQ(Categories(osc, 0, kNoiseDomain), (std::vector<int>{55804, 25}));
}

TEST_F(QuantityListsTest, PortNamesOfTheNetworkCategories)
{
    answers.noise = true;
    OrvelSimDataExtractor* lna = AddSetup<CLNASetup>(L"LNA1");
    ASSERT_NE(lna, nullptr);
    // Without ports the per-port categories are empty.
    EXPECT_TRUE(CategoryNames(lna, 6, 3).empty());
    PlacePorts(2);
    // The call above ran without any ports, so that state has to be dropped before the two new
    // ports can appear in names.
    lna->InvalidateCachedVersion();
    // Two ports give 2 x 2 = 4 ordered pairs, with the second port varying fastest.
    EXPECT_EQ(CategoryNames(lna, 6, 3), (std::vector<AString>{L"GD(Port1,Port1)", L"GD(Port1,Port2)",
                                                              L"GD(Port2,Port1)", L"GD(Port2,Port2)"}));
    // One-port quantities are grouped by quantity and then by port, giving 2 x 2 = 4 names.
    EXPECT_EQ(CategoryNames(lna, 20, 3),
              (std::vector<AString>{L"RHO(Port1)", L"RHO(Port2)", L"RTL(Port1)", L"RTL(Port2)"}));
    EXPECT_EQ(CategoryNames(lna, 8, 3).front(), AString(L"H(Port1,Port1)"));
    const std::vector<AString> noise = CategoryNames(lna, 11, 3);
    // Four INoise pairs come first, then four ONoise pairs from index 4, then nine more names
    // ending in GFMN. This is an assertion that stops the test, because the lines below index into
    // the vector.
    ASSERT_EQ(noise.size(), 4u + 4u + 9u);
    EXPECT_EQ(noise[0], AString(L"INoise(Port1,Port1)"));
    EXPECT_EQ(noise[4], AString(L"ONoise(Port1,Port1)"));
    EXPECT_EQ(noise.back(), AString(L"GFMN"));
    EXPECT_EQ(CategoryNames(lna, 3, 3).size(), 4u);  // the post-processor's S parameters
    EXPECT_EQ(CategoryNames(lna, 28, 3).size(), 9u);
    EXPECT_EQ(CategoryNames(lna, 66, 3).front(), AString(L"B1"));
    EXPECT_EQ(CategoryNames(lna, 24, 3).back(), AString(L"ZML"));
    // Every name listed is classified.
    std::vector<AString> all;
    lna->GetQuantityNames(all, rep::GetCategoryName(25), SimValueContext(3), 0);
    EXPECT_GT(all.size(), 40u);
    for (const AString& name : all) {
        int type = 0, unit = 0, db = 0;
        // Classification is asked in domain 3, the same domain the names were listed for. Only
        // success is checked, not the type, unit or db values written.
        EXPECT_TRUE(lna->ClassifyQuantityName(name, type, unit, db, 3)) << name.UTF8();
    }
}

TEST_F(QuantityListsTest, CatalogueCategoriesListTheirSets)
{
    // One set feeds four categories, chosen by the prefix of the name: NO goes to 55804, IR to
    // 55805, CG to 55806, and ONoise with NF to 11. Category 11 gives ONoise before NF although
    // the set holds them the other way round, so the order is the category's own.
    answers.sets[8] = Names({L"CG(V(o))", L"IR(V(o))", L"NF(V(o))", L"NO(V(o))", L"ONoise(V(o))"});
    // The Ich and Qch names of this set appear under 55811 in the standard report, while its IQ
    // name appears under 55814 in the constellation report.
    answers.sets[11] = Names({L"IQ(V(a))<1>", L"Ich(V(a))<1>", L"Qch(V(a))<1>"});
    answers.sets[12] = Names({L"IQ(I(R1))<1>", L"Ich(I(R1))<1>"});
    answers.sets[2] = Names({L"V(a)<1>"});
    // The two outputs are told apart by categoryId: push is expected under 55810 and link under
    // 55813.
    CannedOutputVarDef push, link;
    push.categoryId = kPushExcitationsCategory;
    link.categoryId = kDynLinkOutputCategory;
    answers.outputs[AString(L"dynlnk_rE(S1)")] = link;
    answers.outputs[AString(L"Vpush")] = push;
    OrvelSimDataExtractor* tv = AddSetup<CTVNoiseSetup>(L"TV1");
    OrvelSimDataExtractor* envelope = AddSetup<CEnvelopeSetup>(L"Env1");
    OrvelSimDataExtractor* osc = AddSetup<COscillatorSetup>(L"Osc1");
    OrvelSimDataExtractor* lna = AddSetup<CLNASetup>(L"LNA1");
    ASSERT_TRUE(tv && envelope && osc && lna);
    EXPECT_EQ(CategoryNames(tv, 55804, kNoiseDomain), (std::vector<AString>{L"NO(V(o))"}));
    EXPECT_EQ(CategoryNames(tv, 55805, kNoiseDomain), (std::vector<AString>{L"IR(V(o))"}));
    EXPECT_EQ(CategoryNames(tv, 55806, kNoiseDomain), (std::vector<AString>{L"CG(V(o))"}));
    EXPECT_EQ(CategoryNames(tv, 11, kNoiseDomain), (std::vector<AString>{L"ONoise(V(o))", L"NF(V(o))"}));
    EXPECT_EQ(CategoryNames(envelope, 55811, 1), (std::vector<AString>{L"Ich(V(a))<1>", L"Qch(V(a))<1>"}));
    EXPECT_EQ(CategoryNames(envelope, 55814, 1, kConstellationReport), (std::vector<AString>{L"IQ(V(a))<1>"}));
    EXPECT_EQ(CategoryNames(envelope, 55815, 1, kConstellationReport), (std::vector<AString>{L"IQ(I(R1))<1>"}));
    // Set 12 does hold an Ich name, but the envelope lists none of it in domain 2.
    EXPECT_TRUE(CategoryNames(envelope, 55812, 2).empty());
    EXPECT_EQ(CategoryNames(envelope, 12, 2), (std::vector<AString>{L"V(a)<1>"}));
    // Category 67 depends on the domain: the frequency in domain 3, the probe current in the
    // oscillator domain, and nothing in domain 1.
    EXPECT_EQ(CategoryNames(osc, 67, 3), (std::vector<AString>{L"F(Oscillation)"}));
    EXPECT_EQ(CategoryNames(osc, 67, kOscillatorDomain), (std::vector<AString>{L"I(Probe)"}));
    EXPECT_TRUE(CategoryNames(osc, 67, 1).empty());
    EXPECT_EQ(CategoryNames(lna, 55810, 3), (std::vector<AString>{L"Vpush"}));
    EXPECT_EQ(CategoryNames(lna, 55813, 3), (std::vector<AString>{L"dynlnk_rE(S1)"}));
    std::vector<AString> names;
    // An unknown or empty category name gives a count of zero rather than an error.
    EXPECT_EQ(lna->GetCategoryQuantityNames(names, AString(L"No such category"), 3, 0), 0);
    EXPECT_EQ(lna->GetCategoryQuantityNames(names, AString(), 3, 0), 0);
}

TEST_F(QuantityListsTest, CategoryOfANameInItsContext)
{
    answers.sets[12] = Names({L"IQ(I(R1))<1>"});
    answers.sets[11] = Names({L"Ich(V(a))<1>"});
    answers.sets[8] = Names({L"NO(V(o))", L"IR(V(o))"});
    answers.sets[0] = Names({L"V(a)"});
    OrvelSimDataExtractor* envelope = AddSetup<CEnvelopeSetup>(L"Env1");
    OrvelSimDataExtractor* lna = AddSetup<CLNASetup>(L"LNA1");
    ASSERT_TRUE(envelope && lna);
    // Wraps the name in a value whose context carries the domain and calculation, since the same
    // name can belong to different categories depending on them.
    auto category = [](OrvelSimDataExtractor* x, const wchar_t* name, int domain, int calculation) {
        const SimValue value(AString(name), 1, Units::kNoUnit, SimValueContext(domain, calculation), false);
        return x->GetQuantityCategoryID(value);
    };
    // The calculation decides here: the same name in the same domain is 55815 for a constellation
    // and 55812 without one.
    EXPECT_EQ(category(envelope, L"IQ(I(R1))<1>", 1, kConstellationCalculation), 55815);
    EXPECT_EQ(category(envelope, L"IQ(I(R1))<1>", 1, 0), 55812);
    EXPECT_EQ(category(envelope, L"Ich(V(a))<1>", 1, kConstellationCalculation), 55814);
    EXPECT_EQ(category(envelope, L"Ich(V(a))<1>", 1, 0), 55811);
    EXPECT_EQ(category(lna, L"NO(V(o))", 3, 0), 55804);
    EXPECT_EQ(category(lna, L"IR(V(o))", 3, 0), 55805);
    EXPECT_EQ(category(lna, L"V(a)", 3, 0), 12);
    // Zero is the answer for a name that belongs to no category.
    EXPECT_EQ(category(lna, L"unknown", 3, 0), 0);
    // Y(Port1,Port2) is in none of the sets above, so it can be recognised only through the ports.
    PlacePorts(2);
    lna->InvalidateCachedVersion();
    EXPECT_EQ(category(lna, L"Y(Port1,Port2)", 3, 0), 4);
    // The string form asks in the base's context.
    lna->SetSimValueContext(SimValueContext(3));
    EXPECT_EQ(lna->GetQuantityCategoryID(AString(L"V(a)")), 12);
}

TEST_F(QuantityListsTest, IndexedNetworkNames)
{
    OrvelSimDataExtractor* lna = AddSetup<CLNASetup>(L"LNA1");
    ASSERT_NE(lna, nullptr);
    AString name(L"S(Port1,Port2)");
    lna->MakeIndexedQuantityName(name);  // no port network solution yet: unchanged
    EXPECT_EQ(name, AString(L"S(Port1,Port2)"));
    // Ten ports are needed to reach a two-digit index. S12 can be written without separators, but
    // port 10 with port 2 must become S(10,2), as S102 would be ambiguous.
    PlacePorts(10);
    std::vector<AString> categories;
    // Called for its effect: listing the categories sets up the port network solution that the
    // renaming relies on. The list itself is not used.
    lna->GetCategoryNames(categories, 0, 3);
    // One or two known ports become indices, and the port lookup ignores case, so port9 is found.
    // An unknown port, three arguments, empty arguments or a name without parentheses leaves the
    // text as it was.
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"S(Port1,Port2)", L"S12"}, {L"S(Port10,Port2)", L"S(10,2)"}, {L"Z(Port3)", L"Z3"},
        {L"K", L"K"},                {L"S(Port1,Nope)", L"S(Port1,Nope)"}, {L"S(Port1,Port2,Port3)", L"S(Port1,Port2,Port3)"},
        {L"S()", L"S()"},            {L"(,)", L"(,)"}, {L"GD(port9,port9)", L"GD99"},
    };
    for (const auto& c : cases) {
        AString n(c.in);
        lna->MakeIndexedQuantityName(n);
        EXPECT_EQ(n, AString(c.out)) << c.in;
    }
}

TEST_F(QuantityListsTest, ResultNamesComeFromTheCatalogueFirst)
{
    // Each pair holds the report's name first and the name in the result data second.
    answers.sets[1] = {{AString(L"I1(Iout)"), AString(L"I1(V3)")}};
    answers.sets[10] = {{AString(L"TF<RP1, 1>"), AString(L"TF<rp1,1>")}};
    OrvelSimDataExtractor* lna = AddSetup<CLNASetup>(L"LNA1");
    ASSERT_NE(lna, nullptr);
    PlacePorts(2);
    std::vector<AString> categories;
    lna->GetCategoryNames(categories, 0, 3);
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"I1(Iout)", L"I1(V3)"},
        {L"TF<RP1, 1>", L"TF<rp1,1>"},
        {L"S(Port2,Port1)", L"S21"},
        {L"V(x)", L"V(x)"},
    };
    for (const auto& c : cases) {
        AString n(c.in);
        // Success is expected even for V(x), which neither the catalogue nor the ports can
        // translate and which comes back unchanged.
        EXPECT_TRUE(lna->GetResultQuantityName(n, 3));
        EXPECT_EQ(n, AString(c.out)) << c.in;
    }
}

TEST_F(QuantityListsTest, ValueStateForTheSolutionManager)
{
    answers.sets[0] = Names({L"V(a)"});
    answers.sets[4] = Names({L"P(Port1)"});
    OrvelSimDataExtractor* hb = AddSetup<CHB1ToneSetup>(L"HB1");
    ASSERT_NE(hb, nullptr);
    PlacePorts(1);
    OrvelSimDataExtractor::ReportContexts contexts;
    // Listed for the standard report in the sweep domain: the harmonic sets are used there.
    answers.sets[2] = Names({L"V(a)<1>"});
    answers.sets[5] = Names({L"P(Port1)<1>"});
    // X(a) is in none of the sets, so it gets a fallback state and adds no context.
    EXPECT_EQ(hb->GetQuantityValueState(AString(L"X(a)"), contexts), ValueState(Units::GetDefaultUnits(15), 15, 1, 0));
    EXPECT_TRUE(contexts.empty());
    const ValueState power = hb->GetQuantityValueState(AString(L"P(Port1)<1>"), contexts);
    EXPECT_EQ(power, ValueState(Units::GetDefaultUnits(8), 8, 0, 1));
    // Contexts are grouped by report type, here 0. The size must be asserted before the first
    // element is read.
    ASSERT_EQ(contexts[0].size(), 1u);
    EXPECT_EQ(contexts[0][0], SimValueContext(3, 0, 2, 0, 1.0, 1.0));
    // A network name no report type lists: the post-processor's, in the standard report's sweep.
    const ValueState s = hb->GetQuantityValueState(AString(L"S(Port1,Port1)"), contexts);
    EXPECT_EQ(s, ValueState(Units::GetDefaultUnits(15), 15, 1, 2));
    // The same contexts object is passed each time and is added to, not cleared, so the network
    // name's context joins the one from P(Port1)<1>.
    EXPECT_EQ(contexts[0].size(), 2u);
}

// A and B share number 1 and C has the non-numeric x. Keying ports by number would lose some of
// them, so the test follows all three from the port list to the solution and the names built from
// it.
TEST_F(QuantityListsTest, PortsSharingANumberOrWithoutOneAreAllKept)
{
    OrvelSimDataExtractor* lna = AddSetup<CLNASetup>(L"LNA1");
    ASSERT_NE(lna, nullptr);
    PlacePort(AString(L"A"), AString(L"1"));
    PlacePort(AString(L"B"), AString(L"1"));
    PlacePort(AString(L"C"), AString(L"x"));
    std::vector<AString> names;
    const int count = lna->GetPortNamesByNumber(names);
    EXPECT_EQ(count, static_cast<int>(names.size()));
    EXPECT_EQ(names.size(), 3u);
    std::vector<AString> categories;
    lna->GetCategoryNames(categories, 0, 3);
    ASSERT_NE(lna->GetPortNetworkSolution(), nullptr);
    EXPECT_EQ(lna->GetPortNetworkSolution()->PortNames().size(), 3u);
    // RHO and RTL for each of three ports make 2 x 3 = 6 names; a dropped port would leave four.
    EXPECT_EQ(CategoryNames(lna, 20, 3).size(), 6u);
    for (const AString& port : lna->GetPortNetworkSolution()->PortNames()) {
        AString n = AString::Format(L"Z(%s)", port);
        lna->MakeIndexedQuantityName(n);
        // The index cannot simply be the port's own number, as C has none. Any of the three
        // indices is accepted for each port, so neither their order nor their being distinct is
        // checked here.
        EXPECT_TRUE(n == AString(L"Z1") || n == AString(L"Z2") || n == AString(L"Z3")) << n.UTF8();
    }
}

}  // namespace
}  // namespace quantity_lists_test
