/*
 * Prints the results of a solved setup as tables and, when a folder is given, draws them as SVG
 * pictures. RunReportCommand parses the arguments into a ReportRequest and hands it with a fresh
 * desktop to ReportRun, which opens the project to read, finds the setup's solution and makes the
 * quantity report, then the Smith tool's report if asked. Both reports pass through
 * PrintReportTables, which collects the quantities left without curves, and these later turn a
 * finished report into a failure. Errors travel up as false and a text until RunReportCommand
 * prints them and picks the exit code.
 */
#include "tools/host/ReportCommand.h"

#include "platform/host/core/Assert.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "platform/host/design/ProjectDesigns.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/report/PointSet.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/report/ReportWindow.h"
#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/report/SimValue.h"
#include "platform/host/report/Trace.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/SimulationSetup.h"
#include "platform/host/solution/Solution.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/UiDriver.h"
#include "tools/host/PointSetTables.h"
#include "tools/host/ProjectSession.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

namespace host {

namespace {

// The design instance's "Smith Tool" command.
constexpr UINT kSmithToolCommand = 55515;
// The report context of the design's sweeps (the frequency and the swept variables).
constexpr int kSweepDomain = 3;

// An empty `svgFolder` means that no pictures are drawn, and empty `quantities` that the solution
// chooses. The names are kept as typed and are checked only by ReportRun, against the opened
// project.
struct ReportRequest {
    std::string project;
    std::string design;
    std::string setup;
    std::vector<std::string> quantities;
    int domain = kSweepDomain;
    std::string svgFolder;
    bool smith = false;
};

// Reading starts at args[1]. Options may stand anywhere between the other words: "--smith p d s
// q1" gives the project p, the design d, the setup s and the one quantity q1. An option given
// twice keeps its last value.
bool ParseRequest(const std::vector<std::string>& args, ReportRequest& request, std::string& error)
{
    std::vector<std::string> positional;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--smith") {
            request.smith = true;
        } else if (a == "--svg" || a == "--domain") {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            const std::string& value = args[++i];
            if (a == "--svg") {
                request.svgFolder = value;
                continue;
            }
            char* end = nullptr;
            // strtol sets errno on overflow but never clears it, so a value left by an earlier
            // call would make a good number look bad.
            errno = 0;
            const long n = std::strtol(value.c_str(), &end, 10);
            // An empty value needs its own test, because there `end` already points at the closing
            // zero. "3x" fails as `end` stops at the x, "-1" fails as negative, and the INT_MAX
            // bound keeps the cast below exact where long is wider than int.
            if (value.empty() || *end != '\0' || errno != 0 || n < 0 || n > INT_MAX) {
                error = "--domain takes a domain number, not '" + value + "'";
                return false;
            }
            request.domain = static_cast<int>(n);
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            error = "unknown option " + a;
            return false;
        } else {
            // A bare "--" and words with a single dash land here too, since only longer words that
            // begin with "--" count as options.
            positional.push_back(a);
        }
    }
    if (positional.size() < 3) {
        error = "expected a project, a design and a setup";
        return false;
    }
    request.project = positional[0];
    request.design = positional[1];
    request.setup = positional[2];
    // The size test above makes begin() + 3 valid; with exactly three words the range is empty and
    // no quantity is named.
    request.quantities.assign(positional.begin() + 3, positional.end());
    return true;
}

// A file name made of the report's name: letters, digits, '-' and '_' kept, anything else
// (separators included) becomes '_'.
std::string PictureName(const std::string& name)
{
    // Works byte by byte, so a UTF-8 character of two bytes becomes two underscores. "Setup1
    // dB(S(1,1))" gives "Setup1_dB_S_1_1__.svg". Different names can meet in one file name, as "a
    // b" and "a_b" do.
    std::string file;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        file += plain ? c : '_';
    }
    // Each byte gives one character, so `file` is empty only when the name itself is.
    return (file.empty() ? std::string("report") : file) + ".svg";
}

