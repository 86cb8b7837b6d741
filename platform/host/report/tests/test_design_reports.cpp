// The reports of a design: kept with the project, made from templates, recomputed when a
// solution they show has new data, and freed once whatever goes first.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/design/DesignBase.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/ReportTemplates.h"
#include "platform/host/report/tests/curve_fixture.h"
#include "platform/host/report/tests/report_fixture.h"
#include "platform/host/solution/BaseSolution.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/Definitions.h"
#include "platform/host/values/VariableValues.h"

namespace {

using reptest::CycleTrace;
using curvetest::MadeUpExtractor;

// The components made here differ in quantity name and function only, and carry no unit.
TraceComponent Free(const wchar_t* name, int function = 0)
{
    return TraceComponent(name, 0, function, false, Units::kNoUnit);
}

// The items bring their own line ends, and the result ends with one, so blocks nest by passing one
// as items of another: Blk("T", "A=1\n") gives "{ 'T'", "A=1" and "} 'T'" on three lines.
std::string Blk(const std::string& name, const std::string& items)
{
    return "{ '" + name + "'\n" + items + "} '" + name + "'\n";
}

// Text that does not read is reported as a failure of the running test, but the block is still
// returned and the test goes on.
io::CBlock Parse(const std::string& text)
{
    io::CBlock block;
    EXPECT_TRUE(io::ReadBlockText(text, block).ok) << text;
    return block;
}

// Serves twice: as the whole block a report is created from, and as the settings inside a template
// block. The tests rely on its title and on display type 1.
const std::string kSettings = Blk("Report2D", "hasWindowBeenOpened=0\nReportType=0\nDisplayType=1\n"
                                              "Title='plot'\nDomain=3\n");

// A design of a project with two instances and two solved solutions (ids 1 and 2), each
// served by an extractor over a family of three points and two curves.
class Bench {
public:
    // The order matters: the design needs its solution manager before the extractors are built on
    // that manager, and the instances must exist before their variation keys are set.
    Bench()
    {
        design = new DesignBase(nullptr, project.get(), AString(L"Amp"));
        project->AddDesign(design);
        manager = new BaseSolutionManager(design);
        design->SetSolutionManager(manager);
        for (const wchar_t* name : {L"Amp1", L"Amp2"}) design->AddDesignInstance(new DesignInstanceBase(design, name));
        one = Instance(0);
        two = Instance(1);
        // The keys differ in w and agree in l, so a filter can pick one instance, both or neither.
        one->SetCurrentVariationKey(AString(L"w='1' l='3'"));
        two->SetCurrentVariationKey(AString(L"w='2' l='3'"));
        a = std::make_unique<MadeUpExtractor>(manager, &solutionA);
        b = std::make_unique<MadeUpExtractor>(manager, &solutionB);
        // Only a registered solution's new data reach the reports; NewSolution answers false for
        // an id that has been unregistered.
        design->GetDerivedDataManager()->RegisterSolution(1);
        design->GetDerivedDataManager()->RegisterSolution(2);
    }

    DesignInstanceBase* Instance(size_t i) const
    {
        return dynamic_cast<DesignInstanceBase*>(design->GetDesignInstances()[i].get());
    }

    // The design's reports hold what is created here; the pointer returned is only a view and dies
    // with the report, its instance or the design.
    Report2D* NewReport(IDesignInstance* instance)
    {
        AString error;
        return DoGetDllFactoryInterface(L"report2d", kReport2DFactoryIID, nullptr)
            ->CreateReport(Parse(kSettings), manager, instance, error);
    }

    // A trace of the quantity over a new point set of the extractor.
    Trace* AddTrace(Report2D* report, MadeUpExtractor& x, const wchar_t* quantity)
    {
        // Each call makes a point set of its own. Tests that want two traces on one set build the
        // second trace on the first one's set.
        SolutionPointSet* set = x.CreateSolutionPointSet(report->GetDesignInstance(), 7, SimValueContext(3),
                                                         family.subsweeps);
        std::unique_ptr<Trace> trace(x.CreateTrace2D(set, Free(L"F"), Free(quantity), false));
        Trace* t = trace.get();
        report->AddTrace(std::move(trace));
        return t;
    }

    // A non-null filter also turns filtering on, so an empty filter text is not the same call as
    // no filter, though both take every trace.
    bool NewSolution(long id, const AString* filter = nullptr, IProgressMonitor* monitor = nullptr)
    {
        const NullDefinition definition;
        const VariableValues values;
        return design->GetDerivedDataManager()->OnNewSolution(id, definition, values, 8, filter != nullptr, filter,
                                                              false, monitor, true);
    }

