// Stands for MFC menus (CMenu) and bitmaps (CBitmap): a menu is loaded from a menu
// resource of the current module state and keeps its items and item images.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/win/WinTypes.h"

#include <memory>
#include <vector>

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;

class CBitmap {
public:
    // Loads bitmap resource id of the current module state; false when absent.
    BOOL LoadBitmap(UINT id);
    UINT GetId() const { return m_id; }
    const AString& GetName() const { return m_name; }
    bool IsLoaded() const { return m_id != 0; }

private:
    UINT m_id = 0;
    AString m_name;
};

class CMenu {
public:
    struct Item {
        UINT id = 0; // 0 for popups
        AString text;
        std::unique_ptr<CMenu> popup;
        const CBitmap* unchecked = nullptr;
        const CBitmap* checked = nullptr;
    };

    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // Loads menu resource id of the current module state; false when absent or loaded.
    BOOL LoadMenu(UINT id);
    BOOL DestroyMenu();
    bool IsLoaded() const { return m_loaded; }
    UINT GetResourceId() const { return m_resourceId; }

    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
    // The command of the item at pos; 0xFFFFFFFF for a popup, 0 when out of range.
    UINT GetMenuItemID(int pos) const;
    CMenu* GetSubMenu(int pos) const;
    AString GetMenuString(int pos) const;
    // The item of a command anywhere in the menu, or null.
    const Item* FindItem(UINT id) const;
    const Item* GetItem(int pos) const;
    // Sets the images of a command's item (MF_BYCOMMAND) or of the item at a position.
    BOOL SetMenuItemBitmaps(UINT item, UINT flags, const CBitmap* unchecked, const CBitmap* checked);

    // An empty menu that items can be added to.
    BOOL CreatePopupMenu();
    // Inserts a command item (id 0 with no text: a separator) before `pos` (at the end when
    // `pos` is out of range); the menu counts as made from then on.
    BOOL InsertMenu(int pos, UINT id, const AString& text);
    BOOL AppendMenu(UINT id, const AString& text) { return InsertMenu(-1, id, text); }
    // Inserts a copy of an item (with its popup) before `pos` (at the end when out of range).
    BOOL InsertItemCopy(int pos, const Item& item);
    BOOL RemoveMenu(int pos);
    // The menu as text: one line per item ("id text", "-" for a separator), popups indented.
    AString Dump() const;

private:
    Item* FindItemById(UINT id);
    std::vector<Item> m_items;
    bool m_loaded = false;
    UINT m_resourceId = 0;

    friend struct MenuBuilder;
};
