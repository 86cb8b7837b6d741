// Property and variable playback of the design scripting object (a change block of component
// properties, variables set and read, the design's and the project's), and the value of an
// output variable on a solved two-port: every member through Invoke, each refusal with the
// host function's code and text and nothing changed by it.
#include <gtest/gtest.h>

#include "script/tests/ScriptTestFixture.h"

#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "engine/OrvelSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "module/tests/ProductDesignHelpers.h"
#include "platform/host/core/Block.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/values/Sweep.h"
#include "setups/LNASetup.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/tests/smallsig_fixture.h"

#include <cmath>
#include <memory>
#include <string>

using namespace script_testing;

namespace {

// A script argument array of a recorded argument (the inverse of the dispatch reading).
CComVariant VariantOf(const ScriptArgInfo& a)
{
    // Blocks and lists are walked recursively, so a recorded change block comes back as nested
    // arrays that Invoke can take again.
    AString text;
    int n = 0;
    double d = 0;
    switch (a.GetKind()) {
        case ScriptArgInfo::kString: a.GetValue(text); return CComVariant(std::wstring(text));
        case ScriptArgInfo::kInt:
        // A flag goes back as the integer 0 or 1 rather than as a boolean variant, because both
        // kinds are read through the same int.
        case ScriptArgInfo::kBool: a.GetValue(n); return CComVariant(n);
        case ScriptArgInfo::kDouble: a.GetValue(d); return CComVariant(d);
        case ScriptArgInfo::kList: {
            Args elements;
            // The elements of a plain list keep their order but lose any names; names are written
            // for the entries of a block alone.
            for (const ScriptArgInfo& e : a.GetList()) elements.push_back(VariantOf(e));
            return CComVariant(std::move(elements));
        }
        case ScriptArgInfo::kBlock: {
            // A block becomes an array headed by "@" and its name. A plain entry is then written
            // as two elements, "name=" and its value, while a nested block is a single element,
            // since its own "@" head already names it. A tab block T inside PropertyEdit thus
            // reads {"@PropertyEdit", {"@T", "Components=", {...}, ...}}.
            Args elements{CComVariant(L"@" + std::wstring(a.GetName()))};
            for (const ScriptArgInfo& e : a.GetList()) {
                if (e.GetKind() != ScriptArgInfo::kBlock) elements.emplace_back(std::wstring(e.GetName()) + L"=");
                elements.push_back(VariantOf(e));
            }
            return CComVariant(std::move(elements));
        }
        // An argument of another kind becomes an empty variant, so a replay of it would differ
        // from the recorded call instead of stopping here.
        default: return CComVariant();
    }
}

// A change block of (tab, servers, (property, value)...).
struct TabChange {
    const wchar_t* tab;
    // The changes of a tab are meant for each server listed here, so one server without the
    // property is enough to have the block refused.
    std::vector<const wchar_t*> servers;
    std::vector<std::pair<const wchar_t*, CComVariant>> values;
};
CComVariant ChangeBlock(const std::vector<TabChange>& tabs)
{
    // The nesting is PropertyEdit, then one block per tab with "Components=" and its array of
    // servers, then ChangedProps with one block per property holding "Value=". Nothing is checked
    // here: an empty server list still gives a block, which the refusal cases rely on.
    Args all;
    for (const TabChange& t : tabs) {
        Args servers(t.servers.begin(), t.servers.end());
        Args changed;
        for (const auto& [property, value] : t.values) changed.push_back(Block(property, {L"Value=", value}));
        all.push_back(Block(t.tab, {L"Components=", CComVariant(std::move(servers)), Block(L"ChangedProps", changed)}));
    }
    return Block(L"PropertyEdit", all);
}

// Each test starts from the same small circuit: w = 2 in the design, $len = 3 in the project,
// ports P1 and P2, and R1 with a value R and a text Note. The expected numbers and name lists in
// the tests follow from these, so a change here shifts them.
class PropertyPlaybackTest : public ScriptObjectsTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, as the steps below work on the design and the project
        // it provides.
        ScriptObjectsTest::SetUp();
        PropList variables;
        variables.AddValue(L"w", L"2");
        design->GetSchematic().SetVariableLists(std::move(variables), PropList(), PropList());
        product_testing::PlacePort(design, L"P1", L"1");
        product_testing::PlacePort(design, L"P2", L"2");
        CComponent* r1 = design->GetSchematic().AddComponent(L"R1");
        // R is added as a value and Note as text. The difference matters: a word such as "tuned"
        // is accepted for Note, while an undefined name is refused for R.
        r1->GetProps().AddValue(L"R", L"50");
        r1->GetProps().AddText(L"Note", L"plain");
        project.ProjectVariables().AddVariable(L"$len", L"3");
        // Cleared last, so that the record a test reads starts with its own calls. The undo count
        // is not reset here, which is why tests compare it with a count taken at their start.
        design->GetCommandProcessor().ClearScriptRecord();
    }

    // A result that holds no text fails the test without ending it, and the message carries the
    // member's code and text. The code itself is not compared, so a caller who cares about it has
    // to call the member directly.
    std::wstring Text(const wchar_t* member, Args args)
    {
        const Outcome o = Call(script, member, std::move(args));
        std::wstring text;
        EXPECT_TRUE(o.result.GetText(text)) << member << ": " << o.code << " " << o.text;
        return text;
    }
    double Number(Args args)
    {
        const Outcome o = Call(script, L"GetOutputVariableValue", std::move(args));
        // Starting from NaN makes a failed read show up in the caller's comparison as well, since
        // NaN is near or equal to no number.
        double value = std::nan("");
        EXPECT_TRUE(o.result.GetDouble(value)) << o.code << " " << o.text;
        return value;
    }
    // What the script can change: the schematic, the project's variables, the output variables.
    std::string State()
    {
        // The three parts are joined into one string, so that a single comparison before and after
        // a call covers them together. Anything outside these parts, such as the undo count, has
        // to be compared separately.
        io::CBlock circuit(L"Circuit");
        design->GetSchematic().WriteToBlock(circuit);
        std::string state = io::WriteBlockText(circuit);
        std::vector<Variable*> variables;
        project.ProjectVariables().GetVariables(variables);
        for (const Variable* v : variables) state += v->GetName().UTF8() + "=" + v->GetValueText().UTF8() + "\n";
        for (const OutputVariable& v : design->GetISolutionMgr()->GetOutputVariables())
            state += v.name.UTF8() + ":" + v.expression.UTF8() + "\n";
        return state;
    }
};

