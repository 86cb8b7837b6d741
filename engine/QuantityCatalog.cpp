/*
 * Turns the quantities collected from a design, together with the setup's filter texts, into sets
 * of report name and result name pairs. Build first fills the plain sets (port powers, transducer
 * gains, currents, voltages); the analysis kind then decides which harmonic, noise and transfer
 * function names follow. The harmonic part reads the plain sets back, so it has to run after them,
 * while the noise part makes a selection of its own from the noise filters. The sets are maps
 * filled by insertion, so when two steps make the same report name, the first pair stays.
 */
#include "engine/QuantityCatalog.h"

#include <algorithm>

#include "platform/host/core/Assert.h"
#include "platform/host/schematic/Schematic.h"
#include "soldata/OrvelMixingProducts.h"
#include "soldata/OrvelSolutionUtility.h"

namespace {
const char* const kSource = "OrvelBaseSimulationSetup";

// Only the blank separates, and runs of blanks give no empty token: "V(a)  I(R1)" comes back as
// two tokens. A name that itself holds a blank is cut apart here and cannot match as a whole.
std::vector<AString> SplitAtBlanks(const AString& text)
{
    std::vector<AString> tokens;
    text.TokenizeString(AString(L" "), tokens, AString::kSkipEmptyTokens);
    return tokens;
}

// "g(d)" split at "(" and ")" into exactly g, d and an empty rest; false (asserted) otherwise.
bool SplitQuantityName(const AString& name, AString& head, AString& inner)
{
    std::vector<AString> parts;
    name.TokenizeString(AString(L"()"), parts, AString::kKeepEmptyTokens);
    // "I(R1)" gives "I", "R1" and "", whereas a nested "V(a(b))" gives five parts and is refused.
    // On refusal head and inner keep their old values.
    if (!BRV_ASSERT_TEXT(kSource, parts.size() == 3, "comptokens.size() == 3")) return false;
    head = parts[0];
    inner = parts[1];
    return true;
}

// Both lists come from one pass, so reports[i] and results[i] belong together. The reports come
// out in set order, which AddIndexed relies on for its insertion hint.
void Keys(const QuantitySet& set, std::vector<AString>& reports, std::vector<AString>& results)
{
    reports.reserve(set.size());
    results.reserve(set.size());
    for (const auto& [report, result] : set) {
        reports.push_back(report);
        results.push_back(result);
    }
}

// Pairs two equally built name lists into the target set.
void InsertPairs(QuantitySet& target, const std::vector<AString>& reports, std::vector<AString>& results)
{
    // The shorter list sets the limit, so lists of unequal length cannot be read past their end.
    // The result texts are moved out, leaving the caller's results list without usable contents.
    const size_t n = std::min(reports.size(), results.size());
    for (size_t i = 0; i < n; ++i) target.emplace(reports[i], std::move(results[i]));
}

// Selects catalogue quantities from the walk's collections by filter texts.
class CatalogBuilder {
public:
    // Both arguments are held by reference only, so they must outlive the builder; Build uses it
    // as a local.
    CatalogBuilder(const ProbeQuantities& found, const CatalogRequest& request) : m_found(found), m_request(request) {}

    // Pin currents of a current entry: "g(d)" gives g + pin + "(d)" -> g + pin + "(result)".
    static void AddPinCurrents(QuantitySet& target, const AString& report, const AString& result,
                               const IComponent* component)
    {
        AString head, inner;
        // The split runs before the null test, so a malformed name asserts even when there is no
        // component. Without a component nothing is added.
        if (!SplitQuantityName(report, head, inner) || !component) return;
        for (int i = 0; i < component->GetPinCount(); ++i) {
            const AString pin = component->GetPinName(i);
            // With report "I(Q1)", result "x7" and a pin "b" this adds "Ib(Q1)" -> "Ib(x7)". The
            // result is the bare inner text, not a complete "I(...)" name.
            target.emplace(head + pin + L"(" + inner + L")", head + pin + L"(" + result + L")");
        }
    }

