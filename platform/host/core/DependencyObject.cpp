/*
 * Maintains a graph of objects that depend on one another and tells the dependents when an object
 * changes. Each link is stored at both ends as plain pointers that own nothing, so adding,
 * removing and destroying must update both lists. AddParent keeps the graph free of loops by
 * walking up through DependsOn, while NotifyChanged walks down through CollectDependents.
 */
#include "platform/host/core/DependencyObject.h"

#include <algorithm>

namespace {

void Erase(std::vector<DependencyObject*>& list, const DependencyObject* object)
{
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
}

bool Contains(const std::vector<DependencyObject*>& list, const DependencyObject* object)
{
    return std::find(list.begin(), list.end(), object) != list.end();
}

}  // namespace

// Unlinks the object from both sides so that no neighbour keeps a pointer to it; dependents simply
// lose this parent and are not notified.
DependencyObject::~DependencyObject()
{
    for (DependencyObject* parent : m_parents) Erase(parent->m_dependents, this);
    for (DependencyObject* dependent : m_dependents) Erase(dependent->m_parents, this);
}

bool DependencyObject::AddParent(DependencyObject* parent, AString* error)
{
    // The null test must come first, as the loop test calls the parent. If B depends on A, adding
    // B as a parent of A is refused because B.DependsOn(A) holds.
    const wchar_t* why = nullptr;
    if (!parent)
        why = L"No parent was given.";
    else if (parent == this)
        why = L"An object cannot depend on itself.";
    else if (Contains(m_parents, parent))
        why = L"The object depends on that parent already.";
    else if (parent->DependsOn(this))
        why = L"The parent depends on the object: the dependency would close a loop.";
    if (why) {
        if (error) *error = AString(why);
        return false;
    }
    m_parents.push_back(parent);
    parent->m_dependents.push_back(this);
    return true;
}

bool DependencyObject::RemoveParent(DependencyObject* parent)
{
    if (!parent || !Contains(m_parents, parent)) return false;
    Erase(m_parents, parent);
    Erase(parent->m_dependents, this);
    return true;
}

bool DependencyObject::DependsOn(const DependencyObject* other) const
{
    if (!other) return false;
    // Every object this one depends on, nearer ones first, each once.
    std::vector<const DependencyObject*> reached{this};
    // The list grows while it is walked, so it is indexed: push_back may move its storage and
    // invalidate iterators.
    for (size_t i = 0; i < reached.size(); ++i) {
        const std::vector<DependencyObject*>& parents = reached[i]->m_parents;
        for (const DependencyObject* parent : parents) {
            if (parent == other) return true;
            if (std::find(reached.begin(), reached.end(), parent) == reached.end()) reached.push_back(parent);
        }
    }
    return false;
}

std::vector<DependencyObject*> DependencyObject::CollectDependents() const
{
    std::vector<DependencyObject*> found;
    // Round 0 looks at this object and round i at found[i - 1], hence the <=. If B and C depend on
    // A, and D on both, round 0 finds B and C, round 1 adds D and round 2 skips it as known.
    for (size_t i = 0; i <= found.size(); ++i) {
        const DependencyObject* from = i == 0 ? this : found[i - 1];
        for (DependencyObject* dependent : from->m_dependents)
            if (!Contains(found, dependent)) found.push_back(dependent);
    }
    return found;
}

void DependencyObject::NotifyChanged()
{
    // A handler that calls this again on the same object returns here, which prevents endless
    // recursion.
    if (m_notifying) return;
    m_notifying = true;
    std::vector<DependencyObject*> told;
    for (;;) {
        // Walked again before each call: a handler may take objects out of the graph (or
        // destroy them), and those are told no more.
        const std::vector<DependencyObject*> now = CollectDependents();
        // Objects already told are compared by pointer only, so one destroyed since is not
        // touched. A dependent linked in by a handler turns up in the next walk and is told too.
        auto next = std::find_if(now.begin(), now.end(), [&](DependencyObject* d) { return !Contains(told, d); });
        if (next == now.end()) break;
        told.push_back(*next);
        (*next)->OnParentChanged(*this);
    }
    m_notifying = false;
}
