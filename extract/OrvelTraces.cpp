// The extractor's traces: which trace class a report gets, the settings items of the report
// dialog, the settings kept for the next trace, and the hand-over of a trace's settings to
// the result data before the trace is recomputed.
#include <algorithm>
#include <cwchar>
#include <list>

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "extract/OrvelHarmonicTrace.h"
#include "extract/OrvelSimDataExtractor.h"
#include "extract/OrvelTransientTrace.h"
#include "module/IOrvelDesign.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/EditorServices.h"
#include "platform/host/report/Reporter.h"
#include "platform/host/report/Trace.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/values/Variable.h"
#include "soldata/OrvelSolutionData.h"

namespace {

// Turns a report's tabs and pages into traces and carries the trace settings both ways.
// CreateReportTraces, or CreateConstellationTraces for constellation reports, makes a point set
// for each Y component or name and has CreateTrace2D or CreateTrace3D choose the trace class from
// the analysis and the domain. The reporter's items are then read into the trace, and the values
// it accepted are written back to the page. SaveTraceSettings keeps a trace's values in members of
// the extractor, from which later traces start. ApplyOrvelTraceSettings finds the extractor of a
// trace, whose ApplyTraceSettings passes the settings to the result data of the variation and
// version shown.
const char kSource[] = "OrvelSimDataExtractor";

// Report types with settings pages of their own.
const wchar_t kEyeDiagramReport[] = L"Eye Diagram";
const wchar_t kConstellationReport[] = L"Constellation";
// The calculation types of their report contexts.
constexpr int kConstellationCalculation = 11;
constexpr int kEyeDiagramCalculation = 12;

// Settings pages of the reporter.
constexpr int kPointSetPage = 0;
constexpr int kConstellationPage = 10;
constexpr int kEyeDiagramPage = 11;

// Items of the reporter's own settings.
constexpr int kCyclesItem = 4;
constexpr int kStartItem = 8;
constexpr int kEndItem = 9;
constexpr int kMaxHarmonicItem = 10;
constexpr int kStartUnitItem = 11;
constexpr int kEndUnitItem = 12;
// Has the same number as kCountItem without a clash: this one is looked up in the reporter's own
// item set, kCountItem in the item set of a page.
constexpr int kSamplesItem = 23;
// Items of the eye-diagram and constellation pages.
constexpr int kCountItem = 23;
constexpr int kNamesItem = 17;
constexpr int kSingleSymbolItem = 24;
constexpr int kSymbolSpanItem = 25;
constexpr int kSecondCountItem = 27;
constexpr int kTimeValueItem = 28;
constexpr int kUseTimeItem = 29;
constexpr int kEyeOffsetItem = 26;
constexpr int kEyeWindowItem = 30;

// Extended trace information: the mode of spectral traces and of constellation traces
// without a single symbol; the functions of constellation components.
constexpr int kSpectralTraceMode = 5;
constexpr int kConstellationTraceMode = 1;
constexpr int kConstellationXFunction = 26;
constexpr int kConstellationYFunction = 17;

// The unit class in which the unit names of the time items are looked up (any unit).
constexpr int kAnyUnitClass = 15;

// The longest int text, "-2147483648", has 11 characters, so it fits into the 16 with its
// terminator.
AString IntegerText(int value)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%d", value);
    return AString(text);
}

// A time item pair (number text, unit selection) as an SI value in the selected unit; false
// when the text is no number or the value is not finite. A negative time gives 0.
bool ReadTimeItem(const ReporterItemSet& items, int numberItem, int unitItem, FloatValue& value)
{
    // `value` is written only on success, so a caller keeps the time it had when the text is
    // missing or no number.
    const ReporterItem* number = items.GetItem(numberItem);
    double x = 0;
    if (!number || !number->GetNumberText(x)) return false;
    const ReporterItem* unit = items.GetItem(unitItem);
    int units = Units::GetFullUnitType(unit ? unit->GetUnitName() : AString(), kAnyUnitClass);
    // An unknown unit name does not reject the time: the number is kept without a unit, and
    // WriteTimeItem later shows it in seconds.
    if (units == Units::kInvalidUnits) units = Units::kNoUnit;
    // The result holds the SI value and remembers the unit for display: 5 with nanoseconds
    // selected becomes 5e-9 with the unit ns, and -3 becomes 0. The finite check after the
    // conversion also catches a number text that gave NaN or infinity.
    const double si = x < 0 ? 0.0 : Units::ConvertToSI(x, units);
    if (!std::isfinite(si)) return false;
    value = FloatValue(si < 0 ? 0.0 : si, units);
    return true;
}

