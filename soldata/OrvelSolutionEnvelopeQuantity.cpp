/*
 * Reads the complex envelopes of one circuit element from the result file and turns them into
 * envelope values, spectra or radio-frequency waveforms. ReadEnvelopeBlock fetches the element's
 * values for all times and harmonics of a point, and both working queries build on it.
 * GetValuesAtIndices picks one harmonic and, for "Spectral", resamples it evenly and passes it to
 * TwoSidedSpectrum. GetTimeWaveform merges the harmonics into spectral lines, interpolates each
 * line's amplitude to a finer time grid and sums the lines there. The remaining queries do not
 * apply to envelopes and answer nothing.
 */
#include "soldata/OrvelSolutionEnvelopeQuantity.h"

#include "platform/host/core/Assert.h"
#include "resultfile/sdf_reader_interface.h"
#include "resultfile/sdf_sequence.h"
#include "soldata/FftPlanCache.h"
#include "soldata/OrvelSolutionTransform.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

const char kSource[] = "OrvelSolutionEnvelopeQuantity";

using Complex = std::complex<double>;

// The element type of a category: 0 voltages, 1 currents, -1 none.
int ElementType(const AString& category)
{
    if (category == L"Voltage" || category == L"IQ Voltage" || category == L"Conste IQ Voltage") return 0;
    if (category == L"Current" || category == L"IQ Current" || category == L"Conste IQ Current") return 1;
    // ReadEnvelopeBlock refuses a category of type -1 before it asks the reader for an element.
    return -1;
}

bool IsIQCategory(const AString& category)
{
    return category == L"IQ Current" || category == L"IQ Voltage" || category == L"Conste IQ Current" ||
           category == L"Conste IQ Voltage";
}

// The output times of the radio-frequency waveform over the raw times tr with carrier period T;
// false when the grid would exceed the sample limit.
bool WaveformTimes(bool transient, const std::vector<double>& tr, double T, std::vector<double>& times)
{
    times.clear();
    const double step = 0.1 * T;
    // With T = 20 and envelope times 0 .. 1 the step is 2, so the grid holds only the first time;
    // GetTimeWaveform has to cope with that single sample.
    if (transient) {
        // tr[0], tr[0] + 0.1 T, ... up to the last one not above the last envelope time.
        const double span = tr.back() - tr.front();
        const double steps = std::floor(span / step);
        // Written as negated comparisons so that a NaN quotient is refused too, and done before
        // the cast, which needs a value in the range of size_t.
        if (!(steps >= 0) || !(steps < double(OrvelSolutionEnvelopeQuantity::kMaxWaveformSamples))) return false;
        const size_t count = static_cast<size_t>(steps) + 1;
        times.reserve(count + 1);
        // The quotient may have rounded to just below a whole number, so one step more than
        // computed is tried and the comparison with the last time decides.
        for (size_t i = 0; i <= count; ++i) {
            const double t = tr.front() + double(i) * step;
            if (t > tr.back()) break;
            times.push_back(t);
        }
        return true;
    }
    // 101 samples over one carrier period from every envelope time.
    if (tr.size() > OrvelSolutionEnvelopeQuantity::kMaxWaveformSamples / 101) return false;
    times.reserve(tr.size() * 101);
    // Both ends of the period are sampled, so times 0 and 5 with T = 1 give 0 .. 1 and 5 .. 6, 202
    // samples. The windows overlap where envelope times lie closer than T, so the grid need not
    // ascend, and the last window runs past the last envelope time.
    for (double t0 : tr)
        for (int i = 0; i <= 100; ++i) times.push_back(t0 + double(i) * T * 0.01);
    return true;
}

} // namespace

