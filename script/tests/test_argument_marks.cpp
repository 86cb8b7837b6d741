// The marks of a script's argument arrays: "@NAME" first makes an array a block, and in a
// block a text ending in "=" names the element after it.
#include <gtest/gtest.h>

#include "script/ScriptDispatch.h"

namespace {

using Args = std::vector<CComVariant>;

CComVariant Array(Args elements) { return CComVariant(std::move(elements)); }

TEST(ScriptArgumentMarks, BlocksAndNamedValuesAreReadByTheirMarks)
{
    // A value after a key is taken as it stands, marks and all; an array starting with a
    // text without the block mark is a list.
    const CComVariant v = Array({L"@Setup", L"Name=", L"a=", L"Note=", L"@b", L"Tags=", Array({L"x", L"y="}),
                                 Array({L"@", L"k==", 2}), Array({L"@Inner", L"Flag=", true})});
    ScriptArgInfo arg;
    AString error;
    ASSERT_TRUE(ScriptArgFromVariant(v, arg, error)) << error.UTF8();
    ASSERT_EQ(arg.GetKind(), ScriptArgInfo::kBlock);
    EXPECT_EQ(arg.GetName(), AString(L"Setup"));
    const std::vector<ScriptArgInfo>& items = arg.GetList();
    ASSERT_EQ(items.size(), 5u);
    AString text;
    EXPECT_EQ(items[0].GetName(), AString(L"Name"));
    EXPECT_TRUE(items[0].GetValue(text));
    EXPECT_EQ(text, AString(L"a="));
    EXPECT_EQ(items[1].GetName(), AString(L"Note"));
    EXPECT_TRUE(items[1].GetValue(text));
    EXPECT_EQ(text, AString(L"@b"));
    EXPECT_EQ(items[2].GetName(), AString(L"Tags"));
    ASSERT_EQ(items[2].GetKind(), ScriptArgInfo::kList);
    ASSERT_EQ(items[2].GetList().size(), 2u);
    EXPECT_TRUE(items[2].GetList()[1].GetValue(text));
    EXPECT_EQ(text, AString(L"y="));
    // A block of an empty name, and a key that itself ends in the mark.
    EXPECT_EQ(items[3].GetKind(), ScriptArgInfo::kBlock);
    EXPECT_EQ(items[3].GetName(), AString());
    ASSERT_EQ(items[3].GetList().size(), 1u);
    EXPECT_EQ(items[3].GetList()[0].GetName(), AString(L"k="));
    EXPECT_EQ(items[4].GetName(), AString(L"Inner"));

    ScriptArgInfo list;
    ASSERT_TRUE(ScriptArgFromVariant(Array({L"Setup", L"Name=", L"a"}), list, error)) << error.UTF8();
    EXPECT_EQ(list.GetKind(), ScriptArgInfo::kList);
    EXPECT_EQ(list.GetList().size(), 3u);
}

TEST(ScriptArgumentMarks, ArraysThatBreakTheMarksAreRefused)
{
    struct Bad {
        const char* what;
        CComVariant v;
        const wchar_t* error;
    };
    const Bad bad[] = {
        {"a key without its value", Array({L"@B", L"k="}), L"has no value"},
        {"a lone mark is no key", Array({L"@B", L"="}), L"has no name"},
        {"a value without a key", Array({L"@B", L"k=", 1, L"loose"}), L"has no name"},
        {"a list in a block without a key", Array({L"@B", Array({L"x"})}), L"has no name"},
    };
    for (const Bad& b : bad) {
        ScriptArgInfo arg;
        AString error;
        EXPECT_FALSE(ScriptArgFromVariant(b.v, arg, error)) << b.what;
        EXPECT_NE(std::wstring(error).find(b.error), std::wstring::npos) << b.what << ": " << error.UTF8();
    }
    // The marks of another format make no block: the array is a plain list of texts.
    ScriptArgInfo arg;
    AString error;
    ASSERT_TRUE(ScriptArgFromVariant(Array({L"NAME" L":B", L"k:" L"=", 1}), arg, error));
    EXPECT_EQ(arg.GetKind(), ScriptArgInfo::kList);
}

}  // namespace
