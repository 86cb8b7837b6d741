// Alter blocks: their stored form, the rename that follows into the setups, their
// ".alter" text, their dialog driven by a user and the edit cycle's commands.
#include <gtest/gtest.h>

#include "module/DataBlockCommands.h"
#include "module/OrvelSimDesign.h"
#include "setups/OrvelSimSetupMgr.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Project.h"
#include "platform/host/ui/NetlistStringDlg.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "setups/AlterDataBlock.h"
#include "setups/AlterDataBlockDlg.h"
#include "setups/OrvelSimSetup.h"
#include "setups/tests/SetupsTestDesktop.h"

namespace {

// A setup kind with just enough behaviour to sit in the setup manager's list. The tests use only
// its name and the alter block name it inherits from COrvelSimSetup, so the overrides produce no
// text and do nothing.
class AlterSetup : public COrvelSimSetup {
public:
    using COrvelSimSetup::COrvelSimSetup;
    // Answers no copy, so a test that has to clone or edit a setup needs a real kind in place of
    // this one.
    MUndoableObject* Clone() override { return nullptr; }
    void Assign(MUndoableObject*) override {}
    void GetNetlistText(AString&) override {}
    AString GetNetlistKeyword() override { return AString(L".DC"); }
    // Reports success without making anything, and GetSimulationSetup then answers null: no
    // host-side setup stands behind this kind.
    bool CreateSimulationSetup() override { return true; }
    OrvelSimulationSetup* GetSimulationSetup() override { return nullptr; }
    void OnDataBlockCommand(BrevixCommand*) override {}
};

using Alterations = std::vector<CAlterDataBlock::Alteration>;

// Turns block text into a block. A parse error is recorded with EXPECT because gtest's ASSERT
// macros need a function returning void; the test therefore goes on with whatever was read.
io::CBlock Parse(const std::string& text)
{
    io::CBlock block;
    const io::CBlockReadResult r = io::ReadBlockText(text, block);
    EXPECT_TRUE(r.ok) << r.message;
    return block;
}

// Fixture with one design whose setup manager holds the blocks under test. The design is built
// with the fixture, before the base SetUp initialises the product factory, and is destroyed after
// TearDown has released it.
class AlterBlockTest : public SetupsDesktopTest {
protected:
    AlterBlockTest() : design(nullptr, &project, L"D", true) {}

    COrvelSimSetupMgr& Setups() { return *design.GetSetupMgr(); }
    // Puts a block into the list directly and not through a command, so it leaves no undo step;
    // EditCycleIsOneUndoStepAndCancelLeavesNone depends on that. The name is set after attaching,
    // while the old name is still empty, so this first naming changes no setup.
    CAlterDataBlock* AddBlock(const wchar_t* name, const Alterations& alterations = {})
    {
        auto* block = new CAlterDataBlock(&design, &Setups());
        Setups().AttachDataBlock(block);
        block->SetName(name);
        block->SetAlterations(alterations);
        return block;
    }
    // The alter block name is stored as given, with no block of that name required, so tests can
    // choose a different case or a name that matches nothing.
    AlterSetup* AddSetup(const wchar_t* name, const wchar_t* alterName)
    {
        auto* setup = new AlterSetup(&design, &Setups());
        setup->SetName(name);
        setup->SetAlterBlockName(alterName);
        Setups().AttachDataBlock(setup);
        return setup;
    }
    // The block writes itself as a child of the list passed in, so the text has a "SimSetups"
    // wrapper. To read it back, parse it and take the "AlterData" child.
    static std::string Written(CAlterDataBlock& block)
    {
        io::CBlock setups(L"SimSetups");
        EXPECT_TRUE(block.Write(setups));
        return io::WriteBlockText(setups);
    }
    // Runs the dialog on the block; the user is `user`.
    int Run(CAlterDataBlock& block, const std::function<void(CAlterDataBlockDlg&)>& user)
    {
        // The dialog works on the caller's block, so after an accepted OK the block itself holds
        // the result. A dialog of another type that comes up is cancelled, which keeps `user` from
        // being handed one it cannot drive.
        CAlterDataBlockDlg dialog(&block);
        CFunctionUiDriver driver([&](CDialog& d) {
            if (auto* alter = dynamic_cast<CAlterDataBlockDlg*>(&d))
                user(*alter);
            else
                d.EndDialog(IDCANCEL);
        });
        CScopedUiDriver scope(&driver);
        return static_cast<int>(dialog.DoModal());
    }
    // The texts of the boxes the desktop has recorded so far, oldest first. The list grows through
    // a test, so compare its last entry or its growth, not its total size.
    std::vector<AString> Asked()
    {
        std::vector<AString> texts;
        for (const auto& box : desktop.GetAskedBoxes())
            texts.push_back(box.text);
        return texts;
    }

