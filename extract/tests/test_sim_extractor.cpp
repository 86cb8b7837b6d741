// The data extractor of a solution on a design with ports: the port network solution cached per
// solution version, the local variables in the design block, the solution kinds and names, and
// the variables it resolves.
#include <gtest/gtest.h>

#include "setups/tests/SetupsTestDesktop.h"

#include <memory>
#include <vector>

#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "engine/OrvelSolution.h"
#include "extract/OrvelSimDataExtractor.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "network/NetworkData.h"
#include "network/NetworkDataPostProcessor.h"
#include "network/NetworkModalSolution.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/ModuleDispatch.h"
#include "platform/host/design/Project.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Sweep.h"
#include "setups/AnalysisKind.h"
#include "setups/HB1ToneSetup.h"
#include "setups/LNASetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/TransientSetup.h"

namespace {

// Each test starts with a project holding one design, "Amp", and one instance of it. An extractor
// is reached in two steps: AddSetup adds a setup to the design and returns the solution that the
// solution manager keeps for it, and Extractor asks that solution for its data extractor. Ports
// are optional, so a test chooses whether and when to place them.
class SimExtractorTest : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        design = new COrvelSimDesign(GetProductFactory(), &project, L"Amp", false);
        project.AddDesign(design);
        // The cast gives null both for a failed creation and for an instance of another class, so
        // the one assertion below covers both.
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        ASSERT_NE(instance, nullptr);
        PropList vars;
        // The design variable "w" is the one that the local-variable test later hides behind a
        // local variable of the same name.
        vars.AddValue(AString(L"w"), AString(L"2"));
        design->GetSchematic().SetVariableLists(std::move(vars), PropList(), PropList());
    }
    // Two ports, placed in the order opposite to their numbers.
    void PlacePorts()
    {
        // With number 2 placed first, the expected order P1, P2 can only come from sorting by
        // number, not from the order of placement.
        PlacePort(L"P2", L"2");
        PlacePort(L"P1", L"1");
    }

    // The script command gets the name and "n1" but no port number, so the number is written to
    // the "pnum" property afterwards. A failed assertion leaves only this helper, and the calling
    // test runs on.
    void PlacePort(const wchar_t* name, const wchar_t* number)
    {
        AString out, err;
        ASSERT_TRUE(design->GetScriptModule(L"Port")->RunScriptCommand(
            L"PlacePort", {ScriptArgInfo(AString(), name), ScriptArgInfo(AString(), L"n1")}, out, err))
            << err.UTF8();
        design->GetSchematic().FindComponent(AString(name))->GetProps().ChangeProp(AString(L"pnum"), AString(number));
    }
    // The default solution of a new setup of that kind.
    template <class Setup>
    OrvelBaseSolution* AddSetup(const wchar_t* name)
    {
        auto* setup = new Setup(design, true);
        setup->SetName(name);
        setup->SetOwnerDesign(design);
        // EXPECT is used here because the ASSERT macros return without a value, which does not
        // compile in a function that returns a pointer.
        EXPECT_TRUE(design->GetSetupMgr()->AddDataBlock(instance, setup));
        // The setup's id, not its name, links it to the simulation setup that owns the solution.
        // If none of that class is found the result is null, which Extractor passes on.
        auto* host = dynamic_cast<OrvelSimulationSetup*>(
            design->GetSolutionMgr()->FindSimulationSetup(setup->GetSimSetupID()));
        return host ? host->GetSolution() : nullptr;
    }
    static OrvelSimDataExtractor* Extractor(OrvelBaseSolution* solution)
    {
        // A null solution gives a null extractor, so a test needs just one null check for the
        // whole chain of calls.
        return solution ? solution->GetDataExtractor() : nullptr;
    }
    static std::vector<AString> Ports(const OrvelSimDataExtractor& x)
    {
        // A missing port network solution and one without port names both give an empty list;
        // tests that care about the difference check the pointer itself.
        return x.GetPortNetworkSolution() ? x.GetPortNetworkSolution()->PortNames() : std::vector<AString>();
    }

    // The project is destroyed with the fixture, after TearDown, and takes the design with it.
    CProject project{L"P"};
    COrvelSimDesign* design = nullptr;  // owned by the project
    COrvelSimDesignInstance* instance = nullptr;
};

