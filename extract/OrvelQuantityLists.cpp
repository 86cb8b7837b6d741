// The extractor's quantity lists: report categories by analysis kind, the quantity names of a
// category, the category and value state of a name, and the rewriting of report names into the
// names of the result data.
#include <algorithm>

#include "engine/OrvelBaseSimulationSetup.h"
#include "extract/OrvelQuantityNames.h"
#include "extract/OrvelSimDataExtractor.h"
#include "network/NetworkDataPostProcessor.h"
#include "network/NetworkMatrixEntry.h"
#include "network/NetworkModalSolution.h"
#include "platform/host/design/ReportCategories.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/report/SimValue.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/SolutionReporter.h"
#include "setups/AnalysisKind.h"
#include "setups/OrvelSimSetup.h"

using namespace quantity_names;

namespace {

// The categories a category name may denote, in the order names are compared.
const int kListedCategories[] = {
    12, 13, 14, 17, kDevicePropertiesCategory, kNoiseOutputCategory, kInputReferredNoiseCategory, 67,
    kTransferFunctionCategory, 3, 4, 5, 44, 11, 6, 20, 7, 8, 9, 28, 66, 24, kPowerConversionGainCategory,
    kPushExcitationsCategory, kDynLinkOutputCategory, kIQVoltageCategory, kIQCurrentCategory,
    kConstellationIQVoltageCategory, kConstellationIQCurrentCategory,
};

// Category 11 adds these nine after the port-pair noise names, and only when there are exactly two
// ports.
const wchar_t* const kTwoPortNoiseNames[] = {L"FMIN", L"NF", L"NT", L"RN", L"RNU", L"YOPT", L"ZOPT", L"GOPT", L"GFMN"};
// This list and the next two are the whole content of categories 28, 66 and 24. GetCategoryNames
// offers those categories for two-port networks only; GetCategoryQuantityNames itself does not
// check the port count for them.
const wchar_t* const kGainNames[] = {L"MSG", L"GMAX", L"UPG", L"GA", L"GP", L"GT", L"VGIO", L"VGSL", L"VGIN"};
const wchar_t* const kStabilityNames[] = {L"B1", L"K", L"MU", L"KCSR", L"KCLR", L"KCSO", L"KCLO"};
const wchar_t* const kMatchingNames[] = {L"GMS", L"GML", L"YMS", L"YML", L"ZMS", L"ZML"};

// The array length is deduced, so a name can be added to one of the lists above without a count to
// keep in step.
template <size_t N>
void AppendAll(std::vector<AString>& names, const wchar_t* const (&list)[N])
{
    for (const wchar_t* n : list) names.emplace_back(n);
}

// The keys of a set that start with `prefix` (all keys for an empty prefix), in key order.
void AppendKeys(std::vector<AString>& names, const std::map<AString, AString>& set, const AString& prefix = AString())
{
    // Only the key, the report's name, is listed; the mapped result name is what
    // GetResultQuantityName looks up later.
    for (const auto& [report, result] : set)
        if (report.StartsWith(prefix)) names.push_back(report);
}

// base(port_i,port_j), row by row.
void AppendPairNames(std::vector<AString>& names, const wchar_t* base, const std::vector<AString>& ports)
{
    // With ports 1 and 2 the base GD gives GD(1,1), GD(1,2), GD(2,1), GD(2,2); with no ports
    // nothing is added.
    for (const AString& a : ports)
        for (const AString& b : ports) names.push_back(AString::Format(L"%s(%s,%s)", base, a, b));
}

// base(port_i).
void AppendPortNames(std::vector<AString>& names, const wchar_t* base, const std::vector<AString>& ports)
{
    for (const AString& a : ports) names.push_back(AString::Format(L"%s(%s)", base, a));
}

int Count(const std::vector<AString>& names) { return static_cast<int>(names.size()); }

// The classification shared by ClassifyQuantityName and the value-state queries; the
// characteristic-impedance and dynamic-link names only when `linkNames` is set.
bool Classify(OrvelSimDataExtractor& x, const AString& name, int& parameterType, int& unitType, int& dbType,
              int domain, bool linkNames, bool& fromNetwork)
{
    // Cleared first because the catalog and default-set branches return without touching it.
    fromNetwork = false;
    // The order of the rows matters: the first set that holds the name decides, so a name in both
    // sets 0 and 8 gets unit type 9 and not 15.
    static const struct {
        int set;
        int unitType;
        int dbType;  // -1: the name's own decibel kind
    } kSets[] = {{0, 9, 1}, {1, 10, 1}, {4, 8, 0}, {6, 15, 0}, {10, 15, 1}, {8, 15, -1}, {11, 15, 1}, {12, 15, 1}};
    for (const auto& s : kSets)
        if (x.IsCatalogQuantity(s.set, name, parameterType, domain)) {
            unitType = s.unitType;
            // Set 8 is the one row with -1: its unit type is fixed, but the decibel kind is looked
            // up for each name.
            if (s.dbType < 0)
                x.GetQuantityDBType(name, dbType);
            else
                dbType = s.dbType;
            return true;
        }
    // The default set is asked after every catalog set, so it decides only for names that none of
    // the rows above claimed.
    if (x.IsDefaultSetQuantity(name, parameterType, domain)) {
        unitType = kDefaultUnitType;
        x.GetQuantityDBType(name, dbType);
        return true;
    }
    // There may be no post-processor; the name then goes straight on to the named RF quantities.
    if (CNetworkDataPostProcessor* processor = x.GetNetworkDataPostProcessor()) {
        AString category;
        int number = 0;
        if (processor->GetQuantityCategory(name, category, number)) {
            OrvelSimDataExtractor::GetUnitTypeForCategoryName(category, unitType);
            dbType = 1;
            // 2 is complex and 1 is real, the same numbering the catalog sets use for
            // parameterType.
            parameterType = CNetworkDataPostProcessor::IsComplexQuantity(name) ? 2 : 1;
            fromNetwork = true;
            return true;
        }
    }
    // The remaining checks start from the default unit type, whatever value the caller passed in.
    unitType = kDefaultUnitType;
    if (x.ClassifyNamedRFQuantity(name, parameterType, unitType, dbType)) {
        fromNetwork = true;
        return true;
    }
    // ClassifyQuantityName sets linkNames and GetQuantityValueStateInContext does not, so a link
    // name can be classified by the first and still have an unknown value state in the second.
    // fromNetwork stays false for these names.
    if (!linkNames) return false;
    return OrvelSimDataExtractor::IsCharacteristicImpedanceName(name, parameterType, unitType, dbType) ||
           OrvelSimDataExtractor::IsDynamicLinkOutputName(name, parameterType, unitType, dbType);
}

// Parameter type 0 is the mark of an unknown quantity; the GetQuantityValueStateInContext overload
// that returns bool tests for exactly that.
ValueState UnknownValueState() { return ValueState(Units::GetDefaultUnits(kDefaultUnitType), kDefaultUnitType, 1, 0); }

}  // namespace

