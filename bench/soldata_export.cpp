// Behavioural-model export of circuit results: a linear-network export of a 4-port over 1,001
// frequencies and 10 sweep combinations, and a harmonic-balance export of 20 input powers with
// 10 harmonics each. Each is timed against a plain reference loop that makes the same curve
// reads through the analysis and the same arithmetic into a plain vector, without the model:
// the difference is what building and packing the model costs, the rest is reading. Reading
// one curve per column and frequency instead is timed as well: it is what dominated.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "soldata/OrvelSolutionBaseData.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionExport.h"
#include "soldata/OrvelSolutionUtility.h"
#include "soldata/tests/export_fixture.h"
#include "soldata/tests/smallsig_fixture.h"

namespace {

using Complex = std::complex<double>;

// Member order matters: the temporary file is written first so that its path exists when data is
// constructed from it, and it is destroyed last, after data. Load runs in the constructor body,
// once both members are ready.
struct Loaded {
    explicit Loaded(sdfw::bytes bytes) : file(bytes), data(AString(file.path())) { data.Load(); }
    sdfw::temp_file file;
    OrvelSolutionData data;
};

constexpr size_t kFrequencies = 1001;
constexpr size_t kCombinations = 10;

// The file is written and loaded once, on the first call, and shared by the three network
// benchmarks. Each benchmark calls this before its timed loop, so neither the writing nor the
// loading is measured.
Loaded& NetworkFile()
{
    static std::unique_ptr<Loaded> loaded = [] {
        smallsig::Shape shape;
        shape.frequencies.clear();
        // Runs from 1e8 to 1e8 + 1e6 * 1000 = 1.1e9 in 1,001 points; the F range in NetworkSweeps
        // must describe the same grid.
        for (size_t i = 0; i < kFrequencies; ++i) shape.frequencies.push_back(1e8 + 1e6 * double(i));
        shape.ports = {"P1", "P2", "P3", "P4"};
        shape.outputs = {"V(out)"};
        shape.withY = false;
        shape.withK = false;
        shape.impedances = {{50, 0}, {50, 0}, {50, 0}, {50, 0}};
        shape.nf = [](size_t p, size_t f) { return 1.5 + 0.1 * double(p) + 1e-4 * double(f); };
        std::vector<double> w;
        for (size_t i = 0; i < kCombinations; ++i) w.push_back(double(i + 1));
        shape.grid = {{"w", w}};
        return std::make_unique<Loaded>(smallsig::File(shape));
    }();
    return *loaded;
}

// The sweep text repeats the grid of NetworkFile: (1100 - 100) / 1 + 1 = 1,001 frequencies, and w
// from 1 to 10 in steps of 1. Change both together, along with kFrequencies and kCombinations, or
// the export and the reference loops no longer cover the same points.
exporttest::SweptExtractor& NetworkSweeps()
{
    static exporttest::SweptExtractor x{{L"F", L"LIN 100MHz 1.1GHz 1MHz"}, {L"w", L"LIN 1 10 1"}};
    return x;
}

std::vector<AString> SNames()
{
    std::vector<AString> names;
    AppendMatrixQuantityNames(names, AString(L"S"), 4, 4);
    return names;
}

void BM_LinearNetworkExport(benchmark::State& state)
{
    Loaded& f = NetworkFile();
    const std::vector<AString> names = SNames();
    // Declared outside the loop because packed is local to an iteration; the size from the last
    // one feeds the counter.
    size_t characters = 0;
    for (auto _ : state) {
        AString packed;
        if (!ExportLNASolutionToENMF(L"LNA", &NetworkSweeps(), &f.data, names, packed)) state.SkipWithError("failed");
        characters = packed.size();
        benchmark::DoNotOptimize(packed);
    }
    // The model's text: its writing is what the export adds to the reads.
    state.counters["text_MB"] = double(characters) / 1e6;
}
BENCHMARK(BM_LinearNetworkExport)->Unit(benchmark::kMillisecond);

// The reading as one read per column and frequency (what the export did first): 16,000 reads per
// combination, each matching the variation's point again.
void BM_LinearNetworkPerFrequencyReads(benchmark::State& state)
{
    Loaded& f = NetworkFile();
    const std::vector<AString> names = SNames();
    OrvelSolutionBaseData* a = f.data.FindAnalysis(L"LNA");
    // These loops read curves directly through the analysis, so it is selected once here, before
    // timing starts.
    a->SelectInReader();
    std::vector<double> frequencies;
    a->GetSweepValues(L"F", frequencies);
    for (auto _ : state) {
        std::vector<double> out;
        // Room for 10 * 1,001 * (2 * 16 + 2) = 340,340 values, so the vector does not reallocate
        // while it is filled.
        out.reserve(kCombinations * kFrequencies * (2 * names.size() + 2));
        for (size_t k = 0; k < kCombinations; ++k) {
            // Gives w = 1 .. 10, the same values that NetworkFile puts in its grid.
            const Variation v{{AString(L"w"), double(k + 1)}};
            std::vector<double> x, nf;
            // The noise figure is still read as one curve per combination; only the S columns are
            // read frequency by frequency.
            a->GetRealCurve(AString(), L"NF", v, L"F", frequencies, x, nf);
            for (size_t i = 0; i < frequencies.size(); ++i) {
                out.push_back(frequencies[i]);
                for (const AString& name : names) {
                    std::vector<double> xs, re, im;
                    a->GetComplexCurve(AString(), name, v, L"F", {frequencies[i]}, xs, re, im);
                    // One frequency was requested, so the result is at index 0; at() throws if the
                    // read came back empty.
                    const Complex z(re.at(0), im.at(0));
                    out.push_back(std::abs(z));
                    // std::arg returns radians and the factor is 180/pi, so a phase of pi/2 is
                    // stored as 90.
                    out.push_back(std::arg(z) * 57.29577951308232);
                }
                // Linear ratio to decibels: 1.5 becomes about 1.76.
                out.push_back(10.0 * std::log10(nf.at(i)));
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_LinearNetworkPerFrequencyReads)->Unit(benchmark::kMillisecond);

// The reference: the export's reads (one curve per column over all frequencies, and the noise
// figure) and arithmetic into a plain vector.
void BM_LinearNetworkReadsReference(benchmark::State& state)
{
    Loaded& f = NetworkFile();
    const std::vector<AString> names = SNames();
    OrvelSolutionBaseData* a = f.data.FindAnalysis(L"LNA");
    a->SelectInReader();
    std::vector<double> frequencies;
    a->GetSweepValues(L"F", frequencies);
    for (auto _ : state) {
        std::vector<double> out;
        out.reserve(kCombinations * kFrequencies * (2 * names.size() + 2));
        for (size_t k = 0; k < kCombinations; ++k) {
            const Variation v{{AString(L"w"), double(k + 1)}};
            std::vector<double> x, nf;
            a->GetRealCurve(AString(), L"NF", v, L"F", frequencies, x, nf);
            std::vector<std::vector<double>> re(names.size()), im(names.size());
            // Makes 16 complex reads per combination instead of 16 * 1,001 = 16,016. Column c
            // lands in re[c] and im[c], indexed by frequency, which lets the loop below write its
            // values in the same order as the per-frequency benchmark.
            for (size_t c = 0; c < names.size(); ++c) a->GetComplexCurve(AString(), names[c], v, L"F", frequencies, x, re[c], im[c]);
            for (size_t i = 0; i < frequencies.size(); ++i) {
                out.push_back(frequencies[i]);
                for (size_t c = 0; c < names.size(); ++c) {
                    const Complex z(re[c].at(i), im[c].at(i));
                    out.push_back(std::abs(z));
                    out.push_back(std::arg(z) * 57.29577951308232);
                }
                out.push_back(10.0 * std::log10(nf.at(i)));
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_LinearNetworkReadsReference)->Unit(benchmark::kMillisecond);

constexpr int kHarmonics = 10;
constexpr size_t kPowers = 20;

Loaded& HBFile()
{
    static std::unique_ptr<Loaded> loaded = [] {
        exporttest::HBSweepShape s;
        s.maxK = kHarmonics;
        std::vector<double> powers;
        // Powers 1e-4 .. 2e-3 in 20 equal steps, the range that HBSweeps spells out as text; the
        // two must stay in step.
        for (size_t i = 0; i < kPowers; ++i) powers.push_back(1e-4 * double(i + 1));
        s.sweeps = {{"rfin1", powers}};
        return std::make_unique<Loaded>(exporttest::HBSweptFile(s));
    }();
    return *loaded;
}

exporttest::SweptExtractor& HBSweeps()
{
    static exporttest::SweptExtractor x{{L"rfin1", L"LIN 1e-4 2e-3 1e-4"}};
    return x;
}

void BM_HarmonicBalanceExport(benchmark::State& state)
{
    Loaded& f = HBFile();
    for (auto _ : state) {
        AString packed;
        if (!ExportHBSolutionToENMF(L"HB", &HBSweeps(), &f.data, {}, packed)) state.SkipWithError("failed");
        benchmark::DoNotOptimize(packed);
    }
}
BENCHMARK(BM_HarmonicBalanceExport)->Unit(benchmark::kMillisecond);

void BM_HarmonicBalanceReadsReference(benchmark::State& state)
{
    Loaded& f = HBFile();
    OrvelSolutionBaseData* a = f.data.FindAnalysis(L"HB");
    a->SelectInReader();
    std::vector<double> powers;
    a->GetSweepValues(L"rfin1", powers);
    // The impedance and its root do not change, so they are computed once, outside the timing.
    const Complex z(50, 0), root = std::sqrt(z);
    for (auto _ : state) {
        std::vector<double> out;
        for (double p : powers) {
            const Variation v{{AString(L"rfin1"), p}};
            std::vector<double> x[5], re[5], im[5];
            // The arithmetic below relies on this order: 0 and 1 are the input voltage and
            // current, 2 and 3 the output pair, 4 the output power.
            const wchar_t* names[5] = {L"V(in)", L"I(in)", L"V(out)", L"I(out)", L"P(out)"};
            for (int q = 0; q < 5; ++q) a->GetComplexCurve(L"Spectral", names[q], v, AString(), {}, x[q], re[q], im[q]);
            // Watts to dBm: 1e-4 gives -40 + 30 = -10.
            out.push_back(10.0 * std::log10(p) + 30.0);
            // Skips the first spectral entry. The length of the V(in) curve bounds the index into
            // all five curves, so they must be equally long.
            for (size_t i = 1; i < x[0].size(); ++i) {
                // Voltage and current combine into waves over 2 * sqrt(50), about 14.14; the
                // current term is subtracted at the input and added at the output. Only the phase
                // of wb / wa is kept, so the common divisor cancels there.
                const Complex wa = (Complex(re[0][i], im[0][i]) - z * Complex(re[1][i], im[1][i])) / (2.0 * root);
                const Complex wb = (Complex(re[2][i], im[2][i]) + z * Complex(re[3][i], im[3][i])) / (2.0 * root);
                out.push_back(10.0 * std::log10(re[4][i]) + 30.0);
                out.push_back(std::arg(wb / wa) * 57.29577951308232);
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_HarmonicBalanceReadsReference)->Unit(benchmark::kMillisecond);

}  // namespace
