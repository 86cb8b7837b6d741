/*
 * Answers the report system's questions about one solution, or about a bare analysis setup when no
 * solution is attached. Most answers start from m_TheSolution and fall back to setup_ when it is
 * null. CheckSolutionVersion keeps a small network solution of the design's ports in step with the
 * solution's version and lends it to the post-processor by raw pointer, so the post-processor must
 * let go before that solution is replaced or freed. Local variables belong to the extractor, are
 * stored with it, and come first when a name is resolved.
 */
#include "extract/OrvelSimDataExtractor.h"

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimulationSetup.h"
#include "module/IOrvelDesign.h"
#include "network/NetworkData.h"
#include "network/NetworkDataPostProcessor.h"
#include "network/NetworkModalSolution.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/schematic/PropClientFactory.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "setups/AnalysisKind.h"
#include "setups/OrvelSimSetup.h"

OrvelSimDataExtractor::OrvelSimDataExtractor(BaseSolutionManager* mgr, OrvelBaseSolution* the_solution)
    : HFSimDataExtractor(mgr, the_solution), m_TheSolution(the_solution)
{
    BRV_ASSERT(mgr && the_solution);
}

// m_TheSolution stays null here, and that is what the other methods test to recognise a detached
// extractor.
OrvelSimDataExtractor::OrvelSimDataExtractor(COrvelSimSetup* setup, const IVariableServer* hostVariables)
    : setup_(setup), hostVariables_(hostVariables)
{
}

OrvelSimDataExtractor::~OrvelSimDataExtractor()
{
    // The trace settings and the port network solution go first; the post-processor the
    // base holds only looks at the network solution through the map it was given.
    m_TransientSpan.reset();
    // The post-processor is held by shared pointer and may outlive this object, so its map of raw
    // pointers is emptied before the network solution is freed.
    if (CNetworkDataPostProcessor* processor = GetNetworkDataPostProcessor())
        processor->SetSolutions({}, true);
    m_NetworkSolution.reset();
}

COrvelSimSetup* OrvelSimDataExtractor::GetSimSetup() const
{
    // With a solution attached, setup_ is not consulted, even if the solution's setup is of
    // another type and the answer is null.
    if (!m_TheSolution) return setup_;
    auto* setup = dynamic_cast<OrvelSimulationSetup*>(m_TheSolution->GetSimulationSetup());
    return setup ? setup->GetSimSetup() : nullptr;
}

int OrvelSimDataExtractor::GetAnalysisKind() const
{
    COrvelSimSetup* setup = GetSimSetup();
    return setup ? setup->GetAnalysisKind() : kAnalysisUnknown;
}

ISolution* OrvelSimDataExtractor::GetISolution() const
{
    BRV_ASSERT(m_TheSolution);
    return m_TheSolution;
}

AString OrvelSimDataExtractor::GetSolutionDisplayName() const
{
    if (m_TheSolution) return m_TheSolution->GetGlobalSolutionName();
    return setup_ ? setup_->GetName() : AString();
}

bool OrvelSimDataExtractor::IsSolutionOfKind(int kind) const
{
    switch (kind) {
    case 1: return GetAnalysisKind() == kAnalysisTRAN;
    case 7: return GetAnalysisKind() == kAnalysisLNA;
    default: return false;
    }
}

AString OrvelSimDataExtractor::GetAnalysisName(int) const
{
    if (m_TheSolution) return m_TheSolution->GetAnalysisName();
    return GetAnalysisKindName(GetAnalysisKind());
}

bool OrvelSimDataExtractor::RefreshDefaultSweeps()
{
    std::vector<SweepBase*> sweeps;
    const SimValueContext context(3, 0, 2, 0, 1.0, 1.0);
    // Called for its side effect on the extractor's sweeps; the list itself is dropped.
    GetReportSweeps(sweeps, 0, &context, 1, false);
    return false;
}

