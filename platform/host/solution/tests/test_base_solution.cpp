// The solution base: its owned variation table keyed by (design-variation key, version),
// versions with data and the alias version, the listings, validity and its definition block.
#include <gtest/gtest.h>

#include "platform/host/solution/BaseSolution.h"
#include "platform/host/solution/SimulationSetup.h"
#include "platform/host/solution/SolutionVariation.h"
#include "platform/host/values/VariableValues.h"

namespace {

// A variation that counts the living ones.
struct CountedVariation : BaseSolutionVariation {
    // Raised by the constructor and lowered by the destructor, so a leaked or doubly deleted
    // variation shows up as a wrong count.
    static int living;
    CountedVariation(BaseSolution* solution, const wchar_t* key, long version)
        : BaseSolutionVariation(solution, AString(key), version)
    {
        ++living;
    }
    ~CountedVariation() override { --living; }
};
int CountedVariation::living = 0;

TEST(BaseSolution, VariationTableAndVersions)
{
    CountedVariation::living = 0;
    {
        // The inner block ends the life of the solution and its variations before the last count
        // is checked.
        BaseSimulationSetup setup(nullptr, 4, 0);
        setup.SetName(AString(L"HB1"));
        BaseSolution solution(&setup, 11, 3);
        solution.SetName(AString(L"Sweep"));
        EXPECT_EQ(solution.GetGlobalSolutionName(), AString(L"HB1 : Sweep"));
        // With no variation added yet, no version has data.
        EXPECT_EQ(solution.GetClosestVersionWithData(), id::invalidID);

        ASSERT_TRUE(solution.AddVariation(new CountedVariation(&solution, L"a='1'", 0)));
        ASSERT_TRUE(solution.AddVariation(new CountedVariation(&solution, L"b='2'", 2)));
        ASSERT_TRUE(solution.AddVariation(new CountedVariation(&solution, L"a='1'", 2)));
        // Lives on the stack, so the solution must not take it over: deleting it would be an
        // error.
        CountedVariation twin(&solution, L"a='1'", 2);
        EXPECT_FALSE(solution.AddVariation(&twin));  // the index is taken: stays the caller's
        BaseSolution other;
        // Its key and version are free here; it is refused because it belongs to another solution.
        CountedVariation foreign(&other, L"c", 0);
        EXPECT_FALSE(solution.AddVariation(&foreign));

        // Data at versions 0 and 2, current version 3.
        EXPECT_EQ(solution.GetClosestVersionWithData(), 2);
        // The lookup is exact: this key exists at versions 0 and 2, and neither is given in place
        // of 1.
        EXPECT_EQ(solution.GetBaseSolutionVariation(AString(L"a='1'"), 1), nullptr);
        EXPECT_EQ(solution.GetBaseSolutionVariation(AString(L"zz"), 2), nullptr);
        BaseSolutionVariation* a2 = solution.GetBaseSolutionVariation(AString(L"a='1'"), 2);
        ASSERT_NE(a2, nullptr);
        EXPECT_EQ(solution.GetBestVariation(AString(L"a='1'")), a2);
        EXPECT_EQ(solution.CreateSolutionVariation(AString(L"a='1'"), 2), a2);  // no second one

        std::list<AString> keys;
        // An invalidID version lists the keys of all versions: three variations give two keys, as
        // a='1' is stored at both 0 and 2.
        solution.GetAvailableVariations(keys, id::invalidID);
        EXPECT_EQ(keys, (std::list<AString>{AString(L"a='1'"), AString(L"b='2'")}));  // each once
        std::vector<VariationIDIndex> indexes;
        solution.GetAvailableVariations(indexes, 2);
        EXPECT_EQ(indexes.size(), 2u);

        // The alias version stands for the current one while it is the closest with data.
        solution.SetAliasVersion(7);
        EXPECT_EQ(solution.GetReportedVersion(), 3);  // current 3 holds no data
        // Once the current version is 2, which is also the closest with data, the alias 7 is
        // reported in its place, and 7 resolves back to 2. A number that is not the alias, such as
        // 0, resolves to itself.
        solution.SetVersionID(2);
        EXPECT_EQ(solution.GetReportedVersion(), 7);
        EXPECT_EQ(solution.ResolveReportedVersion(7), 2);
        EXPECT_EQ(solution.ResolveReportedVersion(0), 0);

        std::list<AString> current, others;
        // The current version is now 2, so a='1' and b='2' at version 2 are current, and a='1' at
        // version 0 is the one left over. The leftover is listed as a packed full key: setup 4,
        // solution 11, version 0.
        solution.ListCurrentVariations(current, others);
        ASSERT_EQ(current.size(), 2u);
        ASSERT_EQ(others.size(), 1u);
        SolutionVariationKey unpacked;
        ASSERT_TRUE(unpacked.Unpack(others.front()));
        EXPECT_EQ(unpacked, SolutionVariationKey(4, AString(L"a='1'"), 11, 0));

        // b='2' has data at version 2 only, so it is found when no version is given and not found
        // at version 0.
        EXPECT_TRUE(solution.HasValidSolutionData(AString(L"b='2'"), id::invalidID));
        EXPECT_FALSE(solution.HasValidSolutionData(AString(L"b='2'"), 0));
        // Invalidating the solution is enough to make its variations' data invalid, although none
        // of them was invalidated itself.
        solution.Invalidate();
        EXPECT_FALSE(solution.HasValidSolutionData(AString(L"b='2'"), 2));
        solution.ResetOverrideIsValid();
        EXPECT_TRUE(solution.IsValid());

        // Made by the solution itself and therefore not a CountedVariation; it does not enter the
        // count below.
        BaseSolutionVariation* made = solution.CreateSolutionVariation(AString(L"c"), 3);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetSolution(), &solution);
        EXPECT_TRUE(solution.DeleteVariation(AString(L"c"), 3));
        EXPECT_FALSE(solution.DeleteVariation(AString(L"c"), 3));
        EXPECT_EQ(CountedVariation::living, 5);  // three owned, twin, foreign
    }
    EXPECT_EQ(CountedVariation::living, 0);  // the owned ones went with their solution
}

