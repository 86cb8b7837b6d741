// DC bias values: the node voltages and branch currents of a DC solution read from the result
// data of the instance's variation, through the setup's voltage and current catalogue sets.
#include "extract/tests/quantity_lists_fixture.h"

#include "engine/OrvelSolutionVariation.h"
#include "platform/host/report/ReportDefinition.h"
#include "resultfile/sdf_reader_interface.h"
#include "resultfile/testsupport/sdf_samples.h"
#include "resultfile/testsupport/sdf_writer.h"
#include "setups/AnalysisKind.h"
#include "setups/DCSetup.h"
#include "soldata/OrvelSolutionBaseData.h"
#include "soldata/OrvelSolutionData.h"

namespace {

using namespace quantity_lists_test;

// One request of the analysis.
struct Request {
    AString domain, quantity, sweep;
    Variation variables;
    std::vector<double> primary;
};
std::vector<Request>& Requests()
{
    static std::vector<Request> requests;
    return requests;
}

// A DC analysis holding the values of "V(n1)" (1.5), "V(n2)" (3.25) and "I(R1)" (0.002),
// each with a second value that is never the one reported.
class BiasAnalysis : public OrvelSolutionBaseData {
public:
    using OrvelSolutionBaseData::OrvelSolutionBaseData;
    int GetRealCurve(const AString& domain, const AString& quantity, const Variation& variation, const AString& sweep,
                     const std::vector<double>& xValues, std::vector<double>& xOut, std::vector<double>& yOut) override
    {
        Requests().push_back({domain, quantity, sweep, variation, xValues});
        xOut.clear();
        yOut.clear();
        static const std::map<AString, double> known{
            {AString(L"V(n1)"), 1.5}, {AString(L"V(n2)"), 3.25}, {AString(L"I(R1)"), 0.002}};
        auto it = known.find(quantity);
        if (it == known.end()) return 0;
        xOut = {0.0, 1.0};
        yOut = {it->second, -99.0};
        return 2;
    }
};

OrvelSolutionBaseData* MakeBias(int index, orvel::sdf_reader_interface* reader)
{
    return new BiasAnalysis(index, reader, kAnalysisDC);
}

class DCBiasValuesTest : public QuantityListsTest {
protected:
    void SetUp() override
    {
        QuantityListsTest::SetUp();
        previous = FindSolutionDataClass("DC");
        RegisterSolutionDataClass("DC", &MakeBias);
        Requests().clear();
        // Report names map to result names; "V(gone)" is not in the result.
        answers.sets[kVoltageQuantities] = {{AString(L"V(n1)"), AString(L"V(n1)")},
                                            {AString(L"V(alias)"), AString(L"V(n2)")},
                                            {AString(L"V(gone)"), AString(L"V(gone)")}};
        answers.sets[kCurrentQuantities] = {{AString(L"I(R1)"), AString(L"I(R1)")}};
        extractor = AddSetup<CDCSetup>(L"OP");
        ASSERT_NE(extractor, nullptr);
    }
    void TearDown() override
    {
        RegisterSolutionDataClass("DC", previous);
        QuantityListsTest::TearDown();
    }

    // The solution's variation of the instance's current key and the solution's version,
    // holding a DC result.
    void Solve()
    {
        OrvelBaseSolution* solution = extractor->GetSolution();
        auto* variation = dynamic_cast<OrvelSolutionVariation*>(
            solution->CreateSolutionVariation(instance->GetCurrentVariationKey(), solution->GetVersionID()));
        ASSERT_NE(variation, nullptr);
        file = sdfw::single_point_file("DC");
        auto data = std::make_unique<OrvelSolutionData>(AString(L"bias.sdf"));
        ASSERT_TRUE(data->Load(orvel::open_sdf_reader(file.data(), file.size())));
        variation->SetSolutionData(std::move(data));
    }

