// The noise-source block dialog made by the design's edit-dialog factory: the three
// layouts, data lines loaded into the grid and saved back, the type change rule, the name,
// and the edit of a block as one undoable step.
#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "netlist/NoiseBlocks.h"
#include "platform/host/design/Project.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "ui/elements/NoiseSourceBlockDlg.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

using Lines = std::vector<AString>;

class NoiseSourceBlockDlgTest : public ::testing::Test {
protected:
    // Builds a design with two blocks in its manager. Tests edit N1; N2 is there so that a name
    // already taken can be refused.
    NoiseSourceBlockDlgTest() : project(L"P"), design(new COrvelSimDesign(nullptr, &project, L"D1", true))
    {
        project.AddDesign(design);
        block = new CNoiseSourceBlock(design);
        block->SetName(L"N1");
        design->GetDataBlockMgr()->AttachDataBlock(block);
        auto* other = new CNoiseSourceBlock(design);
        other->SetName(L"N2");
        design->GetDataBlockMgr()->AttachDataBlock(other);
    }
    // The source type and the saved type are set alike, so the dialog opens in the layout that the
    // lines are meant for. Changing the type in the dialog then departs from the saved one.
    void Set(int type, Lines lines)
    {
        block->SetSourceType(type);
        block->SetSavedType(type);
        block->SetDataLines(std::move(lines));
    }
    // Runs the factory's dialog on the block under the script; answers how it ended.
    int Run(const wchar_t* script, const std::function<void(CNoiseSourceBlockDlg&)>& look = nullptr)
    {
        std::unique_ptr<CDialog> dialog(design->CreateEditDialog(block));
        auto* noise = dynamic_cast<CNoiseSourceBlockDlg*>(dialog.get());
        EXPECT_NE(noise, nullptr);
        // No button gives -1, so a test that expects IDOK or IDCANCEL fails here without running a
        // dialog.
        if (!noise) return -1;
        CScriptedUiDriver scripted;
        EXPECT_TRUE(scripted.AddScript(script));
        CFunctionUiDriver user([&](CDialog& d) {
            // The look comes before the script, so it sees the dialog as it opened and not what
            // the script typed.
            if (look) look(*noise);
            scripted.RunDialog(d);
        });
        // The two drivers are of different classes, so the cast gives both branches the common
        // type IUiDriver*. Without a look the script drives the dialog directly.
        CScopedUiDriver scope(look ? static_cast<IUiDriver*>(&user) : &scripted);
        const int result = static_cast<int>(dialog->DoModal());
        // The record is copied because the scripted driver ends with this call, while the tests
        // read the texts, errors and message boxes afterwards.
        record = scripted.Records().back();
        return result;
    }
    static std::vector<AString> Row(CBrevixGrid& grid, int row)
    {
        std::vector<AString> cells;
        for (int column = 0; column < grid.GetColumnCount(); ++column) cells.push_back(grid.GetCellText(row, column));
        return cells;
    }

    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
    CProject project;
    COrvelSimDesign* design;
    CNoiseSourceBlock* block;
    UiDialogRecord record;
};

}  // namespace

