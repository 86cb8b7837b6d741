/*
 * Implements the reads behind each quantity kind, turning a point number into accesses to
 * particular matrices and axes of the result file. Small-signal quantities find their matrix by
 * category code and index, and their three indexed getters share ReadElementSamples, which picks
 * one row and column. Element quantities let the reader look up a named element, and a power
 * combines a temporary voltage and current quantity made by the factory. The indexed getters
 * append to the caller's vectors, while the other vector-filling methods clear them first, so a
 * failed read there leaves them empty.
 */
#include "soldata/OrvelSolutionQuantityKinds.h"

#include "resultfile/sdf_reader_interface.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The number of entries of a matrix of these dimensions; 0 when any is 0 or the product
// overflows.
uint64_t EntryCount(const std::vector<uint32_t>& dims)
{
    // Without this test a matrix with no dimensions would count as one entry, the product of
    // nothing.
    if (dims.empty()) return 0;
    uint64_t n = 1;
    for (uint32_t d : dims) {
        // The division tests for overflow before multiplying, since a wrapped product could match
        // a byte size by accident. A zero dimension is tested first, which also keeps the division
        // valid.
        if (d == 0 || n > UINT64_MAX / d) return 0;
        n *= d;
    }
    return n;
}

// Room for `more` values after the last, growing geometrically still: values appended point
// by point are copied a bounded number of times.
template <class T>
void MakeRoom(std::vector<T>& values, size_t more)
{
    const size_t needed = values.size() + more;
    // Reserving exactly what is needed would reallocate on each append. With 100 values in a
    // capacity of 100 and 10 more to come, this reserves 200 rather than 110.
    if (needed > values.capacity()) values.reserve(std::max(needed, 2 * values.capacity()));
}

} // namespace

// Small-signal quantities.

OrvelSolutionSmallSignalQuantity::OrvelSolutionSmallSignalQuantity(const AString& name, const AString& category,
                                                                   const AString& domain, int kind,
                                                                   orvel::sdf_reader_interface* reader,
                                                                   const AString& baseName, unsigned row,
                                                                   unsigned column, int categoryCode, int index)
    : OrvelSolutionQuantity(name, category, domain, kind, reader), m_base_name(baseName), m_row(row),
      m_column(column), m_category_code(categoryCode), m_index(index)
{
}

// The caller owns the returned array and gives it back through FreeMatrixData. Each null return
// leaves the dimensions empty or unusable, so test the pointer before reading them.
double* OrvelSolutionSmallSignalQuantity::ReadMatrixData(uint32_t point, std::vector<uint32_t>& dimensions)
{
    dimensions.clear();
    // Tested before the casts below, which would turn a negative code or index into a large
    // unsigned one.
    if (m_category_code < 0 || m_index < 0)
        throw orvel::sdf_reader_interface::sdf_reader_interface_error(4, "invalid quantity category or index");
    auto [found, matrix] = m_reader->find_matrix(point, static_cast<uint32_t>(m_category_code),
                                                 static_cast<uint32_t>(m_index));
    if (!found || matrix < 0) return nullptr;
    const uint64_t bytes = m_reader->matrix_size(point, static_cast<uint32_t>(matrix));
    if (bytes < sizeof(double)) return nullptr;
    // Integer division drops trailing bytes that do not make up a whole double; the read below is
    // given the rounded size.
    const size_t count = static_cast<size_t>(bytes / sizeof(double));
    // The nothrow form makes a matrix too large for memory look like an absent one instead of
    // raising bad_alloc.
    double* buffer = new (std::nothrow) double[count];
    if (!buffer) return nullptr;
    if (!m_reader->read_matrix_with_dims(point, static_cast<uint32_t>(matrix), buffer, count * sizeof(double),
                                         dimensions)) {
        delete[] buffer;
        // A failed read may already have filled the dimensions, so they are cleared to agree with
        // the null result.
        dimensions.clear();
        return nullptr;
    }
    return buffer;
}

