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
const char* const kStoredSubstrate = R"({ 'SubstrateData'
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
  { 'Metalization'
    Metal('copper', '1.72', '35um')
    Metal('gold', '', '1um')
    Roughness('0.5um')
  } 'Metalization'
  Future(1, 2.5, Mode='x')
} 'SubstrateData'
)";

}  // namespace

// The number of a definition's default name: 1 for "Substrate", n for "Substrate<n>".
static int NameNumber(const CSubstrateDef& def)
{
    const AString name = def.GetName();
    if (name == AString(L"Substrate")) return 1;
    int n = 0;
    return name.Left(9) == AString(L"Substrate") && name.Mid(9).IsNumber(n) && n > 1 ? n : -1;
}

TEST(SubstrateDef, NamesCountEveryDefinitionClonesIncluded)
{
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"D", true);
    CSubstrateDef first(&d);
    CSubstrateDef second(&d);
    const int n = NameNumber(first);
    ASSERT_GE(n, 1);
    EXPECT_EQ(NameNumber(second), n + 1);
    std::unique_ptr<MUndoableObject> clone(second.Clone());
    // The clone takes the source's name, but it used a number; the dialog's copy does not.
    EXPECT_EQ(static_cast<CSubstrateDef*>(clone.get())->GetName(), second.GetName());
    CSubstrateDef dialogCopy(second);
    EXPECT_EQ(NameNumber(CSubstrateDef(&d)), n + 3);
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

    // A new name replaces the stored one in its place; everything else stays. A copy (as
    // the edit command makes it) carries the description but not the temporary materials.
    def.SetName(L"Board2");
    std::unique_ptr<MUndoableObject> copy(def.Clone());
    for (CSubstrateDef* written : {&def, static_cast<CSubstrateDef*>(copy.get())}) {
        io::CBlock renamed(L"C");
        written->Write(renamed);
        std::string expected = Text(stored);
        expected.replace(expected.find("FR4 board"), 9, "Board2");
        if (written != &def) expected.replace(expected.find("'tmp_1'"), 7, "''");
        EXPECT_EQ(Text(*renamed.FindBlock(L"SubstrateData")), expected);
    }
    // The edit command assigns the edited copy back: the temporary materials stay.
    def.Assign(copy.get());
    io::CBlock assigned(L"C");
    def.Write(assigned);
    EXPECT_NE(Text(assigned).find("DielecTempMaterial1='tmp_1'"), std::string::npos);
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
        other.ReadFromBlock(Parse(std::string("{ 'SubstrateData'\n Name='R'\n ") + metal +
                                  "\n { 'Metalization'\n  Metal('copper', '1', '1um')\n } 'Metalization'\n"
                                  "} 'SubstrateData'\n"));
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
    const std::string stored = std::string(R"({ 'Design'
  name='Amp'
  { 'ControlBlocks'
    { 'temperatureblock'
      name='Room'
      temperaturedata(0, '25cel')
    } 'temperatureblock'
)") + kStoredSubstrate + R"(    { 'SubstrateData'
      Name='Alumina'
      Type=0
    } 'SubstrateData'
    { 'Mystery'
      x=1
    } 'Mystery'
  } 'ControlBlocks'
} 'Design'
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
    // The full description is kept as it stood; the short one ("Alumina", with name and
    // kind only) is completed with the defaults of its kind, and a second save of the
    // reopened design gives the text of the first.
    std::string expected = Text(*before);
    const std::string shortBlock = "\t\tName='Alumina'\n\t\tType=0\n";
    expected.replace(expected.find(shortBlock), shortBlock.size(),
                     shortBlock + "\t\tMetalSpecifyType=0\n\t\tDielecTempMaterial0=''\n\t\tDielecTempMaterial1=''\n"
                                  "\t\tDielecTempMaterial2=''\n\t\tDielecTempMaterial3=''\n\t\tDielecTempMaterial4=''\n"
                                  "\t\tMetalTempMaterial=''\n\t\tDielectric('1mm', '2.2', '0.0', '', '0.0', '0.0', '0.0')\n"
                                  "\t\tDielectricRef(0, '')\n\t\t{ 'Metalization'\n\t\t\tRoughness('')\n"
                                  "\t\t} 'Metalization'\n");
    EXPECT_EQ(Text(*after), expected);
    COrvelSimDesign reopened(nullptr, &project, L"D2", true);
    reopened.ReadItem(written, 0, nullptr);
    io::CBlock again(L"Design");
    reopened.WriteItem(again, false, 0);
    EXPECT_EQ(Text(*again.FindBlock(L"ControlBlocks")), expected);

    io::CBlock stationery(L"S");
    d.WriteAppStationery(stationery);
    const io::CBlockPtr common = stationery.FindBlock(L"CommonMrlBnc");
    ASSERT_TRUE(common);
    ASSERT_EQ(common->Size(), 2u);
    EXPECT_EQ(Text(*static_cast<const io::CBlock*>(common->ItemAt(0))), Text(Parse(kStoredSubstrate)));
    EXPECT_EQ(asserts.Count(), 0u);
}
