/*
 * Tests the text form of GUIDs, the length-prefixed BSTR functions with their owning wrapper, and
 * the UTF-8 conversions. Each test builds its own values, so they can run in any order.
 */
#include "platform/win/Bstr.h"
#include "platform/win/CodePage.h"
#include "platform/win/Guid.h"

#include <gtest/gtest.h>

namespace {

constexpr GUID kSample{0x6B29FC40, 0xCA47, 0x1067, {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA}};

TEST(Guid, TextRoundTripAndRejects)
{
    EXPECT_EQ(win::GuidToString(kSample), L"{6B29FC40-CA47-1067-B31D-00DD010662DA}");
    auto back = win::GuidFromString(L"{6b29fc40-ca47-1067-b31d-00dd010662da}");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, kSample);
    // One flaw each: empty, no braces, a digit short, a non-hex digit, a wrong separator, text
    // after the brace.
    for (const wchar_t* bad : {L"", L"6B29FC40-CA47-1067-B31D-00DD010662DA", L"{6B29FC40-CA47-1067-B31D-00DD010662D}",
                               L"{6B29FC40-CA47-1067-B31D-00DD010662DG}", L"{6B29FC40+CA47-1067-B31D-00DD010662DA}",
                               L"{6B29FC40-CA47-1067-B31D-00DD010662DA}x"})
        EXPECT_FALSE(win::GuidFromString(bad)) << bad;
    EXPECT_FALSE(kSample == GUID_NULL);
}

TEST(Bstr, LengthPrefixedAndOwned)
{
    BSTR s = SysAllocString(L"abc");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(s[3], L'\0');
    SysFreeString(s);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);

    // Embedded nulls count in the length.
    BSTR z = SysAllocStringLen(L"a\0b", 3);
    EXPECT_EQ(SysStringLen(z), 3u);
    SysFreeString(z);

    CComBSTR a(L"hello");
    CComBSTR b = a;
    // A copy has its own buffer, whereas a move empties the source, and Detach leaves the caller
    // owning the string until Attach hands it back.
    EXPECT_NE(a.m_str, b.m_str);
    EXPECT_EQ(b.str(), L"hello");
    CComBSTR c = std::move(b);
    EXPECT_EQ(b.m_str, nullptr);
    EXPECT_EQ(c.Length(), 5u);
    BSTR d = c.Detach();
    EXPECT_EQ(c.m_str, nullptr);
    c.Attach(d);
    EXPECT_EQ(c.str(), L"hello");
}

TEST(CodePage, Utf8RoundTripAndBadInput)
{
    std::wstring w = L"Ohm \u03A9 \u20AC \U0001F600";
    EXPECT_EQ(win::Utf8ToWide(win::WideToUtf8(w)), w);
    EXPECT_EQ(win::Utf8ToWide("a\xC3"), L"a\uFFFD");        // truncated
    // Each malformed sequence gives one U+FFFD, not one per byte: the two bytes here and the three
    // of the surrogate below.
    EXPECT_EQ(win::Utf8ToWide("\xC0\xAF"), L"\uFFFD");      // overlong
    EXPECT_EQ(win::Utf8ToWide("\xED\xA0\x80x"), L"\uFFFDx"); // surrogate
    EXPECT_EQ(win::Utf8ToWide("\xFF"), L"\uFFFD");
}

} // namespace