// Must stay delete[] to match the array new in ReadMatrixData.
void OrvelSolutionSmallSignalQuantity::FreeMatrixData(double* buffer) { delete[] buffer; }

// The element of a sample s lies at (column * d1 + row) * d0 + s of the matrix (samples fastest,
// then rows, then columns). When the matrix stores exactly `width` doubles per entry, the
// row and column's d0 samples are one contiguous slice and only that slice is read; otherwise
// the whole matrix is read and addressed as doubles. Both give the same values; every position
// is checked against the data read.
template <class Index, class Append>
void OrvelSolutionSmallSignalQuantity::ReadElementSamples(uint32_t point, const std::vector<Index>& samples,
                                                          unsigned width, Append append)
{
    // Raised before any access to the file, so a quantity with a negative code or index gives an
    // error rather than an empty result.
    if (m_category_code < 0 || m_index < 0)
        throw orvel::sdf_reader_interface::sdf_reader_interface_error(4, "invalid quantity category or index");
    auto [found, matrix] = m_reader->find_matrix(point, static_cast<uint32_t>(m_category_code),
                                                 static_cast<uint32_t>(m_index));
    // From here on missing or unfit data simply return: append is not called and the caller's
    // vectors keep their values.
    if (!found || matrix < 0) return;
    const uint32_t m = static_cast<uint32_t>(matrix);
    std::vector<uint32_t> d;
    m_reader->matrix_dims(d, point, m);
    if (d.size() < 2 || m_row >= d[1]) return;
    // A two-dimensional matrix has no column dimension, so only column 0 exists in it; otherwise
    // the column must lie within dimension 2.
    if (d.size() == 2 ? m_column != 0 : m_column >= d[2]) return;
    const uint64_t entries = EntryCount(d);
    const uint64_t bytes = m_reader->matrix_size(point, m);
    if (entries == 0 || bytes == 0) return;
    const uint64_t d0 = d[0];

    std::unique_ptr<double[]> buffer;
    size_t size = 0;   // doubles in `buffer`
    uint64_t base = 0; // double position of sample 0 of the element in `buffer`
    // Dimensions 3 x 2 x 2 make 12 entries, so complex data of 192 bytes take the slice path. Row
    // 1, column 0 then starts at (0, 1, 0) and reads 3 samples, or 6 doubles, with base left at 0.
    if (bytes == entries * width * sizeof(double)) {
        // Dimensions past the third keep start 0 and count 1, so the slice stays d0 samples long.
        std::vector<uint32_t> starts(d.size(), 0), counts(d.size(), 1);
        starts[1] = m_row;
        if (d.size() > 2) starts[2] = m_column;
        counts[0] = d[0];
        // The slice read fills every double of it (or fails).
        size = static_cast<size_t>(d0 * width);
        buffer = std::make_unique_for_overwrite<double[]>(size);
        if (!m_reader->read_nd_array(point, m, buffer.get(), size * sizeof(double), starts, counts)) return;
    } else {
        size = static_cast<size_t>(bytes / sizeof(double));
        if (size == 0) return;
        // Zero-filled, unlike the slice buffer, so that a double the read leaves untouched is 0
        // and not indeterminate.
        buffer = std::make_unique<double[]>(size);
        std::vector<uint32_t> dims;
        if (!m_reader->read_matrix_with_dims(point, m, buffer.get(), size * sizeof(double), dims)) return;
        // The cast makes the whole product 64-bit. For the 3 x 2 x 2 example, row 1, column 0 at
        // width 2 starts at (0 * 2 + 1) * 3 * 2 = 6.
        base = (uint64_t(m_column) * d[1] + m_row) * d0 * width;
    }
    // Values follow the order of the requested indices, and a repeated index gives its value
    // again. Skipped indices leave no gap, so the output can be shorter than the request.
    for (const Index index : samples) {
        const int64_t s = static_cast<int64_t>(index);
        // The sign is tested first because the comparison with d0 is unsigned.
        if (s < 0 || uint64_t(s) >= d0) continue;
        const uint64_t at = base + uint64_t(s) * width;
        // Requires the whole sample to lie in the buffer. If a 3 x 2 matrix holds only 6 doubles
        // and is read at width 2, row 0 fits at positions 0, 2 and 4, while row 1 starts at 6 and
        // yields nothing.
        if (at + width > size) continue;
        append(buffer.get() + at);
    }
}

