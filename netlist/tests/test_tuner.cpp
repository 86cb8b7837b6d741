// The load-pull tuner block: its statement, its project-file block, and the link to its
// port that follows the block through the data-block commands and undo.
#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "module/DataBlockCommands.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CSPortMgr.h"
#include "netlist/PortTunerBlock.h"
#include "platform/host/core/Command.h"
#include "platform/host/design/ProjectDesigns.h"

#include <memory>
#include <string>

namespace {

// A failed read is recorded as a test failure with the reader's message, but the function still
// returns the block, so the calling test carries on with whatever was read.
io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

// The data block writes itself as an item inside an outer ControlBlocks block. Text from here
// therefore has one level more than a bare tuner block, and a reader must step into the first item
// before calling ReadFromBlock.
std::string Saved(CDataBlock& block)
{
    io::CBlock out(L"ControlBlocks");
    EXPECT_TRUE(block.Write(out));
    return io::WriteBlockText(out);
}

class TunerTest : public ::testing::Test {
protected:
    TunerTest() : project(L"P"), design(new COrvelSimDesign(nullptr, &project, L"D1", true))
    {
        project.AddDesign(design);
        instance = new DesignInstanceBase(design);
        design->AddDesignInstance(instance);
        mgr = design->GetDataBlockMgr();
    }

    // The block comes back attached to nothing. The caller either holds it in a unique_ptr or
    // hands it to AddDataBlock.
    CIPortLPT* Tuner(const wchar_t* name, int kind, std::vector<AString> values)
    {
        auto* t = new CIPortLPT(design);
        t->SetName(name);
        t->SetKind(kind);
        t->SetValues(std::move(values));
        return t;
    }
    // A port component on the schematic, its port added with one command.
    CCSPort* Port(const wchar_t* id, const wchar_t* tuner = nullptr)
    {
        CComponent* c = design->GetSchematic().AddComponent(id);
        c->AddPin(L"n1", L"a");
        // The property has to be on the component before the port is added, because adding the
        // port is what links it to the named tuner. With a null name the property is left out
        // altogether, not stored as empty text.
        if (tuner) c->GetProps().AddText(L"tuner", tuner);
        CCSPort* port = nullptr;
        // AddPort takes the running command as an argument, so it is called from within DoIt. The
        // port member is a reference to the local variable above, which is how the new port gets
        // back to this function; a null port makes DoIt report failure.
        struct Add : BrevixCommand {
            Add(IProject* p, CCSPortMgr& m, IComponent* c, CCSPort*& out) : BrevixCommand(p), mgr(m), comp(c), port(out) {}
            bool DoIt() override { return (port = mgr.AddPort(comp, this, true)) != nullptr; }
            CCSPortMgr& mgr;
            IComponent* comp;
            CCSPort*& port;
        };
        EXPECT_TRUE(design->ExecCommand(new Add(&project, *design->GetPortMgr(), c, port)));
        return port;
    }
    // The marker text keeps a missing property apart from one that holds an empty string. The id
    // must name a component already on the schematic, since the lookup result is used without a
    // check.
    AString PortTuner(const wchar_t* id)
    {
        const Property* p = design->GetSchematic().FindComponent(id)->GetProps().Find(L"tuner");
        return p ? p->GetText() : AString(L"<absent>");
    }

    // Declared ahead of the design because members are initialised in declaration order and the
    // design's constructor is given this project's address.
    CProject project;
    COrvelSimDesign* design;  // owned by the project
    DesignInstanceBase* instance;
    CCSDataBlockMgr* mgr;
};

// Gives the decimal texts "1" to n, so Numbers(3) is "1", "2", "3".
std::vector<AString> Numbers(int n)
{
    std::vector<AString> v;
    for (int i = 1; i <= n; ++i) v.push_back(AString::Format(L"%d", i));
    return v;
}

}  // namespace

