#include "tools/host/AnalyzeCommands.h"

#include "platform/host/core/ControlCharacter.h"
#include "platform/host/core/Message.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "platform/host/design/ProjectDesigns.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/ImportData.h"
#include "platform/host/solution/EngineManager.h"
#include "platform/host/solution/SimulationSetup.h"
#include "platform/host/solution/Solution.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/UiDriver.h"
#include "tools/host/BiasValues.h"
#include "tools/host/EngineCommands.h"
#include "tools/host/PointSetTables.h"
#include "tools/host/Outcome.h"
#include "tools/host/ProjectLock.h"
#include "tools/host/ProgressLine.h"
#include "tools/host/Project.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <list>
#include <memory>
#include <set>

namespace host {

namespace {

// Command ids of the design's commands this host gives.
constexpr UINT kAnalyze = 38454;
constexpr UINT kAnalyzeSetup = 55535;
constexpr UINT kBrowseNetlist = 34410;
constexpr UINT kShowDCBias = 55513;

// Menu kinds of a design instance: its context menu and the design's main menu.
constexpr int kContextMenu = 1;
constexpr int kDesignMenu = 6;

const char* BoxAnswer(int answer)
{
    switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
    }
}

// What the desktop showed since the command began: the instances announced before a run,
// message boxes and their answers, posted messages, netlists shown.
void PrintWhatHappened(CDesktop& desktop, const CScriptedUiDriver& dialogs)
{
    for (IDesignInstance* i : desktop.GetAnnouncedRuns())
        std::printf("announced before the run: %s\n", i ? i->GetInstanceName().UTF8().c_str() : "?");
    for (const CDesktop::AskedBox& box : desktop.GetAskedBoxes()) {
        AString text = box.text;
        text.Trim();
        std::printf("message box (%s): %s\n  answered %s\n", (box.type & 0xF) == MB_OKCANCEL ? "OK/Cancel" : "OK",
                    text.UTF8().c_str(), BoxAnswer(box.answer));
    }
    PrintMessagesSince(*desktop.GetMessageHandler(), 0);
    for (const UiDialogRecord& d : dialogs.Records())
        std::printf("dialog %u \"%s\" opened, ended with %s\n", d.templateId, d.title.UTF8().c_str(),
                    d.result == IDOK ? "OK" : "Cancel");
    for (const AString& text : desktop.GetShownNetlists()) std::printf("netlist shown:\n%s", text.UTF8().c_str());
}

// The result files the runs put in place in the project's results folder, by their paths
// inside it; with `temp`, those of the designs' temp folders too (while the project is open:
// a design's temp folder goes with the design).
void PrintResultFiles(const CProject& project, bool temp = true)
{
    const std::filesystem::path results(project.GetResultsFolder().NativePath());
    std::error_code ec;
    if (results.empty() || !std::filesystem::is_directory(results, ec)) return;
    std::vector<std::string> found;
    for (auto it = std::filesystem::recursive_directory_iterator(results, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".sdf" ||
            it->path().filename().string().find("_temp.sdf") != std::string::npos)
            continue;
        const std::filesystem::path inside = std::filesystem::relative(it->path(), results, ec);
        if (!temp && std::distance(inside.begin(), inside.end()) == 3 && *std::next(inside.begin()) == "temp") continue;
        found.push_back(inside.generic_string());
    }
    std::sort(found.begin(), found.end());
    for (const std::string& f : found) std::printf("result file: %s\n", f.c_str());
}

// The item of the instance's "Analysis" folder that shows the named setup, or null.
IItem* FindSetupItem(CProjectTree& tree, IItem* instance, const AString& name)
{
    for (IItem* folder : tree.GetChildren(instance)) {
        if (folder->GetItemText() != AString(L"Analysis")) continue;
        for (IItem* item : tree.GetChildren(folder))
            if (item->GetItemText().EqualsNoCase(name)) return item;
    }
    return nullptr;
}

// Every command of a menu (depth first) once, with its state from the command target.
void PrintCommands(const CMenu& menu, CCmdTarget& target, std::set<UINT>& seen)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const CMenu::Item* item = menu.GetItem(i);
        if (item->popup) {
            PrintCommands(*item->popup, target, seen);
            continue;
        }
        if (item->id == 0 || !seen.insert(item->id).second) continue;
        CCmdUI ui(item->id);
        AString text = item->text;
        const bool handled = target.QueryCommandState(item->id, ui);
        std::printf("  %u %-36s %s%s\n", item->id, text.UTF8().c_str(),
                    !handled ? "not handled" : ui.m_bEnabled ? "enabled" : "disabled", ui.m_nCheck ? ", checked" : "");
    }
}

