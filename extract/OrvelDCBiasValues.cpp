// The DC operating point of a DC solution: node voltages and branch currents read from the
// result data of the design instance's current variation, for the bias display.
#include "extract/OrvelSimDataExtractor.h"

#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelBaseSolution.h"
#include "engine/QuantityCatalog.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/values/Value.h"
#include "soldata/OrvelSolutionData.h"

namespace {

// The host's unit type of a plain number.
constexpr int kPlainNumberUnits = 90;
// Without swept variables the operating point is read by index; with them, the first one
// is the primary sweep of the DC sweep domain.
constexpr int kIndexDomain = 9;
constexpr int kSweepDomain = 3;

}  // namespace

void OrvelSimDataExtractor::GetDCNodeVoltages(const std::map<AString, AString>& sweepValues, DCValues& values,
                                              DCAliases& aliases, DesignInstanceBase* instance)
{
    GetDCBiasValues(sweepValues, values, aliases, instance, kVoltageQuantities);
}

void OrvelSimDataExtractor::GetDCBranchCurrents(const std::map<AString, AString>& sweepValues, DCValues& values,
                                                DCAliases& aliases, DesignInstanceBase* instance)
{
    GetDCBiasValues(sweepValues, values, aliases, instance, kCurrentQuantities);
}

void OrvelSimDataExtractor::GetDCBiasValues(const std::map<AString, AString>& sweepValues, DCValues& values,
                                            DCAliases& aliases, DesignInstanceBase* instance, int setKind)
{
    // The caller reuses one map for both reads: a value of an earlier read is never
    // reported as one of this read.
    values.clear();
    if (!m_TheSolution || !instance) return;
    OrvelSolutionData* data = m_TheSolution->GetSolutionDataForKey(instance->GetCurrentVariationKey(),
                                                                   m_TheSolution->GetVersionID());
    if (!data) return;

    const AString analysis = GetAnalysisName(GetAnalysisKind());
    AString domainName = rep::GetDomainName(kIndexDomain);
    AString primaryName(L"Index");
    std::vector<double> primaryValues;
    Variation variables;
    bool first = true;
    for (const auto& [name, text] : sweepValues) {
        const double value = FloatValue(text, kPlainNumberUnits).GetValue();
        variables[name] = value;
        if (first) {
            first = false;
            domainName = rep::GetDomainName(kSweepDomain);
            primaryName = AString(L"Sweep");
            primaryValues.push_back(value);
        }
    }

    OrvelBaseSimulationSetup* setup = m_TheSolution->GetSimulationSetup();
    if (!setup) return;
    const QuantitySet& set = setup->GetQuantitySet(setKind);
    if (&set != &aliases) aliases = set;

    std::vector<double> x, y;
    for (const auto& [reportName, resultName] : aliases) {
        x.clear();
        y.clear();
        data->GetRealCurve(analysis, domainName, AString::Format(L"%s", resultName), variables, primaryName,
                           primaryValues, x, y);
        if (!y.empty()) values.emplace(reportName, y.front());
    }
}
