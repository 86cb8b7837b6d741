// The host-side setups: the default solution and "DefaultSol", the named output variables of
// the project file, the answers forwarded to the analysis setup, the preparation of a run,
// the netlists, and the alter solutions with their undo and redo.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "engine/OrvelSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "extract/OrvelDesignDataExtractor.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Command.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Project.h"
#include "platform/host/solution/EngineManager.h"
#include "platform/host/solution/HBLNAFreqSolutionDefinition.h"
#include "platform/host/values/Value.h"
#include "setups/AlterDataBlock.h"
#include "setups/LNASetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "soldata/OrvelSolutionData.h"

namespace {

// Uses EXPECT because ASSERT needs a function returning void. After a parse error the test is
// marked failed but goes on with whatever the block holds.
io::CBlock Parse(const std::string& text)
{
    io::CBlock block;
    const io::CBlockReadResult r = io::ReadBlockText(text, block);
    EXPECT_TRUE(r.ok) << r.message;
    return block;
}

// A command whose do step runs the given change; undo and redo play its records back.
class ChangeCommand : public BrevixCommand {
public:
    // The cast gives the null pointer the type IProject*, so the command is built without a
    // project. The callable is moved into the member and runs once for each DoIt.
    template <class F>
    explicit ChangeCommand(F change) : BrevixCommand(static_cast<IProject*>(nullptr)), m_change(std::move(change)) {}
    // Passes the command itself to the change, so that the changed code can add its undo records
    // to this very command. Success is always reported; the tests judge the outcome by the state
    // left behind.
    bool DoIt() override
    {
        m_change(this);
        return true;
    }

private:
    // The lambdas stored here capture the fixture's this pointer, so a command may only be
    // executed while the fixture lives.
    std::function<void(BrevixCommand*)> m_change;
};

// An engine manager that records the netlist runs handed to it and answers as told.
class RecordingEngine : public EngineManager {
public:
    RecordingEngine() : EngineManager(nullptr) {}
    // Starts nothing: it notes the arguments under blocking = false and returns the preset answer.
    // The job, the flag and the long pointer are ignored, so a caller gets nothing back through
    // that pointer.
    RunStatusType Analyze(IDesignInstance* instance, ISimulationSetup* setup, const AString& netlist,
                          const SolutionVariationKey& key, SimulationJob*, bool, long*) override
    {
        calls.push_back({false, instance, setup, netlist, key});
        return answer;
    }
    // Differs from Analyze only in the mark blocking = true, by which a test tells which of the
    // two ways a run took.
    RunStatusType AnalyzeBlocking(IDesignInstance* instance, ISimulationSetup* setup, const AString& netlist,
                                  const SolutionVariationKey& key, SimulationJob*, bool, long*) override
    {
        calls.push_back({true, instance, setup, netlist, key});
        return answer;
    }
    // The netlist and the key are copies and stay valid after the call; the instance and the setup
    // are plain pointers, kept for comparing identity and not owned.
    struct Call {
        bool blocking;
        IDesignInstance* instance;
        ISimulationSetup* setup;
        AString netlist;
        SolutionVariationKey key;
    };
    // In call order. A further run may reallocate the vector, so a reference to an element holds
    // only until the next call.
    std::vector<Call> calls;
    // Returned by both ways of running until a test sets another value; set it before the run it
    // is meant for.
    RunStatusType answer = kRunStatusQueued;
};

// The product's setup running on the recording engine.
class EngineSetup : public OrvelSimulationSetup {
public:
    using OrvelSimulationSetup::OrvelSimulationSetup;
    // Sends the runs of this setup to its own member whatever the instance, so a test can read the
    // calls and set the answer directly on the setup.
    EngineManager* EngineManagerOf(IDesignInstance*) override { return &engine; }
    RecordingEngine engine;
};

// A base setup whose load pull the test switches.
class LoadPullSetup : public OrvelBaseSimulationSetup {
public:
    using OrvelBaseSimulationSetup::OrvelBaseSimulationSetup;
    // Replaces the answer that otherwise comes from the data block, so load pull can be switched
    // without an analysis behind the setup.
    bool IsLoadPullEnabled() override { return loadPull; }
    bool loadPull = false;
};

// A design with one linear network analysis "LNA1" and its host-side setup.
class HostSetupTest : public ::testing::Test {
protected:
    // The analysis is attached and named before its host-side setup is fetched. The fixture keeps
    // lna and host as plain pointers and deletes neither of them.
    HostSetupTest() : design(nullptr, &project, L"D", true)
    {
        lna = new CLNASetup(&design);
        design.GetSetupMgr()->AttachDataBlock(lna);
        lna->SetName(L"LNA1");
        host = lna->GetSimulationSetup();
    }
    OrvelSimSolutionMgr& Solutions() { return *design.GetSolutionMgr(); }
    // The block has no effect by itself: the analysis must name it through SetAlterBlockName, and
    // UpdateAlterSolutions must then run. The returned pointer lets a test change the entries
    // later.
    CAlterDataBlock* AddAlterBlock(const wchar_t* name, std::vector<CAlterDataBlock::Alteration> entries)
    {
        auto* alter = new CAlterDataBlock(&design, design.GetSetupMgr());
        design.GetSetupMgr()->AttachDataBlock(alter);
        alter->SetName(name);
        alter->SetAlterations(entries);
        return alter;
    }
    // The solutions' names in id order, the default solution first.
    std::vector<AString> SolutionNames() const
    {
        // Starts with the default solution, or "?" when there is none, and skips that solution in
        // the loop so it is not listed twice.
        std::vector<AString> names{host->GetSolution() ? host->GetSolution()->GetName() : AString(L"?")};
        for (const auto& [id, solution] : host->GetSolutions())
            if (solution != host->GetSolution()) names.push_back(solution->GetName());
        return names;
    }
    // Collects addresses, not names. Two equal sets therefore mean the very same objects, which a
    // comparison of names could not show after an undo or a repeated update.
    std::set<BaseSolution*> SolutionObjects() const
    {
        std::set<BaseSolution*> objects;
        for (const auto& entry : host->GetSolutions()) objects.insert(entry.second);
        return objects;
    }

