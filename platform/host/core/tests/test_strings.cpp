/*
 * Pins down how AString and the i18n helpers behave: conversion to and from UTF-8, comparison with
 * and without case, slicing, splitting, wildcard matching, number parsing and printf-style
 * formatting. The tests share no state, and several walk a table of cases in a loop, printing the
 * case's text in UTF-8 when a check fails. Output variables often start with a marker value, so
 * that both an unwanted write and a missing one show up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/host/core/AString.h"
#include "platform/host/core/I18n.h"

TEST(AString, Utf8RoundTripAndBadBytes) {
    // U+1F600 takes four bytes in UTF-8, the longest form, and a surrogate pair where wchar_t has
    // 16 bits.
    const AString s(L"Gain \u00e9\u03a9\u4e2d\U0001F600");
    EXPECT_EQ(AString::FromUTF8(s.UTF8()), s);
    EXPECT_EQ(AString("caf\xc3\xa9"), AString(L"caf\u00e9"));
    // Each bad or truncated sequence gives one replacement character; nothing is lost after it.
    EXPECT_EQ(AString::FromUTF8("a\xff" "b"), AString(L"a\ufffdb"));
    // E4 announces three bytes but only two follow the a; the cut-off run becomes one U+FFFD, not
    // one per byte.
    EXPECT_EQ(AString::FromUTF8("a\xe4\xb8"), AString(L"a\ufffd"));
    // C0 AF would be a two-byte spelling of the slash; it must not decode to one.
    EXPECT_EQ(AString::FromUTF8("\xc0\xaf" "x"), AString(L"\ufffdx"));  // overlong
    AString t;
    t.assign("name", i18n::eUTF8);
    EXPECT_EQ(t, L"name");
    EXPECT_EQ(i18n::CStr(AString(L"\u00b5m")), "\xc2\xb5m");
    EXPECT_EQ(i18n::AStr("\xc2\xb5m"), AString(L"\u00b5m"));
}

TEST(AString, TrimCaseAndCompare) {
    AString s(L" \t name \r\n");
    EXPECT_EQ(s.Trim(), L"name");
    EXPECT_EQ(AString(L"   ").Trim(), L"");
    EXPECT_EQ(AString(L"MiXed\u00c9").Upper(), L"MIXED\u00c9");
    // Here a letter outside ASCII has to change, which the Upper check above does not ask for.
    EXPECT_EQ(AString(L"MiXed\u00c9").Lower(), L"mixed\u00e9");
    EXPECT_EQ(AString(L"Port1").CompareNoCase(L"PORT1"), 0);
    EXPECT_LT(AString(L"abc").CompareNoCase(L"ABD"), 0);
    EXPECT_GT(AString(L"abcd").CompareNoCase(L"ABC"), 0);
    EXPECT_LT(AString(L"B").Compare(L"a"), 0);  // exact compare: upper case first
    // Keys that differ only in case are one key to this comparator, so the second assignment
    // overwrites 1 with 2.
    std::map<AString, int, AStringLessNoCase> m;
    m[L"Tone"] = 1;
    m[L"TONE"] = 2;
    EXPECT_EQ(m.size(), 1u);
    EXPECT_EQ(m[L"tone"], 2);
    // The hash has to ignore case just as the equality does; otherwise Ab and aB could land in
    // different buckets and the lookup would miss.
    std::unordered_map<AString, int, AStringHashNoCase, AStringEqualNoCase> h;
    h[L"Ab"] = 1;
    EXPECT_EQ(h.count(L"aB"), 1u);
    std::map<AString, int> exact{{L"b", 1}, {L"a", 2}};
    EXPECT_EQ(exact.begin()->first, L"a");
}

TEST(AString, PiecesFindInsertReplace) {
    // Positions: V 0, ( 1, out 2 to 4, comma 5, in 6 and 7, ) 8.
    AString s(L"V(out,in)");
    EXPECT_EQ(s.Left(1), L"V");
    EXPECT_EQ(s.Right(3), L"in)");
    EXPECT_EQ(s.Mid(2, 3), L"out");
    // Ranges are clamped: a start past the end or a negative count gives an empty text, a count
    // beyond the length the whole text.
    EXPECT_EQ(s.Mid(20), L"");
    EXPECT_EQ(s.Left(-2), L"");
    EXPECT_EQ(s.Right(100), s);
    EXPECT_EQ(s.Find(L','), 5);
    EXPECT_EQ(s.Find(L"in"), 6);
    EXPECT_EQ(s.Find(L"in", 7), -1);
    EXPECT_EQ(s.Find(L"x", 100), -1);
    EXPECT_EQ(s.FindNoCase(L"OUT"), 2);
    EXPECT_EQ(s.ReverseFind(L'n'), 7);
    AString t(L"a.b.c");
    EXPECT_EQ(t.Replace(L".", L"::"), 2);
    EXPECT_EQ(t, L"a::b::c");
    // An empty search text would match everywhere without moving on; it counts as no match.
    EXPECT_EQ(t.Replace(L"", L"x"), 0);
    AString u(L"aa");
    EXPECT_EQ(u.Replace(L"a", L"aa"), 2);  // replacement text is not searched again
    EXPECT_EQ(u, L"aaaa");
    AString v(L"ac");
    // Positions are clamped too: "ac" becomes "abc", then 100 means the end ("abcd") and -5 the
    // start ("_abcd").
    v.Insert(1, L"b").Insert(100, L"d").Insert(-5, L"_");
    EXPECT_EQ(v, L"_abcd");
    EXPECT_EQ(AString(L"x") + "y" + L"z" + AString(L"w") + L'!', L"xyzw!");
}

TEST(AString, TokenizeAndSplit) {
    // With flags 0 each delimiter ends a token, so the closing bracket of "S(a,b)" leaves an empty
    // fourth one and an empty text still gives one. With kSkipEmptyTokens runs of delimiters
    // collapse and blanks alone give none.
    struct Case {
        const wchar_t* text;
        const wchar_t* delims;
        int flags;
        std::vector<AString> want;
    } cases[] = {
        {L"def;inst(pin)", L"()", 0, {L"def;inst", L"pin", L""}},
        {L"S(a,b)", L"(,)", 0, {L"S", L"a", L"b", L""}},
        {L"1e9,1e-20,fmax", L",", 0, {L"1e9", L"1e-20", L"fmax"}},
        {L"", L",", 0, {L""}},
        {L"  NPORT =  2\t", L" =\t", AString::kSkipEmptyTokens, {L"NPORT", L"2"}},
        {L"   ", L" ", AString::kSkipEmptyTokens, {}},
    };
    for (const Case& c : cases) {
        // Tokens are appended after what the vector holds, while the return value counts just the
        // new ones.
        std::vector<AString> tokens{L"kept"};
        const int n = AString(c.text).TokenizeString(c.delims, tokens, c.flags);
        EXPECT_EQ(n, static_cast<int>(c.want.size())) << AString(c.text).UTF8();
        std::vector<AString> want{L"kept"};
        want.insert(want.end(), c.want.begin(), c.want.end());
        EXPECT_EQ(tokens, want) << AString(c.text).UTF8();
    }
    EXPECT_EQ(AString(L"a::b::").Split(L"::"), (std::vector<AString>{L"a", L"b", L""}));
    EXPECT_EQ(AString::Join({L"a", L"b", L"c"}, L"\\\\"), L"a\\\\b\\\\c");
}

TEST(AString, WildcardMatch) {
    // A star takes any run, even an empty one, and ? exactly one character. In "mississippi" the
    // first star must pass over the s at 2, 3 and 5 before "sip" fits at 6.
    struct Case {
        const wchar_t* text;
        const wchar_t* pattern;
        bool exact;
        bool nocase;
    } cases[] = {
        {L"vspwl", L"?spwl", true, true},
        {L"vSPWL", L"?spwl", false, true},
        {L"spwl", L"?spwl", false, false},
        {L"IQch1", L"IQ*", true, true},
        {L"V(a)", L"*(*)", true, true},
        {L"", L"*", true, true},
        {L"", L"?", false, false},
        {L"abc", L"a*c*", true, true},
        {L"aXbXc", L"a*b*c", true, true},
        {L"mississippi", L"*sip*i", true, true},
        {L"dB", L"db", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AString(c.text).Match(c.pattern), c.exact) << AString(c.text).UTF8() << " " << AString(c.pattern).UTF8();
        EXPECT_EQ(AString(c.text).MatchNoCase(c.pattern), c.nocase) << AString(c.text).UTF8();
    }
    std::vector<AString> caps;
    // Each star yields one capture, in pattern order and without the literal text around it.
    ASSERT_TRUE(AString(L"MCS(gamma=0.5-j0.3 gain=10dB mismatch=1.2)").Match(L"*(gamma=* gain=* mismatch=*)", caps, true));
    EXPECT_EQ(caps, (std::vector<AString>{L"MCS", L"0.5-j0.3", L"10dB", L"1.2"}));
    caps.clear();
    ASSERT_TRUE(AString(L"RHOL(gamma=0.1 gain=3)").Match(L"*(gamma=* gain=*)", caps, true));
    EXPECT_EQ(caps, (std::vector<AString>{L"RHOL", L"0.1", L"3"}));
    caps.clear();
    // The text has no "gamma=", so the match fails and no partial capture is handed out, not even
    // GPCS.
    EXPECT_FALSE(AString(L"GPCS(gain=2)").Match(L"*(gamma=* gain=*)", caps, true));
    EXPECT_TRUE(caps.empty());
    // Stars in the text are plain characters; only those in the pattern are special.
    ASSERT_TRUE(AString(L"a**b").Match(L"a*", caps));
    EXPECT_EQ(caps, (std::vector<AString>{L"**b"}));
}

TEST(AString, NumbersAndLabels) {
    // The whole text must be a decimal number, with blanks allowed around it. An exponent without
    // digits, "nan" and hexadecimal are refused, while 1e999 overflows to infinity and still
    // counts as a number.
    struct Case {
        const wchar_t* text;
        bool plain;
        double value;
    } cases[] = {
        {L"50", true, 50}, {L" -1.5e3 ", true, -1500}, {L"+.5", true, 0.5}, {L"1e", false, 0},
        {L"1GHz", false, 0}, {L"", false, 0}, {L".", false, 0}, {L"1e-20", true, 1e-20},
        {L"nan", false, 0}, {L"0x10", false, 0}, {L"1e999", true, HUGE_VAL},
    };
    for (const Case& c : cases) {
        // A refused text must leave the output at -7; starting from 0 would hide a stray write.
        double v = -7;
        EXPECT_EQ(AString(c.text).IsNumber(v), c.plain) << AString(c.text).UTF8();
        EXPECT_EQ(AString(c.text).IsNumber(), c.plain);
        if (c.plain) EXPECT_EQ(v, c.value);
        else EXPECT_EQ(v, -7);
    }
    double v = 0;
    AString unit;
    EXPECT_TRUE(AString(L"1e9Hz").IsNumber(v, unit));
    EXPECT_EQ(v, 1e9);
    EXPECT_EQ(unit, L"Hz");
    // Blanks between number and unit, and after the unit, are dropped.
    EXPECT_TRUE(AString(L" 3 dB ").IsNumber(v, unit));
    EXPECT_EQ(unit, L"dB");
    EXPECT_TRUE(AString(L"2").IsNumber(v, unit));
    EXPECT_EQ(unit, L"");
    EXPECT_FALSE(AString(L"GHz").IsNumber(v, unit));

    long l = 0;
    EXPECT_TRUE(AString(L"42").IsNumber(l, 10));
    EXPECT_EQ(l, 42);
    EXPECT_TRUE(AString(L"-ff").IsNumber(l, 16));
    EXPECT_EQ(l, -255);
    EXPECT_FALSE(AString(L"4.2").IsNumber(l, 10));
    // About 1e20, beyond the 9.2e18 a 64-bit long can hold; refused without touching l, which
    // stays at -255 from "-ff".
    EXPECT_FALSE(AString(L"99999999999999999999").IsNumber(l, 10));
    EXPECT_FALSE(AString(L"-").IsNumber(l, 10));
    EXPECT_EQ(l, -255);
    int i = 0;
    // Fits a 64-bit long but not an int, whose limit is 2147483647, so the int form needs its own
    // range check.
    EXPECT_FALSE(AString(L"3000000000").IsNumber(i, 10));
    EXPECT_TRUE(AString(L"-2147483648").IsNumber(i, 10));
    EXPECT_EQ(i, -2147483647 - 1);

    EXPECT_TRUE(AString(L"Setup_1").IsLabel());
    EXPECT_TRUE(AString(L"_x").IsLabel());
    EXPECT_FALSE(AString(L"1abc").IsLabel());
    EXPECT_FALSE(AString(L"a b").IsLabel());
    EXPECT_FALSE(AString(L"").IsLabel());
    EXPECT_FALSE(AString(L"a,b").IsLabel());
}

TEST(AString, Format) {
    EXPECT_EQ(AString::Format("Z%d = %s", 1, AString(L"50 + j0")), L"Z1 = 50 + j0");
    EXPECT_EQ(AString::Format(L"%s(%s,%s)", AString(L"S"), L"p1", "p2"), L"S(p1,p2)");
    EXPECT_EQ(AString::Format("%s%d%d", std::wstring(L"S"), 1, 2), L"S12");
    EXPECT_EQ(AString::Format("Probe Frequency = %f", 1.5e9), L"Probe Frequency = 1500000000.000000");
    EXPECT_EQ(AString::Format("%-6s|%5.2f|%x|%c|%%|%05d", "ab", 3.14159, 255u, L'\u03a9', 42), L"ab    | 3.14|ff|\u03a9|%|00042");
    EXPECT_EQ(AString::Format("%.15g", 0.1), L"0.1");
    EXPECT_EQ(AString::Format("%*d", 4, 7), L"   7");
    EXPECT_EQ(AString::Format("%ld %lu %lld %I64d %ls", 5L, 6UL, -7LL, 8LL, L"w"), L"5 6 -7 8 w");
    // Missing or mismatched arguments never read past the list.
    EXPECT_EQ(AString::Format("%s-%d-%f"), L"-0-0.000000");
    // The argument is converted by its real type, so 2.9 is cut to 2 instead of having its bits
    // read as an int.
    EXPECT_EQ(AString::Format("%d", 2.9), L"2");
    // An unknown conversion and a lone percent sign at the end are copied as they stand.
    EXPECT_EQ(AString::Format("%q and %"), L"%q and %");
    EXPECT_EQ(AString::Format("%s", AString(L"\u00b5")), L"\u00b5");
    EXPECT_EQ(AString::Format("%.2s", "abc"), L"ab");
    // 1e300 has 301 digits before the point; the point and six decimals make 308.
    EXPECT_EQ(AString::Format("%f", 1e300).size(), 308u);
    EXPECT_EQ(i18n::MakeNumberString("%-g", 1e9), L"1e+09");
    // At 15 digits the value rounds to 0.300000000000000, and the g conversion drops the trailing
    // zeros.
    EXPECT_EQ(i18n::MakeNumberString("%-.15g", 0.30000000000000004), L"0.3");
}

TEST(I18n, ParseName) {
    // A name splits only if something precedes the final digits and they fit a long. Otherwise the
    // base is the whole name and the number 0.
    struct Case {
        const wchar_t* name;
        bool ok;
        const wchar_t* base;
        long number;
    } cases[] = {
        {L"source12", true, L"source", 12}, {L"V1", true, L"V", 1}, {L"Port", false, L"Port", 0},
        {L"123", false, L"123", 0}, {L"", false, L"", 0}, {L"a0", true, L"a", 0},
        {L"x99999999999999999999999", false, L"x99999999999999999999999", 0},
    };
    for (const Case& c : cases) {
        AString base = L"junk";
        long n = -1;
        EXPECT_EQ(i18n::ParseName(c.name, base, n), c.ok) << AString(c.name).UTF8();
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(n, c.number);
    }
}
