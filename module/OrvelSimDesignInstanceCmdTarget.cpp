/*
 * Turns the design's menu and toolbar commands into work on one design instance: running analyses,
 * showing netlists, adding data blocks, and opening report and post-processing dialogs. Handlers
 * resolve the instance, its design and the tree selection through small lookup helpers that yield
 * null when a link is missing, and mostly return quietly then. The class adds no data members, so
 * a command works on the selection and design as they stand when it arrives. A selected setup
 * block leads to its host-side setup by ID, and from there to the solution that the export and
 * Monte Carlo commands need.
 */
#include "module/OrvelSimDesignInstanceCmdTarget.h"

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "extract/OrvelSimDataExtractor.h"
#include "netlist/CircuitDataBlocks.h"
#include "module/DataBlockItem.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "netlist/CSPortMgr.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Folder.h"
#include "platform/host/design/NetlistViewer.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/design/ViewDoc.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/values/VariableValues.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/ModuleState.h"
#include "setups/AnalysisKind.h"
#include "setups/CosimulationOptions.h"
#include "setups/LNASetup.h"
#include "setups/OrvelSetupUIItem.h"
#include "setups/OrvelSimAnalysisOptions.h"
#include "setups/OrvelSimSetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "ui/setup/CosimulationOptionsDlg.h"
#include "ui/tools/DCDisplayOption.h"
#include "ui/tools/DCDisplayOptionDlg.h"
#include "ui/tools/MonteCarloReportDlg.h"
#include "ui/tools/SmithTool.h"

#include <memory>

// Dynamic creation relies on the default constructor. The message map that follows names
// CCmdTarget as its base, not CCSCircuitCmdTarget, so a command inherited from the circuit target
// has to be listed here to be routed through this map.
IMPLEMENT_DYNCREATE(COrvelSimDesignInstanceCmdTarget, CCSCircuitCmdTarget)

