// The source dialog driven by a user: the types a polarity offers, the parameter grid of the
// chosen model, the name that follows a default name, the point-list dialogs behind the grid's
// buttons, and what OK writes to the source's edit copy as pending changes.
#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/OrvelSimSource.h"
#include "platform/host/core/Command.h"
#include "platform/host/design/Project.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "ui/elements/SourceDlg.h"
#include "ui/elements/tests/DescDlgDriver.h"

#include <functional>
#include <memory>

namespace {

// Each test queues scripts on the driver, one per dialog that will open, then calls Edit and,
// after an OK, Commit. Edit works on a clone of a source, so a change shows in the clone first and
// reaches the source only through Commit. Assertions on the dialog itself sit inside the scripts,
// because the dialog exists only while Edit runs.
class SourceDlgTest : public ::testing::Test {
protected:
    SourceDlgTest() : project(L"P"), design(new COrvelSimDesign(nullptr, &project, L"D1", true))
    {
        project.AddDesign(design);
        source = AddSource(L"vssin");
    }
    CCSSource* AddSource(const wchar_t* primitive)
    {
        CCSSource* added = nullptr;
        // The lambda writes its result through a reference to a local, so this relies on the
        // command running before Run returns. A failed add makes the command report false and
        // leaves the returned pointer null, which callers check with ASSERT_NE.
        Run([&](BrevixCommand* cmd) {
            added = design->GetSourceMgr()->AddPortSource(primitive, cmd, true);
            return added != nullptr;
        });
        return added;
    }
    bool Run(std::function<bool(BrevixCommand*)> fn) { return design->ExecCommand(new FnCommand(&project, std::move(fn))); }
    // Runs the manager's editor on a new edit copy of `of` (the first source by default).
    int Edit(CCSSource* of = nullptr)
    {
        // The clone replaces the one from the previous Edit and lives on after the dialog closes,
        // so a test can inspect its pending changes and then commit them.
        copy.reset((of ? of : source)->Clone());
        // The driver is installed only for the length of this call; code that opens the dialog
        // without Edit has to set up its own scope.
        CScopedUiDriver scope(&driver);
        return design->GetSourceMgr()->EditSource(copy.get());
    }
    AString Committed(const wchar_t* name, CCSSource* of = nullptr) const
    {
        // Looks at the source and never at the edit copy. The marker text keeps a property that is
        // missing apart from one that is present with empty text.
        const Property* p = (of ? of : source)->GetProperties()->Find(name);
        return p ? p->GetText() : AString(L"<absent>");
    }
    // Needs an earlier Edit, since copy is null until then. Going through Run makes the commit one
    // command, so a single Undo takes it back.
    bool Commit() { return Run([&](BrevixCommand* cmd) { return copy->CommitEdit(cmd); }); }

    // Member order matters: the module state with its resource table is set up and made current
    // before the project and design are constructed, and it is torn down after them.
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
    CProject project;
    COrvelSimDesign* design;
    CCSSource* source = nullptr;
    std::unique_ptr<CCSSource> copy;
    DescDlgDriver driver;
};

// The cast is unchecked, so pass only the source dialog, not a point-list dialog. Page 0 is the
// Parameters tab. Call this again after a type change, because the pages are replaced then and an
// earlier grid reference no longer belongs to the dialog.
CBrevixGrid& Grid(CDialog& d) { return static_cast<CBaseDescDlg&>(d).GetPage(0)->GetGrid(); }

}  // namespace

