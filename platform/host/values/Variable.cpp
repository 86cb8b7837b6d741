/*
 * Keeps named values and finds them by name. A VariableServer owns its variables;
 * VariableNameSpace objects form a chain per thread, and a lookup goes through the servers of the
 * innermost one, then the enclosing ones it inherits from, then the built-in variables and
 * constants. Shared anchors point back at a variable: when it leaves its server they are emptied
 * and remembered weakly under its lower-case name, so that the next variable added under that name
 * takes them over. Evaluation counts its depth per thread, which ends circular definitions with
 * NaN.
 */
#include "platform/host/values/Variable.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "platform/host/values/ValueText.h"

namespace {

// Variables whose texts name each other in a circle would recurse without end.
thread_local int g_evaluationDepth = 0;
constexpr int kMaxEvaluationDepth = 64;

// The destructor counts down, so the depth is right again also when an evaluation leaves by an
// exception.
struct DepthGuard {
    DepthGuard() { ++g_evaluationDepth; }
    ~DepthGuard() { --g_evaluationDepth; }
};

thread_local VariableNameSpace* g_current = nullptr;

}  // namespace

namespace {

std::shared_ptr<VariableAnchor> NewAnchor(Variable* variable)
{
    auto anchor = std::make_shared<VariableAnchor>();
    anchor->variable = variable;
    return anchor;
}

}  // namespace

Variable::Variable(const AString& name, double siValue, int units)
    : name_(name), value_(siValue, units), anchors_{NewAnchor(this)}
{
}

Variable::Variable(const AString& name, const AString& valueText, int units)
    : name_(name), value_(units), anchors_{NewAnchor(this)}
{
    if (!value_.SetValueText(valueText, units))
        value_.SetValue(0.0);
}

Variable::Variable(const AString& name, const Value& value) : name_(name), value_(value), anchors_{NewAnchor(this)} {}

// The copy gets an anchor of its own; whatever holds an anchor of other goes on naming other.
Variable::Variable(const Variable& other)
    : ValueBase(other), name_(other.name_), value_(other.value_), owners_(other.owners_), anchors_{NewAnchor(this)}
{
}

// anchors_ is left alone, so holders of this variable's anchors see the new name and value through
// them.
Variable& Variable::operator=(const Variable& other)
{
    if (this != &other) {
        name_ = other.name_;
        value_ = other.value_;
        owners_ = other.owners_;
    }
    return *this;
}

Variable::~Variable() { Detach(); }

void Variable::GetAnchors(std::vector<std::weak_ptr<VariableAnchor>>& anchors) const
{
    // anchors_ can still hold an anchor that another variable has taken over since this one left
    // its server; such an anchor is not this variable's to give out.
    for (const auto& anchor : anchors_)
        if (anchor->variable == this)
            anchors.push_back(anchor);
}

void Variable::Detach()
{
    // An anchor that names another variable by now must keep its pointer.
    for (const auto& anchor : anchors_)
        if (anchor->variable == this)
            anchor->variable = nullptr;
}

void Variable::Attach(const std::vector<std::shared_ptr<VariableAnchor>>& adopted)
{
    // Anchors that only this variable still holds name it for nobody: they go (not its own).
    for (size_t i = anchors_.size(); i-- > 1;)
        if (anchors_[i].use_count() == 1)
            anchors_.erase(anchors_.begin() + static_cast<std::ptrdiff_t>(i));
    // A variable that was taken out and is added again regains its emptied anchors here, except
    // those that name another variable meanwhile.
    for (const auto& anchor : anchors_)
        if (!anchor->variable)
            anchor->variable = this;
    for (const auto& anchor : adopted) {
        // TakeVacantAnchors can return anchors that the loop above has just filled; they are
        // passed over here, and so is an anchor that names some other variable.
        if (!anchor || anchor->variable)
            continue;
        anchor->variable = this;
        if (std::find(anchors_.begin(), anchors_.end(), anchor) == anchors_.end())
            anchors_.push_back(anchor);
    }
}

