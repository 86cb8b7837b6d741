// Listing every quantity of a linear network solution (noise and group delay on, the sweep
// domain) and classifying each name, for designs of 8, 16 and 32 ports. Beside it a plain loop
// does comparable work on standard containers: the same per-port names formatted into wide
// strings and, per name, the lookups the classification makes (eight catalogue sets, then a
// table of fixed names) in ordered maps.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "extract/tests/quantity_solution_fixture.h"

namespace {

quantity_fixture::QuantitySolutions& Solutions(int ports)
{
    static std::map<int, std::unique_ptr<quantity_fixture::QuantitySolutions>> made;
    auto& s = made[ports];
    if (!s) s = std::make_unique<quantity_fixture::QuantitySolutions>(ports);
    return *s;
}

void BM_ListAndClassify(benchmark::State& state)
{
    const int ports = static_cast<int>(state.range(0));
    OrvelSimDataExtractor* lna = Solutions(ports).Lna();
    if (!lna) {
        state.SkipWithError("no solution");
        return;
    }
    size_t names = 0;
    for (auto _ : state) {
        std::vector<AString> list;
        lna->GetQuantityNamesOfAllCategories(list, 3, 0);
        int classified = 0;
        for (const AString& name : list) {
            int parameterType = 0, unitType = 0, dbType = 0;
            classified += lna->ClassifyQuantityName(name, parameterType, unitType, dbType, 3) ? 1 : 0;
        }
        names = list.size();
        benchmark::DoNotOptimize(classified);
    }
    state.counters["names"] = static_cast<double>(names);
    state.counters["time_per_name"] =
        benchmark::Counter(static_cast<double>(names), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_ListAndClassify)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

// The plain loop: the per-port names (S, Y, Z, noise, group delay, ABCD-like pairs; RHO, RTL,
// VSWR singles) formatted, then per name eight lookups in catalogue maps and one in a map of
// fixed names.
void BM_PlainListAndLookup(benchmark::State& state)
{
    const int ports = static_cast<int>(state.range(0));
    std::vector<std::map<std::wstring, std::wstring>> sets(8);
    for (int i = 1; i <= ports; ++i) {
        const std::wstring net = L"V(n" + std::to_wstring(i) + L")";
        sets[0].emplace(net, net);
        sets[1].emplace(L"I(Port" + std::to_wstring(i) + L")", L"I(Port" + std::to_wstring(i) + L")");
    }
    const std::map<std::wstring, int> fixed{{L"FMIN", 1}, {L"NF", 1},  {L"GT", 1},  {L"K", 1},
                                            {L"YOPT", 2}, {L"GMS", 2}, {L"ZML", 2}, {L"B1", 1}};
    const wchar_t* const pairs[] = {L"S", L"Y", L"Z", L"INoise", L"ONoise", L"GD"};
    const wchar_t* const singles[] = {L"RHO", L"RTL", L"VSWR"};
    size_t names = 0;
    for (auto _ : state) {
        std::vector<std::wstring> list;
        for (const wchar_t* p : pairs)
            for (int i = 1; i <= ports; ++i)
                for (int j = 1; j <= ports; ++j)
                    list.push_back(std::wstring(p) + L"(Port" + std::to_wstring(i) + L",Port" + std::to_wstring(j) +
                                   L")");
        for (const wchar_t* p : singles)
            for (int i = 1; i <= ports; ++i) list.push_back(std::wstring(p) + L"(Port" + std::to_wstring(i) + L")");
        int found = 0;
        for (const std::wstring& name : list) {
            for (const auto& set : sets) found += set.count(name) ? 1 : 0;
            found += fixed.count(name) ? 1 : 0;
        }
        names = list.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["names"] = static_cast<double>(names);
    state.counters["time_per_name"] =
        benchmark::Counter(static_cast<double>(names), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainListAndLookup)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