// The span the items give, starting from `previous` (see ReadTransientSettings).
TransientTimeSpan ReadTransientItems(const ReporterItemSet& items, const TransientTimeSpan& previous)
{
    // Each field is replaced on its own, so an item that is missing or unreadable leaves that
    // field as `previous` had it.
    TransientTimeSpan span = previous;
    ReadTimeItem(items, kStartItem, kStartUnitItem, span.Start);
    ReadTimeItem(items, kEndItem, kEndUnitItem, span.End);
    // Keeps start at or before end, and each value moves together with its unit. This also matters
    // when only one text was readable: with 0 to 10 ns before and a new start of 20 ns, the span
    // becomes 10 to 20 ns.
    if (span.Start.GetValue() > span.End.GetValue()) std::swap(span.Start, span.End);
    int count = 0;
    // A text that is no integer keeps the earlier count. A number is bounded: 0 becomes 1, and
    // 2000000 becomes 1048576, the limit of 1 << 20.
    if (const ReporterItem* item = items.GetItem(kMaxHarmonicItem); item && item->GetIntegerText(count))
        span.MaxHarmonic = TransientTimeSpan::BoundCount(count, TransientTimeSpan::kMaxHarmonicLimit);
    // The number of samples is shown and edited on the same page: an edit is taken.
    if (const ReporterItem* item = items.GetItem(kSamplesItem); item && item->GetIntegerText(count))
        span.Samples = TransientTimeSpan::BoundCount(count, TransientTimeSpan::kMaxSamplesLimit);
    return span;
}

// Writes a time as the text of `numberItem` and its unit as the selection of `unitItem`
// among the time units; a time without a time unit shows in seconds.
void WriteTimeItem(ReporterItemSet& items, int numberItem, int unitItem, const FloatValue& value)
{
    // A span with the plain member defaults has no unit, so its times take the seconds branch
    // here.
    const int units = Units::ConvertToUnitType(value.GetUnits()) == Units::kTime ? value.GetUnits()
                                                                                  : static_cast<int>(Units::kSecond);
    items.AddItem(numberItem).SetText(Units::FloatToText(value.GetValue(), units));
    ReporterItem& unit = items.AddItem(unitItem);
    // The index set next counts within a unit type, so the type goes first.
    unit.SetUnitType(Units::kTime);
    unit.SetUnitIndex(Units::GetTypeIndex(units));
}

// COrvelTransientTrace is not derived from Trace, so this is a cast across to another base of the
// same object, decided at run time. It gives null for a null trace and for a trace of another
// class, and callers test for that.
COrvelTransientTrace* AsTransient(Trace* trace) { return dynamic_cast<COrvelTransientTrace*>(trace); }
COrvelHarmonicTrace* AsHarmonic(Trace* trace) { return dynamic_cast<COrvelHarmonicTrace*>(trace); }

// The variable scope of trace creation: the extractor's variables (its own, then the
// design's), then the project's; the extractor parses value texts meanwhile.
class TraceCreationScope {
public:
    // Holds for the lifetime of the object, so it is declared as a local before the components are
    // used. CreateReportTraces opens one around the whole report, and the trace creation it calls
    // opens another inside it.
    explicit TraceCreationScope(OrvelSimDataExtractor& extractor)
        : names_(&extractor, 0, 1), parser_(static_cast<IValueParser*>(&extractor))
    {
        BaseSolutionManager* mgr = extractor.GetISolutionMgr();
        names_.AddVariableServer(
            valueutils::GetProjectVariableServer(mgr ? dynamic_cast<DesignBase*>(mgr->GetIDesign()) : nullptr));
    }

private:
    VariableNameSpace names_;
    ValueParserScope parser_;
};

}  // namespace

// Tells only about the domain. Callers here pair it with IsHarmonicAnalysis, because the cycle
// count applies when both hold.
bool OrvelSimDataExtractor::IsHarmonicTimeDomain(int domain)
{
    return domain == 1 || domain == 55808 || domain == 55809;
}

