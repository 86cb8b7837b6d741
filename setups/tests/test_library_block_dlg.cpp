// The "Library/Include Reference" dialog played by scripted users: its opening state, the
// checks of OK in their order, the reference type, the browse button with the file dialog,
// and the design's command that adds a reference through it.
#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "netlist/CircuitDataBlocks.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "platform/host/core/StringTable.h"
#include "resources/FactoryResources.h"
#include "setups/LibraryBlockDlg.h"
#include "setups/tests/SetupsTestDesktop.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

AString Back(const fs::path& p)
{
    AString s = AString::FromUTF8(p.string());
    s.Replace(L'/', L'\\');
    return s;
}

class LibraryBlockDlgTest : public SetupsDesktopTest {
protected:
    // The design is given the address of the project, so project has to stay declared before
    // design among the members.
    LibraryBlockDlgTest() : design(nullptr, &project, L"D", true)
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() / ("libdlg_" + std::to_string(::getpid()));
        fs::create_directories(root / "proj" / "models");
        fs::create_directories(root / "user");
        // OK looks for the file on disk, so real files are needed. Apart from n.lib, which lies
        // one folder deeper, each name exists in one folder only: m.lib in the project and u.lib
        // in the user library, so a search in the wrong folder fails.
        std::ofstream(root / "proj" / "m.lib") << "* models\n";
        std::ofstream(root / "proj" / "models" / "n.lib") << "* models\n";
        std::ofstream(root / "user" / "u.lib") << "* models\n";
        // This is the folder for location 4, while the registry string set below supplies the one
        // for location 2.
        project.DesignMgr().SetProjectDir(AString::FromUTF8((root / "proj").string()));
        project.DesignMgr().SetDesktop(&desktop);
        desktop.SetRegistryString(0, CDesignMgr::kLibrarySection, CDesignMgr::kUserLibKey,
                                  AString::FromUTF8((root / "user").string()));
        // Another block of the design: its name is taken.
        CDataBlock* other = design.GetDataBlockMgr()->CreateAndAttach(kTemperatureType, L"Other");
        EXPECT_NE(other, nullptr);
    }
    ~LibraryBlockDlgTest() override { fs::remove_all(root); }

    CLibraryBlock Block(const wchar_t* name, int location, const wchar_t* fileName, const wchar_t* section)
    {
        CLibraryBlock block(&design);
        block.SetName(name);
        block.SetLocation(location);
        block.SetFileName(fileName);
        block.SetSection(section);
        return block;
    }
    // Runs the dialog on the block with the scripts; answers how it ended.
    int Run(CLibraryBlock& block, std::initializer_list<std::wstring> scripts)
    {
        // Scripts are queued before the dialog opens, because DoModal returns only when the dialog
        // has ended. With several dialogs they are used in turn, and a "dialog 30110:" prefix ties
        // one to the file dialog.
        for (const std::wstring& s : scripts) EXPECT_TRUE(driver.AddScript(AString(s))) << s;
        CScopedUiDriver scope(&driver);
        CLibraryBlockDlg dialog(&block);
        return static_cast<int>(dialog.DoModal());
    }
    // The desktop collects its boxes for the whole test, so callers compare with the count taken
    // before their run.
    std::vector<AString> Asked() const
    {
        std::vector<AString> texts;
        for (const auto& box : desktop.GetAskedBoxes()) texts.push_back(box.text);
        return texts;
    }

    fs::path root;
    CProject project{L"P"};
    COrvelSimDesign design;
    CScriptedUiDriver driver;
    // Supplies the resource table in which the dialogs and message texts are looked up. The next
    // member makes it current for the life of the fixture and holds its address, so the two must
    // stay in this order.
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
};

}  // namespace

