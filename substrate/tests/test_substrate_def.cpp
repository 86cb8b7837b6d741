// The substrate definition as this build keeps it: names, the stored description kept whole
// through reading, renaming, copying and writing, the materials it names, and a design whose
// substrate blocks were saved by an earlier build.
#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Command.h"
#include "platform/host/design/Project.h"
#include "substrate/SubstrateDef.h"

#include <set>
#include <string>

namespace {

io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

std::string Text(const io::CBlock& b) { return io::WriteBlockText(b); }

// A block as an earlier build stored it: every kind of item, in an order of its own.
const char* const kStoredSubstrate = R"($begin 'SubstrateData'
  Name='FR4 board'
  Type=7
  MetalSpecifyType=0
  DielecTempMaterial0=''
  DielecTempMaterial1='tmp_1'
  DielecTempMaterial2=''
  DielecTempMaterial3=''
  DielecTempMaterial4=''
  MetalTempMaterial=''
  Dielectric('1.6mm', '4.4', '0.02', '0.1mm', '3.5', '0.01', '', '', '', '', '', '')
  DielectricRef(2, 'FR4_epoxy', 1, 'core', 2, 'Rogers 4350', 0, '')
  $begin 'Metalization'
    Metal('copper', '1.72', '35um')
    Metal('gold', '', '1um')
    Roughness('0.5um')
  $end 'Metalization'
  Future(1, 2.5, Mode='x')
$end 'SubstrateData'
)";

}  // namespace

// Must stay the first test of the program: it sees the first definitions made.
TEST(SubstrateDef, NamesCountEveryDefinitionClonesIncluded)
{
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"D", true);
    CSubstrateDef first(&d);
    CSubstrateDef second(&d);
    EXPECT_EQ(first.GetName(), AString(L"Substrate"));
    EXPECT_EQ(second.GetName(), AString(L"Substrate2"));
    std::unique_ptr<MUndoableObject> clone(second.Clone());
    // The clone takes the source's name, but it used a number.
    EXPECT_EQ(static_cast<CSubstrateDef*>(clone.get())->GetName(), AString(L"Substrate2"));
    EXPECT_EQ(CSubstrateDef(&d).GetName(), AString(L"Substrate4"));
    EXPECT_EQ(first.GetType(), 18);
    EXPECT_EQ(first.GetAddScriptCommand(), AString(L"AddSubstrateDataBlock"));
    EXPECT_EQ(first.GetEditScriptCommand(), AString(L"EditSubstrateDataBlock"));
}

TEST(SubstrateDef, StoredBlockIsWrittenBackWholeUnderItsCurrentName)
{
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"D", true);
    const io::CBlock stored = Parse(kStoredSubstrate);
    CSubstrateDef def(&d);
    EXPECT_EQ(def.ReadFromBlock(stored), 0);
    EXPECT_EQ(def.GetName(), AString(L"FR4 board"));
    EXPECT_EQ(def.GetDielectricKind(), 7);

    io::CBlock out(L"ControlBlocks");
    ASSERT_TRUE(def.Write(out));
    ASSERT_EQ(out.Size(), 1u);
    EXPECT_EQ(Text(*out.FindBlock(L"SubstrateData")), Text(stored));

    // A new name replaces the stored one in its place; everything else stays; a copy (as
    // the edit command makes it) carries the description too.
    def.SetName(L"Board2");
    std::unique_ptr<MUndoableObject> copy(def.Clone());
    for (CSubstrateDef* written : {&def, static_cast<CSubstrateDef*>(copy.get())}) {
        io::CBlock renamed(L"C");
        written->Write(renamed);
        std::string expected = Text(stored);
        expected.replace(expected.find("FR4 board"), 9, "Board2");
        EXPECT_EQ(Text(*renamed.FindBlock(L"SubstrateData")), expected);
    }

    // A block without a name gets one, first; a new definition writes the least description.
    CSubstrateDef unnamed(&d);
    unnamed.SetName(L"U");
    EXPECT_EQ(unnamed.ReadFromBlock(Parse("$begin 'SubstrateData'\n Type=99\n$end 'SubstrateData'\n")), 0);
    EXPECT_EQ(unnamed.GetDielectricKind(), 0);  // out of range: microstrip
    io::CBlock u(L"C");
    unnamed.Write(u);
    EXPECT_EQ(Text(*u.FindBlock(L"SubstrateData")), "$begin 'SubstrateData'\n\tName='U'\n\tType=99\n$end 'SubstrateData'\n");
    CSubstrateDef fresh(&d);
    fresh.SetName(L"New");
    io::CBlock f(L"C");
    fresh.Write(f);
    EXPECT_EQ(Text(*f.FindBlock(L"SubstrateData")),
              "$begin 'SubstrateData'\n\tName='New'\n\tType=0\n\tMetalSpecifyType=0\n$end 'SubstrateData'\n");
}

