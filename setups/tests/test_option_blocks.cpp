// Named option blocks: their ".OPTIONS" lines by option group, their stored form, and the
// select and options dialogs driven by a user, with the commands they leave behind.
#include <gtest/gtest.h>

#include "module/DataBlockCommands.h"
#include "module/OrvelSimDesign.h"
#include "setups/OrvelSimSetupMgr.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Project.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "setups/AnalysisOptionTable.h"
#include "setups/OrvelSimAnalOptionsSelectDlg.h"
#include "setups/OrvelSimAnalysisOptions.h"
#include "setups/OrvelSimAnalysisOptionsDlg.h"
#include "setups/tests/SetupsTestDesktop.h"

namespace {

// A setup of a fixed option group that names an options block.
class GroupSetup : public COrvelSimSetup {
public:
    // The setup is bound to the design and its manager from construction on, and the option group
    // can't change afterwards.
    GroupSetup(CCSCircuit* design, COrvelSimSetupMgr* manager, int group) : COrvelSimSetup(design, manager), m_group(group)
    {
        // A type other than kAnalysisOptionsType keeps these setups out of BlockNames(), so a
        // setup called "Options2x" never counts as an options block there.
        SetType(15);
    }
    // There is no copy to give, so a test built on this class must not depend on a setup being
    // cloned.
    MUndoableObject* Clone() override { return nullptr; }
    void Assign(MUndoableObject*) override {}
    void GetNetlistText(AString&) override {}
    AString GetNetlistKeyword() override { return AString(L".DC"); }
    int GetOptionGroup() override { return m_group; }
    bool CreateSimulationSetup() override { return true; }
    OrvelSimulationSetup* GetSimulationSetup() override { return nullptr; }
    void OnDataBlockCommand(BrevixCommand*) override {}

private:
    int m_group;
};

// Fills the returned block from the outermost block of the text: one that starts with 'SimSetup'
// can be read directly, one wrapped in 'SimSetups' needs FindBlock first. A failed read is
// reported with the reader's message but does not stop the test.
io::CBlock Parse(const std::string& text)
{
    io::CBlock block;
    const io::CBlockReadResult r = io::ReadBlockText(text, block);
    EXPECT_TRUE(r.ok) << r.message;
    return block;
}

// The select dialog finds the design through its instance: a small instance of the design.
class TestInstance : public IDesignInstance {
public:
    explicit TestInstance(IDesign* design) : m_design(design) {}
    IDesign* GetIDesign() const override { return m_design; }

private:
    // Borrowed, not owned. The fixture declares its design before the instance, so the design
    // outlives this pointer.
    IDesign* m_design;
};

class OptionBlockTest : public SetupsDesktopTest {
protected:
    OptionBlockTest() : design(nullptr, &project, L"D", true) {}

    COrvelSimSetupMgr& Setups() { return *design.GetSetupMgr(); }
    // A block of the design's setup manager, without a command.
    COrvelSimAnalysisOptions* AddBlock(const wchar_t* name)
    {
        auto* block = new COrvelSimAnalysisOptions(&design);
        block->SetName(name);
        // Attaching leaves nothing to undo. Tests build on that when they count undo steps: once
        // the dialog's own commands are undone, the next Undo() must return false.
        Setups().AttachDataBlock(block);
        return block;
    }
    // `optionName` is the block the setup refers to; an empty text refers to none, so such a setup
    // only takes up its own name.
    GroupSetup* AddSetup(const wchar_t* name, const wchar_t* optionName, int group = 0)
    {
        auto* setup = new GroupSetup(&design, &Setups(), group);
        setup->SetName(name);
        setup->SetOptionName(optionName);
        Setups().AttachDataBlock(setup);
        return setup;
    }
    // Keeps the manager's order, not an alphabetical one, so a test can tell in which order blocks
    // were added.
    std::vector<AString> BlockNames()
    {
        std::vector<AString> names;
        for (CDataBlock* block : Setups().GetDataBlocks()) {
            if (block->GetType() == kAnalysisOptionsType)
                names.push_back(block->GetName());
        }
        return names;
    }
    std::string Written(COrvelSimAnalysisOptions& block)
    {
        // The 'SimSetups' parent gives the text the nesting of a saved design, so it can go back
        // through Parse() and FindBlock(L"SimSetup").
        io::CBlock setups(L"SimSetups");
        EXPECT_TRUE(block.Write(setups));
        return io::WriteBlockText(setups);
    }
    // Runs the select dialog with the current name "current"; the user is `user`.
    int RunSelect(const AString& current, const std::function<void(CDialog&)>& user, AString* chosen = nullptr)
    {
        COrvelSimAnalOptionsSelectDlg dialog(&instance, current, kAnalysisDC);
        CFunctionUiDriver driver(user);
        // The driver has to be in place before DoModal(), which would otherwise have no user to
        // end it.
        CScopedUiDriver scope(&driver);
        const int result = static_cast<int>(dialog.DoModal());
        // Filled whatever the result was, and read while the dialog object still exists.
        if (chosen)
            *chosen = dialog.GetOptionName();
        return result;
    }
    // Texts of all message boxes shown so far in the test, oldest first. Tests therefore compare
    // the count before and after a step, or look at back().
    std::vector<AString> Asked()
    {
        std::vector<AString> texts;
        for (const auto& box : desktop.GetAskedBoxes())
            texts.push_back(box.text);
        return texts;
    }

