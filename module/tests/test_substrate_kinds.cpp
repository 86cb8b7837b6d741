// Transmission-line components and substrates: the kind a definition name asks for, the
// default substrate of a placed component up the design chain, and the rotating default
// colours and fill patterns of layout layers.
#include <gtest/gtest.h>

#include <memory>

#include "module/CSDataBlockMgr.h"
#include "module/ControlBPC.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/design/Project.h"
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
    EXPECT_EQ(DefaultLayerColor(-1), (LayerRgb{63, 63, 63}));
    EXPECT_EQ(DefaultLayerColor(-1), (LayerRgb{127, 0, 0}));
    EXPECT_EQ(DefaultLayerColor(-1), (LayerRgb{0, 127, 0}));
    EXPECT_EQ(DefaultLayerColor(0), (LayerRgb{127, 127, 127}));
    EXPECT_EQ(DefaultLayerColor(21), (LayerRgb{63, 63, 63}));
    EXPECT_EQ(DefaultLayerColor(-1), (LayerRgb{0, 0, 127}));  // a given index draws no colour
    for (int i = 0; i < 15; ++i) DefaultLayerColor(-1);
    EXPECT_EQ(DefaultLayerColor(-1), (LayerRgb{127, 127, 127}));  // 20 colours, then round again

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

}  // namespace
