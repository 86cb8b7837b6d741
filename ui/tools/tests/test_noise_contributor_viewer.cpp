// The noise-contributor viewer and its format dialog: the table, its summary, sorting,
// export, refresh after a run, and the formats kept by the owner and as the default.
#include "ui/tools/NoiseContributorDlg.h"
#include "ui/tools/NoiseContributorOptionsDlg.h"

#include "platform/host/design/SchematicEditor.h"

#include "platform/host/ui/BrevixGrid.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "ui/tools/tests/noise_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace noisetest;
using W = std::vector<AString>;

// Keeps one owner for the whole test, so a viewer can be closed and opened again with the format
// that the owner saved. The helpers read the table back as text and run modal dialogs with a
// scripted user.
class NoiseViewerTest : public NoiseFixture {
protected:
    void SetUp() override
    {
        NoiseFixture::SetUp();
        // The default format is shared by all tests of the process, and some of them change it. It
        // is reset here and again in TearDown, so that no test depends on the one before.
        DefaultNoiseContributorFormat() = NoiseContributorFormat();
    }
    void TearDown() override
    {
        // The viewer works on the setup and instance of the base fixture, so it is closed before
        // the base takes its part down. The owner member itself lives on until after TearDown.
        owner.CloseDlg();
        DefaultNoiseContributorFormat() = NoiseContributorFormat();
        NoiseFixture::TearDown();
    }
    NoiseContributorDlg* Open(NoiseContributorDlgOwner& o)
    {
        // Switches MFC to this module's state until the end of the scope, so that dialog resources
        // are looked up in the right module. Each helper that opens or drives a window does the
        // same.
        AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
        EXPECT_TRUE(o.ShowDlg(instance, setup, true));
        // The cast gives null when the owner holds no viewer of this type, so callers assert the
        // result before using it.
        return dynamic_cast<NoiseContributorDlg*>(o.GetDlg());
    }
    NoiseContributorDlg* Open() { return Open(owner); }
    static CBrevixGrid* GridOf(NoiseContributorDlg* viewer)
    {
        return dynamic_cast<CBrevixGrid*>(viewer->GetDlgItem(NoiseContributorDlg::IDC_GRID));
    }
    static std::vector<W> Cells(NoiseContributorDlg* viewer)
    {
        std::vector<W> rows;
        CBrevixGrid* grid = GridOf(viewer);
        // A missing grid gives no rows instead of a crash, because the pointer is tested in the
        // loop condition.
        for (int r = 0; grid && r < grid->GetRowCount(); ++r) {
            rows.emplace_back();
            for (int c = 0; c < grid->GetColumnCount(); ++c) rows.back().push_back(grid->GetCellText(r, c));
        }
        return rows;
    }
    static W Column(NoiseContributorDlg* viewer, int column)
    {
        W texts;
        // The column is not checked against the row's length, so callers must pass one that the
        // table has.
        for (const W& row : Cells(viewer)) texts.push_back(row[static_cast<size_t>(column)]);
        return texts;
    }
    // Clicks a button of the viewer with a scripted user for the dialog it opens.
    UiDialogRecord Click(NoiseContributorDlg* viewer, int button, const wchar_t* script)
    {
        AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
        CScriptedUiDriver driver;
        EXPECT_TRUE(driver.AddScript(AString(script)));
        // The driver has to be installed before the click. The dialog is modal, so ClickButton
        // does not return until the script has ended it.
        CScopedUiDriver scoped(&driver);
        EXPECT_TRUE(viewer->ClickButton(button));
        // Only the record of the first dialog is returned. If the click opened none, the caller
        // gets an empty record, and at() on its maps then throws.
        return driver.Records().empty() ? UiDialogRecord() : driver.Records()[0];
    }
    // Runs the format dialog of a format on its own.
    UiDialogRecord RunFormat(NoiseContributorFormat& format, const std::vector<SweepCombination>& combinations,
                             const wchar_t* script, INT_PTR* result = nullptr)
    {
        AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
        CScriptedUiDriver driver;
        EXPECT_TRUE(driver.AddScript(AString(script)));
        CScopedUiDriver scoped(&driver);
        NoiseContributorOptionsDlg dialog(format, DefaultNoiseContributorFormat(), instance, setup, combinations);
        const INT_PTR r = dialog.DoModal();
        // The result pointer is optional; tests that only look at the recorded controls leave it
        // out.
        if (result) *result = r;
        // The caller's format takes over the dialog's values only after OK. A test of a refused or
        // cancelled dialog can therefore check that its format still holds the old values.
        if (r == IDOK) format = dialog.GetFormat();
        return driver.Records().empty() ? UiDialogRecord() : driver.Records()[0];
    }

