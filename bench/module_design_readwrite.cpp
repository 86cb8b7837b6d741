// Reading and writing a circuit design's project block with many data blocks, and the
// name rule that every added block passes.
#include <benchmark/benchmark.h>

#include "module/CSDataBlockMgr.h"
#include "netlist/CircuitDataBlocks.h"
#include "module/OrvelSimDesign.h"

namespace {

// MakeStored fills a design with temperature blocks and writes it to a CBlock, which the read and
// write benchmarks take as their input. The third benchmark needs no stored form: it asks the data
// block manager for a free name in a design that holds 200 blocks.
constexpr int kBlocks = 2000;

io::CBlock MakeStored()
{
    // Declared before the design, which points to it, so that it is destroyed last.
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"D", false);
    for (int i = 0; i < kBlocks; ++i) {
        auto* t = new CTemperatureData(&d);
        t->SetName(AString::Format(L"T%d", i));
        t->SetValueText(L"25cel");
        d.GetDataBlockMgr()->AttachDataBlock(t);
    }
    io::CBlock block(L"Design");
    d.WriteItem(block, false, 0);
    return block;
}

void BM_ReadDesign(benchmark::State& state)
{
    const io::CBlock stored = MakeStored();
    CProject project(L"P");
    for (auto _ : state) {
        // A new design for each pass keeps blocks from an earlier read out of the next one; making
        // and destroying it is timed too.
        COrvelSimDesign d(nullptr, &project, L"D", true);
        benchmark::DoNotOptimize(d.ReadItem(stored, 0, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_ReadDesign)->Unit(benchmark::kMillisecond);

void BM_WriteDesignText(benchmark::State& state)
{
    const io::CBlock stored = MakeStored();
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"D", true);
    d.ReadItem(stored, 0, nullptr);
    for (auto _ : state) {
        // Writing starts from an empty block each time, so the text does not grow from pass to
        // pass.
        io::CBlock block(L"Design");
        d.WriteItem(block, false, 0);
        benchmark::DoNotOptimize(io::WriteBlockText(block));
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_WriteDesignText)->Unit(benchmark::kMillisecond);

void BM_UniqueNameAmongTaken(benchmark::State& state)
{
    CProject project(L"P");
    COrvelSimDesign d(nullptr, &project, L"D", false);
    for (int i = 0; i < 200; ++i) {
        auto* t = new CTemperatureData(&d);
        t->SetName(i ? AString::Format(L"Temp%d", i) : AString(L"Temp"));
        d.GetDataBlockMgr()->AttachDataBlock(t);
    }
    for (auto _ : state) {
        // The name is set again on each pass because the call works on it in place. "TEMP" differs
        // from the taken "Temp" in case alone, and Temp1 to Temp199 are taken as well.
        AString name = L"TEMP";
        d.GetDataBlockMgr()->MakeUniqueName(name);
        benchmark::DoNotOptimize(name);
    }
}
BENCHMARK(BM_UniqueNameAmongTaken);

}  // namespace
