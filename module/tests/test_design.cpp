// The circuit design: its project block, its data-block factory, lookups and conversions.
#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "netlist/CircuitDataBlocks.h"
#include "module/DesignConversions.h"
#include "module/OrvelSimDesign.h"
#include "netlist/NportDataBlock.h"
#include "setups/OrvelSimSetupMgr.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/BlockPool.h"
#include "platform/mfc/Dialog.h"
#include "platform/host/solution/BaseSolutionManager.h"

namespace {

// Blocks are compared through their written text, so a changed value or a different item order
// fails a test just as a missing item does.
std::string Text(const io::CBlock& b) { return io::WriteBlockText(b); }

// EXPECT_TRUE records a failed read together with the reader's message but does not stop the test,
// so the caller goes on with whatever was read into the block.
io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

// Writes into a fresh block on every call, so nothing from an earlier write can hide a part the
// design failed to write. The read method goes straight through to WriteItem.
io::CBlock Write(COrvelSimDesign& d, int readMethod = 0)
{
    io::CBlock b(L"Design");
    EXPECT_TRUE(d.WriteItem(b, false, readMethod));
    return b;
}

// Lists the names of the top level in written order, without going down into sub-blocks. A
// repeated name appears as often as it is stored.
std::vector<AString> ItemNames(const io::CBlock& b)
{
    std::vector<AString> names;
    for (auto it = b.begin(); it != b.end(); ++it) names.push_back(io::CBlock::Item(it)->Name());
    return names;
}

// The control blocks mix kinds that become data blocks with two that do not: a temperature block
// without temperaturedata, and an unknown kind. They stand in a different order from the one the
// design keeps them in. The string is raw, so the doubled backslashes and the quotes reach the
// block reader as typed.
const char* const kStored = R"(
{ 'Design'
  name='Amp'
  { 'SimSetups'
    { 'SimSetup'
      DataBlockID=16
      Name='LNA1'
      Sweep='lin 1GHz 2GHz'
    } 'SimSetup'
  } 'SimSetups'
  { 'ControlBlocks'
    { 'temperatureblock'
      name='Room'
      temperaturedata(0, '25cel')
    } 'temperatureblock'
    { 'AlterData'
      Name='Alt'
    } 'AlterData'
    { 'includeblock'
      name='Models'
      filename='c:\\models\\a.cir'
      filelocation=0
    } 'includeblock'
    { 'temperatureblock'
      name='Broken'
    } 'temperatureblock'
    { 'Mystery'
      x=1
    } 'Mystery'
  } 'ControlBlocks'
  { 'CosimulationOptions'
    Enabled=true
  } 'CosimulationOptions'
  { 'SolutionManager'
  } 'SolutionManager'
  SParamCircuitDef=true
  IntegrationMethod='FFT'
  DynLinkOutputVars=true
} 'Design'
)";

