// The solution manager's report face: the report types the design's solutions offer ("Standard"
// and the product's eye-diagram, load-pull and constellation reports), their display types,
// the extractors serving each, value states and parsers, and the frequency-swept solutions.
#include "engine/OrvelSimSolutionMgr.h"

#include <algorithm>
#include <iterator>

#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelBaseSolution.h"
#include "extract/OrvelSimDataExtractor.h"
#include "platform/host/core/Assert.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/ValueState.h"
#include "setups/AnalysisKind.h"

namespace {

// Ties a report type's display name to its code for GetReportTypeID. GetReportTypeNames spells the
// same names out itself, so a name changed in one place must be changed in the other, or the
// lookup stops finding it.
struct ReportTypeEntry {
    const wchar_t* name;
    unsigned code;
};
constexpr ReportTypeEntry kReportTypes[] = {
    {L"Standard", OrvelSolutionMgr::kStandardReport},
    {L"Eye Diagram", OrvelSolutionMgr::kEyeDiagramReport},
    {L"Load Pull", OrvelSolutionMgr::kLoadPullReport},
    {L"Constellation", OrvelSolutionMgr::kConstellationReport},
};

// The analysis kind and load-pull setting of a solution's setup.
struct SetupTraits {
    int kind = kAnalysisUnknown;
    bool loadPull = false;
};
// A null setup keeps the defaults, unknown kind and no load pull, for which Serves accepts the
// standard report only.
SetupTraits TraitsOf(OrvelBaseSimulationSetup* setup)
{
    SetupTraits t;
    if (setup) {
        t.kind = setup->GetAnalysisKind();
        t.loadPull = setup->IsLoadPullEnabled();
    }
    return t;
}

// Decides from the setup alone whether its solutions can feed a report type; an unknown code is
// refused. A TRAN setup without load pull, for example, serves the standard and eye reports but
// neither of the other two.
bool Serves(const SetupTraits& t, unsigned reportType)
{
    switch (reportType) {
    case OrvelSolutionMgr::kStandardReport: return true;
    case OrvelSolutionMgr::kEyeDiagramReport:
        return t.kind == kAnalysisHB || t.kind == kAnalysisTRAN || t.kind == kAnalysisEnvelope || t.loadPull;
    case OrvelSolutionMgr::kLoadPullReport: return t.loadPull || t.kind == kAnalysisEnvelope;
    case OrvelSolutionMgr::kConstellationReport: return t.kind == kAnalysisEnvelope;
    default: return false;
    }
}

}  // namespace

// The cast drops null entries and setups that are not the product's, so callers may use each
// pointer unchecked. The order of the list is kept.
std::vector<OrvelBaseSimulationSetup*> OrvelSolutionMgr::ProductSetups()
{
    std::vector<ISimulationSetup*> list;
    GetISimulationSetupList(list, false, false);
    std::vector<OrvelBaseSimulationSetup*> setups;
    for (ISimulationSetup* s : list)
        if (auto* setup = dynamic_cast<OrvelBaseSimulationSetup*>(s)) setups.push_back(setup);
    return setups;
}

// Collects over all setups first and appends afterwards, so a type is named once however many
// setups offer it. With an HB setup that has load pull enabled and a TRAN setup, an empty list
// becomes Standard, Eye Diagram, Load Pull, and 3 is returned. Names already in the list are kept
// and counted.
unsigned OrvelSolutionMgr::GetReportTypeNames(std::vector<AString>& out)
{
    out.emplace_back(L"Standard");
    bool eye = false, loadPull = false, constellation = false;
    for (OrvelBaseSimulationSetup* setup : ProductSetups()) {
        const SetupTraits t = TraitsOf(setup);
        eye = eye || t.kind == kAnalysisHB || t.kind == kAnalysisTRAN || t.kind == kAnalysisEnvelope;
        loadPull = loadPull || t.loadPull;
        constellation = constellation || t.kind == kAnalysisEnvelope;
    }
    if (eye) out.emplace_back(L"Eye Diagram");
    if (loadPull) out.emplace_back(L"Load Pull");
    if (constellation) out.emplace_back(L"Constellation");
    return static_cast<unsigned>(out.size());
}

// The name must match a table entry exactly; any other name asserts and yields 0.
unsigned OrvelSolutionMgr::GetReportTypeID(const AString& name) const
{
    for (const ReportTypeEntry& e : kReportTypes)
        if (name == AString(e.name)) return e.code;
    BRV_ASSERT_TEXT("OrvelSolutionMgr", false, "0");
    return 0;
}

// Appends to the list and returns its whole size, earlier entries included. An unknown report type
// adds nothing.
unsigned OrvelSolutionMgr::GetReportDisplayTypes(std::vector<unsigned>& out, unsigned reportType) const
{
    static const std::vector<unsigned> kStandard{1, 2, 4, 5, 6, 7}, kTwo{1, 4}, kLoadPull{1, 4, 5};
    const std::vector<unsigned>* types = nullptr;
    switch (reportType) {
    case kStandardReport: types = &kStandard; break;
    case kEyeDiagramReport:
    case kConstellationReport: types = &kTwo; break;
    case kLoadPullReport: types = &kLoadPull; break;
    default: break;
    }
    if (types) out.insert(out.end(), types->begin(), types->end());
    return static_cast<unsigned>(out.size());
}

