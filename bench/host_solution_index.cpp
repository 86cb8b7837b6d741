// The index key list of a solution file with 100,000 variation blocks: from the working
// copy, and from the solution file on disk; each against a plain loop doing the same work
// (the keys of an ordered map copied into a list; the file read and parsed as a block tree).
// Each runs for two seconds at least: a single first pass pays for growing the heap.
#include <benchmark/benchmark.h>

#include "platform/host/core/TabFile.h"
#include "platform/host/solution/SolutionFileManager.h"
#include "platform/host/values/VariableValues.h"

#include <filesystem>
#include <list>
#include <map>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 100000;

struct Fixture {
    fs::path file = fs::current_path() / ("bench_solution_" + std::to_string(::getpid()) + ".sol");
    SolutionFileManager manager;
    std::map<AString, int> plain;
    Fixture()
    {
        manager.SetFileNames(LongFileName(AString::FromUTF8(file.string())), LongFileName());
        for (int i = 0; i < kKeys; ++i) {
            const AString variation = AString::Format(L"w='%dmm' l='%gum'", i % 317, 0.5 * i);
            const AString key = SolutionVariationKey(1 + i % 3, variation, 1, i % 2).Pack();
            io::CBlock block(key);
            block << io::CBlock_named_value(AString(L"File"), io::CBlock_value(AString::Format(L"DV%d_S1_V0.cir", i)));
            manager.SaveSingleBlock(block);
            plain.emplace(key, i);
        }
        manager.UpdateOriginal();
    }
    ~Fixture()
    {
        std::error_code error;
        fs::remove(file, error);
    }
};

Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

void BM_IndexKeyList_WorkingCopy(benchmark::State& state)
{
    Data();
    for (auto _ : state) {
        std::list<AString> keys;
        if (Data().manager.IndexKeyList(keys, false) != 0 || keys.size() != kKeys) state.SkipWithError("index");
        benchmark::DoNotOptimize(keys);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_Reference_MapKeysToList(benchmark::State& state)
{
    Data();
    for (auto _ : state) {
        std::list<AString> keys;
        for (const auto& entry : Data().plain) keys.push_back(entry.first);
        benchmark::DoNotOptimize(keys);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_IndexKeyList_SolutionFile(benchmark::State& state)
{
    Data();
    for (auto _ : state) {
        std::list<AString> keys;
        if (Data().manager.IndexKeyList(keys, true) != 0 || keys.size() != kKeys) state.SkipWithError("index");
        benchmark::DoNotOptimize(keys);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_Reference_ReadAndParseFile(benchmark::State& state)
{
    Data();
    for (auto _ : state) {
        std::string text;
        tabfile::ReadWhole(Data().file.string(), SolutionFileManager::kMaxFileBytes, text);
        io::CBlock root;
        io::ReadBlockText(text, root);
        std::list<AString> keys;
        if (io::CBlockPtr group = root.FindBlock(AString(L"Keys")))
            for (const auto& item : *group) keys.push_back(item->Name());
        if (keys.size() != kKeys) state.SkipWithError("reference");
        benchmark::DoNotOptimize(keys);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

BENCHMARK(BM_IndexKeyList_WorkingCopy)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Reference_MapKeysToList)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_IndexKeyList_SolutionFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Reference_ReadAndParseFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
