// The DC bias computation of the product's design instance: the temporary and the named DC
// setup runs, the outputs they ask for, the distribution of node voltages and branch
// currents over the instance hierarchy, and the display update. The host-side setup, its
// solution and the solution's data extractor are test doubles that serve a scripted
// operating point.
#include <gtest/gtest.h>

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "extract/OrvelSimDataExtractor.h"
#include "module/BiasOutputNames.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/values/Sweep.h"
#include "setups/DCSetup.h"
#include "setups/HB1ToneSetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "ui/tools/DCDisplayOption.h"

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

using Values = std::map<AString, double>;
using Aliases = std::map<AString, AString>;

// What the doubles serve and what they saw.
struct Scenario {
    QuantitySet voltageSet;  // catalogue set 0
    QuantitySet currentSet;  // catalogue set 1
    // Operating point values by output name, such as "V(in)" or "I2(R_R1)". The doubles hand them
    // out unchanged; the code under test takes the names apart.
    Values voltages, currents;
    Aliases voltageAliases, currentAliases;
    bool solvedBefore = false;   // the solution holds results before any run
    bool solutionBefore = true;  // the solution exists before the first run
    // Zero means success. Any other value makes the fake run fail and leaves the solution as it
    // was.
    int runStatus = 0;
    // Called in the middle of the fake run, when the temporary setup, the bias flag and the filter
    // are in place. State that is gone after the run can be checked there.
    std::function<void()> duringRun;
    // Seen:
    int runs = 0;
    // One entry per catalogue request, so an empty list shows that no request was made; the same
    // holds for the lists about runs.
    std::vector<int> catalogTypes;
    std::vector<bool> topLevelFlags;
    std::vector<AString> runSetups;
    std::vector<bool> biasFlagsInRun;
    std::vector<AString> filtersInRun;
    // Filled by the voltage request; the request for currents does not record its sweep values.
    std::map<AString, AString> sweepValuesAsked;
};

class FakeExtractor : public OrvelSimDataExtractor {
public:
    explicit FakeExtractor(Scenario& s) : OrvelSimDataExtractor(nullptr), m_s(s) {}
    // Replaces both result maps with the scripted ones and notes which sweep point was asked for.
    void GetDCNodeVoltages(const std::map<AString, AString>& sweeps, DCValues& values, DCAliases& aliases,
                           DesignInstanceBase*) override
    {
        m_s.sweepValuesAsked = sweeps;
        values = m_s.voltages;
        aliases = m_s.voltageAliases;
    }
    void GetDCBranchCurrents(const std::map<AString, AString>&, DCValues& values, DCAliases& aliases,
                             DesignInstanceBase*) override
    {
        values = m_s.currents;
        aliases = m_s.currentAliases;
    }

private:
    // Held by reference, so tests can change what is served after the doubles exist. The scenario
    // must therefore outlive them.
    Scenario& m_s;
};

class FakeSolution : public OrvelBaseSolution {
public:
    FakeSolution(OrvelSimulationSetup* setup, Scenario& s) : OrvelBaseSolution(setup, AString(L"fake")), m_s(s), m_extractor(s) {}
    // Tells the code under test whether there are results to read. While it is false a run is
    // needed first.
    bool HasVariationForInstance(DesignInstanceBase*, long) const override { return m_solved; }
    OrvelSimDataExtractor* GetDataExtractor() override { return &m_extractor; }
    bool m_solved = false;

private:
    Scenario& m_s;
    FakeExtractor m_extractor;
};

// Plays the host-side setup: it records what the product set up at the moment of the run, and its
// solution becomes available and solved when a run succeeds.
class FakeHostSetup : public OrvelSimulationSetup {
public:
    FakeHostSetup(OrvelSolutionMgr* manager, const AString& name, Scenario& s)
        : OrvelSimulationSetup(manager, name), m_s(s), m_solution(this, s)
    {
        // The scenario's starting state is copied once, at creation. Changing these two values
        // later affects setups made afterwards, not this one.
        m_solution.m_solved = s.solvedBefore;
        m_exists = s.solutionBefore;
    }
    OrvelBaseSolution* GetISolution(const AString& name, bool) override
    {
        // Until the solution exists the answer is null, so a caller that asked before the first
        // run has to ask again after it.
        return m_exists && name.EqualsNoCase(GetName()) ? &m_solution : nullptr;
    }
    bool RunForInstance(DesignInstanceBase*, int& status, const AString& netlist, long, long, const AString&) override
    {
        ++m_s.runs;
        m_s.runSetups.push_back(GetName());
        COrvelSimSetup* setup = GetSimSetup();
        auto* dc = dynamic_cast<CDCSetup*>(setup);
        // Read during the run because the flag is cleared afterwards. A setup that is missing or
        // of another kind counts as false.
        m_s.biasFlagsInRun.push_back(dc && dc->IsDCBiasRun());
        // "?" marks a run without a product setup, which keeps it apart from an empty filter text.
        m_s.filtersInRun.push_back(setup ? setup->GetOutputFilterText(0) : AString(L"?"));
        EXPECT_TRUE(netlist.Contains(AString(L".DC"))) << netlist.UTF8();
        // The hook comes before the status is applied, so it sees the design as it is while the
        // solution is still unsolved.
        if (m_s.duringRun) m_s.duringRun();
        status = m_s.runStatus;
        // A failed run neither creates the solution nor marks it as solved, so no new values can
        // be read from it.
        if (status == 0) {
            m_exists = true;
            m_solution.m_solved = true;
        }
        return status == 0;
    }
    bool BuildQuantityCatalog(int type, bool topLevelOnly) override
    {
        m_s.catalogTypes.push_back(type);
        m_s.topLevelFlags.push_back(topLevelOnly);
        return true;
    }
    const QuantitySet& GetQuantitySet(int kind) override
    {
        // Set 0 holds the voltages; any other number gives the currents.
        return kind == 0 ? m_s.voltageSet : m_s.currentSet;
    }

private:
    Scenario& m_s;
    FakeSolution m_solution;
    bool m_exists;
};

