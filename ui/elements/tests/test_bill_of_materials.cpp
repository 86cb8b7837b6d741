// The bill of materials and its format options: groups over the hierarchy, the grid's
// columns and cells, the two text layouts, exclusions, and Copy, Print and Save.
#include <gtest/gtest.h>

#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/core/tests/FullDisk.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Project.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/ui/FileDialog.h"
#include "platform/host/ui/PrintDialog.h"
#include "platform/mfc/Clipboard.h"
#include "platform/mfc/ModuleState.h"
#include "resources/FactoryResources.h"
#include "ui/elements/BillOfMaterialsDlg.h"
#include "ui/elements/BillOfMaterialsFormatDlg.h"

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Plays the user: each dialog gets the function of its template (none: Cancel); message
// boxes are kept and answered with `answer`.
struct Driver : IUiDriver {
    // Keyed by template id. An entry is not used up, so it serves every later dialog of that
    // template until a test replaces it.
    std::map<UINT, std::function<void(CDialog&)>> acts;
    std::vector<AString> boxes;
    int answer = IDOK;
    void RunDialog(CDialog& dlg) override
    {
        auto it = acts.find(dlg.GetTemplateId());
        // Assigning nullptr to an entry leaves an empty function, which is treated like a missing
        // one, so the dialog is cancelled.
        if (it != acts.end() && it->second) it->second(dlg);
        if (!dlg.HasEnded()) dlg.EndDialog(IDCANCEL);
    }
    int MessageBox(const AString& text, const AString& caption, UINT) override
    {
        // Caption and text are joined with ": ", the form in which the failed-save test compares
        // the whole message.
        boxes.push_back(caption + L": " + text);
        return answer;
    }
};

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps the "\r\n" line ends as written, so the content can be compared byte for
    // byte. A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The test design is Top, with C1, C2 and R1 of its own, and two uses of Filter, which holds C3
// and r1. That makes four capacitors and three resistors over the whole hierarchy. The resistor
// definitions are named "res" and "RES" so that grouping has to ignore case.
class BomTest : public ::testing::Test {
protected:
    BomTest()
        : project(L"P"), top(nullptr, &project, L"Top", false), filter(nullptr, &project, L"Filter", false),
          cap(L"CAP", {L"1", L"2"}), res(L"res", {L"1", L"2"}), resUpper(L"RES", {L"1", L"2"}), sub(L"FilterDef", {})
    {
        cap.SetDescription(L"Capacitor");
        // C2 is placed before C1, so the expected "C1;C2;C3" shows sorting and not the order of
        // placement.
        Place(top, L"C2", cap, L"10pF");
        Place(top, L"C1", cap, L"10pF");
        Place(top, L"R1", res, L"1k");
        top.GetSchematic().AddComponent(L"X1", &sub);
        top.GetSchematic().AddComponent(L"X2", &sub);
        Place(filter, L"C3", cap, L"22pF");
        Place(filter, L"r1", resUpper, L"1k");
        instance = dynamic_cast<CCSCircuitItem*>(top.CreateDesignInstance(nullptr, nullptr, 0, 0));
        // Each use of Filter needs its own instance below Top's; this is what makes C3 and r1
        // count twice.
        for (const wchar_t* name : {L"X1", L"X2"}) {
            auto* item = dynamic_cast<COrvelSimDesignInstance*>(filter.CreateDesignInstance(nullptr, nullptr, 0, 0));
            item->SetInstanceName(name);
            instance->InsertSubDesignInstance(item);
        }
        previous = AfxSetUiDriver(&driver);
    }
    ~BomTest() override { AfxSetUiDriver(previous); }
    void Place(COrvelSimDesign& d, const wchar_t* id, CComponentDef& def, const wchar_t* value)
    {
        CComponent* c = d.GetSchematic().AddComponent(id, &def);
        // The value's property is named after the definition: "C" for "CAP" and "R" for both
        // resistor definitions.
        c->GetProps().AddValue(def.GetDefName() == L"CAP" ? L"C" : L"R", value);
        c->GetProps().AddText(L"Note", L"");
    }
    // Runs the bill of materials with `act` on it.
    void Run(std::function<void(CBillOfMaterialsDlg&)> act)
    {
        // The function is captured by reference, so this entry is valid only until Run returns;
        // the next Run replaces it before opening its dialog. A fatal check inside the function
        // leaves only that function, and OK is still clicked.
        driver.acts[CBillOfMaterialsDlg::IDD] = [&act](CDialog& d) {
            act(dynamic_cast<CBillOfMaterialsDlg&>(d));
            d.ClickButton(IDOK);
        };
        CBillOfMaterialsDlg dlg(instance, nullptr, &desktop);
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }

    // Members are built in the order declared, so the module state is current before the desktop,
    // project and designs are made, and is still current while they are destroyed.
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
    CDesktop desktop;
    CProject project;
    COrvelSimDesign top;
    COrvelSimDesign filter;
    CComponentDef cap, res, resUpper, sub;
    CCSCircuitItem* instance = nullptr;
    Driver driver;
    IUiDriver* previous;
};

std::vector<AString> Row(CBrevixGrid& g, int row)
{
    std::vector<AString> cells;
    // Starts at 1 to leave out the "Exclude" tick in column 0.
    for (int c = 1; c < g.GetColumnCount(); ++c) cells.push_back(g.GetCellText(row, c));
    return cells;
}

TEST_F(BomTest, GroupsTheHierarchyAndWritesBothLayouts)
{
    Run([](CBillOfMaterialsDlg& d) {
        EXPECT_EQ(d.GetDlgItemText(CBillOfMaterialsDlg::IDC_CIRCUIT), AString(L"Circuit: Top"));
        CBrevixGrid& g = d.GetGrid();
        ASSERT_EQ(g.GetColumnCount(), 5);
        EXPECT_EQ(g.GetColumnTitle(0), AString(L"Exclude"));
        EXPECT_EQ(g.GetColumnTitle(4), AString(L"Refdes"));
        ASSERT_EQ(g.GetRowCount(), 2);
        // The sub-circuit's components count once per use; "res" and "RES" are one group.
        EXPECT_EQ(Row(g, 0), (std::vector<AString>{L"CAP", L"Capacitor", L"4", L"C1;C2;C3"}));
        // The count is 3, for R1 and r1 in each of the two Filter uses, but the names "R1" and
        // "r1" differ only in case and are listed once. The definition without a description gives
        // an empty cell.
        EXPECT_EQ(Row(g, 1), (std::vector<AString>{L"res", L"", L"3", L"R1"}));
        // The property fields are there, excluded with length 10.
        const BomFieldSettings* c = d.GetFormat().FindFieldSettings(L"c");
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->excluded);
        EXPECT_EQ(c->length, 10);
        EXPECT_EQ(d.GetFormat().FindFieldSettings(L"VComp"), nullptr);

        const AString fixed = d.MakeFixedWidthText();
        const AString line = AString(L"CAP") + AString(12, L' ') + AString(L"Capacitor") + AString(21, L' ') +
                             AString(L"4     ") + AString(L"C1;C2;C3") + AString(17, L' ') + AString(L"\r\n");
        EXPECT_EQ(fixed.Left(line.GetLength()), line);
        // Each line is 15 + 30 + 6 + 25 = 76 characters of padded fields plus two for the line
        // break, which makes 78 for each of the two rows.
        EXPECT_EQ(fixed.GetLength(), 2 * 78);
        // The two commas after "res" hold the place of its empty description.
        EXPECT_EQ(d.MakeDelimitedText(), AString(L"CAP,Capacitor,4,C1;C2;C3\r\nres,,3,R1\r\n"));
        // An excluded row is left out of both.
        g.TypeIntoCell(0, 0, L"1");
        EXPECT_EQ(d.MakeDelimitedText(), AString(L"res,,3,R1\r\n"));
    });
}