TEST_F(LibraryBlockDlgTest, OpeningShowsTheLocationAndTheReferenceType)
{
    struct Case {
        int location;
        const wchar_t* section;
        int checkedLocation;
        int checkedType;
        bool sectionEnabled;
    };
    // The reference type follows from the section alone: "TT" opens as a .LIB reference, an empty
    // one as .INC. An unknown location such as 7 shows "Use path", yet cancelling leaves the 7 in
    // the block.
    const Case cases[] = {
        {2, L"TT", CLibraryBlockDlg::IDC_USERLIB, CLibraryBlockDlg::IDC_LIB_REFERENCE, true},
        {1, L"", CLibraryBlockDlg::IDC_PERSONALLIB, CLibraryBlockDlg::IDC_INC_REFERENCE, false},
        {3, L"", CLibraryBlockDlg::IDC_SYSLIB, CLibraryBlockDlg::IDC_INC_REFERENCE, false},
        {4, L"A B", CLibraryBlockDlg::IDC_PROJECT, CLibraryBlockDlg::IDC_LIB_REFERENCE, true},
        {7, L"", CLibraryBlockDlg::IDC_USE_PATH, CLibraryBlockDlg::IDC_INC_REFERENCE, false},
    };
    // The five location buttons, of which exactly one may be checked. The other tests click 2140
    // for "Use path", 2141 for the user library and 2147 for the project folder.
    const int locations[] = {2140, 2146, 2141, 2142, 2147};
    for (const Case& c : cases) {
        CLibraryBlock block = Block(L"Lib", c.location, L"m.lib", c.section);
        EXPECT_EQ(Run(block, {L"click 2"}), IDCANCEL);
        // The driver keeps its records over all runs of a test, so the dialog that ended last is
        // at the back.
        const UiDialogRecord& r = driver.Records().back();
        EXPECT_EQ(r.title, AString(L"Library/Include Reference"));
        for (int id : locations) EXPECT_EQ(r.checks.at(id), id == c.checkedLocation ? 1 : 0) << c.location << " " << id;
        EXPECT_EQ(r.checks.at(c.checkedType), 1) << c.location;
        EXPECT_EQ(r.checks.at(c.checkedType == 1200 ? 1201 : 1200), 0) << c.location;
        EXPECT_EQ(r.texts.at(CLibraryBlockDlg::IDC_SECTION), AString(c.section));
        EXPECT_EQ(r.texts.at(CLibraryBlockDlg::IDC_NAME), AString(L"Lib"));
        EXPECT_EQ(r.texts.at(CLibraryBlockDlg::IDC_FILE_NAME), AString(L"m.lib"));
        // A cancelled dialog leaves the block as it was.
        EXPECT_EQ(block.GetLocation(), c.location);
    }
}

TEST_F(LibraryBlockDlgTest, OkChecksInOrderAndKeepsTheDialogOpen)
{
    struct Case {
        const wchar_t* script;
        unsigned message;  // 0: accepted
    };
    // Several scripts hold two mistakes at once to show which check comes first: with both name
    // and file name empty, only the name message 38594 appears. "OTHER" clashes with the fixture's
    // "Other", so names are compared without regard to case. A refused OK leaves the dialog open,
    // which is why those scripts need "click 2" to end.
    const Case cases[] = {
        {L"text 2143=; text 2144=; click 1; click 2", 38594},
        {L"text 2143=OTHER; text 2144=; click 1; click 2", 38592},
        // The section is asked for before the file is looked for.
        {L"click 1200; text 1166=; text 2144=none.lib; click 1; click 2", 55544},
        {L"text 2144=; click 1; click 2", 38632},
        {L"click 2147; text 2144=none.lib; click 1; click 2", 55531},
        {L"click 2141; text 2144=m.lib; click 1; click 2", 55531},  // not in the user library
        {L"click 2147; text 2144=m.lib; click 1", 0},
    };
    for (const Case& c : cases) {
        // An empty section opens the dialog as an .INC reference, so only the script that clicks
        // 1200 can meet the section check.
        CLibraryBlock block = Block(L"Lib", 0, L"", L"");
        const size_t asked = desktop.GetAskedBoxes().size();
        const int result = Run(block, {c.script});
        EXPECT_EQ(result, c.message ? IDCANCEL : IDOK) << std::wstring(c.script);
        const std::vector<AString> boxes = Asked();
        if (c.message) {
            // Exactly one box per refused OK: the checks stop at the first failure. The assertion
            // also guards the back() call below.
            ASSERT_EQ(boxes.size(), asked + 1) << std::wstring(c.script);
            EXPECT_EQ(boxes.back(), LoadStringById(c.message)) << std::wstring(c.script);
            EXPECT_TRUE(block.GetFileName().empty());
        } else {
            EXPECT_EQ(boxes.size(), asked);
        }
    }
    EXPECT_EQ(LoadStringById(55544), AString(L"A .LIB reference must have a section name specified"));
}

