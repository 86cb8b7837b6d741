// The solution manager's result folders: made with the design, named safely, the ".sss"
// files copied between them, and the temp folder removed with the design (never through a
// link).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/OrvelSimSolutionMgr.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
#include "setups/tests/SetupsTestDesktop.h"

namespace fs = std::filesystem;

namespace {

class SolutionFoldersTest : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        root = fs::temp_directory_path() / ("tarvic_smgr_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override
    {
        fs::remove_all(root);
        SetupsDesktopTest::TearDown();
    }
    // A project saved as <root>/amp.tvp: its results folder is <root>/amp.results/.
    void SaveProject() { project.SetFileName(LongFileName(AString::FromUTF8((root / "amp.tvp").string()))); }
    fs::path Results() const { return root / "amp.results"; }
    static void Write(const fs::path& file, const std::string& text)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string Read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static fs::path PathOf(const LongFileName& name) { return fs::path(name.NativePath()); }

    fs::path root;
    CProject project{L"P"};
};

}  // namespace

TEST_F(SolutionFoldersTest, FoldersAreMadeWithTheDesignAndTheTempFolderGoesWithIt)
{
    SaveProject();
    Write(Results() / "Amp" / "a.sss", "sweep a");
    Write(Results() / "Amp" / "b.SSS", "sweep b");
    Write(Results() / "Amp" / "kept.sdf", "results");
    auto design = std::make_unique<COrvelSimDesign>(nullptr, &project, L"Amp", false);
    OrvelSimSolutionMgr& mgr = *design->GetSolutionMgr();

    EXPECT_EQ(PathOf(mgr.GetResultsFolder()), Results() / "Amp/");
    EXPECT_EQ(PathOf(mgr.GetTempFolder()), Results() / "Amp/temp/");
    EXPECT_TRUE(fs::is_directory(Results() / "Amp" / "temp"));
    // The sweep files follow into the temp folder; nothing else does.
    EXPECT_EQ(Read(Results() / "Amp" / "temp" / "a.sss"), "sweep a");
    EXPECT_EQ(Read(Results() / "Amp" / "temp" / "b.SSS"), "sweep b");
    EXPECT_FALSE(fs::exists(Results() / "Amp" / "temp" / "kept.sdf"));

    Write(Results() / "Amp" / "temp" / "DV1_S2_V0.sdf", "never saved");
    design.reset();
    EXPECT_FALSE(fs::exists(Results() / "Amp" / "temp"));
    EXPECT_EQ(Read(Results() / "Amp" / "kept.sdf"), "results");
    EXPECT_EQ(Read(Results() / "Amp" / "a.sss"), "sweep a");
}

TEST_F(SolutionFoldersTest, DesignNamesStayInsideTheResultsFolder)
{
    struct Case {
        const wchar_t* name;
        const char* folder;  // below the project's results folder; empty: no folder at all
    };
    const Case cases[] = {
        {L"Amp", "Amp/"},
        {L"../up", ".._up/"},
        {L"a/b", "a_b/"},
        {L"a\\b", "a_b/"},
        {L"/abs", "_abs/"},
        {L"..", ""},
        {L".", ""},
    };
    SaveProject();
    for (const Case& c : cases) {
        COrvelSimDesign design(nullptr, &project, c.name, false);
        OrvelSimSolutionMgr& mgr = *design.GetSolutionMgr();
        if (*c.folder == '\0') {
            EXPECT_TRUE(mgr.GetResultsFolder().IsEmpty()) << c.folder;
            EXPECT_TRUE(mgr.GetTempFolder().IsEmpty()) << c.folder;
            continue;
        }
        EXPECT_EQ(PathOf(mgr.GetResultsFolder()), Results() / c.folder) << c.folder;
        EXPECT_TRUE(fs::is_directory(Results() / c.folder / "temp")) << c.folder;
    }
    // Nothing was made beside the project's results folder.
    for (const auto& entry : fs::directory_iterator(root))
        EXPECT_TRUE(entry.path() == Results() || entry.path() == root / "amp.tvp") << entry.path();
}

TEST_F(SolutionFoldersTest, AProjectNeverSavedHasNoFolders)
{
    const fs::path before = fs::current_path();
    fs::current_path(root);
    {
        COrvelSimDesign design(nullptr, &project, L"Amp", false);
        EXPECT_TRUE(design.GetSolutionMgr()->GetResultsFolder().IsEmpty());
        EXPECT_TRUE(design.GetSolutionMgr()->GetTempFolder().IsEmpty());
    }
    EXPECT_TRUE(fs::is_empty(root));
    fs::current_path(before);
}

TEST_F(SolutionFoldersTest, TheTempFolderIsNeverRemovedThroughALink)
{
    SaveProject();
    const fs::path outside = root / "outside";
    Write(outside / "precious.txt", "keep me");
    // Case 1: the temp folder itself was replaced by a link.
    {
        COrvelSimDesign design(nullptr, &project, L"Amp", false);
        fs::remove_all(Results() / "Amp" / "temp");
        fs::create_directory_symlink(outside, Results() / "Amp" / "temp");
    }
    EXPECT_EQ(Read(outside / "precious.txt"), "keep me");
    fs::remove(Results() / "Amp" / "temp");
    // Case 2: the design's results folder was replaced by a link to a folder holding "temp".
    Write(outside / "temp" / "precious.txt", "keep me too");
    {
        COrvelSimDesign design(nullptr, &project, L"Amp", false);
        fs::remove_all(Results() / "Amp");
        fs::create_directory_symlink(outside, Results() / "Amp");
    }
    EXPECT_EQ(Read(outside / "temp" / "precious.txt"), "keep me too");
}

TEST_F(SolutionFoldersTest, CopySssFilesReportsWhatItCouldNotCopy)
{
    const auto name = [&](const fs::path& p) { return LongFileName(AString::FromUTF8(p.string())); };
    Write(root / "from" / "one.sss", "1");
    Write(root / "from" / "two.txt", "2");
    Write(root / "to" / "one.sss", "old");
    // Replaces a file of the same name; only ".sss" files go.
    EXPECT_TRUE(OrvelSolutionMgr::CopySssFiles(name(root / "from/"), name(root / "to/")));
    EXPECT_EQ(Read(root / "to" / "one.sss"), "1");
    EXPECT_FALSE(fs::exists(root / "to" / "two.txt"));
    // A folder not made yet has nothing to copy.
    EXPECT_TRUE(OrvelSolutionMgr::CopySssFiles(name(root / "none/"), name(root / "to/")));
    EXPECT_EQ(Messages().GetCount(), 0u);
    // A target folder that is not there: the copy fails and the user is told.
    EXPECT_FALSE(OrvelSolutionMgr::CopySssFiles(name(root / "from/"), name(root / "missing/")));
    ASSERT_EQ(Messages().GetCount(), 1u);
    EXPECT_NE(Messages().GetLastMessageText().UTF8().find("one.sss"), std::string::npos);
}

TEST_F(SolutionFoldersTest, AResultsFolderThatCannotBeMadeIsReported)
{
    // A plain file stands where the project's results folder would be.
    SaveProject();
    Write(Results(), "not a folder");
    COrvelSimDesign design(nullptr, &project, L"Amp", false);
    EXPECT_GE(Messages().GetCount(), 1u);
    EXPECT_NE(Messages().GetLastMessageText().UTF8().find("could not be created"), std::string::npos);
}