    // The order of these members matters: the design is constructed with the project's address,
    // the instance with the design's and `current` with the state's. Destruction runs the other
    // way round, so none of them outlives what it points to.
    CProject project{L"P"};
    COrvelSimDesign design;
    TestInstance instance{&design};
    // Gives the dialogs the module's resource table to find their templates in; `current` makes
    // this state the active one for the length of a test.
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
};


}  // namespace

// ---------------------------------------------------------------------------------------
// Option lines

TEST_F(OptionBlockTest, OptionLinesFollowTheSetupsGroup)
{
    COrvelSimAnalysisOptions block(&design);
    // Without overrides the text is completely empty for each group, not a ".OPTIONS" keyword with
    // nothing behind it.
    for (int group = 0; group <= 7; ++group) {
        AString text;
        block.GetOptionsText(text, group);
        EXPECT_EQ(text, L"") << "no overrides, group " << group;
    }
    AString own;
    block.GetNetlistText(own);
    EXPECT_EQ(own, L"");

    // A dc_ override concerns the DC group alone. The other groups below must get an empty text,
    // although the block as a whole is no longer empty.
    ASSERT_TRUE(block.SetValue(L"dc_maxiter", 400));
    struct Case {
        int group;
        const wchar_t* text;
    };
    for (const Case& c : {Case{kOptionGroupDC, L".OPTIONS dc.max_newton_iterations=400\n"},
                          Case{kOptionGroupTransient, L""}, Case{kOptionGroupHB1Tone, L""},
                          Case{kOptionGroupOscillator, L""}}) {
        AString text;
        block.GetOptionsText(text, c.group);
        EXPECT_EQ(text, c.text) << c.group;
    }

    // The golden two lines of a DC setup: the general line first.
    ASSERT_TRUE(block.SetValue(L"gen_resmin", 0.0001));
    AString dc;
    block.GetOptionsText(dc, kOptionGroupDC);
    EXPECT_EQ(dc, L".OPTIONS resmin=0.0001\n.OPTIONS dc.max_newton_iterations=400\n");
    // GetNetlistText knows no groups: both overrides share one line, and here the dc item stands
    // before resmin, the reverse of the two lines above.
    AString all;
    block.GetNetlistText(all);
    EXPECT_EQ(all, L".OPTIONS dc.max_newton_iterations=400 resmin=0.0001\n");
}

