// Report sweeps of a solution's extractor: the special sweep of each domain, the sweeps of the
// setup's definitions (made once, allowed by domain), the variables reports may use with them,
// and the point sets' sub-sweeps refreshed after a run.
#include "extract/tests/report_fixture.h"

#include "platform/host/core/Block.h"
#include "setups/LNASetup.h"
#include "setups/OscillatorSetup.h"
#include "setups/PXFSetup.h"
#include "setups/TVNoiseSetup.h"

namespace {

using ReportSweepsTest = ReportFixture;

std::vector<AString> Names(const std::vector<SweepBase*>& sweeps)
{
    std::vector<AString> names;
    for (const SweepBase* s : sweeps) names.push_back(s ? s->GetName() : AString(L"<null>"));
    return names;
}

std::vector<AString> Names(const std::vector<Variable*>& variables)
{
    std::vector<AString> names;
    for (const Variable* v : variables) names.push_back(v ? v->GetName() : AString(L"<null>"));
    return names;
}

std::vector<AString> Names(const SolutionPointSet& set)
{
    std::vector<AString> names;
    for (const Subsweep* s : set.GetSubsweeps()) names.push_back(s->name);
    return names;
}

TEST_F(ReportSweepsTest, SpecialSweepOfTheDomainComesFirst)
{
    OrvelSimDataExtractor* x = AddSetup<CLNASetup>(L"LNA1", {{L"w", L"1 2"}})->GetDataExtractor();
    ASSERT_NE(x, nullptr);
    struct Case {
        int domain;
        int calculation;
        std::vector<AString> names;
        int units;  // of the special sweep
    };
    const Case cases[] = {
        {9, 0, {L"Index", L"w"}, Units::kNoUnit},
        {8, 0, {L"BudgetIndex", L"w"}, Units::kNoUnit},
        {1, 0, {L"Time", L"w"}, 48},
        {55809, 0, {L"Time", L"w"}, 48},
        {2, 0, {L"Spectrum", L"w"}, 0},
        {55802, 0, {L"Spectrum", L"w"}, 0},
        {4, 12, {L"Time", L"w"}, 48},
        {4, 0, {L"w"}, 0},
        {3, 0, {L"w"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.domain);
        const SimValueContext context(c.domain, c.calculation);
        std::vector<SweepBase*> sweeps{nullptr};  // emptied first
        EXPECT_EQ(x->GetReportSweeps(sweeps, 0, &context, 0, false), static_cast<int>(c.names.size()));
        EXPECT_EQ(Names(sweeps), c.names);
        if (c.names.size() == 2) {
            EXPECT_TRUE(sweeps[0]->IsSpecialSweep());
            EXPECT_EQ(sweeps[0]->GetUnits(), c.units);
        }
    }
    // No context is the default context: no special sweep.
    std::vector<SweepBase*> sweeps;
    EXPECT_EQ(x->GetReportSweeps(sweeps, 0, nullptr, 0, false), 1);
}

TEST_F(ReportSweepsTest, SweepsAreMadeOnceAndReused)
{
    OrvelSimDataExtractor* x =
        AddSetup<CLNASetup>(L"LNA1", {{L"F", L"LIN 1GHz 3GHz 1GHz"}, {L"w", L"1 2 3"}})->GetDataExtractor();
    const SimValueContext context(3);
    std::vector<SweepBase*> first, second;
    ASSERT_EQ(x->GetReportSweeps(first, 0, &context, 0, false), 2);
    ASSERT_EQ(x->GetReportSweeps(second, 7, &context, 1, true), 2);
    EXPECT_EQ(first, second);
    EXPECT_EQ(x->BaseSimDataExtractor::GetSweeps().size(), 2u);
    EXPECT_EQ(first[0]->GetValues(), (std::vector<double>{1e9, 2e9, 3e9}));
    EXPECT_EQ(first[1]->GetValues(), (std::vector<double>{1, 2, 3}));
    // The design's variable and the intrinsic frequency carry the sweeps; nothing local.
    ASSERT_NE(first[1]->GetVariable(), nullptr);
    EXPECT_EQ(first[1]->GetVariable()->GetName(), AString(L"w"));
    ASSERT_NE(first[0]->GetVariable(), nullptr);
    std::vector<Variable*> locals;
    x->GetVariables(locals);
    EXPECT_TRUE(locals.empty());
}

TEST_F(ReportSweepsTest, UndefinedSweepVariableBecomesALocalVariable)
{
    OrvelBaseSolution* solution = AddSetup<CLNASetup>(L"LNA1", {{L"Rload", L"LIN 10 30 10"}, {L"bad", L"LIN 1"}});
    OrvelSimDataExtractor* x = solution->GetDataExtractor();
    const SimValueContext context(3);
    std::vector<SweepBase*> sweeps;
    // A text that gives no points makes no sweep.
    ASSERT_EQ(x->GetReportSweeps(sweeps, 0, &context, 0, false), 1);
    EXPECT_EQ(sweeps[0]->GetValues(), (std::vector<double>{10, 20, 30}));
    Variable* local = x->ResolveVariable(L"Rload");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(sweeps[0]->GetVariable(), local);
    EXPECT_EQ(local->GetValue(), 0.0);
    EXPECT_EQ(local->GetUnits(), Units::kNoUnit);
    EXPECT_EQ(x->ResolveVariable(L"bad"), nullptr);
    // Kept with the extractor.
    io::CBlock block(L"Extractor");
    ASSERT_TRUE(x->DesignFileWrite(block));
    OrvelSimDataExtractor reread(static_cast<COrvelSimSetup*>(nullptr));
    ASSERT_TRUE(reread.DesignFileRead(block));
    EXPECT_NE(reread.ResolveVariable(L"Rload"), nullptr);
}

TEST_F(ReportSweepsTest, FrequencySweepsAllowedOnlyInTheirAnalysisDomain)
{
    struct Case {
        const char* what;
        OrvelBaseSolution* solution;
        const wchar_t* name;
        std::vector<int> allowed;
    };
    const std::vector<int> domains{1, 2, 3, 55802, 55803, 55807};
    const Case cases[] = {
        {"oscillator noise frequency", AddSetup<COscillatorSetup>(L"OSC1", {{L"FNOI", L"1 2"}}), L"FNOI", {55803}},
        {"oscillator frequency", AddSetup<COscillatorSetup>(L"OSC2", {{L"F", L"1 2"}}), L"F", domains},
        {"noise frequency", AddSetup<CTVNoiseSetup>(L"TVN", {{L"f", L"1 2"}}), L"f", {55803}},
        {"transfer-function frequency", AddSetup<CPXFSetup>(L"PXF", {{L"F", L"1 2"}}), L"F", {55807}},
        {"transfer-function other", AddSetup<CPXFSetup>(L"PXF2", {{L"Fnoi", L"1 2"}}), L"Fnoi", domains},
        {"linear network noise frequency", AddSetup<CLNASetup>(L"LNA", {{L"Fnoi", L"1 2"}}), L"Fnoi", domains},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.solution, nullptr);
        OrvelSimDataExtractor* x = c.solution->GetDataExtractor();
        for (int domain : domains) {
            const bool allowed = std::find(c.allowed.begin(), c.allowed.end(), domain) != c.allowed.end();
            EXPECT_EQ(x->IsSweepAllowedInDomain(c.name, domain), allowed) << domain;
            const SimValueContext context(domain);
            std::vector<SweepBase*> sweeps;
            x->GetReportSweeps(sweeps, 0, &context, 0, false);
            const bool listed = std::any_of(sweeps.begin(), sweeps.end(),
                                            [&](const SweepBase* s) { return s->GetName().EqualsNoCase(c.name); });
            EXPECT_EQ(listed, allowed) << domain;
        }
    }
}

TEST_F(ReportSweepsTest, VariablesUsingASweptOneFollowTheSweepVariables)
{
    SetDesignVariables({{L"w", L"2"}, {L"len", L"3*w"}, {L"z", L"5"}, {L"wid", L"w+1"}});
    OrvelSimDataExtractor* x = AddSetup<CLNASetup>(L"LNA1", {{L"wid", L"1 2"}, {L"w", L"1 2"}})->GetDataExtractor();
    const SimValueContext context(3);
    std::vector<Variable*> variables;
    EXPECT_EQ(x->GetSweepVariables(variables, 0, &context), 3);
    // The sweeps' variables in sweep order, then len (uses w); z uses nothing swept, and wid,
    // though it uses w, is a sweep variable already.
    EXPECT_EQ(Names(variables), (std::vector<AString>{L"wid", L"w", L"len"}));

    // The domain's intrinsic variable is a candidate too, but the index sweep carries no
    // variable: it is left out like any other that uses no swept variable.
    const SimValueContext index(9);
    variables.clear();
    x->GetSweepVariables(variables, 0, &index);
    EXPECT_EQ(Names(variables), (std::vector<AString>{L"wid", L"w", L"len"}));
}

TEST_F(ReportSweepsTest, RunRefreshesThePointSetsSweeps)
{
    OrvelBaseSolution* solution = AddSetup<CLNASetup>(L"LNA1", {{L"F", L"1 2"}, {L"w", L"1 2"}, {L"gone", L"5"}});
    OrvelSimDataExtractor* x = solution->GetDataExtractor();
    const SimValueContext context(3);
    std::vector<SweepBase*> sweeps;
    ASSERT_EQ(x->GetReportSweeps(sweeps, 0, &context, 0, false), 3);
    // A report over F with the family w and gone, and one without w.
    std::vector<Subsweep> all, noW;
    for (SweepBase* s : sweeps) all.push_back(static_cast<Sweep*>(s)->CreateSubsweep());
    noW = {all[0], all[2]};
    SolutionPointSet* full = x->CreateSolutionPointSet(instance, solution->GetVersionID(), context, all);
    SolutionPointSet* partial = x->CreateSolutionPointSet(instance, solution->GetVersionID(), context, noW);
    // A time-domain report keeps its time axis.
    const SimValueContext time(1);
    std::vector<SweepBase*> timeSweeps;
    x->GetReportSweeps(timeSweeps, 0, &time, 0, false);
    SolutionPointSet* transient =
        x->CreateSolutionPointSet(instance, solution->GetVersionID(), time, {{L"Time", {0, 1}, timeSweeps[0]}});

    // The run changed w's values, deleted gone and added Vdd.
    SetSweeps(*DataBlockOf(solution), {{L"F", L"1 2"}, {L"w", L"4 5 6"}, {L"Vdd", L"3"}});
    x->RebuildPointSetSweeps();

    EXPECT_EQ(Names(*full), (std::vector<AString>{L"F", L"w", L"Vdd"}));
    EXPECT_EQ(full->GetSubsweeps()[1]->values, (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(full->GetSubsweeps()[1]->sweep, x->GetSweep(L"w"));
    EXPECT_EQ(Names(*partial), (std::vector<AString>{L"F", L"w", L"Vdd"}));
    EXPECT_EQ(Names(*transient), (std::vector<AString>{L"Time", L"F", L"w", L"Vdd"}));
    EXPECT_EQ(x->GetSweep(L"w")->GetValues(), (std::vector<double>{4, 5, 6}));
    // The report sweeps of the design context no longer hold gone.
    sweeps.clear();
    x->GetReportSweeps(sweeps, 0, &context, 0, false);
    EXPECT_EQ(Names(sweeps), (std::vector<AString>{L"F", L"w", L"Vdd"}));
}

TEST_F(ReportSweepsTest, RunKeepsFrequencySubsweepsOutOfDomainsThatRefuseThem)
{
    OrvelBaseSolution* solution = AddSetup<CPXFSetup>(L"PXF1", {{L"w", L"1 2"}});
    OrvelSimDataExtractor* x = solution->GetDataExtractor();
    const SimValueContext sweep(3), transfer(55807);
    std::vector<SweepBase*> sweeps;
    x->GetReportSweeps(sweeps, 0, &sweep, 0, false);
    SolutionPointSet* design = x->CreateSolutionPointSet(instance, 0, sweep, {static_cast<Sweep*>(sweeps[0])->CreateSubsweep()});
    SolutionPointSet* tf = x->CreateSolutionPointSet(instance, 0, transfer, {static_cast<Sweep*>(sweeps[0])->CreateSubsweep()});

    SetSweeps(*DataBlockOf(solution), {{L"w", L"1 2"}, {L"F", L"LIN 1 3 1"}});
    // The frequency sweep exists once a transfer-function report asked for it.
    x->GetReportSweeps(sweeps, 0, &transfer, 0, false);
    x->RebuildPointSetSweeps();
    EXPECT_EQ(Names(*design), (std::vector<AString>{L"w"}));
    EXPECT_EQ(Names(*tf), (std::vector<AString>{L"w", L"F"}));
}

}  // namespace