// A design whose factory makes no DC setup.
class NoDCDesign : public COrvelSimDesign {
public:
    using COrvelSimDesign::COrvelSimDesign;
    CDataBlock* CreateDataBlock(int type) override
    {
        // Other kinds of block are still made as usual, so the design differs from a normal one in
        // the DC setup alone.
        return type == CDCSetup::kType ? nullptr : COrvelSimDesign::CreateDataBlock(type);
    }
};

// Builds a three-level hierarchy with product instances and fake host setups: Top contains U1 and
// U3, both of design Amp, and U1 contains U2 of design Stage. Two instances of one design show
// whether values go to the instance or are mixed up in the shared design.
class DCBiasTest : public ::testing::Test {
protected:
    DCBiasTest() : project(L"P")
    {
        desktop.GetProjectTree()->InsertItem(&project, nullptr);
        top = MakeDesign(L"Top");
        // Top: R1 between in and out, Q1 on out/mid/0, a global net VDD.
        CCircuit& s = top->GetSchematic();
        CComponent* r1 = s.AddComponent(L"R1");
        r1->AddPin(L"1", L"in");
        r1->AddPin(L"2", L"out");
        r1->GetProps().AddText(L"TarvicNetlist", L"R@ID %0 %1 50");
        CComponent* q1 = s.AddComponent(L"Q1");
        q1->GetProps().AddText(L"TarvicNetlist", L"Q@ID %0 %1 %2 npn");
        q1->AddPin(L"b", L"out");
        q1->AddPin(L"c", L"VDD");
        q1->AddPin(L"e", L"0");
        // Declares VDD as a global net. Amp has a net of the same name, Stage has none, and the
        // tests on global values depend on that difference.
        s.SetNetInfo(CNetInfo{L"VDD", {L"VDD"}, {}});
        instance = Instantiate(*top, L"Top");
        // Two levels below: Top -> U1 (design Amp) -> U2 (design Stage); a second Amp U3.
        amp = MakeDesign(L"Amp");
        CComponent* ra = amp->GetSchematic().AddComponent(L"RA");
        // RA's pins are called "p" and "n" and not by number, so an output that asks for its pin
        // "1" finds no pin.
        ra->AddPin(L"p", L"a1");
        ra->AddPin(L"n", L"VDD");
        stage = MakeDesign(L"Stage");
        CComponent* rs = stage->GetSchematic().AddComponent(L"RS");
        rs->AddPin(L"1", L"s1");
        rs->AddPin(L"2", L"s2");
        u1 = Instantiate(*amp, L"U1");
        u3 = Instantiate(*amp, L"U3");
        u2 = Instantiate(*stage, L"U2");
        instance->InsertSubDesignInstance(u1);
        instance->InsertSubDesignInstance(u3);
        u1->InsertSubDesignInstance(u2);
        // From here on the top design's host setups are fakes that share this fixture's scenario.
        // The maker captures the fixture, so it must not be called after the fixture is gone.
        top->GetSolutionMgr()->SetSetupMaker(
            [this](OrvelSolutionMgr* m, const AString& name) { return new FakeHostSetup(m, name, scenario); });
        // The product's default shows probes only; most cases here show every output.
        Options().m_showProbesOnly = false;
    }
    ~DCBiasTest() override
    {
        // The links are undone from the bottom up, while the instances at both ends still exist.
        u1->RemoveSubDesignInstance(u2);
        instance->RemoveSubDesignInstance(u1);
        instance->RemoveSubDesignInstance(u3);
        // Members are destroyed in reverse order, so the scenario, declared last, would go before
        // the designs. Clearing them here ends the fake setups while the scenario they refer to is
        // still alive.
        designs.clear();
    }

