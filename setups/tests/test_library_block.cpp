// Library and include references: their netlist line, the path rules of their locations,
// their stored form and the design that makes, reads and writes them.
#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Project.h"
#include "setups/LibraryBlock.h"

#include <memory>
#include <string>

namespace {

io::CBlock Parse(const std::string& text)
{
    io::CBlock block;
    const io::CBlockReadResult r = io::ReadBlockText(text, block);
    EXPECT_TRUE(r.ok) << r.message;
    return block;
}

std::string Written(CLibraryBlock& block)
{
    io::CBlock out(L"ControlBlocks");
    EXPECT_TRUE(block.Write(out));
    return io::WriteBlockText(out);
}

AString NetlistLine(CLibraryBlock& block)
{
    AString text;
    block.GetNetlistText(text);
    return text;
}

class LibraryBlockTest : public ::testing::Test {
protected:
    LibraryBlockTest() : project(L"P"), design(nullptr, &project, L"D", true) {}

    CLibraryBlock Make(const wchar_t* path, const wchar_t* section)
    {
        CLibraryBlock block(&design);
        block.SetName(L"Lib1");
        block.SetFilePath(path);
        block.SetSection(section);
        return block;
    }

    CProject project;
    COrvelSimDesign design;
};

TEST_F(LibraryBlockTest, NetlistLineQuotesThePathAndTheSectionWhenItHasABlank)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* section;
        const wchar_t* line;
    };
    const Case cases[] = {
        {L"c:\\lib\\m.lib", L"TT", L"\n.lib \"c:/lib/m.lib\" TT\n"},
        {L"c:\\lib\\m.lib", L"T T", L"\n.lib \"c:/lib/m.lib\" \"T T\"\n"},
        {L"c:\\lib\\m.lib", L"\"T T\"", L"\n.lib \"c:/lib/m.lib\" \"T T\"\n"},
        {L"c:\\lib\\m.lib", L"", L"\n.inc \"c:/lib/m.lib\"\n"},
        {L"c:/lib/sub/m.lib", L"FF", L"\n.lib \"c:/lib/sub/m.lib\" FF\n"},
        // Outside text cannot start a line of its own or end the quoted path early.
        {L"c:\\m.lib\"\n.include \"evil", L"", L"\n.inc \"c:/m.lib .include evil\"\n"},
        {L"c:\\m.lib", L"TT\n.param x=1", L"\n.lib \"c:/m.lib\" \"TT .param x=1\"\n"},
        {L"c:\\m.lib", L"A \"B", L"\n.lib \"c:/m.lib\" \"A B\"\n"},
        {L"c:\\m.lib", L"\"A\"\r\n.end", L"\n.lib \"c:/m.lib\" \"A\"  .end\n"},
    };
    for (const Case& c : cases) {
        CLibraryBlock block = Make(c.path, c.section);
        EXPECT_EQ(NetlistLine(block), AString(c.line)) << std::wstring(c.section);
    }
}

// The file name and the section the user gave are refused, with the block and why, when
// they hold a control character; the file name also when a double quote inside would end it.
TEST_F(LibraryBlockTest, FileNamesAndSectionsThatWouldEndTheStatementAreRefused)
{
    const struct {
        const wchar_t* fileName;
        const wchar_t* section;
        const wchar_t* refusal;  // empty: written
    } cases[] = {
        {L"lib/x.lib", L"TT", L""},
        {L"\"lib/a b.lib\"", L"T T", L""},
        {L"x.lib\u2028.include evil", L"TT", L"the file name 'x.lib\\u2028.include evil' cannot be written"},
        {L"x.lib\u0085.include evil", L"", L"the file name 'x.lib\\x85.include evil' cannot be written"},
        {L"x.lib", L"TT\v.include evil", L"the section 'TT\\x0B.include evil' cannot be written"},
        {L"lib/a\" x=\"y.lib", L"TT", L"a double quote in it would end the quoted file name"},
    };
    for (const auto& c : cases) {
        CLibraryBlock block(&design);
        block.SetName(L"L1");
        block.SetFileName(c.fileName);
        block.SetSection(c.section);
        const AString why = block.GetNetlistRefusal();
        if (*c.refusal == 0) {
            EXPECT_TRUE(why.IsEmpty()) << why.UTF8();
            continue;
        }
        EXPECT_EQ(why.find(L"Design 'D', data block 'L1': "), 0u) << why.UTF8();
        EXPECT_NE(why.find(c.refusal), AString::npos) << why.UTF8();
    }
}

