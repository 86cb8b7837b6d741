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
#include "ui/setup/HB1ToneSetupDlg.h"
#include "ui/setup/OrvelSimSetCoverPage.h"
#include "ui/setup/OrvelSimSetupWizardDlg.h"
#include "ui/setup/DCSetupDlg.h"
#include "ui/setup/LNASetupDlg.h"
#include "ui/setup/OscResonantFrequencySetupDlg.h"
#include "ui/setup/OscillatorNtoneSetupDlg.h"
#include "ui/setup/OscillatorSetupDlg.h"
#include "ui/setup/tests/SetupPageTest.h"
#include "ui/setup/TransientSetupDlg.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Block.h"
#include "platform/host/solution/ImportData.h"
#include "platform/host/solution/ImportDataCommands.h"
#include "setups/DCSetup.h"

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

class SetupWizardTest : public SetupPageTest {
protected:
    CHB1ToneSetup* Setup(const wchar_t* name) { return dynamic_cast<CHB1ToneSetup*>(Setups().FindBlock(name)); }
    size_t HostSetups() { return design->GetSolutionMgr()->GetSimulationSetups().size(); }
    // Runs the new-setup wizard with one script for its frame.
    bool RunNew(const wchar_t* script)
    {
        EXPECT_TRUE(driver.AddScript(AString(script)));
        return Setups().RunNewSetupWizard(instance);
    }
    // The setup manager's blocks ("name:type", "-" after a disabled setup), the host-side
    // setups by name, and the command undo would take back.
    std::string State()
    {
        std::string text;
        for (CDataBlock* block : Setups().GetDataBlocks()) {
            auto* setup = dynamic_cast<COrvelSimSetup*>(block);
            text += block->GetName().UTF8() + ":" + std::to_string(block->GetType()) +
                    (setup && !setup->IsAnalysisEnabled() ? "-" : "") + " ";
        }
        text += "| hosts";
        std::vector<std::string> hosts;
        for (const auto& host : design->GetSolutionMgr()->GetSimulationSetups()) hosts.push_back(host->GetName().UTF8());
        std::sort(hosts.begin(), hosts.end());
        for (const std::string& host : hosts) text += " " + host;
        const auto& record = design->GetCommandProcessor().GetScriptRecord();
        return text + " | undo " + design->GetCommandProcessor().GetUndoText().UTF8() + " | script " +
               (record.empty() ? std::string() : record.back().command.UTF8());
    }
    // A data table imported into the design under `name`.
    void Import(const wchar_t* name)
    {
        io::CBlock block;
        ASSERT_TRUE(io::ReadBlockText("{ 'T'\n ColumnNames('F', 'G')\n Row(1, 2)\n} 'T'\n", block).ok);
        DataTableFormat format;
        AString error;
        ASSERT_TRUE(format.Read(block, error)) << error.UTF8();
        ASSERT_TRUE(design->ExecCommand(new AddImportDataCmd(AString(name), false, format, design.get())));
    }
    std::vector<AString> AskedTexts()
    {
        std::vector<AString> texts;
        for (const auto& box : desktop.GetAskedBoxes()) texts.push_back(box.text);
        return texts;
    }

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
    std::vector<AString> types, categories, lnaCategories;
    AString proposed, searchName, title, pageTitle;
    bool categoryEnabledForDC = true, labelEnabledForDC = true, categoryEnabledForHB = false;
    bool reachedPage = false;
    DWORD coverButtons = 0;
    CFunctionUiDriver reader([&](CDialog& dlg) {
        CDialog* page = dlg.FindEmbeddedDialog(OrvelSimSetCoverPage::IDC_TYPE);
        ASSERT_NE(page, nullptr);
        title = dlg.GetWindowText();
        coverButtons = (dlg.GetDlgItem(ID_WIZBACK)->IsWindowEnabled() ? PSWIZB_BACK : 0) |
                       (dlg.GetDlgItem(ID_WIZNEXT)->IsWindowEnabled() ? PSWIZB_NEXT : 0) |
                       (dlg.GetDlgItem(ID_WIZFINISH)->IsWindowEnabled() ? PSWIZB_FINISH : 0);
        types = dynamic_cast<CComboBox*>(page->GetDlgItem(OrvelSimSetCoverPage::IDC_TYPE))->Items();
        categories = dynamic_cast<CComboBox*>(page->GetDlgItem(OrvelSimSetCoverPage::IDC_CATEGORY))->Items();
        categoryEnabledForHB = page->GetDlgItem(OrvelSimSetCoverPage::IDC_CATEGORY)->IsWindowEnabled();
        proposed = page->GetDlgItemText(OrvelSimSetCoverPage::IDC_NAME);
        dlg.SelectItem(OrvelSimSetCoverPage::IDC_TYPE, AString(L"Linear Network Analysis"));
        dlg.FocusControl(OrvelSimSetCoverPage::IDC_NAME);
        lnaCategories = dynamic_cast<CComboBox*>(page->GetDlgItem(OrvelSimSetCoverPage::IDC_CATEGORY))->Items();
        dlg.SelectItem(OrvelSimSetCoverPage::IDC_TYPE, AString(L"DC Analysis"));
        dlg.FocusControl(OrvelSimSetCoverPage::IDC_NAME);
        categoryEnabledForDC = page->GetDlgItem(OrvelSimSetCoverPage::IDC_CATEGORY)->IsWindowEnabled();
        labelEnabledForDC = page->GetDlgItem(OrvelSimSetCoverPage::IDC_CATEGORY_LABEL)->IsWindowEnabled();
        // Choosing a kind proposes a name of its own.
        dlg.SelectItem(OrvelSimSetCoverPage::IDC_TYPE, AString(L"Oscillator Resonant Frequency Search"));
        dlg.FocusControl(OrvelSimSetCoverPage::IDC_NAME);
        searchName = page->GetDlgItemText(OrvelSimSetCoverPage::IDC_NAME);
        // A kind chosen right before Next counts.
        dlg.SelectItem(OrvelSimSetCoverPage::IDC_TYPE, AString(L"Harmonic Balance"));
        dlg.ClickButton(COrvelSimSetupWizardDlg::ID_WIZNEXT);
        reachedPage = dlg.FindEmbeddedDialog(CHB1ToneSetupDlg::IDC_TONE) != nullptr;
        pageTitle = dlg.GetWindowText();
        dlg.ClickButton(IDCANCEL);
    });
    CScopedUiDriver readerScope(&reader);
    for (const wchar_t* name : {L"HB1Tone", L"hb1tone1"}) {
        auto* taken = new CHB1ToneSetup(design.get());
        taken->SetName(name);
        taken->SetOwnerDesign(design.get());
        ASSERT_TRUE(Setups().AddDataBlock(instance, taken));
    }