// The round trip compares the first written text with the second, not with kStored, because the
// first write regroups the control blocks and adds port and source lists that the stored text
// lacks.
TEST(Design, ReadWriteReadIsStableAndKeepsWhatItCannotRead)
{
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"D", true);
    brv::ScopedAssertCapture asserts;
    const io::CBlock stored = Parse(kStored);
    EXPECT_EQ(d.ReadItem(stored, 0, nullptr), 0);
    EXPECT_EQ(d.GetName(), AString(L"Amp"));
    EXPECT_TRUE(d.GetUseCircuitSparamDefinition());
    // The stored method is a text and the design holds a number: 'FFT' reads as 1.
    EXPECT_EQ(d.GetIntegrationMethod(), 1);
    EXPECT_TRUE(d.GetDynLinkOutputVars());
    // Blocks come grouped by kind: includes before temperatures before alter blocks.
    ASSERT_EQ(d.GetDataBlocks().size(), 3u);
    // Stored order is Room, Alt, Models, so these indexes prove the grouping. "Broken" is a
    // temperature block too, but it has no temperaturedata and makes no data block, which is why
    // the count is three and not four.
    EXPECT_EQ(d.GetDataBlocks()[0]->GetName(), AString(L"Models"));
    EXPECT_EQ(d.GetDataBlocks()[1]->GetName(), AString(L"Room"));
    EXPECT_EQ(d.GetDataBlocks()[2]->GetName(), AString(L"Alt"));

    const io::CBlock first = Write(d);
    // The list is exact: a part that is added, dropped or moved in the writer has to be changed
    // here too. Both sourcemgr and portmgr are written although kStored has neither.
    EXPECT_EQ(ItemNames(first), (std::vector<AString>{L"name", L"SimSetups", L"ControlBlocks", L"CosimulationOptions",
                                                       L"sourcemgr", L"portmgr", L"SolutionManager", L"SParamCircuitDef", L"IntegrationMethod",
                                                       L"DynLinkOutputVars"}));
    // Nothing stored is lost: the alter block, the unusable temperature block,
    // the unknown item and the setup stay.
    const std::string text = Text(first);
    for (const char* kept : {"Alt", "Broken", "Mystery", "LNA1", "lin 1GHz 2GHz", "Enabled"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept;

    // A second, new design does the reading, so the text can match only if it carries everything
    // needed, not because the first design still remembers it.
    COrvelSimDesign again(nullptr, &project, L"D", true);
    EXPECT_EQ(again.ReadItem(Parse(text), 0, nullptr), 0);
    EXPECT_EQ(Text(Write(again)), text);
}

TEST(Design, MissingSubBlocksReadWithDefaults)
{
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"D", true);
    // Taken from the new design before reading, so the test holds whichever method is the default.
    const int method = d.GetIntegrationMethod();
    // A block with just a name gives 1, while the full kStored gives 0. A block whose sole item is
    // a SolutionManager also gives 0, as a later test shows.
    EXPECT_EQ(d.ReadItem(Parse("{ 'Design'\n name='X'\n} 'Design'\n"), 0, nullptr), 1);
    EXPECT_EQ(d.GetIntegrationMethod(), method);
    EXPECT_TRUE(d.GetDataBlocks().empty());
    EXPECT_FALSE(d.GetSetupMgr()->HasAnyBlock());
    // A value that names no method leaves the method as it was.
    COrvelSimDesign e(nullptr, &project, L"E", true);
    e.ReadItem(Parse("{ 'Design'\n IntegrationMethod='Euler'\n} 'Design'\n"), 0, nullptr);
    EXPECT_EQ(e.GetIntegrationMethod(), method);
    // Without "ControlBlocks" the setups are still read.
    COrvelSimDesign f(nullptr, &project, L"F", true);
    f.ReadItem(Parse("{ 'Design'\n { 'SimSetups'\n  { 'SimSetup'\n   DataBlockID=9\n  } 'SimSetup'\n "
                     "} 'SimSetups'\n} 'Design'\n"),
               0, nullptr);
    // A setup block holding nothing but its DataBlockID is enough to count here.
    EXPECT_TRUE(f.GetSetupMgr()->HasAnyBlock());
}

// Nothing is read first: a new design must write a SolutionManager block by itself, under both
// read methods.
TEST(Design, SolutionManagerBlockWrittenAsTheReadMethodSays)
{
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"D", false);
    const io::CBlock method0 = Write(d, 0);
    io::CBlockPtr sol = method0.FindBlock(L"SolutionManager");
    // Found() is asked of the block that was searched, not of the part it returned. ASSERT is
    // needed because the next line dereferences the pointer.
    ASSERT_TRUE(sol && method0.Found());
    EXPECT_TRUE(sol->Empty());  // an empty "SimDataExtractors" is left out
    // With read method 1 the solution manager of a design always adds its part.
    const io::CBlock method1 = Write(d, 1);
    sol = method1.FindBlock(L"SolutionManager");
    ASSERT_TRUE(sol && method1.Found());
    EXPECT_TRUE(sol->Empty());
    // Two writes with different read methods have run by now, and the solution manager has still
    // been initialized just once.
    EXPECT_EQ(d.GetISolutionMgr()->GetInitializationCount(), 1);
}

