/*
 * Turns a script's argument block into a finished 2-D report in two stages: the block is parsed
 * into a plain request, then the request is resolved against what a solution's data extractor
 * offers. Parsing checks shape, kinds and required items; report types, domains, quantities and
 * sweep values are checked when the report is built. For each trace entry a fresh reporter is
 * filled with pages, axis components and sub-sweeps, prepared by the extractor, edited and then
 * turned into traces, in that order. Failures come back as an error text, and owning pointers free
 * a half-built report.
 */
#include "platform/host/report/ReportFromScript.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/host/design/Report.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/Reporter.h"
#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/report/Trace.h"
#include "platform/host/solution/BaseSolution.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/ValueState.h"

namespace {

const AString& Key(const ScriptArgInfo& a) { return a.GetName(); }

// Item names match in any case, so "traces" and "Traces" are the same item.
bool Is(const ScriptArgInfo& a, const wchar_t* name) { return a.GetName().EqualsNoCase(AString(name)); }

// A text, or a list of texts.
bool Texts(const ScriptArgInfo& a, std::vector<AString>& out)
{
    AString text;
    // A single text gives a list of one, so callers treat both forms alike.
    if (a.GetKind() == ScriptArgInfo::kString && a.GetValue(text)) {
        out.push_back(text);
        return true;
    }
    if (a.GetKind() != ScriptArgInfo::kList) return false;
    // One entry that is not a text fails the whole list, with the entries before it already in
    // `out`; ReadTrace therefore collects into a scratch list first.
    for (const ScriptArgInfo& e : a.GetList()) {
        if (e.GetKind() != ScriptArgInfo::kString || !e.GetValue(text)) return false;
        out.push_back(text);
    }
    return true;
}

// Repeated Y and Z items add up, while a later X or Sweeps replaces the earlier one. The kind is
// part of each test, so a known name with a value of the wrong kind ends in the same error as an
// unknown name.
bool ReadTrace(const ScriptArgInfo& block, ScriptReportTrace& trace, AString& error)
{
    for (const ScriptArgInfo& e : block.GetList()) {
        std::vector<AString> texts;
        if (Is(e, L"X") && e.GetKind() == ScriptArgInfo::kString) {
            e.GetValue(trace.x);
        } else if (Is(e, L"Y") && Texts(e, texts)) {
            trace.y.insert(trace.y.end(), texts.begin(), texts.end());
        } else if (Is(e, L"Z") && Texts(e, texts)) {
            trace.z.insert(trace.z.end(), texts.begin(), texts.end());
        } else if (Is(e, L"Sweeps") && e.GetKind() == ScriptArgInfo::kBlock) {
            trace.sweeps = e.GetList();
        } else {
            error = AString(L"the trace item '") + Key(e) + AString(L"' is not one a trace takes (X, Y, Z, Sweeps)");
            return false;
        }
    }
    // MakeScriptReport relies on this: it counts the expected traces from `y` and names its first
    // entry in an error.
    if (trace.y.empty()) {
        error = AString(L"a trace names no Y quantity");
        return false;
    }
    return true;
}

// The domain id of a number or a domain's name; -1 when it names none.
int DomainOf(const ScriptArgInfo& domain)
{
    int id = 0;
    if (domain.GetKind() == ScriptArgInfo::kEmpty) return rep::kDomainSweep;
    // A number counts only when a name is known for it: 9 gives "Index" and is accepted, while 4
    // is refused unless a module registered a domain under that id.
    if (domain.GetKind() == ScriptArgInfo::kInt && domain.GetValue(id))
        return rep::GetDomainName(id).IsEmpty() ? -1 : id;
    AString name;
    if (!domain.GetValue(name)) return -1;
    // The host's domains are tried before the registered ones, so a custom domain with the same
    // name as one of them can be reached by its number only.
    for (int host : {rep::kDomainTime, rep::kDomainSpectral, rep::kDomainSweep, rep::kDomainLoadPullContour,
                     rep::kDomainIndex})
        if (rep::GetDomainName(host).EqualsNoCase(name.Trimmed())) return host;
    for (const rep::Registration& r : rep::GetCustomDomains())
        if (r.second.EqualsNoCase(name.Trimmed())) return r.first;
    return -1;
}

// Whether the solution offers the quantity in the context: among the names of its categories
// of the domain (ignoring case), or, from an extractor that lists none, of a known kind.
bool Offers(BaseSimDataExtractor& extractor, const AString& quantity, const SimValueContext& context, int reportType,
            ValueState& state)
{
    // Asked even when the name lists decide the answer, because ResolveReportQuantity reads
    // `state` afterwards for the kind of decibels and the parameter type.
    const bool known = extractor.GetQuantityValueStateInContext(quantity, context, state);
    const AString domain = rep::GetDomainName(context.GetDomainID());
    std::vector<AString> categories, names;
    extractor.GetCategoryNames(reportType, domain, categories);
    for (const AString& category : categories) {
        std::vector<AString> some;
        extractor.GetQuantityNames(reportType, domain, category, some);
        names.insert(names.end(), some.begin(), some.end());
    }
    if (names.empty()) return known;
    // Both tests must hold: a name that is listed but whose value state the extractor cannot give
    // is refused as well.
    return known && std::any_of(names.begin(), names.end(), [&](const AString& n) { return n.EqualsNoCase(quantity); });
}

// The sub-sweeps of the trace: the report's sweeps of the context, the one over the x
// quantity first, each with the values the trace's choices give (every value by default).
bool ChooseSubsweeps(BaseSimDataExtractor& extractor, const ScriptReportTrace& trace, int reportType,
                     int displayType, const SimValueContext& context, std::vector<Subsweep>& out, AString& error)
{
    std::vector<SweepBase*> sweeps;
    extractor.GetReportSweeps(sweeps, reportType, &context, displayType, true);
    // Null entries are passed over, so the order of the sub-sweeps is that of the non-null sweeps
    // the extractor returned.
    for (const SweepBase* s : sweeps)
        if (s) out.push_back(Subsweep{s->GetName(), s->GetValues(), const_cast<SweepBase*>(s)});
    // Rotating instead of swapping keeps the other sweeps in their order: L, F, W with x "F"
    // becomes F, L, W.
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i].name.EqualsNoCase(trace.x)) std::rotate(out.begin(), out.begin() + static_cast<long>(i), out.begin() + static_cast<long>(i) + 1);
    for (const ScriptArgInfo& choice : trace.sweeps) {
        auto it = std::find_if(out.begin(), out.end(), [&](const Subsweep& s) { return s.name.EqualsNoCase(Key(choice)); });
        if (it == out.end()) {
            error = AString(L"the report has no sweep '") + Key(choice) + AString(L"'");
            return false;
        }
        AString all;
        // "All" leaves the values as the sweep gave them. It is tested before the numbers because
        // any other text is an error below.
        if (choice.GetValue(all) && all.EqualsNoCase(AString(L"All"))) continue;
        // A single number is wrapped into a list of one, so both forms pass through the same
        // checks.
        std::vector<ScriptArgInfo> values = choice.GetKind() == ScriptArgInfo::kList
                                                ? choice.GetList()
                                                : std::vector<ScriptArgInfo>{choice};
        std::vector<double> chosen;
        for (const ScriptArgInfo& v : values) {
            double value = 0;
            if (v.GetKind() == ScriptArgInfo::kString || !v.GetValue(value)) {
                error = AString(L"the values of sweep '") + Key(choice) + AString(L"' are \"All\" or numbers");
                return false;
            }
            // The tolerance is relative, one part in 1e9, so a typed number need not match the
            // held one to the last bit: 1000000000 finds a held 1000000000.5, as 0.5 is below
            // about 1.0. Zero matches only an exact zero, since the tolerance shrinks with the
            // values.
            const auto held = std::find_if(it->values.begin(), it->values.end(), [&](double h) {
                return std::fabs(h - value) <= 1e-9 * std::max(std::fabs(h), std::fabs(value));
            });
            if (held == it->values.end()) {
                error = AString(L"the sweep '") + Key(choice) + AString(L"' does not take the value ") +
                        AString::Format(L"%g", value);
                return false;
            }
            // The sweep's own number is kept, not the typed one, so that later lookups by value
            // meet exactly what the sweep holds. The values stay in the order the script gave
            // them.
            chosen.push_back(*held);
        }
        it->values = chosen;
    }
    return true;
}