// Prints the report's traces as tables; the quantities of the traces without curves go to
// `empty`.
void PrintReportTables(const Report2D& report, std::vector<AString>& empty)
{
    // Names are escaped before printing, so that a control character in a title cannot break up
    // the output. The c_str() pointers come from temporaries, which live until the printf call
    // ends; they must not be stored in variables first.
    std::printf("report '%s': %zu trace(s), %s\n", EscapeControlCharacters(report.GetTitle()).UTF8().c_str(),
                report.GetTraces().size(),
                report.GetDisplayType() == ReportWindow::kSmithChartDisplay ? "Smith chart" : "rectangular plot");
    for (const auto& trace : report.GetTraces()) {
        // Either component may be null; it is then printed as "-".
        const TraceComponent* x = trace->GetXComponent();
        const TraceComponent* y = trace->GetYComponent();
        std::printf("trace %ld: %s against %s, %zu curve(s)%s\n", trace->GetID(),
                    y ? EscapeControlCharacters(y->GetQuantityName()).UTF8().c_str() : "-",
                    x ? EscapeControlCharacters(x->GetQuantityName()).UTF8().c_str() : "-",
                    trace->GetCurves().size(), trace->IsDirty() ? " (not computed)" : "");
        for (const CurveRecord& curve : trace->GetCurves()) PrintCurveTable(curve);
        // A trace without curves is noted even when it has no y component, as "-", so that the
        // caller still sees that the report is incomplete.
        if (trace->GetCurves().empty()) empty.push_back(y ? y->GetQuantityName() : AString(L"-"));
    }
}

// Why traces were left without curves: each quantity of `empty` with the texts of the
// messages posted about it (their first argument is the quantity); "" when none was.
std::string WhyTracesAreEmpty(const MessageWindow& window, const std::vector<AString>& empty)
{
    // The texts follow the order of `empty`, then the order of posting. A quantity that stands
    // twice in `empty` brings its texts twice.
    std::string why;
    for (const AString& quantity : empty)
        for (const DesktopMessage& d : window.GetMessages()) {
            const BrevixMessage& m = d.GetMessage();
            // The test for no arguments must come first, since front() of an empty list is
            // undefined.
            if (m.GetArguments().empty() || m.GetArguments().front() != quantity) continue;
            std::string text = m.GetMessageText().UTF8();
            // The closing dot goes so that the texts can be joined: "A is missing." and "B is
            // missing." become "A is missing; B is missing." with the one dot added at the end.
            if (!text.empty() && text.back() == '.') text.pop_back();
            why += (why.empty() ? "" : "; ") + text;
        }
    return why.empty() ? why : why + ".";
}

// Draws the report into the folder; the picture's path is printed.
bool DrawReport(const Report2D& report, const std::string& folder, const std::string& name, std::string& error)
{
    // PictureName turns separators into underscores, so a quantity's name cannot lead the picture
    // out of the folder.
    const std::filesystem::path path = std::filesystem::path(folder) / PictureName(name);
    std::string why;
    if (!ReportWindow(report).Save(path.string(), why)) {
        error = "the picture was not written: " + why;  // the path and the cause
        return false;
    }
    std::printf("picture: %s\n", path.string().c_str());
    return true;
}

// Serves a single run. Run sets `instance_` and `reports_`, which point into the project of its
// local session and must not be used once it has returned; the names in `emptyTraces_` remain for
// the caller.
class ReportRun {
public:
    ReportRun(IFactory* factory, CDesktop& desktop, const ReportRequest& request)
        : factory_(factory), desktop_(desktop), request_(request)
    {
    }

    // The quantities of the traces of the reports made that got no curves.
    const std::vector<AString>& GetEmptyTraces() const { return emptyTraces_; }

