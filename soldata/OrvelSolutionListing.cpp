/*
 * Turns a result file into plain text, either a listing of its analyses or the points of one
 * curve. Both C entry points go through PrintResultFile, which loads the file, runs a print
 * callback and hands the finished text, or the reason for a failure, to the caller's sink. For a
 * curve, CurveAnalysis picks the analysis; PrintSolutionCurve then reads the curve itself or
 * passes periodic and frequency-swept cases to PrintPeriodicCurve, which holds the other sweeps at
 * their first values. The text grows in a string passed by reference, so the sink sees no partial
 * output.
 */
#include "soldata/OrvelSolutionListing.h"

#include "platform/host/core/Assert.h"

#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionSmallSignalData.h"

#include <cstdio>
#include <exception>

namespace {

// Value lists longer than this show their first values and the count of the rest.
constexpr size_t kValuesShown = 12;

// %g keeps six significant digits, so 1234567 prints as 1.23457e+06; the result is for reading,
// not for restoring the exact value.
std::string Number(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Each value brings its own leading space, so an empty list adds nothing after the caller's colon.
// 15 values print as the first 12 and then "... (3 more)".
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
    // An analysis that cannot be found adds no lines; its heading from ListSolutionData stands
    // alone.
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
    // Collected apart from out, so that the heading is written only if at least one port has an
    // impedance.
    std::string impedances;
    std::vector<std::string> ports;
    // The reader is pointed at this analysis before it is asked for names. A failure here costs
    // only the impedance line: the names are cleared, in case some had arrived, and the rest of
    // the listing stands.
    try {
        d->SelectInReader();
        d->GetPowerNames(ports);
    } catch (const std::exception&) {
        ports.clear();
    }
    for (const std::string& port : ports) {
        double re = 0, im = 0;
        if (!data.GetPortImpedance(r.name, AString(port), re, im)) continue;
        // A negative imaginary part brings its own sign, so only the others need a "+": 50 and -3
        // print as 50-3j, 50 and 0 as 50+0j.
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
        // The line is left open here, and each status below ends it with its own text and line
        // break.
        out.append("analysis ").append(std::to_string(r.index)).append(" type \"").append(r.type.UTF8()).append("\"");
        switch (r.status) {
        case OrvelSolutionData::AnalysisRecord::kLoaded:
            out.append(": ").append(r.name.UTF8()).append("\n");
            ListAnalysis(data, r, out);
            break;
        case OrvelSolutionData::AnalysisRecord::kSkipped:
            // A skipped record is either of a type the program knows but has no data class for, or
            // of a type it does not know; the text tells the two apart.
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

namespace {

// The analysis to draw a curve from: the named one, else the first loaded one in file order
// whose catalogue offers the quantity in the domain.
AString CurveAnalysis(OrvelSolutionData& data, const AString& analysis, const AString& quantity,
                      const AString& domain, bool& complex)
{
    AString category;
    complex = false;
    if (!analysis.empty()) {
        // A named analysis is returned in the data's own spelling even if it lacks the quantity,
        // since the result of GetQuantityInfo is not consulted. An empty return therefore means
        // here that no analysis has that name.
        for (const AString& name : data.GetAnalysisNames())
            if (name.EqualsNoCase(analysis)) {
                data.GetQuantityInfo(name, domain, quantity, complex, category);
                return name;
            }
        return AString();
    }
    // Only loaded records are asked; the status test comes first, so GetQuantityInfo is not called
    // for skipped or unreadable ones.
    for (const OrvelSolutionData::AnalysisRecord& r : data.GetAnalysisRecords())
        if (r.status == OrvelSolutionData::AnalysisRecord::kLoaded &&
            data.GetQuantityInfo(r.name, domain, quantity, complex, category))
            return r.name;
    return AString();
}

// A null im means a real curve with a single value column. If x and re differ in length, no x can
// be paired with a value, and the row index is printed instead. An imaginary part missing at the
// end of im shows as "-", so the rows keep their three columns.
void AppendCurveLines(const std::vector<double>& x, const std::vector<double>& re, const std::vector<double>* im,
                      std::string& out)
{
    const bool withX = x.size() == re.size();
    out.append(withX ? "x" : "index").append(im ? "\tre\tim\n" : "\tvalue\n");
    for (size_t i = 0; i < re.size(); ++i) {
        out.append(withX ? Number(x[i]) : std::to_string(i)).append("\t").append(Number(re[i]));
        if (im) out.append("\t").append(i < im->size() ? Number((*im)[i]) : std::string("-"));
        out.append("\n");
    }
}

// Harmonic-balance analyses (oscillator and envelope analyses among them) and the small-signal
// analyses around their operating points.
bool IsPeriodicAnalysis(const OrvelSolutionBaseData* d)
{
    // The null test lets callers pass a FindAnalysis result directly.
    if (!d) return false;
    const int kind = d->GetAnalysisKind();
    return kind == kAnalysisHB || kind == kAnalysisOSC || kind == kAnalysisEnvelope || kind == kAnalysisTVNoise ||
           kind == kAnalysisPXF;
}

// A curve of a periodic or small-signal analysis at the first value of each of its sweeps:
// along the spot frequencies in the domains "Noise" and "Transfer Function" and, for a linear
// network or AC analysis, in the sweep domain; along the first sweep in the sweep domains
// (per mixing product), else (time waveforms, spectra) at that one point.
bool PrintPeriodicCurve(OrvelSolutionData& data, const AString& name, const AString& quantity,
                        const AString& domain, bool complex, std::string& out)
{
    // d is not null here: PrintSolutionCurve comes this way only after IsPeriodicAnalysis or a
    // dynamic_cast has succeeded on the same analysis.
    OrvelSolutionBaseData* d = data.FindAnalysis(name);
    const std::vector<AString> sweeps = d->GetSweepNames();
    AString xSweep;
    std::vector<double> xValues;
    auto* smallSignal = dynamic_cast<OrvelSolutionSmallSignalData*>(d);
    // The "Sweep" domain means frequency only for analyses that are not periodic; a periodic one
    // runs along its first sweep there, even if it is a small-signal analysis.
    const bool overFrequency = domain.EqualsNoCase(L"Noise") || domain.EqualsNoCase(L"Transfer Function") ||
                               (!IsPeriodicAnalysis(d) && domain.EqualsNoCase(L"Sweep"));
    if (smallSignal && overFrequency) {
        xSweep = L"F";
        xValues = smallSignal->GetFrequencies();
    } else if (!sweeps.empty() && (domain.EqualsNoCase(L"Sweep") || domain.EqualsNoCase(L"Loadpull Contour"))) {
        xSweep = sweeps.front();
        data.GetSweepValues(name, xSweep, xValues);
    }
    Variation variation;
    std::string at;
    for (const AString& sweep : sweeps) {
        std::vector<double> values;
        data.GetSweepValues(name, sweep, values);
        // The sweep along x must stay out of the variation, or it would be held at one value. With
        // sweeps A = 1, 2 and B = 3, 4 and x along A, the variation holds B = 3 and the text reads
        // "at B=3". A sweep without values cannot be held and is left out.
        if (sweep.EqualsNoCase(xSweep) || values.empty()) continue;
        variation[sweep] = values.front();
        at.append(at.empty() ? "at " : ", ").append(sweep.UTF8()).append("=").append(Number(values.front()));
    }
    // Time waveforms over one period of the operating point.
    if (IsPeriodicAnalysis(d)) data.SetHarmonicCycles(name, 1);
    std::vector<double> x, re, im;
    // A real curve goes into re and leaves im empty, so both kinds share the count and the table
    // below. An empty curve still prints its heading, with 0 values.
    if (complex)
        data.GetComplexCurve(name, domain, quantity, variation, xSweep, xValues, x, re, im);
    else
        data.GetRealCurve(name, domain, quantity, variation, xSweep, xValues, x, re);
    out.append("curve ").append(quantity.UTF8()).append(" of ").append(name.UTF8()).append(", domain ");
    out.append(domain.UTF8()).append(": ").append(std::to_string(re.size())).append(complex ? " complex" : " real");
    out.append(" values\n");
    if (!at.empty()) out.append(at).append("\n");
    AppendCurveLines(x, re, complex ? &im : nullptr, out);
    return true;
}

} // namespace

bool PrintSolutionCurve(OrvelSolutionData& data, const AString& analysis, const AString& quantity,
                        const AString& domain, std::string& out, std::string& error)
{
    // An empty domain stands for "Time". "Decimated" is looked up as "Time" too, but keeps its own
    // name in the heading and in messages.
    const AString shown = domain.empty() ? AString(L"Time") : domain;
    const bool decimated = shown == L"Decimated";
    const bool spectral = shown == L"Spectral";
    const AString lookup = decimated ? AString(L"Time") : shown;
    bool complex = false;
    const AString name = CurveAnalysis(data, analysis, quantity, lookup, complex);
    // An empty name has two causes, told apart by the request: without an analysis name no loaded
    // analysis offers the quantity, with one the name was not found.
    if (name.empty()) {
        error = analysis.empty() ? "no analysis offers " + quantity.UTF8()
                                 : "no analysis " + analysis.UTF8() + " in the result file";
        error.append("\n");
        return false;
    }
    OrvelSolutionBaseData* d = data.FindAnalysis(name);
    const bool overFrequency = dynamic_cast<OrvelSolutionSmallSignalData*>(d) && shown.EqualsNoCase(L"Sweep");
    // A decimated request skips this branch even for a periodic analysis, so that it meets the
    // transient test below and ends in its error message.
    if (!decimated && (IsPeriodicAnalysis(d) || overFrequency))
        return PrintPeriodicCurve(data, name, quantity, shown, complex, out);
    const bool transient = d && d->GetAnalysisKind() == kAnalysisTRAN;
    if (decimated && !transient) {
        error = "the " + shown.UTF8() + " domain needs a transient analysis\n";
        return false;
    }
    std::vector<double> x, re, im;
    const Variation variation;
    int count = 0;
    if (decimated || (spectral && transient)) {
        double start = 0, stop = 0;
        data.GetTimeSpan(name, lookup, AString(), start, stop);
        // Written as a negation so that a NaN limit also counts as no usable span. The end is then
        // taken from the last time value of the full curve; if that is empty too, the limits stay
        // as they were.
        if (!(stop > start)) {
            data.GetRealCurve(name, L"Time", quantity, variation, AString(), {}, x, re);
            if (!x.empty()) stop = x.back();
        }
        // The last argument is a hundredth of the span: for 0 to 1e-6 it is 1e-8.
        if (decimated) {
            count = data.GetDecimatedCurve(name, lookup, quantity, variation, AString(), {}, x, re, start, stop,
                                           (stop - start) / 100);
        } else {
            // The settings must be in place before the spectrum is requested. complex is then
            // forced to true, because the values arrive as real and imaginary parts whatever the
            // catalogue said of the time quantity; otherwise the table would drop im.
            data.SetTransientSpectrumSettings(name, start, stop, 10, 20, 1);
            count = data.GetComplexCurve(name, shown, quantity, variation, AString(), {}, x, re, im);
            complex = true;
        }
    } else if (complex) {
        count = data.GetComplexCurve(name, shown, quantity, variation, AString(), {}, x, re, im);
    } else {
        count = data.GetRealCurve(name, shown, quantity, variation, AString(), {}, x, re);
    }
    out.append("curve ").append(quantity.UTF8()).append(" of ").append(name.UTF8()).append(", domain ");
    out.append(shown.UTF8()).append(": ").append(std::to_string(count)).append(complex ? " complex" : " real");
    out.append(" values\n");
    AppendCurveLines(x, re, complex ? &im : nullptr, out);
    return true;
}

// Returns 0 once the printed text has gone to sink, and 1 on failure, when sink gets the reason
// instead. A null path or sink returns 1 without any output. The text belongs to this function and
// is valid only during the sink call, so a sink that needs it later must copy it; context and
// request are passed on untouched.
int PrintResultFile(const char* path, void (*sink)(const char* text, void* context), void* context,
                    bool (*print)(OrvelSolutionData& data, const void* request, std::string& out, std::string& error),
                    const void* request)
{
    if (!path || !sink) return 1;
    // Declared outside the try block, so that the handler can add to it and the final sink call
    // can still read it.
    std::string reason;
    try {
        OrvelSolutionData data{AString(path)};
        // An analysis of a type no data class reads is listed as skipped: the check that the
        // reader notes it with is told there, not a fault. Every other check goes on as it came.
        std::vector<brv::AssertReport> checks;
        bool loaded = false;
        {
            // The inner block ends the capture before the reports are gone through; those raised
            // again below would otherwise meet the same capture.
            brv::ScopedAssertCapture capture;
            loaded = data.Load();
            checks = capture.Reports();
        }
        size_t skipped = 0;
        for (const OrvelSolutionData::AnalysisRecord& record : data.GetAnalysisRecords())
            if (record.status == OrvelSolutionData::AnalysisRecord::kSkipped) ++skipped;
        for (const brv::AssertReport& r : checks) {
            // Each skipped record excuses one matching report. With 2 skipped records and 3 such
            // reports, the first two are dropped and the third is raised again with its own source
            // and line.
            if (skipped > 0 && r.source == "OrvelSolutionData" && r.expression == "false") {
                --skipped;
                continue;
            }
            ProcessAssertFailure_G(r.source.c_str(), r.line, r.expression.c_str());
        }
        if (loaded) {
            std::string text;
            // If print returns false, any text it had built is dropped and the reason it wrote
            // goes to the sink at the end.
            if (print(data, request, text, reason)) {
                sink(text.c_str(), context);
                return 0;
            }
        } else {
            reason.append("cannot read result file ").append(path).append(": ").append(data.GetLoadError()).append("\n");
        }
    } catch (const std::exception& e) {
        reason.append("cannot read ").append(path).append(": ").append(e.what()).append("\n");
    }
    sink(reason.c_str(), context);
    return 1;
}

namespace {

// Carries the arguments through the untyped request pointer. The strings are borrowed from the
// caller, which is enough because PrintResultFile finishes with them before it returns.
struct CurveRequest {
    const char* quantity;
    const char* analysis;
    const char* domain;
};

} // namespace

extern "C" int TarvicPrintResultCurve(const char* path, const char* quantity, const char* analysis,
                                      const char* domain, void (*sink)(const char* text, void* context),
                                      void* context)
{
    // A null quantity returns 1 without calling sink. A null analysis or domain becomes an empty
    // string, which selects the first loaded analysis offering the quantity and the "Time" domain.
    if (!quantity) return 1;
    const CurveRequest request{quantity, analysis ? analysis : "", domain ? domain : ""};
    return PrintResultFile(
        path, sink, context,
        [](OrvelSolutionData& data, const void* r, std::string& out, std::string& error) {
            const auto* c = static_cast<const CurveRequest*>(r);
            return PrintSolutionCurve(data, AString(c->analysis), AString(c->quantity), AString(c->domain), out, error);
        },
        &request);
}

// The listing callback has no failure of its own, so a result of 1 comes from a null argument, a
// file that does not load or an exception.
extern "C" int TarvicListResultFile(const char* path, void (*sink)(const char* text, void* context), void* context)
{
    return PrintResultFile(
        path, sink, context,
        [](OrvelSolutionData& data, const void*, std::string& out, std::string&) {
            out = ListSolutionData(data);
            return true;
        },
        nullptr);
}