    // Declared before design because design is built with its address; members are destroyed in
    // reverse order, so the project also outlives the design.
    CProject project{L"P"};
    COrvelSimDesign design;
    CLNASetup* lna = nullptr;
    OrvelSimulationSetup* host = nullptr;
};

using Names = std::vector<AString>;

}  // namespace

TEST_F(HostSetupTest, ConstructionMakesOneRegisteredDefaultSolution)
{
    ASSERT_NE(host, nullptr);
    OrvelBaseSolution* solution = host->GetSolution();
    ASSERT_NE(solution, nullptr);
    EXPECT_NE(dynamic_cast<OrvelSolution*>(solution), nullptr);
    EXPECT_EQ(host->GetDefaultSolution(), solution);
    EXPECT_EQ(host->GetSolutions().size(), 1u);
    EXPECT_EQ(host->GetISolutionByID(solution->GetID(), false), solution);
    EXPECT_EQ(Solutions().GetISolutionByID(solution->GetID(), false, false), solution)
        << "the host's tables list the product's setups";
    EXPECT_EQ(host->GetDesign(), static_cast<IOrvelDesign*>(&design));
    EXPECT_EQ(host->GetSolutionManager(), &Solutions());
    ASSERT_NE(host->GetDesignDataExtractor(), nullptr);
    EXPECT_EQ(host->GetDesignDataExtractor()->GetSimulationSetup(), host);
    // The list begins with one null element, so the result 2 shows that the call appends and
    // returns the new size of the list, not the number added.
    std::vector<ISolution*> list{nullptr};
    EXPECT_EQ(host->AppendDefaultSolution(list), 2u);
    EXPECT_EQ(list.back(), solution);

    // A recreated setup makes no solution; the host's creator makes the default one.
    OrvelSimulationSetup stored(&Solutions(), 12, 3);
    EXPECT_EQ(stored.GetID(), 12);
    EXPECT_EQ(stored.GetVersionID(), 3);
    EXPECT_EQ(stored.GetSolution(), nullptr);
    EXPECT_TRUE(stored.GetSolutions().empty());
    std::vector<ISolution*> none;
    // Even without a default solution one element is appended, a null pointer, so callers must be
    // ready for null in the list.
    EXPECT_EQ(stored.AppendDefaultSolution(none), 1u);
    EXPECT_EQ(none[0], nullptr);
    // CreateSolution already makes the new object the setup's solution; AddSolution then enters
    // it, here without a command and so without undo.
    BaseSolution* made = stored.CreateSolution(40, 3);
    EXPECT_EQ(stored.GetSolution(), made);
    EXPECT_TRUE(stored.AddSolution(made, nullptr));
    EXPECT_EQ(stored.GetDefaultSolution(), made);
}