    // Works in two steps: nodes named by the filter text, or all of them, and then, with
    // addAllProbes, every probed net whatever the text says. Build asks for the probes; the noise
    // part does not and gets only what its filter names.
    void SelectVoltages(QuantitySet& target, int filter, bool addAllProbes) const
    {
        const AString& text = m_request.filters[filter];
        // All plain nets are taken only for the output filter and outside LNA: either on an
        // explicit "V(*)", or by default when no net has a probe and the text names no voltage. A
        // text "V(a)" thus switches the default off, while a text holding only "I(R1)" leaves it
        // on.
        const bool all = filter == 0 && m_request.analysisKind != kAnalysisLNA &&
                         (text.Contains(L"V(*)") || (m_found.probeVoltages.empty() && !text.Contains(L"V(")));
        if (all) {
            for (const auto& pair : m_found.nodeVoltages) target.insert(pair);
        } else {
            for (const AString& token : SplitAtBlanks(text)) {
                auto node = m_found.nodeVoltages.find(token);
                if (node != m_found.nodeVoltages.end()) {
                    target.insert(*node);
                } else if (!addAllProbes) {
                    // Looked up only when the probes are not added wholesale below; otherwise the
                    // lookup would find nothing new.
                    auto probe = m_found.probeVoltages.find(token);
                    if (probe != m_found.probeVoltages.end()) target.insert(*probe);
                }
            }
        }
        if (addAllProbes)
            for (const auto& pair : m_found.probeVoltages) target.insert(pair);
    }

    // Serves two callers: the output filter with plain names, and the noise filter with noiseForm,
    // where port currents must be asked for by name and get another result name. Component
    // currents are spread over their pins in both cases.
    void SelectCurrents(QuantitySet& target, int filter, const QuantitySet& portCurrents, bool noiseForm) const
    {
        const AString& text = m_request.filters[filter];
        const bool lna = m_request.analysisKind == kAnalysisLNA;
        std::vector<AString> wantedPorts;
        auto pick = [&](const AString& token) {
            auto current = m_found.componentCurrents.find(token);
            if (current != m_found.componentCurrents.end())
                AddPinCurrents(target, current->first, current->second.result, current->second.component);
            else if (noiseForm && token.MatchNoCase(L"I*"))
                wantedPorts.push_back(token);
        };
        if (filter == 0 && text.Contains(L"I(*)")) {
            for (const auto& entry : m_found.componentCurrents) pick(entry.first);
        } else {
            for (const AString& token : SplitAtBlanks(text)) pick(token);
        }
        // Current probes go into the outputs without being named in the filter.
        if (filter == 0 && !noiseForm) {
            for (const auto& [report, probe] : m_found.currentProbes) {
                // For LNA, or without a component to ask for pins, the probe stays a single
                // current: report "I(A1)" with result "x3" gives "I(A1)" -> "I(x3)".
                if (lna || !probe.component)
                    target.emplace(report, report.Left(1) + L"(" + probe.result + L")");
                else
                    AddPinCurrents(target, report, probe.result, probe.component);
            }
        }
        // The LNA outputs end here without port currents; its noise form goes on and can still
        // pick them.
        if (lna && !noiseForm) return;
        for (const auto& entry : portCurrents) {
            AString head, inner;
            if (!SplitQuantityName(entry.first, head, inner)) continue;
            const AString report = head + L"(" + inner + L")";
            if (!noiseForm) {
                target.emplace(report, report);
            } else if (std::find(wantedPorts.begin(), wantedPorts.end(), report) != wantedPorts.end()) {
                // In noise form the result name puts an "R" before the port: "I(P1)" -> "I(RP1)".
                target.emplace(report, head + L"(R" + inner + L")");
            }
        }
    }

    // The harmonic list of the analysis and its number of tones.
    void Harmonics(std::vector<AString>& harmonics, int& tones) const
    {
        // An explicit list wins over the per-tone orders, and its entry count then also serves as
        // the number of tones. IndexedNameCount makes the same choice and has to be changed
        // together with this.
        if (!m_request.harmonicsText.IsEmpty()) {
            harmonics = SplitAtBlanks(m_request.harmonicsText);
            tones = static_cast<int>(harmonics.size());
        } else {
            tones = static_cast<int>(m_request.maxHarmonics.size());
            NameMixingProducts(tones, m_request.maxHarmonics, harmonics);
        }
    }

