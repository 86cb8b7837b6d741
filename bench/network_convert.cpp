// Network data conversions over a 10,000-frequency sweep with complex port impedances:
// renormalisation from S (S -> S' at new references, no Y held), S -> Y and S -> Z, on
// modal and terminal points, 4 and 16 ports. Each has a "Reference" twin: a plain scalar
// loop of the same formulas on std::complex, its buffers made once, in this program.
// The counter allocs/point counts heap allocations per converted point.
#include <benchmark/benchmark.h>

#include "bench/network_reference.h"

#include <atomic>
#include <complex>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "network/ComplexEigen.h"
#include "network/NetworkDataSolution.h"
#include "network/NetworkTerminalSolution.h"


namespace {

// Times Y, Z and renormalised S conversions over whole sweeps, once through the network library
// and once through flat loops, plus one eigenvalue solve. Sweep builds the solutions and keeps
// plain pointers to their points; Renormalize and Derive walk these and give the change in the
// allocation counter to Report. PlainSweep keeps its matrices in flat arrays, which PlainCayley
// turns into normalised Y, Z or S through PlainSolve. All random data come from fixed seeds and
// are made before the timed loop. The reference renormalisation writes its result over S, so each
// pass starts from the one before, while PlainDerive leaves S alone and fills a separate array.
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
    // Carries over the frequency alone: the matrices and impedances of p do not reach the new
    // point.
    CNetworkData* CreateDataPointCopy(const CNetworkData* p) override { return new CNetworkModalData(this, p->GetFrequency()); }
    CNetworkData* CreateDataPoint(double f) override { return new CNetworkModalData(this, f); }
    CNetworkData* CreateEmptyDataPoint() override { return new CNetworkModalData(); }
};

// Each real and imaginary part lies between -scale and scale. The generator comes in by reference
// and moves on with every element, so successive calls with one generator give different matrices.
ComplexMatrix RandomMatrix(int n, std::mt19937& gen, double scale)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ComplexMatrix m(n, n);
    for (int k = 0; k < m.Size(); ++k)
        m.Data()[k] = AComplex(scale * u(gen), scale * u(gen));
    return m;
}

// Port 0 gets 40 + 5i, port 1 gets 41 - 8i, and port 7 starts the real parts again at 40 - 8i. The
// real part stays within 40 to 46, so no port has a zero impedance to divide by.
ComplexVector PortImpedances(int n)
{
    ComplexVector zp(n);
    for (int i = 0; i < n; ++i)
        zp[i] = AComplex(40.0 + i % 7, (i % 2 ? -8.0 : 5.0));
    return zp;
}

// Two sets of complex references the renormalisations alternate between.
void Targets(int n, ComplexVector& a, ComplexVector& b)
{
    // The callers pass empty vectors, so the size has to be set before the loop writes by index.
    // Ports 0 and 1 get 25 - 10i and 26 - 10i in a, 50 + 3i and 50 + 4i in b.
    a.Resize(n);
    b.Resize(n);
    for (int i = 0; i < n; ++i) {
        a[i] = AComplex(25.0 + i, -10.0);
        b[i] = AComplex(50.0, 3.0 + i);
    }
}

// A sweep of modal or terminal points holding S and complex references (a diagonal Zr for
// terminal points unless full is asked for: then one full matrix, the same at every point).
struct Sweep {
    BenchModalSolution modal;
    CNetworkTerminalSolution terminal;
    std::vector<CNetworkData*> points;

    // Both solutions are members, but only one is filled: for a terminal sweep the modal one is
    // built with 0 ports and stays unused. The pointers in points belong to the filled solution,
    // so they must not be used after the Sweep is gone.
    Sweep(int n, bool isTerminal, bool full = false) : modal(isTerminal ? 0 : n)
    {
        // The seed depends on n alone, so modal and terminal sweeps of one size draw the same S
        // matrices. With a full Zr the generator is used for that first, and the S values differ.
        std::mt19937 gen(42u + n);
        const ComplexVector zp = PortImpedances(n);
        if (isTerminal) {
            std::vector<NetworkMatrixEntry*> entries;
            for (int i = 0; i < n; ++i)
                entries.push_back(new NetworkMatrixEntry(AString(L"T" + std::to_wstring(i)), 0));
            terminal.SetMatrixEntries(entries, false);
        }
        // In the full case every element gets parts of up to 3 in size. The port impedance is then
        // added on the diagonal, whose real parts so stay at 37 or more.
        ComplexMatrix zr = full ? RandomMatrix(n, gen, 3.0) : ComplexMatrix(n, n);
        for (int i = 0; i < n; ++i)
            zr[i][i] += zp[i];
        for (int k = 0; k < kFrequencies; ++k) {
            // Runs from 1 MHz to 10 GHz in steps of 1 MHz. Each value is different, so each turn
            // asks for a point of its own, and none lies at zero frequency.
            const double f = 1e6 * (k + 1);
            CNetworkData* p = isTerminal ? terminal.GetOrCreateDataPoint(f) : modal.GetOrCreateDataPoint(f);
            // The scale shrinks with n to keep I + S and I - S invertible. For n = 4 each part is
            // at most 0.1, so an element is at most 0.141 in magnitude and a row sums to at most
            // 0.566, below the 1 of the identity.
            p->SetSMatrix(new ComplexMatrix(RandomMatrix(n, gen, 0.4 / n)), false);
            // zr is a local that serves every point and ends with this constructor, so it is
            // passed by address with true, unlike the heap objects passed with false. A point must
            // not be left holding its address.
            if (isTerminal)
                static_cast<CNetworkTerminalData*>(p)->SetPortImpedance(&zr, true);
            else
                static_cast<CNetworkModalData*>(p)->SetPortImpedance(new ComplexVector(zp), false);
            points.push_back(p);
        }
    }
};

