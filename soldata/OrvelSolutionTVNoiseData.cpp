/*
 * Loads a small-signal noise analysis whose points may each hold a nested periodic solution, and
 * answers catalogue and curve queries on both. The constructor reads header and sidebands first,
 * because they decide whether the object lists transfer functions or noise quantities, and then
 * builds one harmonic-balance object per nested analysis. Queries on "Noise" and "Transfer
 * Function" go to the base classes, the latter after name rewriting for curves; other domains go
 * to the nested objects. Those objects share one reader with this class, so a NestedAnalysis must
 * be alive around each call into them and gone before the enclosing analysis is read again.
 */
#include "soldata/OrvelSolutionTVNoiseData.h"

#include "platform/host/core/Assert.h"
#include "resultfile/sdf_reader_interface.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionUtility.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

const char kSource[] = "OrvelSolutionTVNoiseData";

// Makes the nested analysis of a point current for its lifetime; the enclosing analysis is
// current again afterwards on every path (the reader pushes before it can fail).
class NestedAnalysis {
public:
    NestedAnalysis(orvel::sdf_reader_interface* reader, uint32_t point) : m_reader(reader)
    {
        // A destructor does not run for an object whose constructor threw, so this local guard
        // undoes the push if entering fails. Once entering succeeds the guard is disarmed, and
        // ~NestedAnalysis does the one matching leave.
        Leave leave{m_reader};
        m_reader->enter_initial_analysis(point);
        leave.reader = nullptr;
    }
    ~NestedAnalysis() { m_reader->leave_initial_analysis(); }
    NestedAnalysis(const NestedAnalysis&) = delete;
    NestedAnalysis& operator=(const NestedAnalysis&) = delete;

private:
    struct Leave {
        orvel::sdf_reader_interface* reader;
        ~Leave()
        {
            if (reader) reader->leave_initial_analysis();
        }
    };
    orvel::sdf_reader_interface* m_reader;
};

bool IsDomain(const AString& domain, const wchar_t* name) { return domain.Trimmed().EqualsNoCase(name); }

AString FromNarrow(const std::string& text) { return AString::FromUTF8(text); }

// A stored sideband coefficient as an integer: values within 0.1 of an integer below it in
// magnitude round up (0.95 -> 1, -0.95 -> -1).
long long Coefficient(double value)
{
    // The shift goes away from zero and the cast then truncates toward zero, so this is not
    // rounding to nearest: 0.95 becomes 1.05 and gives 1, while 2.5 becomes 2.6 and gives 2.
    const double shifted = value < 0 ? value - 0.1 : value + 0.1;
    // Written as a negated range test so that NaN, which fails both comparisons, also gives 0.
    // Casting NaN or a value beyond the long long range would be undefined behaviour.
    if (!(shifted > -9e18 && shifted < 9e18)) return 0;
    return static_cast<long long>(shifted);
}

} // namespace

// The order of steps matters. ReadSidebands may change m_analysis_kind, and m_noise_figure must be
// known too, before BuildQuantityLists reads both. That virtual call runs this class's version,
// since the object is still under construction.
OrvelSolutionTVNoiseData::OrvelSolutionTVNoiseData(int analysisIndex, orvel::sdf_reader_interface* reader)
    : OrvelSolutionSmallSignalData(analysisIndex, reader, kAnalysisTVNoise)
{
    ReadSmallSignalHeader();
    ReadSidebands();
    int category = 0, index = 0;
    bool complex = false;
    if (LookupQuantityType(L"NF", category, index, complex)) m_noise_figure = HasQuantityMatrix(category, index);
    BuildQuantityLists();
    LoadSweeps();
    const uint32_t points = m_reader->get_point_count();
    // One slot per point, null where the point has no nested analysis, so the index in this vector
    // stays equal to the point number used with the reader.
    m_operating_points.resize(points);
    for (uint32_t i = 0; i < points; ++i) {
        if (!m_reader->has_initial_analysis(i)) continue;
        // Lives for one iteration: the harmonic-balance object is constructed while the nested
        // analysis is current, and has_initial_analysis for the next point asks the enclosing
        // analysis again.
        NestedAnalysis nested(m_reader, i);
        m_operating_points[i] = std::make_unique<OrvelSolutionHBData>(analysisIndex, m_reader);
    }
}

