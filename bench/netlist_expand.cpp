// Expansion of the netlist templates of a large schematic: 100,000 components, each with a
// template that uses pins, references, a condition, an optional group and a repeat.
#include <benchmark/benchmark.h>

#include "netlist/ExpandNetlistProp.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/schematic/Schematic.h"

namespace {

// Times turning each component's properties and pin nets into netlist text, with the circuit built
// once beforehand. The components share one definition that supplies the template and the default
// values, while the ID and the nets are set on each component.
constexpr int kComponents = 100000;

void BM_ExpandSchematic(benchmark::State& state)
{
    CDesktop desktop;
    OrvelSimIPNetlist dialect(nullptr, nullptr, nullptr);
    dialect.SetDesktop(&desktop);
    CComponentDef def(L"res", {L"1", L"2"});
    def.GetDefaultProps().AddText(L"TarvicNetlist",
                                  L"R@ID %0 %1 ?RefNode(@RefNode):( %_0 ) *Tol(TOL=@Tol) &($=#) \\n+ NOTE=@Note");
    def.GetDefaultProps().AddValue(L"R", L"50", Units::kOhm, 2);
    def.GetDefaultProps().AddValue(L"W", L"2.5mm", Units::kMilliMeter, 2);
    def.GetDefaultProps().AddText(L"Tol", L"5", 2);
    def.GetDefaultProps().AddText(L"Note", L"a note with blanks");
    CCircuit circuit(L"top");
    for (int i = 0; i < kComponents; ++i) {
        CComponent* c = circuit.AddComponent(AString::Format(L"%d", i), &def);
        c->GetProps().AddText(L"ID", AString::Format(L"%d", i));
        // Neighbours share a net: component 7 lies between n7 and n8.
        c->ConnectPin(0, AString::Format(L"n%d", i));
        c->ConnectPin(1, AString::Format(L"n%d", i + 1));
    }
    size_t bytes = 0;
    for (auto _ : state) {
        // Starts at 0 again for each pass, so that every iteration begins from the same state;
        // within a pass all components are given this one variable.
        int counter = 0;
        // Cleared for each pass, so the total reported after the loop covers one pass and does not
        // grow with the number of iterations.
        bytes = 0;
        for (size_t i = 0; i < circuit.GetComponentCount(); ++i) {
            auto* c = static_cast<CComponent*>(circuit.GetComponent(i));
            const AString line =
                ExpandNetlistProp(c->GetProps(), L"TarvicNetlist", c->GetPinNets(), dialect, counter, nullptr, L"");
            bytes += line.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["chars"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExpandSchematic)->Unit(benchmark::kMillisecond);

}  // namespace
