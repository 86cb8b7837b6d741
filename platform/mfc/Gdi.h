// Stands for the few GDI pieces dialog controls use when they are asked for their colours
// (COLORREF, solid brushes, a device context's text colour and background mode, system colours)
// and the points and rectangles windows are placed with; owner drawing records what it draws.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/win/WinTypes.h"

#include <vector>

using COLORREF = DWORD;

constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_GRAYTEXT = 17;

// The colour of a system element (the stand-in's fixed scheme: white windows, black text,
// blue highlight with white text, light grey menus, grey disabled text).
COLORREF GetSysColor(int index);

// System metrics, fixed values: SM_CXBORDER 1, SM_CXDLGFRAME 3, SM_CXFULLSCREEN (the width of
// a full-screen window's client area) 1920 (pixels); 0 for others.
constexpr int SM_CXBORDER = 5;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CXFULLSCREEN = 16;
int GetSystemMetrics(int index);

// Hatch styles of a hatched brush, the hollow stock brush and the solid pen style.
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;
constexpr int HOLLOW_BRUSH = 5;
constexpr int PS_SOLID = 0;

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

// A brush: solid, hatched in a colour, or hollow (paints nothing); the handle a colour
// request answers is the brush's address.
class CBrush {
public:
    enum Style { Solid, Hatched, Hollow };
    CBrush() = default;
    explicit CBrush(COLORREF color) : m_color(color), m_created(true) {}
    BOOL CreateSolidBrush(COLORREF color)
    {
        m_color = color;
        m_style = Solid;
        m_created = true;
        return TRUE;
    }
    BOOL CreateHatchBrush(int hatch, COLORREF color)
    {
        m_color = color;
        m_style = Hatched;
        m_hatch = hatch;
        m_created = true;
        return TRUE;
    }
    // Only HOLLOW_BRUSH is offered.
    BOOL CreateStockObject(int index)
    {
        if (index != HOLLOW_BRUSH) return FALSE;
        m_style = Hollow;
        m_color = 0;
        m_created = true;
        return TRUE;
    }
    COLORREF GetColor() const { return m_color; }
    Style GetBrushStyle() const { return m_style; }
    int GetHatch() const { return m_hatch; }
    bool IsCreated() const { return m_created; }

private:
    COLORREF m_color = 0;
    Style m_style = Solid;
    int m_hatch = 0;
    bool m_created = false;
};

class CPen {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color)
    {
        m_style = style;
        m_width = width;
        m_color = color;
        return TRUE;
    }
    int GetStyle() const { return m_style; }
    int GetWidth() const { return m_width; }
    COLORREF GetColor() const { return m_color; }

private:
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_color = 0;
};

// One thing a device context drew: a rectangle filled with a colour or with a brush, a
// rectangle outlined with the selected pen and filled with the selected brush, or a text at
// a position (with the text and background colours of the moment).
struct DrawRecord {
    enum Kind { FillSolid, FillBrush, Rectangle, Text };
    Kind kind = FillSolid;
    CRect rect;
    COLORREF color = 0;  // FillSolid: the fill; Text: the text colour
    COLORREF background = 0;
    int penStyle = PS_SOLID;
    int penWidth = 1;
    COLORREF penColor = 0;
    CBrush::Style brushStyle = CBrush::Solid;
    int hatch = 0;
    COLORREF brushColor = 0;
    CPoint at;
    AString text;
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

    // Drawing: each call adds its record. SelectObject answers the pen or brush selected
    // before (null: the default black pen and white brush).
    COLORREF SetBkColor(COLORREF color)
    {
        COLORREF was = m_background;
        m_background = color;
        return was;
    }
    void FillSolidRect(const CRect& rect, COLORREF color);
    void FillRect(const CRect& rect, const CBrush* brush);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    BOOL Rectangle(const CRect& rect);
    BOOL TextOut(int x, int y, const AString& text);
    const std::vector<DrawRecord>& GetRecords() const { return m_records; }

private:
    COLORREF m_text = 0;
    int m_bkMode = OPAQUE;
    bool m_textSet = false;
    COLORREF m_background = RGB(255, 255, 255);
    CPen* m_pen = nullptr;
    CBrush* m_brush = nullptr;
    std::vector<DrawRecord> m_records;
};

using HDC = CDC*;

// Owner drawing (WM_DRAWITEM): which item of which control to draw, in what state, where.
class CWnd;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODA_DRAWENTIRE = 1;
constexpr UINT ODS_SELECTED = 1;
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;
    CWnd* hwndItem = nullptr;
    HDC hDC = nullptr;
    CRect rcItem;
    void* itemData = nullptr;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

// What a control's colour request is about (the reflected WM_CTLCOLOR's kind).
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_STATIC = 6;

