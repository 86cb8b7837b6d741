// The three oscillator setups (one tone, several tones, resonant-frequency search): their
// ".OSC" statements and option lines, their stored blocks, and what survives a save and
// reopen.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
#include "setups/OrvelSimAnalysisOptions.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/OscResonantFrequencySetup.h"
#include "setups/OscillatorNtoneSetup.h"
#include "setups/OscillatorSetup.h"
#include "setups/tests/SetupsTestDesktop.h"

namespace {

// Compares exact text: what each setup puts in the netlist, what it writes to a stored block and
// what it holds after reading one back. Statement and Written turn a setup into its two texts,
// Parse and SetupBlock make the blocks that ReadFromBlock takes, and Reread joins them into a full
// write and read. Options blocks are attached to the design's setup manager, where a setup finds
// them by the option name it carries. The last test calls ReadStoredToneSet on its own, without a
// design.
io::CBlock Parse(const std::string& text)
{
    io::CBlock block;
    const io::CBlockReadResult r = io::ReadBlockText(text, block);
    EXPECT_TRUE(r.ok) << r.message;
    return block;
}

// The setup block of a stored project holding the given items.
io::CBlock SetupBlock(const std::string& items)
{
    // Parse returns the outermost block, so the 'SimSetup' inside has to be looked up. It is
    // handed back by value, which frees callers from keeping the parsed root; if it is not found
    // they get an empty block. The setup's name is O in every block built here, and the items must
    // end in a newline, as the closing line follows directly.
    const io::CBlockPtr own =
        Parse("{ 'SimSetups'\n{ 'SimSetup'\n  Name='O'\n" + items + "} 'SimSetup'\n} 'SimSetups'\n")
            .FindBlock(L"SimSetup");
    return own ? *own : io::CBlock();
}

std::vector<AString> Texts(std::initializer_list<const wchar_t*> texts)
{
    return std::vector<AString>(texts.begin(), texts.end());
}

class OscillatorTest : public SetupsDesktopTest {
protected:
    OscillatorTest() : design(nullptr, &project, L"D", true) {}
    static AString Statement(COrvelSimSetup& setup)
    {
        AString text;
        setup.GetNetlistText(text);
        return text;
    }
    static std::string Written(COrvelSimSetup& setup)
    {
        io::CBlock out(L"SimSetups");
        EXPECT_TRUE(setup.Write(out));
        return io::WriteBlockText(out);
    }
    // What a setup written and read into a new one of its kind writes; the read result in `result`.
    template <class Kind>
    std::string Reread(Kind& setup, io::ReadError& result, AString* statement = nullptr)
    {
        // Kind has to be the concrete class, since a new object of it is built here; callers
        // holding a base pointer cast it first.
        Kind read(&design);
        // Parsing, finding and reading stay in one statement because the parsed root is a
        // temporary that lives only until its end.
        result = read.ReadFromBlock(*Parse(Written(setup)).FindBlock(L"SimSetup"));
        if (statement)
            *statement = Statement(read);
        return Written(read);
    }
    COrvelSimAnalysisOptions* AddOptions(const wchar_t* name)
    {
        // The block is attached as it is, not copied, so overrides set later through the returned
        // pointer count for a setup that names it.
        auto* options = new COrvelSimAnalysisOptions(&design);
        options->SetName(name);
        design.GetSetupMgr()->AttachDataBlock(options);
        return options;
    }

