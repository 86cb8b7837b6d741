/*
 * Answers queries on oscillator results by sorting them between two parent classes: entries of the
 * oscillator's own categories go to the OrvelSolutionBaseData version, the rest to
 * OrvelSolutionHBData. Construction first takes the probe and noise flags from the matrix sizes of
 * point 0, then builds the catalogue that later lookups by category depend on. Frequencies, output
 * names and contribution blocks are not stored here but read through the shared m_reader at each
 * call, after the variation has been matched to stored points.
 */
#include "soldata/OrvelSolutionOscData.h"

#include "resultfile/sdf_reader_interface.h"
#include "setups/AnalysisKind.h"

#include <string>

namespace {

// Tells which design categories hold real values; GetQuantityInfo uses it to decide the complex
// flag. Case is ignored.
bool IsGainOrPower(const AString& category)
{
    return category.EqualsNoCase(L"Power") || category.EqualsNoCase(L"Transducer Gain");
}

} // namespace

OrvelSolutionOscData::OrvelSolutionOscData(int analysisIndex, orvel::sdf_reader_interface* reader)
    : OrvelSolutionHBData(analysisIndex, reader)
{
    // Set after the harmonic-balance constructor has run, so this value is the one that stays.
    m_analysis_kind = kAnalysisOSC;
    // The flags must be read before the lists are built, because BuildQuantityLists tests them.
    // Both calls are virtual, and while the parent constructor runs they cannot reach this class's
    // versions, so the oscillator entries have to be added here.
    ReadOscillatorFlags();
    BuildQuantityLists();
}

OrvelSolutionBaseData* OrvelSolutionOscData::Create(int analysisIndex, orvel::sdf_reader_interface* reader)
{
    return new OrvelSolutionOscData(analysisIndex, reader);
}

void OrvelSolutionOscData::ReadOscillatorFlags()
{
    // Point 0 speaks for the whole analysis: a matrix present only at a later point does not raise
    // the flag.
    m_probe = m_reader->matrix_size(0, 3) != 0;
    m_noise = m_reader->matrix_size(0, 4) != 0;
}

void OrvelSolutionOscData::BuildQuantityLists()
{
    // The harmonic-balance lists stay as they are: a category already present keeps its list.
    OrvelSolutionHBData::BuildQuantityLists();
    // The oscillation frequency is a property of the point, so the same one-entry list is offered
    // in both sweep domains.
    const std::vector<AString> frequency{AString(L"F(Oscillation)")};
    AddQuantityList(L"Sweep", L"Oscillator Design", frequency);
    AddQuantityList(L"Loadpull Contour", L"Oscillator Design", frequency);
    if (m_probe) AddQuantityList(L"Oscillator", L"Oscillator Design", {AString(L"I(Probe)")});
    if (m_noise) {
        std::vector<AString> outputs, names;
        // The noise names come from the axis labels of the file, so an output labelled out is
        // offered as NO(out). If the matrix has no label axis, the list passed on is empty.
        GetNoiseOutputNames(outputs);
        for (const AString& output : outputs) names.push_back(L"NO(" + output + L")");
        AddQuantityList(L"Noise", L"Noise Output", names);
    }
}

int OrvelSolutionOscData::GetQuantityNames(const AString& domain, const AString& category,
                                           std::vector<AString>& names)
{
    // The Oscillator and Noise domains belong wholly to the oscillator lists. In other domains
    // only the Oscillator Design category does, and the remaining categories keep their
    // harmonic-balance handling.
    if (domain == L"Oscillator" || domain == L"Noise" || category == L"Oscillator Design")
        return OrvelSolutionBaseData::GetQuantityNames(domain, category, names);
    return OrvelSolutionHBData::GetQuantityNames(domain, category, names);
}

bool OrvelSolutionOscData::GetQuantityInfo(const AString& domain, const AString& quantity, bool& complex,
                                           AString& category)
{
    AString found;
    FindCategory(domain, quantity, found);
    if (found == L"Oscillator Design") {
        const bool known = OrvelSolutionBaseData::GetQuantityInfo(domain, quantity, complex, category);
        // The flag from the base lookup is overwritten, which is why this follows that call; the
        // category tested is the one it filled in. F(Oscillation) becomes real, and I(Probe)
        // complex unless its category is a gain or power.
        complex = !(quantity == L"F(Oscillation)" || IsGainOrPower(category));
        return known;
    }
    if (found == L"Noise Output") return OrvelSolutionBaseData::GetQuantityInfo(domain, quantity, complex, category);
    return OrvelSolutionHBData::GetQuantityInfo(domain, quantity, complex, category);
}

