// Stands for the host's solved variations of a solution: BaseSolutionVariation (the solution
// it belongs to, its design-variation key and version, its block in the solution file, its
// validity and its data loaded in memory) and HFSolutionVariation (adds the cache of the
// report system's solution instances, one per derived-data definition).
#pragma once

#include <map>
#include <memory>

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"

class BaseSolution;
class CNetworkDataSolution;
class IContextedSolutionInstance;
class IDerivedDataDefinition;
class IDesignInstance;
class SolutionVariationKey;

class BaseSolutionVariation {
public:
    BaseSolutionVariation(BaseSolution* solution, const AString& key, long versionID);
    virtual ~BaseSolutionVariation();
    BaseSolutionVariation(const BaseSolutionVariation&) = delete;
    BaseSolutionVariation& operator=(const BaseSolutionVariation&) = delete;

    BaseSolution* GetSolution() const { return m_solution; }
    const AString& GetDesignVariationKey() const { return m_key; }
    long GetVersion() const { return m_version; }
    // The variation's full key: its setup's id (kInvalidID without a setup), design-variation
    // key, solution id and version. Its packed text names the variation's block in the
    // solution file.
    SolutionVariationKey GetSolutionVariationKey() const;

    // The variation's data block. The base keeps "VariationKey", "VersionID" and "Valid".
    // Read answers kReadBadData (nothing taken) for a block of another key or version,
    // kReadPartDropped for an unusable "Valid", else kReadOK.
    virtual io::ReadError ReadVariationDataBlock(const io::CBlock& block);
    virtual bool WriteVariationDataBlock(io::CBlock& block);
    // Writes the data block into the solution file of the solution's manager, named by the
    // packed key. Answers the solution file's result (SolutionFileManager::kNoFile without
    // a setup or manager, kBadBlock when the block cannot be written).
    int StoreVariationBlock();
    // Loads the variation's stored block from the solution file, once until the memory data
    // is cleared: kReadOK when read (or loaded already), kReadMissing when the file holds no
    // block of the variation, else the read's answer.
    virtual io::ReadError LoadInstanceData();
    bool IsInstanceDataLoaded() const { return m_instanceDataLoaded; }

    // Drops the data loaded for the variation; false when the variation is locked (a
    // report reads it).
    virtual bool ClearInstanceMemoryData();
    // Marks the variation's results out of date (no undo).
    virtual void NonUndoableInvalidate();
    // The same, for callers that know no command.
    virtual void Invalidate() { NonUndoableInvalidate(); }
    // Valid: not invalidated, and its solution valid.
    virtual bool IsVariationValid() const;
    // Lifts an invalidation.
    virtual void ResetOverrideIsValid() { m_valid = true; }

    void SetLocked(bool locked) { m_locked = locked; }
    void SetHasMemoryData(bool on) { m_hasMemoryData = on; }
    bool HasMemoryData() const { return m_hasMemoryData; }
    int GetClearCount() const { return m_clears; }
    int GetInvalidationCount() const { return m_invalidations; }

private:
    BaseSolution* m_solution;
    AString m_key;
    long m_version;
    bool m_valid = true;
    bool m_locked = false;
    bool m_hasMemoryData = false;
    bool m_instanceDataLoaded = false;
    int m_clears = 0;
    int m_invalidations = 0;
};

class HFSolutionVariation : public BaseSolutionVariation {
public:
    HFSolutionVariation(BaseSolution* solution, const AString& key, long versionID);
    // Deletes the cached instances.
    ~HFSolutionVariation() override;

    // The cached solution instance of a derived-data definition, or null.
    IContextedSolutionInstance* GetSolutionInstance(const IDerivedDataDefinition& definition) const;
    // Caches an instance for a definition (the variation keeps a copy of the definition and
    // owns the instance); one cached before for an equal definition is deleted. Null
    // removes the entry.
    void SetSolutionInstance(const IDerivedDataDefinition& definition, IContextedSolutionInstance* instance);
    size_t GetSolutionInstanceCount() const { return m_instances.size(); }

    // The network data of the variation itself; the host's variation holds none.
    virtual const CNetworkDataSolution* GetOwnNetworkSolution(const IDesignInstance* /*instance*/, long /*versionID*/)
    {
        return nullptr;
    }

private:
    // Orders the cached definitions by IDerivedDataDefinition::IsLess; looks up by a
    // definition not owned too.
    struct DefinitionLess {
        using is_transparent = void;
        bool operator()(const IDerivedDataDefinition* a, const IDerivedDataDefinition* b) const;
        bool operator()(const std::unique_ptr<IDerivedDataDefinition>& a,
                        const std::unique_ptr<IDerivedDataDefinition>& b) const
        {
            return (*this)(a.get(), b.get());
        }
        bool operator()(const IDerivedDataDefinition* a, const std::unique_ptr<IDerivedDataDefinition>& b) const
        {
            return (*this)(a, b.get());
        }
        bool operator()(const std::unique_ptr<IDerivedDataDefinition>& a, const IDerivedDataDefinition* b) const
        {
            return (*this)(a.get(), b);
        }
    };
    std::map<std::unique_ptr<IDerivedDataDefinition>, std::unique_ptr<IContextedSolutionInstance>, DefinitionLess>
        m_instances;
};