    NoiseContributorDlgOwner owner;
};

TEST_F(NoiseViewerTest, WithoutResultsTheViewerAsksForAnAnalysisInGrey)
{
    // The viewer opens even though nothing has been solved. It shows a message and an empty table
    // instead of refusing.
    NoiseContributorDlg* viewer = Open();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->GetWindowText(), AString(L"Noise Contributors for Amp"));
    EXPECT_EQ(viewer->GetDlgItemText(NoiseContributorDlg::IDC_SUMMARY),
              AString(L"An analysis must be performed before data can be shown."));
    ASSERT_NE(GridOf(viewer), nullptr);
    EXPECT_EQ(GridOf(viewer)->GetRowCount(), 0);
    EXPECT_TRUE(GridOf(viewer)->IsReadOnly());
    EXPECT_EQ(GridOf(viewer)->GetTextColor(), GetSysColor(COLOR_GRAYTEXT));
    // Selecting in the schematic needs a selected row, and an empty table has none. The opposite
    // direction starts from the schematic's selection, so its button stays enabled.
    EXPECT_FALSE(viewer->GetDlgItem(NoiseContributorDlg::IDC_SELECT_IN_SCHEMATIC)->IsWindowEnabled());
    EXPECT_TRUE(viewer->GetDlgItem(NoiseContributorDlg::IDC_SHOW_SCHEMATIC_SELECTION)->IsWindowEnabled());

    // A run brings the data: the refresh reads them and the texts turn black.
    ASSERT_NE(Solve(), nullptr);
    owner.RefreshDlg();
    EXPECT_EQ(GridOf(viewer)->GetRowCount(), 4);
    EXPECT_EQ(GridOf(viewer)->GetTextColor(), GetSysColor(COLOR_WINDOWTEXT));
    // A refresh without a change of availability leaves the table as it is.
    ASSERT_TRUE(GridOf(viewer)->SelectRow(2));
    owner.RefreshDlg();
    EXPECT_EQ(GridOf(viewer)->GetSelectedRow(), 2);
}

TEST_F(NoiseViewerTest, RowsRankTheContributorsAtTheSpotFrequency)
{
    ASSERT_NE(Solve(), nullptr);
    NoiseContributorDlg* viewer = Open();
    ASSERT_NE(viewer, nullptr);
    // Densities at 1 GHz on V(out): R1 1, R2 2, Q1 shot 3, Q1 flicker 4.
    const std::vector<W> cells = Cells(viewer);
    ASSERT_EQ(cells.size(), 4u);
    // The share is the value over the total of all contributors: 4 / (1 + 2 + 3 + 4) = 40 %. The
    // largest contributor comes first.
    EXPECT_EQ(cells[0], W({L"Q1", L"bjt", L"flicker", L"4", L"40.000"}));
    EXPECT_EQ(cells[3], W({L"R1", L"Resistor", L"thermal", L"1", L"10.000"}));
    EXPECT_EQ(viewer->GetDlgItemText(NoiseContributorDlg::IDC_SUMMARY),
              AString(L"Total output spot noise = 10 V^2/Hz @ V(out) for F = 1GHz"));
    EXPECT_EQ(GridOf(viewer)->GetColumnTitle(3), AString(L"Noise Power (V^2/Hz)"));
    EXPECT_EQ(GridOf(viewer)->GetSelectedRow(), 0);
    // A new viewer sorts by the value column, largest first, and selects the top row.
    EXPECT_EQ(viewer->GetSortColumn(), 3);
    EXPECT_FALSE(viewer->IsSortAscending());

    // Column-title clicks: the value column once sorts ascending, twice descending; the
    // source column sorts by name.
    ASSERT_TRUE(GridOf(viewer)->OnDriverSelect(L"title 3"));
    // The table was already sorted by this column in descending order, so the click turns the
    // direction round.
    EXPECT_EQ(Column(viewer, 3), W({L"1", L"2", L"3", L"4"}));
    ASSERT_TRUE(GridOf(viewer)->OnDriverSelect(L"title 3"));
    EXPECT_EQ(Column(viewer, 3), W({L"4", L"3", L"2", L"1"}));
    ASSERT_TRUE(GridOf(viewer)->OnDriverSelect(L"title 2"));
    // Another column starts ascending, although the value column was last left descending. The two
    // thermal rows tie, so this check does not depend on their order.
    EXPECT_EQ(Column(viewer, 2), W({L"flicker", L"shot", L"thermal", L"thermal"}));
    ASSERT_TRUE(GridOf(viewer)->OnDriverSelect(L"title 0"));
    EXPECT_EQ(Column(viewer, 0), W({L"Q1", L"Q1", L"R1", L"R2"}));
}

