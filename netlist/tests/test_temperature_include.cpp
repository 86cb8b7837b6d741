// The temperature and include-netlist blocks: their statements, project-file blocks,
// clones, and the include path resolved against the project's folders.
#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CircuitDataBlocks.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Project.h"

#include <string>

namespace {

class TempIncludeTest : public ::testing::Test {
protected:
    TempIncludeTest() : project(L"P"), design(nullptr, &project, L"D1", false) { mgr = design.GetDataBlockMgr(); }

    CTemperatureData* Temp(const wchar_t* name, const wchar_t* value)
    {
        auto* t = new CTemperatureData(&design);
        t->SetName(name);
        t->SetValueText(value);
        return t;
    }

    CProject project;
    COrvelSimDesign design;
    CCSDataBlockMgr* mgr;
};

std::string Saved(CDataBlock& block)
{
    io::CBlock out(L"ControlBlocks");
    EXPECT_TRUE(block.Write(out));
    return io::WriteBlockText(out);
}

const io::CBlock& First(const io::CBlock& b)
{
    return static_cast<const io::CBlock&>(*io::CBlock::Item(b.begin()));
}

io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    EXPECT_TRUE(io::ReadBlockText(text, b).ok) << text;
    return b;
}

TEST_F(TempIncludeTest, DamagedTemperatureBlocksAndIncludeTextApart)
{
    io::CBlock noFunc(L"temperatureblock");
    noFunc << io::CBlock_named_value(L"name", io::CBlock_value(L"T"));
    CTemperatureData t(&design);
    t.SetValueText(L"old");
    {
        brv::ScopedAssertCapture asserts;
        EXPECT_EQ(t.ReadFromBlock(noFunc), -1);
        EXPECT_EQ(asserts.Count(), 0u);  // bad input, refused through the result
    }
    io::CBlock modeOnly = noFunc;
    io::CBlock_func f(L"temperaturedata");
    f << io::CBlock_value(1);
    modeOnly << f;
    EXPECT_EQ(t.ReadFromBlock(modeOnly), -1);
    EXPECT_EQ(t.GetValueText(), AString(L"old"));

    CIncludeNetlist inc(&design);
    inc.SetFileName(L"c:/lib/x.cir");
    inc.SetLocation(0);
    inc.ResolvePath();
    AString text;
    inc.GetNetlistText(text);
    EXPECT_EQ(text, AString(L"\n.inc \"c:/lib/x.cir\"\n"));  // the path as this system opens it

    // The manager writes the include apart from the other blocks.
    mgr->AttachDataBlock(static_cast<CDataBlock*>(inc.Clone()));
    mgr->AttachDataBlock(Temp(L"T", L"300"));
    AString netlist, includes;
    mgr->GetNetlistText(nullptr, netlist);
    mgr->GetIncludeText(includes);
    EXPECT_EQ(includes, text + AString(L"\n"));
    EXPECT_EQ(netlist.Find(AString(L".inc")), -1);
    EXPECT_EQ(netlist.Find(AString(L"\n.temp ")), 0);
}

TEST_F(TempIncludeTest, TemperatureCloneAssignAndFileKeepModeNameValueStepAndStop)
{
    CTemperatureData t(&design);
    t.SetName(L"T1");
    t.SetMode(1);
    t.SetValueText(L"25cel");
    t.SetSweepTexts(L"5cel", L"85cel");
    std::unique_ptr<CTemperatureData> clone(static_cast<CTemperatureData*>(t.Clone()));
    EXPECT_EQ(clone->GetName(), AString(L"T1"));
    EXPECT_EQ(clone->GetValueText(), AString(L"25cel"));
    EXPECT_EQ(clone->GetMode(), 1);
    EXPECT_EQ(clone->GetStepText(), AString(L"5cel"));
    clone->SetMode(0);
    clone->SetName(L"T2");
    t.Assign(clone.get());
    EXPECT_EQ(t.GetMode(), 0);
    EXPECT_EQ(t.GetName(), AString(L"T2"));
    EXPECT_EQ(t.GetStopText(), AString(L"85cel"));

    // Written and read back: the same block, the same text, the step and stop as typed.
    t.SetMode(1);
    const std::string saved = Saved(t);
    CTemperatureData back(&design);
    ASSERT_EQ(back.ReadFromBlock(First(Parse(saved))), 0);
    EXPECT_EQ(back.GetMode(), 1);
    EXPECT_EQ(back.GetStepText(), AString(L"5cel"));
    EXPECT_EQ(back.GetStopText(), AString(L"85cel"));
    EXPECT_EQ(Saved(back), saved);

    // A block without step and stop is written as it always was, and reading one clears them.
    back.SetSweepTexts(L"", L"");
    const std::string plain = Saved(back);
    EXPECT_EQ(plain.find("85cel"), std::string::npos);
    EXPECT_NE(plain.find("temperaturedata(1, '25cel')"), std::string::npos) << plain;
    ASSERT_EQ(t.ReadFromBlock(First(Parse(plain))), 0);
    EXPECT_EQ(t.GetStepText(), AString());
    EXPECT_EQ(t.GetStopText(), AString());
}

