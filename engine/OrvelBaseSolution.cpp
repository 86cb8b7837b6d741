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
