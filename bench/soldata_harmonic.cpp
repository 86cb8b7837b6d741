// Harmonic-balance and time-varying noise data: the sweep-domain catalogue of a three-tone
// analysis with K = (7, 7, 7) (1,800 mixing products) and 100 voltages, 180,000 names, built
// from the file; and loading a time-varying noise analysis of 1,000 points, each with a
// two-tone operating point. Each is timed against a plain reference loop of the same work in
// the same program: the names from the reader's lists by plain string formatting, and the
// reader's own nested reads of every operating point.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "resultfile/sdf_reader_interface.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionHBData.h"
#include "soldata/OrvelSolutionTVNoiseData.h"
#include "soldata/tests/hb_fixture.h"

namespace {

using namespace hbtest;

const bytes& CatalogueFile()
{
    static const bytes file = [] {
        HBShape s;
        s.maxK = {7, 7, 7};
        s.tones = {1e9, 1.1e9, 0.9e9};
        s.currents = {};
        s.voltages = numbered_names("n", 100);
        return HBFile(s);
    }();
    return file;
}

void BM_HBSweepCatalogue(benchmark::State& state)
{
    const bytes& file = CatalogueFile();
    size_t count = 0;
    for (auto _ : state) {
        OrvelSolutionData data(L"hb.sdf");
        data.Load(orvel::open_sdf_reader(file.data(), file.size()));
        std::vector<AString> names;
        count = static_cast<size_t>(data.GetQuantityNames(L"HB", L"Sweep", L"All", names));
        benchmark::DoNotOptimize(names.data());
    }
    if (count != 180000) state.SkipWithError("names missing");
    state.SetItemsProcessed(state.iterations() * int64_t(count));
}
BENCHMARK(BM_HBSweepCatalogue)->Unit(benchmark::kMillisecond);

// Reference: the reader's voltage names and "max_k", the products counted off by hand and
// named with snprintf, every name joined with every product.
void BM_HBSweepCatalogueReference(benchmark::State& state)
{
    const bytes& file = CatalogueFile();
    size_t count = 0;
    for (auto _ : state) {
        auto reader = orvel::open_sdf_reader(file.data(), file.size());
        reader->select_analysis(0);
        std::vector<int32_t> k;
        reader->member_values(reader->structure_index(reader->get_analysis_metadata(), "PARAMETERS"), "max_k", k);
        std::vector<std::string> voltages;
        reader->get_voltage_names(0, voltages);
        std::sort(voltages.begin(), voltages.end());
        std::vector<std::wstring> products;
        for (int a = -k[0]; a <= k[0]; ++a)
            for (int b = -k[1]; b <= k[1]; ++b)
                for (int c = 0; c <= k[2]; ++c) {
                    wchar_t name[64];
                    std::swprintf(name, 64, L"%dF1%+dF2%+dF3", a, b, c);
                    products.emplace_back(name);
                }
        std::vector<std::wstring> names;
        names.reserve(voltages.size() * products.size());
        for (const std::string& v : voltages) {
            const std::wstring base = L"V(" + std::wstring(v.begin(), v.end()) + L")<";
            for (const std::wstring& p : products) {
                std::wstring name;
                name.reserve(base.size() + p.size() + 1);
                name.append(base).append(p).append(1, L'>');
                names.push_back(std::move(name));
            }
        }
        count = names.size();
        benchmark::DoNotOptimize(names.data());
    }
    if (count != 180000) state.SkipWithError("names missing");
    state.SetItemsProcessed(state.iterations() * int64_t(count));
}
BENCHMARK(BM_HBSweepCatalogueReference)->Unit(benchmark::kMillisecond);

// 1,000 points; operating points of K = (2, 1) and 2 voltages (argument 0) or K = (3, 3) and
// 20 voltages (argument 1).
const bytes& NoiseFile(int64_t size)
{
    static const bytes files[2] = {TVFile([] {
                                       TVShape s;
                                       s.tones = {1e9, 1.2e9};
                                       s.nested.assign(1000, true);
                                       s.frequencies = {1e6, 1e7, 1e8};
                                       s.noiseOutputs = {"R1"};
                                       return s;
                                   }()),
                                   TVFile([] {
                                       TVShape s;
                                       s.tones = {1e9, 1.2e9};
                                       s.nested.assign(1000, true);
                                       s.opMaxK = {3, 3};
                                       s.opVoltages = numbered_names("n", 20);
                                       return s;
                                   }())};
    return files[size];
}

// Names read per operating point by the reference: voltages, the current "R1" and "max_k".
size_t NamesPerPoint(int64_t size) { return size == 0 ? 5 : 23; }

void BM_TVNoiseLoad(benchmark::State& state)
{
    const bytes& file = NoiseFile(state.range(0));
    size_t readerHeap = 0, dataHeap = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        auto reader = orvel::open_sdf_reader(file.data(), file.size());
        const size_t opened = mallinfo2().uordblks;
        OrvelSolutionData data(L"tv.sdf");
        data.Load(std::move(reader));
        auto* tv = dynamic_cast<OrvelSolutionTVNoiseData*>(data.FindAnalysis(L"TV_NOISE"));
        if (!tv || !tv->GetOperatingPoint(999)) state.SkipWithError("operating points missing");
        readerHeap = opened - before;
        dataHeap = mallinfo2().uordblks - opened;
    }
    // Heap held by the open reader, and by the loaded data with its 1,000 operating points.
    state.counters["reader_kB"] = double(readerHeap) / 1024;
    state.counters["data_kB"] = double(dataHeap) / 1024;
}
BENCHMARK(BM_TVNoiseLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reference: the reader's own reads of what each operating point keeps, point by point: enter
// the nested analysis, its "max_k" and name lists, leave.
void BM_TVNoiseLoadReference(benchmark::State& state)
{
    const bytes& file = NoiseFile(state.range(0));
    for (auto _ : state) {
        auto reader = orvel::open_sdf_reader(file.data(), file.size());
        reader->select_analysis(0);
        size_t total = 0;
        for (uint32_t p = 0; p < reader->get_point_count(); ++p) {
            if (!reader->has_initial_analysis(p)) continue;
            reader->enter_initial_analysis(p);
            std::vector<int32_t> k;
            reader->member_values(reader->structure_index(reader->get_analysis_metadata(), "PARAMETERS"), "max_k",
                                  k);
            std::vector<std::string> names;
            reader->get_voltage_names(0, names);
            std::sort(names.begin(), names.end());
            total += names.size();
            reader->get_current_names(0, names);
            std::sort(names.begin(), names.end());
            total += names.size();
            reader->get_power_names(names);
            total += names.size() + k.size();
            reader->leave_initial_analysis();
        }
        if (total != 1000 * NamesPerPoint(state.range(0))) state.SkipWithError("operating points missing");
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_TVNoiseLoadReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
