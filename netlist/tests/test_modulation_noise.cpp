// Modulation and noise-source blocks: their statements, project-file blocks, the design's
// reader, and the renames that carry the sources' "mod" and "noise" with them.
#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "module/DataBlockCommands.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/CircuitDataBlocks.h"
#include "netlist/ModulationSource.h"
#include "netlist/NetlistText.h"
#include "netlist/NoiseBlocks.h"
#include "netlist/PortTunerBlock.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/ProjectDesigns.h"

#include <functional>
#include <memory>
#include <string>

namespace {

io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

// The text includes the ControlBlocks parent, so reading a block back from it takes First to step
// inside.
std::string Saved(CDataBlock& block)
{
    io::CBlock out(L"ControlBlocks");
    EXPECT_TRUE(block.Write(out));
    return io::WriteBlockText(out);
}

// Needs a block whose first item is itself a block, since the cast is unchecked. The result refers
// into b, so a temporary argument must be used up within the same expression.
const io::CBlock& First(const io::CBlock& b)
{
    return static_cast<const io::CBlock&>(*io::CBlock::Item(b.begin()));
}

std::string Netlist(CDataBlock& block)
{
    AString text;
    block.GetNetlistText(text);
    return text.UTF8();
}

// Gives the texts "1" to "n", and an empty list for 0.
std::vector<AString> Numbers(int n)
{
    std::vector<AString> v;
    for (int i = 1; i <= n; ++i) v.emplace_back(std::to_wstring(i).c_str());
    return v;
}

class BlocksTest : public ::testing::Test {
protected:
    // The design is built with the project's address and then added to it. The instance is
    // attached before a test runs, because the rename and edit commands take it as an argument.
    BlocksTest() : project(L"P"), design(new COrvelSimDesign(nullptr, &project, L"D1", true))
    {
        project.AddDesign(design);
        instance = new DesignInstanceBase(design);
        design->AddDesignInstance(instance);
        mgr = design->GetDataBlockMgr();
    }
    // Reads a property of the source at that place in the list, which must exist. The "<absent>"
    // text keeps a missing property distinct from an empty one.
    AString Prop(size_t source, const wchar_t* name)
    {
        const Property* p = design->GetSourceMgr()->GetSources()[source]->GetProperties()->Find(name);
        return p ? p->GetText() : AString(L"<absent>");
    }

