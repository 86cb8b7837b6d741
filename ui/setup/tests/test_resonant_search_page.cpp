// The resonant-frequency search page of the setup wizard played by a user over an engine
// manager whose answer the test chooses: the page's fields and what it applies, Run with
// the setup in the manager only for the run (a copy under its own name), the report it
// shows and adds on Finish, the failure message, and Abort.
#include "engine/OrvelSimulationSetup.h"
#include "module/OrvelSimFactory.h"
#include "platform/host/design/Factory.h"
#include "platform/host/report/Report2D.h"
#include "ui/setup/tests/ResonantSearchTest.h"

#include <functional>
#include <string>

namespace {

using namespace resonant_test;

// An engine manager that answers every blocking run with the test's status, after letting
// the test act while the run goes on.
class AnswerEngine : public EngineManager {
public:
    using EngineManager::EngineManager;
    RunStatusType AnalyzeBlocking(IDesignInstance*, ISimulationSetup*, const AString& netlist,
                                  const SolutionVariationKey&, SimulationJob*, bool, long*) override
    {
        netlists.push_back(netlist);
        if (duringRun) duringRun();
        return answer;
    }
    int AbortSimulations(IDesignInstance* instance) override
    {
        aborted.push_back(instance);
        return 0;
    }
    RunStatusType answer = kRunStatusSucceeded;
    std::function<void()> duringRun;
    std::vector<AString> netlists;
    std::vector<IDesignInstance*> aborted;
};

class ResonantSearchPageTest : public ResonantSearchTest {
protected:
    void SetUp() override
    {
        SetupPageTest::SetUp();
        // The design of the product's factory, whose engine manager answers as the test says.
        design.reset();
        design = std::make_unique<COrvelSimDesign>(GetProductFactory(), &project, L"Amp", true);
        design->SetDesktop(&desktop);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        ASSERT_NE(instance, nullptr);
        factory = design->GetFactory();
        ASSERT_NE(factory, nullptr);
        engine = new AnswerEngine(factory);
        factory->SetEngineManager(engine);
    }
    FactoryBase* factory = nullptr;
    AnswerEngine* engine = nullptr;  // the factory's
};

// The definition the run hands to the report templates.
TEST_F(ResonantSearchPageTest, OscillationPlotDefinition)
{
    const std::string text = io::WriteBlockText(BuildOscillationPlotBlock());
    const char* expected[] = {"{ 'Oscillation Plot'", "DisplayType=1", "{ 'TraceComponents'",
                              "{ 'TraceComponent'", "Domain=55802", "CatID=25", "FuncID=26", "X='Spectrum'",
                              "Y='I(Probe)'", "Axis='1'", "} 'TraceComponent'", "{ 'TraceComponent'",
                              "FuncID=17", "} 'TraceComponents'", "{ 'Report2D'", "hasWindowBeenOpened=0",
                              "ReportType=0", "DisplayType=1", "Title='Oscillation Plot'", "Domain=55802",
                              "} 'Report2D'", "} 'Oscillation Plot'"};
    size_t at = 0;
    for (const char* part : expected) {
        const size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << "\n" << text;
        at = found + 1;
    }
}

// The page shows the setup's fields, edits the tones in the oscillator tone editor, and
// applies the range, the steps and the report flag; Abort and the report box start off.
TEST_F(ResonantSearchPageTest, FieldsAndApply)
{
    COscResonantFrequencySetup* setup = AddSetup(L"Res");
    setup->SetFrequencyStart(L"1GHz");
    setup->SetFrequencyStop(L"2GHz");
    std::vector<int> orders;
    ASSERT_TRUE(Edit(setup, [&](CDialog& wizard) {
        ASSERT_NE(Page(wizard), nullptr);
        EXPECT_FALSE(Enabled(wizard, COscResonantFrequencySetupDlg::IDC_ABORT));
        EXPECT_FALSE(Enabled(wizard, COscResonantFrequencySetupDlg::IDC_ADD_REPORT));
        EXPECT_FALSE(Enabled(wizard, COscResonantFrequencySetupDlg::IDC_TONE_COUNT));
        EXPECT_TRUE(Enabled(wizard, COscResonantFrequencySetupDlg::IDC_RUN));
        Page(wizard)->GetMaxHarmonics(orders);
        EXPECT_TRUE(Play(wizard, L"click 1254; text 1265=1.5; select 1262=GHz; text 1260=3; select 1263=GHz; "
                                 L"text 1261=200; click 12325"));
    }));
    EXPECT_EQ(orders, std::vector<int>{7});
    EXPECT_EQ(player->captions, std::vector<AString>{COscResonantFrequencySetupDlg::kCaption});
    // The tones are optional: with the editor cancelled, the setup gets none of its defaults.
    EXPECT_EQ(setup->GetNumberOfTones(), 0);
    EXPECT_TRUE(setup->GetTones().empty());
    EXPECT_EQ(setup->GetFrequencyStart(), L"1.5GHz");
    EXPECT_EQ(setup->GetFrequencyStop(), L"3GHz");
    EXPECT_EQ(setup->GetNumberOfSteps(), 200);
    EXPECT_TRUE(engine->netlists.empty());
}

// Freqstart and Freqend take frequencies only: a time is refused on leaving the field and
// at Finish, and the setup keeps its range.
TEST_F(ResonantSearchPageTest, FrequenciesOfAnotherKindAreRefused)
{
    COscResonantFrequencySetup* setup = AddSetup(L"Res");
    setup->SetFrequencyStart(L"1GHz");
    setup->SetFrequencyStop(L"2GHz");
    for (int field : {COscResonantFrequencySetupDlg::IDC_FREQUENCY_START, COscResonantFrequencySetupDlg::IDC_FREQUENCY_END}) {
        SCOPED_TRACE(field);
        const size_t asked = desktop.GetAskedBoxes().size();
        EXPECT_FALSE(Edit(setup, [&](CDialog& wizard) {
            EXPECT_FALSE(Play(wizard, AString::Format(L"text %d=5ns; focus 1261", field)));
            EXPECT_EQ(wizard.FindEmbeddedDialog(field)->GetDlgItem(field)->GetWindowText(), L"5ns");
            EXPECT_FALSE(Page(wizard)->CheckPage());
            Play(wizard, L"click 12325");
            EXPECT_FALSE(wizard.HasEnded());
        }));
        EXPECT_EQ(setup->GetFrequencyStart(), L"1GHz");
        EXPECT_EQ(setup->GetFrequencyStop(), L"2GHz");
        ASSERT_GE(desktop.GetAskedBoxes().size(), asked + 2);
        for (size_t i = asked; i < desktop.GetAskedBoxes().size(); ++i)
            EXPECT_EQ(desktop.GetAskedBoxes()[i].text, L"Invalid unit type.");
    }
}

// Run on the wizard's copy of Osc1: the copy runs as "_Osc1_simonly" beside Osc1, and
// afterwards the manager holds only Osc1, the copy is Osc1 again with its former id; a new
// setup runs in the manager and leaves nothing there. On every engine answer.
TEST_F(ResonantSearchPageTest, RunLeavesTheManagerAsItWas)
{
    const struct Case {
        bool edit;
        RunStatusType answer;
    } cases[] = {{true, kRunStatusSucceeded}, {true, kRunStatusFailed}, {false, kRunStatusSucceeded},
                 {false, kRunStatusStopped}};
    COscResonantFrequencySetup* osc1 = AddSetup(L"Osc1");
    const long id = osc1->GetSimSetupID();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.edit) * 100 + int(c.answer));
        engine->answer = c.answer;
        std::string during, after, copyName;
        long copyId = 0;
        engine->duringRun = [&] { during = BlockNames(); };
        auto wizard = [&](CDialog& w) {
            if (!c.edit) {
                ASSERT_TRUE(Play(w, L"select 3007=Oscillator Resonant Frequency Search; text 3009=New; click 12324"));
            }
            ASSERT_NE(Page(w), nullptr);
            EXPECT_TRUE(Play(w, L"click 1375"));
            after = BlockNames();
            copyName = Page(w)->GetSetup()->GetName().UTF8();
            copyId = Page(w)->GetSetup()->GetSimSetupID();
            EXPECT_TRUE(Play(w, L"click 2"));
        };
        EXPECT_FALSE(c.edit ? Edit(osc1, wizard) : RunNew(wizard));
        EXPECT_EQ(during, c.edit ? "Osc1 _Osc1_simonly " : "Osc1 New ");
        EXPECT_EQ(after, "Osc1 ");
        EXPECT_EQ(copyName, c.edit ? "Osc1" : "New");
        if (c.edit) {
            EXPECT_EQ(copyId, id);
        }
        EXPECT_EQ(osc1->GetName(), L"Osc1");
        EXPECT_EQ(osc1->GetSimSetupID(), id);
    }
    EXPECT_EQ(engine->netlists.size(), 4u);
}

