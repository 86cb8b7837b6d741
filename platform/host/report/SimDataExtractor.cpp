/*
 * Serves reports for one solution: it holds sweeps and point sets, gives quantity names their ids,
 * makes sim values and traces, and saves and restores sweeps and point sets through a block. Each
 * extractor enters a process-wide locked list when made and leaves it when destroyed, which is how
 * others find it by solution. A quantity name becomes a value state, then a sim value, then a
 * trace component of a point set. The current point set and its active flag are set as a pair and
 * cleared when that set is removed or handed over.
 */
#include "platform/host/report/SimDataExtractor.h"

#include <algorithm>
#include <mutex>

#include "platform/host/report/Trace.h"
#include "platform/host/solution/BaseSolution.h"

#include "platform/host/values/Value.h"
#include "platform/host/values/Variable.h"

namespace {

// The living extractors, oldest first.
std::mutex g_extractorsLock;
// The function-local static is built on first use, so an extractor made during static
// initialization still finds a list. The reference carries no protection of its own: callers hold
// g_extractorsLock while they use it.
std::vector<BaseSimDataExtractor*>& LivingExtractors()
{
    static std::vector<BaseSimDataExtractor*> living;
    return living;
}

}  // namespace

BaseSimDataExtractor::BaseSimDataExtractor(BaseSolutionManager* manager, ISolution* solution)
    : manager_(manager), solution_(solution)
{
    const std::lock_guard<std::mutex> lock(g_extractorsLock);
    // Appending keeps the oldest first, so the searches below answer the first extractor made when
    // several serve the same solution.
    LivingExtractors().push_back(this);
}

BaseSimDataExtractor::~BaseSimDataExtractor()
{
    // The point sets go first: their traces are let go while the extractor is whole.
    pointSets_.clear();
    // Taken after the point sets are gone, so their teardown does not run under this mutex, which
    // is not recursive.
    const std::lock_guard<std::mutex> lock(g_extractorsLock);
    std::erase(LivingExtractors(), this);
}

// The lock covers the search and not the life of the answer, so the caller must know that the
// extractor outlasts its use of the pointer.
BaseSimDataExtractor* BaseSimDataExtractor::FindExtractorOf(const ISolution* solution)
{
    if (!solution) return nullptr;
    const std::lock_guard<std::mutex> lock(g_extractorsLock);
    for (BaseSimDataExtractor* x : LivingExtractors())
        if (x->solution_ == solution) return x;
    return nullptr;
}

BaseSimDataExtractor* BaseSimDataExtractor::FindExtractorOf(const BaseSolutionManager* manager, long solutionID)
{
    // The invalid id has to be turned away here: GetSolutionIDOf gives that same id for an
    // extractor without a host solution, so the search would otherwise match the manager's first
    // such extractor.
    if (!manager || solutionID == id::invalidID) return nullptr;
    const std::lock_guard<std::mutex> lock(g_extractorsLock);
    // GetSolutionIDOf runs under the lock and calls into the solution, so nothing it reaches may
    // come back to FindExtractorOf or make or destroy an extractor on this thread.
    for (BaseSimDataExtractor* x : LivingExtractors())
        if (x->manager_ == manager && GetSolutionIDOf(x) == solutionID) return x;
    return nullptr;
}

long BaseSimDataExtractor::GetSolutionIDOf(const ISimDataExtractor* extractor)
{
    // The cast gives null both for a null solution and for one that is not a BaseSolution; both
    // end as the invalid id.
    const auto* solution = extractor ? dynamic_cast<const BaseSolution*>(extractor->GetISolution()) : nullptr;
    return solution ? solution->GetID() : id::invalidID;
}

Trace* BaseSimDataExtractor::CreateTrace2D(SolutionPointSet* pointSet, const TraceComponent& x,
                                           const TraceComponent& y, bool reuse)
{
    if (!pointSet) return nullptr;
    // Ownership of the answer depends on this branch: a found trace stays with its holder, while a
    // new one belongs to the caller. Without reuse the search is skipped, so the point set may get
    // a second trace over the same components.
    if (reuse)
        if (Trace* found = pointSet->FindTrace2D(x, y)) return found;
    Trace* trace = new Trace2D(pointSet, x, y);
    trace->SetReuse(reuse);
    return trace;
}