// Trace creation -------------------------------------------------------------------------------

Trace* OrvelSimDataExtractor::CreateTrace2D(SolutionPointSet* pointSet, const TraceComponent& x,
                                            const TraceComponent& y, bool reuse)
{
    // A trace found for reuse is returned as it is: the kept span, cycles, count and value are
    // given to newly made traces only. Callers that want the reporter's settings on a reused trace
    // apply them afterwards, as CreateReportTraces does.
    if (!pointSet) return nullptr;
    if (reuse)
        if (Trace* found = pointSet->FindTrace2D(x, y)) return found;
    const TraceCreationScope scope(*this);
    const int domain = pointSet->GetSimValueContext().GetDomainID();
    Trace* trace = nullptr;
    // The spectral case is decided first. What is left is either a harmonic analysis in one of its
    // time domains, which gets a harmonic trace, or the general case, which goes to the base
    // class.
    if (IsSolutionOfKind(1) && domain == kSpectralDomain) {
        auto* transient = new COrvelTransientTrace2D(pointSet, x, y);
        transient->SetReuse(reuse);
        transient->SetExtendedTraceInfo(ExtTraceInfo{kSpectralTraceMode, 0, 0, FloatValue()});
        // The span is stored in the context of the point set, so other transient traces on that
        // set take it over too. Until SaveTraceSettings has kept a span, nothing is stored and the
        // trace shows what the context already holds, or the trace default.
        if (m_TransientSpan) transient->SetTimeSpan(*m_TransientSpan);
        trace = transient;
    } else if (!IsHarmonicAnalysis() || !IsHarmonicTimeDomain(domain)) {
        // The caller's reuse flag: a trace found again stays its holder's, so one is only
        // looked for when the caller asked for it.
        trace = HFSimDataExtractor::CreateTrace2D(pointSet, x, y, reuse);
        if (!trace) return nullptr;
        trace->SetExtendedTraceInfo(
            ExtTraceInfo{domain == kSpectralDomain ? kSpectralTraceMode : 0, 0, 0, FloatValue()});
    } else {
        auto* harmonic = new COrvelHarmonicTrace2D(pointSet, x, y);
        harmonic->SetReuse(reuse);
        harmonic->SetExtendedTraceInfo(ExtTraceInfo{});
        harmonic->m_CycleCount = m_HarmonicCycles;
        trace = harmonic;
    }
    // Each branch above has set its extended information by now. Only count and value are replaced
    // with the kept ones, so the mode chosen in the branch stays.
    ExtTraceInfo* info = trace->GetExtendedTraceInfo();
    info->count = m_TraceInfoCount;
    info->value = m_TraceInfoValue;
    return trace;
}

// Chooses the class by the same tests as CreateTrace2D, but sets no extended information: the mode
// and the kept count and value go to 2D traces only.
Trace* OrvelSimDataExtractor::CreateTrace3D(SolutionPointSet* pointSet, const TraceComponent& x,
                                            const TraceComponent& y, const TraceComponent& z, bool reuse)
{
    if (!pointSet) return nullptr;
    if (reuse)
        if (Trace* found = pointSet->FindTrace3D(x, y, z)) return found;
    const TraceCreationScope scope(*this);
    const int domain = pointSet->GetSimValueContext().GetDomainID();
    if (IsSolutionOfKind(1) && domain == kSpectralDomain) {
        auto* transient = new COrvelTransientTrace3D(pointSet, x, y, z);
        transient->SetReuse(reuse);
        if (m_TransientSpan) transient->SetTimeSpan(*m_TransientSpan);
        return transient;
    }
    if (!IsHarmonicAnalysis() || !IsHarmonicTimeDomain(domain))
        return HFSimDataExtractor::CreateTrace3D(pointSet, x, y, z, reuse);
    auto* harmonic = new COrvelHarmonicTrace3D(pointSet, x, y, z);
    harmonic->SetReuse(reuse);
    harmonic->m_CycleCount = m_HarmonicCycles;
    return harmonic;
}

