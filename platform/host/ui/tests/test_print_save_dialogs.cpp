// The print dialog with its printer device context and spool, and the save form of the file
// dialog (file type chosen, overwrite prompt).
#include <gtest/gtest.h>

#include "platform/host/core/LongFileName.h"
#include "platform/host/ui/FileDialog.h"
#include "platform/host/ui/PrintDialog.h"
#include "platform/mfc/UiDriver.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <string>

// Runs the print and save dialogs under a scripted driver and checks what they leave behind. An
// accepted print dialog hands out a device context, and its document joins a shared list of
// printed documents once it is ended. The save cases work in a temporary folder holding one
// existing file, with a driver that answers and counts the overwrite prompts.
TEST(PrintDialog, OkGivesAPrinterWhosePagesReachTheSpool)
{
    CScriptedUiDriver driver;
    CScopedUiDriver scoped(&driver);
    driver.AddScript(L"click 2");
    CPrintDialog cancelled(FALSE, PD_RETURNDC);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    // PD_RETURNDC alone is not enough: a cancelled dialog gives no context.
    EXPECT_EQ(cancelled.GetPrinterDC(), nullptr);

    driver.AddScript(L"dialog 30120: click 1");
    CPrintDialog dialog(FALSE, PD_RETURNDC | PD_NOPAGENUMS);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    CPrinterDC* dc = dialog.GetPrinterDC();
    ASSERT_NE(dc, nullptr);
    // The list may already hold documents from other tests, so only its growth is compared.
    const size_t before = GetPrintedDocuments().size();
    EXPECT_EQ(dc->DrawText(L"lost", CRect(0, 0, 1, 1), 0), 0);  // no page yet
    DOCINFO info;
    info.lpszDocName = L"Doc";
    EXPECT_GT(dc->StartDoc(&info), 0);
    // The refused second start must leave the open document usable, since the pages below still go
    // into it.
    EXPECT_LT(dc->StartDoc(&info), 0);  // one document at a time
    EXPECT_GT(dc->StartPage(), 0);
    EXPECT_EQ(dc->DrawText(L"line\r\n", CRect(0, 0, 100, 100), DT_LEFT | DT_NOCLIP), 1);
    EXPECT_GT(dc->EndPage(), 0);
    EXPECT_GT(dc->EndDoc(), 0);
    ASSERT_EQ(GetPrintedDocuments().size(), before + 1);
    const PrintedDocument& doc = GetPrintedDocuments().back();
    EXPECT_EQ(doc.name, AString(L"Doc"));
    ASSERT_EQ(doc.pages.size(), 1u);
    // One entry only: the text drawn before StartPage did not slip onto the page.
    ASSERT_EQ(doc.pages[0].size(), 1u);
    EXPECT_EQ(doc.pages[0][0].text, AString(L"line\r\n"));
    EXPECT_EQ(doc.pages[0][0].rect.right, 100);
}

TEST(FileDialog, SaveFormTellsTheTypeAndAsksBeforeReplacing)
{
    char folder[] = "/tmp/savedlgXXXXXX";
    // mkdtemp writes the unique name over the X characters, so the template has to be a writable
    // array.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string existing = std::string(folder) + "/old.txt";
    std::ofstream(existing) << "x";
    const AString filter = L"A (*.a)|*.a|Text (*.txt)|*.txt||";

    struct Case {
        const wchar_t* script;
        int answer;  // to the overwrite prompt
        INT_PTR result;
        int type;
        const char* file;
    };
    // The type index counts filter pairs from 1, so Text gives 2, the untouched list gives 1 and a
    // cancelled dialog gives 0.
    const Case cases[] = {
        {L"text 1152=list; select 1136=Text (*.txt); click 1", IDYES, IDOK, 2, "/list"},
        {L"text 1152=old.txt; click 1", IDNO, IDCANCEL, 0, ""},  // not replaced: stays open
        {L"text 1152=old.txt; click 1", IDYES, IDOK, 1, "/old.txt"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so the prompt count starts at 0 for each case.
        struct Answering : CScriptedUiDriver {
            int answer = IDYES;
            int asked = 0;
            int MessageBox(const AString&, const AString&, UINT) override
            {
                ++asked;
                return answer;
            }
        } driver;
        driver.answer = c.answer;
        CScopedUiDriver scoped(&driver);
        driver.AddScript(c.script);
        CFileDialog dialog(FALSE, AString(), L"", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, filter);
        dialog.SetInitialDir(AString::FromUTF8(folder));
        EXPECT_EQ(dialog.DoModal(), c.result) << AString(c.script).UTF8();
        EXPECT_EQ(dialog.GetFileTypeIndex(), c.type);
        if (c.result == IDOK) {
            EXPECT_EQ(LongFileName(dialog.GetPathName()).NativePath(), std::string(folder) + c.file);
        }
        // Only list names no existing file and goes unprompted; the declined case has an empty
        // file here and still counts one prompt.
        EXPECT_EQ(driver.asked, std::string(c.file) == "/list" ? 0 : 1);
    }
    // rmdir removes only an empty folder, so the file has to go first.
    std::remove(existing.c_str());
    rmdir(folder);
}
