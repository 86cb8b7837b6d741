// The one-tone harmonic-balance setup: its ".HB" statement, its stored block in both
// layouts, and the copies the commands make.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "setups/OrvelSimSetupMgr.h"
#include "platform/host/design/Project.h"
#include "setups/HB1ToneSetup.h"
#include "setups/tests/SetupsTestDesktop.h"

namespace {

// A parse error is recorded without ending the test, so callers check the child block they look up
// before they dereference it.
io::CBlock Parse(const std::string& text)
{
    io::CBlock block;
    const io::CBlockReadResult r = io::ReadBlockText(text, block);
    EXPECT_TRUE(r.ok) << r.message;
    return block;
}

class HB1ToneTest : public SetupsDesktopTest {
protected:
    HB1ToneTest() : design(nullptr, &project, L"D", true) {}
    // The statement alone (no options, no alter block, no outputs).
    static AString Statement(CHB1ToneSetup& setup)
    {
        AString text;
        setup.GetNetlistText(text);
        return text;
    }
    // Gives the sweeps as "name=data" in their stored order, which lets one comparison cover
    // names, texts and order. The pointers collected on the way still belong to the setup and are
    // not deleted here.
    std::vector<AString> SweepNames(CHB1ToneSetup& setup)
    {
        std::vector<SweepDefinition*> sweeps;
        setup.GetSweepDefinitions(sweeps);
        std::vector<AString> names;
        for (SweepDefinition* s : sweeps) names.push_back(s->GetVariableName() + L"=" + s->GetSweepText());
        return names;
    }

    // Has to stay above design, which takes its address in the constructor and is destroyed before
    // it.
    CProject project{L"P"};
    COrvelSimDesign design;
};

TEST_F(HB1ToneTest, NewSetupStatementAndFactoryRow)
{
    std::unique_ptr<CDataBlock> made(design.CreateDataBlock(CHB1ToneSetup::kType));
    auto* setup = dynamic_cast<CHB1ToneSetup*>(made.get());
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GetType(), 9);
    // A new setup is already complete: harmonic 7 and a tone of 1GHz, written as a plain number.
    // The method and refinement lines are absent because their texts are empty.
    EXPECT_EQ(Statement(*setup), AString(L".HB MAXK=7 \n+ TONES=1000000000\n\n"));
    std::vector<Variable*> variables;
    EXPECT_EQ(setup->GetIntrinsicVariables(variables), 1);
    std::vector<int> harmonics;
    setup->GetMaxHarmonics(harmonics);
    EXPECT_EQ(harmonics, std::vector<int>{7});
}

TEST_F(HB1ToneTest, StatementForms)
{
    CHB1ToneSetup setup(&design);
    // Both solver lines are written between the MAXK line and the tone, whatever the order of the
    // setter calls.
    setup.SetMethod(L"Shooting");
    setup.SetAutoRefineSolution(L"Yes");
    setup.SetMaxHarmonic(9);
    EXPECT_EQ(Statement(setup), AString(L".HB MAXK=9 \n+ METHOD=Shooting\n+ AUTO_REFINE_SOLUTION=Yes\n"
                                        L"+ TONES=1000000000\n\n"));

    CHB1ToneSetup swept(&design);
    swept.SetTone(L"fin");
    swept.AddSweepDefinition(new SweepDefinition(L"$p", L"LIN 0 1 0.5"));
    // A range followed by a further value cannot be written as start, stop and step, so it is
    // expanded into points: 0, 0.5 and 1 from the range and then 3, which makes "POI 4 0 0.5 1 3".
    swept.AddSweepDefinition(new SweepDefinition(L"x", L"LIN 0 1 0.5 3"));
    swept.AddSweepDefinition(new SweepDefinition(L"y", L"4"));
    EXPECT_EQ(Statement(swept), AString(L".HB MAXK=7 \n+ TONES='fin'\n+ SWEEP \n+ _$p 0 1 0.5\n"
                                        L"+ x POI 4 0 0.5 1 3\n+ y POI 1 4\n\n"));

    // A quote in an expression cannot end it early (a line break keeps the statement from
    // being built: test_statement_texts).
    swept.SetTone(L"a'b .include x");
    // Setting an empty list removes the three sweeps added above, so the next statement shows the
    // tone alone. The quote inside it is dropped and the rest of the text stays within the quotes.
    swept.SetSweepDefinitions({});
    EXPECT_EQ(Statement(swept), AString(L".HB MAXK=7 \n+ TONES='ab .include x'\n\n"));
}

TEST_F(HB1ToneTest, WriteReadAndAssignKeepEveryField)
{
    CHB1ToneSetup setup(&design);
    setup.SetName(L"HB1");
    setup.SetTone(L"2.5GHz");
    setup.SetMaxHarmonic(11);
    setup.SetMethod(L"HB");
    setup.SetAutoRefineSolution(L"No");
    setup.SetHarmonicsText(L"V(out)");
    setup.AddSweepDefinition(new SweepDefinition(L"x", L"1 2"));
    io::CBlock out(L"SimSetups");
    ASSERT_TRUE(setup.Write(out));
    const std::string text = io::WriteBlockText(out);
    // The current layout stores the harmonic, tone, method and refinement in this order; the
    // harmonics text and the sweeps are stored outside this item.
    EXPECT_NE(text.find("HB1ToneData(11, '2.5GHz', 'HB', 'No')"), std::string::npos) << text;

    const io::CBlockPtr own = Parse(text).FindBlock(L"SimSetup");
    ASSERT_TRUE(own);
    CHB1ToneSetup read(&design);
    EXPECT_EQ(read.ReadFromBlock(*own), io::kReadOK);
    std::unique_ptr<MUndoableObject> copy(read.Clone());
    // The read setup and its clone go through the same checks. The list needs both pointers to
    // have one type, hence the cast from the undo base class.
    for (auto* s : {&read, static_cast<CHB1ToneSetup*>(copy.get())}) {
        EXPECT_EQ(s->GetName(), AString(L"HB1"));
        EXPECT_EQ(s->GetTone(), AString(L"2.5GHz"));
        EXPECT_EQ(s->GetMaxHarmonic(), 11);
        EXPECT_EQ(s->GetMethod(), AString(L"HB"));
        EXPECT_EQ(s->GetAutoRefineSolution(), AString(L"No"));
        EXPECT_EQ(s->GetHarmonicsText(), AString(L"V(out)"));
        EXPECT_EQ(SweepNames(*s), std::vector<AString>{AString(L"x=1 2")});
    }
}