    // The list owns the design and the returned pointer is a plain reference to it, valid until
    // the list is cleared in the destructor.
    COrvelSimDesign* MakeDesign(const wchar_t* name)
    {
        designs.push_back(std::make_unique<COrvelSimDesign>(nullptr, &project, name, false));
        designs.back()->SetDesktop(&desktop);
        return designs.back().get();
    }
    COrvelSimDesignInstance* Instantiate(COrvelSimDesign& d, const wchar_t* name)
    {
        auto* i = dynamic_cast<COrvelSimDesignInstance*>(d.CreateDesignInstance(nullptr, nullptr, 0, 0));
        EXPECT_NE(i, nullptr);
        i->SetInstanceName(name);
        return i;
    }
    // Without an argument these are the options of the top instance. Tests change them in place
    // through the returned reference.
    COrvelDCDisplayOption& Options(COrvelSimDesignInstance* i = nullptr)
    {
        return *dynamic_cast<COrvelDCDisplayOption*>((i ? i : instance)->GetDCDisplayOptions());
    }
    // The display commands submitted through a design, with their masks.
    std::vector<int> DisplayMasks(COrvelSimDesign* d = nullptr)
    {
        std::vector<int> masks;
        for (const ScriptCommandRecord& r : (d ? d : top)->GetCommandProcessor().GetScriptRecord()) {
            if (r.command != AString(L"DisplayBiasPointInfo")) continue;
            // Stays -1 when a command was recorded without a mask, so such a record shows up in a
            // comparison instead of passing as mask 0.
            int mask = -1;
            if (!r.arguments.empty()) r.arguments[0].GetValue(mask);
            masks.push_back(mask);
        }
        return masks;
    }
    std::vector<BrevixMessage> Messages()
    {
        std::vector<BrevixMessage> list;
        for (const DesktopMessage& m : desktop.GetMessageHandler()->GetMessages()) list.push_back(m.GetMessage());
        return list;
    }
    CDCSetup* AddDCSetup(const wchar_t* name)
    {
        auto* dc = dynamic_cast<CDCSetup*>(top->CreateDataBlock(CDCSetup::kType));
        dc->SetName(name);
        dc->SetOwnerDesign(top);
        // Adding through the manager also counts as a check: a setup that was refused would make
        // the later lookups by name meaningless.
        EXPECT_TRUE(top->GetSetupMgr()->AddDataBlock(instance, dc));
        return dc;
    }
    void ServeOperatingPoint()
    {
        // All the names belong to the top design: two nets, a source without a pin, and pin "2" of
        // R1.
        scenario.voltages = {{L"V(in)", 1.5}, {L"V(out)", 0.75}};
        scenario.currents = {{L"I(V1)", 0.002}, {L"I2(R_R1)", 0.001}};
    }

    CDesktop desktop;
    CProject project;
    std::vector<std::unique_ptr<COrvelSimDesign>> designs;
    COrvelSimDesign* top;
    COrvelSimDesign* amp;
    COrvelSimDesign* stage;
    COrvelSimDesignInstance* instance;
    COrvelSimDesignInstance* u1;
    COrvelSimDesignInstance* u2;
    COrvelSimDesignInstance* u3;
    Scenario scenario;
};

// Output names ------------------------------------------------------------------------------

TEST(BiasOutputNames, NamesAreCutOnlyWhenLongEnough)
{
    std::vector<AString> parts;
    EXPECT_TRUE(SplitVoltageOutputName(L"V(U1/x.n1)", parts));
    // "V(" and ")" are cut off and the rest is split at the dot, which separates the instance path
    // from the net.
    EXPECT_EQ(parts, (std::vector<AString>{L"U1/x", L"n1"}));
    // Fewer than three characters cannot hold "V(" and ")". The result list must be emptied on
    // failure, or the parts of the previous name would be taken for this one.
    for (const wchar_t* shortName : {L"", L"V", L"V("}) {
        EXPECT_FALSE(SplitVoltageOutputName(shortName, parts)) << AString(shortName).UTF8();
        EXPECT_TRUE(parts.empty());
    }
    // Three characters are enough: the name between the brackets is empty, yet this counts as
    // success with one empty part.
    EXPECT_TRUE(SplitVoltageOutputName(L"V()", parts));
    EXPECT_EQ(parts, (std::vector<AString>{L""}));

    AString pin, element;
    // The pin is the text between "I" and the first "(", here "b", and the element is what stands
    // between that bracket and the closing one at the end.
    EXPECT_TRUE(SplitCurrentOutputName(L"Ib(Q1)", pin, element));
    EXPECT_EQ(pin, L"b");
    EXPECT_EQ(element, L"Q1");
    EXPECT_TRUE(SplitCurrentOutputName(L"I(a(b))", pin, element));
    EXPECT_EQ(pin, L"");
    // The final ")" alone is cut off, so brackets inside an element name stay with it.
    EXPECT_EQ(element, L"a(b)");
    for (const wchar_t* bad : {L"", L"I", L"I)", L"IR1)"}) EXPECT_FALSE(SplitCurrentOutputName(bad, pin, element));

    AString name;
    // The child's name is what follows the slash. A part without a slash, or with nothing after
    // it, names no child.
    EXPECT_TRUE(InstancePathChild(L"x/U1", name));
    EXPECT_EQ(name, L"U1");
    for (const wchar_t* bad : {L"U1", L"x/", L""}) EXPECT_FALSE(InstancePathChild(bad, name));

    EXPECT_TRUE(NetNameFromAlias(L"V(U1/x.n7)", name));
    // The path before the dot is dropped, as an alias is used within the instance that has already
    // been found.
    EXPECT_EQ(name, L"n7");
    EXPECT_FALSE(NetNameFromAlias(L"V(", name));

    struct Case {
        const wchar_t* alias;
        bool ok;
        const wchar_t* component;
    };
    // After the path the name must begin with "V" and have something behind it: "VSRC" gives "SRC"
    // and "x/U1.V2" gives "2". "R1" has the wrong letter, and a lone "V" leaves nothing to name.
    for (const Case& c : {Case{L"I(VSRC)", true, L"SRC"}, Case{L"I(x/U1.V2)", true, L"2"}, Case{L"I(R1)", false, L""},
                          Case{L"I(V)", false, L""}, Case{L"IV1", false, L""}, Case{L"(", false, L""},
                          Case{L"I()", false, L""}}) {
        AString component;
        EXPECT_EQ(VoltageSourceFromAlias(c.alias, component), c.ok) << AString(c.alias).UTF8();
        if (c.ok) {
            EXPECT_EQ(component, c.component);
        }
    }
}

