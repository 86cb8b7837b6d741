// A lookup between stored frequencies of a field-solver four-port sweep: FindDataPoint at each
// of 1,001 output frequencies (none stored) makes, fills through the basis visitor and keeps
// one interpolated point, beside the basis evaluation of the same frequencies into one point
// in this program (the work the lookup wraps). The interpolated points are dropped, untimed,
// after each pass, so that every pass interpolates afresh. The basis holds two ranges of 20
// samples of S; argument 1: the four-port behind a line, 0: the rational four-port.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "network/KreltInterpolator.h"
#include "network/KreltModalData.h"
#include "network/tests/rational_fixtures.h"

namespace {

constexpr double kLo = 1e9;
constexpr double kHi = 3e9;
constexpr int kOutput = 1001;

double Output(int k)
{
    return kLo + (kHi - kLo) * k / (kOutput - 1);
}

struct FourPortSweep {
    std::unique_ptr<CKreltModalSolution> sol = std::make_unique<CKreltModalSolution>();
    CKreltInterpolator* basis = nullptr;

    explicit FourPortSweep(bool delayed)
    {
        for (int i = 0; i < 4; ++i)
            sol->PortNames().push_back(AString(L"P" + std::to_wstring(i + 1)));
        sol->PortModes().assign(4, 1);
        sol->BuildMatrixEntries();
        sol->SetSolutionType(CNetworkDataSolution::kKreltInterpolatingSweep);
        io::CBlock block;
        netio::WriteValue(block, L"LowSampleFreq", kLo);
        netio::WriteValue(block, L"HighSampleFreq", kHi);
        netio::WriteValue(block, L"NumSamples", kOutput);
        netio::WriteValue(block, L"NumRanges", 2);
        netio::WriteUnnamed(block, L"Ranges", std::vector<double>{kLo, 2e9, 0.0, 2e9, kHi, 0.0});
        basis = new CKreltInterpolator(4);
        basis->Read(block);
        std::vector<double> f;
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 20; ++k)
                f.push_back(kLo + 1e9 * r + 1e9 * (k + 0.5) / 20);
        for (int k : rational_fixtures::CoarseToFine(40)) {
            CNetworkData* p = sol->GetOrCreateDataPoint(f[static_cast<size_t>(k)]);
            p->SetSMatrix(new ComplexMatrix(rational_fixtures::CoupledFourPort(p->GetFrequency(), delayed)), false);
            basis->AddSamplePoint(p, CKreltInterpolator::kSampleS, true);
        }
        sol->SetInterpolationBasis(basis);
    }
};

FourPortSweep& Fixture(bool delayed)
{
    static FourPortSweep plain(false), line(true);
    return delayed ? line : plain;
}

void PerPoint(benchmark::State& state)
{
    state.counters["ns/point"] = benchmark::Counter(static_cast<double>(state.iterations()) * kOutput,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FindDataPointFourPort(benchmark::State& state)
{
    FourPortSweep& s = Fixture(state.range(0) != 0);
    s.sol->ClearInterpolatedPoints();
    for (auto _ : state) {
        for (int k = 0; k < kOutput; ++k)
            benchmark::DoNotOptimize(s.sol->FindDataPoint(Output(k), 0.0, true));
        state.PauseTiming();
        s.sol->ClearInterpolatedPoints();
        state.ResumeTiming();
    }
    // Every lookup gave a point with the basis' S.
    int found = 0;
    for (int k = 0; k < kOutput; ++k) {
        CNetworkData* p = s.sol->FindDataPoint(Output(k), 0.0, true);
        found += p != nullptr && p->GetSMatrix(false) != nullptr ? 1 : 0;
    }
    s.sol->ClearInterpolatedPoints();
    state.counters["found"] = found;
    PerPoint(state);
}
BENCHMARK(BM_FindDataPointFourPort)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The reference: the basis evaluated at the same frequencies into one point.
void BM_BasisEvaluateFourPort(benchmark::State& state)
{
    FourPortSweep& s = Fixture(state.range(0) != 0);
    CKreltModalData point(s.sol.get(), kLo);
    for (auto _ : state) {
        for (int k = 0; k < kOutput; ++k) {
            point.SetFrequency(Output(k));
            benchmark::DoNotOptimize(s.basis->Evaluate(&point));
        }
    }
    PerPoint(state);
}
BENCHMARK(BM_BasisEvaluateFourPort)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