TEST_F(SourceDlgTest, ShowsTheSourceTypeAndTheModelsParameters)
{
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->GetName(), AString(L"Sinusoidal1"));
    driver.Add(CSourceDlg::IDD, [](CDialog& d) {
        EXPECT_EQ(d.GetWindowText(), AString(L"Source Selection"));
        EXPECT_EQ(d.GetDlgItemText(CSourceDlg::IDC_NAME), AString(L"Sinusoidal1"));
        EXPECT_EQ(d.GetDlgItemText(CSourceDlg::IDC_NAME_LABEL), AString(L"Voltage Source &Name"));
        EXPECT_EQ(d.GetDlgItemText(CSourceDlg::IDC_TYPE_LABEL), AString(L"Voltage Source &Type"));
        auto* types = static_cast<CComboBox*>(d.GetDlgItem(CSourceDlg::IDC_TYPE));
        // Comparing whole vectors checks the order as well as the content. The order gives the
        // selection index below: Sinusoidal is the fifth entry, so its index is 4.
        EXPECT_EQ(types->Items(), (std::vector<AString>{L"DC", L"IQ Source", L"Pulse (time points)", L"Piecewise Linear",
                                                        L"Sinusoidal"}));
        EXPECT_EQ(types->GetCurSel(), 4);
        auto& dlg = static_cast<CSourceDlg&>(d);
        EXPECT_EQ(dlg.GetTabTitles(), (std::vector<AString>{L"Parameters", L"Diagram"}));
        // The picture follows the type: 324 for the sinusoidal source here, 321 once Piecewise
        // Linear is chosen in a later test.
        EXPECT_EQ(dlg.FindPage(CBaseDescPropPage::kDiagramPage)->GetPicture(), 324u);
        CBrevixGrid& grid = Grid(d);
        // Fatal on a mismatch, because the checks below address row 9, the last of the ten.
        ASSERT_EQ(grid.GetRowCount(), 10);
        EXPECT_EQ(grid.GetCellText(0, 0), AString(L"vdc"));
        EXPECT_EQ(grid.GetCellText(9, 0), AString(L"noise"));
        // Rows are found by parameter name, so most checks do not depend on the row order. The
        // columns are name 0, value 1, unit 2, button 3 and description 4.
        const int f = DescDlgDriver::RowOf(grid, L"f");
        EXPECT_EQ(grid.GetCellText(f, 1), AString(L"1000000000"));
        EXPECT_EQ(grid.GetCellText(f, 2), AString(L"Hz"));
        EXPECT_EQ(grid.GetCellText(f, 4), AString(L"Frequency"));
        EXPECT_TRUE(grid.IsCellEnabled(f, 2));
        // A unitless parameter has a blank, disabled unit; the noise row a button.
        const int df = DescDlgDriver::RowOf(grid, L"df");
        EXPECT_EQ(grid.GetCellText(df, 2), AString(L" "));
        EXPECT_FALSE(grid.IsCellEnabled(df, 2));
        EXPECT_EQ(grid.GetCellType(9, 3), CBrevixGrid::kButtonCell);
        EXPECT_FALSE(grid.IsCellEnabled(f, 3));
        EXPECT_EQ(grid.GetColumnTitle(3), AString(L"         "));
        // Button 2 is IDCANCEL and button 1 is IDOK, as in every script here.
        DescDlgDriver::Play(d, L"click 2");
    });
    EXPECT_EQ(Edit(), IDCANCEL);
    EXPECT_TRUE(copy->GetPendingChanges().empty());
    EXPECT_TRUE(copy->GetPendingTemplateText().IsEmpty());
}

TEST_F(SourceDlgTest, WritesTheGridAndTheNameAsPendingChanges)
{
    driver.Add(CSourceDlg::IDD, [](CDialog& d) {
        CBrevixGrid& grid = Grid(d);
        const int v = DescDlgDriver::RowOf(grid, L"v");
        const int tone = DescDlgDriver::RowOf(grid, L"tone");
        // 1119 is the name box and 1121 the grid; a grid entry reads row,column=text. If v were in
        // row 3, "text 1121=3,1=2" would type 2 into its value cell and "text 1121=3,2=mV" would
        // set its unit.
        DescDlgDriver::Play(d, AString::Format(L"text 1119=Drive; text 1121=%d,1=2; text 1121=%d,2=mV; text 1121=%d,1=0",
                                               v, v, tone));
        // Value and unit stay in separate cells while editing; they are joined to "2mV" only in
        // the stored property, as checked after the commit.
        EXPECT_EQ(grid.GetCellText(v, 2), AString(L"mV"));
        EXPECT_EQ(grid.GetCellText(v, 1), AString(L"2"));
        DescDlgDriver::Play(d, L"click 1");
    });
    ASSERT_EQ(Edit(), IDOK);
    EXPECT_EQ(copy->GetName(), AString(L"Drive"));
    // OK has renamed the copy only, so the source must still carry its old name until Commit runs.
    EXPECT_EQ(Committed(L"Name"), AString(L"Sinusoidal1"));
    ASSERT_TRUE(Commit());
    EXPECT_EQ(Committed(L"Name"), AString(L"Drive"));
    EXPECT_EQ(Committed(L"v"), AString(L"2mV"));
    EXPECT_EQ(Committed(L"tone"), AString(L"<absent>"));  // optional, at its default
    EXPECT_NE(Committed(L"ACMAG"), AString(L"<absent>"));  // required
    EXPECT_TRUE(Committed(L"TarvicNetlist").StartsWith(L"SIN(")) << Committed(L"TarvicNetlist").UTF8();
    EXPECT_TRUE(source->GetProperties()->Find(L"v")->TestPropFlag(CCSSource::kFlagChanged));
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(Committed(L"Name"), AString(L"Sinusoidal1"));
}