BEGIN_MESSAGE_MAP(COrvelSimDesignInstanceCmdTarget, CCmdTarget)
ON_COMMAND(kAnalyze, OnAnalyze)
ON_UPDATE_COMMAND_UI(kAnalyze, OnUpdateAlways)
ON_COMMAND(kAnalyzeSetup, OnAnalyzeSetup)
ON_UPDATE_COMMAND_UI(kAnalyzeSetup, OnUpdateAlways)
ON_COMMAND(kBrowseNetlist, OnBrowseNetlist)
ON_UPDATE_COMMAND_UI(kBrowseNetlist, OnUpdateAlways)
ON_COMMAND(kAddSolutionSetup, OnAddSolutionSetup)
ON_COMMAND(kAddSolutionOptions, OnAddSolutionOptions)
ON_COMMAND(kAddAlterBlock, OnAddAlterBlock)
ON_COMMAND(kCosimulationOptions, OnCosimulationOptions)
ON_COMMAND(kAddLibrary, OnAddLibrary)
ON_COMMAND(kAddNetlistFile, OnAddNetlistFile)
ON_COMMAND(kSetTemperature, OnSetTemperature)
ON_UPDATE_COMMAND_UI(kSetTemperature, OnUpdateAlways)
ON_COMMAND(kAddSubstrate, OnAddSubstrateDefinition)
ON_COMMAND(kAddPlanarEM, OnAddPlanarEM)
ON_COMMAND(kAddSubcircuit, OnInsertSubcircuit)
ON_COMMAND(kInsertKreltNport, OnInsertKreltNport)
ON_UPDATE_COMMAND_UI(kInsertKreltNport, OnUpdateInsertKreltNport)
ON_COMMAND(kInsertZarnModel, OnInsertZarnModel)
ON_UPDATE_COMMAND_UI(kInsertZarnModel, OnUpdateInsertZarnModel)
ON_COMMAND(kInsertPellowModel, OnInsertPellowModel)
ON_UPDATE_COMMAND_UI(kInsertPellowModel, OnUpdateInsertPellowModel)
ON_COMMAND(kCreateReport, OnCreateReport)
ON_COMMAND(kAccumulateReports, OnAccumulateReports)
ON_UPDATE_COMMAND_UI(kAccumulateReports, OnUpdateAccumulateReports)
ON_COMMAND(kDeleteAllReports, OnDeleteAllReports)
ON_UPDATE_COMMAND_UI(kDeleteAllReports, OnUpdateDeleteAllReports)
ON_COMMAND(kImportSolution, OnImportSolution)
ON_COMMAND(kEditOutputVariables, OnEditOutputVariables)
ON_COMMAND(kShowDCBias, OnShowDCBias)
ON_UPDATE_COMMAND_UI(kShowDCBias, OnUpdateShowDCBias)
ON_COMMAND(kUpdateBias, OnUpdateBias)
ON_UPDATE_COMMAND_UI(kUpdateBias, OnUpdateBiasState)
ON_COMMAND(kDCDisplayOptions, OnDCDisplayOptions)
ON_UPDATE_COMMAND_UI(kDCDisplayOptions, OnUpdateDCDisplayOptions)
ON_COMMAND(kSchematicEditor, OnSchematicEditor)
ON_COMMAND(kLayoutEditor, OnLayoutEditor)
ON_COMMAND(k3DViewer, On3DViewer)
ON_COMMAND(kCloseEditors, OnCloseEditors)
ON_COMMAND(kDesignProperties, OnDesignProperties)
ON_COMMAND(kPassedParameters, OnPassedParameters)
ON_UPDATE_COMMAND_UI(kPassedParameters, OnUpdatePassedParameters)
ON_COMMAND(kEditNotes, OnEditNotes)
ON_COMMAND(kSmithTool, OnSmithTool)
ON_UPDATE_COMMAND_UI(kSmithTool, OnUpdateSmithTool)
ON_COMMAND(kSmithToolNotImplemented, OnSmithToolNotImplemented)
ON_UPDATE_COMMAND_UI(kSmithToolNotImplemented, OnUpdateSmithToolNotImplemented)
ON_COMMAND(kExportSolution, OnExportSolution)
ON_UPDATE_COMMAND_UI(kExportSolution, OnUpdateExportSolution)
ON_COMMAND(kBrowseLogFile, OnBrowseLogFile)
ON_UPDATE_COMMAND_UI(kBrowseLogFile, OnUpdateBrowseLogFile)
ON_COMMAND(kNoiseContributors, OnNoiseContributors)
ON_UPDATE_COMMAND_UI(kNoiseContributors, OnUpdateAlways)
ON_COMMAND(kMonteCarloPlot, OnMonteCarloPlot)
ON_UPDATE_COMMAND_UI(kMonteCarloPlot, OnUpdateMonteCarloPlot)
ON_COMMAND(kBillOfMaterials, OnBillOfMaterials)
END_MESSAGE_MAP()

namespace {

// An analysis setup among the setup manager's blocks (solution-option sets share its base).
COrvelSimSetup* AsAnalysisSetup(CDataBlock* block)
{
    // The first cast alone would also accept option sets, so the second one turns them away. A
    // null block gives null, which lets callers pass the result of a lookup straight in.
    auto* setup = dynamic_cast<COrvelSimSetup*>(block);
    return setup && !dynamic_cast<COrvelSimAnalysisOptions*>(block) ? setup : nullptr;
}

// Posts a warning for a command this build cannot carry out.
[[maybe_unused]] void PostUnavailable(COrvelSimDesignInstance* instance, const wchar_t* text)
{
    IDesktop* desktop = instance ? instance->GetInstanceDesktop() : nullptr;
    if (!desktop) return;
    BrevixMessage m(BrevixMessage::kWarning, 0, 0, 0, 0);
    m.SetMessageText(AString(text));
    desktop->GetMessageHandler()->Post(m);
}

// Appends the circuit sub-instances of an instance, depth first.
void CollectSubCircuitInstances(CCSCircuitItem* instance, std::vector<CCSCircuitItem*>& out)
{
    // The instance is dereferenced without a test and is not added to the list itself, so callers
    // pass a non-null one and handle it separately.
    std::vector<IDesignInstance*> subs;
    instance->GetSubDesignInstances(subs);
    for (IDesignInstance* sub : subs)
        if (auto* circuit = dynamic_cast<CCSCircuitItem*>(sub)) {
            // A parent goes in ahead of its children: with B and C below the instance and D below
            // B, the order is B, D, C. A sub-instance that is not a circuit is skipped together
            // with whatever lies below it.
            out.push_back(circuit);
            CollectSubCircuitInstances(circuit, out);
        }
}

}  // namespace

