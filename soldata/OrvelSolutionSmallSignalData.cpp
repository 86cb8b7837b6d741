/*
 * Answers curve queries over stored points that each hold a full frequency sweep. Reading the
 * header fills the frequencies, names and flags from point 0; the catalogue and the sweeps are
 * built from those fields, so the header has to be read first. A curve query creates a quantity
 * object, matches the variation to points and the frequencies to sample indices, then collects
 * samples point by point through one shared template, which the three curve getters parameterise
 * with their own output containers. The sorted frequencies and recent match lists are kept between
 * queries, so even queries change the object's state.
 */
#include "soldata/OrvelSolutionSmallSignalData.h"

#include "platform/host/core/Assert.h"
#include "resultfile/sdf_reader_interface.h"
#include "resultfile/sdf_sequence.h"
#include "soldata/OrvelSolutionQuantity.h"
#include "soldata/OrvelSolutionUtility.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <utility>

namespace {

const char kSource[] = "OrvelSolutionSmallSignalData";

// Converts label by label and keeps the order, so a label's position along its axis stays its
// position in the result. The bytes are taken as UTF-8.
std::vector<AString> FromNarrow(const std::vector<std::string>& texts)
{
    std::vector<AString> out;
    out.reserve(texts.size());
    for (const std::string& t : texts) out.push_back(AString::FromUTF8(t));
    return out;
}

// Asks has_axis before reading, so an absent axis gives an empty list, and with it a count of 0 in
// the header fields, instead of a read of something that is not there.
std::vector<std::string> AxisLabels(orvel::sdf_reader_interface* reader, uint32_t dimension)
{
    std::vector<std::string> labels;
    if (reader->has_axis(0, 0, dimension)) reader->axis_strings(0, 0, dimension, labels);
    return labels;
}

} // namespace

// A virtual call made here would run this class's version and not a subclass's override, so
// reading belongs in the constructors of the subclasses.
OrvelSolutionSmallSignalData::OrvelSolutionSmallSignalData(int analysisIndex, orvel::sdf_reader_interface* reader,
                                                           int analysisKind)
    : OrvelSolutionBaseData(analysisIndex, reader, analysisKind)
{
}

OrvelSolutionSmallSignalData::~OrvelSolutionSmallSignalData() = default;

// Header.

bool OrvelSolutionSmallSignalData::HasQuantityMatrix(int category, int index)
{
    // Both parameters are cast to unsigned without a check, so callers must pass values of 0 or
    // more. A matrix that is found but has size 0 counts as absent.
    const auto [found, matrix] = m_reader->find_matrix(0, static_cast<uint32_t>(category), static_cast<uint32_t>(index));
    return found && matrix >= 0 && m_reader->matrix_size(0, static_cast<uint32_t>(matrix)) != 0;
}

std::string OrvelSolutionSmallSignalData::MissingResults()
{
    std::string missing = OrvelSolutionBaseData::MissingResults();
    // The base's finding comes first: the missing frequencies are reported only when the base has
    // nothing to report.
    if (missing.empty() && m_frequencies.empty()) missing = "no frequencies";
    return missing;
}

std::string OrvelSolutionSmallSignalData::NonFiniteResults()
{
    std::string what;
    ValuesAreFinite(m_frequencies, "frequency", what);
    return what;
}

// Refills the header fields from point 0. The last argument of the axis calls is the dimension: 0
// for the frequencies, 1 for the output names, 2 for the port names. An axis that is absent leaves
// its list empty. m_matrix_size is not set here.
void OrvelSolutionSmallSignalData::ReadSmallSignalHeader()
{
    m_frequencies.clear();
    if (m_reader->has_axis(0, 0, 0)) {
        if (m_reader->is_axis_complex(0, 0, 0)) {
            // The axis stores j·omega.
            std::vector<orvel::sdf::complex> omega;
            m_reader->axis_complex(0, 0, 0, omega);
            m_frequencies.reserve(omega.size());
            // Only the imaginary part counts: an entry of 0 + j6.2832e9 becomes about 1e9 after
            // the division by 2π. An axis stored as real numbers is taken over undivided in the
            // other branch.
            for (const orvel::sdf::complex& w : omega) m_frequencies.push_back(w.im / (2.0 * std::numbers::pi));
        } else {
            m_reader->axis_doubles(0, 0, 0, m_frequencies, 0, UINT32_MAX);
        }
    }
    m_output_names = FromNarrow(AxisLabels(m_reader, 1));
    m_output_count = static_cast<int>(m_output_names.size());
    m_port_names = FromNarrow(AxisLabels(m_reader, 2));
    m_port_count = static_cast<int>(m_port_names.size());
    m_noise = HasQuantityMatrix(0, 2);
    m_group_delay = HasQuantityMatrix(0, 7);
    // The sorted index was made from the previous frequencies, so it has to be rebuilt at the next
    // match.
    m_sorted = false;
}