TEST(IncludePath, ResolvesByLocation)
{
    const struct {
        const wchar_t* file;
        int location;
        const wchar_t* path;
    } cases[] = {
        {L"c:/lib/x.cir", 0, L"c:\\lib\\x.cir"},           // a drive colon: the path as it stands
        {L"x.cir", 0, L"d:\\proj\\x.cir"},                 // a bare name after the project folder
        {L"sub/x.cir", 4, L"d:\\proj\\sub\\x.cir"},        // project folder, slashes turned
        {L"x.cir", 1, L"\\home\\me\\plib\\x.cir"},
        {L"x.cir", 2, L"c:\\ulib\\x.cir"},
        {L"x.cir", 3, L"c:\\slib\\x.cir"},
        {L"c:/a.cir", 7, L"c:\\a.cir"},
        {L"$userlib/x.cir", 0, L"c:\\ulib\\x.cir"},                // a path under a folder's prefix
        {L"$PROJECTDIR\\sub/x.cir", 0, L"d:\\proj\\sub\\x.cir"},
        {L"$personallib/x.cir", 7, L"\\home\\me\\plib\\x.cir"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CIncludeNetlist::ResolvePath(c.file, c.location, L"\\home\\me\\plib", L"c:\\ulib", L"c:\\slib",
                                               L"d:\\proj\\"),
                  AString(c.path))
            << c.location << " " << AString(c.file).UTF8();
    // Without a project folder the bare name is the path.
    EXPECT_EQ(CIncludeNetlist::ResolvePath(L"x.cir", 0, L"", L"", L"", L""), AString(L"x.cir"));
}

TEST_F(TempIncludeTest, IncludeBlockRoundTripsAndQuotesItsPathSafely)
{
    CIncludeNetlist inc(&design);
    inc.SetName(L"I1");
    inc.SetFileName(L"c:/a\"b\n.end.cir");
    inc.SetLocation(0);
    inc.ResolvePath();
    AString text;
    inc.GetNetlistText(text);
    // Such a name is refused before a netlist is written (GetNetlistRefusal); the line
    // itself stays whole whatever it is given (the characters that would end it are '_').
    EXPECT_EQ(text, AString(L"\n.inc \"c:/a_b_.end.cir\"\n"));
    EXPECT_NE(inc.GetNetlistRefusal().find(L"the file name 'c:/a\"b\\n.end.cir' cannot be written"), AString::npos);
    const std::string saved = Saved(inc);
    CIncludeNetlist back(&design);
    ASSERT_EQ(back.ReadFromBlock(First(Parse(saved))), 0);
    EXPECT_EQ(back.CopyFileNameField(), inc.CopyFileNameField());
    EXPECT_EQ(back.CopyFilePathField(), inc.CopyFilePathField());
    EXPECT_EQ(Saved(back), saved);
    // A stored block without "filelocation" takes the name as a path.
    CIncludeNetlist old(&design);
    ASSERT_EQ(old.ReadFromBlock(Parse("{ 'includeblock'\nname='I'\nfilename='e:/n.cir'\n} 'includeblock'\n")), 0);
    EXPECT_EQ(old.GetLocation(), 0);
    EXPECT_EQ(old.CopyFilePathField(), AString(L"e:\\n.cir"));
}

}  // namespace

TEST_F(TempIncludeTest, IncludePathUsesTheProjectFolderOfTheDesignManager)
{
    project.DesignMgr().SetProjectDir(L"/work/proj");
    const AString folder = project.DesignMgr().GetProjectDir();
    CIncludeNetlist inc(&design);
    inc.SetFileName(L"models/x.cir");
    inc.SetLocation(4);
    inc.ResolvePath();
    AString text;
    inc.GetNetlistText(text);
    // The project folder leads the bare name; the line names the file as this system does.
    EXPECT_NE(folder, AString());
    EXPECT_EQ(text, AString(L"\n.inc \"/work/proj/models/x.cir\"\n"));
    EXPECT_EQ(inc.CopyFilePathField(), AString(L"\\work\\proj\\models\\x.cir"));
    // A path from this system's root is a path of its own, not one below the project folder.
    inc.SetFileName(L"/opt/models/y.cir");
    inc.SetLocation(0);
    inc.ResolvePath();
    text.clear();
    inc.GetNetlistText(text);
    EXPECT_EQ(text, AString(L"\n.inc \"/opt/models/y.cir\"\n"));
}