TEST(Design, DataBlockFactoryTable)
{
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"D", false);
    // Codes without a block type give null rather than some default block. The list takes one
    // below the valid codes, gaps between them such as 3, and one far above.
    for (int code : {-1, 3, 5, 7, 11, 19, 27, 1000}) EXPECT_EQ(d.CreateDataBlock(code), nullptr) << code;
    // The caller owns what the factory returns. These blocks are not attached to the design, so
    // the unique_ptrs free them, and they do so before the design goes because they are declared
    // after it.
    std::unique_ptr<CDataBlock> inc(d.CreateDataBlock(1)), temp(d.CreateDataBlock(2)), nport(d.CreateDataBlock(4));
    EXPECT_NE(dynamic_cast<CNportDataBlock*>(nport.get()), nullptr);
    EXPECT_NE(dynamic_cast<CIncludeNetlist*>(inc.get()), nullptr);
    EXPECT_NE(dynamic_cast<CTemperatureData*>(temp.get()), nullptr);
    // The factory sets the owner design itself; the block has not been attached to anything at
    // this point.
    EXPECT_EQ(temp->GetOwnerDesign(), &d);
    EXPECT_EQ(d.CreateSetupForKeyword(L"lna"), nullptr);
    EXPECT_EQ(d.GetSetupCapabilities(1), 0x218);
    EXPECT_EQ(d.GetSetupCapabilities(2), 0x21D);
    EXPECT_EQ(d.GetSetupMgr()->GetBlockName(), AString(L"SimSetup"));
    // Both checks fit an offset of 101 from the index: 0 gives 101 and 3 gives 104.
    EXPECT_EQ(d.GetMenuId(0), 101);
    EXPECT_EQ(d.GetMenuId(3), 104);
}

TEST(Design, LookupsClimbTheHierarchyIgnoringCase)
{
    CProject project(L"P");
    COrvelSimDesign top(nullptr, &project, L"Top", false), sub(nullptr, &project, L"Sub", false);
    sub.SetParentDesign(&top);
    // The block is made with plain new and not deleted here, since attaching it hands it over to
    // the manager.
    auto* t = new CTemperatureData(&top);
    t->SetName(L"Room");
    top.GetDataBlockMgr()->AttachDataBlock(t);
    // FindDataBlockByName looks in its own design and does not climb, so the block in the parent
    // stays unseen. The spelling differs in case too, but the next line shows that case is not
    // what hides it.
    EXPECT_EQ(sub.FindDataBlockByName(L"room"), nullptr);
    EXPECT_EQ(sub.FindDataBlockInHierarchy(L"ROOM"), t);
    EXPECT_EQ(top.FindDataBlockInHierarchy(L"nothing"), nullptr);
    top.SetParentDesign(&sub);  // a broken cycle of parents still ends
    EXPECT_EQ(sub.FindDataBlockInHierarchy(L"nothing"), nullptr);
    // Breaks the cycle before the designs are destroyed. The one declared last, sub, goes first,
    // and top would otherwise still name it as its parent.
    top.SetParentDesign(nullptr);
}

// Implements the design manager interface and nothing of the circuit one, so a conversion to the
// circuit interface has to fail.
struct NotACircuitMgr : IDesignMgr {};
// Has both interfaces through separate bases, so the conversion must cross from one base to the
// other and cannot simply reuse the address it was given.
struct CircuitMgr : IDesignMgr, CCircuitMgr {};

// The conversions have two ways to give null: a null input passes quietly, while an object that
// lacks the interface also raises an assert.
TEST(Design, CheckedConversions)
{
    brv::ScopedAssertCapture asserts;
    EXPECT_EQ(GetICircuitMgr(nullptr), nullptr);
    EXPECT_EQ(GetDesignInstanceICircuitInstance(nullptr), nullptr);
    EXPECT_EQ(GetIHierarchyDesign(nullptr), nullptr);
    // Must come before the failing conversions below, because the capture keeps counting for the
    // rest of the test.
    EXPECT_EQ(asserts.Count(), 0u);

    NotACircuitMgr plain;
    EXPECT_EQ(GetICircuitMgr(&plain), nullptr);
    // The assert has to name the interface that was asked for, so that a failed conversion can be
    // told from the others.
    EXPECT_TRUE(asserts.Has("iCircuitMgr", "CoreInterfaceAdapter"));
    CircuitMgr circuit;
    // Compared with static_cast, which gives the address of the right base inside the object. A
    // pointer that was merely reinterpreted would not match it.
    EXPECT_EQ(GetICircuitMgr(&circuit), static_cast<ICircuitMgr*>(&circuit));

    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"D", false);
    EXPECT_EQ(GetIHierarchyDesign(&d), static_cast<IHierarchyDesign*>(&d));
    DesignInstanceBase instance(&d);
    // The design given to the instance is itself a hierarchy design, but that does not make the
    // instance a hierarchy instance.
    EXPECT_EQ(GetIHierarchyDesignInstance(&instance), nullptr);
    EXPECT_TRUE(asserts.Has("iHierarchyDesInst", "CoreInterfaceAdapter"));
}

