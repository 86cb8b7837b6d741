/*
 * Tests that variation keys compare by content, so that different spellings of one variation find
 * the same map entry.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/host/values/VariationKeyCompare.h"

namespace {

TEST(VariationKeyCompare, SameVariationWhateverTheSpelling)
{
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        bool equal;
    } cases[] = {
        {L"a='1' b='2mm'", L"B='2mm' A='1'", true},  // order and name case
        {L"a='1'", L"a='1.0'", true},                // plain numbers compare as numbers
        {L"a='1' b='2mm'", L"a='1' b='3mm'", false},
        {L"a='1'", L"a='1' b='2'", false},
        {L"", L"", true},
        {L"a='1", L"a='1", true},  // malformed: compared as text
        {L"a='1", L"a='2", false},
    };
    for (const auto& c : cases) {
        const VariationKeyCompare a{AString(c.a)}, b{AString(c.b)};
        EXPECT_EQ(a == b, c.equal) << AString(c.a).UTF8() << " | " << AString(c.b).UTF8();
        // A map treats two keys as equal when neither is less than the other, so the ordering must
        // agree with operator== in each row.
        EXPECT_EQ(!(a < b) && !(b < a), c.equal);
    }
    // Stored under one order of entries, found under the other.
    std::map<VariationKeyCompare, int> map{{VariationKeyCompare(AString(L"x='2' y='1'")), 7}};
    EXPECT_EQ(map.count(VariationKeyCompare(AString(L"y='1' x='2'"))), 1u);
}

}  // namespace
