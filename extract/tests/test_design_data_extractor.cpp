// The design-level extractor of a setup: no quantities of its own, the conversion function
// names of each display type, value states, output variables and the setup's variables.
#include "extract/OrvelDesignDataExtractor.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelBaseSolution.h"
#include "platform/host/core/Assert.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/values/Units.h"

namespace {

using Names = std::vector<AString>;

// The conversion names of the parameter types, in the order given.
Names Conversions(const ValueState& state, std::initializer_list<int> types)
{
    // The same list goes through each call, so the names pile up in the order of the types: {2, 4,
    // 3, 5} puts the names of type 4 before those of type 3. The expected lists below depend on
    // that order.
    Names names;
    for (int type : types) Value::GetConversionFunctionNames(state, type, names);
    return names;
}

// Takes the first list by value, so a caller's list stays as it was and a braced list can be
// passed.
Names Joined(Names a, const Names& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class DesignExtractorTest : public ::testing::Test {
protected:
    // Declared before the setup, which keeps its address; members are destroyed in reverse order,
    // so the manager outlives the setup.
    BaseSolutionManager manager;
    OrvelBaseSimulationSetup setup{&manager, AString(L"HB1")};
};

}  // namespace

TEST_F(DesignExtractorTest, MadeByTheSetupWithTheDesignContext)
{
    OrvelDesignDataExtractor* extractor = setup.GetDesignDataExtractor();
    ASSERT_NE(extractor, nullptr);
    EXPECT_EQ(extractor->GetSimulationSetup(), &setup);
    EXPECT_EQ(extractor->GetISolutionMgr(), &manager);
    // The cast picks the IValueParser base, so the two pointers are compared as that type even if
    // the base lies at another address than the extractor itself.
    EXPECT_EQ(extractor->GetIValueParser(), static_cast<IValueParser*>(extractor));
    EXPECT_EQ(extractor->GetSimValueContext(), SimValueContext(3, 0, 2, 0, 1.0, 1.0));
    extractor->SetSimValueContext(SimValueContext(9));
    EXPECT_EQ(extractor->GetSimValueContext().GetDomainID(), 9);

    EXPECT_EQ(extractor->GetSolutionDisplayName(), L"") << "no default solution yet";
    // The display name is looked up at each call: the extractor fetched before the solution
    // existed now answers with that solution's global name.
    setup.CreateDefaultSolution(L"HB1");
    setup.AddSolution(setup.GetSolution(), nullptr);
    EXPECT_EQ(extractor->GetSolutionDisplayName(), setup.GetSolution()->GetGlobalSolutionName());
}

TEST_F(DesignExtractorTest, NoQuantitiesCategoriesDomainsOrSweeps)
{
    OrvelDesignDataExtractor& e = *setup.GetDesignDataExtractor();
    Names three{L"a", L"b", L"c"};
    // The answer is the size of the list as it stands, not the number of names added. The three
    // names already there give 3, although nothing was appended.
    EXPECT_EQ(e.GetQuantityNamesInOwnContext(three, L"Voltage"), 3);
    EXPECT_EQ(three, (Names{L"a", L"b", L"c"}));
    EXPECT_EQ(e.GetMatrixQuantityNames(three), 3);
    e.GetQuantityNames(0, L"", L"", three);
    e.GetCategoryNames(0, L"", three);
    EXPECT_EQ(three.size(), 3u);
    // This one answers 0 with the same three names in the list, unlike the calls above.
    EXPECT_EQ(e.GetAllQuantityNamesForAllContextsGivenDomain(three, 1), 0);
    EXPECT_EQ(e.GetDomainNames(three, 0), 0);
    std::vector<SweepBase*> sweeps;
    EXPECT_EQ(e.GetReportSweeps(sweeps, 0, nullptr, 2, false), 0);
    // An empty set of report types is refused, so a caller can't pass it to mean "any type".
    EXPECT_TRUE(e.IsSupportedReportTypes({0}));
    EXPECT_FALSE(e.IsSupportedReportTypes({}));
    EXPECT_FALSE(e.HasContexts());
    EXPECT_EQ(e.GetContextID(L"x"), id::invalidID);
    EXPECT_EQ(e.GetContextName(3), L"");
    EXPECT_FALSE(e.IsExpressionAffectedByMinorEdits(nullptr, L"x"));
    EXPECT_FALSE(e.IsSimContextDataAffectedByMinorEdits(nullptr, SimValueContext(3), 0));
    EXPECT_EQ(e.GetRealValueAtPoint(nullptr), 0.0);
    EXPECT_EQ(e.GetComplexValueAtPoint(nullptr), std::complex<double>(0.0, 0.0));
}

TEST_F(DesignExtractorTest, FunctionNamesByDisplayType)
{
    const OrvelDesignDataExtractor& e = *setup.GetDesignDataExtractor();
    const AString none = rep::GetFunctionName(0);
    const ValueState real(Units::kNoUnit, Units::kUnitless, val::kDB20, val::kDoubleParam);
    const ValueState complex(Units::kNoUnit, Units::kUnitless, val::kDB10, val::kComplexParam);
    // Types 1, 3, 6 and 7 take the names of parameter type 1, types 2 and 5 those of 2, 4, 3 and
    // 5, and type 4 takes all five. The no-function name comes first in the rows for 1, 4, 5 and
    // 6, but not for 2, 3 and 7. Types 0, 8 and -1 add nothing.
    const struct {
        int display;
        const ValueState& state;
        Names expected;
    } cases[] = {
        {1, real, Joined({none}, Conversions(real, {1}))},
        {3, complex, Conversions(complex, {1})},
        {6, real, Joined({none}, Conversions(real, {1}))},
        {7, complex, Conversions(complex, {1})},
        {2, real, Conversions(real, {2, 4, 3, 5})},
        {5, complex, Joined({none}, Conversions(complex, {2, 4, 3, 5}))},
        {4, real, Joined({none}, Conversions(real, {1, 2, 4, 3, 5}))},
        {4, complex, Joined({none}, Conversions(complex, {1, 2, 4, 3, 5}))},
        {0, real, {}},
        {8, real, {}},
        {-1, complex, {}},
    };
    for (const auto& c : cases) {
        Names names{L"kept"};
        const int answer = e.GetFunctionNames(names, c.state, 0, c.display);
        EXPECT_EQ(names, Joined({L"kept"}, c.expected)) << c.display;
        // The answer counts the names that were in the list before, but only if something was
        // added. With display type 0 the list still holds "kept", yet the answer is 0.
        EXPECT_EQ(answer, c.expected.empty() ? 0 : static_cast<int>(names.size())) << c.display;
    }
    // Display type 4 of a real state: the no-function name first, then all five kinds.
    Names names;
    e.GetFunctionNames(names, real, 0, 4);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), none);
    // The no-function name and the names of type 1 alone would make exactly that size, so a larger
    // list proves that the other types added names too.
    EXPECT_GT(names.size(), Conversions(real, {1}).size() + 1);
}

