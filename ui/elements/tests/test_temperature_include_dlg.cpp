// The edit dialogs of the temperature and include-netlist blocks, made by the design's
// edit-dialog factory and run through the block's undoable edit.
#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CircuitDataBlocks.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Project.h"
#include "platform/host/ui/FileSelect.h"
#include "platform/mfc/ModuleState.h"
#include "resources/FactoryResources.h"
#include "ui/elements/IncludeNetlistDlg.h"
#include "ui/elements/TemperatureDataDlg.h"
#include "ui/setup/ValueValidation.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

// Plays the user of the next dialog: `act` fills it, then OK; a dialog that stays open is
// cancelled. Message boxes are kept.
struct Driver : IUiDriver {
    // Set anew before each dialog; it runs inside the modal call, so it may capture locals of the
    // test by reference.
    std::function<void(CDialog&)> act;
    std::vector<AString> boxes;
    void RunDialog(CDialog& dlg) override
    {
        // Calling an empty std::function would throw, so a test may leave act unset and have OK
        // pressed on the dialog as it opened.
        if (act) act(dlg);
        // act may already have pressed Cancel. The tests then still expect IDCANCEL, so this click
        // must have no effect on a dialog that has ended.
        dlg.ClickButton(IDOK);
        if (!dlg.HasEnded()) dlg.ClickButton(IDCANCEL);
    }
    int MessageBox(const AString& text, const AString&, UINT) override
    {
        boxes.push_back(text);
        return IDOK;
    }
};

// Installs the driver for dialogs and message boxes and a second hook for the value checks, both
// feeding driver.boxes. Tests add blocks to the design with Add and edit them through Edit, which
// makes the change undoable.
class BlockDialogTest : public ::testing::Test {
protected:
    BlockDialogTest() : project(L"P"), design(nullptr, &project, L"D1", false)
    {
        instance = new DesignInstanceBase(&design);
        design.AddDesignInstance(instance);
        previous = AfxSetUiDriver(&driver);
        // Value checks report through their own handler, not through the driver. Sending both to
        // one list lets a test see every message in order of arrival. The handler captures this,
        // so it must not outlive the fixture.
        previousHandler = CValueValidation::SetMessageBoxHandler([this](const AString& t) { driver.boxes.push_back(t); });
    }
    // Both hooks are global and point into this object. The destructor body runs before the
    // members are destroyed, so they are put back while the driver still exists.
    ~BlockDialogTest() override
    {
        AfxSetUiDriver(previous);
        CValueValidation::SetMessageBoxHandler(previousHandler);
    }
    template <class Block>
    Block* Add(const wchar_t* name)
    {
        auto* b = new Block(&design);
        b->SetName(name);
        // EXPECT rather than ASSERT, because ASSERT macros need a function that returns void and
        // this one returns the block.
        EXPECT_TRUE(design.GetDataBlockMgr()->AddDataBlock(instance, b));
        return b;
    }

    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
    CProject project;
    COrvelSimDesign design;
    DesignInstanceBase* instance;
    Driver driver;
    IUiDriver* previous;
    CValueValidation::MessageBoxHandler previousHandler;
};

TEST_F(BlockDialogTest, TemperatureDialogChecksBeforeWriting)
{
    // Exists only so that the name "OTHER" in the cases clashes with it, which shows that case is
    // ignored.
    Add<CTemperatureData>(L"Other");
    using D = CTemperatureDataDlg;
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        const wchar_t* unit;
        const wchar_t* message;  // null: accepted
        const wchar_t* stored;
    };
    // -300 cel lies below absolute zero at -273.15, while 0 kel is exactly on it and accepted, so
    // the limit itself is allowed. The last case changes only the case of the block's own name,
    // which must not count as a clash with itself.
    const Case cases[] = {
        {L"T", L"-300", L"cel", L"ERROR: Temperature is less than absolute zero", nullptr},
        {L"T", L"0", L"kel", nullptr, L"0kel"},
        {L"T", L"a+1", L"cel", L"", nullptr},  // variables are not allowed: the value check refuses
        {L"", L"30", L"cel", L"Name cannot be empty.", nullptr},
        {L"OTHER", L"30", L"cel", L"Invalid Name or Name already exists.", nullptr},
        {L"t", L"-10", L"cel", nullptr, L"-10cel"},
    };
    for (const Case& c : cases) {
        // Each case gets a new block called T, removed at the end of the pass; otherwise the next
        // T would meet a block of the same name.
        CTemperatureData* t = Add<CTemperatureData>(L"T");
        driver.boxes.clear();
        driver.act = [&c](CDialog& d) {
            d.TypeText(D::IDC_NAME, c.name);
            d.TypeText(D::IDC_VALUE, c.value);
            d.SelectItem(D::IDC_UNIT, c.unit);
            // Chosen in every case, so the mode tells whether anything was written: 1 after an
            // accepted edit, still 0 after a refused one.
            d.ClickButton(D::IDC_LINEAR_STEP);
            d.TypeText(D::IDC_STEP, L" 5 x");
            d.TypeText(D::IDC_STOP, L"");
        };
        const bool edited = t->Edit(instance);
        EXPECT_EQ(edited, c.message == nullptr) << c.value;
        if (c.message) {
            ASSERT_FALSE(driver.boxes.empty()) << c.value;
            // An empty expected message means that some message must appear but its wording is not
            // checked, as for the variable expression a+1.
            if (*c.message) {
                EXPECT_EQ(driver.boxes.front(), AString(c.message));
            }
            EXPECT_EQ(t->GetName(), AString(L"T"));
            EXPECT_EQ(t->GetMode(), 0);
        } else {
            EXPECT_TRUE(driver.boxes.empty());
            EXPECT_EQ(t->GetName(), AString(c.name));
            EXPECT_EQ(t->GetValueText(), AString(c.stored));
            EXPECT_EQ(t->GetMode(), 1);
            EXPECT_EQ(t->GetStepText(), AString(L" 5 x"));  // as typed, unchecked
        }
        design.GetDataBlockMgr()->RemoveDataBlock(instance, t);
    }
}

