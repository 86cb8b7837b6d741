#include "platform/host/core/TabFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

TEST(TabFile, FieldsEscapeAndUnescapeBackToTheSameText)
{
    const std::wstring text = L"a\tb\nc\rd\\e \u00E9";
    const std::string field = tabfile::EscapeField(text);
    EXPECT_EQ(field, "a\\tb\\nc\\rd\\\\e \xC3\xA9");
    EXPECT_EQ(tabfile::SplitTabs(field + "\t" + field).size(), 2u);
    std::string bytes;
    ASSERT_TRUE(tabfile::UnescapeField(field, bytes));
    EXPECT_EQ(bytes, "a\tb\nc\rd\\e \xC3\xA9");
    for (const char* bad : {"x\\", "x\\q"}) EXPECT_FALSE(tabfile::UnescapeField(bad, bytes)) << bad;
}

TEST(TabFile, SplitKeepsEmptyFields)
{
    EXPECT_EQ(tabfile::SplitTabs(""), std::vector<std::string>{""});
    EXPECT_EQ(tabfile::SplitTabs("\ta\t"), (std::vector<std::string>{"", "a", ""}));
}

TEST(TabFile, WritesThroughATemporaryAndReadsUnderALimit)
{
    const auto dir = std::filesystem::temp_directory_path() / ("tabfile_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "store.txt").string();
    std::string bytes = "untouched";
    EXPECT_EQ(tabfile::ReadWhole(path, 100, bytes), tabfile::ReadStatus::kMissing);
    EXPECT_EQ(bytes, "untouched");
    ASSERT_TRUE(tabfile::WriteAtomically(path, "0123456789"));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_EQ(tabfile::ReadWhole(path, 10, bytes), tabfile::ReadStatus::kRead);
    EXPECT_EQ(bytes, "0123456789");
    EXPECT_EQ(tabfile::ReadWhole(path, 9, bytes), tabfile::ReadStatus::kTooLarge);
    // A path whose temporary cannot be made fails and leaves nothing behind.
    EXPECT_FALSE(tabfile::WriteAtomically((dir / "no" / "such.txt").string(), "x"));
    std::filesystem::remove_all(dir);
}

}  // namespace
