#include "platform/mfc/Menu.h"

#include "platform/mfc/ModuleState.h"

BOOL CBitmap::LoadBitmap(UINT id)
{
    const BitmapResource* b = AfxGetResources().FindBitmap(id);
    if (!b) return FALSE;
    m_id = id;
    m_name = b->name ? b->name : L"";
    return TRUE;
}

struct MenuBuilder {
    static void Fill(CMenu& menu, const MenuItemResource* items, std::size_t count, int depth)
    {
        for (std::size_t i = 0; i < count; ++i) {
            CMenu::Item item;
            item.text = items[i].text ? items[i].text : L"";
            if (items[i].items && depth < 16) {
                item.popup = std::make_unique<CMenu>();
                item.popup->m_loaded = true;
                Fill(*item.popup, items[i].items, items[i].count, depth + 1);
            } else {
                item.id = items[i].id;
            }
            menu.m_items.push_back(std::move(item));
        }
    }
};

BOOL CMenu::LoadMenu(UINT id)
{
    if (m_loaded) return FALSE;
    const MenuResource* r = AfxGetResources().FindMenu(id);
    if (!r) return FALSE;
    MenuBuilder::Fill(*this, r->items, r->count, 0);
    m_loaded = true;
    m_resourceId = id;
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_loaded) return FALSE;
    m_items.clear();
    m_loaded = false;
    m_resourceId = 0;
    return TRUE;
}

UINT CMenu::GetMenuItemID(int pos) const
{
    const Item* it = GetItem(pos);
    if (!it) return 0;
    return it->popup ? 0xFFFFFFFFu : it->id;
}

CMenu* CMenu::GetSubMenu(int pos) const
{
    const Item* it = GetItem(pos);
    return it ? it->popup.get() : nullptr;
}

AString CMenu::GetMenuString(int pos) const
{
    const Item* it = GetItem(pos);
    return it ? it->text : AString();
}

const CMenu::Item* CMenu::GetItem(int pos) const
{
    if (pos < 0 || pos >= GetMenuItemCount()) return nullptr;
    return &m_items[static_cast<std::size_t>(pos)];
}

CMenu::Item* CMenu::FindItemById(UINT id)
{
    for (auto& it : m_items) {
        if (it.popup) {
            if (Item* found = it.popup->FindItemById(id)) return found;
        } else if (it.id == id) {
            return &it;
        }
    }
    return nullptr;
}

const CMenu::Item* CMenu::FindItem(UINT id) const { return const_cast<CMenu*>(this)->FindItemById(id); }

BOOL CMenu::SetMenuItemBitmaps(UINT item, UINT flags, const CBitmap* unchecked, const CBitmap* checked)
{
    Item* it = nullptr;
    if (flags & MF_BYPOSITION)
        it = (item < m_items.size()) ? &m_items[item] : nullptr;
    else
        it = FindItemById(item);
    if (!it) return FALSE;
    it->unchecked = unchecked;
    it->checked = checked;
    return TRUE;
}
