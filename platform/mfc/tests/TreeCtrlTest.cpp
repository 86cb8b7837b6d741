// The tree-view control: insertion places (sorted ignoring case, first, after an item),
// walking, deletion with the selection, expansion, selection notices, clicks and the
// driver's paths, and the control bound into a running dialog.
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/TreeCtrl.h"
#include "platform/mfc/UiDriver.h"

#include <gtest/gtest.h>

namespace {

// The labels of the item's children (TVI_ROOT: the top level), comma-separated.
std::string Children(const CTreeCtrl& tree, HTREEITEM parent)
{
    std::string out;
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
        out.append(out.empty() ? "" : ",").append(tree.GetItemText(item).UTF8());
    return out;
}

TEST(TreeCtrl, InsertionPlacesAndWalking)
{
    CTreeCtrl tree;
    HTREEITEM nets = tree.InsertItem(L"Nets", 11, 11);
    HTREEITEM b = tree.InsertItem(L"b", nets, TVI_SORT);
    tree.InsertItem(L"C", nets, TVI_SORT);
    tree.InsertItem(L"a", nets, TVI_SORT);
    tree.InsertItem(L"first", nets, TVI_FIRST);
    tree.InsertItem(L"after b", nets, b);
    EXPECT_EQ(Children(tree, nets), "first,a,b,after b,C");
    EXPECT_EQ(Children(tree, TVI_ROOT), "Nets");
    EXPECT_EQ(tree.GetParentItem(b), nets);
    EXPECT_EQ(tree.GetParentItem(nets), nullptr);
    EXPECT_TRUE(tree.ItemHasChildren(nets));
    EXPECT_FALSE(tree.ItemHasChildren(b));
    EXPECT_EQ(tree.GetCount(), 6u);
    int image = 0, selected = 0;
    EXPECT_TRUE(tree.GetItemImage(nets, image, selected));
    EXPECT_EQ(image, 11);
    // A parent or a place that is not in the tree takes nothing.
    CTreeCtrl other;
    HTREEITEM foreign = other.InsertItem(L"x");
    EXPECT_EQ(tree.InsertItem(L"y", foreign), nullptr);
    EXPECT_EQ(tree.InsertItem(L"y", nets, foreign), nullptr);
    EXPECT_FALSE(tree.SetItemData(foreign, 1));
    EXPECT_EQ(tree.GetItemText(foreign), L"");
    EXPECT_EQ(tree.FindItem(L"Nets| b "), b);
    EXPECT_EQ(tree.FindItem(L"Nets|z"), nullptr);
}

TEST(TreeCtrl, DeletionSelectionAndExpansion)
{
    CTreeCtrl tree;
    std::vector<HTREEITEM> told;
    tree.onSelChanged = [&](HTREEITEM item) { told.push_back(item); };
    HTREEITEM top = tree.InsertItem(L"top");
    HTREEITEM leaf = tree.InsertItem(L"leaf", top);
    HTREEITEM other = tree.InsertItem(L"other");
    EXPECT_TRUE(tree.SelectItem(leaf));
    EXPECT_TRUE(tree.SelectItem(leaf));  // no change, no notice
    EXPECT_EQ(told, std::vector<HTREEITEM>{leaf});
    EXPECT_TRUE(tree.GetItemState(top, TVIS_EXPANDED));  // made visible
    EXPECT_EQ(tree.GetItemState(leaf, TVIS_SELECTED), TVIS_SELECTED);
    EXPECT_TRUE(tree.Expand(top, TVE_TOGGLE));
    EXPECT_FALSE(tree.GetItemState(top, TVIS_EXPANDED));
    EXPECT_FALSE(tree.Expand(top, 0x77));
    // Deleting the branch that holds the selection clears it; the handles are gone.
    EXPECT_TRUE(tree.DeleteItem(top));
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_FALSE(tree.SetCheck(leaf));
    EXPECT_EQ(tree.GetCount(), 1u);
    EXPECT_EQ(tree.GetRootItem(), other);
    EXPECT_TRUE(tree.SetCheck(other));
    EXPECT_TRUE(tree.GetCheck(other));
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetRootItem(), nullptr);
    EXPECT_FALSE(tree.SelectItem(other));
}

// A tree that records its clicks before the control's own handling.
class CRecordingTree : public CTreeCtrl {
public:
    std::vector<UINT> hits;

protected:
    void OnLButtonDown(HTREEITEM item, UINT hit) override
    {
        hits.push_back(hit);
        CTreeCtrl::OnLButtonDown(item, hit);
    }
};

const ControlResource kControls[] = {{50, ControlKind::Custom, L""}, {IDOK, ControlKind::DefPushButton, L"OK"}};
const DialogResource kDialogs[] = {{72, L"Tree", kControls, TARVIC_COUNT(kControls)}};
const ResourceTable kResources{nullptr, 0, kDialogs, 1, nullptr, 0};
AFX_MODULE_STATE g_state{L"tree", nullptr, &kResources, nullptr, false};

class CTreeDlg : public CDialog {
public:
    CTreeDlg() : CDialog(72) {}
    CRecordingTree tree;
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        tree.SubclassDlgItem(50, this);
        tree.DeleteAllItems();
        HTREEITEM folder = tree.InsertItem(L"Mixer/U1");
        tree.InsertItem(L"V   ", folder);
        return TRUE;
    }
};

TEST(TreeCtrl, DriverPathsClickTheItemsOfABoundTree)
{
    AFX_MAINTAIN_STATE2 state(&g_state);
    CTreeDlg dlg;
    struct Step {
        const wchar_t* script;
        size_t refused;
        std::vector<UINT> hits;
    };
    const Step steps[] = {
        // The second expansion changes nothing and is refused.
        {L"select 50=expand:Mixer/U1; select 50=expand:Mixer/U1", 1, {TVHT_ONITEMBUTTON}},
        {L"select 50=Mixer/U1|V; select 50=check:Mixer/U1|V", 0, {TVHT_ONITEMLABEL, TVHT_ONITEMSTATEICON}},
        // A leaf has no button; a path that leads nowhere clicks nothing.
        {L"select 50=collapse:Mixer/U1|V; select 50=nothing; select 50=Mixer/U1|W", 3, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(AString(step.script).UTF8());
        CScriptedUiDriver driver;
        ASSERT_TRUE(driver.AddScript(AString(step.script) + L"; click 1"));
        CScopedUiDriver scoped(&driver);
        dlg.tree.hits.clear();
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(driver.Records()[0].errors.size(), step.refused);
        EXPECT_EQ(dlg.tree.hits, step.hits);
    }
    // A hidden tree takes no clicks.
    CFunctionUiDriver hidden([&](CDialog& d) {
        dlg.tree.ShowWindow(SW_HIDE);
        EXPECT_FALSE(dlg.tree.ClickItem(dlg.tree.GetRootItem(), TVHT_ONITEMLABEL));
        d.EndDialog(IDCANCEL);
    });
    CScopedUiDriver scoped(&hidden);
    dlg.DoModal();
}

}  // namespace
