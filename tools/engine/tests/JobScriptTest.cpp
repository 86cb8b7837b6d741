// The job script: every step parses to what it says, and a bad script names its line.
#include "tools/engine/JobScript.h"

#include <gtest/gtest.h>

namespace {

using engine_tool::JobScript;
using engine_tool::ParseJobScript;
using engine_tool::ScriptStep;
using engine_messages::EngineArgument;

JobScript Parse(const std::string& text)
{
    JobScript s;
    std::string error;
    EXPECT_TRUE(ParseJobScript(text, s, error)) << error;
    return s;
}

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
    ASSERT_EQ(s.steps.size(), 9u);
    EXPECT_EQ(s.steps[0].kind, ScriptStep::kProgress);
    EXPECT_EQ(s.steps[0].line, 3);
    EXPECT_EQ(s.steps[0].fraction, 0.5);
    EXPECT_EQ(s.steps[0].texts[0], std::wstring(L"Solving \"it\"\t\u263A") + L'\0' + L"end");
    EXPECT_EQ(s.steps[1].number, 20);
    EXPECT_EQ(s.steps[2].kind, ScriptStep::kMessage);
    EXPECT_EQ(s.steps[2].number, 1);
    EXPECT_EQ(s.steps[2].number2, 24002);
    EXPECT_EQ(s.steps[2].texts, (std::vector<std::wstring>{L"first text", L"arg2", L"arg 3"}));
    EXPECT_EQ(s.steps[3].kind, ScriptStep::kTextRequest);
    EXPECT_EQ(s.steps[3].number, 2);
    const ScriptStep& e = s.steps[4];
    EXPECT_EQ(e.number, 4);
    EXPECT_EQ(e.number2, 32);
    ASSERT_EQ(e.arguments.size(), 7u);
    const EngineArgument::Kind kinds[] = {EngineArgument::kDouble, EngineArgument::kString, EngineArgument::kInteger,
                                          EngineArgument::kShort,  EngineArgument::kFloat,  EngineArgument::kString,
                                          EngineArgument::kInteger};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(e.arguments[i].kind, kinds[i]) << i;
    EXPECT_EQ(e.arguments[3].integer, -2);
    EXPECT_EQ(e.arguments[5].text, "12");
    EXPECT_TRUE(s.steps[5].binary);
    EXPECT_EQ(s.steps[5].texts.size(), 6u);
    EXPECT_EQ(s.steps[5].texts[4], L"");
    EXPECT_EQ(s.steps[6].kind, ScriptStep::kResolve);
    EXPECT_TRUE(s.doneAfterStop);
    EXPECT_EQ(s.statusAfterStop, 2);
    EXPECT_EQ(s.steps[7].number, -9);
    EXPECT_EQ(s.steps[8].kind, ScriptStep::kDone);
    EXPECT_EQ(s.steps[8].number, 3);
    EXPECT_EQ(engine_tool::DescribeStep(s.steps[2]), "message 1 24002 \"first text\" \"arg2\" \"arg 3\"");
    EXPECT_EQ(Parse("").steps.size(), 0u);
    EXPECT_EQ(Parse("crash").steps[0].kind, ScriptStep::kCrash);
}

TEST(JobScript, BadScriptsNameTheLineAndTheProblem)
{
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
    for (const auto& c : cases) {
        JobScript s;
        std::string error;
        EXPECT_FALSE(ParseJobScript(c.text, s, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::string many;
    for (std::size_t i = 0; i <= engine_tool::kMaxScriptSteps; ++i) many += "wait 0\n";
    JobScript s;
    std::string error;
    EXPECT_FALSE(ParseJobScript(many, s, error));
    EXPECT_NE(error.find("more than"), std::string::npos);
}

} // namespace
