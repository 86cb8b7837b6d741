// The Smith-chart reports of the Smith tool: the "S-Parameters" template of a linear network
// analysis and the 2-D report with one trace of any other frequency-swept solution.
#include "extract/tests/report_fixture.h"

#include "platform/host/design/DesignInstance.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/report/PointSet.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/Trace.h"
#include "setups/LNASetup.h"

namespace {

// The helpers serve two kinds of check: Text and Int read named values out of a template block,
// and ReportCount shows whether a call added a report to the design or left none behind.
class SmithReportsTest : public ReportFixture {
protected:
    OrvelSimDataExtractor* Extractor(OrvelBaseSolution* solution)
    {
        return solution ? solution->GetDataExtractor() : nullptr;
    }
    size_t ReportCount() const
    {
        // The lookup may give null here, which counts as zero reports.
        DesignReports* reports = DesignReports::Of(design, false);
        return reports ? reports->GetAllReports().size() : 0;
    }
    static AString Text(const io::CBlock& block, const wchar_t* name)
    {
        const io::CBlock_named_value* v = block.FindValue(AString(name));
        // The preset text makes a missing value differ from an empty one in a failed comparison.
        AString text(L"<none>");
        if (v) v->Value().Query(text);
        return text;
    }
    static int Int(const io::CBlock& block, const wchar_t* name)
    {
        const io::CBlock_named_value* v = block.FindValue(AString(name));
        // The preset is -1 because 0 is an expected value of several settings, such as FuncID and
        // ReportType; a missing value must not pass for 0.
        int value = -1;
        if (v) v->Value().Query(value);
        return value;
    }
};

TEST_F(SmithReportsTest, TheTemplatePlotsTheFirstPortsReflectionAgainstF)
{
    OrvelSimDataExtractor* extractor = Extractor(AddSetup<CLNASetup>(L"LNA1", {{L"F", L"LIN 1GHz 3GHz 1GHz"}}));
    ASSERT_NE(extractor, nullptr);
    // Without ports the template names "Port1"; the design's first port by number otherwise.
    EXPECT_EQ(extractor->GetSmithReflectionName(), AString(L"S(Port1,Port1)"));
    // "Out" is placed first but has number 2, so the expected S(In,In) shows that the port is
    // chosen by its number.
    PlacePort(L"Out", L"2");
    PlacePort(L"In", L"1");
    const io::CBlock block = extractor->BuildSParameterSmithTemplate();
    EXPECT_EQ(block.Name(), AString(L"S-Parameters"));
    EXPECT_EQ(Int(block, L"DisplayType"), 5);
    io::CBlock components(AString(L"TraceComponents")), component(AString(L"TraceComponent")),
        settings(AString(L"Report2D"));
    // The blocks are nested, so the order matters: the component can be taken out only after its
    // enclosing TraceComponents block has been filled.
    block >> components;
    components >> component;
    block >> settings;
    EXPECT_EQ(Int(component, L"Domain"), 3);
    EXPECT_EQ(Int(component, L"CatID"), 3);
    EXPECT_EQ(Int(component, L"FuncID"), 0);
    EXPECT_EQ(Text(component, L"X"), AString(L"F"));
    EXPECT_EQ(Text(component, L"Y"), AString(L"S(In,In)"));
    EXPECT_EQ(Text(component, L"Axis"), AString(L"1"));
    EXPECT_EQ(Int(settings, L"DisplayType"), 5);
    EXPECT_EQ(Int(settings, L"Domain"), 3);
    EXPECT_EQ(Int(settings, L"ReportType"), 0);
    EXPECT_EQ(Int(settings, L"hasWindowBeenOpened"), 0);
    EXPECT_EQ(Text(settings, L"Title"), AString(L"test title"));

    smallsig::Shape shape;
    // The solved data uses the design's port names, so that the template's S(In,In) exists in the
    // results.
    shape.ports = {"In", "Out"};
    ASSERT_NE(Solve(extractor->GetSolution(), shape), nullptr);
    // The report made from the template must show the same display type, domain and quantities as
    // the block checked above.
    Report2D* report = extractor->CreateSParameterSmithReport(instance, nullptr);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetDisplayType(), 5);
    EXPECT_EQ(report->GetDomain(), 3);
    ASSERT_EQ(report->GetTraces().size(), 1u);
    const Trace& trace = *report->GetTraces().front();
    EXPECT_EQ(trace.GetXComponent()->GetQuantityName(), AString(L"F"));
    EXPECT_EQ(trace.GetYComponent()->GetQuantityName(), AString(L"S(In,In)"));
    // The design's reports hold it.
    EXPECT_TRUE(DesignReports::Of(design)->HoldsReport(report));
}

