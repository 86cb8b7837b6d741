// Copying the result files of 100 solved variations (100 MB each) from the design's temp
// folder to its results folder, as a save does (the default solution's CopyCurrentResultFiles
// over the packed keys of its current variations), against a plain loop of the system's file
// copy over the same files. The files are made in the working folder (run the program from the
// build folder; about 10 GB of free space is needed) and deleted at the end. TARVIC_BENCH_MB and
// TARVIC_BENCH_VARIATIONS change the sizes.
#include <benchmark/benchmark.h>

#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "platform/host/solution/BaseSolutionManager.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

size_t FromEnvironment(const char* name, size_t fallback)
{
    const char* text = std::getenv(name);
    const long value = text ? std::atol(text) : 0;
    return value > 0 ? size_t(value) : fallback;
}

// A design's folders with one solution of `count` variations whose result files (links to one
// file of `megabytes`, with a small log each) are in the temp folder.
struct Fixture {
    fs::path root = fs::current_path() / ("bench_results_" + std::to_string(::getpid()));
    size_t count = FromEnvironment("TARVIC_BENCH_VARIATIONS", 100);
    size_t bytes = FromEnvironment("TARVIC_BENCH_MB", 100) << 20;
    BaseSolutionManager manager;
    std::unique_ptr<OrvelBaseSimulationSetup> setup;
    OrvelBaseSolution* solution = nullptr;
    std::list<AString> keys;
    std::vector<std::pair<fs::path, fs::path>> plainCopies;

    Fixture()
    {
        const fs::path results = root / "Amp";
        fs::create_directories(results / "temp");
        manager.GetSolutionFileManager().SetFileNames(
            LongFileName(AString::FromUTF8((root / "Amp.sol").string())),
            LongFileName(AString::FromUTF8((results / "Amp.sol.working").string())));
        setup = std::make_unique<OrvelBaseSimulationSetup>(&manager, 1, 0);
        solution = static_cast<OrvelBaseSolution*>(setup->CreateSolution(1, 0));
        setup->AddSolution(solution, nullptr);

        const fs::path data = root / "data.bin";
        {
            std::ofstream out(data, std::ios::binary);
            std::vector<char> chunk(size_t(1) << 20);
            for (size_t done = 0; done < bytes; done += chunk.size()) {
                for (size_t i = 0; i < chunk.size(); i += 64) chunk[i] = static_cast<char>((done + i) * 2654435761u >> 24);
                out.write(chunk.data(), std::streamsize(std::min(chunk.size(), bytes - done)));
            }
        }
        for (size_t i = 0; i < count; ++i) {
            auto* variation = static_cast<OrvelSolutionVariation*>(
                solution->CreateSolutionVariation(AString::Format(L"w='%d'", int(i)), 0));
            const fs::path temp(variation->GetTempFile().NativePath());
            fs::create_hard_link(data, temp.string() + ".sdf");
            std::ofstream(temp.string() + ".log") << "log " << i << "\n";
            keys.push_back(variation->GetSolutionVariationKey().Pack());
            const fs::path plain = results / ("plain_" + std::to_string(i));
            plainCopies.emplace_back(temp.string() + ".sdf", plain.string() + ".sdf");
            plainCopies.emplace_back(temp.string() + ".log", plain.string() + ".log");
        }
    }
    ~Fixture()
    {
        setup.reset();
        std::error_code error;
        fs::remove_all(root, error);
    }
};

Fixture& Files()
{
    static Fixture fixture;
    return fixture;
}

// Every copy starts with the earlier copies' data on disk (untimed).
void Settle(benchmark::State& state)
{
    state.PauseTiming();
    ::sync();
    state.ResumeTiming();
}

void BM_CopyCurrentResultFiles(benchmark::State& state)
{
    Fixture& f = Files();
    for (auto _ : state) {
        Settle(state);
        f.solution->CopyCurrentResultFiles(f.keys);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.count * f.bytes));
}

void BM_PlainCopyLoop(benchmark::State& state)
{
    Fixture& f = Files();
    for (auto _ : state) {
        Settle(state);
        for (const auto& [from, to] : f.plainCopies) {
            std::error_code error;
            if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, error))
                state.SkipWithError("copy_file failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.count * f.bytes));
}

// One pass each: a pass writes the whole data set (10 GB by default).
BENCHMARK(BM_CopyCurrentResultFiles)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCopyLoop)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
