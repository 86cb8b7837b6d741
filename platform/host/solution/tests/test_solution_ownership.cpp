// Solutions, their variations and the solution instances the variations cache: the faces of
// a high-frequency solution, the instance cache keyed by derived-data definition, the
// variation's block, versions that follow definition edits, and who frees what whatever
// the order of undo, redo, deletion and close.
#include <gtest/gtest.h>

#include "platform/host/core/Command.h"
#include "platform/host/report/ContextedExtraction.h"
#include "platform/host/solution/HFSolution.h"
#include "platform/host/solution/HierarchySolutionManager.h"
#include "platform/host/solution/SolutionVariation.h"
#include "platform/host/values/VariableValues.h"

#include <memory>

namespace {

// Counts the living objects of the chain, so that every free is seen exactly once.
struct Living {
    // The three counters go up in constructors and down in destructors. A leak leaves a count
    // above zero and a double free would push it below, so the exact comparisons in the tests
    // catch both.
    static int instances;
    static int variations;
    static int solutions;
};
int Living::instances = 0;
int Living::variations = 0;
int Living::solutions = 0;

// GetDefinition reports null for every instance, so the cache cannot tell instances apart by
// asking them. The lookups below work because the key is the definition passed to
// SetSolutionInstance.
struct CountedInstance : IContextedSolutionInstance {
    CountedInstance() { ++Living::instances; }
    ~CountedInstance() override { --Living::instances; }
    long GetVersion() const override { return 0; }
    void GetDefinition(IDerivedDataDefinition*& definition) const override { definition = nullptr; }
    void GetVariableValues(VariableValues&) const override {}
    bool HasSolutionData(int, int) override { return false; }
    void ReleaseMemory() override {}
};

// A variation whose own network data is a marker, so that the solution's lookup is seen.
struct CountedVariation : HFSolutionVariation {
    CountedVariation(BaseSolution* solution, const AString& key, long version)
        : HFSolutionVariation(solution, key, version)
    {
        ++Living::variations;
    }
    ~CountedVariation() override { --Living::variations; }
    // The returned address is compared and not dereferenced, since no network data lives there. It
    // equals the test's marker, which casts a BaseSolutionVariation pointer, as long as that base
    // sits at the start of the object.
    const CNetworkDataSolution* GetOwnNetworkSolution(const IDesignInstance*, long) override
    {
        return reinterpret_cast<const CNetworkDataSolution*>(this);
    }
};

struct CountedSolution : HFSolution {
    CountedSolution(BaseSimulationSetup* setup, long id, long version) : HFSolution(setup, id, version)
    {
        ++Living::solutions;
    }
    ~CountedSolution() override { --Living::solutions; }
    // Asking twice for the same key and version gives the same object, so the counts grow once per
    // pair. Overriding the creator is what makes the solution's variations counted ones.
    BaseSolutionVariation* CreateSolutionVariation(const AString& key, long versionID) override
    {
        if (BaseSolutionVariation* existing = GetBaseSolutionVariation(key, versionID)) return existing;
        return AdoptVariation(new CountedVariation(this, key, versionID));
    }
};

// A solution with two variations, each caching an instance for two definitions.
CountedSolution* MakeSolution(BaseSimulationSetup* setup, long id)
{
    // Two keys times two definitions make two variations and four instances per solution, the
    // figures behind the 8 and 4 expected in the deletion test. The result has no owner until the
    // caller hands it to AddSolution.
    auto* solution = new CountedSolution(setup, id, 0);
    const NullDefinition plain;
    const ReportTypeSolutionDefinition report(SimValueContext(3, 0, 2, 0, 1.0, 1.0));
    for (const wchar_t* key : {L"w='1'", L"w='2'"}) {
        // The cast from the base pointer holds because CountedSolution creates CountedVariation
        // objects, which derive from HFSolutionVariation.
        auto* variation = static_cast<HFSolutionVariation*>(solution->CreateSolutionVariation(AString(key), 0));
        solution->SetSolutionInstance(variation, plain, new CountedInstance);
        solution->SetSolutionInstance(variation, report, new CountedInstance);
    }
    return solution;
}

// DoIt changes nothing itself. What Undo and Redo move comes from the records that the setup's
// calls attach when they are given this command.
struct PlainCommand : BrevixCommand {
    PlainCommand() : BrevixCommand(static_cast<IProject*>(nullptr)) {}
    bool DoIt() override { return true; }
};

class Ownership : public ::testing::Test {
protected:
    void SetUp() override { Living::instances = Living::variations = Living::solutions = 0; }
    // TearDown runs after the test body has returned and its locals are destroyed, also when an
    // ASSERT left the body early. Whatever is still counted here was freed by nobody.
    void TearDown() override
    {
        EXPECT_EQ(Living::instances, 0);
        EXPECT_EQ(Living::variations, 0);
        EXPECT_EQ(Living::solutions, 0);
    }
};

TEST_F(Ownership, HighFrequencyFacesAndNetworkLookup)
{
    HFSimulationSetup setup(nullptr, 2, 0);
    // CreateSolution makes an ordinary HFSolution that the counters do not see. It is held by a
    // local declared after the setup, so it is destroyed before the setup it was built with.
    std::unique_ptr<BaseSolution> made(setup.CreateSolution(4, 1));
    auto* hf = dynamic_cast<HFSolution*>(made.get());
    ASSERT_NE(hf, nullptr);
    EXPECT_EQ(hf->GetID(), 4);
    EXPECT_EQ(hf->GetVersionID(), 1);
    EXPECT_NE(dynamic_cast<HFSolutionVariation*>(hf->CreateSolutionVariation(AString(L"a"), 1)), nullptr);

    // Converting to a base interface can shift the address when a class has several bases.
    // GetInterface answers with void*, so each answer is compared with the address of the matching
    // face and not with hf itself.
    ISolution* face = hf;
    EXPECT_EQ(hf->GetInterface(kISolutionInterfaceID), static_cast<void*>(face));
    EXPECT_EQ(hf->GetInterface(kIHFSolutionInterfaceID), static_cast<void*>(static_cast<IHFSolution*>(hf)));
    // An interface id the solution does not know is answered with null and not with some default
    // face.
    EXPECT_EQ(hf->GetInterface(42200), nullptr);

    // The current version is 3 and the key has variations at 1 and 3. Version 1 must give the old
    // one, an invalid version picks the one at 3, and version 2 gives null without falling back to
    // a neighbour.
    CountedSolution counted(&setup, 5, 3);
    BaseSolutionVariation* old = counted.CreateSolutionVariation(AString(L"k"), 1);
    BaseSolutionVariation* current = counted.CreateSolutionVariation(AString(L"k"), 3);
    auto marker = [](BaseSolutionVariation* v) { return reinterpret_cast<const CNetworkDataSolution*>(v); };
    EXPECT_EQ(counted.GetNetworkDataSolution(AString(L"k"), 1), marker(old));
    EXPECT_EQ(counted.GetNetworkDataSolution(AString(L"k"), id::invalidID), marker(current));  // the best
    EXPECT_EQ(counted.GetNetworkDataSolution(AString(L"k"), 2), nullptr);
    EXPECT_EQ(counted.GetNetworkDataSolution(AString(L"other"), id::invalidID), nullptr);
    EXPECT_EQ(counted.GetNetworkDataSolution(static_cast<const IDesignInstance*>(nullptr), 3), nullptr);
}

TEST_F(Ownership, InstanceCacheKeyedByDefinition)
{
    CountedSolution solution(nullptr, 1, 0);
    auto* variation = static_cast<HFSolutionVariation*>(solution.CreateSolutionVariation(AString(L"x"), 0));
    // Two separate objects of equal value: a value stored under the first must be found through
    // the second, so the lookup cannot rest on the address of the definition.
    const NullDefinition plain, samePlain;
    // The two report definitions differ in the first argument of their context alone, 3 against 1,
    // and still have to take separate places in the cache.
    const ReportTypeSolutionDefinition domain3(SimValueContext(3, 0, 2, 0, 1.0, 1.0));
    const ReportTypeSolutionDefinition domain1(SimValueContext(1, 0, 2, 0, 1.0, 1.0));
    EXPECT_EQ(solution.GetSolutionInstance(variation, plain), nullptr);

    auto* first = new CountedInstance;
    solution.SetSolutionInstance(variation, plain, first);
    EXPECT_EQ(solution.GetSolutionInstance(variation, samePlain), first);  // an equal definition
    EXPECT_EQ(solution.GetSolutionInstance(variation, domain3), nullptr);

    auto* second = new CountedInstance;
    solution.SetSolutionInstance(variation, domain3, second);
    solution.SetSolutionInstance(variation, domain1, new CountedInstance);
    EXPECT_EQ(variation->GetSolutionInstanceCount(), 3u);
    EXPECT_EQ(solution.GetSolutionInstance(variation, domain3), second);

    // Setting the pointer that is already stored must not run the usual deletion of the old value,
    // or the cache would keep a freed object. The count staying at 3 shows that nothing was
    // deleted.
    solution.SetSolutionInstance(variation, domain3, second);  // the same again: kept
    EXPECT_EQ(Living::instances, 3);
    // A fourth instance is created and the one under the equal definition is freed, so 3 + 1 - 1
    // leaves 3. The pointer in first is dangling from here on.
    auto* replacement = new CountedInstance;
    solution.SetSolutionInstance(variation, samePlain, replacement);  // the old one is deleted
    EXPECT_EQ(Living::instances, 3);
    EXPECT_EQ(solution.GetSolutionInstance(variation, plain), replacement);
    solution.SetSolutionInstance(variation, domain1, nullptr);  // removed and deleted
    EXPECT_EQ(Living::instances, 2);
    EXPECT_EQ(variation->GetSolutionInstanceCount(), 2u);

    // Clearing the memory data keeps the instances: they only point at the data.
    EXPECT_TRUE(variation->ClearInstanceMemoryData());
    EXPECT_EQ(Living::instances, 2);

    // Without a variation the instance handed over has nowhere to stay.
    solution.SetSolutionInstance(nullptr, plain, new CountedInstance);
    EXPECT_EQ(Living::instances, 2);

    // The variation owns its cached instances, so deleting it takes the remaining two along. The
    // local variation pointer must not be used after this call.
    EXPECT_TRUE(solution.DeleteVariation(AString(L"x"), 0));
    EXPECT_EQ(Living::instances, 0);
}

TEST_F(Ownership, VariationBlockValidityAndStoredData)
{
    HierarchySolutionManager manager(nullptr);
    // The setup is built with a name and no id. It gets id 6 when the manager adds it, which is
    // why the variation key below starts with 6, followed by the key, solution id 8 and version 2.
    auto* setup = new HFSimulationSetup(&manager, AString(L"S"));
    ASSERT_TRUE(manager.AddSimulationSetup(6, AString(L"S"), setup));
    auto* solution = new CountedSolution(setup, 8, 2);
    ASSERT_TRUE(setup->AddSolution(solution, nullptr));
    BaseSolutionVariation* variation = solution->CreateSolutionVariation(AString(L"w='3mm'"), 2);
    EXPECT_EQ(variation->GetSolutionVariationKey(), SolutionVariationKey(6, AString(L"w='3mm'"), 8, 2));
    EXPECT_TRUE(variation->IsVariationValid());

    variation->NonUndoableInvalidate();
    EXPECT_FALSE(variation->IsVariationValid());
    EXPECT_FALSE(solution->HasValidVariation(AString(L"w='3mm'"), 2));
    EXPECT_TRUE(solution->NeedsToSimulate(AString(L"w='3mm'"), id::invalidID));
    // The block is written while the variation is invalid, so it carries that state. It is used
    // again as the first row of the case table, where reading it has to make a valid variation
    // invalid.
    io::CBlock block{AString(L"V")};
    ASSERT_TRUE(variation->WriteVariationDataBlock(block));

    // Stored in the solution file and loaded back once until the memory data is dropped.
    EXPECT_EQ(variation->StoreVariationBlock(), SolutionFileManager::kOK);
    // Memory is set back to valid while the file still says invalid, so the next load shows
    // whether the stored flag was really read.
    variation->ResetOverrideIsValid();
    EXPECT_EQ(variation->LoadInstanceData(), io::kReadOK);
    EXPECT_FALSE(variation->IsVariationValid());  // as stored
    // Same trick for the opposite result: a second read of the file would turn the variation
    // invalid again, so staying valid proves that the loaded data was reused.
    variation->ResetOverrideIsValid();
    EXPECT_EQ(variation->LoadInstanceData(), io::kReadOK);  // loaded already: nothing read
    EXPECT_TRUE(variation->IsVariationValid());
    // A locked variation refuses to drop its memory data and stays loaded. Once unlocked, the same
    // call succeeds and clears the loaded state.
    variation->SetLocked(true);
    EXPECT_FALSE(variation->ClearInstanceMemoryData());
    EXPECT_TRUE(variation->IsInstanceDataLoaded());
    variation->SetLocked(false);
    EXPECT_TRUE(variation->ClearInstanceMemoryData());
    EXPECT_FALSE(variation->IsInstanceDataLoaded());
    EXPECT_EQ(solution->CreateSolutionVariation(AString(L"never stored"), 2)->LoadInstanceData(), io::kReadMissing);

    struct Case {
        const char* what;
        io::CBlock block;
        io::ReadError expected;
        bool valid;
    };
    // Builds a block with all three items, so that a row can spoil one of them and leave the other
    // two matching the variation at w='3mm', version 2.
    auto with = [](const wchar_t* key, long version, io::CBlock_value valid) {
        io::CBlock b{AString(L"V")};
        b << io::CBlock_named_value(AString(L"VariationKey"), io::CBlock_value(AString(key)))
          << io::CBlock_named_value(AString(L"VersionID"), io::CBlock_value(version))
          << io::CBlock_named_value(AString(L"Valid"), valid);
        return b;
    };
    // A wrong key or version rejects the block as bad data, an unreadable flag drops just that
    // item, and missing items are accepted. In the last four rows the variation stays valid.
    Case cases[] = {
        {"as written", block, io::kReadOK, false},
        {"no items", io::CBlock{AString(L"V")}, io::kReadOK, true},
        {"another key", with(L"w='4mm'", 2, io::CBlock_value(true)), io::kReadBadData, true},
        {"another version", with(L"w='3mm'", 1, io::CBlock_value(true)), io::kReadBadData, true},
        {"unusable flag", with(L"w='3mm'", 2, io::CBlock_value(AString(L"maybe"))), io::kReadPartDropped, true},
    };
    for (const Case& c : cases) {
        // Each row starts from a valid variation, since the first row leaves it invalid and that
        // would leak into the rows expecting true.
        variation->ResetOverrideIsValid();
        EXPECT_EQ(variation->ReadVariationDataBlock(c.block), c.expected) << c.what;
        EXPECT_EQ(variation->IsVariationValid(), c.valid) << c.what;
    }

    // An invalidated solution makes its variations invalid too.
    solution->Invalidate();
    // The last row left the variation's own flag valid, so the false answer here comes from the
    // solution it belongs to.
    EXPECT_FALSE(variation->IsVariationValid());
    solution->ResetOverrideIsValid();
}

TEST_F(Ownership, VersionsFollowDefinitionEdits)
{
    HierarchySolutionManager manager(nullptr);
    // The setup is held by the test and not added to the manager, so that it can be destroyed
    // below while the command is still alive.
    auto setup = std::make_unique<HFSimulationSetup>(&manager, 3, 4);
    auto* a = new CountedSolution(setup.get(), 1, 4);
    auto* b = new CountedSolution(setup.get(), 2, 1);
    ASSERT_TRUE(setup->AddSolution(a, nullptr));
    ASSERT_TRUE(setup->AddSolution(b, nullptr));

    // Every version goes up by one from its own value and is not set to the setup's: 4 to 5 for
    // the setup and for a, but 1 to 2 for b.
    setup->NonUndoableInvalidateAll();
    EXPECT_EQ(setup->GetVersionID(), 5);
    EXPECT_EQ(a->GetVersionID(), 5);
    EXPECT_EQ(b->GetVersionID(), 2);

    auto command = std::make_unique<PlainCommand>();
    // The same step recorded in a command: 5 to 6, 5 to 6 and 2 to 3. Undo returns to 5 and 2,
    // redo goes to 6 and 3 again.
    setup->Invalidate(command.get());
    EXPECT_EQ(setup->GetVersionID(), 6);
    EXPECT_EQ(a->GetVersionID(), 6);
    ASSERT_TRUE(command->Undo());
    EXPECT_EQ(setup->GetVersionID(), 5);
    EXPECT_EQ(b->GetVersionID(), 2);
    ASSERT_TRUE(command->Redo());
    EXPECT_EQ(a->GetVersionID(), 6);
    EXPECT_EQ(b->GetVersionID(), 3);

    // The record outlives its setup: undo finds nothing to move (and touches nothing).
    setup.reset();
    // The answer is ignored on purpose of the check: what matters is that the call gets through
    // with the setup and both solutions already freed.
    command->Undo();
}

// Deleting a solution deletes its variations and their instances; undo of the deletion
// brings back the very same objects; every order of undo, redo, deletion of the command and
// close of the project (the manager) frees each object once.
TEST_F(Ownership, DeletionUndoRedoAndCloseInAnyOrder)
{
    enum Step { kUndo, kRedo, kDropCommand, kClose };
    // Each order drops the command once and closes once, and puts undo and redo before both,
    // because those steps use the command, the setup and the manager. A new order has to keep to
    // this.
    const std::vector<std::vector<Step>> orders = {
        {kDropCommand, kClose},
        {kClose, kDropCommand},
        {kUndo, kDropCommand, kClose},
        {kUndo, kClose, kDropCommand},
        {kUndo, kRedo, kDropCommand, kClose},
        {kUndo, kRedo, kClose, kDropCommand},
        {kUndo, kRedo, kUndo, kClose, kDropCommand},
    };
    for (const auto& order : orders) {
        auto manager = std::make_unique<HierarchySolutionManager>(nullptr);
        auto* setup = new HFSimulationSetup(manager.get(), AString(L"S"));
        ASSERT_TRUE(manager->AddSimulationSetup(1, AString(L"S"), setup));
        CountedSolution* solution = MakeSolution(setup, 7);
        ASSERT_TRUE(setup->AddSolution(solution, nullptr));
        CountedSolution* kept = MakeSolution(setup, 9);
        ASSERT_TRUE(setup->AddSolution(kept, nullptr));
        // Remembered so that undo can be checked by address: the variation has to be the same
        // object, not an equal one built anew.
        BaseSolutionVariation* variation = solution->GetBaseSolutionVariation(AString(L"w='1'"), 0);

        auto command = std::make_unique<PlainCommand>();
        ASSERT_TRUE(setup->DeleteSolution(solution, command.get()));
        EXPECT_EQ(setup->GetISolutionByID(7, false), nullptr);
        EXPECT_EQ(setup->GetISolutionByID(7, true), solution);  // kept by the command
        EXPECT_TRUE(setup->IsDeletedSolution(7));
        // Two solutions with four instances each: the deletion has moved solution 7 into the
        // command's keeping and freed nothing yet.
        EXPECT_EQ(Living::instances, 8);

        // Tells whether solution 7 is in the setup or held by the command, and so whether dropping
        // the command frees it.
        bool inSetup = false;
        for (Step step : order) {
            switch (step) {
            case kUndo:
                ASSERT_TRUE(command->Undo());
                inSetup = true;
                EXPECT_EQ(setup->GetISolutionByID(7, false), solution);
                EXPECT_EQ(solution->GetBaseSolutionVariation(AString(L"w='1'"), 0), variation);
                EXPECT_EQ(manager->GetISolutionByID(7, false, false), solution);
                EXPECT_FALSE(setup->IsDeletedSolution(7));
                break;
            case kRedo:
                ASSERT_TRUE(command->Redo());
                inSetup = false;
                EXPECT_EQ(manager->GetISolutionByID(7, false, false), nullptr);
                break;
            case kDropCommand:
                command.reset();
                // After a close the setup pointer is dangling, so these checks run only while the
                // manager lives. If the solution was put back, 2 solutions and 8 instances remain;
                // otherwise the command took its own along and 1 and 4 are left.
                if (manager) {
                    EXPECT_EQ(Living::solutions, inSetup ? 2 : 1);
                    EXPECT_EQ(Living::instances, inSetup ? 8 : 4);
                    EXPECT_FALSE(setup->IsDeletedSolution(7));
                }
                break;
            case kClose:
                // Closing frees the setup and the solutions in it. A solution held by the command
                // at that moment lives on until the command is dropped.
                manager.reset();
                break;
            }
        }
        // Both owners are already null at this point, so the zeros come from the steps themselves
        // and not from locals going out of scope. Checking inside the loop ties a failure to its
        // order.
        EXPECT_EQ(Living::solutions, 0);
        EXPECT_EQ(Living::variations, 0);
        EXPECT_EQ(Living::instances, 0);
    }
}

}  // namespace
