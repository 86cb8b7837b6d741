// The circuit design's solution-side operations: variations of stored solutions with swept
// design variables expanded, parameter assignments of a run's output, design variables made
// on demand, the S-parameter display item, and the export through a design hierarchy.
#include <gtest/gtest.h>

#include "setups/tests/SetupsTestDesktop.h"

#include <memory>

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "module/OrvelSimFactory.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Command.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/Project.h"
#include "platform/host/solution/BaseSolution.h"
#include "setups/LNASetup.h"
#include "setups/OrvelSimSetupMgr.h"

namespace {

// Runs a COrvelSimDesign inside a desktop fixture and checks the lists, counts, display actions
// and messages that its solution-side calls leave behind. Every test starts from a design "Amp" in
// project P whose schematic holds x, y and z, each with the value 1. Var and Vars turn names into
// the Variable pointers that the expansion takes, and Posted reads back the desktop's messages.
// Command holds the records of an undoable change, while the small design and instance types near
// the end note the calls an export makes on them.
class DesignSolutionsTest : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        design = std::make_unique<COrvelSimDesign>(nullptr, &project, L"Amp", false);
        PropList vars;
        for (const wchar_t* v : {L"x", L"y", L"z"}) vars.AddValue(AString(v), AString(L"1"));
        design->GetSchematic().SetVariableLists(std::move(vars), PropList(), PropList());
    }
    void TearDown() override
    {
        // The design was built with the address of the project and goes before the base teardown,
        // the reverse of the order in SetUp.
        design.reset();
        SetupsDesktopTest::TearDown();
    }
    Variable* Var(const wchar_t* name) { return design->GetSchematic().GetVariableScope()->ResolveVariable(AString(name)); }
    // A variable in this list that has no swept values still takes its place in every key, as z
    // does in the expansion test.
    std::vector<Variable*> Vars()
    {
        std::vector<Variable*> v;
        design->GetVariables(v, true);
        return v;
    }
    // Nothing in the tests clears the messages, so each call returns all those posted since the
    // test began, in a fresh copy.
    std::vector<BrevixMessage> Posted()
    {
        std::vector<BrevixMessage> list;
        for (const DesktopMessage& m : Messages().GetMessages()) list.push_back(m.GetMessage());
        return list;
    }

    CProject project{L"P"};
    std::unique_ptr<COrvelSimDesign> design;
};

// DoIt changes nothing itself, so the records counted, undone and redone in a test are the ones
// the design added.
struct Command : BrevixCommand {
    Command() : BrevixCommand(nullptr) {}
    bool DoIt() override { return true; }
};

// Each stored entry is keyed by text and version together; the listing keeps the entries of one
// version and gives their texts in order.
TEST_F(DesignSolutionsTest, VariationsListedOncePerTextAtTheVersion)
{
    StoredVariations stored;
    // Three entries share one text and differ only in version, yet the listing at version 2 must
    // show x='2' once.
    for (long version : {1, 2, 3}) stored[VariationIDIndex(L"x='2'", version)];
    stored[VariationIDIndex(L"x='5'", 1)];  // never solved at the version asked for
    stored[VariationIDIndex(L"TEMP", 2)];   // a text like the listing's own start marker
    std::vector<AString> list;
    design->GetSolutionVariations(nullptr, stored, list, 2);
    EXPECT_EQ(list, (std::vector<AString>{L"TEMP", L"x='2'"}));

    // Without a version: the solution's own, the latest holding results.
    BaseSolution solution;
    // With results at version 3, an invalid version is taken as 3. Only x='2' is stored there;
    // TEMP exists at version 2 alone and drops out.
    solution.AddVersionWithData(3);
    list.clear();
    design->GetSolutionVariations(&solution, stored, list, id::invalidID);
    EXPECT_EQ(list, (std::vector<AString>{L"x='2'"}));
    list.clear();
    design->GetSolutionVariations(&solution, StoredVariations(), list, 1);
    EXPECT_TRUE(list.empty());
}

