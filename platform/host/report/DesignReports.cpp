/*
 * Keeps the reports of one design, fills their traces with curves from solution extractors, and
 * writes and reads them with the project. The design's derived data manager owns the collection as
 * its client, and Of finds or attaches it. Loading, new solutions and accumulation all group
 * traces and pass them to UpdateTraces, which loads each point set once per call and gives every
 * trace its own curve copies. Blocks that cannot be placed on reading are kept and written back. A
 * mutex guards the process-wide list of living collections.
 */
#include "platform/host/report/DesignReports.h"

#include <algorithm>
#include <cwchar>
#include <mutex>
#include <set>
#include <utility>

#include "platform/host/core/ControlCharacter.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/report/ContextedExtraction.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/ReportCurves.h"
#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/values/SubsweepVector.h"
#include "platform/host/values/VariableValues.h"

const wchar_t* const DesignReports::kBlockName = L"DesignReports";

namespace {

// The reasons a trace is recomputed, as its BeginPostprocessingUpdate is told.
constexpr int kNewSolutionUpdate = 1;
constexpr int kAccumulateUpdate = 2;

std::mutex g_livingLock;
// Built on the first call, so the list exists whenever a constructor registers itself. Callers
// must hold g_livingLock.
std::vector<DesignReports*>& Living()
{
    static std::vector<DesignReports*> living;
    return living;
}

// The quantity a trace draws: its last component (y of a 2-D trace, z of a 3-D one).
const TraceComponent* QuantityOf(const Trace& trace)
{
    // With two components this is index 1. UpdateTraces relies on a non-null result, so its traces
    // need at least one component.
    return trace.GetComponent(trace.GetComponentCount() - 1);
}

const AString& VariationKeyOf(const IDesignInstance* instance)
{
    // The function returns a reference, so the empty key has to outlive the call.
    static const AString none;
    const auto* base = dynamic_cast<const DesignInstanceBase*>(instance);
    return base ? base->GetCurrentVariationKey() : none;
}

// Bit n of the mask selects display type n, and -1 selects everything. Mask 5 (binary 101) selects
// types 0 and 2; a type outside 0 to 30 matches only -1.
bool DisplayTypeSelected(int displayType, int mask)
{
    if (mask == -1) return true;
    return displayType >= 0 && displayType < 31 && ((static_cast<unsigned>(mask) >> displayType) & 1u) != 0;
}

AString Unquoted(const AString& text)
{
    AString t = text;
    t.Trim();
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (t.size() >= 2 && t.front() == L'\'' && t.back() == L'\'') t = AString(std::wstring(t.substr(1, t.size() - 2)));
    return t;
}

// The same value: the same text, or two plain numbers of the same value.
bool SameValueText(const AString& a, const AString& b)
{
    if (a == b) return true;
    wchar_t* endA = nullptr;
    wchar_t* endB = nullptr;
    const double x = std::wcstod(a.c_str(), &endA);
    const double y = std::wcstod(b.c_str(), &endB);
    // Both numbers must use up their whole text: "2" equals "2.0", but "2mm" and "2.0mm" differ.
    // The empty tests matter because wcstod reads an empty text as 0, which would equal "0".
    return !a.empty() && !b.empty() && *endA == 0 && *endB == 0 && x == y;
}

// The traces of the reports grouped by the solution they show, in the order met.
using TracesBySolution = std::vector<std::pair<long, std::vector<Trace*>>>;
void AddBySolution(TracesBySolution& groups, long solution, Trace* trace)
{
    for (auto& [id, traces] : groups)
        if (id == solution) {
            traces.push_back(trace);
            return;
        }
    groups.push_back({solution, {trace}});
}

}  // namespace

// Null without a design. With create false the design is left as it is, which suits callers that
// only look, such as undo and saving.
DesignReports* DesignReports::Of(DesignBase* design, bool create)
{
    if (!design) return nullptr;
    DesignDerivedDataManager* manager = design->GetDerivedDataManager();
    if (auto* reports = dynamic_cast<DesignReports*>(manager->GetClient())) return reports;
    // Another client serves the design: the reports stay with it.
    if (!create || manager->GetClient()) return nullptr;
    manager->SetClient(std::make_unique<DesignReports>(design));
    return static_cast<DesignReports*>(manager->GetClient());
}

// Returns a copy made under the lock, so the caller can walk it without holding the lock. The
// pointers own nothing and are good only while their collections live.
std::vector<DesignReports*> DesignReports::GetLiving()
{
    const std::lock_guard<std::mutex> lock(g_livingLock);
    return Living();
}

