// The layout of a design instance: its layer collection as the stackup, the interface the
// instance answers it under, and the layout kept with the instance in the project file.
#include <gtest/gtest.h>

#include "platform/host/design/DesignBase.h"
#include "platform/host/design/Layout.h"
#include "platform/host/design/Project.h"

namespace {

// A text that does not parse is a non-fatal failure carrying the reader's message. The block is
// returned all the same, so the calling test goes on with whatever was read.
io::CBlock Parse(const std::string& text)
{
    io::CBlock b;
    const io::CBlockReadResult r = io::ReadBlockText(text, b);
    EXPECT_TRUE(r.ok) << r.message;
    return b;
}

}  // namespace

// One layer is followed from its adding to its removal, with its material and thickness seen both
// directly and through its make-up.
TEST(Layout, LayersAreFoundIgnoringCaseAndCarryTheirMakeup)
{
    CLayout layout;
    // The thickness is given as text with its unit and comes back in metres: "35um" reads as
    // 35e-6.
    CLayoutLayer* top = layout.AddLayer(AString(L"U1"), AString(L"layer_0"), 2, AString(L"copper"),
                                        Value(AString(L"35um"), Units::kLengthDefault),
                                        Value(0.0, Units::kLengthDefault), 1, 4, SLayerColor{63, 63, 63}, true);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(layout.AddLayer(AString(), AString(L"LAYER_0"), 1, AString(), Value(), Value(), 1, 0, SLayerColor(), true),
              nullptr);  // the name is taken
    EXPECT_EQ(layout.GetLayers()->FindLayer(AString(L"Layer_0")), top);
    EXPECT_EQ(top->GetMaterial(), AString(L"copper"));
    EXPECT_DOUBLE_EQ(top->GetThickness().GetValue(), 35e-6);
    ILayerMakeup* makeup = top->GetMakeup();
    ASSERT_NE(makeup, nullptr);
    EXPECT_EQ(makeup->GetCount(), 1);
    EXPECT_TRUE(makeup->GetMaterialName(5).empty());  // outside the make-up
    // The make-up is asked for only once, above, yet it shows the new material and thickness. It
    // follows the layer and is not a copy taken at that moment.
    top->SetMaterial(AString(L"gold"));
    top->SetThickness(Value(0.002, Units::kLengthDefault));
    EXPECT_EQ(makeup->GetMaterialName(0), AString(L"gold"));
    EXPECT_DOUBLE_EQ(makeup->GetThickness(0).GetValue(), 0.002);

    // A layer built without a material has no make-up at all, so callers must check GetMakeup for
    // null before using it.
    CLayoutLayer bare(AString(L"bare"), 1);
    EXPECT_EQ(bare.GetMakeup(), nullptr);
    EXPECT_TRUE(bare.GetMaterial().empty());
    EXPECT_TRUE(layout.GetLayers()->Remove(AString(L"LAYER_0")));
    EXPECT_EQ(layout.GetLayers()->GetCount(), 0);
}

TEST(Layout, BlockRoundTripAndHandWrittenStackups)
{
    const std::string text = "{ 'Layout'\n"
                             "{ 'Layer'\nName='core'\nType=1\nMakeup=true\n"
                             "SubLayer('FR4', '10', '')\nSubLayer('prepreg', '0.2mm', '1um')\n} 'Layer'\n"
                             "{ 'Layer'\nName='top'\nType=0\nKind=1\nColor(1, 2, 3)\nPattern=7\nVisible=false\n"
                             "Elevation='10mm'\n} 'Layer'\n"
                             "{ 'Layer'\nType=2\n} 'Layer'\n"  // no name: skipped
                             "} 'Layout'\n";
    CLayout layout;
    // False here means that something was left out, not that nothing was read: the nameless layer
    // makes the result false while the two named ones are kept.
    EXPECT_FALSE(layout.ReadFromBlock(Parse(text)));
    ASSERT_EQ(layout.GetLayers()->GetCount(), 2);
    CLayoutLayer* core = layout.GetLayers()->FindLayer(AString(L"CORE"));
    ASSERT_NE(core, nullptr);
    ASSERT_EQ(core->GetMakeup()->GetCount(), 2);
    EXPECT_DOUBLE_EQ(core->GetMakeup()->GetThickness(0).GetValue(), 0.01);  // a bare number is in mm
    // Index 1 is the second SubLayer line, whose roughness "1um" comes back as 1e-6 m.
    EXPECT_DOUBLE_EQ(core->GetMakeup()->GetRoughness(1).GetValue(), 1e-6);
    CLayoutLayer* top = layout.GetLayers()->FindLayer(AString(L"top"));
    // This layer's block has neither a Makeup nor a SubLayer line, so the layer is read without a
    // make-up.
    EXPECT_EQ(top->GetMakeup(), nullptr);
    EXPECT_EQ(top->GetColor(), (SLayerColor{1, 2, 3}));
    EXPECT_EQ(top->GetPattern(), 7);
    EXPECT_FALSE(top->GetVisible());

    // The comparison is between two written blocks, not with the text above, which uses shorthand
    // and holds a layer that is dropped. The nameless layer is not written, so the second read
    // returns true.
    io::CBlock root(AString(L"R"));
    layout.WriteToBlock(root);
    CLayout again;
    EXPECT_TRUE(again.ReadFromBlock(*root.FindBlock(AString(L"Layout"))));
    io::CBlock root2(AString(L"R"));
    again.WriteToBlock(root2);
    EXPECT_EQ(io::WriteBlockText(root), io::WriteBlockText(root2));
}

TEST(Layout, InstanceAnswersItsLayoutAndKeepsItInItsBlock)
{
    CProject project(L"P");
    auto* design = new HierarchyDesignBase(nullptr, &project, AString(L"D"));
    project.AddDesign(design);
    auto* instance = new HierarchyDesignInstanceBase(design);
    design->AddDesignInstance(instance);
    // FindLayout only looks, so it gives null until something has asked for the layout. The
    // GetInterface call below brings it into being.
    EXPECT_EQ(instance->FindLayout(), nullptr);
    // GetInterface gives an untyped pointer, so the cast has to name the very interface the id
    // stands for. The address check below compares both sides as ILayout, since a base can sit at
    // another address than its object.
    auto* layout = static_cast<ILayout*>(instance->GetInterface(kILayoutInterfaceId));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout, static_cast<ILayout*>(&instance->GetLayout()));
    layout->AddLayer(AString(), AString(L"layer_0"), 2, AString(L"pec"), Value(AString(L"0mm"), Units::kLengthDefault),
                     Value(0.0, Units::kLengthDefault), 1, 4, SLayerColor{63, 63, 63}, true);
    layout->Synchronize(nullptr);
    EXPECT_EQ(instance->GetLayout().GetSynchronizeCount(), 1);

    io::CBlock block(AString(L"Instance"));
    instance->Write(block, 0);
    ASSERT_TRUE(block.FindBlock(AString(L"Layout")));
    // The second instance starts without a layout and gets one from the block alone, so the layer
    // found in it must have come through Write and Read.
    HierarchyDesignInstanceBase read(design);
    EXPECT_EQ(read.Read(block), io::kReadOK);
    ASSERT_NE(read.FindLayout(), nullptr);
    CLayoutLayer* layer = read.FindLayout()->GetLayers()->FindLayer(AString(L"layer_0"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetMaterial(), AString(L"pec"));
    EXPECT_EQ(layer->GetLayerType(), 2);
}
