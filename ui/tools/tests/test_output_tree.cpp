// The output trees: what the product and noise trees list of a design (nets, currents,
// quantities by analysis kind, harmonics, sub-circuits, global nets, sources, devices), the
// generic tree's variables and component quantities, ticking with single selection,
// typed-in outputs, selections and open folders kept across a refill, and the preselection.
#include <gtest/gtest.h>

#include <functional>

#include "output_tree_fixture.h"
#include "platform/host/values/Units.h"
#include "ui/tools/OrvelNode.h"

using namespace output_tree_testing;

namespace {

// Builds small designs on a TreeBench, fills an output tree from them and compares the tree,
// flattened by Leaves() to one string, with an expected text. In that text folders and leaf are
// joined by "|", entries are separated by "; ", an empty folder shows as its bare path and " *"
// marks a chosen leaf. The table test sends its TreeCase rows through Fill, which picks the setup
// and tree classes. The fixture tests share one four-component design and act on a live tree: they
// tick, refill, preselect and add typed-in outputs.
struct TreeCase {
    const char* what;
    std::function<void(TreeBench&)> build;
    int kind;                     // analysis kind of the setup edited
    // Handed to the fake page. An empty list leaves the Harmonics folder out; {2} yields DC, F1
    // and 2F1, which the tree shows in text order as 2F1, DC, F1.
    std::vector<int> harmonics;   // its harmonic orders
    bool noise;                   // the noise tree (device mode)
    bool subCircuits;             // show sub-circuits
    // Compared as a whole string, so the order of the leaves counts as much as their presence.
    const char* leaves;
};

// The page points at the setup and the tree at the page, so they are declared in that order and
// destroyed in reverse. Only a string leaves the function, and nothing refers to the bench
// afterwards.
std::string Fill(const TreeCase& c)
{
    TreeBench b;
    c.build(b);
    std::unique_ptr<COrvelSimSetup> setup;
    if (c.kind == kAnalysisDC)
        setup = std::make_unique<CDCSetup>(b.top);
    else
        setup = std::make_unique<CLNASetup>(b.top);
    FakeSetupPage page(setup.get(), c.harmonics);
    std::unique_ptr<COrvelOutputTreeCtrl> tree;
    if (c.noise)
        tree = std::make_unique<COrvelNoiseOutputTreeCtrl>(&page, true);
    else
        tree = std::make_unique<COrvelOutputTreeCtrl>(&page);
    // Set before Initialize so that the first fill already obeys it. Between the cases only the
    // last flag, for sub-circuits, changes.
    tree->SetFilter(false, true, true, c.subCircuits);
    COutputTreeCtrl::NodeList nodes;
    // The empty third argument means that no outputs are preselected, which is why no expected
    // text of the table has a " *".
    tree->Initialize(b.topInstance, nodes, {});
    // Every leaf shown is a node of the list.
    size_t leaves = 0;
    // The node map can also hold nodes that have no tree item, because the filter hides them;
    // these must not be counted.
    for (const auto& [key, node] : tree->GetNodeMap()) leaves += node->GetTreeItem() ? 1 : 0;
    EXPECT_EQ(leaves, nodes.size()) << c.what;
    return Leaves(*tree);
}

TEST(OutputTree, WhatTheTreesList)
{
    const TreeCase cases[] = {
        {"ground, nets shorted to ground and nets of excluded components are left out; probes have no folder",
         [](TreeBench& b) {
             // Net a must stay and its partner 0 must go. The short W1 joins g to 0, so g counts
             // as ground too, yet RES_2 between g and a keeps its current. Nets x and y touch only
             // the excluded component 3 and vanish along with RES_3.
             TreeBench::Place(*b.top, L"1", b.res, {L"a", L"0"});
             TreeBench::Place(*b.top, L"2", b.res, {L"g", L"a"});
             TreeBench::Short(*b.top, L"W1", {L"0", L"g"});
             TreeBench::Place(*b.top, L"3", b.res, {L"x", L"y"})->SetExcludedFromSimulation(true);
             TreeBench::Place(*b.top, L"4", b.iprobe, {L"a", L"b"});
             TreeBench::Place(*b.top, L"5", b.res, {L"b", L"0"});
         },
         kAnalysisLNA, {}, false, false, "Nets|a|V; Nets|b|V; RES_1|I; RES_2|I; RES_5|I"},
        {"a net with a voltage probe is no output voltage, but it is a noise output",
         [](TreeBench& b) {
             TreeBench::Place(*b.top, L"1", b.res, {L"p", L"0"});
             TreeBench::Place(*b.top, L"2", b.vprobe, {L"p"});
         },
         kAnalysisLNA, {}, false, false, "Nets; RES_1|I"},
        {"the noise tree: probed nets, the sources' currents and devices, the typed-in folder",
         [](TreeBench& b) {
             TreeBench::Place(*b.top, L"1", b.res, {L"p", L"0"});
             TreeBench::Place(*b.top, L"2", b.vprobe, {L"p"});
             // The resistor's current is missing from the expected text because this tree offers
             // only those of the sources. The Devices folder is sorted by name, IAC_4 before
             // VDC_3, while the sources' own folders follow the order of placing.
             TreeBench::Place(*b.top, L"3", b.vdc, {L"p", L"0"});
             TreeBench::Place(*b.top, L"4", b.iac, {L"p", L"0"});
         },
         kAnalysisLNA, {}, true, false, "Nets|p|V; Devices|IAC_4; Devices|VDC_3; VDC_3|I; IAC_4|I; Others"},
        {"a DC setup lists every quantity of a component, in sorted order",
         [](TreeBench& b) { TreeBench::Place(*b.top, L"1", b.res, {L"a", L"0"}); }, kAnalysisDC, {}, false, false,
         "Nets|a|V; RES_1|I; RES_1|P"},
        {"harmonics of the setup's orders", [](TreeBench& b) { TreeBench::Place(*b.top, L"1", b.res, {L"a", L"0"}); },
         kAnalysisLNA, {2}, false, false, "Nets|a|V; RES_1|I; Harmonics|2F1; Harmonics|DC; Harmonics|F1"},
        {"sub-circuits: their nets that lead somewhere, their components; a global net once at the top",
         [](TreeBench& b) {
             TreeBench::Place(*b.top, L"1", b.res, {L"in", L"out"});
             // U1 has its second connection at ground, and the expected text has no net out below
             // Top/U1, although RES_8, which uses that net, is still listed.
             COrvelSimDesign& amp = b.Sub(L"Amp", L"U1", {L"in", L"0"});
             TreeBench::Place(amp, L"7", b.res, {L"in", L"mid"});
             TreeBench::Place(amp, L"8", b.res, {L"mid", L"out"});
             TreeBench::Place(amp, L"9", b.res, {L"vcc", L"0"});
             // Giving vcc the global name VCC moves it from the folder of U1 to the top Nets
             // folder, where it keeps its local name.
             amp.GetSchematic().SetNetInfo({L"vcc", {L"VCC"}, {}});
         },
         kAnalysisLNA, {}, false, true,
         "Nets|in|V; Nets|out|V; Nets|vcc|V; RES_1|I; Top/U1|Nets|in|V; Top/U1|Nets|mid|V; Top/U1|RES_7|I; "
         "Top/U1|RES_8|I; Top/U1|RES_9|I"},
        {"without sub-circuits shown, a sub-circuit has no folder and its global nets are not shown",
         [](TreeBench& b) {
             // The top design has no component of its own here; in and out are listed only because
             // U1 connects to them.
             COrvelSimDesign& amp = b.Sub(L"Amp", L"U1", {L"in", L"out"});
             TreeBench::Place(amp, L"7", b.res, {L"in", L"0"});
             TreeBench::Place(amp, L"8", b.res, {L"vcc", L"0"});
             amp.GetSchematic().SetNetInfo({L"vcc", {L"VCC"}, {}});
         },
         kAnalysisLNA, {2}, false, false, "Nets|in|V; Nets|out|V; Harmonics|2F1; Harmonics|DC; Harmonics|F1"},
        {"a design of another product is not entered",
         [](TreeBench& b) {
             COrvelSimDesign& other = b.Sub(L"Other", L"U2", {L"in", L"out"});
             // The type name alone decides: the folder Top/U2 still appears, but neither the nets
             // nor RES_7 inside it do.
             other.SetDesignTypeName(L"Layout");
             TreeBench::Place(other, L"7", b.res, {L"in", L"0"});
         },
         kAnalysisLNA, {}, false, true, "Nets|in|V; Nets|out|V; Top/U2"},
    };
    for (const TreeCase& c : cases) EXPECT_EQ(Fill(c), c.leaves) << c.what;
}

// A design with two resistors and a source, and a tree of it.
class TreeTest : public ::testing::Test {
protected:
    TreeTest() : setup(b.top), page(&setup, {})
    {
        TreeBench::Place(*b.top, L"1", b.res, {L"a", L"b"});
        TreeBench::Place(*b.top, L"2", b.res, {L"b", L"0"});
        TreeBench::Place(*b.top, L"3", b.vdc, {L"a", L"0"});
        TreeBench::Place(*b.top, L"4", b.iac, {L"b", L"0"});
    }
    // Clicks the check image of the leaf at the path.
    bool Tick(COutputTreeCtrl& tree, const wchar_t* path)
    {
        // A path that leads to no item gives false instead of a click on nothing, and the
        // ASSERT_TRUE around the calls stops the test there.
        HTREEITEM item = tree.FindItem(path);
        return item && tree.ClickItem(item, TVHT_ONITEMSTATEICON);
    }

