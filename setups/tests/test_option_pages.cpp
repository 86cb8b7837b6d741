// The option pages inside the "Solution Options" dialog, played by scripted users: what
// an options block holds after the dialog, and whether the edit command was recorded.
#include <gtest/gtest.h>

#include <algorithm>

#include "module/OrvelSimDesign.h"
#include "setups/OrvelSimSetupMgr.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Project.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "setups/OrvelSimAnalysisOptions.h"
#include "setups/OrvelSimAnalysisOptionsDlg.h"
#include "setups/tests/SetupsTestDesktop.h"
#include "ui/setup/AnalysisOptionsSheet.h"

namespace {

// Compares the overrides an options block holds before and after a dialog run. AddBlock fills a
// block from stored text and attaches it to the design's setup manager; Edit clones it, runs the
// dialog on the clone and passes the clone to the edit command only when the dialog ends with OK.
// The table test then checks the original block, the dialog records and undo. The second test
// opens the dialog directly on the block and inspects its windows from a callback while the dialog
// is up.
class PagesTestInstance : public IDesignInstance {
public:
    explicit PagesTestInstance(IDesign* design) : m_design(design) {}
    IDesign* GetIDesign() const override { return m_design; }

private:
    IDesign* m_design;
};

// Wraps the item lines in the nesting of a stored setup, down to 'ModifiedOptions'. The closing
// line is appended straight after the items, so each item line has to end in a newline. A parse
// failure is reported with the reader's message, but the block is still returned.
io::CBlock ParseSetup(const std::string& items)
{
    io::CBlock block;
    const std::string text = "{ 'SimSetups'\n{ 'SimSetup'\n  Name='Options'\n{ 'ModifiedOptions'\n" +
                             items + "} 'ModifiedOptions'\n} 'SimSetup'\n} 'SimSetups'\n";
    const io::CBlockReadResult r = io::ReadBlockText(text, block);
    EXPECT_TRUE(r.ok) << r.message;
    return block;
}

// The overrides as "name=value" sorted by name, joined with "; ".
std::string Overrides(const CAnalysisOptions& options)
{
    // Sorted so that one literal can be compared whatever order GetOverrides lists the entries in.
    std::vector<std::string> items;
    for (const auto& o : options.GetOverrides())
        items.push_back((o->GetName() + L"=" + o->GetValueText()).UTF8());
    std::sort(items.begin(), items.end());
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : "; ") + item;
    return text;
}

class OptionPagesTest : public SetupsDesktopTest {
protected:
    OptionPagesTest() : design(nullptr, &project, L"D", true) {}

    COrvelSimSetupMgr& Setups() { return *design.GetSetupMgr(); }
    COrvelSimAnalysisOptions* AddBlock(const std::string& given)
    {
        // The manager gets the block that is returned, not a copy, so a test can go on changing it
        // through this pointer. To get rid of it, detach it first and delete it afterwards, as the
        // table test does.
        auto* block = new COrvelSimAnalysisOptions(&design);
        const io::CBlock stored = ParseSetup(given);
        const auto setup = stored.FindBlock(L"SimSetup");
        EXPECT_EQ(setup ? block->ReadFromBlock(*setup) : io::kReadOK, io::kReadOK);
        Setups().AttachDataBlock(block);
        return block;
    }
    struct Outcome {
        bool recorded = false;
        std::vector<UiDialogRecord> records;
    };
    // Edits the block as the design does: the dialog on a copy, then the edit command.
    Outcome Edit(COrvelSimAnalysisOptions* block, const std::vector<const wchar_t*>& scripts)
    {
        CScriptedUiDriver driver;
        for (const wchar_t* script : scripts) {
            AString error;
            EXPECT_TRUE(driver.AddScript(AString(script), &error)) << error.UTF8();
        }
        Outcome outcome;
        {
            CScopedUiDriver scope(&driver);
            // The dialog works on the clone alone, so Cancel needs no restoring: the original was
            // not touched, and the unique_ptr frees the clone at the end of this block.
            std::unique_ptr<CDataBlock> copy(dynamic_cast<CDataBlock*>(block->Clone()));
            copy->SetOwnerDesign(&design);
            // 1 is IDOK. On OK release() hands the clone over to EditDataBlock, so it must not be
            // used or deleted here afterwards; on any other result the command is not called and
            // recorded stays false.
            if (Setups().RunEditDialog(copy.get()) == 1)
                outcome.recorded = Setups().EditDataBlock(&instance, block, copy.release());
        }
        outcome.records = driver.Records();
        return outcome;
    }