TEST(LibraryBlockPath, LocationsResolveAgainstTheirFolders)
{
    const CLibraryBlock::Folders folders{L"c:\\personal", L"c:\\user", L"c:\\sys", L"d:\\proj\\"};
    const CLibraryBlock::Folders bare{L"c:\\personal", L"c:\\user", L"c:\\sys", L"d:\\proj"};
    const CLibraryBlock::Folders none{};
    struct Case {
        int location;
        const wchar_t* fileName;
        const CLibraryBlock::Folders* folders;
        const wchar_t* path;
    };
    const Case cases[] = {
        {0, L"e:\\models\\m.lib", &folders, L"e:\\models\\m.lib"},
        {0, L"models\\m.lib", &folders, L"d:\\proj\\models\\m.lib"},
        {0, L"models\\m.lib", &bare, L"d:\\proj\\models\\m.lib"},
        {1, L"m.lib", &folders, L"c:\\personal\\m.lib"},
        {2, L"m.lib", &folders, L"c:\\user\\m.lib"},
        {3, L"m.lib", &folders, L"c:\\sys\\m.lib"},
        {4, L"m.lib", &folders, L"d:\\proj\\m.lib"},
        // A project folder without a separator at its end still gets one.
        {4, L"m.lib", &bare, L"d:\\proj\\m.lib"},
        // A name with a drive or a leading separator is its own file at every location.
        {4, L"x:m.lib", &bare, L"x:m.lib"},
        {3, L"e:\\models\\m.lib", &folders, L"e:\\models\\m.lib"},
        {1, L"/abs/f.lib", &folders, L"/abs/f.lib"},
        {4, L"/abs/f.lib", &folders, L"/abs/f.lib"},
        {7, L"e:\\m.lib", &folders, L"e:\\m.lib"},
        {-1, L"m.lib", &folders, L"d:\\proj\\m.lib"},
        // Without folders a relative name stays relative, never rooted at an empty folder;
        // an empty name at a library kind is its folder and a "\".
        {0, L"m.lib", &none, L"m.lib"},
        {4, L"m.lib", &none, L"m.lib"},
        {1, L"m.lib", &none, L"m.lib"},
        {3, L"sub/m.lib", &none, L"sub/m.lib"},
        {2, L"", &folders, L"c:\\user\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLibraryBlock::ResolvePath(c.location, c.fileName, *c.folders), AString(c.path))
            << c.location << " " << std::wstring(c.fileName);
}

TEST_F(LibraryBlockTest, ReadingResolvesThePathAndKeepsWhatIsMissing)
{
    CLibraryBlock block(&design);
    EXPECT_EQ(block.GetType(), static_cast<int>(kLibraryBlockType));
    EXPECT_EQ(block.GetIconId(), CLibraryBlock::kIconId);
    EXPECT_EQ(block.ReadFromBlock(Parse("{ 'libblock'\n name='Models'\n filename='c:/models/sub/m.lib'\n"
                                        " section='TT'\n} 'libblock'\n")),
              io::kReadOK);
    EXPECT_EQ(block.GetName(), AString(L"Models"));
    EXPECT_EQ(block.GetLocation(), 0);
    EXPECT_EQ(block.GetFileName(), AString(L"c:/models/sub/m.lib"));
    EXPECT_EQ(NetlistLine(block), AString(L"\n.lib \"c:/models/sub/m.lib\" TT\n"));

    // A block read without location keeps its own; without a file name the path is a folder alone.
    block.SetLocation(2);
    EXPECT_EQ(block.ReadFromBlock(Parse("{ 'libblock'\n} 'libblock'\n")), io::kReadOK);
    EXPECT_EQ(block.GetName(), AString(L"Models"));
    EXPECT_EQ(block.GetLocation(), 2);
    EXPECT_EQ(block.GetSection(), AString(L"TT"));
    EXPECT_EQ(block.GetFilePath(), AString(L"c:\\models\\sub\\m.lib"));  // its own path at any location

    // A wrong value text for the location leaves it as it was.
    EXPECT_EQ(block.ReadFromBlock(Parse("{ 'libblock'\n filelocation='far'\n} 'libblock'\n")), io::kReadOK);
    EXPECT_EQ(block.GetLocation(), 2);
}

TEST_F(LibraryBlockTest, StoredFormRoundTripsAndCopiesCarryEveryValue)
{
    CLibraryBlock block = Make(L"", L"T T");
    block.SetFileName(L"e:\\lib\\m.lib");
    block.SetLocation(3);
    const std::string text = Written(block);
    EXPECT_EQ(text.find("path"), std::string::npos);  // the resolved path is not stored
    for (const char* item : {"{ 'libblock'", "name='Lib1'", "filename='e:\\\\lib\\\\m.lib'", "filelocation=3",
                             "section='T T'"})
        EXPECT_NE(text.find(item), std::string::npos) << item << "\n" << text;

    const io::CBlock parsed = Parse(text);
    const io::CBlockPtr own = parsed.FindBlock(L"libblock");
    ASSERT_TRUE(own && parsed.Found());
    CLibraryBlock again(&design);
    EXPECT_EQ(again.ReadFromBlock(*own), io::kReadOK);
    EXPECT_EQ(Written(again), text);
    EXPECT_EQ(again.GetFilePath(), CLibraryBlock::ResolvePath(3, AString(L"e:\\lib\\m.lib"), {}));

    std::unique_ptr<CLibraryBlock> copy(dynamic_cast<CLibraryBlock*>(again.Clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(Written(*copy), text);
    EXPECT_EQ(NetlistLine(*copy), NetlistLine(again));
    CLibraryBlock target(&design);
    target.Assign(copy.get());
    EXPECT_EQ(Written(target), text);
    target.Assign(&target);
    EXPECT_EQ(Written(target), text);

    // A script command finds the block under the item name.
    std::vector<ScriptArgInfo> arguments;
    block.GetScriptArguments(arguments, nullptr);
    EXPECT_EQ(arguments.size(), 1u);
    EXPECT_FALSE(block.IsInScripting());
    EXPECT_EQ(block.GetAddScriptCommand(), AString(L"AddLibRefDataBlock"));
    EXPECT_EQ(block.GetEditScriptCommand(), AString(L"EditLibRefDataBlock"));
}

TEST_F(LibraryBlockTest, DesignMakesReadsWritesAndNetlistsTheBlock)
{
    std::unique_ptr<CDataBlock> made(design.CreateDataBlock(kLibraryBlockType));
    EXPECT_NE(dynamic_cast<CLibraryBlock*>(made.get()), nullptr);

    const char* const stored = R"(
{ 'Design'
  name='Amp'
  { 'ControlBlocks'
    { 'includeblock'
      name='Inc'
      filename='c:\\a.cir'
      filelocation=0
    } 'includeblock'
    { 'libblock'
      name='Corners'
      filename='c:/models/m.lib'
      filelocation=0
      section='TT'
    } 'libblock'
  } 'ControlBlocks'
} 'Design'
)";
    brv::ScopedAssertCapture asserts;
    // The design reports its own missing parts (read with changes); the blocks are read.
    design.ReadItem(Parse(stored), 0, nullptr);
    ASSERT_EQ(design.GetDataBlocks().size(), 2u);
    EXPECT_NE(dynamic_cast<CLibraryBlock*>(design.GetDataBlocks()[0]), nullptr);
    AString netlist;
    design.GetDataBlockMgr()->GetNetlistText(nullptr, netlist);
    EXPECT_NE(netlist.Find(AString(L"\n.lib \"c:/models/m.lib\" TT\n")), -1) << std::wstring(netlist);

    io::CBlock first(L"Design");
    EXPECT_TRUE(design.WriteItem(first, false, 0));
    const std::string text = io::WriteBlockText(first);
    COrvelSimDesign again(nullptr, &project, L"D", true);
    again.ReadItem(Parse(text), 0, nullptr);
    io::CBlock second(L"Design");
    EXPECT_TRUE(again.WriteItem(second, false, 0));
    EXPECT_EQ(io::WriteBlockText(second), text);
}

}  // namespace
