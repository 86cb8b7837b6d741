// The interpolation basis of a field-solver sweep: the S matrix of a four-port evaluated at
// 1,001 output frequencies from a basis of two 20-sample ranges (through the basis into a
// data point, and the range fit alone), beside a plain loop of linear interpolation between
// the same 40 samples in this program; the three characteristic-impedance vectors evaluated
// the same way; and building a 50-sample basis of a sixteen-port (range splits included).
// Argument 1: the four-port behind a line (not rational: a level per sample); 0: the
// rational four-port itself (its fractions end after 4 levels).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <complex>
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

std::unique_ptr<CKreltModalSolution> Solution(int n)
{
    auto sol = std::make_unique<CKreltModalSolution>();
    for (int i = 0; i < n; ++i)
        sol->PortNames().push_back(AString(L"P" + std::to_wstring(i + 1)));
    sol->PortModes().assign(static_cast<size_t>(n), 1);
    sol->BuildMatrixEntries();
    return sol;
}

ComplexVector Impedances(double f, double base)
{
    ComplexVector v(4);
    for (int i = 0; i < 4; ++i)
        v[i] = AComplex(base + 2.0 * i, 1.5e-9 * f);
    return v;
}

// A four-port sweep whose basis holds two ranges of 20 samples each: S and the three
// characteristic impedances, rational in frequency.
struct FourPortBasis {
    bool delayed;
    std::unique_ptr<CKreltModalSolution> sol = Solution(4);
    std::unique_ptr<CKreltInterpolator> basis = std::make_unique<CKreltInterpolator>(4);   // S
    std::unique_ptr<CKreltInterpolator> zBasis = std::make_unique<CKreltInterpolator>(4);  // Zpi, Zpv, Zvi
    std::vector<double> f;  // the samples, ascending

    explicit FourPortBasis(bool delayedS) : delayed(delayedS)
    {
        io::CBlock block;
        netio::WriteValue(block, L"LowSampleFreq", kLo);
        netio::WriteValue(block, L"HighSampleFreq", kHi);
        netio::WriteValue(block, L"NumSamples", kOutput);
        netio::WriteValue(block, L"NumRanges", 2);
        netio::WriteUnnamed(block, L"Ranges", std::vector<double>{kLo, 2e9, 0.0, 2e9, kHi, 0.0});
        basis->Read(block);
        zBasis->Read(block);
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 20; ++k)
                f.push_back(kLo + 1e9 * r + 1e9 * (k + 0.5) / 20);
        for (int k : rational_fixtures::CoarseToFine(40)) {
            auto* p = static_cast<CKreltModalData*>(sol->GetOrCreateDataPoint(f[static_cast<size_t>(k)]));
            p->SetSMatrix(new ComplexMatrix(rational_fixtures::CoupledFourPort(p->GetFrequency(), delayed)), false);
            ComplexVector zpi = Impedances(p->GetFrequency(), 45), zpv = Impedances(p->GetFrequency(), 55),
                          zvi = Impedances(p->GetFrequency(), 50);
            p->SetZpi(&zpi, true);
            p->SetZpv(&zpv, true);
            p->SetZvi(&zvi, true);
            basis->AddSamplePoint(p, CKreltInterpolator::kSampleS, true);
            zBasis->AddSamplePoint(p,
                                   CKreltInterpolator::kSampleZpi | CKreltInterpolator::kSampleZpv |
                                       CKreltInterpolator::kSampleZvi,
                                   true);
        }
    }
    static double Output(int k) { return kLo + (kHi - kLo) * k / (kOutput - 1); }
};

const FourPortBasis& Fixture(bool delayed = true)
{
    static FourPortBasis plain(false), line(true);
    return delayed ? line : plain;
}

