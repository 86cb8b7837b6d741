/*
 * Turns the noise results of a simulation setup into the lists, values and texts of a noise
 * contributor report. FindNoiseVariation and FindNoiseAnalysisData lead from the setup to its
 * result data, from which the readers take frequencies, sidebands, device names, topology and
 * contributions. ReadNoiseContributions reduces a multi-dimensional array to one number per
 * contributor, and BuildNoiseContributorRow ties a contributor to its component in the schematic.
 * BuildSweepCombinations supplies the sweep settings for which frequencies and contributions can
 * be asked.
 */
#include "ui/tools/NoiseContributorData.h"

#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "extract/OrvelSimDataExtractor.h"
#include "module/DesignConversions.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/EditorServices.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/Variable.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionData.h"
#include "ui/tools/InstanceHierarchy.h"
#include "ui/tools/OrvelNode.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

const char kSource[] = "NoiseContributorDlg";
// More combinations than this are not listed (a damaged file could name sweeps whose
// product no memory holds).
constexpr size_t kMaxCombinations = 1000000;

// Runs a read of the result data; a reader error (a damaged file) answers `empty`.
template <class R, class Op>
R Guarded(R empty, Op op)
{
    try {
        return op();
    } catch (const std::exception&) {
        // Only the return value is replaced by `empty`. Anything op had already put into a
        // captured container before the exception stays there.
        return empty;
    }
}

// The trailing decimal digits of a text (possibly none).
AString TrailingDigits(const AString& text)
{
    // Walks back from the end while it sees digits: "Q12" gives "12", "Q12a" gives an empty text.
    size_t start = text.size();
    while (start > 0 && text[start - 1] >= L'0' && text[start - 1] <= L'9') --start;
    return AString(text.substr(start));
}

// The component a result file names by a part of a hierarchical name. The engine names a
// component after its identifier, the name that ends in the component's number: a part
// without a number names no identifier and finds nothing.
IComponent* FindComponentById(IDesignInstance* level, const AString& part)
{
    // A missing level, a design of another type or a missing editor ends in null, just like a part
    // without a number, so callers have a single "not found" case to handle.
    auto* design = level ? dynamic_cast<DesignBase*>(level->GetIDesign()) : nullptr;
    IHierarchicalDesignEditor* editor = design ? GetIHierarchicalDesignEditor(design->GetDesignEditor()) : nullptr;
    if (TrailingDigits(part).empty() || !editor) return nullptr;
    return editor->FindComponentById(part);
}

AString ScaledValueText(double value, int units)
{
    return FloatValue(value, Units::GetScaleUnits(value, units)).GetValueText();
}

}  // namespace

NoiseContributorFormat& DefaultNoiseContributorFormat()
{
    // Built on the first call and shared from then on: a change made through the returned
    // reference is seen by every later caller.
    static NoiseContributorFormat format;
    return format;
}

OrvelSolutionVariation* FindNoiseVariation(OrvelBaseSimulationSetup* setup, IDesignInstance* instance)
{
    OrvelBaseSolution* solution = setup ? setup->GetSolution() : nullptr;
    if (!solution) return nullptr;
    // The variation of the instance itself has priority. The closest version with data is asked
    // only when there is none, so the variation returned need not be the instance's own.
    if (OrvelSolutionVariation* variation = solution->GetVariationForInstance(instance, id::invalidID))
        return variation;
    return solution->GetVariation(AString(), solution->GetClosestVersionWithData());
}

OrvelSolutionBaseData* FindNoiseAnalysisData(OrvelBaseSimulationSetup* setup, IDesignInstance* instance)
{
    OrvelSolutionVariation* variation = FindNoiseVariation(setup, instance);
    OrvelSolutionData* data = variation ? variation->GetSolutionData() : nullptr;
    // The setup and its solution are used without a test here because data can only be non-null if
    // FindNoiseVariation found both.
    OrvelSolutionBaseData* analysis = data ? data->FindAnalysis(setup->GetSolution()->GetAnalysisName()) : nullptr;
    // Selecting happens at each lookup, so callers can start reading from the returned analysis
    // without a step of their own.
    if (analysis) analysis->SelectInReader();
    return analysis;
}