TEST_F(BlockDialogTest, TemperatureEditIsUndoableAndCancelLeavesTheBlock)
{
    using D = CTemperatureDataDlg;
    CTemperatureData* t = Add<CTemperatureData>(L"Temp");
    // A block without a value opens with 25 Celsius in single-value kind.
    std::unique_ptr<CDialog> dlg(design.CreateEditDialog(t));
    // Shows that the factory picks the dialog class from the block it is given. This dialog is run
    // directly, so no undoable edit is involved yet.
    ASSERT_NE(dynamic_cast<D*>(dlg.get()), nullptr);
    driver.act = [](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(D::IDC_VALUE), AString(L"25"));
        EXPECT_EQ(d.GetDlgItemText(D::IDC_UNIT), AString(L"cel"));
        EXPECT_EQ(d.GetDlgItemText(D::IDC_VALUE_LABEL), AString(L"Temperature"));
        EXPECT_EQ(d.GetCheckedRadioButton(D::IDC_SINGLE_VALUE, D::IDC_LINEAR_STEP), D::IDC_SINGLE_VALUE);
        d.ClickButton(IDCANCEL);
    };
    EXPECT_EQ(dlg->DoModal(), IDCANCEL);
    EXPECT_TRUE(t->GetValueText().empty());

    // Counted after the block was added and the first dialog cancelled, so the difference later is
    // due to the edit alone.
    const size_t undo = design.GetCommandProcessor().GetUndoCount();
    // The unit is left alone, so the default cel is joined to the typed value and 80 is stored as
    // "80cel".
    driver.act = [](CDialog& d) {
        d.TypeText(D::IDC_NAME, L"Hot");
        d.TypeText(D::IDC_VALUE, L"80");
    };
    ASSERT_TRUE(t->Edit(instance));
    EXPECT_EQ(t->GetName(), AString(L"Hot"));
    EXPECT_EQ(t->GetValueText(), AString(L"80cel"));
    // Name and value change in one step, so the single Undo below must bring back both.
    EXPECT_EQ(design.GetCommandProcessor().GetUndoCount(), undo + 1);
    ASSERT_TRUE(design.Undo());
    EXPECT_EQ(t->GetName(), AString(L"Temp"));
    EXPECT_TRUE(t->GetValueText().empty());
    ASSERT_TRUE(design.Redo());
    EXPECT_EQ(t->GetValueText(), AString(L"80cel"));

    // Reopened, the block's kind and value come back; Cancel records nothing.
    t->SetMode(1);
    driver.act = [](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(D::IDC_VALUE), AString(L"80"));
        // The value's label depends on the kind: "Temperature" for a single value, "Single value"
        // when the block is in the stepped kind, mode 1.
        EXPECT_EQ(d.GetDlgItemText(D::IDC_VALUE_LABEL), AString(L"Single value"));
        d.TypeText(D::IDC_VALUE, L"99");
        d.ClickButton(IDCANCEL);
    };
    EXPECT_FALSE(t->Edit(instance));
    EXPECT_EQ(t->GetValueText(), AString(L"80cel"));
    // Redo brought the count back to one above the start. Setting the mode directly and cancelling
    // the dialog must add nothing to it.
    EXPECT_EQ(design.GetCommandProcessor().GetUndoCount(), undo + 1);
}