TEST_F(PropertyPlaybackTest, MembersAnswerTheHostFunctionsCodesAndRefusalsChangeNothing)
{
    // The variable has to exist before the loop: the cases below need "Gain" to collide with it in
    // spite of the capital, and need a known output variable to reach the refusal for an unknown
    // solution.
    ASSERT_EQ(Call(script, L"AddOutputVariable", {L"gain", L"1+2"}).code, 0);
    struct Case {
        const wchar_t* member;
        Args args;
        long code;
        std::wstring text;  // the whole text, or its beginning when it ends in "..."
    };
    // The cases with code 0 are reads, so the check for an unchanged state holds for them too.
    // Among the refusals, the block with tabs T and U matters most: its first tab is valid and its
    // second names the absent Q7, so R1 must not keep the 75. The same goes for R1 beside P1,
    // where the second server lacks the property. Code 9 marks blocks of the wrong shape, 514
    // values or names that are not accepted, 515 things not found and 516 output variable
    // failures.
    const Case cases[] = {
        {L"GetVariableValue", {L"W"}, 0, L""},
        {L"GetVariableValue", {L"$LEN"}, 0, L""},
        {L"GetVariables", {}, 0, L""},
        {L"GetProperties", {L"Tab", L"r1"}, 0, L""},
        {L"GetPropertyValue", {L"Tab", L"R1", L"note"}, 0, L""},
        {L"GetVariableValue", {L"width"}, 515, L"No variable named width"},
        {L"GetVariableValue", {L"$width"}, 515, L"No variable named $width"},
        {L"GetProperties", {L"Tab", L"Q7"}, 515, L"No property server named Q7"},
        {L"GetPropertyValue", {L"Tab", L"R1", L"nothing"}, 515, L"No property nothing of R1"},
        {L"SetPropertyValue", {L"Tab", L"Q7", L"R", L"2"}, 515, L"No property server named Q7"},
        {L"SetPropertyValue", {L"Tab", L"R1", L"R", L"2*("}, 514, L"The value '2*(' of property R of R1 cannot be read..."},
        {L"SetPropertyValue", {L"Tab", L"R1", L"R", L"undefined_name"}, 514, L"The value 'undefined_name' of property R of R1 cannot be read..."},
        {L"SetPropertyValue", {L"Tab", L"R1", L"Note", L"a\n.end"}, 514, L"The value of property Note of R1 holds a control character"},
        {L"ChangeProperty", {ChangeBlock({{L"T", {L"R1"}, {{L"R", L"75"}}}, {L"U", {L"Q7"}, {{L"R", L"1"}}}})}, 515,
         L"No property server named Q7"},
        {L"ChangeProperty", {ChangeBlock({{L"T", {L"R1", L"P1"}, {{L"R", L"75"}}}})}, 515, L"No property R of P1"},
        {L"ChangeProperty", {Block(L"Tabs", {})}, 9, L"A property change is a block named \"PropertyEdit\" holding one block per tab"},
        {L"ChangeProperty", {ChangeBlock({{L"T", {}, {{L"R", L"75"}}}})}, 9, L"Tab T names no property server or no changed property"},
        {L"ChangeProperty", {Block(L"PropertyEdit", {Block(L"T", {L"Components=", CComVariant(Args{L"R1"}), L"Colour=", L"red"})})},
         9, L"Unknown item Colour in tab T"},
        {L"ChangeProperty", {Block(L"PropertyEdit", {Block(L"T", {L"Components=", CComVariant(Args{L"R1"}),
                                                            Block(L"ChangedProps", {Block(L"R", {L"Text=", L"1"})})})})},
         9, L"The changed property R of tab T is no block with one \"Value\""},
        {L"SetVariableValue", {L"w", L"3*("}, 514, L"The value '3*(' of variable w cannot be read..."},
        {L"SetVariableValue", {L"w", L"w+1"}, 514, L"The value 'w+1' of variable w cannot be read..."},
        {L"SetVariableValue", {L"2w", L"1"}, 514, L"Invalid variable name: 2w"},
        {L"SetVariableValue", {L"$len", L"$len*2"}, 514, L"The value of variable $len refers to the variable itself"},
        {L"SetVariableValue", {L"$", L"1"}, 514, L"Invalid variable name: $"},
        {L"SetVariableValue", {L"w", L"1\r\n"}, 514, L"The value of variable w holds a control character"},
        {L"AddOutputVariable", {L"Gain", L"3"}, 516, L"An output variable named Gain exists already"},
        {L"EditOutputVariable", {L"loss", L"3", L"l2"}, 516, L"No output variable named loss"},
        {L"DeleteOutputVariable", {L"loss"}, 516, L"No output variable named loss"},
        {L"GetOutputVariableValue", {L"loss", L"LNA1", L"", L""}, 516, L"No output variable named loss"},
        {L"GetOutputVariableValue", {L"gain", L"Nothing", L"", L""}, 516, L"No solution named Nothing"},
    };
    for (const Case& c : cases) {
        // State and undo count are taken anew for each case, so a case that did change something
        // is reported under its own member and does not make the later ones fail.
        const std::string before = State();
        const size_t undoSteps = design->GetCommandProcessor().GetUndoCount();
        const Outcome o = Call(script, c.member, c.args);
        EXPECT_EQ(o.code, c.code) << c.member << ": " << o.text;
        // The three dots are cut off before comparing, leaving the beginning that the host's
        // longer text must share.
        if (c.text.ends_with(L"...")) EXPECT_TRUE(o.text.starts_with(c.text.substr(0, c.text.size() - 3))) << o.text;
        else EXPECT_EQ(o.text, c.text) << c.member;
        EXPECT_EQ(State(), before) << c.member << " changed nothing";
        EXPECT_EQ(design->GetCommandProcessor().GetUndoCount(), undoSteps) << c.member;
    }
    // After all the refusals, among them the self-referring "$len*2", the project variable still
    // has the text it was set up with.
    EXPECT_EQ(Text(L"GetVariableValue", {L"$len"}), L"3");
    // The design's variables come before the project's, each group in the order in which it was
    // added.
    EXPECT_EQ(Texts(Call(script, L"GetVariables").result), (std::vector<std::wstring>{L"w", L"$len"}));
    EXPECT_EQ(Texts(Call(script, L"GetProperties", {L"Tab", L"R1"}).result), (std::vector<std::wstring>{L"R", L"Note"}));
}