bool IsNoiseDataAvailable(OrvelBaseSimulationSetup* setup, IDesignInstance* instance)
{
    OrvelSolutionVariation* variation = FindNoiseVariation(setup, instance);
    // The order matters: the result file and the variation's validity are tested first, and the
    // solution data are asked for only when both tests pass.
    return variation && variation->ResultFileExists() && variation->IsVariationValid() &&
           FindNoiseAnalysisData(setup, instance) != nullptr;
}

int GetNoiseFrequencies(OrvelBaseSimulationSetup* setup, IDesignInstance* instance,
                        const SweepCombination& combination, std::vector<double>& values)
{
    values.clear();
    OrvelSolutionBaseData* data = FindNoiseAnalysisData(setup, instance);
    if (!data) return 0;
    Guarded(0, [&] {
        // For this kind the frequencies are asked for the given combination. The other kinds take
        // the values of sweep F, and the combination has no influence.
        if (data->GetAnalysisKind() == kAnalysisOSC) return data->GetCombinationFrequencies(combination, values);
        return data->GetSweepValues(AString(L"F"), values);
    });
    // The count comes from the list, not from the guarded call, whose answer is dropped.
    return static_cast<int>(values.size());
}

int GetSidebandFrequencies(OrvelSolutionBaseData* data, const SweepCombination& combination,
                           const std::vector<double>& frequencies, int spotFrequencyIndex, std::vector<double>& values)
{
    values.clear();
    if (!data) return 0;
    std::vector<std::vector<double>> arrays;
    std::vector<std::vector<uint32_t>> dims;
    if (Guarded(0, [&] { return data->GetSidebandFrequencyArrays(combination, L"F", frequencies, arrays, dims); }) <= 0 ||
        arrays.empty() || dims.empty())
        return 0;
    const std::vector<double>& a = arrays[0];
    const std::vector<uint32_t>& d = dims[0];
    // The expected dimensions are frequencies, sidebands and a last one of size 1. Another shape
    // would make the position computed below meaningless, so it yields no values.
    if (!BRV_ASSERT_TEXT(kSource, d.size() == 3, "numDimensions == 3")) return 0;
    if (!BRV_ASSERT_TEXT(kSource, d[2] == 1, "dimensions1[2] == 1")) return 0;
    if (!IsBelowCount(spotFrequencyIndex, d[0])) return 0;
    for (uint64_t s = 0; s < d[1]; ++s) {
        // The frequency varies fastest, so the sidebands of one frequency lie d[0] elements apart.
        // With d = {4, 3, 1} and spot index 2 the positions are 2, 6 and 10. The 64-bit arithmetic
        // keeps the product of two 32-bit sizes from wrapping.
        const uint64_t at = uint64_t(spotFrequencyIndex) + uint64_t(d[0]) * s;
        // An array shorter than its dimensions ends the list early, so there can be fewer values
        // than d[1].
        if (at >= a.size()) break;
        values.push_back(a[static_cast<size_t>(at)]);
    }
    return static_cast<int>(values.size());
}

int GetNoiseOutputDevices(OrvelSolutionBaseData* data, std::vector<AString>& names)
{
    names.clear();
    if (!data) return 0;
    return Guarded(0, [&] { return data->GetNoiseOutputDevices(names); });
}

AString GetNoiseOutputDeviceName(OrvelSolutionBaseData* data, int index)
{
    std::vector<AString> names;
    if (GetNoiseOutputDevices(data, names) == 0) return AString();
    // An index outside the list answers the first name; an empty text is returned only when the
    // device count is zero.
    if (!BRV_ASSERT_TEXT(kSource, IsBelowCount(index, names.size()), "index < noise_names.size()")) return names[0];
    return names[static_cast<size_t>(index)];
}

int GetAnalysisOutputNames(OrvelSolutionBaseData* data, std::vector<AString>& names)
{
    names.clear();
    if (!data) return 0;
    return Guarded(0, [&] { return data->GetAnalysisOutputNames(names); });
}