// Appends to `traces`, so the count returned at the end includes traces the caller had already put
// there.
int OrvelSimDataExtractor::CreateReportTraces(IReporter* reporter, std::vector<Trace*>& traces)
{
    if (!reporter) return static_cast<int>(traces.size());
    const TraceCreationScope scope(*this);
    const AString type = reporter->GetReportType();
    const bool eye = type == kEyeDiagramReport;
    // Constellation reports take their components from the names on their own page, so they leave
    // before the X and Y tabs are read.
    if (type == kConstellationReport) {
        GetSimValueContextForEdit().SetCalculationType(kConstellationCalculation);
        return CreateConstellationTraces(reporter, traces);
    }
    // A report context taken from the reporter keeps the report's calculation type.
    const auto useContext = [&](const SimValueContext& context) {
        SetSimValueContext(context);
        if (eye) GetSimValueContextForEdit().SetCalculationType(kEyeDiagramCalculation);
    };
    // Set once ahead of the tabs as well, so that the reporter's X tab is already fetched under
    // the calculation type of the eye diagram.
    if (eye) GetSimValueContextForEdit().SetCalculationType(kEyeDiagramCalculation);

    ReporterTab xTab = reporter->GetXTab();
    // The extractor has one current context, and each tab replaces it in turn. The calculation
    // type is lost with every replacement, which is why contexts go through useContext here.
    useContext(xTab.context);
    BRV_ASSERT_TEXT(kSource, xTab.components.size() == 1, "xComponentSet.size() == 1");
    if (xTab.components.empty()) return 0;
    const TraceComponent& x = *xTab.components.front();
    ReporterTab yTab = reporter->GetYTab();
    useContext(yTab.context);
    BRV_ASSERT_TEXT(kSource, !yTab.components.empty(), "yComponentSet.size() > 0");

    // Taken once before the loop, so all point sets of the report are asked for and judged against
    // the same version. Without a solution the version is the invalid id and no trace counts as
    // current.
    const bool valid = m_TheSolution && m_TheSolution->IsValid();
    const long version = m_TheSolution ? m_TheSolution->GetVersionID() : id::invalidID;
    for (const auto& y : yTab.components) {
        // Repeated for each Y component because the Z tab of a 3D report replaces the context
        // further down. Without this the second Y component would get its point set from the Z
        // context.
        if (const ReporterPage* page = reporter->GetPage(kPointSetPage)) useContext(page->GetSimValueContext());
        SolutionPointSet* set = CreateSolutionPointSet(reporter->GetDesignInstance(), version, GetSimValueContext(),
                                                       reporter->GetSubsweeps(GetSimValueContext()));
        SetCurrentSolutionPointSet(set);
        // Data is current only when the solution is valid and the point set has its version.
        // Otherwise the trace is still added to the report, but marked dirty.
        const bool current = valid && set->GetSolutionVersionID() == version;
        const auto append = [&](Trace* trace) {
            if (!trace) return;
            // Both calls return at once when the analysis or the domain is not theirs, so they can
            // be made for any trace. They come after creation because the reporter's items take
            // precedence over the settings kept from an earlier trace.
            ApplyReporterTransientSettings(reporter, trace);
            ApplyReporterHarmonicCycles(reporter, trace);
            if (eye && !reporter->Is3D())
                if (const ReporterPage* page = reporter->GetPage(kEyeDiagramPage))
                    if (ExtTraceInfo* info = trace->GetExtendedTraceInfo()) {
                        int count = 0;
                        const ReporterItem* useTime = page->GetItem(kUseTimeItem);
                        const ReporterItem* countItem = page->GetItem(kCountItem);
                        // Time and count exclude each other, and the one not chosen is set to
                        // zero. With the flag set, the time text is stored and count becomes 0;
                        // with the flag clear and a count of 3, count becomes 3 and value 0. If
                        // the flag is clear and the count is unreadable, both stay as creation
                        // left them.
                        if (useTime && useTime->GetFlag()) {
                            const ReporterItem* time = page->GetItem(kTimeValueItem);
                            info->value = FloatValue(time ? time->GetText() : AString(), Units::kNoUnit);
                            info->count = 0;
                        } else if (countItem && countItem->GetIntegerText(count)) {
                            info->count = count;
                            info->value = FloatValue(0.0, Units::kNoUnit);
                        }
                    }
            traces.push_back(trace);
            if (!current) trace->MarkItDirty();
        };
        if (reporter->Is3D()) {
            ReporterTab zTab = reporter->GetZTab();
            useContext(zTab.context);
            // One Y component with several Z components shares a single point set, which is made
            // before this loop.
            for (const auto& z : zTab.components) append(CreateTrace3D(set, x, *y, *z, true));
        } else {
            append(CreateTrace2D(set, x, *y, true));
        }
        // A point set no trace took would stay with the extractor for good.
        if (!set->HasAvailableTraces()) RemoveSolutionPointSet(set);
        // The set may just have been removed, so it must not stay the current one.
        SetCurrentSolutionPointSet(nullptr);
    }
    return static_cast<int>(traces.size());
}