TEST_F(NoiseSourceBlockDlgTest, OpensInTheLayoutOfTheBlocksType)
{
    struct Case {
        int type;
        std::vector<AString> titles;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, {L"Freq. Deviation", L"Units", L"Phase Noise (dBc/Hz)", L"AM Noise (dBc/Hz)"}, L"Specify PN & AM"},
        {1, {L"Freq. Deviation", L"Units", L"Upper RF (dBc/Hz)", L"AM Noise (dBc/Hz)"}, L"Specify Sideband & AM"},
        {2,
         {L"Freq. Deviation", L"Units", L"Upper RF (dBc/Hz)", L"Lower RF (dBc/Hz)", L"Correlation Mag",
          L"Correlation Ang"},
         L"Full Noise Correlation"},
    };
    for (const Case& c : cases) {
        Set(c.type, {});
        // The checks are made in the look; the script then just cancels, so the block is left as
        // Set made it for the next layout.
        ASSERT_EQ(Run(L"click 2", [&](CNoiseSourceBlockDlg& d) {
                      CBrevixGrid& grid = d.GetGrid();
                      std::vector<AString> titles;
                      for (int column = 0; column < grid.GetColumnCount(); ++column)
                          titles.push_back(grid.GetColumnTitle(column));
                      EXPECT_EQ(titles, c.titles);
                      // ASSERT leaves the lambda if there is no single row, so the cell reads
                      // below do not run on a missing one.
                      ASSERT_EQ(grid.GetRowCount(), 1);  // empty but for the free row
                      EXPECT_EQ(grid.GetCellType(0, 1), CBrevixGrid::kDropDownCell);
                      // The free row already has a unit, the first of the choices, so a frequency
                      // typed without touching the unit column still has one.
                      EXPECT_EQ(grid.GetCellText(0, 1), grid.GetCellChoices(0, 1).front());
                      EXPECT_EQ(grid.GetColumnWidth(1), 2 * (5 * 7 + 12));
                  }),
                  IDCANCEL);
        // The record holds the controls' contents by control number and can be read after the
        // dialog has gone.
        EXPECT_EQ(record.texts.at(CNoiseBlockDlg::IDC_SOURCE_TYPE), AString(c.text));
        EXPECT_EQ(record.texts.at(CNoiseBlockDlg::IDC_NAME), AString(L"N1"));
        EXPECT_EQ(record.lists.at(CNoiseBlockDlg::IDC_SOURCE_TYPE),
                  (std::vector<AString>{L"Specify PN & AM", L"Specify Sideband & AM", L"Full Noise Correlation"}));
    }
}

TEST_F(NoiseSourceBlockDlgTest, LinesLoadedAndSaved)
{
    struct Case {
        const char* what;
        int type;
        Lines stored;
        const wchar_t* script;
        Lines saved;
        int savedType;
    };
    // A value of the first row typed as it is: the user edited the table, which OK saves.
#define TOUCHED L"text 1247=0,2=-1; "
    // In the scripts 1247 is the grid, addressed as row,column, and 1250 the type list. Lines are
    // saved in column order with a blank after each value. In "correlation pairs" NCOR is stored
    // second but saved last, its four numbers fill magnitude and angle of two rows, 2e9 without a
    // unit becomes 2e+09Hz, and the missing RFLO leaves one blank for each row. A row without a
    // frequency is not saved, so the lines end at "=". PN has no column in type 1, so an edited
    // table drops it.
    const Case cases[] = {
        {"full correlation typed", 2, {},
         L"text 1247=0,0=1; text 1247=0,1=MHz; text 1247=0,2=-90; text 1247=0,3=-92; text 1247=0,4=0.5; "
         L"text 1247=0,5=30; click 1",
         {L"FDEV=1MHz ", L"RFUP=-90 ", L"RFLO=-92 ", L"NCOR=0.5 30 "}, 2},
        {"phase and AM loads and saves the same", 0, {L"FDEV=1kHz 10kHz ", L"PN=-80 -100 ", L"AN=-120 -130 "},
         L"click 1", {L"FDEV=1kHz 10kHz ", L"PN=-80 -100 ", L"AN=-120 -130 "}, 0},
        {"correlation pairs", 2, {L"FDEV=1GHz 2e9 ", L"NCOR=0.5 30 0.25 -10 ", L"RFUP=-1 -2 "}, TOUCHED L"click 1",
         {L"FDEV=1GHz 2e+09Hz ", L"RFUP=-1 -2 ", L"RFLO=  ", L"NCOR=0.5 30 0.25 -10 "}, 2},
        {"a row without a frequency", 0, {}, L"text 1247=0,2=-80; text 1247=0,3=-120; click 1",
         {L"FDEV=", L"PN=", L"AN="}, 0},
        {"back to the saved type shows its data", 0, {L"FDEV=1kHz ", L"PN=-80 ", L"AN=-120 "},
         L"select 1250=Specify Sideband & AM; select 1250=Specify PN & AM; click 1",
         {L"FDEV=1kHz ", L"PN=-80 ", L"AN=-120 "}, 0},
        {"another type replaces the lines", 0, {L"FDEV=1kHz ", L"PN=-80 ", L"AN=-120 "},
         L"select 1250=Specify Sideband & AM; text 1247=0,0=5; text 1247=0,2=-70; click 1",
         {L"FDEV=5Hz ", L"RFUP=-70 ", L"AN= "}, 1},
        {"another type's keywords find no column", 1, {L"FDEV=1kHz ", L"PN=-80 ", L"AN=-120 "},
         L"text 1247=0,3=-120; click 1",
         {L"FDEV=1kHz ", L"RFUP= ", L"AN=-120 "}, 1},
        // Left as it opened, the block keeps every line, also those no column shows.
        {"OK on the table as it opened", 1, {L"FDEV=1GHz 2e9 ", L"PN=-80 ", L"1e9 0.5 0"}, L"click 1",
         {L"FDEV=1GHz 2e9 ", L"PN=-80 ", L"1e9 0.5 0"}, 1},
    };
    for (const Case& c : cases) {
        // The block is set afresh for each case, so no case builds on the lines or the type saved
        // by the one before.
        Set(c.type, c.stored);
        ASSERT_EQ(Run(c.script), IDOK) << c.what;
        EXPECT_TRUE(record.errors.empty()) << c.what << ": " << (record.errors.empty() ? "" : record.errors[0].UTF8());
        EXPECT_EQ(block->GetDataLines(), c.saved) << c.what;
        EXPECT_EQ(block->GetSavedType(), c.savedType) << c.what;
        EXPECT_EQ(block->GetSourceType(), c.savedType) << c.what;
        // OK marks the block as edited even when the lines come out the same, as in the last case.
        // The flag is then cleared, so the next case has to set it by itself.
        EXPECT_TRUE(block->GetEditedFlag()) << c.what;
        block->SetEditedFlag(false);
    }
}