// Appends the spectrum of n evenly spaced complex samples in ascending order of frequency,
// negative offsets first, and returns the number of values added. Fewer than two samples, parts of
// unequal length or a failed transform add nothing and return 0.
size_t TwoSidedSpectrum(const std::vector<double>& re, const std::vector<double>& im, std::vector<double>& outRe,
                        std::vector<double>& outIm)
{
    const size_t n = re.size();
    if (n < 2 || im.size() != n) return 0;
    std::vector<Complex> z(n);
    for (size_t k = 0; k < n; ++k) z[k] = Complex(re[k], im[k]);
    if (!FftPlanCache::Instance().ComplexForward(z.data(), n, z.data())) return 0;
    // Since n is at least 2, half is at least 1 and the unsigned half - 1 below cannot wrap.
    const size_t half = static_cast<size_t>(std::floor(double(n) * 0.5) + 0.00001);
    const double scale = 1.0 / double(n);
    outRe.reserve(outRe.size() + 2 * half - 1);
    outIm.reserve(outIm.size() + 2 * half - 1);
    // Bin n - j of a transform holds the offset -j. For n = 8 the output takes bins 5, 6, 7 and
    // then 0, 1, 2, 3; bin 4 is left out, so the result is symmetric about offset 0. For n = 5 it
    // takes bins 4, 0, 1.
    for (size_t j = half - 1; j >= 1; --j) {
        outRe.push_back(z[n - j].real() * scale);
        outIm.push_back(z[n - j].imag() * scale);
    }
    for (size_t j = 0; j < half; ++j) {
        outRe.push_back(z[j].real() * scale);
        outIm.push_back(z[j].imag() * scale);
    }
    return 2 * half - 1;
}

OrvelSolutionEnvelopeQuantity::OrvelSolutionEnvelopeQuantity(const AString& name, const AString& category,
                                                             const AString& domain, int kind,
                                                             orvel::sdf_reader_interface* reader,
                                                             const AString& element)
    : OrvelSolutionQuantity(name, category, domain, kind, reader), m_element(element), m_element_utf8(element.UTF8())
{
}

// Fills `block` with the element's values, the times running fastest: harmonic h at time k is
// block[h * nT + k]. False leaves the block empty; `times` and `frequencies` may have been filled
// by then.
bool OrvelSolutionEnvelopeQuantity::ReadEnvelopeBlock(uint32_t point, std::vector<Complex>& block,
                                                      std::vector<double>& times, std::vector<double>& frequencies)
{
    block.clear();
    frequencies.clear();
    const int type = ElementType(m_category);
    if (!BRV_ASSERT_TEXT(kSource, type >= 0, "false")) return false;
    uint32_t row = 0;
    if (!BRV_ASSERT_TEXT(kSource, m_reader->find_element(point, type, m_element_utf8, row), "false")) return false;
    // A point without this axis leaves `frequencies` empty, which the dimension check below turns
    // into a false.
    if (m_reader->has_axis(point, 0, 1)) m_reader->axis_doubles(point, 0, 1, frequencies, 0, UINT32_MAX);
    if (m_reader->matrix_size(point, 0) == 0) return false;
    GetXValues(point, times);
    const size_t nT = times.size(), nH = frequencies.size();
    // The block [0, 0, row] .. [nT, nH, 1] of a complex matrix [times x harmonics x elements].
    std::vector<uint32_t> dims;
    m_reader->matrix_dims(dims, point, 0);
    // The stored dimensions must agree with both axes and contain the row, because the buffer and
    // the counts of the read are derived from the axes.
    if (dims.size() != 3 || dims[0] != nT || dims[1] != nH || row >= dims[2] || nT == 0 || nH == 0) return false;
    if (!m_reader->is_matrix_complex(point, 0)) return false;
    // The read writes straight into the block through a cast pointer, which needs elements of
    // equal size.
    static_assert(sizeof(orvel::sdf::complex) == sizeof(Complex), "complex layouts differ");
    block.resize(nT * nH);
    const std::vector<uint32_t> starts{0, 0, row}, counts{uint32_t(nT), uint32_t(nH), 1};
    if (!m_reader->read_nd_array(point, 0, reinterpret_cast<orvel::sdf::complex*>(block.data()),
                                 block.size() * sizeof(Complex), starts, counts)) {
        // A failed read may have written part of the block; none of it is handed on.
        block.clear();
        return false;
    }
    return true;
}

