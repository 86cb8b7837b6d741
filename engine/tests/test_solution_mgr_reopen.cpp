// A design saved, closed and read back the way a project file is read (the design made before
// its name is known): its setups, solutions, saved variations with their result files, the
// setups' named output variables and the extractors' local variables come back; a run never
// saved goes with the temp folder. Also the manager's fixed answers to the host.
#include <gtest/gtest.h>

#include "SolutionSaveFixture.h"
#include "extract/OrvelSimDataExtractor.h"
#include "platform/host/nport/NportDataObject.h"

#include <utility>
#include <vector>

using namespace smgr_testing;

namespace {

class SolutionReopenTest : public SolutionSaveTest {
protected:
    // An N-port on net "a" linked to field-solver data: a linear network analysis offers a
    // named output variable for it.
    void PlaceLinkedNport()
    {
        nportDef.SetTypeText(AString(L"NPORT"));
        nportDef.SetInstancePrefix(AString(L"S"));
        CComponent* n = design->GetSchematic().AddComponent(AString(L"N1"), &nportDef);
        n->ConnectPin(0, AString(L"a"));
        n->ConnectPin(1, AString(L"0"));
        n->SetInterface(INportEngineData::kInterfaceId, static_cast<INportEngineData*>(&linked));
    }
    // The result file of a run of the variation, left in the temp folder.
    OrvelSolutionVariation* Run(OrvelBaseSolution& solution, const wchar_t* key, const std::string& text)
    {
        auto* variation = dynamic_cast<OrvelSolutionVariation*>(
            solution.CreateSolutionVariation(AString(key), solution.GetVersionID()));
        if (variation) Write(LongFileName(variation->GetTempFile().FilePath() + L".sdf"), text);
        return variation;
    }
    // The host's save: the project file, then the solution file.
    io::CBlock Save(COrvelSimDesign& d)
    {
        io::CBlock stored(L"Design");
        EXPECT_TRUE(d.WriteItem(stored, false, 0));
        EXPECT_EQ(d.GetSolutionMgr()->SaveSolutionFile(), SolutionFileManager::kOK);
        return stored;
    }
    // The project reader: a design made without its name, then read (the project's other
    // designs are read before it is told the project is loaded).
    std::unique_ptr<COrvelSimDesign> Reopen(const io::CBlock& stored)
    {
        auto reopened = std::make_unique<COrvelSimDesign>(nullptr, &project, AString(), true);
        EXPECT_NE(reopened->ReadItem(stored, 0, nullptr), io::ReadError(-1));
        return reopened;
    }

    CComponentDef nportDef{AString(L"nport"), {AString(L"1"), AString(L"2")}};
    CKreltNportDataObject linked;
};

}  // namespace

