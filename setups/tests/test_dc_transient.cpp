// The DC and transient setups: their ".DC" and ".TRAN" statements, their stored blocks
// (damaged ones included), the factory rows and the copies the commands make.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
#include "setups/DCSetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/TransientSetup.h"
#include "setups/tests/SetupsTestDesktop.h"
#include "ui/setup/OrvelSimSetCoverPage.h"

#include <memory>
#include <string>

namespace {

// A failed read is recorded as a non-fatal failure with the parser's message and the block is
// still returned, so a caller that needs a child block has to test the pointer it finds.
io::CBlock Parse(const std::string& text)
{
    io::CBlock block;
    const io::CBlockReadResult r = io::ReadBlockText(text, block);
    EXPECT_TRUE(r.ok) << r.message;
    return block;
}

// GoogleTest builds this fixture anew for each test. Setups made in a test body point at design,
// and being locals they are destroyed before the fixture's members.
class DCTransientTest : public SetupsDesktopTest {
protected:
    DCTransientTest() : design(nullptr, &project, L"D", true) {}
    static AString Statement(COrvelSimSetup& setup)
    {
        AString text;
        setup.GetNetlistText(text);
        return text;
    }
    // The setup writes itself as a "SimSetup" child of the "SimSetups" block given here, so the
    // returned text has both levels, and a reader has to find the inner block first.
    static std::string Written(COrvelSimSetup& setup)
    {
        io::CBlock out(L"SimSetups");
        EXPECT_TRUE(setup.Write(out));
        return io::WriteBlockText(out);
    }
    // Writes the setup, reads the text into a fresh setup of the same kind and answers it.
    template <class Setup>
    std::unique_ptr<Setup> RoundTrip(Setup& setup)
    {
        // The parsed outer block is a temporary that ends with this statement, while the child is
        // read further down, so the pointer has to keep the child alive by itself.
        const io::CBlockPtr own = Parse(Written(setup)).FindBlock(L"SimSetup");
        // A fatal assertion cannot be used in a function that returns a value, which is why this
        // check goes on and the read below is guarded by its own test of the pointer.
        EXPECT_TRUE(own);
        auto read = std::make_unique<Setup>(&design);
        if (own) {
            EXPECT_EQ(read->ReadFromBlock(*own), io::kReadOK);
        }
        return read;
    }

