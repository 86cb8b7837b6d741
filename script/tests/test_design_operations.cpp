// Design operations of the scripting object: output variables through the report system,
// the context variables, design activation, and renames refused by their own commands.
#include <gtest/gtest.h>

#include "script/tests/ScriptTestFixture.h"

#include "module/tests/ProductDesignHelpers.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "platform/host/solution/BaseSolutionManager.h"

using namespace script_testing;

namespace {

// Gives two views of the output variables: the names a script is told, and the names with
// expressions the solution manager holds. Comparing both after a call shows a change that reached
// only one of them.
class DesignOperationsTest : public ScriptObjectsTest {
protected:
    std::vector<std::wstring> Context() { return Texts(Call(script, L"GetContextVariables").result); }
    std::vector<std::pair<std::wstring, std::wstring>> Kept()
    {
        // Read straight from the solution manager, in its order, so the check does not depend on
        // the dispatch members under test.
        std::vector<std::pair<std::wstring, std::wstring>> kept;
        for (const OutputVariable& v : design->GetISolutionMgr()->GetOutputVariables()) kept.emplace_back(v.name, v.expression);
        return kept;
    }
};

TEST_F(DesignOperationsTest, OutputVariablesAddedEditedDeletedAndListedAsContextVariables)
{
    using Variables = std::vector<std::pair<std::wstring, std::wstring>>;
    // `kept` is the whole expected list, not the change, so a refused step repeats the list of the
    // step before it.
    struct Step {
        const wchar_t* member;
        Args args;
        long code;
        const wchar_t* text;
        Variables kept;  // the output variables afterwards
    };
    // The steps build on each other and cannot be reordered: the refusal of LOSS needs the "loss"
    // added before it. Names match without regard to case, so "GAIN" collides with "gain" and
    // "Gain" finds it. An edit keeps the variable's place in the list, trims the blanks around the
    // expression, and keeps the old name when the new one is empty, as with "loss" and "6".
    const Step steps[] = {
        {L"AddOutputVariable", {L"gain", L"1+2"}, 0, L"", {{L"gain", L"1+2"}}},
        {L"AddOutputVariable", {L"GAIN", L"3"}, 516, L"An output variable named GAIN exists already", {{L"gain", L"1+2"}}},
        {L"AddOutputVariable", {L"2x", L"3"}, 516, L"Invalid output variable name: 2x", {{L"gain", L"1+2"}}},
        {L"AddOutputVariable", {L"loss", L"4"}, 0, L"", {{L"gain", L"1+2"}, {L"loss", L"4"}}},
        {L"EditOutputVariable", {L"Gain", L"  mag(S(2,1)) ", L"g2"}, 0, L"", {{L"g2", L"mag(S(2,1))"}, {L"loss", L"4"}}},
        {L"EditOutputVariable", {L"g2", L"5", L"LOSS"}, 516, L"An output variable named LOSS exists already",
         {{L"g2", L"mag(S(2,1))"}, {L"loss", L"4"}}},
        {L"EditOutputVariable", {L"g2", L"5", L"a b"}, 516, L"Invalid output variable name: a b",
         {{L"g2", L"mag(S(2,1))"}, {L"loss", L"4"}}},
        {L"EditOutputVariable", {L"none", L"5", L"x"}, 516, L"No output variable named none",
         {{L"g2", L"mag(S(2,1))"}, {L"loss", L"4"}}},
        {L"EditOutputVariable", {L"loss", L"6", L""}, 0, L"", {{L"g2", L"mag(S(2,1))"}, {L"loss", L"6"}}},
        {L"DeleteOutputVariable", {L"none"}, 516, L"No output variable named none", {{L"g2", L"mag(S(2,1))"}, {L"loss", L"6"}}},
        {L"DeleteOutputVariable", {L"G2"}, 0, L"", {{L"loss", L"6"}}},
    };
    for (const Step& s : steps) {
        const Outcome o = Call(script, s.member, s.args);
        EXPECT_EQ(o.code, s.code) << std::wstring(s.member) << L": " << o.text;
        EXPECT_EQ(o.text, s.text) << std::wstring(s.member);
        EXPECT_EQ(Kept(), s.kept) << std::wstring(s.member);
        std::vector<std::wstring> names;
        // Only the names are compared here, but in order, so the context list must follow the
        // order of the kept variables.
        for (const auto& [name, expression] : s.kept) names.push_back(name);
        EXPECT_EQ(Context(), names) << "the context variables are exactly the output variables";
    }
}

TEST_F(DesignOperationsTest, AFoundDesignBecomesTheActiveOne)
{
    EXPECT_EQ(Call(script, L"ActivateDesign", {L"Nothing"}).code, 525);
    // Shows that the failed call activated nothing and that no design was active yet, so the
    // active design checked below comes from the second call. That call also shows that "amp"
    // finds the design named "Amp".
    EXPECT_EQ(desktop.GetActiveDesign(), nullptr);
    EXPECT_EQ(Call(script, L"ActivateDesign", {L"amp"}).code, 0);
    EXPECT_EQ(desktop.GetActiveDesign(), static_cast<IDesign*>(design));
}

TEST_F(DesignOperationsTest, RenamesToATakenNameAnswerTheCommandsOwnRefusal)
{
    product_testing::PlacePort(design, L"P1", L"1");
    product_testing::PlacePort(design, L"P2", L"2");
    AString out, err;
    // Both sources sit on port P1, so the port has to be placed first. They are added through the
    // module directly, not through dispatch.
    for (const wchar_t* source : {L"V1", L"V2"})
        ASSERT_TRUE(design->GetScriptModule(L"Source")->RunScriptCommand(
            L"AddPortSource", {ScriptArgInfo(AString(), L"P1"), ScriptArgInfo(AString(), L"vsdc"), ScriptArgInfo(AString(), source)},
            out, err))
            << err.UTF8();
    IDispatch* setups = Module(L"SimSetup");
    IDispatch* blocks = Module(L"DataBlock");
    ASSERT_TRUE(setups && blocks);
    for (const wchar_t* name : {L"S1", L"S2"}) ASSERT_EQ(Call(setups, L"AddDCAnalysis", {DCSetup(name)}).code, 0);
    ASSERT_EQ(Call(blocks, L"AddNetlistDataBlock", {Block(L"includeblock", {L"name=", L"N1", L"filename=", L"a.cir"})}).code, 0);
    ASSERT_EQ(Call(blocks, L"AddNetlistDataBlock", {Block(L"includeblock", {L"name=", L"N2", L"filename=", L"b.cir"})}).code, 0);
    // Counted after the ports, sources, setups and blocks are made, so that their own undo steps
    // do not blur the comparison at the end.
    const size_t undoSteps = design->GetCommandProcessor().GetUndoCount();
    struct Case {
        IDispatch* object;
        const wchar_t* member;
        const wchar_t* name;
        const wchar_t* taken;
    };
    // Each taken name differs from the existing one in case only, so "p2" must be refused because
    // of "P2".
    const Case cases[] = {
        {script, L"RenamePort", L"P1", L"p2"},
        {script, L"RenameSource", L"V1", L"v2"},
        {setups, L"Rename", L"S1", L"s2"},
        {blocks, L"Rename", L"N1", L"n2"},
    };
    for (const Case& c : cases) {
        const Outcome taken = Call(c.object, c.member, {c.name, c.taken});
        EXPECT_EQ(taken.code, 531) << c.member << " " << c.name;
        // The message quotes the name as the caller wrote it, "p2", not the stored "P2".
        EXPECT_EQ(taken.text, L"The name '" + std::wstring(c.taken) + L"' is taken") << c.member;
        // A single blank counts as an empty name and is refused with a code of its own, 9 instead
        // of 531.
        const Outcome empty = Call(c.object, c.member, {c.name, L" "});
        EXPECT_EQ(empty.code, 9) << c.member << " " << c.name;
        EXPECT_EQ(empty.text, L"Name cannot be empty.") << c.member;
    }
    EXPECT_EQ(design->GetCommandProcessor().GetUndoCount(), undoSteps) << "nothing was done";
    // The undo count alone would miss a rename made without an undo step, so the objects are also
    // looked up by their old names.
    EXPECT_NE(design->GetPortMgr()->FindPortByName(L"P1"), design->GetPortMgr()->GetPorts().end());
    EXPECT_NE(design->GetSourceMgr()->FindSource(L"V1"), design->GetSourceMgr()->GetSources().end());
    EXPECT_NE(design->GetDataBlockMgr()->FindBlock(L"N1"), nullptr);
}

}  // namespace
