// The base of every design instance of a circuit design: its project-tree folders and
// their command target, the checks of instance and setup names, the instance's own block
// in the project file, sub-design instances (planar EM ones in a folder of their own) and
// the state of the DC bias display.
#pragma once

#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Folder.h"

#include <map>
#include <memory>
#include <vector>

struct AFX_MODULE_STATE;
class CCSCircuit;
class CDataBlkCompDelta;
class CCSDataBlockItemFolder;
class CCSExcitationItemFolder;
class CCSFolderCmdTarget;
class CCSPortItemFolder;
class CDCDisplayOption;
class CEmDesignFolder;
class CNetlistViewer;
class IComponent;
class ImportDataItem;
class IProductNetlist;
class ISimulationSetup;

// Folder ids of the host folders the instance makes.
enum : int { kAnalysisFolderId = 12001, kResultsFolderId = 12002 };

class CCSCircuitItem : public HierarchyDesignInstanceBase, public IFolderOwner {
public:
    CCSCircuitItem(CCSCircuit* design, const AString& name, const AString& text, IItem* parent, int id);
    ~CCSCircuitItem() override;

    // Host operations.
    bool IsInstanceNameValid(const AString& name) override;
    CCmdTarget* GetInstanceCmdTarget() override { return m_cmdTarget; }

    // Operations added here; the product instance fills them in.
    virtual bool BlocksAddSolutionOptions() { return false; }
    virtual AFX_MODULE_STATE* GetModuleState() = 0;
    virtual io::ReadError ReadInstanceData(const io::CBlock&) { return io::kReadOK; }
    virtual bool WriteInstanceData(io::CBlock&) { return true; }
    virtual AString GetGlobalNetText(IProductNetlist*) { return AString(); }
    virtual void RebuildAnalysisFolder() {}
    // A design variation was applied: the solution manager hears of its key and of the
    // design's setups by id (nothing here).
    virtual void NotifySolutionManager(const AString& /*variationKey*/,
                                       const std::map<long, ISimulationSetup*>& /*setups*/)
    {
    }
    // The "Analysis" folder shows one row per imported-data solution of the design's
    // solution manager: rows are made for new ones, rows of solutions that have gone are
    // removed, the others take their solution's name again. Rows left out of the folder (a
    // folder made anew) go first. Nothing is shown without the folder.
    virtual void RefreshImportedDataItems();
    const std::vector<std::unique_ptr<ImportDataItem>>& GetImportDataItems() const { return m_importItems; }
    // Brings the "Results" folder in step with the instance's reports.
    virtual void RefreshResultsFolder();
    virtual bool RunDCBiasAnalysis() { return true; }
    // Asks the schematic editor to redraw its labels.
    virtual void RefreshBiasView();
    // Runs the bias analysis when the display needs values it has not loaded (or when
    // `run`), then shows the display through a DisplayBiasPointInfoCmd.
    virtual void UpdateBiasDisplay(bool run);

    // Netlist texts: the include (library) lines of the designs of the sub-design instances
    // the dialect writes as sub-circuits, then those of this design; the instance's netlist
    // (unit writing on, warnings posted as 24464; false when there were warnings or when it
    // was not built, `text` then empty).
    AString GetHierarchyIncludeText(IProductNetlist* netlist);
    AString GetHierarchyLibraryText(IProductNetlist* netlist);
    bool BuildInstanceNetlist(AString& text, int option);
    // Posts each warning of a netlist as message 24464 with the id given (the warning text
    // its one argument) to the desktop's message window.
    void PostNetlistWarnings(const std::vector<AString>& warnings, int id);
    AString GetInstanceNetlistText(int option) override;
    // The netlist viewer of an id (-1: the instance's own netlist), made on first use;
    // null when the host has no viewer module.
    CNetlistViewer* GetNetlistViewer(int id);
    // Shows the instance's netlist in viewer -1 (nothing when the text is empty).
    void BrowseNetlist();
    // Asks every open viewer to close.
    void CloseNetlistViewers();
    // Commands 55503 and 55504: the design's schematic (layout) editor becomes the design's
    // current editor and opens its view of this instance. A design without that editor is
    // reported ("editor") and nothing opens: false.
    bool OpenSchematicEditor();
    bool OpenLayoutEditor();

    // IHierarchyDesignInstance: planar EM sub-design instances go to the "EM" folder.
    void InsertSubDesignInstance(IDesignInstance* instance) override;
    void GetSubDesignInstances(std::vector<IDesignInstance*>& list) override;
    void RemoveSubDesignInstance(IDesignInstance* instance) override;

    // IFolderOwner.
    bool AcceptsFolder(AFolder*) override { return true; }
    bool RegisterFolderCmdTarget(AFolder* folder) override;
    void OnFolderChanged(AFolder*) override {}
    void InsertFolderMenu(AFolder* folder, CMenu& menu, int position) override;
    IDesktop* GetDesktop() override { return GetInstanceDesktop(); }
    IItem* GetOwnerItem() override { return this; }

    // IDesignInstance and IItem.
    void OnInsertItem() override;
    void OnDeleteInstance() override;
    void PropertiesHaveChanged(BrevixCommand* command) override;
    // The instance's own block (named by GetInstanceBlockName) in its design's block.
    io::ReadError Read(const io::CBlock& block) override;
    bool Write(io::CBlock& block, int readMethod) override;
    AString GetInstanceBlockName() const override;
    AString GetAltInstanceBlockName() const override;
    // Applies the variables' values (optimisation variables, each as its variable property)
    // to the design: the key of the variation is built from the property names and texts;
    // when the host applied the values, the solution manager hears of the key and the
    // design's setups and the design is brought in step. Answers the host's result.
    bool ApplyDesignVariation(const std::vector<const Property*>& variables) override;

