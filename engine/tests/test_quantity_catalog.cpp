// The output-quantity catalogue of a setup: the walk over a design and its sub-designs
// (nets, probes, components, N-port pins, linked field-solver outputs) and the sets the
// catalogue makes of it for each kind of analysis.
#include <gtest/gtest.h>

#include <functional>

#include "catalog_fixture.h"
#include "engine/OrvelSimulationSetup.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Block.h"
#include "platform/host/nport/NportDataObject.h"

using namespace catalog_testing;

namespace {

// The top design with its instance, and the further definitions the cases place.
struct CatalogBench : TopBench {
    // The second argument of Def is the prefix of the netlist name: component V1 of this
    // definition reports as VDC_V1 and appears as vv1 in the transfer function results.
    const CComponentDef* vdc = p.Def(L"VDC", L"V");
    const CComponentDef* nport = p.Def(L"NPORT", L"S");
    // Components are handed a plain pointer to this object, so it belongs to the bench and not to
    // a single test step.
    CKreltNportDataObject linked;

    // A sub-design of a name placed by component `id` of `into` (the top design when null).
    PortedDesign& Sub(const AString& name, const AString& id, PortedDesign* into = nullptr,
                      HierarchyDesignInstanceBase* intoInstance = nullptr)
    {
        PortedDesign& design = p.Design(name);
        // The placed component stands for the sub-design and its pins give the parent design a net
        // named in. It must carry the same id as the instance made next, because the id is what
        // both paths are built from: id 2 gives Amp/2 in reports and x2 in results.
        CatalogProject::Place(into ? *into : top, id, res, {L"in", L"0"});
        // Without intoInstance the new instance hangs below the top one. A design nested deeper
        // therefore needs both arguments, the parent design and the parent's instance.
        subInstances[name] = p.Instance(design, id, intoInstance ? intoInstance : topInstance);
        return design;
    }
    // The key is the design name and not the component id, so placing one design name twice would
    // keep only the later instance here.
    std::map<AString, HierarchyDesignInstanceBase*> subInstances;
};

// One expected entry of a quantity set. The kind picks the set: 0 holds voltages, 1 currents, 8
// noise quantities, 9 device properties and 10 periodic transfer functions.
struct Pair {
    int kind;
    const wchar_t* report;
    const wchar_t* result;  // null: the report name must be absent
};

// The pairs are samples, not the whole content: a name that must not appear has to be listed with
// a null result. `mode` and `topLevelOnly` go to BuildQuantityCatalog unchanged.
struct Case {
    const char* what;
    std::function<void(CatalogBench&)> build;
    Answers answers;
    int mode;
    std::vector<Pair> pairs;
    bool topLevelOnly = false;
};

// Leaves the filters empty, which is a choice of its own: all node voltages if no voltage probe is
// placed, and no currents of plain components.
Answers Kind(int kind)
{
    Answers a;
    a.kind = kind;
    return a;
}

// Works on its own copy and returns it, so a case can adjust the answers inside the initializer of
// the table.
Answers With(Answers a, std::function<void(Answers&)> change)
{
    change(a);
    return a;
}

// Looks each pair up by its report name and compares the result name. The text in `what` leads
// every failure message, since many cases share this code.
void CheckPairs(ScriptedSetup& setup, const std::vector<Pair>& pairs, const char* what)
{
    for (const Pair& pair : pairs) {
        // Asking for a set builds a catalogue when the current version has none. A caller that
        // wants a certain mode has to build it before coming here.
        const QuantitySet& set = setup.GetQuantitySet(pair.kind);
        auto it = set.find(AString(pair.report));
        if (!pair.result) {
            EXPECT_EQ(it, set.end()) << what << ": kind " << pair.kind << " " << AString(pair.report).UTF8();
            continue;
        }
        // A failed ASSERT leaves only this function. The remaining pairs go unchecked, but the
        // calling test carries on with its next case.
        ASSERT_NE(it, set.end()) << what << ": kind " << pair.kind << " lacks " << AString(pair.report).UTF8();
        EXPECT_EQ(it->second, AString(pair.result)) << what << ": " << AString(pair.report).UTF8();
    }
}

TEST(QuantityCatalog, WhatTheWalkFindsAndHowItIsNamed)
{
    // Each case builds a small circuit, gives the setup its answers and the mode, and lists names
    // that must or must not be in the sets.
    const Case cases[] = {
        {"net shorted to ground gives nothing; a net shorted to another reports under its own name",
         [](CatalogBench& b) {
             // W1 ties g to ground, so neither g nor 0 yields a voltage. W2 ties b and a together:
             // both keep their report names, but V(a) and V(b) read the same result, V(b).
             CatalogProject::Place(b.top, L"R1", b.res, {L"g", L"a"});
             CatalogProject::Place(b.top, L"R2", b.res, {L"a", L"b"});
             CatalogProject::Short(b.top, L"W1", {L"0", L"g"});
             CatalogProject::Short(b.top, L"W2", {L"b", L"a"});
         },
         Kind(kAnalysisAC), 2,
         {{0, L"V(a)", L"V(b)"}, {0, L"V(b)", L"V(b)"}, {0, L"V(g)", nullptr}, {0, L"V(0)", nullptr}}},
        {"a sub-design's net carries the instance path; its component currents too",
         [](CatalogBench& b) {
             // The net in lies in the top design and has no path. The component that stands for
             // the sub-design yields no I(2), although the filter I(*) asks for all currents.
             PortedDesign& amp = b.Sub(L"Amp", L"2");
             CatalogProject::Place(amp, L"R1", b.res, {L"out", L"0"});
         },
         With(Kind(kAnalysisAC), [](Answers& a) { a.filters[0] = L"I(*)"; }), 2,
         {{0, L"V(Amp/2.out)", L"V(x2.out)"},
          {0, L"V(in)", L"V(in)"},
          {1, L"I1(Amp/2.RES_R1)", L"I1(x2.RR1)"},
          {1, L"I(2)", nullptr}}},
        {"a global net of a sub-design keeps its own name",
         [](CatalogBench& b) {
             PortedDesign& amp = b.Sub(L"Amp", L"2");
             CatalogProject::Place(amp, L"R1", b.res, {L"out", L"0"});
             // With this net info the net out counts as global, so neither its report name nor its
             // result name gets the path of the instance.
             amp.GetSchematic().SetNetInfo({L"out", {L"out"}, {}});
         },
         Kind(kAnalysisAC), 2, {{0, L"V(out)", L"V(out)"}, {0, L"V(Amp/2.out)", nullptr}}},
        {"two levels: report path A/1.B/3, result path x1.x3",
         [](CatalogBench& b) {
             PortedDesign& a = b.Sub(L"A", L"1");
             // A must be placed first, as its instance is looked up here to become the parent of
             // B. Each level then adds a step to both paths: A/1.B/3 and x1.x3.
             PortedDesign& inner = b.Sub(L"B", L"3", &a, b.subInstances[L"A"]);
             CatalogProject::Place(inner, L"R5", b.res, {L"n", L"0"});
         },
         With(Kind(kAnalysisAC), [](Answers& a) { a.filters[0] = L"I(*)"; }), 2, {{0, L"V(A/1.B/3.n)", L"V(x1.x3.n)"}, {1, L"I2(A/1.B/3.RES_R5)", L"I2(x1.x3.RR5)"}}},
        {"mode 0 does not enter sub-designs",
         [](CatalogBench& b) {
             PortedDesign& amp = b.Sub(L"Amp", L"2");
             CatalogProject::Place(amp, L"R1", b.res, {L"out", L"0"});
         },
         Kind(kAnalysisAC), 0, {{0, L"V(in)", L"V(in)"}, {0, L"V(Amp/2.out)", nullptr}}},
        {"top level only does not enter sub-designs",
         [](CatalogBench& b) {
             // Mode 2 would enter the sub-design, as the cases above show. The trailing true of
             // this case is what keeps the walk at the top.
             PortedDesign& amp = b.Sub(L"Amp", L"2");
             CatalogProject::Place(amp, L"R1", b.res, {L"out", L"0"});
         },
         Kind(kAnalysisAC), 2, {{0, L"V(in)", L"V(in)"}, {0, L"V(Amp/2.out)", nullptr}}, true},
        {"an empty filter: no component currents, but the current probes' and ports'",
         [](CatalogBench& b) {
             // The resistor and the probe lie on the same two nets, so the difference comes from
             // the probe alone. Without a Name text the probe reports by definition and id, as
             // IPROBE_3, and its result is the current of V3.
             CatalogProject::Place(b.top, L"R1", b.res, {L"a", L"b"});
             CatalogProject::Place(b.top, L"3", b.iprobe, {L"a", L"b"});
             b.top.ports = {L"P1"};
         },
         Kind(kAnalysisAC), 2,
         {{1, L"I1(RES_R1)", nullptr}, {1, L"I1(IPROBE_3)", L"I1(V3)"}, {1, L"I(P1)", L"I(P1)"}}},
        {"an empty filter without voltage probes gives every node voltage",
         [](CatalogBench& b) { CatalogProject::Place(b.top, L"R1", b.res, {L"a", L"b"}); }, Kind(kAnalysisAC), 2,
         {{0, L"V(a)", L"V(a)"}, {0, L"V(b)", L"V(b)"}}},
        {"one voltage probe: only the probe",
         [](CatalogBench& b) {
             // Under the same empty filter that gives every node voltage in the case before, a
             // single voltage probe narrows the set to itself. Its name Vx is used for the report
             // only, while the result stays V(a).
             CatalogProject::Place(b.top, L"R1", b.res, {L"a", L"b"});
             CatalogProject::Place(b.top, L"P1", b.vprobe, {L"a"})->GetProps().AddText(L"Name", L"Vx");
         },
         Kind(kAnalysisAC), 2, {{0, L"V(Vx)", L"V(a)"}, {0, L"V(a)", nullptr}, {0, L"V(b)", nullptr}}},
        {"a filter names the voltages it wants",
         [](CatalogBench& b) { CatalogProject::Place(b.top, L"R1", b.res, {L"a", L"b"}); },
         With(Kind(kAnalysisAC), [](Answers& a) { a.filters[0] = L"V(b) V(zz)"; }), 2,
         {{0, L"V(b)", L"V(b)"}, {0, L"V(a)", nullptr}}},
        {"a current probe outside linear network analyses: one current per pin",
         [](CatalogBench& b) {
             // The Name text takes the place of IPROBE_3 in the report, and the result name V3 is
             // unaffected by it.
             CatalogProject::Place(b.top, L"3", b.iprobe, {L"a", L"b"})->GetProps().AddText(L"Name", L"Iout");
         },
         Kind(kAnalysisAC), 2, {{1, L"I1(Iout)", L"I1(V3)"}, {1, L"I2(Iout)", L"I2(V3)"}, {1, L"I(Iout)", nullptr}}},
        {"a current probe in a linear network analysis: one current",
         [](CatalogBench& b) {
             // The circuit is that of the case above. Only the analysis differs, and with it the
             // pin numbers disappear from both names.
             CatalogProject::Place(b.top, L"3", b.iprobe, {L"a", L"b"})->GetProps().AddText(L"Name", L"Iout");
         },
         Kind(kAnalysisLNA), 2, {{1, L"I(Iout)", L"I(V3)"}, {1, L"I1(Iout)", nullptr}}},
        {"filter I(*): every component's pin currents, and the ports' currents",
         [](CatalogBench& b) {
             CatalogProject::Place(b.top, L"R1", b.res, {L"a", L"b"});
             b.top.ports = {L"P1"};
         },
         With(Kind(kAnalysisAC), [](Answers& a) { a.filters[0] = L"I(*)"; }), 2,
         {{1, L"I1(RES_R1)", L"I1(RR1)"}, {1, L"I2(RES_R1)", L"I2(RR1)"}, {1, L"I(P1)", L"I(P1)"}}},
        {"periodic transfer functions of ports and sources per sideband",
         [](CatalogBench& b) {
             // Port P1 appears as RP1 and the source as VDC_V1, each once per sideband. Report
             // names have a space after the comma, while result names have none and are in lower
             // case.
             b.top.ports = {L"P1"};
             CatalogProject::Place(b.top, L"V1", b.vdc, {L"a", L"0"});
         },
         With(Kind(kAnalysisPXF), [](Answers& a) { a.sidebands = {L"-1", L"1"}; }), 2,
         {{10, L"TF<RP1, -1>", L"TF<rp1,-1>"},
          {10, L"TF<RP1, 1>", L"TF<rp1,1>"},
          {10, L"TF<VDC_V1, 1>", L"TF<vv1,1>"}}},
        {"time-varying noise without input probe: only ONoise names",
         [](CatalogBench& b) { CatalogProject::Place(b.top, L"R1", b.res, {L"a", L"b"}); },
         With(Kind(kAnalysisTVNoise),
              [](Answers& a) {
                  // The filter's V(a) and the output probe each give an ONoise entry. The probe
                  // has two names, out for the report and VOUT for the result, where it is written
                  // in lower case.
                  a.filters[1] = L"V(a)";
                  a.outputProbe = L"out";
                  a.outputProbeNetlist = L"VOUT";
              }),
         2,
         {{8, L"ONoise(V(a))", L"ONoise(v(a))"},
          {8, L"ONoise(out)", L"ONoise(vout)"},
          {8, L"NO(V(a))", nullptr},
          {8, L"NF(V(a))", nullptr},
          {8, L"IR(V(a))", nullptr}}},
        {"time-varying noise with an input probe on a port",
         [](CatalogBench& b) { CatalogProject::Place(b.top, L"R1", b.res, {L"a", L"b"}); },
         With(Kind(kAnalysisTVNoise),
              [](Answers& a) {
                  // The only change in the answers that matters here is the input probe: the same
                  // V(a) now yields IR, NO, NF and CG entries, which the case above lacks or rules
                  // out.
                  a.filters[1] = L"V(a)";
                  a.inputNoiseProbe = true;
                  a.inputProbe = L"P1";
                  a.inputProbeIsPort = true;
              }),
         2,
         {{8, L"IR(V(a))", L"IR(v(a))"},
          {8, L"NO(V(a))", L"NO(v(a))"},
          {8, L"NF(V(a))", L"NF(v(a))"},
          {8, L"CG(V(a))", L"CG(v(a))"}}},
        {"linear network noise: NO of noise outputs, port noise currents and custom outputs",
         [](CatalogBench& b) {
             // The port current I(P1) is read through the port's resistor, hence i(rp1) as its
             // result. The custom output from the third filter keeps its spelling on both sides.
             CatalogProject::Place(b.top, L"R1", b.res, {L"a", L"b"});
             b.top.ports = {L"P1"};
         },
         With(Kind(kAnalysisLNA),
              [](Answers& a) {
                  a.filters[1] = L"V(a) I(P1)";
                  a.filters[2] = L"mine";
              }),
         2, {{8, L"NO(V(a))", L"NO(v(a))"}, {8, L"NO(I(P1))", L"NO(i(rp1))"}, {8, L"NO(mine)", L"NO(mine)"}}},
        {"transducer gains from the ports without sources to those with",
         [](CatalogBench& b) {
             // The first name in TG is the receiving port and the second the excited one. With
             // only P1 excited, P2 and P3 each pair with it, and the reverse TG(P1,P2) must not
             // exist.
             b.top.ports = {L"P1", L"P2", L"P3"};
             b.top.excited = {L"P1"};
         },
         Kind(kAnalysisAC), 2,
         {{6, L"TG(P2,P1)", L"TG(P2,P1)"},
          {6, L"TG(P3,P1)", L"TG(P3,P1)"},
          {6, L"TG(P1,P2)", nullptr},
          {4, L"P(P3)", L"P(P3)"}}},
        {"modes without ports give no port quantities",
         [](CatalogBench& b) {
             // Ports and an excited port are present, so only mode 5 can be the reason that gains,
             // powers and port currents are absent.
             b.top.ports = {L"P1", L"P2"};
             b.top.excited = {L"P1"};
         },
         Kind(kAnalysisAC), 5, {{6, L"TG(P2,P1)", nullptr}, {4, L"P(P1)", nullptr}, {1, L"I(P1)", nullptr}}},
        {"harmonic balance: harmonic and tone-indexed names from the maximum harmonics",
         [](CatalogBench& b) {
             // With orders 1 and 1 the first tone runs from -1 to 1 and the last from 0 to 1,
             // which makes 3 * 2 = 6 products. That is why <-F1+F2> is a name and its mirror image
             // <F1-F2> is not.
             CatalogProject::Place(b.top, L"R1", b.res, {L"a", L"0"});
             b.top.ports = {L"P1", L"P2"};
             b.top.excited = {L"P1"};
         },
         With(Kind(kAnalysisHB),
              [](Answers& a) {
                  a.maxHarmonics = {1, 1};
                  a.filters[0] = L"I(*)";
              }),
         2,
         {{2, L"V(a)<DC>", L"V(a)<DC>"},
          {2, L"V(a)<-F1+F2>", L"V(a)<-F1+F2>"},
          {2, L"V(a)<F1-F2>", nullptr},
          {3, L"I1(RES_R1)<F2>", L"I1(RR1)<F2>"},
          {5, L"P(P2)<F1+F2>", L"P(P2)<F1+F2>"},
          {7, L"TG(P2,P1)<F1,F2>", L"TG(P2,P1)<F1,F2>"}}},
        {"envelope: I/Q names of voltages and currents",
         [](CatalogBench& b) { CatalogProject::Place(b.top, L"R1", b.res, {L"a", L"0"}); },
         With(Kind(kAnalysisEnvelope),
              [](Answers& a) {
                  // The harmonics text gives the indices, here 1 and 2. Each quantity gets an Ich,
                  // a Qch and an IQ name per index, next to the plain indexed names of kind 2.
                  a.harmonics = L"1 2";
                  a.filters[0] = L"I(*)";
              }),
         2,
         {{11, L"Ich(V(a))<1>", L"Ich(V(a))<1>"},
          {11, L"Qch(V(a))<2>", L"Qch(V(a))<2>"},
          {11, L"IQ(V(a))<1>", L"IQ(V(a))<1>"},
          {12, L"IQ(I1(RES_R1))<2>", L"IQ(I1(RR1))<2>"},
          {2, L"V(a)<2>", L"V(a)<2>"}}},
        {"device properties named by the filter, in modes 6 and 7",
         [](CatalogBench& b) {
             // The definition offers two properties and the filter asks for one, so Ids stays out.
             // The result name writes the property in lower case and the device as MM1, prefix and
             // id.
             auto* def = b.p.Def(L"FET", L"M", {L"d", L"g", L"s"});
             def->GetDeviceProps().AddText(L"GM", L"");
             def->GetDeviceProps().AddText(L"Ids", L"");
             CatalogProject::Place(b.top, L"M1", def, {L"a", L"b", L"0"});
         },
         With(Kind(kAnalysisDC), [](Answers& a) { a.filters[0] = L"GM(FET_M1) nothing"; }), 7,
         {{9, L"GM(FET_M1)", L"gm(MM1)"}, {9, L"Ids(FET_M1)", nullptr}}},
        {"excluded components and nets of excluded components only give nothing",
         [](CatalogBench& b) {
             // Net c touches only the excluded R2 and disappears with it. Net b is also on R1 and
             // therefore stays.
             CatalogProject::Place(b.top, L"R1", b.res, {L"a", L"b"});
             CatalogProject::Place(b.top, L"R2", b.res, {L"c", L"b"})->SetExcludedFromSimulation(true);
         },
         Kind(kAnalysisAC), 2, {{0, L"V(c)", nullptr}, {0, L"V(b)", L"V(b)"}, {1, L"I1(RES_R2)", nullptr}}},
    };
    for (const Case& c : cases) {
        // Every case gets a new bench, so no net, instance or catalogue of one case reaches the
        // next.
        CatalogBench b;
        c.build(b);
        auto setup = b.p.Setup(b.top, c.answers);
        // The catalogue is built explicitly, since a request for a set would otherwise build one
        // in the mode that goes with the analysis, not the mode of the case.
        ASSERT_TRUE(setup->BuildQuantityCatalog(c.mode, c.topLevelOnly)) << c.what;
        EXPECT_EQ(setup->GetCatalogType(), c.mode) << c.what;
        // The sets are read from the catalogue just built, because a request uses the one at hand
        // before building another.
        CheckPairs(*setup, c.pairs, c.what);
    }
}

// The harmonic sets grow as the design's quantities times the mixing products. Orders whose
// names would pass the catalogue's budget leave them empty (the plain sets stay), and are
// counted before any name is made, so the build stays quick; orders just inside it give
// every name.
TEST(QuantityCatalog, HarmonicNamesPastTheBudgetAreLeftOut)
{
    // `named` tells whether the orders fit the budget and the harmonic names are therefore made.
    struct Orders {
        const char* what;
        std::vector<int> maxHarmonics;
        int kind;
        bool named;
    };
    // Three voltages, two port currents and powers, one transducer gain.
    // {99, 7, 7, 3, 2}: 199 * 15 * 15 * 7 * 3 = 940,275 products, far past the budget;
    // {9, 7, 7, 3, 2}: 89,775 products times 12 names each, just past it;
    // {9, 9, 7, 7}: 43,320 products times 11, inside it; an envelope's 26 a product pass it.
    const Orders cases[] = {
        {"five tones of high orders", {99, 7, 7, 3, 2}, kAnalysisOSC, false},
        {"five tones just past the budget", {9, 7, 7, 3, 2}, kAnalysisHB, false},
        {"four tones inside it", {9, 9, 7, 7}, kAnalysisHB, true},
        {"an envelope's I/Q names count too", {9, 9, 7, 7}, kAnalysisEnvelope, false},
    };
    for (const Orders& c : cases) {
        CatalogBench b;
        // The two resistors in a row give the nets a, b and c, which are the three voltages
        // counted above. P1 is the only excited port, so TG(P2,P1) is the single gain.
        CatalogProject::Place(b.top, L"R1", b.res, {L"a", L"b"});
        CatalogProject::Place(b.top, L"R2", b.res, {L"b", L"c"});
        b.top.ports = {L"P1", L"P2"};
        b.top.excited = {L"P1"};
        auto setup = b.p.Setup(b.top, With(Kind(c.kind), [&c](Answers& a) { a.maxHarmonics = c.maxHarmonics; }));
        ASSERT_TRUE(setup->BuildQuantityCatalog(2, false)) << c.what;
        const QuantityCatalog* catalog = setup->FindCatalog();
        ASSERT_NE(catalog, nullptr) << c.what;
        // The plain sets must be complete in every case: passing the budget costs the indexed
        // names only.
        EXPECT_EQ(catalog->GetSet(kVoltageQuantities).size(), 3u) << c.what;
        EXPECT_EQ(catalog->GetSet(kTransducerGainQuantities).size(), 1u) << c.what;
        for (int kind : {kHarmonicVoltageQuantities, kHarmonicCurrentQuantities, kHarmonicPortPowerQuantities,
                         kToneGainQuantities, kEnvelopeVoltageQuantities}) {
            // When the orders fit, the harmonic sets are filled and are checked further down. The
            // envelope set is still empty then, as the one case that fits is a harmonic balance.
            if (!c.named || kind == kEnvelopeVoltageQuantities) {
                EXPECT_TRUE(catalog->GetSet(kind).empty()) << c.what << ", kind " << kind;
            }
        }
        if (c.named) {
            // The last tone counts from 0 and the others from their negative order: (2*9+1) *
            // (2*9+1) * (2*7+1) * (7+1) = 19 * 19 * 15 * 8 = 43,320 products, each named once for
            // each of the three voltages.
            EXPECT_EQ(catalog->GetSet(kHarmonicVoltageQuantities).size(), 3u * 43320u) << c.what;
            EXPECT_LE(catalog->CountNames(), static_cast<size_t>(kMaxIndexedNames)) << c.what;
            // This name sits at the edge of the range, with every tone at its highest order and
            // the last one positive. It shows that the products are made up to the limits and not
            // cut short.
            CheckPairs(*setup, {{2, L"V(a)<9F1-9F2-7F3+7F4>", L"V(a)<9F1-9F2-7F3+7F4>"}}, c.what);
        }
    }
}

// A linear network analysis makes a push-excitation variable for a net on an N-port pin,
// and with the dynamic-link setting the outputs the linked field-solver design offers.
TEST(QuantityCatalog, NamedOutputVariablesOfNportPins)
{
    // The same circuit is tried without and with the setting. The push variable must come out
    // alike in both rounds, and the linked outputs in the second only.
    for (bool dynLink : {false, true}) {
        CatalogBench b;
        b.linked.SetOutputVariableNames({L"Gmax", L"K"});
        // Pin 1 lies on net a and pin 2 on ground. Only pin 1 gives a push variable, as the count
        // of 1 without the link confirms.
        CComponent* n = CatalogProject::Place(b.top, L"N1", b.nport, {L"a", L"0"});
        n->SetInterface(INportEngineData::kInterfaceId, static_cast<INportEngineData*>(&b.linked));
        CatalogProject::Place(b.top, L"R1", b.res, {L"a", L"b"});
        // The setting has to be in place before the first request, because that request builds the
        // catalogue which the rest of the loop reads.
        b.top.SetDynLinkOutputVars(dynLink);
        auto setup = b.p.Setup(b.top, Kind(kAnalysisLNA));
        const OrvelBaseSimulationSetup::CannedOutputs& vars = setup->GetCatalogOutputVariables();
        auto push = vars.find(AString(L"Pin1(NPORT_N1)"));
        ASSERT_NE(push, vars.end());
        // The pin number appears three times over: in the variable's name, in the impedance Zo1 of
        // the expression and in the source name.
        EXPECT_EQ(push->second.expression, AString(L"mag(V(a))*(V(a)/Zo1(NPORT_N1))"));
        EXPECT_EQ(push->second.categoryId, 55810);
        EXPECT_EQ(push->second.kind, 2);
        EXPECT_EQ(push->second.sourceName, AString(L"1"));
        EXPECT_EQ(push->second.owner, nullptr);
        // The net on the N-port pin is a probed net.
        CheckPairs(*setup, {{0, L"V(a)", L"V(a)"}}, "N-port net");
        // The flag is true although no voltage probe is placed. A probed net narrows an empty
        // filter as a probe does, so this affects which voltages are offered.
        EXPECT_TRUE(setup->FindCatalog()->HasVoltageProbes());

        auto gmax = vars.find(AString(L"Gmax(NPORT_N1)"));
        // One check serves both rounds: the variable is found exactly when the setting is on. As
        // an ASSERT it also guards the dereference below.
        ASSERT_EQ(gmax != vars.end(), dynLink);
        // With the link there is the push variable plus Gmax and K, so 3.
        EXPECT_EQ(vars.size(), dynLink ? 3u : 1u);
        // Without the link gmax is the end iterator and must not be read.
        if (!dynLink) continue;
        EXPECT_EQ(gmax->second.expression, AString(L"dynlnk_Gmax(NPORT_N1)"));
        EXPECT_EQ(gmax->second.categoryId, 55813);
        EXPECT_EQ(gmax->second.kind, 1);
        // A linked output refers back to the component that offers it, whereas the push variable
        // has no owner.
        EXPECT_EQ(gmax->second.owner, n);
    }
    // Outside linear network analyses an N-port pin is a plain net.
    CatalogBench b;
    CComponent* n = CatalogProject::Place(b.top, L"N1", b.nport, {L"a", L"0"});
    n->SetInterface(INportEngineData::kInterfaceId, static_cast<INportEngineData*>(&b.linked));
    // Circuit and interface are as in the loop. The AC analysis alone makes the difference: no
    // variables, and net a does not count as probed.
    auto setup = b.p.Setup(b.top, Kind(kAnalysisAC));
    EXPECT_TRUE(setup->GetCatalogOutputVariables().empty());
    EXPECT_FALSE(setup->FindCatalog()->HasVoltageProbes());
}

// The project file gets the catalogue's variables; the ones read before are dropped.
TEST(QuantityCatalog, CannedOutputVarBlockIsTheCatalogues)
{
    CatalogBench b;
    CComponent* n = CatalogProject::Place(b.top, L"N1", b.nport, {L"a", L"0"});
    n->SetInterface(INportEngineData::kInterfaceId, static_cast<INportEngineData*>(&b.linked));
    auto setup = b.p.Setup(b.top, Kind(kAnalysisLNA));
    // The stored block holds one variable, Old, that the circuit does not offer. If the write
    // passed on what was read, Old would turn up in the text.
    io::CBlock stored;
    ASSERT_TRUE(io::ReadBlockText(R"({ 'S'
  { 'CannedOutputVar'
    Old('mag(V(x))', 0, '', 1)
  } 'CannedOutputVar'
} 'S'
)",
                                  stored)
                    .ok);
    // Reading comes before writing so that the setup has had the old variable in hand when it
    // writes its own.
    setup->DesignFileRead(stored);
    io::CBlock written(L"S");
    setup->DesignFileWrite(written);
    const std::string text = io::WriteBlockText(written);
    // The written entry holds the expression, kind 2 and source name 1, the same values the
    // catalogue gives for this pin in the test above.
    EXPECT_NE(text.find("'Pin1(NPORT_N1)'('mag(V(a))*(V(a)/Zo1(NPORT_N1))', 2, '', 1)"), std::string::npos) << text;
    EXPECT_EQ(text.find("Old"), std::string::npos) << text;
    // The variable that was read is not held by the setup either, so a later write cannot bring it
    // back.
    EXPECT_TRUE(setup->GetCannedOutputs().empty());
}

