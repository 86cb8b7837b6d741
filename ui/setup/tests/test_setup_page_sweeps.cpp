// The sweeps grid of the setup pages: loading and applying, adding to rows, sync groups,
// moves and removals, fixed rows and the load-pull rows.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
#include "platform/host/values/Sweep.h"
#include "setups/HB1ToneSetup.h"
#include "setups/OrvelSimLoadPullSettings.h"
#include "setups/tests/SetupsTestDesktop.h"
#include "ui/setup/OrvelSimSetupPP.h"
#include "ui/setup/SimulationSetupDataMgr.h"

namespace {

// Exercises the sweeps grid of a setup page without a wizard: a minimal page serves a one-tone
// setup, and the tests call its operations directly, then compare the grid's rows written out as
// text. Column 0 holds the variable, column 1 the sweep and hidden column 2 the sync group; an
// empty group cell means a free row. Rows reach the setup when ApplySweeps runs, and a refused
// sync or an invalid sweep shows up as a box recorded by the desktop. The sweep store is a
// singleton, so it is emptied around each test.
class SweepsPage : public OrvelSimSetupPP {
public:
    explicit SweepsPage(COrvelSimSetup* setup) : OrvelSimSetupPP(507, nullptr, false), m_setup(setup) {}
    COrvelSimSetup* GetSetup() override { return m_setup; }

private:
    COrvelSimSetup* m_setup;
};

class SetupPageSweepsTest : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        SimulationSetupDataMgr::Instance().Clear();
    }
    void TearDown() override
    {
        SimulationSetupDataMgr::Instance().Clear();
        SetupsDesktopTest::TearDown();
    }
    // "name=text[/group]" per row, joined by "; ".
    std::string Rows()
    {
        std::string out;
        CBrevixGrid& g = page.GetSweepGrid();
        for (int r = 0; r < g.GetRowCount(); ++r) {
            if (r) out += "; ";
            out.append(g.GetCellText(r, 0).UTF8()).append(1, '=').append(g.GetCellText(r, 1).UTF8());
            if (!g.GetCellText(r, 2).empty()) out.append(1, '/').append(g.GetCellText(r, 2).UTF8());
        }
        return out;
    }
    std::vector<AString> Boxes()
    {
        std::vector<AString> texts;
        for (const auto& b : desktop.GetAskedBoxes()) texts.push_back(b.text);
        return texts;
    }
    void Select(std::vector<int> rows)
    {
        page.GetSweepGrid().SelectRows(rows);
        page.OnSweepSelectionChanged();
    }

    // Each later member takes the address of the one before it, so this order also keeps the setup
    // alive until the page is gone.
    CProject project{L"P"};
    COrvelSimDesign design{nullptr, &project, L"D", true};
    CHB1ToneSetup setup{&design};
    SweepsPage page{&setup};
};

TEST_F(SetupPageSweepsTest, LoadApplyAndRemember)
{
    setup.AddSweepDefinition(new SweepDefinition(L"a", L"LIN 1 2 0.1", 1));
    setup.AddSweepDefinition(new SweepDefinition(L"b", L"LINC 1 2 11", 1));
    setup.AddSweepDefinition(new SweepDefinition(L"c", L"LIN 1", 0));
    page.LoadSweeps(&setup);
    EXPECT_EQ(Rows(), "a=LIN 1 2 0.1/1; b=LINC 1 2 11/1; c=LIN 1");
    CBrevixGrid& g = page.GetSweepGrid();
    EXPECT_TRUE(g.IsCellLocked(0, 0));
    EXPECT_TRUE(g.IsCellLocked(0, 1));
    EXPECT_FALSE(g.IsCellLocked(2, 1));
    EXPECT_TRUE(g.IsColumnHidden(2));
    // Typing dB values into a sweep cell leaves plain numbers; a short LIN stays as typed.
    EXPECT_TRUE(g.TypeIntoCell(2, 1, L"LIN -10dB 10dB 1dB"));
    EXPECT_EQ(g.GetCellText(2, 1), L"LIN -10 10 1");
    EXPECT_FALSE(g.TypeIntoCell(0, 1, L"5"));
    page.ApplySweeps(&setup);
    std::vector<SweepDefinition*> applied;
    setup.GetSweepDefinitions(applied);
    ASSERT_EQ(applied.size(), 3u);
    EXPECT_EQ(applied[2]->GetSweepText(), L"LIN -10 10 1");
    EXPECT_EQ(applied[1]->GetSyncNumber(), 1);
    ASSERT_NE(SimulationSetupDataMgr::Instance().FindSweep(L"b"), nullptr);

    // LIN 1 2 lacks its step, yet the cell takes it; the check comes at apply, which reports the
    // row, leaves it out and writes the other two.
    EXPECT_TRUE(g.TypeIntoCell(2, 1, L"LIN 1 2"));
    EXPECT_EQ(g.GetCellText(2, 1), L"LIN 1 2");
    page.ApplySweeps(&setup);
    applied.clear();
    setup.GetSweepDefinitions(applied);
    EXPECT_EQ(applied.size(), 2u);
    EXPECT_EQ(Boxes(), std::vector<AString>{L"Invalid sweep, LIN 1 2"});
}

