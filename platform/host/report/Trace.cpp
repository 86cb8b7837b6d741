/*
 * Keeps a trace's components, flags and curves, and its registration with a point set.
 * Construction clones the components and lists the trace; destruction unlists it unless the set
 * has detached it first. Read collects everything in locals and changes the trace only after the
 * whole block has passed, and items it doesn't recognise are held for Write to append.
 */
#include "platform/host/report/Trace.h"

#include <cmath>

namespace {

bool IsTraceItem(const AString& name)
{
    // Names match without regard to case. A match commits Read to the item: one of these names on
    // the wrong kind of item fails the read instead of being kept.
    for (const wchar_t* known : {L"Name", L"Reuse", L"Dirty", L"TraceComponent", L"ExtTraceInfo"})
        if (name.EqualsNoCase(known)) return true;
    return false;
}

// "ExtTraceInfo"(mode, second count, count, SI value, units); false for a malformed item.
bool ReadExtTraceInfo(const io::CBlock_func& func, ExtTraceInfo& info)
{
    // Filled in place of info, which stays untouched if a later value is malformed.
    ExtTraceInfo read;
    double si = 0;
    int units = Units::kNoUnit;
    auto it = func.begin();
    // Each query moves the iterator on, so the order of the fields is the stored order. Exactly
    // five unnamed values are accepted: a named, missing or sixth one fails.
    for (int* field : {&read.mode, &read.secondCount, &read.count})
        if (it.AtEnd() || it->named || !io::QueryUnamedValues(it, *field)) return false;
    if (it.AtEnd() || it->named || !io::QueryUnamedValues(it, si) || !std::isfinite(si)) return false;
    if (it.AtEnd() || it->named || !io::QueryUnamedValues(it, units) || !it.AtEnd()) return false;
    if (units != Units::kNoUnit && !Units::GetUnitDef(units)) return false;
    read.value = FloatValue(si, units);
    info = read;
    return true;
}

void AppendCopy(io::CBlock& to, const io::CBlock_item& item)
{
    // The cast to the concrete kind selects the matching insertion into the block.
    switch (item.ItemKind()) {
    case io::CBlock_item::kNamedValue: to << static_cast<const io::CBlock_named_value&>(item); break;
    case io::CBlock_item::kFunc: to << static_cast<const io::CBlock_func&>(item); break;
    case io::CBlock_item::kBlock: to << static_cast<const io::CBlock&>(item); break;
    }
}

}  // namespace

Trace::Trace(SolutionPointSet* set, std::initializer_list<const TraceComponent*> components) : set_(set)
{
    for (const TraceComponent* c : components) {
        // The trace owns clones, so the caller's components may be temporaries.
        components_.push_back(c->Clone());
        components_.back()->SetPointSet(set);
    }
    // The name comes from the second component, y. The set makes it unique before the trace is
    // listed.
    const AString& base = components_.size() > 1 ? components_[1]->GetQuantityName() : AString(L"Trace");
    name_ = set_ ? set_->MakeUniqueTraceName(base) : base;
    if (set_) set_->ListTrace(this);
}

Trace::~Trace()
{
    // Last: unlisting the last trace may free the point set.
    if (set_) set_->UnlistTrace(this);
}

void Trace::DetachFromPointSet()
{
    // With set_ null the destructor skips unlisting and so never touches the deleted set.
    set_ = nullptr;
    for (const auto& c : components_) c->SetPointSet(nullptr);
}

TraceComponent* Trace::GetComponent(int index) const
{
    // Out-of-range indexes give null, which is how GetZComponent answers for a 2-D trace.
    return index >= 0 && index < GetComponentCount() ? components_[static_cast<size_t>(index)].get() : nullptr;
}

void Trace::SetCurves(std::vector<CurveRecord> curves, bool accumulate)
{
    if (!accumulate) {
        curves_ = std::move(curves);
        return;
    }
    // Two curves held and three new ones make five, the new ones at the end.
    curves_.reserve(curves_.size() + curves.size());
    for (CurveRecord& c : curves) curves_.push_back(std::move(c));
}

