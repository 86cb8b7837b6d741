#include "tools/host/ResonantSearchSteps.h"

#include "platform/host/core/Block.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/report/Report2D.h"
#include "platform/mfc/UiDriver.h"
#include "tools/host/SetupSteps.h"

#include <cstdio>
#include <set>

namespace host {

namespace {

// The dialog that shows a search's "Oscillation Plot" report.
constexpr unsigned kOscillationPlotDialog = 342;

// Plays the scripts; says when the oscillation plot opens, with the design's reports as
// they are then (the plot's report is the page's until Finish hands it on).
class PlotWatcher : public IUiDriver {
public:
    explicit PlotWatcher(CScriptedUiDriver& scripts) : m_scripts(scripts) {}
    void RunDialog(CDialog& dlg) override
    {
        if (dlg.GetTemplateId() == kOscillationPlotDialog)
            std::printf("  oscillation plot shown: %s\n", dlg.GetWindowText().UTF8().c_str());
        m_scripts.RunDialog(dlg);
    }
    int MessageBox(const AString& text, const AString& caption, UINT type) override
    {
        return m_scripts.MessageBox(text, caption, type);
    }
    void Beep(UINT type) override { m_scripts.Beep(type); }
    // Watching changes nothing: the dialogs see the user's actions only, as the scripts play them.
    bool PlaysUserActionsOnly() const override { return m_scripts.PlaysUserActionsOnly(); }

private:
    CScriptedUiDriver& m_scripts;
};

std::set<const Report2D*> ReportsOf(DesignBase* design)
{
    std::set<const Report2D*> held;
    if (DesignReports* reports = DesignReports::Of(design, false))
        for (const auto& report : reports->GetAllReports()) held.insert(report.get());
    return held;
}

}  // namespace

bool RunResonantSearchStep(DesignBase* d, CDesktop& desktop, const std::vector<std::string>& w, bool& handled,
                           std::string& error)
{
    const bool edit = w[0] == "resonant-search-edit";
    if (!edit && w[0] != "resonant-search") return false;
    handled = true;
    const size_t firstScript = edit ? 3 : 2;
    if (w.size() <= firstScript) {
        error = w[0] + ": expected " + (edit ? "a setup name and " : "") + "UI scripts";
        return false;
    }
    CScriptedUiDriver scripts;
    if (!AddUiScripts(scripts, w, firstScript, error)) return false;
    PlotWatcher watcher(scripts);
    const std::set<const Report2D*> before = ReportsOf(d);
    const size_t asked = desktop.GetAskedBoxes().size();
    const size_t posted = desktop.GetMessageHandler()->GetMessages().size();
    bool ok = false;
    {
        CScopedUiDriver scope(&watcher);
        ok = edit ? RunScriptStep(d, L"WizardEdit", {ScriptArgInfo(AString(), AString(w[2]))}, error, L"SimSetup")
                  : RunScriptStep(d, L"Wizard", {}, error, L"SimSetup");
    }
    PrintDialogRecords(scripts);
    PrintDesktopNews(desktop, asked, posted);
    // The reports the wizard added, each with its definition as the design keeps it.
    if (DesignReports* reports = DesignReports::Of(d, false))
        for (const auto& report : reports->GetAllReports()) {
            if (before.count(report.get())) continue;
            IDesignInstance* instance = report->GetDesignInstance();
            std::printf("  report added for '%s':\n", instance ? instance->GetInstanceName().UTF8().c_str() : "");
            io::CBlock block(L"Report2D");
            report->Write(block);
            std::printf("%s", io::WriteBlockText(block).c_str());
        }
    return ok;
}


}  // namespace host
