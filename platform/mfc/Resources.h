// Stands for the resource section of a module (menus, dialog templates, bitmaps):
// here plain tables that the module compiles in and hands to its module state.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>

// One menu item; a popup when it has items of its own.
struct MenuItemResource {
    UINT id;
    const wchar_t* text;
    const MenuItemResource* items = nullptr;
    std::size_t count = 0;
};

struct MenuResource {
    UINT id;
    const MenuItemResource* items;
    std::size_t count;
};

// Custom: a control the dialog's class supplies (a grid, ...) by subclassing it; until
// then a plain window that can take the focus.
enum class ControlKind { Static, GroupBox, PushButton, DefPushButton, CheckBox, RadioButton, Edit, ComboBox, DropList, Custom };

struct ControlResource {
    int id;
    ControlKind kind;
    const wchar_t* text;
};

struct DialogResource {
    UINT id;
    const wchar_t* title;
    const ControlResource* controls;
    std::size_t count;
};

struct BitmapResource {
    UINT id;
    const wchar_t* name;
};

struct ResourceTable {
    const MenuResource* menus = nullptr;
    std::size_t menuCount = 0;
    const DialogResource* dialogs = nullptr;
    std::size_t dialogCount = 0;
    const BitmapResource* bitmaps = nullptr;
    std::size_t bitmapCount = 0;

    const MenuResource* FindMenu(UINT id) const;
    const DialogResource* FindDialog(UINT id) const;
    const BitmapResource* FindBitmap(UINT id) const;
};

#define TARVIC_COUNT(a) (sizeof(a) / sizeof((a)[0]))
