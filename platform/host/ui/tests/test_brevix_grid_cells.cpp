// The grid's cell kinds (drop-downs, button cells), disabled cells, the read-only mode, the
// focus cell and the edit that stays open until it is ended (and may be refused).
#include <gtest/gtest.h>

#include "platform/host/ui/BrevixGrid.h"

namespace {

using Events = std::vector<std::vector<int>>;

struct Grid {
    Grid()
    {
        grid.SetColumns({L"Material", L"Resistivity", L"Thickness", L"Unit"});
        grid.AddRow();
        grid.AddRow();
        grid.SetEventHandler([this](int id, int row, int column) {
            events.push_back({id, row, column});
            if (id == CBrevixGrid::kValidateEvent) grid.SetFireResult(grid.GetProposedText() == L"bad" ? 0 : 1);
        });
    }
    CBrevixGrid grid;
    Events events;
};

}  // namespace

TEST(BrevixGridCells, CellKindsDecideWhatTheUserMayDo)
{
    Grid g;
    CBrevixGrid& grid = g.grid;
    ASSERT_TRUE(grid.SetCellType(0, 0, CBrevixGrid::kButtonCell));
    ASSERT_TRUE(grid.SetCellType(0, 3, CBrevixGrid::kDropDownCell));
    ASSERT_TRUE(grid.SetCellChoices(0, 3, L",mm,um"));
    EXPECT_FALSE(grid.SetCellType(5, 0, 6));
    EXPECT_EQ(grid.GetCellType(0, 3), 6);
    EXPECT_EQ(grid.GetCellType(1, 3), 0);
    EXPECT_EQ(grid.GetCellChoices(0, 3), (std::vector<AString>{L"", L"mm", L"um"}));

    // A drop-down takes its choices only (in their own spelling), a button cell no typing.
    EXPECT_TRUE(grid.TypeIntoCell(0, 3, L"UM"));
    EXPECT_EQ(grid.GetCellText(0, 3), L"um");
    EXPECT_FALSE(grid.TypeIntoCell(0, 3, L"GHz"));
    EXPECT_TRUE(grid.TypeIntoCell(0, 3, L""));
    EXPECT_FALSE(grid.TypeIntoCell(0, 0, L"Copper"));
    EXPECT_FALSE(grid.PressCellButton(1, 0));  // a text cell has no button
    g.events.clear();
    EXPECT_TRUE(grid.OnDriverSelect(L"button 0,0"));
    EXPECT_EQ(g.events, (Events{{CBrevixGrid::kCellActionEvent, 0, 0}}));
    EXPECT_EQ(grid.GetSelectedRow(), 0);

    // Disabled cells and a read-only grid take neither typing nor a press.
    ASSERT_TRUE(grid.SetCellEnabled(1, 1, false));
    EXPECT_FALSE(grid.IsCellEnabled(1, 1));
    EXPECT_FALSE(grid.TypeIntoCell(1, 1, L"2"));
    EXPECT_TRUE(grid.TypeIntoCell(1, 2, L"2"));
    grid.SetReadOnly(true);
    EXPECT_FALSE(grid.TypeIntoCell(1, 2, L"3"));
    EXPECT_FALSE(grid.PressCellButton(0, 0));
    EXPECT_TRUE(grid.SetCellText(1, 2, L"4"));  // the program still writes
    EXPECT_EQ(grid.GetCellText(1, 2), L"4");

    // Look and focus.
    grid.SetBorderStyle(1);
    grid.SetColumnJustification(2, 1);
    EXPECT_EQ(grid.GetBorderStyle(), 1);
    EXPECT_EQ(grid.GetColumnJustification(2), 1);
    EXPECT_EQ(grid.GetColumnJustification(9), 0);
    EXPECT_TRUE(grid.SetFocusCell(1, 1));
    EXPECT_EQ(grid.GetSelectedRow(), 1);
    EXPECT_EQ(grid.GetFocusColumn(), 1);
    EXPECT_FALSE(grid.SetFocusCell(2, 0));
    grid.DeleteRow(1);
    EXPECT_EQ(grid.GetFocusRow(), -1);
}

