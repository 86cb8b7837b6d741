/*
 * Tests CBrevixGrid through its public methods, each test on a grid of its own. Where events
 * matter, a handler records them and the whole list is compared at the end, so a missing, extra or
 * reordered event fails the test. Rows and columns count from 0, and -1 stands for none.
 */
#include <gtest/gtest.h>

#include "platform/host/ui/BrevixGrid.h"

TEST(BrevixGrid, RowsCellsSelectionAndEditing)
{
    CBrevixGrid grid;
    grid.SetColumns({L"A", L"B"});
    EXPECT_EQ(grid.AddRow(), 0);
    EXPECT_EQ(grid.AddRow(), 1);
    EXPECT_EQ(grid.AddRow(), 2);
    EXPECT_TRUE(grid.SetCellText(1, 1, L"x"));
    // Row 3 and column 2 are the first indexes past a grid of three rows and two columns.
    EXPECT_FALSE(grid.SetCellText(3, 0, L"y"));
    EXPECT_FALSE(grid.SetCellText(0, 2, L"y"));
    EXPECT_EQ(grid.GetCellText(1, 1), L"x");
    EXPECT_EQ(grid.GetCellText(9, 9), L"");

    std::vector<std::vector<int>> events;
    grid.SetEventHandler([&](int id, int row, int column) { events.push_back({id, row, column}); });
    EXPECT_TRUE(grid.ClickCell(2, 1));
    EXPECT_EQ(grid.GetSelectedRow(), 2);
    EXPECT_EQ(events, (std::vector<std::vector<int>>{{4, 2, 1}}));
    EXPECT_TRUE(grid.TypeIntoCell(2, 0, L"z"));
    EXPECT_EQ(grid.GetEditRow(), 2);

    // Deleting a row above moves the selection and the edited cell up with their row.
    EXPECT_TRUE(grid.DeleteRow(0));
    EXPECT_EQ(grid.GetSelectedRow(), 1);
    EXPECT_EQ(grid.GetEditRow(), 1);
    EXPECT_EQ(grid.GetCellText(1, 0), L"z");
    // This deletes the selected and edited row itself, so both indexes fall back to -1 instead of
    // passing to a neighbour. One row is left, which is why a second delete of row 1 fails.
    EXPECT_TRUE(grid.DeleteRow(1));
    EXPECT_EQ(grid.GetSelectedRow(), -1);
    EXPECT_EQ(grid.GetEditRow(), -1);
    EXPECT_FALSE(grid.DeleteRow(1));

    grid.EnableWindow(FALSE);
    // Row 0 still exists, so the refusal comes from the disabled window; the list below shows that
    // it fired no event either.
    EXPECT_FALSE(grid.ClickCell(0, 0));
    // The click, then the typed text's validation (column 0) and edit events.
    EXPECT_EQ(events, (std::vector<std::vector<int>>{{4, 2, 1}, {22, 2, 0}, {1, 2, 0}}));
}

TEST(BrevixGrid, HandlerRefusesTypedTextsAndRowsSelectTogether)
{
    CBrevixGrid grid;
    grid.SetColumns({L"A"});
    for (int i = 0; i < 4; ++i)
        grid.AddRow();
    std::vector<AString> proposed;
    grid.SetEventHandler([&](int id, int, int) {
        if (id != CBrevixGrid::kValidateEvent)
            return;
        proposed.push_back(grid.GetProposedText());
        // The handler gives its verdict during the validation event: 0 refuses the proposed text
        // and the cell keeps its old one, 1 lets it in.
        grid.SetFireResult(grid.GetProposedText() == L"no" ? 0 : 1);
    });
    EXPECT_FALSE(grid.TypeIntoCell(1, 0, L"no"));
    EXPECT_EQ(grid.GetCellText(1, 0), L"");
    EXPECT_TRUE(grid.TypeIntoCell(1, 0, L"yes"));
    EXPECT_EQ(grid.GetCellText(1, 0), L"yes");
    EXPECT_EQ(proposed, (std::vector<AString>{L"no", L"yes"}));

    // Row 9 does not exist and is dropped, and the selected rows come back in ascending order.
    EXPECT_TRUE(grid.SelectRows({3, 0, 9}));
    EXPECT_EQ(grid.GetSelectedRows(), (std::vector<int>{0, 3}));
    EXPECT_TRUE(grid.SelectRow(2));
    EXPECT_EQ(grid.GetSelectedRows(), std::vector<int>{2});
    // With no existing row in the list the call fails, yet it still clears the earlier selection
    // of row 2.
    EXPECT_FALSE(grid.SelectRows({7}));
    EXPECT_TRUE(grid.GetSelectedRows().empty());
}

TEST(BrevixGrid, ScrollsToShowARow)
{
    CBrevixGrid grid;
    grid.SetColumns({L"A"});
    for (int i = 0; i < 20; ++i)
        grid.AddRow();
    grid.EnsureRowVisible(19);
    // Only bounds are checked, so the test does not depend on how many rows fit in the view.
    EXPECT_GT(grid.GetTopRow(), 0);
    EXPECT_LE(grid.GetTopRow(), 19);
    grid.EnsureRowVisible(0);
    EXPECT_EQ(grid.GetTopRow(), 0);
}

