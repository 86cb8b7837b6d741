#include <gtest/gtest.h>

#include "platform/host/core/StringTable.h"
#include "resources/ModuleStringTable.h"

// The table registers itself when the module is loaded; no call is needed.
TEST(ModuleStrings, RegisteredAtLoad) {
    EXPECT_EQ(LoadStringById(34509),
              L"You must set up an analysis first.\n\nClick OK to create a new solution setup.\n\n");
    EXPECT_EQ(LoadStringById(38602), L"Invalid Name or Name has already been used.");
    EXPECT_EQ(LoadStringById(38643), L"Invalid value, only a number is accepted. ");  // trailing blank kept
    EXPECT_EQ(LoadStringById(60581), L"+-");
    EXPECT_EQ(LoadStringById(38588), L"The selected material \u2018%s\u2019 is not a valid metal material.");
    EXPECT_EQ(FormatResString(38581, AString(L"Er")), L"'Er' is empty.");
    RegisterModuleStringTable();  // a second registration changes nothing
    EXPECT_EQ(LoadStringById(55516), L"Not implemented.");
}

// Unloading the module takes its table away, and only its own: a table of the same
// owner registered from other entries stays.
TEST(ModuleStrings, UnregisteredAtUnload) {
    static const StringTableEntry other[] = {{55516, L"other table"}, {1, L"kept"}};
    RegisterStringTable("Tarvic", other, std::size(other));
    UnregisterModuleStringTable();
    EXPECT_EQ(LoadStringById(38602), L"");
    EXPECT_EQ(LoadStringById(55516), L"other table");
    UnregisterModuleStringTable();  // a second time changes nothing
    RegisterModuleStringTable();
    EXPECT_EQ(LoadStringById(38602), L"Invalid Name or Name has already been used.");
    UnregisterStringTable(other);
    EXPECT_EQ(LoadStringById(1), L"");
    EXPECT_EQ(LoadStringById(55516), L"Not implemented.");
}