// Narrows the base's instance to the product's class. The result is null for an instance of
// another class as well as for a missing one, hence the tests in the handlers.
COrvelSimDesignInstance* COrvelSimDesignInstanceCmdTarget::GetInstance() const
{
    return dynamic_cast<COrvelSimDesignInstance*>(GetDesignInstance());
}

COrvelSimDesign* COrvelSimDesignInstanceCmdTarget::GetDesign() const
{
    COrvelSimDesignInstance* instance = GetInstance();
    return instance ? instance->GetOrvelSimDesign() : nullptr;
}

// The selection belongs to the whole desktop, so the item may sit under a different instance or
// design. Callers that depend on ownership must check it, as GetSetupOfItem and OnBrowseNetlist
// do.
IItem* COrvelSimDesignInstanceCmdTarget::GetSelectedItem() const
{
    COrvelSimDesignInstance* instance = GetInstance();
    IDesktop* desktop = instance ? instance->GetInstanceDesktop() : nullptr;
    CProjectTree* tree = desktop ? desktop->GetProjectTree() : nullptr;
    return tree ? tree->GetSelectedItem() : nullptr;
}

COrvelSimSetup* COrvelSimDesignInstanceCmdTarget::GetSetupOfItem(IItem* item) const
{
    // A null item passes through the cast as null, so the current selection can be handed in
    // without a test.
    auto* setupItem = dynamic_cast<CDataBlockItem*>(item);
    COrvelSimSetup* setup = setupItem ? AsAnalysisSetup(setupItem->GetBlock()) : nullptr;
    // A setup of another design names a host-side setup of that design's manager.
    return setup && GetDesign() && setup->GetDesign() == GetDesign() ? setup : nullptr;
}

// Accepts null and returns null for it, which allows nesting it around GetSetupOfItem. The link
// between the two kinds of setup is the simulation setup ID, looked up in this design's solution
// manager only.
OrvelSimulationSetup* COrvelSimDesignInstanceCmdTarget::FindHostSetup(COrvelSimSetup* setup) const
{
    COrvelSimDesign* design = GetDesign();
    OrvelSimSolutionMgr* solutions = design ? design->GetSolutionMgr() : nullptr;
    return setup && solutions ? solutions->FindSimulationSetup(setup->GetSimSetupID()) : nullptr;
}

// Has to run before the simulate call of the same command, since it delivers the desktop's pre-run
// notification. It does nothing when there is no desktop.
void COrvelSimDesignInstanceCmdTarget::AnnounceRun()
{
    COrvelSimDesignInstance* instance = GetInstance();
    IDesktop* desktop = instance ? instance->GetInstanceDesktop() : nullptr;
    if (!desktop) return;
    desktop->NotifyBeforeRun(instance);
    std::vector<CCSCircuitItem*> subs;
    CollectSubCircuitInstances(instance, subs);
    for (CCSCircuitItem* sub : subs) desktop->NotifyBeforeRun(sub);
}

// Hooks ---------------------------------------------------------------------------------------

void COrvelSimDesignInstanceCmdTarget::AddSolutionSetup()
{
    // Reached both from its own menu command and from OnAnalyze, when the user agrees to create
    // the setup that is lacking.
    COrvelSimDesign* design = GetDesign();
    if (design && design->GetSetupMgr()) design->GetSetupMgr()->RunNewSetupWizard(GetInstance());
}

void COrvelSimDesignInstanceCmdTarget::AddSolutionOptions()
{
    AddDataBlock(8, L"Options");
}

void COrvelSimDesignInstanceCmdTarget::AddSubstrateDefinition()
{
    AddDataBlock(18, L"Substrate");
}

// Common path for the commands that add a block by type number. The type and base name go to the
// design unchanged, and the module state is switched first so that resources needed during the
// call are looked up in this module.
void COrvelSimDesignInstanceCmdTarget::AddDataBlock(int type, const wchar_t* baseName)
{
    COrvelSimDesignInstance* instance = GetInstance();
    COrvelSimDesign* design = GetDesign();
    if (!instance || !design) return;
    AFX_MANAGE_STATE(instance->GetModuleState());
    design->AddNewDataBlock(instance, type, AString(baseName));
}