// A group gathers its text from several families of options. For the oscillator these are the
// general line, the common hb line, the single-tone expansion and last its own osc line, each as a
// separate ".OPTIONS".
TEST_F(OptionBlockTest, OscillatorAndHarmonicBalanceGroupsTakeTheirLinesInOrder)
{
    COrvelSimAnalysisOptions block(&design);
    // Added in another order than the lines come out.
    ASSERT_TRUE(block.SetValue(L"osc_nonlinear_method", CString("newton")));
    // The single and multi options are two overrides that share one netlist name,
    // hb.power_of_two_expansion. With false here and true below, one tone must give 0 and several
    // tones 1, so a mix-up of the two shows in the text.
    ASSERT_TRUE(block.SetValue(L"hb_poweroftwo_single", false));
    ASSERT_TRUE(block.SetValue(L"hb_maxiter", 30));
    ASSERT_TRUE(block.SetValue(L"gen_devclean", true));
    ASSERT_TRUE(block.SetValue(L"hb_poweroftwo_multi", true));
    // Written as "5" in the netlist, without a decimal part, and only for the envelope group.
    ASSERT_TRUE(block.SetValue(L"hb_trtol", 5.0));
    const AString general = L".OPTIONS device_cleanup=1\n";
    const AString hb = L".OPTIONS hb.max_newton_iterations=30\n";
    const AString one = L".OPTIONS hb.power_of_two_expansion=0\n";
    const AString many = L".OPTIONS hb.power_of_two_expansion=1\n";
    const AString env = L".OPTIONS hb.trtol=5\n";
    const AString osc = L".OPTIONS osc.nonlinear_method=newton\n";
    struct Case {
        int group;
        AString text;
    };
    // The oscillator takes the one-tone expansion, while the envelope group takes neither
    // expansion line but adds trtol. The general group stops after device_cleanup.
    for (const Case& c : {Case{kOptionGroupOscillator, general + hb + one + osc},
                          Case{kOptionGroupHB1Tone, general + hb + one}, Case{kOptionGroupHBnTone, general + hb + many},
                          Case{kOptionGroupEnvelope, general + hb + env}, Case{kOptionGroupGeneral, general}}) {
        AString text;
        block.GetOptionsText(text, c.group);
        EXPECT_EQ(text, c.text) << c.group;
    }
}

// ---------------------------------------------------------------------------------------
// Stored form

TEST_F(OptionBlockTest, ModifiedOptionsRoundTripAndKeepDefaultsAsOverrides)
{
    // Six items and a nested block go in. DC_MAXITER is matched without regard to case, `unknown`
    // is dropped and the nested block adds nothing, which leaves five overrides: dc_maxiter,
    // gen_resmin, ts_intmethod, osc_freq_swp_start and hb_maxiter.
    const io::CBlock stored = Parse(
        "{ 'SimSetups'\n{ 'SimSetup'\n  DataBlockID=8\n  Name='Fast'\n"
        "{ 'ModifiedOptions'\n  DC_MAXITER=200\n  gen_resmin=0.0001\n  unknown=3\n  ts_intmethod='gear'\n"
        "  osc_freq_swp_start='2GHz'\n  hb_maxiter='text'\n{ 'nested'\n} 'nested'\n"
        "} 'ModifiedOptions'\n} 'SimSetup'\n} 'SimSetups'\n");
    COrvelSimAnalysisOptions block(&design);
    ASSERT_EQ(block.ReadFromBlock(*stored.FindBlock(L"SimSetup")), io::kReadOK);
    EXPECT_EQ(block.GetName(), L"Fast");
    // 200 is dc_maxiter's default: stored, so it stays an override. A text for a whole
    // number is kept as stored (and never netlisted); the unknown option is left out.
    ASSERT_EQ(block.GetOverrides().size(), 5u);
    EXPECT_NE(block.FindOverride(L"dc_maxiter"), nullptr);
    ASSERT_NE(block.FindOverride(L"hb_maxiter"), nullptr);
    EXPECT_EQ(block.FindOverride(L"hb_maxiter")->GetKind(), CAnalysisOptions::kStoredKind);
    EXPECT_EQ(block.FindOverride(L"unknown"), nullptr);
    Value start(Units::kNoUnit);
    // The unit is resolved on reading: the text '2GHz' comes back as the plain number 2e9.
    ASSERT_TRUE(block.GetValue(L"osc_freq_swp_start", start));
    EXPECT_DOUBLE_EQ(start.GetValue(), 2e9);

    const std::string first = Written(block);
    // Saved under the option's own lower-case name, not in the DC_MAXITER spelling it was read
    // from.
    EXPECT_NE(first.find("dc_maxiter=200"), std::string::npos) << first;
    EXPECT_NE(first.find("hb_maxiter='text'"), std::string::npos) << first;
    // The second save is compared with the first one, not with the input, because the first read
    // already dropped the unknown item and changed the spelling of a key.
    COrvelSimAnalysisOptions again(&design);
    ASSERT_EQ(again.ReadFromBlock(*Parse(first).FindBlock(L"SimSetup")), io::kReadOK);
    EXPECT_EQ(Written(again), first);

    // A "name" item inside names the block; a block without "ModifiedOptions" has none.
    COrvelSimAnalysisOptions named(&design);
    // NAME='B' is matched ignoring case, wins over the outer Name='A' and does not count as an
    // override.
    named.ReadFromBlock(Parse("{ 'SimSetup'\n  Name='A'\n{ 'ModifiedOptions'\n  NAME='B'\n"
                               "} 'ModifiedOptions'\n} 'SimSetup'\n"));
    EXPECT_EQ(named.GetName(), L"B");
    EXPECT_TRUE(named.GetOverrides().empty());
    COrvelSimAnalysisOptions bare(&design);
    EXPECT_EQ(bare.ReadFromBlock(io::CBlock(L"SimSetup")), io::kReadOK);
    EXPECT_TRUE(bare.GetOverrides().empty());
}