    // Declaration order matters here: the design is constructed with the project's address and
    // `current` with that of `state`, so each must come after what it points to and is destroyed
    // before it.
    CProject project{L"P"};
    COrvelSimDesign design;
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current{&state};
};

}  // namespace

TEST_F(AlterBlockTest, StoredFormRoundTripsAndReadsAnyFunctionItem)
{
    // An empty block: its id and name, and it reads back usable.
    CAlterDataBlock empty(&design, &Setups());
    empty.SetName(L"AlterData");
    const std::string emptyText = Written(empty);
    // The id is written with an unsigned suffix, while the hand-written block below has a plain
    // 22; both forms are read. With no alterations there is no function item at all.
    EXPECT_EQ(emptyText, "{ 'SimSetups'\n\t{ 'AlterData'\n\t\tDataBlockID=22u\n\t\tName='AlterData'\n"
                         "\t} 'AlterData'\n} 'SimSetups'\n");
    CAlterDataBlock back(&design, &Setups());
    EXPECT_EQ(back.ReadFromBlock(*Parse(emptyText).FindBlock(L"AlterData")), io::kReadOK);
    EXPECT_EQ(back.GetName(), L"AlterData");
    EXPECT_TRUE(back.Alterations().empty());

    // Function items of any name are alterations; missing parts read empty.
    const io::CBlock stored = Parse("{ 'AlterData'\n  DataBlockID=22\n  Name='A'\n  Alter('hot', V='.temp 80')\n"
                                    "  Other('cold', V='.temp -20\\n.param x=1')\n  Bare()\n  x=3\n} 'AlterData'\n");
    CAlterDataBlock block(&design, &Setups());
    EXPECT_EQ(block.ReadFromBlock(stored), io::kReadOK);
    // Alter, Other and Bare each give an entry in stored order, Bare() with both parts empty.
    // `x=3` is a named value, not a function item, and is passed over. The escaped \n inside V
    // comes back as a real line break.
    EXPECT_EQ(block.Alterations(), (Alterations{{L"hot", L".temp 80"}, {L"cold", L".temp -20\n.param x=1"}, {L"", L""}}));
    const std::string first = Written(block);
    CAlterDataBlock again(&design, &Setups());
    again.ReadFromBlock(*Parse(first).FindBlock(L"AlterData"));
    // The reference is the first save, not the hand-written text, whose layout and id form differ
    // from what Write produces.
    EXPECT_EQ(Written(again), first);
    EXPECT_EQ(block.GetItemName(), L"AlterData");
    EXPECT_EQ(block.GetIconId(), 1132);
    EXPECT_EQ(block.GetAddScriptCommand(), L"AddAlterBlock");
    EXPECT_EQ(block.GetEditScriptCommand(), L"EditAlterBlock");
}

TEST_F(AlterBlockTest, AlterTextHasOneSectionPerAlterationInOrder)
{
    CAlterDataBlock block(&design, &Setups());
    AString none;
    block.GetAlterText(none);
    EXPECT_EQ(none, L"");
    block.SetAlterations({{L"hot", L".temp 80"}, {L"cold\nX", L".temp -20"}});
    AString text;
    block.GetAlterText(text);
    // A line break in a name stays on the ".alter" line as a blank.
    EXPECT_EQ(text, L".alter hot\n.temp 80\n.alter cold X\n.temp -20\n");
    AString own;
    // An alter block adds nothing through the general netlist call; its text comes from
    // GetAlterText alone.
    block.GetNetlistText(own);
    EXPECT_EQ(own, L"");
}

