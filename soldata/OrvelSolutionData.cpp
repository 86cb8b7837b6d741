/*
 * Opens a result file, makes a data object for each analysis whose type has a maker, and answers
 * queries by analysis name. Load keeps a record of each analysis, and puts the objects it could
 * build into m_analysis_map. Curve, sweep and settings calls pass through Forward, which finds the
 * object, selects its analysis in the shared reader where needed, and turns reader and memory
 * errors into an empty result. The data objects are given a plain pointer to the reader that
 * m_reader owns, so they must be destroyed before it is replaced.
 */
#include "soldata/OrvelSolutionData.h"

#include "network/ComplexMatrix.h"
#include "platform/host/core/Assert.h"
#include "resultfile/sdf_reader_interface.h"

#include <cmath>
#include <exception>
#include <new>
#include <stdexcept>

namespace {

const char kSource[] = "OrvelSolutionData";

// The table is built on the first call, so static initialisers in other files can register makers
// whatever order the files are initialised in.
std::map<std::string, SolutionDataMaker>& TypeTable()
{
    static std::map<std::string, SolutionDataMaker> table;
    return table;
}

// The analysis's "analysis_id": the first text of "analysis_id" in the structure "PARAMETERS"
// of its metadata; empty when there is none or it is stored as anything but text.
AString AnalysisId(orvel::sdf_reader_interface& reader)
{
    // A reader error here costs only the id: the analysis still loads, named after its type. Any
    // other exception goes on to Load, which marks the analysis unreadable.
    try {
        const uint32_t metadata = reader.get_analysis_metadata();
        if (reader.member_type(metadata, "PARAMETERS") == 0) return AString();
        const uint32_t parameters = reader.structure_index(metadata, "PARAMETERS");
        std::vector<std::string> ids;
        reader.member_values(parameters, "analysis_id", ids);
        // Only the first text counts; if it is empty the id is empty, even when later ones are
        // not.
        if (!ids.empty() && !ids.front().empty()) return AString(ids.front());
    } catch (const orvel::sdf_reader_interface::sdf_reader_interface_error&) {
    }
    return AString();
}

} // namespace

// Registering a type again replaces its maker, and a null maker removes the row.
void RegisterSolutionDataClass(const std::string& type, SolutionDataMaker maker)
{
    if (maker)
        TypeTable()[type] = maker;
    else
        TypeTable().erase(type);
}

SolutionDataMaker FindSolutionDataClass(const std::string& type)
{
    // Uses find because operator[] would add an empty row for each unknown type asked about.
    auto it = TypeTable().find(type);
    return it == TypeTable().end() ? nullptr : it->second;
}

// Compares with a fixed list, case-sensitively, and does not consult the maker table. Registering
// or removing a maker therefore doesn't change the answer, and a new type has to be added in both
// places.
bool IsKnownAnalysisType(const std::string& type)
{
    static const char* const kTypes[] = {"DC", "OP", "AC", "LNA", "HB", "TRAN", "OSC", "TV_NOISE", "PXF", "ENVELOPE"};
    for (const char* t : kTypes)
        if (type == t) return true;
    return false;
}

// Only stores the path; the file is opened by Load().
OrvelSolutionData::OrvelSolutionData(const AString& path) : m_path(path) {}

OrvelSolutionData::~OrvelSolutionData()
{
    // The analyses' data objects use the reader: they go first.
    m_analysis_map.clear();
    m_reader.reset();
}

// Tries the candidate as it is, then appends counters from 2 until the name is free in the map.
// The width is a minimum with leading zeros: at width 2 a second "DC" becomes "DC_02". Numbered
// names are tested too, so an id that already reads "DC_02" pushes the next one to "DC_03".
AString OrvelSolutionData::UniqueName(const AString& candidate, unsigned width) const
{
    AString name = candidate;
    for (unsigned counter = 2; m_analysis_map.count(name) != 0; ++counter)
        name = candidate + L"_" + AString::Format(L"%0*u", static_cast<int>(width), counter);
    return name;
}

bool OrvelSolutionData::Load()
{
    std::unique_ptr<orvel::sdf_reader_interface> reader;
    std::string error;
    try {
        reader = orvel::open_sdf_reader(m_path.UTF8());
    } catch (const std::exception& e) {
        reader.reset();
        // Kept in a local because the Load called below clears m_load_error; it is stored only
        // after that call.
        error = e.what();
        if (error.empty()) error = "not a readable result file";
    }
    // Runs after a failed open as well: the null reader makes it drop the results of an earlier
    // load and return false.
    const bool loaded = Load(std::move(reader));
    m_load_error = std::move(error);
    return loaded;
}

