/*
 * Answers the report system's queries about one solution by passing them to the solution and its
 * data extractor. The extractor makes this object on first demand, and the object reaches an
 * extractor again through its solution pointer, so the queries test that pointer first. Version
 * queries apply a shared alias rule, and instance requests choose variations and then go through
 * each variation's cache. A quantity name must classify before an id is made for it. The kept
 * column pool has its own lock, which no other member takes.
 */
#include "extract/OrvelSimDataExtractorCU.h"

#include <list>

#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "extract/OrvelSimDataExtractor.h"
#include "extract/OrvelSolutionInstance.h"
#include "module/IOrvelDesign.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Variable.h"
#include "soldata/ColumnBufferPool.h"

namespace {

// The unit type whose decibel kind is always 0 (powers).
constexpr int kPowerUnitType = 8;

// Replaces what `out` holds by `made`, deleting the old object when it is another one.
void ReplaceDefinition(IClonableDefinition*& out, IClonableDefinition* made)
{
    // On entry `out` must be null or point to a heap object that nothing else still uses; an
    // uninitialised pointer would be deleted here.
    if (out && out != made) delete out;
    out = made;
}

}  // namespace

// ---- The extractor's contexted face ----------------------------------------------------

ISimDataExtractor2* OrvelSimDataExtractor::GetExtractorCU()
{
    return GetContextedExtractor();
}

OrvelSimDataExtractorCU* OrvelSimDataExtractor::GetContextedExtractor()
{
    if (!m_TheSolution) return nullptr;
    if (!m_ExtractorCU) m_ExtractorCU = std::make_unique<OrvelSimDataExtractorCU>(m_TheSolution);
    // The static cast relies on m_ExtractorCU holding nothing but the type made in the line above.
    return static_cast<OrvelSimDataExtractorCU*>(m_ExtractorCU.get());
}

// ---- OrvelSimDataExtractorCU ------------------------------------------------------------

OrvelSimDataExtractorCU::OrvelSimDataExtractorCU(OrvelBaseSolution* solution) : m_TheSolution(solution) {}

// Defined here because destroying m_pool needs the complete ColumnBufferPool, which the header
// only declares.
OrvelSimDataExtractorCU::~OrvelSimDataExtractorCU() = default;

// Contents are exchanged, not pointers, so the caller keeps its own pool object. When loads A and
// B overlap, A takes the kept memory and leaves its empty pool, which B then receives. Each puts
// its own memory back at its end, and the one that ends last leaves with what the other had
// returned.
void OrvelSimDataExtractorCU::SwapColumnPool(ColumnBufferPool& pool)
{
    const std::lock_guard<std::mutex> lock(m_poolLock);
    if (!m_pool) m_pool = std::make_unique<ColumnBufferPool>();
    std::swap(*m_pool, pool);
}

void OrvelSimDataExtractorCU::ReleaseColumnPool()
{
    // Memory that a running load has swapped out is not reached here; it comes back with that
    // load's closing swap, which makes a new pool.
    const std::lock_guard<std::mutex> lock(m_poolLock);
    m_pool.reset();
}

OrvelSimDataExtractor* OrvelSimDataExtractorCU::GetDataExtractor() const
{
    return m_TheSolution ? m_TheSolution->GetDataExtractor() : nullptr;
}

void OrvelSimDataExtractorCU::MakeDefinitions(IClonableDefinition*& quantityDefinition,
                                              IClonableDefinition*& contextDefinition,
                                              const ReportTypeSolutionDefinition& reportDefinition)
{
    // The clone is made before the old object is deleted, so reportDefinition may be the very
    // object quantityDefinition holds. The two out pointers must not share one object, or it would
    // be deleted twice.
    ReplaceDefinition(quantityDefinition, reportDefinition.Clone());
    ReplaceDefinition(contextDefinition, new NullDefinition);
}