TEST_F(SmithReportsTest, TheToolReportHasOneTraceDirtyUntilTheSolutionHasData)
{
    PlacePort(L"P1", L"1");
    OrvelSimDataExtractor* extractor = Extractor(AddSetup<CLNASetup>(L"LNA1", {{L"F", L"LIN 1GHz 3GHz 1GHz"}}));
    ASSERT_NE(extractor, nullptr);
    // The same extractor is used before and after solving. The second round therefore adds a
    // second report, and only the trace's dirty state may differ between the two.
    for (const bool solved : {false, true}) {
        SCOPED_TRACE(solved);
        if (solved) {
            ASSERT_NE(Solve(extractor->GetSolution(), smallsig::Shape()), nullptr);
        }
        // The count is taken anew in each round because the report of the round before is still
        // there.
        const size_t before = ReportCount();
        Report2D* report = extractor->CreateSmithToolReport(instance);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(ReportCount(), before + 1);
        EXPECT_EQ(report->GetDisplayType(), 5);
        EXPECT_EQ(report->GetDomain(), 3);
        EXPECT_EQ(report->GetTitle(), AString(L"test title"));
        ASSERT_EQ(report->GetTraces().size(), 1u);
        const Trace& trace = *report->GetTraces().front();
        // This report names its components "F1" and "1", unlike the template report, which names
        // the quantities F and S(In,In).
        EXPECT_EQ(trace.GetXComponent()->GetQuantityName(), AString(L"F1"));
        EXPECT_EQ(trace.GetYComponent()->GetQuantityName(), AString(L"1"));
        EXPECT_EQ(trace.IsDirty(), !solved);
        EXPECT_EQ(report->GetTraceFlag(1), 1);
        // The point set runs over the solution's report sweeps, the frequency first.
        const SolutionPointSet* set = trace.GetSolutionPointSet();
        ASSERT_NE(set, nullptr);
        // front() on an empty list is undefined, so the test has to stop here if there are no
        // sweeps.
        ASSERT_FALSE(set->GetSubsweeps().empty());
        EXPECT_EQ(set->GetSubsweeps().front()->name, AString(L"F"));
    }
}

TEST_F(SmithReportsTest, WithoutASolutionManagerOrInstanceThereIsNoReport)
{
    // This extractor is built on a null manager and has no solution, so a valid instance alone is
    // not enough for a report.
    OrvelSimDataExtractor detached(nullptr);
    EXPECT_EQ(detached.CreateSmithToolReport(instance), nullptr);
    OrvelSimDataExtractor* extractor = Extractor(AddSetup<CLNASetup>(L"LNA1", {{L"F", L"LIN 1GHz 3GHz 1GHz"}}));
    ASSERT_NE(extractor, nullptr);
    EXPECT_EQ(extractor->CreateSmithToolReport(nullptr), nullptr);
    // Neither refused call may leave a report in the design.
    EXPECT_EQ(ReportCount(), 0u);
}

// An extractor that makes no traces.
class TracelessExtractor : public OrvelSimDataExtractor {
public:
    using OrvelSimDataExtractor::OrvelSimDataExtractor;
    // Returning null for any arguments makes report creation fail at its trace step, which lets
    // the test check what is cleaned up at that stage.
    Trace* CreateTrace2D(SolutionPointSet*, const TraceComponent&, const TraceComponent&, bool) override
    {
        return nullptr;
    }
};

TEST_F(SmithReportsTest, AReportWithoutTraceIsNotLeftBehind)
{
    OrvelBaseSolution* solution = AddSetup<CLNASetup>(L"LNA1", {{L"F", L"LIN 1GHz 3GHz 1GHz"}});
    ASSERT_NE(solution, nullptr);
    // The extractor is built directly on the solution, because the solution's own extractor would
    // make a trace as usual.
    TracelessExtractor extractor(design->GetSolutionMgr(), solution);
    EXPECT_EQ(extractor.CreateSmithToolReport(instance), nullptr);
    EXPECT_EQ(ReportCount(), 0u);
    // The point set made for the failed trace must be gone as well, not just the report.
    EXPECT_EQ(extractor.GetFirstSolutionPointSet(), nullptr);
}

}  // namespace
