// Stands for the host's solution base (BaseSolution): the solution's id among the design's
// solutions, its setup, name and current version, the data extractor it owns, the table of
// its solved variations keyed by (design-variation key, version) that it owns, and the
// versions that hold results.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/solution/SimulationSetup.h"
#include "platform/host/solution/Solution.h"
#include "platform/host/solution/VariationIndex.h"

#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

class BaseSolutionVariation;

class BaseSolution : public virtual ISolution {
public:
    using VariationTable = std::map<VariationIDIndex, std::unique_ptr<BaseSolutionVariation>>;

    BaseSolution();
    // A solution recreated with its id and current version.
    BaseSolution(BaseSimulationSetup* setup, long id, long versionID);
    // A new solution of a name (no id yet, version 0).
    BaseSolution(BaseSimulationSetup* setup, const AString& name);
    // Deletes the variations of both tables (with what they cache), then the data extractor.
    ~BaseSolution() override;
    BaseSolution(const BaseSolution&) = delete;
    BaseSolution& operator=(const BaseSolution&) = delete;

    // ISolution
    AString GetProductName() const override { return AString(); }
    AString GetSolutionName() const override { return m_name; }
    // The name reports show: the setup's name and the solution's ("Setup1 : Sweep"); the
    // solution's name alone without a setup.
    AString GetGlobalSolutionName() const override;
    long GetID() const override { return m_id; }
    long GetVersionID() const override { return m_version; }
    BaseSimulationSetup* GetISimulationSetup() const override { return m_setup; }
    ISimDataExtractor* GetISimDataExtractor() const override { return m_extractor.get(); }
    // The host keeps no result files: a variation in the table stands for results.
    bool HasResultFile(const IDesignInstance* instance, long versionID) const override;
    bool HasVariationResultFile(const AString& key, long versionID) const override;
    bool IsDataComplete(const AString& key, long versionID) const override { return HasValidVariation(key, versionID); }
    bool HasValidSolutionData(const IDesignInstance* instance, long versionID) const override;
    bool IsValidWithResultFile(const AString& key, long versionID) const override
    {
        return IsValid() && HasVariationResultFile(key, versionID);
    }
    // A valid variation of the key at the version (id::invalidID: the best one).
    bool HasValidVariation(const AString& key, long versionID) const override;
    // True unless a valid variation of the key exists at the version (id::invalidID: the
    // current one).
    bool NeedsToSimulate(const AString& key, long versionID) const override;
    const ISolutionDefinition* GetSolutionDefinition() const override { return nullptr; }
    // The design-variation keys of the table at a version (id::invalidID: every version),
    // each once, in table order, appended to those already listed.
    void GetAvailableVariations(std::list<AString>& keys, long versionID) const override;
    void GetAvailableVariations(std::vector<VariationIDIndex>& indexes, long versionID) const;
    // Validity: an invalidated solution is valid again when ResetOverrideIsValid lifts
    // the override.
    bool IsValid() const override { return m_valid; }

    void SetID(long id) { m_id = id; }
    const AString& GetName() const { return m_name; }
    void SetName(const AString& name) { m_name = name; }
    void SetISimulationSetup(BaseSimulationSetup* setup) { m_setup = setup; }
    // Takes the data extractor over (the one held before is deleted).
    void SetDataExtractor(ISimDataExtractor* extractor);

    // The current version: results of older versions are out of date.
    void SetVersionID(long version) { m_version = version; }
    // The second version number reports show in place of the current version while that
    // version is the closest one with data (GetReportedVersion).
    long GetAliasVersion() const { return m_aliasVersion; }
    void SetAliasVersion(long version) { m_aliasVersion = version; }
    long GetReportedVersion() const;
    // Maps a version a report asked for back: the alias version stands for the current one.
    long ResolveReportedVersion(long version) const;

    // A run left results under that version.
    void AddVersionWithData(long version) { m_versions.insert(version); }
    // The version with results closest to the current one: the latest with results (marked,
    // or holding a variation of the table); id::invalidID when no version holds any.
    long GetClosestVersionWithData() const;

    // Variations. CreateSolutionVariation makes the variation of (key, version) when the
    // table has none and answers the table's one (products override it to make their own
    // kind, through AdoptVariation). AddVariation takes one over (false, the variation
    // staying the caller's, for null, another solution's or a taken index).
    virtual BaseSolutionVariation* CreateSolutionVariation(const AString& key, long versionID);
    bool AddVariation(BaseSolutionVariation* variation, bool secondTable = false);
    // Takes a new variation of this solution over in any case: answers it, or, when the
    // index is taken (or the variation is another solution's or null), deletes it and
    // answers the table's one (null when there is none).
    BaseSolutionVariation* AdoptVariation(BaseSolutionVariation* variation);
    // Deletes the variation of (key, version); false when there is none.
    bool DeleteVariation(const AString& key, long versionID);
    // The variation of (key, version), or null.
    BaseSolutionVariation* GetBaseSolutionVariation(const AString& key, long versionID) const;
    // The variation of a key at the current version or, walking down, the latest older one.
    BaseSolutionVariation* GetBestVariation(const AString& key) const;
    const VariationTable& GetVariationTable() const { return m_variations; }
    const VariationTable& GetSecondVariationTable() const { return m_secondVariations; }

    // The packed keys (setup id, key, solution id, version) of the current version's
    // variations and of the others, in table order.
    virtual void ListCurrentVariations(std::list<AString>& current, std::list<AString>& other) const;

    // HasValidSolutionData for a key: the solution valid and a variation of (key, version)
    // (id::invalidID: the best one).
    bool HasValidSolutionData(const AString& key, long versionID) const;
    void Invalidate() { m_valid = false; }
    void ResetOverrideIsValid() { m_valid = true; }

    // The solution's definition block: name, id, version and alias version. Read answers
    // kReadMissing without an id (nothing taken), kReadPartDropped for a bad item.
    virtual io::ReadError ReadDefinitionBlock(const io::CBlock& block);
    virtual bool WriteDefinitionBlock(io::CBlock& block) const;
    // The name of the block in the solution file ("Solution" and the id).
    virtual AString GetBlockDefinitionName() const;
    static AString DefinitionBlockName(long id);
    // The version a stored definition block holds (0 when it holds none or an unusable one).
    static long ReadStoredVersion(const io::CBlock& block);
    // Stores the definition block in the solution file of the setup's manager; false
    // without a setup or manager or when the store fails.
    bool StoreDefinitionBlock() const;

protected:
    // The variation of (key, version); id::invalidID: the best one of the key.
    BaseSolutionVariation* FindVariation(const AString& key, long versionID) const;

private:

    BaseSimulationSetup* m_setup = nullptr;
    long m_id = id::invalidID;
    AString m_name;
    long m_version = 0;
    long m_aliasVersion = id::invalidID;
    bool m_valid = true;
    std::set<long> m_versions;
    VariationTable m_variations;
    VariationTable m_secondVariations;
    std::unique_ptr<ISimDataExtractor> m_extractor;
};
