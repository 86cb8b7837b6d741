/*
 * Registers two tables of numbered strings that share an id, then checks lookup, formatting and
 * removal by table name. The table registered later hides the other's entry for the shared id, and
 * unregistering it brings that entry back.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "platform/host/core/StringTable.h"

TEST(StringTable, LookupOverrideAndUnregister) {
    static const StringTableEntry host[] = {{3323, L"<>"}, {1148, L"Invalid value: %s"}, {7, L"host"}};
    static const StringTableEntry mine[] = {{7, L"mine"}, {8, L"first"}, {8, L"second"}};
    RegisterStringTable("test-host", host, std::size(host));
    RegisterStringTable("test-module", mine, std::size(mine));

    AString text = L"junk";
    EXPECT_TRUE(LoadResString(text, 3323));
    EXPECT_EQ(text, L"<>");
    EXPECT_EQ(LoadStringById(7), L"mine");   // the later table is searched first
    EXPECT_EQ(LoadStringById(8), L"first");  // within a table the first entry of an id counts
    EXPECT_EQ(FormatResString(1148, AString(L"1x")), L"Invalid value: 1x");
    // A failed lookup empties the text, which still held "<>" here.
    EXPECT_FALSE(LoadResString(text, 999999));
    EXPECT_EQ(text, L"");

    UnregisterStringTable("test-module");
    EXPECT_EQ(LoadStringById(7), L"host");
    UnregisterStringTable("test-host");
    EXPECT_FALSE(LoadResString(text, 3323));
}