// The host's event loop after a command: the runs the command queued are driven to their end.
void RunQueuedAnalyses(IFactory* factory)
{
    auto* base = dynamic_cast<FactoryBase*>(factory);
    if (EngineManager* engine = base ? base->GetEngineManager() : nullptr) {
        LimitEngineRuns(*engine);
        engine->ProcessQueuedRuns();
    }
}

// --- The analysis of one setup, kept with the project -----------------------------------

// The words after the design that name what to do; any other word names a setup to analyse.
bool IsAnalyzeRequest(const std::string& word)
{
    return word == "setup" || word == "netlist" || word == "commands" || word == "bias" || word == "solutions" ||
           word == "point-sets";
}

EngineManager* EngineManagerOf(IFactory* factory)
{
    auto* base = dynamic_cast<FactoryBase*>(factory);
    return base ? base->GetEngineManager() : nullptr;
}

// Whether the runs that ended since `before` all succeeded and the analysis posted no error
// since `mark`; else false with why. What a failed analysis leaves are the earlier results:
// nothing after it is shown as its own.
bool AnalysisSucceeded(IFactory* factory, size_t before, const ErrorMark& mark, std::string& error)
{
    EngineManager* engine = EngineManagerOf(factory);
    std::string posted;
    if (engine)
        for (size_t i = before; i < engine->GetFinishedRuns().size(); ++i)
            if (engine->GetFinishedRuns()[i].status != kRunStatusSucceeded) {
                error = "run " + std::to_string(engine->GetFinishedRuns()[i].runId) + " did not succeed";
                return false;
            }
    if (mark.Posted(posted)) {
        error = "the analysis posted an error: " + posted;
        return false;
    }
    return true;
}

size_t FinishedRunCount(IFactory* factory)
{
    EngineManager* engine = EngineManagerOf(factory);
    return engine ? engine->GetFinishedRuns().size() : 0;
}

const char* StatusText(RunStatusType status)
{
    switch (status) {
    case kRunStatusSucceeded: return "succeeded";
    case kRunStatusFailed: return "failed";
    case kRunStatusStopped: return "stopped";
    default: return "did not end";
    }
}

// Every setup of the design's solution manager with its solutions and their solved
// variations (whether each has its result file).
void PrintSolutions(DesignBase& design)
{
    BaseSolutionManager* manager = design.GetISolutionMgr();
    if (!manager) return;
    for (const auto& [id, entry] : manager->GetSetupTable(BaseSolutionManager::kMainTable)) {
        if (!entry.setup) continue;
        std::vector<ISolution*> solutions;
        entry.setup->GetISolutionList(solutions);
        std::printf("setup %s: %zu solution(s)\n", EscapeControlCharacters(entry.setup->GetName()).UTF8().c_str(),
                    solutions.size());
        for (ISolution* solution : solutions) {
            if (!solution) continue;
            std::list<AString> keys;
            solution->GetAvailableVariations(keys, id::invalidID);
            std::printf("  solution %s (version %ld): %zu solved variation(s)\n",
                        EscapeControlCharacters(solution->GetSolutionName()).UTF8().c_str(), solution->GetVersionID(),
                        keys.size());
            for (const AString& key : keys)
                std::printf("    variation '%s'%s\n", EscapeControlCharacters(key).UTF8().c_str(),
                            solution->HasVariationResultFile(key, id::invalidID) ? " with its result file" : "");
        }
    }
    // Imported N-port data serve as network data without a run.
    for (ImportDataSetup* item : manager->GetImportedData()) {
        auto* nport = dynamic_cast<NportImportDataSolution*>(item->GetImportDataSolution());
        if (!nport) continue;
        std::printf("imported %s: N-port data%s\n", EscapeControlCharacters(item->GetName()).UTF8().c_str(),
                    nport->HasValidSolutionData(nullptr, id::invalidID) ? " with network data" : " without network data");
    }
}

