/*
 * Checks the helpers for tab-separated text and for replacing files: escaping and splitting
 * fields, reading under a size limit, and saving through a temporary that takes the target's place
 * once it is complete. The TabFileSave fixture makes a folder for each test and removes it
 * afterwards; counting its entries exposes a temporary left behind. Where a write has to fail
 * midway, a FullDisk object is held for the length of a block, and the results are checked after
 * the block ends.
 */
#include "platform/host/core/TabFile.h"
#include "platform/host/core/tests/FullDisk.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

TEST(TabFile, FieldsEscapeAndUnescapeBackToTheSameText)
{
    const std::wstring text = L"a\tb\nc\rd\\e \u00E9";
    const std::string field = tabfile::EscapeField(text);
    EXPECT_EQ(field, "a\\tb\\nc\\rd\\\\e \xC3\xA9");
    // Escaping leaves no raw tab in a field, so the joining tab is the only split point; raw tabs
    // would give four pieces.
    EXPECT_EQ(tabfile::SplitTabs(field + "\t" + field).size(), 2u);
    std::string bytes;
    ASSERT_TRUE(tabfile::UnescapeField(field, bytes));
    EXPECT_EQ(bytes, "a\tb\nc\rd\\e \xC3\xA9");
    // A backslash at the end has nothing to escape and \q is no known escape; both make the whole
    // field fail.
    for (const char* bad : {"x\\", "x\\q"}) EXPECT_FALSE(tabfile::UnescapeField(bad, bytes)) << bad;
}

TEST(TabFile, SplitKeepsEmptyFields)
{
    EXPECT_EQ(tabfile::SplitTabs(""), std::vector<std::string>{""});
    // Two tabs make three fields, so a record keeps its column count even when its outer columns
    // are empty.
    EXPECT_EQ(tabfile::SplitTabs("\ta\t"), (std::vector<std::string>{"", "a", ""}));
}

