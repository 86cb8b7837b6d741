// The circuit options dialog driven by a scripted user.
#include <gtest/gtest.h>

#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "ui/setup/TarvicOptionsDlg.h"

namespace {

class TarvicOptionsDlgTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the module state outlives the
    // object pointing at it, and the driver outlives its scope.
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
    CScriptedUiDriver driver;
    CScopedUiDriver scope{&driver};

    // A null `typed` leaves control 1179 alone and just clicks OK; L"fft" gives the script "text
    // 1179=fft; click 1". The result is read back after the dialog closes, with -1 left if the
    // getter writes nothing.
    int RunIntegration(int start, const wchar_t* typed)
    {
        CTarvicOptionsDlg dlg;
        dlg.SetIntegrationMethod(start);
        AString script = typed ? AString(L"text 1179=") + typed + L"; click 1" : AString(L"click 1");
        EXPECT_TRUE(driver.AddScript(script));
        EXPECT_EQ(dlg.DoModal(), IDOK);
        int index = -1;
        dlg.GetIntegrationMethod(index);
        return index;
    }
};

TEST_F(TarvicOptionsDlgTest, IntegrationMethodByName)
{
    struct Case {
        int start;
        const wchar_t* typed;
        int expected;
    };
    // A full name matches whatever its case. Other text gives 1 even when the start was 0, as the
    // partial "Fourier" and the empty text show, and so does the out-of-range start 7.
    const Case cases[] = {
        {1, nullptr, 1},
        {0, nullptr, 0},
        {1, L"fft", 1},
        {1, L"fourier integration", 0},
        {0, L"FOURIER INTEGRATION", 0},
        {0, L"Fourier", 1},
        {0, L"", 1},
        {7, nullptr, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunIntegration(c.start, c.typed), c.expected) << c.start << " " << (c.typed ? AString(c.typed).UTF8() : "");
}

TEST_F(TarvicOptionsDlgTest, TitleShowsTheContext)
{
    CTarvicOptionsDlg plain;
    plain.DoModal();
    CTarvicOptionsDlg named;
    named.m_contextText = L"Amp1";
    named.DoModal();
    ASSERT_EQ(driver.Records().size(), 2u);
    EXPECT_EQ(driver.Records()[0].title, L"Tarvic Options");
    EXPECT_EQ(driver.Records()[1].title, L"Tarvic Options : Amp1");
}

TEST_F(TarvicOptionsDlgTest, OkReadsTheChecksAndCancelDoesNot)
{
    CTarvicOptionsDlg dlg;
    dlg.SetSparamDefinition(true);
    dlg.SetRunERC(false);
    dlg.SetUseDynLinkOutputVars(true);
    ASSERT_TRUE(driver.AddScript(L"check 1176=0; check 1180=1; check 1313=0; click 2"));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Each local starts opposite to the value set above, so a getter that writes nothing fails the
    // checks.
    bool sp = false, erc = true, dyn = false;
    dlg.GetSparamDefinition(sp);
    dlg.GetRunERC(erc);
    dlg.GetUseDynLinkOutputVars(dyn);
    EXPECT_TRUE(sp);
    EXPECT_FALSE(erc);
    EXPECT_TRUE(dyn);
    const UiDialogRecord& r = driver.Records()[0];
    // The script unchecked 1176 and 1313, yet both are expected as 1: the record holds the checks
    // from before the script's actions.
    EXPECT_EQ(r.checks.at(1176), 1);
    EXPECT_EQ(r.checks.at(1313), 1);
    EXPECT_EQ(r.texts.at(1176), L"Use circuit S-parameter definition (conjugate match for port  impedances)");

    // The same dialog runs again with the values Cancel kept, so all three must flip through OK.
    ASSERT_TRUE(driver.AddScript(L"check 1176=0; check 1180=1; check 1313=0; click 1"));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    dlg.GetSparamDefinition(sp);
    dlg.GetRunERC(erc);
    dlg.GetUseDynLinkOutputVars(dyn);
    EXPECT_FALSE(sp);
    EXPECT_TRUE(erc);
    EXPECT_FALSE(dyn);
}

} // namespace
