/*
 * Tests the delta states that record which elements were put into or taken out of a pointer list,
 * so that the change can be undone and redone. Counted tracks live objects by address, which lets
 * the fixture find leaks and double deletions. A test records changes with AddInserted or
 * AddRemoved, calls Apply, then checks the list after undo, redo or destruction of the state. What
 * a managed state deletes when destroyed depends on whether the element is in the list at that
 * moment.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>

#include "module/VectorDeltaState.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/CommandProcessor.h"

namespace {

// An element that counts its deletions; a second deletion of one object fails the test.
struct Counted {
    static std::set<const Counted*> live;
    static int deletions;
    int id;
    explicit Counted(int i) : id(i) { live.insert(this); }
    virtual ~Counted() {
        // erase returns 1 while the address is in the set and 0 once it has been taken out, so a
        // repeated deletion shows up as 0.
        EXPECT_EQ(live.erase(this), 1u) << "element " << id << " deleted twice";
        ++deletions;
    }
};
std::set<const Counted*> Counted::live;
int Counted::deletions = 0;

using List = std::vector<Counted*>;
using Managed = ManagedVectorDeltaState<Counted>;

class VectorDeltaStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Counted::live.clear();
        Counted::deletions = 0;
    }
    void TearDown() override {
        // The list owns what is still in it when a test ends. States declared in the test body are
        // already destroyed and have deleted their share, so whatever is live after this loop has
        // leaked.
        for (Counted* c : list) delete c;
        list.clear();
        EXPECT_TRUE(Counted::live.empty()) << Counted::live.size() << " elements leaked";
    }
    // A list of n elements with ids 1..n.
    void Fill(int n) {
        for (int i = 1; i <= n; ++i) list.push_back(new Counted(i));
    }
    std::vector<int> Ids(const List& l) const {
        std::vector<int> ids;
        for (Counted* c : l) ids.push_back(c->id);
        return ids;
    }
    List list;
};

}  // namespace

TEST_F(VectorDeltaStateTest, AddThenUndoThenDestroyDeletesTheElement) {
    Fill(2);
    auto* added = new Counted(9);
    auto* delta = new Managed(list);
    delta->AddInserted(added);
    delta->Apply(delta->GetInserted(), delta->GetRemoved());
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 9}));
    EXPECT_TRUE(delta->UndoIt());
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2}));
    // After the undo, element 9 is outside the list, so destroying the state must delete it too.
    delete delta;
    EXPECT_EQ(Counted::deletions, 1);
    EXPECT_EQ(Counted::live.count(added), 0u);
}

TEST_F(VectorDeltaStateTest, AddKeptWhenDestroyedDone) {
    Fill(1);
    auto* delta = new Managed(list);
    delta->AddInserted(new Counted(5));
    delta->Apply(delta->GetInserted(), delta->GetRemoved());
    // Element 5 is in the list at this point, so the state must leave it to the list's owner.
    delete delta;
    EXPECT_EQ(Counted::deletions, 0);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 5}));
}

TEST_F(VectorDeltaStateTest, RemoveThenDestroyDeletesAndUndoKeeps) {
    Fill(3);
    Counted* second = list[1];
    {
        Managed delta(list);
        delta.AddRemoved(second);
        delta.Apply(delta.GetInserted(), delta.GetRemoved());
        EXPECT_EQ(Ids(list), (std::vector<int>{1, 3}));
    }
    EXPECT_EQ(Counted::deletions, 1);

    Counted* first = list[0];
    {
        Managed delta(list);
        delta.AddRemoved(first);
        delta.Apply(delta.GetInserted(), delta.GetRemoved());
        // The undo appends element 1 behind 3, giving {3, 1}, and hands it back to the list before
        // the state is destroyed.
        delta.UndoIt();
    }
    EXPECT_EQ(Counted::deletions, 1);  // back in the list: survives the command
    EXPECT_EQ(Ids(list), (std::vector<int>{3, 1}));
    EXPECT_EQ(Counted::live.count(first), 1u);
}

TEST_F(VectorDeltaStateTest, UndoOfTwoRemovedFromTheMiddleAppendsThemAtTheEnd) {
    Fill(5);
    Managed delta(list);
    delta.AddRemoved(list[1]);
    delta.AddRemoved(list[2]);
    delta.Apply(delta.GetInserted(), delta.GetRemoved());
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 4, 5}));
    delta.UndoIt();
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 4, 5, 2, 3}));  // the order is not restored
    // Redo has to find 2 and 3 at the end, not at their old places. They are out of the list when
    // delta is destroyed, so delta deletes them and TearDown deletes 1, 4 and 5.
    delta.RedoIt();
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 4, 5}));
}

TEST_F(VectorDeltaStateTest, SynchronisedListHoldsTheElementsOutOfTheList) {
    Fill(3);
    List sync;
    auto* extra = new Counted(7);
    sync.push_back(extra);  // an element waiting outside, to be inserted
    Counted* removed = list[0];
    {
        VectorDeltaStateNoOrder<Counted> delta(list, &sync);
        delta.AddRemoved(removed);
        delta.AddInserted(extra);
        delta.Apply(delta.GetInserted(), delta.GetRemoved());
        EXPECT_EQ(Ids(list), (std::vector<int>{2, 3, 7}));
        EXPECT_EQ(Ids(sync), (std::vector<int>{1}));
        for (int round = 0; round < 2; ++round) {
            delta.UndoIt();
            EXPECT_EQ(Ids(list), (std::vector<int>{2, 3, 1}));
            EXPECT_EQ(Ids(sync), (std::vector<int>{7}));
            delta.RedoIt();
            EXPECT_EQ(Ids(list), (std::vector<int>{2, 3, 7}));
            EXPECT_EQ(Ids(sync), (std::vector<int>{1}));
        }
    }
    EXPECT_EQ(Counted::deletions, 0);  // the plain state deletes nothing
    // sync ends with element 1, which neither the plain state nor TearDown deletes; 7 is in the
    // list and goes in TearDown.
    for (Counted* c : sync) delete c;
}

TEST_F(VectorDeltaStateTest, ManagedStateTakesDeletedElementsOutOfTheSynchronisedList) {
    Fill(2);
    List sync;
    {
        Managed delta(list, &sync);
        delta.AddRemoved(list[0]);
        delta.Apply(delta.GetInserted(), delta.GetRemoved());
        EXPECT_EQ(sync.size(), 1u);
    }
    EXPECT_EQ(Counted::deletions, 1);
    EXPECT_TRUE(sync.empty());  // no dangling pointer left behind
}

TEST_F(VectorDeltaStateTest, ConsistencyChecksReportAndGoOn) {
    Fill(2);
    brv::ScopedAssertCapture capture;
    auto* stranger = new Counted(8);
    List sync;
    {
        Managed delta(list, &sync);
        delta.AddRemoved(stranger);  // not in the list
        delta.AddRemoved(list[0]);
        delta.AddRemoved(list[0]);   // recorded twice
        delta.Apply(delta.GetInserted(), delta.GetRemoved());
        // Three removals are recorded and one succeeds: 8 was not in the list, and the second
        // entry for 1 finds it already gone. That makes two misses.
        EXPECT_EQ(capture.Count("it_find != mSourceVector.end()", "VectorDeltaStateNoOrder"), 2u);
        EXPECT_EQ(Ids(list), (std::vector<int>{2}));
        EXPECT_FALSE(delta.UndoIt() && delta.UndoIt());  // a second undo does nothing
        EXPECT_EQ(capture.Count("it_find != mSynchronizedVector->end()", "VectorDeltaStateNoOrder"), 2u);
        // Undo appends one entry per recorded removal, so 1 appears twice and 8 enters the list
        // for the first time.
        EXPECT_EQ(Ids(list), (std::vector<int>{2, 8, 1, 1}));
        delta.RedoIt();
        EXPECT_EQ(Ids(list), (std::vector<int>{2}));
        list.push_back(stranger);  // the list refers to it again
    }
    // stranger: in the list, reported and kept; element 1 deleted once.
    EXPECT_EQ(capture.Count("std::find(mSourceVector.begin(), mSourceVector.end(), *i) == mSourceVector.end()",
                            "ManagedVectorDeltaState"),
              1u);
    EXPECT_EQ(Counted::deletions, 1);
    EXPECT_EQ(Ids(list), (std::vector<int>{2, 8}));

    List* none = nullptr;
    // The null list is reported while orphan is constructed. orphan is declared after capture and
    // so destroyed before it, which keeps the capture active for its destructor.
    Managed orphan(none, nullptr);
    EXPECT_TRUE(capture.Has("source", "VectorDeltaStateNoOrder"));
}

namespace {

// Adds or removes one element of the list through a managed delta state.
class ListCmd : public BrevixCommand {
public:
    ListCmd(List& list, Counted* element, bool add) : BrevixCommand(nullptr), list_(list), element_(element), add_(add) {}
    bool DoIt() override {
        auto* delta = new Managed(list_);
        if (add_) delta->AddInserted(element_);
        else delta->AddRemoved(element_);
        delta->Apply(delta->GetInserted(), delta->GetRemoved());
        // The list is already changed when the delta is handed to the base command. Nothing in
        // this class deletes the delta.
        AddDeltaState(delta);
        return true;
    }

private:
    List& list_;
    Counted* element_;
    bool add_;
};

}  // namespace

// Random sequences of add, remove, undo, redo and history trimming: every element ever
// made is deleted exactly once, by a delta state or by the list's owner at the end.
TEST_F(VectorDeltaStateTest, EveryElementDeletedExactlyOnceWhateverTheSequence) {
    // The fixed seed repeats the same sequences each time the test runs; one more draw anywhere
    // shifts everything after it.
    std::mt19937 rng(12345);
    int made = 0;
    for (int run = 0; run < 200; ++run) {
        Fill(3);
        made += 3;
        int next = 100;
        {
            // The inner scope ends the history while the list is still filled. A state deletes its
            // elements that are not in the list, so emptying the list first would get elements
            // deleted twice.
            CommandProcessor processor;
            if (run % 3 == 0) processor.SetUndoLimit(2);
            const int steps = 5 + static_cast<int>(rng() % 20);
            for (int s = 0; s < steps; ++s) {
                switch (rng() % 5) {
                    case 0:
                    case 1: {
                        auto* e = new Counted(next++);
                        ++made;
                        ASSERT_TRUE(processor.ExecCommand(new ListCmd(list, e, true)));
                        break;
                    }
                    case 2:
                        if (!list.empty()) {
                            ASSERT_TRUE(processor.ExecCommand(new ListCmd(list, list[rng() % list.size()], false)));
                        }
                        break;
                    case 3: processor.Undo(); break;
                    case 4: processor.Redo(); break;
                }
                std::set<Counted*> distinct(list.begin(), list.end());
                ASSERT_EQ(distinct.size(), list.size()) << "an element is listed twice";
                for (Counted* c : list) ASSERT_EQ(Counted::live.count(c), 1u) << "the list refers to a deleted element";
            }
            if (rng() % 2) processor.ClearHistory();
        }
        for (Counted* c : list) delete c;
        list.clear();
        ASSERT_TRUE(Counted::live.empty());
        // Both counts run on over the 200 runs, so totals are compared, not the figures of one
        // run.
        ASSERT_EQ(Counted::deletions, made);
    }
}
