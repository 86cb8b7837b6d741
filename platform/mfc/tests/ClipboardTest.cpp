// The clipboard: open, empty, set and close in order; unavailable or closed, nothing changes.
#include <gtest/gtest.h>

#include "platform/mfc/Clipboard.h"

TEST(Clipboard, HoldsTheTextPutOnItWhileOpen)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));  // already open
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_TRUE(SetClipboardData(CF_TEXT, std::string("a\r\n", 4)));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardBytes(CF_TEXT), std::string("a\r\n", 4));
    // Closed: nothing can be put on it.
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(SetClipboardData(CF_TEXT, "b"));
    EXPECT_FALSE(CloseClipboard());
    // Held by another program: it cannot be opened and keeps its text.
    SetClipboardAvailable(false);
    EXPECT_FALSE(OpenClipboard(nullptr));
    SetClipboardAvailable(true);
    EXPECT_EQ(GetClipboardBytes(CF_TEXT), std::string("a\r\n", 4));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardBytes(CF_TEXT), std::string());
}