bool OrvelSolutionData::Load(std::unique_ptr<orvel::sdf_reader_interface> reader)
{
    // The old data objects go while their reader still exists; moving the new reader in first
    // would destroy the old one under them.
    m_analysis_map.clear();
    m_records.clear();
    m_load_error.clear();
    m_reader = std::move(reader);
    if (!m_reader) return false;

    const uint32_t count = m_reader->get_analysis_count();
    // Counter digits: 0 for one analysis, 1 for 2 to 10, 2 for 11 to 100, ...
    const unsigned width = count > 1 ? static_cast<unsigned>(std::ceil(std::log10(static_cast<double>(count)))) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        AnalysisRecord record;
        record.index = i;
        try {
            record.type.assign(m_reader->get_analysis_type(i), i18n::eUTF8);
            // The metadata call in AnalysisId takes no index, so the selection must come first;
            // the maker's reads depend on it too.
            m_reader->select_analysis(i);
            AString id = AnalysisId(*m_reader);
            SolutionDataMaker maker = FindSolutionDataClass(record.type.UTF8());
            // A type without a maker keeps a record with its index and type but no name, and gets
            // no entry in the map.
            if (!maker) {
                BRV_ASSERT_TEXT(kSource, false, "false");
                m_records.push_back(record);
                continue;
            }
            // An id that repeats an earlier name gets the counter too: dropping the analysis
            // would lose its results without a word.
            AString name = UniqueName(id.empty() ? record.type : id, width);
            // The data object borrows the reader; m_reader keeps ownership.
            std::unique_ptr<OrvelSolutionBaseData> data(maker(static_cast<int>(i), m_reader.get()));
            if (!data) {
                record.status = AnalysisRecord::kUnreadable;
            } else {
                record.name = name;
                record.status = AnalysisRecord::kLoaded;
                m_analysis_map.emplace(name, std::move(data));
            }
        } catch (const std::exception&) {
            // One bad analysis does not stop the rest. Status and name are both set again because
            // emplace can throw after they were filled in for a loaded analysis.
            record.status = AnalysisRecord::kUnreadable;
            record.name.clear();
        }
        m_records.push_back(record);
    }
    // True means that there was a reader, not that any analysis loaded; the status in each record
    // tells that.
    return true;
}

// For names that are expected to exist: a miss trips the assertion and returns null. The map keeps
// ownership, so the pointer is good only until the next Load or the destructor.
OrvelSolutionBaseData* OrvelSolutionData::FindAnalysis(const AString& name) const
{
    auto iter = m_analysis_map.find(name);
    if (!BRV_ASSERT_TEXT(kSource, iter != m_analysis_map.end(), "iter != m_analysis_map.end()")) return nullptr;
    return iter->second.get();
}

// The same search without the assertion, for callers to whom an unknown name is an ordinary
// answer.
OrvelSolutionBaseData* OrvelSolutionData::LookupAnalysis(const AString& name) const
{
    auto iter = m_analysis_map.find(name);
    return iter == m_analysis_map.end() ? nullptr : iter->second.get();
}

// Runs one of the text-returning checks on the named analysis, selecting it in the reader first.
// It catches every std::exception, a wider net than Forward's, and reports failures as text in
// place of the check's own answer.
std::string OrvelSolutionData::AskAnalysis(const AString& name, std::string (OrvelSolutionBaseData::*ask)())
{
    OrvelSolutionBaseData* data = LookupAnalysis(name);
    if (!data) return "no such analysis";
    try {
        data->SelectInReader();
        return (data->*ask)();
    } catch (const std::exception&) {
        return "unreadable data";
    }
}

std::string OrvelSolutionData::MissingResults(const AString& name)
{
    return AskAnalysis(name, &OrvelSolutionBaseData::MissingResults);
}

std::string OrvelSolutionData::NonFiniteResults(const AString& name)
{
    return AskAnalysis(name, &OrvelSolutionBaseData::NonFiniteResults);
}

// Lists the types through a reader of its own that closes on return, so no loaded results are
// touched. Types are listed by analysis index, including those without a maker.
bool OrvelSolutionData::ReadAnalysisTypes(const AString& path, std::vector<std::string>& types, std::string& error)
{
    types.clear();
    error.clear();
    try {
        std::unique_ptr<orvel::sdf_reader_interface> reader = orvel::open_sdf_reader(path.UTF8());
        if (!reader) {
            error = "not a readable result file";
            return false;
        }
        const uint32_t count = reader->get_analysis_count();
        for (uint32_t i = 0; i < count; ++i) types.push_back(reader->get_analysis_type(i));
        return true;
    } catch (const std::exception& e) {
        // Drops the types read before the failure, so a false return never comes with a partial
        // list.
        types.clear();
        error = e.what();
        if (error.empty()) error = "not a readable result file";
        return false;
    }
}

