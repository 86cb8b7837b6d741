// A solution file whose index keys are random texts, cleaned up by a save: the save never
// crashes, and nothing outside the design's solution file and results folder is deleted.
#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
#include "setups/LNASetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "tools/fuzz/FuzzBlockInput.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The harness's own folder with a saved project's design "D" holding one LNA setup and a
// variation, made once; the folder is removed when the process ends.
struct Fixture {
    fs::path root = fs::temp_directory_path() / ("tarvic_fuzz_keys_" + std::to_string(::getpid()));
    CProject project{L"P"};
    std::unique_ptr<COrvelSimDesign> design;
    std::string initial;
    std::set<long> setupIDs, solutionIDs;

    Fixture()
    {
        project.SetFileName(LongFileName(AString::FromUTF8((root / "p.tvp").string())));
        design = std::make_unique<COrvelSimDesign>(nullptr, &project, L"D", false);
        auto* lna = new CLNASetup(design.get(), true);
        lna->SetName(L"LNA1");
        lna->SetOwnerDesign(design.get());
        design->GetSetupMgr()->AttachDataBlock(lna);
        if (OrvelSimulationSetup* setup = lna->GetSimulationSetup(); setup && setup->GetSolution()) {
            OrvelBaseSolution* solution = setup->GetSolution();
            solution->CreateSolutionVariation(AString(L"x='1'"), solution->GetVersionID());
            setupIDs.insert(setup->GetID());
            solutionIDs.insert(solution->GetID());
        }
        initial = Manager().GetSolutionFileManager().WriteText();
    }
    ~Fixture()
    {
        design.reset();
        std::error_code error;
        fs::remove_all(root, error);
    }
    OrvelSimSolutionMgr& Manager() { return *design->GetSolutionMgr(); }
};

// Files a clean-up of design "D" must leave alone: beside the project, and in another
// design's results folder.
const fs::path kSentinels[] = {"keep.sdf", "p.results/Other/DV1_S2_V0.sdf", "p.results/Other/temp/DV1_S2_V0.sdf"};

void Write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    io::CBlock unused;
    fuzz::ReadBlockInput(nullptr, 0, unused);  // assertions only report
    static Fixture fixture;
    for (const fs::path& sentinel : kSentinels)
        if (!fs::exists(fixture.root / sentinel)) Write(fixture.root / sentinel, "kept");
    OrvelSimSolutionMgr& manager = fixture.Manager();
    SolutionFileManager& files = manager.GetSolutionFileManager();
    if (files.ReadText(fixture.initial) != SolutionFileManager::kOK) std::abort();
    // Every line of the input is the name of a stored variation block.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const AString key = AString::FromUTF8(std::string(text.substr(start, end - start)));
        if (!key.IsEmpty()) {
            io::CBlock block(key);
            block << io::CBlock_named_value(AString(L"Valid"), io::CBlock_value(true));
            files.SaveSingleBlock(block);
        }
        start = end + 1;
    }
    std::set<long> setupIDs = fixture.setupIDs, solutionIDs = fixture.solutionIDs;
    manager.CleanUpSolutionBlocks(setupIDs, solutionIDs, false);
    for (const fs::path& sentinel : kSentinels)
        if (!fs::exists(fixture.root / sentinel)) std::abort();
    return 0;
}