// Swept values replace those in the stored text and every combination becomes a key of its own,
// while a variable that is not expanded keeps its stored value.
TEST_F(DesignSolutionsTest, SweptDesignVariablesExpandIntoKeys)
{
    StoredVariations stored;
    StoredVariationData& data = stored[VariationIDIndex(L"x='1' y='1' z='1'", 1)];
    // The sweep is named X but the variable is x: names match without regard to case, and the keys
    // keep the variable's own spelling.
    data.AddParameterSweep(ParameterSweep(L"X", {L"1", L"2"}));
    data.AddParameterSweep(ParameterSweep(L"y", {L"10", L"20", L"30"}));
    data.AddParameterSweep(ParameterSweep(L"z", {L"7", L"8"}, true));      // excluded
    data.AddParameterSweep(ParameterSweep(L"other", {L"7", L"8"}));        // not a design variable
    std::vector<AString> list;
    design->GetSolutionVariations(nullptr, stored, list, 1);
    // Two x values times three y values. Counting the excluded z sweep would give 12, and the
    // sweep of "other" as well 24.
    ASSERT_EQ(list.size(), 6u);
    // The last swept variable moves fastest: index 0 is x=1 y=10, index 1 is x=1 y=20, and index 5
    // is x=2 y=30.
    EXPECT_EQ(list.front(), AString(L"x='1' y='10' z='1'"));
    EXPECT_EQ(list[1], AString(L"x='1' y='20' z='1'"));
    EXPECT_EQ(list.back(), AString(L"x='2' y='30' z='1'"));

    // Only sweeps that name no design variable: the plain text.
    StoredVariations plain;
    plain[VariationIDIndex(L"x='3'", 1)].AddParameterSweep(ParameterSweep(L"other", {L"1", L"2"}));
    list.clear();
    design->GetSolutionVariations(nullptr, plain, list, 1);
    EXPECT_EQ(list, (std::vector<AString>{L"x='3'"}));
}

TEST_F(DesignSolutionsTest, ExpansionIsBoundedAndStreams)
{
    // A sink sees every key, one at a time, and may stop the expansion.
    const CCSCircuit::VariableValueTexts values{{Var(L"x"), {L"1", L"2", L"3"}}, {Var(L"y"), {L"4", L"5"}}};
    std::vector<AString> seen;
    // The return value counts the keys handed to the sink, here 3 times 2.
    EXPECT_EQ(CCSCircuit::ExpandVariations(values, Vars(), [&](const AString& k) {
                  seen.push_back(k);
                  return true;
              }),
              6u);
    // No values were passed for z, so its place in the key is filled with the variable's own
    // value, 1.
    EXPECT_EQ(seen[5], AString(L"x='3' y='5' z='1'"));
    // The key on which the sink answers false has already been delivered, so it counts.
    EXPECT_EQ(CCSCircuit::ExpandVariations(values, Vars(), [&](const AString&) { return false; }), 1u);
    // A variable without values gives no combination.
    EXPECT_EQ(CCSCircuit::ExpandVariations({{Var(L"x"), {}}, {Var(L"y"), {L"1"}}}, Vars(),
                                           [&](const AString&) { return true; }),
              0u);

    // The list stops at its bound and says so.
    std::vector<AString> many(400), other(300);
    // 400 times 300 makes 120000 combinations. They must outnumber kMaxExpandedVariations, or the
    // bound is never reached and no warning is posted.
    for (size_t i = 0; i < many.size(); ++i) many[i] = AString::Format(L"%d", static_cast<int>(i));
    for (size_t i = 0; i < other.size(); ++i) other[i] = AString::Format(L"%d", static_cast<int>(i));
    std::vector<AString> list;
    design->ExpandVariations({{Var(L"x"), many}, {Var(L"y"), other}}, Vars(), list);
    EXPECT_EQ(list.size(), CCSCircuit::kMaxExpandedVariations);
    // One warning covers the whole call, however many keys were left out.
    ASSERT_EQ(Posted().size(), 1u);
    EXPECT_EQ(Posted()[0].GetSeverity(), BrevixMessage::kWarning);
}

