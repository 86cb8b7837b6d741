// The column filler's dynamic-link values: the output variables of a component linked to a
// design of the 3-D field solver. The linked design computes them either under its own
// sources (one call for all frequencies) or, for a far-field value at angles theta and phi,
// under the excitation the circuit gives its ports at each frequency.
#include "extract/OrvelSolutionInstance.h"

#include <algorithm>

#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "extract/DynamicLinkName.h"
#include "module/ModuleDesktop.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/ui/ProgressMonitor.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/VariableValues.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/SubsweepHandler.h"

namespace {

constexpr int kHostMessageLibrary = 20000;
constexpr int kMessageElementType = 6;
constexpr int kCancelledIndex = 48;
constexpr int kCancelledId = 20025;
constexpr int kMissingValueIndex = 49;
constexpr int kMissingValueId = 20026;

// The arguments are numbered from 0 in list order, so the order at the call decides which one
// fills which place in the message. Without a message window the message is dropped.
void PostHostMessage(int severity, int index, int id, const std::vector<AString>& arguments)
{
    BrevixMessage message(severity, kHostMessageLibrary, index, id, kMessageElementType, L"", L"");
    int flag = 0;
    for (const AString& argument : arguments) message.AddArgument(argument, flag++);
    if (MessageWindow* window = GetDesktopMessageHandler()) window->Post(message);
}

// The output variable a base name asks for: "dynlnk_rE_Total(Sphere1)" gives "rE_Total".
AString OutputVariableOf(const AString& baseName)
{
    std::vector<AString> parts;
    baseName.TokenizeString(AString(L"()"), parts);
    if (parts.empty()) return AString();
    std::vector<AString> words;
    parts.front().TokenizeString(AString(L"_"), words);
    // A base name needs a prefix and at least one word after it; with fewer than two words there
    // is no variable to ask for, and the result is empty.
    if (words.size() < 2) return AString();
    // Only the first word is dropped. The others are joined again with the underscores the split
    // removed, so the words dynlnk, rE and Total give "rE_Total".
    return AString::Join(std::vector<AString>(words.begin() + 1, words.end()), AString(L"_"));
}


}  // namespace

// The entry is put after a space, even when the key is empty. Text built from an empty string
// therefore starts with a space and can be added straight to the end of another key, as
// FillDynamicLinkValues does with the angle parameters.
void OrvelSolutionInstance::AppendKeyEntry(AString& key, const AString& name, const AString& value)
{
    AString entry;
    varkey::AppendEntry(entry, name, value);
    key += L' ';
    key += entry;
}

bool OrvelSolutionInstance::BuildDynamicLinkParameters(const AString& theta, const AString& phi,
                                                       AString& parameters)
{
    parameters.Empty();
    const std::pair<const wchar_t*, const AString*> angles[] = {{L"Theta", &theta}, {L"Phi", &phi}};
    for (const auto& [name, text] : angles) {
        // An angle the name does not give is left out of the parameters and is no error; with both
        // empty the result is an empty text and true.
        if (text->IsEmpty()) continue;
        // The angle as the host writes it; a text that is no angle selects nothing.
        FloatValue angle(0.0, Units::kDegree);
        if (!angle.SetValueText(*text, Units::kDegree)) {
            parameters.Empty();
            return false;
        }
        AppendKeyEntry(parameters, AString(name), angle.GetValueText());
    }
    return true;
}

// Lists the component's named pins with their nets, in port order. It is all or nothing: a named
// pin without a net empties the list and fails, since its voltage could not be looked up.
bool OrvelSolutionInstance::CollectLinkTerminals(const IComponent& component, std::vector<LinkTerminal>& terminals)
{
    terminals.clear();
    const IComponentDef* definition = component.GetDefinition();
    const int count = definition ? definition->GetPortCount() : 0;
    for (int i = 0; i < count; ++i) {
        // The definition may count more ports than the component has pins; such a port gets an
        // empty name and is skipped like an unnamed pin.
        const AString pin = i < component.GetPinCount() ? component.GetPinName(i) : AString();
        if (pin.IsEmpty()) continue;
        const AString& node = component.GetPinNet(i);
        if (node.IsEmpty()) {
            terminals.clear();
            return false;
        }
        terminals.push_back({pin, node});
    }
    return true;
}

// Gives one voltage for each terminal, in the order of the terminals, at a single frequency. When
// one of them has no value the list is emptied, so a caller never sees a partly filled excitation.
bool OrvelSolutionInstance::GetPortVoltages(SubsweepHandler& handler, const std::vector<LinkTerminal>& terminals,
                                            double frequency, std::vector<std::complex<double>>& voltages)
{
    voltages.clear();
    OrvelSolutionData* data = m_variation ? m_variation->GetSolutionData() : nullptr;
    if (!data || !m_solution || terminals.empty()) return false;
    const AString analysis = m_solution->GetAnalysisName();
    // The node voltages are read from the sweep domain over "F", whatever domain and x name the
    // handler has.
    const AString domain = rep::GetDomainName(rep::kDomainSweep);
    const Variation point(handler.GetValueMap().begin(), handler.GetValueMap().end());
    const std::vector<double> at{frequency};
    std::vector<double> x, re, im;
    for (const LinkTerminal& terminal : terminals) {
        data->GetComplexCurve(analysis, domain, AString(L"V(") + terminal.node + AString(L")"), point, AString(L"F"),
                              at, x, re, im);
        if (re.empty()) {
            voltages.clear();
            return false;
        }
        // Data without an imaginary part count as a real voltage.
        voltages.emplace_back(re.front(), im.empty() ? 0.0 : im.front());
    }
    return true;
}