TEST_F(SourceDlgTest, ANewTypeBringsItsParametersAndDefaultName)
{
    // Piecewise: the points come from the point-list dialog behind the "List" button.
    driver.Add(CSourceDlg::IDD, [](CDialog& d) {
        DescDlgDriver::Play(d, L"select 1123=Piecewise Linear");
        // The opening name was the default for its type, so it is replaced by the default for the
        // new type.
        EXPECT_EQ(d.GetDlgItemText(CSourceDlg::IDC_NAME), AString(L"Piecewise1"));
        EXPECT_EQ(static_cast<CSourceDlg&>(d).FindPage(CBaseDescPropPage::kDiagramPage)->GetPicture(), 321u);
        CBrevixGrid& grid = Grid(d);
        EXPECT_EQ(grid.GetCellText(0, 0), AString(L"List"));
        // The value cell of the point list cannot be typed into; the button in column 3 is the way
        // to the points.
        EXPECT_TRUE(grid.IsCellLocked(0, 1));
        // Opens dialog 220 while the source dialog is still running, and so uses up the first
        // script queued for 220 below. The second press, after the type has gone away and come
        // back, takes the second script.
        DescDlgDriver::Play(d, L"select 1121=button 0,3");
        // Back to the opening type: the opening name again.
        DescDlgDriver::Play(d, L"select 1123=Sinusoidal");
        EXPECT_EQ(d.GetDlgItemText(CSourceDlg::IDC_NAME), AString(L"Sinusoidal1"));
        DescDlgDriver::Play(d, L"select 1123=Piecewise Linear; select 1121=button 0,3; click 1");
    });
    // The first points are dropped with the pages of the type change; the second stay.
    driver.Add(220, [](CDialog& d) { DescDlgDriver::Play(d, L"click 1333; text 1372=0,0=9; text 1372=0,1=9; click 1"); });
    // Grid rows count from 0 but the stored properties from 1: row 1, column 0 becomes t2 = 1n and
    // row 1, column 1 becomes v2 = 5.
    driver.Add(220, [](CDialog& d) {
        DescDlgDriver::Play(d, L"click 1333; text 1372=0,0=0; text 1372=0,1=0; text 1372=1,0=1n; text 1372=1,1=5; click 1");
    });
    ASSERT_EQ(Edit(), IDOK);
    ASSERT_TRUE(Commit());
    EXPECT_EQ(source->GetName(), AString(L"Piecewise1"));
    EXPECT_EQ(Committed(L"primitive"), AString(L"vspwl"));
    EXPECT_EQ(Committed(L"t2"), AString(L"1n"));
    EXPECT_EQ(Committed(L"v2"), AString(L"5"));
    // v belonged to the sinusoidal model, so the change of type has to remove it from the source.
    EXPECT_EQ(Committed(L"v"), AString(L"<absent>"));
    EXPECT_TRUE(Committed(L"TarvicNetlist").StartsWith(L"PWL(")) << Committed(L"TarvicNetlist").UTF8();

    // A typed name stays with a new type; the points leave with the piecewise type.
    driver.Add(CSourceDlg::IDD, [](CDialog& d) { DescDlgDriver::Play(d, L"text 1119=Mine; select 1123=DC; click 1"); });
    // This edit clones the source as just committed, so the dialog opens as Piecewise1 with its
    // points. "Mine" is not a default name, which is why choosing DC leaves it alone.
    ASSERT_EQ(Edit(), IDOK);
    ASSERT_TRUE(Commit());
    EXPECT_EQ(source->GetName(), AString(L"Mine"));
    EXPECT_EQ(Committed(L"primitive"), AString(L"vsdc"));
    EXPECT_EQ(Committed(L"t2"), AString(L"<absent>"));
    // The doubled backslashes are C++ escapes; the stored template has a single backslash before
    // each quote and before the asterisk.
    EXPECT_EQ(Committed(L"TarvicNetlist"), AString(L"DC=@V AC \\'@(ACMAG)\\*2\\' @ACPHASE"));
}

