// Stands for the window messages and key codes dialog controls see before their dialog
// does (MSG, WM_KEYDOWN, virtual-key codes) and the keyboard state (GetKeyState).
#pragma once

#include "platform/win/WinTypes.h"

#include <cstdint>

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using SHORT = short;

constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_CHAR = 0x0102;

constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;

class CWnd;

// One message as the message loop hands it to PreTranslateMessage: the window it is for.
struct MSG {
    CWnd* hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Negative while the key is held down.
SHORT GetKeyState(int virtualKey);
// UI drivers press and release keys (Shift around a Shift+Tab).
void SetKeyDown(int virtualKey, bool down);

// Holds a key down for one scope.
class CKeyHeld {
public:
    explicit CKeyHeld(int virtualKey, bool held = true) : m_key(virtualKey), m_held(held)
    {
        if (m_held) SetKeyDown(m_key, true);
    }
    ~CKeyHeld()
    {
        if (m_held) SetKeyDown(m_key, false);
    }
    CKeyHeld(const CKeyHeld&) = delete;
    CKeyHeld& operator=(const CKeyHeld&) = delete;

private:
    int m_key;
    bool m_held;
};
