// Stands for the platform's tree-view control (CTreeCtrl): items with a text, images, a data
// word, check state and expansion under parents, one selected item, and mouse clicks.
#pragma once

#include "platform/mfc/Dialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

struct CTreeItem;
using HTREEITEM = CTreeItem*;
using DWORD_PTR = std::uintptr_t;

// Places and parents InsertItem takes besides real items.
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFE));
inline HTREEITEM const TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFD));

// Expand: what happens to the item's children.
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;
// Item states (GetItemState).
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_EXPANDED = 0x0020;
// Where a click hit an item.
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;

struct CTreeItem {
    AString text;
    int image = 0;
    int selectedImage = 0;
    DWORD_PTR data = 0;
    bool expanded = false;
    int check = 0;
    CTreeItem* parent = nullptr;
    std::vector<std::unique_ptr<CTreeItem>> children;
};

class CTreeCtrl : public CWnd {
public:
    CTreeCtrl() : CWnd(0, ControlKind::Custom) {}

    // Inserts under parent (TVI_ROOT: at the top) after `after` (an item of the parent,
    // TVI_FIRST, TVI_LAST, or TVI_SORT: before the first sibling whose text sorts after it
    // ignoring case). Null for a parent or place that is not in the tree.
    HTREEITEM InsertItem(const AString& text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(const AString& text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST)
    {
        return InsertItem(text, 0, 0, parent, after);
    }
    // Removes the item with its children (the selection goes when it was among them).
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    UINT GetCount() const;

    // Walking: the first item at the top, an item's first child, next sibling and parent;
    // null at the end. Items that are not in the tree give null.
    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    BOOL ItemHasChildren(HTREEITEM item) const;

    AString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, const AString& text);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    // The check state of a check-box tree (0 clear, 1 ticked).
    BOOL SetCheck(HTREEITEM item, BOOL check = TRUE);
    BOOL GetCheck(HTREEITEM item) const;
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    BOOL Expand(HTREEITEM item, UINT code);
    // Expands the item's parents.
    BOOL EnsureVisible(HTREEITEM item);

    // The selected item (null: none). SelectItem tells the parent of a change of it
    // (onSelChanged); null clears it.
    HTREEITEM GetSelectedItem() const { return m_selected; }
    BOOL SelectItem(HTREEITEM item);

    // Drawing switched off and on (counted pairs are not required: the last call holds).
    void SetRedraw(BOOL redraw = TRUE) { m_redraw = redraw != FALSE; }
    bool IsRedrawOn() const { return m_redraw; }

    // Whether the item is in this tree.
    bool Contains(HTREEITEM item) const;
    // The item at the end of a path of labels from the top, joined by "|"; labels compare
    // with their blanks trimmed. Null when a level is missing.
    HTREEITEM FindItem(const AString& path) const;

    // What a user does: a left click on the item at the part of it that `hit` names
    // (TVHT_...). False when the item is not in the tree or the control is hidden or
    // disabled.
    bool ClickItem(HTREEITEM item, UINT hit);
    // UI drivers: "PATH" clicks the item's label, "check:PATH" its check image,
    // "expand:PATH" and "collapse:PATH" its button when that changes it.
    bool OnDriverSelect(const AString& value) override;

    // The parent's reflection of the selection change (TVN_SELCHANGED), with the new item.
    std::function<void(HTREEITEM)> onSelChanged;
    // Messages the tree sends its parent window (SendMessage); 0 when nobody listens.
    std::function<LRESULT(UINT, WPARAM, LPARAM)> onParentMessage;
    LRESULT SendParentMessage(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // The control's own click handling: the button toggles the item's children, any other
    // part selects the item.
    virtual void OnLButtonDown(HTREEITEM item, UINT hit);

private:
    std::vector<std::unique_ptr<CTreeItem>>* ChildrenOf(HTREEITEM parent);
    const std::vector<std::unique_ptr<CTreeItem>>& SiblingsOf(HTREEITEM item) const;
    // Forgets the item and its children (they are about to go).
    void Forget(HTREEITEM item);

    std::vector<std::unique_ptr<CTreeItem>> m_roots;
    std::unordered_set<HTREEITEM> m_items;  // every item of the tree
    HTREEITEM m_selected = nullptr;
    bool m_redraw = true;
};