int OrvelSolutionSmallSignalData::FindQuantityMatrix(uint32_t point, int category, int index)
{
    // Negative numbers are turned away before the casts, which would make 4294967295 of -1. After
    // that, -1 stands for not found and for empty alike, so a caller that sees 0 or more may cast
    // it back and read.
    if (category < 0 || index < 0) return -1;
    const auto [found, matrix] =
        m_reader->find_matrix(point, static_cast<uint32_t>(category), static_cast<uint32_t>(index));
    if (!found || matrix < 0 || m_reader->matrix_size(point, static_cast<uint32_t>(matrix)) == 0) return -1;
    return matrix;
}

bool OrvelSolutionSmallSignalData::ReadWholeMatrix(uint32_t point, uint32_t matrix, std::vector<double>& buffer,
                                                   std::vector<uint32_t>& dims)
{
    const uint64_t bytes = m_reader->matrix_size(point, matrix);
    // Fewer than 8 bytes hold no double. This return leaves buffer and dims as the caller passed
    // them, whereas a failed read below empties both.
    if (bytes < sizeof(double)) return false;
    // The size is given in bytes: 48 bytes make a buffer of 6 doubles, which is three complex
    // values when the matrix is complex.
    buffer.resize(static_cast<size_t>(bytes / sizeof(double)));
    if (!m_reader->read_matrix_with_dims(point, matrix, buffer.data(), buffer.size() * sizeof(double), dims)) {
        buffer.clear();
        dims.clear();
        return false;
    }
    return true;
}

int OrvelSolutionSmallSignalData::ReadTableDataBlocks(const char* source, const AString& quantity,
                                                      const Variation& variation, const AString& sweep,
                                                      const std::vector<double>& xValues,
                                                      std::vector<std::vector<double>>& buffers,
                                                      std::vector<std::vector<uint32_t>>& dims)
{
    int category = 0, index = 0;
    bool complex = false;
    // A complex quantity is refused like an unknown name, because the callers get plain doubles
    // and could not tell re, im pairs from real values.
    if (!BRV_ASSERT_TEXT(source, LookupQuantityType(quantity, category, index, complex) && !complex, "false"))
        return 0;
    int count = 0;
    for (uint32_t point : MatchPoints(variation, sweep, xValues)) {
        const int matrix = FindQuantityMatrix(point, category, index);
        std::vector<double> buffer;
        std::vector<uint32_t> d;
        // Points without a readable matrix are skipped, so the position of a block does not tell
        // which matching point it came from.
        if (matrix < 0 || !ReadWholeMatrix(point, static_cast<uint32_t>(matrix), buffer, d)) continue;
        // buffers and dims grow in the same step, so the entries appended here pair up one to one.
        // The result counts only the blocks of this call, not those already in the vectors.
        buffers.push_back(std::move(buffer));
        dims.push_back(std::move(d));
        ++count;
    }
    return count;
}

std::vector<std::string> OrvelSolutionSmallSignalData::ParameterTexts(const char* name)
{
    std::vector<std::string> texts;
    const uint32_t metadata = m_reader->get_analysis_metadata();
    // A member type of 0 means there is no such structure; asking first keeps structure_index from
    // being called for an absent member.
    if (m_reader->member_type(metadata, "PARAMETERS") == 0) return texts;
    try {
        m_reader->member_values(m_reader->structure_index(metadata, "PARAMETERS"), name, texts);
    } catch (const orvel::sdf_reader_interface::type_mismatch_error&) {
        // Clearing drops whatever was filled in before the error, so the caller sees all the texts
        // or none. Other reader errors are not caught here and pass on to the caller.
        texts.clear(); // stored as anything but text: not there
    }
    return texts;
}

int OrvelSolutionSmallSignalData::GetPortNames(std::vector<AString>& names)
{
    names.insert(names.end(), m_port_names.begin(), m_port_names.end());
    return static_cast<int>(names.size());
}

bool OrvelSolutionSmallSignalData::PortImpedanceOfHeaderPort(const AString& port, double& real, double& imaginary)
{
    return PortImpedanceAt(m_port_names, port, real, imaginary);
}

// Catalogue and sweeps.

