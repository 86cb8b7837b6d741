// The host's file functions: existence, folders, deletion that never follows a link out of
// the folder, copies by the kernel's file copy, and the listing of a folder's files.
#include <gtest/gtest.h>

#include "platform/host/core/FileUtilities.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/core/tests/TempFolderTest.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FileFunctions : public TempFolderTest {};

}  // namespace

TEST(LongFileNameParts, DirPathKeepsTheClosingSeparatorAndTheEmptyNameIsNothing)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* dirPath;
    };
    const Case cases[] = {
        {L"c:\\lib\\m.lib", L"c:\\lib\\"},
        {L"/p/x.results/d/temp/", L"/p/x.results/d/temp/"},
        {L"/p/x.results/d/DV1_S2_V3.cir", L"/p/x.results/d/"},
        {L"m.lib", L""},
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(LongFileName(AString(c.path)).DirPath(), AString(c.dirPath)) << c.path;

    EXPECT_TRUE(LongFileName::EmptyFileName().IsEmpty());
    EXPECT_EQ(LongFileName::EmptyFileName(), LongFileName());
    EXPECT_NE(LongFileName(AString(L"/tmp")), LongFileName::EmptyFileName());
    EXPECT_FALSE(LFN_Exists(LongFileName::EmptyFileName()));
    EXPECT_FALSE(LFN_Delete(LongFileName::EmptyFileName()));
    EXPECT_FALSE(LFN_CreateDirectory(LongFileName::EmptyFileName()));
    EXPECT_FALSE(LFN_Copy(LongFileName::EmptyFileName(), LongFileName(AString(L"/tmp/x")), kLFNCopyReplace));
}

TEST_F(FileFunctions, ExistsAnswersForFilesAndFoldersAndCreateDirectoryMakesTheWholePath)
{
    Write("a.txt", "a");
    EXPECT_TRUE(LFN_Exists(Name("a.txt")));
    EXPECT_TRUE(LFN_Exists(Name("")));
    EXPECT_FALSE(LFN_Exists(Name("none")));

    const LongFileName deep = Name("p.results/design/temp/");
    EXPECT_FALSE(LFN_Exists(deep));
    EXPECT_TRUE(LFN_CreateDirectory(deep));
    EXPECT_TRUE(fs::is_directory(m_dir / "p.results/design/temp"));
    EXPECT_TRUE(LFN_CreateDirectory(deep));  // already there
    // Back-slashes separate folders as well.
    AString back = Name("q\\r").FilePath();
    EXPECT_TRUE(LFN_CreateDirectory(LongFileName(back)));
    EXPECT_TRUE(fs::is_directory(m_dir / "q/r"));
    // A file in the way: no folder.
    EXPECT_FALSE(LFN_CreateDirectory(Name("a.txt/sub")));
}

TEST_F(FileFunctions, DeleteRemovesAFolderWithContentsButNeverWhatItsLinksPointAt)
{
    Write("outside/keep/data.txt", "precious");
    Write("outside/file.txt", "also precious");
    Write("temp/DV1_S1_V1.cir.sdf", "results");
    Write("temp/sub/deeper/x.log", "log");
    fs::create_directory_symlink(m_dir / "outside/keep", m_dir / "temp/linkToFolder");
    fs::create_directory_symlink(m_dir / "outside", m_dir / "temp/sub/linkUp");
    fs::create_symlink(m_dir / "outside/file.txt", m_dir / "temp/linkToFile");

    EXPECT_TRUE(LFN_Delete(Name("temp/")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_dir / "temp")));
    EXPECT_EQ(Read("outside/keep/data.txt"), "precious");
    EXPECT_EQ(Read("outside/file.txt"), "also precious");

    // The name itself a link to a folder (also with a closing separator): only the link goes.
    fs::create_directory_symlink(m_dir / "outside", m_dir / "alias");
    EXPECT_TRUE(LFN_Delete(Name("alias/")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_dir / "alias")));
    EXPECT_EQ(Read("outside/keep/data.txt"), "precious");

    // A plain file; then a name that is not there.
    EXPECT_TRUE(LFN_Delete(Name("outside/file.txt")));
    EXPECT_FALSE(fs::exists(m_dir / "outside/file.txt"));
    EXPECT_FALSE(LFN_Delete(Name("outside/file.txt")));
}