void OrvelSimDataExtractor::ResetPointIteration()
{
    HFSimDataExtractor::ResetPointIteration();
    m_PointIndex = 0;
    // The post-processor's point-reset notification (it keeps no per-point state).
    if (CNetworkDataPostProcessor* processor = GetNetworkDataPostProcessor()) processor->Reserved2();
}

// The solution-version cache --------------------------------------------------------------------

void OrvelSimDataExtractor::CheckSolutionVersion()
{
    if (!m_TheSolution) return;
    const long version = m_TheSolution->GetVersionID();
    // Both conditions are needed: a matching version is no use while no network solution is held.
    // With version 4 cached and the solution at 5, the first call rebuilds and the next returns
    // here.
    if (version == m_CachedVersionID && m_NetworkSolution) return;
    // Must run before the map below is filled, because the map takes the raw pointer of the newly
    // built solution.
    BuildPortNetworkSolution();
    const std::map<AString, CNetworkDataSolution*> solutions{{AString(), m_NetworkSolution.get()}};
    if (CNetworkDataPostProcessor* processor = GetNetworkDataPostProcessor())
        processor->SetSolutions(solutions, true);
    else
        SetNetworkDataPostProcessor(std::make_shared<CNetworkDataPostProcessor>(solutions, true));
    m_CachedVersionID = version;
}

int OrvelSimDataExtractor::GetPortNamesByNumber(std::vector<AString>& names) const
{
    IOrvelDesign* design = m_TheSolution ? m_TheSolution->GetDesign() : nullptr;
    if (!design) return 0;
    std::vector<AString> ports;
    std::vector<AComplex> impedances;
    design->GetPortNamesAndImpedances(ports, impedances);
    // Appends without clearing, and the answer counts this design's ports alone: two names already
    // in the list and three ports give five names and the answer 3.
    names.insert(names.end(), ports.begin(), ports.end());
    return static_cast<int>(ports.size());
}

void OrvelSimDataExtractor::BuildPortNetworkSolution()
{
    std::vector<AString> ports;
    if (GetPortNamesByNumber(ports) == 0) return;
    // The post-processor must not keep looking at the solution being replaced.
    if (CNetworkDataPostProcessor* processor = GetNetworkDataPostProcessor()) processor->SetSolutions({}, true);
    // One mode for each port, so the matrices below have one row and column per port.
    m_NetworkSolution = std::make_unique<CNetworkModalSolution>(ports, std::vector<int>(ports.size(), 1));
    auto* point = dynamic_cast<CNetworkModalData*>(m_NetworkSolution->GetOrCreateDataPoint(1.0));
    if (!BRV_ASSERT_TEXT("OrvelSimDataExtractor", point != nullptr, "modal_test")) return;
    const int n = static_cast<int>(ports.size());
    // The values stand in for real results; the point exists so that quantity names can be
    // recognised for this set of ports. Two ports give 2 x 2 identity matrices and two ones for
    // the propagation constants and impedances.
    ComplexMatrix identity(n, n);
    for (int i = 0; i < n; ++i) identity(i, i) = AComplex(1.0, 0.0);
    point->SetSMatrix(&identity, true);
    point->SetYMatrix(&identity, true);
    point->SetZMatrix(&identity, true);
    ComplexVector ones(n, AComplex(1.0, 0.0));
    point->SetGamma(&ones, true);
    point->SetPortImpedance(&ones, true);
}

// Persistence ----------------------------------------------------------------------------------

namespace {
const wchar_t kLocalVariablesKey[] = L"LocalVariables";
}

bool OrvelSimDataExtractor::DesignFileWrite(io::CBlock& block) const
{
    // The key must match the one DesignFileRead looks up, or the variables are skipped when the
    // design is opened again.
    io::CBlock locals{AString(kLocalVariablesKey)};
    m_LocalVariables.WriteToBlock(locals);
    block << std::move(locals);
    return HFSimDataExtractor::DesignFileWrite(block);
}

