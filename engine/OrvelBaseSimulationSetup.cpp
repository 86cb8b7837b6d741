/*
 * Ties a simulation setup to its default solution and to the solution variations its runs fill.
 * Before a run starts, the variation for the instance's current key is emptied or created; then
 * either the host base starts the run or a given netlist goes to the engine manager. The default
 * solution is known both here and to the host base, and SetSolution and ForgetSolution change the
 * two together. Saving writes that solution's ID and the output variables of a freshly built
 * catalog, and reading restores both. The short functions near the end give neutral answers that
 * the run and variable code above relies on.
 */
#include "engine/OrvelBaseSimulationSetup.h"

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "extract/OrvelDesignDataExtractor.h"
#include "module/CSCircuit.h"
#include "module/IOrvelDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "engine/OrvelSolutionVariation.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Factory.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/EngineManager.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/Value.h"

namespace {
const char* const kSource = "OrvelBaseSimulationSetup";
const wchar_t* const kDefaultSol = L"DefaultSol";
const wchar_t* const kCannedOutputVar = L"CannedOutputVar";

// Gives null for a manager of another kind or a design without this interface, so the design
// member can be null.
IOrvelDesign* DesignOf(BaseSolutionManager* manager)
{
    auto* product = dynamic_cast<OrvelSolutionMgr*>(manager);
    return product ? dynamic_cast<IOrvelDesign*>(product->GetDesign()) : nullptr;
}

// Returns a reference, so the empty key must be static to outlive the call. A null instance also
// ends up with the empty key.
const AString& VariationKeyOf(IDesignInstance* instance)
{
    static const AString kNone;
    const auto* base = dynamic_cast<const DesignInstanceBase*>(instance);
    return base ? base->GetCurrentVariationKey() : kNone;
}
}  // namespace

// The shared cell holds this setup's address until the destructor sets it to null, so a holder of
// the cell can tell that the setup is gone.
OrvelBaseSimulationSetup::OrvelBaseSimulationSetup(BaseSolutionManager* manager, const AString& name)
    : HierarchySimulationSetup(manager, name), m_self(std::make_shared<OrvelBaseSimulationSetup*>(this)),
      m_design(DesignOf(manager)),
      m_extractor(std::make_unique<OrvelDesignDataExtractor>(manager, this))
{
}

OrvelBaseSimulationSetup::OrvelBaseSimulationSetup(BaseSolutionManager* manager, long a, long b)
    : HierarchySimulationSetup(manager, a, b), m_self(std::make_shared<OrvelBaseSimulationSetup*>(this)),
      m_design(DesignOf(manager)),
      m_extractor(std::make_unique<OrvelDesignDataExtractor>(manager, this))
{
}

OrvelBaseSimulationSetup::~OrvelBaseSimulationSetup()
{
    // The extractor was given this setup when it was made, so it goes first, while the caches and
    // catalogs still exist.
    m_extractor.reset();
    m_catalogs.clear();
    m_firstCache.clear();
    m_secondCache.clear();
    m_canned.clear();
    // The host base deletes the solutions after this part is gone: they must not call back.
    m_solution = nullptr;
    *m_self = nullptr;
}

// Clears both pointers without deleting the solution.
void OrvelBaseSimulationSetup::ForgetSolution()
{
    m_solution = nullptr;
    SetDefaultSolution(nullptr);
}

void OrvelBaseSimulationSetup::SetSolution(OrvelBaseSolution* solution)
{
    m_solution = solution;
    SetDefaultSolution(solution);
}

bool OrvelBaseSimulationSetup::AddSolution(BaseSolution* solution, BrevixCommand* command)
{
    if (!HierarchySimulationSetup::AddSolution(solution, command)) return false;
    // The default solution is made before it enters the table; the host base's pointer
    // follows once it is there.
    if (solution == m_solution) SetDefaultSolution(solution);
    return true;
}