Trace* BaseSimDataExtractor::CreateTrace3D(SolutionPointSet* pointSet, const TraceComponent& x,
                                           const TraceComponent& y, const TraceComponent& z, bool reuse)
{
    if (!pointSet) return nullptr;
    // Same rule as in CreateTrace2D, with all three components handed to the search.
    if (reuse)
        if (Trace* found = pointSet->FindTrace3D(x, y, z)) return found;
    Trace* trace = new Trace3D(pointSet, x, y, z);
    trace->SetReuse(reuse);
    return trace;
}

// A cross-cast to a sibling interface: it succeeds when the derived class also implements
// IValueParser and gives null otherwise.
IValueParser* BaseSimDataExtractor::GetIValueParser() { return dynamic_cast<IValueParser*>(this); }

int BaseSimDataExtractor::GetReportSweeps(std::vector<SweepBase*>& sweeps, int, const SimValueContext*, int, bool)
{
    // The list is replaced here, whereas GetSweepVariables adds to it. The pointers stay the
    // extractor's and end with it or with a successful DesignFileRead.
    sweeps.clear();
    for (const auto& s : sweeps_) sweeps.push_back(s.get());
    return static_cast<int>(sweeps.size());
}

int BaseSimDataExtractor::GetFunctionNames(std::vector<AString>& names, const ValueState& state, int, int) const
{
    names.push_back(rep::GetFunctionName(0));
    return Value::GetConversionFunctionNames(state, state.GetParameterType(), names);
}

// Appends without clearing, and the answer is the size of the whole list. With 2 entries already
// there and three sweeps, one of them without a variable, it answers 4.
int BaseSimDataExtractor::GetSweepVariables(std::vector<Variable*>& variables, int, const SimValueContext*)
{
    for (const auto& s : sweeps_)
        if (Variable* v = s->GetVariable()) variables.push_back(v);
    return static_cast<int>(variables.size());
}

SweepBase* BaseSimDataExtractor::CreateSpecialSweep(const AString& name, int parameterType, int units)
{
    // A special sweep found by name keeps its own type and units; the arguments of this call are
    // then ignored.
    if (SweepBase* existing = GetSpecialSweep(name)) return existing;
    return AddSweep(std::make_unique<SpecialSweep>(name, parameterType, units));
}

// Compares addresses and does not look into the point set, so a pointer of unknown origin can be
// asked about.
bool BaseSimDataExtractor::ValidateSolutionPointSet(const SolutionPointSet* pointSet) const
{
    return pointSet && std::any_of(pointSets_.begin(), pointSets_.end(),
                                   [&](const auto& p) { return p.get() == pointSet; });
}

SolutionPointSet* BaseSimDataExtractor::CreateSolutionPointSet(IDesignInstance* instance, long version,
                                                               const SimValueContext& context,
                                                               const std::vector<Subsweep>& subsweeps)
{
    // The virtual maker lets a derived extractor supply its own kind of point set; the steps below
    // are the same for each kind.
    std::unique_ptr<SolutionPointSet> set = AllocSolutionPointSet(instance, version, context);
    for (const Subsweep& s : subsweeps) set->AddSubsweep(s);
    set->SetDataExtractor(this);
    // The extractor keeps a point set until its last trace goes.
    set->SetReleaseHandler([this](SolutionPointSet* s) { RemoveSolutionPointSet(s); });
    // When the vector grows it moves the owning pointers, not the point sets, so raw pointers
    // handed out earlier stay good.
    pointSets_.push_back(std::move(set));
    return pointSets_.back().get();
}

bool BaseSimDataExtractor::RemoveSolutionPointSet(SolutionPointSet* pointSet)
{
    auto it = std::find_if(pointSets_.begin(), pointSets_.end(), [&](const auto& p) { return p.get() == pointSet; });
    if (it == pointSets_.end()) return false;
    // The current pointer must go before the erase below, which deletes the set; otherwise
    // GetCurrentSolutionPointSet would answer a deleted object.
    if (currentPointSet_ == pointSet) {
        currentPointSet_ = nullptr;
        pointSetActive_ = false;
    }
    pointSets_.erase(it);
    return true;
}