TEST_F(HostSetupTest, DefaultSolReadAndWrittenBack)
{
    // The solution made for each row below takes this id too, so "DefaultSol=<id>" names an entry
    // of the stored setup's own table, while 987 names none.
    const long id = host->GetSolution()->GetID();
    struct Case {
        const char* what;
        std::string stored;
        bool found;
    };
    const Case cases[] = {
        {"the default solution's id", "DefaultSol=" + std::to_string(id), true},
        {"the invalid id", "DefaultSol=-1", false},
        {"no such solution", "DefaultSol=987", false},
        {"not a number", "DefaultSol='x'", false},
        {"absent", "", false},
    };
    for (const Case& c : cases) {
        OrvelSimulationSetup stored(&Solutions(), 5, 0);
        OrvelBaseSolution* solution = static_cast<OrvelBaseSolution*>(stored.CreateSolution(id, 0));
        stored.AddSolution(solution, nullptr);
        // Clears the pointer that CreateSolution set but leaves the table entry. A solution found
        // after the read can then only come from the DefaultSol value.
        stored.ForgetSolution();
        const io::CBlock block = Parse("{ 'SimSetup5'\n  Name='LNA1'\n  " + c.stored + "\n} 'SimSetup5'\n");
        stored.ReadDefinitionBlock(block);
        EXPECT_EQ(stored.GetSolution(), c.found ? solution : nullptr) << c.what;
        EXPECT_EQ(stored.GetDefaultSolution(), c.found ? solution : nullptr) << c.what;
        // Writing succeeds in each case and the value is present each time: the id when a solution
        // was found, otherwise the invalid id. A text value such as 'x' is thus not carried over
        // into the written block.
        io::CBlock written(L"SimSetup5");
        EXPECT_TRUE(stored.WriteDefinitionBlock(written)) << c.what;
        long back = 0;
        const io::CBlock_named_value* value = written.FindValue(L"DefaultSol");
        ASSERT_NE(value, nullptr) << c.what;
        EXPECT_TRUE(value->Value().Query(back));
        EXPECT_EQ(back, c.found ? id : long(id::invalidID)) << c.what;
    }
}

TEST_F(HostSetupTest, CannedOutputVariablesReadAndWrittenBack)
{
    // Occupies the name "taken" in the solution manager before the read, which is why the stored
    // item of that name is left out below.
    Solutions().AddOutputVariable(L"taken", L"1");
    const io::CBlock block = Parse(R"({ 'Setup'
  { 'CannedOutputVar'
    gain('dB(S(1,1))', 0, 'dB', 1)
    three('V(a)', 0, 'V')
    odd('x*2', 1, 'furlong', 0)
    taken('x', 0, 'V', 1)
    'bad name'('x', 0, 'V', 1)
    plain='x'
    volt('V(b)', 2, 'mV', 1)
    gain('I(c)', 0, 'mA', 1)
  } 'CannedOutputVar'
} 'Setup')");
    // Unusable items do not fail the read. Of the eight, "three" has only three arguments, "taken"
    // is in use, "bad name" contains a space and "plain" is a value without arguments. The two
    // gain items make one entry, leaving gain, odd and volt.
    EXPECT_EQ(host->DesignFileRead(block), io::kReadOK);
    const auto& canned = host->GetCannedOutputs();
    std::vector<AString> names;
    for (const auto& entry : canned) names.push_back(entry.first);
    EXPECT_EQ(names, (Names{L"gain", L"odd", L"volt"}));
    const CannedOutputVarDef& gain = canned.at(L"gain");
    EXPECT_EQ(gain.expression, L"I(c)") << "a later item of a name replaces the earlier";
    EXPECT_EQ(gain.units, Units::GetFullUnitType(L"mA", Units::kUnitless));
    EXPECT_EQ(gain.unitClass, Units::ConvertToUnitType(gain.units));
    const CannedOutputVarDef& odd = canned.at(L"odd");
    // The unknown unit 'furlong' does not cost the item its place: it is kept with kNoUnit, and
    // its class is the one derived from kInvalidUnits.
    EXPECT_EQ(odd.units, Units::kNoUnit);
    EXPECT_EQ(odd.unitClass, Units::ConvertToUnitType(Units::kInvalidUnits));
    // The second argument becomes the kind and the fourth the flag, so odd('x*2', 1, 'furlong', 0)
    // gives kind 1 and flag 0.
    EXPECT_EQ(odd.kind, 1);
    EXPECT_EQ(odd.flag, 0);
    EXPECT_EQ(canned.at(L"volt").kind, 2);

    // What is written is the output-quantity catalogue's list, never the variables read:
    // a design without instance has no catalogue, so nothing is written.
    io::CBlock written(L"Setup");
    EXPECT_TRUE(host->DesignFileWrite(written));
    const io::CBlockPtr own = written.FindBlock(L"CannedOutputVar");
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->Empty());
    OrvelSimulationSetup again(&Solutions(), 30, 0);

    // Without variables the block is written empty.
    io::CBlock empty(L"Setup");
    // Writes twice into the same block, so the second call meets the sub-block left by the first
    // and must still report success.
    EXPECT_TRUE(again.DesignFileWrite(empty) && again.DesignFileWrite(empty));
    OrvelSimulationSetup none(&Solutions(), 31, 0);
    io::CBlock nothing(L"Setup");
    none.DesignFileWrite(nothing);
    ASSERT_TRUE(nothing.FindBlock(L"CannedOutputVar"));
    EXPECT_TRUE(nothing.FindBlock(L"CannedOutputVar")->Empty());
}