// A value the steps refuse (an offset that is no frequency, a level that is no finite
// number) keeps OK from closing the dialog: the message names it, the block keeps its lines.
TEST_F(NoiseSourceBlockDlgTest, OKRefusesWhatTheStepsRefuse)
{
    struct Case {
        const char* what;
        Lines stored;
        const wchar_t* script;
        const wchar_t* told;
    };
    // TOUCHED is needed where the bad value is loaded and not typed, because OK on a table left as
    // it opened keeps the lines without reading the cells. With 5ns and 3mH both wrong, the
    // message expected is the one for the first.
    const Case cases[] = {
        {"an offset naming no variable", {L"FDEV=abc 2GHz ", L"PN=-1 -2 "}, TOUCHED L"click 1; click 2", L"'abc'"},
        {"an offset of another kind loaded", {L"FDEV=5ns 3mH 2GHz ", L"PN=-1 -2 -3 "}, TOUCHED L"click 1; click 2",
         L"the offset '5ns' is not a frequency."},
        {"an offset of another kind typed", {L"FDEV=1kHz ", L"PN=-80 ", L"AN=-120 "},
         L"text 1247=0,0=5ns; click 1; click 2", L"the offset '5ns' is not a frequency."},
        {"a constant expression of another kind", {L"FDEV=1kHz ", L"PN=-80 ", L"AN=-120 "},
         L"text 1247=0,0=(5ns); click 1; click 2", L"the offset '(5ns)' is not a frequency."},
        {"a level that is no number", {L"FDEV=1kHz ", L"PN=-80 ", L"AN=-120 "},
         L"text 1247=0,2=nan; click 1; click 2", L"the value 'nan' is not a finite number."},
    };
    for (const Case& c : cases) {
        Set(0, c.stored);
        // Each script presses OK and then Cancel. IDCANCEL therefore proves that OK left the
        // dialog open; had it closed, the result would be IDOK.
        ASSERT_EQ(Run(c.script), IDCANCEL) << c.what;
        EXPECT_EQ(block->GetDataLines(), c.stored) << c.what;
        EXPECT_FALSE(block->GetEditedFlag()) << c.what;
        ASSERT_FALSE(record.messageBoxes.empty()) << c.what;
        // The text is searched for and not compared, as the message may say more around it.
        EXPECT_NE(record.messageBoxes.front().find(c.told), AString::npos)
            << c.what << ": " << record.messageBoxes.front().UTF8();
    }
}
#undef TOUCHED

