// Owner drawing's recorder (what a device context drew, with the pen and brush of the
// moment), the fixed system colours and metrics, and the pointers combo items keep.
#include <gtest/gtest.h>

#include "platform/mfc/Dialog.h"

// Only drawing calls add a record: five of them here give five records, while selecting tools or
// setting text colours adds none.
TEST(DrawRecorder, RecordsFillsOutlinesAndTextsWithTheSelectedTools)
{
    CDC dc;
    dc.FillSolidRect(CRect(0, 0, 100, 20), GetSysColor(COLOR_HIGHLIGHT));
    CPen pen(PS_SOLID, 1, RGB(1, 2, 3));
    CBrush hatch;
    hatch.CreateHatchBrush(HS_CROSS, RGB(9, 8, 7));
    // SelectObject returns the tool it replaces. A fresh context has neither pen nor brush, and
    // the two are held apart, so both first selections give null.
    EXPECT_EQ(dc.SelectObject(&pen), nullptr);
    EXPECT_EQ(dc.SelectObject(&hatch), nullptr);
    dc.Rectangle(CRect(5, 2, 65, 18));
    CBrush hollow;
    ASSERT_TRUE(hollow.CreateStockObject(HOLLOW_BRUSH));
    EXPECT_FALSE(CBrush().CreateStockObject(0));
    EXPECT_EQ(dc.SelectObject(&hollow), &hatch);
    dc.Rectangle(CRect(1, 1, 2, 2));
    // FillRect uses the brush passed to it, so record 3 shows the hatch although the hollow brush
    // is still selected.
    dc.FillRect(CRect(6, 3, 64, 17), &hatch);
    dc.SetTextColor(RGB(4, 5, 6));
    dc.SetBkColor(RGB(7, 7, 7));
    dc.TextOut(77, 2, L"Core");

    const auto& r = dc.GetRecords();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].kind, DrawRecord::FillSolid);
    EXPECT_EQ(r[0].color, RGB(0, 120, 215));
    EXPECT_EQ(r[1].kind, DrawRecord::Rectangle);
    EXPECT_EQ(r[1].rect, CRect(5, 2, 65, 18));
    EXPECT_EQ(r[1].penColor, RGB(1, 2, 3));
    // The hollow brush selected later does not alter this record.
    EXPECT_EQ(r[1].brushStyle, CBrush::Hatched);
    EXPECT_EQ(r[1].hatch, HS_CROSS);
    EXPECT_EQ(r[1].brushColor, RGB(9, 8, 7));
    EXPECT_EQ(r[2].brushStyle, CBrush::Hollow);
    EXPECT_EQ(r[3].kind, DrawRecord::FillBrush);
    EXPECT_EQ(r[3].rect, CRect(6, 3, 64, 17));
    EXPECT_EQ(r[3].hatch, HS_CROSS);
    EXPECT_EQ(r[4].kind, DrawRecord::Text);
    EXPECT_EQ(r[4].at, CPoint(77, 2));
    EXPECT_EQ(r[4].text, L"Core");
    EXPECT_EQ(r[4].color, RGB(4, 5, 6));
    EXPECT_EQ(r[4].background, RGB(7, 7, 7));
}

TEST(DrawRecorder, FixedSystemColoursAndMetrics)
{
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    EXPECT_NE(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOW));
    EXPECT_NE(GetSysColor(COLOR_MENU), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), 3);
    EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(0), 0);
}

TEST(ComboItemData, PointersFollowTheirItems)
{
    CComboBox box;
    int a = 0, b = 0, c = 0;
    box.AddString(L"a");
    box.AddString(L"c");
    // Success is 0 and failure is CB_ERR, so the result must not be tested as a truth value.
    EXPECT_EQ(box.SetItemDataPtr(0, &a), 0);
    box.SetItemDataPtr(1, &c);
    // Inserting at 1 moves "c" to index 2, and its pointer must move with it. Deleting index 0
    // later shifts "b" down to 0 in the same way.
    box.InsertString(1, L"b");
    box.SetItemDataPtr(1, &b);
    EXPECT_EQ(box.GetItemDataPtr(0), &a);
    EXPECT_EQ(box.GetItemDataPtr(1), &b);
    EXPECT_EQ(box.GetItemDataPtr(2), &c);
    box.DeleteString(0);
    EXPECT_EQ(box.GetItemDataPtr(0), &b);
    // Reading past the end gives null, just like an item without a pointer; only the setter
    // reports the bad index.
    EXPECT_EQ(box.GetItemDataPtr(5), nullptr);
    EXPECT_EQ(box.SetItemDataPtr(5, &a), CB_ERR);
    // Clearing must drop the pointers too, or the new item at index 0 would show the one "b" had.
    box.ResetContent();
    box.AddString(L"x");
    EXPECT_EQ(box.GetItemDataPtr(0), nullptr);
}
