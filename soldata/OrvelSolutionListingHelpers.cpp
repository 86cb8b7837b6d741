/*
 * Picks the analysis a listing shows and expands its sweeps into the points that the listing
 * walks. The name FindListedAnalysis hands back can go on to SweepCombinations, which looks the
 * analysis up again and builds one entry per point. ListingNumber formats the values in the point
 * labels.
 */
#include "soldata/OrvelSolutionListingHelpers.h"

#include "soldata/OrvelSolutionData.h"

#include <cstdio>

std::string ListingNumber(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

OrvelSolutionBaseData* FindListedAnalysis(OrvelSolutionData& data, const AString& analysis,
                                          const std::function<bool(OrvelSolutionBaseData&)>& accept, AString& name)
{
    for (const OrvelSolutionData::AnalysisRecord& r : data.GetAnalysisRecords()) {
        if (r.status != OrvelSolutionData::AnalysisRecord::kLoaded) continue;
        if (!analysis.empty() && !r.name.EqualsNoCase(analysis)) continue;
        OrvelSolutionBaseData* d = data.FindAnalysis(r.name);
        if (d && accept(*d)) {
            name = r.name;
            return d;
        }
        // A given name gets one try: if `accept` refuses its first loaded match, the search ends
        // with null.
        if (!analysis.empty()) break;
    }
    return nullptr;
}

std::vector<SweepCombination> SweepCombinations(OrvelSolutionData& data, const AString& analysis)
{
    std::vector<SweepCombination> out;
    OrvelSolutionBaseData* d = data.FindAnalysis(analysis);
    if (!d) return out;
    std::vector<std::pair<AString, std::vector<double>>> sweeps;
    for (const AString& sweep : d->GetSweepNames()) {
        std::vector<double> values;
        data.GetSweepValues(analysis, sweep, values);
        // An empty list would have no first value for the counter to read.
        if (values.empty()) continue;
        sweeps.emplace_back(sweep, values);
    }
    std::vector<size_t> counters(sweeps.size(), 0);
    for (;;) {
        SweepCombination c;
        for (size_t i = 0; i < sweeps.size(); ++i) {
            const double v = sweeps[i].second[counters[i]];
            c.values.emplace_back(sweeps[i].first, v);
            c.point[sweeps[i].first] = v;
            c.label.append(c.label.empty() ? "" : " ").append(sweeps[i].first.UTF8()).append("=").append(ListingNumber(v));
        }
        out.push_back(std::move(c));
        // Counters at their last value are passed over, the next one steps and those before it
        // return to 0: sizes 2 and 3 give (0,0), (1,0), (0,1), (1,1), (0,2), (1,2). Without sweeps
        // the loop ends after one empty combination.
        size_t i = 0;
        while (i < sweeps.size() && counters[i] + 1 >= sweeps[i].second.size()) ++i;
        if (i == sweeps.size()) break;
        ++counters[i];
        for (size_t j = 0; j < i; ++j) counters[j] = 0;
    }
    return out;
}
