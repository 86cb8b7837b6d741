// The Monte Carlo report sheet: its Sweeps page (solutions with trials, domains, sweep value
// selections, the report context) and its Plot page (quantity checks, the report definition,
// the statistics drawn, the report added on OK).
#include <gtest/gtest.h>

#include "setups/tests/SetupsTestDesktop.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "extract/OrvelSimDataExtractor.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/core/Block.h"
#include "platform/host/design/Project.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/values/ValueState.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "setups/AnalysisKind.h"
#include "setups/LNASetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/TransientSetup.h"
#include "ui/tools/MonteCarloPlotPage.h"
#include "ui/tools/MonteCarloReportDlg.h"
#include "ui/tools/MonteCarloSweepsPage.h"

namespace {

using Values = std::vector<double>;

// An extractor whose solution holds Monte Carlo trials: the trial values it is given, its
// own domains and analysis kind, and two quantities ("V(out)" real, "S(2,1)" complex).
class TrialExtractor : public OrvelSimDataExtractor {
public:
    // Takes the place of a solution's own extractor, so that the sheet finds trials without any
    // simulation. The two sweeps have three values each, which gives the grid three rows for
    // either of them.
    TrialExtractor(BaseSolutionManager* manager, OrvelBaseSolution* solution, TrialTable trials,
                   std::vector<AString> domains, int kind)
        : OrvelSimDataExtractor(manager, solution), trials_(std::move(trials)), domains_(std::move(domains)),
          kind_(kind)
    {
        AddLocalVariable(L"F");
        AddLocalVariable(L"MonteCarlo");
        SetSweepDefinitions({SweepDefinition(L"F", L"LIN 1GHz 3GHz 1GHz"), SweepDefinition(L"MonteCarlo", L"LIN 1 3 1")});
    }
    void GetMonteCarloValues(TrialTable& table) const override
    {
        // Without trials the caller's table is left as it was, which is how the page comes to see
        // a Monte Carlo sweep with no values.
        if (!trials_.empty()) table = trials_;
    }
    int GetDomainNames(std::vector<AString>& names, int) const override
    {
        // Names are appended to what the caller already has, and the answer is the total length of
        // the list.
        names.insert(names.end(), domains_.begin(), domains_.end());
        return static_cast<int>(names.size());
    }
    int GetAnalysisKind() const override { return kind_; }
    bool GetQuantityValueStateInContext(const AString& quantity, const SimValueContext&, ValueState& state) override
    {
        // The state carries the type that the quantity check needs: "V(out)" is real and can be
        // plotted as it is, "S(2,1)" is complex and needs a function around it. Other names answer
        // false, as unknown quantities.
        if (quantity == L"V(out)") state = ValueState(Units::kVolt, 0, 1, val::kDoubleParam);
        else if (quantity == L"S(2,1)") state = ValueState(Units::kNoUnit, 15, 1, val::kComplexParam);
        else return false;
        return true;
    }
    // Lets a test take the trials away while the sheet is open, after the solution has been
    // offered.
    void ClearTrials() { trials_.clear(); }
    // The sweeps listed after a domain change.
    void SetSweeps(std::vector<SweepDefinition> definitions) { SetSweepDefinitions(definitions); }

private:
    TrialTable trials_;
    std::vector<AString> domains_;
    int kind_;
};

// Each entry is a variable and its value in each of the three trials. The number of trials matches
// the "MonteCarlo" sweep from 1 to 3.
const OrvelSimDataExtractor::TrialTable kTrials = {{L"R1", {50, 51, 49}}, {L"C1", {1e-12, 1.1e-12, 0.9e-12}}};

// Plays a script of user actions, separated by ";", on the dialog. The numbers in the scripts are
// control ids. Answers false when the text cannot be parsed or when any action fails.
bool Play(CDialog& dlg, const AString& text)
{
    UiScript script;
    if (!CScriptedUiDriver::ParseScript(text, script)) return false;
    bool all = true;
    // The action stands before "&& all", so the later actions are still performed after one has
    // failed.
    for (const UiAction& action : script.actions) all = PerformUiAction(dlg, action) && all;
    return all;
}

// Builds a project with one design and its instance, adds setups whose solutions hold trials, and
// runs the report sheet with a function playing the user. The helpers below look controls up
// through the frame, because each control lives on an embedded page.
class MonteCarloReportTest : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        // The base class goes first: the desktop given to the design below comes from it.
        SetupsDesktopTest::SetUp();
        design = new COrvelSimDesign(GetProductFactory(), &project, L"Amp", false);
        project.AddDesign(design);
        design->SetDesktop(&desktop);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        // Stops the setup here, since the tests use the instance without checking it.
        ASSERT_NE(instance, nullptr);
    }
    OrvelSimSolutionMgr& Manager() { return *design->GetSolutionMgr(); }
    // A setup of that kind named `name`; its solution's extractor holds `trials` (none: the
    // solution keeps its own extractor).
    template <class Setup>
    TrialExtractor* AddSetup(const wchar_t* name, const OrvelSimDataExtractor::TrialTable& trials,
                             std::vector<AString> domains = {L"Sweep"}, int kind = kAnalysisLNA)
    {
        auto* setup = new Setup(design, true);
        setup->SetName(name);
        setup->SetOwnerDesign(design);
        // The setup has to be in the setup manager before its simulation setup can be looked up by
        // id in the solution manager.
        EXPECT_TRUE(design->GetSetupMgr()->AddDataBlock(instance, setup));
        auto* host = dynamic_cast<OrvelSimulationSetup*>(Manager().FindSimulationSetup(setup->GetSimSetupID()));
        OrvelBaseSolution* solution = host ? host->GetSolution() : nullptr;
        EXPECT_NE(solution, nullptr);
        // Null is the normal answer for a setup without trials, so only tests that pass trials may
        // use the pointer.
        if (!solution || trials.empty()) return nullptr;
        auto* extractor = new TrialExtractor(&Manager(), solution, trials, std::move(domains), kind);
        // From here the solution answers with the fake's data. Tests keep the returned pointer to
        // change its trials or sweeps while the sheet is open.
        solution->SetDataExtractor(extractor);
        return extractor;
    }
    // Runs the sheet with `user` playing it; answers how it ended.
    INT_PTR RunSheet(CMonteCarloReportDlg& sheet, std::function<void(CDialog&)> user)
    {
        // Switches to this module's state while the dialog runs and restores the former one on
        // return.
        AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
        CFunctionUiDriver driver([&](CDialog& frame) {
            user(frame);
            // A script that does not close the sheet would leave DoModal waiting, so the sheet is
            // cancelled for it.
            if (!frame.HasEnded()) frame.EndDialog(IDCANCEL);
        });
        CScopedUiDriver scoped(&driver);
        return sheet.DoModal();
    }
    std::vector<AString> Items(CDialog& frame, int id)
    {
        CDialog* page = frame.FindEmbeddedDialog(id);
        auto* list = page ? dynamic_cast<CComboBox*>(page->GetDlgItem(id)) : nullptr;
        return list ? list->Items() : std::vector<AString>{L"<none>"};
    }
    CWnd* Control(CDialog& frame, int id)
    {
        CDialog* page = frame.FindEmbeddedDialog(id);
        return page ? page->GetDlgItem(id) : nullptr;
    }
    bool Enabled(CDialog& frame, int id)
    {
        CWnd* w = Control(frame, id);
        // A control that is not found answers false, just as a disabled one does. Visible below
        // follows the same rule.
        return w && w->IsWindowEnabled();
    }
    bool Visible(CDialog& frame, int id)
    {
        CWnd* w = Control(frame, id);
        return w && w->IsWindowVisible();
    }
    std::vector<Report2D*> Reports() const
    {
        std::vector<Report2D*> out;
        // The design may have no report collection yet; the answer is then an empty list.
        if (DesignReports* reports = DesignReports::Of(design, false))
            for (const auto& report : reports->GetAllReports()) out.push_back(report.get());
        return out;
    }
    // Gives the report's first trace the trials (curves of x and y) given.
    static void SetTrials(Report2D* report, const std::vector<std::pair<Values, Values>>& trials)
    {
        // Fatal checks need a function that returns void. They also leave only this helper, not
        // the test that called it.
        ASSERT_NE(report, nullptr);
        ASSERT_FALSE(report->GetTraces().empty());
        std::vector<CurveRecord> curves;
        for (const auto& [x, y] : trials) {
            CurveRecord c;
            auto xs = std::make_unique<DoubleColumn>(Units::kHz);
            xs->SetValues(x);
            // The volts given here are the units that the drawn statistics are expected to carry.
            auto ys = std::make_unique<DoubleColumn>(Units::kVolt);
            ys->SetValues(y);
            c.x = std::move(xs);
            c.y = std::move(ys);
            curves.push_back(std::move(c));
        }
        report->GetTraces().front()->SetCurves(std::move(curves), false);
    }

    CProject project{L"P"};
    // Plain pointers into the project's objects, set anew in SetUp for each test.
    COrvelSimDesign* design = nullptr;
    COrvelSimDesignInstance* instance = nullptr;
};