TEST_F(PropertyPlaybackTest, AChangeBlockIsOneUndoStepReadBackAndReplayedFromTheRecord)
{
    const size_t undoSteps = design->GetCommandProcessor().GetUndoCount();
    const std::string before = State();
    // One block reaches two components through two tabs and mixes an expression, a text and an
    // integer. The integer 3 for pnum is read back below as the text "3".
    const CComVariant change =
        ChangeBlock({{L"Params", {L"R1"}, {{L"R", L"w*10"}, {L"Note", L"tuned"}}}, {L"Port", {L"P2"}, {{L"pnum", 3}}}});
    const Outcome done = Call(script, L"ChangeProperty", {change});
    ASSERT_EQ(done.code, 0) << done.text;
    EXPECT_EQ(Text(L"GetPropertyValue", {L"Params", L"R1", L"R"}), L"w*10");
    // The tab name is left empty here and still finds the property, so the read does not depend on
    // the tab used for the change.
    EXPECT_EQ(Text(L"GetPropertyValue", {L"", L"R1", L"Note"}), L"tuned");
    EXPECT_EQ(Text(L"GetPropertyValue", {L"", L"P2", L"pnum"}), L"3");
    // The text read back is still "w*10"; the value object shows that it was also evaluated, with
    // w = 2 giving 2 * 10 = 20.
    const ValueBase* r = design->GetSchematic().FindComponent(L"R1")->GetProps().Find(L"R")->GetValueObject();
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->GetValue(), 20.0) << "read in the design's variables";
    EXPECT_EQ(design->GetCommandProcessor().GetUndoCount(), undoSteps + 1) << "one command";
    // The reads made in between leave no entry, so the change is the sole recorded command.
    ASSERT_EQ(Recorded(), std::vector<std::wstring>{L".ChangeProperty"});

    // The recorded block plays the same change back.
    const std::vector<ScriptArgInfo> recorded = design->GetCommandProcessor().GetScriptRecord().back().arguments;
    ASSERT_EQ(recorded.size(), 1u);
    // Taken before the undo, as the target that the replay has to reach again.
    const std::string after = State();
    ASSERT_EQ(Call(script, L"Undo").code, 0);
    EXPECT_EQ(State(), before) << "one undo takes every change back";
    // Turning the recorded argument back into a variant sends it through the same Invoke path as
    // the first call, so an entry lost in recording would show up as a different state.
    const Outcome replayed = Call(script, L"ChangeProperty", {VariantOf(recorded.front())});
    ASSERT_EQ(replayed.code, 0) << replayed.text;
    EXPECT_EQ(State(), after);

    // A single property through SetPropertyValue is the same command.
    ASSERT_EQ(Call(script, L"SetPropertyValue", {L"Tab", L"r1", L"note", L"again"}).code, 0);
    // The call above wrote "r1" and "note"; reading the change back under "R1" and "Note" shows
    // that both names are matched without regard to case.
    EXPECT_EQ(Text(L"GetPropertyValue", {L"Tab", L"R1", L"Note"}), L"again");
    EXPECT_EQ(Recorded().back(), L".ChangeProperty");
}