TEST_F(HostSetupTest, BrowseTextKeptWhenGivenAndEmptyWithoutInstance)
{
    // Text that is already there is kept, and its length is the return value, both with a null
    // instance and with a plain one. Only an empty text would be built, and without an instance it
    // stays empty with length 0.
    AString text(L"R1 a b 1\n.end\n");
    EXPECT_EQ(host->BuildSetupNetlistText(nullptr, text), text.GetLength());
    EXPECT_EQ(text, L"R1 a b 1\n.end\n");
    HierarchyDesignInstanceBase plain(&design);
    EXPECT_EQ(host->BuildSetupNetlistText(&plain, text), text.GetLength());
    EXPECT_EQ(text, L"R1 a b 1\n.end\n");
    AString none;
    EXPECT_EQ(host->BuildSetupNetlistText(nullptr, none), 0);
    EXPECT_TRUE(none.IsEmpty());

    // A run netlist filled by someone else stays as it is: no analysis statement is added.
    AString filled(L"* from the master\n.end\n");
    EXPECT_EQ(host->BuildRunNetlist(&plain, filled, 1, SolutionVariationKey()), filled.GetLength());
    EXPECT_EQ(filled, L"* from the master\n.end\n");
    // Starting from an empty text, this plain instance yields no netlist either, so the returned
    // length is 0.
    AString empty;
    EXPECT_EQ(host->BuildRunNetlist(&plain, empty, 0, SolutionVariationKey()), 0);
}

TEST_F(HostSetupTest, VariablesByReportDomain)
{
    // Each row gives a report domain, the load-pull switch and the intrinsic variables expected in
    // that order. Domain 3 is listed with both switch settings, since only load pull brings its
    // two variables; domain 4 gets none even with load pull on.
    const struct {
        int domain;
        bool loadPull;
        std::vector<const wchar_t*> intrinsic;
    } cases[] = {
        {1, false, {val::kIntrinsicTime}},
        {55808, false, {val::kIntrinsicTime}},
        {55809, false, {val::kIntrinsicTime}},
        {2, false, {val::kIntrinsicSpectrum}},
        {55802, false, {val::kIntrinsicSpectrum}},
        {3, false, {}},
        {3, true, {val::kIntrinsicZRho, val::kIntrinsicZAng}},
        {6, true, {val::kIntrinsicZRho, val::kIntrinsicZAng}},
        {8, false, {val::kIntrinsicBudgetIndex}},
        {9, false, {val::kIntrinsicIndex}},
        {4, true, {}},
    };
    for (const auto& c : cases) {
        LoadPullSetup setup(&Solutions(), AString(L"X"));
        setup.loadPull = c.loadPull;
        // Put in the list beforehand to show that GetVariables keeps what it finds and appends
        // behind it.
        Variable* earlier = Value::GetIntrinsicVariable(L"F");
        std::vector<Variable*> variables{earlier};
        // The result is the size of the whole list, hence the + 1: domain 3 with load pull gives
        // 3, the earlier variable and the two load-pull ones.
        EXPECT_EQ(setup.GetVariables(variables, 0, c.domain), static_cast<int>(c.intrinsic.size() + 1)) << c.domain;
        ASSERT_EQ(variables.size(), c.intrinsic.size() + 1) << c.domain;
        EXPECT_EQ(variables[0], earlier);
        for (size_t i = 0; i < c.intrinsic.size(); ++i)
            EXPECT_EQ(variables[i + 1], Value::GetIntrinsicVariable(c.intrinsic[i])) << c.domain;
    }
    // The data block answers the load-pull question for the product's setup.
    std::vector<Variable*> variables;
    // The analysis of the fixture has no load pull, so domain 3 adds nothing and the empty list
    // gives 0.
    EXPECT_EQ(host->GetVariables(variables, 0, 3), 0);
}

TEST_F(HostSetupTest, StartingARunPreparesEverySolutionsVariation)
{
    // Catches the assertion raised by the null instance so that the test can look for it. Such a
    // start returns kNoInstance and leaves the analysis count at 0.
    brv::ScopedAssertCapture asserts;
    EXPECT_EQ(host->StartSingleSimulation(nullptr, 0, 0, nullptr), BaseSimulationSetup::kNoInstance);
    EXPECT_TRUE(asserts.Has("dib", "OrvelBaseSimulationSetup"));
    EXPECT_EQ(Solutions().GetAnalysisCount(), 0);

    AddAlterBlock(L"Alt", {{L"a", L".param w=1"}});
    lna->SetAlterBlockName(L"Alt");
    host->UpdateAlterSolutions(nullptr);
    ASSERT_EQ(host->GetSolutions().size(), 2u);

    // The current variation key of the instance decides which variation is prepared; the lookup
    // below uses the same text together with the version of each solution.
    HierarchyDesignInstanceBase instance(&design);
    instance.SetCurrentVariationKey(L"w='1mm'");
    const std::vector<long> list{1, 2};
    EXPECT_EQ(host->StartSingleSimulation(&instance, 4, 5, &list), 0);
    EXPECT_EQ(Solutions().GetAnalysisCount(), 1);
    EXPECT_EQ(Solutions().GetLastAnalyzedInstance(), &instance);
    std::vector<OrvelSolutionVariation*> made;
    for (const auto& [id, solution] : host->GetSolutions()) {
        auto* product = static_cast<OrvelBaseSolution*>(solution);
        ASSERT_EQ(product->GetVariationTable().size(), 1u);
        OrvelSolutionVariation* variation = product->GetVariation(L"w='1mm'", product->GetVersionID());
        ASSERT_NE(variation, nullptr);
        // Gives each variation some data, so that the second start has something to unload.
        // Without it the null check at the end would prove nothing.
        variation->SetSolutionData(std::make_unique<OrvelSolutionData>(AString(L"none.sdf")));
        // Filled in the order of the solution table. The second loop matches by position, which
        // works because no solution is added or removed in between.
        made.push_back(variation);
    }

    // Again: the variations there unload their data; none is made.
    EXPECT_EQ(host->StartSingleSimulation(&instance, 4, 5, nullptr), 0);
    size_t i = 0;
    for (const auto& [id, solution] : host->GetSolutions()) {
        auto* product = static_cast<OrvelBaseSolution*>(solution);
        EXPECT_EQ(product->GetVariationTable().size(), 1u);
        EXPECT_EQ(product->GetVariation(L"w='1mm'", product->GetVersionID()), made[i]);
        EXPECT_EQ(made[i++]->GetSolutionData(), nullptr);
    }
}

