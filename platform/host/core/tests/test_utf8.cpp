/*
 * Checks the UTF-8 encoder and decoder at their edges: the bytes for each encoded length, the
 * replacement of values that are not Unicode, and the number of U+FFFD a malformed sequence
 * yields. Both Resync modes must agree on well-formed text, so the table gives one expected text
 * for each mode.
 */
#include "platform/host/core/Utf8.h"

#include <gtest/gtest.h>

namespace {

using utf8::Resync;

TEST(Utf8, EncodesEachLengthAndReplacesWhatIsNotUnicode)
{
    EXPECT_EQ(utf8::Encode(L"A\u00E9\u20AC\U0001F600"), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    std::wstring bad;
    // Both values need a 32-bit wchar_t to arrive unchanged; each becomes one EF BF BD.
    bad.push_back(static_cast<wchar_t>(0xD800));
    bad.push_back(static_cast<wchar_t>(0x110000));
    EXPECT_EQ(utf8::Encode(bad), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8, DecodesWhatItEncodes)
{
    const std::wstring text = L"x\u0080\u07FF\u0800\uFFFD\U00010000\U0010FFFF";
    for (Resync r : {Resync::kSequence, Resync::kNextLead})
        EXPECT_EQ(utf8::Decode(utf8::Encode(text), r), text);
}

TEST(Utf8, MalformedInputAndWhereDecodingResumes)
{
    // The modes part only in the last row: kSequence replaces C0 80 once and each leftover 80
    // once, three in all, while kNextLead skips to y after one.
    struct Case { const char* in; const wchar_t* sequence; const wchar_t* nextLead; };
    const Case cases[] = {
        {"a\xC3", L"a\uFFFD", L"a\uFFFD"},                          // truncated at the end
        {"\xE2\x82x", L"\uFFFDx", L"\uFFFDx"},                      // truncated before a character
        {"\x80\x80", L"\uFFFD\uFFFD", L"\uFFFD\uFFFD"},             // stray continuation bytes
        {"\xFF" "a", L"\uFFFD" "a", L"\uFFFD" "a"},                 // not a lead byte
        {"\xC0\xAF", L"\uFFFD", L"\uFFFD"},                         // overlong
        {"\xED\xA0\x80x", L"\uFFFDx", L"\uFFFDx"},                  // surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD", L"\uFFFD"},                 // beyond U+10FFFF
        {"\xC0\x80\x80\x80y", L"\uFFFD\uFFFD\uFFFDy", L"\uFFFDy"},  // extra continuation bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(utf8::Decode(c.in, Resync::kSequence), c.sequence);
        EXPECT_EQ(utf8::Decode(c.in, Resync::kNextLead), c.nextLead);
    }
}

}  // namespace