TEST_F(NoiseViewerTest, FormatKeepsTheLargestRowsAndShowsRoots)
{
    ASSERT_NE(Solve(), nullptr);
    NoiseContributorDlg* viewer = Open();
    ASSERT_NE(viewer, nullptr);
    // The script types 3 as the largest number of rows and presses OK, whose button id is 1. The
    // record also keeps the contents of the dialog's lists, which the next checks read.
    const UiDialogRecord r = Click(viewer, NoiseContributorDlg::IDC_FORMAT, L"dialog 1136: text 1284=3; click 1");
    EXPECT_EQ(r.result, IDOK);
    EXPECT_EQ(r.lists.at(1271), W({L"V(out)", L"I(Probe)"}));
    EXPECT_EQ(r.lists.at(1272), W({L"1GHz", L"2GHz", L"4GHz"}));
    // The percentages stay those of the total over every contributor read.
    EXPECT_EQ(Column(viewer, 4), W({L"40.000", L"30.000", L"20.000"}));

    // The dialog starts from the viewer's current format, so the limit of three rows stays in
    // force while the units and the output change.
    Click(viewer, NoiseContributorDlg::IDC_FORMAT, L"dialog 1136: check 1285=1; select 1271=I(Probe); click 1");
    EXPECT_EQ(viewer->GetFormat().outputDeviceIndex, 1);
    EXPECT_TRUE(viewer->GetFormat().rootUnits);
    // I(Probe) at 1 GHz: 11 .. 14, shown as roots.
    EXPECT_EQ(Column(viewer, 3)[0], AString::Format(L"%-g", std::sqrt(14.0)));
    EXPECT_EQ(GridOf(viewer)->GetColumnTitle(3), AString(L"Noise Power (A/sqrt_Hz)"));
    // The root total is the sum of the roots, about 14.13, and not the root of the sum, sqrt(50)
    // or about 7.07. All four contributors count, although the table shows three. The comparison
    // is exact, so even a different order of adding could change the last bits and fail it.
    EXPECT_EQ(viewer->GetRootTotal(), std::sqrt(11.0) + std::sqrt(12.0) + std::sqrt(13.0) + std::sqrt(14.0));
}

TEST_F(NoiseViewerTest, IntegratedNoiseNamesTheOtherSweeps)
{
    NoiseShape shape;
    // A sweep with a single value still counts as another sweep, so the summary has to name it.
    shape.grid = {{"a", {1}}};
    ASSERT_NE(Solve(shape), nullptr);
    // Must be set before the viewer opens, because a viewer of an owner without a saved format
    // starts from the default.
    DefaultNoiseContributorFormat().spotNoise = false;
    NoiseContributorDlg* viewer = Open();
    ASSERT_NE(viewer, nullptr);
    // Per contributor c: 0.5e9 (102 + 2c) + 1e9 (302 + 2c) over 1, 2 and 4 GHz.
    EXPECT_EQ(viewer->GetDlgItemText(NoiseContributorDlg::IDC_SUMMARY),
              AString(L"Total output integrated noise = 1.43e+12 V^2 @ V(out) for a = 1"));
}

