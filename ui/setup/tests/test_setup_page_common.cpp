// The common part of the analysis pages in the setup wizard, played by UI scripts: the
// options names, the alter block, the output and noise-output texts and their chooser, the
// additional options, Back, the load-pull switch, and the checks of Finish.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "netlist/CSPortMgr.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "setups/AlterDataBlock.h"
#include "setups/HB1ToneSetup.h"
#include "setups/OrvelSimAnalysisOptions.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/TVNoiseSetup.h"
#include "setups/tests/SetupKindTest.h"
#include "ui/setup/OrvelSimSetupPP.h"
#include "ui/setup/OrvelSimSetupWizardDlg.h"
#include "ui/setup/SimulationSetupDataMgr.h"
#include "ui/tools/OrvelNode.h"

#include <string>

namespace {

using setup_testing::ParseBlock;

// Fixture for one Harmonic Balance setup, "HB", in a design that has a desktop and an instance but
// no factory, so the tests edit setups and start no run. A test queues scripts, Edit plays them
// through the wizard, and the results are read back from the setup manager, the dialog records and
// the desktop's message boxes. After an edit, look the setup up again with Setup() and do not rely
// on an earlier pointer.
class SetupPageCommonTest : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        // This manager is one shared instance that remembers sweeps, so rows left by another test
        // would otherwise show up in this one.
        SimulationSetupDataMgr::Instance().Clear();
        design = std::make_unique<COrvelSimDesign>(nullptr, &project, L"Amp", true);
        design->SetDesktop(&desktop);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        // A failed assertion here ends SetUp before hb is created, and the test body is then
        // skipped.
        ASSERT_NE(instance, nullptr);
        hb = new CHB1ToneSetup(design.get());
        Setups().AttachDataBlock(hb);
        hb->SetName(L"HB");
    }
    void TearDown() override
    {
        // The design holds a pointer to the base fixture's desktop, so it has to go before the
        // base is torn down.
        design.reset();
        SimulationSetupDataMgr::Instance().Clear();
        SetupsDesktopTest::TearDown();
    }
    COrvelSimSetupMgr& Setups() { return *design->GetSetupMgr(); }
    // Gives null both when no block has the name and when the block found is not an analysis
    // setup, such as an alter block.
    COrvelSimSetup* Setup(const wchar_t* name) { return dynamic_cast<COrvelSimSetup*>(Setups().FindBlock(name)); }
    // Puts the port both in the schematic and in the port manager, which reads it from a parsed
    // design block. The load-pull switch stays disabled while there are no ports.
    void AddPort()
    {
        design->GetSchematic().AddComponent(L"Port1");
        design->GetPortMgr()->ReadFromBlock(ParseBlock("{ 'Design'\nportmgr('Port1')\n} 'Design'\n"));
    }
    // A component on the nets, so that the output chooser's tree offers their voltages.
    void AddNets(const wchar_t* id, std::vector<AString> nets)
    {
        CComponent* component = design->GetSchematic().AddComponent(id);
        for (const AString& net : nets) component->AddPin(L"p", net);
    }
    // Adds an alter block under the given name. The page shows its alter group once the manager
    // holds such blocks.
    void AddAlterBlock(const wchar_t* name)
    {
        auto* alter = new CAlterDataBlock(design.get(), &Setups());
        Setups().AttachDataBlock(alter);
        alter->SetName(name);
    }
    // Edits the setup in the wizard with the scripts (the wizard's first); answers whether
    // it finished.
    bool Edit(COrvelSimSetup* setup, std::vector<AString> scripts)
    {
        // A script that starts with "dialog N:" waits for a nested dialog with that template
        // number; the plain one drives the wizard. A script the driver rejects is reported here,
        // but the edit still goes on.
        for (const AString& s : scripts) EXPECT_TRUE(driver.AddScript(s)) << s.UTF8();
        // The desktop keeps its boxes from earlier edits, so the count is taken before the wizard
        // opens and Boxes() starts from there.
        asked = desktop.GetAskedBoxes().size();
        return Setups().EditSetupWithWizard(instance, setup);
    }
    // The wizard's record (the last dialog that ran).
    const UiDialogRecord& Wizard() { return driver.Records().back(); }
    // Texts of the boxes asked since the last call of Edit. A test that calls the setup manager
    // directly does not move this starting point.
    std::vector<AString> Boxes()
    {
        std::vector<AString> texts;
        for (size_t i = asked; i < desktop.GetAskedBoxes().size(); ++i) texts.push_back(desktop.GetAskedBoxes()[i].text);
        return texts;
    }
    // Writes the outputs as "name/type" separated by blanks, in the order the setup returns them:
    // a voltage on net out gives "V(out)/3", a harmonic "2F1/4", a typed-in output "vx/5". The
    // getters fill the list with nodes the caller must delete, which is done here as each is
    // written.
    static AString Outputs(COrvelSimSetup& setup, bool noise)
    {
        std::vector<CNode*> nodes;
        noise ? setup.GetNoiseOutputQuantities(nodes) : setup.GetOutputQuantities(nodes);
        AString text;
        for (CNode* node : nodes) {
            text += (text.IsEmpty() ? L"" : L" ") + node->GetOutputName() + AString::Format(L"/%d", node->GetNodeType());
            delete node;
        }
        return text;
    }

    CProject project{L"P"};
    std::unique_ptr<COrvelSimDesign> design;
    COrvelSimDesignInstance* instance = nullptr;
    CHB1ToneSetup* hb = nullptr;
    // Declaration order matters from here to scope: current points to state and scope points to
    // driver, so each user is declared after what it uses and is destroyed before it.
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
    CScriptedUiDriver driver;
    CScopedUiDriver scope{&driver};
    size_t asked = 0;
};

