// The column filler's network values: design circles and renormalised network quantities from
// the variation's network solution of the combination, and the reference impedances of linked
// N-port pins from the setup's catalogue.
#include "extract/OrvelSolutionInstance.h"

#include <cwctype>

#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "module/IOrvelDesign.h"
#include "module/ModuleDesktop.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/Variable.h"
#include "platform/host/values/VariableValues.h"
#include "soldata/OrvelDesignCircles.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionNetwork.h"
#include "soldata/SubsweepHandler.h"

namespace {

constexpr int kNetworkMessageLibrary = 24000;
constexpr int kNetworkMessageIndex = 4;
constexpr int kNetworkMessageId = 24003;
constexpr int kMessageElementType = 6;

// Sets the variable's value in the variation's values.
void SetVariationValue(VariableValues& values, Variable* variable, double value)
{
    const FloatValue v(value, Units::kNoUnit);
    if (!values.SetVariableValue(variable, v)) values.AddVariableValue(variable, v);
}

// Whether the character may continue a name (so that a name found inside an entry's name
// would be only the start of another name there).
bool ContinuesName(wchar_t c)
{
    return std::iswalnum(static_cast<std::wint_t>(c)) || c == L'_';
}

// Error 24003: the network quantity or circle cannot be computed for the curve.
void PostNetworkQuantityError(const AString& quantity, const AString& solutionName)
{
    BrevixMessage message(BrevixMessage::kError, kNetworkMessageLibrary, kNetworkMessageIndex, kNetworkMessageId,
                          kMessageElementType, L"", L"");
    message.AddArgument(quantity, 0);
    message.AddArgument(solutionName, 1);
    if (MessageWindow* window = GetDesktopMessageHandler()) window->Post(message);
}

}  // namespace

void OrvelSolutionInstance::ApplyCombinationToVariation(SubsweepHandler& handler, IVariableServer* server,
                                                        std::vector<double>& xValues,
                                                        std::map<AString, double, AStringLessNoCase>& values,
                                                        VariableValues& variableValues)
{
    variableValues.Clear();
    if (m_variation)
        VariableValues::ResolveVariationKey(m_variation->GetDesignVariationKey(), server, variableValues, nullptr,
                                            true);
    values = std::map<AString, double, AStringLessNoCase>(handler.GetValueMap().begin(), handler.GetValueMap().end());
    for (auto it = values.begin(); it != values.end();) {
        Variable* variable = server ? server->ResolveVariable(it->first) : nullptr;
        if (!variable) {
            it = values.erase(it);
            continue;
        }
        SetVariationValue(variableValues, variable, it->second);
        ++it;
    }
    xValues = handler.GetXColumnValues();
}

// The network solution of the key from the variation's cache (made on first request; the
// variation's block is stored when it was). Null with message 24003 when there is none.
static CNetworkModalSolution* NetworkSolutionFor(OrvelSolutionVariation& variation, OrvelBaseSolution& solution,
                                                 const AString& key, const AString& name)
{
    const size_t cached = variation.GetNetworkCache().size();
    CNetworkModalSolution* network = variation.GetNetworkSolution(key);
    if (!network) {
        PostNetworkQuantityError(name, solution.GetGlobalSolutionName());
        return nullptr;
    }
    if (variation.GetNetworkCache().size() > cached) variation.SaveVariationBlock();
    return network;
}

