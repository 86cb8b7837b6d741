/*
 * Ties a solved variation to its block in the solution file and keeps the variation's validity and
 * load state. The setup id, key, solution id and version are packed into one text, and that text
 * names the block for both storing and loading. Loading happens once, until the memory data is
 * cleared, and takes a block only if its key and version agree with the variation. The derived
 * class adds a cache of solution instances, ordered by the content of definitions it has copied
 * and owns.
 */
#include "platform/host/solution/SolutionVariation.h"

#include "platform/host/report/ContextedExtraction.h"
#include "platform/host/solution/BaseSolution.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/Definitions.h"
#include "platform/host/values/VariableValues.h"

namespace {
// Reading and writing share these names. A changed name would not fail a load: the reader skips an
// item it cannot find and keeps the value in memory.
const wchar_t* const kVariationKey = L"VariationKey";
const wchar_t* const kVersionID = L"VersionID";
const wchar_t* const kValid = L"Valid";

// The solution file of the variation's solution, or null without a setup or manager.
SolutionFileManager* FilesOf(const BaseSolution* solution)
{
    const BaseSimulationSetup* setup = solution ? solution->GetISimulationSetup() : nullptr;
    BaseSolutionManager* manager = setup ? setup->GetISolutionMgr() : nullptr;
    return manager ? &manager->GetSolutionFileManager() : nullptr;
}
}  // namespace

BaseSolutionVariation::BaseSolutionVariation(BaseSolution* solution, const AString& key, long versionID)
    : m_solution(solution), m_key(key), m_version(versionID)
{
}

BaseSolutionVariation::~BaseSolutionVariation() = default;

SolutionVariationKey BaseSolutionVariation::GetSolutionVariationKey() const
{
    // Without a solution both ids become kInvalidID; with a solution but no setup only the setup
    // id does.
    const BaseSimulationSetup* setup = m_solution ? m_solution->GetISimulationSetup() : nullptr;
    return SolutionVariationKey(setup ? static_cast<int>(setup->GetID()) : SolutionVariationKey::kInvalidID, m_key,
                                m_solution ? static_cast<int>(m_solution->GetID()) : SolutionVariationKey::kInvalidID,
                                static_cast<int>(m_version));
}

io::ReadError BaseSolutionVariation::ReadVariationDataBlock(const io::CBlock& block)
{
    AString key;
    long version = 0;
    // Identity is checked before anything is taken, so a mismatch leaves the variation as it was.
    // A missing item passes; only one that is present and differs, or cannot be read, refuses the
    // block.
    if (const io::CBlock_named_value* item = block.FindValue(AString(kVariationKey)))
        if (!item->Value().Query(key) || key != m_key) return io::kReadBadData;
    if (const io::CBlock_named_value* item = block.FindValue(AString(kVersionID)))
        if (!item->Value().Query(version) || version != m_version) return io::kReadBadData;
    io::ReadError result = io::kReadOK;
    if (const io::CBlock_named_value* item = block.FindValue(AString(kValid))) {
        // Query fills a local, so an unusable value leaves m_valid unchanged.
        bool valid = true;
        if (item->Value().Query(valid))
            m_valid = valid;
        else
            result = io::kReadPartDropped;
    }
    return result;
}

bool BaseSolutionVariation::WriteVariationDataBlock(io::CBlock& block)
{
    block << io::CBlock_named_value(AString(kVariationKey), io::CBlock_value(m_key))
          << io::CBlock_named_value(AString(kVersionID), io::CBlock_value(m_version))
          << io::CBlock_named_value(AString(kValid), io::CBlock_value(m_valid));
    return !block.Error();
}

int BaseSolutionVariation::StoreVariationBlock()
{
    SolutionFileManager* files = FilesOf(m_solution);
    if (!files) return SolutionFileManager::kNoFile;
    // Must be packed the same way as in LoadInstanceData, or the stored block would not be found
    // again.
    io::CBlock block{GetSolutionVariationKey().Pack()};
    if (!WriteVariationDataBlock(block)) return SolutionFileManager::kBadBlock;
    return files->SaveSingleBlock(block);
}

io::ReadError BaseSolutionVariation::LoadInstanceData()
{
    if (m_instanceDataLoaded) return io::kReadOK;
    const SolutionFileManager* files = FilesOf(m_solution);
    if (!files) return io::kReadMissing;
    io::CBlock block{GetSolutionVariationKey().Pack()};
    if (files->LoadSingleBlock(block) != SolutionFileManager::kOK) return io::kReadMissing;
    const io::ReadError result = ReadVariationDataBlock(block);
    // A partly read block counts as loaded too, so the next call answers kReadOK without reading.
    // After kReadBadData the flag stays clear and the next call tries again.
    if (result == io::kReadOK || result == io::kReadPartDropped) m_instanceDataLoaded = true;
    return result;
}

bool BaseSolutionVariation::ClearInstanceMemoryData()
{
    // Tested first, so a refused clear changes no flag and no count.
    if (m_locked) return false;
    m_hasMemoryData = false;
    m_instanceDataLoaded = false;
    ++m_clears;
    return true;
}

void BaseSolutionVariation::NonUndoableInvalidate()
{
    // Changes memory only; the stored block keeps its earlier flag until StoreVariationBlock
    // writes it.
    m_valid = false;
    ++m_invalidations;
}

bool BaseSolutionVariation::IsVariationValid() const { return m_valid && (!m_solution || m_solution->IsValid()); }

bool HFSolutionVariation::DefinitionLess::operator()(const IDerivedDataDefinition* a,
                                                     const IDerivedDataDefinition* b) const
{
    return a->IsLess(*b);
}

HFSolutionVariation::HFSolutionVariation(BaseSolution* solution, const AString& key, long versionID)
    : BaseSolutionVariation(solution, key, versionID)
{
}

HFSolutionVariation::~HFSolutionVariation() = default;

IContextedSolutionInstance* HFSolutionVariation::GetSolutionInstance(const IDerivedDataDefinition& definition) const
{
    const auto found = m_instances.find(&definition);
    return found == m_instances.end() ? nullptr : found->second.get();
}

void HFSolutionVariation::SetSolutionInstance(const IDerivedDataDefinition& definition,
                                              IContextedSolutionInstance* instance)
{
    const auto found = m_instances.find(&definition);
    if (found != m_instances.end()) {
        // Resetting the pointer to the instance it already holds would delete that instance and
        // keep a dangling pointer.
        if (found->second.get() == instance) return;
        if (!instance) {
            m_instances.erase(found);
            return;
        }
        found->second.reset(instance);
        return;
    }
    if (!instance) return;
    std::unique_ptr<IClonableDefinition> copy(definition.Clone());
    std::unique_ptr<IDerivedDataDefinition> key(dynamic_cast<IDerivedDataDefinition*>(copy.get()));
    if (!key) {
        // A definition whose copy is of another kind cannot key the cache: the instance is
        // not kept.
        delete instance;
        return;
    }
    // Until here both pointers hold the same object. Letting go of the first prevents a double
    // delete, and doing it only after the cast has succeeded lets the failure path above still
    // free the copy.
    copy.release();
    m_instances.emplace(std::move(key), std::unique_ptr<IContextedSolutionInstance>(instance));
}
