// Stands for the few GDI pieces dialog controls use when they are asked for their colours
// (COLORREF, solid brushes, a device context's text colour and background mode, system colours)
// and the points and rectangles windows are placed with.
#pragma once

#include "platform/win/WinTypes.h"

using COLORREF = DWORD;

constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;

// The colour of a system element (the stand-in's fixed scheme: white windows, black text).
COLORREF GetSysColor(int index);

// A solid brush; the handle a colour request answers is the brush's address.
class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) : m_color(color), m_created(true) {}
    BOOL CreateSolidBrush(COLORREF color)
    {
        m_color = color;
        m_created = true;
        return TRUE;
    }
    COLORREF GetColor() const { return m_color; }
    bool IsCreated() const { return m_created; }

private:
    COLORREF m_color = 0;
    bool m_created = false;
};

using HBRUSH = const CBrush*;

// What a control sets while it answers a colour request.
class CDC {
public:
    COLORREF SetTextColor(COLORREF color)
    {
        COLORREF was = m_text;
        m_text = color;
        m_textSet = true;
        return was;
    }
    int SetBkMode(int mode)
    {
        int was = m_bkMode;
        m_bkMode = mode;
        return was;
    }
    COLORREF GetTextColor() const { return m_text; }
    int GetBkMode() const { return m_bkMode; }
    bool IsTextColorSet() const { return m_textSet; }

private:
    COLORREF m_text = 0;
    int m_bkMode = OPAQUE;
    bool m_textSet = false;
};

// What a control's colour request is about (the reflected WM_CTLCOLOR's kind).
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_STATIC = 6;

struct CPoint {
    int x = 0;
    int y = 0;
    CPoint() = default;
    CPoint(int px, int py) : x(px), y(py) {}
    bool operator==(const CPoint&) const = default;
};

struct CSize {
    int cx = 0;
    int cy = 0;
    CSize() = default;
    CSize(int w, int h) : cx(w), cy(h) {}
    bool operator==(const CSize&) const = default;
};

// A rectangle; right and bottom lie just outside it.
struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    CRect() = default;
    CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CPoint TopLeft() const { return CPoint(left, top); }
    void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    bool operator==(const CRect&) const = default;
};
