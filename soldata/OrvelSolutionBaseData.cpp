/*
 * Answers questions about one analysis by combining the shared reader's stored points with a
 * quantity catalogue and a sweep model. A curve request finds the quantity's category, turns the
 * variation into tolerance bounds, picks matching stored points, and has a quantity object read
 * each point's values, which are then paired with x. Sweep names, bounds and point table columns
 * share one order, the reader's sweep order, and the matching relies on it. The point table is
 * read once and kept. The analysis must be current in the reader before the catalogue, sweep or
 * curve operations run. Features that a kind of analysis lacks get empty default answers.
 */
#include "soldata/OrvelSolutionBaseData.h"

#include "platform/host/core/Assert.h"
#include "resultfile/sdf_reader_interface.h"
#include "resultfile/sdf_sequence.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionQuantity.h"
#include "soldata/OrvelSolutionUtility.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const char kSource[] = "OrvelSolutionBaseData";

// Reads the narrow text as UTF-8, so sweep, device and port names beyond ASCII keep their
// characters.
AString FromNarrow(const std::string& text)
{
    AString s;
    s.assign(text, i18n::eUTF8);
    return s;
}

// These domains also see the shared bucket "All" in GetQuantityNames. Others, such as "Oscillator"
// or "Time-Frequency", list just their own bucket there.
bool IsStandardDomain(const AString& domain)
{
    return domain == L"Time" || domain == L"Spectral" || domain == L"Sweep" || domain == L"Loadpull Contour" ||
           domain == L"Network Function";
}

// Categories come in the map's case-blind order and the names inside each in the order they were
// added. Nothing is removed, so a name held by two categories appears twice.
void AppendAll(const OrvelSolutionBaseData::CategoryMap& bucket, std::vector<AString>& names)
{
    for (const auto& [category, list] : bucket) names.insert(names.end(), list.begin(), list.end());
}

// Sum over the sweeps of |c - v| / c, c the middle of the sweep's bounds.
double DistanceSum(const double* values, size_t count, const std::vector<double>& lower,
                   const std::vector<double>& upper)
{
    // Dividing by the middle makes each sweep's distance relative, so a frequency in the billions
    // does not drown a voltage near one. With middles 2 and 100 and values 2 and 101 the sum is 0
    // + 1/100 = 0.01.
    double sum = 0.0;
    // The row of a point can be shorter than the list of bounds, so the sum stops at the shorter
    // of the two.
    const size_t n = std::min(count, lower.size());
    for (size_t j = 0; j < n; ++j) {
        const double c = (lower[j] + upper[j]) / 2.0;
        sum += std::fabs(c - values[j]) / c;
    }
    return sum;
}

// Removes the values [first, last) of a curve's output.
void Erase(std::vector<double>& v, size_t first, size_t last)
{
    // The range is half open and must satisfy first <= last <= size. Erasing 0 to 3 of five values
    // leaves the last two, moved to the front.
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(first), v.begin() + static_cast<std::ptrdiff_t>(last));
}

} // namespace

// The catalogue and sweeps cannot be built here: a virtual call made while the base is under
// construction runs the base version, not the subclass's.
OrvelSolutionBaseData::OrvelSolutionBaseData(int analysisIndex, orvel::sdf_reader_interface* reader, int analysisKind)
    : m_reader(reader), m_analysis_index(analysisIndex), m_analysis_kind(analysisKind)
{
}

// The reader is held by plain pointer and is not released here, so its owner must keep it alive
// for as long as this object reads through it.
OrvelSolutionBaseData::~OrvelSolutionBaseData() = default;

void OrvelSolutionBaseData::SelectInReader()
{
    // Without a reader or with a negative index nothing is selected, and whatever analysis was
    // current stays current.
    if (!m_reader || m_analysis_index < 0) return;
    const uint32_t count = m_reader->get_analysis_count();
    // A file with a single analysis needs no selection, and an index at or beyond the count leaves
    // the reader's current analysis unchanged.
    if (count > 1 && static_cast<uint32_t>(m_analysis_index) < count)
        m_reader->select_analysis(static_cast<uint32_t>(m_analysis_index));
}

// Catalogue.

void OrvelSolutionBaseData::AddQuantityList(const AString& domain, const AString& category,
                                            const std::vector<AString>& names)
{
    // Gives the domain's existing bucket, or a new empty one on first use, so repeated calls for a
    // domain collect in the same bucket.
    auto bucket = m_quantity_map.try_emplace(domain).first;
    if (!BRV_ASSERT_TEXT(kSource, bucket != m_quantity_map.end(), "false")) return;
    // The first list added for a category stays: adding the same category to the same domain again
    // changes nothing, even when the new names differ. A subclass that wants its own list under a
    // base category must add it before the base does.
    bucket->second.try_emplace(category, names);
}

void OrvelSolutionBaseData::AddCommonQuantityList(const AString& category, const std::vector<AString>& names)
{
    AddQuantityList(L"All", category, names);
}