DesignReports::DesignReports(DesignBase* design) : design_(design)
{
    const std::lock_guard<std::mutex> lock(g_livingLock);
    Living().push_back(this);
}

DesignReports::~DesignReports()
{
    // Newest first: a report's traces let go of the point sets they share.
    while (!reports_.empty()) reports_.pop_back();
    // Locked only after the reports are gone, so their destructors run without the lock. It is not
    // recursive, and a destructor calling GetLiving under it would deadlock.
    const std::lock_guard<std::mutex> lock(g_livingLock);
    std::erase(Living(), this);
}

Report2D* DesignReports::AddReport(std::unique_ptr<Report2D> report)
{
    if (!report) return nullptr;
    reports_.push_back(std::move(report));
    // The pointer stays valid when the vector grows, since only the unique_ptr moves and not the
    // report.
    return reports_.back().get();
}

std::vector<Report2D*> DesignReports::GetReports(const IDesignInstance* instance) const
{
    std::vector<Report2D*> found;
    for (const auto& r : reports_)
        if (r->GetDesignInstance() == instance) found.push_back(r.get());
    return found;
}

bool DesignReports::HoldsReport(const Report2D* report) const
{
    return std::any_of(reports_.begin(), reports_.end(), [&](const auto& r) { return r.get() == report; });
}

bool DesignReports::DeleteReport(const Report2D* report)
{
    auto it = std::find_if(reports_.begin(), reports_.end(), [&](const auto& r) { return r.get() == report; });
    if (it == reports_.end()) return false;
    // The report is moved out first and destroyed on return, when the list no longer has an entry
    // for it.
    std::unique_ptr<Report2D> gone = std::move(*it);
    reports_.erase(it);
    return true;
}

// Gives up ownership without destroying the report; null when it is not held here. Adding it again
// puts it at the end of the list, not at its old position.
std::unique_ptr<Report2D> DesignReports::TakeReport(const Report2D* report)
{
    auto it = std::find_if(reports_.begin(), reports_.end(), [&](const auto& r) { return r.get() == report; });
    if (it == reports_.end()) return nullptr;
    std::unique_ptr<Report2D> taken = std::move(*it);
    reports_.erase(it);
    return taken;
}

Report2D* DesignReports::FindReport(const IDesignInstance* instance, const AString& title) const
{
    for (const auto& r : reports_)
        if (r->GetDesignInstance() == instance && r->GetTitle().EqualsNoCase(title)) return r.get();
    return nullptr;
}

// Loads every trace that has a point set, dirty or not, and replaces instead of accumulating.
// Returns the number of traces given curves; a solution without an extractor adds 0.
int DesignReports::LoadReport(Report2D& report) const
{
    TracesBySolution groups;
    for (const auto& t : report.GetTraces())
        if (SolutionPointSet* set = t->GetSolutionPointSet()) AddBySolution(groups, set->GetSolutionID(), t.get());
    int loaded = 0;
    for (const auto& [solution, traces] : groups)
        loaded += UpdateTraces(traces, FindExtractor(solution), report.GetReportType(), 0, false);
    return loaded;
}

int DesignReports::DeleteReportsOf(const IDesignInstance* instance)
{
    std::vector<std::unique_ptr<Report2D>> gone;
    for (auto& r : reports_)
        if (r->GetDesignInstance() == instance) gone.push_back(std::move(r));
    // Moving the matches out left null entries, which go here. The reports themselves die with the
    // local vector on return, after the list is whole again.
    std::erase(reports_, nullptr);
    return static_cast<int>(gone.size());
}

// Asks three sources in turn: the finder, the design's solution manager, then the point sets of
// the reports held. A finder that answers null does not end the search.
ISimDataExtractor* DesignReports::FindExtractor(long solutionID) const
{
    if (solutionID == id::invalidID) return nullptr;
    if (finder_)
        if (ISimDataExtractor* found = finder_(solutionID)) return found;
    if (design_)
        if (BaseSimDataExtractor* found = BaseSimDataExtractor::FindExtractorOf(design_->GetISolutionMgr(), solutionID))
            return found;
    // An extractor already attached to a trace of the same solution still serves when neither
    // lookup above knows the id.
    for (const auto& r : reports_)
        for (const auto& t : r->GetTraces()) {
            SolutionPointSet* set = t->GetSolutionPointSet();
            if (set && set->GetDataExtractor() && set->GetSolutionID() == solutionID) return set->GetDataExtractor();
        }
    return nullptr;
}