double Variable::GetValue() const
{
    if (const FloatValue* number = value_.GetNumber())
        return number->GetValue();  // a constant cannot recurse
    // With a defined by b and b by a, the two evaluate each other until 64 calls are open, and the
    // next one returns NaN.
    if (g_evaluationDepth >= kMaxEvaluationDepth)
        return std::numeric_limits<double>::quiet_NaN();
    DepthGuard guard;
    return value_.GetValue();
}

std::complex<double> Variable::GetComplexValue() const
{
    // The counter is shared with GetValue, so a circle that mixes both calls ends as well; a
    // constant is counted here too.
    if (g_evaluationDepth >= kMaxEvaluationDepth)
        return {std::numeric_limits<double>::quiet_NaN(), 0.0};
    DepthGuard guard;
    return value_.GetComplexValue();
}

void Variable::SetValue(const ValueBase& value)
{
    if (auto* v = dynamic_cast<const Value*>(&value)) {
        value_ = *v;
        return;
    }
    // A constant or expression: keep its text when it reads back, else its number.
    Value copy(value.GetUnits());
    if (value.GetParameterType() == val::kDoubleParam && !dynamic_cast<const Variable*>(&value)) {
        MustWriteUnitsScope units(true);
        // The text is kept when it yields the identical number; NaN equals nothing and so goes on
        // to the number below.
        if (copy.SetValueText(value.GetValueText(), value.GetUnits()) &&
            copy.GetValue() == value.GetValue()) {
            value_ = copy;
            return;
        }
    }
    // A variable, a value that is not real, and a text that reads back differently end here with
    // the present number, so later changes of the source do not follow.
    Value number(value.GetValue(), value.GetUnits());
    value_ = number;
}

void Variable::AddReferencingOwner(const void* owner)
{
    if (owner && std::find(owners_.begin(), owners_.end(), owner) == owners_.end())
        owners_.push_back(owner);
}

void Variable::RemoveReferencingOwner(const void* owner)
{
    owners_.erase(std::remove(owners_.begin(), owners_.end(), owner), owners_.end());
}

void Variable::SendMessage(ReferencingOwnersMsg& message) const
{
    for (const void* o : owners_)
        if (std::find(message.owners.begin(), message.owners.end(), o) == message.owners.end())
            message.owners.push_back(o);
}

AString VariableAttributes::GetAttributeValue(int index) const
{
    auto it = values_.find(index);
    return it == values_.end() ? AString() : it->second;
}