// Plays the cases on one setup in turn, then opens the wizard once more to read the page. An
// option name is kept only if such a block exists. The match ignores case and keeps the setup's
// own spelling, so "FAST" finds the block "Fast" and stays "FAST".
TEST_F(SetupPageCommonTest, OptionNamesAndAlterBlocks)
{
    auto* options = new COrvelSimAnalysisOptions(design.get());
    Setups().AttachDataBlock(options);
    options->SetName(L"Fast");
    struct Case {
        const char* what;
        const wchar_t* option;  // the setup's "OptionName"
        bool alterBlocks;
        const wchar_t* alter;   // the setup's "AlterBlockName"
        const wchar_t* script;  // on the page, before Finish
        const wchar_t* shown;   // the options name shown
        const wchar_t* writtenOption;
        const wchar_t* writtenAlter;
        bool alterVisible;
    };
    // The order counts: alter blocks stay in the manager once added, so the cases without them
    // come first. In the first case the alter name "Old" is therefore written back empty.
    const Case cases[] = {
        {"a missing block shows the default and writes none", L"Gone", false, L"Old", L"text 1343=7; ",
         L"(Default Options)", L"", L"", false},
        {"an existing block in other case", L"FAST", false, L"", L"", L"FAST", L"FAST", L"", false},
        {"the named alter block is selected", L"", true, L"a2", L"select 1244=A2; ", L"(Default Options)", L"", L"A2",
         true},
        {"<None> writes no alter block", L"", true, L"A2", L"select 1244=<None>; ", L"(Default Options)", L"", L"", true},
        {"another alter block chosen", L"", true, L"", L"select 1244=A1; ", L"(Default Options)", L"", L"A1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Adds both blocks at the first case that needs them; later cases find A1 and skip this.
        if (c.alterBlocks && !Setups().FindBlock(L"A1")) {
            AddAlterBlock(L"A1");
            AddAlterBlock(L"A2");
        }
        hb->SetOptionName(c.option);
        hb->SetAlterBlockName(c.alter);
        ASSERT_TRUE(Edit(hb, {AString(c.script) + L"click 12325"}));
        EXPECT_TRUE(Wizard().errors.empty());
        CHB1ToneSetup* edited = dynamic_cast<CHB1ToneSetup*>(Setup(L"HB"));
        ASSERT_NE(edited, nullptr);
        EXPECT_EQ(edited->GetOptionName(), AString(c.writtenOption));
        EXPECT_EQ(edited->GetAlterBlockName(), AString(c.writtenAlter));
        // The next case must set its names on the setup the manager holds now.
        hb = edited;
    }
    // What the page showed in the last runs: the options name and the alter list.
    CFunctionUiDriver reader([&](CDialog& dlg) {
        CDialog* page = dlg.FindEmbeddedDialog(OrvelSimSetupPP::IDC_OPTION_NAME);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetDlgItemText(OrvelSimSetupPP::IDC_OPTION_NAME), L"(Default Options)");
        auto* list = dynamic_cast<CComboBox*>(page->GetDlgItem(OrvelSimSetupPP::IDC_ALTER_BLOCK));
        EXPECT_EQ(list->Items(), (std::vector<AString>{L"<None>", L"A1", L"A2"}));
        // A1 is what the last case chose and Finish stored, so this also shows that a stored name
        // is selected again on opening.
        EXPECT_EQ(page->GetDlgItemText(OrvelSimSetupPP::IDC_ALTER_BLOCK), L"A1");
        EXPECT_TRUE(page->GetDlgItem(OrvelSimSetupPP::IDC_ALTER_GROUP)->IsWindowVisible());
        dlg.EndDialog(IDCANCEL);
    });
    // Takes over from the fixture's scripted driver until the end of the test, so the next wizard
    // is handled by the function above.
    CScopedUiDriver inner(&reader);
    EXPECT_FALSE(Setups().EditSetupWithWizard(instance, hb));
}

