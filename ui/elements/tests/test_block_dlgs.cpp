// The edit dialog of the noise-source blocks, made by the design's factory.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "netlist/NoiseBlocks.h"
#include "platform/host/design/Project.h"
#include "platform/mfc/ModuleState.h"
#include "resources/FactoryResources.h"
#include "ui/elements/NoiseSourceDlg.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

// Plays the user of the next dialog: `act` fills it, then OK.
struct Driver : IUiDriver {
    // It starts empty, so it must be set before a dialog runs: calling an empty std::function
    // throws.
    std::function<void(CDialog&)> act;
    void RunDialog(CDialog& dlg) override
    {
        act(dlg);
        dlg.ClickButton(IDOK);
        // If the dialog refuses OK it is still open here, and Cancel then ends the modal run, so
        // the IDOK check in the test fails.
        if (!dlg.HasEnded()) dlg.ClickButton(IDCANCEL);
    }
};

TEST(BlockDialogs, EditTheBlocks)
{
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
    CProject project(L"P");
    auto* design = new COrvelSimDesign(nullptr, &project, L"D1", true);
    project.AddDesign(design);
    Driver driver;
    IUiDriver* previous = AfxSetUiDriver(&driver);
    CNoiseSourceBlock n(design);
    n.SetName(L"N");
    std::unique_ptr<CDialog> dlg(design->CreateEditDialog(&n));
    ASSERT_NE(dynamic_cast<CNoiseSourceDlg*>(dlg.get()), nullptr);
    driver.act = [](CDialog& d) {
        d.TypeText(CNoiseSourceDlg::IDC_NAME, L"N2");
        // The text holds a CRLF, an empty line and a bare LF. The two rows expected below show
        // that either ending splits the text and that the empty line makes no row.
        d.TypeText(CNoiseSourceDlg::IDC_ROWS, L"1 2\r\n\n3 4");
    };
    EXPECT_EQ(dlg->DoModal(), IDOK);
    EXPECT_EQ(n.GetName(), AString(L"N2"));
    EXPECT_EQ(n.GetRows(), (std::vector<AString>{L"1 2", L"3 4"}));
    AfxSetUiDriver(previous);
}

}  // namespace
