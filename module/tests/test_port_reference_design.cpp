// The design's side of port renormalisation: port settings, one-port N-port data blocks
// and linked N-port pins gathered from a circuit design, the reference solutions of a
// variation, the design interface's pin reference data and the "PortReference" script.
#include <gtest/gtest.h>

#include <memory>

#include "module/DataBlock.h"
#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "module/PortReferenceDesign.h"
#include "netlist/CSPort.h"
#include "netlist/CSPortMgr.h"
#include "netlist/NportDataBlock.h"
#include "network/CoSimulationExportVisitor.h"
#include "network/NetworkModalSolution.h"
#include "network/NetworkQuantityKind.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Project.h"
#include "platform/host/nport/NportDataObject.h"

namespace pr = PortRenormalization;

namespace {

// A free N-port data block bound to the object.
CNportDataBlock* FreeBlock(CCSCircuit* owner, CNportDataObject* object)
{
    // The null component makes the block a free one. The data object is held by address and stays
    // with the caller.
    auto* block = new CNportDataBlock(owner, nullptr);
    block->SetDataObject(object);
    return block;
}

std::shared_ptr<CNetworkModalSolution> OnePortLoad()
{
    // One port with one mode. The impedance moves with frequency (21, 22 and 23 ohm at 1, 2 and 3
    // GHz, each with -1 as imaginary part), so a value taken at the wrong point shows.
    auto load = std::make_shared<CNetworkModalSolution>(std::vector<AString>{L"L"}, std::vector<int>{1});
    for (double f : {1e9, 2e9, 3e9})
        load->GetOrCreateDataPoint(f)->SetMatrixValue(kNQ_PortImpedance, AComplex(20 + f / 1e9, -1), 0, 0);
    return load;
}

// A two-port field-solver N-port: pin B's impedance is 60 + f/1e8 - j f/1e9.
std::shared_ptr<CNetworkModalSolution> LinkedTwoPort()
{
    // Pin A has a constant 40 + j2, so that taking the wrong pin cannot pass for B. Pin B goes 70
    // - j1, 80 - j2, 90 - j3 at 1, 2 and 3 GHz.
    auto nport = std::make_shared<CNetworkModalSolution>(std::vector<AString>{L"A", L"B"}, std::vector<int>{1, 1});
    for (double f : {1e9, 2e9, 3e9}) {
        CNetworkData* p = nport->GetOrCreateDataPoint(f);
        p->SetMatrixValue(kNQ_PortImpedance, AComplex(40, 2), 0, 0);
        p->SetMatrixValue(kNQ_PortImpedance, AComplex(60 + f / 1e8, -f / 1e9), 1, 1);
    }
    return nport;
}

// Five ports, each getting its reference in a different way: own impedance, admittance, linked
// N-port pin, one-port block, and a block that does not qualify.
struct PortDesign {
    CProject project{L"P"};
    COrvelSimDesign d{nullptr, &project, L"D", false};
    CComponentDef nportDef{AString(L"NPort"), {AString(L"A"), AString(L"B")}};
    CKreltNportDataObject link;
    CNportDataObject load, twoPortBlock;
    CComponent* np1 = nullptr;

