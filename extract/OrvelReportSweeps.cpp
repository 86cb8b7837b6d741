// Report sweeps: the special sweep of a report domain, one sweep per sweep definition of the
// analysis setup (made once, reused by name, parsed again after a run), the variables reports
// may use with them, and the sub-sweeps of the extractor's point sets kept in step.
#include "extract/OrvelSimDataExtractor.h"

#include <algorithm>

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimulationSetup.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/EditorServices.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "setups/AnalysisKind.h"
#include "setups/OrvelSimSetup.h"

namespace {

// Report domains whose sweeps the setup's definitions are checked against.
constexpr int kNoiseDomain = 55803;
constexpr int kTransferFunctionDomain = 55807;
// The calculation type of eye-diagram contexts: their x axis is time whatever the domain.
constexpr int kEyeDiagramCalculation = 12;

// The design of the extractor's solution manager, or null.
DesignBase* ManagerDesign(const BaseSolutionManager* manager)
{
    return manager ? dynamic_cast<DesignBase*>(manager->GetIDesign()) : nullptr;
}

// The design's own variables (its circuit's scope), or null.
IVariableServer* DesignScope(DesignBase* design)
{
    ICircuit* circuit = design ? design->GetICircuit() : nullptr;
    return circuit ? circuit->GetVariableScope() : nullptr;
}

// The variables a sweep definition's name and values resolve in while it lives: the design's,
// then the project's (no enclosing scope; the intrinsic variables are seen). A detached
// extractor's host variables stand for the design's.
class SweepScope : public IVariableServer {
public:
    SweepScope(const BaseSolutionManager* manager, const IVariableServer* detachedVariables) : names_(0, 1)
    {
        DesignBase* design = ManagerDesign(manager);
        Add(design ? DesignScope(design) : const_cast<IVariableServer*>(detachedVariables));
        if (design) Add(valueutils::GetProjectVariableServer(design));
    }
    Variable* ResolveVariable(const AString& name) const override
    {
        for (IVariableServer* s : servers_)
            if (Variable* v = s->ResolveVariable(name)) return v;
        return nullptr;
    }
    void GetVariables(std::vector<Variable*>& variables) const override { names_.GetVariables(variables); }

private:
    void Add(IVariableServer* server)
    {
        if (!server) return;
        servers_.push_back(server);
        names_.AddVariableServer(server);
    }

    std::vector<IVariableServer*> servers_;
    VariableNameSpace names_;
};

}  // namespace

std::vector<const SweepDefinition*> OrvelSimDataExtractor::GetReportSweepDefinitions() const
{
    std::vector<const SweepDefinition*> definitions;
    const auto& own = definitions_.empty() ? solutionDefinitions_ : definitions_;
    if (!own.empty()) {
        for (const SweepDefinition& d : own) definitions.push_back(&d);
        return definitions;
    }
    if (m_TheSolution) {
        if (OrvelBaseSimulationSetup* setup = m_TheSolution->GetSimulationSetup())
            definitions = setup->GetSweepDefinitions();
    } else if (setup_) {
        std::vector<SweepDefinition*> held;
        setup_->GetSweepDefinitions(held);
        definitions.assign(held.begin(), held.end());
    }
    std::erase(definitions, nullptr);
    return definitions;
}

bool OrvelSimDataExtractor::IsSweepAllowedInDomain(const AString& name, int domain) const
{
    return IsSweepAllowedInDomain(GetAnalysisKind(), name, domain);
}

bool OrvelSimDataExtractor::IsSweepAllowedInDomain(int analysisKind, const AString& name, int domain)
{
    switch (analysisKind) {
    case kAnalysisOSC: return !(name.EqualsNoCase(AString(L"Fnoi")) && domain != kNoiseDomain);
    case kAnalysisTVNoise: return !(name.EqualsNoCase(AString(val::kIntrinsicF)) && domain != kNoiseDomain);
    case kAnalysisPXF: return !(name.EqualsNoCase(AString(val::kIntrinsicF)) && domain != kTransferFunctionDomain);
    default: return true;
    }
}

const wchar_t* OrvelSimDataExtractor::GetSpecialSweepName(int domain)
{
    switch (domain) {
    case 1:
    case 55808:
    case 55809: return val::kIntrinsicTime;
    case 2:
    case 55802: return val::kIntrinsicSpectrum;
    case 8: return val::kIntrinsicBudgetIndex;
    case 9: return val::kIntrinsicIndex;
    default: return nullptr;
    }
}

int OrvelSimDataExtractor::AddSpecialSweep(std::vector<SweepBase*>& sweeps, const SimValueContext& context)
{
    const wchar_t* name = GetSpecialSweepName(context.GetDomainID());
    if (!name && context.GetCalculationType() == kEyeDiagramCalculation) name = val::kIntrinsicTime;
    int units = Units::kNoUnit;
    if (name == val::kIntrinsicTime)
        units = 48;
    else if (name == val::kIntrinsicSpectrum)
        units = 0;
    if (name)
        if (SweepBase* sweep = CreateSpecialSweep(AString(name), 1, units)) sweeps.push_back(sweep);
    return static_cast<int>(sweeps.size());
}

int OrvelSimDataExtractor::GetReportSweeps(std::vector<SweepBase*>& sweeps, int, const SimValueContext* context, int,
                                           bool)
{
    const SimValueContext copy(context);
    sweeps.clear();
    AddSpecialSweep(sweeps, copy);
    if (!BaseSimDataExtractor::GetSweeps().empty())
        RebuildSweepsFromDefinitions(sweeps, copy, false);
    else
        BuildSweepsFromDefinitions(sweeps, copy);
    return static_cast<int>(sweeps.size());
}