int OrvelSolutionOscData::GetRealCurve(const AString& domain, const AString& quantity, const Variation& variation,
                                       const AString& sweep, const std::vector<double>& xValues,
                                       std::vector<double>& xOut, std::vector<double>& yOut)
{
    AString category;
    // A quantity in no list is expected to leave the category empty, and then the harmonic-balance
    // version answers.
    FindCategory(domain, quantity, category);
    if (category == L"Oscillator Design" || category == L"Noise Output")
        return OrvelSolutionBaseData::GetRealCurve(domain, quantity, variation, sweep, xValues, xOut, yOut);
    return OrvelSolutionHBData::GetRealCurve(domain, quantity, variation, sweep, xValues, xOut, yOut);
}

int OrvelSolutionOscData::GetComplexCurve(const AString& domain, const AString& quantity,
                                          const Variation& variation, const AString& sweep,
                                          const std::vector<double>& xValues, std::vector<double>& xOut,
                                          std::vector<double>& reOut, std::vector<double>& imOut)
{
    AString category;
    FindCategory(domain, quantity, category);
    // Complex values take the base route just for oscillator design entries such as I(Probe).
    if (category == L"Oscillator Design")
        return OrvelSolutionBaseData::GetComplexCurve(domain, quantity, variation, sweep, xValues, xOut, reOut,
                                                      imOut);
    return OrvelSolutionHBData::GetComplexCurve(domain, quantity, variation, sweep, xValues, xOut, reOut, imOut);
}

int OrvelSolutionOscData::AxisOfMatchingPoint(const Variation& variation, uint32_t matrix,
                                              std::vector<double>& values)
{
    values.clear();
    // A variation that matches no stored point has no frequencies (never another point's).
    const int point = MatchVariationPoint(variation);
    // The sign test also protects the casts below, where a negative point would turn into a large
    // index.
    if (point < 0) return 0;
    // A point without this axis is no error: values stays empty and the answer is 0.
    if (m_reader->has_axis(uint32_t(point), matrix, 0))
        m_reader->axis_doubles(uint32_t(point), matrix, 0, values, 0, UINT32_MAX);
    return static_cast<int>(values.size());
}

int OrvelSolutionOscData::GetOscillationFrequencies(const Variation& variation, std::vector<double>& values)
{
    return AxisOfMatchingPoint(variation, 2, values);
}

int OrvelSolutionOscData::GetNoiseFrequencies(const Variation& variation, std::vector<double>& values)
{
    return AxisOfMatchingPoint(variation, 4, values);
}

int OrvelSolutionOscData::GetNoiseOutputNames(std::vector<AString>& names)
{
    names.clear();
    // The labels of point 0 are used for every variation, so no variation is asked for.
    if (!m_reader->has_axis(0, 4, 1)) return 0;
    std::vector<std::string> labels;
    m_reader->axis_strings(0, 4, 1, labels);
    for (const std::string& label : labels) names.push_back(AString::FromUTF8(label));
    return static_cast<int>(names.size());
}

int OrvelSolutionOscData::GetDataBlocks(const AString&, const AString& quantity, const Variation& variation,
                                        const AString& sweep, const std::vector<double>& xValues,
                                        std::vector<std::vector<double>>& buffers,
                                        std::vector<std::vector<uint32_t>>& dims)
{
    // This return comes before the clearing, so for another quantity the caller's vectors keep
    // their content.
    if (quantity != L"NCONTRIP") return 0;
    buffers.clear();
    dims.clear();
    for (uint32_t point : MatchPoints(variation, sweep, xValues)) {
        const uint64_t bytes = m_reader->matrix_size(point, 6);
        if (bytes == 0) continue;
        // The size is rounded up to whole doubles so that the buffer can hold every byte: 20 bytes
        // give (20 + 7) / 8 = 3 doubles, or 24 bytes of room.
        std::vector<double> buffer(static_cast<size_t>((bytes + sizeof(double) - 1) / sizeof(double)));
        std::vector<uint32_t> d;
        // The capacity is passed in bytes, not elements. After a failed read the point is dropped
        // before either vector grows, so buffers and dims stay paired.
        if (!m_reader->read_matrix_with_dims(point, 6, buffer.data(), buffer.size() * sizeof(double), d)) continue;
        buffers.push_back(std::move(buffer));
        dims.push_back(std::move(d));
    }
    return static_cast<int>(buffers.size());
}
