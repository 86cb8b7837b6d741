/*
 * Prints oscillation frequencies and probe currents of one oscillator analysis, one line per sweep
 * combination. The exported function wraps its argument for PrintResultFile, whose callback runs
 * PrintOscillator on the loaded data. That function asks the analysis object itself for its flags
 * and noise outputs, but fetches the values of each combination from OrvelSolutionData by analysis
 * name.
 */
#include "soldata/OrvelSolutionOscillatorListing.h"

#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionListing.h"
#include "soldata/OrvelSolutionOscData.h"
#include "soldata/OrvelSolutionListingHelpers.h"

#include <exception>

namespace {

OrvelSolutionOscData* OscillatorAnalysis(OrvelSolutionData& data, const AString& analysis, AString& name,
                                         std::string& error)
{
    // The predicate lets through only objects that pass the dynamic_cast, so the static_cast of
    // the result holds.
    auto* d = static_cast<OrvelSolutionOscData*>(FindListedAnalysis(
        data, analysis, [](OrvelSolutionBaseData& a) { return dynamic_cast<OrvelSolutionOscData*>(&a) != nullptr; },
        name));
    if (!d)
        error = analysis.empty() ? "no oscillator analysis in the result file\n"
                                 : "no oscillator analysis " + analysis.UTF8() + " in the result file\n";
    return d;
}

std::string Complex(double re, double im)
{
    // The test im != im is true only for NaN, which is therefore joined without a plus. Parts 1
    // and 2 get a plus between them, while 1 and -2 rely on the printed minus.
    return ListingNumber(re) + (im < 0 || im != im ? "" : "+") + ListingNumber(im) + "j";
}

} // namespace

bool PrintOscillator(OrvelSolutionData& data, const AString& analysis, std::string& out, std::string& error)
{
    AString name;
    OrvelSolutionOscData* d = OscillatorAnalysis(data, analysis, name, error);
    if (!d) return false;
    bool probe = false, noise = false;
    std::vector<AString> outputs;
    try {
        // Selection comes first because GetNoiseOutputNames reads its labels through the reader.
        d->SelectInReader();
        probe = d->HasProbeData();
        noise = d->HasNoiseData();
        if (noise) d->GetNoiseOutputNames(outputs);
    } catch (const std::exception&) {
        // The flags keep the values they had before the exception. If only the output names fail,
        // noise remains true and the line "noise outputs:" is printed with nothing after it.
        outputs.clear();
    }
    out.append("oscillator ").append(name.UTF8()).append(": probe data ").append(probe ? "yes" : "no");
    out.append(", noise data ").append(noise ? "yes" : "no").append("\n");
    if (noise) {
        out.append("noise outputs:");
        for (const AString& o : outputs) out.append(" ").append(o.UTF8());
        out.append("\n");
    }
    for (const SweepCombination& c : SweepCombinations(data, name)) {
        if (!c.label.empty()) out.append(c.label).append(": ");
        std::vector<double> frequencies;
        data.GetOscillationFrequencies(name, c.point, frequencies);
        out.append("oscillation frequency");
        // The word none keeps a line for a combination without data, so missing results stay
        // visible.
        if (frequencies.empty()) out.append(" none");
        for (double f : frequencies) out.append(" ").append(ListingNumber(f));
        if (probe) {
            std::vector<double> x, re, im;
            // No sweep name or x values are given, so the combination's point alone determines
            // which probe values come back.
            data.GetComplexCurve(name, L"Oscillator", L"I(Probe)", c.point, AString(), {}, x, re, im);
            out.append(", probe current");
            if (re.empty()) out.append(" none");
            for (size_t i = 0; i < re.size() && i < im.size(); ++i) out.append(" ").append(Complex(re[i], im[i]));
        }
        out.append("\n");
    }
    return true;
}

extern "C" int TarvicPrintOscillator(const char* path, const char* analysis,
                                     void (*sink)(const char* text, void* context), void* context)
{
    // The string must outlive the PrintResultFile call, since the callback gets only its address.
    const std::string request = analysis ? analysis : "";
    return PrintResultFile(
        path, sink, context,
        [](OrvelSolutionData& data, const void* r, std::string& out, std::string& error) {
            return PrintOscillator(data, AString(*static_cast<const std::string*>(r)), out, error);
        },
        &request);
}