// The page of a key "page.P".
bool PageNumber(const AString& key, int& page)
{
    // The key must begin with the five characters of "page.", which the caller tests first; a
    // shorter key would make substr throw. "page.12" leaves "12".
    const std::wstring digits(key.substr(5));
    // Nine digits at most keep the number within an int (999999999), so stoi cannot overflow, and
    // the digit test also keeps out signs and spaces.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    page = std::stoi(digits);
    return true;
}

}  // namespace

bool ResolveReportQuantity(BaseSimDataExtractor& extractor, const AString& text, const SimValueContext& context,
                           int reportType, int displayType, AString& quantity, int& function, AString& error)
{
    ValueState state;
    quantity = text.Trimmed();
    function = 0;
    // The whole text is tried first, so that a quantity whose own name has brackets, such as
    // "S(2,1)", is not taken for a function S applied to "2,1".
    if (Offers(extractor, quantity, context, reportType, state)) return true;
    // The first bracket and the last character delimit the argument. In "dB(S(2,1))" the bracket
    // is at 2 and the length is 10, so 10 - 2 - 2 = 6 characters from position 3 give "S(2,1)".
    const size_t open = quantity.find(L'(');
    if (open != AString::npos && open > 0 && quantity.back() == L')') {
        const AString name = AString(std::wstring(quantity.substr(0, open))).Trimmed();
        const AString inner = AString(std::wstring(quantity.substr(open + 1, quantity.size() - open - 2))).Trimmed();
        // "dB" is let through by name because it stands for dB10 or dB20 and is only resolved
        // below. When the name is no function or the inner text is not offered, control falls to
        // the last error, which speaks of the whole text as a quantity.
        if ((val::GetFunctionID(name) > 0 || name.EqualsNoCase(AString(L"dB"))) &&
            Offers(extractor, inner, context, reportType, state)) {
            AString wanted = name;
            // `state` now describes the inner quantity, because the Offers call just above filled
            // it again after the try with the whole text.
            if (name.EqualsNoCase(AString(L"dB")))
                wanted = state.GetDBType() == val::kDB10 ? AString(L"dB10") : AString(L"dB20");
            std::vector<AString> offered;
            // A known function must also be among those the extractor offers for this value state,
            // report type and display type.
            extractor.GetFunctionNames(offered, state, reportType, displayType);
            for (const AString& f : offered)
                if (f.EqualsNoCase(wanted)) {
                    // The id comes from the offered spelling and not from the script's text, and
                    // `function` stays 0 on every path that fails. Ids 2 and 3 (dB10 and dB20)
                    // become 13 and 14 for complex values, the ids ApplyReportFunction also knows.
                    function = val::GetFunctionID(f);
                    // The decibel functions of complex values have ids of their own.
                    if (state.GetParameterType() == val::kComplexParam && (function == 2 || function == 3))
                        function += 11;
                    quantity = inner;
                    return true;
                }
            error = AString(L"the function '") + name + AString(L"' does not apply to '") + inner + AString(L"'");
            return false;
        }
    }
    error = AString(L"the solution offers no quantity '") + quantity + AString(L"' in the ") +
            rep::GetDomainName(context.GetDomainID()) + AString(L" domain");
    return false;
}