TEST_F(SetupPageCommonTest, WithoutAlterBlocksTheGroupIsHidden)
{
    // A failed ASSERT inside the function below leaves only that function, not the test. The flag
    // proves that the checks were reached.
    bool seen = false;
    CFunctionUiDriver reader([&](CDialog& dlg) {
        CDialog* page = dlg.FindEmbeddedDialog(OrvelSimSetupPP::IDC_OPTION_NAME);
        ASSERT_NE(page, nullptr);
        for (int id : {OrvelSimSetupPP::IDC_ALTER_BLOCK, OrvelSimSetupPP::IDC_ALTER_GROUP, OrvelSimSetupPP::IDC_ALTER_LABEL})
            EXPECT_FALSE(page->GetDlgItem(id)->IsWindowVisible()) << id;
        // Without ports the load-pull switch cannot be used.
        EXPECT_FALSE(page->GetDlgItem(OrvelSimSetupPP::IDC_ENABLE_LOAD_PULL)->IsWindowEnabled());
        EXPECT_FALSE(page->GetDlgItem(OrvelSimSetupPP::IDC_LOAD_PULL_SETTINGS)->IsWindowEnabled());
        seen = true;
        dlg.ClickButton(COrvelSimSetupWizardDlg::ID_WIZFINISH);
    });
    CScopedUiDriver inner(&reader);
    hb->SetAlterBlockName(L"Gone");
    EXPECT_TRUE(Setups().EditSetupWithWizard(instance, hb));
    EXPECT_TRUE(seen);
    // With no alter block in the manager, Finish clears the name "Gone" that was set on the setup.
    EXPECT_EQ(Setup(L"HB")->GetAlterBlockName(), AString());
}

// Button 1159 opens the chooser twice before Finish, and the two "dialog 684" scripts are used in
// order. The first adds V(in) and 2F1, removes F1 and confirms; the second adds V(x) and cancels,
// so V(x) must not appear in the result.
TEST_F(SetupPageCommonTest, OutputTextsAndTheChooser)
{
    AddNets(L"R1", {L"in", L"out"});
    COrvelNode net(instance, L"out", L"V"), harmonic(instance, L"F1", kNodeHarmonics);
    hb->SetOutputQuantities({&net, &harmonic});
    // The chooser keeps what it was given, adds what the script names and drops a deleted
    // entry; Cancel of a second run changes nothing.
    ASSERT_TRUE(Edit(hb, {L"click 1159; click 1159; click 12325",
                          L"dialog 684: text 1580=V(in); click 1582; text 1580=2F1; click 1582; select 1564=F1; "
                          L"click 1570; click 1",
                          L"dialog 684: text 1580=V(x); click 1582; click 2"}));
    // A dialog is recorded when it ends, so the two choosers come first and the wizard that opened
    // them is last.
    ASSERT_EQ(driver.Records().size(), 3u);
    const UiDialogRecord& chooser = driver.Records()[0];
    EXPECT_EQ(chooser.title, L"Output");
    // These are the entries the chooser opened with; V(in) and 2F1, added later by the script, are
    // not among them.
    EXPECT_EQ(chooser.lists.at(1564), (std::vector<AString>{L"F1", L"V(out)"}));
    EXPECT_FALSE(chooser.visible.at(1585));  // outputs are not typed in
    EXPECT_TRUE(chooser.errors.empty());
    COrvelSimSetup* edited = Setup(L"HB");
    // F1 was deleted and V(out) kept from before, while 2F1 and V(in) are new. The two checks
    // below split the same outputs by kind: harmonics in one text, voltages in the other.
    EXPECT_EQ(Outputs(*edited, false), L"2F1/4 V(in)/3 V(out)/3");
    auto* tone = dynamic_cast<CHB1ToneSetup*>(edited);
    EXPECT_EQ(tone->GetHarmonicsText(), L"2F1");
    EXPECT_EQ(edited->GetOutputFilterText(0), L"V(in) V(out)");
    // The filter flags are kept in the desktop's store.
    EXPECT_EQ(desktop.GetRegistryInt(0, L"Tarvic\\Output dialog setting", L"Output", -1), 1);
}