// Makes one trace per name selected on the constellation page. With no page, no names item or no
// names it adds nothing and answers 0.
int OrvelSimDataExtractor::CreateConstellationTraces(IReporter* reporter, std::vector<Trace*>& traces)
{
    ReporterPage* page = reporter ? reporter->GetPage(kConstellationPage) : nullptr;
    const ReporterItem* namesItem = page ? page->GetItem(kNamesItem) : nullptr;
    if (!namesItem || namesItem->GetNames().empty()) return 0;
    const std::vector<AString> names = namesItem->GetNames();
    SetSimValueContext(page->GetSimValueContext());
    // Has to follow SetSimValueContext, which replaces the context and with it the calculation
    // type CreateReportTraces had set.
    GetSimValueContextForEdit().SetCalculationType(kConstellationCalculation);

    const bool valid = m_TheSolution && m_TheSolution->IsValid();
    const long version = m_TheSolution ? m_TheSolution->GetVersionID() : id::invalidID;
    for (const AString& name : names) {
        SolutionPointSet* set = CreateSolutionPointSet(reporter->GetDesignInstance(), version, GetSimValueContext(),
                                                       reporter->GetSubsweeps(GetSimValueContext()));
        SetCurrentSolutionPointSet(set);
        const bool current = valid && set->GetSolutionVersionID() == version;
        // Both axes use the same name and differ only in the function applied to it, so one
        // selected name gives a complete X and Y pair.
        const TraceComponent x(name, page->GetComponentPage(), kConstellationXFunction, false, Units::kNoUnit);
        const TraceComponent y(name, page->GetComponentPage(), kConstellationYFunction, false, Units::kNoUnit);
        if (Trace* trace = CreateTrace2D(set, x, y, true)) {
            ApplyReporterTransientSettings(reporter, trace);
            ApplyReporterHarmonicCycles(reporter, trace);
            if (ExtTraceInfo* info = trace->GetExtendedTraceInfo()) {
                const ReporterItem* single = page->GetItem(kSingleSymbolItem);
                int count = 0;
                // A single symbol fixes the count at 1 and leaves the mode as creation set it.
                // Otherwise the constellation mode is set and the two counts are taken from the
                // page, each keeping its value when its text is no integer.
                if (single && single->GetFlag()) {
                    info->count = 1;
                } else {
                    info->mode = kConstellationTraceMode;
                    if (const ReporterItem* c = page->GetItem(kCountItem); c && c->GetIntegerText(count))
                        info->count = count;
                    if (const ReporterItem* c = page->GetItem(kSecondCountItem); c && c->GetIntegerText(count))
                        info->secondCount = count;
                }
            }
            traces.push_back(trace);
            if (!current) trace->MarkItDirty();
        }
        if (!set->HasAvailableTraces()) RemoveSolutionPointSet(set);
        SetCurrentSolutionPointSet(nullptr);
    }
    return static_cast<int>(traces.size());
}

// Settings pages -------------------------------------------------------------------------------

void OrvelSimDataExtractor::FillTransientSettingsPage(IReporter* reporter, Trace* trace)
{
    if (!reporter) return;
    // Without a trace the page shows these defaults. A trace of another class is reported by the
    // assertion, and the defaults are written all the same.
    TransientTimeSpan span = TransientTimeSpan::PageDefault();
    if (trace) {
        const COrvelTransientTrace* transient = AsTransient(trace);
        if (BRV_ASSERT_TEXT(kSource, transient != nullptr, "transient_trace")) span = transient->GetTimeSpan();
    }
    ReporterItemSet& items = reporter->GetItems();
    {
        // Limited to the two times: their number texts are written without a unit because the unit
        // has an item of its own, and ReadTimeItem reads the two separately.
        const MustWriteUnitsScope noUnits(false);
        WriteTimeItem(items, kStartItem, kStartUnitItem, span.Start);
        WriteTimeItem(items, kEndItem, kEndUnitItem, span.End);
    }
    items.AddItem(kMaxHarmonicItem).SetText(IntegerText(span.MaxHarmonic));
    items.AddItem(kSamplesItem).SetText(IntegerText(span.Samples));
}