    // Gives each pair of the source set one name per harmonic. Report and result lists are
    // expanded separately but with the same harmonics, so equal positions still form a pair.
    static void AddIndexed(QuantitySet& target, const QuantitySet& from, const std::vector<AString>& harmonics)
    {
        std::vector<AString> reports, results, indexedReports, indexedResults;
        Keys(from, reports, results);
        AppendIndexedQuantityNames(reports, harmonics, indexedReports);
        AppendIndexedQuantityNames(results, harmonics, indexedResults);
        // Lists of different length could not be paired by position, so nothing is added.
        if (indexedReports.size() != indexedResults.size() || harmonics.empty()) return;
        // The names of one report in the order of their index parts: with the reports in
        // set order this is, as a rule, the set's own order, and each name goes in at the end.
        std::vector<AString> closed;
        closed.reserve(harmonics.size());
        // The closing ">" takes part in the comparison because it changes the order: "1" sorts
        // before "10", but "10>" sorts before "1>", since "0" is less than ">".
        for (const AString& h : harmonics) closed.push_back(h + L">");
        std::vector<size_t> order(harmonics.size());
        for (size_t j = 0; j < order.size(); ++j) order[j] = j;
        std::stable_sort(order.begin(), order.end(), [&closed](size_t a, size_t b) { return closed[a] < closed[b]; });
        const size_t count = harmonics.size();
        // The expanded lists hold all harmonics of report 0, then those of report 1, and so on:
        // with 3 harmonics, report 2 and harmonic 1 are at 2 * 3 + 1 = 7. Each position is visited
        // once, so its text can be moved out. A hint that misses costs time, not correctness.
        for (size_t i = 0; i < reports.size(); ++i)
            for (size_t j : order)
                target.emplace_hint(target.end(), std::move(indexedReports[i * count + j]),
                                    std::move(indexedResults[i * count + j]));
    }

    // How many names the harmonic part would make: each harmonic indexes every voltage,
    // current and port power, every transducer gain once per tone and, for an envelope,
    // every voltage and current three times more. Counted before a name is made.
    int64_t IndexedNameCount(const QuantitySet* sets) const
    {
        int64_t harmonics = 0, tones = 0;
        if (!m_request.harmonicsText.IsEmpty()) {
            harmonics = static_cast<int64_t>(SplitAtBlanks(m_request.harmonicsText).size());
            tones = harmonics;
        } else {
            harmonics = CountMixingProducts(m_request.maxHarmonics);
            tones = static_cast<int64_t>(m_request.maxHarmonics.size());
        }
        // With 10 voltages, 5 currents, 2 port powers, 3 gains and 2 tones this is 17 + 3 * 2 = 23
        // names per harmonic; an envelope adds 3 * 15 and comes to 68. At 68, up to 15420
        // harmonics stay within kMaxIndexedNames.
        int64_t perHarmonic = static_cast<int64_t>(sets[kVoltageQuantities].size() + sets[kCurrentQuantities].size() +
                                                   sets[kPortPowerQuantities].size()) +
                              static_cast<int64_t>(sets[kTransducerGainQuantities].size()) * tones;
        if (m_request.analysisKind == kAnalysisEnvelope)
            perHarmonic += 3 * static_cast<int64_t>(sets[kVoltageQuantities].size() + sets[kCurrentQuantities].size());
        return harmonics * perHarmonic;
    }

    // Needs the voltage, current, port power and transducer gain sets already filled, as both the
    // count and the names are derived from them.
    void AddHarmonicPart(QuantitySet* sets) const
    {
        // The harmonic sets grow as the product of the design's quantities and the
        // analysis's mixing products; orders that would make more names than a catalogue
        // can hold leave them empty, as an enumeration too large for memory does. The
        // catalogue is built on every write of the design, so such a setup would else make
        // every save take minutes and all the memory there is.
        if (IndexedNameCount(sets) > kMaxIndexedNames) return;
        std::vector<AString> harmonics;
        int tones = 0;
        Harmonics(harmonics, tones);
        AddIndexed(sets[kHarmonicVoltageQuantities], sets[kVoltageQuantities], harmonics);
        AddIndexed(sets[kHarmonicCurrentQuantities], sets[kCurrentQuantities], harmonics);
        AddIndexed(sets[kHarmonicPortPowerQuantities], sets[kPortPowerQuantities], harmonics);

        std::vector<AString> toneNames;
        BuildToneNames(tones, toneNames);
        std::vector<AString> reports, results, indexedReports, indexedResults;
        // Gains take two indices, harmonic and tone, which is why they bypass AddIndexed and are
        // paired by InsertPairs.
        Keys(sets[kTransducerGainQuantities], reports, results);
        AppendDoubleIndexedQuantityNames(reports, harmonics, toneNames, indexedReports);
        AppendDoubleIndexedQuantityNames(results, harmonics, toneNames, indexedResults);
        InsertPairs(sets[kToneGainQuantities], indexedReports, indexedResults);

        if (m_request.analysisKind != kAnalysisEnvelope) return;
        const wchar_t* const prefixes[] = {L"Ich", L"Qch", L"IQ"};
        const std::pair<int, int> envelopes[] = {{kEnvelopeVoltageQuantities, kVoltageQuantities},
                                                 {kEnvelopeCurrentQuantities, kCurrentQuantities}};
        for (const auto& [to, from] : envelopes) {
            for (const wchar_t* prefix : prefixes) {
                // Each prefix wraps the whole name before the harmonic index is added, so "V(a)"
                // becomes "Ich(V(a))". A fresh set per prefix keeps its names in set order for
                // AddIndexed.
                QuantitySet wrapped;
                for (const auto& [report, result] : sets[from])
                    wrapped.emplace(prefix + (L"(" + report + L")"), prefix + (L"(" + result + L")"));
                AddIndexed(sets[to], wrapped, harmonics);
            }
        }
    }

