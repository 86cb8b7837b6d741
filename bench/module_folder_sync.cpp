// Syncing a design instance's "Data" folder of 10,000 blocks after one change (a block
// taken out of the middle of the list, or put back at its end), beside a plain loop that
// does the same diff by identity on two pointer lists.
#include <benchmark/benchmark.h>

#include "module/CSDataBlockMgr.h"
#include "module/CSFolders.h"
#include "netlist/CircuitDataBlocks.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ProjectTree.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kBlocks = 10000;

void BM_SyncDataFolderAfterOneChange(benchmark::State& state)
{
    CDesktop desktop;
    CProject project(L"P");
    desktop.GetProjectTree()->InsertItem(&project, nullptr);
    COrvelSimDesign design(nullptr, &project, L"D", false);
    design.SetDesktop(&desktop);
    CCSDataBlockMgr* mgr = design.GetDataBlockMgr();
    for (int i = 0; i < kBlocks; ++i) {
        auto* t = new CTemperatureData(&design);
        t->SetName(AString::Format(L"T%d", i));
        mgr->AttachDataBlock(t);
    }
    auto* instance = dynamic_cast<COrvelSimDesignInstance*>(design.CreateDesignInstance(nullptr, nullptr, 0, 0));
    desktop.GetProjectTree()->InsertItem(instance, &project);
    instance->OnInsertItem();
    CCSDataBlockItemFolder* data = instance->GetDataFolder();
    CDataBlock* moving = mgr->GetDataBlocks()[kBlocks / 2];
    bool out = false;
    for (auto _ : state) {
        state.PauseTiming();
        if (out)
            mgr->AttachDataBlock(moving);
        else
            mgr->DetachDataBlock(moving);
        out = !out;
        state.ResumeTiming();
        data->SyncBlockItems();
    }
    if (out) mgr->AttachDataBlock(moving);
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_SyncDataFolderAfterOneChange)->Unit(benchmark::kMicrosecond);

// The same diff on plain lists: the items' blocks against the block list, by identity,
// keeping the order of the items that stay and appending the new blocks.
void BM_ReferenceDiffLoop(benchmark::State& state)
{
    std::vector<int> storage(kBlocks);
    std::vector<const int*> blocks, items;
    for (int& s : storage) blocks.push_back(&s);
    items = blocks;
    const int* moving = blocks[kBlocks / 2];
    bool out = false;
    for (auto _ : state) {
        state.PauseTiming();
        if (out)
            blocks.push_back(moving);
        else
            blocks.erase(std::find(blocks.begin(), blocks.end(), moving));
        out = !out;
        state.ResumeTiming();
        std::unordered_set<const int*> toAdd(blocks.begin(), blocks.end());
        size_t kept = 0;
        for (size_t i = 0; i < items.size(); ++i)
            if (toAdd.erase(items[i]) != 0) items[kept++] = items[i];
        items.resize(kept);
        for (const int* b : blocks)
            if (toAdd.count(b) != 0) items.push_back(b);
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_ReferenceDiffLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