void OrvelSolutionSmallSignalData::BuildQuantityLists()
{
    std::vector<AString> currents, voltages;
    for (const AString& name : m_output_names) {
        if (name.empty()) continue;
        // The first letter alone decides, in either case: "Vout" goes to the voltages, "i1" to the
        // currents, and a name such as "Pout" to neither. Empty names are skipped above because
        // they have no first letter.
        const wchar_t c = name[0];
        if (c == L'I' || c == L'i') currents.push_back(name);
        if (c == L'V' || c == L'v') voltages.push_back(name);
    }
    if (!currents.empty()) AddCommonQuantityList(L"Current", currents);
    if (!voltages.empty()) AddCommonQuantityList(L"Voltage", voltages);
    const int n = CatalogueMatrixSize(m_matrix_size);
    if (n > 0) {
        for (const auto& [category, prefix] : {std::pair{L"S Parameter", L"S"}, std::pair{L"Y Parameter", L"Y"},
                                               std::pair{L"Z Parameter", L"Z"}}) {
            std::vector<AString> names;
            AppendMatrixQuantityNames(names, prefix, n, n);
            AddCommonQuantityList(category, names);
        }
        if (m_group_delay) {
            std::vector<AString> names;
            AppendMatrixQuantityNames(names, L"GD", n, n);
            AddCommonQuantityList(L"Group Delay", names);
        }
    }
}

int OrvelSolutionSmallSignalData::CatalogueMatrixSize(int n)
{
    // A size of 128 passes and 129 gives 0, the same answer as for an absent or negative size. At
    // the limit one n × n list already has 16384 names.
    return n > 0 && n <= kMaxCatalogueMatrix ? n : 0;
}

void OrvelSolutionSmallSignalData::LoadSweeps()
{
    // Needs the frequencies from the header. try_emplace leaves an "F" that is already in the map
    // untouched, and the base's sweeps are loaded afterwards so that "F" comes first among the
    // variable names.
    m_sweep_map.try_emplace(AString(L"F"), m_frequencies);
    m_variable_names.push_back(L"F");
    OrvelSolutionBaseData::LoadSweeps();
}

// Frequencies and curves.

int OrvelSolutionSmallSignalData::MatchFrequencies(const Variation& variation, const AString& xSweep,
                                                   const std::vector<double>& xValues, std::vector<unsigned>& indices,
                                                   std::vector<double>* matched)
{
    indices.clear();
    if (matched) matched->clear();
    // Matching presumes that LoadSweeps has registered "F"; without it the call asserts and gives
    // no indices.
    if (!BRV_ASSERT_TEXT(kSource, m_sweep_map.count(AString(L"F")) != 0, "false")) return 0;
    const double* requested = nullptr;
    size_t count = 0;
    if (xSweep.EqualsNoCase(L"F")) {
        requested = xValues.data();
        count = xValues.size();
    } else {
        // Along another sweep the variation must fix a single frequency. One without "F" matches
        // nothing, which leaves the curve empty.
        auto f = variation.find(AString(L"F"));
        if (f == variation.end()) return 0;
        requested = &f->second;
        count = 1;
    }
    // Sorted at the first match and then reused until the header is read again. NaN has to stay
    // out, since it would break the ordering that std::sort and std::lower_bound rely on.
    if (!m_sorted) {
        m_sorted_frequencies.clear();
        for (size_t i = 0; i < m_frequencies.size(); ++i)
            if (std::isfinite(m_frequencies[i])) m_sorted_frequencies.emplace_back(m_frequencies[i], unsigned(i));
        std::sort(m_sorted_frequencies.begin(), m_sorted_frequencies.end());
        m_sorted = true;
    }
    indices.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        const double q = requested[k];
        // A request that is not finite is skipped without a placeholder, as is one that matches
        // nothing, so indices can be shorter than the request. `matched` tells which requests
        // remain; a frequency asked twice appears twice.
        if (!std::isfinite(q)) continue;
        // |q - r| < (|r| + |q|)·5e-10 + 1e-20 implies |q - r| < (2|q|·5e-10 + 1e-20) / (1 - 5e-10):
        // only the stored frequencies within that window can match.
        const double window = (std::fabs(q) * 1e-9 + 1e-20) * (1.0 + 1e-9);
        // Index 0 is the lowest second member a pair can have, so the search also finds an entry
        // lying exactly at q - window.
        auto it = std::lower_bound(m_sorted_frequencies.begin(), m_sorted_frequencies.end(),
                                   std::pair<double, unsigned>(q - window, 0u));
        bool found = false;
        unsigned first = 0;
        for (; it != m_sorted_frequencies.end() && it->first <= q + window; ++it) {
            const double r = it->first;
            // The window only narrows the candidates; this test decides. For q = 1e9 the tolerance
            // is about 1, so 1e9 + 0.5 matches and 1e9 + 2 does not. The 1e-20 lets 0 match 0
            // despite the strict comparison. With 2e9, 1e9, 1e9 stored, q = 1e9 gives index 1, the
            // lower of the two equal entries.
            if (std::fabs(q - r) < (std::fabs(r) + std::fabs(q)) * 5e-10 + 1e-20 && (!found || it->second < first)) {
                first = it->second;
                found = true;
            }
        }
        if (found) {
            indices.push_back(first);
            if (matched) matched->push_back(q);
        }
    }
    return static_cast<int>(indices.size());
}