// Each group is sorted as narrow text before it is turned into quantity names, so the catalogue
// order does not depend on the order in the file. The reader is used without a null check, so the
// object needs one by the time this runs.
void OrvelSolutionBaseData::BuildQuantityLists()
{
    std::vector<std::string> narrow;
    std::vector<AString> names;

    m_reader->get_current_names(0, narrow);
    std::sort(narrow.begin(), narrow.end());
    AppendQuantityNamesFromNarrow(names, L"I", narrow, false);
    AddCommonQuantityList(L"Current", names);

    names.clear();
    m_reader->get_voltage_names(0, narrow);
    std::sort(narrow.begin(), narrow.end());
    AppendQuantityNamesFromNarrow(names, L"V", narrow, true);
    AddCommonQuantityList(L"Voltage", names);

    names.clear();
    // GetPowerNames returns its names already sorted, so this group needs no sort of its own.
    GetPowerNames(narrow);
    AppendQuantityNamesFromNarrow(names, L"P", narrow, true);
    AddCommonQuantityList(L"Power", names);

    names.clear();
    m_reader->get_output_names(narrow);
    std::sort(narrow.begin(), narrow.end());
    AppendQuantityNamesFromNarrow(names, L"O", narrow, true);
    AddCommonQuantityList(L"Device Properties", names);
}

int OrvelSolutionBaseData::GetQuantityNames(const AString& domainText, const AString& categoryText,
                                            std::vector<AString>& names)
{
    names.clear();
    AString domain = domainText, category = categoryText;
    domain.Trim();
    category.Trim();
    // Tested after trimming, so a domain text with stray blanks still counts as standard.
    const bool standard = IsStandardDomain(domain);
    auto all = m_quantity_map.find(AString(L"All"));
    auto own = m_quantity_map.find(domain);
    // "All" is a request here, not a stored category. Asking for it in the domain "All" lists the
    // shared bucket once, because "All" is not a standard domain and its bucket is then found as
    // the domain's own.
    if (category == L"All") {
        if (standard && all != m_quantity_map.end()) AppendAll(all->second, names);
        if (own != m_quantity_map.end()) AppendAll(own->second, names);
        return static_cast<int>(names.size());
    }
    // For a standard domain a shared category hides one of the same name in the domain's own
    // bucket; the two lists are not merged. This holds even when the shared list is empty.
    if (standard && all != m_quantity_map.end()) {
        auto list = all->second.find(category);
        if (list != all->second.end()) {
            names = list->second;
            return static_cast<int>(names.size());
        }
    }
    if (own != m_quantity_map.end()) {
        auto list = own->second.find(category);
        if (list != own->second.end()) names = list->second;
    }
    // An unknown domain or category arrives here with the list still empty from the clear at the
    // top, and the answer is 0.
    return static_cast<int>(names.size());
}

bool OrvelSolutionBaseData::FindCategory(const AString& domain, const AString& quantity, AString& category) const
{
    // The shared bucket is searched for every domain, standard or not, which is wider than
    // GetQuantityNames. The domain is not trimmed here. When a quantity sits in several categories
    // the first match wins, and without a match the caller's category text stays as it was.
    for (const AString& bucketName : {AString(L"All"), domain}) {
        auto bucket = m_quantity_map.find(bucketName);
        if (bucket == m_quantity_map.end()) continue;
        for (const auto& [name, list] : bucket->second) {
            for (const AString& q : list) {
                if (q.EqualsNoCase(quantity)) {
                    category = name;
                    return true;
                }
            }
        }
    }
    return false;
}

bool OrvelSolutionBaseData::FindCategoryBracketed(const AString& domain, const AString& quantity,
                                                  AString& category) const
{
    // An empty name has no first character to put before the bracket. A name of one character is
    // still tried: "V" becomes "V()".
    if (quantity.empty()) return false;
    AString bracketed = AString(quantity.substr(0, 1)) + L"(" + AString(quantity.substr(1)) + L")";
    return FindCategory(domain, bracketed, category);
}