TEST_F(SourceDlgTest, PolaritiesOfferTheirTypes)
{
    struct Case {
        const wchar_t* primitive;
        std::vector<AString> types;
        const wchar_t* label;
        const wchar_t* iqKeyword;
    };
    // iqKeyword is the keyword expected at list index 0, where the power source has its IQ entry.
    // The current source offers no IQ type, so its null skips that check.
    const Case cases[] = {
        {L"pssin", {L"IQ Source", L"Sinusoidal"}, L"Power Source &Type", L"pssiq"},
        {L"issin", {L"DC", L"Pulse (time points)", L"Piecewise Linear", L"Sinusoidal"}, L"Current Source &Type", nullptr},
    };
    for (const Case& c : cases) {
        CCSSource* added = AddSource(c.primitive);
        ASSERT_NE(added, nullptr);
        // Capturing the loop variable by reference works because Edit plays the script within the
        // same pass. The script clicks no button, and a dialog left open like this is expected to
        // come back as IDCANCEL.
        driver.Add(CSourceDlg::IDD, [&](CDialog& d) {
            auto* types = static_cast<CComboBox*>(d.GetDlgItem(CSourceDlg::IDC_TYPE));
            EXPECT_EQ(types->Items(), c.types);
            EXPECT_EQ(d.GetDlgItemText(CSourceDlg::IDC_TYPE_LABEL), AString(c.label));
            auto& dlg = static_cast<CSourceDlg&>(d);
            // Without an argument the keyword of the selected type is returned; with an index,
            // that of the list entry.
            EXPECT_EQ(dlg.GetTypeKeyword(), AString(c.primitive));
            if (c.iqKeyword) {
                EXPECT_EQ(dlg.GetTypeKeyword(0), AString(c.iqKeyword));
            }
        });
        EXPECT_EQ(Edit(added), IDCANCEL);
    }
}

TEST_F(SourceDlgTest, RefusesNamesAndRowsItCannotUse)
{
    // Gives the last name below something to clash with: "room" differs from this block's name
    // only in case and must still be refused, so sources and data blocks share one set of names.
    ASSERT_NE(design->GetDataBlockMgr()->CreateAndAttach(2, L"Room"), nullptr);
    // One name for each reason to refuse: empty, a blank inside, and already taken.
    const wchar_t* names[] = {L"", L"a b", L"room"};
    for (const wchar_t* name : names) {
        driver.Add(CSourceDlg::IDD, [&](CDialog& d) {
            DescDlgDriver::Play(d, AString(L"text 1119=") + name + AString(L"; click 1"));
            EXPECT_FALSE(d.HasEnded());
        });
        EXPECT_EQ(Edit(), IDCANCEL);
        ASSERT_EQ(driver.boxes.size(), 1u);
        EXPECT_EQ(driver.boxes[0], AString(L"The specified name is invalid"));
        // The driver serves all passes, so its messages are cleared to let the next pass count
        // exactly one again.
        driver.boxes.clear();
        EXPECT_TRUE(copy->GetPendingChanges().empty());
    }
    // Three bad rows: three messages; the dialog stays open. A number typed with its unit
    // is shown apart from it.
    driver.Add(CSourceDlg::IDD, [](CDialog& d) {
        CBrevixGrid& grid = Grid(d);
        const int f = DescDlgDriver::RowOf(grid, L"f");
        DescDlgDriver::Play(d, AString::Format(L"text 1121=%d,1=1.5GHz", f));
        EXPECT_EQ(grid.GetCellText(f, 1), AString(L"1.5"));
        EXPECT_EQ(grid.GetCellText(f, 2), AString(L"GHz"));
        // Breaks three rows at once: v and df get negative numbers, and ACMAG, which is required,
        // is emptied. Each must be reported by its own message, in the order v, df, ACMAG, rather
        // than stopping at the first.
        DescDlgDriver::Play(d, AString::Format(L"text 1121=%d,1=-1; text 1121=%d,1=-2; text 1121=%d,1=; click 1",
                                               DescDlgDriver::RowOf(grid, L"v"), DescDlgDriver::RowOf(grid, L"df"),
                                               DescDlgDriver::RowOf(grid, L"ACMAG")));
        EXPECT_FALSE(d.HasEnded());
    });
    EXPECT_EQ(Edit(), IDCANCEL);
    EXPECT_EQ(driver.boxes, (std::vector<AString>{L"Property v has an invalid value.\nPlease enter a value in the range [0,INF)",
                                                  L"Property df has an invalid value.\nPlease enter a value in the range [0,INF)",
                                                  L"Property ACMAG requires a value"}));
    // A committed source is no edit copy: the dialog changes nothing.
    driver.boxes.clear();
    driver.Add(CSourceDlg::IDD, [](CDialog& d) { DescDlgDriver::Play(d, L"text 1119=X; click 1"); });
    // Edit cannot be used here because it would make a clone; the committed source is passed
    // directly, so the driver has to be installed by hand.
    CScopedUiDriver scope(&driver);
    EXPECT_EQ(design->GetSourceMgr()->EditSource(source), IDCANCEL);
    EXPECT_EQ(source->GetName(), AString(L"Sinusoidal1"));
}

