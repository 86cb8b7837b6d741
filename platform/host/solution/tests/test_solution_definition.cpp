/*
 * Checks which values a solution definition keeps, by position, in the Data item of its block, and
 * which version a solution names as the closest one with data. The definition cases set data on
 * top of what the constructor was given and read it back by index, so the order of the setter's
 * arguments is part of the stored form.
 */
#include <gtest/gtest.h>

#include "platform/host/solution/BaseSolution.h"
#include "platform/host/solution/HBLNAFreqSolutionDefinition.h"

namespace {

TEST(HBLNAFreqSolutionDefinition, DataItemHoldsTheThreeValuesAndIsReplaced)
{
    CHBLNAFreqSolutionDefinition definition(true, 0.5, false);
    definition.SetData(false, 2.0, true);
    const io::CBlock& block = definition.GetDefinitionBlock();
    ASSERT_EQ(block.Size(), 1u);
    const io::CBlock_func* data = block.FindFunc(AString(L"Data"));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->Size(), 3u);
    // The locals start at values other than the expected ones, so a Query that reports success
    // without writing its output still fails.
    bool groupDelay = true, noise = false;
    double perturbation = 0;
    EXPECT_TRUE((*data)[0].value.Query(groupDelay));
    EXPECT_TRUE((*data)[1].value.Query(perturbation));
    EXPECT_TRUE((*data)[2].value.Query(noise));
    EXPECT_FALSE(groupDelay);
    EXPECT_EQ(perturbation, 2.0);
    EXPECT_TRUE(noise);

    // An empty stored block is taken as it is: no Data item is filled in from defaults.
    io::CBlock stored(AString(L"Definition"));
    CHBLNAFreqSolutionDefinition kept(stored);
    EXPECT_EQ(kept.GetDefinitionBlock().FindFunc(AString(L"Data")), nullptr);
}

TEST(HBLNAFreqSolutionDefinition, HarmonicBalanceDataHoldsHarmonicOptionsAndTones)
{
    CHBLNAFreqSolutionDefinition definition(true, 0.5, false);
    definition.SetHarmonicBalanceData(5, AString(L"opt"), {AString(L"1GHz"), AString(L"f2")});
    const io::CBlock_func* data = definition.GetDefinitionBlock().FindFunc(AString(L"Data"));
    ASSERT_NE(data, nullptr);
    // Harmonic and options come first, then one value per tone, so the second tone, f2, sits at
    // index 3.
    ASSERT_EQ(data->Size(), 4u);
    int harmonic = 0;
    AString options, second;
    EXPECT_TRUE((*data)[0].value.Query(harmonic));
    EXPECT_TRUE((*data)[1].value.Query(options));
    EXPECT_TRUE((*data)[3].value.Query(second));
    EXPECT_EQ(harmonic, 5);
    EXPECT_EQ(options, AString(L"opt"));
    EXPECT_EQ(second, AString(L"f2"));
    EXPECT_EQ(definition.GetDefinitionBlock().Size(), 1u);
}

TEST(BaseSolution, ClosestVersionWithDataIsTheLatestRunOrNone)
{
    BaseSolution solution;
    EXPECT_EQ(solution.GetID(), id::invalidID);
    EXPECT_EQ(solution.GetClosestVersionWithData(), id::invalidID);
    for (long version : {4L, 9L, 2L, 9L}) solution.AddVersionWithData(version);
    EXPECT_EQ(solution.GetClosestVersionWithData(), 9L);
    solution.SetID(7);
    EXPECT_EQ(solution.GetID(), 7L);
}

}  // namespace