bool BaseSimDataExtractor::HandPointSetToTraces(SolutionPointSet* pointSet)
{
    auto it = std::find_if(pointSets_.begin(), pointSets_.end(), [&](const auto& p) { return p.get() == pointSet; });
    if (it == pointSets_.end()) return false;
    if (currentPointSet_ == pointSet) {
        currentPointSet_ = nullptr;
        pointSetActive_ = false;
    }
    // The ties to the extractor are cut while it still owns the set, since the set may outlive
    // both the extractor and its sweeps.
    pointSet->SetDataExtractor(nullptr);
    // Its sub-sweeps keep their names and values, not the sweeps, which go with the extractor.
    for (Subsweep* subsweep : pointSet->GetSubsweeps()) subsweep->sweep = nullptr;
    SolutionPointSet::OwnedByTraces(std::move(*it));
    // With its slot gone, the set no longer counts as the extractor's: ValidateSolutionPointSet
    // and a second hand-over both answer false.
    pointSets_.erase(it);
    return true;
}

// Does not check that the set belongs to this extractor; ReloadSolutionPointSetData does so before
// calling. Null deactivates and answers false.
bool BaseSimDataExtractor::ActivatePointSet(SolutionPointSet* pointSet)
{
    currentPointSet_ = pointSet;
    pointSetActive_ = pointSet != nullptr;
    return pointSetActive_;
}

void BaseSimDataExtractor::ResetPointIteration()
{
    currentPointSet_ = nullptr;
    pointSetActive_ = false;
}

// Adds to the list and compares against all of it, so names the caller put there are not repeated
// either. Sets with traces A, B and B, C give A, B, C.
void BaseSimDataExtractor::GetAvailableTraces(std::vector<AString>& names) const
{
    for (const auto& set : pointSets_)
        for (const auto& t : set->GetTraces())
            if (std::find(names.begin(), names.end(), t->GetQuantityName()) == names.end())
                names.push_back(t->GetQuantityName());
}

void BaseSimDataExtractor::InvalidateSimValueCaches()
{
    for (const auto& set : pointSets_) set->ClearData();
}

bool BaseSimDataExtractor::ReloadSolutionPointSetData(SolutionPointSet* pointSet)
{
    if (!ValidateSolutionPointSet(pointSet)) return false;
    // The data is dropped before activation, so when a derived ActivatePointSet refuses, the set
    // is left empty. After success it stays current and active.
    pointSet->ClearData();
    ResetPointIteration();
    if (!ActivatePointSet(pointSet)) return false;
    for (const auto& t : pointSet->GetTraces()) FillPointSetData(pointSet, t->GetSimValue());
    return true;
}

// The map ignores case, so "Freq" and "freq" name the same sweep.
SweepBase* BaseSimDataExtractor::GetSweep(const AString& name) const
{
    auto it = sweepMap_.find(name);
    return it == sweepMap_.end() ? nullptr : it->second;
}

SweepBase* BaseSimDataExtractor::GetSpecialSweep(const AString& name) const
{
    SweepBase* s = GetSweep(name);
    return s && s->IsSpecialSweep() ? s : nullptr;
}

SimValue* BaseSimDataExtractor::CreateSimValueForQuantity(const AString& quantity, const SimValueContext& context)
{
    ValueState state;
    // The base's own state query answers false, so this gives null until a derived class overrides
    // that query.
    if (!GetQuantityValueStateInContext(quantity, context, state)) return nullptr;
    return CreateSimValue(quantity, state, context);
}

SimValue* BaseSimDataExtractor::CreateSimValue(const AString& quantity, const ValueState& state,
                                               const SimValueContext& context)
{
    // The caller owns the result. The flag is true for the kDB10 state alone, and a name not seen
    // before gets its quantity id here.
    return new SimValue(quantity, state.GetParameterType(), state.GetUnits(), context, state.GetDBType() == val::kDB10,
                        CreateQuantityID(quantity));
}