// An item is one converted point, so the rate reads as points per second. With 50 iterations,
// 1,000,000 allocations over 500,000 points would show as 2 per point.
void Report(benchmark::State& state, long allocations)
{
    state.SetItemsProcessed(state.iterations() * kFrequencies);
    state.counters["allocs/point"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() * kFrequencies);
}

// Renormalisation of every point from S (no Y held), alternating between two reference sets.
void Renormalize(benchmark::State& state, bool isTerminal, bool full)
{
    const int n = static_cast<int>(state.range(0));
    Sweep sweep(n, isTerminal, full);
    ComplexVector a, b;
    Targets(n, a, b);
    bool flip = false;
    // Read after the sweep and the targets are built, so that their allocations stay out of the
    // count.
    const long before = netbench::g_allocations.load();
    for (auto _ : state) {
        // The first pass goes to a, the next to b, and so on. Consecutive passes thus never ask
        // for the same references, which would make the conversion trivial.
        flip = !flip;
        for (CNetworkData* p : sweep.points)
            benchmark::DoNotOptimize(p->Renormalize(flip ? a : b));
    }
    Report(state, netbench::g_allocations.load() - before);
}

void BM_ModalRenormalize(benchmark::State& state) { Renormalize(state, false, false); }
void BM_TerminalRenormalize(benchmark::State& state) { Renormalize(state, true, false); }
void BM_TerminalRenormalizeFullZr(benchmark::State& state) { Renormalize(state, true, true); }

// Y (kind 2) or Z (kind 4) derived from S at every point (the derived matrix dropped first).
void Derive(benchmark::State& state, bool isTerminal, int kind)
{
    const int n = static_cast<int>(state.range(0));
    Sweep sweep(n, isTerminal);
    const long before = netbench::g_allocations.load();
    for (auto _ : state) {
        for (CNetworkData* p : sweep.points) {
            if (kind == 2) {
                p->SetYMatrix(nullptr, false);
                benchmark::DoNotOptimize(p->GetYMatrix(true));
            } else {
                p->SetZMatrix(nullptr, false);
                benchmark::DoNotOptimize(p->GetZMatrix(true));
            }
        }
    }
    Report(state, netbench::g_allocations.load() - before);
}

void BM_ModalSToY(benchmark::State& state) { Derive(state, false, 2); }
void BM_ModalSToZ(benchmark::State& state) { Derive(state, false, 4); }
void BM_TerminalSToY(benchmark::State& state) { Derive(state, true, 2); }
void BM_TerminalSToZ(benchmark::State& state) { Derive(state, true, 4); }

// ---- the plain reference: the same formulas on std::complex ----------------------------

using netbench::C;
using netbench::PlainSolve;


// X := (I + s·M)⁻¹·(I − s·M) into B (A is scratch).
bool PlainCayley(const C* M, int n, double s, C* A, C* B)
{
    // With n = 1 and M = 0.2, s = 1 gives A = 1.2 and B = 0.8, so the result is 0.667; s = -1
    // swaps the two and gives 1.5. M is still being read while A and B are written, so it must not
    // share storage with either.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const C id = i == j ? 1.0 : 0.0;
            A[i * n + j] = id + s * M[i * n + j];
            B[i * n + j] = id - s * M[i * n + j];
        }
    return PlainSolve(A, B, n);
}

// S and out hold the matrices back to back, row by row: the one for frequency f starts at f·n·n. A
// and B have room for a single matrix and are reused by every point, so a result must be taken out
// of B before the next solve.
struct PlainSweep {
    int n;
    std::vector<C> S, zp, out, A, B;

    explicit PlainSweep(int size) : n(size)
    {
        std::mt19937 gen(42u + n);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        const double scale = 0.4 / n;
        S.resize(static_cast<size_t>(kFrequencies) * n * n);
        for (C& v : S) {
            // Drawn in its own statement so that the real part takes the first number; two draws
            // in one argument list would have no fixed order.
            const double re = scale * u(gen);
            v = C(re, scale * u(gen));
        }
        const ComplexVector z = PortImpedances(n);
        for (int i = 0; i < n; ++i)
            zp.push_back(C(z[i].re, z[i].im));
        out.resize(S.size());
        A.resize(static_cast<size_t>(n) * n);
        B.resize(static_cast<size_t>(n) * n);
    }
};

