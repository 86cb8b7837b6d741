// The setup bases: construction, the owned solutions by id with undoable addition and
// deletion, sweep definitions and equality, the definition block, and the run hand-over.
#include <gtest/gtest.h>

#include "platform/host/core/Command.h"
#include "platform/host/solution/BaseSolution.h"
#include "platform/host/solution/HierarchySolutionManager.h"
#include "platform/host/solution/SimulationSetup.h"
#include "platform/host/values/Sweep.h"

#include <memory>

namespace {

// A solution that counts the living ones, so that every free is seen.
struct CountedSolution : BaseSolution {
    // Shared by all solutions of this type, so each test has to start it from 0. A count above 0
    // at the end means a solution that was not freed, one below 0 a solution freed twice.
    static int living;
    // Without an id the solution is left for the setup to number when it is added.
    explicit CountedSolution(long id = id::invalidID)
    {
        ++living;
        SetID(id);
    }
    ~CountedSolution() override { --living; }
};
int CountedSolution::living = 0;

struct PlainCommand : BrevixCommand {
    // The cast picks the project overload of the base constructor, as a bare nullptr could fit
    // more than one pointer type.
    PlainCommand() : BrevixCommand(static_cast<IProject*>(nullptr)) {}
    // Does nothing itself: what Undo and Redo act on is put into the command by AddSolution and
    // DeleteSolution.
    bool DoIt() override { return true; }
};

class SetupSolutions : public ::testing::Test {
protected:
    void SetUp() override { CountedSolution::living = 0; }
    // Runs after the locals of the test body are destroyed, so managers, setups and solutions on
    // the stack must be gone from the count by then.
    void TearDown() override { EXPECT_EQ(CountedSolution::living, 0); }
};

TEST(SimulationSetup, ConstructionAndManagerTables)
{
    HierarchySolutionManager manager(nullptr);
    auto* named = new HierarchySimulationSetup(&manager, AString(L"HB1"));
    EXPECT_EQ(named->GetName(), AString(L"HB1"));
    // The constructor gives no id; the setup gets one when it enters the manager's table.
    EXPECT_EQ(named->GetID(), id::invalidID);
    ASSERT_TRUE(manager.AddSimulationSetup(7, AString(L"HB1"), named, 3));
    EXPECT_EQ(named->GetID(), 7);  // the table's id
    EXPECT_EQ(named->GetISolutionMgr(), &manager);
    EXPECT_EQ(manager.GetISimulationSetup(AString(L"hb1"), false, false), static_cast<ISimulationSetup*>(named));

    // The type name is matched without regard to case, and the setup reports it in its own
    // spelling below.
    BaseSimulationSetup* stored = manager.CreateSimulationSetup(9, 4, AString(L"BASESIMSETUP"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetID(), 9);
    EXPECT_EQ(stored->GetVersionID(), 4);
    EXPECT_EQ(stored->GetISolutionMgr(), &manager);
    EXPECT_EQ(stored->GetSimSetupTypeName(), AString(L"BaseSimSetup"));
    // The block name is built from the id: 9 gives SimSetup9.
    EXPECT_EQ(stored->GetBlockDefinitionName(), AString(L"SimSetup9"));
}

TEST_F(SetupSolutions, TableInIdOrderRegisteredWithTheManager)
{
    HierarchySolutionManager manager(nullptr);
    auto* setup = new BaseSimulationSetup(&manager, AString(L"S"));
    ASSERT_TRUE(manager.AddSimulationSetup(1, AString(), setup));
    // Added with 20 before 5, so a table kept in order of addition would fail the sorting check.
    auto* late = new CountedSolution(20);
    auto* early = new CountedSolution(5);
    auto* fresh = new CountedSolution;  // gets an id from the manager
    ASSERT_TRUE(setup->AddSolution(late, nullptr));
    ASSERT_TRUE(setup->AddSolution(early, nullptr));
    ASSERT_TRUE(setup->AddSolution(fresh, nullptr));
    EXPECT_NE(fresh->GetID(), id::invalidID);
    EXPECT_FALSE(setup->AddSolution(nullptr, nullptr));
    // On the stack on purpose: if the refused addition took ownership after all, the twin would be
    // freed twice.
    CountedSolution twin(5);  // an id the setup holds: refused, stays the caller's
    EXPECT_FALSE(setup->AddSolution(&twin, nullptr));

    std::vector<ISolution*> list;
    EXPECT_EQ(setup->GetISolutionList(list), 3u);
    std::vector<long> ids;
    for (ISolution* s : list) ids.push_back(s->GetID());
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(setup->GetISolutionByID(20, false), late);
    EXPECT_EQ(setup->GetISolutionByID(21, false), nullptr);
    // Adding to the setup also makes the solution known to its manager, which finds it by id
    // without being told the setup.
    EXPECT_EQ(manager.GetISolutionByID(5, false, false), early);

    setup->SetDefaultSolution(early);
    EXPECT_EQ(setup->GetDefaultISolution(), early);
    // A solution the setup does not hold is ignored, even though its id 5 matches one that it does
    // hold.
    setup->SetDefaultSolution(&twin);  // not one of the setup's
    EXPECT_EQ(setup->GetDefaultISolution(), early);

    EXPECT_TRUE(setup->DeleteSolution(early, nullptr));  // no command: deleted at once
    EXPECT_FALSE(setup->DeleteSolution(&twin, nullptr));
    // Deleting the default solution has to clear the default too, or the setup would point at
    // freed memory.
    EXPECT_EQ(setup->GetDefaultISolution(), nullptr);
    EXPECT_EQ(manager.GetISolutionByID(5, false, false), nullptr);
    EXPECT_EQ(CountedSolution::living, 3);  // twin, late, fresh

    // Clearing the table frees the setup together with its solutions and removes their ids from
    // the manager.
    manager.ClearSetupTable(BaseSolutionManager::kMainTable);
    EXPECT_EQ(manager.GetISolutionByID(20, false, false), nullptr);
    EXPECT_EQ(CountedSolution::living, 1);  // twin only
}

// Every order of undo, redo, command release and setup release frees each solution once.
TEST_F(SetupSolutions, UndoableAdditionAndDeletionOwnership)
{
    enum Step { kUndo, kRedo, kDropCommand, kDropSetup };
    struct Case {
        bool deleteFirst;  // a deletion under the command, else an addition
        std::vector<Step> steps;
        // Whether the setup holds the solution at the first drop step, the last moment when setup
        // and command both exist.
        bool inSetupBeforeDrop;
    };
    // The solution belongs to the setup while it is in the table and to the command while it is
    // out. For a deletion followed by undo and redo it is out again, so dropping the setup must
    // not free it; dropping the command does.
    const Case cases[] = {
        {true, {kDropCommand, kDropSetup}, false},
        {true, {kUndo, kDropCommand, kDropSetup}, true},
        {true, {kUndo, kRedo, kDropSetup, kDropCommand}, false},
        {true, {kDropSetup, kDropCommand}, false},
        {true, {kUndo, kDropSetup, kDropCommand}, true},
        {false, {kDropCommand, kDropSetup}, true},
        {false, {kUndo, kDropCommand, kDropSetup}, false},
        {false, {kUndo, kRedo, kDropSetup, kDropCommand}, true},
        {false, {kUndo, kDropSetup, kDropCommand}, false},
    };
    for (const Case& c : cases) {
        HierarchySolutionManager manager(nullptr);
        auto setup = std::make_unique<BaseSimulationSetup>(&manager, AString(L"S"));
        auto command = std::make_unique<PlainCommand>();
        auto* solution = new CountedSolution(3);
        if (c.deleteFirst) {
            ASSERT_TRUE(setup->AddSolution(solution, nullptr));
            // Made the default first, so that undoing the deletion has to restore this as well as
            // the table entry.
            setup->SetDefaultSolution(solution);
            ASSERT_TRUE(setup->DeleteSolution(solution, command.get()));
            EXPECT_EQ(setup->GetISolutionByID(3, false), nullptr);
        } else {
            ASSERT_TRUE(setup->AddSolution(solution, command.get()));
        }
        bool checked = false;
        for (Step step : c.steps) {
            // Looks just before the first drop: after it, either the setup is gone or the steps
            // that could change the table are over.
            if ((step == kDropCommand || step == kDropSetup) && !checked) {
                checked = true;
                // Undo brings back the very object, as the default it was.
                EXPECT_EQ(setup->GetISolutionByID(3, false), c.inSetupBeforeDrop ? solution : nullptr);
                if (c.deleteFirst && c.inSetupBeforeDrop) {
                    EXPECT_EQ(setup->GetDefaultISolution(), solution);
                }
            }
            if (step == kUndo) {
                EXPECT_TRUE(command->Undo());
            }
            if (step == kRedo) {
                EXPECT_TRUE(command->Redo());
            }
            if (step == kDropCommand) command.reset();
            if (step == kDropSetup) setup.reset();
        }
        EXPECT_EQ(CountedSolution::living, 0) << c.deleteFirst << " " << c.steps.size();
        // Starts the next case from 0, so a wrong count is reported for the case that caused it.
        CountedSolution::living = 0;
    }
}

TEST(SimulationSetup, EqualityBySweepDefinitions)
{
    auto make = [](std::vector<std::pair<const wchar_t*, const wchar_t*>> sweeps) {
        auto setup = std::make_unique<BaseSimulationSetup>(nullptr, AString(L"S"));
        // The setup takes the new definition over, so the helper keeps no pointer to it.
        for (auto& [variable, text] : sweeps) setup->AddSweepDefinition(new SweepDefinition(AString(variable), AString(text)));
        return setup;
    };
    auto a = make({{L"F", L"LIN 1 2 1"}, {L"P", L"0"}});
    // The second setup is a temporary that lives to the end of the full expression, so the plain
    // pointer is valid during the comparison.
    EXPECT_TRUE(a->IsEqual(make({{L"F", L"LIN 1 2 1"}, {L"P", L"0"}}).get()));
    EXPECT_FALSE(a->IsEqual(make({{L"P", L"0"}, {L"F", L"LIN 1 2 1"}}).get()));  // order counts
    EXPECT_FALSE(a->IsEqual(make({{L"F", L"LIN 1 2 1"}}).get()));
    EXPECT_FALSE(a->IsEqual(make({{L"F", L"LIN 1 3 1"}, {L"P", L"0"}}).get()));
    EXPECT_FALSE(a->IsEqual(nullptr));
}

TEST(SimulationSetup, DefinitionBlockRoundTripAndDamage)
{
    BaseSimulationSetup original(nullptr, 12, 4);
    original.SetName(AString(L"Noise sweep"));
    original.AddSweepDefinition(new SweepDefinition(AString(L"F"), AString(L"DEC 1e6 1e9 10")));
    original.AddSweepDefinition(new SweepDefinition(AString(L"Vb"), AString(L"1 2 3")));
    io::CBlock block{original.GetBlockDefinitionName()};
    ASSERT_TRUE(original.WriteDefinitionBlock(block));

    // Starts with id and version 0, so the 12 and 4 checked below must come from the block.
    BaseSimulationSetup copy(nullptr, 0, 0);
    EXPECT_EQ(copy.ReadDefinitionBlock(block), io::kReadOK);
    EXPECT_EQ(copy.GetName(), original.GetName());
    EXPECT_EQ(copy.GetID(), 12);
    EXPECT_EQ(copy.GetVersionID(), 4);
    EXPECT_TRUE(copy.IsEqual(&original));
    // Writing the copy again has to give the very same block, which also catches content that
    // IsEqual does not look at.
    io::CBlock again{copy.GetBlockDefinitionName()};
    copy.WriteDefinitionBlock(again);
    EXPECT_EQ(again, block);

    // A sweep block without data is dropped with its answer; the rest is kept.
    io::CBlock damaged = block;
    // Adds a third sweep block with a name but no content, after the two good ones.
    damaged << io::CBlock{SweepDefinition::GetDataKeyword()};
    BaseSimulationSetup partial(nullptr, 0, 0);
    EXPECT_EQ(partial.ReadDefinitionBlock(damaged), io::kReadPartDropped);
    EXPECT_EQ(partial.GetSweepDefinitions().size(), 2u);

    // Without a name nothing is taken.
    BaseSimulationSetup untouched(nullptr, AString(L"Keep"));
    // The name is checked before anything is taken over, so a refused block leaves the setup as it
    // was.
    EXPECT_EQ(untouched.ReadDefinitionBlock(io::CBlock{AString(L"SimSetup1")}), io::kReadMissing);
    EXPECT_EQ(untouched.GetName(), AString(L"Keep"));
}

TEST(SimulationSetup, RunHandOver)
{
    HierarchySolutionManager manager(nullptr);
    HierarchySimulationSetup setup(&manager, AString(L"S"));
    EXPECT_EQ(setup.StartSingleSimulation(nullptr, 1, 2, nullptr), BaseSimulationSetup::kNoInstance);
    int marker = 0;
    // The pointer has the address of an int and must not be dereferenced; the manager's record of
    // it is compared by address.
    auto* instance = reinterpret_cast<IDesignInstance*>(&marker);  // only passed along
    // An empty netlist is answered with 1 and does not reach the manager, whose count stays 0.
    // With a netlist the answer is 0 and the count goes to 1.
    EXPECT_EQ(setup.SimulateWithNetlist(instance, AString()), 1);
    EXPECT_EQ(manager.GetAnalysisCount(), 0);
    EXPECT_EQ(setup.SimulateWithNetlist(instance, AString(L"R1 1 0 50\n.end\n")), 0);
    EXPECT_EQ(manager.GetAnalysisCount(), 1);
    EXPECT_EQ(manager.GetLastAnalyzedInstance(), instance);
    std::vector<Variable*> variables;
    EXPECT_EQ(setup.GetVariables(variables, 0, 1), 0);
}

}  // namespace