bool OrvelSolutionBaseData::GetQuantityInfo(const AString& domain, const AString& quantity, bool& complex,
                                            AString& category)
{
    // Set before any lookup, so a quantity that no rule below calls complex is reported as real.
    complex = false;
    const bool known = FindCategory(domain, quantity, category);
    AString base;
    int index1 = 1, index2 = 1, tableCategory = 0, tableIndex = 0;
    // The type table is keyed by the base name without its indices. The two indices are parsed
    // along the way but play no part in the answer.
    ParseQuantityName(quantity, base, index1, index2);
    const bool inTable = LookupQuantityType(base, tableCategory, tableIndex, complex);
    // The table's answer stands whenever it has the base name, apart from the exceptions for two
    // analysis kinds below. A quantity missing from the catalogue also ends here, returning false,
    // though its complex flag may still be set from the table.
    if (inTable || !known) {
        if (m_analysis_kind == kAnalysisAC) {
            if (base.EqualsNoCase(L"INoise") || base.EqualsNoCase(L"ONoise")) complex = false;
        } else if (m_analysis_kind == kAnalysisTVNoise) {
            if (base.EqualsNoCase(L"NO") || base.EqualsNoCase(L"IR")) complex = true;
        }
        return known;
    }
    // What remains is in the catalogue but unknown to the type table, so the analysis kind and
    // domain decide. In "Spectral", for example, it counts as complex unless it is
    // "F(Oscillation)" or belongs to "Power" or "Transducer Gain"; GetRealCurve treats those two
    // categories specially as well.
    if (m_analysis_kind == kAnalysisAC || m_analysis_kind == kAnalysisLNA || m_analysis_kind == kAnalysisTVNoise)
        complex = true;
    else if (m_analysis_kind == kAnalysisEnvelope &&
             (domain == L"Time-Frequency" || domain == L"Spectral" || (domain == L"Time" && quantity.StartsWith(L"IQ"))))
        complex = true;
    else if (domain == L"Oscillator")
        complex = true;
    else if (domain == L"Spectral" && quantity != L"F(Oscillation)" && !category.EqualsNoCase(L"Power") &&
             !category.EqualsNoCase(L"Transducer Gain"))
        complex = true;
    return known;
}

// Sweeps.

void OrvelSolutionBaseData::LoadSweeps()
{
    const uint32_t count = m_reader->get_sweep_count();
    std::vector<std::pair<AString, uint32_t>> monteCarlo;
    for (uint32_t i = 0; i < count; ++i) {
        AString name = FromNarrow(m_reader->get_sweep_device(i));
        // A sweep of a device is named "device.parameter"; one without a device carries the bare
        // parameter name. Variations must use the same spelling, though not the same case, to
        // match it.
        if (!name.empty()) name += L".";
        name += FromNarrow(m_reader->get_sweep_parameter(i));
        std::vector<double> values;
        m_reader->get_sweep_values(values, i);
        if (m_reader->get_sweep_type(i) == "MONTE_CARLO") {
            monteCarlo.emplace_back(name, i);
            m_monte_carlo_sweeps.insert(name);
        }
        // The map keeps the first values for a repeated name, while the name list takes every
        // sweep. The list must keep one entry per reader sweep, since its positions serve as
        // columns of the bounds and of the point table.
        m_sweep_map.try_emplace(name, std::move(values));
        m_sweep_names.push_back(name);
    }
    // Leaving early spares an analysis without Monte Carlo sweeps the reading of the whole point
    // table.
    if (monteCarlo.empty()) return;

    // Trials: the distinct values of the sweep's column of the point table, in point order.
    const std::vector<double>& table = PointTable();
    for (const auto& [name, column] : monteCarlo) {
        std::vector<double> distinct;
        std::set<double> seen;
        // The table is stored row by row, so stepping by the number of sweeps walks down one
        // column. With 3 sweeps, column 1 is read at positions 1, 4, 7 and so on.
        for (size_t at = column; at < table.size(); at += count) {
            const double v = table[at];
            // NaN is tested first because it has no place in a set's ordering: it would compare as
            // equal to whatever is there. Each NaN is therefore kept as a trial of its own and
            // stays out of the set.
            if (std::isnan(v) || seen.insert(v).second) distinct.push_back(v);
        }
        // Replaces the values the reader listed for this sweep. If the point table is unusable,
        // the sweep ends up with no values.
        m_sweep_map[name] = std::move(distinct);
    }
}

int OrvelSolutionBaseData::GetVariableNames(const AString&, std::vector<AString>& names)
{
    names = m_variable_names;
    names.insert(names.end(), m_sweep_names.begin(), m_sweep_names.end());
    return static_cast<int>(names.size());
}

int OrvelSolutionBaseData::GetSweepValues(const AString& sweep, std::vector<double>& values)
{
    values.clear();
    auto iter = m_sweep_map.find(sweep);
    // An unknown sweep is reported and answered with 0 and an empty list, so callers that merely
    // want to test for a sweep should use FindSweepValues.
    if (!BRV_ASSERT_TEXT(kSource, iter != m_sweep_map.end(), "iter != m_sweep_map.end()")) return 0;
    values = iter->second;
    return static_cast<int>(values.size());
}

int OrvelSolutionBaseData::GetSweepPointCount(const AString&, const AString&, const AString& sweep)
{
    auto iter = m_sweep_map.find(sweep);
    if (iter != m_sweep_map.end()) return static_cast<int>(iter->second.size());
    std::vector<uint32_t> dims;
    m_reader->matrix_dims(dims, 0, 0);
    // The dimension is unsigned, so it is capped at the largest int before the cast; otherwise a
    // huge one could come out negative.
    return dims.empty() ? 0 : static_cast<int>(std::min<uint32_t>(dims[0], std::numeric_limits<int>::max()));
}