TEST_F(NoiseViewerTest, OneFrequencyIsAlwaysSpotNoiseAndNoDevicesSayWhy)
{
    NoiseShape shape;
    // With a single frequency there is no interval to integrate over, and the trapezoid rule would
    // give 0 for every contributor.
    shape.frequencies = {5e8};
    ASSERT_NE(Solve(shape), nullptr);
    DefaultNoiseContributorFormat().spotNoise = false;
    {
        NoiseContributorDlg* viewer = Open();
        ASSERT_NE(viewer, nullptr);
        // The default asked for integrated noise, so the viewer itself must have switched to spot
        // noise.
        EXPECT_TRUE(viewer->GetFormat().spotNoise);
        EXPECT_EQ(GridOf(viewer)->GetRowCount(), 4);
        owner.CloseDlg();
    }
    // A second owner has no saved format, so this part is independent of the viewer that was just
    // closed.
    NoiseContributorDlgOwner other;
    shape = NoiseShape();
    shape.devices = {};
    // The output dimension has to match the empty device list. With another size the results would
    // count as not fitting, and the test would not reach the message about missing output devices.
    shape.outputs = 0;
    ASSERT_NE(Solve(shape), nullptr);
    NoiseContributorDlg* viewer = Open(other);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->GetDlgItemText(NoiseContributorDlg::IDC_SUMMARY),
              AString(L"No data can be shown because no output devices were selected in the noise analysis setup."));
    EXPECT_EQ(GridOf(viewer)->GetRowCount(), 0);
    other.CloseDlg();
}

TEST_F(NoiseViewerTest, ExportWritesTheSummaryTitlesAndRows)
{
    ASSERT_NE(Solve(), nullptr);
    NoiseContributorDlg* viewer = Open();
    ASSERT_NE(viewer, nullptr);
    const std::string path = (root / "noise.txt").string();
    // The script types the path into the file dialog and presses OK. The joined string is a
    // temporary that lives until the whole call has ended, so passing its c_str() is valid here.
    Click(viewer, NoiseContributorDlg::IDC_EXPORT, (L"text 1152=" + AString(path.c_str()) + L"; click 1").c_str());
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The exported rows follow the order of the table, largest value first, and their cells are
    // separated by tabs. An empty line parts the summary from the titles.
    EXPECT_EQ(text.str(),
              "Total output spot noise = 10 V^2/Hz @ V(out) for F = 1GHz\n\n"
              "Comp Name\tComp Description\tNoise Source\tNoise Power (V^2/Hz)\tNoise (%)\n"
              "Q1\tbjt\tflicker\t4\t40.000\n"
              "Q1\tbjt\tshot\t3\t30.000\n"
              "R2\tResistor\tthermal\t2\t20.000\n"
              "R1\tResistor\tthermal\t1\t10.000\n");
    // A file that cannot be made is reported with its cause.
    const std::string missing = (root / "missing" / "x.txt").string();
    EXPECT_FALSE(viewer->ExportTo(AString(missing.c_str())));
    // Asserted first because back() on an empty list is undefined.
    ASSERT_FALSE(desktop.GetAskedBoxes().empty());
    // The box must hold the full path followed by the system's own error text. It is searched for
    // as a part, so the words around it may differ.
    EXPECT_NE(desktop.GetAskedBoxes().back().text.find(AString::FromUTF8(missing + ": No such file or directory")),
              AString::npos)
        << desktop.GetAskedBoxes().back().text.UTF8();
}

TEST_F(NoiseViewerTest, TheOwnerKeepsTheFormatOfItsLastViewer)
{
    ASSERT_NE(Solve(), nullptr);
    NoiseContributorDlg* viewer = Open();
    ASSERT_NE(viewer, nullptr);
    // Only this viewer's format changes to two rows; the default keeps its 1000, which the fresh
    // viewer below relies on.
    Click(viewer, NoiseContributorDlg::IDC_FORMAT, L"dialog 1136: text 1284=2; click 1");
    // OK closes the viewer and hands its format to the owner. The pointer is not used again until
    // the next Open assigns it.
    EXPECT_TRUE(viewer->ClickButton(IDOK));
    EXPECT_FALSE(owner.HasDlg());
    ASSERT_NE(owner.GetSavedFormat(), nullptr);
    viewer = Open();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->GetFormat().maxElements, 2);
    // The saved limit is applied to the table as well: two of the four contributors are shown.
    EXPECT_EQ(GridOf(viewer)->GetRowCount(), 2);
    NoiseContributorDlgOwner other;
    NoiseContributorDlg* fresh = Open(other);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetFormat().maxElements, 1000) << "another setup item starts from the default";
    other.CloseDlg();
}

