// The product manager's answer to the host's solution requests: the solution of a matching
// setup, a run of it, or a new setup made for a harmonic-balance or linear network frequency
// definition.
#include "engine/OrvelSimSolutionMgr.h"

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/solution/HBLNAFreqSolutionDefinition.h"
#include "platform/host/values/Units.h"
#include "setups/HBnToneSetup.h"
#include "setups/LNASetup.h"
#include "setups/OrvelSimSetupCmds.h"
#include "setups/OrvelSimSetupMgr.h"

namespace {

const char* const kSource = "OrvelSimSolutionMgr";

// The design's instance showing that design variation, or null.
IDesignInstance* InstanceForVariation(DesignBase* design, const AString& variationKey)
{
    if (!design) return nullptr;
    // The first match in list order wins. An instance that is not a DesignInstanceBase offers no
    // key to compare here and is passed over.
    for (const auto& instance : design->GetDesignInstances()) {
        const auto* base = dynamic_cast<const DesignInstanceBase*>(instance.get());
        if (base && base->GetCurrentVariationKey() == variationKey) return instance.get();
    }
    return nullptr;
}

}  // namespace

OrvelSimSolutionMgr::OrvelSimSolutionMgr(COrvelSimDesign* design) : OrvelSolutionMgr(design) {}

// Works in two stages: it looks for a setup whose solution matches the definition and already has
// results, then, if `simulate` is set, runs that setup or a new one. `status` starts as failed, so
// the null returns below need not set it; it becomes succeeded for stored results, or whatever the
// run reports.
ISolution* OrvelSimSolutionMgr::GetISolution(const AString& variationKey, ISolutionDefinition* definition,
                                             IDesignInstance* instance, RunStatusType& status, bool simulate)
{
    status = kRunStatusFailed;
    OrvelBaseSimulationSetup* matching = nullptr;
    for (const auto& [id, entry] : GetSetupTable(kMainTable)) {
        auto* setup = dynamic_cast<OrvelBaseSimulationSetup*>(entry.setup);
        if (!setup) continue;
        // FindSolutionForDefinition can leave `result` untouched, as OrvelSimulationSetup does for
        // other kinds of definition, so it starts nonzero; 0 is the answer that means a match.
        long result = 2;
        ISolution* found = setup->FindSolutionForDefinition(definition, result);
        if (!found || result != 0) continue;
        matching = setup;
        auto* solution = dynamic_cast<OrvelBaseSolution*>(found);
        // The results must exist for this variation and for the solution's present version. A
        // match without them still ends the search: its setup stays in `matching`, so a run reuses
        // it and no second setup is made for the same definition.
        if (solution && solution->HasVariationResultFile(variationKey, solution->GetVersionID())) {
            status = kRunStatusSucceeded;
            return found;
        }
        break;
    }
    if (!simulate) return nullptr;

    auto* design = dynamic_cast<DesignBase*>(GetIDesign());
    bool foundForKey = true;
    // An instance passed by the caller takes precedence over the key. Without one the key is
    // looked up, and the design's first instance stands in if none shows that key.
    if (!instance) instance = InstanceForVariation(design, variationKey);
    if (!instance) {
        foundForKey = false;
        if (design && !design->GetDesignInstances().empty()) instance = design->GetDesignInstances().front().get();
    }
    if (!instance) return nullptr;
    if (!matching) {
        matching = dynamic_cast<OrvelBaseSimulationSetup*>(CreateSetupForDefinition(definition, instance));
        if (!BRV_ASSERT_TEXT(kSource, matching, "matching_setup")) return nullptr;
    }
    auto* hierarchy = static_cast<IHierarchyDesignInstance*>(instance->GetInterface(kIHierarchyDesignInstanceId));
    if (!BRV_ASSERT_TEXT(kSource, hierarchy, "iHierarchyDesInst")) return nullptr;
    // The instance's own netlist; the run completes it with the setup's statements. The
    // instance found for another key runs with its own variation.
    (void)foundForKey;
    const AString text = hierarchy->GetInstanceNetlistText(0);
    int runStatus = kRunStatusFailed;
    ISolution* solution = matching->SimulateWithNetlist(instance, runStatus, text);
    status = static_cast<RunStatusType>(runStatus);
    return solution;
}

ISimulationSetup* OrvelSimSolutionMgr::CreateSetupForDefinition(ISolutionDefinition* definition,
                                                                IDesignInstance* instance)
{
    const auto* frequencies = dynamic_cast<const CHBLNAFreqSolutionDefinition*>(definition);
    auto* design = dynamic_cast<COrvelSimDesign*>(GetDesign());
    if (!frequencies || !design || !design->GetSetupMgr()) return nullptr;
    // The unique_ptr owns the block until release() hands it to the command, so the early return
    // for a block that is no COrvelSimSetup frees it.
    std::unique_ptr<CDataBlock> block(design->CreateSetupForKeyword(frequencies->GetAnalysisKeyword()));
    auto* setup = dynamic_cast<COrvelSimSetup*>(block.get());
    if (!setup) return nullptr;

    COrvelSimSetupMgr* setups = design->GetSetupMgr();
    AString name = frequencies->GetName();
    // `name` is changed in place; the changed text both names the block and finds the setup at the
    // end.
    setups->MakeUniqueName(name);
    setup->SetName(name);
    setup->EnsureSimulationSetup();
    setup->SetSweepDefinitions(frequencies->GetSweepDefinitions());
    if (auto* lna = dynamic_cast<CLNASetup*>(setup))
        lna->ApplyDefinitionData(frequencies->GetDefinitionBlock());
    else if (auto* hb = dynamic_cast<CHBnToneSetup*>(setup))
        hb->ApplyDefinitionData(frequencies->GetDefinitionBlock());

    // The block has its name, sweeps and definition data before the command receives it. The
    // design variables are handed the same command, so that loop has to come before ExecCommand.
    auto* command = new COrvelAddSimSetupCmd(instance, block.release(), setups);
    for (const auto& [variable, value] : frequencies->GetDesignVariables())
        design->EnsureDesignVariable(variable, value, Units::kNoUnit, command);
    design->ExecCommand(command);
    design->Synchronize(nullptr);
    return GetISimulationSetup(name, false, false);
}