    SolutionDataMaker previous = nullptr;
    OrvelSimDataExtractor* extractor = nullptr;
    sdfw::bytes file;
};

TEST_F(DCBiasValuesTest, NodeVoltagesAndBranchCurrentsComeFromTheirOwnSets)
{
    Solve();
    OrvelSimDataExtractor::DCValues values;
    OrvelSimDataExtractor::DCAliases aliases;
    extractor->GetDCNodeVoltages({}, values, aliases, instance);
    // The first value of each quantity the result holds, by report name.
    EXPECT_EQ(values, (OrvelSimDataExtractor::DCValues{{AString(L"V(n1)"), 1.5}, {AString(L"V(alias)"), 3.25}}));
    EXPECT_EQ(aliases, answers.sets[kVoltageQuantities]);

    // The same maps again: the voltages do not stay beside the currents.
    extractor->GetDCBranchCurrents({}, values, aliases, instance);
    EXPECT_EQ(values, (OrvelSimDataExtractor::DCValues{{AString(L"I(R1)"), 0.002}}));
    EXPECT_EQ(aliases, answers.sets[kCurrentQuantities]);

    // Only the result names of the two sets are asked for, each once.
    std::vector<AString> asked;
    for (const Request& r : Requests()) asked.push_back(r.quantity);
    // In report-name order: V(alias), V(gone), V(n1), then I(R1).
    EXPECT_EQ(asked, (std::vector<AString>{AString(L"V(n2)"), AString(L"V(gone)"), AString(L"V(n1)"), AString(L"I(R1)")}));
}

TEST_F(DCBiasValuesTest, VariablesChooseTheDomainAndThePrimarySweep)
{
    Solve();
    struct Case {
        std::map<AString, AString> variables;
        AString domain, sweep;
        std::vector<double> primary;
        Variation expected;
    };
    const Case cases[] = {
        {{}, rep::GetDomainName(9), AString(L"Index"), {}, {}},
        {{{AString(L"A"), AString(L"1")}, {AString(L"B"), AString(L"2")}},
         rep::GetDomainName(3), AString(L"Sweep"), {1.0}, {{AString(L"A"), 1.0}, {AString(L"B"), 2.0}}},
        {{{AString(L"vdd"), AString(L"2.5")}}, rep::GetDomainName(3), AString(L"Sweep"), {2.5}, {{AString(L"vdd"), 2.5}}},
    };
    for (const Case& c : cases) {
        Requests().clear();
        OrvelSimDataExtractor::DCValues values;
        OrvelSimDataExtractor::DCAliases aliases;
        extractor->GetDCNodeVoltages(c.variables, values, aliases, instance);
        ASSERT_EQ(Requests().size(), 3u);
        for (const Request& r : Requests()) {
            EXPECT_EQ(r.domain, c.domain);
            EXPECT_EQ(r.sweep, c.sweep);
            EXPECT_EQ(r.primary, c.primary);
            EXPECT_EQ(r.variables, c.expected);
        }
    }
}

TEST_F(DCBiasValuesTest, WithoutDataNothingIsFilledAndTheOutputSetStays)
{
    OrvelSimDataExtractor::DCValues values{{AString(L"V(old)"), 7.0}};
    const OrvelSimDataExtractor::DCAliases before{{AString(L"V(mine)"), AString(L"V(x)")}};
    OrvelSimDataExtractor::DCAliases aliases = before;
    extractor->GetDCNodeVoltages({{AString(L"A"), AString(L"1")}}, values, aliases, instance);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(aliases, before);
    EXPECT_TRUE(Requests().empty());

    // A null instance reads nothing either.
    Solve();
    extractor->GetDCBranchCurrents({}, values, aliases, nullptr);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(aliases, before);
}

TEST_F(DCBiasValuesTest, AnEarlierValueNeverHidesTheOneRead)
{
    Solve();
    OrvelSimDataExtractor::DCValues values{{AString(L"V(n1)"), 7.0}};
    OrvelSimDataExtractor::DCAliases aliases;
    extractor->GetDCNodeVoltages({}, values, aliases, instance);
    EXPECT_EQ(values[AString(L"V(n1)")], 1.5);
}

}  // namespace
