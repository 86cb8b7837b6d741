/*
 * Builds menus as trees of items, either from the current module's resources or item by item, and
 * searches, copies and prints them. An item owns its popup, itself a CMenu, so most work recurses
 * through popups. Item images are only pointed to, so the bitmaps must outlive the menus that show
 * them.
 */
#include "platform/mfc/Menu.h"

#include "platform/mfc/ModuleState.h"

// On failure the id and name of an earlier load stay as they were.
BOOL CBitmap::LoadBitmap(UINT id)
{
    const BitmapResource* b = AfxGetResources().FindBitmap(id);
    if (!b) return FALSE;
    m_id = id;
    m_name = b->name ? b->name : L"";
    return TRUE;
}

// Lies outside the unnamed namespaces because CMenu names it as a friend, which lets it fill
// m_items directly. An entry with a child array becomes a popup and its id is not taken over; from
// depth 16 on such an entry becomes a plain item, which bounds the recursion.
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

// Refuses a menu that already counts as made, so DestroyMenu has to come before a second load.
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

// Frees the popups along with the items, so pointers obtained from GetSubMenu, GetItem or FindItem
// are invalid afterwards.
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

// Searches depth first in item order and returns the first match. A popup is never matched itself,
// only the items inside it.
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
    // MF_BYCOMMAND is 0 and cannot be tested as a bit, so whatever lacks MF_BYPOSITION is looked
    // up by command, popups included.
    if (flags & MF_BYPOSITION)
        it = (item < m_items.size()) ? &m_items[item] : nullptr;
    else
        it = FindItemById(item);
    if (!it) return FALSE;
    it->unchecked = unchecked;
    it->checked = checked;
    return TRUE;
}

BOOL CMenu::CreatePopupMenu()
{
    if (m_loaded) return FALSE;
    m_loaded = true;
    return TRUE;
}

BOOL CMenu::InsertMenu(int pos, UINT id, const AString& text)
{
    Item item;
    item.id = id;
    item.text = text;
    return InsertItemCopy(pos, item);
}

namespace {

// Rebuilds popups through InsertItemCopy, which calls back here for each child, so the copy shares
// no popup with the source. The image pointers are shared.
CMenu::Item CopyItem(const CMenu::Item& from, int depth)
{
    CMenu::Item item;
    item.id = from.id;
    item.text = from.text;
    item.unchecked = from.unchecked;
    item.checked = from.checked;
    if (from.popup && depth < 16) {
        item.popup = std::make_unique<CMenu>();
        item.popup->CreatePopupMenu();
        for (int i = 0; i < from.popup->GetMenuItemCount(); ++i)
            item.popup->InsertItemCopy(-1, *from.popup->GetItem(i));
    }
    return item;
}

void DumpMenu(const CMenu& menu, int depth, AString& out)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const CMenu::Item* item = menu.GetItem(i);
        // Two spaces per level: a popup File holding command 5 Open prints as "popup File", then "
        // 5 Open".
        AString line(static_cast<size_t>(depth) * 2, L' ');
        if (item->popup)
            line += AString(L"popup ") + item->text;
        else if (item->id == 0 && item->text.IsEmpty())
            line += AString(L"-");
        else
            line += AString::Format(L"%u %s", item->id, item->text);
        out += line + AString(L"\n");
        if (item->popup) DumpMenu(*item->popup, depth + 1, out);
    }
}

}  // namespace

BOOL CMenu::InsertItemCopy(int pos, const Item& item)
{
    // Copied before m_items changes, because the item may itself lie in this vector and growing it
    // would invalidate the reference.
    Item copy = CopyItem(item, 0);
    if (pos < 0 || pos > GetMenuItemCount())
        m_items.push_back(std::move(copy));
    else
        m_items.insert(m_items.begin() + pos, std::move(copy));
    m_loaded = true;
    return TRUE;
}

BOOL CMenu::RemoveMenu(int pos)
{
    if (pos < 0 || pos >= GetMenuItemCount()) return FALSE;
    m_items.erase(m_items.begin() + pos);
    return TRUE;
}

AString CMenu::Dump() const
{
    AString out;
    DumpMenu(*this, 0, out);
    return out;
}