// Categories ------------------------------------------------------------------------------------

int OrvelSimDataExtractor::GetCategoryNames(std::vector<AString>& names, int reportType, int domain)
{
    CheckSolutionVersion();
    // Ids are gathered first and turned into names in one pass at the end, so the order of the add
    // calls is the order the reports show.
    std::vector<int> ids;
    auto add = [&](std::initializer_list<int> list) { ids.insert(ids.end(), list); };
    // The harmonic balance list also serves as the fallback of the TVNoise, OSC and PXF kinds in
    // domains that have no list of their own. Category 17 joins it only in the sweep domain 3 and
    // the load-pull contour domain 6.
    auto asHB = [&] {
        add({12, 13, 14});
        if (domain == 3 || domain == 6) add({17});
    };
    const QuantityListSettings settings = GetQuantityListSettings();
    const bool noise = settings.noise;
    switch (GetAnalysisKind()) {
    case kAnalysisHB: asHB(); break;
    case kAnalysisTRAN:
    case kAnalysisDC: add({12, 13, 14, kDevicePropertiesCategory}); break;
    // With noise off, group delay on, two ports and domain 3 the ids come out as 12, 13, 3, 4, 5,
    // 6, 20, 44, 7, 8, 9, 28, 66, 24, push excitations, dynamic link output, and then the closing
    // 25.
    case kAnalysisLNA: {
        add({12, 13, 3, 4, 5});
        if (noise) add({11, kNoiseOutputCategory, kInputReferredNoiseCategory});
        if (settings.groupDelay) add({6});
        add({20, 44});
        // Without a network solution the port count is unknown, and the two-port categories are
        // left out rather than offered empty.
        if (m_NetworkSolution && m_NetworkSolution->PortNames().size() == 2) add({7, 8, 9, 28, 66, 24});
        if (domain == 3) add({kPushExcitationsCategory});
        add({kDynLinkOutputCategory});
        break;
    }
    case kAnalysisTVNoise:
        if (domain == kNoiseDomain)
            add({kNoiseOutputCategory, kInputReferredNoiseCategory, 11, kPowerConversionGainCategory});
        else if (domain == kTransferFunctionDomain)
            add({kTransferFunctionCategory});
        else
            asHB();
        break;
    case kAnalysisOSC:
        if (domain == kOscillatorDomain) {
            add({67});
        } else if (domain == kNoiseDomain) {
            if (noise)
                add({kNoiseOutputCategory});
            else
                add({kNoiseOutputCategory, kInputReferredNoiseCategory, 11, kPowerConversionGainCategory});
        } else if (domain == 3) {
            add({67});
            asHB();
        } else if (domain == kTransferFunctionDomain) {
            add({kTransferFunctionCategory});
        } else {
            asHB();
        }
        break;
    case kAnalysisPXF:
        if (domain == kTransferFunctionDomain)
            add({kTransferFunctionCategory});
        else
            asHB();
        break;
    case kAnalysisEnvelope:
        // A constellation report in the time domain gets its two IQ categories and no others. A
        // standard report there gets the IQ voltage and current categories followed by 12 and 13;
        // in any other domain it gets 12 and 13 alone.
        if (domain == 1 && reportType == kConstellationReport) {
            add({kConstellationIQVoltageCategory, kConstellationIQCurrentCategory});
        } else {
            if (domain == 1) add({kIQVoltageCategory, kIQCurrentCategory});
            if (reportType == kStandardReport) add({12, 13});
        }
        break;
    default: break;
    }
    // Added for every analysis kind, even one the switch does not know, so the list is never
    // empty. Code that walks the categories to collect quantities has to pass over this entry.
    ids.push_back(kAllQuantitiesCategory);
    for (int id : ids) names.push_back(rep::GetCategoryName(id));
    // The names are appended to what the caller passed in, so the result is the size of the whole
    // vector and not the number added here.
    return Count(names);
}

