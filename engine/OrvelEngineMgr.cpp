/*
 * Turns run requests into keys, starts simulations through the host's EngineManager and supplies
 * the runs and their netlists. CollectRunKeys readies the variations and lists the keys; Simulate
 * takes such keys, notes the varied variable names for experiments and passes the call on to the
 * base class. The names sit in a map keyed by instance pointer, which COrvelEngineRun reads
 * through GetSolverInfo when it publishes results. An entry must be dropped with ForgetSolverInfo
 * when its instance goes, or a later instance at the same address would inherit it.
 */
#include "engine/OrvelEngineMgr.h"

#include "engine/OrvelEngineRun.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/values/VariableValues.h"

#include <algorithm>
#include <new>

namespace {

constexpr const char* kSource = "OrvelEngineMgr";

// Experiment codes of the host whose runs store solver information, and the run status a
// found run of experiment 6 must have for it to be stored again.
constexpr int kExperimentsStoringNames[] = {2, 3, 4};
constexpr int kExperimentAlwaysSecondFlag = 6;

// A key that names a setup and a well-formed design-variation key text.
bool IsValidVariationDataKey(const SolutionVariationKey& key)
{
    // The parsed entries are thrown away; only whether the text parses matters. A key without a
    // setup is refused before parsing.
    std::vector<std::pair<AString, AString>> entries;
    return key.GetSimSetupKey() != SolutionVariationKey::kInvalidID &&
           varkey::Parse(key.GetDesignVariationKey(), entries);
}

// Null at any step, or a solution manager of another type, gives null, so callers need to test
// only the result.
OrvelSolutionMgr* SolutionsOf(IDesignInstance* instance)
{
    auto* base = dynamic_cast<DesignInstanceBase*>(instance);
    DesignBase* design = base ? base->GetDesignBase() : nullptr;
    return design ? dynamic_cast<OrvelSolutionMgr*>(design->GetISolutionMgr()) : nullptr;
}

}  // namespace

COrvelEngineMgr::COrvelEngineMgr(FactoryBase* factory) : EngineManager(factory) {}

COrvelEngineMgr::~COrvelEngineMgr() { mCurrentPellarinSolverInfo.clear(); }

bool COrvelEngineMgr::Simulate(IDesignInstance* instance, const std::vector<SolutionVariationKey>& keys, bool a,
                               bool secondFlag, long& runId, bool b, id::Experiment experiment, const AString& text,
                               long c, long d)
{
    // An id that matches no run gives null, which counts as a new run below and not as an error.
    EngineRun* found = FindEngineRun(runId);
    if (auto* run = dynamic_cast<COrvelEngineRun*>(found); run && run->IsStopped()) return false;

    // Stays empty when there are no keys or the first one is malformed. The empty list can still
    // be stored, and GetSolverInfo then answers true with no names.
    std::vector<AString> names;
    if (!keys.empty()) {
        // Only the first key is read; variables that appear just in later keys are not noted.
        const SolutionVariationKey first = keys.front();
        if (IsValidVariationDataKey(first)) {
            const VariationKeyVariableServer server(first.GetDesignVariationKey());
            std::vector<Variable*> variables;
            server.GetVariables(variables);
            for (const Variable* variable : variables) names.push_back(variable->GetName());
        }
    }
    const int code = static_cast<int>(experiment);
    if (std::find(std::begin(kExperimentsStoringNames), std::end(kExperimentsStoringNames), code) !=
        std::end(kExperimentsStoringNames)) {
        // A call that continues an existing run keeps the names stored at its start.
        if (!found) mCurrentPellarinSolverInfo[instance] = names;
    } else if (code == kExperimentAlwaysSecondFlag) {
        secondFlag = true;
        if (found)
            BRV_ASSERT_TEXT(kSource, mCurrentPellarinSolverInfo.count(instance) != 0,
                            "infoIter != mCurrentPellarinSolverInfo.end()");
        // For experiment 6 a new or still waiting run stores its names afresh, while a found run
        // in any other status keeps the earlier ones.
        if (!found || found->GetStatus() == kRunStatusWaiting) mCurrentPellarinSolverInfo[instance] = names;
    }
    return EngineManager::Simulate(instance, keys, a, secondFlag, runId, b, experiment, text, c, d);
}

