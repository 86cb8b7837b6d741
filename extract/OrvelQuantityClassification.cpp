// How the extractor understands a quantity name: the catalogue set that serves a category in a
// domain, real or complex values, the decibel kind and unit type, the radio-frequency, noise and
// network names no catalogue lists; the domain and function lists; and the sim-value
// operations built on the classification.
#include <algorithm>

#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimulationSetup.h"
#include "extract/DynamicLinkName.h"
#include "extract/OrvelQuantityNames.h"
#include "extract/OrvelSimDataExtractor.h"
#include "network/NetworkDataPostProcessor.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/ReportCategories.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/report/SimValue.h"
#include "setups/AnalysisKind.h"
#include "setups/OrvelSimSetup.h"
#include "soldata/OrvelSolutionUtility.h"

using namespace quantity_names;

namespace {

// Returned by reference when there is no setup, so it has to outlive the call; a caller's find in
// it simply misses.
const std::map<AString, AString> kNoQuantities;

// SetNumberFor reads the swept sets of a harmonic analysis in these domains, and IsCatalogQuantity
// calls a name complex in them unless an earlier rule made it real.
bool IsSweptDomain(int domain) { return domain == 3 || domain == 6 || domain == kTimeFrequencyDomain; }

// Exact names of ClassifyNamedRFQuantity: real ones, then complex ones.
const wchar_t* const kRealRFNames[] = {
    L"FMIN", L"NF", L"NT", L"RN", L"RNU", L"GFMN", L"NF11", L"CG11", L"MSG", L"GMAX", L"UPG",
    L"GA", L"GP", L"GT", L"B1", L"K", L"MU", L"KCSR", L"KCLR", L"KCSO", L"KCLO", L"F(Oscillation)",
};
const wchar_t* const kComplexNoiseNames[] = {L"YOPT", L"ZOPT", L"GOPT"};
const wchar_t* const kComplexMatchNames[] = {L"VGIO", L"VGSL", L"VGIN", L"GMS", L"GML", L"YMS", L"YML", L"ZMS", L"ZML"};
// FMIN and GFMN need this list to get decibel kind 0; NF would also pass the "NF" prefix test in
// GetQuantityDBType.
const wchar_t* const kPowerNames[] = {L"FMIN", L"NF", L"GFMN"};
// None of these starts with P, TG or NF, so this list alone gives them decibel kind 0. A gain name
// added only to kRealRFNames would get kind 1 unless a prefix catches it.
const wchar_t* const kGainNames[] = {L"MSG", L"GMAX", L"UPG", L"GA", L"GP", L"GT"};

// The array is taken by reference so that its length N comes from its type; names are compared
// whole, not as prefixes.
template <size_t N>
bool IsOneOf(const AString& name, const wchar_t* const (&list)[N])
{
    return std::any_of(std::begin(list), std::end(list), [&](const wchar_t* n) { return name.compare(n) == 0; });
}

// Transient, DC and LNA are left out, so SetNumberFor hands their category back unchanged in every
// domain.
bool IsHarmonicKind(int kind)
{
    return kind == kAnalysisHB || kind == kAnalysisTVNoise || kind == kAnalysisOSC || kind == kAnalysisPXF ||
           kind == kAnalysisEnvelope;
}

// The set number that serves a category in a domain: harmonic analyses read the swept sets in
// the sweep-like domains, envelope also in the spectral domain.
int SetNumberFor(int analysisKind, int category, int domain)
{
    const bool swept = (IsHarmonicKind(analysisKind) && IsSweptDomain(domain)) ||
                       (analysisKind == kAnalysisEnvelope && domain == 2);
    if (!swept) return category;
    // For HB in domain 3, category 4 reads set 5, while category 9 falls through to set 2. Callers
    // must pass the unswept category: an already mapped 5 would also end at set 2.
    return category == 1 ? 3 : category == 4 ? 5 : category == 6 ? 7 : 2;
}

// Whether the name starts with the prefix, ignoring case.
bool StartsWithNoCase(const AString& name, std::wstring_view prefix)
{
    // Keeps name[i] below within the name; an empty prefix matches every name.
    if (name.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (AString::FoldCase(name[i]) != AString::FoldCase(prefix[i])) return false;
    return true;
}

}  // namespace

OrvelBaseSimulationSetup* OrvelSimDataExtractor::GetBaseSimulationSetup() const
{
    // An attached solution decides alone: if it has no setup the result is null, and setup_ is not
    // tried. Callers therefore test the result for null.
    if (m_TheSolution) return m_TheSolution->GetSimulationSetup();
    return setup_ ? setup_->GetSimulationSetup() : nullptr;
}

OrvelSimDataExtractor::QuantityListSettings OrvelSimDataExtractor::GetQuantityListSettings() const
{
    QuantityListSettings settings;
    if (OrvelBaseSimulationSetup* setup = GetBaseSimulationSetup()) {
        settings.noise = setup->IsNoiseEnabled();
        settings.groupDelay = setup->IsGroupDelayEnabled();
        settings.frequencySweepGuess = setup->UsesFrequencySweepInitialGuess();
        // Only whether sweeps exist is kept. GetDomainNames uses it to offer the sweep domain, so
        // a setup without sweep definitions never lists domain 3.
        settings.sweeps = !setup->GetSweepDefinitions().empty();
    } else if (COrvelSimSetup* data = GetSimSetup()) {
        settings.noise = data->IsNoiseEnabled();
        settings.groupDelay = data->IsGroupDelayEnabled();
        settings.frequencySweepGuess = data->UsesFrequencySweepInitialGuess();
        std::vector<SweepDefinition*> definitions;
        data->GetSweepDefinitions(definitions);
        settings.sweeps = !definitions.empty();
    }
    return settings;
}

// Catalogue sets --------------------------------------------------------------------------------

const std::map<AString, AString>& OrvelSimDataExtractor::GetQuantitySetForContext(int category, int domain) const
{
    OrvelBaseSimulationSetup* setup = GetBaseSimulationSetup();
    if (!setup) return kNoQuantities;
    return setup->GetQuantitySet(SetNumberFor(GetAnalysisKind(), category, domain));
}

// Answers whether the catalogue lists the name and, if so, whether its values are real
// (parameterType 1) or complex (2). The rules run from special to general and the first match
// wins, so moving one can change the type of names that a later rule also covers. On false
// parameterType is left as it was.
bool OrvelSimDataExtractor::IsCatalogQuantity(int category, const AString& name, int& parameterType, int domain) const
{
    OrvelBaseSimulationSetup* setup = GetBaseSimulationSetup();
    if (!setup) return false;
    const int kind = GetAnalysisKind();
    const std::map<AString, AString>& set = setup->GetQuantitySet(SetNumberFor(kind, category, domain));
    if (set.find(name) == set.end()) return false;
    const bool iq = name.starts_with(L"IQ");
    auto answer = [&](int type) {
        parameterType = type;
        return true;
    };
    // In an envelope analysis, domain 1 is real except for names starting with IQ. Those skip the
    // time-domain rule in the else branch, which would make them real: with category 1 they reach
    // the last rule and become complex, with category 4 they are real by the category rule.
    if (kind == kAnalysisEnvelope && domain == 1) {
        if (!iq) return answer(1);
        // An I/Q name goes on with the category and domain rules below.
    } else {
        if (domain == 1 || domain == 9 || domain == kTransientTimeDomain) return answer(1);
        // Has to come before the swept-domain rule below, which would call DC values in domains 3
        // and 6 complex.
        if (kind == kAnalysisDC && (domain == 3 || domain == 6)) return answer(1);
        if (kind == kAnalysisOSC && domain == kNoiseDomain) return answer(1);
    }
    if (category == 8 && kind == kAnalysisLNA) return answer(1);
    // The exception to the TV noise rule further down, which makes the remaining names of the
    // noise domain complex unless their category is 4 to 7.
    if (kind == kAnalysisTVNoise && domain == kNoiseDomain &&
        (name.starts_with(L"CG") || name.starts_with(L"NF")))
        return answer(1);
    // Tests the caller's category, not the set number it was mapped to. An HB name of category 4
    // in domain 3 is looked up in set 5 and is still real.
    if (category >= 4 && category <= 7) return answer(1);
    if (domain == 2 || IsSweptDomain(domain)) return answer(2);
    if (kind == kAnalysisTVNoise && domain == kNoiseDomain) return answer(2);
    if (kind == kAnalysisPXF && domain == kTransferFunctionDomain) return answer(2);
    if (kind == kAnalysisEnvelope && domain == 1 && iq) return answer(2);
    // A listed name that no rule covers for this analysis and domain is reported as if the
    // catalogue did not have it.
    return false;
}

bool OrvelSimDataExtractor::IsDefaultSetQuantity(const AString& name, int& parameterType, int domain) const
{
    OrvelBaseSimulationSetup* setup = GetBaseSimulationSetup();
    if (!setup) return false;
    const int kind = GetAnalysisKind();
    // Category 9 maps to itself or, when swept, to 2: HB reads set 9 in domain 1 and set 2 in
    // domain 3. Transient and DC are not harmonic, so they stay with set 9.
    const std::map<AString, AString>& set = setup->GetQuantitySet(SetNumberFor(kind, 9, domain) == 9 ? 9 : 2);
    if (set.find(name) == set.end()) return false;
    // Analysis kinds without a case here get false even though the set lists the name.
    switch (kind) {
    case kAnalysisHB: parameterType = 2; return true;
    case kAnalysisTRAN:
    case kAnalysisDC: parameterType = 1; return true;
    default: return false;
    }
}

// Units and decibels ----------------------------------------------------------------------------

void OrvelSimDataExtractor::GetUnitTypeForCategoryName(const AString& categoryName, int& unitType)
{
    static const struct {
        int category;
        int unitType;
    } kUnitTypes[] = {{12, 9}, {13, 10}, {14, 8}, {4, 2}, {5, 1}};
    // The table holds category numbers but the caller has a name, so each number is turned into
    // its name for the comparison. A name that matches none gets the default unit type.
    for (const auto& c : kUnitTypes)
        if (categoryName == rep::GetCategoryName(c.category)) {
            unitType = c.unitType;
            return;
        }
    unitType = kDefaultUnitType;
}

// Always sets dbType: 0 for power-like names, 1 for the rest. CreateSimValueForQuantity turns 0
// into the value's decibel-power flag. The prefix tests are broad, so any name that starts with P
// counts as power, whatever follows.
void OrvelSimDataExtractor::GetQuantityDBType(const AString& name, int& dbType) const
{
    // The patterns "P*", "TG*", "NF*" and "NO(*)" as prefix and suffix tests.
    const bool power = name.starts_with(L"P") || name.starts_with(L"TG") || IsOneOf(name, kPowerNames) ||
                       name.starts_with(L"NF") || IsOneOf(name, kGainNames) ||
                       (name.size() >= 4 && name.starts_with(L"NO(") && name.ends_with(L")") &&
                        GetAnalysisKind() == kAnalysisOSC);
    dbType = power ? 0 : 1;
}

// Names no catalogue lists ----------------------------------------------------------------------

bool OrvelSimDataExtractor::IsNetworkQuantityWithPrefix(const AString& name, const AString& prefix,
                                                        bool sParameterForm) const
{
    // The prefix alone names no port: something must follow it.
    if (name.size() <= prefix.size() || !StartsWithNoCase(name, prefix)) return false;
    CNetworkDataPostProcessor* processor = GetNetworkDataPostProcessor();
    if (!processor) return false;
    // The suffix is checked by putting it behind a name the processor knows: "GD21" with prefix
    // "GD" is asked about as "S21", and "RTL1" as "VSWR1". Only whether the processor accepts it
    // matters; the category and number it returns are dropped.
    AString network(sParameterForm ? L"S" : L"VSWR");
    network.append(name, prefix.size());
    AString category;
    int number = 0;
    return processor->GetQuantityCategory(network, category, number);
}

bool OrvelSimDataExtractor::ClassifyNamedRFQuantity(const AString& name, int& parameterType, int& unitType,
                                                    int& dbType) const
{
    // Written before the name is recognised, so dbType changes even when this method returns
    // false.
    GetQuantityDBType(name, dbType);
    if (IsOneOf(name, kRealRFNames) || IsNetworkQuantityWithPrefix(name, AString(L"RTL"), false) ||
        IsNetworkQuantityWithPrefix(name, AString(L"VSWR"), false)) {
        parameterType = 1;
        return true;
    }
    // Must stay ahead of the one-letter "G" prefix below, which would ask about "GD21" as "SD21".
    // This is also the one branch here that sets unitType; the others leave the caller's value,
    // which must therefore be initialised.
    if (IsNetworkQuantityWithPrefix(name, AString(L"GD"), true)) {
        parameterType = 1;
        unitType = kGroupDelayUnitType;
        return true;
    }
    if (IsOneOf(name, kComplexNoiseNames) || name.starts_with(L"INoise") || name.starts_with(L"ONoise") ||
        IsOneOf(name, kComplexMatchNames) || IsNetworkQuantityWithPrefix(name, AString(L"RHO"), false) ||
        IsNetworkQuantityWithPrefix(name, AString(L"ABCD"), true) ||
        IsNetworkQuantityWithPrefix(name, AString(L"H"), true) ||
        IsNetworkQuantityWithPrefix(name, AString(L"G"), true) ||
        IsNetworkQuantityWithPrefix(name, AString(L"TF"), true) || name.compare(L"I(Probe)") == 0) {
        parameterType = 2;
        return true;
    }
    return ClassifyCircleQuantity(name, parameterType);
}

bool OrvelSimDataExtractor::IsCharacteristicImpedanceName(const AString& name, int& parameterType, int& unitType,
                                                          int& dbType)
{
    // The prefix is enough, and case counts: "Zo" alone passes, "ZO1" does not. The outputs are
    // written only on a match.
    if (!name.starts_with(L"Zo")) return false;
    parameterType = 2;
    unitType = 1;
    dbType = 1;
    return true;
}

bool OrvelSimDataExtractor::IsDynamicLinkOutputName(const AString& name, int& parameterType, int& unitType,
                                                    int& dbType)
{
    DynamicLinkName parts;
    // Without separators a name is its own base name.
    if (!name.starts_with(L"dynlnk_") && name.find_first_of(L",=") == AString::npos) return false;
    // A name with separators may carry its base name elsewhere than at the start, so the parsed
    // base decides. The test above only spares the parse for names that cannot qualify.
    if (!ParseDynamicLinkName(name, parts) || !parts.base.starts_with(L"dynlnk_")) return false;
    parameterType = 1;
    unitType = kDefaultUnitType;
    dbType = 1;
    return true;
}

// Domains and functions -------------------------------------------------------------------------

int OrvelSimDataExtractor::GetDomainNames(std::vector<AString>& names, int reportType) const
{
    auto add = [&](int domain) { names.push_back(rep::GetDomainName(domain)); };
    if (reportType == kLoadPullReport) {
        add(6);
        // The return value is the size of the whole vector, so it also counts names the caller
        // already had in it.
        return static_cast<int>(names.size());
    }
    const QuantityListSettings settings = GetQuantityListSettings();
    const bool withSweeps = settings.sweeps;
    const bool standard = reportType == kStandardReport;
    // A standard report with sweeps gets domains 2, 1 and 3 in that order; other report types get
    // domain 1 only.
    auto asHB = [&] {
        if (standard) add(2);
        add(1);
        if (standard && withSweeps) add(3);
    };
    switch (GetAnalysisKind()) {
    case kAnalysisHB: asHB(); break;
    case kAnalysisTRAN:
        add(1);
        if (standard) add(2);
        break;
    // Always exactly one domain, whatever the report type: 3 with sweeps, 9 without.
    case kAnalysisDC: add(withSweeps ? 3 : 9); break;
    // Without sweeps an LNA analysis offers no domain at all, so callers must cope with an empty
    // list.
    case kAnalysisLNA:
        if (withSweeps) add(3);
        break;
    case kAnalysisTVNoise:
        asHB();
        add(kNoiseDomain);
        break;
    case kAnalysisOSC:
        asHB();
        if (settings.frequencySweepGuess) add(kOscillatorDomain);
        if (settings.noise) add(kNoiseDomain);
        break;
    case kAnalysisPXF:
        asHB();
        add(kTransferFunctionDomain);
        break;
    case kAnalysisEnvelope:
        add(1);
        if (standard) {
            add(kTimeFrequencyDomain);
            add(kTransientTimeDomain);
            add(2);
            if (withSweeps) add(3);
        }
        break;
    default: break;
    }
    return static_cast<int>(names.size());
}

int OrvelSimDataExtractor::GetFunctionNames(std::vector<AString>& names, const ValueState& state, int reportType,
                                            int displayType) const
{
    switch (reportType) {
    case kEyeDiagramReport:
        // Complex values get functions 17 and 26, real ones function 0. For another parameter type
        // nothing is added and 0 is returned, even if names already holds entries.
        if (state.GetParameterType() == 2) {
            names.push_back(rep::GetFunctionName(17));
            names.push_back(rep::GetFunctionName(26));
        } else if (state.GetParameterType() == 1) {
            names.push_back(rep::GetFunctionName(0));
        } else {
            return 0;
        }
        break;
    case kConstellationReport: names.push_back(rep::GetFunctionName(0)); break;
    case kLoadPullReport:
        // A Smith chart is passed to the base class as a rectangular plot, so load-pull reports
        // offer the same functions on both.
        return HFSimDataExtractor::GetFunctionNames(names, state, reportType,
                                                    displayType == rep::kSmithChart ? rep::kRectangularPlot
                                                                                    : displayType);
    default: return HFSimDataExtractor::GetFunctionNames(names, state, reportType, displayType);
    }
    return static_cast<int>(names.size());
}

// Cached texts and output variables -------------------------------------------------------------

void OrvelSimDataExtractor::AppendCachedQuantityText(AString& text) const
{
    OrvelBaseSimulationSetup* setup = GetBaseSimulationSetup();
    if (!setup) return;
    // A copy is needed because the first append changes text, while the second cache must still be
    // searched under the original text.
    const AString key = text;
    auto append = [&](const OrvelBaseSimulationSetup::TextCache& cache) {
        auto it = cache.find(key);
        if (it == cache.end()) return;
        if (!text.IsEmpty()) text += AString(L" ");
        text += it->second;
    };
    append(setup->GetSecondVariationKeyCache());
    // For oscillators this cache holds the labels FillPointSetData stores by region name, so text
    // may gain an ending such as "Probe Frequency = 2.500000".
    if (GetAnalysisKind() == kAnalysisOSC) append(setup->GetVariationKeyCache());
}

bool OrvelSimDataExtractor::GetOutputVariableDefinition(AString& expression, ValueState& state,
                                                        const AString& name) const
{
    if (!GetNetworkDataPostProcessor()) return false;
    OrvelBaseSimulationSetup* setup = GetBaseSimulationSetup();
    if (!setup) return false;
    // The catalogue is searched first, so its definition wins when both maps hold the name. If
    // neither does, expression and state stay untouched.
    for (const auto* outputs : {&setup->GetCatalogOutputVariables(), &setup->GetCannedOutputs()}) {
        auto it = outputs->find(name);
        if (it == outputs->end()) continue;
        expression = it->second.expression;
        state = ValueState(it->second.units, it->second.unitClass, 1, 1);
        return true;
    }
    return false;
}

// Sim values ------------------------------------------------------------------------------------

SimValue* OrvelSimDataExtractor::CreateSimValueForQuantity(const AString& quantity, const SimValueContext& context)
{
    // These defaults matter: ClassifyNamedRFQuantity, for one, sets the unit type for group delay
    // only, and an unset type would pick arbitrary units below.
    int parameterType = 0, unitType = kDefaultUnitType, dbType = 1;
    if (!ClassifyQuantityName(quantity, parameterType, unitType, dbType, context.GetDomainID())) return nullptr;
    // Nothing here keeps the new object, so the caller has to take ownership of it; an unknown
    // quantity gave null above.
    return new SimValue(quantity, parameterType, Units::GetDefaultUnits(unitType), context, dbType == 0,
                        id::invalidID);
}

void OrvelSimDataExtractor::ConvertPowerSimValues()
{
    // Taken by reference so that the replacements land in the extractor's own list, each at its
    // old position.
    std::vector<std::unique_ptr<SimValue>>& values = GetSimValues();
    for (std::unique_ptr<SimValue>& value : values) {
        if (!value || value->GetParameterType() != val::kComplexParam) continue;
        // This refers into the value about to be replaced. It stays valid while the new value is
        // built, because the old one is deleted only by the assignment afterwards; do not use it
        // after that. Numbers already in the old value's column are not carried over.
        const AString& name = value->GetQuantityName();
        if (!name.MatchNoCase(AString(L"P(*")) && !name.MatchNoCase(AString(L"TG(*"))) continue;
        // A real value of the same name, units, context, decibel kind and id takes its place;
        // the complex one is deleted with the old pointer.
        value = std::make_unique<SimValue>(name, val::kDoubleParam, value->GetUnits(), value->GetSimValueContext(),
                                           value->IsDBPower(), value->GetID());
    }
}

double OrvelSimDataExtractor::GetRealValueAtPoint(const ValueBase* value)
{
    const auto* simValue = dynamic_cast<const SimValue*>(value);
    if (!BRV_ASSERT_TEXT("OrvelSimDataExtractor", simValue != nullptr, "simValue")) return 0.0;
    // m_PointIndex is shared state that ActivatePointSet resets to 0. An index outside the column
    // reads as 0, so the caller cannot tell a missing value from a true zero.
    if (m_PointIndex < 0 || static_cast<size_t>(m_PointIndex) >= simValue->GetValueCount()) return 0.0;
    return simValue->GetRealValueAt(static_cast<size_t>(m_PointIndex));
}

std::complex<double> OrvelSimDataExtractor::GetComplexValueAtPoint(const ValueBase* value)
{
    const auto* simValue = dynamic_cast<const SimValue*>(value);
    if (!BRV_ASSERT_TEXT("OrvelSimDataExtractor", simValue != nullptr, "simValue")) return {};
    // The same range rule as for real values: outside the column the result is 0 + 0i.
    if (m_PointIndex < 0 || static_cast<size_t>(m_PointIndex) >= simValue->GetValueCount()) return {};
    return simValue->GetComplexValueAt(static_cast<size_t>(m_PointIndex));
}