TEST_F(NoiseViewerTest, FormatDialogShowsCurrentUnitsAndNoOtherSweeps)
{
    NoiseShape shape;
    shape.devices = {"I(Probe)"};
    ASSERT_NE(Solve(shape), nullptr);
    NoiseContributorFormat format;
    // A single empty combination is what the builder returns when there are no other sweeps. The
    // script only cancels, since the test just needs the recorded state of the controls.
    const UiDialogRecord r = RunFormat(format, {SweepCombination()}, L"dialog 1136: click 2");
    // The dialog writes the root unit with a space, while the table title uses an underscore, as
    // in A/sqrt_Hz. The two texts must not be compared with each other.
    EXPECT_EQ(r.texts.at(1285), AString(L"A/sqrt Hz"));
    EXPECT_EQ(r.texts.at(1286), AString(L"A^2/Hz"));
    EXPECT_EQ(r.checks.at(1286), 1);
    EXPECT_EQ(r.checks.at(1280), 1);
    EXPECT_EQ(r.lists.at(1003), W({L"No other sweeps"}));
    // The list then holds only its notice, so neither it nor the list of values can be used.
    EXPECT_FALSE(r.enabled.at(1003));
    EXPECT_FALSE(r.enabled.at(1274));
    EXPECT_FALSE(r.enabled.at(1273)) << "linear network data have no sidebands";
}

TEST_F(NoiseViewerTest, FormatDialogDecodesAndEncodesTheOtherSweeps)
{
    NoiseShape shape;
    shape.grid = {{"a", {1, 2}}, {"b", {10, 20, 30}}};
    ASSERT_NE(Solve(shape), nullptr);
    std::vector<SweepCombination> combinations;
    BuildSweepCombinations(setup, instance, combinations);
    ASSERT_EQ(combinations.size(), 6u);
    NoiseContributorFormat format;
    // Index 4 with sizes 2 and 3 is 1 * 3 + 1, the second value of a and the second of b. The
    // dialog has to split it before it can show "a = 2" and "b = 20".
    format.otherSweepIndex = 4;
    INT_PTR result = 0;
    // The order of the steps matters: the value list 1274 belongs to the sweep selected in list
    // 1003, so b has to be selected before 30 can be picked. The result is 1 * 3 + 2 = 5.
    const UiDialogRecord r = RunFormat(format, combinations, L"dialog 1136: select 1003=b = 20; select 1274=30; click 1", &result);
    EXPECT_EQ(result, IDOK);
    // The record shows the lists as they were before the script's steps. That is why b still reads
    // 20 and the value list still holds the two values of a.
    EXPECT_EQ(r.lists.at(1003), W({L"a = 2", L"b = 20"}));
    EXPECT_EQ(r.lists.at(1274), W({L"1", L"2"})) << "the values of the first sweep, selected first";
    EXPECT_EQ(format.otherSweepIndex, 5);

    // The last sweep runs fastest: 4 / 3 = 1 for the first digit and a rest of 1 for the second.
    EXPECT_EQ(NoiseContributorOptionsDlg::DecodeSweepIndex(4, {2, 3}), std::vector<int>({1, 1}));
    // Encoding is the reverse, 1 * 3 + 2 = 5. It has to keep the order of BuildSweepCombinations,
    // because the index is used to pick an entry of that list.
    EXPECT_EQ(NoiseContributorOptionsDlg::EncodeSweepIndex({1, 2}, {2, 3}), 5);
    EXPECT_EQ(NoiseContributorOptionsDlg::EncodeSweepIndex({0, 2}, {2, 3}), 2);
}

