// Port renormalisation to reference impedances. BM_ApplyAndDeriveS: the reference solutions
// of 10 variations copied into circuit network solutions holding Y at 10,000 frequencies
// (a reference point looked up per data point), then S derived from Y at those complex
// references, per point; BM_ApplyAndDeriveSReference does the same work as a plain loop on
// std::complex (binary search of the reference frequency, power-wave S through one
// solve), its buffers made once; BM_ApplyOnly times the lookup and copy alone.
// BM_BuildReferenceSolutions: 100 variations of 8 ports at
// 1,001 frequencies, own impedances only, reported per variation.
#include <benchmark/benchmark.h>

#include "bench/network_reference.h"

#include <algorithm>
#include <complex>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "network/NetworkModalSolution.h"
#include "network/PortRenormalizationTools.h"

namespace pr = PortRenormalization;

namespace {

// One pass of the apply benchmarks handles 10 x 10,000 = 100,000 data points, which is the item
// count they report.
constexpr int kVariations = 10;
constexpr int kFrequencies = 10000;

std::vector<AString> PortNames(int n)
{
    std::vector<AString> names;
    for (int i = 0; i < n; ++i)
        names.push_back(AString(L"P" + std::to_wstring(i + 1)));
    return names;
}

// Ascending from 1e6 in steps of 1e6. The binary search in the reference loop depends on this
// order.
std::vector<double> Frequencies(int count)
{
    std::vector<double> f;
    for (int k = 0; k < count; ++k)
        f.push_back(1e6 * (k + 1));
    return f;
}

// Real parts cycle through 30, 35, 40, 45, 50 and imaginary parts alternate between 7 and -12:
// port index 6 gets 35 + 7j, index 7 gets 40 - 12j. The real part stays positive, which the square
// roots of the power-wave formula need, and the nonzero imaginary part makes the conjugate matter.
AComplex OwnReference(int i) { return AComplex(30.0 + 5.0 * (i % 5), (i % 2 ? -12.0 : 7.0)); }

// For a double, std::to_wstring writes six decimals, so w at 3 gives w='3.000000' and a space.
// Values that differ only beyond the sixth decimal would share a key; the whole numbers used here
// do not.
AString KeyOf(const pr::Combination& c)
{
    std::wstring key;
    for (const auto& [name, value] : c)
        key += std::wstring(name.c_str()) + L"='" + std::to_wstring(value) + L"' ";
    return AString(key);
}

// Y of a passive-looking circuit: a random matrix with a strong diagonal.
ComplexMatrix RandomY(int n, std::mt19937& gen)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ComplexMatrix y(n, n);
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k)
            y[j][k] = AComplex(1e-3 * u(gen), 1e-3 * u(gen));
    // Real diagonal parts end up between 0.019 and 0.021, while each off-diagonal part stays
    // within 0.001 of zero. This keeps the matrices well away from singular at small n.
    for (int j = 0; j < n; ++j)
        y[j][j] += AComplex(0.02, 0.001 * j);
    return y;
}

// The solutions map holds plain pointers into owned, so it is valid only as long as this object
// lives. Both maps use the same keys, which ties each circuit solution to its reference solution.
struct Variations {
    pr::ReferenceMap refs;
    std::vector<std::unique_ptr<CCircuitNetworkModalSolution>> owned;
    pr::SolutionMap solutions;

    explicit Variations(int n)
    {
        pr::PortReferenceInputs in;
        in.names = PortNames(n);
        for (int i = 0; i < n; ++i)
            in.impedances.push_back(OwnReference(i));
        std::vector<double> values;
        for (int v = 0; v < kVariations; ++v)
            values.push_back(v + 1.0);
        const std::vector<double> freqs = Frequencies(kFrequencies);
        // Must run before the loop below, which makes one circuit solution for each entry found in
        // refs.
        pr::BuildReferenceSolutions(in, freqs, {{AString(L"w"), values}}, KeyOf, nullptr, refs);
        // The plain reference uses the same seed and also draws by variation, then by frequency,
        // so both benchmarks work on the same sequence of Y matrices.
        std::mt19937 gen(7u + n);
        for (const auto& entry : refs) {
            owned.push_back(std::make_unique<CCircuitNetworkModalSolution>(in.names, std::vector<int>(n, 1)));
            for (double f : freqs)
                owned.back()->GetOrCreateDataPoint(f)->SetYMatrix(new ComplexMatrix(RandomY(n, gen)), false);
            solutions[entry.first] = owned.back().get();
        }
    }
};

void BM_ApplyAndDeriveS(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // Built before the timed loop, so generating the matrices is not measured.
    Variations v(n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pr::ApplyReferenceImpedances(v.solutions, v.refs));
        for (auto& [key, solution] : v.solutions)
            for (auto it = solution->DataPointsBegin(); it != solution->DataPointsEnd(); ++it) {
                // Clears the S of the previous pass, so that GetSMatrix(true) has to derive it
                // from Y again instead of finding one already there.
                it->second->SetSMatrix(nullptr, false);
                benchmark::DoNotOptimize(it->second->GetSMatrix(true));
            }
    }
    state.SetItemsProcessed(state.iterations() * kVariations * kFrequencies);
}

