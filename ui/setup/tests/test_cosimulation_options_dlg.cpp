// The co-simulation options dialog: its title and hidden name field, the transient page on
// the option set, OK applying the page and Cancel leaving the set untouched.
#include <gtest/gtest.h>

#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "setups/AnalysisOptionTable.h"
#include "ui/setup/CosimulationOptionsDlg.h"
#include "ui/setup/TransientOptions.h"

namespace {

class CosimulationOptionsDlgTest : public ::testing::Test {
protected:
    // The fixture holds one option set for the whole test, so both rounds below work on the same
    // overrides.
    CosimulationOptionsDlgTest() { options.SetPrototypeTable(AnalysisOptionTable(), kAnalysisOptionCount); }
    CAnalysisOptions options;
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
};

TEST_F(CosimulationOptionsDlgTest, OkAppliesTheTransientPageAndCancelLeavesTheSet)
{
    // Cancel has to come first: the override stored by OK stays in the shared set and would break
    // the check that Cancel leaves it empty.
    for (int button : {IDCANCEL, IDOK}) {
        CCosimulationOptionsDlg dialog(&options, nullptr);
        CFunctionUiDriver user([&](CDialog& d) {
            EXPECT_EQ(d.GetWindowText(), L"Cosimulation Options");
            EXPECT_FALSE(d.GetDlgItem(CCosimulationOptionsDlg::IDC_NAME)->IsWindowVisible());
            EXPECT_FALSE(d.GetDlgItem(CCosimulationOptionsDlg::IDC_NAME_LABEL)->IsWindowVisible());
            // The pages are looked at from inside the run because they exist only while the dialog
            // is open; a pointer to one must not be kept past DoModal.
            ASSERT_EQ(dialog.GetSheet().GetPages().size(), 1u);
            EXPECT_NE(dynamic_cast<CTransientOptions*>(dialog.GetSheet().GetPages()[0]), nullptr);
            EXPECT_EQ(dialog.GetSheet().GetPageCount(), 1);
            EXPECT_TRUE(d.TypeText(CTransientOptions::IDC_RELTOL, L"0.004"));
            d.ClickButton(button);
        });
        CScopedUiDriver scope(&user);
        EXPECT_EQ(dialog.DoModal(), button);
        EXPECT_TRUE(dialog.GetSheet().GetPages().empty());  // the page went with the run
        double reltol = 0;
        options.GetValue(L"ts_reltol", reltol);
        // The same 0.004 is typed in both rounds, so only the button decides whether an override
        // appears.
        EXPECT_EQ(options.GetOverrides().empty(), button == IDCANCEL);
        if (button == IDOK) {
            EXPECT_EQ(reltol, 0.004);
        }
    }
    // Without an option set the dialog reports Cancel by itself; the driver of the loop is already
    // out of scope and clicks nothing.
    EXPECT_EQ(CCosimulationOptionsDlg(nullptr, nullptr).DoModal(), IDCANCEL);
}

}  // namespace