// Quantity names --------------------------------------------------------------------------------

int OrvelSimDataExtractor::GetCategoryQuantityNames(std::vector<AString>& names, const AString& category, int domain,
                                                    int reportType) const
{
    // 0 stands for no category and reaches the default case, which adds nothing. The category of
    // all quantities is not among the candidates either, which is why GetQuantityNames deals with
    // it before calling here.
    int id = 0;
    for (int candidate : kListedCategories) {
        const AString candidateName = rep::GetCategoryName(candidate);
        // The empty check keeps an empty category name from matching the first candidate that the
        // host has no name for.
        if (!candidateName.IsEmpty() && candidateName == category) {
            id = candidate;
            break;
        }
    }
    // A named empty vector gives `ports` something to refer to when there is no network solution;
    // the port loops then add nothing.
    const std::vector<AString> noPorts;
    const std::vector<AString>& ports = m_NetworkSolution ? m_NetworkSolution->PortNames() : noPorts;
    // The return type is spelled out to pass the map on by reference; a deduced one would copy the
    // whole map on each call.
    auto set = [&](int kind) -> const std::map<AString, AString>& { return GetQuantitySetForContext(kind, domain); };
    switch (id) {
    case 12: AppendKeys(names, set(0)); break;
    case 13: AppendKeys(names, set(1)); break;
    case 14: AppendKeys(names, set(4)); break;
    case 17: AppendKeys(names, set(6)); break;
    case kDevicePropertiesCategory: AppendKeys(names, set(9)); break;
    // Set 8 is shared by several categories that are told apart by the start of the key: NO, IR
    // and CG here, and ONoise and NF under category 11.
    case kNoiseOutputCategory: AppendKeys(names, set(8), AString(L"NO")); break;
    case kInputReferredNoiseCategory: AppendKeys(names, set(8), AString(L"IR")); break;
    case kPowerConversionGainCategory: AppendKeys(names, set(8), AString(L"CG")); break;
    // This category has one fixed name that depends on the domain, and none outside the sweep and
    // oscillator domains.
    case 67:
        if (domain == 3)
            names.emplace_back(L"F(Oscillation)");
        else if (domain == kOscillatorDomain)
            names.emplace_back(L"I(Probe)");
        break;
    case kTransferFunctionCategory: AppendKeys(names, set(10)); break;
    case 3:
    case 4:
    case 5:
    case 44:
        // The four cases share one call because the post-processor selects by category name, not
        // by id.
        if (CNetworkDataPostProcessor* processor = GetNetworkDataPostProcessor())
            processor->ListQuantityNames(category, AString(), names, false);
        break;
    case 11:
        // The LNA names are built from the ports: two ports give 4 INoise, 4 ONoise and the 9
        // two-port names, 17 in all. For TVNoise the names come from set 8 instead.
        if (GetAnalysisKind() == kAnalysisLNA) {
            AppendPairNames(names, L"INoise", ports);
            AppendPairNames(names, L"ONoise", ports);
            if (ports.size() == 2) AppendAll(names, kTwoPortNoiseNames);
        } else if (GetAnalysisKind() == kAnalysisTVNoise) {
            AppendKeys(names, set(8), AString(L"ONoise"));
            AppendKeys(names, set(8), AString(L"NF"));
        }
        break;
    case 6: AppendPairNames(names, L"GD", ports); break;
    case 20:
        // All RHO names come before the first RTL name; the two are not interleaved by port.
        AppendPortNames(names, L"RHO", ports);
        AppendPortNames(names, L"RTL", ports);
        break;
    case 7: AppendPairNames(names, L"ABCD", ports); break;
    case 8: AppendPairNames(names, L"H", ports); break;
    case 9: AppendPairNames(names, L"G", ports); break;
    case 28: AppendAll(names, kGainNames); break;
    case 66: AppendAll(names, kStabilityNames); break;
    case 24: AppendAll(names, kMatchingNames); break;
    case kPushExcitationsCategory:
    case kDynLinkOutputCategory:
        // Both categories draw on the same output variables of the setup, and the category id kept
        // in each definition separates them. Without a setup the list stays empty.
        if (OrvelBaseSimulationSetup* setup = GetBaseSimulationSetup())
            for (const auto& [name, definition] : setup->GetCatalogOutputVariables())
                if (definition.categoryId == id) names.push_back(name);
        break;
    case kIQVoltageCategory:
    case kIQCurrentCategory:
    case kConstellationIQVoltageCategory:
    case kConstellationIQCurrentCategory: {
        // The IQ quantities exist in the time domain only.
        if (domain != 1) break;
        const bool currents = id == kIQCurrentCategory || id == kConstellationIQCurrentCategory;
        for (const auto& [report, result] : set(currents ? 12 : 11)) {
            // One set holds both kinds of name: a constellation report takes the combined IQ*
            // entries, while other report types take the separate Ich* and Qch* ones.
            const bool keep = reportType == kConstellationReport
                                  ? report.Match(AString(L"IQ*"))
                                  : report.Match(AString(L"Ich*")) || report.Match(AString(L"Qch*"));
            if (keep) names.push_back(report);
        }
        break;
    }
    default: break;
    }
    return Count(names);
}

