// Solution quantities, each timed against a plain reference loop of the same work in the same
// program:
// - all 256 S traces of a 16-port over 1,001 frequencies through small-signal quantities (one
//   contiguous slice read per trace), against one whole-matrix read indexed by a plain loop;
//   for scale, the whole-matrix read per trace the slice read replaces;
// - a voltage curve over 1,000 and 10,000 points through the transient data, against the
//   reader's own calls per point; the counter allocs/point counts heap allocations per point;
// - the spectrum of a 10^6-sample transient with 100 harmonics by FFT and by Fourier
//   integration through a quantity, against the reader's calls and the transforms called
//   directly.
#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "bench/network_reference.h" // the counting allocator (netbench::g_allocations)
#include "engine/QuantityNameTable.h"
#include "resultfile/sdf_reader_interface.h"
#include "resultfile/testsupport/sdf_writer.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionQuantityKinds.h"
#include "soldata/OrvelSolutionTranData.h"
#include "soldata/OrvelSolutionTransform.h"

namespace {

using namespace sdfw;

// Builds result files in memory, opens them with analysis 0 selected, and times two ways of
// getting the same numbers out: through the solution classes and through the reader directly. Each
// builder keeps its bytes in a static, so building a file costs nothing inside the timed loops and
// the memory handed to the reader outlives it. The S trace benchmarks share the 16-port file, the
// curve benchmarks share one file per point count, and the spectrum benchmarks share the long
// transient. Paired benchmarks have to keep the same ranges and index order, or their times no
// longer compare.
std::unique_ptr<orvel::sdf_reader_interface> OpenSelected(const bytes& b)
{
    auto r = orvel::open_sdf_reader(b.data(), b.size());
    r->select_analysis(0);
    return r;
}

// S traces.

constexpr uint32_t kPorts = 16;
// The file's matrix, the sample list and the index arithmetic all build on these two constants: 16
// x 16 x 1,001 = 256,256 complex values.
constexpr uint32_t kFrequencies = 1001;

const bytes& SixteenPortFile()
{
    static const bytes file = [] {
        // The matrix is labelled with the category and index from the name table, the same pair
        // the reference passes to find_matrix, so both sides agree on which matrix is S.
        const QuantityNameEntry* s = QuantityNameTable::Instance().Find(L"S");
        file_def f;
        analysis_def a;
        a.type = "AC";
        a.points_kind = analysis_def::empty_points;
        sub_result_def sub;
        matrix_def m0;
        m0.array.sizes = {1, 1};
        m0.array.values = {0};
        sub.matrices.push_back(m0);
        matrix_def ms;
        ms.letter = uint32_t(s->category);
        ms.number = uint32_t(s->index);
        ms.array.type = "CDBL";
        ms.array.sizes = {kFrequencies, kPorts, kPorts};
        // Values come from the running index instead of a stored array: part 0 is the real part,
        // the other the imaginary part. Index 1001, the first sample of the second trace, gives
        // 1001 % 997 = 4 and -(1001 % 991) = -10.
        ms.array.generate = [](uint64_t i, int part) { return part == 0 ? double(i % 997) : -double(i % 991); };
        sub.matrices.push_back(ms);
        a.subs.push_back(sub);
        f.analyses.push_back(a);
        return write(f);
    }();
    return file;
}

// The indices 0 to 1000, so that a quantity is asked for each frequency of its trace.
std::vector<unsigned> AllSamples()
{
    std::vector<unsigned> v(kFrequencies);
    for (unsigned i = 0; i < kFrequencies; ++i) v[i] = i;
    return v;
}

// Ports count from 1 in the name, so r = 2 and c = 1 give S(2,1). The benchmarks that index the
// matrix themselves count from 0.
AString TraceName(unsigned r, unsigned c)
{
    return AString(L"S(") + AString(std::to_string(r).c_str()) + L"," + AString(std::to_string(c).c_str()) + L")";
}

void BM_STracesByQuantity(benchmark::State& state)
{
    auto reader = OpenSelected(SixteenPortFile());
    const std::vector<unsigned> samples = AllSamples();
    std::vector<double> re, im;
    for (auto _ : state) {
        double sum = 0;
        for (unsigned r = 1; r <= kPorts; ++r)
            for (unsigned c = 1; c <= kPorts; ++c) {
                // A new quantity is made for each trace, so its creation and name lookup are part
                // of the measured time.
                std::unique_ptr<OrvelSolutionQuantity> q(
                    CreateSolutionQuantity(TraceName(r, c), L"S Parameter", L"Sweep", kAnalysisAC, reader.get()));
                re.clear();
                im.clear();
                q->GetValuesAtIndices(0, re, im, samples);
                if (re.size() != kFrequencies) state.SkipWithError("trace missing");
                // Uses one value from the end of the real parts and one from the start of the
                // imaginary parts, so the result depends on the data read. BM_STracesReference
                // sums the same two.
                sum += re[kFrequencies - 1] + im[0];
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_STracesByQuantity)->Unit(benchmark::kMillisecond);

// The whole matrix read per trace (what each trace cost before it read only its slice).
void BM_STracesWholeMatrixPerTrace(benchmark::State& state)
{
    auto reader = OpenSelected(SixteenPortFile());
    for (auto _ : state) {
        double sum = 0;
        for (unsigned r = 0; r < kPorts; ++r)
            for (unsigned c = 0; c < kPorts; ++c) {
                OrvelSolutionSmallSignalQuantity q(L"S", L"S Parameter", L"Sweep", kAnalysisAC, reader.get(), L"S", r,
                                                   c, 0, 6);
                std::vector<uint32_t> dims;
                // The buffer belongs to the quantity's own allocation scheme, so it goes back
                // through FreeMatrixData of the same object before q ends.
                double* m = q.ReadMatrixData(0, dims);
                if (!m) state.SkipWithError("matrix missing");
                // Start of the trace in doubles: frequency runs fastest, then row, then column.
                // For r = 2 and c = 1 it is 2 * (16 + 2) * 1001 = 36036.
                const size_t at = 2 * (size_t(c) * kPorts + r) * kFrequencies;
                // Steps by two doubles, so only the real parts are added.
                for (unsigned s = 0; s < kFrequencies; ++s) sum += m[at + 2 * s];
                q.FreeMatrixData(m);
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_STracesWholeMatrixPerTrace)->Unit(benchmark::kMillisecond);

// Reference: one whole-matrix read, the 256 traces picked out by a plain loop.
void BM_STracesReference(benchmark::State& state)
{
    auto reader = OpenSelected(SixteenPortFile());
    const QuantityNameEntry* s = QuantityNameTable::Instance().Find(L"S");
    std::vector<double> re, im;
    for (auto _ : state) {
        // The lookup and the read stay inside the timed loop, once per iteration, and serve all
        // 256 traces.
        auto [found, matrix] = reader->find_matrix(0, uint32_t(s->category), uint32_t(s->index));
        // matrix_size is in bytes. 256,256 complex values of 16 bytes give 512,512 doubles.
        std::vector<double> m(reader->matrix_size(0, uint32_t(matrix)) / sizeof(double));
        reader->read_matrix(0, uint32_t(matrix), m.data(), m.size() * sizeof(double));
        double sum = 0;
        for (unsigned r = 0; r < kPorts; ++r)
            for (unsigned c = 0; c < kPorts; ++c) {
                re.clear();
                im.clear();
                const size_t at = 2 * (size_t(c) * kPorts + r) * kFrequencies;
                // Splits the interleaved pairs into separate real and imaginary vectors, the form
                // in which the quantity returns a trace.
                for (unsigned k = 0; k < kFrequencies; ++k) {
                    re.push_back(m[at + 2 * k]);
                    im.push_back(m[at + 2 * k + 1]);
                }
                sum += re[kFrequencies - 1] + im[0];
            }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_STracesReference)->Unit(benchmark::kMillisecond);

// Voltage curves: `points` points along the sweep "F", each with one sample of the elements
// R1, out and in at the time axis value of the point.
const bytes& CurveFile(uint32_t points)
{
    static std::vector<std::pair<uint32_t, bytes>> files;
    for (const auto& [n, b] : files)
        if (n == points) return b;
    file_def f;
    analysis_def a;
    a.type = "TRAN";
    a.default_currents = {"R1"};
    a.default_voltages = {"out", "in"};
    sweep_def s;
    s.type = "LIST";
    s.parameter = "F";
    for (uint32_t p = 0; p < points; ++p) s.values.push_back(1 + p);
    s.start = 1;
    s.stop = points;
    a.sweeps = {s};
    a.points_kind = analysis_def::table;
    a.points = points;
    // One sweep makes one value per point, so the point table is the sweep list itself and point p
    // has F = p + 1.
    a.point_table = s.values;
    for (uint32_t p = 0; p < points; ++p) {
        sub_result_def sub;
        matrix_def m;
        m.array.sizes = {1, 3};
        // One sample for each of the three elements: at p = 4 the current of R1 is 2, V(out) is 4
        // and V(in) is 0, at the time 4 ns.
        m.array.values = {0.5 * p, double(p), 0};
        m.axes = {rdbl({1e-9 * p}, true)};
        sub.matrices.push_back(m);
        a.subs.push_back(sub);
    }
    f.analyses.push_back(a);
    files.emplace_back(points, write(f));
    return files.back().second;
}

void BM_VoltageCurve(benchmark::State& state)
{
    const uint32_t points = uint32_t(state.range(0));
    const bytes& file = CurveFile(points);
    OrvelSolutionData data(L"mem");
    data.Load(orvel::open_sdf_reader(file.data(), file.size()));
    const AString name = data.GetAnalysisNames().front();
    std::vector<double> xValues, x, y;
    // The sweep values are read once before timing, so the loop measures the curve alone.
    data.GetSweepValues(name, L"F", xValues);
    long allocations = 0;
    for (auto _ : state) {
        const long before = netbench::g_allocations.load();
        data.GetRealCurve(name, L"Time", L"V(out)", {}, L"F", xValues, x, y);
        allocations += netbench::g_allocations.load() - before;
        // Each point has a single time sample, so a full curve has exactly as many y values as
        // points.
        if (y.size() != points) state.SkipWithError("curve incomplete");
    }
    state.counters["allocs/point"] = double(allocations) / double(state.iterations() * points);
    // The flags multiply by the iterations, divide by the time and invert, which leaves time per
    // point: 2 ms per iteration over 1,000 points gives 2 microseconds.
    state.counters["ns/point"] = benchmark::Counter(double(points), benchmark::Counter::kIsIterationInvariantRate |
                                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_VoltageCurve)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Reference: the reader's calls per point (points known in advance), buffers reused.
void BM_VoltageCurveReference(benchmark::State& state)
{
    const uint32_t points = uint32_t(state.range(0));
    auto reader = OpenSelected(CurveFile(points));
    std::vector<double> x, y, px, py;
    long allocations = 0;
    for (auto _ : state) {
        const long before = netbench::g_allocations.load();
        // Clearing keeps the capacity, so x and y need to grow only in the first iteration, as px
        // and py are reused from point to point.
        x.clear();
        y.clear();
        // Uses p directly as the sub-result index, which works because CurveFile writes one
        // sub-result per point in sweep order.
        for (uint32_t p = 0; p < points; ++p) {
            reader->axis_doubles(p, 0, 0, px, 0, UINT32_MAX);
            reader->get_voltage_values(p, 0, "out", py);
            x.insert(x.end(), px.begin(), px.end());
            y.insert(y.end(), py.begin(), py.end());
        }
        allocations += netbench::g_allocations.load() - before;
        if (y.size() != points) state.SkipWithError("curve incomplete");
    }
    state.counters["allocs/point"] = double(allocations) / double(state.iterations() * points);
    state.counters["ns/point"] = benchmark::Counter(double(points), benchmark::Counter::kIsIterationInvariantRate |
                                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_VoltageCurveReference)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Spectra of 10^6 samples of a 1 MHz cosine over 100 us, 100 harmonics.
constexpr uint32_t kSamples = 1000000;

// A transient with one million samples of a single voltage. The samples and the time axis use the
// same time formula, from 0 to exactly 1e-4 s, so the window holds 100 whole periods of the
// cosine.
const bytes& LongTransientFile()
{
    static const bytes file = [] {
        file_def f;
        f.metadata.push_back(structure({{"filler", rdbl({0}, true)}}));
        // The place in the metadata list matters: sub.metadata = 1 below has to lead to this
        // structure, because the reference reads "order" through the metadata of sub-result 0. It
        // holds one entry of value 1 per sample.
        f.metadata.push_back(structure({{"order", ints(std::vector<int32_t>(kSamples, 1), true)}}));
        analysis_def a;
        a.type = "TRAN";
        a.points_kind = analysis_def::empty_points;
        a.default_currents = {};
        a.default_voltages = {"out"};
        sub_result_def sub;
        sub.metadata = 1;
        matrix_def m;
        m.array.sizes = {kSamples, 1};
        // The last index is kSamples - 1, so dividing by it puts the last sample on the end of the
        // window, at a phase of 200 pi.
        m.array.generate = [](uint64_t i, int) {
            return std::cos(2 * std::numbers::pi * 1e6 * (1e-4 * double(i) / (kSamples - 1)));
        };
        std::vector<double> times(kSamples);
        for (uint32_t i = 0; i < kSamples; ++i) times[i] = 1e-4 * double(i) / (kSamples - 1);
        m.axes = {rdbl(times, true)};
        sub.matrices.push_back(m);
        a.subs.push_back(sub);
        f.analyses.push_back(a);
        return write(f);
    }();
    return file;
}

void BM_Spectrum(benchmark::State& state)
{
    auto reader = OpenSelected(LongTransientFile());
    const int method = int(state.range(0));
    // Made once before the loop, unlike in the trace benchmarks, so creation is not timed here.
    std::unique_ptr<OrvelSolutionQuantity> q(
        CreateSolutionQuantity(L"V(out)", L"Voltage", L"Spectral", kAnalysisTRAN, reader.get()));
    std::vector<double> f, re, im;
    for (auto _ : state) {
        // 100 harmonics plus the constant term make 101 values. They lie 1 / 1e-4 s = 10 kHz
        // apart, so the 1 MHz cosine falls on harmonic 100, the last one.
        if (q->ComputeSpectrum(0, f, re, im, 0, 1e-4, 100, method) != 101) state.SkipWithError("no spectrum");
        benchmark::DoNotOptimize(re.data());
    }
    state.SetLabel(method == 1 ? "FFT" : "Fourier integration");
}
BENCHMARK(BM_Spectrum)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Reference: the reader's calls and the transforms directly (a bare FFTW plan made once).
void BM_SpectrumReference(benchmark::State& state)
{
    auto reader = OpenSelected(LongTransientFile());
    const int method = int(state.range(0));
    std::vector<double> t, y, grid, samples, re, im, frequencies;
    std::vector<int32_t> orders;
    // 200 uniform samples are twice the highest harmonic, the smallest count whose transform
    // reaches index 100.
    const size_t n = 200;
    std::vector<double> in(n), out(n);
    // The plan keeps the addresses of both buffers, so in and out must not be resized or
    // reallocated while it is in use. FFTW_ESTIMATE picks a plan without running trial transforms.
    fftw_plan plan = fftw_plan_r2r_1d(int(n), in.data(), out.data(), FFTW_R2HC, FFTW_ESTIMATE);
    for (auto _ : state) {
        reader->axis_doubles(0, 0, 0, t, 0, UINT32_MAX);
        reader->get_voltage_values(0, 0, "out", y);
        // Both transforms take the order of each sample, so it is read back each time along with
        // the times and voltages.
        reader->member_values(reader->get_sub_result_metadata(0), "order", orders);
        const double T = t.back() - t.front();
        frequencies.clear();
        // Harmonic i lies at i / T, starting with 0. With T = 1e-4 s, i = 100 gives 1 MHz.
        for (int i = 0; i <= 100; ++i) frequencies.push_back(i / T);
        if (method == 1) {
            ResampleUniform(t, y, orders, t.front(), t.back(), n, grid, samples);
            // Copies into the planned buffer instead of swapping vectors, since the plan reads
            // from that address. There is room for n samples.
            std::copy(samples.begin(), samples.end(), in.begin());
            fftw_execute(plan);
            // FFTW's half-complex layout puts the real parts first, at 0 to n / 2, so the first
            // 101 of the 200 outputs are the real parts of harmonics 0 to 100. The imaginary parts
            // follow in reverse order and are not copied.
            re.assign(out.begin(), out.begin() + 101);
        } else {
            FourierIntegrate(t, orders, y, t.front(), T, frequencies, re, im);
        }
        benchmark::DoNotOptimize(re.data());
    }
    // The plan is released only after the loop, since all iterations execute the same one.
    fftw_destroy_plan(plan);
    state.SetLabel(method == 1 ? "FFT" : "Fourier integration");
}
BENCHMARK(BM_SpectrumReference)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