// Four commands succeed here: two temperature blocks added, one include block added, one edit. The
// refused ones in between must leave no undo entry, since the counts at the end depend on it.
TEST(Design, ScriptModuleDrivesTheCommands)
{
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"D", false);
    IScriptModule* script = d.GetScriptModule(L"datablock");
    ASSERT_NE(script, nullptr);
    // The setup manager has its own module; other names have none.
    IScriptModule* setups = d.GetScriptModule(L"SimSetup");
    EXPECT_NE(setups, nullptr);
    EXPECT_NE(setups, script);
    EXPECT_EQ(d.GetScriptModule(L"Setups"), nullptr);
    io::CBlock arg = Parse("{ 'temperatureblock'\n name='T'\n temperaturedata(0, '25cel')\n} 'temperatureblock'\n");
    AString out, err;
    ASSERT_TRUE(script->RunScriptCommand(L"AddTemperatureDataBlock", {ScriptArgInfo(arg)}, out, err)) << err.UTF8();
    // The same argument again: the name T is taken by now, so the new block gets T1, and the
    // output text reports the name really used.
    ASSERT_TRUE(script->RunScriptCommand(L"AddTemperatureDataBlock", {ScriptArgInfo(arg)}, out, err));
    EXPECT_EQ(out, AString(L"added 'T1'\n"));
    // Renaming T1 to "t" is refused because names are compared without case and T exists.
    EXPECT_FALSE(script->RunScriptCommand(L"Rename", {ScriptArgInfo(AString(), L"T1"), ScriptArgInfo(AString(), L"t")},
                                          out, err));
    EXPECT_FALSE(script->RunScriptCommand(L"Remove", {ScriptArgInfo(AString(), L"nope")}, out, err));
    EXPECT_FALSE(script->RunScriptCommand(L"AddTemperatureDataBlock", {}, out, err));
    EXPECT_FALSE(script->RunScriptCommand(L"Format", {}, out, err));
    io::CBlock inc = Parse("{ 'includeblock'\n name='I'\n filename='a.cir'\n} 'includeblock'\n");
    ASSERT_TRUE(script->RunScriptCommand(L"AddNetlistDataBlock", {ScriptArgInfo(inc)}, out, err));
    // An edit command of one kind does not edit a block of another.
    EXPECT_FALSE(script->RunScriptCommand(L"EditTemperatureDataBlock", {ScriptArgInfo(AString(), L"I"), ScriptArgInfo(arg)},
                                          out, err));
    io::CBlock warm = Parse("{ 'temperatureblock'\n name='Warm'\n temperaturedata(0, '40cel')\n} 'temperatureblock'\n");
    ASSERT_TRUE(script->RunScriptCommand(L"EditTemperatureDataBlock", {ScriptArgInfo(AString(), L"T1"), ScriptArgInfo(warm)},
                                         out, err)) << err.UTF8();
    // The edit takes the name from the block passed in, so T1 is now Warm.
    EXPECT_NE(d.FindDataBlockByName(L"warm"), nullptr);
    EXPECT_FALSE(script->RunScriptCommand(L"EditTemperatureDataBlock", {ScriptArgInfo(AString(), L"Warm"), ScriptArgInfo(arg)},
                                          out, err));  // "T" is the other block's name
    // The first undo takes back the edit, so Warm is T1 again; the second takes back adding the
    // include block I. That leaves T and T1, and two of the four undo entries.
    ASSERT_TRUE(d.Undo());
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(d.GetDataBlocks().size(), 2u);
    EXPECT_EQ(d.GetCommandProcessor().GetUndoCount(), 2u);
    EXPECT_NE(d.FindDataBlockByName(L"T1"), nullptr);
}

}  // namespace

namespace {

TEST(Design, StationeryAndCombo)
{
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"D", false);
    // Stationery without "CommonMrlBnc" reads nothing.
    EXPECT_TRUE(d.ReadAppStationery(Parse("{ 'S'\n} 'S'\n")));
    EXPECT_TRUE(d.GetUnreadControlItems().empty());
    // The substrate entry need not become a data block of the design to survive; what counts is
    // that writing the stationery gives it back.
    EXPECT_TRUE(d.ReadAppStationery(
        Parse("{ 'S'\n { 'CommonMrlBnc'\n  { 'SubstrateData'\n   Name='FR4'\n  } 'SubstrateData'\n "
              "} 'CommonMrlBnc'\n} 'S'\n")));
    io::CBlock out(L"S");
    d.WriteAppStationery(out);
    EXPECT_NE(io::WriteBlockText(out).find("FR4"), std::string::npos);