OrvelSolutionTVNoiseData::~OrvelSolutionTVNoiseData() = default;

std::string OrvelSolutionTVNoiseData::NonFiniteResults()
{
    std::string what = OrvelSolutionSmallSignalData::NonFiniteResults();
    // Stops at the first non-empty report, so the text describes the small-signal data or a single
    // operating point, not a collection of them.
    for (uint32_t i = 0; what.empty() && i < m_operating_points.size(); ++i) {
        if (!m_operating_points[i]) continue;
        NestedAnalysis nested(m_reader, i);
        what = m_operating_points[i]->NonFiniteResults();
    }
    return what;
}

OrvelSolutionBaseData* OrvelSolutionTVNoiseData::Create(int analysisIndex, orvel::sdf_reader_interface* reader)
{
    return new OrvelSolutionTVNoiseData(analysisIndex, reader);
}

// Fills the sideband and input names with their position maps. The stored sidebands are one flat
// list with a coefficient per tone, so the number of tones, found only in the nested analysis of
// point 0, is needed to cut it into rows. A list stored with an unexpected type counts as empty.
void OrvelSolutionTVNoiseData::ReadSidebands()
{
    std::vector<double> sidebands, tones;
    std::vector<std::string> inputs;
    const uint32_t metadata = m_reader->get_analysis_metadata();
    if (m_reader->member_type(metadata, "PARAMETERS") != 0) {
        const uint32_t parameters = m_reader->structure_index(metadata, "PARAMETERS");
        try {
            if (m_reader->member_type(parameters, "sidebands") != 0)
                m_reader->member_values(parameters, "sidebands", sidebands);
        } catch (const orvel::sdf_reader_interface::type_mismatch_error&) {
            sidebands.clear();
        }
        try {
            if (m_reader->member_type(parameters, "input") != 0) m_reader->member_values(parameters, "input", inputs);
        } catch (const orvel::sdf_reader_interface::type_mismatch_error&) {
            inputs.clear();
        }
    }
    if (m_reader->has_initial_analysis(0)) {
        // The scope ends with this block, so the tones are read from the nested metadata while the
        // sidebands and inputs above came from the enclosing analysis.
        NestedAnalysis nested(m_reader, 0);
        const uint32_t nestedMetadata = m_reader->get_analysis_metadata();
        if (m_reader->member_type(nestedMetadata, "PARAMETERS") != 0) {
            const uint32_t parameters = m_reader->structure_index(nestedMetadata, "PARAMETERS");
            try {
                if (m_reader->member_type(parameters, "tones") != 0) m_reader->member_values(parameters, "tones", tones);
            } catch (const orvel::sdf_reader_interface::type_mismatch_error&) {
                tones.clear();
            }
        }
    }
    const size_t t = tones.size();
    // Must precede the division below. Without tones the function leaves the names empty and the
    // analysis kind as it was.
    if (!BRV_ASSERT_TEXT(kSource, t != 0, "false")) return;
    // Integer division drops an incomplete last row. With two tones, the list 0, -1, 1, 0 gives
    // count 2 and the names "0,-1" and "1,0"; a fifth value would be ignored.
    const size_t count = sidebands.size() / t;
    for (size_t i = 0; i < count; ++i) {
        AString name;
        for (size_t j = 0; j < t; ++j) {
            if (j != 0) name += L",";
            name += AString::Format(L"%lld", Coefficient(sidebands[i * t + j]));
        }
        m_sideband_names.push_back(name);
        // The map keeps the first position when two rows give the same name, while
        // m_sideband_names keeps both entries. This comma-joined text without spaces is the key
        // ToTransferFunctionName has to rebuild.
        m_sideband_index.emplace(name, static_cast<int>(i));
    }
    // Without sidebands the analysis remains a noise analysis, and the input names read above are
    // dropped.
    if (m_sideband_names.empty()) return;
    m_analysis_kind = kAnalysisPXF;
    for (size_t i = 0; i < inputs.size(); ++i) {
        m_input_names.push_back(FromNarrow(inputs[i]));
        m_input_index.emplace(m_input_names.back(), static_cast<int>(i));
    }
}

