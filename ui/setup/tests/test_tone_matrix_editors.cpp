// The tone editor and the matrix editor played by UI scripts: the lists the caller gives,
// tone count changes, cell edits refused or taken, rows added and deleted, and the lists
// handed back after OK (or kept after Cancel).
#include <gtest/gtest.h>

#include "platform/host/values/ValueDesign.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "setups/tests/SetupsTestDesktop.h"
#include "ui/setup/EditMatrixValuesDlg.h"
#include "ui/setup/EditToneMaxkDlg.h"

#include <string>

namespace {

using Texts = std::vector<AString>;

std::string Join(const Texts& texts)
{
    std::string out;
    for (const AString& t : texts) out.append(out.empty() ? "" : "|").append(t.UTF8());
    return out;
}

class EditorsTest : public SetupsDesktopTest {
protected:
    // The texts of the message boxes shown, by the desktop and by the dialogs' own windows.
    std::string Messages() const
    {
        Texts texts;
        for (const auto& box : Asked()) texts.push_back(box.text);
        for (const UiDialogRecord& r : driver.Records())
            for (const AString& m : r.messageBoxes) texts.push_back(m);
        return Join(texts);
    }
    const UiDialogRecord& Last() const { return driver.Records().back(); }
    // The desktop's boxes since the case began.
    std::vector<CDesktop::AskedBox> Asked() const
    {
        const auto& all = desktop.GetAskedBoxes();
        return {all.begin() + static_cast<std::ptrdiff_t>(boxesSeen), all.end()};
    }
    // A fresh user for the next case of a table, answering questions with `answer`.
    void NextCase(int answer = 0)
    {
        boxesSeen = desktop.GetAskedBoxes().size();
        desktop.SetBatchAnswer(answer);
        driver = CScriptedUiDriver();
    }

    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
    CScriptedUiDriver driver;
    CScopedUiDriver scope{&driver};
    size_t boxesSeen = 0;
};

// ---- the tone editor ----

struct ToneSetup {
    int count = 2;
    Texts names{L"F1", L"F2"};
    Texts values{L"1GHz", L"2GHz"};
    Texts numbers{L"5", L"3"};
    bool locked = false;
    bool zeroAllowed = false;
    bool negativeAllowed = false;
};

class ToneEditorTest : public EditorsTest {
protected:
    // Runs the editor on the lists with the script; answers how it ended.
    int Run(const ToneSetup& given, const wchar_t* script)
    {
        EXPECT_TRUE(driver.AddScript(AString(script))) << AString(script).UTF8();
        dialog = std::make_unique<CEditToneMaxkDlg>(nullptr, AString(), AString(L"F"), given.locked, AString(), 7,
                                                    given.zeroAllowed, given.negativeAllowed, nullptr);
        dialog->m_numTones = given.count;
        dialog->m_names = given.names;
        dialog->m_values = given.values;
        dialog->m_numbers = given.numbers;
        return static_cast<int>(dialog->DoModal());
    }
    std::string Lists() const
    {
        return std::to_string(dialog->m_numTones) + " " + Join(dialog->m_names) + " " + Join(dialog->m_values) + " " +
               Join(dialog->m_numbers);
    }
    std::unique_ptr<CEditToneMaxkDlg> dialog;
};

TEST_F(ToneEditorTest, ToneCountAddsAndDeletesRowsByName)
{
    struct Case {
        ToneSetup given;
        const wchar_t* script;
        std::string lists;
        std::string messages;
    } cases[] = {
        {{}, L"text 1163=4; click 1", "4 F1|F2|F3|F4 1GHz|2GHz|1Ghz|1Ghz 5|3|7|7", ""},
        {{}, L"text 1163=4; text 1163=2; click 1", "2 F1|F2 1GHz|2GHz 5|3", ""},
        {{}, L"text 1163=0; click 1", "2 F1|F2 1GHz|2GHz 5|3", "Invalid data found."},
        {{}, L"text 1163=-3; text 1163=1; click 1", "1 F1 1GHz 5", "Invalid data found."},
        // Beyond the bound: refused like a count below 1, and no row is built.
        {{}, L"text 1163=2000000000; click 1", "2 F1|F2 1GHz|2GHz 5|3", "Invalid data found."},
        {{}, L"text 1163=1000; click 1", "1000", ""},
        // Not an integer: the platform's exchange refuses it and the count stays.
        {{}, L"text 1163=2.5; text 1163=3; click 1", "3 F1|F2|F3 1GHz|2GHz|1Ghz 5|3|7",
         ": Please enter an integer."},
        // Names are matched ignoring case; a row of that name stays where it is.
        {{2, {L"F1", L"f3"}, {L"1", L"3"}, {L"1", L"3"}}, L"text 1163=3; click 1", "3 F1|f3 1|3 1|3", ""},
        // Rows without tone names are not deleted; a new tone goes to its own position.
        {{3, {L"A", L"B", L"C"}, {L"1", L"2", L"3"}, {L"1", L"2", L"3"}}, L"text 1163=1; text 1163=2; click 1",
         "2 A|F2|B|C 1|1Ghz|2|3 1|7|2|3", ""},
    };
    for (const Case& c : cases) {
        NextCase();
        EXPECT_EQ(Run(c.given, c.script), IDOK) << AString(c.script).UTF8();
        const std::string lists = Lists();
        EXPECT_EQ(lists.substr(0, c.lists.size()), c.lists) << AString(c.script).UTF8();
        EXPECT_EQ(Messages(), c.messages) << AString(c.script).UTF8();
    }
}

TEST_F(ToneEditorTest, OpensWithDefaultsForMissingEntries)
{
    ToneSetup given;
    given.count = 3;
    given.names = {L"F1", L"F2", L"F3"};
    given.values = {L"1GHz"};
    given.numbers = {L"5", L"3"};
    EXPECT_EQ(Run(given, L"click 1"), IDOK);
    EXPECT_EQ(Lists(), "3 F1|F2|F3 1GHz|1Ghz|1Ghz 5|3|7");
    EXPECT_EQ(Last().title, L"Edit Tones/Max Harmonic number");
    CBrevixGrid& grid = dialog->GetGrid();
    ASSERT_EQ(grid.GetColumnCount(), 3);
    EXPECT_EQ(grid.GetColumnTitle(0), L"Name");
    EXPECT_EQ(grid.GetColumnTitle(1), L"Value");
    EXPECT_EQ(grid.GetColumnTitle(2), L"MaxK");
    EXPECT_EQ(grid.GetColumnWidth(1), grid.GetClientWidth() / 3);
    EXPECT_EQ(grid.GetLeftMargin(), 0);
    EXPECT_TRUE(grid.IsColumnLocked(0));
    EXPECT_FALSE(grid.IsColumnLocked(1));

    // A caption and number title of the caller's; a damaged count opens with the bound.
    driver.AddScript(AString(L"click 1"));
    CEditToneMaxkDlg own(nullptr, AString(L"Sidebands"), AString(L"F"), false, AString(L"Order"), 1, false, false,
                         nullptr);
    own.m_numTones = 1 << 30;
    EXPECT_EQ(own.DoModal(), IDOK);
    EXPECT_EQ(Last().title, L"Sidebands");
    EXPECT_EQ(own.GetGrid().GetColumnTitle(2), L"Order");
    EXPECT_EQ(own.m_numTones, CEditToneMaxkDlg::kMaxTones);
    EXPECT_EQ(own.m_numbers.size(), static_cast<size_t>(CEditToneMaxkDlg::kMaxTones));
}

TEST_F(ToneEditorTest, CellChecksRefuseInPlace)
{
    struct Case {
        bool zero, negative;
        const wchar_t* cell;  // "row,column=text"
        bool taken;
    } cases[] = {
        {false, false, L"0,2=0", false},   {true, false, L"0,2=0", true},     {false, false, L"0,2=-1", false},
        {false, true, L"0,2=-1", true},    {true, true, L"0,2=-7", true},     {true, true, L"0,2=2.5", false},
        {true, true, L"0,2=", false},      {true, true, L"0,2=9x", false},    {false, false, L"0,2=12", true},
        {false, false, L"1,1=3GHz", true}, {false, false, L"1,1=2*(1GHz", false},
        {false, false, L"1,1=", false},    {false, false, L"0,0=G1", false},  // the names cannot be edited
    };
    for (const Case& c : cases) {
        NextCase();
        ToneSetup given;
        given.zeroAllowed = c.zero;
        given.negativeAllowed = c.negative;
        const AString script = L"text 2136=" + AString(c.cell) + L"; click 1";
        EXPECT_EQ(Run(given, script.c_str()), IDOK);
        const AString cell(c.cell);
        const AString text(cell.substr(cell.find(L'=') + 1));
        const int row = cell[0] - L'0';
        const int column = cell[2] - L'0';
        const Texts& list = column == 2 ? dialog->m_numbers : column == 1 ? dialog->m_values : dialog->m_names;
        const Texts& before = column == 2 ? given.numbers : column == 1 ? given.values : given.names;
        EXPECT_EQ(list[row], c.taken ? text : before[row]) << script.UTF8();
        EXPECT_EQ(Last().errors.empty(), c.taken) << script.UTF8();
        // A refused number or value says so; a locked name cell refuses silently.
        EXPECT_EQ(Messages(), c.taken || column == 0 ? "" : "Invalid data found.") << script.UTF8();
    }
}

TEST_F(ToneEditorTest, LockedEditorEditsOnlyTheNumbers)
{
    ToneSetup given;
    given.locked = true;
    EXPECT_EQ(Run(given, L"text 1163=3; text 2136=0,1=5GHz; text 2136=1,2=9; click 1"), IDOK);
    EXPECT_EQ(Lists(), "2 F1|F2 1GHz|2GHz 5|9");
    EXPECT_EQ(Last().errors.size(), 2u);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ToneEditorTest, CancelHandsNothingBack)
{
    EXPECT_EQ(Run(ToneSetup(), L"text 1163=3; text 2136=0,2=9; click 2"), IDCANCEL);
    EXPECT_EQ(Lists(), "3 F1|F2 1GHz|2GHz 5|3");  // the count field was read, the lists untouched
}

// ---- the matrix editor ----

class MatrixEditorTest : public EditorsTest {
protected:
    int Run(const Texts& rows, const wchar_t* script, bool zeroAllowed = false, bool negativeAllowed = true)
    {
        EXPECT_TRUE(driver.AddScript(AString(script))) << AString(script).UTF8();
        dialog = std::make_unique<CEditMatrixValuesDlg>(nullptr, AString(), 3, AString(L"F"), 4, zeroAllowed,
                                                        negativeAllowed, nullptr);
        dialog->m_rows = rows;
        return static_cast<int>(dialog->DoModal());
    }
    std::string Rows() const { return Join(dialog->m_rows); }
    std::unique_ptr<CEditMatrixValuesDlg> dialog;
};

TEST_F(MatrixEditorTest, OkFillsEmptyCellsAndDropsEmptyRows)
{
    struct Case {
        Texts rows;
        const wchar_t* script;
        std::string result;
    } cases[] = {
        {{L"1,,-1", L",,", L"2"}, L"click 1", "1,4,-1|2,4,4"},
        {{L"1,2,3,5,6"}, L"click 1", "1,2,3"},  // cells beyond the columns are not kept
        {{}, L"click 1", ""},
        {{}, L"click 1284; text 1276=0,1=-2; click 1", "4,-2,4"},
        // Typing into the last row offers a new empty one, which OK drops.
        {{L"1,1,1"}, L"text 1276=0,0=5; text 1276=1,2=6; click 1", "5,1,1|4,4,6"},
        {{L"1,1,1"}, L"text 1276=0,0=2.5; text 1276=0,1=0; click 1", "1,1,1"},
        {{L"1,1,1"}, L"text 1276=0,0=5; click 2", "1,1,1"},
    };
    for (const Case& c : cases) {
        NextCase();
        Run(c.rows, c.script);
        EXPECT_EQ(Rows(), c.result) << AString(c.script).UTF8();
    }
    EXPECT_EQ(Last().title, L"Edit");
    CBrevixGrid& grid = dialog->GetGrid();
    ASSERT_EQ(grid.GetColumnCount(), 3);
    EXPECT_EQ(grid.GetColumnTitle(2), L"F3");
    EXPECT_EQ(grid.GetColumnWidth(0), grid.GetClientWidth() / 5);
}

TEST_F(MatrixEditorTest, RefusedCellsSayWhy)
{
    Run({L"1,1,1"}, L"text 1276=0,0=0; text 1276=0,1=x; click 1", false, false);
    EXPECT_EQ(Messages(), "Invalid data found.|Invalid data found.");
    EXPECT_EQ(Rows(), "1,1,1");
    NextCase();
    Run({L"1,1,1"}, L"text 1276=0,0=0; text 1276=0,1=-3; click 1", true, true);
    EXPECT_EQ(Messages(), "");
    EXPECT_EQ(Rows(), "0,-3,1");
}

TEST_F(MatrixEditorTest, DeletingRowsAsksWhenTheyHoldText)
{
    struct Case {
        const wchar_t* script;
        int answer;  // the desktop's answer to a question
        std::string rows;
        UINT asked;  // the style of the question, 0 none
    } cases[] = {
        {L"select 1276=1; click 1285; click 1", IDYES, "1,2,3", 0},  // the empty row goes silently
        {L"select 1276=0; click 1285; click 1", IDNO, "1,2,3", MB_YESNO | MB_ICONQUESTION},
        {L"select 1276=0; click 1285; click 1", IDYES, "", MB_YESNO | MB_ICONQUESTION},
        {L"click 1285; click 1", IDYES, "1,2,3", 0},  // nothing selected: the button is disabled
        {L"select 1276=0; select 1276=delete; click 1", IDYES, "", MB_YESNO},
        {L"select 1276=0; select 1276=delete; click 1", IDNO, "1,2,3", MB_YESNO},
    };
    for (const Case& c : cases) {
        NextCase(c.answer);
        EXPECT_EQ(Run({L"1,2,3", L",,"}, c.script), IDOK);
        EXPECT_EQ(Rows(), c.rows) << AString(c.script).UTF8();
        const auto asked = Asked();
        ASSERT_EQ(asked.size(), c.asked ? 1u : 0u) << AString(c.script).UTF8();
        if (c.asked) {
            EXPECT_EQ(asked[0].type, c.asked);
            EXPECT_EQ(asked[0].text, L"The selected row will be removed.\nDo you want to Continue?");
        }
    }
}

TEST_F(MatrixEditorTest, DeleteButtonFollowsTheSelection)
{
    driver.AddScript(AString(L"select 1276=0; select 1276=none; click 1285; select 1276=0; click 1285; click 1"));
    desktop.SetBatchAnswer(IDYES);
    CEditMatrixValuesDlg dlg(nullptr, AString(L"Sidebands"), 2, AString(L"K"), 0, true, true, nullptr);
    dlg.m_rows = {L"1,2", L"3"};
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(Last().title, L"Sidebands");
    EXPECT_EQ(Join(dlg.m_rows), "3,0");
    ASSERT_EQ(Last().errors.size(), 1u);  // the click on the disabled button
    EXPECT_FALSE(dlg.GetDlgItem(CEditMatrixValuesDlg::IDC_DELETE_ROW) &&
                 dlg.GetDlgItem(CEditMatrixValuesDlg::IDC_DELETE_ROW)->IsWindowEnabled());
}

}  // namespace