const OrvelSolutionSmallSignalData::FrequencyMatch& OrvelSolutionSmallSignalData::MatchAlongF(
    const std::vector<double>& asked)
{
    // Lists are compared bit by bit, so a repeated list containing NaN is still recognised, while
    // 0.0 and -0.0 count as different and only cost a new match. The empty case is tested first
    // because data() of an empty vector may be null, which memcmp must not be given.
    for (auto it = m_matches.rbegin(); it != m_matches.rend(); ++it)
        if (it->asked.size() == asked.size() &&
            (asked.empty() || std::memcmp(it->asked.data(), asked.data(), asked.size() * sizeof(double)) == 0))
            return *it;
    // Drops the entry added first; a hit does not move an entry back to the end. Erasing and
    // adding both shift or reallocate entries, so a returned reference holds only until a later
    // call adds another list.
    if (m_matches.size() >= kKeptMatches) m_matches.erase(m_matches.begin());
    FrequencyMatch& m = m_matches.emplace_back();
    m.asked = asked;
    if (asked.empty()) {
        // No list asked means every finite stored frequency, in stored order and not in ascending
        // order, each paired with its own sample index.
        for (size_t i = 0; i < m_frequencies.size(); ++i)
            if (std::isfinite(m_frequencies[i])) {
                m.indices.push_back(static_cast<unsigned>(i));
                m.frequencies.push_back(m_frequencies[i]);
            }
    } else {
        MatchFrequencies(Variation(), AString(L"F"), asked, m.indices, &m.frequencies);
    }
    return m;
}

// Expects the caller to have emptied its value containers, because the positions given to `drop`
// count from their start. Throughout the loop `count` equals both the size of xOut and the number
// of values kept.
template <class Reserve, class Samples, class Drop>
void OrvelSolutionSmallSignalData::SampleCurve(const AString& domain, const AString& quantity,
                                               const Variation& variation, const AString& sweep,
                                               const std::vector<double>& xValues, std::vector<double>& xOut,
                                               Reserve reserve, Samples samples, Drop drop)
{
    xOut.clear();
    AString category;
    FindCategory(domain, quantity, category);
    std::unique_ptr<OrvelSolutionQuantity> q(
        CreateSolutionQuantity(quantity, category, domain, m_analysis_kind, m_reader));
    // Without a quantity object the x values and the caller's values both stay empty.
    if (!q) return;
    std::vector<double> pointX;
    const std::vector<uint32_t> points = MatchPoints(variation, sweep, xValues, pointX);
    const bool alongF = sweep.EqualsNoCase(L"F");
    std::vector<unsigned> ownIndices;
    std::vector<double> ownFrequencies;
    // The pointers let both cases share the loop below without copying the kept lists: along "F"
    // they lead into the match cache, otherwise to the local vectors.
    const std::vector<unsigned>* match = &ownIndices;
    const std::vector<double>* at = &ownFrequencies;
    if (alongF) {
        const FrequencyMatch& m = MatchAlongF(xValues);
        match = &m.indices;
        at = &m.frequencies;
    } else {
        MatchFrequencies(variation, sweep, xValues, ownIndices, &ownFrequencies);
    }
    const std::vector<unsigned>& indices = *match;
    const std::vector<double>& frequencies = *at;
    size_t count = 0;
    std::vector<unsigned> one(1);
    // Room for every value at once: a long curve grows by no reallocation and copy.
    xOut.reserve(points.size() * indices.size());
    reserve(points.size() * indices.size());
    for (size_t p = 0; p < points.size(); ++p) {
        // Along "F" each value stands at its frequency; along another sweep at its point's x.
        auto xOf = [&](size_t k) { return alongF ? frequencies[k] : pointX[p]; };
        const size_t added = samples(*q, points[p], indices);
        // As many values as indices means the k-th value belongs to the k-th index, so the x
        // values can be added in one go. Along "F" these are the frequencies asked for, not the
        // slightly different stored ones they matched.
        if (added == indices.size()) {
            if (alongF)
                xOut.insert(xOut.end(), frequencies.begin(), frequencies.begin() + static_cast<std::ptrdiff_t>(added));
            else
                xOut.insert(xOut.end(), added, pointX[p]);
            count += added;
            continue;
        }
        if (added == 0) continue;  // the point holds none of them
        // The point lacks some of the samples: read them one by one to know which it holds.
        drop(count, count + added);
        for (size_t k = 0; k < indices.size(); ++k) {
            one[0] = indices[k];
            const size_t got = samples(*q, points[p], one);
            // Exactly one value can be tied to this index. None means the point lacks the sample,
            // and several cannot be assigned to one x, so they are removed again.
            if (got == 1) {
                xOut.push_back(xOf(k));
                ++count;
            } else if (got > 1) {
                drop(count, count + got);
            }
        }
    }
    // A point at no x (the only point matched) gives its values without x.
    if (!alongF && !pointX.empty() && std::isnan(pointX.front())) xOut.clear();
}