TEST(SubstrateDef, MaterialsInUseAreTheMaterialLayersAndMaterialMetals)
{
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"D", true);
    CSubstrateDef def(&d);
    def.ReadFromBlock(Parse(kStoredSubstrate));
    struct Case {
        int kind;
        const wchar_t* name;
        bool used;
    };
    const Case cases[] = {
        {1, L"fr4_EPOXY", true},   // a material layer, any case
        {1, L"Rogers 4350", true},
        {1, L"core", false},       // a stackup layer, not a material
        {1, L"copper", true},      // a metal with a MET value
        {1, L"gold", false},       // a metal without one
        {1, L"tmp_1", false},      // temporary materials are never reported
        {8, L"FR4_epoxy", false},  // other definition kinds
    };
    for (const Case& c : cases) EXPECT_EQ(def.IsDefinitionInUse(c.kind, c.name), c.used) << c.kind << " " << AString(c.name).UTF8();
    std::set<AString> names;
    def.GetDefinitionsInUse(1, names);
    EXPECT_EQ(names, (std::set<AString>{L"FR4_epoxy", L"Rogers 4350", L"copper"}));
    names.clear();
    def.GetDefinitionsInUse(8, names);
    EXPECT_TRUE(names.empty());

    // Metals given by resistivity name no material, also in older blocks.
    for (const char* metal : {"MetalSpecifyType=2", "SpecifyResistivity=true"}) {
        CSubstrateDef other(&d);
        other.ReadFromBlock(Parse(std::string("$begin 'SubstrateData'\n Name='R'\n ") + metal +
                                  "\n $begin 'Metalization'\n  Metal('copper', '1', '1um')\n $end 'Metalization'\n"
                                  "$end 'SubstrateData'\n"));
        EXPECT_FALSE(other.IsDefinitionInUse(1, L"copper")) << metal;
    }

    // The design answers its material questions from its substrate definitions.
    auto* block = new CSubstrateDef(&d);
    block->ReadFromBlock(Parse(kStoredSubstrate));
    d.GetDataBlockMgr()->AttachDataBlock(block);
    EXPECT_TRUE(d.IsDefinitionInUseInDesign(1, L"copper"));
    EXPECT_FALSE(d.IsDefinitionInUseInDesign(1, L"gold"));
    EXPECT_FALSE(d.IsDefinitionInUseInDesign(8, L"copper"));
    std::vector<AString> used{L"COPPER"};
    d.GetDefinitionsInUseInDesign(1, used);
    EXPECT_EQ(used, (std::vector<AString>{L"COPPER", L"FR4_epoxy", L"Rogers 4350"}));
}

TEST(SubstrateDef, CommandWithoutDesignInstanceIsReported)
{
    CSubstrateDef def(nullptr);
    struct NoInstance : BrevixCommand {
        NoInstance() : BrevixCommand(nullptr) {}
        bool DoIt() override { return true; }
    } command;
    brv::ScopedAssertCapture asserts;
    def.OnDataBlockCommand(&command);
    EXPECT_EQ(asserts.Count(), 1u);
}

// A design saved by an earlier build kept its substrate blocks as items it could not read.
// This build reads them as substrate definitions and writes the same text again, in the
// design's blocks and in its stationery.
TEST(SubstrateDef, DesignsSavedByEarlierBuildsReadBackAndWriteUnchanged)
{
    const std::string stored = std::string(R"($begin 'Design'
  name='Amp'
  $begin 'ControlBlocks'
    $begin 'temperatureblock'
      name='Room'
      temperaturedata(0, '25cel')
    $end 'temperatureblock'
)") + kStoredSubstrate + R"(    $begin 'SubstrateData'
      Name='Alumina'
      Type=0
    $end 'SubstrateData'
    $begin 'Mystery'
      x=1
    $end 'Mystery'
  $end 'ControlBlocks'
$end 'Design'
)";
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"D", true);
    brv::ScopedAssertCapture asserts;
    const io::CBlock block = Parse(stored);
    d.ReadItem(block, 0, nullptr);
    ASSERT_NE(d.FindSubstrateDef(L"fr4 BOARD"), nullptr);
    ASSERT_NE(d.FindSubstrateDef(L"Alumina"), nullptr);
    EXPECT_EQ(d.FindSubstrateDef(L"Room"), nullptr);  // another kind

    io::CBlock written(L"Design");
    d.WriteItem(written, false, 0);
    const io::CBlockPtr before = block.FindBlock(L"ControlBlocks");
    const io::CBlockPtr after = written.FindBlock(L"ControlBlocks");
    ASSERT_TRUE(before && after);
    EXPECT_EQ(Text(*after), Text(*before));

    io::CBlock stationery(L"S");
    d.WriteAppStationery(stationery);
    const io::CBlockPtr common = stationery.FindBlock(L"CommonMrlBnc");
    ASSERT_TRUE(common);
    ASSERT_EQ(common->Size(), 2u);
    EXPECT_EQ(Text(*static_cast<const io::CBlock*>(common->ItemAt(0))), Text(Parse(kStoredSubstrate)));
    EXPECT_EQ(asserts.Count(), 0u);
}