    // Members are constructed in this order: setup needs b.top and page needs the address of
    // setup, so moving b or setup down would break the constructor.
    TreeBench b;
    CLNASetup setup;
    FakeSetupPage page;
    COutputTreeCtrl::NodeList nodes;
};

TEST_F(TreeTest, TicksSurviveARefillWithTheFoldersAsTheyWere)
{
    COrvelOutputTreeCtrl tree(&page);
    std::vector<std::pair<UINT, std::string>> told;
    tree.onParentMessage = [&](UINT message, WPARAM, LPARAM data) {
        // The message data points to an AString. Its text is copied during the call, so the test
        // does not depend on how long that string lives.
        told.emplace_back(message, reinterpret_cast<const AString*>(data)->UTF8());
        return LRESULT(0);
    };
    tree.Initialize(b.topInstance, nodes, {});
    ASSERT_TRUE(Tick(tree, L"Nets|b|V"));
    ASSERT_TRUE(tree.ClickItem(tree.FindItem(L"RES_1|I"), TVHT_ONITEMLABEL));  // a click beside the check image
    // Both clicks notify the parent, though only the first ticks a leaf. The text carries the
    // instance name, V(Top_b), while the node's output name further down is plain V(b).
    EXPECT_EQ(told, (std::vector<std::pair<UINT, std::string>>{{1025, "V(Top_b)"}, {1025, "I(Top_RES_1)"}}));
    EXPECT_EQ(tree.GetSelectedItem(), tree.FindItem(L"RES_1|I"));
    tree.Expand(tree.FindItem(L"Nets"), TVE_EXPAND);
    // Nets is open and its child b closed, so the refill has to restore each folder by itself and
    // not simply open everything along the path of a ticked leaf.
    tree.Expand(tree.FindItem(L"Nets|b"), TVE_COLLAPSE);
    // Another filter: the same leaves, in new items.
    tree.SetFilter(false, true, true, true);
    // Emptied first so that the list holds only the nodes of the refill. The items are new as
    // well, hence the fresh FindItem calls below instead of kept handles.
    nodes.clear();
    tree.Rebuild(nodes);
    EXPECT_EQ(Leaves(tree), "Nets|a|V; Nets|b|V *; RES_1|I; RES_2|I; VDC_3|I; IAC_4|I");
    EXPECT_TRUE(tree.GetItemState(tree.FindItem(L"Nets"), TVIS_EXPANDED));
    EXPECT_FALSE(tree.GetItemState(tree.FindItem(L"Nets|b"), TVIS_EXPANDED));
    EXPECT_TRUE(tree.GetItemState(tree.FindItem(L"RES_1"), TVIS_EXPANDED));  // opened by the selection
    EXPECT_FALSE(tree.GetItemState(tree.FindItem(L"RES_2"), TVIS_EXPANDED));
    std::vector<CNode*> chosen;
    tree.CollectSelected(chosen);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0]->GetOutputName(), L"V(b)");
    // A folder shows no node.
    EXPECT_EQ(tree.FindNode(tree.FindItem(L"Nets")), nullptr);
}