TEST_F(AlterBlockTest, RenameFollowsIntoTheSetupsNamingTheOldName)
{
    CAlterDataBlock* block = AddBlock(L"Alt");
    // S1 names the block in another case and must follow the rename, while S2's "Alt2" merely
    // starts with the old name and must stay.
    AlterSetup* same = AddSetup(L"S1", L"ALT");
    AlterSetup* other = AddSetup(L"S2", L"Alt2");
    AlterSetup* none = AddSetup(L"S3", L"");
    block->SetName(L"Hot");
    EXPECT_EQ(same->GetAlterBlockName(), L"Hot");
    EXPECT_EQ(other->GetAlterBlockName(), L"Alt2");
    EXPECT_EQ(none->GetAlterBlockName(), L"");

    // A block whose name was empty changes no setup; neither does a copy outside the list.
    CAlterDataBlock* unnamed = AddBlock(L"");
    // The old name is empty, and so is S3's alter block name. Matching the two would tie S3 to a
    // block it never named.
    unnamed->SetName(L"New");
    EXPECT_EQ(none->GetAlterBlockName(), L"");
    // The copy is also called "Hot", the name S1 holds, so only its absence from the manager's
    // list keeps S1 unchanged.
    std::unique_ptr<CAlterDataBlock> copy(dynamic_cast<CAlterDataBlock*>(block->Clone()));
    copy->SetName(L"Cold");
    EXPECT_EQ(same->GetAlterBlockName(), L"Hot");

    // Through the rename command, with undo and redo.
    Setups().RenameDataBlock(nullptr, block, L"Warm");
    EXPECT_EQ(same->GetAlterBlockName(), L"Warm");
    // One undo restores both the block's name and the setup's reference to it.
    EXPECT_TRUE(design.Undo());
    EXPECT_EQ(block->GetName(), L"Hot");
    EXPECT_EQ(same->GetAlterBlockName(), L"Hot");
    EXPECT_TRUE(design.Redo());
    EXPECT_EQ(same->GetAlterBlockName(), L"Warm");
}

TEST_F(AlterBlockTest, AddNamesTheFirstFreeAlteration)
{
    struct Case {
        Alterations present;
        const wchar_t* added;
    };
    // With Alter1 and Alter3 present the gap gives Alter2, not Alter4. With "alter1" present the
    // answer is also Alter2, because names are compared without regard to case.
    for (const Case& c : {Case{{}, L"Alter1"}, Case{{{L"Alter1", L""}, {L"Alter3", L""}}, L"Alter2"},
                          Case{{{L"alter1", L""}}, L"Alter2"}}) {
        CAlterDataBlock block(&design, &Setups());
        block.SetName(L"A");
        block.SetAlterations(c.present);
        Alterations working;
        AString cell;
        Run(block, [&](CAlterDataBlockDlg& d) {
            d.ClickButton(CAlterDataBlockDlg::IDC_ADD);
            working = d.GetWorkingList();
            // The new alteration is appended, so it is in the last grid row as well as at the end
            // of the working list.
            cell = d.GetGrid().GetCellText(d.GetGrid().GetRowCount() - 1, 0);
            d.ClickButton(IDCANCEL);
        });
        ASSERT_EQ(working.size(), c.present.size() + 1);
        EXPECT_EQ(working.back().first, c.added);
        EXPECT_EQ(cell, c.added);
        EXPECT_EQ(block.Alterations(), c.present);  // cancelled: the block is as it was
    }
}