    static void AddNoiseNames(QuantitySet& target, const wchar_t* prefix, const AString& report, const AString& result)
    {
        // An output probe that is not set arrives here as empty text and must not produce a name
        // such as "NF()".
        if (report.IsEmpty() || result.IsEmpty()) return;
        // Only the result side is lowered, and the prefix keeps its case: "V(Out)" -> "V(Out)"
        // under "NO" becomes "NO(V(Out))" -> "NO(v(out))".
        target.emplace(prefix + (L"(" + report + L")"), prefix + (L"(" + result.Lower() + L")"));
    }
    static void AddNoiseNames(QuantitySet& target, const wchar_t* prefix, const QuantitySet& from)
    {
        for (const auto& [report, result] : from) AddNoiseNames(target, prefix, report, result);
    }

    // Collects one selection from the noise filters and then repeats it under each prefix that the
    // analysis and its probes allow.
    void AddNoisePart(QuantitySet* sets, const QuantitySet& portCurrents) const
    {
        QuantitySet selection;
        SelectVoltages(selection, 1, false);
        SelectCurrents(selection, 1, portCurrents, true);
        // Custom tokens are taken unchecked, with the same text on both sides. One already
        // selected above keeps the result name found there.
        for (const AString& token : SplitAtBlanks(m_request.filters[2])) selection.emplace(token, token);
        QuantitySet& noise = sets[kNoiseQuantities];
        const bool tvNoise = m_request.analysisKind == kAnalysisTVNoise;
        if (m_request.hasInputNoiseProbe) AddNoiseNames(noise, L"IR", selection);
        // TV noise gets "NO" only together with an input noise probe; the other analyses get it in
        // any case.
        if (m_request.hasInputNoiseProbe || !tvNoise) AddNoiseNames(noise, L"NO", selection);
        if (!tvNoise) return;
        const wchar_t* const prefixes[] = {L"ONoise", L"NF", L"CG"};
        // Takes the first entries of prefixes, so their order matters: "ONoise" without an input
        // probe, "NF" as well with one, and "CG" only when that probe names a port.
        const int count = m_request.inputProbe.IsEmpty() ? 1 : m_request.inputProbeNamesPort ? 3 : 2;
        for (int i = 0; i < count; ++i) {
            AddNoiseNames(noise, prefixes[i], selection);
            AddNoiseNames(noise, prefixes[i], m_request.outputProbe, m_request.outputProbeNetlistName);
        }
    }

    // Makes one name per port and sideband and one per source and sideband. The two sides differ
    // in spacing and case: port "P1" with sideband "1" gives "TF<RP1, 1>" -> "TF<rp1,1>". The
    // sideband text itself is not lowered.
    void AddTransferFunctions(QuantitySet& target) const
    {
        for (const AString& port : m_request.ports)
            for (const AString& band : m_request.sidebands)
                target.emplace(L"TF<R" + port + L", " + band + L">", L"TF<r" + port.Lower() + L"," + band + L">");
        for (const auto& [report, result] : m_found.sources)
            for (const AString& band : m_request.sidebands)
                target.emplace(L"TF<" + report + L", " + band + L">", L"TF<" + result.Lower() + L"," + band + L">");
    }

    // Properties are added only when the output filter names them exactly; there is no wildcard
    // form as for voltages and currents.
    void AddDeviceProperties(QuantitySet& target) const
    {
        for (const AString& token : SplitAtBlanks(m_request.filters[0])) {
            auto it = m_found.deviceProperties.find(token);
            if (it != m_found.deviceProperties.end()) target.insert(*it);
        }
    }

private:
    const ProbeQuantities& m_found;
    const CatalogRequest& m_request;
};

}  // namespace