// With current version 12 and alias 40, data at 12 makes both callers return 40. If the closest
// version with data is 9, GetVersionWithData returns 9 and GetCurrentVersion 12.
long OrvelSimDataExtractorCU::AliasWhenCurrentHasData(long otherwise) const
{
    if (!m_TheSolution) return otherwise;
    const long alias = m_TheSolution->GetAliasVersion();
    // Without an alias the current version is reported as it is.
    if (alias != id::invalidID && m_TheSolution->GetClosestVersionWithData() == m_TheSolution->GetVersionID())
        return alias;
    return otherwise;
}

long OrvelSimDataExtractorCU::GetVersionWithData(int)
{
    if (!m_TheSolution) return id::invalidID;
    return AliasWhenCurrentHasData(m_TheSolution->GetClosestVersionWithData());
}

long OrvelSimDataExtractorCU::GetCurrentVersion(int)
{
    if (!m_TheSolution) return id::invalidID;
    return AliasWhenCurrentHasData(m_TheSolution->GetVersionID());
}

// The vector is not cleared and duplicates stay: two keys whose variations share a version add it
// twice.
void OrvelSimDataExtractorCU::GetAvailableVersions(std::vector<long>& versions, int)
{
    if (!m_TheSolution) return;
    std::list<AString> keys;
    m_TheSolution->GetAvailableVariations(keys, id::invalidID);
    for (const AString& key : keys)
        if (const OrvelSolutionVariation* variation = m_TheSolution->GetVariation(key, id::invalidID))
            versions.push_back(variation->GetVersion());
    const long current = m_TheSolution->GetVersionID();
    const long alias = m_TheSolution->GetAliasVersion();
    if (alias != id::invalidID && alias != current && m_TheSolution->GetClosestVersionWithData() == current)
        versions.push_back(alias);
}

void OrvelSimDataExtractorCU::GetVariationVariables(std::vector<Variable*>& variables, int, int)
{
    if (!m_TheSolution) return;
    // The cast gives null for a missing design as well as for one that is not a DesignBase; either
    // way nothing is appended.
    auto* design = dynamic_cast<DesignBase*>(m_TheSolution->GetDesign());
    if (!design) return;
    std::vector<Variable*> all;
    design->GetVariables(all, true);
    std::vector<const SweepDefinition*> sweeps;
    // Without a setup the sweep list stays empty and every non-null design variable is appended.
    if (OrvelBaseSimulationSetup* setup = m_TheSolution->GetSimulationSetup()) sweeps = setup->GetSweepDefinitions();
    for (Variable* variable : all) {
        if (!variable) continue;
        bool swept = false;
        for (const SweepDefinition* sweep : sweeps)
            if (sweep && sweep->GetVariableName().EqualsNoCase(variable->GetName())) {
                swept = true;
                break;
            }
        if (!swept) variables.push_back(variable);
    }
}

OrvelSolutionInstance* OrvelSimDataExtractorCU::InstanceOf(OrvelSolutionVariation* variation,
                                                           const IDerivedDataDefinition& definition)
{
    // A cached object of another type fails the cast and counts as missing. m_TheSolution must not
    // be null here; GetSolutionInstances checks it.
    if (auto* cached = dynamic_cast<OrvelSolutionInstance*>(m_TheSolution->GetSolutionInstance(variation, definition)))
        return cached;
    auto* made = new OrvelSolutionInstance(this, variation, m_TheSolution, &definition);
    // The variation owns it from here; it refuses (and deletes) an instance of a definition
    // that cannot key its cache, so the cache is asked again.
    m_TheSolution->SetSolutionInstance(variation, definition, made);
    // `made` may already be deleted, so only the lookup's result is used. It is null after a
    // refusal, and the caller skips it.
    return dynamic_cast<OrvelSolutionInstance*>(m_TheSolution->GetSolutionInstance(variation, definition));
}

