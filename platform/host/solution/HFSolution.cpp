/*
 * Finds or makes the variations of a solution and passes requests for network data and cached
 * solution instances on to them. A request by design instance is first turned into its current
 * variation key, then takes the key form. A missing variation, or one of another type, yields
 * null.
 */
#include "platform/host/solution/HFSolution.h"

#include "platform/host/design/DesignInstance.h"
#include "platform/host/report/ContextedExtraction.h"
#include "platform/host/solution/SolutionVariation.h"

BaseSolutionVariation* HFSolution::CreateSolutionVariation(const AString& key, long versionID)
{
    if (BaseSolutionVariation* existing = GetBaseSolutionVariation(key, versionID)) return existing;
    return AdoptVariation(new HFSolutionVariation(this, key, versionID));
}

const CNetworkDataSolution* HFSolution::GetNetworkDataSolution(const IDesignInstance* instance, long versionID)
{
    const auto* base = dynamic_cast<const DesignInstanceBase*>(instance);
    return base ? GetNetworkDataSolution(base->GetCurrentVariationKey(), versionID) : nullptr;
}

const CNetworkDataSolution* HFSolution::GetNetworkDataSolution(const AString& key, long versionID)
{
    auto* variation = dynamic_cast<HFSolutionVariation*>(FindVariation(key, versionID));
    // Uses the version of the variation found, because the requested one may be id::invalidID,
    // which names no actual version.
    return variation ? variation->GetOwnNetworkSolution(nullptr, variation->GetVersion()) : nullptr;
}

void* HFSolution::GetInterface(int id)
{
    // The two faces are separate bases and may lie at different addresses, so the caller must cast
    // the void pointer back to exactly the face its id names.
    if (id == kISolutionInterfaceID) return static_cast<ISolution*>(this);
    if (id == kIHFSolutionInterfaceID) return static_cast<IHFSolution*>(this);
    return nullptr;
}

IContextedSolutionInstance* HFSolution::GetSolutionInstance(HFSolutionVariation* variation,
                                                             const IDerivedDataDefinition& definition)
{
    return variation ? variation->GetSolutionInstance(definition) : nullptr;
}

void HFSolution::SetSolutionInstance(HFSolutionVariation* variation, const IDerivedDataDefinition& definition,
                                     IContextedSolutionInstance* instance)
{
    if (variation)
        variation->SetSolutionInstance(definition, instance);
    else
        delete instance;  // handed over, with nowhere to keep it
}