// The result follows the order of the text, not of the names: "xy=1 x=2" with x listed first still
// gives "xy=1,x=2", and x does not match the start of xy.
TEST_F(DesignSolutionsTest, ParameterAssignmentsOfARunsOutput)
{
    struct Case {
        const wchar_t* text;
        std::vector<AString> names;
        const wchar_t* expected;
    };
    // Quotes around a value are dropped, but a lone quote stays as the value. A path before the
    // name goes too: "//a;b//c=4" becomes "c:b=4", where the part after a single semicolon moves
    // behind a colon, while "//a;b;d//e=5" keeps only "e=5". Names match by exact case here, so
    // X=1 is passed over for x.
    const Case cases[] = {
        {L"x='1.5' z=2 y=3", {L"x", L"y"}, L"x=1.5,y=3"},
        {L"x=", {L"x"}, L"x"},
        {L"//a;b//c=4", {L"//a;b//c"}, L"c:b=4"},
        {L"//a//c=4 //a;b;d//e=5", {L"//a//c", L"//a;b;d//e"}, L"c=4,e=5"},
        {L"xy=1 x=2", {L"x", L"xy"}, L"xy=1,x=2"},
        {L"X=1  x=2 ", {L"x"}, L"x=2"},
        {L"=5 x=1 ''=", {L"", L"x"}, L"x=1"},  // an empty name matches nothing
        {L"x=' y='3'", {L"x", L"y"}, L"x=',y=3"},
        // A name holding "=": its value is what follows the name's own "=".
        {L"a==1", {L"a="}, L"a==1"},
        {L"== x=1", {L"=", L"x"}, L"=,x=1"},
        {L"==2 b=3", {L"=", L"b"}, L"==2,b=3"},
        {L"", {L"x"}, L""},
    };
    // The capture spans all the cases, so the zero count after the loop shows that even malformed
    // texts raise no assert.
    brv::ScopedAssertCapture asserts;
    for (const Case& c : cases)
        EXPECT_EQ(CCSCircuit::FilterParameterAssignments(c.text, c.names), AString(c.expected))
            << AString(c.text).UTF8();
    EXPECT_EQ(asserts.Count(), 0u);
}

TEST_F(DesignSolutionsTest, DesignVariableMadeOnlyWhenUnknown)
{
    // A project variable counts as known, so asking for $p with another value must not add a
    // design variable.
    project.ProjectVariables().AddVariable(AString(L"$p"), 2.0);
    Command command;
    design->EnsureDesignVariable(L"$p", 5.0, Units::kNoUnit, &command);
    // X finds the existing x, since the lookup ignores case.
    design->EnsureDesignVariable(L"X", 5.0, Units::kNoUnit, &command);  // a design variable
    design->EnsureDesignVariable(L"w", 5.0, Units::kNoUnit, nullptr);  // nothing without a command
    EXPECT_EQ(command.GetRecordCount(), 0u);
    EXPECT_EQ(design->GetSchematic().GetDesignVariables()->Size(), 3u);

    design->EnsureDesignVariable(L"w", 2.5, Units::kNoUnit, &command);
    EXPECT_EQ(command.GetRecordCount(), 1u);
    const Property* added = design->GetSchematic().GetDesignVariables()->Find(AString(L"w"));
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->TestPropFlag(21));
    // Looking through the variable scope shows that the new property is usable as a variable, not
    // merely present in the list.
    ASSERT_NE(Var(L"w"), nullptr);
    EXPECT_DOUBLE_EQ(Var(L"w")->GetValue(), 2.5);
    // Undo takes the property out of the list, so the pointer in added is not used from here on.
    command.Undo();
    EXPECT_EQ(design->GetSchematic().GetDesignVariables()->Find(AString(L"w")), nullptr);
    command.Redo();
    EXPECT_NE(Var(L"w"), nullptr);
}

TEST_F(DesignSolutionsTest, SparamDisplayItemFollowsSolutions)
{
    auto* a = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
    auto* b = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
    design->ValidateSparamDisplayItem();
    EXPECT_EQ(a->GetSynchronizationCount(), 1);
    EXPECT_EQ(b->GetSynchronizationCount(), 1);
    EXPECT_EQ(design->GetDisplayItemsMgr()->GetActions(), (std::vector<AString>{L"Validate 0"}));

    // The keys differ so that an update for x='2' concerns only the first instance and one for
    // x='9' concerns neither.
    a->SetCurrentVariationKey(L"x='2'");
    b->SetCurrentVariationKey(L"x='3'");
    OrvelSimulationSetup* setup = design->GetSolutionMgr()->MakeSimulationSetup(L"LNA1");
    design->GetSolutionMgr()->AddSimulation(setup, nullptr);
    OrvelBaseSolution* solution = setup->GetSolution();
    solution->AddVersionWithData(4);
    IOrvelDesign& product = *design;
    product.UpdateSparamDisplayData(solution, L"x='2'");
    product.UpdateSparamDisplayData(nullptr, L"x='2'");
    product.UpdateSparamDisplayData(solution, L"x='9'");
    // The version in the key is 4, the one given data above, though the update call passes no
    // version.
    const SolutionVariationKey key(static_cast<int>(setup->GetID()), L"x='2'", static_cast<int>(solution->GetID()), 4);
    EXPECT_EQ(design->GetDisplayItemsMgr()->GetActions().back(),
              AString::Format(L"UpdateData -1 %s -1", key.Pack()));
    // The earlier "Validate 0" and a single update: the null solution and the unmatched x='9' add
    // no action.
    EXPECT_EQ(design->GetDisplayItemsMgr()->GetActions().size(), 2u);
    EXPECT_EQ(design->GetSolutionBrowserUpdates(), 1);
}

