// The resonant-frequency search page run on the stand-in engine process: a job script writes
// the oscillator analysis's results (the probe current over its spectrum), so that Run gets
// the setup's solution with results, shows the "Oscillation Plot" report made from them and,
// with "Add Report to Project Tree" ticked, hands it to the design's reports on Finish.
#include "engine/OrvelEngineInterfaces.h"
#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelEngineMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "module/OrvelSimFactory.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/SimDataExtractor.h"
#include "platform/win/CodePage.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"
#include "ui/setup/tests/ResonantSearchTest.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace resonant_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// An oscillator analysis of one point: the tone, one oscillation frequency, and the probe
// current over three frequencies of its spectrum.
const char* const kSearchJob = "progress 0.5 \"Searching\"\n"
                               "result\n"
                               "  analysis OSC\n"
                               "  tone 1.5e9 3\n"
                               "  oscillation 1.5e9\n"
                               "  spectrum linear 1e9 2e9 3\n"
                               "  probe values -1 -2 -2 0 -3 2\n"
                               "end\n"
                               "done 0\n";

class ResonantSearchRunTest : public ResonantSearchTest {
protected:
    void SetUp() override
    {
        ResonantSearchTest::SetUp();
        dir = fs::temp_directory_path() / ("tarvic-resonant-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A design of the product's factory in a project with a file: its runs have their
        // temp and results folders.
        project.SetFileName(LongFileName(AString::FromUTF8((dir / "p.tvp").string())));
        design.reset();
        design = std::make_unique<COrvelSimDesign>(GetProductFactory(), &project, L"Amp", true);
        design->SetDesktop(&desktop);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        ASSERT_NE(instance, nullptr);
        manager = dynamic_cast<COrvelEngineMgr*>(GetProductFactory()->GetEngineManager());
        ASSERT_NE(manager, nullptr);
        manager->GetRunLimits().pumpSlice = 10ms;

        // The stand-in engine registered in the test's own registry file.
        orvel_engine::RegisterInterfaces();
        win::Registry::Instance().Reset();
        ASSERT_EQ(win::Registry::Instance().Open((dir / "registry.txt").string()), S_OK);
        const std::wstring engine = win::Utf8ToWide(TARVIC_ENGINE_PATH);
        HANDLE process = nullptr;
        ASSERT_TRUE(LaunchProcess(engine, L"", engine + L" -regserver", process));
        bool registered = false;
        for (int i = 0; i < 6000 && !registered; ++i) {
            registered = IsProcessDone(process, nullptr);
            if (!registered) Sleep(10);
        }
        CloseHandle(process);
        ASSERT_TRUE(registered);
        Job(kSearchJob);
    }
    void TearDown() override
    {
        unsetenv("TARVIC_ENGINE_SCRIPT");
        ResonantSearchTest::TearDown();
        win::Registry::Instance().Reset();
        fs::remove_all(dir);
    }
    // The script of the engine's next jobs.
    void Job(const std::string& script)
    {
        std::ofstream(dir / "job.txt") << script;
        setenv("TARVIC_ENGINE_SCRIPT", (dir / "job.txt").c_str(), 1);
    }
    // The point sets of the extractor that made the report's first trace's.
    static size_t ExtractorPointSets(const Report2D* report)
    {
        const SolutionPointSet* set = report && !report->GetTraces().empty()
                                          ? report->GetTraces().front()->GetSolutionPointSet()
                                          : nullptr;
        const BaseSimDataExtractor* extractor = set ? set->GetDataExtractor() : nullptr;
        return extractor ? extractor->GetSolutionPointSets().size() : 0;
    }
    // Plays the wizard with the plot's reports recorded.
    bool RunNewSearch(std::function<void(CDialog&)> wizard, std::function<void(Report2D*)> onPlot)
    {
        player = std::make_unique<Player>(std::move(wizard));
        player->onPlot = std::move(onPlot);
        CScopedUiDriver scope(player.get());
        return Setups().RunNewSetupWizard(instance);
    }

    fs::path dir;
    COrvelEngineMgr* manager = nullptr;
};

// The box is off until a run made a report; the run shows the report in the plot, the
// ticked box hands it on Finish to the design's reports, once: a Finish that fails hands
// it on all the same, the next one finds nothing more to add.
TEST_F(ResonantSearchRunTest, TheReportIsShownAndAddedOnceOnFinish)
{
    COscResonantFrequencySetup* setup = AddSetup(L"Search");
    Report2D* owned = nullptr;
    size_t afterFailedFinish = 0;
    ASSERT_TRUE(Edit(setup, [&](CDialog& wizard) {
        ASSERT_NE(Page(wizard), nullptr);
        EXPECT_FALSE(Enabled(wizard, COscResonantFrequencySetupDlg::IDC_ADD_REPORT));
        EXPECT_TRUE(Play(wizard, L"click 1375"));
        owned = Page(wizard)->GetOwnedReport();
        ASSERT_NE(owned, nullptr) << (desktop.GetAskedBoxes().empty() ? std::string()
                                                                      : desktop.GetAskedBoxes().back().text.UTF8());
        EXPECT_TRUE(Enabled(wizard, COscResonantFrequencySetupDlg::IDC_ADD_REPORT));
        EXPECT_FALSE(Enabled(wizard, COscResonantFrequencySetupDlg::IDC_ABORT));
        EXPECT_TRUE(Enabled(wizard, COscResonantFrequencySetupDlg::IDC_RUN));
        EXPECT_EQ(ReportCount(), 0u);
        // A frequency that is no value keeps the wizard open.
        EXPECT_TRUE(Play(wizard, L"check 1374=1; text 1265=fast"));
        Play(wizard, L"click 12325");
        EXPECT_FALSE(wizard.HasEnded());
        afterFailedFinish = ReportCount();
        EXPECT_EQ(Page(wizard)->GetOwnedReport(), nullptr);
        EXPECT_TRUE(Play(wizard, L"text 1265=1GHz; click 12325"));
    }));
    EXPECT_EQ(afterFailedFinish, 1u);
    ASSERT_EQ(player->plots.size(), 1u);
    EXPECT_EQ(player->plots[0], owned);
    const std::vector<Report2D*> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], owned);
    EXPECT_EQ(reports[0]->GetTitle(), L"Oscillation Plot");
    EXPECT_EQ(reports[0]->GetDomain(), COscResonantFrequencySetupDlg::kOscillatorDomain);
    // The probe current's two traces over the spectrum, from the setup's solution.
    ASSERT_EQ(reports[0]->GetTraces().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Trace& trace = *reports[0]->GetTraces()[i];
        EXPECT_EQ(trace.GetXComponent()->GetQuantityName(), L"Spectrum");
        EXPECT_EQ(trace.GetYComponent()->GetQuantityName(), L"I(Probe)");
        EXPECT_EQ(trace.GetYComponent()->GetFunctionID(), i == 0 ? 26 : 17);
        // The run's solution went with the copy's host setup; the report kept its point set,
        // whose sub-sweeps no longer name the solution's sweeps.
        ASSERT_NE(trace.GetSolutionPointSet(), nullptr);
        EXPECT_EQ(trace.GetSolutionPointSet()->GetDataExtractor(), nullptr);
        for (const Subsweep* subsweep : trace.GetSolutionPointSet()->GetSubsweeps())
            EXPECT_EQ(subsweep->sweep, nullptr);
    }
    // The report as the project keeps it.
    io::CBlock block(L"Report2D");
    reports[0]->Write(block);
    const std::string text = io::WriteBlockText(block);
    EXPECT_NE(text.find("Title='Oscillation Plot'"), std::string::npos) << text;
    EXPECT_EQ(setup->GetName(), L"Search");
}