void OrvelSimDataExtractor::BuildSweepsFromDefinitions(std::vector<SweepBase*>& sweeps, const SimValueContext& context)
{
    for (const SweepDefinition* definition : GetReportSweepDefinitions()) {
        if (!IsSweepAllowedInDomain(definition->GetVariableName(), context.GetDomainID())) continue;
        if (SweepBase* sweep = CreateSweepForDefinition(*definition)) sweeps.push_back(sweep);
    }
}

void OrvelSimDataExtractor::RebuildSweepsFromDefinitions(std::vector<SweepBase*>& sweeps,
                                                         const SimValueContext& context, bool reparse)
{
    for (const SweepDefinition* definition : GetReportSweepDefinitions()) {
        const AString& name = definition->GetVariableName();
        if (!IsSweepAllowedInDomain(name, context.GetDomainID())) continue;
        SweepBase* found = GetSweep(name);
        if (!found) {
            if (SweepBase* sweep = CreateSweepForDefinition(*definition)) sweeps.push_back(sweep);
            continue;
        }
        sweeps.push_back(found);
        auto* sweep = dynamic_cast<Sweep*>(found);
        if (!reparse || !sweep) continue;
        // The values may name the design's and the project's variables.
        SweepScope scope(GetISolutionMgr(), hostVariables_);
        definition->ParseSweepData(*sweep, true);
        AttachSweepToPointSets(sweep);
    }
}

SweepBase* OrvelSimDataExtractor::CreateSweepForDefinition(const SweepDefinition& definition)
{
    const AString& name = definition.GetVariableName();
    SweepScope scope(GetISolutionMgr(), hostVariables_);
    std::unique_ptr<Sweep> sweep;
    if (scope.ResolveVariable(name) || Value::IsIntrinsicVariableName(name)) {
        sweep.reset(definition.CreateSweep(&scope, true));
    } else {
        // A variable no design or project defines (a netlist parameter, say): the extractor
        // keeps one of its own so that reports can name it.
        // A definition that gives no points makes no variable.
        Sweep points(name, Units::kNoUnit);
        if (!definition.ParseSweepData(points, true)) return nullptr;
        Variable* variable = AddLocalVariable(name);
        if (!variable) return nullptr;
        sweep = std::make_unique<Sweep>(variable, variable->GetUnits());
        if (!definition.ParseSweepData(*sweep, true)) sweep.reset();
    }
    if (!sweep) return nullptr;
    return AddSweep(std::move(sweep));
}

void OrvelSimDataExtractor::AttachSweepToPointSets(SweepBase* sweep)
{
    if (!sweep) return;
    for (const auto& set : GetSolutionPointSets()) {
        if (set->ChangeSweep(sweep) > 0) continue;
        if (!IsSweepAllowedInDomain(sweep->GetName(), set->GetSimValueContext().GetDomainID())) continue;
        set->AddSubsweep(Subsweep{sweep->GetName(), sweep->GetValues(), sweep});
    }
}

void OrvelSimDataExtractor::RemoveStaleSubsweeps(SolutionPointSet* pointSet)
{
    if (!pointSet) return;
    const int domain = pointSet->GetSimValueContext().GetDomainID();
    const std::vector<const SweepDefinition*> definitions = GetReportSweepDefinitions();
    for (const auto& sweep : BaseSimDataExtractor::GetSweeps()) {
        // A domain's special sweep comes from no definition: it stays the report's axis.
        if (sweep->IsSpecialSweep()) continue;
        const bool defined = std::any_of(definitions.begin(), definitions.end(), [&](const SweepDefinition* d) {
            return d->GetVariableName().EqualsNoCase(sweep->GetName()) && IsSweepAllowedInDomain(sweep->GetName(), domain);
        });
        if (!defined) pointSet->RemoveAssociatedSubsweep(sweep.get());
    }
}

void OrvelSimDataExtractor::RebuildPointSetSweeps()
{
    // The list of point sets does not change here; the point sets' sub-sweeps do.
    for (const auto& set : GetSolutionPointSets()) {
        std::vector<SweepBase*> sweeps;
        RebuildSweepsFromDefinitions(sweeps, set->GetSimValueContext(), true);
        RemoveStaleSubsweeps(set.get());
    }
}

int OrvelSimDataExtractor::GetSweepVariables(std::vector<Variable*>& variables, int reportType,
                                             const SimValueContext* context)
{
    std::vector<Variable*> candidates;
    if (OrvelBaseSimulationSetup* setup = m_TheSolution ? m_TheSolution->GetSimulationSetup() : nullptr)
        setup->GetVariables(candidates, reportType, context ? context->GetDomainID() : 0);
    m_LocalVariables.GetVariables(candidates);

    std::vector<SweepBase*> sweeps;
    GetReportSweeps(sweeps, reportType, context, 0, true);
    std::vector<Variable*> swept;
    for (const SweepBase* sweep : sweeps) {
        Variable* first = sweep ? sweep->GetVariable() : nullptr;
        if (!first) continue;
        auto it = std::find_if(candidates.begin(), candidates.end(),
                               [&](const Variable* c) { return c && c->GetName().EqualsNoCase(first->GetName()); });
        if (it == candidates.end()) continue;
        swept.push_back(*it);
        candidates.erase(it);
    }
    variables.insert(variables.end(), swept.begin(), swept.end());
    for (Variable* candidate : candidates) {
        if (!candidate) continue;
        const auto uses = [&](const Variable* s) {
            return candidate->UsesVariable(s) || candidate->GetVariableValue().UsesVariable(s);
        };
        if (std::any_of(swept.begin(), swept.end(), uses))
            variables.push_back(candidate);
    }
    return static_cast<int>(variables.size());
}