// The product's extractors come first, then the base class adds its own; without product setups
// the base class answers alone.
unsigned OrvelSolutionMgr::GetISimDataExtractors(std::vector<ISimDataExtractor*>& out, unsigned reportType,
                                                 bool flag)
{
    const std::vector<OrvelBaseSimulationSetup*> setups = ProductSetups();
    if (setups.empty()) return ISolutionReporter::GetISimDataExtractors(out, reportType, flag);
    for (OrvelBaseSimulationSetup* setup : setups) {
        std::vector<ISolution*> solutions;
        setup->GetISolutionList(solutions);
        const SetupTraits traits = TraitsOf(setup);
        for (ISolution* s : solutions) {
            if (!s) continue;
            // The standard report takes every solution of the setup, also one that is no
            // OrvelBaseSolution. The other types need a product solution whose setup serves them.
            const bool take = reportType == kStandardReport ||
                              (dynamic_cast<OrvelBaseSolution*>(s) && Serves(traits, reportType));
            if (!take) continue;
            if (ISimDataExtractor* x = s->GetISimDataExtractor()) out.push_back(x);
        }
    }
    return ISolutionReporter::GetISimDataExtractors(out, reportType, flag);
}

// Only sets bits and never clears any, so what the caller passes in stays allowed. The default
// type is written for load pull alone: display type 4 allows 0 to 3 with default 2, display type 5
// allows 0, 5, 6 and 8 with default 6.
void OrvelSolutionMgr::GetAllowedDisplayTypes(std::bitset<13>& allowed, int& defaultType, unsigned reportType,
                                              int displayType) const
{
    switch (reportType) {
    case kEyeDiagramReport:
        allowed.set(0).set(11);
        break;
    case kConstellationReport:
        allowed.set(0).set(10);
        break;
    case kLoadPullReport:
        if (displayType == 1 || displayType == 4) {
            allowed.set(0).set(1).set(2).set(3);
            defaultType = 2;
        } else if (displayType == 5) {
            allowed.set(0).set(5).set(6).set(8);
            defaultType = 6;
        } else {
            BRV_ASSERT_TEXT("OrvelSolutionMgr", false, "No default display type.");
        }
        break;
    default: break;
    }
}

// Goes from the given extractor to its solution and asks that solution's own extractor. A null or
// foreign extractor, a missing solution or a failed query all end in the default state at the
// bottom.
void OrvelSolutionMgr::GetValueStateForQuantity(ValueState& out, const SimValueContext& context,
                                                const AString& quantity, const ISimDataExtractor* extractor)
{
    auto* x = dynamic_cast<OrvelSimDataExtractor*>(const_cast<ISimDataExtractor*>(extractor));
    OrvelBaseSolution* solution = x ? x->GetSolution() : nullptr;
    if (OrvelSimDataExtractor* own = solution ? solution->GetDataExtractor() : nullptr) {
        // Filled apart from the output, so a query that fails halfway leaves nothing of its own in
        // the result.
        ValueState state;
        if (own->GetQuantityValueStateInContext(quantity, context, state)) {
            out = state;
            return;
        }
    }
    out = ValueState(Units::GetDefaultUnits(15), 15, 0, 1);
}

// Appends one parser per valid solution that has an extractor; the list is not cleared first.
void OrvelSolutionMgr::GetValueParsers(std::vector<IValueParser*>& out)
{
    std::vector<ISolution*> solutions;
    GetValidISolutionList(solutions);
    for (ISolution* s : solutions)
        if (ISimDataExtractor* x = s ? s->GetISimDataExtractor() : nullptr) out.push_back(x->GetIValueParser());
}

// Looks only at the main solution of each setup and keeps its extractor when one of its report
// sweeps runs over F. Unlike the other collectors here, it empties the list first.
void OrvelSolutionMgr::GetFrequencySweptSolutions(std::vector<ISimDataExtractor*>& out)
{
    out.clear();
    for (OrvelBaseSimulationSetup* setup : ProductSetups()) {
        OrvelBaseSolution* solution = setup->GetSolution();
        OrvelSimDataExtractor* x = solution ? solution->GetDataExtractor() : nullptr;
        if (!x) continue;
        std::vector<SweepBase*> sweeps;
        x->GetReportSweeps(sweeps, -1, nullptr, 0, true);
        const bool swept = std::any_of(sweeps.begin(), sweeps.end(),
                                       [](const SweepBase* s) { return s && s->GetName() == AString(L"F"); });
        // An extractor reached through more than one setup is listed once.
        if (swept && std::find(out.begin(), out.end(), x) == out.end()) out.push_back(x);
    }
}
