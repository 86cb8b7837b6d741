// Stands for the host's high-frequency solution (HFSolution): the solution base with the
// IHFSolution face (network data, further interfaces), variations that cache the report
// system's solution instances, and a post-processing version that tells reports that
// results must be post-processed again.
#pragma once

#include "platform/host/solution/BaseSolution.h"

class BrevixCommand;
class HFSolutionVariation;
class IContextedSolutionInstance;
class IDerivedDataDefinition;

class HFSolution : public BaseSolution, public IHFSolution {
public:
    using BaseSolution::BaseSolution;

    // Makes an HFSolutionVariation (the table's one when it has one).
    BaseSolutionVariation* CreateSolutionVariation(const AString& key, long versionID) override;

    // IHFSolution. The instance form asks for the instance's current design variation. The
    // key form asks the variation of (key, version) (id::invalidID: the best one) for its
    // own network data.
    const CNetworkDataSolution* GetNetworkDataSolution(const IDesignInstance* instance, long versionID) override;
    const CNetworkDataSolution* GetNetworkDataSolution(const AString& key, long versionID) override;
    // The solution's ISolution and IHFSolution faces by their ids; null for other ids.
    void* GetInterface(int id) override;

    // The solution instance a variation caches for a definition, and its store (the
    // variation owns what it is given).
    virtual IContextedSolutionInstance* GetSolutionInstance(HFSolutionVariation* variation,
                                                            const IDerivedDataDefinition& definition);
    virtual void SetSolutionInstance(HFSolutionVariation* variation, const IDerivedDataDefinition& definition,
                                     IContextedSolutionInstance* instance);

    // Results post-processed before the command are out of date.
    void IncrementPostProcessingVersion(BrevixCommand* /*command*/) { ++m_postProcessingVersion; }
    int GetPostProcessingVersion() const { return m_postProcessingVersion; }

private:
    int m_postProcessingVersion = 0;
};