    // Must stay ahead of design: members are initialised in declaration order, and the design's
    // constructor receives this address.
    CProject project;
    COrvelSimDesign* design;  // owned by the project
    DesignInstanceBase* instance;
    CCSDataBlockMgr* mgr;
};

TEST_F(BlocksTest, ModulationStatementQuotesNamesAndBreaksEveryFiveValues)
{
    CModulationSource m(design);
    m.SetName(L"My mod");
    ASSERT_TRUE(m.SetModulationType(9));
    // Without values the parentheses stay on the statement's own line and no continuation line is
    // started.
    EXPECT_EQ(Netlist(m), "\n.mod \"My mod\" QAM ( )\n");
    m.SetValues(Numbers(5));
    // Each value is followed by two blanks and the closing parenthesis by one more before it,
    // hence three after the 5. A full line of five does not open an empty one.
    EXPECT_EQ(Netlist(m), "\n.mod \"My mod\" QAM (\n+\t1  2  3  4  5   )\n");
    m.SetValues(Numbers(6));
    m.SetName(L"M1");
    // The sixth value starts a new continuation line. M1 has no blank in it and is written without
    // quotes.
    EXPECT_EQ(Netlist(m), "\n.mod M1 QAM (\n+\t1  2  3  4  5  \n+\t6   )\n");
    // User texts cannot end the statement and start another.
    m.SetName(L"a \"b\"\nc");
    m.SetValues({L"1\n.include x"});
    // Double quotes in the name become single ones and line breaks become blanks, so the outer
    // quotes still enclose the whole name and the value stays on its line.
    EXPECT_EQ(Netlist(m), "\n.mod \"a 'b' c\" QAM (\n+\t1 .include x   )\n");
    // An index outside a table is refused.
    EXPECT_FALSE(m.SetModulationType(23));
    EXPECT_FALSE(m.SetFilter(-1));
    // A refused index must leave the earlier type in place.
    EXPECT_EQ(m.GetModulationType(), 9);
}

TEST_F(BlocksTest, ModulationTablesAndDigitalTypes)
{
    // The search ignores case and returns the index that SetModulationType accepts; an unknown
    // name gives -1. The last type, UMOD, is 22, which is why 23 is refused elsewhere.
    EXPECT_EQ(CModulationSource::FindType(L"qam"), 9);
    EXPECT_EQ(CModulationSource::FindType(L"UMOD"), 22);
    EXPECT_EQ(CModulationSource::FindType(L"QPSK"), -1);
    EXPECT_EQ(CModulationSource::FindFilter(L"is-95 fir"), 4);
    // An index past the table gives an empty name instead of reading beyond it.
    EXPECT_EQ(CModulationSource::GetTypeName(23), AString());
    // Case is ignored here too. A name like "other" still counts as digital, while the empty name
    // does not.
    const struct {
        const wchar_t* name;
        bool digital;
    } cases[] = {{L"", false}, {L"IS54", true}, {L"AMSIN", false}, {L"is95", true}, {L"UMOD", false}, {L"other", true}};
    for (const auto& c : cases) EXPECT_EQ(CModulationSource::IsDigitalType(c.name), c.digital) << c.name;
}

TEST_F(BlocksTest, ModulationBlockRoundTripsAndDamagedBlocksAreUnusable)
{
    // The arguments are type, filter, then values. The bare 2 is a number, not a text, so the
    // values read are 1 and 3.
    const io::CBlock stored = Parse(
        "{ 'modulationsourceblock'\nName='M 1'\n"
        "ModulationSourceDatas('qam', 'gaussian', '1', 2, '3')\n} 'modulationsourceblock'\n");
    CModulationSource m(design);
    // An old value shows whether reading replaces the list or adds to it.
    m.SetValues({L"old"});
    ASSERT_EQ(m.ReadFromBlock(stored), 0);
    EXPECT_EQ(m.GetName(), AString(L"M 1"));
    EXPECT_EQ(m.GetModulationType(), 9);
    EXPECT_EQ(m.GetFilter(), 1);
    // Values replace what the block held; arguments that are no text are skipped.
    EXPECT_EQ(m.GetValues(), (std::vector<AString>{L"1", L"3"}));
    const std::string saved = Saved(m);
    EXPECT_NE(saved.find("Name='M 1'"), std::string::npos) << saved;
    // Type and filter are saved by name in the table's own spelling, so 'qam' comes back as 'QAM',
    // and the skipped number is gone.
    EXPECT_NE(saved.find("ModulationSourceDatas('QAM', 'Gaussian', '1', '3')"), std::string::npos) << saved;
    CModulationSource again(design);
    ASSERT_EQ(again.ReadFromBlock(First(Parse(saved))), 0);
    EXPECT_EQ(Saved(again), saved);
    EXPECT_EQ(again.GetFilter(), 1);  // kept although the netlist never shows it

    // Stored indices read too; one outside its table, an unknown name or a missing item
    // leave the block unusable with what it held.
    CModulationSource byIndex(design);
    // The values are optional, but type and filter are both needed.
    ASSERT_EQ(byIndex.ReadFromBlock(Parse("{ 'm'\nModulationSourceDatas(21, 3)\n} 'm'\n")), 0);
    EXPECT_EQ(byIndex.GetModulationType(), 21);
    EXPECT_EQ(byIndex.GetFilter(), 3);
    // A bad block is bad input (a stored file's or a script's): refused through the read's
    // result, no program check fires.
    const char* const bad[] = {"ModulationSourceDatas(23, 0)", "ModulationSourceDatas('QPSK', 0)",
                               "ModulationSourceDatas(1, 5, 'x')", "ModulationSourceDatas(1)",
                               "ModulationSourceDatas='x'"};
    // The block is used again for each bad item, so a change made by one of them would show up in
    // the next check.
    for (const char* b : bad) {
        brv::ScopedAssertCapture asserts;
        // Reading is all or nothing. In (1, 5, 'x') the type and value are acceptable, but filter
        // 5 lies outside its table, so m keeps type 9 and its two values.
        EXPECT_EQ(m.ReadFromBlock(Parse(std::string("{ 'm'\n") + b + "\n} 'm'\n")), -1) << b;
        EXPECT_EQ(asserts.Count(), 0u) << b;
        EXPECT_EQ(m.GetModulationType(), 9);
        EXPECT_EQ(m.GetValues().size(), 2u);
    }
}

TEST_F(BlocksTest, NoiseBlockRowsStatementAndRoundTrip)
{
    // Covers no rows, one row and several; the name with a blank also brings in the quotes.
    for (int n : {0, 1, 3}) {
        CNoiseSourceBlock b(design);
        b.SetName(n == 3 ? L"N 3" : L"N");
        std::vector<AString> rows;
        for (int i = 0; i < n; ++i) rows.emplace_back((L"1e9 " + std::to_wstring(i) + L" 0.5").c_str());
        b.SetDataLines(rows);
        // Unlike the modulation statement, each row gets its own continuation line and the closing
        // parenthesis stands on a line by itself.
        std::string expected = std::string("\n.noisesource ") + (n == 3 ? "\"N 3\"" : "N") + " (\n";
        for (const AString& r : rows) expected += "+\t" + r.UTF8() + "\n";
        EXPECT_EQ(Netlist(b), expected + ")\n");
        const std::string saved = Saved(b);
        CNoiseSourceBlock again(design);
        // Must disappear even when the stored block has no rows at all.
        again.SetDataLines({L"stale"});
        ASSERT_EQ(again.ReadFromBlock(First(Parse(saved))), 0) << saved;
        EXPECT_EQ(again.GetDataLines(), rows);
        EXPECT_EQ(again.GetName(), b.GetName());
        EXPECT_EQ(Saved(again), saved);
    }
    CNoiseSourceBlock b(design);
    b.SetDataLines({L"1 2\n.end"});
    // The block was never named, which leaves two blanks before the parenthesis. The line break
    // inside the row becomes a blank, so .end cannot begin a line.
    EXPECT_EQ(Netlist(b), "\n.noisesource  (\n+\t1 2 .end\n)\n");
    b.SetSourceType(0);
    b.SetSavedType(1);
    // The caller owns the clone. Both type numbers must be copied along with the rows.
    std::unique_ptr<CNoiseSourceBlock> clone(static_cast<CNoiseSourceBlock*>(b.Clone()));
    EXPECT_EQ(clone->GetSourceType(), 0);
    EXPECT_EQ(clone->GetSavedType(), 1);
    EXPECT_EQ(clone->GetDataLines(), b.GetDataLines());
    // The capture has to be in place before the read: a noise block without its rows fires a
    // program check as well as returning -1, while a bad modulation block only returns -1.
    brv::ScopedAssertCapture asserts;
    EXPECT_EQ(b.ReadFromBlock(Parse("{ 'n'\nName='X'\n} 'n'\n")), -1);
    EXPECT_TRUE(asserts.Has("0", "noiseblock"));
    // The rows held before the failed read stay.
    EXPECT_EQ(b.GetDataLines().size(), 1u);
}

TEST_F(BlocksTest, DesignReadsBlocksBackAndScriptsMakeThem)
{
    // The manager picks the class from the type constant, so the casts rely on the constant and
    // the class matching.
    auto* m = static_cast<CModulationSource*>(mgr->CreateAndAttach(CModulationSource::kType, L"M1"));
    auto* n = static_cast<CNoiseSourceBlock*>(mgr->CreateAndAttach(CNoiseSourceBlock::kType, L"N1"));
    ASSERT_NE(m, nullptr);
    ASSERT_NE(n, nullptr);
    m->SetValues(Numbers(3));
    n->SetDataLines({L"a b"});
    EXPECT_EQ(m->GetAddScriptCommand(), AString(L"AddModulationDataBlock"));
    EXPECT_EQ(n->GetEditScriptCommand(), AString(L"EditNoiseSourceDataBlock"));
    io::CBlock saved(L"D1");
    ASSERT_TRUE(design->WriteItem(saved, false, 0));
    const std::string text = io::WriteBlockText(saved);

    auto* reread = new COrvelSimDesign(nullptr, &project, L"D2", true);
    project.AddDesign(reread);
    // The design is read from the written text, not from the block in memory, so the writer's
    // syntax is tested too.
    ASSERT_NE(reread->ReadItem(Parse(text), 0, nullptr), -1);
    // The dynamic cast gives null if the reader made a block of another class under the right
    // name.
    auto* m2 = dynamic_cast<CModulationSource*>(reread->GetDataBlockMgr()->FindBlock(L"M1"));
    auto* n2 = dynamic_cast<CNoiseSourceBlock*>(reread->GetDataBlockMgr()->FindBlock(L"N1"));
    ASSERT_NE(m2, nullptr);
    ASSERT_NE(n2, nullptr);
    EXPECT_EQ(Saved(*m2), Saved(*m));
    EXPECT_EQ(Saved(*n2), Saved(*n));
    io::CBlock again(L"D1");
    ASSERT_TRUE(reread->WriteItem(again, false, 0));
    EXPECT_EQ(io::WriteBlockText(again).find("ControlBlocks") != std::string::npos, true);
    EXPECT_EQ(text.find("noisesourceblock") != std::string::npos, true);
}

TEST_F(BlocksTest, RenamingABlockCarriesTheSourcesAndUndoRestoresBoth)
{
    // The sourcemgr item names the sources in list order, so index 0 is A and index 1 is B. A's
    // mod is written m1 while the block is called M1, so the rename has to match without regard to
    // case.
    const io::CBlock stored = Parse(
        "{ 'Design'\n"
        "{ 'portsrc_A'\n{ 'Properties'\nProp('Name', 'Text', 'A', Flags=0)\n"
        "Prop('primitive', 'Text', 'vssin', Flags=0)\nProp('mod', 'Text', 'm1', Flags=0)\n"
        "Prop('noise', 'Text', 'N1', Flags=0)\n} 'Properties'\n} 'portsrc_A'\n"
        "{ 'portsrc_B'\n{ 'Properties'\nProp('Name', 'Text', 'B', Flags=0)\n"
        "Prop('primitive', 'Text', 'vssin', Flags=0)\nProp('mod', 'Text', 'Other', Flags=0)\n"
        "} 'Properties'\n} 'portsrc_B'\n"
        "sourcemgr('portsrc_A', 'portsrc_B')\n} 'Design'\n");
    ASSERT_EQ(design->GetSourceMgr()->ReadFromBlock(stored), io::kReadOK);
    CDataBlock* m = mgr->CreateAndAttach(CModulationSource::kType, L"M1");
    CDataBlock* n = mgr->CreateAndAttach(CNoiseSourceBlock::kType, L"N1");
    ASSERT_TRUE(design->ExecCommand(new CRenameDataBlockCmd(instance, m, mgr, L"Mnew")));
    EXPECT_EQ(Prop(0, L"mod"), AString(L"Mnew"));
    // A source that names another block must not be touched.
    EXPECT_EQ(Prop(1, L"mod"), AString(L"Other"));
    ASSERT_TRUE(design->ExecCommand(new CRenameDataBlockCmd(instance, n, mgr, L"Nnew")));
    EXPECT_EQ(Prop(0, L"noise"), AString(L"Nnew"));
    // Undo takes back the newest command first: the noise rename, then the modulation rename.
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(n->GetName(), AString(L"N1"));
    EXPECT_EQ(Prop(0, L"noise"), AString(L"N1"));
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(m->GetName(), AString(L"M1"));
    // The source gets back its own spelling, m1, and not the block's name M1. Undo therefore has
    // to restore the old text; renaming back would not be enough.
    EXPECT_EQ(Prop(0, L"mod"), AString(L"m1"));
    ASSERT_TRUE(design->Redo());
    EXPECT_EQ(Prop(0, L"mod"), AString(L"Mnew"));

    // An edit that renames carries them too.
    auto* copy = static_cast<CModulationSource*>(m->Clone());
    copy->SetName(L"M2");
    ASSERT_TRUE(mgr->EditDataBlock(instance, m, copy));
    EXPECT_EQ(Prop(0, L"mod"), AString(L"M2"));
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(Prop(0, L"mod"), AString(L"Mnew"));
}

}  // namespace

