/*
 * Answers fixed system colours and metrics, and turns drawing calls into records instead of
 * pixels. Each drawing call copies the values it uses into a new DrawRecord, so later selections
 * leave earlier records unchanged.
 */
#include "platform/mfc/Gdi.h"

COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_MENU: return RGB(240, 240, 240);
    case COLOR_GRAYTEXT: return RGB(109, 109, 109);
    default: return RGB(0, 0, 0);
    }
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXBORDER: return 1;
    case SM_CXDLGFRAME: return 3;
    case SM_CXFULLSCREEN: return 1920;
    default: return 0;
    }
}

void CDC::FillSolidRect(const CRect& rect, COLORREF color)
{
    DrawRecord r;
    r.kind = DrawRecord::FillSolid;
    r.rect = rect;
    r.color = color;
    m_records.push_back(r);
}

void CDC::FillRect(const CRect& rect, const CBrush* brush)
{
    DrawRecord r;
    r.kind = DrawRecord::FillBrush;
    r.rect = rect;
    // A null brush counts as hollow here, whereas Rectangle takes a missing brush as solid white.
    r.brushStyle = brush ? brush->GetBrushStyle() : CBrush::Hollow;
    r.hatch = brush ? brush->GetHatch() : 0;
    r.brushColor = brush ? brush->GetColor() : 0;
    m_records.push_back(r);
}

// Returns the earlier pen, possibly null, so that the caller can select it again afterwards. Only
// the pointer is kept: the pen must stay alive while Rectangle may read it.
CPen* CDC::SelectObject(CPen* pen)
{
    CPen* was = m_pen;
    m_pen = pen;
    return was;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    CBrush* was = m_brush;
    m_brush = brush;
    return was;
}

BOOL CDC::Rectangle(const CRect& rect)
{
    DrawRecord r;
    r.kind = DrawRecord::Rectangle;
    r.rect = rect;
    r.penStyle = m_pen ? m_pen->GetStyle() : PS_SOLID;
    r.penWidth = m_pen ? m_pen->GetWidth() : 1;
    r.penColor = m_pen ? m_pen->GetColor() : RGB(0, 0, 0);
    r.brushStyle = m_brush ? m_brush->GetBrushStyle() : CBrush::Solid;
    r.hatch = m_brush ? m_brush->GetHatch() : 0;
    r.brushColor = m_brush ? m_brush->GetColor() : RGB(255, 255, 255);
    m_records.push_back(r);
    return TRUE;
}

BOOL CDC::TextOut(int x, int y, const AString& text)
{
    DrawRecord r;
    r.kind = DrawRecord::Text;
    r.at = CPoint(x, y);
    r.text = text;
    // With no colour set, GetSysColor answers COLOR_WINDOWTEXT through its default case, which is
    // black.
    r.color = m_textSet ? m_text : GetSysColor(COLOR_WINDOWTEXT);
    r.background = m_background;
    m_records.push_back(r);
    return TRUE;
}
