/*
 * Checks the shared table of quantity names: a name in either case leads through Find to an entry
 * holding its category, index and complex mark, and an unknown name gives null.
 */
#include "engine/QuantityNameTable.h"

#include <gtest/gtest.h>

namespace {

struct LookupCase {
    const wchar_t* name;
    bool found;
    int category, index, complex;
};

TEST(QuantityNameTable, LooksNamesUpWithoutRegardToCase)
{
    // "in" and "IR" both lead to category 5, index 11, so two names may share one position. The
    // zeros in the rows with found false are never compared, because the loop skips a null entry.
    const LookupCase cases[] = {
        {L"VSWR", true, 1, 3, 0},     {L"vswr", true, 1, 3, 0},    {L"no", true, 5, 10, 0},
        {L"NO", true, 5, 10, 0},      {L"in", true, 5, 11, 0},     {L"IR", true, 5, 11, 0},
        {L"S", true, 0, 6, 1},        {L"gdzout", true, 6, 8, 0},  {L"TF", true, 0, 1, 1},
        {L"SSBIEEENF", true, 5, 13, 1}, {L"B1", true, 2, 1, 0},    {L"S21", false, 0, 0, 0},
        {L"", false, 0, 0, 0},        {L"Noise Output", false, 0, 0, 0},
    };
    const QuantityNameTable& table = QuantityNameTable::Instance();
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(AString(c.name).UTF8());
        const QuantityNameEntry* e = table.Find(c.name);
        ASSERT_EQ(e != nullptr, c.found);
        if (!e) continue;
        EXPECT_EQ(e->category, c.category);
        EXPECT_EQ(e->index, c.index);
        EXPECT_EQ(e->complex, c.complex);
    }
}

TEST(QuantityNameTable, SixtySixRowsMakeSixtyFiveEntries)
{
    // "No" is "NO" without regard to case; "In" is a name of its own.
    EXPECT_EQ(QuantityNameTable::Instance().Size(), 65u);
    EXPECT_EQ(&QuantityNameTable::Instance(), &QuantityNameTable::Instance());
}

} // namespace