// A catalogue kept from before an N-port was linked does not write the file: the file gets
// the outputs of the design as it is, as the design read back writes them.
TEST(QuantityCatalog, CannedOutputVarBlockFollowsTheDesignAfterTheCatalogueWasBuilt)
{
    CatalogBench b;
    CComponent* n = CatalogProject::Place(b.top, L"N1", b.nport, {L"a", L"0"});
    // N1 has no N-port data yet, so the request on the next line builds and keeps a catalogue
    // without variables.
    auto setup = b.p.Setup(b.top, Kind(kAnalysisLNA));
    EXPECT_TRUE(setup->GetCatalogOutputVariables().empty());
    // The interface is set behind the setup's back: the version is not raised, so nothing but the
    // write itself can make the kept catalogue give way.
    n->SetInterface(INportEngineData::kInterfaceId, static_cast<INportEngineData*>(&b.linked));
    io::CBlock written(L"S");
    // The write must build the catalogue again here. With the kept one the block would lack
    // Pin1(NPORT_N1).
    setup->DesignFileWrite(written);
    const std::string text = io::WriteBlockText(written);
    EXPECT_NE(text.find("'Pin1(NPORT_N1)'('mag(V(a))*(V(a)/Zo1(NPORT_N1))', 2, '', 1)"), std::string::npos) << text;
    // The catalogue built for the write stands for the one kept.
    EXPECT_EQ(setup->GetCatalogCount(), 1u);
    // Later requests see the new catalogue as well, so the file and the setup agree on the
    // variables.
    EXPECT_EQ(setup->GetCatalogOutputVariables().size(), 1u);
}

