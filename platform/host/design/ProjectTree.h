// Stands for the desktop's project tree: which item sits under which, in insertion order,
// which item is selected, and how often each item was asked to refresh. The tree owns no
// item; whoever inserts an item takes it out again before destroying it.
#pragma once

#include "platform/host/design/Item.h"

#include <list>
#include <unordered_map>
#include <vector>

class IDesignInstance;

class CProjectTree {
public:
    CProjectTree() = default;
    CProjectTree(const CProjectTree&) = delete;
    CProjectTree& operator=(const CProjectTree&) = delete;

    // Inserts the item as the last child of `parent` (null: a top item). False for a null
    // item, an item already in the tree, or a parent that is not in the tree.
    bool InsertItem(IItem* item, IItem* parent);
    // Takes the item and everything under it out of the tree; false when it is not there.
    bool RemoveItem(IItem* item);
    // Takes every child of the item (and what is under them) out of the tree.
    void RemoveChildren(IItem* parent);
    bool Contains(const IItem* item) const { return m_nodes.count(const_cast<IItem*>(item)) != 0; }
    // The children of an item (null: the top items), in insertion order.
    std::vector<IItem*> GetChildren(const IItem* parent) const;
    size_t GetChildCount(const IItem* parent) const;
    // The parent of an item in the tree (null for a top item or an item not in the tree).
    IItem* GetParent(const IItem* item) const;
    size_t Size() const { return m_nodes.size(); }

    // The two refresh requests an item's owner makes when the item's object changed:
    // the item's text and icon, then its state. Counted per item; false when not in the tree.
    bool RefreshItem(IItem* item);
    bool UpdateItem(IItem* item);
    int GetRefreshCount(const IItem* item) const;
    int GetUpdateCount(const IItem* item) const;

    void SelectItem(IItem* item) { m_selected = Contains(item) ? item : nullptr; }
    IItem* GetSelectedItem() const { return m_selected; }
    // The design instance an item belongs to: the item itself or its nearest ancestor that
    // is a design instance; null for other items and items not in the tree.
    IDesignInstance* GetOwnerInstance(const IItem* item) const;

    // The tree as indented text: one line per item (its text), two blanks per level.
    AString Dump(const IItem* root = nullptr) const;

private:
    struct Node {
        IItem* parent = nullptr;
        std::list<IItem*> children;
        std::list<IItem*>::iterator self;  // position in the parent's (or top) list
        int refreshes = 0;
        int updates = 0;
    };
    std::list<IItem*>& ChildList(IItem* parent);
    void Erase(IItem* item);
    void DumpInto(const std::list<IItem*>& items, int depth, AString& out) const;

    std::unordered_map<IItem*, Node> m_nodes;
    std::list<IItem*> m_top;
    IItem* m_selected = nullptr;
};
