// The solution manager at a save and for the host: the clean-up of the solution file's index
// keys, finished variations registered and found again after reopening, and the host's
// solution requests (a matching setup's results, a run, a setup made for a definition).
#include <gtest/gtest.h>

#include "SolutionSaveFixture.h"

#include <cerrno>
#include <cstring>

using namespace smgr_testing;

TEST_F(SolutionSaveTest, SavingCleansUpTheIndexKeys)
{
    OrvelSimulationSetup* setup = AddLna(L"LNA1");
    ASSERT_NE(setup, nullptr);
    OrvelBaseSolution* solution = setup->GetSolution();
    ASSERT_NE(solution, nullptr);
    setup->NonUndoableInvalidateAll();  // setup and solution at version 1
    ASSERT_EQ(solution->GetVersionID(), 1);
    const int s = static_cast<int>(setup->GetID());
    const int d = static_cast<int>(solution->GetID());
    solution->CreateSolutionVariation(AString(L"x='2'"), 1);

    struct Case {
        const char* what;
        AString packed;
        bool kept;
    };
    const Case cases[] = {
        {"negative setup id", SolutionVariationKey(-3, L"x='1'", d, 0).Pack(), true},
        {"unknown setup", SolutionVariationKey(s + 100, L"x='1'", d, 1).Pack(), false},
        {"unknown solution", SolutionVariationKey(s, L"x='1'", d + 100, 1).Pack(), false},
        {"version behind its solution's", SolutionVariationKey(s, L"x='1'", d, 0).Pack(), false},
        {"a current variation", SolutionVariationKey(s, L"x='2'", d, 1).Pack(), true},
        {"a variation no longer in the solution", SolutionVariationKey(s, L"x='9'", d, 1).Pack(), true},
        {"setup block at the setup's version", SolutionVariationKey(s, L"", -1, 1).Pack(), true},
        {"setup block of an older version", SolutionVariationKey(s, L"", -1, 0).Pack(), false},
        {"a text that is no key", AString(L"not a key"), false},
    };
    for (const Case& c : cases) StoreKey(c.packed);

    io::CBlock block(L"SolutionManager");
    ASSERT_TRUE(Mgr().WriteToDesignBlock(block, true));
    const std::set<AString> kept = StoredKeys();
    for (const Case& c : cases) EXPECT_EQ(kept.count(c.packed) == 1, c.kept) << c.what;

    // Without `saving` nothing is cleaned up.
    StoreKey(SolutionVariationKey(s + 100, L"x='1'", d, 1).Pack());
    io::CBlock again(L"SolutionManager");
    Mgr().WriteToDesignBlock(again, false);
    EXPECT_EQ(StoredKeys().count(SolutionVariationKey(s + 100, L"x='1'", d, 1).Pack()), 1u);
}

TEST_F(SolutionSaveTest, AFinishedVariationIsFoundAfterReopening)
{
    OrvelSimulationSetup* setup = AddLna(L"LNA1");
    ASSERT_NE(setup, nullptr);
    OrvelBaseSolution* solution = setup->GetSolution();
    const long setupID = setup->GetID();
    const long solutionID = solution->GetID();
    solution->CreateSolutionVariation(AString(L"x='2'"), solution->GetVersionID());
    // The engine run registers the variation (its key without a solution id: the default).
    Mgr().SaveVariationResults(SolutionVariationKey(static_cast<int>(setupID), L"x='2'", -1,
                                                    static_cast<int>(solution->GetVersionID())));
    // A variation never registered does not come back.
    solution->CreateSolutionVariation(AString(L"x='3'"), solution->GetVersionID());
    // An alteration solution with a registered variation comes back with it.
    auto* alteration = new OrvelSolution(setup, AString(L"LNA1_hot"));
    alteration->SetAlterationName(AString(L"hot"));
    ASSERT_TRUE(setup->AddSolution(alteration, nullptr));
    ASSERT_EQ(setup->GetSolution(), solution);
    const long alterationID = alteration->GetID();
    alteration->CreateSolutionVariation(AString(L"x='2'"), alteration->GetVersionID());
    Mgr().SaveVariationResults(SolutionVariationKey(static_cast<int>(setupID), L"x='2'",
                                                    static_cast<int>(alterationID),
                                                    static_cast<int>(alteration->GetVersionID())));

    // The host's save: the project file, then the solution file.
    io::CBlock stored(L"Design");
    ASSERT_TRUE(design->WriteItem(stored, false, 0));
    ASSERT_EQ(Mgr().SaveSolutionFile(), SolutionFileManager::kOK);
    design.reset();

    COrvelSimDesign reopened(nullptr, &project, L"Amp", true);
    ASSERT_NE(reopened.ReadItem(stored, 1, nullptr), io::ReadError(-1));
    reopened.OnProjectLoaded();
    OrvelSimSolutionMgr& mgr = *reopened.GetSolutionMgr();
    OrvelSimulationSetup* found = mgr.FindSimulationSetup(setupID);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetName(), AString(L"LNA1"));
    ASSERT_NE(found->GetSolution(), nullptr);
    EXPECT_EQ(found->GetSolution()->GetID(), solutionID);
    EXPECT_NE(found->GetSolution()->GetVariation(AString(L"x='2'"), found->GetSolution()->GetVersionID()), nullptr);
    EXPECT_EQ(found->GetSolution()->GetVariation(AString(L"x='3'"), found->GetSolution()->GetVersionID()), nullptr);
    EXPECT_EQ(mgr.GetSimulationSetups().size(), 1u);
    auto* reopenedAlteration = dynamic_cast<OrvelSolution*>(found->GetISolutionByID(alterationID, false));
    ASSERT_NE(reopenedAlteration, nullptr);
    EXPECT_EQ(reopenedAlteration->GetAlterationName(), AString(L"hot"));
    EXPECT_NE(reopenedAlteration->GetVariation(AString(L"x='2'"), reopenedAlteration->GetVersionID()), nullptr);
    EXPECT_EQ(found->GetSolution()->GetID(), solutionID) << "the default solution stays the default";
}

