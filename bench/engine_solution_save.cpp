// Saving a design's solutions (the solution manager's save: clean-up of the solution file's
// index keys, the current variations' result files, the definitions, the solution file
// written) with 1,000 current variations and a growing number of index keys (up to 10,000),
// against a plain loop of the same file work: every key listed and unpacked, the stale ones
// dropped, the solution file written. The time should grow linearly with the keys. The
// design's folders are made in the working folder and deleted at the end.
#include <benchmark/benchmark.h>

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
#include "setups/LNASetup.h"
#include "setups/OrvelSimSetupMgr.h"

#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kCurrentVariations = 1000;

// A saved project's design with one LNA setup whose solution holds the current variations;
// the solution file's text with `keys` index keys: those of the current variations, then
// half kept (blocks of no setup) and half stale (an older version), for every key count.
struct Fixture {
    fs::path root = fs::current_path() / ("bench_save_" + std::to_string(::getpid()));
    CProject project{L"P"};
    std::unique_ptr<COrvelSimDesign> design;
    OrvelSimulationSetup* setup = nullptr;
    std::map<int, std::string> texts;

    Fixture()
    {
        fs::create_directories(root);
        project.SetFileName(LongFileName(AString::FromUTF8((root / "amp.tvp").string())));
        design = std::make_unique<COrvelSimDesign>(nullptr, &project, L"Amp", false);
        auto* lna = new CLNASetup(design.get(), true);
        lna->SetName(L"LNA1");
        lna->SetOwnerDesign(design.get());
        design->GetSetupMgr()->AttachDataBlock(lna);
        setup = lna->GetSimulationSetup();
        setup->NonUndoableInvalidateAll();
        OrvelBaseSolution* solution = setup->GetSolution();
        for (int i = 0; i < kCurrentVariations; ++i)
            solution->CreateSolutionVariation(AString::Format(L"x='%d'", i), solution->GetVersionID());
    }
    ~Fixture()
    {
        design.reset();
        std::error_code error;
        fs::remove_all(root, error);
    }
    OrvelSimSolutionMgr& Manager() { return *design->GetSolutionMgr(); }

    const std::string& TextWith(int keys)
    {
        auto found = texts.find(keys);
        if (found != texts.end()) return found->second;
        SolutionFileManager& files = Manager().GetSolutionFileManager();
        files.ReadText(io::WriteBlockText(io::CBlock(AString(SolutionFileManager::kTopBlockName))));
        const int s = static_cast<int>(setup->GetID());
        const int d = static_cast<int>(setup->GetSolution()->GetID());
        const int version = static_cast<int>(setup->GetSolution()->GetVersionID());
        for (int i = 0; i < keys; ++i) {
            SolutionVariationKey key;
            if (i < kCurrentVariations)
                key = SolutionVariationKey(s, AString::Format(L"x='%d'", i), d, version);
            else if (i % 2 == 0)
                key = SolutionVariationKey(-1, AString::Format(L"y='%d'", i), d, version);
            else
                key = SolutionVariationKey(s, AString::Format(L"x='%d'", i), d, version - 1);
            io::CBlock block(key.Pack());
            block << io::CBlock_named_value(AString(L"Valid"), io::CBlock_value(true));
            files.SaveSingleBlock(block);
        }
        return texts[keys] = files.WriteText();
    }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_ManagerSave(benchmark::State& state)
{
    Fixture& fixture = TheFixture();
    const std::string& text = fixture.TextWith(static_cast<int>(state.range(0)));
    SolutionFileManager& files = fixture.Manager().GetSolutionFileManager();
    for (auto _ : state) {
        state.PauseTiming();
        files.ReadText(text);
        state.ResumeTiming();
        benchmark::DoNotOptimize(fixture.Manager().SaveSolutionFile());
    }
    state.SetComplexityN(state.range(0));
}

// The plain loop: list the keys, unpack each, drop those of an older version, write the file.
void BM_PlainSave(benchmark::State& state)
{
    Fixture& fixture = TheFixture();
    const std::string& text = fixture.TextWith(static_cast<int>(state.range(0)));
    SolutionFileManager& files = fixture.Manager().GetSolutionFileManager();
    const long version = fixture.setup->GetSolution()->GetVersionID();
    for (auto _ : state) {
        state.PauseTiming();
        files.ReadText(text);
        state.ResumeTiming();
        std::list<AString> keys;
        files.IndexKeyList(keys, false);
        std::set<AString> stale;
        for (const AString& packed : keys) {
            SolutionVariationKey key;
            if (key.Unpack(packed) && key.GetSimSetupKey() >= 0 && key.GetVersion() != version) stale.insert(packed);
        }
        files.DeleteOldBlocks(stale);
        benchmark::DoNotOptimize(files.UpdateOriginal());
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_ManagerSave)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_PlainSave)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
