// The circuit netlister on large designs: a flat design of one million two-pin components,
// a hierarchy of one million placed components (1,000 distinct sub-designs of 1,000
// components, and deep reuse of a few designs), and the shorted-net grouping and global-net
// merge with 100,000 net-joining components. Each beside a plain loop of the same work.
#include <benchmark/benchmark.h>

#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "netlist/CircuitNetlister.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "platform/host/design/Desktop.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Designs of a project, with instances linked into a hierarchy.
struct Bench {
    CDesktop desktop;
    CProject project{L"P"};
    std::vector<COrvelSimDesign*> designs;

    COrvelSimDesign* Design(const AString& name)
    {
        auto* d = new COrvelSimDesign(nullptr, &project, name, false);
        d->SetDesktop(&desktop);
        project.AddDesign(d);
        designs.push_back(d);
        return d;
    }
    static COrvelSimDesignInstance* Instance(COrvelSimDesign* d, const AString& name)
    {
        auto* i = dynamic_cast<COrvelSimDesignInstance*>(d->CreateDesignInstance(nullptr, nullptr, 0, 0));
        i->SetInstanceName(name);
        return i;
    }
};

// `count` two-pin resistors in a chain of nets n0, n1, ...
void AddResistors(CCircuit& c, int count)
{
    for (int i = 0; i < count; ++i) {
        CComponent* r = c.AddComponent(AString::Format(L"R%d", i));
        r->AddPin(L"1", AString::Format(L"n%d", i));
        r->AddPin(L"2", AString::Format(L"n%d", i + 1));
        r->GetProps().AddText(L"TarvicNetlist", L"R@ID %0 %1 50");
    }
}

void BM_FlatMillionComponents(benchmark::State& state)
{
    constexpr int kCount = 1000000;
    Bench b;
    COrvelSimDesign* d = b.Design(L"Flat");
    AddResistors(d->GetSchematic(), kCount);
    COrvelSimDesignInstance* top = Bench::Instance(d, L"Flat");
    for (auto _ : state) {
        CircuitNetlister netlister(top, nullptr, 0, nullptr);
        benchmark::DoNotOptimize(netlister.GetNetlist());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FlatMillionComponents)->Unit(benchmark::kMillisecond)->Iterations(3);

// The plain loop: the same lines, each component's name and nets appended to one text.
void BM_ReferenceFlatLines(benchmark::State& state)
{
    constexpr int kCount = 1000000;
    CCircuit c(L"Flat");
    AddResistors(c, kCount);
    for (auto _ : state) {
        AString text;
        for (size_t i = 0; i < c.GetComponentCount(); ++i) {
            const IComponent* r = c.GetComponent(i);
            text += L'R';
            text += r->GetInstanceName();
            text += L' ';
            text += r->GetPinNet(0);
            text += L' ';
            text += r->GetPinNet(1);
            text += L" 50\n";
        }
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ReferenceFlatLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// A top design placing `designs` sub-designs `uses` times each, every sub-design holding
// `components` resistors; `depth` > 1 nests each sub-design in the next one.
void BuildHierarchy(Bench& b, int designs, int components, int depth, COrvelSimDesignInstance*& top)
{
    COrvelSimDesign* topDesign = b.Design(L"Top");
    top = Bench::Instance(topDesign, L"Top");
    CCircuit& topCircuit = topDesign->GetSchematic();
    for (int s = 0; s < designs; ++s) {
        COrvelSimDesignInstance* parent = top;
        CCircuit* parentCircuit = &topCircuit;
        for (int level = 0; level < depth; ++level) {
            COrvelSimDesign* sub = b.Design(AString::Format(L"S%d_%d", s, level));
            AddResistors(sub->GetSchematic(), components);
            const AString name = AString::Format(L"U%d", s * depth + level);
            CComponent* placing = parentCircuit->AddComponent(name);
            placing->AddPin(L"1", L"a");
            COrvelSimDesignInstance* instance = Bench::Instance(sub, name);
            parent->InsertSubDesignInstance(instance);
            parent = instance;
            parentCircuit = &sub->GetSchematic();
        }
    }
}

void BM_HierarchyDistinctSubdesigns(benchmark::State& state)
{
    Bench b;
    COrvelSimDesignInstance* top = nullptr;
    BuildHierarchy(b, 1000, 1000, 1, top);
    for (auto _ : state) {
        CircuitNetlister netlister(top, nullptr, 0, nullptr);
        benchmark::DoNotOptimize(netlister.GetNetlist());
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_HierarchyDistinctSubdesigns)->Unit(benchmark::kMillisecond)->Iterations(3);

// Deep reuse: 10 designs of 100,000 components each, nested ten deep; each written once.
void BM_HierarchyDeepReuse(benchmark::State& state)
{
    Bench b;
    COrvelSimDesignInstance* top = nullptr;
    BuildHierarchy(b, 1, 100000, 10, top);
    for (auto _ : state) {
        CircuitNetlister netlister(top, nullptr, 0, nullptr);
        benchmark::DoNotOptimize(netlister.GetNetlist());
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_HierarchyDeepReuse)->Unit(benchmark::kMillisecond)->Iterations(3);

void AddJoiners(CCircuit& c, int count)
{
    for (int i = 0; i < count; ++i) {
        CComponent* w = c.AddComponent(AString::Format(L"W%d", i));
        w->SetComponentKind(2);
        w->AddPin(L"1", AString::Format(L"j%d", i));
        w->AddPin(L"2", AString::Format(L"j%d", i + 1));
    }
}

void BM_ShortedNets100k(benchmark::State& state)
{
    CCircuit c(L"J");
    AddJoiners(c, 100000);
    for (auto _ : state) {
        ShortedNetMap map;
        CircuitNetlister::CollectShortedNets(&c, map);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ShortedNets100k)->Unit(benchmark::kMillisecond);

// The plain loop: every joined net mapped to the first one, in one map.
void BM_ReferenceShortedMap(benchmark::State& state)
{
    CCircuit c(L"J");
    AddJoiners(c, 100000);
    for (auto _ : state) {
        ShortedNetMap map;
        const AString first = c.GetComponent(0)->GetPinNet(0);
        for (size_t i = 0; i < c.GetComponentCount(); ++i) map[c.GetComponent(i)->GetPinNet(1)] = first;
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ReferenceShortedMap)->Unit(benchmark::kMillisecond);

void BM_GlobalNetMerge100k(benchmark::State& state)
{
    Bench b;
    COrvelSimDesign* d = b.Design(L"G");
    // 100,000 global nets whose second names chain them into one alias group.
    for (int i = 0; i < 100000; ++i)
        d->GetSchematic().SetNetInfo({AString::Format(L"n%d", i), {AString::Format(L"g%d", i)},
                                      {AString::Format(L"g%d", i + 1)}});
    COrvelSimDesignInstance* top = Bench::Instance(d, L"G");
    OrvelSimIPNetlist dialect(nullptr, nullptr, nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(top->GetGlobalNetText(&dialect));
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_GlobalNetMerge100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