// Distribution ------------------------------------------------------------------------------

TEST_F(DCBiasTest, VoltagesReachTheInstanceTheirPathNames)
{
    // Old values are planted in two instances, one that receives new values and one that receives
    // none. Both have to lose them.
    instance->GetNodeVoltages()[L"stale"] = 9.0;
    u3->GetNodeVoltages()[L"stale"] = 9.0;
    // Every "x/NAME" part goes one level down and the last part is the net. "V(x/U1.x/U2.s1)" goes
    // from the top to U1, then to U2, and sets its net s1.
    const Values values{
        {L"V(in)", 1.0},              // a net of the top design
        {L"V(nowhere)", 2.0},         // no such net, no alias: dropped
        {L"V(x/U1.a1)", 3.0},         // U1's net
        {L"V(x/U1.x/U2.s1)", 4.0},    // two levels down
        {L"V(x/U9.a1)", 5.0},         // no child U9: dropped
        {L"V(x/U1.x/U9.s1)", 6.0},    // U1 has no child U9: dropped
        {L"V(x/U3.s1)", 7.0},         // U3's design has no net s1: dropped
        {L"V(x/U1.x/U2)", 8.0},       // a path without a net: dropped
        {L"V(net7)", 9.0},            // aliased to the top net "out"
        {L"V(x/U1.alias)", 10.0},     // aliased to U1's a1... of another name
        {L"V", 11.0},                 // too short to be a voltage name: dropped
    };
    // "net7" is no net of the top design, so its alias is tried: "deep.out" gives "out", which
    // exists and gets 9.0. The second alias leads to "nothere", which Amp does not have, so 10.0
    // is dropped.
    const Aliases aliases{{L"V(net7)", L"V(deep.out)"}, {L"V(x/U1.alias)", L"V(x/U1.nothere)"}};
    instance->DistributeNodeVoltages(values, aliases);
    EXPECT_EQ(instance->GetNodeVoltages(), (Values{{L"in", 1.0}, {L"out", 9.0}}));
    EXPECT_EQ(u1->GetNodeVoltages(), (Values{{L"a1", 3.0}}));
    EXPECT_EQ(u2->GetNodeVoltages(), (Values{{L"s1", 4.0}}));
    EXPECT_TRUE(u3->GetNodeVoltages().empty()) << "the previous values went, nothing new reached it";
    EXPECT_TRUE(instance->GetBiasValuesLoaded());
    EXPECT_TRUE(u1->GetBiasValuesLoaded());
    EXPECT_TRUE(u2->GetBiasValuesLoaded());
    // The loaded flag follows values that arrived, not the fact that a distribution took place: U3
    // was cleared but got nothing.
    EXPECT_FALSE(u3->GetBiasValuesLoaded());
}

TEST_F(DCBiasTest, GlobalNetValueReachesEverySubInstanceWithThatNet)
{
    // VDD is declared global and is passed down; "0" stays in the top instance, since neither Amp
    // nor Stage has a net of that name.
    instance->DistributeNodeVoltages({{L"V(VDD)", 5.0}, {L"V(0)", 0.0}}, {});
    EXPECT_EQ(instance->GetNodeVoltages(), (Values{{L"0", 0.0}, {L"VDD", 5.0}}));
    EXPECT_EQ(u1->GetNodeVoltages(), (Values{{L"VDD", 5.0}}));
    EXPECT_EQ(u3->GetNodeVoltages(), (Values{{L"VDD", 5.0}}));
    EXPECT_TRUE(u3->GetBiasValuesLoaded());
    EXPECT_TRUE(u2->GetNodeVoltages().empty()) << "Stage has no net VDD";
    EXPECT_FALSE(u2->GetBiasValuesLoaded());
}