// The result counts everything in the vector, including earlier values: with 5 present and 3
// indices of which one is out of range, it returns 7.
unsigned OrvelSolutionSmallSignalQuantity::GetComplexValuesAtIndices(uint32_t point,
                                                                     std::vector<std::complex<double>>& values,
                                                                     const std::vector<unsigned>& indices)
{
    MakeRoom(values, indices.size());
    ReadElementSamples(point, indices, 2, [&](const double* sample) { values.emplace_back(sample[0], sample[1]); });
    return static_cast<unsigned>(values.size());
}

// Width 1 makes each sample one double. The indices are signed here, and negative ones are skipped
// by ReadElementSamples.
unsigned OrvelSolutionSmallSignalQuantity::GetRealValuesAtIndices(uint32_t point, std::vector<double>& values,
                                                                  const std::vector<int>& indices)
{
    MakeRoom(values, indices.size());
    ReadElementSamples(point, indices, 1, [&](const double* sample) { values.push_back(*sample); });
    return static_cast<unsigned>(values.size());
}

unsigned OrvelSolutionSmallSignalQuantity::GetValuesAtIndices(uint32_t point, std::vector<double>& re,
                                                              std::vector<double>& im,
                                                              const std::vector<unsigned>& indices)
{
    MakeRoom(re, indices.size());
    MakeRoom(im, indices.size());
    // Both parts are pushed for the same sample, so vectors of equal length on entry stay paired
    // even when indices are skipped.
    ReadElementSamples(point, indices, 2, [&](const double* sample) {
        re.push_back(sample[0]);
        im.push_back(sample[1]);
    });
    return static_cast<unsigned>(re.size());
}

// Named elements of matrix 0.

OrvelSolutionElementQuantity::OrvelSolutionElementQuantity(const AString& name, const AString& category,
                                                           const AString& domain, int kind,
                                                           orvel::sdf_reader_interface* reader,
                                                           const AString& element, int elementType)
    : OrvelSolutionQuantity(name, category, domain, kind, reader), m_element(element),
      m_element_utf8(element.UTF8()), m_element_type(elementType)
{
}

// The element type, fixed by the subclass constructor, selects the reader call, and the name goes
// in as the UTF-8 text converted once at construction. An unknown type leaves both vectors empty.
unsigned OrvelSolutionElementQuantity::ReadComplexData(uint32_t point, std::vector<double>& re,
                                                       std::vector<double>& im)
{
    re.clear();
    im.clear();
    switch (m_element_type) {
    case 0: m_reader->get_voltage_values(point, 0, m_element_utf8, re, im); break;
    case 1: m_reader->get_current_values(point, 0, m_element_utf8, re, im); break;
    case 2: m_reader->get_power_values(point, 0, m_element_utf8, re, im); break;
    case 3: m_reader->get_output_values(point, 0, m_element_utf8, re, im); break;
    case 4: m_reader->get_input_power_values(point, 0, m_element_utf8, re, im); break;
    default: break;
    }
    return static_cast<unsigned>(re.size());
}

