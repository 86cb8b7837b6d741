// Room for large texts: the content stays, the room is there, and a text with room enough
// keeps its buffer.
#include <gtest/gtest.h>

#include "platform/host/core/LargeText.h"

namespace {

TEST(LargeText, RoomKeepsTheContentSmallAndLarge)
{
    for (size_t extra : {size_t(10), size_t(1) << 20, size_t(3) << 20}) {
        AString text(L"netlist \u00e9");
        ReserveTextRoom(text, extra);
        EXPECT_EQ(text, AString(L"netlist \u00e9")) << extra;
        EXPECT_GE(text.capacity() - text.size(), extra) << extra;
        // Filling the room moves nothing.
        const wchar_t* buffer = text.data();
        text.append(extra, L'x');
        EXPECT_EQ(text.data(), buffer) << extra;
        EXPECT_EQ(text.size(), 9 + extra) << extra;
        EXPECT_EQ(AString(text.substr(0, 10)), AString(L"netlist \u00e9x")) << extra;
    }
}

TEST(LargeText, GrowingByLittleStepsDoubles)
{
    AString text;
    size_t grown = 0;
    const wchar_t* buffer = nullptr;
    for (int i = 0; i < 200000; ++i) {
        ReserveTextRoom(text, 64);
        if (text.data() != buffer) ++grown;
        buffer = text.data();
        text += L"R1 a b 50\n";
    }
    EXPECT_EQ(text.size(), 2000000u);
    EXPECT_LT(grown, 40u);  // by doubling: a few dozen buffers for two million characters
    EXPECT_EQ(AString(text.substr(text.size() - 10)), AString(L"R1 a b 50\n"));
}

}  // namespace
