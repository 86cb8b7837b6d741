// The names a setup's print statement and noise output list hand to the simulator, taken
// from the setup's output-quantity catalogue by the setup's output filter texts, and the
// warning about requested outputs the circuit does not offer.
#include "engine/PrintNames.h"

#include <vector>

#include "engine/OrvelBaseSimulationSetup.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "module/ModuleDesktop.h"
#include "setups/AnalysisKind.h"

namespace {

const char* const kSource = "OrvelBaseSimulationSetup";
const char* const kThreeParts = "comptokens.size() == 3";

// The module's message library and its warning about missing outputs.
constexpr int kMessageLibrary = 24000;
constexpr int kMissingOutputsIndex = 5;
constexpr int kMissingOutputsId = 24004;
constexpr int kElementType = 6;

// The tokens of a filter text: its pieces between blanks (runs of blanks give none).
std::vector<AString> FilterTokens(const AString& text)
{
    std::vector<AString> tokens;
    text.TokenizeString(AString(L" "), tokens, AString::kSkipEmptyTokens);
    return tokens;
}

// "x(y)" split at every "(" and ")", empty pieces kept: x, y and an empty rest.
std::vector<AString> SplitToken(const AString& token)
{
    std::vector<AString> parts;
    token.TokenizeString(AString(L"()"), parts);
    return parts;
}

bool HasThreeParts(const std::vector<AString>& parts)
{
    return BRV_ASSERT_TEXT(kSource, parts.size() == 3, kThreeParts);
}

// Whether a report name of the set matches the pattern (without regard to case).
bool AnyReportMatches(const QuantitySet& set, const AString& pattern)
{
    for (const auto& entry : set)
        if (entry.first.MatchNoCase(pattern)) return true;
    return false;
}

// A token the set offers: one of its report names, or a wildcard pattern ("V(*)") that
// matches at least one of them.
bool Offers(const QuantitySet& set, const AString& token)
{
    if (set.count(token)) return true;
    return token.find_first_of(L"*?") != AString::npos && AnyReportMatches(set, token);
}

// Whether a net name is a voltage's result name, whole ("out") or inside it ("V(out)"),
// without regard to case.
bool NamesNet(const AString& net, const AString& result)
{
    if (net.EqualsNoCase(result)) return true;
    const std::vector<AString> parts = SplitToken(result);
    return parts.size() == 3 && net.EqualsNoCase(parts[1]);
}

void Append(AString& list, const AString& token)
{
    if (!list.IsEmpty()) list += L", ";
    list += token;
}

// The noise outputs without their prefix: NO(V(a)) -> NO(v(a)) gives V(a) -> v(a). The
// "NO(" entries when there are any, else the "ONoise(" entries.
QuantitySet InnerNoisePairs(const QuantitySet& noise)
{
    QuantitySet inner;
    for (const wchar_t* prefix : {L"NO(", L"ONoise("}) {
        const size_t skip = AString(prefix).size();
        for (const auto& [report, result] : noise) {
            if (!report.StartsWith(prefix) || report.size() <= skip || result.size() <= skip) continue;
            inner.emplace(AString(report.substr(skip, report.size() - skip - 1)),
                          AString(result.substr(skip, result.size() - skip - 1)));
        }
        if (!inner.empty()) break;
    }
    return inner;
}

}  // namespace

AString GetOutputKindName(int kind)
{
    static const wchar_t* const names[] = {L"Output", L"Noise Output", L"Noise Custom Output", L"Noise Device Output"};
    return kind >= 0 && kind < 4 ? AString(names[kind]) : AString();
}

bool OrvelBaseSimulationSetup::CollectCurrentPrintNames(QuantitySet& target, bool report)
{
    const QuantityCatalog* catalog = EnsureCatalog();
    if (catalog)
        for (const auto& entry : catalog->GetSet(kCurrentQuantities))
            if (!entry.first.MatchNoCase(L"I(*)")) target.insert(entry);
    if (!report) return true;
    AString missing;
    for (const AString& token : FilterTokens(GetOutputFilterText(0))) {
        if (!token.MatchNoCase(L"I*")) continue;
        const std::vector<AString> parts = SplitToken(token);
        if (!HasThreeParts(parts)) continue;
        if (!AnyReportMatches(target, AString(L"I*(") + parts[1] + L")")) Append(missing, token);
    }
    ReportMissingOutputs(missing, 0);
    return true;
}

