// The job script: every step parses to what it says, and a bad script names its line.
#include "tools/engine/JobScript.h"

#include <gtest/gtest.h>

namespace {

using engine_tool::JobScript;
using engine_tool::ParseJobScript;
using engine_tool::ScriptStep;
using engine_messages::EngineArgument;

// The check is an EXPECT because ASSERT_TRUE returns without a value and so does not compile in a
// function that returns a JobScript. A refused script is therefore recorded as a failure together
// with the parser's error, and whatever was parsed still goes back to the caller. That is why
// several tests assert the number of steps before they index into them.
JobScript Parse(const std::string& text)
{
    JobScript s;
    std::string error;
    EXPECT_TRUE(ParseJobScript(text, s, error)) << error;
    return s;
}

// The script is refused with the error.
void ExpectRefused(const std::string& text, const std::string& expected)
{
    JobScript s;
    std::string error;
    EXPECT_FALSE(ParseJobScript(text, s, error)) << text;
    // The whole message is compared, line number and wording included, so a reworded refusal in
    // the parser needs the same change in the tables below. The script is printed with the failure
    // because the reported source position is this helper's and not that of the case.
    EXPECT_EQ(error, expected) << text;
}

// One script goes through several kinds of step, and the checks then follow it by index: 0
// progress, 1 wait, 2 message, 3 text, 4 error, 5 export, 6 resolve, 7 cosim, 8 done. A line
// inserted in the middle shifts the later indices.
TEST(JobScript, StepsAndTheirValues)
{
    JobScript s = Parse("# a comment\n"
                        "\n"
                        "progress 0.5 \"Solving \\\"it\\\"\\t\\u{263A}\\0end\"   # trailing comment\n"
                        "wait 20\n"
                        "message error 24002 \"first text\" arg2 \"arg 3\"\n"
                        "text info 5\n"
                        "error 4 flags=32 3.5 Port1 int:7 short:-2 float:1.5 text:12 42\n"
                        "export D C Default 1 \"\" \"1e9 2e9\" binary\n"
                        "resolve D C a=1\n"
                        "after-stop done 2\n"
                        "cosim -9\n"
                        "done 3\n");
    // Twelve lines give nine steps: the comment and the blank line give none, and 'after-stop'
    // sets fields of the script instead of adding a step. The assertion stops the test here,
    // before the indexing below could run past the end.
    ASSERT_EQ(s.steps.size(), 9u);
    EXPECT_EQ(s.steps[0].kind, ScriptStep::kProgress);
    EXPECT_EQ(s.steps[0].line, 3);
    EXPECT_EQ(s.steps[0].fraction, 0.5);
    // The NUL is added as a single character because a wstring built from a literal pointer would
    // end at it. The script's \0 must stay inside the text with "end" after it, while the comment
    // behind the closing quote must be gone.
    EXPECT_EQ(s.steps[0].texts[0], std::wstring(L"Solving \"it\"\t\u263A") + L'\0' + L"end");
    EXPECT_EQ(s.steps[1].number, 20);
    EXPECT_EQ(s.steps[2].kind, ScriptStep::kMessage);
    // The severity word becomes a number: 'error' is 1 here and 'info' is 2 in the text step
    // below. The second number of the step holds the message number.
    EXPECT_EQ(s.steps[2].number, 1);
    EXPECT_EQ(s.steps[2].number2, 24002);
    EXPECT_EQ(s.steps[2].texts, (std::vector<std::wstring>{L"first text", L"arg2", L"arg 3"}));
    EXPECT_EQ(s.steps[3].kind, ScriptStep::kTextRequest);
    EXPECT_EQ(s.steps[3].number, 2);
    const ScriptStep& e = s.steps[4];
    EXPECT_EQ(e.number, 4);
    // 'flags=32' goes to the second number and not into the arguments, so the eight words after
    // the 4 leave seven arguments.
    EXPECT_EQ(e.number2, 32);
    ASSERT_EQ(e.arguments.size(), 7u);
    // A bare word gets its kind from its look: 3.5 is a double, 42 an integer, Port1 a string. A
    // prefix decides it instead, so 'text:12' stays a string although 12 alone would be an
    // integer.
    const EngineArgument::Kind kinds[] = {EngineArgument::kDouble, EngineArgument::kString, EngineArgument::kInteger,
                                          EngineArgument::kShort,  EngineArgument::kFloat,  EngineArgument::kString,
                                          EngineArgument::kInteger};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(e.arguments[i].kind, kinds[i]) << i;
    EXPECT_EQ(e.arguments[3].integer, -2);
    EXPECT_EQ(e.arguments[5].text, "12");
    EXPECT_TRUE(s.steps[5].binary);
    // The closing word 'binary' sets the flag and is not counted among the texts. The six are D,
    // C, Default, 1, the empty one and "1e9 2e9"; a quoted empty word keeps its place, so the
    // positions after it do not move.
    EXPECT_EQ(s.steps[5].texts.size(), 6u);
    EXPECT_EQ(s.steps[5].texts[4], L"");
    EXPECT_EQ(s.steps[6].kind, ScriptStep::kResolve);
    // The status for a stopped job belongs to the script as a whole, which is why it is read from
    // the script and not from a step.
    EXPECT_TRUE(s.doneAfterStop);
    EXPECT_EQ(s.statusAfterStop, 2);
    EXPECT_EQ(s.steps[7].number, -9);
    EXPECT_EQ(s.steps[8].kind, ScriptStep::kDone);
    EXPECT_EQ(s.steps[8].number, 3);
    // The description gives the severity as its number and quotes each text, also 'arg2', which
    // had no quotes in the script.
    EXPECT_EQ(engine_tool::DescribeStep(s.steps[2]), "message 1 24002 \"first text\" \"arg2\" \"arg 3\"");
    // An empty script is accepted and has no steps; a closing 'done' is not required. In the next
    // line the temporary script lives until the end of the full expression, so reading its step
    // there is valid.
    EXPECT_EQ(Parse("").steps.size(), 0u);
    EXPECT_EQ(Parse("crash").steps[0].kind, ScriptStep::kCrash);
}

TEST(JobScript, BadScriptsNameTheLineAndTheProblem)
{
    // Several rows sit beyond a limit: 2147483648 is one more than a signed 32-bit number holds,
    // 40000 exceeds the 32767 of a short, and 70000 does not fit 16 bits. D800 is half of a
    // surrogate pair and no character by itself. 'nan' and 'inf' are refused although common
    // number parsers read them. 'done' and 'hang' both end a job, so a step after either is an
    // error on that later step's line.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"progress", "line 1: step 'progress' takes 1 to 2 arguments"},
        {"\nprogress x", "line 2: bad fraction 'x'"},
        {"progress nan", "line 1: bad fraction 'nan'"},
        {"progress inf", "line 1: bad fraction 'inf'"},
        {"wait -1", "line 1: bad wait '-1'"},
        {"wait 99999999999999999999", "line 1: bad wait '99999999999999999999'"},
        {"message loud 5", "line 1: bad severity 'loud'"},
        {"message 1 2147483648", "line 1: bad number '2147483648'"},
        {"error 4 int:x", "line 1: bad value 'int:x'"},
        {"error 4 short:40000", "line 1: bad value 'short:40000'"},
        {"error 4 flags=70000", "line 1: bad value 'flags=70000'"},
        {"progress 1 \"open", "line 1: unclosed quote"},
        {"progress 1 \"\\q\"", "line 1: unknown escape \\q"},
        {"progress 1 \"\\u{D800}\"", "line 1: bad \\u escape"},
        {"progress 1 \"\\x4\"", "line 1: bad \\x escape"},
        {"done 0\nprogress 1", "line 2: a step after the end of the job"},
        {"hang\nhang", "line 2: a step after the end of the job"},
        {"simulate", "line 1: unknown step 'simulate'"},
        {"\"progress\" 1", "line 1: a step starts with its name"},
        {"export a b c d e f text", "line 1: expected 'binary', not 'text'"},
        {"after-stop 2", "line 1: step 'after-stop' takes 2 arguments"},
        {"crash now", "line 1: step 'crash' takes 0 arguments"},
    };
    // Each row gets a fresh script and error, so nothing left by one refusal can satisfy the next.
    // The checks do not stop the loop, and the script text in the output tells which row failed.
    for (const auto& c : cases) {
        JobScript s;
        std::string error;
        EXPECT_FALSE(ParseJobScript(c.text, s, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::string many;
    // The '<=' is deliberate: it writes kMaxScriptSteps + 1 lines, the smallest script that must
    // be refused for its length.
    for (std::size_t i = 0; i <= engine_tool::kMaxScriptSteps; ++i) many += "wait 0\n";
    JobScript s;
    std::string error;
    EXPECT_FALSE(ParseJobScript(many, s, error));
    // Just a part of the message is looked for, so the limit can change without an edit here.
    EXPECT_NE(error.find("more than"), std::string::npos);
}

} // namespace

namespace {

// A block from 'result' to 'end' is parsed as a single step that carries analyses, their sweeps
// and their quantities. The test then asks for values at chosen points, which ties the meaning of
// each form (values, constant, linear, pole) to numbers.
TEST(JobScriptResult, BlocksDescribeAnalysesSweepsAndQuantities)
{
    JobScript s = Parse("result little-endian\n"
                        "  analysis LNA \"Sweep 1\"\n"
                        "  sweep F linear 1e9 3e9 3\n"
                        "  sweep Vb values 0 1\n"
                        "  voltage \"V(out)\" real values 1 2 3 4 5 6\n"
                        "  current I1 complex constant 1 -1\n"
                        "  voltage V2 real linear 1 2\n"
                        "  voltage V3 complex pole 2 1e9\n"
                        "  analysis DC\n"
                        "end\n"
                        "done 0\n");
    ASSERT_EQ(s.steps.size(), 2u);
    // The result is reached through a dereference, so the kind is asserted first; the other kinds
    // of step need not have one.
    ASSERT_EQ(s.steps[0].kind, ScriptStep::kResult);
    const engine_tool::ResultSpec& r = *s.steps[0].result;
    EXPECT_TRUE(r.littleEndian);
    ASSERT_EQ(r.analyses.size(), 2u);
    const engine_tool::ResultAnalysis& a = r.analyses[0];
    EXPECT_EQ(a.name, "Sweep 1");
    // The last number of 'linear' counts points, both ends included, and not intervals: 3 points
    // from 1e9 to 3e9 are (3e9 - 1e9) / 2 = 1e9 apart.
    EXPECT_EQ(a.sweeps[0].values, (std::vector<double>{1e9, 2e9, 3e9}));
    // The points are the product of the sweep sizes, 3 values of F times 2 of Vb. An analysis
    // without sweeps still has one point, as the next line checks.
    EXPECT_EQ(engine_tool::PointCount(a), 6u);
    EXPECT_EQ(engine_tool::PointCount(r.analyses[1]), 1u);
    double re = 0, im = 0;
    // Points count from 0, so point 4 takes the fifth listed value, 5. The constant below gives 1
    // and -1 whatever the point.
    engine_tool::QuantityValue(a, a.quantities[0], 4, re, im);
    EXPECT_EQ(re, 5);
    engine_tool::QuantityValue(a, a.quantities[1], 4, re, im);
    EXPECT_EQ(re, 1);
    EXPECT_EQ(im, -1);
    // The first sweep runs fastest: with 3 values of F, point 4 is F index 4 mod 3 = 1 and Vb
    // index 4 / 3 = 1. 'linear 1 2' is then 1 + 2 * F, taken over the first sweep and not over Vb.
    engine_tool::QuantityValue(a, a.quantities[2], 4, re, im); // point 4: F = 2e9
    EXPECT_EQ(re, 1 + 2 * 2e9);
    // Point 0 has F = 1e9, equal to the pole's 1e9, so the ratio in the denominator is 1. The
    // comparison allows a few units in the last place because the complex division may round.
    engine_tool::QuantityValue(a, a.quantities[3], 0, re, im); // 2 / (1 + j): 1 - j
    EXPECT_DOUBLE_EQ(re, 1);
    EXPECT_DOUBLE_EQ(im, -1);
}

TEST(JobScriptResult, BadBlocksNameTheirLine)
{
    // A fault in one line names that line, but something absent shows up late and names the owner:
    // a missing 'end' names the 'result' line, and missing frequencies, ports, tone or times name
    // the 'analysis' line. Real quantities need one value per point and complex ones two, so one
    // complex point needs 2 and two frequencies need 4. In a network analysis quantities run over
    // the frequencies too: 'V' has 1 value for 2 without any sweep. 1048576 points pass, and the
    // second sweep that doubles them is refused on its own line.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"result\nanalysis AC\n", "line 1: a result without its end"},
        {"result\nsweep F values 1\nend", "line 2: 'sweep' before the first analysis"},
        {"result\nanalysis AC\nsweep F steps 1\nend", "line 3: a sweep takes 'values' or 'linear', not 'steps'"},
        {"result\nanalysis AC\nsweep F linear 1 2 0\nend", "line 3: bad count '0'"},
        {"result\nanalysis AC\nsweep F values\nend", "line 3: a sweep needs at least one value"},
        {"result\nanalysis AC\nvoltage V real odd 1\nend", "line 3: unknown form 'odd'"},
        {"result\nanalysis AC\nvoltage V cplx constant 1\nend", "line 3: a quantity is 'real' or 'complex', not 'cplx'"},
        {"result\nanalysis AC\nvoltage V real constant 1 2\nend", "line 3: 'constant' takes 1 number"},
        {"result\nanalysis AC\nvoltage V real pole 1 0\nend", "line 3: a pole at 0"},
        {"result\nanalysis AC\nsweep F values 1 2\nvoltage V real values 1\nend",
         "line 4: quantity 'V' has 1 values for 2"},
        {"result\nanalysis AC\nvoltage V complex values 1\nend",
         "line 3: quantity 'V' has 1 values for 2 (re im pairs of 1 points)"},
        {"result\nanalysis AC\nsweep a linear 0 1 1048576\nsweep b linear 0 1 2\nend",
         "line 4: analysis 'AC' has too many points"},
        {"result\nanalysis AC\nsimulate\nend", "line 3: unknown result line 'simulate'"},
        {"result big\nend", "line 1: expected 'little-endian', not 'big'"},
        {"result\nanalysis LNA\nport P1\nend", "line 2: a network analysis needs its frequencies and ports"},
        {"result\nanalysis LNA\nfrequencies values 1\ns 1 1 constant 0\nend",
         "line 2: a network analysis needs its frequencies and ports"},
        {"result\nanalysis LNA\nfrequencies steps 1\nend", "line 3: expected 'values' or 'linear', not 'steps'"},
        {"result\nanalysis LNA\nfrequencies values 1\nfrequencies values 2\nend",
         "line 4: the frequencies are given twice"},
        {"result\nanalysis LNA\nfrequencies values -1\nend", "line 3: a negative frequency"},
        {"result\nanalysis LNA\nport P1 0\nend", "line 3: bad impedance '0'"},
        {"result\nanalysis LNA\ns 0 1 constant 1\nend", "line 3: bad row '0'"},
        {"result\nanalysis LNA\ns 1 1\nend", "line 3: step 's' takes at least 4 arguments"},
        {"result\nanalysis LNA\nfrequencies values 1 2\nport P1\ns 1 2 constant 1\nend",
         "line 5: entry S(1,2) beyond the 1 ports"},
        {"result\nanalysis LNA\nfrequencies values 1 2\nport P1\ns 1 1 constant 1\ns 1 1 pole 1 2\nend",
         "line 6: entry S(1,1) given twice"},
        {"result\nanalysis LNA\nfrequencies values 1 2\nport P1\ns 1 1 constant 1\ny 1 1 constant 1\nend",
         "line 6: an analysis gives S or Y entries, not both"},
        {"result\nanalysis LNA\nfrequencies values 1 2\nport P1\ns 1 1 values 1 2\nend",
         "line 5: quantity 'S(1,1)' has 2 values for 4 (re im pairs of 2 frequencies)"},
        {"result\nanalysis LNA\nfrequencies values 1 2\nport P1\nvoltage V real values 1\nend",
         "line 5: quantity 'V' has 1 values for 2"},
        {"result\nanalysis LNA\nport P1\ntone 1e9 3\nend", "line 4: an analysis has a tone or network data, not both"},
        {"result\nanalysis HB\ntone 1e9 3\nport P1\nend", "line 4: an analysis has a tone or network data, not both"},
        {"result\nanalysis HB\ntone 1e9 3\ntone 2e9 3\nend", "line 4: an analysis has one tone"},
        {"result\nanalysis HB\ntone 1e9 1001\nend", "line 3: bad order '1001'"},
        {"result\nanalysis HB\ntone 1e9 2\nvoltage V harmonic 3 real constant 1\nend",
         "line 4: quantity 'V' at harmonic 3 beyond the order 2"},
        {"result\nanalysis HB\ntone 1e9 2\nvoltage V harmonic 1 real constant 1\nvoltage V harmonic 1 real constant 2\nend",
         "line 5: quantity 'V' at harmonic 1 given twice"},
        {"result\nanalysis HB\nvoltage V harmonic 1 real constant 1\nend",
         "line 3: quantity 'V' names a harmonic without a tone"},
        {"result\nanalysis HB\ntone 1e9 2\nvoltage V harmonic x real constant 1\nend", "line 4: bad harmonic 'x'"},
        {"result\nanalysis HB\ntone 1e9 2\noscillation 1e9\nend",
         "line 4: 'oscillation' in an analysis that is no oscillator analysis (OSC)"},
        {"result\nanalysis OSC\noscillation 1e9\nend", "line 2: an oscillator analysis needs its tone"},
        {"result\nanalysis OSC\ntone 1e9 2\nprobe constant 1 0\nend",
         "line 4: the probe current and its spectrum go together"},
        {"result\nanalysis OSC\ntone 1e9 2\nspectrum values 1e9 2e9\nprobe values 1 0\nend",
         "line 5: quantity 'I(Probe)' has 2 values for 4 (re im pairs of 2 frequencies)"},
        {"result\nanalysis OSC\ntone 1e9 2\noscillation 1e9\noscillation 2e9\nend",
         "line 5: 'oscillation' is given twice"},
        {"result\nanalysis OSC\ntone 1e9 2\nspectrum values -1\nend", "line 4: a negative frequency"},
        {"result\nanalysis OSC\ntone 1e9 2\nspectrum 1 2\nend", "line 4: expected 'values' or 'linear', not '1'"},
        {"result\nanalysis OSC\nfrequencies values 1\noscillation 1e9\nend",
         "line 4: an oscillator analysis has no network data"},
        {"result\nanalysis HB\ntone 1e9 2\ntimes values 0 1\nend",
         "line 4: 'times' in an analysis that is neither an envelope (ENVELOPE) nor a transient (TRAN) analysis"},
        {"result\nanalysis ENVELOPE\ntimes values 0 1\nend", "line 2: an envelope analysis needs its tone and at least two times"},
        {"result\nanalysis ENVELOPE\ntone 1e9 2\ntimes values 0\nend",
         "line 2: an envelope analysis needs its tone and at least two times"},
        {"result\nanalysis ENVELOPE\ntone 1e9 2\ntimes values 0 1 1\nend", "line 4: the times of an envelope rise"},
        {"result\nanalysis ENVELOPE\ntone 1e9 2\ntimes values 0 1\ntimes values 0 1\nend",
         "line 5: the times are given twice"},
        {"result\nanalysis TRAN\nvoltage out real constant 1\nend", "line 2: a transient analysis needs at least two times"},
        {"result\nanalysis TRAN\ntimes linear 0 1 2\ntone 1e9 2\nend",
         "line 2: a transient analysis holds no network data and no tone"},
        {"result\nanalysis DC\nvoltage out real none 1\nend", "line 3: step 'voltage' takes 3 arguments"},
        {"result\nanalysis DC\nvoltage out real\nend", "line 3: step 'voltage' takes at least 3 arguments"},
    };
    for (const auto& c : cases) {
        JobScript s;
        std::string error;
        EXPECT_FALSE(ParseJobScript(c.text, s, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// A network analysis and a one-tone analysis: their lines parse to the data the writer needs.
TEST(JobScriptResult, NetworkAndToneAnalyses)
{
    // The block leaves out 'little-endian' and the script ends without 'done'; both are optional.
    // The S entries are deliberately given with S(2,1) before S(1,1) to show that their order is
    // kept.
    JobScript s = Parse("result\n"
                        "  analysis LNA \"LNA1\"\n"
                        "  sweep w values 1 2\n"
                        "  frequencies linear 1e9 3e9 3\n"
                        "  port P1\n"
                        "  port P2 75\n"
                        "  s 2 1 pole 4 2e9\n"
                        "  s 1 1 values 1 0 2 0 3 0\n"
                        "  voltage \"V(out)\" complex linear 0 1e-9\n"
                        "  analysis HB\n"
                        "  sweep Pin values -10 0\n"
                        "  tone 1e9 2\n"
                        "  voltage out harmonic 1 complex linear 1 0.1\n"
                        "  voltage out real constant 5\n"
                        "  current Vdd harmonic 2 complex constant 0 1\n"
                        "end\n");
    const engine_tool::ResultSpec& r = *s.steps[0].result;
    ASSERT_EQ(r.analyses.size(), 2u);
    const engine_tool::ResultAnalysis& lna = r.analyses[0];
    EXPECT_TRUE(lna.IsNetwork());
    EXPECT_FALSE(lna.IsTone());
    EXPECT_EQ(lna.frequencies, (std::vector<double>{1e9, 2e9, 3e9}));
    ASSERT_EQ(lna.ports.size(), 2u);
    // A port line without an impedance gets 50 ohms; the second port gives its own 75.
    EXPECT_EQ(lna.ports[0].ohms, 50);
    EXPECT_EQ(lna.ports[1].name, "P2");
    EXPECT_EQ(lna.ports[1].ohms, 75);
    ASSERT_EQ(lna.entries.size(), 2u);
    // The lower-case 's' of the script is stored as 'S'. Row and column stay 1-based as written,
    // so code that indexes an array with them must subtract 1.
    EXPECT_EQ(lna.entries[0].matrix, 'S');
    EXPECT_EQ(lna.entries[0].row, 2);
    EXPECT_EQ(lna.entries[0].column, 1);
    double re = 0, im = 0;
    // FormValue takes both the abscissa and the index. A pole is computed from the abscissa, here
    // 2e9 / 2e9 = 1.
    engine_tool::FormValue(lna.entries[0].value, 2e9, 1, re, im); // 4 / (1 + j)
    EXPECT_DOUBLE_EQ(re, 2);
    EXPECT_DOUBLE_EQ(im, -2);
    // Listed values are picked by the index instead: index 2 of '1 0 2 0 3 0', read as pairs, is
    // the pair 3 and 0.
    engine_tool::FormValue(lna.entries[1].value, 3e9, 2, re, im); // the third listed value
    EXPECT_EQ(re, 3);
    const engine_tool::ResultAnalysis& hb = r.analyses[1];
    EXPECT_TRUE(hb.IsTone());
    EXPECT_FALSE(hb.IsNetwork());
    EXPECT_EQ(hb.tone, 1e9);
    EXPECT_EQ(hb.order, 2);
    ASSERT_EQ(hb.quantities.size(), 3u);
    EXPECT_EQ(hb.quantities[0].harmonic, 1);
    // A quantity that names no harmonic belongs to harmonic 0, so 'out' can appear at harmonic 1
    // and again here without being a duplicate.
    EXPECT_EQ(hb.quantities[1].harmonic, 0);
    EXPECT_TRUE(hb.quantities[2].current);
    // At point 0 the form gives 1 + 0.1 * -10 = 0. Close to 0 EXPECT_DOUBLE_EQ forgives almost
    // nothing, so a different order of operations in the form could make this fail.
    engine_tool::QuantityValue(hb, hb.quantities[0], 0, re, im); // Pin = -10
    EXPECT_DOUBLE_EQ(re, 0);
    // Points come from the sweeps alone and the 3 frequencies are stated apart from them. The
    // description uses the kind of analysis, 'LNA', and not the given name 'LNA1'.
    EXPECT_EQ(engine_tool::DescribeStep(s.steps[0]),
              "result [LNA: 2 points, 1 quantities, 2 ports at 3 frequencies] [HB: 2 points, 3 quantities, tone 1e+09 "
              "to harmonic 2]");
}

// An envelope and a transient analysis: their times, and a quantity that is named without
// values.
TEST(JobScriptResult, EnvelopeAndTransientAnalyses)
{
    JobScript s = Parse("result\n"
                        "  analysis ENVELOPE\n"
                        "  tone 1e9 3\n"
                        "  times linear 0 1e-6 11\n"
                        "  voltage out harmonic 1 complex constant 0.5 0.1\n"
                        "  voltage in harmonic 1 complex none\n"
                        "  analysis TRAN\n"
                        "  sweep Pin values 0 5\n"
                        "  times values 0 1e-9 2e-9\n"
                        "  voltage out real linear 1 2\n"
                        "  current \"(P1)\" real none\n"
                        "end\n");
    const engine_tool::ResultSpec& r = *s.steps[0].result;
    ASSERT_EQ(r.analyses.size(), 2u);
    const engine_tool::ResultAnalysis& envelope = r.analyses[0];
    EXPECT_TRUE(envelope.IsEnvelope());
    EXPECT_TRUE(envelope.IsTone());
    ASSERT_EQ(envelope.times.size(), 11u);
    // Eleven times from 0 to 1e-6 are ten intervals of 1e-7. The last is compared with a tolerance
    // because that interval has no exact binary form, unlike the listed times of the transient
    // below, which are compared exactly.
    EXPECT_DOUBLE_EQ(envelope.times[10], 1e-6);
    ASSERT_EQ(envelope.quantities.size(), 2u);
    EXPECT_TRUE(envelope.quantities[0].written);
    // 'none' leaves the quantity declared, with its name and harmonic, but marks it as not
    // written. Code that goes over the quantities must look at this flag before it asks for
    // values.
    EXPECT_FALSE(envelope.quantities[1].written);
    EXPECT_EQ(envelope.quantities[1].harmonic, 1);
    const engine_tool::ResultAnalysis& transient = r.analyses[1];
    EXPECT_TRUE(transient.IsTransient());
    EXPECT_FALSE(transient.IsTone());
    EXPECT_EQ(transient.times, (std::vector<double>{0, 1e-9, 2e-9}));
    ASSERT_EQ(transient.quantities.size(), 2u);
    EXPECT_FALSE(transient.quantities[1].written);
    EXPECT_TRUE(transient.quantities[1].current);
    // The envelope has no sweep and so one point; the transient has two from Pin. Times do not add
    // to the points, and quantities without values are still counted.
    EXPECT_EQ(engine_tool::DescribeStep(s.steps[0]),
              "result [ENVELOPE: 1 points, 2 quantities, tone 1e+09 to harmonic 3, 11 times] [TRAN: 2 points, 2 "
              "quantities, 3 times]");
}

// An oscillator analysis: its tone, the oscillation frequencies and the probe current over
// its spectrum.
TEST(JobScriptResult, OscillatorAnalysis)
{
    JobScript s = Parse("result\n"
                        "  analysis OSC\n"
                        "  sweep Vb values 1 2\n"
                        "  tone 1.5e9 3\n"
                        "  oscillation 1.5e9 1.6e9\n"
                        "  spectrum linear 1e9 2e9 3\n"
                        "  probe values -1 -2 -2 0 -3 2\n"
                        "end\n");
    // This reference points into data owned by the parsed script, so the script must stay alive
    // while it is used.
    const engine_tool::ResultAnalysis& osc = s.steps[0].result->analyses[0];
    EXPECT_TRUE(osc.IsTone());
    EXPECT_TRUE(osc.IsOscillator());
    // 'oscillation' takes bare numbers, whereas 'spectrum' wants 'values' or 'linear' before them.
    EXPECT_EQ(osc.oscillation, (std::vector<double>{1.5e9, 1.6e9}));
    EXPECT_EQ(osc.spectrum, (std::vector<double>{1e9, 1.5e9, 2e9}));
    ASSERT_TRUE(osc.hasProbe);
    // The script gives the probe no name; the parser supplies this one, and its refusals use it
    // too.
    EXPECT_EQ(osc.probe.name, "I(Probe)");
    double re = 0, im = 0;
    // The probe is complex without saying so: its six numbers are three pairs, one per spectrum
    // frequency, and index 2 selects the last, -3 and 2.
    engine_tool::FormValue(osc.probe, 2e9, 2, re, im);
    EXPECT_EQ(re, -3);
    EXPECT_EQ(im, 2);
    // The probe current is reported on its own and is not among the quantities, hence 0 of them.
    EXPECT_EQ(engine_tool::DescribeStep(s.steps[0]),
              "result [OSC: 2 points, 0 quantities, tone 1.5e+09 to harmonic 3, 2 oscillation frequencies, probe at 3 "
              "frequencies]");
}

} // namespace

namespace {

// The noise contributions of a network analysis: its outputs, the components with their
// sources, each source's line at every output or at one.
TEST(JobScriptResult, NoiseContributions)
{
    // A 'noise-source' line belongs to the 'noise-component' line before it, so the order of these
    // lines carries meaning. The quotes around I(P1) do not become part of the name, which lets
    // the later 'at I(P1)' find it.
    JobScript s = Parse("result\n"
                        "analysis LNA\n"
                        "frequencies values 1e9 2e9\n"
                        "port P1\n"
                        "noise-output V(out) \"I(P1)\"\n"
                        "noise-component R1 resistor\n"
                        "noise-source thermal constant 4e-18\n"
                        "noise-component X1.Q1 bjt\n"
                        "noise-source shot at V(out) values 1e-18 2e-18\n"
                        "noise-source shot at I(P1) linear 0 1e-27\n"
                        "end\n");
    ASSERT_EQ(s.steps.size(), 1u);
    const engine_tool::ResultAnalysis& a = s.steps[0].result->analyses.at(0);
    EXPECT_EQ(a.noiseOutputs, (std::vector<std::string>{"V(out)", "I(P1)"}));
    ASSERT_EQ(a.noiseComponents.size(), 2u);
    EXPECT_EQ(a.noiseComponents[1].name, "X1.Q1");
    EXPECT_EQ(a.noiseComponents[1].topology, "bjt");
    // The two 'shot' lines stay separate sources: they share a name but apply to different
    // outputs, so neither replaces the other.
    ASSERT_EQ(a.noiseComponents[1].sources.size(), 2u);
    EXPECT_EQ(a.noiseComponents[1].sources[1].output, "I(P1)");
    EXPECT_EQ(a.noiseComponents[1].sources[1].value.form, engine_tool::ResultQuantity::kLinear);
    // A source line without 'at' applies to each output, and the missing output name is how the
    // data says so.
    EXPECT_EQ(a.noiseComponents[0].sources[0].output, "");
}

TEST(JobScriptResult, BadNoiseContributionsNameTheirLine)
{
    const std::string head = "result\nanalysis LNA\nfrequencies values 1 2\nport P1\n";  // lines 1-4
    // A contribution is real, one value per frequency, so two frequencies refuse three values.
    // 'linear 1 -1' gives 1 - 1 = 0 at F=1, which is allowed, and 1 - 2 = -1 at F=2, which is
    // refused. A source without 'at' already covers V(out), so naming V(out) again is a duplicate.
    // A component without a source is reported on the component's line.
    const struct {
        const char* lines;
        const char* error;
    } cases[] = {
        {"noise-output V(out)\nnoise-component R1 res\nnoise-source thermal odd 1\n", "line 7: unknown form 'odd'"},
        {"noise-output V(out)\nnoise-component R1 res\nnoise-source thermal constant -1\n",
         "line 7: a negative contribution of 'R1 thermal' at F=1"},
        {"noise-output V(out)\nnoise-component R1 res\nnoise-source thermal linear 1 -1\n",
         "line 7: a negative contribution of 'R1 thermal' at F=2"},
        {"noise-output V(out)\nnoise-component R1 res\nnoise-source thermal values 1 2 3\n",
         "line 7: quantity 'R1 thermal' has 3 values for 2"},
        {"noise-output V(out)\nnoise-source thermal constant 1\n", "line 6: 'noise-source' before its 'noise-component'"},
        {"noise-component R1 res\nnoise-source thermal constant 1\n",
         "line 5: noise components without a 'noise-output'"},
        {"noise-output V(out)\nnoise-component R1 res\n", "line 6: noise component 'R1' has no 'noise-source'"},
        {"noise-output V(out)\nnoise-component R1 res\nnoise-source thermal at V(in) constant 1\n",
         "line 7: no noise output 'V(in)'"},
        {"noise-output V(out)\nnoise-component R1 res\nnoise-source thermal constant 1\nnoise-source thermal at V(out) constant 2\n",
         "line 8: noise source 'thermal' of 'R1' is given twice at 'V(out)'"},
        {"noise-output V(out) V(out)\n", "line 5: noise output 'V(out)' is given twice"},
        {"noise-output V(out)\nnoise-component R1 res\nnoise-component R1 res\n",
         "line 7: noise component 'R1' is given twice"},
        {"noise-output V(out)\nnoise-component R1\n", "line 6: step 'noise-component' takes 2 arguments"},
    };
    for (const auto& c : cases) ExpectRefused(head + c.lines + "end\n", c.error);
    JobScript s;
    std::string error;
    // These scripts are written out whole because the head's analysis has network data. The HB
    // analysis already has a tone when 'noise-output' arrives and the AC analysis has nothing, and
    // the two refusals are worded differently.
    EXPECT_FALSE(ParseJobScript("result\nanalysis HB\ntone 1e9 2\nnoise-output V(out)\nend\n", s, error));
    EXPECT_EQ(error, "line 4: 'noise-output' in an analysis without network data");
    EXPECT_FALSE(ParseJobScript("result\nanalysis AC\nnoise-output V(out)\nend\n", s, error));
    EXPECT_EQ(error, "line 3: noise contributions in an analysis without network data");
}

}  // namespace

namespace {

// A time-varying noise analysis: its operating point, probes, noise quantities, sidebands and
// contributions per sideband.
TEST(JobScriptResult, TimeVaryingNoise)
{
    // The operating point uses the tone and its harmonics, while the noise quantities run over the
    // frequencies. Sideband -1 must be listed in 'noise-sidebands' for the 'shot' source to use
    // it.
    JobScript s = Parse("result\n"
                        "analysis TV_NOISE\n"
                        "sweep Plo values 0 5\n"
                        "frequencies linear 1e6 3e6 3\n"
                        "tone 1e9 2\n"
                        "voltage mix harmonic 1 complex linear 0.4 0.06\n"
                        "output-probe RPort2\n"
                        "input-probe RPort1\n"
                        "noise-figure RPort2 constant 4\n"
                        "conversion-gain RPort2 values 0.2 0.3 0.4\n"
                        "output-noise \"V(if)\" constant 1e-9 2e-9\n"
                        "noise-output \"V(if)\"\n"
                        "noise-sidebands 0 -1\n"
                        "noise-component D1 diode\n"
                        "noise-source shot sideband -1 constant 1e-19\n"
                        "noise-source shot at RPort2 sideband 0 constant 2e-19\n"
                        "noise-source flicker constant 3e-19\n"
                        "end\n");
    ASSERT_EQ(s.steps.size(), 1u);
    const engine_tool::ResultAnalysis& a = s.steps[0].result->analyses.at(0);
    EXPECT_TRUE(a.IsTVNoise());
    // Frequencies alone do not make a network analysis: this one has them together with a tone, a
    // mix that is refused for network data. Code that branches on IsNetwork does not reach it.
    EXPECT_FALSE(a.IsNetwork());
    EXPECT_TRUE(a.IsTone());
    EXPECT_EQ(a.outputProbe, "RPort2");
    EXPECT_EQ(a.inputProbe, "RPort1");
    ASSERT_EQ(a.noiseQuantities.size(), 3u);
    EXPECT_EQ(a.noiseQuantities[1].value.name, "CG");
    EXPECT_EQ(a.noiseQuantities[2].value.name, "ONoise");
    // 'output-noise' is complex by definition, so its constant has two numbers without the word
    // 'complex'. The noise figure and the conversion gain are real, one number per frequency.
    EXPECT_TRUE(a.noiseQuantities[2].value.complex);
    // The output probe counts as a noise output and comes first, before the 'noise-output' names.
    // That is why 'at RPort2' is accepted above, and why listing the probe again as a noise output
    // is refused in the next test.
    EXPECT_EQ(engine_tool::NoiseOutputEntries(a), (std::vector<std::string>{"RPort2", "V(if)"}));
    EXPECT_EQ(engine_tool::NoiseSidebands(a), (std::vector<int>{0, -1}));
    const auto& sources = a.noiseComponents.at(0).sources;
    ASSERT_EQ(sources.size(), 3u);
    // A flag is needed beside the number because 0 is a sideband like the others and cannot stand
    // for "not given". The 'flicker' source leaves the flag unset and so covers all the listed
    // sidebands.
    EXPECT_TRUE(sources[0].oneSideband);
    EXPECT_EQ(sources[0].sideband, -1);
    EXPECT_EQ(sources[1].output, "RPort2");
    EXPECT_FALSE(sources[2].oneSideband);
    EXPECT_NE(engine_tool::DescribeStep(s.steps[0]).find("noise at 3 frequencies and 2 sideband(s)"), std::string::npos);
}

TEST(JobScriptResult, BadTimeVaryingNoiseNamesItsLine)
{
    const std::string head = "result\nanalysis TV_NOISE\nfrequencies values 1 2\ntone 10 2\n";  // lines 1-4
    // A noise factor of 0.5 is below 1. A gain of 'linear 1 -1' is 0 at F=1 and passes, then -1 at
    // F=2 and is refused. Sideband 0 is known without a 'noise-sidebands' line, since that case
    // gets as far as its negative value, but sideband 2 is not. A source that names no sideband
    // covers them all, so the same source at sideband 1 is a duplicate.
    const struct {
        const char* lines;
        const char* error;
    } cases[] = {
        {"port P1\n", "line 5: 'port' in a time-varying noise analysis (its input is an 'input-probe')"},
        {"s 1 1 constant 0\n", "line 5: 's' in a time-varying noise analysis (its input is an 'input-probe')"},
        {"noise constant 1 constant 0 constant 0\n",
         "line 5: 'noise' in a time-varying noise analysis (its noise is given by 'noise-figure', 'conversion-gain' "
         "and 'output-noise')"},
        {"output-probe A\noutput-probe B\n", "line 6: 'output-probe' is given twice"},
        {"noise-figure out constant 2\n", "line 5: no output 'out' (an 'output-probe' or a 'noise-output')"},
        {"output-probe out\nnoise-figure out constant 0.5\n", "line 6: NF is a noise factor, not below 1 at F=1"},
        {"output-probe out\ninput-probe in\nconversion-gain out linear 1 -1\n",
         "line 7: CG is a power gain, not negative at F=2"},
        {"output-probe out\nconversion-gain out constant 1\n", "line 6: a conversion gain needs an 'input-probe'"},
        {"output-probe out\noutput-noise out values 1 0 2 0 3 0\n",
         "line 6: quantity 'ONoise' has 6 values for 4 (re im pairs of 2 frequencies)"},
        {"output-probe out\nnoise-figure out constant 2\nnoise-figure out constant 3\n",
         "line 7: 'noise-figure' of 'out' is given twice"},
        {"output-probe out\nnoise-output out\n", "line 5: the output probe 'out' is a noise output too"},
        {"noise-sidebands 0 1 0\n", "line 5: sideband 0 is given twice"},
        {"noise-sidebands 0 x\n", "line 5: bad sideband 'x'"},
        {"noise-sidebands 0\nnoise-sidebands 1\n", "line 6: 'noise-sidebands' is given twice"},
        {"noise-output V(o)\nnoise-component R1 res\nnoise-source thermal sideband 2 constant 1\n",
         "line 7: no noise sideband 2 (see 'noise-sidebands')"},
        {"noise-output V(o)\nnoise-sidebands 0 1\nnoise-component R1 res\nnoise-source thermal constant 1\n"
         "noise-source thermal sideband 1 constant 2\n",
         "line 9: noise source 'thermal' of 'R1' is given twice at sideband 1"},
        {"noise-output V(o)\nnoise-component R1 res\nnoise-source thermal sideband 0 constant -1\n",
         "line 7: a negative contribution of 'R1 thermal' at F=1"},
        {"voltage v harmonic 3 real constant 1\n", "line 5: quantity 'v' at harmonic 3 beyond the order 2"},
    };
    for (const auto& c : cases) ExpectRefused(head + c.lines + "end\n", c.error);
    // These cases need an analysis without the head's frequencies or tone, or of another kind, so
    // each is a whole script with its own line count and its own 'end'.
    const struct {
        const char* text;
        const char* error;
    } others[] = {
        {"result\nanalysis TV_NOISE\ntone 10 2\nend\n",
         "line 2: a time-varying noise analysis needs its frequencies and its tone"},
        {"result\nanalysis TV_NOISE\nfrequencies values 1\nend\n",
         "line 2: a time-varying noise analysis needs its frequencies and its tone"},
        {"result\nanalysis LNA\nnoise-figure out constant 2\nend\n",
         "line 3: 'noise-figure' in an analysis that is no time-varying noise analysis (TV_NOISE)"},
        {"result\nanalysis LNA\nfrequencies values 1\nport P\nnoise-output V(o)\nnoise-component R1 r\n"
         "noise-source t sideband 0 constant 1\nend\n",
         "line 7: a noise source has sidebands only in a time-varying noise analysis (TV_NOISE)"},
    };
    for (const auto& c : others) ExpectRefused(c.text, c.error);
}

}  // namespace