bool OrvelSimDataExtractor::DesignFileRead(const io::CBlock& block)
{
    if (io::CBlockPtr locals = block.FindBlock(AString(kLocalVariablesKey))) {
        const PropClientFactory factory;
        AString error;
        // Read into a separate list and moved over only on success, so a failure part of the way
        // through cannot leave a mixture of old and new variables.
        PropList read;
        // The list's own answer is not used: a malformed list leaves the variables as they were.
        if (read.ReadFromBlock(*locals, error, &factory)) m_LocalVariables = std::move(read);
    }
    return HFSimDataExtractor::DesignFileRead(block);
}

// Value parser -----------------------------------------------------------------------------------

ValueBase* OrvelSimDataExtractor::ParseText(const AString& text, int defaultUnits, AString& error)
{
    // Variables are tried before the standard parse, so a variable's name wins over any other
    // reading of the text. The clone gives the caller a value of its own instead of the variable
    // held by its list.
    if (Variable* v = ResolveVariable(text)) return v->Clone();
    return IValueParser::ParseText(text, defaultUnits, error);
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

// Leaves the table as it is. HasMonteCarloData depends on this and answers false unless an
// override adds trials.
void OrvelSimDataExtractor::GetMonteCarloValues(TrialTable&) const {}

bool OrvelSimDataExtractor::IsCategory(int category) const
{
    return category == kSParameterCategory && GetAnalysisKind() == kAnalysisLNA;
}

bool OrvelSimDataExtractor::HasMonteCarloData() const
{
    // The Monte Carlo trials come with the solution's sweeps: list them for the default
    // context, then ask for the trial values.
    std::vector<std::unique_ptr<Sweep>> sweeps;
    GetSweeps(sweeps, 0, SimValueContext(3, 0, 2, 0, 1.0, 1.0), 1, 0);
    TrialTable trials;
    GetMonteCarloValues(trials);
    return !trials.empty();
}

Variable* OrvelSimDataExtractor::ResolveVariable(const AString& name) const
{
    if (Variable* v = m_LocalVariables.ResolveVariable(name)) return v;
    // A host server ends the search: its answer is returned even when null, and the design's
    // variables are not tried.
    if (hostVariables_) return hostVariables_->ResolveVariable(name);
    BaseSolutionManager* mgr = GetISolutionMgr();
    auto* design = mgr ? dynamic_cast<DesignBase*>(mgr->GetIDesign()) : nullptr;
    if (!design) return nullptr;
    std::vector<Variable*> variables;
    design->GetVariables(variables, false);
    // Names are compared ignoring case, and the first match in the design's order wins.
    for (Variable* v : variables)
        if (v && v->GetName().EqualsNoCase(name)) return v;
    return nullptr;
}

void OrvelSimDataExtractor::GetVariables(std::vector<Variable*>& variables) const
{
    // Lists the extractor's own variables only, so ResolveVariable can find names that do not
    // appear here.
    m_LocalVariables.GetVariables(variables);
}

Variable* OrvelSimDataExtractor::AddLocalVariable(const AString& name)
{
    // Looking first avoids a second entry of the same name and keeps the value the existing
    // variable has.
    if (Variable* v = m_LocalVariables.ResolveVariable(name)) return v;
    m_LocalVariables.AddVariableProp(Variable(name, 0.0, Units::kNoUnit));
    // Looked up again because the variable passed in was a temporary; the caller needs the one the
    // list holds.
    return m_LocalVariables.ResolveVariable(name);
}

// The stored sweeps do not depend on the report's context.
void OrvelSimDataExtractor::GetSweeps(std::vector<std::unique_ptr<Sweep>>& sweeps, int, const SimValueContext&, int,
                                      int) const
{
    // Emptied first, so a repeated call does not pile up sweeps. Definitions that give no sweep
    // are skipped: three definitions with one empty give two sweeps, so positions here need not
    // match those of the definitions.
    sweeps.clear();
    // The definitions the reports use: the extractor's own, else its solution's setup's.
    for (const SweepDefinition* d : GetReportSweepDefinitions())
        if (Sweep* s = d->CreateSweep(this)) sweeps.emplace_back(s);
}