// The filter is a comma-separated list of name=value pairs, and the key must hold all of them. For
// a key with w=2 and h=3, the filter "W='2.0'" matches, while "w=2,h=4" fails on its second pair.
// An empty filter matches every key.
bool DesignReports::VariationMatchesFilter(const AString& key, const AString& filter)
{
    std::vector<std::pair<AString, AString>> entries;
    // A key that fails to parse counts as having no entries, so it can match only a filter without
    // pairs.
    if (!varkey::Parse(key, entries)) entries.clear();
    size_t start = 0;
    const std::wstring_view all(filter);
    // After the last pair start becomes size + 1, which ends the loop. For "a=1" (size 3) end is 3
    // and start becomes 4.
    while (start <= all.size()) {
        size_t end = all.find(L',', start);
        if (end == std::wstring_view::npos) end = all.size();
        const AString pair(std::wstring(all.substr(start, end - start)));
        start = end + 1;
        // Blank pieces, such as the one after a trailing comma, set no condition.
        if (Unquoted(pair).IsEmpty()) continue;
        const size_t eq = pair.find(L'=');
        // A piece without an equals sign cannot be checked, so the whole filter fails.
        if (eq == AString::npos) return false;
        const AString name = Unquoted(AString(std::wstring(pair.substr(0, eq))));
        const AString value = Unquoted(AString(std::wstring(pair.substr(eq + 1))));
        const bool held = std::any_of(entries.begin(), entries.end(), [&](const auto& e) {
            return e.first.EqualsNoCase(name) && SameValueText(Unquoted(e.second), value);
        });
        if (!held) return false;
    }
    return true;
}

// Runs in a fixed order for each point set: add missing quantities, announce the update to the
// traces, load the records, then deal them out by quantity name. Null traces and traces without a
// point set are skipped and not counted.
int DesignReports::UpdateTraces(const std::vector<Trace*>& traces, ISimDataExtractor* extractor, int reportType,
                                int message, bool accumulate)
{
    // Nothing has been touched yet, so the traces keep the curves they have.
    if (!extractor) return 0;
    // Each point set once, with the traces drawn from it.
    std::vector<std::pair<SolutionPointSet*, std::vector<Trace*>>> bySet;
    for (Trace* t : traces) {
        SolutionPointSet* set = t ? t->GetSolutionPointSet() : nullptr;
        if (!set) continue;
        // A linear search keeps the sets in the order met, so loading follows the order of the
        // traces.
        auto it = std::find_if(bySet.begin(), bySet.end(), [&](const auto& p) { return p.first == set; });
        if (it == bySet.end()) bySet.push_back({set, {t}});
        else it->second.push_back(t);
    }
    auto* base = dynamic_cast<BaseSimDataExtractor*>(extractor);
    ReportCurveDriver driver(extractor);
    int updated = 0;
    for (auto& [set, setTraces] : bySet) {
        // The point set holds a value of every quantity its traces draw.
        std::set<long> ids;
        for (Trace* t : setTraces) {
            const AString& quantity = QuantityOf(*t)->GetQuantityName();
            const auto& held = set->GetTraces();
            const bool has = std::any_of(held.begin(), held.end(), [&](const auto& c) {
                return c->GetQuantityName().EqualsNoCase(quantity);
            });
            // The set takes ownership of the new value. When the extractor returns null, nothing
            // is added and the update goes on.
            if (!has)
                if (SimValue* value = extractor->CreateTraceComponent(quantity, set->GetSimValueContext()))
                    set->AddTrace(std::unique_ptr<SimValue>(value));
            // The ids serve only LoadByInstances, which is used only with a BaseSimDataExtractor.
            if (base) ids.insert(base->CreateQuantityID(quantity));
        }
        // The traces hand their settings on before the data are loaded.
        for (Trace* t : setTraces) t->BeginPostprocessingUpdate(message);

        std::vector<CurveRecord> records;
        // A point set without a sweep (one of a domain its solution does not sweep, read from
        // a file) has no axis to load curves along: its traces get none.
        const bool axis = !set->GetSubsweeps().empty();
        // Starting as true without an axis skips both ways of loading, so the records stay empty.
        bool loaded = !axis;
        // Loading by instances needs an axis, a BaseSimDataExtractor and its extractor CU.
        // Otherwise, or when that load fails, the point-set route below takes over.
        if (axis && base && extractor->GetExtractorCU()) {
            SubsweepVector subsweeps;
            for (const Subsweep* s : set->GetSubsweeps()) subsweeps.Add(*s);
            const ReportTypeSolutionDefinition definition(set->GetSimValueContext(), reportType);
            loaded = driver.LoadByInstances(definition, set->GetSolutionVersionID(), ids, subsweeps, records);
        }
        if (!loaded) {
            // A failed load may have left some records behind; without clearing them, curves could
            // appear twice.
            records.clear();
            set->ClearData();
            driver.LoadByPointSets({set}, records);
        }
        for (Trace* t : setTraces) {
            const AString& quantity = QuantityOf(*t)->GetQuantityName();
            std::vector<CurveRecord> own;
            // Cloned instead of moved, because two traces of one set may draw the same quantity
            // and each needs its own curves.
            for (const CurveRecord& r : records)
                if (r.quantity.EqualsNoCase(quantity)) own.push_back(r.Clone());
            t->SetCurves(std::move(own), accumulate);
            // Counts traces handed a curve list, even an empty one, so the result is not a count
            // of loaded curves.
            ++updated;
        }
    }
    return updated;
}

