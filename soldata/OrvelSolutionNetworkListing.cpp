// Network quantities and design circles of a linear-network result file as text, for the
// stand-in host's result command.
#include "network/NetworkModalSolution.h"
#include "platform/host/values/VariableValues.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelDesignCircles.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionListing.h"
#include "soldata/OrvelSolutionNetwork.h"
#include "soldata/OrvelSolutionSmallSignalData.h"
#include "soldata/OrvelSolutionListingHelpers.h"

#include <cstdio>

namespace {

// Values printed in this file, and sweep values placed in keys, pass through this one formatter,
// so changing it changes both the listing and the key text.
std::string Number(double v) { return ListingNumber(v); }

// The linear-network analysis to read: the named one (without regard to case), else the first
// in file order.
OrvelSolutionSmallSignalData* NetworkAnalysis(OrvelSolutionData& data, const AString& analysis, AString& name,
                                              std::string& error)
{
    // The predicate accepts an object that really is small-signal data and whose kind is
    // kAnalysisLNA, which is what makes the static_cast valid. Small-signal data of another kind
    // are passed over. A null result stays null through the cast and is turned into the error text
    // below.
    auto* d = static_cast<OrvelSolutionSmallSignalData*>(FindListedAnalysis(
        data, analysis,
        [](OrvelSolutionBaseData& a) {
            return dynamic_cast<OrvelSolutionSmallSignalData*>(&a) != nullptr && a.GetAnalysisKind() == kAnalysisLNA;
        },
        name));
    if (!d)
        error = analysis.empty() ? "no linear network analysis in the result file\n"
                                 : "no linear network analysis " + analysis.UTF8() + " in the result file\n";
    return d;
}

// One variation of the analysis: a combination of the values of its sweeps.
struct Combination {
    // Built entry by entry from the sweep values, and used both to build the solutions and to
    // evaluate quantities on them, so it must be complete before either happens.
    AString key;           // the variation key text of the combination
    Variation point;       // sweep name -> value
    std::string label;     // "name=value ..." (empty without sweeps)
    // May be empty when nothing was found for the key; PrintNetworkQuantity tests this to choose
    // its error text.
    NetworkSolutionMap solutions;
};

// Every combination of the analysis's sweeps, the first turning fastest, with the network
// solution of each.
bool BuildCombinations(OrvelSolutionData& data, const AString& name, OrvelSolutionSmallSignalData& d,
                       std::vector<Combination>& out, std::string& error)
{
    std::vector<AString> ports;
    d.GetPortNames(ports);
    // Without ports or frequencies there is nothing to build a network from, so the caller gets a
    // reason instead of a heading with no rows.
    if (ports.empty() || d.GetFrequencies().empty()) {
        error = "the analysis " + name.UTF8() + " holds no network data\n";
        return false;
    }
    for (SweepCombination& sc : SweepCombinations(data, name)) {
        Combination c;
        // The table starts with the full frequency list under "F", and each sweep then adds a
        // column holding a single value, so it describes one variation across frequency. With
        // three frequencies and a sweep w at 2, it holds F with three values and w with just 2.
        NetworkSweepTable table{{L"F", d.GetFrequencies()}};
        for (const auto& [sweep, v] : sc.values) {
            table[sweep] = {v};
            // The key takes the value as formatted text while the table keeps the double itself,
            // so the key carries no more digits than ListingNumber prints.
            varkey::AppendEntry(c.key, sweep, AString::FromUTF8(Number(v)));
        }
        c.point = std::move(sc.point);
        c.label = std::move(sc.label);
        // This has to follow the loop over the sweep values, since both the key and the table are
        // finished there.
        c.solutions = BuildNetworkSolutionsPerVariation(c.key, name, L"Sweep", {}, table, ports, true, data);
        out.push_back(std::move(c));
    }
    return true;
}

} // namespace

bool PrintNetworkQuantity(OrvelSolutionData& data, const AString& analysis, const AString& quantity,
                          std::string& out, std::string& error)
{
    AString name;
    OrvelSolutionSmallSignalData* d = NetworkAnalysis(data, analysis, name, error);
    std::vector<Combination> combinations;
    // The null test comes first because BuildCombinations receives *d. Whichever step fails has
    // already set the error, and nothing has been added to out at this point.
    if (!d || !BuildCombinations(data, name, *d, combinations, error)) return false;
    const std::vector<double>& frequencies = d->GetFrequencies();
    out.append("network ").append(quantity.UTF8()).append(" of ").append(name.UTF8()).append(": ");
    out.append(std::to_string(d->GetPortCount())).append(" ports, ").append(std::to_string(frequencies.size()));
    out.append(" frequencies\n");
    for (const Combination& c : combinations) {
        std::vector<AComplex> values;
        // The quantity is evaluated over the whole frequency list at once, with the combination's
        // own point supplying the sweep values.
        if (!EvaluateNetworkQuantity(c.key, c.solutions, quantity, c.point, L"F", frequencies, values)) {
            // An empty solution map means the data are missing, and the message names the
            // combination, or the analysis when there are no sweeps. With solutions present, the
            // quantity name is blamed instead. Either way the call ends here, and out keeps the
            // heading and the combinations already written.
            error = c.solutions.empty() ? "no network data for " + (c.label.empty() ? name.UTF8() : c.label) + "\n"
                                        : quantity.UTF8() + " is no network quantity of " + name.UTF8() + "\n";
            return false;
        }
        if (!c.label.empty()) out.append(c.label).append("\n");
        out.append("F\tre\tim\n");
        // The loop stops at the shorter of the two lists, so a value is never printed without its
        // frequency.
        for (size_t i = 0; i < values.size() && i < frequencies.size(); ++i)
            out.append(Number(frequencies[i])).append("\t").append(Number(values[i].re)).append("\t").append(Number(values[i].im)).append("\n");
    }
    return true;
}