// The port solution is built by the first query that needs it and kept under the solution's
// version id. Changing the ports does not change that id, so a new port shows up only after an
// explicit invalidation followed by another query.
TEST_F(SimExtractorTest, PortNetworkSolutionIsBuiltOncePerVersion)
{
    PlacePorts();
    OrvelBaseSolution* solution = AddSetup<CLNASetup>(L"LNA1");
    OrvelSimDataExtractor* x = Extractor(solution);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->GetSolution(), solution);
    EXPECT_EQ(x->GetPortNetworkSolution(), nullptr);
    // The invalid id marks an empty cache: creating the extractor builds nothing.
    EXPECT_EQ(x->GetCachedVersionID(), id::invalidID);

    std::vector<AString> names;
    // This is called for its side effect of building the port solution; the category names
    // themselves are not checked.
    x->GetCategoryNames(0, AString(), names);
    const CNetworkModalSolution* built = x->GetPortNetworkSolution();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(x->GetCachedVersionID(), solution->GetVersionID());
    // Port-number order, one mode each, one point at 1 Hz of identity matrices.
    EXPECT_EQ(Ports(*x), (std::vector<AString>{L"P1", L"P2"}));
    // The getter returns a pointer to const while the lookup is called on a non-const object,
    // hence the const_cast.
    auto* point = dynamic_cast<CNetworkModalData*>(
        const_cast<CNetworkModalSolution*>(built)->FindDataPoint(1.0, 1e-9, false, true));
    ASSERT_NE(point, nullptr);
    ASSERT_NE(point->GetSMatrix(false), nullptr);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // For two ports with one mode each the matrices are 2 by 2: entries (0,0) and (1,1)
            // are 1, entries (0,1) and (1,0) are 0, in S, Y and Z alike.
            const AComplex expected = i == j ? AComplex(1, 0) : AComplex(0, 0);
            EXPECT_EQ((*point->GetSMatrix(false))(i, j), expected);
            EXPECT_EQ((*point->GetYMatrix(false))(i, j), expected);
            EXPECT_EQ((*point->GetZMatrix(false))(i, j), expected);
        }
    ASSERT_NE(point->GetGamma(), nullptr);
    // Index 1 belongs to the second port, so this also shows that gamma reaches past the first
    // entry.
    EXPECT_EQ((*point->GetGamma())[1], AComplex(1, 0));
    ASSERT_NE(x->GetNetworkDataPostProcessor(), nullptr);
    const CNetworkDataPostProcessor* processor = x->GetNetworkDataPostProcessor();

    // A third port at the same version: nothing rebuilt until the cache is invalidated.
    PlacePort(L"P3", L"3");
    // A different query goes through the same version check. The cached id still matches, so the
    // two old names stay although the design now has three ports.
    x->GetQuantityNames(0, AString(), AString(L"S Parameter"), names);
    EXPECT_EQ(x->GetPortNetworkSolution(), built);
    EXPECT_EQ(Ports(*x).size(), 2u);
    // Invalidation resets only the id at this point; the rebuild waits for the next query.
    x->InvalidateCachedVersion();
    EXPECT_EQ(x->GetCachedVersionID(), id::invalidID);
    ValueState state;
    // A third kind of query triggers the rebuild; the value state it fills in is not checked.
    x->GetQuantityValueStateInContext(AString(L"S(P1,P1)"), SimValueContext(3), state);
    // The names prove the rebuild. Comparing solution pointers would not, as a new object may get
    // the address of a freed one.
    EXPECT_EQ(Ports(*x), (std::vector<AString>{L"P1", L"P2", L"P3"}));
    EXPECT_EQ(x->GetCachedVersionID(), solution->GetVersionID());
    EXPECT_EQ(x->GetNetworkDataPostProcessor(), processor);  // the same post-processor, new solutions
}

