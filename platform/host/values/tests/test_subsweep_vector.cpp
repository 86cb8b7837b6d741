/*
 * Checks that SubsweepVector keeps its entries in the order they were added, each with its
 * variable, and answers nullptr for an index outside 0 to count - 1.
 */
#include <gtest/gtest.h>

#include "platform/host/values/SubsweepVector.h"
#include "platform/host/values/Variable.h"

namespace {

TEST(SubsweepVector, HoldsSubsweepsWithTheirVariables)
{
    Variable pin(AString(L"Pin"), 0.0);
    Sweep sweep(&pin, Units::kNoUnit);
    sweep.AddValue(1, Units::kNoUnit);
    sweep.AddValue(2, Units::kNoUnit);
    SubsweepVector v;
    v.Add(sweep);
    v.Add(sweep, false);
    // Has no sweep behind it, so GetVariable(2) gives nullptr although the entry exists.
    v.Add(Subsweep{AString(L"Loose"), {5}, nullptr});
    ASSERT_EQ(v.GetCount(), 3);
    EXPECT_EQ(v.Get(0)->values, (std::vector<double>{1, 2}));
    EXPECT_TRUE(v.Get(1)->values.empty());
    EXPECT_EQ(v.GetVariable(0), &pin);
    EXPECT_EQ(v.GetVariable(2), nullptr);
    EXPECT_EQ(v.Get(3), nullptr);
    EXPECT_EQ(v.Get(-1), nullptr);
    EXPECT_EQ(v.GetVariable(3), nullptr);
    v.Clear();
    EXPECT_EQ(v.GetCount(), 0);
}

}  // namespace
