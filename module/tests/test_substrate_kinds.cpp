// Transmission-line components and substrates: the kind a definition name asks for, the
// default substrate of a placed component up the design chain, the layout layers made from a
// substrate's stack and the rotating default colours and fill patterns of layout layers.
#include <gtest/gtest.h>

#include <memory>

#include "module/CSDataBlockMgr.h"
#include "module/ControlBPC.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/Layout.h"
#include "platform/host/design/Project.h"
#include "substrate/DielecBase.h"
#include "substrate/SubstrateDef.h"

namespace {

TEST(SubstrateKinds, DefinitionNamesSelectKinds)
{
    const std::pair<const wchar_t*, int> cases[] = {
        {L"mstrl", 0},  {L"MSTRL2", 11},       {L"MSCPLOS", 0},        {L"sltrl_ref", 1}, {L"SLOCLE", 1},
        {L"OSLTRLE", 2}, {L"cpwtrl", 3},       {L"GCPWTRLE_Ref", 4},   {L"res", 11},      {L"", 11},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(SubstrateKindOfComponent(name), kind) << AString(name).UTF8();
}

TEST(SubstrateKinds, RotatingColoursAndPatterns)
{
    ResetDefaultLayerCounters();
    EXPECT_EQ(DefaultLayerColor(-1), (SLayerColor{63, 63, 63}));
    EXPECT_EQ(DefaultLayerColor(-1), (SLayerColor{127, 0, 0}));
    EXPECT_EQ(DefaultLayerColor(-1), (SLayerColor{0, 127, 0}));
    EXPECT_EQ(DefaultLayerColor(0), (SLayerColor{127, 127, 127}));
    EXPECT_EQ(DefaultLayerColor(21), (SLayerColor{63, 63, 63}));
    EXPECT_EQ(DefaultLayerColor(-1), (SLayerColor{0, 0, 127}));  // a given index draws no colour
    for (int i = 0; i < 15; ++i) DefaultLayerColor(-1);
    EXPECT_EQ(DefaultLayerColor(-1), (SLayerColor{127, 127, 127}));  // 20 colours, then round again

    ResetDefaultLayerCounters();
    std::vector<int> patterns;
    for (int i = 0; i < 23; ++i) patterns.push_back(DefaultLayerPattern(-1));
    std::vector<int> expected{4};
    for (int p = 2; p <= 20; ++p) expected.push_back(p);
    expected.insert(expected.end(), {4, 4, 2});
    EXPECT_EQ(patterns, expected);
    EXPECT_EQ(DefaultLayerPattern(22), 4);  // 22 modulo 21 is 1; the counter moves on too
    EXPECT_EQ(DefaultLayerPattern(-1), 4);
    ResetDefaultLayerCounters();
}

class DefaultSubstrateTest : public ::testing::Test {
protected:
    DefaultSubstrateTest()
    {
        top = Make(L"Top", nullptr);
        sub = Make(L"Sub", top);
        for (const wchar_t* name : {L"SLTRL", L"res"}) {
            defs.push_back(std::make_unique<CComponentDef>(AString(name), std::vector<AString>{L"1", L"2"}));
            defs.back()->GetDefaultProps().AddText(L"sub", L"");
        }
        defs.front()->GetDefaultProps().AddText(L"trl", L"");
    }
    ~DefaultSubstrateTest() override
    {
        while (!designs.empty()) designs.pop_back();
    }
    COrvelSimDesign* Make(const wchar_t* name, COrvelSimDesign* parent)
    {
        designs.push_back(std::make_unique<COrvelSimDesign>(nullptr, &project, name, false));
        COrvelSimDesign* d = designs.back().get();
        d->CreateDesignInstance(nullptr, nullptr, 0, 0);
        if (parent) d->SetParentDesign(parent);
        return d;
    }
    // A substrate definition of the dielectric kind, as read from a project.
    CSubstrateDef* AddSubstrate(COrvelSimDesign& d, const wchar_t* name, int kind)
    {
        auto* block = new CSubstrateDef(&d);
        io::CBlock stored(AString(L"SubstrateData"));
        stored << io::CBlock_named_value(AString(L"Name"), io::CBlock_value(AString(name)));
        stored << io::CBlock_named_value(AString(L"Type"), io::CBlock_value(kind));
        // Only name and kind are given: the rest keeps its defaults, which the reader answers with 2.
        EXPECT_EQ(block->ReadFromBlock(stored), 2);
        block->SetName(name);
        d.GetDataBlockMgr()->AttachDataBlock(block);
        return block;
    }
    CSubstrateDef* Placed(COrvelSimDesign& d, const wchar_t* id, size_t def)
    {
        CComponent* c = d.GetSchematic().AddComponent(id, defs[def].get());
        d.OnComponentAdded(c, nullptr);
        auto* button = dynamic_cast<ButtonProp*>(c->GetProps().Find(L"sub"));
        auto* client = button ? dynamic_cast<CSubstrateBPC*>(button->GetButtonClient()) : nullptr;
        EXPECT_NE(client, nullptr);
        return client ? client->GetDataBlock() : nullptr;
    }

    CProject project{L"P"};
    std::vector<std::unique_ptr<COrvelSimDesign>> designs;
    std::vector<std::unique_ptr<CComponentDef>> defs;
    COrvelSimDesign* top = nullptr;
    COrvelSimDesign* sub = nullptr;
};

TEST_F(DefaultSubstrateTest, PlacedComponentsTakeASubstrateOfTheirKind)
{
    // No definitions anywhere: the property stays unbound.
    EXPECT_EQ(Placed(*sub, L"TL1", 0), nullptr);
    CSubstrateDef* micro = AddSubstrate(*top, L"Micro", 0);
    CSubstrateDef* strip = AddSubstrate(*top, L"Strip", 1);
    // A stripline takes the first stripline definition, found in the enclosing design; a
    // component without "trl" takes the first definition of any kind.
    EXPECT_EQ(Placed(*sub, L"TL2", 0), strip);
    EXPECT_EQ(Placed(*sub, L"R1", 1), micro);
    EXPECT_EQ(top->FindSubstrateDefByKind(4), nullptr);
    // The design's own definitions come first.
    CSubstrateDef* own = AddSubstrate(*sub, L"OwnStrip", 1);
    EXPECT_EQ(Placed(*sub, L"TL3", 0), own);
    EXPECT_EQ(sub->FindSubstrateDefByKind(kAnySubstrateKind), own);
}

// An instance of no layout.
class NoLayoutInstance : public IDesignInstance {
public:
    explicit NoLayoutInstance(IDesign* design) : m_design(design) {}
    IDesign* GetIDesign() const override { return m_design; }

private:
    IDesign* m_design;
};

TEST_F(DefaultSubstrateTest, LayersFromASubstrateStackAreMadeOnceThenUpdated)
{
    ResetDefaultLayerCounters();
    auto* owner = dynamic_cast<DesignInstanceBase*>(sub->GetDesignInstances().front().get());
    ASSERT_NE(owner, nullptr);
    const AString id(L"owner-1");
    // No substrate of the name: nothing is made, no colour or pattern drawn.
    EXPECT_FALSE(sub->CreateLayoutLayers(owner, AString(L"Micro"), id));
    CSubstrateDef* micro = AddSubstrate(*top, L"Micro", 0);
    micro->GetDielectricPart()->Param(kParamH).m_strValue = AString(L"1.5mm");
    {
        brv::ScopedAssertCapture asserts;
        NoLayoutInstance bare(sub);
        EXPECT_FALSE(sub->CreateLayoutLayers(&bare, AString(L"Micro"), id));
        EXPECT_EQ(asserts.Count("pILayout", "CSCircuit"), 1u);
    }

    // The microstrip's stack, bottom first: ground, dielectric, conductor; found in the
    // enclosing design, through the host's layout.
    ASSERT_TRUE(CreateLayersFromSubstrate(owner, AString(L"micro"), id));
    CLayoutLayers& layers = *owner->GetLayout().GetLayers();
    struct Expected {
        const wchar_t* name;
        int type;
        double elevation;  // metres
        double thickness;
        SLayerColor color;
        int pattern;
    };
    const Expected made[] = {
        {L"layer_0", 2, 0.0, 0.0, {63, 63, 63}, 4},
        {L"layer_1", 1, 0.0, 1.5e-3, {127, 0, 0}, 2},
        {L"layer_2", 0, 1.5e-3, 0.0, {0, 127, 0}, 3},
    };
    std::vector<LayerStackEntry> stack;
    micro->GetLayerStack(stack);
    ASSERT_EQ(layers.GetCount(), 3);
    ASSERT_EQ(stack.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CLayoutLayer* layer = layers.GetAt(i);
        EXPECT_EQ(layer->GetName(), AString(made[i].name));
        EXPECT_EQ(layer->GetLayerType(), made[i].type);
        EXPECT_EQ(layer->GetKind(), stack[static_cast<size_t>(i)].secondField);
        EXPECT_EQ(layer->GetMaterial(), stack[static_cast<size_t>(i)].material);
        EXPECT_NEAR(layer->GetElevation().GetValue(), made[i].elevation, 1e-12);
        EXPECT_NEAR(layer->GetThickness().GetValue(), made[i].thickness, 1e-12);
        EXPECT_EQ(layer->GetColor(), made[i].color);
        EXPECT_EQ(layer->GetPattern(), made[i].pattern);
        EXPECT_EQ(layer->GetOwnerId(), id);
        EXPECT_TRUE(layer->GetVisible());
    }

    // Made again from a changed stack: the same layers take the new thickness and keep their
    // colours and patterns; no colour or pattern is drawn.
    micro->GetDielectricPart()->Param(kParamH).m_strValue = AString(L"2mm");
    ASSERT_TRUE(sub->CreateLayoutLayers(owner, AString(L"Micro"), AString(L"owner-2")));
    ASSERT_EQ(layers.GetCount(), 3);
    EXPECT_NEAR(layers.GetAt(1)->GetThickness().GetValue(), 2e-3, 1e-12);
    EXPECT_EQ(layers.GetAt(1)->GetColor(), (SLayerColor{127, 0, 0}));
    EXPECT_EQ(layers.GetAt(2)->GetOwnerId(), id);
    EXPECT_EQ(DefaultLayerColor(-1), (SLayerColor{0, 0, 127}));
    EXPECT_EQ(DefaultLayerPattern(-1), 4);
    ResetDefaultLayerCounters();
}

}  // namespace
