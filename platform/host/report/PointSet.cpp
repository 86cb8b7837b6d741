/*
 * Holds what a report trace draws and the data behind it: components that name a quantity, and
 * point sets that tie sub-sweeps, curves and values to one solution context. A trace lists itself
 * with its point set and unlists itself when it goes; the last one out runs the release handler,
 * which may delete the set. Components held by a set read their context through a plain pointer to
 * it, so that pointer must stay valid while they are used. Sub-sweeps and values are written to
 * blocks and read back, while curves and running variables are not stored.
 */
#include "platform/host/report/PointSet.h"

#include <cmath>

#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/report/Trace.h"

// Takes over the value but keeps the owner as a plain pointer. Page, function, flag and unit type
// stay at their defaults.
TraceComponent::TraceComponent(SolutionPointSet* owner, std::unique_ptr<SimValue> value)
    : owner_(owner), value_(std::move(value))
{
    if (value_) name_ = value_->GetQuantityName();
}

TraceComponent::TraceComponent(const AString& name, int page, int functionId, bool flag, int unitType)
    : name_(name), page_(page), function_(functionId), flag_(flag), unitType_(unitType)
{
}

// The copy gets a SimValue of its own but points at the same set. It is not added to that set's
// trace list, so ClearData on the set does not reach it.
TraceComponent::TraceComponent(const TraceComponent& other)
    : owner_(other.owner_), value_(other.value_ ? new SimValue(*other.value_) : nullptr), name_(other.name_),
      page_(other.page_), function_(other.function_), flag_(other.flag_), unitType_(other.unitType_)
{
}

const AString& TraceComponent::GetQuantityName() const { return value_ ? value_->GetQuantityName() : name_; }

// Both names are set because GetQuantityName answers the value's name whenever there is a value,
// and name_ otherwise.
void TraceComponent::SetQuantityName(const AString& name)
{
    name_ = name;
    if (value_) value_->SetQuantityName(name);
}

const SimValueContext& TraceComponent::GetSimValueContext() const
{
    // Static because a reference is returned and must stay valid after the call.
    static const SimValueContext none;
    if (owner_) return owner_->GetSimValueContext();
    return value_ ? value_->GetSimValueContext() : none;
}

// Point set and value are left out of the comparison, so a free component can match one held by a
// set.
bool TraceComponent::IsSameAs(const TraceComponent& other) const
{
    return GetQuantityName().EqualsNoCase(other.GetQuantityName()) && page_ == other.page_ &&
           function_ == other.function_ && flag_ == other.flag_ && unitType_ == other.unitType_;
}

void TraceComponent::Write(io::CBlock& block) const
{
    block << io::CBlock_named_value(L"Name", io::CBlock_value(GetQuantityName()))
          << io::CBlock_named_value(L"Page", io::CBlock_value(page_))
          << io::CBlock_named_value(L"FuncID", io::CBlock_value(function_))
          << io::CBlock_named_value(L"Flag", io::CBlock_value(flag_))
          << io::CBlock_named_value(L"UnitType", io::CBlock_value(unitType_));
}

std::unique_ptr<TraceComponent> TraceComponent::Read(const io::CBlock& block, AString& error)
{
    AString name;
    const io::CBlock_named_value* n = block.FindValue(L"Name");
    if (!n || !n->Value().Query(name) || name.IsEmpty()) {
        error = L"TraceComponent: no name";
        return nullptr;
    }
    int page = 0, function = 0, unitType = Units::kNoUnit;
    bool flag = false;
    // A missing key passes and leaves the default, so a block with just a Name reads as page 0,
    // function 0, flag false and no unit. A key that is present must hold the right kind of value.
    const auto query = [&](const wchar_t* key, auto& value) {
        const io::CBlock_named_value* v = block.FindValue(key);
        return !v || v->Value().Query(value);
    };
    if (!query(L"Page", page) || !query(L"FuncID", function) || !query(L"Flag", flag) ||
        !query(L"UnitType", unitType)) {
        error = L"TraceComponent '" + name + L"': bad value";
        return nullptr;
    }
    return std::make_unique<TraceComponent>(name, page, function, flag, unitType);
}

SolutionPointSet::SolutionPointSet(IDesignInstance* instance, long version, const SimValueContext& context)
    : instance_(instance), version_(version), context_(context)
{
}

SolutionPointSet::~SolutionPointSet()
{
    // Traces may outlive the set, so each is detached first. Detaching must not unlist the trace,
    // because that would change hostTraces_ while this loop walks it.
    for (Trace* t : hostTraces_) t->DetachFromPointSet();
    for (Subsweep* s : subsweeps_) delete s;
}