TEST_F(DCBiasTest, BranchKeysFromPinIndicesAndAliases)
{
    // A key has the form "I,component,pin number,". The pin number is the pin's index plus 1, so
    // "I2(R_R1)" gives "I,R1,2,", and an unknown pin gives -1 + 1 = 0. Without an "_" and without
    // a pin the element itself is the key, as in "I,V1,".
    const Values values{
        {L"I(V1)", 1.0},              // no "_", no pin: the short key
        {L"I2(R_R1)", 2.0},           // pin "2" of R1 is its second pin
        {L"Ib(X_Q1)", 3.0},           // pin "b" of Q1 is its first
        {L"Ix(R_R1)", 4.0},           // no pin "x": the query's -1 plus 1
        {L"I(R_NOPE)", 5.0},          // no such component: empty pin number
        {L"Ip(VS)", 6.0},             // no "_": the voltage source its alias names
        {L"Ip(VT)", 7.0},             // alias without "V" form: dropped
        {L"Ip(VU)", 8.0},             // no alias: dropped
        {L"I1(x/U1.R_RA)", 9.0},      // in U1: RA's pin "1" is unknown there
        {L"Ip(x/U1.R_RA)", 10.0},     // in U1: RA's pin "p" is its first
        {L"I1(x/U1.x/U2.X_RS)", 11.0},
        {L"I1(x/U1.x/U2.W)", 12.0},   // no "_" and no alias: dropped
        {L"I1(x/U7.R_RA)", 13.0},     // no child U7: dropped
        {L"I1(x/U1.x/U2.VX)", 14.0},  // the alias names the source
        {L"I1(x/U_4.Y)", 16.0},       // the "_" of the path names no component: dropped
        {L"I1(x/U_4.R_RS)", 17.0},    // U_4's RS, pin "1"
        {L"IR1)", 15.0},              // no "(": dropped
    };
    // The first alias leads to Q1, which has no pin "p", hence "I,Q1,0,". The second names R9
    // without the "V" form, so its value is dropped.
    const Aliases aliases{{L"Ip(VS)", L"I(top.VQ1)"},
                          {L"Ip(VT)", L"I(R9)"},
                          {L"I1(x/U1.x/U2.VX)", L"I(x/U1.x/U2.VRS)"}};
    u1->GetBranchCurrents()[L"I,old,"] = 1.0;
    // An instance name with an underscore checks that the "_" before a component is looked for
    // after the path and not in it.
    COrvelSimDesignInstance* u4 = Instantiate(*stage, L"U_4");
    instance->InsertSubDesignInstance(u4);
    instance->DistributeBranchCurrents(values, aliases);
    EXPECT_EQ(u4->GetBranchCurrents(), (Values{{L"I,RS,1,", 17.0}}));
    // The fixture's destructor unlinks U1, U2 and U3 but does not know this instance, so the test
    // has to take it out itself.
    instance->RemoveSubDesignInstance(u4);
    EXPECT_EQ(instance->GetBranchCurrents(), (Values{{L"I,V1,", 1.0},
                                                     {L"I,R1,2,", 2.0},
                                                     {L"I,Q1,1,", 3.0},
                                                     {L"I,R1,0,", 4.0},
                                                     {L"I,NOPE,,", 5.0},
                                                     {L"I,Q1,0,", 6.0}}));
    EXPECT_EQ(u1->GetBranchCurrents(), (Values{{L"I,RA,0,", 9.0}, {L"I,RA,1,", 10.0}}));
    // "VX" sorts before "X_RS", so 14.0 is stored first under "I,RS,1," and 11.0 then replaces it.
    EXPECT_EQ(u2->GetBranchCurrents(), (Values{{L"I,RS,1,", 11.0}}))
        << "the alias of ...VX and I1(x/U1.x/U2.X_RS) name one key: the later name (in key order) wins";
    EXPECT_TRUE(u3->GetBranchCurrents().empty());
    EXPECT_TRUE(u2->GetBiasValuesLoaded());
    EXPECT_FALSE(u3->GetBiasValuesLoaded());
}

// Runs -------------------------------------------------------------------------------------

TEST_F(DCBiasTest, TemporarySetupRunsReadsAndLeavesNothingBehind)
{
    ServeOperatingPoint();
    // The solution does not exist before the run. The code must look it up again afterwards;
    // keeping the null from the first lookup would leave the values empty.
    scenario.solutionBefore = false;
    Options().m_sweepValues = {{L"Vdd", L"3V"}};
    // Taken before the run and compared after it, so a leftover host-side setup is noticed
    // whatever the starting number is.
    const size_t hostSetups = top->GetSolutionMgr()->GetSimulationSetups().size();
    scenario.duringRun = [&] {
        // While it runs the setup is in the manager, and a display update does nothing.
        EXPECT_NE(top->GetSetupMgr()->GetByName(L"_bias_"), nullptr);
        EXPECT_TRUE(instance->IsInBiasRun());
        const size_t before = DisplayMasks().size();
        // Asks for another update from inside the run. The in-run flag has to stop it, or the run
        // would start itself again without end.
        instance->UpdateBiasDisplay(true);
        EXPECT_EQ(DisplayMasks().size(), before) << "a second update during the run submits nothing";
        EXPECT_EQ(scenario.runs, 1);
    };
    instance->SetBiasShown(true);
    instance->UpdateBiasDisplay(false);
    EXPECT_EQ(scenario.runs, 1);
    EXPECT_EQ(scenario.runSetups, (std::vector<AString>{L"_bias_"}));
    EXPECT_EQ(scenario.biasFlagsInRun, (std::vector<bool>{true}));
    // With voltages and currents both shown and probes off, the filter asks for everything with
    // two wildcards instead of listing names.
    EXPECT_EQ(scenario.filtersInRun, (std::vector<AString>{L"\"V(*)\" \"I(*)\" "}));
    EXPECT_EQ(scenario.catalogTypes, (std::vector<int>{2}));
    EXPECT_EQ(scenario.topLevelFlags, (std::vector<bool>{true}));
    EXPECT_EQ(scenario.sweepValuesAsked, (std::map<AString, AString>{{L"Vdd", L"3V"}}));
    // The first run made the solution: its values are read.
    EXPECT_EQ(instance->GetNodeVoltages(), (Values{{L"in", 1.5}, {L"out", 0.75}}));
    EXPECT_EQ(instance->GetBranchCurrents(), (Values{{L"I,V1,", 0.002}, {L"I,R1,2,", 0.001}}));
    // Voltages contribute 1 and currents 2 to the mask, so 3 shows both. One entry also means that
    // the nested update submitted none of its own.
    EXPECT_EQ(DisplayMasks(), (std::vector<int>{3}));
    EXPECT_EQ(instance->GetBiasDisplayMode(), 3);
    // Gone: the setup, its host-side setup, any row; the flag is clear.
    EXPECT_EQ(top->GetSetupMgr()->GetByName(L"_bias_"), nullptr);
    // The temporary setup has a partner on the host side, and both have to go; checking the
    // product's manager alone would not reveal a leftover there.
    EXPECT_EQ(top->GetSolutionMgr()->GetSimulationSetups().size(), hostSetups);
    EXPECT_FALSE(instance->IsInBiasRun());
    const BrevixCommandContext& context = desktop.GetMessageHandler()->GetCurrentContext();
    // Messages are attached to the design through this context. The cast gives both pointers the
    // same type for the comparison.
    EXPECT_EQ(context.GetProject(), static_cast<IProject*>(&project));
    EXPECT_EQ(context.GetDesignInstance(), instance->GetIDesignEditorInstance());
}