// Sets are ordered by code unit, case-sensitively; the first of two equal report names
// stays; the same design gives the same catalogue every time.
TEST(QuantityCatalog, OrderDuplicatesAndRepeatability)
{
    // The nets b and B differ only in case and must stay apart. The probes sit on b and a, and P1
    // on b is placed first.
    auto build = [](CatalogBench& b) {
        CatalogProject::Place(b.top, L"R1", b.res, {L"b", L"B"});
        CatalogProject::Place(b.top, L"R2", b.res, {L"a", L"_x"});
        // Two probes of one name: the first net's pair stays.
        CatalogProject::Place(b.top, L"P1", b.vprobe, {L"b"})->GetProps().AddText(L"Name", L"same");
        CatalogProject::Place(b.top, L"P2", b.vprobe, {L"a"})->GetProps().AddText(L"Name", L"same");
    };
    std::vector<std::vector<std::pair<AString, AString>>> runs;
    // Each run starts from a new bench, so equal results come from the build itself and not from a
    // catalogue kept between runs.
    for (int run = 0; run < 2; ++run) {
        CatalogBench b;
        build(b);
        Answers a = Kind(kAnalysisAC);
        // With voltage probes placed, an empty filter would offer the probes only. V(*) brings in
        // the plain nets too, which the test of the order needs.
        a.filters[0] = L"V(*)";
        auto setup = b.p.Setup(b.top, a);
        ASSERT_TRUE(setup->BuildQuantityCatalog(2, false));
        const QuantitySet& v = setup->GetQuantitySet(0);
        runs.emplace_back(v.begin(), v.end());
    }
    EXPECT_EQ(runs[0], runs[1]);
    std::vector<AString> names;
    for (const auto& pair : runs[0]) names.push_back(pair.first);
    // By code unit B comes before the underscore, and that before small letters. The nets a and b
    // show up only under their probes' name, and the two probes share one entry.
    EXPECT_EQ(names, (std::vector<AString>{L"V(B)", L"V(_x)", L"V(same)"}));
    // The shared entry reads net b, so the probe placed first has won over the one on net a.
    EXPECT_EQ(runs[0].back().second, AString(L"V(b)"));
}

