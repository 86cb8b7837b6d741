// A setup's output-quantity catalogues: one for the current setup version, built from the
// walk over the design and the setup's answers about its analysis, kept until the design
// changes or the setup goes.
#include "engine/OrvelBaseSimulationSetup.h"
#include "module/IOrvelDesign.h"
#include "network/AComplex.h"

CatalogRequest OrvelBaseSimulationSetup::MakeCatalogRequest(int mode)
{
    CatalogRequest request;
    request.mode = mode;
    request.analysisKind = GetAnalysisKind();
    for (int i = 0; i < 3; ++i) request.filters[i] = GetOutputFilterText(i);
    request.harmonicsText = GetHarmonicsText();
    GetMaxHarmonics(request.maxHarmonics);
    GetSidebandList(request.sidebands);
    request.hasInputNoiseProbe = HasInputNoiseProbe();
    GetInputProbeNames(request.inputProbe, request.inputProbeNetlistName, request.inputProbeNamesPort);
    GetOutputProbeNames(request.outputProbe, request.outputProbeNetlistName);
    if (IOrvelDesign* design = GetDesign()) {
        std::vector<AComplex> impedances;
        design->GetPortNamesAndImpedances(request.ports, impedances);
        for (const AString& port : request.ports)
            if (design->PortHasSources(port)) request.excitedPorts.push_back(port);
    }
    return request;
}

bool OrvelBaseSimulationSetup::BuildQuantityCatalog(int mode, bool topLevelOnly)
{
    ProbeQuantities found;
    if (!CollectProbeQuantities(found, nullptr, mode, topLevelOnly)) return false;
    // Only the current version's catalogue is ever asked for: older ones go with the one
    // replaced, before the new one takes their memory.
    m_catalogs.clear();
    auto catalog = std::make_unique<QuantityCatalog>(mode, topLevelOnly);
    catalog->Build(found, MakeCatalogRequest(mode));
    m_catalogs.emplace(GetVersionID(), std::move(catalog));
    return true;
}

const QuantityCatalog* OrvelBaseSimulationSetup::FindCatalog() const
{
    auto it = m_catalogs.find(GetVersionID());
    return it == m_catalogs.end() ? nullptr : it->second.get();
}

const QuantityCatalog* OrvelBaseSimulationSetup::EnsureCatalog()
{
    if (const QuantityCatalog* catalog = FindCatalog()) return catalog;
    const int kind = GetAnalysisKind();
    BuildQuantityCatalog(kind == kAnalysisDC || kind == kAnalysisTRAN ? 7 : 2, false);
    return FindCatalog();
}

const QuantitySet& OrvelBaseSimulationSetup::GetQuantitySet(int kind)
{
    const QuantityCatalog* catalog = EnsureCatalog();
    return catalog ? catalog->GetSet(kind) : m_emptyNames;
}

bool OrvelBaseSimulationSetup::HasCurrentProbes() const
{
    const QuantityCatalog* catalog = FindCatalog();
    return catalog && catalog->HasCurrentProbes();
}

int OrvelBaseSimulationSetup::GetCatalogType() const
{
    const QuantityCatalog* catalog = FindCatalog();
    return catalog ? catalog->GetMode() : -1;
}

void OrvelBaseSimulationSetup::RemoveCatalog()
{
    m_catalogs.erase(GetVersionID());
    ++m_catalogRemovals;
}
