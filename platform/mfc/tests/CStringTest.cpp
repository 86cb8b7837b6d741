/*
 * Checks that a CString made from a null pointer is empty, that length counts bytes, and that
 * emptying a copy leaves its source intact.
 */
#include "platform/mfc/CString.h"

#include <gtest/gtest.h>

TEST(CString, NullTextIsEmptyAndBytesAreKept)
{
    const CString none(static_cast<const char*>(nullptr));
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.GetLength(), 0);

    const CString text("\xc3\xa9t\xc3\xa9");  // UTF-8 bytes, not characters
    EXPECT_EQ(text.GetLength(), 5);
    EXPECT_STREQ(text.GetString(), "\xc3\xa9t\xc3\xa9");

    CString copy = text;
    copy.Empty();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_FALSE(text.IsEmpty());
}