TEST_F(LibraryBlockDlgTest, OkStoresTheChoiceAndAnIncReferenceKeepsNoSection)
{
    CLibraryBlock block = Block(L"Lib", 2, L"u.lib", L"TT");
    EXPECT_EQ(Run(block, {L"text 2143=Models; click 1"}), IDOK);
    EXPECT_EQ(block.GetName(), AString(L"Models"));
    EXPECT_EQ(block.GetLocation(), 2);
    EXPECT_EQ(block.GetFilePath(), Back(root / "user" / "u.lib"));
    AString line;
    block.GetNetlistText(line);
    EXPECT_EQ(line, AString(L"\n.lib \"") + AString((root / "user" / "u.lib").string()) + AString(L"\" TT\n"));

    // ".INC reference": the section edit is disabled but keeps its text; the block keeps
    // no section, so it is written as the include the user chose.
    EXPECT_EQ(Run(block, {L"click 1201; click 2"}), IDCANCEL);
    // FF is typed while .LIB is chosen, then .INC is chosen again before OK, so both the old TT
    // and the new FF must be dropped. The relative name models/n.lib is found below the project
    // folder and stored as typed.
    EXPECT_EQ(Run(block, {L"click 1201; click 1200; text 1166=FF; click 1201; click 2147; text 2144=models/n.lib; click 1"}),
              IDOK);
    EXPECT_TRUE(block.GetSection().empty());
    EXPECT_EQ(block.GetLocation(), 4);
    EXPECT_EQ(block.GetFileName(), AString(L"models/n.lib"));
    line.clear();
    block.GetNetlistText(line);
    EXPECT_EQ(line, AString(L"\n.inc \"") + AString((root / "proj" / "models" / "n.lib").string()) + AString(L"\"\n"));
    // A path with its folder is a path of its own.
    EXPECT_EQ(Run(block, {L"click 2140; text 2144=" + std::wstring(Back(root / "user" / "u.lib")) + L"; click 1"}),
              IDOK);
    EXPECT_EQ(block.GetFilePath(), Back(root / "user" / "u.lib"));
}