// The reading side of FillTransientSettingsPage. `previous` supplies whatever the items do not
// give, and without a reporter it comes back unchanged.
TransientTimeSpan OrvelSimDataExtractor::ReadTransientSettings(IReporter* reporter,
                                                               const TransientTimeSpan& previous) const
{
    return reporter ? ReadTransientItems(reporter->GetItems(), previous) : previous;
}

// The trace's own span is the fallback for unreadable items. After storing, the page is filled
// again from the trace, so it shows what was accepted: 0 samples typed in is stored and shown as
// 1, and a start later than the end appears swapped.
void OrvelSimDataExtractor::ApplyReporterTransientSettings(IReporter* reporter, Trace* trace)
{
    // The domain is tested before the class, so the assertion concerns only a report that should
    // hold transient traces; other traces pass through silently.
    if (!reporter || !IsSolutionOfKind(1) || reporter->GetDomain() != kSpectralDomain) return;
    COrvelTransientTrace* transient = AsTransient(trace);
    if (!BRV_ASSERT_TEXT(kSource, transient != nullptr, "transient_trace")) return;
    transient->SetTimeSpan(ReadTransientSettings(reporter, transient->GetTimeSpan()));
    FillTransientSettingsPage(reporter, trace);
}

// Shows one cycle when there is no trace or the trace is of another class, which the assertion
// reports.
void OrvelSimDataExtractor::WriteHarmonicCyclesToPage(IReporter* reporter, Trace* trace)
{
    if (!reporter) return;
    int cycles = 1;
    if (trace) {
        const COrvelHarmonicTrace* harmonic = AsHarmonic(trace);
        if (BRV_ASSERT_TEXT(kSource, harmonic != nullptr, "harmonic_trace")) cycles = harmonic->m_CycleCount;
    }
    reporter->GetItems().AddItem(kCyclesItem).SetText(IntegerText(cycles));
}

// Works like ApplyReporterTransientSettings, for one number: 0 is stored as 1 and 5000 as 1000, an
// unreadable text keeps the trace's count, and the page then shows the stored count.
void OrvelSimDataExtractor::ApplyReporterHarmonicCycles(IReporter* reporter, Trace* trace)
{
    if (!reporter || !IsHarmonicAnalysis() || !IsHarmonicTimeDomain(reporter->GetDomain())) return;
    COrvelHarmonicTrace* harmonic = AsHarmonic(trace);
    if (!BRV_ASSERT_TEXT(kSource, harmonic != nullptr, "harmonic_trace")) return;
    int cycles = 0;
    if (const ReporterItem* item = reporter->GetItems().GetItem(kCyclesItem); item && item->GetIntegerText(cycles))
        harmonic->m_CycleCount = TransientTimeSpan::BoundCount(cycles, TransientTimeSpan::kMaxCyclesLimit);
    WriteHarmonicCyclesToPage(reporter, trace);
}

// Sets up the pages before there is a trace, which is why null is passed and the defaults appear.
void OrvelSimDataExtractor::PrepareReporter(IReporter* reporter)
{
    if (!reporter) return;
    if (IsSolutionOfKind(1) && reporter->GetDomain() == kSpectralDomain)
        FillTransientSettingsPage(reporter, nullptr);
    else if (IsHarmonicAnalysis() && IsHarmonicTimeDomain(reporter->GetDomain()))
        WriteHarmonicCyclesToPage(reporter, nullptr);
    if (ReporterPage* eye = reporter->GetPage(kEyeDiagramPage)) {
        eye->AddItem(kSymbolSpanItem).SetAvailable(true);
        // With this flag on, CreateReportTraces takes the time item for an eye diagram and ignores
        // the count, which fits the count being made unavailable next.
        eye->AddItem(kUseTimeItem).SetFlag(true);
        for (int item : {kEyeWindowItem, kCountItem, kEyeOffsetItem}) eye->MakeUnavailable(item);
    }
    if (ReporterPage* constellation = reporter->GetPage(kConstellationPage))
        for (int item : {kSingleSymbolItem, kEyeWindowItem, kCountItem, kSecondCountItem, kEyeOffsetItem})
            constellation->MakeUnavailable(item);
}

