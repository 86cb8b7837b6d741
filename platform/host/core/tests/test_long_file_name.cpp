// File names as the host gives them: their parts, their form for the system and whether a
// file is there.
#include <gtest/gtest.h>

#include "platform/host/core/LongFileName.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

TEST(LongFileName, PartsSplitAtTheLastSeparatorOfEitherKind)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* directory;
        const wchar_t* name;
    };
    // The directory comes without its closing separator, and either part may be empty: "c:\lib\"
    // gives "c:\lib" and no name. In "d:\mixed/sub\m.lib" the split is at the last separator, and
    // the earlier ones stay as written.
    const Case cases[] = {
        {L"c:\\lib\\m.lib", L"c:\\lib", L"m.lib"},
        {L"/work/a b/m.lib", L"/work/a b", L"m.lib"},
        {L"d:\\mixed/sub\\m.lib", L"d:\\mixed/sub", L"m.lib"},
        {L"m.lib", L"", L"m.lib"},
        {L"c:\\lib\\", L"c:\\lib", L""},
        {L"", L"", L""},
    };
    for (const Case& c : cases) {
        const LongFileName f{AString(c.path)};
        EXPECT_EQ(f.GetDirectory(), AString(c.directory)) << std::wstring(c.path);
        EXPECT_EQ(f.GetFileName(), AString(c.name)) << std::wstring(c.path);
    }
    // The native form is a narrow string with every back-slash turned into a slash.
    EXPECT_EQ(LongFileName(AString(L"\\tmp\\x\\m.lib")).NativePath(), "/tmp/x/m.lib");
}

TEST(LongFileName, ExistsOnlyForAFileAlsoWithBackSlashes)
{
    // The process id keeps the folders of test runs at the same time apart.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("longfilename_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // checks.
    std::ofstream(dir / "m.lib") << "* models\n";
    const AString file = AString::FromUTF8((dir / "m.lib").string());
    EXPECT_TRUE(LongFileName(file).Exists());
    AString backSlashed = file;
    backSlashed.Replace(L'/', L'\\');
    EXPECT_TRUE(LongFileName(backSlashed).Exists());
    EXPECT_FALSE(LongFileName(AString::FromUTF8(dir.string())).Exists());  // a folder is no file
    EXPECT_FALSE(LongFileName(AString::FromUTF8((dir / "none.lib").string())).Exists());
    EXPECT_FALSE(LongFileName().Exists());
    std::filesystem::remove_all(dir);
}
