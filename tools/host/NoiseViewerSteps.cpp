/*
 * Opens a setup's noise-contributor viewer through the project tree and the instance's menu, plays
 * a UI script on it and prints the outcome. RunNoiseViewerStep finds the setup's item, selects it,
 * offers the command to the menu's targets and then looks the viewer up among the modeless
 * windows. The viewer's own script is played action by action, while a scripted driver holds the
 * scripts for further dialogs. The printed report covers the viewer, the dialogs and the schematic
 * selections, and is given even when an action was refused.
 */
#include "tools/host/NoiseViewerSteps.h"

#include "platform/host/design/DesignBase.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ModelessWindows.h"
#include "platform/host/design/SchematicEditor.h"
#include "platform/host/ui/BrevixGrid.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/UiDriver.h"
#include "tools/host/SetupSteps.h"

#include <cstdio>

namespace host {

namespace {

constexpr UINT kShowNoiseContributors = 55554;
constexpr UINT kViewerTemplate = 1134;
constexpr int kGrid = 1272, kSummary = 1273;

// Looks only at direct children, ignoring case, and returns the first match or null.
IItem* ChildNamed(CProjectTree& tree, IItem* parent, const wchar_t* text)
{
    for (IItem* child : tree.GetChildren(parent))
        if (child->GetItemText().EqualsNoCase(text)) return child;
    return nullptr;
}

// The open viewer: the newest modeless window of its template.
CDialog* FindViewer()
{
    const std::vector<CDialog*>& windows = desktop_windows::List();
    // Walks the list from its end, so with two viewers open the one listed last is found.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->GetTemplateId() == kViewerTemplate) return *it;
    return nullptr;
}

std::string Join(const std::vector<AString>& texts, const char* separator)
{
    std::string line;
    // The separator goes before each text but the first: "a" and "b" with " | " give "a | b", and
    // an empty list gives an empty line.
    for (size_t i = 0; i < texts.size(); ++i) line += (i ? separator : "") + texts[i].UTF8();
    return line;
}

void PrintViewer(CDialog& viewer)
{
    std::printf("viewer: %s\n", viewer.GetWindowText().UTF8().c_str());
    std::printf("summary: %s\n", viewer.GetDlgItemText(kSummary).UTF8().c_str());
    // The cast gives null for a missing control as well as for one of another type; the output
    // then ends after the summary.
    auto* grid = dynamic_cast<CBrevixGrid*>(viewer.GetDlgItem(kGrid));
    if (!grid) return;
    std::vector<AString> titles;
    for (int c = 0; c < grid->GetColumnCount(); ++c) titles.push_back(grid->GetColumnTitle(c));
    std::printf("columns: %s\n", Join(titles, " | ").c_str());
    for (int r = 0; r < grid->GetRowCount(); ++r) {
        std::vector<AString> cells;
        for (int c = 0; c < grid->GetColumnCount(); ++c) cells.push_back(grid->GetCellText(r, c));
        std::printf("row %d: %s\n", r, Join(cells, " | ").c_str());
    }
    std::string selected;
    for (int r : grid->GetSelectedRows()) {
        selected += ' ';
        selected += std::to_string(r);
    }
    std::printf("selected rows:%s\n", selected.empty() ? " none" : selected.c_str());
}

// Each design's schematic editor with a view open: the view's instance and its selection,
// and the desktop's active design instance.
void PrintSchematicSelections(DesignBase* design, CDesktop& desktop)
{
    // The design passed in only leads to its project: the loop covers the project's designs, and
    // without a project just the active instance is printed.
    auto* project = dynamic_cast<CProject*>(design->GetIProject());
    const size_t designs = project ? project->GetDesigns().size() : 0;
    for (size_t i = 0; i < designs; ++i) {
        auto* base = dynamic_cast<DesignBase*>(project->GetDesigns()[i].get());
        auto* editor = base ? dynamic_cast<CSchematicEditor*>(base->GetEditorByName(CSchematicEditor::kName)) : nullptr;
        IDesignInstance* view = editor ? editor->GetCurrentInstance() : nullptr;
        // A design without a schematic editor, or whose editor has no current instance, is passed
        // over silently.
        if (!view) continue;
        std::vector<AString> names;
        for (const SelectedObject& o : editor->GetSelection()) names.push_back(o.name);
        std::printf("schematic %s, view %s: %s\n", base->GetName().UTF8().c_str(), view->GetInstanceName().UTF8().c_str(),
                    names.empty() ? "nothing selected" : Join(names, ", ").c_str());
    }
    IDesignInstance* active = desktop.GetActiveDesignInstance();
    std::printf("active instance: %s\n", active ? active->GetInstanceName().UTF8().c_str() : "none");
}

}  // namespace

bool RunNoiseViewerStep(DesignBase* d, CDesktop& desktop, CProjectTree& tree, const std::vector<std::string>& w,
                        bool& handled, std::string& error)
{
    if (w.empty() || w[0] != "noise-viewer") return false;
    handled = true;
    // The words are the step, the design, the setup, the viewer's script and then the dialog
    // scripts. Three are enough: without w[3] the script stays empty and the viewer is printed as
    // it opened.
    if (w.size() < 3) {
        error = "noise-viewer: expected a setup and UI scripts";
        return false;
    }
    IDesignInstance* instance = d->GetDesignInstances().empty() ? nullptr : d->GetDesignInstances().front().get();
    IItem* top = instance ? static_cast<IItem*>(instance->GetInterface(kIDesignInstanceItemId)) : nullptr;
    IItem* folder = top ? ChildNamed(tree, top, L"Analysis") : nullptr;
    IItem* item = folder ? ChildNamed(tree, folder, AString(w[2]).c_str()) : nullptr;
    if (!item) {
        error = "no setup '" + w[2] + "' in the Analysis folder";
        return false;
    }
    // The first script plays the viewer; the others the dialogs it opens.
    UiScript script;
    AString parseError;
    // Parsed before the tree is touched, so a malformed script fails the step without a change of
    // selection or an open viewer.
    if (w.size() > 3 && !CScriptedUiDriver::ParseScript(AString(w[3]), script, &parseError)) {
        error = "noise-viewer: " + parseError.UTF8();
        return false;
    }
    CScriptedUiDriver driver;
    if (!AddUiScripts(driver, w, 4, error)) return false;
    // Taken before the command runs and handed to PrintDialogRecords at the end, as the mark where
    // this step's boxes begin.
    const size_t asked = AskedBoxCount(&desktop);
    // The item must be selected before the menu is asked for, as a user would do it: the command
    // itself is given no setup.
    tree.SelectItem(item);
    CMenu menu;
    std::vector<CCmdTarget*> targets;
    bool done = false;
    if (instance->GetMenu(6, menu, targets))
        for (CCmdTarget* target : targets)
            if (target && (done = target->DoCommand(kShowNoiseContributors))) break;
    CDialog* viewer = done ? FindViewer() : nullptr;
    if (!viewer) {
        error = "the setup '" + w[2] + "' shows no noise contributors";
        return false;
    }
    std::string untaken;
    {
        CScopedUiDriver scope(&driver);
        // The viewer is looked up again before each action, because an action may close it;
        // comparing the pointers first keeps a closed window from being used. A refused action
        // does not end the loop.
        for (size_t i = 0; i < script.actions.size() && viewer == FindViewer(); ++i)
            if (!PerformUiAction(*viewer, script.actions[i])) {
                std::printf("  problem: the viewer did not take step %zu of its script\n", i + 1);
                // Only the first refusal is kept for the error: if steps 2 and 4 are refused, both
                // are printed and the error names step 2.
                if (untaken.empty()) untaken = "the viewer did not take step " + std::to_string(i + 1) + " of its script";
            }
    }
    // A script that closed the viewer leaves nothing to show.
    if (viewer == FindViewer())
        PrintViewer(*viewer);
    else
        std::printf("viewer closed\n");
    PrintDialogRecords(driver, &desktop, asked);
    PrintSchematicSelections(d, desktop);
    // The step fails when its script was not played whole.
    if (untaken.empty()) return true;
    error = "noise-viewer: " + untaken;
    return false;
}

}  // namespace host
