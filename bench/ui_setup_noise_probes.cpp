// The setup pages' list of noise probes over a schematic of 100,000 components (resistors,
// sources, current probes, excluded parts and drawings), beside a plain loop over the same
// component records doing the same tests; and at 25,000 and 50,000 components, to show the
// cost grows in proportion.
#include <benchmark/benchmark.h>

#include <cwctype>
#include <memory>
#include <vector>

#include "platform/host/schematic/Schematic.h"
#include "ui/setup/OrvelSimSetupPP.h"

namespace {

struct Fixture {
    std::vector<std::unique_ptr<CComponentDef>> defs;
    CCircuit circuit;
    explicit Fixture(int count)
    {
        const wchar_t* const kinds[][2] = {{L"R", L"RES"}, {L"V", L"VDC"}, {L"V", L"IPROBE"}, {L"C", L"CAP"}, {L"I", L"IDC"}};
        for (const auto& k : kinds) {
            defs.push_back(std::make_unique<CComponentDef>(AString(k[1]), std::vector<AString>{L"1", L"2"}));
            defs.back()->SetInstancePrefix(k[0]);
            defs.back()->SetTypeText(k[1]);
        }
        for (int i = 0; i < count; ++i) {
            CComponent* c = circuit.AddComponent(AString::Format(L"c%d", i), defs[i % defs.size()].get());
            c->SetExcludedFromSimulation(i % 17 == 0);
            c->SetNonElectrical(i % 23 == 0);
        }
    }
};

Fixture& Shared(int count)
{
    static Fixture f25(25000), f50(50000), f100(100000);
    return count == 25000 ? f25 : count == 50000 ? f50 : f100;
}

void BM_ListNoiseProbes(benchmark::State& state)
{
    Fixture& f = Shared(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<AString> names;
        ListNoiseProbeNames(f.circuit, names, L"VIR", true);
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same walk written out: each component's flags, definition, prefix letter and type.
void BM_PlainLoop(benchmark::State& state)
{
    Fixture& f = Shared(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<AString> names;
        for (size_t i = 0; i < f.circuit.GetComponentCount(); ++i) {
            const IComponent* c = f.circuit.GetComponent(i);
            if (c->IsExcludedFromSimulation() || c->IsNonElectrical()) continue;
            const IComponentDef* def = c->GetDefinition();
            const AString type = def->GetTypeText();
            const AString prefix = def->GetInstancePrefix();
            const wchar_t first = prefix.empty() ? 0 : static_cast<wchar_t>(std::towupper(prefix[0]));
            if (type == L"IPROBE" || first == L'V' || first == L'I' || first == L'R')
                names.push_back(type + L"_" + c->GetInstanceName());
        }
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ListNoiseProbes)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