bool OrvelBaseSimulationSetup::CollectVoltagePrintNames(QuantitySet& target, bool& allVoltages, bool report)
{
    allVoltages = false;
    const QuantityCatalog* catalog = EnsureCatalog();
    const bool voltageProbes = catalog && catalog->HasVoltageProbes();
    const AString filter = GetOutputFilterText(0);
    if (!voltageProbes && GetAnalysisKind() != kAnalysisLNA && (filter.IsEmpty() || !filter.Contains(L"V("))) {
        allVoltages = (catalog && catalog->HasCurrentProbes()) || !filter.IsEmpty();
        return true;
    }
    static const QuantitySet none;
    const QuantitySet& voltages = catalog ? catalog->GetSet(kVoltageQuantities) : none;
    target.insert(voltages.begin(), voltages.end());
    if (!report) return true;
    AString missing;
    for (const AString& token : FilterTokens(filter)) {
        if (!token.MatchNoCase(L"V*") || Offers(voltages, token)) continue;
        if (voltageProbes) {
            const std::vector<AString> parts = SplitToken(token);
            bool probed = false;
            if (parts.size() == 3)
                for (const auto& entry : voltages) probed = probed || NamesNet(parts[1], entry.second);
            if (probed) continue;
        }
        Append(missing, token);
    }
    ReportMissingOutputs(missing, 0);
    return true;
}

bool OrvelBaseSimulationSetup::CollectNamedOutputPrintNames(QuantitySet& target, bool report)
{
    const QuantityCatalog* catalog = EnsureCatalog();
    static const QuantitySet none;
    const QuantitySet& named = catalog ? catalog->GetSet(kDevicePropertyQuantities) : none;
    target.insert(named.begin(), named.end());
    if (!report) return true;
    AString missing;
    for (const AString& token : FilterTokens(GetOutputFilterText(0)))
        if (!token.MatchNoCase(L"V*") && !token.MatchNoCase(L"I*") && !Offers(named, token)) Append(missing, token);
    ReportMissingOutputs(missing, 0);
    return true;
}

bool OrvelBaseSimulationSetup::CollectNoiseOutputNames(QuantitySet& target, bool select)
{
    if (!select) return true;
    const QuantityCatalog* catalog = EnsureCatalog();
    const QuantitySet inner = catalog ? InnerNoisePairs(catalog->GetSet(kNoiseQuantities)) : QuantitySet();
    AString missing;
    for (const AString& token : FilterTokens(GetOutputFilterText(1))) {
        const std::vector<AString> parts = SplitToken(token);
        if (!HasThreeParts(parts)) continue;
        const AString pattern = parts[0] + L"*(" + parts[1] + L")";
        bool found = false;
        for (const auto& pair : inner) {
            if (pair.first.MatchNoCase(pattern) || pair.second.MatchNoCase(pattern)) {
                target.insert(pair);
                found = true;
                break;
            }
        }
        if (!found && !target.count(token)) Append(missing, token);
    }
    ReportMissingOutputs(missing, 1);
    return true;
}

void OrvelBaseSimulationSetup::ReportMissingOutputs(const AString& list, int outputKind)
{
    if (list.IsEmpty()) return;
    BrevixMessage message(BrevixMessage::kWarning, kMessageLibrary, kMissingOutputsIndex, kMissingOutputsId,
                          kElementType);
    message.AddArgument(GetName(), 0);
    message.AddArgument(GetOutputKindName(outputKind).Lower(), 1);
    message.AddArgument(list, 2);
    if (MessageWindow* window = GetDesktopMessageHandler()) window->Post(message);
}