TEST_F(DesignExtractorTest, ValueStatesOfTexts)
{
    OrvelDesignDataExtractor& e = *setup.GetDesignDataExtractor();
    const ValueState plain(Units::GetDefaultUnits(15), 15, 1, 0);
    // Starts with volts and other differing fields, so equality with the plain state shows that
    // the call overwrote them. Unknown text still answers true and gives this plain state.
    ValueState state(Units::kVolt, 3, 0, 2);
    EXPECT_TRUE(e.GetValueStateFromText(L"unknown", state));
    EXPECT_EQ(state, plain);
    ValueState context(Units::kVolt, 3, 0, 2);
    EXPECT_TRUE(e.GetQuantityValueStateInContext(L"V(a)", SimValueContext(3), context));
    EXPECT_EQ(context, plain);

    ASSERT_TRUE(manager.AddOutputVariable(L"gain", L"2*3"));
    ASSERT_TRUE(manager.AddOutputVariable(L"z", L"1+2i"));
    // Output variable names are matched without regard to case: "GAIN" finds "gain". The parameter
    // type follows from the expression, real for 2*3 and complex for 1+2i.
    EXPECT_TRUE(e.GetValueStateFromText(L"GAIN", state));
    EXPECT_EQ(state.GetParameterType(), val::kDoubleParam);
    EXPECT_EQ(state.GetUnitType(), 15);
    EXPECT_TRUE(e.GetValueStateFromText(L"z", state));
    EXPECT_EQ(state.GetParameterType(), val::kComplexParam);

    AString error;
    // The caller owns the parsed value, hence the unique_ptr. On failure the result is null and
    // the error text is filled, as the next parse shows.
    std::unique_ptr<ValueBase> value(e.ParseText(L"gain", Units::kNoUnit, error));
    ASSERT_NE(value, nullptr) << error.UTF8();
    EXPECT_DOUBLE_EQ(value->GetValue(), 6.0);
    EXPECT_EQ(e.ParseText(L"nothing", Units::kNoUnit, error), nullptr);
    EXPECT_FALSE(error.IsEmpty());
    // An output variable naming itself does not recurse.
    ASSERT_TRUE(manager.AddOutputVariable(L"self", L"self+1"));
    std::unique_ptr<ValueBase> self(e.ParseText(L"self", Units::kNoUnit, error));
    // Endless recursion would end the run before this line, so reaching it is the check. Whether
    // the result is null is left open.
    SUCCEED();
}

TEST_F(DesignExtractorTest, SweepVariablesAreTheSetupsAndWithoutSetupReported)
{
    OrvelDesignDataExtractor& e = *setup.GetDesignDataExtractor();
    std::vector<Variable*> variables;
    EXPECT_EQ(e.GetSweepVariables(variables, 0, nullptr), 0);
    EXPECT_TRUE(variables.empty()) << "no domain, no intrinsic variable";

    brv::ScopedAssertCapture asserts;
    // Has a manager but no setup. Each of the four calls below falls back to an empty or plain
    // answer and reports the missing setup.
    OrvelDesignDataExtractor orphan(&manager, nullptr);
    EXPECT_EQ(orphan.GetSweepVariables(variables, 0, nullptr), 0);
    EXPECT_EQ(orphan.GetSolutionDisplayName(), L"");
    ValueState state;
    EXPECT_TRUE(orphan.GetQuantityValueStateInContext(L"x", SimValueContext(3), state));
    AString error;
    EXPECT_EQ(orphan.ParseText(L"x", Units::kNoUnit, error), nullptr);
    // Four reports for four calls: sweep variables, display name, value state and parse.
    // Constructing the extractor reports nothing.
    EXPECT_EQ(asserts.Count("mSimulationSetup", "OrvelDesignDataExtractor"), 4u);

    // The reverse case, a setup but no manager: parsing gives null and the count of reports stays
    // at 4.
    OrvelDesignDataExtractor noManager(nullptr, &setup);
    EXPECT_EQ(noManager.ParseText(L"x", Units::kNoUnit, error), nullptr);
    EXPECT_FALSE(noManager.IsExpressionAffectedByMinorEdits(nullptr, L"x"));
    EXPECT_EQ(asserts.Count(), 4u) << "a setup without a manager's variable is not reported";
}
