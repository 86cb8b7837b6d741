#include "platform/host/solution/BaseSolution.h"

#include "platform/host/solution/SimulationSetup.h"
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

BaseSolution::~BaseSolution() = default;

AString BaseSolution::GetGlobalSolutionName() const
{
    return m_setup ? m_setup->GetName() + L" : " + m_name : m_name;
}

long BaseSolution::GetReportedVersion() const
{
    return m_aliasVersion != id::invalidID && m_version == GetClosestVersionWithData() ? m_aliasVersion : m_version;
}

long BaseSolution::ResolveReportedVersion(long version) const
{
    return version != id::invalidID && version == m_aliasVersion ? m_version : version;
}

long BaseSolution::GetClosestVersionWithData() const
{
    long closest = m_versions.empty() ? id::invalidID : *m_versions.rbegin();
    for (const VariationTable* table : {&m_variations, &m_secondVariations})
        for (const auto& entry : *table) closest = std::max(closest, entry.first.GetVersionID());
    return closest;
}

SolutionVariation* BaseSolution::CreateSolutionVariation(const AString& key, long versionID)
{
    if (SolutionVariation* existing = GetBaseSolutionVariation(key, versionID)) return existing;
    auto* variation = new SolutionVariation(this, key, versionID);
    AddVariation(variation);
    return variation;
}

bool BaseSolution::AddVariation(SolutionVariation* variation, bool secondTable)
{
    if (!variation || variation->GetSolution() != this) return false;
    VariationTable& table = secondTable ? m_secondVariations : m_variations;
    const VariationIDIndex index(variation->GetDesignVariationKey(), variation->GetVersion());
    if (table.count(index)) return false;
    table.emplace(index, std::unique_ptr<SolutionVariation>(variation));
    return true;
}

bool BaseSolution::DeleteVariation(const AString& key, long versionID)
{
    return m_variations.erase(VariationIDIndex(key, versionID)) > 0;
}

SolutionVariation* BaseSolution::GetBaseSolutionVariation(const AString& key, long versionID) const
{
    const auto found = m_variations.find(VariationIDIndex(key, versionID));
    return found == m_variations.end() ? nullptr : found->second.get();
}

SolutionVariation* BaseSolution::GetBestVariation(const AString& key) const
{
    if (m_version < 0) return nullptr;
    // The variations of a key sit together in the table, ordered by version: the last one
    // not above the current version.
    auto it = m_variations.upper_bound(VariationIDIndex(key, m_version));
    if (it == m_variations.begin()) return nullptr;
    --it;
    return it->first.GetVariation() == key ? it->second.get() : nullptr;
}

void BaseSolution::GetAvailableVariations(std::list<AString>& keys, long versionID) const
{
    for (const auto& entry : m_variations) {
        if (versionID != id::invalidID && entry.first.GetVersionID() != versionID) continue;
        if (std::find(keys.begin(), keys.end(), entry.first.GetVariation()) == keys.end())
            keys.push_back(entry.first.GetVariation());
    }
}

void BaseSolution::GetAvailableVariations(std::vector<VariationIDIndex>& indexes, long versionID) const
{
    for (const auto& entry : m_variations)
        if (versionID == id::invalidID || entry.first.GetVersionID() == versionID) indexes.push_back(entry.first);
}

void BaseSolution::ListCurrentVariations(std::list<AString>& current, std::list<AString>& other) const
{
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
    return (versionID == id::invalidID ? GetBestVariation(key) : GetBaseSolutionVariation(key, versionID)) != nullptr;
}

io::ReadError BaseSolution::ReadDefinitionBlock(const io::CBlock& block)
{
    long id = id::invalidID;
    const io::CBlock_named_value* idValue = block.FindValue(AString(kID));
    if (!idValue || !idValue->Value().Query(id)) return io::kReadMissing;
    m_id = id;
    io::ReadError result = io::kReadOK;
    if (const io::CBlock_named_value* name = block.FindValue(AString(kName)))
        if (!name->Value().Query(m_name)) result = io::kReadPartDropped;
    if (ReadLong(block, kVersionID, m_version) != io::kReadOK) result = io::kReadPartDropped;
    if (ReadLong(block, kAliasVersion, m_aliasVersion) != io::kReadOK) result = io::kReadPartDropped;
    return result;
}

bool BaseSolution::WriteDefinitionBlock(io::CBlock& block) const
{
    block << io::CBlock_named_value(AString(kName), io::CBlock_value(m_name))
          << io::CBlock_named_value(AString(kID), io::CBlock_value(m_id))
          << io::CBlock_named_value(AString(kVersionID), io::CBlock_value(m_version))
          << io::CBlock_named_value(AString(kAliasVersion), io::CBlock_value(m_aliasVersion));
    return !block.Error();
}

AString BaseSolution::GetBlockDefinitionName() const { return AString::Format(L"Solution%ld", m_id); }