TEST_F(PropertyPlaybackTest, AVariableSetIsReadBackChangesTheNetlistAndIsUndone)
{
    // R is made to depend on w first. Otherwise setting w could not show up in the component's
    // value further down.
    ASSERT_EQ(Call(script, L"ChangeProperty", {ChangeBlock({{L"T", {L"R1"}, {{L"R", L"w*10"}}}})}).code, 0);
    const AString netlistBefore = instance->GetInstanceNetlistText(0);
    const Outcome set = Call(script, L"SetVariableValue", {L"W", L"3"});
    ASSERT_EQ(set.code, 0) << set.text;
    EXPECT_EQ(Text(L"GetVariableValue", {L"w"}), L"3");
    const AString netlistAfter = instance->GetInstanceNetlistText(0);
    EXPECT_NE(netlistAfter, netlistBefore);
    EXPECT_NE(netlistAfter.find(L"w=3"), AString::npos) << netlistAfter.UTF8();
    // The text must be absent beforehand, or finding it afterwards would prove nothing about the
    // change.
    EXPECT_EQ(netlistBefore.find(L"w=3"), AString::npos);
    // What uses the variable sees its new value.
    const ValueBase* r = design->GetSchematic().FindComponent(L"R1")->GetProps().Find(L"R")->GetValueObject();
    ASSERT_NE(r, nullptr);
    // The new value of w gives 3 * 10 = 30, without R having been set again.
    EXPECT_DOUBLE_EQ(r->GetValue(), 30.0);
    EXPECT_EQ(Recorded().back(), L".SetVariableValue");

    // Absent variables are added, the design's and the project's.
    ASSERT_EQ(Call(script, L"SetVariableValue", {L"gap", L"w/2"}).code, 0);
    ASSERT_EQ(Call(script, L"SetVariableValue", {L"$depth", L"$len+1"}).code, 0);
    // $depth was set while $len was 3, where it would be 4. Changing $len to 4 afterwards must
    // carry through to 4 + 1 = 5, checked below.
    ASSERT_EQ(Call(script, L"SetVariableValue", {L"$len", L"4"}).code, 0);
    // "W" was set earlier but no second variable shows up beside w, and added variables follow the
    // existing ones of their own group.
    EXPECT_EQ(Texts(Call(script, L"GetVariables").result), (std::vector<std::wstring>{L"w", L"gap", L"$len", L"$depth"}));
    EXPECT_EQ(Text(L"GetVariableValue", {L"$LEN"}), L"4");
    EXPECT_DOUBLE_EQ(project.ProjectVariables().ResolveVariable(L"$depth")->GetValue(), 5.0);

    // Undo gives back each old value text, and takes the added ones out.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Call(script, L"Undo").code, 0);
    EXPECT_EQ(Texts(Call(script, L"GetVariables").result), (std::vector<std::wstring>{L"w", L"$len"}));
    EXPECT_EQ(Text(L"GetVariableValue", {L"$len"}), L"3");
    ASSERT_EQ(Call(script, L"Undo").code, 0);
    EXPECT_EQ(Text(L"GetVariableValue", {L"w"}), L"2");
    EXPECT_EQ(instance->GetInstanceNetlistText(0), netlistBefore);
    // The value object is fetched again, so the check does not rely on the earlier pointer
    // outliving the undo steps.
    r = design->GetSchematic().FindComponent(L"R1")->GetProps().Find(L"R")->GetValueObject();
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->GetValue(), 20.0);
    // A single redo repeats the oldest of the four undone steps, the change of w to 3.
    ASSERT_EQ(Call(script, L"Redo").code, 0);
    EXPECT_EQ(Text(L"GetVariableValue", {L"w"}), L"3");
}