bool ReadNoiseTopology(OrvelSolutionBaseData* data, NoiseTopology& topology)
{
    // Reset first and filled only after all checks have passed, so a false return leaves an empty
    // topology, not a partly filled one.
    topology = NoiseTopology();
    if (!data) return false;
    std::vector<std::string> components, topologies, sources;
    std::vector<int32_t> indices;
    const bool read = Guarded(false, [&] {
        data->GetNoiseComponents(components, topologies);
        data->GetNoiseContributorIndices(indices, sources);
        return true;
    });
    if (!read) return false;
    // The lists are parallel in pairs: a component with its topology, and a contributor's
    // component index with its source name. With indices {0, 0, 1} the first two sources belong to
    // component 0 and the third to component 1.
    if (!BRV_ASSERT_TEXT(kSource, components.size() == topologies.size(), "numComponents == topology_names.size()"))
        return false;
    if (!BRV_ASSERT_TEXT(kSource, indices.size() == sources.size(), "numContributors == device_indices.size()"))
        return false;
    // A contributor of a component the file does not list would be read out of bounds.
    for (int32_t index : indices)
        if (!BRV_ASSERT_TEXT(kSource, IsBelowCount(index, components.size()), "componentIndex < numComponents"))
            return false;
    for (const std::string& s : components) topology.componentNames.push_back(AString::FromUTF8(s));
    for (const std::string& s : topologies) topology.topologyNames.push_back(AString::FromUTF8(s));
    for (const std::string& s : sources) topology.sourceNames.push_back(AString::FromUTF8(s));
    topology.componentIndices.assign(indices.begin(), indices.end());
    return true;
}

double IntegrateNoiseDensity(const std::vector<double>& frequencies, const std::vector<double>& densities)
{
    const size_t n = std::min(frequencies.size(), densities.size());
    double sum = 0;
    // Trapezoidal rule over neighbouring points. Frequencies {1, 2, 4} with densities {3, 5, 5}
    // give 0.5·1·8 + 0.5·2·10 = 14. Fewer than two common points give 0, and a falling step in
    // frequency counts negatively.
    for (size_t k = 1; k < n; ++k) sum += 0.5 * (frequencies[k] - frequencies[k - 1]) * (densities[k] + densities[k - 1]);
    return sum;
}

std::vector<double> ReadNoiseContributions(OrvelBaseSimulationSetup* setup, IDesignInstance* instance,
                                           const NoiseContributorFormat& format,
                                           const SweepCombination& combination, bool& analysisError)
{
    // The flag analysisError is only ever set here, never cleared, so the caller must initialise
    // it. An empty result without the flag means that data were absent or did not have the
    // expected form. The values are powers or densities as read or integrated; format.rootUnits is
    // not applied to them.
    std::vector<double> values;
    OrvelSolutionBaseData* data = FindNoiseAnalysisData(setup, instance);
    if (!data) return values;
    std::vector<double> frequencies;
    GetNoiseFrequencies(setup, instance, combination, frequencies);
    if (!BRV_ASSERT_TEXT(kSource, !frequencies.empty(), "(numFrequencies > 0) && (numFrequencies == freq_values.size())"))
        return values;
    std::vector<std::vector<double>> arrays;
    std::vector<std::vector<uint32_t>> dims;
    if (Guarded(0, [&] {
            return data->GetNoiseContributionArrays(AString(), L"NCONTRIP", combination, L"F", frequencies, arrays, dims);
        }) <= 0 ||
        arrays.empty() || dims.empty())
        return values;
    const std::vector<double>& a = arrays[0];
    const std::vector<uint32_t>& d = dims[0];
    if (!BRV_ASSERT_TEXT(kSource, d.size() == 3 || d.size() == 4, "(numDimensions == 3) || (numDimensions == 4)"))
        return values;
    // The dimensions are frequencies, outputs, contributors and sidebands. A three-dimensional
    // array has no sideband axis and counts as having one sideband, so only sideband index 0
    // passes the check below.
    const uint64_t F = d[0], E = d[1], C = d[2], S = d.size() == 4 ? d[3] : 1;

    std::vector<AString> outputs, devices;
    GetAnalysisOutputNames(data, outputs);
    GetNoiseOutputDevices(data, devices);
    // The output axis holds the analysis outputs followed by the noise output devices. If its size
    // differs from their sum, the device offset used below would point at the wrong output.
    if (E != outputs.size() + devices.size() || !IsBelowCount(format.sidebandIndex, S)) analysisError = true;
    // Indices that the result data do not have, and an array shorter than its dimensions,
    // are errors of the data too: nothing is read past them.
    if (!IsBelowCount(format.outputDeviceIndex, devices.size()) || F * E * C * S > a.size()) analysisError = true;
    if (format.spotNoise && !IsBelowCount(format.spotFrequencyIndex, F)) analysisError = true;
    // Has to come before the reads, because the lambda `at` does not test the position it
    // computes.
    if (analysisError) return values;

    // Skips the analysis outputs that come first on the axis: with 2 outputs, device 1 is at
    // position 3.
    const uint64_t o = outputs.size() + uint64_t(format.outputDeviceIndex);
    const uint64_t s = uint64_t(format.sidebandIndex);
    // The frequency varies fastest, then output, contributor and sideband. With F = 10, E = 4, C =
    // 5, the element f = 6, o = 3, c = 2, s = 1 is at 6 + 10·(3 + 4·(2 + 5·1)) = 316.
    auto at = [&](uint64_t f, uint64_t c) { return a[static_cast<size_t>(f + F * (o + E * (c + C * s)))]; };
    if (format.spotNoise) {
        for (uint64_t c = 0; c < C; ++c) values.push_back(at(uint64_t(format.spotFrequencyIndex), c));
        return values;
    }
    // The array and the frequency list may differ in length, so only the common part is
    // integrated. A single point spans no interval and gives no values.
    const size_t n = std::min<size_t>(static_cast<size_t>(F), frequencies.size());
    if (!BRV_ASSERT_TEXT(kSource, n > 1, "numFrequencies > 1")) return values;
    std::vector<double> densities(n);
    for (uint64_t c = 0; c < C; ++c) {
        for (size_t f = 0; f < n; ++f) densities[f] = at(f, c);
        values.push_back(IntegrateNoiseDensity(frequencies, densities));
    }
    return values;
}