void COrvelSimDesignInstanceCmdTarget::EditDCDisplayOptions()
{
    COrvelSimDesignInstance* instance = GetInstance();
    auto* options = instance ? dynamic_cast<COrvelDCDisplayOption*>(instance->GetDCDisplayOptions()) : nullptr;
    if (!options) return;
    // The dialog receives the instance rather than the options, so what it changed can only be
    // told by comparing the instance's options with a copy taken beforehand.
    const COrvelDCDisplayOption before(*options);
    INT_PTR result;
    {
        // The inner scope ends the module state switch as soon as the dialog closes, before the
        // bias display is touched.
        AFX_MANAGE_STATE(instance->GetModuleState());
        COrvelDCDisplayOptionDlg dialog(instance, COrvelDCDisplayOptionDlg::IDD, nullptr);
        result = dialog.DoModal();
    }
    if (result != IDOK) return;
    // After OK with equal options the bias information is just shown; a real difference goes
    // through UpdateBiasDisplay instead. Any other dialog result has already returned, so neither
    // call is made.
    if (*options == before)
        instance->ShowBiasPointInfo();
    else
        instance->UpdateBiasDisplay(false);
}

void COrvelSimDesignInstanceCmdTarget::OnUpdateDCDisplayOptions(CCmdUI* ui)
{
    COrvelSimDesignInstance* instance = GetInstance();
    // Only a top-level instance gets the command; for a nested one, or with no instance, the menu
    // entry is greyed.
    if (ui) ui->Enable(instance && instance->IsTopLevelInstance());
}

// Analyses ------------------------------------------------------------------------------------

void COrvelSimDesignInstanceCmdTarget::OnAnalyze()
{
    COrvelSimDesignInstance* instance = GetInstance();
    COrvelSimDesign* design = GetDesign();
    if (!instance || !design || !design->GetSetupMgr()) return;
    AnnounceRun();
    // Option sets and alter blocks alone give nothing to run: the user is asked for a setup
    // then, as when the manager is empty.
    bool hasSetup = false;
    // One analysis setup is enough to set the flag. A manager that holds just an option set and an
    // alter block leaves it false, and the user gets the question further down.
    for (CDataBlock* block : design->GetSetupMgr()->GetDataBlocks())
        hasSetup = hasSetup || AsAnalysisSetup(block) != nullptr;
    if (hasSetup) {
        // The selection decides the scope of the run: with the analysis folder selected only the
        // nominal setups are simulated, with anything else selected, or nothing, the call covers
        // all setups.
        auto* folder = dynamic_cast<AFolder*>(GetSelectedItem());
        if (folder && folder->GetFolderId() == kAnalysisFolderId)
            instance->SimulateAllNominalSetups(nullptr);
        else
            instance->SimulateAllSetups(nullptr);
        return;
    }
    IDesktop* desktop = instance->GetInstanceDesktop();
    if (!desktop) return;
    AString text;
    {
        // The state switch is needed for the string load alone and ends with this block, so the
        // desktop's message box runs under the previous state.
        AFX_MANAGE_STATE(instance->GetModuleState());
        text = LoadStringById(34509);
    }
    // OK opens the new-setup wizard and the handler then ends without starting a run itself.
    if (desktop->MessageBox(text, AString(), MB_OKCANCEL) == IDOK) AddSolutionSetup();
}

void COrvelSimDesignInstanceCmdTarget::OnAnalyzeSetup()
{
    COrvelSimDesignInstance* instance = GetInstance();
    // The three lookups each tolerate null, so an unsuitable selection, a setup of another design
    // and a setup without a host-side counterpart all end in the single test below.
    OrvelSimulationSetup* host = FindHostSetup(GetSetupOfItem(GetSelectedItem()));
    if (!instance || !host) return;
    // Announced only once the host setup is known, so a command that cannot run sends no
    // notification.
    AnnounceRun();
    instance->SimulateSingleNominalSetup(host->GetID(), nullptr, nullptr);
}

