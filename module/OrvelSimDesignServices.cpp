// The product design's services to the rest of the module and to the host: setup ids,
// host-side setups, ports and their reference impedances, the port reference solutions of
// a solved variation, script objects, the design copy and the export of sweeps.
#include "module/OrvelSimDesign.h"

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "module/CSDataBlockMgr.h"
#include "module/ModuleDesktop.h"
#include "script/OrvelSimScriptClasses.h"
#include "engine/OrvelSolutionVariation.h"
#include "module/PortReferenceDesign.h"
#include "netlist/CSPort.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CircuitNetlister.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Factory.h"
#include "platform/host/design/PropChangeCommand.h"
#include "platform/host/schematic/Schematic.h"
#include "setups/AnalysisKind.h"
#include "setups/OrvelSimSetup.h"
#include "setups/OrvelSimSetupMgr.h"

#include <new>

namespace {

// Source tag passed to the assertions in these functions, so that a failed one can be traced to
// the design.
constexpr const char* kSource = "OrvelSimDesign";

// The product's analysis setups of the setup manager, in list order.
std::vector<COrvelSimSetup*> SetupsOf(const COrvelSimSetupMgr* manager)
{
    std::vector<COrvelSimSetup*> setups;
    // A missing manager gives an empty list, so callers can loop without a special case.
    if (!manager) return setups;
    // The class cast is the only filter. AsAnalysisSetup in the command target is stricter, as it
    // also rejects COrvelSimAnalysisOptions.
    for (CDataBlock* block : manager->GetDataBlocks())
        if (auto* setup = dynamic_cast<COrvelSimSetup*>(block)) setups.push_back(setup);
    return setups;
}

// Hands what a setup exports on to the host's exporter.
class ExporterReceiver : public IFrequencySweepReceiver {
public:
    // Keeps a reference and owns nothing, so the exporter has to outlive the receiver.
    // ExportSweeps meets this by making the receiver a local object.
    explicit ExporterReceiver(ISweepExporter& exporter) : m_exporter(exporter) {}
    void AddFrequencySweeps(const AString& label, const FloatValue& lastFrequency,
                            const std::vector<NamedSweepDefinition>& sweeps) override
    {
        m_exporter.AddFrequencySweeps(label, lastFrequency, sweeps);
    }

private:
    ISweepExporter& m_exporter;
};

// A new script object of the class bound to the instance, the desktop and the manager,
// with one reference for the caller; null when it cannot be made.
template <class Script, class Interface>
IUnknown* MakeBoundScript(IDesignInstance* instance, IDesktop* desktop, CCSDataBlockMgr* manager)
{
    CComObject<Script>* script = nullptr;
    // ATL's CreateInstance returns an object with a reference count of zero, so the AddRef further
    // down supplies the one reference the caller must release.
    if (FAILED(CComObject<Script>::CreateInstance(&script)) || !script) return nullptr;
    auto* editor = dynamic_cast<IDesignEditorInstance*>(instance);
    script->Init(editor, desktop, manager);
    script->AddRef();
    // Going through the named interface settles which IUnknown base is returned when the class has
    // several interfaces.
    return static_cast<Interface*>(script);
}

}  // namespace

void COrvelSimDesign::UpdateDisplayItemsUI()
{
    GetDisplayItemsMgr()->UpdateUI(true);
}

void COrvelSimDesign::CollectDefaultSolutionIDs(std::set<int>& ids)
{
    if (!m_setupMgr) return;
    OrvelSimSolutionMgr* solutions = GetSolutionMgr();
    for (COrvelSimSetup* setup : SetupsOf(m_setupMgr.get())) {
        // A setup that has not been given an ID cannot have a host-side counterpart, so it is
        // skipped before the lookup.
        if (setup->GetSimSetupID() == id::invalidID || !solutions) continue;
        const OrvelSimulationSetup* host = solutions->FindSimulationSetup(setup->GetSimSetupID());
        // IDs are added to what the set already holds, and a repeated ID is kept once. A host
        // setup without a solution adds nothing.
        if (host && host->GetSolution()) ids.insert(static_cast<int>(host->GetSolution()->GetID()));
    }
}