// Null when the setup belongs to a manager of another kind.
OrvelSolutionMgr* OrvelBaseSimulationSetup::GetSolutionManager() const
{
    return dynamic_cast<OrvelSolutionMgr*>(GetISolutionMgr());
}

// The newest solution made here becomes the default in place of an earlier one, which is not
// deleted.
BaseSolution* OrvelBaseSimulationSetup::CreateSolution(long a, long b)
{
    auto* solution = new OrvelBaseSolution(this, a, b);
    SetSolution(solution);
    return solution;
}

void OrvelBaseSimulationSetup::CreateDefaultSolution(const AString& name)
{
    SetSolution(new OrvelBaseSolution(this, name));
}

int OrvelBaseSimulationSetup::StartSingleSimulation(IDesignInstance* instance, long a, long b,
                                                    const std::vector<long>*)
{
    // A missing instance is turned away before any variation is touched, so the stored results
    // survive.
    if (!BRV_ASSERT_TEXT(kSource, instance, "dib")) return kNoInstance;
    // Must come before the host base starts the run, or the new run would meet the data of the
    // last one under the same key.
    PrepareRunVariations(VariationKeyOf(instance));
    // The host's list names nothing the run framework needs from this setup.
    return HierarchySimulationSetup::StartSingleSimulation(instance, a, b, nullptr);
}

void OrvelBaseSimulationSetup::PrepareRunVariations(const AString& key)
{
    for (const auto& entry : GetSolutions()) {
        auto* solution = dynamic_cast<OrvelBaseSolution*>(entry.second);
        // Solutions of other kinds in the table are passed over and keep their data.
        if (!solution) continue;
        const long version = solution->GetVersionID();
        // Looked up by the solution's own current version. A variation that exists is used again
        // with its old data unloaded; a new one is created only when there is none.
        if (OrvelSolutionVariation* variation = solution->GetVariation(key, version))
            variation->UnloadSolutionData();
        else
            solution->CreateSolutionVariation(key, version);
    }
}

// Does for the default solution alone what PrepareRunVariations does for the whole table, and
// returns the key under which the engine is to file its results.
SolutionVariationKey OrvelBaseSimulationSetup::PrepareDefaultVariation(IDesignInstance* instance)
{
    const AString key = VariationKeyOf(instance);
    // With no default solution there is nothing to prepare, and the key names just the setup and
    // the variation.
    if (!m_solution) return SolutionVariationKey(static_cast<int>(GetID()), key);
    const long version = m_solution->GetVersionID();
    if (OrvelSolutionVariation* variation = m_solution->GetVariation(key, version))
        variation->UnloadSolutionData();
    else
        m_solution->CreateSolutionVariation(key, version);
    // Carries the same version that was used for the lookup, so the key points at the variation
    // just prepared.
    return SolutionVariationKey(static_cast<int>(GetID()), key, static_cast<int>(m_solution->GetID()),
                                static_cast<int>(version));
}

// Any link from instance to design to factory may be missing. A null instance fails the first
// cast, so callers have just one null result to handle.
EngineManager* OrvelBaseSimulationSetup::EngineManagerOf(IDesignInstance* instance)
{
    auto* base = dynamic_cast<DesignInstanceBase*>(instance);
    DesignBase* design = base ? base->GetDesignBase() : nullptr;
    FactoryBase* factory = design ? design->GetFactory() : nullptr;
    return factory ? factory->GetEngineManager() : nullptr;
}

// Answers 1 for an empty netlist, the failed status when the run could not start, and 0 otherwise;
// other engine statuses are not passed on.
int OrvelBaseSimulationSetup::SimulateWithNetlist(IDesignInstance* instance, const AString& netlist)
{
    if (netlist.IsEmpty()) return 1;
    // Old data is unloaded at this point, so a start that fails further down has already given up
    // the earlier results.
    const SolutionVariationKey key = PrepareDefaultVariation(instance);
    // InsertIntoNetlist edits the text in place, so it works on a copy of the caller's netlist.
    AString text(netlist);
    InsertIntoNetlist(text);
    if (text.IsEmpty()) return int(kRunStatusFailed);
    EngineManager* engine = EngineManagerOf(instance);
    const RunStatusType status =
        engine ? engine->Analyze(instance, this, text, key, nullptr, false, nullptr) : kRunStatusFailed;
    // A run the engine manager refused has not started, and must not read as started.
    return status == kRunStatusFailed ? int(kRunStatusFailed) : 0;
}