TEST_F(DCBiasTest, FailedRunKeepsTheValuesAndRemovesTheTemporarySetup)
{
    ServeOperatingPoint();
    scenario.runStatus = 2;
    scenario.duringRun = [&] {
        // A row made for the setup meanwhile goes with it.
        instance->RebuildAnalysisFolder();
    };
    instance->GetNodeVoltages() = {{L"in", 0.5}};
    instance->SetBiasShown(true);
    instance->UpdateBiasDisplay(false);
    EXPECT_EQ(scenario.runs, 1);
    // Old values are replaced only when new ones can be read, so a failed run leaves 0.5 and not
    // the 1.5 on offer.
    EXPECT_EQ(instance->GetNodeVoltages(), (Values{{L"in", 0.5}}));
    EXPECT_EQ(top->GetSetupMgr()->GetByName(L"_bias_"), nullptr);
    EXPECT_TRUE(top->GetSolutionMgr()->GetSimulationSetups().empty());
    for (const auto& row : instance->GetSetupTreeItems())
        EXPECT_NE(row->GetItemText(), AString(L"_bias_"));
    EXPECT_FALSE(instance->IsInBiasRun());
    EXPECT_EQ(DisplayMasks(), (std::vector<int>{3})) << "the display still follows";
}

TEST_F(DCBiasTest, WithoutAnEngineTheRunPostsItsErrorAndReadsNothing)
{
    // With no maker there is no host-side setup and nothing can run. The error names the temporary
    // setup and the design, and the clean-up has to work on this path too.
    top->GetSolutionMgr()->SetSetupMaker(nullptr);
    instance->GetNodeVoltages() = {{L"in", 0.5}};
    instance->SetBiasShown(true);
    instance->UpdateBiasDisplay(false);
    const std::vector<BrevixMessage> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].GetSeverity(), BrevixMessage::kError);
    EXPECT_EQ(messages[0].GetMessageText(),
              AString(L"Analysis of setup '_bias_' of 'Top' did not run: the product has no engine manager."));
    EXPECT_EQ(instance->GetNodeVoltages(), (Values{{L"in", 0.5}}));
    EXPECT_TRUE(top->GetSolutionMgr()->GetSimulationSetups().empty());
    EXPECT_EQ(DisplayMasks(), (std::vector<int>{3}));
}

TEST_F(DCBiasTest, SolvedSolutionIsReadWithoutARun)
{
    ServeOperatingPoint();
    // The fake solution reports results from the start, so the values are read straight from it
    // and no run is needed.
    scenario.solvedBefore = true;
    instance->UpdateBiasDisplay(true);
    EXPECT_EQ(scenario.runs, 0);
    EXPECT_EQ(instance->GetNodeVoltages().size(), 2u);
    EXPECT_EQ(DisplayMasks(), (std::vector<int>{0})) << "not shown: recomputed, and shown with mask 0";
}