// Appends the values of one harmonic to `re` and `im` and returns the resulting size of `re`,
// including what it held before. Whoever walks several points must empty both in between.
unsigned OrvelSolutionEnvelopeQuantity::GetValuesAtIndices(uint32_t point, std::vector<double>& re,
                                                           std::vector<double>& im,
                                                           const std::vector<unsigned>& indices)
{
    const bool spectral = m_domain == L"Spectral";
    // In "Time" only the I/Q categories are answered here; the plain waveforms of that domain come
    // from GetTimeWaveform.
    const bool offered = spectral || m_domain == L"Time-Frequency" || (m_domain == L"Time" && IsIQCategory(m_category));
    if (!BRV_ASSERT_TEXT(kSource, offered, "false")) return 0;
    if (!BRV_ASSERT_TEXT(kSource, indices.size() == 1, "false")) return 0;
    std::vector<Complex> block;
    std::vector<double> times, frequencies;
    if (!ReadEnvelopeBlock(point, block, times, frequencies)) return 0;
    const size_t h = indices[0], nT = times.size();
    if (h >= frequencies.size()) return 0; // a harmonic the point does not hold
    std::vector<double> envRe(nT), envIm(nT);
    for (size_t k = 0; k < nT; ++k) {
        envRe[k] = block[h * nT + k].real();
        envIm[k] = block[h * nT + k].imag();
    }
    if (!spectral) {
        re.insert(re.end(), envRe.begin(), envRe.end());
        im.insert(im.end(), envIm.begin(), envIm.end());
        return static_cast<unsigned>(re.size());
    }

    // The spectrum of the envelope resampled evenly over its span.
    if (!BRV_ASSERT_TEXT(kSource, times.size() == nT, "raw_time.size() == numTimes")) return 0;
    // The scratch list is a member shared with GetTimeWaveform, so its content holds only until
    // the next ReadOrders.
    std::vector<int32_t>& orders = m_scratch_orders;
    if (!ReadOrders(point, orders) || orders.size() != nT) return 0;
    std::vector<double> grid, uniformRe, uniformIm;
    // The transform assumes even spacing, which the stored times need not have. The resampled
    // series keeps nT samples, so the number of spectrum values still follows from the number of
    // stored times, as the offsets in OrvelSolutionEnvelopeData::GetComplexCurve expect.
    if (ResampleUniform(times, envRe, orders, times.front(), times.back(), nT, grid, uniformRe) != nT ||
        ResampleUniform(times, envIm, orders, times.front(), times.back(), nT, grid, uniformIm) != nT)
        return 0;
    TwoSidedSpectrum(uniformRe, uniformIm, re, im);
    return static_cast<unsigned>(re.size());
}

