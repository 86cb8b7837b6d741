// Network data conversions: S -> Y -> Z derivation and renormalisation to complex port
// impedances over a 10,000-frequency sweep, and the eigen-decomposition of a 64x64 matrix.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "network/ComplexEigen.h"
#include "network/NetworkDataSolution.h"
#include "network/NetworkTerminalSolution.h"

namespace {

constexpr int kFrequencies = 10000;

class BenchModalSolution : public CNetworkDataSolution {
public:
    explicit BenchModalSolution(int n)
    {
        std::vector<NetworkMatrixEntry*> entries;
        for (int i = 0; i < n; ++i)
            entries.push_back(new NetworkMatrixEntry(AString(L"P" + std::to_wstring(i)), 1, 0));
        SetMatrixEntries(entries, false);
    }
    CNetworkDataSolution* Clone() const override { return nullptr; }
    CNetworkData* GetDataPoint(double f, double t, bool i) override { return FindDataPoint(f, t, i); }
    CNetworkData* CreateDataPointCopy(const CNetworkData* p) override { return new CNetworkModalData(this, p->GetFrequency()); }
    CNetworkData* CreateDataPoint(double f) override { return new CNetworkModalData(this, f); }
    CNetworkData* CreateEmptyDataPoint() override { return new CNetworkModalData(); }
};

ComplexMatrix RandomMatrix(int n, std::mt19937& gen, double scale)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ComplexMatrix m(n, n);
    for (int k = 0; k < m.Size(); ++k)
        m.Data()[k] = AComplex(scale * u(gen), scale * u(gen));
    return m;
}

// Distinct points held at once: the whole sweep for small matrices; for 64 ports the sweep
// cycles through fewer points so that the benchmark stays within a few hundred megabytes.
int PoolSize(int n)
{
    return n <= 16 ? kFrequencies : 256;
}

std::vector<CNetworkModalData*> MakePoints(BenchModalSolution& sol, int n)
{
    std::mt19937 gen(42u + n);
    ComplexVector zp(n);
    for (int i = 0; i < n; ++i)
        zp[i] = AComplex(40.0 + i % 7, (i % 2 ? -8.0 : 5.0));
    std::vector<CNetworkModalData*> points;
    for (int k = 0; k < PoolSize(n); ++k) {
        auto* p = static_cast<CNetworkModalData*>(sol.GetOrCreateDataPoint(1e6 * (k + 1)));
        p->SetSMatrix(new ComplexMatrix(RandomMatrix(n, gen, 0.4 / n)), false);
        p->SetPortImpedance(new ComplexVector(zp), false);
        points.push_back(p);
    }
    return points;
}