ISolution* OrvelBaseSimulationSetup::SimulateWithNetlist(IDesignInstance* instance, int& status,
                                                         const AString& netlist)
{
    if (netlist.IsEmpty()) {
        status = 1;
        return nullptr;
    }
    const SolutionVariationKey key = PrepareDefaultVariation(instance);
    AString text(netlist);
    InsertIntoNetlist(text);
    if (text.IsEmpty()) {
        status = kRunStatusFailed;
        return nullptr;
    }
    EngineManager* engine = EngineManagerOf(instance);
    // Unlike the other overload, this one hands back the engine's status unchanged.
    status = engine ? engine->AnalyzeBlocking(instance, this, text, key, nullptr, false, nullptr) : kRunStatusFailed;
    // The default solution is returned even after a failed analysis, so success has to be read
    // from the status.
    return m_solution;
}

io::ReadError OrvelBaseSimulationSetup::ReadDefinitionBlock(const io::CBlock& block)
{
    // The host base reads first, because the default solution is then looked up by ID among the
    // setup's solutions.
    const io::ReadError result = HierarchySimulationSetup::ReadDefinitionBlock(block);
    long id = id::invalidID;
    if (const io::CBlock_named_value* value = block.FindValue(AString(kDefaultSol))) {
        // A failed query may have altered the variable, so it is set back to the invalid ID.
        if (!value->Value().Query(id)) id = id::invalidID;
    }
    // A missing or invalid ID leaves the current default alone; an ID that finds no solution of
    // this product's kind sets the default to null.
    if (id != id::invalidID) SetSolution(dynamic_cast<OrvelBaseSolution*>(GetISolutionByID(id, false)));
    return result;
}

bool OrvelBaseSimulationSetup::WriteDefinitionBlock(io::CBlock& block)
{
    if (!HierarchySimulationSetup::WriteDefinitionBlock(block)) return false;
    // A setup without a default writes the invalid ID, which ReadDefinitionBlock ignores.
    block << io::CBlock_named_value(AString(kDefaultSol),
                                    io::CBlock_value(m_solution ? m_solution->GetID() : long(id::invalidID)));
    return true;
}

io::ReadError OrvelBaseSimulationSetup::DesignFileRead(const io::CBlock& block)
{
    if (io::CBlockPtr canned = block.FindBlock(AString(kCannedOutputVar))) {
        const BaseSolutionManager* manager = GetISolutionMgr();
        for (auto it = canned->begin(); it != canned->end(); ++it) {
            const io::CBlock_item* item = io::CBlock::Item(it);
            if (item->ItemKind() != io::CBlock_item::kFunc) continue;
            // Names are checked by the manager, so without one no entry is accepted.
            if (!manager || !manager->IsValidOutputVariableName(item->Name())) continue;
            const auto& func = static_cast<const io::CBlock_func&>(*item);
            CannedOutputVarDef def;
            AString unit;
            auto arg = func.begin();
            // The values are read in the order DesignFileWrite puts them: expression, kind, unit,
            // flag. Each read moves the iterator on, so the order of these tests matters. An entry
            // with a missing value is skipped whole and does not fail the read.
            if (!io::QueryUnamedValues(arg, def.expression) || !io::QueryUnamedValues(arg, def.kind) ||
                !io::QueryUnamedValues(arg, unit) || !io::QueryUnamedValues(arg, def.flag))
                continue;
            const int full = Units::GetFullUnitType(unit, Units::kUnitless);
            def.units = Units::CalcFullUnitType(full, Units::kNoUnit);
            def.unitClass = Units::ConvertToUnitType(full);
            // A name that occurs twice keeps its last definition.
            m_canned[item->Name()] = def;
        }
    }
    return HierarchySimulationSetup::DesignFileRead(block);
}

