// The setup wizard played by a scripted user through the setup manager: a new one-tone
// harmonic-balance setup from the cover page, the edit of an existing one, cancels, name
// checks, and the undoable commands the wizard ends in.
#include <gtest/gtest.h>

#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/design/Project.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "setups/HB1ToneSetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/tests/SetupsTestDesktop.h"
#include "ui/setup/OrvelSimSetCoverPage.h"
#include "ui/setup/OrvelSimSetupWizardDlg.h"

#include <vector>

namespace {

class SetupWizardTest : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        design = std::make_unique<COrvelSimDesign>(nullptr, &project, L"Amp", true);
        design->SetDesktop(&desktop);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        ASSERT_NE(instance, nullptr);
    }
    void TearDown() override
    {
        design.reset();
        SetupsDesktopTest::TearDown();
    }

    COrvelSimSetupMgr& Setups() { return *design->GetSetupMgr(); }
    CHB1ToneSetup* Setup(const wchar_t* name) { return dynamic_cast<CHB1ToneSetup*>(Setups().FindBlock(name)); }
    size_t HostSetups() { return design->GetSolutionMgr()->GetSimulationSetups().size(); }
    // Runs the new-setup wizard with one script for its frame.
    bool RunNew(const wchar_t* script)
    {
        EXPECT_TRUE(driver.AddScript(AString(script)));
        return Setups().RunNewSetupWizard(instance);
    }
    std::vector<AString> AskedTexts()
    {
        std::vector<AString> texts;
        for (const auto& box : desktop.GetAskedBoxes()) texts.push_back(box.text);
        return texts;
    }

    CProject project{L"P"};
    std::unique_ptr<COrvelSimDesign> design;
    COrvelSimDesignInstance* instance = nullptr;
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
    CScriptedUiDriver driver;
    CScopedUiDriver scope{&driver};
};

TEST_F(SetupWizardTest, NewSetupFromCoverAndPageIsOneUndoableAdd)
{
    ASSERT_TRUE(RunNew(L"text 3009=Main; click 12324; text 1343=5; text 1168=2GHz; select 1289=Shooting; "
                       L"select 1288=Yes; click 12325"));
    ASSERT_EQ(driver.Records().size(), 1u);
    EXPECT_TRUE(driver.Records()[0].errors.empty());
    EXPECT_EQ(driver.Records()[0].result, COrvelSimSetupWizardDlg::ID_WIZFINISH);
    CHB1ToneSetup* setup = Setup(L"Main");
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GetMaxHarmonic(), 5);
    EXPECT_EQ(setup->GetTone(), AString(L"2GHz"));
    EXPECT_EQ(setup->GetMethod(), AString(L"Shooting"));
    EXPECT_EQ(setup->GetAutoRefineSolution(), AString(L"Yes"));
    EXPECT_TRUE(setup->IsAnalysisEnabled());
    const long id = setup->GetSimSetupID();
    ASSERT_NE(design->GetSolutionMgr()->FindSimulationSetup(id), nullptr);
    EXPECT_EQ(design->GetSolutionMgr()->FindSimulationSetup(id)->GetName(), AString(L"Main"));
    EXPECT_EQ(HostSetups(), 1u);

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(design->Undo());
        EXPECT_TRUE(Setups().GetDataBlocks().empty());
        ASSERT_TRUE(design->Redo());
        EXPECT_EQ(Setup(L"Main"), setup);
        EXPECT_NE(design->GetSolutionMgr()->FindSimulationSetup(id), nullptr);
    }
}

