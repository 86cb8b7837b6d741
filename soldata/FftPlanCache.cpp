#include "soldata/FftPlanCache.h"

#include <fftw3.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Plans are made with FFTW_ESTIMATE: it leaves the buffers untouched and costs microseconds.
// A measured plan runs 1.2 to 1.7 times faster but takes 0.1 s (1,024 points) to over a
// second (65,536 points) to make, a pause of the host's user-interface thread that the
// transforms of one report do not win back.
constexpr unsigned kPlanFlags = FFTW_ESTIMATE;

// Whether FFTW may run a plan made on `scratch` on `p`: the same alignment for its SIMD code.
bool AlignedAlike(const void* p, double* scratch)
{
    return fftw_alignment_of(const_cast<double*>(static_cast<const double*>(p))) == fftw_alignment_of(scratch);
}

// Whether the byte ranges [a, a + bytes) and [b, b + bytes) share a byte.
bool Overlap(const void* a, const void* b, size_t bytes)
{
    const auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    return x < y + bytes && y < x + bytes;
}

} // namespace

FftPlanCache& FftPlanCache::Instance()
{
    static FftPlanCache cache;
    return cache;
}

FftPlanCache::~FftPlanCache()
{
    for (auto& [n, plan] : m_real) fftw_destroy_plan(static_cast<fftw_plan>(plan));
    for (auto& [n, plan] : m_complex) fftw_destroy_plan(static_cast<fftw_plan>(plan));
    fftw_free(m_in);
    fftw_free(m_out);
}

void FftPlanCache::Reserve(size_t doubles)
{
    if (doubles <= m_capacity) return;
    // fftw_malloc aligns every buffer alike, so plans made on the old buffers run on the new.
    double* in = static_cast<double*>(fftw_malloc(doubles * sizeof(double)));
    double* out = static_cast<double*>(fftw_malloc(doubles * sizeof(double)));
    if (!in || !out) {
        fftw_free(in);
        fftw_free(out);
        throw std::bad_alloc();
    }
    fftw_free(m_in);
    fftw_free(m_out);
    m_in = in;
    m_out = out;
    m_capacity = doubles;
}

bool FftPlanCache::RealForward(const double* in, size_t n, double* out)
{
    if (n == 0 || n > size_t(INT32_MAX) - 2) return false;
    // The real-to-complex transform writes n / 2 + 1 complex values: n + 2 doubles at most.
    Reserve(n + 2);
    auto* spectrum = reinterpret_cast<fftw_complex*>(m_out);
    auto [it, fresh] = m_real.try_emplace(n, nullptr);
    if (fresh) {
        it->second = fftw_plan_dft_r2c_1d(static_cast<int>(n), m_in, spectrum, kPlanFlags);
        if (!it->second) {
            m_real.erase(it);
            return false;
        }
    }
    // The out-of-place plan leaves its input as it was: an aligned input is read where it is.
    double* source = const_cast<double*>(in);
    if (!AlignedAlike(in, m_in)) {
        std::memcpy(m_in, in, n * sizeof(double));
        source = m_in;
    }
    fftw_execute_dft_r2c(static_cast<fftw_plan>(it->second), source, spectrum);
    // Half-complex order: the real parts of bins 0 .. n / 2 first, then the imaginary parts of
    // bins (n - 1) / 2 .. 1.
    out[0] = spectrum[0][0];
    for (size_t k = 1; k <= n / 2; ++k) out[k] = spectrum[k][0];
    for (size_t k = 1; k < (n + 1) / 2; ++k) out[n - k] = spectrum[k][1];
    return true;
}

bool FftPlanCache::ComplexForward(const std::complex<double>* in, size_t n, std::complex<double>* out)
{
    if (n == 0 || n > size_t(INT32_MAX) / 2) return false;
    Reserve(2 * n);
    auto* cin = reinterpret_cast<fftw_complex*>(m_in);
    auto* cout = reinterpret_cast<fftw_complex*>(m_out);
    auto [it, fresh] = m_complex.try_emplace(n, nullptr);
    if (fresh) {
        it->second = fftw_plan_dft_1d(static_cast<int>(n), cin, cout, FFTW_FORWARD, kPlanFlags);
        if (!it->second) {
            m_complex.erase(it);
            return false;
        }
    }
    // The plan is out of place and leaves its input as it was, so it runs on the caller's
    // arrays where they are aligned as the buffers are and apart from each other: no copy on
    // that side. Otherwise the input goes through the one buffer and the output through the
    // other.
    const size_t bytes = n * sizeof(std::complex<double>);
    auto* source = reinterpret_cast<fftw_complex*>(const_cast<std::complex<double>*>(in));
    if (!AlignedAlike(in, m_in)) {
        std::memcpy(m_in, in, bytes);
        source = cin;
    }
    auto* target = reinterpret_cast<fftw_complex*>(out);
    if (!AlignedAlike(out, m_out) || Overlap(source, target, bytes)) target = cout;
    fftw_execute_dft(static_cast<fftw_plan>(it->second), source, target);
    if (target == cout) std::memcpy(static_cast<void*>(out), m_out, bytes);
    return true;
}
