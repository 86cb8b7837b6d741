#include "extract/OrvelSimDataExtractor.h"

#include "setups/AnalysisKind.h"
#include "setups/OrvelSimSetup.h"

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