// Checks two things: what the chooser hands back for noise outputs, and the order in which the
// page's summary lists the kinds.
TEST_F(SetupPageCommonTest, NoiseSummaryOrdersTheKinds)
{
    auto* noise = dynamic_cast<COrvelSimSetup*>(design->CreateDataBlock(20));
    ASSERT_NE(noise, nullptr);
    Setups().AttachDataBlock(noise);
    noise->SetName(L"TV");
    noise->AddSweepDefinition(new SweepDefinition(AString(L"F"), AString(L"1GHz")));
    AddNets(L"R1", {L"n1"});
    COrvelNode custom(instance, L"vx", kNodeCustom), device(instance, L"Q1", kNodeOwner), plain(instance, L"n1", L"V");
    noise->SetNoiseOutputQuantities({&custom, &device, &plain});
    // The noise-output tree offers no devices: the chooser hands back the others.
    ASSERT_TRUE(Edit(noise, {L"click 1213; click 12325", L"dialog 684: text 1580=vy; click 1585; click 1"}));
    EXPECT_EQ(driver.Records()[0].title, L"Noise Output");
    EXPECT_TRUE(driver.Records()[0].visible.at(1585));
    COrvelSimSetup* edited = Setup(L"TV");
    // Q1 is gone because the tree has no devices to match it, vx came through from before, and vy
    // was typed in by the script.
    EXPECT_EQ(Outputs(*edited, true), L"V(n1)/3 vx/5 vy/5");
    EXPECT_EQ(edited->GetNoiseFilterText(COrvelSimSetup::kCustomNoiseOutputs), L"vx vy");
    COrvelNode typed(instance, L"vy", kNodeCustom);
    // Sets all the kinds again, Q1 included, in a mixed order: vx, Q1, V(n1), vy. The summary must
    // regroup them as "V(n1) Q1 vx vy", with vx still before vy.
    edited->SetNoiseOutputQuantities({&custom, &device, &plain, &typed});
    // The summary: other kinds, then the devices, then the typed-in outputs.
    AString summary;
    CFunctionUiDriver reader([&](CDialog& dlg) {
        // If the page is not found, the summary stays empty and the comparison at the end fails.
        if (CDialog* page = dlg.FindEmbeddedDialog(OrvelSimSetupPP::IDC_NOISE_OUTPUTS))
            summary = page->GetDlgItemText(OrvelSimSetupPP::IDC_NOISE_OUTPUTS);
        dlg.EndDialog(IDCANCEL);
    });
    CScopedUiDriver inner(&reader);
    EXPECT_FALSE(Setups().EditSetupWithWizard(instance, edited));
    EXPECT_EQ(summary, L"V(n1) Q1 vx vy");
}

