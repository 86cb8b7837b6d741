// The circuit netlister on large designs: a flat design of one million two-pin components,
// a hierarchy of one million placed components (1,000 distinct sub-designs of 1,000
// components; ten designs of 100,000 nested ten deep; a few designs reused a thousand times,
// each written once), and the shorted-net grouping and global-net merge at 25,000 to 200,000
// nets (with the fitted growth). Beside them plain loops of the same work: the same component
// lines appended to one text, grown as the netlister grows its text and, for comparison, by
// the string's own growth.
#include <benchmark/benchmark.h>

#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "netlist/CircuitNetlister.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "platform/host/core/LargeText.h"
#include "platform/host/design/Desktop.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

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

// Designs of a project, with instances linked into a hierarchy.
struct Bench {
    CDesktop desktop;
    CProject project{L"P"};
    // The circuits of resistors, whose lines the netlist holds once each.
    std::vector<const ICircuit*> resistorCircuits;

    COrvelSimDesign* Design(const AString& name)
    {
        auto* d = new COrvelSimDesign(nullptr, &project, name, false);
        d->SetDesktop(&desktop);
        project.AddDesign(d);
        return d;
    }
    COrvelSimDesign* ResistorDesign(const AString& name, int count)
    {
        COrvelSimDesign* d = Design(name);
        AddResistors(d->GetSchematic(), count);
        resistorCircuits.push_back(&d->GetSchematic());
        return d;
    }
    static COrvelSimDesignInstance* Instance(COrvelSimDesign* d, const AString& name)
    {
        auto* i = dynamic_cast<COrvelSimDesignInstance*>(d->CreateDesignInstance(nullptr, nullptr, 0, 0));
        i->SetInstanceName(name);
        return i;
    }
};

// The plain loop: the lines of the circuits' resistors appended to one text, grown as the
// netlister grows its text (`largeText`) or by the string's own growth.
AString ReferenceLines(const std::vector<const ICircuit*>& circuits, bool largeText)
{
    AString text;
    for (const ICircuit* c : circuits)
        for (size_t i = 0; i < c->GetComponentCount(); ++i) {
            const IComponent* r = c->GetComponent(i);
            if (largeText) ReserveTextRoom(text, 4096);
            text += L'R';
            text += r->GetInstanceName();
            text += L' ';
            text += r->GetPinNet(0);
            text += L' ';
            text += r->GetPinNet(1);
            text += L" 50\n";
        }
    return text;
}

// A top design placing `designs` sub-designs once each, every sub-design holding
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
            COrvelSimDesign* sub = b.ResistorDesign(AString::Format(L"S%d_%d", s, level), components);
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

// Reuse: a chain of `levels` designs below the top, each placing the next `fanout` times, the
// last holding `components` resistors: fanout^levels * components placed components, while
// each design is written once.
void BuildReuse(Bench& b, int levels, int fanout, int components, COrvelSimDesignInstance*& top)
{
    std::vector<COrvelSimDesign*> chain{b.Design(L"Top")};
    for (int level = 1; level < levels; ++level) chain.push_back(b.Design(AString::Format(L"L%d", level)));
    chain.push_back(b.ResistorDesign(AString::Format(L"L%d", levels), components));
    for (int level = 0; level < levels; ++level)
        for (int k = 0; k < fanout; ++k)
            chain[static_cast<size_t>(level)]->GetSchematic().AddComponent(AString::Format(L"U%d", k))->AddPin(L"1", L"a");
    top = Bench::Instance(chain[0], L"Top");
    std::vector<COrvelSimDesignInstance*> parents{top};
    for (int level = 1; level <= levels; ++level) {
        std::vector<COrvelSimDesignInstance*> placed;
        for (COrvelSimDesignInstance* parent : parents)
            for (int k = 0; k < fanout; ++k) {
                COrvelSimDesignInstance* instance =
                    Bench::Instance(chain[static_cast<size_t>(level)], AString::Format(L"U%d", k));
                parent->InsertSubDesignInstance(instance);
                placed.push_back(instance);
            }
        parents = std::move(placed);
    }
}

// Each design holds 1,000,000 placed components.
constexpr int64_t kPlaced = 1000000;
using Builder = void (*)(Bench&, COrvelSimDesignInstance*&);

// One design of 1,000,000 resistors.
void Flat(Bench& b, COrvelSimDesignInstance*& top)
{
    top = Bench::Instance(b.ResistorDesign(L"Flat", static_cast<int>(kPlaced)), L"Flat");
}
// 1,000 distinct sub-designs of 1,000 components.
void DistinctSubdesigns(Bench& b, COrvelSimDesignInstance*& top) { BuildHierarchy(b, 1000, 1000, 1, top); }
// Ten designs of 100,000 components each, nested ten deep; each written once.
void DeepNesting(Bench& b, COrvelSimDesignInstance*& top) { BuildHierarchy(b, 1, 100000, 10, top); }
// Three levels of ten placements over a design of 1,000 components; each written once.
void ReusedDesigns(Bench& b, COrvelSimDesignInstance*& top) { BuildReuse(b, 3, 10, 1000, top); }

