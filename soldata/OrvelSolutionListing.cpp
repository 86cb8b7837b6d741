#include "soldata/OrvelSolutionListing.h"

#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionData.h"

#include <cstdio>
#include <exception>

namespace {

// Value lists longer than this show their first values and the count of the rest.
constexpr size_t kValuesShown = 12;

std::string Number(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string Values(const std::vector<double>& values)
{
    std::string out;
    for (size_t i = 0; i < values.size() && i < kValuesShown; ++i) out.append(" ").append(Number(values[i]));
    if (values.size() > kValuesShown)
        out.append(" ... (").append(std::to_string(values.size() - kValuesShown)).append(" more)");
    return out;
}

std::string Join(const std::vector<AString>& names)
{
    std::string out;
    for (const AString& n : names) out.append(" ").append(n.UTF8());
    return out;
}

void ListAnalysis(OrvelSolutionData& data, const OrvelSolutionData::AnalysisRecord& r, std::string& out)
{
    OrvelSolutionBaseData* d = data.FindAnalysis(r.name);
    if (!d) return;
    out.append("  kind: ").append(GetAnalysisKindName(d->GetAnalysisKind()).UTF8()).append("\n");
    std::vector<AString> names;
    data.GetVariableNames(r.name, AString(), names);
    out.append("  variables:").append(Join(names)).append("\n");
    for (const AString& sweep : d->GetSweepNames()) {
        std::vector<double> values;
        data.GetSweepValues(r.name, sweep, values);
        out.append("  sweep ").append(sweep.UTF8());
        if (d->GetMonteCarloSweeps().count(sweep)) out.append(" (Monte Carlo)");
        out.append(": ").append(std::to_string(values.size())).append(" values:").append(Values(values)).append("\n");
    }
    out.append("  points: ").append(std::to_string(data.GetPointCount(r.name))).append("\n");
    out.append("  catalogue:\n");
    for (const auto& [domain, categories] : d->GetCatalogue())
        for (const auto& [category, list] : categories)
            out.append("    ").append(domain.UTF8()).append(" / ").append(category.UTF8()).append(":").append(Join(list)).append("\n");
    std::string impedances;
    std::vector<std::string> ports;
    try {
        d->SelectInReader();
        d->GetPowerNames(ports);
    } catch (const std::exception&) {
        ports.clear();
    }
    for (const std::string& port : ports) {
        double re = 0, im = 0;
        if (!data.GetPortImpedance(r.name, AString(port), re, im)) continue;
        impedances.append(" ").append(port).append(" = ").append(Number(re)).append(im < 0 ? "" : "+");
        impedances.append(Number(im)).append("j");
    }
    if (!impedances.empty()) out.append("  port impedances:").append(impedances).append("\n");
}

} // namespace

std::string ListSolutionData(OrvelSolutionData& data)
{
    std::string out;
    out.append("result file: ").append(data.GetPath().UTF8()).append("\n");
    const auto& records = data.GetAnalysisRecords();
    out.append("analyses: ").append(std::to_string(records.size())).append("\n");
    for (const auto& r : records) {
        out.append("analysis ").append(std::to_string(r.index)).append(" type \"").append(r.type.UTF8()).append("\"");
        switch (r.status) {
        case OrvelSolutionData::AnalysisRecord::kLoaded:
            out.append(": ").append(r.name.UTF8()).append("\n");
            ListAnalysis(data, r, out);
            break;
        case OrvelSolutionData::AnalysisRecord::kSkipped:
            out.append(IsKnownAnalysisType(r.type.UTF8()) ? ": skipped (its data class is not available yet)\n"
                                                           : ": skipped (unknown type)\n");
            break;
        case OrvelSolutionData::AnalysisRecord::kUnreadable:
            out.append(": skipped (unreadable)\n");
            break;
        }
    }
    return out;
}

extern "C" int TarvicListResultFile(const char* path, void (*sink)(const char* text, void* context), void* context)
{
    if (!path || !sink) return 1;
    std::string reason;
    try {
        OrvelSolutionData data{AString(path)};
        if (data.Load()) {
            const std::string text = ListSolutionData(data);
            sink(text.c_str(), context);
            return 0;
        }
        reason.append("cannot read result file ").append(path).append(": ").append(data.GetLoadError()).append("\n");
    } catch (const std::exception& e) {
        reason.append("cannot list result file ").append(path).append(": ").append(e.what()).append("\n");
    }
    sink(reason.c_str(), context);
    return 1;
}