TEST_F(SolutionSaveTest, SolutionRequestsOfTheHost)
{
    CHBLNAFreqSolutionDefinition definition(true, 0.2, false);
    OrvelSimulationSetup* setup = AddLna(L"LNA1", &definition);
    ASSERT_NE(setup, nullptr);
    OrvelBaseSolution* solution = setup->GetSolution();
    const AString key = dynamic_cast<DesignInstanceBase*>(instance)->GetCurrentVariationKey();

    // No result file: simulate false answers 9 and null.
    RunStatusType status = kRunStatusNotStarted;
    EXPECT_EQ(Mgr().GetISolution(key, &definition, instance, status, false), nullptr);
    EXPECT_EQ(status, kRunStatusFailed);

    // The matching setup's variation with its result file: 8 and that solution.
    auto* variation = dynamic_cast<OrvelSolutionVariation*>(
        solution->CreateSolutionVariation(key, solution->GetVersionID()));
    ASSERT_NE(variation, nullptr);
    Write(LongFileName(variation->GetNetlistFile().FilePath() + L".sdf"), "results");
    EXPECT_EQ(Mgr().GetISolution(key, &definition, instance, status, false), static_cast<ISolution*>(solution));
    EXPECT_EQ(status, kRunStatusSucceeded);

    // A definition the setup does not match, simulate true: a new setup runs the instance's
    // netlist; its solve's status comes back (no engine manager here: failed) with the new
    // setup's default solution.
    CHBLNAFreqSolutionDefinition other(false, 0.5, true);
    other.SetName(AString(L"LNA1"));
    ISolution* ran = Mgr().GetISolution(key, &other, instance, status, true);
    EXPECT_EQ(status, kRunStatusFailed);
    ASSERT_EQ(Mgr().GetSimulationSetups().size(), 2u);
    OrvelSimulationSetup* made = Mgr().GetSimulationSetups().back();
    EXPECT_NE(made, setup);
    EXPECT_EQ(ran, static_cast<ISolution*>(made->GetSolution()));
}

TEST_F(SolutionSaveTest, ASetupMadeForADefinitionIsOneUndoableCommand)
{
    AddLna(L"Sweep1");
    CHBLNAFreqSolutionDefinition definition(true, 0.3, true);
    definition.SetName(AString(L"Sweep1"));
    definition.AddSweepDefinition(SweepDefinition(L"F", L"LIN 1GHz 2GHz 0.5GHz"));
    definition.AddDesignVariable(AString(L"x"), 5.0);     // exists: kept as it is
    definition.AddDesignVariable(AString(L"wlen"), 2.5);  // missing: added

    ISimulationSetup* made = Mgr().CreateSetupForDefinition(&definition, instance);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->GetName(), AString(L"Sweep1"));  // a unique name
    auto* block = dynamic_cast<CLNASetup*>(FindSetup(made->GetName()));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->MatchesDefinitionData(definition.GetDefinitionBlock()));
    std::vector<SweepDefinition*> sweeps;
    EXPECT_EQ(block->GetSweepDefinitions(sweeps), 1);
    std::vector<Variable*> variables;
    design->GetVariables(variables, true);
    EXPECT_EQ(variables.size(), 2u);

    // One undo takes all of it back.
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(FindSetup(made->GetName()), nullptr);
    variables.clear();
    design->GetVariables(variables, true);
    EXPECT_EQ(variables.size(), 1u);

    // Other definitions make no setup.
    NullDefinition none;
    EXPECT_EQ(Mgr().CreateSetupForDefinition(&none, instance), nullptr);
}

