/*
 * Answers questions about one analysis by looking up the design's data block under this setup's
 * own name at each call, so the two names must stay equal; SolutionWasRenamed keeps them in step.
 * The netlist path goes from BuildRunNetlist through InsertIntoNetlist, which adds the block's
 * statements, and RunForInstance hands a finished text to the engine manager. An empty text is the
 * sign of failure along that path. The solution table holds a default solution and the alteration
 * solutions, which UpdateAlterSolutions brings in line with the alter block.
 */
#include "engine/OrvelSimulationSetup.h"

#include <map>

#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSolution.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/solution/EngineManager.h"
#include "platform/host/solution/HBLNAFreqSolutionDefinition.h"
#include "platform/host/values/VariableValues.h"
#include "setups/AlterDataBlock.h"
#include "setups/OrvelSimSetup.h"
#include "setups/OrvelSimSetupMgr.h"

namespace {
const char* const kSource = "OrvelSimulationSetup";
}  // namespace

OrvelSimulationSetup::OrvelSimulationSetup(BaseSolutionManager* manager, long id, long versionID)
    : OrvelBaseSimulationSetup(manager, id, versionID)
{
}

// The default solution is made first and then added to the table with no command. The calls to
// CreateDefaultSolution and GetSolution depend on `manager` only through the base class, so a null
// manager is reported but does not stop construction.
OrvelSimulationSetup::OrvelSimulationSetup(BaseSolutionManager* manager, const AString& name)
    : OrvelBaseSimulationSetup(manager, name)
{
    BRV_ASSERT_TEXT(kSource, manager, "solMgr");
    CreateDefaultSolution(name);
    if (BRV_ASSERT_TEXT(kSource, GetSolution(), "sol")) AddSolution(GetSolution(), nullptr);
}

OrvelSimulationSetup::~OrvelSimulationSetup() = default;

// Unlike the constructor that takes a name, this does not call AddSolution itself.
BaseSolution* OrvelSimulationSetup::CreateSolution(long id, long versionID)
{
    auto* solution = new OrvelSolution(this, id, versionID);
    SetSolution(solution);
    return solution;
}

void OrvelSimulationSetup::CreateDefaultSolution(const AString& name) { SetSolution(new OrvelSolution(this, name)); }

// Null has several causes: no manager, a design of another kind, no setup manager, no block of
// this name, or a block that is not a COrvelSimSetup. Callers have to test for it each time, since
// the block is not cached.
COrvelSimSetup* OrvelSimulationSetup::GetSimSetup() const
{
    OrvelSolutionMgr* manager = GetSolutionManager();
    auto* design = manager ? dynamic_cast<COrvelSimDesign*>(manager->GetDesign()) : nullptr;
    if (!design || !design->GetSetupMgr()) return nullptr;
    return dynamic_cast<COrvelSimSetup*>(design->GetSetupMgr()->GetByName(GetName()));
}

// The answer is the size of the whole vector, including what the caller had in it: if the block
// appends 3 variables to 2 already there, it is 5. Without a block it is the incoming size.
int OrvelSimulationSetup::GetIntrinsicVariables(std::vector<Variable*>& variables)
{
    if (COrvelSimSetup* setup = GetSimSetup()) setup->GetIntrinsicVariables(variables);
    return static_cast<int>(variables.size());
}

AString OrvelSimulationSetup::GetSimSetupTypeName() const
{
    COrvelSimSetup* setup = GetSimSetup();
    return setup ? setup->GetTypeName() : AString();
}

// Without a data block the text stays as it was. When the block fails, the cleared text makes
// BuildRunNetlist answer 0, and RunForInstance turns an empty text away with status 1.
void OrvelSimulationSetup::InsertIntoNetlist(AString& netlist)
{
    // A statement that cannot be built leaves no netlist: nothing is simulated with it.
    if (COrvelSimSetup* setup = GetSimSetup(); setup && !setup->InsertIntoNetlist(netlist)) netlist.clear();
}

// Without a data block the base class decides the kind, rather than a fixed value chosen here.
int OrvelSimulationSetup::GetAnalysisKind()
{
    COrvelSimSetup* setup = GetSimSetup();
    return setup ? setup->GetAnalysisKind() : OrvelBaseSimulationSetup::GetAnalysisKind();
}

AString OrvelSimulationSetup::GetOutputFilterText(int filter)
{
    COrvelSimSetup* setup = GetSimSetup();
    return setup ? setup->GetOutputFilterText(filter) : AString();
}

AString OrvelSimulationSetup::GetHarmonicsText()
{
    COrvelSimSetup* setup = GetSimSetup();
    return setup ? setup->GetHarmonicsText() : AString();
}