TEST_F(FileFunctions, CopyReplacesOrKeepsTheTargetAndAFailedCopyLeavesItAlone)
{
    std::string big(3 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 % 251);
    Write("src.sdf", big);
    Write("dst.sdf", "old target");
    fs::permissions(m_dir / "src.sdf", fs::perms(0640));

    // Keeping an existing target: refused, target untouched.
    EXPECT_FALSE(LFN_Copy(Name("src.sdf"), Name("dst.sdf"), kLFNCopyKeepExisting));
    EXPECT_EQ(Read("dst.sdf"), "old target");
    // Replacing: the whole file, with the source's permission bits.
    EXPECT_TRUE(LFN_Copy(Name("src.sdf"), Name("dst.sdf"), kLFNCopyReplace));
    EXPECT_EQ(Read("dst.sdf"), big);
    EXPECT_EQ(fs::status(m_dir / "dst.sdf").permissions() & fs::perms::all, fs::perms(0640));
    // A new target with either behaviour; an empty source.
    EXPECT_TRUE(LFN_Copy(Name("src.sdf"), Name("new.sdf"), kLFNCopyKeepExisting));
    EXPECT_EQ(Read("new.sdf"), big);
    Write("empty.sdf", "");
    EXPECT_TRUE(LFN_Copy(Name("empty.sdf"), Name("dst.sdf"), kLFNCopyReplace));
    EXPECT_EQ(Read("dst.sdf"), "");

    // A missing source, a folder as source, a missing target folder: failure, target whole.
    Write("dst.sdf", "old target");
    EXPECT_FALSE(LFN_Copy(Name("missing.sdf"), Name("dst.sdf"), kLFNCopyReplace));
    EXPECT_FALSE(LFN_Copy(Name(""), Name("dst.sdf"), kLFNCopyReplace));
    EXPECT_FALSE(LFN_Copy(Name("src.sdf"), Name("nofolder/dst.sdf"), kLFNCopyReplace));
    EXPECT_EQ(Read("dst.sdf"), "old target");
    // No temporary file is left behind.
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(m_dir)) entries += e.path().filename().string()[0] == '.';
    EXPECT_EQ(entries, 0u);
    // A file copied onto itself stays whole.
    EXPECT_TRUE(LFN_Copy(Name("src.sdf"), Name("src.sdf"), kLFNCopyReplace));
    EXPECT_EQ(Read("src.sdf"), big);
}

TEST_F(FileFunctions, SimpleFindListsTheFilesOfOneExtensionInNameOrder)
{
    Write("res/b.sss", "b");
    Write("res/A.SSS", "a");
    Write("res/c.sss.bak", "");
    Write("res/d.sdf", "");
    Write("res/sub.sss/x", "");  // a folder with the extension
    Write("elsewhere/e.sss", "");
    fs::create_symlink(m_dir / "elsewhere/e.sss", m_dir / "res/link.sss");

    std::list<AString> files{AString(L"kept")};
    ASSERT_TRUE(CFileUtilities::SimpleFind(files, Name("res/").FilePath(), AString(L".sss")));
    const std::list<AString> expected{AString(L"kept"), Name("res/A.SSS").FilePath(), Name("res/b.sss").FilePath()};
    EXPECT_EQ(files, expected);

    std::list<AString> noDot;
    ASSERT_TRUE(CFileUtilities::SimpleFind(noDot, Name("res").FilePath(), AString(L"sdf")));
    EXPECT_EQ(noDot, std::list<AString>{Name("res/d.sdf").FilePath()});

    std::list<AString> none;
    EXPECT_FALSE(CFileUtilities::SimpleFind(none, Name("missing/").FilePath(), AString(L".sss")));
    EXPECT_TRUE(none.empty());
}