TEST_F(HostSetupTest, NetlistRunsPrepareTheDefaultVariation)
{
    HierarchyDesignInstanceBase instance(&design);
    instance.SetCurrentVariationKey(L"k");
    OrvelBaseSolution* solution = host->GetSolution();
    // An empty netlist is turned down before any preparation: one overload returns 1, the other
    // returns null and puts 1 into status.
    EXPECT_EQ(host->SimulateWithNetlist(&instance, AString()), 1);
    int status = -1;
    EXPECT_EQ(host->SimulateWithNetlist(&instance, status, AString()), nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(solution->GetVariationTable().empty()) << "no run, nothing prepared";

    // The design's factory has no engine manager: the run is refused, and says so.
    EXPECT_EQ(host->SimulateWithNetlist(&instance, AString(L"R1 a b 1\n.end\n")), kRunStatusFailed);
    // The variation is prepared before the engine manager is asked, so it exists even though the
    // run was refused.
    EXPECT_NE(solution->GetVariation(L"k", solution->GetVersionID()), nullptr);
    // This overload returns the solution although the run failed, so a caller must read status to
    // learn the outcome. The second run reuses the variation, and the table stays at one entry.
    EXPECT_EQ(host->SimulateWithNetlist(&instance, status, AString(L"R1 a b 1\n.end\n")), solution);
    EXPECT_EQ(status, kRunStatusFailed);
    EXPECT_EQ(solution->GetVariationTable().size(), 1u);
}

TEST_F(HostSetupTest, WithoutDataBlockEveryAnswerIsNeutral)
{
    // No analysis has this name, so the setup finds no data block to forward its questions to.
    OrvelSimulationSetup orphan(&Solutions(), AString(L"NoSuchAnalysis"));
    EXPECT_EQ(orphan.GetSimSetup(), nullptr);
    EXPECT_EQ(orphan.GetAnalysisKind(), 10);
    EXPECT_EQ(orphan.GetSimSetupTypeName(), L"");
    for (int filter = 0; filter < 4; ++filter) EXPECT_EQ(orphan.GetOutputFilterText(filter), L"");
    EXPECT_EQ(orphan.GetHarmonicsText(), L"");
    EXPECT_FALSE(orphan.IsGroupDelayEnabled() || orphan.IsNoiseEnabled() || orphan.HasInputNoiseProbe() ||
                 orphan.UsesFrequencySweepInitialGuess() || orphan.IsLoadPullEnabled());
    std::vector<int> harmonics;
    orphan.GetMaxHarmonics(harmonics);
    std::vector<AString> sidebands;
    orphan.GetSidebandList(sidebands);
    std::vector<Variable*> intrinsic;
    EXPECT_EQ(orphan.GetIntrinsicVariables(intrinsic), 0);
    EXPECT_TRUE(harmonics.empty() && sidebands.empty() && orphan.GetSweepDefinitions().empty());
    // Preset to values that differ from empty and false, to show that the probe calls leave their
    // output arguments alone when no data block answers.
    AString name(L"n"), netlistName(L"m");
    bool port = true;
    orphan.GetInputProbeNames(name, netlistName, port);
    orphan.GetOutputProbeNames(name, netlistName);
    EXPECT_EQ(name, L"n");
    EXPECT_EQ(netlistName, L"m");
    EXPECT_TRUE(port);
    AString netlist(L".end\n");
    orphan.InsertIntoNetlist(netlist);
    EXPECT_EQ(netlist, L".end\n");
    const CHBLNAFreqSolutionDefinition definition;
    EXPECT_FALSE(orphan.MatchesDefinitionData(&definition));
    // Updating the alter solutions without a data block raises one assertion and keeps the default
    // solution. The capture starts here, so it counts only what this update raises.
    brv::ScopedAssertCapture asserts;
    orphan.UpdateAlterSolutions(nullptr);
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_EQ(orphan.GetSolutions().size(), 1u);

    // With the block the answers are its own.
    EXPECT_EQ(host->GetSimSetup(), lna);
    EXPECT_EQ(host->GetAnalysisKind(), lna->GetAnalysisKind());
    EXPECT_EQ(host->GetSimSetupTypeName(), lna->GetTypeName());
    lna->SetNoise(true);
    EXPECT_TRUE(host->IsNoiseEnabled());
}

TEST_F(HostSetupTest, SolutionForADefinition)
{
    OrvelBaseSolution* solution = host->GetSolution();
    // A value that neither outcome below produces, so an untouched result can be told from a
    // written one.
    long result = 77;
    const NullDefinition other;
    EXPECT_EQ(host->FindSolutionForDefinition(&other, result), nullptr);
    EXPECT_EQ(host->FindSolutionForDefinition(nullptr, result), nullptr);
    EXPECT_EQ(result, 77) << "another kind of definition leaves the result untouched";

    // The two definitions differ only in the last argument. With false the solution is found and
    // the result is 0; with true no solution is returned, but the result is still written, as 2.
    const CHBLNAFreqSolutionDefinition matching(false, 0.1, false);
    EXPECT_EQ(host->FindSolutionForDefinition(&matching, result), solution);
    EXPECT_EQ(result, 0);
    const CHBLNAFreqSolutionDefinition noisy(false, 0.1, true);
    EXPECT_EQ(host->FindSolutionForDefinition(&noisy, result), nullptr);
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(host->MatchesDefinitionData(&matching));
    EXPECT_FALSE(host->MatchesDefinitionData(&other));
}

TEST_F(HostSetupTest, AlterSolutionsFollowTheAlterBlock)
{
    // Three entries, out of order and with b twice, give two alter solutions, LNA1_a and LNA1_b.
    // The analysis names the block "alt" while it is called "Alt", so the case of the name does
    // not matter.
    CAlterDataBlock* alter = AddAlterBlock(L"Alt", {{L"b", L"x"}, {L"a", L"y"}, {L"b", L"z"}});
    lna->SetAlterBlockName(L"alt");
    OrvelBaseSolution* main = host->GetSolution();
    host->UpdateAlterSolutions(nullptr);
    EXPECT_EQ(SolutionNames(), (Names{L"LNA1", L"LNA1_a", L"LNA1_b"})) << "made in name order; two equal entries give one";
    for (const auto& [id, solution] : host->GetSolutions()) {
        auto* product = dynamic_cast<OrvelSolution*>(solution);
        ASSERT_NE(product, nullptr);
        // The default solution has no alteration; the others are named after the setup, an
        // underscore and the alteration, as in LNA1_a.
        if (product != main) {
            EXPECT_EQ(L"LNA1_" + product->GetAlterationName(), product->GetName());
        }
    }
    // Kept as addresses, since deleting the solutions and making them anew would leave the names
    // equal and go unnoticed.
    const std::set<BaseSolution*> first = SolutionObjects();
    host->UpdateAlterSolutions(nullptr);
    EXPECT_EQ(SolutionObjects(), first) << "an update without change keeps the same objects";

    // A renamed setup: the old alter solutions go, new ones come.
    lna->SetName(L"LNA2");
    EXPECT_EQ(host->GetName(), L"LNA2");
    host->UpdateAlterSolutions(nullptr);
    // Only the alter solutions take up the new name of the setup. The default solution is the same
    // object as before and is still called LNA1.
    EXPECT_EQ(SolutionNames(), (Names{L"LNA1", L"LNA2_a", L"LNA2_b"}));
    EXPECT_EQ(host->GetSolution(), main);

    // Without the alter block only the default solution stays.
    alter->SetAlterations({});
    host->UpdateAlterSolutions(nullptr);
    EXPECT_EQ(SolutionNames(), (Names{L"LNA1"}));
    EXPECT_EQ(host->GetSolution(), main) << "an alter solution going does not take the default one along";
    EXPECT_EQ(host->GetDefaultSolution(), main);
    // The block has an entry again, but the analysis now names no block, so the update makes no
    // solution from it.
    alter->SetAlterations({{L"c", L""}});
    lna->SetAlterBlockName(L"");
    host->UpdateAlterSolutions(nullptr);
    EXPECT_EQ(SolutionNames(), (Names{L"LNA1"}));
}

TEST_F(HostSetupTest, UndoAndRedoOfAlterUpdatesRestoreTheSameSolutions)
{
    CAlterDataBlock* alter = AddAlterBlock(L"Alt", {{L"a", L"x"}, {L"b", L"y"}});
    lna->SetAlterBlockName(L"Alt");
    const std::set<BaseSolution*> before = SolutionObjects();
    // The lambda passes the command on, so the update is recorded in it. The calls with nullptr in
    // the other tests change the solutions without a record.
    auto add = std::make_unique<ChangeCommand>([this](BrevixCommand* c) { host->UpdateAlterSolutions(c); });
    ASSERT_TRUE(add->Execute());
    const std::set<BaseSolution*> added = SolutionObjects();
    EXPECT_EQ(added.size(), 3u);

    // Entry a goes, b stays and c is new, so a single command holds both a removed and an added
    // solution.
    alter->SetAlterations({{L"b", L"y"}, {L"c", L"z"}});
    auto change = std::make_unique<ChangeCommand>([this](BrevixCommand* c) { host->UpdateAlterSolutions(c); });
    ASSERT_TRUE(change->Execute());
    const std::set<BaseSolution*> changed = SolutionObjects();
    EXPECT_EQ(SolutionNames(), (Names{L"LNA1", L"LNA1_b", L"LNA1_c"}));

    // Commands are undone last to first and redone first to last. The second round shows that a
    // solution can pass between the setup and the record more than once and still be the same
    // object.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(change->Undo());
        EXPECT_EQ(SolutionObjects(), added);
        ASSERT_TRUE(add->Undo());
        EXPECT_EQ(SolutionObjects(), before);
        EXPECT_EQ(host->GetDefaultSolution(), host->GetSolution());
        ASSERT_TRUE(add->Redo());
        EXPECT_EQ(SolutionObjects(), added);
        ASSERT_TRUE(change->Redo());
        EXPECT_EQ(SolutionObjects(), changed);
    }
    // After moving out and back in, each solution must still point to this setup as its owner.
    for (const auto& [id, solution] : host->GetSolutions())
        EXPECT_EQ(static_cast<OrvelBaseSolution*>(solution)->GetSimulationSetup(), host);

    // The records go in either order and free what they hold once.
    ASSERT_TRUE(change->Undo());
    // Here change is undone while add is done, so the records are destroyed in different states.
    // The solutions present in the setup must survive both.
    change.reset();
    add.reset();
    EXPECT_EQ(SolutionObjects(), added);
}