void Trace::BeginPostprocessingUpdate(int message)
{
    // Cleared when the update begins, so a mark set while the trace is being recomputed lasts
    // until the next update.
    dirty_ = false;
    ++updates_;
    lastMessage_ = message;
}

bool Trace::Write(io::CBlock& block) const
{
    block << io::CBlock_named_value(L"Name", io::CBlock_value(name_))
          << io::CBlock_named_value(L"Reuse", io::CBlock_value(reuse_))
          << io::CBlock_named_value(L"Dirty", io::CBlock_value(dirty_));
    for (const auto& c : components_) {
        io::CBlock b(L"TraceComponent");
        c->Write(b);
        block << b;
    }
    if (info_) {
        io::CBlock_func f(L"ExtTraceInfo");
        f << io::CBlock_value(info_->mode) << io::CBlock_value(info_->secondCount) << io::CBlock_value(info_->count)
          << io::CBlock_value(info_->value.GetValue()) << io::CBlock_value(info_->value.GetUnits());
        block << f;
    }
    // Kept items follow the trace's own, so their place among them in the block that was read is
    // not preserved.
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
        if (!OwnsBlockItem(io::CBlock::Item(it)->Name())) AppendCopy(block, *io::CBlock::Item(it));
    return !block.Error();
}

int Trace::Read(const io::CBlock& block)
{
    AString name;
    // Absent flags keep their present values, whereas an absent ExtTraceInfo clears the one held,
    // since info starts empty.
    bool reuse = reuse_, dirty = dirty_;
    std::vector<std::unique_ptr<TraceComponent>> components;
    std::optional<ExtTraceInfo> info;
    io::CBlock kept;
    bool named = false;
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item& item = *io::CBlock::Item(it);
        const AString& key = item.Name();
        if (!IsTraceItem(key)) {
            // Items owned by a derived class are skipped here, leaving them for its own Read.
            if (!OwnsBlockItem(key)) AppendCopy(kept, item);
            continue;
        }
        switch (item.ItemKind()) {
        case io::CBlock_item::kNamedValue: {
            const io::CBlock_value& v = static_cast<const io::CBlock_named_value&>(item).Value();
            // A repeated item overrides the earlier one, so an empty Name after a good one leaves
            // named false. A value that can't be queried falls through to the failure.
            if (key.EqualsNoCase(L"Name") && v.Query(name)) named = !name.IsEmpty();
            else if (key.EqualsNoCase(L"Reuse") && v.Query(reuse)) {}
            else if (key.EqualsNoCase(L"Dirty") && v.Query(dirty)) {}
            else return kReadFailed;
            break;
        }
        case io::CBlock_item::kFunc: {
            ExtTraceInfo read;
            if (!key.EqualsNoCase(L"ExtTraceInfo") || !ReadExtTraceInfo(static_cast<const io::CBlock_func&>(item), read))
                return kReadFailed;
            info = read;
            break;
        }
        case io::CBlock_item::kBlock: {
            AString error;
            if (!key.EqualsNoCase(L"TraceComponent")) return kReadFailed;
            std::unique_ptr<TraceComponent> c = TraceComponent::Read(static_cast<const io::CBlock&>(item), error);
            if (!c) return kReadFailed;
            components.push_back(std::move(c));
            break;
        }
        }
    }
    // Components accumulate in block order and must equal the present number: a 2-D trace refuses
    // a block with three. Nothing in the trace has changed up to this point.
    if (components.size() != components_.size()) return kReadFailed;
    for (auto& c : components) c->SetPointSet(set_);
    // The old components are freed here, so pointers obtained earlier from GetComponent no longer
    // hold.
    components_ = std::move(components);
    if (named) name_ = name;
    reuse_ = reuse;
    dirty_ = dirty;
    info_ = info;
    kept_ = std::move(kept);
    // Without a usable name the old one stays, though everything else has been taken.
    return named ? kReadOk : kReadIncomplete;
}