    EXPECT_FALSE(Setups().RunNewSetupWizard(instance));
    EXPECT_EQ(title, AString(L"Solution Setup"));
    EXPECT_EQ(coverButtons, PSWIZB_NEXT);
    EXPECT_EQ(types, (std::vector<AString>{L"Harmonic Balance", L"Transient Analysis", L"DC Analysis",
                                           L"Linear Network Analysis", L"TV Noise Analysis", L"Oscillator Analysis",
                                           L"Oscillator Resonant Frequency Search",
                                           L"Periodic Transfer Function (PXF)", L"Envelope Analysis"}));
    EXPECT_EQ(categories, (std::vector<AString>{L"1-Tone", L"N-Tone"}));
    EXPECT_TRUE(categoryEnabledForHB);
    EXPECT_EQ(lnaCategories, (std::vector<AString>{L"Frequency Domain"}));
    EXPECT_EQ(proposed, AString(L"HB1Tone2"));
    EXPECT_EQ(searchName, AString(L"OscResFreq"));
    EXPECT_FALSE(categoryEnabledForDC);
    EXPECT_FALSE(labelEnabledForDC);
    EXPECT_TRUE(reachedPage);
    EXPECT_EQ(pageTitle, AString(L"Harmonic Balance Analysis, 1-Tone"));
    EXPECT_EQ(Setups().GetDataBlocks().size(), 2u);
    EXPECT_EQ(HostSetups(), 2u);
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
        size_t refusedSteps = 0;  // user steps the dialog refused (a field keeping the focus)
    };
    const Case cases[] = {
        // Cancel after the setup was made: it goes with its host-side setup.
        {L"click 12324; text 1168=5GHz; click 2", {}},
        {L"click 12324; click 12323; click 2", {}},
        // A taken name (in any letter case) and a name with a comma stay on the cover page.
        {L"text 3009=used; click 12324; click 2", {L"This setup name has already been used. Please try another one."}},
        {L"text 3009=a,b; click 12324; click 2", {L"Invalid setup name. "}},
        {L"text 3009=; click 12324; click 2", {}},
        // A harmonic number below 1 keeps the focus in its field and stops Finish; leaving
        // it for Cancel says nothing.
        {L"click 12324; text 1343=0; click 12325; click 2", {L"Invalid data found."}},
        {L"click 12324; text 1343=-3; focus 1168; click 2", {L"Invalid data found."}, 1},
        {L"click 12324; text 1343=0; click 2", {}},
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
        EXPECT_EQ(driver.Records().back().errors.size(), c.refusedSteps) << AString(c.script).UTF8();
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

// Setups and imported items share their names: the cover page proposes neither, and refuses
// an item's name (any letter case) at Next as it refuses another setup's; an
// edited setup that already carries an item's name (a project stored so) keeps it.
TEST_F(SetupWizardTest, CoverPageTakesAnImportedItemsNameAsTaken)
{
    Import(L"Gain");
    Import(L"HB1Tone");
    const AString used = L"This setup name has already been used. Please try another one.";

    // The proposed name passes over the item's.
    ASSERT_TRUE(RunNew(L"click 12324; click 12325"));
    ASSERT_NE(Setup(L"HB1Tone1"), nullptr);

    struct Case {
        const char* what;
        std::function<void(CDialog&)> play;
        const wchar_t* added;  // the setup the run adds, or null
        size_t boxes;          // "already used" boxes shown
    };
    auto next = [](CDialog& dlg, const wchar_t* name) {
        dlg.TypeText(OrvelSimSetCoverPage::IDC_NAME, AString(name));
        dlg.ClickButton(COrvelSimSetupWizardDlg::ID_WIZNEXT);
        return dlg.FindEmbeddedDialog(OrvelSimSetCoverPage::IDC_TYPE) == nullptr;
    };
    const Case cases[] = {
        {"an item's name stays on the cover page", [&](CDialog& dlg) {
             EXPECT_FALSE(next(dlg, L"gAIN"));
             dlg.ClickButton(IDCANCEL);
         }, nullptr, 1},
        {"then a free name goes on", [&](CDialog& dlg) {
             EXPECT_FALSE(next(dlg, L"GAIN"));
             EXPECT_TRUE(next(dlg, L"Fresh"));
             dlg.ClickButton(COrvelSimSetupWizardDlg::ID_WIZFINISH);
         }, L"Fresh", 1},
        {"back on the cover page", [&](CDialog& dlg) {
             EXPECT_TRUE(next(dlg, L"Other"));
             dlg.ClickButton(COrvelSimSetupWizardDlg::ID_WIZBACK);
             EXPECT_FALSE(next(dlg, L"hb1tone"));
             dlg.ClickButton(IDCANCEL);
         }, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t blocks = Setups().GetDataBlocks().size(), hosts = HostSetups(), asked = desktop.GetAskedBoxes().size();
        CFunctionUiDriver player(c.play);
        CScopedUiDriver playerScope(&player);
        EXPECT_EQ(Setups().RunNewSetupWizard(instance), c.added != nullptr);
        EXPECT_EQ(Setups().GetDataBlocks().size(), blocks + (c.added ? 1 : 0));
        EXPECT_EQ(HostSetups(), hosts + (c.added ? 1 : 0));
        if (c.added) {
            EXPECT_NE(Setup(c.added), nullptr);
        }
        const std::vector<AString> texts = AskedTexts();
        EXPECT_EQ(std::vector<AString>(texts.begin() + static_cast<std::ptrdiff_t>(asked), texts.end()),
                  std::vector<AString>(c.boxes, used));
    }

    // The edit flow: an item's name is refused, the setup keeps its own.
    CHB1ToneSetup* fresh = Setup(L"Fresh");
    ASSERT_NE(fresh, nullptr);
    {
        CFunctionUiDriver player([&](CDialog& dlg) {
            dlg.ClickButton(COrvelSimSetupWizardDlg::ID_WIZBACK);
            EXPECT_FALSE(next(dlg, L"Gain"));
            EXPECT_TRUE(next(dlg, L"FRESH"));
            dlg.ClickButton(COrvelSimSetupWizardDlg::ID_WIZFINISH);
        });
        CScopedUiDriver playerScope(&player);
        EXPECT_TRUE(Setups().EditSetupWithWizard(instance, fresh));
        EXPECT_EQ(fresh->GetName(), AString(L"FRESH"));
    }
    // A setup stored under an item's name keeps that name through the wizard.
    fresh->SetName(L"Gain");
    fresh->GetSimulationSetup()->SetName(L"Gain");
    {
        CFunctionUiDriver player([&](CDialog& dlg) {
            dlg.ClickButton(COrvelSimSetupWizardDlg::ID_WIZBACK);
            EXPECT_TRUE(next(dlg, L"Gain"));
            dlg.TypeText(CHB1ToneSetupDlg::IDC_TONE, AString(L"4GHz"));
            dlg.ClickButton(COrvelSimSetupWizardDlg::ID_WIZFINISH);
        });
        CScopedUiDriver playerScope(&player);
        EXPECT_TRUE(Setups().EditSetupWithWizard(instance, fresh));
        EXPECT_EQ(fresh->GetName(), AString(L"Gain"));
        EXPECT_EQ(fresh->GetTone(), AString(L"4GHz"));
    }
}

// One row per run of the new-setup wizard: the user's steps on the cover page and the
// page, then what the setup manager, the solution manager and the undo history hold.
TEST_F(SetupWizardTest, NewSetupFlowsOfEveryKind)
{
    auto* taken = new CDCSetup(design.get(), true);
    taken->SetName(L"Taken");
    ASSERT_TRUE(Setups().AddDataBlock(instance, taken));
    const std::string before = State();
    ASSERT_EQ(before, "Taken:15 | hosts Taken | undo Add Data Block | script AddDCAnalysis");

    struct Case {
        const wchar_t* script;
        std::string added = {};  // what the state gains after "Taken:15 " (empty: nothing)
        std::string command = {};  // the script command recorded
        std::vector<AString> boxes = {};
        int beeps = 0;
    };
    const std::string none;
    const Case cases[] = {
        {L"click 12324; click 12325", "HB1Tone:9 | hosts HB1Tone Taken", "AddHB1Tone"},
        {L"select 3007=Transient Analysis; click 12324; click 12325", "Transient:10 | hosts Taken Transient", "AddTransient"},
        {L"select 3007=DC Analysis; click 12324; click 12325", "DC:15 | hosts DC Taken", "AddDCAnalysis"},
        // A new linear network setup's frequency row must be filled.
        {L"select 3007=Linear Network Analysis; click 12324; text 1336=0,1=LIN 1 2 1; click 12325", "LNA:16 | hosts LNA Taken",
         "AddLinearNetworkAnalysis"},
        {L"select 3007=Harmonic Balance; select 3013=N-Tone; click 12324; click 12325",
         "HBnTone:17 | hosts HBnTone Taken", "AddHBnTone"},
        {L"select 3007=Envelope Analysis; click 12324; click 12325", "Envelope:26 | hosts Envelope Taken",
         "AddEnvelopeSetup"},
        // "Disable this analysis" set before the page is first shown reaches the setup.
        {L"select 3007=DC Analysis; check 3006=1; click 12324; click 12325", "DC:15- | hosts DC Taken", "AddDCAnalysis"},
        {L"select 3007=Linear Network Analysis; check 3006=1; click 12324; click 12323; check 3006=0; "
         L"click 12324; text 1336=0,1=LIN 1 2 1; click 12325",
         "LNA:16 | hosts LNA Taken", "AddLinearNetworkAnalysis"},
        {L"select 3007=Oscillator Resonant Frequency Search; click 12324; click 12325",
         "OscResFreq:24 | hosts OscResFreq Taken", "AddOscResonantFrequencySearch"},
        {L"select 3007=Oscillator Analysis; select 3013=N-Tone; click 12324; click 12325",
         "OscillatorNtone:23 | hosts OscillatorNtone Taken", "AddOscillatorNtoneAnalysis"},
        {L"select 3007=Oscillator Analysis; click 12324; click 12325", "Oscillator:21 | hosts Oscillator Taken",
         "AddOscillatorAnalysis"},
        // Another kind after Back: the first setup goes with its host-side setup.
        {L"click 12324; click 12323; select 3007=Transient Analysis; click 12324; click 12325",
         "Transient:10 | hosts Taken Transient", "AddTransient"},
        {L"select 3007=DC Analysis; click 12324; click 12323; select 3007=Linear Network Analysis; click 12324; "
         L"click 12323; select 3007=DC Analysis; text 3009=Op; click 12324; click 12325",
         "Op:15 | hosts Op Taken", "AddDCAnalysis"},
        // Refused names stay on the cover page.
        {L"text 3009=; click 12324; click 2", none, none, {}, 1},
        {L"text 3009=TAKEN; click 12324; click 2", none, none, {L"This setup name has already been used. Please try another one."}},
        {L"text 3009=a,b; click 12324; click 2", none, none, {L"Invalid setup name. "}},
        // A page that needs a sweep stays open while its grid has none.
        {L"select 3007=TV Noise Analysis; text 3009=Noise; click 12324; click 12325; click 2", none, none,
         {L"Please define a sweep for this setup."}},
        // Cancel in every state.
        {L"click 2", none},
        {L"select 3007=TV Noise Analysis; click 12324; click 2", none},
        {L"click 12324; click 12323; click 2", none},
        {L"click 12324; click 12323; select 3007=DC Analysis; click 12324; click 2", none},
        {L"click 12324; click 12323; select 3007=DC Analysis; click 12324; click 12323; click 2", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AString(c.script).UTF8());
        const size_t asked = desktop.GetAskedBoxes().size();
        ASSERT_TRUE(driver.AddScript(AString(c.script)));
        const bool added = Setups().RunNewSetupWizard(instance);
        EXPECT_EQ(added, !c.added.empty());
        const UiDialogRecord& record = driver.Records().back();
        EXPECT_EQ(record.result, added ? ID_WIZFINISH : IDCANCEL);
        EXPECT_EQ(record.beeps, c.beeps);
        std::vector<AString> boxes;
        for (size_t i = asked; i < desktop.GetAskedBoxes().size(); ++i) {
            const AString& text = desktop.GetAskedBoxes()[i].text;
            // The name server's reason follows the module's text.
            const bool invalid = text.starts_with(L"Invalid setup name. ");
            if (invalid) {
                EXPECT_GT(text.size(), AString(L"Invalid setup name. ").size());
            }
            boxes.push_back(invalid ? AString(L"Invalid setup name. ") : text);
        }
        EXPECT_EQ(boxes, c.boxes);
        if (c.added.empty()) {
            EXPECT_EQ(State(), before);
            continue;
        }
        const std::string after = "Taken:15 " + c.added + " | undo Add Data Block | script " + c.command;
        EXPECT_EQ(State(), after);
        ASSERT_TRUE(design->Undo());
        EXPECT_EQ(State().substr(0, before.find("| undo")), before.substr(0, before.find("| undo")));
        ASSERT_TRUE(design->Redo());
        EXPECT_EQ(State().substr(0, after.find("| undo")), after.substr(0, after.find("| undo")));
        ASSERT_TRUE(design->Undo());
    }
}

// The edit flow on a setup of each kind with a page: it opens on the kind's page, Finish
// right away keeps everything, a visit to the cover page renames and disables it, and
// each Finish is one undoable edit.
TEST_F(SetupWizardTest, EditFlowsOfEveryKind)
{
    struct Case {
        const wchar_t* kind;
        int type;
        const wchar_t* title;
        const wchar_t* page = L"";  // what the new setup's page needs before Finish
    };
    const Case cases[] = {
        {L"select 3007=Harmonic Balance", 9, L"Harmonic Balance Analysis, 1-Tone"},
        {L"select 3007=Transient Analysis", 10, L"Transient Analysis"},
        {L"select 3007=DC Analysis", 15, L"DC Analysis"},
        {L"select 3007=Linear Network Analysis", 16, L"Linear Network Analysis, Frequency Domain",
         L"text 1336=0,1=LIN 1 2 1; "},
        {L"select 3007=Oscillator Resonant Frequency Search", 24, L"Oscillator Resonant Frequency Search"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(RunNew((AString(c.kind) + L"; text 3009=Main; click 12324; " + c.page + L"click 12325").c_str()));
        auto* setup = dynamic_cast<COrvelSimSetup*>(Setups().FindBlock(L"Main"));
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(setup->GetType(), c.type);
        const long id = setup->GetSimSetupID();

        AString openedOn;
        bool coverFirst = true;
        CFunctionUiDriver player([&](CDialog& dlg) {
            openedOn = dlg.GetWindowText();
            coverFirst = dlg.FindEmbeddedDialog(OrvelSimSetCoverPage::IDC_NAME) != nullptr;
            dlg.ClickButton(ID_WIZFINISH);
        });
        {
            CScopedUiDriver scope(&player);
            EXPECT_TRUE(Setups().EditSetupWithWizard(instance, setup));
        }
        EXPECT_EQ(openedOn, AString(c.title));
        EXPECT_FALSE(coverFirst);
        EXPECT_EQ(setup->GetName(), AString(L"Main"));
        EXPECT_TRUE(setup->IsAnalysisEnabled());

        ASSERT_TRUE(driver.AddScript(AString(L"click 12323; text 3009=Renamed; check 3006=1; click 12324; click 12325")));
        EXPECT_TRUE(Setups().EditSetupWithWizard(instance, setup));
        EXPECT_EQ(State().substr(0, State().find(" | script")),
                  "Renamed:" + std::to_string(c.type) + "- | hosts Renamed | undo Edit DataBlock");
        EXPECT_EQ(setup->GetSimSetupID(), id);
        ASSERT_TRUE(design->Undo());
        EXPECT_EQ(setup->GetName(), AString(L"Main"));
        EXPECT_TRUE(setup->IsAnalysisEnabled());
        EXPECT_EQ(design->GetSolutionMgr()->FindSimulationSetup(id)->GetName(), AString(L"Main"));

        // Cancel after the cover page changed the name leaves the setup as it was.
        const std::string kept = State();
        ASSERT_TRUE(driver.AddScript(AString(L"click 12323; text 3009=Other; click 12324; click 2")));
        EXPECT_FALSE(Setups().EditSetupWithWizard(instance, setup));
        EXPECT_EQ(State(), kept);

        ASSERT_TRUE(Setups().DeleteDataBlock(instance, setup));
    }
}

// Finish reached without a setup (a wizard ended with Finish on its cover page) is an
// assertion of the setup manager and adds nothing.
TEST_F(SetupWizardTest, FinishWithoutSetupAddsNothing)
{
    CFunctionUiDriver finisher([](CDialog& dlg) { dlg.EndDialog(ID_WIZFINISH); });
    CScopedUiDriver scope(&finisher);
    brv::ScopedAssertCapture asserts;
    const std::string before = State();
    EXPECT_FALSE(Setups().RunNewSetupWizard(instance));
    EXPECT_TRUE(asserts.Has("pSetup != 0", "OrvelSimSetupMgr"));
    EXPECT_EQ(State(), before);
}

// A page shown without the cover page's binding takes its setup's name and state, and
// Finish gives them back unchanged.
TEST_F(SetupWizardTest, UnboundPageTakesItsSetupsNameAndState)
{
    CDCSetup setup(design.get(), true);
    setup.SetName(L"Bias");
    setup.SetAnalysisEnabled(false);
    COrvelSimSetupWizardDlg wizard(&setup);
    CDCSetupDlg page;
    page.SetInstance(instance, false);
    ASSERT_EQ(page.SetSetup(&setup), &setup);
    wizard.AddPage(&page);
    CFunctionUiDriver finisher([](CDialog& dlg) { dlg.ClickButton(ID_WIZFINISH); });
    CScopedUiDriver scope(&finisher);
    EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);
    EXPECT_EQ(page.GetSetupName(), AString(L"Bias"));
    EXPECT_FALSE(page.IsAnalysisEnabled());
    EXPECT_EQ(setup.GetName(), AString(L"Bias"));
    EXPECT_FALSE(setup.IsAnalysisEnabled());
    // Another kind's setup binds nothing.
    CHB1ToneSetup other(design.get());
    EXPECT_EQ(page.SetSetup(&other), nullptr);
}

// Random runs of Next, Back, kind changes, names, Finish and Cancel: every setup and page
// the cover page made is freed once (a sanitizer build checks), and the host-side setups
// are exactly those of the setups the manager holds.
TEST_F(SetupWizardTest, RandomRunsLeaveNoSetupBehind)
{
    const wchar_t* const steps[] = {
        L"click 12324",
        L"click 12323",
        L"select 3007=Harmonic Balance",
        L"select 3007=DC Analysis",
        L"select 3007=Transient Analysis",
        L"select 3007=Linear Network Analysis",
        L"select 3007=TV Noise Analysis",
        L"select 3007=Envelope Analysis",
        L"select 3007=Oscillator Analysis",
        L"select 3013=N-Tone",
        L"check 3006=1",
        L"text 3009=Same",
        L"text 3009=",
        L"click 12325",
        L"click 2",
    };
    std::mt19937 random(20261214);
    std::uniform_int_distribution<size_t> pick(0, std::size(steps) - 1);
    std::uniform_int_distribution<int> length(1, 9);
    size_t finished = 0;
    for (int run = 0; run < 150; ++run) {
        AString script;
        for (int i = length(random); i > 0; --i) script += AString(steps[pick(random)]) + L"; ";
        SCOPED_TRACE(script.UTF8());
        ASSERT_TRUE(driver.AddScript(script));
        if (Setups().RunNewSetupWizard(instance)) ++finished;
        EXPECT_EQ(Setups().GetDataBlocks().size(), finished);
        EXPECT_EQ(HostSetups(), finished);
        for (CDataBlock* block : Setups().GetDataBlocks()) {
            auto* setup = dynamic_cast<COrvelSimSetup*>(block);
            ASSERT_NE(setup, nullptr);
            ASSERT_NE(design->GetSolutionMgr()->FindSimulationSetup(setup->GetSimSetupID()), nullptr);
        }
        // Every other run also edits the newest setup.
        if (run % 2 == 0 && finished > 0) {
            ASSERT_TRUE(driver.AddScript(script));
            auto* last = dynamic_cast<COrvelSimSetup*>(Setups().GetDataBlocks().back());
            Setups().EditSetupWithWizard(instance, last);
            EXPECT_EQ(HostSetups(), finished);
        }
    }
    EXPECT_GT(finished, 0u);
}

}  // namespace