NoiseContributorRow BuildNoiseContributorRow(IDesignInstance* top, const AString& componentName,
                                             const AString& topologyName, const AString& sourceName, double value)
{
    NoiseContributorRow row;
    row.componentName = componentName;
    row.topologyName = topologyName;
    row.sourceName = sourceName;
    row.value = value;
    IDesignInstance* level = top;
    row.instance = top;
    size_t start = 0;
    // Resolves the dotted name one part per level: for "X1.Q7", X1 is looked up in top and Q7 in
    // the instance placed for X1. The last part ends at the text's size, which moves start past
    // the end and stops the loop.
    while (level && start <= componentName.size()) {
        size_t dot = componentName.find(L'.', start);
        if (dot == AString::npos) dot = componentName.size();
        const AString part(componentName.substr(start, dot - start));
        start = dot + 1;
        row.instance = level;
        row.component = FindComponentById(level, part);
        // A null level ends the walk with this component kept and the remaining parts ignored. If
        // a part is not found, the level stays and the next part is tried there, so the last part
        // tried decides row.component.
        if (row.component) level = node_hierarchy::FindPlacedInstance(top, level, row.component->GetInstanceName());
    }
    // Uses the last level that was searched. Without a component the name stops at that level's
    // path.
    row.schematicName = BuildHierarchicalPathName(row.instance);
    if (row.component) {
        if (!row.schematicName.empty()) row.schematicName += L".";
        row.schematicName += row.component->GetInstanceName();
        if (const IComponentDef* def = row.component->GetDefinition())
            row.description = def->GetTypeText().empty() ? def->GetDefName() : def->GetTypeText();
    }
    return row;
}