    CCSCircuit* GetCircuit() const { return m_design; }
    void SetInstanceCmdTarget(CCmdTarget* target) { m_cmdTarget = target; }
    // True for an instance that is not a sub-design instance of another.
    bool IsTopLevelInstance() const { return GetParentDesignInstance() == nullptr; }
    AFolderManager& GetFolderManager() { return m_folders; }
    AFolder* GetAnalysisFolder() const { return m_folders.GetFolder(kAnalysisFolderId); }
    AFolder* GetResultsFolder() const { return m_folders.GetFolder(kResultsFolderId); }
    CCSDataBlockItemFolder* GetDataFolder() const { return m_dataFolder.get(); }
    CCSPortItemFolder* GetPortsFolder() const { return m_portsFolder.get(); }
    CCSExcitationItemFolder* GetExcitationsFolder() const { return m_excitationsFolder.get(); }
    CCSFolderCmdTarget* GetFolderCmdTarget() const { return m_folderCmdTarget.get(); }
    // The "EM" folder, made and inserted into the tree on first call.
    CEmDesignFolder* GetEmDesignFolder();
    CEmDesignFolder* FindEmDesignFolder() const { return m_emFolder.get(); }
    // The design, among this instance and its sub-instances (depth first), whose schematic
    // holds the component; null when none does.
    CCSCircuit* FindDesignOfComponent(const IComponent* component);
    // Lets the design of every component of the instance (and, when recursive, of its
    // circuit sub-instances) follow a substrate command's change.
    void PropagateSubstrateChange(CDataBlkCompDelta& delta, bool recursive);

    // DC bias display. ShowBiasPointInfo executes a DisplayBiasPointInfoCmd with the
    // options' display mask (0 while the bias is not shown) and answers its result.
    bool ShowBiasPointInfo();
    // Places the labels of a mode (0 none, 1 voltages, 2 currents, 3 both) through the
    // schematic editor, stores the mode and answers the editor's refresh result; without
    // display options or editor answers 0 and changes nothing.
    int ApplyBiasDisplay(BrevixCommand* command, int mode);
    // Label ids grouped for the host: each voltage label starts a group, the i-th current
    // label joins the i-th group (or starts one).
    void GetBiasLabelGroups(std::vector<std::vector<int>>& groups) override;
    void SetVoltageLabels(const std::vector<int>& labels) { m_voltageLabels = labels; }
    void SetCurrentLabels(const std::vector<int>& labels) { m_currentLabels = labels; }
    // The bias-shown switch as it was when the display was last shown.
    bool GetAppliedBiasShown() const { return m_biasShownApplied; }
    void SetAppliedBiasShown(bool on) { m_biasShownApplied = on; }
    int GetBiasDisplayMode() const { return m_biasMode; }
    void SetBiasDisplayMode(int mode) { m_biasMode = mode; }
    std::vector<int>& GetVoltageLabels() { return m_voltageLabels; }
    std::vector<int>& GetCurrentLabels() { return m_currentLabels; }
    std::map<AString, double>& GetBranchCurrents() { return m_branchCurrents; }
    std::map<AString, double>& GetNodeVoltages() { return m_nodeVoltages; }
    bool GetBiasValuesLoaded() const { return m_biasValuesLoaded; }
    void SetBiasValuesLoaded(bool on) { m_biasValuesLoaded = on; }
    bool GetBiasShown() const { return m_biasShown; }
    void SetBiasShown(bool on) { m_biasShown = on; }
    // The DC display options (owned; null until the product instance makes them).
    CDCDisplayOption* GetDCDisplayOptions() const { return m_dcDisplayOptions.get(); }
    void SetDCDisplayOptions(std::unique_ptr<CDCDisplayOption> options);

private:
    void FillFolders();
    void TakeFoldersOutOfTree();
    void TakeImportDataItemsOutOfTree();
    bool OpenNamedEditor(const AString& name);

    AFolderManager m_folders;
    CCSCircuit* m_design;
    CCmdTarget* m_cmdTarget = nullptr;
    std::unique_ptr<CCSExcitationItemFolder> m_excitationsFolder;
    std::unique_ptr<CCSPortItemFolder> m_portsFolder;
    std::unique_ptr<CCSDataBlockItemFolder> m_dataFolder;
    std::unique_ptr<CCSFolderCmdTarget> m_folderCmdTarget;
    int m_biasMode = 0;
    std::vector<int> m_voltageLabels;
    std::vector<int> m_currentLabels;
    std::map<AString, double> m_branchCurrents;
    std::map<AString, double> m_nodeVoltages;
    bool m_biasValuesLoaded = false;
    bool m_biasShown = false;
    bool m_biasShownApplied = false;
    std::unique_ptr<CDCDisplayOption> m_dcDisplayOptions;
    std::unique_ptr<CEmDesignFolder> m_emFolder;
    std::map<int, std::unique_ptr<CNetlistViewer>> m_viewers;
    std::vector<std::unique_ptr<ImportDataItem>> m_importItems;  // rows of the "Analysis" folder
};

// Whether a design or instance name passes the host's name server with the host's
// instance-name characters and "+-" disallowed (taken under the instance's module state;
// none without an instance); otherwise message 24637 with the reason is posted.
bool IsDesignNameAllowed(CCSCircuitItem* item, IDesktop* desktop, const AString& name);

// Whether a setup name can be used; otherwise false and `error` says why ("Invalid setup
// name. " followed by the reason).
bool IsValidSetupName(const AString& name, AString& error);