// Same dispatch as ReadComplexData, using the reader's overloads that fill a single vector. The
// numbering of the cases must match in both methods and in the subclass constructors.
unsigned OrvelSolutionElementQuantity::ReadRealData(uint32_t point, std::vector<double>& values)
{
    values.clear();
    switch (m_element_type) {
    case 0: m_reader->get_voltage_values(point, 0, m_element_utf8, values); break;
    case 1: m_reader->get_current_values(point, 0, m_element_utf8, values); break;
    case 2: m_reader->get_power_values(point, 0, m_element_utf8, values); break;
    case 3: m_reader->get_output_values(point, 0, m_element_utf8, values); break;
    default: break; // input powers are complex only
    }
    return static_cast<unsigned>(values.size());
}

// Power.

// The voltage and the current of the power's element. A current quantity takes its element
// from the name less its first character, which for a parenthesised power name such as P(out)
// would be "(out)"; it is asked for I + element instead, which names the same element for an
// unparenthesised name (Pout) and the right one for the names the catalogue offers.
std::unique_ptr<OrvelSolutionQuantity> OrvelSolutionPowerQuantity::Part(const wchar_t* category) const
{
    // For P(out) the element is out, so the current is requested as Iout and the factory strips it
    // back to out. The voltage can use the power's name unchanged, because the factory extracts
    // its argument the same way as for a power.
    const AString category_text(category);
    const AString name = category_text == L"Current" ? AString(L"I") + GetElement() : m_name;
    return std::unique_ptr<OrvelSolutionQuantity>(
        CreateSolutionQuantity(name, category_text, m_domain, m_kind, m_reader));
}

unsigned OrvelSolutionPowerQuantity::ComputeSpectrum(uint32_t point, std::vector<double>& frequencies,
                                                     std::vector<double>& re, std::vector<double>& im, double start,
                                                     double stop, unsigned harmonics, int method)
{
    frequencies.clear();
    re.clear();
    im.clear();
    std::vector<double> vr, vi, ir, ii;
    auto voltage = Part(L"Voltage");
    if (!voltage) return 0;
    // The return value is not needed, because a failure shows up in the length check below.
    voltage->ComputeSpectrum(point, frequencies, vr, vi, start, stop, harmonics, method);
    voltage.reset();
    // The voltage's frequencies are dropped and the vector is refilled by the current, so the
    // frequencies returned are the current's. Both calls get the same window, harmonics and
    // method.
    frequencies.clear();
    auto current = Part(L"Current");
    if (!current) return 0;
    current->ComputeSpectrum(point, frequencies, ir, ii, start, stop, harmonics, method);
    const size_t n = frequencies.size();
    // The loop below indexes all four parts by one k, so every length must equal n. Two empty
    // spectra pass the check and give 0.
    if (vr.size() != n || vi.size() != n || ir.size() != n || ii.size() != n) {
        frequencies.clear();
        return 0;
    }
    re.reserve(n);
    im.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        // (-Vr + j Vi) (Ir + j Ii) = -conj(V) I
        const double pr = -vr[k] * ir[k] - vi[k] * ii[k];
        const double pi = -vr[k] * ii[k] + vi[k] * ir[k];
        re.push_back(pr / 2);
        im.push_back(pi / 2);
    }
    return static_cast<unsigned>(n);
}

// Follows the pattern of ComputeSpectrum: the times returned are the current's, and a missing part
// or unequal lengths give an empty result. The product is stored without the sign change and
// halving used for the spectrum.
unsigned OrvelSolutionPowerQuantity::GetTimeWaveform(uint32_t point, std::vector<double>& times,
                                                     std::vector<double>& values, unsigned periods)
{
    times.clear();
    values.clear();
    std::vector<double> v, i;
    auto voltage = Part(L"Voltage");
    if (!voltage) return 0;
    voltage->GetTimeWaveform(point, times, v, periods);
    voltage.reset();
    times.clear();
    auto current = Part(L"Current");
    if (!current) return 0;
    current->GetTimeWaveform(point, times, i, periods);
    if (v.size() != times.size() || i.size() != times.size()) {
        times.clear();
        return 0;
    }
    values.reserve(times.size());
    for (size_t k = 0; k < times.size(); ++k) values.push_back(v[k] * i[k]);
    return static_cast<unsigned>(times.size());
}