// Builds the catalogue for one of two cases: transfer functions alone when ReadSidebands switched
// the kind, otherwise the noise, gain and input-referred lists.
void OrvelSolutionTVNoiseData::BuildQuantityLists()
{
    if (m_analysis_kind == kAnalysisPXF) {
        std::vector<AString> names;
        // Sidebands vary fastest: two inputs and three sidebands give six names, the first three
        // for the first input.
        for (const AString& input : m_input_names)
            for (const AString& sideband : m_sideband_names) names.push_back(L"TF<" + input + L"," + sideband + L">");
        // GetComplexCurve compares the category with this exact spelling, lowercase "function"
        // included, so the two must change together.
        AddQuantityList(L"Transfer Function", L"Transfer function", names);
        return;
    }
    BRV_ASSERT_TEXT(kSource, m_output_names.size() <= 1, "m_output_names.size() <= 1");
    std::vector<AString> outputs;
    // At most one small-signal output takes part, placed ahead of the noise outputs.
    if (!m_output_names.empty()) outputs.push_back(m_output_names.front());
    std::vector<AString> noiseOutputs;
    GetNoiseOutputNames(noiseOutputs);
    outputs.insert(outputs.end(), noiseOutputs.begin(), noiseOutputs.end());
    BRV_ASSERT_TEXT(kSource, m_port_count <= 1, "m_n_input <= 1");
    std::vector<AString> names;
    if (m_port_count > 0) {
        AppendPrefixedNames(names, L"CG", outputs, true);
        AddQuantityList(L"Noise", L"Power Conversion Gain", names);
    }
    // The same vector serves several lists, so it is emptied before each one; otherwise the gain
    // names would be listed under "Noise" again. NF and ONoise names are meant to share a list and
    // so have no clear between them.
    names.clear();
    if (m_noise_figure) AppendPrefixedNames(names, L"NF", outputs, true);
    AppendPrefixedNames(names, L"ONoise", outputs, true);
    AddQuantityList(L"Noise", L"Noise", names);
    std::vector<std::string> inputReferred;
    m_reader->get_input_noise_names(inputReferred);
    if (!inputReferred.empty()) {
        names.clear();
        // These two lists use noiseOutputs rather than outputs, leaving out the small-signal
        // output that was put in front.
        AppendPrefixedNames(names, L"NO", noiseOutputs, true);
        AddQuantityList(L"Noise", L"Noise Output", names);
        names.clear();
        AppendPrefixedNames(names, L"IR", noiseOutputs, true);
        AddQuantityList(L"Noise", L"Input Referred Noise", names);
    }
}

int OrvelSolutionTVNoiseData::GetNoiseOutputNames(std::vector<AString>& names)
{
    names.clear();
    std::vector<std::string> narrow;
    m_reader->get_noise_output_names(narrow);
    for (const std::string& n : narrow) names.push_back(FromNarrow(n));
    return static_cast<int>(names.size());
}

// Reads the "output" member of the first sub-result only. A missing member or one of another type
// gives an empty list and 0.
int OrvelSolutionTVNoiseData::GetOutputProbeNames(std::vector<AString>& names)
{
    names.clear();
    std::vector<std::string> narrow;
    const uint32_t record = m_reader->get_sub_result_metadata(0);
    try {
        if (m_reader->member_type(record, "output") != 0) m_reader->member_values(record, "output", narrow);
    } catch (const orvel::sdf_reader_interface::type_mismatch_error&) {
        narrow.clear();
    }
    for (const std::string& n : narrow) names.push_back(FromNarrow(n));
    return static_cast<int>(names.size());
}