TEST_F(SimExtractorTest, ADesignWithoutPortsHasNoPortNetworkSolution)
{
    OrvelSimDataExtractor* x = Extractor(AddSetup<CLNASetup>(L"LNA1"));
    ASSERT_NE(x, nullptr);
    std::vector<AString> names;
    // The returned number is the count of ports, and zero ports keep the solution null even after
    // a query that would otherwise build it.
    EXPECT_EQ(x->GetPortNamesByNumber(names), 0);
    x->GetCategoryNames(0, AString(), names);
    EXPECT_EQ(x->GetPortNetworkSolution(), nullptr);
}

TEST_F(SimExtractorTest, KindsAndNamesFollowTheSetup)
{
    OrvelSimDataExtractor* lna = Extractor(AddSetup<CLNASetup>(L"LNA1"));
    OrvelSimDataExtractor* tran = Extractor(AddSetup<CTransientSetup>(L"Tran1"));
    OrvelSimDataExtractor* hb = Extractor(AddSetup<CHB1ToneSetup>(L"HB1"));
    ASSERT_TRUE(lna && tran && hb);
    // Kind 7 is expected for the LNA solution only and kind 1 for the transient one only. The
    // harmonic balance solution answers to neither and is recognised by the harmonic flag.
    struct Case {
        OrvelSimDataExtractor* x;
        int analysis;
        bool kind7, kind1, harmonic;
        const wchar_t* name;
    };
    const Case cases[] = {
        {lna, kAnalysisLNA, true, false, false, L"LNA1"},
        {tran, kAnalysisTRAN, false, true, false, L"Tran1"},
        {hb, kAnalysisHB, false, false, true, L"HB1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.x->GetAnalysisKind(), c.analysis);
        EXPECT_EQ(c.x->IsSolutionOfKind(7), c.kind7);
        EXPECT_EQ(c.x->IsSolutionOfKind(1), c.kind1);
        EXPECT_FALSE(c.x->IsSolutionOfKind(5));
        EXPECT_EQ(c.x->IsHarmonicAnalysis(), c.harmonic);
        EXPECT_EQ(c.x->GetSolutionDisplayName(), AString(c.name));
        // The analysis name is the solution's, whatever kind is passed.
        EXPECT_EQ(c.x->GetAnalysisName(kAnalysisDC), c.x->GetSolution()->GetAnalysisName());
        EXPECT_EQ(c.x->GetAnalysisName(kAnalysisHB), c.x->GetSolution()->GetAnalysisName());
        EXPECT_EQ(c.x->GetISolution(), c.x->GetSolution());
        // The extractor is its own value parser. The cast turns the pointer into the interface
        // type before the comparison.
        EXPECT_EQ(c.x->GetIValueParser(), static_cast<IValueParser*>(c.x));
    }
    EXPECT_NE(lna->GetISolutionMgr(), nullptr);
}

TEST_F(SimExtractorTest, LocalVariablesComeFirstThenTheDesignsAndPersist)
{
    OrvelSimDataExtractor* x = Extractor(AddSetup<CLNASetup>(L"LNA1"));
    ASSERT_NE(x, nullptr);
    // The design's variable is looked up before a local "w" exists, because afterwards the name no
    // longer leads to it.
    Variable* design_w = x->ResolveVariable(L"w");
    ASSERT_NE(design_w, nullptr);
    Variable* local_w = x->AddLocalVariable(L"w");
    Variable* pin = x->AddLocalVariable(L"Pin");
    ASSERT_TRUE(local_w && pin);
    EXPECT_NE(local_w, design_w);
    EXPECT_EQ(x->ResolveVariable(L"w"), local_w);
    // Local names are found without regard to case: "PIN" finds "Pin".
    EXPECT_EQ(x->ResolveVariable(L"PIN"), pin);
    EXPECT_EQ(x->ResolveVariable(L"none"), nullptr);
    EXPECT_EQ(x->GetVariableServerFlags(), 1u << 7);

    // The value parser: a local name is its variable's value; other texts parse as values.
    AString error;
    // "Pin" was added without a value and so reads as 0, while "3" matches no variable and is
    // parsed as a number. The caller owns the returned object.
    std::unique_ptr<ValueBase> parsed(x->ParseText(L"Pin", Units::kNoUnit, error));
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->GetValue(), 0.0);
    parsed.reset(x->ParseText(L"3", Units::kNoUnit, error));
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->GetValue(), 3.0);

    io::CBlock block(AString(L"Extractor"));
    ASSERT_TRUE(x->DesignFileWrite(block));
    ASSERT_TRUE(block.FindBlock(AString(L"LocalVariables")));

    // The second extractor starts without local variables, so a "Pin" it resolves must come from
    // the block. Its "w" is again not the design's, so the hiding survives saving too.
    OrvelSimDataExtractor other(design->GetSolutionMgr(), x->GetSolution());
    ASSERT_TRUE(other.DesignFileRead(block));
    ASSERT_NE(other.ResolveVariable(L"Pin"), nullptr);
    EXPECT_NE(other.ResolveVariable(L"w"), design_w);
    std::vector<Variable*> locals;
    other.GetVariables(locals);
    // The two are "w" and "Pin"; the design's own "w" is not listed among the locals.
    EXPECT_EQ(locals.size(), 2u);

    // A block without "LocalVariables" still reads the base part and keeps the variables.
    io::CBlock bare(AString(L"Extractor"));
    io::CBlock sweeps(AString(L"Sweeps"));
    bare << sweeps;
    EXPECT_TRUE(other.DesignFileRead(bare));
    EXPECT_NE(other.ResolveVariable(L"Pin"), nullptr);
}

