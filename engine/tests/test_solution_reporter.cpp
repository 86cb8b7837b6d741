// The solution manager's report face: report types by the design's setups, display types and
// allowed display codes, the extractors serving each report type, value states and parsers,
// and the frequency-swept solutions of the Smith-chart command.
#include <gtest/gtest.h>

#include "setups/tests/SetupsTestDesktop.h"

#include <bitset>
#include <memory>
#include <string>
#include <vector>

#include "engine/OrvelSimSolutionMgr.h"
#include "engine/OrvelSimulationSetup.h"
#include "engine/OrvelSolution.h"
#include "extract/OrvelSimDataExtractor.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Project.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/ValueState.h"
#include "setups/EnvelopeSetup.h"
#include "setups/HB1ToneSetup.h"
#include "setups/LNASetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/TransientSetup.h"

namespace {

using Mgr = OrvelSolutionMgr;

// The project here has no file name and its design starts without setups, so each test builds the
// setups it needs and then asks the solution manager about them.
class SolutionReporterTest : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        design = new COrvelSimDesign(GetProductFactory(), &project, L"Amp", false);
        project.AddDesign(design);
        // CreateDesignInstance answers through a base type, so a wrong type shows up as null. The
        // fatal check then ends SetUp, and gtest skips the test body, which would otherwise add
        // setups to a null instance.
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        ASSERT_NE(instance, nullptr);
    }
    OrvelSimSolutionMgr& Manager() { return *design->GetSolutionMgr(); }
    // The default solution of a new setup of that kind.
    template <class Setup>
    OrvelBaseSolution* AddSetup(const wchar_t* name, bool loadPull = false)
    {
        // Name, owner and load-pull flag are set before the block is added, so they are in place
        // when the setup manager takes it. The host setup is looked up by the block's ID after
        // that step.
        auto* setup = new Setup(design, true);
        setup->SetName(name);
        setup->SetOwnerDesign(design);
        setup->GetLoadPullSettings()->SetEnabled(loadPull);
        EXPECT_TRUE(design->GetSetupMgr()->AddDataBlock(instance, setup));
        auto* host = dynamic_cast<OrvelSimulationSetup*>(Manager().FindSimulationSetup(setup->GetSimSetupID()));
        // Null when the manager has no host setup for the block; callers that use the solution
        // check for it first.
        return host ? host->GetSolution() : nullptr;
    }
    std::vector<AString> Names()
    {
        std::vector<AString> names;
        const unsigned count = Manager().GetReportTypeNames(names);
        EXPECT_EQ(count, names.size());
        return names;
    }
    std::vector<ISimDataExtractor*> Served(unsigned type)
    {
        // The list starts empty, so the returned count must equal its length. With a list that
        // already holds entries the count includes those too, as the last check of the extractor
        // test shows.
        std::vector<ISimDataExtractor*> out;
        const unsigned count = Manager().GetISimDataExtractors(out, type, false);
        EXPECT_EQ(count, out.size());
        return out;
    }

    CProject project{L"P"};
    COrvelSimDesign* design = nullptr;  // owned by the project
    COrvelSimDesignInstance* instance = nullptr;
};

TEST_F(SolutionReporterTest, ReportTypesFollowTheDesignsSetups)
{
    EXPECT_EQ(Names(), std::vector<AString>{L"Standard"});
    for (unsigned type : {Mgr::kStandardReport, Mgr::kEyeDiagramReport, Mgr::kLoadPullReport})
        EXPECT_TRUE(Served(type).empty()) << type;  // only the host's, and it has none

    AddSetup<CLNASetup>(L"LNA1");
    AddSetup<CLNASetup>(L"LNA2");
    // Two linear network setups add no type beyond the standard one; the kinds of setup matter,
    // not their number.
    EXPECT_EQ(Names(), std::vector<AString>{L"Standard"});
    AddSetup<CEnvelopeSetup>(L"Env1");
    // Envelope alone brings eye diagram and constellation but not load pull, although its
    // extractor serves the load-pull report once that type is asked for directly.
    EXPECT_EQ(Names(), (std::vector<AString>{L"Standard", L"Eye Diagram", L"Constellation"}));
    AddSetup<CHB1ToneSetup>(L"HB1", true);
    // Load Pull lands between the two names already there, so the order of the names is fixed and
    // does not follow the order in which setups were added.
    EXPECT_EQ(Names(), (std::vector<AString>{L"Standard", L"Eye Diagram", L"Load Pull", L"Constellation"}));
}

