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

// Window styles, extended styles and combo box styles.
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD CBS_SORT = 0x0100;
// A child dialog that acts as a control of its parent dialog: its controls join the
// parent's focus and Tab order (placed after the control it was put behind).
constexpr DWORD DS_CONTROL = 0x0400;

// A control of a dialog template; its place (in the dialog's client coordinates) and its
// style bits (a sorted combo box: CBS_SORT) are optional. The text of a combo box lists
// its entries, each ended by "\n" (the box starts with no text and no selection).
struct ControlResource {
    int id;
    ControlKind kind;
    const wchar_t* text;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD style = 0;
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