    auto* t = new CTemperatureData(&d);
    t->SetName(L"Room");
    d.GetDataBlockMgr()->AttachDataBlock(t);
    CComboBox combo;
    // No block of type 22 is attached, so the combo stays empty. The fill below uses the block's
    // own type and adds one entry.
    d.FillDataBlockCombo(&combo, 22);
    EXPECT_EQ(combo.GetCount(), 0);
    d.FillDataBlockCombo(&combo, t->GetType());
    EXPECT_EQ(combo.GetCount(), 1);
    // Created this late so that the count covers the one call below and not the stationery or
    // combo steps above.
    brv::ScopedAssertCapture asserts;
    std::vector<AString> names;
    d.GetDefinitionsInUseInDesign(8, names);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(asserts.Count(), 0u);
}


// Follows ports and sources from their stored lists to the managers and back. The port list names
// a component of the circuit by its ID, and the source list names blocks that stand beside it in
// the design.
TEST(Design, PortsAndSourcesReadAndWrittenInTheirPlace)
{
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"D", true);
    // The managers are reached through base pointers, so the casts check that the design made its
    // own kinds.
    ASSERT_NE(dynamic_cast<COrvelSimPortMgr*>(d.GetPortMgr()), nullptr);
    ASSERT_NE(dynamic_cast<COrvelSimSourceMgr*>(d.GetSourceMgr()), nullptr);
    const io::CBlock stored = Parse(R"(
{ 'Design'
  name='Amp'
  { 'Circuit'
    Name='Amp'
    { 'Component'
      ID='P1'
      { 'Properties'
        Prop('pnum', 'Text', '1', Flags=0)
      } 'Properties'
    } 'Component'
  } 'Circuit'
  portmgr('P1')
  { 'portsrc_V1'
    { 'Properties'
      Prop('Name', 'Text', 'V1', Flags=0)
      Prop('primitive', 'Text', 'vssin', Flags=0)
    } 'Properties'
  } 'portsrc_V1'
  { 'portsrc_Stray'
  } 'portsrc_Stray'
  sourcemgr('portsrc_V1')
  { 'Schematic'
    x=1
  } 'Schematic'
} 'Design'
)");
    d.ReadItem(stored, 0, nullptr);
    ASSERT_EQ(d.GetPortMgr()->GetPorts().size(), 1u);
    // The component P1 holds pnum 1, so the next free number is 2.
    EXPECT_EQ(d.GetPortMgr()->GetNextFreePortNumber(), 2);
    // The source is found as V1, without the portsrc_ prefix of its block name, and regardless of
    // case.
    EXPECT_NE(d.GetSourceMgr()->FindSource(L"v1"), d.GetSourceMgr()->GetSources().end());
    EXPECT_FALSE(d.GetSourceMgr()->IsNameFree(L"V1"));
    // A data block's name is taken as well.
    EXPECT_TRUE(d.GetSourceMgr()->IsNameFree(L"Room"));
    // Room was free one line earlier, so the refusal that follows can come from nothing but this
    // new data block.
    ASSERT_NE(d.GetDataBlockMgr()->CreateAndAttach(kTemperatureType, L"Room"), nullptr);
    EXPECT_FALSE(d.GetSourceMgr()->IsNameFree(L"ROOM"));

    const io::CBlock first = Write(d);
    // The order is the writer's own: source blocks and their list come before the port list,
    // although the stored text has the port list first. ControlBlocks appears although it was not
    // stored.
    EXPECT_EQ(ItemNames(first), (std::vector<AString>{L"name", L"Circuit", L"ControlBlocks", L"CosimulationOptions",
                                                       L"portsrc_V1", L"sourcemgr", L"portmgr",
                                                       // a port source block no list names is kept
                                                       L"portsrc_Stray", L"Schematic", L"SolutionManager",
                                                       L"SParamCircuitDef", L"IntegrationMethod", L"DynLinkOutputVars"}));
    EXPECT_NE(Text(first).find("portmgr('P1')"), std::string::npos);
    COrvelSimDesign again(nullptr, &project, L"D", true);
    // The written tree is read directly here, without going through text first, so the design must
    // accept its own output in that form too.
    again.ReadItem(first, 0, nullptr);
    EXPECT_EQ(Text(Write(again)), Text(first));
}