int OrvelSimDataExtractor::GetQuantityNames(std::vector<AString>& names, const AString& category,
                                            const SimValueContext& context, int reportType)
{
    CheckSolutionVersion();
    // This category has no names of its own and is put together from the others, so it must be
    // caught before the lookup by category.
    if (category == rep::GetCategoryName(kAllQuantitiesCategory))
        return GetQuantityNamesOfAllCategories(names, context.GetDomainID(), reportType);
    return GetCategoryQuantityNames(names, category, context.GetDomainID(), reportType);
}

// Names are joined in the order of GetCategoryNames and nothing removes duplicates, so a name
// listed in two categories appears twice.
int OrvelSimDataExtractor::GetQuantityNamesOfAllCategories(std::vector<AString>& names, int domain, int reportType)
{
    std::vector<AString> categories;
    // GetCategoryNames also checks the solution version, which GetCategoryQuantityNames relies on
    // its callers to have done.
    GetCategoryNames(categories, reportType, domain);
    const AString all = rep::GetCategoryName(kAllQuantitiesCategory);
    for (const AString& category : categories)
        if (category != all) GetCategoryQuantityNames(names, category, domain, reportType);
    return Count(names);
}

// Category and value state of a name ------------------------------------------------------------

int OrvelSimDataExtractor::GetQuantityCategoryID(const SimValue& value)
{
    CheckSolutionVersion();
    const AString name = value.GetValueText();
    const int domain = value.GetSimValueContext().GetDomainID();
    const bool constellation = value.GetSimValueContext().GetCalculationType() == kConstellationCalculation;
    // The post-processor is asked before the catalog sets here, while Classify asks it after them.
    // A name known to both therefore gets the network category here and the catalog's unit type
    // there.
    if (CNetworkDataPostProcessor* processor = GetNetworkDataPostProcessor()) {
        AString category;
        int number = 0;
        if (processor->GetQuantityCategory(name, category, number)) return number;
    }
    int parameterType = 0;
    static const struct {
        int set;
        int category;
    } kSetCategories[] = {{0, 12}, {1, 13}, {4, 14}, {6, 17}, {10, kTransferFunctionCategory}};
    // As in Classify, the first set that holds the name decides, so the order of the rows is part
    // of the result.
    for (const auto& s : kSetCategories)
        if (IsCatalogQuantity(s.set, name, parameterType, domain)) return s.category;
    if (IsCatalogQuantity(8, name, parameterType, domain))
        return name.StartsWith(AString(L"NO")) ? kNoiseOutputCategory : kInputReferredNoiseCategory;
    // Sets 11 and 12 serve two categories each; the calculation type of the value's context picks
    // between the plain and the constellation one.
    if (IsCatalogQuantity(11, name, parameterType, domain))
        return constellation ? kConstellationIQVoltageCategory : kIQVoltageCategory;
    if (IsCatalogQuantity(12, name, parameterType, domain))
        return constellation ? kConstellationIQCurrentCategory : kIQCurrentCategory;
    if (IsDefaultSetQuantity(name, parameterType, domain)) return kDevicePropertiesCategory;
    // 0 tells the caller that no source knows the name.
    return 0;
}