// Whether an error was posted to the desktop's messages.
bool ErrorsReported(CDesktop& desktop)
{
    for (const DesktopMessage& m : desktop.GetMessageHandler()->GetMessages())
        if (m.GetMessage().GetSeverity() == BrevixMessage::kError) return true;
    return false;
}

int RunOnDesign(IFactory* factory, const std::vector<std::string>& args, int answer)
{
    CDesktop desktop;
    ProgressLine progress;
    desktop.SetProgressDisplay(&progress);
    if (answer) desktop.SetBatchAnswer(answer);
    factory->InitializeFactory(&desktop);
    int rc = 0;
    {
        auto project = std::make_unique<CProject>(L"Project1");
        CProjectTree& tree = *desktop.GetProjectTree();
        tree.InsertItem(project.get(), nullptr);
        desktop.SetActiveProject(project.get());
        Project file;
        std::vector<std::shared_ptr<io::CBlock_item>> others;
        std::string error;
        DesignBase* design = nullptr;
        // The project has its file, so that its designs have their results and temp folders
        // (a run writes its netlist and results in the design's temp folder).
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(args[1], ec);
        project->SetFileName(LongFileName(AString::FromUTF8(ec ? args[1] : absolute.string())));
        if (!file.Open(args[1])) {
            error = "cannot open project " + file.Error();
        } else if (!design_io::ReadProjectDesigns(*factory, *project, file.Root(), others, error)) {
            error = "cannot read project " + args[1] + ": " + error;
        } else if (!(design = design_io::FindDesign(*project, AString(args[2])))) {
            error = "no design named '" + args[2] + "'";
        } else if (!design_io::CheckDesignsReadWhole(*project, error)) {
            // Nothing runs on a design that lacks what did not read, and nothing is saved.
            design = nullptr;
        }
        OpenSolutionFiles(*project);
        if (design) {
            // The designs' reports go with the project when it is saved again.
            std::vector<AString> problems;
            ReadProjectReports(*project, others, problems);
            for (const AString& p : problems) std::printf("warning: %s\n", p.UTF8().c_str());
        }
        IDesignInstance* instance = nullptr;
        if (design) {
            if (design->GetDesignInstances().empty()) design->CreateDesignInstance(nullptr, nullptr, 0, 0);
            instance = design->GetDesignInstances().empty() ? nullptr : design->GetDesignInstances().front().get();
            auto* item = instance ? static_cast<IItem*>(instance->GetInterface(kIDesignInstanceItemId)) : nullptr;
            if (item && tree.InsertItem(item, project.get())) item->OnInsertItem();
            if (!instance || !instance->GetInstanceCmdTarget()) error = "the design has no instance with commands";
        }
        CCmdTarget* target = error.empty() ? instance->GetInstanceCmdTarget() : nullptr;
        const std::string what = args.size() > 3 ? args[3] : "analyze";
        CScriptedUiDriver dialogs;  // the dialogs a command opens end with Cancel
        CScopedUiDriver driver(&dialogs);
        if (target && what == "commands") {
            for (int kind : {kDesignMenu, kContextMenu}) {
                CMenu menu;
                std::vector<CCmdTarget*> targets;
                if (!instance->GetMenu(kind, menu, targets)) continue;
                std::printf("%s menu:\n", kind == kDesignMenu ? "design" : "context");
                std::set<UINT> seen;
                PrintCommands(menu, *target, seen);
            }
        } else if (target && (what == "setup" || what == "netlist")) {
            auto* item = static_cast<IItem*>(instance->GetInterface(kIDesignInstanceItemId));
            IItem* setup = args.size() == 5 ? FindSetupItem(tree, item, AString(args[4])) : nullptr;
            if (!setup) {
                error = args.size() == 5 ? "no tree item shows setup '" + args[4] + "'" : what + ": expected a setup name";
            } else {
                const ErrorMark mark;
                const size_t before = FinishedRunCount(factory);
                tree.SelectItem(setup);
                target->DoCommand(what == "setup" ? kAnalyzeSetup : kBrowseNetlist);
                RunQueuedAnalyses(factory);
                std::printf("%s '%s' of %s\n", what == "setup" ? "Analyze setup" : "Browse Netlist of", args[4].c_str(),
                            args[2].c_str());
                PrintWhatHappened(desktop, dialogs);
                AnalysisSucceeded(factory, before, mark, error);
            }
        } else if (target && what == "bias" && args.size() == 4) {
            // "Show DC bias" switches the display on, which computes the bias first.
            tree.SelectItem(nullptr);
            target->DoCommand(kShowDCBias);
            RunQueuedAnalyses(factory);
            CCmdUI ui(kShowDCBias);
            target->QueryCommandState(kShowDCBias, ui);
            std::printf("Show DC bias on %s: %s\n", args[2].c_str(), ui.m_nCheck ? "shown" : "not shown");
            PrintBiasValues(instance);
            PrintWhatHappened(desktop, dialogs);
        } else if (target && what == "solutions" && args.size() == 4) {
            std::printf("solutions of %s\n", args[2].c_str());
            PrintSolutions(*design);
            PrintResultFiles(*project);
        } else if (target && args.size() == 4 && !IsAnalyzeRequest(what)) {
            // One setup analysed as the user does from its tree item; the project is saved
            // with the solution when the run succeeded.
            auto* item = static_cast<IItem*>(instance->GetInterface(kIDesignInstanceItemId));
            IItem* setup = FindSetupItem(tree, item, AString(what));
            EngineManager* engine = EngineManagerOf(factory);
            if (!setup || !engine) {
                error = !setup ? "no setup named '" + what + "' in design '" + args[2] + "'" : "no engine manager";
            } else {
                const size_t before = engine->GetFinishedRuns().size();
                tree.SelectItem(setup);
                target->DoCommand(kAnalyzeSetup);
                RunQueuedAnalyses(factory);
                std::printf("Analyze setup '%s' of %s\n", what.c_str(), args[2].c_str());
                PrintWhatHappened(desktop, dialogs);
                const std::vector<EngineManager::FinishedRun>& finished = engine->GetFinishedRuns();
                bool succeeded = finished.size() > before;
                for (size_t i = before; i < finished.size(); ++i) {
                    std::printf("run %ld %s\n", finished[i].runId, StatusText(finished[i].status));
                    succeeded = succeeded && finished[i].status == kRunStatusSucceeded;
                }
                if (finished.size() == before) std::printf("no run was started\n");
                if (succeeded) {
                    PrintSolutions(*design);
                    const size_t beforeSave = desktop.GetMessageHandler()->GetCount();
                    const bool saved = SaveProjectAsOne(*project, file, others, args[1], error);
                    // What the save posted, as the run's messages above.
                    PrintMessagesSince(*desktop.GetMessageHandler(), beforeSave);
                    std::printf(saved ? "project saved: %s\n" : "the project was not saved: %s is as it was\n",
                                args[1].c_str());
                    // What was saved (the temp folder goes with this process).
                    PrintResultFiles(*project, false);
                    // A run that succeeded may still have reported an error (its results not
                    // registered, say): the command fails with it.
                    if (error.empty() && ErrorsReported(desktop))
                        error = "the analysis of setup '" + what + "' reported errors (shown above)";
                } else if (error.empty()) {
                    error = "the analysis of setup '" + what + "' did not succeed; the project was not saved";
                }
            }
        } else if (target && what == "analyze" && args.size() == 3) {
            const ErrorMark mark;
            const size_t before = FinishedRunCount(factory);
            tree.SelectItem(nullptr);
            target->DoCommand(kAnalyze);
            RunQueuedAnalyses(factory);
            std::printf("Analyze %s\n", args[2].c_str());
            PrintWhatHappened(desktop, dialogs);
            if (desktop.GetMessageHandler()->GetCount() == 0) std::printf("no run was started\n");
            // The result files of a failed analysis are the earlier ones: not listed as its.
            if (AnalysisSucceeded(factory, before, mark, error)) PrintResultFiles(*project);
        } else if (target && what == "point-sets" && args.size() >= 6) {
            // "Analyze", then the report curves of one setup's solution as tables; after a
            // failed analysis the curves would be the earlier results, and none is printed.
            const ErrorMark mark;
            const size_t before = FinishedRunCount(factory);
            tree.SelectItem(nullptr);
            target->DoCommand(kAnalyze);
            RunQueuedAnalyses(factory);
            std::printf("Analyze %s\n", args[2].c_str());
            PrintWhatHappened(desktop, dialogs);
            if (!AnalysisSucceeded(factory, before, mark, error)) {
                error += "; no curve is printed";
            } else {
                // What the extraction of the curves posted (a result file that cannot be read ...).
                const size_t shown = desktop.GetMessageHandler()->GetCount();
                PrintPointSetTables(instance, args[4], {args.begin() + 5, args.end()}, error);
                PrintMessagesSince(*desktop.GetMessageHandler(), shown);
            }
        } else if (target) {
            error = "unknown analyze request '" + what + "'";
        }
        if (!error.empty()) {
            std::fprintf(stderr, "tarvic-host: %s\n", error.c_str());
            rc = 1;
        }
        desktop.SetActiveProject(nullptr);
        project.reset();
    }
    factory->UninitializeFactory();
    return rc;
}

}  // namespace

