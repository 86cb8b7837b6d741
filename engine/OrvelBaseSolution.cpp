#include "engine/OrvelBaseSolution.h"

#include "engine/OrvelSimulationSetup.h"
#include "extract/OrvelSimDataExtractor.h"
#include "engine/OrvelSolutionVariation.h"

namespace {
std::shared_ptr<OrvelBaseSimulationSetup*> HandleOf(OrvelBaseSimulationSetup* setup)
{
    return setup ? setup->GetSelfHandle() : nullptr;
}
}  // namespace

OrvelBaseSolution::OrvelBaseSolution(OrvelBaseSimulationSetup* setup, long id, long versionID)
    : BaseSolution(setup, id, versionID), m_setup(HandleOf(setup))
{
}

OrvelBaseSolution::OrvelBaseSolution(OrvelBaseSimulationSetup* setup, const AString& name)
    : BaseSolution(setup, name), m_setup(HandleOf(setup))
{
}

OrvelBaseSolution::~OrvelBaseSolution()
{
    // Only the default solution is forgotten: an alter solution going leaves the setup's
    // default solution in place.
    if (IsDefaultSolution()) GetSimulationSetup()->ForgetSolution();
}

bool OrvelBaseSolution::IsDefaultSolution() const
{
    const OrvelBaseSimulationSetup* setup = GetSimulationSetup();
    return setup && setup->GetSolution() == this;
}

OrvelSolutionVariation* OrvelBaseSolution::GetVariation(const AString& key, long versionID) const
{
    return dynamic_cast<OrvelSolutionVariation*>(GetBaseSolutionVariation(key, versionID));
}

SolutionVariation* OrvelBaseSolution::CreateSolutionVariation(const AString& key, long versionID)
{
    if (SolutionVariation* existing = GetBaseSolutionVariation(key, versionID)) return existing;
    auto* variation = new OrvelSolutionVariation(this, key, versionID);
    if (!AddVariation(variation)) {
        delete variation;
        return nullptr;
    }
    return variation;
}

bool OrvelBaseSolution::HasVariationForInstance(DesignInstanceBase*, long) const { return false; }

OrvelSimDataExtractor* OrvelBaseSolution::GetDataExtractor()
{
    if (!m_extractor) {
        auto* setup = dynamic_cast<OrvelSimulationSetup*>(GetSimulationSetup());
        m_extractor = std::make_unique<OrvelSimDataExtractor>(setup ? setup->GetSimSetup() : nullptr);
    }
    return m_extractor.get();
}

void OrvelBaseSolution::ListAvailableVariations(std::vector<AString>& keys, long version) const
{
    for (const auto& [key, solved] : m_available)
        if (version == id::invalidID || version == solved) keys.push_back(key);
}

const AString* OrvelBaseSolution::GetBestVariation(const AString& key, bool) const
{
    for (const auto& entry : m_available)
        if (entry.first == key) return &entry.first;
    return nullptr;
}
