// Network quantities for reports: GetComplexValue of S(2,1) over a 10,000-frequency sweep
// of a 2-port and a 16-port modal solution, plain and with the option Zo=75 (renormalised
// for the one value), beside plain reference loops of the same work in this program (a
// map lookup by frequency, and that lookup with the two-solve renormalisation on
// std::complex). The counter allocs/value counts heap allocations per value after the
// first pass.
#include <benchmark/benchmark.h>

#include "bench/network_reference.h"

#include <atomic>
#include <complex>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <vector>

#include "network/NetworkDataPostProcessor.h"
#include "network/NetworkModalSolution.h"
#include "platform/host/design/SimValue.h"
#include "platform/host/values/Variable.h"


namespace {

constexpr int kFrequencies = 10000;

double Frequency(int k)
{
    return 1e6 * (k + 1);
}

struct Fixture {
    CNetworkModalSolution solution;
    std::unique_ptr<CNetworkDataPostProcessor> pp;

    explicit Fixture(int n) : solution(Names(n), std::vector<int>(static_cast<size_t>(n), 1))
    {
        std::mt19937 gen(5u + n);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (int k = 0; k < kFrequencies; ++k) {
            auto* p = static_cast<CNetworkModalData*>(solution.GetOrCreateDataPoint(Frequency(k)));
            ComplexMatrix S(n, n);
            for (int e = 0; e < S.Size(); ++e)
                S.Data()[e] = AComplex(0.4 / n * u(gen), 0.4 / n * u(gen));
            p->SetSMatrix(new ComplexMatrix(S), false);
            p->SetPortImpedance(new ComplexVector(n, AComplex(50)), false);
        }
        pp = std::make_unique<CNetworkDataPostProcessor>(std::map<AString, CNetworkDataSolution*>{{AString(), &solution}},
                                                         false);
    }
    static std::vector<AString> Names(int n)
    {
        std::vector<AString> names;
        for (int i = 0; i < n; ++i)
            names.push_back(AString(L"P" + std::to_wstring(i + 1)));
        return names;
    }
};

void Sweep(benchmark::State& state, const wchar_t* name)
{
    Fixture fx(static_cast<int>(state.range(0)));
    Variable* f = Value::GetIntrinsicVariable(AString(L"F"));
    const SimValue value(AString(name), true);
    auto pass = [&] {
        for (int k = 0; k < kFrequencies; ++k) {
            f->SetValue(Frequency(k));
            benchmark::DoNotOptimize(fx.pp->GetComplexValue(value));
        }
    };
    pass();
    const long before = netbench::g_allocations.load();
    for (auto _ : state)
        pass();
    state.SetItemsProcessed(state.iterations() * kFrequencies);
    state.counters["allocs/value"] =
        static_cast<double>(netbench::g_allocations.load() - before) / static_cast<double>(state.iterations() * kFrequencies);
}

void BM_QuantityPlain(benchmark::State& state) { Sweep(state, L"S(2,1)"); }
void BM_QuantityWithZo(benchmark::State& state) { Sweep(state, L"S(2,1,Zo=75)"); }

// ---- plain reference loops ---------------------------------------------------------------

using netbench::C;
using netbench::PlainSolve;

// A map from frequency to the S matrix; the value is element (1, 0), as given or after
// renormalising the point from 50 to 75 Ω (ȳ = (I + S)⁻¹(I − S), ȳ' = ȳ·75/50, S' from ȳ').
void Reference(benchmark::State& state, bool renormalise)
{
    const int n = static_cast<int>(state.range(0));
    std::mt19937 gen(5u + n);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::map<double, std::vector<C>> points;
    for (int k = 0; k < kFrequencies; ++k) {
        std::vector<C> S(static_cast<size_t>(n) * n);
        for (C& v : S) {
            const double re = 0.4 / n * u(gen);
            v = C(re, 0.4 / n * u(gen));
        }
        points.emplace(Frequency(k), std::move(S));
    }
    std::vector<C> A(static_cast<size_t>(n) * n), B(A);
    for (auto _ : state) {
        for (int k = 0; k < kFrequencies; ++k) {
            const auto it = points.find(Frequency(k));
            const std::vector<C>& S = it->second;
            C value = S[static_cast<size_t>(n)];
            if (renormalise) {
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j) {
                        const C id = i == j ? 1.0 : 0.0;
                        A[static_cast<size_t>(i * n + j)] = id + S[static_cast<size_t>(i * n + j)];
                        B[static_cast<size_t>(i * n + j)] = id - S[static_cast<size_t>(i * n + j)];
                    }
                PlainSolve(A.data(), B.data(), n);
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j) {
                        const C y = B[static_cast<size_t>(i * n + j)] * 1.5;
                        const C id = i == j ? 1.0 : 0.0;
                        A[static_cast<size_t>(i * n + j)] = id + y;
                        B[static_cast<size_t>(i * n + j)] = id - y;
                    }
                PlainSolve(A.data(), B.data(), n);
                value = B[static_cast<size_t>(n)];
            }
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrequencies);
}

void BM_QuantityPlainReference(benchmark::State& state) { Reference(state, false); }
void BM_QuantityWithZoReference(benchmark::State& state) { Reference(state, true); }

}  // namespace

BENCHMARK(BM_QuantityPlain)->Arg(2)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuantityPlainReference)->Arg(2)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuantityWithZo)->Arg(2)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuantityWithZoReference)->Arg(2)->Arg(16)->Unit(benchmark::kMillisecond);
