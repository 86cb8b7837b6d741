/*
 * Runs four design-script steps: analyze a design, build a report on a setup's solution, list the
 * design's reports, or recompute and list them. RunReportStep picks the step by its first word. A
 * build goes to MakeReport, which parses the words into StepSettings, checks type, domains and
 * quantities against the solution's data extractor, and fills a ScriptedReporter. The extractor
 * then prepares that reporter, the item edits are applied, and the extractor creates the traces,
 * in that order. Traces and report are owned locally until AddReport, so a refusal before it adds
 * no report to the design.
 */
#include "tools/host/ReportSteps.h"

#include "platform/host/core/ControlCharacter.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Factory.h"
#include "platform/host/design/Report.h"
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
#include "platform/host/solution/SolutionReporter.h"
#include "platform/mfc/CmdTarget.h"
#include "tools/host/EngineCommands.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <tuple>

namespace host {

namespace {

// The design instance's "Analyze" command.
constexpr UINT kAnalyzeCommand = 38454;

// Takes the whole text as one decimal number or refuses it, leaving `value` untouched on refusal.
// "12" gives 12, while "12a" stops at the "a" and fails.
bool ToInt(const std::string& text, int& value)
{
    char* end = nullptr;
    // strtol leaves errno alone on success, so a value from an earlier call would otherwise be
    // read as a failure here.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // An empty text needs its own test, since strtol then leaves `end` at the terminator and
    // returns 0. Overflow shows in errno where long is as narrow as int, and in the INT_MIN and
    // INT_MAX bounds where it is wider.
    if (text.empty() || *end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

// "P.N" (or "N" when `withPage` is false) of a key such as "text.11.28".
bool Numbers(const std::string& rest, bool withPage, int& page, int& item)
{
    // Without a page `page` is not written, so a caller may pass one variable for both results, as
    // ReadSettings does.
    if (!withPage) return ToInt(rest, item);
    const size_t dot = rest.find('.');
    // The split is at the first dot: "11.28" gives page 11 and item 28, while "1.2.3" fails
    // because "2.3" is no integer. `page` may already be written when the item fails.
    return dot != std::string::npos && ToInt(rest.substr(0, dot), page) && ToInt(rest.substr(dot + 1), item);
}

// The report type names, in the report system's order.
const wchar_t* const kReportTypeNames[] = {L"Standard", L"Eye Diagram", L"Load Pull", L"Constellation"};

// The constellation page and its item of the names it shows.
constexpr int kConstellationPage = 10;
// The 10 in this key is kConstellationPage written out, so the two have to change together.
const char kConstellationNamesKey[] = "names.10.17";

// The report's settings as the step's words give them.
struct StepSettings {
    // Held in the spelling of kReportTypeNames, because MakeReport compares it with
    // "Constellation" to choose its branch; `typeCode` is the same choice as a number.
    AString type = AString(L"Standard");  // the report type's own name
    int typeCode = 0;
    int domain = rep::kDomainSweep;
    bool is3D = false;
    std::vector<std::string> x, y, z;
    // Kept in the order of the words, with repeats; MakeReport checks each domain before it adds
    // the page to the reporter.
    std::vector<std::pair<int, int>> pages;  // page, domain
    std::vector<std::string> itemWords;      // edited after PrepareReporter, as the user edits them
};

// "NAME (N)" of a domain id.
std::string DomainText(int domain)
{
    // A number without a registered name still prints, as "? (N)", so error texts can use this for
    // any domain.
    const AString name = rep::GetDomainName(domain);
    return (name.IsEmpty() ? std::string("?") : name.UTF8()) + " (" + std::to_string(domain) + ")";
}

// The words KEY=VALUE (see the step table, DesignSteps.cpp) read into `s`; false, with `error`
// naming the word, for one the step cannot use: nothing is left out unsaid.
bool ReadSettings(const std::vector<std::string>& words, StepSettings& s, std::string& error)
{
    // The words are read in order, so a later type= or domain= replaces an earlier one, while x,
    // y, z, pages and item words pile up. On an error `s` keeps what was read before the bad word.
    for (const std::string& word : words) {
        const size_t eq = word.find('=');
        // Tested before the search for "=" is judged, since this is the one accepted word that has
        // none.
        if (word == "3d") {
            s.is3D = true;
            continue;
        }
        if (eq == std::string::npos || eq == 0) {
            error = "expected KEY=VALUE, not '" + word + "'";
            return false;
        }
        // The first "=" divides the word, so a value may hold more of them: "y=a=b" has key "y"
        // and value "a=b".
        const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
        int page = 0, item = 0;
        if (key == "type") {
            const int code = ReportTypeCodeOf(AString(value));
            if (code < 0) {
                error = "type=" + value + ": no report type of that name (Standard, Eye Diagram, Load Pull, Constellation)";
                return false;
            }
            // Stores the table's spelling instead of the user's, matched through the type code, so
            // later comparisons of `s.type` do not depend on how the word was typed.
            for (const wchar_t* name : kReportTypeNames)
                if (ReportTypeCodeOf(AString(name)) == code) s.type = AString(name);
            s.typeCode = code;
        } else if (key == "domain") {
            // An empty domain name is the sign of an unknown number. `item` is just scratch space
            // here and reaches `s` after both tests pass.
            if (!ToInt(value, item) || rep::GetDomainName(item).IsEmpty()) {
                error = "domain=" + value + ": no report domain of that number";
                return false;
            }
            s.domain = item;
        } else if (key == "x" || key == "y" || key == "z") {
            if (value.empty()) {
                error = word + ": names no quantity";
                return false;
            }
            (key == "x" ? s.x : key == "y" ? s.y : s.z).push_back(value);
        } else if (key.starts_with("page.") && Numbers(key.substr(5), false, page, page) && page >= 0) {
            // For "page.10=3" the key has given page 10 and this reads domain 3. A key whose page
            // part is not a plain non-negative number does not get here; it falls through to the
            // item keys and then to the unknown-setting error.
            if (!ToInt(value, item) || rep::GetDomainName(item).IsEmpty()) {
                error = word + ": a page takes the number of a report domain";
                return false;
            }
            s.pages.emplace_back(page, item);
        } else if (IsReporterItemKey(AString(key))) {
            // The whole word is kept, since EditItems splits it again. The key alone is checked at
            // this point; a bad value shows up when the edit is made.
            s.itemWords.push_back(word);
        } else {
            error = "unknown reporter setting '" + word + "'";
            return false;
        }
    }
    return true;
}

// Whether the solution offers the domain for the report type; when not, `error` says which it
// offers.
bool CheckDomain(const BaseSimDataExtractor& extractor, const StepSettings& s, int domain, const std::string& setup,
                 const std::string& what, std::string& error)
{
    // The extractor answers by name and per report type, so the type must have been read before
    // this is called. The comparison is by name too, without regard to case.
    std::vector<AString> names;
    extractor.GetDomainNames(names, s.typeCode);
    const AString wanted = rep::GetDomainName(domain);
    if (std::any_of(names.begin(), names.end(), [&](const AString& n) { return n.EqualsNoCase(wanted); })) return true;
    // The numbers of the domains offered, for the user who gives numbers.
    std::vector<int> ids{rep::kDomainTime, rep::kDomainSpectral, rep::kDomainSweep, rep::kDomainLoadPullContour,
                         rep::kDomainIndex};
    // Domains registered at run time are added to the built-in ids, so their numbers can appear in
    // the message as well.
    for (const rep::Registration& r : rep::GetCustomDomains()) ids.push_back(r.first);
    std::string offered;
    // The break after the first matching id lists an offered name once, even if two ids share it.
    // A name that matches none of the ids is left out of the text.
    for (const AString& n : names)
        for (int id : ids)
            if (rep::GetDomainName(id).EqualsNoCase(n)) {
                offered += (offered.empty() ? "" : ", ") + DomainText(id);
                break;
            }
    error = what + ": the solution of setup '" + setup + "' has no domain " + DomainText(domain) + " for " +
            s.type.UTF8() + " reports (" +
            (offered.empty() ? std::string("it has none: the setup sweeps nothing") : "its domains: " + offered) + ")";
    return false;
}

// Whether the solution's setup serves the report type: the report system offers its data
// extractor for it (an eye diagram of a harmonic-balance, transient or envelope setup, a
// constellation of an envelope one, ...). When not, `error` names the types it serves.
bool CheckReportType(BaseSolutionManager* solutions, ISimDataExtractor* extractor, const StepSettings& s,
                     const std::string& setup, std::string& error)
{
    auto* reporter = dynamic_cast<ISolutionReporter*>(solutions);
    // Type 0, Standard, passes without asking the solution, as does a solution manager that is no
    // ISolutionReporter and so cannot be asked.
    if (!reporter || s.typeCode == 0) return true;
    // Serving a type means that this very extractor object is in the list the manager returns for
    // the type's code; the test is on the pointer, not on a name.
    auto serves = [&](int code) {
        std::vector<ISimDataExtractor*> list;
        reporter->GetISimDataExtractors(list, static_cast<unsigned>(code), false);
        return std::find(list.begin(), list.end(), extractor) != list.end();
    };
    if (serves(s.typeCode)) return true;
    // Asks again for each type in the table, so the refusal can tell the user which types would
    // work.
    std::string served;
    for (const wchar_t* name : kReportTypeNames)
        if (serves(ReportTypeCodeOf(AString(name)))) served += (served.empty() ? "" : ", ") + AString(name).UTF8();
    error = "type=" + s.type.UTF8() + ": the solution of setup '" + setup + "' makes no report of that type (it makes " +
            served + ")";
    return false;
}

// A component of an axis: a sweep of the report as it stands, else a quantity (or a function
// round one) the solution offers in the domain.
bool AxisComponent(BaseSimDataExtractor& extractor, const StepSettings& s, const std::vector<Subsweep>& sweeps,
                   const std::string& key, const std::string& text, const std::string& setup,
                   std::unique_ptr<TraceComponent>& component, std::string& error)
{
    // For x the sweeps are searched before the quantities, so a sweep wins over a quantity of the
    // same name. y and z go straight to the quantities.
    const AString name(text);
    if (key == "x")
        for (const Subsweep& sweep : sweeps)
            if (sweep.name.EqualsNoCase(name)) {
                // Uses the sweep's own spelling, not the user's, so "freq" typed for a sweep
                // "Freq" yields "Freq". Function 0 means no function round the name.
                component = std::make_unique<TraceComponent>(sweep.name, 0, 0, false, Units::kNoUnit);
                return true;
            }
    AString quantity, why;
    int function = 0;
    // Fills `quantity` and `function` on success and `why` on failure. The lookup uses the
    // report's own domain, not that of an added page.
    if (!ResolveReportQuantity(extractor, name, SimValueContext(s.domain), s.typeCode, 1, quantity, function, why)) {
        std::string axes;
        if (key == "x")
            for (const Subsweep& sweep : sweeps) axes += (axes.empty() ? "" : ", ") + sweep.name.UTF8();
        // The sweeps are listed for x alone, where a sweep name would have been accepted.
        error = key + "=" + text + ": " + why.UTF8() + " of setup '" + setup + "'" +
                (axes.empty() ? std::string() : " (its axes: " + axes + ")");
        return false;
    }
    component = std::make_unique<TraceComponent>(quantity, 0, function, false, Units::kNoUnit);
    return true;
}

// Whether a trace shows any value: a curve with at least one point.
bool HasValues(const Trace& trace)
{
    // A curve may have no y data at all, so the pointer is tested before its count.
    for (const CurveRecord& c : trace.GetCurves())
        if (c.y && c.y->GetCount() > 0) return true;
    return false;
}

// The user's edits: the reporter's own items (item.N=TEXT, unit.N=UNIT of the time units) and
// the items of its pages (text.P.N=TEXT, flag.P.N=0|1, names.P.N=A,B,...).
bool EditItems(ScriptedReporter& r, const std::vector<std::string>& words, std::string& error)
{
    // Applies the words in order and stops at the first one refused. Edits made before it stay in
    // the reporter, which MakeReport then drops. Each word has a "=", because ReadSettings let no
    // other item word through.
    for (const std::string& word : words) {
        const size_t eq = word.find('=');
        const AString key(word.substr(0, eq)), value(word.substr(eq + 1));
        std::vector<AString> names;
        // Splits the value at commas and drops empty pieces. "A,,B" has length 4: start 0 finds
        // the comma at 1 and keeps "A", start 2 finds the one at 2 and keeps nothing, start 3
        // finds none, takes the end at 4 and keeps "B", and start 5 ends the loop.
        for (size_t start = 0; start <= value.size();) {
            const size_t comma = std::min(value.find(L',', start), value.size());
            if (comma > start) names.emplace_back(std::wstring(value.substr(start, comma - start)));
            start = comma + 1;
        }
        AString why;
        // Both forms of the value are passed for every key, the raw text and the split names, as
        // the loop does not know which one the item takes.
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
    // The trace is written out as it would be stored and the items are picked from that block, so
    // the text shows what the trace really carries.
    io::CBlock block(L"TraceData");
    if (!trace.Write(block)) return "(not written)";
    std::string text;
    for (const wchar_t* name : {L"HarmonicCycles", L"TransientTimeSpan", L"ExtTraceInfo"}) {
        const io::CBlock_func* f = block.FindFunc(AString(name));
        if (!f) continue;
        io::CBlock one(L"x");
        // The item is copied alone into a throwaway block, because the text writer works on whole
        // blocks.
        one << *f;
        std::string line = io::WriteBlockText(one);
        // The item's own line, without the surrounding block.
        const size_t first = line.find('\n') + 1, last = line.rfind("}");
        // Cuts from after the first line break to the last closing brace. With no line break, npos
        // + 1 wraps to 0 and the cut starts at the beginning.
        line = line.substr(first, last - first);
        while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.erase(line.begin());
        // The leading space lets PrintReport place the text directly after the class name; with
        // none of the items present nothing is added.
        text += " " + line;
    }
    return text;
}

// Shared by MakeReport and the listing steps, so a new report and a listed one print alike.
void PrintReport(const Report2D& report)
{
    std::printf("report '%s': type %d, domain %d, %zu trace(s)\n",
                EscapeControlCharacters(report.GetTitle()).UTF8().c_str(), report.GetReportType(), report.GetDomain(),
                report.GetTraces().size());
    for (const auto& t : report.GetTraces()) {
        const AString className = t->GetTraceClassName();
        // Builds the point counts per curve, such as " (11, 0 points)" for two curves of which the
        // second is empty or has no y data. It stays empty for a trace without curves.
        std::string points;
        for (const CurveRecord& c : t->GetCurves())
            points += (points.empty() ? " (" : ", ") + std::to_string(c.y ? c.y->GetCount() : 0);
        if (!points.empty()) points += " points)";
        // The UTF8() temporaries live until the end of this whole statement, which keeps the
        // c_str() pointers valid during the call. They could not be taken into pointers
        // beforehand.
        std::printf("  trace %ld %s: %s%s%s, %zu curve(s)%s\n", t->GetID(),
                    EscapeControlCharacters(t->GetName()).UTF8().c_str(),
                    className.IsEmpty() ? "host trace" : className.UTF8().c_str(), t->IsDirty() ? ", dirty" : "",
                    SettingsText(*t).c_str(), t->GetCurves().size(), points.c_str());
    }
}

// Fails just when there is no instance to take the command. A run that goes wrong still returns
// true, and its messages are what the user sees of it.
bool Analyze(DesignBase* d, std::string& error)
{
    IDesignInstance* instance = d->GetDesignInstances().empty() ? nullptr : d->GetDesignInstances().front().get();
    CCmdTarget* target = instance ? instance->GetInstanceCmdTarget() : nullptr;
    if (!target) {
        error = "the design has no instance with commands";
        return false;
    }
    MessageWindow* messages = d->GetDesktop() ? d->GetDesktop()->GetMessageHandler() : nullptr;
    // The count before the command marks where the new messages start, so older ones are not
    // printed again.
    const size_t first = messages ? messages->GetCount() : 0;
    target->DoCommand(kAnalyzeCommand);
    // The command comes first and the queue is worked off here, so the runs are done before the
    // messages are read. The limit has to be set before the processing starts.
    if (EngineManager* engine = d->GetFactory() ? d->GetFactory()->GetEngineManager() : nullptr) {
        LimitEngineRuns(*engine);
        engine->ProcessQueuedRuns();
    }
    std::printf("Analyze %s\n", d->GetName().UTF8().c_str());
    // Testing `messages` in the condition skips the loop for a design without a desktop or message
    // handler.
    for (size_t i = first; messages && i < messages->GetCount(); ++i)
        std::printf("  %s\n", messages->GetMessages()[i].GetMessage().GetMessageText().UTF8().c_str());
    return true;
}

// The report of the step, as the report dialog makes it, with its settings checked first: a
// setting the report system cannot use (a type or domain that is no such thing, one the
// setup's solution does not have, a quantity it does not offer, an axis missing) refuses the
// report, as does a report that would show no value of what it was asked; nothing is stored
// then.
bool MakeReport(DesignBase* d, const std::vector<std::string>& w, std::string& error)
{
    // In `w`, 2 is the setup, 3 the title and the settings start at 4. RunReportStep has made sure
    // of at least four words, so w.begin() + 4 is at most the end.
    IDesignInstance* instance = d->GetDesignInstances().empty() ? nullptr : d->GetDesignInstances().front().get();
    BaseSolutionManager* solutions = d->GetISolutionMgr();
    ISimulationSetup* setup = solutions ? solutions->GetISimulationSetup(AString(w[2]), true, true) : nullptr;
    ISolution* solution = setup ? setup->GetDefaultISolution() : nullptr;
    // Each link of the chain passes a null on, so a missing manager, setup, solution or extractor
    // of this class ends in the one error below.
    auto* extractor = dynamic_cast<BaseSimDataExtractor*>(solution ? solution->GetISimDataExtractor() : nullptr);
    if (!extractor || !instance) {
        error = "no solution of a setup named '" + w[2] + "'";
        return false;
    }
    const std::string& name = w[2];
    StepSettings s;
    if (!ReadSettings({w.begin() + 4, w.end()}, s, error)) return false;
    // The type is checked before the domains, since the domains offered depend on it.
    if (!CheckReportType(solutions, extractor, s, name, error)) return false;
    if (!CheckDomain(*extractor, s, s.domain, name, "domain=" + std::to_string(s.domain), error)) return false;
    for (const auto& [page, domain] : s.pages)
        if (!CheckDomain(*extractor, s, domain, name, "page." + std::to_string(page) + "=" + std::to_string(domain),
                         error))
            return false;

    // The report's sweeps as the reporter's sub-sweeps: the domain's axes.
    const SimValueContext context(s.domain);
    // Null entries are skipped. The order is kept, because the first axis becomes x when the user
    // gives none.
    std::vector<SweepBase*> sweeps;
    extractor->GetReportSweeps(sweeps, s.typeCode, &context, 1, true);
    std::vector<Subsweep> subsweeps;
    for (SweepBase* sweep : sweeps)
        if (sweep) subsweeps.push_back(Subsweep{sweep->GetName(), sweep->GetValues(), sweep});
    if (subsweeps.empty()) {
        error = "domain=" + std::to_string(s.domain) + ": the solution of setup '" + name + "' has no axis in domain " +
                DomainText(s.domain) + " (no sweep)";
        return false;
    }

    ScriptedReporter r;
    r.SetDesignInstance(instance);
    r.SetReportType(s.type);
    r.SetDomain(s.domain);
    r.Set3D(s.is3D);
    // Page 0 and the three axes get the report's domain; the extra pages carry their own, which
    // may differ.
    r.AddPage(0, 0, context);
    for (auto axis : {IReporter::kXAxis, IReporter::kYAxis, IReporter::kZAxis}) r.SetTabContext(axis, context);
    for (const auto& [page, domain] : s.pages) r.AddPage(page, 0, SimValueContext(domain));

    const bool constellation = s.type == AString(L"Constellation");
    // The number of traces the words ask for, set in both branches and compared below with what
    // the extractor made.
    size_t wanted = 0;
    if (constellation) {
        // Its traces are the names of its page, each I against Q.
        if (!s.x.empty() || !s.y.empty() || !s.z.empty() || s.is3D) {
            error = "type=Constellation: the report shows the quantities " + std::string(kConstellationNamesKey) +
                    " names, not x=, y=, z= or 3d";
            return false;
        }
        // Null when the page was not added, which is why the refusal below asks for page.10 as
        // well as for the names.
        ReporterPage* page = r.GetPage(kConstellationPage);
        std::vector<std::string> names;
        for (const std::string& word : s.itemWords)
            if (word.starts_with(std::string(kConstellationNamesKey) + "=")) {
                // Clearing first makes the last names word count when several are given, in line
                // with EditItems applying them in order.
                names.clear();
                for (size_t start = word.find('=') + 1; start <= word.size();) {
                    const size_t comma = std::min(word.find(',', start), word.size());
                    if (comma > start) names.push_back(word.substr(start, comma - start));
                    start = comma + 1;
                }
            }
        if (names.empty() || !page) {
            error = "type=Constellation: the report needs page." + std::to_string(kConstellationPage) +
                    "=DOMAIN and the quantities it shows, " + kConstellationNamesKey + "=A,B,...";
            return false;
        }
        // Each name a quantity the solution offers in the page's domain.
        for (const std::string& text : names) {
            AString quantity, why;
            int function = 0;
            // A name that resolves but has a function round it is refused too. In that case `why`
            // is still empty, which is how the next line knows to supply its own reason.
            if (!ResolveReportQuantity(*extractor, AString(text), page->GetSimValueContext(), s.typeCode, 1, quantity,
                                       function, why) ||
                function != 0) {
                if (why.IsEmpty()) why = AString(L"a name is a quantity, with no function round it");
                error = std::string(kConstellationNamesKey) + "=" + text + ": " + why.UTF8() + " of setup '" + name + "'";
                return false;
            }
        }
        wanted = names.size();
    } else {
        if (s.x.size() > 1) {
            error = "x=" + s.x[1] + ": a report has one x quantity (x=" + s.x[0] + " given before)";
            return false;
        }
        if (s.y.empty()) {
            error = "no y=QUANTITY: the report shows the y quantities against x";
            return false;
        }
        // The two must agree: 3d without z and z without 3d are both refused, and `is3D` tells
        // which of the two errors it is.
        if (s.is3D != !s.z.empty()) {
            error = s.is3D ? "3d: a 3-D report needs z=QUANTITY" : "z=" + s.z[0] + ": z quantities are for a 3d report";
            return false;
        }
        // Without x the domain's first axis, as the report command takes it.
        const bool xTaken = s.x.empty();
        // The default goes through the same lookup as a typed x and matches the first sweep by
        // name. `xTaken` is read before this push, as s.x is no longer empty after it.
        if (xTaken) s.x.push_back(subsweeps.front().name.UTF8());
        std::unique_ptr<TraceComponent> component;
        if (!AxisComponent(*extractor, s, subsweeps, "x", s.x[0], name, component, error)) return false;
        r.AddTabComponent(IReporter::kXAxis, *component);
        // One loop serves both axes. The z list is empty for a flat report, so that pass does
        // nothing.
        for (const auto& [key, texts, axis] : {std::tuple{"y", &s.y, IReporter::kYAxis},
                                               std::tuple{"z", &s.z, IReporter::kZAxis}})
            for (const std::string& text : *texts) {
                if (!AxisComponent(*extractor, s, subsweeps, key, text, name, component, error)) return false;
                r.AddTabComponent(axis, *component);
            }
        // Printed after all the axes have resolved, so a refused report does not announce an x
        // axis.
        if (xTaken) std::printf("x: %s, the first axis of domain %s\n", s.x[0].c_str(), DomainText(s.domain).c_str());
        // Each y is drawn against each z: two y and three z in 3d ask for 6 traces, while two y in
        // a flat report ask for 2.
        wanted = s.y.size() * (s.is3D ? s.z.size() : 1);
    }
    // Has to follow the axis lookups above, which still read the sub-sweeps; the move empties the
    // local list.
    r.SetSubsweeps(std::move(subsweeps));

    // As the dialog: prepared, edited by the user, then the traces made and the first one's
    // settings kept for the next report.
    extractor->PrepareReporter(&r);
    // Comes after PrepareReporter, so the edits act on the prepared items, and before the traces
    // are created, so the traces are made from the edited ones.
    if (!EditItems(r, s.itemWords, error)) return false;
    std::vector<Trace*> made;
    extractor->CreateReportTraces(&r, made);
    std::vector<std::unique_ptr<Trace>> owned;
    // Ownership is taken at once, so each return below frees the traces. `made` stays as a plain
    // list of the same objects for the calls that want raw pointers.
    for (Trace* t : made) owned.emplace_back(t);
    // Past this test `made` is not empty, since both branches ask for at least one trace;
    // made.front() further down relies on that.
    if (made.size() != wanted) {
        error = "the report system made " + std::to_string(made.size()) + " of the " + std::to_string(wanted) +
                " trace(s) asked for; no report is made";
        return false;
    }
    const auto* host = dynamic_cast<const BaseSolution*>(solution);
    if (host && host->IsValid()) DesignReports::UpdateTraces(made, extractor, s.typeCode, 0, false);
    // A solution with results must give each trace values; one without them (not analysed
    // yet) leaves the traces to its first run.
    if (host && host->IsValid() && solution->HasValidSolutionData(instance, solution->GetVersionID())) {
        std::string empty;
        // Goes through all the traces before refusing, so the message names each empty one and not
        // just the first.
        for (const Trace* t : made)
            if (!HasValues(*t)) empty += (empty.empty() ? "" : ", ") + EscapeControlCharacters(t->GetName()).UTF8();
        if (!empty.empty()) {
            error = "the result of setup '" + name + "' gives no value of " + empty + " in domain " +
                    DomainText(s.domain) + "; no report is made";
            return false;
        }
    }
    extractor->SaveTraceSettings(&r, made.front());

    DesignReports* reports = DesignReports::Of(d);
    if (!reports) {
        error = "the design keeps no reports";
        return false;
    }
    auto report = std::make_unique<Report2D>(instance);
    // Title, type and domain reach the report as a settings block, read by ReadSettings, which can
    // refuse them with its own text.
    io::CBlock settings(L"Report2D");
    settings << io::CBlock_named_value(L"Title", io::CBlock_value(AString(w[3])))
             << io::CBlock_named_value(L"ReportType", io::CBlock_value(s.typeCode))
             << io::CBlock_named_value(L"Domain", io::CBlock_value(s.domain));
    AString readError;
    if (!report->ReadSettings(settings, readError)) {
        error = "the report's settings were not taken: " + readError.UTF8();
        return false;
    }
    std::vector<std::pair<long, int>> shown;
    // Hands each trace to the report and pairs the number AddTrace returns with the flag 1 for
    // SetTraceFlags. The pointers in `owned` are null afterwards.
    for (auto& t : owned) shown.emplace_back(report->AddTrace(std::move(t)), 1);
    report->SetTraceFlags(shown);
    PrintReport(*reports->AddReport(std::move(report)));
    // Reads the reporter after preparation and edits, so these are the values in force; an item
    // the reporter does not have prints as "-".
    std::printf("  reporter items: harmonic cycles %s, span %s..%s, maximum harmonic %s, samples %s\n",
                r.GetItems().GetItem(4) ? r.GetItems().GetItem(4)->GetText().UTF8().c_str() : "-",
                r.GetItems().GetItem(8) ? r.GetItems().GetItem(8)->GetText().UTF8().c_str() : "-",
                r.GetItems().GetItem(9) ? r.GetItems().GetItem(9)->GetText().UTF8().c_str() : "-",
                r.GetItems().GetItem(10) ? r.GetItems().GetItem(10)->GetText().UTF8().c_str() : "-",
                r.GetItems().GetItem(23) ? r.GetItems().GetItem(23)->GetText().UTF8().c_str() : "-");
    return true;
}

}  // namespace

// A word of another step returns true with `handled` untouched, so the result alone does not tell
// whether the step ran. `w` must hold at least one word.
bool RunReportStep(DesignBase* d, const std::vector<std::string>& w, bool& handled, std::string& error)
{
    const std::string& op = w[0];
    if (op != "report-analyze" && op != "report" && op != "reports" && op != "report-update") return true;
    // Set before the work starts, so a failing step still counts as handled and its error is
    // reported as its own.
    handled = true;
    if (op == "report-analyze") return Analyze(d, error);
    if (op == "report") {
        // MakeReport reads the setup and the title by index without checking, and this test is
        // what covers it.
        if (w.size() < 4) {
            error = "report: expected a setup, a title and the reporter's settings";
            return false;
        }
        return MakeReport(d, w, error);
    }
    // May be null for a design without reports, which both remaining steps accept and report as
    // "no reports".
    DesignReports* reports = DesignReports::Of(d, false);
    if (op == "report-update" && reports) {
        // The recomputing comes before the listing below, so report-update prints the traces as
        // they are after it.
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