// The three outputs count only when the result is true. After a false they may have been
// overwritten, as the unit type is set to its default before the last checks.
bool OrvelSimDataExtractor::ClassifyQuantityName(const AString& name, int& parameterType, int& unitType, int& dbType,
                                                 int domain)
{
    CheckSolutionVersion();
    bool fromNetwork = false;
    return Classify(*this, name, parameterType, unitType, dbType, domain, true, fromNetwork);
}

ValueState OrvelSimDataExtractor::GetQuantityValueStateInContext(const AString& quantity, int domain)
{
    CheckSolutionVersion();
    int parameterType = 0, unitType = kDefaultUnitType, dbType = 1;
    bool fromNetwork = false;
    if (!Classify(*this, quantity, parameterType, unitType, dbType, domain, false, fromNetwork))
        return UnknownValueState();
    // The network branches can pair unit type 8 with dbType 1; it is turned to 0 here, which
    // matches what catalog set 4 gives for the same unit type.
    if (fromNetwork && unitType == 8) dbType = 0;
    return ValueState(Units::GetDefaultUnits(unitType), unitType, dbType, parameterType);
}

std::vector<std::pair<AString, int>> OrvelSimDataExtractor::GetReportTypes() const
{
    std::vector<std::pair<AString, int>> types;
    // A solution manager that is not a reporter cannot list its report types, so the standard
    // report stands in as the only one.
    auto* reporter = dynamic_cast<ISolutionReporter*>(GetISolutionMgr());
    if (!reporter) {
        types.emplace_back(AString(L"Standard"), kStandardReport);
        return types;
    }
    std::vector<AString> names;
    reporter->GetReportTypeNames(names);
    for (const AString& name : names) types.emplace_back(name, static_cast<int>(reporter->GetReportTypeID(name)));
    return types;
}