void BuildSweepCombinations(OrvelBaseSimulationSetup* setup, IDesignInstance* instance,
                            std::vector<SweepCombination>& list)
{
    list.clear();
    if (OrvelSolutionBaseData* data = FindNoiseAnalysisData(setup, instance)) {
        std::vector<AString> names;
        Guarded(0, [&] { return data->GetOutputNames(AString(), names); });
        OrvelSimDataExtractor* extractor = setup->GetSolution()->GetDataExtractor();
        std::vector<AString> others;
        for (const AString& name : names) {
            // Frequency is the axis along which each combination is read, so it does not take part
            // in the combinations.
            if (name.EqualsNoCase(L"F")) continue;
            SweepBase* sweep = extractor ? extractor->GetSweep(name) : nullptr;
            others.push_back(sweep ? sweep->GetName() : name);
        }
        // Fixes the order of the sweeps, and with it the order of the combinations, regardless of
        // how the result data list the names.
        std::sort(others.begin(), others.end(), AStringLessNoCase());
        std::vector<std::vector<double>> values(others.size());
        size_t total = others.empty() ? 0 : 1;
        for (size_t k = 0; k < others.size(); ++k) {
            data->GetSweepValues(others[k], values[k]);
            // A sweep without values makes the total zero, and it stays zero through later
            // multiplications. Testing the limit before multiplying stops an excessive product
            // from growing further; the product of the last sweep is tested after the loop.
            total = values[k].empty() || total > kMaxCombinations ? 0 : total * values[k].size();
        }
        BRV_ASSERT_TEXT(kSource, total <= kMaxCombinations, "numCombinations <= 1000000");
        if (total > 0 && total <= kMaxCombinations) {
            // The first name varies slowest, the last fastest.
            for (size_t flat = 0; flat < total; ++flat) {
                SweepCombination combination;
                size_t rest = flat;
                // Reads flat as a number whose digits are the value indices, last sweep first.
                // With sweeps of 2 and 3 values, flat 4 gives 4 % 3 = 1 for the last sweep, then 4
                // / 3 = 1 and 1 % 2 = 1 for the first.
                for (size_t k = others.size(); k-- > 0;) {
                    combination[others[k]] = values[k][rest % values[k].size()];
                    rest /= values[k].size();
                }
                list.push_back(std::move(combination));
            }
        }
    }
    // The list is never left empty: without sweeps, without data or above the limit it holds one
    // empty combination, so callers can rely on a first entry.
    if (list.empty()) list.emplace_back();
}

AString SweepValueText(IDesignInstance* instance, const AString& name, double value)
{
    auto* design = instance ? dynamic_cast<DesignBase*>(instance->GetIDesign()) : nullptr;
    ICircuit* circuit = design ? design->GetICircuit() : nullptr;
    VariableNameSpace names(0, 0, 0);
    names.AddVariableServer(circuit ? circuit->GetVariableScope() : nullptr);
    names.AddVariableServer(design ? valueutils::GetProjectVariableServer(design) : nullptr);
    // The name is looked up among the circuit's and the project's variables only to learn its
    // unit; a sweep that matches no variable is formatted with kNoUnit.
    const Variable* variable = names.ResolveVariable(name);
    return ScaledValueText(value, variable ? variable->GetUnits() : Units::kNoUnit);
}

int FormatSweepCombination(OrvelBaseSimulationSetup*, IDesignInstance* instance, const SweepCombination& combination,
                           std::vector<AString>& lines)
{
    lines.clear();
    // The lines follow the combination's own order, and an empty combination gives no lines and a
    // count of 0.
    for (const auto& [name, value] : combination)
        lines.push_back(AString::Format(L"%s = %s", name, SweepValueText(instance, name, value)));
    return static_cast<int>(lines.size());
}

AString NoiseUnitText(const NoiseContributorFormat& format, bool isCurrent)
{
    const wchar_t* quantity = isCurrent ? L"A" : L"V";
    // Spot noise is a density and keeps its frequency part; integrated noise has none. A current
    // with root units gives "A/sqrt_Hz" as spot noise and "A" when integrated; without root units
    // these become "A^2/Hz" and "A^2".
    if (format.spotNoise) return AString(quantity) + (format.rootUnits ? L"/sqrt_Hz" : L"^2/Hz");
    return AString(quantity) + (format.rootUnits ? L"" : L"^2");
}

// Only the first letter decides, in either case. An empty name is tested first and counts as not a
// current, which NoiseUnitText shows in volts.
bool IsCurrentNoiseOutput(const AString& device) { return !device.empty() && (device[0] == L'i' || device[0] == L'I'); }

AString NoiseFrequencyText(double hertz) { return ScaledValueText(hertz, Units::kHz); }
