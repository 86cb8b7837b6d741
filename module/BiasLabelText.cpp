/*
 * Turns bias result maps, keyed by net name or by comma-separated text, into display labels for a
 * schematic's nets, components and pins. The builders look their keys up in the circuit, drop
 * those that match nothing and format the rest through FormatBiasValue. The two current builders
 * divide the keys by field count, so one map can go to both without a key being used twice.
 * Results are merged into the caller's map, which is not cleared first.
 */
#include "module/BiasLabelText.h"

#include "platform/host/core/Assert.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "ui/tools/DCDisplayOption.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <set>

namespace {

// More digits than a double holds add nothing.
constexpr int kMaxPrecision = 17;

std::vector<AString> Fields(const AString& key)
{
    return key.Split(AString(L","));
}

// The leading decimal number of a field, as the host's text-to-number conversion reads it
// (0 without digits); kept within int.
int FieldNumber(const AString& field)
{
    const long long n = std::wcstoll(field.c_str(), nullptr, 10);
    // The lower bound stops one above INT_MIN because BuildTerminalCurrentTexts subtracts 1 from
    // the result, which would otherwise overflow.
    return static_cast<int>(std::clamp<long long>(n, INT_MIN + 1LL, INT_MAX));
}

}  // namespace

AString FormatBiasValue(double value, bool voltage, const CDCDisplayOption* options)
{
    if (value == 0.0) return voltage ? AString(L"0V") : AString(L"0mA");
    const int precision = options ? (voltage ? options->m_voltagePrecision : options->m_currentPrecision) : 0;
    // The doubled percent sign survives this first formatting: precision 3 gives "%0.3g", while 20
    // is cut to 17 and gives "%0.17g".
    const AString format = precision > 0 ? AString::Format(L"%%0.%dg", std::min(precision, kMaxPrecision))
                                         : AString(L"%g");
    const int unit = voltage ? Units::kVolt : Units::kAmpere;
    const FloatValue number(value, Units::GetScaleUnits(value, unit));
    return number.GetValueText(format, true);
}

void BuildNodeVoltageTexts(const ICircuit& circuit, const std::map<AString, double>& voltages,
                           const CDCDisplayOption* options, std::map<AString, AString>& texts)
{
    const std::vector<AString> netList = circuit.GetNetNames();
    const std::set<AString> nets(netList.begin(), netList.end());
    for (const auto& [net, volts] : voltages)
        if (nets.count(net)) texts[net] = FormatBiasValue(volts, true, options);
}

void BuildBranchCurrentTexts(const ICircuit& circuit, const std::map<AString, double>& currents,
                             const CDCDisplayOption* options, std::map<const IComponent*, AString>& texts)
{
    for (const auto& [key, amperes] : currents) {
        const std::vector<AString> fields = Fields(key);
        // With fewer than two fields there is no fields[1] to read. If two keys name the same
        // component, the later in map order wins.
        if (fields.size() >= 4 || fields.size() < 2) continue;
        if (const IComponent* component = circuit.FindComponent(fields[1]))
            texts[component] = FormatBiasValue(amperes, false, options);
    }
}

void BuildTerminalCurrentTexts(const ICircuit& circuit, const std::map<AString, double>& currents,
                               const CDCDisplayOption* options,
                               std::map<const IComponent*, std::vector<AString>>& texts)
{
    for (const auto& [key, amperes] : currents) {
        const std::vector<AString> fields = Fields(key);
        if (fields.size() <= 3) continue;
        int terminal = -1;
        // Keys count pins from 1, indexes from 0, so "2" becomes 1. An empty field, "0" or text
        // without digits leaves a negative value, which stands for no number given.
        if (!fields[2].IsEmpty()) terminal = FieldNumber(fields[2]) - 1;
        const IComponent* component = circuit.FindComponent(fields[1]);
        if (!component) continue;
        const int count = component->GetPinCount();
        if (terminal < 0 && fields[0].GetLength() > 1) {
            terminal = component->FindPinByName(AString(fields[0].substr(1)), L"A");
            // An unknown pin name must end here, since a negative terminal further down would put
            // this current on every pin.
            if (terminal < 0) continue;
        }
        // The keys come from result data: a terminal the component does not have is
        // reported and labels nothing, for the first key of a component as for later ones.
        if (terminal >= count) {
            BRV_ASSERT_TEXT("CSCircuitItem", false, "terminal < numTerms");
            continue;
        }
        const AString text = FormatBiasValue(amperes, false, options);
        auto it = texts.find(component);
        if (it == texts.end()) {
            std::vector<AString> perTerminal(static_cast<size_t>(std::max(count, 0)));
            if (terminal < 0)
                std::fill(perTerminal.begin(), perTerminal.end(), text);
            else
                perTerminal[static_cast<size_t>(terminal)] = text;
            texts.emplace(component, std::move(perTerminal));
        } else if (terminal >= 0) {
            // A numbered key replaces one pin's text, even after an earlier fill. Vectors already
            // in texts must hold one element per pin, because terminal was checked against the pin
            // count.
            it->second[static_cast<size_t>(terminal)] = text;
        }
    }
}