// A sub-design that records what the export asks of it.
struct RecordingExport : IDesignExport {
    // The exporter is left untouched, so any text it holds afterwards comes from the top design.
    void ExportSweeps(ISweepExporter*, IDesignInstance* instance, bool flag) override
    {
        calls.push_back({L"sweeps", instance, flag});
    }
    void PropagateExport(DesignExportArgument*, IDesignInstance* instance, bool flag) override
    {
        calls.push_back({L"propagate", instance, flag});
    }
    struct Call {
        AString what;
        IDesignInstance* instance;
        bool flag;
    };
    std::vector<Call> calls;
};
struct ExportingDesign : IDesign {
    AString GetName() const override { return L"Ext"; }
    // The export reaches the recorder through this interface query; the pointer is to a member and
    // lasts as long as the design.
    void* GetInterface(int kind) override { return kind == kIDesignExportId ? &recorder : nullptr; }
    RecordingExport recorder;
};
struct SubInstance : IDesignInstance {
    // The design is borrowed, and null is allowed, which gives an instance without a design.
    explicit SubInstance(IDesign* d) : design(d) {}
    IDesign* GetIDesign() const override { return design; }
    IDesign* design;
};

TEST_F(DesignSolutionsTest, ExportGoesDownTheHierarchy)
{
    auto* top = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
    ExportingDesign sub;
    // The orphan has no design to export, so the walk must pass over it and still reach the placed
    // instance.
    SubInstance placed(&sub), orphan(nullptr);
    top->InsertSubDesignInstance(&placed);
    top->InsertSubDesignInstance(&orphan);

    DesignExportArgument argument;
    design->PropagateExport(&argument, top, true);
    ASSERT_EQ(sub.recorder.calls.size(), 1u);
    EXPECT_EQ(sub.recorder.calls[0].what, AString(L"propagate"));
    // The sub-design is handed its own placed instance, not the top one, and the flag passed in as
    // true arrives as false.
    EXPECT_EQ(sub.recorder.calls[0].instance, &placed);
    EXPECT_FALSE(sub.recorder.calls[0].flag);

    // The base export: the solution manager's setups, a warning for a sweep not over
    // frequency, then the sub-designs with the flag cleared.
    auto* lna = new CLNASetup(design.get(), true);
    lna->SetName(L"LNA1");
    lna->SetOwnerDesign(design.get());
    ASSERT_TRUE(design->GetSetupMgr()->AddDataBlock(top, lna));
    lna->AddSweepDefinition(new SweepDefinition(L"f", L"1GHz 3GHz"));
    // vdd is not a frequency sweep, so it is left out of the export and named in a warning.
    lna->AddSweepDefinition(new SweepDefinition(L"vdd", L"1 2"));
    // F is accepted as the frequency whatever its case, but its text cannot be parsed, which
    // raises the assert and posts the second message.
    lna->AddSweepDefinition(new SweepDefinition(L"F", L"LIN 1GHz"));  // no points
    CSweepExporter exporter;
    brv::ScopedAssertCapture asserts;
    // The qualified call runs the CCSCircuit version itself, bypassing any override in the product
    // design.
    design->CCSCircuit::ExportSweeps(&exporter, top, true);
    EXPECT_EQ(exporter.Describe(), AString(L"Setup 3000000000 Sweep f 1GHz 3GHz\n"));
    EXPECT_EQ(asserts.Count("!\"Failed in parse sweep\"", "CSCircuit"), 1u);
    const std::vector<BrevixMessage> messages = Posted();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].GetIndex(), 57505);
    EXPECT_EQ(messages[0].GetArguments(), (std::vector<AString>{L"vdd"}));
    EXPECT_EQ(messages[1].GetArguments(), (std::vector<AString>{L"F"}));
    // The recorder still holds the earlier propagate call, so the sweep export is entry 1.
    ASSERT_EQ(sub.recorder.calls.size(), 2u);
    EXPECT_EQ(sub.recorder.calls[1].what, AString(L"sweeps"));
    EXPECT_FALSE(sub.recorder.calls[1].flag);
    // Both instances live on the stack and end before TearDown releases the design, so the top
    // instance must let go of them first.
    top->RemoveSubDesignInstance(&placed);
    top->RemoveSubDesignInstance(&orphan);
}

}  // namespace