bool OrvelSolutionInstance::ComputeCircleValue(SubsweepHandler& handler, const AString& name,
                                               std::vector<double>& xValues, std::complex<double>& centre,
                                               double& radius, bool& region)
{
    OrvelSolutionData* data = m_variation ? m_variation->GetSolutionData() : nullptr;
    if (!data || !m_solution) return false;
    VariationKeyVariableServer server(m_variation->GetDesignVariationKey());
    VariableValues values;
    VariableValues::ResolveVariationKey(m_variation->GetDesignVariationKey(), &server, values, nullptr, true);
    // The combination's design variables select the variation's network solution; its other
    // values (the frequency) are where the circle is drawn.
    Variation designPoint;
    xValues.clear();
    for (const auto& [variableName, value] : handler.GetValueMap()) {
        if (Variable* variable = server.ResolveVariable(variableName)) {
            SetVariationValue(values, variable, value);
            designPoint.emplace(variableName, value);
        } else {
            xValues.push_back(value);
        }
    }
    const AString key = values.GetVariationKey(true);
    if (!NetworkSolutionFor(*m_variation, *m_solution, key, name)) return false;

    AComplex c;
    double r = 0.0;
    bool inside = false;
    const Variation point(handler.GetValueMap().begin(), handler.GetValueMap().end());
    if (!ComputeDesignCircles(m_solution->GetAnalysisName(), handler.GetDomainName(), name, handler.GetXName(), point,
                              designPoint, xValues, key, m_variation->GetNetworkCache(), *data, c, r, inside)) {
        PostNetworkQuantityError(name, m_solution->GetGlobalSolutionName());
        return false;
    }
    centre = std::complex<double>(c.re, c.im);
    radius = r;
    region = inside;
    return true;
}

bool OrvelSolutionInstance::FillRenormalizedValues(SubsweepHandler& handler, const AString& name,
                                                   std::vector<double>& xValues,
                                                   std::vector<std::complex<double>>& values)
{
    if (!m_variation || !m_solution) return false;
    VariationKeyVariableServer server(m_variation->GetDesignVariationKey());
    Variation designPoint;
    VariableValues variableValues;
    ApplyCombinationToVariation(handler, &server, xValues, designPoint, variableValues);
    const AString key = variableValues.GetVariationKey(true);
    if (!NetworkSolutionFor(*m_variation, *m_solution, key, name)) return false;
    // Only the frequencies the network solution holds, each value at its own.
    const std::vector<double> requested = std::move(xValues);
    xValues.clear();
    std::vector<AComplex> out;
    if (!EvaluateNetworkQuantity(key, m_variation->GetNetworkCache(), name, designPoint, handler.GetXName(),
                                 requested, out, &xValues)) {
        PostNetworkQuantityError(name, m_solution->GetGlobalSolutionName());
        return false;
    }
    values.reserve(values.size() + out.size());
    for (const AComplex& v : out) values.emplace_back(v.re, v.im);
    return true;
}

bool OrvelSolutionInstance::FillPortReferenceValues(SubsweepHandler& handler, const AString& name,
                                                    std::vector<double>& xValues,
                                                    std::vector<std::complex<double>>& values,
                                                    IProgressMonitor* /*progress*/)
{
    OrvelBaseSimulationSetup* setup = m_solution ? m_solution->GetSimulationSetup() : nullptr;
    IOrvelDesign* design = m_solution ? m_solution->GetDesign() : nullptr;
    xValues = handler.GetXColumnValues();
    if (!setup || !design || !m_variation) return false;

    // The entry of that very name; else the first entry holding the name where it is not the
    // start of a longer name ("Zo1" is found in "Zo1(N1)", but not in "Zo10").
    const OrvelBaseSimulationSetup::CannedOutputs catalogue = setup->GetCatalogOutputVariables();
    auto entry = catalogue.find(name);
    if (entry == catalogue.end() && !name.IsEmpty()) {
        for (entry = catalogue.begin(); entry != catalogue.end(); ++entry) {
            const AString& candidate = entry->first;
            bool found = false;
            for (size_t at = candidate.find(name); at != AString::npos && !found; at = candidate.find(name, at + 1)) {
                const size_t end = at + name.size();
                found = end >= candidate.size() || !ContinuesName(candidate[end]);
            }
            if (found) break;
        }
    }
    if (entry == catalogue.end() || !entry->second.owner) return false;

    VariationKeyVariableServer server(m_variation->GetDesignVariationKey());
    Variation designPoint;
    VariableValues variableValues;
    ApplyCombinationToVariation(handler, &server, xValues, designPoint, variableValues);
    std::vector<AComplex> out;
    const bool ok = design->GetPortReferenceData(variableValues.GetVariationKey(true), entry->first, xValues,
                                                 static_cast<IComponent*>(entry->second.owner), out);
    values.reserve(values.size() + out.size());
    for (const AComplex& v : out) values.emplace_back(v.re, v.im);
    return ok;
}