TEST_F(LibraryBlockDlgTest, BrowseGivesANameInTheFolderOrTheWholePathWithUsePath)
{
    CLibraryBlock block = Block(L"Lib", 2, L"", L"");
    // Chosen in the user library: the name stays relative to it.
    EXPECT_EQ(Run(block, {L"click 2145; click 1", L"dialog 30110: text 1152=u.lib; click 1"}), IDOK);
    ASSERT_EQ(driver.Records().size(), 2u);
    // The outer dialog's record therefore follows at index 1, and back() gives the outer dialog in
    // the later runs.
    const UiDialogRecord& files = driver.Records()[0];  // the inner dialog ends first
    EXPECT_EQ(files.templateId, 30110u);
    // The file dialog opens in the folder of the chosen location, here the user library.
    EXPECT_EQ(files.texts.at(1088), Back(root / "user"));
    EXPECT_EQ(block.GetFileName(), AString(L"u.lib"));
    EXPECT_EQ(block.GetLocation(), 2);

    // Chosen elsewhere: the whole path, and the location becomes "Use path".
    const AString elsewhere = Back(root / "proj" / "m.lib");
    EXPECT_EQ(Run(block, {L"click 2145; click 1", L"dialog 30110: text 1152=" + std::wstring(elsewhere) + L"; click 1"}),
              IDOK);
    EXPECT_EQ(block.GetFileName(), elsewhere);
    EXPECT_EQ(block.GetLocation(), 0);
    EXPECT_EQ(driver.Records().back().checks.at(2140), 0);  // as opened: "In userlib folder"

    // A folder whose name only starts like the library's is another folder.
    fs::create_directories(root / "username");
    // "user" is a prefix of "username", so comparing the bare text would take this file as lying
    // in the user library. The folder match has to end at a separator.
    std::ofstream(root / "username" / "x.lib") << "*\n";
    CLibraryBlock other = Block(L"Lib", 2, L"", L"");
    EXPECT_EQ(Run(other, {L"click 2145; click 1", L"dialog 30110: text 1152=" +
                                                      std::wstring(Back(root / "username" / "x.lib")) + L"; click 1"}),
              IDOK);
    EXPECT_EQ(other.GetLocation(), 0);
    EXPECT_EQ(other.GetFileName(), Back(root / "username" / "x.lib"));

    // A cancelled file dialog changes nothing.
    CLibraryBlock kept = Block(L"Lib", 4, L"m.lib", L"");
    // The outer dialog is still accepted afterwards, so the old name and location pass through OK
    // unchanged.
    EXPECT_EQ(Run(kept, {L"click 2145; click 1", L"dialog 30110: click 2"}), IDOK);
    EXPECT_EQ(kept.GetFileName(), AString(L"m.lib"));
    EXPECT_EQ(kept.GetLocation(), 4);
}

TEST_F(LibraryBlockDlgTest, DesignCommandAddsAReferenceThroughTheDialogOnOkOnly)
{
    auto* instance = dynamic_cast<COrvelSimDesignInstance*>(design.CreateDesignInstance(nullptr, nullptr, 0, 0));
    ASSERT_NE(instance, nullptr);
    COrvelSimDesignInstanceCmdTarget& target = *instance->GetProductCmdTarget();
    // The count already includes the fixture's "Other", so the checks below compare against it
    // rather than with zero.
    const size_t blocks = design.GetDataBlocks().size();
    // One script for each command: the first dialog is cancelled, the second is filled in and
    // accepted.
    ASSERT_TRUE(driver.AddScript(AString(L"click 2")));
    ASSERT_TRUE(driver.AddScript(AString(L"click 2147; text 2144=m.lib; click 1200; text 1166=TT; click 1")));
    {
        CScopedUiDriver scope(&driver);
        // The command answers true even though its dialog is cancelled, so the result does not
        // tell whether a block was added; the count does.
        ASSERT_TRUE(target.DoCommand(COrvelSimDesignInstanceCmdTarget::kAddLibrary));
        EXPECT_EQ(design.GetDataBlocks().size(), blocks);
        ASSERT_TRUE(target.DoCommand(COrvelSimDesignInstanceCmdTarget::kAddLibrary));
    }
    ASSERT_EQ(design.GetDataBlocks().size(), blocks + 1);
    // Libraries stand first among the design's blocks, as a reopened design lists them.
    auto* added = dynamic_cast<CLibraryBlock*>(design.GetDataBlocks().front());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetName(), AString(L"Lib"));
    // Index 1 is the second dialog. It offers "Lib" without a number, so the cancelled first
    // attempt has not used up the name.
    EXPECT_EQ(driver.Records()[1].texts.at(CLibraryBlockDlg::IDC_NAME), AString(L"Lib"));
    AString line;
    added->GetNetlistText(line);
    EXPECT_EQ(line, AString(L"\n.lib \"") + AString((root / "proj" / "m.lib").string()) + AString(L"\" TT\n"));
    // Adding through the dialog is a single undo step: one Undo takes the whole block away again.
    EXPECT_TRUE(design.Undo());
    EXPECT_EQ(design.GetDataBlocks().size(), blocks);
}
