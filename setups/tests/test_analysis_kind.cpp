/*
 * Checks that GetAnalysisKindName maps the integer codes 0 to 10 to their fixed names and answers
 * UNKNOWN for codes outside that range.
 */
#include <gtest/gtest.h>

#include <climits>

#include "setups/AnalysisKind.h"

TEST(AnalysisKind, NamesInCodeOrder) {
    const struct {
        int code;
        const wchar_t* name;
    } rows[] = {
        {0, L"HB"},  {1, L"TRAN"},     {2, L"AC"},  {3, L"DC"},  {4, L"LNA"},      {5, L"OP"},
        {6, L"TV_NOISE"}, {7, L"OSC"}, {8, L"PXF"}, {9, L"ENVELOPE"}, {10, L"UNKNOWN"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(GetAnalysisKindName(row.code), AString(row.name)) << row.code;
    EXPECT_EQ(GetAnalysisKindName(kAnalysisOSC), L"OSC");
}

TEST(AnalysisKind, CodesOutsideTheTableNameUnknown) {
    // -1 and 11 are the nearest codes on either side of the table.
    for (int code : {-1, 11, 100, INT_MIN, INT_MAX})
        EXPECT_EQ(GetAnalysisKindName(code), L"UNKNOWN") << code;
}