// The four codes are not negative, so -1 is free to mean an unknown name, and MakeScriptReport
// tests for a value below zero.
int ReportTypeCodeOf(const AString& name)
{
    const AString n = name.Trimmed();
    if (n.EqualsNoCase(AString(L"Standard"))) return 0;
    if (n.EqualsNoCase(AString(L"Eye Diagram"))) return 0x70000001;
    if (n.EqualsNoCase(AString(L"Constellation"))) return 0x70000002;
    if (n.EqualsNoCase(AString(L"Load Pull"))) return 0x70000003;
    return -1;
}

bool ReadScriptReportBlock(const ScriptArgInfo& block, ScriptReportRequest& request, AString& error)
{
    // The name is required because it becomes the report's title.
    if (block.GetKind() != ScriptArgInfo::kBlock || block.GetName().Trimmed().IsEmpty()) {
        error = AString(L"a report is given as a block named by the report (\"@<report>\" first)");
        return false;
    }
    // Starting from a new request restores the defaults (Standard, display type 1, empty domain)
    // and drops whatever a reused request held. After a failure the request may be partly filled.
    request = ScriptReportRequest();
    request.name = block.GetName().Trimmed();
    for (const ScriptArgInfo& e : block.GetList()) {
        // `ok` tells a known item with a value of the wrong kind from an unknown one. Context and
        // Traces test their kind in the condition instead, so a wrong kind there is reported as an
        // unknown item. Domain is kept as given and is only interpreted by DomainOf.
        bool ok = true;
        if (Is(e, L"ReportType"))
            ok = e.GetKind() == ScriptArgInfo::kString && e.GetValue(request.reportType);
        else if (Is(e, L"DisplayType"))
            ok = e.GetKind() != ScriptArgInfo::kString && e.GetValue(request.displayType);
        else if (Is(e, L"Solution"))
            ok = e.GetKind() == ScriptArgInfo::kString && e.GetValue(request.solution);
        else if (Is(e, L"Domain"))
            request.domain = e;
        else if (Is(e, L"Context") && e.GetKind() == ScriptArgInfo::kBlock)
            request.context = e.GetList();
        else if (Is(e, L"Traces") && e.GetKind() == ScriptArgInfo::kBlock) {
            // Several Traces blocks add up, since each trace is appended to the request, whereas a
            // later Context replaces an earlier one.
            for (const ScriptArgInfo& t : e.GetList()) {
                ScriptReportTrace trace;
                if (t.GetKind() != ScriptArgInfo::kBlock || !Is(t, L"Trace")) {
                    error = AString(L"the Traces block holds \"@Trace\" blocks only");
                    return false;
                }
                if (!ReadTrace(t, trace, error)) return false;
                request.traces.push_back(std::move(trace));
            }
        } else {
            error = AString(L"the report item '") + Key(e) +
                    AString(L"' is not one a report takes (ReportType, DisplayType, Solution, Domain, Context, Traces)");
            return false;
        }
        if (!ok) {
            error = AString(L"the report item '") + Key(e) + AString(L"' has a value of the wrong kind");
            return false;
        }
    }
    // Only a blank name is refused here; MakeScriptReport is handed the solution itself and does
    // not read this name.
    if (request.solution.Trimmed().IsEmpty()) {
        error = AString(L"the report names no Solution");
        return false;
    }
    if (request.traces.empty()) {
        error = AString(L"the report has no \"@Traces\" block with a trace");
        return false;
    }
    return true;
}