// A Finish that fails hands the report on all the same: it stays with the design when the
// user then cancels the wizard of a new setup, whole enough to be kept with the project.
TEST_F(ResonantSearchRunTest, AReportAddedByAFailedFinishStaysAfterCancel)
{
    EXPECT_FALSE(RunNewSearch(
        [&](CDialog& wizard) {
            ASSERT_TRUE(Play(wizard, L"select 3007=Oscillator Resonant Frequency Search; text 3009=Gone; click 12324"));
            EXPECT_TRUE(Play(wizard, L"click 1375; check 1374=1; text 1260=slow"));
            Play(wizard, L"click 12325");
            EXPECT_FALSE(wizard.HasEnded());
            EXPECT_TRUE(Play(wizard, L"click 2"));
        },
        nullptr));
    EXPECT_EQ(BlockNames(), "");
    const std::vector<Report2D*> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    io::CBlock block(L"Report2D");
    reports[0]->Write(block);
    EXPECT_NE(io::WriteBlockText(block).find("Title='Oscillation Plot'"), std::string::npos);
}

// Each run replaces the report of the one before: the extractor of the new setup's solution
// holds the point sets of one report at a time; Finish adds the second report.
TEST_F(ResonantSearchRunTest, RunningTwiceKeepsOnlyTheSecondReport)
{
    std::vector<Report2D*> owned;
    std::vector<size_t> pointSets;
    ASSERT_TRUE(RunNewSearch(
        [&](CDialog& wizard) {
            ASSERT_TRUE(Play(wizard, L"select 3007=Oscillator Resonant Frequency Search; text 3009=Twice; click 12324"));
            ASSERT_NE(Page(wizard), nullptr);
            for (int run = 0; run < 2; ++run) {
                EXPECT_TRUE(Play(wizard, L"click 1375"));
                owned.push_back(Page(wizard)->GetOwnedReport());
            }
            EXPECT_TRUE(Play(wizard, L"check 1374=1; click 12325"));
        },
        [&](Report2D* report) { pointSets.push_back(ExtractorPointSets(report)); }));
    ASSERT_EQ(owned.size(), 2u);
    ASSERT_NE(owned[1], nullptr);
    EXPECT_EQ(player->plots, owned);
    ASSERT_EQ(pointSets.size(), 2u);
    EXPECT_GT(pointSets[0], 0u);
    EXPECT_EQ(pointSets[1], pointSets[0]) << "the first report's point sets are gone with it";
    const std::vector<Report2D*> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], owned[1]);
    EXPECT_EQ(BlockNames(), "Twice ");
}