TEST_F(OptionBlockTest, CloneCopiesNameAndOverridesOnly)
{
    COrvelSimAnalysisOptions block(&design);
    EXPECT_EQ(block.GetName(), L"Options");
    EXPECT_EQ(block.GetType(), kAnalysisOptionsType);
    EXPECT_EQ(block.GetIconId(), 611);
    block.SetName(L"Mine");
    block.SetOptionName(L"not copied");
    ASSERT_TRUE(block.SetValue(L"dc_maxiter", 7));
    // Clone() returns a new object that the caller has to delete, hence the unique_ptr.
    std::unique_ptr<COrvelSimAnalysisOptions> copy(dynamic_cast<COrvelSimAnalysisOptions*>(block.Clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetName(), L"Mine");
    EXPECT_EQ(copy->GetOptionName(), L"");
    ASSERT_EQ(copy->GetOverrides().size(), 1u);
    // Different addresses show a deep copy: the clone has its own option objects, so changing its
    // values leaves the original alone.
    EXPECT_NE(copy->GetOverrides()[0].get(), block.GetOverrides()[0].get());
    EXPECT_EQ(copy->GetNetlistKeyword(), L".OPTIONS");
    EXPECT_EQ(copy->GetSimulationSetup(), nullptr);
    EXPECT_EQ(copy->GetAddScriptCommand(), L"AddAnalysisOptions");
    EXPECT_EQ(copy->GetEditScriptCommand(), L"EditAnalysisOptions");

    // The factory makes it for type code 8, and the design gives it its dialog.
    std::unique_ptr<CDataBlock> made(design.CreateDataBlock(kAnalysisOptionsType));
    ASSERT_NE(dynamic_cast<COrvelSimAnalysisOptions*>(made.get()), nullptr);
    // Declared after `made`, so the dialog is destroyed before the block it edits.
    std::unique_ptr<CDialog> dialog(design.CreateEditDialog(made.get()));
    EXPECT_NE(dynamic_cast<COrvelSimAnalysisOptionsDlg*>(dialog.get()), nullptr);
}

TEST_F(OptionBlockTest, LookupsByNameIgnoreCase)
{
    COrvelSimAnalysisOptions* block = AddBlock(L"Options1");
    EXPECT_EQ(Setups().GetByName(L"OPTIONS1"), block);
    // GetByName answers a miss with null, FindByName with the end iterator, which must be compared
    // before it is dereferenced.
    EXPECT_EQ(*Setups().FindByName(L"options1"), block);
    // The whole name has to match; "Options" is only the beginning of "Options1".
    EXPECT_EQ(Setups().GetByName(L"Options"), nullptr);
    EXPECT_EQ(Setups().FindByName(L"Options"), Setups().GetDataBlocks().end());
}

// ---------------------------------------------------------------------------------------
// Options dialog

TEST_F(OptionBlockTest, OptionsDialogPicksPageByKindAndChecksNames)
{
    // Indexed by analysis kind: kind 1 opens page 3 and kind 7 page 4, for example. A kind outside
    // the table, such as -1, falls back to page 0.
    const int expected[] = {1, 3, 0, 2, 2, 0, 1, 4, 1, 1, 0};
    for (int kind = 0; kind <= 10; ++kind)
        EXPECT_EQ(COrvelSimAnalysisOptionsDlg::PageForAnalysisKind(kind), expected[kind]) << kind;
    EXPECT_EQ(COrvelSimAnalysisOptionsDlg::PageForAnalysisKind(-1), 0);

    COrvelSimAnalysisOptions* block = AddBlock(L"Options1");
    AddSetup(L"DC1", L"");
    struct Case {
        const wchar_t* typed;
        bool accepted;
        const wchar_t* name;
    };
    // "dc1" collides with the setup DC1 because case is ignored, and "1bad" is refused although
    // nothing uses it. "  OPTIONS1 " passes: the blanks are trimmed, and a block may keep its own
    // name in another case.
    for (const Case& c : {Case{L"dc1", false, L"Options1"}, Case{L"1bad", false, L"Options1"},
                          Case{L"  OPTIONS1 ", true, L"OPTIONS1"}, Case{L"Other", true, L"Other"}}) {
        // An accepted rename stays in the block, so each case starts again from the same name.
        block->SetName(L"Options1");
        COrvelSimAnalysisOptionsDlg dialog(block, kAnalysisTRAN);
        const size_t asked = Asked().size();
        int active = -1;
        CFunctionUiDriver driver([&](CDialog& d) {
            active = static_cast<COrvelSimAnalysisOptionsDlg&>(d).GetSheet().GetActiveIndex();
            d.TypeText(COrvelSimAnalysisOptionsDlg::IDC_NAME, c.typed);
            d.ClickButton(IDOK);
            // A refused name leaves the dialog open with the focus back in the name field. The
            // driver must then cancel it itself, or the modal run would not end as a refusal.
            if (!d.HasEnded()) {
                EXPECT_EQ(d.GetFocusedControl(), d.GetDlgItem(COrvelSimAnalysisOptionsDlg::IDC_NAME));
                d.EndDialog(IDCANCEL);
            }
        });
        CScopedUiDriver scope(&driver);
        EXPECT_EQ(dialog.DoModal() == IDOK, c.accepted) << c.typed;
        EXPECT_EQ(active, 3);
        EXPECT_EQ(block->GetName(), c.name) << c.typed;
        EXPECT_EQ(Asked().size(), asked + (c.accepted ? 0 : 1)) << c.typed;
        if (!c.accepted) {
            EXPECT_EQ(Asked().back(), L"Invalid Name or Name has already been used.");
        }
    }
}

TEST_F(OptionBlockTest, OptionsDialogPagesApplyOnOkAndNotInViewOnlyMode)
{
    COrvelSimAnalysisOptions block(&design);
    // View-only goes first on purpose. The second pass expects the field to show 200 again, which
    // holds only if the 300 typed in the first pass was not applied.
    for (bool viewOnly : {true, false}) {
        COrvelSimAnalysisOptionsDlg dialog(&block, kAnalysisDC);
        dialog.SetViewOnly(viewOnly);
        AString title;
        bool nameEnabled = true;
        CFunctionUiDriver driver([&](CDialog& d) {
            auto& dlg = static_cast<COrvelSimAnalysisOptionsDlg&>(d);
            title = d.GetWindowText();
            nameEnabled = d.GetDlgItem(COrvelSimAnalysisOptionsDlg::IDC_NAME)->IsWindowEnabled();
            CPropertyPage* page = dlg.GetSheet().GetActivePage();
            // ASSERT leaves only this driver function, not the whole test.
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->GetTemplateId(), 256u);
            EXPECT_EQ(page->GetDlgItemText(2065), L"200");  // maximum iterations
            // Typing succeeds in view-only mode as well; it is OK that decides whether the value
            // reaches the block.
            EXPECT_TRUE(d.TypeText(2065, L"300"));
            // Every page has its window; only the one shown is visible.
            for (CAnalysisOptionsPage* each : dlg.GetSheet().GetPages()) {
                EXPECT_TRUE(each->IsRunning());
                EXPECT_EQ(each->IsWindowVisible(), each == page);
            }
            d.ClickButton(IDOK);
        });
        CScopedUiDriver scope(&driver);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(title, viewOnly ? L"Solution Options (view only)" : L"Solution Options");
        EXPECT_EQ(nameEnabled, !viewOnly);
        int value = 0;
        // Without an override GetValue delivers the option's default, so 200 here means that
        // nothing was stored.
        block.GetValue(L"dc_maxiter", value);
        EXPECT_EQ(value, viewOnly ? 200 : 300);
    }
}