void COrvelSimDesignInstanceCmdTarget::OnBrowseNetlist()
{
    COrvelSimDesignInstance* instance = GetInstance();
    IDesktop* desktop = instance ? instance->GetInstanceDesktop() : nullptr;
    if (!instance || !desktop) return;
    IItem* item = GetSelectedItem();
    // With no selection, or one owned by another instance, the instance's general netlist browser
    // opens. The tree pointer needs no test of its own, because a selected item can only have come
    // from an existing tree. Both sides are compared as IDesignInstance pointers.
    if (!item || desktop->GetProjectTree()->GetOwnerInstance(item) != static_cast<IDesignInstance*>(instance)) {
        instance->BrowseNetlist();
        return;
    }
    AString text;
    // Chooses the viewer: the host setup's ID when there is one, otherwise -1, which is used for
    // the instance's own netlist and for a setup that has no host-side counterpart.
    int id = -1;
    if (auto* blockItem = dynamic_cast<CDataBlockItem*>(item);
        blockItem && AsAnalysisSetup(blockItem->GetBlock())) {
        // The branch is taken for any analysis setup, while this lookup also requires that it
        // belongs to this design. If it does not, both pointers are null, the text stays empty and
        // no viewer opens.
        COrvelSimSetup* setup = GetSetupOfItem(item);
        if (OrvelSimulationSetup* host = FindHostSetup(setup)) {
            id = static_cast<int>(host->GetID());
            host->BuildSetupNetlistText(instance, text);
        }
        // A statement that cannot be built: the browser tells why in its place.
        if (text.IsEmpty() && setup) text = setup->GetNetlistRefusal();
    } else {
        // Any other item of this instance, such as a folder or a block that is not an analysis
        // setup, shows the netlist of the instance.
        text = instance->GetInstanceNetlistText(0);
    }
    // Tested before a viewer is requested, so that empty text never replaces what a viewer already
    // shows.
    if (text.IsEmpty()) return;
    if (CNetlistViewer* viewer = instance->GetNetlistViewer(id)) {
        viewer->SetText(text);
        viewer->ShowForInstance(instance);
    }
}

// Data blocks, designs and reports -----------------------------------------------------------

void COrvelSimDesignInstanceCmdTarget::OnAddAlterBlock()
{
    COrvelSimDesignInstance* instance = GetInstance();
    COrvelSimDesign* design = GetDesign();
    if (!instance || !design || !design->GetSetupMgr()) return;
    // Stays in force until the handler returns, so it also covers whatever the setup manager does
    // to create the block.
    AFX_MANAGE_STATE(instance->GetModuleState());
    design->GetSetupMgr()->AddAlterBlock(instance);
}

void COrvelSimDesignInstanceCmdTarget::OnCosimulationOptions()
{
    COrvelSimDesignInstance* instance = GetInstance();
    COrvelSimDesign* design = GetDesign();
    CCosimulationOptions* options = design ? design->GetCosimulationOptions() : nullptr;
    if (!instance || !options) return;
    // The dialog edits a clone, so the design's options are not changed while it is open. On
    // Cancel the unique_ptr destroys the clone.
    std::unique_ptr<CCosimulationOptions> copy(dynamic_cast<CCosimulationOptions*>(options->Clone()));
    if (!copy) return;
    INT_PTR result;
    {
        AFX_MANAGE_STATE(instance->GetModuleState());
        CCosimulationOptionsDlg dialog(copy.get(), nullptr);
        result = dialog.DoModal();
    }
    if (result != IDOK) return;
    // The edited copy reaches the design through a command rather than by direct assignment.
    // Calling release() hands the copy to that command, so this function must not use or delete it
    // afterwards.
    design->ExecCommand(new CCosimulationOptionsCmd(instance, copy.release()));
}

void COrvelSimDesignInstanceCmdTarget::OnSetTemperature()
{
    COrvelSimDesignInstance* instance = GetInstance();
    COrvelSimDesign* design = GetDesign();
    if (!instance || !design) return;
    // Keeps this command from adding a second temperature block: the first one found is opened for
    // editing and the handler returns at once, without walking the list any further after the
    // edit.
    for (CDataBlock* block : design->GetDataBlocks())
        if (dynamic_cast<CTemperatureData*>(block)) {
            AFX_MANAGE_STATE(instance->GetModuleState());
            block->Edit(instance);
            return;
        }
    // Reached only when the design's data blocks contain no temperature block.
    AddDataBlock(2, L"Temperature");
}

