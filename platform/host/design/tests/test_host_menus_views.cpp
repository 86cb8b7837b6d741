// The host's menus as a design instance asks for them (its items per menu kind, the tuning
// and optimisation-results menus, all from the desktop) and its record of enabled views.
#include <gtest/gtest.h>

#include "platform/host/design/DesignBase.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ViewDoc.h"
#include "platform/mfc/Menu.h"

namespace {

TEST(HostMenus, ItemsComeFromTheDesktop)
{
    CDesktop desktop;
    DesignBase design(nullptr, nullptr, L"D");
    design.SetDesktop(&desktop);
    HierarchyDesignInstanceBase instance(&design, L"D");
    std::vector<CCmdTarget*> targets;
    CMenu none;
    // No items are set for this kind yet, so the call returns false and leaves the menu empty.
    EXPECT_FALSE(instance.GetMenu(6, none, targets));
    EXPECT_FALSE(instance.GetTuningMenu(none));
    EXPECT_EQ(none.GetMenuItemCount(), 0);

    // The row with id 0 and no text counts as an item too: the menu has three, and position 1 has
    // id 0.
    desktop.SetHostMenuItems(6, {{10, L"A"}, {0, L""}, {11, L"B"}});
    desktop.SetHostMenuItems(kHostTuningMenu, {{12, L"Tune"}});
    desktop.SetHostMenuItems(kHostOptiResultsMenu, {});
    CMenu design6, tuning, results;
    ASSERT_TRUE(instance.GetMenu(6, design6, targets));
    EXPECT_EQ(design6.GetMenuItemCount(), 3);
    EXPECT_EQ(design6.GetMenuItemID(1), 0u);
    EXPECT_EQ(design6.GetMenuString(2), L"B");
    EXPECT_TRUE(instance.GetTuningMenu(tuning));
    EXPECT_EQ(tuning.GetMenuItemID(0), 12u);
    EXPECT_FALSE(instance.GetOptiResultsMenu(results)) << "an empty list offers nothing";
    EXPECT_TRUE(targets.empty());
}

TEST(HostViews, EnabledViewsAndReportInterfaces)
{
    DesignBase design(nullptr, nullptr, L"D");
    HierarchyDesignInstanceBase instance(&design, L"D");
    // The second view also answers to the extra interface id 16, which the first one refuses.
    CReportView plot(2), smith(5, 16);
    EXPECT_EQ(plot.GetViewInterface(4), static_cast<IReport*>(&plot));
    EXPECT_EQ(plot.GetViewInterface(16), nullptr);
    EXPECT_NE(smith.GetViewInterface(16), nullptr);
    // The plot's extra id is 0 by default. Without the test for a nonzero id in GetViewInterface,
    // asking for 0 would match it and return the report.
    EXPECT_EQ(plot.GetViewInterface(0), nullptr);
    instance.EnableUI(&plot);
    // Enabling a view again adds no second entry, and null is ignored, so two views remain in the
    // order they were enabled.
    instance.EnableUI(&plot);
    instance.EnableUI(&smith);
    instance.EnableUI(nullptr);
    EXPECT_EQ(instance.GetEnabledViews(), (std::vector<IViewDoc*>{&plot, &smith}));
    // One call is enough although the plot was enabled twice: the instance keeps no count per
    // view.
    instance.DisableUI(&plot);
    EXPECT_EQ(instance.GetEnabledViews(), (std::vector<IViewDoc*>{&smith}));
}

}  // namespace
