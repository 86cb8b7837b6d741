#include "extract/OrvelSimDataExtractor.h"

#include "platform/host/design/DesignInstance.h"
#include "setups/AnalysisKind.h"
#include "setups/OrvelSimSetup.h"

namespace {

// The display type of the host's Smith-chart reports.
constexpr int kSmithChartDisplay = 5;

}  // namespace

OrvelSimDataExtractor::OrvelSimDataExtractor(COrvelSimSetup* setup, const IVariableServer* hostVariables)
    : setup_(setup), hostVariables_(hostVariables)
{
}

OrvelSimDataExtractor::~OrvelSimDataExtractor() = default;

int OrvelSimDataExtractor::GetAnalysisKind() const
{
    return setup_ ? setup_->GetAnalysisKind() : kAnalysisUnknown;
}

bool OrvelSimDataExtractor::IsHarmonicAnalysis() const
{
    switch (GetAnalysisKind()) {
    case kAnalysisHB:
    case kAnalysisTVNoise:
    case kAnalysisOSC:
    case kAnalysisPXF:
    case kAnalysisEnvelope: return true;
    default: return false;
    }
}

void OrvelSimDataExtractor::GetMonteCarloTrials(TrialTable&) const {}

bool OrvelSimDataExtractor::IsCategory(int category) const
{
    return category == kSParameterCategory && GetAnalysisKind() == kAnalysisLNA;
}

bool OrvelSimDataExtractor::HasMonteCarloData() const
{
    TrialTable trials;
    GetMonteCarloTrials(trials);
    return !trials.empty();
}

AString OrvelSimDataExtractor::GetSolutionName() const
{
    return setup_ ? setup_->GetName() : AString();
}

IReport* OrvelSimDataExtractor::CreateSParameterSmithReport(DesignInstanceBase* instance, const AString& designName,
                                                            IItem* resultsFolder)
{
    if (!instance) return nullptr;
    return instance->DoCreateNewReport(resultsFolder, kSmithChartDisplay, designName + AString(L" S Smith Chart "));
}

IReport* OrvelSimDataExtractor::CreateSmithToolReport(DesignInstanceBase* instance, const AString& designName)
{
    if (!instance) return nullptr;
    return instance->DoCreateNewReport(nullptr, kSmithChartDisplay, designName + AString(L" Smith Chart "));
}

Variable* OrvelSimDataExtractor::ResolveVariable(const AString& name) const
{
    if (Variable* v = localVariables_.ResolveVariable(name)) return v;
    return hostVariables_ ? hostVariables_->ResolveVariable(name) : nullptr;
}

void OrvelSimDataExtractor::GetVariables(std::vector<Variable*>& variables) const
{
    localVariables_.GetVariables(variables);
}

Variable* OrvelSimDataExtractor::AddLocalVariable(const AString& name)
{
    if (Variable* v = localVariables_.ResolveVariable(name)) return v;
    return localVariables_.AddVariable(name, 0.0, Units::kNoUnit);
}

// The stored sweeps do not depend on the report's context.
void OrvelSimDataExtractor::GetSweeps(std::vector<std::unique_ptr<Sweep>>& sweeps, int, const SimValueContext&, int,
                                      int) const
{
    sweeps.clear();
    const auto& defs = definitions_.empty() ? solutionDefinitions_ : definitions_;
    for (const SweepDefinition& d : defs)
        if (Sweep* s = d.CreateSweep(this)) sweeps.emplace_back(s);
}

// DC operating point -------------------------------------------------------------------------

void OrvelSimDataExtractor::GetDCNodeVoltages(const std::map<AString, AString>&, DCValues& values,
                                              DCAliases& aliases, DesignInstanceBase*)
{
    values.clear();
    aliases.clear();
}

void OrvelSimDataExtractor::GetDCBranchCurrents(const std::map<AString, AString>&, DCValues& values,
                                                DCAliases& aliases, DesignInstanceBase*)
{
    values.clear();
    aliases.clear();
}
