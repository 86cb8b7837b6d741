#include "platform/host/report/PointSet.h"

#include <cmath>

const SimValueContext& TraceComponent::GetSimValueContext() const { return owner_->GetSimValueContext(); }

SolutionPointSet::SolutionPointSet(IDesignInstance* instance, long version, const SimValueContext& context)
    : instance_(instance), version_(version), context_(context)
{
}

SolutionPointSet::~SolutionPointSet()
{
    for (Subsweep* s : subsweeps_) delete s;
}

void SolutionPointSet::AddSubsweep(const Subsweep& subsweep) { subsweeps_.push_back(new Subsweep(subsweep)); }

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
    for (const auto& t : traces_) t->GetSimValue()->ClearValues();
}

TraceComponent* SolutionPointSet::AddTrace(std::unique_ptr<SimValue> value)
{
    if (!value) return nullptr;
    traces_.push_back(std::make_unique<TraceComponent>(this, std::move(value)));
    return traces_.back().get();
}

void SolutionPointSet::WriteSubsweep(io::CBlock& block, const Subsweep& subsweep)
{
    block << io::CBlock_named_value(L"Name", io::CBlock_value(subsweep.name));
    if (subsweep.sweep) block << io::CBlock_named_value(L"Sweep", io::CBlock_value(subsweep.sweep->GetName()));
    io::CBlock_func values(L"Values");
    for (double v : subsweep.values) values << io::CBlock_value(v);
    block << values;
}

bool SolutionPointSet::ReadSubsweep(const io::CBlock& block, const SweepFinder& findSweep, Subsweep& subsweep,
                                    AString& error)
{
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
    if (values->Size() > Sweep::kMaxPoints) {
        error = L"Subsweep '" + read.name + L"': too many values";
        return false;
    }
    read.values.reserve(values->Size());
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
        read.sweep = findSweep ? findSweep(sweepName) : nullptr;
    }
    subsweep = std::move(read);
    return true;
}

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
    auto set = std::make_unique<SolutionPointSet>(nullptr, version, context);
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