TEST_F(TunerTest, StatementBreaksEveryFiveValues)
{
    struct Case {
        int kind;
        std::vector<AString> values;
        std::string expected;
    };
    // Five values fill one continuation line without opening an empty second one, and the sixth
    // starts a new "+" line. In the row with control characters the newline and the carriage
    // return each become a space, which is why four spaces stand before the bracket there instead
    // of the usual three.
    const Case cases[] = {
        {0, {}, "\n.tuner T1 IDEAL ( )\n"},
        {1, Numbers(5), "\n.tuner T1 IDEALA (\n+\t1  2  3  4  5   )\n"},
        {2, Numbers(6), "\n.tuner T1 DBSLUG (\n+\t1  2  3  4  5  \n+\t6   )\n"},
        // A value cannot end the statement and start another one.
        {0, {AString(L"1\n.include x"), AString(L"2\r")}, "\n.tuner T1 IDEAL (\n+\t1 .include x  2    )\n"},
        // A kind no tuner has writes nothing rather than a wrong statement.
        {3, Numbers(2), ""},
        {-1, {}, ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CIPortLPT> t(Tuner(L"T1", c.kind, c.values));
        // The text starts non-empty to show that the statement is appended. For a kind outside the
        // table it must still read "before" and nothing more.
        AString text(L"before");
        t->GetNetlistText(text);
        EXPECT_EQ(text.UTF8(), "before" + c.expected) << c.kind;
    }
}

TEST_F(TunerTest, ProjectBlockRoundTripsAndDamagedBlocksAreUnusable)
{
    std::unique_ptr<CIPortLPT> t(Tuner(L"T1", 2, {AString(L"1.5"), AString(L"a b"), AString(L"7")}));
    const std::string text = Saved(*t);
    EXPECT_NE(text.find("{ 'loadpulltunerblock'"), std::string::npos) << text;
    EXPECT_NE(text.find("Name='T1'"), std::string::npos) << text;
    EXPECT_NE(text.find("LoadPullTunerDatas(2, '1.5', 'a b', '7')"), std::string::npos) << text;

    const io::CBlock parsed = Parse(text);
    // Steps through the ControlBlocks wrapper that Saved puts around the tuner's own block.
    const auto& inner = static_cast<const io::CBlock&>(*io::CBlock::Item(parsed.begin()));
    CIPortLPT back(design);
    ASSERT_EQ(back.ReadFromBlock(inner), 0);
    EXPECT_EQ(back.GetName(), AString(L"T1"));
    EXPECT_EQ(back.GetKind(), 2);
    EXPECT_EQ(back.GetValues(), t->GetValues());
    EXPECT_EQ(Saved(back), text);

    struct Case {
        const char* body;
        int result;
        int values;
    };
    // In the last row '1' and '3' are kept and b=2 is dropped, which leaves two values. The
    // refused rows leave the value list empty.
    const Case cases[] = {
        {"Name='X'\n", -1, 0},                                    // no data item
        {"Name='X'\nLoadPullTunerDatas='1'\n", -1, 0},            // not a function item
        {"Name='X'\nLoadPullTunerDatas(7, '1')\n", -1, 0},         // kind outside the table
        {"Name='X'\nLoadPullTunerDatas()\n", -1, 0},               // no kind
        {"Name='X'\nLoadPullTunerDatas(1, '1', b=2, '3')\n", 0, 2},  // a named argument is skipped
    };
    for (const Case& c : cases) {
        const io::CBlock b = Parse(std::string("{ 'loadpulltunerblock'\n") + c.body + "} 'loadpulltunerblock'\n");
        CIPortLPT r(design);
        EXPECT_EQ(r.ReadFromBlock(b), c.result) << c.body;
        // The name is read even when the data item is refused, so it is checked for the rows that
        // return -1 as well.
        EXPECT_EQ(r.GetName(), AString(L"X")) << c.body;
        EXPECT_EQ(static_cast<int>(r.GetValues().size()), c.values) << c.body;
    }
}

TEST_F(TunerTest, PortFollowsRenameAndRemovalWithUndo)
{
    CIPortLPT* t = Tuner(L"T1", 0, Numbers(3));
    ASSERT_TRUE(mgr->AddDataBlock(instance, t));
    CCSPort* port = Port(L"P1", L"T1");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(t->GetOwnerPort(), port);  // linked when the port is added

    std::unique_ptr<CIPortLPT> clone(static_cast<CIPortLPT*>(t->Clone()));
    // The clone copies the values but not the link, so the port still belongs to the original
    // block alone.
    EXPECT_EQ(clone->GetOwnerPort(), nullptr);
    EXPECT_EQ(clone->GetValues(), t->GetValues());

    ASSERT_TRUE(design->ExecCommand(new CRenameDataBlockCmd(instance, t, mgr, L"Tnew")));
    EXPECT_EQ(PortTuner(L"P1"), AString(L"Tnew"));
    EXPECT_EQ(t->GetOwnerPort(), port);
    // One undo takes back both the block's name and the port's property, so the two cannot drift
    // apart.
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(t->GetName(), AString(L"T1"));
    EXPECT_EQ(PortTuner(L"P1"), AString(L"T1"));
    ASSERT_TRUE(design->Redo());
    EXPECT_EQ(PortTuner(L"P1"), AString(L"Tnew"));

    ASSERT_TRUE(mgr->DeleteDataBlock(instance, t));
    EXPECT_EQ(PortTuner(L"P1"), AString(L"<absent>"));
    ASSERT_TRUE(design->Undo());
    // Undo brings back the same object, not a copy, so the pointer t stays valid for the steps
    // below.
    EXPECT_EQ(mgr->FindBlock(L"Tnew"), t);
    EXPECT_EQ(PortTuner(L"P1"), AString(L"Tnew"));
    // The block came back linked: the port still follows it.
    mgr->RenameDataBlock(instance, t, L"T3");
    EXPECT_EQ(PortTuner(L"P1"), AString(L"T3"));

    // Naming a tuner links it; naming another releases the first.
    CIPortLPT* t2 = Tuner(L"T2", 1, {});
    ASSERT_TRUE(mgr->AddDataBlock(instance, t2));
    // DoIt ignores what SetTunerName returns and reports success. The name is kept as a bare
    // pointer, so it must outlive the command; the string literals passed below do.
    struct SetTuner : BrevixCommand {
        SetTuner(IProject* p, CCSPort* port, const wchar_t* name) : BrevixCommand(p), port(port), name(name) {}
        bool DoIt() override { return port->SetTunerName(name, this), true; }
        CCSPort* port;
        const wchar_t* name;
    };
    // Sets the link directly, so that the null owner checked after the command shows a release.
    t->SetOwnerPort(port);
    ASSERT_TRUE(design->ExecCommand(new SetTuner(&project, port, L"T2")));
    EXPECT_EQ(t->GetOwnerPort(), nullptr);
    EXPECT_EQ(t2->GetOwnerPort(), port);
    // An empty name releases the tuner and removes the property, as the "<absent>" result shows.
    ASSERT_TRUE(design->ExecCommand(new SetTuner(&project, port, L"")));
    EXPECT_EQ(t2->GetOwnerPort(), nullptr);
    EXPECT_EQ(PortTuner(L"P1"), AString(L"<absent>"));
}

TEST_F(TunerTest, SavedTunerReopensWholeAndLinked)
{
    ASSERT_TRUE(mgr->AddDataBlock(instance, Tuner(L"T1", 1, Numbers(6))));
    ASSERT_NE(Port(L"P1", L"T1"), nullptr);
    io::CBlock saved(L"Design");
    ASSERT_TRUE(design->WriteItem(saved, false, 0));
    const std::string text = io::WriteBlockText(saved);

    auto* again = new COrvelSimDesign(nullptr, &project, L"", true);
    project.AddDesign(again);
    again->ReadItem(Parse(text), 0, nullptr);
    auto* t = dynamic_cast<CIPortLPT*>(again->GetDataBlockMgr()->FindBlock(L"T1"));
    ASSERT_NE(t, nullptr) << text;
    EXPECT_EQ(t->GetKind(), 1);
    EXPECT_EQ(t->GetValues(), Numbers(6));
    // Stops the test here if the port was not read back, since the next line indexes the first
    // port.
    ASSERT_EQ(again->GetPortMgr()->GetPorts().size(), 1u);
    // The link is a pointer, so it has to be made anew on reading: it must lead to the reopened
    // design's own port, not to the first design's.
    EXPECT_EQ(t->GetOwnerPort(), again->GetPortMgr()->GetPorts()[0]);
    io::CBlock savedAgain(L"Design");
    ASSERT_TRUE(again->WriteItem(savedAgain, false, 0));
    EXPECT_EQ(io::WriteBlockText(savedAgain), text);
}

// The values a kind takes, as the field table says: a stored block keeps what it holds and
// tells the first value or the count its kind refuses, naming the block.
TEST_F(TunerTest, ValuesOfTheKindAreTold)
{
    // The IDEAL rows take none, two or four values and refuse one or three. Entries are counted
    // from 1, and a refusal here may be just a part of the full message.
    const struct {
        int kind;
        std::vector<AString> values;
        const wchar_t* refusal;  // null: taken
    } cases[] = {
        {CIPortLPT::kIdeal, {L"0.5", L"30"}, nullptr},
        {CIPortLPT::kIdeal, {L"0.5", L"30", L"1", L"-2"}, nullptr},
        {CIPortLPT::kIdeal, {L"5", L"6", L"30"}, L"the IDEAL tuner: the values: 3 entries"},
        {CIPortLPT::kIdeal, {L"0.5"}, L"1 entry"},
        {CIPortLPT::kIdeal, {}, nullptr},
        {CIPortLPT::kIdeal, {L"nan", L"30"}, L"entry 1: 'nan' is not a finite number."},
        {CIPortLPT::kIdeal, {L"0.5", L"5ns"}, L"entry 2: '5ns' is not a number written in decimal."},
        {CIPortLPT::kIdeal, {L"", L"30"}, L"entry 1: The value is empty."},
        {CIPortLPT::kIdealA, {L"1", L"2", L"3", L"4", L"5", L"6"}, nullptr},
        {CIPortLPT::kIdealA, {L"x", L"30"}, L"entry 1: 'x'"},
        {CIPortLPT::kDbSlug, {}, nullptr},
        {CIPortLPT::kDbSlug, {L"10", L"0", L"50"}, L"3 entries"},
    };
    for (const auto& c : cases) {
        const AString why = CIPortLPT::CheckValues(design, c.kind, c.values);
        if (!c.refusal) {
            EXPECT_TRUE(why.IsEmpty()) << why.UTF8();
            continue;
        }
        EXPECT_NE(why.Find(c.refusal), -1) << why.UTF8();
        std::unique_ptr<CIPortLPT> t(Tuner(L"T1", c.kind, c.values));
        // The block's own error is the CheckValues text with the design and block names put in
        // front.
        EXPECT_EQ(t->GetValueError(), L"Design 'D1', data block 'T1': " + why);
        EXPECT_EQ(t->GetScriptRefusal(), t->GetValueError());
    }
    // A stored block with such values reads as stored: the project keeps them.
    CIPortLPT read(design);
    // Reading succeeds although both values would be refused: unlike a kind outside the table, a
    // bad value does not make the block unusable. It is told only when GetValueError is asked,
    // which names 'nan', the first bad entry.
    EXPECT_EQ(read.ReadFromBlock(Parse("{ 'loadpulltunerblock'\n\tName='T2'\n\tLoadPullTunerDatas(0, 'nan', '5ns')\n} "
                                       "'loadpulltunerblock'\n")),
              0);
    EXPECT_EQ(read.GetValues(), (std::vector<AString>{L"nan", L"5ns"}));
    EXPECT_NE(read.GetValueError().Find(L"'nan'"), -1);
}