// The expected value is the stored block itself, so unknown items and their order must survive,
// and read method 1 must not add a second SimDataExtractors beside the stored one.
TEST(Design, SolutionManagerPartKeptWithEitherReadMethod)
{
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"D", true);
    ASSERT_NE(d.GetSolutionMgr(), nullptr);
    const io::CBlock stored = Parse(R"(
{ 'Design'
  { 'SolutionManager'
    { 'Collections'
      id=3
    } 'Collections'
    { 'SimDataExtractors'
      x=1
    } 'SimDataExtractors'
  } 'SolutionManager'
} 'Design'
)");
    EXPECT_EQ(d.ReadItem(stored, 0, nullptr), 0);
    for (int method : {0, 1}) {
        const io::CBlock written = Write(d, method);
        const io::CBlockPtr part = written.FindBlock(L"SolutionManager");
        ASSERT_TRUE(part && written.Found()) << method;
        const io::CBlockPtr expected = stored.FindBlock(L"SolutionManager");
        EXPECT_EQ(io::WriteBlockText(*part), io::WriteBlockText(*expected)) << method;
    }
}

TEST(Design, EveryItemItDoesNotReadIsWrittenBack)
{
    // Items of a known name but another kind, and repeated parts, go back as stored:
    // only the first part of each name and kind is read.
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"D", true);
    brv::ScopedAssertCapture asserts;
    // Each group tests one kind of mismatch: includeblock, name and IntegrationMethod as function
    // items, portmgr twice as a function item and once as a block, ControlBlocks twice, and a flag
    // stored with both values.
    const io::CBlock stored = Parse(R"(
{ 'Design'
  name='Amp'
  { 'ControlBlocks'
    { 'temperatureblock'
      name='Room'
      temperaturedata(0, '25cel')
    } 'temperatureblock'
    includeblock('not', 'a', 'block')
  } 'ControlBlocks'
  { 'ControlBlocks'
    { 'temperatureblock'
      name='Second'
      temperaturedata(0, '30cel')
    } 'temperatureblock'
  } 'ControlBlocks'
  { 'Circuit'
    Name='D'
    { 'Component'
      ID='Port1'
    } 'Component'
    { 'Component'
      ID='P2'
    } 'Component'
  } 'Circuit'
  portmgr('Port1')
  portmgr('P2')
  { 'portmgr'
    { 'port'
      Name='P2'
    } 'port'
  } 'portmgr'
  name('x')
  IntegrationMethod(1)
  SParamCircuitDef=true
  SParamCircuitDef=false
} 'Design'
)");
    d.ReadItem(stored, 0, nullptr);
    EXPECT_TRUE(d.GetUseCircuitSparamDefinition());  // the first of a repeated part is read
    // Room comes from the first ControlBlocks; Second stands in the repeated one and is not read.
    ASSERT_EQ(d.GetDataBlocks().size(), 1u);
    // The first list names Port1. P2 is a component of the circuit as well, but it is listed in
    // the second portmgr, so it makes no port.
    EXPECT_EQ(d.GetPortMgr()->GetPorts().size(), 1u);
    const std::string text = Text(Write(d));
    EXPECT_EQ(d.GetPortMgr()->GetPorts().front()->GetName(), AString(L"Port1"));
    // The quotes, brackets and braces in these texts matter: they tell the function form
    // portmgr('P2') from the block form { 'portmgr', so each is checked as the kind it was stored
    // as.
    for (const char* kept : {"portmgr('Port1')", "portmgr('P2')", "{ 'portmgr'", "includeblock('not', 'a', 'block')", "'Second'",
                             "name('x')", "IntegrationMethod(1)"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
    // Saved and read again, the same parts are read: the repeated ones come after.
    COrvelSimDesign again(nullptr, &project, L"D", true);
    again.ReadItem(Parse(text), 0, nullptr);
    EXPECT_TRUE(again.GetUseCircuitSparamDefinition());
    EXPECT_EQ(Text(Write(again)), text);
}

TEST(Design, APortListItemThatIsNotReadIsKept)
{
    // The port list is a function item, or in older files a named text: a named value of
    // another type, or beside the function item, is not read and goes back as stored.
    CProject project(L"P");
    // Pairs the stored items with the texts that must be written. With portmgr=3 there is no
    // readable list, so the value is kept beside an empty portmgr(). In the last case the named
    // text 'P1 P2' is read, split at the space and written back in the function form,
    // portmgr('P1', 'P2').
    const struct {
        const char* items;
        std::vector<const char*> written;
    } cases[] = {
        {"portmgr=3", {"portmgr=3", "portmgr()"}},
        {"portmgr('P1')\n  portmgr='P2 P3'", {"portmgr('P1')", "portmgr='P2 P3'"}},
        {"portmgr=3\n  portmgr='P1 P2'", {"portmgr=3", "portmgr('P1', 'P2')"}},
    };
    for (const auto& c : cases) {
        COrvelSimDesign d(nullptr, &project, L"D", true);
        d.ReadItem(Parse("{ 'Design'\n  name='Amp'\n  " + std::string(c.items) + "\n} 'Design'\n"), 0, nullptr);
        const std::string text = Text(Write(d));
        for (const char* kept : c.written) EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
        COrvelSimDesign again(nullptr, &project, L"D", true);
        again.ReadItem(Parse(text), 0, nullptr);
        // A kept item must not be taken for the list on the second read, nor be written twice;
        // either would change this text.
        EXPECT_EQ(Text(Write(again)), text) << c.items;
    }
}

TEST(Design, SetupListKeepsWhatItDoesNotReadAsSetups)
{
    // Values, function items and unknown blocks of the setup list go back as stored, also
    // when the list holds no setup at all.
    CProject project(L"P");
    brv::ScopedAssertCapture asserts;
    // The first list has no setup at all. The second has a value before its setup and a function
    // item after it, so both sides of a setup are covered.
    for (const char* list : {"  { 'SimSetups'\n    Version=3\n    note('kept')\n    { 'Other'\n      a=1\n"
                             "    } 'Other'\n  } 'SimSetups'\n",
                             "  { 'SimSetups'\n    Version=3\n    { 'SimSetup'\n      DataBlockID=9\n"
                             "    } 'SimSetup'\n    note('kept')\n  } 'SimSetups'\n"}) {
        COrvelSimDesign d(nullptr, &project, L"D", true);
        d.ReadItem(Parse(std::string("{ 'Design'\n") + list + "} 'Design'\n"), 0, nullptr);
        const std::string text = Text(Write(d));
        // The block 'Other' is in the first list but not in the second, so it is not among the
        // texts searched for in both.
        for (const char* kept : {"Version=3", "note('kept')"})
            EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
        COrvelSimDesign again(nullptr, &project, L"D", true);
        again.ReadItem(Parse(text), 0, nullptr);
        EXPECT_EQ(Text(Write(again)), text);
    }
}

// What a design keeps of a stored block to write it back holds nothing of the tree read:
// once the tree is dropped, its memory goes (a project of many setups would otherwise keep
// its whole text's tree for the session), and the design writes what it wrote before.
TEST(Design, KeptItemsHoldNothingOfTheTreeRead)
{
    CProject project(L"P");
    brv::ScopedAssertCapture asserts;
    // Puts unread items at several levels: the setup list, the control blocks, the solution
    // manager and its extractors, and the design itself. The text outside ASCII and the escaped
    // quotes check that a kept value is copied without change.
    const char* const kept = R"(
{ 'Design'
  name='Amp'
  { 'SimSetups'
    Version=3
    { 'SimSetup'
      DataBlockID=16
      Name='LNA1'
      Sweep='lin 1GHz 2GHz'
    } 'SimSetup'
    { 'SimSetup'
      DataBlockID=9
    } 'SimSetup'
    { 'Other'
      a=1
    } 'Other'
  } 'SimSetups'
  { 'ControlBlocks'
    includeblock('not', 'a', 'block')
    { 'Unknown kind'
      y='Ω'
    } 'Unknown kind'
    { 'temperatureblock'
      name='Unusable'
    } 'temperatureblock'
  } 'ControlBlocks'
  { 'CosimulationOptions'
    Enabled=true
    { 'ModifiedOptions'
    } 'ModifiedOptions'
  } 'CosimulationOptions'
  { 'SolutionManager'
    Unknown('kept', 2)
    { 'SimDataExtractors'
      { 'Other'
        b=2
      } 'Other'
    } 'SimDataExtractors'
  } 'SolutionManager'
  portmgr('Port1')
  portmgr('P2')
  name('x')
  Notes='Ω \'quoted\'\nsecond line'
} 'Design'
)";
    for (const char* stored : {kept, kStored}) {
        // Counted before the design exists and compared while it is still alive, so a tree block
        // that the design holds on to shows up as a difference.
        const long before = io::CBlockPool::Alive();
        COrvelSimDesign d(nullptr, &project, L"D", true);
        // Declared outside the inner scope because it must outlive the tree, for the comparison
        // with the write made afterwards.
        std::string text;
        {
            // The stored tree and the one made by Write both end with this scope, which leaves the
            // design as the one possible holder of their memory.
            const io::CBlock tree = Parse(stored);
            d.ReadItem(tree, 0, nullptr);
            text = Text(Write(d));
        }
        EXPECT_EQ(io::CBlockPool::Alive(), before) << stored;
        // Written again with the tree gone, so the kept items have to come from the design's own
        // copies.
        EXPECT_EQ(Text(Write(d)), text);
        // One list serves both stored texts, so an item is looked for in the output just when the
        // text at hand contains it.
        for (const char* item : {"Version=3", "'Other'", "'Unknown kind'", "'Mystery'", "includeblock('not', 'a', 'block')", "Unknown('kept', 2)",
                                 "name('x')"})
            if (std::string(stored).find(item) != std::string::npos) {
                EXPECT_NE(text.find(item), std::string::npos) << item << "\n" << text;
            }
    }
}

