// The desktop's project tree, host folders, the menu-merging helpers and the hierarchy
// design instance's sub-instances and paths.
#include <gtest/gtest.h>

#include "platform/host/design/DesignBase.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Folder.h"
#include "platform/host/design/HostMenu.h"
#include "platform/host/design/ProjectTree.h"

namespace {

// A tree item with a fixed text that counts how often it is told of its insertion.
struct Named : IItem {
    explicit Named(const wchar_t* t) : text(t) {}
    AString GetItemText() override { return text; }
    void OnInsertItem() override { ++inserted; }
    AString text;
    int inserted = 0;
};

TEST(ProjectTree, InsertRemoveAndChildrenInOrder)
{
    CProjectTree tree;
    // The items are declared after the tree and so are destroyed before it, while the tree still
    // holds the root at the end. The tree must therefore neither delete its items nor call them
    // when it is destroyed.
    Named root(L"root"), a(L"a"), b(L"b"), c(L"c"), d(L"d");
    EXPECT_TRUE(tree.InsertItem(&root, nullptr));
    EXPECT_TRUE(tree.InsertItem(&a, &root));
    EXPECT_TRUE(tree.InsertItem(&b, &root));
    EXPECT_TRUE(tree.InsertItem(&c, &a));
    EXPECT_FALSE(tree.InsertItem(&a, &root));   // already there
    EXPECT_FALSE(tree.InsertItem(&d, &d));      // parent not in the tree
    EXPECT_FALSE(tree.InsertItem(nullptr, &root));
    EXPECT_EQ(tree.Dump(), AString(L"root\n  a\n    c\n  b\n"));
    tree.SelectItem(&c);
    // Removing a takes c with it. As c was the selected item, the selection falls back to null
    // instead of pointing at an item no longer in the tree.
    EXPECT_TRUE(tree.RemoveItem(&a));  // with what is under it
    EXPECT_FALSE(tree.Contains(&c));
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(tree.GetChildren(&root), (std::vector<IItem*>{&b}));
    EXPECT_FALSE(tree.RemoveItem(&a));
    // Only an item in the tree can be refreshed, and each refresh that succeeds is counted for
    // that item.
    EXPECT_TRUE(tree.RefreshItem(&b));
    EXPECT_FALSE(tree.RefreshItem(&a));
    EXPECT_EQ(tree.GetRefreshCount(&b), 1);
    // The item itself stays and only what is under it goes, which leaves the root alone.
    tree.RemoveChildren(&root);
    EXPECT_EQ(tree.Size(), 1u);
}

TEST(HostMenu, InsertAndFind)
{
    CMenu base, extra;
    base.CreatePopupMenu();
    base.AppendMenu(1, L"one");
    base.AppendMenu(2, L"two");
    extra.CreatePopupMenu();
    extra.AppendMenu(7, L"seven");
    extra.AppendMenu(8, L"eight");
    // Positions count from 0, so the second item is at 1, and an id that is not in the menu gives
    // -1.
    EXPECT_EQ(FindMenuPosWithID(base, 2), 1);
    EXPECT_EQ(FindMenuPosWithID(base, 9), -1);
    // The items go in before the one at the given position, in their own order, and the result is
    // the number inserted.
    EXPECT_EQ(InsertMenuItemsIntoBaseMenu(base, extra, 1), 2);
    EXPECT_EQ(base.Dump(), AString(L"1 one\n7 seven\n8 eight\n2 two\n"));
    EXPECT_EQ(InsertMenuItemsIntoBaseMenu(base, extra, 99, true), 2);  // at the end, separated
    // Four items, one separator and two more make 7. The separator, at position 4 with an empty
    // text, is not part of the 2 returned above.
    EXPECT_EQ(base.GetMenuItemCount(), 7);
    EXPECT_EQ(base.GetMenuString(4), AString());
    CMenu empty;
    EXPECT_EQ(InsertMenuItemsIntoBaseMenu(empty, extra, 0, true), 2);
    EXPECT_EQ(empty.Dump(), AString(L"7 seven\n8 eight\n"));  // nothing to separate from
    // The source grows while it is being copied, so the insertion must stop at the 7 items present
    // at the start. The separator already in the menu counts as one of them, and 7 more make 14.
    EXPECT_EQ(InsertMenuItemsIntoBaseMenu(base, base, 0), 7);  // a menu into itself
    EXPECT_EQ(base.GetMenuItemCount(), 14);
}

// A folder owner that takes every folder and brings its own desktop and tree item. Its menu entry
// carries the folder's id, so a test can tell which folder asked for it.
struct Owner : IFolderOwner {
    bool AcceptsFolder(AFolder*) override { return true; }
    bool RegisterFolderCmdTarget(AFolder*) override { return false; }
    void OnFolderChanged(AFolder*) override {}
    void InsertFolderMenu(AFolder* folder, CMenu& menu, int position) override
    {
        menu.InsertMenu(position, static_cast<UINT>(folder->GetFolderId()), L"x");
    }
    IDesktop* GetDesktop() override { return &desktop; }
    IItem* GetOwnerItem() override { return &item; }
    CDesktop desktop;
    Named item{L"owner"};
};

TEST(Folders, ManagerMakesAndResetsFolders)
{
    Owner owner;
    CProjectTree& tree = *owner.desktop.GetProjectTree();
    // The owner's item has to be in the tree first, because the tree refuses an item whose parent
    // it does not hold.
    tree.InsertItem(&owner.item, nullptr);
    {
        AFolderManager folders(&owner);
        // The fourth argument is the id under which the folder is found again: 12001 comes back as
        // the menu item's id below, and 12002 finds the second folder.
        AFolder* analysis = folders.CreateFolder(612, 114, 4, 12001, 0, false, false);
        folders.CreateFolder(619, 117, 5, 12002, 0, false, false);
        EXPECT_EQ(tree.Dump(), AString(L"owner\n  Analysis\n  Results\n"));
        Named setup(L"LNA1");
        EXPECT_TRUE(analysis->InsertItem(&setup));
        EXPECT_EQ(setup.inserted, 1);
        CMenu menu;
        std::vector<CCmdTarget*> targets;
        analysis->InsertRightClickMenuItems(menu, targets);
        EXPECT_EQ(menu.GetMenuItemID(0), 12001u);
        EXPECT_EQ(folders.GetFolder(12002)->GetItemText(), AString(L"Results"));
        // Reset takes the folders out of the tree together with what was inserted under them. It
        // runs while the setup item is still alive, and afterwards only the owner's item is left.
        folders.Reset();
        EXPECT_EQ(folders.GetFolder(12001), nullptr);
    }
    EXPECT_EQ(tree.Size(), 1u);
}

// Three instances of three designs are chained a > b > c, then looked up by path, written, read
// back and unlinked.
TEST(HierarchyInstance, SubInstancesPathsAndBlock)
{
    CDesktop desktop;
    CProject project(L"P");
    DesignBase top(nullptr, &project, L"Top"), sub(nullptr, &project, L"Sub"), leaf(nullptr, &project, L"Leaf");
    top.SetDesktop(&desktop);
    sub.SetDesktop(&desktop);
    leaf.SetDesktop(&desktop);
    auto* a = new HierarchyDesignInstanceBase(&top);
    auto* b = new HierarchyDesignInstanceBase(&sub, L"U1");
    auto* c = new HierarchyDesignInstanceBase(&leaf, L"U2");
    top.AddDesignInstance(a);
    sub.AddDesignInstance(b);
    leaf.AddDesignInstance(c);
    // An instance made without a name answers the name of its design.
    EXPECT_EQ(a->GetInstanceName(), AString(L"Top"));
    EXPECT_EQ(a->GetInstanceId(), 1);
    // Ids run on through the whole project: c is the first instance of its own design and still
    // gets 3.
    EXPECT_EQ(c->GetInstanceId(), 3);
    a->InsertSubDesignInstance(b);
    b->InsertSubDesignInstance(c);
    a->InsertSubDesignInstance(b);  // once
    a->InsertSubDesignInstance(a);  // never itself
    std::vector<IDesignInstance*> list;
    a->GetSubDesignInstances(list);
    EXPECT_EQ(list, (std::vector<IDesignInstance*>{b}));
    // A path names the steps below the starting instance, parted by dots. An unknown step gives
    // null, and an empty path gives the starting instance.
    EXPECT_EQ(a->ResolveInstancePath(L"U1.U2"), c);
    EXPECT_EQ(a->ResolveInstancePath(L"U1.U3"), nullptr);
    EXPECT_EQ(a->ResolveInstancePath(L""), a);
    EXPECT_EQ(AsHierarchyInstance(c)->GetParentDesignInstance(), b);

    io::CBlock block(L"Inst");
    c->GetProps().AddText(L"Note", L"n");
    ASSERT_TRUE(c->Write(block, 0));
    HierarchyDesignInstanceBase copy(&sub);
    EXPECT_EQ(copy.Read(block), io::kReadOK);
    EXPECT_EQ(copy.GetInstanceName(), AString(L"U2"));
    EXPECT_EQ(copy.GetInstanceId(), 3);
    // The copy was never placed under b. It only remembers the id of the parent that c had when it
    // was written.
    EXPECT_EQ(copy.GetStoredParentId(), 2);
    EXPECT_NE(copy.GetProps().Find(L"Note"), nullptr);

    // Deleting the middle instance unlinks both sides.
    EXPECT_TRUE(sub.DeleteDesignInstance(b));
    // The list is emptied first, so the check shows only what this call puts in.
    list.clear();
    a->GetSubDesignInstances(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(AsHierarchyInstance(c)->GetParentDesignInstance(), nullptr);
}

// A design never sits inside itself, at any depth and through any of its instances: the
// placements that would make one are told.
TEST(HierarchyInstance, NoDesignIsPlacedInsideItself)
{
    CDesktop desktop;
    CProject project(L"P");
    DesignBase top(nullptr, &project, L"Top"), mid(nullptr, &project, L"Mid"), low(nullptr, &project, L"Low"),
        other(nullptr, &project, L"Other");
    for (DesignBase* d : {&top, &mid, &low, &other}) d->SetDesktop(&desktop);
    // Top > Mid (U1) > Low (U2); Mid also stands alone (M), Other alone (O).
    auto* t = new HierarchyDesignInstanceBase(&top);
    // M has no sub-instances of its own, while U1, of the same design, holds U2. The check has to
    // go by design, not only by the instance at hand.
    auto* m = new HierarchyDesignInstanceBase(&mid, L"M");
    auto* u1 = new HierarchyDesignInstanceBase(&mid, L"U1");
    auto* u2 = new HierarchyDesignInstanceBase(&low, L"U2");
    auto* o = new HierarchyDesignInstanceBase(&other, L"O");
    top.AddDesignInstance(t);
    mid.AddDesignInstance(m);
    mid.AddDesignInstance(u1);
    low.AddDesignInstance(u2);
    other.AddDesignInstance(o);
    t->InsertSubDesignInstance(u1);
    u1->InsertSubDesignInstance(u2);
    ASSERT_EQ(AsHierarchyInstance(u2)->GetParentDesignInstance(), u1);

    // taken tells whether the placement is allowed, so WouldEncloseItself is expected to answer
    // its opposite.
    struct Case {
        const char* what;
        HierarchyDesignInstanceBase* parent;
        DesignBase* placed;
        bool taken;
    };
    // The third row is the least obvious: M has no parent, but U1 of the same design sits under
    // Top. Placing Top under Mid would therefore put Top inside Top.
    const Case cases[] = {
        {"a design under itself", u1, &mid, false},
        {"the top under its own sub-design", u1, &top, false},
        {"the top under a free-standing instance of its sub-design", m, &top, false},
        {"a design under a design it encloses, two levels down", u2, &top, false},
        {"the middle under its own sub-design", u2, &mid, false},
        {"an unrelated design at the bottom", u2, &other, true},
        {"a sub-design under a free-standing instance of an unrelated design", o, &low, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The instance is added to its design but never put under the parent, and is deleted
        // again, so no row changes the hierarchy for the next.
        auto* placed = new HierarchyDesignInstanceBase(c.placed, L"X");
        c.placed->AddDesignInstance(placed);
        EXPECT_EQ(WouldEncloseItself(c.parent, placed), !c.taken);
        EXPECT_TRUE(c.placed->DeleteDesignInstance(placed));
    }
    // Once the other design holds the top, the top's sub-designs can no longer hold it.
    auto* topInOther = new HierarchyDesignInstanceBase(&top, L"T2");
    top.AddDesignInstance(topInOther);
    o->InsertSubDesignInstance(topInOther);
    auto* otherInLow = new HierarchyDesignInstanceBase(&other, L"O2");
    other.AddDesignInstance(otherInLow);
    // The same placement was allowed in the table above. Now Other holds Top through T2, Top holds
    // Mid and Mid holds Low, so Other under Low would enclose itself. The way leads from U2 up to
    // Top and on through Top's other instance.
    EXPECT_TRUE(WouldEncloseItself(u2, otherInLow));
}

}  // namespace