// A failed run says so and leaves the report box off; Abort during the run reaches the
// engine manager of the design's factory, and without one does nothing.
TEST_F(ResonantSearchPageTest, FailureAndAbort)
{
    COscResonantFrequencySetup* setup = AddSetup(L"Res");
    engine->answer = kRunStatusFailed;
    CDialog* shown = nullptr;
    engine->duringRun = [&] {
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(Enabled(*shown, COscResonantFrequencySetupDlg::IDC_ABORT));
        EXPECT_FALSE(Enabled(*shown, COscResonantFrequencySetupDlg::IDC_RUN));
        Page(*shown)->Abort();
    };
    EXPECT_FALSE(Edit(setup, [&](CDialog& wizard) {
        shown = &wizard;
        EXPECT_TRUE(Play(wizard, L"click 1375"));
        EXPECT_FALSE(Enabled(wizard, COscResonantFrequencySetupDlg::IDC_ADD_REPORT));
        EXPECT_FALSE(Enabled(wizard, COscResonantFrequencySetupDlg::IDC_ABORT));
        EXPECT_EQ(Page(wizard)->GetOwnedReport(), nullptr);
        EXPECT_EQ(engine->aborted, std::vector<IDesignInstance*>{static_cast<IDesignInstance*>(instance)});
        // Without an engine manager Abort does nothing.
        factory->SetEngineManager(nullptr);
        engine = nullptr;
        Page(wizard)->Abort();
        EXPECT_TRUE(Play(wizard, L"click 2"));
    }));
    ASSERT_FALSE(desktop.GetAskedBoxes().empty());
    EXPECT_EQ(desktop.GetAskedBoxes().back().text, L"Simulation failed. Failed to create Oscillation report.");
}

}  // namespace

