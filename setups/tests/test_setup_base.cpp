/*
 * Tests what all setup kinds share, through a minimal kind that adds only a name and its sweeps to
 * the base items. Most tests parse block text, read it into a setup and then look at its fields,
 * its rewritten text or the host-side setup it is tied to by id. Two ownership rules run through
 * them: output nodes are handed out as copies that the caller deletes, while sweep pointers still
 * belong to the setup. Outputs stay unresolved until a design instance is given, which decides
 * which nodes are kept. The last tests cover exporting sweeps and a call into the built module.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "engine/OrvelSimSolutionMgr.h"
#include "module/DataBlockCommands.h"
#include "module/OrvelSimDesign.h"
#include "setups/OrvelSimSetupMgr.h"
#include "netlist/CSPortMgr.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Project.h"
#include "setups/OrvelSimSetup.h"
#include "setups/tests/SetupsTestDesktop.h"
#include "ui/tools/OrvelNode.h"

namespace {

// A failed parse is recorded with EXPECT because the fatal ASSERT macros need a function that
// returns void. The test then goes on with whatever the block holds.
io::CBlock Parse(const std::string& text)
{
    io::CBlock block;
    const io::CBlockReadResult r = io::ReadBlockText(text, block);
    EXPECT_TRUE(r.ok) << r.message;
    return block;
}

// A setup kind as the kinds write themselves: the base items, its name, its sweeps.
class TestSetup : public COrvelSimSetup {
public:
    // The type number set here is the one written to the block as DataBlockID=15.
    TestSetup(CCSCircuit* design, COrvelSimSetupMgr* manager) : COrvelSimSetup(design, manager) { SetType(15); }
    // The copy is made for the same design and manager but is not listed in the manager; the
    // caller owns it.
    MUndoableObject* Clone() override
    {
        auto* copy = new TestSetup(GetOwnerDesign(), static_cast<COrvelSimSetupMgr*>(GetDataBlockMgr()));
        copy->Assign(this);
        return copy;
    }
    // A source of another kind fails the cast and leaves this setup as it was. Otherwise the data
    // block part is copied first, then the shared setup part, then the field this kind adds.
    void Assign(MUndoableObject* source) override
    {
        if (auto* other = dynamic_cast<TestSetup*>(source)) {
            CDataBlock::AssignBase(*other);
            AssignBase(*other);
            harmonics = other->harmonics;
        }
    }
    void GetNetlistText(AString&) override {}
    AString GetNetlistKeyword() override { return AString(L".DC"); }
    AString GetHarmonicsText() override { return harmonics; }
    // Numbers 1 to 3 map to array places 0 to 2, and any other number reads as empty, so the array
    // is not indexed out of range.
    AString GetNoiseFilterText(int which) override { return which >= 1 && which <= 3 ? noise[which - 1] : AString(); }
    void SetNoiseFilterText(const AString& text, int which) override
    {
        if (which >= 1 && which <= 3)
            noise[which - 1] = text;
    }
    // The setup fills a block of its own and appends it to the one passed in, which is why the
    // tests look for 'SimSetup' inside an outer block. The result reflects the outer block's error
    // state after the append.
    bool Write(io::CBlock& block) override
    {
        io::CBlock own(GetItemName());
        WriteBaseItems(own);
        own << io::CBlock_named_value(AString(L"Name"), io::CBlock_value(GetName()));
        WriteSweepDefinitions(own);
        block << own;
        return !block.Error();
    }
    // The base items are read first and the sweeps last, and the sweeps decide the result. A block
    // without a Name sets an empty name, unlike the base flags, which keep what the setup holds.
    io::ReadError ReadFromBlock(const io::CBlock& block) override
    {
        COrvelSimSetup::ReadFromBlock(block);
        AString name;
        if (const io::CBlock_named_value* item = block.FindValue(AString(L"Name")))
            item->Value().Query(name);
        SetName(name);
        return ReadSweepDefinitions(block);
    }

    // Tests set this directly; it stands for the harmonics text that the base asks its kinds for
    // when old output texts are converted.
    AString harmonics;
    AString noise[3];
};

class SetupBaseTest : public ::testing::Test {
protected:
    SetupBaseTest() : design(nullptr, &project, L"D", true) {}
    // The setup knows the manager but is not in its list, so the test owns it until it releases
    // it.
    std::unique_ptr<TestSetup> NewSetup() { return std::make_unique<TestSetup>(&design, design.GetSetupMgr()); }
    OrvelSimSolutionMgr& Solutions() { return *design.GetSolutionMgr(); }
    std::string Written(TestSetup& setup)
    {
        io::CBlock block(L"SimSetups");
        EXPECT_TRUE(setup.Write(block));
        return io::WriteBlockText(block);
    }
    // Only the inner 'SimSetup' is looked up, so the name of the outer block does not matter and
    // many tests just use 'S'. If it is not found the failure is recorded and a setup with default
    // values is returned, never null.
    std::unique_ptr<TestSetup> ReadBack(const std::string& text)
    {
        const io::CBlock setups = Parse(text);
        auto setup = NewSetup();
        const io::CBlockPtr own = setups.FindBlock(L"SimSetup");
        EXPECT_TRUE(own);
        if (own) {
            EXPECT_EQ(setup->ReadFromBlock(*own), io::kReadOK);
        }
        return setup;
    }

    // The project is declared before the design because the design is built with its address.
    // Members are destroyed in reverse order, so the project also outlives the design.
    CProject project{L"P"};
    COrvelSimDesign design;
};

TEST_F(SetupBaseTest, EmptyBlockReadsAsDefaults)
{
    auto setup = NewSetup();
    EXPECT_EQ(setup->ReadFromBlock(io::CBlock(L"SimSetup")), io::kReadOK);
    EXPECT_EQ(setup->GetSimSetupID(), id::invalidID);
    EXPECT_EQ(setup->GetOptionName(), L"");
    EXPECT_EQ(setup->GetAdditionalOptions(), L"");
    EXPECT_EQ(setup->GetAlterBlockName(), L"");
    EXPECT_EQ(setup->GetOutputFilterText(0), L"");
    EXPECT_TRUE(setup->IsAnalysisEnabled());
    EXPECT_FALSE(setup->IsLoadPullEnabled());
    std::vector<CNode*> outputs;
    setup->GetOutputQuantities(outputs);
    EXPECT_TRUE(outputs.empty());
    // Having no outputs does not count as resolved: the state changes only once
    // ResolveOutputQuantities is called with an instance.
    EXPECT_TRUE(setup->AreOutputsUnresolved());
    EXPECT_EQ(setup->GetAnalysisKind(), kAnalysisUnknown);
    EXPECT_EQ(setup->GetOptionGroup(), 3);

    // Only a stored 1 enables the analysis; 2 is read as disabled, not as "anything but zero".
    for (const auto& [stored, enabled] : {std::pair{"1", true}, std::pair{"2", false}, std::pair{"0", false}}) {
        auto s = NewSetup();
        s->ReadFromBlock(Parse(std::string("{ 'SimSetup'\n  AnalysisEnabled=") + stored + "\n} 'SimSetup'\n"));
        EXPECT_EQ(s->IsAnalysisEnabled(), enabled) << stored;
    }
}

TEST_F(SetupBaseTest, BlockRoundTripsWithSweepsNodesAndLoadPull)
{
    auto setup = NewSetup();
    setup->SetName(L"DC1");
    setup->SetOptionName(L"Options1");
    setup->SetAdditionalOptions(L"gmin=1e-12");
    setup->SetAlterBlockName(L"Alter1");
    setup->SetFilterText(L"V(out)");
    setup->SetAnalysisEnabled(false);
    OrvelSimLoadPullSettings loadPull;
    loadPull.SetEnabled(true);
    loadPull.SetPortName(L"P1");
    loadPull.SetTunerFrequencies({2e9});
    setup->SetLoadPullSettings(loadPull);
    setup->AddSweepDefinition(new SweepDefinition(L"F", L"LIN 1GHz 2GHz 0.5GHz"));
    setup->AddSweepDefinition(new SweepDefinition(L"vdd", L"1 2 3"));
    // These nodes live on the stack. That works because the setup copies the lists it is given and
    // never takes the pointers themselves.
    COrvelNode net(nullptr, L"out", L"V");
    net.SetCircuitInstanceID(L"sub/3");
    COrvelNode custom(nullptr, L"V(out,0)", kNodeCustom);
    COrvelNode device(nullptr, L"Q1", kNodeOwner);
    setup->SetOutputQuantities({&net});
    setup->SetNoiseOutputQuantities({&net, &custom, &device});

    // No host-side setup has been made at this point, so the stored SimSetupID is still -1.
    const std::string text = Written(*setup);
    for (const char* part : {"DataBlockID=15", "SimSetupID=-1", "AnalysisEnabled=0", "{ 'LoadpullSettings'",
                             "{ 'OutputQuantities'", "{ 'NoiseOutputQuantities'", "Name='DC1'",
                             "{ 'SweepDefinition'"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    auto back = ReadBack(text);
    // Writing the read setup again and comparing the whole text covers the items that have no
    // check of their own below.
    EXPECT_EQ(Written(*back), text);
    EXPECT_EQ(back->GetName(), L"DC1");
    EXPECT_FALSE(back->IsAnalysisEnabled());
    EXPECT_EQ(*back->GetLoadPullSettings(), loadPull);
    // The noise filter texts are rebuilt from the noise outputs.
    EXPECT_EQ(back->GetOutputFilterText(1), L"V(sub/3.out)");
    // Text 0 is the filter text, and 1 to 3 come from the noise outputs by node type: the net, the
    // custom expression and the device. The net's instance path goes into its text, so "sub/3" and
    // "out" give V(sub/3.out).
    EXPECT_EQ(back->GetOutputFilterText(2), L"V(out,0)");
    EXPECT_EQ(back->GetNoiseFilterText(3), L"Q1");
    EXPECT_EQ(back->GetOutputFilterText(0), L"V(out)");

    // Without load pull there is no block; unreadable nodes and sweeps are left out.
    setup->SetLoadPullSettings(OrvelSimLoadPullSettings());
    EXPECT_EQ(Written(*setup).find("LoadpullSettings"), std::string::npos);
    // The stray x=1 and the empty sweep are skipped, yet ReadBack still expects kReadOK: parts
    // left out this way are not reported as an error.
    auto partial = ReadBack(
        "{ 'SimSetups'\n{ 'SimSetup'\n  { 'OutputQuantities'\n    x=1\n"
        "    { 'Quantity'\n      NodeType='Net'\n      CompName='a'\n      QuantityName='V'\n    } 'Quantity'\n"
        "  } 'OutputQuantities'\n  { 'SweepDefinition'\n  } 'SweepDefinition'\n} 'SimSetup'\n} 'SimSetups'\n");
    std::vector<CNode*> outputs;
    partial->GetOutputQuantities(outputs);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0]->GetOutputName(), L"V(a)");
    // The node is a copy made for the caller and has to be deleted here. The sweeps fetched below
    // are the setup's own pointers and must not be.
    delete outputs[0];
    std::vector<SweepDefinition*> sweeps;
    EXPECT_EQ(partial->GetSweepDefinitions(sweeps), 0);
}

// A script's edit reads its block into a copy of the setup: the output lists the block
// gives replace those held (once each, never twice), and a flag the block leaves out keeps
// what the setup holds.
TEST_F(SetupBaseTest, BlockReadIntoAHeldSetupReplacesItsListsAndKeepsWhatItLeavesOut)
{
    auto setup = NewSetup();
    setup->SetName(L"DC1");
    setup->SetAnalysisEnabled(false);
    COrvelNode net(nullptr, L"out", L"V");
    COrvelNode custom(nullptr, L"V(out,0)", kNodeCustom);
    setup->SetOutputQuantities({&net});
    setup->SetNoiseOutputQuantities({&net, &custom});
    const std::string text = Written(*setup);
    // The parsed outer block is a temporary that ends with this statement, so the test relies on
    // the pointer to keep the inner block alive.
    const io::CBlockPtr own = Parse(text).FindBlock(L"SimSetup");
    ASSERT_TRUE(own);

    // The setup reads back its own text. If the lists were appended to, there would be 2 outputs
    // and 4 noise outputs instead of 1 and 2.
    EXPECT_EQ(setup->ReadFromBlock(*own), io::kReadOK);
    EXPECT_EQ(Written(*setup), text);
    std::vector<CNode*> outputs, noise;
    setup->GetOutputQuantities(outputs);
    setup->GetNoiseOutputQuantities(noise);
    EXPECT_EQ(outputs.size(), 1u);
    EXPECT_EQ(noise.size(), 2u);
    for (CNode* node : outputs) delete node;
    for (CNode* node : noise) delete node;

    // This block gives only a name. The disabled flag must stay false instead of going back to its
    // default of true, and the output list must survive.
    EXPECT_EQ(setup->ReadFromBlock(Parse("{ 'SimSetup'\n  Name='DC2'\n} 'SimSetup'\n")), io::kReadOK);
    EXPECT_FALSE(setup->IsAnalysisEnabled());
    EXPECT_EQ(setup->GetName(), L"DC2");
    // The vector still holds the pointers just deleted, so it is emptied before it is filled
    // again.
    outputs.clear();
    setup->GetOutputQuantities(outputs);
    EXPECT_EQ(outputs.size(), 1u);
    for (CNode* node : outputs) delete node;
}

TEST_F(SetupBaseTest, HostSetupKeepsTheStoredId)
{
    ASSERT_EQ(Solutions().GetIDServer().FetchNextUniqueID(), 1);
    Solutions().AddSimulation(new OrvelSimulationSetup(&Solutions(), AString(L"other")), nullptr);
    Solutions().AddSimulation(new OrvelSimulationSetup(&Solutions(), AString(L"other2")), nullptr);
    // The setups and their default solutions take ids from the one server.
    ASSERT_EQ(Solutions().GetIDServer().FetchNextUniqueID(), 5);

    auto read = ReadBack("{ 'S'\n{ 'SimSetup'\n  SimSetupID=7\n  Name='DC1'\n} 'SimSetup'\n} 'S'\n");
    EXPECT_EQ(read->GetSimSetupID(), 7);
    // From here on the test no longer owns the setup. It goes straight into the manager's list
    // because AddDataBlock would also make a host setup, which is the step to be tested on its
    // own.
    TestSetup* setup = read.release();
    design.GetSetupMgr()->GetDataBlockList().push_back(setup);  // as the reader lists it
    // The first call makes the host setup under the stored id 7 and returns true. The second finds
    // it in place, returns false and leaves the same object linked.
    EXPECT_TRUE(setup->CreateSimulationSetup());
    OrvelSimulationSetup* host = Solutions().FindSimulationSetup(7);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetName(), L"DC1");
    EXPECT_EQ(host->GetSolutions().size(), 1u);  // no alter block: the default solution alone
    EXPECT_FALSE(setup->CreateSimulationSetup());  // one exists
    EXPECT_EQ(setup->GetSimulationSetup(), host);

    // A stored id below the server's next one is the setup's again when no object of the
    // design has it (setup 2 was deleted with its solution), and a new one from the server
    // when one has it (3 is the second setup's solution).
    auto low = ReadBack("{ 'S'\n{ 'SimSetup'\n  SimSetupID=2\n  Name='DC2'\n} 'SimSetup'\n} 'S'\n");
    // The deletion has to come before the create call: id 2 must be free by then for the setup to
    // get it back.
    Solutions().DeleteSimulationSetup(2, nullptr);
    EXPECT_TRUE(low->CreateSimulationSetup());
    EXPECT_EQ(low->GetSimSetupID(), 2);
    auto taken = ReadBack("{ 'S'\n{ 'SimSetup'\n  SimSetupID=3\n  Name='DC3'\n} 'SimSetup'\n} 'S'\n");
    // The server's next id is noted before the create call, so a new id from the server cannot be
    // lower than this. Keeping the stored 3 would fail the check.
    const long next = Solutions().GetIDServer().FetchNextUniqueID();
    EXPECT_TRUE(taken->CreateSimulationSetup());
    EXPECT_GE(taken->GetSimSetupID(), next);

    // Renaming the setup renames its host setup too, since both must show the same name. Removing
    // the host setup then takes it out of the solution manager while the setup itself lives on.
    setup->SetName(L"Bias");
    EXPECT_EQ(host->GetName(), L"Bias");
    setup->RemoveSimulationSetup();
    EXPECT_EQ(Solutions().FindSimulationSetup(7), nullptr);
}

TEST_F(SetupBaseTest, WithoutSolutionManagerTheLinkIsReported)
{
    // A setup without design and manager has nowhere to look for its host setup. The three calls
    // that need it, among them SetName, are reported three times in all, but none crashes and the
    // name is still set.
    TestSetup orphan(nullptr, nullptr);
    brv::ScopedAssertCapture asserts;
    EXPECT_EQ(orphan.GetSimulationSetup(), nullptr);
    EXPECT_FALSE(orphan.EnsureSimulationSetup());
    orphan.SetName(L"X");
    EXPECT_EQ(orphan.GetName(), L"X");
    EXPECT_EQ(asserts.Count("sol_mgr != 0", "OrvelSimSetup"), 3u);
}

// A pasted copy carries its source's id; the add command gives it a host setup of its own.
TEST_F(SetupBaseTest, PastedSetupGetsItsOwnHostSetup)
{
    brv::ScopedAssertCapture asserts;  // the commands run without a design instance here
    // Released at once, as the manager owns a setup once AddDataBlock has taken it. The add also
    // makes the host setup, so the id is read only afterwards.
    auto* source = NewSetup().release();
    source->SetName(L"DC1");
    ASSERT_TRUE(design.GetSetupMgr()->AddDataBlock(nullptr, source));
    const long sourceId = source->GetSimSetupID();
    ASSERT_NE(Solutions().FindSimulationSetup(sourceId), nullptr);

    auto* pasted = static_cast<TestSetup*>(source->Clone());
    EXPECT_EQ(pasted->GetSimSetupID(), sourceId);  // a copy keeps the id (the edit cycle relies on it)
    // The name is changed before the add so that the new host setup is made as DC2. The checks
    // below show that the source's host setup keeps both its id and the name DC1.
    pasted->SetName(L"DC2");
    ASSERT_TRUE(design.GetSetupMgr()->AddDataBlock(nullptr, pasted));
    EXPECT_NE(pasted->GetSimSetupID(), sourceId);
    ASSERT_NE(Solutions().FindSimulationSetup(pasted->GetSimSetupID()), nullptr);
    EXPECT_EQ(Solutions().FindSimulationSetup(pasted->GetSimSetupID())->GetName(), L"DC2");
    EXPECT_EQ(Solutions().FindSimulationSetup(sourceId)->GetName(), L"DC1");
}

TEST_F(SetupBaseTest, SweepLookupsAndOwnership)
{
    auto setup = NewSetup();
    auto* f = new SweepDefinition(L"f", L"1GHz");
    auto* vdd = new SweepDefinition(L"vdd", L"1 2");
    vdd->SetOffset(true);
    setup->AddSweepDefinition(f);
    setup->AddSweepDefinition(vdd);
    setup->AddSweepDefinition(f);  // held already: not twice
    // Names are compared with case, so "F" does not find the sweep "f".
    EXPECT_EQ(setup->FindSweepDefinition(L"F"), nullptr);
    EXPECT_EQ(setup->FindSweepDefinition(L"f"), f);
    // The return value tells whether the sweep exists, not whether it is an offset; that comes
    // through the argument as 1 or 0. Starting from -1 shows that an unknown name leaves the
    // argument untouched.
    int offset = -1;
    EXPECT_FALSE(setup->IsSweepOffset(L"x", offset));
    EXPECT_EQ(offset, -1);
    EXPECT_TRUE(setup->IsSweepOffset(L"vdd", offset));
    EXPECT_EQ(offset, 1);
    EXPECT_TRUE(setup->IsSweepOffset(L"f", offset));
    EXPECT_EQ(offset, 0);

    // Handing back the setup's own pointers keeps them; a foreign one is copied and
    // stays the caller's; what is not handed back is destroyed (the sanitizer build
    // checks that nothing leaks or is freed twice).
    std::vector<SweepDefinition*> own;
    EXPECT_EQ(setup->GetSweepDefinitions(own), 2);
    SweepDefinition foreign(L"temp", L"25 50");
    // One pointer can be held only once, so the first vdd stays as it is and the second becomes a
    // copy, giving three sweeps. The sweep f is not in the new list and is destroyed here, so
    // neither f nor the pointers in own may be used after this call.
    setup->SetSweepDefinitions({vdd, &foreign, vdd});
    std::vector<SweepDefinition*> now;
    ASSERT_EQ(setup->GetSweepDefinitions(now), 3);
    EXPECT_EQ(now[0], vdd);
    EXPECT_NE(now[1], &foreign);
    EXPECT_EQ(*now[1], foreign);
    EXPECT_NE(now[2], vdd);
    EXPECT_EQ(*now[2], *vdd);

    auto copy = NewSetup();
    copy->AddSweepDefinition(new SweepDefinition(L"old", L"1"));
    // The assignment replaces the sweep "old" instead of adding to it: 3 sweeps, not 4. They are
    // copies, so deleting the source's sweeps below does not touch them.
    copy->AssignBase(*setup);
    std::vector<SweepDefinition*> copied;
    ASSERT_EQ(copy->GetSweepDefinitions(copied), 3);
    EXPECT_NE(copied[0], vdd);
    EXPECT_EQ(*copied[0], *vdd);
    setup->DeleteSweepDefinitions();
    EXPECT_EQ(setup->FindSweepDefinition(L"vdd"), nullptr);
}

TEST_F(SetupBaseTest, OutputListsHoldDeepCopiesOfOrvelNodes)
{
    auto setup = NewSetup();
    COrvelNode net(nullptr, L"out", L"V");
    net.SetCircuitInstanceID(L"x/1");
    CNode generic(nullptr, L"gain", kNodeVariable, 15);
    setup->SetOutputQuantities({&net, &generic});
    // The caller's node is changed after it was handed over. The setup must still answer with
    // "x/1", which shows that it holds a copy.
    net.SetCircuitInstanceID(L"changed");
    std::vector<CNode*> got;
    setup->GetOutputQuantities(got);
    ASSERT_EQ(got.size(), 1u);  // only product nodes are kept
    auto* copy = dynamic_cast<COrvelNode*>(got[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCircuitInstanceID(), L"x/1");
    for (CNode* node : got)
        delete node;
}

class FakeDesign : public IDesign {
public:
    AString GetName() const override { return AString(L"D"); }
};
// An instance with no sub-instances below it, so any output that names a path cannot be found. The
// design is mutable because the const getter has to return a pointer that is not const.
class FakeInstance : public IDesignInstance {
public:
    IDesign* GetIDesign() const override { return &design; }
    mutable FakeDesign design;
};

TEST_F(SetupBaseTest, LegacyFilterTextBecomesNodesAndUnresolvableNodesAreDropped)
{
    // Of the five old terms only V(x1.out), I(R7_12) and V(top) have a form that can be converted;
    // vout and X(a) yield no node. Among the noise outputs, two nodes to be dropped stand in a row
    // and a third follows a kept one, so removing a node must not skip its neighbour.
    auto setup = ReadBack(
        "{ 'S'\n{ 'SimSetup'\n  FilterText='V(x1.out) I(R7_12) vout V(top) X(a)'\n"
        "  { 'NoiseOutputQuantities'\n"
        "    { 'Quantity'\n      NodeType='Net'\n      CompName='n1'\n      QuantityName='V'\n"
        "      CircuitInstanceID='gone/1'\n    } 'Quantity'\n"
        "    { 'Quantity'\n      NodeType='Net'\n      CompName='n2'\n      QuantityName='V'\n"
        "      CircuitInstanceID='gone/2'\n    } 'Quantity'\n"
        "    { 'Quantity'\n      NodeType='Custom'\n      QuantityName='V(a,b)'\n    } 'Quantity'\n"
        "    { 'Quantity'\n      NodeType='Net'\n      CompName='n3'\n      QuantityName='V'\n"
        "      CircuitInstanceID='gone/3'\n    } 'Quantity'\n"
        "  } 'NoiseOutputQuantities'\n} 'SimSetup'\n} 'S'\n");
    setup->harmonics = L"H1 H3";
    setup->ResolveOutputQuantities(nullptr);  // no instance: nothing is judged
    EXPECT_TRUE(setup->AreOutputsUnresolved());

    FakeInstance top;
    // The conversion is tried on a copy, so that the first setup still holds the old text when it
    // is resolved below. AssignBase copies only the shared part, hence the harmonics are copied by
    // hand.
    auto converted = NewSetup();
    converted->AssignBase(*setup);
    converted->harmonics = setup->harmonics;
    converted->ConvertLegacyOutputTexts();
    std::vector<CNode*> legacy;
    converted->GetOutputQuantities(legacy);
    // H1 and H3 come first, followed by the three converted terms, which makes 5 and puts
    // V(x1.out) at place 2.
    ASSERT_EQ(legacy.size(), 5u);
    auto* inSub = dynamic_cast<COrvelNode*>(legacy[2]);
    ASSERT_NE(inSub, nullptr);
    EXPECT_EQ(inSub->GetNodeType(), kNodeNet);
    EXPECT_EQ(inSub->GetCompName(), L"out");
    EXPECT_EQ(inSub->GetCircuitInstanceID(), L"x1");
    EXPECT_EQ(legacy[0]->GetNodeType(), kNodeHarmonics);
    for (CNode* node : legacy)
        delete node;

    // Resolving converts the old text itself and then judges the nodes against the instance, so no
    // call to ConvertLegacyOutputTexts is needed first. Of the five nodes, the one below x1 goes
    // and four remain.
    setup->ResolveOutputQuantities(&top);
    EXPECT_FALSE(setup->AreOutputsUnresolved());
    std::vector<CNode*> outputs, noise;
    setup->GetOutputQuantities(outputs);
    setup->GetNoiseOutputQuantities(noise);
    // Harmonics, then V(top) and I(R7_12) at the top level; V(x1.out) names a sub-circuit
    // that does not exist and is dropped, like the three noise outputs below the top.
    std::vector<AString> names;
    for (CNode* node : outputs)
        names.push_back(node->GetOutputName());
    EXPECT_EQ(names, (std::vector<AString>{L"H1", L"H3", L"I(R7_12)", L"V(top)"}));
    ASSERT_EQ(outputs.size(), 4u);
    // The id is the part after the underscore: "R7_12" gives component 12.
    EXPECT_EQ(outputs[2]->GetCompID(), L"12");
    EXPECT_EQ(outputs[2]->GetNodeType(), kNodeCompInst);
    EXPECT_TRUE(outputs[2]->IsSelected());
    ASSERT_EQ(noise.size(), 1u);
    EXPECT_EQ(noise[0]->GetOutputName(), L"V(a,b)");
    for (CNode* node : outputs)
        delete node;
    for (CNode* node : noise)
        delete node;

}

// Legacy outputs of a sub-circuit that still exists keep it, in the new path form.
TEST_F(SetupBaseTest, LegacyOutputsOfAnExistingSubCircuitAreKept)
{
    FakeDesign sub;
    HierarchyDesignInstanceBase top(&design, L"D"), x1(&sub, L"x1");
    top.InsertSubDesignInstance(&x1);
    // The design D has the sub-circuit x1 but no x2, so the middle term is dropped. The other two
    // are given their full path, "x1.out" becoming "D/x1.out".
    auto setup = ReadBack("{ 'S'\n{ 'SimSetup'\n  FilterText='V(x1.out) V(x2.out) I(x1.R1_4)'\n"
                          "} 'SimSetup'\n} 'S'\n");
    setup->ResolveOutputQuantities(&top);
    std::vector<CNode*> outputs;
    setup->GetOutputQuantities(outputs);
    std::vector<AString> names;
    for (CNode* node : outputs) {
        names.push_back(node->GetOutputName());
        // A resolved node points to the instance it was found in, here x1 and not the top.
        EXPECT_EQ(node->GetDesign(), &x1);
        delete node;
    }
    EXPECT_EQ(names, (std::vector<AString>{L"V(D/x1.out)", L"I(D/x1.R1_4)"}));
}

TEST_F(SetupBaseTest, ProbeAndPortNames)
{
    // The ports exist both as schematic components and in the port manager's list, which is read
    // from block text here.
    design.GetSchematic().AddComponent(L"Port1");
    design.GetSchematic().AddComponent(L"Port2");
    design.GetPortMgr()->ReadFromBlock(Parse("{ 'Design'\nportmgr('Port1', 'Port2')\n} 'Design'\n"));
    auto setup = NewSetup();
    EXPECT_EQ(setup->GetDesignPortNames(), (std::vector<AString>{L"Port1", L"Port2"}));
    // Port names are matched without regard to case, unlike the sweep names.
    EXPECT_TRUE(setup->IsPortName(L"port2"));
    EXPECT_FALSE(setup->IsPortName(L"Port3"));

    OrvelSimLoadPullSettings settings;
    settings.SetEnabled(true);
    settings.SetPortName(L"Port3");
    settings.SetTunerFrequencies({1e9});
    // The port can be checked only against a setup, which knows the design. Without one the same
    // settings count as valid, although Port3 does not exist.
    EXPECT_FALSE(settings.IsValid(setup.get()));  // the port was deleted from the design
    EXPECT_TRUE(settings.IsValid(nullptr));
    settings.SetPortName(L"Port2");
    EXPECT_TRUE(settings.IsValid(setup.get()));

    // Probe components are found by the id after the last "_" in the design's schematic.
    CComponentDef currentProbe(L"iprobe", {L"1", L"2"});
    currentProbe.SetInstancePrefix(L"I");
    currentProbe.SetTypeText(L"IProbe");
    CComponentDef voltageProbe(L"vprobe", {L"1"});
    voltageProbe.SetInstancePrefix(L"P");
    voltageProbe.SetTypeText(L"VPROBE");
    design.GetSchematic().AddComponent(L"12", &currentProbe);
    design.GetSchematic().AddComponent(L"7", &voltageProbe);
    // A port gives "R" and its name as typed. A probe gives a letter and its id: the voltage probe
    // uses its prefix, P7, while the current probe gets V12 in spite of its prefix I. The result
    // is empty when no component has the id (8), when there is no underscore, and when nothing
    // follows it.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"port1", L"Rport1"},   {L"IProbe_12", L"V12"}, {L"a_b_7", L"P7"},
        {L"VProbe_8", L""},      {L"Probe12", L""},      {L"IProbe_", L""},
    };
    for (const auto& [name, netlistName] : cases)
        EXPECT_EQ(setup->GetProbeNetlistName(name), AString(netlistName)) << testing::PrintToString(std::wstring(name));
}

class SweepExportTest : public SetupsDesktopTest {};

// Keeps what the export hands over as plain text and numbers, so that the test can compare whole
// lists after the call. Each call must bring exactly one sweep; otherwise the assertion leaves the
// method before the first element is read.
class RecordingReceiver : public IFrequencySweepReceiver {
public:
    void AddFrequencySweeps(const AString& label, const FloatValue& last,
                            const std::vector<NamedSweepDefinition>& sweeps) override
    {
        ASSERT_EQ(sweeps.size(), 1u);
        texts.push_back(label + L" " + sweeps[0].label + L" " + sweeps[0].definition->GetSweepText());
        lasts.push_back(last.GetValue());
        EXPECT_EQ(sweeps[0].flag, 1);
    }
    std::vector<AString> texts;
    std::vector<double> lasts;
};

TEST_F(SweepExportTest, FrequencySweepsAreExportedOthersReported)
{
    CProject project(L"P");
    COrvelSimDesign design(nullptr, &project, L"D", true);
    TestSetup setup(&design, design.GetSetupMgr());
    // Four sweeps for three outcomes: the first and last are exported, vdd is no frequency, and
    // the third cannot be parsed. Both F and f count as the frequency here.
    setup.AddSweepDefinition(new SweepDefinition(L"F", L"LIN 1GHz 2GHz 0.5GHz"));
    setup.AddSweepDefinition(new SweepDefinition(L"vdd", L"1 2"));
    setup.AddSweepDefinition(new SweepDefinition(L"f", L"LIN 1GHz"));  // too short: no points
    setup.AddSweepDefinition(new SweepDefinition(L"f", L"3GHz 5GHz"));
    RecordingReceiver receiver;
    brv::ScopedAssertCapture asserts;
    setup.ExportFrequencySweeps(receiver);
    EXPECT_EQ(receiver.texts, (std::vector<AString>{L"Setup Sweep LIN 1GHz 2GHz 0.5GHz", L"Setup Sweep 3GHz 5GHz"}));
    // The value passed along is the last point of each sweep: 2 GHz for the linear one and 5 GHz
    // for the list.
    EXPECT_EQ(receiver.lasts, (std::vector<double>{2e9, 5e9}));
    // Only the sweep that fails to parse raises an assert. A sweep over another variable is an
    // ordinary case and gets just the warning.
    EXPECT_EQ(asserts.Count("!\"Failed in parse sweep\"", "OrvelSimSetup"), 1u);
    ASSERT_EQ(Messages().GetCount(), 2u);
    // Both skipped sweeps give the same warning, with the variable name as its one argument, in
    // the order in which they were added.
    for (size_t i = 0; i < 2; ++i) {
        const BrevixMessage& m = Messages().GetMessages()[i].GetMessage();
        EXPECT_EQ(m.GetSeverity(), BrevixMessage::kWarning);
        EXPECT_EQ(m.GetIndex(), 10);
        EXPECT_EQ(m.GetId(), 24009);
        ASSERT_EQ(m.GetArguments().size(), 1u);
        EXPECT_EQ(m.GetArguments()[0], i == 0 ? L"vdd" : L"f");
    }
}

TEST_F(SetupBaseTest, SetSweepDefinitionsIsExportedFromTheModule)
{
    // The module is loaded at run time and with local symbols, so the function has to be found by
    // its name in the library and is not taken from the test program.
    void* module = dlopen(TARVIC_MODULE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using SetSweeps = void (*)(COrvelSimSetup*, const std::vector<SweepDefinition*>&);
    // The name is the compiler's encoding of the method and its parameter types, so a changed
    // signature makes the lookup fail. Calling a member through a plain function pointer, with the
    // object as first argument, relies on the platform's calling convention for members.
    auto set = reinterpret_cast<SetSweeps>(
        dlsym(module, "_ZN14COrvelSimSetup19SetSweepDefinitionsERKSt6vectorIP15SweepDefinitionSaIS2_EE"));
    ASSERT_NE(set, nullptr) << dlerror();
    auto setup = NewSetup();
    SweepDefinition foreign(L"F", L"LIN 1GHz 2GHz 1GHz");
    set(setup.get(), {&foreign});
    ASSERT_NE(setup->FindSweepDefinition(L"F"), nullptr);
    EXPECT_NE(setup->FindSweepDefinition(L"F"), &foreign);
    setup->DeleteSweepDefinitions();  // made by the library's code: freed before it goes
    dlclose(module);
}

}  // namespace
