// The tab control: tabs inserted anywhere keep the selection on its tab, and a user's
// click by caption or index tells the owner only when the selection changes.
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/TabCtrl.h"
#include "platform/mfc/UiDriver.h"

#include <gtest/gtest.h>

namespace {

const ControlResource kControls[] = {{50, ControlKind::Custom, L""}, {IDOK, ControlKind::DefPushButton, L"OK"}};
const DialogResource kDialogs[] = {{72, L"Tabs", kControls, TARVIC_COUNT(kControls)}};
const ResourceTable kResources{nullptr, 0, kDialogs, 1, nullptr, 0};
AFX_MODULE_STATE g_state{L"tabs", nullptr, &kResources, nullptr, false};

class CTabDlg : public CDialog {
public:
    CTabDlg() : CDialog(72) {}
    CTabCtrl tabs;
    // Binds the member to control 50, so clicks the driver sends to that id reach tabs.
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 50, tabs); }
};

TEST(TabCtrl, InsertSelectAndClick)
{
    // This control has no window: inserting, selecting and measuring tabs work without one.
    CTabCtrl tabs;
    EXPECT_EQ(tabs.GetCurSel(), -1);
    EXPECT_EQ(tabs.InsertItem(0, L"Display"), 0);
    EXPECT_EQ(tabs.GetCurSel(), 0);
    // An index past the end appends, so 5 becomes 1; a negative index is refused.
    EXPECT_EQ(tabs.InsertItem(5, L"Matching"), 1);
    EXPECT_EQ(tabs.InsertItem(0, L"First"), 0);
    EXPECT_EQ(tabs.GetCurSel(), 1);  // still on "Display"
    EXPECT_EQ(tabs.GetItemText(1), L"Display");
    EXPECT_EQ(tabs.InsertItem(-1, L"x"), -1);
    EXPECT_EQ(tabs.SetCurSel(7), -1);
    // SetCurSel returns the previous selection, here 1, or -1 when the index is out of range.
    EXPECT_EQ(tabs.SetCurSel(2), 1);
    CRect r;
    ASSERT_TRUE(tabs.GetItemRect(1, &r));
    // Tabs lie side by side at a fixed width, so tab 1 starts one width in.
    EXPECT_EQ(r.left, CTabCtrl::kTabWidth);
    EXPECT_EQ(r.bottom, CTabCtrl::kTabHeight);
    EXPECT_FALSE(tabs.GetItemRect(3, &r));

    CTabDlg dlg;
    int changes = 0;
    AFX_MAINTAIN_STATE2 state(&g_state);
    CFunctionUiDriver driver([&](CDialog& d) {
        dlg.UpdateData(FALSE);
        dlg.tabs.InsertItem(0, L"Display");
        dlg.tabs.InsertItem(1, L"Matching");
        // Set after the insertions, so the first tab becoming selected is not counted.
        dlg.tabs.onSelChange = [&] { ++changes; };
        // Captions match ignoring case.
        EXPECT_TRUE(d.SelectItem(50, L"matching"));
        EXPECT_EQ(dlg.tabs.GetCurSel(), 1);
        EXPECT_TRUE(d.SelectItem(50, L"1"));  // already there: no news
        EXPECT_TRUE(d.SelectItem(50, L"0"));
        EXPECT_FALSE(d.SelectItem(50, L"Other"));
        EXPECT_FALSE(d.SelectItem(50, L"2"));
        d.EndDialog(IDOK);
    });
    CScopedUiDriver scope(&driver);
    dlg.DoModal();
    // The moves from 0 to 1 and back to 0 count; the repeated "1" succeeds without a notice, and
    // the two refused picks change nothing.
    EXPECT_EQ(changes, 2);
}

} // namespace
