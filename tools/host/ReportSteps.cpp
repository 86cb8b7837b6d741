#include "tools/host/ReportSteps.h"

#include "platform/host/core/ControlCharacter.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Factory.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/ReportFromScript.h"
#include "platform/host/report/ReportCurves.h"
#include "platform/host/report/Reporter.h"
#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/report/Trace.h"
#include "platform/host/solution/BaseSolution.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/EngineManager.h"
#include "platform/host/solution/SimulationSetup.h"
#include "platform/mfc/CmdTarget.h"
#include "tools/host/EngineCommands.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace host {

namespace {

// The design instance's "Analyze" command.
constexpr UINT kAnalyzeCommand = 38454;

// The host's report-type codes by name (Standard for an unknown name).
int ReportTypeCode(const AString& name) { return std::max(0, ReportTypeCodeOf(name)); }

bool ToInt(const std::string& text, int& value)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

// "P.N" (or "N" when `withPage` is false) of a key such as "text.11.28".
bool Numbers(const std::string& rest, bool withPage, int& page, int& item)
{
    if (!withPage) return ToInt(rest, item);
    const size_t dot = rest.find('.');
    return dot != std::string::npos && ToInt(rest.substr(0, dot), page) && ToInt(rest.substr(dot + 1), item);
}

TraceComponent Component(const std::string& name)
{
    return TraceComponent(AString(name), 0, 0, false, Units::kNoUnit);
}

// Sets the reporter up from the words KEY=VALUE (see the step table, DesignSteps.cpp).
bool SetUpReporter(ScriptedReporter& r, const std::vector<std::string>& words, std::vector<std::string>& itemWords,
                   std::string& error)
{
    for (const std::string& word : words) {
        const size_t eq = word.find('=');
        if (word == "3d") {
            r.Set3D(true);
            continue;
        }
        if (eq == std::string::npos || eq == 0) {
            error = "expected KEY=VALUE, not '" + word + "'";
            return false;
        }
        const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
        const AString text(value);
        int page = 0, item = 0;
        if (key == "type") {
            r.SetReportType(text);
        } else if (key == "domain" && ToInt(value, item)) {
            r.SetDomain(item);
            r.AddPage(0, 0, SimValueContext(item));
            for (auto axis : {IReporter::kXAxis, IReporter::kYAxis, IReporter::kZAxis})
                r.SetTabContext(axis, SimValueContext(item));
        } else if (key == "x" || key == "y" || key == "z") {
            r.AddTabComponent(key == "x" ? IReporter::kXAxis : key == "y" ? IReporter::kYAxis : IReporter::kZAxis,
                              Component(value));
        } else if (key.starts_with("page.") && Numbers(key.substr(5), false, page, page) && ToInt(value, item)) {
            r.AddPage(page, 0, SimValueContext(item));
        } else if (IsReporterItemKey(AString(key))) {
            // The items are edited after PrepareReporter, as the user edits them.
            itemWords.push_back(word);
        } else {
            error = "unknown reporter setting '" + word + "'";
            return false;
        }
    }
    return true;
}

// The user's edits: the reporter's own items (item.N=TEXT, unit.N=UNIT of the time units) and
// the items of its pages (text.P.N=TEXT, flag.P.N=0|1, names.P.N=A,B,...).
bool EditItems(ScriptedReporter& r, const std::vector<std::string>& words, std::string& error)
{
    for (const std::string& word : words) {
        const size_t eq = word.find('=');
        const AString key(word.substr(0, eq)), value(word.substr(eq + 1));
        std::vector<AString> names;
        for (size_t start = 0; start <= value.size();) {
            const size_t comma = std::min(value.find(L',', start), value.size());
            if (comma > start) names.emplace_back(std::wstring(value.substr(start, comma - start)));
            start = comma + 1;
        }
        AString why;
        if (!SetReporterItem(r, key, value, names, why)) {
            error = why.UTF8();
            return false;
        }
    }
    return true;
}

// A trace's own items that show its settings, as block text on one line.
std::string SettingsText(const Trace& trace)
{
    io::CBlock block(L"TraceData");
    if (!trace.Write(block)) return "(not written)";
    std::string text;
    for (const wchar_t* name : {L"HarmonicCycles", L"TransientTimeSpan", L"ExtTraceInfo"}) {
        const io::CBlock_func* f = block.FindFunc(AString(name));
        if (!f) continue;
        io::CBlock one(L"x");
        one << *f;
        std::string line = io::WriteBlockText(one);
        // The item's own line, without the surrounding block.
        const size_t first = line.find('\n') + 1, last = line.rfind("}");
        line = line.substr(first, last - first);
        while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.erase(line.begin());
        text += " " + line;
    }
    return text;
}

void PrintReport(const Report2D& report)
{
    std::printf("report '%s': type %d, domain %d, %zu trace(s)\n",
                EscapeControlCharacters(report.GetTitle()).UTF8().c_str(), report.GetReportType(), report.GetDomain(),
                report.GetTraces().size());
    for (const auto& t : report.GetTraces()) {
        const AString className = t->GetTraceClassName();
        std::string points;
        for (const CurveRecord& c : t->GetCurves())
            points += (points.empty() ? " (" : ", ") + std::to_string(c.y ? c.y->GetCount() : 0);
        if (!points.empty()) points += " points)";
        std::printf("  trace %ld %s: %s%s%s, %zu curve(s)%s\n", t->GetID(),
                    EscapeControlCharacters(t->GetName()).UTF8().c_str(),
                    className.IsEmpty() ? "host trace" : className.UTF8().c_str(), t->IsDirty() ? ", dirty" : "",
                    SettingsText(*t).c_str(), t->GetCurves().size(), points.c_str());
    }
}

bool Analyze(DesignBase* d, std::string& error)
{
    IDesignInstance* instance = d->GetDesignInstances().empty() ? nullptr : d->GetDesignInstances().front().get();
    CCmdTarget* target = instance ? instance->GetInstanceCmdTarget() : nullptr;
    if (!target) {
        error = "the design has no instance with commands";
        return false;
    }
    MessageWindow* messages = d->GetDesktop() ? d->GetDesktop()->GetMessageHandler() : nullptr;
    const size_t first = messages ? messages->GetCount() : 0;
    target->DoCommand(kAnalyzeCommand);
    if (EngineManager* engine = d->GetFactory() ? d->GetFactory()->GetEngineManager() : nullptr) {
        LimitEngineRuns(*engine);
        engine->ProcessQueuedRuns();
    }
    std::printf("Analyze %s\n", d->GetName().UTF8().c_str());
    for (size_t i = first; messages && i < messages->GetCount(); ++i)
        std::printf("  %s\n", messages->GetMessages()[i].GetMessage().GetMessageText().UTF8().c_str());
    return true;
}

bool MakeReport(DesignBase* d, const std::vector<std::string>& w, std::string& error)
{
    IDesignInstance* instance = d->GetDesignInstances().empty() ? nullptr : d->GetDesignInstances().front().get();
    BaseSolutionManager* solutions = d->GetISolutionMgr();
    ISimulationSetup* setup = solutions ? solutions->GetISimulationSetup(AString(w[2]), true, true) : nullptr;
    ISolution* solution = setup ? setup->GetDefaultISolution() : nullptr;
    auto* extractor = dynamic_cast<BaseSimDataExtractor*>(solution ? solution->GetISimDataExtractor() : nullptr);
    if (!extractor || !instance) {
        error = "no solution of a setup named '" + w[2] + "'";
        return false;
    }
    ScriptedReporter r;
    r.SetDesignInstance(instance);
    std::vector<std::string> itemWords;
    if (!SetUpReporter(r, {w.begin() + 4, w.end()}, itemWords, error)) return false;
    // The report's sweeps as the reporter's sub-sweeps.
    const SimValueContext context(r.GetDomain());
    std::vector<SweepBase*> sweeps;
    extractor->GetReportSweeps(sweeps, ReportTypeCode(r.GetReportType()), &context, 1, true);
    std::vector<Subsweep> subsweeps;
    for (SweepBase* s : sweeps)
        if (s) subsweeps.push_back(Subsweep{s->GetName(), s->GetValues(), s});
    r.SetSubsweeps(std::move(subsweeps));

    // As the dialog: prepared, edited by the user, then the traces made and the first one's
    // settings kept for the next report.
    extractor->PrepareReporter(&r);
    if (!EditItems(r, itemWords, error)) return false;
    std::vector<Trace*> made;
    extractor->CreateReportTraces(&r, made);
    if (!made.empty()) extractor->SaveTraceSettings(&r, made.front());

    auto report = std::make_unique<Report2D>(instance);
    io::CBlock settings(L"Report2D");
    settings << io::CBlock_named_value(L"Title", io::CBlock_value(AString(w[3])))
             << io::CBlock_named_value(L"ReportType", io::CBlock_value(ReportTypeCode(r.GetReportType())))
             << io::CBlock_named_value(L"Domain", io::CBlock_value(r.GetDomain()));
    AString readError;
    report->ReadSettings(settings, readError);
    std::vector<std::pair<long, int>> shown;
    for (Trace* t : made) shown.emplace_back(report->AddTrace(std::unique_ptr<Trace>(t)), 1);
    report->SetTraceFlags(shown);
    const auto* host = dynamic_cast<const BaseSolution*>(solution);
    if (host && host->IsValid()) DesignReports::UpdateTraces(made, extractor, report->GetReportType(), 0, false);
    DesignReports* reports = DesignReports::Of(d);
    if (!reports) {
        error = "the design keeps no reports";
        return false;
    }
    PrintReport(*reports->AddReport(std::move(report)));
    std::printf("  reporter items: harmonic cycles %s, span %s..%s, maximum harmonic %s, samples %s\n",
                r.GetItems().GetItem(4) ? r.GetItems().GetItem(4)->GetText().UTF8().c_str() : "-",
                r.GetItems().GetItem(8) ? r.GetItems().GetItem(8)->GetText().UTF8().c_str() : "-",
                r.GetItems().GetItem(9) ? r.GetItems().GetItem(9)->GetText().UTF8().c_str() : "-",
                r.GetItems().GetItem(10) ? r.GetItems().GetItem(10)->GetText().UTF8().c_str() : "-",
                r.GetItems().GetItem(23) ? r.GetItems().GetItem(23)->GetText().UTF8().c_str() : "-");
    return true;
}

}  // namespace

bool RunReportStep(DesignBase* d, const std::vector<std::string>& w, bool& handled, std::string& error)
{
    const std::string& op = w[0];
    if (op != "report-analyze" && op != "report" && op != "reports" && op != "report-update") return true;
    handled = true;
    if (op == "report-analyze") return Analyze(d, error);
    if (op == "report") {
        if (w.size() < 4) {
            error = "report: expected a setup, a title and the reporter's settings";
            return false;
        }
        return MakeReport(d, w, error);
    }
    DesignReports* reports = DesignReports::Of(d, false);
    if (op == "report-update" && reports) {
        const int updated = reports->AccumulateAllReports(nullptr, false, -1);
        std::printf("%d trace(s) recomputed\n", updated);
    }
    if (!reports || reports->GetAllReports().empty()) {
        std::printf("no reports\n");
        return true;
    }
    for (const auto& r : reports->GetAllReports()) PrintReport(*r);
    return true;
}


}  // namespace host
