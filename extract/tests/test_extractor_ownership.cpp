// Who frees what around a solution's data extractor: its port network solution, its
// post-processor, its contexted extractor with the solution instances the variations keep, and
// the point sets a report's traces show. The solution, the report and the design go in every
// order; each object goes once (the sanitizer build and valgrind check the frees). Also the
// design's ports when a port component leaves the schematic.
#include <gtest/gtest.h>

#include "setups/tests/SetupsTestDesktop.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "engine/OrvelSolutionVariation.h"
#include "extract/OrvelSimDataExtractor.h"
#include "extract/OrvelSimDataExtractorCU.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "module/ScriptChangeCommand.h"
#include "module/tests/ProductDesignHelpers.h"
#include "netlist/CSPortMgr.h"
#include "network/NetworkModalSolution.h"
#include "platform/host/design/Project.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/values/Sweep.h"
#include "setups/LNASetup.h"

namespace {

TraceComponent Free(const wchar_t* name)
{
    return TraceComponent(name, 0, 0, false, Units::kNoUnit);
}

class ExtractorOwnershipTest : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        // Owned by the test, not the project: the test deletes it when it chooses.
        design = std::make_unique<COrvelSimDesign>(GetProductFactory(), &project, L"Amp", false);
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        ASSERT_NE(instance, nullptr);
        product_testing::PlacePort(design.get(), L"P1", L"1");
        product_testing::PlacePort(design.get(), L"P2", L"2");
    }
    void TearDown() override
    {
        design.reset();
        SetupsDesktopTest::TearDown();
    }

    // An LNA analysis whose solution's extractor holds everything it can hold: a variation
    // of the instance's key, the port network solution with its post-processor, a solution
    // instance of the contexted extractor, and a point set shown by a report's trace.
    void BuildSolutionAndReport()
    {
        lna = product_testing::AddSetup<CLNASetup>(design.get(), instance, L"LNA1");
        lna->AddSweepDefinition(new SweepDefinition(L"F", L"LIN 1GHz 3GHz 1GHz"));
        auto* host = dynamic_cast<OrvelSimulationSetup*>(design->GetSolutionMgr()->FindSimulationSetup(lna->GetSimSetupID()));
        ASSERT_NE(host, nullptr);
        OrvelBaseSolution* solution = host->GetSolution();
        ASSERT_NE(solution, nullptr);
        solutionID = solution->GetID();
        solution->CreateSolutionVariation(instance->GetCurrentVariationKey(), solution->GetVersionID());
        OrvelSimDataExtractor* x = solution->GetDataExtractor();
        x->CheckSolutionVersion();
        ASSERT_NE(x->GetPortNetworkSolution(), nullptr);
        ASSERT_NE(x->GetNetworkDataPostProcessor(), nullptr);
        std::vector<IContextedSolutionInstance*> made;
        x->GetContextedExtractor()->GetSolutionInstances(made, &definition, solution->GetVersionID());
        ASSERT_EQ(made.size(), 1u);

        auto report = std::make_unique<Report2D>(instance);
        SolutionPointSet* set = x->CreateSolutionPointSet(instance, solution->GetVersionID(),
                                                          SimValueContext(3), {});
        report->AddTrace(std::unique_ptr<Trace>(x->CreateTrace2D(set, Free(L"F"), Free(L"S(P1,P1)"), false)));
        shown = DesignReports::Of(design.get())->AddReport(std::move(report));
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(Extractor(), x);
    }
    // The living extractor of the solution, or null once it is gone.
    BaseSimDataExtractor* Extractor() const
    {
        return design ? BaseSimDataExtractor::FindExtractorOf(design->GetSolutionMgr(), solutionID) : nullptr;
    }

    // The user removes the analysis; once the command history is gone nothing holds it.
    void DeleteSolution()
    {
        ASSERT_TRUE(design->GetSetupMgr()->RemoveDataBlock(instance, lna));
        ASSERT_NE(Extractor(), nullptr) << "the removal keeps the setup for its undo";
        design->ClearCommandHistory();
        EXPECT_EQ(Extractor(), nullptr);
    }
    void DeleteReport()
    {
        ASSERT_TRUE(DesignReports::Of(design.get())->DeleteReport(shown));
    }
    void DeleteDesign() { design.reset(); }

    CProject project{L"P"};
    std::unique_ptr<COrvelSimDesign> design;
    COrvelSimDesignInstance* instance = nullptr;
    CLNASetup* lna = nullptr;
    long solutionID = id::invalidID;
    Report2D* shown = nullptr;
    const ReportTypeSolutionDefinition definition{SimValueContext(3)};
};

}  // namespace