// Both outputs are filled only after the last check, so a return of 0 leaves them empty. The
// unnamed last argument has no effect.
unsigned OrvelSolutionEnvelopeQuantity::GetTimeWaveform(uint32_t point, std::vector<double>& times,
                                                        std::vector<double>& values, unsigned)
{
    times.clear();
    values.clear();
    const bool transient = m_domain == L"Transient Time";
    if (!BRV_ASSERT_TEXT(kSource, transient || m_domain == L"Time", "false")) return 0;
    std::vector<double> tr, f;
    GetXValues(point, tr);
    if (m_reader->has_axis(point, 0, 1)) m_reader->axis_doubles(point, 0, 1, f, 0, UINT32_MAX);
    const size_t nT = tr.size();
    // Needs a positive frequency after the first and two times that span an interval. The negated
    // comparisons refuse NaN as well.
    if (f.size() < 2 || nT < 2 || !(tr.front() < tr.back()) || !(f[1] > 0)) return 0;
    std::vector<Complex> block;
    if (!ReadEnvelopeBlock(point, block, tr, f)) return 0;

    // The lines of every time sample merge alike: the plan depends on the point's frequencies
    // and mixing indices only, so every sample gives the lines of the first.
    SpectralLinePlan plan;
    if (!PlanSpectralLines(point, f, plan, m_reader)) return 0;
    const size_t L = plan.lineFrequencies.size();
    if (L < 2 || !(plan.lineFrequencies[1] > 0) || !std::isfinite(plan.lineFrequencies[1])) return 0;
    // Starts at zero because several terms may add to the same line. A term 1 + 2i and a
    // conjugated term 3 + 1i on one line give 4 + 1i.
    std::vector<double> seriesRe(L * nT, 0.0), seriesIm(L * nT, 0.0);
    for (const SpectralLinePlan::Term& term : plan.terms) {
        const Complex* source = block.data() + term.source * nT;
        double* lineRe = seriesRe.data() + term.line * nT;
        double* lineIm = seriesIm.data() + term.line * nT;
        const double sign = term.conjugated ? -1.0 : 1.0;
        for (size_t k = 0; k < nT; ++k) {
            lineRe[k] += source[k].real();
            lineIm[k] += sign * source[k].imag();
        }
    }
    // The second line sets the carrier period and with it the spacing of the output grid; the
    // check above has made sure it is positive and finite.
    const double T = 1.0 / plan.lineFrequencies[1];

    std::vector<int32_t>& orders = m_scratch_orders;
    ReadOrders(point, orders);
    if (!BRV_ASSERT_TEXT(kSource, orders.size() == nT, "false")) return 0;

    std::vector<double> grid;
    if (!WaveformTimes(transient, tr, T, grid) || grid.empty()) return 0;
    // InterpolateAt needs two queries: a single output time is asked twice.
    const bool single = grid.size() == 1;
    if (single) grid.push_back(grid.front());
    // N counts the repeated time too and stays the row length of ampRe and ampIm after the repeat
    // is removed from the grid, so the indexing below must use N and not grid.size().
    const size_t N = grid.size();
    std::vector<double> ampRe(L * N), ampIm(L * N), line(nT), out;
    for (size_t l = 0; l < L; ++l) {
        for (int part = 0; part < 2; ++part) {
            std::vector<double>& series = part == 0 ? seriesRe : seriesIm;
            line.assign(series.begin() + std::ptrdiff_t(l * nT), series.begin() + std::ptrdiff_t((l + 1) * nT));
            // The copy below takes exactly N values, so an interpolation that gives another number
            // ends the request.
            if (InterpolateAt(tr, line, orders, grid, out) != N || out.size() != N) return 0;
            std::memcpy((part == 0 ? ampRe : ampIm).data() + l * N, out.data(), N * sizeof(double));
        }
    }
    if (single) grid.pop_back();
    values.reserve(grid.size());
    std::vector<AComplex> amplitudes(L);
    for (size_t i = 0; i < grid.size(); ++i) {
        // Every amplitude is overwritten for each output time, so the one vector serves them all.
        for (size_t l = 0; l < L; ++l) amplitudes[l] = AComplex(ampRe[l * N + i], ampIm[l * N + i]);
        values.push_back(SynthesizeWaveform(grid[i], plan.lineFrequencies, amplitudes));
    }
    times = std::move(grid);
    return static_cast<unsigned>(values.size());
}

// This and the queries below do not apply to envelopes: a call goes to BRV_FAIL and answers 0.
// Named outputs are emptied first, so the caller is not left with values from an earlier request.
unsigned OrvelSolutionEnvelopeQuantity::GetComplexValues(uint32_t, std::vector<double>& re, std::vector<double>& im)
{
    re.clear();
    im.clear();
    BRV_FAIL(kSource, "false");
    return 0;
}

// Unlike its neighbours this one leaves the output vector untouched, so only the returned 0 tells
// that nothing was added.
unsigned OrvelSolutionEnvelopeQuantity::GetRealValuesAtIndices(uint32_t, std::vector<double>&,
                                                               const std::vector<int>&)
{
    BRV_FAIL(kSource, "false");
    return 0;
}

unsigned OrvelSolutionEnvelopeQuantity::GetRealValues(uint32_t, std::vector<double>& values)
{
    values.clear();
    BRV_FAIL(kSource, "false");
    return 0;
}

unsigned OrvelSolutionEnvelopeQuantity::ComputeSpectrum(uint32_t, std::vector<double>& frequencies,
                                                        std::vector<double>& re, std::vector<double>& im, double,
                                                        double, unsigned, int)
{
    frequencies.clear();
    re.clear();
    im.clear();
    BRV_FAIL(kSource, "false");
    return 0;
}