TEST(BaseSolution, DefinitionBlock)
{
    BaseSolution original(nullptr, 21, 5);
    // The values set differ from a default solution's, so the copy can only match by reading them
    // from the block.
    original.SetName(AString(L"Alt 1"));
    original.SetAliasVersion(9);
    io::CBlock block{original.GetBlockDefinitionName()};
    ASSERT_TRUE(original.WriteDefinitionBlock(block));
    EXPECT_EQ(block.Name(), AString(L"Solution21"));

    BaseSolution copy;
    EXPECT_EQ(copy.ReadDefinitionBlock(block), io::kReadOK);
    EXPECT_EQ(copy.GetID(), 21);
    EXPECT_EQ(copy.GetVersionID(), 5);
    EXPECT_EQ(copy.GetAliasVersion(), 9);
    EXPECT_EQ(copy.GetName(), AString(L"Alt 1"));

    // The ID is usable but the version is a text that is no number. Only the version is dropped:
    // it stays at the default 0, while the ID 3 is taken.
    io::CBlock damaged{AString(L"Solution3")};
    damaged << io::CBlock_named_value(AString(L"ID"), io::CBlock_value(3L))
            << io::CBlock_named_value(AString(L"VersionID"), io::CBlock_value(AString(L"x")));
    BaseSolution partial;
    EXPECT_EQ(partial.ReadDefinitionBlock(damaged), io::kReadPartDropped);
    EXPECT_EQ(partial.GetID(), 3);
    EXPECT_EQ(partial.GetVersionID(), 0);

    // A block without items is answered with kReadMissing, and the solution keeps the ID it had.
    BaseSolution untouched(nullptr, 8, 1);
    EXPECT_EQ(untouched.ReadDefinitionBlock(io::CBlock{AString(L"Solution")}), io::kReadMissing);
    EXPECT_EQ(untouched.GetID(), 8);
}

}  // namespace