// ---------------------------------------------------------------------------------------
// Select dialog

TEST_F(OptionBlockTest, SelectDialogClonesUnderUniqueNames)
{
    AddBlock(L"Options");
    AddBlock(L"Options1");
    AddSetup(L"Options2x", L"");
    std::vector<AString> list;
    AString chosen;
    // Cloning appends the first free number to the selected name. From "Options", 1 is taken, so
    // the clone is "Options2"; the setup "Options2x" does not stand in the way. From "Options1"
    // the clone is "Options11". Each clone becomes the selection.
    EXPECT_EQ(RunSelect(L"Options", [&](CDialog& d) {
        EXPECT_TRUE(d.ClickButton(COrvelSimAnalOptionsSelectDlg::IDC_CLONE));
        EXPECT_TRUE(d.SelectItem(COrvelSimAnalOptionsSelectDlg::IDC_LIST, L"Options1"));
        // Moving the focus off the list lets the dialog take in the new selection before the
        // second clone.
        EXPECT_TRUE(d.FocusControl(IDOK));
        EXPECT_TRUE(d.ClickButton(COrvelSimAnalOptionsSelectDlg::IDC_CLONE));
        // Copied while the dialog is still running, since the combo box belongs to it.
        list = static_cast<CComboBox*>(d.GetDlgItem(COrvelSimAnalOptionsSelectDlg::IDC_LIST))->Items();
        d.ClickButton(IDOK);
    }, &chosen), IDOK);
    // The default entry comes first and the names follow alphabetically, so "Options11" stands
    // before "Options2". The manager below keeps the order of adding instead.
    EXPECT_EQ(list, (std::vector<AString>{L"(Default Options)", L"Options", L"Options1", L"Options11", L"Options2"}));
    EXPECT_EQ(chosen, L"Options11");
    EXPECT_EQ(BlockNames(), (std::vector<AString>{L"Options", L"Options1", L"Options2", L"Options11"}));
    // Each added block is its own undo step.
    EXPECT_TRUE(design.Undo());
    EXPECT_TRUE(design.Undo());
    EXPECT_EQ(BlockNames(), (std::vector<AString>{L"Options", L"Options1"}));
    // One redo brings back only the first clone: two blocks become three, not four.
    EXPECT_TRUE(design.Redo());
    EXPECT_EQ(BlockNames().size(), 3u);
}

