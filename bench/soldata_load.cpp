// Solution data: loading a result file of 10 analyses of 1,000 points with their catalogues and
// sweep models, and matching 10,000 x values to the points of a variation. Each is timed against
// a plain reference loop of the same work in the same program: the reader's own calls for the
// load, one point search per x value for the matching.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "resultfile/sdf_reader_interface.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/tests/solution_fixture.h"

namespace {

using namespace soltest;

// 10 analyses of 100 frequencies x 10 resistances, 50 currents, 200 voltages, 20 powers and
// 20 device outputs each.
const temp_file& LoadFile()
{
    static const temp_file file([] {
        AnalysisShape s;
        std::vector<double> fs, rs;
        for (int i = 0; i < 100; ++i) fs.push_back(1e9 + i * 1e7);
        for (int i = 0; i < 10; ++i) rs.push_back(10 + i);
        s.sweeps = {Sweep("", "F", fs), Sweep("R1", "r", rs)};
        for (double r : rs)
            for (double f : fs) s.rows.push_back({f, r});
        s.currents = numbered_names("R", 50);
        s.voltages = numbered_names("n", 200);
        s.powers = numbered_names("P", 20);
        s.outputs = numbered_names("Q", 20);
        std::vector<analysis_def> analyses;
        for (int i = 0; i < 10; ++i) analyses.push_back(MakeAnalysis(s));
        return MakeFile(analyses);
    }());
    return file;
}

void BM_LoadSolutionData(benchmark::State& state)
{
    ScopedTestClasses classes;
    const std::string path = LoadFile().path();
    for (auto _ : state) {
        OrvelSolutionData data{AString(path)};
        bool ok = data.Load();
        benchmark::DoNotOptimize(ok);
        if (data.GetAnalysisNames().size() != 10) state.SkipWithError("analyses missing");
    }
}
BENCHMARK(BM_LoadSolutionData)->Unit(benchmark::kMillisecond);

// Reference: the same reads straight from the reader, names sorted and sweeps kept.
void BM_LoadReference(benchmark::State& state)
{
    const std::string path = LoadFile().path();
    for (auto _ : state) {
        auto reader = orvel::open_sdf_reader(path);
        size_t total = 0;
        for (uint32_t i = 0; i < reader->get_analysis_count(); ++i) {
            reader->select_analysis(i);
            std::vector<std::string> names;
            reader->get_current_names(0, names);
            std::sort(names.begin(), names.end());
            total += names.size();
            reader->get_voltage_names(0, names);
            std::sort(names.begin(), names.end());
            total += names.size();
            reader->get_power_names(names);
            std::sort(names.begin(), names.end());
            total += names.size();
            reader->get_output_names(names);
            std::sort(names.begin(), names.end());
            total += names.size();
            std::vector<double> values;
            for (uint32_t s = 0; s < reader->get_sweep_count(); ++s) {
                reader->get_sweep_values(values, s);
                total += values.size() + reader->get_sweep_parameter(s).size();
            }
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_LoadReference)->Unit(benchmark::kMillisecond);

// One analysis of 10,000 frequencies x 2 bias values; 10,000 x values, one per frequency, in
// shuffled order.
struct MatchCase {
    MatchCase()
        : file([] {
              AnalysisShape s;
              std::vector<double> fs;
              for (int i = 0; i < 10000; ++i) fs.push_back(1e6 * (i + 1));
              s.sweeps = {Sweep("", "F", fs), Sweep("", "bias", {0, 1})};
              for (double b : {0.0, 1.0})
                  for (double f : fs) s.rows.push_back({f, b});
              return MakeFile({MakeAnalysis(s)});
          }()),
          data(AString(file.path()))
    {
        data.Load();
        analysis = data.FindAnalysis(L"AC");
        for (int i = 0; i < 10000; ++i) xs.push_back(1e6 * ((i * 7919) % 10000 + 1));
        variation[AString(L"bias")] = 1;
    }
    ScopedTestClasses classes;
    temp_file file;
    OrvelSolutionData data;
    OrvelSolutionBaseData* analysis = nullptr;
    std::vector<double> xs;
    Variation variation;
};

MatchCase& Matching()
{
    static MatchCase c;
    return c;
}

void BM_MatchPoints(benchmark::State& state)
{
    MatchCase& c = Matching();
    for (auto _ : state) {
        std::vector<uint32_t> points = c.analysis->MatchPoints(c.variation, L"F", c.xs);
        if (points.size() != c.xs.size()) state.SkipWithError("points missing");
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(c.xs.size()));
}
BENCHMARK(BM_MatchPoints)->Unit(benchmark::kMillisecond);

// Reference: one point search per x value.
void BM_MatchPointsReference(benchmark::State& state)
{
    MatchCase& c = Matching();
    std::vector<double> lower(2), upper(2);
    OrvelSolutionBaseData::ToleranceBounds(1, lower[1], upper[1]);
    std::vector<uint32_t> points;
    for (auto _ : state) {
        points.clear();
        for (double x : c.xs) {
            OrvelSolutionBaseData::ToleranceBounds(x, lower[0], upper[0]);
            uint32_t p = 0;
            if (c.analysis->FindPoint(lower, upper, p)) points.push_back(p);
        }
        benchmark::DoNotOptimize(points.data());
    }
    if (points != c.analysis->MatchPoints(c.variation, L"F", c.xs)) state.SkipWithError("results differ");
    state.SetItemsProcessed(state.iterations() * int64_t(c.xs.size()));
}
BENCHMARK(BM_MatchPointsReference)->Unit(benchmark::kMillisecond);

} // namespace