bool OrvelBaseSimulationSetup::DesignFileWrite(io::CBlock& block)
{
    // The file holds the outputs of the design as it is when written, as the design read
    // back builds them: a catalogue kept from before an edit (a component placed, linked or
    // connected since it was built) would write the outputs of the design as it was. The
    // outputs are those of a catalogue built for this write; it stands for the one kept when
    // that was built the same way, and otherwise goes after the write (a design of many
    // setups would else keep one per setup from its first save on; a later use builds it
    // again).
    std::unique_ptr<QuantityCatalog> kept;
    // Taking the kept catalog out of the map makes the output lookup below build a new one instead
    // of finding this one.
    if (const auto it = m_catalogs.find(GetVersionID()); it != m_catalogs.end()) {
        kept = std::move(it->second);
        m_catalogs.erase(it);
    }
    auto canned = std::make_shared<io::CBlock>(AString(kCannedOutputVar));
    // The outputs belong to the new catalog, so it must stay in the map until this loop has
    // finished.
    for (const auto& [name, def] : GetCatalogOutputVariables()) {
        io::CBlock_func func{name};
        func << io::CBlock_value(def.expression) << io::CBlock_value(def.kind)
             << io::CBlock_value(Units::GetUnitString(def.units)) << io::CBlock_value(def.flag);
        *canned << func;
    }
    const QuantityCatalog* built = FindCatalog();
    // Being built the same way means equal mode and an equal top-level restriction; without a kept
    // catalog the answer is false.
    const bool standsForKept = kept && built && built->GetMode() == kept->GetMode() &&
                               built->IsTopLevelOnly() == kept->IsTopLevelOnly();
    // When the two match, the new catalog stays and the kept one is freed on return. Otherwise the
    // new one is removed and the kept one, if there was one, goes back under the same version.
    if (!standsForKept) {
        m_catalogs.erase(GetVersionID());
        if (kept) m_catalogs.emplace(GetVersionID(), std::move(kept));
    }
    block.Append(std::move(canned));
    return HierarchySimulationSetup::DesignFileWrite(block);
}

const OrvelBaseSimulationSetup::CannedOutputs& OrvelBaseSimulationSetup::GetCatalogOutputVariables()
{
    const QuantityCatalog* catalog = EnsureCatalog();
    // Callers can loop over the result without a test, as a setup without a catalog yields the
    // empty set. The reference is good only while the catalog is kept.
    return catalog ? catalog->GetOutputVariables() : m_emptyOutputs;
}

bool OrvelBaseSimulationSetup::IsEqual(const ISimulationSetup* other) const
{
    // The host base decides about setups of another kind.
    if (!dynamic_cast<const OrvelBaseSimulationSetup*>(other)) return HierarchySimulationSetup::IsEqual(other);
    const std::vector<const SweepDefinition*> theirs = other->GetSweepDefinitions();
    // The base's own list is asked for by its qualified name, which bypasses an override in this
    // object, while the other setup's list comes through the normal call.
    const std::vector<const SweepDefinition*> own = BaseSimulationSetup::GetSweepDefinitions();
    if (theirs.size() != own.size()) return false;
    // Sweeps are compared position by position, so the same sweeps in another order are unequal,
    // and a null entry makes the setups unequal even when both have one.
    for (size_t i = 0; i < own.size(); ++i)
        if (!theirs[i] || !own[i] || !(*theirs[i] == *own[i])) return false;
    return true;
}