// Translates a catalogue name into the numbered form used to read the stored values. The first
// index is the input and the rest, joined again with commas, form the sideband key. If "in" is
// input 0 and "1,-1" is sideband 3, TF<in,1,-1> becomes TF(4,1), sideband first and both counted
// from 1. The output arguments are written only on success.
bool OrvelSolutionTVNoiseData::ToTransferFunctionName(const AString& name, AString& base, AString& rewritten) const
{
    std::vector<AString> indices;
    AString stem;
    if (ParseAngleIndexedName(name, stem, indices) < 2) return false;
    AString sideband;
    for (size_t i = 1; i < indices.size(); ++i) {
        if (i > 1) sideband += L",";
        sideband += indices[i];
    }
    auto input = m_input_index.find(indices[0]);
    auto band = m_sideband_index.find(sideband);
    if (input == m_input_index.end() || band == m_sideband_index.end()) return false;
    base = stem;
    rewritten = stem + AString::Format(L"(%d,%d)", band->second + 1, input->second + 1);
    return true;
}

int OrvelSolutionTVNoiseData::FirstOperatingPoint() const
{
    for (size_t i = 0; i < m_operating_points.size(); ++i)
        if (m_operating_points[i]) return static_cast<int>(i);
    return -1;
}

// For domains of the operating point, the first one present speaks for all points; with none the
// list is empty.
int OrvelSolutionTVNoiseData::GetQuantityNames(const AString& domain, const AString& category,
                                               std::vector<AString>& names)
{
    if (IsDomain(domain, L"Noise") || IsDomain(domain, L"Transfer Function"))
        return OrvelSolutionBaseData::GetQuantityNames(domain, category, names);
    names.clear();
    // Has to come before NestedAnalysis, which is given only a point number and so depends on
    // which analysis the reader is at.
    SelectInReader();
    const int first = FirstOperatingPoint();
    if (first < 0) return 0;
    NestedAnalysis nested(m_reader, static_cast<uint32_t>(first));
    return m_operating_points[static_cast<size_t>(first)]->GetQuantityNames(domain, category, names);
}

bool OrvelSolutionTVNoiseData::GetQuantityInfo(const AString& domain, const AString& quantity, bool& complex,
                                               AString& category)
{
    if (IsDomain(domain, L"Noise")) {
        if (OrvelSolutionBaseData::GetQuantityInfo(domain, quantity, complex, category)) return true;
        // Fallback for three fixed names that the catalogue may not hold; the match is on the
        // whole name, so NF12 is not covered.
        const struct {
            const wchar_t* name;
            bool complex;
            const wchar_t* category;
        } fixed[] = {{L"NF11", false, L"Noise"}, {L"ONoise1", true, L"Noise"}, {L"CG11", false, L"Power Conversion Gain"}};
        for (const auto& f : fixed)
            if (quantity == f.name) {
                complex = f.complex;
                category = f.category;
                return true;
            }
        return false;
    }
    if (IsDomain(domain, L"Transfer Function")) {
        complex = false;
        AString base, rewritten;
        // The name must be in the catalogue and also resolve to a known input and sideband.
        if (!OrvelSolutionBaseData::GetQuantityInfo(domain, quantity, complex, category) ||
            !ToTransferFunctionName(quantity, base, rewritten))
            return false;
        int code = 0, index = 0;
        bool tableComplex = false;
        // The quantity table decides when it knows the stem. Otherwise the category does: anything
        // but power and transducer gain is complex, which includes the "Transfer function"
        // category built here.
        if (LookupQuantityType(base, code, index, tableComplex))
            complex = tableComplex;
        else
            complex = !category.EqualsNoCase(L"Power") && !category.EqualsNoCase(L"Transducer Gain");
        return true;
    }
    SelectInReader();
    const int first = FirstOperatingPoint();
    if (first < 0) return false;
    NestedAnalysis nested(m_reader, static_cast<uint32_t>(first));
    return m_operating_points[static_cast<size_t>(first)]->GetQuantityInfo(domain, quantity, complex, category);
}