    bool Run(std::string& error)
    {
        std::error_code ec;
        // ProjectSession::Open takes a file that does not exist for a new project and succeeds, so
        // a mistyped path has to be caught here. Otherwise the user would be told only that the
        // design is missing.
        if (std::filesystem::status(request_.project, ec).type() == std::filesystem::file_type::not_found) {
            // ENOENT supplies the cause when the status call reports a missing file without an
            // error code.
            error = "cannot open project " + request_.project + ": " +
                    std::generic_category().message(ec ? ec.value() : ENOENT);
            return false;
        }
        // Tested before the project is opened, so that a wrong folder costs no work. The folder is
        // not created.
        if (!request_.svgFolder.empty() && !std::filesystem::is_directory(request_.svgFolder, ec)) {
            error = "no folder " + request_.svgFolder + " for the pictures";
            return false;
        }
        // Everything below borrows from this session's project. It ends as Run returns, and so
        // before the caller uninitializes the factory. LockToRead has to precede Open, which
        // shares the lock once the designs are read.
        ProjectSession session(factory_, desktop_, request_.project);
        // A report only reads: never while another process works on the project.
        if (!session.LockToRead(error)) return false;
        if (!session.Open(error)) {
            // The reason, without the path that a file's error starts with.
            const std::string path = request_.project + ": ";
            if (error.compare(0, path.size(), path) == 0) error.erase(0, path.size());
            error = "cannot open project " + request_.project + ": " + error;
            return false;
        }
        // The search covers the whole project, so a design other than the requested one can refuse
        // the report as well; the message therefore gives the name of the design found.
        if (AString cause; const DesignBase* unread = design_io::FindUnreadDesign(session.ProjectObject(), cause)) {
            error = "design '" + unread->GetName().UTF8() + "' was not read whole (" + cause.UTF8() + ")";
            return false;
        }
        DesignBase* design = session.Find(request_.design);
        if (!design) {
            error = "no design named '" + request_.design + "'";
            return false;
        }
        // Open tries to make an instance for a design stored without any; the first one stands for
        // the design in all that follows.
        instance_ = design->GetDesignInstances().empty() ? nullptr : design->GetDesignInstances().front().get();
        BaseSolutionManager* solutions = design->GetISolutionMgr();
        ISimulationSetup* setup = solutions ? solutions->GetISimulationSetup(AString(request_.setup), true, true) : nullptr;
        // Past this test `solutions` is not null either, since the setup can only have come from
        // it; the lines below rely on that.
        if (!setup || !instance_) {
            error = "no setup named '" + request_.setup + "' in design '" + request_.design + "'";
            return false;
        }
        ISolution* solution = setup->GetDefaultISolution();
        // A null solution gives a null extractor, so the later test of `extractor` also guards the
        // calls on `solution`.
        auto* extractor = dynamic_cast<BaseSimDataExtractor*>(solution ? solution->GetISimDataExtractor() : nullptr);
        if (solutions->GetSolutionFileManager().IsDamaged()) {
            // Not "no results": the results the file held cannot be read.
            error = "the solution file of design '" + request_.design +
                    "' is damaged, its results cannot be read (" + solutions->GetSolutionFileManager().DamageCause() +
                    "); analyze the setup again to replace it (the damaged file is kept with the extension .damaged)";
            return false;
        }
        if (!extractor || !solution->HasValidSolutionData(instance_, solution->GetVersionID())) {
            error = "setup '" + request_.setup + "' of design '" + request_.design +
                    "' has no results: analyze it first (tarvic-host analyze " + request_.project + " " +
                    request_.design + " " + request_.setup + ")";
            return false;
        }
        reports_ = DesignReports::Of(design);
        if (!reports_) {
            error = "the design keeps no reports";
            return false;
        }
        if (!QuantityReport(*extractor, *solution, error)) return false;
        // The Smith report is made in addition to the quantity report, and only after that one has
        // succeeded.
        return !request_.smith || SmithReport(error);
    }

private:
    // The report of the named quantities (without names, the first the solution offers), x
    // the frequency (else the first sweep), the other sweeps the family.
    bool QuantityReport(BaseSimDataExtractor& extractor, ISolution& solution, std::string& error)
    {
        std::vector<std::string> quantities = request_.quantities;
        if (quantities.empty()) {
            const AString domainName = rep::GetDomainName(request_.domain);
            std::vector<AString> categories, offered;
            extractor.GetCategoryNames(0, domainName, categories);
            // Stops at the first category that offers something: if the first has no quantities
            // and the second has two, the first of those two is reported.
            for (size_t i = 0; i < categories.size() && offered.empty(); ++i)
                extractor.GetQuantityNames(0, domainName, categories[i], offered);
            if (offered.empty()) {
                error = "the solution of setup '" + request_.setup + "' offers no quantity in domain " +
                        std::to_string(request_.domain);
                return false;
            }
            quantities.push_back(offered.front().UTF8());
        }
        const SimValueContext context(request_.domain);
        // The first subsweep becomes the x axis, so the order ReportSubsweeps returns decides what
        // the curves are drawn against, and at least one is needed for the front() below.
        const std::vector<Subsweep> subsweeps = ReportSubsweeps(&extractor, context);
        if (subsweeps.empty()) {
            error = "the solution of setup '" + request_.setup + "' has no sweeps in domain " +
                    std::to_string(request_.domain);
            return false;
        }
        // A null set is not tested here: the loop below then gets no y component, so the first
        // quantity ends the report with an error.
        SolutionPointSet* set = extractor.CreateSolutionPointSet(instance_, solution.GetVersionID(), context, subsweeps);
        const AString xName = subsweeps.front().name;
        std::unique_ptr<SimValue> xValue(extractor.CreateTraceComponent(xName, context));
        // When the extractor makes no value for the sweep's name, a plain number of that name
        // takes its place, so that the x component always has a value.
        if (!xValue) xValue = std::make_unique<SimValue>(xName, val::kDoubleParam, Units::kHz, context, false);
        const TraceComponent x(set, std::move(xValue));

        // The title also names the picture: setup "Setup1" with the quantities A and B gives
        // "Setup1 A B".
        std::string title = request_.setup;
        std::vector<Trace*> traces;
        for (const std::string& q : quantities) {
            const TraceComponent* y = set ? extractor.CreateTraceComponent(set, AString::FromUTF8(q)) : nullptr;
            Trace* trace = y ? extractor.CreateTrace2D(set, x, *y, false) : nullptr;
            if (!trace) {
                // No report owns the traces yet, so they are deleted here, and before the point
                // set they were made on. If the third quantity is unknown, the traces of the first
                // two go this way.
                for (Trace* t : traces) delete t;
                extractor.RemoveSolutionPointSet(set);
                error = "quantity '" + q + "' is not offered by the solution of setup '" + request_.setup + "'";
                return false;
            }
            traces.push_back(trace);
            title += " " + q;
        }
        io::CBlock settings(L"Report2D");
        settings << io::CBlock_named_value(L"Title", io::CBlock_value(AString::FromUTF8(title)))
                 << io::CBlock_named_value(L"Domain", io::CBlock_value(request_.domain));
        auto report = std::make_unique<Report2D>(instance_);
        AString readError;
        report->ReadSettings(settings, readError);
        std::vector<std::pair<long, int>> shown;
        // The report takes ownership of each trace, while `traces` keeps plain pointers for the
        // update below. From here on they must not be deleted by hand.
        for (Trace* t : traces) shown.emplace_back(report->AddTrace(std::unique_ptr<Trace>(t)), 1);
        report->SetTraceFlags(shown);
        // The report road: the point set loaded once, each trace taking its quantity's curves.
        DesignReports::UpdateTraces(traces, &extractor, report->GetReportType(), 0, false);
        // The curves are filled in before this move, because `report` is null after it; `made` is
        // the way to reach the report from here on.
        const Report2D* made = reports_->AddReport(std::move(report));
        // Traces without curves do not fail the report at this point: the tables and the picture
        // still come out, and RunReportCommand judges the collected names afterwards.
        PrintReportTables(*made, emptyTraces_);
        return request_.svgFolder.empty() || DrawReport(*made, request_.svgFolder, title, error);
    }