bool PrintDesignCircle(OrvelSolutionData& data, const AString& analysis, const AString& circle, double frequency,
                       std::string& out, std::string& error)
{
    DesignCircleRequest request;
    // The name is checked before any analysis is looked up, so a bad circle name is reported even
    // if the file has no network data. The parsed request serves only for this check;
    // ComputeDesignCircles receives the name itself.
    if (!ParseDesignCircleName(circle, request)) {
        error = circle.UTF8() + " names no design circle\n";
        return false;
    }
    AString name;
    OrvelSolutionSmallSignalData* d = NetworkAnalysis(data, analysis, name, error);
    std::vector<Combination> combinations;
    if (!d || !BuildCombinations(data, name, *d, combinations, error)) return false;
    out.append("circle ").append(circle.UTF8()).append(" of ").append(name.UTF8()).append(" at F=");
    out.append(Number(frequency)).append("\n");
    for (const Combination& c : combinations) {
        // The copy gains the frequency as an "F" entry while c.point stays without it, because the
        // computation is given both forms.
        Variation point = c.point;
        point[L"F"] = frequency;
        AComplex centre;
        double radius = 0;
        bool inside = false;
        // One combination without a circle ends the whole listing with an error. The text of
        // earlier combinations remains in out.
        if (!ComputeDesignCircles(name, L"Sweep", circle, L"F", point, c.point, {frequency}, c.key, c.solutions, data,
                                  centre, radius, inside)) {
            error = "no data for " + circle.UTF8() + " at F=" + Number(frequency) +
                    (c.label.empty() ? std::string() : " (" + c.label + ")") + "\n";
            return false;
        }
        if (!c.label.empty()) out.append(c.label).append(": ");
        // A negative imaginary part brings its own minus sign, so a plus is added only for other
        // values: parts 1.5 and 0.25 are joined by "+", while 1.5 and -0.25 are joined by the
        // minus of the second number.
        out.append("centre ").append(Number(centre.re)).append(centre.im < 0 ? "" : "+").append(Number(centre.im));
        out.append("j radius ").append(Number(radius)).append(" stability flag ").append(inside ? "true" : "false");
        out.append("\n");
    }
    return true;
}

namespace {

// Carries the arguments of an exported call through the untyped pointer of PrintResultFile. It
// holds borrowed pointers and lives on the caller's stack, so it must not be kept after that call
// returns.
struct NetworkRequest {
    const char* name;
    const char* analysis;
    // Read only by the design circle call; the network quantity call fills it with 0.
    double frequency;
};

} // namespace

extern "C" int TarvicPrintNetworkQuantity(const char* path, const char* quantity, const char* analysis,
                                          void (*sink)(const char* text, void* context), void* context)
{
    // A missing quantity answers 1 before the file is touched and without any text to sink. A null
    // analysis is allowed and becomes the empty name, which selects the first linear-network
    // analysis.
    if (!quantity) return 1;
    const NetworkRequest request{quantity, analysis ? analysis : "", 0};
    return PrintResultFile(
        path, sink, context,
        [](OrvelSolutionData& data, const void* r, std::string& out, std::string& error) {
            const auto* n = static_cast<const NetworkRequest*>(r);
            return PrintNetworkQuantity(data, AString(n->analysis), AString(n->name), out, error);
        },
        &request);
}

extern "C" int TarvicPrintDesignCircle(const char* path, const char* circle, double frequency, const char* analysis,
                                       void (*sink)(const char* text, void* context), void* context)
{
    // The circle name is required in the same way, since AString would otherwise be built from a
    // null pointer inside the callback.
    if (!circle) return 1;
    const NetworkRequest request{circle, analysis ? analysis : "", frequency};
    return PrintResultFile(
        path, sink, context,
        [](OrvelSolutionData& data, const void* r, std::string& out, std::string& error) {
            // The pointer is the address of the request below, so the type named here must match
            // it exactly; the compiler cannot check this.
            const auto* n = static_cast<const NetworkRequest*>(r);
            return PrintDesignCircle(data, AString(n->analysis), AString(n->name), n->frequency, out, error);
        },
        &request);
}