// The report definition Run hands to the report templates, whole: its names, their order,
// the kinds of their values (texts quoted) and the numbers.
TEST(ResonantSearchDefinition, IsTheOscillationPlotBlockExactly)
{
    const char* const component = "\t\t{ 'TraceComponent'\n"
                                  "\t\t\tDomain=55802\n"
                                  "\t\t\tCatID=25\n"
                                  "\t\t\tFuncID=%d\n"
                                  "\t\t\tX='Spectrum'\n"
                                  "\t\t\tY='I(Probe)'\n"
                                  "\t\t\tAxis='1'\n"
                                  "\t\t} 'TraceComponent'\n";
    char first[256], second[256];
    std::snprintf(first, sizeof first, component, 26);
    std::snprintf(second, sizeof second, component, 17);
    const std::string expected = std::string("{ 'Oscillation Plot'\n"
                                             "\tDisplayType=1\n"
                                             "\t{ 'TraceComponents'\n") +
                                 first + second +
                                 "\t} 'TraceComponents'\n"
                                 "\t{ 'Report2D'\n"
                                 "\t\thasWindowBeenOpened=0\n"
                                 "\t\tReportType=0\n"
                                 "\t\tDisplayType=1\n"
                                 "\t\tTitle='Oscillation Plot'\n"
                                 "\t\tDomain=55802\n"
                                 "\t} 'Report2D'\n"
                                 "} 'Oscillation Plot'\n";
    EXPECT_EQ(io::WriteBlockText(BuildOscillationPlotBlock()), expected);
}

// Whatever the engine does, and without a netlist to run, editing Osc1 runs the wizard's
// copy as "_Osc1_simonly" at most for the run: afterwards the manager holds Osc1 alone, the
// copy is Osc1 again with Osc1's id, and a failure is said with no report made.
TEST_F(ResonantSearchRunTest, TheManagerNameAndIdAreRestoredOnEveryPath)
{
    const struct Case {
        const char* what;
        const char* job;
        bool instance;
        bool report;
    } cases[] = {
        {"engine failure", "done 2\n", true, false},
        {"engine lost", "progress 0.1\ncrash\n", true, false},
        {"no results", "progress 0.5\ndone 0\n", true, false},
        {"no netlist (no design instance)", kSearchJob, false, false},
        {"results", kSearchJob, true, true},
    };
    COscResonantFrequencySetup* osc1 = AddSetup(L"Osc1");
    const long id = osc1->GetSimSetupID();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Job(c.job);
        const size_t boxes = desktop.GetAskedBoxes().size();
        std::string after, copyName;
        long copyId = 0;
        bool owned = false, box = false;
        player = std::make_unique<Player>([&](CDialog& wizard) {
            ASSERT_NE(Page(wizard), nullptr);
            EXPECT_TRUE(Play(wizard, L"click 1375"));
            after = BlockNames();
            copyName = Page(wizard)->GetSetup()->GetName().UTF8();
            copyId = Page(wizard)->GetSetup()->GetSimSetupID();
            owned = Page(wizard)->GetOwnedReport() != nullptr;
            box = Enabled(wizard, COscResonantFrequencySetupDlg::IDC_ADD_REPORT);
            EXPECT_TRUE(Play(wizard, L"click 2"));
        });
        {
            CScopedUiDriver scope(player.get());
            EXPECT_FALSE(Setups().EditSetupWithWizard(c.instance ? instance : nullptr, osc1));
        }
        EXPECT_EQ(after, "Osc1 ");
        EXPECT_EQ(copyName, "Osc1");
        EXPECT_EQ(copyId, id);
        EXPECT_EQ(osc1->GetName(), L"Osc1");
        EXPECT_EQ(osc1->GetSimSetupID(), id);
        EXPECT_EQ(owned, c.report);
        EXPECT_EQ(box, c.report);
        EXPECT_EQ(player->plots.size(), c.report ? 1u : 0u);
        if (!c.report) {
            ASSERT_EQ(desktop.GetAskedBoxes().size(), boxes + 1);
            EXPECT_EQ(desktop.GetAskedBoxes().back().text, L"Simulation failed. Failed to create Oscillation report.");
        }
    }
    EXPECT_EQ(ReportCount(), 0u);
}

}  // namespace

