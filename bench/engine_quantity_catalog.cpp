// The output-quantity catalogue of a large design: 10,000 nets and 10,000 two-pin
// components in a ring, 4 ports (one with a source), a 3-tone harmonic-balance setup with
// the maximum harmonics 3, 2 and 2 and the output filter "V(*) I(*)". Beside it a plain loop
// does the same naming work on standard containers: the node voltages and pin currents with
// their harmonic-indexed forms into ordered maps of wide strings.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Schematic.h"
#include "soldata/OrvelMixingProducts.h"

namespace {

// Also bounds the plain loop's names, so changing it resizes both sides of the comparison
// together.
constexpr int kNets = 10000;

// Answers the port queries from fixed values, so the schematic built below holds resistors and no
// port components.
class BigDesign : public COrvelSimDesign {
public:
    explicit BigDesign(IProject* project) : COrvelSimDesign(nullptr, project, L"BigCatalogDesign", false) {}
    void GetPortNamesAndImpedances(std::vector<AString>& names, std::vector<AComplex>& impedances) override
    {
        names = {L"P1", L"P2", L"P3", L"P4"};
        // The count must match the number of names above, since the two lists are parallel: one 50
        // ohm impedance for each port.
        impedances.assign(4, AComplex(50.0, 0.0));
    }
    bool PortHasSources(const AString& name) const override { return name == L"P1"; }
};

class BigHBSetup : public OrvelBaseSimulationSetup {
public:
    using OrvelBaseSimulationSetup::OrvelBaseSimulationSetup;
    int GetAnalysisKind() override { return kAnalysisHB; }
    // Only filter 0 has text; any other index gets an empty string.
    AString GetOutputFilterText(int filter) override { return filter == 0 ? AString(L"V(*) I(*)") : AString(); }
    // One maximum per tone. The plain loop passes the same three numbers to NameMixingProducts, so
    // change both together or the two benchmarks name different sets.
    void GetMaxHarmonics(std::vector<int>& h) override { h = {3, 2, 2}; }
};

// Members are constructed in declaration order and destroyed in reverse. Each of design, manager
// and setup takes the address of an earlier member, so this order must stay.
struct BigCatalogDesign {
    CProject project{L"P"};
    CComponentDef res{L"res", {L"1", L"2"}};
    BigDesign design{&project};
    OrvelSimSolutionMgr manager{&design};
    BigHBSetup setup{&manager, AString(L"HB")};
    BigCatalogDesign()
    {
        res.SetTypeText(L"RES");
        res.SetInstancePrefix(L"R");
        for (int n = 0; n < kNets; ++n) {
            CComponent* r = design.GetSchematic().AddComponent(AString::Format(L"R%d", n), &res);
            r->ConnectPin(0, AString::Format(L"n%d", n));
            // The modulo closes the ring: R0 joins n0 and n1, and R9999 joins n9999 back to n0, so
            // every net has exactly two pins.
            r->ConnectPin(1, AString::Format(L"n%d", (n + 1) % kNets));
        }
        design.CreateDesignInstance(nullptr, nullptr, 0, 0);
    }
};

BigCatalogDesign& Design()
{
    // Built on the first call, which the benchmark makes before its timed loop, and never deleted,
    // so no teardown runs at exit.
    static BigCatalogDesign* big = new BigCatalogDesign;
    return *big;
}

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // glibc counts large blocks obtained through mmap in hblkhd and not in uordblks, so both are
    // needed for the total.
    return info.uordblks + info.hblkhd;
}

void BM_QuantityCatalog(benchmark::State& state)
{
    BigCatalogDesign& big = Design();
    size_t names = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The previous catalogue must go before the heap is read. Otherwise memory released during
        // the rebuild would offset the new allocations and the growth would not be the size of one
        // catalogue.
        big.setup.RemoveCatalog();
        const size_t before = HeapInUse();
        state.ResumeTiming();
        benchmark::DoNotOptimize(big.setup.BuildQuantityCatalog(2, false));
        state.PauseTiming();
        bytes = HeapInUse() - before;
        names = big.setup.FindCatalog()->CountNames();
        state.ResumeTiming();
    }
    state.counters["names"] = static_cast<double>(names);
    // The bytes and names are those of the last iteration; the test avoids dividing by zero when
    // the catalogue is empty.
    state.counters["bytes_per_name"] = names ? static_cast<double>(bytes) / static_cast<double>(names) : 0.0;
}
BENCHMARK(BM_QuantityCatalog)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same names made by a plain loop: voltages and pin currents, each with every mixing
// product, into ordered maps.
void BM_PlainNamingLoop(benchmark::State& state)
{
    std::vector<AString> products;
    // Made once outside the timed loop, so only the use of the product names is measured.
    NameMixingProducts(3, {3, 2, 2}, products);
    const std::vector<std::wstring> harmonics(products.begin(), products.end());
    size_t names = 0;
    for (auto _ : state) {
        // Declared inside the loop, so each iteration starts empty and its time includes freeing
        // the maps.
        std::map<std::wstring, std::wstring> voltages, currents, harmonicVoltages, harmonicCurrents;
        for (int n = 0; n < kNets; ++n) {
            const std::wstring net = L"V(n" + std::to_wstring(n) + L")";
            voltages.emplace(net, net);
            // The key is the report name and the value the result name: for n = 7 and pin 1,
            // I1(RES_R7) maps to I1(RR7).
            for (int pin = 1; pin <= 2; ++pin)
                currents.emplace(L"I" + std::to_wstring(pin) + L"(RES_R" + std::to_wstring(n) + L")",
                                 L"I" + std::to_wstring(pin) + L"(RR" + std::to_wstring(n) + L")");
        }
        for (const auto& [report, result] : voltages)
            for (const std::wstring& h : harmonics) harmonicVoltages.emplace(report + L"<" + h + L">", result + L"<" + h + L">");
        for (const auto& [report, result] : currents)
            for (const std::wstring& h : harmonics) harmonicCurrents.emplace(report + L"<" + h + L">", result + L"<" + h + L">");
        // 10,000 voltages and 20,000 currents give 30,000 plain names; with H distinct products
        // the total is 30,000 * (1 + H).
        names = voltages.size() + currents.size() + harmonicVoltages.size() + harmonicCurrents.size();
        benchmark::DoNotOptimize(names);
    }
    state.counters["names"] = static_cast<double>(names);
}
BENCHMARK(BM_PlainNamingLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