const VariableAttributes* OptiVariable::GetAttributes(int experimentKind) const
{
    auto it = attributes_.find(experimentKind);
    return it == attributes_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------

Variable* VariableServer::ResolveVariable(const AString& name) const
{
    for (const auto& v : variables_)
        if (v->GetName() == name)
            return v.get();
    for (const auto& v : variables_)
        if (v->GetName().EqualsNoCase(name))
            return v.get();
    return nullptr;
}

void VariableServer::GetVariables(std::vector<Variable*>& variables) const
{
    for (const auto& v : variables_)
        variables.push_back(v.get());
}

Variable* VariableServer::AddVariable(std::unique_ptr<Variable> variable)
{
    if (!variable || variable->GetName().empty())
        return nullptr;
    for (const auto& v : variables_)
        if (v->GetName().EqualsNoCase(variable->GetName()))
            return nullptr;
    // The values that named a variable of this name that left the list name this one.
    variable->Attach(TakeVacantAnchors(variable->GetName()));
    variables_.push_back(std::move(variable));
    // The pointer is to the variable itself and stays valid when the list grows; the server
    // remains the owner.
    return variables_.back().get();
}

namespace {

// The entries of the memory of a name: the memory is kept sorted by name in lower case.
template <class Entries>
auto EntriesOf(Entries& entries, const AString& lowerName)
{
    return std::equal_range(entries.begin(), entries.end(), lowerName,
                            [](const auto& a, const auto& b) {
                                // equal_range compares in both directions, name with entry and
                                // entry with name, and the type of the first argument tells which
                                // one it is.
                                if constexpr (std::is_same_v<std::decay_t<decltype(a)>, AString>)
                                    return a < b.first;
                                else
                                    return a.first < b;
                            });
}

}  // namespace

void VariableServer::Remember(const AString& name, std::vector<std::weak_ptr<VariableAnchor>>& anchors)
{
    const AString lower = name.Lower();
    for (const auto& anchor : anchors) {
        const std::shared_ptr<VariableAnchor> held = anchor.lock();
        if (!held)
            continue;
        // The range is looked up anew for each anchor, since inserting invalidates the iterators.
        // Inserting at last keeps the list sorted.
        auto [first, last] = EntriesOf(left_, lower);
        bool seen = false;
        for (auto it = first; it != last; ++it)
            seen = seen || it->second.lock() == held;
        if (!seen)
            left_.emplace(last, lower, held);
    }
}

std::vector<std::shared_ptr<VariableAnchor>> VariableServer::TakeVacantAnchors(const AString& name)
{
    std::vector<std::shared_ptr<VariableAnchor>> vacant;
    auto [first, last] = EntriesOf(left_, name.Lower());
    // Anchors that nothing holds any more, and those handed out, leave the memory.
    const auto kept = std::remove_if(first, last, [&](const auto& entry) {
        std::shared_ptr<VariableAnchor> anchor = entry.second.lock();
        if (anchor && !anchor->variable) {
            vacant.push_back(std::move(anchor));
            return true;
        }
        // An anchor that names a variable stays in the memory, to be handed out when that variable
        // has gone.
        return !anchor;
    });
    left_.erase(kept, last);
    return vacant;
}

void VariableServer::Succeed(VariableServer& previous)
{
    std::vector<std::pair<AString, std::weak_ptr<VariableAnchor>>> entries = std::move(previous.left_);
    previous.left_.clear();
    // The variables `previous` still holds end with it; their anchors stay names of this list.
    for (const auto& v : previous.variables_) {
        // These anchors still point at their variables; TakeVacantAnchors leaves them alone until
        // the variables of previous are destroyed and empty them.
        std::vector<std::weak_ptr<VariableAnchor>> anchors;
        v->GetAnchors(anchors);
        for (auto& anchor : anchors)
            entries.emplace_back(v->GetName().Lower(), std::move(anchor));
    }
    for (auto& entry : left_)
        entries.push_back(std::move(entry));
    left_.clear();
    std::erase_if(entries, [](const auto& entry) { return entry.second.expired(); });
    // Sorting comes before the rebuild, because entries are appended below and EntriesOf needs
    // left_ in order at every step. The sort is stable, so for one name the entries of previous
    // come first.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // One entry per anchor.
    for (auto& entry : entries) {
        auto [first, last] = EntriesOf(left_, entry.first);
        bool seen = false;
        const std::shared_ptr<VariableAnchor> held = entry.second.lock();
        for (auto it = first; it != last; ++it)
            seen = seen || it->second.lock() == held;
        if (!seen)
            left_.push_back(std::move(entry));
    }
}

Variable* VariableServer::AddVariable(const AString& name, const AString& valueText, int units)
{
    return AddVariable(std::make_unique<Variable>(name, valueText, units));
}

Variable* VariableServer::AddVariable(const AString& name, double siValue, int units)
{
    return AddVariable(std::make_unique<Variable>(name, siValue, units));
}

bool VariableServer::RemoveVariable(const AString& name) { return TakeVariable(name) != nullptr; }

std::unique_ptr<Variable> VariableServer::TakeVariable(const AString& name)
{
    for (auto it = variables_.begin(); it != variables_.end(); ++it)
        if ((*it)->GetName().EqualsNoCase(name)) {
            std::unique_ptr<Variable> taken = std::move(*it);
            variables_.erase(it);
            std::vector<std::weak_ptr<VariableAnchor>> anchors;
            // GetAnchors has to run before Detach, because it returns just the anchors that still
            // point at the variable.
            taken->GetAnchors(anchors);
            taken->Detach();
            Remember(taken->GetName(), anchors);
            return taken;
        }
    return nullptr;
}

// ---------------------------------------------------------------------------------------

VariableNameSpace::VariableNameSpace(int inheritOuter, int intrinsics, int)
    : outer_(g_current), inherit_(inheritOuter != 0), intrinsics_(intrinsics != 0)
{
    g_current = this;
}

VariableNameSpace::VariableNameSpace(IVariableServer* server, int inheritOuter, int intrinsics)
    : VariableNameSpace(inheritOuter, intrinsics, 0)
{
    AddVariableServer(server);
}

VariableNameSpace::~VariableNameSpace()
{
    // Name spaces are scoped objects; restore the enclosing one. One that ends before a
    // name space it encloses is taken out of the chain.
    if (g_current == this) {
        g_current = outer_;
        return;
    }
    // With A enclosing B and B current, ending A first links B to the name space outside A.
    for (VariableNameSpace* s = g_current; s; s = s->outer_)
        if (s->outer_ == this) {
            s->outer_ = outer_;
            break;
        }
}

// Null is accepted here and skipped on lookup. The server stays the caller's and has to outlive
// the name space.
void VariableNameSpace::AddVariableServer(IVariableServer* server) { servers_.push_back(server); }

Variable* VariableNameSpace::ResolveVariable(const AString& name) const
{
    // The order is the precedence: servers as added, then the enclosing name space if inherited,
    // then the built-in variables, so a user's variable hides a built-in one of the same name.
    for (IVariableServer* s : servers_)
        if (s)
            if (Variable* v = s->ResolveVariable(name))
                return v;
    if (inherit_ && outer_)
        if (Variable* v = outer_->ResolveVariable(name))
            return v;
    if (intrinsics_ && Value::IsIntrinsicVariableName(name))
        return Value::GetIntrinsicVariable(name);
    return nullptr;
}

void VariableNameSpace::GetVariables(std::vector<Variable*>& variables) const
{
    std::vector<Variable*> all;
    for (IVariableServer* s : servers_)
        if (s)
            s->GetVariables(all);
    // Enclosing name spaces are not listed. For a name found twice the first server wins, as in
    // ResolveVariable, and names already in the list passed in count too.
    for (Variable* v : all) {
        bool seen = false;
        for (Variable* w : variables)
            if (w->GetName().EqualsNoCase(v->GetName()))
                seen = true;
        if (!seen)
            variables.push_back(v);
    }
}

VariableNameSpace* VariableNameSpace::Current() { return g_current; }

Variable* VariableNameSpace::Resolve(const AString& name)
{
    // With a name space current, the flags of its chain decide on built-in variables; without one
    // they are open. Constants are tried last in both cases.
    if (g_current) {
        if (Variable* v = g_current->ResolveVariable(name))
            return v;
    } else if (Value::IsIntrinsicVariableName(name)) {
        return Value::GetIntrinsicVariable(name);
    }
    return Value::FindConstant(name);
}

// ---------------------------------------------------------------------------------------

AutoVariableCreator::AutoVariableCreator(VariableServer* designVariables, VariableServer* projectVariables,
                                         const AString& caption)
    : design_(designVariables), project_(projectVariables), caption_(caption)
{
}

Variable* AutoVariableCreator::ResolveUnknownName(const AString& name)
{
    if (name.empty() || !valtext::IsIdentStart(name[0]))
        return nullptr;
    // "$x" goes to the project list and "x" to the design list; with that list null nothing is
    // created.
    VariableServer* target = name[0] == L'$' ? project_ : design_;
    if (!target)
        return nullptr;
    if (Variable* existing = target->ResolveVariable(name))
        return existing;
    // Starts as 0 without a unit; created_ records the names added here and not those found
    // already.
    Variable* v = target->AddVariable(name, 0.0, Units::kNoUnit);
    if (v)
        created_.push_back(name);
    return v;
}