TEST_F(HB1ToneTest, ReadingOlderAndDamagedBlocks)
{
    // Two sweeps name the tone variable, once in lower and once in upper case. Both spellings
    // count as F1, so the first one in the block supplies the tone, here 2GHz, and the second
    // stays an ordinary sweep.
    const std::string sweeps =
        "  { 'SweepDefinition'\n    Variable='a'\n    Data='1 2'\n  } 'SweepDefinition'\n"
        "  { 'SweepDefinition'\n    Variable='f1'\n    Data='2GHz'\n  } 'SweepDefinition'\n"
        "  { 'SweepDefinition'\n    Variable='F1'\n    Data='3GHz'\n  } 'SweepDefinition'\n";
    const struct {
        const char* data;
        const char* sweepData;  // the first F1 sweep's text
        io::ReadError result;
        const wchar_t* tone;
        std::vector<AString> sweeps;
    } cases[] = {
        {"HB1ToneData(5)", nullptr, io::kReadOK, L"2GHz", {AString(L"a=1 2"), AString(L"F1=3GHz")}},
        {"HB1ToneData(5, '4GHz')", nullptr, io::kReadOK, L"4GHz",
         {AString(L"a=1 2"), AString(L"f1=2GHz"), AString(L"F1=3GHz")}},
        // An F1 sweep without a single value carries no tone and stays.
        {"HB1ToneData(5)", "LIN 1GHz 2GHz 0.5GHz", io::kReadOK, L"1GHz",
         {AString(L"a=1 2"), AString(L"f1=LIN 1GHz 2GHz 0.5GHz"), AString(L"F1=3GHz")}},
        {"HB1ToneData('x')", nullptr, io::kReadPartDropped, L"1GHz", {}},
        {"HB1ToneData=5", nullptr, io::kReadPartDropped, L"1GHz", {}},
        {"Other(5)", nullptr, io::kReadPartDropped, L"1GHz", {}},
    };
    for (const auto& c : cases) {
        // A copy per row, because the replacement below changes the text and the next row has to
        // start from the original again.
        std::string s = sweeps;
        if (c.sweepData)
            s.replace(s.find("2GHz"), 4, c.sweepData);
        const io::CBlock block = Parse("{ 'SimSetups'\n{ 'SimSetup'\n  Name='H'\n  " + std::string(c.data) +
                                       "\n" + s + "} 'SimSetup'\n} 'SimSetups'\n");
        const io::CBlockPtr own = block.FindBlock(L"SimSetup");
        ASSERT_TRUE(own);
        CHB1ToneSetup setup(&design);
        EXPECT_EQ(setup.ReadFromBlock(*own), c.result) << c.data;
        // 1GHz is the tone of a new setup, so it is expected both where the item is unusable and
        // where the F1 sweep is a range that gives no tone.
        EXPECT_EQ(setup.GetTone(), AString(c.tone)) << c.data;
        EXPECT_EQ(SweepNames(setup), c.sweeps) << c.data;
        // 5 is the stored harmonic and 7 the one a new setup starts with, so the value tells
        // whether the data item was taken.
        EXPECT_EQ(setup.GetMaxHarmonic(), c.result == io::kReadOK ? 5 : 7) << c.data;
    }
}

TEST_F(HB1ToneTest, SetupManagerReadsGoodBlocksAndKeepsUnusableOnesAsStored)
{
    // Both blocks carry type code 9 and so lead to the same class; what separates them is whether
    // their data item reads.
    const io::CBlock block = Parse(
        "{ 'SimSetups'\n"
        "{ 'SimSetup'\n  DataBlockID=9\n  Name='Good'\n  HB1ToneData(3, '5GHz')\n} 'SimSetup'\n"
        "{ 'SimSetup'\n  DataBlockID=9\n  Name='Bad'\n  HB1ToneData('x')\n} 'SimSetup'\n"
        "} 'SimSetups'\n");
    COrvelSimSetupMgr& setups = *design.GetSetupMgr();
    setups.ReadSetups(block);
    // The name is stored as "Good" and asked for as "good", so the lookup has to ignore case.
    auto* good = dynamic_cast<CHB1ToneSetup*>(setups.GetByName(L"good"));
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->GetTone(), AString(L"5GHz"));
    EXPECT_EQ(good->GetMaxHarmonic(), 3);
    EXPECT_EQ(setups.GetByName(L"Bad"), nullptr);
    io::CBlock out(L"SimSetups");
    ASSERT_TRUE(setups.WriteSetups(out));
    const std::string text = io::WriteBlockText(out);
    // The good block was stored with two arguments and is written with four: the absent method and
    // refinement become empty texts. This shows that it was written from the setup and not from
    // its stored text.
    EXPECT_NE(text.find("HB1ToneData(3, '5GHz', '', '')"), std::string::npos) << text;
    // The unusable block comes back with its argument unchanged, although no setup exists for it.
    EXPECT_NE(text.find("HB1ToneData('x')"), std::string::npos) << text;
}

}  // namespace