TEST_F(OptionBlockTest, SelectDialogEnablesButtonsBySelectionAndIgnoresOkWithoutOne)
{
    AddBlock(L"Options");
    // Overwritten by each call of `states`: the check inside the driver sees the buttons without a
    // selection, the checks after it those for the default entry.
    std::map<int, bool> enabled;
    auto states = [&](CDialog& d) {
        for (int id : {COrvelSimAnalOptionsSelectDlg::IDC_EDIT, COrvelSimAnalOptionsSelectDlg::IDC_CLONE,
                       COrvelSimAnalOptionsSelectDlg::IDC_REMOVE})
            enabled[id] = d.GetDlgItem(id)->IsWindowEnabled();
    };
    // No entry has this name, so the dialog opens without a selection and OK has nothing to
    // return.
    EXPECT_EQ(RunSelect(L"NoSuch", [&](CDialog& d) {
        states(d);
        EXPECT_FALSE(enabled[COrvelSimAnalOptionsSelectDlg::IDC_EDIT]);
        d.ClickButton(IDOK);
        EXPECT_FALSE(d.HasEnded());
        d.SelectItem(COrvelSimAnalOptionsSelectDlg::IDC_LIST, L"(Default Options)");
        d.FocusControl(IDOK);  // leaving the list makes its selection known
        states(d);
        d.ClickButton(IDOK);
    }), IDOK);
    // The default entry can be opened for editing, but it is no block of the design that could be
    // cloned or removed.
    EXPECT_TRUE(enabled[COrvelSimAnalOptionsSelectDlg::IDC_EDIT]);
    EXPECT_FALSE(enabled[COrvelSimAnalOptionsSelectDlg::IDC_CLONE]);
    EXPECT_FALSE(enabled[COrvelSimAnalOptionsSelectDlg::IDC_REMOVE]);
}

TEST_F(OptionBlockTest, SelectDialogRemovesOnlyWithConsentWhenInUse)
{
    AddBlock(L"Options");
    // The setup spells the name in capitals while the block is "Options"; it must still count as
    // in use.
    AddSetup(L"DC1", L"OPTIONS");
    // No comes first because it keeps the block, which the Yes round then needs to delete.
    for (int answer : {IDNO, IDYES}) {
        // Queued before the dialog runs, as the question comes up in the middle of the driver's
        // click on Remove.
        desktop.QueueMessageBoxAnswer(answer);
        RunSelect(L"Options", [&](CDialog& d) {
            d.ClickButton(COrvelSimAnalOptionsSelectDlg::IDC_REMOVE);
            // Picking the default entry gives OK a valid selection in both rounds, whether or not
            // the block is still listed.
            d.SelectItem(COrvelSimAnalOptionsSelectDlg::IDC_LIST, L"(Default Options)");
            d.ClickButton(IDOK);
        });
        EXPECT_EQ(Asked().back(), L"This Solution Option is in use. Continue to delete it?");
        EXPECT_EQ(BlockNames().size(), answer == IDNO ? 1u : 0u);
    }
    EXPECT_TRUE(design.Undo());
    EXPECT_EQ(BlockNames(), std::vector<AString>{L"Options"});
}