// When the walk cannot start the catalogue stays as it was; the sets are empty without one.
TEST(QuantityCatalog, NoInstanceNoCatalogue)
{
    CatalogProject p;
    // The design is made without an instance, and the walk needs one to start from.
    PortedDesign& lone = p.Design(L"Lone");
    lone.GetSchematic().AddComponent(L"R1")->AddPin(L"1", L"a");
    auto setup = p.Setup(lone, Kind(kAnalysisAC));
    EXPECT_FALSE(setup->BuildQuantityCatalog(2, false));
    // This request finds no catalogue and cannot build one either. It must still return a set that
    // can be read, an empty one.
    EXPECT_TRUE(setup->GetQuantitySet(0).empty());
    EXPECT_TRUE(setup->GetCatalogOutputVariables().empty());
    EXPECT_FALSE(setup->HasCurrentProbes());
    // The type is -1 as long as there is no catalogue, so a failed build leaves no half-made one
    // behind.
    EXPECT_EQ(setup->GetCatalogType(), -1);

    // The same setup is used again: the earlier failure is not remembered, and once the design has
    // an instance the build gives V(a).
    p.Instance(lone, L"Lone");
    ASSERT_TRUE(setup->BuildQuantityCatalog(2, false));
    EXPECT_EQ(setup->GetQuantitySet(0).size(), 1u);
}