TEST_F(BomTest, FormatShowsPropertiesWithCountedValuesAndKeepsItsOptions)
{
    using F = CBillOfMaterialsFormatDlg;
    // Show "C", refuse a bad length for "Description", a separator that occurs in the cells.
    driver.acts[F::IDD] = [](CDialog& d) {
        CBrevixGrid& g = dynamic_cast<F&>(d).GetGrid();
        // The separator field can be edited only after the spreadsheet layout is chosen.
        EXPECT_FALSE(d.GetDlgItem(F::IDC_SPREADSHEET_DELIMITER)->IsWindowEnabled());
        ASSERT_EQ(g.GetCellText(4, F::kNameColumn), AString(L"C"));
        EXPECT_EQ(g.GetCellText(4, F::kExcludeColumn), AString(L"1"));
        g.TypeIntoCell(4, F::kExcludeColumn, L"0");
        // This length is refused, and the exclusion tick typed into the same row is expected to be
        // dropped with it: the column still appears below and its stored options stay "30 0".
        g.TypeIntoCell(1, F::kLengthColumn, L"abc");
        g.TypeIntoCell(1, F::kExcludeColumn, L"1");
        g.TypeIntoCell(3, F::kLengthColumn, L"4");
        d.ClickButton(F::IDC_SPREADSHEET_FORMAT);
        EXPECT_TRUE(d.GetDlgItem(F::IDC_SPREADSHEET_DELIMITER)->IsWindowEnabled());
        // Two characters are typed. The text is expected to use just the first as its separator,
        // while the stored option keeps both.
        d.TypeText(F::IDC_SPREADSHEET_DELIMITER, L"/|");
        d.TypeText(F::IDC_REFDES_DELIMITER, L"/");
        d.ClickButton(IDOK);
    };
    Run([](CBillOfMaterialsDlg& d) {
        CBrevixGrid& g = d.GetGrid();
        g.TypeIntoCell(1, 0, L"1");
        d.ClickButton(CBillOfMaterialsDlg::IDC_FORMAT);
        ASSERT_EQ(g.GetColumnCount(), 6);
        EXPECT_EQ(g.GetColumnTitle(5), AString(L"C"));
        EXPECT_EQ(g.GetCellText(1, 0), AString(L"0"));  // ticks cleared by the rebuild
        // C1 and C2 share 10pF, and C3 has 22pF in both Filter uses, hence "(x 2)" twice. The grid
        // shows the cell whole; the delimited text cuts it to its length of 10, which leaves "10pF
        // (x 2)".
        EXPECT_EQ(Row(g, 0), (std::vector<AString>{L"CAP", L"Capacitor", L"4", L"C1/C2/C3", L"10pF (x 2)/22pF (x 2)"}));
        // The last cell is empty because resistors have no "C" property.
        EXPECT_EQ(Row(g, 1), (std::vector<AString>{L"res", L"", L"3", L"R1", L""}));
        // Refdes is cut to 4; the separator "/" in a cell becomes "_".
        EXPECT_EQ(d.MakeDelimitedText(), AString(L"CAP/Capacitor/4/C1_C/10pF (x 2)\r\nres//3/R1/\r\n"));
        // Copy follows the spreadsheet flag.
        d.ClickButton(CBillOfMaterialsDlg::IDC_COPY);
        const std::string copied = GetClipboardBytes(CF_TEXT);
        // Clipboard data in CF_TEXT format ends with a null byte, so one is added to the expected
        // text.
        EXPECT_EQ(copied, d.MakeDelimitedText().UTF8() + std::string(1, '\0'));
        // A row is excluded while the clipboard is unavailable, so a copy that did go through
        // would give different bytes. Finding the old ones shows that the failed copy left the
        // clipboard as it was.
        SetClipboardAvailable(false);
        g.TypeIntoCell(0, 0, L"1");
        d.ClickButton(CBillOfMaterialsDlg::IDC_COPY);
        SetClipboardAvailable(true);
        EXPECT_EQ(GetClipboardBytes(CF_TEXT), copied);
    });
    // Each stored entry holds the field's length and then its exclusion flag: "10 0" is length 10,
    // not excluded.
    EXPECT_EQ(desktop.GetRegistryString(0, F::kSection, L"C", L""), AString(L"10 0"));
    EXPECT_EQ(desktop.GetRegistryString(0, F::kSection, L"Description", L""), AString(L"30 0"));
    EXPECT_EQ(desktop.GetRegistryString(0, F::kSection, L"SpreadSheetDelim", L""), AString(L"/|"));
    EXPECT_EQ(desktop.GetRegistryInt(0, F::kSection, L"SpreadSheetFormat", 0), 1);

    // The next bill of materials starts from the stored options; Cancel changes nothing.
    driver.acts[F::IDD] = [](CDialog& d) {
        // Excluding "C" would take the grid back to five columns; the check for six after Cancel
        // shows the tick was discarded.
        dynamic_cast<F&>(d).GetGrid().TypeIntoCell(4, F::kExcludeColumn, L"1");
        d.ClickButton(IDCANCEL);
    };
    Run([](CBillOfMaterialsDlg& d) {
        EXPECT_EQ(d.GetGrid().GetColumnTitle(5), AString(L"C"));
        d.ClickButton(CBillOfMaterialsDlg::IDC_FORMAT);
        EXPECT_EQ(d.GetGrid().GetColumnCount(), 6);
        EXPECT_TRUE(d.GetFormat().m_spreadsheetFormat);
    });
}