// The cycles item has a meaning only for a harmonic analysis, so for these two kinds it is
// withdrawn from other analyses. Other kinds and a null page are left alone.
void OrvelSimDataExtractor::RestrictReporterPage(ReporterItemSet* page, int kind)
{
    if (page && (kind == 0 || kind == 2) && !IsHarmonicAnalysis()) page->MakeUnavailable(kCyclesItem);
}

// Shows the trace's settings on the page and keeps them for the traces made next. With a null
// trace the page gets its defaults and the kept settings do not change.
void OrvelSimDataExtractor::SaveTraceSettings(IReporter* reporter, Trace* trace)
{
    if (!reporter) return;
    if (IsSolutionOfKind(1) && reporter->GetDomain() == kSpectralDomain) {
        FillTransientSettingsPage(reporter, trace);
        if (trace) {
            const COrvelTransientTrace* transient = AsTransient(trace);
            if (BRV_ASSERT_TEXT(kSource, transient != nullptr, "transient_trace")) {
                // The kept span is allocated on the first save. CreateTrace2D and CreateTrace3D
                // take its absence to mean that there is nothing to hand on.
                if (!m_TransientSpan) m_TransientSpan = std::make_unique<TransientTimeSpan>();
                *m_TransientSpan = transient->GetTimeSpan();
            }
        }
    } else if (IsHarmonicAnalysis() && IsHarmonicTimeDomain(reporter->GetDomain())) {
        WriteHarmonicCyclesToPage(reporter, trace);
        if (trace) {
            const COrvelHarmonicTrace* harmonic = AsHarmonic(trace);
            if (BRV_ASSERT_TEXT(kSource, harmonic != nullptr, "harmonic_trace")) m_HarmonicCycles = harmonic->m_CycleCount;
        }
    }
    // Done for any analysis and domain. Mode and second count are not kept, since they are set
    // anew when a trace is created.
    if (const ExtTraceInfo* info = trace ? trace->GetExtendedTraceInfo() : nullptr) {
        m_TraceInfoCount = info->count;
        m_TraceInfoValue = info->value;
    }
}

void OrvelSimDataExtractor::SetTransientContextKeys(SimValueContext& context,
                                                    const std::vector<const ReporterItemSet*>& items)
{
    // Only the first item set is read; if it is missing, the context gets no keys at all.
    if (items.empty() || !items.front()) return;
    // Starts from the context defaults, not those of a page or a trace. If no item can be read,
    // the keys become TS 0, TE 1e-8, MH 10 and NS 1000.
    const TransientTimeSpan span = ReadTransientItems(*items.front(), TransientTimeSpan::ContextDefault());
    context.SetKeyValue(L"TS", span.Start.GetValue(), span.Start.GetUnits());
    context.SetKeyValue(L"TE", span.End.GetValue(), span.End.GetUnits());
    context.SetKeyValue(L"MH", span.MaxHarmonic, Units::kNoUnit);
    context.SetKeyValue(L"NS", span.Samples, Units::kNoUnit);
}

// Settings to the result data ------------------------------------------------------------------

void OrvelSimDataExtractor::ApplyTraceSettings(Trace* trace)
{
    // A null trace gives null for both casts and for the point set, and so ends at the test below
    // without effect.
    const COrvelTransientTrace* transient = AsTransient(trace);
    const COrvelHarmonicTrace* harmonic = AsHarmonic(trace);
    SolutionPointSet* set = trace ? trace->GetSolutionPointSet() : nullptr;
    if (!m_TheSolution || !set || (!transient && !harmonic)) return;
    const auto* instance = dynamic_cast<const DesignInstanceBase*>(set->GetIDesignInstance());
    const AString key = instance ? instance->GetCurrentVariationKey() : AString();
    // Looked up by the version of the point set, not the solution's present one, so the settings
    // reach the data this trace shows. The key is the variation the design instance has at this
    // moment.
    OrvelSolutionData* data = m_TheSolution->GetSolutionDataForKey(key, set->GetSolutionVersionID());
    if (!data) return;
    if (transient) {
        const TransientTimeSpan span = transient->GetTimeSpan();
        const IOrvelDesign* design = m_TheSolution->GetDesign();
        // Start and end are passed as bare SI values, without their display units. When the
        // solution has no design, the integration method is passed as 0.
        data->SetTransientSpectrumSettings(GetAnalysisName(), span.Start.GetValue(), span.End.GetValue(),
                                           span.MaxHarmonic, span.Samples, design ? design->GetIntegrationMethod() : 0);
    } else {
        // The count is bounded again because m_CycleCount can be set directly, without passing
        // through ApplyReporterHarmonicCycles.
        data->SetHarmonicCycles(GetAnalysisName(),
                                TransientTimeSpan::BoundCount(harmonic->m_CycleCount, TransientTimeSpan::kMaxCyclesLimit));
    }
}