// A linear network setup over 1, 2 and 3 GHz, solved: S(i+1,j+1) at frequency index f has
// the real part 100 f + 10 i + j and the imaginary part -f.
class OutputVariableValueTest : public PropertyPlaybackTest {
protected:
    void SetUp() override
    {
        // The design must exist before a setup can be added to it. A fatal failure in the steps
        // below ends this function, and the test body is then not run.
        PropertyPlaybackTest::SetUp();
        auto* setup = product_testing::AddSetup<CLNASetup>(design, instance, L"LNA1");
        setup->AddSweepDefinition(new SweepDefinition(L"F", L"LIN 1GHz 3GHz 1GHz"));
        // The script finds results through the host's solution manager, so the solved data has to
        // be attached to the host's setup and not to the LNA setup itself.
        auto* host = dynamic_cast<OrvelSimulationSetup*>(design->GetSolutionMgr()->FindSimulationSetup(setup->GetSimSetupID()));
        ASSERT_NE(host, nullptr);
        OrvelBaseSolution* solution = host->GetSolution();
        // The variation is created under the instance's current key and the solution's present
        // version.
        auto* variation = dynamic_cast<OrvelSolutionVariation*>(
            solution->CreateSolutionVariation(instance->GetCurrentVariationKey(), solution->GetVersionID()));
        ASSERT_NE(variation, nullptr);
        // The file is written first and then loaded by path, after which the loaded data passes
        // into the ownership of the variation.
        file = std::make_unique<sdfw::temp_file>(smallsig::File(smallsig::Shape()));
        auto data = std::make_unique<OrvelSolutionData>(AString(file->path()));
        ASSERT_TRUE(data->Load());
        variation->SetSolutionData(std::move(data));
    }
    // Held by the fixture and not as a local of SetUp, so that it lasts as long as the test that
    // uses the data loaded from it.
    std::unique_ptr<sdfw::temp_file> file;
};