TEST_F(BomTest, SavesAndPrintsTheChosenLayout)
{
    char folder[] = "/tmp/bomXXXXXX";
    // mkdtemp writes the final name over the X characters, which is why the path is a writable
    // array.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const AString dir = AString::FromUTF8(folder);
    struct Case {
        const wchar_t* name;  // typed into the save dialog
        const wchar_t* type;
        const char* file;
        bool delimited;
    };
    // The chosen file type supplies the extension only when the typed name has none: "list.txt"
    // keeps its own although the .bom type is selected. Only the spreadsheet case expects the
    // delimited layout.
    const Case cases[] = {
        {L"list", L"Spreadsheet File (*.csv)", "list.csv", true},
        {L"list.txt", L"Bill of Materials (*.bom)", "list.txt", false},
        {L"", L"Text File (*.txt)", "Top.txt", false},  // the design's name is offered
        {L"plain", L"Bill of Materials (*.bom)", "plain.bom", false},
    };
    for (const Case& c : cases) {
        driver.acts[CFileDialog::IDD] = [&c, &dir](CDialog& d) {
            auto& save = dynamic_cast<CFileDialog&>(d);
            save.SetInitialDir(dir);
            // An empty name means nothing is typed, so the name the dialog offers is the one
            // saved.
            if (*c.name) d.TypeText(CFileDialog::IDC_FILE_NAME, c.name);
            d.SelectItem(CFileDialog::IDC_FILE_TYPE, c.type);
            d.ClickButton(IDOK);
        };
        AString fixed, delimited;
        // Both texts are taken from the same dialog just before saving, so the file is compared
        // with what that dialog would produce.
        Run([&](CBillOfMaterialsDlg& d) {
            fixed = d.MakeFixedWidthText();
            delimited = d.MakeDelimitedText();
            d.ClickButton(CBillOfMaterialsDlg::IDC_SAVE);
        });
        const std::string path = std::string(folder) + "/" + c.file;
        EXPECT_EQ(ReadFile(path), (c.delimited ? delimited : fixed).UTF8()) << c.file;
        // Each file is removed so that the folder is empty again for the rmdir check further down.
        std::remove(path.c_str());
    }
    // A cancelled save writes nothing.
    driver.acts[CFileDialog::IDD] = nullptr;
    Run([](CBillOfMaterialsDlg& d) { d.ClickButton(CBillOfMaterialsDlg::IDC_SAVE); });
    // rmdir succeeds only on an empty folder, so this also shows that the cancelled save created
    // no file.
    EXPECT_EQ(rmdir(folder), 0);

    // Printing: the fixed-width text on one page of a "Bill of Materials" document.
    driver.acts[CPrintDialog::IDD] = [](CDialog& d) { d.ClickButton(IDOK); };
    // The list may already hold documents, so the checks work from the count before printing.
    const size_t printed = GetPrintedDocuments().size();
    AString fixed;
    Run([&fixed](CBillOfMaterialsDlg& d) {
        fixed = d.MakeFixedWidthText();
        d.ClickButton(CBillOfMaterialsDlg::IDC_PRINT);
    });
    ASSERT_EQ(GetPrintedDocuments().size(), printed + 1);
    const PrintedDocument& doc = GetPrintedDocuments().back();
    EXPECT_EQ(doc.name, AString(L"Bill of Materials"));
    // The page and item counts are fatal checks because both are indexed right after.
    ASSERT_EQ(doc.pages.size(), 1u);
    ASSERT_EQ(doc.pages[0].size(), 1u);
    EXPECT_EQ(doc.pages[0][0].text, fixed);
    EXPECT_EQ(doc.pages[0][0].rect.right, 10000);
    driver.acts[CPrintDialog::IDD] = nullptr;
    Run([](CBillOfMaterialsDlg& d) { d.ClickButton(CBillOfMaterialsDlg::IDC_PRINT); });
    EXPECT_EQ(GetPrintedDocuments().size(), printed + 1);
}

