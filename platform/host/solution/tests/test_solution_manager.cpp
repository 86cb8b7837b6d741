// The solution-manager base: setup tables and solutions by id, the solution file named after
// the design's project with stable variation ids, the host's design-block part, recovery of
// a working copy, output variables; the hierarchy manager's lists and solution request.
#include <gtest/gtest.h>

#include "platform/host/design/Factory.h"
#include "platform/host/design/Project.h"
#include "platform/host/solution/BaseSolution.h"
#include "platform/host/solution/Definitions.h"
#include "platform/host/solution/HierarchySolutionManager.h"
#include "platform/host/values/VariableValues.h"
#include "platform/host/solution/tests/solution_test_fixture.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A setup that counts the living ones.
struct CountedSetup : BaseSimulationSetup {
    // Shared by all instances, so a test can tell whether a setup handed to a manager has been
    // deleted without touching the pointer.
    static int living;
    CountedSetup() { ++living; }
    ~CountedSetup() override { --living; }
};
int CountedSetup::living = 0;

// Gives each test a folder, a project stored there as amp.tvp and a design Amp in that project.
// From these names follow the paths the tests expect, such as amp.results/Amp.sol.
class SolutionManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = FreshTestFolder("solmgr_");
        project.SetFileName(File("amp.tvp"));
    }
    void TearDown() override { fs::remove_all(m_dir); }
    LongFileName File(const std::string& relative) const
    {
        return LongFileName(AString::FromUTF8((m_dir / relative).string()));
    }
    // The key block is left empty because these tests look at keys and ids, not at the results
    // inside.
    static io::CBlock Container(int setup, const wchar_t* variation, int solution)
    {
        io::CBlock container(BaseSolutionManager::kContainerBlock);
        container << io::CBlock(SolutionVariationKey(setup, AString(variation), solution, 0).Pack());
        return container;
    }

    fs::path m_dir;
    // Must stay ahead of design, which is given its address: members are built in this order and
    // destroyed in reverse, so the project outlives the design.
    CProject project{L"Project1"};
    PlainDesign design{&project, L"Amp"};
};

}  // namespace

TEST_F(SolutionManager, SetupTablesAnswerByIdAndNameAsTheFlagsSelect)
{
    {
        HierarchySolutionManager manager(&design);
        auto* main = new CountedSetup;
        auto* second = new CountedSetup;
        auto* third = new CountedSetup;
        ASSERT_TRUE(manager.AddSimulationSetup(1, AString(L"HB1"), main));
        ASSERT_TRUE(manager.AddSimulationSetup(2, AString(L"Lna"), second, 0, BaseSolutionManager::kSecondTable));
        ASSERT_TRUE(manager.AddSimulationSetup(3, AString(L"Tran"), third, 0, BaseSolutionManager::kFourthTable));
        // Id 2 sits in the second table while this call names no table, so ids are unique across
        // the tables and not just within one. The manager takes ownership even when it refuses, so
        // the caller must not use the pointer afterwards.
        EXPECT_FALSE(manager.AddSimulationSetup(2, AString(L"again"), new CountedSetup));  // id taken: deleted
        EXPECT_EQ(CountedSetup::living, 3);

        struct Case {
            long id;
            bool a, b;
            ISimulationSetup* expected;
        };
        // Without flags only the main table is searched. The first flag brings in the fourth table
        // and the second flag the second one, so id 3 needs the first, id 2 needs the second, and
        // neither flag helps with the other's table.
        const Case cases[] = {{1, false, false, main},    {2, false, false, nullptr}, {2, false, true, second},
                              {2, true, false, nullptr},  {3, true, false, third},    {3, false, true, nullptr},
                              {9, true, true, nullptr}};
        for (const Case& c : cases)
            EXPECT_EQ(manager.GetISimulationSetupByID(c.id, c.a, c.b), c.expected) << c.id << c.a << c.b;
        EXPECT_EQ(manager.GetISimulationSetup(AString(L"hb1"), false, false), main);
        // Names match without regard to case, but the flags still apply: this setup is in the
        // second table and stays hidden until the second flag is set.
        EXPECT_EQ(manager.GetISimulationSetup(AString(L"LNA"), false, false), nullptr);
        EXPECT_EQ(manager.GetISimulationSetup(AString(L"LNA"), false, true), second);
        // The old name is also matched without regard to case. The setup itself stays the same
        // object; only the name it is found under changes.
        manager.SimulationSetupWasRenamed(AString(L"hb1"), AString(L"HB2"));
        EXPECT_EQ(manager.GetISimulationSetup(AString(L"HB2"), false, false), main);
        EXPECT_EQ(manager.GetSimulationSetupID(third), 3);

        std::vector<ISimulationSetup*> list;
        EXPECT_EQ(manager.GetISimulationSetupList(list, false, false), 1u);
        // The list is added to, not cleared: main is in it from the first call, and this call
        // appends main, second and third. The return value is the resulting size, 4, not the 3
        // just added.
        EXPECT_EQ(manager.GetISimulationSetupList(list, true, true), 4u);
        EXPECT_EQ(list, (std::vector<ISimulationSetup*>{main, main, second, third}));

        // Ownership moves to the caller, so the manager must no longer delete this setup. The
        // count of 0 at the end needs each setup to be deleted exactly once.
        std::unique_ptr<BaseSimulationSetup> taken = manager.TakeSimulationSetup(1);
        EXPECT_EQ(taken.get(), main);
        EXPECT_EQ(manager.GetISimulationSetupByID(1, true, true), nullptr);
        list.clear();
        EXPECT_EQ(manager.GetISimulationSetupList(list, false, false), 0u);  // the main table is empty
        EXPECT_TRUE(list.empty());
    }
    EXPECT_EQ(CountedSetup::living, 0);  // the tables' setups went with the manager
}