TEST_F(HostSetupTest, SolutionsKeptByRecordsOutliveTheirSetup)
{
    AddAlterBlock(L"Alt", {{L"a", L"x"}});
    lna->SetAlterBlockName(L"Alt");
    // Makes the alter solution without a record. The command below then removes it and is from
    // that point the one that keeps it.
    host->UpdateAlterSolutions(nullptr);
    lna->SetAlterBlockName(L"");
    auto command = std::make_unique<ChangeCommand>([this](BrevixCommand* c) { host->UpdateAlterSolutions(c); });
    ASSERT_TRUE(command->Execute());
    EXPECT_EQ(host->GetSolutions().size(), 1u);
    // The setup goes first; the record still holds the deleted alter solution.
    lna->RemoveSimulationSetup();
    // Frees the kept solution after its setup has gone, so the destruction must not reach back
    // into the setup. The fixture's host pointer must not be used from here on either.
    command.reset();
}

TEST_F(HostSetupTest, NetlistFileOfTheDefaultSolutionsVariation)
{
    // No variation exists yet for this key, and asking for the name does not make one: the answer
    // is empty.
    EXPECT_TRUE(host->GetNetlistFileName(L"k", 0).IsEmpty());
    OrvelBaseSolution* main = host->GetSolution();
    main->CreateSolutionVariation(L"k", 0);
    // The name is built from the variation's id, the solution's id and the version. With variation
    // id 4 and solution id 7 it would be DV4_S7_V0.cir.
    const AString expected = AString::Format(L"DV%ld_S%ld_V0.cir", Solutions().GetVariationID(L"k"), main->GetID());
    EXPECT_EQ(host->GetNetlistFileName(L"k", 0).GetFileName(), expected);
    // The variation was made for version 0 only, so version 1 of the same key has no file name.
    EXPECT_TRUE(host->GetNetlistFileName(L"k", 1).IsEmpty());

    // An alter solution's variation shares the default solution's files.
    AddAlterBlock(L"Alt", {{L"a", L"x"}});
    lna->SetAlterBlockName(L"Alt");
    host->UpdateAlterSolutions(nullptr);
    for (const auto& [id, solution] : host->GetSolutions()) {
        if (solution == main) continue;
        auto* variation = static_cast<OrvelSolutionVariation*>(
            static_cast<OrvelBaseSolution*>(solution)->CreateSolutionVariation(L"k", 0));
        // The expected name contains the id of the default solution, not that of the alter
        // solution which owns this variation.
        EXPECT_EQ(variation->GetNetlistFile().GetFileName(), expected);
    }
}

