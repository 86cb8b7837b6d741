// Network solutions of a linear-network result: BuildNetworkSolution of a 4-port over 1,000 and
// 10,000 frequencies (the time should grow linearly with the frequencies), against a plain
// reference loop that reads the same Y matrices from the reader and stores them by frequency;
// and EvaluateNetworkQuantity of S(2,1) over the 10,000 frequencies against a loop that asks the
// solution's points for the value directly. Heap allocations are counted per iteration: the
// evaluation allocates nothing per frequency.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "bench/network_reference.h"  // the counting allocator (netbench::g_allocations)
#include "network/ComplexMatrix.h"
#include "network/NetworkData.h"
#include "network/NetworkModalSolution.h"
#include "network/NetworkQuantityKind.h"
#include "resultfile/sdf_reader_interface.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionNetwork.h"
#include "soldata/tests/smallsig_fixture.h"

namespace {

// Writes synthetic 4-port result files, loads each one once and keeps it for the whole run, so
// that the timed loops work on files already in place. The build benchmarks fetch the file of
// their size through File and take the frequencies from Frequencies, which repeats the values the
// file was written with. The two evaluation benchmarks share one Evaluated object, whose solution
// comes from the 10,000-frequency file and is asked for S(2,1) once before timing. The port names
// here match those written to the files, in the same order.
const std::vector<AString> kPorts{L"P1", L"P2", L"P3", L"P4"};

struct NetworkFile {
    explicit NetworkFile(size_t n) : file(Make(n)), data(AString(file.path())) { data.Load(); }
    static sdfw::bytes Make(size_t n)
    {
        smallsig::Shape shape;
        shape.frequencies.clear();
        // Must stay the same expression as in Frequencies, so that the values asked for later
        // equal the stored ones to the last bit.
        for (size_t i = 0; i < n; ++i) shape.frequencies.push_back(1e8 + 1e6 * double(i));
        shape.ports = {"P1", "P2", "P3", "P4"};
        shape.outputs = {"V(out)"};
        shape.noise = false;
        shape.withS = false;
        shape.withK = false;
        shape.impedances = {{50, 0}, {50, 0}, {50, 0}, {50, 0}};
        return smallsig::File(shape);
    }
    sdfw::temp_file file;
    // Declared after file because members are built in declaration order and data takes its path
    // from file.
    OrvelSolutionData data;
};

// Writes and loads the file of n frequencies on the first call for that n, and later calls return
// the same object. A new key starts with a null pointer, which is the sign to build. Entries are
// not removed or replaced, so the reference stays valid while the benchmarks run.
NetworkFile& File(size_t n)
{
    static std::map<size_t, std::unique_ptr<NetworkFile>> files;
    auto& f = files[n];
    if (!f) f = std::make_unique<NetworkFile>(n);
    return *f;
}

std::vector<double> Frequencies(size_t n)
{
    std::vector<double> out;
    for (size_t i = 0; i < n; ++i) out.push_back(1e8 + 1e6 * double(i));
    return out;
}

void BM_BuildNetworkSolution(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    NetworkFile& f = File(n);
    const std::vector<double> frequencies = Frequencies(n);
    for (auto _ : state) {
        auto solution = BuildNetworkSolution(L"LNA", L"Sweep", {}, frequencies, kPorts, true, f.data);
        if (!solution || solution->GetNumFrequencies() != int(n)) state.SkipWithError("no solution");
        benchmark::DoNotOptimize(solution.get());
    }
    // Items are frequencies, so with linear growth the items per second come out about equal for
    // 1,000 and 10,000.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_BuildNetworkSolution)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Reference: the Y matrix read from the reader and one 4 × 4 matrix per frequency stored by
// frequency.
void BM_BuildNetworkSolutionReference(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    File(n);
    auto reader = orvel::open_sdf_reader(File(n).file.path());
    reader->select_analysis(0);
    const std::vector<double> frequencies = Frequencies(n);
    for (auto _ : state) {
        const auto [found, m] = reader->find_matrix(0, 0, 4);
        // matrix_size is in bytes. 4 x 4 complex values of two doubles make 32 doubles per
        // frequency, so 32,000 for n = 1,000.
        std::vector<double> buffer(reader->matrix_size(0, uint32_t(m)) / sizeof(double));
        std::vector<uint32_t> dims;
        reader->read_matrix_with_dims(0, uint32_t(m), buffer.data(), buffer.size() * sizeof(double), dims);
        std::map<double, std::unique_ptr<ComplexMatrix>> points;
        for (size_t f = 0; f < n; ++f) {
            auto y = std::make_unique<ComplexMatrix>(4, 4);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) {
                    // The frequency runs fastest, then the row i, then the column j, and each
                    // value is a real and imaginary pair. With n = 1,000, f = 2, i = 1 and j = 0
                    // the pair starts at 2 * (2 + 1000) = 2004.
                    const size_t at = 2 * (f + n * (size_t(i) + 4 * size_t(j)));
                    (*y)(i, j) = AComplex(buffer[at], buffer[at + 1]);
                }
            points.emplace(frequencies[f], std::move(y));
        }
        benchmark::DoNotOptimize(points.size());
        (void)found;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_BuildNetworkSolutionReference)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The shared input of both evaluation benchmarks. The frequencies are set in the initializer list
// because the constructor body already needs them to build the solution.
struct Evaluated {
    Evaluated() : frequencies(Frequencies(10000))
    {
        solutions.emplace(AString(), BuildNetworkSolution(L"LNA", L"Sweep", {}, frequencies, kPorts, true, File(10000).data));
        std::vector<AComplex> warm;
        EvaluateNetworkQuantity(L"", solutions, L"S(2,1)", {}, L"F", frequencies, warm);  // derives S once
    }
    std::vector<double> frequencies;
    NetworkSolutionMap solutions;
};

Evaluated& Evaluation()
{
    static Evaluated e;
    return e;
}

void BM_EvaluateNetworkQuantity(benchmark::State& state)
{
    Evaluated& e = Evaluation();
    std::vector<AComplex> values;
    long long allocations = 0;
    for (auto _ : state) {
        // clear keeps the capacity, so a buffer grown in one iteration can serve the next ones.
        values.clear();
        // The counter is read right before and after the call, so the benchmark's own work is left
        // out of the difference.
        const long long before = netbench::g_allocations.load();
        if (!EvaluateNetworkQuantity(L"", e.solutions, L"S(2,1)", {}, L"F", e.frequencies, values))
            state.SkipWithError("no values");
        allocations += netbench::g_allocations.load() - before;
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["allocs/iter"] = double(allocations) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_EvaluateNetworkQuantity)->Unit(benchmark::kMicrosecond);

// Reference: each frequency's point asked for S(2,1) directly.
void BM_EvaluateNetworkQuantityReference(benchmark::State& state)
{
    Evaluated& e = Evaluation();
    // The map holds just the one solution that Evaluated put in, so begin() is that entry.
    CNetworkModalSolution& solution = *e.solutions.begin()->second;
    std::vector<AComplex> values;
    for (auto _ : state) {
        values.clear();
        values.reserve(e.frequencies.size());
        // Row and column count from 0 here, so S(2,1) is asked for as 1, 0.
        for (double f : e.frequencies)
            values.push_back(solution.FindDataPoint(f, 1e-5, true, false)->GetQuantityValue(kNQ_S, 1, 0));
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_EvaluateNetworkQuantityReference)->Unit(benchmark::kMicrosecond);

}  // namespace