long SolutionPointSet::GetSolutionID() const
{
    // The extractor's answer wins; the stored id is used when there is no extractor or it answers
    // the invalid id.
    const long id = extractor_ ? BaseSimDataExtractor::GetSolutionIDOf(extractor_) : id::invalidID;
    return id != id::invalidID ? id : solutionID_;
}

// With two traces listed, the first call just shortens the list; the second empties it and runs
// the handler. The handler call must stay the last statement, since no member may be touched after
// it.
void SolutionPointSet::UnlistTrace(Trace* trace)
{
    std::erase(hostTraces_, trace);
    if (!hostTraces_.empty() || !release_) return;
    const auto release = release_;  // may free this point set and its handler
    release(this);
}

// The handler runs from UnlistTrace, so this handover frees the set only once a trace has listed
// itself and left again. The pointer returned does not own the set.
SolutionPointSet* SolutionPointSet::OwnedByTraces(std::unique_ptr<SolutionPointSet> set)
{
    if (!set) return nullptr;
    set->SetReleaseHandler([](SolutionPointSet* s) { delete s; });
    return set.release();
}

namespace {

bool SameComponents(const Trace& trace, std::initializer_list<const TraceComponent*> components)
{
    // Equal counts keep i within the trace's components below, and stop a 3D trace from matching
    // on its first two components.
    if (trace.GetComponentCount() != static_cast<int>(components.size())) return false;
    int i = 0;
    for (const TraceComponent* c : components)
        if (!trace.GetComponent(i++)->IsSameAs(*c)) return false;
    return true;
}

}  // namespace

// Order matters: a trace over (x, y) is not found by asking for (y, x). Of several matches the one
// listed first is answered.
Trace* SolutionPointSet::FindTrace2D(const TraceComponent& x, const TraceComponent& y) const
{
    for (Trace* t : hostTraces_)
        if (SameComponents(*t, {&x, &y})) return t;
    return nullptr;
}

Trace* SolutionPointSet::FindTrace3D(const TraceComponent& x, const TraceComponent& y, const TraceComponent& z) const
{
    for (Trace* t : hostTraces_)
        if (SameComponents(*t, {&x, &y, &z})) return t;
    return nullptr;
}

AString SolutionPointSet::MakeUniqueTraceName(const AString& base) const
{
    const auto taken = [&](const AString& name) {
        for (const Trace* t : hostTraces_)
            if (t->GetName().EqualsNoCase(name)) return true;
        return false;
    };
    if (!taken(base)) return base;
    // With "Gain" and "Gain_2" taken, n = 2 fails and n = 3 gives "Gain_3". The list is finite, so
    // a free number is always reached.
    for (int n = 2;; ++n) {
        AString name = AString::Format(L"%s_%d", base, n);
        if (!taken(name)) return name;
    }
}

void SolutionPointSet::AddSubsweep(const Subsweep& subsweep) { subsweeps_.push_back(new Subsweep(subsweep)); }

// Matches by name, unlike RemoveAssociatedSubsweep, which matches by pointer. The sweep is not
// owned and its values are copied, so a later change to the sweep needs another call.
int SolutionPointSet::ChangeSweep(const SweepBase* sweep)
{
    if (!sweep) return 0;
    int changed = 0;
    for (Subsweep* s : subsweeps_) {
        if (!s->name.EqualsNoCase(sweep->GetName())) continue;
        s->sweep = sweep;
        s->values = sweep->GetValues();
        ++changed;
    }
    return changed;
}

bool SolutionPointSet::RemoveAssociatedSubsweep(const SweepBase* sweep)
{
    for (auto it = subsweeps_.begin(); it != subsweeps_.end(); ++it) {
        // The null test matters because a sub-sweep may have no sweep, and a null argument would
        // otherwise remove it. Erasing invalidates the iterator, so the search ends with the first
        // match.
        if (sweep && (*it)->sweep == sweep) {
            delete *it;
            subsweeps_.erase(it);
            return true;
        }
    }
    return false;
}

void SolutionPointSet::SetRunningVariable(unsigned index, const std::vector<double>& values)
{
    // Skipped indexes become empty lists: setting index 2 first makes three lists, with 0 and 1
    // empty. The index is widened before the addition, so that where size_t is wider than unsigned
    // the largest index does not wrap to 0.
    if (index >= running_.size()) running_.resize(static_cast<size_t>(index) + 1);
    running_[index] = values;
}

const std::vector<double>& SolutionPointSet::GetRunningVariable(unsigned index) const
{
    static const std::vector<double> none;
    return index < running_.size() ? running_[index] : none;
}

void SolutionPointSet::ClearData()
{
    curves_.clear();
    running_.clear();
    // No null test is needed, as AddTrace refuses a null value. The components themselves stay, as
    // do the sub-sweeps.
    for (const auto& t : traces_) t->GetSimValue()->ClearValues();
}