TEST_F(BlockDialogTest, IncludeNetlistDialogStoresNameLocationAndPath)
{
    using D = CIncludeNetlistDlg;
    // A block of another type, so the refusal of "taken" shows that names must be unique across
    // block types, again ignoring case.
    Add<CTemperatureData>(L"Taken");
    CIncludeNetlist* inc = Add<CIncludeNetlist>(L"Inc");
    inc->SetFileName(L"models/a.inc");
    std::unique_ptr<CDialog> dlg(design.CreateEditDialog(inc));
    auto* include = dynamic_cast<D*>(dlg.get());
    ASSERT_NE(include, nullptr);
    EXPECT_EQ(include->GetFilter(), AString(L"Circuit Netlist Files (*.inc)|*.inc|All Files(*.*)|*.*|"));
    EXPECT_EQ(include->GetDefaultExtension(), AString(L"inc"));

    // Refusals keep the dialog open and the block untouched.
    struct Refusal {
        const wchar_t* name;
        const wchar_t* file;
        const wchar_t* message;
    };
    // Each row has one bad field only, so the message shows which check refused it. A file name
    // made of blanks counts as empty.
    const Refusal refusals[] = {
        {L"", L"x.inc", L"Name cannot be empty."},
        {L"taken", L"x.inc", L"Invalid Name or Name already exists."},
        {L"New", L"  ", L"File name cannot be empty."},
    };
    for (const Refusal& r : refusals) {
        driver.boxes.clear();
        driver.act = [&r](CDialog& d) {
            d.TypeText(D::IDC_NAME, r.name);
            d.TypeText(D::IDC_FILE_NAME, r.file);
        };
        EXPECT_FALSE(inc->Edit(instance));
        ASSERT_EQ(driver.boxes.size(), 1u);
        EXPECT_EQ(driver.boxes[0], AString(r.message));
        EXPECT_EQ(inc->GetName(), AString(L"Inc"));
    }

    driver.act = [](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(D::IDC_FILE_NAME), AString(L"models/a.inc"));
        // No location was ever set on this block, so use-path is what a new block starts with; the
        // Undo at the end has to return to it.
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_USE_PATH), BST_CHECKED);
        d.TypeText(D::IDC_NAME, L"Models");
        d.ClickButton(D::IDC_PROJECT);
        d.TypeText(D::IDC_FILE_NAME, L"sub/b.inc");
    };
    ASSERT_TRUE(inc->Edit(instance));
    EXPECT_EQ(inc->GetName(), AString(L"Models"));
    // The file name keeps the slash as typed; only the resolved path below is turned to
    // back-slashes.
    EXPECT_EQ(inc->CopyFileNameField(), AString(L"sub/b.inc"));
    EXPECT_EQ(inc->GetLocation(), static_cast<int>(CFileSelect::kProjectDir));
    const AString path = inc->CopyFilePathField();
    // Find gives -1 when the text does not occur. The next check looks only for the end of the
    // path, leaving open which folder stands in front.
    EXPECT_EQ(path.Find(L'/'), -1);
    EXPECT_NE(path.Find(L"sub\\b.inc"), -1);
    ASSERT_TRUE(design.Undo());
    EXPECT_EQ(inc->GetName(), AString(L"Inc"));
    EXPECT_EQ(inc->CopyFileNameField(), AString(L"models/a.inc"));
    EXPECT_EQ(inc->GetLocation(), static_cast<int>(CFileSelect::kUsePath));
}

// A path typed with a folder's prefix keeps the prefix as its file name and is resolved as
// the netlist resolves file names: to the folder, with back-slashes.
TEST_F(BlockDialogTest, IncludeNetlistPathWithAPrefixResolvesToItsFolder)
{
    using D = CIncludeNetlistDlg;
    CDesktop desktop;
    desktop.SetRegistryString(0, CDesignMgr::kLibrarySection, CDesignMgr::kSysLibKey, L"C:\\sys");
    // Must come before the edit, since the folder for $SysLib is looked up through this desktop.
    project.DesignMgr().SetDesktop(&desktop);
    CIncludeNetlist* inc = Add<CIncludeNetlist>(L"Inc");
    driver.act = [](CDialog& d) { d.TypeText(D::IDC_FILE_NAME, L"$SysLib/models/a.inc"); };
    ASSERT_TRUE(inc->Edit(instance));
    EXPECT_EQ(inc->CopyFileNameField(), AString(L"$SysLib/models/a.inc"));
    // The prefix alone decides the folder; the location stays at use-path.
    EXPECT_EQ(inc->GetLocation(), static_cast<int>(CFileSelect::kUsePath));
    EXPECT_EQ(inc->CopyFilePathField(), AString(L"C:\\sys\\models\\a.inc"));
    // Resolving again has to give the same path, so reading a project back does not alter it.
    inc->ResolvePath();  // as when the project is read
    EXPECT_EQ(inc->CopyFilePathField(), AString(L"C:\\sys\\models\\a.inc"));
    // The desktop is a local that is destroyed before the fixture's project, so the project must
    // let go of the pointer first.
    project.DesignMgr().SetDesktop(nullptr);
}

}  // namespace
