/*
 * Keeps a report's traces, each with an id and a flag, and converts the whole report to and from a
 * block. Writing puts each point set before the first trace that uses it and refers to it by
 * position; reading depends on that order and passes each used set to its traces, which then keep
 * it alive. Traces of registered classes are made by their makers, the others as plain 2D or 3D
 * traces. The factory places a new report with its design when it can, else in its own list, and
 * its searches and deletions cover both.
 */
#include "platform/host/report/Report2D.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/host/design/DesignBase.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/solution/BaseSolutionManager.h"

namespace {

// Ids stored reports may hold (the next id must stay representable).
constexpr long kMaxTraceId = 1L << 30;

std::mutex g_makersLock;
// Made on first use, so it is ready even for a registration made during static initialisation.
// Callers hold g_makersLock while they use the map.
std::map<AString, Report2D::TraceMaker, AStringLessNoCase>& TraceMakers()
{
    static std::map<AString, Report2D::TraceMaker, AStringLessNoCase> makers;
    return makers;
}

// The trace a stored block names: the registered class's, else a host trace keeping the
// class name; null when the maker makes none of that dimension.
std::unique_ptr<Trace> MakeStoredTrace(const AString& className, SolutionPointSet* set, int dimension)
{
    if (!className.IsEmpty()) {
        // The maker is copied under the lock and called after it is released. A maker that
        // registers a class would otherwise lock the same non-recursive mutex twice.
        Report2D::TraceMaker maker;
        {
            const std::lock_guard<std::mutex> lock(g_makersLock);
            auto found = TraceMakers().find(className);
            if (found != TraceMakers().end()) maker = found->second;
        }
        if (maker) {
            std::unique_ptr<Trace> made = maker(set, dimension);
            // A maker may ignore the dimension asked for, so the result is checked against it.
            if (!made || made->GetComponentCount() != dimension) return nullptr;
            return made;
        }
    }
    // These components give the trace its component count; the caller then reads the stored data
    // into the trace.
    const TraceComponent placeholder(L"?", 0, 0, false, Units::kNoUnit);
    std::unique_ptr<Trace> trace;
    // Any dimension other than 2 gives a 3D trace, so the caller must admit just 2 and 3.
    if (dimension == 2) trace = std::make_unique<Trace2D>(set, placeholder, placeholder);
    else trace = std::make_unique<Trace3D>(set, placeholder, placeholder, placeholder);
    trace->SetStoredClassName(className);
    return trace;
}

// Write produces these items from members, so Read must not keep them as unknown items, or they
// would be written twice. A new setting has to be added here as well as in ReadSettings and Write.
bool IsSettingItem(const AString& name)
{
    for (const wchar_t* known : {L"hasWindowBeenOpened", L"ReportType", L"DisplayType", L"Title", L"Domain"})
        if (name.EqualsNoCase(known)) return true;
    return false;
}

}  // namespace

// An empty maker removes the class; a second maker for the same name replaces the first.
void Report2D::RegisterTraceClass(const AString& name, TraceMaker maker)
{
    const std::lock_guard<std::mutex> lock(g_makersLock);
    if (maker) TraceMakers()[name] = std::move(maker);
    else TraceMakers().erase(name);
}

// Traces go one by one, last first, while the other members still exist. The last trace of a point
// set may delete that set, whose sub-sweeps can point at sweeps in storedSweeps_.
Report2D::~Report2D()
{
    while (!traces_.empty()) traces_.pop_back();
}

bool Report2D::ReadSettings(const io::CBlock& block, AString& error)
{
    // Each setting is read into a local that starts with the current value, and the members are
    // assigned after all have passed. A missing item therefore keeps its value, and one bad item
    // changes nothing.
    bool opened = opened_;
    int reportType = reportType_, displayType = displayType_, domain = domain_;
    AString title = title_;
    const auto query = [&](const wchar_t* key, auto& value) {
        const io::CBlock_named_value* v = block.FindValue(key);
        if (!v || v->Value().Query(value)) return true;
        error = AString(L"Report2D: bad ") + key;
        return false;
    };
    if (!query(L"hasWindowBeenOpened", opened) || !query(L"ReportType", reportType) ||
        !query(L"DisplayType", displayType) || !query(L"Title", title) || !query(L"Domain", domain))
        return false;
    opened_ = opened;
    reportType_ = reportType;
    displayType_ = displayType;
    title_ = title;
    domain_ = domain;
    return true;
}

