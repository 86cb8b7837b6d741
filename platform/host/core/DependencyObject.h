// Stands for the host's dependency graph: an object depends on its parents; when an object
// changes, every object that depends on it (directly or through others) is told. A host
// object that has a dependency object offers it through IDependencyHolder.
#pragma once

#include <vector>

#include "platform/host/core/AString.h"

class DependencyObject {
public:
    DependencyObject() = default;
    // Leaves the graph: the object is no parent and no dependent of any object any more.
    virtual ~DependencyObject();
    DependencyObject(const DependencyObject&) = delete;
    DependencyObject& operator=(const DependencyObject&) = delete;

    // Makes `parent` a parent of this object. False, nothing changed, for no parent, for
    // this object itself, for a parent it has already and for an object that depends on
    // this one (the graph would close a loop); `error`, when given, then says why.
    bool AddParent(DependencyObject* parent, AString* error);
    // False when `parent` is none of this object's parents.
    bool RemoveParent(DependencyObject* parent);
    // In the order added.
    const std::vector<DependencyObject*>& GetParents() const { return m_parents; }
    const std::vector<DependencyObject*>& GetDependents() const { return m_dependents; }
    // Whether this object depends on `other`, directly or through its parents.
    bool DependsOn(const DependencyObject* other) const;

    // This object changed: every object that depends on it is told once (OnParentChanged),
    // nearer ones first. An object that leaves the graph meanwhile is not told any more; a
    // change of this object reported while its dependents are being told is part of the
    // same change. The object that changed must outlive the call.
    void NotifyChanged();

protected:
    // Something this object depends on changed.
    virtual void OnParentChanged(DependencyObject& /*changed*/) {}

private:
    // The objects that depend on this one, nearer ones first, each once.
    std::vector<DependencyObject*> CollectDependents() const;

    std::vector<DependencyObject*> m_parents;
    std::vector<DependencyObject*> m_dependents;
    bool m_notifying = false;
};

// The face of a host object that has a dependency object (interface query 24 on the objects
// that answer GetInterface).
class IDependencyHolder {
public:
    virtual ~IDependencyHolder() = default;
    virtual DependencyObject* GetDependencyObject() = 0;
};
