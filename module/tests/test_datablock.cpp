// Data blocks, their manager and the undoable data-block commands.
#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "netlist/CircuitDataBlocks.h"
#include "module/DataBlockCommands.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/tests/DeletionCounted.h"
#include "platform/mfc/Dialog.h"
#include "platform/host/solution/BaseSolutionManager.h"

#include <functional>

namespace {

// The members are declared in the order they depend on each other: the design is given the
// project's address, so the project is built first and destroyed last.
class DataBlockTest : public ::testing::Test {
protected:
    DataBlockTest() : project(L"P"), design(nullptr, &project, L"D1", false)
    {
        // The fixture hands the instance to the design and never deletes it; the pointer is kept
        // for passing to the commands.
        instance = new DesignInstanceBase(&design);
        design.AddDesignInstance(instance);
        mgr = design.GetDataBlockMgr();
    }

    // Makes a block that is in no list yet. The caller has to pass it to a manager or a command,
    // since nothing here deletes it.
    CTemperatureData* Temp(const wchar_t* name, const wchar_t* value = L"25cel")
    {
        auto* t = new CTemperatureData(&design);
        t->SetName(name);
        t->SetValueText(value);
        return t;
    }
    // Adds through the manager's command, so each call leaves an undo step and an invalidation
    // behind. Tests that count either take their starting value after the calls to this helper.
    CTemperatureData* AddTemp(const wchar_t* name, const wchar_t* value = L"25cel")
    {
        CTemperatureData* t = Temp(name, value);
        EXPECT_TRUE(mgr->AddDataBlock(instance, t));
        return t;
    }
    std::vector<AString> Names() const
    {
        std::vector<AString> names;
        for (CDataBlock* b : mgr->GetDataBlocks()) names.push_back(b->GetName());
        return names;
    }
    // Tests compare this count before and after a step to tell a command that changed the design
    // from one that did nothing.
    int Invalidations() const { return design.GetISolutionMgr()->GetInvalidationCount(); }