// Points are matched on the enclosing analysis before any nested one is entered. pointX runs
// parallel to points, and NaN there marks a point not tied to one x value, which then gets the
// full xValues. The return value is 0, so callers count from their own output vectors.
template <class Add>
int OrvelSolutionTVNoiseData::CollectFromOperatingPoints(const Variation& variation, const AString& sweep,
                                                         const std::vector<double>& xValues, Add add)
{
    std::vector<double> pointX;
    const std::vector<uint32_t> points = MatchPoints(variation, sweep, xValues, pointX);
    std::vector<double> at(1);
    for (size_t i = 0; i < points.size(); ++i) {
        OrvelSolutionHBData* op = GetOperatingPoint(points[i]);
        if (!op) continue;
        NestedAnalysis nested(m_reader, points[i]);
        at[0] = pointX[i];
        add(*op, std::isnan(pointX[i]) ? xValues : at);
    }
    return 0;
}

int OrvelSolutionTVNoiseData::GetRealCurve(const AString& domain, const AString& quantity,
                                           const Variation& variation, const AString& sweep,
                                           const std::vector<double>& xValues, std::vector<double>& xOut,
                                           std::vector<double>& yOut)
{
    if (IsDomain(domain, L"Noise"))
        return OrvelSolutionSmallSignalData::GetRealCurve(domain, quantity, variation, sweep, xValues, xOut, yOut);
    xOut.clear();
    yOut.clear();
    std::vector<double> x, y;
    CollectFromOperatingPoints(variation, sweep, xValues, [&](OrvelSolutionHBData& op, const std::vector<double>& at) {
        // An empty Variation is passed because the enclosing sweeps were already resolved by
        // choosing the point. x and y are scratch for one operating point, appended in the order
        // of the matched points.
        op.GetRealCurve(domain, quantity, Variation(), sweep, at, x, y);
        xOut.insert(xOut.end(), x.begin(), x.end());
        yOut.insert(yOut.end(), y.begin(), y.end());
    });
    return static_cast<int>(yOut.size());
}

int OrvelSolutionTVNoiseData::GetComplexCurve(const AString& domain, const AString& quantity,
                                              const Variation& variation, const AString& sweep,
                                              const std::vector<double>& xValues, std::vector<double>& xOut,
                                              std::vector<double>& reOut, std::vector<double>& imOut)
{
    if (IsDomain(domain, L"Noise"))
        return OrvelSolutionSmallSignalData::GetComplexCurve(domain, quantity, variation, sweep, xValues, xOut, reOut,
                                                             imOut);
    if (IsDomain(domain, L"Transfer Function")) {
        xOut.clear();
        reOut.clear();
        imOut.clear();
        AString category, base, rewritten;
        // Only catalogued transfer functions go on; a failed check returns 0 with the outputs
        // already emptied.
        if (!BRV_ASSERT_TEXT(kSource, FindCategory(domain, quantity, category) && category == L"Transfer function",
                             "false"))
            return 0;
        if (!BRV_ASSERT_TEXT(kSource, ToTransferFunctionName(quantity, base, rewritten), "false")) return 0;
        return OrvelSolutionSmallSignalData::GetComplexCurve(domain, rewritten, variation, sweep, xValues, xOut, reOut,
                                                             imOut);
    }
    xOut.clear();
    reOut.clear();
    imOut.clear();
    std::vector<double> x, re, im;
    CollectFromOperatingPoints(variation, sweep, xValues, [&](OrvelSolutionHBData& op, const std::vector<double>& at) {
        op.GetComplexCurve(domain, quantity, Variation(), sweep, at, x, re, im);
        xOut.insert(xOut.end(), x.begin(), x.end());
        reOut.insert(reOut.end(), re.begin(), re.end());
        imOut.insert(imOut.end(), im.begin(), im.end());
    });
    return static_cast<int>(reOut.size());
}