TEST(BrevixGridCells, AnOpenEditIsCommittedOrRefusedWhenItEnds)
{
    Grid g;
    CBrevixGrid& grid = g.grid;
    EXPECT_TRUE(grid.EndEditing());  // nothing open
    ASSERT_TRUE(grid.OnDriverText(L"typing 0,1=bad"));
    EXPECT_TRUE(grid.HasPendingEdit());
    EXPECT_EQ(grid.GetCellText(0, 1), L"");
    EXPECT_TRUE(g.events.empty());
    // Refused: the edit stays open with its text, the cell keeps its own.
    EXPECT_FALSE(grid.EndEditing());
    EXPECT_TRUE(grid.HasPendingEdit());
    EXPECT_FALSE(grid.TypeIntoCell(1, 1, L"2"));  // moving on ends the open edit first
    EXPECT_EQ(grid.GetCellText(1, 1), L"");
    ASSERT_TRUE(grid.BeginTyping(0, 1, L"1.7"));
    g.events.clear();
    EXPECT_TRUE(grid.EndEditing());
    EXPECT_FALSE(grid.HasPendingEdit());
    EXPECT_EQ(grid.GetCellText(0, 1), L"1.7");
    EXPECT_EQ(g.events, (Events{{CBrevixGrid::kValidateEvent, 0, 1}, {CBrevixGrid::kCellEditedEvent, 0, 1}}));
    // A refused committed typing leaves no open edit behind.
    EXPECT_FALSE(grid.TypeIntoCell(1, 2, L"bad"));
    EXPECT_FALSE(grid.HasPendingEdit());
    EXPECT_TRUE(grid.EndEditing());
    // Deleting the row of an open edit drops it.
    ASSERT_TRUE(grid.BeginTyping(1, 2, L"5"));
    grid.DeleteRow(1);
    EXPECT_FALSE(grid.HasPendingEdit());
}

TEST(BrevixGridCells, CellDataFollowsItsRow)
{
    Grid g;
    CBrevixGrid& grid = g.grid;
    int a = 1, b = 2;
    ASSERT_TRUE(grid.SetCellData(0, 1, &a));
    ASSERT_TRUE(grid.SetCellData(1, 1, &b));
    EXPECT_FALSE(grid.SetCellData(2, 1, &a));
    EXPECT_EQ(grid.GetCellData(0, 0), nullptr);
    EXPECT_EQ(grid.GetCellData(9, 1), nullptr);
    ASSERT_TRUE(grid.MoveRow(0, 1));
    EXPECT_EQ(grid.GetCellData(0, 1), &b);
    EXPECT_EQ(grid.GetCellData(1, 1), &a);
    ASSERT_TRUE(grid.DeleteRow(0));
    EXPECT_EQ(grid.GetCellData(0, 1), &a);
    EXPECT_EQ(grid.GetCellData(grid.AddRow(), 1), nullptr);
}

TEST(BrevixGridCells, CheckBoxClicksFollowTheKeysHeld)
{
    Grid g;
    CBrevixGrid& grid = g.grid;
    grid.AddRow();
    for (int row = 0; row < 3; ++row) ASSERT_TRUE(grid.SetCellType(row, 0, CBrevixGrid::kCheckBoxCell));
    ASSERT_TRUE(grid.SetCellCheck(1, 0, true));
    EXPECT_TRUE(grid.GetCellCheck(1, 0));
    EXPECT_FALSE(grid.IsCellUserSet(1, 0));
    EXPECT_FALSE(grid.TypeIntoCell(0, 0, L"1"));
    EXPECT_FALSE(grid.ClickCheckBox(0, 1));  // a text cell has no box

    // A plain click: the events in order, the row alone selected, the box toggled and marked.
    EXPECT_TRUE(grid.OnDriverSelect(L"check 0,0"));
    EXPECT_EQ(g.events, (Events{{CBrevixGrid::kBeforeClickEvent, 0, 0},
                                {CBrevixGrid::kSelectionChangedEvent, 0, 0},
                                {CBrevixGrid::kCellEditedEvent, 0, 0}}));
    EXPECT_TRUE(grid.GetCellCheck(0, 0));
    EXPECT_TRUE(grid.IsCellUserSet(0, 0));
    EXPECT_EQ(grid.GetSelectedRows(), (std::vector<int>{0}));

    // Ctrl adds the row to the selection, Shift selects the range from the selected row.
    struct Case {
        const wchar_t* first;
        const wchar_t* click;
        std::vector<int> selected;
    };
    const Case cases[] = {
        {L"0", L"check 2,0", {2}},
        {L"0", L"ctrl check 2,0", {0, 2}},
        {L"0", L"shift check 2,0", {0, 1, 2}},
        {L"2", L"shift check 0,0", {0, 1, 2}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(grid.OnDriverSelect(c.first));
        ASSERT_TRUE(grid.OnDriverSelect(c.click)) << c.click;
        EXPECT_EQ(grid.GetSelectedRows(), c.selected) << c.click;
        EXPECT_GE(GetKeyState(VK_CONTROL), 0);  // released again
        EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    }
    EXPECT_FALSE(grid.OnDriverSelect(L"check 7,0"));
    grid.SetCellEnabled(1, 0, false);
    EXPECT_FALSE(grid.ClickCheckBox(1, 0));
    EXPECT_TRUE(grid.GetCellCheck(1, 0));
}
