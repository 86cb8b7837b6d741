/*
 * Keeps a solution's solved variations in two tables ordered by design-variation key and then
 * version, and answers which results exist, which are valid and which version reports should show.
 * Lookups go through FindVariation, where id::invalidID asks for the best variation, the newest
 * one not above the current version, and another version must match exactly. These lookups read
 * the first table; the second counts only towards the closest version with data. The solution owns
 * the variations and the extractor, but not its setup, which it tells when it is destroyed. The
 * definition block carries name, id and versions to and from the solution file, not the
 * variations.
 */
#include "platform/host/solution/BaseSolution.h"

#include "platform/host/design/DesignInstance.h"
#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/SolutionVariation.h"
#include "platform/host/values/VariableValues.h"

#include <algorithm>

namespace {
const wchar_t* const kName = L"Name";
const wchar_t* const kID = L"ID";
const wchar_t* const kVersionID = L"VersionID";
const wchar_t* const kAliasVersion = L"AliasVersion";

// Reads a named long when present: kReadOK, or kReadPartDropped (value kept) when unusable.
io::ReadError ReadLong(const io::CBlock& block, const wchar_t* key, long& value)
{
    // A missing item is no error: the value is left alone, so the caller's default stands.
    const io::CBlock_named_value* item = block.FindValue(AString(key));
    return !item || item->Value().Query(value) ? io::kReadOK : io::kReadPartDropped;
}
}  // namespace

BaseSolution::BaseSolution() = default;

BaseSolution::BaseSolution(BaseSimulationSetup* setup, long id, long versionID)
    : m_setup(setup), m_id(id), m_version(versionID)
{
}

BaseSolution::BaseSolution(BaseSimulationSetup* setup, const AString& name) : m_setup(setup), m_name(name) {}

BaseSolution::~BaseSolution()
{
    // The setup is told while the tables are still filled. It must still be alive here, or have
    // been cleared with SetISimulationSetup. Parts of a derived solution are already gone, so
    // virtual calls made from there reach this class.
    if (m_setup) m_setup->SolutionDestroyed(this);
    // The variations (and the instances they cache) go before the extractor that made
    // those instances.
    m_variations.clear();
    // Clearing by hand is needed because members are destroyed in reverse order of declaration,
    // which would delete the extractor before both tables.
    m_secondVariations.clear();
    m_extractor.reset();
}

void BaseSolution::SetDataExtractor(ISimDataExtractor* extractor)
{
    // Resetting a unique_ptr to the pointer it already holds would delete the object and keep a
    // dangling pointer, hence the test. Null just drops the current extractor.
    if (extractor != m_extractor.get()) m_extractor.reset(extractor);
}

namespace {
// The current design-variation key of a design instance; false for null or an instance
// that keeps none.
bool InstanceKey(const IDesignInstance* instance, AString& key)
{
    const auto* base = dynamic_cast<const DesignInstanceBase*>(instance);
    if (!base) return false;
    key = base->GetCurrentVariationKey();
    return true;
}
}  // namespace

bool BaseSolution::HasResultFile(const IDesignInstance* instance, long versionID) const
{
    // Without an instance the question is whether any key has results at that version, or at any
    // version for id::invalidID. An instance that yields no key answers false instead.
    if (!instance) {
        for (const auto& entry : m_variations)
            if (versionID == id::invalidID || entry.first.GetVersionID() == versionID) return true;
        return false;
    }
    AString key;
    return InstanceKey(instance, key) && HasVariationResultFile(key, versionID);
}

bool BaseSolution::HasVariationResultFile(const AString& key, long versionID) const
{
    return FindVariation(key, versionID) != nullptr;
}

bool BaseSolution::HasValidSolutionData(const IDesignInstance* instance, long versionID) const
{
    AString key;
    return InstanceKey(instance, key) && HasValidSolutionData(key, versionID);
}

bool BaseSolution::HasValidVariation(const AString& key, long versionID) const
{
    // With id::invalidID only the best variation is judged: if version 4 is invalid and version 3
    // valid, with 4 current, the answer is false.
    const BaseSolutionVariation* variation = FindVariation(key, versionID);
    return variation && variation->IsVariationValid();
}