    CProject project{L"P"};
    COrvelSimDesign design;
};

TEST_F(OscillatorTest, FactoryRowsAndWhatTheKindsAnswer)
{
    // intrinsics is the number of variables the kind offers: Temp alone for the search, FNoi and
    // then Temp for the two kinds that can have noise.
    const struct {
        int code;
        const wchar_t* typeName;
        const wchar_t* add;
        const wchar_t* edit;
        int intrinsics;
    } rows[] = {
        {21, L"Oscillator", L"AddOscillatorAnalysis", L"EditOscillatorAnalysis", 2},
        {23, L"OscillatorNtone", L"AddOscillatorNtoneAnalysis", L"EditOscillatorNtoneAnalysis", 2},
        {24, L"OscResonantFrequency", L"AddOscResonantFrequencySearch", L"EditOscResonantFrequencySearch", 1},
    };
    for (const auto& row : rows) {
        std::unique_ptr<CDataBlock> made(design.CreateDataBlock(row.code));
        auto* setup = dynamic_cast<COrvelSimSetup*>(made.get());
        ASSERT_NE(setup, nullptr) << row.code;
        EXPECT_EQ(setup->GetType(), row.code);
        EXPECT_EQ(setup->GetTypeName(), AString(row.typeName));
        EXPECT_EQ(setup->GetAddScriptCommand(), AString(row.add));
        EXPECT_EQ(setup->GetEditScriptCommand(), AString(row.edit));
        EXPECT_EQ(setup->GetNetlistKeyword(), AString(L".OSC"));
        EXPECT_EQ(setup->GetAnalysisKind(), kAnalysisOSC);
        EXPECT_EQ(setup->GetOptionGroup(), 4);
        EXPECT_FALSE(setup->IsNoiseEnabled());
        std::vector<Variable*> variables;
        EXPECT_EQ(setup->GetIntrinsicVariables(variables), row.intrinsics) << row.code;
        EXPECT_EQ(variables.back(), Value::GetIntrinsicVariable(AString(L"Temp")));
        if (row.intrinsics == 2) {
            EXPECT_EQ(variables[0], Value::GetIntrinsicVariable(AString(L"FNoi")));
        }
    }
    EXPECT_NE(dynamic_cast<COscillatorSetup*>(std::unique_ptr<CDataBlock>(design.CreateDataBlock(21)).get()), nullptr);
    EXPECT_NE(dynamic_cast<COscillatorNtoneSetup*>(std::unique_ptr<CDataBlock>(design.CreateDataBlock(23)).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<COscResonantFrequencySetup*>(std::unique_ptr<CDataBlock>(design.CreateDataBlock(24)).get()),
              nullptr);

    // Highest harmonics: the oscillator tones' then the driven tones', each in tone order.
    COscillatorNtoneSetup ntone(&design);
    // Tone order is by number and not by text: F2 gives 5, then F10 gives 9, although F10 sorts
    // first as text and is listed first. The driven tones follow as a group, so F3 with 3 comes
    // last instead of between the two.
    ntone.SetMaxkMap({{L"F10", L"9"}, {L"F2", L"5"}});
    ntone.SetDrivenMaxkMap({{L"F3", L"3"}});
    std::vector<int> harmonics;
    ntone.GetMaxHarmonics(harmonics);
    EXPECT_EQ(harmonics, (std::vector<int>{5, 9, 3}));
    COscillatorSetup one(&design);
    one.SetNoise(true);
    EXPECT_TRUE(one.IsNoiseEnabled());
    harmonics.clear();
    one.GetMaxHarmonics(harmonics);
    EXPECT_EQ(harmonics, std::vector<int>{7});
}

TEST_F(OscillatorTest, OneToneStatements)
{
    // Numbers with a unit are written out, 1GHz as 1000000000, while an expression such as f0*2 is
    // put in single quotes, with quotes inside it removed. A sweep given as LIN drops that word,
    // so LIN 1 2 0.5 becomes 1 2 0.5; a plain list gets POI and its count, so 1 2 becomes POI 2 1
    // 2. The name $len is written with _ in front, and y, whose data is empty, gets no line.
    const struct {
        const char* what;
        const wchar_t* tone;
        bool noise;
        const wchar_t* noiseOutputs;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> sweeps;
        const wchar_t* statement;
    } cases[] = {
        {"new setup", L"1GHz", false, L"", {}, L".OSC MAXK=7 \n+ TONES=1000000000\n\n"},
        {"noise off hides the noise outputs", L"1GHz", false, L"vout", {},
         L".OSC MAXK=7 \n+ TONES=1000000000\n\n"},
        {"noise without outputs", L"2GHz", true, L"", {},
         L".OSC MAXK=7 \n+ TONES=2000000000\n+ HARMONIC_NUMBER=1 \n\n"},
        {"noise with outputs", L"2GHz", true, L"vout vin", {},
         L".OSC MAXK=7 \n+ TONES=2000000000\n+ HARMONIC_NUMBER=1 \n+ NOISE_OUTPUT=[vout,vin] \n\n"},
        {"expression tone", L"f0*2", false, L"", {}, L".OSC MAXK=7 \n+ TONES='f0*2'\n\n"},
        {"a quote cannot end the tone", L"a'b .end", false, L"", {},
         L".OSC MAXK=7 \n+ TONES='ab .end'\n\n"},
        // The noise-frequency line comes first and without a name, whether noise is on or not.
        {"noise frequency first", L"1GHz", false, L"",
         {{L"$len", L"LIN 1 2 0.5"}, {L"fnoi", L"LIN 1kHz 10kHz 1kHz"}, {L"x", L"1 2"}, {L"y", L""}},
         L".OSC MAXK=7 \n+ TONES=1000000000\n+ 1000 10000 1000\n+ SWEEP\n+ _$len 1 2 0.5\n+ x POI 2 1 2\n\n"},
        {"noise frequency as points", L"1GHz", true, L"", {{L"FNoi", L"1 2"}},
         L".OSC MAXK=7 \n+ TONES=1000000000\n+ HARMONIC_NUMBER=1 \n+ POI 2 1 2\n\n"},
    };
    for (const auto& c : cases) {
        COscillatorSetup setup(&design);
        setup.SetTone(c.tone);
        setup.SetNoise(c.noise);
        setup.SetNoiseFilterText(c.noiseOutputs, 2);
        for (const auto& [name, data] : c.sweeps)
            setup.AddSweepDefinition(new SweepDefinition(name, data));
        EXPECT_EQ(Statement(setup), AString(c.statement)) << c.what;
    }
}

TEST_F(OscillatorTest, NtoneStatements)
{
    // MAXK is built from the two maps and TONES from the two lists, oscillator part first, and the
    // two lines need not have the same length. With F1 in both maps only the oscillator's 7 is
    // written, MAXK=[7], yet both tones stay in TONES. Harmonics are joined with commas, tones
    // with blanks, and a name such as f2 is quoted. An empty setup writes neither line.
    const struct {
        const char* what;
        MaxkMap oscMaxk;
        std::vector<AString> oscTones;
        MaxkMap drivenMaxk;
        std::vector<AString> drivenTones;
        const wchar_t* statement;
    } cases[] = {
        {"new setup", {}, {}, {}, {}, L".OSC\n\n"},
        {"oscillator and driven tone", {{L"F1", L"7"}}, Texts({L"1GHz"}), {{L"F2", L"3"}}, Texts({L"f2"}),
         L".OSC\n+ MAXK=[7,3]\n+ TONES=[1000000000 'f2']\n\n"},
        // A driven tone keyed like an oscillator tone keeps its tone but not its harmonic.
        {"driven key taken", {{L"F1", L"7"}}, Texts({L"1GHz"}), {{L"F1", L"3"}}, Texts({L"2GHz"}),
         L".OSC\n+ MAXK=[7]\n+ TONES=[1000000000 2000000000]\n\n"},
        {"driven tones only", {}, {}, {{L"F1", L"5"}}, Texts({L"2GHz"}), L".OSC\n+ MAXK=[5]\n+ TONES=[2000000000]\n\n"},
        // Harmonics in tone order, the tenth after the second, as the tones stand.
        {"ten tones and more",
         {{L"F1", L"1"}, {L"F2", L"2"}, {L"F10", L"10"}},
         Texts({L"1", L"2", L"3"}),
         {{L"F11", L"11"}},
         Texts({L"4"}),
         L".OSC\n+ MAXK=[1,2,10,11]\n+ TONES=[1 2 3 4]\n\n"},
    };
    for (const auto& c : cases) {
        COscillatorNtoneSetup setup(&design);
        setup.SetMaxkMap(c.oscMaxk);
        setup.SetTones(c.oscTones);
        setup.SetDrivenMaxkMap(c.drivenMaxk);
        setup.SetDrivenTones(c.drivenTones);
        EXPECT_EQ(Statement(setup), AString(c.statement)) << c.what;
    }

    // Noise and sweeps follow the one-tone rules; the list lines end in "]" and the noise
    // output line in "] ".
    COscillatorNtoneSetup setup(&design);
    setup.SetMaxkMap({{L"F1", L"7"}});
    setup.SetTones(Texts({L"1GHz"}));
    setup.SetNoise(true);
    setup.SetHarmonicNumber(2);
    setup.SetNoiseFilterText(L"vout", 2);
    setup.AddSweepDefinition(new SweepDefinition(L"x", L"1 2"));
    // Added last and spelled in capitals, yet written ahead of SWEEP and without its name: the
    // noise frequency is recognised by name whatever its case, not by position.
    setup.AddSweepDefinition(new SweepDefinition(L"FNOI", L"LIN 1 2 1"));
    EXPECT_EQ(Statement(setup), AString(L".OSC\n+ MAXK=[7]\n+ TONES=[1000000000]\n+ HARMONIC_NUMBER=2 \n"
                                        L"+ NOISE_OUTPUT=[vout] \n+ 1 2 1\n+ SWEEP\n+ x POI 2 1 2\n\n"));
}

TEST_F(OscillatorTest, ResonantSearchStatements)
{
    // What a new search writes: 1 GHz to 5 GHz in 1000 steps. This text opens with a newline and
    // stands before .OSC.
    const AString options = L"\n.OPTIONS osc.initial_guess=freq_sweep osc.initial_guess.freq_sweep.start=1000000000 "
                            L"osc.initial_guess.freq_sweep.stop=5000000000 osc.initial_guess.freq_sweep.num_steps=1000\n";
    COscResonantFrequencySetup setup(&design);
    EXPECT_EQ(Statement(setup), options + L".OSC\n+ INITIAL_GUESS_ONLY=YES\n\n");
    // True with no options block named, as the search brings its own frequency-sweep lines; the
    // other two kinds depend on an override.
    EXPECT_TRUE(setup.UsesFrequencySweepInitialGuess());
    EXPECT_FALSE(setup.IsNoiseEnabled());
    EXPECT_TRUE(setup.GetHarmonicsText().IsEmpty());

    setup.SetMaxkMap({{L"F1", L"5"}});
    setup.SetTones(Texts({L"2GHz"}));
    setup.SetNumberOfSteps(50);
    EXPECT_TRUE(setup.SetFrequencyStart(L"1.5GHz"));
    EXPECT_TRUE(setup.SetFrequencyStop(L"3e9"));
    EXPECT_FALSE(setup.SetFrequencyStop(L"1GHz)"));  // left as it was
    setup.AddSweepDefinition(new SweepDefinition(L"$c", L"1 2"));
    // For the search FNoi is an ordinary variable: it stays under SWEEP with its name, in the
    // order added, where the other two kinds would write it first and nameless.
    setup.AddSweepDefinition(new SweepDefinition(L"FNoi", L"LIN 1 2 1"));
    setup.AddSweepDefinition(new SweepDefinition(L"empty", L""));
    EXPECT_EQ(Statement(setup),
              AString(L"\n.OPTIONS osc.initial_guess=freq_sweep osc.initial_guess.freq_sweep.start=1500000000 "
                      L"osc.initial_guess.freq_sweep.stop=3000000000 osc.initial_guess.freq_sweep.num_steps=50\n"
                      L".OSC\n+ MAXK=[5]\n+ TONES=[2000000000]\n+ INITIAL_GUESS_ONLY=YES\n"
                      L"+ SWEEP\n+ _$c POI 2 1 2\n+ FNoi 1 2 1\n\n"));
}

TEST_F(OscillatorTest, OptionGroupsGoAheadOfEachStatement)
{
    COrvelSimAnalysisOptions* options = AddOptions(L"Opts");
    // One override in each group the oscillators write (4, 1, 5, 3) and one they do not (2).
    ASSERT_TRUE(options->SetValue(L"osc_freq_swp_numsteps", 10));
    ASSERT_TRUE(options->SetValue(L"hb_maxiter", 30));
    ASSERT_TRUE(options->SetValue(L"hb_poweroftwo_single", false));
    ASSERT_TRUE(options->SetValue(L"gen_resmin", 0.0001));
    ASSERT_TRUE(options->SetValue(L"ts_maxiter", 12));
    AString lines;
    // 4 is the option group all three kinds answer, so this text is what each of them has to put
    // in front.
    options->GetOptionsText(lines, 4);
    // Comparing the positions of one fragment per group checks the order in which the groups are
    // written: resmin, then the two hb lines, then num_steps. Find gives a negative value for a
    // missing fragment, which the first condition and the chain of comparisons catch.
    const int general = lines.Find(AString(L"resmin=")), hb = lines.Find(AString(L"hb.max_newton_iterations=30"));
    const int hb1 = lines.Find(AString(L"hb.power_of_two_expansion=")), osc = lines.Find(AString(L"num_steps=10"));
    ASSERT_TRUE(general >= 0 && hb > general && hb1 > hb && osc > hb1) << lines.UTF8();
    EXPECT_LT(lines.Find(AString(L"tran.")), 0) << lines.UTF8();

    COscillatorSetup one(&design);
    COscillatorNtoneSetup ntone(&design);
    COscResonantFrequencySetup search(&design);
    for (COrvelSimSetup* setup : std::initializer_list<COrvelSimSetup*>{&one, &ntone, &search}) {
        // Taken while no option name is set. OPTS then finds the block named Opts, as case is
        // ignored, and its lines go in front of the whole statement, for the search even ahead of
        // its own .OPTIONS line.
        const AString bare = Statement(*setup);
        setup->SetOptionName(L"OPTS");
        EXPECT_EQ(Statement(*setup), lines + bare) << setup->GetTypeName().UTF8();
    }
}

TEST_F(OscillatorTest, FrequencySweepInitialGuessNeedsTheExactOverride)
{
    COrvelSimAnalysisOptions* options = AddOptions(L"Opts");
    AddOptions(L"Plain");
    // The value must match in case, so Freq_Sweep does not count, whereas the block name need not:
    // opts finds Opts.
    const struct {
        const wchar_t* optionName;
        const char* guess;  // null: no override
        bool uses;
    } cases[] = {
        {L"", "freq_sweep", false},
        {L"Missing", "freq_sweep", false},
        {L"Plain", "freq_sweep", false},  // a block without the override
        {L"Opts", nullptr, false},
        {L"Opts", "transient", false},
        {L"Opts", "Freq_Sweep", false},
        {L"opts", "freq_sweep", true},  // block names ignore case
    };
    for (const auto& c : cases) {
        // The rows share the one Opts block, so the guess of the row before has to go first;
        // otherwise the null row would still see it.
        options->ClearOverrides();
        if (c.guess) {
            ASSERT_TRUE(options->SetValue(L"osc_initial_guess", CString(c.guess)));
        }
        COscillatorSetup one(&design);
        COscillatorNtoneSetup ntone(&design);
        COscResonantFrequencySetup search(&design);
        for (COrvelSimSetup* setup : std::initializer_list<COrvelSimSetup*>{&one, &ntone, &search})
            setup->SetOptionName(c.optionName);
        EXPECT_EQ(one.UsesFrequencySweepInitialGuess(), c.uses) << AString(c.optionName).UTF8() << c.guess;
        EXPECT_EQ(ntone.UsesFrequencySweepInitialGuess(), c.uses) << AString(c.optionName).UTF8() << c.guess;
        EXPECT_TRUE(search.UsesFrequencySweepInitialGuess());
    }
    // Only a solution-options block counts, not a setup of that name.
    auto* other = new COscillatorSetup(&design);
    other->SetName(L"NotOptions");
    design.GetSetupMgr()->AttachDataBlock(other);
    COscillatorSetup one(&design);
    one.SetOptionName(L"NotOptions");
    EXPECT_FALSE(one.UsesFrequencySweepInitialGuess());
}

TEST_F(OscillatorTest, EveryKindRoundTripsWithItsFields)
{
    // The fields get values that differ from those of a new setup, such as 9 where 7 is the
    // default and 2.5GHz where 1GHz is, so a field lost on the way shows up as its default.
    COscillatorSetup one(&design);
    one.SetName(L"Osc1");
    one.SetTone(L"2.5GHz");
    one.SetMaxHarmonic(9);
    one.SetNoise(true);
    one.SetHarmonicNumber(3);
    one.SetHarmonicsText(L"h1");
    one.AddSweepDefinition(new SweepDefinition(L"FNoi", L"LIN 1kHz 1MHz 1kHz"));

    COscillatorNtoneSetup ntone(&design);
    ntone.SetName(L"Osc2");
    ntone.SetNumberOfOscillatorTones(1);
    ntone.SetMaxkMap({{L"F1", L"5"}});
    ntone.SetTones(Texts({L"1GHz"}));
    ntone.SetNumberOfDrivenTones(2);
    ntone.SetDrivenMaxkMap({{L"F2", L"3"}, {L"F3", L"2"}});
    ntone.SetDrivenTones(Texts({L"100MHz", L"fd"}));
    ntone.SetNoise(true);
    ntone.SetHarmonicNumber(2);
    ntone.SetHarmonicsText(L"h2");

    COscResonantFrequencySetup search(&design);
    search.SetName(L"Search");
    search.SetNumberOfTones(1);
    search.SetMaxkMap({{L"F1", L"4"}});
    search.SetTones(Texts({L"3GHz"}));
    search.SetNumberOfSteps(200);
    search.SetFrequencyStart(L"2GHz");
    search.SetFrequencyStop(L"4GHz");
    search.SetAddReport(true);
    search.AddSweepDefinition(new SweepDefinition(L"x", L"1 2"));

    // The items show the argument order of each stored call. OscillatorData(9, '2.5GHz', true, 3)
    // is highest harmonic, tone, noise and harmonic number; OscillatorNtoneData(1, 2, true, 2) is
    // the oscillator and driven tone counts, noise and harmonic number;
    // OscResonantFrequencyData(200, '2GHz', '4GHz', true) is steps, start, stop and the report
    // flag. The harmonic maps are flattened into key and value pairs.
    const struct {
        COrvelSimSetup* setup;
        std::vector<const char*> items;
    } kinds[] = {
        {&one, {"OscillatorData(9, '2.5GHz', true, 3)", "HarmonicsText='h1'", "Variable='FNoi'"}},
        {&ntone,
         {"OscillatorNtoneData(1, 2, true, 2)", "OscMaxkValues('F1', '5')", "OscTonesValues('1GHz')",
          "DrivenMaxkValues('F2', '3', 'F3', '2')", "DrivenTonesValues('100MHz', 'fd')", "HarmonicsText='h2'"}},
        {&search,
         {"OscResonantFrequencyData(200, '2GHz', '4GHz', true)", "OscMaxkValues('F1', '4')", "OscTonesValues('3GHz')",
          "Variable='x'"}},
    };
    for (const auto& kind : kinds) {
        // The statement first: it links the host-side setup, whose id the block keeps.
        const AString before = Statement(*kind.setup);
        const std::string first = Written(*kind.setup);
        for (const char* item : kind.items)
            EXPECT_NE(first.find(item), std::string::npos) << item << "\n" << first;
        // Starts as a failure, so the check below passes only if the read really set it to
        // kReadOK.
        io::ReadError result = io::kReadPartDropped;
        std::string again;
        AString statement;
        // Reread is a template on the concrete class, so the base pointer has to be cast to the
        // right kind; what is neither of the first two is the search.
        if (auto* s = dynamic_cast<COscillatorSetup*>(kind.setup))
            again = Reread(*s, result, &statement);
        else if (auto* n = dynamic_cast<COscillatorNtoneSetup*>(kind.setup))
            again = Reread(*n, result, &statement);
        else
            again = Reread(*static_cast<COscResonantFrequencySetup*>(kind.setup), result, &statement);
        EXPECT_EQ(result, io::kReadOK) << first;
        EXPECT_EQ(again, first);
        EXPECT_EQ(statement, before) << first;
        std::unique_ptr<MUndoableObject> copy(kind.setup->Clone());
        EXPECT_EQ(Written(*static_cast<COrvelSimSetup*>(copy.get())), first);
    }
    EXPECT_EQ(search.GetNumberOfTones(), 1);
    // Read by hand because Reread returns only text, and the count does not reach the text: 1 was
    // set on search, 0 comes back.
    COscResonantFrequencySetup read(&design);
    ASSERT_EQ(read.ReadFromBlock(*Parse(Written(search)).FindBlock(L"SimSetup")), io::kReadOK);
    EXPECT_EQ(read.GetNumberOfTones(), 0);  // the count is not stored
    EXPECT_TRUE(read.GetAddReport());
}

TEST_F(OscillatorTest, ReadingOlderAndDamagedBlocks)
{
    // Follows the data item in each block, to show how far reading got: it is taken in when the
    // data item reads and left out when that item stops the reading.
    const std::string sweep = "  { 'SweepDefinition'\n    Variable='FNoi'\n    Data='1 2'\n  } 'SweepDefinition'\n";
    // Arguments are taken one by one and reading stops at the first of the wrong type, leaving the
    // later fields at their defaults. OscillatorData(5, 6, true, 4) gives highest harmonic 5, but
    // 6 is not text, so the tone stays 1GHz, noise off and the harmonic number 1. Leaving off the
    // last two arguments is no error, while an empty list, a plain value or no item at all is.
    const struct {
        std::string items;
        io::ReadError result;
        int maxk;
        const wchar_t* tone;
        bool noise;
        int harmonic;
    } oneTone[] = {
        {"  OscillatorData(5, '3GHz')\n", io::kReadOK, 5, L"3GHz", false, 1},
        {"  OscillatorData(5, '3GHz', true, 4)\n", io::kReadOK, 5, L"3GHz", true, 4},
        {"  OscillatorData(5, 6, true, 4)\n", io::kReadPartDropped, 5, L"1GHz", false, 1},
        {"  OscillatorData('x')\n", io::kReadPartDropped, 7, L"1GHz", false, 1},
        {"  OscillatorData()\n", io::kReadPartDropped, 7, L"1GHz", false, 1},
        {"  OscillatorData=5\n", io::kReadPartDropped, 7, L"1GHz", false, 1},
        {"", io::kReadPartDropped, 7, L"1GHz", false, 1},
    };
    for (const auto& c : oneTone) {
        COscillatorSetup setup(&design);
        EXPECT_EQ(setup.ReadFromBlock(SetupBlock(c.items + sweep)), c.result) << c.items;
        EXPECT_EQ(setup.GetName(), AString(L"O"));
        EXPECT_EQ(setup.GetMaxHarmonic(), c.maxk) << c.items;
        EXPECT_EQ(setup.GetTone(), AString(c.tone)) << c.items;
        EXPECT_EQ(setup.GetNoise(), c.noise) << c.items;
        EXPECT_EQ(setup.GetHarmonicNumber(), c.harmonic) << c.items;
        std::vector<SweepDefinition*> sweeps;
        EXPECT_EQ(setup.GetSweepDefinitions(sweeps), c.result == io::kReadOK ? 1 : 0) << c.items;
    }

    // A text where the number of driven tones belongs stops the reading there.
    COscillatorNtoneSetup ntone(&design);
    EXPECT_EQ(ntone.ReadFromBlock(SetupBlock("  OscillatorNtoneData(2, 'x', true, 5)\n")), io::kReadPartDropped);
    EXPECT_EQ(ntone.GetNumberOfOscillatorTones(), 2);
    EXPECT_FALSE(ntone.GetNoise());
    EXPECT_EQ(ntone.GetHarmonicNumber(), 1);
    COscillatorNtoneSetup older(&design);
    EXPECT_EQ(older.ReadFromBlock(SetupBlock("  OscillatorNtoneData(1)\n  OscMaxkValues('F1', '4')\n")), io::kReadOK);
    EXPECT_EQ(older.GetTones(), Texts({L"1GHz"}));  // one default tone per stored harmonic
    EXPECT_TRUE(older.GetDrivenTones().empty());
    EXPECT_EQ(COscillatorNtoneSetup(&design).ReadFromBlock(SetupBlock("  OscillatorNtoneData=1\n")),
              io::kReadPartDropped);

    // The search keeps a setup whose arguments do not read: later arguments keep their values.
    const struct {
        const char* items;
        int steps;
        const wchar_t* start;
        const wchar_t* stop;
        bool addReport;
    } searches[] = {
        {"  OscResonantFrequencyData('x', '2GHz', '3GHz', true)\n", 1000, L"", L"", false},
        {"  OscResonantFrequencyData(10, 5, '3GHz', true)\n", 10, L"", L"", false},
        {"  OscResonantFrequencyData(10, '2GHz', '3GHz', 'yes')\n", 10, L"2GHz", L"3GHz", false},
        {"  OscResonantFrequencyData(10, '2GHz', 'nonsense(', true)\n", 10, L"2GHz", L"", true},
        {"  OscResonantFrequencyData()\n", 1000, L"", L"", false},
    };
    const COscResonantFrequencySetup fresh(&design);
    for (const auto& c : searches) {
        COscResonantFrequencySetup setup(&design);
        // kReadOK and the sweep count of 1 below hold for the rows where an argument failed as
        // well; the one-tone setup reports kReadPartDropped there and takes in no sweep.
        EXPECT_EQ(setup.ReadFromBlock(SetupBlock(std::string(c.items) + sweep)), io::kReadOK) << c.items;
        EXPECT_EQ(setup.GetNumberOfSteps(), c.steps) << c.items;
        EXPECT_EQ(setup.GetFrequencyStart(), *c.start ? AString(c.start) : fresh.GetFrequencyStart()) << c.items;
        EXPECT_EQ(setup.GetFrequencyStop(), *c.stop ? AString(c.stop) : fresh.GetFrequencyStop()) << c.items;
        EXPECT_EQ(setup.GetAddReport(), c.addReport) << c.items;
        std::vector<SweepDefinition*> sweeps;
        EXPECT_EQ(setup.GetSweepDefinitions(sweeps), 1) << c.items;
    }
    EXPECT_EQ(COscResonantFrequencySetup(&design).ReadFromBlock(SetupBlock("  OscResonantFrequencyData=1\n")),
              io::kReadPartDropped);
}

// A tone set saved empty reads back empty: reopening a project adds no tone to its analysis.
TEST_F(OscillatorTest, EmptyToneSetsStayEmptyAcrossSaveAndReopen)
{
    COscillatorNtoneSetup ntone(&design);
    ntone.SetMaxkMap({{L"F1", L"7"}});
    ntone.SetTones(Texts({L"1GHz"}));
    COscResonantFrequencySetup search(&design);
    COscillatorNtoneSetup bare(&design);
    for (COrvelSimSetup* setup : std::initializer_list<COrvelSimSetup*>{&ntone, &search, &bare}) {
        const AString before = Statement(*setup);
        io::ReadError result = io::kReadPartDropped;
        AString after;
        if (auto* n = dynamic_cast<COscillatorNtoneSetup*>(setup))
            Reread(*n, result, &after);
        else
            Reread(*static_cast<COscResonantFrequencySetup*>(setup), result, &after);
        EXPECT_EQ(result, io::kReadOK);
        EXPECT_EQ(after, before) << setup->GetTypeName().UTF8();
    }
    COscillatorNtoneSetup read(&design);
    read.ReadFromBlock(*Parse(Written(ntone)).FindBlock(L"SimSetup"));
    EXPECT_TRUE(read.GetDrivenMaxkMap().empty());
    EXPECT_TRUE(read.GetDrivenTones().empty());
}

// A block read into a setup that holds tone sets (a script's edit reads into a copy of the
// setup): a set the block gives replaces the one held, a set it does not give is kept.
TEST_F(OscillatorTest, AGivenToneSetReplacesTheHeldOne)
{
    COscillatorNtoneSetup ntone(&design);
    ntone.SetMaxkMap({{L"F1", L"5"}});
    ntone.SetTones(Texts({L"1GHz"}));
    ntone.SetDrivenMaxkMap({{L"RF1", L"3"}});
    ntone.SetDrivenTones(Texts({L"2GHz"}));
    COscillatorNtoneSetup counted(&design);
    counted.Assign(&ntone);
    counted.SetNumberOfDrivenTones(1);
    // The block says 0 driven tones but gives no driven items, so the held driven set stays, and
    // its count with it: the 0 in the call is not taken over.
    ASSERT_EQ(counted.ReadFromBlock(SetupBlock("  OscillatorNtoneData(1, 0, false, 1)\n"
                                               "  OscMaxkValues('F1', '4')\n  OscTonesValues('3GHz')\n")),
              io::kReadOK);
    EXPECT_EQ(counted.GetNumberOfDrivenTones(), 1);  // the driven set kept with its count
    ASSERT_EQ(ntone.ReadFromBlock(SetupBlock("  OscillatorNtoneData(1, 0, false, 1)\n"
                                             "  OscMaxkValues('F1', '4')\n  OscTonesValues('3GHz')\n")),
              io::kReadOK);
    // The oscillator's 5 and 1GHz are replaced by 4 and 3GHz; the driven 3 and 2GHz remain. The
    // driven part is written although its count is 0, so the statement goes by the sets, not the
    // counts.
    EXPECT_EQ(Statement(ntone), L".OSC\n+ MAXK=[4,3]\n+ TONES=[3000000000 2000000000]\n\n");
    EXPECT_EQ(ntone.GetNumberOfDrivenTones(), 0);  // the count it held
    // The reverse case: only driven items are given, so the 4 and 3GHz from the read before stay.
    ASSERT_EQ(ntone.ReadFromBlock(SetupBlock("  OscillatorNtoneData(1, 1, false, 1)\n"
                                             "  DrivenMaxkValues('RF1', '2')\n  DrivenTonesValues('4GHz')\n")),
              io::kReadOK);
    EXPECT_EQ(Statement(ntone), L".OSC\n+ MAXK=[4,2]\n+ TONES=[3000000000 4000000000]\n\n");

    COscResonantFrequencySetup search(&design);
    search.SetMaxkMap({{L"F1", L"5"}});
    search.SetTones(Texts({L"1GHz"}));
    ASSERT_EQ(search.ReadFromBlock(SetupBlock("  OscResonantFrequencyData(10, '1GHz', '2GHz', false)\n"
                                              "  OscMaxkValues('F1', '6')\n  OscTonesValues('5GHz')\n")),
              io::kReadOK);
    EXPECT_NE(Statement(search).find(L".OSC\n+ MAXK=[6]\n+ TONES=[5000000000]\n"), AString::npos);
}

// A search bound is a number: a name or an expression over names is refused by its setter,
// the value keeps its own, and the setup names the field and the text (so every setup command refuses it);
// a project that stored such a bound writes it back as stored. A number clears the refusal.
TEST_F(OscillatorTest, SearchBoundsNamingVariablesAreRefused)
{
    // Even pi*1GHz is refused, since pi counts as a name here, while 2*1.5GHz further down is made
    // of numbers only and is worked out to 3000000000.
    for (const wchar_t* text : {L"x", L"2*x", L"x+1", L"pi*1GHz"}) {
        COscResonantFrequencySetup search(&design);
        search.SetName(L"S");
        EXPECT_FALSE(search.SetFrequencyStop(text));
        EXPECT_EQ(search.GetFrequencyStop(), COscResonantFrequencySetup(&design).GetFrequencyStop());
        EXPECT_NE(search.GetValueError().find(AString(L"the stop frequency '") + text + L"' "), AString::npos)
            << search.GetValueError().UTF8();
        EXPECT_TRUE(search.SetFrequencyStop(L"3GHz"));
        EXPECT_TRUE(search.GetValueError().IsEmpty());
    }
    COscResonantFrequencySetup search(&design);
    EXPECT_TRUE(search.SetFrequencyStart(L"2*1.5GHz"));
    EXPECT_NE(Statement(search).find(L"freq_sweep.start=3000000000 "), AString::npos);

    // Reading is more lenient than the setter: the block is accepted, and the refused text is kept
    // so that it can be reported and written back.
    COscResonantFrequencySetup stored(&design);
    ASSERT_EQ(stored.ReadFromBlock(SetupBlock("  OscResonantFrequencyData(10, 'x', '2GHz', false)\n")), io::kReadOK);
    EXPECT_NE(stored.GetValueError().find(L"the start frequency 'x'"), AString::npos);
    EXPECT_NE(Written(stored).find("OscResonantFrequencyData(10, 'x', '2GHz', false)"), std::string::npos);
    COscResonantFrequencySetup copy(&design);
    copy.Assign(&stored);
    EXPECT_EQ(copy.GetValueError(), stored.GetValueError());
}

}  // namespace

namespace {

TEST(StoredToneSets, EmptySetsStayEmptyOthersGetTheReadersDefaults)
{
    // The harmonics decide the number of tones. M with F1 and F2 but no L gives two default tones
    // of 1GHz; L with two tones but no M gives one default harmonic, F1 with 7, and so only the
    // first tone, 2GHz, is kept. With neither, or with both written empty, nothing is added. M=1
    // is not a call, so the result is 1 and the tones stay empty although L is there.
    const struct {
        const char* items;
        int result;
        MaxkMap maxk;
        std::vector<AString> tones;
    } cases[] = {
        {"", 0, {}, {}},
        {"  M()\n  L()\n", 0, {}, {}},
        {"  M('F1', '4', 'F2', '3')\n", 0, {{L"F1", L"4"}, {L"F2", L"3"}}, Texts({L"1GHz", L"1GHz"})},
        {"  L('2GHz', '3GHz')\n", 0, {{L"F1", L"7"}}, Texts({L"2GHz"})},
        {"  M(5)\n", 0, {{L"F1", L"7"}}, Texts({L"1GHz"})},  // entries that do not read: one default tone
        {"  M=1\n  L('2GHz')\n", 1, {}, {}},
    };
    for (const auto& c : cases) {
        // Parse returns the block S itself, so the items are found directly in it.
        const io::CBlock block = Parse(std::string("{ 'S'\n") + c.items + "} 'S'\n");
        MaxkMap maxk;
        std::vector<AString> tones;
        EXPECT_EQ(ReadStoredToneSet(block, L"M", L"L", maxk, tones), c.result) << c.items;
        EXPECT_EQ(maxk, c.maxk) << c.items;
        EXPECT_EQ(tones, c.tones) << c.items;
    }
}

}  // namespace