TraceComponent* BaseSimDataExtractor::CreateTraceComponent(SolutionPointSet* pointSet, const AString& quantity)
{
    if (!pointSet) return nullptr;
    // The unique_ptr holds the caller-owned value until AddTrace takes it over, so it is not
    // leaked on the way.
    std::unique_ptr<SimValue> value(CreateTraceComponent(quantity, pointSet->GetSimValueContext()));
    return value ? pointSet->AddTrace(std::move(value)) : nullptr;
}

long BaseSimDataExtractor::CreateQuantityID(const AString& quantity)
{
    // An id is the name's index in quantities_. The first two names get 0 and 1; asking for the
    // first again leaves its entry alone and answers 0. Entries are not removed, so an id holds
    // for the extractor's life.
    auto [it, added] = quantityIds_.emplace(quantity, static_cast<long>(quantities_.size()));
    if (added) quantities_.push_back(quantity);
    return it->second;
}

AString BaseSimDataExtractor::GetQuantity(long id) const
{
    // With two ids handed out, 0 and 1 have names; -1 and 2 give the empty string.
    if (id < 0 || static_cast<size_t>(id) >= quantities_.size()) return AString();
    return quantities_[static_cast<size_t>(id)];
}

bool BaseSimDataExtractor::SolutionPointSetIsUsingInstance(const IDesignInstance* instance) const
{
    return std::any_of(pointSets_.begin(), pointSets_.end(),
                       [&](const auto& p) { return p->GetIDesignInstance() == instance; });
}

SweepBase* BaseSimDataExtractor::AddSweep(std::unique_ptr<SweepBase> sweep)
{
    if (!sweep) return nullptr;
    // The sweep passed in is destroyed on this return, so callers must go on with the returned
    // pointer and not one they kept.
    if (SweepBase* existing = GetSweep(sweep->GetName())) return existing;
    // Taken before the move empties the unique_ptr. The list owns the sweep and the map points to
    // the same object, so both must be changed together.
    SweepBase* s = sweep.get();
    sweeps_.push_back(std::move(sweep));
    sweepMap_.emplace(s->GetName(), s);
    return s;
}

Variable* BaseSimDataExtractor::FindSweepVariable(const AString& name) const
{
    auto* server = dynamic_cast<const IVariableServer*>(this);
    return server ? server->ResolveVariable(name) : nullptr;
}

namespace {

constexpr const wchar_t* kSweepsBlock = L"Sweeps";
constexpr const wchar_t* kPointSetsBlock = L"PointSets";

// The field names must match what DesignFileRead asks for: it fails the whole read when Special,
// Type or Units is missing.
void WriteSweep(io::CBlock& block, const SweepBase& sweep)
{
    block << io::CBlock_named_value(L"Name", io::CBlock_value(sweep.GetName()));
    block << io::CBlock_named_value(L"Special", io::CBlock_value(sweep.IsSpecialSweep()));
    block << io::CBlock_named_value(L"Type", io::CBlock_value(sweep.GetParameterType()));
    block << io::CBlock_named_value(L"Units", io::CBlock_value(sweep.GetUnits()));
    io::CBlock_func values(L"Values");
    for (double v : sweep.GetValues()) values << io::CBlock_value(v);
    block << values;
}

}  // namespace

bool BaseSimDataExtractor::DesignFileWrite(io::CBlock& block) const
{
    io::CBlock sweeps(kSweepsBlock);
    // Written in list order, which the read restores, so GetReportSweeps lists the sweeps in the
    // same order after a reload.
    for (const auto& s : sweeps_) {
        io::CBlock b(L"Sweep");
        WriteSweep(b, *s);
        sweeps << std::move(b);
    }
    block << std::move(sweeps);
    io::CBlock sets(kPointSetsBlock);
    for (const auto& p : pointSets_) {
        io::CBlock b(L"SolutionPointSet");
        p->Write(b);
        sets << std::move(b);
    }
    block << std::move(sets);
    return !block.Error();
}