// Requests build the catalogue when missing: DC and transient analyses with device
// properties, the others without; a built catalogue serves every later request of its
// version, whatever the request's own mode; only the current version's catalogue is kept.
TEST(QuantityCatalog, ReuseByVersion)
{
    // `outputsFirst` asks for the output variables before the set, so that either kind of request
    // is seen to be the one that builds.
    struct Case {
        int kind;
        bool outputsFirst;
        int mode;
    };
    const Case cases[] = {{kAnalysisDC, false, 7}, {kAnalysisTRAN, true, 7}, {kAnalysisAC, false, 2},
                          {kAnalysisAC, true, 2}, {kAnalysisHB, true, 2}};
    for (const Case& c : cases) {
        CatalogBench b;
        // The probe lets HasCurrentProbes show whether a catalogue exists: it is false before the
        // first request and true after it.
        CatalogProject::Place(b.top, L"3", b.iprobe, {L"a", L"b"});
        auto setup = b.p.Setup(b.top, Kind(c.kind));
        EXPECT_FALSE(setup->HasCurrentProbes());  // asking builds nothing
        EXPECT_EQ(setup->GetCatalogType(), -1);
        // This request builds the catalogue, and the one for the set below then reuses it. The
        // mode must be the same as when the set is asked for first.
        if (c.outputsFirst) setup->GetCatalogOutputVariables();
        setup->GetQuantitySet(0);
        EXPECT_EQ(setup->GetCatalogType(), c.mode) << c.kind;
        EXPECT_TRUE(setup->HasCurrentProbes());
    }

    CatalogBench b;
    CatalogProject::Place(b.top, L"R1", b.res, {L"a", L"b"});
    auto setup = b.p.Setup(b.top, Kind(kAnalysisDC));
    // Mode 3 at the top level is narrower than what a request of a DC setup would build for
    // itself, which is mode 7. That makes reuse visible below.
    ASSERT_TRUE(setup->BuildQuantityCatalog(3, true));
    // A new build in mode 7 would give two voltages here, so the empty set shows that the existing
    // catalogue was used.
    EXPECT_TRUE(setup->GetQuantitySet(0).empty());  // probes only: no plain net
    EXPECT_EQ(setup->GetCatalogType(), 3);
    // Removing it is what lets the next request build in its own mode. That request then finds
    // V(a) and V(b).
    setup->RemoveCatalog();
    EXPECT_EQ(setup->GetCatalogRemovalCount(), 1);
    EXPECT_EQ(setup->GetQuantitySet(0).size(), 2u);
    EXPECT_EQ(setup->GetCatalogType(), 7);

    // A catalogue belongs to the version it was built for. After the step it is no longer found,
    // although nobody removed it.
    setup->SetVersion(setup->GetVersionID() + 1);
    EXPECT_EQ(setup->FindCatalog(), nullptr);
    setup->GetQuantitySet(0);
    // The count stays at 1, so the catalogue of the earlier version is dropped when the new one is
    // built and they do not pile up.
    EXPECT_EQ(setup->GetCatalogCount(), 1u);
}