// Sums the collection sizes, so a name present in two collections counts twice.
size_t ProbeQuantities::CountNames() const
{
    return componentCurrents.size() + currentProbes.size() + nodeVoltages.size() + probeVoltages.size() +
           deviceProperties.size() + sources.size() + outputVariables.size();
}

size_t QuantityCatalog::CountNames() const
{
    size_t n = m_outputVariables.size();
    for (const QuantitySet& set : m_sets) n += set.size();
    return n;
}

// Sets are added to, not cleared, so a second call on the same object would merge into the names
// of the first; the output variables are replaced. The mode given at construction decides about
// ports and device properties.
void QuantityCatalog::Build(const ProbeQuantities& found, const CatalogRequest& request)
{
    CatalogBuilder builder(found, request);
    m_outputVariables = found.outputVariables;

    // Stays empty in modes without ports, and the current and noise selections then simply find no
    // port currents.
    QuantitySet portCurrents;
    if (CatalogMode::HasPorts(m_mode)) {
        for (const AString& port : request.ports) {
            const AString current = L"I(" + port + L")";
            portCurrents.emplace(current, current);
            const AString power = AString::Format(L"%s(%s)", L"P", port);
            m_sets[kPortPowerQuantities].emplace(power, power);
        }
        // Gains are formed between ports without a source and excited ones: with ports P1, P2, P3
        // and only P1 excited, others holds P2 and P3.
        std::vector<AString> others;
        for (const AString& port : request.ports)
            if (std::find(request.excitedPorts.begin(), request.excitedPorts.end(), port) == request.excitedPorts.end())
                others.push_back(port);
        std::vector<AString> gains;
        AppendPairQuantityNames(AString(L"TG"), others, request.excitedPorts, gains);
        for (const AString& gain : gains) m_sets[kTransducerGainQuantities].emplace(gain, gain);
    }

    builder.SelectCurrents(m_sets[kCurrentQuantities], 0, portCurrents, false);
    builder.SelectVoltages(m_sets[kVoltageQuantities], 0, true);

    // The cases fall through on purpose, from the most parts to the fewest: PXF gets transfer
    // functions, harmonics and noise, the next four harmonics and noise, and LNA noise alone.
    // Other kinds keep just the plain sets.
    switch (request.analysisKind) {
    case kAnalysisPXF:
        builder.AddTransferFunctions(m_sets[kTransferFunctionQuantities]);
        [[fallthrough]];
    case kAnalysisHB:
    case kAnalysisTVNoise:
    case kAnalysisOSC:
    case kAnalysisEnvelope:
        builder.AddHarmonicPart(m_sets);
        [[fallthrough]];
    case kAnalysisLNA:
        builder.AddNoisePart(m_sets, portCurrents);
        break;
    default:
        break;
    }

    if (CatalogMode::HasDeviceProperties(m_mode)) builder.AddDeviceProperties(m_sets[kDevicePropertyQuantities]);
    // The flags tell what the walk found, whether or not a probe's name reached a set.
    m_hasCurrentProbes = !found.currentProbes.empty();
    m_hasVoltageProbes = !found.probeVoltages.empty();
}

AString DescribeQuantityCatalog(const QuantityCatalog& catalog)
{
    // Indexed by set kind, so the order must follow QuantitySetKind. A kind added there without a
    // text here would leave a null pointer in the last place.
    static const wchar_t* const kNames[kQuantitySetCount] = {
        L"voltages",           L"currents",          L"harmonic voltages",  L"harmonic currents",
        L"port powers",        L"harmonic port powers", L"transducer gains", L"tone gains",
        L"noise",              L"device properties", L"transfer functions", L"envelope voltages",
        L"envelope currents"};
    AString text;
    for (int kind = 0; kind < kQuantitySetCount; ++kind) {
        const QuantitySet& set = catalog.GetSet(kind);
        if (set.empty()) continue;
        text += AString::Format(L"set %d %s: %d\n", kind, kNames[kind], static_cast<int>(set.size()));
        for (const auto& [report, result] : set) text += L"  " + report + L" -> " + result + L"\n";
    }
    const OutputVariableMap& variables = catalog.GetOutputVariables();
    if (!variables.empty()) text += AString::Format(L"output variables: %d\n", static_cast<int>(variables.size()));
    for (const auto& [name, def] : variables)
        text += L"  " + name + L" = " + def.expression + AString::Format(L" (category %d)\n", def.categoryId);
    return text;
}
