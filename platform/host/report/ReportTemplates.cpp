/*
 * Builds a Report2D from a template block and a solution. OnDisplayResultsTemplate checks its
 * arguments, reads the settings, and lets ReadComponents turn the component blocks into plain
 * records. For each record it then asks the solution's extractor for a point set and a trace over
 * it. The settings must be read before the components, because the report's domain is the default
 * for components that name none. Finished traces move into the report, which owns them. They are
 * shown and then computed or marked dirty together at the end.
 */
#include "platform/host/report/ReportTemplates.h"

#include <memory>
#include <vector>

#include "platform/host/report/DesignReports.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/solution/BaseSolution.h"
#include "platform/host/values/SubsweepVector.h"

namespace {

// One trace component of a template.
struct TemplateComponent {
    SimValueContext context;
    int function = 0;
    AString x;
    // Holds QuantityName, or the text of Y when that is empty; ReadComponents refuses a component
    // with neither.
    AString quantity;
};

// The components of the "TraceComponents" block, in order; false, with `error` set, for a
// malformed one. `domain` is the report's, for components that name none.
bool ReadComponents(const io::CBlock& block, int domain, std::vector<TemplateComponent>& components, AString& error)
{
    // A template without this block is accepted and gives a report with no traces.
    io::CBlockPtr list = block.FindBlock(L"TraceComponents");
    if (!list) return true;
    for (auto it = list->begin(); it != list->end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        // Other kinds of items and blocks of other names are skipped, not treated as errors.
        if (item->ItemKind() != io::CBlock_item::kBlock || !item->Name().EqualsNoCase(L"TraceComponent")) continue;
        const auto& b = static_cast<const io::CBlock&>(*item);
        TemplateComponent c;
        int componentDomain = domain;
        AString y, quantity, contextText;
        // An absent key counts as success and leaves the variable at its default. The result is
        // false only when the key is there but its value does not convert to the variable's type.
        const auto query = [&](const wchar_t* key, auto& value) {
            const io::CBlock_named_value* v = b.FindValue(key);
            return !v || v->Value().Query(value);
        };
        if (!query(L"Domain", componentDomain) || !query(L"FuncID", c.function) || !query(L"X", c.x) ||
            !query(L"Y", y) || !query(L"QuantityName", quantity) || !query(L"Context", contextText)) {
            error = L"report template: bad trace component";
            return false;
        }
        c.quantity = quantity.IsEmpty() ? y : quantity;
        if (c.quantity.IsEmpty()) {
            error = L"report template: trace component without a quantity";
            return false;
        }
        // The domain's context is set first, so that it stands whenever the context text is empty
        // or cannot be read.
        c.context = SimValueContext(componentDomain);
        if (!contextText.IsEmpty()) {
            // A context written as items of a "SimValueContext" block; other texts leave
            // the domain's context.
            io::CBlock read;
            const std::string text = "{ 'SimValueContext'\n" + contextText.UTF8() + "\n} 'SimValueContext'\n";
            // Read into a separate object, so that a text that fails halfway cannot leave
            // c.context partly changed. A text that succeeds replaces the whole context, domain
            // included.
            SimValueContext context;
            if (io::ReadBlockText(text, read).ok && context.Read(read)) c.context = context;
        }
        components.push_back(std::move(c));
    }
    return true;
}

}  // namespace

std::unique_ptr<Report2D> CReportTemplates::OnDisplayResultsTemplate(IDesignInstance* instance, ISolution* solution,
                                                                     const io::CBlock& block, IItem* /*folder*/,
                                                                     bool /*flagA*/, bool /*flagB*/,
                                                                     const SubsweepVector* subsweeps)
{
    // Cleared first, so that GetLastError does not return the message of an earlier call after a
    // success.
    error_.clear();
    BaseSimDataExtractor* extractor = BaseSimDataExtractor::FindExtractorOf(solution);
    io::CBlockPtr settings = block.FindBlock(L"Report2D");
    if (!instance || !extractor || !settings) {
        error_ = !instance ? L"report template: no design instance"
                 : !extractor ? L"report template: the solution has no data extractor"
                              : L"report template: no Report2D block";
        return nullptr;
    }
    int displayType = 0;
    const io::CBlock_named_value* display = block.FindValue(L"DisplayType");
    if (display && !display->Value().Query(displayType)) {
        error_ = L"report template: bad DisplayType";
        return nullptr;
    }
    auto report = std::make_unique<Report2D>(instance);
    if (!report->ReadSettings(*settings, error_)) return nullptr;
    // Applied after ReadSettings, so a DisplayType in the template wins over the one in the
    // settings. It must also come before the loop below, which passes the display type to
    // GetReportSweeps.
    if (display) report->SetDisplayType(displayType);
    std::vector<TemplateComponent> components;
    if (!ReadComponents(block, report->GetDomain(), components, error_)) return nullptr;

    const auto* host = dynamic_cast<const BaseSolution*>(solution);
    // A solution that is not a BaseSolution has no version to ask for; it gets the invalid id and
    // counts as having no valid data.
    const long version = host ? host->GetVersionID() : id::invalidID;
    const bool valid = host && host->IsValid();
    std::vector<Trace*> traces;
    std::vector<std::pair<long, int>> shown;
    for (const TemplateComponent& c : components) {
        std::vector<Subsweep> over;
        // Sub-sweeps given by the caller are used for each component in place of the solution's
        // own report sweeps.
        if (subsweeps && subsweeps->GetCount() > 0) {
            for (int i = 0; i < subsweeps->GetCount(); ++i) over.push_back(*subsweeps->Get(i));
        } else {
            std::vector<SweepBase*> sweeps;
            extractor->GetReportSweeps(sweeps, report->GetReportType(), &c.context, report->GetDisplayType(), true);
            // Each report sweep becomes one sub-sweep carrying all of its values.
            for (const SweepBase* s : sweeps) over.push_back(Subsweep{s->GetName(), s->GetValues(), s});
        }
        // Against the first sub-sweep when the component names no x.
        const AString x = !c.x.IsEmpty() ? c.x : !over.empty() ? over.front().name : AString(L"Index");
        SolutionPointSet* set = extractor->CreateSolutionPointSet(instance, version, c.context, over);
        std::unique_ptr<Trace> trace(extractor->CreateTrace2D(set, TraceComponent(x, 0, 0, false, Units::kNoUnit),
                                                              TraceComponent(c.quantity, 0, c.function, false,
                                                                             Units::kNoUnit),
                                                              false));
        // A component for which the extractor makes no trace is left out without failing the
        // report. Its point set is removed only if no available trace is left on it.
        if (!trace) {
            if (set && !set->HasAvailableTraces()) extractor->RemoveSolutionPointSet(set);
            continue;
        }
        // The plain pointer must be taken before the move on the next line empties the unique_ptr.
        // It stays usable because the report now owns the trace.
        traces.push_back(trace.get());
        shown.emplace_back(report->AddTrace(std::move(trace)), 1);
    }
    // Flag 1 marks each added trace as shown; ReportWindow skips traces whose flag is 0.
    report->SetTraceFlags(shown);
    // The update runs once over all traces, after they have been added. Without valid data the
    // traces are only marked, to be computed later.
    if (valid) DesignReports::UpdateTraces(traces, extractor, report->GetReportType(), 0, false);
    else
        for (Trace* t : traces) t->MarkItDirty();
    return report;
}