TEST_F(ExtractorOwnershipTest, SolutionReportAndDesignGoInAnyOrder)
{
    enum Step { kSolution, kReport, kDesign };
    std::array<Step, 3> order{kSolution, kReport, kDesign};
    do {
        std::string what;
        for (Step s : order) what += s == kSolution ? "solution " : s == kReport ? "report " : "design ";
        SCOPED_TRACE(what);
        if (!design) SetUp();
        BuildSolutionAndReport();
        bool reportHeld = true;
        for (Step s : order) {
            // What went with the design goes no more.
            if (!design) break;
            if (s == kSolution) DeleteSolution();
            if (s == kReport) {
                DeleteReport();
                reportHeld = false;
            }
            if (s == kDesign) DeleteDesign();
            if (s == kSolution && reportHeld) {
                // The report outlives the solution: its trace shows no point set any more.
                ASSERT_EQ(shown->GetTraces().size(), 1u);
                EXPECT_EQ(shown->GetTraces()[0]->GetSolutionPointSet(), nullptr);
            }
        }
        DeleteDesign();
        SetupsDesktopTest::TearDown();
    } while (std::next_permutation(order.begin(), order.end()));
    SetupsDesktopTest::SetUp();  // for TearDown
}

// A removed analysis brought back by undo keeps its extractor; deleting the report then, and
// the design last, frees each once.
TEST_F(ExtractorOwnershipTest, AnUndoneRemovalKeepsTheExtractor)
{
    BuildSolutionAndReport();
    BaseSimDataExtractor* x = Extractor();
    ASSERT_TRUE(design->GetSetupMgr()->RemoveDataBlock(instance, lna));
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(Extractor(), x);
    ASSERT_EQ(shown->GetTraces().size(), 1u);
    EXPECT_NE(shown->GetTraces()[0]->GetSolutionPointSet(), nullptr);
    DeleteReport();
    EXPECT_TRUE(x->GetSolutionPointSets().empty()) << "the point set goes with its last trace";
    DeleteDesign();
}

// A port component the user deletes takes its port along (one command), and undo brings both
// back: the extractor's port network solution follows at each next version. The raw removal
// serves callers that take the port out first (the port commands); a port component taken
// out of the schematic any other way would leave its port looking at a freed component.
TEST_F(ExtractorOwnershipTest, APortComponentDeletedTakesItsPortAlong)
{
    BuildSolutionAndReport();
    auto* x = dynamic_cast<OrvelSimDataExtractor*>(Extractor());
    ASSERT_NE(x, nullptr);
    const auto edit = [&](std::function<bool(BrevixCommand*)> change) {
        return design->ExecCommand(new CScriptChangeCommand(design.get(), AString(L"Port"), AString(L"Edit"), change));
    };
    const auto ports = [&] {
        x->InvalidateCachedVersion();
        x->CheckSolutionVersion();
        return x->GetPortNetworkSolution() ? x->GetPortNetworkSolution()->PortNames() : std::vector<AString>();
    };
    CCircuit& schematic = design->GetSchematic();
    ASSERT_TRUE(edit([&](BrevixCommand* c) { return schematic.DeleteComponent(AString(L"P2"), c); }));
    EXPECT_EQ(schematic.FindComponent(AString(L"P2")), nullptr);
    EXPECT_EQ(design->GetPortMgr()->GetPorts().size(), 1u);
    EXPECT_EQ(ports(), (std::vector<AString>{L"P1"}));
    ASSERT_TRUE(design->Undo());
    EXPECT_NE(schematic.FindComponent(AString(L"P2")), nullptr);
    EXPECT_EQ(ports(), (std::vector<AString>{L"P1", L"P2"}));

    ASSERT_TRUE(edit([&](BrevixCommand* c) {
        return design->GetPortMgr()->RemovePort(AString(L"P1"), c) && schematic.RemoveComponent(AString(L"P1"), c);
    }));
    EXPECT_EQ(ports(), (std::vector<AString>{L"P2"}));
    design->ClearCommandHistory();  // the removed component goes with the command
    EXPECT_EQ(ports(), (std::vector<AString>{L"P2"}));
}
