// The dependency graph: parents refused where they would break it, changes told to every
// object that depends on the changed one, once each, nearer ones first; objects leaving the
// graph while it is told; and the command processor telling of done, undone and redone
// commands.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/core/CommandProcessor.h"
#include "platform/host/core/DependencyObject.h"

namespace {

// A node that writes its name into a shared log when told of a change, then runs an
// optional action.
struct GraphNode : DependencyObject {
    GraphNode(std::string n, std::string* l) : name(std::move(n)), log(l) {}
    std::string name;
    std::string* log;
    std::function<void()> action;

protected:
    void OnParentChanged(DependencyObject& /*changed*/) override
    {
        *log += name + " ";
        if (action) action();
    }
};

TEST(DependencyObject, ParentsThatWouldBreakTheGraphAreRefusedWithTheReason)
{
    std::string log;
    GraphNode a("a", &log), b("b", &log), c("c", &log);
    ASSERT_TRUE(b.AddParent(&a, nullptr));  // a <- b
    ASSERT_TRUE(c.AddParent(&b, nullptr));  // b <- c
    struct Case {
        const char* what;
        GraphNode* child;
        GraphNode* parent;
        const wchar_t* error;
    };
    const Case cases[] = {
        {"no parent", &a, nullptr, L"No parent was given."},
        {"itself", &a, &a, L"An object cannot depend on itself."},
        {"a parent twice", &b, &a, L"The object depends on that parent already."},
        {"a direct loop", &a, &b, L"The parent depends on the object: the dependency would close a loop."},
        {"a loop through another", &a, &c, L"The parent depends on the object: the dependency would close a loop."},
    };
    for (const Case& k : cases) {
        AString error;
        EXPECT_FALSE(k.child->AddParent(k.parent, &error)) << k.what;
        EXPECT_EQ(error, AString(k.error)) << k.what;
        EXPECT_FALSE(k.child->AddParent(k.parent, nullptr)) << k.what << ", without an error object";
    }
    EXPECT_EQ(a.GetParents().size(), 0u);
    EXPECT_EQ(b.GetParents(), (std::vector<DependencyObject*>{&a}));
    EXPECT_EQ(a.GetDependents(), (std::vector<DependencyObject*>{&b}));
    EXPECT_TRUE(c.DependsOn(&a));
    EXPECT_FALSE(a.DependsOn(&c));
    // A second parent that is an ancestor already is allowed: it is no loop.
    EXPECT_TRUE(c.AddParent(&a, nullptr));
    EXPECT_TRUE(c.RemoveParent(&a));
    EXPECT_FALSE(c.RemoveParent(&a));
}

TEST(DependencyObject, AChangeIsToldToEveryDependentOnceNearerOnesFirst)
{
    std::string log;
    // top <- left, right; left, right <- bottom (a diamond); other stands apart; top's
    // parent is not told of top's change.
    GraphNode root("root", &log), top("top", &log), left("left", &log), right("right", &log), bottom("bottom", &log),
        other("other", &log);
    ASSERT_TRUE(top.AddParent(&root, nullptr));
    ASSERT_TRUE(bottom.AddParent(&left, nullptr));
    ASSERT_TRUE(left.AddParent(&top, nullptr));
    ASSERT_TRUE(right.AddParent(&top, nullptr));
    ASSERT_TRUE(bottom.AddParent(&right, nullptr));
    top.NotifyChanged();
    EXPECT_EQ(log, "left right bottom ");
    log.clear();
    bottom.NotifyChanged();
    EXPECT_EQ(log, "") << "nothing depends on the bottom";
    right.NotifyChanged();
    EXPECT_EQ(log, "bottom ");
}

TEST(DependencyObject, ObjectsLeavingTheGraphWhileItIsToldAreToldNoMore)
{
    std::string log;
    GraphNode top("top", &log), first("first", &log), again("again", &log);
    auto second = std::make_unique<GraphNode>("second", &log);
    auto third = std::make_unique<GraphNode>("third", &log);
    for (GraphNode* n : {&first, second.get(), third.get()}) ASSERT_TRUE(n->AddParent(&top, nullptr));
    // The first destroys the second and takes the third out; a change of the top reported
    // meanwhile is part of this one.
    first.action = [&] {
        second.reset();
        third->RemoveParent(&top);
        top.NotifyChanged();
    };
    top.NotifyChanged();
    EXPECT_EQ(log, "first ");
    EXPECT_EQ(top.GetDependents(), (std::vector<DependencyObject*>{&first}));
    // A dependent that joins meanwhile is told as well.
    log.clear();
    first.action = [&] { again.AddParent(&top, nullptr); };
    top.NotifyChanged();
    EXPECT_EQ(log, "first again ");
}

TEST(DependencyObject, AnObjectThatGoesLeavesItsParentsAndItsDependents)
{
    std::string log;
    GraphNode top("top", &log), bottom("bottom", &log);
    {
        GraphNode middle("middle", &log);
        ASSERT_TRUE(middle.AddParent(&top, nullptr));
        ASSERT_TRUE(bottom.AddParent(&middle, nullptr));
    }
    EXPECT_TRUE(top.GetDependents().empty());
    EXPECT_TRUE(bottom.GetParents().empty());
    top.NotifyChanged();
    EXPECT_EQ(log, "");
}

// A command that sets a value, and when told to runs another command from its do step.
struct StepValueCmd : BrevixCommand {
    StepValueCmd(int* t, int v, bool fail = false) : BrevixCommand(nullptr), target(t), value(v), fails(fail) {}
    int* target;
    int value;
    int old = 0;
    bool fails;
    std::function<void()> inner;
    bool DoIt() override
    {
        if (fails) return false;
        old = *target;
        *target = value;
        if (inner) inner();
        return true;
    }
    bool UndoIt() override
    {
        *target = old;
        return true;
    }
    bool RedoIt() override
    {
        *target = value;
        return true;
    }
};

TEST(DependencyObject, TheCommandProcessorTellsOfEachCommandDoneUndoneOrRedone)
{
    CommandProcessor commands;
    int changes = 0, value = 0, other = 0;
    commands.SetChangeListener([&] { ++changes; });
    struct Step {
        const char* what;
        std::function<bool()> run;
        bool result;
        int changes;
    };
    const Step steps[] = {
        {"done", [&] { return commands.ExecCommand(new StepValueCmd(&value, 1)); }, true, 1},
        {"refused", [&] { return commands.ExecCommand(new StepValueCmd(&value, 2, true)); }, false, 1},
        {"undone", [&] { return commands.Undo(); }, true, 2},
        {"redone", [&] { return commands.Redo(); }, true, 3},
        {"nothing to redo", [&] { return commands.Redo(); }, false, 3},
        {"one with another inside, told once",
         [&] {
             auto* outer = new StepValueCmd(&value, 3);
             outer->inner = [&] { commands.ExecCommand(new StepValueCmd(&other, 4)); };
             return commands.ExecCommand(outer);
         },
         true, 4},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.run(), s.result) << s.what;
        EXPECT_EQ(changes, s.changes) << s.what;
    }
    EXPECT_EQ(other, 4);
}