TEST_F(OptionBlockTest, SelectDialogEditsThroughOneEditCommandAndCancelLeavesNothing)
{
    COrvelSimAnalysisOptions* block = AddBlock(L"Options");
    AddSetup(L"DC1", L"");
    // Renaming to a setup's name is refused; the case-only rename is accepted.
    AString chosen;
    RunSelect(L"Options", [&](CDialog& d) {
        // The Edit click opens a second modal dialog inside the first. This driver must be in
        // place before that click, so that it, and not the outer one, acts on the inner dialog.
        CFunctionUiDriver inner([](CDialog& o) {
            o.TypeText(COrvelSimAnalysisOptionsDlg::IDC_NAME, L"dc1");
            o.ClickButton(IDOK);
            EXPECT_FALSE(o.HasEnded());
            o.TypeText(COrvelSimAnalysisOptionsDlg::IDC_NAME, L"OPTIONS");
            o.ClickButton(IDOK);
        });
        CScopedUiDriver scope(&inner);
        d.ClickButton(COrvelSimAnalOptionsSelectDlg::IDC_EDIT);
        d.ClickButton(IDOK);
    }, &chosen);
    // The selection follows the rename, so the caller gets the new name and not the one it passed
    // in.
    EXPECT_EQ(chosen, L"OPTIONS");
    // Still the same object: the edit changes the block in place, and pointers to it stay valid
    // through the edit and its undo.
    EXPECT_EQ(Setups().GetDataBlocks().front(), block);
    EXPECT_EQ(block->GetName(), L"OPTIONS");
    EXPECT_TRUE(design.Undo());
    EXPECT_EQ(block->GetName(), L"Options");
    // The whole edit was one command, so a single undo restored the name and nothing is left to
    // undo.
    EXPECT_FALSE(design.Undo());

    // Cancelled: no command.
    RunSelect(L"Options", [&](CDialog& d) {
        // A clone reaches the design only with OK. After Cancel there is neither a new block nor
        // an undo step.
        d.ClickButton(COrvelSimAnalOptionsSelectDlg::IDC_CLONE);
        d.ClickButton(IDCANCEL);
    });
    EXPECT_FALSE(design.Undo());
    EXPECT_EQ(BlockNames(), std::vector<AString>{L"Options"});
}

TEST_F(OptionBlockTest, DesignSavesAndReadsOptionBlocks)
{
    COrvelSimAnalysisOptions* block = AddBlock(L"Fast");
    ASSERT_TRUE(block->SetValue(L"gen_resmin", 0.001));
    io::CBlock saved(L"Design");
    ASSERT_TRUE(design.WriteItem(saved, false, 0));
    COrvelSimDesign reread(nullptr, &project, L"D2", true);
    // The result is not looked at here; a failed read shows up below as a missing block.
    reread.ReadItem(saved, 0, nullptr);
    // The lookup ignores case, so "fast" finds the block saved as "Fast". The pointer belongs to
    // the reread design.
    auto* back = dynamic_cast<COrvelSimAnalysisOptions*>(reread.GetSetupMgr()->GetByName(L"fast"));
    ASSERT_NE(back, nullptr);
    double value = 0;
    EXPECT_TRUE(back->GetValue(L"gen_resmin", value));
    // Compared exactly, without a tolerance: saving and reading must not change the number at all.
    EXPECT_EQ(value, 0.001);
    io::CBlock again(L"Design");
    ASSERT_TRUE(reread.WriteItem(again, false, 0));
    ASSERT_TRUE(saved.FindBlock(L"SimSetups"));
    // A design that was read back must write the same setups text as the one it came from, so
    // repeated saving does not alter stored option blocks.
    EXPECT_EQ(io::WriteBlockText(*again.FindBlock(L"SimSetups")), io::WriteBlockText(*saved.FindBlock(L"SimSetups")));
}
