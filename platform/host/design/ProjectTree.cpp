/*
 * Keeps the project tree as a map from item to node, where a node holds its parent, its ordered
 * children and its own position in the parent's list. Top-level items have a null parent and live
 * in a separate list. Insertion and removal must keep the map and the child lists in step, because
 * lookups go through the map and dumps through the lists. The tree stores plain pointers and does
 * not delete the items.
 */
#include "platform/host/design/ProjectTree.h"

#include "platform/host/core/ControlCharacter.h"

// A null parent means the top level. An unknown parent makes at() throw, so callers check it
// first.
std::list<IItem*>& CProjectTree::ChildList(IItem* parent)
{
    return parent ? m_nodes.at(parent).children : m_top;
}

bool CProjectTree::InsertItem(IItem* item, IItem* parent)
{
    // An item can stand in the tree only once, and its parent must have been inserted before it.
    if (!item || Contains(item) || (parent && !Contains(parent))) return false;
    std::list<IItem*>& list = ChildList(parent);
    Node node;
    node.parent = parent;
    // A std::list iterator stays valid while other items come and go, so removal needs no search.
    node.self = list.insert(list.end(), item);
    m_nodes.emplace(item, std::move(node));
    return true;
}

// Drops the records of the item and everything below it, but does not touch the parent's child
// list; RemoveItem unlinks the item there first.
void CProjectTree::Erase(IItem* item)
{
    auto it = m_nodes.find(item);
    if (it == m_nodes.end()) return;
    // Depth first, without recursion: a deep tree cannot overflow the stack.
    std::vector<IItem*> pending(it->second.children.begin(), it->second.children.end());
    while (!pending.empty()) {
        IItem* child = pending.back();
        pending.pop_back();
        auto c = m_nodes.find(child);
        if (c == m_nodes.end()) continue;
        // The children are queued before their parent's node is erased, since the list goes with
        // the node. The selection is cleared as well if it pointed at an erased item.
        pending.insert(pending.end(), c->second.children.begin(), c->second.children.end());
        if (m_selected == child) m_selected = nullptr;
        m_nodes.erase(c);
    }
    if (m_selected == item) m_selected = nullptr;
    m_nodes.erase(it);
}

bool CProjectTree::RemoveItem(IItem* item)
{
    auto it = m_nodes.find(item);
    if (it == m_nodes.end()) return false;
    // This must precede Erase, which destroys the node holding both the parent and the list
    // position.
    ChildList(it->second.parent).erase(it->second.self);
    Erase(item);
    return true;
}

void CProjectTree::RemoveChildren(IItem* parent)
{
    if (parent && !Contains(parent)) return;
    // RemoveItem unlinks the front item each time, so the list shrinks by one per round until it
    // is empty.
    std::list<IItem*>& list = ChildList(parent);
    while (!list.empty()) RemoveItem(list.front());
}

std::vector<IItem*> CProjectTree::GetChildren(const IItem* parent) const
{
    if (!parent) return std::vector<IItem*>(m_top.begin(), m_top.end());
    auto it = m_nodes.find(const_cast<IItem*>(parent));
    if (it == m_nodes.end()) return {};
    return std::vector<IItem*>(it->second.children.begin(), it->second.children.end());
}

size_t CProjectTree::GetChildCount(const IItem* parent) const
{
    if (!parent) return m_top.size();
    auto it = m_nodes.find(const_cast<IItem*>(parent));
    return it == m_nodes.end() ? 0 : it->second.children.size();
}

IItem* CProjectTree::GetParent(const IItem* item) const
{
    auto it = m_nodes.find(const_cast<IItem*>(item));
    return it == m_nodes.end() ? nullptr : it->second.parent;
}

bool CProjectTree::RefreshItem(IItem* item)
{
    auto it = m_nodes.find(item);
    if (it == m_nodes.end()) return false;
    // Only a counter changes here; GetRefreshCount reads it back, and it is lost when the item is
    // removed.
    ++it->second.refreshes;
    return true;
}

bool CProjectTree::UpdateItem(IItem* item)
{
    auto it = m_nodes.find(item);
    if (it == m_nodes.end()) return false;
    ++it->second.updates;
    return true;
}

int CProjectTree::GetRefreshCount(const IItem* item) const
{
    auto it = m_nodes.find(const_cast<IItem*>(item));
    return it == m_nodes.end() ? 0 : it->second.refreshes;
}

int CProjectTree::GetUpdateCount(const IItem* item) const
{
    auto it = m_nodes.find(const_cast<IItem*>(item));
    return it == m_nodes.end() ? 0 : it->second.updates;
}

void CProjectTree::DumpInto(const std::list<IItem*>& items, int depth, AString& out) const
{
    // Each level adds two spaces, so an item at depth 3 is indented by six.
    for (IItem* item : items) {
        // An item's text shows its control characters as escapes: each item is one line.
        out += AString(static_cast<size_t>(depth) * 2, L' ') + EscapeControlCharacters(item->GetItemText()) + AString(L"\n");
        DumpInto(m_nodes.at(item).children, depth + 1, out);
    }
}

// A null root lists the whole tree, a known root starts unindented with its children at depth 1,
// and an unknown root gives empty text.
AString CProjectTree::Dump(const IItem* root) const
{
    AString out;
    if (!root) {
        DumpInto(m_top, 0, out);
    } else if (Contains(root)) {
        out += EscapeControlCharacters(const_cast<IItem*>(root)->GetItemText()) + AString(L"\n");
        DumpInto(m_nodes.at(const_cast<IItem*>(root)).children, 1, out);
    }
    return out;
}