TEST_F(SolutionReporterTest, ExtractorsServingEachReportType)
{
    OrvelBaseSolution* lna = AddSetup<CLNASetup>(L"LNA1");
    OrvelBaseSolution* env = AddSetup<CEnvelopeSetup>(L"Env1");
    OrvelBaseSolution* hbPull = AddSetup<CHB1ToneSetup>(L"HB1", true);
    OrvelBaseSolution* hb = AddSetup<CHB1ToneSetup>(L"HB2");
    OrvelBaseSolution* tran = AddSetup<CTransientSetup>(L"Tran1");
    // The lambda below dereferences each solution, so a failed AddSetup has to stop the test here.
    ASSERT_TRUE(lna && env && hbPull && hb && tran);
    auto x = [](OrvelBaseSolution* s) -> ISimDataExtractor* { return s->GetDataExtractor(); };
    struct Case {
        unsigned type;
        std::vector<ISimDataExtractor*> expected;
    };
    // Expected lists keep the order in which the setups were added. HB1 and HB2 differ in the
    // load-pull flag, which is why just the first appears under load pull. The last type is a raw
    // number that no extractor serves.
    const Case cases[] = {
        {Mgr::kStandardReport, {x(lna), x(env), x(hbPull), x(hb), x(tran)}},
        {Mgr::kEyeDiagramReport, {x(env), x(hbPull), x(hb), x(tran)}},
        {Mgr::kLoadPullReport, {x(env), x(hbPull)}},
        {Mgr::kConstellationReport, {x(env)}},
        {0x70000009u, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Served(c.type), c.expected) << std::hex << c.type;
    // The list is appended to.
    std::vector<ISimDataExtractor*> out{nullptr};
    // The answer is the length of the whole list: the null placed there beforehand plus one
    // constellation extractor gives 2.
    EXPECT_EQ(Manager().GetISimDataExtractors(out, Mgr::kConstellationReport, true), 2u);
}

TEST_F(SolutionReporterTest, DisplayTypesIdsAndAllowedSets)
{
    std::vector<std::string> reported;
    // The handler captures a local vector by reference, so the previous one must be put back
    // before the test returns. The checks in between are non-fatal, so the restoring call at the
    // end is reached.
    const brv::AssertHandler previous = brv::SetAssertHandler([&](const brv::AssertReport& r) {
        reported.push_back(r.expression);
        return brv::AssertAnswer::Continue;
    });
    const Mgr& m = Manager();
    EXPECT_EQ(m.GetReportTypeID(L"Eye Diagram"), Mgr::kEyeDiagramReport);
    EXPECT_EQ(m.GetReportTypeID(L"Load Pull"), Mgr::kLoadPullReport);
    EXPECT_EQ(m.GetReportTypeID(L"Constellation"), Mgr::kConstellationReport);
    EXPECT_EQ(m.GetReportTypeID(L"Standard"), Mgr::kStandardReport);
    // Names are matched with their case. An unknown name gives 0 and raises one assertion, whose
    // expression text is "0"; the four good names before it raise none.
    EXPECT_EQ(m.GetReportTypeID(L"eye diagram"), 0u);
    EXPECT_EQ(reported, std::vector<std::string>{"0"});

    struct DisplayCase {
        unsigned type;
        std::vector<unsigned> displays;
    };
    const DisplayCase displays[] = {
        {Mgr::kStandardReport, {1, 2, 4, 5, 6, 7}},
        {Mgr::kEyeDiagramReport, {1, 4}},
        {Mgr::kConstellationReport, {1, 4}},
        {Mgr::kLoadPullReport, {1, 4, 5}},
        {12345u, {}},
    };
    for (const DisplayCase& c : displays) {
        std::vector<unsigned> out;
        const unsigned count = m.GetReportDisplayTypes(out, c.type);
        EXPECT_EQ(count, c.displays.size());
        EXPECT_EQ(out, c.displays) << c.type;
    }

    struct AllowedCase {
        unsigned type;
        int display;
        std::bitset<13> allowed;
        int defaultType;  // -1: left as it was
    };
    // Builds the expected set from bit positions, so {0, 11} means bits 0 and 11 are on and the
    // other eleven are off.
    const auto bits = [](std::initializer_list<int> on) {
        std::bitset<13> b;
        for (int i : on) b.set(i);
        return b;
    };
    // For load pull the allowed set depends on the display type: 1 and 4 share one set with
    // default 2, while 5 has its own with default 6. The eye diagram is asked with 5, which its
    // display list above lacks, and still gets its set.
    const AllowedCase allowed[] = {
        {Mgr::kEyeDiagramReport, 5, bits({0, 11}), -1},
        {Mgr::kConstellationReport, 1, bits({0, 10}), -1},
        {Mgr::kLoadPullReport, 1, bits({0, 1, 2, 3}), 2},
        {Mgr::kLoadPullReport, 4, bits({0, 1, 2, 3}), 2},
        {Mgr::kLoadPullReport, 5, bits({0, 5, 6, 8}), 6},
        {Mgr::kLoadPullReport, 2, bits({}), -1},
        {Mgr::kStandardReport, 1, bits({}), -1},
    };
    // Drops the "0" left by the name lookup, so the check after the loop counts just what these
    // cases raise.
    reported.clear();
    for (const AllowedCase& c : allowed) {
        std::bitset<13> got;
        // Starting at -1 makes an untouched default visible.
        int defaultType = -1;
        m.GetAllowedDisplayTypes(got, defaultType, c.type, c.display);
        EXPECT_EQ(got, c.allowed) << c.type << " " << c.display;
        EXPECT_EQ(defaultType, c.defaultType) << c.type << " " << c.display;
    }
    // Four of the seven cases leave the default at -1, yet one assertion is raised in total, so an
    // unset default is not in itself reported.
    EXPECT_EQ(reported, std::vector<std::string>{"No default display type."});
    brv::SetAssertHandler(previous);
}

TEST_F(SolutionReporterTest, FrequencySweptSolutionsByASweepNamedF)
{
    OrvelBaseSolution* upper = AddSetup<CLNASetup>(L"LNA1");
    OrvelBaseSolution* lower = AddSetup<CLNASetup>(L"LNA2");
    OrvelBaseSolution* none = AddSetup<CTransientSetup>(L"Tran1");
    ASSERT_TRUE(upper && lower && none);
    // Both sweeps have the same values and differ in name alone: "F" is taken as the frequency,
    // "Freq" is not.
    upper->GetDataExtractor()->SetSweepDefinitions({SweepDefinition(L"F", L"1GHz 2GHz")});
    lower->GetDataExtractor()->SetSweepDefinitions({SweepDefinition(L"Freq", L"1GHz 2GHz")});
    std::vector<ISimDataExtractor*> out{nullptr};
    Manager().GetFrequencySweptSolutions(out);
    // The null put in beforehand is gone, so this call replaces the list, unlike
    // GetISimDataExtractors, which appends.
    EXPECT_EQ(out, std::vector<ISimDataExtractor*>{upper->GetDataExtractor()});
}

TEST_F(SolutionReporterTest, ValueStateFallsBackToUnitClass15)
{
    OrvelBaseSolution* lna = AddSetup<CLNASetup>(L"LNA1");
    ASSERT_NE(lna, nullptr);
    // None of the starting numbers is 15 or 0, so the unit class and the dB type checked below
    // must have been set by the call.
    ValueState state(1, 2, 1, 2);
    Manager().GetValueStateForQuantity(state, SimValueContext(3), L"nothing", nullptr);
    EXPECT_EQ(state.GetUnitType(), 15);
    EXPECT_EQ(state.GetUnits(), Units::GetDefaultUnits(15));
    EXPECT_EQ(state.GetParameterType(), 1);
    EXPECT_EQ(state.GetDBType(), 0);

    // Every solution of the valid list gives its extractor's parser.
    std::vector<IValueParser*> parsers;
    Manager().GetValueParsers(parsers);
    std::vector<ISolution*> valid;
    Manager().GetValidISolutionList(valid);
    EXPECT_EQ(parsers.size(), valid.size());
}

}  // namespace
