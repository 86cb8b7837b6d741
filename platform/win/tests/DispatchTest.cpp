/*
 * Tests the variant type's typed reads and reference counting, and the path of a command error
 * through ComReturn: the returned HRESULT gives the number back, while the text waits in the error
 * information until GetErrorInfo reads it. Each test stands alone, but the last one relies on the
 * order of its reads.
 */
#include "platform/win/Dispatch.h"

#include <gtest/gtest.h>

namespace {

// Counts its references; never deleted by them.
struct CountedObject : IUnknown {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    ULONG refs = 0;
};

TEST(Dispatch, VariantKindsAndTypedReads)
{
    LONG n = 0;
    double d = 0;
    std::wstring text;
    EXPECT_TRUE(CComVariant(7).GetLong(n));
    EXPECT_EQ(n, 7);
    EXPECT_TRUE(CComVariant(true).GetLong(n));
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(CComVariant(3).GetDouble(d));
    EXPECT_EQ(d, 3.0);
    // 2.5 is refused rather than rounded, while 3 widens to 3.0 above.
    EXPECT_FALSE(CComVariant(2.5).GetLong(n));
    EXPECT_FALSE(CComVariant(L"x").GetDouble(d));
    EXPECT_TRUE(CComVariant(L"abc").GetText(text));
    EXPECT_EQ(text, L"abc");
    EXPECT_FALSE(CComVariant().GetText(text));
    const CComVariant nested(std::vector<CComVariant>{CComVariant(1), CComVariant(L"two")});
    ASSERT_TRUE(nested.IsArray());
    ASSERT_EQ(nested.array.size(), 2u);
    EXPECT_TRUE(nested.array[1].GetText(text));
    EXPECT_EQ(text, L"two");
}

// The count by step: a holds 1, the copy b makes 2, the move into c keeps 2, b = c makes 3, and
// a's new value gives one back.
TEST(Dispatch, VariantHoldsOneReferencePerCopy)
{
    CountedObject object;
    {
        CComVariant a(&object);
        CComVariant b(a);
        EXPECT_EQ(object.refs, 2u);
        CComVariant c(std::move(b));
        EXPECT_EQ(object.refs, 2u);
        b = c;
        EXPECT_EQ(object.refs, 3u);
        a = CComVariant(5);
        EXPECT_EQ(object.refs, 2u);
    }
    EXPECT_EQ(object.refs, 0u);
}

TEST(Dispatch, ComReturnCarriesTheCodeAndText)
{
    EXPECT_EQ(ComReturn(nullptr, 0), S_OK);
    EXPECT_EQ(win::GetErrorInfo().hr, S_OK);
    const HRESULT hr = ComReturn(nullptr, 536, L"Unable to locate manager: X");
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(CommandErrorOf(hr), 536);
    const win::ErrorInfo info = win::GetErrorInfo();
    EXPECT_EQ(info.hr, hr);
    EXPECT_EQ(info.description, L"Unable to locate manager: X");
    EXPECT_EQ(win::GetErrorInfo().description, L"") << "reading clears the information";
    // A success code maps to 0, and a failure without a command number to -1.
    EXPECT_EQ(CommandErrorOf(S_FALSE), 0);
    EXPECT_EQ(CommandErrorOf(E_FAIL), -1);
}

} // namespace