void COrvelSimDesignInstanceCmdTarget::OnAddPlanarEM()
{
    COrvelSimDesignInstance* instance = GetInstance();
    COrvelSimDesign* design = GetDesign();
    IDesktop* desktop = instance ? instance->GetInstanceDesktop() : nullptr;
    if (!desktop || !design) return;
    if (CProjectTree* tree = desktop->GetProjectTree()) tree->SelectItem(instance);
    IProject* project = design->GetIProject();
    if (!project) return;
    bool failed = false;
    AString message;
    // The instance is passed along with the new design's name, and failure comes back through the
    // last two arguments. The flag starts as false, so the message box appears only if the call
    // sets it.
    project->InsertNewDesign(AString(L"Planar EM"), AString(), AString(), instance, failed, message);
    if (failed) desktop->MessageBox(message, AString(), MB_OK);
}

void COrvelSimDesignInstanceCmdTarget::OnCreateReport()
{
    COrvelSimDesignInstance* instance = GetInstance();
    // The new report is placed in the instance's own results folder, whatever item is selected in
    // the tree.
    if (instance) instance->DoCreateNewReport(instance->GetResultsFolder());
}

void COrvelSimDesignInstanceCmdTarget::OnEditNotes()
{
    if (COrvelSimDesignInstance* instance = GetInstance()) instance->EditUserNotes();
}

// Post-processing tools ----------------------------------------------------------------------

bool COrvelSimDesignInstanceCmdTarget::HasSmithToolSetup() const
{
    COrvelSimDesign* design = GetDesign();
    if (!design || !design->GetSetupMgr()) return false;
    for (CDataBlock* block : design->GetSetupMgr()->GetDataBlocks()) {
        COrvelSimSetup* setup = AsAnalysisSetup(block);
        // A setup counts only if the solution manager already has its host-side counterpart; a
        // block that merely exists in the setup manager does not enable the tool.
        if (!setup || !FindHostSetup(setup)) continue;
        const int kind = setup->GetAnalysisKind();
        // Harmonic balance and linear network setups are the two kinds accepted, and the first
        // match ends the search.
        if (kind == kAnalysisHB || kind == kAnalysisLNA) return true;
    }
    return false;
}

void COrvelSimDesignInstanceCmdTarget::OnUpdateSmithTool(CCmdUI* ui)
{
    // The rule looks at setups, not at results, so the command can be enabled while nothing is
    // solved yet. OnSmithTool tests for solutions itself and answers with a message in that case.
    if (ui) ui->Enable(HasSmithToolSetup());
}

void COrvelSimDesignInstanceCmdTarget::OnUpdateSmithToolNotImplemented(CCmdUI* ui)
{
    COrvelSimDesignInstance* instance = GetInstance();
    if (!ui || !instance) return;
    AFX_MANAGE_STATE(instance->GetModuleState());
    ui->Enable(HasSmithToolSetup());
}

void COrvelSimDesignInstanceCmdTarget::OnSmithToolNotImplemented()
{
    COrvelSimDesignInstance* instance = GetInstance();
    if (!instance) return;
    AFX_MANAGE_STATE(instance->GetModuleState());
    CWnd().MessageBox(AString(L"Not implemented."));
}