TEST_F(DCBiasTest, OutputFilterAndCatalogueTypeFollowTheOptions)
{
    struct Case {
        bool voltages, currents, probes;
        int type;
        const wchar_t* filter;
    };
    scenario.voltageSet = {{L"V(n1)", L"V(n1)"}, {L"V(n2)", L"V(n2)"}};
    // Everything before the "(" is the probe's name, and repeats are merged: "P1(1)" and "P1(2)"
    // give one "I(P1)". "lone" has no bracket and gives nothing.
    scenario.currentSet = {{L"P1(1)", L"x"}, {L"P1(2)", L"x"}, {L"P2(x)", L"x"}, {L"lone", L"x"}};
    // The type depends on all three options, the filter mostly on the last. With probes on, the
    // same list of voltages and currents is written whichever of the two is shown; with probes
    // off, each shown kind adds its wildcard.
    for (const Case& c : {Case{true, true, false, 2, L"\"V(*)\" \"I(*)\" "}, Case{true, false, false, 0, L"\"V(*)\" "},
                          Case{false, true, false, 1, L"\"I(*)\" "}, Case{false, false, false, 8, L""},
                          Case{true, true, true, 5, L"V(n1) V(n2) I(P1) I(P2) "},
                          Case{true, false, true, 3, L"V(n1) V(n2) I(P1) I(P2) "},
                          Case{false, true, true, 4, L"V(n1) V(n2) I(P1) I(P2) "},
                          Case{false, false, true, 8, L"V(n1) V(n2) I(P1) I(P2) "}}) {
        // The records are emptied for each row, so the checks below see the one run of that row.
        scenario.catalogTypes.clear();
        scenario.filtersInRun.clear();
        Options().m_showVoltages = c.voltages;
        Options().m_showCurrents = c.currents;
        Options().m_showProbesOnly = c.probes;
        Options().m_showTopLevelResults = false;
        // The analysis is called directly. That is why rows with neither voltages nor currents
        // still run, whereas a display update with nothing to show does not start one.
        ASSERT_TRUE(instance->RunDCBiasAnalysis());
        EXPECT_EQ(scenario.catalogTypes, (std::vector<int>{c.type})) << c.voltages << c.currents << c.probes;
        ASSERT_EQ(scenario.filtersInRun.size(), 1u);
        EXPECT_EQ(scenario.filtersInRun[0], AString(c.filter)) << c.voltages << c.currents << c.probes;
        EXPECT_EQ(scenario.topLevelFlags.back(), false);
    }
}

TEST_F(DCBiasTest, ProbesOnlyWithoutProbesWarnsAndRunsNothing)
{
    ServeOperatingPoint();
    // The scenario's quantity sets are empty here, so there is no probe to ask for. That ends in a
    // warning and not in a run with an empty filter.
    Options().m_showProbesOnly = true;
    instance->GetNodeVoltages() = {{L"in", 0.5}};
    instance->GetBranchCurrents() = {{L"I,R1,", 0.1}};
    instance->SetBiasShown(true);
    instance->UpdateBiasDisplay(false);
    EXPECT_EQ(scenario.runs, 0);
    const std::vector<BrevixMessage> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].GetSeverity(), BrevixMessage::kWarning);
    EXPECT_EQ(messages[0].GetLibrary(), 24000);
    EXPECT_EQ(messages[0].GetIndex(), 11);
    EXPECT_EQ(messages[0].GetId(), 24010);
    EXPECT_EQ(messages[0].GetElementKind(), 6);
    // The values from before stay on both maps: nothing was computed, so there is nothing to
    // replace them with.
    EXPECT_EQ(instance->GetNodeVoltages(), (Values{{L"in", 0.5}}));
    EXPECT_EQ(instance->GetBranchCurrents(), (Values{{L"I,R1,", 0.1}}));
    EXPECT_EQ(top->GetSetupMgr()->GetByName(L"_bias_"), nullptr);
}

TEST_F(DCBiasTest, NothingToShowComputesNothingAndShowsMaskZero)
{
    Options().m_showVoltages = false;
    Options().m_showCurrents = false;
    instance->SetBiasShown(true);
    instance->UpdateBiasDisplay(false);
    EXPECT_EQ(scenario.runs, 0);
    // The decision falls before the catalogue is asked for, so not even that work is done. The
    // display command is still sent, with mask 0, to clear what was shown.
    EXPECT_TRUE(scenario.catalogTypes.empty());
    EXPECT_EQ(DisplayMasks(), (std::vector<int>{0}));
}

