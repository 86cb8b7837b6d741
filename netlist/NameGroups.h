// Groups of names joined pairwise (union-find): each name gets a number in the order first
// seen, and a group is represented by the earliest name it holds. Linear in the joins. The
// names are not copied: each must outlive the groups.
#pragma once

#include "platform/host/core/AString.h"

#include <string_view>
#include <unordered_map>
#include <vector>

class CNameGroups {
public:
    // The name's number (a new group of its own when first seen).
    size_t Add(const AString& name)
    {
        auto [it, added] = m_ids.emplace(std::wstring_view(name), m_names.size());
        if (added) {
            m_names.push_back(&name);
            m_parent.push_back(m_parent.size());
        }
        return it->second;
    }
    // Joins the groups of two numbered names; the earlier group's root stays.
    void Join(size_t a, size_t b)
    {
        a = Root(a);
        b = Root(b);
        if (a != b) m_parent[a < b ? b : a] = a < b ? a : b;
    }
    size_t Root(size_t i)
    {
        while (m_parent[i] != i) {
            m_parent[i] = m_parent[m_parent[i]];
            i = m_parent[i];
        }
        return i;
    }
    size_t Size() const { return m_names.size(); }
    const AString& Name(size_t i) const { return *m_names[i]; }

private:
    std::unordered_map<std::wstring_view, size_t> m_ids;
    std::vector<const AString*> m_names;
    std::vector<size_t> m_parent;
};
