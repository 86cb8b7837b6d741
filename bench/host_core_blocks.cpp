// Writing and reading a block tree of about 50 MB in the text and the binary encoding.
// The tree is shaped like stored network data: per frequency point a few named values
// and matrix blocks whose rows are function items of doubles, plus a text label.
#include <benchmark/benchmark.h>

#include "platform/host/core/Block.h"

#include <charconv>
#include <memory>
#include <string>

namespace {

using namespace io;

const CBlock& Tree()
{
    static const CBlock tree = [] {
        CBlock root(L"NetworkSolution");
        root << CBlock_named_value(L"Name", AString(L"Circuit1 : LinearFrequency"));
        root << CBlock_named_value(L"ObjectType", CBlock_value(AString(L"Modal"), CToken::kWord));
        CBlockPtr points(AString(L"Frequencies"));
        for (int i = 0; i < 36000; ++i) {
            CBlock p(L"DataPoint");
            p << CBlock_named_value(L"Frequency", 1e9 + i * 12345.678);
            p << CBlock_named_value(L"DataType", CBlock_value(AString(L"SParameters"), CToken::kWord));
            p << CBlock_named_value(L"Index", i);
            p << CBlock_named_value(L"Label", AString(L"point 'p") + AString::Format(L"%d", i) + L"' \u03a9");
            for (const wchar_t* m : {L"SMatrix", L"YMatrix"}) {
                CBlock matrix(m);
                matrix << CBlock_named_value(L"Size", 4);
                for (int r = 0; r < 4; ++r) {
                    CBlock_func row(L"Row");
                    for (int c = 0; c < 8; ++c) row << CBlock_value(0.1 * (c + 1) / (r + 1) + i * 1e-7);
                    matrix << row;
                }
                p << matrix;
            }
            *points << p;
        }
        root << points;
        return root;
    }();
    return tree;
}

void Report(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// Writing into a reused buffer (as a host saving repeatedly does) ...
void BM_WriteText(benchmark::State& state)
{
    const CBlock& t = Tree();
    std::string buffer;
    for (auto _ : state) {
        buffer = WriteBlockText(t, std::move(buffer));
        benchmark::DoNotOptimize(buffer.data());
    }
    Report(state, buffer.size());
}

void BM_WriteBinary(benchmark::State& state)
{
    const CBlock& t = Tree();
    std::string buffer;
    for (auto _ : state) {
        buffer = WriteBlockBinary(t, std::move(buffer));
        benchmark::DoNotOptimize(buffer.data());
    }
    Report(state, buffer.size());
}

// ... and into a fresh string each time (page faults of new memory included).
void BM_WriteTextFresh(benchmark::State& state)
{
    const CBlock& t = Tree();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string s = WriteBlockText(t);
        bytes = s.size();
        benchmark::DoNotOptimize(s.data());
    }
    Report(state, bytes);
}

// Reading builds the tree (and the loop destroys it).
void BM_ReadText(benchmark::State& state)
{
    const std::string s = WriteBlockText(Tree());
    for (auto _ : state) {
        CBlock b;
        if (!ReadBlockText(s, b).ok) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(b.Size());
    }
    Report(state, s.size());
}

void BM_ReadBinary(benchmark::State& state)
{
    const std::string s = WriteBlockBinary(Tree());
    for (auto _ : state) {
        CBlock b;
        if (!ReadBlockBinary(s, b).ok) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(b.Size());
    }
    Report(state, s.size());
}

// Destroying a tree that was read (the read itself is not timed).
void BM_DestroyReadTree(benchmark::State& state)
{
    const std::string s = WriteBlockText(Tree());
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<CBlock>();
        if (!ReadBlockText(s, *b).ok) state.SkipWithError("read failed");
        state.ResumeTiming();
        b.reset();
    }
    Report(state, s.size());
}

// The plain reference for reading: one pass over the same text that parses every number
// in it with std::from_chars and builds nothing.
void BM_ParseNumbersReference(benchmark::State& state)
{
    const std::string s = WriteBlockText(Tree());
    size_t numbers = 0;
    for (auto _ : state) {
        double sum = 0;
        numbers = 0;
        const char* p = s.data();
        const char* const end = p + s.size();
        while (p < end) {
            if ((*p >= '0' && *p <= '9') || *p == '-') {
                double v;
                const auto r = std::from_chars(p, end, v);
                if (r.ec == std::errc()) {
                    sum += v;
                    ++numbers;
                    p = r.ptr;
                    continue;
                }
            }
            ++p;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["numbers"] = static_cast<double>(numbers);
    Report(state, s.size());
}

BENCHMARK(BM_ParseNumbersReference)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_DestroyReadTree)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_WriteText)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_WriteTextFresh)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_ReadText)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_WriteBinary)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_ReadBinary)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
