/*
 * Checks how output nodes are built, named, keyed, written to text blocks, read back and tied to a
 * place in a design hierarchy. The fakes supply little more than names, so the expected strings
 * can be traced to literals in each test. Block tests write a node to text, parse that text and
 * fill a node that has no design, while hierarchy tests share a fixture that links three instances
 * before each test body runs. Paths are checked in both directions, from instance to text and from
 * text to instance.
 */
#include <gtest/gtest.h>

#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/values/Units.h"
#include "ui/tools/OrvelNode.h"

namespace {

class FakeDesign : public IDesign {
public:
    explicit FakeDesign(const AString& name) : m_name(name) {}
    AString GetName() const override { return m_name; }

private:
    AString m_name;
};

// An instance named after its design, as a top-level instance is.
class FakeInstance : public HierarchyDesignInstanceBase {
public:
    // An empty name falls back to the design's name, so the design must not be null in that case.
    // A given name wins: the Mixer design with L"U1" yields an instance called U1.
    explicit FakeInstance(IDesign* design, const AString& name = AString())
        : HierarchyDesignInstanceBase(design, name.empty() ? design->GetName() : name)
    {
    }
};

io::CBlock Parse(const std::string& text)
{
    io::CBlock block;
    const io::CBlockReadResult r = io::ReadBlockText(text, block);
    // A non-fatal check is needed because the function returns a value, which gtest's ASSERT
    // macros do not allow. After a parse failure the caller still gets the block and the test runs
    // on.
    EXPECT_TRUE(r.ok) << r.message;
    return block;
}

// The node written into a list block, as text.
std::string Written(COrvelNode& node)
{
    io::CBlock list(L"OutputQuantities");
    EXPECT_TRUE(node.Write(list));
    return io::WriteBlockText(list);
}

COrvelNode ReadBack(const std::string& listText)
{
    const io::CBlock list = Parse(listText);
    EXPECT_EQ(list.Size(), 1u);
    // The node has no design, so the path it reads from the block is what a later write can give
    // back.
    COrvelNode node(nullptr);
    auto* quantity = dynamic_cast<const io::CBlock*>(list.ItemAt(0));
    EXPECT_NE(quantity, nullptr);
    if (quantity) {
        EXPECT_EQ(node.ReadFromBlock(*quantity), io::kReadOK);
    }
    return node;
}

TEST(OutputNodes, ConstructorsFillTheKindsFields)
{
    FakeDesign design(L"Top");
    FakeInstance top(&design);
    const COrvelNode empty(&top);
    EXPECT_EQ(empty.GetNodeType(), kNodeUnknown);
    EXPECT_EQ(empty.GetUnitType(), 15);
    EXPECT_FALSE(empty.IsSelected());
    EXPECT_EQ(empty.GetGroup(), 1);

    // The argument list picks the kind: a name, an ID and a quantity make a component node, while
    // a name and a quantity alone make a net.
    const COrvelNode comp(&top, L"R7_12", L"12", L"I");
    EXPECT_EQ(comp.GetNodeType(), kNodeCompInst);
    EXPECT_EQ(comp.GetCompID(), L"12");
    const COrvelNode net(&top, L"out", L"V");
    EXPECT_EQ(net.GetNodeType(), kNodeNet);
    EXPECT_EQ(net.GetCompName(), L"out");
    EXPECT_EQ(net.GetCompID(), L"");
    // The numeric fourth argument is a unit here, whereas the text in the third position above was
    // an ID.
    const CNode withUnit(&top, L"out", L"V", Units::kVoltage);
    EXPECT_EQ(withUnit.GetUnitType(), Units::kVoltage);
}

TEST(OutputNodes, NamesAndKeysAtTheTopLevel)
{
    FakeDesign design(L"Amp");
    FakeInstance top(&design);
    // For nets and components the key puts the instance name before the node name, so net in Amp
    // gives V(Amp_net), while the output name at the top level has no prefix. Custom and harmonics
    // nodes use their text unchanged for both.
    const struct {
        COrvelNode node;
        const wchar_t* name;
        const wchar_t* key;
    } cases[] = {
        {COrvelNode(&top, L"net", L"V"), L"V(net)", L"V(Amp_net)"},
        {COrvelNode(&top, L"R7_12", L"12", L"I"), L"I(R7_12)", L"I(Amp_R7_12)"},
        {COrvelNode(&top, L"V(out,0)", kNodeCustom), L"V(out,0)", L"V(out,0)"},
        {COrvelNode(&top, L"H[2]", kNodeHarmonics), L"H[2]", L"H[2]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.node.GetOutputName(), c.name);
        EXPECT_EQ(c.node.GetKey(), c.key);
    }
    // Without a design there is no key, and the generic node joins with dots.
    EXPECT_EQ(COrvelNode(nullptr, L"net", L"V").GetKey(), L"");
    const CNode generic(&top, L"R1", L"1", L"I", 15);
    EXPECT_EQ(generic.GetOutputName(), L"R1.I");
    EXPECT_EQ(generic.GetKey(), L"Amp_R1_I");
    EXPECT_EQ(CNode(&top, L"gain", kNodeVariable, 15).GetKey(), L"Amp_gain");
    // The top instance adds nothing to a path, which is why the output names above carry no
    // prefix.
    EXPECT_EQ(BuildHierarchicalPathName(&top), L"");
    EXPECT_EQ(generic.GetInstancePath(&top), L"");
}

// Top "Amp" places "Mixer" as U1, which places "Filter" as U3.
class HierarchyTest : public ::testing::Test {
protected:
    HierarchyTest()
    {
        top.InsertSubDesignInstance(&u1);
        u1.InsertSubDesignInstance(&u3);
    }
    // The designs must stay declared before the instances: members are built in declaration order,
    // and top reads the name of amp in its constructor.
    FakeDesign amp{L"Amp"}, mixer{L"Mixer"}, filter{L"Filter"};
    FakeInstance top{&amp}, u1{&mixer, L"U1"}, u3{&filter, L"U3"};
};

TEST_F(HierarchyTest, NamesAndPathsBelowTheTopLevel)
{
    EXPECT_EQ(BuildHierarchicalPathName(&top), L"");
    EXPECT_EQ(BuildHierarchicalPathName(&u1), L"Amp/U1");
    // Each level is the parent's design name, a slash and the instance name, with dots between
    // levels. U1 sits in Amp and U3 sits in Mixer, which gives Amp/U1 and then Mixer/U3.
    EXPECT_EQ(BuildHierarchicalPathName(&u3), L"Amp/U1.Mixer/U3");

    COrvelNode net(&u1, L"net", L"V");
    EXPECT_EQ(net.GetOutputName(), L"V(Amp/U1.net)");
    // The key takes the instance name U1, not the design name Mixer and not the full path used by
    // the output name.
    EXPECT_EQ(net.GetKey(), L"V(U1_net)");
    COrvelNode deep(&u3, L"R2_5", L"5", L"I");
    EXPECT_EQ(deep.GetOutputName(), L"I(Amp/U1.Mixer/U3.R2_5)");
    EXPECT_EQ(COrvelNode(&top, L"net", L"V").GetOutputName(), L"V(net)");

    const CNode generic(&u3, L"R2_5", L"5", L"I", 15);
    // The generic node puts a colon where the path stored in blocks has a slash.
    EXPECT_EQ(generic.GetInstancePath(&u3), L"Amp:U1.Mixer:U3");
    EXPECT_EQ(generic.GetOutputName(), L"Amp:U1.Mixer:U3.R2_5.I");

    // Writing with a design stores the design's path.
    io::CBlock list(L"OutputQuantities");
    // A value that differs from the real path shows that the written one comes from u3.
    deep.SetCircuitInstanceID(L"stale");
    deep.Write(list);
    EXPECT_NE(io::WriteBlockText(list).find("CircuitInstanceID='Amp/U1.Mixer/U3'"), std::string::npos);
}

TEST_F(HierarchyTest, ResolveDesignWalksThePath)
{
    FakeDesign otherDesign(L"Other");
    // This instance is outside the tree, so a failed lookup that changed the node's design would
    // show. With Amp/U1.Mixer/U9 the first level is found, yet the node must not be left at U1.
    FakeInstance previous(&otherDesign);
    const struct {
        const wchar_t* path;
        IDesignInstance* resolved;  // null: fails, design unchanged
    } cases[] = {
        {L"", &top},
        {L"Amp/U1", &u1},
        {L"Amp/U1.Mixer/U3", &u3},
        {L"Amp/u1.Mixer/u3", &u3},      // instance names ignore case
        {L"Amp/U9", nullptr},           // a missing level
        {L"Amp/U1.Mixer/U9", nullptr},  // a missing deeper level
        {L"Amp/U1.U3", nullptr},        // a level without "/"
        {L"Amp/U1/x", nullptr},         // a level with two
        {L"Amp/U1.", nullptr},          // an empty last level
    };
    for (const auto& c : cases) {
        COrvelNode node(&previous, L"out", L"V");
        node.SetCircuitInstanceID(c.path);
        EXPECT_EQ(node.ResolveDesign(&top), c.resolved != nullptr) << AString(c.path).UTF8();
        EXPECT_EQ(node.GetDesign(), c.resolved ? c.resolved : &previous) << AString(c.path).UTF8();
    }
    // A path built from an instance resolves back to it.
    COrvelNode node(nullptr, L"out", L"V");
    node.SetCircuitInstanceID(BuildHierarchicalPathName(&u3));
    EXPECT_TRUE(node.ResolveDesign(&top));
    EXPECT_EQ(node.GetDesign(), &u3);
}

TEST_F(HierarchyTest, LegacyInstancePathsTakeTheNewForm)
{
    // The legacy form lists instance names only, so the conversion walks down from top and adds
    // the design that holds each one.
    EXPECT_EQ(ConvertLegacyInstancePath(&top, L"U1.U3"), L"Amp/U1.Mixer/U3");
    // The result takes its spelling from the instance found, not from the input.
    EXPECT_EQ(ConvertLegacyInstancePath(&top, L"u1"), L"Amp/U1");
    // A failed conversion gives an empty string, the same result as an empty input.
    EXPECT_EQ(ConvertLegacyInstancePath(&top, L"U1.U9"), L"");
    EXPECT_EQ(ConvertLegacyInstancePath(&top, L"U1..U3"), L"");
    // A path already in the new form comes back unchanged, so converting twice does no harm.
    EXPECT_EQ(ConvertLegacyInstancePath(&top, L"Amp/U1"), L"Amp/U1");
    EXPECT_EQ(ConvertLegacyInstancePath(&top, L""), L"");
    EXPECT_EQ(ConvertLegacyInstancePath(nullptr, L"U1"), L"");
}

TEST(OutputNodes, QuantityBlocksRoundTrip)
{
    COrvelNode owner(nullptr, L"Q1", kNodeOwner);
    owner.SetSelected(true);
    owner.SetCircuitInstanceID(L"sub/3.inner/7");
    const std::string text = Written(owner);
    EXPECT_NE(text.find("NodeType='Owner'"), std::string::npos) << text;
    EXPECT_NE(text.find("UnitType='Unitless'"), std::string::npos) << text;
    COrvelNode back = ReadBack(text);
    EXPECT_EQ(back.GetNodeType(), kNodeOwner);
    EXPECT_TRUE(back.IsSelected());
    EXPECT_EQ(back.GetCircuitInstanceID(), L"sub/3.inner/7");  // kept while no design is set
    // Comparing the second text with the first also covers written fields that have no check of
    // their own.
    EXPECT_EQ(Written(back), text);

    COrvelNode comp(nullptr, L"R7_12", L"12", L"I");
    const std::string compText = Written(comp);
    COrvelNode compBack = ReadBack(compText);
    EXPECT_EQ(compBack.GetOutputName(), L"I(R7_12)");
    EXPECT_EQ(Written(compBack), compText);
}

TEST(OutputNodes, ReadingKeepsWhatIsAbsentOrUnknown)
{
    // The node starts with a kind, name and path of its own, so a kept value can be told from a
    // cleared one.
    COrvelNode node(nullptr, L"out", L"V");
    node.SetCircuitInstanceID(L"a/1");
    const io::CBlock block = Parse(
        "{ 'Quantity'\n  NodeType='Bogus'\n  UnitType=''\n  CompName=7\n  Selected=true\n} 'Quantity'\n");
    // Unusable entries do not fail the read, and the valid Selected entry is still applied.
    EXPECT_EQ(node.ReadFromBlock(block), io::kReadOK);
    EXPECT_EQ(node.GetNodeType(), kNodeNet);  // a name outside the table changes nothing
    EXPECT_EQ(node.GetUnitType(), 15);        // an empty unit type is none
    EXPECT_EQ(node.GetCompName(), L"out");    // not a text: kept
    EXPECT_EQ(node.GetQuantityName(), L"V");
    EXPECT_TRUE(node.IsSelected());
    EXPECT_EQ(node.GetCircuitInstanceID(), L"a/1");

    const io::CBlock typed = Parse("{ 'Quantity'\n  NodeType='net'\n  UnitType='Voltage'\n} 'Quantity'\n");
    COrvelNode other(nullptr);
    other.ReadFromBlock(typed);
    EXPECT_EQ(other.GetNodeType(), kNodeNet);
    EXPECT_EQ(other.GetUnitType(), Units::kVoltage);
}

TEST(OutputNodes, ResolveDesignFromTheInstancePath)
{
    FakeDesign design(L"Top"), otherDesign(L"Other");
    // This top has no children, so only the empty path can resolve. The path sub/3 is well formed
    // and fails in the lookup, not because of its shape.
    FakeInstance top(&design), previous(&otherDesign);
    const struct {
        const wchar_t* path;
        bool resolves;
    } cases[] = {
        {L"", true},
        {L"sub", false},            // no "/"
        {L"a/b/c", false},          // more than one "/"
        {L"sub/3", false},          // no such component
        {L"sub/3.inner/7", false},  // and so no deeper level
    };
    for (const auto& c : cases) {
        COrvelNode node(&previous, L"out", L"V");
        node.SetCircuitInstanceID(c.path);
        EXPECT_EQ(node.ResolveDesign(&top), c.resolves) << AString(c.path).UTF8();
        EXPECT_EQ(node.GetDesign(), c.resolves ? &top : &previous) << AString(c.path).UTF8();
    }
    COrvelNode node(&previous, L"out", L"V");
    // The node has no path set, which would resolve to a real top instance, so the null argument
    // alone causes the failure.
    EXPECT_FALSE(node.ResolveDesign(nullptr));
    EXPECT_EQ(node.GetDesign(), &previous);
}

TEST(OutputNodes, CopiesKeepEveryField)
{
    FakeDesign design(L"Top");
    FakeInstance top(&design);
    COrvelNode node(&top, L"R1_4", L"4", L"I");
    node.SetSelected(true);
    node.SetGroup(3);
    // Only the address matters, as the test compares the pointer and does not read through it.
    int treeItem = 0;
    node.SetTreeItem(&treeItem);
    node.SetCircuitInstanceID(L"sub/4");
    const COrvelNode copy(node);
    // Starting without a design or other values means that what is checked below must come from
    // the assignment.
    COrvelNode assigned(nullptr);
    assigned = node;
    // The cast gives both list elements one pointer type, without which the list's type could not
    // be deduced.
    for (const COrvelNode* c : {&copy, static_cast<const COrvelNode*>(&assigned)}) {
        EXPECT_EQ(c->GetDesign(), &top);
        EXPECT_EQ(c->GetCompID(), L"4");
        EXPECT_EQ(c->GetCompName(), L"R1_4");
        EXPECT_EQ(c->GetQuantityName(), L"I");
        EXPECT_TRUE(c->IsSelected());
        EXPECT_EQ(c->GetGroup(), 3);
        EXPECT_EQ(c->GetTreeItem(), &treeItem);
        // The getter returns the path set by hand even though a design is present; the design's
        // path takes its place in the written block.
        EXPECT_EQ(c->GetCircuitInstanceID(), L"sub/4");
    }
}

}  // namespace