// The script picks the kind, goes Next, opens the options editor (1525) and the output chooser
// (1159), goes Back, names the setup, then goes Next and finishes. Edits made before Back must
// survive the second visit to the page.
TEST_F(SetupPageCommonTest, AdditionalOptionsAndBackKeepTheEdits)
{
    // A new setup: page edits, Back to the cover page, forward again, Finish.
    ASSERT_TRUE(driver.AddScript(L"select 3007=Harmonic Balance; click 12324; click 1525; click 1159; click 12323; "
                                 L"text 3009=Kept; click 12324; click 12325"));
    ASSERT_TRUE(driver.AddScript(L"dialog 30100: text 30101=  reltol=1e-4  ; click 1"));
    ASSERT_TRUE(driver.AddScript(L"dialog 684: text 1580=V(a); click 1582; click 1"));
    // The net has to be in the schematic before the wizard runs, or the chooser would have no V(a)
    // to offer.
    AddNets(L"R1", {L"a"});
    ASSERT_TRUE(Setups().RunNewSetupWizard(instance));
    EXPECT_EQ(driver.Records()[0].title, L"Edit additional options");
    COrvelSimSetup* kept = Setup(L"Kept");
    ASSERT_NE(kept, nullptr);
    // The blanks typed around the text are trimmed.
    EXPECT_EQ(kept->GetAdditionalOptions(), L"reltol=1e-4");
    EXPECT_EQ(Outputs(*kept, false), L"V(a)/3");
    EXPECT_EQ(Wizard().result, COrvelSimSetupWizardDlg::ID_WIZFINISH);
}