// Answers the new id, or 0 for a null trace. Every trace added needs an entry in flags_ at the
// same position, since the two lists are matched by index.
long Report2D::AddTrace(std::unique_ptr<Trace> trace)
{
    if (!trace) return 0;
    trace->SetID(nextId_++);
    traces_.push_back(std::move(trace));
    flags_.push_back(0);
    return traces_.back()->GetID();
}

// Ids without a trace are ignored. If an id appears twice, the later flag stays.
void Report2D::SetTraceFlags(const std::vector<std::pair<long, int>>& flags)
{
    for (const auto& [id, flag] : flags)
        for (size_t i = 0; i < traces_.size(); ++i)
            if (traces_[i]->GetID() == id) flags_[i] = flag;
}

int Report2D::GetTraceFlag(long id) const
{
    for (size_t i = 0; i < traces_.size(); ++i)
        if (traces_[i]->GetID() == id) return flags_[i];
    return 0;
}

Trace* Report2D::FindTrace(long id) const
{
    for (const auto& t : traces_)
        if (t->GetID() == id) return t.get();
    return nullptr;
}

bool Report2D::DeleteTrace(long id)
{
    for (size_t i = 0; i < traces_.size(); ++i) {
        if (traces_[i]->GetID() != id) continue;
        // The trace is moved out so that both lists are shortened and in step again before it is
        // destroyed, which may also free its point set.
        std::unique_ptr<Trace> gone = std::move(traces_[i]);
        traces_.erase(traces_.begin() + static_cast<std::ptrdiff_t>(i));
        flags_.erase(flags_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;  // `gone` frees the trace last
    }
    return false;
}

void Report2D::Write(io::CBlock& block) const
{
    block << io::CBlock_named_value(L"hasWindowBeenOpened", io::CBlock_value(opened_ ? 1 : 0))
          << io::CBlock_named_value(L"ReportType", io::CBlock_value(reportType_))
          << io::CBlock_named_value(L"DisplayType", io::CBlock_value(displayType_))
          << io::CBlock_named_value(L"Title", io::CBlock_value(title_))
          << io::CBlock_named_value(L"Domain", io::CBlock_value(domain_));
    std::vector<const SolutionPointSet*> sets;
    // Answers a point set's position and writes its block the first time it is met. For traces
    // over sets A, A and B the blocks are A, trace (0), trace (0), B, trace (1). A trace without a
    // set gets -1.
    const auto indexOf = [&](const SolutionPointSet* set) {
        if (!set) return -1;
        auto it = std::find(sets.begin(), sets.end(), set);
        if (it != sets.end()) return static_cast<int>(it - sets.begin());
        sets.push_back(set);
        io::CBlock p(L"PointSet");
        // An unknown solution is left out, and Read then falls back to the invalid id.
        if (const long solution = set->GetSolutionID(); solution != id::invalidID)
            p << io::CBlock_named_value(L"Solution", io::CBlock_value(solution));
        io::CBlock inner(L"SolutionPointSet");
        set->Write(inner);
        p << inner;
        block << p;
        return static_cast<int>(sets.size()) - 1;
    };
    for (size_t i = 0; i < traces_.size(); ++i) {
        const Trace& t = *traces_[i];
        // Must run before the trace's block is added, because it may add the point set's block,
        // and Read accepts only indexes of sets it has already met.
        const int set = indexOf(t.GetSolutionPointSet());
        io::CBlock b(L"Trace");
        b << io::CBlock_named_value(L"Id", io::CBlock_value(t.GetID()))
          << io::CBlock_named_value(L"Flag", io::CBlock_value(flags_[i]))
          << io::CBlock_named_value(L"PointSet", io::CBlock_value(set))
          << io::CBlock_named_value(L"Dimension", io::CBlock_value(t.GetComponentCount()));
        if (const AString className = t.GetTraceClassName(); !className.IsEmpty())
            b << io::CBlock_named_value(L"Class", io::CBlock_value(className));
        io::CBlock data(L"TraceData");
        // A failed trace marks the whole block as in error, but writing goes on with the rest.
        if (!t.Write(data)) block.SetError();
        b << data;
        block << b;
    }
    // Items that Read did not recognise go back in, after everything else.
    for (const auto& item : kept_) block.Append(item);
}

// Any malformed part makes the whole read fail with null. Locals are destroyed in reverse order,
// so sets still in `unused` go before the report that owns the sweeps they point at. Sets that no
// trace refers to are dropped in the same way on success.
std::unique_ptr<Report2D> Report2D::Read(const io::CBlock& block, IDesignInstance* instance, AString& error)
{
    auto report = std::make_unique<Report2D>(instance);
    if (!report->ReadSettings(block, error)) return nullptr;
    // Point sets not yet taken by a trace are held here until the end.
    std::vector<std::unique_ptr<SolutionPointSet>> unused;
    // Holds every set in block order, including those already handed to traces, so a stored index
    // stays valid throughout.
    std::vector<SolutionPointSet*> sets;
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() != io::CBlock_item::kBlock) {
            if (!IsSettingItem(item->Name())) report->kept_.push_back(*it);
            continue;
        }
        const auto& b = static_cast<const io::CBlock&>(*item);
        if (!b.Name().EqualsNoCase(L"PointSet") && !b.Name().EqualsNoCase(L"Trace")) {
            report->kept_.push_back(*it);
            continue;
        }
        if (b.Name().EqualsNoCase(L"PointSet")) {
            io::CBlockPtr inner = b.FindBlock(L"SolutionPointSet");
            if (!inner) {
                error = L"Report2D: point set without data";
                return nullptr;
            }
            long solution = id::invalidID;
            const io::CBlock_named_value* s = b.FindValue(L"Solution");
            if (s && !s->Value().Query(solution)) {
                error = L"Report2D: bad solution of a point set";
                return nullptr;
            }
            Report2D& r = *report;
            // Never answers null: an unknown name gets a new sweep without values, owned by the
            // report. Sub-sweeps of the same name, even in different point sets, share one sweep.
            const auto findSweep = [&r](const AString& name) -> const SweepBase* {
                for (const auto& sweep : r.storedSweeps_)
                    if (sweep->GetName() == name) return sweep.get();
                r.storedSweeps_.push_back(std::make_unique<Sweep>(name, Units::kNoUnit));
                return r.storedSweeps_.back().get();
            };
            std::unique_ptr<SolutionPointSet> set = SolutionPointSet::Read(*inner, findSweep, error);
            if (!set) return nullptr;
            // SolutionPointSet::Read sets neither the solution nor the design instance, so both
            // are filled in here.
            set->SetSolutionID(solution);
            set->SetIDesignInstance(instance);
            sets.push_back(set.get());
            unused.push_back(std::move(set));
        } else if (b.Name().EqualsNoCase(L"Trace")) {
            long id = 0;
            int flag = 0, setIndex = -1, dimension = 0;
            const auto query = [&](const wchar_t* key, auto& value) {
                const io::CBlock_named_value* v = b.FindValue(key);
                return v && v->Value().Query(value);
            };
            io::CBlockPtr data = b.FindBlock(L"TraceData");
            AString className;
            const io::CBlock_named_value* c = b.FindValue(L"Class");
            // All items but Class are required. An id must be above 0, below kMaxTraceId and not
            // yet used in this report. With two point sets read so far, the indexes -1, 0 and 1
            // pass and 2 is refused.
            if ((c && !c->Value().Query(className)) || !query(L"Id", id) || id <= 0 || id >= kMaxTraceId || !query(L"Flag", flag) || !query(L"PointSet", setIndex) ||
                setIndex < -1 || setIndex >= static_cast<int>(sets.size()) || !query(L"Dimension", dimension) ||
                (dimension != 2 && dimension != 3) || !data || report->FindTrace(id)) {
                error = L"Report2D: malformed trace";
                return nullptr;
            }
            SolutionPointSet* set = nullptr;
            if (setIndex >= 0) {
                set = sets[static_cast<size_t>(setIndex)];
                // The first trace over a set takes it out of `unused`; later ones no longer find
                // it there, so the handover happens once. The pointer is released before the
                // erase, which would otherwise delete the set.
                auto owned = std::find_if(unused.begin(), unused.end(), [&](const auto& p) { return p.get() == set; });
                if (owned != unused.end()) {
                    owned->release();
                    unused.erase(owned);
                    SolutionPointSet::OwnedByTraces(std::unique_ptr<SolutionPointSet>(set));
                }
            }
            std::unique_ptr<Trace> trace = MakeStoredTrace(className, set, dimension);
            // If this fails, the trace is destroyed on return and unlists itself, which also frees
            // its set when no other trace uses it.
            if (!trace || trace->Read(*data) == Trace::kReadFailed) {
                error = L"Report2D: malformed trace data";
                return nullptr;
            }
            // The stored id is kept, so AddTrace, which would give a new one, is not used.
            trace->SetID(id);
            report->traces_.push_back(std::move(trace));
            report->flags_.push_back(flag);
            // Keeps the next id above every stored one: after ids 3 and 7 it is at least 8.
            report->nextId_ = std::max(report->nextId_, id + 1);
        }
    }
    return report;
}