std::unique_ptr<Report2D> MakeScriptReport(IDesignInstance* instance, ISolution* solution,
                                           const ScriptReportRequest& request, AString& error)
{
    // A null solution and one whose extractor is of another type both give a null pointer here,
    // and so share one error.
    auto* extractor = dynamic_cast<BaseSimDataExtractor*>(solution ? solution->GetISimDataExtractor() : nullptr);
    if (!instance || !extractor) {
        error = AString(L"the solution has no data for reports");
        return nullptr;
    }
    const int reportType = ReportTypeCodeOf(request.reportType);
    if (reportType < 0) {
        error = AString(L"no report type '") + request.reportType + AString(L"'");
        return nullptr;
    }
    // The range test works because the display types are numbered without gaps, from 1 for the
    // rectangular plot to 7 for the contour plot. A new type at the end must move the upper bound.
    if (request.displayType < rep::kRectangularPlot || request.displayType > rep::kRectangularContourPlot) {
        error = AString::Format(L"no display type %d", request.displayType);
        return nullptr;
    }
    const int domain = DomainOf(request.domain);
    if (domain < 0) {
        error = AString(L"no report domain ") + request.domain.ToScriptText();
        return nullptr;
    }
    std::vector<AString> domains;
    extractor->GetDomainNames(domains, reportType);
    const bool offered = std::any_of(domains.begin(), domains.end(),
                                     [&](const AString& d) { return d.EqualsNoCase(rep::GetDomainName(domain)); });
    // An extractor that lists no domains for the report type is not held to a list, and the domain
    // is accepted.
    if (!domains.empty() && !offered) {
        error = AString(L"the solution offers no ") + rep::GetDomainName(domain) + AString(L" domain");
        return nullptr;
    }
    const SimValueContext context(domain);

    auto report = std::make_unique<Report2D>(instance);
    // The report takes its title and types through the same reading of a settings block that can
    // refuse them, so its checks apply here too.
    io::CBlock settings(L"Report2D");
    settings << io::CBlock_named_value(L"Title", io::CBlock_value(request.name))
             << io::CBlock_named_value(L"ReportType", io::CBlock_value(reportType))
             << io::CBlock_named_value(L"DisplayType", io::CBlock_value(request.displayType))
             << io::CBlock_named_value(L"Domain", io::CBlock_value(domain));
    if (!report->ReadSettings(settings, error)) return nullptr;

    // `made` holds plain pointers for the update at the end, while `owned` holds the traces until
    // the report takes them over. Moving the owners does not move the traces, so the plain
    // pointers stay valid.
    std::vector<Trace*> made;
    std::vector<std::unique_ptr<Trace>> owned;
    for (const ScriptReportTrace& t : request.traces) {
        // Each trace entry gets its own reporter, so components, pages and sub-sweeps of one entry
        // cannot leak into the next.
        ScriptedReporter r;
        r.SetReportType(request.reportType.Trimmed());
        r.SetDesignInstance(instance);
        r.SetDomain(domain);
        r.Set3D(!t.z.empty());
        r.AddPage(0, 0, context);
        for (auto axis : {IReporter::kXAxis, IReporter::kYAxis, IReporter::kZAxis}) r.SetTabContext(axis, context);
        // This first pass over the settings adds the pages and checks the other keys. The values
        // of those other items are applied after PrepareReporter, so an unknown key is refused
        // before quantities are resolved.
        for (const ScriptArgInfo& item : request.context) {
            int pageDomain = 0;
            if (Key(item).StartsWith(AString(L"page."))) {
                int page = 0;
                if (!PageNumber(Key(item), page)) {
                    error = AString(L"no settings page '") + Key(item) + AString(L"'");
                    return nullptr;
                }
                if (item.GetKind() == ScriptArgInfo::kString || !item.GetValue(pageDomain)) {
                    error = AString(L"the settings page '") + Key(item) + AString(L"' takes a domain number");
                    return nullptr;
                }
                r.AddPage(page, 0, SimValueContext(pageDomain));
            } else if (!IsReporterItemKey(Key(item))) {
                error = AString(L"no settings item '") + Key(item) + AString(L"'");
                return nullptr;
            }
        }
        const AString x = t.x.IsEmpty() ? AString(L"F") : t.x;
        r.AddTabComponent(IReporter::kXAxis, TraceComponent(x, 0, 0, false, Units::kNoUnit));
        // Y components are added before Z ones, each in the script's order. One quantity that
        // cannot be resolved gives up the whole report, not just its trace.
        for (const auto& [axis, names] : {std::pair{IReporter::kYAxis, &t.y}, std::pair{IReporter::kZAxis, &t.z}})
            for (const AString& text : *names) {
                AString quantity;
                int function = 0;
                if (!ResolveReportQuantity(*extractor, text, context, reportType, request.displayType, quantity,
                                           function, error))
                    return nullptr;
                r.AddTabComponent(axis, TraceComponent(quantity, 0, function, false, Units::kNoUnit));
            }
        std::vector<Subsweep> subsweeps;
        if (!ChooseSubsweeps(*extractor, t, reportType, request.displayType, context, subsweeps, error))
            return nullptr;
        r.SetSubsweeps(std::move(subsweeps));

        // As the dialog: prepared, the items edited, then the traces made.
        extractor->PrepareReporter(&r);
        // The second pass sets the items whose keys passed above. Pages are skipped because they
        // were added before the reporter was prepared.
        for (const ScriptArgInfo& item : request.context) {
            if (Key(item).StartsWith(AString(L"page."))) continue;
            AString text;
            std::vector<AString> names;
            // SetReporterItem takes either a text or a list of names, so a number is turned into
            // text (2.5 into "2.5") and a list is read into `names`.
            if (!item.GetValue(text)) {
                double number = 0;
                if (item.GetKind() == ScriptArgInfo::kList)
                    Texts(item, names);
                else if (item.GetValue(number))
                    text = AString::Format(L"%g", number);
            }
            if (!SetReporterItem(r, Key(item), text, names, error)) return nullptr;
        }
        std::vector<Trace*> traces;
        extractor->CreateReportTraces(&r, traces);
        // Ownership is taken before the checks below, so that the traces are freed when one of
        // them returns early.
        for (Trace* trace : traces) owned.emplace_back(trace);
        // One trace per y, or per pair of y and z: two y and three z quantities must give 6
        // traces. Constellation reports are exempt from the count and need only one trace.
        const size_t wanted = t.y.size() * (t.z.empty() ? 1 : t.z.size());
        if (traces.empty() || (reportType != ReportTypeCodeOf(AString(L"Constellation")) && traces.size() != wanted)) {
            error = AString(L"the report system made no trace of ") + t.y.front();
            return nullptr;
        }
        // The settings of an entry are saved through its first trace only, which the check above
        // has shown to exist.
        extractor->SaveTraceSettings(&r, traces.front());
        made.insert(made.end(), traces.begin(), traces.end());
    }
    std::vector<std::pair<long, int>> shown;
    // Each trace is shown under the id AddTrace returns. The flag 1 matters to the table export,
    // which leaves out traces whose flag is 0.
    for (auto& trace : owned) shown.emplace_back(report->AddTrace(std::move(trace)), 1);
    report->SetTraceFlags(shown);
    const auto* host = dynamic_cast<const BaseSolution*>(solution);
    // Without a valid solution the report is still returned, with its traces not updated, and the
    // check for missing values does not run.
    if (host && host->IsValid()) {
        DesignReports::UpdateTraces(made, extractor, reportType, 0, false);
        // A solution with results gives every trace values: a trace without one answers
        // nothing of what was asked.
        if (solution->HasValidSolutionData(instance, solution->GetVersionID()))
            for (const Trace* trace : made) {
                // One curve with at least one y value is enough for a trace to pass; it fails when
                // it has no curves or all of them are empty.
                const auto& curves = trace->GetCurves();
                if (std::none_of(curves.begin(), curves.end(),
                                 [](const CurveRecord& c) { return c.y && c.y->GetCount() > 0; })) {
                    error = AString(L"the solution's results give no value of ") + trace->GetName();
                    return nullptr;
                }
            }
    }
    return report;
}