void OrvelSolutionBaseData::GetTimeSpan(const AString&, const AString&, const AString&, double&, double&) {}

// Points.

void OrvelSolutionBaseData::ToleranceBounds(double x, double& lower, double& upper)
{
    // For x = 2e9 the margin is 2, giving 1999999998 to 2000000002. Below about 1e-11 in magnitude
    // the floor of 1e-20 takes over, so x = 0 still gets a range of some width. A NaN or infinite
    // x yields at least one NaN bound, which callers detect with !(l <= u).
    double t = std::fabs(x * 1e-9);
    if (t < 1e-20) t = 1e-20;
    lower = x - t;
    upper = x + t;
}

const std::vector<double>& OrvelSolutionBaseData::PointTable()
{
    // The flag is set before reading, so a table that turns out unusable is not read again on each
    // call.
    if (!m_point_table_read) {
        m_point_table_read = true;
        const uint32_t sweeps = m_reader->get_sweep_count();
        const uint32_t points = m_reader->get_point_count();
        if (sweeps > 0 && points > 0) m_reader->get_swept_values(m_point_table, 0, sweeps, 0, points);
        // Users index the table as row times sweeps plus column, which holds only for a complete
        // table. One of another size is emptied, and MatchPoints then searches point by point
        // instead.
        if (m_point_table.size() != size_t(sweeps) * points) m_point_table.clear();
    }
    return m_point_table;
}

uint32_t OrvelSolutionBaseData::NearestCandidate(const uint32_t* candidates, size_t count,
                                                 const std::vector<double>& lower, const std::vector<double>& upper,
                                                 const std::vector<double>* table)
{
    // A later candidate replaces the best only when strictly nearer: ties and sums that are
    // not numbers keep the earlier one.
    uint32_t best = candidates[0];
    double bestSum = std::numeric_limits<double>::infinity();
    std::vector<double> row;
    const size_t width = lower.size();
    for (size_t i = 0; i < count; ++i) {
        double sum;
        // With a table the row is found by arithmetic, so the candidates must already be known to
        // lie inside it. Without one, each candidate's values are fetched from the reader.
        if (table) {
            sum = DistanceSum(table->data() + size_t(candidates[i]) * width, width, lower, upper);
        } else {
            m_reader->get_point_values(candidates[i], row);
            sum = DistanceSum(row.data(), row.size(), lower, upper);
        }
        if (sum < bestSum) {
            bestSum = sum;
            best = candidates[i];
        }
    }
    return best;
}

bool OrvelSolutionBaseData::FindPoint(const std::vector<double>& lower, const std::vector<double>& upper,
                                      uint32_t& point)
{
    std::vector<uint32_t> candidates;
    m_reader->select_points(candidates, lower, upper);
    // The output point is left untouched when nothing matches, so callers must look at the result
    // first.
    if (candidates.empty()) return false;
    // The distances are worked out only when there is a choice to make, which saves reading point
    // values in the usual case of one match.
    point = candidates.size() == 1 ? candidates[0]
                                   : NearestCandidate(candidates.data(), candidates.size(), lower, upper, nullptr);
    return true;
}

void OrvelSolutionBaseData::VariationBounds(const Variation& variation, const AString* xSweep,
                                            std::vector<double>& lower, std::vector<double>& upper,
                                            int& xPosition) const
{
    const size_t n = m_sweep_names.size();
    lower.assign(n, 0.0);
    upper.assign(n, 0.0);
    xPosition = -1;
    for (size_t i = 0; i < n; ++i) {
        // Just the first sweep of that name becomes the x axis; a second one with the same name is
        // bounded from the variation like any other. Its bounds stay at zero here, for MatchPoints
        // to fill in for each x value.
        if (xSweep && xPosition < 0 && m_sweep_names[i].EqualsNoCase(*xSweep)) {
            xPosition = static_cast<int>(i);
            continue;
        }
        auto sweep_pair = variation.find(m_sweep_names[i]);
        if (sweep_pair == variation.end()) {
            // Reported only for curve requests. MatchVariationPoint passes no x sweep, so there a
            // missing sweep is quietly matched at 0.
            if (xSweep) BRV_FAIL(kSource, "sweep_pair != sweep_values.end()");
            continue;
        }
        ToleranceBounds(sweep_pair->second, lower[i], upper[i]);
    }
}

int OrvelSolutionBaseData::MatchVariationPoint(const Variation& variation)
{
    std::vector<double> lower, upper;
    int xPosition = -1;
    VariationBounds(variation, nullptr, lower, upper, xPosition);
    uint32_t point = 0;
    // A point number too large for int is answered like no match, as the cast could otherwise
    // produce a negative or wrong point.
    if (!FindPoint(lower, upper, point) || point > static_cast<uint32_t>(std::numeric_limits<int>::max())) return -1;
    return static_cast<int>(point);
}