TEST_F(AlterBlockTest, GridEditsValidateNamesAndEditTextsInTheNetlistEditor)
{
    CAlterDataBlock* block = AddBlock(L"Alt", {{L"hot", L".temp 80"}, {L"cold", L".temp -20"}});
    const int result = Run(*block, [&](CAlterDataBlockDlg& d) {
        CBrevixGrid& grid = d.GetGrid();
        EXPECT_EQ(grid.GetRowCount(), 2);
        EXPECT_EQ(grid.GetCellText(1, 1), L".temp -20");
        // Row 1 may not become "HOT" because row 0 is "hot". The refusal shows a message and the
        // edit is reported as failed.
        EXPECT_FALSE(grid.TypeIntoCell(1, 0, L"HOT"));  // another row's name
        EXPECT_EQ(Asked().back(), L"Alter block name already in use.");
        EXPECT_TRUE(grid.TypeIntoCell(1, 0, L"Cold"));  // its own name in another case
        EXPECT_TRUE(grid.TypeIntoCell(0, 0, L"warm"));
        // Column 1 opens the netlist editor: its OK text becomes the value; Cancel keeps it.
        for (bool ok : {false, true}) {
            // The cancelled pass runs first, so the cell still holds ".temp 80" when the editor
            // opens the second time. Swapping the passes would break the expectation on the
            // editor's opening text.
            CFunctionUiDriver editor([&](CDialog& e) {
                EXPECT_EQ(e.GetDlgItemText(NetlistStringDlg::IDC_TEXT), L".temp 80");
                e.TypeText(NetlistStringDlg::IDC_TEXT, L".temp 90\n.param a=2");
                e.ClickButton(ok ? IDOK : IDCANCEL);
            });
            CScopedUiDriver scope(&editor);
            // The typed text is dropped: it neither reaches the editor nor the cell, and the
            // result depends only on how the editor is closed.
            EXPECT_TRUE(grid.TypeIntoCell(0, 1, L"typed"));
            EXPECT_EQ(grid.GetCellText(0, 1), ok ? L".temp 90\n.param a=2" : L".temp 80");
        }
        d.ClickButton(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(block->Alterations(), (Alterations{{L"warm", L".temp 90\n.param a=2"}, {L"Cold", L".temp -20"}}));
}

TEST_F(AlterBlockTest, DeleteRemovesSelectedRowsAndOkChecksTheName)
{
    AddBlock(L"Taken");
    CAlterDataBlock* block = AddBlock(L"Alt", {{L"a", L"1"}, {L"b", L"2"}, {L"c", L"3"}});
    struct Case {
        const wchar_t* typed;
        const wchar_t* message;  // null: accepted
    };
    // The three runs share one block, and the accepted case must be last. The two refused runs end
    // in Cancel and leave a, b and c in place, so rows 0 and 2 can be deleted afresh each time.
    for (const Case& c : {Case{L"", L"Alter data name cannot be empty."},
                          Case{L"TAKEN", L"Alter data name is either invalid or already in use."}, Case{L"ALT", nullptr}}) {
        const size_t asked = Asked().size();
        Alterations left;
        const int result = Run(*block, [&](CAlterDataBlockDlg& d) {
            d.GetGrid().SelectRows({0, 2});
            d.ClickButton(CAlterDataBlockDlg::IDC_DELETE);
            left = d.GetWorkingList();
            EXPECT_EQ(d.GetGrid().GetRowCount(), 1);
            d.TypeText(CAlterDataBlockDlg::IDC_NAME, c.typed);
            d.ClickButton(IDOK);
            // A refused OK leaves the dialog open, so the user has to cancel it for the run to
            // end.
            if (!d.HasEnded())
                d.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(left, (Alterations{{L"b", L"2"}}));
        EXPECT_EQ(result == IDOK, c.message == nullptr) << c.typed;
        if (c.message) {
            ASSERT_EQ(Asked().size(), asked + 1);
            EXPECT_EQ(Asked().back(), c.message);
        }
    }
    // "ALT" clashes only with the block's own name, which is allowed, and it is stored as typed.
    EXPECT_EQ(block->GetName(), L"ALT");
    EXPECT_EQ(block->Alterations(), (Alterations{{L"b", L"2"}}));
}

TEST_F(AlterBlockTest, EditCycleIsOneUndoStepAndCancelLeavesNone)
{
    CAlterDataBlock* block = AddBlock(L"Alt", {{L"a", L"1"}});
    AlterSetup* setup = AddSetup(L"S1", L"alt");
    {
        CScopedUiDriver scope(nullptr);  // batch: every dialog cancelled
        EXPECT_FALSE(block->Edit(nullptr));
    }
    // Nothing to undo: the cancelled edit left no step, and neither did AddBlock or AddSetup.
    EXPECT_FALSE(design.Undo());

    CFunctionUiDriver user([](CDialog& d) {
        d.TypeText(CAlterDataBlockDlg::IDC_NAME, L"Hot");
        d.ClickButton(CAlterDataBlockDlg::IDC_ADD);
        d.ClickButton(IDOK);
    });
    {
        CScopedUiDriver scope(&user);
        EXPECT_TRUE(block->Edit(nullptr));
    }
    // The list still holds the same object after the edit, so pointers to the block stay good.
    EXPECT_EQ(Setups().GetDataBlocks().front(), block);
    EXPECT_EQ(block->GetName(), L"Hot");
    EXPECT_EQ(block->Alterations().size(), 2u);
    EXPECT_EQ(setup->GetAlterBlockName(), L"Hot");
    // A single undo takes back the new name, the added alteration (two back to one) and the name
    // in the setup.
    EXPECT_TRUE(design.Undo());
    EXPECT_EQ(block->GetName(), L"Alt");
    EXPECT_EQ(block->Alterations().size(), 1u);
    EXPECT_EQ(setup->GetAlterBlockName(), L"Alt");
    EXPECT_TRUE(design.Redo());
    EXPECT_EQ(setup->GetAlterBlockName(), L"Hot");

    // Remove and undo give the same block back; the tree item works on the setup manager.
    std::unique_ptr<IItem> item(block->CreateTreeItem(nullptr));
    auto* alterItem = dynamic_cast<CAlterDataBlockItem*>(item.get());
    ASSERT_NE(alterItem, nullptr);
    EXPECT_EQ(alterItem->GetAlterBlock(), block);
    EXPECT_EQ(alterItem->GetDataBlockMgr(), &Setups());
    EXPECT_TRUE(Setups().RemoveDataBlock(nullptr, block));
    EXPECT_FALSE(Setups().Contains(block));
    EXPECT_TRUE(design.Undo());
    EXPECT_TRUE(Setups().Contains(block));
}

TEST_F(AlterBlockTest, DesignMakesListsAndStoresAlterBlocks)
{
    // A created block knows the setup manager but is not yet in its list, so the test owns it, and
    // the combo below shows only A1 and A2.
    std::unique_ptr<CDataBlock> made(design.CreateDataBlock(kAlterBlockType));
    auto* alter = dynamic_cast<CAlterDataBlock*>(made.get());
    ASSERT_NE(alter, nullptr);
    EXPECT_EQ(alter->GetDataBlockMgr(), &Setups());
    std::unique_ptr<CDialog> dialog(design.CreateEditDialog(alter));
    EXPECT_NE(dynamic_cast<CAlterDataBlockDlg*>(dialog.get()), nullptr);

    AddBlock(L"A1", {{L"x", L".temp 1"}});
    AddBlock(L"A2");
    CComboBox combo;
    design.FillDataBlockCombo(&combo, kAlterBlockType);
    EXPECT_EQ(combo.Items(), (std::vector<AString>{L"A1", L"A2"}));

    io::CBlock saved(L"Design");
    ASSERT_TRUE(design.WriteItem(saved, false, 0));
    COrvelSimDesign reread(nullptr, &project, L"D2", true);
    reread.ReadItem(saved, 0, nullptr);
    // Lookup by name ignores case: "a1" finds the stored "A1".
    auto* back = dynamic_cast<CAlterDataBlock*>(reread.GetSetupMgr()->GetByName(L"a1"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Alterations(), (Alterations{{L"x", L".temp 1"}}));
    io::CBlock again(L"Design");
    ASSERT_TRUE(reread.WriteItem(again, false, 0));
    EXPECT_EQ(io::WriteBlockText(*again.FindBlock(L"SimSetups")), io::WriteBlockText(*saved.FindBlock(L"SimSetups")));

    // One stored among the control blocks stays there, and its commands go to that list.
    COrvelSimDesign legacy(nullptr, &project, L"D3", true);
    legacy.ReadItem(Parse("{ 'Design'\n{ 'ControlBlocks'\n{ 'AlterData'\n  Name='Old'\n"
                          "  Alter('a', V='.temp 3')\n} 'AlterData'\n} 'ControlBlocks'\n} 'Design'\n"),
                    0, nullptr);
    CDataBlock* old = legacy.FindDataBlockByName(L"Old");
    ASSERT_NE(old, nullptr);
    // The manager follows the list the block was read from. Here it is the design's own data block
    // manager, so remove and undo act there and not on the setup manager.
    EXPECT_EQ(old->GetDataBlockMgr(), legacy.GetDataBlockMgr());
    EXPECT_TRUE(old->GetDataBlockMgr()->RemoveDataBlock(nullptr, old));
    EXPECT_EQ(legacy.FindDataBlockByName(L"Old"), nullptr);
    EXPECT_TRUE(legacy.Undo());
    EXPECT_EQ(legacy.FindDataBlockByName(L"Old"), old);
}

// A setup list read and saved, then the saved text read and saved again: both saves give the
// same text, and a block of one kind stored under another kind's block name is written back
// as it was read, not as the kind its id names.
TEST_F(AlterBlockTest, SetupListSavesTheSameTwiceWhateverLiesBetweenTheSetups)
{
    const std::string op = "{ 'SimSetup'\n  DataBlockID=15\n  Name='Op'\n} 'SimSetup'\n";
    const std::string tran =
        "{ 'SimSetup'\n  DataBlockID=10\n  Name='Tr'\n  TransientData('1ps', '1ns')\n} 'SimSetup'\n";
    // Each case goes between two ordinary setups. In the last two, the block name and the
    // DataBlockID point to different kinds.
    const struct {
        const char* what;
        std::string between;
        const char* kept;  // what of it the saved text holds
    } cases[] = {
        {"alter block without a name", "{ 'AlterData'\n  DataBlockID=22u\n  Alter('hot', V='.temp 80')\n} 'AlterData'\n",
         "Alter('hot', V='.temp 80')"},
        {"setup block with an include block's id",
         "{ 'SimSetup'\n  DataBlockID=1\n  Name='Inc'\n  AnalysisEnabled=1\n} 'SimSetup'\n", "Name='Inc'"},
        {"alter block with a setup's id",
         "{ 'AlterData'\n  DataBlockID=10\n  Name='Alt'\n  TransientData('1ps', '2ns')\n} 'AlterData'\n",
         "{ 'AlterData'"},
    };
    // Each call reads into a new design, so the second save can depend only on the text of the
    // first.
    auto saved = [this](const std::string& text) {
        COrvelSimDesign reader(nullptr, &project, L"R", true);
        reader.GetSetupMgr()->ReadSetups(Parse(text));
        io::CBlock out(L"SimSetups");
        reader.GetSetupMgr()->WriteSetups(out);
        return io::WriteBlockText(out);
    };
    for (const auto& c : cases) {
        const std::string first = saved("{ 'SimSetups'\n" + op + c.between + tran + "} 'SimSetups'\n");
        EXPECT_NE(first.find(c.kept), std::string::npos) << c.what << "\n" << first;
        // The setup block with id 1 must not come out as an include block.
        EXPECT_EQ(first.find("includeblock"), std::string::npos) << c.what << "\n" << first;
        EXPECT_EQ(saved(first), first) << c.what;
    }
}
