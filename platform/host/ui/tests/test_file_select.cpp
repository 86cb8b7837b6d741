// The host's file selector (folders and full paths of the five locations) and the file
// dialog played by a scripted user.
#include <gtest/gtest.h>

#include "platform/host/design/Desktop.h"
#include "platform/host/design/DesignMgr.h"
#include "platform/host/ui/FileDialog.h"
#include "platform/host/ui/FileSelect.h"
#include "platform/mfc/UiDriver.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// A design manager with fixed folders.
class FixedDesignMgr : public IDesignMgr {
public:
    explicit FixedDesignMgr(DesignFolders folders) : m_folders(std::move(folders)) {}
    AString GetProjectDir() const override { return m_folders.project; }
    AString GetPersonalLibDir() const override { return m_folders.personal; }
    AString GetUserLibDir() const override { return m_folders.user; }
    AString GetSysLibDir() const override { return m_folders.system; }

private:
    DesignFolders m_folders;
};

CFileSelect Selector(IDesignMgr* mgr, int location, const wchar_t* name)
{
    CFileSelect select(nullptr, mgr, L"Select File", L"All Files (*.*)|*.*|", L"*", 1);
    select.SetFileLocation(location);
    select.SetFilePath(name);
    return select;
}

AString Back(const std::filesystem::path& p)
{
    AString s = AString::FromUTF8(p.string());
    s.Replace(L'/', L'\\');
    return s;
}

TEST(FileSelect, ConvertVariablesToPathResolvesLocationPrefixes)
{
    FixedDesignMgr mgr({L"C:\\personal", L"C:\\user\\", L"", L"C:\\proj\\"});
    struct Case {
        const wchar_t* stored;
        const wchar_t* full;
        bool told;  // a folder is missing: the name stands and the problem is told
    };
    const Case cases[] = {
        {L"$projectdir/data/src.pwl", L"C:\\proj\\data\\src.pwl", false},
        {L"$projectdir\\data\\src.pwl", L"C:\\proj\\data\\src.pwl", false},
        {L"$PROJECTDIR/a.csv", L"C:\\proj\\a.csv", false},
        {L"$userlib/data/src.pwl", L"C:\\user\\data\\src.pwl", false},
        {L"$UserLib\\x.pwl", L"C:\\user\\x.pwl", false},
        {L"$personallib/n.csv", L"C:\\personal\\n.csv", false},
        {L"$syslib/n.csv", L"$syslib/n.csv", true},  // no system library folder
        {L"$projectdir", L"C:\\proj\\", false},       // only the prefix: the folder
        {L"$userlib/", L"C:\\user\\", false},
        {L"$userlibrary/x", L"C:\\proj\\$userlibrary\\x", false},  // no prefix: a relative name
        {L"data/noise.csv", L"C:\\proj\\data\\noise.csv", false},
        {L"noise.csv", L"C:\\proj\\noise.csv", false},
        {L"/abs/noise.csv", L"/abs/noise.csv", false},
        {L"D:\\abs\\n.csv", L"D:\\abs\\n.csv", false},
    };
    for (const Case& c : cases) {
        AString problem = L"old";
        EXPECT_EQ(CFileSelect::ConvertVariablesToPath(&mgr, c.stored, &problem), AString(c.full)) << AString(c.stored).UTF8();
        EXPECT_EQ(!problem.IsEmpty(), c.told) << AString(c.stored).UTF8() << ": " << problem.UTF8();
    }
    AString problem;
    CFileSelect::ConvertVariablesToPath(&mgr, L"$syslib/n.csv", &problem);
    EXPECT_TRUE(problem.Contains(L"system library folder")) << problem.UTF8();
    // Without a project folder a relative name stands as it is; without a manager too.
    FixedDesignMgr unsaved({L"", L"", L"", L""});
    EXPECT_EQ(CFileSelect::ConvertVariablesToPath(&unsaved, L"noise.csv"), AString(L"noise.csv"));
    EXPECT_EQ(CFileSelect::ConvertVariablesToPath(nullptr, L"$projectdir/x", &problem), AString(L"$projectdir/x"));
    EXPECT_TRUE(problem.Contains(L"project folder")) << problem.UTF8();
}