    // The user's "Smith Tool" on the design instance: the tool makes its Smith-chart report
    // (its window ends at once here); the report's traces are computed, printed and drawn.
    bool SmithReport(std::string& error)
    {
        CCmdTarget* target = instance_->GetInstanceCmdTarget();
        // The command's state is asked first, as a menu does before it offers an item, so that a
        // design the tool does not serve gets a clear reason.
        CCmdUI state(kSmithToolCommand);
        if (!target || !target->QueryCommandState(kSmithToolCommand, state) || !state.m_bEnabled) {
            error = "the Smith tool needs a linear network or harmonic-balance setup in design '" + request_.design +
                    "'";
            return false;
        }
        // DoCommand's result does not tell which report was made, so it is found by comparison:
        // with A there before and A and S after, S is the new one. If several are new, the last is
        // taken.
        std::set<const Report2D*> before;
        for (const auto& r : reports_->GetAllReports()) before.insert(r.get());
        // Only boxes asked from this count on belong to the tool: with two before and three after,
        // just the one at index 2 goes into the error text.
        const size_t boxes = desktop_.GetAskedBoxes().size();
        CScriptedUiDriver dialogs;  // the tool's window ends with Cancel
        {
            // The inner block limits the scripted driver to this one command. `dialogs` is
            // declared outside it so that it outlives the `driver` that was given its address.
            CScopedUiDriver driver(&dialogs);
            target->DoCommand(kSmithToolCommand);
        }
        const Report2D* made = nullptr;
        for (const auto& r : reports_->GetAllReports())
            if (!before.count(r.get())) made = r.get();
        if (!made) {
            AString told;
            for (size_t i = boxes; i < desktop_.GetAskedBoxes().size(); ++i) told += desktop_.GetAskedBoxes()[i].text;
            told.Trim();
            error = "the Smith tool made no report" + (told.IsEmpty() ? std::string() : ": " + told.UTF8());
            return false;
        }
        // Has to come before the printing, which only reads the curves the traces already hold.
        reports_->AccumulateAllReports(instance_, false, -1);
        PrintReportTables(*made, emptyTraces_);
        return request_.svgFolder.empty() ||
               DrawReport(*made, request_.svgFolder, request_.design + " Smith Chart", error);
    }