TEST_F(SetupWizardTest, CoverPageListsTypesOnceAndProposesFreeNames)
{
    std::vector<AString> types, categories;
    AString proposed, dcName;
    bool categoryEnabledForDC = true;
    CFunctionUiDriver reader([&](CDialog& dlg) {
        CDialog* page = dlg.FindEmbeddedDialog(OrvelSimSetCoverPage::IDC_TYPE);
        ASSERT_NE(page, nullptr);
        types = dynamic_cast<CComboBox*>(page->GetDlgItem(OrvelSimSetCoverPage::IDC_TYPE))->Items();
        categories = dynamic_cast<CComboBox*>(page->GetDlgItem(OrvelSimSetCoverPage::IDC_CATEGORY))->Items();
        proposed = page->GetDlgItemText(OrvelSimSetCoverPage::IDC_NAME);
        // A kind without a page of its own empties the name and offers no Next.
        dlg.SelectItem(OrvelSimSetCoverPage::IDC_TYPE, AString(L"DC Analysis"));
        dlg.FocusControl(OrvelSimSetCoverPage::IDC_NAME);
        dcName = page->GetDlgItemText(OrvelSimSetCoverPage::IDC_NAME);
        categoryEnabledForDC = page->GetDlgItem(OrvelSimSetCoverPage::IDC_CATEGORY)->IsWindowEnabled();
        dlg.ClickButton(COrvelSimSetupWizardDlg::ID_WIZNEXT);
        EXPECT_EQ(dlg.FindEmbeddedDialog(OrvelSimSetCoverPage::IDC_TYPE), page);
        dlg.ClickButton(IDCANCEL);
    });
    CScopedUiDriver readerScope(&reader);
    auto* taken = new CHB1ToneSetup(design.get());
    taken->SetName(L"HB1Tone");
    taken->SetOwnerDesign(design.get());
    ASSERT_TRUE(Setups().AddDataBlock(instance, taken));

    EXPECT_FALSE(Setups().RunNewSetupWizard(instance));
    EXPECT_EQ(types.size(), 9u);
    EXPECT_EQ(types.front(), AString(L"Harmonic Balance"));
    EXPECT_EQ(categories, (std::vector<AString>{L"1-Tone", L"N-Tone"}));
    EXPECT_EQ(proposed, AString(L"HB1Tone1"));
    EXPECT_TRUE(dcName.IsEmpty());
    EXPECT_FALSE(categoryEnabledForDC);
    EXPECT_EQ(Setups().GetDataBlocks().size(), 1u);
}

TEST_F(SetupWizardTest, CancelAndRefusedNamesAddNothing)
{
    auto* taken = new CHB1ToneSetup(design.get());
    taken->SetName(L"Used");
    taken->SetOwnerDesign(design.get());
    ASSERT_TRUE(Setups().AddDataBlock(instance, taken));
    const size_t hosts = HostSetups();
    const AString undo = design->GetCommandProcessor().GetUndoText();

    struct Case {
        const wchar_t* script;
        std::vector<AString> boxes;
    };
    const Case cases[] = {
        // Cancel after the setup was made: it goes with its host-side setup.
        {L"click 12324; text 1168=5GHz; click 2", {}},
        {L"click 12324; click 12323; click 2", {}},
        // A taken name (in any letter case) and a name with a comma stay on the cover page.
        {L"text 3009=used; click 12324; click 2", {L"This setup name has already been used. Please try another one."}},
        {L"text 3009=a,b; click 12324; click 2", {L"Invalid setup name. "}},
        {L"text 3009=; click 12324; click 2", {}},
        // A harmonic number below 1 keeps the page.
        {L"click 12324; text 1343=0; click 12325; click 2", {L"Invalid data found."}},
    };
    for (const Case& c : cases) {
        const size_t asked = desktop.GetAskedBoxes().size();
        EXPECT_FALSE(RunNew(c.script)) << AString(c.script).UTF8();
        EXPECT_EQ(Setups().GetDataBlocks().size(), 1u);
        EXPECT_EQ(HostSetups(), hosts) << AString(c.script).UTF8();
        EXPECT_EQ(design->GetCommandProcessor().GetUndoText(), undo);
        std::vector<AString> boxes;
        for (size_t i = asked; i < desktop.GetAskedBoxes().size(); ++i) {
            const AString& text = desktop.GetAskedBoxes()[i].text;
            boxes.push_back(text.starts_with(L"Invalid setup name. ") ? AString(L"Invalid setup name. ") : text);
        }
        EXPECT_EQ(boxes, c.boxes) << AString(c.script).UTF8();
        EXPECT_TRUE(driver.Records().back().errors.empty()) << AString(c.script).UTF8();
    }
}