bool OrvelSolutionBaseData::MatchAlongSweep(std::vector<double>& lower, std::vector<double>& upper, size_t xPosition,
                                            const std::vector<double>& xValues, std::vector<uint32_t>& points,
                                            std::vector<double>& pointX)
{
    const std::vector<double>& table = PointTable();
    const size_t width = lower.size();
    // Returning false sends MatchPoints to its search per value, which needs no point table.
    if (table.empty() || width == 0) return false;
    const size_t rows = table.size() / width;

    // One selection with the x bounds spanning every x value.
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (double x : xValues) {
        double l, u;
        ToleranceBounds(x, l, u);
        if (!(l <= u)) continue; // bounds that are not numbers select nothing
        low = std::min(low, l);
        high = std::max(high, u);
    }
    // No requested x value has usable bounds, so there is nothing to find. The answer is true with
    // no points, since a search per value would not find more.
    if (!(low <= high)) return true;
    // The widened range takes in every requested value at once. For x values 1e9 and 2e9 it runs
    // from 999999999 to 2000000002. Points between the requested values are selected too and are
    // weeded out by the narrow bounds further down.
    lower[xPosition] = low;
    upper[xPosition] = high;
    std::vector<uint32_t> selected;
    m_reader->select_points(selected, lower, upper);

    // The selected points by their x value; ties in selection order.
    struct Entry {
        double x;
        uint32_t position;
    };
    std::vector<Entry> entries;
    entries.reserve(selected.size());
    for (size_t i = 0; i < selected.size(); ++i) {
        // A point number beyond the table means that table and selection disagree, so the caller
        // must fall back rather than read past the end.
        if (selected[i] >= rows) return false;
        const double x = table[size_t(selected[i]) * width + xPosition];
        // NaN would break the ordering that both the sort and the binary search below depend on,
        // and it could match no x value anyway.
        if (!std::isnan(x)) entries.push_back({x, static_cast<uint32_t>(i)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.x < b.x || (a.x == b.x && a.position < b.position); });

    std::vector<uint32_t> positions, candidates;
    positions.reserve(entries.size());
    candidates.reserve(entries.size());
    for (double x : xValues) {
        double l, u;
        ToleranceBounds(x, l, u);
        if (!(l <= u)) continue;
        // Finds the first entry not below the lower bound; the walk then stops at the first one
        // above the upper bound. Each x value thus costs a binary search instead of another
        // selection in the reader.
        auto it = std::lower_bound(entries.begin(), entries.end(), l, [](const Entry& e, double v) { return e.x < v; });
        positions.clear();
        for (; it != entries.end() && it->x <= u; ++it) positions.push_back(it->position);
        // An x value without a stored point is skipped, so the results can be shorter than the
        // request. That is why pointX is returned: positions in the result need not agree with
        // positions in xValues.
        if (positions.empty()) continue;
        // The entries were ordered by x, but ties in NearestCandidate go to the earliest
        // candidate. Restoring selection order makes the choice agree with what FindPoint would
        // give for the same x value.
        std::sort(positions.begin(), positions.end());
        candidates.clear();
        for (uint32_t p : positions) candidates.push_back(selected[p]);
        // The narrow bounds replace the wide ones before the distances are taken, since
        // NearestCandidate measures from the middle of the bounds, which must be this x value.
        lower[xPosition] = l;
        upper[xPosition] = u;
        points.push_back(candidates.size() == 1
                             ? candidates[0]
                             : NearestCandidate(candidates.data(), candidates.size(), lower, upper, &table));
        pointX.push_back(x);
    }
    return true;
}

std::vector<uint32_t> OrvelSolutionBaseData::MatchPoints(const Variation& variation, const AString& xSweep,
                                                         const std::vector<double>& xValues)
{
    // The x values are collected and thrown away, so both overloads return the same points.
    std::vector<double> pointX;
    return MatchPoints(variation, xSweep, xValues, pointX);
}

std::vector<uint32_t> OrvelSolutionBaseData::MatchPoints(const Variation& variation, const AString& xSweep,
                                                         const std::vector<double>& xValues,
                                                         std::vector<double>& pointX)
{
    std::vector<double> lower, upper;
    int xPosition = -1;
    VariationBounds(variation, &xSweep, lower, upper, xPosition);
    std::vector<uint32_t> points;
    pointX.clear();
    if (xPosition >= 0 && !xValues.empty()) {
        if (MatchAlongSweep(lower, upper, static_cast<size_t>(xPosition), xValues, points, pointX)) return points;
        // The attempt above may give up partway, so its results are emptied before the slower
        // search starts over.
        points.clear();
        pointX.clear();
        for (double x : xValues) {
            // Only the x column changes from one value to the next; the bounds of the other sweeps
            // stay as the variation set them.
            ToleranceBounds(x, lower[xPosition], upper[xPosition]);
            uint32_t point = 0;
            if (FindPoint(lower, upper, point)) {
                points.push_back(point);
                pointX.push_back(x);
            }
        }
        return points;
    }
    uint32_t point = 0;
    if (FindPoint(lower, upper, point)) {
        points.push_back(point);
        // A single requested x value can be given to the point even though the name is no stored
        // sweep. With several it is unclear which one applies, so the point gets NaN and
        // CollectCurve treats it as having no x.
        pointX.push_back(xValues.size() == 1 ? xValues.front() : std::numeric_limits<double>::quiet_NaN());
    }
    return points;
}

// Curves.

template <class Curve, class Drop>
void OrvelSolutionBaseData::CollectCurve(const AString& domain, const AString& quantity, const Variation& variation,
                                        const AString& sweep, const std::vector<double>& xValues,
                                        std::vector<double>& xOut, Curve add, Drop drop)
{
    AString category;
    // The name is tried as given and then in bracketed form. If both fail, the category stays
    // empty and the quantity is still asked for.
    if (!FindCategory(domain, quantity, category)) FindCategoryBracketed(domain, quantity, category);
    std::unique_ptr<OrvelSolutionQuantity> q(
        CreateSolutionQuantity(quantity, category, domain, m_analysis_kind, m_reader));
    // Without a quantity object for this request the outputs stay empty, as the callers cleared
    // them.
    if (!q) return;
    std::vector<double> pointX;
    const std::vector<uint32_t> points = MatchPoints(variation, sweep, xValues, pointX);
    // The values read so far: first `unplaced` values at no x (only while no value has one),
    // or `placed` values paired with xOut.
    size_t placed = 0, unplaced = 0;
    std::vector<double> x;
    for (size_t i = 0; i < points.size(); ++i) {
        q->GetXValues(points[i], x);
        // At most one of the two counters is above zero, so their sum is the number of values
        // already in the output and the position where this point's values begin.
        const size_t before = placed + unplaced;
        const size_t count = add(*q, points[i]);
        if (count == 0) continue;
        // A lone value without an axis of its own takes the x value its point matched. This is how
        // a sweep across points becomes a curve, one value per point.
        if (x.empty() && count == 1 && !std::isnan(pointX[i])) x.assign(1, pointX[i]);
        if (x.empty()) {
            // Once some values have an x, values without one cannot join them and are removed
            // again. Before that they are kept for now, in case no value turns out to have an x.
            if (placed > 0)
                drop(before, before + count);
            else
                unplaced += count;
            continue;
        }
        // The first values with an x push out everything gathered without one. If a first point
        // gave 3 values and no axis, and the next gives 5 values on an axis of 4, the 3 go, 4
        // pairs are kept and the fifth value is dropped.
        if (unplaced > 0) {
            drop(0, unplaced);
            unplaced = 0;
        }
        // Values beyond the point's axis (or an axis longer than its values) do not pair.
        const size_t n = std::min(x.size(), count);
        if (n < count) drop(placed + n, placed + count);
        // After this, xOut has as many entries as values are placed, which keeps the two lists in
        // step.
        xOut.insert(xOut.end(), x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
        placed += n;
    }
}

int OrvelSolutionBaseData::GetRealCurve(const AString& domain, const AString& quantity, const Variation& variation,
                                        const AString& sweep, const std::vector<double>& xValues,
                                        std::vector<double>& xOut, std::vector<double>& yOut)
{
    xOut.clear();
    yOut.clear();
    AString category;
    if (!FindCategory(domain, quantity, category)) FindCategoryBracketed(domain, quantity, category);
    // For these categories the real curve is the real part of the complex one, and the imaginary
    // part is discarded. Going through the virtual GetComplexCurve lets a subclass's own version
    // serve this case too.
    if (domain == L"Spectral" && (category.EqualsNoCase(L"Power") || category.EqualsNoCase(L"Transducer Gain"))) {
        std::vector<double> im;
        GetComplexCurve(domain, quantity, variation, sweep, xValues, xOut, yOut, im);
        return static_cast<int>(yOut.size());
    }
    std::vector<double> y;
    // The reader lambda appends to yOut and the drop lambda cuts from it, with positions counted
    // from its start. That works because yOut was emptied above and nothing else writes to it
    // meanwhile.
    CollectCurve(
        domain, quantity, variation, sweep, xValues, xOut,
        [&](OrvelSolutionQuantity& q, uint32_t point) {
            q.GetRealValues(point, y);
            yOut.insert(yOut.end(), y.begin(), y.end());
            return y.size();
        },
        [&](size_t first, size_t last) { Erase(yOut, first, last); });
    return static_cast<int>(yOut.size());
}

int OrvelSolutionBaseData::GetComplexCurve(const AString& domain, const AString& quantity, const Variation& variation,
                                           const AString& sweep, const std::vector<double>& xValues,
                                           std::vector<double>& xOut, std::vector<double>& reOut,
                                           std::vector<double>& imOut)
{
    xOut.clear();
    reOut.clear();
    imOut.clear();
    std::vector<double> re, im;
    CollectCurve(
        domain, quantity, variation, sweep, xValues, xOut,
        [&](OrvelSolutionQuantity& q, uint32_t point) -> size_t {
            q.GetComplexValues(point, re, im);
            // Parts of different length cannot form complex values. The point is treated as having
            // none, and as nothing is appended the two outputs keep equal lengths.
            if (re.size() != im.size()) return 0;
            reOut.insert(reOut.end(), re.begin(), re.end());
            imOut.insert(imOut.end(), im.begin(), im.end());
            return re.size();
        },
        [&](size_t first, size_t last) {
            Erase(reOut, first, last);
            Erase(imOut, first, last);
        });
    return static_cast<int>(reOut.size());
}

int OrvelSolutionBaseData::GetComplexCurveValues(const AString& domain, const AString& quantity,
                                                 const Variation& variation, const AString& sweep,
                                                 const std::vector<double>& xValues, std::vector<double>& xOut,
                                                 std::vector<std::complex<double>>& values)
{
    values.clear();
    std::vector<double> re, im;
    GetComplexCurve(domain, quantity, variation, sweep, xValues, xOut, re, im);
    values.resize(re.size());
    // GetComplexCurve is virtual and an override may return fewer imaginary parts than real ones,
    // so the index is checked for each value.
    for (size_t i = 0; i < re.size(); ++i) values[i] = {re[i], i < im.size() ? im[i] : 0.0};
    return static_cast<int>(values.size());
}

int OrvelSolutionBaseData::GetDecimatedCurve(const AString&, const AString&, const Variation&, const AString&,
                                             const std::vector<double>&, std::vector<double>&, std::vector<double>&,
                                             double, double, double)
{
    // The outputs are not cleared here, so callers must go by the count and not by the contents of
    // the vectors.
    return 0;
}

// Defaults of what only some analyses offer.

void OrvelSolutionBaseData::SetTransientSpectrumSettings(double, double, int, int, int) {}
void OrvelSolutionBaseData::SetHarmonicCycles(int) {}
bool OrvelSolutionBaseData::HasProbeData() { return false; }
std::string OrvelSolutionBaseData::MissingResults() { return m_reader->get_point_count() == 0 ? "no points" : ""; }

std::string OrvelSolutionBaseData::NonFiniteResults()
{
    std::string what;
    const uint32_t points = m_reader->get_point_count();
    // Points are scanned in order, and matrices in order within each; the search ends at the first
    // bad value, so the text describes that one alone. A file full of good values is read
    // completely, which can take time.
    for (uint32_t s = 0; s < points; ++s) {
        const uint32_t matrices = m_reader->matrix_count(s);
        for (uint32_t m = 0; m < matrices; ++m)
            if (!MatrixIsFinite(s, m, std::string(), what)) return what;
    }
    return what;
}

bool OrvelSolutionBaseData::ValuesAreFinite(const std::vector<double>& values, const std::string& noun,
                                            std::string& what)
{
    for (const double v : values)
        if (!std::isfinite(v)) {
            what = std::isnan(v) ? "a " + noun + " that is not a number" : "an infinite " + noun;
            return false;
        }
    return true;
}

bool OrvelSolutionBaseData::MatrixIsFinite(uint32_t s, uint32_t m, const std::string& of, std::string& what)
{
    const int type = m_reader->matrix_type(s, m);
    // Matrices of other types pass unread, because only these two hold floating-point values.
    if (type != orvel::sdf_double && type != orvel::sdf_complex_type) return true;
    const uint64_t bytes = m_reader->matrix_size(s, m);
    // Less than one double's worth of bytes leaves nothing to test.
    if (bytes < sizeof(double)) return true;
    // A complex value is two doubles, its real and imaginary parts.
    std::vector<double> values(static_cast<size_t>(bytes / sizeof(double)));
    bool read = false;
    if (type == orvel::sdf_double) {
        read = m_reader->read_matrix(s, m, values.data(), values.size() * sizeof(double));
    } else {
        // Complex matrices are read in their own element type and then flattened into re, im
        // pairs, so that one check serves both types. The doubles sized above are discarded first.
        std::vector<orvel::sdf::complex> pairs(static_cast<size_t>(bytes / sizeof(orvel::sdf::complex)));
        read = m_reader->read_matrix(s, m, pairs.data(), pairs.size() * sizeof(orvel::sdf::complex));
        values.clear();
        for (const orvel::sdf::complex& c : pairs) {
            values.push_back(c.re);
            values.push_back(c.im);
        }
    }
    // A failed read counts as passing, so the values in the buffer are not judged when the reader
    // did not deliver them.
    return !read || ValuesAreFinite(values, "value" + of, what);
}
// These defaults return at once without clearing their output vectors, so a caller that reuses a
// vector must rely on the returned count.
int OrvelSolutionBaseData::GetOscillationFrequencies(const Variation&, std::vector<double>&) { return 0; }
int OrvelSolutionBaseData::GetNoiseFrequencies(const Variation&, std::vector<double>&) { return 0; }
bool OrvelSolutionBaseData::HasNoiseData() { return false; }
bool OrvelSolutionBaseData::HasGroupDelay() { return false; }
int OrvelSolutionBaseData::GetPortCount() { return 0; }
int OrvelSolutionBaseData::GetOutputCount() { return 0; }
int OrvelSolutionBaseData::GetPortNames(std::vector<AString>&) { return 0; }
int OrvelSolutionBaseData::GetMatrixSize() { return 0; }

int OrvelSolutionBaseData::GetMatrixCurve(const AString&, const AString&, const Variation&, const AString&,
                                          const std::vector<double>&, std::vector<std::unique_ptr<ComplexMatrix>>&)
{
    return 0;
}

int OrvelSolutionBaseData::GetDataBlocks(const AString&, const AString&, const Variation&, const AString&,
                                         const std::vector<double>&, std::vector<std::vector<double>>&,
                                         std::vector<std::vector<uint32_t>>&)
{
    return 0;
}

int OrvelSolutionBaseData::GetOutputProbeNames(std::vector<AString>&) { return 0; }

int OrvelSolutionBaseData::GetNoiseContributionFrequencies(const Variation&, const AString&, const std::vector<double>&,
                                                           std::vector<std::vector<double>>&,
                                                           std::vector<std::vector<uint32_t>>&)
{
    return 0;
}

int OrvelSolutionBaseData::GetNoiseOutputNames(std::vector<AString>&) { return 0; }

// Names and port impedances.

int OrvelSolutionBaseData::GetPowerNames(std::vector<std::string>& names)
{
    m_reader->get_power_names(names);
    // GetPortImpedance uses positions in this sorted list to find impedances, so changing the
    // order here would assign ports other impedances.
    std::sort(names.begin(), names.end());
    return static_cast<int>(names.size());
}

int OrvelSolutionBaseData::GetInputPowerNames(std::vector<std::string>& names)
{
    m_reader->get_input_power_names(names);
    std::sort(names.begin(), names.end());
    return static_cast<int>(names.size());
}

AString OrvelSolutionBaseData::GetInputReferredNoiseName()
{
    std::vector<std::string> ir_names;
    m_reader->get_input_noise_names(ir_names);
    // Several names are reported, but the first is still returned; with none the result is an
    // empty name.
    BRV_ASSERT_TEXT(kSource, ir_names.size() < 2, "ir_names.size() < 2");
    return ir_names.empty() ? AString() : AString(ir_names.front());
}

int OrvelSolutionBaseData::GetNoiseComponents(std::vector<std::string>& components, std::vector<std::string>& topologies)
{
    m_reader->get_noise_components(components, topologies);
    return static_cast<int>(components.size());
}

int OrvelSolutionBaseData::GetNoiseContributorIndices(std::vector<int32_t>& indices, std::vector<std::string>& names)
{
    m_reader->get_noise_contributors(indices, names);
    return static_cast<int>(indices.size());
}

bool OrvelSolutionBaseData::GetPortImpedance(const AString& port, double& real, double& imaginary)
{
    std::vector<std::string> names;
    GetPowerNames(names);
    std::vector<AString> ports;
    ports.reserve(names.size());
    for (const std::string& n : names) ports.push_back(FromNarrow(n));
    // The port's place in the sorted power names is its place in the impedance lists. An analysis
    // that orders its ports otherwise has to override this and pass its own list.
    return PortImpedanceAt(ports, port, real, imaginary);
}

bool OrvelSolutionBaseData::PortImpedanceAt(const std::vector<AString>& ports, const AString& port, double& real,
                                            double& imaginary)
{
    std::vector<double> impedance_real, impedance_imag;
    const uint32_t metadata = m_reader->get_analysis_metadata();
    const uint32_t portInfo = m_reader->structure_index(metadata, "PORT_INFO");
    m_reader->member_values(portInfo, "impedances", impedance_real, impedance_imag);
    // Unequal lengths are reported but do not end the search. The check against both lists further
    // down keeps a port without a complete pair from being answered.
    BRV_ASSERT_TEXT(kSource, impedance_real.size() == impedance_imag.size(),
                    "impedance_real.size() == impedance_imag.size()");
    for (size_t j = 0; j < ports.size(); ++j) {
        // The first port of that name decides. If its position has no impedance the answer is
        // false, without looking for a later port of the same name.
        if (!ports[j].EqualsNoCase(port)) continue;
        if (j >= impedance_real.size() || j >= impedance_imag.size()) return false;
        real = impedance_real[j];
        imaginary = impedance_imag[j];
        return true;
    }
    return false;
}