// The cases build on each other: the second turns load pull on and adds two sweep rows, and the
// third needs that state to show that switching off removes them.
TEST_F(SetupPageCommonTest, LoadPullSwitchNeedsValidSettings)
{
    AddPort();
    struct Case {
        const char* what;
        std::vector<AString> scripts;
        bool enabled;
        const char* sweeps;
    };
    // In a LINC text the last number is the count of points: "0 1 11" runs from 0 to 1 in steps of
    // 0.1, and "0 6.283185307 13" goes round a full circle in 12 steps of 30 degrees.
    const Case cases[] = {
        {"settings left invalid switch it off again", {L"check 1277=1; click 12325", L"dialog 1140: click 2"}, false, ""},
        {"valid settings keep it on and add the rows",
         {L"check 1277=1; click 12325", L"dialog 1140: select 1278=Port1; text 1378=1GHz; click 1"}, true,
         "ZRho=LINC 0 1 11 ZAng=LINC 0 6.283185307 13"},
        {"switched off, the rows go", {L"check 1277=0; click 12325"}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh driver for each case keeps its records apart, so that front() below is the first
        // dialog of this case.
        CScriptedUiDriver user;
        CScopedUiDriver inner(&user);
        for (const AString& s : c.scripts) ASSERT_TRUE(user.AddScript(s));
        ASSERT_TRUE(Setups().EditSetupWithWizard(instance, Setup(L"HB")));
        COrvelSimSetup* edited = Setup(L"HB");
        EXPECT_EQ(edited->IsLoadPullEnabled(), c.enabled);
        std::vector<SweepDefinition*> sweeps;
        edited->GetSweepDefinitions(sweeps);
        std::string text;
        for (const SweepDefinition* d : sweeps)
            text.append(text.empty() ? "" : " ").append(d->GetVariableName().UTF8()).append(1, '=').append(d->GetSweepText().UTF8());
        EXPECT_EQ(text, c.sweeps);
        // With a second script the settings dialog (1140) ends before the wizard and is recorded
        // first; without one the wizard (3010) is the first record.
        EXPECT_EQ(user.Records().front().templateId, c.scripts.size() > 1 ? 1140u : 3010u);
    }
    // The removed rows were remembered.
    ASSERT_NE(SimulationSetupDataMgr::Instance().FindSweep(L"ZAng"), nullptr);
}

TEST_F(SetupPageCommonTest, FinishChecksTheGrid)
{
    struct Case {
        const char* what;
        const wchar_t* sweeps;  // "name=text" rows set on the setup
        bool finishes;
        const wchar_t* box;
        int beeps;
        bool warned;
    };
    // The limit is 1e+6 points, so a LINC count of 2000000 is refused. "LIN 1 2" lacks its third
    // number. "LIN 1 2 0.5 7" is a LIN segment followed by the single value 7, which makes several
    // segments and brings the warning, while "1 2 3" holds single values only and does not.
    const Case cases[] = {
        {"an empty cell", L"F=", false, L"Please fill empty cell(s) in grid control.", 1, false},
        {"too many points", L"F=LINC 1 2 2000000", false,
         L"F has too many sweep points. Limit the number of sweep points to 1e+6 or less.", 0, false},
        {"an invalid sweep", L"F=LIN 1 2", false, L"Invalid sweep, LIN 1 2", 0, false},
        {"several segments warn and finish", L"F=LIN 1 2 0.5 7", true, nullptr, 0, true},
        {"single values do not warn", L"F=1 2 3", true, nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COrvelSimSetup* setup = Setup(L"HB");
        const AString row(c.sweeps);
        // Splits the row at the first equals sign; "F=" gives the name F with an empty text, which
        // is the empty cell of the first case.
        const size_t eq = row.find(L'=');
        std::vector<SweepDefinition*> none;
        // Setting an empty list drops the row of the case before, so the grid holds exactly one
        // row each time.
        setup->SetSweepDefinitions(none);
        setup->AddSweepDefinition(new SweepDefinition(AString(row.substr(0, eq)), AString(row.substr(eq + 1))));
        // Posted messages add up over the cases, so the warning is checked as an increase of one
        // over this count.
        const size_t posted = Messages().CountById(24000, 24000);
        EXPECT_EQ(Edit(setup, {L"click 12325"}), c.finishes);
        EXPECT_EQ(Boxes(), c.box ? std::vector<AString>{c.box} : std::vector<AString>{});
        EXPECT_EQ(Wizard().beeps, c.beeps);
        EXPECT_EQ(Messages().CountById(24000, 24000), posted + (c.warned ? 1u : 0u));
    }
}

// A component is listed if its prefix is among the letters or, when probes are asked for, if its
// type is IPROBE; both matches ignore case. Excluded and non-electrical components are left out.
// For "VIR", V1 matches through its prefix "v", I1 is dropped as excluded, and P2 with prefix X is
// not matched.
TEST_F(SetupPageCommonTest, NoiseProbesOfTheSchematic)
{
    CCircuit& schematic = design->GetSchematic();
    const struct {
        const wchar_t* id;
        const wchar_t* prefix;
        const wchar_t* type;
        bool excluded;
        bool drawing;
    } parts[] = {
        {L"R1", L"R", L"RES", false, false},      {L"V1", L"v", L"VDC", false, false},
        {L"P1", L"V", L"IPROBE", false, false},   {L"I1", L"I", L"IDC", true, false},
        {L"T1", L"", L"TEXT", false, true},       {L"P2", L"X", L"iprobe", false, false},
        {L"C1", L"C", L"CAP", false, false},
    };
    // Owns the definitions, which the components are given only as raw pointers, so it must
    // outlive the listing below.
    std::vector<std::unique_ptr<CComponentDef>> defs;
    for (const auto& p : parts) {
        defs.push_back(std::make_unique<CComponentDef>(AString(p.type), std::vector<AString>{L"1", L"2"}));
        defs.back()->SetInstancePrefix(p.prefix);
        // The listed name is this text, an underscore and the component's id, with the case kept:
        // "iprobe" and P2 give "iprobe_P2".
        defs.back()->SetTypeText(p.type);
        CComponent* c = schematic.AddComponent(p.id, defs.back().get());
        c->SetExcludedFromSimulation(p.excluded);
        c->SetNonElectrical(p.drawing);
    }
    struct Case {
        const wchar_t* letters;
        bool probes;
        std::vector<AString> names;
    };
    const Case cases[] = {
        {L"VIR", false, {L"RES_R1", L"VDC_V1", L"IPROBE_P1"}},
        {L"", true, {L"IPROBE_P1", L"iprobe_P2"}},
        {L"vi", true, {L"VDC_V1", L"IPROBE_P1", L"iprobe_P2"}},  // a probe whose prefix is listed comes once
        {L"C", false, {L"CAP_C1"}},
    };
    OrvelSimSetupPP page(507, instance, false);
    // Supplies a setup through the GetSetup override, so the listing can be called without opening
    // the wizard. The plain page above has no setup and serves as the contrast.
    struct Bound : OrvelSimSetupPP {
        using OrvelSimSetupPP::OrvelSimSetupPP;
        COrvelSimSetup* setup = nullptr;
        COrvelSimSetup* GetSetup() override { return setup; }
    } bound(507, instance, false);
    bound.setup = hb;
    for (const Case& c : cases) {
        std::vector<AString> names;
        bound.ListNoiseProbes(names, c.letters, c.probes);
        EXPECT_EQ(names, c.names) << AString(c.letters).UTF8();
        // Emptied first, so that the check below speaks for the page without a setup and not for
        // names left from the bound one.
        names.clear();
        page.ListNoiseProbes(names, c.letters, c.probes);  // no setup, no design
        EXPECT_TRUE(names.empty());
    }
}

}  // namespace