// The file written is the one the replace question names; a link at its name is replaced,
// not written through; a save that fails says why and leaves nothing.
TEST_F(BomTest, SaveAsksAboutTheFileItWritesAndTellsAFailure)
{
    char folder[] = "/tmp/bomXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir(folder);
    driver.acts[CFileDialog::IDD] = [&dir](CDialog& d) {
        dynamic_cast<CFileDialog&>(d).SetInitialDir(AString::FromUTF8(dir));
        d.TypeText(CFileDialog::IDC_FILE_NAME, L"bom");
        d.SelectItem(CFileDialog::IDC_FILE_TYPE, L"Spreadsheet File (*.csv)");
        d.ClickButton(IDOK);
    };
    // Clears the recorded boxes first, so the checks after a save see only the messages of that
    // save.
    auto save = [&] {
        driver.boxes.clear();
        Run([](CBillOfMaterialsDlg& d) { d.ClickButton(CBillOfMaterialsDlg::IDC_SAVE); });
    };
    const std::string csv = dir + "/bom.csv";
    // The temporary stream is closed at the end of the statement, so the content is on file before
    // the save starts.
    std::ofstream(csv) << "kept";
    driver.answer = IDNO;
    save();
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_NE(driver.boxes[0].find(L"bom.csv already exists."), AString::npos) << driver.boxes[0].UTF8();
    EXPECT_EQ(ReadFile(csv), "kept");

    // Replacing a link: the file it pointed at stays as it was.
    const std::string other = dir + "/other.txt";
    std::ofstream(other) << "precious";
    // symlink fails if the name is taken, so the earlier file has to go first.
    std::remove(csv.c_str());
    ASSERT_EQ(symlink(other.c_str(), csv.c_str()), 0);
    driver.answer = IDYES;
    save();
    EXPECT_EQ(ReadFile(other), "precious");
    EXPECT_EQ(ReadFile(csv).substr(0, 4), "CAP,");
    struct stat st;
    // lstat looks at the name itself and does not follow it; stat would report a regular file even
    // if the link were still there.
    ASSERT_EQ(lstat(csv.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));

    // A full disk (a file-size limit): told with its cause, the old file kept, nothing left.
    const std::string before = ReadFile(csv);
    {
        // The limit lasts only for this block, so the reads and checks after it run without it.
        FullDisk full;
        ASSERT_TRUE(full.Held());
        // The answer is still IDYES from the step before, so the replace question is accepted and
        // the save goes on to fail while writing.
        save();
    }
    ASSERT_EQ(driver.boxes.size(), 2u);  // the replace question, then the failure
    // The message carries the full path and the system's text for exceeding a file-size limit; the
    // part before the first colon is the box's caption, added by the driver.
    EXPECT_EQ(driver.boxes[1], AString::FromUTF8("Bill of Materials: The bill of materials was not saved: " + csv +
                                                 ": File too large"));
    EXPECT_EQ(ReadFile(csv), before);
    for (const std::string& f : {csv, other}) std::remove(f.c_str());
    EXPECT_EQ(rmdir(folder), 0);  // no temporary left behind
}

TEST(BomJoin, NamesAreDeduplicatedIgnoringCase)
{
    // "c2" goes in first, so the later "C2" counts as a duplicate and the first spelling stays.
    // The order ignores case as well, which puts "C1" ahead of "c2".
    std::set<AString, BomNoCaseLess> names{L"c2", L"C1", L"C2"};
    EXPECT_EQ(CBillOfMaterialsDlg::JoinNames(names, L";"), AString(L"C1;c2"));
    EXPECT_EQ(CBillOfMaterialsDlg::JoinNames({}, L";"), AString());
}

}  // namespace
