// The command target of the product's design instance: every command of the design's
// menus, context menus and toolbar, bound in one message map to the product's handlers
// (Analyze, the analysis of one setup, the netlist browser, data blocks, the Smith tool and
// the per-setup tools) and to the circuit handlers of its base, with their enable rules.
#pragma once

#include "module/CSCircuitCmdTarget.h"

#include <vector>

class COrvelSimDesign;
class COrvelSimDesignInstance;
class COrvelSimSetup;
class IItem;
class OrvelBaseSolution;
class OrvelSimDataExtractor;
class OrvelSimulationSetup;
class Report2D;

class COrvelSimDesignInstanceCmdTarget : public CCSCircuitCmdTarget {
    DECLARE_DYNCREATE(COrvelSimDesignInstanceCmdTarget)
public:
    COrvelSimDesignInstanceCmdTarget() = default;
    explicit COrvelSimDesignInstanceCmdTarget(CCSCircuitItem* instance) : CCSCircuitCmdTarget(instance) {}

    // Hooks: the new-setup wizard, a solution-options block named from "Options", a
    // substrate definition named from "Substrate", and the product's DC display options
    // dialog (333).
    void AddSolutionSetup() override;
    void AddSolutionOptions() override;
    void AddSubstrateDefinition() override;
    void EditDCDisplayOptions() override;

    // Command ids of the design's commands.
    enum : unsigned {
        kAnalyze = 38454,
        kAnalyzeSetup = 55535,
        kBrowseNetlist = 34410,
        kAddSolutionSetup = 55507,
        kAddSolutionOptions = 38460,
        kAddAlterBlock = 55547,
        kCosimulationOptions = 55542,
        kAddLibrary = 34407,
        kAddNetlistFile = 34422,
        kSetTemperature = 34408,
        kAddSubstrate = 34401,
        kAddPlanarEM = 55502,
        kAddSubcircuit = 55500,
        kInsertKreltNport = 34232,
        kInsertZarnModel = 34235,
        kInsertPellowModel = 55543,
        kCreateReport = 38455,
        kAccumulateReports = 55509,
        kDeleteAllReports = 38457,
        kImportSolution = 38456,
        kEditOutputVariables = 38645,
        kShowDCBias = 55513,
        kUpdateBias = 55511,
        kDCDisplayOptions = 55512,
        kSchematicEditor = 55503,
        kLayoutEditor = 55504,
        k3DViewer = 55508,
        kCloseEditors = 55505,
        kDesignProperties = 55506,
        kPassedParameters = 55510,
        kEditNotes = 55514,
        kSmithTool = 55515,
        kSmithToolNotImplemented = 55516,
        kExportSolution = 55540,
        kBrowseLogFile = 55553,
        kNoiseContributors = 55554,
        kMonteCarloPlot = 55570,
        kBillOfMaterials = 55545,
    };

protected:
    void OnAnalyze();
    void OnAnalyzeSetup();
    void OnBrowseNetlist();
    void OnAddSolutionSetup() { AddSolutionSetup(); }
    void OnAddSolutionOptions() { AddSolutionOptions(); }
    void OnAddSubstrateDefinition() { AddSubstrateDefinition(); }
    void OnAddAlterBlock();
    void OnCosimulationOptions();
    void OnAddLibrary() { AddDataBlock(0, L"Lib"); }
    void OnAddNetlistFile() { AddDataBlock(1, L"Inc"); }
    void OnSetTemperature();
    void OnAddPlanarEM();
    void OnCreateReport();
    void OnDCDisplayOptions() { EditDCDisplayOptions(); }
    void OnUpdateDCDisplayOptions(CCmdUI* ui);
    void OnEditNotes();
    void OnSmithTool();
    void OnUpdateSmithTool(CCmdUI* ui);
    void OnSmithToolNotImplemented();
    void OnUpdateSmithToolNotImplemented(CCmdUI* ui);
    void OnExportSolution();
    void OnUpdateExportSolution(CCmdUI* ui);
    void OnBrowseLogFile();
    void OnUpdateBrowseLogFile(CCmdUI* ui);
    void OnNoiseContributors();
    void OnMonteCarloPlot();
    void OnUpdateMonteCarloPlot(CCmdUI* ui);

private:
    COrvelSimDesignInstance* GetInstance() const;
    COrvelSimDesign* GetDesign() const;
    // The selected item of the desktop's project tree, or null.
    IItem* GetSelectedItem() const;
    // The analysis setup of a setup item of this instance's design, or null.
    COrvelSimSetup* GetSetupOfItem(IItem* item) const;
    // The host-side setup of an analysis setup, without making one; null when it has none.
    OrvelSimulationSetup* FindHostSetup(COrvelSimSetup* setup) const;
    // The instance and then each of its sub-circuit instances go to the desktop's pre-run
    // notification.
    void AnnounceRun();
    void AddDataBlock(int type, const wchar_t* baseName);
    // The host solution of the selected linear network setup when its network data can be
    // exported: the design's solution manager lists it and the schematic has a port. Null
    // otherwise; `host` is the setup's host-side setup (null when it has none).
    OrvelBaseSolution* FindExportableSolution(OrvelSimulationSetup*& host) const;
    bool HasSmithToolSetup() const;
    // The instance's open Smith report (its active report window shows a Smith chart), or null.
    Report2D* FindOpenSmithReport() const;
    void CollectFrequencySweptExtractors(std::vector<OrvelSimDataExtractor*>& out) const;

    DECLARE_MESSAGE_MAP()
};