// Every route resolves a stored name by the one function: a macro names its folder at any
// location, a pair of quotes around the name is taken off, and the macros of templates are
// those of the same table.
TEST(FileSelect, OneResolutionForEveryLocation)
{
    const DesignFolders folders{L"c:\\personal", L"c:\\user", L"c:\\sys", L"d:\\proj\\"};
    struct Case {
        int location;
        const wchar_t* name;
        const wchar_t* full;
    };
    const Case cases[] = {
        {CFileSelect::kUsePath, L"$projectdir/data/f.lib", L"d:\\proj\\data\\f.lib"},
        {CFileSelect::kProjectDir, L"$projectdir/data/f.lib", L"d:\\proj\\data\\f.lib"},
        {CFileSelect::kUserLib, L"$syslib/f.lib", L"c:\\sys\\f.lib"},
        {CFileSelect::kUsePath, L"\"my data/f x.lib\"", L"d:\\proj\\my data\\f x.lib"},
        {CFileSelect::kUsePath, L"\"$userlib/f x.lib\"", L"c:\\user\\f x.lib"},
        {CFileSelect::kUserLib, L"f.lib", L"c:\\user\\f.lib"},
        {CFileSelect::kUsePath, L"/abs/f.lib", L"/abs/f.lib"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFileSelect::ResolvePath(c.location, c.name, folders), AString(c.full)) << AString(c.name).UTF8();
    for (const CFileSelect::FolderMacro& m : CFileSelect::GetFolderMacros()) {
        size_t length = 0;
        AString text = L"x " + m.name + L"/f";
        for (wchar_t& c : text) c = AString::ToUpper(c);
        EXPECT_EQ(CFileSelect::MatchFolderMacro(text, 2, length), m.location) << m.name.UTF8();
        EXPECT_EQ(length, m.name.size());
        EXPECT_FALSE(CFileSelect::LocationFolder(m.location, folders).IsEmpty());
        AString folder = CFileSelect::LocationFolder(m.location, folders);
        if (folder.back() != L'\\') folder += L'\\';
        EXPECT_EQ(CFileSelect::ResolvePath(CFileSelect::kUsePath, m.name + L"/f", folders), folder + L"f");
    }
    size_t length = 7;
    EXPECT_EQ(CFileSelect::MatchFolderMacro(L"$other", 0, length), CFileSelect::kUsePath);
    EXPECT_EQ(length, 0u);
}

// A name at a location whose folder is not known is never joined to the empty folder (which
// would root it at the top of the file system): it stays as it is and the problem names the
// folder. A name with a drive or a leading separator is its own file at every location.
TEST(FileSelect, UnknownFoldersAndAbsoluteNamesAtEveryLocation)
{
    const DesignFolders known{L"c:\\personal", L"c:\\user", L"c:\\sys", L"d:\\proj"};
    const DesignFolders unknown{};
    struct Case {
        int location;
        const wchar_t* folder;  // what the problem names when the folders are not known
    };
    const Case cases[] = {{CFileSelect::kPersonalLib, L"personal library folder"},
                          {CFileSelect::kUserLib, L"user library folder"},
                          {CFileSelect::kSysLib, L"system library folder"},
                          {CFileSelect::kProjectDir, L"project folder"}};
    for (const Case& c : cases) {
        const std::string at = "location " + std::to_string(c.location);
        AString problem = L"old";
        EXPECT_EQ(CFileSelect::ResolvePath(c.location, L"models.lib", unknown, &problem), AString(L"models.lib")) << at;
        EXPECT_TRUE(problem.Contains(c.folder)) << at << ": " << problem.UTF8();
        EXPECT_TRUE(problem.Contains(L"'models.lib'")) << at << ": " << problem.UTF8();
        for (const DesignFolders* folders : {&known, &unknown})
            for (const wchar_t* absolute : {L"/abs/f.lib", L"e:\\abs\\f.lib", L"\"/abs/f x.lib\""}) {
                problem = L"old";
                AString own(absolute);
                own.Remove(L'"');
                EXPECT_EQ(CFileSelect::ResolvePath(c.location, absolute, *folders, &problem), own) << at;
                EXPECT_TRUE(problem.IsEmpty()) << at << ": " << problem.UTF8();
            }
        problem = L"old";
        const AString full = CFileSelect::ResolvePath(c.location, L"models.lib", known, &problem);
        EXPECT_EQ(full, CFileSelect::LocationFolder(c.location, known) + L"\\models.lib") << at;
        EXPECT_TRUE(problem.IsEmpty()) << at;
    }
    // A path relative to a project never saved stands as it is, as before, and is not told.
    AString problem = L"old";
    EXPECT_EQ(CFileSelect::ResolvePath(CFileSelect::kUsePath, L"models.lib", unknown, &problem), AString(L"models.lib"));
    EXPECT_TRUE(problem.IsEmpty());
}

TEST(FileSelect, AFileNameMustNameAFile)
{
    const auto folder = std::filesystem::temp_directory_path() / ("fileselect_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "data");
    std::ofstream(folder / "data" / "f.lib") << "* lib\n";
    const DesignFolders folders{L"", L"", L"", AString::FromUTF8(folder.string() + "/")};
    struct Case {
        const wchar_t* name;
        const wchar_t* fault;  // empty: it names a file
    };
    const Case cases[] = {
        {L"data/f.lib", L""},
        {L"data/missing.lib", L""},  // not there yet: a file all the same
        {L"\"data/f.lib\"", L""},
        {L"data", L"it names a folder, not a file"},
        {L"$projectdir/data/", L"it names a folder, not a file"},
        {L"$projectdir", L"it names a folder, not a file"},
        // A macro alone names its folder, also where the folder is not known.
        {L"$syslib", L"it names a folder, not a file"},
        {L"$userlib/", L"it names a folder, not a file"},
        {L"$syslib/f.lib", L""},
        {L"", L"it names no file"},
        {L"\"\"", L"it names no file"},
        {L"data/a\u2028.include e.lib", L"it holds a line break or another control character"},
        {L"data/a\".lib", L"a double quote in it would end the quoted file name"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFileSelect::FileNameFault(c.name, CFileSelect::kUsePath, folders), AString(c.fault))
            << AString(c.name).UTF8();
    const AString why = CFileSelect::FileNameRefusal(L"a\nb", CFileSelect::kUsePath, nullptr);
    EXPECT_EQ(why, AString(L"the file name 'a\\nb' cannot be written into the netlist: it holds a line break or "
                           L"another control character"));
    std::filesystem::remove_all(folder);
}

}  // namespace

TEST(FileSelect, LocationsGiveTheirFoldersAndFullPaths)
{
    FixedDesignMgr mgr({L"c:\\personal", L"c:\\user", L"c:/sys", L"d:\\proj\\"});
    struct Case {
        int location;
        const wchar_t* name;
        const wchar_t* initialDir;
        const wchar_t* fullPath;
    };
    const Case cases[] = {
        {1, L"m.lib", L"c:\\personal", L"c:\\personal\\m.lib"},
        {2, L"sub/m.lib", L"c:\\user", L"c:\\user\\sub\\m.lib"},
        {3, L"m.lib", L"c:/sys", L"c:\\sys\\m.lib"},
        {4, L"m.lib", L"d:\\proj\\", L"d:\\proj\\m.lib"},
        {0, L"e:\\models\\m.lib", L"e:\\models", L"e:\\models\\m.lib"},
        {0, L"models\\m.lib", L"d:\\proj\\models", L"d:\\proj\\models\\m.lib"},
        {0, L"m.lib", L"d:\\proj\\", L"d:\\proj\\m.lib"},
        // A rooted path (a share, or a folder of this system) is a path of its own.
        {0, L"\\\\server\\lib\\m.lib", L"\\\\server\\lib", L"\\\\server\\lib\\m.lib"},
        {0, L"/opt/lib/m.lib", L"\\opt\\lib", L"\\opt\\lib\\m.lib"},
        // At every location: the project folder's too.
        {4, L"/m.lib", L"d:\\proj\\", L"\\m.lib"},
    };
    for (const Case& c : cases) {
        const CFileSelect select = Selector(&mgr, c.location, c.name);
        EXPECT_EQ(select.GetInitialDir(), AString(c.initialDir)) << c.location << " " << std::wstring(c.name);
        EXPECT_EQ(select.GetFullFilePath(), AString(c.fullPath)) << c.location << " " << std::wstring(c.name);
    }
    AString dir, file;
    Selector(&mgr, 2, L"sub\\m.lib").InitializeDirAndFile(dir, file);
    EXPECT_EQ(dir, AString(L"c:\\user"));
    EXPECT_EQ(file, AString(L"m.lib"));
    // Without a design manager every folder is empty: a name is never rooted at one.
    EXPECT_EQ(Selector(nullptr, 3, L"m.lib").GetFullFilePath(), AString(L"m.lib"));
    EXPECT_EQ(Selector(nullptr, 0, L"m.lib").GetFullFilePath(), AString(L"m.lib"));
}

TEST(FileSelect, AChosenPathGivesANameOnlyInsideTheLocationsFolder)
{
    FixedDesignMgr mgr({L"c:\\personal", L"c:\\user", L"c:\\sys", L"d:\\proj\\"});
    struct Case {
        int location;
        const wchar_t* chosen;
        const wchar_t* name;  // null: not inside
    };
    const Case cases[] = {
        {2, L"C:\\USER\\sub\\m.lib", L"sub\\m.lib"},
        {2, L"c:/user/m.lib", L"m.lib"},
        {4, L"d:\\proj\\m.lib", L"m.lib"},
        {0, L"d:\\proj\\models\\m.lib", L"models\\m.lib"},
        {2, L"c:\\username\\m.lib", nullptr},    // a longer folder name is another folder
        {2, L"e:\\c:\\user\\m.lib", nullptr},    // the folder further in the path is not it
        {3, L"c:\\sys", nullptr},
        {1, L"e:\\m.lib", nullptr},
    };
    for (const Case& c : cases) {
        AString name = L"unchanged";
        const bool inside = Selector(&mgr, c.location, L"").GetNameInLocation(c.chosen, name);
        EXPECT_EQ(inside, c.name != nullptr) << std::wstring(c.chosen);
        EXPECT_EQ(name, AString(c.name ? c.name : L"unchanged")) << std::wstring(c.chosen);
    }
    AString name;
    EXPECT_FALSE(Selector(nullptr, 4, L"").GetNameInLocation(L"\\m.lib", name));  // unknown folder
}

TEST(FileDialog, TypedNamesBecomePathsInTheFolderAndMustExist)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("filedialog_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(dir / "m.lib") << "*\n";
    std::ofstream(dir / "sub" / "n.lib") << "*\n";
    const AString filter = L"Library Files (*.lib)|*.lib|All Files (*.*)|*.*|";
    struct Case {
        const wchar_t* script;
        int result;
        AString path;
        size_t boxes;
    };
    // Three folders of 100 characters: a path longer than any fixed buffer of 260.
    const std::wstring part(100, L'x');
    const std::wstring longName = part + L"\\" + part + L"\\" + part;
    const Case cases[] = {
        {L"text 1152=m.lib; click 1", IDOK, Back(dir / "m.lib"), 0},
        {L"text 1152=m; click 1", IDOK, Back(dir / "m.lib"), 0},               // the default extension
        {L"text 1152=sub/n.lib; click 1", IDOK, Back(dir / "sub" / "n.lib"), 0},
        {L"text 1152=none.lib; click 1", IDCANCEL, AString(), 1},             // refused, then cancelled
        {L"text 1152= ; click 1", IDCANCEL, AString(), 0},
        {L"click 2", IDCANCEL, AString(), 0},
    };
    for (const Case& c : cases) {
        CFileDialog dialog(TRUE, L"lib", L"", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter);
        dialog.SetInitialDir(AString::FromUTF8(dir.string()));
        CScriptedUiDriver driver;
        ASSERT_TRUE(driver.AddScript(AString(c.script)));
        CScopedUiDriver scope(&driver);
        EXPECT_EQ(dialog.DoModal(), c.result) << std::wstring(c.script);
        EXPECT_EQ(dialog.GetPathName(), c.path) << std::wstring(c.script);
        ASSERT_EQ(driver.Records().size(), 1u);
        EXPECT_EQ(driver.Records()[0].messageBoxes.size(), c.boxes) << std::wstring(c.script);
        EXPECT_EQ(driver.Records()[0].lists.at(CFileDialog::IDC_FILE_TYPE),
                  (std::vector<AString>{L"Library Files (*.lib)", L"All Files (*.*)"}));
    }
    // A path longer than any fixed buffer comes back whole; the initial name is shown whole.
    {
        const std::filesystem::path deep = dir / part / part / part;
        std::filesystem::create_directories(deep);
        std::ofstream(deep / "m.lib") << "*\n";
        CFileDialog dialog(TRUE, L"lib", AString(longName) + L"\\m.lib", OFN_FILEMUSTEXIST, filter);
        dialog.SetInitialDir(AString::FromUTF8(dir.string()));
        CScriptedUiDriver driver;
        ASSERT_TRUE(driver.AddScript(AString(L"click 1")));
        CScopedUiDriver scope(&driver);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetPathName(), Back(deep / "m.lib"));
        EXPECT_GT(dialog.GetPathName().size(), 300u);
    }
    std::filesystem::remove_all(dir);
}