    PortDesign()
    {
        // Ports are placed through the script module, all on net "n". They have to exist before
        // Props() is used, which looks up the component and does not check for null.
        IScriptModule* ports = d.GetScriptModule(L"Port");
        AString out, err;
        for (const wchar_t* name : {L"P1", L"P2", L"P3", L"P4", L"P5"})
            EXPECT_TRUE(ports->RunScriptCommand(L"PlacePort", {ScriptArgInfo(AString(), name), ScriptArgInfo(AString(), L"n")},
                                                out, err))
                << err.UTF8();
        EXPECT_TRUE(ports->RunScriptCommand(L"SetImpedance", {ScriptArgInfo(AString(), L"P1"), ScriptArgInfo(AString(), L"75ohm"),
                                                              ScriptArgInfo(AString(), L"0ohm")},
                                            out, err));
        // The impedance is set to zero first, because an impedance of the port's own would win
        // over the admittance added below.
        Props(L"P2").ChangeProp(AString(L"rz"), AString(L"0"));
        Props(L"P2").ChangeProp(AString(L"iz"), AString(L"0"));
        Props(L"P2").AddValue(AString(L"ry"), AString(L"0.01"));
        Props(L"P2").AddValue(AString(L"iy"), AString(L"0.01"));
        // The stored text carries its own quotation marks. It names the component NP1 and, in
        // brackets, its pin B.
        Props(L"P3").AddText(AString(L"RefImpedance"), AString(L"\"NPort;NP1(B)\""));
        Props(L"P4").AddText(AString(L"term"), AString(L"Load"));
        Props(L"P5").AddText(AString(L"term"), AString(L"load"));  // names match with case

        // NP1 is left unconnected here; a test connects it later to see the difference in the
        // choices for a port.
        np1 = d.GetSchematic().AddComponent(AString(L"NP1"), &nportDef);
        np1->SetInterface(INportEngineData::kInterfaceId, static_cast<INportEngineData*>(&link));
        EngineData_T<CNetworkDataSolution> data;
        data.object = LinkedTwoPort();
        link.SetEngineData(AString(), data);

        load.SetNumberOfPorts(1);
        load.SetItemText(AString(L"Load"));
        load.SetSolution(OnePortLoad());
        // The name fits P5 exactly but the block has two ports, so it cannot terminate a single
        // port and P5 stays at 50 ohm.
        twoPortBlock.SetNumberOfPorts(2);
        twoPortBlock.SetItemText(AString(L"load"));
        twoPortBlock.SetSolution(LinkedTwoPort());
        d.GetDataBlockMgr()->AttachDataBlock(FreeBlock(&d, &load));
        d.GetDataBlockMgr()->AttachDataBlock(FreeBlock(&d, &twoPortBlock));
    }
    PropList& Props(const wchar_t* port) { return d.GetSchematic().FindComponent(AString(port))->GetProps(); }
};

// The cast is needed because FindDataPoint() is not const. Without a point at the frequency the
// result is -1 - j1, which none of the expected references equals, so the check fails with a
// readable value.
AComplex RefAt(const CNetworkModalSolution& s, double f, int i)
{
    CNetworkData* p = const_cast<CNetworkModalSolution&>(s).FindDataPoint(f, 0.0, false);
    return p ? p->GetQuantityValue(kNQ_PortImpedance, i, i) : AComplex(-1, -1);
}

void ExpectNear(const AComplex& a, const AComplex& b)
{
    EXPECT_NEAR(a.re, b.re, 1e-9);
    EXPECT_NEAR(a.im, b.im, 1e-9);
}

// Follows the references from the settings of the ports to one solution per variation, then
// changes the settings step by step to see which of them count.
TEST(PortReferenceDesign, GatherAndBuildPerVariation)
{
    PortDesign t;
    const pr::PortReferenceInputs in = pr::GatherPortReferenceInputs(&t.d);
    EXPECT_EQ(in.names, (std::vector<AString>{L"P1", L"P2", L"P3", L"P4", L"P5"}));
    // P3's link to NP1. P4's termination is the one counted next.
    EXPECT_EQ(in.pinReferences.size(), 1u);
    EXPECT_EQ(in.terminations.size(), 1u);  // "load" names a two-port block
    EXPECT_TRUE(pr::AnyPortHasComplexReference(&t.d));
    EXPECT_FALSE(pr::AnyPortHasComplexReference(nullptr));

    SweepDefinition freq(AString(L"freq"), AString(L"1e9 2e9 3e9"));
    // Two values of w with the one frequency sweep make two variations, hence two entries in the
    // map. The frequencies become points inside each solution.
    SweepDefinition w(AString(L"w"), AString(L"1 2"));
    std::vector<SweepDefinition*> defs = {&freq, &w};
    pr::ReferenceMap refs;
    brv::ScopedAssertCapture capture;
    EXPECT_TRUE(pr::BuildReferenceSolutions(&t.d, AString(L"w='1'"), defs, refs));
    EXPECT_EQ(capture.Count(), 0u);
    ASSERT_EQ(refs.size(), 2u);
    // No reference depends on w, so both solutions have to hold the same values.
    for (const auto& [key, sol] : refs) {
        SCOPED_TRACE(key.UTF8());
        EXPECT_EQ(sol->GetNumFrequencies(), 3);
        for (double f : {1e9, 2e9, 3e9}) {
            ExpectNear(RefAt(*sol, f, 0), AComplex(75, 0));
            ExpectNear(RefAt(*sol, f, 1), AComplex(50, -50));                     // 1 / (0.01 + j0.01) S
            ExpectNear(RefAt(*sol, f, 2), AComplex(60 + f / 1e8, -f / 1e9));     // the linked pin B
            ExpectNear(RefAt(*sol, f, 3), AComplex(20 + f / 1e9, -1));           // the "term" block
            ExpectNear(RefAt(*sol, f, 4), AComplex(50, 0));
        }
    }
    // The port dialog's choices for P3 (on net "n" with NP1's pin B once it is connected).
    std::vector<AString> choices;
    // Index 2 is P3, as the ports come in the order in which they were placed.
    CCSPort* p3 = t.d.GetPortMgr()->GetPorts()[2];
    pr::CollectNportPortReferencesForPort(p3, choices);
    EXPECT_TRUE(choices.empty());
    t.np1->ConnectPin(1, AString(L"n"));
    pr::CollectNportPortReferencesForPort(p3, choices);
    EXPECT_EQ(choices, (std::vector<AString>{L"NPort;NP1(B)"}));
    // A null port leaves the list as it is, so the one choice found before is still there.
    pr::CollectNportPortReferencesForPort(nullptr, choices);
    EXPECT_EQ(choices.size(), 1u);

    // Every combination asked the linked N-port once.
    EXPECT_EQ(t.link.GetRequestedKeys().size(), 2u);

    // An unresolvable reference leaves the port at its own impedance; a real design has no
    // complex reference.
    t.Props(L"P3").ChangeProp(AString(L"RefImpedance"), AString(L"NPort;NP1 B"));
    // The map is emptied so that its size counts the new result alone.
    refs.clear();
    // Written "Freq" here and "freq" above: the frequency sweep is recognised in either case.
    SweepDefinition freq2(AString(L"Freq"), AString(L"1e9"));
    std::vector<SweepDefinition*> again = {&freq2};
    EXPECT_TRUE(pr::BuildReferenceSolutions(&t.d, AString(), again, refs));
    ASSERT_EQ(refs.size(), 1u);
    ExpectNear(RefAt(*refs.begin()->second, 1e9, 2), AComplex(50, 0));
    t.Props(L"P3").Remove(AString(L"RefImpedance"));
    EXPECT_TRUE(pr::AnyPortHasComplexReference(&t.d));  // P2's susceptance
    t.Props(L"P2").ChangeProp(AString(L"iy"), AString(L"0"));
    // P2 is now 1 / 0.01 = 100 ohm and real. P4 still ends in the "Load" block, whose impedance is
    // complex, so a termination does not count for this question.
    EXPECT_FALSE(pr::AnyPortHasComplexReference(&t.d));
    // No frequency sweep: nothing, and true.
    refs.clear();
    std::vector<SweepDefinition*> noFreq = {&w};
    EXPECT_TRUE(pr::BuildReferenceSolutions(&t.d, AString(), noFreq, refs));
    EXPECT_TRUE(refs.empty());
}

// The same data asked from outside: through the design's interface for one pin, and through the
// script for all ports.
TEST(PortReferenceDesign, InterfaceForwardsAndScriptLists)
{
    PortDesign t;
    IOrvelDesign& design = t.d;
    std::vector<AComplex> values;
    // Values come in the order of the frequencies asked for: 60 + f/1e8 gives 70 at 1 GHz and 90
    // at 3 GHz.
    ASSERT_TRUE(design.GetPortReferenceData(AString(), AString(L"B"), {1e9, 3e9}, t.np1, values));
    ASSERT_EQ(values.size(), 2u);
    ExpectNear(values[0], AComplex(70, -1));
    ExpectNear(values[1], AComplex(90, -3));
    {
        brv::ScopedAssertCapture capture;
        // Without a component the call fails, reports it and empties the list, which still held
        // two values from the call before.
        EXPECT_FALSE(design.GetPortReferenceData(AString(), AString(L"B"), {1e9}, nullptr, values));
        EXPECT_TRUE(values.empty());
        EXPECT_TRUE(capture.Has("!\"No data\"", "PortRenormalizationTools"));
    }

    IScriptModule* script = t.d.GetScriptModule(L"portreference");
    ASSERT_NE(script, nullptr);
    AString out, err;
    // The arguments are the variation, the name of the frequency sweep and its values.
    ASSERT_TRUE(script->RunScriptCommand(L"List", {ScriptArgInfo(AString(), L""), ScriptArgInfo(AString(), L"F"),
                                                   ScriptArgInfo(AString(), L"1e9 2e9")},
                                         out, err))
        << err.UTF8();
    // A line gives port, frequency in Hz, real and imaginary part; here 1 / (0.01 + j0.01) = 50 -
    // j50.
    EXPECT_NE(out.find(L"  P2 1000000000 50 -50\n"), AString::npos) << out.UTF8();
    EXPECT_NE(out.find(L"  P3 2000000000 80 -2\n"), AString::npos);
    EXPECT_NE(out.find(L"  P4 2000000000 22 -1\n"), AString::npos);
    // The values of the sweep are left out, so the command is refused.
    EXPECT_FALSE(script->RunScriptCommand(L"List", {ScriptArgInfo(AString(), L"k"), ScriptArgInfo(AString(), L"F")}, out,
                                          err));
    EXPECT_FALSE(script->RunScriptCommand(L"Other", {}, out, err));
}

}  // namespace