void COrvelSimDesign::CollectSimSetupIDs(std::set<int>& ids)
{
    if (!m_setupMgr) return;
    // Unlike CollectDefaultSolutionIDs, this needs no host-side setup: a valid ID on the block is
    // enough.
    for (COrvelSimSetup* setup : SetupsOf(m_setupMgr.get()))
        if (setup->GetSimSetupID() != id::invalidID) ids.insert(static_cast<int>(setup->GetSimSetupID()));
}

OrvelSimulationSetup* COrvelSimDesign::CreateSimulationSetup(const AString& name,
                                                            const CHBLNAFreqSolutionDefinition* /*definition*/)
{
    // The definition's data reach the setup's analysis when the host adds the setup.
    return new (std::nothrow) OrvelSimulationSetup(GetSolutionMgr(), name);
}

OrvelSimulationSetup* COrvelSimDesign::CreateSimulationSetupForManager(const AString& name)
{
    // Plain new throws when memory runs out, whereas CreateSimulationSetup uses the nothrow form
    // and returns null, so only callers of that one have to test for it.
    auto* setup = new OrvelSimulationSetup(GetSolutionMgr(), name);
    setup->SetName(name);
    return setup;
}

void COrvelSimDesign::CollectShortedNets(const ICircuit* circuit, ShortedNetMap& shorted)
{
    CircuitNetlister::CollectShortedNets(circuit, shorted);
}

void COrvelSimDesign::GetPortNamesAndImpedances(std::vector<AString>& names, std::vector<AComplex>& impedances)
{
    std::vector<CCSPort*> ports;
    // Without a port manager the list stays empty and both output vectors are left as they were.
    if (const CCSPortMgr* manager = GetPortMgr()) manager->GetPortsByNumber(ports);
    for (const CCSPort* port : ports) {
        PortRenormalization::PortReferenceSetting setting;
        port->GetImpedance(setting.r, setting.x);
        port->GetAdmittance(setting.g, setting.b);
        // The two vectors are filled in step, so entry i of each belongs to the same port, in port
        // number order. Neither is cleared first, so callers should pass them empty if the indexes
        // are to match the ports.
        names.push_back(port->GetName());
        impedances.push_back(PortRenormalization::OwnReferenceImpedance(setting));
    }
}

bool COrvelSimDesign::PortHasSources(const AString& name) const
{
    const CCSPortMgr* manager = GetPortMgr();
    if (!manager) return false;
    const auto it = manager->FindPortByName(name);
    if (it == manager->GetPorts().end()) return false;
    // Only the product's own port class carries sources; a port of any other class is reported as
    // having none.
    const auto* port = dynamic_cast<const COrvelSimPort*>(*it);
    return port && port->GetSourceCount() > 0;
}

void COrvelSimDesign::UpdateVariationPortImpedances(BaseSolutionVariation* variation)
{
    auto* product = dynamic_cast<OrvelSolutionVariation*>(variation);
    OrvelBaseSolution* solution = product ? product->GetOrvelSolution() : nullptr;
    // A variation of another class, or one without a solution, is passed over silently. A solution
    // whose setup is not the product's is treated as a programming error and asserted.
    if (!solution) return;
    auto* setup = dynamic_cast<OrvelSimulationSetup*>(solution->GetSimulationSetup());
    if (!BRV_ASSERT_TEXT(kSource, setup != nullptr, "setup")) return;
    if (COrvelSimSetup* block = setup->GetSimSetup()) UpdatePortImpedances(variation, block);
}

void COrvelSimDesign::UpdatePortImpedances(BaseSolutionVariation* variation, COrvelSimSetup* setup)
{
    if (!variation) return;
    // Done before the analysis kind is looked at, so the in-memory data are dropped for every kind
    // of setup, and for a null one too.
    variation->ClearInstanceMemoryData();
    // Only a linear network analysis renormalises its network data to the ports' references.
    if (!setup || setup->GetAnalysisKind() != kAnalysisLNA) return;
    auto* product = dynamic_cast<OrvelSolutionVariation*>(variation);
    if (!BRV_ASSERT_TEXT(kSource, product != nullptr, "variation")) return;
    std::vector<SweepDefinition*> definitions;
    setup->GetSweepDefinitions(definitions);
    // Without sweeps there are no frequencies to solve the references for, so no map is built or
    // handed over.
    if (definitions.empty()) return;
    PortRenormalization::ReferenceMap impedances;
    PortRenormalization::BuildReferenceSolutions(this, variation->GetDesignVariationKey(), definitions, impedances);
    // The map is moved into the variation, so the local one must not be read after this line.
    product->SetPortImpedances(std::move(impedances));
}

