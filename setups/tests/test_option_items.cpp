// Stored option items as options blocks and the co-simulation options read them: what is
// kept (also in the forms other writers leave), what is left out and told, and keyword
// texts that never leave their ".OPTIONS" line.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
#include "setups/AnalysisOptionTable.h"
#include "setups/CosimulationOptions.h"
#include "setups/NetlistWord.h"
#include "setups/OrvelSimAnalysisOptions.h"
#include "setups/tests/SetupKindTest.h"

#include <string>

namespace {

using setup_testing::ParseBlock;

// A stored options block "Fast" holding `items` (lines of the block format).
std::string StoredBlock(const std::string& items)
{
    return "{ 'SimSetup'\n  DataBlockID=8\n  Name='Fast'\n{ 'ModifiedOptions'\n" + items +
           "} 'ModifiedOptions'\n} 'SimSetup'\n";
}

class OptionItemTest : public SetupsDesktopTest {
protected:
    std::string Written(COrvelSimAnalysisOptions& block)
    {
        io::CBlock setups(L"SimSetups");
        EXPECT_TRUE(block.Write(setups));
        return io::WriteBlockText(setups);
    }
    // Reads the stored text into `block`, then saves, reads the save and saves again: the two
    // saves must be the same.
    std::string ReadAndSaveTwice(COrvelSimAnalysisOptions& block, const std::string& stored)
    {
        EXPECT_EQ(block.ReadFromBlock(ParseBlock(stored)), io::kReadOK);
        const std::string first = Written(block);
        COrvelSimAnalysisOptions again(&design);
        EXPECT_EQ(again.ReadFromBlock(*ParseBlock(first).FindBlock(L"SimSetup")), io::kReadOK);
        EXPECT_EQ(Written(again), first);
        return first;
    }
    std::vector<AString> WarningsSince(size_t first)
    {
        std::vector<AString> texts;
        const auto& posted = Messages().GetMessages();
        for (size_t i = first; i < posted.size(); ++i)
            if (posted[i].GetMessage().GetSeverity() == BrevixMessage::kWarning)
                texts.push_back(posted[i].GetMessage().GetMessageText());
        return texts;
    }

    CProject project{L"P"};
    COrvelSimDesign design{nullptr, &project, L"Amp", true};
};

}  // namespace

TEST(NetlistWord, OneWordOfALineOrWhyNot)
{
    const struct {
        const wchar_t* text;
        NetlistWordFault fault;
    } cases[] = {
        {L"gear", NetlistWordFault::kNone},
        {L"0.1ns", NetlistWordFault::kNone},
        {L"", NetlistWordFault::kEmpty},
        {L"gear it", NetlistWordFault::kBlank},
        {L"a=b", NetlistWordFault::kEquals},
        {L"Yes\n.include evil.lib", NetlistWordFault::kControlChar},
        {L"Yes\r.include evil.lib", NetlistWordFault::kControlChar},
        {L"Yes\t1", NetlistWordFault::kControlChar},
        {L"a b\n", NetlistWordFault::kControlChar},  // the worst fault is told
        {L"x\u2028y", NetlistWordFault::kControlChar},
        {L"x\u0085y", NetlistWordFault::kControlChar},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(AString(c.text).UTF8());
        EXPECT_EQ(FindNetlistWordFault(AString(c.text)), c.fault);
        EXPECT_EQ(NetlistWordFaultText(c.fault).empty(), c.fault == NetlistWordFault::kNone);
    }
    EXPECT_EQ(ShownText(AString(L"a\nb\r\t\x1b")), AString(L"a\\nb\\r\\t\\x1B"));
    EXPECT_EQ(ShownText(AString(std::wstring(70, L'x'))), AString(std::wstring(60, L'x') + L"..."));
}