int OrvelBaseSimulationSetup::GetVariables(std::vector<Variable*>& variables, int a, int domain)
{
    auto add = [&variables](const wchar_t* name) {
        // An intrinsic the host does not know is left out, so no null enters the list.
        if (Variable* v = Value::GetIntrinsicVariable(AString(name))) variables.push_back(v);
    };
    switch (domain) {
    case 1:
    case 55808:
    case 55809: add(val::kIntrinsicTime); break;
    case 2:
    case 55802: add(val::kIntrinsicSpectrum); break;
    case 3:
    case 6:
        // These two domains add a variable of their own only for a load-pull setup.
        if (IsLoadPullEnabled()) {
            add(val::kIntrinsicZRho);
            add(val::kIntrinsicZAng);
        }
        break;
    case 8: add(val::kIntrinsicBudgetIndex); break;
    case 9: add(val::kIntrinsicIndex); break;
    default: break;
    }
    HierarchySimulationSetup::GetVariables(variables, a, domain);
    // Counts the whole list, including what the caller had in it and what the host base appended
    // after this setup's own variables.
    return static_cast<int>(variables.size());
}

ISolution* OrvelBaseSimulationSetup::FindSolutionForDefinition(const ISolutionDefinition*, long&) { return nullptr; }

unsigned OrvelBaseSimulationSetup::AppendDefaultSolution(std::vector<ISolution*>& solutions) const
{
    // Appended without a test, so a setup with no default solution contributes a null entry and
    // still counts it.
    solutions.push_back(m_solution);
    return static_cast<unsigned>(solutions.size());
}

int OrvelBaseSimulationSetup::GetIntrinsicVariables(std::vector<Variable*>&) { return 0; }

// Leaves the text alone, so given and built netlists go on unchanged from here.
void OrvelBaseSimulationSetup::InsertIntoNetlist(AString&) {}
int OrvelBaseSimulationSetup::GetAnalysisKind() { return 10; }
AString OrvelBaseSimulationSetup::GetOutputFilterText(int) { return AString(); }
AString OrvelBaseSimulationSetup::GetHarmonicsText() { return AString(); }
bool OrvelBaseSimulationSetup::IsGroupDelayEnabled() { return false; }
bool OrvelBaseSimulationSetup::IsNoiseEnabled() { return false; }
bool OrvelBaseSimulationSetup::HasInputNoiseProbe() { return false; }
bool OrvelBaseSimulationSetup::UsesFrequencySweepInitialGuess() { return false; }
// With this answer GetVariables adds neither load-pull variable for domains 3 and 6.
bool OrvelBaseSimulationSetup::IsLoadPullEnabled() { return false; }
void OrvelBaseSimulationSetup::GetMaxHarmonics(std::vector<int>&) {}
void OrvelBaseSimulationSetup::GetSidebandList(std::vector<AString>&) {}
void OrvelBaseSimulationSetup::GetInputProbeNames(AString&, AString&, bool&) {}
void OrvelBaseSimulationSetup::GetOutputProbeNames(AString&, AString&) {}

int OrvelBaseSimulationSetup::BuildSetupNetlistText(IDesignInstance* instance, AString& text)
{
    // Fills only an empty text; one that already has content is kept, and its length is returned.
    if (!instance || !text.IsEmpty()) return text.GetLength();
    if (auto* product = dynamic_cast<COrvelSimDesignInstance*>(instance)) {
        product->BuildNetlist(text, 0, nullptr, nullptr, this);
        // Nothing is inserted into a failed build, so the length stays 0 and tells the caller that
        // there is no netlist.
        if (!text.IsEmpty()) InsertIntoNetlist(text);
    }
    return text.GetLength();
}

// An empty name means there is no default solution, or no variation for that key and version.
LongFileName OrvelBaseSimulationSetup::GetNetlistFileName(const AString& variationKey, long version) const
{
    OrvelSolutionVariation* variation = m_solution ? m_solution->GetVariation(variationKey, version) : nullptr;
    return variation ? variation->GetNetlistFile() : LongFileName();
}


