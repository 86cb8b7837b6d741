/*
 * Checks that the category names in the UI string library and the category numbers agree. Each
 * string id is turned into its text, and that text must give the expected number as written and in
 * upper case.
 */
#include <gtest/gtest.h>

#include "platform/host/design/ReportCategories.h"
#include "platform/host/design/UIResStrings.h"

namespace {

TEST(ReportCategories, NamesOfTheLibraryGiveTheirNumbers)
{
    const struct {
        unsigned text;
        int id;
    } cases[] = {{kUIStrSCategory, 3},      {kUIStrYCategory, 4},          {kUIStrZCategory, 5},
                 {kUIStrPMatrixCategory, 14}, {kUIStrGammaCategory, 26},   {kUIStrZoCategory, 27},
                 {kUIStrTMatrixCategory, 33}, {kUIStrTermSCategory, 34},   {kUIStrTermYCategory, 35},
                 {kUIStrTermZCategory, 36},   {kUIStrTermGammaCategory, 37}, {kUIStrTermZoCategory, 38},
                 {kUIStrPortReal2Category, 75}, {kUIStrPortReal1Category, 76}};
    for (const auto& c : cases) {
        const AString name = GetUIResString(c.text);
        // An empty text would stand for a string missing from the library, so the test stops here
        // instead of blaming the number.
        ASSERT_FALSE(name.IsEmpty()) << c.text;
        EXPECT_EQ(rep::GetCategoryID(name), c.id) << name.UTF8();
        EXPECT_EQ(rep::GetCategoryID(name.Upper()), c.id);
    }
    EXPECT_EQ(rep::GetCategoryID(AString(L"VSWR")), 44);
    // Zero is the answer for an empty name and for one that is no category.
    EXPECT_EQ(rep::GetCategoryID(AString()), 0);
    EXPECT_EQ(rep::GetCategoryID(AString(L"Smith")), 0);
    // Name formats take one or two entry names.
    EXPECT_EQ(AString::Format(GetUIResString(kUIStrSFormat).c_str(), AString(L"a"), AString(L"b")), AString(L"S(a,b)"));
    // An id without a string gives an empty text.
    EXPECT_TRUE(GetUIResString(1191).IsEmpty());
}

}  // namespace