// Takes the first report type that both lists the quantity and can classify it. On success one
// context is appended under that report type; for an unknown quantity `contexts` is left as it
// was.
ValueState OrvelSimDataExtractor::GetQuantityValueState(const AString& quantity, ReportContexts& contexts)
{
    for (const auto& [typeName, reportType] : GetReportTypes()) {
        std::vector<AString> names;
        // The names are always taken from domain 3. The domain worked out below affects only the
        // classification and the context that is handed back.
        GetQuantityNamesOfAllCategories(names, 3, reportType);
        int domain = 3;
        // A DC analysis whose first domain is the index domain is classified in domain 9 instead
        // of the sweep domain.
        if (GetAnalysisKind() == kAnalysisDC) {
            std::vector<AString> domains;
            GetDomainNames(domains, reportType);
            if (!domains.empty() && domains.front().EqualsNoCase(rep::GetDomainName(9))) domain = 9;
        }
        // Case is ignored here, whereas GetQuantityId wants an exact match.
        const bool listed =
            std::any_of(names.begin(), names.end(), [&](const AString& n) { return n.EqualsNoCase(quantity); });
        if (!listed) continue;
        int parameterType = 0, unitType = kDefaultUnitType, dbType = 1;
        // A name that is listed but cannot be classified does not end the search; a later report
        // type may still settle it.
        if (!ClassifyQuantityName(quantity, parameterType, unitType, dbType, domain)) continue;
        contexts[reportType].push_back(SimValueContext(domain, 0, 2, 0, 1.0, 1.0));
        // Unit type 8 forces dbType 0 wherever the name came from, without the fromNetwork test of
        // GetQuantityValueStateInContext.
        return ValueState(Units::GetDefaultUnits(unitType), unitType, unitType == 8 ? 0 : dbType, parameterType);
    }
    // If there are no report types the loop above never runs, so the version has not been checked
    // yet at this point.
    CheckSolutionVersion();
    if (CNetworkDataPostProcessor* processor = GetNetworkDataPostProcessor()) {
        AString category;
        int number = 0;
        // Catches network quantities that no report type lists. They get the default unit type and
        // a sweep context under the standard report, not the unit type of their category.
        if (processor->GetQuantityCategory(quantity, category, number)) {
            contexts[kStandardReport].push_back(SimValueContext(3, 0, 2, 0, 1.0, 1.0));
            return ValueState(Units::GetDefaultUnits(kDefaultUnitType), kDefaultUnitType, 1,
                              CNetworkDataPostProcessor::IsComplexQuantity(quantity) ? 2 : 1);
        }
    }
    return UnknownValueState();
}

// Result names ----------------------------------------------------------------------------------

bool OrvelSimDataExtractor::GetResultQuantityName(AString& name, int domain) const
{
    // The sets are tried in this order and the first one that holds the exact name supplies the
    // result name.
    for (int kind : {0, 1, 4, 6, 8, 10, 11, 12}) {
        const std::map<AString, AString>& set = GetQuantitySetForContext(kind, domain);
        auto it = set.find(name);
        if (it != set.end()) {
            name = AString::Format(L"%s", it->second);
            return true;
        }
    }
    // A name found in no set is taken as a possible port quantity. The result is true even if
    // nothing was rewritten, so it does not tell the caller that the name was found.
    MakeIndexedQuantityName(name);
    return true;
}

