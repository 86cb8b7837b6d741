#include "engine/OrvelBaseSolution.h"

#include "engine/OrvelSimulationSetup.h"
#include "extract/OrvelSimDataExtractor.h"

OrvelBaseSolution::OrvelBaseSolution(OrvelSimulationSetup* setup) : m_setup(setup) {}

OrvelBaseSolution::~OrvelBaseSolution() = default;

bool OrvelBaseSolution::HasVariationForInstance(DesignInstanceBase*, long) const { return false; }

OrvelSimDataExtractor* OrvelBaseSolution::GetDataExtractor()
{
    if (!m_extractor) m_extractor = std::make_unique<OrvelSimDataExtractor>(m_setup ? m_setup->GetSimSetup() : nullptr);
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