    // Members are built in the order of their declaration and design receives this object's
    // address, so the project has to stay above design; on teardown design then goes first.
    CProject project{L"P"};
    COrvelSimDesign design;
};

// The type codes are written as plain numbers instead of the class constants, because stored
// blocks carry them as DataBlockID: a changed constant would still agree with itself but would no
// longer read saved projects.
TEST_F(DCTransientTest, FactoryRowsAndKinds)
{
    const struct {
        int type;
        const wchar_t* keyword;
        const wchar_t* typeName;
        int kind;
        int group;
        const wchar_t* add;
        const wchar_t* edit;
    } rows[] = {
        {15, L".DC", L"DCAnalysis", kAnalysisDC, 0, L"AddDCAnalysis", L"EditDCAnalysis"},
        {10, L".TRAN", L"Transient", kAnalysisTRAN, 2, L"AddTransient", L"EditTransient"},
    };
    for (const auto& r : rows) {
        // The factory hands back a raw pointer, and the unique_ptr takes it at once so that a
        // fatal check further down does not leak it.
        std::unique_ptr<CDataBlock> made(design.CreateDataBlock(r.type));
        auto* setup = dynamic_cast<COrvelSimSetup*>(made.get());
        ASSERT_NE(setup, nullptr) << r.type;
        EXPECT_EQ(setup->GetType(), r.type);
        EXPECT_EQ(setup->GetNetlistKeyword(), AString(r.keyword));
        EXPECT_EQ(setup->GetTypeName(), AString(r.typeName));
        EXPECT_EQ(setup->GetAnalysisKind(), r.kind);
        EXPECT_EQ(setup->GetOptionGroup(), r.group);
        EXPECT_EQ(setup->GetAddScriptCommand(), AString(r.add));
        EXPECT_EQ(setup->GetEditScriptCommand(), AString(r.edit));
        EXPECT_FALSE(setup->IsDCBiasRun());
        std::vector<Variable*> variables;
        EXPECT_EQ(setup->GetIntrinsicVariables(variables), 1);
        EXPECT_EQ(variables.size(), 1u);
    }
    // The rows above look at the setup through its base class; these two lines pin the concrete
    // class. The temporary unique_ptr lives to the end of the full expression, so the cast still
    // sees a live object.
    EXPECT_NE(dynamic_cast<CDCSetup*>(std::unique_ptr<CDataBlock>(design.CreateDataBlock(15)).get()), nullptr);
    EXPECT_NE(dynamic_cast<CTransientSetup*>(std::unique_ptr<CDataBlock>(design.CreateDataBlock(10)).get()), nullptr);
}

// The setup wizard offers both kinds under the type codes the factory builds them for.
TEST_F(DCTransientTest, WizardOffersBothKinds)
{
    // The block type is the search key into the wizard's table; the display text and the statement
    // keyword are the two things then checked against it, the keyword through a setup that the
    // factory really builds.
    const struct {
        const wchar_t* type;
        int blockType;
        const wchar_t* keyword;
    } kinds[] = {{L"DC Analysis", CDCSetup::kType, L".DC"}, {L"Transient Analysis", CTransientSetup::kType, L".TRAN"}};
    for (const auto& k : kinds) {
        const AnalysisTypeRow* row = nullptr;
        // The rows are taken by reference because the kept pointer must point into the table and
        // not at a loop copy. Were two rows to share a block type, the later one would be picked.
        for (const AnalysisTypeRow& r : AnalysisTypeTable)
            if (r.blockType == k.blockType)
                row = &r;
        ASSERT_NE(row, nullptr) << k.blockType;
        EXPECT_EQ(AString(row->type), AString(k.type));
        std::unique_ptr<CDataBlock> made(design.CreateDataBlock(row->blockType));
        auto* setup = dynamic_cast<COrvelSimSetup*>(made.get());
        ASSERT_NE(setup, nullptr) << k.blockType;
        EXPECT_EQ(setup->GetNetlistKeyword(), AString(k.keyword));
    }
}

TEST_F(DCTransientTest, StatementForms)
{
    // A setup without sweeps or times still writes its keyword, and the blank line that ends a
    // statement stays in each form below.
    CDCSetup dc(&design);
    EXPECT_EQ(Statement(dc), AString(L".DC\n\n"));
    // A lone LIN range is written as its start, stop and step without the word LIN, so "LIN 0 1
    // 0.5" becomes "0 1 0.5".
    dc.AddSweepDefinition(new SweepDefinition(L"vdd", L"LIN 0 1 0.5"));
    EXPECT_EQ(Statement(dc), AString(L".DC\n+ SWEEP \n+ vdd 0 1 0.5\n\n"));

    CTransientSetup tran(&design);
    EXPECT_EQ(Statement(tran), AString(L".TRAN\n\n"));
    tran.SetStepStop(L"0.1ns", L"10ns");
    EXPECT_EQ(Statement(tran), AString(L".TRAN 0.1ns 10ns\n\n"));
    // Listed values are written as POI with their count in front, so "1 2" becomes "POI 2 1 2". A
    // variable name that starts with a dollar sign gets an underscore before it.
    tran.AddSweepDefinition(new SweepDefinition(L"$p", L"1 2"));
    EXPECT_EQ(Statement(tran), AString(L".TRAN 0.1ns 10ns\n+ SWEEP \n+ _$p POI 2 1 2\n\n"));

    // Several pairs: the one with the greatest step text is written, a repeated step keeps
    // the first stop time, and the page's single pair replaces them all.
    CTransientSetup several(&design);
    // The pairs are held in a map from step to stop. After the three calls it holds 1ps with 1ns
    // and 2ps with 5ns; the 9ns finds 2ps already present and is dropped, hence the size of 2
    // below.
    several.AddStepStop(L"1ps", L"1ns");
    several.AddStepStop(L"2ps", L"5ns");
    several.AddStepStop(L"2ps", L"9ns");
    EXPECT_EQ(Statement(several), AString(L".TRAN 2ps 5ns\n\n"));
    EXPECT_EQ(several.GetStepStopMap().size(), 2u);
    // Were the old pairs kept here, 2ps would still be the greatest step and the statement would
    // go on reading "2ps 5ns".
    several.SetStepStop(L"1ps", L"3ns");
    EXPECT_EQ(Statement(several), AString(L".TRAN 1ps 3ns\n\n"));
}

TEST_F(DCTransientTest, EveryKindRoundTrips)
{
    CDCSetup dc(&design);
    dc.SetName(L"DC1");
    dc.AddSweepDefinition(new SweepDefinition(L"x", L"1 2"));
    // Left without a name, sweep or bias flag, so that the round trip also covers a block with
    // nothing optional in it; emptyTran does the same for the transient kind.
    CDCSetup plainDC(&design);
    CTransientSetup tran(&design);
    tran.SetName(L"T1");
    tran.AddStepStop(L"0.1ns", L"10ns");
    // The stop time may be a variable name: it is stored as the given text and not turned into a
    // number.
    tran.AddStepStop(L"1ns", L"tstop");
    tran.AddSweepDefinition(new SweepDefinition(L"y", L"LIN 0 1 0.5"));
    CTransientSetup emptyTran(&design);

    const std::string tranText = Written(tran);
    // The pairs are stored flattened into one argument list, step then stop, in the order of the
    // map's keys, so reading has to take the arguments two at a time.
    EXPECT_NE(tranText.find("TransientData('0.1ns', '10ns', '1ns', 'tstop')"), std::string::npos) << tranText;
    EXPECT_NE(Written(emptyTran).find("TransientData()"), std::string::npos) << Written(emptyTran);

    for (COrvelSimSetup* s : std::initializer_list<COrvelSimSetup*>{&dc, &plainDC, &tran, &emptyTran}) {
        std::unique_ptr<COrvelSimSetup> read;
        // RoundTrip makes a fresh object of its template type, so the concrete class must be known
        // at the call. The list holds just these two kinds, which makes the static cast in the
        // other branch valid.
        if (auto* d = dynamic_cast<CDCSetup*>(s))
            read = RoundTrip(*d);
        else
            read = RoundTrip(*static_cast<CTransientSetup*>(s));
        EXPECT_EQ(Written(*read), Written(*s));
        EXPECT_EQ(Statement(*read), Statement(*s));
        // The clone is taken from the setup that was read, not from the original, so one
        // comparison with the original text covers writing, reading and cloning together.
        std::unique_ptr<MUndoableObject> copy(read->Clone());
        auto* copied = dynamic_cast<COrvelSimSetup*>(copy.get());
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(Written(*copied), Written(*s));
        EXPECT_EQ(copied->GetName(), s->GetName());
    }
}

TEST_F(DCTransientTest, BiasRunFlagIsNeitherStoredNorCopied)
{
    CDCSetup dc(&design);
    dc.SetName(L"Bias");
    // The text is taken before the flag is set, to serve as the reference: a flag that reached the
    // stored block would make the second text differ.
    const std::string plain = Written(dc);
    dc.SetDCBiasRun(true);
    EXPECT_TRUE(dc.IsDCBiasRun());
    EXPECT_EQ(Written(dc), plain);
    std::unique_ptr<MUndoableObject> copy(dc.Clone());
    EXPECT_FALSE(dynamic_cast<CDCSetup*>(copy.get())->IsDCBiasRun());
    CDCSetup target(&design);
    // The target's flag is set before the assignment from a copy whose flag is false. It must
    // still be true afterwards, while the name does come over, so Assign leaves the flag alone
    // instead of copying or resetting it.
    target.SetDCBiasRun(true);
    target.Assign(copy.get());
    EXPECT_TRUE(target.IsDCBiasRun());
    EXPECT_EQ(target.GetName(), AString(L"Bias"));
}

TEST_F(DCTransientTest, ReadingTransientData)
{
    // The sweep stands after the transient item in the block. Rows whose item cannot be used
    // expect a statement without a SWEEP line, since reading ends before the sweep is reached.
    const std::string sweep = "  { 'SweepDefinition'\n    Variable='a'\n    Data='1 2'\n  } 'SweepDefinition'\n";
    const struct {
        const char* data;
        io::ReadError result;
        const wchar_t* statement;
    } cases[] = {
        {"TransientData('0.1ns', '10ns')", io::kReadOK, L".TRAN 0.1ns 10ns\n+ SWEEP \n+ a POI 2 1 2\n\n"},
        {"TransientData()", io::kReadOK, L".TRAN\n+ SWEEP \n+ a POI 2 1 2\n\n"},
        // One pair, then a step with nothing after it.
        {"TransientData('0.1ns', '10ns', '1ns')", io::kReadPartDropped, L".TRAN 0.1ns 10ns\n\n"},
        // A step that does not read is skipped; the next argument starts the next pair.
        {"TransientData(5, '1ns', '2ns')", io::kReadOK, L".TRAN 1ns 2ns\n+ SWEEP \n+ a POI 2 1 2\n\n"},
        {"TransientData('1ns', 5)", io::kReadPartDropped, L".TRAN\n\n"},
        {"TransientData(5)", io::kReadPartDropped, L".TRAN\n\n"},
        {"TransientData='1ns'", io::kReadPartDropped, L".TRAN\n\n"},
        {"Other('1ns', '2ns')", io::kReadPartDropped, L".TRAN\n\n"},
    };
    for (const auto& c : cases) {
        // The name comes before the item under test, which is why it is expected to be read in the
        // failing rows too.
        const io::CBlock block =
            Parse("{ 'SimSetups'\n{ 'SimSetup'\n  Name='T'\n  " + std::string(c.data) + "\n" + sweep +
                  "} 'SimSetup'\n} 'SimSetups'\n");
        const io::CBlockPtr own = block.FindBlock(L"SimSetup");
        ASSERT_TRUE(own);
        CTransientSetup setup(&design);
        // A failing read does not roll back: with '0.1ns', '10ns', '1ns' the complete first pair
        // stays in the setup and is written, although the result reports a dropped part.
        EXPECT_EQ(setup.ReadFromBlock(*own), c.result) << c.data;
        EXPECT_EQ(setup.GetName(), AString(L"T")) << c.data;
        EXPECT_EQ(Statement(setup), AString(c.statement)) << c.data;
    }

    // A DC block reads whatever it holds.
    CDCSetup dc(&design);
    // An empty block is enough for the DC kind, as it has no data item of its own that could be
    // absent; the name then stays empty.
    EXPECT_EQ(dc.ReadFromBlock(io::CBlock(L"SimSetup")), io::kReadOK);
    EXPECT_EQ(dc.GetName(), AString());
}

TEST_F(DCTransientTest, SetupManagerKeepsAnUnusableTransientBlockAsStored)
{
    // DataBlockID selects the class that is built for a block: 15 gives the DC setup and 10 the
    // transient one. The third block ends in a step without a stop time.
    const io::CBlock block = Parse(
        "{ 'SimSetups'\n"
        "{ 'SimSetup'\n  DataBlockID=15\n  Name='Op'\n} 'SimSetup'\n"
        "{ 'SimSetup'\n  DataBlockID=10\n  Name='Good'\n  TransientData('1ps', '1ns')\n} 'SimSetup'\n"
        "{ 'SimSetup'\n  DataBlockID=10\n  Name='Bad'\n  TransientData('1ps', '1ns', '2ps')\n} 'SimSetup'\n"
        "} 'SimSetups'\n");
    COrvelSimSetupMgr& setups = *design.GetSetupMgr();
    setups.ReadSetups(block);
    EXPECT_NE(dynamic_cast<CDCSetup*>(setups.GetByName(L"Op")), nullptr);
    auto* good = dynamic_cast<CTransientSetup*>(setups.GetByName(L"Good"));
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(Statement(*good), AString(L".TRAN 1ps 1ns\n\n"));
    // A block whose read reports a dropped part gives no setup, so commands cannot find it by name
    // and cannot store a shortened version over it.
    EXPECT_EQ(setups.GetByName(L"Bad"), nullptr);
    // The next save writes the unusable block back as it was read: nothing is lost.
    io::CBlock out(L"SimSetups");
    ASSERT_TRUE(setups.WriteSetups(out));
    const std::string text = io::WriteBlockText(out);
    EXPECT_NE(text.find("TransientData('1ps', '1ns', '2ps')"), std::string::npos) << text;
    // The closing bracket right after '1ns' matters: the text kept for the bad block goes on with
    // '2ps' there, so this match can come only from the good setup.
    EXPECT_NE(text.find("TransientData('1ps', '1ns')"), std::string::npos) << text;
}

}  // namespace