// A damaged project whose instances place each other: the walk ends.
TEST(QuantityCatalog, PlacementCycleEnds)
{
    CatalogBench b;
    PortedDesign& a = b.Sub(L"A", L"1");
    // R1 gives the sub-design a net n that can be looked for afterwards. U1 is the component
    // through which the cycle closes.
    CatalogProject::Place(a, L"R1", b.res, {L"n", L"0"});
    CatalogProject::Place(a, L"U1", b.res, {L"n", L"0"});
    // A's instance places the top instance again through its component U1.
    b.topInstance->SetInstanceName(L"U1");
    // From here the tree leads from the top to A, through U1 to the top again, and so on. A walk
    // that only follows the instances would not come to an end.
    b.subInstances[L"A"]->InsertSubDesignInstance(b.topInstance);
    auto setup = b.p.Setup(b.top, Kind(kAnalysisAC));
    // Assertions that the damaged tree may raise are caught here. The test does not ask for any.
    brv::ScopedAssertCapture asserts;
    // Mode 7 enters sub-designs, which it must do to meet the cycle at all.
    ASSERT_TRUE(setup->BuildQuantityCatalog(7, false));
    // The net inside A is still named by its path from the top, so ending the walk does not cost
    // the regular content.
    CheckPairs(*setup, {{0, L"V(A/1.n)", L"V(x1.n)"}}, "cycle");
}