TEST(TabFile, WritesThroughATemporaryAndReadsUnderALimit)
{
    const auto dir = std::filesystem::temp_directory_path() / ("tabfile_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "store.txt").string();
    // Shows that a missing file leaves the caller's buffer as it was.
    std::string bytes = "untouched";
    EXPECT_EQ(tabfile::ReadWhole(path, 100, bytes), tabfile::ReadStatus::kMissing);
    EXPECT_EQ(bytes, "untouched");
    ASSERT_TRUE(tabfile::WriteAtomically(path, "0123456789"));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // The limit is inclusive: ten bytes pass at 10 and are refused at 9.
    EXPECT_EQ(tabfile::ReadWhole(path, 10, bytes), tabfile::ReadStatus::kRead);
    EXPECT_EQ(bytes, "0123456789");
    EXPECT_EQ(tabfile::ReadWhole(path, 9, bytes), tabfile::ReadStatus::kTooLarge);
    // A path whose temporary cannot be made fails and leaves nothing behind.
    std::string error;
    EXPECT_FALSE(tabfile::WriteAtomically((dir / "no" / "such.txt").string(), "x", &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

class TabFileSave : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The limit of 1000 is far above the texts used here, so a failed check means that the file
    // could not be read, not that it was too long.
    std::string Read(const std::filesystem::path& p)
    {
        std::string bytes;
        EXPECT_EQ(tabfile::ReadWhole(p.string(), 1000, bytes), tabfile::ReadStatus::kRead) << p;
        return bytes;
    }
    // Counts directory entries without following them, so a symbolic link is one entry whatever it
    // points to.
    size_t Entries()
    {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
        return n;
    }
    // Must stay declared before file, which is built from it: members are initialised in
    // declaration order.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tabfile_save_" + std::to_string(getpid()));
    const std::filesystem::path file = dir / "store.txt";
};

TEST_F(TabFileSave, AFailedWriteKeepsTheOldFileSaysWhyAndLeavesNoTemporary)
{
    ASSERT_TRUE(tabfile::WriteAtomically(file.string(), "old"));
    // A file-size limit makes the write fail as a full disk would.
    std::string error;
    bool ok = true;
    {
        FullDisk full;
        // If the limit were not in force, the write would succeed and the test would say nothing
        // about failure.
        ASSERT_TRUE(full.Held());
        ok = tabfile::WriteAtomically(file.string(), "a longer new content", &error);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, file.string() + ": File too large");
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(Entries(), 1u);  // no temporary left behind
}

// Bytes made piece by piece: written in order; a producer that gives up, or a piece that
// cannot be written, keeps the old file, says why and leaves no temporary.
TEST_F(TabFileSave, PiecesMadeAsTheyAreWritten)
{
    const auto pieces = [](const tabfile::PieceWriter& write, std::string&) {
        // The chain stops at the first refused piece and passes the refusal on as the producer's
        // result; an empty piece is accepted and adds nothing.
        return write("first ") && write("") && write("second");
    };
    ASSERT_TRUE(tabfile::WriteAtomically(file.string(), pieces));
    EXPECT_EQ(Read(file), "first second");

    std::string error;
    bool later = false;
    // The first piece is already written when this producer gives up, so there is a temporary to
    // remove. The cause it sets comes back as the error unchanged, without the file path that
    // stands before a system error.
    const auto givesUp = [&](const tabfile::PieceWriter& write, std::string& cause) {
        if (!write("partial")) return false;
        cause = "made too much";
        return false;
    };
    EXPECT_FALSE(tabfile::WriteAtomically(file.string(), givesUp, &error));
    EXPECT_EQ(error, "made too much");
    EXPECT_EQ(Read(file), "first second");
    EXPECT_EQ(Entries(), 1u);

    bool ok = true;
    {
        FullDisk full;
        ASSERT_TRUE(full.Held());
        ok = tabfile::WriteAtomically(file.string(), [&](const tabfile::PieceWriter& write, std::string&) {
            if (write("a longer new content")) return true;
            // A shorter piece might still fit, which would leave a gap in the text, so the writer
            // has to remember the first failure.
            later = write("more");  // refused as well once a piece failed
            return false;
        }, &error);
    }
    EXPECT_FALSE(ok);
    EXPECT_FALSE(later);
    EXPECT_EQ(error, file.string() + ": File too large");
    EXPECT_EQ(Read(file), "first second");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(TabFileSave, WritesThroughLinksKeepsTheModeAndIgnoresAPlantedTemporary)
{
    const auto real = dir / "real.txt";
    ASSERT_TRUE(tabfile::WriteAtomically(real.string(), "old"));
    // The new contents arrive in a freshly made file with a mode of its own, so the save has to
    // carry 0600 over.
    ASSERT_EQ(chmod(real.c_str(), 0600), 0);
    // The relative target is resolved from the link's own folder, so this works from any working
    // directory.
    std::filesystem::create_symlink("real.txt", file);
    // Links planted at the names a save once used are never followed.
    const auto victim = dir / "victim.txt";
    ASSERT_TRUE(tabfile::WriteAtomically(victim.string(), "victim"));
    for (const char* planted : {".tmp", ".saving"})
        std::filesystem::create_symlink(victim, file.string() + planted);

    ASSERT_TRUE(tabfile::WriteAtomically(file.string(), "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_EQ(Read(real), "new");
    EXPECT_EQ(Read(victim), "victim");
    struct stat st;
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // real.txt, the link store.txt, victim.txt and the two planted links.
    EXPECT_EQ(Entries(), 5u);

    // Told to, a write replaces the link at the name and leaves what it pointed at alone.
    ASSERT_TRUE(tabfile::WriteAtomically(file.string(), "own", nullptr, tabfile::LinkAtPath::kReplace));
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    EXPECT_EQ(Read(file), "own");
    EXPECT_EQ(Read(real), "new");
    // Still five: store.txt turned from a link into an ordinary file under the same name.
    EXPECT_EQ(Entries(), 5u);

    // What cannot be read says why.
    std::string bytes, cause;
    // The path exists, so the status is kUnreadable rather than kMissing, and the cause carries
    // the system's text.
    EXPECT_EQ(tabfile::ReadWhole(dir.string(), 1000, bytes, &cause), tabfile::ReadStatus::kUnreadable);
    EXPECT_EQ(cause, "Is a directory");
    // A link that points to itself can't be resolved; reading and writing both report it instead
    // of treating the file as missing.
    std::filesystem::create_symlink("loop", dir / "loop");
    EXPECT_EQ(tabfile::ReadWhole((dir / "loop").string(), 1000, bytes, &cause), tabfile::ReadStatus::kUnreadable);
    EXPECT_EQ(cause, "Too many levels of symbolic links");
    std::string error;
    EXPECT_FALSE(tabfile::WriteAtomically((dir / "loop").string(), "x", &error));
    EXPECT_NE(error.find("Too many levels of symbolic links"), std::string::npos) << error;
}

}  // namespace

// Files replaced as one: each written aside leaves its target as it is until put in place;
// one never put in place leaves nothing behind.
TEST_F(TabFileSave, WrittenAsideUntilPutInPlace)
{
    const std::filesystem::path other = dir / "other.txt";
    ASSERT_TRUE(tabfile::WriteAtomically(file.string(), "old"));
    // The producer keeps only a view of the bytes. That holds for the literals passed below, which
    // live as long as the program, but not for a string destroyed before Write runs.
    const auto text = [](std::string_view bytes) {
        return [bytes](const tabfile::PieceWriter& write, std::string&) { return write(bytes); };
    };
    {
        // Both end with this block. By then first has been put in place, while second has only
        // been written, so its destruction must remove the temporary.
        tabfile::Replacement first, second;
        ASSERT_TRUE(first.Write(file.string(), text("new")));
        ASSERT_TRUE(second.Write(other.string(), text("other")));
        EXPECT_TRUE(first.IsWritten());
        EXPECT_EQ(Read(file), "old");
        EXPECT_FALSE(std::filesystem::exists(other));
        ASSERT_TRUE(first.PutInPlace());
        // Once in place, the object no longer counts as holding a written file.
        EXPECT_FALSE(first.IsWritten());
        EXPECT_EQ(Read(file), "new");
    }
    EXPECT_FALSE(std::filesystem::exists(other)) << "never put in place";
    EXPECT_EQ(Entries(), 1u);
    // Nothing written: nothing to put in place.
    tabfile::Replacement none;
    std::string error;
    EXPECT_FALSE(none.PutInPlace(&error));
    EXPECT_FALSE(error.empty());
}

TEST_F(TabFileSave, ANameTooLongForTheTemporaryIsToldBeforehand)
{
    // With a limit of 255 the names below have 215 and 245 characters. Both are legal in
    // themselves; the second fails because the temporary's longer name would pass the limit.
    const long most = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    // Also stops a result of -1, which pathconf gives for an error or no limit, before the cast to
    // size_t turns it into a huge length.
    ASSERT_GT(most, 60);
    std::string error;
    EXPECT_TRUE(tabfile::FitsReplacement(file.string(), &error));
    const std::string fits = (dir / std::string(static_cast<size_t>(most) - 40, 'a')).string();
    const std::string tooLong = (dir / std::string(static_cast<size_t>(most) - 10, 'a')).string();
    EXPECT_TRUE(tabfile::FitsReplacement(fits, &error));
    ASSERT_TRUE(tabfile::WriteAtomically(fits, "fits"));
    EXPECT_FALSE(tabfile::FitsReplacement(tooLong, &error));
    EXPECT_NE(error.find("too long to be saved"), std::string::npos) << error;
    // Told so, the write indeed fails.
    EXPECT_FALSE(tabfile::WriteAtomically(tooLong, "too long"));
}