TEST_F(TreeTest, DeviceTreeTakesOneChoice)
{
    COrvelNoiseOutputTreeCtrl tree(&page, true);
    // In this mode the tree holds one choice at a time: ticking IAC_4 takes the mark from VDC_3.
    tree.SetMode(false, true);
    int told = 0;
    tree.onParentMessage = [&](UINT, WPARAM, LPARAM) { return LRESULT(++told); };
    tree.Initialize(b.topInstance, nodes, {});
    ASSERT_TRUE(Tick(tree, L"Devices|VDC_3"));
    ASSERT_TRUE(Tick(tree, L"Devices|IAC_4"));
    EXPECT_EQ(Leaves(tree), "Nets|a|V; Nets|b|V; Devices|IAC_4 *; Devices|VDC_3; VDC_3|I; IAC_4|I; Others");
    EXPECT_EQ(tree.GetCurrentItem(), tree.FindItem(L"Devices|IAC_4"));
    // Unticking the current leaf leaves none chosen.
    ASSERT_TRUE(Tick(tree, L"Devices|IAC_4"));
    EXPECT_EQ(tree.GetCurrentItem(), nullptr);
    std::vector<CNode*> chosen;
    tree.CollectSelected(chosen);
    EXPECT_TRUE(chosen.empty());
    // A typed-in output becomes the one choice, and the parent hears of it.
    ASSERT_TRUE(Tick(tree, L"Nets|a|V"));
    tree.AddCustom(L"V(a,b)", nodes);
    EXPECT_EQ(Leaves(tree), "Nets|a|V; Nets|b|V; Devices|IAC_4; Devices|VDC_3; VDC_3|I; IAC_4|I; Others|V(a,b) *");
    // One message for each of the four ticks (VDC_3, IAC_4, IAC_4 off, net a) and one for
    // AddCustom. Moving the choice counts once, not once for the old leaf and once for the new.
    EXPECT_EQ(told, 5);
    EXPECT_EQ(nodes.back()->GetNodeType(), kNodeCustom);
}

