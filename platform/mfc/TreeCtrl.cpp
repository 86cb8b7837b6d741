/*
 * Keeps a tree of labelled items, owned level by level through unique_ptr, with raw pointers to
 * the items serving as handles. Beside the tree, m_items holds the address of each live item; a
 * handle from outside is looked up there before it is followed, and an unknown one gets a plain
 * failure value. Inserting and deleting must therefore update both. Clicks and driver commands end
 * in OnLButtonDown, which expands or selects; selecting opens the ancestors and then calls
 * onSelChanged.
 */
#include "platform/mfc/TreeCtrl.h"

#include <algorithm>

std::vector<std::unique_ptr<CTreeItem>>* CTreeCtrl::ChildrenOf(HTREEITEM parent)
{
    if (parent == TVI_ROOT || parent == nullptr) return &m_roots;
    return Contains(parent) ? &parent->children : nullptr;
}

const std::vector<std::unique_ptr<CTreeItem>>& CTreeCtrl::SiblingsOf(HTREEITEM item) const
{
    return item->parent ? item->parent->children : m_roots;
}

bool CTreeCtrl::Contains(HTREEITEM item) const { return item && m_items.count(item) > 0; }

// Answers null, with nothing inserted, when the parent is not in the tree or `after` is not one of
// its children.
HTREEITEM CTreeCtrl::InsertItem(const AString& text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after)
{
    auto* siblings = ChildrenOf(parent);
    if (!siblings) return nullptr;
    auto at = siblings->end();
    if (after == TVI_FIRST) {
        at = siblings->begin();
    } else if (after == TVI_SORT) {
        // Finds the first sibling that sorts after the text, so equal labels keep their order of
        // insertion and "b" goes between "a" and "c". The result is sorted only if the siblings
        // already were.
        at = std::find_if(siblings->begin(), siblings->end(),
                          [&](const auto& sibling) { return text.CompareNoCase(sibling->text) < 0; });
    } else if (after != TVI_LAST) {
        at = std::find_if(siblings->begin(), siblings->end(), [&](const auto& sibling) { return sibling.get() == after; });
        if (at == siblings->end()) return nullptr;
        ++at;
    }
    auto item = std::make_unique<CTreeItem>();
    item->text = text;
    item->image = image;
    item->selectedImage = selectedImage;
    // Top-level items carry a null parent, which ends the upward walk in EnsureVisible and sends
    // SiblingsOf to m_roots.
    item->parent = parent == TVI_ROOT ? nullptr : parent;
    // Taken before the move; the item stays at this address when the vector grows, so the handle
    // remains valid.
    HTREEITEM handle = item.get();
    siblings->insert(at, std::move(item));
    m_items.insert(handle);
    Invalidate();
    return handle;
}

// Takes the item and its descendants out of m_items, children first, and clears the selection if
// it was among them. onSelChanged is not called for that.
void CTreeCtrl::Forget(HTREEITEM item)
{
    for (const auto& child : item->children) Forget(child.get());
    m_items.erase(item);
    if (m_selected == item) m_selected = nullptr;
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item)
{
    if (item == TVI_ROOT) return DeleteAllItems();
    if (!Contains(item)) return FALSE;
    // Must come before the erase, which frees the subtree that Forget walks.
    Forget(item);
    auto& siblings = item->parent ? item->parent->children : m_roots;
    siblings.erase(std::find_if(siblings.begin(), siblings.end(), [&](const auto& s) { return s.get() == item; }));
    Invalidate();
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    m_items.clear();
    m_roots.clear();
    m_selected = nullptr;
    Invalidate();
    return TRUE;
}

UINT CTreeCtrl::GetCount() const { return static_cast<UINT>(m_items.size()); }

HTREEITEM CTreeCtrl::GetRootItem() const { return m_roots.empty() ? nullptr : m_roots.front().get(); }

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const
{
    if (item == TVI_ROOT) return GetRootItem();
    return Contains(item) && !item->children.empty() ? item->children.front().get() : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const
{
    if (!Contains(item)) return nullptr;
    const auto& siblings = SiblingsOf(item);
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& s) { return s.get() == item; });
    return it != siblings.end() && it + 1 != siblings.end() ? (it + 1)->get() : nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const { return Contains(item) ? item->parent : nullptr; }

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const { return Contains(item) && !item->children.empty(); }

