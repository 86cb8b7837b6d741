// The N-tone harmonic-balance setup: its ".HB" statement, its stored block in both
// layouts, and its making from and matching against a host frequency solution definition;
// and the setup manager reading the kinds driven by several tones.
#include <gtest/gtest.h>

#include "platform/host/solution/HBLNAFreqSolutionDefinition.h"
#include "setups/EnvelopeSetup.h"
#include "setups/HBnToneSetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/PXFSetup.h"
#include "setups/tests/SetupKindTest.h"

namespace {

using setup_testing::ParseBlock;
using setup_testing::SetupBlock;
using setup_testing::Texts;

// The variable and data go between the quotes as they are, without escaping, so neither may
// contain a single quote.
std::string Sweep(const char* variable, const char* data)
{
    return std::string("  { 'SweepDefinition'\n    Variable='") + variable + "'\n    Data='" + data +
           "'\n  } 'SweepDefinition'\n";
}

// Tones "1GHz" .. and the map F1.. with the given harmonics.
void SetToneSet(CHBnToneSetup& setup, const std::vector<int>& harmonics)
{
    // For harmonics 5 and 3 this gives F1 with 5 and F2 with 3, the tones 1GHz and 2GHz, and a
    // count of 2. Tone keys count from 1 while the vector counts from 0, hence the added one.
    MaxkMap maxk;
    std::vector<AString> tones;
    for (size_t i = 0; i < harmonics.size(); ++i) {
        maxk.emplace(ToneKey(static_cast<int>(i + 1)), AString::Format(L"%d", harmonics[i]));
        tones.push_back(AString::Format(L"%dGHz", static_cast<int>(i + 1)));
    }
    setup.SetMaxkMap(maxk);
    setup.SetTones(tones);
    // The count is a field of its own and does not follow from the map or the tones, so a caller
    // has to set it together with them.
    setup.SetNumberOfTones(static_cast<int>(harmonics.size()));
}

class HBnToneTest : public SetupKindTest<CHBnToneSetup> {
protected:
    // Lists the sweeps as "name=data" in stored order, so that a sweep taken away as a tone shows
    // as a gap in the expected list.
    static std::vector<AString> SweepNames(CHBnToneSetup& setup)
    {
        std::vector<SweepDefinition*> sweeps;
        setup.GetSweepDefinitions(sweeps);
        std::vector<AString> names;
        for (SweepDefinition* s : sweeps)
            names.push_back(s->GetVariableName() + L"=" + s->GetSweepText());
        return names;
    }
};

TEST_F(HBnToneTest, FactoryRowsAndWhatTheKindAnswers)
{
    // The kind can be reached by its type code and by the keyword HB, and both ways must give the
    // same class. Both objects exist before the loop begins; the body takes ownership of each as
    // its first step.
    for (CDataBlock* made : {design.CreateDataBlock(CHBnToneSetup::kType), design.CreateSetupForKeyword(L"HB")}) {
        std::unique_ptr<CDataBlock> owned(made);
        auto* setup = dynamic_cast<CHBnToneSetup*>(made);
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(setup->GetType(), 17);
        EXPECT_EQ(setup->GetAnalysisKind(), kAnalysisHB);
        EXPECT_EQ(setup->GetTypeName(), AString(L"HBnTone"));
        EXPECT_EQ(setup->GetOptionGroup(), 6);
        EXPECT_EQ(setup->GetAddScriptCommand(), AString(L"AddHBnTone"));
        std::vector<Variable*> variables;
        EXPECT_EQ(setup->GetIntrinsicVariables(variables), 1);
        // A new setup has no tones: empty brackets, no tone line.
        EXPECT_EQ(Statement(*setup), AString(L".HB MAXK=[] \n\n"));
    }
}

TEST_F(HBnToneTest, StatementForms)
{
    // The method and the trim tolerance are set in all four rows, yet METHOD is expected with one
    // tone only and TRIM_TOL with three. The two-tone rows show that neither line is written
    // between these cases.
    const struct {
        const char* what;
        std::vector<int> harmonics;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> sweeps;
        AString statement;
    } cases[] = {
        {"two tones", {5, 3}, {}, L".HB MAXK=[5,3] \n+ AUTO_REFINE_SOLUTION=Yes\n+ TONES=[1000000000 2000000000]\n\n"},
        {"one tone: the method", {4}, {},
         L".HB MAXK=[4] \n+ METHOD=Shooting\n+ AUTO_REFINE_SOLUTION=Yes\n+ TONES=[1000000000]\n\n"},
        {"three tones: the trim tolerance with all its digits", {1, 2, 3}, {},
         L".HB MAXK=[1,2,3] \n+ AUTO_REFINE_SOLUTION=Yes\n+ TRIM_TOL=1.23456789e-07\n"
         L"+ TONES=[1000000000 2000000000 3000000000]\n\n"},
        {"sweeps after the tones", {7, 7}, {{L"$p", L"LIN 0 1 0.5"}, {L"y", L"4"}},
         L".HB MAXK=[7,7] \n+ AUTO_REFINE_SOLUTION=Yes\n+ TONES=[1000000000 2000000000]\n+ SWEEP \n+ _$p 0 1 0.5\n"
         L"+ y POI 1 4\n\n"},
    };
    for (const auto& c : cases) {
        CHBnToneSetup setup(&design);
        // Sets the count along with the harmonics and tones, and the count is what decides the
        // solver lines.
        SetToneSet(setup, c.harmonics);
        setup.SetMethod(L"Shooting");
        setup.SetAutoRefineSolution(L"Yes");
        // Nine significant digits, so that a statement written with a shorter number format would
        // lose some of them and fail the three-tone row.
        setup.SetTrimTolerance(1.23456789e-7);
        for (const auto& [name, data] : c.sweeps)
            setup.AddSweepDefinition(new SweepDefinition(name, data));
        EXPECT_EQ(Statement(setup), c.statement) << c.what;
    }

    // The tones' own texts: the two tones, an expression quoted without the
    // quote that would end it early.
    CHBnToneSetup setup(&design);
    // No method, refinement or tolerance is set here, so the statement goes straight from the
    // harmonics to the tones.
    setup.SetNumberOfTones(2);
    setup.SetMaxkMap({{L"F1", L"5"}, {L"F2", L"3"}});
    setup.SetTones(Texts({L"1GHz", L"1.1GHz"}));
    EXPECT_EQ(Statement(setup), AString(L".HB MAXK=[5,3] \n+ TONES=[1000000000 1100000000]\n\n"));
    // Replacing the two tones by one leaves the harmonics and the count as they were, so MAXK
    // still lists two values beside a single tone.
    setup.SetTones(Texts({L"f'x .end"}));
    EXPECT_EQ(Statement(setup), AString(L".HB MAXK=[5,3] \n+ TONES=['fx .end']\n\n"));
}

// With ten tones or more the harmonics follow the tones (tone 2 before tone 10), so that
// the simulator pairs each tone with its own highest harmonic.
TEST_F(HBnToneTest, TwelveTonesKeepTheirHarmonicsInToneOrder)
{
    CHBnToneSetup setup(&design);
    // Tone n gets harmonic n, so a wrong order shows at once: sorted as plain text the list would
    // start 1,10,11,12,2.
    SetToneSet(setup, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const AString statement = Statement(setup);
    // Compares the first line up to its line break; the space after the closing bracket belongs to
    // the statement.
    EXPECT_EQ(statement.Left(statement.Find(AString(L"\n"))), AString(L".HB MAXK=[1,2,3,4,5,6,7,8,9,10,11,12] "));
    EXPECT_NE(statement.Find(AString(L"+ TONES=[1000000000 2000000000 3000000000")), -1);
    std::vector<int> harmonics;
    // The harmonics handed out as numbers must follow the same tone order as the statement.
    setup.GetMaxHarmonics(harmonics);
    EXPECT_EQ(harmonics, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    // Keys that are not tone keys come after them; "F01" stays apart from "F1".
    const MaxkMap odd{{L"x", L"1"}, {L"F10", L"2"}, {L"F01", L"3"}, {L"F1", L"4"}, {L"F9", L"5"}};
    // Walking the map gives its own key order. F9 comes before F10 because the number after the F
    // is compared, F01 and F1 have the same number but remain two entries, and x, which is no tone
    // key, comes last.
    std::vector<AString> keys;
    for (const auto& entry : odd)
        keys.push_back(entry.first);
    EXPECT_EQ(keys, Texts({L"F01", L"F1", L"F9", L"F10", L"x"}));
}

TEST_F(HBnToneTest, WriteReadWriteAndCloneKeepEveryField)
{
    CHBnToneSetup setup(&design);
    setup.SetName(L"HBn");
    // Eleven tones, with the distinct harmonics 9 and 8 on F10 and F11, so that the stored order
    // of the two-digit keys can be seen in the text.
    SetToneSet(setup, {5, 3, 2, 1, 1, 1, 1, 1, 1, 9, 8});
    setup.SetMethod(L"HB");
    setup.SetAutoRefineSolution(L"No");
    setup.SetTrimTolerance(0.001);
    setup.SetHarmonicsText(L"V(out)");
    setup.AddSweepDefinition(new SweepDefinition(L"x", L"1 2"));
    const std::string first = Written(setup);
    // Four fixed arguments come first, namely the count, method, refinement and tolerance; the key
    // and harmonic pairs follow. The tones are stored in an item of their own.
    EXPECT_NE(first.find("HBnTone(11, 'HB', 'No', 0.001, 'F1', '5', 'F2', '3'"), std::string::npos) << first;
    EXPECT_NE(first.find("'F9', '1', 'F10', '9', 'F11', '8')"), std::string::npos) << first;
    EXPECT_NE(first.find("HBnValues('1GHz', '2GHz'"), std::string::npos) << first;

    CHBnToneSetup read(&design);
    ASSERT_EQ(read.ReadFromBlock(*ParseBlock(first).FindBlock(L"SimSetup")), io::kReadOK);
    // Comparing the texts covers the stored fields in one go, and a field that was not read back
    // would be missing or different in the second text.
    EXPECT_EQ(Written(read), first);
    EXPECT_EQ(Statement(read), Statement(setup));
    std::unique_ptr<MUndoableObject> copy(read.Clone());
    EXPECT_EQ(Written(*static_cast<CHBnToneSetup*>(copy.get())), first);
    // This form of GetTones appends to the vector it is given: the one entry already there plus
    // the eleven tones make twelve.
    std::vector<AString> tones = Texts({L"kept"});
    read.GetTones(tones);
    EXPECT_EQ(tones.size(), 12u);
}

TEST_F(HBnToneTest, ReadingTheOlderLayoutTakesTheTonesFromTheirSweeps)
{
    // The order matters to the expected lists: an ordinary sweep stands between the tones, F3 lies
    // beyond a count of 2, and F2 appears a second time as a range.
    const std::string sweeps = Sweep("F1", "1GHz") + Sweep("x", "1 2") + Sweep("F2", "1.1GHz") + Sweep("F3", "5GHz") +
                               Sweep("F2", "LIN 1GHz 2GHz 0.5GHz");
    // The older layout goes from the count straight to the key pairs and has no item for the
    // tones. In the current layout, where HBnValues is present, an argument that is no text is
    // skipped: '7GHz', 8, '9GHz' gives two tones.
    const struct {
        std::string items;
        io::ReadError result;
        std::vector<AString> tones;
        std::vector<AString> sweeps;
        int count;
    } cases[] = {
        // Tones 1 and 2 come from their sweeps, which go; F3 is beyond the count and stays,
        // and so does the F2 range, which carries no single value.
        {"  HBnTone(2, 'F1', '5', 'F2', '3')\n", io::kReadOK, Texts({L"1GHz", L"1.1GHz"}),
         Texts({L"x=1 2", L"F3=5GHz", L"F2=LIN 1GHz 2GHz 0.5GHz"}), 2},
        // The current layout keeps its "F" sweeps as ordinary sweeps.
        {"  HBnTone(2, '', '', 0, 'F1', '5', 'F2', '3')\n  HBnValues('7GHz', 8, '9GHz')\n", io::kReadOK,
         Texts({L"7GHz", L"9GHz"}),
         Texts({L"F1=1GHz", L"x=1 2", L"F2=1.1GHz", L"F3=5GHz", L"F2=LIN 1GHz 2GHz 0.5GHz"}), 2},
        // A damaged tone count neither allocates nor takes sweeps beyond reason.
        {"  HBnTone(-1, 'F1')\n", io::kReadOK, {},
         Texts({L"F1=1GHz", L"x=1 2", L"F2=1.1GHz", L"F3=5GHz", L"F2=LIN 1GHz 2GHz 0.5GHz"}), -1},
        {"  HBnTone(2147483647)\n", io::kReadOK, {}, {}, 2147483647},
        {"  HBnTone(0)\n", io::kReadOK, {},
         Texts({L"F1=1GHz", L"x=1 2", L"F2=1.1GHz", L"F3=5GHz", L"F2=LIN 1GHz 2GHz 0.5GHz"}), 0},
        // Damaged items: the block is unusable.
        {"  HBnTone(2, '', '', 0, 'F1')\n", io::kReadPartDropped, {}, {}, 2},
        {"  HBnTone(2, 'HB', 7)\n", io::kReadPartDropped, {}, {}, 2},
        {"  HBnTone('x')\n", io::kReadPartDropped, {}, {}, 0},
        {"  HBnTone()\n", io::kReadPartDropped, {}, {}, 0},
        {"  HBnTone=2\n", io::kReadPartDropped, {}, {}, 0},
        {"  HBnTone(1, '', '', 0, 'F1', '7')\n  HBnValues=1\n", io::kReadPartDropped, {}, {}, 1},
    };
    // Counts of 0 and -1 read without error and take no sweep as a tone, so the five sweeps
    // remain. The count itself is kept as it was stored, even when it is negative.
    for (const auto& c : cases) {
        CHBnToneSetup setup(&design);
        EXPECT_EQ(setup.ReadFromBlock(SetupBlock(c.items + sweeps)), c.result) << c.items;
        // The count is the first argument and is kept when a later one fails, so (2, 'HB', 7)
        // leaves 2; if it does not read itself, it stays 0.
        EXPECT_EQ(setup.GetNumberOfTones(), c.count) << c.items;
        // For an unusable block the result and the count are the whole check, so the empty tone
        // and sweep lists in those rows are not expectations.
        if (c.result != io::kReadOK)
            continue;
        std::vector<AString> tones = setup.GetTones();
        // With the count 2147483647 the first three tones come from F1, F2 and F3. Cutting the
        // list to three allows a plain comparison whatever the length of the list is; that row's
        // own tone and sweep columns are not used.
        if (c.count > 2)
            tones.resize(3);  // the rest are empty
        EXPECT_EQ(tones, c.count > 2 ? Texts({L"1GHz", L"1.1GHz", L"5GHz"}) : c.tones) << c.items;
        if (c.count <= 2) {
            EXPECT_EQ(SweepNames(setup), c.sweeps) << c.items;
        }
    }
}

TEST_F(HBnToneTest, DefinitionDataMakesASetupThatMatchesIt)
{
    // A definition has one harmonic for its tones, so F1 and F2 get the same value. Zero and
    // negative harmonics are replaced by 7: both 0 and -3 give 7, while 5 stays 5.
    const struct {
        int harmonic;
        const wchar_t* expected;
    } cases[] = {{5, L"5"}, {0, L"7"}, {-3, L"7"}};
    for (const auto& c : cases) {
        CHBLNAFreqSolutionDefinition definition;
        definition.SetHarmonicBalanceData(c.harmonic, L"opt", Texts({L"1GHz", L"f2"}));
        CHBnToneSetup setup(&design);
        // Starts with three tones so that applying a definition with two has something to remove:
        // a leftover F3 in the map or a third tone would fail the comparisons below.
        SetToneSet(setup, {1, 1, 1});
        setup.ApplyDefinitionData(definition.GetDefinitionBlock());
        EXPECT_EQ(setup.GetNumberOfTones(), 2) << c.harmonic;
        EXPECT_EQ(setup.GetTones(), Texts({L"1GHz", L"f2"})) << c.harmonic;
        EXPECT_EQ(setup.GetMaxkMap(), (MaxkMap{{L"F1", c.expected}, {L"F2", c.expected}})) << c.harmonic;
        EXPECT_EQ(setup.GetAdditionalOptions(), AString(L"opt")) << c.harmonic;
        // A setup made from a definition matches it, whatever harmonic it asked for.
        EXPECT_TRUE(setup.MatchesDefinitionData(definition.GetDefinitionBlock())) << c.harmonic;
    }

    CHBLNAFreqSolutionDefinition definition;
    definition.SetHarmonicBalanceData(5, L"opt", Texts({L"1GHz", L"f2"}));
    CHBnToneSetup made(&design);
    made.ApplyDefinitionData(definition.GetDefinitionBlock());
    // A match needs the same harmonic, options and tones, the texts with their case and the tones
    // in full number. One tone fewer, one more, or an argument of the wrong type each makes the
    // answer false.
    const struct {
        std::string data;
        bool matches;
    } others[] = {
        {"Data(5, 'opt', '1GHz', 'f2')", true},
        {"Data(5, 'Opt', '1GHz', 'f2')", false},
        {"Data(5, 'opt', '1GHz', 'F2')", false},
        {"Data(4, 'opt', '1GHz', 'f2')", false},
        {"Data(5, 'opt', '1GHz')", false},
        {"Data(5, 'opt', '1GHz', 'f2', 'f3')", false},
        {"Data(5, 'opt')", false},
        {"Data(5, 'opt', '1GHz', 2)", false},
        {"Data=5", false},
    };
    for (const auto& o : others) {
        // The block is built from text here, so that it can hold arguments the definition class
        // would not produce.
        const io::CBlock block = ParseBlock("{ 'Definition'\n  " + o.data + "\n} 'Definition'\n");
        EXPECT_EQ(made.MatchesDefinitionData(block), o.matches) << o.data;
    }

    // A failing argument leaves what was read before it.
    const struct {
        std::string data;
        int count;
        std::vector<AString> tones;
        const wchar_t* options;
    } partial[] = {
        {"Data(5, 'x', '3GHz', 4, '5GHz')", 9, Texts({L"3GHz"}), L"x"},  // count not updated
        {"Data(5, 6, '3GHz')", 2, Texts({L"1GHz", L"f2"}), L""},
        {"Data(5)", 2, Texts({L"1GHz", L"f2"}), L"opt"},
        {"Data(5, 'y')", 2, Texts({L"1GHz", L"f2"}), L"y"},
    };
    // The setup is first filled from the good definition, so what a partial block leaves alone is
    // still seen as 1GHz, f2 and opt.
    for (const auto& p : partial) {
        CHBnToneSetup setup(&design);
        setup.ApplyDefinitionData(definition.GetDefinitionBlock());
        // None of the rows has nine tones, so 9 afterwards means the count was not touched. That
        // happens when a tone argument fails, although the tones before it were taken already; in
        // the other rows the count is set again from the two tones still held.
        setup.SetNumberOfTones(9);
        setup.ApplyDefinitionData(ParseBlock("{ 'Definition'\n  " + p.data + "\n} 'Definition'\n"));
        EXPECT_EQ(setup.GetNumberOfTones(), p.count) << p.data;
        EXPECT_EQ(setup.GetTones(), p.tones) << p.data;
        // An options argument of the wrong type clears the options and leaves the tones alone,
        // while an absent one keeps the options as they were.
        EXPECT_EQ(setup.GetAdditionalOptions(), AString(p.options)) << p.data;
    }
}

}  // namespace

namespace {

// The setup manager makes each stored kind through the design's factory rows, and keeps a
// block it cannot use as stored.
TEST_F(HBnToneTest, SetupManagerReadsTheMultiToneKinds)
{
    // The type codes 17, 26 and 25 lead to three classes. The last two blocks share one code, so
    // the difference in their outcome comes from their data item alone.
    const io::CBlock block = ParseBlock(
        "{ 'SimSetups'\n"
        "{ 'SimSetup'\n  DataBlockID=17\n  Name='N'\n  HBnTone(1, '', '', 0, 'F1', '3')\n  HBnValues('2GHz')\n"
        "} 'SimSetup'\n"
        "{ 'SimSetup'\n  DataBlockID=26\n  Name='E'\n  EnvelopeData(1, 0, 2e-8)\n} 'SimSetup'\n"
        "{ 'SimSetup'\n  DataBlockID=25\n  Name='X'\n  PXFData(1, 'HB')\n} 'SimSetup'\n"
        "{ 'SimSetup'\n  DataBlockID=25\n  Name='Bad'\n  PXFData('x')\n} 'SimSetup'\n"
        "} 'SimSetups'\n");
    COrvelSimSetupMgr& setups = *design.GetSetupMgr();
    setups.ReadSetups(block);
    // Casting to the concrete class checks that the stored code reached the right factory row,
    // which a mere lookup by name would not show.
    auto* ntone = dynamic_cast<CHBnToneSetup*>(setups.GetByName(L"N"));
    auto* envelope = dynamic_cast<CEnvelopeSetup*>(setups.GetByName(L"E"));
    auto* pxf = dynamic_cast<CPXFSetup*>(setups.GetByName(L"X"));
    ASSERT_NE(ntone, nullptr);
    ASSERT_NE(envelope, nullptr);
    ASSERT_NE(pxf, nullptr);
    EXPECT_EQ(ntone->GetTones(), Texts({L"2GHz"}));
    // The stop time was stored as a number in the older layout; the setup holds it as text, in the
    // form the number is written in.
    EXPECT_EQ(envelope->GetTimeStop(), AString(L"2e-08"));
    EXPECT_EQ(pxf->GetSmallSignalAnalysis(), AString(L"HB"));
    EXPECT_EQ(setups.GetByName(L"Bad"), nullptr);
    io::CBlock out(L"SimSetups");
    ASSERT_TRUE(setups.WriteSetups(out));
    const std::string text = io::WriteBlockText(out);
    // An envelope block read in the older layout is saved in the current one: the numeric times
    // become quoted texts, and the arguments it did not have are filled in, among them the method
    // trap and a tolerance of 0.0.
    EXPECT_NE(text.find("EnvelopeData(1, '0', '2e-08', '', '', 'trap', '', '', 0.0)"), std::string::npos) << text;
    // This text can come only from the block kept as stored, since no setup named Bad was made
    // from it.
    EXPECT_NE(text.find("PXFData('x')"), std::string::npos) << text;
}

}  // namespace
