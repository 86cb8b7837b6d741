/*
 * Reads the axis and values of one result quantity at a stored point and derives selected values,
 * spectra and time waveforms from them. The plain getters clear their outputs and fill them
 * through ReadRealData or ReadComplexData, and the derived calls build on those getters.
 * ComputeSpectrum keeps its input in member scratch vectors, so its calls on one object must not
 * overlap. An answer of 0 stands for no data as well as for input that cannot be used.
 */
#include "soldata/OrvelSolutionQuantity.h"

#include "resultfile/sdf_reader_interface.h"
#include "soldata/FftPlanCache.h"
#include "soldata/OrvelSolutionTransform.h"

#include <algorithm>

OrvelSolutionQuantity::OrvelSolutionQuantity(const AString& name, const AString& category, const AString& domain,
                                             int kind, orvel::sdf_reader_interface* reader)
    : m_name(name), m_category(category), m_domain(domain), m_kind(kind), m_spectral(domain == L"Spectral"),
      m_reader(reader)
{
}

unsigned OrvelSolutionQuantity::GetXValues(uint32_t point, std::vector<double>& x)
{
    x.clear();
    // A negative m_axis_matrix means the quantity has no axis; the test must precede the casts to
    // unsigned.
    if (m_axis_matrix >= 0 && m_reader->has_axis(point, static_cast<uint32_t>(m_axis_matrix), 0))
        m_reader->axis_doubles(point, static_cast<uint32_t>(m_axis_matrix), 0, x, 0, UINT32_MAX);
    return static_cast<unsigned>(x.size());
}

unsigned OrvelSolutionQuantity::GetComplexValues(uint32_t point, std::vector<double>& re, std::vector<double>& im)
{
    re.clear();
    im.clear();
    ReadComplexData(point, re, im);
    // Parts of unequal length cannot be paired, so both are dropped and callers can rely on equal
    // sizes.
    if (re.size() != im.size()) {
        re.clear();
        im.clear();
    }
    return static_cast<unsigned>(re.size());
}

unsigned OrvelSolutionQuantity::GetRealValues(uint32_t point, std::vector<double>& values)
{
    values.clear();
    ReadRealData(point, values);
    return static_cast<unsigned>(values.size());
}

unsigned OrvelSolutionQuantity::GetValuesAtIndices(uint32_t point, std::vector<double>& re, std::vector<double>& im,
                                                   const std::vector<unsigned>& indices)
{
    std::vector<double> allRe, allIm;
    GetComplexValues(point, allRe, allIm);
    for (unsigned i : indices) {
        // Indices beyond the data are skipped silently, so results can shift against the request:
        // with three values, indices 0, 5, 2 give two results, the second belonging to index 2.
        // Results are appended, and the returned size includes what the vectors already held.
        if (i >= allRe.size() || i >= allIm.size()) continue;
        re.push_back(allRe[i]);
        im.push_back(allIm[i]);
    }
    return static_cast<unsigned>(re.size());
}

unsigned OrvelSolutionQuantity::GetComplexValuesAtIndices(uint32_t point, std::vector<std::complex<double>>& values,
                                                          const std::vector<unsigned>& indices)
{
    std::vector<double> re, im;
    GetValuesAtIndices(point, re, im, indices);
    values.reserve(values.size() + re.size());
    for (size_t i = 0; i < re.size(); ++i) values.emplace_back(re[i], i < im.size() ? im[i] : 0.0);
    return static_cast<unsigned>(values.size());
}

unsigned OrvelSolutionQuantity::GetRealValuesAtIndices(uint32_t, std::vector<double>&, const std::vector<int>&)
{
    return 0;
}

bool OrvelSolutionQuantity::ReadOrders(uint32_t point, std::vector<int32_t>& orders)
{
    orders.clear();
    // The point's own record has priority; the record of the whole analysis is used only when the
    // point has no "order" member.
    uint32_t record = m_reader->get_sub_result_metadata(point);
    if (m_reader->member_type(record, "order") == 0) record = m_reader->get_analysis_metadata();
    if (m_reader->member_type(record, "order") == 0) return false;
    m_reader->member_values(record, "order", orders);
    return !orders.empty();
}