// Reads the settings alone; point sets and traces in the block are not loaded, unlike in
// Report2D::Read. The pointer returned does not own the report, which belongs to its design's
// reports or, when there are none, to this factory.
Report2D* Report2DFactory::CreateReport(const io::CBlock& block, BaseSolutionManager* manager,
                                        IDesignInstance* instance, AString& error)
{
    if (!manager) {
        error = L"Report2D: no solution manager";
        return nullptr;
    }
    auto report = std::make_unique<Report2D>(instance);
    if (!report->ReadSettings(block, error)) return nullptr;
    // The report belongs to the design of the solutions it shows.
    if (DesignReports* reports = DesignReports::Of(dynamic_cast<DesignBase*>(manager->GetIDesign())))
        return reports->AddReport(std::move(report));
    reports_.push_back(std::move(report));
    return reports_.back().get();
}

// The factory's own reports come first, followed by those of each living design.
std::vector<Report2D*> Report2DFactory::GetReports(const IDesignInstance* instance) const
{
    std::vector<Report2D*> found;
    for (const auto& r : reports_)
        if (r->GetDesignInstance() == instance) found.push_back(r.get());
    for (const DesignReports* design : DesignReports::GetLiving()) {
        std::vector<Report2D*> more = design->GetReports(instance);
        found.insert(found.end(), more.begin(), more.end());
    }
    return found;
}

