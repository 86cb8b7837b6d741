// Solution and derived-data definitions, and the design's derived-data manager handing new
// data of registered solutions to the report framework's hook.
#include <gtest/gtest.h>

#include "platform/host/design/DesignBase.h"
#include "platform/host/solution/DesignDerivedDataManager.h"
#include "platform/host/solution/HBLNAFreqSolutionDefinition.h"

#include <memory>

TEST(Definitions, ClonesCompareAsTheirOriginalsAndKindsStayApart)
{
    const FrequencySolutionDefinition f({1e9, 2e9}, FrequencySolutionDefinition::kAll);
    std::unique_ptr<FrequencySolutionDefinition> copy(f.Clone());
    EXPECT_TRUE(copy->IsSameDefinition(f));
    EXPECT_EQ(copy->GetFrequencies(), (std::vector<double>{1e9, 2e9}));
    // Each of these two differs from f in one part only, first the frequencies and then the sweep
    // kind, so both must take part in the comparison.
    EXPECT_FALSE(FrequencySolutionDefinition({1e9}, FrequencySolutionDefinition::kAll).IsSameDefinition(f));
    EXPECT_FALSE(FrequencySolutionDefinition({1e9, 2e9}, FrequencySolutionDefinition::kAny).IsSameDefinition(f));

    const CHBLNAFreqSolutionDefinition hb(true, 0.5, false);
    std::unique_ptr<CHBLNAFreqSolutionDefinition> hbCopy(hb.Clone());
    EXPECT_TRUE(hbCopy->IsSameDefinition(hb));
    EXPECT_FALSE(CHBLNAFreqSolutionDefinition(true, 0.6, false).IsSameDefinition(hb));
    // Checked in both directions, since each kind has its own comparison and must refuse the
    // other.
    EXPECT_FALSE(hb.IsSameDefinition(FrequencySolutionDefinition()));
    EXPECT_FALSE(FrequencySolutionDefinition().IsSameDefinition(hb));

    const NullDefinition null;
    // NullDefinition serves as both a solution definition and a derived-data definition; the two
    // references test it through each interface.
    const ISolutionDefinition& asSolution = null;
    const IDerivedDataDefinition& asDerived = null;
    EXPECT_TRUE(asSolution.IsSameDefinition(NullDefinition()));
    EXPECT_FALSE(asSolution.IsSameDefinition(f));
    // The order must be strict: a definition that came before its equal would break a map keyed by
    // definitions, such as a variation's instance cache.
    EXPECT_FALSE(asDerived.IsLess(NullDefinition()));
    std::unique_ptr<IClonableDefinition> nullCopy(asDerived.Clone());
    EXPECT_NE(dynamic_cast<NullDefinition*>(nullCopy.get()), nullptr);
}

TEST(Definitions, SweepKindNamesCompareExactlyAndUnknownOnesAreTheDefault)
{
    struct Case {
        const wchar_t* name;
        int kind;
    };
    // The last two cases, a lower-case name and an empty one, expect the fallback kind 1.
    const Case cases[] = {{L"None", 0},        {L"All", 3},          {L"EMDiscreteSweep", 6},
                          {L"EMCircuitEquivalent", 7}, {L"default", 1}, {L"", 1}};
    for (const Case& c : cases) EXPECT_EQ(FrequencySolutionDefinition::SweepKindOfName(AString(c.name)), c.kind) << c.name;
}

TEST(DesignDerivedData, NewDataOfRegisteredSolutionsGoThroughTheHook)
{
    DesignBase design(nullptr, nullptr, AString(L"Amp"));
    DesignDerivedDataManager* manager = design.GetDerivedDataManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(design.GetDerivedDataManager(), manager);

    std::vector<std::pair<long, AString>> handed;
    // A refused solution must not reach the hook either; the size check further down would count
    // any extra call.
    EXPECT_FALSE(manager->OnNewSolution(3, AString(L"w='1'")));  // not registered, no hook
    manager->SetNewSolutionHook([&](long id, const AString& key) { handed.emplace_back(id, key); });
    EXPECT_FALSE(manager->OnNewSolution(3, AString(L"w='1'")));  // not registered
    manager->RegisterSolution(3);
    // A second registration raises the count to 2, yet new data is still handed over once.
    manager->RegisterSolution(3);
    EXPECT_EQ(manager->GetRegistrationCount(3), 2);
    EXPECT_TRUE(manager->OnNewSolution(3, AString(L"w='1'")));
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].first, 3);
    EXPECT_EQ(handed[0].second, AString(L"w='1'"));
    // One call ends the registration although the solution was registered twice.
    manager->UnregisterSolution(3);
    EXPECT_FALSE(manager->IsRegistered(3));
    EXPECT_FALSE(manager->OnNewSolution(3, AString()));
}