// Per point (holding S and complex port impedances): Y and Z derived from S.
void BM_ModalSYZ(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    BenchModalSolution sol(n);
    std::vector<CNetworkModalData*> points = MakePoints(sol, n);
    for (auto _ : state) {
        for (int f = 0; f < kFrequencies; ++f) {
            CNetworkModalData* p = points[static_cast<size_t>(f) % points.size()];
            p->SetYMatrix(nullptr, false);
            p->SetZMatrix(nullptr, false);
            benchmark::DoNotOptimize(p->GetYMatrix(true));
            benchmark::DoNotOptimize(p->GetZMatrix(true));
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrequencies);
}

// The same conversion repeated on one point: the arithmetic without the memory traffic of a sweep.
void BM_ModalSYZOnePoint(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    BenchModalSolution sol(n);
    std::mt19937 gen(1);
    auto* p = static_cast<CNetworkModalData*>(sol.GetOrCreateDataPoint(1e9));
    p->SetSMatrix(new ComplexMatrix(RandomMatrix(n, gen, 0.4 / n)), false);
    p->SetPortImpedance(new ComplexVector(n, AComplex(45.0, -6.0)), false);
    for (auto _ : state) {
        p->SetYMatrix(nullptr, false);
        p->SetZMatrix(nullptr, false);
        benchmark::DoNotOptimize(p->GetYMatrix(true));
        benchmark::DoNotOptimize(p->GetZMatrix(true));
    }
    state.SetItemsProcessed(state.iterations());
}

// Per point holding only Y: S and then Z derived (Z from S, the first route).
void BM_ModalYToSZ(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    BenchModalSolution sol(n);
    std::vector<CNetworkModalData*> points = MakePoints(sol, n);
    for (CNetworkModalData* p : points) {
        p->GetYMatrix(true);
        p->SetYDerived(false);
    }
    for (auto _ : state) {
        for (int f = 0; f < kFrequencies; ++f) {
            CNetworkModalData* p = points[static_cast<size_t>(f) % points.size()];
            p->SetSMatrix(nullptr, false);
            p->SetZMatrix(nullptr, false);
            benchmark::DoNotOptimize(p->GetSMatrix(true));
            benchmark::DoNotOptimize(p->GetZMatrix(true));
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrequencies);
}

// Per point: the port impedances are changed to complex values and S is derived again.
void BM_ModalRenormalize(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    BenchModalSolution sol(n);
    std::vector<CNetworkModalData*> points = MakePoints(sol, n);
    ComplexVector a(n), b(n);
    for (int i = 0; i < n; ++i) {
        a[i] = AComplex(25.0 + i, -10.0);
        b[i] = AComplex(50.0, 3.0 + i);
    }
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        for (int f = 0; f < kFrequencies; ++f)
            benchmark::DoNotOptimize(points[static_cast<size_t>(f) % points.size()]->Renormalize(flip ? a : b));
    }
    state.SetItemsProcessed(state.iterations() * kFrequencies);
}

// Terminal data with a full complex reference matrix: S -> Y through Zr^-1/2 (eigen-decomposition).
void BM_TerminalSToY(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CNetworkTerminalSolution sol;
    std::vector<NetworkMatrixEntry*> entries;
    for (int i = 0; i < n; ++i)
        entries.push_back(new NetworkMatrixEntry(AString(L"T" + std::to_wstring(i)), 0));
    sol.SetMatrixEntries(entries, false);
    std::mt19937 gen(7);
    ComplexMatrix zr = RandomMatrix(n, gen, 3.0);
    for (int i = 0; i < n; ++i)
        zr[i][i] += AComplex(50.0, 2.0);
    auto* p = static_cast<CNetworkTerminalData*>(sol.GetOrCreateDataPoint(1e9));
    p->SetSMatrix(new ComplexMatrix(RandomMatrix(n, gen, 0.4 / n)), false);
    p->SetPortImpedance(&zr, true);
    for (auto _ : state) {
        p->SetYMatrix(nullptr, false);
        benchmark::DoNotOptimize(p->GetYMatrix(true));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Eigen64(benchmark::State& state)
{
    std::mt19937 gen(3);
    const ComplexMatrix a = RandomMatrix(64, gen, 1.0);
    ComplexVector w(64);
    ComplexMatrix v;
    for (auto _ : state)
        benchmark::DoNotOptimize(SolveComplexEigen(a, w, v, true, true, false));
}

void BM_MatrixSqrt64(benchmark::State& state)
{
    std::mt19937 gen(5);
    ComplexMatrix a = RandomMatrix(64, gen, 3.0);
    for (int i = 0; i < 64; ++i)
        a[i][i] += AComplex(50.0, 2.0);
    ComplexMatrix r;
    for (auto _ : state)
        benchmark::DoNotOptimize(ComplexMatrixSqrt(a, r));
}

}  // namespace

BENCHMARK(BM_ModalSYZ)->Arg(2)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModalSYZOnePoint)->Arg(2)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModalYToSZ)->Arg(2)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModalRenormalize)->Arg(2)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalSToY)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Eigen64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatrixSqrt64)->Unit(benchmark::kMicrosecond);