bool BaseSolution::NeedsToSimulate(const AString& key, long versionID) const
{
    // The current version is put in for id::invalidID so that an older result does not count: with
    // a valid variation at 3 and current version 5, HasValidVariation answers true for
    // id::invalidID, yet a simulation is needed.
    return !HasValidVariation(key, versionID == id::invalidID ? m_version : versionID);
}

AString BaseSolution::GetGlobalSolutionName() const
{
    return m_setup ? m_setup->GetName() + L" : " + m_name : m_name;
}

long BaseSolution::GetReportedVersion() const
{
    // With current version 4 and alias 9, reports show 9 while 4 is the highest version with data;
    // once a variation of version 5 exists they show 4.
    return m_aliasVersion != id::invalidID && m_version == GetClosestVersionWithData() ? m_aliasVersion : m_version;
}

long BaseSolution::ResolveReportedVersion(long version) const
{
    // The first test keeps a request for id::invalidID as it is when no alias is set; otherwise
    // the two would match and "best" would turn into the current version.
    return version != id::invalidID && version == m_aliasVersion ? m_version : version;
}

long BaseSolution::GetClosestVersionWithData() const
{
    // The set is sorted, so its last element is the highest marked version. The tables are sorted
    // by key first, so each entry must be looked at. Marks 2 and 5 with variations at 3 and 7 give
    // 7, even if the current version is lower.
    long closest = m_versions.empty() ? id::invalidID : *m_versions.rbegin();
    for (const VariationTable* table : {&m_variations, &m_secondVariations})
        for (const auto& entry : *table) closest = std::max(closest, entry.first.GetVersionID());
    return closest;
}

BaseSolutionVariation* BaseSolution::CreateSolutionVariation(const AString& key, long versionID)
{
    if (BaseSolutionVariation* existing = GetBaseSolutionVariation(key, versionID)) return existing;
    return AdoptVariation(new BaseSolutionVariation(this, key, versionID));
}

bool BaseSolution::AddVariation(BaseSolutionVariation* variation, bool secondTable)
{
    if (!variation || variation->GetSolution() != this) return false;
    VariationTable& table = secondTable ? m_secondVariations : m_variations;
    const VariationIDIndex index(variation->GetDesignVariationKey(), variation->GetVersion());
    // Checked before the unique_ptr is made, since a refused emplace could delete a variation that
    // still belongs to the caller. Only the chosen table is checked, so both may hold the same
    // index.
    if (table.count(index)) return false;
    table.emplace(index, std::unique_ptr<BaseSolutionVariation>(variation));
    return true;
}

BaseSolutionVariation* BaseSolution::AdoptVariation(BaseSolutionVariation* variation)
{
    if (AddVariation(variation)) return variation;
    if (!variation) return nullptr;
    // Owner, key and version are copied out before the delete, as they are needed afterwards to
    // find the table's variation. The caller must go on with the returned pointer, not the one
    // passed in.
    const bool own = variation->GetSolution() == this;
    const AString key = variation->GetDesignVariationKey();
    const long version = variation->GetVersion();
    delete variation;
    return own ? GetBaseSolutionVariation(key, version) : nullptr;
}

bool BaseSolution::DeleteVariation(const AString& key, long versionID)
{
    // Erasing the entry deletes the variation, so pointers to it obtained earlier become invalid.
    // The version is matched exactly, and the second table is left alone.
    return m_variations.erase(VariationIDIndex(key, versionID)) > 0;
}

BaseSolutionVariation* BaseSolution::GetBaseSolutionVariation(const AString& key, long versionID) const
{
    const auto found = m_variations.find(VariationIDIndex(key, versionID));
    return found == m_variations.end() ? nullptr : found->second.get();
}

BaseSolutionVariation* BaseSolution::FindVariation(const AString& key, long versionID) const
{
    return versionID == id::invalidID ? GetBestVariation(key) : GetBaseSolutionVariation(key, versionID);
}

BaseSolutionVariation* BaseSolution::GetBestVariation(const AString& key) const
{
    // A negative current version has no best variation.
    if (m_version < 0) return nullptr;
    // The variations of a key sit together in the table, ordered by version: the last one
    // not above the current version.
    auto it = m_variations.upper_bound(VariationIDIndex(key, m_version));
    // For versions 1, 3 and 6 of a key and current version 4, upper_bound stops at 6 and the step
    // back gives 3. At the very start of the table there is nothing to step back to.
    if (it == m_variations.begin()) return nullptr;
    --it;
    // The step back may land on the preceding key when this key has only newer versions, or none,
    // so the key is compared.
    return it->first.GetVariation() == key ? it->second.get() : nullptr;
}