AString CTreeCtrl::GetItemText(HTREEITEM item) const { return Contains(item) ? item->text : AString(); }

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const AString& text)
{
    if (!Contains(item)) return FALSE;
    item->text = text;
    Invalidate();
    return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const
{
    if (!Contains(item)) return FALSE;
    image = item->image;
    selectedImage = item->selectedImage;
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const { return Contains(item) ? item->data : 0; }

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data)
{
    if (!Contains(item)) return FALSE;
    item->data = data;
    return TRUE;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM item, BOOL check)
{
    if (!Contains(item)) return FALSE;
    item->check = check ? 1 : 0;
    Invalidate();
    return TRUE;
}

BOOL CTreeCtrl::GetCheck(HTREEITEM item) const { return Contains(item) && item->check ? TRUE : FALSE; }

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const
{
    if (!Contains(item)) return 0;
    UINT state = 0;
    if (item->expanded) state |= TVIS_EXPANDED;
    if (item == m_selected) state |= TVIS_SELECTED;
    return state & mask;
}

// An item without children can be expanded too; TRUE means that the code was known, not that the
// state changed.
BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code)
{
    if (!Contains(item)) return FALSE;
    const bool was = item->expanded;
    switch (code) {
    case TVE_EXPAND: item->expanded = true; break;
    case TVE_COLLAPSE: item->expanded = false; break;
    case TVE_TOGGLE: item->expanded = !item->expanded; break;
    default: return FALSE;
    }
    if (was != item->expanded) Invalidate();
    return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item)
{
    if (!Contains(item)) return FALSE;
    // Only the ancestors open, the item's own state stays: for c under b under a, b and a are
    // expanded.
    for (HTREEITEM up = item->parent; up; up = up->parent) up->expanded = true;
    return TRUE;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item)
{
    if (item && !Contains(item)) return FALSE;
    if (item == m_selected) return TRUE;
    m_selected = item;
    if (item) EnsureVisible(item);
    Invalidate();
    // Called last, so a handler sees the new selection and the opened ancestors.
    if (onSelChanged) onSelChanged(item);
    return TRUE;
}

// Walks down one level for each label between bars. For "a|b", of size 3, the first label ends at
// 1, the second runs from 2 to 3, and start 4 ends the loop. On each level the first match is
// taken, with no return to a later sibling of the same name.
HTREEITEM CTreeCtrl::FindItem(const AString& path) const
{
    const std::vector<std::unique_ptr<CTreeItem>>* level = &m_roots;
    HTREEITEM found = nullptr;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(L'|', start);
        if (end == AString::npos) end = path.size();
        const AString label = AString(path.substr(start, end - start)).Trimmed();
        auto it = std::find_if(level->begin(), level->end(),
                               [&](const auto& item) { return item->text.Trimmed() == label; });
        if (it == level->end()) return nullptr;
        found = it->get();
        level = &found->children;
        start = end + 1;
    }
    return found;
}

// Hits other than the expand button, the state icon included, select the item here.
void CTreeCtrl::OnLButtonDown(HTREEITEM item, UINT hit)
{
    if (hit == TVHT_ONITEMBUTTON)
        Expand(item, TVE_TOGGLE);
    else
        SelectItem(item);
}

bool CTreeCtrl::ClickItem(HTREEITEM item, UINT hit)
{
    if (!Contains(item) || !IsWindowVisible() || !IsWindowEnabled()) return false;
    OnLButtonDown(item, hit);
    return true;
}

bool CTreeCtrl::OnDriverSelect(const AString& value)
{
    struct Prefix {
        const wchar_t* text;
        UINT hit;
        int expand;  // -1 any, 1 must expand, 0 must collapse
    };
    const Prefix prefixes[] = {{L"check:", TVHT_ONITEMSTATEICON, -1},
                               {L"expand:", TVHT_ONITEMBUTTON, 1},
                               {L"collapse:", TVHT_ONITEMBUTTON, 0}};
    for (const Prefix& p : prefixes) {
        const AString prefix(p.text);
        if (value.compare(0, prefix.size(), prefix) != 0) continue;
        HTREEITEM item = FindItem(AString(value.substr(prefix.size())));
        if (!item) return false;
        // The click only toggles, so the command is refused when the item has no children or is
        // already in the wanted state; "expand:" on an open item would otherwise close it.
        if (p.expand >= 0 && (item->children.empty() || item->expanded == (p.expand == 1))) return false;
        return ClickItem(item, p.hit);
    }
    HTREEITEM item = FindItem(value);
    return item && ClickItem(item, TVHT_ONITEMLABEL);
}

LRESULT CTreeCtrl::SendParentMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return onParentMessage ? onParentMessage(message, wParam, lParam) : 0;
}