TEST_F(MonteCarloReportTest, OnlySolutionsWithTrialsAreOfferedWithTheirSweeps)
{
    // This setup keeps its own extractor, which has no trials, so it must not appear in the
    // solution list.
    AddSetup<CLNASetup>(L"Plain", {});
    TrialExtractor* trials = AddSetup<CLNASetup>(L"Trials", kTrials, {L"Sweep", L"Index"});
    ASSERT_NE(trials, nullptr);
    // The manager lists both solutions' extractors; only one of them has trials.
    std::vector<ISimDataExtractor*> all;
    EXPECT_EQ(Manager().GetDataExtractors(all, OrvelSolutionMgr::kStandardReport, false), 2u);
    // The extractors come in the order in which the setups were added, so the fake is the last
    // one.
    EXPECT_EQ(all.back(), trials);
    EXPECT_TRUE(trials->IsOfAnalysisType(7));
    EXPECT_FALSE(trials->IsOfAnalysisType(1));

    CMonteCarloReportDlg sheet(instance, design->GetSolutionMgr(), instance->GetResultsFolder(), nullptr);
    const INT_PTR result = RunSheet(sheet, [&](CDialog& frame) {
        EXPECT_EQ(frame.GetWindowText(), L"Monte Carlo Reports");
        EXPECT_EQ(Items(frame, CMonteCarloSweepsPage::IDC_SOLUTION), std::vector<AString>{L"Trials"});
        EXPECT_EQ(Items(frame, CMonteCarloSweepsPage::IDC_DOMAIN), (std::vector<AString>{L"Sweep", L"Index"}));
        EXPECT_EQ(Items(frame, CMonteCarloSweepsPage::IDC_SWEEP_LIST),
                  (std::vector<AString>{L"F", L"MonteCarlo Sweeps"}));
        CBrevixGrid& grid = sheet.GetSweepsPage().GetGrid();
        // "LIN 1GHz 3GHz 1GHz" gives three rows. Column 0 is the check box, "1" when ticked, and
        // column 1 holds the value in hertz.
        ASSERT_EQ(grid.GetRowCount(), 3);
        EXPECT_EQ(grid.GetColumnTitle(1), L"Values");
        EXPECT_EQ(grid.GetCellText(0, 0), L"1");
        EXPECT_EQ(grid.GetCellText(2, 1), L"3e+09");
        EXPECT_TRUE(Enabled(frame, CMonteCarloSweepsPage::IDC_SELECT_ALL));
        // The trial values, one column per variable.
        EXPECT_TRUE(Play(frame, L"select 1546=MonteCarlo Sweeps"));
        // One check column and one column each for R1 and C1.
        ASSERT_EQ(grid.GetColumnCount(), 3);
        EXPECT_EQ(grid.GetColumnTitle(1), L"R1");
        EXPECT_EQ(grid.GetColumnTitle(2), L"C1");
        EXPECT_EQ(grid.GetCellText(1, 1), L"51");
        // Row 2 is the third trial, where C1 is 0.9e-12.
        EXPECT_EQ(grid.GetCellText(2, 2), L"9e-13");
        EXPECT_TRUE(Play(frame, L"click 1"));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(sheet.GetExtractor(), trials);
    // The first domain of the extractor is chosen without any action by the user.
    EXPECT_EQ(sheet.GetDomainName(), L"Sweep");
    EXPECT_EQ(sheet.GetContext().GetDomainID(), 3);
    // OK without a plot has no report to add.
    EXPECT_TRUE(Reports().empty());
}

TEST_F(MonteCarloReportTest, TickedRowsSelectTheirValuesAndNoTickSelectsAll)
{
    AddSetup<CLNASetup>(L"Trials", kTrials);
    CMonteCarloReportDlg sheet(instance, design->GetSolutionMgr(), instance->GetResultsFolder(), nullptr);
    RunSheet(sheet, [&](CDialog& frame) {
        CBrevixGrid& grid = sheet.GetSweepsPage().GetGrid();
        // Clicking a check box flips it; Invert flips every row.
        EXPECT_TRUE(Play(frame, L"select 1543=1; click 1545"));
        EXPECT_EQ(grid.GetCellText(0, 0), L"0");
        EXPECT_EQ(grid.GetCellText(1, 0), L"1");
        // Another sweep commits the selection of this one.
        EXPECT_TRUE(Play(frame, L"select 1546=MonteCarlo Sweeps; select 1543=0; select 1543=2"));
        EXPECT_TRUE(Play(frame, L"select 1546=F"));
        EXPECT_EQ(grid.GetCellText(0, 0), L"0") << "the selection made before is shown again";
        EXPECT_EQ(grid.GetCellText(1, 0), L"1");
        // A typed check is "1" or "0".
        EXPECT_FALSE(Play(frame, L"text 1543=0,0=yes"));
        EXPECT_TRUE(Play(frame, L"text 1543=0,0=1"));
        // Inverting twice returns to the single tick, and Select All then ticks all three rows.
        EXPECT_TRUE(Play(frame, L"select 1546=MonteCarlo Sweeps; click 1545; click 1545; click 1544"));
        EXPECT_TRUE(Play(frame, L"click 1"));
    });
    const auto& selections = sheet.GetSubsweeps();
    ASSERT_EQ(selections.size(), 2u);
    EXPECT_FALSE(selections[0].all);
    EXPECT_EQ(selections[0].indices, (std::vector<int>{0, 1}));
    // Ticking every row is kept as a list of indices; the "all" flag is set only when no row is
    // ticked, as the second sheet below shows.
    EXPECT_FALSE(selections[1].all) << "Select All ticks every row";
    EXPECT_EQ(selections[1].indices, (std::vector<int>{0, 1, 2}));
    const SubsweepVector subsweeps = sheet.MakeSubsweepVector();
    ASSERT_EQ(subsweeps.GetCount(), 2);
    EXPECT_EQ(subsweeps.Get(0)->name, L"F");
    // Indices 0 and 1 of the frequency sweep become its first two values.
    EXPECT_EQ(subsweeps.Get(0)->values, (Values{1e9, 2e9}));

    // Unticking every row selects all values.
    CMonteCarloReportDlg again(instance, design->GetSolutionMgr(), instance->GetResultsFolder(), nullptr);
    // One Invert on a fresh grid, where every row is ticked, leaves none ticked.
    RunSheet(again, [&](CDialog& frame) { EXPECT_TRUE(Play(frame, L"click 1545; click 1")); });
    ASSERT_EQ(again.GetSubsweeps().size(), 2u);
    EXPECT_TRUE(again.GetSubsweeps()[0].all);
    EXPECT_EQ(again.MakeSubsweepVector().Get(0)->values, (Values{1e9, 2e9, 3e9}));
}

TEST_F(MonteCarloReportTest, ADomainChangeRebuildsTheSweepsOnlyWhenTheNameChanges)
{
    TrialExtractor* trials = AddSetup<CLNASetup>(L"Trials", kTrials, {L"Sweep", L"Index"});
    CMonteCarloReportDlg sheet(instance, design->GetSolutionMgr(), instance->GetResultsFolder(), nullptr);
    RunSheet(sheet, [&](CDialog& frame) {
        // Unticks the first frequency. This one change is followed through all the steps below.
        EXPECT_TRUE(Play(frame, L"select 1543=0"));
        // The same domain again keeps the list and the current selection.
        EXPECT_TRUE(Play(frame, L"select 1019=Sweep"));
        EXPECT_EQ(sheet.GetSweepsPage().GetGrid().GetCellText(0, 0), L"0");
        // Another domain with the same sweeps keeps the committed selections.
        EXPECT_TRUE(Play(frame, L"select 1019=Index"));
        EXPECT_EQ(sheet.GetContext().GetDomainID(), 9);
        EXPECT_EQ(sheet.GetSweepsPage().GetGrid().GetCellText(0, 0), L"0");
        // Leaving the domain committed the selection, so it can be read from the sheet before OK.
        EXPECT_FALSE(sheet.GetSubsweeps()[0].all);
        // Other sweeps drop them.
        trials->SetSweeps({SweepDefinition(L"F", L"LIN 1GHz 2GHz 1GHz")});
        EXPECT_TRUE(Play(frame, L"select 1019=Sweep"));
        ASSERT_EQ(sheet.GetSubsweeps().size(), 1u);
        // The rebuilt selection starts with all values again, and the "MonteCarlo" entry goes with
        // its sweep.
        EXPECT_TRUE(sheet.GetSubsweeps()[0].all);
        EXPECT_EQ(Items(frame, CMonteCarloSweepsPage::IDC_SWEEP_LIST), std::vector<AString>{L"F"});
        EXPECT_EQ(sheet.GetSweepsPage().GetGrid().GetRowCount(), 2);
    });
}

TEST_F(MonteCarloReportTest, ContextControlsFollowTheAnalysisAndDomain)
{
    // "Time" comes first, so the page opens in the domain that shows no context controls for a
    // transient analysis.
    AddSetup<CTransientSetup>(L"Tran", kTrials, {L"Time", L"Spectral"}, kAnalysisTRAN);
    CMonteCarloReportDlg sheet(instance, design->GetSolutionMgr(), instance->GetResultsFolder(), nullptr);
    RunSheet(sheet, [&](CDialog& frame) {
        EXPECT_FALSE(Visible(frame, CMonteCarloSweepsPage::IDC_CONTEXT));
        EXPECT_TRUE(Play(frame, L"select 1019=Spectral"));
        EXPECT_TRUE(Visible(frame, CMonteCarloSweepsPage::IDC_CONTEXT));
        for (int id : {1032, 1035, 1038, 1033, 1036, 1039, 1034, 1037, 1040}) EXPECT_TRUE(Visible(frame, id)) << id;
        for (int id : {1031, 1029, 1030}) EXPECT_FALSE(Visible(frame, id)) << id;
        EXPECT_EQ(Items(frame, CMonteCarloSweepsPage::IDC_START_UNITS).front(), L"fs");
        // Out of range: the platform's message keeps the page.
        EXPECT_TRUE(Play(frame, L"text 1037=0; click 1"));
        EXPECT_FALSE(frame.HasEnded());
        // The start is 2 ns, the end 8 us and the last number 12. The last one replaces the
        // refused 0, so this time OK closes the sheet.
        EXPECT_TRUE(Play(frame, L"text 1035=2; select 1038=ns; text 1036=8; select 1039=us; text 1037=12; click 1"));
    });
    double value = 0;
    int units = 0;
    const SimValueContext context = sheet.GetContext();
    ASSERT_TRUE(context.GetKeyValue(L"TS", value, units));
    // Times are kept in seconds, 2 ns as 2e-9, with the chosen unit stored beside them.
    EXPECT_DOUBLE_EQ(value, 2e-9);
    EXPECT_EQ(units, Units::kNanoSec);
    ASSERT_TRUE(context.GetKeyValue(L"TE", value, units));
    EXPECT_DOUBLE_EQ(value, 8e-6);
    ASSERT_TRUE(context.GetKeyValue(L"MH", value));
    EXPECT_EQ(value, 12.0);
    EXPECT_EQ(context.GetOptions(), 2) << "the cycles stay";
}

TEST_F(MonteCarloReportTest, HarmonicContextSetsTheCycles)
{
    // "Spectral" comes first here, so the cycles stay hidden until the user picks "Time". It is
    // the reverse of the transient test, where "Time" shows nothing.
    AddSetup<CLNASetup>(L"HB", kTrials, {L"Spectral", L"Time"}, kAnalysisHB);
    CMonteCarloReportDlg sheet(instance, design->GetSolutionMgr(), instance->GetResultsFolder(), nullptr);
    RunSheet(sheet, [&](CDialog& frame) {
        EXPECT_FALSE(Visible(frame, CMonteCarloSweepsPage::IDC_CYCLES));
        EXPECT_TRUE(Play(frame, L"select 1019=Time"));
        EXPECT_TRUE(Visible(frame, CMonteCarloSweepsPage::IDC_CYCLES));
        EXPECT_FALSE(Visible(frame, CMonteCarloSweepsPage::IDC_START));
        EXPECT_TRUE(Play(frame, L"select 1030=up; select 1030=up; click 1"));
    });
    // The cycles are stored as the context's options. They start at 2, as the transient test
    // shows, and two steps up give 4.
    EXPECT_EQ(sheet.GetContext().GetOptions(), 4);
    EXPECT_EQ(sheet.GetContext().GetDomainID(), 1);
}

TEST_F(MonteCarloReportTest, AMonteCarloSweepWithoutValuesLeavesTheGridEmpty)
{
    TrialExtractor* trials = AddSetup<CLNASetup>(L"Trials", kTrials);
    CMonteCarloReportDlg sheet(instance, design->GetSolutionMgr(), instance->GetResultsFolder(), nullptr);
    RunSheet(sheet, [&](CDialog& frame) {
        // The values go after the solution was chosen.
        trials->ClearTrials();
        EXPECT_TRUE(Play(frame, L"select 1546=MonteCarlo Sweeps"));
        EXPECT_EQ(sheet.GetSweepsPage().GetGrid().GetRowCount(), 0);
        // With no rows there is nothing to tick, so both buttons are off.
        EXPECT_FALSE(Enabled(frame, CMonteCarloSweepsPage::IDC_SELECT_ALL));
        EXPECT_FALSE(Enabled(frame, CMonteCarloSweepsPage::IDC_INVERT));
    });
}

TEST_F(MonteCarloReportTest, WithoutSolutionsThePagesStayEmpty)
{
    AddSetup<CLNASetup>(L"Plain", {});
    CMonteCarloReportDlg sheet(instance, design->GetSolutionMgr(), instance->GetResultsFolder(), nullptr);
    const INT_PTR result = RunSheet(sheet, [&](CDialog& frame) {
        EXPECT_TRUE(Items(frame, CMonteCarloSweepsPage::IDC_SOLUTION).empty());
        EXPECT_TRUE(Items(frame, CMonteCarloSweepsPage::IDC_SWEEP_LIST).empty());
        // "V(out)" is a good quantity in the other tests; here no solution can answer for it, so
        // Plot stays off.
        EXPECT_TRUE(Play(frame, L"page 1; type 1018=V(out)"));
        EXPECT_FALSE(Enabled(frame, CMonteCarloPlotPage::IDC_PLOT));
        EXPECT_TRUE(Play(frame, L"click 1"));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(sheet.GetPlotPage().GetReport(), nullptr);
    EXPECT_TRUE(Reports().empty());
}

// The expected split of a typed quantity: the id of the outer function, 0 when there is none, and
// the text inside it. Both are compared only for quantities that are accepted.
struct DefinitionCase {
    const char* quantity;
    bool ok;
    int function;
    const wchar_t* inner;
};

TEST_F(MonteCarloReportTest, QuantitiesAreAcceptedWhenReal)
{
    AddSetup<CLNASetup>(L"Trials", kTrials);
    // An output variable with the plain value 6: it is real, so it may be plotted, and it is what
    // fills the quantity list.
    Manager().AddOutputVariable(L"gain", L"2*3");
    // "S(2,1)" is refused by itself because it is complex, but accepted inside dB20 or mag, which
    // make it real. "1+" is not a complete expression, and "W(1)" is a quantity the fake extractor
    // does not know.
    const DefinitionCase cases[] = {
        {"V(out)", true, 0, L"V(out)"},
        {"dB20(S(2,1))", true, 3, L"S(2,1)"},
        {"mag(S(2,1))", true, 10, L"S(2,1)"},
        {"S(2,1)", false, 0, L""},
        {"gain", true, 0, L"gain"},
        {"1+", false, 0, L""},
        {"", false, 0, L""},
        {"dB20(W(1))", false, 0, L""},
    };
    CMonteCarloReportDlg sheet(instance, design->GetSolutionMgr(), instance->GetResultsFolder(), nullptr);
    RunSheet(sheet, [&](CDialog& frame) {
        EXPECT_TRUE(Play(frame, L"page 1"));
        EXPECT_EQ(frame.FindEmbeddedDialog(CMonteCarloPlotPage::IDC_LABEL)->GetDlgItemText(CMonteCarloPlotPage::IDC_LABEL),
                  L"Specify quantity to plot in the Sweep domain");
        EXPECT_EQ(Items(frame, CMonteCarloPlotPage::IDC_QUANTITY), std::vector<AString>{L"gain"});
        for (const DefinitionCase& c : cases) {
            const auto parsed = sheet.GetPlotPage().ParseQuantity(AString::FromUTF8(c.quantity));
            EXPECT_EQ(parsed.ok, c.ok) << c.quantity;
            // The function and inner text mean nothing for a refused quantity.
            if (!parsed.ok) continue;
            EXPECT_EQ(parsed.function, c.function) << c.quantity;
            EXPECT_EQ(parsed.inner, AString(c.inner)) << c.quantity;
        }
        // Typing checks the text: "Plot" and the plot types follow.
        EXPECT_TRUE(Play(frame, L"type 1018=S(2,1)"));
        EXPECT_FALSE(Enabled(frame, CMonteCarloPlotPage::IDC_PLOT));
        EXPECT_FALSE(Enabled(frame, CMonteCarloPlotPage::IDC_XY_PLOT));
        EXPECT_TRUE(val::GetLastParseError().IsEmpty()) << "typing raises no message";
        // Empties the field first, so that the new text does not join the old one.
        EXPECT_TRUE(Play(frame, L"text 1018=; type 1018=dB20(S(2,1))"));
        EXPECT_TRUE(Enabled(frame, CMonteCarloPlotPage::IDC_PLOT));
        EXPECT_TRUE(Enabled(frame, CMonteCarloPlotPage::IDC_MIN));
        EXPECT_FALSE(Enabled(frame, CMonteCarloPlotPage::IDC_UPDATE));
        // Changes from the XY plot to the histogram, which swaps the usable controls: the
        // statistics go off, Update and the number of bins come on.
        EXPECT_TRUE(Play(frame, L"click 1017"));
        EXPECT_FALSE(Enabled(frame, CMonteCarloPlotPage::IDC_MIN));
        EXPECT_TRUE(Enabled(frame, CMonteCarloPlotPage::IDC_UPDATE));
        EXPECT_TRUE(Enabled(frame, CMonteCarloPlotPage::IDC_BINS));
    });
}

TEST(MonteCarloReportDefinition, IsTheMonteCarloPlotBlock)
{
    SimValueContext context(3, 0, 2, 0, 1.0, 1.0);
    const AString contextText = CMonteCarloPlotPage::ContextText(context);
    EXPECT_NE(contextText.UTF8().find("Context("), std::string::npos) << contextText.UTF8();
    const std::string text =
        io::WriteBlockText(CMonteCarloPlotPage::BuildReportDefinition(3, 3, L"F", L"S(2,1)", contextText));
    // The parts are listed in the order in which the text must hold them. "DisplayType=1" and
    // "Domain=3" stand twice, once for the trace and once for the report. Other text may lie
    // between the parts.
    const char* expected[] = {"{ 'MonteCarlo Plot'", "DisplayType=1", "{ 'TraceComponents'",
                              "{ 'TraceComponent'", "Domain=3", "CatID=25", "FuncID=3", "X='F'",
                              "Y='S(2,1)'", "QuantityName='S(2,1)'", "Axis='1'", "Context=",
                              "} 'TraceComponent'", "} 'TraceComponents'", "{ 'Report2D'",
                              "hasWindowBeenOpened=0", "ReportType=0", "DisplayType=1", "Title='MonteCarlo Plot'",
                              "Domain=3", "} 'Report2D'", "} 'MonteCarlo Plot'"};
    size_t at = 0;
    for (const char* item : expected) {
        const size_t found = text.find(item, at);
        ASSERT_NE(found, std::string::npos) << item << "\n" << text;
        // Searching on behind the last match keeps the order strict and makes a repeated part
        // match a second place.
        at = found + 1;
    }
}

TEST_F(MonteCarloReportTest, PlotDrawsTheChosenStatisticsAndOkAddsTheReport)
{
    AddSetup<CLNASetup>(L"Trials", kTrials);
    CMonteCarloReportDlg sheet(instance, design->GetSolutionMgr(), instance->GetResultsFolder(), nullptr);
    CMonteCarloPlotPage& page = sheet.GetPlotPage();
    // Kept outside the lambda to show after the sheet has closed that the design received this
    // very report.
    Report2D* report = nullptr;
    RunSheet(sheet, [&](CDialog& frame) {
        EXPECT_TRUE(Play(frame, L"page 1; type 1018=dB20(S(2,1)); click 1548"));
        report = page.GetReport();
        ASSERT_NE(report, nullptr);
        ASSERT_EQ(report->GetTraces().size(), 1u);
        const Trace& trace = *report->GetTraces().front();
        // The typed "dB20(S(2,1))" was split: the component holds the bare quantity, and the
        // function goes into its id.
        EXPECT_EQ(trace.GetYComponent()->GetQuantityName(), L"S(2,1)");
        EXPECT_EQ(trace.GetYComponent()->GetFunctionID(), 3);
        EXPECT_EQ(trace.GetXComponent()->GetQuantityName(), L"F");
        ASSERT_NE(page.GetPlot(), nullptr);
        EXPECT_EQ(page.GetPlot()->creates, 1);

        // Without a statistic the trace's own curves (all trials) are drawn.
        SetTrials(report, {{{0, 1, 2}, {1, 5, 2}}, {{0, 1, 2}, {3, 1, 4}}});
        EXPECT_FALSE(Play(frame, L"click 1027")) << "Update is off in XY mode";
        EXPECT_TRUE(Play(frame, L"click 1021"));
        ASSERT_EQ(page.GetPlot()->curves.size(), 2u);
        EXPECT_TRUE(page.GetPlot()->curves[0].statName.IsEmpty());
        EXPECT_EQ(page.GetPlot()->curves[1].y, (Values{3, 1, 4}));

        // Min and Mean: in that order, each flagged as one of several.
        EXPECT_TRUE(Play(frame, L"click 1015; click 1013"));
        const MonteCarloPlot& plot = *page.GetPlot();
        ASSERT_EQ(plot.curves.size(), 2u);
        EXPECT_EQ(plot.curves[0].statName, L"Min");
        EXPECT_EQ(plot.curves[1].statName, L"Mean");
        EXPECT_TRUE(plot.curves[0].several);
        EXPECT_EQ(plot.curves[0].x, (Values{0, 1, 2}));
        EXPECT_EQ(plot.curves[0].y, (Values{1, 1, 2}));
        // The mean is the midrange at each point: (1 + 3) / 2 = 2, (5 + 1) / 2 = 3 and (2 + 4) / 2
        // = 3.
        EXPECT_EQ(plot.curves[1].y, (Values{2, 3, 3}));
        EXPECT_EQ(plot.curves[0].units, Units::kVolt);
        EXPECT_EQ(plot.xAxisName, L"F");
        // The flag marks the minimum as collected, so a later collection passes over it.
        EXPECT_TRUE(page.GetMin().isComputed());
        EXPECT_GT(plot.updates, 0);

        // The histogram at x = 1 over 5 bins: one curve of 20 points; Update with 2 bins
        // redraws it from the values kept.
        EXPECT_TRUE(Play(frame, L"click 1017; text 1024=1; click 1027"));
        ASSERT_EQ(page.GetPlot()->curves.size(), 1u);
        EXPECT_EQ(page.GetPlot()->curves[0].statName, L"Histogram");
        EXPECT_EQ(page.GetPlot()->curves[0].x.size(), 20u);
        EXPECT_EQ(page.GetPlot()->curves[0].lineStyle, -1);
        // A histogram runs over the values of the quantity, so the x axis takes its name instead
        // of the frequency's.
        EXPECT_EQ(page.GetPlot()->xAxisName, L"S(2,1)");
        EXPECT_TRUE(Play(frame, L"text 1023=2; click 1027"));
        EXPECT_EQ(page.GetPlot()->curves[0].x.size(), 8u);
        // At x = 1 the trials are 5 and 1. Two bins have the edges 1, 3 and 5 and hold one value
        // each, which gives 2 * 4 = 8 points.
        EXPECT_EQ(page.GetPlot()->curves[0].y, (Values{0, 1, 1, 0, 0, 1, 1, 0}));
        // Beyond the last grid value nothing is drawn.
        EXPECT_TRUE(Play(frame, L"text 1024=7; click 1027"));
        EXPECT_TRUE(page.GetPlot()->curves.empty());
        // Bins out of range are refused.
        EXPECT_TRUE(Play(frame, L"text 1024=1; text 1023=5001; click 1027"));
        EXPECT_TRUE(page.GetPlot()->curves.empty());
        // The bins go back to an accepted number before OK, and the ticked box asks for the report
        // to be added to the design.
        EXPECT_TRUE(Play(frame, L"text 1023=5; check 1374=1; click 1"));
    });
    // On OK the page hands its report over and no longer holds it. The same object, not a copy, is
    // then found in the design.
    EXPECT_EQ(page.GetReport(), nullptr);
    const std::vector<Report2D*> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], report);
    EXPECT_EQ(reports[0]->GetTitle(), L"MonteCarlo Plot");
}

TEST_F(MonteCarloReportTest, OkWithoutAddReportAddsNothing)
{
    AddSetup<CLNASetup>(L"Trials", kTrials);
    CMonteCarloReportDlg sheet(instance, design->GetSolutionMgr(), instance->GetResultsFolder(), nullptr);
    RunSheet(sheet, [&](CDialog& frame) {
        // The same steps as in the test above, but the box that adds the report is left unticked.
        EXPECT_TRUE(Play(frame, L"page 1; type 1018=V(out); click 1548"));
        EXPECT_NE(sheet.GetPlotPage().GetReport(), nullptr);
        EXPECT_TRUE(Play(frame, L"click 1"));
    });
    EXPECT_TRUE(Reports().empty());
    // The report is still the page's, released with the sheet.
    EXPECT_NE(sheet.GetPlotPage().GetReport(), nullptr);
}

}  // namespace

namespace {

TEST_F(MonteCarloReportTest, PagesKeepTheirFirstSizeAsTheLeast)
{
    AddSetup<CLNASetup>(L"Trials", kTrials);
    CMonteCarloReportDlg sheet(instance, design->GetSolutionMgr(), instance->GetResultsFolder(), nullptr);
    RunSheet(sheet, [&](CDialog& frame) {
        CMonteCarloSweepsPage& sweeps = sheet.GetSweepsPage();
        CRect grid, start;
        // Measured before any resizing, as the base for the differences checked below.
        sweeps.GetGrid().GetWindowRect(&start);
        // The first size above 10 by 10 is the least: the page's own when it had one.
        sweeps.OnSize(0, 8, 8);
        if (sweeps.GetMinimumSize() == CSize()) sweeps.OnSize(0, 500, 400);
        const CSize least = sweeps.GetMinimumSize();
        EXPECT_GT(least.cx, 10);
        sweeps.OnSize(0, least.cx + 100, least.cy + 50);
        sweeps.GetGrid().GetWindowRect(&grid);
        // The grid takes up the whole growth of the page, 100 wide and 50 high.
        EXPECT_EQ(grid.Width(), start.Width() + 100);
        EXPECT_EQ(grid.Height(), start.Height() + 50);
        // Below the least size the page is laid out as if it had that size, so the grid returns to
        // its first width and height instead of shrinking.
        sweeps.OnSize(0, 100, 100);
        sweeps.GetGrid().GetWindowRect(&grid);
        EXPECT_EQ(grid.Width(), start.Width());
        EXPECT_EQ(grid.Height(), start.Height());

        // The plot lies on the frame as the page grows.
        EXPECT_TRUE(Play(frame, L"page 1; type 1018=V(out); click 1548"));
        CMonteCarloPlotPage& plot = sheet.GetPlotPage();
        ASSERT_NE(plot.GetPlot(), nullptr);
        // A copy, because OnSize changes the plot's own rectangle.
        const CRect before = plot.GetPlot()->rect;
        if (plot.GetMinimumSize() == CSize()) plot.OnSize(0, 500, 400);
        const CSize plotLeast = plot.GetMinimumSize();
        // Measured from the least size, so the plot should grow by exactly 50 and 20.
        plot.OnSize(0, plotLeast.cx + 50, plotLeast.cy + 20);
        EXPECT_EQ(plot.GetPlot()->rect.Width(), before.Width() + 50);
        EXPECT_EQ(plot.GetPlot()->rect.Height(), before.Height() + 20);
    });
}

}  // namespace
