// The product's circuit design: the circuit base with the product's setup manager,
// solution manager and design settings, its data-block factory and its project block.
#pragma once

#include "module/CSCircuit.h"
#include "module/IOrvelDesign.h"

#include <memory>
#include <set>
#include <vector>

class COrvelSimSetupMgr;
class CCosimulationOptions;
class OrvelSimSolutionMgr;
class COrvelSimFactory;
class IScriptModule;
class COrvelSimSetup;

class COrvelSimDesign : public CCSCircuit, public IOrvelDesign {
public:
    // flag true: the design is about to be read, so its solutions are not initialised yet.
    COrvelSimDesign(FactoryBase* factory, IProject* project, const AString& name, bool flag);
    ~COrvelSimDesign() override;

    bool WriteItem(io::CBlock& block, bool flag, int readMethod) override;
    io::ReadError ReadItem(const io::CBlock& block, int readMethod, CloneContext* context) override;
    CDataBlock* AddNewDataBlock(IDesignInstance* instance, int type, const AString& baseName) override;
    bool WriteControlBlocks(io::CBlock& block) override;
    CDataBlock* CreateDataBlock(int type) override;
    // Stored load-pull tuners ("loadpulltunerblock") beside the factory's kinds.
    CDataBlock* CreateStoredDataBlock(int type, const AString& itemName) override;
    // Options blocks, alter blocks, library blocks and substrate definitions get the
    // product's dialogs; others the circuit base's.
    CDialog* CreateEditDialog(CDataBlock* block) override;
    // The product bitmap (1100) on the host's entry of command 55500; others untouched.
    void LoadDesignBitmaps() override;
    // A new substrate definition (type 18) made interactively, or null.
    CSubstrateDef* NewSubstrateDefinition(IDesignInstance* instance, const AString& baseName) override;
    // Type 22 lists the alter blocks of the setup manager; others go to the circuit base.
    void FillDataBlockCombo(CComboBox* combo, int type) override;
    CDataBlock* CreateSetupForKeyword(const AString& keyword);
    int GetSubstrateTypeCode() const override { return 18; }
    void OrderControlItems(io::CBlock& control) override;
    int GetDataBlockReadRank(const CDataBlock* block) const override;
    int GetSetupCapabilities(int kind) const override { return (kind == 1 || kind == 5) ? 0x218 : 0x21D; }
    void DestroyAppData() override;
    IScriptModule* GetScriptModule(const AString& name) override;
    // A new product design instance under the tree item (null: the project's item),
    // registered with the design.
    IDesignInstance* CreateDesignInstance(BrevixCommand* command, IItem* parent, int a, int b) override;

    COrvelSimSetupMgr* GetSetupMgr() const { return m_setupMgr.get(); }
    OrvelSimSolutionMgr* GetSolutionMgr() const;
    CCosimulationOptions* GetCosimulationOptions() const { return m_cosimOptions.get(); }

    // IOrvelDesign (the services in OrvelSimDesignServices.cpp)
    void UpdateDisplayItemsUI() override;
    void CollectDefaultSolutionIDs(std::set<int>& ids) override;
    void CollectSimSetupIDs(std::set<int>& ids) override;
    void EnsureSimulationSetups() override;
    OrvelSimulationSetup* CreateSimulationSetup(const AString& name,
                                               const CHBLNAFreqSolutionDefinition* definition) override;
    OrvelSimulationSetup* CreateSimulationSetupForManager(const AString& name) override;
    void CollectShortedNets(const ICircuit* circuit, ShortedNetMap& shorted) override;
    IPellarin* GetIPellarin() override { return DesignBase::GetIPellarin(); }
    void GetPortNamesAndImpedances(std::vector<AString>& names, std::vector<AComplex>& impedances) override;
    bool IsSystemDesign() const override { return false; }
    void ValidateSparamDisplayItem() override { CCSCircuit::ValidateSparamDisplayItem(); }
    void UpdateSparamDisplayData(OrvelBaseSolution* solution, const AString& variation) override
    {
        CCSCircuit::UpdateSparamDisplayData(solution, variation);
    }
    bool GetUseCircuitSparamDefinition() const override { return CCSCircuit::GetUseCircuitSparamDefinition(); }
    void UpdateVariationPortImpedances(BaseSolutionVariation* variation) override;
    bool PortHasSources(const AString& name) const override;
    int GetIntegrationMethod() const override { return m_integrationMethod; }
    void SetIntegrationMethod(int method) override { m_integrationMethod = method; }
    bool GetDynLinkOutputVars() const override { return m_dynLinkOutputVars; }
    void SetDynLinkOutputVars(bool on) override { m_dynLinkOutputVars = on; }
    // Every host-side setup builds its output-quantity catalogue again, with everything it
    // can offer (the dynamic-link output setting changed).
    void UpdateSimulationSetups() override;
    bool GetPortReferenceData(const AString& keyCompare, const AString& pinName, const std::vector<double>& frequencies,
                              IComponent* component, std::vector<AComplex>& values) override;