// Quantity names that do not split into name and argument are passed over with an
// assertion.
TEST(QuantityCatalog, UnsplittableCurrentNamesAreSkipped)
{
    // The probe's name has parentheses of its own, so a name such as I1(odd(name)) does not split
    // into the three parts expected of x(y).
    CatalogBench b;
    CatalogProject::Place(b.top, L"3", b.iprobe, {L"a", L"b"})->GetProps().AddText(L"Name", L"odd(name)");
    CatalogProject::Place(b.top, L"R1", b.res, {L"a", L"b"});
    auto setup = b.p.Setup(b.top, With(Kind(kAnalysisAC), [](Answers& a) { a.filters[0] = L"I(*)"; }));
    brv::ScopedAssertCapture asserts;
    ASSERT_TRUE(setup->BuildQuantityCatalog(2, false));
    // The resistor's current must be there, as one bad name may not end the work on the others.
    CheckPairs(*setup, {{1, L"I1(RES_R1)", L"I1(RR1)"}}, "odd name");
    // The bad name may not get in under any form, neither per pin nor cut short, so the whole set
    // is searched for it.
    for (const auto& pair : setup->GetQuantitySet(1)) EXPECT_FALSE(pair.first.Contains(L"odd")) << pair.first.UTF8();
    EXPECT_TRUE(asserts.Has("comptokens.size() == 3", "OrvelBaseSimulationSetup"));
}

}  // namespace