TEST_F(NoiseSourceBlockDlgTest, FrequenciesInTheirOwnUnitAndRowUpkeep)
{
    Set(0, {L"FDEV=1.5GHz 2000 ", L"PN=-80 -90 "});
    ASSERT_EQ(Run(L"text 1247=0,2=; text 1247=0,0=; click 2",
                  [](CNoiseSourceBlockDlg& d) {
                      CBrevixGrid& grid = d.GetGrid();
                      // Two stored frequencies and the free row. Levels are matched to frequencies
                      // by position, 2000 has no unit and is shown in Hz, and the AM column stays
                      // empty as there is no AN line.
                      ASSERT_EQ(grid.GetRowCount(), 3);
                      EXPECT_EQ(Row(grid, 0), (std::vector<AString>{L"1.5", L"GHz", L"-80", L""}));
                      EXPECT_EQ(Row(grid, 1), (std::vector<AString>{L"2000", L"Hz", L"-90", L""}));
                      EXPECT_EQ(Row(grid, 2), (std::vector<AString>{L"", L"Hz", L"", L""}));
                      // Keywords are found in either letter case. NCOR belongs to another layout
                      // and gives -1, and the unit column has no keyword of its own.
                      EXPECT_EQ(d.FindKeywordColumn(L"pn"), 2);
                      EXPECT_EQ(d.FindKeywordColumn(L"NCOR"), -1);
                      EXPECT_EQ(d.GetKeyword(1), AString());
                  }),
              IDCANCEL);
    // Emptied, the first row went; the lines are the block's still.
    EXPECT_EQ(block->GetDataLines(), (Lines{L"FDEV=1.5GHz 2000 ", L"PN=-80 -90 "}));

    // Blanks and "=" are refused in a cell: they would split the value or its line.
    Set(0, {});
    ASSERT_EQ(Run(L"text 1247=0,0=1; text 1247=0,2=-8 0; text 1247=0,3=a=b; click 1"), IDOK);
    // The two refused cells are noted as script errors while the script goes on to OK. Their cells
    // stay empty, so PN and AN are saved with just the blank that follows the row's value.
    EXPECT_EQ(record.errors.size(), 2u);
    EXPECT_EQ(block->GetDataLines(), (Lines{L"FDEV=1Hz ", L"PN= ", L"AN= "}));
}

TEST_F(NoiseSourceBlockDlgTest, NameAndEditAsOneUndoStep)
{
    Set(0, {L"FDEV=1kHz ", L"PN=-80 ", L"AN=-120 "});
    // A name of blanks keeps the old one; another block's name is refused.
    ASSERT_EQ(Run(L"text 1143=   ; click 1"), IDOK);
    EXPECT_EQ(block->GetName(), AString(L"N1"));
    // N2 is taken even when typed as n2. The script has no further click, so IDCANCEL means that
    // the refused OK left the dialog open when the script ran out.
    ASSERT_EQ(Run(L"text 1143=n2; click 1"), IDCANCEL);
    EXPECT_EQ(block->GetName(), AString(L"N1"));
    // The blanks around the name are dropped. The block's own name in another letter case is no
    // clash, and the block takes the new spelling.
    ASSERT_EQ(Run(L"text 1143= n1 ; click 1"), IDOK);
    EXPECT_EQ(block->GetName(), AString(L"n1"));

    // Through the block's edit: OK commits the clone as one step; Cancel changes nothing.
    IDesignInstance* instance = design->CreateDesignInstance(nullptr, nullptr, 0, 0);
    CScriptedUiDriver user;
    // Scripts are used up in the order they are added: the first drives the first Edit and the
    // second, which cancels, drives the other.
    ASSERT_TRUE(user.AddScript(L"select 1250=Specify Sideband & AM; text 1247=0,0=2; text 1247=0,1=kHz; click 1"));
    ASSERT_TRUE(user.AddScript(L"select 1250=Full Noise Correlation; click 2"));
    CScopedUiDriver scope(&user);
    ASSERT_TRUE(block->Edit(instance));
    // The result is read through the same pointer as before, so the clone's data has reached the
    // original block and did not take its place.
    EXPECT_EQ(block->GetDataLines(), (Lines{L"FDEV=2kHz ", L"RFUP= ", L"AN= "}));
    EXPECT_EQ(block->GetSavedType(), 1);
    EXPECT_FALSE(block->Edit(instance));
    // The cancelled dialog had Full Noise Correlation selected, but the block still has type 1.
    EXPECT_EQ(block->GetSourceType(), 1);
    // One Undo restores both the lines and the saved type, so they were one step. It reaches the
    // first edit directly, so the cancelled one left no step behind.
    ASSERT_TRUE(design->Undo());
    EXPECT_EQ(block->GetDataLines(), (Lines{L"FDEV=1kHz ", L"PN=-80 ", L"AN=-120 "}));
    EXPECT_EQ(block->GetSavedType(), 0);
}
