/*
 * Takes one server through a fixed sequence in which each expected number rests on the calls
 * before it.
 */
#include <gtest/gtest.h>

#include "platform/host/core/IDServer.h"

TEST(IDServer, HandsOutIncreasingIdsAndComesBackToAStoredOne)
{
    BrevixIDServer ids;
    EXPECT_EQ(ids.FetchNextUniqueID(), 1);
    EXPECT_EQ(ids.FetchNextUniqueID(), 1);  // fetching takes nothing
    EXPECT_EQ(ids.NewUniqueID(), 1);
    EXPECT_EQ(ids.NewUniqueID(), 2);

    io::CBlock stored(L"IDServer");
    // The stored number counts as used, so 6 in the block makes 7 the next id.
    stored << io::CBlock_named_value(AString(L"NextUniqueID"), io::CBlock_value(6L));
    EXPECT_TRUE(ids.ResetNextUniqueID(stored));
    EXPECT_EQ(ids.FetchNextUniqueID(), 7);
    EXPECT_EQ(ids.NewUniqueID(), 7);

    // Without a usable item the server stays where it is.
    for (const io::CBlock_value& bad : {io::CBlock_value(L"6"), io::CBlock_value(-3L), io::CBlock_value(2.5)}) {
        io::CBlock block(L"IDServer");
        block << io::CBlock_named_value(AString(L"NextUniqueID"), bad);
        EXPECT_FALSE(ids.ResetNextUniqueID(block));
    }
    EXPECT_FALSE(ids.ResetNextUniqueID(io::CBlock(L"IDServer")));
    // The answer is 8 because 7 was taken above and the rejected blocks changed nothing.
    EXPECT_EQ(ids.FetchNextUniqueID(), 8);
}
