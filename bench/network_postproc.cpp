// Circuit modal data over a 10,000-frequency sweep: power-wave renormalisation to complex
// reference impedances (Renormalize: Y, then S at the new references) beside a plain scalar
// loop of the same formulas on std::complex in this program, and post-processed lookups of
// a modal solution (first pass: copy and renormalise every point; cached pass: the lookup).
// The counter allocs/point counts heap allocations per point.
#include <benchmark/benchmark.h>

#include "bench/network_reference.h"

#include <atomic>
#include <complex>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "network/NetworkModalSolution.h"


namespace {

constexpr int kFrequencies = 10000;

std::vector<AString> PortNames(int n)
{
    std::vector<AString> names;
    for (int i = 0; i < n; ++i)
        names.push_back(AString(L"P" + std::to_wstring(i + 1)));
    return names;
}

ComplexVector References(int n, double shift)
{
    ComplexVector z(n);
    for (int i = 0; i < n; ++i)
        z[i] = AComplex(40.0 + shift + i % 5, (i % 2 ? -9.0 : 6.0) + shift);
    return z;
}

// Random passive-looking S matrices at every frequency, complex references.
template <class Solution>
void Fill(Solution& sol, int n)
{
    std::mt19937 gen(11u + n);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const ComplexVector z = References(n, 0.0);
    for (int k = 0; k < kFrequencies; ++k) {
        auto* p = static_cast<CNetworkModalData*>(sol.GetOrCreateDataPoint(1e6 * (k + 1)));
        ComplexMatrix S(n, n);
        for (int e = 0; e < S.Size(); ++e)
            S.Data()[e] = AComplex(0.4 / n * u(gen), 0.4 / n * u(gen));
        p->SetSMatrix(new ComplexMatrix(S), false);
        p->SetPortImpedance(new ComplexVector(z), false);
    }
}

void Report(benchmark::State& state, long allocations)
{
    state.SetItemsProcessed(state.iterations() * kFrequencies);
    state.counters["allocs/point"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() * kFrequencies);
}

void BM_CircuitRenormalize(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CCircuitNetworkModalSolution sol(PortNames(n), std::vector<int>(static_cast<size_t>(n), 1));
    Fill(sol, n);
    const ComplexVector a = References(n, 15.0), b = References(n, 0.0);
    bool flip = false;
    const long before = netbench::g_allocations.load();
    for (auto _ : state) {
        flip = !flip;
        benchmark::DoNotOptimize(sol.RenormalizeAll(flip ? a : b, false));
    }
    Report(state, netbench::g_allocations.load() - before);
}

// ---- the plain reference: the same formulas on std::complex ----------------------------

using netbench::C;
using netbench::PlainSolve;


// Y = R^1/2·(S·Zr + Zr*)⁻¹·(I − S)·R^-1/2 at the old references, then
// S' = (I − B)·(I + A)⁻¹ at the new ones, A = Zr'·R'^-1/2·Y·R'^1/2, B with conj(Zr').
void BM_CircuitRenormalizeReference(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::mt19937 gen(11u + n);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<C> S(static_cast<size_t>(kFrequencies) * n * n);
    for (C& v : S) {
        const double re = 0.4 / n * u(gen);
        v = C(re, 0.4 / n * u(gen));
    }
    const ComplexVector za = References(n, 15.0), zb = References(n, 0.0);
    std::vector<C> zOld(static_cast<size_t>(n)), zNew(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        zOld[static_cast<size_t>(i)] = C(zb[i].re, zb[i].im);
    std::vector<C> A(static_cast<size_t>(n) * n), B(A), Y(A);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        const ComplexVector& target = flip ? za : zb;
        for (int i = 0; i < n; ++i)
            zNew[static_cast<size_t>(i)] = C(target[i].re, target[i].im);
        for (int f = 0; f < kFrequencies; ++f) {
            C* s = S.data() + static_cast<size_t>(f) * n * n;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    const size_t k = static_cast<size_t>(i * n + j);
                    A[k] = s[k] * zOld[static_cast<size_t>(j)] + (i == j ? std::conj(zOld[static_cast<size_t>(i)]) : 0.0);
                    B[k] = (i == j ? 1.0 : 0.0) - s[k];
                }
            if (!PlainSolve(A.data(), B.data(), n))
                continue;
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < n; ++k)
                    Y[static_cast<size_t>(j * n + k)] =
                        B[static_cast<size_t>(j * n + k)] *
                        std::sqrt(zOld[static_cast<size_t>(j)].real() / zOld[static_cast<size_t>(k)].real());
            // S'·(I + A) = I − B, as (I + A)ᵀ·S'ᵀ = (I − B)ᵀ.
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    const C zj = zNew[static_cast<size_t>(j)];
                    const double w = std::sqrt(std::fabs(zj.real() * zNew[static_cast<size_t>(i)].real())) / zj.real();
                    const C y = Y[static_cast<size_t>(j * n + i)] * w;
                    A[static_cast<size_t>(i * n + j)] = (i == j ? 1.0 : 0.0) + zj * y;
                    B[static_cast<size_t>(i * n + j)] = (i == j ? 1.0 : 0.0) - std::conj(zj) * y;
                }
            if (!PlainSolve(A.data(), B.data(), n))
                continue;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    s[i * n + j] = B[static_cast<size_t>(j * n + i)];
        }
        zOld = zNew;
        benchmark::DoNotOptimize(S.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrequencies);
}

// Post-processed lookups with a renormalising setup: the first pass makes every copy, the
// cached pass finds them.
void Lookups(benchmark::State& state, bool cached)
{
    const int n = static_cast<int>(state.range(0));
    CNetworkModalSolution sol(PortNames(n), std::vector<int>(static_cast<size_t>(n), 1));
    Fill(sol, n);
    CNetworkPostprocSetup setup(std::vector<int>(static_cast<size_t>(n), 1));
    const ComplexVector z = References(n, 10.0);
    setup.SetDefaults(true, &z, nullptr);
    sol.SetPostprocessing(&setup);
    std::vector<double> freqs;
    sol.GetFrequencies(freqs, false);
    for (double f : freqs)
        sol.FindDataPoint(f, 0, false);
    const long before = netbench::g_allocations.load();
    for (auto _ : state) {
        if (!cached)
            sol.ClearPostprocessedData();
        for (double f : freqs)
            benchmark::DoNotOptimize(sol.FindDataPoint(f, 0, false));
    }
    Report(state, netbench::g_allocations.load() - before);
}

void BM_LookupFirstPass(benchmark::State& state) { Lookups(state, false); }
void BM_LookupCachedPass(benchmark::State& state) { Lookups(state, true); }

}  // namespace

BENCHMARK(BM_CircuitRenormalize)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CircuitRenormalizeReference)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupFirstPass)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupCachedPass)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
