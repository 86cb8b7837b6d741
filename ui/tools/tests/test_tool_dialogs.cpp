// The dialogs of the post-processing tools a design instance opens: the DC bias display
// options (generic and product), the Smith tool and the Monte Carlo report sheet.
#include <gtest/gtest.h>

#include "engine/OrvelSimSolutionMgr.h"
#include "extract/OrvelSimDataExtractor.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Folder.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "ui/tools/DCDisplayOption.h"
#include "ui/tools/DCDisplayOptionDlg.h"
#include "ui/tools/MonteCarloReportDlg.h"
#include "ui/tools/SmithTool.h"

namespace {

class ToolDialogsTest : public ::testing::Test {
protected:
    ToolDialogsTest() : project(L"P"), design(nullptr, &project, L"Amp", false)
    {
        design.SetDesktop(&desktop);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design.CreateDesignInstance(nullptr, nullptr, 0, 0));
    }
    // Runs one dialog under the module's resources with a scripted user.
    UiDialogRecord Run(CDialog& dialog, const wchar_t* script, INT_PTR* result = nullptr)
    {
        AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
        CScriptedUiDriver driver;
        EXPECT_TRUE(driver.AddScript(AString(script)));
        CScopedUiDriver scoped(&driver);
        const INT_PTR r = dialog.DoModal();
        if (result) *result = r;
        EXPECT_EQ(driver.Records().size(), 1u);
        return driver.Records().empty() ? UiDialogRecord() : driver.Records()[0];
    }

    CDesktop desktop;
    CProject project;
    COrvelSimDesign design;
    COrvelSimDesignInstance* instance = nullptr;
};

TEST_F(ToolDialogsTest, GenericDCOptionsShowTheRecordAndStorePrecisionsOfAtLeastTwo)
{
    CDCDisplayOption& options = *instance->GetDCDisplayOptions();
    options.m_voltagePrecision = 5;
    options.m_fontFace = L"Courier";
    {
        CDCDisplayOptionDlg dialog(instance, CDCDisplayOptionDlg::IDD, nullptr);
        INT_PTR result = 0;
        const UiDialogRecord r = Run(dialog, L"dialog 340: text 1547=0; click 1550; click 1", &result);
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(r.texts.at(1546), L"5");
        EXPECT_EQ(r.texts.at(1542), L"Courier");
    }
    EXPECT_EQ(options.m_currentPrecision, 2);
    EXPECT_FALSE(options.m_showVoltages);
    EXPECT_FALSE(options.m_useDefault);
    {
        CDCDisplayOptionDlg dialog(instance, CDCDisplayOptionDlg::IDD, nullptr);
        const UiDialogRecord r = Run(dialog, L"dialog 340: text 1546=x; click 1");
        EXPECT_FALSE(r.messageBoxes.empty()) << "a precision that is not an integer is refused";
    }
    EXPECT_EQ(options.m_voltagePrecision, 5);
}

TEST_F(ToolDialogsTest, SetToDefaultThenCancelChangesTheDesktopDefaultsOnly)
{
    auto& options = dynamic_cast<COrvelDCDisplayOption&>(*instance->GetDCDisplayOptions());
    const COrvelDCDisplayOption before(options);
    COrvelDCDisplayOptionDlg dialog(instance, COrvelDCDisplayOptionDlg::IDD, nullptr);
    Run(dialog, L"dialog 333: text 1546=9; click 1173; click 1559; click 2");
    EXPECT_EQ(options.m_voltagePrecision, before.m_voltagePrecision);
    EXPECT_TRUE(options == before);
    COrvelDCDisplayOption fresh(&desktop);
    EXPECT_EQ(fresh.m_voltagePrecision, 9);
    EXPECT_NE(fresh.m_showProbesOnly, before.m_showProbesOnly);
}

TEST_F(ToolDialogsTest, ProductDCOptionsWithoutDCSetupsDisableTheSetupChoice)
{
    COrvelDCDisplayOptionDlg dialog(instance, COrvelDCDisplayOptionDlg::IDD, nullptr);
    INT_PTR result = 0;
    const UiDialogRecord r = Run(dialog, L"dialog 333: click 1172; click 1", &result);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(r.checks.at(1552), BST_UNCHECKED);
    auto& options = dynamic_cast<COrvelDCDisplayOption&>(*instance->GetDCDisplayOptions());
    EXPECT_FALSE(options.m_useExistingDCSetup);
    EXPECT_TRUE(options.m_dcSetupName.IsEmpty());
}

TEST_F(ToolDialogsTest, SmithToolListsItsSolutionsOnOneCircuit)
{
    OrvelSimDataExtractor a(nullptr);
    OrvelSimDataExtractor b(nullptr);
    CTarvicSmithTool tool({&a, &b}, nullptr, instance, nullptr);
    EXPECT_EQ(tool.GetCurrentExtractor(), &a);
    EXPECT_FALSE(tool.IsMultiCircuit());
    INT_PTR result = 0;
    const UiDialogRecord r = Run(tool, L"dialog 262: click 1501", &result);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(r.title, L"Smith Tool");
    EXPECT_EQ(r.lists.at(1502).size(), 2u);
    EXPECT_EQ(r.texts.at(1440), L"ZRef: 50.00+j0.00");

    EXPECT_EQ(CSmithTool::QuoteCircuitName(L"Low Noise"), L"\"Low Noise\"");
    EXPECT_EQ(CSmithTool::QuoteCircuitName(L"LNA"), L"LNA");
}

TEST_F(ToolDialogsTest, MonteCarloSheetWithoutTrialsMakesNoReport)
{
    CMonteCarloReportDlg sheet(instance, design.GetSolutionMgr(), instance->GetResultsFolder(), nullptr);
    AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
    CScriptedUiDriver driver;
    EXPECT_TRUE(driver.AddScript(AString(L"click 1")));
    CScopedUiDriver scoped(&driver);
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(instance->GetReports().empty());
}

}  // namespace
