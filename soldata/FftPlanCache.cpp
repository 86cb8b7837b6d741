#include "soldata/FftPlanCache.h"

#include <fftw3.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Plans are made with the flags of the old per-call plans; FFTW_ESTIMATE also leaves the
// buffers untouched while planning.
constexpr unsigned kPlanFlags = FFTW_ESTIMATE;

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
    if (n == 0 || n > size_t(INT32_MAX)) return false;
    Reserve(n);
    auto [it, fresh] = m_real.try_emplace(n, nullptr);
    if (fresh) {
        it->second = fftw_plan_r2r_1d(static_cast<int>(n), m_in, m_out, FFTW_R2HC, kPlanFlags);
        if (!it->second) {
            m_real.erase(it);
            return false;
        }
    }
    std::memcpy(m_in, in, n * sizeof(double));
    fftw_execute_r2r(static_cast<fftw_plan>(it->second), m_in, m_out);
    std::memcpy(out, m_out, n * sizeof(double));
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
    std::memcpy(m_in, in, n * sizeof(std::complex<double>));
    fftw_execute_dft(static_cast<fftw_plan>(it->second), cin, cout);
    std::memcpy(static_cast<void*>(out), m_out, n * sizeof(std::complex<double>));
    return true;
}