// Oscillator noise outputs.

OrvelSolutionNoiseOutputQuantity::OrvelSolutionNoiseOutputQuantity(const AString& name, const AString& category,
                                                                   const AString& domain, int kind,
                                                                   orvel::sdf_reader_interface* reader, int output)
    : OrvelSolutionQuantity(name, category, domain, kind, reader), m_output(output)
{
    // Points the x values at the axis of matrix 4, the matrix the samples come from, instead of
    // the default matrix 0.
    m_axis_matrix = 4;
}

unsigned OrvelSolutionNoiseOutputQuantity::ReadRealData(uint32_t point, std::vector<double>& values)
{
    values.clear();
    std::vector<uint32_t> d4, d5;
    m_reader->matrix_dims(d4, point, 4);
    m_reader->matrix_dims(d5, point, 5);
    // One output index addresses both matrices, so they must have the same number of outputs.
    if (d4.size() != 2 || d5.size() != 2 || d4[1] != d5[1]) return 0;
    if (m_output < 0 || uint32_t(m_output) >= d4[1] || d4[0] == 0) return 0;
    const uint32_t c = d4[0];
    const uint32_t output = static_cast<uint32_t>(m_output);
    std::vector<double> column(c), entry(1);
    // Reads only this output's column: start (0, output), count (c, 1), which is exactly the c
    // doubles allocated.
    if (!m_reader->read_nd_array(point, 4, column.data(), column.size() * sizeof(double), {0, output}, {c, 1}))
        return 0;
    if (!m_reader->read_nd_array(point, 5, entry.data(), sizeof(double), {0, output}, {1, 1})) return 0;
    values.reserve(c);
    // One divisor serves the whole column: samples 4 and 6 with an entry of 2 become 2 and 3.
    for (double v : column) values.push_back(v / entry[0]);
    return static_cast<unsigned>(values.size());
}

// Oscillator probe.

unsigned OrvelSolutionProbeFrequencyQuantity::GetXValues(uint32_t, std::vector<double>& x)
{
    // Cleared so that a reused vector does not keep the x values of another quantity.
    x.clear();
    return 0;
}

unsigned OrvelSolutionProbeFrequencyQuantity::ReadRealData(uint32_t point, std::vector<double>& values)
{
    values.clear();
    // A point without this axis is a normal case and gives an empty result, so the axis is checked
    // before it is read.
    if (m_reader->has_axis(point, 2, 0)) m_reader->axis_doubles(point, 2, 0, values, 0, UINT32_MAX);
    return static_cast<unsigned>(values.size());
}

OrvelSolutionProbeCurrentQuantity::OrvelSolutionProbeCurrentQuantity(const AString& name, const AString& category,
                                                                     const AString& domain, int kind,
                                                                     orvel::sdf_reader_interface* reader)
    : OrvelSolutionQuantity(name, category, domain, kind, reader)
{
    // The x values come from the axis of matrix 3, the matrix ReadComplexData reads.
    m_axis_matrix = 3;
}

unsigned OrvelSolutionProbeCurrentQuantity::ReadComplexData(uint32_t point, std::vector<double>& re,
                                                            std::vector<double>& im)
{
    re.clear();
    im.clear();
    const uint64_t bytes = m_reader->matrix_size(point, 3);
    const size_t count = static_cast<size_t>(bytes / sizeof(double));
    if (count == 0) return 0;
    std::vector<double> buffer(count);
    if (!m_reader->read_matrix(point, 3, buffer.data(), count * sizeof(double))) return 0;
    // The condition k + 1 < count leaves out an unpaired last double: with 5 doubles the pairs are
    // (0, 1) and (2, 3), and position 4 is ignored.
    for (size_t k = 0; k + 1 < count; k += 2) {
        re.push_back(buffer[k]);
        im.push_back(buffer[k + 1]);
    }
    return static_cast<unsigned>(re.size());
}
