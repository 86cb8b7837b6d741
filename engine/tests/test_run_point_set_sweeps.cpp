// A finished run refreshes the sweeps of the reports' point sets before the reports hear of
// the new results: the solution's extractor parses the setup's sweeps again and the point
// sets take them. A failed run and a filtered report update leave them as they were.
#include "engine/tests/EngineRunFixture.h"

#include "engine/OrvelProgressInterface.h"
#include "extract/OrvelSimDataExtractor.h"
#include "platform/host/report/PointSet.h"

namespace {

using namespace run_test;

class RunPointSetSweepsTest : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        SetSweep(L"1 2");
        extractor = host->GetSolution()->GetDataExtractor();
        ASSERT_NE(extractor, nullptr);
        const SimValueContext context(3);
        std::vector<SweepBase*> sweeps;
        ASSERT_EQ(extractor->GetReportSweeps(sweeps, 0, &context, 0, false), 1);
        set = extractor->CreateSolutionPointSet(instance, host->GetSolution()->GetVersionID(), context,
                                                {static_cast<Sweep*>(sweeps[0])->CreateSubsweep()});
        // The run solves other values of w.
        SetSweep(L"3 4 5");
    }
    void SetSweep(const wchar_t* text)
    {
        SweepDefinition w(L"w", text);
        lna->SetSweepDefinitions({&w});
    }
    std::vector<double> Values() const { return set->GetSubsweeps().at(0)->values; }

    OrvelSimDataExtractor* extractor = nullptr;
    SolutionPointSet* set = nullptr;
};

TEST_F(RunPointSetSweepsTest, SucceededRunRefreshesThemBeforeTheReportsHear)
{
    std::vector<double> seen;
    probe = [&](ReportUpdate&) { seen = Values(); };
    // The result holds the values of w the setup now asks for.
    smallsig::Shape shape;
    shape.sweep = {3, 4, 5};
    const sdfw::bytes file = smallsig::File(shape);
    auto run = Launched(std::string(file.begin(), file.end()));
    ASSERT_EQ(run->GetProgressObject()->Done(0), S_OK);
    EXPECT_EQ(Values(), (std::vector<double>{3, 4, 5}));
    EXPECT_EQ(seen, (std::vector<double>{3, 4, 5}));
}

TEST_F(RunPointSetSweepsTest, FailedRunLeavesThem)
{
    auto run = Launched();
    ASSERT_EQ(run->GetProgressObject()->Done(2), S_OK);
    EXPECT_EQ(Values(), (std::vector<double>{1, 2}));
}

}  // namespace