// Returns the number of traces updated. All marking is finished before any loading starts, so
// traces not reached because of a cancel or a missing extractor already carry the dirty mark.
int DesignReports::OnNewSolution(const NewSolutionData& data)
{
    // Every trace showing the solution gets the dirty mark; then the dirty traces of it are
    // recomputed, those of one report type together (a point set shared by reports loads
    // once).
    std::vector<std::pair<int, std::vector<Trace*>>> marked;  // by report type
    for (const auto& r : reports_) {
        // Without a filter, reports of every variation take part.
        if (data.filter && !VariationMatchesFilter(VariationKeyOf(r->GetDesignInstance()), *data.filter)) continue;
        for (const auto& t : r->GetTraces()) {
            SolutionPointSet* set = t->GetSolutionPointSet();
            if (!set || set->GetSolutionID() != data.solutionID) continue;
            // Must come before the update, since UpdateTraces reads the version from the point set
            // to choose what to load.
            set->SetSolutionVersionID(data.version);
            t->MarkItDirty();
            // UpdateTraces builds its solution definition from a single report type, so types
            // cannot be mixed in one call.
            auto group = std::find_if(marked.begin(), marked.end(), [&](const auto& g) { return g.first == r->GetReportType(); });
            if (group == marked.end()) marked.push_back({r->GetReportType(), {t.get()}});
            else group->second.push_back(t.get());
        }
    }
    ISimDataExtractor* extractor = FindExtractor(data.solutionID);
    if (!extractor) return 0;
    const bool accumulate = design_ && design_->GetAccumulateMode();
    int updated = 0;
    for (size_t i = 0; i < marked.size(); ++i) {
        if (data.monitor && data.monitor->IsCancelled()) break;  // the rest stay dirty
        updated += UpdateTraces(marked[i].second, extractor, marked[i].first, kNewSolutionUpdate, accumulate);
        // Progress is the share of report types done: with four types it goes 0.25, 0.5, 0.75, 1.
        if (data.monitor) data.monitor->SetProgress(static_cast<double>(i + 1) / static_cast<double>(marked.size()));
    }
    return updated;
}

// Recomputes only dirty traces, and a null instance means the reports of all instances. The on
// flag does not decide whether traces are updated, only whether their new curves are accumulated.
int DesignReports::AccumulateAllReports(IDesignInstance* instance, bool on, int mask)
{
    int updated = 0;
    for (const auto& r : reports_) {
        if ((instance && r->GetDesignInstance() != instance) || !DisplayTypeSelected(r->GetDisplayType(), mask))
            continue;
        TracesBySolution dirty;
        for (const auto& t : r->GetTraces())
            if (t->IsDirty() && t->GetSolutionPointSet())
                AddBySolution(dirty, t->GetSolutionPointSet()->GetSolutionID(), t.get());
        for (const auto& [solution, traces] : dirty)
            updated += UpdateTraces(traces, FindExtractor(solution), r->GetReportType(), kAccumulateUpdate, on);
    }
    return updated;
}

// The design name written first is what ReadProjectReports uses to find the design again.
void DesignReports::Write(io::CBlock& block) const
{
    if (design_) block << io::CBlock_named_value(L"Design", io::CBlock_value(design_->GetName()));
    for (const auto& r : reports_) {
        io::CBlock b(L"Report");
        const auto* instance = dynamic_cast<const DesignInstanceBase*>(r->GetDesignInstance());
        // A report without a DesignInstanceBase gets id 0 and an empty name; Read accepts neither
        // as a match.
        b << io::CBlock_named_value(L"InstanceID", io::CBlock_value(instance ? instance->GetInstanceId() : 0))
          << io::CBlock_named_value(L"InstanceName", io::CBlock_value(instance ? instance->GetInstanceName() : AString()));
        io::CBlock report(L"Report2D");
        r->Write(report);
        // Passes a report's write error up, so the caller can see it on the outer block.
        if (report.Error()) block.SetError();
        b << report;
        block << b;
    }
    for (const io::CBlock& kept : unplaced_) block << kept;
    for (const auto& item : kept_) block.Append(item);
}

