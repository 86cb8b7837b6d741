// Stands for the host's solution base (BaseSolution): the solution's id among the design's
// solutions, its setup, name and current version, the table of its solved variations keyed
// by (design-variation key, version) that it owns, and the versions that hold results.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/design/Solution.h"
#include "platform/host/solution/VariationIndex.h"

#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

class BaseSimulationSetup;
class SolutionVariation;

class BaseSolution : public ISolution {
public:
    using VariationTable = std::map<VariationIDIndex, std::unique_ptr<SolutionVariation>>;

    BaseSolution();
    // A solution recreated with its id and current version.
    BaseSolution(BaseSimulationSetup* setup, long id, long versionID);
    // A new solution of a name (no id yet, version 0).
    BaseSolution(BaseSimulationSetup* setup, const AString& name);
    // Deletes the variations of both tables.
    ~BaseSolution() override;
    BaseSolution(const BaseSolution&) = delete;
    BaseSolution& operator=(const BaseSolution&) = delete;

    long GetID() const { return m_id; }
    void SetID(long id) { m_id = id; }
    const AString& GetName() const { return m_name; }
    void SetName(const AString& name) { m_name = name; }
    BaseSimulationSetup* GetISimulationSetup() const { return m_setup; }
    void SetISimulationSetup(BaseSimulationSetup* setup) { m_setup = setup; }
    // The name reports show: the setup's name and the solution's ("Setup1 : Sweep"); the
    // solution's name alone without a setup.
    virtual AString GetGlobalSolutionName() const;

    // The current version: results of older versions are out of date.
    long GetVersionID() const { return m_version; }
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
    // table has none and answers the table's one; AddVariation takes one over (false, the
    // variation staying the caller's, for null, another solution's or a taken index).
    virtual SolutionVariation* CreateSolutionVariation(const AString& key, long versionID);
    bool AddVariation(SolutionVariation* variation, bool secondTable = false);
    // Deletes the variation of (key, version); false when there is none.
    bool DeleteVariation(const AString& key, long versionID);
    // The variation of (key, version), or null.
    SolutionVariation* GetBaseSolutionVariation(const AString& key, long versionID) const;
    // The variation of a key at the current version or, walking down, the latest older one.
    SolutionVariation* GetBestVariation(const AString& key) const;
    const VariationTable& GetVariationTable() const { return m_variations; }
    const VariationTable& GetSecondVariationTable() const { return m_secondVariations; }

    // The design-variation keys of the table at a version (id::invalidID: every version),
    // each once, in table order, appended to those already listed.
    void GetAvailableVariations(std::list<AString>& keys, long versionID) const;
    void GetAvailableVariations(std::vector<VariationIDIndex>& indexes, long versionID) const;
    // The packed keys (setup id, key, solution id, version) of the current version's
    // variations and of the others, in table order.
    virtual void ListCurrentVariations(std::list<AString>& current, std::list<AString>& other) const;

    // Validity: an invalidated solution is valid again when ResetOverrideIsValid lifts
    // the override; HasValidSolutionData asks for a variation of (key, version) too
    // (id::invalidID: the best one).
    virtual bool IsValid() const { return m_valid; }
    void Invalidate() { m_valid = false; }
    void ResetOverrideIsValid() { m_valid = true; }
    bool HasValidSolutionData(const AString& key, long versionID) const;

    // The solution's definition block: name, id, version and alias version. Read answers
    // kReadMissing without an id (nothing taken), kReadPartDropped for a bad item.
    virtual io::ReadError ReadDefinitionBlock(const io::CBlock& block);
    virtual bool WriteDefinitionBlock(io::CBlock& block) const;
    // The name of the block in the solution file ("Solution" and the id).
    virtual AString GetBlockDefinitionName() const;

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
};