    IFactory* factory_;
    CDesktop& desktop_;
    // Held by reference, so the request must outlive the run.
    const ReportRequest& request_;
    IDesignInstance* instance_ = nullptr;
    DesignReports* reports_ = nullptr;
    std::vector<AString> emptyTraces_;
};

}  // namespace

bool IsReportCommand(const std::string& command) { return command == "report"; }

const char* ReportCommandUsage()
{
    return "  report <project> <design> <setup> [QUANTITY...] [--domain N] [--svg DIR] [--smith]\n"
           "                            a report of the solved setup's quantities (without names,\n"
           "                            the first it offers; x the frequency, else the first sweep,\n"
           "                            the other sweeps a family), each trace printed as a table\n"
           "                            and, with --svg, drawn into DIR as the report window shows\n"
           "                            it; --smith also makes the Smith tool's report and draws\n"
           "                            its Smith chart; the project is not changed\n";
}

// Returns 0 for a complete report, 1 when there is no factory or the report failed, and 2 when the
// arguments cannot be used, in which case the module is not asked for its factory.
int RunReportCommand(const ModuleLoader& module, const std::vector<std::string>& args)
{
    ReportRequest request;
    std::string error;
    if (!ParseRequest(args, request, error)) {
        std::fprintf(stderr, "tarvic-host: %s\nusage:\n%s", error.c_str(), ReportCommandUsage());
        return 2;
    }
    IFactory* factory = module.GetProductFactory();
    if (!factory) return 1;
    int rc = 0;
    {
        // The nesting fixes the order of the end: the run and its check capture go first, then the
        // factory is uninitialized while the desktop it was given still exists, then the desktop
        // goes, and the factory is released last.
        CDesktop desktop;
        factory->InitializeFactory(&desktop);
        {
            ReportRun run(factory, desktop, request);
            // A program check of the extraction is the report's failure, told in the user's
            // words, never shown as it is.
            brv::ScopedAssertCapture checks;
            const bool made = run.Run(error);
            // What the extraction posted (a result file that cannot be read, a quantity the
            // result lacks, sweep points it lacks ...) follows the tables; a report left
            // without data for it is no success, whether or not anything was posted. The
            // failure names the traces' quantities.
            const std::string posted = PrintMessagesSince(*desktop.GetMessageHandler(), 0);
            if (made && !run.GetEmptyTraces().empty()) {
                // The reason is sought in three steps: messages whose first argument is an empty
                // trace's quantity, then everything posted, then a sentence made here. For the
                // quantity A of Setup1 that last one reads "A of Setup1: the result gives no value
                // of it."
                std::string why = WhyTracesAreEmpty(*desktop.GetMessageHandler(), run.GetEmptyTraces());
                if (why.empty()) why = posted;
                if (why.empty()) {
                    for (const AString& quantity : run.GetEmptyTraces())
                        why += (why.empty() ? "" : "; ") + quantity.UTF8() + " of " + request.setup +
                               ": the result gives no value of it";
                    why += ".";
                }
                error = "the report has traces without data: " + why;
            } else if (made && checks.Count() > 0) {
                // Reached only when no trace is empty, so missing data is the reason told first. A
                // run that failed keeps its own error in either case.
                error = "the report's data did not read whole: a check of the program failed while its curves were "
                        "read";
            }
            // The text alone decides the exit code, so a step that fails must set `error` and one
            // that succeeds must leave it empty.
            if (!error.empty()) {
                std::fprintf(stderr, "tarvic-host: %s\n", error.c_str());
                rc = 1;
            }
        }
        factory->UninitializeFactory();
    }
    factory->Release();
    return rc;
}

}  // namespace host