    // The script object of a module for an instance, with one reference for the caller: the
    // host's own, else a data-block ("DataBlock") or setup ("SimSetup") script object bound
    // to the instance (names ignoring case); null for any other name.
    IUnknown* GetScriptModuleDispatch(const AString& name, IDesignInstance* instance);
    // IHierarchyDesign: a new empty design "__COPIED__" of the product in the design's
    // project (not yet added to it); null, reported, when the factory makes none.
    IDesign* CreateDesignCopy() override;
    // Gives this design copy what the copied design's netlist needs beside the schematic the
    // host copies: its control blocks, its sources and its ports, read as a stored design's are.
    void CopyElementsFrom(COrvelSimDesign& from);
    // IDesignExport: the frequency sweeps of the design's setups (flag set), then those of
    // the sub-designs' sub-designs; a sub-design never exports its own setups' sweeps.
    void ExportSweeps(ISweepExporter* exporter, IDesignInstance* instance, bool flag) override;
    // A solved variation gets its memory data dropped; for a linear network setup with
    // sweeps, also the port reference solutions of its key.
    void UpdatePortImpedances(BaseSolutionVariation* variation, COrvelSimSetup* setup);
    // The product's netlist dialect names N-port data by model: the component gets the
    // "S@ID" template (see GetNportNetlistLine). Objects linked to another design's
    // solutions (dynamic links, field-solver links among them) keep their own and are
    // returned; null otherwise.
    CDynamicNportDataObject* UpdateNportNetlistTemplate(IComponent* component, CNportDataObject* object) override;
    // A property edit of an instance: an edit of schematic components only (no port among
    // them) is left to the component notifications; any other edit goes to the circuit
    // base, then the solution manager selects the solved variations that best match the
    // design's variables as they now are.
    void OnPropertyChange(BrevixCommand* command, IDesignInstance* instance) override;
    // After loading, every setup has its host-side setup under its stored id, and the
    // instances show the imported data read.
    void OnProjectLoaded() override
    {
        EnsureSimulationSetups();
        OnImportedDataChanged();
    }

    // Items of the design block that this build does not read (the schematic and what
    // no reader asks for): kept as read and written back unchanged. Repeated parts are
    // kept as well, apart, and written after the design's own.
    const std::vector<std::shared_ptr<io::CBlock_item>>& GetKeptItems() const { return m_kept; }

private:
    // The control blocks read before the schematic (every kind but N-port data, which finds
    // its components there), in the order a stored design lists them.
    void ReadControlBlocksBeforeSchematic(const io::CBlock& control);
    std::unique_ptr<COrvelSimSetupMgr> m_setupMgr;
    std::unique_ptr<CCosimulationOptions> m_cosimOptions;
    std::unique_ptr<IScriptModule> m_dataBlockScript;
    std::unique_ptr<IScriptModule> m_setupScript;  // "SimSetup": the setup manager's blocks
    std::unique_ptr<IScriptModule> m_portScript;   // "Port": the design's ports
    std::unique_ptr<IScriptModule> m_sourceScript;  // "Source": the design's sources
    std::unique_ptr<IScriptModule> m_portReferenceScript;  // "PortReference": reference impedances
    int m_integrationMethod = 1;
    bool m_dynLinkOutputVars = false;
    std::vector<std::shared_ptr<io::CBlock_item>> m_kept;
    std::vector<std::shared_ptr<io::CBlock_item>> m_repeated;  // second parts of a name: kept, not read
};