    CProject project;
    COrvelSimDesign design;
    DesignInstanceBase* instance;
    CCSDataBlockMgr* mgr;
};

using NameList = std::vector<AString>;

TEST_F(DataBlockTest, UniqueNamesIgnoreCaseAndCount)
{
    struct Case {
        std::vector<const wchar_t*> taken;
        const wchar_t* name;
        const wchar_t* expected;
    };
    // The suffix is the lowest free number: with "Lib" and "lib2" taken, "LIB" becomes "LIB1", and
    // with "Temp" and "Temp1" taken it is "Temp2". The caller's own spelling is kept. The "a%d"
    // row shows that a percent sign in a name is plain text and must not be treated as a format.
    const Case cases[] = {
        {{}, L"Temp", L"Temp"},
        {{L"Temp", L"Temp1"}, L"Temp", L"Temp2"},
        {{L"temp"}, L"TEMP", L"TEMP1"},
        {{L"a%d", L"A%D1"}, L"a%d", L"a%d2"},
        {{L"Lib", L"lib2"}, L"LIB", L"LIB1"},
    };
    for (const Case& c : cases) {
        COrvelSimDesign d(nullptr, &project, L"X", false);
        // Attaching puts the block straight into the list without a command, so the taken names
        // are set up with no undo history.
        for (const wchar_t* t : c.taken) d.GetDataBlockMgr()->AttachDataBlock(Temp(t));
        AString name = c.name;
        d.GetDataBlockMgr()->MakeUniqueName(name);
        EXPECT_EQ(name, AString(c.expected)) << AString(c.name).UTF8();
        // the blocks of this local design were made on the fixture's design; the list owns them
    }
}

// A design with thousands of setups looks each up by name: a lookup asks a few blocks for
// their names, not every block before it, and follows renames and changes of the list.
TEST_F(DataBlockTest, NameLookupsDoNotWalkTheList)
{
    // Counts how often its name is asked for, which makes the cost of a lookup measurable without
    // timing it.
    struct CountingBlock : CTemperatureData {
        CountingBlock(CCSCircuit* owner, long* asked) : CTemperatureData(owner), asked(asked) {}
        AString GetName() const override
        {
            ++*asked;
            return CTemperatureData::GetName();
        }
        long* asked;
    };
    long asked = 0;
    constexpr int kBlocks = 3000;
    COrvelSimDesign d(nullptr, &project, L"Many", false);
    CCSDataBlockMgr& blocks = *d.GetDataBlockMgr();
    for (int i = 0; i < kBlocks; ++i) {
        auto* b = new CountingBlock(&d, &asked);
        b->SetName(AString::Format(L"Setup%d", i));
        blocks.AttachDataBlock(b);
    }
    // Attaching the blocks may ask for names too, so the count restarts here and covers the
    // lookups alone.
    asked = 0;
    for (int i = kBlocks - 1; i >= 0; --i)
        ASSERT_EQ(blocks.FindBlock(AString::Format(L"SETUP%d", i)), blocks.GetDataBlocks()[static_cast<size_t>(i)]);
    // The bound is ten questions per lookup on average, 30000 in total. Walking the list from the
    // front would ask about 3000 * 3001 / 2, some 4.5 million.
    EXPECT_LT(asked, 10L * kBlocks);

    // Renamed, detached, attached again: the lookups follow.
    CDataBlock* first = blocks.GetDataBlocks()[0];
    // The name is set on the block itself, with no call to the manager, so a lookup that remembers
    // names has to notice the change by other means.
    first->SetName(L"Renamed");
    EXPECT_EQ(blocks.FindBlock(L"renamed"), first);
    EXPECT_EQ(blocks.FindBlock(L"Setup0"), nullptr);
    CDataBlock* middle = blocks.GetDataBlocks()[kBlocks / 2];
    ASSERT_TRUE(blocks.DetachDataBlock(middle));
    EXPECT_EQ(blocks.FindBlock(middle->GetName()), nullptr);
    // Taking out the block at index 1500 moves the later ones down: "Setup2999" goes from index
    // 2999 to 2998. A remembered position that is not refreshed would give the wrong block here.
    EXPECT_EQ(blocks.FindBlock(L"Setup2999"), blocks.GetDataBlocks().back());
    blocks.AttachDataBlock(middle);
    EXPECT_EQ(blocks.FindBlock(middle->GetName()), middle);
    EXPECT_FALSE(blocks.IsNameUnique(L"setup1"));
    // "setup0" is free again because the first block was renamed above, while "setup1" is still
    // held by its block.
    EXPECT_TRUE(blocks.IsNameUnique(L"setup0"));
}

TEST_F(DataBlockTest, NameAvailabilityForAnEditedBlock)
{
    CTemperatureData* lib1 = AddTemp(L"Lib1");
    AddTemp(L"lib2");
    // A block does not stand in its own way, whatever the letter case; another block's name does,
    // also regardless of case.
    EXPECT_TRUE(mgr->IsNameAvailable(lib1, L"LIB1"));
    EXPECT_FALSE(mgr->IsNameAvailable(lib1, L"Lib2"));
    EXPECT_TRUE(mgr->IsNameAvailable(lib1, L"Other"));
    EXPECT_EQ(mgr->FindBlock(L"LIB2"), mgr->GetDataBlocks()[1]);
}

TEST_F(DataBlockTest, AddUndoRedoAndDiscard)
{
    CTemperatureData* t = AddTemp(L"T");
    EXPECT_EQ(Names(), (NameList{L"T"}));
    EXPECT_EQ(Invalidations(), 1);
    ASSERT_TRUE(design.Undo());
    EXPECT_TRUE(mgr->GetDataBlocks().empty());
    // Undoing the add keeps the object alive but marks it deleted. Redo must bring back this same
    // pointer, as the check on the list below shows.
    EXPECT_TRUE(t->IsUndoableDeleted());
    ASSERT_TRUE(design.Redo());
    EXPECT_EQ(mgr->GetDataBlocks(), (std::vector<CDataBlock*>{t}));
    EXPECT_FALSE(t->IsUndoableDeleted());
    ASSERT_TRUE(design.Undo());
    // Dropping the history now deletes the block it holds (the sanitizer build checks it).
    design.ClearCommandHistory();
    EXPECT_TRUE(mgr->GetDataBlocks().empty());
    // A block already in the list cannot be added again.
    CTemperatureData* u = AddTemp(L"U");
    // Asserts raised by the refused add are collected here. Its scope lasts to the end of the
    // test, so nothing after this point should be expected to report them elsewhere.
    brv::ScopedAssertCapture asserts;
    EXPECT_FALSE(mgr->AddDataBlock(instance, u));
    EXPECT_EQ(mgr->GetDataBlocks().size(), 1u);
}

// The commands that bring a new block (add, paste) own it until the list takes it: refused,
// the block goes with the command; taken, it goes once, when the list or the undo record
// that holds it goes. A block the list already holds stays there.
TEST_F(DataBlockTest, ACommandThatBringsANewBlockOwnsItUntilTheListTakesIt)
{
    CCSDataBlockMgr detached(nullptr);  // a manager of no design executes no command
    // One way of handing over a new block, with the text shown on failure and whether the list is
    // expected to take it.
    struct Case {
        const char* what;
        std::function<bool(CDataBlock*)> add;
        bool added;
    };
    // Three ways in which the list takes the block and three in which it is refused. The refused
    // ones differ in where they stop: two commands have no manager, and the last manager has no
    // design to execute a command.
    const Case cases[] = {
        {"added through the manager", [&](CDataBlock* b) { return mgr->AddDataBlock(instance, b); }, true},
        {"added by the command",
         [&](CDataBlock* b) { return design.ExecCommand(new CAddDataBlockCmd(instance, b, mgr)); }, true},
        {"pasted by the command",
         [&](CDataBlock* b) { return design.ExecCommand(new CPasteDataBlockCmd(instance, b, mgr)); }, true},
        {"an add without a manager",
         [&](CDataBlock* b) { return design.ExecCommand(new CAddDataBlockCmd(instance, b, nullptr)); }, false},
        {"a paste without a manager",
         [&](CDataBlock* b) { return design.ExecCommand(new CPasteDataBlockCmd(instance, b, nullptr)); }, false},
        {"an add to a manager of no design", [&](CDataBlock* b) { return detached.AddDataBlock(instance, b); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int deleted = 0;
        // The counter goes up when the block is destroyed. It is declared outside the block, so it
        // can still be read after the block is gone.
        auto* block = new DeletionCounted<CTemperatureData>(deleted, &design);
        block->SetName(L"T");
        EXPECT_EQ(c.add(block), c.added);
        // After a refusal the block is already deleted here, so its pointer must not be used
        // again; the loop goes on to the next case before any further access.
        EXPECT_EQ(deleted, c.added ? 0 : 1);
        EXPECT_EQ(mgr->GetDataBlocks().size(), c.added ? 1u : 0u);
        if (!c.added) continue;
        // Handed to an add again, the listed block is refused and stays in the list.
        {
            brv::ScopedAssertCapture asserts;
            // This refusal must not delete the block, unlike the refusals of a new one: the list
            // still holds it, and deleting it would leave a dangling entry.
            EXPECT_FALSE(mgr->AddDataBlock(instance, block));
        }
        EXPECT_EQ(deleted, 0);
        EXPECT_EQ(mgr->GetDataBlocks(), (std::vector<CDataBlock*>{block}));
        ASSERT_TRUE(design.Undo());
        EXPECT_EQ(deleted, 0) << "the undo record holds it";
        design.ClearCommandHistory();
        // Clearing the history after the undo deletes the block exactly once. A count of 2 would
        // mean that the command and the record both thought they owned it.
        EXPECT_EQ(deleted, 1);
        EXPECT_TRUE(mgr->GetDataBlocks().empty());
    }
}

TEST_F(DataBlockTest, RemoveAndCutUndoRedo)
{
    CTemperatureData* a = AddTemp(L"A");
    CTemperatureData* b = AddTemp(L"B");
    ASSERT_TRUE(mgr->RemoveDataBlock(instance, a));
    EXPECT_EQ(Names(), (NameList{L"B"}));
    // The removed block stays alive in the undo record, which is why its pointer can still be read
    // here and used for the second removal below.
    EXPECT_TRUE(a->IsUndoableDeleted());
    ASSERT_TRUE(design.Undo());
    EXPECT_EQ(Names(), (NameList{L"B", L"A"}));  // put back at the end
    // Redo has to find the block by identity and not by its old place, since undo moved it from
    // the front to the end.
    ASSERT_TRUE(design.Redo());
    EXPECT_EQ(Names(), (NameList{L"B"}));
    // Removing it again (it is out of the list) is refused and records nothing.
    const size_t undo = design.GetCommandProcessor().GetUndoCount();
    EXPECT_FALSE(mgr->RemoveDataBlock(instance, a));
    // A refused command must not leave a step in the history, or the next undo would appear to do
    // nothing.
    EXPECT_EQ(design.GetCommandProcessor().GetUndoCount(), undo);

    ASSERT_TRUE(mgr->CutDataBlock(instance, b));
    EXPECT_TRUE(mgr->GetDataBlocks().empty());
    ASSERT_TRUE(design.Undo());
    EXPECT_EQ(Names(), (NameList{L"B"}));
    // A null block is turned down with false by both cut and delete.
    EXPECT_FALSE(mgr->CutDataBlock(instance, nullptr));
    EXPECT_FALSE(mgr->DeleteDataBlock(instance, nullptr));
}

TEST_F(DataBlockTest, RenameUndoRedoAndTakenNames)
{
    CTemperatureData* a = AddTemp(L"A");
    AddTemp(L"B");
    const int before = Invalidations();
    mgr->RenameDataBlock(instance, a, L"C");
    EXPECT_EQ(Names(), (NameList{L"C", L"B"}));
    // One rename counts as one invalidation, even though it changes both the name and what lookups
    // find.
    EXPECT_EQ(Invalidations(), before + 1);
    ASSERT_TRUE(design.Undo());
    EXPECT_EQ(Names(), (NameList{L"A", L"B"}));
    ASSERT_TRUE(design.Redo());
    EXPECT_EQ(Names(), (NameList{L"C", L"B"}));

    // The block's own name changes nothing; another block's (in other letters) is refused
    // with the command's own error, and so is an empty name.
    for (const wchar_t* own : {L"C", L"c"}) {
        const int inv = Invalidations();
        // The pointer is read after the command has run, so this relies on an accepted command
        // staying alive afterwards. The refused commands below are not kept for that reason; their
        // outcome is read from the processor.
        CRenameDataBlockCmd* cmd = new CRenameDataBlockCmd(instance, a, mgr, own);
        ASSERT_TRUE(design.ExecCommand(cmd));
        EXPECT_EQ(cmd->GetInfo(14), nullptr);
        EXPECT_EQ(Invalidations(), inv);
        EXPECT_EQ(Names(), (NameList{L"C", L"B"}));
    }
    // "b" clashes with the listed "B", and a single blank is treated as an empty name. Each has
    // its own error code, so a caller can tell the two refusals apart.
    for (const auto& [name, code] : {std::pair<const wchar_t*, long>{L"b", kCmdAlreadyExists}, {L" ", kCmdArgumentsRejected}}) {
        const int inv = Invalidations();
        EXPECT_FALSE(design.ExecCommand(new CRenameDataBlockCmd(instance, a, mgr, name)));
        EXPECT_EQ(design.GetCommandProcessor().GetLastErrorCode(), code) << name;
        EXPECT_EQ(Invalidations(), inv);
        EXPECT_EQ(Names(), (NameList{L"C", L"B"}));
    }
}

TEST_F(DataBlockTest, EditRestoresEverythingOnUndo)
{
    CTemperatureData* t = AddTemp(L"T", L"25cel");
    // The edit is prepared on a clone and handed to the manager, so the listed block changes only
    // when the command runs. The clone is passed on and not deleted here.
    auto* copy = static_cast<CTemperatureData*>(t->Clone());
    copy->SetName(L"Hot");
    copy->SetValueText(L"100cel");
    // The clone's name and value are carried into the listed block, which stays the same object:
    // the checks below read them through the original pointer, and the list still has one entry.
    ASSERT_TRUE(mgr->EditDataBlock(instance, t, copy));
    EXPECT_EQ(t->GetName(), AString(L"Hot"));
    EXPECT_EQ(t->GetValueText(), AString(L"100cel"));
    ASSERT_TRUE(design.Undo());
    EXPECT_EQ(t->GetName(), AString(L"T"));
    EXPECT_EQ(t->GetValueText(), AString(L"25cel"));
    ASSERT_TRUE(design.Redo());
    EXPECT_EQ(t->GetName(), AString(L"Hot"));
    EXPECT_EQ(t->GetValueText(), AString(L"100cel"));
    EXPECT_EQ(mgr->GetDataBlocks().size(), 1u);
}

TEST_F(DataBlockTest, CancelledEditsLeaveNoTrace)
{
    CTemperatureData* t = AddTemp(L"T");
    const size_t undo = design.GetCommandProcessor().GetUndoCount();
    // The batch driver cancels the edit dialog: nothing is added and no command is recorded.
    EXPECT_FALSE(t->Edit(instance));
    EXPECT_EQ(design.AddNewDataBlock(instance, kTemperatureType, L"T"), nullptr);
    EXPECT_EQ(design.GetCommandProcessor().GetUndoCount(), undo);
    EXPECT_EQ(Names(), (NameList{L"T"}));
}

TEST_F(DataBlockTest, NullCommandRenameAsserts)
{
    CTemperatureData* t = AddTemp(L"T");
    brv::ScopedAssertCapture asserts;
    // Without a command the rename still takes effect, with an assert, but there is nothing to
    // undo it by. The removal below is stricter: it asserts as well, yet refuses and leaves the
    // block in the list.
    t->SetNameUndoable(L"N", nullptr);
    EXPECT_EQ(t->GetName(), AString(L"N"));
    EXPECT_TRUE(asserts.Has("cmd", "DataBlock"));
    EXPECT_FALSE(mgr->RemoveDataBlockUndoable(t, nullptr));
    EXPECT_TRUE(asserts.Has("cmd", "CSDataBlockMgr"));
    EXPECT_EQ(mgr->GetDataBlocks().size(), 1u);
}

TEST_F(DataBlockTest, ScriptRecordsOfTheCommands)
{
    CTemperatureData* t = AddTemp(L"T", L"30cel");
    ASSERT_TRUE(mgr->CopyDataBlock(instance, t));
    // The pasted block cannot be called "T" while the original is listed, so it becomes "T1". The
    // original is then renamed to "R" and removed, which leaves "T1" at the end.
    ASSERT_TRUE(mgr->PasteDataBlock(instance, t));
    mgr->RenameDataBlock(instance, t, L"R");
    ASSERT_TRUE(mgr->RemoveDataBlock(instance, t));
    const auto& rec = design.GetCommandProcessor().GetScriptRecord();
    ASSERT_EQ(rec.size(), 5u);
    EXPECT_EQ(rec[0].module, AString(L"DataBlock"));
    EXPECT_EQ(rec[0].command, AString(L"AddTemperatureDataBlock"));
    // An add records the block's whole contents as its one argument, so that the script can create
    // it again; the other commands refer to blocks by name.
    ASSERT_EQ(rec[0].arguments.size(), 1u);
    ASSERT_NE(rec[0].arguments[0].GetBlock(), nullptr);
    EXPECT_EQ(rec[0].arguments[0].GetBlock()->Name(), AString(L"temperatureblock"));
    EXPECT_EQ(rec[1].command, AString(L"CopyDataBlock"));
    // The argument's own name is empty, which means it is recorded by position. Copy records the
    // block's name, while paste below records no argument.
    EXPECT_EQ(rec[1].arguments, (std::vector<ScriptArgInfo>{ScriptArgInfo(AString(), L"T")}));
    EXPECT_EQ(rec[2].command, AString(L"PasteDataBlock"));
    EXPECT_TRUE(rec[2].arguments.empty());
    EXPECT_EQ(rec[3].arguments, (std::vector<ScriptArgInfo>{ScriptArgInfo(AString(), L"T"), ScriptArgInfo(AString(), L"R")}));
    EXPECT_EQ(rec[4].command, AString(L"Remove"));
    EXPECT_EQ(Names(), (NameList{L"T1"}));  // the pasted copy
}

}  // namespace

namespace {

// An edit dialog that answers as a user would: OK after typing a new temperature, or Cancel.
class ScriptedTemperatureDialog : public CDialog {
public:
    ScriptedTemperatureDialog(CTemperatureData* block, bool ok, const wchar_t* value)
        : CDialog(0), m_block(block), m_ok(ok), m_value(value) {}
    INT_PTR DoModal() override
    {
        // The value is typed in before the answer is known, so a cancelled dialog has changed the
        // copy too. The block in the design must stay as it was even then. A block of another kind
        // arrives here as null and is left alone.
        if (m_block) m_block->SetValueText(m_value);  // edits the copy it was given
        return m_ok ? IDOK : IDCANCEL;
    }

private:
    CTemperatureData* m_block;
    bool m_ok;
    const wchar_t* m_value;
};

class DialogDesign : public COrvelSimDesign {
public:
    using COrvelSimDesign::COrvelSimDesign;
    // Stands in for the dialog the product would show. A new dialog is made for every call and
    // handed to the caller, and the answer is taken from answerOk at that moment.
    CDialog* CreateEditDialog(CDataBlock* block) override
    {
        ++shown;
        return new ScriptedTemperatureDialog(dynamic_cast<CTemperatureData*>(block), answerOk, L"77cel");
    }
    bool answerOk = true;
    int shown = 0;
};

TEST(DataBlockDialogs, ConfirmedEditsAreOneCommandCancelledOnesNone)
{
    CProject project(L"P");
    DialogDesign design(nullptr, &project, L"D", false);
    auto* instance = new DesignInstanceBase(&design);
    design.AddDesignInstance(instance);
    CCSDataBlockMgr* mgr = design.GetDataBlockMgr();

    design.answerOk = false;
    // The new block is created before the dialog opens; when the dialog is cancelled it must not
    // reach the list or the history.
    EXPECT_EQ(design.AddNewDataBlock(instance, kTemperatureType, L"T"), nullptr);
    EXPECT_TRUE(mgr->GetDataBlocks().empty());
    EXPECT_EQ(design.GetCommandProcessor().GetUndoCount(), 0u);

    design.answerOk = true;
    auto* t = static_cast<CTemperatureData*>(design.AddNewDataBlock(instance, kTemperatureType, L"T"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetValueText(), AString(L"77cel"));
    // Creating the block and editing it in the dialog form one command, so one undo takes away
    // both.
    EXPECT_EQ(design.GetCommandProcessor().GetUndoCount(), 1u);

    // Set directly and not through a command, so the undo count stays at 1 and the value differs
    // from the 77cel the dialog types in.
    t->SetValueText(L"20cel");
    design.answerOk = false;
    EXPECT_FALSE(t->Edit(instance));
    EXPECT_EQ(t->GetValueText(), AString(L"20cel"));
    EXPECT_EQ(design.GetCommandProcessor().GetUndoCount(), 1u);

    design.answerOk = true;
    EXPECT_TRUE(t->Edit(instance));
    EXPECT_EQ(t->GetValueText(), AString(L"77cel"));
    EXPECT_EQ(design.GetCommandProcessor().GetUndoCount(), 2u);
    ASSERT_TRUE(design.Undo());
    // Undo returns to 20cel, the value at the moment of the edit, and not to an earlier one known
    // to the history.
    EXPECT_EQ(t->GetValueText(), AString(L"20cel"));
    // One dialog for each of the four attempts: the cancelled and the confirmed add, then the
    // cancelled and the confirmed edit.
    EXPECT_EQ(design.shown, 4);
}

}  // namespace

#include <algorithm>
#include <random>

namespace {

// The list's contents as a sorted set of "name=value" texts (undo puts blocks back at
// the end, so the order is not compared), each block checked to be in its live state.
std::vector<std::string> Contents(CCSDataBlockMgr& mgr)
{
    std::vector<std::string> out;
    for (CDataBlock* b : mgr.GetDataBlocks()) {
        EXPECT_FALSE(b->IsUndoableDeleted());
        auto* t = dynamic_cast<CTemperatureData*>(b);
        // A block of another kind has no temperature to show and is written with "?", so it still
        // counts in the comparison.
        out.push_back(b->GetName().UTF8() + "=" + (t ? t->GetValueText().UTF8() : std::string("?")));
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(DataBlockCommandsRandom, UndoAndRedoRestoreEveryStateExactly)
{
    // The fixed seed makes a failing sequence repeatable; the generator runs on through the
    // rounds, so each round takes different steps.
    std::mt19937 rng(12345);
    for (int round = 0; round < 20; ++round) {
        CProject project(L"P");
        COrvelSimDesign design(nullptr, &project, L"D", false);
        auto* instance = new DesignInstanceBase(&design);
        design.AddDesignInstance(instance);
        CCSDataBlockMgr& mgr = *design.GetDataBlockMgr();
        // history[position] is the state the list should be in now. Entries before it are reached
        // by undo, entries after it by redo. The empty list is entry 0.
        std::vector<std::vector<std::string>> history{Contents(mgr)};  // state after each done command
        size_t position = 0;                                              // commands in force
        for (int step = 0; step < 60; ++step) {
            const auto& blocks = mgr.GetDataBlocks();
            // Null when the list is empty; the cases that need a block then do nothing.
            CDataBlock* some = blocks.empty() ? nullptr : blocks[rng() % blocks.size()];
            const size_t undoBefore = design.GetCommandProcessor().GetUndoCount();
            bool did = false;
            switch (rng() % 8) {
            case 0:
            case 1: {
                auto* t = new CTemperatureData(&design);
                AString name = (rng() % 2) ? L"T" : L"t";
                // Mixed "T" and "t" clash on purpose, because names ignore case, so the block
                // needs a free name before it is added.
                mgr.MakeUniqueName(name);
                t->SetName(name);
                t->SetValueText(AString::Format(L"%dcel", int(rng() % 100)));
                did = mgr.AddDataBlock(instance, t);
                break;
            }
            case 2:
                did = some && mgr.RemoveDataBlock(instance, some);
                break;
            case 3:
                if (some) {
                    // With five possible names a clash is frequent, so renames that are refused or
                    // change nothing come up as well.
                    AString name = AString::Format(L"R%d", int(rng() % 5));
                    mgr.RenameDataBlock(instance, some, name);
                    // The rename gives no result to look at here, so it is marked as done and the
                    // undo count decides below whether a step was recorded.
                    did = true;
                }
                break;
            case 4:
                if (some) {
                    auto* copy = static_cast<CTemperatureData*>(some->Clone());
                    copy->SetValueText(AString::Format(L"%dK", int(rng() % 400)));
                    did = mgr.EditDataBlock(instance, some, copy);
                }
                break;
            case 5:
                did = some && (rng() % 2 ? mgr.CutDataBlock(instance, some) : mgr.PasteDataBlock(instance, some));
                break;
            case 6:
                if (position > 0 && design.Undo()) {
                    --position;
                    EXPECT_EQ(Contents(mgr), history[position]);
                }
                // Leaves the switch and the rest of the step: undo and redo move within the
                // recorded states and must not add one.
                continue;
            case 7:
                // Redo is tried when a later state is recorded, for example at position 2 with
                // five states (entries 0 to 4).
                if (position + 1 < history.size() && design.Redo()) {
                    ++position;
                    EXPECT_EQ(Contents(mgr), history[position]);
                }
                continue;
            }
            // A step is recorded when the undo count grew by one. Going by the outcome of the call
            // alone would miss renames that were refused.
            if (did && design.GetCommandProcessor().GetUndoCount() == undoBefore + 1) {
                // With five states and position 2, entries 3 and 4 are dropped, the new state
                // becomes entry 3 and position moves to 3.
                history.resize(position + 1);  // a new command drops the redo history
                history.push_back(Contents(mgr));
                ++position;
            }
        }
        // Everything undone gives the empty list; everything redone the last state.
        while (position > 0 && design.Undo()) --position;
        EXPECT_TRUE(mgr.GetDataBlocks().empty());
        while (position + 1 < history.size() && design.Redo()) ++position;
        // After redoing as far as possible the list has to match the state at that position,
        // reached through the whole chain and not just one step.
        EXPECT_EQ(Contents(mgr), history[position]);
    }
}

}  // namespace