// Each item alone in a stored block: read, kept as stored (a value its option cannot take:
// saved as it stands, never netlisted, told by GetValueError) or left out (no such option),
// its netlist item, and a second save the same as the first.
TEST_F(OptionItemTest, StoredItemsAreKeptInTheFormsOtherWritersLeaveOrToldAsLeftOut)
{
    const struct {
        const char* item;
        const wchar_t* overrideText;  // the read override "name=value"; empty when not read
        const wchar_t* netlistItem;   // its item on the options block's line
        const wchar_t* told;          // the warning telling it left out, or the error of a value kept as stored
    } cases[] = {
        {"gen_reltol=0.0001", L"", L"",
         L"Solution options 'Fast': 'gen_reltol' is left out: there is no such option."},
        {"dc_maxiter='x'", L"", L"",
         L"Solution options 'Fast': option 'dc_maxiter' holds 'x' as stored, which it cannot take: 'x' is not a whole "
         L"number."},
        {"dc_maxiter=2.5", L"", L"",
         L"Solution options 'Fast': option 'dc_maxiter' holds '2.5' as stored, which it cannot take: '2.5' is not a "
         L"whole number."},
        {"dc_maxiter='300'", L"dc_maxiter=300", L"dc.max_newton_iterations=300", L""},
        {"ts_intmethod=2", L"ts_intmethod=2", L"method=2", L""},
        {"ts_intmethod=true", L"", L"",
         L"Solution options 'Fast': option 'ts_intmethod' holds 'true' as stored, which it cannot take: 'true' is not "
         L"a keyword."},
        {"dc_abstol='nan'", L"", L"",
         L"Solution options 'Fast': option 'dc_abstol' holds 'nan' as stored, which it cannot take: 'nan' is not a "
         L"finite number."},
        {"osc_freq_swp_start=3000000000.0", L"osc_freq_swp_start=3000000000",
         L"osc.initial_guess.freq_sweep.start=3000000000", L""},
        {"osc_freq_swp_start='3GHz'", L"osc_freq_swp_start=3GHz", L"osc.initial_guess.freq_sweep.start=3000000000", L""},
        {"osc_freq_swp_start='5ns'", L"", L"",
         L"Solution options 'Fast': option 'osc_freq_swp_start' holds '5ns' as stored, which it cannot take: '5ns' is "
         L"not a frequency."},
        {"osc_freq_swp_start='((3GHz'", L"", L"",
         L"Solution options 'Fast': option 'osc_freq_swp_start' holds '((3GHz' as stored, which it cannot take: "
         L"'((3GHz' is not a value with unit."},
        {"hb_memoverspeed=1", L"hb_memoverspeed=1", L"hb.memory_over_speed=1", L""},
        {"hb_memoverspeed='true'", L"hb_memoverspeed=1", L"hb.memory_over_speed=1", L""},
        {"hb_memoverspeed=true", L"hb_memoverspeed=1", L"hb.memory_over_speed=1", L""},
        {"hb_memoverspeed=2", L"", L"",
         L"Solution options 'Fast': option 'hb_memoverspeed' holds '2' as stored, which it cannot take: '2' is not a "
         L"switch (0 or 1)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        COrvelSimAnalysisOptions block(&design);
        const std::string stored = std::string(c.item) + "\n";
        const std::string saved = ReadAndSaveTwice(block, StoredBlock(stored));
        EXPECT_EQ(block.GetReadItemCount(), 1);
        AString line;
        block.GetNetlistText(line);
        if (*c.overrideText) {
            ASSERT_EQ(block.GetOverrides().size(), 1u);
            const auto& option = *block.GetOverrides().front();
            EXPECT_EQ(option.GetName() + L"=" + option.GetValueText(), AString(c.overrideText));
            EXPECT_EQ(line, AString(L".OPTIONS ") + c.netlistItem + L"\n");
            EXPECT_TRUE(block.GetLeftOutItems().empty());
            EXPECT_TRUE(block.GetLeftOutWarnings().empty());
            EXPECT_EQ(block.GetValueError(), AString());
        } else if (block.GetLeftOutItems().empty()) {
            // Kept as stored: written back as it stands, never on the line, told as an error.
            ASSERT_EQ(block.GetOverrides().size(), 1u);
            EXPECT_EQ(block.GetOverrides().front()->GetKind(), CAnalysisOptions::kStoredKind);
            EXPECT_NE(saved.find(stored), std::string::npos) << saved;
            EXPECT_EQ(line, AString());
            EXPECT_EQ(block.GetValueError(), AString(c.told));
        } else {
            EXPECT_TRUE(block.GetOverrides().empty());
            EXPECT_EQ(line, AString());
            EXPECT_EQ(block.GetLeftOutWarnings(), std::vector<AString>{AString(c.told)});
            // An item of no option is not written back (other keys are ignored).
            EXPECT_EQ(saved.find(std::string(c.item).substr(0, std::string(c.item).find('='))), std::string::npos)
                << saved;
        }
    }
}

// A value kept as stored reads as the option's default and gives way, in its place, to a
// value of the option's kind; the default set without force leaves it.
TEST_F(OptionItemTest, AValueKeptAsStoredGivesWayToAValueOfItsKind)
{
    COrvelSimAnalysisOptions block(&design);
    ReadAndSaveTwice(block, StoredBlock("dc_maxiter=300\ndc_abstol='nan'\nts_intmethod=2\n"));
    ASSERT_EQ(block.GetOverrides().size(), 3u);
    double tolerance = 0;
    double fallback = 0;
    ASSERT_TRUE(block.GetValue(AString(L"dc_abstol"), tolerance));
    CAnalysisOptions::OptionValue* prototype = block.FindPrototype(AString(L"dc_abstol"));
    ASSERT_NE(prototype, nullptr);
    fallback = static_cast<CAnalysisOptions::RealOptionValue*>(prototype)->GetValue();
    EXPECT_EQ(tolerance, fallback);
    EXPECT_TRUE(block.SetValue(AString(L"dc_abstol"), fallback));
    EXPECT_EQ(block.GetOverrides()[1]->GetKind(), CAnalysisOptions::kStoredKind);
    EXPECT_TRUE(block.SetValue(AString(L"dc_abstol"), 3e-11));
    ASSERT_EQ(block.GetOverrides().size(), 3u);
    EXPECT_EQ(block.GetOverrides()[1]->GetName() + L"=" + block.GetOverrides()[1]->GetValueText(),
              AString(L"dc_abstol=3e-11"));
    EXPECT_EQ(block.GetValueError(), AString());
}

// A project from an earlier writer: a number for a value option and for a keyword option.
TEST_F(OptionItemTest, NumbersOfAnEarlierWriterStayOverrides)
{
    COrvelSimAnalysisOptions block(&design);
    const std::string saved =
        ReadAndSaveTwice(block, StoredBlock("osc_freq_swp_start=3e9\nts_intmethod=2\nunknown=1\n"));
    EXPECT_EQ(block.GetOverrides().size(), 2u);
    ASSERT_EQ(block.GetLeftOutItems().size(), 1u);
    EXPECT_EQ(block.GetLeftOutItems().front().name, AString(L"unknown"));
    EXPECT_EQ(block.GetReadItemCount(), 3);
    AString oscillator, transient;
    block.GetOptionsText(oscillator, kOptionGroupOscillator);
    block.GetOptionsText(transient, kOptionGroupTransient);
    EXPECT_EQ(oscillator, AString(L".OPTIONS osc.initial_guess.freq_sweep.start=3000000000\n"));
    EXPECT_EQ(transient, AString(L".OPTIONS method=2\n"));
    // Saved again as texts: the value without unit as its number, the keyword as its word.
    EXPECT_NE(saved.find("osc_freq_swp_start='3000000000'"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ts_intmethod='2'"), std::string::npos) << saved;
}

// Keyword texts that could end their line or run into the next item stay out of the line,
// each told once, and are kept as stored; the same for the co-simulation options.
TEST_F(OptionItemTest, KeywordTextsNeverLeaveTheirLine)
{
    const struct {
        const char* stored;  // the block-format text of ts_intmethod
        bool written;
        const wchar_t* reason;
    } cases[] = {
        {"'gear'", true, L""},
        {"'gear it'", false, L"its text holds a blank"},
        {"'Yes\\n.include evil.lib'", false, L"its text holds a line break or another control character"},
        {"'Yes\\r.include evil.lib'", false, L"its text holds a line break or another control character"},
        {"'Yes\\tx'", false, L"its text holds a line break or another control character"},
        {"'a=b'", false, L"its text holds \"=\""},
        {"''", false, L"its text is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Beside a general and a transient item, which stay on their lines.
        const std::string items = std::string("gen_resmin=0.0001\nts_intmethod=") + c.stored + "\nts_maxiter=12\n";
        COrvelSimAnalysisOptions block(&design);
        const std::string saved = ReadAndSaveTwice(block, StoredBlock(items));
        ASSERT_EQ(block.GetOverrides().size(), 3u);
        EXPECT_NE(saved.find("ts_intmethod=" + std::string(c.stored)), std::string::npos) << saved;

        const size_t before = Messages().GetMessages().size();
        AString lines;
        block.GetOptionsText(lines, kOptionGroupTransient);
        const AString method = c.written ? AString(L" method=gear") : AString();
        EXPECT_EQ(lines, AString(L".OPTIONS resmin=0.0001\n.OPTIONS") + method + L" tran.max_newton_iterations=12\n");
        const std::vector<AString> expected =
            c.written ? std::vector<AString>{}
                      : std::vector<AString>{AString(L"Solution options 'Fast': option 'ts_intmethod' is left out of "
                                                     L"the netlist: ") +
                                             c.reason + L"."};
        EXPECT_EQ(WarningsSince(before), expected);

        // The co-simulation options write one line of every group.
        design.ReadItem(ParseBlock("{ 'Design'\n name='Amp'\n{ 'CosimulationOptions'\n{ 'ModifiedOptions'\n" +
                              items + "} 'ModifiedOptions'\n} 'CosimulationOptions'\n} 'Design'\n"),
                        0, nullptr);
        CCosimulationOptions& cosim = *design.GetCosimulationOptions();
        const size_t cosimBefore = Messages().GetMessages().size();
        AString cosimLine;
        cosim.GetNetlistText(cosimLine);
        EXPECT_EQ(cosimLine, AString(L".OPTIONS resmin=0.0001") + method + L" tran.max_newton_iterations=12\n");
        EXPECT_EQ(WarningsSince(cosimBefore).size(), c.written ? 0u : 1u);
        if (!c.written) {
            EXPECT_NE(WarningsSince(cosimBefore).front().find(L"Co-simulation options of design 'Amp': option "
                                                              L"'ts_intmethod' is left out"),
                      AString::npos);
        }
    }
}