// Each component has its own allocation, so the pointer returned stays valid when the list grows.
// The set keeps ownership.
TraceComponent* SolutionPointSet::AddTrace(std::unique_ptr<SimValue> value)
{
    if (!value) return nullptr;
    traces_.push_back(std::make_unique<TraceComponent>(this, std::move(value)));
    return traces_.back().get();
}

void SolutionPointSet::WriteSubsweep(io::CBlock& block, const Subsweep& subsweep)
{
    block << io::CBlock_named_value(L"Name", io::CBlock_value(subsweep.name));
    // The sweep is stored by name alone. The values are written out too, so the sub-sweep can be
    // read back without finding its sweep.
    if (subsweep.sweep) block << io::CBlock_named_value(L"Sweep", io::CBlock_value(subsweep.sweep->GetName()));
    io::CBlock_func values(L"Values");
    for (double v : subsweep.values) values << io::CBlock_value(v);
    block << values;
}

bool SolutionPointSet::ReadSubsweep(const io::CBlock& block, const SweepFinder& findSweep, Subsweep& subsweep,
                                    AString& error)
{
    // Filled in a local and moved out at the end, so a failure leaves the caller's sub-sweep
    // untouched.
    Subsweep read;
    const io::CBlock_named_value* name = block.FindValue(L"Name");
    if (!name || !name->Value().Query(read.name) || read.name.IsEmpty()) {
        error = L"Subsweep: no name";
        return false;
    }
    const io::CBlock_func* values = block.FindFunc(L"Values");
    if (!values) {
        error = L"Subsweep '" + read.name + L"': no values";
        return false;
    }
    // Tested before the reserve, so an oversized block cannot cause a large allocation.
    if (values->Size() > Sweep::kMaxPoints) {
        error = L"Subsweep '" + read.name + L"': too many values";
        return false;
    }
    read.values.reserve(values->Size());
    // The loop has no step of its own: QueryUnamedValues moves the iterator on. Named items,
    // values of the wrong kind, infinities and NaN are all refused.
    for (auto it = values->begin(); !it.AtEnd();) {
        double v = 0;
        if (it->named || !io::QueryUnamedValues(it, v) || !std::isfinite(v)) {
            error = L"Subsweep '" + read.name + L"': bad value";
            return false;
        }
        read.values.push_back(v);
    }
    if (const io::CBlock_named_value* sweep = block.FindValue(L"Sweep")) {
        AString sweepName;
        if (!sweep->Value().Query(sweepName)) {
            error = L"Subsweep '" + read.name + L"': bad sweep name";
            return false;
        }
        // A sweep that is not found is no error; the sub-sweep then keeps its name and values with
        // a null sweep.
        read.sweep = findSweep ? findSweep(sweepName) : nullptr;
    }
    subsweep = std::move(read);
    return true;
}

// The solution id is not written here; the report stores it beside this block.
void SolutionPointSet::Write(io::CBlock& block) const
{
    block << io::CBlock_named_value(L"Version", io::CBlock_value(version_));
    io::CBlock context(L"SimValueContext");
    context_.Write(context);
    block << context;
    for (const Subsweep* s : subsweeps_) {
        io::CBlock b(L"Subsweep");
        WriteSubsweep(b, *s);
        block << b;
    }
    for (const auto& t : traces_) {
        io::CBlock b(L"SimValue");
        t->GetSimValue()->Write(b);
        block << b;
    }
}

std::unique_ptr<SolutionPointSet> SolutionPointSet::Read(const io::CBlock& block, const SweepFinder& findSweep,
                                                         AString& error)
{
    long version = id::invalidID;
    const io::CBlock_named_value* v = block.FindValue(L"Version");
    if (!v || !v->Value().Query(version)) {
        error = L"SolutionPointSet: no version";
        return nullptr;
    }
    SimValueContext context;
    io::CBlockPtr contextBlock = block.FindBlock(L"SimValueContext");
    if (!contextBlock || !context.Read(*contextBlock)) {
        error = L"SolutionPointSet: bad context";
        return nullptr;
    }
    // A block holds no design instance, so the set starts with null and the caller must set one.
    auto set = std::make_unique<SolutionPointSet>(nullptr, version, context);
    // Sub-sweeps are added in block order, which keeps the x axis first. Blocks of other names are
    // skipped.
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() != io::CBlock_item::kBlock) continue;
        const auto& b = static_cast<const io::CBlock&>(*item);
        if (b.Name().EqualsNoCase(L"Subsweep")) {
            Subsweep s;
            if (!ReadSubsweep(b, findSweep, s, error)) return nullptr;
            set->AddSubsweep(s);
        } else if (b.Name().EqualsNoCase(L"SimValue")) {
            std::unique_ptr<SimValue> value(SimValue::Read(b, error));
            if (!value) return nullptr;
            set->AddTrace(std::move(value));
        }
    }
    return set;
}
