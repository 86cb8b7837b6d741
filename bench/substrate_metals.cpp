// A substrate block of 100,000 "Metal" entries read and written back, and the layer stack of
// a definition built in a project of 10,000 materials (its temporary materials looked up by
// name). Beside each a plain loop does the same work on standard containers: the entries
// copied from the block's items into a vector and back, and the free "_temp_%d" name found
// in a hash set of folded names.
#include <benchmark/benchmark.h>

#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
#include "platform/host/materials/Material.h"
#include "substrate/SubstrateDef.h"

#include <array>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

io::CBlock MetalBlock(int count)
{
    io::CBlock block(AString(L"SubstrateData"));
    block << io::CBlock_named_value(AString(L"Name"), io::CBlock_value(AString(L"Many")));
    block << io::CBlock_named_value(AString(L"Type"), io::CBlock_value(0));
    block << io::CBlock_named_value(AString(L"MetalSpecifyType"), io::CBlock_value(0));
    io::CBlock metals(AString(L"Metalization"));
    for (int i = 0; i < count; ++i) {
        io::CBlock_func f(AString(L"Metal"));
        f << io::CBlock_value(AString::Format(L"m%d", i)) << io::CBlock_value(AString(L"1.7"))
          << io::CBlock_value(AString(L"1um"));
        metals << f;
    }
    io::CBlock_func r(AString(L"Roughness"));
    r << io::CBlock_value(AString());
    metals << r;
    block << metals;
    return block;
}

void BM_MetalBlockReadWrite(benchmark::State& state)
{
    CProject project(L"P");
    COrvelSimDesign design(nullptr, &project, L"D", false);
    const io::CBlock block = MetalBlock(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CSubstrateDef def(&design);
        def.ReadFromBlock(block);
        io::CBlock out(AString(L"C"));
        def.Write(out);
        benchmark::DoNotOptimize(out.Size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MetalBlockReadWrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// The reference: the same entries copied out of the items and written back as items.
void BM_MetalBlockReference(benchmark::State& state)
{
    const io::CBlock block = MetalBlock(static_cast<int>(state.range(0)));
    const io::CBlockPtr metals = block.FindBlock(AString(L"Metalization"));
    for (auto _ : state) {
        std::vector<std::array<AString, 3>> entries;
        for (auto it = metals->begin(); it != metals->end(); ++it) {
            const io::CBlock_item* item = io::CBlock::Item(it);
            if (item->ItemKind() != io::CBlock_item::kFunc) continue;
            const auto& f = static_cast<const io::CBlock_func&>(*item);
            std::array<AString, 3> e;
            for (size_t i = 0; i < 3 && i < f.Size(); ++i) f[i].value.Query(e[i]);
            entries.push_back(std::move(e));
        }
        io::CBlock out(AString(L"Metalization"));
        for (const auto& e : entries) {
            io::CBlock_func f(AString(L"Metal"));
            f << io::CBlock_value(e[0]) << io::CBlock_value(e[1]) << io::CBlock_value(e[2]);
            out << f;
        }
        benchmark::DoNotOptimize(out.Size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MetalBlockReference)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// The reference of the same data: the entries copied into the metal list's own entries
// (material name, MET and T parameters) and written back. It tells the cost that belongs to
// the entries from the cost of the part around them: each entry is about four times the
// size of the plain reference's, so its list crosses the allocator's largest mapping
// threshold (32 MiB: about 85,000 entries) where the plain reference's does past 300,000.
// Beyond it every read takes its pages fresh from the system, and the heap is handed back
// after each round; on machines whose page faults are slow that dominates both loops alike.
void BM_MetalEntriesReference(benchmark::State& state)
{
    const io::CBlock block = MetalBlock(static_cast<int>(state.range(0)));
    const io::CBlockPtr metals = block.FindBlock(AString(L"Metalization"));
    for (auto _ : state) {
        std::vector<SMetalEntry> entries;
        entries.reserve(metals->Size());
        for (auto it = metals->begin(); it != metals->end(); ++it) {
            const io::CBlock_item* item = io::CBlock::Item(it);
            if (item->ItemKind() != io::CBlock_item::kFunc || !item->Name().EqualsNoCase(AString(L"Metal"))) continue;
            const auto& f = static_cast<const io::CBlock_func&>(*item);
            SMetalEntry e;
            f[0].value.Query(e.material);
            f[1].value.Query(e.met.m_strValue);
            f[2].value.Query(e.thickness.m_strValue);
            entries.push_back(std::move(e));
        }
        io::CBlock out(AString(L"Metalization"));
        for (const SMetalEntry& e : entries) {
            io::CBlock_func f(AString(L"Metal"));
            f << io::CBlock_value(e.material) << io::CBlock_value(e.met.m_strValue)
              << io::CBlock_value(e.thickness.m_strValue);
            out << f;
        }
        benchmark::DoNotOptimize(out.Size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MetalEntriesReference)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// A project whose materials take the numbers "_temp_1" ... "_temp_<n>": every new temporary
// material searches past all of them.
void FillMaterials(CMaterialDefMgr& materials, int count)
{
    for (int i = 1; i <= count; ++i)
        materials.AddMaterial(AString::Format(L"_temp_%d", i), {{AString(L"permittivity"), 1.0 + i}});
}

void BM_LayerStack(benchmark::State& state)
{
    CProject project(L"P");
    FillMaterials(*project.GetMaterialManager(), static_cast<int>(state.range(0)));
    COrvelSimDesign design(nullptr, &project, L"D", false);
    CSubstrateDef def(&design);
    def.SetDielectricPart(CreateDielectricPart(8, &def));
    int er = 0;
    for (auto _ : state) {
        // A changed Er each time: the layers' temporary materials are made anew.
        for (int layer = 0; layer < 5; ++layer)
            def.GetDielectricPart()->Param(kParamEr + layer).m_strValue = AString::Format(L"%d", 2 + (++er % 50));
        std::vector<LayerStackEntry> stack;
        def.GetLayerStack(stack);
        benchmark::DoNotOptimize(stack.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LayerStack)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

// The reference: six free names found in a hash set of folded names, each added after.
void BM_LayerStackReference(benchmark::State& state)
{
    std::unordered_set<std::wstring> names;
    for (int i = 1; i <= state.range(0); ++i) names.insert(AString::Format(L"_temp_%d", i));
    for (auto _ : state) {
        std::vector<std::wstring> made;
        for (int k = 0; k < 6; ++k) {
            int n = 1;
            while (names.count(AString::Format(L"_temp_%d", n))) ++n;
            made.push_back(AString::Format(L"_temp_%d", n));
            names.insert(made.back());
        }
        for (const auto& m : made) names.erase(m);
        benchmark::DoNotOptimize(made.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LayerStackReference)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