void OrvelSimDataExtractorCU::GetSolutionInstances(std::vector<IContextedSolutionInstance*>& instances,
                                                   const IDerivedDataDefinition* definition, long version)
{
    if (!m_TheSolution || !definition) return;
    // During an update the requested version is ignored. Without an active variation the stored
    // ones are searched as usual.
    if (m_TheSolution->IsUpdateInProgress())
        if (OrvelSolutionVariation* active = m_TheSolution->GetActiveVariation()) {
            if (OrvelSolutionInstance* instance = InstanceOf(active, *definition)) instances.push_back(instance);
            return;
        }
    std::list<AString> keys;
    m_TheSolution->GetAvailableVariations(keys, id::invalidID);
    // This must come before the loop, which compares each variation's version with the resolved
    // number, not with the alias.
    if (version == m_TheSolution->GetAliasVersion() || version == id::invalidID) version = m_TheSolution->GetVersionID();
    for (const AString& key : keys) {
        OrvelSolutionVariation* variation = m_TheSolution->GetVariation(key, version);
        // The keys come from all versions, so a key may have no variation at this one.
        if (!variation || variation->GetVersion() != version) continue;
        if (OrvelSolutionInstance* instance = InstanceOf(variation, *definition)) instances.push_back(instance);
    }
}

long OrvelSimDataExtractorCU::GetQuantityID(ValueState& state, const AString& quantity,
                                            const ReportTypeSolutionDefinition& definition, int)
{
    OrvelSimDataExtractor* extractor = GetDataExtractor();
    if (!extractor || quantity.empty()) return id::invalidID;
    const int domain = definition.GetSimValueContext().GetDomainID();
    int parameterType = 0, unitType = 0, dbKind = 1;
    AString name = quantity;
    if (!ClassifyQuantity(name, domain, parameterType, unitType, dbKind)) {
        name = quantity.Left(1) + AString(L"(") + quantity.Mid(1) + AString(L")");
        if (!ClassifyQuantity(name, domain, parameterType, unitType, dbKind)) return id::invalidID;
    }
    // The state is written only once a form has classified, which keeps it untouched on failure.
    state.SetUnits(Units::GetDefaultUnits(unitType));
    state.SetUnitType(unitType);
    state.SetDBType(unitType == kPowerUnitType ? 0 : dbKind);
    state.SetParameterType(parameterType);
    // The id is made from the form that classified, so "S21" accepted as "S(21)" gets its id under
    // the bracketed name.
    return extractor->CreateQuantityID(name);
}

void* OrvelSimDataExtractorCU::GetInterface(int id)
{
    // The pointer leaves as void*, so a caller must cast it back to OrvelSimDataExtractorCU*
    // exactly.
    return id == kInterfaceID || id == 0 ? this : nullptr;
}

bool OrvelSimDataExtractorCU::GetQuantityName(long id, AString& name) const
{
    const OrvelSimDataExtractor* extractor = GetDataExtractor();
    // `name` is overwritten even on failure, when it ends up empty.
    name = extractor ? extractor->GetQuantity(id) : AString();
    return !name.empty();
}

// ---- Classification through the data extractor -----------------------------------------

bool OrvelSimDataExtractorCU::ClassifyQuantity(const AString& name, int domain, int& parameterType, int& unitType,
                                               int& dbKind) const
{
    OrvelSimDataExtractor* extractor = GetDataExtractor();
    return extractor && extractor->ClassifyQuantityName(name, parameterType, unitType, dbKind, domain);
}

AString OrvelSimDataExtractorCU::GetResultQuantityName(const AString& name, int domain) const
{
    // The extractor rewrites the name in place, hence the copy; without an extractor the name
    // comes back unchanged.
    AString resolved = name;
    if (const OrvelSimDataExtractor* extractor = GetDataExtractor()) extractor->GetResultQuantityName(resolved, domain);
    return resolved;
}

bool OrvelSimDataExtractorCU::IsCharacteristicImpedanceName(const AString& name) const
{
    // The call demands these three outputs, but only its verdict is used. It is static, so it
    // works without a solution.
    int parameterType = 0, unitType = 0, dbKind = 1;
    return OrvelSimDataExtractor::IsCharacteristicImpedanceName(name, parameterType, unitType, dbKind);
}

bool OrvelSimDataExtractorCU::IsDynamicLinkOutputName(const AString& name) const
{
    int parameterType = 0, unitType = 0, dbKind = 1;
    return OrvelSimDataExtractor::IsDynamicLinkOutputName(name, parameterType, unitType, dbKind);
}