TEST_F(SetupPageSweepsTest, AddingAppendsAndSyncedRowsRefuseChanges)
{
    page.AddSweepText(L"a", L"LIN 1 2 0.5");
    page.AddSweepText(L"a", L"5dB");
    page.AddSweepText(L"A", L"7");
    // The 5dB is appended to a as 5, while A gets a row of its own because letter case tells names
    // apart here.
    EXPECT_EQ(Rows(), "a=LIN 1 2 0.5 5; A=7");
    EXPECT_EQ(page.GetSweepGrid().GetHighlightedRow(), 1);
    EXPECT_TRUE(page.AreSweepCellsFilled());
    EXPECT_TRUE(page.HasSweepRow(L"A"));
    EXPECT_FALSE(page.HasSweepRow(L"b"));
    EXPECT_TRUE(page.HasSweepRow(AString()));

    page.AddSweepText(L"b", L"LINC 1 2 1");
    Select({1, 2});
    page.SyncSweeps();
    EXPECT_EQ(Rows(), "a=LIN 1 2 0.5 5; A=7/1; b=LINC 1 2 1/1");
    EXPECT_TRUE(Boxes().empty());
    // A is tied to b, which has one point (LINC 1 2 1). Adding 8 would give A a second point and
    // is refused; adding 7 again is accepted below, as repeating the value leaves A at one.
    page.AddSweepText(L"A", L"8");
    EXPECT_EQ(Rows(), "a=LIN 1 2 0.5 5; A=7/1; b=LINC 1 2 1/1");
    EXPECT_EQ(Boxes(), std::vector<AString>{L"The sweep is in sync state, can not be modified."});
    page.AddSweepText(L"A", L"7");
    EXPECT_EQ(Rows(), "a=LIN 1 2 0.5 5; A=7 7/1; b=LINC 1 2 1/1");
}

TEST_F(SetupPageSweepsTest, SyncGroupsNeedEqualCounts)
{
    page.AddSweepText(L"a", L"LIN 1 2 0.1");
    page.AddSweepText(L"b", L"LINC 0 1 21");
    page.AddSweepText(L"c", L"LINC 5 6 11");
    // a has (2 - 1) / 0.1 + 1 = 11 points and b has 21. The button is enabled all the same, since
    // SyncSweeps makes the comparison and changes nothing when it fails.
    Select({0, 1});
    EXPECT_TRUE(page.IsSyncSweepEnabled());
    EXPECT_EQ(page.GetSyncCaption(), L"Sync");
    page.SyncSweeps();
    EXPECT_EQ(Boxes(), std::vector<AString>{L"To do sync sweep, all sync sweeps must be same number of points."});
    EXPECT_EQ(Rows(), "a=LIN 1 2 0.1; b=LINC 0 1 21; c=LINC 5 6 11");

    // a and c both have 11 points. Syncing moves c up beside a, so b slides to row 2 and later
    // indices refer to the new order.
    Select({0, 2});
    page.SyncSweeps();
    EXPECT_EQ(Rows(), "a=LIN 1 2 0.1/1; c=LINC 5 6 11/1; b=LINC 0 1 21");
    EXPECT_TRUE(page.GetSweepGrid().IsCellLocked(1, 1));
    EXPECT_EQ(page.GetNextSyncGroup(), 2);

    // Picking one synced row takes in its whole group, and the same SyncSweeps call then dissolves
    // it; the rows keep their new places.
    Select({1});
    EXPECT_EQ(page.GetSweepGrid().GetSelectedRows(), (std::vector<int>{0, 1}));
    EXPECT_FALSE(page.IsEditSweepEnabled());
    EXPECT_EQ(page.GetSyncCaption(), L"Un-Sync");
    page.SyncSweeps();
    EXPECT_EQ(Rows(), "a=LIN 1 2 0.1; c=LINC 5 6 11; b=LINC 0 1 21");
    EXPECT_FALSE(page.GetSweepGrid().IsCellLocked(1, 1));

    Select({2});
    EXPECT_TRUE(page.IsEditSweepEnabled());
    EXPECT_FALSE(page.IsSyncSweepEnabled());
    Select({});
    EXPECT_FALSE(page.IsRemoveSweepEnabled());
}