bool BaseSimDataExtractor::DesignFileRead(const io::CBlock& block)
{
    // Sweeps first, read apart: the point sets' sub-sweeps find them by name.
    std::vector<std::unique_ptr<SweepBase>> sweeps;
    // Ignores case like sweepMap_, which it replaces at the end; two stored sweeps whose names
    // differ in case alone therefore fail the read.
    std::map<AString, SweepBase*, AStringLessNoCase> sweepMap;
    if (io::CBlockPtr stored = block.FindBlock(kSweepsBlock)) {
        for (auto it = stored->begin(); it != stored->end(); ++it) {
            const io::CBlock_item* item = io::CBlock::Item(it);
            // Items of another kind or name are passed over and do not fail the read.
            if (item->ItemKind() != io::CBlock_item::kBlock || !item->Name().EqualsNoCase(L"Sweep")) continue;
            const auto& b = static_cast<const io::CBlock&>(*item);
            // A sweep block is a sub-sweep block with the sweep's own fields.
            Subsweep points;
            AString error;
            bool special = false;
            int type = 0, units = Units::kNoUnit;
            const auto query = [&](const wchar_t* key, auto& value) {
                const io::CBlock_named_value* v = b.FindValue(key);
                return v && v->Value().Query(value);
            };
            // ReadSubsweep comes first because it fills points.name, which the duplicate check
            // needs. It gets no finder, as the sweeps are still being gathered. A unit number
            // without a definition is refused too.
            if (!SolutionPointSet::ReadSubsweep(b, nullptr, points, error) || !query(L"Special", special) ||
                !query(L"Type", type) || !query(L"Units", units) || !Units::GetUnitDef(units) ||
                sweepMap.count(points.name))
                return false;
            std::unique_ptr<SweepBase> sweep;
            if (special) {
                auto s = std::make_unique<SpecialSweep>(points.name, type, units);
                s->SetValues(std::move(points.values));
                sweep = std::move(s);
            } else {
                // A name that resolves to no variable still gives a sweep, made from the name. The
                // stored type is required here as well, though only the special sweep takes it.
                Variable* variable = FindSweepVariable(points.name);
                auto s = variable ? std::make_unique<Sweep>(variable, units) : std::make_unique<Sweep>(points.name, units);
                for (double v : points.values) s->AddValue(v, units);
                sweep = std::move(s);
            }
            // The map entry comes before the move, after which sweep.get() would be null.
            sweepMap.emplace(sweep->GetName(), sweep.get());
            sweeps.push_back(std::move(sweep));
        }
    }
    // Looks in the map just read, not through GetSweep: sweepMap_ still holds the old sweeps,
    // which are destroyed below, and the new sub-sweeps would be left pointing at them.
    const SolutionPointSet::SweepFinder find = [&](const AString& name) -> const SweepBase* {
        auto it = sweepMap.find(name);
        return it == sweepMap.end() ? nullptr : it->second;
    };
    std::vector<std::unique_ptr<SolutionPointSet>> sets;
    if (io::CBlockPtr stored = block.FindBlock(kPointSetsBlock)) {
        for (auto it = stored->begin(); it != stored->end(); ++it) {
            const io::CBlock_item* item = io::CBlock::Item(it);
            if (item->ItemKind() != io::CBlock_item::kBlock || !item->Name().EqualsNoCase(L"SolutionPointSet"))
                continue;
            AString error;
            auto set = SolutionPointSet::Read(static_cast<const io::CBlock&>(*item), find, error);
            // One unreadable set ends the read. Everything so far is in locals, so the extractor
            // keeps its old contents.
            if (!set) return false;
            sets.push_back(std::move(set));
        }
    }
    // Nothing can answer false from here on. The current set is one of those about to be replaced,
    // so it is cleared first.
    currentPointSet_ = nullptr;
    pointSetActive_ = false;
    // The old point sets go before the old sweeps, because their sub-sweeps may still point at
    // those sweeps. Moving the containers leaves the new sweeps where they are in memory, so
    // pointers to them stay good.
    pointSets_ = std::move(sets);
    sweeps_ = std::move(sweeps);
    sweepMap_ = std::move(sweepMap);
    return true;
}