void BM_Netlist(benchmark::State& state, Builder build)
{
    Bench b;
    COrvelSimDesignInstance* top = nullptr;
    build(b, top);
    for (auto _ : state) {
        CircuitNetlister netlister(top, nullptr, 0, nullptr);
        benchmark::DoNotOptimize(netlister.GetNetlist());
    }
    state.SetItemsProcessed(state.iterations() * kPlaced);
}

// The plain loop over the resistor designs, each once.
void BM_ReferenceLines(benchmark::State& state, Builder build, bool largeText)
{
    Bench b;
    COrvelSimDesignInstance* top = nullptr;
    build(b, top);
    for (auto _ : state) benchmark::DoNotOptimize(ReferenceLines(b.resistorCircuits, largeText));
    state.SetItemsProcessed(state.iterations() * kPlaced);
}

BENCHMARK_CAPTURE(BM_Netlist, Flat, &Flat)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ReferenceLines, Flat, &Flat, true)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ReferenceLines, FlatOwnGrowth, &Flat, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Netlist, DistinctSubdesigns, &DistinctSubdesigns)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ReferenceLines, DistinctSubdesigns, &DistinctSubdesigns, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_Netlist, DeepNesting, &DeepNesting)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ReferenceLines, DeepNesting, &DeepNesting, true)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_Netlist, ReusedDesigns, &ReusedDesigns)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReferenceLines, ReusedDesigns, &ReusedDesigns, true)->Unit(benchmark::kMillisecond);

void AddJoiners(CCircuit& c, int count)
{
    for (int i = 0; i < count; ++i) {
        CComponent* w = c.AddComponent(AString::Format(L"W%d", i));
        w->SetComponentKind(2);
        w->AddPin(L"1", AString::Format(L"j%d", i));
        w->AddPin(L"2", AString::Format(L"j%d", i + 1));
    }
}

void BM_ShortedNets(benchmark::State& state)
{
    CCircuit c(L"J");
    AddJoiners(c, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ShortedNetMap map;
        CircuitNetlister::CollectShortedNets(&c, map);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ShortedNets)->Unit(benchmark::kMillisecond)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)
    ->Complexity(benchmark::oN);

// The plain loop: every joined net mapped to the first one, in one map.
void BM_ReferenceShortedMap(benchmark::State& state)
{
    CCircuit c(L"J");
    AddJoiners(c, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ShortedNetMap map;
        const AString first = c.GetComponent(0)->GetPinNet(0);
        for (size_t i = 0; i < c.GetComponentCount(); ++i) map[c.GetComponent(i)->GetPinNet(1)] = first;
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReferenceShortedMap)->Unit(benchmark::kMillisecond)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)
    ->Complexity(benchmark::oN);

// Global nets whose second names chain them into one alias group.
void AddChainedGlobalNets(CCircuit& c, int count)
{
    for (int i = 0; i < count; ++i)
        c.SetNetInfo({AString::Format(L"n%d", i), {AString::Format(L"g%d", i)}, {AString::Format(L"g%d", i + 1)}});
}

void BM_GlobalNetMerge(benchmark::State& state)
{
    Bench b;
    COrvelSimDesign* d = b.Design(L"G");
    AddChainedGlobalNets(d->GetSchematic(), static_cast<int>(state.range(0)));
    COrvelSimDesignInstance* top = Bench::Instance(d, L"G");
    OrvelSimIPNetlist dialect(nullptr, nullptr, nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(top->GetGlobalNetText(&dialect));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GlobalNetMerge)->Unit(benchmark::kMillisecond)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)
    ->Complexity(benchmark::oN);

// The plain loop: ".global" and ".connect" lines from the circuit's global nets in order.
void BM_ReferenceGlobalNetLines(benchmark::State& state)
{
    CCircuit c(L"G");
    AddChainedGlobalNets(c, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::vector<AString> globals = c.GetGlobalNetNames();
        AString text(L".global");
        for (const AString& g : globals) {
            text += L' ';
            text += g;
        }
        text += L'\n';
        for (const AString& g : globals) {
            text += L".connect ";
            text += g;
            text += L' ';
            text += c.FindGlobalNet(g)->assignedNames[0];
            text += L'\n';
        }
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReferenceGlobalNetLines)->Unit(benchmark::kMillisecond)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)
    ->Complexity(benchmark::oN);

}  // namespace