// The settle listener is told after every outer command done or refused, undone or redone,
// while what the history drops is still alive: a command done after an undo finds the
// undone one there when told.
TEST(DependencyObject, TheCommandProcessorTellsWhenTheHistorySettledBeforeDroppingAnything)
{
    CommandProcessor commands;
    int settled = 0, value = 0, other = 0;
    size_t redoWhenTold = 0;
    commands.SetSettleListener([&] {
        ++settled;
        redoWhenTold = commands.GetRedoCount();
    });
    struct Step {
        const char* what;
        std::function<bool()> run;
        bool result;
        int settled;
        size_t redo;
    };
    const Step steps[] = {
        {"done", [&] { return commands.ExecCommand(new StepValueCmd(&value, 1)); }, true, 1, 0},
        {"refused", [&] { return commands.ExecCommand(new StepValueCmd(&value, 2, true)); }, false, 2, 0},
        {"undone", [&] { return commands.Undo(); }, true, 3, 1},
        {"redone", [&] { return commands.Redo(); }, true, 4, 0},
        {"undone again", [&] { return commands.Undo(); }, true, 5, 1},
        {"done, dropping the undone one after", [&] { return commands.ExecCommand(new StepValueCmd(&value, 5)); },
         true, 6, 1},
        {"one with another inside, told once",
         [&] {
             auto* outer = new StepValueCmd(&value, 3);
             outer->inner = [&] { commands.ExecCommand(new StepValueCmd(&other, 4)); };
             return commands.ExecCommand(outer);
         },
         true, 7, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.run(), s.result) << s.what;
        EXPECT_EQ(settled, s.settled) << s.what;
        EXPECT_EQ(redoWhenTold, s.redo) << s.what;
    }
    EXPECT_EQ(commands.GetRedoCount(), 0u);
}

}  // namespace