TEST_F(TreeTest, PreselectionAndTypedInOutputs)
{
    // The setup's nodes: one of a net that is there, one of a net that is gone, a typed-in
    // output; read from the project, they know their instance by path only.
    COrvelNode kept(nullptr, L"a", L"V"), gone(nullptr, L"deleted", L"V"), custom(nullptr, L"V(a,b)", kNodeCustom);
    // The selected flag is what marks these nodes as chosen; the trees are declared after them and
    // so are destroyed first.
    for (COrvelNode* node : {&kept, &gone, &custom}) node->SetSelected(true);
    COrvelNoiseOutputTreeCtrl noise(&page, false);
    noise.Initialize(b.topInstance, nodes, {&kept, &gone, &custom});
    // With false as the second constructor argument there is no Devices folder, and several leaves
    // may be chosen together.
    EXPECT_EQ(Leaves(noise), "Nets|a|V *; Nets|b|V; VDC_3|I; IAC_4|I; Others|V(a,b) *");
    std::vector<CNode*> chosen;
    noise.CollectSelected(chosen);
    // kept finds its net and custom gets a leaf under Others; gone has no net to match and drops
    // out without an error.
    EXPECT_EQ(chosen.size(), 2u);
    // The product tree has no folder for typed-in outputs: they are not shown.
    COrvelOutputTreeCtrl product(&page);
    COutputTreeCtrl::NodeList productNodes;
    product.Initialize(b.topInstance, productNodes, {&kept, &custom});
    product.AddCustom(L"V(b,0)", productNodes);
    EXPECT_EQ(Leaves(product), "Nets|a|V *; Nets|b|V; RES_1|I; RES_2|I; VDC_3|I; IAC_4|I");
}

TEST(GenericOutputTree, VariablesAndComponentQuantitiesByFilter)
{
    TreeBench b;
    TreeBench::Place(*b.top, L"1", b.res, {L"a", L"0"});
    PropList project, local;
    project.AddValue(L"gain", L"2");
    local.AddValue(L"w", L"2mm");
    b.top->GetSchematic().SetVariableLists(std::move(project), std::move(local), PropList());
    const struct {
        bool outputs;
        const char* leaves;
    } cases[] = {{true, "Project Variables|gain; Variables|w; 1|I; 1|P"}, {false, "Project Variables|gain; Variables|w; 1"}};
    for (const auto& c : cases) {
        COutputTreeCtrl tree;
        tree.SetFilter(false, c.outputs, true, false);
        COutputTreeCtrl::NodeList nodes;
        tree.Initialize(b.topInstance, nodes, {});
        EXPECT_EQ(Leaves(tree), c.leaves);
        // Variables keep their unit type; generic keys carry the instance's name.
        CNode* width = tree.FindNode(tree.FindItem(L"Variables|w"));
        ASSERT_NE(width, nullptr);
        EXPECT_EQ(width->GetUnitType(), Units::kLength);
        EXPECT_EQ(width->GetKey(), L"Top_w");
        // Holds in both passes: with outputs off the node for the current still exists and can be
        // found by key, it just has no item in the tree.
        EXPECT_EQ(tree.FindNodeByKey(L"Top_1_I") != nullptr, true);
    }
}

}  // namespace
