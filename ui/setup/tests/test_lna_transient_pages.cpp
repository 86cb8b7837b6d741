// The linear network and transient pages in the setup wizard, played by UI scripts: one
// row per run (the setup given, the scripts of the wizard and of the dialogs it opens,
// Finish or Cancel), then the setup's fields, its statement and the recorded command.
#include <gtest/gtest.h>

#include "netlist/CSPortMgr.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Sweep.h"
#include "platform/mfc/UiDriver.h"
#include "setups/LNASetup.h"
#include "setups/TransientSetup.h"
#include "setups/tests/SetupKindTest.h"
#include "ui/setup/LNASetupDlg.h"
#include "ui/setup/SimulationSetupDataMgr.h"
#include "ui/setup/TransientSetupDlg.h"
#include "ui/setup/tests/SetupPageTest.h"
#include "ui/tools/OrvelNode.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Plays the whole wizard against a design with something to probe. Run adds the scripts and starts
// it; Wizard, Boxes, Statement, Command and Sweeps then read back what that run left. The driver
// lives as long as the fixture, so its records pile up over the runs of a test.
class AnalysisPageRunTest : public SetupPageTest {
protected:
    void SetUp() override
    {
        SetupPageTest::SetUp();
        // The manager is a single instance that outlives the fixture and remembers sweeps between
        // setups. It is emptied here and again in TearDown, so nothing passes from one test to
        // another in either direction.
        SimulationSetupDataMgr::Instance().Clear();
        // Two ports and a resistor, whose noise the input-referred list offers.
        const IComponentDef* port = GetSystemSymbolLibrary().FindDefinition(L"defaultinterfaceport");
        for (const wchar_t* name : {L"P1", L"P2"}) ASSERT_NE(design->GetSchematic().AddComponent(name, port), nullptr);
        // Placing the components is not enough for the port manager; it is given the same two
        // names from a parsed block.
        design->GetPortMgr()->ReadFromBlock(
            setup_testing::ParseBlock("{ 'Design'\nportmgr('P1', 'P2')\n} 'Design'\n"));
        // Both names of the resistor turn up in the tests. The probe list offers it as RES_R1,
        // from the type text and the component's name, while the statement writes RR1, the prefix
        // R in front of R1.
        resistor.SetInstancePrefix(L"R");
        resistor.SetTypeText(L"RES");
        design->GetSchematic().AddComponent(L"R1", &resistor);
    }
    void TearDown() override
    {
        SimulationSetupDataMgr::Instance().Clear();
        SetupPageTest::TearDown();
    }
    template <class Setup>
    Setup* Find(const wchar_t* name)
    {
        // The cast also gives null when the block found is of another kind, so a test can use null
        // to show that no such setup exists.
        return dynamic_cast<Setup*>(Setups().FindBlock(name));
    }
    // Runs the wizard with the scripts (the wizard's first): a new setup when `edited` is
    // null, else an edit of it. Answers whether it finished.
    bool Run(COrvelSimSetup* edited, const std::vector<const wchar_t*>& scripts)
    {
        for (const wchar_t* s : scripts) EXPECT_TRUE(driver.AddScript(AString(s))) << AString(s).UTF8();
        // The desktop's list of boxes grows over the whole test. Its length before the run is kept
        // so that Boxes can skip the older ones.
        asked = desktop.GetAskedBoxes().size();
        return edited ? Setups().EditSetupWithWizard(instance, edited) : Setups().RunNewSetupWizard(instance);
    }
    const UiDialogRecord& Wizard()
    {
        // Searched from the back because earlier runs are recorded too and a dialog opened from
        // the page may follow the wizard's record. There has to be at least one record, so a Run
        // must come first.
        for (auto it = driver.Records().rbegin(); it != driver.Records().rend(); ++it)
            if (it->templateId == 3010) return *it;
        return driver.Records().back();
    }
    std::vector<AString> Boxes()
    {
        std::vector<AString> texts;
        // Boxes can arrive by two routes, through the desktop and in the wizard's own record. The
        // desktop's come first in the result, whatever the order in which they appeared.
        for (size_t i = asked; i < desktop.GetAskedBoxes().size(); ++i) texts.push_back(desktop.GetAskedBoxes()[i].text);
        for (const AString& box : Wizard().messageBoxes) texts.push_back(box);
        return texts;
    }
    std::string Statement(COrvelSimSetup& setup)
    {
        AString text;
        setup.GetNetlistText(text);
        return text.UTF8();
    }
    std::string Command()
    {
        const auto& record = design->GetCommandProcessor().GetScriptRecord();
        // This is the last command of the whole test, not necessarily of the latest run. After a
        // cancelled run it may still be an older one, so the tests ask only after Finish.
        return record.empty() ? std::string() : record.back().command.UTF8();
    }
    static std::string Sweeps(COrvelSimSetup& setup)
    {
        std::vector<SweepDefinition*> sweeps;
        setup.GetSweepDefinitions(sweeps);
        std::string text;
        // Sweeps are joined in the setup's order, for example "x=LIN 1 2 1; F=LINC 1GHz 2GHz 3",
        // so the expected text checks the order of the rows as well.
        for (const SweepDefinition* s : sweeps)
            text += (text.empty() ? "" : "; ") + s->GetVariableName().UTF8() + "=" + s->GetSweepText().UTF8();
        return text;
    }

