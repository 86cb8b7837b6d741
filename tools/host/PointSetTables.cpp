/*
 * Turns a solved setup's report quantities into text tables on standard output, and echoes window
 * messages the same way. PrintPointSetTables goes from the design instance through its setup and
 * solution to a data extractor, orders the sweeps with ReportSubsweeps, fills a point set with the
 * quantities and has a ReportCurveDriver load it into curve records. PrintCurveTable then writes
 * each record. The point set is made on the extractor and has to be removed from it again on
 * either way out.
 */
#include "tools/host/PointSetTables.h"

#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/report/ReportCurves.h"
#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/SimulationSetup.h"
#include "platform/host/solution/Solution.h"

#include <cstdio>

namespace host {

namespace {

// The design-level report context.
constexpr int kSweepDomain = 3;

// Matches the whole name in either letter case: "freq" and "f" count, "Frequency" does not.
bool IsFrequency(const AString& name)
{
    return name.EqualsNoCase(AString(L"F")) || name.EqualsNoCase(AString(L"Freq"));
}

// One table cell. An index past the column's end gives "-", so columns of unequal length still
// print; a column neither real nor complex gives "?".
std::string Text(const Column& column, size_t i)
{
    if (const DoubleColumn* d = column.GetDoubleColumn())
        return i < d->GetValues().size() ? AString::Format(L"%g", d->GetValue(i)).UTF8() : "-";
    // "%+g" always writes the sign of the imaginary part, which joins the two numbers: 0.5 and
    // -0.25 print as "0.5-0.25j".
    if (const ComplexColumn* c = column.GetComplexColumn())
        return i < c->GetValues().size()
                   ? AString::Format(L"%g%+gj", c->GetValue(i).real(), c->GetValue(i).imag()).UTF8()
                   : "-";
    return "?";
}

}  // namespace

std::vector<Subsweep> ReportSubsweeps(ISimDataExtractor* extractor, const SimValueContext& context)
{
    std::vector<SweepBase*> sweeps;
    extractor->GetReportSweeps(sweeps, 0, &context, 0, true);
    std::vector<Subsweep> subsweeps;
    for (SweepBase* s : sweeps)
        if (s) subsweeps.push_back(Subsweep{s->GetName(), s->GetValues(), s});
    // The first place is the x axis. A swap, not a rotation, brings the frequency there: Temp, W,
    // Freq becomes Freq, W, Temp. Without a frequency the extractor's order stands.
    for (size_t i = 1; i < subsweeps.size(); ++i)
        if (IsFrequency(subsweeps[i].name)) std::swap(subsweeps[0], subsweeps[i]);
    return subsweeps;
}

void PrintCurveTable(const CurveRecord& r)
{
    std::printf("curve %s", r.quantity.UTF8().c_str());
    for (const auto& [name, value] : r.running) std::printf(" %s=%g", name.UTF8().c_str(), value);
    // A record without an x column counts as zero points, so the headings still print and the loop
    // below never dereferences the null column.
    const size_t points = r.x ? static_cast<size_t>(r.x->GetCount()) : 0;
    std::printf(" (%zu points)\n", points);
    std::printf("  x");
    for (const auto& running : r.running) std::printf("\t%s", running.first.UTF8().c_str());
    std::printf("\t%s\n", r.quantity.UTF8().c_str());
    for (size_t i = 0; i < points; ++i) {
        std::printf("  %s", Text(*r.x, i).c_str());
        // Running values are fixed for a curve, so each row repeats them.
        for (const auto& running : r.running) std::printf("\t%g", running.second);
        std::printf("\t%s\n", r.y ? Text(*r.y, i).c_str() : "-");
    }
}

// `first` is an index into the window's messages; at or beyond their count nothing is printed and
// the answer is empty.
std::string PrintMessagesSince(const MessageWindow& window, size_t first)
{
    std::string firstError;
    const std::vector<DesktopMessage>& messages = window.GetMessages();
    for (size_t i = first; i < messages.size(); ++i) {
        const BrevixMessage& m = messages[i].GetMessage();
        const int severity = m.GetSeverity();
        const char* kind = severity == BrevixMessage::kError     ? "error"
                           : severity == BrevixMessage::kWarning ? "warning"
                                                                 : "info";
        const std::string text = m.GetMessageText().UTF8();
        std::printf("%s: %s\n", kind, text.c_str());
        // An error with an empty text leaves the answer open for the next one.
        if (severity == BrevixMessage::kError && firstError.empty()) firstError = text;
    }
    return firstError;
}

bool PrintPointSetTables(IDesignInstance* instance, const std::string& setupName,
                         const std::vector<std::string>& quantities, std::string& error)
{
    auto* base = dynamic_cast<DesignInstanceBase*>(instance);
    DesignBase* design = base ? base->GetDesignBase() : nullptr;
    BaseSolutionManager* solutions = design ? design->GetISolutionMgr() : nullptr;
    ISimulationSetup* setup = solutions ? solutions->GetISimulationSetup(AString(setupName), true, true) : nullptr;
    ISolution* solution = setup ? setup->GetDefaultISolution() : nullptr;
    // Each link of the chain passes a null on, and dynamic_cast of null is null, so the one check
    // below covers every missing link.
    auto* extractor = dynamic_cast<BaseSimDataExtractor*>(solution ? solution->GetISimDataExtractor() : nullptr);
    if (!extractor) {
        error = "no solution of a setup named '" + setupName + "'";
        return false;
    }
    const SimValueContext context(kSweepDomain);
    const std::vector<Subsweep> subsweeps = ReportSubsweeps(extractor, context);
    SolutionPointSet* set = extractor->CreateSolutionPointSet(instance, solution->GetVersionID(), context, subsweeps);
    for (const std::string& q : quantities)
        if (!extractor->CreateTraceComponent(set, AString::FromUTF8(q)))
            std::printf("quantity %s: not offered\n", q.c_str());
    std::vector<CurveRecord> records;
    ReportCurveDriver driver(extractor);
    if (!driver.LoadByPointSets({set}, records)) {
        // The set exists by now, so this failure has to remove it too.
        extractor->RemoveSolutionPointSet(set);
        error = "setup '" + setupName + "' has no results for the design";
        return false;
    }
    std::printf("point set of %s: x %s, %zu curve(s)\n", setupName.c_str(),
                subsweeps.empty() ? "-" : subsweeps[0].name.UTF8().c_str(), static_cast<size_t>(set->GetCurveCount()));
    for (const CurveRecord& r : records) PrintCurveTable(r);
    extractor->RemoveSolutionPointSet(set);
    return true;
}

}  // namespace host