// The reference lookup and copy alone (no S derived).
void BM_ApplyOnly(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Variations v(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(pr::ApplyReferenceImpedances(v.solutions, v.refs));
    state.SetItemsProcessed(state.iterations() * kVariations * kFrequencies);
}

// ---- the plain reference ---------------------------------------------------------------

using netbench::C;
using netbench::PlainSolve;

// Everything lies in flat arrays, one per variation: the matrix of frequency k starts at k * n * n
// and is stored by rows. At n = 16, Y and S each take 10 x 10,000 x 256 x 16 bytes, about 410 MB,
// so raising the constants is costly in memory.
void BM_ApplyAndDeriveSReference(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const size_t nn = static_cast<size_t>(n) * n;
    const std::vector<double> freqs = Frequencies(kFrequencies);
    // Per variation: reference impedances per frequency, Y and S per frequency.
    std::vector<std::vector<C>> zref(kVariations), Y(kVariations), S(kVariations);
    std::vector<std::vector<C>> zport(kVariations);
    std::mt19937 gen(7u + n);
    for (int v = 0; v < kVariations; ++v) {
        // The references are equal at every frequency but stored for each one, so that the lookup
        // and copy below do real work.
        for (int k = 0; k < kFrequencies; ++k)
            for (int i = 0; i < n; ++i)
                zref[v].push_back(C(OwnReference(i).re, OwnReference(i).im));
        for (int k = 0; k < kFrequencies; ++k) {
            const ComplexMatrix y = RandomY(n, gen);
            for (int j = 0; j < n; ++j)
                for (int c = 0; c < n; ++c)
                    Y[v].push_back(C(y[j][c].re, y[j][c].im));
        }
        S[v].resize(Y[v].size());
        zport[v].resize(static_cast<size_t>(kFrequencies) * n);
    }
    std::vector<C> A(nn), B(nn), r(static_cast<size_t>(n));
    for (auto _ : state) {
        for (int v = 0; v < kVariations; ++v) {
            for (int k = 0; k < kFrequencies; ++k) {
                // The reference point at the data point's frequency.
                const double f = freqs[static_cast<size_t>(k)];
                // Searching slightly below f finds the point even if the stored frequency is a
                // rounding error smaller. For f = 5e6 the limit is 5e-6 lower, far less than the
                // 1e6 spacing, so the result is index 4. Each f comes from freqs itself, so the
                // search cannot end past the last element.
                const auto at = std::lower_bound(freqs.begin(), freqs.end(), f * (1 - 1e-12));
                const size_t ref = static_cast<size_t>(at - freqs.begin());
                C* z = zport[v].data() + static_cast<size_t>(k) * n;
                std::copy_n(zref[v].data() + ref * n, n, z);
                // S = R^-1/2·(I − Zr*·Y)·(I + Zr·Y)⁻¹·R^1/2: solve (I + Zr·Y)ᵀ·Xᵀ = (I − Zr*·Y)ᵀ.
                const C* y = Y[v].data() + static_cast<size_t>(k) * nn;
                for (int j = 0; j < n; ++j)
                    for (int c = 0; c < n; ++c) {
                        const C id = j == c ? 1.0 : 0.0;
                        // The indices are swapped to store the transpose: with n = 4, row 1 and
                        // column 2 read y[6] and write A[9]. z[j] scales row j, as a diagonal
                        // matrix on the left does.
                        A[static_cast<size_t>(c * n + j)] = id + z[j] * y[j * n + c];
                        B[static_cast<size_t>(c * n + j)] = id - std::conj(z[j]) * y[j * n + c];
                    }
                // B holds the solution afterwards. If the solve fails, this point keeps its
                // earlier S, which is zero in the first pass.
                if (!PlainSolve(A.data(), B.data(), n))
                    continue;
                for (int i = 0; i < n; ++i)
                    r[static_cast<size_t>(i)] = std::sqrt(z[i].real());
                C* s = S[v].data() + static_cast<size_t>(k) * nn;
                for (int j = 0; j < n; ++j)
                    for (int c = 0; c < n; ++c)
                        s[j * n + c] = B[static_cast<size_t>(c * n + j)] * (r[static_cast<size_t>(c)] / r[static_cast<size_t>(j)]);
            }
            benchmark::DoNotOptimize(S[v].data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kVariations * kFrequencies);
}

void BM_BuildReferenceSolutions(benchmark::State& state)
{
    const int n = 8;
    pr::PortReferenceInputs in;
    in.names = PortNames(n);
    for (int i = 0; i < n; ++i)
        in.impedances.push_back(OwnReference(i));
    std::vector<double> values;
    for (int v = 0; v < 100; ++v)
        values.push_back(v + 1.0);
    const std::vector<double> freqs = Frequencies(1001);
    for (auto _ : state) {
        // A fresh map in each pass, so filling it from empty and destroying it are both timed. The
        // 100 values of w make 100 items per pass.
        pr::ReferenceMap refs;
        pr::BuildReferenceSolutions(in, freqs, {{AString(L"w"), values}}, KeyOf, nullptr, refs);
        benchmark::DoNotOptimize(refs.size());
    }
    state.SetItemsProcessed(state.iterations() * 100);
}

}  // namespace

// The three apply benchmarks run with the same port counts, so their rows can be compared pair by
// pair. From 4 to 16 ports the work of a dense solve grows about 64 times, that of the copy 4
// times.
BENCHMARK(BM_ApplyAndDeriveS)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyOnly)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyAndDeriveSReference)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildReferenceSolutions)->Unit(benchmark::kMillisecond);