TEST_F(SetupWizardTest, BackKeepsTheSetupAndItsEditsAndDisableReachesTheSetup)
{
    ASSERT_TRUE(RunNew(L"click 12324; text 1168=3GHz; click 12323; text 3009=Renamed; check 3006=1; click 12324; "
                       L"click 12325"));
    CHB1ToneSetup* setup = Setup(L"Renamed");
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GetTone(), AString(L"3GHz"));
    EXPECT_FALSE(setup->IsAnalysisEnabled());
    EXPECT_EQ(HostSetups(), 1u);
    EXPECT_EQ(setup->GetSimulationSetup()->GetName(), AString(L"Renamed"));
}

TEST_F(SetupWizardTest, EditOpensOnThePageAndFinishIsOneUndoableEdit)
{
    ASSERT_TRUE(RunNew(L"text 3009=Main; click 12324; click 12325"));
    CHB1ToneSetup* setup = Setup(L"Main");
    ASSERT_NE(setup, nullptr);
    setup->SetAnalysisEnabled(false);
    const long id = setup->GetSimSetupID();

    // Cancel changes nothing; Finish straight from the page makes no name check and
    // keeps the disabled state.
    ASSERT_TRUE(driver.AddScript(AString(L"text 1168=9GHz; click 2")));
    EXPECT_FALSE(Setups().EditSetupWithWizard(instance, setup));
    EXPECT_EQ(setup->GetTone(), AString(L"1GHz"));
    ASSERT_TRUE(driver.AddScript(AString(L"text 1168=9GHz; select 1289=Shooting; click 12325")));
    EXPECT_TRUE(Setups().EditSetupWithWizard(instance, setup));
    EXPECT_EQ(setup->GetTone(), AString(L"9GHz"));
    EXPECT_EQ(setup->GetMethod(), AString(L"Shooting"));
    EXPECT_FALSE(setup->IsAnalysisEnabled());
    EXPECT_EQ(setup->GetSimSetupID(), id);
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(setup->GetTone(), AString(L"1GHz"));
    ASSERT_TRUE(design->Redo());
    EXPECT_EQ(setup->GetTone(), AString(L"9GHz"));

    // Through the cover page: the kind cannot change, the setup's own name in other
    // letter case passes, another setup's name does not.
    auto* other = new CHB1ToneSetup(design.get());
    other->SetName(L"Other");
    other->SetOwnerDesign(design.get());
    ASSERT_TRUE(Setups().AddDataBlock(instance, other));
    bool typeEnabled = true;
    CFunctionUiDriver player([&](CDialog& dlg) {
        dlg.ClickButton(COrvelSimSetupWizardDlg::ID_WIZBACK);
        CDialog* cover = dlg.FindEmbeddedDialog(OrvelSimSetCoverPage::IDC_TYPE);
        ASSERT_NE(cover, nullptr);
        typeEnabled = cover->GetDlgItem(OrvelSimSetCoverPage::IDC_TYPE)->IsWindowEnabled();
        dlg.TypeText(OrvelSimSetCoverPage::IDC_NAME, AString(L"other"));
        dlg.ClickButton(COrvelSimSetupWizardDlg::ID_WIZNEXT);
        EXPECT_EQ(dlg.FindEmbeddedDialog(OrvelSimSetCoverPage::IDC_TYPE), cover);
        dlg.TypeText(OrvelSimSetCoverPage::IDC_NAME, AString(L"MAIN"));
        dlg.ClickButton(COrvelSimSetupWizardDlg::ID_WIZNEXT);
        dlg.ClickButton(COrvelSimSetupWizardDlg::ID_WIZFINISH);
    });
    CScopedUiDriver playerScope(&player);
    EXPECT_TRUE(Setups().EditSetupWithWizard(instance, setup));
    EXPECT_FALSE(typeEnabled);
    EXPECT_EQ(setup->GetName(), AString(L"MAIN"));
    EXPECT_EQ(setup->GetSimulationSetup()->GetName(), AString(L"MAIN"));
    EXPECT_EQ(HostSetups(), 2u);
}

}  // namespace