TEST_F(DCBiasTest, NamedDCSetupKeepsItsFilterAndSweeps)
{
    ServeOperatingPoint();
    CDCSetup* dc = AddDCSetup(L"OP");
    // The setup's own filter differs from the one a bias run uses, so the checks can tell which
    // was in force during the run and after it.
    dc->SetFilterText(L"\"V(out)\" ");
    SweepDefinition sweep(L"Vdd", L"LIN 1V 3V 3");
    // The sweep is a local object passed by address; the count of one below confirms that the
    // setup took it before the run starts.
    dc->SetSweepDefinitions({&sweep});
    std::vector<SweepDefinition*> held;
    dc->GetSweepDefinitions(held);
    ASSERT_EQ(held.size(), 1u);
    Options().m_useExistingDCSetup = true;
    // Written in small letters although the setup is called "OP": the setup is found regardless of
    // case.
    Options().m_dcSetupName = L"op";
    scenario.duringRun = [&] { EXPECT_TRUE(instance->IsInBiasRun()); };
    instance->SetBiasShown(true);
    instance->UpdateBiasDisplay(false);
    EXPECT_EQ(scenario.runSetups, (std::vector<AString>{L"OP"}));
    // During the run the bias filter stands in for the user's. Further down the user's text is
    // read again, so the replacement must not be stored in the setup.
    EXPECT_EQ(scenario.filtersInRun, (std::vector<AString>{L"\"V(*)\" \"I(*)\" "}));
    EXPECT_EQ(scenario.biasFlagsInRun, (std::vector<bool>{true}));
    // The flag was set while the setup ran and must be cleared again. This setup stays in the
    // design, and a later normal run would otherwise be treated as a bias run.
    EXPECT_FALSE(dc->IsDCBiasRun());
    EXPECT_FALSE(instance->IsInBiasRun());
    EXPECT_EQ(dc->GetOutputFilterText(0), AString(L"\"V(out)\" "));
    held.clear();
    dc->GetSweepDefinitions(held);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]->GetVariableName(), AString(L"Vdd"));
    EXPECT_EQ(held[0]->GetSweepText(), AString(L"LIN 1V 3V 3"));
    // The named setup is still the only one, so no temporary setup was left beside it.
    EXPECT_EQ(top->GetSetupMgr()->GetDataBlocks().size(), 1u);
    EXPECT_EQ(instance->GetNodeVoltages().size(), 2u);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DCBiasTest, NamedSetupThatIsMissingOrNoDCSetupWarnsAndRunsTheTemporaryOne)
{
    // A setup that exists under the given name but is no DC setup. It must be treated like a
    // missing one and not be run.
    CHB1ToneSetup* hb = dynamic_cast<CHB1ToneSetup*>(top->CreateDataBlock(CHB1ToneSetup::kType));
    hb->SetName(L"HB");
    hb->SetOwnerDesign(top);
    ASSERT_TRUE(top->GetSetupMgr()->AddDataBlock(instance, hb));
    Options().m_useExistingDCSetup = true;
    instance->SetBiasShown(true);
    for (const wchar_t* name : {L"Missing", L"HB"}) {
        // Messages and runs add up, so both records are emptied to let each name be judged by
        // itself.
        desktop.GetMessageHandler()->Clear();
        scenario.runSetups.clear();
        Options().m_dcSetupName = name;
        instance->UpdateBiasDisplay(false);
        const std::vector<BrevixMessage> messages = Messages();
        ASSERT_EQ(messages.size(), 1u) << AString(name).UTF8();
        EXPECT_EQ(messages[0].GetSeverity(), BrevixMessage::kWarning);
        EXPECT_EQ(messages[0].GetIndex(), 13);
        EXPECT_EQ(messages[0].GetId(), 24012);
        EXPECT_EQ(messages[0].GetElementKind(), 6);
        ASSERT_EQ(messages[0].GetArguments().size(), 1u);
        EXPECT_EQ(messages[0].GetArguments()[0], AString(name));
        EXPECT_EQ(scenario.runSetups, (std::vector<AString>{L"_bias_"})) << AString(name).UTF8();
    }
    // One display command for each of the two names: the fallback run shows its values just as the
    // named setup would have.
    EXPECT_EQ(DisplayMasks(), (std::vector<int>{3, 3}));
}

TEST_F(DCBiasTest, NamedDCSetupWithoutHostSetupFallsBackWithoutWarning)
{
    CDCSetup* dc = AddDCSetup(L"OP");
    // The product's setup remains but has lost its partner on the host side, so it cannot run and
    // the temporary one takes over. The user's choice was valid, hence no warning.
    dc->RemoveSimulationSetup();
    Options().m_useExistingDCSetup = true;
    Options().m_dcSetupName = L"OP";
    instance->UpdateBiasDisplay(true);
    EXPECT_EQ(scenario.runSetups, (std::vector<AString>{L"_bias_"}));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DCBiasTest, SubInstanceTakesItsParentsOptionsAndComputesNothing)
{
    // Three options of different kinds are changed on the parent alone; the child has to take them
    // over when it updates.
    Options().m_showVoltages = false;
    Options().m_voltagePrecision = 6;
    Options().m_dcSetupName = L"OP";
    u1->SetBiasShown(true);
    u1->UpdateBiasDisplay(true);
    EXPECT_FALSE(Options(u1).m_showVoltages);
    EXPECT_EQ(Options(u1).m_voltagePrecision, 6);
    EXPECT_EQ(Options(u1).m_dcSetupName, AString(L"OP"));
    EXPECT_EQ(scenario.runs, 0);
    // Voltages are switched off by the parent's option, which leaves the 2 for currents. The
    // command is recorded by Amp, the child's own design.
    EXPECT_EQ(DisplayMasks(amp), (std::vector<int>{2}));
}

TEST_F(DCBiasTest, DesignWithoutDCSetupRunsNothing)
{
    designs.push_back(std::make_unique<NoDCDesign>(nullptr, &project, L"Plain", false));
    designs.back()->SetDesktop(&desktop);
    auto* plain = dynamic_cast<COrvelSimDesignInstance*>(designs.back()->CreateDesignInstance(nullptr, nullptr, 0, 0));
    ASSERT_NE(plain, nullptr);
    // No temporary setup can be made, so the analysis gives up with false. The flag has to be
    // clear on this early way out as well, or later updates would be ignored as if a run were
    // still going on.
    EXPECT_FALSE(plain->RunDCBiasAnalysis());
    EXPECT_FALSE(plain->IsInBiasRun());
    EXPECT_TRUE(designs.back()->GetSetupMgr()->GetDataBlocks().empty());
}

}  // namespace