// A design saved writes its setup list and its setups' extractor blocks as the file is
// written, never holding them whole as a tree: the text is that of the whole tree.
TEST(Design, SetupsMadeAsTheFileIsWrittenGiveTheSameText)
{
    CProject project(L"P");
    brv::ScopedAssertCapture asserts;
    // Three setups of different kinds, with an unknown block between the second and the third, so
    // that parts made during writing must fall into place among items kept as stored.
    const char* const stored = R"(
{ 'Design'
  name='Amp'
  { 'SimSetups'
    Version=3
    { 'SimSetup'
      DataBlockID=16
      Name='LNA1'
      LinearFrequencyData(false, 0.001, true, '')
    } 'SimSetup'
    { 'SimSetup'
      DataBlockID=15u
      Name='Bias'
      { 'SweepDefinition'
        Variable='vdd'
        Data='LIN 0 3 0.5'
        OffsetF1=false
        Synchronize=0
      } 'SweepDefinition'
    } 'SimSetup'
    { 'Other'
      a=1
    } 'Other'
    { 'SimSetup'
      DataBlockID=10u
      Name='Tran'
      TransientData('0.1ns', '10ns')
    } 'SimSetup'
  } 'SimSetups'
  { 'SolutionManager'
    { 'SimDataExtractors'
      { 'Other'
        b=2
      } 'Other'
    } 'SimDataExtractors'
  } 'SolutionManager'
} 'Design'
)";
    COrvelSimDesign d(nullptr, &project, L"D", true);
    d.ReadItem(Parse(stored), 0, nullptr);
    // Runs before both writes, so the whole and the streamed text are made from the same three
    // setups.
    d.GetSetupMgr()->CreateMissingSimulationSetups();
    ASSERT_EQ(d.GetSetupMgr()->GetDataBlocks().size(), 3u);
    // Must be written before the write-only scope below begins, as it is the reference for the
    // streamed text.
    const std::string whole = Text(Write(d));
    for (const char* part : {"Name='Tran'", "'Other'", "Version=3", "{ 'SimDataExtractors'", "Name='Bias'\n"})
        EXPECT_NE(whole.find(part), std::string::npos) << part << "\n" << whole;

    // The object needs a name: an unnamed temporary would end on this line. It lasts to the end of
    // the test, so the last write below runs under it too.
    const io::CWriteOnlyTreeScope writeOnly;
    const io::CBlock streamed = Write(d);
    const io::CBlockPtr setups = streamed.FindBlock(AString(L"SimSetups"));
    ASSERT_TRUE(setups);
    // One part for each of the three setups. The value Version and the block 'Other' are not
    // counted among them.
    EXPECT_EQ(setups->PartsMadeOnWrite(), 3u);
    const io::CBlockPtr solutions = streamed.FindBlock(AString(L"SolutionManager"));
    ASSERT_TRUE(solutions);
    const io::CBlockPtr extractors = solutions->FindBlock(AString(L"SimDataExtractors"));
    ASSERT_TRUE(extractors);
    // Again one part per setup, although the stored SimDataExtractors held nothing but 'Other'.
    EXPECT_EQ(extractors->PartsMadeOnWrite(), 3u);
    // The missing parts are made while this text is written, so the design must still exist and be
    // unchanged since Write.
    EXPECT_EQ(Text(streamed), whole);
    // The design as read again writes the same.
    COrvelSimDesign again(nullptr, &project, L"D", true);
    again.ReadItem(Parse(whole), 0, nullptr);
    again.GetSetupMgr()->CreateMissingSimulationSetups();
    EXPECT_EQ(Text(Write(again)), whole);
}

}  // namespace