// A change made without a command drops what was undone (its redo would play over the
// change) and keeps the undo history; while a command is done, undone or redone what changes
// is that command's, and nothing is dropped.
TEST(DependencyObject, AChangeOutsideTheHistoryLeavesNothingToRedo)
{
    struct Case {
        const char* what;
        int undone;          // commands undone before the change (of two done)
        bool insideCommand;  // the change is told from a command's do step
        bool dropped;
        size_t undoLeft;
    };
    const Case cases[] = {
        {"one undone", 1, false, true, 1},
        {"both undone", 2, false, true, 0},
        {"nothing undone", 0, false, false, 2},
        {"told inside a command's do step", 1, true, false, 2},
    };
    for (const Case& c : cases) {
        CommandProcessor commands;
        int value = 0, other = 0, settled = 0;
        size_t redoWhenSettled = 0;
        commands.SetSettleListener([&] {
            ++settled;
            redoWhenSettled = commands.GetRedoCount();
        });
        ASSERT_TRUE(commands.ExecCommand(new StepValueCmd(&value, 1))) << c.what;
        ASSERT_TRUE(commands.ExecCommand(new StepValueCmd(&value, 2))) << c.what;
        for (int i = 0; i < c.undone; ++i) ASSERT_TRUE(commands.Undo()) << c.what;
        const size_t movesBefore = commands.GetMoves();
        bool told = false;
        if (c.insideCommand) {
            // the command's do step changes the value and tells of it: the history is busy
            auto* command = new StepValueCmd(&other, 5);
            command->inner = [&] { told = commands.NoteChangeOutside(); };
            ASSERT_TRUE(commands.ExecCommand(command)) << c.what;
            EXPECT_FALSE(told) << c.what;
            continue;  // (the command itself, done, dropped the redo history)
        }
        settled = 0;
        told = commands.NoteChangeOutside();
        EXPECT_EQ(told, c.dropped) << c.what;
        EXPECT_FALSE(commands.CanRedo()) << c.what;
        EXPECT_FALSE(commands.Redo()) << c.what;
        EXPECT_EQ(commands.GetUndoCount(), c.undoLeft) << c.what;
        EXPECT_EQ(commands.GetMoves(), movesBefore) << c.what;
        // settled while what it drops was still held
        EXPECT_EQ(settled, c.dropped ? 1 : 0) << c.what;
        if (c.dropped) EXPECT_EQ(redoWhenSettled, static_cast<size_t>(c.undone)) << c.what;
        // undo still takes back what the history holds
        if (c.undoLeft > 0) EXPECT_TRUE(commands.Undo()) << c.what;
    }
}