TEST_F(SolutionSaveTest, ResultFilesFollowTheSaves)
{
    OrvelSimulationSetup* setup = AddLna(L"LNA1");
    ASSERT_NE(setup, nullptr);
    OrvelBaseSolution* solution = setup->GetSolution();
    const int s = static_cast<int>(setup->GetID());
    // A run of a variation: its result file in the temp folder, registered.
    const auto run = [&](const wchar_t* key) {
        auto* variation = dynamic_cast<OrvelSolutionVariation*>(
            solution->CreateSolutionVariation(AString(key), solution->GetVersionID()));
        EXPECT_NE(variation, nullptr);
        if (!variation) return AString();
        Write(LongFileName(variation->GetTempFile().FilePath() + L".sdf"), "results");
        Mgr().SaveVariationResults(SolutionVariationKey(s, key, -1, static_cast<int>(solution->GetVersionID())));
        return variation->GetBaseName();
    };
    const fs::path results = root / "amp.results" / "Amp";
    const AString first = run(L"x='1'");
    ASSERT_EQ(Mgr().SaveSolutionFile(), SolutionFileManager::kOK);
    // A current variation: its result file copied into the results folder; the temp folder
    // made anew, empty.
    EXPECT_TRUE(fs::exists(results / (first.UTF8() + ".sdf")));
    EXPECT_TRUE(fs::is_directory(results / "temp"));
    EXPECT_TRUE(fs::is_empty(results / "temp"));

    // Saved to the same folder once the setup changed: the result files of the variations
    // no longer current are deleted there, the current ones copied.
    setup->NonUndoableInvalidateAll();
    const AString second = run(L"x='2'");
    ASSERT_EQ(Mgr().SaveSolutionFile(), SolutionFileManager::kOK);
    EXPECT_FALSE(fs::exists(results / (first.UTF8() + ".sdf")));
    EXPECT_TRUE(fs::exists(results / (second.UTF8() + ".sdf")));

    // Saved under another name: the current result files go to the new results folder and
    // the old folder keeps its files.
    project.SetFileName(LongFileName(AString::FromUTF8((root / "copy.tvp").string())));
    ASSERT_EQ(Mgr().SaveSolutionFile(), SolutionFileManager::kOK);
    EXPECT_TRUE(fs::exists(root / "copy.results" / "Amp" / (second.UTF8() + ".sdf")));
    EXPECT_TRUE(fs::exists(results / (second.UTF8() + ".sdf")));
    EXPECT_EQ(PathOf(Mgr().GetTempFolder()), root / "copy.results" / "Amp/temp/");
}

TEST_F(SolutionSaveTest, AResultFileThatCannotBePlacedKeepsTheTempFolder)
{
    OrvelSimulationSetup* setup = AddLna(L"LNA1");
    OrvelBaseSolution* solution = setup->GetSolution();
    auto* variation = dynamic_cast<OrvelSolutionVariation*>(
        solution->CreateSolutionVariation(AString(L"x='1'"), solution->GetVersionID()));
    ASSERT_NE(variation, nullptr);
    const LongFileName temp(variation->GetTempFile().FilePath() + L".sdf");
    Write(temp, "results");
    Mgr().SaveVariationResults(SolutionVariationKey(static_cast<int>(setup->GetID()), L"x='1'", -1,
                                                    static_cast<int>(solution->GetVersionID())));
    // A folder stands where the result file must go: the copy fails.
    fs::create_directories(fs::path(variation->GetResultsFile().NativePath() + ".sdf") / "in the way");
    Messages().Clear();
    Mgr().SaveSolutionFile();
    EXPECT_FALSE(Mgr().WereResultFilesPlaced());
    EXPECT_FALSE(project.GetLastSolutionSaveComplete());
    EXPECT_EQ(ReadText(temp), "results") << "the run's results stay in the temp folder";
    // Told once, with the file and the system's cause.
    const AString problem = L"'" + variation->GetResultsFile().FilePath() + L".sdf': " +
                            AString::FromUTF8(std::strerror(EISDIR));
    EXPECT_EQ(Mgr().GetResultsNotPlaced(), problem);
    ASSERT_EQ(Messages().GetCount(), 1u);
    EXPECT_NE(Messages().GetMessages()[0].GetMessage().GetMessageText().find(problem), AString::npos);

    // Placed at the next save.
    fs::remove_all(fs::path(variation->GetResultsFile().NativePath() + ".sdf"));
    Mgr().SaveSolutionFile();
    EXPECT_TRUE(Mgr().WereResultFilesPlaced());
    EXPECT_TRUE(project.GetLastSolutionSaveComplete());
    EXPECT_TRUE(Mgr().GetResultsNotPlaced().IsEmpty());
    EXPECT_EQ(ReadText(LongFileName(variation->GetResultsFile().FilePath() + L".sdf")), "results");
}