void OrvelSimDataExtractor::MakeIndexedQuantityName(AString& name) const
{
    std::vector<AString> parts;
    // Without a network solution there are no matrix indices to put in, and a name without
    // parentheses has no ports to replace; both are left alone.
    if (!m_NetworkSolution || !name.Match(AString(L"*(*)"), parts) || parts.size() <= 1) return;
    std::vector<AString> tokens;
    // A name such as GD(a,b) splits into four pieces, the last being what follows the closing
    // parenthesis, and RHO(a) into three. Any other count leaves the name unchanged.
    name.TokenizeString(AString(L"(,)"), tokens);
    // The index counts from zero, and -1 marks a port the network does not have.
    auto index = [&](const AString& port) -> long {
        const NetworkMatrixEntry* entry = m_NetworkSolution->FindMatrixEntry(port, 1);
        return entry ? static_cast<long>(entry->MatrixIndex) : -1;
    };
    if (tokens.size() == 4) {
        const long a = index(tokens[1]), b = index(tokens[2]);
        // One unknown port is enough to keep the original name, so a half-converted name is never
        // produced.
        if (a < 0 || b < 0) return;
        // Indices 0 and 1 turn GD(a,b) into GD12. From port 10 on the numbers are kept apart,
        // because ports 1 and 11 and ports 11 and 1 would both read GD111; they become GD(1,11)
        // and GD(11,1).
        name = a < 9 && b < 9 ? AString::Format(L"%s%d%d", tokens[0], a + 1, b + 1)
                              : AString::Format(L"%s(%d,%d)", tokens[0], a + 1, b + 1);
    } else if (tokens.size() == 3) {
        const long a = index(tokens[1]);
        if (a < 0) return;
        // A single number cannot be misread, so no bracketed form is needed: index 10 gives RHO11.
        name = AString::Format(L"%s%d", tokens[0], a + 1);
    }
}

// The host's interfaces -------------------------------------------------------------------------

int OrvelSimDataExtractor::GetDomainIdOfName(const AString& name)
{
    static const int kDomains[] = {1,
                                   2,
                                   3,
                                   6,
                                   9,
                                   kOscillatorDomain,
                                   kNoiseDomain,
                                   kTransferFunctionDomain,
                                   kTimeFrequencyDomain,
                                   kTransientTimeDomain};
    for (int domain : kDomains) {
        const AString domainName = rep::GetDomainName(domain);
        // A domain the host has no name for is skipped, so that an empty name finds no domain.
        if (!domainName.IsEmpty() && domainName.EqualsNoCase(name)) return domain;
    }
    // 0 is not among the domains above, so it can only mean that the name is unknown.
    return 0;
}

void OrvelSimDataExtractor::GetContexts(int reportType, std::vector<AString>& names) const
{
    names.clear();
    GetDomainNames(names, reportType);
}

void OrvelSimDataExtractor::GetCategoryNames(int reportType, const AString& context, std::vector<AString>& names) const
{
    // The overload called next appends, so clearing here makes the result hold this list alone.
    names.clear();
    const_cast<OrvelSimDataExtractor*>(this)->GetCategoryNames(names, reportType, GetDomainIdOfName(context));
}

void OrvelSimDataExtractor::GetQuantityNames(int reportType, const AString& context, const AString& category,
                                             std::vector<AString>& names) const
{
    names.clear();
    // The cast is needed because the overload that builds the list checks the solution version and
    // is not const. A context name that is not recognised is passed on as domain 0.
    const_cast<OrvelSimDataExtractor*>(this)->GetQuantityNames(names, category,
                                                               SimValueContext(GetDomainIdOfName(context)), reportType);
}

bool OrvelSimDataExtractor::GetQuantityValueStateInContext(const AString& quantity, const SimValueContext& context,
                                                           ValueState& state)
{
    // The integer domain selects the overload that returns a ValueState, so this does not call
    // itself.
    const ValueState found = GetQuantityValueStateInContext(quantity, context.GetDomainID());
    // `state` is written only for a known quantity; on false the caller keeps its old value.
    if (found.GetParameterType() == 0) return false;
    state = found;
    return true;
}

int OrvelSimDataExtractor::GetQuantityCategoryID(const AString& quantity)
{
    // The bare name is wrapped with the extractor's own context, which supplies the domain and the
    // calculation type that the other overload reads.
    const SimValue value(quantity, 0, Units::kNoUnit, GetSimValueContext(), false);
    return GetQuantityCategoryID(value);
}

long OrvelSimDataExtractor::GetQuantityId(const AString& quantity, const ReportTypeSolutionDefinition& definition,
                                          int) const
{
    auto* self = const_cast<OrvelSimDataExtractor*>(this);
    std::vector<AString> names;
    self->GetQuantityNamesOfAllCategories(names, definition.GetSimValueContext().GetDomainID(),
                                          definition.GetReportType());
    // An id is made only for a name that the definition's report type and domain list, spelled
    // exactly the same; every other name gets the invalid id.
    if (std::find(names.begin(), names.end(), quantity) == names.end()) return GetInvalidId();
    return self->CreateQuantityID(quantity);
}
