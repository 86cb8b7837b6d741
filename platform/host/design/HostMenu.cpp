/*
 * Merges one menu's items into another by way of a temporary copy, and finds items by command id.
 */
#include "platform/host/design/HostMenu.h"

int InsertMenuItemsIntoBaseMenu(CMenu& base, const CMenu& items, int position, bool separate)
{
    if (position < 0 || position > base.GetMenuItemCount()) position = base.GetMenuItemCount();
    // Copies first: `items` may be `base` itself.
    std::vector<const CMenu::Item*> source;
    for (int i = 0; i < items.GetMenuItemCount(); ++i) source.push_back(items.GetItem(i));
    if (source.empty()) return 0;
    CMenu copies;
    copies.CreatePopupMenu();
    for (const CMenu::Item* item : source) copies.InsertItemCopy(-1, *item);
    const bool atStart = position == 0, hadAfter = position < base.GetMenuItemCount();
    // With base A, B and item X at position 1, the result is A, separator, X, B: the separator
    // goes in front only.
    if (separate && !atStart) base.InsertMenu(position++, 0, AString());
    for (int i = 0; i < copies.GetMenuItemCount(); ++i) base.InsertItemCopy(position++, *copies.GetItem(i));
    // At position 0 the separator follows the items instead, giving X, separator, A, B; an empty
    // base gets none. Separators added here are not in the returned count.
    if (separate && atStart && hadAfter) base.InsertMenu(position, 0, AString());
    return static_cast<int>(source.size());
}

int FindMenuPosWithID(const CMenu& menu, UINT id)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        if (!menu.GetItem(i)->popup && menu.GetItem(i)->id == id) return i;
    return -1;
}
