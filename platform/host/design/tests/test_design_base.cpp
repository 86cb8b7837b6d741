// The design bases: command processing, interface ids and the design's own block items.
#include "platform/host/design/DesignBase.h"
#include "platform/host/solution/BaseSolutionManager.h"

#include <gtest/gtest.h>

namespace {

// A number that undo can save and restore: Clone takes a copy on the heap, and Assign puts a saved
// copy's value back.
struct Counter : MUndoableObject {
    int value = 0;
    MUndoableObject* Clone() override
    {
        auto* c = new Counter;
        c->value = value;
        return c;
    }
    void Assign(MUndoableObject* s) override
    {
        // The cast gives null for an object of another type, and the value then stays as it is.
        if (auto* o = dynamic_cast<Counter*>(s)) value = o->value;
    }
};

// Holds the counter by reference, so the counter must exist for as long as the command can be run,
// undone or redone.
struct SetCmd : BrevixCommand {
    SetCmd(Counter& c, int v) : BrevixCommand(nullptr), counter(c), to(v) {}
    bool DoIt() override
    {
        // Must come before the change, since undo restores the state saved here. The first command
        // saves 0 and then writes 5.
        AddObjectToUndo(&counter);
        counter.value = to;
        return true;
    }
    AString GetUndoString() override { return L"Set"; }
    Counter& counter;
    int to;
};

// Adds the interface that GetInterface is asked for below. The plain DesignBase has none and
// answers null.
struct HDesign : HierarchyDesignBase, IHierarchyDesign {
    using HierarchyDesignBase::HierarchyDesignBase;
};

TEST(DesignBase, ExecCommandWithUndoAndRedo)
{
    CProject project(L"P");
    DesignBase design(nullptr, &project, L"D");
    Counter c;
    ASSERT_TRUE(design.ExecCommand(new SetCmd(c, 5)));
    ASSERT_TRUE(design.ExecCommand(new SetCmd(c, 7)));
    EXPECT_EQ(design.GetCommandProcessor().GetUndoText(), AString(L"Set"));
    // The value went 0, 5, 7, so two undos give 5 and then 0, and a third finds nothing to undo.
    ASSERT_TRUE(design.Undo());
    EXPECT_EQ(c.value, 5);
    ASSERT_TRUE(design.Undo());
    EXPECT_EQ(c.value, 0);
    EXPECT_FALSE(design.Undo());
    ASSERT_TRUE(design.Redo());
    EXPECT_EQ(c.value, 5);
    // The command that set 7 could still be redone here, so the refusal below comes from clearing
    // the history.
    design.ClearCommandHistory();
    EXPECT_FALSE(design.Redo());
}

TEST(DesignBase, InterfacesAndBlockItems)
{
    CProject project(L"P");
    DesignBase plain(nullptr, &project, L"D");
    EXPECT_EQ(plain.GetInterface(kIHierarchyDesignId), nullptr);
    HDesign h(nullptr, &project, L"H");
    EXPECT_EQ(h.GetInterface(kIHierarchyDesignId), static_cast<void*>(static_cast<IHierarchyDesign*>(&h)));
    EXPECT_EQ(h.GetInterface(kICircuitInterfaceId), nullptr);
    EXPECT_EQ(&project, h.GetIProject());

    io::CBlock block(L"Design");
    ASSERT_TRUE(h.WriteItem(block, false, 0));
    // Starts with another name, so the "H" found afterwards must have come from the block.
    DesignBase read(nullptr, &project, L"other");
    EXPECT_EQ(read.ReadItem(block, 0, nullptr), io::kReadOK);
    EXPECT_EQ(read.GetName(), AString(L"H"));
    // A "name" of the wrong type leaves the name.
    io::CBlock bad(L"Design");
    bad << io::CBlock_named_value(L"name", io::CBlock_value(3));
    read.ReadItem(bad, 0, nullptr);
    EXPECT_EQ(read.GetName(), AString(L"H"));
}

TEST(DesignBase, SolutionManagerAndDisplayItems)
{
    CProject project(L"P");
    DesignBase design(nullptr, &project, L"D");
    EXPECT_EQ(design.GetISolutionMgr(), nullptr);
    design.SetSolutionManager(new BaseSolutionManager);
    design.GetISolutionMgr()->Invalidate(nullptr, 0xFFFF);
    EXPECT_EQ(design.GetISolutionMgr()->GetInvalidationCount(), 1);
    EXPECT_EQ(design.GetISolutionMgr()->GetLastInvalidationMask(), 0xFFFFu);
    design.GetDisplayItemsManager().InsertItem(new SparamMatrixDisplayItem(-1, AString(), true));
    // A null item is ignored, which leaves the count at one.
    design.GetDisplayItemsManager().InsertItem(nullptr);
    EXPECT_EQ(design.GetDisplayItemsManager().Size(), 1u);
    design.AddDesignInstance(new DesignInstanceBase(&design));
    ASSERT_EQ(design.GetDesignInstances().size(), 1u);
    EXPECT_EQ(design.GetDesignInstances()[0]->GetIDesign(), &design);
}

}  // namespace