bool OrvelSimulationSetup::IsGroupDelayEnabled()
{
    COrvelSimSetup* setup = GetSimSetup();
    return setup && setup->IsGroupDelayEnabled();
}

bool OrvelSimulationSetup::IsNoiseEnabled()
{
    COrvelSimSetup* setup = GetSimSetup();
    return setup && setup->IsNoiseEnabled();
}

bool OrvelSimulationSetup::HasInputNoiseProbe()
{
    COrvelSimSetup* setup = GetSimSetup();
    return setup && setup->HasInputNoiseProbe();
}

bool OrvelSimulationSetup::UsesFrequencySweepInitialGuess()
{
    COrvelSimSetup* setup = GetSimSetup();
    return setup && setup->UsesFrequencySweepInitialGuess();
}

bool OrvelSimulationSetup::IsLoadPullEnabled()
{
    COrvelSimSetup* setup = GetSimSetup();
    return setup && setup->IsLoadPullEnabled();
}

// Without a data block the caller's vector is left as passed in, not cleared. The sideband and
// probe name methods below treat their output arguments the same way.
void OrvelSimulationSetup::GetMaxHarmonics(std::vector<int>& harmonics)
{
    if (COrvelSimSetup* setup = GetSimSetup()) setup->GetMaxHarmonics(harmonics);
}

void OrvelSimulationSetup::GetSidebandList(std::vector<AString>& sidebands)
{
    if (COrvelSimSetup* setup = GetSimSetup()) setup->GetSidebandList(sidebands);
}

void OrvelSimulationSetup::GetInputProbeNames(AString& name, AString& netlistName, bool& namesPort)
{
    if (COrvelSimSetup* setup = GetSimSetup()) setup->GetInputProbeNames(name, netlistName, namesPort);
}

void OrvelSimulationSetup::GetOutputProbeNames(AString& name, AString& netlistName)
{
    if (COrvelSimSetup* setup = GetSimSetup()) setup->GetOutputProbeNames(name, netlistName);
}

// The block fills a vector of non-const pointers, which C++ does not convert to a vector of const
// ones, hence the copy through `own`. Only pointers are copied, so the definitions themselves are
// shared with the block's answer.
std::vector<const SweepDefinition*> OrvelSimulationSetup::GetSweepDefinitions() const
{
    std::vector<const SweepDefinition*> out;
    if (COrvelSimSetup* setup = GetSimSetup()) {
        std::vector<SweepDefinition*> own;
        setup->GetSweepDefinitions(own);
        out.assign(own.begin(), own.end());
    }
    return out;
}

// `result` also stays untouched when the table holds no OrvelSolution, so a caller should set it
// to a nonzero value beforehand, as OrvelSimSolutionMgr does with 2.
ISolution* OrvelSimulationSetup::FindSolutionForDefinition(const ISolutionDefinition* definition, long& result)
{
    const auto* frequencies = dynamic_cast<const CHBLNAFreqSolutionDefinition*>(definition);
    if (!frequencies) return nullptr;
    for (const auto& entry : GetSolutions()) {
        auto* solution = dynamic_cast<OrvelSolution*>(entry.second);
        if (!solution) continue;
        result = solution->MatchesDefinition(frequencies);
        if (result == 0) return solution;
    }
    return nullptr;
}

bool OrvelSimulationSetup::MatchesDefinitionData(const ISolutionDefinition* definition) const
{
    COrvelSimSetup* setup = GetSimSetup();
    const auto* frequencies = dynamic_cast<const CHBLNAFreqSolutionDefinition*>(definition);
    return setup && frequencies && setup->MatchesDefinitionData(frequencies->GetDefinitionBlock());
}

int OrvelSimulationSetup::BuildRunNetlist(IDesignInstance* instance, AString& netlist, int experimentKind,
                                          const SolutionVariationKey& key)
{
    auto* product = dynamic_cast<COrvelSimDesignInstance*>(instance);
    if (product && netlist.IsEmpty()) {
        // BuildNetlist takes a pointer to a key that is not const, so it gets a copy and the
        // caller's key cannot change.
        SolutionVariationKey runKey(key);
        product->BuildNetlist(netlist, experimentKind, &runKey, nullptr, this);
        InsertIntoNetlist(netlist);
    }
    return netlist.GetLength();
}