    // Members are built in this order and destroyed in reverse: design takes the address of
    // project, instance that of design, and current that of state, so each has to come after the
    // one it points to.
    CProject project{L"P"};
    COrvelSimDesign design;
    PagesTestInstance instance{&design};
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    // Keeps the module state with the resource table current for as long as the fixture lives.
    AFX_MAINTAIN_STATE2 current{&state};
};

}  // namespace

// The dialog opens on the general page (tab 0); DC is tab 2, transient tab 3.
TEST_F(OptionPagesTest, ScriptedEditsLeaveTheExpectedOverrides)
{
    struct Row {
        const char* what;
        const char* given;                 // stored items of the block
        const wchar_t* script;             // the user of the "Solution Options" dialog
        const wchar_t* advanced;           // the user of "DC Advanced", if it opens
        const char* after;                 // the block's overrides afterwards
        bool recorded;                     // an edit command was recorded
        const wchar_t* box;                // the message box shown, if any
    };
    // In the scripts click 1 is OK, click 2 is Cancel and page n turns to tab n. Two rows show
    // when a command is recorded: with 300 stored, typing the default 200 into 2065 leaves no
    // override but changes the set, so it is recorded; with YES stored, a plain OK keeps YES
    // rather than rewriting it as yes, so it is not. In the row with abc in 2059 the valid 7 in
    // 2065 is not stored either: one bad field holds back the whole edit.
    const Row rows[] = {
        {"untouched pages leave the set", "  dc_maxiter=300\n  ts_reltol=0.01\n  gen_resmin=1e-06\n", L"click 1", nullptr,
         "dc_maxiter=300; gen_resmin=1e-06; ts_reltol=0.01", false, nullptr},
        {"untouched set without overrides stays without", "", L"click 1", nullptr, "", false, nullptr},
        {"typing the default removes the override", "  dc_maxiter=300\n", L"page 2; text 2065=200; click 1", nullptr, "",
         true, nullptr},
        {"cancel after edits on several pages", "  dc_maxiter=300\n",
         L"text 1239=1e-3; page 2; text 2065=5; page 3; text 2073=0.5; click 2", nullptr, "dc_maxiter=300", false,
         nullptr},
        {"ticking auto select stores yes", "", L"check 1167=1; click 1", nullptr, "gen_autoselsolver=yes", true, nullptr},
        {"stored YES ticks the box", "  gen_autoselsolver='YES'\n", L"click 1167; click 1", nullptr,
         "gen_autoselsolver=no", true, nullptr},
        // OK on pages left as they opened records no edit and keeps every override as it is.
        {"stored YES is confirmed", "  gen_autoselsolver='YES'\n", L"click 1", nullptr, "gen_autoselsolver=YES", false,
         nullptr},
        {"stored NO stays as it was", "  gen_autoselsolver='NO'\n", L"click 1", nullptr, "gen_autoselsolver=NO", false,
         nullptr},
        {"no convergence entry stays without override", "", L"page 2; click 1", nullptr, "", false, nullptr},
        {"Beta & device stores 1", "", L"page 2; select 1174=Beta & device; click 1", nullptr, "dc_convergence=1", true,
         nullptr},
        {"Alpha,Beta & device stores 5", "", L"page 2; select 1174=Alpha,Beta & device; click 1", nullptr,
         "dc_convergence=5", true, nullptr},
        {"a stored 7 selects nothing and stays", "  dc_convergence=7\n", L"page 2; click 1", nullptr, "dc_convergence=7",
         false, nullptr},
        {"cancelled DC advanced keeps the page's values", "  dc_krylovrestart=60\n", L"page 2; click 2067; click 1",
         L"dialog 502: text 2068=9; text 2069=70; text 2070=3", "dc_krylovrestart=60", false, nullptr},
        {"confirmed DC advanced is written on OK", "", L"page 2; click 2067; click 1",
         L"dialog 502: text 2068=9; text 2070=-2; click 1", "dc_contstrat=-2; dc_krylovmaxiter=9", true, nullptr},
        {"confirmed DC advanced, then Cancel, writes nothing", "", L"page 2; click 2067; click 2",
         L"dialog 502: text 2068=9; click 1", "", false, nullptr},
        {"a method typed is stored as typed", "", L"page 3; text 2077=Gear; click 1", nullptr, "ts_intmethod=Gear", true,
         nullptr},
        {"a stored method outside the list is kept", "  ts_intmethod='euler'\n", L"click 1", nullptr,
         "ts_intmethod=euler", false, nullptr},
        {"transient reltol back to 0.001", "  ts_reltol=0.01\n", L"page 3; text 2073=0.001; click 1", nullptr, "", true,
         nullptr},
        {"zero and negative values are taken as typed", "", L"page 2; text 2059=0; text 2065=-1; click 1", nullptr,
         "dc_abstol=0; dc_maxiter=-1", true, nullptr},
        {"a real that is no number keeps the dialog open", "  dc_maxiter=300\n",
         L"page 2; text 2059=abc; text 2065=7; click 1", nullptr, "dc_maxiter=300", false, L"Please enter a number."},
        {"a page with a bad integer cannot be left", "",
         L"page 3; text 2075=2.5; page 0; text 1239=1; click 1", nullptr, "", false, L"Please enter an integer."},
        {"a corrected field lets OK through", "", L"page 2; text 2065=x; click 1; text 2065=7; click 1", nullptr,
         "dc_maxiter=7", true, L"Please enter an integer."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        COrvelSimAnalysisOptions* block = AddBlock(row.given);
        const std::string before = Overrides(*block);
        std::vector<const wchar_t*> scripts{row.script};
        if (row.advanced)
            scripts.push_back(row.advanced);
        const Outcome outcome = Edit(block, scripts);
        EXPECT_EQ(Overrides(*block), row.after);
        EXPECT_EQ(outcome.recorded, row.recorded);
        ASSERT_FALSE(outcome.records.empty());
        // The main dialog is the last record even when "DC Advanced" opened from it, as the inner
        // dialog closes first.
        const UiDialogRecord& main = outcome.records.back();
        EXPECT_EQ(main.templateId, 675u);
        if (row.box) {
            ASSERT_FALSE(main.messageBoxes.empty());
            EXPECT_NE(main.messageBoxes.front().find(row.box), AString::npos) << main.messageBoxes.front().UTF8();
        } else {
            EXPECT_TRUE(main.messageBoxes.empty());
        }
        if (row.recorded) {
            // The command undoes to the set as it was.
            EXPECT_TRUE(design.Undo());
            EXPECT_EQ(Overrides(*block), before);
        } else {
            // Holds only because the history is cleared after each row; a command left over from
            // an earlier row would make CanUndo true.
            EXPECT_FALSE(design.GetCommandProcessor().CanUndo());
        }
        // The history goes first, as the edit command was given a pointer to this block; then the
        // block leaves the manager, and only then is it deleted.
        design.ClearCommandHistory();
        Setups().DetachDataBlock(block);
        delete block;
    }
}

TEST_F(OptionPagesTest, SheetSitsAtItsPlaceholderAndPagesShowAndReloadTheSet)
{
    COrvelSimAnalysisOptions* block =
        AddBlock("  gen_resmin=1e-06\n  dc_abstol=1.5e-10\n  ts_intmethod='GE'\n  dc_convergence=2\n");
    COrvelSimAnalysisOptionsDlg dialog(block, kAnalysisDC);
    dialog.MoveWindow(100, 50, 420, 360);  // where the dialog sits on the screen
    // Called while DoModal is running, so the windows exist and can be asked for their positions
    // and texts; the click on IDOK at the end lets DoModal return.
    CFunctionUiDriver driver([&](CDialog& d) {
        CAnalysisOptionsSheet& sheet = static_cast<COrvelSimAnalysisOptionsDlg&>(d).GetSheet();
        CRect frame, placed;
        d.GetDlgItem(COrvelSimAnalysisOptionsDlg::IDC_SHEET_FRAME)->GetWindowRect(&frame);
        sheet.GetWindowRect(&placed);
        EXPECT_EQ(frame.TopLeft(), CPoint(114, 86));
        // The sheet starts 7 pixels left of and above its placeholder: 114 - 7 = 107 and 86 - 7 =
        // 79.
        EXPECT_EQ(placed.TopLeft(), CPoint(107, 79));
        // The keyboard needs both styles to reach the pages: WS_TABSTOP lets Tab enter the sheet,
        // and WS_EX_CONTROLPARENT lets it move on to the controls inside.
        EXPECT_TRUE(sheet.GetStyle() & WS_TABSTOP);
        EXPECT_TRUE(sheet.GetExStyle() & WS_EX_CONTROLPARENT);
        EXPECT_FALSE(sheet.HasStackedTabs());
        EXPECT_EQ(sheet.GetActiveIndex(), 2);
        EXPECT_EQ(sheet.GetPage(0)->GetTitle(), L"General Options");
        EXPECT_EQ(sheet.GetPage(0)->GetDlgItemText(1239), L"1e-06");
        CPropertyPage* dc = sheet.GetPage(2);
        EXPECT_EQ(dc->GetDlgItemText(2059), L"1.5e-10");
        EXPECT_EQ(dc->GetDlgItemText(2061), L"0.001");
        auto* convergence = static_cast<CComboBox*>(dc->GetDlgItem(1174));
        // The index is one less than the stored value: 2 gives index 1 here, and 4 gives 3 after
        // the reload below.
        EXPECT_EQ(convergence->GetCurSel(), 1);
        CPropertyPage* transient = sheet.GetPage(3);
        auto* method = static_cast<CComboBox*>(transient->GetDlgItem(2077));
        EXPECT_EQ(method->Items(), (std::vector<AString>{L"gear", L"ndf2", L"trapezoidal"}));
        EXPECT_EQ(method->GetCurSel(), 0);  // "GE" begins "gear"
        EXPECT_EQ(transient->GetDlgItemText(2074), L"7");
        // The set changes while the dialog is open; the reload command shows it, the
        // convergence list included.
        block->SetValue(L"dc_convergence", 4);
        block->SetValue(L"dc_maxiter", 9);
        EXPECT_TRUE(dc->DoCommand(CAnalysisOptionsPage::ID_RELOAD_OPTIONS));
        EXPECT_EQ(dc->GetDlgItemText(2065), L"9");
        EXPECT_EQ(convergence->GetCurSel(), 3);
        block->SetValue(L"dc_convergence", 9);
        EXPECT_TRUE(dc->DoCommand(CAnalysisOptionsPage::ID_RELOAD_OPTIONS));
        // No entry stands for 9, so nothing is selected; the check after the dialog shows that OK
        // then leaves the 9 alone.
        EXPECT_EQ(convergence->GetCurSel(), CB_ERR);
        d.ClickButton(IDOK);
    });
    CScopedUiDriver scope(&driver);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // 'GE' comes back as gear because it selected that list entry, while a stored method that
    // matches no entry, such as euler in the table above, is kept as it was.
    EXPECT_EQ(Overrides(*block), "dc_abstol=1.5e-10; dc_convergence=9; dc_maxiter=9; gen_resmin=1e-06; ts_intmethod=gear");
    // The pages' windows went with the dialog.
    EXPECT_TRUE(dialog.GetSheet().GetPages().empty());
    EXPECT_FALSE(dialog.GetSheet().HasWindow());
}