namespace {

// A change of the design's dynamic-link setting has every setup build its catalogue again
// with everything it can offer, sub-designs included.
TEST(QuantityCatalog, DesignRebuildsEverySetupsCatalogue)
{
    CatalogBench b;
    CatalogProject::Place(b.top, L"R1", b.res, {L"a", L"b"});
    OrvelSimSolutionMgr* solutions = b.top.GetSolutionMgr();
    ASSERT_NE(solutions, nullptr);
    // This is a real setup registered with the design's solution manager, not the scripted one of
    // the other tests, because the design has to reach it through its own list of setups.
    auto* setup = new OrvelSimulationSetup(solutions, AString(L"S1"));
    solutions->AddSimulation(setup, nullptr);
    // Starts from a narrow catalogue, mode 3 at the top level, so that the rebuild can be told
    // from the one already there.
    ASSERT_TRUE(setup->BuildQuantityCatalog(3, true));
    // No request is made in between: the call on the design is what replaces the catalogue.
    b.top.UpdateSimulationSetups();
    EXPECT_EQ(setup->GetCatalogType(), 7);
    // Both plain nets are offered now. The mode 3 catalogue would give none, as it holds probes
    // only.
    EXPECT_EQ(setup->GetQuantitySet(0).size(), 2u);
}

}  // namespace