TEST_F(HostSetupTest, TextCachesPerVersion)
{
    // The same key gets a different value in each cache, so mixing up the two would show. Changing
    // the version selects another pair of caches and does not clear the old one, so going back to
    // version 0 finds both values again.
    host->GetVariationKeyCache()[L"a"] = L"1";
    host->GetSecondVariationKeyCache()[L"a"] = L"2";
    host->SetVersionID(1);
    EXPECT_TRUE(host->GetVariationKeyCache().empty());
    EXPECT_TRUE(host->GetSecondVariationKeyCache().empty());
    host->SetVersionID(0);
    EXPECT_EQ(host->GetVariationKeyCache().at(L"a"), L"1");
    EXPECT_EQ(host->GetSecondVariationKeyCache().at(L"a"), L"2");
}

TEST_F(HostSetupTest, EqualWhenTheSweepsAgree)
{
    OrvelSimulationSetup stored(&Solutions(), 9, 0);
    // No sweeps on either side.
    EXPECT_TRUE(stored.IsEqual(host));
    auto sweep = std::make_unique<SweepDefinition>();
    // The host compares with the sweeps of its analysis, so a sweep added to lna makes it differ
    // from stored. The copy must be taken before release() below gives the original away; equality
    // then rests on content, as the two objects are separate.
    lna->AddSweepDefinition(new SweepDefinition(*sweep));
    EXPECT_FALSE(stored.IsEqual(host));
    stored.AddSweepDefinition(sweep.release());
    EXPECT_TRUE(stored.IsEqual(host));
    // Another kind of setup: the host's test, which asks for the same type name.
    BaseSimulationSetup plain(&Solutions(), AString(L"LNA1"));
    EXPECT_FALSE(stored.IsEqual(&plain));
}

