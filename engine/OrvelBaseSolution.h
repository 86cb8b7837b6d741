// The product's solution of a host-side setup: its id and versions, the table of its solved
// variations (made as the product's variations), whether results exist for a design
// instance, and the report data extractor through which its results are read.
#pragma once

#include "platform/host/solution/BaseSolution.h"

#include <memory>
#include <utility>
#include <vector>

class DesignInstanceBase;
class OrvelBaseSimulationSetup;
class OrvelSimDataExtractor;
class OrvelSolutionVariation;

class OrvelBaseSolution : public BaseSolution {
public:
    // A solution recreated with its id and version, and a new one of a name (no id yet,
    // version 0).
    OrvelBaseSolution(OrvelBaseSimulationSetup* setup, long id, long versionID);
    OrvelBaseSolution(OrvelBaseSimulationSetup* setup, const AString& name);
    // The setup forgets its default solution when it is this one.
    ~OrvelBaseSolution() override;
    OrvelBaseSolution(const OrvelBaseSolution&) = delete;
    OrvelBaseSolution& operator=(const OrvelBaseSolution&) = delete;

    // The owning setup; null once the setup is gone.
    OrvelBaseSimulationSetup* GetSimulationSetup() const { return m_setup ? *m_setup : nullptr; }
    // Whether this is its setup's default solution.
    bool IsDefaultSolution() const;

    // The variation of (key, version) as the product's, or null; and the one made in the
    // table when there is none.
    OrvelSolutionVariation* GetVariation(const AString& key, long versionID) const;
    SolutionVariation* CreateSolutionVariation(const AString& key, long versionID) override;

    // Whether the solution holds results for the instance's current design variation at
    // that version (id::invalidID: the current one). Results come only from engine runs,
    // and this build has no engine: false.
    virtual bool HasVariationForInstance(DesignInstanceBase* instance, long version) const;
    // The extractor of the solution's results, made on first use for the setup's analysis
    // setup; owned by the solution.
    virtual OrvelSimDataExtractor* GetDataExtractor();

    // The solved variations the solution offers: design-variation key texts with their
    // versions, listed in the order they were solved; id::invalidID lists every version.
    void AddAvailableVariation(const AString& key, long version) { m_available.emplace_back(key, version); }
    void ListAvailableVariations(std::vector<AString>& keys, long version) const;
    // The offered variation that best matches a key text: one solved for that very text
    // (compared with case), else null. The flag is the host's.
    const AString* GetBestVariation(const AString& key, bool flag) const;

private:
    std::shared_ptr<OrvelBaseSimulationSetup*> m_setup;
    std::unique_ptr<OrvelSimDataExtractor> m_extractor;
    std::vector<std::pair<AString, long>> m_available;
};