TEST(BrevixGrid, LocksFollowMovedRowsAndRefuseTyping)
{
    CBrevixGrid grid;
    grid.SetColumns({L"A", L"B", L"C"});
    grid.SetColumnHidden(2, true);
    EXPECT_TRUE(grid.IsColumnHidden(2));
    EXPECT_FALSE(grid.IsColumnHidden(1));
    std::vector<int> events;
    // Packs the event and its row into one number, which stays unambiguous because the rows here
    // are below 10.
    grid.SetEventHandler([&](int id, int row, int) { events.push_back(id * 10 + row); });
    for (int i = 0; i < 3; ++i) grid.SetCellText(grid.AddRow(), 0, AString::Format(L"r%d", i));
    EXPECT_TRUE(grid.SetCellLocked(0, 1, true));
    EXPECT_FALSE(grid.SetCellLocked(5, 1, true));
    EXPECT_FALSE(grid.TypeIntoCell(0, 1, L"x"));
    // Row "r0" goes from 0 to 2 and its lock goes with it. Deleting row 0 later moves the lock on
    // to row 1 and the highlight from 1 to 0.
    EXPECT_TRUE(grid.MoveRow(0, 2));
    EXPECT_EQ(grid.GetCellText(2, 0), L"r0");
    EXPECT_TRUE(grid.IsCellLocked(2, 1));
    EXPECT_FALSE(grid.IsCellLocked(0, 1));
    EXPECT_FALSE(grid.MoveRow(0, 3));
    grid.HighlightRow(1);
    EXPECT_EQ(grid.GetHighlightedRow(), 1);
    EXPECT_EQ(grid.GetSelectedRow(), 1);
    EXPECT_TRUE(grid.DeleteRow(0));
    EXPECT_EQ(grid.GetHighlightedRow(), 0);
    EXPECT_TRUE(grid.IsCellLocked(1, 1));
    EXPECT_TRUE(grid.DoubleClickCell(1, 0));
    // The double click is the only event: setting texts, the refused typing, and moving,
    // highlighting and deleting rows fired none.
    EXPECT_EQ(events, std::vector<int>{CBrevixGrid::kDoubleClickEvent * 10 + 1});
    grid.DeleteAllRows();
    EXPECT_EQ(grid.GetHighlightedRow(), -1);
}

TEST(BrevixGrid, ColumnsGrowAndLockAndRowEventsCarryTheRow)
{
    CBrevixGrid grid;
    grid.SetColumns({L"A"});
    grid.AddRow();
    EXPECT_EQ(grid.AddColumn(L"B", 30), 1);
    EXPECT_EQ(grid.GetColumnWidth(1), 30);
    EXPECT_TRUE(grid.SetCellText(0, 1, L"b"));  // the row got a cell of the new column
    grid.SetColumnTitle(0, L"Name");
    // There is no column 5; the call must leave the title of column 0 alone.
    grid.SetColumnTitle(5, L"none");
    EXPECT_EQ(grid.GetColumnTitle(0), L"Name");
    EXPECT_GT(grid.GetLeftMargin(), 0);
    grid.HideLeftMargin();
    EXPECT_EQ(grid.GetLeftMargin(), 0);

    // A locked column refuses typing in every row, also in rows added after the lock.
    grid.SetColumnLocked(1, true);
    grid.AddRow();
    EXPECT_TRUE(grid.IsColumnLocked(1));
    EXPECT_FALSE(grid.TypeIntoCell(1, 1, L"x"));
    EXPECT_TRUE(grid.TypeIntoCell(1, 0, L"x"));
    grid.SetColumnLocked(1, false);
    EXPECT_TRUE(grid.TypeIntoCell(1, 1, L"y"));

    std::vector<std::vector<int>> events;
    grid.SetEventHandler([&](int id, int row, int column) { events.push_back({id, row, column}); });
    EXPECT_FALSE(grid.OnDriverSelect(L"delete"));  // nothing selected
    EXPECT_TRUE(grid.OnDriverSelect(L"1"));
    EXPECT_TRUE(grid.OnDriverSelect(L"delete"));
    EXPECT_EQ(grid.GetRowCount(), 2);  // the handler decides
    EXPECT_TRUE(grid.OnDriverSelect(L"none"));
    EXPECT_EQ(grid.GetSelectedRow(), -1);
    // Selecting row 1 gives the first entry, "delete" the second, with no column, and "none" the
    // third, with neither row nor column. The refused first "delete" adds nothing.
    EXPECT_EQ(events, (std::vector<std::vector<int>>{{4, 1, 0}, {2, 1, -1}, {4, -1, -1}}));
}

TEST(BrevixGrid, ColumnTitlesReportClicksOnlyWhenAsked)
{
    CBrevixGrid grid;
    grid.SetColumns({L"A", L"B"});
    std::vector<std::vector<int>> events;
    grid.SetEventHandler([&](int id, int row, int column) { events.push_back({id, row, column}); });
    EXPECT_FALSE(grid.ClickColumnTitle(1)) << "titles keep their clicks by default";
    grid.SetNoSortHeader(false);
    // The driver's "title 1" ends in the same event as a click on that title. The list holds it
    // once, as the click before SetNoSortHeader(false) and the one on the missing column 2 are
    // refused.
    EXPECT_TRUE(grid.OnDriverSelect(L"title 1"));
    EXPECT_FALSE(grid.ClickColumnTitle(2));
    EXPECT_EQ(events, (std::vector<std::vector<int>>{{CBrevixGrid::kColumnTitleEvent, -1, 1}}));
}