TEST_F(NoiseViewerTest, FormatDialogRefusesAMaximumBelowOne)
{
    ASSERT_NE(Solve(), nullptr);
    // Zero, a negative number, plain letters and an empty field are refused alike; 1 is the
    // smallest value accepted.
    const struct {
        const wchar_t* text;
        bool accepted;
    } cases[] = {{L"0", false}, {L"-3", false}, {L"abc", false}, {L"", false}, {L"1", true}, {L"250", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(AString(c.text).UTF8());
        NoiseContributorFormat format;
        // The desktop collects the boxes of all rounds, so each round compares with the count
        // before its own dialog. Testing for an empty list would only work in the first round.
        const size_t asked = desktop.GetAskedBoxes().size();
        INT_PTR result = 0;
        const UiDialogRecord r = RunFormat(format, {SweepCombination()},
                                           (L"dialog 1136: text 1284=" + AString(c.text) + L"; click 1").c_str(), &result);
        EXPECT_EQ(result == IDOK, c.accepted);
        EXPECT_EQ(desktop.GetAskedBoxes().size() > asked, !c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(desktop.GetAskedBoxes().back().text,
                      AString(L"Enter a number greater than 1 for Maximum elements to show"));
            // After the message the focus is on the field that has to be corrected.
            EXPECT_EQ(r.focus, NoiseContributorOptionsDlg::IDC_MAX_ELEMENTS);
            // A refused text does not reach the format, which keeps its default of 1000.
            EXPECT_EQ(format.maxElements, 1000);
        } else {
            EXPECT_EQ(AString::Format(L"%d", format.maxElements), AString(c.text));
        }
    }
}

TEST_F(NoiseViewerTest, SaveAsDefaultThenCancelChangesOnlyTheDefault)
{
    ASSERT_NE(Solve(), nullptr);
    NoiseContributorDlg* viewer = Open();
    ASSERT_NE(viewer, nullptr);
    // The order counts: both changes are made first, click 3 then stores them as the default, and
    // click 2 cancels the dialog. The viewer must not take over what was only stored as the
    // default.
    Click(viewer, NoiseContributorDlg::IDC_FORMAT, L"dialog 1136: text 1284=7; check 1278=1; click 3; click 2");
    EXPECT_EQ(viewer->GetFormat().maxElements, 1000);
    EXPECT_EQ(DefaultNoiseContributorFormat().maxElements, 7);
    // Checking control 1278 chose integrated noise, so this setting was stored along with the
    // number of rows.
    EXPECT_FALSE(DefaultNoiseContributorFormat().spotNoise);
}

// A sub-design "Sub" (its component R5) placed in Amp as X1, with its instance under Amp's,
// and results naming R1, R2 and X1.R5 (densities 1, 2 and 3 at the spot frequency).
class NoiseSelectionTest : public NoiseViewerTest {
protected:
    void SetUp() override
    {
        // The base comes first because the project, the design Amp and its instance must exist
        // before anything can be placed in them.
        NoiseViewerTest::SetUp();
        sub = new COrvelSimDesign(GetProductFactory(), &project, L"Sub", false);
        project.AddDesign(sub);
        sub->SetDesktop(&desktop);
        sub->GetSchematic().AddComponent(L"R5", &resistor);
        design->GetSchematic().AddComponent(L"X1", sub->GetPlacementSymbol());
        subInstance = dynamic_cast<DesignInstanceBase*>(sub->CreateDesignInstance(nullptr, nullptr, 0, 0));
        ASSERT_NE(subInstance, nullptr);
        // The instance name must equal the name of the placed component. A result name such as
        // X1.R5 is followed level by level, and X1 has to lead to this instance.
        subInstance->SetInstanceName(L"X1");
        instance->InsertSubDesignInstance(subInstance);
        // Gives Amp a net named "out", so that a test can select something that belongs to no
        // component.
        static_cast<CComponent*>(design->GetSchematic().FindComponent(L"R1"))->ConnectPin(0, L"out");
        // The lists must agree with each other: one topology per component, and one source and one
        // component index per contributor. Otherwise the topology is refused and the table stays
        // empty.
        shape.components = {"R1", "R2", "X1.R5"};
        shape.topologies = {"resistor", "resistor", "resistor"};
        shape.contributorComponents = {0, 1, 2};
        shape.sources = {"thermal", "thermal", "thermal"};
    }
    static CSchematicEditor* EditorOf(DesignBase* d)
    {
        // Each design has its own editor, so the selection of Amp and that of Sub are kept apart.
        return dynamic_cast<CSchematicEditor*>(d->GetEditorByName(L"SchematicEditor"));
    }
    static W Selected(CSchematicEditor* editor, IDesignInstance* view)
    {
        W names;
        for (const SelectedObject& o : editor->GetSelection(view)) names.push_back(o.name);
        return names;
    }
    // A click on a button (a disabled one takes none).
    bool Press(NoiseContributorDlg* viewer, int button)
    {
        AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
        // No scripted driver is installed here, unlike in Click, because these buttons open no
        // dialog.
        return viewer->ClickButton(button);
    }

    NoiseShape shape;
    COrvelSimDesign* sub = nullptr;  // owned by the project
    DesignInstanceBase* subInstance = nullptr;
};

TEST_F(NoiseSelectionTest, SelectInSchematicSelectsTheRowsComponentInTheEditorOfItsLevel)
{
    ASSERT_NE(Solve(shape), nullptr);
    NoiseContributorDlg* viewer = Open();
    ASSERT_NE(viewer, nullptr);
    // The rows run from density 3 down to 1, which fixes the row numbers used below: 0 is R5 in
    // the sub-design, 1 is R2 and 2 is R1. The component of the lower level is shown with its
    // path.
    EXPECT_EQ(Column(viewer, 0), W({L"Amp/X1.R5", L"R2", L"R1"}));
    CSchematicEditor* top = EditorOf(design);
    CSchematicEditor* below = EditorOf(sub);
    ASSERT_TRUE(top && below);

    ASSERT_TRUE(GridOf(viewer)->ClickCell(1, 0));
    EXPECT_TRUE(viewer->GetDlgItem(NoiseContributorDlg::IDC_SELECT_IN_SCHEMATIC)->IsWindowEnabled());
    ASSERT_TRUE(Press(viewer, NoiseContributorDlg::IDC_SELECT_IN_SCHEMATIC));
    // The button does more than select: it opens the view of the row's instance in the editor and
    // makes that instance the active one.
    EXPECT_EQ(top->GetCurrentInstance(), instance);
    EXPECT_EQ(Selected(top, instance), W({L"R2"}));
    EXPECT_EQ(desktop.GetActiveDesignInstance(), instance);
    // Another row replaces the selection.
    ASSERT_TRUE(GridOf(viewer)->ClickCell(2, 0));
    ASSERT_TRUE(Press(viewer, NoiseContributorDlg::IDC_SELECT_IN_SCHEMATIC));
    // R2 is gone from the selection, so pressing the button for several rows in turn does not
    // collect their components.
    EXPECT_EQ(Selected(top, instance), W({L"R1"}));

    // A component of the sub-design: the sub-design's editor opens the sub-instance's view.
    ASSERT_TRUE(GridOf(viewer)->ClickCell(0, 0));
    ASSERT_TRUE(Press(viewer, NoiseContributorDlg::IDC_SELECT_IN_SCHEMATIC));
    EXPECT_EQ(below->GetCurrentInstance(), subInstance);
    EXPECT_EQ(Selected(below, subInstance), W({L"R5"}));
    EXPECT_EQ(desktop.GetActiveDesignInstance(), subInstance);
    // The editor of the upper level is left alone and keeps the selection of the press before.
    EXPECT_EQ(Selected(top, instance), W({L"R1"}));
}

TEST_F(NoiseSelectionTest, ShowSchematicSelectionFindsTheRowOfTheSelectedComponent)
{
    ASSERT_NE(Solve(shape), nullptr);
    NoiseContributorDlg* viewer = Open();
    ASSERT_NE(viewer, nullptr);
    CSchematicEditor* top = EditorOf(design);
    CSchematicEditor* below = EditorOf(sub);
    CBrevixGrid* grid = GridOf(viewer);

    // R2 selected in the viewer's own level.
    ASSERT_TRUE(top->OpenInstanceView(instance));
    // The first selected object that belongs to a component counts (a net belongs to none).
    ASSERT_TRUE(top->SelectNet(instance, L"out"));
    ASSERT_TRUE(top->SelectComponent(top->FindComponentById(L"R2")));
    ASSERT_TRUE(Press(viewer, NoiseContributorDlg::IDC_SHOW_SCHEMATIC_SELECTION));
    // The net was selected before R2, so taking just the first object would have found no row.
    EXPECT_EQ(grid->GetSelectedRows(), std::vector<int>({1}));

    // R5 selected in the sub-instance's view, which is the active one now.
    ASSERT_TRUE(below->OpenInstanceView(subInstance));
    ASSERT_TRUE(below->SelectComponent(below->FindComponentById(L"R5")));
    ASSERT_TRUE(Press(viewer, NoiseContributorDlg::IDC_SHOW_SCHEMATIC_SELECTION));
    EXPECT_EQ(grid->GetSelectedRows(), std::vector<int>({0}));

    // Nothing with a component selected: the single selected row is deselected.
    below->ClearSelection();
    ASSERT_TRUE(Press(viewer, NoiseContributorDlg::IDC_SHOW_SCHEMATIC_SELECTION));
    EXPECT_TRUE(grid->GetSelectedRows().empty());
    // Without a selected row there is nothing to select in the schematic, so the other button is
    // disabled again.
    EXPECT_FALSE(viewer->GetDlgItem(NoiseContributorDlg::IDC_SELECT_IN_SCHEMATIC)->IsWindowEnabled());

    // The active instance is no level of the viewer's instance: nothing is found.
    auto* other = new COrvelSimDesign(GetProductFactory(), &project, L"Other", false);
    project.AddDesign(other);
    other->SetDesktop(&desktop);
    // The same name as a component of Amp is used on purpose. A search by name alone would find
    // row 1, so this shows that the instance has to match as well.
    other->GetSchematic().AddComponent(L"R2", &resistor);
    IDesignInstance* elsewhere = other->CreateDesignInstance(nullptr, nullptr, 0, 0);
    ASSERT_TRUE(EditorOf(other)->OpenInstanceView(elsewhere));
    ASSERT_TRUE(EditorOf(other)->SelectComponent(EditorOf(other)->FindComponentById(L"R2")));
    // A row is selected beforehand; otherwise the empty selection after the press would prove
    // nothing.
    ASSERT_TRUE(grid->SelectRow(2));
    ASSERT_TRUE(Press(viewer, NoiseContributorDlg::IDC_SHOW_SCHEMATIC_SELECTION));
    EXPECT_TRUE(grid->GetSelectedRows().empty());
}

TEST_F(NoiseSelectionTest, WithoutASetupNeitherButtonDoesAnything)
{
    ASSERT_NE(Solve(shape), nullptr);
    AFX_MAINTAIN_STATE2 state(AfxGetStaticModuleState());
    // Calls the owner directly because Open always passes the fixture's setup. That is also why
    // the module state is set in the test itself.
    ASSERT_TRUE(owner.ShowDlg(instance, nullptr, true));
    auto* viewer = dynamic_cast<NoiseContributorDlg*>(owner.GetDlg());
    ASSERT_NE(viewer, nullptr);
    CSchematicEditor* top = EditorOf(design);
    ASSERT_TRUE(top->OpenInstanceView(instance));
    // R1 is selected so that the last checks have something to lose: a button that acted would
    // change this selection or mark a row.
    ASSERT_TRUE(top->SelectComponent(top->FindComponentById(L"R1")));
    // Results exist, but without a setup they cannot be found, so the table stays empty.
    EXPECT_EQ(GridOf(viewer)->GetRowCount(), 0);
    // This button is disabled for lack of a selected row and takes no click. The next one does
    // take the click, but finds no row to select.
    EXPECT_FALSE(Press(viewer, NoiseContributorDlg::IDC_SELECT_IN_SCHEMATIC));
    EXPECT_TRUE(Press(viewer, NoiseContributorDlg::IDC_SHOW_SCHEMATIC_SELECTION));
    EXPECT_EQ(Selected(top, instance), W({L"R1"}));
    EXPECT_TRUE(GridOf(viewer)->GetSelectedRows().empty());
}

}  // namespace
