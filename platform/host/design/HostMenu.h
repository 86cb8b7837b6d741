// Stands for the host's menu helpers that products use to merge their menu resources into
// the menus the host builds (context menus of tree items, the design's main menu).
#pragma once

#include "platform/mfc/Menu.h"

// Inserts copies of every item of `items` into `base` before `position` (at the end when
// out of range), in order. With `separate`, a separator goes between the entries `base`
// already has and the inserted ones. Answers the number of items inserted.
int InsertMenuItemsIntoBaseMenu(CMenu& base, const CMenu& items, int position, bool separate = false);

// The position of the top-level item with the command id, or -1 when there is none.
int FindMenuPosWithID(const CMenu& menu, UINT id);