void BaseSolution::GetAvailableVariations(std::list<AString>& keys, long versionID) const
{
    for (const auto& entry : m_variations) {
        if (versionID != id::invalidID && entry.first.GetVersionID() != versionID) continue;
        // The search covers the whole list, so keys the caller had already listed are not repeated
        // either.
        if (std::find(keys.begin(), keys.end(), entry.first.GetVariation()) == keys.end())
            keys.push_back(entry.first.GetVariation());
    }
}

void BaseSolution::GetAvailableVariations(std::vector<VariationIDIndex>& indexes, long versionID) const
{
    // No duplicate check is needed within the table, as an index occurs there once.
    for (const auto& entry : m_variations)
        if (versionID == id::invalidID || entry.first.GetVersionID() == versionID) indexes.push_back(entry.first);
}

void BaseSolution::ListCurrentVariations(std::list<AString>& current, std::list<AString>& other) const
{
    // Without a setup the packed keys carry the invalid id in its place.
    const int setupID = m_setup ? static_cast<int>(m_setup->GetID()) : SolutionVariationKey::kInvalidID;
    for (const auto& entry : m_variations) {
        const SolutionVariationKey key(setupID, entry.first.GetVariation(), static_cast<int>(m_id),
                                       static_cast<int>(entry.first.GetVersionID()));
        (entry.first.GetVersionID() == m_version ? current : other).push_back(key.Pack());
    }
}

bool BaseSolution::HasValidSolutionData(const AString& key, long versionID) const
{
    if (!IsValid()) return false;
    // Presence is enough here: unlike HasValidVariation, this does not ask the variation whether
    // it is valid, only the solution.
    return FindVariation(key, versionID) != nullptr;
}

io::ReadError BaseSolution::ReadDefinitionBlock(const io::CBlock& block)
{
    long id = id::invalidID;
    const io::CBlock_named_value* idValue = block.FindValue(AString(kID));
    // The id is read into a local first, so a block without a usable one leaves the solution
    // unchanged.
    if (!idValue || !idValue->Value().Query(id)) return io::kReadMissing;
    m_id = id;
    io::ReadError result = io::kReadOK;
    // From here a bad item only lowers the result and reading goes on, so one unusable value does
    // not cost the others.
    if (const io::CBlock_named_value* name = block.FindValue(AString(kName)))
        if (!name->Value().Query(m_name)) result = io::kReadPartDropped;
    if (ReadLong(block, kVersionID, m_version) != io::kReadOK) result = io::kReadPartDropped;
    if (ReadLong(block, kAliasVersion, m_aliasVersion) != io::kReadOK) result = io::kReadPartDropped;
    return result;
}

bool BaseSolution::WriteDefinitionBlock(io::CBlock& block) const
{
    // An unset alias is written as id::invalidID and reads back as unset.
    block << io::CBlock_named_value(AString(kName), io::CBlock_value(m_name))
          << io::CBlock_named_value(AString(kID), io::CBlock_value(m_id))
          << io::CBlock_named_value(AString(kVersionID), io::CBlock_value(m_version))
          << io::CBlock_named_value(AString(kAliasVersion), io::CBlock_value(m_aliasVersion));
    return !block.Error();
}

AString BaseSolution::GetBlockDefinitionName() const { return DefinitionBlockName(m_id); }

AString BaseSolution::DefinitionBlockName(long id) { return AString::Format(L"Solution%ld", id); }

long BaseSolution::ReadStoredVersion(const io::CBlock& block)
{
    // Starting from 0 covers the missing item, which ReadLong reports as kReadOK without touching
    // the value.
    long version = 0;
    return ReadLong(block, kVersionID, version) == io::kReadOK ? version : 0;
}

bool BaseSolution::StoreDefinitionBlock() const
{
    BaseSolutionManager* manager = m_setup ? m_setup->GetISolutionMgr() : nullptr;
    if (!manager) return false;
    io::CBlock block{GetBlockDefinitionName()};
    // The block is saved only if it was written without error. Its name comes from the id, so the
    // id should be set before storing.
    return WriteDefinitionBlock(block) &&
           manager->GetSolutionFileManager().SaveDefinition(block) == SolutionFileManager::kOK;
}
