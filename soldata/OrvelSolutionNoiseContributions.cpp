// The noise contributions of the result data: which matrices hold them, and the answers of
// the analyses that have them (time-varying noise, linear network and oscillator data).
#include "soldata/OrvelSolutionBaseData.h"
#include "soldata/OrvelSolutionLNAData.h"
#include "soldata/OrvelSolutionOscData.h"
#include "soldata/OrvelSolutionSmallSignalData.h"
#include "soldata/OrvelSolutionTVNoiseData.h"
#include "soldata/OrvelSolutionUtility.h"

#include <utility>

// Translates the two array names into the category and index under which the matrices are found.
// The comparison is with the whole name, and any other name answers false.
bool LookupNoiseContributionArray(const AString& name, int& category, int& index, bool& complex)
{
    // Set before the names are compared, so the flag is defined even for an unknown name, whereas
    // category and index are then left as the caller had them.
    complex = false;
    if (name == L"NCONTRIP") return LookupQuantityType(L"NCON", category, index, complex);
    if (name == L"NCONTRIF") return LookupQuantityType(L"NCO", category, index, complex);
    return false;
}

// The base: no noise contributions.

int OrvelSolutionBaseData::GetOutputNames(const AString&, std::vector<AString>& names)
{
    // Variables that appear in the sweep map come first, in variable order, followed by the sweeps
    // not yet listed. With variables Vdd and temp, a map holding only Vdd, and sweeps vdd and F,
    // the result is Vdd, F.
    names.clear();
    for (const AString& name : m_variable_names)
        if (m_sweep_map.count(name) != 0) names.push_back(name);
    for (const AString& name : m_sweep_names) {
        bool listed = false;
        // The scan covers the names added by this same loop too, so two sweeps that differ only in
        // case give one entry, spelled like the first.
        for (const AString& n : names) listed = listed || n.EqualsNoCase(name);
        if (!listed) names.push_back(name);
    }
    return static_cast<int>(names.size());
}

int OrvelSolutionBaseData::GetAnalysisOutputNames(std::vector<AString>& names)
{
    // Clearing matters when a caller reuses its vector: names from another analysis would
    // otherwise survive the answer 0.
    names.clear();
    return 0;
}

int OrvelSolutionBaseData::GetCombinationFrequencies(const Variation&, std::vector<double>& values)
{
    values.clear();
    return 0;
}

// The array outputs are left untouched here, in keeping with the overrides below that append to
// what the caller already holds.
int OrvelSolutionBaseData::GetNoiseContributionArrays(const AString&, const AString&, const Variation&,
                                                      const AString&, const std::vector<double>&,
                                                      std::vector<std::vector<double>>&,
                                                      std::vector<std::vector<uint32_t>>&)
{
    return 0;
}

int OrvelSolutionBaseData::GetSidebandFrequencyArrays(const Variation&, const AString&, const std::vector<double>&,
                                                      std::vector<std::vector<double>>&,
                                                      std::vector<std::vector<uint32_t>>&)
{
    return 0;
}

// Small-signal data keep a whole frequency sweep in every point: the combination alone
// selects the point.

int OrvelSolutionSmallSignalData::ReadNoiseContributionArrays(const AString& array, const Variation& combination,
                                                              std::vector<std::vector<double>>& arrays,
                                                              std::vector<std::vector<uint32_t>>& dims)
{
    int category = 0, index = 0;
    bool complex = false;
    // An unknown name and a quantity marked complex both answer 0, with arrays and dims unchanged.
    if (!LookupNoiseContributionArray(array, category, index, complex) || complex) return 0;
    int count = 0;
    // Matching points without the matrix, or whose read fails, are skipped, so the count can be
    // smaller than the number of matches. Results are appended, and the count covers only this
    // call's additions.
    for (uint32_t point : MatchPoints(combination, AString(), {})) {
        const int matrix = FindQuantityMatrix(point, category, index);
        std::vector<double> buffer;
        std::vector<uint32_t> d;
        // The sign test must come before the cast, because -1 as an unsigned number would be a
        // huge matrix index.
        if (matrix < 0 || !ReadWholeMatrix(point, static_cast<uint32_t>(matrix), buffer, d)) continue;
        // Both vectors grow together, so an array and its dimensions are added in the same order,
        // provided the caller passes them with equal lengths.
        arrays.push_back(std::move(buffer));
        dims.push_back(std::move(d));
        ++count;
    }
    return count;
}

int OrvelSolutionLNAData::GetNoiseContributionArrays(const AString&, const AString& array,
                                                     const Variation& combination, const AString&,
                                                     const std::vector<double>&,
                                                     std::vector<std::vector<double>>& arrays,
                                                     std::vector<std::vector<uint32_t>>& dims)
{
    // The analysis name, the sweep and the frequencies play no part: the combination picks the
    // points, and each matrix is returned with its whole frequency sweep.
    return ReadNoiseContributionArrays(array, combination, arrays, dims);
}

int OrvelSolutionTVNoiseData::GetAnalysisOutputNames(std::vector<AString>& names)
{
    // The assignment replaces whatever the caller's vector held, just as the base version clears
    // it.
    names = m_output_names;
    return static_cast<int>(names.size());
}

int OrvelSolutionTVNoiseData::GetNoiseContributionArrays(const AString&, const AString& array,
                                                         const Variation& combination, const AString&,
                                                         const std::vector<double>&,
                                                         std::vector<std::vector<double>>& arrays,
                                                         std::vector<std::vector<uint32_t>>& dims)
{
    // Same route as for linear network data, so the result is appended and the unnamed parameters
    // are ignored here as well.
    return ReadNoiseContributionArrays(array, combination, arrays, dims);
}

int OrvelSolutionTVNoiseData::GetSidebandFrequencyArrays(const Variation& combination, const AString&,
                                                         const std::vector<double>&,
                                                         std::vector<std::vector<double>>& arrays,
                                                         std::vector<std::vector<uint32_t>>& dims)
{
    // The sweep and frequencies given by the caller are dropped and empty ones passed on, so the
    // combination alone decides which points are read.
    return GetNoiseContributionFrequencies(combination, AString(), {}, arrays, dims);
}

// Oscillator data keep the noise frequencies of a point on the axis of its noise matrix.

int OrvelSolutionOscData::GetCombinationFrequencies(const Variation& combination, std::vector<double>& values)
{
    // A combination that matches no stored point gives an empty list and 0, through
    // AxisOfMatchingPoint.
    return GetNoiseFrequencies(combination, values);
}

int OrvelSolutionOscData::GetNoiseContributionArrays(const AString& analysis, const AString& array,
                                                     const Variation& combination, const AString&,
                                                     const std::vector<double>&,
                                                     std::vector<std::vector<double>>& arrays,
                                                     std::vector<std::vector<uint32_t>>& dims)
{
    // LookupNoiseContributionArray also knows NCONTRIF, but oscillator data answer 0 for it.
    if (array != L"NCONTRIP") return 0;
    // GetDataBlocks clears the vectors it fills, so it works on local ones; handing it the
    // caller's would wipe blocks collected earlier. If arrays holds two blocks and three are
    // found, it ends with five and the answer is 3.
    std::vector<std::vector<double>> found;
    std::vector<std::vector<uint32_t>> foundDims;
    const int count = GetDataBlocks(analysis, array, combination, AString(), {}, found, foundDims);
    for (auto& a : found) arrays.push_back(std::move(a));
    for (auto& d : foundDims) dims.push_back(std::move(d));
    return count;
}