    // Members go in reverse order, so the extractors are destroyed before the family, the
    // solutions and the project, unless a test resets some of them earlier. Once the project is
    // reset, the four plain pointers below dangle.
    std::unique_ptr<CProject> project = std::make_unique<CProject>(AString(L"P"));
    DesignBase* design = nullptr;  // the project's
    BaseSolutionManager* manager = nullptr;
    DesignInstanceBase* one = nullptr;
    DesignInstanceBase* two = nullptr;
    BaseSolution solutionA{nullptr, 1, 8};
    BaseSolution solutionB{nullptr, 2, 8};
    // Every trace over this family has two curves of three points; the curve and point counts in
    // the tests come from here.
    curvetest::Family family{3, {{10.0, 20.0}}};
    std::unique_ptr<MadeUpExtractor> a;
    std::unique_ptr<MadeUpExtractor> b;
};

io::CBlock ProjectReports(const CProject& project)
{
    io::CBlock root(L"TarvicProject");
    WriteProjectReports(project, root);
    return root;
}

// Reads the project's report blocks into a project of one design of the same name with
// instances of the same names.
struct Reopened {
    // Sets up no solutions or extractors, so what is read back stands on the saved blocks alone.
    explicit Reopened(const io::CBlock& root)
    {
        design = new DesignBase(nullptr, &project, AString(L"Amp"));
        project.AddDesign(design);
        for (const wchar_t* name : {L"Amp1", L"Amp2"}) design->AddDesignInstance(new DesignInstanceBase(design, name));
        for (auto it = root.begin(); it != root.end(); ++it) others.push_back(*it);
        // Takes the blocks it can place out of the list; those left in it are the project's to
        // keep.
        ReadProjectReports(project, others, errors);
    }
    CProject project{AString(L"P")};
    DesignBase* design = nullptr;
    std::vector<std::shared_ptr<io::CBlock_item>> others;
    std::vector<AString> errors;
};

TEST(DesignReports, ReportWithTwoAndThreeDimensionalTracesSavedAndReopened)
{
    Bench bench;
    Report2D* report = bench.NewReport(bench.one);
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(DesignReports::Of(bench.design)->HoldsReport(report));
    Trace* flat = bench.AddTrace(report, *bench.a, L"V(out)");
    SolutionPointSet* set = flat->GetSolutionPointSet();
    // Shares the flat trace's point set, so that the reopened report can be checked for still
    // having one set and not two copies.
    report->AddTrace(std::unique_ptr<Trace>(bench.a->CreateTrace3D(set, Free(L"F"), Free(L"v1"), Free(L"S(1,1)"), false)));
    // Items and a class of another kind of trace than the stand-in knows.
    ASSERT_EQ(flat->Read(Parse(Blk("Trace", Blk("TraceComponent", "Name='F'\n") +
                                                Blk("TraceComponent", "Name='V(out)'\n") +
                                                "SpectrumWindow(2, 'hann')\nFoldOver=1\n"))),
              Trace::kReadIncomplete);
    // Neither the base nor the test registers this class, so the name has to survive as stored
    // text.
    flat->SetStoredClassName(L"EyeTrace2D");
    report->SetTraceFlags({{1, 1}, {2, 0}});
    // A report of the other instance and a foreign top-level item.
    bench.AddTrace(bench.NewReport(bench.two), *bench.b, L"S(2,1)");

    // Saved before reopening and kept, because it is also the text the second save is compared
    // with.
    const io::CBlock saved = ProjectReports(*bench.project);
    Reopened again(saved);
    EXPECT_TRUE(again.errors.empty());
    // Nothing is left over when each block has found its design.
    EXPECT_TRUE(again.others.empty());
    DesignReports* reports = DesignReports::Of(again.design, false);
    ASSERT_NE(reports, nullptr);
    ASSERT_EQ(reports->GetAllReports().size(), 2u);
    const Report2D& back = *reports->GetAllReports()[0];
    EXPECT_EQ(back.GetDesignInstance(), again.design->GetDesignInstances()[0].get());
    ASSERT_EQ(back.GetTraces().size(), 2u);
    EXPECT_TRUE(back.GetTraces()[1]->Is3D());
    // Compared by address: the two traces must share one point set object, not hold equal ones.
    EXPECT_EQ(back.GetTraces()[0]->GetSolutionPointSet(), back.GetTraces()[1]->GetSolutionPointSet());
    EXPECT_EQ(back.GetTraces()[0]->GetSolutionPointSet()->GetSolutionID(), 1);
    EXPECT_EQ(back.GetTraces()[0]->GetTraceClassName(), AString(L"EyeTrace2D"));
    EXPECT_NE(back.GetTraces()[0]->GetKeptItems().FindFunc(L"SpectrumWindow"), nullptr);
    EXPECT_EQ(back.GetTraceFlag(1), 1);
    // Saving what was read must give the same text, which also covers order, kept items and flags
    // that are not checked one by one.
    EXPECT_EQ(io::WriteBlockText(ProjectReports(again.project)), io::WriteBlockText(saved));
}

TEST(DesignReports, ProductTraceClassReadAndWrittenAroundTheBase)
{
    // The registration outlives this test's objects, so it is taken back further down; otherwise
    // later tests would get this class too.
    Report2D::RegisterTraceClass(L"CycleTrace2D", [](SolutionPointSet* set, int dimension) -> std::unique_ptr<Trace> {
        // The factory is asked with a dimension and declines all but flat traces.
        if (dimension != 2) return nullptr;
        // The placeholder names are replaced when the trace reads its block, as the check of the y
        // quantity below shows.
        return std::make_unique<CycleTrace>(set, Free(L"?"), Free(L"?"));
    });
    Bench bench;
    Report2D* report = bench.NewReport(bench.one);
    SolutionPointSet* set = bench.a->CreateSolutionPointSet(bench.one, 7, SimValueContext(1), bench.family.subsweeps);
    auto product = std::make_unique<CycleTrace>(set, Free(L"Time"), Free(L"V(out)"));
    product->cycles = 4;
    report->AddTrace(std::move(product));

    const io::CBlock saved = ProjectReports(*bench.project);
    Reopened again(saved);
    const Report2D& back = *DesignReports::Of(again.design)->GetAllReports().at(0);
    auto* read = dynamic_cast<CycleTrace*>(back.GetTraces().at(0).get());
    ASSERT_NE(read, nullptr);
    // The factory only builds the trace; the host then reads the block into it exactly once.
    EXPECT_EQ(read->reads, 1);
    EXPECT_EQ(read->cycles, 4);
    EXPECT_EQ(read->GetYComponent()->GetQuantityName(), AString(L"V(out)"));
    EXPECT_EQ(io::WriteBlockText(ProjectReports(again.project)), io::WriteBlockText(saved));

    // A failing base write: the override sees it and writes nothing of its own.
    io::CBlock failing(L"TraceData");
    failing.SetError();
    EXPECT_FALSE(read->Write(failing));
    // CycleTrace::Write returns as soon as the base write answers false, before it builds its own
    // item.
    EXPECT_EQ(failing.FindFunc(L"HarmonicCycles"), nullptr);
    // A trace that fails to write marks the report's block.
    read->cycles = 0;
    io::CBlock reportBlock(L"Report2D");
    back.Write(reportBlock);
    // With cycles at 0 the trace's write answers false after its base part went well, and the
    // report passes that on as the block's error.
    EXPECT_TRUE(reportBlock.Error());
    read->cycles = 4;

    // Unregistered, the class is read as a host trace that keeps its name and items.
    Report2D::RegisterTraceClass(L"CycleTrace2D", nullptr);
    Reopened plain(saved);
    const Trace& host = *DesignReports::Of(plain.design)->GetAllReports().at(0)->GetTraces().at(0);
    // The cast proves that the trace is not the product's class, although it still gives that
    // class's name.
    EXPECT_EQ(dynamic_cast<const CycleTrace*>(&host), nullptr);
    EXPECT_EQ(host.GetTraceClassName(), AString(L"CycleTrace2D"));
    // The host trace cannot interpret "HarmonicCycles", but keeps the item and writes it back
    // unchanged.
    EXPECT_EQ(io::WriteBlockText(ProjectReports(plain.project)), io::WriteBlockText(saved));
}

// Two reports each show both solutions, so the test can tell updates chosen by solution from
// updates that take a whole report.
TEST(DesignReports, NewSolutionRecomputesExactlyTheTracesShowingIt)
{
    Bench bench;
    Report2D* first = bench.NewReport(bench.one);
    Report2D* second = bench.NewReport(bench.two);
    Trace* a1 = bench.AddTrace(first, *bench.a, L"V(out)");
    Trace* b1 = bench.AddTrace(first, *bench.b, L"V(in)");
    Trace* a2 = bench.AddTrace(second, *bench.a, L"S(2,1)");
    Trace* b2 = bench.AddTrace(second, *bench.b, L"V(out)");
    b2->MarkItDirty();  // dirty from before: solution 1's data do not touch it

    EXPECT_TRUE(bench.NewSolution(1));
    for (Trace* t : {a1, a2}) {
        EXPECT_EQ(t->GetUpdateCount(), 1);
        EXPECT_FALSE(t->IsDirty());
        ASSERT_EQ(t->GetCurves().size(), 2u);  // two curves of the family
        EXPECT_EQ(t->GetCurves()[0].quantity, t->GetYComponent()->GetQuantityName());
        EXPECT_EQ(t->GetCurves()[1].y->GetCount(), 3);
        // NewSolution's 8 is now on the point set, which was made with 7.
        EXPECT_EQ(t->GetSolutionPointSet()->GetSolutionVersionID(), 8);
    }
    EXPECT_EQ(b1->GetUpdateCount(), 0);
    EXPECT_EQ(b2->GetUpdateCount(), 0);
    EXPECT_TRUE(b2->IsDirty());
    EXPECT_TRUE(b1->GetCurves().empty());

    // A point set that two reports show loads once.
    Trace* shared = second->FindTrace(second->AddTrace(
        std::make_unique<Trace2D>(a1->GetSolutionPointSet(), Free(L"F"), Free(L"V(out)"))));
    // Recording covers this one update only, so the calls counted below are not mixed with those
    // of other updates.
    bench.a->recording = true;
    EXPECT_TRUE(bench.NewSolution(1));
    bench.a->recording = false;
    // Three traces show solution 1, but two of them share a point set: one load for that set and
    // one for the second report's own.
    EXPECT_EQ(std::count(bench.a->calls.begin(), bench.a->calls.end(), "LoadPointSetData"), 2);  // two point sets
    EXPECT_EQ(shared->GetCurves().size(), 2u);
    bench.a->calls.clear();

    // Both roads give the same curves.
    std::vector<CurveRecord> contexted;
    // Cloned because the next update replaces the trace's curves.
    for (const CurveRecord& r : a1->GetCurves()) contexted.push_back(r.Clone());
    bench.a->offerContexted = false;
    EXPECT_TRUE(bench.NewSolution(1));
    ASSERT_EQ(a1->GetCurves().size(), contexted.size());
    // Compares whole records, so the point road must match the contexted one in more than the
    // numbers of points.
    for (size_t i = 0; i < contexted.size(); ++i) EXPECT_TRUE(a1->GetCurves()[i] == contexted[i]) << i;

    // In accumulate mode the new curves are added; an unregistered solution hands nothing.
    bench.design->SetAccumulateMode(true);
    EXPECT_TRUE(bench.NewSolution(1));
    // The two curves already there stay and the update adds two more.
    EXPECT_EQ(a1->GetCurves().size(), 4u);
    bench.design->GetDerivedDataManager()->UnregisterSolution(2);
    // Solution 2 is no longer registered, so the call answers false and its trace keeps its count
    // of 0.
    EXPECT_FALSE(bench.NewSolution(2));
    EXPECT_EQ(b1->GetUpdateCount(), 0);
}

TEST(DesignReports, FilteredUpdateTakesTracesOfMatchingVariations)
{
    struct Case {
        const wchar_t* filter;
        int updatesOne;
        int updatesTwo;
    };
    // The counts are for w='1' l='3' and w='2' l='3'. All terms must hold, so "w=2,l=4" takes
    // none; names ignore case and 2.0 equals 2. A variable the key lacks, or text that is no term,
    // takes none, while an empty filter takes both.
    const Case cases[] = {
        {L"w=2", 0, 1},          {L"w='1'", 1, 0}, {L"l=3", 1, 1}, {L"W=2,l=3", 0, 1},
        {L"w=2,l=4", 0, 0},      {L"x=1", 0, 0},   {L"", 1, 1},    {L"w=2.0", 0, 1},
        {L"garbage", 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh bench for each case, so that update counts start at 0 and no earlier filter has
        // left its mark.
        Bench bench;
        Trace* one = bench.AddTrace(bench.NewReport(bench.one), *bench.a, L"V(out)");
        Trace* two = bench.AddTrace(bench.NewReport(bench.two), *bench.a, L"V(out)");
        const AString filter(c.filter);
        // Answers true even when the filter takes no trace: the result tells that the solution was
        // handled, not that something was updated.
        EXPECT_TRUE(bench.NewSolution(1, &filter));
        EXPECT_EQ(one->GetUpdateCount(), c.updatesOne) << filter.UTF8();
        EXPECT_EQ(two->GetUpdateCount(), c.updatesTwo) << filter.UTF8();
        EXPECT_FALSE(one->IsDirty()) << filter.UTF8();  // a trace not matching is not marked
    }
}

TEST(DesignReports, ReportMadeFromATemplateBlock)
{
    Bench bench;
    // Not used by the first report, which is given sub-sweeps; it is the sweep the later report
    // without sub-sweeps falls back on.
    bench.a->AddSweep(std::make_unique<Sweep>(AString(L"F"), Units::kNoUnit));
    // The second component carries both Y and QuantityName with different names, so the check of
    // its quantity shows that QuantityName wins. Different domains also give the two traces
    // different contexts.
    const std::string components = Blk("TraceComponent", "Domain=3\nCatID=3\nFuncID=4\nX='F'\nY='S(Port1,Port1)'\nAxis='1'\n") +
                                   Blk("TraceComponent", "Domain=1\nCatID=25\nFuncID=0\nX='F'\nY='V(x)'\n"
                                                         "QuantityName='V(out)'\nAxis='1'\n");
    // The display type stands twice, 5 in the template and 1 in the settings inside it, to show
    // that the template's own value wins.
    const io::CBlock block =
        Parse(Blk("S-Parameters", "DisplayType=5\n" + Blk("TraceComponents", components) + kSettings));
    CReportTemplates templates(L"");
    // The caller owns this report: it is not among the design's reports, which is why it can
    // outlive the design at the end of the test.
    std::unique_ptr<Report2D> report = templates.OnDisplayResultsTemplate(bench.one, &bench.solutionA, block, nullptr,
                                                                          false, true, &bench.family.vector);
    ASSERT_NE(report, nullptr) << templates.GetLastError().UTF8();
    EXPECT_EQ(report->GetDesignInstance(), bench.one);
    EXPECT_EQ(report->GetDisplayType(), 5);
    EXPECT_EQ(report->GetTitle(), AString(L"plot"));
    ASSERT_EQ(report->GetTraces().size(), 2u);
    const Trace& s = *report->GetTraces()[0];
    EXPECT_EQ(s.GetXComponent()->GetQuantityName(), AString(L"F"));
    EXPECT_EQ(s.GetYComponent()->GetQuantityName(), AString(L"S(Port1,Port1)"));
    EXPECT_EQ(s.GetYComponent()->GetFunctionID(), 4);
    EXPECT_EQ(s.GetSolutionPointSet()->GetSimValueContext().GetDomainID(), 3);
    EXPECT_EQ(report->GetTraces()[1]->GetYComponent()->GetQuantityName(), AString(L"V(out)"));
    EXPECT_EQ(report->GetTraces()[1]->GetSolutionPointSet()->GetSimValueContext().GetDomainID(), 1);
    EXPECT_EQ(report->GetTraceFlag(s.GetID()), 1);
    // The solution has valid data: the traces are computed at once.
    EXPECT_FALSE(s.IsDirty());
    // One curve for each of the family's two values.
    EXPECT_EQ(report->GetTraces()[1]->GetCurves().size(), 2u);

    // Without valid data the traces wait, dirty, for the next pass; without sub-sweeps the
    // extractor's report sweeps are taken.
    bench.solutionA.Invalidate();
    // Handed to the project, the report is the design's.
    Report2D* waiting = DesignReports::Of(bench.design)->AddReport(
        templates.OnDisplayResultsTemplate(bench.two, &bench.solutionA, block, nullptr, false, true, nullptr));
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(waiting->GetTraces()[0]->IsDirty());
    // Called without sub-sweeps, so the set has the single sweep "F" that was added to the
    // extractor above.
    ASSERT_EQ(waiting->GetTraces()[0]->GetSolutionPointSet()->GetSubsweeps().size(), 1u);
    EXPECT_EQ(waiting->GetTraces()[0]->GetSolutionPointSet()->GetSubsweeps()[0]->name, AString(L"F"));
    // The answer counts updated traces: both traces of the report on the second instance were
    // waiting.
    EXPECT_EQ(bench.design->GetDerivedDataManager()->AccumulateAllReports(bench.two, false, -1), 2);
    EXPECT_FALSE(waiting->GetTraces()[0]->IsDirty());
    // Its one update is the one made when the template was applied.
    EXPECT_EQ(s.GetUpdateCount(), 1);  // the other instance's report is left alone

    // Refused templates answer no report.
    for (const std::string& text : {Blk("T", "DisplayType='x'\n" + kSettings), Blk("T", "DisplayType=5\n"),
                                    Blk("T", Blk("TraceComponents", Blk("TraceComponent", "Y=3\n")) + kSettings),
                                    Blk("T", Blk("TraceComponents", Blk("TraceComponent", "X='F'\n")) + kSettings)}) {
        // Each text fails for a different reason: a display type that is not a number, no settings
        // block, a Y that is not text, and a component without Y.
        EXPECT_EQ(templates.OnDisplayResultsTemplate(bench.one, &bench.solutionA, Parse(text), nullptr, false, true,
                                                     nullptr),
                  nullptr)
            << text;
        EXPECT_FALSE(templates.GetLastError().IsEmpty());
    }
    // No extractor serves id 9, so there is nothing to build the traces on.
    BaseSolution unserved(nullptr, 9, 1);
    EXPECT_EQ(templates.OnDisplayResultsTemplate(bench.one, &unserved, block, nullptr, false, true, nullptr), nullptr);
    EXPECT_EQ(templates.OnDisplayResultsTemplate(nullptr, &bench.solutionA, block, nullptr, false, true, nullptr),
              nullptr);
    // The caller's report outlives the solution and the design.
    bench.a.reset();
    // From here on only the report may be used; the design, its instances and its manager are gone
    // with the project.
    bench.project.reset();
    // The point set went with its extractor, and the trace's pointer was cleared rather than left
    // dangling.
    EXPECT_EQ(report->GetTraces()[0]->GetSolutionPointSet(), nullptr);
    io::CBlock written(L"Report2D");
    report->Write(written);
    // A report whose traces have lost their point sets must still write without an error.
    EXPECT_FALSE(written.Error());
}

TEST(DesignReports, AccumulatePassHonoursDirtyMarksAndDisplayTypes)
{
    Bench bench;
    Report2D* plot = bench.NewReport(bench.one);
    Report2D* smith = bench.NewReport(bench.one);
    // The other plot keeps display type 1 from the settings, so one bit of the mask can hold back
    // this report alone.
    smith->SetDisplayType(5);
    Trace* clean = bench.AddTrace(plot, *bench.a, L"V(out)");
    Trace* dirty = bench.AddTrace(plot, *bench.b, L"V(in)");
    Trace* chart = bench.AddTrace(smith, *bench.a, L"S(1,1)");
    dirty->MarkItDirty();
    chart->MarkItDirty();
    DesignDerivedDataManager& manager = *bench.design->GetDerivedDataManager();
    // Bit 5 off: the Smith chart waits.
    EXPECT_EQ(manager.AccumulateAllReports(nullptr, false, 0x7fff & ~(1 << 5)), 1);
    // Its report's display type is in the mask, but the trace was never marked dirty, so the pass
    // skips it.
    EXPECT_EQ(clean->GetUpdateCount(), 0);
    EXPECT_EQ(dirty->GetUpdateCount(), 1);
    EXPECT_EQ(dirty->GetLastUpdateMessage(), 2);
    EXPECT_TRUE(chart->IsDirty());
    // The design's own pass (the accumulate command) takes every report.
    bench.design->AccumulateAllReports(true);
    EXPECT_FALSE(chart->IsDirty());
    EXPECT_EQ(chart->GetCurves().size(), 2u);
    // The earlier pass cleaned this trace, so the pass over every report leaves it alone.
    EXPECT_EQ(dirty->GetUpdateCount(), 1);

    // A finished run's pass over an instance takes that instance's reports only.
    Trace* other = bench.AddTrace(bench.NewReport(bench.two), *bench.a, L"V(out)");
    other->MarkItDirty();
    chart->MarkItDirty();
    // The mask 0x7fff has bits 0 to 14 set, bit 5 among them, so the Smith chart is taken this
    // time.
    bench.one->AccumulateAllReports(true, 0x7fff);
    EXPECT_FALSE(chart->IsDirty());
    EXPECT_TRUE(other->IsDirty());
    // As a mask, -1 has every bit set, so no display type is held back.
    bench.two->AccumulateAllReports(true, -1);
    EXPECT_FALSE(other->IsDirty());

    // A trace whose extractor is gone stays dirty; a monitor that cancels stops the update.
    chart->MarkItDirty();
    // Destroying the extractor takes its point sets with it; the traces stay in their reports with
    // a null set.
    bench.a.reset();
    EXPECT_EQ(chart->GetSolutionPointSet(), nullptr);
    // The marked trace has nothing to load from, so it is neither counted nor cleaned and can be
    // taken up by a later pass.
    EXPECT_EQ(manager.AccumulateAllReports(nullptr, false, -1), 0);
    EXPECT_TRUE(chart->IsDirty());
    // Cancels from the first time it is asked.
    struct Cancelled : IProgressMonitor {
        bool IsCancelled() const override { return true; }
    } cancelled;
    // The call still answers true. The trace of solution 2 has been marked but not recomputed, so
    // the mark remains for a later pass and its count stays at 1.
    EXPECT_TRUE(bench.NewSolution(2, nullptr, &cancelled));
    EXPECT_TRUE(dirty->IsDirty());
    EXPECT_EQ(dirty->GetUpdateCount(), 1);
}

TEST(DesignReports, ReopenedReportsFollowTheirSolutionsAgain)
{
    Bench saved;
    Trace* trace = saved.AddTrace(saved.NewReport(saved.one), *saved.a, L"V(out)");
    trace->MarkItDirty();
    const io::CBlock root = ProjectReports(*saved.project);

    // A session with the same solutions: the read point sets have no extractor, the
    // solutions' extractors are found by their ids.
    Bench again;
    // A copy of the list of shared items: reading takes placed blocks out of this list and leaves
    // the root's own list alone.
    std::vector<std::shared_ptr<io::CBlock_item>> others(root.begin(), root.end());
    std::vector<AString> errors;
    ReadProjectReports(*again.project, others, errors);
    ASSERT_TRUE(errors.empty());
    DesignReports& reports = *DesignReports::Of(again.design);
    ASSERT_EQ(reports.GetAllReports().size(), 1u);
    Trace& read = *reports.GetAllReports()[0]->GetTraces().at(0);
    // Nothing computed is read back, so the trace needs an update before it has curves.
    EXPECT_TRUE(read.IsDirty());
    EXPECT_EQ(read.GetSolutionPointSet()->GetDataExtractor(), nullptr);
    EXPECT_EQ(reports.FindExtractor(1), again.a.get());
    // The set names only its solution's id; the pass finds the extractor by that id and loads
    // through it.
    EXPECT_EQ(again.design->GetDerivedDataManager()->AccumulateAllReports(nullptr, false, -1), 1);
    EXPECT_EQ(read.GetCurves().size(), 2u);
    EXPECT_TRUE(again.NewSolution(1));
    EXPECT_EQ(read.GetUpdateCount(), 2);
    EXPECT_TRUE(again.NewSolution(2));
    // Still 2, one from the pass and one from solution 1: new data of solution 2 do not concern
    // this trace.
    EXPECT_EQ(read.GetUpdateCount(), 2);
    // An installed finder answers first.
    reports.SetExtractorFinder([&](long id) -> ISimDataExtractor* { return id == 1 ? again.b.get() : nullptr; });
    // The finder deliberately answers the other solution's extractor, so its answer cannot be
    // confused with the ordinary lookup.
    EXPECT_EQ(reports.FindExtractor(1), again.b.get());
}

TEST(DesignReports, ReportsOfUnknownDesignsAndInstancesAreKept)
{
    Bench bench;
    bench.AddTrace(bench.NewReport(bench.two), *bench.a, L"V(out)");
    io::CBlock root = ProjectReports(*bench.project);
    // A block of a design the project does not have, a report of an instance it does not
    // have, and a malformed report.
    root << Parse(Blk("DesignReports", "Design='Gone'\n" + Blk("Report", "InstanceID=1\n" + kSettings)));
    // Iterating gives const items, hence the cast; the block itself was not created const. It
    // relies on the design's block being the root's first item, so that the items below land
    // inside that block.
    io::CBlock& own = const_cast<io::CBlock&>(static_cast<const io::CBlock&>(*root.begin()->get()));
    own << Parse(Blk("Report", "InstanceID=99\nInstanceName='Amp9'\n" + kSettings))
        << Parse(Blk("Report", "InstanceID=1\nInstanceName='Amp1'\n" + Blk("Report2D", "Domain='x'\n")))
        << io::CBlock_named_value(L"LayoutVersion", io::CBlock_value(3));
    Reopened again(root);
    // One each for the unknown design, the unknown instance and the report whose domain is not a
    // number; the item "LayoutVersion" is kept without an error.
    EXPECT_EQ(again.errors.size(), 3u);
    ASSERT_EQ(again.others.size(), 1u);  // the unknown design's block stays with the project
    DesignReports* reports = DesignReports::Of(again.design, false);
    ASSERT_NE(reports, nullptr);
    EXPECT_EQ(reports->GetAllReports().size(), 1u);
    // The report of "Amp9" and the malformed one are both kept by the design, though neither
    // becomes a report object.
    EXPECT_EQ(reports->GetUnplacedCount(), 2u);
    EXPECT_TRUE(reports->HasKeptItems());
    io::CBlock written(L"TarvicProject");
    WriteProjectReports(again.project, written);
    // The unknown design's block was appended last in the root, so it is added last here too, and
    // the texts can match in order.
    for (const auto& item : again.others) written.Append(item);
    EXPECT_EQ(io::WriteBlockText(written), io::WriteBlockText(root));
}

TEST(DesignReports, VariationFilterTable)
{
    struct Case {
        const wchar_t* key;
        const wchar_t* filter;
        bool matches;
    };
    // Units count, so l=2 does not match 2mm, while numbers compare by value: 1e-3 equals 0.001. A
    // filter of nothing but separators takes everything. A key that is empty or cannot be read
    // matches no term, and w2 is not taken for w.
    const Case cases[] = {
        {L"w='1' l='2mm'", L"w=1", true},       {L"w='1' l='2mm'", L"l=2mm,w='1'", true},
        {L"w='1' l='2mm'", L"l=2", false},      {L"w='1e-3'", L"w=0.001", true},
        {L"w='1'", L"", true},                  {L"w='1'", L" , ", true},
        {L"", L"w=1", false},                   {L"w='1'", L"w", false},
        {L"w='1' w2='3'", L"w2=3", true},       {L"bad key", L"w=1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesignReports::VariationMatchesFilter(AString(c.key), AString(c.filter)), c.matches)
            << AString(c.key).UTF8() << " / " << AString(c.filter).UTF8();
}

// Reports, solutions, instances and the design go in any order; each object is freed once
// (the sanitizer build checks it).
TEST(DesignReports, OwnershipInAnyOrder)
{
    // The loop value picks what is destroyed first; 4 falls to the default, where the design goes
    // before both extractors.
    for (int order = 0; order < 5; ++order) {
        auto bench = std::make_unique<Bench>();
        Report2D* first = bench->NewReport(bench->one);
        Report2D* second = bench->NewReport(bench->two);
        Trace* shared = bench->AddTrace(first, *bench->a, L"V(out)");
        // The second report shows the first one's point set, so neither report alone decides when
        // that set goes.
        second->AddTrace(std::make_unique<Trace2D>(shared->GetSolutionPointSet(), Free(L"F"), Free(L"V(in)")));
        bench->AddTrace(second, *bench->b, L"V(out)");
        DesignReports* reports = DesignReports::Of(bench->design);
        switch (order) {
        case 0:  // a report, then a solution, then the design
            EXPECT_TRUE(reports->DeleteReport(first));
            // The first report is gone, but the second still shows the shared set, so it must
            // remain.
            EXPECT_EQ(bench->a->GetSolutionPointSets().size(), 1u);
            bench->a.reset();
            break;
        case 1:  // the solutions first
            bench->a.reset();
            bench->b.reset();
            // Both reports are still there; only the trace's link to the extractor's set is
            // cleared.
            EXPECT_EQ(second->GetTraces()[0]->GetSolutionPointSet(), nullptr);
            break;
        case 2:  // an instance: its reports go with it
            EXPECT_TRUE(bench->design->DeleteDesignInstance(bench->two));
            EXPECT_EQ(reports->GetAllReports().size(), 1u);
            // Only the second instance's report showed this set, so it goes with the report's last
            // trace on it.
            EXPECT_EQ(bench->b->GetSolutionPointSets().size(), 0u);
            break;
        case 3:  // the instances, then the design
            bench->design->DestroyDesignInstances();
            EXPECT_TRUE(reports->GetAllReports().empty());
            // No report is left to show the shared set, so the extractor has dropped it although
            // it lives on itself.
            EXPECT_TRUE(bench->a->GetSolutionPointSets().empty());
            break;
        default:  // the design first; the extractors let go of nothing twice
            break;
        }
        // The reports still held go with the design here, so the plain pointers taken above must
        // not be used any more.
        bench->project.reset();
        // The extractors that are left outlive the design. Their lists must be empty by now, so
        // that destroying them afterwards does not free a set again.
        for (const auto* x : {bench->a.get(), bench->b.get()}) {
            if (x) {
                EXPECT_TRUE(x->GetSolutionPointSets().empty()) << order;
            }
        }
    }
}

}  // namespace