namespace {

// A run that succeeds with a solution from which no report can be made (the stand-in
// engine writes no results, so the solution has no data extractor) says so, leaves the
// report box off, and Finish adds nothing.
TEST_F(ResonantSearchPageTest, SuccessWithoutReport)
{
    COscResonantFrequencySetup* setup = AddSetup(L"Res");
    ASSERT_TRUE(Edit(setup, [&](CDialog& wizard) {
        EXPECT_TRUE(Play(wizard, L"click 1375"));
        EXPECT_EQ(Page(wizard)->GetOwnedReport(), nullptr);
        EXPECT_FALSE(Enabled(wizard, COscResonantFrequencySetupDlg::IDC_ADD_REPORT));
        EXPECT_TRUE(Play(wizard, L"click 12325"));
    }));
    ASSERT_FALSE(desktop.GetAskedBoxes().empty());
    EXPECT_EQ(desktop.GetAskedBoxes().back().text, L"Failed to create Oscillation report.");
    EXPECT_TRUE(player->plots.empty());
    EXPECT_EQ(ReportCount(), 0u);
}

}  // namespace

namespace {

// A run the engine answers with success while the setup has no solution (the host setup
// forgot it) fails like a failed run, and the manager, the name and the id are as before.
TEST_F(ResonantSearchPageTest, SuccessWithoutSolutionFails)
{
    COscResonantFrequencySetup* osc1 = AddSetup(L"Osc1");
    const long id = osc1->GetSimSetupID();
    CDialog* shown = nullptr;
    engine->duringRun = [&] {
        ASSERT_NE(shown, nullptr);
        Page(*shown)->GetSetup()->GetSimulationSetup()->ForgetSolution();
    };
    std::string after;
    EXPECT_FALSE(Edit(osc1, [&](CDialog& wizard) {
        shown = &wizard;
        EXPECT_TRUE(Play(wizard, L"click 1375"));
        after = BlockNames();
        EXPECT_EQ(Page(wizard)->GetSetup()->GetName(), L"Osc1");
        EXPECT_EQ(Page(wizard)->GetSetup()->GetSimSetupID(), id);
        EXPECT_EQ(Page(wizard)->GetOwnedReport(), nullptr);
        EXPECT_TRUE(Play(wizard, L"click 2"));
    }));
    EXPECT_EQ(engine->netlists.size(), 1u);
    EXPECT_EQ(after, "Osc1 ");
    ASSERT_FALSE(desktop.GetAskedBoxes().empty());
    EXPECT_EQ(desktop.GetAskedBoxes().back().text, L"Simulation failed. Failed to create Oscillation report.");
    EXPECT_TRUE(player->plots.empty());
}

}  // namespace