// The key is not used: the run begins with an empty SolutionVariationKey.
EngineRun* COrvelEngineMgr::CreateEngineRun(IDesignInstance*, const SolutionVariationKey&) { return NewEngineRun(); }

// A failed allocation gives null instead of throwing, so callers must test the result.
EngineRun* COrvelEngineMgr::NewEngineRun() { return new (std::nothrow) COrvelEngineRun(this); }

bool COrvelEngineMgr::GetRunNetlist(IDesignInstance* instance, const SolutionVariationKey& key, ISimulationSetup*,
                                    EngineRun* run, AString& netlist)
{
    auto* own = dynamic_cast<COrvelEngineRun*>(run);
    if (!BRV_ASSERT_TEXT(kSource, own, "dynamic_cast<COrvelEngineRun*>(run)")) return false;
    if (own->IsStopped()) return false;
    // Notes how many messages the windows hold before the netlist is built. Errors posted while
    // building then count in ShowedErrors, which makes OnJobDone fail the run; marking later would
    // miss them.
    own->MarkMessages();
    // Comes before the setup lookup, because a slave run with its text already filled needs no
    // setup.
    if (!netlist.IsEmpty() && own->GetMasterRun()) return true;
    OrvelSolutionMgr* solutions = SolutionsOf(instance);
    OrvelSimulationSetup* setup = solutions ? solutions->FindSimulationSetup(key.GetSimSetupKey()) : nullptr;
    if (!setup) return false;
    // A setup whose statement cannot be built gives no netlist: the run does not start.
    if (dynamic_cast<COrvelSimDesignInstance*>(instance) && netlist.IsEmpty())
        return setup->BuildRunNetlist(instance, netlist, run->GetExperimentKind(), key) > 0;
    // Reached when the text was already filled or the instance is of another type; netlist is left
    // as it came, even if empty.
    return true;
}

// Appends to keys without clearing them, and adds nothing when the instance or its solution
// manager is not of the expected type.
void COrvelEngineMgr::CollectRunKeys(const RunRequest& request, std::vector<SolutionVariationKey>& keys)
{
    auto* instance = dynamic_cast<DesignInstanceBase*>(request.instance);
    OrvelSolutionMgr* solutions = SolutionsOf(request.instance);
    if (!instance || !solutions) return;
    const AString variation = instance->GetCurrentVariationKey();
    for (const auto& setup : solutions->GetSimulationSetups()) {
        // A single setup is chosen by id alone, so an inactive one can be run this way.
        if (request.kind == RunRequest::kSingleSetup && setup->GetID() != request.setupId) continue;
        if (request.kind == RunRequest::kNominalSetups && !setup->IsActive()) continue;
        // Every solution of the setup has its variation of the run ready before the run starts.
        setup->PrepareRunVariations(variation);
        keys.emplace_back(static_cast<int>(setup->GetID()), variation);
    }
}

SlaveEngineRun* COrvelEngineMgr::CreateSlaveEngineRun(const AString& cosimType)
{
    BRV_ASSERT_TEXT(kSource, cosimType.EqualsNoCase(AString(L"Tran")), "cosimType == \"Tran\"");
    auto* run = dynamic_cast<COrvelEngineRun*>(NewEngineRun());
    if (!run) return nullptr;
    run->SetRunID(NewRunID());
    // The run's destructor takes it out of tracking again.
    SetupTracking(true, run);
    return run;
}

bool COrvelEngineMgr::GetSolverInfo(const IDesignInstance* instance, std::vector<AString>& names) const
{
    // Uses find so that asking about an unknown instance does not create an empty entry.
    const auto found = mCurrentPellarinSolverInfo.find(instance);
    if (found == mCurrentPellarinSolverInfo.end()) return false;
    names = found->second;
    return true;
}