int OrvelSolutionSmallSignalData::GetRealCurve(const AString& domain, const AString& quantity,
                                               const Variation& variation, const AString& sweep,
                                               const std::vector<double>& xValues, std::vector<double>& xOut,
                                               std::vector<double>& yOut)
{
    yOut.clear();
    std::vector<int> signedIndices;
    SampleCurve(
        domain, quantity, variation, sweep, xValues, xOut, [&](size_t count) { yOut.reserve(count); },
        [&](OrvelSolutionQuantity& q, uint32_t point, const std::vector<unsigned>& indices) {
            const size_t before = yOut.size();
            // GetRealValuesAtIndices takes signed indices, hence the conversion. The vector lives
            // outside the lambda so that its memory is reused from point to point.
            signedIndices.assign(indices.begin(), indices.end());
            q.GetRealValuesAtIndices(point, yOut, signedIndices);
            return yOut.size() - before;
        },
        [&](size_t first, size_t last) {
            yOut.erase(yOut.begin() + static_cast<std::ptrdiff_t>(first),
                       yOut.begin() + static_cast<std::ptrdiff_t>(last));
        });
    return static_cast<int>(yOut.size());
}

int OrvelSolutionSmallSignalData::GetComplexCurve(const AString& domain, const AString& quantity,
                                                  const Variation& variation, const AString& sweep,
                                                  const std::vector<double>& xValues, std::vector<double>& xOut,
                                                  std::vector<double>& reOut, std::vector<double>& imOut)
{
    reOut.clear();
    imOut.clear();
    SampleCurve(
        domain, quantity, variation, sweep, xValues, xOut,
        [&](size_t count) {
            reOut.reserve(count);
            imOut.reserve(count);
        },
        [&](OrvelSolutionQuantity& q, uint32_t point, const std::vector<unsigned>& indices) {
            const size_t before = reOut.size();
            q.GetValuesAtIndices(point, reOut, imOut, indices);
            // The count is taken from reOut alone and applied to both lists by the erase below, so
            // it rests on GetValuesAtIndices appending equally many real and imaginary parts.
            return reOut.size() - before;
        },
        [&](size_t first, size_t last) {
            reOut.erase(reOut.begin() + static_cast<std::ptrdiff_t>(first),
                        reOut.begin() + static_cast<std::ptrdiff_t>(last));
            imOut.erase(imOut.begin() + static_cast<std::ptrdiff_t>(first),
                        imOut.begin() + static_cast<std::ptrdiff_t>(last));
        });
    return static_cast<int>(reOut.size());
}

int OrvelSolutionSmallSignalData::GetComplexCurveValues(const AString& domain, const AString& quantity,
                                                        const Variation& variation, const AString& sweep,
                                                        const std::vector<double>& xValues, std::vector<double>& xOut,
                                                        std::vector<std::complex<double>>& values)
{
    values.clear();
    SampleCurve(
        domain, quantity, variation, sweep, xValues, xOut, [&](size_t count) { values.reserve(count); },
        [&](OrvelSolutionQuantity& q, uint32_t point, const std::vector<unsigned>& indices) {
            const size_t before = values.size();
            // Each sample is a single std::complex element here, so one container carries both
            // parts and the count is a count of samples, not of doubles.
            q.GetComplexValuesAtIndices(point, values, indices);
            return values.size() - before;
        },
        [&](size_t first, size_t last) {
            values.erase(values.begin() + static_cast<std::ptrdiff_t>(first),
                         values.begin() + static_cast<std::ptrdiff_t>(last));
        });
    return static_cast<int>(values.size());
}