TEST_F(SourceDlgTest, NoiseDataAndNoiseReferenceAreKept)
{
    // The noise reference is committed before the edit, so the clone and the grid start out with
    // it.
    ASSERT_TRUE(Run([&](BrevixCommand* cmd) { return source->AddTextProperty(L"noise", L"N1", cmd, {1}) != nullptr; }));
    driver.Add(CSourceDlg::IDD, [](CDialog& d) {
        CBrevixGrid& grid = Grid(d);
        const int noise = DescDlgDriver::RowOf(grid, L"noise");
        EXPECT_EQ(grid.GetCellText(noise, 1), AString(L"N1"));
        // The reference is shown but cannot be typed over; only the button in the row leads
        // further, to the noise data dialog 517.
        EXPECT_FALSE(grid.IsCellEnabled(noise, 1));
        DescDlgDriver::Play(d, AString::Format(L"select 1121=button %d,3; click 1", noise));
    });
    driver.Add(517, [](CDialog& d) { DescDlgDriver::Play(d, L"click 1221; text 1222=0,0=1GHz; text 1222=0,1=-170; click 1"); });
    ASSERT_EQ(Edit(), IDOK);
    ASSERT_TRUE(Commit());
    // The frequency is stored as a plain number without its unit, 1GHz becoming 1000000000, with a
    // comma before the noise value. The reference N1 has to survive next to it.
    EXPECT_EQ(Committed(L"noisedata"), AString(L"1000000000,-170"));
    EXPECT_EQ(Committed(L"noise"), AString(L"N1"));
}

TEST_F(SourceDlgTest, AFileLinkIsStoredQuotedWithBackSlashes)
{
    // Starting from a piecewise source puts the List button in row 0 at once, with no type change
    // needed.
    CCSSource* pwl = AddSource(L"vspwl");
    ASSERT_NE(pwl, nullptr);
    driver.Add(CSourceDlg::IDD, [](CDialog& d) { DescDlgDriver::Play(d, L"select 1121=button 0,3; click 1"); });
    driver.Add(220, [](CDialog& d) { DescDlgDriver::Play(d, L"click 1332; text 1530=$userlib/data/src.pwl; click 1"); });
    ASSERT_EQ(Edit(pwl), IDOK);
    ASSERT_TRUE(Commit());
    // Forward slashes become back-slashes and the quotes are part of the stored text, while the
    // $userlib prefix is kept as typed and not replaced by a folder.
    EXPECT_EQ(Committed(L"file", pwl), AString(L"\"$userlib\\data\\src.pwl\""));
    EXPECT_TRUE(Committed(L"file", pwl).size() > 2);
}
