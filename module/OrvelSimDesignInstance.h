// The product's design instance: the circuit instance base with the product's icon,
// context menus, "Data" folder menu, "Analysis" folder menu and command target.
#pragma once

#include "module/CSCircuitItem.h"
#include "module/CircuitOptionsTarget.h"
#include "module/OrvelSimDesignInstanceCmdTarget.h"

#include <map>
#include <memory>
#include <vector>

class BaseSimulationSetup;
class CDataBlock;
class COrvelDCDisplayOption;
class COrvelSimDesign;
class COrvelSimSetup;
class OrvelSimulationSetup;
class IReport;
class SolutionVariationKey;
class VariableServer;

class COrvelSimDesignInstance : public CCSCircuitItem, public ICircuitOptionsTarget {
public:
    // (design, instance name, second text, parent tree item, creating command, initialise)
    COrvelSimDesignInstance(CCSCircuit* design, const AString& name, const AString& text, IItem* parent,
                            BrevixCommand* command, bool initialize);
    ~COrvelSimDesignInstance() override;

    AFX_MODULE_STATE* GetModuleState() override;
    // The instance is deleted: the engine manager forgets what it kept for the instance.
    void OnDeleteInstance() override;
    // "Analysis" takes menu 503; the other folders the base's menus.
    void InsertFolderMenu(AFolder* folder, CMenu& menu, int position) override;

    // ".global" with the global nets of this instance and its sub-instances (other than
    // "0"), then one ".connect" per pair of names that one net carries; empty without any.
    AString GetGlobalNetText(IProductNetlist* netlist) override;

    // The netlist of a run: units written, variation values used when `optionKind` is not 0
    // (the key names them), the dialect made for the run's setup; each warning is posted as
    // message 24464/24008. The run's setup then puts its analysis statements in front of
    // the final ".end". False when there were warnings, or when the netlist was not built
    // (a name it cannot write; `text` is then empty).
    bool BuildNetlist(AString& text, int optionKind, SolutionVariationKey* key, VariableServer* variables,
                      BaseSimulationSetup* setup = nullptr);

    // The instance's data in its block: the DC display options' "DCDisplayOption" block
    // (the bias-shown switch is not kept). Reading answers the options' result, or
    // kReadMissing with the options untouched when the block has none.
    io::ReadError ReadInstanceData(const io::CBlock& block) override;
    bool WriteInstanceData(io::CBlock& block) override;

    // Menus: kind 1 the host's context menu served by the command target; kind 5 menu 2000
    // for a report view of a rectangular plot or Smith chart; kind 6 the design menu 1104
    // with the host's items, tuning menu and optimisation-results menu merged in.
    bool GetMenu(int kind, CMenu& menu, std::vector<CCmdTarget*>& targets) override;
    bool GetSupportsNonCachingGetMenu() override { return true; }
    // Pastes come from circuit designs (product name compared with case) and from planar
    // EM designs.
    bool CanPasteClipboard(const ClipboardInfo& clipboard) override;
    // The report whose view was last enabled (null once a report view is disabled).
    void EnableUI(IViewDoc* view) override;
    void DisableUI(IViewDoc* view) override;
    IReport* GetActiveReport() const { return m_activeReport; }
    // A new script object bound to this instance, with one reference for the caller.
    IUnknown* GetScriptObject() override;
    // The script object of a module of the design: the design's own for the name, else the
    // host's object of a module of that name; null when there is neither. One reference
    // for the caller.
    virtual IUnknown* GetModuleDispatch(const AString& name);
    // A new instance of an empty copy of the design ("__COPIED__", added to the project),
    // its schematic copied from this instance's; null when no copy can be made.
    IDesignInstance* CreateCopyInstance() override;
    // Passes the instance, the variation key and the setups on to the design's solution
    // manager, unchanged.
    void NotifySolutionManager(const AString& variationKey, const std::map<long, ISimulationSetup*>& setups) override;
    bool IsInBiasRun() const { return m_inBiasRun; }

    // DC bias. RunDCBiasAnalysis runs a temporary DC setup "_bias_" (attached to the setup
    // manager without a command and gone again afterwards, whatever the run's outcome);
    // false when the design makes no DC setup. UpdateBiasDisplay: a sub-design instance
    // takes its parent's display options; a top-level instance computes the values when
    // the bias is shown with something to show, or when `recompute`, with the DC setup the
    // options name or the temporary one; then the display command is submitted. During a
    // bias run of this instance it does nothing.
    bool RunDCBiasAnalysis() override;
    void UpdateBiasDisplay(bool recompute) override;
    // One bias run of a DC setup (the run of another kind does nothing): its outputs
    // prepared from the display options, the setup's run for this instance when its
    // solution holds no results for the instance's variation, then the values read from
    // the solution and distributed. Values are read only from a run that succeeded.
    void RunBiasSetup(COrvelSimSetup* setup);
    // Sets the setup's output filter and builds the host-side setup's catalogue for what
    // the options show; with probes only the filter names the probes, and without any
    // probes warning 24010 is posted and the answer is false.
    bool PrepareBiasOutputs(COrvelSimSetup& setup, OrvelSimulationSetup& host, const COrvelDCDisplayOption& options);
    // Distribution of a DC operating point (output name -> value, output name -> alias
    // output name) over this instance and its product sub-instances: the maps of all of
    // them are emptied, then each value goes to the instance its name's path reaches.
    void DistributeNodeVoltages(const std::map<AString, double>& values, const std::map<AString, AString>& aliases);
    void DistributeBranchCurrents(const std::map<AString, double>& values, const std::map<AString, AString>& aliases);

    // ICircuitOptionsTarget: the design's settings and the undoable commands that change them.
    AString GetDesignName() const override;
    bool GetSparamDefinition() const override;
    int GetIntegrationMethod() const override;
    bool GetRunERC() const override;
    bool GetDynLinkOutputVars() const override;
    BrevixCommand* MakeChangeSparamDefinitionCmd(bool value) override;
    BrevixCommand* MakeChangeIntegrationTypeCmd(int value, int oldValue) override;
    BrevixCommand* MakeChangeRunERCCmd(bool value) override;
    bool ExecCommand(BrevixCommand* command) override;

    // The "Analysis" folder follows the setup manager's list: rows of blocks that have
    // left it go, blocks without a row get one (in list order, at the folder's end), the
    // other rows are refreshed. Then the "Results" folder and the open noise-contributor
    // viewers follow. Nothing without the folder.
    void RebuildAnalysisFolder() override;
    // Refreshes the open noise-contributor viewer of every setup row.
    void RefreshNoiseContributorDlgs();
    // The rows the instance made for the setup manager's blocks, in the order made.
    const std::vector<std::unique_ptr<IItem>>& GetSetupTreeItems() const { return m_setupItems; }

    COrvelSimDesign* GetOrvelSimDesign() const;
    COrvelSimDesignInstanceCmdTarget* GetProductCmdTarget() const { return m_target.get(); }

private:
    // Takes the rows of the "Analysis" folder that show the block out of the tree.
    void RemoveSetupRows(const CDataBlock* block);
    // The computation of an update: the named DC setup or the temporary one.
    void ComputeBias(const COrvelDCDisplayOption& options);

    IReport* m_activeReport = nullptr;  // not owned
    bool m_inBiasRun = false;
    std::unique_ptr<COrvelSimDesignInstanceCmdTarget> m_target;
    std::vector<std::unique_ptr<IItem>> m_setupItems;
};