void PerPoint(benchmark::State& state)
{
    state.counters["ns/point"] = benchmark::Counter(static_cast<double>(state.iterations()) * kOutput,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// S through the basis: range lookup, evaluation, a copy into the point.
void BM_BasisFourPortS(benchmark::State& state)
{
    const FourPortBasis& b = Fixture(state.range(0) != 0);
    CKreltModalData point(b.sol.get(), kLo);
    for (auto _ : state) {
        for (int k = 0; k < kOutput; ++k) {
            point.SetFrequency(FourPortBasis::Output(k));
            benchmark::DoNotOptimize(b.basis->Evaluate(&point));
        }
    }
    double worst = 0.0;
    for (int k = 0; k < kOutput; ++k) {
        point.SetFrequency(FourPortBasis::Output(k));
        b.basis->Evaluate(&point);
        const ComplexMatrix exact = rational_fixtures::CoupledFourPort(point.GetFrequency(), b.delayed);
        for (int e = 0; e < 16; ++e)
            worst = std::max(worst, ComplexAbs(point.GetSMatrix(false)->Data()[e] - exact.Data()[e]));
    }
    state.counters["max_abs_error"] = worst;
    PerPoint(state);
}
BENCHMARK(BM_BasisFourPortS)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// S from the range fit alone (what the basis evaluation spends on the fractions).
void BM_RangeFitFourPortS(benchmark::State& state)
{
    const FourPortBasis& b = Fixture(state.range(0) != 0);
    AdaptiveInterp* fits[2] = {b.basis->GetRangeFit(0), b.basis->GetRangeFit(1)};
    for (auto _ : state) {
        for (int k = 0; k < kOutput; ++k) {
            const double f = FourPortBasis::Output(k);
            benchmark::DoNotOptimize(fits[f <= 2e9 ? 0 : 1]->EvaluateMatrix(InterpKindS, f));
        }
    }
    state.counters["levels"] = fits[0]->Fits(InterpKindS)[0].Fraction()->LevelCount();
    PerPoint(state);
}
BENCHMARK(BM_RangeFitFourPortS)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The three impedance vectors, through a basis of their own.
void BM_BasisFourPortImpedances(benchmark::State& state)
{
    const FourPortBasis& b = Fixture();
    CKreltModalData point(b.sol.get(), kLo);
    for (auto _ : state) {
        for (int k = 0; k < kOutput; ++k) {
            point.SetFrequency(FourPortBasis::Output(k));
            benchmark::DoNotOptimize(b.zBasis->Evaluate(&point));
        }
    }
    double worst = 0.0;
    for (int k = 0; k < kOutput; ++k) {
        point.SetFrequency(FourPortBasis::Output(k));
        b.zBasis->Evaluate(&point);
        const ComplexVector exact = Impedances(point.GetFrequency(), 55);
        for (int e = 0; e < 4; ++e)
            worst = std::max(worst, ComplexAbs((*point.GetCharImpedance(CKreltModalData::kZpv))[e] - exact[e]));
    }
    state.counters["max_abs_error"] = worst;
    PerPoint(state);
}
BENCHMARK(BM_BasisFourPortImpedances)->Unit(benchmark::kMicrosecond);

// ---- the plain reference: linear interpolation between the same samples -------------------

void BM_ReferenceLinearFourPortS(benchmark::State& state)
{
    const FourPortBasis& b = Fixture();
    std::vector<std::complex<double>> samples;
    for (double f : b.f) {
        const ComplexMatrix S = rational_fixtures::CoupledFourPort(f, true);
        for (int e = 0; e < 16; ++e)
            samples.emplace_back(S.Data()[e].re, S.Data()[e].im);
    }
    std::vector<std::complex<double>> out(16);
    for (auto _ : state) {
        for (int k = 0; k < kOutput; ++k) {
            const double f = FourPortBasis::Output(k);
            size_t hi = static_cast<size_t>(std::upper_bound(b.f.begin(), b.f.end(), f) - b.f.begin());
            hi = std::clamp<size_t>(hi, 1, b.f.size() - 1);
            const double t = (f - b.f[hi - 1]) / (b.f[hi] - b.f[hi - 1]);
            const std::complex<double>* a = &samples[(hi - 1) * 16];
            const std::complex<double>* c = &samples[hi * 16];
            for (int e = 0; e < 16; ++e)
                out[static_cast<size_t>(e)] = a[e] + t * (c[e] - a[e]);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    }
    PerPoint(state);
}
BENCHMARK(BM_ReferenceLinearFourPortS)->Unit(benchmark::kMicrosecond);

// ---- building a basis -----------------------------------------------------------------------

// 50 counted samples of a sixteen-port (S, 256 elements) in coarse-to-fine order.
void BM_BuildBasisSixteenPort50(benchmark::State& state)
{
    auto sol = Solution(16);
    std::vector<double> f;
    for (int k : rational_fixtures::CoarseToFine(50)) {
        const double at = kLo + (kHi - kLo) * k / 49;
        f.push_back(at);
        auto* p = static_cast<CKreltModalData*>(sol->GetOrCreateDataPoint(at));
        ComplexMatrix S(16, 16);
        const ComplexMatrix block = rational_fixtures::CoupledFourPort(at);
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j)
                S(i, j) = block(i % 4, j % 4) * (1.0 / (1 + (i / 4) + (j / 4)));
        p->SetSMatrix(new ComplexMatrix(S), false);
    }
    int ranges = 0;
    for (auto _ : state) {
        CKreltInterpolator basis(16);
        basis.SetSampleBand(kLo, kHi);
        for (double at : f)
            basis.AddSamplePoint(sol->FindDataPoint(at, 0, false), CKreltInterpolator::kSampleAll, true);
        ranges = basis.GetNumRanges();
        benchmark::DoNotOptimize(basis.GetBasisSize());
    }
    state.counters["ranges"] = ranges;
}
BENCHMARK(BM_BuildBasisSixteenPort50)->Unit(benchmark::kMicrosecond);

}  // namespace