TEST_F(SolutionReopenTest, ASavedDesignComesBackWithItsResults)
{
    PlaceLinkedNport();
    OrvelSimulationSetup* setup = AddLna(L"LNA1");
    ASSERT_NE(setup, nullptr);
    OrvelBaseSolution* solution = setup->GetSolution();
    const long setupID = setup->GetID();
    const long solutionID = solution->GetID();
    const int version = static_cast<int>(solution->GetVersionID());

    OrvelSolutionVariation* saved = Run(*solution, L"x='2'", "saved run");
    ASSERT_NE(saved, nullptr);
    Mgr().SaveVariationResults(SolutionVariationKey(static_cast<int>(setupID), L"x='2'", -1, version));
    solution->GetDataExtractor()->AddLocalVariable(AString(L"wsweep"));
    io::CBlock stored = Save(*design);

    // The run after the save is never saved.
    OrvelSolutionVariation* unsaved = Run(*solution, L"x='3'", "unsaved run");
    ASSERT_NE(unsaved, nullptr);
    const fs::path unsavedFile = unsaved->GetTempFile().NativePath() + ".sdf";
    ASSERT_TRUE(fs::exists(unsavedFile));
    const LongFileName results = Mgr().GetResultsFolder();
    const fs::path temp = PathOf(Mgr().GetTempFolder());
    EXPECT_EQ(PathOf(results), root / "amp.results" / "Amp/");
    // The setups' named output variables and the extractors' local variables are in the
    // project file.
    const std::string text = io::WriteBlockText(stored);
    EXPECT_NE(text.find("'Pin1(NPORT_N1)'("), std::string::npos) << text;
    EXPECT_NE(text.find("wsweep"), std::string::npos) << text;
    // The catalogue's own variables carry their component in parentheses, which the host's
    // name test refuses when they are read (the catalogue makes them again); a variable of a
    // plain name is read into the setup.
    std::string edited = text;
    const std::string canned = "{ 'CannedOutputVar'";
    edited.insert(edited.find(canned) + canned.size(), "\ngain('dB(S(1,1))', 0, 'dB', 1)");
    ASSERT_TRUE(io::ReadBlockText(edited, stored).ok);

    design.reset();
    EXPECT_FALSE(fs::exists(temp)) << "the temp folder goes with the design";
    EXPECT_FALSE(fs::exists(unsavedFile));

    auto reopened = Reopen(stored);
    EXPECT_EQ(reopened->GetName(), AString(L"Amp"));
    OrvelSimSolutionMgr& mgr = *reopened->GetSolutionMgr();
    reopened->OnProjectLoaded();
    // The folders follow the name read: the design's own, not the solution file's.
    EXPECT_EQ(PathOf(mgr.GetResultsFolder()), PathOf(results));
    EXPECT_EQ(PathOf(mgr.GetTempFolder()), temp);
    EXPECT_TRUE(fs::is_directory(temp));

    OrvelSimulationSetup* found = mgr.FindSimulationSetup(setupID);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetName(), AString(L"LNA1"));
    ASSERT_EQ(found->GetCannedOutputs().count(AString(L"gain")), 1u);
    EXPECT_EQ(found->GetCannedOutputs().at(AString(L"gain")).expression, AString(L"dB(S(1,1))"));
    OrvelBaseSolution* again = found->GetSolution();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetID(), solutionID);
    EXPECT_NE(again->GetDataExtractor()->ResolveVariable(AString(L"wsweep")), nullptr);

    OrvelSolutionVariation* back = again->GetVariation(AString(L"x='2'"), version);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetResultFileName(), LongFileName(results.FilePath() + back->GetBaseName() + L".sdf"));
    EXPECT_EQ(ReadText(back->GetResultFileName()), "saved run");
    EXPECT_TRUE(again->HasVariationResultFile(AString(L"x='2'"), version));
    EXPECT_EQ(again->GetVariation(AString(L"x='3'"), version), nullptr);

    // Saved again into the same folder once the setup changed: the results folder is known
    // to be the same, so the result file of the variation no longer current goes.
    const fs::path oldResult = PathOf(back->GetResultsFile()).string() + ".sdf";
    ASSERT_TRUE(fs::exists(oldResult));
    found->NonUndoableInvalidateAll();
    Save(*reopened);
    EXPECT_FALSE(fs::exists(oldResult));
}

TEST_F(SolutionReopenTest, WhatAnEndedProcessLeftInTheTempFolderHidesNoSavedResult)
{
    OrvelSimulationSetup* setup = AddLna(L"LNA1");
    ASSERT_NE(setup, nullptr);
    OrvelBaseSolution* solution = setup->GetSolution();
    const int version = static_cast<int>(solution->GetVersionID());
    const long setupID = setup->GetID();
    OrvelSolutionVariation* saved = Run(*solution, L"x='2'", "saved run");
    ASSERT_NE(saved, nullptr);
    Mgr().SaveVariationResults(SolutionVariationKey(static_cast<int>(setupID), L"x='2'", -1, version));
    const io::CBlock stored = Save(*design);
    const std::string base = saved->GetBaseName().UTF8();
    const fs::path results = PathOf(Mgr().GetResultsFolder());
    const fs::path temp = PathOf(Mgr().GetTempFolder());
    std::ofstream(results / "a.sss") << "sweep";
    design.reset();
    ASSERT_FALSE(fs::exists(temp));

    // What a process killed after its run and before its save leaves: the run's netlist,
    // the engine's result file, the result file put in place (here cut short) and its log.
    const std::vector<std::pair<std::string, std::string>> left = {
        {base, "netlist"}, {base + "_temp.sdf", "killed run"}, {base + ".sdf", "killed r"}, {base + ".log", "log"}};
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "opened shared with another process" : "opened alone");
        for (const auto& [name, text] : left) Write(LongFileName(AString::FromUTF8((temp / name).string())), text);
        project.SetResultsShared(shared);
        auto reopened = Reopen(stored);
        reopened->OnProjectLoaded();
        OrvelBaseSolution* again = reopened->GetSolutionMgr()->FindSimulationSetup(setupID)->GetSolution();
        ASSERT_NE(again, nullptr);
        OrvelSolutionVariation* variation = again->GetVariation(AString(L"x='2'"), version);
        ASSERT_NE(variation, nullptr);
        if (!shared) {
            // The saved result is the design's: the temp folder holds only the sweep files.
            EXPECT_EQ(PathOf(variation->GetResultFileName()), results / (base + ".sdf"));
            EXPECT_EQ(ReadText(variation->GetResultFileName()), "saved run");
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(temp)) names.push_back(entry.path().filename().string());
            EXPECT_EQ(names, std::vector<std::string>{"a.sss"});
        } else {
            // Another live process may be working there: nothing of it is touched.
            for (const auto& [name, text] : left)
                EXPECT_EQ(ReadText(LongFileName(AString::FromUTF8((temp / name).string()))), text) << name;
        }
        reopened.reset();
        EXPECT_EQ(fs::exists(temp / (base + "_temp.sdf")), shared) << "the temp folder goes with the design";
    }
    EXPECT_EQ(ReadText(LongFileName(AString::FromUTF8((results / (base + ".sdf")).string()))), "saved run");
}

