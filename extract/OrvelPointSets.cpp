// Point sets: activating a report's point set on the variation whose results it shows, and
// filling it with the curves of one report value: the x values of each curve, the running
// variables of the family, the values appended to the value's column, and the probe-frequency
// labels of oscillator curves. Network quantities of designs whose ports need renormalisation
// come from renormalised network solutions that the variation caches.
#include "extract/OrvelSimDataExtractor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "module/IOrvelDesign.h"
#include "module/ModuleDesktop.h"
#include "network/NetworkDataPostProcessor.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/report/ReportDefinition.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionNetwork.h"
#include "soldata/SubsweepHandler.h"

namespace {

// The error of a curve whose network quantity cannot be had.
constexpr int kMessageLibrary = 24000;
constexpr int kCurveFailedIndex = 4;
constexpr int kCurveFailedId = 24003;
constexpr int kElementType = 6;
// The result data keep temperatures in this unit, not in SI.
constexpr int kResultTemperatureUnits = Units::kCelsius;
// Design-level report contexts.
constexpr int kSweepDomain = 3;
// The most curves one fill makes, and the most values reserved ahead in a column.
constexpr size_t kMaxCurves = Sweep::kMaxPoints;
constexpr size_t kMaxReservation = size_t(1) << 24;

bool IsTemperature(const AString& name) { return name.EqualsNoCase(AString(val::kIntrinsicTemp)); }

void ConvertTemperaturesFromSI(std::vector<double>& values)
{
    for (double& v : values) v = Units::ConvertFromSI(v, kResultTemperatureUnits);
}

// The design-variation key of the point set's instance; empty without one.
AString InstanceKey(const SolutionPointSet* pointSet)
{
    const auto* instance = pointSet ? dynamic_cast<const DesignInstanceBase*>(pointSet->GetIDesignInstance()) : nullptr;
    return instance ? instance->GetCurrentVariationKey() : AString();
}

// One family sweep of a fill: the name its values go by in the result data, and its values.
struct FamilySweep {
    AString name;
    std::vector<double> values;
};

// A curve of a point set that has its x values already takes one value per x value: each value
// the data give goes to the curve's x value that its own x matches (within a relative 1e-9);
// x values the data hold no value at are not known (NaN), so that no value is read at another
// x, neither in this curve nor in the next one. Values that come without x fill the curve in
// order.
template <class T>
void AlignToCurve(const SolutionPointSet& set, size_t curve, const std::vector<double>& x, std::vector<T>& values,
                  const T& unknown)
{
    if (curve >= static_cast<size_t>(set.GetCurveCount())) return;
    const std::vector<double>& curveX = set.GetCurveXValues(static_cast<int>(curve));
    if (x.size() != values.size() || x == curveX) {
        if (values.size() < curveX.size()) values.resize(curveX.size(), unknown);
        return;
    }
    std::vector<std::pair<double, size_t>> byX;
    byX.reserve(x.size());
    for (size_t k = 0; k < x.size(); ++k)
        if (!std::isnan(x[k])) byX.emplace_back(x[k], k);
    std::sort(byX.begin(), byX.end());
    std::vector<T> aligned(curveX.size(), unknown);
    for (size_t i = 0; i < curveX.size(); ++i) {
        double lower = 0, upper = 0;
        OrvelSolutionBaseData::ToleranceBounds(curveX[i], lower, upper);
        auto it = std::lower_bound(byX.begin(), byX.end(), std::make_pair(lower, size_t(0)));
        if (it != byX.end() && it->first <= upper) aligned[i] = values[it->second];
    }
    values = std::move(aligned);
}

}  // namespace

void OrvelSimDataExtractor::CombineComplexParts(const std::vector<double>& re, const std::vector<double>& im,
                                                std::vector<std::complex<double>>& out)
{
    out.clear();
    out.reserve(re.size());
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    for (size_t k = 0; k < re.size(); ++k) out.emplace_back(re[k], k < im.size() ? im[k] : unknown);
}

OrvelSolutionVariation* OrvelSimDataExtractor::FindPointSetVariation(const SolutionPointSet* pointSet) const
{
    if (!m_TheSolution || !pointSet) return nullptr;
    if (OrvelSolutionVariation* active = m_TheSolution->GetActiveVariation()) return active;
    return dynamic_cast<OrvelSolutionVariation*>(
        m_TheSolution->GetBaseSolutionVariation(InstanceKey(pointSet), pointSet->GetSolutionVersionID()));
}

bool OrvelSimDataExtractor::ActivatePointSet(SolutionPointSet* pointSet)
{
    HFSimDataExtractor::ActivatePointSet(pointSet);
    m_PointIndex = 0;
    OrvelSolutionVariation* variation = FindPointSetVariation(pointSet);
    if (!variation || !variation->GetSolutionData()) return false;
    CheckSolutionVersion();
    std::vector<SweepBase*> sweeps;
    RebuildSweepsFromDefinitions(sweeps, pointSet->GetSimValueContext(), false);
    RemoveStaleSubsweeps(pointSet);
    if (CNetworkDataPostProcessor* processor = GetNetworkDataPostProcessor()) processor->Reserved1(pointSet);
    return true;
}