// The caller, FillRealValues, ignores the result: what counts is what stands in yValues and
// xValues. After an early failure yValues has gained nothing, and FillQuantityColumn then finds an
// empty column.
bool OrvelSolutionInstance::FillDynamicLinkValues(SubsweepHandler& handler, const AString& name,
                                                  std::vector<double>& yValues, std::vector<double>& xValues,
                                                  IProgressMonitor* progress)
{
    DynamicLinkName parts;
    if (!ParseDynamicLinkName(name, parts)) return false;
    OrvelBaseSimulationSetup* setup = m_solution ? m_solution->GetSimulationSetup() : nullptr;
    if (!setup || !m_variation) return false;
    const OrvelBaseSimulationSetup::CannedOutputs& catalogue = setup->GetCatalogOutputVariables();
    // The catalogue keeps a linked output under its plain name and "dynlnk_" + name as its
    // expression: the entry of the base name, else the entry whose expression it is.
    auto entry = catalogue.find(parts.base);
    if (entry == catalogue.end())
        entry = std::find_if(catalogue.begin(), catalogue.end(),
                             [&](const auto& e) { return e.second.kind == 1 && e.second.expression == parts.base; });
    if (entry == catalogue.end() || !entry->second.owner) return false;
    auto* component = static_cast<IComponent*>(entry->second.owner);
    const AString variable = OutputVariableOf(parts.base);

    VariationKeyVariableServer server(m_variation->GetDesignVariationKey());
    Variation designPoint;
    VariableValues values;
    // The handler's values replace those of the design variation here, so the key made next
    // belongs to the current combination.
    ApplyCombinationToVariation(handler, &server, xValues, designPoint, values);
    const AString variationKey = values.GetVariationKey(true);

    auto* engine = static_cast<INportEngineData*>(component->GetInterface(INportEngineData::kInterfaceId));
    auto* linked = engine ? dynamic_cast<CKreltNportDataObject*>(engine->GetDataObject()) : nullptr;
    if (!linked) return false;
    AString completeKey;
    {
        PassedParameters passed(component->GetProps());
        std::vector<Variable*> variables;
        linked->GetVariables(variables);
        completeKey = SolutionVariationKey::BuildCompleteVariationKey(variationKey, variables);
    }

    // A copy, because xValues is cut down to the found frequencies at the end while the loop still
    // needs the full list.
    const std::vector<double> frequencies = handler.GetXColumnValues();
    xValues = frequencies;
    // With neither geometry nor angles no port voltages are needed, and one call fills the whole
    // curve.
    if (parts.geom.IsEmpty() && parts.theta.IsEmpty() && parts.phi.IsEmpty())
        return linked->GetOutputVariableValues(variable, completeKey, xValues, parts.geom, yValues, progress);

    std::vector<LinkTerminal> terminals;
    AString parameters;
    if (!CollectLinkTerminals(*component, terminals) ||
        !BuildDynamicLinkParameters(parts.theta, parts.phi, parameters))
        return false;

    std::vector<double> found;
    std::vector<std::complex<double>> voltages;
    const size_t n = frequencies.size();
    for (size_t i = 0; i < n; ++i) {
        const double f = frequencies[i];
        // Each frequency starts again from the complete key. For one with both angles the entries
        // Theta, Phi and Freq follow it, in that order.
        AString pointKey = completeKey + parameters;
        AppendKeyEntry(pointKey, AString(L"Freq"), FloatValue(f, Units::kHz).GetValueText());
        if (progress) {
            if (progress->IsCancelled()) {
                PostHostMessage(BrevixMessage::kError, kCancelledIndex, kCancelledId, {variable});
                // The values found before the cancel stay in yValues, so xValues must be cut to
                // the same points.
                xValues = found;
                return false;
            }
            progress->SetMessage(AString(L"Extracting data for ") + variable + AString(L", parameters = ") + pointKey);
            // The integer division gives whole percents: point 1 of 3 gives 100 / 3 = 33, shown as
            // 0.33. The multiplication has to come first, or every step would give 0.
            progress->SetProgress(static_cast<double>(100 * i / n) / 100.0);
        }
        // A frequency without a full set of voltages is left out of the curve without a message.
        if (!GetPortVoltages(handler, terminals, f, voltages)) continue;
        // The excitation must be handed over before the value is asked for, as the value depends
        // on it. It goes under the key without angles and frequency; the frequency travels with
        // the voltages.
        if (!linked->ReceiveExcitationInformation(completeKey, {CKreltNportDataObject::ExcitationPoint{f, voltages}}))
            continue;
        double value = 0.0;
        if (linked->GetOutputVariableValue(variable, pointKey, parts.geom, value)) {
            // Both lists grow together, which keeps each value at its own frequency when others
            // are skipped.
            found.push_back(f);
            yValues.push_back(value);
        } else {
            PostHostMessage(BrevixMessage::kWarning, kMissingValueIndex, kMissingValueId, {variable, pointKey});
        }
    }
    // Also true when no frequency gave a value; both lists then show it by having no new points.
    xValues = found;
    return true;
}