TEST_F(SolutionReopenTest, TheExtractorsBlockGoesToTheSetupsItNames)
{
    OrvelSimulationSetup* lna = AddLna(L"LNA1");
    OrvelSimulationSetup* other = AddLna(L"LNA2");
    ASSERT_TRUE(lna && other);
    lna->GetSolution()->GetDataExtractor()->AddLocalVariable(AString(L"w1"));
    io::CBlock extractors(L"SimDataExtractors");
    ASSERT_TRUE(Mgr().DesignFileWrite(extractors));
    std::string text = io::WriteBlockText(extractors);
    // A setup gone from the design, a setup known by its name only (its id changed), and an
    // item of another kind.
    const auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace(AString::Format(L"ID=%ldL\n", lna->GetID()).UTF8(), "ID=9999\n");
    replace(AString::Format(L"ID=%ldL\n", other->GetID()).UTF8(), "ID=8888\n");
    replace("Name='LNA2'", "Name='Gone'");
    replace("{ 'SimSetup'", "Other=1\n{ 'SimSetup'");
    io::CBlock stored;
    ASSERT_TRUE(io::ReadBlockText(text, stored).ok) << text;

    OrvelSimSolutionMgr& mgr = Mgr();
    // The local variable forgotten first.
    io::CBlock none(L"Extractor");
    none << io::CBlock(L"LocalVariables");
    lna->GetSolution()->GetDataExtractor()->DesignFileRead(none);
    ASSERT_EQ(lna->GetSolution()->GetDataExtractor()->ResolveVariable(AString(L"w1")), nullptr);
    EXPECT_EQ(mgr.DesignFileRead(stored), io::kReadOK);
    EXPECT_NE(lna->GetSolution()->GetDataExtractor()->ResolveVariable(AString(L"w1")), nullptr)
        << "the block of the setup's name";
    io::CBlock written(L"SimDataExtractors");
    mgr.DesignFileWrite(written);
    const std::string back = io::WriteBlockText(written);
    EXPECT_EQ(back.find("Gone"), std::string::npos) << back;
    EXPECT_NE(back.find("Other=1"), std::string::npos) << back;
    EXPECT_NE(back.find("Name='LNA2'"), std::string::npos) << back;
}

TEST_F(SolutionReopenTest, FixedAnswersToTheHost)
{
    const OrvelSimSolutionMgr& mgr = Mgr();
    EXPECT_TRUE(mgr.HoldsOwnSolutionData());
    EXPECT_FALSE(mgr.UsesCentralizedPointSetUpdate());
    EXPECT_FALSE(mgr.IsSystemDesignManager());
    EXPECT_EQ(mgr.GetImportedParserCount(), 0u);
    const OrvelSimSolutionMgr lone(nullptr);
    EXPECT_FALSE(lone.IsSystemDesignManager());
}