// Each operating point is a separate object, so the setting is passed to every one present, with
// its nested analysis current during the call.
void OrvelSolutionTVNoiseData::SetHarmonicCycles(int cycles)
{
    SelectInReader();
    for (size_t i = 0; i < m_operating_points.size(); ++i) {
        if (!m_operating_points[i]) continue;
        NestedAnalysis nested(m_reader, static_cast<uint32_t>(i));
        m_operating_points[i]->SetHarmonicCycles(cycles);
    }
}

int OrvelSolutionTVNoiseData::GetDataBlocks(const AString&, const AString& quantity, const Variation& variation,
                                            const AString& sweep, const std::vector<double>& xValues,
                                            std::vector<std::vector<double>>& buffers,
                                            std::vector<std::vector<uint32_t>>& dims)
{
    return ReadTableDataBlocks(kSource, quantity, variation, sweep, xValues, buffers, dims);
}

int OrvelSolutionTVNoiseData::GetNoiseContributionFrequencies(const Variation& variation, const AString& sweep,
                                                              const std::vector<double>& xValues,
                                                              std::vector<std::vector<double>>& arrays,
                                                              std::vector<std::vector<uint32_t>>& dims)
{
    int category = 0, index = 0;
    bool complex = false;
    // SidebandFrequencies reads pairs of real and imaginary parts, so the quantity must be known
    // and complex before it is called.
    if (!BRV_ASSERT_TEXT(kSource, LookupNoiseContributionArray(L"NCONTRIF", category, index, complex) && complex, "false"))
        return 0;
    return SidebandFrequencies(category, index, variation, sweep, xValues, arrays, dims);
}

int OrvelSolutionTVNoiseData::SidebandFrequencies(int category, int index, const Variation& variation,
                                                  const AString& sweep, const std::vector<double>& xValues,
                                                  std::vector<std::vector<double>>& arrays,
                                                  std::vector<std::vector<uint32_t>>& dims)
{
    int count = 0;
    std::vector<double> buffer;
    for (uint32_t point : MatchPoints(variation, sweep, xValues)) {
        const int matrix = FindQuantityMatrix(point, category, index);
        std::vector<uint32_t> d;
        if (matrix < 0 || !ReadWholeMatrix(point, static_cast<uint32_t>(matrix), buffer, d) || d.size() != 3)
            continue;
        // Complex elements only: a matrix stored as reals holds too few values and adds nothing.
        const uint64_t entries = uint64_t(d[0]) * d[1] * d[2];
        // The buffer interleaves real and imaginary parts, so half its size is the number of
        // complex elements. Dimensions 2, 3, 1 need 12 doubles; a buffer of 6 gives 6 > 3 and the
        // point is skipped.
        if (entries == 0 || entries > buffer.size() / 2) continue;
        // Element k has its imaginary part at 2k + 1. An imaginary part of -6283.19 gives about
        // 1000 Hz, the sign being lost. Element order is unchanged, so d still describes the
        // result.
        std::vector<double> frequencies(static_cast<size_t>(entries));
        for (size_t k = 0; k < frequencies.size(); ++k)
            frequencies[k] = std::fabs(buffer[2 * k + 1]) / (2 * std::numbers::pi);
        // Both vectors grow together, keeping arrays[i] and dims[i] a pair. Earlier contents stay,
        // and count covers only what this call added.
        arrays.push_back(std::move(frequencies));
        dims.push_back(std::move(d));
        ++count;
    }
    return count;
}