TEST_F(SimExtractorTest, PointIterationAndStartValues)
{
    OrvelSimDataExtractor* x = Extractor(AddSetup<CLNASetup>(L"LNA1"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->GetPointIndex(), 0);
    EXPECT_EQ(x->GetHarmonicCycles(), 1);
    EXPECT_EQ(x->GetTraceInfoCount(), 0);
    EXPECT_EQ(x->GetTransientSpan(), nullptr);
    x->AdvancePointIndex();
    x->AdvancePointIndex();
    EXPECT_EQ(x->GetPointIndex(), 2);
    std::vector<AString> names;
    x->GetCategoryNames(0, AString(), names);  // a post-processor is there now
    x->ResetPointIteration();
    EXPECT_EQ(x->GetPointIndex(), 0);
    EXPECT_EQ(x->GetCurrentSolutionPointSet(), nullptr);
    EXPECT_FALSE(x->IsPointSetActive());
    EXPECT_FALSE(x->RefreshDefaultSweeps());
}

TEST_F(SimExtractorTest, NullManagerOrSolutionIsReportedAndTheObjectStillBuilt)
{
    std::vector<std::string> reported;
    // The handler records the failed expression and answers Continue, so the code under test runs
    // on past its failed checks and its behaviour with a null solution can be seen.
    const brv::AssertHandler previous = brv::SetAssertHandler([&](const brv::AssertReport& r) {
        reported.push_back(r.expression);
        return brv::AssertAnswer::Continue;
    });
    {
        // The inner scope destroys the extractor while the recording handler is still set, so a
        // report from the destructor would be caught as well.
        OrvelSimDataExtractor x(design->GetSolutionMgr(), nullptr);
        EXPECT_EQ(x.GetISolution(), nullptr);
        EXPECT_EQ(x.GetAnalysisKind(), kAnalysisUnknown);
        std::vector<AString> names;
        x.GetCategoryNames(0, AString(), names);
        EXPECT_EQ(x.GetPortNetworkSolution(), nullptr);
    }
    // The handler refers to a local vector, so it must be taken out before the test returns.
    brv::SetAssertHandler(previous);
    // Exactly two reports are expected, in this order: the constructor's check first, then one
    // from the calls made on the object.
    EXPECT_EQ(reported, (std::vector<std::string>{"mgr && the_solution", "m_TheSolution"}));
}

}  // namespace