// Gives the loaded analyses only, in the map's order, which need not be the file's.
std::vector<AString> OrvelSolutionData::GetAnalysisNames() const
{
    std::vector<AString> names;
    for (const auto& entry : m_analysis_map) names.push_back(entry.first);
    return names;
}

// R is deduced from the empty value, so that argument also fixes the return type: 0 gives int,
// false gives bool. The reset runs only after a caught exception, not when the analysis is
// unknown, which is why many callers also clear their outputs beforehand.
template <class R, class Op, class Reset>
R OrvelSolutionData::Forward(const AString& analysis, bool select, R empty, Op op, Reset reset)
{
    OrvelSolutionBaseData* p_data = FindAnalysis(analysis);
    if (!BRV_ASSERT_TEXT(kSource, p_data != nullptr, "p_data")) return empty;
    try {
        // All data objects share one reader, and the previous query may have left another analysis
        // selected.
        if (select) p_data->SelectInReader();
        // Reader errors, failed allocations and oversized container requests end in the empty
        // result; other exceptions pass through to the caller.
        return op(*p_data);
    } catch (const orvel::sdf_reader_interface::sdf_reader_interface_error&) {
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    reset();
    return empty;
}

namespace {
// For calls with no output to empty after a failure.
auto NoReset = [] {};
}

bool OrvelSolutionData::GetQuantityInfo(const AString& analysis, const AString& domain, const AString& quantity,
                                        bool& complex, AString& category)
{
    // The one query that leaves the reader's selection alone. After a caught error complex is
    // false, but category keeps whatever it held.
    return Forward(
        analysis, false, false,
        [&](OrvelSolutionBaseData& d) { return d.GetQuantityInfo(domain, quantity, complex, category); },
        [&] { complex = false; });
}

int OrvelSolutionData::GetSweepPointCount(const AString& analysis, const AString& domain, const AString& sweep)
{
    return Forward(
        analysis, true, 0, [&](OrvelSolutionBaseData& d) { return d.GetSweepPointCount(analysis, domain, sweep); },
        NoReset);
}

void OrvelSolutionData::GetTimeSpan(const AString& analysis, const AString& domain, const AString& sweep,
                                    double& start, double& stop)
{
    // Forward needs a value to return, so the lambda gives a dummy 0 that is dropped. With an
    // unknown analysis start and stop keep the caller's values.
    Forward(
        analysis, true, 0,
        [&](OrvelSolutionBaseData& d) {
            d.GetTimeSpan(analysis, domain, sweep, start, stop);
            return 0;
        },
        NoReset);
}

int OrvelSolutionData::GetRealCurve(const AString& analysis, const AString& domain, const AString& quantity,
                                    const Variation& variation, const AString& sweep,
                                    const std::vector<double>& xValues, std::vector<double>& xOut,
                                    std::vector<double>& yOut)
{
    // Cleared here for the unknown-analysis exit, and again in the reset in case the read fails
    // after filling part of them.
    xOut.clear();
    yOut.clear();
    return Forward(
        analysis, true, 0,
        [&](OrvelSolutionBaseData& d) {
            return d.GetRealCurve(domain, quantity, variation, sweep, xValues, xOut, yOut);
        },
        [&] {
            xOut.clear();
            yOut.clear();
        });
}

int OrvelSolutionData::GetDecimatedCurve(const AString& analysis, const AString& domain, const AString& quantity,
                                         const Variation& variation, const AString& sweep,
                                         const std::vector<double>& xValues, std::vector<double>& xOut,
                                         std::vector<double>& yOut, double a, double b, double c)
{
    xOut.clear();
    yOut.clear();
    return Forward(
        analysis, true, 0,
        [&](OrvelSolutionBaseData& d) {
            return d.GetDecimatedCurve(domain, quantity, variation, sweep, xValues, xOut, yOut, a, b, c);
        },
        [&] {
            xOut.clear();
            yOut.clear();
        });
}

int OrvelSolutionData::GetComplexCurve(const AString& analysis, const AString& domain, const AString& quantity,
                                       const Variation& variation, const AString& sweep,
                                       const std::vector<double>& xValues, std::vector<double>& xOut,
                                       std::vector<double>& reOut, std::vector<double>& imOut)
{
    // The three vectors are emptied together, so a failure can't leave x values without their real
    // and imaginary parts.
    xOut.clear();
    reOut.clear();
    imOut.clear();
    return Forward(
        analysis, true, 0,
        [&](OrvelSolutionBaseData& d) {
            return d.GetComplexCurve(domain, quantity, variation, sweep, xValues, xOut, reOut, imOut);
        },
        [&] {
            xOut.clear();
            reOut.clear();
            imOut.clear();
        });
}

int OrvelSolutionData::GetComplexCurveValues(const AString& analysis, const AString& domain, const AString& quantity,
                                             const Variation& variation, const AString& sweep,
                                             const std::vector<double>& xValues, std::vector<double>& xOut,
                                             std::vector<std::complex<double>>& values)
{
    xOut.clear();
    values.clear();
    return Forward(
        analysis, true, 0,
        [&](OrvelSolutionBaseData& d) {
            return d.GetComplexCurveValues(domain, quantity, variation, sweep, xValues, xOut, values);
        },
        [&] {
            xOut.clear();
            values.clear();
        });
}

int OrvelSolutionData::GetMatrixCurve(const AString& analysis, const AString& domain, const AString& quantity,
                                      const Variation& variation, const AString& sweep,
                                      const std::vector<double>& xValues,
                                      std::vector<std::unique_ptr<ComplexMatrix>>& matrices)
{
    // The vector owns the matrices, so the reset also frees those built before the error.
    return Forward(
        analysis, true, 0,
        [&](OrvelSolutionBaseData& d) {
            return d.GetMatrixCurve(domain, quantity, variation, sweep, xValues, matrices);
        },
        [&] { matrices.clear(); });
}

int OrvelSolutionData::GetOscillationFrequencies(const AString& analysis, const Variation& variation,
                                                 std::vector<double>& values)
{
    return Forward(
        analysis, true, 0, [&](OrvelSolutionBaseData& d) { return d.GetOscillationFrequencies(variation, values); },
        [&] { values.clear(); });
}

void OrvelSolutionData::SetTransientSpectrumSettings(const AString& analysis, double start, double stop,
                                                     int maxHarmonic, int samples, int integrationType)
{
    // The settings go to this analysis's data object alone; a failure is not reported, as the
    // method returns nothing.
    Forward(
        analysis, true, 0,
        [&](OrvelSolutionBaseData& d) {
            d.SetTransientSpectrumSettings(start, stop, maxHarmonic, samples, integrationType);
            return 0;
        },
        NoReset);
}

void OrvelSolutionData::SetHarmonicCycles(const AString& analysis, int cycles)
{
    Forward(
        analysis, true, 0,
        [&](OrvelSolutionBaseData& d) {
            d.SetHarmonicCycles(cycles);
            return 0;
        },
        NoReset);
}

int OrvelSolutionData::GetQuantityNames(const AString& analysis, const AString& domain, const AString& category,
                                        std::vector<AString>& names)
{
    names.clear();
    return Forward(
        analysis, true, 0, [&](OrvelSolutionBaseData& d) { return d.GetQuantityNames(domain, category, names); },
        [&] { names.clear(); });
}

int OrvelSolutionData::GetVariableNames(const AString& analysis, const AString& domain, std::vector<AString>& names)
{
    names.clear();
    return Forward(
        analysis, true, 0, [&](OrvelSolutionBaseData& d) { return d.GetVariableNames(domain, names); },
        [&] { names.clear(); });
}

int OrvelSolutionData::GetSweepValues(const AString& analysis, const AString& sweep, std::vector<double>& values)
{
    values.clear();
    return Forward(
        analysis, true, 0, [&](OrvelSolutionBaseData& d) { return d.GetSweepValues(sweep, values); },
        [&] { values.clear(); });
}

std::vector<uint32_t> OrvelSolutionData::MatchPoints(const AString& analysis, const Variation& variation,
                                                     const AString& sweep, const std::vector<double>& xValues)
{
    // The empty vector is spelled out in full because R is deduced from it.
    return Forward(
        analysis, true, std::vector<uint32_t>(),
        [&](OrvelSolutionBaseData& d) { return d.MatchPoints(variation, sweep, xValues); }, NoReset);
}

int OrvelSolutionData::MatchVariationPoint(const AString& analysis, const Variation& variation)
{
    // Failure gives -1 here, unlike the 0 of the other int queries.
    return Forward(
        analysis, true, -1, [&](OrvelSolutionBaseData& d) { return d.MatchVariationPoint(variation); }, NoReset);
}

bool OrvelSolutionData::GetPortImpedance(const AString& analysis, const AString& port, double& real,
                                         double& imaginary)
{
    // Nothing resets real and imaginary, so they are to be read only when the result is true.
    return Forward(
        analysis, true, false, [&](OrvelSolutionBaseData& d) { return d.GetPortImpedance(port, real, imaginary); },
        NoReset);
}

uint32_t OrvelSolutionData::GetPointCount(const AString& analysis)
{
    // The data object goes unused: Forward serves to check the name and select the analysis, since
    // get_point_count takes no index.
    return Forward(
        analysis, true, 0u, [&](OrvelSolutionBaseData&) { return m_reader->get_point_count(); }, NoReset);
}