void COrvelSimDesignInstanceCmdTarget::OnSmithTool()
{
    COrvelSimDesignInstance* instance = GetInstance();
    COrvelSimDesign* design = GetDesign();
    IDesktop* desktop = instance ? instance->GetInstanceDesktop() : nullptr;
    if (!desktop || !design) return;
    // Shows a module string through the desktop. The nested scope limits the state switch to the
    // string load, so the box itself is raised under the caller's state.
    auto tell = [&](unsigned id) {
        AString text;
        {
            AFX_MANAGE_STATE(instance->GetModuleState());
            text = LoadStringById(id);
        }
        desktop->MessageBox(text, AString(), MB_OK);
    };
    OrvelSimSolutionMgr* solutions = design->GetSolutionMgr();
    std::vector<OrvelSimDataExtractor*> extractors;
    // The list stays empty without a solution manager, without solutions and without a frequency
    // sweep, so one test and one message serve all three cases.
    if (solutions && solutions->HasSolutions()) CollectFrequencySweptExtractors(extractors);
    if (extractors.empty()) {
        tell(60544);
        return;
    }
    // The instance's open Smith report, else a new one from the first solution.
    Report2D* report = FindOpenSmithReport();
    if (!report) {
        // An element is certain to exist, since the empty list has returned above.
        OrvelSimDataExtractor* first = extractors.front();
        // The category of the first solution decides the kind of report: S-parameter data gets the
        // S-parameter Smith report, placed in the results folder, and other data gets the tool's
        // own report.
        report = first->IsCategory(OrvelSimDataExtractor::kSParameterCategory)
                     ? first->CreateSParameterSmithReport(instance, instance->GetResultsFolder())
                     : first->CreateSmithToolReport(instance);
        // The tool shows the report in a report window of the instance's "Results" folder.
        if (report)
            instance->DoCreateNewReport(instance->GetResultsFolder(), report->GetDisplayType(),
                                        design->GetName() + AString(L" Smith Chart "));
    }
    // Covers only a new report that could not be made, as an open one that was found is never
    // null.
    if (!report) {
        tell(60542);
        return;
    }
    INT_PTR result;
    {
        AFX_MANAGE_STATE(instance->GetModuleState());
        // The dialog works on the local extractor list and on the chosen report, so both have to
        // last until DoModal returns.
        CTarvicSmithTool tool(extractors, report, instance, nullptr);
        result = tool.DoModal();
    }
    // MFC's DoModal returns -1 when the dialog could not be created. The user then gets the same
    // message as for a missing report.
    if (result == -1) tell(60542);
}

Report2D* COrvelSimDesignInstanceCmdTarget::FindOpenSmithReport() const
{
    // The same value is compared with the display type of the active report window and with that
    // of the stored reports, so the two must use one numbering.
    constexpr int kSmithChartDisplay = 5;
    // The Smith chart shown in the instance's active report window: the last Smith report
    // of the instance among the design's reports.
    COrvelSimDesignInstance* instance = GetInstance();
    IReport* active = instance ? instance->GetActiveReport() : nullptr;
    // The stored reports are consulted only while the active window shows a Smith chart. With
    // another chart in front, or no report open, the result is null and the caller creates a new
    // report.
    DesignReports* reports = active && active->GetDisplayType() == kSmithChartDisplay && GetDesign()
                                 ? DesignReports::Of(GetDesign(), false)
                                 : nullptr;
    if (!reports) return nullptr;
    const std::vector<Report2D*> mine = reports->GetReports(instance);
    // Walking backwards makes the latest entry win: for three reports of which the first and third
    // are Smith charts, the third is returned.
    for (auto it = mine.rbegin(); it != mine.rend(); ++it)
        if ((*it)->GetDisplayType() == kSmithChartDisplay) return *it;
    return nullptr;
}

void COrvelSimDesignInstanceCmdTarget::CollectFrequencySweptExtractors(std::vector<OrvelSimDataExtractor*>& out) const
{
    // The extractors of the solutions that offer a sweep "F", in the order of the setups.
    out.clear();
    // The list was cleared before this lookup, so a missing design or manager leaves it empty
    // instead of holding entries from an earlier call.
    COrvelSimDesign* design = GetDesign();
    OrvelSimSolutionMgr* solutions = design ? design->GetSolutionMgr() : nullptr;
    if (!solutions) return;
    std::vector<ISimDataExtractor*> swept;
    solutions->GetFrequencySweptSolutions(swept);
    // Extractors of other classes are dropped here, so the result can be shorter than the
    // manager's list but keeps its order.
    for (ISimDataExtractor* x : swept)
        if (auto* extractor = dynamic_cast<OrvelSimDataExtractor*>(x)) out.push_back(extractor);
}