TEST_F(SetupPageSweepsTest, RenumberingKeepsGroupsTogether)
{
    setup.AddSweepDefinition(new SweepDefinition(L"a", L"1", 3));
    setup.AddSweepDefinition(new SweepDefinition(L"b", L"1", 0));
    setup.AddSweepDefinition(new SweepDefinition(L"c", L"1", 2));
    setup.AddSweepDefinition(new SweepDefinition(L"d", L"1", 3));
    page.LoadSweeps(&setup);
    // Loading keeps the stored numbers and leaves the counter at 1; renumbering brings it in line.
    EXPECT_EQ(page.GetNextSyncGroup(), 1);
    page.RenumberSyncGroups();
    // Groups are numbered by first appearance: a's 3 becomes 1 and c's 2 stays 2. d joins a, and
    // the counter ends one past the highest group.
    EXPECT_EQ(Rows(), "a=1/1; d=1/1; b=1; c=1/2");
    EXPECT_EQ(page.GetNextSyncGroup(), 3);
}

TEST_F(SetupPageSweepsTest, FixedRowsStayAndMoveOnlyWhenMovable)
{
    page.AddSweepText(L"a", L"1");
    page.AddSweepText(L"b", L"2");
    EXPECT_EQ(page.AddFixedSweepRow(L"Z", 0, true, false), 0);
    EXPECT_EQ(Rows(), "Z=; a=1; b=2");
    EXPECT_FALSE(page.AreSweepCellsFilled());
    page.GetSweepGrid().SelectRow(1);
    // The fixed row Z holds row 0, so a cannot move above it; further down, moving past the last
    // row changes nothing either.
    page.MoveSweep(-1);
    EXPECT_EQ(Rows(), "Z=; a=1; b=2");
    page.GetSweepGrid().SelectRow(1);
    page.MoveSweep(1);
    EXPECT_EQ(Rows(), "Z=; b=2; a=1");
    EXPECT_EQ(page.GetSweepGrid().GetHighlightedRow(), 2);
    page.MoveSweep(1);
    EXPECT_EQ(Rows(), "Z=; b=2; a=1");

    // A fixed row in the selection does not disable Remove; it is passed over, and a alone goes.
    Select({0, 2});
    EXPECT_TRUE(page.IsRemoveSweepEnabled());
    page.RemoveSweeps();
    EXPECT_EQ(Rows(), "Z=; b=2");
    EXPECT_EQ(SimulationSetupDataMgr::Instance().FindSweep(L"a"), nullptr);
}

TEST_F(SetupPageSweepsTest, LoadPullRowsComeAndGo)
{
    SimulationSetupDataMgr& store = SimulationSetupDataMgr::Instance();
    OrvelSimLoadPullSettings settings;
    settings.SetEnabled(true);
    settings.SetGammaRealImag(false);
    page.AddSweepText(L"a", L"1");
    UpdateLoadPullSweeps(page, settings, store);
    EXPECT_EQ(Rows(), "a=1; ZRho=LINC 0 1 11; ZAng=LINC 0 6.283185307 13");
    EXPECT_TRUE(page.IsFixedVariable(L"zrho"));

    // The typed sweep goes to the store when the rows disappear, and takes the place of the
    // default when they return.
    ASSERT_TRUE(page.GetSweepGrid().TypeIntoCell(1, 1, L"LINC 0 0.5 3"));
    settings.SetEnabled(false);
    UpdateLoadPullSweeps(page, settings, store);
    EXPECT_EQ(Rows(), "a=1");
    EXPECT_FALSE(page.IsFixedVariable(L"ZRho"));
    ASSERT_NE(store.FindSweep(L"ZRho"), nullptr);
    EXPECT_EQ(store.FindSweep(L"ZRho")->GetSweepText(), L"LINC 0 0.5 3");

    settings.SetEnabled(true);
    UpdateLoadPullSweeps(page, settings, store);
    EXPECT_EQ(Rows(), "a=1; ZRho=LINC 0 0.5 3; ZAng=LINC 0 6.283185307 13");
    // Switching the form replaces both rows at once, here with steps of 10 on each axis.
    settings.SetGammaRealImag(true);
    UpdateLoadPullSweeps(page, settings, store);
    EXPECT_EQ(Rows(), "a=1; ZReal=LINC 0 100 11; ZImag=LINC -100 100 21");
}

} // namespace