// Compares the names the alter block asks for with the solutions present, then adds and deletes
// the difference. For setup "HB1" with entries "a" and "b" and solutions "HB1_a" and "HB1_c",
// "HB1_a" is kept, "HB1_b" is added and "HB1_c" is deleted.
void OrvelSimulationSetup::UpdateAlterSolutions(BrevixCommand* command)
{
    COrvelSimSetup* setup = GetSimSetup();
    if (!BRV_ASSERT_TEXT(kSource, setup, "setup")) return;
    const AString alterName = setup->GetAlterBlockName();
    OrvelSolutionMgr* manager = GetSolutionManager();
    auto* design = manager ? dynamic_cast<COrvelSimDesign*>(manager->GetDesign()) : nullptr;
    if (!BRV_ASSERT_TEXT(kSource, design, "design")) return;

    std::map<AString, AString> wanted;
    // If no alter block is named, or the name leads to no CAlterDataBlock, `wanted` stays empty
    // and every solution but the default one is removed.
    if (COrvelSimSetupMgr* setups = design->GetSetupMgr(); setups && !alterName.IsEmpty()) {
        if (auto* alter = dynamic_cast<CAlterDataBlock*>(setups->GetByName(alterName))) {
            std::vector<CAlterDataBlock::Alteration> entries;
            alter->GetAlterations(entries);
            for (const auto& [entry, text] : entries)
                wanted[AString::Format(L"%s_%s", GetName(), entry)] = entry;
        }
    }
    // Deletions are collected first and made after the loop, so the table is not changed while it
    // is being walked.
    std::vector<BaseSolution*> removals;
    for (const auto& [id, solution] : GetSolutions()) {
        if (solution == GetSolution()) continue;
        const auto found = wanted.find(solution->GetName());
        // Erasing a name once it is found leaves just the missing ones in `wanted`. A second
        // solution of the same name no longer finds it and is removed.
        if (found != wanted.end())
            wanted.erase(found);
        else
            removals.push_back(solution);
    }
    for (const auto& [name, entry] : wanted) {
        auto* solution = new OrvelSolution(this, name);
        // A refused solution still belongs to this method and is deleted here; the other entries
        // are still tried.
        if (!AddSolution(solution, command)) {
            delete solution;
            continue;
        }
        solution->SetAlterationName(entry);
    }
    for (BaseSolution* solution : removals) DeleteSolution(solution, command);
}

void OrvelSimulationSetup::SolutionWasRenamed(const AString& oldName, const AString& newName)
{
    if (GetName() != oldName) return;
    // The alteration solutions carry the setup's name ("<setup>_<entry>"): they keep their
    // entries, and with them their results.
    const AString prefix = oldName + L"_";
    // The prefix is built before this call, so it still holds the old name even if `oldName`
    // refers to this setup's own. Renaming "HB1" to "HB2" turns "HB1_a" into "HB2_a": the prefix
    // has 4 characters and Mid(4) gives "a". The underscore keeps a name such as "HB10_a" from
    // matching.
    SetName(newName);
    for (const auto& [id, solution] : GetSolutions())
        if (solution != GetSolution() && solution->GetName().StartsWith(prefix))
            solution->SetName(newName + L"_" + solution->GetName().Mid(static_cast<int>(prefix.size())));
}

bool OrvelSimulationSetup::RunForInstance(DesignInstanceBase* instance, int& status, const AString& netlist, long,
                                          long, const AString&)
{
    if (netlist.IsEmpty()) {
        status = 1;
        return false;
    }
    AString reason(L"the product has no engine manager");
    if (EngineManager* engine = EngineManagerOf(instance)) {
        const SolutionVariationKey key = PrepareDefaultVariation(instance);
        // `runId` starts at 0 so that a nonzero value afterwards shows that a run was made. This
        // separates a run that failed, which is not reported again below, from one that never
        // started.
        long runId = 0;
        const RunStatusType result = engine->AnalyzeBlocking(instance, this, netlist, key, nullptr, false, &runId);
        status = result == kRunStatusSucceeded ? 0 : 2;
        // A run that was made shows its own end; one the product could not make is told here.
        if (status == 0 || runId != 0) return status == 0;
        reason = AString(L"no simulator engine is available to this build, so nothing was simulated");
    }
    status = 2;
    // A null instance gives no desktop and so no window, which means the message code below uses
    // `instance` only when it is not null.
    IDesktop* desktop = instance ? instance->GetInstanceDesktop() : nullptr;
    if (MessageWindow* window = desktop ? desktop->GetMessageHandler() : nullptr) {
        BrevixMessage m(BrevixMessage::kError, 0, 0, 0, 0);
        m.SetMessageText(AString::Format(L"Analysis of setup '%s' of '%s' did not run: %s.", GetName(),
                                         instance->GetInstanceName(), reason));
        window->Post(m);
    }
    return false;
}

// The name of an alteration solution, such as "HB1_a", gives null here, since only the setup's own
// name is compared.
OrvelBaseSolution* OrvelSimulationSetup::GetISolution(const AString& name, bool)
{
    return name.EqualsNoCase(GetName()) ? GetSolution() : nullptr;
}