// Adds to the reports already held. One bad report does not stop the rest: its block is kept, a
// message goes to errors and reading continues.
void DesignReports::Read(const io::CBlock& block, std::vector<AString>& errors)
{
    const AString designName = design_ ? design_->GetName() : AString();
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() != io::CBlock_item::kBlock || !item->Name().EqualsNoCase(L"Report")) {
            // Items of later versions are written back as read.
            if (!item->Name().EqualsNoCase(L"Design")) kept_.push_back(*it);
            continue;
        }
        const auto& b = static_cast<const io::CBlock&>(*item);
        int id = 0;
        AString name;
        const io::CBlock_named_value* idValue = b.FindValue(L"InstanceID");
        const io::CBlock_named_value* nameValue = b.FindValue(L"InstanceName");
        if (idValue) idValue->Value().Query(id);
        if (nameValue) nameValue->Value().Query(name);
        // The instance of the id, else of the name.
        DesignInstanceBase* instance = nullptr;
        if (design_) {
            for (const auto& i : design_->GetDesignInstances())
                if (auto* base = dynamic_cast<DesignInstanceBase*>(i.get()); base && id > 0 && base->GetInstanceId() == id)
                    instance = base;
            // The name is tried only when the id found nothing, ignoring case. The loop runs to
            // its end, so the last match counts.
            if (!instance && !name.IsEmpty())
                for (const auto& i : design_->GetDesignInstances())
                    if (auto* base = dynamic_cast<DesignInstanceBase*>(i.get()); base && base->GetInstanceName().EqualsNoCase(name))
                        instance = base;
        }
        io::CBlockPtr settings = b.FindBlock(L"Report2D");
        AString error;
        std::unique_ptr<Report2D> report;
        if (!instance) error = L"no instance '" + name + L"'";
        else if (!settings) error = L"no Report2D block";
        else report = Report2D::Read(*settings, instance, error);
        if (!report) {
            errors.push_back(L"report of design '" + designName + L"' kept unread: " + error);
            // The whole block is kept, with its id and name, so a later Write puts it out again
            // and the report is not lost.
            unplaced_.push_back(b);
            continue;
        }
        AddReport(std::move(report));
    }
}

void WriteProjectReports(const CProject& project, io::CBlock& root)
{
    for (const auto& design : project.GetDesigns()) {
        DesignReports* reports = DesignReports::Of(dynamic_cast<DesignBase*>(design.get()), false);
        // Unplaced blocks and kept items are reason enough to write, even without a single report;
        // otherwise saving would drop them.
        if (!reports || (reports->GetAllReports().empty() && reports->GetUnplacedCount() == 0 && !reports->HasKeptItems()))
            continue;
        io::CBlock block(DesignReports::kBlockName);
        reports->Write(block);
        root << block;
    }
}

// Takes the blocks it can read out of others and leaves everything else there, including report
// blocks whose design is not found.
void ReadProjectReports(CProject& project, std::vector<std::shared_ptr<io::CBlock_item>>& others,
                        std::vector<AString>& errors)
{
    for (auto it = others.begin(); it != others.end();) {
        const io::CBlock_item* item = it->get();
        if (!item || item->ItemKind() != io::CBlock_item::kBlock || !item->Name().EqualsNoCase(DesignReports::kBlockName)) {
            ++it;
            continue;
        }
        const auto& block = static_cast<const io::CBlock&>(*item);
        AString name;
        const io::CBlock_named_value* v = block.FindValue(L"Design");
        // Stays null when the block names no design or no design has that name; Of then returns
        // null and the block is left in others.
        DesignBase* design = nullptr;
        if (v && v->Value().Query(name))
            for (const auto& d : project.GetDesigns())
                if (d->GetName().EqualsNoCase(name)) design = dynamic_cast<DesignBase*>(d.get());
        DesignReports* reports = DesignReports::Of(design);
        if (!reports) {
            errors.push_back(L"reports of no design '" + ShownText(name) + L"' kept unread");
            ++it;
            continue;
        }
        reports->Read(block, errors);
        // Erased only after Read, since block refers into the item that this entry holds. The
        // returned iterator is the next item, so the loop must not advance again.
        it = others.erase(it);
    }
}