IUnknown* COrvelSimDesign::GetScriptModuleDispatch(const AString& name, IDesignInstance* instance)
{
    // The host's own script modules take precedence; the product's two are tried only for a name
    // the host does not answer. Their names are the block names of the two managers, compared
    // without regard to case.
    if (IUnknown* host = GetScriptModuleIDispatch(name, instance)) return host;
    CCSDataBlockMgr* blocks = GetDataBlockMgr();
    if (blocks && name.EqualsNoCase(blocks->GetBlockName()))
        return MakeBoundScript<COrvelSimDataBlockScript, IOrvelSimDataBlockScript>(instance, GetDesktop(), blocks);
    if (m_setupMgr && name.EqualsNoCase(m_setupMgr->GetBlockName()))
        return MakeBoundScript<COrvelSimSetupScript, IOrvelSimSetupScript>(instance, GetDesktop(), m_setupMgr.get());
    return nullptr;
}

IDesign* COrvelSimDesign::CreateDesignCopy()
{
    FactoryBase* factory = GetFactory();
    IDesign* copy = factory ? factory->CreateDesign(GetIProject(), AString(L"__COPIED__"), false) : nullptr;
    // The assertion only reports the failure. Null is still returned when there is no factory or
    // creation fails, so the caller must test the result.
    BRV_ASSERT_TEXT(kSource, copy != nullptr, "new_design");
    return copy;
}

void COrvelSimDesign::ExportSweeps(ISweepExporter* exporter, IDesignInstance* instance, bool flag)
{
    if (!exporter) return;
    // Only a call with the flag set exports this design's own setups. The recursion below passes
    // false, so a nested design of this class adds none of its setups but still passes the call on
    // to its own sub-instances.
    if (flag && m_setupMgr) {
        ExporterReceiver receiver(*exporter);
        for (COrvelSimSetup* setup : SetupsOf(m_setupMgr.get())) setup->ExportFrequencySweeps(receiver);
    }
    for (const auto& [design, sub] : GetExportingSubInstances(instance))
        if (design) design->ExportSweeps(exporter, sub, false);
}

CDynamicNportDataObject* COrvelSimDesign::UpdateNportNetlistTemplate(IComponent* component, CNportDataObject* object)
{
    return GetNportNetlistLine(component, object);
}

void COrvelSimDesign::OnPropertyChange(BrevixCommand* command, IDesignInstance* instance)
{
    // A command of any other kind skips this filter and goes straight to the base class and the
    // solution manager.
    if (const auto* change = dynamic_cast<const PropChangeCommand*>(command)) {
        // A port among the changed servers still invalidates the solutions, even when
        // other components were edited with it.
        bool component = false, port = false;
        for (const PropChangeCommand::Server& server : change->GetServers()) {
            if (!server.component) continue;
            // A port's component, whatever its definition, is a port.
            const CCSPortMgr* ports = GetPortMgr();
            // Without a port manager the iterator is a placeholder that is never compared or
            // dereferenced, because the next line tests the manager first. A matching name is not
            // enough there: the port found must also hold this very component.
            const auto it = ports ? ports->FindPortByName(server.component->GetInstanceName()) : CCSPortMgr::const_iterator();
            const bool ported = ports && it != ports->GetPorts().end() && (*it)->GetComponent() == server.component;
            (ported || IsInterfacePortDefinition(server.component->GetDefinition()) ? port : component) = true;
        }
        // Editing one resistor sets only the component flag and ends here. Editing a resistor
        // together with a port sets both flags and goes on, as does a change whose servers have no
        // component, which sets neither.
        if (component && !port) return;
    }
    // The base class handles the change first, and the best variations are then selected on the
    // result.
    CCSCircuit::OnPropertyChange(command, instance);
    if (OrvelSimSolutionMgr* solutions = GetSolutionMgr()) solutions->SelectBestVariations(command);
}

void COrvelSimDesign::UpdateSimulationSetups()
{
    // Walks the host-side setups listed by the solution manager rather than the blocks of the
    // setup manager, so a block without a counterpart there is not touched.
    if (OrvelSimSolutionMgr* solutions = GetSolutionMgr())
        for (const auto& setup : solutions->GetSimulationSetups()) setup->BuildQuantityCatalog(7, false);
}