// The own list is searched by address, then each living design is asked until one deletes the
// report. After true the caller's pointer is dangling.
bool Report2DFactory::DeleteReport(const Report2D* report)
{
    auto it = std::find_if(reports_.begin(), reports_.end(), [&](const auto& r) { return r.get() == report; });
    if (it != reports_.end()) {
        reports_.erase(it);
        return true;
    }
    for (DesignReports* design : DesignReports::GetLiving())
        if (design->DeleteReport(report)) return true;
    return false;
}

// Answers the total deleted from the factory's list and all living designs. Pointers to those
// reports are invalid afterwards.
int Report2DFactory::DeleteReportsOf(const IDesignInstance* instance)
{
    const size_t before = reports_.size();
    std::erase_if(reports_, [&](const auto& r) { return r->GetDesignInstance() == instance; });
    int deleted = static_cast<int>(before - reports_.size());
    for (DesignReports* design : DesignReports::GetLiving()) deleted += design->DeleteReportsOf(instance);
    return deleted;
}

// Counts the reports of all design instances, both here and in the living designs.
size_t Report2DFactory::GetReportCount() const
{
    size_t count = reports_.size();
    for (const DesignReports* design : DesignReports::GetLiving()) count += design->GetAllReports().size();
    return count;
}

// One factory serves the whole process: it is made on the first call, whatever the module name,
// and lasts until exit. The name is compared ignoring case, and any other name gives null.
Report2DFactory* DoGetDllFactoryInterface(const AString& module, const Report2DFactoryIID&, IDesktop*)
{
    static Report2DFactory reports;
    return module.EqualsNoCase(AString(L"report2d")) ? &reports : nullptr;
}