// Every text of a block's statement that the user gave (names, values, rows, file names) holding a control character, NUL among them, refuses the statement with the
// design, the block, the text and why; so does a double quote inside a file name. Ordinary
// texts and a file name given in one pair of quotes are written.
TEST_F(BlocksTest, BlockTextsThatWouldEndTheStatementAreRefused)
{
    using Set = std::function<void(CDataBlock&, const AString&)>;
    // Each row makes a new block and puts the text under test into one place; item is the word the
    // refusal uses for that place.
    const struct {
        const char* what;
        std::function<CDataBlock*()> make;
        Set set;
        const wchar_t* item;
        bool fileName;
    } cases[] = {
        {"modulation name", [&] { return new CModulationSource(design); },
         [](CDataBlock& b, const AString& t) { b.SetName(t); }, L"name", false},
        {"modulation value", [&] { return new CModulationSource(design); },
         [](CDataBlock& b, const AString& t) { static_cast<CModulationSource&>(b).SetValues({L"br=2MHz", t}); },
         L"value", false},
        {"noise name", [&] { return new CNoiseSourceBlock(design); },
         [](CDataBlock& b, const AString& t) { b.SetName(t); }, L"name", false},
        {"noise row", [&] { return new CNoiseSourceBlock(design); },
         [](CDataBlock& b, const AString& t) { static_cast<CNoiseSourceBlock&>(b).SetDataLines({t}); }, L"row", false},
        {"tuner value", [&] { return new CIPortLPT(design); },
         [](CDataBlock& b, const AString& t) { static_cast<CIPortLPT&>(b).SetValues({t}); }, L"value", false},
        {"include file", [&] { return new CIncludeNetlist(design); },
         [](CDataBlock& b, const AString& t) { static_cast<CIncludeNetlist&>(b).SetFileName(t); }, L"file name", true},
    };
    // The NUL is built with a count because a plain literal would end at it and give an empty
    // text. The list goes beyond \n and \r to the tab and to the Unicode line and paragraph
    // separators.
    const std::wstring ends[] = {L"\n", L"\r", L"\v", L"\f", std::wstring(1, L'\0'), L"\t", L"\x7f", L"\u0085",
                                 L"\u2028", L"\u2029"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CDataBlock> block(c.make());
        block->SetName(L"B");
        c.set(*block, AString(L"x1"));
        // An ordinary text passes first, so a later refusal comes from the added character alone.
        EXPECT_TRUE(block->GetNetlistRefusal().IsEmpty()) << block->GetNetlistRefusal().UTF8();
        for (const std::wstring& end : ends) {
            block->SetName(L"B");
            const AString text = AString(L"x") + AString(end) + L".include evil";
            c.set(*block, text);
            const AString why = block->GetNetlistRefusal();
            // Read back from the block because the name rows replace "B" with the text under test.
            const AString name = block->GetName();
            EXPECT_EQ(why, L"Design 'D1', data block '" + ShownText(name) + L"': the " + c.item + L" '" +
                               ShownText(text) +
                               L"' cannot be written into the netlist: it holds a line break or another control "
                               L"character");
            // The refusal quotes names and texts that hold control characters, so its shown form
            // must itself be free of them.
            EXPECT_TRUE(NetlistTextFault(ShownText(why)).IsEmpty());
        }
        if (c.fileName) {
            block->SetName(L"B");
            // One enclosing pair of quotes is accepted, and the blank inside it is allowed.
            c.set(*block, AString(L"\"data/a b.cir\""));
            EXPECT_TRUE(block->GetNetlistRefusal().IsEmpty());
            // Here the quotes stand in the middle, so the name would end after data/a and the rest
            // would be read as something else.
            c.set(*block, AString(L"data/a\" x=\"b.cir"));
            EXPECT_NE(block->GetNetlistRefusal().find(L"a double quote in it would end the quoted file name"),
                      AString::npos);
        }
    }
    // A NUL never cuts a text short: two names that differ after it stay two.
    EXPECT_EQ(NetlistSafeText(AString(std::wstring(L"M1\0a", 4))), AString(L"M1 a"));
    EXPECT_NE(NetlistBlockName(AString(std::wstring(L"M1\0a", 4))), NetlistBlockName(AString(std::wstring(L"M1\0b", 4))));
}