TEST_F(SolutionManager, SolutionsByIdAndTheValidListAndTheHostsPlainSetup)
{
    HierarchySolutionManager manager(&design);
    // The manager has already put the setup into its main table under id 4 with version 2, and it
    // remains the owner; the returned pointer is for use only.
    BaseSimulationSetup* plain = manager.CreateSimulationSetup(4, 2, AString(L"basesimsetup"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(manager.GetISimulationSetupByID(4, false, false), plain);
    EXPECT_EQ(manager.GetSetupTable().at(4).version, 2);
    // The host cannot make this type by itself and answers null, so a caller has to check the
    // result.
    EXPECT_EQ(manager.CreateSimulationSetup(5, 0, AString(L"HB")), nullptr);
    // Kept out of the main table on purpose, so that solution 12 below is reachable only with the
    // first flag.
    ASSERT_TRUE(manager.AddSimulationSetup(6, AString(L"other"), new BaseSimulationSetup, 0, BaseSolutionManager::kThirdTable));

    BaseSolution first, second, third;
    // The arguments are the setup's id, the solution's id and the solution. The solutions are
    // local variables, so the manager must refer to them without deleting them.
    manager.RegisterSolution(4, 10, &first);
    manager.RegisterSolution(4, 11, &second);
    manager.RegisterSolution(6, 12, &third);
    EXPECT_EQ(manager.GetISolutionByID(10, false, false), &first);
    EXPECT_EQ(manager.GetISolutionByID(12, false, false), nullptr);
    EXPECT_EQ(manager.GetISolutionByID(12, true, false), &third);
    EXPECT_FALSE(manager.HasSolutions());  // no results anywhere yet
    manager.SetSolutionHasResults(11, true);
    manager.SetSolutionHasResults(12, true);
    // The list starts with a wrong entry to show that its contents are replaced, unlike the list
    // of setups, which is added to.
    std::vector<ISolution*> valid{&first};
    manager.GetValidISolutionList(valid);
    EXPECT_EQ(valid, std::vector<ISolution*>{&second});  // the third's setup is not in the main table
    EXPECT_TRUE(manager.HasSolutions());
    // A solution that lists a solved variation holds results without being marked (a
    // solution read back with its project).
    first.CreateSolutionVariation(AString(L"a='1'"), 0);
    manager.GetValidISolutionList(valid);
    EXPECT_EQ(valid, (std::vector<ISolution*>{&first, &second}));
    // Solution 11 loses its mark, and 10 is unregistered although it still lists a variation.
    // Solution 12 remains marked, but its setup is outside the main table, so HasSolutions becomes
    // false.
    manager.SetSolutionHasResults(11, false);
    manager.UnregisterSolution(10);
    EXPECT_FALSE(manager.HasSolutions());
    manager.SetSolutionHasResults(11, true);
    manager.UnregisterSolution(11);
    EXPECT_EQ(manager.GetISolutionByID(11, true, true), nullptr);

    // Starts as succeeded so that the change is visible: a request that finds no solution must set
    // the status as well as return null.
    RunStatusType status = kRunStatusSucceeded;
    NullDefinition any;
    EXPECT_EQ(manager.GetISolution(AString(), &any, nullptr, status, true), nullptr);
    EXPECT_EQ(status, kRunStatusFailed);
    std::vector<AString> types;
    // The host's own answers: one report type, and no effect of minor edits on the expression
    // asked about.
    EXPECT_EQ(manager.GetReportTypeNames(types), 1u);
    EXPECT_EQ(types, std::vector<AString>{AString(L"Standard")});
    EXPECT_FALSE(manager.IsExpressionAffectedByMinorEdits(AString(L"dB(S(1,1))")));
}

TEST_F(SolutionManager, VariationIdsStayTheSameAfterReopeningTheProject)
{
    const AString one(L"w='1mm'"), two(L"w='2mm'");
    long id1 = 0, id2 = 0;
    {
        HierarchySolutionManager manager(&design);
        manager.InitializeFromDesign(true);
        EXPECT_EQ(manager.GetSolutionFileManager().GetSolutionFile(), File("amp.results/Amp.sol"));
        EXPECT_EQ(manager.GetSolutionFileManager().GetWorkingCopy(), File("amp.results/Amp/Amp.sol.working"));
        id1 = manager.GetVariationID(one);
        id2 = manager.GetVariationID(two);
        EXPECT_NE(id1, id2);
        EXPECT_EQ(manager.GetVariationID(one), id1);
        // Without this the ids would be lost when the scope ends, because closing removes the
        // working copy.
        ASSERT_EQ(manager.GetSolutionFileManager().UpdateOriginal(), 0);
    }
    HierarchySolutionManager reopened(&design);
    reopened.InitializeFromDesign(true);
    // The block handed in is empty, so the ids can come only from the solution file.
    ASSERT_EQ(reopened.BuildUtilityCollections(io::CBlock(L"SolutionManager"), false), io::kReadOK);
    // Asked in the reverse order of the first session: ids counted afresh by order of asking would
    // come out swapped.
    EXPECT_EQ(reopened.GetVariationID(two), id2);
    EXPECT_EQ(reopened.GetVariationID(one), id1);
}

TEST_F(SolutionManager, SavingUnderANewProjectNameTakesTheSolutionsAlong)
{
    CProject unsaved(L"Project2");
    PlainDesign fresh(&unsaved, L"Lna");
    HierarchySolutionManager manager(&fresh);
    manager.InitializeFromDesign(true);
    EXPECT_TRUE(manager.GetSolutionFileManager().GetSolutionFile().IsEmpty());  // never saved: no file
    // With no file to go to, the block and the id below are held in memory. Both have to survive
    // the change to a named file.
    ASSERT_EQ(manager.GetSolutionFileManager().SaveBlocks(Container(1, L"", 1)), 0);
    const long id = manager.GetVariationID(AString(L"x='1'"));

    unsaved.SetFileName(File("lna.tvp"));
    // Works out the path again from the project's new name and reports whether it changed. What
    // was stored so far stays and is written by the UpdateOriginal call below.
    EXPECT_TRUE(manager.ReSyncSolutionFileName(true));
    EXPECT_FALSE(manager.ReSyncSolutionFileName(true));  // nothing changed since
    ASSERT_EQ(manager.GetSolutionFileManager().UpdateOriginal(), 0);
    EXPECT_TRUE(fs::exists(m_dir / "lna.results/Lna.sol"));

    HierarchySolutionManager reopened(&fresh);
    // This manager skips InitializeFromDesign, so reading the design's part must find the solution
    // file by itself.
    ASSERT_EQ(reopened.BuildUtilityCollections(io::CBlock(L"SolutionManager"), false), io::kReadOK);
    std::list<AString> keys;
    ASSERT_EQ(reopened.GetSolutionFileManager().IndexKeyList(keys, false), 0);
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_EQ(reopened.GetVariationID(AString(L"x='1'")), id);
}

TEST_F(SolutionManager, TheHostsPartOfTheDesignBlockReadsBackAndBadPartsAreDropped)
{
    HierarchySolutionManager manager(&design);
    ASSERT_TRUE(manager.AddOutputVariable(AString(L"gain"), AString(L"dB(S(2,1))")));
    EXPECT_FALSE(manager.AddOutputVariable(AString(L"GAIN"), AString(L"1")));  // taken, ignoring case
    EXPECT_FALSE(manager.IsValidOutputVariableName(AString(L"2x")));
    // A name may begin with an underscore, but not with a digit.
    EXPECT_TRUE(manager.IsValidOutputVariableName(AString(L"_nf")));
    manager.NewUniqueID();
    manager.NewUniqueID();
    io::CBlock block(L"SolutionManager");
    manager.WriteUtilityCollections(block);

    HierarchySolutionManager reread(&design);
    ASSERT_EQ(reread.BuildUtilityCollections(block, false), io::kReadOK);
    // Two ids were handed out before writing, 1 and 2, so the counter read back must go on with 3.
    // Starting over would give the same ids twice.
    EXPECT_EQ(reread.FetchNextUniqueID(), 3);
    ASSERT_NE(reread.FindOutputVariable(AString(L"Gain")), nullptr);
    EXPECT_EQ(reread.FindOutputVariable(AString(L"Gain"))->expression, AString(L"dB(S(2,1))"));

    io::CBlock bad(L"SolutionManager");
    io::CBlock variables(L"OutputVariables");
    variables << io::CBlock_named_value(AString(L"ok"), io::CBlock_value(AString(L"1")));
    // A number where the text of an expression is needed. The read reports that a part was
    // dropped, while the valid variable beside it is kept.
    variables << io::CBlock_named_value(AString(L"num"), io::CBlock_value(5));
    bad << variables;
    HierarchySolutionManager partly(&design);
    EXPECT_EQ(partly.BuildUtilityCollections(bad, false), io::kReadPartDropped);
    EXPECT_NE(partly.FindOutputVariable(AString(L"ok")), nullptr);

    // A damaged solution file: the design reads, without its solutions.
    fs::create_directories(m_dir / "amp.results");
    std::ofstream(m_dir / "amp.results/Amp.sol") << "not a solution file";
    HierarchySolutionManager damaged(&design);
    // The result is the same as for a bad output variable; IsDamaged is what tells the two apart.
    EXPECT_EQ(damaged.BuildUtilityCollections(io::CBlock(L"SolutionManager"), false), io::kReadPartDropped);
    EXPECT_TRUE(damaged.GetSolutionFileManager().IsDamaged());
}

TEST_F(SolutionManager, ARecoveredWorkingCopyDropsWhatTheUserDeleted)
{
    {
        HierarchySolutionManager manager(&design);
        manager.InitializeFromDesign(true);
        SolutionFileManager& files = manager.GetSolutionFileManager();
        ASSERT_EQ(files.SaveBlocks(Container(1, L"a='1'", 10)), 0);  // kept
        ASSERT_EQ(files.SaveBlocks(Container(2, L"a='1'", 20)), 0);  // setup deleted
        ASSERT_EQ(files.SaveBlocks(Container(1, L"a='2'", 11)), 0);  // solution deleted
        ASSERT_EQ(files.SaveBlocks(Container(-1, L"", 5)), 0);       // no setup: kept
        // Copied while the manager is still open, since closing it removes the working copy. The
        // file is moved back below to stand for a session that ended early.
        fs::copy_file(m_dir / "amp.results/Amp/Amp.sol.working", m_dir / "left");
    }
    fs::rename(m_dir / "left", m_dir / "amp.results/Amp/Amp.sol.working");
    HierarchySolutionManager manager(&design);
    manager.InitializeFromDesign(true);
    EXPECT_TRUE(manager.CanRecoverSolutions());
    ASSERT_EQ(manager.BuildUtilityCollections(io::CBlock(L"SolutionManager"), true), io::kReadOK);
    EXPECT_TRUE(manager.IsRecovered());
    // The arguments are the setups and solutions that still exist. The block of setup 2 goes with
    // its setup, and that of solution 11 goes although setup 1 exists, which makes 2. The block
    // with setup -1 stays, even though solution 5 is not in the list.
    EXPECT_EQ(manager.RecoverUIDeletions({1}, {10}), 2);
    std::list<AString> keys;
    ASSERT_EQ(manager.GetSolutionFileManager().IndexKeyList(keys, false), 0);
    EXPECT_EQ(keys.size(), 2u);

    // The manager's definition block goes to the solution file with the next save.
    ASSERT_TRUE(manager.AddSimulationSetup(1, AString(L"HB1"), new BaseSimulationSetup));
    ASSERT_TRUE(manager.WriteDefinitionBlock());
    io::CBlock definition(BaseSolutionManager::kDefinitionBlock);
    // The definition can be loaded from the working state at once, before anything is written to
    // the solution file.
    ASSERT_EQ(manager.GetSolutionFileManager().LoadDefinition(definition), 0);
    EXPECT_NE(definition.FindFunc(AString(L"Setup")), nullptr);
}

TEST_F(SolutionManager, DataExtractorsBlockIsKeptAsRead)
{
    HierarchySolutionManager manager(&design);
    io::CBlock out(L"SimDataExtractors");
    // Nothing has been read yet, so there is nothing to write, and false tells the caller so.
    EXPECT_FALSE(manager.DesignFileWrite(out));
    io::CBlock stored(L"SimDataExtractors");
    stored << io::CBlock(L"Extractor1");
    // The block must come back equal as a whole, the nested Extractor1 included.
    ASSERT_EQ(manager.DesignFileRead(stored), io::kReadOK);
    EXPECT_TRUE(manager.DesignFileWrite(out));
    EXPECT_EQ(out, stored);
}

TEST_F(SolutionManager, ADesignNameNeverLeadsTheSolutionFileOutOfTheResultsFolder)
{
    struct Case {
        const wchar_t* design;
        const char* file;  // relative to the test folder; empty: no solution file
    };
    // Slashes and backslashes become underscores, which keeps the result a single file name. The
    // dots of ../../etc/x remain, since without a separator they no longer lead to a parent
    // folder. A name that is just .. or empty yields no solution file at all.
    const Case cases[] = {
        {L"../../etc/x", "amp.results/.._.._etc_x.sol"},
        {L"a\\b", "amp.results/a_b.sol"},
        {L"..", ""},
        {L"", ""},
    };
    for (const Case& c : cases) {
        PlainDesign named(&project, c.design);
        HierarchySolutionManager manager(&named);
        manager.ReSyncSolutionFileName(false);
        const LongFileName expected = *c.file ? File(c.file) : LongFileName();
        EXPECT_EQ(manager.GetSolutionFileManager().GetSolutionFile(), expected) << c.design;
    }
}

TEST_F(SolutionManager, SavingTheSolutionFileTellsTheProject)
{
    HierarchySolutionManager manager(&design);
    manager.InitializeFromDesign(true);
    // No blocks have been stored, yet the save succeeds and creates the file.
    ASSERT_EQ(manager.SaveSolutionFile(), 0);
    EXPECT_EQ(project.GetSolutionSaveCount(), 1);
    EXPECT_TRUE(fs::exists(m_dir / "amp.results/Amp.sol"));

    CProject unsaved(L"Project2");
    PlainDesign fresh(&unsaved, L"Lna");
    HierarchySolutionManager nowhere(&fresh);
    // The project has no file name, so nothing can be written. Its count stays at 0 because the
    // project hears only of saves that succeeded.
    EXPECT_EQ(nowhere.SaveSolutionFile(), SolutionFileManager::kNoFile);
    EXPECT_EQ(unsaved.GetSolutionSaveCount(), 0);
}

TEST_F(SolutionManager, StoredVariationsOfASolutionComeFromTheSolutionFileIndex)
{
    HierarchySolutionManager manager(&design);
    manager.InitializeFromDesign(true);
    SolutionFileManager& files = manager.GetSolutionFileManager();
    // The four blocks are two versions of one variation for solution 10, one block of solution 11,
    // and one whose name is no packed key. Asking for solution 10 must give the first two and pass
    // over the unreadable name without an error.
    ASSERT_EQ(files.SaveSingleBlock(io::CBlock(SolutionVariationKey(1, AString(L"w='1'"), 10, 0).Pack())), 0);
    ASSERT_EQ(files.SaveSingleBlock(io::CBlock(SolutionVariationKey(1, AString(L"w='1'"), 10, 2).Pack())), 0);
    ASSERT_EQ(files.SaveSingleBlock(io::CBlock(SolutionVariationKey(1, AString(L"w='2'"), 11, 0).Pack())), 0);
    ASSERT_EQ(files.SaveSingleBlock(io::CBlock(AString(L"not a key"))), 0);

    StoredVariations stored;
    ASSERT_EQ(manager.GetStoredVariations(10, stored), 0);
    ASSERT_EQ(stored.size(), 2u);
    // Entries are keyed by variation and version together, so w='1' appears once for version 0 and
    // once for version 2.
    EXPECT_TRUE(stored.count(VariationIDIndex(AString(L"w='1'"), 0)));
    EXPECT_TRUE(stored.count(VariationIDIndex(AString(L"w='1'"), 2)));
    // The stored blocks contain nothing beyond their names, so the entry has no sweeps to report.
    EXPECT_TRUE(stored.begin()->second.GetParameterSweeps().empty());

    fs::create_directories(m_dir / "amp.results");
    std::ofstream(m_dir / "amp.results/Amp.sol") << "damaged";
    HierarchySolutionManager damaged(&design);
    damaged.InitializeFromDesign(true);
    StoredVariations none;
    // The error has to come from the return value: the empty list alone would look like a solution
    // with nothing stored.
    EXPECT_NE(damaged.GetStoredVariations(10, none), 0);
    EXPECT_TRUE(none.empty());
}