OrvelBaseSolution* COrvelSimDesignInstanceCmdTarget::FindExportableSolution(OrvelSimulationSetup*& host) const
{
    // The cast narrows the selection to a linear network setup, and null flows through the lookup.
    // The out parameter is set before the remaining checks, so it can be non-null even when the
    // function returns null.
    host = FindHostSetup(dynamic_cast<CLNASetup*>(GetSetupOfItem(GetSelectedItem())));
    OrvelBaseSolution* solution = host ? host->GetSolution() : nullptr;
    COrvelSimDesign* design = GetDesign();
    // The data exported are the network parameters between the schematic's ports.
    if (!solution || !design || !design->GetPortMgr() || design->GetPortMgr()->GetPorts().empty())
        return nullptr;
    // The solution manager needs no test here: a host setup was found through it, otherwise the
    // solution would be null and the function would have returned.
    for (const auto& listed : design->GetSolutionMgr()->GetSimulationSetups())
        if (listed->GetSolution() == solution) return solution;
    return nullptr;
}

void COrvelSimDesignInstanceCmdTarget::OnExportSolution()
{
    COrvelSimDesignInstance* instance = GetInstance();
    OrvelSimulationSetup* host = nullptr;
    // A non-null solution implies a non-null host, which is why the key can read the host's ID
    // without a further test.
    OrvelBaseSolution* solution = FindExportableSolution(host);
    if (!instance || !solution) return;
    // The key names one set of results by four parts: host setup, the instance's current
    // variation, solution and version. The version comes from GetClosestVersionWithData, so it
    // need not be the solution's current one.
    const SolutionVariationKey key(static_cast<int>(host->GetID()), instance->GetCurrentVariationKey(),
                                   static_cast<int>(solution->GetID()),
                                   static_cast<int>(solution->GetClosestVersionWithData()));
    instance->ShowDisplayItemsDlg(SparamMatrixDisplayItem::GetItemIndex(), key);
}

void COrvelSimDesignInstanceCmdTarget::OnUpdateExportSolution(CCmdUI* ui)
{
    OrvelSimulationSetup* host = nullptr;
    // Uses the same search as the command, so the entry is enabled exactly when the handler would
    // find a solution. The host pointer is only needed to make the call.
    if (ui) ui->Enable(FindExportableSolution(host) != nullptr);
}

void COrvelSimDesignInstanceCmdTarget::OnBrowseLogFile()
{
    // The engine log belongs to a solution variation; host-side setups keep none yet.
}

void COrvelSimDesignInstanceCmdTarget::OnUpdateBrowseLogFile(CCmdUI* ui)
{
    if (ui) ui->Enable(FALSE);
}

void COrvelSimDesignInstanceCmdTarget::OnNoiseContributors()
{
    // Asks for the setup's own item class, because the dialog is opened by the item.
    // GetSetupOfItem then also limits it to setups of this design.
    auto* item = dynamic_cast<COrvelSimSetupItem*>(GetSelectedItem());
    COrvelSimSetup* setup = item ? GetSetupOfItem(item) : nullptr;
    if (!setup) return;
    // The module state comes from the item's instance, the same one that is given to the dialog.
    AFX_MANAGE_STATE(item->GetDesignInstance()->GetModuleState());
    item->ShowDlg(item->GetDesignInstance(), FindHostSetup(setup), true);
}

void COrvelSimDesignInstanceCmdTarget::OnMonteCarloPlot()
{
    COrvelSimDesignInstance* instance = GetInstance();
    COrvelSimDesign* design = GetDesign();
    if (!instance || !design) return;
    AFX_MANAGE_STATE(instance->GetModuleState());
    CMonteCarloReportDlg sheet(instance, design->GetSolutionMgr(), instance->GetResultsFolder(), nullptr);
    // Modal, so the module state switched above stays in force for as long as the sheet is open.
    sheet.DoModal();
}

void COrvelSimDesignInstanceCmdTarget::OnUpdateMonteCarloPlot(CCmdUI* ui)
{
    // The selected setup's solution has results for the instance, and Monte Carlo trials.
    if (!ui) return;
    OrvelSimulationSetup* host = FindHostSetup(GetSetupOfItem(GetSelectedItem()));
    OrvelBaseSolution* solution = host ? host->GetSolution() : nullptr;
    OrvelSimDataExtractor* extractor = solution ? solution->GetDataExtractor() : nullptr;
    // The order of the tests matters: an extractor exists only if the solution does, so the
    // solution can be dereferenced once the first operand holds. The trials are asked for last,
    // after a result file is known to exist for this instance and version.
    ui->Enable(extractor && solution->HasResultFile(GetInstance(), solution->GetVersionID()) &&
               extractor->HasMonteCarloData());
}
