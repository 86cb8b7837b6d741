/*
 * Checks how a 2-D report holds its traces, is written to a block and read back, and shares point
 * sets among traces. A point set lives as long as a trace uses it, so much of the code deletes
 * traces, reports and extractors in different orders. MakeReport builds the sample report that the
 * save and delete tests begin with. The factory test adds ownership by design instance, and the
 * rest feeds in malformed blocks and unknown items.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/host/report/Report2D.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/report/tests/report_fixture.h"

namespace {

// Makes a component from a name and a function id, with the other arguments fixed, so a test
// spells out only what differs.
TraceComponent Free(const wchar_t* name, int function = 0)
{
    return TraceComponent(name, 0, function, false, Units::kNoUnit);
}

// Builds the text of one block, and calls can be nested. The items must end with a line break
// because the closing brace follows them directly: Blk("A", "x=1\n") gives { 'A', x=1 and } 'A' on
// three lines.
std::string Blk(const std::string& name, const std::string& items)
{
    return "{ '" + name + "'\n" + items + "} '" + name + "'\n";
}

// A report with a 2-D and a 3-D trace over one point set and a 2-D trace over another; the
// 2-D trace carries items of another kind of trace.
std::unique_ptr<Report2D> MakeReport()
{
    auto report = std::make_unique<Report2D>();
    io::CBlock settings;
    EXPECT_TRUE(io::ReadBlockText(Blk("Report2D", "hasWindowBeenOpened=0\nReportType=0\nDisplayType=5\n"
                                                  "Title='test title'\nDomain=3\n"),
                                  settings)
                    .ok);
    AString error;
    EXPECT_TRUE(report->ReadSettings(settings, error));
    // OwnedByTraces takes the set over and returns a plain pointer. From then on the traces keep
    // the set alive, and the last one to go frees it.
    SolutionPointSet* a =
        SolutionPointSet::OwnedByTraces(std::make_unique<SolutionPointSet>(nullptr, 4, SimValueContext(3)));
    a->AddSubsweep(Subsweep{L"F", {1e9, 2e9}, nullptr});
    SolutionPointSet* b =
        SolutionPointSet::OwnedByTraces(std::make_unique<SolutionPointSet>(nullptr, 5, SimValueContext(1)));
    auto flat = std::make_unique<Trace2D>(a, Free(L"F", 26), Free(L"S(1,1)", 17));
    io::CBlock foreign;
    EXPECT_TRUE(io::ReadBlockText(Blk("Trace", Blk("TraceComponent", "Name='F'\nFuncID=26\n") +
                                                   Blk("TraceComponent", "Name='S(1,1)'\nFuncID=17\n") +
                                                   "HarmonicCycles(3)\n"),
                                  foreign)
                    .ok);
    // HarmonicCycles is not an item of a 2-D trace, so the read reports itself incomplete. The
    // trace still keeps the item, and the save test looks for it after reopening.
    EXPECT_EQ(flat->Read(foreign), Trace::kReadIncomplete);
    flat->SetExtendedTraceInfo({5, 0, 2, FloatValue(1e-9, Units::kNanoSec)});
    // AddTrace takes the trace over and returns its id. In a new report the ids run 1, 2, 3, and
    // the tests below use these numbers directly.
    const long first = report->AddTrace(std::move(flat));
    const long second = report->AddTrace(std::make_unique<Trace3D>(a, Free(L"F"), Free(L"S(2,1)"), Free(L"w")));
    const long third = report->AddTrace(std::make_unique<Trace2D>(b, Free(L"Time"), Free(L"V(out)")));
    // A null trace is not added, and 0 says so. This works because 0 is not a valid trace id; the
    // malformed blocks below include one with Id=0.
    EXPECT_EQ(report->AddTrace(nullptr), 0);
    // Flags are set by trace id. The second trace is not named and stays at 0, and no trace has
    // the id 99.
    report->SetTraceFlags({{first, 1}, {third, 1}, {99, 1}});
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, first + 2);
    return report;
}

TEST(Report2D, SavedAndReopenedWithTheSameBlocks)
{
    std::unique_ptr<Report2D> report = MakeReport();
    EXPECT_EQ(report->GetDisplayType(), 5);
    EXPECT_EQ(report->GetTitle(), AString(L"test title"));
    EXPECT_EQ(report->GetTraceFlag(1), 1);
    EXPECT_EQ(report->GetTraceFlag(2), 0);
    io::CBlock saved(L"Report2D");
    report->Write(saved);
    EXPECT_FALSE(saved.Error());

    AString error;
    std::unique_ptr<Report2D> back = Report2D::Read(saved, nullptr, error);
    ASSERT_TRUE(back) << error.UTF8();
    ASSERT_EQ(back->GetTraces().size(), 3u);
    const Trace* flat = back->FindTrace(1);
    const Trace* deep = back->FindTrace(2);
    ASSERT_TRUE(flat && deep);
    EXPECT_FALSE(flat->Is3D());
    EXPECT_TRUE(deep->Is3D());
    // The two traces share their point set again, the third has its own.
    EXPECT_EQ(flat->GetSolutionPointSet(), deep->GetSolutionPointSet());
    // Sharing has to be restored as it was. A reader that gave each trace its own set would fail
    // the check above, and one that merged all sets would fail here.
    EXPECT_NE(back->FindTrace(3)->GetSolutionPointSet(), flat->GetSolutionPointSet());
    EXPECT_EQ(flat->GetSolutionPointSet()->GetSolutionVersionID(), 4);
    EXPECT_NE(flat->GetKeptItems().FindFunc(L"HarmonicCycles"), nullptr);
    EXPECT_EQ(back->GetTraceFlag(3), 1);
    io::CBlock again(L"Report2D");
    back->Write(again);
    // Compares the whole block, so a lost flag, extended trace value or kept item fails the test
    // even without a check of its own.
    EXPECT_EQ(again, saved);
    // New ids follow the reopened ones.
    EXPECT_EQ(back->AddTrace(std::make_unique<Trace2D>(nullptr, Free(L"F"), Free(L"x"))), 4);
}

TEST(Report2D, TracesAndPointSetsFreedInAnyOrder)
{
    std::unique_ptr<Report2D> report = MakeReport();
    // Fetched before the first trace goes, because afterwards that trace can no longer be asked
    // for its set.
    SolutionPointSet* shared = report->FindTrace(1)->GetSolutionPointSet();
    EXPECT_TRUE(report->DeleteTrace(1));
    EXPECT_FALSE(report->DeleteTrace(1));
    std::vector<Trace*> left;
    // The set may still be used here only because trace 2 holds it. After trace 2 is deleted the
    // pointer must not be touched.
    shared->GetAvailableTraces(left);  // still held by the 3-D trace
    EXPECT_EQ(left, std::vector<Trace*>{report->FindTrace(2)});
    EXPECT_TRUE(report->DeleteTrace(2));  // frees the point set
    report.reset();                       // frees the third trace and its point set

    // Traces over an extractor's point sets: the solution may go before or after the report.
    for (bool solutionFirst : {true, false}) {
        auto x = std::make_unique<reptest::KnownQuantities>();
        SolutionPointSet* set = x->CreateSolutionPointSet(nullptr, 1, SimValueContext(3), {});
        auto r = std::make_unique<Report2D>();
        r->AddTrace(std::make_unique<Trace2D>(set, Free(L"F"), Free(L"S(1,1)")));
        r->AddTrace(std::make_unique<Trace3D>(set, Free(L"F"), Free(L"S(1,1)"), Free(L"w")));
        if (solutionFirst) {
            x.reset();
            // When the extractor goes first, its sets go with it. The traces must then hold null,
            // or deleting the report would reach into freed sets.
            EXPECT_EQ(r->FindTrace(1)->GetSolutionPointSet(), nullptr);
            r.reset();
        } else {
            r.reset();
            // When the report goes first, the set stays until its second trace is freed, and the
            // last trace to go also takes it off the extractor's list.
            EXPECT_TRUE(x->GetSolutionPointSets().empty());
            x.reset();
        }
    }
}

TEST(Report2D, MalformedBlocksAreRefused)
{
    // Two components are what a 2-D trace needs. The same data under Dimension=3 is one short and
    // must be refused.
    const std::string comps = Blk("TraceComponent", "Name='a'\n") + Blk("TraceComponent", "Name='b'\n");
    const std::string data = Blk("TraceData", comps);
    // A valid point set, which traces name by its position 0. Samples that begin with it are
    // refused for their trace and not for a missing set.
    const std::string set = Blk("PointSet", Blk("SolutionPointSet", "Version=1\n" +
                                                                        Blk("SimValueContext", "Context(3, 0, 2, 0, 1, 1)\n")));
    for (const std::string& items : std::vector<std::string>{
             std::string("DisplayType='x'\n"),
             "Title=3\n",
             Blk("PointSet", ""),
             Blk("PointSet", Blk("SolutionPointSet", "")),
             Blk("Trace", "Id=1\nFlag=0\nPointSet=0\nDimension=2\n" + data),  // no such point set
             set + Blk("Trace", "Id=1\nFlag=0\nPointSet=0\nDimension=4\n" + data),
             set + Blk("Trace", "Id=0\nFlag=0\nPointSet=0\nDimension=2\n" + data),
             set + Blk("Trace", "Id=2000000000\nFlag=0\nPointSet=0\nDimension=2\n" + data),
             set + Blk("Trace", "Id=1\nFlag=0\nPointSet=0\nDimension=2\n"),  // no data
             set + Blk("Trace", "Id=1\nFlag=0\nPointSet=0\nDimension=3\n" + data),  // two components
             set + Blk("Trace", "Id=1\nFlag=0\nPointSet=0\nDimension=2\n" + data) +
                 Blk("Trace", "Id=1\nFlag=0\nPointSet=-1\nDimension=2\n" + data),  // the same id twice
         }) {
        const std::string text = Blk("Report2D", items);
        io::CBlock block;
        // The text itself must parse, so that the refusal below is the work of Report2D::Read.
        ASSERT_TRUE(io::ReadBlockText(text, block).ok) << text;
        AString error;
        EXPECT_FALSE(Report2D::Read(block, nullptr, error)) << text;
        // A refusal has to come with an error message, not just a null report.
        EXPECT_FALSE(error.IsEmpty()) << text;
    }
}

}  // namespace

namespace {

TEST(Report2DFactory, MakesAndFreesTheReportsOfInstances)
{
    EXPECT_EQ(DoGetDllFactoryInterface(L"Netlist2", kReport2DFactoryIID, nullptr), nullptr);
    Report2DFactory* factory = DoGetDllFactoryInterface(L"Report2D", kReport2DFactoryIID, nullptr);
    ASSERT_NE(factory, nullptr);
    // The interface name is matched without regard to case, and both calls return the same
    // factory.
    EXPECT_EQ(DoGetDllFactoryInterface(L"report2d", kReport2DFactoryIID, nullptr), factory);

    Report2DFactory own;
    reptest::KnownQuantities x;
    BaseSolutionManager solutions;
    BaseSolutionManager* manager = &solutions;
    // Instances are only told apart here.
    auto* one = reinterpret_cast<IDesignInstance*>(&own);
    auto* two = reinterpret_cast<IDesignInstance*>(&x);
    io::CBlock settings;
    ASSERT_TRUE(io::ReadBlockText(Blk("Report2D", "DisplayType=5\nDomain=3\n"), settings).ok);
    AString error;
    // The factory needs a solution manager and refuses without one, although Report2D::Read
    // accepts null in the tests above.
    EXPECT_EQ(own.CreateReport(settings, nullptr, one, error), nullptr);
    EXPECT_FALSE(error.IsEmpty());
    Report2D* a = own.CreateReport(settings, manager, one, error);
    Report2D* b = own.CreateReport(settings, manager, two, error);
    Report2D* c = own.CreateReport(settings, manager, one, error);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->GetDisplayType(), 5);
    // Reports are listed per instance in the order they were made, so b, which belongs to the
    // other instance, is left out.
    EXPECT_EQ(own.GetReports(one), (std::vector<Report2D*>{a, c}));
    io::CBlock bad;
    ASSERT_TRUE(io::ReadBlockText(Blk("Report2D", "Domain='x'\n"), bad).ok);
    // Settings that cannot be read give no report, and the counts below show that none was left in
    // the factory.
    EXPECT_EQ(own.CreateReport(bad, manager, one, error), nullptr);

    // A trace over a point set of the solution: the report and the solution go in any order.
    SolutionPointSet* set = x.CreateSolutionPointSet(nullptr, 1, SimValueContext(3), {});
    a->AddTrace(std::make_unique<Trace2D>(set, Free(L"F1"), Free(L"1")));
    c->AddTrace(std::make_unique<Trace2D>(set, Free(L"F1"), Free(L"1")));
    EXPECT_TRUE(own.DeleteReport(a));
    EXPECT_FALSE(own.DeleteReport(a));
    // The trace of c still uses the set, so deleting a leaves it in the extractor.
    EXPECT_EQ(x.GetSolutionPointSets().size(), 1u);
    // Only c is left for this instance, hence 1. Its trace was the last user of the set, so the
    // set goes too, and b is the one report that remains.
    EXPECT_EQ(own.DeleteReportsOf(one), 1);
    EXPECT_TRUE(x.GetSolutionPointSets().empty());
    EXPECT_EQ(own.GetReportCount(), 1u);
}

}  // namespace

namespace {

TEST(Report2D, ItemsItDoesNotKnowAreKept)
{
    // The three unknown items have the three forms a block can hold: a value, a function and a
    // nested block. Title comes after them, to show that reading goes on past what it does not
    // know.
    const std::string text = Blk("Report2D", "DisplayType=5\nZoom=2\nAxisRange(0, 1e9)\n" +
                                                 Blk("Legend", "Shown=true\n") + "Title='t'\n");
    io::CBlock block;
    ASSERT_TRUE(io::ReadBlockText(text, block).ok);
    AString error;
    std::unique_ptr<Report2D> report = Report2D::Read(block, nullptr, error);
    ASSERT_TRUE(report);
    io::CBlock written(L"Report2D");
    report->Write(written);
    EXPECT_NE(written.FindValue(L"Zoom"), nullptr);
    EXPECT_NE(written.FindFunc(L"AxisRange"), nullptr);
    EXPECT_TRUE(written.FindBlock(L"Legend"));
    EXPECT_EQ(report->GetTitle(), AString(L"t"));
    std::unique_ptr<Report2D> back = Report2D::Read(written, nullptr, error);
    ASSERT_TRUE(back);
    io::CBlock again(L"Report2D");
    back->Write(again);
    // The second result is compared with the first one written, not with the source text, so the
    // report is free to write its items in an order of its own.
    EXPECT_EQ(io::WriteBlockText(again), io::WriteBlockText(written));
}

}  // namespace
