// Expanding the swept design variables of a stored solution into variation keys: 5
// variables of 20 values each (3.2 million keys), handed one by one to a sink that keeps
// only their total length (the list form stops at its bound), beside a plain loop that
// builds the same keys from preformatted "name='value'" pieces with nested counters.
#include <benchmark/benchmark.h>

#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"

#include <string>
#include <vector>

namespace {

// Both benchmarks walk through each combination of the variables' values and add up the key
// lengths. BM_ExpandVariations takes its variables from a real design through Fixture and lets
// ExpandVariations make the keys; BM_ReferenceLoop joins ready-made pieces. Both report the number
// of keys as a counter, so the two runs can be compared: 10 values give 100,000 keys and 20 give
// 3,200,000.
constexpr int kVariables = 5;
constexpr int kValues = 20;

struct Fixture {
    // The design is built with the address of the project, so the project must come first.
    CProject project{L"P"};
    COrvelSimDesign design{nullptr, &project, L"D", false};
    CCSCircuit::VariableValueTexts values;
    std::vector<Variable*> variables;

    explicit Fixture(int count)
    {
        PropList vars;
        for (int v = 0; v < kVariables; ++v) vars.AddValue(AString::Format(L"v%d", v), AString(L"1"));
        design.GetSchematic().SetVariableLists(std::move(vars), PropList(), PropList());
        // The variable lists must be set before this call, which fetches pointers to the design's
        // variables. The loop below then indexes the first five.
        design.GetVariables(variables, true);
        for (int v = 0; v < kVariables; ++v) {
            std::vector<AString> texts;
            for (int i = 0; i < count; ++i) texts.push_back(AString::Format(L"%d", i + 1));
            values.emplace_back(variables[static_cast<size_t>(v)], std::move(texts));
        }
    }
};

void BM_ExpandVariations(benchmark::State& state)
{
    Fixture f(static_cast<int>(state.range(0)));
    size_t keys = 0;
    for (auto _ : state) {
        size_t length = 0;
        // The callback keeps no key, just its length, and returns true for each one.
        keys = CCSCircuit::ExpandVariations(f.values, f.variables, [&](const AString& key) {
            length += key.size();
            return true;
        });
        benchmark::DoNotOptimize(length);
    }
    state.counters["keys"] = static_cast<double>(keys);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(keys));
}
BENCHMARK(BM_ExpandVariations)->Arg(10)->Arg(kValues)->Unit(benchmark::kMillisecond);

void BM_ReferenceLoop(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<std::vector<std::wstring>> pieces(kVariables);
    for (int v = 0; v < kVariables; ++v)
        for (int i = 0; i < count; ++i) pieces[static_cast<size_t>(v)].push_back(L"v" + std::to_wstring(v) + L"='" + std::to_wstring(i + 1) + L"'");
    size_t keys = 0;
    for (auto _ : state) {
        size_t length = 0;
        keys = 0;
        // One counter per variable, all starting at the first value; count must be at least 1,
        // since the first key is built before any test.
        std::vector<int> c(kVariables, 0);
        for (;;) {
            std::wstring key;
            for (int v = 0; v < kVariables; ++v) {
                if (v) key += L' ';
                key += pieces[static_cast<size_t>(v)][static_cast<size_t>(c[static_cast<size_t>(v)])];
            }
            length += key.size();
            ++keys;
            // The last variable runs fastest. With 10 values, counters 0,0,0,9,9 become 0,0,1,0,0.
            // When the first counter wraps as well, k reaches -1 and the pass is over.
            int k = kVariables - 1;
            while (k >= 0 && ++c[static_cast<size_t>(k)] == count) c[static_cast<size_t>(k--)] = 0;
            if (k < 0) break;
        }
        benchmark::DoNotOptimize(length);
    }
    state.counters["keys"] = static_cast<double>(keys);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(keys));
}
BENCHMARK(BM_ReferenceLoop)->Arg(10)->Arg(kValues)->Unit(benchmark::kMillisecond);

}  // namespace
