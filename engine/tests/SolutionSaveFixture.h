// The fixture of the solution manager's save tests: a product design "Amp" with a variable x
// and an instance, in a project whose file lies in a folder of its own; LNA analyses with their
// host-side setups, index keys stored in the solution file, and files of the tests' own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/solution/HBLNAFreqSolutionDefinition.h"
#include "platform/host/values/Sweep.h"
#include "setups/LNASetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/tests/SetupsTestDesktop.h"

namespace fs = std::filesystem;

namespace smgr_testing {

// Gives each test a throwaway folder and a design in a project saved there, so that saves and
// loads work on real files. SetUp builds the base desktop, folder, project file name, design and
// instance in that order, and TearDown takes them down from the design backwards. The helpers
// reach the design's managers through the design, so they work only between those two calls.
class SolutionSaveTest : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        // Process id and test name keep parallel test processes apart: process 4242 running a test
        // called Saves gets tarvic_smgr_save_4242_Saves.
        root = fs::temp_directory_path() / ("tarvic_smgr_save_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left, since old files would
        // show up in the test's results.
        fs::remove_all(root);
        fs::create_directories(root);
        project.SetFileName(LongFileName(AString::FromUTF8((root / "amp.tvp").string())));
        design = std::make_unique<COrvelSimDesign>(nullptr, &project, L"Amp", false);
        PropList vars;
        vars.AddValue(AString(L"x"), AString(L"1"));
        design->GetSchematic().SetVariableLists(std::move(vars), PropList(), PropList());
        instance = design->CreateDesignInstance(nullptr, nullptr, 0, 0);
        ASSERT_NE(instance, nullptr);
    }
    void TearDown() override
    {
        // The design goes while its folder, the project it points to and the base fixture's
        // desktop still exist.
        design.reset();
        fs::remove_all(root);
        SetupsDesktopTest::TearDown();
    }
    OrvelSimSolutionMgr& Mgr() { return *design->GetSolutionMgr(); }
    // An LNA analysis of the design with its host-side setup.
    OrvelSimulationSetup* AddLna(const wchar_t* name, const CHBLNAFreqSolutionDefinition* data = nullptr)
    {
        auto* lna = new CLNASetup(design.get(), true);
        lna->SetName(name);
        lna->SetOwnerDesign(design.get());
        // The data is applied before the block joins the setup manager, so the setup is already
        // configured when it is added.
        if (data) lna->ApplyDefinitionData(data->GetDefinitionBlock());
        // ASSERT needs a function returning void, so a failed add is only recorded here and the
        // caller still gets a pointer.
        EXPECT_TRUE(design->GetSetupMgr()->AddDataBlock(instance, lna));
        return lna->GetSimulationSetup();
    }
    void StoreKey(const AString& packed)
    {
        io::CBlock block(packed);
        block << io::CBlock_named_value(AString(L"Valid"), io::CBlock_value(true));
        // A failure here leaves only this helper; the test body runs on.
        ASSERT_EQ(Mgr().GetSolutionFileManager().SaveSingleBlock(block), SolutionFileManager::kOK);
    }
    std::set<AString> StoredKeys()
    {
        std::list<AString> keys;
        Mgr().GetSolutionFileManager().IndexKeyList(keys, false);
        // The set drops order and duplicates, so a key listed twice looks the same as one listed
        // once.
        return std::set<AString>(keys.begin(), keys.end());
    }
    CDataBlock* FindSetup(const AString& name)
    {
        // The comparison ignores case and the first match wins; null means no setup has the name.
        for (CDataBlock* block : design->GetSetupMgr()->GetDataBlocks())
            if (block->GetName().EqualsNoCase(name)) return block;
        return nullptr;
    }
    static fs::path PathOf(const LongFileName& name) { return fs::path(name.NativePath()); }
    static std::string ReadText(const LongFileName& file)
    {
        // A file that can't be opened reads as an empty string, just like an empty file.
        std::ifstream in(file.NativePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const LongFileName& file, const std::string& text)
    {
        fs::create_directories(fs::path(file.NativePath()).parent_path());
        // Replaces any earlier content, and binary mode keeps the bytes exactly as given.
        std::ofstream(file.NativePath(), std::ios::binary) << text;
    }

    fs::path root;
    CProject project{L"P"};
    std::unique_ptr<COrvelSimDesign> design;
    IDesignInstance* instance = nullptr;
};

}  // namespace smgr_testing