// Entry point for a caller that has only the trace. The point set's own extractor is preferred;
// the search by solution id is the fallback. An extractor of another class, or none, means that
// nothing is applied.
void ApplyOrvelTraceSettings(Trace& trace)
{
    SolutionPointSet* set = trace.GetSolutionPointSet();
    if (!set) return;
    BaseSimDataExtractor* extractor = set->GetDataExtractor();
    // A point set read with its report knows its solution only by id.
    if (!extractor && set->GetSolutionID() != id::invalidID && set->GetIDesignInstance()) {
        auto* design = dynamic_cast<DesignBase*>(set->GetIDesignInstance()->GetIDesign());
        extractor = BaseSimDataExtractor::FindExtractorOf(design ? design->GetISolutionMgr() : nullptr,
                                                          set->GetSolutionID());
    }
    if (auto* orvel = dynamic_cast<OrvelSimDataExtractor*>(extractor)) orvel->ApplyTraceSettings(&trace);
}

// Point sets of the solution's instances -------------------------------------------------------

namespace {

// The report types whose definitions key the solution instances a variation caches.
constexpr int kReportTypes[] = {0, 0x70000001, 0x70000002, 0x70000003};

// Whether the variation caches a solution instance for the point set's context under one of
// the report types.
bool VariationServesPointSet(const OrvelSolutionVariation& variation, const SolutionPointSet& set)
{
    // The context alone does not identify a cached instance, since the report type is part of the
    // definition. Each type is tried in turn and the first hit is enough.
    for (int type : kReportTypes)
        if (variation.GetSolutionInstance(ReportTypeSolutionDefinition(set.GetSimValueContext(), type))) return true;
    return false;
}

}  // namespace

// Adds to `pointSets` and returns its total size, including what was there before. The pointers
// are borrowed: the extractor still owns the sets.
int OrvelSimDataExtractor::CollectInstancePointSets(std::vector<SolutionPointSet*>& pointSets,
                                                    bool onlyUsingInstance)
{
    if (!m_TheSolution) return static_cast<int>(pointSets.size());
    const long version = m_TheSolution->GetVersionID();
    std::list<AString> keys;
    m_TheSolution->GetAvailableVariations(keys, version);
    // Without a variation available for the present version no set qualifies, whatever
    // `onlyUsingInstance` says.
    if (keys.empty()) return static_cast<int>(pointSets.size());
    for (const auto& owned : GetSolutionPointSets()) {
        SolutionPointSet* set = owned.get();
        // Sets without traces are passed over, and so are sets already in the list, so repeated
        // calls with the same vector add no duplicates.
        if (!set->HasAvailableTraces() || std::find(pointSets.begin(), pointSets.end(), set) != pointSets.end())
            continue;
        if (onlyUsingInstance) {
            // The point set's design instance shows a solved variation whose solution
            // instance serves the point set's context.
            const auto* instance = dynamic_cast<const DesignInstanceBase*>(set->GetIDesignInstance());
            const OrvelSolutionVariation* variation =
                instance && std::find(keys.begin(), keys.end(), instance->GetCurrentVariationKey()) != keys.end()
                    ? m_TheSolution->GetVariation(instance->GetCurrentVariationKey(), version)
                    : nullptr;
            // The tests run in this order because each needs the one before: a null variation
            // covers a missing instance and a variation that is not solved, so the later calls get
            // a real variation and instance.
            if (!variation || !VariationServesPointSet(*variation, *set) || !SolutionPointSetIsUsingInstance(instance))
                continue;
        }
        pointSets.push_back(set);
    }
    return static_cast<int>(pointSets.size());
}