namespace {

// A script's edit reads its block into a copy of the setup: what the block holds replaces
// the copy's pairs and sweeps, nothing of the old ones stays behind to be stored.
TEST_F(DCTransientTest, ReadingIntoAHeldSetupReplacesItsPairsAndSweeps)
{
    CTransientSetup tran(&design);
    tran.SetStepStop(L"0.1ns", L"10ns");
    tran.AddSweepDefinition(new SweepDefinition(L"x", L"1 2"));
    // The text's outermost block is the "SimSetup" itself, so it is passed on directly without
    // looking up a child.
    ASSERT_EQ(tran.ReadFromBlock(Parse("{ 'SimSetup'\nName='T'\nTransientData('1ns', '20ns')\n"
                                       "{ 'SweepDefinition'\nVariable='y'\nData='3 4'\n} 'SweepDefinition'\n"
                                       "} 'SimSetup'\n")),
              io::kReadOK);
    // The whole map is compared, so a leftover 0.1ns pair would fail here even though it would not
    // show in a statement that writes the greatest step.
    EXPECT_EQ(tran.GetStepStopMap(), (CTransientSetup::StepStopMap{{L"1ns", L"20ns"}}));
    std::vector<SweepDefinition*> sweeps;
    tran.GetSweepDefinitions(sweeps);
    ASSERT_EQ(sweeps.size(), 1u);
    EXPECT_EQ(sweeps[0]->GetVariableName(), AString(L"y"));

    CDCSetup dc(&design);
    dc.AddSweepDefinition(new SweepDefinition(L"vdd", L"LIN 0 1 0.5"));
    // The block holds no sweep at all, and the held one must go all the same: reading clears the
    // list first instead of replacing it only when new sweeps arrive.
    ASSERT_EQ(dc.ReadFromBlock(Parse("{ 'SimSetup'\nName='D'\n} 'SimSetup'\n")), io::kReadOK);
    EXPECT_EQ(Statement(dc), AString(L".DC\n\n"));
}

}  // namespace
