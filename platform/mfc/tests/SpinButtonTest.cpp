// The up-down control: arrows within the range (either way round), the buddy's number
// read back, and no reaction while hidden or disabled.
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/SpinButton.h"
#include "platform/mfc/UiDriver.h"

#include <gtest/gtest.h>

namespace {

const ControlResource kControls[] = {
    {40, ControlKind::Edit, L""}, {41, ControlKind::Custom, L""}, {IDOK, ControlKind::DefPushButton, L"OK"}};
const DialogResource kDialogs[] = {{71, L"Spin", kControls, TARVIC_COUNT(kControls)}};
const ResourceTable kResources{nullptr, 0, kDialogs, 1, nullptr, 0};
AFX_MODULE_STATE g_state{L"spin", nullptr, &kResources, nullptr, false};

class CSpinDlg : public CDialog {
public:
    CSpinDlg() : CDialog(71) {}
    CSpinButtonCtrl spin;
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 41, spin); }
};

TEST(SpinButton, ArrowsMoveTheBuddysNumberWithinTheRange)
{
    CSpinDlg dlg;
    EXPECT_FALSE(dlg.spin.ClickArrow(true));  // no window yet
    AFX_MAINTAIN_STATE2 state(&g_state);
    CFunctionUiDriver driver([&](CDialog& d) {
        dlg.UpdateData(FALSE);
        dlg.spin.SetBuddy(d.GetDlgItem(40));
        dlg.spin.SetRange(1, 3);
        EXPECT_EQ(dlg.spin.GetBuddy(), d.GetDlgItem(40));
        // A text that is not a number leaves the last position.
        EXPECT_TRUE(dlg.spin.ClickArrow(false));
        EXPECT_EQ(d.GetDlgItemText(40), L"1");
        EXPECT_TRUE(d.TypeText(40, L"-5"));
        EXPECT_EQ(dlg.spin.GetPos(), 1);
        EXPECT_TRUE(d.TypeText(40, L"12"));
        EXPECT_TRUE(dlg.spin.ClickArrow(true));
        EXPECT_EQ(d.GetDlgItemText(40), L"3");
        EXPECT_TRUE(dlg.spin.ClickArrow(false));
        EXPECT_EQ(d.GetDlgItemText(40), L"2");
        // Upper below lower: the up arrow counts down.
        dlg.spin.SetRange(10, 0);
        EXPECT_TRUE(dlg.spin.ClickArrow(true));
        EXPECT_EQ(dlg.spin.GetPos(), 1);
        dlg.spin.ShowWindow(SW_HIDE);
        EXPECT_FALSE(dlg.spin.ClickArrow(true));
        dlg.spin.ShowWindow(SW_SHOW);
        dlg.spin.EnableWindow(FALSE);
        EXPECT_FALSE(dlg.spin.ClickArrow(true));
        EXPECT_EQ(d.GetDlgItemText(40), L"1");
    });
    CScopedUiDriver scope(&driver);
    dlg.DoModal();
}

} // namespace