TEST_F(HostSetupTest, NetlistRunsGoToTheEngineManager)
{
    HierarchyDesignInstanceBase instance(&design);
    instance.SetCurrentVariationKey(L"k");
    // A setup of the same name as the analysis, so that the analysis adds its statements.
    EngineSetup setup(&Solutions(), AString(L"LNA1"));
    // Registers an object that lives on the stack, so the manager must give it up again before the
    // test ends.
    Solutions().AddSimulation(&setup, nullptr);
    OrvelBaseSolution* solution = setup.GetSolution();
    const AString netlist(L"R1 a b 1\n.end\n");
    AString completed(netlist);
    lna->InsertIntoNetlist(completed);
    // If the analysis added nothing, the later comparison with completed would hold even for a
    // setup that passes the netlist on unchanged.
    ASSERT_NE(completed, netlist);

    // A queued run is reported as 0, whereas a failed one returns its status as it is.
    EXPECT_EQ(setup.SimulateWithNetlist(&instance, netlist), 0) << "queued";
    ASSERT_EQ(setup.engine.calls.size(), 1u);
    // Refers into the vector of calls and is therefore used only before the next run adds an
    // element.
    const RecordingEngine::Call& queued = setup.engine.calls[0];
    EXPECT_FALSE(queued.blocking);
    EXPECT_EQ(queued.instance, &instance);
    EXPECT_EQ(queued.setup, &setup);
    EXPECT_EQ(queued.netlist, completed);
    EXPECT_EQ(queued.key, SolutionVariationKey(static_cast<int>(setup.GetID()), L"k",
                                               static_cast<int>(solution->GetID()), 0));
    setup.engine.answer = kRunStatusFailed;
    EXPECT_EQ(setup.SimulateWithNetlist(&instance, netlist), kRunStatusFailed) << "a refused run is no started one";

    setup.engine.answer = kRunStatusSucceeded;
    int status = -1;
    EXPECT_EQ(setup.SimulateWithNetlist(&instance, status, netlist), solution);
    EXPECT_EQ(status, kRunStatusSucceeded);
    EXPECT_TRUE(setup.engine.calls.back().blocking);
    // Three runs with the same key and version have shared one variation.
    EXPECT_EQ(solution->GetVariationTable().size(), 1u);

    // The ready netlist of a run with wait goes as it is.
    EXPECT_TRUE(setup.RunForInstance(&instance, status, completed, 0, 0, AString()));
    // Success gives status 0. The netlist already holds the analysis statements and must not get
    // them a second time.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(setup.engine.calls.back().netlist, completed);
    // No run made: the product cannot run; the end of a run that was made is the driver's to show.
    setup.engine.answer = kRunStatusFailed;
    EXPECT_FALSE(setup.RunForInstance(&instance, status, completed, 0, 0, AString()));
    EXPECT_EQ(status, 2);
    // An empty netlist gives status 1 without reaching the engine, unlike the refused run before
    // it, which gives 2. Hence five calls and not six: two without wait, one with wait and two
    // through RunForInstance.
    EXPECT_FALSE(setup.RunForInstance(&instance, status, AString(), 0, 0, AString()));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(setup.engine.calls.size(), 5u);
    // Takes the setup out of the manager and lets go of the owning pointer, because deleting a
    // stack object would be an error.
    Solutions().TakeSimulationSetup(setup.GetID()).release();
}
