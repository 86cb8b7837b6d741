// The resizable dialog: its least size, controls that move or stretch with its edges, and
// spin buttons clicked by a UI script.
#include "platform/mfc/DialogResizer.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/SpinButton.h"
#include "platform/mfc/UiDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const ControlResource kControls[] = {
    {40, ControlKind::Edit, L"", 10, 10, 100, 20},  {41, ControlKind::Edit, L"", 10, 40, 100, 60},
    {42, ControlKind::Custom, L"", 120, 40, 10, 20}, {IDOK, ControlKind::DefPushButton, L"OK", 10, 110, 40, 14},
};
const DialogResource kDialogs[] = {{80, L"Resize", kControls, TARVIC_COUNT(kControls)}};
const ResourceTable kResources{nullptr, 0, kDialogs, 1, nullptr, 0};
AFX_MODULE_STATE g_state{L"resize", nullptr, &kResources, nullptr, false};

class CSizingDlg : public CResizableDialog {
public:
    CSizingDlg() : CResizableDialog(80) {}
    CSpinButtonCtrl spin;
    std::vector<int> deltas;
    BOOL OnInitDialog() override
    {
        CResizableDialog::OnInitDialog();
        m_resizer.Add(L"Name", 40, CDlgItemResizer::kSizeX);
        m_resizer.Add(L"List", 41, CDlgItemResizer::kSizeX | CDlgItemResizer::kSizeY);
        m_resizer.Add(L"Ok", IDOK, CDlgItemResizer::kMoveX | CDlgItemResizer::kMoveY);
        EXPECT_FALSE(m_resizer.Add(L"Ok", 40, 0));    // a name once
        EXPECT_FALSE(m_resizer.Add(L"None", 99, 0));  // no such control
        spin.onArrowClick = [this](bool up) { deltas.push_back(up ? -1 : 1); };
        return TRUE;
    }
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 42, spin); }
    CRect Place(int id)
    {
        CRect r;
        GetDlgItem(id)->GetWindowRect(&r);
        ScreenToClient(&r);
        return r;
    }
};

TEST(ResizableDialog, ControlsFollowTheSizeAboveTheLeastSize)
{
    AFX_MAINTAIN_STATE2 state(&g_state);
    CSizingDlg dlg;
    CScriptedUiDriver script;
    ASSERT_TRUE(script.AddScript(L"select 42=down; select 42=up; select 42=sideways"));
    bool ran = false;
    CFunctionUiDriver user([&](CDialog& d) {
        ran = true;
        // Sized to hold its controls; that is the least size.
        EXPECT_EQ(dlg.GetSize(), CSize(137, 131));
        EXPECT_EQ(dlg.GetMinimumSize(), CSize(137, 131));
        ASSERT_TRUE(dlg.ResizeTo(187, 161));
        EXPECT_EQ(dlg.Place(40), CRect(10, 10, 160, 30));
        EXPECT_EQ(dlg.Place(41), CRect(10, 40, 160, 130));
        EXPECT_EQ(dlg.Place(IDOK), CRect(60, 140, 100, 154));
        EXPECT_EQ(dlg.Place(42), CRect(120, 40, 130, 60));  // not registered
        // Smaller than the least size: held to it, and the controls are back in place.
        ASSERT_TRUE(dlg.ResizeTo(50, 50));
        EXPECT_EQ(dlg.GetSize(), CSize(137, 131));
        EXPECT_EQ(dlg.Place(41), CRect(10, 40, 110, 100));
        script.RunDialog(d);
    });
    CScopedUiDriver scope(&user);
    dlg.DoModal();
    EXPECT_TRUE(ran);
    EXPECT_EQ(dlg.deltas, (std::vector<int>{1, -1}));
    ASSERT_EQ(script.Records().size(), 1u);
    EXPECT_EQ(script.Records()[0].errors.size(), 1u);  // "sideways" is no arrow
    EXPECT_FALSE(dlg.ResizeTo(300, 300));               // it no longer runs
}

}  // namespace