    CComponentDef resistor{L"res", {L"1", L"2"}};
    // The scope below takes the address of this driver, so the driver has to be declared first and
    // is destroyed after it.
    CScriptedUiDriver driver;
    CScopedUiDriver scope{&driver};
    size_t asked = 0;
};

// Fills the frequency row of a new linear network setup.
#define NEW_LNA L"select 3007=Linear Network Analysis; text 3009=L; click 12324; text 1336=0,1=LINC 1GHz 2GHz 3; "

TEST_F(AnalysisPageRunTest, LinearNetworkPage)
{
    struct Case {
        // Not only a label: the loop looks for the word "remembered" in it to decide whether to
        // store a sweep beforehand, so rewording a row can change what it tests.
        const char* what;
        std::function<void(CLNASetup&)> given;  // null: a new setup from the cover page
        std::vector<const wchar_t*> scripts;
        bool finishes;
        // After the run: group delay, perturbation, noise, input probe, sweeps.
        bool groupDelay = false;
        // This default and the others hold for a page left untouched, so a row that finishes names
        // only what it changes. In a cancelled row with a given setup, only the probe and the
        // sweeps are compared from this group.
        double perturbation = 0.1;
        bool noise = false;
        const wchar_t* probe = L"";
        std::string sweeps;
        // Compared as a prefix, so ".LNA" alone checks little more than the kind of the statement,
        // and an empty text would match anything.
        std::string statement;  // the setup's statement begins with it
        size_t refusedSteps = 0;  // script steps the page refused (disabled controls)
        std::vector<AString> boxes = {};
        int focus = 0;             // the control holding the focus at the end (0: not checked)
        int beeps = 0;
    };
    // Builds the function that prepares a stored setup. x is added before F, so F sits in grid row
    // 1 and x in row 0, which the row about removing sweeps relies on.
    const auto stored = [](bool noise, const wchar_t* probe, bool outputs) {
        return [=](CLNASetup& s) {
            s.SetNoise(noise);
            s.SetInputProbe(probe);
            s.AddSweepDefinition(new SweepDefinition(L"x", L"LIN 1 2 1"));
            s.AddSweepDefinition(new SweepDefinition(L"F", L"LINC 1GHz 2GHz 3"));
            // Without outputs the setup still has its noise flag and probe. This is the state in
            // which the page is expected to clear the probe.
            if (!outputs) return;
            COrvelNode node(nullptr, L"V(out)", kNodeCustom);
            // The node is a local of this function, so the pointer handed over is valid only until
            // it returns.
            s.SetNoiseOutputQuantities({&node});
        };
    };
    // Group delay ticked and unticked: the user touched the page, which applies what it shows.
#define TOUCHED L"check 1372=1; check 1372=0; "
    // 12323, 12324 and 12325 are the wizard's Back, Next and Finish buttons. A stored probe has to
    // match a whole entry, ignoring case: p2 selects P2, but P selects nothing. A perturbation of
    // 0.5 is written to the statement as 0.005, a hundredth of what was typed.
    const Case cases[] = {
        {"a new setup opens with an empty fixed F row on top that Finish asks to fill",
         nullptr, {L"select 3007=Linear Network Analysis; click 12324; select 1336=0; click 1124; click 12325; click 2"},
         false, false, 0.1, false, L"", "", "", 1, {L"Please fill empty cell(s) in grid control."}, 0, 1},
        {"the F row filled, the defaults", nullptr, {NEW_LNA L"click 12325"}, true, false, 0.1, false, L"",
         "F=LINC 1GHz 2GHz 3", ".LNA LIN 3 1000000000 2000000000\n+ FLAG='LNA'\n"},
        {"a remembered F sweep fills the row", nullptr,
         {L"select 3007=Linear Network Analysis; text 3009=L; click 12324; click 12325"}, true, false, 0.1, false, L"",
         "F=LIN 1GHz 3GHz 1GHz", ".LNA 1000000000 3000000000 1000000000\n+ FLAG='LNA'\n"},
        {"group delay with its perturbation", nullptr, {NEW_LNA L"check 1372=1; text 1205=0.5; click 12325"}, true, true,
         0.5, false, L"", "F=LINC 1GHz 2GHz 3", ".LNA LIN 3 1000000000 2000000000\n+ FLAG='LNAG'\n+ GROUP_DELAY_PERT=0.005\n"},
        {"the perturbation edits only with group delay on", nullptr, {NEW_LNA L"text 1205=0.5; click 12325"}, true,
         false, 0.1, false, L"", "F=LINC 1GHz 2GHz 3", ".LNA", 1},
        {"a perturbation that is not a number is refused and keeps the focus", nullptr,
         {NEW_LNA L"check 1372=1; text 1205=abc; click 12325"}, false, false, 0.1, false, L"", "", "", 0,
         {L": Please enter a number."}, CLNASetupDlg::IDC_PERTURBATION},
        {"noise without noise outputs: the probe list stays off", nullptr,
         {NEW_LNA L"check 1373=1; select 1217=P1; click 12325"}, true, false, 0.1, true, L"", "F=LINC 1GHz 2GHz 3",
         ".LNA LIN 3 1000000000 2000000000\n+ FLAG='LNAN'\n", 1},
        {"choosing noise outputs turns the probe list on", nullptr,
         {NEW_LNA L"check 1373=1; click 1213; select 1217=RES_R1; click 12325",
          L"dialog 684: text 1580=vo; click 1585; click 1"},
         true, false, 0.1, true, L"RES_R1", "F=LINC 1GHz 2GHz 3",
         ".LNA LIN 3 1000000000 2000000000\n+ FLAG='LNAN'\n+ NOISE_OUTPUT=[vo] \n+ IPROBE=[RR1] \n"},
        {"an edited setup keeps its probe among the ports", stored(true, L"p2", true), {TOUCHED L"click 12325"}, true, false, 0.1,
         true, L"P2", "x=LIN 1 2 1; F=LINC 1GHz 2GHz 3", ".LNA LIN 3 1000000000 2000000000\n+ FLAG='LNAN'\n"},
        {"a stale probe shows no selection and applies as empty", stored(true, L"Gone", true), {TOUCHED L"click 12325"}, true,
         false, 0.1, true, L"", "x=LIN 1 2 1; F=LINC 1GHz 2GHz 3", ".LNA"},
        {"a probe that only begins an entry selects nothing", stored(true, L"P", true), {TOUCHED L"click 12325"}, true, false,
         0.1, true, L"", "x=LIN 1 2 1; F=LINC 1GHz 2GHz 3", ".LNA"},
        {"a stored probe without noise outputs is cleared", stored(true, L"P1", false), {TOUCHED L"click 12325"}, true, false,
         0.1, true, L"", "x=LIN 1 2 1; F=LINC 1GHz 2GHz 3", ".LNA"},
        {"noise switched off keeps the probe list off", stored(true, L"P1", true),
         {L"check 1373=0; select 1217=P2; click 12325"}, true, false, 0.1, false, L"P1",
         "x=LIN 1 2 1; F=LINC 1GHz 2GHz 3", ".LNA LIN 3 1000000000 2000000000\n+ FLAG='LNA'\n+ SWEEP\n+ x 1 2 1\n", 1},
        {"an edited setup's F row cannot be removed, others can", stored(false, L"", false),
         {L"select 1336=1; click 1124; select 1336=0; click 1124; click 12325"}, true, false, 0.1, false, L"",
         "F=LINC 1GHz 2GHz 3", ".LNA LIN 3", 1},
        {"Cancel leaves the setup alone", stored(true, L"P1", true), {L"check 1372=1; check 1373=0; click 2"}, false,
         false, 0.1, true, L"P1", "x=LIN 1 2 1; F=LINC 1GHz 2GHz 3", ".LNA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A sweep remembered from an earlier row would fill the F row of a new setup, and the row
        // that expects it empty would no longer be asked to fill it.
        SimulationSetupDataMgr::Instance().Clear();
        if (std::string(c.what).find("remembered") != std::string::npos)
            SimulationSetupDataMgr::Instance().RememberSweep(SweepDefinition(L"F", L"LIN 1GHz 3GHz 1GHz"));
        CLNASetup* setup = nullptr;
        std::string before;
        if (c.given) {
            auto* made = new CLNASetup(design.get());
            made->SetName(L"L");
            c.given(*made);
            ASSERT_TRUE(Setups().AddDataBlock(instance, made));
            setup = made;
            // Taken before the wizard opens, so that after Cancel the complete statement can be
            // compared and not just a few fields.
            before = Statement(*setup);
        }
        EXPECT_EQ(Run(setup, c.scripts), c.finishes);
        // Some rows try a disabled control on purpose. The count has to match exactly, so a
        // control that is wrongly enabled fails the row just as one that is wrongly disabled.
        EXPECT_EQ(Wizard().errors.size(), c.refusedSteps);
        EXPECT_EQ(Boxes(), c.boxes) << (Boxes().empty() ? std::string() : Boxes()[0].UTF8());
        EXPECT_EQ(Wizard().beeps, c.beeps);
        if (c.focus) {
            EXPECT_EQ(Wizard().pageFocus, c.focus);
        }
        // A new setup is found by the name L that the scripts type on the cover page. For a
        // cancelled one the search has to come back empty.
        if (!setup) setup = Find<CLNASetup>(L"L");
        if (!c.finishes) {
            if (c.given) {
                ASSERT_NE(setup, nullptr);
                EXPECT_EQ(Statement(*setup), before);
                EXPECT_EQ(setup->GetInputProbe(), AString(c.probe));
                EXPECT_EQ(Sweeps(*setup), c.sweeps);
                ASSERT_TRUE(Setups().DeleteDataBlock(instance, setup));
            } else {
                EXPECT_EQ(setup, nullptr);
            }
            continue;
        }
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(setup->GetGroupDelay(), c.groupDelay);
        EXPECT_EQ(setup->GetGroupDelayPerturbation(), c.perturbation);
        EXPECT_EQ(setup->GetNoise(), c.noise);
        EXPECT_EQ(setup->GetInputProbe(), AString(c.probe));
        EXPECT_EQ(Sweeps(*setup), c.sweeps);
        // rfind with position 0 can match only at the very start, so this is a test for a prefix.
        EXPECT_EQ(Statement(*setup).rfind(c.statement, 0), 0u) << "[" << Statement(*setup) << "]";
        EXPECT_EQ(Command(), c.given ? "EditLinearNetworkAnalysis" : "AddLinearNetworkAnalysis");
        // Every row uses the name L. A setup left behind would be found by the next row in place
        // of its own.
        ASSERT_TRUE(Setups().DeleteDataBlock(instance, setup));
    }
}

TEST_F(AnalysisPageRunTest, TransientPage)
{
    struct Case {
        const char* what;
        // The pairs go in through AddStepStop in this order. With two of them, the statement runs
        // the second: 1ns/20ns and 2ns/9ns give ".TRAN 2ns 9ns".
        std::vector<std::pair<const wchar_t*, const wchar_t*>> pairs;  // empty for a new setup
        const wchar_t* script;
        bool finishes;
        std::string statement;  // the first line of the statement after the run
        std::vector<AString> boxes = {};
        int focus = 0;
    };
    // A number typed without a unit takes the one chosen beside it, so 30 typed over the stop of
    // 2ns/9ns gives 30ns. The refused rows expect the original statement, because a bad value in
    // one field must not let anything through.
    const Case cases[] = {
        {"a new setup opens with 0.1ns and 10ns", {}, L"select 3007=Transient Analysis; text 3009=T; click 12324; click 12325",
         true, ".TRAN 0.1ns 10ns"},
        {"typed values with units", {}, L"select 3007=Transient Analysis; text 3009=T; click 12324; text 1348=5; "
         L"select 1349=ps; text 1350=2; select 1351=us; click 12325", true, ".TRAN 5ps 2us"},
        {"an edited setup with several pairs shows the one it runs and keeps only it", {{L"1ns", L"20ns"}, {L"2ns", L"9ns"}},
         L"text 1350=9; click 12325", true, ".TRAN 2ns 9ns"},
        {"the shown pair edited", {{L"1ns", L"20ns"}, {L"2ns", L"9ns"}}, L"text 1350=30; click 12325", true,
         ".TRAN 2ns 30ns"},
        {"a step with a variable is refused at Finish and keeps the focus", {{L"1ns", L"20ns"}},
         L"text 1348=tstep; click 12325", false, ".TRAN 1ns 20ns",
         {L"Wrong expression in 'Time Step'.\nInvalid value, only a number is accepted. "}, CTransientSetupDlg::IDC_STEP},
        {"an empty stop is refused", {{L"1ns", L"20ns"}}, L"text 1350=; click 12325", false, ".TRAN 1ns 20ns",
         {L"'Time Stop' is empty."}, CTransientSetupDlg::IDC_STOP},
        {"a step in a unit of another kind is refused, not stored in seconds", {{L"1ns", L"20ns"}},
         L"text 1348=3GHz; click 12325", false, ".TRAN 1ns 20ns", {L"Invalid unit type."}, CTransientSetupDlg::IDC_STEP},
        {"a stop beyond the bounds names them", {{L"1ns", L"20ns"}}, L"text 1350=1e40; click 12325", false,
         ".TRAN 1ns 20ns", {L"Invalid value range. It should be -1e+30 < Time Stop < 1e+30."}, CTransientSetupDlg::IDC_STOP},
        {"Cancel keeps every pair", {{L"1ns", L"20ns"}, {L"2ns", L"9ns"}}, L"text 1348=7; click 2", false,
         ".TRAN 2ns 9ns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTransientSetup* setup = nullptr;
        // Kept for the check after the run: Finish reduces the setup to the one pair shown, while
        // a refusal or Cancel must leave as many pairs as were given.
        size_t pairs = c.pairs.size();
        if (!c.pairs.empty()) {
            setup = new CTransientSetup(design.get());
            setup->SetName(L"T");
            for (const auto& [step, stop] : c.pairs) setup->AddStepStop(step, stop);
            ASSERT_TRUE(Setups().AddDataBlock(instance, setup));
        }
        EXPECT_EQ(Run(setup, {c.script}), c.finishes);
        EXPECT_EQ(Boxes(), c.boxes) << (Boxes().empty() ? std::string() : Boxes()[0].UTF8());
        if (c.focus) {
            EXPECT_EQ(Wizard().pageFocus, c.focus);
        }
        if (!setup) setup = Find<CTransientSetup>(L"T");
        // This holds for refused and cancelled rows too, since each of those edits a setup that
        // was stored beforehand.
        ASSERT_NE(setup, nullptr);
        const std::string statement = Statement(*setup);
        // Only the first line is compared. If the statement has no line break, find gives npos and
        // substr takes the whole text.
        EXPECT_EQ(statement.substr(0, statement.find('\n')), c.statement);
        EXPECT_EQ(setup->GetStepStopMap().size(), c.finishes ? 1u : pairs);
        if (c.finishes) {
            EXPECT_EQ(Command(), c.pairs.empty() ? "AddTransient" : "EditTransient");
        }
        ASSERT_TRUE(Setups().DeleteDataBlock(instance, setup));
    }
}

// "Disable this analysis" on the cover page reaches the setup of either page at Finish.
TEST_F(AnalysisPageRunTest, DisableThisAnalysisOnTheCoverPage)
{
    // Control 3006 disables, so ticking it expects enabled to be false. The second row goes back
    // and unticks it, which shows that the last state of the cover page counts and not the first.
    const struct {
        const wchar_t* script;
        bool enabled;
    } cases[] = {
        {L"select 3007=Transient Analysis; text 3009=T; check 3006=1; click 12324; click 12325", false},
        {L"select 3007=Transient Analysis; text 3009=T; check 3006=1; click 12324; click 12323; check 3006=0; "
         L"click 12324; click 12325", true},
        {NEW_LNA L"click 12323; check 3006=1; click 12324; click 12325", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(AString(c.script).UTF8());
        ASSERT_TRUE(Run(nullptr, {c.script}));
        // The scripts use two different names, so the new setup is taken as the last block in the
        // list instead of being looked up.
        auto* setup = dynamic_cast<COrvelSimSetup*>(Setups().GetDataBlocks().back());
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(setup->IsAnalysisEnabled(), c.enabled);
        // Edited through the cover page, the flag turns around.
        ASSERT_TRUE(Run(setup, {c.enabled ? L"click 12323; check 3006=1; click 12324; click 12325"
                                          : L"click 12323; check 3006=0; click 12324; click 12325"}));
        // The edit opens on the analysis page, which is why its script begins with Back to reach
        // the check box. The flag is turned both ways over the rows, so both setting and clearing
        // it are covered for a stored setup.
        EXPECT_EQ(setup->IsAnalysisEnabled(), !c.enabled);
        ASSERT_TRUE(Setups().DeleteDataBlock(instance, setup));
    }
}

#undef NEW_LNA
#undef TOUCHED

}  // namespace
