/*
 * Runs commands through a CommandProcessor and checks what undo, redo, failure and the undo limit
 * do to the changed object and to the commands themselves. A SetCmd registers its Thing for a
 * snapshot, changes it and records a LogDelta; the processor owns the command once it is handed
 * over and deletes it when it leaves the history. Commands and deltas write to one log string, so
 * the log gives the exact order of undo, redo and destruction, and it must outlive them. The
 * closing tests cover script arguments and their export into blocks.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/host/core/Assert.h"
#include "platform/host/core/CommandProcessor.h"

namespace {

// An undoable object with one value; counts live instances (snapshots are clones).
struct Thing : MUndoableObject {
    // Raised by both constructors and lowered by the destructor, so 0 at the end proves that the
    // cloned snapshots were released too.
    static int live;
    int value = 0;
    explicit Thing(int v = 0) : value(v) { ++live; }
    Thing(const Thing& o) : MUndoableObject(o), value(o.value) { ++live; }
    ~Thing() override { --live; }
    MUndoableObject* Clone() override { return new Thing(*this); }
    void Assign(MUndoableObject* source) override {
        // A source of another type is ignored and the value stays as it is.
        if (auto* t = dynamic_cast<Thing*>(source)) value = t->value;
    }
};
int Thing::live = 0;

// A delta that logs its steps and its destruction, with the done state it had.
struct LogDelta : BrevixDeltaState {
    std::string* log;
    char tag;
    // Starts as done, because a command records its delta while the change is being made.
    LogDelta(std::string* l, char t) : BrevixDeltaState(true), log(l), tag(t) {}
    // Writes the tag and then d for done or u for undone: "~5u" is delta 5 destroyed after its
    // change was undone.
    ~LogDelta() override { *log += std::string("~") + tag + (IsStateChangeDone() ? "d" : "u") + " "; }
    bool UndoIt() override {
        // The base call switches the done state, which the destructor reports later; without it
        // "~5u" would read "~5d".
        BrevixDeltaState::UndoIt();
        *log += std::string("U") + tag + " ";
        return true;
    }
    bool RedoIt() override {
        BrevixDeltaState::RedoIt();
        *log += std::string("R") + tag + " ";
        return true;
    }
    bool IsEquivalent(const BrevixDeltaState& o) const override {
        auto* d = dynamic_cast<const LogDelta*>(&o);
        return d && d->tag == tag;
    }
};

// Sets a thing's value undoably and records a delta; notes the phase it saw in each step.
struct SetCmd : BrevixCommand {
    Thing* thing;
    int value;
    std::string* log;
    // Set to false, DoIt reports failure after it has already changed the thing, which leaves the
    // processor something to roll back.
    bool succeed = true;
    std::string phases;
    SetCmd(Thing* t, int v, std::string* l) : BrevixCommand(nullptr, nullptr, L"Thing"), thing(t), value(v), log(l) {}
    // This body runs before the base class is destroyed, so "~cmd5" comes ahead of the "~5u" of
    // the delta held there.
    ~SetCmd() override { *log += "~cmd" + std::to_string(value) + " "; }
    bool DoIt() override {
        phases += IsDo() ? "D" : "?";
        // Has to come before the assignment: the snapshot must hold the old value for undo to
        // bring back.
        AddObjectToUndo(thing);
        AddObjectToUndo(thing);  // second registration keeps the first snapshot
        thing->value = value;
        // The tag is a single digit, so values must stay within 0 to 9. The command takes
        // ownership of the delta.
        AddDeltaState(new LogDelta(log, static_cast<char>('0' + value)));
        AddInfo(14, new BrevixCommandInfo(1, 4));
        return succeed;
    }
    bool UndoIt() override {
        phases += IsUndo() ? "U" : "?";
        // The restoring is done by the base class; the override only notes the phase.
        return BrevixCommand::UndoIt();
    }
    bool RedoIt() override {
        phases += IsRedo() ? "R" : "?";
        return BrevixCommand::RedoIt();
    }
    AString GetUndoString() override { return AString::Format("Set %d", value); }
    AString GetScriptCommand() override { return L"SetThing"; }
    void GetScriptArguments(std::vector<ScriptArgInfo>& args) override { args.emplace_back(L"", value); }
};

}  // namespace

TEST(Undo, DoUndoRedoRestoresSnapshotsAndPlaysDeltas) {
    std::string log;
    {
        // Declared before the processor so that it is destroyed after it: the commands in the
        // history hold pointers to this object.
        Thing thing(1);
        CommandProcessor processor;
        // The processor owns the command from ExecCommand on; this pointer is usable only while
        // the history keeps the command.
        auto* cmd = new SetCmd(&thing, 5, &log);
        ASSERT_TRUE(processor.ExecCommand(cmd));
        EXPECT_EQ(thing.value, 5);
        EXPECT_EQ(cmd->GetRecordCount(), 2u);  // one snapshot, one delta
        ASSERT_NE(cmd->GetInfo(14), nullptr);
        EXPECT_EQ(cmd->GetInfo(14)->GetSubtype(), 4);
        EXPECT_EQ(cmd->GetInfo(6), nullptr);
        EXPECT_EQ(processor.GetUndoText(), L"Set 5");

        ASSERT_TRUE(processor.Undo());
        EXPECT_EQ(thing.value, 1);
        EXPECT_EQ(processor.GetRedoText(), L"Set 5");
        ASSERT_TRUE(processor.Redo());
        EXPECT_EQ(thing.value, 5);
        ASSERT_TRUE(processor.Undo());
        EXPECT_EQ(thing.value, 1);
        // Do, undo, redo, undo, each with the right phase reported; a wrong one would show as a
        // question mark. The last Undo call finds an empty history and adds nothing.
        EXPECT_EQ(cmd->phases, "DURU");
        EXPECT_EQ(log, "U5 R5 U5 ");
        EXPECT_FALSE(processor.Undo());  // nothing left
    }
    // The undone command went with the processor; its delta in the undone state.
    EXPECT_EQ(log, "U5 R5 U5 ~cmd5 ~5u ");
    EXPECT_EQ(Thing::live, 0);
}

TEST(Undo, NewCommandDiscardsRedoHistory) {
    std::string log;
    Thing thing(0);
    CommandProcessor processor;
    processor.ExecCommand(new SetCmd(&thing, 1, &log));
    processor.ExecCommand(new SetCmd(&thing, 2, &log));
    processor.ExecCommand(new SetCmd(&thing, 3, &log));
    processor.Undo();
    processor.Undo();
    EXPECT_EQ(thing.value, 1);
    // Drops the lines written by the two undos, so that what follows shows only destruction.
    log.clear();
    processor.ExecCommand(new SetCmd(&thing, 4, &log));
    EXPECT_EQ(log, "~cmd3 ~3u ~cmd2 ~2u ");  // both undone commands destroyed, newest first
    EXPECT_FALSE(processor.CanRedo());
    // Commands 1 and 4 remain. Undoing them takes the value from 4 to 1 and then to 0.
    EXPECT_EQ(processor.GetUndoCount(), 2u);
    processor.Undo();
    processor.Undo();
    EXPECT_EQ(thing.value, 0);

    // The script record keeps all four executed commands: undoing one or dropping it from the
    // history does not take its entry away.
    ASSERT_EQ(processor.GetScriptRecord().size(), 4u);
    const ScriptCommandRecord& last = processor.GetScriptRecord().back();
    EXPECT_EQ(last.module, L"Thing");
    EXPECT_EQ(last.command, L"SetThing");
    ASSERT_EQ(last.arguments.size(), 1u);
    int v = 0;
    EXPECT_TRUE(last.arguments[0].GetValue(v));
    EXPECT_EQ(v, 4);
    EXPECT_TRUE(last.arguments[0].GetName().empty());
    processor.ClearHistory();
    EXPECT_FALSE(processor.CanUndo());
}

TEST(Undo, FailedCommandIsRolledBackAndDestroyed) {
    std::string log;
    Thing thing(7);
    CommandProcessor processor;
    auto* cmd = new SetCmd(&thing, 9, &log);
    cmd->succeed = false;
    EXPECT_FALSE(processor.ExecCommand(cmd));
    EXPECT_EQ(thing.value, 7);
    // The rollback plays the delta back first, so the command and its delta are destroyed in the
    // undone state.
    EXPECT_EQ(log, "U9 ~cmd9 ~9u ");
    EXPECT_FALSE(processor.CanUndo());
    EXPECT_TRUE(processor.GetScriptRecord().empty());
    // A null command is refused like a failed one.
    EXPECT_FALSE(processor.ExecCommand(nullptr));
}

TEST(Undo, NonUndoableCommandClearsHistory) {
    std::string log;
    Thing thing(0);
    CommandProcessor processor;
    processor.ExecCommand(new SetCmd(&thing, 1, &log));
    auto* once = new SetCmd(&thing, 2, &log);
    // The first flag says whether the command can be undone, the second whether it enters the
    // script record. This one is recorded but empties the history, command 1 included, since undo
    // cannot step back past it.
    once->Initialize(false, true);
    EXPECT_TRUE(processor.ExecCommand(once));
    EXPECT_EQ(thing.value, 2);
    EXPECT_FALSE(processor.CanUndo());
    EXPECT_EQ(processor.GetScriptRecord().size(), 2u);
    auto* silent = new SetCmd(&thing, 3, &log);
    // The opposite case: it can be undone but leaves no script entry, so the record stays at two.
    silent->Initialize(true, false);
    processor.ExecCommand(silent);
    EXPECT_EQ(processor.GetScriptRecord().size(), 2u);
    EXPECT_EQ(processor.GetUndoCount(), 1u);
}

TEST(Undo, UndoLimitDestroysOldest) {
    std::string log;
    Thing thing(0);
    CommandProcessor processor;
    processor.SetUndoLimit(2);
    // The third command exceeds the limit of two, so command 1 is deleted and can no longer be
    // undone.
    for (int i = 1; i <= 3; ++i) processor.ExecCommand(new SetCmd(&thing, i, &log));
    EXPECT_EQ(processor.GetUndoCount(), 2u);
    EXPECT_NE(log.find("~cmd1"), std::string::npos);
}

TEST(Undo, InitialReadCommandKeepsChangesAndRecordsNoSnapshots) {
    std::string log;
    Thing thing(1);
    {
        InitialReadCommand read;
        EXPECT_TRUE(read.IsDo());
        // Leaves no record, so the count of 1 below is the delta alone.
        read.AddObjectToUndo(&thing);
        read.AddDeltaState(new LogDelta(&log, 'r'));
        EXPECT_EQ(read.GetRecordCount(), 1u);
        EXPECT_FALSE(read.IsUndoable());
        CommandProcessor processor;
        EXPECT_TRUE(processor.ExecCommand(new InitialReadCommand()));
        EXPECT_FALSE(processor.CanUndo());
    }
    EXPECT_EQ(log, "~rd ");  // released in the done state: its change stays in force
}

TEST(Undo, DeltaStatesUniqueAndOnlyWhileDoing) {
    std::string log;
    Thing thing(0);
    auto* cmd = new SetCmd(&thing, 1, &log);
    CommandProcessor processor;
    processor.ExecCommand(cmd);
    // DoIt already recorded a delta with tag 1. The duplicate is deleted inside the call, so the
    // caller must not use the pointer after a false result.
    EXPECT_FALSE(cmd->AddDeltaStateIfUnique(new LogDelta(&log, '1')));  // equivalent to the recorded one
    EXPECT_EQ(log, "~1d ");
    log.clear();
    processor.Undo();
    // Collects the assertion raised by the next call so that it can be counted.
    brv::ScopedAssertCapture capture;
    cmd->AddDeltaState(new LogDelta(&log, 'x'));  // while undone: released at once
    EXPECT_EQ(capture.Count(), 1u);
    // The refused delta is deleted rather than handed back, so ownership passes to the command
    // even on failure.
    EXPECT_EQ(log, "U1 ~xd ");
    EXPECT_TRUE(cmd->IsUndo());
}

TEST(Undo, UndoableStateAndDefaultSnapshots) {
    Thing a(3);
    a.SetUndoableDeleted(true);
    EXPECT_TRUE(a.IsUndoableDeleted());
    // Reading from storage clears the deleted mark.
    a.ReadUndoableFromStorage();
    EXPECT_FALSE(a.IsUndoableDeleted());
    // The caller owns the snapshot. It keeps the value 3 while the object moves on to 8, and can
    // be assigned back later.
    std::unique_ptr<UndoableSnapshot> snap(a.MakeSnapshotForUndo());
    a.value = 8;
    EXPECT_FALSE(a.IsEqualToSnapshot(*snap));
    a.AssignForUndoFrom(*snap);
    EXPECT_EQ(a.value, 3);
    UndoableSnapshot foreign;
    a.AssignForUndoFrom(foreign);  // not an undoable object: ignored
    EXPECT_EQ(a.value, 3);
    BrevixDeltaState d(false);
    EXPECT_FALSE(d.IsStateChangeDone());
    d.RedoIt();
    EXPECT_TRUE(d.IsStateChangeDone());
    // The base comparison accepts the delta itself and refuses another instance; LogDelta replaces
    // it with a comparison of tags.
    EXPECT_TRUE(d.IsEquivalent(d));
    BrevixDeltaState e;
    EXPECT_FALSE(d.IsEquivalent(e));
}

TEST(ScriptArgs, ValuesAndText) {
    std::vector<ScriptArgInfo> list{ScriptArgInfo(L"", AString(L"Setup1")), ScriptArgInfo(L"Flag", true)};
    ScriptArgInfo arg(L"Args", list);
    // A named argument is written as name=value, an unnamed one as its value alone, and a list in
    // square brackets.
    EXPECT_EQ(arg.ToScriptText(), L"Args=[\"Setup1\", Flag=true]");
    EXPECT_EQ(ScriptArgInfo(L"", 2.5).ToScriptText(), L"2.5");
    // Quotes inside a text are doubled, then the whole is put in quotes.
    EXPECT_EQ(ScriptArgInfo(L"", "say \"hi\"").ToScriptText(), L"\"say \"\"hi\"\"\"");
    int i = 0;
    double d = 0;
    AString s;
    bool b = false;
    // A double is given out as an int when it is whole and in range: 2.0 passes, 1e300 does not.
    EXPECT_TRUE(ScriptArgInfo(L"", 2.0).GetValue(i));
    EXPECT_EQ(i, 2);
    EXPECT_FALSE(ScriptArgInfo(L"", 1e300).GetValue(i));
    EXPECT_TRUE(ScriptArgInfo(L"", 3).GetValue(d));
    // Numbers convert among themselves and to bool, but not to text.
    EXPECT_FALSE(ScriptArgInfo(L"", 3).GetValue(s));
    EXPECT_TRUE(ScriptArgInfo(L"", 1).GetValue(b));
    EXPECT_TRUE(b);
    EXPECT_EQ(arg, ScriptArgInfo(L"Args", list));
}

#include "platform/host/core/Block.h"

TEST(ScriptArgs, ExportIntoBlocks) {
    io::CBlock source(L"DataBlock");
    source << io::CBlock_named_value(L"name", AString(L"lib1")) << io::CBlock_named_value(L"filelocation", 2);
    ScriptArgInfo fromBlock(source);
    EXPECT_EQ(fromBlock.GetKind(), ScriptArgInfo::kBlock);
    EXPECT_EQ(fromBlock.GetName(), L"DataBlock");
    io::CBlock out;
    // Export is the reverse of wrapping: the block that comes out equals the source.
    ASSERT_TRUE(fromBlock.ExportVariant(out));
    EXPECT_EQ(out, source);
    EXPECT_EQ(ScriptArgInfo(source), fromBlock);

    // Covers the three shapes of export: a nested block stays a block, a list becomes a function
    // with one argument per element, and a single value becomes a named value.
    ScriptArgInfo tree = ScriptArgInfo::MakeBlock(
        L"Source", {ScriptArgInfo::MakeBlock(L"Properties", {ScriptArgInfo(L"R", 50.0), ScriptArgInfo(L"On", true)}),
                    ScriptArgInfo(L"DeletedProps", std::vector<ScriptArgInfo>{ScriptArgInfo(L"", "a"), ScriptArgInfo(L"", "b")}),
                    ScriptArgInfo(L"Count", 3)});
    io::CBlock exported;
    ASSERT_TRUE(tree.ExportVariant(exported));
    EXPECT_EQ(exported.Name(), L"Source");
    io::CBlockPtr props = exported.FindBlock(L"Properties");
    // Asked right after the search it reports on, and before props is used.
    ASSERT_TRUE(exported.Found());
    double r = 0;
    ASSERT_NE(props->FindValue(L"R"), nullptr);
    EXPECT_TRUE(props->FindValue(L"R")->Value().Query(r));
    EXPECT_EQ(r, 50.0);
    const io::CBlock_func* deleted = exported.FindFunc(L"DeletedProps");
    ASSERT_NE(deleted, nullptr);
    EXPECT_EQ(deleted->Size(), 2u);
    int count = 0;
    ASSERT_NE(exported.FindValue(L"Count"), nullptr);
    EXPECT_TRUE(exported.FindValue(L"Count")->Value().Query(count));
    EXPECT_EQ(count, 3);

    io::CBlock rejected;
    EXPECT_FALSE(ScriptArgInfo(L"", 1).ExportVariant(rejected));  // an unnamed value cannot be read back
    // One unnamed child is enough to refuse the whole block, although x could be exported by
    // itself.
    EXPECT_FALSE(ScriptArgInfo::MakeBlock(L"B", {ScriptArgInfo(L"", 1), ScriptArgInfo(L"x", 2)}).ExportVariant(rejected));
}
