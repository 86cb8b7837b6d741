// The module's FFT: forward discrete Fourier transforms of real sequences (into the
// half-complex layout of FFTW_R2HC, computed by FFTW's faster real-to-complex transform) and of
// complex sequences, through FFTW. Each length and kind gets one plan, made on its first
// transform with FFTW_ESTIMATE and kept for the life of the process; every transform runs its
// out-of-place plan through FFTW's new-array execute calls, on the caller's arrays where they
// are aligned as FFTW needs (as memory from the standard allocator is) and else on aligned
// buffers the cache owns (the data copied in and out). A planned length allocates nothing; the
// buffers grow only when a longer length comes.
//
// Single-threaded: like all of the module it runs on the host's user-interface thread only.
// FFTW's planner is not thread-safe and the cache takes no lock.
#pragma once

#include <complex>
#include <cstddef>
#include <unordered_map>

class FftPlanCache {
public:
    // The process's cache.
    static FftPlanCache& Instance();
    ~FftPlanCache();
    FftPlanCache(const FftPlanCache&) = delete;
    FftPlanCache& operator=(const FftPlanCache&) = delete;

    // out[k] = sum over t of in[t] exp(-2 pi j k t / n), in half-complex order: out[k] is the
    // real part of bin k for k <= n / 2, out[n - k] its imaginary part for 0 < k < (n + 1) / 2.
    // in and out hold n values each and may be the same array; false (nothing written) for n 0.
    bool RealForward(const double* in, size_t n, double* out);
    // The complex forward transform of n values (in and out may be the same array).
    bool ComplexForward(const std::complex<double>* in, size_t n, std::complex<double>* out);

    // The number of plans made so far (real and complex).
    size_t PlanCount() const { return m_real.size() + m_complex.size(); }

private:
    FftPlanCache() = default;
    // Makes the scratch buffers hold at least `doubles` values each.
    void Reserve(size_t doubles);

    std::unordered_map<size_t, void*> m_real;    // length -> fftw_plan
    std::unordered_map<size_t, void*> m_complex; // length -> fftw_plan
    double* m_in = nullptr;
    double* m_out = nullptr;
    size_t m_capacity = 0;
};
