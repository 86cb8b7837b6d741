// The host's reports of a design instance: the items listed under its "Results" folder and
// the design's 2-D reports of the instance they stand for, made from a script's argument
// block, removed, and exported as text tables.
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/report/AddReportCmd.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/ReportFromScript.h"
#include "platform/host/report/ReportTable.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/SimulationSetup.h"

#include <algorithm>

namespace {

CProjectTree* TreeOf(IDesktop* desktop) { return desktop ? desktop->GetProjectTree() : nullptr; }

}  // namespace

bool DesignInstanceBase::DeleteReport(CReportItem* report)
{
    // The pointer is compared by address and not followed until it is found in the list, so null
    // or another instance's report just answers false.
    auto it = std::find_if(m_reports.begin(), m_reports.end(), [&](const auto& r) { return r.get() == report; });
    if (it == m_reports.end()) return false;
    // The design's report the item stands for goes with it.
    if (DesignReports* reports = DesignReports::Of(GetDesignBase(), false))
        if (Report2D* shown = reports->FindReport(this, report->GetName())) reports->DeleteReport(shown);
    // The item leaves the tree before the erase destroys it; the other order would leave the tree
    // holding a dead pointer. Its name was also needed above, to find the design's report.
    if (CProjectTree* tree = TreeOf(GetInstanceDesktop())) tree->RemoveItem(report);
    m_reports.erase(it);
    return true;
}

void DesignInstanceBase::RemoveAllReports(IItem*)
{
    CProjectTree* tree = TreeOf(GetInstanceDesktop());
    while (!m_reports.empty()) {
        // Each item leaves the tree before it is destroyed, as in DeleteReport. The design's own
        // reports of this instance go together afterwards.
        if (tree) tree->RemoveItem(m_reports.back().get());
        m_reports.pop_back();
    }
    if (DesignReports* reports = DesignReports::Of(GetDesignBase(), false)) reports->DeleteReportsOf(this);
}

// Answers 0 when the report was added, 1 when the request was readable but could not be carried
// out, and -1 when the argument block was rejected. Only the last sets a code; both failures rely
// on the text for the reason.
int DesignInstanceBase::DoCreateNewReportFromScript(IItem* resultsFolder, const ScriptArgInfo& args, long& code,
                                                    AString& text)
{
    code = 0;
    text.clear();
    ScriptReportRequest request;
    if (!ReadScriptReportBlock(args, request, text)) {
        code = kCmdArgumentsRejected;
        return -1;
    }
    DesignBase* design = GetDesignBase();
    BaseSolutionManager* solutions = design ? design->GetISolutionMgr() : nullptr;
    // Names are compared without case, as in DoCreateNewReport, but a script's name is refused
    // when taken rather than given a number.
    for (const auto& item : m_reports)
        if (item->GetName().EqualsNoCase(request.name)) {
            text = AString(L"the design instance has a report named '") + item->GetName() + AString(L"'");
            return 1;
        }
    ISolution* solution = FindNamedSolution(solutions, request.solution);
    if (!solution) {
        text = AString(L"no solution '") + request.solution + AString(L"'");
        return 1;
    }
    std::unique_ptr<Report2D> report = MakeScriptReport(this, solution, request, text);
    if (!report) return 1;
    // The finished report moves into the command, so it joins the instance only if the command
    // runs. The script call is attached before execution, and the command is not deleted here on
    // either path.
    auto* command = new AddReportCmd(this, resultsFolder, std::move(report), 0);
    command->SetScriptCall(AString(L"CreateReport"), {args});
    if (!design->ExecCommand(command)) {
        const CommandProcessor& commands = design->GetCommandProcessor();
        // The command processor's own error text is preferred; the general sentence fills in when
        // it has none.
        text = commands.GetLastErrorText().IsEmpty() ? AString(L"the report was not added") : commands.GetLastErrorText();
        return 1;
    }
    return 0;
}

bool DesignInstanceBase::ExportReport(const AString& report, const AString& file, const AString& format,
                                      AString& error)
{
    DesignReports* reports = DesignReports::Of(GetDesignBase(), false);
    // The name is trimmed for the search, so " Plot1 " finds "Plot1", while the error below quotes
    // it as it was given.
    Report2D* found = reports ? reports->FindReport(this, report.Trimmed()) : nullptr;
    if (!found) {
        error = AString(L"no report '") + report + AString(L"'");
        return false;
    }
    // Loading comes first because the table is written from this same report object.
    reports->LoadReport(*found);
    return ExportReportTable(*found, file, format, error);
}