unsigned OrvelSolutionQuantity::ComputeSpectrum(uint32_t point, std::vector<double>& frequencies,
                                                std::vector<double>& re, std::vector<double>& im, double start,
                                                double stop, unsigned harmonics, int method)
{
    frequencies.clear();
    re.clear();
    im.clear();
    // Written as a negation so that a NaN limit is refused too.
    if (harmonics == 0 || !(start < stop)) return 0;
    std::vector<double>& t = m_scratch_x;
    std::vector<double>& y = m_scratch_y;
    if (GetXValues(point, t) == 0 || GetRealValues(point, y) == 0) return 0;
    // The window is clipped to the stored axis, so the base frequency follows the data actually
    // covered. With start -1, stop 5 and an axis from 0 to 2, the length is 2 and the frequencies
    // are 0, 0.5, 1 and so on.
    const double begin = std::max(start, t.front());
    const double end = std::min(stop, t.back());
    const double length = end - begin;
    // Catches a window that misses the data, where length is negative, as well as NaN, and keeps
    // the division below away from zero.
    if (!(length >= 1e-30)) return 0;
    std::vector<int32_t>& orders = m_scratch_orders;
    if (!ReadOrders(point, orders)) return 0;
    frequencies.reserve(harmonics + 1);
    for (unsigned i = 0; i <= harmonics; ++i) frequencies.push_back(i / length);
    if (method == 1) {
        // Twice as many samples as harmonics are needed for the transform to reach the highest
        // one: 4 harmonics take 8 samples and use terms 0 to 4.
        const size_t n = 2 * size_t(harmonics);
        std::vector<double> grid, samples;
        if (ResampleUniform(t, y, orders, begin, end, n, grid, samples) == 0 || samples.size() != n) {
            frequencies.clear();
            return 0;
        }
        std::vector<double> h(n);
        if (!FftPlanCache::Instance().RealForward(samples.data(), n, h.data())) {
            frequencies.clear();
            return 0;
        }
        re.reserve(harmonics + 1);
        im.reserve(harmonics + 1);
        for (size_t j = 0; j <= harmonics; ++j) {
            double r = h[j] / double(n);
            // The transform stores real parts from the front and imaginary parts from the back.
            // Term 0 would read h[n], past the end, and at 2j = n the index n - j is the real part
            // itself, so both get 0.
            double i = (j == 0 || 2 * j == n) ? 0.0 : h[n - j] / double(n);
            // Term 0 is the mean and is not doubled: with h[0] = 24 and n = 8 it gives 3.
            if (j != 0) {
                r *= 2;
                i *= 2;
            }
            re.push_back(r);
            im.push_back(i);
        }
    } else {
        // Any method other than 1 integrates over the stored samples directly, without resampling
        // to a uniform grid.
        FourierIntegrate(t, orders, y, begin, length, frequencies, re, im);
    }
    // The three lists are returned with equal lengths or not at all.
    if (re.size() != frequencies.size() || im.size() != frequencies.size()) {
        frequencies.clear();
        re.clear();
        im.clear();
    }
    return static_cast<unsigned>(frequencies.size());
}

unsigned OrvelSolutionQuantity::GetTimeWaveform(uint32_t point, std::vector<double>& times,
                                                std::vector<double>& values, unsigned periods)
{
    times.clear();
    values.clear();
    std::vector<double> x, re, im;
    // The stored axis supplies the frequencies for the synthesis, so without it there is no
    // waveform to build.
    if (GetXValues(point, x) == 0) return 0;
    if (GetComplexValues(point, re, im) == 0 || im.empty()) return 0;
    TimeWaveformFromHarmonics(point, x, re, im, times, values, periods, m_reader);
    // A waveform whose times and values do not pair up is discarded whole.
    if (times.size() != values.size()) {
        times.clear();
        values.clear();
    }
    return static_cast<unsigned>(times.size());
}