TEST_F(OutputVariableValueTest, TheValueOnTheSolvedTwoPortIsItsClosedForm)
{
    const smallsig::Shape shape;
    // Indices count from zero here, so 1, 1, 0 is the second frequency, row 2, column 1: 110 - 1j,
    // with a magnitude of about 110.0045.
    const std::complex<double> s21 = shape.s(0, 1, 1, 0);  // at 2 GHz
    ASSERT_EQ(Call(script, L"AddOutputVariable", {L"gain", L"mag(S(2,1))"}).code, 0);
    const double gain = Number({L"gain", L"LNA1", L"", L"F='2GHz'"});
    EXPECT_NEAR(gain, std::abs(s21), 1e-12 * std::abs(s21));
    // Without a point named the first frequency is taken.
    EXPECT_DOUBLE_EQ(Number({L"gain", L"LNA1", L"", L""}), std::abs(shape.s(0, 0, 1, 0)));

    // An edit changes the value read next.
    ASSERT_EQ(Call(script, L"EditOutputVariable", {L"gain", L" dB(S(2,1)) ", L""}).code, 0);
    // The solution is named in its long form, the context is given and the frequency stands
    // without quotes; all of these are accepted. The value is about 40.83 dB.
    const double db = Number({L"gain", L"LNA1 : Sweep", L"Sweep", L"F=2GHz"});
    EXPECT_NEAR(db, 20 * std::log10(std::abs(s21)), 1e-12 * std::abs(db));
    ASSERT_EQ(Call(script, L"EditOutputVariable", {L"gain", L"re(S(1,1)) * 2 + im(S(2,1))^2", L""}).code, 0);
    const double mixed = Number({L"gain", L"LNA1", L"", L"F='3GHz'"});
    // At 3 GHz the real part of S(1,1) is 200 and the imaginary part of S(2,1) is -2, so the
    // result is 200 * 2 + (-2)^2 = 404. This also pins that the power binds before the sum.
    EXPECT_DOUBLE_EQ(mixed, shape.s(0, 2, 0, 0).real() * 2 + std::pow(shape.s(0, 2, 1, 0).imag(), 2));

    struct Refused {
        const wchar_t* expression;
        Args args;
        std::wstring text;
    };
    // The cases cover a complex result, an expression that does not parse, and a point, variation,
    // context or quantity that is absent. In the unclosed mag(S(2,1) there are ten characters, so
    // position 11 counts from one and is just past the end.
    const Refused refused[] = {
        {L"S(2,1)", {L"gain", L"LNA1", L"", L"F='2GHz'"}, L"The value of output variable gain is complex: take mag(), re() or im() of it"},
        {L"mag(S(2,1)", {L"gain", L"LNA1", L"", L""}, L"The expression of output variable gain does not read: ')' expected after the arguments of mag at position 11"},
        {L"mag(S(2,1))", {L"gain", L"LNA1", L"", L"F='5GHz'"}, L"LNA1 has no point F='5GHz'"},
        {L"mag(S(2,1))", {L"gain", L"LNA1", L"", L"w='7'"}, L"LNA1 has no solved variation w=7"},
        {L"mag(S(2,1))", {L"gain", L"LNA1", L"Nowhere", L""}, L"No report context named Nowhere"},
        {L"mag(Nothing(1))", {L"gain", L"LNA1", L"", L""}, L"Quantity Nothing(1) is not offered by LNA1"},
        {L"mag(S(2,1))", {L"gain", L"LNA1", L"", L"F"}, L"The variation is read as name='value' entries, not F"},
    };
    for (const Refused& r : refused) {
        // The edit succeeds even for an expression that cannot be read or names an unknown
        // quantity; the refusal comes when the value is asked for.
        ASSERT_EQ(Call(script, L"EditOutputVariable", {L"gain", r.expression, L""}).code, 0);
        const Outcome o = Call(script, L"GetOutputVariableValue", r.args);
        EXPECT_EQ(o.code, 516) << r.expression;
        EXPECT_EQ(o.text, r.text) << r.expression;
    }
}

}  // namespace