// Y from S with the old references, then S at the new ones: S = (I + ȳ')⁻¹·(I − ȳ'),
// ȳ' = √z'_j·Y·√z'_k, Y = (I + S)⁻¹·(I − S) / (√z_j·√z_k).
void BM_RenormalizeReference(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    PlainSweep w(n);
    ComplexVector a, b;
    Targets(n, a, b);
    std::vector<C> zOld(w.zp), zNew(static_cast<size_t>(n)), sOld(static_cast<size_t>(n)), sNew(static_cast<size_t>(n));
    std::vector<C> y(static_cast<size_t>(n) * n);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        for (int i = 0; i < n; ++i)
            zNew[static_cast<size_t>(i)] = flip ? C(a[i].re, a[i].im) : C(b[i].re, b[i].im);
        for (int f = 0; f < kFrequencies; ++f) {
            C* S = w.S.data() + static_cast<size_t>(f) * n * n;
            for (int i = 0; i < n; ++i) {
                // The roots are taken again for every frequency, although the references change
                // only between passes, so their cost is part of each point.
                sOld[static_cast<size_t>(i)] = std::sqrt(zOld[static_cast<size_t>(i)]);
                sNew[static_cast<size_t>(i)] = std::sqrt(zNew[static_cast<size_t>(i)]);
            }
            if (!PlainCayley(S, n, 1.0, w.A.data(), w.B.data()))
                continue;
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < n; ++k) {
                    // One port with S = 0.2 at 50 ohms: B is 0.667 and Y is 0.0133. At a new
                    // reference of 25 ohms y becomes 0.333, and the second solve gives S = 0.667 /
                    // 1.333 = 0.5. y needs its own buffer because that solve overwrites both A and
                    // B.
                    const C Y = w.B[static_cast<size_t>(j * n + k)] / (sOld[static_cast<size_t>(j)] * sOld[static_cast<size_t>(k)]);
                    y[static_cast<size_t>(j * n + k)] = sNew[static_cast<size_t>(j)] * Y * sNew[static_cast<size_t>(k)];
                }
            if (PlainCayley(y.data(), n, 1.0, w.A.data(), w.B.data()))
                std::copy(w.B.begin(), w.B.end(), S);
        }
        // S now refers to the new impedances, so the next pass must start from them; otherwise it
        // would undo the wrong roots.
        zOld = zNew;
        benchmark::DoNotOptimize(w.S.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrequencies);
}

// Y = (I + S)⁻¹·(I − S) / (√z_j·√z_k), or Z = (I − S)⁻¹·(I + S)·√z_j·√z_k, per point.
void PlainDerive(benchmark::State& state, bool toY)
{
    const int n = static_cast<int>(state.range(0));
    PlainSweep w(n);
    std::vector<C> s(static_cast<size_t>(n));
    for (auto _ : state) {
        for (int f = 0; f < kFrequencies; ++f) {
            const size_t at = static_cast<size_t>(f) * n * n;
            for (int i = 0; i < n; ++i)
                s[static_cast<size_t>(i)] = std::sqrt(w.zp[static_cast<size_t>(i)]);
            // The sign picks the quantity: +1 leaves normalised Y in B, -1 normalised Z. For S =
            // 0.2 at 50 ohms these are 0.667 and 1.5, which the loop below turns into Y = 0.667 /
            // 50 = 0.0133 and Z = 1.5 · 50 = 75.
            PlainCayley(w.S.data() + at, n, toY ? 1.0 : -1.0, w.A.data(), w.B.data());
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < n; ++k) {
                    const C x = w.B[static_cast<size_t>(j * n + k)];
                    const C r = s[static_cast<size_t>(j)] * s[static_cast<size_t>(k)];
                    w.out[at + static_cast<size_t>(j * n + k)] = toY ? x / r : x * r;
                }
        }
        benchmark::DoNotOptimize(w.out.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrequencies);
}

void BM_SToYReference(benchmark::State& state) { PlainDerive(state, true); }
void BM_SToZReference(benchmark::State& state) { PlainDerive(state, false); }

// Solves the same constant 64 by 64 matrix in every iteration, so the time shown is for one solve
// and not for a sweep.
void BM_Eigen64(benchmark::State& state)
{
    std::mt19937 gen(3);
    const ComplexMatrix a = RandomMatrix(64, gen, 1.0);
    ComplexVector w(64);
    ComplexMatrix v;
    for (auto _ : state)
        benchmark::DoNotOptimize(SolveComplexEigen(a, w, v, true, true, false));
}

}  // namespace

BENCHMARK(BM_ModalRenormalize)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalRenormalize)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalRenormalizeFullZr)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenormalizeReference)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModalSToY)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalSToY)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SToYReference)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModalSToZ)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalSToZ)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SToZReference)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Eigen64)->Unit(benchmark::kMicrosecond);