bool IsAnalyzeCommand(const std::string& command) { return command == "analyze"; }

const char* AnalyzeCommandsUsage()
{
    return "  analyze <project> <design> [--answer ok|cancel] [setup NAME | netlist NAME | commands | bias]\n"
           "                            \"Analyze\" on the design (nothing selected), the analysis of one\n"
           "                            setup or the netlist of its tree item, every command of the\n"
           "                            design's menus with its state, or \"Show DC bias\" (the bias run\n"
           "                            its display settings ask for, then the values its labels show);\n"
           "                            message boxes take the answer\n"
           "                            given (the batch answer otherwise)\n"
           "  analyze <project> <design> <setup> [--engine-script FILE]\n"
           "                            analyses the setup on the engine (progress on one line), shows\n"
           "                            the messages and, when the run succeeded, the solution, and saves\n"
           "                            the project with it; exit status 0 only for a run that succeeded\n"
           "  analyze <project> <design> solutions\n"
           "                            the design's setups, their solutions, solved variations and\n"
           "                            result files\n"
           "  analyze <project> <design> point-sets SETUP QUANTITY...\n"
           "                            \"Analyze\", then the setup's report curves of the\n"
           "                            quantities (x the frequency, the other sweeps a family),\n"
           "                            each as a table of x, the family's values and the values\n";
}

int RunAnalyzeCommand(const ModuleLoader& module, const std::vector<std::string>& given)
{
    std::vector<std::string> args;
    int answer = 0;
    for (size_t i = 0; i < given.size(); ++i) {
        if (given[i] == "--answer" && i + 1 < given.size()) {
            const std::string& a = given[++i];
            answer = a == "ok" ? IDOK : a == "cancel" ? IDCANCEL : -1;
            continue;
        }
        args.push_back(given[i]);
    }
    const bool pointSets = args.size() > 3 && args[3] == "point-sets";
    if (args.size() < 3 || (args.size() > 5 && !pointSets) || answer < 0) {
        std::fprintf(stderr, "usage:\n%s", AnalyzeCommandsUsage());
        return 2;
    }
    // One process at a time works on a project: a second analysis is refused, not run in
    // the same temp folder.
    ProjectLock lock;
    std::string error;
    if (!lock.Acquire(args[1], error)) {
        std::fprintf(stderr, "tarvic-host: %s\n", error.c_str());
        return 1;
    }
    IFactory* factory = module.GetProductFactory();
    if (!factory) return 1;
    const int rc = RunOnDesign(factory, args, answer);
    factory->Release();
    return rc;
}

}  // namespace host