void OrvelSimDataExtractor::FillPointSetData(SolutionPointSet* pointSet, SimValue* value)
{
    if (!pointSet || !value || !m_TheSolution) return;

    // Context.
    const AString& quantity = value->GetQuantityName();
    const int domain = value->GetSimValueContext().GetDomainID();
    const AString domainName = rep::GetDomainName(domain);
    OrvelBaseSimulationSetup* setup = m_TheSolution->GetSimulationSetup();
    if (!setup) return;
    const int analysisKind = GetAnalysisKind();
    const AString analysis = GetAnalysisName();
    const bool initialGuess = setup->UsesFrequencySweepInitialGuess();
    OrvelSolutionVariation* variation = FindPointSetVariation(pointSet);
    OrvelSolutionData* data = variation ? variation->GetSolutionData() : nullptr;
    if (!data) return;
    const AString key = InstanceKey(pointSet);

    // Result name: the catalogue's, else the indexed network form.
    AString resultName;
    bool catalogQuantity = false;
    for (int kind : {kVoltageQuantities, kCurrentQuantities, kPortPowerQuantities, kTransducerGainQuantities,
                     kNoiseQuantities}) {
        const std::map<AString, AString>& set = GetQuantitySetForContext(kind, domain);
        if (auto it = set.find(quantity); it != set.end()) {
            resultName = it->second;
            catalogQuantity = true;
            break;
        }
    }
    if (!catalogQuantity) {
        resultName = quantity;
        MakeIndexedQuantityName(resultName);
    }

    // Sweeps: the first sub-sweep is the x axis, the later variable sweeps make the family.
    const std::vector<Subsweep*>& subsweeps = pointSet->GetSubsweeps();
    AString primaryName;
    std::vector<double> primaryValues;
    bool temperatureX = false;
    if (!subsweeps.empty()) {
        primaryName = subsweeps[0]->name;
        primaryValues = subsweeps[0]->values;
        temperatureX = IsTemperature(primaryName);
        if (temperatureX) ConvertTemperaturesFromSI(primaryValues);
    }
    std::vector<FamilySweep> families;
    for (size_t k = 1; k < subsweeps.size(); ++k) {
        const Subsweep& s = *subsweeps[k];
        const auto* sweep = dynamic_cast<const Sweep*>(s.sweep);
        if (!sweep || sweep->IsSpecialSweep()) continue;
        FamilySweep family{SweepValueKeyName(s.name), s.values};
        if (IsTemperature(s.name)) ConvertTemperaturesFromSI(family.values);
        families.push_back(std::move(family));
    }

    // Curve count and the running variables' lists. A family of more curves than a sweep
    // may have points (a damaged or hostile stored point set) is not filled at all.
    size_t count = 1;
    std::vector<std::vector<double>> running;
    for (const FamilySweep& f : families) {
        if (count != 0 && f.values.size() > kMaxCurves / count) return;
        count *= f.values.size();
        if (count != 0) running.emplace_back();
    }
    if (count * running.size() <= kMaxReservation)
        for (auto& list : running) list.reserve(count);

    ComplexColumn* complexColumn = value->GetColumn().GetComplexColumn();
    DoubleColumn* doubleColumn = complexColumn ? nullptr : value->GetColumn().GetDoubleColumn();
    bool postedFailure = false;
    const auto postFailure = [&] {
        // Once per fill: a failure of every curve is still one failure of the value.
        if (postedFailure) return;
        postedFailure = true;
        BrevixMessage message(BrevixMessage::kError, kMessageLibrary, kCurveFailedIndex, kCurveFailedId, kElementType,
                              AString(), AString());
        message.AddArgument(quantity, 0);
        message.AddArgument(GetSolutionDisplayName(), 1);
        if (MessageWindow* window = GetDesktopMessageHandler()) window->Post(message);
    };

    // Network path: renormalised network solutions of the variation for every combination.
    bool networkPath = false;
    bool noValues = false;
    IOrvelDesign* design = m_TheSolution->GetDesign();
    if (complexColumn && domain == kSweepDomain && !catalogQuantity && design && variation->NeedsPortRenormalization()) {
        std::vector<AString> ports;
        std::vector<AComplex> impedances;
        design->GetPortNamesAndImpedances(ports, impedances);
        NetworkSweepTable table;
        for (const FamilySweep& f : families) table[f.name] = f.values;
        table[primaryName] = primaryValues;
        NetworkSolutionMap built =
            BuildNetworkSolutionsPerVariation(key, analysis, domainName, variation->GetNetworkCache(), table, ports,
                                              design->GetUseCircuitSparamDefinition(), *data);
        PortRenormalization::SolutionMap renormalize;
        for (auto& [k, solution] : built) renormalize[k] = solution.get();
        if (!renormalize.empty() && !variation->RenormalizePorts(renormalize)) {
            // Unrenormalised solutions would show the wrong values and, cached, keep showing
            // them: none is kept, and the value's curves stay without values.
            postFailure();
            noValues = true;
        } else {
            for (auto& [k, solution] : built) variation->CacheNetworkSolution(k, std::move(solution));
            if (!built.empty()) variation->SaveVariationBlock();
            networkPath = true;
        }
    }

    const bool setX = !pointSet->HasXValues();
    // Room for the values the curves will most likely bring, in one reservation.
    const size_t expected = primaryValues.size() <= kMaxReservation / std::max<size_t>(count, 1)
                                ? 1 + count * primaryValues.size()
                                : 0;
    if (complexColumn) complexColumn->Reserve(complexColumn->GetValues().size() + expected);
    if (doubleColumn) doubleColumn->Reserve(doubleColumn->GetValues().size() + expected);

    const double unknown = std::numeric_limits<double>::quiet_NaN();
    std::unique_ptr<NetworkQuantityEvaluator> evaluator;
    if (networkPath) evaluator = std::make_unique<NetworkQuantityEvaluator>(key, variation->GetNetworkCache());
    const std::vector<const Subsweep*> regionSweeps = pointSet->GetSubsweepList();
    Variation variables;
    std::vector<double> x, re, im;
    std::vector<AComplex> evaluated;
    std::vector<std::complex<double>> complexValues;
    // The data's x values as the curves keep them (a temperature in SI).
    const auto CurveX = [temperatureX](std::vector<double> values) {
        if (temperatureX)
            for (double& v : values) v = Units::ConvertToSI(v, kResultTemperatureUnits);
        return values;
    };
    for (size_t i = 0; i < count; ++i) {
        // The family's values of curve i, the first sweep turning fastest.
        size_t stride = 1;
        for (size_t j = 0; j < families.size() && j < running.size(); ++j) {
            const std::vector<double>& values = families[j].values;
            const double v = values[(i / stride) % values.size()];
            variables[families[j].name] = v;
            running[j].push_back(v);
            stride *= values.size();
        }

        x.clear();
        bool produced = false;
        if (complexColumn) {
            complexValues.clear();
            bool done = noValues;
            if (networkPath) {
                evaluated.clear();
                // The values at the frequencies the solutions hold, each at its own.
                if (evaluator->Evaluate(resultName, variables, primaryName, primaryValues, evaluated, &x)) {
                    for (const AComplex& c : evaluated) complexValues.emplace_back(c.re, c.im);
                    done = true;
                } else {
                    postFailure();
                }
            }
            if (!done) {
                x.clear();
                data->GetComplexCurve(analysis, domainName, resultName, variables, primaryName, primaryValues, x, re, im);
                CombineComplexParts(re, im, complexValues);
            }
            if (complexColumn->GetCount() == 0) complexColumn->AddValue({0.0, 0.0}, true);
            if (!setX) AlignToCurve(*pointSet, i, CurveX(x), complexValues, {unknown, unknown});
            complexColumn->AppendValues(complexValues);
            produced = !complexValues.empty();
        } else if (doubleColumn) {
            re.clear();
            data->GetRealCurve(analysis, domainName, resultName, variables, primaryName, primaryValues, x, re);
            if (doubleColumn->GetCount() == 0) doubleColumn->AddValue(0.0, true);
            if (!setX) AlignToCurve(*pointSet, i, CurveX(x), re, unknown);
            doubleColumn->AppendValues(re);
            produced = !re.empty();
        }

        if (!setX) continue;
        if (!produced)
            x.clear();  // no values: the curve is counted, with no point to draw
        else if (x.empty())
            x.assign(1, 1.0);
        else if (temperatureX)
            for (double& v : x) v = Units::ConvertToSI(v, kResultTemperatureUnits);
        pointSet->AddCurve(x);

        if (analysisKind == kAnalysisOSC && domain != kSweepDomain && !initialGuess) {
            const AString region = rep::GetGenericRegionNameForGivenIndex(static_cast<int>(i), 1, regionSweeps, true);
            OrvelBaseSimulationSetup::TextCache& labels = setup->GetVariationKeyCache();
            if (labels.find(region) == labels.end()) {
                std::vector<double> frequencies;
                if (data->GetOscillationFrequencies(analysis, variables, frequencies) > 0 && !frequencies.empty())
                    labels[region] = AString::Format(L"Probe Frequency = %f", frequencies.front());
            }
        }
    }
    if (setX)
        for (size_t k = 0; k < running.size(); ++k) pointSet->SetRunningVariable(static_cast<unsigned>(k + 1), running[k]);
}
