// The font and colour choosers: what they open on, what OK gives back, and the sizes and
// colour parts they refuse.
#include <gtest/gtest.h>

#include "platform/host/ui/ChooserDialogs.h"
#include "platform/mfc/UiDriver.h"

#include <cwchar>

// Plays modal choosers with a scripted user: each case makes a driver current, queues control
// entries and clicks, runs DoModal, then compares the getters with the expected choice and the
// driver's record with the opening state. The point and pixel arithmetic is pinned separately
// because the font heights rest on it. Each case builds its own driver and dialog, so no choice
// carries over to the next.
TEST(ChooserDialogs, ScreenResolutionAndRounding)
{
    CClientDC screen(nullptr);
    EXPECT_EQ(screen.GetDeviceCaps(LOGPIXELSY), 96);
    EXPECT_EQ(screen.GetDeviceCaps(LOGPIXELSX), 96);
    EXPECT_EQ(MulDiv(8, 96, 72), 11);  // 10.67
    EXPECT_EQ(MulDiv(-8, 96, 72), -11);
    // The way back: 11 * 72 / 96 rounds to 8, so a size of 8 points survives the trip through
    // pixels.
    EXPECT_EQ(MulDiv(11, 72, 96), 8);  // 8.25
    EXPECT_EQ(MulDiv(3, 1, 2), 2);     // halves away from zero
    // A zero divisor gives -1 instead of a division fault.
    EXPECT_EQ(MulDiv(1, 2, 0), -1);
}

TEST(ChooserDialogs, FontChooserOpensOnTheFontAndGivesTheChoice)
{
    LOGFONT font;
    // A negative height means character height without internal leading; here it is -11 pixels,
    // which the chooser must show as size 8.
    font.lfHeight = -MulDiv(8, 96, 72);
    std::wcscpy(font.lfFaceName, L"Arial Narrow");  // a face the list lacks is offered as it is
    struct Case {
        const wchar_t* script;
        int result;
        const wchar_t* face;
        const wchar_t* style;
        int size;  // tenths of a point
    } cases[] = {
        {L"click 1", IDOK, L"Arial Narrow", L"Bold", 80},
        {L"select 1136=Tahoma; select 1137=Italic; text 1138=14; click 1", IDOK, L"Tahoma", L"Italic", 140},
        {L"text 1138=0; click 1; text 1138=x; click 1; text 1138=1639; click 1; click 2", IDCANCEL, L"Arial Narrow",
         L"Bold", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AString(c.script).UTF8());
        CScriptedUiDriver driver;
        CScopedUiDriver scoped(&driver);
        ASSERT_TRUE(driver.AddScript(AString(c.script)));
        CFontDialog chooser(&font, CF_SCREENFONTS | CF_USESTYLE);
        chooser.m_strStyle = L"Bold";
        EXPECT_EQ(chooser.DoModal(), c.result);
        // The record keeps the texts shown on opening, so the second case still finds Arial Narrow
        // here although its script selects Tahoma.
        const UiDialogRecord& r = driver.Records().at(0);
        EXPECT_EQ(r.texts.at(CFontDialog::IDC_FACE), L"Arial Narrow");
        EXPECT_EQ(r.texts.at(CFontDialog::IDC_STYLE), L"Bold");
        EXPECT_EQ(r.texts.at(CFontDialog::IDC_SIZE), L"8");
        EXPECT_EQ(chooser.GetFaceName(), c.face);
        EXPECT_EQ(chooser.GetStyleName(), c.style);
        EXPECT_EQ(chooser.GetSize(), c.size);
        // The entries 0, x and 1639 are each refused with one message box; the dialog stays open
        // until click 2.
        if (c.result == IDCANCEL) {
            EXPECT_EQ(r.messageBoxes.size(), 3u);
        }
    }
}

TEST(ChooserDialogs, ColourChooserOpensOnTheColourAndGivesTheChoice)
{
    struct Case {
        const wchar_t* script;
        int result;
        COLORREF color;
    } cases[] = {
        {L"click 1", IDOK, RGB(10, 20, 30)},
        {L"text 706=255; text 708=0; click 1", IDOK, RGB(255, 20, 0)},
        {L"text 707=256; click 1; text 707=-1; click 1; text 707=x; click 1; click 2", IDCANCEL, RGB(10, 20, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AString(c.script).UTF8());
        CScriptedUiDriver driver;
        CScopedUiDriver scoped(&driver);
        ASSERT_TRUE(driver.AddScript(AString(c.script)));
        CColorDialog chooser(RGB(10, 20, 30), CC_FULLOPEN);
        EXPECT_EQ(chooser.DoModal(), c.result);
        const UiDialogRecord& r = driver.Records().at(0);
        EXPECT_EQ(r.texts.at(CColorDialog::IDC_RED), L"10");
        EXPECT_EQ(r.texts.at(CColorDialog::IDC_GREEN), L"20");
        EXPECT_EQ(r.texts.at(CColorDialog::IDC_BLUE), L"30");
        // Parts left untyped keep their value: the second case sets red and blue only, so green
        // stays 20.
        EXPECT_EQ(chooser.GetColor(), c.color);
        if (c.result == IDCANCEL) {
            EXPECT_EQ(r.messageBoxes.size(), 3u);
        }
    }
}
